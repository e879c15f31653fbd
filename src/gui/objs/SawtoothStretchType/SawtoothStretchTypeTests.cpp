// The sawtooth stretch editor: teeth of a width from an offset across the
// data range, recomputed by an independent transcription in Python.
#include <string>

#include <gtest/gtest.h>

#include "GuiTestSupport.h"
#include "OrvaTestSupport.h"
#include "SawtoothStretchType.h"
#include "StretchEditorTestSupport.h"

using namespace Orva;
using namespace StretchTest;

namespace {
  //! The pairs of the closed form: positions offset + k w from the last below min to the first above max.
  std::string peerPairs(double offset, double width, double min, double max, double bs) {
    char call[256];
    std::snprintf(call, sizeof call, "saw(%.17g, %.17g, %.17g, %.17g, %.17g)\n", offset, width,
                  min, max, bs);
    return OrvaTest::python(
        "import math\n"
        "def saw(offset, width, mn, mx, bs):\n"
        "  w = max(abs(width), bs)\n"
        "  if not w > 0 or not math.isfinite(offset) or not math.isfinite(w): return\n"
        "  k = math.floor((mn - offset) / w)\n"
        "  while offset + k * w >= mn: k -= 1\n"
        "  while offset + k * w < mn - w: k += 1\n"
        "  while True:\n"
        "    p = offset + k * w\n"
        "    print(repr(float('%.6g' % p)), 255 if k % 2 else 0)\n"
        "    if p > mx: break\n"
        "    k += 1\n" + std::string(call));
  }

  class Sawtooth : public ::testing::Test {
    protected:
      void SetUp() override { GuiTest::application(); }

      static void type(SawtoothStretchType &editor, double offset, double width) {
        child<QLineEdit>(&editor, 0)->setText(QString::number(offset, 'g', 17));
        child<QLineEdit>(&editor, 1)->setText(QString::number(width, 'g', 17));
      }
  };
}


TEST_F(Sawtooth, StartsFromTheRangeAndTheMedian) {
  Histogram histogram = ramp(0, 100, 101);
  SawtoothStretchType editor(histogram, pairs({{1, 2}, {3, 4}}), "Gray", Qt::gray);
  // Offset Max - Min and width Median - Min give the first teeth; the offset
  // is then read back from them as their second input (the same teeth).
  std::string teeth = pairsOfLines(peerPairs(100, histogram.Median(), 0, 100, 1)).Text();
  EXPECT_EQ(teeth, editor.getStretch().Text());
  EXPECT_EQ("0", child<QLineEdit>(&editor, 0)->text());
  EXPECT_EQ(QString::number(histogram.Median()), child<QLineEdit>(&editor, 1)->text());
}


TEST_F(Sawtooth, TeethAgreeWithTheClosedForm) {
  Histogram histogram = ramp(0, 100, 101);
  SawtoothStretchType editor(histogram, Stretch(), "Gray", Qt::gray);
  struct Case {
    double offset, width;
  } cases[] = {
    {10, 20}, {10, -20}, {37.5, 33}, {5, 0.3}, {-250, 7}, {1e12, 20}, {-3e11, 45}, {0, 100},
  };
  for (Case const &c : cases) {
    type(editor, c.offset, c.width);
    EXPECT_EQ(pairsOfLines(peerPairs(c.offset, c.width, 0, 100, 1)).Text(),
              editor.getStretch().Text())
        << "offset " << c.offset << " width " << c.width;
  }
  type(editor, 10, 20);
  EXPECT_EQ(pairs({{-10, 255}, {10, 0}, {30, 255}, {50, 0}, {70, 255}, {90, 0}, {110, 255}}).Text(),
            editor.getStretch().Text());
  EXPECT_EQ("-10:255 10:0 30:255 50:0 70:255 90:0 110:255",
            tableText(child<QTableWidget>(&editor)));
  editor.show();
  editor.resize(420, 720);
  QApplication::processEvents();
  GuiTest::screenshot(&editor, "stretch-editor-sawtooth");

  // Called directly, the computation takes its offset and width from its
  // arguments, not from the edits, and changes nothing of the editor.
  type(editor, 37.5, 33);
  std::string shown = editor.getStretch().Text();
  EXPECT_EQ(pairs({{-10, 255}, {10, 0}, {30, 255}, {50, 0}, {70, 255}, {90, 0}, {110, 255}}).Text(),
            editor.calculateNewStretch(10, 20).Text());
  EXPECT_EQ(shown, editor.calculateNewStretch().Text());
  EXPECT_EQ(shown, editor.getStretch().Text());
  EXPECT_EQ(editor.calculateNewStretch(10, 1).Text(), editor.calculateNewStretch(10, -0.25).Text())
      << "a width below one bin is taken as one bin";

  // Offsets or widths that are not finite give a stretch without pairs.
  child<QLineEdit>(&editor, 0)->setText("inf");
  EXPECT_EQ(0, editor.getStretch().Pairs());
  child<QLineEdit>(&editor, 0)->setText("10");
  child<QLineEdit>(&editor, 1)->setText("nan");
  EXPECT_EQ(0, editor.getStretch().Pairs());
}


TEST_F(Sawtooth, GivenStretchAppliesOnlyBeyondOneBin) {
  Histogram histogram = ramp(0, 100, 101);
  SawtoothStretchType editor(histogram, Stretch(), "Gray", Qt::gray);
  type(editor, 10, 20);
  QSignalSpy changed(&editor, SIGNAL(stretchChanged()));

  // Offset and width read from the given teeth (second output above 127: the third input).
  editor.setStretch(pairs({{-5, 0}, {20, 255}, {45, 0}, {70, 255}}));
  EXPECT_EQ("45", child<QLineEdit>(&editor, 0)->text());
  EXPECT_EQ("25", child<QLineEdit>(&editor, 1)->text());
  EXPECT_EQ(pairsOfLines(peerPairs(45, 25, 0, 100, 1)).Text(), editor.getStretch().Text());
  EXPECT_GE(changed.count(), 1);

  // Within one bin of the edits nothing is applied and nothing changes.
  changed.clear();
  editor.setStretch(pairs({{-4.5, 255}, {45.5, 0}, {45.6, 0}}));
  EXPECT_EQ("45", child<QLineEdit>(&editor, 0)->text());
  EXPECT_EQ("25", child<QLineEdit>(&editor, 1)->text());
  EXPECT_EQ(pairsOfLines(peerPairs(45, 25, 0, 100, 1)).Text(), editor.getStretch().Text());
  EXPECT_EQ(0, changed.count());

  // Two pairs or fewer: the stretch comes from the edits.
  editor.setStretch(pairs({{0, 0}, {100, 255}}));
  EXPECT_EQ(pairsOfLines(peerPairs(45, 25, 0, 100, 1)).Text(), editor.getStretch().Text());
}


TEST_F(Sawtooth, SlidersPushEachOther) {
  Histogram histogram = ramp(0, 100, 101);
  SawtoothStretchType editor(histogram, Stretch(), "Gray", Qt::gray);
  QSlider *offset = child<QSlider>(&editor, 0);
  QSlider *width = child<QSlider>(&editor, 1);
  width->setValue(400);
  EXPECT_EQ(QString::number(1 + 400 * 99 / 1000.0), child<QLineEdit>(&editor, 1)->text());
  offset->setValue(100);
  EXPECT_EQ("20", child<QLineEdit>(&editor, 0)->text()) << "the offset spans twice the range";
  offset->setValue(700);
  EXPECT_LT(offset->value(), width->value());
  EXPECT_GE(offset->value(), 395) << "pushed back just below the width slider";
  width->setValue(200);
  EXPECT_GT(width->value(), offset->value());
  EXPECT_LE(width->value(), offset->value() + 3) << "pushed back just above the offset slider";
  double typedOffset = child<QLineEdit>(&editor, 0)->text().toDouble();
  double typedWidth = child<QLineEdit>(&editor, 1)->text().toDouble();
  EXPECT_EQ(pairsOfLines(peerPairs(typedOffset, typedWidth, 0, 100, 1)).Text(),
            editor.getStretch().Text());
}
