#ifndef Tab_h
#define Tab_h

#include <QAction>

class QWidget;

namespace Orva {
  /**
   * A checkable action of a TabBar that shows its associated widget when it
   * is selected and hides it when deselected. It carries its index in the
   * bar and a radio-group number (both 0 until set).
   */
  class Tab : public QAction {
      Q_OBJECT

    public:
      Tab(QWidget *associatedWidget, QWidget *parent = nullptr);
      ~Tab();

      void setPosition(const int &newPosition);
      const int &getPosition() const;
      void setRadioGroup(const int &groupNumber);
      const int &getRadioGroup() const;
      bool isSelected();
      void setSelected(bool newStatus);

    protected:
      //! The tab was triggered; carries its position.
      Q_SIGNAL void clicked(const int &);

    private slots:
      void handleTriggered();

    private:
      QWidget *p_associatedWidget;  //!< Shown and hidden by the tab; not owned.
      int p_position;               //!< The tab's index in its bar.
      int p_radioGroup;             //!< The radio group; tabs of one group exclude each other.
      bool p_selected;              //!< Whether the tab is selected.
  };
}

#endif
