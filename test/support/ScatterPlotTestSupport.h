#ifndef ScatterPlotTestSupport_h
#define ScatterPlotTestSupport_h
// Helpers of the scatter plot tests: a three-band cube whose joint DN
// distribution is known (with its transcription for numpy), the bin counts
// and the alarmed viewport pixels as numpy finds them, the colours of the
// count maps interpolated between their stops, and a probe of the grabbed
// plot canvas.

#include <cmath>
#include <limits>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <QColor>
#include <QImage>
#include <QRectF>

#include <qwt_plot.h>
#include <qwt_plot_canvas.h>

#include "OrvaTestSupport.h"
#include "SpecialPixel.h"

namespace ScatterTest {

  /**
   * Band 1 (x): (s + 2l) mod 10, Null on the diagonal; band 2 (y):
   * (s * l) mod 6; band 3: (3s + l) mod 7. Integer DNs, so with 10 x bins
   * and 6 y bins over the full range every bin holds exactly one DN pair.
   */
  inline double value(int s, int l, int b) {
    if (b == 1) return s == l ? Orva::Null : (double) ((s + 2 * l) % 10);
    if (b == 2) return (double) ((s * l) % 6);
    return (double) ((3 * s + l) % 7);
  }

  //! The same bands for numpy: arrays [line - 1][sample - 1], NaN for Null.
  inline std::string pythonBands(int ns, int nl) {
    std::ostringstream py;
    py << "import numpy as np\n"
       << "S, L = np.meshgrid(np.arange(1, " << ns + 1 << "), np.arange(1, " << nl + 1 << "))\n"
       << "X = ((S + 2 * L) % 10).astype(float)\n"
       << "X[S == L] = np.nan\n"
       << "Y = ((S * L) % 6).astype(float)\n"
       << "B3 = ((3 * S + L) % 7).astype(float)\n"
       << "bands = {1: X, 2: Y, 3: B3}\n";
    return py.str();
  }

  //! The grid of counts [y bin][x bin] of the bands over the whole cube, by numpy.
  inline std::vector<std::vector<int>> numpyCounts(int ns, int nl, int xBand, int nx, int yBand,
                                                   int ny) {
    std::ostringstream py;
    py << pythonBands(ns, nl)
       << "x = bands[" << xBand << "].ravel(); y = bands[" << yBand << "].ravel()\n"
       << "ok = ~np.isnan(x) & ~np.isnan(y)\n"
       << "vx = x[~np.isnan(x)]; vy = y[~np.isnan(y)]\n"
       << "def index(d, lo, hi, n): return np.floor((d - lo) * (n - 1) / (hi - lo) + 0.5).astype(int)\n"
       << "xi = index(x[ok], vx.min(), vx.max(), " << nx << ")\n"
       << "yi = index(y[ok], vy.min(), vy.max(), " << ny << ")\n"
       << "grid = np.zeros((" << ny << ", " << nx << "), dtype=int)\n"
       << "np.add.at(grid, (yi, xi), 1)\n"
       << "for row in grid: print(' '.join(str(c) for c in row))\n";
    std::istringstream out(OrvaTest::python(py.str()));
    std::vector<std::vector<int>> grid;
    std::string line;
    while (std::getline(out, line)) {
      std::istringstream cells(line);
      std::vector<int> row;
      int c;
      while (cells >> c) row.push_back(c);
      if (!row.empty()) grid.push_back(row);
    }
    return grid;
  }

  /**
   * The cube pixels (sample, line) whose x and y DNs both lie in the box
   * (bounds included), by numpy.
   */
  inline std::set<std::pair<int, int>> numpyBoxPixels(int ns, int nl, int xBand, int yBand,
                                                      QRectF const &box) {
    std::ostringstream py;
    py.precision(17);
    py << pythonBands(ns, nl)
       << "x = bands[" << xBand << "]; y = bands[" << yBand << "]\n"
       << "with np.errstate(invalid='ignore'):\n"
       << "    hit = (x >= " << box.left() << ") & (x <= " << box.right() << ") & "
       << "(y >= " << box.top() << ") & (y <= " << box.bottom() << ")\n"
       << "for l, s in zip(*np.nonzero(hit)): print(s + 1, l + 1)\n";
    std::istringstream out(OrvaTest::python(py.str()));
    std::set<std::pair<int, int>> pixels;
    int s, l;
    while (out >> s >> l) pixels.insert({s, l});
    return pixels;
  }

  //! A colour stop of a count map: position as a fraction of the count range.
  struct Stop {
    double at;
    QColor color;
  };

  inline std::vector<Stop> colorStops() {
    return {{0.0, QColor(Qt::darkCyan)}, {std::numeric_limits<double>::epsilon(), QColor(Qt::cyan)},
            {0.3, QColor(Qt::green)}, {0.5, QColor(Qt::yellow)}, {1.0, QColor(Qt::red)}};
  }

  inline std::vector<Stop> grayStops() {
    return {{0.0, QColor(Qt::black)}, {std::numeric_limits<double>::epsilon(), QColor(Qt::darkGray)},
            {1.0, QColor(Qt::white)}};
  }

  //! The colour at the fraction, interpolated linearly between the stops around it.
  inline QColor interpolate(std::vector<Stop> const &stops, double fraction) {
    for (size_t i = 1; i < stops.size(); i++) {
      if (fraction > stops[i].at) continue;
      Stop const &a = stops[i - 1];
      Stop const &b = stops[i];
      double t = (fraction - a.at) / (b.at - a.at);
      return QColor((int) std::lround(a.color.red() + t * (b.color.red() - a.color.red())),
                    (int) std::lround(a.color.green() + t * (b.color.green() - a.color.green())),
                    (int) std::lround(a.color.blue() + t * (b.color.blue() - a.color.blue())));
    }
    return stops.back().color;
  }

  //! Whether two colours differ by at most tolerance in each channel.
  inline bool near(QColor const &a, QColor const &b, int tolerance = 2) {
    return std::abs(a.red() - b.red()) <= tolerance &&
           std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
  }

  //! The colour of the grabbed canvas at the plot position (x DN, y DN).
  inline QColor probe(QImage const &canvas, QwtPlot *plot, double x, double y) {
    int px = (int) std::lround(plot->transform(QwtPlot::xBottom, x));
    int py = (int) std::lround(plot->transform(QwtPlot::yLeft, y));
    return QColor(canvas.pixel(px, py));
  }

  inline std::string describe(QColor const &c) {
    return "(" + std::to_string(c.red()) + ", " + std::to_string(c.green()) + ", " +
           std::to_string(c.blue()) + ")";
  }
}

#endif
