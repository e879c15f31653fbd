/*
 * Exercises the main window as a user would, by triggering its menu entries, passing command lines
 * and closing it, and then compares the window, its controller and the files written. Cubes open
 * in the background, so a test waits with waitIdle() before it looks at displays or saves a
 * project. Modal dialogs block the call that opens them; their answers are therefore set up
 * beforehand and kept in a scope around that call. The fixture gives each test its own home and
 * temporary folder, so settings and cubes do not pass from one test to another.
 */
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QGraphicsRectItem>
#include <QGraphicsView>
#include <QInputDialog>
#include <QLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QGuiApplication>
#include <QTest>
#include <QPointer>
#include <QSettings>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>

#include "ControlMeasure.h"
#include "ControlNet.h"
#include "ControlPoint.h"
#include "CubeDisplayProperties.h"
#include "ModalAnswer.h"
#include "MosaicControlNetTool.h"
#include "MosaicController.h"
#include "MosaicFileListWidget.h"
#include "MosaicGraphicsView.h"
#include "MosaicMainWindow.h"
#include "MosaicSceneTestSupport.h"
#include "MosaicSceneWidget.h"
#include "MosaicToolTestSupport.h"
#include "MosaicTreeWidget.h"
#include "ProgressBar.h"
#include "Projection.h"
#include "Pvl.h"
#include "QOrvaApplication.h"
#include "SettingsTestSupport.h"
#include "CubeDataThreadTestSupport.h"
#include "XvfbDisplay.h"

//! Readable strings in failure messages.
inline void PrintTo(QString const &text, std::ostream *os) {
  *os << '"' << text.toStdString() << '"';
}

using namespace Orva;
using Displays = QList<CubeDisplayProperties *>;

namespace {

  // One closed ring whose last point repeats the first: a rectangle 3 wide (1 to 4) and 4 high (1
  // to 5). The cubes written by cube() share it, so they overlap fully in the scene.
  std::string const Square = "MULTIPOLYGON (((1 1, 1 5, 4 5, 4 1, 1 1)))";

  //! The window with its command-line handling and state in reach.
  class Window : public MosaicMainWindow {
    public:
      // The constructor also handles the application's arguments. The application made by
      // programApplication() has just its name, so the window starts without cubes.
      Window() : MosaicMainWindow("tilescape") {}
      using MosaicMainWindow::controller;
      using MosaicMainWindow::displayed;
      using MosaicMainWindow::handleArguments;
      using MosaicMainWindow::projectFile;

      // Titles are compared with their "&" included, so "&File" is found and "File" is not.
      QMenu *menu(QString const &title) {
        for (QAction *a : menuBar()->actions()) {
          if (a->text() == title) return a->menu();
        }
        return nullptr;
      }
      // The menu has to exist, as its pointer is used unchecked; an absent entry gives null.
      QAction *entry(QString const &menuTitle, QString const &text) {
        for (QAction *a : menu(menuTitle)->actions()) {
          if (a->text() == text) return a;
        }
        return nullptr;
      }
      // Separators have no text of their own and appear as "-", so that the expected lists show
      // the grouping too.
      QStringList texts(QString const &menuTitle) {
        QStringList list;
        for (QAction *a : menu(menuTitle)->actions()) list << (a->isSeparator() ? "-" : a->text());
        return list;
      }
  };

  /**
   * The suite's application object, made before any other, so that an error
   * leaving a slot run from the event loop is shown in its "Error" box as in
   * the program.
   */
  void programApplication() {
    // Keeps an application that already exists; Qt allows one per process. The argument data is
    // static because Qt refers to it for as long as the application lives.
    if (QCoreApplication::instance()) return;
    static int argc = 1;
    static char name[] = "MosaicMainWindowTests";
    static char *argv[] = {name, nullptr};
    new QOrvaApplication(argc, argv);
  }

  class MosaicMainWindowTest : public ::testing::Test {
    protected:
      void SetUp() override {
        // Comes before GuiTest::application(), so that the program's own application class is the
        // one in place for errors leaving slots.
        programApplication();
        GuiTest::application();
        GuiTest::setDataArea();
        // The name is the one in the signal's signature. QSignalSpy needs the registered type to
        // record the argument of cubesAdded().
        qRegisterMetaType<Displays>("QList<CubeDisplayProperties*>");
      }
      // Objects given to deleteLater() wait for an event loop that a test may not run again.
      // Sending the deferred deletes here keeps them from reaching into the next test.
      void TearDown() override { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

      // Writes the cube with a stored footprint and returns its full path. The footprint matters:
      // as the window's help says, images without one cannot be opened several at a time.
      QString cube(std::string const &name) {
        std::string path = dir.file(name);
        OrvaTest::writeFootprintCube(path, Square);
        OrvaTest::attachCameraStatistics(path, {{"Resolution", {1, 2, 3, 0}}});
        return QString::fromStdString(path);
      }

      static void waitIdle(MosaicController *c) { OrvaTest::waitIdle(c); }

      //! The names of the controller's displays, sorted.
      static QStringList names(MosaicController *c) {
        QStringList list;
        for (CubeDisplayProperties *d : c->displays()) list << d->displayName();
        // Sorted because the workers decide the order in which cubes arrive, and a plain
        // comparison would depend on it.
        list.sort();
        return list;
      }

      // The home is in place before a test body builds its Window, which reads the settings below
      // $HOME, and it is still there when that window is destroyed.
      SettingsTest::FreshHome home;
      OrvaTest::TempDir dir;
  };

  TEST_F(MosaicMainWindowTest, SaveProjectAsRefusesANameWithAPlus) {
    // A project file takes no attributes: "plus+sign.pvl" would have "plus" written.
    std::string unrelated = dir.file("plus");
    // This file holds the place that would be overwritten if the part after the "+" were split off
    // the typed name.
    OrvaTest::writeFile(unrelated, "unrelated");
    std::string typed = dir.file("plus+sign.pvl");
    Window w;
    w.openFiles({cube("a.cub")});
    waitIdle(w.controller());
    std::string errors = OrvaTest::errorsOf([&] {
      OrvaTest::chooseIn(w, "Save Project As...", QString::fromStdString(typed));
    });
    EXPECT_EQ(errors, "**USER ERROR** The file name [" + typed + "] holds a \"+\", but this "
                      "file takes no attributes; no file of another name is written");
    // Neither of the two possible targets is written: the unrelated file keeps its content, and no
    // file exists under the full typed name.
    EXPECT_EQ(OrvaTest::readFile(unrelated), "unrelated");
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(typed)));

    // The refused name did not become the project's: Save Project asks for a name again.
    GuiTest::Chooser seen = OrvaTest::chooseIn(w, "Save Project", QString());
    // saveProjectAs() stores the name after the save has returned, so the error left the project
    // file empty and Save Project opens the chooser. The empty name given to chooseIn() cancels
    // it.
    EXPECT_TRUE(seen.opened);
  }

  TEST_F(MosaicMainWindowTest, StartsWithAnEmptyDisplayedMosaic) {
    Window w;
    EXPECT_EQ(w.windowTitle(), "tilescape");
    // The constructor displays its first controller, unlike closeMosaic(), which leaves the new
    // one undisplayed.
    EXPECT_TRUE(w.displayed());
    ASSERT_NE(w.controller(), nullptr);
    EXPECT_EQ(w.statusBar()->currentMessage(), "Ready");
    QStringList bar;
    for (QAction *a : w.menuBar()->actions()) {
      bar << a->text();
      EXPECT_TRUE(a->isVisible()) << a->text().toStdString();
    }
    EXPECT_EQ(bar, QStringList({"&File", "&View", "&Settings", "&Help"}));
    EXPECT_EQ(w.texts("&File"), QStringList({"Open Cube...", "Open Cube List...", "-",
                                             "Load Project...", "Save Project", "Save Project As...",
                                             "Close Project", "-", "&Export", "Exit"}));
    for (char const *project : {"Save Project", "Save Project As...", "Close Project"}) {
      EXPECT_TRUE(w.entry("&File", project)->isEnabled());
    }
    EXPECT_EQ(w.entry("&File", "Save Project")->shortcut(), QKeySequence("Ctrl+S"));
    EXPECT_FALSE(w.entry("&File", "Open Cube...")->icon().isNull());
    // These entries belong to the controller, not to setupMenus(); their presence shows that
    // createController() has run.
    EXPECT_EQ(w.texts("&Settings"), QStringList({"Default Footprints &Filled", "&Safe File Open",
                                                 "Set Default &Transparency", "Set &Thread Limit"}));
    EXPECT_EQ(w.texts("&Help"), QStringList({"&What's This", "tilescape &Help"}));
    QStringList view = w.texts("&View");
    EXPECT_TRUE(view.contains("Hide Footprint Column"));
    // displayController() adds a separator between the scene's view entries and those of the file
    // list.
    EXPECT_TRUE(view.contains("-"));

    QToolBar *standard = w.findChild<QToolBar *>("Standard Tools");
    ASSERT_NE(standard, nullptr);
    QStringList perm;
    // setupMenus() places seven entries: three for projects, a separator, two for cubes and a
    // separator. What follows comes from the scene's permanent tools and is left out.
    for (QAction *a : standard->actions().mid(0, 7)) perm << (a->isSeparator() ? "-" : a->text());
    EXPECT_EQ(perm, QStringList({"Load Project...", "Save Project", "Save Project As...", "-",
                                 "Open Cube...", "Open Cube List...", "-"}));
    EXPECT_NE(w.findChild<QToolBar *>("Active Tool"), nullptr);
    EXPECT_NE(w.findChild<QToolBar *>("Tool Pad"), nullptr);
    QDockWidget *files = w.findChild<QDockWidget *>("FileListDock");
    QDockWidget *world = w.findChild<QDockWidget *>("MosaicPreviewDock");
    ASSERT_NE(files, nullptr);
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(files->windowTitle(), "File List");
    EXPECT_EQ(world->windowTitle(), "Mosaic World View");
    EXPECT_EQ(files->widget(), w.controller()->getMosaicFileList());
    EXPECT_EQ(world->widget(), w.controller()->getMosaicWorldScene());
    // Adding the scene to the central layout made the central widget its parent.
    EXPECT_EQ(w.controller()->getMosaicScene()->parentWidget(), w.centralWidget());
    // The fresh home has no settings file, so these are the defaults of readSettings().
    EXPECT_EQ(w.pos(), QPoint(100, 100));
    EXPECT_EQ(w.size(), QSize(750, 600));

    w.openFiles({cube("a.cub"), cube("b.cub"), cube("c.cub")});
    waitIdle(w.controller());
    w.show();
    // Lets the shown window be laid out and painted before its picture is taken.
    QCoreApplication::processEvents();
    GuiTest::screenshot(&w, "MosaicMainWindow-three-cubes");
    EXPECT_EQ(names(w.controller()), QStringList({"a.cub", "b.cub", "c.cub"}));
  }

  TEST_F(MosaicMainWindowTest, CubesAlreadyOpenAreRefusedWithAMessage) {
    Window w;
    QString a = cube("a.cub"), b = cube("b.cub");
    w.openFiles({a});
    waitIdle(w.controller());
    // The same cube again, under another spelling of its name, and a new one named twice.
    QString again = QString::fromStdString(dir.path() + "/./a.cub");
    GuiTest::Shown shown;
    {
      // The warning blocks inside openFiles(), so the answer has to be waiting before the call. It
      // stores what the box showed in "shown".
      GuiTest::ModalAnswer answer(GuiTest::ModalAnswer::button("OK", &shown));
      // The first name has the key of the open a.cub and is refused; the first b is new and the
      // second b finds its key already entered. One cube is opened and two names are listed.
      w.openFiles({again, b, b});
      EXPECT_TRUE(answer.answered());
    }
    waitIdle(w.controller());
    EXPECT_EQ(names(w.controller()), QStringList({"a.cub", "b.cub"}));
    EXPECT_EQ(shown.icon, QMessageBox::Warning);
    EXPECT_EQ(shown.title, "Cube Already Open");
    // The refused names appear in the order given and as they were spelled, not as the keys they
    // were compared by.
    EXPECT_EQ(shown.text, "These cubes are already open and are not opened again:\n" + again +
                          "\n" + b);

    // Only already open cubes: nothing is opened, and the box says so.
    {
      GuiTest::ModalAnswer answer(GuiTest::ModalAnswer::button("OK", &shown));
      w.openFiles({a});
      EXPECT_TRUE(answer.answered());
    }
    // With nothing left to open the controller is not asked at all, so no progress shows. There is
    // no wait here because no work was started.
    EXPECT_TRUE(w.controller()->getProgress()->isHidden());
    EXPECT_EQ(shown.text, "These cubes are already open and are not opened again:\n" + a);
    EXPECT_EQ(w.controller()->displays().size(), 2);
  }

  TEST_F(MosaicMainWindowTest, CommandLineOpensTheProjectFirstThenAllCubesInOneCall) {
    QString p = QString::fromStdString(dir.file("p.mos"));
    {
      Window maker;
      maker.openFiles({cube("x.cub")});
      waitIdle(maker.controller());
      // Saved through the controller, which skips the file dialog; the window that made the
      // project does not remember its name.
      maker.controller()->saveProject(p);
    }
    // The upper-case ending checks that file types are recognised regardless of case.
    QString a = cube("a.CUB"), b1 = cube("b1.cub"), b2 = cube("b2.cub"), c1 = cube("c1.cub");
    std::string lis = dir.file("b.lis"), txt = dir.file("c.txt");
    // Gives two names plus an empty one for the blank line; both comments are skipped, the
    // indented one included.
    OrvaTest::writeFile(lis, "# cubes\n" + b1.toStdString() + "\n  # indented comment\n\n" +
                                 b2.toStdString() + "\n");
    // Goes through the end of readList(), which picks up a last line that has no line end.
    OrvaTest::writeFile(txt, c1.toStdString());  // no line end
    Window w;
    // The spy stays attached to the right object because loadProject(QString) loads into the
    // existing controller instead of replacing it.
    QSignalSpy added(w.controller(), SIGNAL(cubesAdded(QList<CubeDisplayProperties *>)));
    // The project comes fourth but is loaded first, as cubes are opened after the loop over the
    // arguments. "notes.doc" matches no known ending and is ignored.
    w.handleArguments({a, QString::fromStdString(lis), QString::fromStdString(txt), p,
                       QString::fromStdString(dir.file("notes.doc"))});
    waitIdle(w.controller());
    // One signal for the project's cube and one for the cubes of the command line. A separate
    // openCubes() call per list would show up as further signals.
    ASSERT_EQ(added.size(), 2);
    QStringList batches;
    for (QList<QVariant> const &args : added) {
      QStringList batch;
      for (CubeDisplayProperties *d : args[0].value<Displays>()) batch << d->displayName();
      // Names are sorted within a batch, since the workers decide their order; the order of the
      // batches themselves is part of the test.
      batch.sort();
      batches << batch.join(",");
    }
    // The blank line's empty name fails on its own and is reported.
    EXPECT_EQ(batches, QStringList({"x.cub", "a.CUB,b1.cub,b2.cub,c1.cub"}));
    // One cube from the project, a.CUB, two from the first list and one from the second make five.
    EXPECT_EQ(w.controller()->displays().size(), 5);
    EXPECT_EQ(w.projectFile(), p);
  }

  TEST_F(MosaicMainWindowTest, OnlyOneProjectAndProblemsAreShownPerArgument) {
    QString first = QString::fromStdString(dir.file("first.mos"));
    QString second = QString::fromStdString(dir.file("second.mos"));
    {
      Window maker;
      maker.openFiles({cube("x.cub")});
      waitIdle(maker.controller());
      maker.controller()->saveProject(first);
      maker.controller()->saveProject(second);
    }
    {
      Window w;
      GuiTest::Shown shown;
      {
        GuiTest::ModalAnswer answer(GuiTest::ModalAnswer::button("OK", &shown));
        // The first project loads and sets the flag; the second one meets the flag and raises the
        // box without being read.
        w.handleArguments({first, second});
      }
      EXPECT_EQ(shown.title, "Multiple Projects Specified");
      EXPECT_EQ(shown.text, "tilescape can only open one project at a time. The first project "
                            "specified is the one that will be used.");
      EXPECT_EQ(w.projectFile(), first);
      waitIdle(w.controller());
    }
    Window w;
    QString bad = QString::fromStdString(dir.file("bad.mos"));
    OrvaTest::writeFile(bad.toStdString(), "this is { not pvl\n");
    GuiTest::Shown shown;
    {
      GuiTest::ModalAnswer answer(GuiTest::ModalAnswer::button("OK", &shown));
      // The bad file throws before the flag is set, so the second project is loaded. The one
      // answer set up here is for the error box; no "Multiple Projects" box follows.
      w.handleArguments({bad, second});
    }
    EXPECT_EQ(shown.title, "Problem Loading File");
    // The message is compared word for word as the program gives it.
    EXPECT_TRUE(shown.text.contains("Input project file does is not an up to date tilescape project"))
        << shown.text.toStdString();
    EXPECT_EQ(w.projectFile(), second);
    waitIdle(w.controller());
    EXPECT_EQ(names(w.controller()), QStringList({"x.cub"}));
  }

  TEST_F(MosaicMainWindowTest, ListsWithOnlyCommentsOpenNothing) {
    std::string lis = dir.file("empty.lis");
    OrvaTest::writeFile(lis, "# nothing\n# here\n");
    Window w;
    // readList() returns no names, and handleArguments() then leaves openFiles() uncalled. No box
    // appears either.
    w.handleArguments({QString::fromStdString(lis)});
    EXPECT_TRUE(w.controller()->getProgress()->isHidden());
    GuiTest::Chooser seen;
    GuiTest::ModalAnswer answer(GuiTest::ModalAnswer::file(QString::fromStdString(lis), &seen));
    // The slot is called directly and not from the event loop, so its exception reaches
    // expectError() instead of the application's error box.
    OrvaTest::expectError([&] { w.openList(); }, iException::IoError,
                          "No files were found inside the file list");
    EXPECT_EQ(seen.title, "Open Cube List");
  }

  TEST_F(MosaicMainWindowTest, SaveAsksUntilAProjectIsNamedAndCloseEmptiesTheWindow) {
    Window w;
    w.openFiles({cube("a.cub")});
    waitIdle(w.controller());
    std::string saved = dir.file("saved.mos");
    GuiTest::Chooser seen;
    {
      GuiTest::ModalAnswer answer(GuiTest::ModalAnswer::file(QString::fromStdString(saved), &seen));
      // No project file is known yet, so saveProject() goes on to saveProjectAs() and its dialog
      // opens.
      w.entry("&File", "Save Project")->trigger();
    }
    EXPECT_EQ(seen.title, "Save Project");
    EXPECT_EQ(w.projectFile(), QString::fromStdString(saved));
    Pvl first(saved);
    EXPECT_TRUE(first.HasObject("Cubes"));
    EXPECT_TRUE(first.HasObject("MosaicFileList"));

    // Saving again writes to the same file without asking.
    ::unlink(saved.c_str());
    GuiTest::Chooser none;
    {
      GuiTest::ModalAnswer answer(GuiTest::ModalAnswer::file("", &none));
      w.entry("&File", "Save Project")->trigger();
      // The answer waits for a dialog that must not open: the first save has set the project file.
      // The file was removed before, so its existence below proves that it was written again.
      EXPECT_FALSE(answer.answered());
    }
    EXPECT_TRUE(SettingsTest::exists(saved));

    w.entry("&File", "Close Project")->trigger();
    // The mosaic's widgets are gone from the window, although a new controller already exists.
    EXPECT_FALSE(w.displayed());
    // A fresh mosaic without cubes or project file waits in the background.
    ASSERT_NE(w.controller(), nullptr);
    EXPECT_TRUE(w.controller()->displays().isEmpty());
    EXPECT_TRUE(w.projectFile().isEmpty());
    EXPECT_EQ(w.windowTitle(), "tilescape");
    for (char const *project : {"Save Project", "Save Project As...", "Close Project"}) {
      // The entries act on a displayed mosaic and stay disabled until the next opening.
      EXPECT_FALSE(w.entry("&File", project)->isEnabled());
    }
    // The old widgets may still be waiting for deletion; once they are really gone, the docks and
    // the layout have let go of them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(w.findChild<QDockWidget *>("FileListDock")->widget(), nullptr);
    EXPECT_EQ(w.findChild<QDockWidget *>("MosaicPreviewDock")->widget(), nullptr);
    EXPECT_EQ(w.centralWidget()->layout()->count(), 0);
    // The Settings menu holds the new controller's entries only.
    EXPECT_EQ(w.texts("&Settings").size(), 4);
    for (QAction *setting : w.menu("&Settings")->actions()) {
      // Parentage tells the new entries from the old ones, whose texts are the same.
      EXPECT_EQ(setting->parent(), w.controller()) << setting->text().toStdString();
    }
    // The View menu's separator counts as a visible entry, so the menu stays on the bar after the
    // mosaic's own view entries are gone.
    EXPECT_TRUE(w.menu("&View")->menuAction()->isVisible());

    // Load then Cancel leaves the mosaic as it was.
    w.openFiles({cube("b.cub")});
    // True before the cubes have arrived: openFiles() displays the waiting controller first and
    // starts the opening afterwards.
    EXPECT_TRUE(w.displayed());
    waitIdle(w.controller());
    {
      GuiTest::ModalAnswer answer(GuiTest::ModalAnswer::file("", &none));
      // The empty file name stands for Cancel, at which loadProject() returns before it reads or
      // closes anything.
      w.entry("&File", "Load Project...")->trigger();
    }
    EXPECT_TRUE(w.displayed());
    EXPECT_EQ(names(w.controller()), QStringList({"b.cub"}));
  }

  /**
   * File > Load Project... answered by Cancel and by Escape keeps the open
   * mosaic, its cubes, its project file and its project entries; a chosen
   * project then replaces it. Run offscreen and on an X display.
   */
  void cancelledLoadsKeepTheMosaic(Window &w, std::function<QString(std::string const &)> cube,
                                   OrvaTest::TempDir &dir) {
    // Shown and activated because the Escape step needs a window system that hands out keyboard
    // focus.
    w.show();
    w.activateWindow();
    w.openFiles({cube("kept1.cub"), cube("kept2.cub")});
    OrvaTest::waitIdle(w.controller());
    QString saved = QString::fromStdString(dir.file("kept.mos"));
    w.controller()->saveProject(saved);
    QString other = QString::fromStdString(dir.file("other.mos"));
    {
      // A second window makes the other project, so that the window under test keeps its own cubes
      // throughout.
      Window maker;
      maker.openFiles({cube("other.cub")});
      OrvaTest::waitIdle(maker.controller());
      maker.controller()->saveProject(other);
    }
    GuiTest::Chooser seen;
    {
      GuiTest::ModalAnswer answer(GuiTest::ModalAnswer::file(saved, &seen));
      // Loading gives the window a project file, which saving through the controller did not. The
      // load also replaces the controller, so the pointers to compare with are taken after it.
      w.entry("&File", "Load Project...")->trigger();
    }
    OrvaTest::waitIdle(w.controller());
    ASSERT_EQ(w.projectFile(), saved);
    MosaicController *before = w.controller();
    QList<CubeDisplayProperties *> displays = before->displays();
    ASSERT_EQ(displays.size(), 2);

    // Compares the controller and its displays by address: a mosaic that was closed and loaded
    // again would have the same names but other objects.
    auto expectKept = [&](char const *how) {
      SCOPED_TRACE(how);
      EXPECT_EQ(w.controller(), before);
      EXPECT_TRUE(w.displayed());
      EXPECT_EQ(w.controller()->displays(), displays);
      EXPECT_EQ(w.projectFile(), saved);
      for (char const *project : {"Save Project", "Save Project As...", "Close Project"}) {
        EXPECT_TRUE(w.entry("&File", project)->isEnabled()) << project;
      }
      EXPECT_EQ(w.findChild<QDockWidget *>("FileListDock")->widget(),
                w.controller()->getMosaicFileList());
    };
    {
      GuiTest::Chooser cancelled;
      GuiTest::ModalAnswer answer(GuiTest::ModalAnswer::file("", &cancelled));
      w.entry("&File", "Load Project...")->trigger();
      // Shows that the dialog really came up. Without this an entry that did nothing would pass as
      // a cancelled load.
      EXPECT_TRUE(cancelled.opened);
      EXPECT_EQ(cancelled.title, "Load Project");
    }
    expectKept("Cancel");
    {
      bool escaped = false;
      // "escaped" may be captured by reference because trigger() returns only after the dialog has
      // closed, and the callback runs while it is open.
      GuiTest::whenModal([&escaped](QWidget *modal) {
        // The key as the window system delivers it: to the window that has the keyboard.
        modal->activateWindow();
        // A key sent before the dialog has the focus would go to another window, so the wait comes
        // first and its result counts towards "escaped".
        bool focused = QTest::qWaitFor(
            [modal] { return QGuiApplication::focusWindow() == modal->windowHandle(); });
        escaped = focused && GuiTest::pressKey(Qt::Key_Escape);
        // If the key did not close the dialog, this does. Otherwise trigger() would never return
        // and the test would hang instead of failing at the check below.
        if (modal->isVisible()) modal->close();
      });
      w.entry("&File", "Load Project...")->trigger();
      EXPECT_TRUE(escaped);
    }
    expectKept("Escape");

    // A chosen project closes the mosaic and loads in its place.
    {
      GuiTest::ModalAnswer answer(GuiTest::ModalAnswer::file(other, &seen));
      w.entry("&File", "Load Project...")->trigger();
    }
    OrvaTest::waitIdle(w.controller());
    EXPECT_EQ(w.projectFile(), other);
    QStringList loaded;
    // Collected here because names() is a member of the fixture and this is a free function.
    for (CubeDisplayProperties *d : w.controller()->displays()) loaded << d->displayName();
    EXPECT_EQ(loaded, QStringList({"other.cub"}));
  }

  TEST_F(MosaicMainWindowTest, LoadProjectCancelledOrEscapedKeepsTheMosaic) {
    Window w;
    // The lambda lends the fixture's cube() to the shared steps, which cannot reach it themselves.
    cancelledLoadsKeepTheMosaic(w, [this](std::string const &n) { return cube(n); }, dir);
  }

  // Run on a real X display by LoadProjectCancelledOnAnXDisplayKeepsTheMosaic.
  TEST_F(MosaicMainWindowTest, LoadProjectCancelledOnAnXDisplayChild) {
    // In an ordinary run of the suite the variable is not set and the test is skipped; the X
    // display test below sets it for its child process.
    if (!std::getenv("ORVA_MOSAIC_LOAD_X_CHILD")) GTEST_SKIP() << "run by ...OnAnXDisplay...";
    Window w;
    cancelledLoadsKeepTheMosaic(w, [this](std::string const &n) { return cube(n); }, dir);
  }

  TEST(MosaicMainWindowXTest, LoadProjectCancelledOnAnXDisplayKeepsTheMosaic) {
    // Keeps the child from starting a server and a child of its own.
    if (std::getenv("ORVA_MOSAIC_LOAD_X_CHILD")) GTEST_SKIP() << "the child itself";
    XTest::XvfbDisplay server;
    ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
    // The child draws nothing through OpenGL; without Qt's GLX integration the
    // X driver's own allocations, kept until exit, stay out of the leak check.
    ::setenv("QT_XCB_GL_INTEGRATION", "none", 1);
    // Names the one test to run in the child and the variable that lets it run. The result 0 means
    // that the child ended successfully.
    EXPECT_EQ(server.runTest("MosaicMainWindowTest.LoadProjectCancelledOnAnXDisplayChild",
                             "ORVA_MOSAIC_LOAD_X_CHILD"),
              0);
  }

  /**
   * Chooses the file in "Load Project..." as a user does, the action run
   * from the event loop; then runs the step (the file changed after it was
   * chosen, say) and answers the box the load raises with OK. What the box
   * showed; an empty title when none opened in time.
   */
  GuiTest::Shown loadFromTheMenu(Window &w, QString const &file, std::function<void()> chosen) {
    // Shared between this function and the callbacks: if the wait below times out, a callback may
    // still run later and needs a valid place to write to.
    struct State {
      bool accepted = false;
      GuiTest::Shown box;
    };
    auto state = std::make_shared<State>();
    GuiTest::whenModal([state, file, chosen](QWidget *modal) {
      QFileDialog *dialog = qobject_cast<QFileDialog *>(modal);
      // Some other modal window came up instead of the chooser. It is closed so the run can go on,
      // and "accepted" stays false.
      if (!dialog) {
        modal->close();
        return;
      }
      dialog->selectFile(file);
      // accept() is protected in QFileDialog, so it is called by name. The direct connection makes
      // it run at once, which the next statement relies on.
      QMetaObject::invokeMethod(dialog, "accept", Qt::DirectConnection);
      // A dialog that takes the file hides itself; one that refuses it stays open and is rejected,
      // so that its event loop ends.
      state->accepted = !dialog->isVisible();
      if (!state->accepted) dialog->reject();
      // Runs after the dialog has taken the file but before its call returns to loadProject(),
      // because this callback is still inside the dialog's event loop. The file thus changes
      // between choosing and reading.
      if (chosen) chosen();
      // Waits for the next modal window, the error box, which opens after the chooser has
      // returned.
      GuiTest::whenModal(
          [state](QWidget *box) { GuiTest::ModalAnswer::button("OK", &state->box)(box); });
    });
    // Queued so that the slot runs from the event loop. An error leaving it then reaches the
    // application, while a direct trigger() would throw it into the test.
    QMetaObject::invokeMethod(w.entry("&File", "Load Project..."), "trigger", Qt::QueuedConnection);
    // Processes events for up to 30 seconds, until the box has been seen. The title stays empty if
    // none came, and the caller's comparison then fails.
    EXPECT_TRUE(QTest::qWaitFor([state] { return !state->box.title.isEmpty(); }, 30000));
    EXPECT_TRUE(state->accepted) << file.toStdString();
    // Lets the slot and what it posted finish before the caller looks at the window.
    QCoreApplication::processEvents();
    return state->box;
  }

  /**
   * File > Load Project... with a file that is not a project (a cube list,
   * PVL without "Cubes", a scene whose map makes no projection, a file gone
   * or turned into a folder after it was chosen): the application's error
   * box says why, and the open mosaic stays exactly as it was (its cubes,
   * groups, projection, project file and entries). A project chosen then
   * still replaces it.
   */
  TEST_F(MosaicMainWindowTest, LoadingAFileThatIsNoProjectKeepsTheMosaic) {
    Window w;
    w.show();
    w.openFiles({cube("kept1.cub"), cube("kept2.cub")});
    waitIdle(w.controller());
    MosaicTreeWidget *tree = w.controller()->getMosaicFileList()->findChild<MosaicTreeWidget *>();
    tree->disableSort();
    // Moves the first cube of the first group into a group of its own, so the file list differs
    // from what a fresh opening of the same cubes would give.
    tree->addGroup("Mine")->addChild(tree->topLevelItem(0)->takeChild(0));
    QString saved = QString::fromStdString(dir.file("kept.mos"));
    w.controller()->saveProject(saved);
    // Loading replaces the controller and its file list, so the tree pointer taken above must not
    // be used from here on.
    OrvaTest::chooseIn(w, "Load Project...", saved);
    waitIdle(w.controller());
    ASSERT_EQ(w.projectFile(), saved);

    MosaicController *before = w.controller();
    Displays displays = before->displays();
    ASSERT_EQ(displays.size(), 2);
    // The scroll position follows the size the window's layout gives the view: left out.
    auto text = [](PvlObject object) {
      if (object.HasObject("SceneVisiblePosition")) {
        // The object was passed by value, so removing the keyword changes a copy and not what the
        // caller holds.
        object.FindObject("SceneVisiblePosition").DeleteKeyword("ScrollPosition");
      }
      std::ostringstream out;
      out << object;
      return out.str();
    };
    // Written out as text before the failing loads, so that groups, order and scene settings can
    // be compared as a whole and not just by cube names.
    std::string fileList = text(before->getMosaicFileList()->toPvl());
    std::string scene = text(before->getMosaicScene()->toPvl());
    // The group has to have survived the save and load; comparing a list without it would prove
    // little.
    ASSERT_NE(fileList.find("Mine"), std::string::npos) << fileList;
    // Kept as a pointer: a scene that had set up a new projection would hold a different object,
    // even for the same map.
    Projection *projection = before->getMosaicScene()->getProjection();
    ASSERT_NE(projection, nullptr);

    std::string list = dir.file("cubes.lis");
    OrvaTest::writeFile(list, dir.file("kept1.cub") + "\n" + dir.file("kept2.cub") + "\n");
    std::string notes = dir.file("notes.mos");
    OrvaTest::writeFile(notes, "Object = MosaicFileList\nEnd_Object\nEnd\n");
    std::string badMap = dir.file("badmap.mos");
    // Has the "Cubes" object, so it gets past the check that stops the previous file; its unknown
    // projection name is what makes it fail.
    OrvaTest::writeFile(badMap, "Object = Cubes\nEnd_Object\nObject = MosaicScene\n"
                                "  Group = Mapping\n    ProjectionName = NoSuchProjection\n"
                                "    TargetName = Mars\n  End_Group\nEnd_Object\nEnd\n");
    std::string gone = dir.file("gone.mos"), folder = dir.file("folder.mos");
    // "chosen" is the step run after the file was picked; null where the file is wrong from the
    // start.
    struct Case {
      char const *what;
      std::string file;
      std::function<void()> chosen;
    } const cases[] = {
      {"a cube list", list, nullptr},
      {"PVL without Cubes", notes, nullptr},
      {"a scene whose map makes no projection", badMap, nullptr},
      {"a file gone after it was chosen", gone, [gone] { ::unlink(gone.c_str()); }},
      {"a file turned into a folder after it was chosen", folder,
       [folder] {
         ::unlink(folder.c_str());
         ::mkdir(folder.c_str(), 0755);
       }},
    };
    for (Case const &c : cases) {
      SCOPED_TRACE(c.what);
      // A project when it is chosen.
      if (c.chosen) OrvaTest::writeFile(c.file, OrvaTest::readFile(saved.toStdString()));
      // Files that change later begin as a copy of the saved project, because the dialog accepts
      // an existing file.
      GuiTest::Shown box = loadFromTheMenu(w, QString::fromStdString(c.file), c.chosen);
      // This is the application's own box for errors leaving a slot; handleArguments() would title
      // it "Problem Loading File".
      EXPECT_EQ(box.title, "Error");
      EXPECT_EQ(box.icon, QMessageBox::Critical);
      EXPECT_TRUE(box.text.contains("Input project file does is not an up to date tilescape project"))
          << box.text.toStdString();
      // The application has cleared the error, so it cannot turn up in the next case.
      EXPECT_EQ(iException::Count(), 0);

      EXPECT_TRUE(w.displayed());
      EXPECT_EQ(names(w.controller()), QStringList({"kept1.cub", "kept2.cub"}));
      EXPECT_EQ(w.projectFile(), saved);
      // An ASSERT, since the comparisons that follow rely on objects belonging to this very
      // controller.
      ASSERT_EQ(w.controller(), before);
      EXPECT_EQ(w.controller()->displays(), displays);
      for (char const *project : {"Save Project", "Save Project As...", "Close Project"}) {
        EXPECT_TRUE(w.entry("&File", project)->isEnabled()) << project;
      }
      EXPECT_EQ(w.findChild<QDockWidget *>("FileListDock")->widget(),
                w.controller()->getMosaicFileList());
      EXPECT_EQ(w.findChild<QDockWidget *>("MosaicPreviewDock")->widget(),
                w.controller()->getMosaicWorldScene());
      // One item is the scene. A close would leave none, and a mosaic displayed twice would leave
      // two.
      EXPECT_EQ(w.centralWidget()->layout()->count(), 1);
      EXPECT_TRUE(w.controller()->getProgress()->isHidden());
      EXPECT_EQ(w.controller()->getMosaicScene()->getProjection(), projection);
      EXPECT_EQ(text(w.controller()->getMosaicFileList()->toPvl()), fileList);
      EXPECT_EQ(text(w.controller()->getMosaicScene()->toPvl()), scene);
    }

    // Save Project still writes the project it was loaded from, and a project loads in place.
    ::unlink(saved.toStdString().c_str());
    w.entry("&File", "Save Project")->trigger();
    // The file was removed before the save, so this content is newly written: one object for each
    // of the two cubes.
    EXPECT_EQ(Pvl(saved.toStdString()).FindObject("Cubes").Objects(), 2);
    QString other = QString::fromStdString(dir.file("other.mos"));
    {
      Window maker;
      maker.openFiles({cube("other.cub")});
      waitIdle(maker.controller());
      maker.controller()->saveProject(other);
    }
    OrvaTest::chooseIn(w, "Load Project...", other);
    waitIdle(w.controller());
    EXPECT_EQ(w.projectFile(), other);
    EXPECT_EQ(names(w.controller()), QStringList({"other.cub"}));
  }

  /**
   * A project named on the command line after cubes that is no project (or
   * not there) is reported per argument; the cubes still open, and no
   * project file is remembered. Loaded into a mosaic that is open, it changes
   * nothing there.
   */
  TEST_F(MosaicMainWindowTest, AProjectThatFailsOnTheCommandLineKeepsTheCubes) {
    std::string notes = dir.file("notes.mos");
    OrvaTest::writeFile(notes, "Object = MosaicFileList\nEnd_Object\nEnd\n");
    // The first file exists but has no "Cubes" object, the second does not exist; both have to
    // give the same message.
    for (std::string const &project : {notes, dir.file("absent.mos")}) {
      SCOPED_TRACE(project);
      Window w;
      GuiTest::Shown shown;
      {
        GuiTest::ModalAnswer answer(GuiTest::ModalAnswer::button("OK", &shown));
        // The cube is merely noted when the project fails. It is opened after the loop, so the
        // failure does not cost it.
        w.handleArguments({cube("a.cub"), QString::fromStdString(project)});
      }
      EXPECT_EQ(shown.title, "Problem Loading File");
      EXPECT_TRUE(shown.text.contains("Input project file does is not an up to date tilescape project"))
          << shown.text.toStdString();
      waitIdle(w.controller());
      EXPECT_EQ(names(w.controller()), QStringList({"a.cub"}));
      EXPECT_TRUE(w.projectFile().isEmpty());

      MosaicController *before = w.controller();
      // Called directly, so the exception is seen here. The file is read before openProject() is
      // entered, and nothing of the window has changed when it throws.
      EXPECT_THROW(w.loadProject(QString::fromStdString(project)), iException);
      // The caught error is cleared by hand, as handleArguments() does, before the next file is
      // tried.
      iException::Clear();
      EXPECT_EQ(w.controller(), before);
      EXPECT_TRUE(w.displayed());
      EXPECT_EQ(names(w.controller()), QStringList({"a.cub"}));
      EXPECT_TRUE(w.projectFile().isEmpty());
    }
  }

  //! The shown boxes of that title over the window.
  QList<QMessageBox *> boxesTitled(QWidget &w, QString const &title) {
    QList<QMessageBox *> found;
    for (QMessageBox *box : w.findChildren<QMessageBox *>()) {
      // Hidden boxes are left out, since a box that was answered may still exist until its
      // deletion is carried out.
      if (box->isVisible() && box->windowTitle() == title) found << box;
    }
    return found;
  }

  /**
   * A cube list (from "Open Cube List...") and a project naming cubes that
   * cannot open among good ones: the good ones open, and once the opening
   * is over one box over the window names every skipped cube with its
   * reason; standard error still has the reasons.
   */
  TEST_F(MosaicMainWindowTest, CubesThatCannotOpenAreNamedWithTheirReasonInOneBox) {
    QString good1 = cube("good1.cub"), good2 = cube("good2.cub");
    QString missing = QString::fromStdString(dir.file("missing.cub"));
    // A cube of 10 by 10 pixels in one band, written without a footprint or a map. It exists and
    // can be read, which sets it apart from the absent file.
    QString plain = QString::fromStdString(
        OrvaTest::makeBsqCube(dir.file("plain.cub"), 10, 10, 1,
                              [](int s, int l, int) { return double(s + l); }));
    std::string list = dir.file("cubes.lis");
    // The two bad names stand between the good ones, so that a failure ending the whole list would
    // lose good2.cub.
    OrvaTest::writeFile(list, good1.toStdString() + "\n" + missing.toStdString() + "\n" +
                                  plain.toStdString() + "\n" + good2.toStdString() + "\n");
    Window w;
    w.show();
    GuiTest::Chooser seen;
    ::testing::internal::CaptureStderr();
    {
      GuiTest::ModalAnswer answer(GuiTest::ModalAnswer::file(QString::fromStdString(list), &seen));
      w.entry("&File", "Open Cube List...")->trigger();
    }
    waitIdle(w.controller());
    // The box is not modal and opens from the event loop, so events are processed before it is
    // looked for.
    QCoreApplication::processEvents();
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(names(w.controller()), QStringList({"good1.cub", "good2.cub"}));
    QList<QMessageBox *> boxes = boxesTitled(w, "Cubes Not Opened");
    ASSERT_EQ(boxes.size(), 1);
    GuiTest::screenshot(boxes[0], "MosaicMainWindow_cubesNotOpened");
    QStringList lines = boxes[0]->text().split("\n");
    // One heading and one line for each of the two skipped cubes.
    ASSERT_EQ(lines.size(), 3) << boxes[0]->text().toStdString();
    EXPECT_EQ(lines[0], "These cubes could not be opened:");
    lines.removeFirst();
    // The workers decide the order of the failures. Sorted, "missing.cub" comes before
    // "plain.cub".
    lines.sort();
    EXPECT_TRUE(lines[0].startsWith(missing + ": ")) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].startsWith(plain + ": ")) << lines[1].toStdString();
    EXPECT_EQ(lines[0], missing + ": Unable to open [" + missing + "]");
    // The reason begins 6 characters after the start of ".cub: ", the length of that text:
    // "missing.cub: Unable to open" leaves "Unable to open".
    for (QString const &line : lines) {
      // The reason on screen is the one on standard error.
      QString reason = line.mid(line.indexOf(".cub: ") + 6);
      EXPECT_FALSE(reason.isEmpty()) << line.toStdString();
      EXPECT_NE(err.find(reason.toStdString()), std::string::npos)
          << reason.toStdString() << "\n" << err;
    }
    // Every message of each error is in the details.
    QString details = boxes[0]->detailedText();
    // The 2 skips the ": " after the name, which leaves the reason. The details repeat it beneath
    // a line with the cube's name.
    EXPECT_TRUE(details.contains(plain + ":\n" + lines[1].mid(plain.size() + 2) + "\n"))
        << details.toStdString();
    EXPECT_TRUE(details.contains("Unable to find group [Mapping]")) << details.toStdString();
    EXPECT_EQ(boxes[0]->icon(), QMessageBox::Warning);
    EXPECT_EQ(w.statusBar()->currentMessage(), "Ready");
    boxes[0]->button(QMessageBox::Ok)->click();
    // The click closes the box; sending the deferred deletes then removes it from the window's
    // children.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(boxesTitled(w, "Cubes Not Opened").isEmpty());

    // The same for the cubes of a project: one has gone, one lost its footprint and map.
    QString project = QString::fromStdString(dir.file("skips.mos"));
    QString gone = cube("gone.cub"), broken = cube("broken.cub");
    // Added to the two cubes already open, so the project saved below names four.
    w.openFiles({gone, broken});
    waitIdle(w.controller());
    EXPECT_TRUE(boxesTitled(w, "Cubes Not Opened").isEmpty());
    w.controller()->saveProject(project);
    ::unlink(gone.toStdString().c_str());
    // Overwrites the cube under its own name with one that has no footprint: the project still
    // finds a file, but cannot open it.
    OrvaTest::makeBsqCube(broken.toStdString(), 10, 10, 1,
                          [](int s, int l, int) { return double(s * l); });
    ::testing::internal::CaptureStderr();
    {
      GuiTest::ModalAnswer answer(GuiTest::ModalAnswer::file(project, &seen));
      w.entry("&File", "Load Project...")->trigger();
    }
    waitIdle(w.controller());
    QCoreApplication::processEvents();
    ::testing::internal::GetCapturedStderr();
    // The load closed the mosaic first, so these two come from the project and are not left over.
    EXPECT_EQ(names(w.controller()), QStringList({"good1.cub", "good2.cub"}));
    boxes = boxesTitled(w, "Cubes Not Opened");
    ASSERT_EQ(boxes.size(), 1);
    lines = boxes[0]->text().split("\n");
    // Again a heading and two lines; "broken.cub" sorts before "gone.cub".
    ASSERT_EQ(lines.size(), 3) << boxes[0]->text().toStdString();
    lines.removeFirst();
    lines.sort();
    EXPECT_TRUE(lines[0].startsWith(broken + ": ")) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].startsWith(gone + ": ")) << lines[1].toStdString();
  }

  TEST_F(MosaicMainWindowTest, EverySaveOfTheFileMenuAsksBeforeReplacingTheFileItWrites) {
    Window w;
    w.openFiles({cube("a.cub")});
    waitIdle(w.controller());
    QMenu *exports = nullptr;
    for (QAction *a : w.menu("&File")->actions()) {
      // A submenu is listed in its parent through its action, so the Export menu is found by that
      // action's text.
      if (a->menu() && a->text() == "&Export") exports = a->menu();
    }
    ASSERT_NE(exports, nullptr);
    // The return type is spelled out because the two returns, a QAction pointer and nullptr, would
    // not agree on one.
    auto exported = [exports](QString const &text) -> QAction * {
      for (QAction *a : exports->actions()) {
        if (a->text() == text) return a;
      }
      return nullptr;
    };
    // The name typed and the file the save writes (the view's picture gets ".png").
    struct Case { QAction *entry; char const *typed, *written; } const cases[] = {
      {w.entry("&File", "Save Project As..."), "project.mos", "project.mos"},
      {exported("&Export View..."), "view", "view.png"},
      {exported("Save Entire Cube List (ordered by &view)..."), "view.lis", "view.lis"},
      {exported("Save Entire Cube List (ordered by &file list/groups)..."), "groups.lis",
       "groups.lis"},
    };
    for (Case const &c : cases) {
      ASSERT_NE(c.entry, nullptr);
      SCOPED_TRACE(c.entry->text().toStdString());
      std::string written = dir.file(c.written);
      OrvaTest::writeFile(written, "old");
      // "No" goes first: it has to leave the content "old", which is also what the "Yes" pass
      // needs to begin with.
      for (char const *answer : {"No", "Yes"}) {
        SCOPED_TRACE(answer);
        QAction *entry = c.entry;
        // Triggers the entry, types the name and answers the question about replacing. For the
        // view's picture "view" is typed, yet the question and the file written are about
        // "view.png".
        GuiTest::SaveAsked asked = GuiTest::saveUnder([entry] { entry->trigger(); },
                                                      QString::fromStdString(dir.file(c.typed)),
                                                      answer);
        ASSERT_EQ(asked.shown.size(), 1);
        EXPECT_EQ(asked.shown[0].title, asked.caption);
        EXPECT_EQ(asked.shown[0].text,
                  QString(c.written) + " already exists.\nDo you want to replace it?");
        bool replaced = std::string(answer) == "Yes";
        // After "No" the file dialog is still there for another name; after "Yes" it is gone.
        EXPECT_EQ(asked.stayedOpen, !replaced);
        // For "No" both sides are true, as the content is unchanged; for "Yes" both are false, as
        // it was replaced.
        EXPECT_EQ(OrvaTest::readFile(written) == "old", !replaced);
      }
    }
  }

  TEST_F(MosaicMainWindowTest, ClosingTheMosaicOrTheWindowDeletesTheDisplays) {
    // A QPointer turns null when its object is deleted, so these lists can outlive the displays
    // they watch.
    QList<QPointer<CubeDisplayProperties>> closed, destroyed;
    {
      Window w;
      w.openFiles({cube("a.cub"), cube("b.cub")});
      waitIdle(w.controller());
      for (CubeDisplayProperties *d : w.controller()->displays()) closed << d;
      ASSERT_EQ(closed.size(), 2);
      w.entry("&File", "Close Project")->trigger();
      // Checked without processing events first: the displays go together with the controller and
      // do not wait for a later deletion.
      for (auto const &d : closed) EXPECT_TRUE(d.isNull());

      w.openFiles({cube("c.cub")});
      waitIdle(w.controller());
      for (CubeDisplayProperties *d : w.controller()->displays()) destroyed << d;
      ASSERT_EQ(destroyed.size(), 1);
    }
    // The window was destroyed without being closed, so this covers deleteController() as called
    // from the destructor.
    EXPECT_TRUE(destroyed[0].isNull());
  }

  TEST_F(MosaicMainWindowTest, ClosingWritesTheSettingsAndTheNextStartRestoresThem) {
    std::string config = home.path() + "/.Orva/tilescape/tilescape.config";
    {
      Window w;
      w.show();
      w.findChild<QToolBar *>("Active Tool")->hide();
      w.resize(820, 640);
      // The close event passes the window's own filter, which writes the layout and the
      // controller's settings. Destroying the window alone would write neither.
      w.close();
    }
    // Python's configparser gives a second opinion on the file, apart from QSettings. Setting
    // optionxform to str keeps the case of the keys, which it would otherwise lower.
    std::string seen = OrvaTest::python(
        "import configparser\n"
        "c = configparser.ConfigParser()\n"
        "c.optionxform = str\n"
        "c.read('" + config + "')\n"
        "print(sorted(c['MosaicMainWindow'].keys()), sorted(c['MosaicController'].keys()))\n"
        "print(c['MosaicMainWindow']['size'])\n");
    EXPECT_EQ(seen, "['pos', 'size', 'state'] ['defaultAlpha', 'maxOpenCubes', 'maxThreads', 'openFilled']\n"
                    "@Size(820 640)\n");
    Window again;
    EXPECT_EQ(again.size(), QSize(820, 640));
    // The tool bar is matched by its object name when the state is restored, and its hidden state
    // comes back with it.
    EXPECT_TRUE(again.findChild<QToolBar *>("Active Tool")->isHidden());
  }

  TEST_F(MosaicMainWindowTest, HelpOpensANewDialogEachTime) {
    Window w;
    // showHelp() is a private slot, so it is called by name through the meta-object system.
    QMetaObject::invokeMethod(&w, "showHelp");
    QMetaObject::invokeMethod(&w, "showHelp");
    // Direct children of the window only, which leaves out dialogs that might sit deeper inside
    // its widgets.
    QList<QDialog *> dialogs = w.findChildren<QDialog *>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_EQ(dialogs.size(), 2);
    QTabWidget *tabs = dialogs[0]->findChild<QTabWidget *>();
    ASSERT_NE(tabs, nullptr);
    QStringList titles;
    for (int i = 0; i < tabs->count(); i++) titles << tabs->tabText(i);
    EXPECT_EQ(titles, QStringList({"&Overview", "Preparing &Input Cubes", "File &List",
                                   "Mosaic &Scene", "Mosaic &World View", "&Map File",
                                   "&Project Files", "&Control Networks", "Mosaic &Grid"}));
    EXPECT_TRUE(dialogs[0]->isVisible());

    // With the window's mosaic displayed the file list, scene and world view are pictured
    // live, the two tools by their example tool pads; the map file page has no picture.
    struct Page { int tab; QString heading; bool picture; };
    // The numbers are tab positions counted from 0. Tabs 0, 1 and 6 are the plain text pages and
    // are not part of this table.
    for (Page const &page : {Page{2, "<h2>Mosaic File List</h2>", true},
                             Page{3, "<h2>Mosaic Scene</h2>", true},
                             Page{4, "<h2>Mosaic World View</h2>", true},
                             Page{5, "<h2>Map File</h2>", false},
                             Page{7, "<h2>Control Networks</h2>", true},
                             Page{8, "<h2>Map Grid Tool</h2>", true}}) {
      SCOPED_TRACE(page.heading.toStdString());
      QList<QLabel *> labels = tabs->widget(page.tab)->findChildren<QLabel *>();
      ASSERT_FALSE(labels.isEmpty());
      EXPECT_EQ(labels[0]->text(), page.heading);
      bool pictured = false;
      // With ReturnByValue a label without a picture gives a null pixmap, so text labels add
      // nothing here.
      for (QLabel *label : labels) pictured = pictured || !label->pixmap(Qt::ReturnByValue).isNull();
      EXPECT_EQ(pictured, page.picture);
    }
    for (int i = 0; i < tabs->count(); i++) {
      // A tab page is laid out and painted when it is the current one, so each is brought to the
      // front for its picture.
      tabs->setCurrentIndex(i);
      GuiTest::screenshot(dialogs[0], "MosaicHelp-" + std::to_string(i));
    }
  }

  TEST_F(MosaicMainWindowTest, ProjectSurvivesSavingClosingReopeningAndReloading) {
    QString project = QString::fromStdString(dir.file("p.mos"));
    {
      Window maker;
      maker.openFiles({cube("x.cub")});
      waitIdle(maker.controller());
      maker.controller()->saveProject(project);
    }
    std::string lis = dir.file("more.lis");
    OrvaTest::writeFile(lis, cube("a.cub").toStdString() + "\n" + cube("b.cub").toStdString() + "\n");
    {
      Window w;
      w.show();
      // The list comes before the project, yet the project's cube is loaded first; together they
      // give three cubes.
      w.handleArguments({QString::fromStdString(lis), project});
      waitIdle(w.controller());
      ASSERT_EQ(names(w.controller()), QStringList({"a.cub", "b.cub", "x.cub"}));
      MosaicTreeWidget *tree = w.controller()->getMosaicFileList()->findChild<MosaicTreeWidget *>();
      tree->disableSort();
      tree->addGroup("Mine")->addChild(tree->topLevelItem(0)->takeChild(0));
      // Collapses the original group while "Mine" stays expanded, so that the saved file has one
      // of each state to restore.
      tree->topLevelItem(0)->setExpanded(false);
      // Asks for no name: the project from the command line is already the window's project file.
      w.entry("&File", "Save Project")->trigger();
      w.findChild<QToolBar *>("Active Tool")->hide();
      w.close();
    }
    std::string first = OrvaTest::readFile(project.toStdString());

    Window again;
    EXPECT_TRUE(again.findChild<QToolBar *>("Active Tool")->isHidden());
    again.show();
    // Loads into the empty mosaic the new window started with.
    again.loadProject(project);
    waitIdle(again.controller());
    QString resaved = QString::fromStdString(dir.file("again.mos"));
    again.controller()->saveProject(resaved);

    for (QString const &file : {project, resaved}) {
      Pvl read(file.toStdString());
      ASSERT_EQ(read.Objects(), 3);
      EXPECT_EQ(read.Object(0).Name(), "Cubes");
      EXPECT_EQ(read.Object(1).Name(), "MosaicFileList");
      EXPECT_EQ(read.Object(2).Name(), "MosaicScene");
      // One object per cube: x.cub from the project and the two from the list.
      EXPECT_EQ(read.Object(0).Objects(), 3);
    }
    // Both files as an independent reader sees them: the cubes as a set.
    std::string compared = OrvaTest::python(
        "import sys\n"
        "sys.path.insert(0, '" + OrvaTest::sourceDir() + "/test/support')\n"
        "import PvlPeer\n"
        "def parts(name):\n"
        "    tree = PvlPeer.read(open(name).read())\n"
        "    cubes = sorted(tuple((k[1], tuple(k[2])) for k in c[2]) for c in tree[0][2])\n"
        "    return [o[1] for o in tree], cubes, tree[1:]\n"
        "a = parts('" + project.toStdString() + "')\n"
        "b = parts('" + resaved.toStdString() + "')\n"
        "print(a[0])\n"
        "print(a[1] == b[1], len(a[1]))\n"
        "groups = [o for o in a[2][0][2] if o[0] == 'object']\n"
        "print([(g[1], [k[2][0] for k in g[2] if k[1] == 'Expanded']) for g in groups])\n");
    // "True 3" says that both files name the same three cubes with the same keywords; the last
    // part shows the collapsed and the expanded group as they were left.
    EXPECT_EQ(compared, "['Cubes', 'MosaicFileList', 'MosaicScene']\nTrue 3\n"
                        "[('Group1', ['No']), ('Mine', ['Yes'])]\n");
    EXPECT_FALSE(first.empty());
    // Past the cubes the two files hold the same lines; the cubes' z values
    // follow the opening order, which the workers decide, so lines are compared as a set.
    auto rest = [](std::string const &text) {
      QStringList lines = QString::fromStdString(text.substr(text.find("Object = MosaicFileList")))
                              .split('\n');
      lines.sort();
      return lines;
    };
    std::string second = OrvaTest::readFile(resaved.toStdString());
    // Checked before rest() is applied, because substr() throws if the text it cuts at is not
    // found.
    ASSERT_NE(first.find("Object = MosaicFileList"), std::string::npos);
    EXPECT_EQ(rest(first), rest(second));
  }

  //! The network tool of the window's primary scene.
  MosaicControlNetTool *networkTool(Window &w) {
    // The tools are held by their base type, so the cast picks out the one wanted; null if the
    // scene has none.
    for (MosaicTool *tool : w.controller()->getMosaicScene()->tools()) {
      if (auto *net = qobject_cast<MosaicControlNetTool *>(tool)) return net;
    }
    return nullptr;
  }

  TEST_F(MosaicMainWindowTest, AProjectOfRelativeNamesReopensFromAnotherFolder) {
    cube("a.cub");
    cube("b.cub");
    {
      ControlNet net;
      net.SetNetworkId("Relative");
      ControlPoint *point = new ControlPoint("P1");
      ControlMeasure *measure = new ControlMeasure;
      measure->SetCubeSerialNumber("S1");
      measure->SetCoordinate(2, 2);
      point->Add(measure);
      net.AddPoint(point);
      net.Write(dir.file("net.net"));
    }
    std::string elsewhere = dir.file("elsewhere");
    ASSERT_EQ(::mkdir(elsewhere.c_str(), 0755), 0);
    QString project = QString::fromStdString(dir.file("p.mos"));
    QString old = QString::fromStdString(dir.file("old.mos"));
    QString resaved = QString::fromStdString(dir.file("resaved.mos"));

    // Loads the project through "Load Project..." in a new window; what it holds, and the
    // texts of the boxes it showed.
    struct Opened {
      QStringList cubes;
      QString network;
      bool networkShown = false;
      QString box;
    };
    // The window ends with this call, so everything the checks need is copied into the result
    // first. The optional step runs last, on the loaded window.
    auto reopen = [&](QString const &file, std::function<void(Window &)> const &then) {
      Opened opened;
      Window w;
      OrvaTest::chooseIn(w, "Load Project...", file);
      // The network opens at the end of the load; a network it cannot open is reported in a box.
      GuiTest::Shown shown;
      {
        GuiTest::ModalAnswer box(GuiTest::ModalAnswer::button("OK", &shown));
        waitIdle(w.controller());
      }
      opened.box = shown.text;
      opened.cubes = names(w.controller());
      MosaicControlNetTool *net = networkTool(w);
      opened.network = QFileInfo(net->networkFilename()).fileName();
      // Both the network that was read and its item in the scene have to be there: a network
      // without an item would not be visible.
      opened.networkShown = net->network() && net->networkItem();
      if (then) then(w);
      return opened;
    };
    auto expectAllThere = [](Opened const &opened, char const *when) {
      EXPECT_EQ(opened.box, "") << when;
      EXPECT_EQ(opened.cubes, QStringList({"a.cub", "b.cub"})) << when;
      EXPECT_EQ(opened.network, "net.net") << when;
      EXPECT_TRUE(opened.networkShown) << when;
    };

    // The folder as the working directory names it.
    std::string here;
    {
      // The cubes and the network named relative to the working directory, as the example
      // program's command line names them.
      OrvaTest::WorkingDirectory in(dir.path());
      // Taken from the working directory and not from the fixture's path, since the two may spell
      // the same folder differently where links are involved.
      here = QDir::currentPath().toStdString();
      Window w;
      w.handleArguments({"a.cub", "b.cub"});
      waitIdle(w.controller());
      PvlObject network("MosaicControlNetTool");
      network.AddKeyword(PvlKeyword("Filename", "net.net"));
      network.AddKeyword(PvlKeyword("Visible", "1"));
      // Gives the tool its network as a project would, which avoids a dialog and lets the name
      // stay relative.
      networkTool(w)->fromPvl(network);
      ASSERT_TRUE(networkTool(w)->network());
      OrvaTest::chooseIn(w, "Save Project As...", project);
    }
    // A project as written before its names were written whole: every name relative.
    std::string text = OrvaTest::readFile(project.toStdString());
    // Cuts the folder off wherever it occurs, so that "<here>/a.cub" becomes "a.cub". The check
    // below makes sure that no full name is left.
    OrvaTest::writeFile(old.toStdString(),
                        QString::fromStdString(text)
                            .replace(QString::fromStdString(here + "/"), "")
                            .toStdString());
    ASSERT_EQ(OrvaTest::readFile(old.toStdString()).find(here), std::string::npos);

    {
      OrvaTest::WorkingDirectory in(elsewhere);
      // None of the names would be found from here if the project had stored them as they were
      // typed.
      expectAllThere(reopen(project, nullptr), "from another folder");
    }
    {
      // The older project still opens where it did; saved again, it opens anywhere.
      OrvaTest::WorkingDirectory in(dir.path());
      auto saveAgain = [&](Window &w) { OrvaTest::chooseIn(w, "Save Project As...", resaved); };
      // Relative names resolve against the working directory, so the old project is opened in its
      // own folder. Saving it again under another name turns its names into full ones.
      expectAllThere(reopen(old, saveAgain), "an older project in its folder");
    }
    OrvaTest::WorkingDirectory in(elsewhere);
    expectAllThere(reopen(resaved, nullptr), "the older project saved again, from another folder");
    Pvl saved(resaved.toStdString());
    std::string network = saved.FindObject("MosaicScene")
                              .FindObject("MosaicControlNetTool")["Filename"][0];
    // The network's name is stored with its folder, although the project it was loaded from had
    // just "net.net".
    EXPECT_EQ(network, here + "/net.net");
  }

  //! Answers the next integer or item dialog with the value, as a user would.
  std::function<void(QWidget *)> inputAnswer(int number, QString const &item) {
    return [number, item](QWidget *modal) {
      // A dialog of another kind is closed unanswered, so the test goes on to fail at its
      // comparison and does not hang.
      QInputDialog *input = qobject_cast<QInputDialog *>(modal);
      if (!input) {
        modal->close();
        return;
      }
      // An integer dialog takes the number; for an item dialog the text value selects the entry of
      // that name. The argument not used may be anything.
      if (input->inputMode() == QInputDialog::IntInput) input->setIntValue(number);
      else input->setTextValue(item);
      input->accept();
    };
  }

  TEST_F(MosaicMainWindowTest, SettingsFileValuesAsConfigparserReadsThem) {
    std::string config = home.path() + "/.Orva/tilescape/tilescape.config";
    QPoint pos;
    QSize size;
    {
      Window w;
      w.show();
      w.resize(700, 520);
      w.move(40, 30);
      w.entry("&Settings", "Default Footprints &Filled")->setChecked(false);
      w.entry("&Settings", "&Safe File Open")->setChecked(true);
      {
        GuiTest::ModalAnswer answer(inputAnswer(200, ""));
        w.entry("&Settings", "Set Default &Transparency")->trigger();
      }
      {
        GuiTest::ModalAnswer answer(inputAnswer(0, "Use 4 threads"));
        w.entry("&Settings", "Set &Thread Limit")->trigger();
      }
      // The position is read back from the window because a window system need not place it
      // exactly where it was asked to. It has to be read before the close, which writes it.
      pos = w.pos();
      size = w.size();
      w.close();
    }
    std::map<std::string, std::string> controller = SettingsTest::keys(config, "MosaicController");
    // The 200 typed into the dialog and the 4 of "Use 4 threads" come back as plain numbers, and
    // the cleared check box as "false".
    EXPECT_EQ(controller, (std::map<std::string, std::string>{
                              {"defaultAlpha", "200"}, {"maxOpenCubes", "20"},
                              {"maxThreads", "4"}, {"openFilled", "false"}}));
    std::map<std::string, std::string> window = SettingsTest::keys(config, "MosaicMainWindow");
    ASSERT_EQ(window.size(), 3u);
    EXPECT_EQ(window["pos"], "@Point(" + std::to_string(pos.x()) + " " + std::to_string(pos.y()) + ")");
    EXPECT_EQ(window["size"], "@Size(700 520)");
    // rfind() limited to position 0 is a test for a beginning: 0 if the value starts with the
    // prefix, npos otherwise.
    EXPECT_EQ(window["state"].rfind("@ByteArray(", 0), 0u) << window["state"];
    // The prefix alone has 11 characters, so a longer value shows that a state was really stored.
    EXPECT_GT(window["state"].size(), 20u);

    // The next start reads them back.
    Window again;
    // The new window takes its size from the file, and its controller reads the two check boxes
    // from it.
    EXPECT_EQ(again.size(), size);
    EXPECT_FALSE(again.entry("&Settings", "Default Footprints &Filled")->isChecked());
    EXPECT_TRUE(again.entry("&Settings", "&Safe File Open")->isChecked());
  }

  //! The world view's outline rectangle, or null while there is none.
  QGraphicsRectItem *worldOutline(MosaicController *c) {
    for (QGraphicsItem *item : c->getMosaicWorldScene()->getScene()->items()) {
      // Graphics items are not QObjects, so the type is tested with dynamic_cast. The first
      // rectangle item found is taken as the outline.
      if (QGraphicsRectItem *outline = dynamic_cast<QGraphicsRectItem *>(item)) return outline;
    }
    return nullptr;
  }

  //! The scene area under the primary view, corner to corner of the view.
  QRectF primaryShown(MosaicController *c) {
    QGraphicsView *view = c->getMosaicScene()->getView();
    // Built from the view's full size, from (0, 0) to (width, height), which are the corners the
    // outline is compared with.
    return QRectF(view->mapToScene(0, 0), view->mapToScene(view->width(), view->height()));
  }

  //! The world view outlines the scene area the primary view shows, within its own view.
  void expectOutlined(MosaicController *c) {
    QGraphicsRectItem *outline = worldOutline(c);
    ASSERT_NE(outline, nullptr);
    QRectF shown = primaryShown(c);
    ASSERT_GT(shown.width(), 0);
    // Scaled to the width shown, as scene units can be large: for a width of 300000 it allows
    // 0.0003. The check above keeps it from being zero.
    double tolerance = 1e-9 * shown.width();
    EXPECT_NEAR(outline->rect().left(), shown.left(), tolerance);
    EXPECT_NEAR(outline->rect().top(), shown.top(), tolerance);
    EXPECT_NEAR(outline->rect().right(), shown.right(), tolerance);
    EXPECT_NEAR(outline->rect().bottom(), shown.bottom(), tolerance);
    EXPECT_TRUE(outline->isVisible());
    QGraphicsView *world = c->getMosaicWorldScene()->getView();
    // The visible part of the world view, mapped into the scene, has to hold the whole outline;
    // one that reached past the edge would be cut off.
    EXPECT_TRUE(world->mapToScene(world->viewport()->rect()).boundingRect().contains(
        outline->rect()));
  }

  TEST_F(MosaicMainWindowTest, TheWorldViewOutlinesThePrimaryViewFromTheFirstCubesOn) {
    QString a = cube("a.cub"), b = cube("b.cub");
    QString project = QString::fromStdString(dir.file("p.mos"));
    {
      // Saved from a shown window, so the project's view is one fitted to a window of the size
      // the project is reopened in.
      Window maker;
      maker.show();
      maker.openFiles({a, b});
      waitIdle(maker.controller());
      QCoreApplication::processEvents();
      maker.controller()->saveProject(project);
    }
    QString list = QString::fromStdString(dir.file("cubes.lis"));
    OrvaTest::writeFile(list.toStdString(), a.toStdString() + "\n" + b.toStdString() + "\n");
    std::string map = dir.file("sinusoidal.map");
    OrvaTest::writeFile(map, "Group = Mapping\n ProjectionName = Sinusoidal\n TargetName = Mars\n"
                             " LatitudeType = Planetocentric\n LongitudeDirection = PositiveEast\n"
                             " LongitudeDomain = 360\n CenterLongitude = 0\nEnd_Group\nEnd\n");

    // Every way of opening cubes into a shown window; the world view outlines the primary
    // view as soon as the cubes are in, before anything else changes the primary view.
    struct Load {
      char const *how;
      std::function<void(Window &)> load;
    };
    // Makes a loading step from a file and a menu entry. The inner lambda copies both, since it
    // runs after this call has returned.
    auto chosen = [](QString const &file, QString const &entry) {
      return [file, entry](Window &w) {
        GuiTest::Chooser seen;
        GuiTest::ModalAnswer answer(GuiTest::ModalAnswer::file(file, &seen));
        w.entry("&File", entry)->trigger();
        EXPECT_TRUE(seen.opened);
      };
    };
    // Each way starts in a window of its own, so the outline cannot be left over from an earlier
    // load.
    for (Load const &load :
         {Load{"Open Cube...", chosen(a, "Open Cube...")},
          Load{"Open Cube List...", chosen(list, "Open Cube List...")},
          Load{"the command line", [&](Window &w) { w.handleArguments({a, b}); }},
          Load{"a project", [&](Window &w) { w.loadProject(project); }}}) {
      SCOPED_TRACE(load.how);
      Window w;
      w.show();
      // Gives the window its final layout before the cubes arrive, so that a later resize cannot
      // be what draws the outline.
      QCoreApplication::processEvents();
      load.load(w);
      waitIdle(w.controller());
      QCoreApplication::processEvents();
      ASSERT_FALSE(w.controller()->displays().isEmpty());
      expectOutlined(w.controller());
    }

    Window w;
    w.show();
    w.openFiles({a, b});
    waitIdle(w.controller());
    QCoreApplication::processEvents();
    MosaicController *c = w.controller();
    {
      SCOPED_TRACE("after a map file");
      // Kept as a value, because the outline item may change or be replaced when the projection
      // does.
      QRectF before = worldOutline(c)->rect();
      GuiTest::Chooser seen;
      GuiTest::ModalAnswer answer(GuiTest::ModalAnswer::file(QString::fromStdString(map), &seen));
      // The map file's action comes from the scene's permanent tools on this bar and is found by
      // its tool tip.
      for (QAction *action : w.findChild<QToolBar *>("Standard Tools")->actions()) {
        if (action->toolTip() == "Select Map File") action->trigger();
      }
      QCoreApplication::processEvents();
      // The map was chosen for the primary scene, yet the world view has to follow it; otherwise
      // the two would not share coordinates.
      ASSERT_EQ(c->getMosaicWorldScene()->getProjection()->ProjectionName(), "Sinusoidal");
      expectOutlined(c);
      EXPECT_NE(worldOutline(c)->rect(), before);
    }
    {
      SCOPED_TRACE("after the world view is resized");
      QDockWidget *dock = w.findChild<QDockWidget *>("MosaicPreviewDock");
      QSize world = c->getMosaicWorldScene()->size();
      w.resizeDocks({dock}, {dock->height() + 60}, Qt::Vertical);
      QCoreApplication::processEvents();
      // Makes sure the dock really changed size. Without that, the outline check would pass on an
      // unchanged view.
      ASSERT_NE(c->getMosaicWorldScene()->size(), world);
      expectOutlined(c);
      world = c->getMosaicWorldScene()->size();
      // The same in the other direction, as width and height change the fitted world view
      // differently.
      w.resizeDocks({dock}, {dock->width() + 80}, Qt::Horizontal);
      QCoreApplication::processEvents();
      ASSERT_NE(c->getMosaicWorldScene()->size(), world);
      expectOutlined(c);
    }
  }
}
