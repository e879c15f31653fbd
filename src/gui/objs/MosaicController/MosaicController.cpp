#include "MosaicController.h"

#include <algorithm>
#include <memory>

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QMap>
#include <QMenu>
#include <QMessageBox>
#include <QSettings>
#include <QThread>
#include <QtConcurrent>

#include "CubeDisplayProperties.h"
#include "Filename.h"
#include "GlobalPoolLimit.h"
#include "iException.h"
#include "MosaicFileListWidget.h"
#include "MosaicSceneWidget.h"
#include "ProgressBar.h"
#include "Projection.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "FileDialog.h"

namespace Orva {

  namespace {
    //! The largest batch, and the one of "Safe File Open".
    constexpr int NormalOpenCubes = 750;
    constexpr int SafeOpenCubes = 20;
  }

  MosaicController::MosaicController(QStatusBar *status, QSettings &settings)
      : QObject(nullptr), m_projectPvl(nullptr), m_watcher(nullptr) {
    m_progress = new ProgressBar;
    m_progress->setVisible(false);
    m_progress->setValue(0);

    m_fileList = new MosaicFileListWidget(settings);
    m_scene = new MosaicSceneWidget(status);
    m_worldScene = new MosaicSceneWidget(status);

    connect(this, SIGNAL(cubesAdded(QList<CubeDisplayProperties *>)),
            m_scene, SLOT(addCubes(QList<CubeDisplayProperties *>)));
    connect(this, SIGNAL(cubesAdded(QList<CubeDisplayProperties *>)),
            m_worldScene, SLOT(addCubes(QList<CubeDisplayProperties *>)));
    connect(this, SIGNAL(cubesAdded(QList<CubeDisplayProperties *>)),
            m_fileList, SLOT(addCubes(QList<CubeDisplayProperties *>)));
    connect(m_scene, SIGNAL(projectionChanged(Projection *)),
            m_worldScene, SLOT(setProjection(Projection *)));
    connect(m_scene, SIGNAL(visibleRectChanged(QRectF)),
            m_worldScene, SLOT(setOutlineRect(QRectF)));

    settings.beginGroup("MosaicController");
    m_openFilled = settings.value("openFilled", true).toBool();
    m_defaultAlpha = settings.value("defaultAlpha", 60).toInt();
    m_maxThreads = settings.value("maxThreads", 0).toInt();
    m_maxOpenCubes = settings.value("maxOpenCubes", NormalOpenCubes).toInt();
    settings.endGroup();
  }

  /**
   * Waits for the running batch to finish, then deletes every display of
   * the mosaic, those its views show and those no view received, so that no
   * display outlives the mosaic and no cube stays open. The displays go
   * while the views still exist, so that the views let go of them. The
   * batch is not cancelled: a cancelled future drops the results its
   * running workers report afterwards, and the displays of those results
   * would leak with their cubes open.
   */
  MosaicController::~MosaicController() {
    if (m_watcher) {
      disconnect(m_watcher, nullptr, this, nullptr);
      QFuture<CubeDisplayProperties *> future = m_watcher->future();
      future.waitForFinished();
      // Results whose ready signal was never handled reached nobody.
      for (int i = 0; i < future.resultCount(); i++) {
        if (!future.isResultReadyAt(i) || m_takenResults.contains(i)) continue;
        delete future.resultAt(i);
      }
      delete m_watcher;
      m_watcher = nullptr;
    }
    // Taken out of the lists first: each deletion reaches cubeClosed().
    QList<CubeDisplayProperties *> displays = m_displays;
    for (CubeDisplayProperties *display : m_pendingDisplays) {
      if (!displays.contains(display)) displays << display;
    }
    m_displays.clear();
    m_pendingDisplays.clear();
    for (CubeDisplayProperties *display : displays) {
      disconnect(display, nullptr, this, nullptr);
      delete display;
    }

    if (m_fileList) m_fileList->deleteLater();
    if (m_scene) m_scene->deleteLater();
    if (m_worldScene) m_worldScene->deleteLater();
    if (m_progress) m_progress->deleteLater();

    delete m_projectPvl;
    m_projectPvl = nullptr;
    m_fileQueue.clear();
    m_projectQueue.clear();
  }

  ProgressBar *MosaicController::getProgress() {
    return m_progress.data();
  }

  //! The largest batch; a stored value below 1 counts as the normal size.
  int MosaicController::batchSize() const {
    return m_maxOpenCubes < 1 ? NormalOpenCubes : m_maxOpenCubes;
  }

  bool MosaicController::batchRunning() const {
    return m_watcher && !m_watcher->isFinished();
  }

  //! The four actions of the Settings menu, owned by the controller.
  QList<QAction *> MosaicController::getSettingsActions() {
    QList<QAction *> actions;

    QAction *filled = new QAction("Default Footprints &Filled", this);
    filled->setCheckable(true);
    filled->setChecked(m_openFilled);
    connect(filled, SIGNAL(toggled(bool)), this, SLOT(defaultFillChanged(bool)));
    actions << filled;

    QAction *safe = new QAction("&Safe File Open", this);
    safe->setCheckable(true);
    safe->setChecked(m_maxOpenCubes < NormalOpenCubes);
    safe->setWhatsThis("This lowers the number of simulataneously open files drastically in order "
                       "to stay under the operating system limit. Only use this if you are "
                       "having trouble loading large numbers of images.");
    connect(safe, SIGNAL(toggled(bool)), this, SLOT(setSmallNumberOfOpenCubes(bool)));
    actions << safe;

    QAction *alpha = new QAction("Set Default &Transparency", this);
    connect(alpha, SIGNAL(triggered(bool)), this, SLOT(changeDefaultAlpha()));
    actions << alpha;

    QAction *threads = new QAction("Set &Thread Limit", this);
    connect(threads, SIGNAL(triggered(bool)), this, SLOT(changeMaxThreads()));
    actions << threads;

    return actions;
  }

  //! The primary scene's export actions, then the file list's.
  void MosaicController::addExportActions(QMenu &fileMenu) {
    fileMenu.addActions(m_scene->getExportActions());
    fileMenu.addActions(m_fileList->getExportActions());
  }

  void MosaicController::saveSettings(QSettings &settings) {
    settings.beginGroup("MosaicController");
    settings.setValue("openFilled", m_openFilled);
    settings.setValue("defaultAlpha", m_defaultAlpha);
    settings.setValue("maxOpenCubes", m_maxOpenCubes);
    settings.setValue("maxThreads", m_maxThreads);
    settings.endGroup();
  }

  /**
   * Opens the names in batches on the global pool; while a batch runs they
   * wait in the file queue. An empty list takes the next batch from the queue.
   */
  void MosaicController::openCubes(QStringList filenames) {
    if (filenames.isEmpty() && !m_fileQueue.isEmpty()) {
      filenames = m_fileQueue.mid(0, batchSize());
      m_fileQueue = m_fileQueue.mid(filenames.size());
    }
    if (filenames.isEmpty()) return;

    if (batchRunning()) {
      m_fileQueue += filenames;
      m_progress->setMaximum(m_progress->maximum() + filenames.size());
      return;
    }

    m_progress->setText("Opening cubes");
    if (filenames.size() > batchSize()) {
      m_fileQueue += filenames.mid(batchSize());
      filenames = filenames.mid(0, batchSize());
    }

    FilenameToDisplayFunctor functor(&m_mutex, QThread::currentThread(), m_openFilled,
                                     m_defaultAlpha, &m_skipped);
    startBatch(QtConcurrent::mapped(filenames, functor), filenames.size() + m_fileQueue.size());
  }

  //! Opens project entries as openCubes() opens names, with the project queue.
  void MosaicController::openProjectCubes(QList<PvlObject> projectCubes) {
    if (projectCubes.isEmpty() && !m_projectQueue.isEmpty()) {
      projectCubes = m_projectQueue.mid(0, batchSize());
      m_projectQueue = m_projectQueue.mid(projectCubes.size());
    }
    if (projectCubes.isEmpty()) return;

    if (batchRunning()) {
      m_projectQueue += projectCubes;
      m_progress->setMaximum(m_progress->maximum() + projectCubes.size());
      return;
    }

    m_progress->setText("Opening cubes");
    if (projectCubes.size() > batchSize()) {
      m_projectQueue += projectCubes.mid(batchSize());
      projectCubes = projectCubes.mid(0, batchSize());
    }

    ProjectToDisplayFunctor functor(&m_mutex, QThread::currentThread(), &m_skipped);
    startBatch(QtConcurrent::mapped(projectCubes, functor),
               projectCubes.size() + m_projectQueue.size());
  }

  //! Writes the cubes' display properties, the file list and the primary scene as one project file.
  void MosaicController::saveProject(QString filename) {
    // A project file takes no attributes: the name is refused before anything else.
    RefuseAttributes(Filename::ToStd(filename));
    Pvl project;
    PvlObject cubes("Cubes");
    for (CubeDisplayProperties *display : m_displays) cubes.AddObject(display->toPvl());
    project.AddObject(cubes);
    project.AddObject(m_fileList->toPvl());
    project.AddObject(m_scene->toPvl());
    project.Write(Filename::ToStd(filename));
  }

  namespace {
    //! The error of a file that is not a project, in front of its cause.
    iException &notAProject(int line) {
      return iException::Message(iException::IoError,
                                 "Input project file does is not an up to date tilescape project",
                                 "MosaicController", line);
    }
  }

  /**
   * Reads a project file and checks what opening it needs: the "Cubes"
   * object and, when there is a "MosaicScene", the projection of its
   * "Mapping" group. Nothing else is touched, so a caller can keep what is
   * open until the file has proved to be a project. The caller owns the
   * document; a file that is no project raises an I/O error in front of the
   * cause.
   */
  Pvl *MosaicController::readProjectFile(QString filename) {
    std::unique_ptr<Pvl> project(new Pvl);
    try {
      project->Read(Filename::ToStd(filename));
      project->FindObject("Cubes");
      if (project->HasObject("MosaicScene")) {
        // Made again by the scene when the project opens; here only checked.
        delete MosaicSceneWidget::createProjection(
            project->FindObject("MosaicScene").FindGroup("Mapping"));
      }
    }
    catch (iException &) {
      throw notAProject(__LINE__);
    }
    return project.release();
  }

  /**
   * Reads a project file and opens it (openProject()). A file that is no
   * project leaves nothing held and raises an I/O error in front of the cause.
   */
  void MosaicController::readProject(QString filename) {
    Pvl *project = nullptr;
    try {
      project = readProjectFile(filename);
    }
    catch (iException &) {
      abandonProject();
      throw;
    }
    openProject(project);
  }

  /**
   * Takes over a project document read by readProjectFile(), sets the
   * scene's projection and starts opening the cubes; the file list and the
   * rest of the scene are restored after the project's last batch.
   */
  void MosaicController::openProject(Pvl *project) {
    QList<PvlObject> entries;
    try {
      delete m_projectPvl;
      m_projectPvl = project;
      PvlObject &cubes = project->FindObject("Cubes");
      for (int i = 0; i < cubes.Objects(); i++) entries << cubes.Object(i);
      // The projection first, so that the cubes are projected only once.
      if (project->HasObject("MosaicScene")) {
        m_scene->preloadFromPvl(project->FindObject("MosaicScene"));
      }
    }
    catch (iException &) {
      abandonProject();
      throw notAProject(__LINE__);
    }

    // A project without cubes has no batch whose end would restore the rest.
    if (entries.isEmpty() && !batchRunning()) {
      loadFinished();
      return;
    }
    openProjectCubes(entries);
  }

  //! After a project failed: the bar hidden, the pending displays handed on, no document held.
  void MosaicController::abandonProject() {
    m_progress->setVisible(false);
    flushCubes();
    delete m_projectPvl;
    m_projectPvl = nullptr;
  }

  /**
   * Sets the pool's thread limit, watches the batch's future with a new
   * watcher and shows the bar over the queued total when it was hidden.
   */
  void MosaicController::startBatch(QFuture<CubeDisplayProperties *> future, int queued) {
    // Network reads that run keep the pool at one thread; the limit comes
    // into force when they end.
    GlobalPoolLimit::set(m_maxThreads > 1 ? m_maxThreads - 1 : QThread::idealThreadCount());

    if (m_watcher) {
      // The old watcher may be the sender of the finished() being handled.
      disconnect(m_watcher, nullptr, this, nullptr);
      m_watcher->deleteLater();
    }
    m_watcher = new QFutureWatcher<CubeDisplayProperties *>;
    m_takenResults.clear();
    connect(m_watcher, SIGNAL(resultReadyAt(int)), this, SLOT(cubeDisplayReady(int)));
    connect(m_watcher, SIGNAL(finished()), this, SLOT(loadFinished()));
    m_watcher->setFuture(future);

    if (m_progress->isHidden()) {
      m_progress->setRange(0, queued);
      m_progress->show();
    }
  }

  //! Takes one finished result of the running batch.
  void MosaicController::cubeDisplayReady(int index) {
    if (!m_watcher) return;
    CubeDisplayProperties *display = m_watcher->resultAt(index);
    m_takenResults.insert(index);
    m_progress->setValue(m_progress->value() + 1);
    if (display) {
      m_pendingDisplays << display;
      m_displays << display;
      connect(display, SIGNAL(destroyed(QObject *)), this, SLOT(cubeClosed(QObject *)));
    }
  }

  /**
   * Hands the batch to the views, then starts the next batch: project
   * entries first, then queued names. After the project's last batch its
   * file list and then the rest of its scene are restored.
   */
  void MosaicController::loadFinished() {
    flushCubes();

    if (!m_projectQueue.isEmpty()) {
      openProjectCubes(QList<PvlObject>());
      return;
    }

    // All of the project's cubes are in: its arrangement applies now, before
    // names queued behind it join (they would have no place in it).
    if (m_projectPvl) {
      if (m_projectPvl->HasObject("MosaicFileList")) {
        PvlObject fileList = m_projectPvl->FindObject("MosaicFileList");
        withoutSkippedCubes(fileList);
        m_fileList->fromPvl(fileList);
      }
      if (m_projectPvl->HasObject("MosaicScene")) {
        m_scene->fromPvl(m_projectPvl->FindObject("MosaicScene"));
      }
      delete m_projectPvl;
      m_projectPvl = nullptr;
    }

    if (!m_fileQueue.isEmpty()) {
      openCubes(QStringList());
      return;
    }
    m_progress->setVisible(false);
    m_progress->setValue(0);
    showSkippedCubes();
  }

  /**
   * Tells the user, in one box over the mosaic's window, which names of the
   * opening that ended could not be opened and why: each name with the
   * newest message of its error, and every message under the details (the
   * workers have also written them to standard error). The box does not
   * block: the opening is over and the mosaic stays usable behind it.
   */
  void MosaicController::showSkippedCubes() {
    QStringList lines, details;
    if (!m_skipped.take(lines, details)) return;
    // A long list stays on the screen: the rest of it is in the details.
    constexpr int ShownLines = 20;
    QString text = "These cubes could not be opened:\n" + lines.mid(0, ShownLines).join("\n");
    if (lines.size() > ShownLines) {
      text += "\n... and " + QString::number(lines.size() - ShownLines) +
              " more (see the details)";
    }
    QWidget *over = m_scene ? m_scene->window() : nullptr;
    QMessageBox *box = new QMessageBox(QMessageBox::Warning, "Cubes Not Opened", text,
                                       QMessageBox::Ok, over);
    box->setDetailedText(details.join("\n\n"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
  }

  void MosaicController::SkippedCubes::add(QString const &name, QStringList const &messages) {
    QString shown = name.isEmpty() ? QString("(an empty name)") : name;
    QMutexLocker lock(&m_lock);
    m_lines << shown + ": " + (messages.isEmpty() ? QString("unknown error") : messages.first());
    m_details << shown + ":\n" + messages.join("\n");
  }

  //! Hands over and forgets what was gathered; false when nothing was.
  bool MosaicController::SkippedCubes::take(QStringList &lines, QStringList &details) {
    QMutexLocker lock(&m_lock);
    lines = m_lines;
    details = m_details;
    m_lines.clear();
    m_details.clear();
    return !lines.isEmpty();
  }

  namespace {
    /**
     * Why a worker could not open a cube: the messages of the calling
     * thread's error list, newest first, without file and line; the list is
     * then reported on standard error, as before, and cleared.
     */
    QStringList reportSkipped() {
      QStringList messages;
      Pvl errors = iException::PvlErrors();
      for (int g = 0; g < errors.Groups(); g++) {
        PvlGroup &error = errors.Group(g);
        if (error.HasKeyword("Message")) messages << Filename::ToQt(error["Message"][0]);
      }
      iException::Report(false);
      return messages;
    }
  }

  /**
   * Drops the file list's places of project cubes that could not be opened
   * (their workers reported them), so that the rest of the list restores.
   */
  void MosaicController::withoutSkippedCubes(PvlObject &fileList) const {
    QMap<std::string, int> open;
    for (CubeDisplayProperties *display : m_displays) open[Filename::ToStd(display->fileName())]++;
    for (int g = 0; g < fileList.Objects(); g++) {
      PvlObject &group = fileList.Object(g);
      for (int k = group.Keywords() - 1; k >= 0; k--) {
        if (PvlKeyword::StringEqual(group[k].Name(), "Cube") && open.value(group[k][0]) == 0) {
          group.DeleteKeyword(k);
        }
      }
      for (int k = 0; k < group.Keywords(); k++) {
        if (PvlKeyword::StringEqual(group[k].Name(), "Cube")) open[group[k][0]]--;
      }
    }
  }

  //! Gives the pending displays to the views in one signal, then closes their cubes.
  void MosaicController::flushCubes() {
    if (m_pendingDisplays.isEmpty()) return;
    QMutexLocker lock(&m_mutex);
    emit cubesAdded(m_pendingDisplays);
    for (CubeDisplayProperties *display : m_pendingDisplays) display->closeCube();
    m_pendingDisplays.clear();
  }

  void MosaicController::cubeClosed(QObject *cubeDisplay) {
    // The display is past its own destructor: only its address is compared.
    auto drop = [cubeDisplay](QList<CubeDisplayProperties *> &list) {
      auto gone = std::remove_if(list.begin(), list.end(), [cubeDisplay](QObject *d) {
        return d == cubeDisplay;
      });
      bool found = gone != list.end();
      list.erase(gone, list.end());
      return found;
    };
    drop(m_pendingDisplays);
    if (drop(m_displays) && m_displays.isEmpty()) emit allCubesClosed();
  }

  void MosaicController::defaultFillChanged(bool fill) {
    m_openFilled = fill;
  }

  void MosaicController::setSmallNumberOfOpenCubes(bool useSmallNumber) {
    m_maxOpenCubes = useSmallNumber ? SafeOpenCubes : NormalOpenCubes;
  }

  //! Asks for the transparency of displays opened from now on.
  void MosaicController::changeDefaultAlpha() {
    bool ok = false;
    int alpha = QInputDialog::getInt(nullptr, "Transparency Value",
                                     "Set the default transparency value\n"
                                     "Values are 0 (invisible) to 255 (solid)",
                                     m_defaultAlpha, 0, 255, 1, &ok);
    if (ok) m_defaultAlpha = alpha;
  }

  //! Asks for the thread limit: "Use all available" stores 1, the entry of N stores N.
  void MosaicController::changeMaxThreads() {
    QStringList options;
    options << "Use all available";
    for (int threads = 2; threads <= 24; threads++) {
      options << "Use " + QString::number(threads) + " threads";
    }
    int current = (m_maxThreads >= 2 && m_maxThreads <= 24) ? m_maxThreads - 1 : 0;

    bool ok = false;
    QString chosen = QInputDialog::getItem(nullptr, "Concurrency",
                                           "Set the number of threads to use", options, current,
                                           false, &ok);
    if (ok && options.contains(chosen)) m_maxThreads = options.indexOf(chosen) + 1;
  }

  //! Writes the file names of all displays, in opening order, one per line.
  void MosaicController::saveList() {
    QString output = QFileDialog::getSaveFileName(
        qobject_cast<QWidget *>(parent()), "Choose output file",
        QDir::currentPath() + "/files.lis",
        "List File (*.lis);;Text File (*.txt);;All Files (*.*)");
    if (output.isEmpty()) return;

    QStringList lines;
    for (CubeDisplayProperties *display : m_displays) lines << display->fileName();
    FileDialog::writeLines(output, lines);
  }

  MosaicController::FilenameToDisplayFunctor::FilenameToDisplayFunctor(
      QMutex *cameraMutex, QThread *targetThread, bool openFilled, int defaultAlpha,
      SkippedCubes *skipped)
      : m_mutex(cameraMutex), m_targetThread(targetThread), m_openFilled(openFilled),
        m_defaultAlpha(defaultAlpha), m_skipped(skipped) {
  }

  /**
   * The display of one name, moved to the target thread; a library error is
   * reported on standard error and gives null, so the batch goes on.
   */
  CubeDisplayProperties *MosaicController::FilenameToDisplayFunctor::operator()(
      QString const &filename) {
    try {
      QString expanded = Filename::ToQt(Filename(Filename::ToStd(filename)).Expanded());
      CubeDisplayProperties *display = new CubeDisplayProperties(expanded, m_mutex);
      display->setShowFill(m_openFilled);
      QColor color = CubeDisplayProperties::randomColor();
      color.setAlpha(m_defaultAlpha);
      display->setColor(color);
      display->moveToThread(m_targetThread);
      return display;
    }
    catch (iException &) {
      QStringList messages = reportSkipped();
      if (m_skipped) m_skipped->add(filename, messages);
      return nullptr;
    }
  }

  MosaicController::ProjectToDisplayFunctor::ProjectToDisplayFunctor(QMutex *cameraMutex,
                                                                     QThread *targetThread,
                                                                     SkippedCubes *skipped)
      : m_mutex(cameraMutex), m_targetThread(targetThread), m_skipped(skipped) {
  }

  //! The display of one project entry, with its stored values; null (reported) on error.
  CubeDisplayProperties *MosaicController::ProjectToDisplayFunctor::operator()(
      PvlObject const &projectEntry) {
    try {
      QString filename = Filename::ToQt(projectEntry.FindKeyword("Filename")[0]);
      CubeDisplayProperties *display = new CubeDisplayProperties(filename, m_mutex);
      try {
        display->fromPvl(projectEntry);
      }
      catch (...) {
        delete display;
        throw;
      }
      display->moveToThread(m_targetThread);
      return display;
    }
    catch (iException &) {
      QString name;
      if (projectEntry.HasKeyword("Filename") && projectEntry.FindKeyword("Filename").Size() > 0) {
        name = Filename::ToQt(projectEntry.FindKeyword("Filename")[0]);
      }
      QStringList messages = reportSkipped();
      if (m_skipped) m_skipped->add(name, messages);
      return nullptr;
    }
  }
}
