#ifndef Workspace_h
#define Workspace_h

#include <vector>

#include <QMdiArea>
#include <QString>
#include <QStringList>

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
   *
   * Each view opened by name holds a cube of its own, with its own cache of
   * the file's pixels. So that no view overwrites what another saved or
   * shows stale pixels, a file that a view holds unsaved edits of is not
   * shown in a second view; the edit tool refuses edits in a view whose file
   * another view also shows.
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

      static QString canonicalFile(QString const &path);
      static QStringList filesOf(Cube *cube);
      static QString captionOf(MdiCubeViewport *viewport);
      std::vector<MdiCubeViewport *> viewportsSharingFiles(Cube *cube,
                                                          MdiCubeViewport *except = nullptr);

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
