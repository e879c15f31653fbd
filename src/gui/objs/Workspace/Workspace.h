#ifndef Workspace_h
#define Workspace_h

#include <vector>

#include <QMdiArea>
#include <QString>

class QMdiSubWindow;

namespace Orva {
  class Cube;
  class MdiCubeViewport;

  /**
   * The multiple-document area of the cube viewer: one sub-window per open
   * cube, each holding an MdiCubeViewport above a progress bar. It opens
   * cubes by pointer or by name with a band selection, replaces the newest
   * sub-window in browse mode, tells the tools when a viewport is added or
   * becomes active, and lists its viewports in creation order.
   */
  class Workspace : public QMdiArea {
      Q_OBJECT

    public:
      Workspace(QWidget *parent = nullptr);
      Workspace(const Workspace &other);
      virtual ~Workspace();

      Workspace &operator=(Workspace other);

      std::vector<MdiCubeViewport *> *cubeViewportList();

      static MdiCubeViewport *viewportOf(QMdiSubWindow *window);

    signals:
      void cubeViewportAdded(MdiCubeViewport *viewport);
      void cubeViewportActivated(MdiCubeViewport *viewport);

    public slots:
      void addCubeViewport(QString cube);
      MdiCubeViewport *addCubeViewport(Cube *cube);
      void addBrowseView(QString cube);

    protected slots:
      void activateViewport(QMdiSubWindow *w);

    private:
      std::vector<MdiCubeViewport *> *m_cubeViewportList;
  };
}

#endif
