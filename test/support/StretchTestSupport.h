#ifndef StretchTestSupport_h
#define StretchTestSupport_h
// Helpers of the stretch tests: the buffered values inside a rectangle of
// viewport pixels, the automatic stretch pairs of a set of values computed
// by the numpy peer (test/support/StretchPeer.py), and checks of a
// stretch's two pairs.

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <QRect>

#include "OrvaTestSupport.h"
#include "SpecialPixel.h"
#include "Stretch.h"
#include "ViewportBuffer.h"

namespace StretchTest {

  //! The values of the buffer inside a rectangle of viewport pixels, row by row.
  inline std::vector<double> bufferValues(Orva::ViewportBuffer *buffer, QRect rect) {
    QRect b = buffer->bufferXYRect();
    QRect area = rect.intersected(b);
    std::vector<double> values;
    for (int y = area.top(); y <= area.bottom() && !area.isEmpty(); y++) {
      const std::vector<double> &line = buffer->getLine(y - b.top());
      for (int x = area.left(); x <= area.right(); x++) values.push_back(line[x - b.left()]);
    }
    return values;
  }

  //! The pairs the numpy peer computes from the valid values, with that many bins.
  inline std::pair<double, double> peerPairs(const std::vector<double> &values, int bins) {
    EXPECT_GT(values.size(), 1u);
    OrvaTest::TempDir dir;
    std::ofstream out(dir.file("values.txt"));
    out.precision(17);
    // Special pixels are no data.
    for (double v : values) {
      if (v >= Orva::ValidMinimum) out << v << "\n";
    }
    out.close();
    std::string text = OrvaTest::python(
      "import runpy, sys\n"
      "sys.argv = ['peer', '" + dir.file("values.txt") + "', '" + std::to_string(bins) + "']\n"
      "runpy.run_path('" + OrvaTest::sourceDir() + "/test/support/StretchPeer.py', "
      "run_name='__main__')\n");
    std::istringstream in(text);
    std::pair<double, double> p;
    in >> p.first >> p.second;
    return p;
  }

  //! Expects the stretch to be (low -> 0), (high -> 255).
  inline void expectPairs(const Orva::Stretch &s, double low, double high) {
    ASSERT_EQ(s.Pairs(), 2);
    EXPECT_NEAR(s.Input(0), low, 1e-9 * std::max(1.0, std::fabs(low)));
    EXPECT_NEAR(s.Input(1), high, 1e-9 * std::max(1.0, std::fabs(high)));
    EXPECT_EQ(s.Output(0), 0.0);
    EXPECT_EQ(s.Output(1), 255.0);
  }

  //! Expects the pairs of a stretch from no data: the lowest and highest doubles.
  inline void expectNoDataPairs(const Orva::Stretch &s) {
    ASSERT_EQ(s.Pairs(), 2);
    EXPECT_EQ(s.Input(0), -1.7976931348623157e308);
    EXPECT_EQ(s.Input(1), 1.7976931348623157e308);
  }
}

#endif
