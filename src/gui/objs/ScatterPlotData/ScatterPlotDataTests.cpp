// Scatter plot data: the DN binning of two bands against a numpy
// transcription, bin indices and positions, alarms, copies, and the errors
// of bad indices, empty bands and grids too large to count.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <qwt_plot.h>
#include <qwt_plot_spectrogram.h>

#include "Cube.h"
#include "CubeDataThreadTestSupport.h"
#include "GuiTestSupport.h"
#include "OrvaTestSupport.h"
#include "ScatterPlotData.h"
#include "SpecialPixel.h"

using namespace Orva;

namespace {
  //! The x band (1) and y band (2) of the transcribed cube; some pixels special.
  double twoBands(int s, int l, int b) {
    // Band 1 runs from 3.0 to 27.0 in steps of 0.25 and band 2 from -4.0 to 16.0 in steps of 0.5.
    // A float holds all of these exactly, so storing them in 32 bits does not move a DN across a
    // bin edge.
    if (b == 1) {
      if ((s * l) % 17 == 0) return Null;
      return ((s * 7 + l * 13) % 97) * 0.25 + 3.0;
    }
    if ((s + l) % 23 == 0) return Hrs;
    return ((s * 3 + l * 5) % 41) * 0.5 - 4.0;
  }

  // Must stay in step with twoBands above. Null and Hrs both become None, since neither is
  // counted.
  const char *const twoBandsPython =
      "def twoBands(s, l, b):\n"
      "    if b == 1:\n"
      "        if (s * l) % 17 == 0: return None\n"
      "        return ((s * 7 + l * 13) % 97) * 0.25 + 3.0\n"
      "    if (s + l) % 23 == 0: return None\n"
      "    return ((s * 3 + l * 5) % 41) * 0.5 - 4.0\n";

  // A two-band cube in a temporary directory, with the x band first and the y band second. The
  // directory is declared before the cube, so it is constructed before its path is needed and
  // destroyed after the cube has been closed.
  struct TwoBandCube {
    TwoBandCube(int ns, int nl, std::function<double(int, int, int)> value) {
      OrvaTest::makeBsqCube(dir.file("pair.cub"), ns, nl, 2, value);
      cube.open(dir.file("pair.cub"), "r");
    }
    ~TwoBandCube() { cube.close(); }
    // Passes the same cube for both axes. The result keeps no pointer to it, as all reading is
    // done in the constructor.
    std::unique_ptr<ScatterPlotData> data(int nx, int ny, double s1, double s2, double l1,
                                          double l2) {
      return std::unique_ptr<ScatterPlotData>(new ScatterPlotData(
          &cube, 1, nx, &cube, 2, ny, QwtDoubleRange(s1, s2), QwtDoubleRange(l1, l2)));
    }
    OrvaTest::TempDir dir;
    Cube cube;
  };

  //! x DNs 10, 11.2, 11.3, 12, 18.7, 18.8, 20 and a Null along one line; y 0 .. 7.
  double edges(int s, int, int b) {
    // There is one entry per sample, so the cube must not be wider than 8 samples. The y band
    // rises along the line because a band with a single DN cannot be plotted.
    static const double x[] = {10, 11.2, 11.3, 12, 18.7, 18.8, 20, Null};
    if (b == 1) return x[s - 1];
    return s - 1;
  }
}


// Recomputes limits, grid, x values and largest count in Python and expects equality without a
// tolerance.
TEST(ScatterPlotDataTest, GridMatchesNumpyTranscription) {
  TwoBandCube pair(37, 29, twoBands);
  struct Case {
    int nx, ny;
    double s1, s2, l1, l2;
  };
  std::vector<Case> cases = {{16, 12, 1, 37, 1, 29}, {5, 3, 3.4, 30.6, 2.5, 20.2},
                             {1, 7, 1, 37, 1, 29}};
  for (Case const &c : cases) {
    SCOPED_TRACE(std::to_string(c.nx) + " x " + std::to_string(c.ny));
    std::unique_ptr<ScatterPlotData> data = pair.data(c.nx, c.ny, c.s1, c.s2, c.l1, c.l2);
    char args[256];
    // Seventeen significant digits carry a double through text unchanged, so Python works with the
    // same bounds.
    snprintf(args, sizeof args, "nx, ny, s1, s2, l1, l2 = %d, %d, %.17g, %.17g, %.17g, %.17g\n",
             c.nx, c.ny, c.s1, c.s2, c.l1, c.l2);
    // The band function drops only the pixels special in its own band, so a pixel special in one
    // band still counts towards the limits of the other. The grid loop needs both DNs valid. The
    // mapping returns the end bins directly at the two limits and otherwise works back from the
    // upper one, and DNs beyond the limits are skipped before it.
    std::string out = OrvaTest::python(std::string(twoBandsPython) + args +
        "import json, math\n"
        "import numpy as np\n"
        "def rnd(v): return int(math.floor(v + 0.5))\n"
        "w = int(s2 - s1 + 1)\n"
        "ss = [rnd(s1) + i for i in range(w)]\n"
        "hs = [s for s in range(rnd(s1), rnd(s1) + w)]\n"
        "ls = range(int(l1), int(l2) + 1)\n"
        "def band(b, samples, lines):\n"
        "    v = [twoBands(s, l, b) for l in lines for s in samples\n"
        "         if 1 <= s <= 37 and 1 <= l <= 29]\n"
        "    return np.array([x for x in v if x is not None], dtype=np.float32).astype(np.float64)\n"
        "xmin, xmax = band(1, hs, ls).min(), band(1, hs, ls).max()\n"
        "ymin, ymax = band(2, hs, ls).min(), band(2, hs, ls).max()\n"
        "def mapped(d, lo, hi, n):\n"
        "    if d == lo: return 0.0\n"
        "    if d == hi: return float(n - 1)\n"
        "    return (n - 1) + (d - hi) * ((n - 1 - 0.0) / (hi - lo))\n"
        "grid = np.zeros((ny, nx), dtype=np.int64)\n"
        "for l in range(rnd(l1), rnd(l2) + 1):\n"
        "    for s in ss:\n"
        "        if not (1 <= s <= 37 and 1 <= l <= 29): continue\n"
        "        dx, dy = twoBands(s, l, 1), twoBands(s, l, 2)\n"
        "        if dx is None or dy is None: continue\n"
        "        dx, dy = float(np.float32(dx)), float(np.float32(dy))\n"
        "        if dx < xmin or dx > xmax or dy < ymin or dy > ymax: continue\n"
        "        xi, yi = rnd(mapped(dx, xmin, xmax, nx)), rnd(mapped(dy, ymin, ymax, ny))\n"
        "        if 0 <= xi < nx and 0 <= yi < ny: grid[yi, xi] += 1\n"
        "xs = [xmin + (xmax - xmin) * i / nx for i in range(nx)]\n"
        "print(json.dumps({'grid': grid.ravel().tolist(), 'xs': xs, 'lim': [xmin, xmax, ymin, ymax],\n"
        "                  'max': int(grid.max())}))\n");
    QJsonObject peer = QJsonDocument::fromJson(QByteArray::fromStdString(out)).object();
    // Output that is not a JSON object, such as none at all after a failed script, parses to an
    // empty object; the raw text is then shown.
    ASSERT_FALSE(peer.isEmpty()) << out;

    QJsonArray lim = peer["lim"].toArray();
    EXPECT_EQ(lim[0].toDouble(), data->xCubeMin());
    EXPECT_EQ(lim[1].toDouble(), data->xCubeMax());
    EXPECT_EQ(lim[2].toDouble(), data->yCubeMin());
    EXPECT_EQ(lim[3].toDouble(), data->yCubeMax());
    QJsonArray grid = peer["grid"].toArray();
    // Must hold before the loop, since binCount throws for an index past the last bin. The script
    // flattens its grid row by row, which is the order of the bin indices.
    ASSERT_EQ(data->numberOfBins(), grid.size());
    for (int i = 0; i < grid.size(); i++) EXPECT_EQ(grid[i].toInt(), data->binCount(i)) << i;
    EXPECT_EQ(peer["max"].toInt(), data->maxCount());
    QVector<double> xs = data->discreteXValues();
    QJsonArray peerXs = peer["xs"].toArray();
    ASSERT_EQ(peerXs.size(), xs.size());
    for (int i = 0; i < xs.size(); i++) EXPECT_EQ(peerXs[i].toDouble(), xs[i]);

    // The Qwt intervals every copy carries, Z from 0 to the largest count.
    std::unique_ptr<QwtRasterData> copy(data->copy());
    EXPECT_EQ(QwtInterval(data->xCubeMin(), data->xCubeMax()), copy->interval(Qt::XAxis));
    EXPECT_EQ(QwtInterval(data->yCubeMin(), data->yCubeMax()), copy->interval(Qt::YAxis));
    EXPECT_EQ(QwtInterval(0, data->maxCount()), copy->interval(Qt::ZAxis));
    EXPECT_EQ(QwtInterval(0, data->maxCount()), data->range());
  }
}


// Limits 10 and 20 over 5 bins put the bin centres at 10, 12.5, 15, 17.5 and 20, and the edges
// between them at 11.25, 13.75, 16.25 and 18.75. The first and last bins are thus 1.25 wide and
// the others 2.5.
TEST(ScatterPlotDataTest, EndBinsAreHalfWide) {
  TwoBandCube pair(8, 1, edges);
  std::unique_ptr<ScatterPlotData> data = pair.data(5, 1, 1, 8, 1, 1);
  EXPECT_EQ(10.0, data->xCubeMin());
  EXPECT_EQ(20.0, data->xCubeMax());
  struct Case {
    double dn;
    int bin;
  };
  // The DNs lie close to both sides of the outer edges: 18.7 maps to 3.48 and stays in bin 3,
  // while 18.8 maps to 3.52 and reaches bin 4. DN 9.99 would map to -0.004 and round to bin 0, so
  // the -1 shows that it is refused before rounding.
  for (Case c : std::vector<Case>{{10, 0}, {11.2, 0}, {11.3, 1}, {12, 1}, {18.7, 3}, {18.8, 4},
                                  {20, 4}, {9.99, -1}, {20.01, -1}}) {
    EXPECT_EQ(c.bin, data->binXYIndices(c.dn, 0.0).first) << c.dn;
  }
  EXPECT_EQ(2, data->binCount(0, 0));  // 10 and 11.2 (float 11.2 stays below 11.25)
  // These are 11.3 and 12. No DN lies between 13.75 and 16.25, so bin 2 stays empty, and 18.7 is
  // alone in bin 3.
  EXPECT_EQ(2, data->binCount(1, 0));
  EXPECT_EQ(0, data->binCount(2, 0));
  EXPECT_EQ(1, data->binCount(3, 0));
  EXPECT_EQ(2, data->binCount(4, 0));  // the Null pixel is in no bin
  // These values are 2 apart, a fifth of the range, not the 2.5 between bin centres.
  EXPECT_EQ(QVector<double>({10, 12, 14, 16, 18}), data->discreteXValues());
  for (int i = 0; i < 5; i++) EXPECT_EQ(QPointF(10 + 2 * i, 0), data->binXY(i));
}


// One pixel is special in the x band and a different one in the y band, so 6 of the 8 pixels
// remain. Either band alone must be enough to drop a pixel, for each kind of special pixel.
TEST(ScatterPlotDataTest, SpecialPixelsAreNotCounted) {
  for (double special : {Null, Lrs, Lis, His, Hrs}) {
    TwoBandCube pair(4, 2, [special](int s, int l, int b) {
      if (s == 2 && l == 1 && b == 1) return special;
      if (s == 3 && l == 2 && b == 2) return special;
      return (double) (s + l + b);
    });
    std::unique_ptr<ScatterPlotData> data = pair.data(4, 4, 1, 4, 1, 2);
    int total = 0;
    for (int i = 0; i < data->numberOfBins(); i++) total += data->binCount(i);
    EXPECT_EQ(6, total) << special;
  }
}


TEST(ScatterPlotDataTest, IndicesAndTheirErrors) {
  TwoBandCube pair(37, 29, twoBands);
  std::unique_ptr<ScatterPlotData> data = pair.data(5, 3, 1, 37, 1, 29);
  EXPECT_EQ(15, data->numberOfBins());
  // Int arguments are bin indices here: 1 * 5 + 2 = 7. The calls below that pass cube limits use
  // the overload for DNs.
  EXPECT_EQ(7, data->binIndex(2, 1));
  EXPECT_EQ(qMakePair(2, 1), data->binXYIndices(7));
  // x index 5 is one past the last. Computed without a range check it would be index 5, which is
  // the first bin of the next row.
  EXPECT_EQ(0, data->binCount(5, 0));
  EXPECT_EQ(-1, data->binIndex(5, 0));
  EXPECT_EQ(-1, data->binIndex(0, -1));
  EXPECT_EQ(qMakePair(-1, -1), data->binXYIndices(data->xCubeMin() - 1, data->yCubeMin()));
  EXPECT_EQ(-1, data->binIndex(data->xCubeMin(), data->yCubeMax() + 1));

  struct Case {
    int index;
    std::string message;
  };
  // Index 15 is the first one past the end, and -1 is also what binIndex returns for a place
  // outside the grid.
  for (Case const &c : std::vector<Case>{
           {15, "Bin at index [15] not found. There are [15] bins"},
           {-1, "Bin at index [-1] not found. There are [15] bins"},
           {1000, "Bin at index [1000] not found. There are [15] bins"}}) {
    OrvaTest::expectError([&] { data->binXYIndices(c.index); }, iException::ProgrammerError,
                          c.message);
    // binCount and binXY both convert the index through binXYIndices, so they must fail with the
    // same message.
    OrvaTest::expectError([&] { data->binCount(c.index); }, iException::ProgrammerError,
                          c.message);
    OrvaTest::expectError([&] { data->binXY(c.index); }, iException::ProgrammerError,
                          c.message);
  }
}


TEST(ScatterPlotDataTest, EmptyGridHasNoBins) {
  TwoBandCube pair(37, 29, twoBands);
  // Either size alone being zero empties the grid: 0 x 4 has four rows without cells, 4 x 0 has no
  // rows. The DN limits are still found, so they can be used for the lookup below.
  for (auto bins : std::vector<std::pair<int, int>>{{0, 4}, {4, 0}, {0, 0}}) {
    std::unique_ptr<ScatterPlotData> data = pair.data(bins.first, bins.second, 1, 37, 1, 29);
    EXPECT_EQ(0, data->numberOfBins());
    EXPECT_TRUE(data->discreteXValues().isEmpty());
    EXPECT_EQ(0.0, data->value(data->xCubeMin(), data->yCubeMin()));
    OrvaTest::expectError([&] { data->binCount(0); }, iException::ProgrammerError,
                          "Bin at index [0] not found. There are [0] bins");
  }
}


TEST(ScatterPlotDataTest, AlarmsShowTheLargestCountUntilCleared) {
  TwoBandCube pair(37, 29, twoBands);
  std::unique_ptr<ScatterPlotData> data = pair.data(16, 12, 1, 37, 1, 29);
  // An empty bin is wanted because its plain value, 0, cannot be mistaken for the largest count
  // that an alarm shows.
  int empty = -1;
  for (int i = 0; i < data->numberOfBins() && empty < 0; i++) {
    if (data->binCount(i) == 0) empty = i;
  }
  ASSERT_GE(empty, 0);
  QPointF at = data->binXY(empty);
  QPair<int, int> xy = data->binXYIndices(empty);
  // The lower edge of a bin may lie in the bin before it: aim at its middle.
  double x = data->xCubeMin() + (data->xCubeMax() - data->xCubeMin()) * xy.first / 15.0;
  // 15 and 11 are the bin counts less one, the same scale as the stretches use. The point
  // therefore maps back to whole bin numbers, at the middle of the bin.
  double y = data->yCubeMin() + (data->yCubeMax() - data->yCubeMin()) * xy.second / 11.0;
  ASSERT_EQ(empty, data->binIndex(x, y)) << at.x();
  EXPECT_EQ(0.0, data->value(x, y));

  // Taken before the alarm, so that it can show below whether the two objects share their alarms.
  std::unique_ptr<ScatterPlotData> before(static_cast<ScatterPlotData *>(data->copy()));
  data->alarm(x, y);
  EXPECT_EQ((double) data->maxCount(), data->value(x, y));
  EXPECT_EQ(0, data->binCount(empty));
  EXPECT_EQ(0.0, before->value(x, y));  // a copy is independent

  // Starts without the alarm, so the largest count can only appear after the assignment if the
  // alarms were copied too.
  ScatterPlotData assigned(*before);
  assigned = *data;
  EXPECT_EQ((double) data->maxCount(), assigned.value(x, y));

  data->alarm(data->xCubeMax() + 5, y);  // outside: nothing
  data->clearAlarms();
  EXPECT_EQ(0.0, data->value(x, y));
  EXPECT_EQ(0.0, data->value(data->xCubeMin() - 1, y));
  EXPECT_EQ(0.0, data->value(x, data->yCubeMax() + 1));
}


TEST(ScatterPlotDataTest, ConstructionErrors) {
  // Every x DN is 5, so both pairs of the x stretch have the same input and the second one is
  // refused.
  TwoBandCube flat(6, 4, [](int s, int, int b) { return b == 1 ? 5.0 : (double) s; });
  OrvaTest::expectError([&] { flat.data(4, 4, 1, 6, 1, 4); }, iException::ProgrammerError,
                        "Input pairs must be in ascending order");

  // The y band has no valid pixel at all, and its limits are refused by the stretch in the same
  // way.
  TwoBandCube empty(6, 4, [](int s, int, int b) { return b == 2 ? Null : (double) s; });
  OrvaTest::expectError([&] { empty.data(4, 4, 1, 6, 1, 4); }, iException::ProgrammerError,
                        "Input pairs must be in ascending order");

  TwoBandCube pair(37, 29, twoBands);
  // The size is tested before the grid is allocated or the cube is read, so this fails without
  // using the memory.
  OrvaTest::expectError([&] { pair.data(65536, 65536, 1, 37, 1, 29); }, iException::UserError,
                        "A scatter plot of [65536] x [65536] bins has more than [2147483647] bins");
  OrvaTest::expectError([&] { pair.data(-1, 4, 1, 37, 1, 29); }, iException::ProgrammerError,
                        "The bin counts of a scatter plot must not be negative; [-1] x [4] were given");
}


// Draws through Qwt itself, which shows that a copy carries the intervals and values a spectrogram
// needs.
TEST(ScatterPlotDataTest, SpectrogramDrawsTheCounts) {
  // Qt needs the application object before a widget such as the plot is created.
  GuiTest::application();
  TwoBandCube pair(37, 29, twoBands);
  std::unique_ptr<ScatterPlotData> data = pair.data(16, 12, 1, 37, 1, 29);
  QwtPlot plot;
  QwtPlotSpectrogram *spectrogram = new QwtPlotSpectrogram;
  spectrogram->setRenderThreadCount(1);
  // The spectrogram takes ownership of its data, so it is given a copy and the unique_ptr keeps
  // the original. The plot in turn deletes the items attached to it.
  spectrogram->setData(data->copy());
  spectrogram->attach(&plot);
  plot.setAxisScale(QwtPlot::xBottom, data->xCubeMin(), data->xCubeMax());
  plot.setAxisScale(QwtPlot::yLeft, data->yCubeMin(), data->yCubeMax());
  plot.resize(300, 200);
  plot.replot();
  QImage image = plot.grab().toImage();
  // Without a Z interval Qwt would draw nothing; with it some canvas pixels are coloured.
  QRgb background = image.pixel(plot.canvas()->geometry().center());
  // The centre pixel of the canvas serves as the reference colour. A canvas with nothing drawn on
  // it has one colour throughout, so pixels that differ come from the counts.
  int differing = 0;
  QRect canvas = plot.canvas()->geometry();
  for (int y = canvas.top(); y < canvas.bottom(); y += 3) {
    // Every third pixel in each direction is enough of a sample.
    for (int x = canvas.left(); x < canvas.right(); x += 3) {
      differing += image.pixel(x, y) != background ? 1 : 0;
    }
  }
  EXPECT_GT(differing, 10);
}
