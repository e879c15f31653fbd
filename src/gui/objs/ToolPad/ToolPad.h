#ifndef ToolPad_h
#define ToolPad_h

#include <QToolBar>

class QActionGroup;

namespace Orva {

  /**
   * The tool bar of the tools' pad actions, held in one exclusive action
   * group: checking one tool's action unchecks the previously active one.
   */
  class ToolPad : public QToolBar {
      Q_OBJECT

    public:
      ToolPad(const QString &title, QWidget *parent);
      ~ToolPad();

      //! The exclusive group of the pad's tool actions.
      QActionGroup *actionGroup() const { return p_actionGroup; }

    private:
      QActionGroup *p_actionGroup;
  };
}

#endif
