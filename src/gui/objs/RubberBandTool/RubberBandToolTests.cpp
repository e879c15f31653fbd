// The rubber band: each figure kind driven by mouse input on a workspace
// viewport (a table of press, move, release and double-click sequences with
// modifiers), completion, validity and point tests, rectangles, angles
// (checked with numpy), GEOS geometries (checked with shapely), discarding
// by Escape and zoom, the right button, and the painted overlay.
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QMdiSubWindow>
#include <QSignalSpy>

#include <geos/geom/Geometry.h>
#include <geos/io/WKTWriter.h>

#include "Cube.h"
#include "GuiTestSupport.h"
#include "iException.h"
#include "MdiCubeViewport.h"
#include "ModalAnswer.h"
#include "OrvaTestSupport.h"
#include "RubberBandTool.h"
#include "ViewerShellTestSupport.h"
#include "Workspace.h"

using namespace Orva;
using namespace ShellTest;
using Mode = RubberBandTool::RubberBandMode;

namespace {

  // The tool is one instance reached through static calls, so its mode, figure and tolerance
  // outlive a test. The fixture therefore disables it and sets the tolerance to 0 both before and
  // after each test, and gives it a fresh workspace with one viewport in between.
  class RubberBandToolTest : public ::testing::Test {
    protected:
      void SetUp() override {
        GuiTest::application();
        iException::Clear();
        RubberBandTool::disable();
        RubberBandTool::allowPoints(0);
        workspace.reset(new Workspace);
        workspace->resize(500, 400);
        workspace->show();
        RubberBandTool::getInstance()->addTo(workspace.get());
        cube.open(gradientCube(dir.file("band.cub"), 60, 60, 1), "r");
        vp = workspace->addCubeViewport(&cube);
        // A failed assertion here is fatal, so the test body is skipped rather than run against a
        // viewport that has not loaded. TearDown still runs.
        ASSERT_TRUE(loaded(vp));
      }

      void TearDown() override {
        RubberBandTool::disable();
        RubberBandTool::allowPoints(0);
        // The workspace goes while the cube its viewport was built on is still a live member.
        // After this line vp must not be used.
        workspace.reset();
        iException::Clear();
      }

      // The widget that receives the simulated mouse input and is grabbed for the painting tests.
      // The coordinates in the steps and in the expected vertices are this widget's pixels, not
      // cube samples and lines.
      QWidget *area() { return vp->viewport(); }

      // Members are destroyed in reverse order, so the directory is declared before the cube whose
      // file lies in it, and the cube before the workspace that shows it. Keep this order when
      // adding members.
      OrvaTest::TempDir dir;
      Cube cube;
      std::unique_ptr<Workspace> workspace;
      // A plain pointer that the fixture never deletes. It is set anew for each test in SetUp.
      MdiCubeViewport *vp = nullptr;
  };

  // Writes points as "(10,10)(30,25)" and an empty list as "". One string comparison then checks
  // count, order and coordinates together, and a failure prints both lists in readable form.
  std::string pointsText(const QList<QPoint> &points) {
    std::ostringstream out;
    for (const QPoint &p : points) out << "(" << p.x() << "," << p.y() << ")";
    return out.str();
  }

  // One row of the table: the mode and tolerance to set, the input to send, and what the static
  // queries must report afterwards. The last field is the number of bandingComplete signals
  // expected from the steps alone.
  struct FigureCase {
    const char *name;
    Mode mode;
    unsigned int threshold;
    std::vector<Step> steps;
    const char *vertices;
    bool valid;
    bool point;
    int completions;
  };
}


// Completion and validity are separate results. A line click without tolerance still completes
// once but is neither valid nor a point, while the same kind of click with tolerance 2, released
// one pixel away, is both.
TEST_F(RubberBandToolTest, FiguresFromMouseInput) {
  const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
  // Some expected values are derived from the drag. The circle pressed at 20,20 and released at
  // 41,25 has width 21, halved in whole pixels to 10, so centre and radii are (30,30)(40,40) less
  // the centre; the height of 5 plays no part. With Control, a line from 10,10 to 40,15 moves 30
  // across and 5 down, so it keeps y at 10. At 30,30 both distances are 20, and the tie keeps x
  // instead.
  std::vector<FigureCase> cases = {
    {"line drag", RubberBandTool::LineMode, 0,
     {press(10, 10), move(20, 15), move(30, 25), release(30, 25)},
     "(10,10)(30,25)", true, false, 1},
    {"line snapped horizontal with Control", RubberBandTool::LineMode, 0,
     {press(10, 10), move(40, 15, ctrl), release(40, 15, Qt::LeftButton, ctrl)},
     "(10,10)(40,10)", true, false, 1},
    {"line snapped vertical with Control (ties go vertical)", RubberBandTool::LineMode, 0,
     {press(10, 10), move(30, 30, ctrl), release(30, 30, Qt::LeftButton, ctrl)},
     "(10,10)(10,30)", true, false, 1},
    {"line click without threshold", RubberBandTool::LineMode, 0,
     {press(10, 10), release(10, 10)}, "(10,10)(10,10)", false, false, 1},
    {"line click within threshold", RubberBandTool::LineMode, 2,
     {press(10, 10), release(11, 10)}, "(10,10)(11,10)", true, true, 1},
    {"rectangle drag", RubberBandTool::RectangleMode, 0,
     {press(10, 10), move(30, 20), release(50, 30)},
     "(10,10)(50,10)(50,30)(10,30)", true, false, 1},
    {"rectangle dragged up and left", RubberBandTool::RectangleMode, 0,
     {press(50, 30), release(10, 10)}, "(50,30)(10,30)(10,10)(50,10)", true, false, 1},
    {"rectangle click without threshold", RubberBandTool::RectangleMode, 0,
     {press(10, 10), release(10, 10)}, "(10,10)(10,10)(10,10)(10,10)", false, false, 1},
    {"rectangle click with zoom threshold", RubberBandTool::RectangleMode, 2,
     {press(10, 10), release(10, 10)}, "(10,10)(10,10)(10,10)(10,10)", true, true, 1},
    {"rectangle release without press", RubberBandTool::RectangleMode, 0,
     {release(30, 30)}, "", false, false, 1},
    {"circle sized by the horizontal drag", RubberBandTool::CircleMode, 0,
     {press(20, 20), move(30, 22), release(41, 25)}, "(30,30)(40,40)", true, false, 1},
    {"circle dragged up and left", RubberBandTool::CircleMode, 0,
     {press(40, 40), release(20, 35)}, "(30,30)(20,20)", true, false, 1},
    {"circle without width", RubberBandTool::CircleMode, 0,
     {press(20, 20), release(21, 40)}, "(20,20)(20,20)", false, false, 1},
    {"ellipse", RubberBandTool::EllipseMode, 0,
     {press(20, 20), move(30, 30), release(40, 30)}, "(30,25)(40,30)", true, false, 1},
    {"angle of three clicks", RubberBandTool::AngleMode, 0,
     {click(50, 10), click(10, 10), click(10, 50)}, "(50,10)(10,10)(10,50)", true, false, 1},
    {"angle with a repeated vertex", RubberBandTool::AngleMode, 0,
     {click(10, 10), click(10, 10), click(10, 50)}, "(10,10)(10,10)(10,50)", false, false, 1},
    {"rotated rectangle on a horizontal side", RubberBandTool::RotatedRectangleMode, 0,
     {press(10, 10), move(20, 10), release(30, 10), move(25, 40), press(25, 40), release(25, 40)},
     "(10,10)(30,10)(30,40)(10,40)", true, false, 1},
    {"rotated rectangle on a sloped side", RubberBandTool::RotatedRectangleMode, 0,
     {press(10, 10), release(30, 30), move(10, 30), press(10, 30), release(10, 30)},
     "(10,10)(30,30)(20,40)(0,20)", true, false, 1},
    {"rotated rectangle on a vertical side", RubberBandTool::RotatedRectangleMode, 0,
     {press(10, 10), release(10, 30), press(40, 25), release(40, 25)},
     "(10,10)(10,30)(40,30)(40,10)", true, false, 1},
    {"rotated rectangle whose first side is one click", RubberBandTool::RotatedRectangleMode, 0,
     {press(10, 10), release(10, 10), press(30, 30), release(30, 30)},
     "(10,10)(10,10)(30,10)(30,10)", false, false, 1},
    {"polygon of clicks closed by a double click", RubberBandTool::PolygonMode, 0,
     {click(10, 10), click(60, 10), doubleClick(35, 50)}, "(10,10)(60,10)(35,50)", true, false, 1},
    {"polygon drawn by dragging", RubberBandTool::PolygonMode, 0,
     {press(10, 10), move(40, 10), move(40, 10), move(40, 40), release(40, 40),
      doubleClick(40, 40)}, "(10,10)(40,10)(40,40)", true, false, 1},
    {"polygon crossing itself", RubberBandTool::PolygonMode, 0,
     {click(10, 10), click(50, 50), click(50, 10), doubleClick(10, 50)},
     "(10,10)(50,50)(50,10)(10,50)", false, false, 1},
    {"segmented line", RubberBandTool::SegmentedLineMode, 0,
     {click(10, 10), click(30, 20), doubleClick(50, 10)}, "(10,10)(30,20)(50,10)", true, false, 1},
    {"right button ignored", RubberBandTool::LineMode, 0,
     {press(10, 10, Qt::RightButton), move(20, 20), release(30, 30, Qt::RightButton)},
     "", false, false, 0},
  };

  for (const FigureCase &c : cases) {
    SCOPED_TRACE(c.name);
    // Neighbouring rows often use the same mode, so the loop relies on enable discarding the
    // previous figure even when the mode does not change.
    RubberBandTool::enable(c.mode);
    // Set for each row, zero included, because a row with tolerance 2 is followed by rows that
    // expect clicks to be invalid.
    RubberBandTool::allowPoints(c.threshold);
    // Created after enable and anew for each row, so it counts only what the steps emit.
    QSignalSpy complete(RubberBandTool::getInstance(), &RubberBandTool::bandingComplete);
    apply(area(), c.steps);
    EXPECT_EQ(pointsText(RubberBandTool::getVertices()), c.vertices);
    EXPECT_EQ(RubberBandTool::isValid(), c.valid);
    EXPECT_EQ(RubberBandTool::isPoint(), c.point);
    // Tells ignored input from a degenerate figure. The right button row expects 0, whereas a
    // circle without width expects 1 although it is invalid.
    EXPECT_EQ(complete.count(), c.completions);
  }
}

TEST_F(RubberBandToolTest, FiguresWhileDrawing) {
  // Segmented line: valid from the first press, the live mouse location being the second vertex.
  RubberBandTool::enable(RubberBandTool::SegmentedLineMode);
  QSignalSpy measure(RubberBandTool::getInstance(), &RubberBandTool::measureChange);
  apply(area(), {press(10, 10)});
  EXPECT_TRUE(RubberBandTool::isValid());
  apply(area(), {release(10, 10), move(25, 30)});
  EXPECT_EQ(pointsText(RubberBandTool::getVertices()), "(10,10)(25,30)");
  // The spy has been listening since before the press, so this is the total for press, release and
  // move together.
  EXPECT_EQ(measure.count(), 1);

  // A rectangle being dragged has its four corners from the mouse location.
  RubberBandTool::enable(RubberBandTool::RectangleMode);
  // There is no release, so only the pressed corner is fixed. The opposite corner is the mouse at
  // 15,25, and the other two mix the coordinates of both: 15,5 and 5,25.
  apply(area(), {press(5, 5), move(15, 25)});
  EXPECT_EQ(pointsText(RubberBandTool::getVertices()), "(5,5)(15,5)(15,25)(5,25)");

  // An angle before its third click: two stored vertices and the mouse.
  RubberBandTool::enable(RubberBandTool::AngleMode);
  // Listens before the first click, so the zero below covers both clicks and the move, and the
  // later count of one belongs to the third click alone.
  QSignalSpy complete(RubberBandTool::getInstance(), &RubberBandTool::bandingComplete);
  apply(area(), {click(21, 1), click(1, 1), move(1, 21)});
  EXPECT_EQ(pointsText(RubberBandTool::getVertices()), "(21,1)(1,1)(1,21)");
  EXPECT_EQ(complete.count(), 0);
  // The next release after a finished angle starts a new one.
  apply(area(), {click(1, 21), click(7, 7)});
  EXPECT_EQ(complete.count(), 1);
  // The three old vertices are gone, and a lone first vertex is reported once, without the mouse
  // location added behind it.
  EXPECT_EQ(pointsText(RubberBandTool::getVertices()), "(7,7)");
}

TEST_F(RubberBandToolTest, ResetsAndButtons) {
  RubberBandTool::enable(RubberBandTool::LineMode);
  // Created after the first enable, so a change into line mode from whatever was set before is not
  // counted.
  QSignalSpy modes(RubberBandTool::getInstance(), &RubberBandTool::modeChanged);

  // Escape and zooming discard a figure being drawn.
  apply(area(), {press(10, 10), move(30, 30)});
  // The slot is called directly, so this covers what it does to the figure and not the delivery of
  // a key event.
  RubberBandTool::getInstance()->escapeKeyPress();
  EXPECT_TRUE(RubberBandTool::getVertices().isEmpty());
  apply(area(), {press(10, 10), move(30, 30)});
  // Vertices are kept in viewport pixels, so after a zoom the old ones would lie over a different
  // part of the image. The scale stays at 2 for the rest of the test, which does not matter to
  // steps given in widget pixels.
  vp->setScale(2.0);
  EXPECT_TRUE(RubberBandTool::getVertices().isEmpty());
  apply(area(), {press(10, 10), move(30, 30)});
  RubberBandTool::clear();
  EXPECT_TRUE(RubberBandTool::getVertices().isEmpty());

  // Enabling the mode already set resets the figure without modeChanged.
  apply(area(), {press(10, 10), release(30, 30)});
  RubberBandTool::enable(RubberBandTool::LineMode);
  EXPECT_TRUE(RubberBandTool::getVertices().isEmpty());
  EXPECT_EQ(modes.count(), 0);
  RubberBandTool::enable(RubberBandTool::PolygonMode);
  EXPECT_EQ(modes.count(), 1);
  EXPECT_EQ(RubberBandTool::getMode(), RubberBandTool::PolygonMode);

  // The right button draws after allowAllClicks, until the next enable; the
  // stored button carries the modifier bits.
  RubberBandTool::enable(RubberBandTool::LineMode);
  apply(area(), {press(10, 10, Qt::RightButton, Qt::ShiftModifier)});
  // The press was not allowed to draw, yet its button is recorded. The expected value is the
  // button bit 0x2 combined with the Shift bit 0x02000000, which is no single enumerator, hence
  // the comparison as integers.
  EXPECT_EQ((int) RubberBandTool::mouseButton(), (int) Qt::RightButton | (int) Qt::ShiftModifier);
  RubberBandTool::allowAllClicks();
  apply(area(), {press(10, 10, Qt::RightButton), release(40, 10, Qt::RightButton)});
  EXPECT_EQ(pointsText(RubberBandTool::getVertices()), "(10,10)(40,10)");
  RubberBandTool::enable(RubberBandTool::LineMode);
  apply(area(), {press(10, 10, Qt::RightButton), release(40, 10, Qt::RightButton)});
  EXPECT_TRUE(RubberBandTool::getVertices().isEmpty());

  // Disabled, the rubber band sees no input at all.
  RubberBandTool::disable();
  apply(area(), {press(10, 10), release(40, 10)});
  // The list was already empty before these steps, so a vertex found here could only come from
  // input that reached the disabled tool.
  EXPECT_TRUE(RubberBandTool::getVertices().isEmpty());
}

TEST_F(RubberBandToolTest, RectangleAndItsError) {
  RubberBandTool::enable(RubberBandTool::RectangleMode);
  apply(area(), {press(50, 30), release(10, 10)});
  QRect r = RubberBandTool::rectangle();
  // The drag ran up and to the left, from 50,30 to 10,10, but the rectangle comes back with its
  // upper left corner first and positive sizes. QRect defines right as left + width - 1, so 10 +
  // 40 - 1 gives 49, one less than the drawn corner at 50.
  EXPECT_EQ(r, QRect(10, 10, 40, 20));
  EXPECT_EQ(r.right(), 49);
  EXPECT_EQ(r.bottom(), 29);

  // Outside rectangle mode the box reports the programmer error and the rectangle is empty.
  RubberBandTool::enable(RubberBandTool::LineMode);
  apply(area(), {press(10, 10), release(40, 40)});
  GuiTest::Shown shown;
  // Must exist before rectangle() is called, because the error box is modal and would hold the
  // call until someone answers it. The title and text are collected in shown, which is declared
  // first so that it outlives the answer.
  GuiTest::ModalAnswer answer(GuiTest::ModalAnswer::button("OK", &shown));
  QRect none = RubberBandTool::rectangle();
  EXPECT_TRUE(answer.answered());
  EXPECT_EQ(shown.title, "Error");
  EXPECT_EQ(shown.text, "**PROGRAMMER ERROR** Invalid Rectangle");
  EXPECT_EQ(none.topLeft(), QPoint(0, 0));
  // With left at 0, a right edge of -1 means a width of -1 - 0 + 1 = 0.
  EXPECT_EQ(none.right(), -1);
  EXPECT_EQ(none.bottom(), -1);
}

// The angle is measured at the second click, between the directions to the first and the third.
// For the first triple these are (40,0) and (0,40), whose product is 0, giving a right angle in
// radians. The last triple is a straight line and gives pi.
TEST_F(RubberBandToolTest, AnglesAgreeWithNumpy) {
  const std::vector<std::vector<QPoint> > triples = {
    {{50, 10}, {10, 10}, {10, 50}}, {{50, 10}, {10, 10}, {60, 60}}, {{0, 30}, {20, 20}, {40, 30}},
    {{40, 20}, {20, 20}, {0, 21}}, {{5, 40}, {30, 30}, {31, 2}}, {{10, 10}, {40, 40}, {70, 70}}};
  std::string script = "import numpy as np\n";
  std::vector<double> ours;
  for (const auto &t : triples) {
    RubberBandTool::enable(RubberBandTool::AngleMode);
    apply(area(), {click(t[0].x(), t[0].y()), click(t[1].x(), t[1].y()), click(t[2].x(), t[2].y())});
    // Stops at once if the clicks did not yield a whole angle, so that a failure in input handling
    // is not reported as wrong arithmetic.
    ASSERT_EQ(RubberBandTool::getVertices().size(), 3);
    ours.push_back(RubberBandTool::getAngle());
    // Adds one calculation per triple to a single script, with both vectors taken from the middle
    // vertex. The clip keeps rounding from pushing the cosine outside -1 to 1, where arccos gives
    // nan, and repr prints enough digits to recover the exact double.
    script += "a = np.array([" + std::to_string(t[0].x() - t[1].x()) + "," +
              std::to_string(t[0].y() - t[1].y()) + "], float); b = np.array([" +
              std::to_string(t[2].x() - t[1].x()) + "," + std::to_string(t[2].y() - t[1].y()) +
              "], float)\nprint(repr(float(np.arccos(np.clip(a @ b / np.linalg.norm(a) / "
              "np.linalg.norm(b), -1, 1)))))\n";
  }
  std::istringstream peer(OrvaTest::python(script));
  for (double angle : ours) {
    double expected;
    // Results are read in the order the triples were added. If the script printed too few, this
    // stops before expected is compared without a value.
    ASSERT_TRUE(peer >> expected);
    EXPECT_NEAR(angle, expected, 1e-12);
  }
  RubberBandTool::enable(RubberBandTool::LineMode);
  apply(area(), {press(10, 10), release(40, 40)});
  // Outside angle mode the query answers 0.0 instead of failing.
  EXPECT_EQ(RubberBandTool::getAngle(), 0.0);
  EXPECT_EQ(RubberBandTool::getArea(), 0.0);
}

// Each figure is drawn with the mouse, written as WKT and compared in shapely with the same figure
// built there independently. The bow tie is in the table because it crosses itself: shapely calls
// it invalid, so the tool must return no geometry.
TEST_F(RubberBandToolTest, GeometriesAgreeWithShapely) {
  struct Shape {
    const char *name;
    Mode mode;
    std::vector<Step> steps;
    const char *peer;  // a shapely expression of the same figure
  };
  // The curved peers are a unit circle scaled by the half axes. The ellipse dragged from 20,20 to
  // 60,40 has its centre at 40,30 and half axes 20 and 10. With 512 segments per quarter the peer
  // is much finer than the tolerance below.
  std::vector<Shape> shapes = {
    {"triangle", RubberBandTool::PolygonMode, {click(10, 10), click(60, 10), doubleClick(35, 50)},
     "Polygon([(10,10),(60,10),(35,50)])"},
    {"bow tie", RubberBandTool::PolygonMode,
     {click(10, 10), click(50, 50), click(50, 10), doubleClick(10, 50)},
     "Polygon([(10,10),(50,50),(50,10),(10,50)])"},
    {"rectangle", RubberBandTool::RectangleMode, {press(10, 10), release(50, 30)},
     "box(10,10,50,30)"},
    {"rotated rectangle", RubberBandTool::RotatedRectangleMode,
     {press(10, 10), release(30, 30), press(10, 30), release(10, 30)},
     "Polygon([(10,10),(30,30),(20,40),(0,20)])"},
    {"circle", RubberBandTool::CircleMode, {press(20, 20), release(41, 25)},
     "scale(Point(30,30).buffer(1, 512), 10, 10)"},
    {"ellipse", RubberBandTool::EllipseMode, {press(20, 20), release(60, 40)},
     "scale(Point(40,30).buffer(1, 512), 20, 10)"},
    {"line", RubberBandTool::LineMode, {press(10, 10), release(40, 50)},
     "LineString([(10,10),(40,50)])"},
    {"segmented line", RubberBandTool::SegmentedLineMode,
     {click(10, 10), click(30, 20), doubleClick(50, 10)},
     "LineString([(10,10),(30,20),(50,10)])"},
    {"angle", RubberBandTool::AngleMode, {click(50, 10), click(10, 10), click(10, 50)},
     "MultiLineString([[(50,10),(10,10)],[(10,10),(10,50)]])"},
  };

  geos::io::WKTWriter writer;
  std::string script =
    "from shapely import wkt\nfrom shapely.geometry import *\nfrom shapely.affinity import scale\n";
  std::vector<std::string> names;
  for (const Shape &s : shapes) {
    RubberBandTool::enable(s.mode);
    apply(area(), s.steps);
    // The caller owns the returned geometry, and it may be null.
    std::unique_ptr<geos::geom::Geometry> g(RubberBandTool::geometry());
    // A null geometry becomes an empty string. The Python conditional then picks None without
    // evaluating wkt.loads, so missing geometries do not break the script for the other shapes.
    std::string ours = g ? writer.write(g.get()) : "";
    names.push_back(s.name);
    // Prints: peer valid, ours present, and for areas the relative difference.
    script += "p = " + std::string(s.peer) + "\n" +
              "o = wkt.loads('" + ours + "') if '" + ours + "' else None\n"
              "d = 0.0 if o is None or p.area == 0 else p.symmetric_difference(o).area / p.area\n"
              "l = 0.0 if o is None or p.length == 0 else abs(p.length - o.length) / p.length\n"
              "print(int(p.is_valid), int(o is not None), repr(d), repr(l))\n";
  }
  std::istringstream peer(OrvaTest::python(script));
  for (const std::string &name : names) {
    SCOPED_TRACE(name);
    int peerValid, oursPresent;
    double areaDifference, lengthDifference;
    ASSERT_TRUE(peer >> peerValid >> oursPresent >> areaDifference >> lengthDifference);
    // Presence must match the peer's validity in both directions: a missing valid figure fails
    // just as a returned invalid one does.
    EXPECT_EQ(oursPresent, peerValid);
    if (oursPresent) {
      // The symmetric difference also catches a figure of the right size in the wrong place. One
      // percent leaves room for curves made of straight sides: a regular polygon of 36 sides
      // inscribed in a circle lacks about 0.5 percent of its area. Lines have no area, so for them
      // only the length check counts.
      EXPECT_LT(areaDifference, 0.01);
      EXPECT_LT(lengthDifference, 0.01);
    }
  }

  // No geometry for a vertex count that does not fit the mode or a zero axis.
  RubberBandTool::enable(RubberBandTool::PolygonMode);
  apply(area(), {click(10, 10), doubleClick(30, 10)});
  EXPECT_EQ(RubberBandTool::geometry(), nullptr);
  RubberBandTool::enable(RubberBandTool::EllipseMode);
  // The drag goes straight down, so the horizontal axis is zero while the vertical one is not.
  apply(area(), {press(10, 10), release(10, 40)});
  EXPECT_EQ(RubberBandTool::geometry(), nullptr);
}

TEST_F(RubberBandToolTest, CalculatesRectangleCorners) {
  struct Corners {
    QPoint p1, p2, mouse, third, fourth;
  };
  // The first two corners fix one side, and the mouse only sets how far the opposite side lies
  // from it. For slope 1/3 the mouse is (-29,10) from the second corner; the part of that at right
  // angles to the side is (-5.9,17.7). Added to 30,10 it gives 24.1,27.7, cut to 24,27. Added to
  // 0,0 it gives -5.9,17.7, cut to -5,17, where rounding down would give -6.
  std::vector<Corners> cases = {
    {{10, 10}, {30, 10}, {25, 40}, {30, 40}, {10, 40}},   // horizontal first side
    {{10, 10}, {10, 30}, {40, 25}, {40, 30}, {40, 10}},   // vertical first side
    {{10, 10}, {10, 10}, {40, 25}, {40, 10}, {40, 10}},   // one point
    {{10, 10}, {30, 30}, {10, 30}, {20, 40}, {0, 20}},    // slope 1
    {{0, 0}, {20, 10}, {0, 20}, {12, 26}, {-8, 16}},      // slope 1/2
    {{0, 0}, {30, 10}, {1, 20}, {24, 27}, {-5, 17}},      // slope 1/3, truncated toward zero
  };
  for (const Corners &c : cases) {
    // The third argument works both ways: it carries the mouse position in and the third corner
    // out, so it is filled again for each case.
    QPoint third = c.mouse, fourth;
    RubberBandTool::calcRectCorners(c.p1, c.p2, third, fourth);
    EXPECT_EQ(third, c.third) << pointsText({c.p1, c.p2, c.mouse});
    EXPECT_EQ(fourth, c.fourth) << pointsText({c.p1, c.p2, c.mouse});
  }
}

TEST_F(RubberBandToolTest, PaintsOnTheCurrentViewport) {
  RubberBandTool::enable(RubberBandTool::PolygonMode);
  apply(area(), {click(20, 20), click(120, 30), click(90, 110), move(40, 100)});
  QImage drawn = area()->grab().toImage();
  GuiTest::screenshot(vp, "rubberband-polygon-drawing");
  // Segments of the polygon in red over the picture, the live side to the mouse too.
  EXPECT_EQ(drawn.pixelColor(70, 25), QColor(255, 0, 0));
  EXPECT_EQ(drawn.pixelColor(65, 105), QColor(255, 0, 0));

  // Another viewport that is not linked shows nothing of the figure.
  Cube second;
  second.open(cube.getFilename(), "r");
  MdiCubeViewport *other = workspace->addCubeViewport(&second);
  ASSERT_TRUE(loaded(other));
  // Names the viewport the figure belongs to, since a second one has just been added and the check
  // below is about the viewport that is not current.
  RubberBandTool::getInstance()->setCubeViewport(vp);
  RubberBandTool::enable(RubberBandTool::LineMode);
  apply(area(), {press(10, 10), release(10, 50)});
  QImage elsewhere = other->viewport()->grab().toImage();
  EXPECT_NE(elsewhere.pixelColor(10, 30), QColor(255, 0, 0));
  // Linked with the current viewport, it shows the figure as well.
  other->setLinked(true);
  vp->setLinked(true);
  // No new input is sent. The grab renders the widget again, so the finished line must appear from
  // the link state alone, and both viewports have been linked by now.
  QImage linked = other->viewport()->grab().toImage();
  EXPECT_EQ(linked.pixelColor(10, 30), QColor(255, 0, 0));
}

TEST_F(RubberBandToolTest, PaintsEachFigure) {
  // Looks for pure red in the 3 by 3 block around a point, which forgives a line that lands one
  // pixel off. For the points that must be clear this works the other way: they need at least two
  // pixels of distance from any drawn line.
  auto red = [](const QImage &img, int x, int y) {
    for (int dy = -1; dy <= 1; dy++) {
      for (int dx = -1; dx <= 1; dx++) {
        if (img.pixelColor(x + dx, y + dy) == QColor(255, 0, 0)) return true;
      }
    }
    return false;
  };
  struct Paint {
    const char *name;
    Mode mode;
    unsigned int threshold;
    std::vector<Step> steps;
    std::vector<QPoint> drawn, clear;
  };
  // The clear points rule out likely wrong drawings. For the cross at 40,40 they lie straight
  // above and to the left, so a plus sign fails. For the circle, 21,21 is by the corner of its
  // bounding box. For the open line, 35,30 and 30,26 lie on the closing side it must not have. For
  // the rotated rectangle, 46,25 is next to 47,25, the middle of a side drawn to the mouse itself
  // instead of to the computed corner at 50,40.
  std::vector<Paint> cases = {
    {"rectangle click as a cross", RubberBandTool::RectangleMode, 2, {press(40, 40), release(40, 40)},
     {{32, 32}, {48, 48}, {32, 48}, {48, 32}}, {{40, 32}, {32, 40}}},
    {"line click as a cross", RubberBandTool::LineMode, 2, {press(40, 40), release(40, 40)},
     {{33, 33}, {47, 33}}, {{40, 33}}},
    {"rectangle while dragged", RubberBandTool::RectangleMode, 0, {press(10, 10), move(50, 30)},
     {{30, 10}, {50, 20}, {30, 30}, {10, 20}}, {{30, 20}}},
    {"finished rectangle", RubberBandTool::RectangleMode, 0, {press(10, 10), release(50, 30)},
     {{30, 10}, {50, 20}, {30, 30}, {10, 20}}, {{30, 20}}},
    {"circle", RubberBandTool::CircleMode, 0, {press(20, 20), release(41, 25)},
     {{30, 20}, {20, 30}, {40, 30}, {30, 40}}, {{30, 30}, {21, 21}}},
    {"finished polygon closes", RubberBandTool::PolygonMode, 0,
     {click(10, 10), click(60, 10), click(60, 50), doubleClick(10, 50)},
     {{35, 10}, {60, 30}, {35, 50}, {10, 30}}, {{35, 30}}},
    {"segmented line stays open", RubberBandTool::SegmentedLineMode, 0,
     {click(10, 10), click(60, 10), doubleClick(60, 50)}, {{35, 10}, {60, 30}}, {{35, 30}, {30, 26}}},
    {"angle", RubberBandTool::AngleMode, 0, {click(60, 10), click(10, 10), click(10, 60)},
     {{35, 10}, {10, 35}}, {{35, 35}}},
    {"rotated rectangle while its last side follows the mouse", RubberBandTool::RotatedRectangleMode, 0,
     {press(10, 10), release(50, 10), move(44, 40)},
     {{30, 10}, {50, 25}, {30, 40}, {10, 25}}, {{30, 25}, {46, 25}}},
  };
  for (const Paint &c : cases) {
    SCOPED_TRACE(c.name);
    RubberBandTool::enable(c.mode);
    RubberBandTool::allowPoints(c.threshold);
    apply(area(), c.steps);
    // Grabbed while this row's mode and tolerance still hold, since the next enable discards the
    // figure and a click is drawn as a cross only in the rows with a tolerance.
    QImage img = area()->grab().toImage();
    for (QPoint p : c.drawn) EXPECT_TRUE(red(img, p.x(), p.y())) << p.x() << "," << p.y();
    for (QPoint p : c.clear) EXPECT_FALSE(red(img, p.x(), p.y())) << p.x() << "," << p.y();
  }
}
