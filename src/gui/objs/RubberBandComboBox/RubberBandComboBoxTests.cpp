// The rubber band's shape chooser: entries and defaults from the masks,
// icons, help text, enabling the rubber band on every choice (also of the
// current entry), Escape, and the green first side.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAction>
#include <QSignalSpy>
#include <QTest>

#include "Cube.h"
#include "GuiTestSupport.h"
#include "iException.h"
#include "MdiCubeViewport.h"
#include "RubberBandComboBox.h"
#include "RubberBandTool.h"
#include "ViewerShellTestSupport.h"
#include "Workspace.h"

using namespace Orva;
using namespace ShellTest;

namespace {

  // The rubber band is one instance shared by the whole process, so the fixture disables it and
  // clears the error state on both sides of a test to keep one test's mode or figure out of the
  // next.
  class RubberBandComboBoxTest : public ::testing::Test {
    protected:
      void SetUp() override {
        GuiTest::application();
        GuiTest::setDataArea();
        iException::Clear();
        RubberBandTool::disable();
      }

      void TearDown() override {
        RubberBandTool::disable();
        iException::Clear();
      }

      // Converts the entry texts to standard strings so that a failed comparison prints them
      // readably.
      static std::vector<std::string> entries(const RubberBandComboBox &box) {
        std::vector<std::string> out;
        for (int i = 0; i < box.count(); i++) out.push_back(box.itemText(i).toStdString());
        return out;
      }
  };
}


// Checks which entries a mask yields and which one becomes current, without enabling the rubber
// band.
TEST_F(RubberBandComboBoxTest, EntriesAndDefaults) {
  struct Case {
    unsigned int bits, defaultBit;
    std::vector<std::string> entries;
    const char *current;
  };
  // The masks are sums of shape bits: 40 is 8 + 32, 36 is 4 + 32, 20 is 4 + 16 and 48 is 16 + 32.
  // Entries follow table order, whichever bit is the default.
  std::vector<Case> cases = {
    {40, 32, {"Rotated Rectangle", "Line"}, "Line"},
    {255, 0, {"Circle", "Ellipse", "Rectangle", "Rotated Rectangle", "Polygon", "Line",
              "Segmented Line", "Angle"}, "Circle"},
    {255, 32, {"Circle", "Ellipse", "Rectangle", "Rotated Rectangle", "Polygon", "Line",
               "Segmented Line", "Angle"}, "Line"},
    {36, 4, {"Rectangle", "Line"}, "Rectangle"},
    {20, 0, {"Rectangle", "Polygon"}, "Rectangle"},
    {20, 128, {"Rectangle", "Polygon"}, "Rectangle"},  // a default that is not allowed
    {48, 48, {"Polygon", "Line"}, "Polygon"},          // the lowest bit of the default
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.bits) + "/" + std::to_string(c.defaultBit));
    RubberBandComboBox box(c.bits, c.defaultBit, false);
    EXPECT_EQ(entries(box), c.entries);
    EXPECT_EQ(box.currentText().toStdString(), c.current);
    // The name list holds all eight shapes even when the mask admits two.
    EXPECT_EQ(box.shapeNames().size(), 8);
    EXPECT_EQ(box.toolTip(), "Select Measurement Type");
    EXPECT_FALSE(box.isEditable());
    EXPECT_EQ(box.iconSize(), QSize(24, 24));
  }
  // A default of 0 falls back to the allowed bits, so 40 gives 8; in the second call 96 is 64 + 32
  // and its lower bit wins.
  EXPECT_EQ(RubberBandComboBox::getDefault(0, 40), 8u);
  EXPECT_EQ(RubberBandComboBox::getDefault(96, 255), 32u);
}

TEST_F(RubberBandComboBoxTest, IconsAndHelp) {
  RubberBandComboBox box(255, 0, true);
  for (int i = 0; i < box.count(); i++) {
    SCOPED_TRACE(box.itemText(i).toStdString());
    EXPECT_FALSE(box.itemIcon(i).isNull());
    // A QIcon built from a missing file can still be non-null, so rendering a pixmap is what shows
    // that the image was really found.
    EXPECT_FALSE(box.itemIcon(i).pixmap(QSize(24, 24)).isNull());
  }
  QString help = box.whatsThis();
  EXPECT_TRUE(help.startsWith("<b>Function:</b> This drop down will enable you to switch between "
                              "drawing various shapes.<br><br>When <b>Circle</b> is selected"));
  EXPECT_TRUE(help.endsWith("side of the angle should end to complete the angle."));
  // Spans the joint between two table rows, which pins both the place of the green note and the
  // order of the paragraphs. The long run of spaces is part of the text and must match exactly.
  EXPECT_TRUE(help.contains("complete the rotated rectangle. The data will be calculated starting "
                            "from the initial (GREEN) side of the rotated rectangle and ending at "
                            "the opposite                       side of the rotated rectangle."
                            "<br><br>When <b>Polygon</b>"));
  EXPECT_TRUE(help.contains("release the mouse.  To draw vertical or horizontal lines"));

  // With mask 40 and no marked side, the help must leave out the disallowed shapes and the green
  // note.
  RubberBandComboBox plain(40, 0, false);
  QString shortHelp = plain.whatsThis();
  EXPECT_FALSE(shortHelp.contains("(GREEN)"));
  EXPECT_FALSE(shortHelp.contains("<b>Circle</b>"));
  EXPECT_TRUE(shortHelp.contains("<b>Rotated Rectangle</b>"));
  EXPECT_TRUE(shortHelp.contains("<b>Line</b>"));
}

TEST_F(RubberBandComboBoxTest, ChoosingEnablesTheRubberBand) {
  // Building the box leaves the rubber band alone.
  RubberBandComboBox box(255, 32, true);
  // SetUp disabled the rubber band, so an active one here would mean that the constructor had
  // triggered the slot.
  EXPECT_FALSE(RubberBandTool::getInstance()->isActive());
  box.reset();
  EXPECT_TRUE(RubberBandTool::getInstance()->isActive());
  EXPECT_EQ(RubberBandTool::getMode(), RubberBandTool::LineMode);

  box.setCurrentIndex(box.findText("Polygon"));
  EXPECT_EQ(RubberBandTool::getMode(), RubberBandTool::PolygonMode);

  // A figure being drawn, with the current entry chosen again from the popup, is cleared.
  Workspace workspace;
  workspace.resize(400, 300);
  workspace.show();
  RubberBandTool::getInstance()->addTo(&workspace);
  Cube cube;
  OrvaTest::TempDir dir;
  cube.open(gradientCube(dir.file("choose.cub"), 30, 30, 1), "r");
  MdiCubeViewport *vp = workspace.addCubeViewport(&cube);
  ASSERT_TRUE(loaded(vp));
  // In polygon mode two clicks store two vertices and leave the figure open, so there is something
  // to clear.
  apply(vp->viewport(), {click(5, 5), click(20, 5)});
  EXPECT_EQ(RubberBandTool::getVertices().size(), 2);
  QSignalSpy modes(RubberBandTool::getInstance(), &RubberBandTool::modeChanged);
  // Emitted by hand to stand for picking the current entry from the popup, where the index does
  // not change.
  emit box.activated(box.currentIndex());
  EXPECT_TRUE(RubberBandTool::getVertices().isEmpty());
  // The mode was Polygon before and after, so the figure is cleared without a modeChanged signal.
  EXPECT_EQ(modes.count(), 0);

  // Escape in the box's window clears the figure too.
  apply(vp->viewport(), {click(5, 5), click(20, 5)});
  ASSERT_EQ(box.actions().size(), 1);
  EXPECT_EQ(box.actions()[0]->shortcut(), QKeySequence(Qt::Key_Escape));
  box.actions()[0]->trigger();
  EXPECT_TRUE(RubberBandTool::getVertices().isEmpty());

  // The rotated rectangle of a box that marks the first side draws it in green.
  box.setCurrentIndex(box.findText("Rotated Rectangle"));
  EXPECT_EQ(RubberBandTool::getMode(), RubberBandTool::RotatedRectangleMode);
  // The drag fixes the first side from (10, 10) to (60, 10), and the move leaves the opposite side
  // following the mouse at y = 50.
  apply(vp->viewport(), {press(10, 10), release(60, 10), move(60, 50)});
  QImage drawn = vp->viewport()->grab().toImage();
  // (35, 10) is the middle of the first side, and (60, 30) lies on the second side, which stays
  // red.
  EXPECT_EQ(drawn.pixelColor(35, 10), QColor(0, 255, 0));
  EXPECT_EQ(drawn.pixelColor(60, 30), QColor(255, 0, 0));
  RubberBandComboBox unmarked(255, 8, false);
  // Needed because constructing the second box changes nothing; reset enables the same mode with
  // the green marking off and drops the earlier figure.
  unmarked.reset();
  apply(vp->viewport(), {press(10, 10), release(60, 10), move(60, 50)});
  drawn = vp->viewport()->grab().toImage();
  EXPECT_EQ(drawn.pixelColor(35, 10), QColor(255, 0, 0));

  // An entry without shape data turns the rubber band off.
  box.addItem("nothing");
  // The added entry has no item data, so selectionChanged takes its disabling path.
  box.setCurrentIndex(box.count() - 1);
  EXPECT_FALSE(RubberBandTool::getInstance()->isActive());
}
