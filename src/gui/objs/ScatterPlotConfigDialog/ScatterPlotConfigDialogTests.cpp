// The scatter plot configuration dialog in a viewer window: the cubes and
// bands it proposes, the same-size rule of the y chooser, the enabled
// states, the bin count limits, and the sample and line ranges of the
// whole cube and of the visible area.
#include <cmath>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>

#include "NavigationToolTestSupport.h"
#include "ScatterPlotConfigDialog.h"

using namespace Orva;

namespace {

  // The tests open small cubes in the viewer, build the dialog on the window's workspace and
  // compare the cubes it offers by pointer. Opening or closing a viewport does not change the
  // dialog by itself; a test has to alter one of its widgets first.
  class ScatterConfigTest : public NavTest::ViewerFixture {
    protected:
      void SetUp() override {
        NavTest::ViewerFixture::SetUp();
        show();
      }

      // The dialog has no parent, so the returned pointer is its only owner. The events are
      // processed so that it is laid out and shown before a test looks at it.
      std::unique_ptr<ScatterPlotConfigDialog> dialog(MdiCubeViewport *active) {
        std::unique_ptr<ScatterPlotConfigDialog> d(
            new ScatterPlotConfigDialog(active, window->workspace(), nullptr));
        d->show();
        QCoreApplication::processEvents();
        return d;
      }

      // Makes a cube file of ns samples, nl lines and nb bands and opens it in a viewport of the
      // given size in pixels.
      MdiCubeViewport *cube(std::string const &name, int ns, int nl, int nb, int width = 400,
                            int height = 400) {
        return open(NavTest::cube(dir.file(name), ns, nl, nb), width, height);
      }

      // Returns the pointers in the chooser's order, so comparisons also check the order and catch
      // repeats.
      static QList<Cube *> entries(QComboBox *chooser) {
        QList<Cube *> cubes;
        for (int i = 0; i < chooser->count(); i++) {
          cubes << chooser->itemData(i, Qt::UserRole).value<Cube *>();
        }
        return cubes;
      }

      static void choose(QComboBox *chooser, Cube *cube) {
        for (int i = 0; i < chooser->count(); i++) {
          if (chooser->itemData(i, Qt::UserRole).value<Cube *>() == cube) {
            chooser->setCurrentIndex(i);
            return;
          }
        }
        // This failure does not end the test; the chooser keeps its old choice.
        ADD_FAILURE() << "cube not offered";
      }

      // Repeats the dialog's rounding rule, halves upward, so the expected ranges do not come from
      // the code under test.
      static double halfUp(double v) { return std::floor(v + 0.5); }
  };
}


TEST_F(ScatterConfigTest, NoViewportLeavesEverythingButTheXChooserDisabled) {
  std::unique_ptr<ScatterPlotConfigDialog> d = dialog(nullptr);
  EXPECT_EQ("Configure Scatter Plot", d->windowTitle());
  EXPECT_EQ(0, d->xCubeChooser()->count());
  EXPECT_EQ(0, d->yCubeChooser()->count());
  EXPECT_TRUE(d->xCubeChooser()->isEnabled());
  for (QWidget *w : std::initializer_list<QWidget *>{
           d->xBandBox(), d->xBinCountBox(), d->visibleRangeBox(), d->yCubeChooser(),
           d->yBandBox(), d->yBinCountBox(), d->createButton()}) {
    EXPECT_FALSE(w->isEnabled());
  }
  QPushButton *cancel = nullptr;
  // The dialog has no accessor for Cancel, so the button is looked up by its text.
  for (QPushButton *b : d->findChildren<QPushButton *>()) {
    if (b->text() == "Cancel") cancel = b;
  }
  ASSERT_TRUE(cancel);
  EXPECT_TRUE(cancel->isEnabled());
  EXPECT_EQ(nullptr, d->xAxisCube());
  EXPECT_EQ(nullptr, d->yAxisCube());
  EXPECT_EQ(nullptr, d->xAxisCubeViewport());
  // The band box has a minimum of 1, so the getter gives a legal band number even without a cube.
  EXPECT_EQ(1, d->xAxisCubeBand());
  EXPECT_FALSE(d->sampleRange().isValid());
  EXPECT_FALSE(d->lineRange().isValid());
  // Code can tick a disabled check box. The missing x cube is dealt with first, so the ranges stay
  // invalid all the same.
  d->visibleRangeBox()->setChecked(true);
  EXPECT_FALSE(d->sampleRange().isValid());
}


TEST_F(ScatterConfigTest, ThreeBandViewportProposesBandOneAgainstBandTwo) {
  MdiCubeViewport *vp = cube("three.lev1.cub", 40, 30, 3);
  std::unique_ptr<ScatterPlotConfigDialog> d = dialog(vp);
  EXPECT_EQ(vp->cube(), d->xAxisCube());
  EXPECT_EQ(vp->cube(), d->yAxisCube());
  // The chooser shows the file name up to its first dot, without .lev1.cub.
  EXPECT_EQ("three", d->xCubeChooser()->currentText());
  EXPECT_EQ(1, d->xAxisCubeBand());
  EXPECT_EQ(2, d->yAxisCubeBand());
  EXPECT_EQ(3, d->xBandBox()->maximum());
  EXPECT_EQ(3, d->yBandBox()->maximum());
  EXPECT_TRUE(d->createButton()->isEnabled());
  EXPECT_EQ(vp, d->xAxisCubeViewport());
  EXPECT_EQ(vp, d->yAxisCubeViewport());

  // The whole cube unless the visible range is asked for.
  EXPECT_EQ(1, d->sampleRange().minValue());
  EXPECT_EQ(40, d->sampleRange().maxValue());
  EXPECT_EQ(1, d->lineRange().minValue());
  EXPECT_EQ(30, d->lineRange().maxValue());

  // A band against itself cannot be plotted.
  d->yBandBox()->setValue(1);
  // Both axes now show band 1 of the same cube.
  EXPECT_FALSE(d->createButton()->isEnabled());
  // Band 3 against band 1 of the same cube is a valid pair again.
  d->xBandBox()->setValue(3);
  EXPECT_TRUE(d->createButton()->isEnabled());
  EXPECT_EQ(3, d->xAxisCubeBand());

  // Create accepts and hides the dialog.
  bool accepted = false;
  // Connected before the click, since accepted is emitted while the click is being handled.
  QObject::connect(d.get(), &QDialog::accepted, [&accepted] { accepted = true; });
  d->createButton()->click();
  EXPECT_TRUE(accepted);
  EXPECT_FALSE(d->isVisible());
}


TEST_F(ScatterConfigTest, SingleBandCubeRefusesCreateUntilAnotherYCube) {
  MdiCubeViewport *one = cube("one.cub", 40, 30, 1);
  MdiCubeViewport *other = cube("other.cub", 40, 30, 2);
  std::unique_ptr<ScatterPlotConfigDialog> d = dialog(one);
  EXPECT_EQ(1, d->yBandBox()->maximum());
  // The proposed band 2 is limited to the cube's single band. That leaves band 1 against itself,
  // so Create is off.
  EXPECT_EQ(1, d->yAxisCubeBand());
  EXPECT_FALSE(d->createButton()->isEnabled());

  // The new y cube raises the band limit to 2 but leaves the band at 1. Band 1 on both axes is
  // fine here, as the cubes differ.
  choose(d->yCubeChooser(), other->cube());
  EXPECT_EQ(other->cube(), d->yAxisCube());
  EXPECT_EQ(2, d->yBandBox()->maximum());
  EXPECT_TRUE(d->createButton()->isEnabled());
  EXPECT_EQ(other, d->yAxisCubeViewport());
  EXPECT_EQ(one, d->xAxisCubeViewport());
}


TEST_F(ScatterConfigTest, YChooserOffersOnlyCubesOfTheXCubesSize) {
  MdiCubeViewport *a = cube("a.cub", 40, 30, 2);
  MdiCubeViewport *b = cube("b.cub", 40, 30, 1);
  // This cube differs from the first only in its samples and the next one only in its lines, so a
  // size check that left out either dimension would let one of them through.
  MdiCubeViewport *wide = cube("wide.cub", 41, 30, 2);
  MdiCubeViewport *tall = cube("tall.cub", 40, 31, 2);
  std::unique_ptr<ScatterPlotConfigDialog> d = dialog(a);
  EXPECT_EQ(QList<Cube *>({a->cube(), b->cube(), wide->cube(), tall->cube()}),
            entries(d->xCubeChooser()));
  EXPECT_EQ(QList<Cube *>({a->cube(), b->cube()}), entries(d->yCubeChooser()));

  // Another x cube drops the others and becomes the y chooser's choice.
  choose(d->xCubeChooser(), wide->cube());
  EXPECT_EQ(QList<Cube *>({wide->cube()}), entries(d->yCubeChooser()));
  EXPECT_EQ(wide->cube(), d->yAxisCube());
  choose(d->xCubeChooser(), b->cube());
  // The fitting cubes return in viewport order, yet the selection is the new x cube, not the first
  // entry.
  EXPECT_EQ(QList<Cube *>({a->cube(), b->cube()}), entries(d->yCubeChooser()));
  EXPECT_EQ(b->cube(), d->yAxisCube());
  EXPECT_EQ(1, d->xBandBox()->maximum());

  // A viewport opened meanwhile shows up at the next change; a closed one goes.
  MdiCubeViewport *late = cube("late.cub", 40, 30, 1);
  // Opening the viewport has told the dialog nothing, so the fifth cube is still absent.
  EXPECT_EQ(4, d->xCubeChooser()->count());
  // The value has to differ from the initial 512, because setting a spin box to the value it has
  // emits no signal and would refresh nothing.
  d->xBinCountBox()->setValue(100);
  EXPECT_EQ(QList<Cube *>({a->cube(), b->cube(), wide->cube(), tall->cube(), late->cube()}),
            entries(d->xCubeChooser()));
  EXPECT_EQ(QList<Cube *>({a->cube(), b->cube(), late->cube()}), entries(d->yCubeChooser()));
  subWindowOf(tall)->close();
  // The closed viewport leaves the workspace's list with its deferred deletion, so that is
  // delivered before the list is counted.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(4u, window->workspace()->cubeViewportList()->size());
  d->yBinCountBox()->setValue(100);
  // The closed cube's entry must be gone altogether, not left behind with a null pointer.
  EXPECT_FALSE(entries(d->xCubeChooser()).contains(nullptr));
  EXPECT_EQ(4, d->xCubeChooser()->count());
}


TEST_F(ScatterConfigTest, VisibleRangeUsesTheDisplayCornersUnclamped) {
  struct Case {
    double scale;
    int width, height;
  };
  // The whole cube with room around it, then a zoomed part of it.
  for (Case c : {Case{1.0, 400, 300}, Case{2.5, 61, 47}}) {
    SCOPED_TRACE(c.scale);
    // The width goes into the file name, so that the two rounds use separate files.
    MdiCubeViewport *vp = cube("v" + std::to_string(c.width) + ".cub", 40, 30, 2, c.width,
                               c.height);
    vp->setScale(c.scale, 17.3, 12.6);
    QCoreApplication::processEvents();
    std::unique_ptr<ScatterPlotConfigDialog> d = dialog(vp);
    EXPECT_TRUE(d->yCubeChooser()->isEnabled());
    d->visibleRangeBox()->setChecked(true);
    // While the visible range is in use the y chooser is locked, but its choice still counts and
    // Create stays enabled.
    EXPECT_FALSE(d->yCubeChooser()->isEnabled());
    EXPECT_TRUE(d->createButton()->isEnabled());

    double s0, l0, s1, l1;
    vp->viewportToCube(0, 0, s0, l0);
    // The last pixel is at width - 1; using the width itself would measure one pixel beyond the
    // display.
    vp->viewportToCube(vp->viewport()->width() - 1, vp->viewport()->height() - 1, s1, l1);
    QwtDoubleRange samples = d->sampleRange();
    QwtDoubleRange lines = d->lineRange();
    EXPECT_EQ(halfUp(s0), samples.minValue());
    EXPECT_EQ(halfUp(s1), samples.maxValue());
    EXPECT_EQ(halfUp(l0), lines.minValue());
    EXPECT_EQ(halfUp(l1), lines.maxValue());
    if (c.scale == 1.0) {
      EXPECT_LT(samples.minValue(), 1);
      EXPECT_GT(lines.maxValue(), 30);
    }
    else {
      EXPECT_GT(samples.minValue(), 1);
      EXPECT_LT(samples.maxValue(), 40);
    }
    d->visibleRangeBox()->setChecked(false);
    EXPECT_TRUE(d->yCubeChooser()->isEnabled());
    // Without the tick the range is the whole cube again, whatever the viewport shows.
    EXPECT_EQ(40, d->sampleRange().maxValue());
  }
}


TEST_F(ScatterConfigTest, BinCountsStayWithinTheirLimits) {
  std::unique_ptr<ScatterPlotConfigDialog> d = dialog(cube("bins.cub", 40, 30, 2));
  for (QSpinBox *box : {d->xBinCountBox(), d->yBinCountBox()}) {
    EXPECT_EQ(512, box->value());
    // A value outside the limits is moved to the nearest one instead of being refused: 7 becomes
    // 8, and 1048577 becomes 1048576.
    box->setValue(7);
    EXPECT_EQ(8, box->value());
    box->setValue(1048577);
    EXPECT_EQ(1048576, box->value());
  }
  EXPECT_EQ(1048576, d->xAxisBinCount());
  d->yBinCountBox()->setValue(8);
  EXPECT_EQ(8, d->yAxisBinCount());
}


// Both files are listed as twin, so only the pointer behind each entry tells them apart. Matching
// by text would merge them or choose the wrong one.
TEST_F(ScatterConfigTest, CubesOfTheSameBaseNameAreTwoEntries) {
  OrvaTest::TempDir other;
  MdiCubeViewport *first = cube("twin.lev2.cub", 40, 30, 1);
  MdiCubeViewport *second = open(NavTest::cube(other.file("twin.cub"), 40, 30, 1));
  std::unique_ptr<ScatterPlotConfigDialog> d = dialog(first);
  ASSERT_EQ(2, d->xCubeChooser()->count());
  EXPECT_EQ("twin", d->xCubeChooser()->itemText(0));
  EXPECT_EQ("twin", d->xCubeChooser()->itemText(1));
  EXPECT_EQ(QList<Cube *>({first->cube(), second->cube()}), entries(d->yCubeChooser()));
  choose(d->yCubeChooser(), second->cube());
  // Each cube has one band, so both axes use band 1; the pair is valid because the cubes differ.
  EXPECT_TRUE(d->createButton()->isEnabled());
  // Uses the height the layout wants for this width if it has one, otherwise the present height
  // plus 20.
  d->resize(d->width(), d->heightForWidth(d->width()) > 0 ? d->heightForWidth(d->width())
                                                          : d->height() + 20);
  QCoreApplication::processEvents();
  GuiTest::screenshot(d.get(), "ScatterPlotConfigDialog");
}


TEST(ScatterConfigListTest, RemoveFromListDropsEveryOccurrence) {
  // The addresses are made up and must never be followed. That works because removeFromList() only
  // compares pointers.
  Cube *a = reinterpret_cast<Cube *>(0x10), *b = reinterpret_cast<Cube *>(0x20),
       *c = reinterpret_cast<Cube *>(0x30);
  EXPECT_EQ(QList<Cube *>({a, c}),
            ScatterPlotConfigDialog::removeFromList({a, b, c, b}, {b}));
  EXPECT_EQ(QList<Cube *>({a, b}), ScatterPlotConfigDialog::removeFromList({a, b}, {}));
  // Repeats of a all go, and c, which is not in the list, is ignored.
  EXPECT_EQ(QList<Cube *>(), ScatterPlotConfigDialog::removeFromList({a, a}, {a, c}));
}
