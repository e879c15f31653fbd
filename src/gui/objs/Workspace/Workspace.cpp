#include "Workspace.h"

#include <memory>
#include <string>
#include <vector>

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QLayout>
#include <QMdiSubWindow>
#include <QPointer>
#include <QProgressBar>
#include <QVBoxLayout>

#include "Cube.h"
#include "DidoDidributeInput.h"
#include "Filename.h"
#include "iException.h"
#include "iString.h"
#include "MdiCubeViewport.h"
#include "PvlObject.h"
#include "PvlKeyword.h"
#include "Pvl.h"

namespace Orva {

  namespace {
    /**
     * Closes and deletes a cube that the workspace opened by name. It is a
     * child of the cube's viewport, so it goes only after the viewport's
     * destructor has ended the viewport's data thread.
     */
    class OpenedCube : public QObject {
      public:
        OpenedCube(Cube *cube, QObject *viewport) : QObject(viewport), m_cube(cube) {}
        ~OpenedCube() {
          try {
            m_cube->close();
          }
          catch (iException &) {
            iException::Clear();
          }
          delete m_cube;
        }

      private:
        Cube *m_cube;
    };

    /**
     * The widget of a viewport's sub-window. Closing the sub-window closes
     * this widget, not the viewport inside it, so it hands the close on to
     * the viewport, whose question about unsaved changes may refuse it. A
     * viewport that will ask is made the active one first, so that the
     * tools following the active viewport receive its answer.
     */
    class ViewportHolder : public QWidget {
      public:
        explicit ViewportHolder(QWidget *parent) : QWidget(parent) {}

        void hold(MdiCubeViewport *viewport) { m_viewport = viewport; }

      protected:
        void closeEvent(QCloseEvent *event) override {
          if (m_viewport) {
            if (m_viewport->cubeChanged()) activate();
            if (!m_viewport->close()) {
              event->ignore();
              return;
            }
          }
          event->accept();
        }

      private:
        void activate() {
          QMdiSubWindow *window = qobject_cast<QMdiSubWindow *>(parentWidget());
          if (!window || !window->mdiArea() || window->mdiArea()->activeSubWindow() == window) {
            return;
          }
          window->mdiArea()->setActiveSubWindow(window);
        }

        QPointer<MdiCubeViewport> m_viewport;
    };
  }

  Workspace::Workspace(QWidget *parent)
    : QMdiArea(parent), m_cubeViewportList(new std::vector<MdiCubeViewport *>) {
    connect(this, &QMdiArea::subWindowActivated, this, &Workspace::activateViewport);
    setActivationOrder(QMdiArea::ActivationHistoryOrder);
  }

  Workspace::Workspace(const Workspace &other)
    : QMdiArea(nullptr),
      m_cubeViewportList(new std::vector<MdiCubeViewport *>(*other.m_cubeViewportList)) {}

  Workspace::~Workspace() {
    delete m_cubeViewportList;
  }

  Workspace &Workspace::operator=(Workspace other) {
    *m_cubeViewportList = *other.m_cubeViewportList;
    return *this;
  }

  //! The viewport of a sub-window made by the workspace: item 0 of its widget's layout.
  MdiCubeViewport *Workspace::viewportOf(QMdiSubWindow *window) {
    if (!window || !window->widget() || !window->widget()->layout()) return nullptr;
    QLayoutItem *item = window->widget()->layout()->itemAt(0);
    if (!item) return nullptr;
    return qobject_cast<MdiCubeViewport *>(item->widget());
  }

  /**
   * The absolute, canonical form of a path: links resolved, the file's too
   * when it exists; for a file not yet made, its folder's canonical path and
   * its name.
   */
  QString Workspace::canonicalFile(QString const &path) {
    QFileInfo info(path);
    QString file = info.canonicalFilePath();
    if (!file.isEmpty()) return file;
    QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    if (folder.isEmpty()) folder = info.absolutePath();
    return QDir(folder).filePath(info.fileName());
  }

  /**
   * The files an open cube is stored in: its label file and, for a detached
   * label, the data file it points to, each absolute and canonical, so that
   * every spelling of a name and every link to the file compare equal.
   */
  QStringList Workspace::filesOf(Cube *cube) {
    QStringList files;
    if (!cube || !cube->isOpen()) return files;
    QString label = Filename::ToQt(cube->getFilename());
    files << canonicalFile(label);
    PvlObject &core = cube->getLabel()->FindObject("OrvaCube").FindObject("Core");
    if (core.HasKeyword("^Core")) {
      QString data = Filename::ToQt(core["^Core"][0]);
      QString file = canonicalFile(QFileInfo(label).absoluteDir().filePath(data));
      if (!files.contains(file)) files << file;
    }
    return files;
  }

  //! The caption of the viewport's sub-window, by which the user knows the view.
  QString Workspace::captionOf(MdiCubeViewport *viewport) {
    if (!viewport) return QString();
    QWidget *holder = viewport->parentWidget() ? viewport->parentWidget() : viewport;
    return holder->windowTitle();
  }

  //! The viewports, other than `except`, whose cubes are stored in a file of the cube.
  std::vector<MdiCubeViewport *> Workspace::viewportsSharingFiles(Cube *cube,
                                                                 MdiCubeViewport *except) {
    std::vector<MdiCubeViewport *> sharing;
    QStringList files = filesOf(cube);
    if (files.isEmpty()) return sharing;
    for (MdiCubeViewport *vp : *cubeViewportList()) {
      if (vp == except || !vp->cube()) continue;
      bool shared = vp->cube() == cube;
      for (QString const &file : filesOf(vp->cube())) shared = shared || files.contains(file);
      if (shared) sharing.push_back(vp);
    }
    return sharing;
  }

  //! The viewports of the sub-windows in creation order; the list is rebuilt on each call.
  std::vector<MdiCubeViewport *> *Workspace::cubeViewportList() {
    m_cubeViewportList->clear();
    for (QMdiSubWindow *w : subWindowList(QMdiArea::CreationOrder)) {
      MdiCubeViewport *vp = viewportOf(w);
      if (vp) m_cubeViewportList->push_back(vp);
    }
    return m_cubeViewportList;
  }

  /**
   * Opens the named cube read-only, with the band selection after "+" as its
   * virtual bands, and shows it in a new sub-window, in colour when exactly
   * three bands are selected. The sub-window owns the cube.
   */
  void Workspace::addCubeViewport(QString cubeName) {
    std::string name = Filename::ToStd(cubeName);
    std::unique_ptr<Cube> cube(new Cube);
    DidoDidributeInput attributes(name);
    std::vector<std::string> bands = attributes.Bands();
    cube->setVirtualBands(bands);
    cube->open(name, "r");

    MdiCubeViewport *vp = addCubeViewport(cube.get());
    new OpenedCube(cube.release(), vp);

    // The selected bands are the cube's virtual bands 1 to 3, in the order given.
    if (bands.size() == 3) vp->viewRGB(1, 2, 3);
  }

  /**
   * Shows an open cube in a new sub-window. A cube whose file a view holds
   * unsaved edits of is refused (a USER ERROR naming that view): the new
   * view would show the file without them, and saving either view would
   * write its own copy of the file's pixels over the other's.
   */
  MdiCubeViewport *Workspace::addCubeViewport(Cube *cube) {
    for (MdiCubeViewport *other : viewportsSharingFiles(cube)) {
      if (!other->cubeChanged()) continue;
      std::string file = cube->getFilename();
      throw iException::Message(iException::UserError,
                                "Cannot show [" + file + "] in another view while the view [" +
                                Filename::ToStd(captionOf(other)) +
                                "] holds unsaved edits of it; save or discard them first",
                                __FILE__, __LINE__);
    }

    QMdiSubWindow *window = new QMdiSubWindow(nullptr, Qt::WindowFlags());
    window->setOption(QMdiSubWindow::RubberBandResize, true);
    window->setOption(QMdiSubWindow::RubberBandMove, true);

    ViewportHolder *container = new ViewportHolder(this);
    std::unique_ptr<QVBoxLayout> layout(new QVBoxLayout);
    MdiCubeViewport *vp = nullptr;
    try {
      vp = new MdiCubeViewport(cube, nullptr, container);
      container->hold(vp);
      QProgressBar *progress = new QProgressBar;
      connect(vp, &CubeViewport::progressChanged, progress, &QProgressBar::setValue);
      progress->setRange(0, 100);
      layout->addWidget(vp);
      layout->addWidget(progress);
      container->setLayout(layout.release());
    }
    catch (iException &) {
      if (vp) vp->close();
      delete container;
      delete window;
      std::string file = cube ? std::string(cube->getFilename()) : std::string();
      throw iException::Message(iException::ProgrammerError,
                                "Exception caught when attempting to show cube " + file,
                                __FILE__, __LINE__);
    }

    window->setWidget(container);
    window->setAttribute(Qt::WA_DeleteOnClose);
    addSubWindow(window);
    window->show();

    emit cubeViewportAdded(vp);
    return vp;
  }

  /**
   * Replaces the newest sub-window by a viewport of the named cube. The
   * sub-window is closed as any close does, so an edited view asks first;
   * when it stays open (Cancel), nothing is browsed.
   */
  void Workspace::addBrowseView(QString cube) {
    QList<QMdiSubWindow *> windows = subWindowList(QMdiArea::CreationOrder);
    if (!windows.isEmpty()) {
      QPointer<QMdiSubWindow> newest = windows.last();
      if (!newest->close()) return;
      if (newest) {
        if (subWindowList().contains(newest)) removeSubWindow(newest);
        delete newest;
      }
    }
    addCubeViewport(cube);
  }

  void Workspace::activateViewport(QMdiSubWindow *w) {
    if (w) {
      emit cubeViewportActivated(viewportOf(w));
    }
    else if (!currentSubWindow()) {
      emit cubeViewportActivated(nullptr);
    }
  }
}
