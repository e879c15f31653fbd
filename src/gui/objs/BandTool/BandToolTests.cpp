// The band tool in a viewer window: the keywords it offers from each cube's
// BandBin group, the value labels beside the band numbers, gray and colour
// display on the current viewport, the label kept for the same viewport,
// and the copies to the linked and to all viewports with 5- and 3-band
// cubes.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QToolButton>

#include "BandTool.h"
#include "NavigationToolTestSupport.h"

using namespace Orva;
using namespace ShellTest;

namespace {

  // Puts a BandTool into the fixture's window, shows the window and triggers the tool's pad
  // action, so a test has only cubes left to open before it works the controls.
  class BandToolTest : public NavTest::ViewerFixture {
    protected:
      void SetUp() override {
        NavTest::ViewerFixture::SetUp();
        band = new BandTool(window.get());
        band->addTo(window.get());
        show();
        band->padAction()->trigger();
      }

      // FilterName and Center give one value per band, while Width has three values for five bands
      // and so must not be offered. Band 3 reads "C" under FilterName and "0.63" under Center.
      MdiCubeViewport *fiveBands() {
        return open(NavTest::cube(dir.file("five.cub"), 300, 200, 5,
                                  {{"FilterName", {"A", "B", "C", "D", "E"}},
                                   {"Width", {"1", "2", "3"}},
                                   {"Center", {"0.41", "0.52", "0.63", "0.74", "0.85"}}}));
      }

      // Returns the first action in the window with exactly this text, or null when there is none.
      QAction *action(const QString &text) {
        for (QAction *a : window->findChildren<QAction *>()) {
          if (a->text() == text) return a;
        }
        return nullptr;
      }

      // Picks a keyword as a user would: setCurrentIndex() alone does not emit activated(), which
      // Qt keeps for user choices, so the signal is sent by hand. A failed ASSERT_GE leaves this
      // helper but not the calling test.
      void choose(const QString &keyword) {
        QComboBox *box = band->keywordChooser();
        int index = box->findText(keyword);
        ASSERT_GE(index, 0);
        box->setCurrentIndex(index);
        emit box->activated(index);
      }

      // One number stands for gray and three for colour in the order red, green, blue, so a single
      // comparison checks both the display mode and the bands.
      static std::vector<int> bands(MdiCubeViewport *vp) {
        if (!vp->isColor()) return {vp->grayBand()};
        return {vp->redBand(), vp->greenBand(), vp->blueBand()};
      }

      BandTool *band = nullptr;
  };
}


TEST_F(BandToolTest, PadActionAndToolBar) {
  QAction *pad = band->padAction();
  EXPECT_EQ(pad->toolTip(), "Band Selection (B)");
  EXPECT_EQ(pad->shortcut(), QKeySequence(Qt::Key_B));
  // The tool is reached through its pad action and must leave the View menu empty.
  EXPECT_TRUE(window->getMenu("&View")->actions().isEmpty());
  EXPECT_EQ(band->rgbButton()->text(), "RGB");
  EXPECT_EQ(band->grayButton()->text(), "Gray");
  EXPECT_TRUE(band->grayButton()->isChecked());
  // No cube is open yet, so the chooser holds just its default entry; the keywords of an opened
  // cube take its place.
  EXPECT_EQ(band->keywordChooser()->count(), 1);
  EXPECT_EQ(band->keywordChooser()->itemText(0), "Wavelength");
  EXPECT_EQ(band->keywordChooser()->toolTip(), "Select BandBin keyword");
  QString chooserHelp = band->keywordChooser()->whatsThis();
  EXPECT_TRUE(chooserHelp.startsWith("<b>Function:</b> The default option")) << chooserHelp.toStdString();
  // The length reveals added or dropped characters anywhere in the help, which the prefix and the
  // sample words would not.
  EXPECT_EQ(chooserHelp.size(), 423);
  for (const char *example : {"WaveLength", "Filter", "Temperature", "iTime"}) {
    EXPECT_TRUE(chooserHelp.contains(example)) << example;
  }
  // In both stacks page 0 belongs to gray and page 1 to colour.
  EXPECT_EQ(band->spinStack()->currentIndex(), 0);
  EXPECT_EQ(band->labelStack()->currentIndex(), 0);
  QToolButton *copy = nullptr;
  for (QToolButton *b : band->toolBarWidget()->findChildren<QToolButton *>()) {
    if (b->toolTip() == "Copy") copy = b;
  }
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->popupMode(), QToolButton::MenuButtonPopup);
  EXPECT_EQ(copy->whatsThis(), "<b>Function:</b>");
  EXPECT_EQ(copy->iconSize(), QSize(22, 22));
  EXPECT_TRUE(copy->autoRaise());
  // A plain click on the button copies to all viewports; the linked copy is reached through the
  // menu.
  EXPECT_EQ(copy->defaultAction(), action("to All Viewports"));
  ASSERT_NE(copy->menu(), nullptr);
  QStringList entries;
  for (QAction *a : copy->menu()->actions()) entries << a->text();
  EXPECT_EQ(entries, QStringList({"to Linked Viewports", "to All Viewports"}));
}

// A keyword is offered when it has as many values as the cube has bands, in the order of the
// group. "Center" becomes the current one if offered, in exactly that spelling; otherwise the
// first keyword is taken, as the lower-case "center" row shows.
TEST_F(BandToolTest, KeywordsOfferedByEachCube) {
  struct Case {
    const char *name;
    int bands;
    std::vector<std::pair<std::string, std::vector<std::string> > > bandBin;
    QStringList offered;
    QString current;
    QString grayLabel;  // with the gray band 1
  };
  std::vector<Case> cases = {
    {"center among others", 5,
     {{"FilterName", {"A", "B", "C", "D", "E"}}, {"Width", {"1", "2", "3"}},
      {"Center", {"0.41", "0.52", "0.63", "0.74", "0.85"}}},
     {"FilterName", "Center"}, "Center", "0.41"},
    {"no center", 3, {{"FilterName", {"R", "G", "B"}}, {"Width", {"1", "2"}}},
     {"FilterName"}, "FilterName", "R"},
    {"lower-case center", 3, {{"FilterName", {"R", "G", "B"}}, {"center", {"1.5", "2.5", "3.5"}}},
     {"FilterName", "center"}, "FilterName", "R"},
    {"no keyword of three values", 3, {{"Width", {"1", "2"}}}, {}, "", ""},
    {"no band bin", 3, {}, {}, "", ""},
    {"one band", 1, {{"Center", {"0.9"}}}, {"Center"}, "Center", "0.9"},
  };
  int n = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // The running number gives each case a cube file of its own, since the viewports of earlier
    // cases stay open.
    MdiCubeViewport *vp =
      open(NavTest::cube(dir.file("k" + std::to_string(n++) + ".cub"), 60, 40, c.bands, c.bandBin));
    // The new viewport has to be the tool's current one, or the checks below would read the
    // previous cube's keywords.
    ASSERT_EQ(band->cubeViewport(), vp);
    QStringList offered;
    for (int i = 0; i < band->keywordChooser()->count(); i++) {
      offered << band->keywordChooser()->itemText(i);
    }
    EXPECT_EQ(offered, c.offered);
    bool hidden = c.offered.isEmpty();
    EXPECT_EQ(band->keywordChooser()->isHidden(), hidden);
    // isHidden() reports a widget's own state, so colour labels count as not hidden even while the
    // gray page covers them; isVisible() would be false there.
    for (QLabel *l : {band->grayLabel(), band->redLabel(), band->greenLabel(), band->blueLabel()}) {
      EXPECT_EQ(l->isHidden(), hidden);
    }
    if (!hidden) {
      EXPECT_EQ(band->keywordChooser()->currentText(), c.current);
      EXPECT_EQ(band->grayLabel()->text(), c.grayLabel);
    }
    // Bands count from 1, and the upper limit follows the cube, so the spin boxes cannot ask for a
    // band it lacks.
    for (QSpinBox *s : {band->graySpin(), band->redSpin(), band->greenSpin(), band->blueSpin()}) {
      EXPECT_EQ(s->minimum(), 1);
      EXPECT_EQ(s->maximum(), c.bands);
    }
  }
}

TEST_F(BandToolTest, GrayAndColourOnTheCurrentViewport) {
  MdiCubeViewport *vp = fiveBands();
  // Center is the current keyword at this point, so gray band 3 is labelled with its third value,
  // 0.63.
  band->graySpin()->setValue(3);
  ASSERT_TRUE(loaded(vp));
  EXPECT_EQ(bands(vp), std::vector<int>({3}));
  EXPECT_EQ(band->grayLabel()->text(), "0.63");

  // The chooser rebuilds the values first, then rewrites the labels.
  choose("FilterName");
  EXPECT_EQ(band->grayLabel()->text(), "C");

  band->rgbButton()->setChecked(true);
  ASSERT_TRUE(loaded(vp));
  EXPECT_TRUE(vp->isColor());
  EXPECT_EQ(band->spinStack()->currentIndex(), 1);
  EXPECT_EQ(band->labelStack()->currentIndex(), 1);
  // Three different bands, 5, 4 and 2, make a swapped channel show up in the bands as well as in
  // the labels E, D and B.
  band->redSpin()->setValue(5);
  band->greenSpin()->setValue(4);
  band->blueSpin()->setValue(2);
  ASSERT_TRUE(loaded(vp));
  EXPECT_EQ(bands(vp), std::vector<int>({5, 4, 2}));
  EXPECT_EQ(band->redLabel()->text(), "E");
  EXPECT_EQ(band->greenLabel()->text(), "D");
  EXPECT_EQ(band->blueLabel()->text(), "B");
  GuiTest::screenshot(window.get(), "band-tool-rgb");

  // The same viewport again keeps the keyword chosen; another one reloads its label.
  band->updateTool();
  EXPECT_EQ(band->keywordChooser()->currentText(), "FilterName");
  EXPECT_EQ(band->redSpin()->value(), 5);
  MdiCubeViewport *single = open(NavTest::cube(dir.file("one.cub"), 60, 40, 1));
  // With one band the three colour spin boxes can hold nothing but 1.
  band->rgbButton()->setChecked(true);
  ASSERT_TRUE(loaded(single));
  EXPECT_EQ(bands(single), std::vector<int>({1, 1, 1}));
  // Coming back from another viewport resets the keyword to Center, although FilterName was chosen
  // before, while colour mode and red band 5 return with the viewport.
  activate(vp);
  EXPECT_EQ(band->keywordChooser()->currentText(), "Center");
  EXPECT_TRUE(band->rgbButton()->isChecked());
  EXPECT_EQ(band->redSpin()->value(), 5);
  band->grayButton()->setChecked(true);
  ASSERT_TRUE(loaded(vp));
  EXPECT_FALSE(vp->isColor());
  // Gray band 3 was set before the switch to colour and must outlast it.
  EXPECT_EQ(bands(vp), std::vector<int>({3}));
}

TEST_F(BandToolTest, CopiesToLinkedAndAllViewports) {
  MdiCubeViewport *three = open(NavTest::cube(dir.file("three.cub"), 60, 40, 3));
  MdiCubeViewport *unlinked = open(NavTest::cube(dir.file("other.cub"), 60, 40, 5));
  MdiCubeViewport *five = fiveBands();
  for (MdiCubeViewport *vp : {three, unlinked, five}) ASSERT_TRUE(loaded(vp));
  // The viewport opened last is the current one, so the controls below act on it and the copies
  // start from it.
  ASSERT_EQ(band->cubeViewport(), five);

  struct Case {
    const char *name;
    bool currentLinked;
    const char *copy;
    std::vector<int> choice;  // one band: gray
    std::vector<int> three, unlinked;  // what they show afterwards
  };
  // A copy skips a viewport whose cube lacks a chosen band: {5, 4, 1} cannot go to three bands, so
  // that one stays at {1}. The linked copy also passes over unlinked viewports and does nothing
  // when the current one is unlinked; the copy to all ignores links.
  std::vector<Case> cases = {
    {"linked, too many bands", true, "to Linked Viewports", {5, 4, 1}, {1}, {1}},
    {"linked, enough bands", true, "to Linked Viewports", {3, 2, 1}, {3, 2, 1}, {1}},
    {"linked gray", true, "to Linked Viewports", {2}, {2}, {1}},
    {"linked gray beyond", true, "to Linked Viewports", {4}, {1}, {1}},
    {"current unlinked", false, "to Linked Viewports", {3, 2, 1}, {1}, {1}},
    {"all while unlinked", false, "to All Viewports", {3, 1, 2}, {3, 1, 2}, {3, 1, 2}},
    {"all, too many for one", true, "to All Viewports", {4, 4, 5}, {1}, {4, 4, 5}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Both targets go back to gray band 1 in each round, so {1} afterwards means that the copy
    // left them alone.
    three->viewGray(1);
    unlinked->viewGray(1);
    three->setLinked(true);
    unlinked->setLinked(false);
    five->setLinked(c.currentLinked);
    if (c.choice.size() == 3) {
      band->rgbButton()->setChecked(true);
      band->redSpin()->setValue(c.choice[0]);
      band->greenSpin()->setValue(c.choice[1]);
      band->blueSpin()->setValue(c.choice[2]);
    }
    else {
      band->grayButton()->setChecked(true);
      band->graySpin()->setValue(c.choice[0]);
    }
    // The source is compared before and after the copy, which must not change what it shows
    // itself.
    EXPECT_EQ(bands(five), c.choice);
    action(c.copy)->trigger();
    for (MdiCubeViewport *vp : {three, unlinked, five}) ASSERT_TRUE(loaded(vp));
    EXPECT_EQ(bands(three), c.three);
    EXPECT_EQ(bands(unlinked), c.unlinked);
    EXPECT_EQ(bands(five), c.choice);
  }
}
