// The binary stretch editor: 255 between a start and an end with ramps one
// bin wide, recomputed by an independent transcription in Python.
#include <string>

#include <gtest/gtest.h>

#include "BinaryStretchType.h"
#include "GuiTestSupport.h"
#include "iException.h"
#include "OrvaTestSupport.h"
#include "StretchEditorTestSupport.h"

using namespace Orva;
using namespace StretchTest;

namespace {
  //! The pairs of the closed form for start s and end e over min..max with bin size d.
  std::string peerPairs(double s, double e, double mn, double mx, double d) {
    char call[256];
    std::snprintf(call, sizeof call, "binary(%.17g, %.17g, %.17g, %.17g, %.17g)\n", s, e, mn, mx, d);
    return OrvaTest::python(
        "def binary(s, e, mn, mx, d):\n"
        "  out = []\n"
        "  if abs(s - mn) < d or s <= mn:\n"
        "    out.append((mn, 255)); s = mn - d\n"
        "  else:\n"
        "    out += [(mn, 0), (s, 0), (s + d, 255)]\n"
        "  if s + d >= e: e = s + 2 * d\n"
        "  if abs(e + d - mx) < d or e + d >= mx: out.append((mx, 255))\n"
        "  else: out += [(e, 255), (e + d, 0), (mx, 0)]\n"
        "  for i, o in out: print(repr(float(i)), o)\n" + std::string(call));
  }

  std::string T(std::vector<std::pair<double, double>> const &list) { return pairs(list).Text(); }

  class Binary : public ::testing::Test {
    protected:
      void SetUp() override { GuiTest::application(); }
      static QLineEdit *start(QWidget *e) { return child<QLineEdit>(e, 0); }
      static QLineEdit *end(QWidget *e) { return child<QLineEdit>(e, 1); }
  };
}


TEST_F(Binary, StartsFromTheQuartilesAndFollowsTheEdits) {
  Histogram histogram = ramp(0, 255, 256);
  BinaryStretchType editor(histogram, pairs({{1, 2}, {3, 4}}), "Gray", Qt::gray);
  EXPECT_EQ(QString::number(histogram.Percent(25)), start(&editor)->text());
  EXPECT_EQ(QString::number(histogram.Percent(75)), end(&editor)->text());
  EXPECT_EQ(pairsOfLines(peerPairs(histogram.Percent(25), histogram.Percent(75), 0, 255, 1)).Text(),
            editor.getStretch().Text());

  struct Case {
    const char *name;
    const char *start, *end;
  } cases[] = {
    {"inside", "50", "100"},
    {"start below min", "-5", "100"},
    {"start at min", "0", "100"},
    {"start within a bin of min", "0.5", "100"},
    {"end ramp reaches max", "50", "254"},
    {"end within a bin of the start", "50", "50.5"},
    {"fractional", "12.25", "200.75"},
  };
  for (Case const &c : cases) {
    start(&editor)->setText("-1000");
    end(&editor)->setText(c.end);
    start(&editor)->setText(c.start);
    EXPECT_EQ(pairsOfLines(peerPairs(atof(c.start), atof(c.end), 0, 255, 1)).Text(),
              editor.getStretch().Text()) << c.name;
  }

  start(&editor)->setText("50");
  end(&editor)->setText("100");
  EXPECT_EQ(T({{0, 0}, {50, 0}, {51, 255}, {100, 255}, {101, 0}, {255, 0}}),
            editor.getStretch().Text());
  EXPECT_EQ(196, child<QSlider>(&editor, 0)->value()) << "50 of 0..255";
  editor.show();
  editor.resize(420, 720);
  QApplication::processEvents();
  GuiTest::screenshot(&editor, "stretch-editor-binary");

  // A start at or above the end is ignored.
  start(&editor)->setText("150");
  EXPECT_EQ(T({{0, 0}, {50, 0}, {51, 255}, {100, 255}, {101, 0}, {255, 0}}),
            editor.getStretch().Text());
  // Called directly, the computation reads the edits as they are, even where
  // the handlers ignored them, and leaves the editor's stretch alone.
  EXPECT_EQ(T({{0, 0}, {150, 0}, {151, 255}, {152, 255}, {153, 0}, {255, 0}}),
            editor.calculateNewStretch().Text());
  EXPECT_EQ(T({{0, 0}, {50, 0}, {51, 255}, {100, 255}, {101, 0}, {255, 0}}),
            editor.getStretch().Text());
}


TEST_F(Binary, GivenStretchesAreReadByTheirPairCount) {
  Histogram histogram = ramp(0, 255, 256);
  BinaryStretchType editor(histogram, Stretch(), "Gray", Qt::gray);
  struct Case {
    const char *name;
    Stretch given;
    std::string expected;
    QString start, end;
  } cases[] = {
    {"two equal outputs", pairs({{10, 7}, {20, 7}}), T({{0, 255}, {255, 255}}), "0", "1"},
    {"two pairs", pairs({{60, 0}, {120, 255}}),
     T({{0, 0}, {60, 0}, {61, 255}, {120, 255}, {121, 0}, {255, 0}}), "60", "120"},
    {"start equal to min is raised", pairs({{0, 0}, {120, 255}}),
     T({{0, 0}, {1, 0}, {2, 255}, {120, 255}, {121, 0}, {255, 0}}), "1", "120"},
    {"end too close to the start", pairs({{60, 0}, {60.5, 255}}),
     T({{0, 0}, {60, 0}, {61, 255}, {62, 255}, {63, 0}, {255, 0}}), "60", "62"},
    {"four pairs from 255", pairs({{0, 255}, {40, 255}, {41, 0}, {255, 0}}),
     T({{0, 255}, {40, 255}, {41, 0}, {255, 0}}), "40", "255"},
    {"four pairs from 0", pairs({{0, 0}, {40, 0}, {41, 255}, {255, 255}}),
     T({{0, 0}, {40, 0}, {41, 255}, {255, 255}}), "40", "255"},
    {"six pairs", pairs({{0, 0}, {30, 0}, {31, 255}, {90, 255}, {91, 0}, {255, 0}}),
     T({{0, 0}, {30, 0}, {31, 255}, {90, 255}, {91, 0}, {255, 0}}), "30", "90"},
  };
  for (Case const &c : cases) {
    editor.setStretch(c.given);
    EXPECT_EQ(c.expected, editor.getStretch().Text()) << c.name;
    EXPECT_EQ(c.start, start(&editor)->text()) << c.name;
    EXPECT_EQ(c.end, end(&editor)->text()) << c.name;
  }

  // Giving it what it holds emits nothing.
  QSignalSpy changed(&editor, SIGNAL(stretchChanged()));
  editor.setStretch(editor.getStretch());
  EXPECT_EQ(0, changed.count());
}


TEST_F(Binary, StartWhoseRampPassesMaxIsRefusedToTheCaller) {
  Histogram histogram = ramp(0, 255, 256);
  BinaryStretchType editor(histogram, Stretch(), "Gray", Qt::gray);
  end(&editor)->setText("300");
  // Qt's widgets, built without exception support, drop their references to
  // the old and the new text when the error passes through setText; literal
  // texts own no memory, so none is lost.
  start(&editor)->setText(QStringLiteral("100"));
  std::string before = editor.getStretch().Text();
  OrvaTest::expectError([&] { start(&editor)->setText(QStringLiteral("254.5")); },
                        iException::ProgrammerError, "Input pairs must be in ascending order");
  EXPECT_EQ(before, editor.getStretch().Text());
}
