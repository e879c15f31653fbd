#ifndef GuiHelperAction_h
#define GuiHelperAction_h

#include <QAction>
#include <QString>

namespace Orva {

  /**
   * The action behind a parameter's helper button or helper menu entry: it
   * stands for a routine of the program by name and emits that name each
   * time it is triggered.
   */
  class GuiHelperAction : public QAction {
      Q_OBJECT

    public:
      GuiHelperAction(QObject *parent, const QString &funct);
      ~GuiHelperAction();

    signals:
      void trigger(const QString &funct);

    private slots:
      void retrigger();

    private:
      QString p_helperFunction;  //!< The name of the program routine.
  };
}

#endif
