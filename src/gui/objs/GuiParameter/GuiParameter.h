#ifndef GuiParameter_h
#define GuiParameter_h

#include <string>
#include <vector>

#include <QList>
#include <QObject>
#include <QString>

#include "iString.h"

class QGridLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QToolButton;
class QWidget;

namespace Orva {
  class UserInterface;

  /**
   * The base of every parameter widget of the program window.
   *
   * It holds the parameter's identity and model, the name label in column 0
   * of the parameter's row with its tool tip and What's This help, the
   * widgets that are enabled and hidden together with the label, and the
   * helper button (with a menu for several helpers). A kind adds its value
   * widget and the text form of its value (Value, Set).
   */
  class GuiParameter : public QObject {
      Q_OBJECT

    public:
      enum ParameterType {
        IntegerWidget = 0,
        DoubleWidget = 1,
        StringWidget = 2,
        ListWidget = 3,
        FilenameWidget = 4,
        CubeWidget = 5,
        BooleanWidget = 6,
        ComboWidget = 7
      };

      GuiParameter(QGridLayout *grid, UserInterface &ui, int group, int param);
      virtual ~GuiParameter();

      //! The parameter's name.
      iString Name() const { return p_name; }
      //! The kind of widget.
      ParameterType Type() const { return p_type; }
      bool IsEnabled() const;

      virtual iString Value() = 0;
      virtual void Set(iString value) = 0;
      virtual bool IsModified();
      virtual std::vector<std::string> Exclusions();

      void Update();
      void SetToDefault();
      void SetToCurrent();
      void SetEnabled(bool enabled, bool hide = false);

    signals:
      void ValueChanged();
      void HelperTrigger(const QString &);

    protected:
      QWidget *AddHelpers(QObject *parent);
      void RememberWidget(QWidget *w);
      void PlaceTextField(QGridLayout *grid, QLineEdit *field);
      static iString TextOf(QLineEdit *field);
      int ChosenOption(iString value) const;
      std::vector<std::string> OptionExclusions(int option) const;
      QString OptionText(int option) const;

      QToolButton *p_fileButton;     //!< File button, placed only by the file kinds.
      QLineEdit *p_lineEdit;         //!< Text field, placed only by the file kinds.
      int p_group;                   //!< Group index in the model.
      int p_param;                   //!< Parameter index, also the grid row.
      iString p_name;                //!< The parameter's name.
      UserInterface *p_ui;           //!< The parameter model; not owned.
      QLabel *p_label;               //!< The name label.
      QList<QWidget *> p_widgets;    //!< Widgets enabled and hidden with the label.
      ParameterType p_type;          //!< Set by the kind's constructor.
      QMenu *p_helperMenu;           //!< Menu of several helpers; owned; null otherwise.

    private:
      friend class GuiTestAccess;
      QString helpText() const;
  };
}

#endif
