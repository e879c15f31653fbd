/*
 * Tests the grid tool from its fields to the drawn lines. The fixture types texts into the tool
 * bar, clicks the real Draw Grid button and maps the resulting line items back to latitudes and
 * longitudes, so that tests can compare them with the lattice expected from base and increment.
 * One test has pyproj do that mapping, independently of the program's own projection code. Others
 * cover refused input, redrawing, and saving and restoring the project object. The window tests at
 * the end measure whether the fields show their values whole, once in this process and once in a
 * child on an Xvfb display.
 */
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QAction>
#include <QGraphicsLineItem>
#include <QGraphicsScene>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>

#include "GridGraphicsItem.h"
#include "iException.h"
#include "MosaicGridTool.h"
#include "MosaicMainWindow.h"
#include "MosaicToolTestSupport.h"
#include "OrvaTestSupport.h"
#include "Projection.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
#include "SettingsTestSupport.h"
#include "XvfbDisplay.h"

using namespace Orva;

namespace {

  //! Ground ends of a segment, in the projection's ground coordinates (degrees).
  struct Segment { double lat0, lon0, lat1, lon1; };

  // Fixture around the scene's own grid tool. Tests that draw call useProjection first, since
  // drawing without a projection throws.
  class MosaicGridToolTest : public OrvaTest::MosaicToolScene {
    protected:
      // The assertions stop a test early, because the helpers below use the tool and its first
      // field without checking them.
      void SetUp() override {
        grid = tool<MosaicGridTool>();
        ASSERT_NE(nullptr, grid);
        ASSERT_NE(nullptr, grid->fields()[0]);
      }

      // Sets as many fields as there are texts, from the first on; the list must not hold more
      // than five. Nothing is redrawn until draw() is called.
      void setFields(QStringList texts) {
        for (int i = 0; i < texts.size(); i++) grid->fields()[i]->setText(texts[i]);
      }

      // Returns the message box that the click brought up; an empty title means that none appeared
      // and the input was accepted.
      GuiTest::Shown draw() {
        // The tool bar's buttons work while the tool is active and its bar shown.
        grid->activate(true);
        return OrvaTest::withBox([this] {
          button(grid->fields()[0], "Draw Grid")->click();
        });
      }

      // Empty without a grid. A child that is no line item would come back as null, and callers
      // use the entries unchecked, so the grid's children must all be lines.
      QList<QGraphicsLineItem *> segments() {
        QList<QGraphicsLineItem *> lines;
        if (!grid->grid()) return lines;
        for (QGraphicsItem *child : grid->grid()->childItems()) {
          lines << dynamic_cast<QGraphicsLineItem *>(child);
        }
        return lines;
      }

      //! The segments' ends mapped back to the ground by the scene's projection.
      std::vector<Segment> groundSegments() {
        Projection *p = scene().getProjection();
        std::vector<Segment> out;
        for (QGraphicsLineItem *line : segments()) {
          Segment s;
          // The scene's y axis points down and the projection's up, hence the minus sign.
          // SetCoordinate stores its result in the projection, so the first end must be read out
          // before the second is set.
          EXPECT_TRUE(p->SetCoordinate(line->line().p1().x(), -line->line().p1().y()));
          s.lat0 = p->Latitude();
          s.lon0 = p->Longitude();
          EXPECT_TRUE(p->SetCoordinate(line->line().p2().x(), -line->line().p2().y()));
          s.lat1 = p->Latitude();
          s.lon1 = p->Longitude();
          out.push_back(s);
        }
        return out;
      }

      //! The latitudes of the constant-latitude lines and their segment counts.
      std::map<double, int> latitudeLines() {
        std::map<double, int> lines;
        for (Segment const &s : groundSegments()) {
          // A segment belongs to a latitude line when both ends agree within 1e-9 degrees.
          // Rounding the key to six decimals gathers segments of one line despite tiny
          // differences: 44.9999999 and 45.0000001 both count under 45.
          if (std::fabs(s.lat0 - s.lat1) < 1e-9) lines[std::round(s.lat0 * 1e6) / 1e6]++;
        }
        return lines;
      }

      // The same for lines of constant longitude. A line without segments has no entry, so the
      // size of the map counts only lines really drawn.
      std::map<double, int> longitudeLines() {
        std::map<double, int> lines;
        for (Segment const &s : groundSegments()) {
          if (std::fabs(s.lon0 - s.lon1) < 1e-9) lines[std::round(s.lon0 * 1e6) / 1e6]++;
        }
        return lines;
      }

      // Counts in the scene itself and not through the tool's pointer, so a grid the tool had
      // dropped without removing it would still be found.
      int gridsInScene() {
        int count = 0;
        for (QGraphicsItem *item : scene().getScene()->items()) {
          if (dynamic_cast<GridGraphicsItem *>(item)) count++;
        }
        return count;
      }

      MosaicGridTool *grid = nullptr;
  };
}

TEST_F(MosaicGridToolTest, ActionAndToolBar) {
  QAction *action = grid->getPrimaryAction();
  EXPECT_EQ("Grid (g)", action->toolTip());
  EXPECT_EQ(QKeySequence(Qt::Key_G), action->shortcut());
  EXPECT_TRUE(action->text().isEmpty());
  EXPECT_FALSE(action->icon().isNull());
  EXPECT_TRUE(action->whatsThis().endsWith("<p><b>Shortcut:</b>  g</p> "));

  // The label order matters beyond this check: the third label found is taken below as the one for
  // the latitude increment.
  QWidget *bar = grid->fields()[0]->parentWidget();
  QStringList labels;
  for (QLabel *label : bar->findChildren<QLabel *>()) labels << label->text();
  EXPECT_EQ(QStringList({"Base Latitude", "Base Longitude", "Latitude Increment",
                         "Longitude Increment", "Grid Line Density"}), labels);
  QStringList initial;
  for (QLineEdit *field : grid->fields()) initial << field->text();
  EXPECT_EQ(QStringList({"0", "0", "45", "45", "10000"}), initial);
  EXPECT_EQ("Delete the  displayed map grid from the 'mosaic scene.'",
            button(grid->fields()[0], "Clear Grid")->whatsThis());
  EXPECT_TRUE(bar->findChildren<QLabel *>()[2]->whatsThis().contains(
      "A latitude increment of 45 will result in a line at latitude = -90, -45, 0, 45, 90"));
}

// With base 0 and steps of 45 the full range gives 5 latitudes (-90 to 90) and 9 longitudes (0 to
// 360, both ends counted), 14 lines in all.
TEST_F(MosaicGridToolTest, DefaultGridAgainstPyproj) {
  useProjection(-90, 90, 0, 360, "Equirectangular", "360");
  pair.add({displays.mapCube("a.cub", "MULTIPOLYGON (((10 10, 10 40, 60 40, 60 10, 10 10)))"),
            displays.mapCube("b.cub", "MULTIPOLYGON (((100 -30, 100 0, 150 0, 150 -30, 100 -30)))")});
  EXPECT_EQ("", draw().title);
  ASSERT_NE(nullptr, grid->grid());
  // The highest possible z value keeps the grid above the footprints.
  EXPECT_EQ(DBL_MAX, grid->grid()->zValue());
  EXPECT_EQ(grid->grid()->calcRect(), grid->grid()->rect());
  EXPECT_EQ(grid->grid()->rect(), grid->grid()->boundingRect());

  // Every segment end, inverse-projected by pyproj, lies on a grid line.
  std::ostringstream points;
  // Seventeen digits carry a double through text unchanged. The default six would round a
  // coordinate near 10669445 to steps of 100, far too coarse for the 1e-9 degree comparisons in
  // the script.
  points.precision(17);
  for (QGraphicsLineItem *line : segments()) {
    // A pen of width 0 is cosmetic in Qt: one pixel wide at any zoom.
    EXPECT_EQ(0.0, line->pen().widthF());
    points << line->line().x1() << " " << -line->line().y1() << " "
           << line->line().x2() << " " << -line->line().y2() << "\n";
  }
  OrvaTest::TempDir dir;
  OrvaTest::writeFile(dir.file("segments.txt"), points.str());
  // The +over option stops pyproj from wrapping longitudes, so 0 and 360 stay two lines. The
  // script prints seven values, which the reads below take in the same order.
  std::string out = OrvaTest::python(
      "import numpy as np, pyproj\n"
      "s = np.loadtxt('" + dir.file("segments.txt") + "')\n"
      "t = pyproj.Transformer.from_crs('+proj=eqc +R=3396190 +lon_0=180 +lat_ts=0 +over',\n"
      "    '+proj=longlat +R=3396190 +over', always_xy=True)\n"
      "lon0, lat0 = t.transform(s[:, 0], s[:, 1])\n"
      "lon1, lat1 = t.transform(s[:, 2], s[:, 3])\n"
      "lat_line = np.abs(lat0 - lat1) < 1e-9\n"
      "lon_line = np.abs(lon0 - lon1) < 1e-9\n"
      "lats = sorted(set(np.round(lat0[lat_line], 9)))\n"
      "lons = sorted(set(np.round(lon0[lon_line & ~lat_line], 9)))\n"
      "on_lattice = all(abs(v - round(v / 45) * 45) < 1e-9 for v in lats + lons)\n"
      "counts = [int(np.sum(lat_line & (np.round(lat0, 9) == v))) for v in lats]\n"
      "print(len(lats), len(lons), on_lattice, min(counts), max(counts),\n"
      "      int(np.sum(lat_line | lon_line)), len(s))\n");
  std::istringstream read(out);
  int nLat, nLon, minCount, maxCount, onLine, total;
  std::string lattice;
  read >> nLat >> nLon >> lattice >> minCount >> maxCount >> onLine >> total;
  EXPECT_EQ(5, nLat) << out;
  EXPECT_EQ(9, nLon) << out;
  EXPECT_EQ("True", lattice) << out;
  // 10000 / 14 + 1 = 715 steps per line; the clamped last step may add one.
  EXPECT_GE(minCount, 715) << out;
  EXPECT_LE(maxCount, 716) << out;
  // Every segment must run along a latitude or a longitude; a slanted one would make the two
  // numbers differ.
  EXPECT_EQ(total, onLine) << out;

  GuiTest::screenshot(&scene(), "grid-default-over-footprints");
}

// Lines lie at the base plus whole multiples of the increment, cut to the range. From base 10 in
// steps of 45 that gives -80, -35, 10 and 55, while -125 and 100 fall outside.
TEST_F(MosaicGridToolTest, TheGridKeepsToTheBaseLattice) {
  struct Case {
    double minLat, maxLat;
    QStringList fields;
    std::set<double> lats;
    size_t lonLineCount;
  };
  std::vector<Case> cases = {
    {-90, 90, {"10", "0", "45", "45", "10000"}, {-80, -35, 10, 55}, 9},
    // A base outside the range still lands on its lattice inside it.
    {-90, 90, {"55", "405", "45", "45", "10000"}, {-80, -35, 10, 55}, 9},
    // No lattice latitude within 12 to 20: one line at 45, longitude lines without segments.
    {12, 20, {"0", "0", "45", "45", "10000"}, {45}, 0},
  };
  for (Case const &c : cases) {
    useProjection(c.minLat, c.maxLat, 0, 360, "Equirectangular", "360");
    setFields(c.fields);
    draw();
    ASSERT_NE(nullptr, grid->grid());
    std::set<double> lats;
    // Exact comparison of doubles works here because latitudeLines has already rounded its keys.
    for (auto const &line : latitudeLines()) lats.insert(line.first);
    EXPECT_EQ(c.lats, lats) << c.fields.join(" ").toStdString();
    EXPECT_EQ(c.lonLineCount, longitudeLines().size()) << c.fields.join(" ").toStdString();
  }

  // A density of 1: every line is one chord from its start to its end.
  useProjection(-90, 90, 0, 360, "Equirectangular", "360");
  // By the same formula as for the default density, 1 / 14 + 1 is 1 step in whole numbers, so the
  // 14 lines make 14 segments.
  setFields({"0", "0", "45", "45", "1"});
  draw();
  EXPECT_EQ(14, segments().size());
}

// The second draw must replace the first grid, and a change of projection must redraw it without a
// click.
TEST_F(MosaicGridToolTest, RedrawingReplacesTheGridAndFollowsTheProjection) {
  useProjection(-90, 90, -180, 180);
  draw();
  draw();
  EXPECT_EQ(1, gridsInScene());
  // Sum of the distances of the segments' starts from the central x = 0, a single number that
  // shrinks when lines move inwards.
  auto spread = [this] {
    double sum = 0;
    for (QGraphicsLineItem *line : segments()) sum += std::fabs(line->line().x1());
    return sum;
  };
  double before = spread();

  useProjection(-90, 90, -180, 180, "Sinusoidal");
  ASSERT_NE(nullptr, grid->grid());
  EXPECT_EQ(1, gridsInScene());
  // Sinusoidal lines draw closer together away from the equator.
  EXPECT_LT(spread(), 0.9 * before);

  button(grid->fields()[0], "Clear Grid")->click();
  EXPECT_EQ(nullptr, grid->grid());
  EXPECT_EQ(0, gridsInScene());
  // Cleared, the grid no longer follows the projection.
  useProjection(-90, 90, -180, 180);
  EXPECT_EQ(nullptr, grid->grid());
}

// Several cases break more than one field to show that only the first in tool-bar order is
// reported: 91, abc, 0, 0, 0 names the base latitude alone.
TEST_F(MosaicGridToolTest, FieldsAreCheckedInOrderBeforeAnythingIsTraced) {
  useProjection(-90, 90, -180, 180);
  struct Case { QStringList fields; QString message; };
  std::vector<Case> cases = {
    {{"91", "abc", "0", "0", "0"}, "Base Latitude value must be in the range -90 to 90"},
    {{"", "0", "45", "45", "10"}, "Base Latitude value must be in the range -90 to 90"},
    {{"0", "x", "0", "45", "10"}, "Base Longitude value must be a double"},
    {{"0", "0", "181", "45", "10"}, "Latitude increment must be in the range 0 to 180"},
    {{"0", "0", "0", "0", "10"}, "Latitude increment must be in the range 0 to 180"},
    {{"0", "0", "45", "y", "10"}, "Longitude increment must be a double"},
    {{"0", "0", "45", "0", "10"}, "Longitude increment must be greater than 0"},
    {{"0", "0", "45", "-5", "0"}, "Longitude increment must be greater than 0"},
    {{"0", "0", "45", "45", "0"}, "Density must be a non-zero positive integer"},
    {{"0", "0", "45", "45", "2.5"}, "Density must be a non-zero positive integer"},
    {{"0", "0", "45", "45", "1000001"}, "Density must not exceed 1000000"},
  };
  for (Case const &c : cases) {
    // A valid grid is drawn first, so that the null pointer checked after the refusal proves the
    // old grid was removed and not merely that none was made.
    draw();
    ASSERT_NE(nullptr, grid->grid());
    setFields(c.fields);
    GuiTest::Shown shown = draw();
    EXPECT_EQ("Error", shown.title) << c.fields.join(" ").toStdString();
    EXPECT_EQ(c.message, shown.text) << c.fields.join(" ").toStdString();
    EXPECT_EQ(nullptr, grid->grid());
    // Valid texts again, or the next round's first draw would be refused.
    setFields({"0", "0", "45", "45", "10000"});
  }
  // The largest latitude increment and density allowed are themselves accepted.
  setFields({"0", "0", "180", "45", "1000000"});
  EXPECT_EQ("", draw().title);
  EXPECT_NE(nullptr, grid->grid());
}

// No projection is set here. The slot is called directly, not through the button, so that its
// exception reaches errorsOf.
TEST_F(MosaicGridToolTest, NoProjectionIsAUserError) {
  std::string errors = OrvaTest::errorsOf([this] { grid->getUserGrid(); });
  EXPECT_NE(std::string::npos, errors.find("Please set the mosaic scene's projection before "
                                           "trying to draw a grid.")) << errors;
  EXPECT_NE(std::string::npos, errors.find("USER ERROR")) << errors;
  EXPECT_EQ(nullptr, grid->grid());
}

// Saving writes the five texts and then Visible; the order is checked as well as the values.
TEST_F(MosaicGridToolTest, ProjectObject) {
  useProjection(-90, 90, -180, 180);
  PvlObject none = grid->toPvl();
  ASSERT_EQ(6, none.Keywords());
  std::vector<std::string> names = {"BaseLatitude", "BaseLongitude", "LatitudeIncrement",
                                    "LongitudeIncrement", "Density", "Visible"};
  std::vector<std::string> values = {"0", "0", "45", "45", "10000", "0"};
  for (int i = 0; i < 6; i++) {
    EXPECT_EQ(names[i], none[i].Name());
    EXPECT_EQ(values[i], std::string(none[i][0]));
  }

  PvlObject saved("MosaicGridTool");
  for (auto const &kv : std::vector<std::pair<char const *, char const *>>{
           {"BaseLatitude", "5"}, {"BaseLongitude", "Null"}, {"LatitudeIncrement", "30"},
           {"LongitudeIncrement", "60"}, {"Density", "Null"}, {"Visible", "1"}}) {
    saved.AddKeyword(PvlKeyword(kv.first, kv.second));
  }
  // Differs from the initial 0, so finding 7 after the restore shows that "Null" kept the field's
  // text and did not reset it.
  grid->fields()[1]->setText("7");
  grid->fromPvl(saved);
  QStringList texts;
  for (QLineEdit *field : grid->fields()) texts << field->text();
  EXPECT_EQ(QStringList({"5", "7", "30", "60", "10000"}), texts);
  ASSERT_NE(nullptr, grid->grid());
  EXPECT_EQ("1", std::string(grid->toPvl()["Visible"][0]));

  // Without Density the restore throws before it gets to Visible.
  PvlObject missing = saved;
  missing.DeleteKeyword("Density");
  EXPECT_THROW(grid->fromPvl(missing), iException);
  iException::Clear();

  // The texts are restored in order before Visible is read: a Visible that
  // is no integer leaves them restored and draws nothing new.
  PvlObject wrong = saved;
  wrong["BaseLatitude"].SetValue("8");
  wrong["Density"].SetValue("500");
  wrong["Visible"].SetValue("yes");
  EXPECT_THROW(grid->fromPvl(wrong), iException);
  iException::Clear();
  EXPECT_EQ("8", grid->fields()[0]->text());
  EXPECT_EQ("500", grid->fields()[4]->text());
  grid->fields()[0]->setText("5");
  grid->fields()[4]->setText("10000");

  // A project cannot make the grid trace billions of segments.
  PvlObject dense = saved;
  dense["Density"].SetValue("2000000000");
  // The density lies within the validator's range, so it is the tool's own maximum that refuses
  // it. The box is modal and would block the test, hence withBox; the grid drawn earlier is gone
  // because drawing clears it first.
  GuiTest::Shown shown = OrvaTest::withBox([&] { grid->fromPvl(dense); });
  EXPECT_EQ("Density must not exceed 1000000", shown.text);
  EXPECT_EQ(nullptr, grid->grid());

  // A tool whose tool-bar widget was never built: saving falls back on the initial texts, and
  // restoring draws nothing although Visible is 1.
  MosaicGridTool bare(&scene());
  EXPECT_EQ("10000", std::string(bare.toPvl()["Density"][0]));
  bare.fromPvl(saved);
  EXPECT_EQ(nullptr, bare.grid());
}

namespace {
  //! The grid tool's fields that do not show their values whole in a new mosaic window.
  std::vector<std::string> cutFieldsOfANewWindow(std::string const &screenshot) {
    GuiTest::application();
    GuiTest::setDataArea();
    // Declared before the window and so destroyed after it, which keeps the fresh home in place
    // for the window's whole life.
    SettingsTest::FreshHome home;
    MosaicMainWindow window("tilescape");
    window.show();
    // Lets the pending show and layout events run; before that the fields do not have their final
    // widths.
    QApplication::processEvents();
    MosaicGridTool *grid = OrvaTest::activeSceneTool<MosaicGridTool>(window, "Grid (g)");
    // Returns an entry instead of an empty list, so a missing or hidden tool bar fails the
    // callers' comparison with a readable reason.
    if (!grid || !grid->fields()[4]->isVisible()) return {"no grid tool bar"};
    GuiTest::screenshot(&window, screenshot);
    std::vector<std::string> cut = OrvaTest::cutTexts(grid->fields());

    // Values as long as the fields take stay whole too.
    QStringList longest = {"-89.5", "-179.5", "22.5", "22.5", "1000000"};
    for (int i = 0; i < 5; i++) grid->fields()[i]->setText(longest[i]);
    QApplication::processEvents();
    // Added to the first round's result: the list is empty only if both the initial and the long
    // texts fit.
    for (std::string const &c : OrvaTest::cutTexts(grid->fields())) cut.push_back(c);
    return cut;
  }
}

// Comparing with an empty list, not just testing for emptiness, prints the cut fields on failure.
TEST(MosaicGridToolWindowTest, FieldsOpenWideEnoughForTheirValues) {
  EXPECT_EQ(cutFieldsOfANewWindow("mosaic-grid-tool-bar"), std::vector<std::string>());
}

// Run on a real X display by FieldsOpenWideEnoughOnAnXDisplay.
TEST(MosaicGridToolWindowTest, FieldsOnAnXDisplayChild) {
  // Skips unless the parent test has set the variable, so an ordinary run of the whole suite does
  // not measure here without the X display.
  if (!std::getenv("ORVA_GRID_X_CHILD")) GTEST_SKIP() << "run by FieldsOpenWideEnoughOnAnXDisplay";
  EXPECT_EQ(cutFieldsOfANewWindow("mosaic-grid-tool-bar-on-x"), std::vector<std::string>());
}

// Starts a virtual X server and runs the child test above on it, with the variable set. A separate
// process is needed because Qt chooses its display platform once, when the application object is
// created.
TEST(MosaicGridToolWindowTest, FieldsOpenWideEnoughOnAnXDisplay) {
  if (std::getenv("ORVA_GRID_X_CHILD")) GTEST_SKIP() << "the child itself";
  XTest::XvfbDisplay server;
  ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
  // The filter names the child test as text, so renaming that test means changing it here too.
  // Zero is the exit status of a passing run.
  EXPECT_EQ(server.runTest("MosaicGridToolWindowTest.FieldsOnAnXDisplayChild", "ORVA_GRID_X_CHILD"),
            0);
}
