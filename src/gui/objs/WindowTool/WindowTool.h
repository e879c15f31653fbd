#ifndef WindowTool_h
#define WindowTool_h

#include "Tool.h"

class QAction;

namespace Orva {

  /**
   * The viewer tool of the "&Window" menu: it cascades, tiles, resizes,
   * steps through, closes and links the workspace's sub-windows and switches
   * the cursor shown over the viewports between crosshair and arrow. It is
   * active for its whole life; its Link action follows the current viewport.
   */
  class WindowTool : public Tool {
      Q_OBJECT

    public:
      WindowTool(QWidget *parent);
      virtual ~WindowTool();

      void addTo(QMenu *menu) override;
      void addToPermanent(QToolBar *toolbar) override;
      void addTo(Workspace *ws) override;
      using Tool::addTo;
      void updateTool() override;

      //! The actions, for the program and its tests.
      QAction *cascadeAction() const { return p_cascadeWindows; }
      QAction *tileAction() const { return p_tileWindows; }
      QAction *resizeAction() const { return p_resizeWindows; }
      QAction *prevAction() const { return p_prevWindow; }
      QAction *nextAction() const { return p_nextWindow; }
      QAction *closeAction() const { return p_closeWindow; }
      QAction *closeAllAction() const { return p_closeAllWindows; }
      QAction *linkAction() const { return p_linkWindow; }
      QAction *linkAllAction() const { return p_linkAllWindows; }
      QAction *unlinkAllAction() const { return p_unlinkAllWindows; }
      QAction *changeCursorAction() const { return p_changeCursor; }

    protected:
      QString menuName() const override;
      void addConnections(MdiCubeViewport *cvp) override;
      void removeConnections(MdiCubeViewport *cvp) override;

    private slots:
      void changeCursor();
      void linkWindows();
      void unlinkWindows();
      void resizeWindows();
      void updateViewportCursor(MdiCubeViewport *vp);

    private:
      QAction *p_cascadeWindows;
      QAction *p_tileWindows;
      QAction *p_resizeWindows;
      QAction *p_prevWindow;
      QAction *p_nextWindow;
      QAction *p_closeWindow;
      QAction *p_closeAllWindows;
      QAction *p_linkWindow;
      QAction *p_linkAllWindows;
      QAction *p_unlinkAllWindows;
      QAction *p_changeCursor;
  };
}

#endif
