/*
 * Builds the mosaic program's top-level window and routes what the user opens, loads, saves or
 * closes to one controller. The constructor lays out bars, menus and docks, restores the stored
 * layout, creates and displays a controller and then handles the command line. Creating and
 * displaying are separate steps: closeMosaic() leaves a new controller undisplayed, and
 * openFiles() or openProject() places its widgets once something is opened. m_displayed,
 * m_filename and the enabled state of m_projectActions follow that cycle and have to change
 * together with the controller. A project file is read before the mosaic is given up, so an
 * unreadable one leaves it in place.
 */
#include "MosaicMainWindow.h"

#include <memory>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QDockWidget>
#include <QEvent>
#include <QFileInfo>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QSettings>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWhatsThis>

#include "CubeDisplayProperties.h"
#include "Filename.h"
#include "iException.h"
#include "MosaicController.h"
#include "MosaicFileListWidget.h"
#include "MosaicSceneWidget.h"
#include "ProgressBar.h"
#include "Pvl.h"
#include "TextFile.h"
#include "ToolPad.h"

namespace Orva {

  namespace {
    //! One spelling of a cube's file name: expanded, absolute and cleaned (links resolved).
    QString cubeKey(QString const &name) {
      // Two spellings of one file have to give one key: "/dir/./a.cub" and "/dir/a.cub" both
      // become "/dir/a.cub" when no links are involved. canonicalFilePath() is empty for a file
      // that does not exist, so the cleaned absolute path takes its place and such names still get
      // keys of their own.
      QFileInfo file(Filename::ToQt(Filename(Filename::ToStd(name)).Expanded()));
      QString canonical = file.canonicalFilePath();
      return canonical.isEmpty() ? QDir::cleanPath(file.absoluteFilePath()) : canonical;
    }

    //! An icon from the data area's icon directory; a missing file gives no icon.
    QIcon dataIcon(QString const &name) {
      // The name is appended to the directory as it stands, so it has to begin with a slash, as in
      // "/fileopen.png".
      return QIcon(QPixmap(Filename::ToQt(Filename("$base/icons").Expanded()) + name));
    }

    //! A help page of headings (not wrapped) and bodies (wrapped), without picture.
    QWidget *textPage(QList<QPair<QString, QString>> const &sections) {
      QScrollArea *page = new QScrollArea;
      QWidget *content = new QWidget;
      QVBoxLayout *layout = new QVBoxLayout;
      content->setLayout(layout);
      for (QPair<QString, QString> const &section : sections) {
        layout->addWidget(new QLabel(section.first));
        QLabel *body = new QLabel(section.second);
        body->setWordWrap(true);
        layout->addWidget(body);
      }
      // The content goes into the scroll area after its layout is filled; QScrollArea wants the
      // layout in place before setWidget(), or the content may not show.
      page->setWidget(content);
      return page;
    }
  }

  MosaicMainWindow::MosaicMainWindow(QString title, QWidget *parent)
      : MainWindow(title, parent), m_controller(nullptr), m_displayed(false),
        m_fileMenu(nullptr), m_exportMenu(nullptr), m_viewMenu(nullptr),
        m_settingsMenu(nullptr), m_fileListDock(nullptr), m_mosaicPreviewDock(nullptr) {
    // Created before anything else because readSettings(), the controllers and saveSettings2()
    // work on this one object and so share one file.
    m_settings = new QSettings(
        Filename::ToQt(Filename("$HOME/.Orva/tilescape/tilescape.config").Expanded()),
        QSettings::NativeFormat);

    setWindowTitle(title);

    // saveState() and restoreState() recognise tool bars and docks by their object names. Renaming
    // one makes its stored position and visibility unusable.
    m_permToolbar = new QToolBar("Standard Tools", this);
    m_permToolbar->setObjectName("Standard Tools");
    m_permToolbar->setWhatsThis("This area contains options that are always present in "
                                "tilescape, regardless of whether or not a project is open. "
                                "These options are also found in the File menu.");
    addToolBar(Qt::TopToolBarArea, m_permToolbar);

    m_activeToolbar = new QToolBar("Active Tool", this);
    m_activeToolbar->setObjectName("Active Tool");
    m_activeToolbar->setWhatsThis("The currently selected tool's options will show up here. "
                                  "Not all tools have options.");
    addToolBar(Qt::TopToolBarArea, m_activeToolbar);

    statusBar()->showMessage("Ready");

    m_toolpad = new ToolPad("Tool Pad", this);
    m_toolpad->setObjectName("Tool Pad");
    addToolBar(Qt::RightToolBarArea, m_toolpad);

    m_progressBar = new QProgressBar(this);
    m_progressBar->setOrientation(Qt::Horizontal);
    statusBar()->addWidget(m_progressBar, 0);

    // Needs m_permToolbar, on which it places entries, and has to come before createController()
    // and displayController(), which fill the menus it makes.
    setupMenus();

    QDockWidget::DockWidgetFeatures features = QDockWidget::DockWidgetClosable |
                                               QDockWidget::DockWidgetMovable |
                                               QDockWidget::DockWidgetFloatable;
    // The docks start empty and outlive the controllers; displayController() puts the current
    // controller's widgets into them.
    m_fileListDock = new QDockWidget("File List", this, Qt::SubWindow);
    m_fileListDock->setObjectName("FileListDock");
    m_fileListDock->setWhatsThis("This contains the mosaic file list.");
    m_fileListDock->setFeatures(features);
    m_mosaicPreviewDock = new QDockWidget("Mosaic World View", this, Qt::SubWindow);
    m_mosaicPreviewDock->setObjectName("MosaicPreviewDock");
    m_mosaicPreviewDock->setWhatsThis("This contains a zoomed out view of the mosaic.");
    m_mosaicPreviewDock->setFeatures(features);
    addDockWidget(Qt::LeftDockWidgetArea, m_fileListDock);
    addDockWidget(Qt::LeftDockWidgetArea, m_mosaicPreviewDock);

    // The stored state can be applied to bars and docks that already exist, so this follows their
    // creation.
    readSettings();

    QWidget *central = new QWidget;
    central->setLayout(new QHBoxLayout);
    setCentralWidget(central);

    // The controller comes after the central widget has its layout, since displayController() adds
    // the scene to that layout.
    createController();
    displayController();
    // The window filters its own events, which is how eventFilter() gets to see its close event.
    installEventFilter(this);

    // The first argument is the program's own name and is dropped. This comes last because opening
    // files needs the displayed controller.
    handleArguments(QApplication::arguments().mid(1));
  }

  MosaicMainWindow::~MosaicMainWindow() {
    // The controller holds on to nothing longer than the settings it was built with: it goes
    // first, while the menus and docks its widgets and actions sit in still exist. Nothing is
    // written here; the close event does that.
    deleteController();
    delete m_settings;
  }

  //! Deletes the controller, which takes the mosaic's displays with it.
  void MosaicMainWindow::deleteController() {
    if (!m_controller) return;
    // Deleting the controller destroys its actions, whose destroyed() signals run
    // updateMenuVisibility() before the pointer is null. That slot therefore works from the menus
    // alone and must not use m_controller.
    delete m_controller;
    m_controller = nullptr;
  }

  /**
   * Handles the command line: cubes and the cubes of lists are gathered and
   * opened in one call after at most one project; a problem with one
   * argument is shown and the next argument handled.
   */
  void MosaicMainWindow::handleArguments(QStringList arguments) {
    QStringList cubes;
    bool projectLoaded = false;
    // Cubes are collected while a project is loaded at once, so "a.cub b.lis p.mos" loads p.mos
    // first and then opens a.cub together with the names in b.lis. An argument with another ending
    // is passed over.
    for (QString const &argument : arguments) {
      try {
        if (argument.endsWith(".cub", Qt::CaseInsensitive)) {
          cubes << argument;
        }
        else if (argument.endsWith(".lis", Qt::CaseInsensitive) ||
                 argument.endsWith(".txt", Qt::CaseInsensitive)) {
          cubes += readList(argument);
        }
        else if (argument.endsWith(".mos", Qt::CaseInsensitive)) {
          if (projectLoaded) {
            QMessageBox::warning(this, "Multiple Projects Specified",
                                 "tilescape can only open one project at a time. The first "
                                 "project specified is the one that will be used.");
          }
          else {
            loadProject(argument);
            // Set after loadProject() has returned. A project that throws leaves the flag false,
            // so the next project argument is still tried and raises no "Multiple Projects" box.
            projectLoaded = true;
          }
        }
      }
      catch (iException &e) {
        QMessageBox::warning(this, "Problem Loading File", e.what());
        // The error is cleared once shown, so that it does not carry over into the next argument.
        iException::Clear();
      }
    }
    if (!cubes.isEmpty()) openFiles(cubes);
  }

  //! The names of a cube list: every line that is not a comment, unchanged (blank ones empty).
  QStringList MosaicMainWindow::readList(QString const &listFile) {
    TextFile file(Filename::ToStd(listFile), "input", "");
    QStringList names;
    std::string line;
    while (file.GetLine(line, true)) names << Filename::ToQt(line);
    // The reader leaves a last line without line end in the line.
    QString last = Filename::ToQt(line);
    // The loop has ended without judging this last line, so the comment test is repeated here.
    // "a.cub" followed by "#x" without a line end gives one name; followed by "b.cub" without a
    // line end it gives two.
    if (!last.isEmpty() && !last.trimmed().startsWith("#")) names << last;
    return names;
  }

  void MosaicMainWindow::setupMenus() {
    m_fileMenu = menuBar()->addMenu("&File");

    QAction *openCube = m_fileMenu->addAction(dataIcon("/fileopen.png"), "Open Cube...");
    connect(openCube, SIGNAL(triggered()), this, SLOT(open()));
    QAction *openList = m_fileMenu->addAction(dataIcon("/mActionHelpContents.png"),
                                              "Open Cube List...");
    connect(openList, SIGNAL(triggered()), this, SLOT(openList()));
    m_fileMenu->addSeparator();

    QAction *load = m_fileMenu->addAction(dataIcon("/mActionExportMapServer.png"),
                                          "Load Project...");
    connect(load, SIGNAL(triggered()), this, SLOT(loadProject()));
    QAction *save = m_fileMenu->addAction(dataIcon("/mActionFileSave.png"), "Save Project");
    save->setShortcut(Qt::CTRL + Qt::Key_S);
    connect(save, SIGNAL(triggered()), this, SLOT(saveProject()));
    QAction *saveAs = m_fileMenu->addAction(dataIcon("/mActionFileSaveAs.png"),
                                            "Save Project As...");
    connect(saveAs, SIGNAL(triggered()), this, SLOT(saveProjectAs()));
    QAction *closeProject = m_fileMenu->addAction("Close Project");
    connect(closeProject, SIGNAL(triggered()), this, SLOT(closeMosaic()));
    // These three entries act on a displayed mosaic. displayController() enables them and
    // closeMosaic() disables them, so a new entry of that kind belongs in this list.
    m_projectActions << save << saveAs << closeProject;
    m_fileMenu->addSeparator();

    m_exportMenu = m_fileMenu->addMenu("&Export");
    QAction *exit = m_fileMenu->addAction(QIcon::fromTheme("window-close", QIcon()), "Exit");
    connect(exit, SIGNAL(triggered()), this, SLOT(close()));

    m_viewMenu = menuBar()->addMenu("&View");
    m_settingsMenu = menuBar()->addMenu("&Settings");
    QMenu *helpMenu = menuBar()->addMenu("&Help");

    QAction *whatsThis = helpMenu->addAction(dataIcon("/contexthelp.png"), "&What's This");
    whatsThis->setShortcut(Qt::SHIFT + Qt::Key_F1);
    whatsThis->setToolTip("Activate What's This and click on parts this program to see more "
                          "information about them");
    connect(whatsThis, SIGNAL(triggered()), this, SLOT(enterWhatsThisMode()));
    QAction *help = helpMenu->addAction(QIcon::fromTheme("help-contents", QIcon()),
                                        "tilescape &Help");
    connect(help, SIGNAL(triggered()), this, SLOT(showHelp()));

    // The tool bar shares the menu's QAction objects, so enabling or disabling an entry takes
    // effect in both places.
    m_permToolbar->addAction(load);
    m_permToolbar->addAction(save);
    m_permToolbar->addAction(saveAs);
    m_permToolbar->addSeparator();
    m_permToolbar->addAction(openCube);
    m_permToolbar->addAction(openList);
    m_permToolbar->addSeparator();

    // No mosaic is displayed yet at this point of the constructor.
    for (QAction *action : m_projectActions) action->setEnabled(false);
    updateMenuVisibility();
  }

  //! A new controller with its Settings entries, unless one exists.
  void MosaicMainWindow::createController() {
    if (m_controller) return;
    m_controller = new MosaicController(statusBar(), *m_settings);
    for (QAction *action : m_controller->getSettingsActions()) {
      // A destroyed action drops out of its menu, so visibility is worked out again; otherwise a
      // menu emptied by the controller's deletion would stay on the bar.
      connect(action, SIGNAL(destroyed(QObject *)), this, SLOT(updateMenuVisibility()));
      m_settingsMenu->addAction(action);
    }
    updateMenuVisibility();
  }

  //! Places the controller's widgets, tools, progress bars and view entries.
  void MosaicMainWindow::displayController() {
    // Callers may ask for this at each opening. The flag keeps the export entries, tools, progress
    // bars and view entries from being added a second time for the same controller.
    if (!m_controller || m_displayed) return;
    m_displayed = true;

    m_controller->addExportActions(*m_exportMenu);
    // The docks and the central layout take the widgets as children, yet deleting the controller
    // still removes them. The emptied docks then wait for the next controller's widgets.
    m_fileListDock->setWidget(m_controller->getMosaicFileList());
    m_mosaicPreviewDock->setWidget(m_controller->getMosaicWorldScene());
    centralWidget()->layout()->addWidget(m_controller->getMosaicScene());

    for (QAction *action : m_projectActions) action->setEnabled(true);

    MosaicSceneWidget *scene = m_controller->getMosaicScene();
    scene->addTo(m_toolpad);
    scene->addToPermanent(m_permToolbar);
    scene->addTo(m_activeToolbar);

    statusBar()->addWidget(m_controller->getProgress(), 0);
    statusBar()->addWidget(scene->getProgress(), 0);
    statusBar()->addWidget(m_controller->getMosaicWorldScene()->getProgress(), 0);
    statusBar()->addWidget(m_controller->getMosaicFileList()->getProgress(), 0);

    QList<QAction *> views = scene->getViewActions();
    m_viewMenu->addActions(views);
    views << m_viewMenu->addSeparator();
    QList<QAction *> fileListViews = m_controller->getMosaicFileList()->getViewActions();
    m_viewMenu->addActions(fileListViews);
    views += fileListViews;
    for (QAction *action : views) {
      connect(action, SIGNAL(destroyed(QObject *)), this, SLOT(updateMenuVisibility()));
    }

    updateMenuVisibility();
  }

  void MosaicMainWindow::readSettings() {
    MainWindow::readSettings();
    if (!m_settings) return;
    m_settings->beginGroup("MosaicMainWindow");
    // On a first start there is no stored state, and the default "0" is not a valid one, so
    // restoreState() changes nothing. The window then opens at (100, 100) with a size of 750 by
    // 600.
    restoreState(m_settings->value("state", QByteArray("0")).toByteArray(), 0);
    resize(m_settings->value("size", QSize(750, 600)).toSize());
    move(m_settings->value("pos", QPoint(100, 100)).toPoint());
    m_settings->endGroup();
  }

  //! Writes the layout, then closes the mosaic, which writes the controller's settings.
  void MosaicMainWindow::saveSettings2() {
    m_settings->beginGroup("MosaicMainWindow");
    m_settings->setValue("state", saveState(0));
    m_settings->setValue("pos", pos());
    m_settings->setValue("size", size());
    // The group has to end before closeMosaic(): QSettings nests groups, and the controller's keys
    // would otherwise be written beneath "MosaicMainWindow". Layout is taken first, while the
    // mosaic is still displayed.
    m_settings->endGroup();
    closeMosaic();
    m_settings->sync();
  }

  bool MosaicMainWindow::eventFilter(QObject *, QEvent *event) {
    // Saving happens before the window handles the close. The filter returns false for each event,
    // so the close itself still goes ahead.
    if (event->type() == QEvent::Close) saveSettings2();
    return false;
  }

  void MosaicMainWindow::open() {
    QStringList chosen = QFileDialog::getOpenFileNames(
        this, "Open Cubes", ".", "Orva cubes (*.cub);;All Files (*)");
    if (!chosen.isEmpty()) openFiles(chosen);
  }

  void MosaicMainWindow::openList() {
    QString chosen = QFileDialog::getOpenFileName(
        this, "Open Cube List", ".", "List Files (*.lis);;Text Files (*.txt);;All files (*)");
    if (chosen.isEmpty()) return;
    QStringList names = readList(chosen);
    // A list without names is an error when chosen by hand, while handleArguments() passes over it
    // quietly. Blank lines count as names here, so a list of blank lines does not end up in this
    // branch.
    if (names.isEmpty()) {
      throw iException::Message(iException::IoError, "No files were found inside the file list",
                                "MosaicMainWindow", __LINE__);
    }
    openFiles(names);
  }

  void MosaicMainWindow::openFiles(QStringList filenames) {
    if (filenames.isEmpty()) return;
    // After Close Project the controller exists but is not displayed, so its widgets are placed
    // before cubes arrive.
    displayController();
    // A cube opens once: a name of a cube already open, or named before, is refused.
    QSet<QString> open;
    for (CubeDisplayProperties *display : m_controller->displays()) {
      open.insert(cubeKey(display->fileName()));
    }
    QStringList fresh, refused;
    // With a.cub open, the names {"/dir/./a.cub", b, b} give refused = {"/dir/./a.cub", b} and
    // fresh = {b}: the first b enters its key into the set, and the second one finds it there.
    // Both lists keep the caller's order and spelling.
    for (QString const &name : filenames) {
      QString key = cubeKey(name);
      if (open.contains(key)) {
        refused << name;
      }
      else {
        open.insert(key);
        fresh << name;
      }
    }
    if (!refused.isEmpty()) {
      QMessageBox::warning(this, "Cube Already Open",
                           "These cubes are already open and are not opened again:\n" +
                           refused.join("\n"));
    }
    if (!fresh.isEmpty()) m_controller->openCubes(fresh);
  }

  /**
   * Asks for a project to load; only once the chosen file has been read as
   * a project is the mosaic closed and the project loaded in its place.
   * Cancel, and a file that is no project (its error leaves the slot), leave
   * the mosaic as it was.
   */
  void MosaicMainWindow::loadProject() {
    QString chosen = QFileDialog::getOpenFileName(this, "Load Project", QDir::currentPath(),
                                                  "Mosaic (*.mos)");
    if (chosen.isEmpty()) return;
    // Reading comes before closeMosaic(), so a throw here costs nothing. The unique_ptr holds the
    // project while the mosaic is closed, and release() then hands it over.
    std::unique_ptr<Pvl> project(MosaicController::readProjectFile(chosen));
    closeMosaic();
    openProject(chosen, project.release());
  }

  //! Loads the project into the open mosaic; a file that is no project changes nothing.
  void MosaicMainWindow::loadProject(QString filename) {
    if (filename.isEmpty()) return;
    // Unlike the slot without arguments, this closes nothing: the controller stays the same and
    // the project joins the cubes already open. The file is read before openProject() is entered,
    // so a throw leaves display and file name untouched.
    openProject(filename, MosaicController::readProjectFile(filename));
  }

  //! Displays the mosaic and hands it the project read from the file, which it then owns.
  void MosaicMainWindow::openProject(QString const &filename, Pvl *project) {
    createController();
    displayController();
    m_controller->openProject(project);
    // Remembered last, so a project the controller throws on does not become the target of Save
    // Project.
    m_filename = filename;
  }

  void MosaicMainWindow::saveProject() {
    if (m_filename.isEmpty()) {
      saveProjectAs();
    }
    else {
      m_controller->saveProject(m_filename);
    }
  }

  void MosaicMainWindow::saveProjectAs() {
    if (!m_controller) return;
    QString chosen = QFileDialog::getSaveFileName(
        this, "Save Project", QDir::currentPath() + "/untitled.mos", "Mosaic (*.mos)");
    if (chosen.isEmpty()) return;
    m_controller->saveProject(chosen);
    // Assigned after the save has returned; a save that throws keeps the earlier name, or none.
    m_filename = chosen;
  }

  //! Deletes the controller after it saved its settings; a fresh one always follows.
  void MosaicMainWindow::closeMosaic() {
    if (m_controller) {
      for (QAction *action : m_projectActions) action->setEnabled(false);
      // The settings are written before the controller goes, because createController() below
      // builds the next one from the same m_settings.
      m_controller->saveSettings(*m_settings);
      deleteController();
      m_filename = "";
      m_displayed = false;
    }
    createController();
  }

  void MosaicMainWindow::enterWhatsThisMode() {
    QWhatsThis::enterWhatsThisMode();
  }

  //! A new, non-modal help dialog of tabs.
  void MosaicMainWindow::showHelp() {
    // The dialog is a child of the window and each call builds another one, so several can be open
    // side by side.
    QDialog *dialog = new QDialog(this);
    QVBoxLayout *layout = new QVBoxLayout;
    dialog->setLayout(layout);
    layout->addWidget(new QLabel("<h1>tilescape</h1>"));
    layout->addWidget(new QLabel("A tool for visualizing image footprints for a mosaic."));

    QTabWidget *tabs = new QTabWidget;
    layout->addWidget(tabs);

    tabs->addTab(textPage({
        {"<h2>Purpose</h2>",
         "<p>tilescape is designed specifically for visualizing large amounts of images, how "
         "images overlap, where control points lie on the images, and how netfit has moved "
         "control points."},
        {"<h2>Known Issues</h2>",
         "<p>The known shortcomings of tilescape include:<ul>"
         "<li>All input files are read-only, you cannot edit your input data</li>"
         "<li>Large control networks are slow and memory intensive</li>"
         "<li>Show cube DN data is extremely slow</li>"
         "<li>Warnings are not displayed graphically</li>"
         "<li>Zooming in too far causes you to pan off of your data</li></ul>"}}),
        "&Overview");

    tabs->addTab(textPage({
        {"<h2>Before Using tilescape</h2>",
         "<p>tilescape only supports files which have latitude and longitude information "
         "associated with them; global projections are not supported. Before loading your "
         "files, run these two Orva programs on them:</p>"
         "<p><i>geomreport from=future_input_to_tilescape.cub attach=true sinc=... linc=...</i>"
         "<br/>so that the File List can show the emission angle, incidence angle and "
         "resolution of each cube.</p>"
         "<p><i>outlinegen from=future_input_to_tilescape.cub sinc=... linc=...</i><br/>"
         "which computes footprint polygons from the labels, the SPICE kernels and the shape "
         "model of Level1 images (run kernattach first). tilescape then uses the stored "
         "footprints instead of computing its own; the sampling increments change the "
         "footprint. Images without footprints cannot be opened more than one at a time, and "
         "loading becomes much faster with them.</p>"
         "<p>Level2 images need no footprint run: their footprint is walked around the valid "
         "data. Footprints are reprojected according to the loaded Map File. Footprints, image "
         "data and the map grid use the default IAU radius unless the Map File says "
         "otherwise.</p>"}}),
        "Preparing &Input Cubes");

    // The live widgets are passed along while a mosaic is displayed. After a close the docks and
    // the central area are empty, and null is passed instead.
    tabs->addTab(MosaicFileListWidget::getLongHelp(m_displayed ? m_fileListDock : nullptr),
                 "File &List");
    tabs->addTab(MosaicSceneWidget::getLongHelp(m_displayed ? centralWidget() : nullptr),
                 "Mosaic &Scene");
    tabs->addTab(MosaicSceneWidget::getPreviewHelp(m_displayed ? m_mosaicPreviewDock : nullptr),
                 "Mosaic &World View");
    tabs->addTab(MosaicSceneWidget::getMapHelp(nullptr), "&Map File");

    tabs->addTab(textPage({
        {"<h2>Projects</h2>",
         "<p>tilescape saves and restores its whole state in project files (*.mos). Load a "
         "project from the command line (tilescape myProject.mos) or with File -&gt; Load "
         "Project. Loading a project closes all open cubes. A project stores the locations of "
         "the input files and their display properties (colour, group and the like), so it is "
         "small. Save your project at any time with File -&gt; Save Project. tilescape starts "
         "with a blank project.</p>"}}),
        "&Project Files");
    tabs->addTab(MosaicSceneWidget::getControlNetHelp(nullptr), "&Control Networks");
    tabs->addTab(MosaicSceneWidget::getGridHelp(nullptr), "Mosaic &Grid");

    QWidget *buttons = new QWidget;
    QHBoxLayout *buttonsLayout = new QHBoxLayout;
    buttons->setLayout(buttonsLayout);
    buttonsLayout->addStretch();
    QPushButton *closeButton = new QPushButton(QIcon::fromTheme("window-close", QIcon()), "&Close");
    closeButton->setDefault(true);
    connect(closeButton, SIGNAL(clicked()), dialog, SLOT(close()));
    buttonsLayout->addWidget(closeButton);
    layout->addWidget(buttons);

    dialog->show();
  }

  //! Shows each menu of the bar exactly when it has a visible entry.
  void MosaicMainWindow::updateMenuVisibility() {
    for (QAction *action : menuBar()->actions()) {
      // An entry of the bar without a menu counts as having nothing to show and is hidden.
      action->setVisible(updateMenuVisibility(action->menu()));
    }
  }

  /**
   * Whether the menu has a visible entry (a submenu counts by its own
   * entries, separators as visible); the menu's own entry follows.
   */
  bool MosaicMainWindow::updateMenuVisibility(QMenu *menu) {
    if (!menu) return false;
    bool visible = false;
    for (QAction *action : menu->actions()) {
      // The recursion runs before the result is merged, so submenus after the first visible entry
      // still get their own visibility set. Folding this into the "||" below would skip them.
      bool counted = action->menu() ? updateMenuVisibility(action->menu()) : action->isVisible();
      visible = visible || counted;
    }
    menu->menuAction()->setVisible(visible);
    return visible;
  }
}
