/*
 * Checks the mosaic file list tree from outside: each test builds a tree on cube displays, acts on
 * rows, displays, menus or drops, and reads the result back from both sides. The fixture makes the
 * displays and supplies helpers that turn a tree into a list of strings, send a drag and drop, and
 * read a context menu. Private slots are called by name through the meta object, since C++ access
 * rules would block a direct call. Displays that are to be closed go away only when deferred
 * deletes are delivered, so those tests send these events by hand before looking at rows or
 * pointers.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "CubeDisplayProperties.h"
#include "iException.h"
#include "MosaicSceneTestSupport.h"
#include "MosaicTreeWidget.h"
#include "MosaicTreeWidgetItem.h"
#include "ProgressBar.h"
#include "SpecialPixel.h"

//! Readable strings in failure messages.
inline void PrintTo(QString const &text, std::ostream *os) {
  *os << '"' << text.toStdString() << '"';
}

using namespace Orva;
using Column = MosaicTreeWidgetItem::TreeColumn;
using Prop = CubeDisplayProperties::Property;

namespace {

  // The ring repeats its first corner, 1 1, at the end, as a WKT polygon must be closed. All test
  // cubes share this shape, so no result depends on footprints that differ.
  std::string const Square = "MULTIPOLYGON (((1 1, 1 5, 4 5, 4 1, 1 1)))";

  // Each test gets a fresh fixture, so no display or selection carries over from one test to
  // another. Within one test the displays are shared, even between several trees.
  class MosaicTreeWidgetTest : public ::testing::Test {
    protected:
      // Qt needs an application object before the first widget is constructed, and every test body
      // starts building widgets at once.
      void SetUp() override { GuiTest::application(); }

      //! Displays of cubes with these names, each with its own cube file.
      QList<CubeDisplayProperties *> cubes(QStringList const &names) {
        QList<CubeDisplayProperties *> list;
        for (QString const &name : names) {
          CubeDisplayProperties *d = displays.mapCube(name.toStdString(), Square);
          // The display stays in use after this call: the tests go on reading and setting its
          // colour, check box and selection properties.
          d->closeCube();
          list << d;
        }
        return list;
      }

      //! The names in each group: "Group1: a.cub b.cub", in tree order.
      static QStringList layout(MosaicTreeWidget &tree) {
        QStringList groups;
        for (int g = 0; g < tree.topLevelItemCount(); g++) {
          QTreeWidgetItem *group = tree.topLevelItem(g);
          // The space goes before each name, so an empty group gives "Group3:" with nothing after
          // the colon. Expected lists must be written the same way.
          QString text = group->text(0) + ":";
          for (int r = 0; r < group->childCount(); r++) text += " " + group->child(r)->text(0);
          groups << text;
        }
        return groups;
      }

      // The cast is unchecked, so the indexes must name an existing group and a cube row inside
      // it. Positions are those of the moment: sorting, moving or removing rows changes which cube
      // an index means.
      static MosaicTreeWidgetItem *row(MosaicTreeWidget &tree, int group, int index) {
        return static_cast<MosaicTreeWidgetItem *>(tree.topLevelItem(group)->child(index));
      }

      //! A drag of the current selection entering the tree, then its drop on the item.
      static void drop(MosaicTreeWidget &tree, QTreeWidgetItem *on) {
        // With an item, the drop lands in the middle of its row, which therefore has to be laid
        // out and in view. With null it lands 3 pixels above the bottom edge, which is empty space
        // only if the tree is taller than its rows.
        QPoint at = on ? tree.visualItemRect(on).center() : QPoint(5, tree.viewport()->height() - 3);
        // The data a drag of the selection carries.
        std::unique_ptr<QMimeData> data(tree.model()->mimeData(tree.selectionModel()->selectedIndexes()));
        // The events hold just a pointer to the data, so the unique_ptr keeps it alive until both
        // have been delivered. The data is taken from the selected indexes, so rows must be
        // selected before this helper is called.
        QDragEnterEvent enter(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree.viewport(), &enter);
        QDropEvent dropped(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree.viewport(), &dropped);
      }

      //! The texts of the context menu shown for the current selection.
      static QStringList menuTexts(MosaicTreeWidget &tree) {
        QStringList texts;
        // The timer is set before the menu opens because showing the menu blocks in its own event
        // loop. The callback runs inside that loop, reads the actions and closes the menu, which
        // lets the event call below return with the texts filled in. If no popup is active, the
        // list stays empty.
        QTimer::singleShot(0, [&texts] {
          QMenu *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
          if (!menu) return;
          for (QAction *a : menu->actions()) texts << (a->isSeparator() ? "-" : a->text());
          menu->close();
        });
        // The position is the same on every call, so differences between two results come from the
        // selection and the state of the columns.
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2), tree.mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(tree.viewport(), &event);
        return texts;
      }

      // Declared in the fixture, so it outlives the trees, which are locals of the test bodies.
      // Rows therefore never outlast the displays because of destruction order at the end of a
      // test.
      OrvaTest::Displays displays;
  };

  TEST_F(MosaicTreeWidgetTest, NewTreeHasOneExpandedGroupAndTheDefaultColumns) {
    MosaicTreeWidget tree;
    ASSERT_EQ(tree.topLevelItemCount(), 1);
    QTreeWidgetItem *group = tree.topLevelItem(0);
    EXPECT_EQ(group->text(0), "Group1");
    EXPECT_EQ(group->type(), QTreeWidgetItem::Type);
    // All six basic Qt item flags add up to 63: selectable 1, editable 2, drag 4, drop 8,
    // checkable 16 and enabled 32. A group can thus be renamed in place.
    EXPECT_EQ(int(group->flags()), 63);
    EXPECT_TRUE(group->isExpanded());
    EXPECT_EQ(tree.sortColumn(), 0);
    EXPECT_TRUE(tree.isSortingEnabled());
    EXPECT_EQ(tree.selectionMode(), QAbstractItemView::ExtendedSelection);
    QStringList header;
    for (int c = 0; c < 8; c++) header << tree.headerItem()->text(c);
    EXPECT_EQ(header, QStringList({"Name", "Footprint", "Outline", "Image", "Label", "Resolution",
                                   "Emission Angle", "Incidence Angle"}));
    std::vector<bool> hidden;
    // This loop goes one further than the header texts: column 8 has an empty name and stays
    // hidden. It is the column the tree sorts by when sorting is switched off.
    for (int c = 0; c <= 8; c++) hidden.push_back(tree.isColumnHidden(c));
    EXPECT_EQ(hidden, std::vector<bool>({false, false, false, true, true, true, true, true, true}));
    ASSERT_NE(tree.getProgress(), nullptr);
    EXPECT_TRUE(tree.getProgress()->isHidden());
    // The bar has no parent, so it is not part of the tree's own layout and can be placed
    // elsewhere. The tree holds it through a QPointer, which becomes null if the bar is deleted by
    // someone else.
    EXPECT_EQ(tree.getProgress()->parent(), nullptr);
  }

  TEST_F(MosaicTreeWidgetTest, ColumnNamesAndAnInvalidColumn) {
    QStringList names;
    for (int c = 0; c <= 8; c++) names << MosaicTreeWidgetItem::treeColumnToString(Column(c));
    EXPECT_EQ(names, QStringList({"Name", "Footprint", "Outline", "Image", "Label", "Resolution",
                                  "Emission Angle", "Incidence Angle", ""}));
    // These are the values just outside the valid range of 0 to 8, one at each end. Column 8 is
    // still valid and gives an empty string.
    for (int bad : {-1, 9}) {
      OrvaTest::expectError([bad] { MosaicTreeWidgetItem::treeColumnToString(Column(bad)); },
                            iException::ProgrammerError,
                            "Invalid tree column passed to treeColumnToString");
    }
  }

  TEST_F(MosaicTreeWidgetTest, CubeRowsShowNameColourChecksAndStatistics) {
    std::string path = displays.file("stats.cub");
    // The order matters: the file must exist before statistics can be attached to it, and both
    // must be done before the display opens it.
    OrvaTest::writeFootprintCube(path, Square);
    // The third number in each list is the one the row shows. No incidence statistics are
    // attached, so that column stays blank.
    OrvaTest::attachCameraStatistics(path, {{"Resolution", {1, 2, 12.345678, 0}},
                                            {"EmissionAngle", {1, 2, 30, 0}}});
    CubeDisplayProperties *withStats = displays.open(path);
    CubeDisplayProperties *without = cubes({"plain.cub"}).first();
    // Set before the cube is added, so the checked label box below proves that a new row reads the
    // state its display already has.
    without->setShowLabel(true);

    MosaicTreeWidget tree;
    tree.addCubes({withStats, without});
    // The cubes were passed with stats.cub first, but the default sort by name puts plain.cub at
    // index 0.
    ASSERT_EQ(tree.topLevelItem(0)->childCount(), 2);
    MosaicTreeWidgetItem *plain = row(tree, 0, 0);
    MosaicTreeWidgetItem *stats = row(tree, 0, 1);
    EXPECT_EQ(plain->text(0), "plain.cub");
    EXPECT_EQ(plain->type(), QTreeWidgetItem::UserType);
    // Two less than the 63 of a group row: the editable bit is missing, so a cube's name cannot be
    // edited in the tree.
    EXPECT_EQ(int(plain->flags()), 61);
    EXPECT_EQ(plain->cubeDisplay(), without);
    EXPECT_EQ(plain->background(0).color(), without->getValue(Prop::Color).value<QColor>());
    EXPECT_EQ(plain->background(0).style(), Qt::SolidPattern);
    EXPECT_EQ(plain->checkState(1), Qt::Checked);
    EXPECT_EQ(plain->checkState(2), Qt::Checked);
    EXPECT_EQ(plain->checkState(3), Qt::Unchecked);
    EXPECT_EQ(plain->checkState(4), Qt::Checked);
    EXPECT_TRUE(without->supports(Prop::Selected));
    EXPECT_TRUE(without->supports(Prop::Color));
    // Adding a cube to the tree does not make it support ShowFill, even though its footprint box
    // shows as checked. Tests that need the footprint or outline property add that support
    // themselves.
    EXPECT_FALSE(without->supports(Prop::ShowFill));
    EXPECT_EQ(plain->text(5), "");
    // The number is shown with six significant digits, so 12.345678 becomes 12.3457, while 30 gets
    // no decimals.
    EXPECT_EQ(stats->text(5), "12.3457");
    EXPECT_EQ(stats->text(6), "30");
    EXPECT_EQ(stats->text(7), "");

    // Missing statistics sort as 0, before every positive value; blank sorting never reorders.
    tree.sortItems(Column::ResolutionColumn, Qt::DescendingOrder);
    EXPECT_EQ(layout(tree), QStringList({"Group1: stats.cub plain.cub"}));
    tree.sortItems(Column::ResolutionColumn, Qt::AscendingOrder);
    EXPECT_EQ(layout(tree), QStringList({"Group1: plain.cub stats.cub"}));
    tree.disableSort();
    EXPECT_EQ(tree.sortColumn(), 8);
    EXPECT_EQ(layout(tree), QStringList({"Group1: plain.cub stats.cub"}));
  }

  TEST_F(MosaicTreeWidgetTest, HeaderClicksSortByTextAndStatistics) {
    MosaicTreeWidget tree;
    tree.addCubes(cubes({"b.cub", "c.cub", "a.cub"}));
    EXPECT_EQ(layout(tree), QStringList({"Group1: a.cub b.cub c.cub"}));
    tree.resize(400, 300);
    tree.show();
    QHeaderView *header = tree.header();
    // Five pixels into the section keeps the click clear of its left edge, where a press could be
    // taken for resizing a column. The widget was sized and shown first so that the sections have
    // real positions.
    QPoint name(header->sectionViewportPosition(0) + 5, header->height() / 2);
    // The tree already sorts by name in ascending order, so a click on the same section reverses
    // it.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, name);
    EXPECT_EQ(tree.sortColumn(), 0);
    EXPECT_EQ(layout(tree), QStringList({"Group1: c.cub b.cub a.cub"}));
    QPoint footprint(header->sectionViewportPosition(1) + 5, header->height() / 2);
    // The three rows are alike in this column, so sorting by it leaves the order of the previous
    // sort, c b a, in place.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, footprint);
    EXPECT_EQ(tree.sortColumn(), 1);
    EXPECT_EQ(layout(tree), QStringList({"Group1: c.cub b.cub a.cub"}));
  }

  TEST_F(MosaicTreeWidgetTest, RowsAreAttachedInBatchesAndTheBarHides) {
    std::string path = displays.file("many.cub");
    OrvaTest::writeFootprintCube(path, Square);
    QList<CubeDisplayProperties *> list;
    // One file serves all 1200 displays because only the number of rows matters here. Equal names
    // also mean that sorting has nothing to rearrange.
    for (int i = 0; i < 1200; i++) {
      CubeDisplayProperties *d = displays.open(path);
      d->closeCube();
      list << d;
    }
    MosaicTreeWidget tree;
    // The spy has to exist before the cubes are added, as it records only signals sent after its
    // construction.
    QSignalSpy inserted(tree.model(), SIGNAL(rowsInserted(QModelIndex, int, int)));
    QSignalSpy ranges(tree.getProgress(), SIGNAL(valueChanged(int)));
    tree.addCubes(list);
    std::vector<int> batches;
    for (QList<QVariant> const &args : inserted) {
      // The first and last row in the signal are both inclusive, hence the 1: rows 0 to 500 make a
      // batch of 501.
      batches.push_back(args[2].toInt() - args[1].toInt() + 1);
    }
    // One signal per batch shows that rows are attached together rather than singly, and 501 + 501
    // + 198 accounts for all 1200. A change of the batch size has to be matched here.
    EXPECT_EQ(batches, std::vector<int>({501, 501, 198}));
    EXPECT_EQ(tree.topLevelItem(0)->childCount(), 1200);
    EXPECT_EQ(tree.getProgress()->maximum(), 1199);
    EXPECT_EQ(tree.getProgress()->text().left(17), "Loading file list");
    EXPECT_TRUE(tree.getProgress()->isHidden());
  }

  TEST_F(MosaicTreeWidgetTest, CheckBoxesAndPropertiesFollowEachOther) {
    MosaicTreeWidget tree;
    QList<CubeDisplayProperties *> list = cubes({"a.cub"});
    CubeDisplayProperties *a = list.first();
    // Support is added before the cube joins the tree, so that both check boxes stand for
    // properties the display can really change.
    a->addSupport(Prop::ShowFill);
    a->addSupport(Prop::ShowOutline);
    tree.addCubes(list);
    tree.resize(400, 300);
    tree.show();
    MosaicTreeWidgetItem *r = row(tree, 0, 0);

    // Space on the current check box column toggles it, and the display follows.
    tree.setCurrentItem(r, Column::FootprintColumn);
    QTest::keyClick(&tree, Qt::Key_Space);
    EXPECT_EQ(r->checkState(1), Qt::Unchecked);
    EXPECT_FALSE(a->getValue(Prop::ShowFill).toBool());

    // A change made elsewhere shows in the row, and reading it does not write old boxes back.
    a->setShowOutline(false);
    EXPECT_EQ(r->checkState(2), Qt::Unchecked);
    EXPECT_FALSE(a->getValue(Prop::ShowOutline).toBool());
    // Refreshing a row changes its items, which signals item changes just as a click would. The
    // tree's reading flag keeps those from being written to the display, so both boxes switched
    // off earlier must still be off after a mere change of colour.
    a->setColor(QColor(10, 200, 100, 60));
    EXPECT_EQ(r->background(0).color(), QColor(10, 200, 100, 60));
    EXPECT_FALSE(a->getValue(Prop::ShowOutline).toBool());
    EXPECT_FALSE(a->getValue(Prop::ShowFill).toBool());

    // A partly checked box counts as shown.
    r->setCheckState(2, Qt::PartiallyChecked);
    EXPECT_TRUE(a->getValue(Prop::ShowOutline).toBool());
  }

  TEST_F(MosaicTreeWidgetTest, SelectionsFollowEachOtherThroughGroups) {
    MosaicTreeWidget tree;
    QList<CubeDisplayProperties *> list = cubes({"a.cub", "b.cub"});
    tree.addCubes(list);
    CubeDisplayProperties *a = list[0], *b = list[1];
    QTreeWidgetItem *group = tree.topLevelItem(0);

    // The display changes first here and the row follows; a few lines on the row changes first and
    // the display follows.
    a->setSelected(true);
    EXPECT_TRUE(row(tree, 0, 0)->isSelected());
    EXPECT_EQ(tree.selectedDisplays(), QList<CubeDisplayProperties *>({a}));
    row(tree, 0, 0)->setSelected(false);
    EXPECT_FALSE(a->getValue(Prop::Selected).toBool());

    // Selecting the group selects its cubes, whose own rows stay unselected.
    group->setSelected(true);
    EXPECT_TRUE(a->getValue(Prop::Selected).toBool());
    EXPECT_TRUE(b->getValue(Prop::Selected).toBool());
    EXPECT_EQ(tree.selectedDisplays(), QList<CubeDisplayProperties *>({a, b}));
    a->setSelected(true);
    // The group row already stands for its cubes. Selecting the cube row as well would mix groups
    // and cubes in the selection, which turns dragging off and shortens the context menu.
    EXPECT_FALSE(row(tree, 0, 0)->isSelected());

    // Deselecting one cube elsewhere deselects the group, and the other cube with it.
    a->setSelected(false);
    EXPECT_FALSE(group->isSelected());
    EXPECT_FALSE(b->getValue(Prop::Selected).toBool());
    EXPECT_TRUE(tree.selectedDisplays().isEmpty());
  }

  //! Whether the row shows the display's present colour.
  bool showsColour(QTreeWidgetItem *row, CubeDisplayProperties *d) {
    return row->background(0).color() == d->getValue(Prop::Color).value<QColor>();
  }

  TEST_F(MosaicTreeWidgetTest, ChangesReachTheRowsWhereverTheyAreMoved) {
    MosaicTreeWidget tree;
    QList<CubeDisplayProperties *> list = cubes({"a.cub", "b.cub", "c.cub"});
    CubeDisplayProperties *a = list[0], *b = list[1], *c = list[2];
    tree.addCubes(list);
    // Without this, rows put back into a group would be sorted by name again, and the positions
    // used below would not hold.
    tree.disableSort();
    QColor next(10, 20, 30, 60);
    // Each call raises red by one, so every colour is new and a row that missed a change cannot
    // match by accident. The test makes 11 calls, taking red from 11 to 21, well below the limit
    // of 255.
    auto recolour = [&next](CubeDisplayProperties *d) {
      next.setRed(next.red() + 1);
      d->setColor(next);
    };

    // A row out of the tree follows nothing; put back into another group it follows again.
    QTreeWidgetItem *rowA = tree.topLevelItem(0)->takeChild(0);
    recolour(a);
    // The row still exists and still shows its old colour, because the tree forgets a row as soon
    // as it is taken out.
    EXPECT_FALSE(showsColour(rowA, a));
    QTreeWidgetItem *second = tree.addGroup("Second");
    second->addChild(rowA);
    recolour(a);
    EXPECT_TRUE(showsColour(rowA, a));

    // So do the rows of a group taken out and put back.
    QTreeWidgetItem *first = tree.takeTopLevelItem(0);
    // Stops the test here if the group lost its rows, as the next line would otherwise hand a null
    // row to the checks.
    ASSERT_EQ(first->childCount(), 2);
    QTreeWidgetItem *rowB = first->child(0);
    recolour(b);
    EXPECT_FALSE(showsColour(rowB, b));
    tree.insertTopLevelItem(1, first);
    recolour(b);
    EXPECT_TRUE(showsColour(rowB, b));
    EXPECT_EQ(layout(tree), QStringList({"Second: a.cub", "Group1: b.cub c.cub"}));

    // A cube shown in two rows changes the first in tree order.
    tree.addCubes({c});
    // New cubes go into the first group, which is now Second, so c.cub gets a row there besides
    // its older one in Group1. The newer row comes first in tree order and is the one that follows
    // the cube, so age does not decide.
    QTreeWidgetItem *later = tree.topLevelItem(0)->child(1);
    ASSERT_EQ(static_cast<MosaicTreeWidgetItem *>(later)->cubeDisplay(), c);
    recolour(c);
    EXPECT_TRUE(showsColour(tree.topLevelItem(0)->child(1), c));
    EXPECT_FALSE(showsColour(tree.topLevelItem(1)->child(1), c));
    // A row taken out belongs to the caller and must be deleted by it. The remaining row of the
    // same cube then takes over.
    delete tree.topLevelItem(0)->takeChild(1);
    recolour(c);
    EXPECT_TRUE(showsColour(tree.topLevelItem(1)->child(1), c));

    // Deleted groups and a cleared tree leave nothing behind; new rows follow their cubes.
    delete tree.takeTopLevelItem(1);
    // The row of this cube was deleted with its group. The change must find no row at all; a
    // pointer left in the tree's index would be used after its row was freed.
    recolour(b);
    // Clearing resets the model as a whole instead of announcing each removed row, so the index
    // has to be renewed on that path too. The groups go as well, hence the new one below.
    tree.clear();
    recolour(a);
    tree.addGroup("Group1");
    tree.addCubes(list);
    ASSERT_EQ(layout(tree), QStringList({"Group1: a.cub b.cub c.cub"}));
    for (int i = 0; i < 3; i++) {
      recolour(list[i]);
      EXPECT_TRUE(showsColour(row(tree, 0, i), list[i])) << i;
    }
  }

  TEST_F(MosaicTreeWidgetTest, SelectionsOfABulkChangeShowAtItsEndAsOneByOne) {
    QStringList names;
    // Two digits make the order by name equal to the order by number; unpadded, c10 would sort
    // before c2.
    for (int i = 0; i < 40; i++) names << QString("c%1.cub").arg(i, 2, 10, QChar('0'));
    QList<CubeDisplayProperties *> list = cubes(names);
    MosaicTreeWidget tree;
    tree.addCubes(list);
    QTreeWidgetItem *second = tree.addGroup("Group2");
    // Index 0 is taken each time because the remaining rows move up. This moves c00 to c04 to
    // Group2, so from c05 on a cube's row in Group1 is its number less 5.
    for (int i = 0; i < 5; i++) second->addChild(tree.topLevelItem(0)->takeChild(0));
    // Deliberately too low for 40 rows, so that the scroll position can show which row was brought
    // into view last.
    tree.resize(300, 120);
    tree.show();
    QSignalSpy selection(&tree, SIGNAL(itemSelectionChanged()));

    // The colour shows at once, the selections at the end, and the last row is scrolled to.
    QColor colour(1, 2, 3, 60);
    {
      // The braces matter: the bulk change lasts as long as this object, and pending selections
      // are shown when it is destroyed at the closing brace.
      CubeDisplayProperties::BulkChange bulk;
      for (int i = 0; i < 40; i += 3) list[i]->setSelected(true);
      // The loop has already selected this cube, as 39 is a multiple of 3. Naming it twice within
      // one bulk change must give the same result as once.
      list[39]->setSelected(true);
      list[38]->setColor(colour);
      EXPECT_EQ(row(tree, 0, 33)->background(0).color(), colour);
    }
    // Fourteen cubes were selected, 0 to 39 in steps of 3, yet listeners hear of one selection
    // change.
    EXPECT_EQ(selection.count(), 1);
    for (int i = 0; i < 40; i++) {
      QTreeWidgetItem *r = i < 5 ? row(tree, 1, i) : row(tree, 0, i - 5);
      EXPECT_EQ(r->isSelected(), i % 3 == 0 || i == 39) << i;
    }
    QRect shown = tree.viewport()->rect();
    // Row 34 of Group1 is c39, the last cube selected. The first row of Group2, c00, is also
    // selected and lies just two rows further down, but must be out of view.
    EXPECT_TRUE(shown.intersects(tree.visualItemRect(row(tree, 0, 34))));
    EXPECT_FALSE(shown.intersects(tree.visualItemRect(row(tree, 1, 0))));

    // Deselecting a cube of a selected group deselects the group and its other cubes.
    tree.clearSelection();
    second->setSelected(true);
    for (int i = 0; i < 5; i++) EXPECT_TRUE(list[i]->getValue(Prop::Selected).toBool());
    {
      // The cube c02 changes three times and ends deselected, which is what counts. Meanwhile c20
      // is selected in its display before its row shows it, so deselecting the group must not
      // write the row's old state over it.
      CubeDisplayProperties::BulkChange bulk;
      list[2]->setSelected(false);
      list[20]->setSelected(true);
      list[2]->setSelected(true);
      list[2]->setSelected(false);
    }
    EXPECT_FALSE(second->isSelected());
    for (int i = 0; i < 5; i++) EXPECT_FALSE(list[i]->getValue(Prop::Selected).toBool()) << i;
    EXPECT_TRUE(row(tree, 0, 15)->isSelected());
    EXPECT_EQ(tree.selectedDisplays(), QList<CubeDisplayProperties *>({list[20]}));
  }

  TEST_F(MosaicTreeWidgetTest, AddInsertAndDeleteGroups) {
    MosaicTreeWidget tree;
    tree.addGroup("Group2");
    tree.addGroup("Group3");
    // The name without arguments picks the slot that takes none, not the public method with a name
    // and index. In the same thread the call completes before returning.
    QMetaObject::invokeMethod(&tree, "addGroup");
    // The new name comes from the number of groups: three exist, so the next is Group4.
    EXPECT_EQ(tree.topLevelItem(3)->text(0), "Group4");
    EXPECT_EQ(tree.sortColumn(), 0);
    EXPECT_TRUE(tree.topLevelItem(3)->isExpanded());
    tree.topLevelItem(3)->setSelected(true);
    QMetaObject::invokeMethod(&tree, "deleteSelectedGroups");
    ASSERT_EQ(tree.topLevelItemCount(), 3);

    tree.topLevelItem(1)->setSelected(true);
    QMetaObject::invokeMethod(&tree, "addGroup");
    // With Group2 selected, the new group is inserted in front of it. Sorting by name would move
    // Group4 to the end at once, so the insertion also switches the sort column to the blank one.
    EXPECT_EQ(layout(tree), QStringList({"Group1:", "Group4:", "Group2:", "Group3:"}));
    EXPECT_EQ(tree.sortColumn(), 8);

    tree.clearSelection();
    tree.topLevelItem(2)->setSelected(true);
    QMetaObject::invokeMethod(&tree, "deleteSelectedGroups");
    tree.clearSelection();
    QMetaObject::invokeMethod(&tree, "addGroup");
    // Deleting Group2 left three groups, so the count gives Group4 a second time. Group names are
    // therefore not unique and cannot serve as keys.
    EXPECT_EQ(layout(tree), QStringList({"Group1:", "Group4:", "Group3:", "Group4:"}));
  }

  TEST_F(MosaicTreeWidgetTest, DeletingAGroupClosesItsCubes) {
    MosaicTreeWidget tree;
    QList<CubeDisplayProperties *> list = cubes({"a.cub", "b.cub"});
    tree.addCubes(list);
    // These pointers turn null when the displays are destroyed, which a plain pointer could not
    // show. The plain ones in the list must not be used after that.
    QPointer<CubeDisplayProperties> a = list[0], b = list[1];
    tree.addGroup("Other");
    tree.topLevelItem(0)->setSelected(true);
    QMetaObject::invokeMethod(&tree, "deleteSelectedGroups");
    EXPECT_EQ(layout(tree), QStringList({"Other:"}));
    // No event loop runs in the test, so the deferred deletes have to be delivered explicitly. The
    // group itself is already gone before this.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(a.isNull());
    EXPECT_TRUE(b.isNull());

    // Cubes added to a tree without groups go into a new first group.
    tree.topLevelItem(0)->setSelected(true);
    QMetaObject::invokeMethod(&tree, "deleteSelectedGroups");
    ASSERT_EQ(tree.topLevelItemCount(), 0);
    tree.addCubes(cubes({"c.cub"}));
    EXPECT_EQ(layout(tree), QStringList({"Group1: c.cub"}));
  }

  TEST_F(MosaicTreeWidgetTest, ClosingCubesRemovesOnlyTheirRows) {
    MosaicTreeWidget tree;
    QList<CubeDisplayProperties *> list = cubes({"a.cub", "b.cub", "c.cub"});
    tree.addCubes(list);
    row(tree, 0, 0)->setSelected(true);
    row(tree, 0, 2)->setSelected(true);
    QMetaObject::invokeMethod(&tree, "requestCloseSelected");
    // Asking to close leaves the rows in place. Each row disappears when its display is really
    // destroyed, which happens with the next line.
    EXPECT_EQ(layout(tree).first(), "Group1: a.cub b.cub c.cub");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(layout(tree), QStringList({"Group1: b.cub"}));
    EXPECT_EQ(row(tree, 0, 0)->cubeDisplay(), list[1]);
  }

  // One drop: what is selected, where it lands and the layout expected afterwards. Positions refer
  // to the starting layout, a b c d in Group1, e f in Group2 and an empty Group3.
  struct DropCase {
    char const *name;
    // The order counts, since rows are selected one by one in this order and dropped cubes keep
    // it.
    std::vector<std::pair<int, int>> select;  // (group, row); row -1 is the group row
    std::pair<int, int> on;                   // drop target, (group, -1) a group row
    // One string per group, in the form the layout helper returns, so a moved group changes the
    // order of the strings.
    QStringList after;
  };

  TEST_F(MosaicTreeWidgetTest, DropsMoveTheSelection) {
    // For example, the first case selects c and then a and drops them on the row of Group2, which
    // becomes c a e f and not a c e f. With a, d and b dropped on c, the group ends as c a d b:
    // the target stays put while rows from above and below gather behind it.
    std::vector<DropCase> cases = {
        {"cubes on a group row go to its top in selection order", {{0, 2}, {0, 0}}, {1, -1},
         {"Group1: b.cub d.cub", "Group2: c.cub a.cub e.cub f.cub", "Group3:"}},
        {"a single cube on a cube row goes right after it", {{1, 1}}, {0, 0},
         {"Group1: a.cub f.cub b.cub c.cub d.cub", "Group2: e.cub", "Group3:"}},
        {"cubes of another group follow the cube row in selection order", {{1, 1}, {1, 0}},
         {0, 1}, {"Group1: a.cub b.cub f.cub e.cub c.cub d.cub", "Group2:", "Group3:"}},
        {"a cube from above the drop row in its group", {{0, 0}}, {0, 2},
         {"Group1: b.cub c.cub a.cub d.cub", "Group2: e.cub f.cub", "Group3:"}},
        {"cubes from above and below stay together after the drop row", {{0, 0}, {0, 3}, {0, 1}},
         {0, 2}, {"Group1: c.cub a.cub d.cub b.cub", "Group2: e.cub f.cub", "Group3:"}},
        {"a cube dropped on itself", {{0, 1}}, {0, 1},
         {"Group1: a.cub b.cub c.cub d.cub", "Group2: e.cub f.cub", "Group3:"}},
        {"a group moved down lands below the target", {{0, -1}}, {2, -1},
         {"Group2: e.cub f.cub", "Group3:", "Group1: a.cub b.cub c.cub d.cub"}},
        {"a group moved up lands above the target", {{2, -1}}, {0, -1},
         {"Group3:", "Group1: a.cub b.cub c.cub d.cub", "Group2: e.cub f.cub"}},
        {"a group dropped on a cube row goes next to that cube's group", {{2, -1}}, {1, 0},
         {"Group1: a.cub b.cub c.cub d.cub", "Group3:", "Group2: e.cub f.cub"}},
        {"groups and cubes together move nothing", {{0, -1}, {1, 0}}, {2, -1},
         {"Group1: a.cub b.cub c.cub d.cub", "Group2: e.cub f.cub", "Group3:"}},
    };
    // The displays are shared by all cases while each case builds its own tree, so the selection
    // an earlier case left in them has to be cleared.
    QList<CubeDisplayProperties *> list = cubes({"a.cub", "b.cub", "c.cub", "d.cub", "e.cub", "f.cub"});
    for (DropCase const &c : cases) {
      SCOPED_TRACE(c.name);
      MosaicTreeWidget tree;
      tree.addCubes(list.mid(0, 4));
      QTreeWidgetItem *second = tree.addGroup("Group2");
      tree.addGroup("Group3");
      // This clears a to d through their rows. The cubes e and f have no rows in this tree yet, so
      // the next line resets their displays directly.
      tree.clearSelection();
      for (CubeDisplayProperties *d : list.mid(4)) d->setSelected(false);
      tree.addCubes(list.mid(4));
      // Move e and f to the second group.
      for (int i = 0; i < 2; i++) second->addChild(tree.topLevelItem(0)->takeChild(4));
      // Switched off only now, because the moves above rely on the sort by name: it puts e at
      // index 4, and f moves up to 4 once e is taken.
      tree.disableSort();
      tree.resize(400, 400);
      tree.show();
      ASSERT_EQ(layout(tree), QStringList({"Group1: a.cub b.cub c.cub d.cub", "Group2: e.cub f.cub", "Group3:"}));

      tree.clearSelection();
      for (auto const &s : c.select) {
        QTreeWidgetItem *item = s.second < 0 ? tree.topLevelItem(s.first)
                                             : tree.topLevelItem(s.first)->child(s.second);
        item->setSelected(true);
      }
      // The target is looked up as an item before the drop, since positions no longer mean the
      // same rows afterwards.
      QTreeWidgetItem *on = c.on.second < 0 ? tree.topLevelItem(c.on.first)
                                            : tree.topLevelItem(c.on.first)->child(c.on.second);
      drop(tree, on);
      EXPECT_EQ(layout(tree), c.after);
      EXPECT_EQ(tree.sortColumn(), 8);
    }
  }

  TEST_F(MosaicTreeWidgetTest, DropOnEmptySpaceAndMixedSelectionsCannotDrag) {
    MosaicTreeWidget tree;
    tree.addCubes(cubes({"a.cub", "b.cub"}));
    tree.resize(400, 400);
    tree.show();
    row(tree, 0, 1)->setSelected(true);
    EXPECT_EQ(tree.dragDropMode(), QAbstractItemView::DragDrop);
    drop(tree, nullptr);
    EXPECT_EQ(layout(tree), QStringList({"Group1: a.cub b.cub"}));
    // A drop that hits no row leaves the sort by name in force as well as the rows.
    EXPECT_EQ(tree.sortColumn(), 0);
    tree.topLevelItem(0)->setSelected(true);
    EXPECT_EQ(tree.dragDropMode(), QAbstractItemView::NoDragDrop);
  }

  TEST_F(MosaicTreeWidgetTest, DraggingFollowsTheSelectionThroughRemovalsAndAClearedTree) {
    MosaicTreeWidget tree;
    QList<CubeDisplayProperties *> list = cubes({"a.cub", "b.cub"});
    tree.addCubes(list);
    QTreeWidgetItem *group = tree.topLevelItem(0);
    row(tree, 0, 0)->setSelected(true);
    group->setSelected(true);
    EXPECT_EQ(tree.dragDropMode(), QAbstractItemView::NoDragDrop);

    // A selected row taken out of the tree leaves a selection of groups only.
    QTreeWidgetItem *taken = group->takeChild(0);
    // Nobody changed the selection by hand here, so the drag mode must be worked out again when a
    // selected row leaves the tree.
    EXPECT_EQ(tree.dragDropMode(), QAbstractItemView::DragDrop);
    group->insertChild(0, taken);
    // A row loses its selection when it is taken out, so it has to be selected again after it is
    // put back.
    taken->setSelected(true);
    EXPECT_EQ(tree.dragDropMode(), QAbstractItemView::NoDragDrop);
    // Deleting the group removes it and its rows from the tree, including both selected items. An
    // empty selection leaves dragging enabled.
    delete group;
    EXPECT_EQ(tree.dragDropMode(), QAbstractItemView::DragDrop);

    // A cleared tree has nothing selected.
    tree.addGroup("Group1");
    tree.addCubes(list);
    tree.topLevelItem(0)->setSelected(true);
    row(tree, 0, 1)->setSelected(true);
    EXPECT_EQ(tree.dragDropMode(), QAbstractItemView::NoDragDrop);
    tree.clear();
    tree.addGroup("Group1");
    tree.addCubes(list);
    // If the tree still counted the group selected before the clearing, this single cube would
    // look like a mixed selection and dragging would be off.
    row(tree, 0, 0)->setSelected(true);
    EXPECT_EQ(tree.dragDropMode(), QAbstractItemView::DragDrop);
  }

  TEST_F(MosaicTreeWidgetTest, NewRowsOfASelectedGroupAreWrittenAtTheNextSelectionChange) {
    MosaicTreeWidget tree;
    QList<CubeDisplayProperties *> list = cubes({"a.cub", "b.cub", "c.cub"});
    tree.addCubes(list.mid(0, 1));
    QTreeWidgetItem *other = tree.addGroup("Other");
    tree.topLevelItem(0)->setSelected(true);
    EXPECT_TRUE(list[0]->getValue(Prop::Selected).toBool());

    // The rows join the selected group without a selection change, and say nothing yet.
    tree.addCubes(list.mid(1));
    // The new cube's property stays false although its group is selected, because adding rows does
    // not by itself write to the displays.
    EXPECT_FALSE(list[1]->getValue(Prop::Selected).toBool());
    // Selecting a different, empty group is enough: any selection change writes the rows that
    // entered the tree since the last one.
    other->setSelected(true);
    for (CubeDisplayProperties *d : list) EXPECT_TRUE(d->getValue(Prop::Selected).toBool());
    EXPECT_EQ(tree.selectedDisplays(), list);
  }

  TEST_F(MosaicTreeWidgetTest, ContextMenusFollowTheSelection) {
    MosaicTreeWidget tree;
    tree.addCubes(cubes({"a.cub", "b.cub"}));
    // Sorted by name, Empty would come before Group1 and swap the two indexes used below.
    tree.disableSort();
    tree.addGroup("Empty");
    QStringList views = {"Hide Footprint Column", "Hide Outline Column", "Show Image Column",
                         "Show Label Column", "Show Resolution Column", "Show Emission Angle Column",
                         "Show Incidence Angle Column"};
    QStringList colour = {"Change Transparency", "Change Color", "Randomize Color", "-"};

    EXPECT_EQ(menuTexts(tree), QStringList({"Add Group", "-"}) + views);
    row(tree, 0, 0)->setSelected(true);
    EXPECT_EQ(menuTexts(tree), colour + QStringList({"Close Cube"}));
    row(tree, 0, 1)->setSelected(true);
    EXPECT_EQ(menuTexts(tree), colour + QStringList({"Close Cubes"}));
    tree.topLevelItem(0)->setSelected(true);
    // Groups and cubes selected together leave just the colour actions and their separator;
    // nothing that closes, renames or deletes is offered.
    EXPECT_EQ(menuTexts(tree), colour);
    tree.clearSelection();
    tree.topLevelItem(0)->setSelected(true);
    EXPECT_EQ(menuTexts(tree), colour + QStringList({"Close Cubes in Group", "Rename Group",
                                                     "Insert Group", "Delete Group", "-"}) + views);
    tree.clearSelection();
    tree.topLevelItem(1)->setSelected(true);
    // An empty group has no cubes to colour or close, so those actions are missing, but the
    // separator that follows them remains as the first entry.
    EXPECT_EQ(menuTexts(tree), QStringList({"-", "Rename Group", "Insert Group", "Delete Group", "-"}) +
                                   views);
    tree.topLevelItem(0)->setSelected(true);
    // One of the two groups has cubes, which is enough for the colour actions. Renaming, inserting
    // and closing need a single group and are left out.
    EXPECT_EQ(menuTexts(tree), colour + QStringList({"Delete Groups", "-"}) + views);
  }

  TEST_F(MosaicTreeWidgetTest, ViewActionsToggleTheirColumns) {
    MosaicTreeWidget tree;
    QList<QAction *> acts = tree.getViewActions();
    // There are eight named columns but seven actions: the Name column cannot be hidden.
    ASSERT_EQ(acts.size(), 7);
    // The lists hold pointers, so equality means that a second call returns the same actions and
    // does not create new ones.
    EXPECT_EQ(tree.getViewActions(), acts);
    EXPECT_EQ(acts[6]->text(), "Show Incidence Angle Column");
    EXPECT_EQ(acts[0]->text(), "Hide Footprint Column");
    // Each action carries its column number, which is one more than its place in the list because
    // Name is skipped: action 6 toggles column 7.
    EXPECT_EQ(acts[6]->data().toInt(), 7);
    acts[6]->trigger();
    EXPECT_FALSE(tree.isColumnHidden(7));
    EXPECT_EQ(acts[6]->text(), "Hide Incidence Angle Column");
    acts[0]->trigger();
    EXPECT_TRUE(tree.isColumnHidden(1));
    EXPECT_EQ(acts[0]->text(), "Show Footprint Column");
  }

  TEST_F(MosaicTreeWidgetTest, RightPressOverNoRowClearsTheCurrentRow) {
    MosaicTreeWidget tree;
    tree.addCubes(cubes({"a.cub"}));
    tree.resize(400, 400);
    tree.show();
    tree.setCurrentItem(row(tree, 0, 0));
    // The tree holds just a group row and one cube row at the top, so a press this far down hits
    // neither of them.
    QTest::mousePress(tree.viewport(), Qt::RightButton, Qt::NoModifier, QPoint(5, 380));
    EXPECT_EQ(tree.currentItem(), nullptr);
  }
}
