/*
 * Counts the pixel pairs of two bands in a grid of DN bins and looks that grid up again for Qwt
 * and other callers. The constructor does all the cube reading: histograms give the DN limits, a
 * stretch per axis turns DNs into bin numbers, and the pixels are then counted. Later lookups by
 * DN go through the same two stretches, so a DN finds the bin it was counted in. The Qwt intervals
 * follow from the limits and the largest count, so they must be set again after either changes.
 */
#include "ScatterPlotData.h"

#include <climits>
#include <cmath>
#include <new>

#include "Brick.h"
#include "Cube.h"
#include "Histogram.h"
#include "iException.h"
#include "iString.h"
#include "SpecialPixel.h"
#include "Stretch.h"

namespace Orva {

  namespace {
    //! Rounds to the nearest integer, halves upward.
    int roundHalfUp(double value) {
      // Adding before the floor sends -0.5 to 0, where std::round would give -1.
      return (int) std::floor(value + 0.5);
    }
  }


  ScatterPlotData::ScatterPlotData(Cube *xCube, int xCubeBand, int xBinCount,
                                   Cube *yCube, int yCubeBand, int yBinCount,
                                   QwtDoubleRange sampleRange, QwtDoubleRange lineRange)
    : QwtRasterData(),
      m_xDnToBinStretch(new Stretch), m_yDnToBinStretch(new Stretch),
      m_maxCount(0), m_alarmedBins(new QMap<int, bool>),
      m_xCubeDnMin(Null), m_xCubeDnMax(Null), m_yCubeDnMin(Null), m_yCubeDnMax(Null) {
    // Zero is allowed and gives a grid without bins.
    if (xBinCount < 0 || yBinCount < 0) {
      throw iException::Message(iException::ProgrammerError,
          "The bin counts of a scatter plot must not be negative; [" + iString(xBinCount) +
          "] x [" + iString(yBinCount) + "] were given", "ScatterPlotData", __LINE__);
    }
    // The grid is sized in 64 bits: bin indices are ints.
    if ((qint64) xBinCount * (qint64) yBinCount > (qint64) INT_MAX) {
      // For 65536 x 65536 the product is 4294967296, which 32 bits cannot hold.
      throw iException::Message(iException::UserError,
          "A scatter plot of [" + iString(xBinCount) + "] x [" + iString(yBinCount) +
          "] bins has more than [" + iString(INT_MAX) + "] bins", "ScatterPlotData", __LINE__);
    }
    try {
      // The outer vector holds the y bins, so a cell is addressed as [y][x].
      m_counts.reset(new QVector< QVector<int> >(yBinCount, QVector<int>(xBinCount, 0)));
    }
    catch (std::bad_alloc &) {
      throw iException::Message(iException::UserError,
          "Unable to allocate a scatter plot of [" + iString(xBinCount) + "] x [" +
          iString(yBinCount) + "] bins", "ScatterPlotData", __LINE__);
    }

    int startLine = roundHalfUp(lineRange.minValue());
    int endLine = roundHalfUp(lineRange.maxValue());

    // The histogram is asked for at least one bin even when the grid has none, because the DN
    // limits are needed either way.
    Histogram xHist(*xCube, xCubeBand, nullptr, sampleRange.minValue(), lineRange.minValue(),
                    sampleRange.maxValue(), lineRange.maxValue(), qMax(xBinCount, 1), true);
    m_xCubeDnMin = xHist.Minimum();
    m_xCubeDnMax = xHist.Maximum();

    Histogram yHist(*yCube, yCubeBand, nullptr, sampleRange.minValue(), lineRange.minValue(),
                    sampleRange.maxValue(), lineRange.maxValue(), qMax(yBinCount, 1), true);
    m_yCubeDnMin = yHist.Minimum();
    m_yCubeDnMax = yHist.Maximum();

    // The lowest DN maps to the centre of bin 0 and the highest to the centre of the last bin.
    // With limits 10 and 20 and 5 bins, DN 11.2 maps to 0.48 and rounds to bin 0, while 11.3 maps
    // to 0.52 and rounds to bin 1. The end bins are therefore half as wide as the others. AddPair
    // throws unless the DNs ascend, so a band with a single DN ends the construction here.
    m_xDnToBinStretch->AddPair(m_xCubeDnMin, 0);
    m_xDnToBinStretch->AddPair(m_xCubeDnMax, xBinCount - 1);
    m_yDnToBinStretch->AddPair(m_yCubeDnMin, 0);
    m_yDnToBinStretch->AddPair(m_yCubeDnMax, yBinCount - 1);
    setIntervals();

    // The bands are read in strips of lines, the x band's strip and then the
    // y band's: reading them a line each in turn would make the cube's chunk
    // cache, which keeps only the chunks just used, read every chunk again
    // for every line.
    int width = (int) (sampleRange.maxValue() - sampleRange.minValue() + 1);
    // The width is truncated, not rounded: samples 3.4 to 30.6 give 28.2, so 28 samples are read
    // from sample 3 to sample 30.
    int startSample = roundHalfUp(sampleRange.minValue());
    const int stripLines = 64;
    if (width > 0 && endLine >= startLine) {
      int strip = qMin(stripLines, endLine - startLine + 1);
      Brick xBrick(width, strip, 1, xCube->getPixelType());
      Brick yBrick(width, strip, 1, yCube->getPixelType());
      QVector< QVector<int> > &counts = *m_counts;

      for (int first = startLine; first <= endLine; first += strip) {
        // The last strip may be shorter: 100 lines are counted as 64 and then 36. The bricks keep
        // their full size, and only their first width * lines pixels are used, so no line past
        // endLine is counted.
        int lines = qMin(strip, endLine - first + 1);
        xBrick.SetBasePosition(startSample, first, xCubeBand);
        xCube->read(xBrick);
        yBrick.SetBasePosition(startSample, first, yCubeBand);
        yCube->read(yBrick);

        // Both bricks have the same shape and base position, so index i is the same sample and
        // line in each.
        for (int i = 0; i < width * lines; i++) {
          double dx = xBrick[i];
          double dy = yBrick[i];
          if (IsSpecial(dx) || IsSpecial(dy)) continue;

          double xBin = m_xDnToBinStretch->Map(dx);
          double yBin = m_yDnToBinStretch->Map(dy);
          // A DN outside the limits maps to a special pixel, which must be dropped before rounding
          // could give it a bin.
          if (IsSpecial(xBin) || IsSpecial(yBin)) continue;

          int xIndex = roundHalfUp(xBin);
          int yIndex = roundHalfUp(yBin);
          // In an empty grid no index passes this test, so nothing is written.
          if (xIndex >= 0 && xIndex < xBinCount && yIndex >= 0 && yIndex < yBinCount) {
            int count = ++counts[yIndex][xIndex];
            if (count > m_maxCount) m_maxCount = count;
          }
        }
      }
    }
    // The Z interval set earlier still ended at 0; the largest count is known only now.
    setIntervals();
  }


  ScatterPlotData::ScatterPlotData(ScatterPlotData const &other)
    : QwtRasterData(),
      m_xDnToBinStretch(new Stretch(*other.m_xDnToBinStretch)),
      m_yDnToBinStretch(new Stretch(*other.m_yDnToBinStretch)),
      m_counts(new QVector< QVector<int> >(*other.m_counts)),
      m_maxCount(other.m_maxCount),
      m_alarmedBins(new QMap<int, bool>(*other.m_alarmedBins)),
      m_xCubeDnMin(other.m_xCubeDnMin), m_xCubeDnMax(other.m_xCubeDnMax),
      m_yCubeDnMin(other.m_yCubeDnMin), m_yCubeDnMax(other.m_yCubeDnMax) {
    setIntervals();
  }


  // Defined here because the header only declares Stretch, and QScopedPointer needs the complete
  // type to delete it.
  ScatterPlotData::~ScatterPlotData() {
  }


  // The copy is made before anything changes, so an exception while copying leaves this object as
  // it was, and self-assignment works.
  ScatterPlotData &ScatterPlotData::operator=(ScatterPlotData const &other) {
    ScatterPlotData copy(other);
    swap(copy);
    return *this;
  }


  void ScatterPlotData::swap(ScatterPlotData &other) {
    m_xDnToBinStretch.swap(other.m_xDnToBinStretch);
    m_yDnToBinStretch.swap(other.m_yDnToBinStretch);
    m_counts.swap(other.m_counts);
    m_alarmedBins.swap(other.m_alarmedBins);
    std::swap(m_maxCount, other.m_maxCount);
    std::swap(m_xCubeDnMin, other.m_xCubeDnMin);
    std::swap(m_xCubeDnMax, other.m_xCubeDnMax);
    std::swap(m_yCubeDnMin, other.m_yCubeDnMin);
    std::swap(m_yCubeDnMax, other.m_yCubeDnMax);
    // The base class intervals were not exchanged above, so both objects derive them again from
    // their new members.
    setIntervals();
    other.setIntervals();
  }


  void ScatterPlotData::setIntervals() {
    // Qwt draws nothing without a Z interval.
    setInterval(Qt::XAxis, QwtInterval(m_xCubeDnMin, m_xCubeDnMax));
    setInterval(Qt::YAxis, QwtInterval(m_yCubeDnMin, m_yCubeDnMax));
    setInterval(Qt::ZAxis, QwtInterval(0.0, m_maxCount));
  }


  QwtRasterData *ScatterPlotData::copy() const {
    return new ScatterPlotData(*this);
  }


  // Outside the grid the indices are -1 and the result is 0. An alarm changes only what is shown
  // here; binCount still gives the true count.
  double ScatterPlotData::value(double x, double y) const {
    QPair<int, int> indices = binXYIndices(x, y);
    int index = binIndex(indices.first, indices.second);
    if (index != -1 && m_alarmedBins->value(index, false)) return m_maxCount;
    return binCount(indices.first, indices.second);
  }


  QwtDoubleInterval ScatterPlotData::range() const {
    return QwtDoubleInterval(0.0, m_maxCount);
  }


  double ScatterPlotData::xCubeMin() const {
    return m_xCubeDnMin;
  }


  double ScatterPlotData::xCubeMax() const {
    return m_xCubeDnMax;
  }


  double ScatterPlotData::yCubeMin() const {
    return m_yCubeDnMin;
  }


  double ScatterPlotData::yCubeMax() const {
    return m_yCubeDnMax;
  }


  int ScatterPlotData::xBinCount() const {
    // With no rows there is nowhere to read the x size from, so a grid asked for as 4 x 0 reports
    // 0 x bins.
    return m_counts->isEmpty() ? 0 : m_counts->first().size();
  }


  int ScatterPlotData::yBinCount() const {
    return m_counts->size();
  }


  QPair<int, int> ScatterPlotData::binXYIndices(double x, double y) const {
    QPair<int, int> none(-1, -1);
    if (xBinCount() == 0) return none;

    double xBin = m_xDnToBinStretch->Map(x);
    double yBin = m_yDnToBinStretch->Map(y);
    if (IsSpecial(xBin) || IsSpecial(yBin)) return none;

    int xIndex = roundHalfUp(xBin);
    int yIndex = roundHalfUp(yBin);
    if (xIndex < 0 || xIndex >= xBinCount() || yIndex < 0 || yIndex >= yBinCount()) return none;
    return QPair<int, int>(xIndex, yIndex);
  }


  // Reverses binIndex: in a grid of 5 x 3, index 7 gives x = 7 % 5 = 2 and y = 7 / 5 = 1. Index -1
  // fails on its remainder -1, and 15 fails on y = 3. The size test comes first, so an empty grid
  // never divides by zero.
  QPair<int, int> ScatterPlotData::binXYIndices(int binIndex) const {
    int nx = xBinCount();
    int ny = yBinCount();
    bool found = nx > 0 && ny > 0;
    int xIndex = 0, yIndex = 0;
    if (found) {
      xIndex = binIndex % nx;
      yIndex = binIndex / nx;
      found = xIndex >= 0 && yIndex >= 0 && xIndex < nx && yIndex < ny;
    }
    if (!found) {
      throw iException::Message(iException::ProgrammerError,
          "Bin at index [" + iString(binIndex) + "] not found. There are [" +
          iString(numberOfBins()) + "] bins", "ScatterPlotData", __LINE__);
    }
    return QPair<int, int>(xIndex, yIndex);
  }


  int ScatterPlotData::binIndex(double x, double y) const {
    QPair<int, int> indices = binXYIndices(x, y);
    return binIndex(indices.first, indices.second);
  }


  // Bins are numbered row by row. Int arguments select this overload, which takes bin indices;
  // double arguments select the one taking DNs.
  int ScatterPlotData::binIndex(int xIndex, int yIndex) const {
    if (xIndex < 0 || yIndex < 0 || xIndex >= xBinCount() || yIndex >= yBinCount()) return -1;
    return yIndex * xBinCount() + xIndex;
  }


  // A pair outside the grid counts as 0, whereas the overload taking a single index throws.
  int ScatterPlotData::binCount(int xIndex, int yIndex) const {
    if (xIndex < 0 || yIndex < 0 || xIndex >= xBinCount() || yIndex >= yBinCount()) return 0;
    return (*m_counts)[yIndex][xIndex];
  }


  int ScatterPlotData::binCount(int binIndex) const {
    QPair<int, int> indices = binXYIndices(binIndex);
    return binCount(indices.first, indices.second);
  }


  // Divides the DN range into equal parts, unlike the stretch, so the position may lie in an
  // earlier bin. With limits 10 and 20 and 5 bins, bin 4 gives 18, which maps to 3.2 and so to bin
  // 3.
  QPointF ScatterPlotData::binXY(int binIndex) const {
    QPair<int, int> indices = binXYIndices(binIndex);
    double x = m_xCubeDnMin + (m_xCubeDnMax - m_xCubeDnMin) * indices.first / xBinCount();
    double y = m_yCubeDnMin + (m_yCubeDnMax - m_yCubeDnMin) * indices.second / yBinCount();
    return QPointF(x, y);
  }


  int ScatterPlotData::numberOfBins() const {
    return yBinCount() * xBinCount();
  }


  QVector<double> ScatterPlotData::discreteXValues() const {
    QVector<double> values;
    int nx = yBinCount() == 0 ? 0 : xBinCount();
    values.reserve(nx);
    for (int i = 0; i < nx; i++) {
      values << m_xCubeDnMin + (m_xCubeDnMax - m_xCubeDnMin) * i / nx;
    }
    return values;
  }


  // Const because only the map behind the pointer changes, not a member. DNs outside the grid are
  // ignored.
  void ScatterPlotData::alarm(double x, double y) const {
    int index = binIndex(x, y);
    if (index != -1) (*m_alarmedBins)[index] = true;
  }


  void ScatterPlotData::clearAlarms() const {
    m_alarmedBins->clear();
  }
}
