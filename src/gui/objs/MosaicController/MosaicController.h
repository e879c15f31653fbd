#ifndef MosaicController_h
#define MosaicController_h

#include <QFutureWatcher>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>

#include "MosaicFileListWidget.h"
#include "MosaicSceneWidget.h"
#include "ProgressBar.h"
#include "PvlObject.h"

class QAction;
class QMenu;
class QSettings;
class QStatusBar;
class QThread;

namespace Orva {

  class CubeDisplayProperties;
  class Pvl;

  /**
   * The owner of one open mosaic: its primary scene, world view, file list
   * and progress bar. Cube names and project entries become display
   * properties on the global thread pool, in batches no larger than the
   * largest number of cubes to hold open at once; each finished batch goes
   * to the three views in one cubesAdded(). One batch runs at a time; later
   * names and entries wait in queues, project entries first.
   */
  class MosaicController : public QObject {
      Q_OBJECT

    public:
      MosaicController(QStatusBar *status, QSettings &settings);
      virtual ~MosaicController();

      ProgressBar *getProgress();
      //! The primary scene.
      MosaicSceneWidget *getMosaicScene() { return m_scene; }
      //! The world view, which follows the primary scene.
      MosaicSceneWidget *getMosaicWorldScene() { return m_worldScene; }
      //! The grouped file list.
      MosaicFileListWidget *getMosaicFileList() { return m_fileList; }
      //! Every live display, in the order the workers finished them.
      QList<CubeDisplayProperties *> displays() const { return m_displays; }

      QList<QAction *> getSettingsActions();
      void addExportActions(QMenu &fileMenu);
      void saveSettings(QSettings &settings);

      static Pvl *readProjectFile(QString filename);
      void openProject(Pvl *project);

      /**
       * The names the workers could not open, each with the messages of its
       * error (newest first), gathered on the pool threads until the opening
       * ends and shown then in one box.
       */
      class SkippedCubes {
        public:
          void add(QString const &name, QStringList const &messages);
          bool take(QStringList &lines, QStringList &details);

        private:
          QMutex m_lock;
          QStringList m_lines;
          QStringList m_details;
      };

      /**
       * Turns a cube name into display properties on a pool thread, with the
       * default fill and transparency, and moves them to the target thread.
       */
      class FilenameToDisplayFunctor {
        public:
          typedef CubeDisplayProperties *result_type;
          FilenameToDisplayFunctor(QMutex *cameraMutex, QThread *targetThread, bool openFilled,
                                   int defaultAlpha, SkippedCubes *skipped = nullptr);
          CubeDisplayProperties *operator()(QString const &filename);

        private:
          QMutex *m_mutex;
          QThread *m_targetThread;
          bool m_openFilled;
          int m_defaultAlpha;
          SkippedCubes *m_skipped;
      };

      /**
       * Turns a project entry ("Filename" and "Values") into display
       * properties on a pool thread and moves them to the target thread.
       */
      class ProjectToDisplayFunctor {
        public:
          typedef CubeDisplayProperties *result_type;
          ProjectToDisplayFunctor(QMutex *cameraMutex, QThread *targetThread,
                                  SkippedCubes *skipped = nullptr);
          CubeDisplayProperties *operator()(PvlObject const &projectEntry);

        private:
          QMutex *m_mutex;
          QThread *m_targetThread;
          SkippedCubes *m_skipped;
      };

    signals:
      void cubesAdded(QList<CubeDisplayProperties *>);
      void allCubesClosed();

    public slots:
      void openCubes(QStringList filenames);
      void openProjectCubes(QList<PvlObject> projectCubes);
      void saveProject(QString filename);
      void readProject(QString filename);
      void cubeDisplayReady(int index);

    private slots:
      void changeDefaultAlpha();
      void changeMaxThreads();
      void cubeClosed(QObject *cubeDisplay);
      void defaultFillChanged(bool fill);
      void loadFinished();
      void saveList();
      void setSmallNumberOfOpenCubes(bool useSmallNumber);

    private:
      MosaicController(MosaicController const &) = delete;
      MosaicController &operator=(MosaicController const &) = delete;

      void flushCubes();
      void abandonProject();
      void withoutSkippedCubes(PvlObject &fileList) const;
      int batchSize() const;
      bool batchRunning() const;
      void startBatch(QFuture<CubeDisplayProperties *> future, int queued);
      void showSkippedCubes();

      QList<CubeDisplayProperties *> m_displays;
      QList<CubeDisplayProperties *> m_pendingDisplays;

      QPointer<MosaicFileListWidget> m_fileList;
      QPointer<MosaicSceneWidget> m_scene;
      QPointer<MosaicSceneWidget> m_worldScene;
      //! The primary scene's project object and exports, a child of that scene.
      QPointer<ProgressBar> m_progress;

      Pvl *m_projectPvl;

      bool m_openFilled;
      int m_defaultAlpha;
      int m_maxOpenCubes;
      int m_maxThreads;

      QStringList m_fileQueue;
      QList<PvlObject> m_projectQueue;

      QMutex m_mutex;
      QFutureWatcher<CubeDisplayProperties *> *m_watcher;
      //! The indexes of the watched batch's results already taken by cubeDisplayReady().
      QSet<int> m_takenResults;
      //! The names of this opening that could not be opened, shown when it ends.
      SkippedCubes m_skipped;
  };
}

#endif
