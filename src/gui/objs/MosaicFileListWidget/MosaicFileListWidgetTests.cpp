/*
 * Exercises MosaicFileListWidget through its public calls and through the tree found among its
 * children. The fixture supplies cube displays, settings and two helpers: one flattens the tree
 * into one string per group, the other builds a project object by hand. Cubes are added first, the
 * tree is then rearranged directly, and the result is checked after toPvl(), fromPvl() or a
 * triggered export action. Failing restores are examined as closely as successful ones, because
 * fromPvl() can raise an error and still leave the tree changed.
 */
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QScrollArea>
#include <QSettings>

#include "CubeDisplayProperties.h"
#include "iException.h"
#include "ModalAnswer.h"
#include "MosaicFileListWidget.h"
#include "MosaicSceneTestSupport.h"
#include "MosaicTreeWidget.h"
#include "MosaicTreeWidgetItem.h"
#include "Pvl.h"
#include "PvlKeyword.h"
#include "PvlObject.h"

//! Readable strings in failure messages.
inline void PrintTo(QString const &text, std::ostream *os) {
  *os << '"' << text.toStdString() << '"';
}

using namespace Orva;

namespace {

  // A rectangle 3 wide and 4 high, given to the cubes made here as their footprint. The ring
  // repeats its first point at the end, as WKT polygons require.
  std::string const Square = "MULTIPOLYGON (((1 1, 1 5, 4 5, 4 1, 1 1)))";

  // Owns what the lists under test refer to. A list declared in a test body is destroyed before
  // the fixture, so the displays and the settings outlive it.
  class MosaicFileListWidgetTest : public ::testing::Test {
    protected:
      void SetUp() override { GuiTest::application(); }

      // Makes one closed, mapped cube per name and returns the displays in the order of the names,
      // which lets a test hand cubes over unsorted.
      QList<CubeDisplayProperties *> cubes(QStringList const &names) {
        QList<CubeDisplayProperties *> list;
        for (QString const &name : names) {
          CubeDisplayProperties *d = displays.mapCube(name.toStdString(), Square);
          d->closeCube();
          list << d;
        }
        return list;
      }

      // The widget has no accessor for its tree, so the tree is looked up by type among the child
      // objects. The result is null if there is none.
      static MosaicTreeWidget *tree(MosaicFileListWidget &list) {
        return list.findChild<MosaicTreeWidget *>();
      }

      //! Group names with their cubes' file names as opened, and whether each is expanded.
      static QStringList layout(MosaicFileListWidget &list) {
        // Top-level items are taken as groups and their children as cube rows, in the order shown.
        // An open group with two cubes gives "Group1+: a.cub b.cub", a closed one "Second group-:
        // c.cub", and an open group without rows "Empty+:".
        MosaicTreeWidget *t = tree(list);
        QStringList groups;
        for (int g = 0; g < t->topLevelItemCount(); g++) {
          QTreeWidgetItem *group = t->topLevelItem(g);
          QString text = group->text(0) + (group->isExpanded() ? "+" : "-") + ":";
          for (int r = 0; r < group->childCount(); r++) {
            // The name comes from the cube display and not from the row's text, so the result does
            // not depend on how the tree labels its rows. The cast relies on each child of a group
            // being a MosaicTreeWidgetItem.
            text += " " + QFileInfo(static_cast<MosaicTreeWidgetItem *>(group->child(r))
                                        ->cubeDisplay()->fileName()).fileName();
          }
          groups << text;
        }
        return groups;
      }

      //! A "MosaicFileList" object with default columns and the groups' keywords.
      static PvlObject object(std::vector<std::pair<std::string, std::vector<PvlKeyword>>> groups) {
        PvlObject o("MosaicFileList");
        // A restore fails when a column keyword is missing, so the defaults are written in full
        // and a test can vary the groups alone.
        for (std::string name : {"Footprint", "Outline"}) o.AddKeyword(PvlKeyword(name + "Visible", "1"));
        for (std::string name : {"Image", "Label", "Resolution", "Emission_Angle", "Incidence_Angle"}) {
          o.AddKeyword(PvlKeyword(name + "Visible", "0"));
        }
        // 8 is also the sort column that the round trip test reads back for a tree whose sorting
        // was disabled, so groups built here keep the row order of their keywords.
        o.AddKeyword(PvlKeyword("SortColumn", "8"));
        // Groups and keywords are added in the given order. The keywords are not checked, which
        // lets tests pass repeated, unknown or differently cased names.
        for (auto const &g : groups) {
          PvlObject group(g.first);
          for (PvlKeyword const &k : g.second) group.AddKeyword(k);
          o.AddObject(group);
        }
        return o;
      }

      std::string path(std::string const &name) { return displays.file(name); }

      OrvaTest::Displays displays;
      // The widget takes its settings by non-const reference, so they are a named member here and
      // not a temporary.
      QSettings settings{QSettings::IniFormat, QSettings::UserScope, "OrvaTest", "filelist"};
  };

  TEST_F(MosaicFileListWidgetTest, HoldsTheTreeWithoutMargins) {
    MosaicFileListWidget list(settings);
    ASSERT_NE(tree(list), nullptr);
    EXPECT_EQ(tree(list)->parentWidget(), &list);
    EXPECT_EQ(list.layout()->contentsMargins(), QMargins(0, 0, 0, 0));
    EXPECT_TRUE(list.whatsThis().startsWith("This is the mosaic file list. Opened cubes show up here."));
    EXPECT_EQ(list.getViewActions(), tree(list)->getViewActions());
    EXPECT_EQ(list.getProgress(), tree(list)->getProgress());
  }

  TEST_F(MosaicFileListWidgetTest, NewMosaicWritesDefaultsAndTheCubesAsOpened) {
    MosaicFileListWidget list(settings);
    // The cubes go in as b, a and are expected back as a, b, in line with the SortColumn of 0
    // written for a new list.
    list.addCubes(cubes({"b.cub", "a.cub"}));
    PvlObject o = list.toPvl();
    EXPECT_EQ(o.Name(), "MosaicFileList");
    std::vector<std::string> keywords;
    for (int k = 0; k < o.Keywords(); k++) keywords.push_back(o[k].Name() + "=" + std::string(o[k][0]));
    EXPECT_EQ(keywords, std::vector<std::string>({"FootprintVisible=1", "OutlineVisible=1",
                                                  "ImageVisible=0", "LabelVisible=0",
                                                  "ResolutionVisible=0", "Emission_AngleVisible=0",
                                                  "Incidence_AngleVisible=0", "SortColumn=0"}));
    ASSERT_EQ(o.Objects(), 1);
    PvlObject &group = o.Object(0);
    EXPECT_EQ(group.Name(), "Group1");
    // One Expanded keyword comes first, followed by one keyword for each cube holding its full
    // path: 1 + 2 = 3.
    ASSERT_EQ(group.Keywords(), 3);
    EXPECT_EQ(group[0].Name(), "Expanded");
    EXPECT_EQ(std::string(group[0][0]), "Yes");
    EXPECT_EQ(std::string(group[1][0]), path("a.cub"));
    EXPECT_EQ(std::string(group[2][0]), path("b.cub"));
  }

  // Arranges a tree by hand, sends it through a real Pvl file, disturbs everything that was stored
  // and expects the restore to bring it all back.
  TEST_F(MosaicFileListWidgetTest, WrittenObjectRestoresTheArrangementThroughAFile) {
    MosaicFileListWidget list(settings);
    list.addCubes(cubes({"a.cub", "b.cub", "c.cub", "d.cub"}));
    MosaicTreeWidget *t = tree(list);
    QList<QAction *> views = list.getViewActions();
    views[0]->trigger();  // hide Footprint
    views[4]->trigger();  // show Resolution
    // Sorting is turned off before rows are moved, so that the order set by hand is the order that
    // gets stored.
    t->disableSort();
    QTreeWidgetItem *second = t->addGroup("Second group");
    t->addGroup("Empty");
    // The indices depend on the order of these two moves. Taking row 2 of a, b, c, d removes c.
    // Row 2 of the remaining a, b, d is then d, and putting it at 0 gives d, a, b.
    second->addChild(t->topLevelItem(0)->takeChild(2));
    t->topLevelItem(0)->insertChild(0, t->topLevelItem(0)->takeChild(2));
    second->setExpanded(false);
    QStringList arranged = layout(list);
    ASSERT_EQ(arranged, QStringList({"Group1+: d.cub a.cub b.cub", "Second group-: c.cub", "Empty+:"}));

    OrvaTest::TempDir dir;
    Pvl file;
    file.AddObject(list.toPvl());
    file.Write(dir.file("list.pvl"));
    Pvl read(dir.file("list.pvl"));

    // Scramble the tree, then restore it.
    views[0]->trigger();
    // The view actions toggle, so triggering the same two again undoes the column changes. Without
    // this the column checks below would pass even if the restore ignored the columns.
    views[4]->trigger();
    t->sortItems(0, Qt::AscendingOrder);
    t->addGroup("Extra");
    // The extra group has to disappear as well, since the whole layout is compared with the one
    // recorded before writing.
    list.fromPvl(read.FindObject("MosaicFileList"));
    EXPECT_EQ(layout(list), arranged);
    EXPECT_EQ(t->sortColumn(), 8);
    // View action i belongs to tree column i + 1, because column 0 holds the names: action 0
    // switches column 1 and action 4 column 5. The action texts must follow the restored state
    // too.
    EXPECT_TRUE(t->isColumnHidden(1));
    EXPECT_FALSE(t->isColumnHidden(5));
    EXPECT_EQ(views[0]->text(), "Show Footprint Column");
    EXPECT_EQ(views[4]->text(), "Hide Resolution Column");
  }

  // Keyword names match in any case, but the value of Expanded does not: "No" closes a group,
  // while "no" or a missing keyword leaves it open. The keyword Other must be ignored. If it
  // claimed a.cub, that cube would turn up in "Closed" and be gone when "None" asks for it.
  TEST_F(MosaicFileListWidgetTest, RestoreReadsExpansionAndCubeKeywordsByPvlName) {
    MosaicFileListWidget list(settings);
    list.addCubes(cubes({"a.cub", "b.cub", "c.cub"}));
    PvlObject o = object({{"Lower", {PvlKeyword("Expanded", "no"), PvlKeyword("cube", path("b.cub"))}},
                          {"Closed", {PvlKeyword("Expanded", "No"), PvlKeyword("CUBE", path("c.cub")),
                                      PvlKeyword("Other", path("a.cub"))}},
                          {"None", {PvlKeyword("Cube", path("a.cub"))}}});
    list.fromPvl(o);
    EXPECT_EQ(layout(list), QStringList({"Lower+: b.cub", "Closed-: c.cub", "None+: a.cub"}));
  }

  // Two names that differ only in case are two cubes, and each must reach the group that names it.
  TEST_F(MosaicFileListWidgetTest, NamesAreComparedExactly) {
    MosaicFileListWidget list(settings);
    list.addCubes(cubes({"x.cub", "X.cub"}));
    PvlObject both = object({{"Upper", {PvlKeyword("Cube", path("X.cub"))}},
                             {"Lower", {PvlKeyword("Cube", path("x.cub"))}}});
    list.fromPvl(both);
    EXPECT_EQ(layout(list), QStringList({"Upper+: X.cub", "Lower+: x.cub"}));

    // X.CUB matches neither row, so the restore fails at the first keyword, before x.cub is
    // placed.
    PvlObject wrongCase = object({{"G", {PvlKeyword("Cube", path("X.CUB")), PvlKeyword("Cube", path("x.cub"))}}});
    OrvaTest::expectError([&] { list.fromPvl(wrongCase); }, iException::ProgrammerError,
                          "Cannot find a cube in tree with filename matching [" + path("X.CUB") + "]");
    // The rows still pooled went back into the first group.
    EXPECT_EQ(layout(list).join("|").count(".cub"), 2);
    // Two cubes in the whole tree and two in the first group together show that no row was lost or
    // duplicated and that the other groups hold none.
    EXPECT_EQ(tree(list)->topLevelItem(0)->childCount(), 2);
  }

  // A restore that leaves cubes over still keeps what it has placed, appends the rest to the first
  // group and only then reports the error.
  TEST_F(MosaicFileListWidgetTest, UnplacedCubesGoToTheFirstGroupBeforeTheError) {
    struct Case {
      char const *name;
      PvlObject object;
      QStringList after;
    };
    // In the second case the first b.cub takes the row and the second finds none left. That stops
    // the restore, and a.cub and c.cub follow b.cub in the first group.
    std::vector<Case> cases = {
        {"some cubes named", object({{"One", {}}, {"Two", {PvlKeyword("Cube", path("b.cub"))}}}),
         {"One+: a.cub c.cub", "Two+: b.cub"}},
        {"a name given twice",
         object({{"One", {PvlKeyword("Cube", path("b.cub")), PvlKeyword("Cube", path("b.cub"))}}}),
         {"One+: b.cub a.cub c.cub"}},
        {"no group objects", object({}), {"Group1+: a.cub b.cub c.cub"}},
    };
    // Matched to the cases by index, so both lists must be kept in the same order.
    std::vector<std::string> errors = {
        "Mosaic file list did not have a location for all of the cubes. Putting them in the first group",
        "Cannot find a cube in tree with filename matching [" + path("b.cub") + "]",
        "Mosaic file list did not have a location for all of the cubes. Putting them in the first group"};
    QList<CubeDisplayProperties *> made = cubes({"a.cub", "b.cub", "c.cub"});
    for (size_t i = 0; i < cases.size(); i++) {
      SCOPED_TRACE(cases[i].name);
      // A new list for each case starts again from the single default group, while the displays
      // are shared by all three.
      MosaicFileListWidget list(settings);
      list.addCubes(made);
      OrvaTest::expectError([&] { list.fromPvl(cases[i].object); }, iException::ProgrammerError,
                            errors[i]);
      EXPECT_EQ(layout(list), cases[i].after);
    }
  }

  TEST_F(MosaicFileListWidgetTest, BadObjectsFailBeforeTheGroupsChange) {
    MosaicFileListWidget list(settings);
    list.addCubes(cubes({"a.cub"}));
    QStringList before = layout(list);

    // The new name differs only in the case of its first letter, so this also shows that the
    // object's name is compared exactly.
    PvlObject renamed = object({});
    renamed.SetName("mosaicFileList");
    OrvaTest::expectError([&] { list.fromPvl(renamed); }, iException::IoError,
                          "Unable to read mosaic file's list widget settings from Pvl");

    PvlObject missing("MosaicFileList");
    missing.AddKeyword(PvlKeyword("FootprintVisible", "0"));
    EXPECT_NE(OrvaTest::errorsOf([&] { list.fromPvl(missing); }).find("Keyword [OutlineVisible]"),
              std::string::npos);
    // Columns are applied one at a time: FootprintVisible was already used when OutlineVisible
    // turned out to be missing, so column 1 stays hidden after the failure. Only the groups are
    // untouched.
    EXPECT_TRUE(tree(list)->isColumnHidden(1));

    PvlObject notNumber = object({});
    notNumber.FindKeyword("SortColumn").SetValue("eight");
    EXPECT_NE(OrvaTest::errorsOf([&] { list.fromPvl(notNumber); }).find("PARSE ERROR"),
              std::string::npos);
    EXPECT_EQ(layout(list), before);
  }

  TEST_F(MosaicFileListWidgetTest, SavedCubeListFollowsGroupsAndRows) {
    MosaicFileListWidget list(settings);
    list.addCubes(cubes({"a.cub", "b.cub", "c.cub"}));
    MosaicTreeWidget *t = tree(list);
    t->disableSort();
    // Row 2 of a, b, c goes to the new group. Row 1 of the remaining a, b then moves to the top,
    // which leaves b, a and c: an order that neither names nor insertion would give.
    t->addGroup("Second")->addChild(t->topLevelItem(0)->takeChild(2));
    t->topLevelItem(0)->insertChild(0, t->topLevelItem(0)->takeChild(1));
    ASSERT_EQ(layout(list), QStringList({"Group1+: b.cub a.cub", "Second+: c.cub"}));

    // Each call returns a newly made action with the widget as parent. One is triggered to save
    // and the other to cancel, so both must be connected.
    QList<QAction *> first = list.getExportActions();
    QList<QAction *> second = list.getExportActions();
    ASSERT_EQ(first.size(), 1);
    EXPECT_NE(first[0], second[0]);
    EXPECT_EQ(first[0]->parent(), &list);
    EXPECT_EQ(first[0]->text(), "Save Entire Cube List (ordered by &file list/groups)...");

    OrvaTest::TempDir dir;
    std::string out = dir.file("cubes.lis");
    GuiTest::Chooser seen;
    QStringList proposed;
    {
      // The answer must be in place before the trigger, which does not return until the dialog
      // closes. The proposed name is read first, because answering replaces the selection.
      GuiTest::ModalAnswer answer([&](QWidget *modal) {
        if (QFileDialog *d = qobject_cast<QFileDialog *>(modal)) proposed = d->selectedFiles();
        GuiTest::ModalAnswer::file(QString::fromStdString(out), &seen)(modal);
      });
      second[0]->trigger();
    }
    EXPECT_EQ(seen.title, "Choose output file");
    EXPECT_EQ(seen.filters, QStringList({"List File (*.lis)", "Text File (*.txt)", "All Files (*.*)"}));
    ASSERT_EQ(proposed.size(), 1);
    EXPECT_EQ(proposed[0], QDir::currentPath() + "/files.lis");
    // One full path per line, group after group and row after row, with a newline after the last.
    EXPECT_EQ(OrvaTest::readFile(out), path("b.cub") + "\n" + path("a.cub") + "\n" + path("c.cub") + "\n");

    std::string cancelled = dir.file("files.lis");
    {
      GuiTest::Chooser none;
      // An empty name leaves the chooser without picking a file, and the opened flag confirms that
      // it did appear.
      GuiTest::ModalAnswer answer(GuiTest::ModalAnswer::file("", &none));
      first[0]->trigger();
      EXPECT_TRUE(none.opened);
    }
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(cancelled)));
  }

  TEST_F(MosaicFileListWidgetTest, HelpPagePicturesTheGivenWidgetOrASample) {
    MosaicFileListWidget live(settings);
    live.resize(1000, 200);
    for (QWidget *shown : {static_cast<QWidget *>(&live), static_cast<QWidget *>(nullptr)}) {
      // The page has no parent, so the caller owns it and must delete it.
      std::unique_ptr<QWidget> page(MosaicFileListWidget::getLongHelp(shown));
      QScrollArea *area = qobject_cast<QScrollArea *>(page.get());
      ASSERT_NE(area, nullptr);
      EXPECT_EQ(area->parent(), nullptr);
      QList<QLabel *> labels = area->widget()->findChildren<QLabel *>();
      ASSERT_EQ(labels.size(), 3);
      EXPECT_EQ(labels[0]->text(), "<h2>Mosaic File List</h2>");
      EXPECT_FALSE(labels[0]->wordWrap());
      // The picture is scaled to a width of 500 with its proportions kept, so the live widget of
      // 1000 by 200 becomes 500 by 100. With a null argument a sample is pictured at 500 by 200.
      EXPECT_EQ(labels[1]->pixmap(Qt::ReturnByValue).size(), shown ? QSize(500, 100) : QSize(500, 200));
      EXPECT_TRUE(labels[2]->wordWrap());
      EXPECT_TRUE(labels[2]->text().contains("<h3>Groups</h3>"));
      EXPECT_EQ(area->widget()->layout()->sizeConstraint(), QLayout::SetFixedSize);
    }
  }

  TEST_F(MosaicFileListWidgetTest, ScreenshotOfTwoGroupsWithStatistics) {
    QList<CubeDisplayProperties *> list;
    int n = 0;
    for (std::string name : {"east.cub", "west.cub", "north.cub"}) {
      std::string file = path(name);
      OrvaTest::writeFootprintCube(file, Square);
      n++;
      // The statistics are attached before the cube is opened. The third number of each set is the
      // one that varies by cube: resolutions of 100.25, 200.25 and 300.25.
      OrvaTest::attachCameraStatistics(file, {{"Resolution", {1, 2, 100.0 * n + 0.25, 0}},
                                              {"EmissionAngle", {1, 2, 10.5 * n, 0}},
                                              {"IncidenceAngle", {1, 2, 30.0 + n, 0}}});
      list << displays.open(file);
    }
    MosaicFileListWidget widget(settings);
    widget.addCubes(list);
    MosaicTreeWidget *t = tree(widget);
    QList<QAction *> views = widget.getViewActions();
    // Actions 4 to 6 show the resolution, emission angle and incidence angle columns.
    for (int i = 4; i < 7; i++) views[i]->trigger();
    t->disableSort();
    // Row 1 is north.cub although it was added last, because the rows are still in name order:
    // east, north, west.
    t->addGroup("Polar")->addChild(t->topLevelItem(0)->takeChild(1));
    ASSERT_EQ(layout(widget), QStringList({"Group1+: east.cub west.cub", "Polar+: north.cub"}));
    EXPECT_EQ(t->topLevelItem(1)->child(0)->text(5), "300.25");
    widget.resize(700, 220);
    widget.show();
    QCoreApplication::processEvents();
    GuiTest::screenshot(&widget, "MosaicFileList-two-groups");
  }
}
