#ifndef HelpTool_h
#define HelpTool_h

#include "Tool.h"

class QAction;

namespace Orva {

  /**
   * The viewer tool of the "&Help" menu: What's This mode, and the running
   * program's documentation page opened in the user's help browser.
   */
  class HelpTool : public Tool {
      Q_OBJECT

    public:
      HelpTool(QWidget *parent);
      virtual ~HelpTool();

      void addTo(QMenu *menu) override;
      void addToPermanent(QToolBar *toolbar) override;
      using Tool::addTo;

      //! The two actions, for the program and its tests.
      QAction *whatsThisAction() const { return p_whatsThis; }
      QAction *aboutAction() const { return p_aboutProgram; }

    public slots:
      void whatsThis();
      void aboutProgram();

    protected:
      QString menuName() const override;

    private:
      QAction *p_whatsThis;
      QAction *p_aboutProgram;
  };
}

#endif
