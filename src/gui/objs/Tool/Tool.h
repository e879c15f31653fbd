#ifndef Tool_h
#define Tool_h

#include <vector>

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QWidget>

class QAction;
class QMenu;
class QPainter;
class QStackedWidget;
class QToolBar;

namespace Orva {
  class MdiCubeViewport;
  class ToolPad;
  class ViewportMainWindow;
  class Workspace;

  /**
   * The base of every tool of the cube viewer. A tool may put an action on
   * the tool pad (which makes it the one active tool), a widget on the
   * "Active Tool" tool bar, widgets on the permanent tool bar, entries in a
   * named menu, and drawing on top of viewports. While active, the mouse and
   * scale signals of the current viewport and the rubber band's signals reach
   * its virtual hooks. Every tool follows the workspace's current viewport
   * and receives every viewport's restretch requests.
   */
  class Tool : public QObject {
      Q_OBJECT

    public:
      Tool(QWidget *parent);
      virtual ~Tool();

      void addTo(ViewportMainWindow *window);
      void addTo(ToolPad *pad);
      void addToActive(QToolBar *bar);

      virtual void addTo(QMenu *menu);
      virtual void addToPermanent(QToolBar *toolbar);
      virtual void addTo(Workspace *ws);
      virtual void paintViewport(MdiCubeViewport *vp, QPainter *painter);

      std::vector<MdiCubeViewport *> *cubeViewportList() const;

      //! The expanded "$base/icons" directory.
      QString iconDirectory() const { return m_iconDir; }

      //! The current viewport, or null.
      MdiCubeViewport *cubeViewport() const;

      //! Whether the tool is the active one.
      bool isActive() const { return m_active; }

      //! The tool-pad action, or null.
      QAction *padAction() const { return m_toolPadAction; }

      //! The active tool-bar widget, or null.
      QWidget *toolBarWidget() const { return m_toolBarWidget; }

      //! The stacked widget of the "Active Tool" bar shared by all tools, or null.
      static QStackedWidget *activeToolBarStack();

    signals:
      void clearWarningSignal();
      void viewportChanged();

    public slots:
      void activate(bool on);
      virtual void updateTool();
      void setCubeViewport(MdiCubeViewport *vp);

    protected slots:
      virtual void rubberBandComplete();
      virtual void screenPixelsChanged();
      virtual void mouseEnter();
      virtual void mouseMove(QPoint p);
      virtual void mouseMove(QPoint p, Qt::MouseButton s);
      virtual void mouseLeave();
      virtual void mouseDoubleClick(QPoint p);
      virtual void mouseButtonPress(QPoint p, Qt::MouseButton s);
      virtual void mouseButtonRelease(QPoint p, Qt::MouseButton s);
      virtual void updateMeasure();
      virtual void scaleChanged();
      virtual void stretchRequested(MdiCubeViewport *vp, int bandId);
      void registerTool(MdiCubeViewport *viewport);

    protected:
      virtual QAction *toolPadAction(ToolPad *pad);
      virtual QString menuName() const;
      virtual QWidget *createToolBarWidget(QStackedWidget *parent);
      virtual void addConnections(MdiCubeViewport *cvp);
      virtual void removeConnections(MdiCubeViewport *cvp);
      virtual void enableRubberBandTool();

      void enableToolBar();
      void disableToolBar();
      void addViewportConnections();
      void removeViewportConnections();

      //! The workspace the tool was added to, or null.
      Workspace *workspace() const;

    private:
      // Guarded pointers: a viewport or workspace that is deleted while the
      // tool still refers to it reads as null instead of dangling.
      QPointer<MdiCubeViewport> m_cubeViewport;
      QPointer<Workspace> m_workspace;
      bool m_active;
      bool m_activating;
      QPointer<QWidget> m_toolBarWidget;
      QAction *m_toolPadAction;
      QString m_iconDir;

      static QPointer<QStackedWidget> p_activeToolBarStack;
  };
}

#endif
