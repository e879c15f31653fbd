/*
 * Drives a real MosaicController through its public calls, slots and signals, with cube files,
 * settings and projects written into a temporary directory. Opening is asynchronous: openCubes()
 * and openProjectCubes() start or queue work on the global thread pool and return, and results
 * arrive while waitIdle() runs the event loop. Counts, orders and views are therefore checked
 * after waitIdle(), whereas checks placed before it look at the state during an opening. Workers
 * finish in no fixed order, so expected orders are taken from displays() or sorted. Saved
 * settings, projects and cube lists are also read back with Python, apart from the library's own
 * reader.
 */
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGraphicsScene>
#include <QInputDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPainterPath>
#include <QPointer>
#include <QSettings>
#include <QSignalSpy>
#include <QStatusBar>
#include <QThread>
#include <QThreadPool>

#include "ConcurrentControlNetReader.h"
#include "ControlNet.h"
#include "ControlNetFixtures.h"
#include "CubeDisplayProperties.h"
#include "ModalAnswer.h"
#include "MosaicController.h"
#include "MosaicFileListWidget.h"
#include "MosaicSceneItem.h"
#include "MosaicSceneTestSupport.h"
#include "MosaicSceneWidget.h"
#include "MosaicTreeWidget.h"
#include "MosaicTreeWidgetItem.h"
#include "ProgressBar.h"
#include "Pvl.h"
#include "PvlKeyword.h"
#include "PvlObject.h"

//! Readable strings in failure messages.
inline void PrintTo(QString const &text, std::ostream *os) {
  *os << '"' << text.toStdString() << '"';
}

using namespace Orva;
using Displays = QList<CubeDisplayProperties *>;

namespace {

  // The footprint is a closed ring: its first corner, 1 1, is repeated as the last. It spans 1 to
  // 4 in the first coordinate and 1 to 5 in the second.
  std::string const Square = "MULTIPOLYGON (((1 1, 1 5, 4 5, 4 1, 1 1)))";

  // The fixture gives a test its own directory and settings file, so nothing stored by one test
  // reaches the next. The global thread pool is shared by the process and is not reset here; tests
  // that change its limit put it back themselves.
  class MosaicControllerTest : public ::testing::Test {
    protected:
      void SetUp() override {
        // Widgets need an application object, so this comes before anything else is built.
        GuiTest::application();
        // Both the alias and the spelled-out list type are registered. QSignalSpy finds the
        // argument types of a string-based SIGNAL() by name, and without a match it could not keep
        // the list that sizes() reads back.
        qRegisterMetaType<Displays>();
        qRegisterMetaType<Displays>("QList<CubeDisplayProperties*>");
        settingsFile = QString::fromStdString(dir.file("tilescape.config"));
        // Given a file name, QSettings works on that file instead of the user's own settings. On
        // Linux the native format is INI text, which is what lets configparser read it later.
        settings.reset(new QSettings(settingsFile, QSettings::NativeFormat));
      }

      //! A controller on the test's settings, deleted with its views and displays.
      struct Owned {
        // The controller is handed the address of status, so status has to be declared, and
        // thereby constructed, before controller. It is also destroyed after the destructor's
        // body, so it outlives the controller.
        explicit Owned(QSettings &settings) : controller(new MosaicController(&status, settings)) {}
        ~Owned() {
          delete controller;
          // Objects released with deleteLater() go when their deferred-delete events are
          // delivered. No event loop runs at this point, so the events are sent by hand; otherwise
          // views could live on into the next test.
          QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        QStatusBar status;
        MosaicController *controller;
      };

      // A test that needs other settings stores them before calling this, as the new controller
      // starts from the stored values.
      std::unique_ptr<Owned> make() { return std::make_unique<Owned>(*settings); }

      //! A cube file with a footprint, written once.
      QString cube(std::string const &name) {
        // The file is written anew on each call, so a test that wants the same cube many times
        // keeps the returned path and repeats that.
        std::string path = dir.file(name);
        OrvaTest::writeFootprintCube(path, Square);
        OrvaTest::attachCameraStatistics(path, {{"Resolution", {1, 2, 3, 0}}});
        return QString::fromStdString(path);
      }

      //! Runs the event loop until the controller's bar is hidden again (at most a minute).
      static void waitIdle(MosaicController &controller) {
        // This relies on the bar being shown already when openCubes() returns; if nothing was
        // started, it returns at once. The time limit turns a hung batch into a failure instead of
        // a stuck run.
        QElapsedTimer guard;
        guard.start();
        while (!controller.getProgress()->isHidden() && guard.elapsed() < 60000) {
          QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        }
        // A fatal failure here leaves this function but not the calling test, which goes on with
        // whatever has been opened by then.
        ASSERT_TRUE(controller.getProgress()->isHidden());
      }

      // Gives one number per cubesAdded() signal, in the order sent, so the result shows how an
      // opening was cut up: 1600 names in batches of 750 read as 750, 750, 100.
      static std::vector<int> sizes(QSignalSpy const &added) {
        std::vector<int> s;
        for (QList<QVariant> const &args : added) s.push_back(args[0].value<Displays>().size());
        return s;
      }

      // Members are destroyed in reverse order, so settings goes first. QSettings may still write
      // its file while being destroyed, and the directory has to exist until then.
      OrvaTest::TempDir dir;
      QString settingsFile;
      std::unique_ptr<QSettings> settings;
  };

  // Checks a new controller before any cube is opened: distinct scenes, a hidden bar at zero, and
  // neither the primary scene nor the controller owned by a parent.
  TEST_F(MosaicControllerTest, BuildsAndWiresTheViews) {
    auto owned = make();
    MosaicController &c = *owned->controller;
    ASSERT_NE(c.getMosaicScene(), nullptr);
    ASSERT_NE(c.getMosaicWorldScene(), nullptr);
    ASSERT_NE(c.getMosaicFileList(), nullptr);
    EXPECT_NE(c.getMosaicScene(), c.getMosaicWorldScene());
    EXPECT_EQ(c.getMosaicScene()->parent(), nullptr);
    EXPECT_TRUE(c.getProgress()->isHidden());
    EXPECT_EQ(c.getProgress()->value(), 0);
    EXPECT_EQ(c.parent(), nullptr);

    QMenu menu;
    c.addExportActions(menu);
    // The three entries come from more than one view, so the first and last texts also pin the
    // order in which the views add theirs.
    ASSERT_EQ(menu.actions().size(), 3);
    EXPECT_EQ(menu.actions().first()->text(), "&Export View...");
    EXPECT_EQ(menu.actions().last()->text(), "Save Entire Cube List (ordered by &file list/groups)...");
  }

  // Follows the settings in both directions: from defaults to the stored file, then from stored
  // values to the check marks of a new controller and back.
  TEST_F(MosaicControllerTest, SettingsDefaultsActionsAndTheirStore) {
    {
      auto owned = make();
      QList<QAction *> acts = owned->controller->getSettingsActions();
      ASSERT_EQ(acts.size(), 4);
      QStringList texts;
      for (QAction *a : acts) texts << a->text();
      EXPECT_EQ(texts, QStringList({"Default Footprints &Filled", "&Safe File Open",
                                    "Set Default &Transparency", "Set &Thread Limit"}));
      EXPECT_TRUE(acts[0]->isCheckable());
      EXPECT_TRUE(acts[0]->isChecked());
      EXPECT_TRUE(acts[1]->isCheckable());
      EXPECT_FALSE(acts[1]->isChecked());
      EXPECT_TRUE(acts[1]->whatsThis().startsWith("This lowers the number of simulataneously open files"));
      EXPECT_FALSE(acts[2]->isCheckable());
      // The controller owns the actions, so callers may put them in menus but must not delete
      // them.
      for (QAction *a : acts) EXPECT_EQ(a->parent(), owned->controller);
      owned->controller->saveSettings(*settings);
      // QSettings delays its writes. Without the sync, the Python reader below could find an old
      // file or none.
      settings->sync();
    }
    // The file as another reader sees it.
    std::string seen = OrvaTest::python(
        "import configparser\n"
        "c = configparser.ConfigParser()\n"
        "c.optionxform = str\n"
        "c.read('" + settingsFile.toStdString() + "')\n"
        "print(' '.join(sorted(k + '=' + v for k, v in c['MosaicController'].items())))\n");
    // The keys keep their capitals because optionxform is replaced; configparser would otherwise
    // turn them into lower case. Sorting makes the text independent of the order in the file.
    EXPECT_EQ(seen, "defaultAlpha=60 maxOpenCubes=750 maxThreads=0 openFilled=true\n");

    // A stored size of 100 shows as a checked "Safe File Open". Unchecking it saves 750 and
    // checking it again saves 20, so a size that was set by hand does not survive a toggle.
    settings->setValue("MosaicController/maxOpenCubes", 100);
    settings->setValue("MosaicController/openFilled", false);
    auto owned = make();
    QList<QAction *> acts = owned->controller->getSettingsActions();
    EXPECT_TRUE(acts[1]->isChecked());
    EXPECT_FALSE(acts[0]->isChecked());
    acts[1]->setChecked(false);
    owned->controller->saveSettings(*settings);
    EXPECT_EQ(settings->value("MosaicController/maxOpenCubes").toInt(), 750);
    acts[1]->setChecked(true);
    acts[0]->setChecked(true);
    owned->controller->saveSettings(*settings);
    EXPECT_EQ(settings->value("MosaicController/maxOpenCubes").toInt(), 20);
    EXPECT_TRUE(settings->value("MosaicController/openFilled").toBool());
  }

  // Answers both settings dialogs as a user would, then checks the saved numbers and a cube opened
  // afterwards.
  TEST_F(MosaicControllerTest, DialogsSetTransparencyAndThreads) {
    auto owned = make();
    QList<QAction *> acts = owned->controller->getSettingsActions();
    QString title, label;
    // The value lies outside the 0 to 255 of the dialog, so a dialog that was not seen cannot pass
    // for one that started at the default.
    int start = -1;
    {
      // The answer must be in place before the action is triggered: the dialog runs its own event
      // loop, and trigger() does not return until it closes. The block ends this answer before the
      // next dialog needs a different one.
      GuiTest::ModalAnswer answer([&](QWidget *modal) {
        QInputDialog *input = qobject_cast<QInputDialog *>(modal);
        // An unexpected modal window is closed rather than ignored, since trigger() would
        // otherwise wait on it; the checks on title and label then fail.
        if (!input) { modal->close(); return; }
        title = input->windowTitle();
        label = input->labelText();
        start = input->intValue();
        input->setIntValue(200);
        input->accept();
      });
      acts[2]->trigger();
    }
    EXPECT_EQ(title, "Transparency Value");
    EXPECT_EQ(label, "Set the default transparency value\nValues are 0 (invisible) to 255 (solid)");
    EXPECT_EQ(start, 60);

    QStringList items;
    QString current;
    bool editable = true;
    {
      GuiTest::ModalAnswer answer([&](QWidget *modal) {
        QInputDialog *input = qobject_cast<QInputDialog *>(modal);
        if (!input) { modal->close(); return; }
        title = input->windowTitle();
        label = input->labelText();
        items = input->comboBoxItems();
        current = input->textValue();
        editable = input->isComboBoxEditable();
        // The list is not editable, so the text has to match one of its items exactly.
        input->setTextValue("Use 4 threads");
        input->accept();
      });
      acts[3]->trigger();
    }
    EXPECT_EQ(title, "Concurrency");
    EXPECT_EQ(label, "Set the number of threads to use");
    // One item for all threads plus the limits 2 to 24 makes 1 + 23 = 24. A limit of one thread is
    // not offered.
    ASSERT_EQ(items.size(), 24);
    EXPECT_EQ(items.first(), "Use all available");
    EXPECT_EQ(items[1], "Use 2 threads");
    EXPECT_EQ(items.last(), "Use 24 threads");
    EXPECT_EQ(current, "Use all available");
    EXPECT_FALSE(editable);
    owned->controller->saveSettings(*settings);
    // The choice is stored as the number in its text, so "Use 4 threads" becomes 4.
    EXPECT_EQ(settings->value("MosaicController/maxThreads").toInt(), 4);
    EXPECT_EQ(settings->value("MosaicController/defaultAlpha").toInt(), 200);

    // Opened cubes take the new alpha and fill setting.
    acts[0]->setChecked(false);
    owned->controller->openCubes({cube("a.cub")});
    waitIdle(*owned->controller);
    ASSERT_EQ(owned->controller->displays().size(), 1);
    CubeDisplayProperties *a = owned->controller->displays().first();
    EXPECT_EQ(a->getValue(CubeDisplayProperties::Color).value<QColor>().alpha(), 200);
    EXPECT_FALSE(a->getValue(CubeDisplayProperties::ShowFill).toBool());
  }

  // Uses more names than two full batches hold and checks the batch sizes, the bar and the
  // contents of the three views.
  TEST_F(MosaicControllerTest, ManyNamesOpenInBatchesHandedToAllViews) {
    QString path = cube("many.cub");
    QStringList names;
    // One path repeated 1600 times costs a single file and also shows that duplicates are kept:
    // each name gets a display of its own.
    for (int i = 0; i < 1600; i++) names << path;
    auto owned = make();
    MosaicController &c = *owned->controller;
    // The spies are set up before the call so that no signal of the opening is missed.
    QSignalSpy added(&c, SIGNAL(cubesAdded(QList<CubeDisplayProperties *>)));
    QSignalSpy values(c.getProgress(), SIGNAL(valueChanged(int)));
    c.openCubes(names);
    // The bar covers the whole opening, not the running batch of 750, and is ready before any
    // event is processed.
    EXPECT_EQ(c.getProgress()->maximum(), 1600);
    EXPECT_EQ(c.getProgress()->minimum(), 0);
    EXPECT_FALSE(c.getProgress()->isHidden());
    // The first 13 characters are the words "Opening cubes"; whatever the bar shows after them is
    // left open.
    EXPECT_EQ(c.getProgress()->text().left(13), "Opening cubes");
    waitIdle(c);
    EXPECT_EQ(sizes(added), std::vector<int>({750, 750, 100}));
    EXPECT_EQ(c.getProgress()->value(), 0);
    // The bar goes back to 0 at the end, which is the last change recorded. The full count of 1600
    // is therefore the last but one.
    EXPECT_EQ(values.at(values.size() - 2).at(0).toInt(), 1600);
    EXPECT_EQ(c.displays().size(), 1600);
    EXPECT_EQ(c.getMosaicScene()->items().size(), 1600);
    EXPECT_EQ(c.getMosaicWorldScene()->items().size(), 1600);
    MosaicTreeWidget *tree = c.getMosaicFileList()->findChild<MosaicTreeWidget *>();
    // Cubes opened by name land together in the first group of the list.
    EXPECT_EQ(tree->topLevelItem(0)->childCount(), 1600);
    for (CubeDisplayProperties *d : c.displays().mid(0, 5)) {
      // The displays are made on pool threads, and an object's events are handled by the thread it
      // belongs to, so they must have been moved here. The first five stand for the rest.
      EXPECT_EQ(d->thread(), QThread::currentThread());
    }
  }

  //! The scene's items whose display is not the one given.
  QPainterPath areaOfAllBut(MosaicSceneWidget &scene, CubeDisplayProperties *left) {
    // The area is a single rectangle around the remaining items, so it leaves the given cube out
    // only when that cube lies at the edge. A cube in the middle would still be covered. With a
    // null display no item is skipped and the area takes in all.
    QRectF area;
    for (MosaicSceneItem *item : scene.items()) {
      if (item->cubeDisplay() != left) area |= item->sceneBoundingRect();
    }
    QPainterPath path;
    path.addRect(area);
    return path;
  }

  //! The selected cubes of a list in file-name order, each as often as the list holds it.
  QStringList names(Displays const &displays) {
    // The workers' finishing order varies, hence the sort. Duplicates stay in, so a cube that a
    // view reports twice makes the list differ from the expected one.
    QStringList list;
    for (CubeDisplayProperties *d : displays) list << QFileInfo(d->fileName()).fileName();
    list.sort();
    return list;
  }

  /**
   * Whether the cubes' own values, both scenes and the file list all show
   * exactly these cubes selected, each once.
   */
  ::testing::AssertionResult inStep(MosaicController &c, QStringList expected) {
    // Sorted like the lists from names(), so the caller may give the cubes in any order.
    expected.sort();
    Displays byValue;
    for (CubeDisplayProperties *d : c.displays()) {
      if (d->getValue(CubeDisplayProperties::Selected).toBool()) byValue << d;
    }
    MosaicTreeWidget *tree = c.getMosaicFileList()->findChild<MosaicTreeWidget *>();
    Displays shownInList;
    for (int g = 0; g < tree->topLevelItemCount(); g++) {
      QTreeWidgetItem *group = tree->topLevelItem(g);
      for (int r = 0; r < group->childCount(); r++) {
        auto *row = static_cast<MosaicTreeWidgetItem *>(group->child(r));
        // A selected group stands for all its rows even when they are not marked themselves, so
        // either mark counts. The test is made once per row, which keeps a cube from being listed
        // twice when both are set.
        if (row->isSelected() || group->isSelected()) shownInList << row->cubeDisplay();
      }
    }
    // The same selection is collected five ways, each with a label. The first that differs ends
    // the comparison and is named in the failure, which tells which view fell out of step.
    std::vector<std::pair<char const *, QStringList>> views = {
        {"the cubes' values", names(byValue)},
        {"the scene", names(c.getMosaicScene()->getSelectedCubes())},
        {"the world view", names(c.getMosaicWorldScene()->getSelectedCubes())},
        {"the file list's rows", names(shownInList)},
        {"the file list's selected cubes", names(tree->selectedDisplays())}};
    for (auto const &view : views) {
      if (view.second != expected) {
        return ::testing::AssertionFailure() << view.first << " show [" << view.second.join(" ").toStdString()
                                             << "] selected instead of [" << expected.join(" ").toStdString()
                                             << "]";
      }
    }
    return ::testing::AssertionSuccess();
  }

  // Changes the selection from the cubes, both scenes and the file list in turn, and after each
  // change requires all views to agree. This covers the updates passed between views, where a
  // signal could echo or arrive half done.
  TEST_F(MosaicControllerTest, SelectionsOfManyCubesAtOnceReachEveryViewOnce) {
    // Six squares in a row from west to east, the last one f.cub.
    QStringList files;
    for (int i = 0; i < 6; i++) {
      std::string name = std::string(1, char('a' + i)) + ".cub";
      std::string path = dir.file(name);
      // The western edges are 1, 7, 13, 19, 25 and 31, and each square is 3 wide. The fifth
      // therefore ends at 28, well short of f.cub at 31, so a rectangle around the first five does
      // not touch the sixth.
      double west = 1 + 6 * i;
      OrvaTest::writeFootprintCube(path, "MULTIPOLYGON (((" + std::to_string(west) + " 1, " +
                                             std::to_string(west) + " 5, " + std::to_string(west + 3) +
                                             " 5, " + std::to_string(west + 3) + " 1, " +
                                             std::to_string(west) + " 1)))");
      files << QString::fromStdString(path);
    }
    auto owned = make();
    MosaicController &c = *owned->controller;
    ::testing::internal::CaptureStderr();
    c.openCubes(files);
    waitIdle(c);
    ::testing::internal::GetCapturedStderr();
    ASSERT_EQ(c.displays().size(), 6);
    CubeDisplayProperties *east = nullptr;
    // The position in displays() depends on the workers, so f.cub is found by its name.
    for (CubeDisplayProperties *d : c.displays()) {
      if (d->fileName().endsWith("f.cub")) east = d;
    }
    ASSERT_NE(east, nullptr);
    MosaicSceneWidget &scene = *c.getMosaicScene();
    MosaicSceneWidget &world = *c.getMosaicWorldScene();
    MosaicTreeWidget *tree = c.getMosaicFileList()->findChild<MosaicTreeWidget *>();
    QTreeWidgetItem *group = tree->topLevelItem(0);
    QStringList all = {"a.cub", "b.cub", "c.cub", "d.cub", "e.cub", "f.cub"};
    QStringList allButEast = all.mid(0, 5);

    // Selecting every cube by area tells each display once and every view follows.
    std::vector<std::unique_ptr<QSignalSpy>> changes;
    // The spies are created after the opening, so changes made while loading are not counted. They
    // are held by pointer because a QSignalSpy cannot be copied into a vector.
    for (CubeDisplayProperties *d : c.displays()) {
      changes.emplace_back(new QSignalSpy(d, SIGNAL(propertyChanged(CubeDisplayProperties *))));
    }
    QSignalSpy listSelection(tree, SIGNAL(itemSelectionChanged()));
    QSignalSpy worldSelection(world.getScene(), SIGNAL(selectionChanged()));
    scene.getScene()->setSelectionArea(areaOfAllBut(scene, nullptr));
    EXPECT_TRUE(inStep(c, all));
    // One signal per display means that the other views, on following the change, did not set it
    // on the cubes again.
    for (auto const &spy : changes) EXPECT_EQ(spy->count(), 1);
    // The list and the world view may signal more than once while they follow, so a lower bound is
    // all that is asked.
    EXPECT_GE(listSelection.count(), 1);
    EXPECT_GE(worldSelection.count(), 1);
    EXPECT_EQ(tree->selectedItems().size(), 6);

    // One change of selection, with the text that names it in a failure and the cubes that must be
    // selected afterwards.
    struct Step {
      char const *what;
      std::function<void()> act;
      QStringList selected;
    };
    // The steps share one controller and start from the selection left by the step before, so
    // their order matters. Selections of all and of fewer cubes alternate for the most part, so a
    // step that did nothing would be noticed.
    std::vector<Step> const steps = {
        {"the scene's area leaves out the east cube",
         [&] { scene.getScene()->setSelectionArea(areaOfAllBut(scene, east)); }, allButEast},
        {"the world view's area takes all", [&] { world.getScene()->setSelectionArea(areaOfAllBut(world, nullptr)); },
         all},
        {"the world view's area leaves out the east cube",
         [&] { world.getScene()->setSelectionArea(areaOfAllBut(world, east)); }, allButEast},
        {"the east cube alone is deselected", [&] {
           // All six are selected again first, so that the change under test is the east cube's
           // alone, made on the display rather than in a view.
           scene.getScene()->setSelectionArea(areaOfAllBut(scene, nullptr));
           east->setSelected(false);
         }, allButEast},
        {"the scene's selection is cleared", [&] { scene.getScene()->clearSelection(); }, {}},
        {"the file list selects all", [&] { tree->selectAll(); }, all},
        {"the file list deselects the east row", [&] {
           tree->clearSelection();
           // The rows are selected one by one and the group is left unselected; a selected group
           // would count for the east cube too.
           for (int r = 0; r < group->childCount(); r++) group->child(r)->setSelected(true);
           for (int r = 0; r < group->childCount(); r++) {
             auto *row = static_cast<MosaicTreeWidgetItem *>(group->child(r));
             if (row->cubeDisplay() == east) row->setSelected(false);
           }
         }, allButEast},
        {"the group row alone is selected", [&] {
           // No row is marked here, yet all six cubes must become selected. The next step needs
           // this state, with the group itself selected.
           tree->clearSelection();
           group->setSelected(true);
         }, all},
        // The group is deselected with the east cube, and its other cubes with it.
        {"the scene's area leaves out the east cube of a selected group",
         [&] { scene.getScene()->setSelectionArea(areaOfAllBut(scene, east)); }, {}},
        {"the scene's area takes all again", [&] { scene.getScene()->setSelectionArea(areaOfAllBut(scene, nullptr)); },
         all},
    };
    for (Step const &step : steps) {
      SCOPED_TRACE(step.what);
      step.act();
      EXPECT_TRUE(inStep(c, step.selected));
    }
  }

  // Calls made while a batch runs are queued. Since no event is handled before waitIdle(), the
  // first batch is still the current one when the two later calls arrive.
  TEST_F(MosaicControllerTest, QueuedNamesOpenAfterTheRunningBatchAndAfterProjectEntries) {
    QString a = cube("a.cub"), b = cube("b.cub"), p = cube("p.cub");
    auto owned = make();
    MosaicController &c = *owned->controller;
    QSignalSpy added(&c, SIGNAL(cubesAdded(QList<CubeDisplayProperties *>)));
    c.openCubes({a, a});
    // This name does not join the first batch, although two cubes are far below the batch size; it
    // waits, but the bar's maximum grows at once from 2 to 3.
    c.openCubes({b});
    EXPECT_EQ(c.getProgress()->maximum(), 3);
    PvlObject entry("CubeProperties");
    entry.AddKeyword(PvlKeyword("Filename", p.toStdString()));
    entry.AddKeyword(PvlKeyword("Values", ""));
    c.openProjectCubes({entry});
    EXPECT_EQ(c.getProgress()->maximum(), 4);
    waitIdle(c);
    ASSERT_EQ(added.size(), 3);
    QStringList order;
    for (QList<QVariant> const &args : added) {
      QStringList batch;
      for (CubeDisplayProperties *d : args[0].value<Displays>()) batch << d->displayName();
      order << batch.join(",");
    }
    // The project entry was added last but opens before b.cub, because project entries are taken
    // from their queue ahead of plain names. There are three batches, as names and entries do not
    // share one.
    EXPECT_EQ(order, QStringList({"a.cub,a.cub", "p.cub", "b.cub"}));
  }

  // One missing file between two good ones must cost that name alone: the others open, and the
  // error goes to the error stream.
  TEST_F(MosaicControllerTest, UnreadableNamesAreReportedAndSkipped) {
    QString a = cube("a.cub"), b = cube("b.cub");
    std::string missing = dir.file("missing.cub");
    auto owned = make();
    MosaicController &c = *owned->controller;
    QSignalSpy values(c.getProgress(), SIGNAL(valueChanged(int)));
    ::testing::internal::CaptureStderr();
    c.openCubes({a, QString::fromStdString(missing), b});
    waitIdle(c);
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(c.displays().size(), 2);
    EXPECT_NE(err.find("missing.cub"), std::string::npos) << err;
    // A name that fails still counts as done, so the bar reaches 3 although two cubes were opened.
    // The last change is the return to 0.
    EXPECT_EQ(values.at(values.size() - 2).at(0).toInt(), 3);
    EXPECT_EQ(c.getProgress()->value(), 0);
  }

  //! The shown boxes over the controller's scene, the window of a controller on its own.
  QList<QMessageBox *> shownBoxes(MosaicController &c) {
    QList<QMessageBox *> boxes;
    // The boxes are children of the scene's window. Hidden ones are passed over, because a closed
    // box may exist until its deferred deletion is carried out.
    for (QMessageBox *box : c.getMosaicScene()->window()->findChildren<QMessageBox *>()) {
      if (box->isVisible()) boxes << box;
    }
    return boxes;
  }

  /**
   * Names that cannot open, in several batches and mixed with good ones:
   * once the whole opening is over, one box names each with its reason (the
   * first twenty on its face, every one in the details); a good opening
   * shows none.
   */
  TEST_F(MosaicControllerTest, SkippedNamesAreShownInOneBoxWhenTheOpeningEnds) {
    // Stored before make(), so that the 28 names below fall into several batches.
    settings->setValue("MosaicController/maxOpenCubes", 10);
    QString a = cube("a.cub"), b = cube("b.cub");
    QStringList names({a});
    QStringList missing;
    for (int i = 0; i < 25; i++) {
      missing << QString::fromStdString(dir.file("missing" + std::to_string(i) + ".cub"));
    }
    // There are 28 names: a.cub, 25 missing ones, b.cub and an empty one. The first ten hold
    // a.cub, the next ten are all missing, and the last eight hold six missing names, b.cub and
    // the empty one. Two batches thus have a display to hand over.
    names << missing << b << "";
    auto owned = make();
    MosaicController &c = *owned->controller;
    QSignalSpy added(&c, SIGNAL(cubesAdded(QList<CubeDisplayProperties *>)));
    ::testing::internal::CaptureStderr();
    c.openCubes(names);
    waitIdle(c);
    ::testing::internal::GetCapturedStderr();
    // Three batches of ten; the middle one, missing names only, hands nothing over.
    EXPECT_EQ(added.size(), 2);
    EXPECT_EQ(c.displays().size(), 2);
    QList<QMessageBox *> boxes = shownBoxes(c);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0]->windowTitle(), "Cubes Not Opened");
    QStringList lines = boxes[0]->text().split("\n");
    // The heading, twenty names and the closing line make 22. With 25 missing names and the empty
    // one there are 26 failures, so the last line speaks of 26 - 20 = 6 more.
    ASSERT_EQ(lines.size(), 22) << boxes[0]->text().toStdString();
    EXPECT_EQ(lines.first(), "These cubes could not be opened:");
    EXPECT_EQ(lines.last(), "... and 6 more (see the details)");
    QString details = boxes[0]->detailedText();
    for (QString const &name : missing) {
      EXPECT_TRUE(details.contains(name + ":\nUnable to open [" + name + "]")) << name.toStdString();
    }
    // An empty name would leave a blank in the list, so it is shown by a description instead.
    EXPECT_TRUE(details.contains("(an empty name):\n")) << details.toStdString();
    EXPECT_FALSE(details.contains(a + ":"));
    boxes[0]->close();
    // Carries out the deletion of the closed box, if one was posted, before the next opening is
    // checked for boxes.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // An opening of good names only shows no box, and the skipped ones are not shown again.
    c.openCubes({cube("c.cub")});
    waitIdle(c);
    EXPECT_TRUE(shownBoxes(c).isEmpty());
  }

  // Puts one complete entry between two incomplete ones, to show that a bad entry stops neither
  // the batch nor the entry after it.
  TEST_F(MosaicControllerTest, ProjectEntriesKeepTheirValuesAndBadOnesAreSkipped) {
    QString a = cube("a.cub");
    PvlObject stored;
    {
      OrvaTest::Displays made;
      CubeDisplayProperties *d = made.open(a.toStdString());
      d->setColor(QColor(1, 2, 3, 4));
      d->setShowLabel(true);
      // The entry is kept outside the block as plain text values, so it no longer depends on the
      // display it came from.
      stored = d->toPvl();
    }
    PvlObject noValues("CubeProperties");
    noValues.AddKeyword(PvlKeyword("Filename", a.toStdString()));
    // This entry has neither keyword, and its error names the missing file name. The entry above
    // has a file name, so its error names the missing values.
    PvlObject noFile("CubeProperties");
    auto owned = make();
    MosaicController &c = *owned->controller;
    ::testing::internal::CaptureStderr();
    c.openProjectCubes({noValues, stored, noFile});
    waitIdle(c);
    std::string err = ::testing::internal::GetCapturedStderr();
    ASSERT_EQ(c.displays().size(), 1);
    CubeDisplayProperties *d = c.displays().first();
    EXPECT_EQ(d->fileName(), a);
    // The colour and label come from the stored values, not from the defaults that apply to cubes
    // opened by name.
    EXPECT_EQ(d->getValue(CubeDisplayProperties::Color).value<QColor>(), QColor(1, 2, 3, 4));
    EXPECT_TRUE(d->getValue(CubeDisplayProperties::ShowLabel).toBool());
    EXPECT_NE(err.find("Keyword [Values]"), std::string::npos) << err;
    EXPECT_NE(err.find("Keyword [Filename]"), std::string::npos) << err;
  }

  // Pairs a stored thread limit with the size the pool must have. Limits of 0 and 1 both give the
  // ideal thread count, while 4 gives 3: a limit above one is applied less one.
  TEST_F(MosaicControllerTest, ThreadLimitIsSetPerBatch) {
    QString a = cube("a.cub");
    // The pool belongs to the whole process, so its size is remembered here and restored after the
    // loop.
    int saved = QThreadPool::globalInstance()->maxThreadCount();
    for (auto const &c : std::vector<std::pair<int, int>>{{0, QThread::idealThreadCount()},
                                                          {1, QThread::idealThreadCount()},
                                                          {4, 3}}) {
      SCOPED_TRACE(c.first);
      settings->setValue("MosaicController/maxThreads", c.first);
      // Starting from 50 makes it visible that the controller sets the size itself and does not
      // keep what it finds.
      QThreadPool::globalInstance()->setMaxThreadCount(50);
      auto owned = make();
      owned->controller->openCubes({a});
      // Checked straight after the call: the limit is in force when the batch starts, not when it
      // ends.
      EXPECT_EQ(QThreadPool::globalInstance()->maxThreadCount(), c.second);
      waitIdle(*owned->controller);
    }
    QThreadPool::globalInstance()->setMaxThreadCount(saved);
  }

  // Both the network reader and the controller change the size of the global pool. The
  // controller's limit must not cut into a running read, nor be lost when the read ends.
  TEST_F(MosaicControllerTest, ABatchDuringANetworkReadTakesEffectWhenTheReadEnds) {
    QString a = cube("a.cub");
    std::string network = dir.file("bare.net");
    OrvaTest::writeNetworkV2(dir, network, "networkId: \"Bare\" targetName: \"\"",
                             {"id: \"P\" type: Free "
                              "measures { serialnumber: \"S1\" type: Manual sample: 1 line: 2 }"});
    int saved = QThreadPool::globalInstance()->maxThreadCount();
    // The value 50 differs from both the 1 of the read and the 3 of the batch, so each result
    // below shows who set it.
    QThreadPool::globalInstance()->setMaxThreadCount(50);
    settings->setValue("MosaicController/maxThreads", 4);
    {
      auto owned = make();
      ConcurrentControlNetReader reader;
      bool read = false;
      int atRead = -1;
      QObject::connect(&reader, &ConcurrentControlNetReader::networkReadFinished,
                       [&](ControlNet *net) {
        // The handler receives the network and has to delete it. It then notes the pool's size at
        // that moment, before the event loop goes on to anything else.
        delete net;
        read = true;
        atRead = QThreadPool::globalInstance()->maxThreadCount();
      });
      reader.read(QString::fromStdString(network));
      // The read holds the pool at one thread; the batch's limit waits for its end.
      owned->controller->openCubes({a});
      // The stored limit of 4 would give 3 threads, but the read has started and holds the pool at
      // 1.
      EXPECT_EQ(1, QThreadPool::globalInstance()->maxThreadCount());
      QElapsedTimer guard;
      guard.start();
      while (!read && guard.elapsed() < 60000) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
      }
      ASSERT_TRUE(read);
      // The waiting limit is already applied when the end of the read is announced, so handlers of
      // that signal see 3, not the 50 from before.
      EXPECT_EQ(3, atRead);
      waitIdle(*owned->controller);
      EXPECT_EQ(1, owned->controller->displays().size());
    }
    // The batch's limit stays after the controller and the reader are gone, which is why the test
    // puts back the saved size.
    EXPECT_EQ(3, QThreadPool::globalInstance()->maxThreadCount());
    QThreadPool::globalInstance()->setMaxThreadCount(saved);
  }

  // Covers the lower limits: empty lists start no batch and show no bar, and a stored batch size
  // of 0 falls back to the normal one.
  TEST_F(MosaicControllerTest, EmptyCallsDoNothingAndABatchBelowOneCountsAsNormal) {
    auto owned = make();
    QSignalSpy added(owned->controller, SIGNAL(cubesAdded(QList<CubeDisplayProperties *>)));
    owned->controller->openCubes({});
    owned->controller->openProjectCubes({});
    EXPECT_TRUE(owned->controller->getProgress()->isHidden());
    EXPECT_EQ(added.size(), 0);

    settings->setValue("MosaicController/maxOpenCubes", 0);
    auto zero = make();
    QSignalSpy zeroAdded(zero->controller, SIGNAL(cubesAdded(QList<CubeDisplayProperties *>)));
    QString a = cube("a.cub");
    zero->controller->openCubes({a, a, a});
    waitIdle(*zero->controller);
    // All three names come in one batch. A size taken as one would give 1, 1, 1, and a size of 0
    // taken literally would make no progress.
    EXPECT_EQ(sizes(zeroAdded), std::vector<int>({3}));
  }

  // allCubesClosed() must come once, with the last display, and not for each one that closes.
  TEST_F(MosaicControllerTest, ClosingTheLastDisplaySignalsOnce) {
    QString a = cube("a.cub");
    auto owned = make();
    MosaicController &c = *owned->controller;
    c.openCubes({a, a});
    waitIdle(c);
    QSignalSpy closed(&c, SIGNAL(allCubesClosed()));
    // A copy is needed, because the controller's own list shrinks with each deletion below.
    Displays displays = c.displays();
    ASSERT_EQ(displays.size(), 2);
    OrvaTest::Displays other;
    // This display shows the same file but was not opened by the controller, so its end must not
    // change the controller's list.
    delete other.open(a.toStdString());
    EXPECT_EQ(c.displays().size(), 2);
    delete displays[0];
    EXPECT_EQ(closed.size(), 0);
    delete displays[1];
    // No event loop runs between the deletion and this check, so the signal is sent directly while
    // the display goes.
    EXPECT_EQ(closed.size(), 1);
    EXPECT_TRUE(c.displays().isEmpty());
  }

  //! How many of the process's open files are that file.
  int openCount(QString const &path) {
    // On Linux, /proc/self/fd holds one link per open descriptor, pointing at the opened file. A
    // file opened twice counts twice. The target is compared as text, so the path has to be
    // absolute and free of links.
    int count = 0;
    for (QFileInfo const &fd : QDir("/proc/self/fd").entryInfoList(QDir::System | QDir::Files)) {
      if (fd.symLinkTarget() == path) count++;
    }
    return count;
  }

  // Deletes the controller while its workers may still be opening cubes. Displays that were made
  // but not yet handed over belong to no view, so the controller must see to them itself.
  TEST_F(MosaicControllerTest, DestroyingDuringABatchLeavesNoCubeOpen) {
    QString a = cube("a.cub");
    QStringList names;
    for (int i = 0; i < 200; i++) names << a;
    {
      auto owned = make();
      owned->controller->openCubes(names);
      // Results are handed over through the event loop, which has not run yet. The list is empty
      // however many cubes the workers have opened by now.
      EXPECT_TRUE(owned->controller->displays().isEmpty());
    }
    EXPECT_EQ(openCount(a), 0);
  }

  // Runs the same check for three ways in which a controller can end, since each takes a different
  // path to its destructor.
  TEST_F(MosaicControllerTest, NoDisplayOutlivesItsController) {
    QString a = cube("a.cub"), b = cube("b.cub");
    struct Case {
      char const *owner;
      std::function<void(MosaicController *)> end;
    };
    std::vector<Case> cases = {
        {"deleted", [](MosaicController *c) { delete c; }},
        {"deleted later", [](MosaicController *c) { c->deleteLater(); }},
        {"deleted with its parent", [](MosaicController *c) {
           // A QObject deletes its children, so here the controller goes through its parent's
           // destructor and not by a call on itself.
           QObject *owner = new QObject;
           c->setParent(owner);
           delete owner;
         }}};
    for (Case const &k : cases) {
      SCOPED_TRACE(k.owner);
      QStatusBar status;
      // Created without Owned, because the case deletes the controller and Owned would delete it a
      // second time.
      MosaicController *c = new MosaicController(&status, *settings);
      c->openCubes({a, b, a});
      waitIdle(*c);
      // Every display as the views hold it, counted while it lives.
      QList<QPointer<CubeDisplayProperties>> displays;
      // A QPointer turns null when its object is destroyed, so the displays can be counted after
      // the controller has gone without touching freed memory.
      for (CubeDisplayProperties *d : c->displays()) displays << d;
      ASSERT_EQ(displays.size(), 3);
      EXPECT_EQ(c->getMosaicScene()->items().size(), 3);
      MosaicTreeWidget *tree = c->getMosaicFileList()->findChild<MosaicTreeWidget *>();
      ASSERT_NE(tree, nullptr);
      EXPECT_EQ(tree->topLevelItem(0)->childCount(), 3);
      QPointer<MosaicSceneWidget> scene(c->getMosaicScene());
      k.end(c);
      // A deferred deletion schedules the views' own.
      for (int i = 0; i < 2; i++) QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      EXPECT_TRUE(scene.isNull());
      int alive = 0;
      for (QPointer<CubeDisplayProperties> const &d : displays) {
        if (d) alive++;
      }
      EXPECT_EQ(alive, 0);
      // If a display did survive, it is deleted here so that it cannot disturb the cases that
      // follow. Deleting a null pointer does nothing.
      for (QPointer<CubeDisplayProperties> const &d : displays) delete d.data();
      EXPECT_EQ(openCount(a) + openCount(b), 0);
    }
  }

  // The controller's own list is written in the order of displays(), which need not be the order
  // of the names passed in; the expected text is therefore built from displays().
  TEST_F(MosaicControllerTest, SavedListFollowsOpeningOrder) {
    QString a = cube("a.cub"), b = cube("b.cub");
    auto owned = make();
    MosaicController &c = *owned->controller;
    c.openCubes({b, a});
    waitIdle(c);
    std::string expected;
    for (CubeDisplayProperties *d : c.displays()) expected += d->fileName().toStdString() + "\n";
    std::string out = dir.file("out.lis");
    GuiTest::Chooser seen;
    {
      GuiTest::ModalAnswer answer(GuiTest::ModalAnswer::file(QString::fromStdString(out), &seen));
      // saveList() is a private slot, so it is called by name through the meta-object. The call
      // blocks in the file chooser until the answer set up above closes it.
      QMetaObject::invokeMethod(&c, "saveList");
    }
    EXPECT_EQ(seen.title, "Choose output file");
    EXPECT_EQ(OrvaTest::readFile(out), expected);
  }

  // A save that fails halfway must report the error and keep the old list. That holds if the old
  // file is not touched until the new text has been written in full.
  TEST_F(MosaicControllerTest, AFailedListSaveLeavesTheFileItWasToReplaceWhole) {
    QString a = cube("a.cub");
    auto owned = make();
    MosaicController &c = *owned->controller;
    c.openCubes({a});
    waitIdle(c);
    std::string out = dir.file("out.lis");
    OrvaTest::writeFile(out, "old.cub\n");
    std::string errors;
    GuiTest::SaveAsked asked;
    {
      // The disk fills after four bytes of the new list.
      OrvaTest::FileSizeLimit limit(4);
      ASSERT_TRUE(limit.set());
      // Two questions have to be answered: the file chooser with the existing path, and the
      // request to replace it with "Yes". Without the latter nothing would be written and the test
      // would prove nothing.
      asked = GuiTest::saveUnder([&] {
        errors = OrvaTest::errorsOf([&] { QMetaObject::invokeMethod(&c, "saveList"); });
      }, QString::fromStdString(out), "Yes");
    }
    ASSERT_EQ(asked.shown.size(), 1);
    EXPECT_EQ(asked.shown[0].text, "out.lis already exists.\nDo you want to replace it?");
    EXPECT_NE(errors.find("Error writing text file: [" + out + "]"), std::string::npos) << errors;
    EXPECT_EQ(OrvaTest::readFile(out), "old.cub\n");
  }

  // Takes the displays the controller holds, selected or not, and sorts them so that the workers'
  // order does not matter.
  QStringList names(MosaicController &c) {
    QStringList list;
    for (CubeDisplayProperties *d : c.displays()) list << d->displayName();
    list.sort();
    return list;
  }

  //! The file list's groups: "Group1: a.cub b.cub".
  QStringList groups(MosaicController &c) {
    // Neither groups nor rows are sorted, so comparing two of these lists also compares the
    // arrangement.
    MosaicTreeWidget *tree = c.getMosaicFileList()->findChild<MosaicTreeWidget *>();
    QStringList list;
    for (int g = 0; g < tree->topLevelItemCount(); g++) {
      QString text = tree->topLevelItem(g)->text(0) + ":";
      for (int r = 0; r < tree->topLevelItem(g)->childCount(); r++) {
        text += " " + tree->topLevelItem(g)->child(r)->text(0);
      }
      list << text;
    }
    return list;
  }

  // Saves a mosaic with changed values and a moved row, looks at the file's structure, then reads
  // it into a second controller and compares.
  TEST_F(MosaicControllerTest, SavedProjectRestoresCubesValuesAndGroups) {
    QString a = cube("a.cub"), b = cube("b.cub"), c3 = cube("c.cub");
    std::string project = dir.file("saved.mos");
    QStringList arranged;
    std::vector<std::string> filenames;
    {
      settings->setValue("MosaicController/maxThreads", 2);
      auto owned = make();
      MosaicController &c = *owned->controller;
      c.openCubes({a, b, c3});
      waitIdle(c);
      for (CubeDisplayProperties *d : c.displays()) {
        if (d->displayName() == "b.cub") {
          d->setColor(QColor(9, 8, 7, 6));
          d->setShowOutline(false);
        }
        filenames.push_back(d->fileName().toStdString());
      }
      MosaicTreeWidget *tree = c.getMosaicFileList()->findChild<MosaicTreeWidget *>();
      // Sorting is switched off before rows are moved, so that the arrangement made by hand is the
      // one that gets saved.
      tree->disableSort();
      // The row is detached from the first group before it is added to the new one, since a tree
      // item can have one parent at a time.
      tree->addGroup("Kept")->addChild(tree->topLevelItem(0)->takeChild(1));
      arranged = groups(c);
      c.saveProject(QString::fromStdString(project));
    }
    Pvl written(project);
    ASSERT_EQ(written.Objects(), 3);
    EXPECT_EQ(written.Object(0).Name(), "Cubes");
    EXPECT_EQ(written.Object(1).Name(), "MosaicFileList");
    EXPECT_EQ(written.Object(2).Name(), "MosaicScene");
    std::vector<std::string> stored;
    for (int i = 0; i < written.Object(0).Objects(); i++) {
      EXPECT_EQ(written.Object(0).Object(i).Name(), "CubeProperties");
      stored.push_back(written.Object(0).Object(i)["Filename"][0]);
    }
    // The completion order of the workers, as the display list holds it.
    EXPECT_EQ(stored, filenames);

    auto owned = make();
    MosaicController &c = *owned->controller;
    c.readProject(QString::fromStdString(project));
    // These three checks run before any event is handled: the bar and the projection are set
    // within readProject(), while the cubes are still on their way.
    EXPECT_FALSE(c.getProgress()->isHidden());
    EXPECT_NE(c.getMosaicScene()->getProjection(), nullptr) << "the projection comes before the cubes";
    EXPECT_TRUE(c.getMosaicScene()->items().isEmpty());
    waitIdle(c);
    ASSERT_EQ(c.displays().size(), 3);
    for (CubeDisplayProperties *d : c.displays()) {
      if (d->displayName() != "b.cub") continue;
      EXPECT_EQ(d->getValue(CubeDisplayProperties::Color).value<QColor>(), QColor(9, 8, 7, 6));
      EXPECT_FALSE(d->getValue(CubeDisplayProperties::ShowOutline).toBool());
    }
    // The restored list must match in group names, group order and row order, including the group
    // "Kept" and its one cube.
    EXPECT_EQ(groups(c), arranged);
  }

  // A project larger than one batch must have its file list restored once, after its last batch.
  // Restoring it earlier would leave places for cubes that do not exist yet.
  TEST_F(MosaicControllerTest, LargeProjectsLoadInBatchesAndRestoreTheListAfterTheLast) {
    QString a = cube("a.cub");
    std::string project = dir.file("big.mos");
    {
      OrvaTest::Displays made;
      CubeDisplayProperties *d = made.open(a.toStdString());
      Pvl file;
      PvlObject cubes("Cubes");
      // The same entry is written 800 times, which gives two batches, 750 and 50, from a single
      // cube file.
      for (int i = 0; i < 800; i++) cubes.AddObject(d->toPvl());
      file.AddObject(cubes);
      PvlObject list("MosaicFileList");
      for (std::string name : {"Footprint", "Outline", "Image", "Label", "Resolution", "Emission_Angle",
                               "Incidence_Angle"}) {
        list.AddKeyword(PvlKeyword(name + "Visible", "1"));
      }
      list.AddKeyword(PvlKeyword("SortColumn", "0"));
      PvlObject group("Everything");
      for (int i = 0; i < 800; i++) group.AddKeyword(PvlKeyword("Cube", a.toStdString()));
      list.AddObject(group);
      file.AddObject(list);
      file.Write(project);
    }
    auto owned = make();
    MosaicController &c = *owned->controller;
    QStringList seenAtBatch;
    // The controller connected its own views when it was built, and slots run in order of
    // connection. This one therefore sees the list after the new cubes have been added to it.
    QObject::connect(&c, &MosaicController::cubesAdded, [&] { seenAtBatch << groups(c).first().left(7); });
    QSignalSpy added(&c, SIGNAL(cubesAdded(QList<CubeDisplayProperties *>)));
    c.readProject(QString::fromStdString(project));
    EXPECT_EQ(c.getProgress()->maximum(), 800);
    QString queued = cube("late.cub");
    // Called while the project is loading, so the name waits and raises no new restore. It comes
    // third, after the entries, in a batch of its own.
    c.openCubes({queued});
    waitIdle(c);
    EXPECT_EQ(sizes(added), std::vector<int>({750, 50, 1}));
    // Seven characters tell the groups apart: "Group1:" is the default group and "Everyth" the
    // start of the stored one. The second batch still sees the default group, and the batch of
    // late.cub sees the restored list, so the restore happens between the two.
    EXPECT_EQ(seenAtBatch, QStringList({"Group1:", "Group1:", "Everyth"}));
    QStringList after = groups(c);
    ASSERT_EQ(after.size(), 1);
    // The 800 restored rows and late.cub are all in the one stored group; the default group is
    // gone.
    EXPECT_EQ(after.first().count(".cub"), 801);
    MosaicTreeWidget *tree = c.getMosaicFileList()->findChild<MosaicTreeWidget *>();
    EXPECT_FALSE(tree->isColumnHidden(7));
  }

  // Four files fail at different stages: one is not PVL, one has no cubes, one names a projection
  // that does not exist, and one is absent. The user sees the same first message for each.
  TEST_F(MosaicControllerTest, FilesThatAreNoProjectFailWithTheBarHidden) {
    std::string notPvl = dir.file("bad.mos"), noCubes = dir.file("nocubes.mos");
    std::string badMap = dir.file("badmap.mos");
    OrvaTest::writeFile(notPvl, "this is { not pvl\n");
    OrvaTest::writeFile(noCubes, "Object = MosaicFileList\nEnd_Object\nEnd\n");
    OrvaTest::writeFile(badMap, "Object = Cubes\nEnd_Object\nObject = MosaicScene\n"
                                "  Group = Mapping\n    ProjectionName = NoSuchProjection\n"
                                "    TargetName = Mars\n  End_Group\nEnd_Object\nEnd\n");
    for (std::string const &file : {notPvl, noCubes, badMap, dir.file("absent.mos")}) {
      SCOPED_TRACE(file);
      auto owned = make();
      // Read and checked alone (before a mosaic is given up for it), and read into a mosaic.
      std::function<void()> const reads[] = {
          [&] { delete MosaicController::readProjectFile(QString::fromStdString(file)); },
          [&] { owned->controller->readProject(QString::fromStdString(file)); }};
      for (auto const &read : reads) {
        std::string errors = OrvaTest::errorsOf(read);
        // The message has to stand at the very start of the text, with the underlying cause after
        // it.
        EXPECT_EQ(errors.find("**I/O ERROR** Input project file does is not an up to date tilescape project"), 0u)
            << errors;
        EXPECT_GT(errors.find('\n'), 0u);
        EXPECT_NE(errors.find('\n'), errors.size() - 1) << "the cause stays in the list";
      }
      EXPECT_TRUE(owned->controller->getProgress()->isHidden());
      // A failed read leaves the mosaic as it was, also for the file that gets as far as its
      // mapping group.
      EXPECT_EQ(owned->controller->getMosaicScene()->getProjection(), nullptr);
    }
  }

  // A cube deleted after the save appears twice in the project, as an entry and as a place in the
  // file list. Both have to be skipped, and the remaining cube must still open.
  TEST_F(MosaicControllerTest, ProjectEntriesOfMissingCubesAreSkipped) {
    QString a = cube("a.cub");
    std::string project = dir.file("partial.mos");
    {
      auto owned = make();
      owned->controller->openCubes({a, cube("gone.cub")});
      waitIdle(*owned->controller);
      owned->controller->saveProject(QString::fromStdString(project));
    }
    ::unlink(dir.file("gone.cub").c_str());
    auto owned = make();
    ::testing::internal::CaptureStderr();
    owned->controller->readProject(QString::fromStdString(project));
    QCoreApplication::processEvents();
    // The file list's place of the skipped cube does not stop the restore.
    EXPECT_NO_THROW(waitIdle(*owned->controller));
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("gone.cub"), std::string::npos) << err;
    EXPECT_EQ(names(*owned->controller), QStringList({"a.cub"}));
  }

  //! A display value as the independent decoder writes it: b0/b1, cR,G,B,A or invalid.
  std::string valueWord(QVariant const &value) {
    // An unset value has to be told apart from false, so it is tested first. QColor(10, 20, 30,
    // 40), for example, becomes "c10,20,30,40".
    if (!value.isValid()) return "invalid";
    if (value.type() == QVariant::Bool) return value.toBool() ? "b1" : "b0";
    if (value.type() == QVariant::Color) {
      QColor c = value.value<QColor>();
      std::ostringstream word;
      word << "c" << c.red() << "," << c.green() << "," << c.blue() << "," << c.alpha();
      return word.str();
    }
    // The text cannot equal any word of the decoder, so a value of a new type fails the comparison
    // and names its type.
    return "unexpected type " + std::string(value.typeName());
  }

  std::vector<std::string> tabFields(std::string const &line) {
    // Empty fields inside the line are kept, but one after the last tab is dropped: "line", "0"
    // and nothing give two fields. An empty line gives none, so callers check the size before they
    // index.
    std::vector<std::string> fields;
    std::istringstream in(line);
    std::string field;
    while (std::getline(in, field, '\t')) fields.push_back(field);
    return fields;
  }

  /**
   * What the independent PVL reader finds in each project file, one fact a
   * line (MosaicProjectPeer.py), then each cube list's lines as
   * "line<TAB>list<TAB>text" (the text after the last line end included).
   */
  std::vector<std::string> independentView(std::vector<std::string> const &projects,
                                           std::vector<std::string> const &lists) {
    // The test builds a Python program as text. Paths are placed between single quotes as they
    // are, so they must not contain a quote or a backslash.
    std::string script = "import sys\n"
                         "sys.path.insert(0, '" + OrvaTest::sourceDir() + "/test/support')\n"
                         "import MosaicProjectPeer\n";
    for (std::string const &p : projects) {
      script += "print('\\n'.join(MosaicProjectPeer.describe('" + p + "')))\n";
    }
    for (size_t i = 0; i < lists.size(); i++) {
      // Splitting at line ends leaves an empty piece after the last one. A list that ends properly
      // thus yields a final line without text, and a missing line end would show.
      script += "for text in open('" + lists[i] + "').read().split('\\n'):\n"
                "    print('line\\t" + std::to_string(i) + "\\t' + text)\n";
    }
    std::vector<std::string> lines;
    std::istringstream out(OrvaTest::python(script));
    std::string line;
    while (std::getline(out, line)) lines.push_back(line);
    return lines;
  }

  /**
   * A project of three cubes with set colours and flags, two groups (one
   * collapsed, named with a blank), changed columns and no sort, and the two
   * cube lists, as Python reads them; then a restore and a second save.
   */
  TEST_F(MosaicControllerTest, ProjectsAndCubeListsAsIndependentReadersSeeThem) {
    QString a = cube("a.cub"), bc = cube("b c.cub"), d = cube("d.cub");
    std::string project = dir.file("arranged.mos"), again = dir.file("again.mos");
    std::string groupList = dir.file("groups.lis"), openingList = dir.file("opening.lis");
    settings->setValue("MosaicController/maxThreads", 2);
    std::vector<std::string> firstView;
    {
      auto owned = make();
      MosaicController &c = *owned->controller;
      c.openCubes({a, bc, d});
      waitIdle(c);
      ASSERT_EQ(c.displays().size(), 3);
      // The displays arrive in the workers' order, so they are looked up by name when values are
      // set.
      std::map<QString, CubeDisplayProperties *> byName;
      for (CubeDisplayProperties *x : c.displays()) byName[x->displayName()] = x;
      byName["a.cub"]->setColor(QColor(10, 20, 30, 40));
      byName["a.cub"]->setShowLabel(true);
      byName["b c.cub"]->setShowFill(false);
      byName["b c.cub"]->setShowDNs(true);
      // The three cubes are changed in different ways, so values stored under the wrong cube would
      // be noticed.
      byName["d.cub"]->setSelected(true);

      // Footprint hidden, Resolution and Incidence Angle shown, no sort column.
      QList<QAction *> views = c.getMosaicFileList()->getViewActions();
      for (int i : {0, 4, 6}) views[i]->trigger();
      MosaicTreeWidget *tree = c.getMosaicFileList()->findChild<MosaicTreeWidget *>();
      tree->disableSort();
      QTreeWidgetItem *first = tree->topLevelItem(0);
      // Rows are found by name, as their position depends on the workers. The row is detached and
      // belongs to the caller until it is added elsewhere; an unknown name gives null.
      auto take = [first](QString const &name) -> QTreeWidgetItem * {
        for (int r = 0; r < first->childCount(); r++) {
          if (first->child(r)->text(0) == name) return first->takeChild(r);
        }
        return nullptr;
      };
      QTreeWidgetItem *north = tree->addGroup("North Craters", -1);
      // "b c.cub" goes in before "a.cub", against the alphabet, so a restore that sorted the rows
      // would be seen.
      north->addChild(take("b c.cub"));
      north->addChild(take("a.cub"));
      north->setExpanded(false);

      c.saveProject(QString::fromStdString(project));
      GuiTest::Chooser seen;
      {
        GuiTest::ModalAnswer answer(GuiTest::ModalAnswer::file(QString::fromStdString(groupList), &seen));
        c.getMosaicFileList()->getExportActions().first()->trigger();
      }
      {
        GuiTest::ModalAnswer answer(GuiTest::ModalAnswer::file(QString::fromStdString(openingList), &seen));
        QMetaObject::invokeMethod(&c, "saveList");
      }

      firstView = independentView({project}, {groupList, openingList});
      // The expected lines follow the order of the file: the names of its objects, the cubes, the
      // columns, the groups with their members, and then the two cube lists.
      std::vector<std::string> expected = {"objects\tCubes\tMosaicFileList\tMosaicScene"};
      for (CubeDisplayProperties *x : c.displays()) {
        expected.push_back("cube\tCubeProperties\t" + x->fileName().toStdString());
      }
      std::vector<std::string> const listFacts = {
          "keyword\tFootprintVisible\t0", "keyword\tOutlineVisible\t1", "keyword\tImageVisible\t0",
          "keyword\tLabelVisible\t0", "keyword\tResolutionVisible\t1",
          "keyword\tEmission_AngleVisible\t0", "keyword\tIncidence_AngleVisible\t1",
          "keyword\tSortColumn\t8",
          "group\tGroup1", "member\tExpanded\tYes", "member\tCube\t" + d.toStdString(),
          "group\tNorth Craters", "member\tExpanded\tNo", "member\tCube\t" + bc.toStdString(),
          "member\tCube\t" + a.toStdString()};
      expected.insert(expected.end(), listFacts.begin(), listFacts.end());
      // The file list's list goes group by group; the controller's follows the display list.
      for (QString const &f : {d, bc, a}) expected.push_back("line\t0\t" + f.toStdString());
      // The empty line stands for the text after the last line end.
      expected.push_back("line\t0\t");
      for (CubeDisplayProperties *x : c.displays()) expected.push_back("line\t1\t" + x->fileName().toStdString());
      expected.push_back("line\t1\t");

      // Fatal on a mismatch, because the loop uses one index for both lists. The project file is
      // printed to show what was found.
      ASSERT_EQ(firstView.size(), expected.size()) << OrvaTest::readFile(project);
      for (size_t i = 0; i < expected.size(); i++) {
        std::vector<std::string> seen = tabFields(firstView[i]);
        if (seen.size() > 0 && seen[0] == "cube") {
          // The decoded values, entry by entry, against the display's own.
          ASSERT_EQ(seen.size(), 4u) << firstView[i];
          EXPECT_EQ(seen[0] + "\t" + seen[1] + "\t" + seen[2], expected[i]);
          CubeDisplayProperties *x = c.displays()[int(i) - 1];
          std::istringstream words(seen[3]);
          std::string word;
          std::set<int> ids;
          // Larger than any property id, so the first entry passes the test for falling order.
          int previous = 1 << 30;
          while (words >> word) {
            // stoi() stops at the colon, so "0:c10,20,30,40" gives 0, and the text after the colon
            // is the value to compare.
            int id = std::stoi(word);
            EXPECT_LT(id, previous) << "highest id first: " << seen[3];
            previous = id;
            ids.insert(id);
            EXPECT_EQ(word.substr(word.find(':') + 1),
                      valueWord(x->getValue(static_cast<CubeDisplayProperties::Property>(id))))
                << x->displayName().toStdString() << " " << word;
          }
          // Falling order already rules out repeated ids. This loop rules out gaps, so the
          // properties from Color to ShowOutline must all be stored, including those left at their
          // defaults.
          for (int id = CubeDisplayProperties::Color; id <= CubeDisplayProperties::ShowOutline; id++) {
            EXPECT_EQ(ids.count(id), 1u) << x->displayName().toStdString() << " lacks " << id;
          }
          if (x->displayName() == "a.cub") {
            // The comparison above uses the display's current value; this one uses the number set
            // by the test, in case both sides were wrong alike.
            EXPECT_NE(seen[3].find("0:c10,20,30,40"), std::string::npos) << seen[3];
          }
          if (x->displayName() == "d.cub") {
            EXPECT_NE(seen[3].find("1:b1"), std::string::npos) << seen[3];
          }
          // A cube line carries its values as a fourth field that the expected line does not have,
          // so the comparison of whole lines is skipped.
          continue;
        }
        EXPECT_EQ(firstView[i], expected[i]) << "line " << i;
      }
    }

    // Restored by the library's reader and saved again: the same facts, the
    // cubes (whose order the workers decide) as a set.
    auto owned = make();
    owned->controller->readProject(QString::fromStdString(project));
    waitIdle(*owned->controller);
    owned->controller->saveProject(QString::fromStdString(again));
    std::vector<std::string> secondView = independentView({again}, {});
    auto split = [](std::vector<std::string> const &view) {
      // The cube lines go into a multiset, which ignores order but still counts repeats. The other
      // lines keep their order, since the arrangement of the file list has to survive.
      std::pair<std::multiset<std::string>, std::vector<std::string>> parts;
      for (std::string const &line : view) {
        // The first view also holds the lines of the two cube lists, and the second was made
        // without lists, so these lines are left out of the comparison.
        if (line.rfind("line\t", 0) == 0) continue;
        if (line.rfind("cube\t", 0) == 0) parts.first.insert(line);
        else parts.second.push_back(line);
      }
      return parts;
    };
    EXPECT_EQ(split(secondView).first, split(firstView).first);
    EXPECT_EQ(split(secondView).second, split(firstView).second);
  }
}
