#ifndef TabBar_h
#define TabBar_h

#include <QToolBar>
#include <QVector>

namespace Orva {
  class Tab;

  /**
   * A tool bar of Tab actions, each switching its widget on and off. In
   * radio style, triggering a tab deselects the other tabs of its radio
   * group; triggering a selected tab deselects it. Index operations outside
   * the list do nothing (and answer false).
   */
  class TabBar : public QToolBar {
      Q_OBJECT

    public:
      TabBar();
      ~TabBar();

      virtual void addTab(Tab *tab);
      void setRadioStyle(const bool &radioStyle);
      bool radioStyle() const;
      int size() const;
      void setSelected(const int &index, const bool &status);
      bool isSelected(const int &index);
      bool noneSelected();
      void setEnabled(bool enabled);

    private slots:
      void tabClicked(const int &index);

    private:
      friend class TabBarTestAccess;

      TabBar(TabBar const &) = delete;
      TabBar &operator=(TabBar const &) = delete;

      bool noOthersInGrpSelected(const int &index) const;
      void deselectOthersInGrp(const int &index);

      QVector<Tab *> *p_tabs;  //!< The tabs in order; the tabs belong to their Qt parents.
      bool p_radioStyle;       //!< Whether a group's tabs exclude each other.
  };
}

#endif
