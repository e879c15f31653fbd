#ifndef ScatterPlotData_h
#define ScatterPlotData_h

#include <QMap>
#include <QPair>
#include <QPointF>
#include <QScopedPointer>
#include <QVector>

#include <qwt_raster_data.h>

#include "QwtAdapter.h"

namespace Orva {
  class Cube;
  class Stretch;

  /**
   * The raster data of a two-band scatter plot: over a sample/line area it
   * counts the pixels in each cell of a grid of DN bins, the x bins over the
   * DNs of one band and the y bins over those of another (of the same or a
   * second cube, read at the same positions). Plot coordinates are DNs.
   * Bins can be alarmed, so that they show the largest count.
   *
   * Qwt raster data cannot be copied, so copies are made by hand; every
   * object, copies included, carries its DN limits as the X and Y intervals
   * and the range 0 .. largest count as its Z interval.
   */
  class ScatterPlotData : public QwtRasterData {
    public:
      ScatterPlotData(Cube *xCube, int xCubeBand, int xBinCount,
                      Cube *yCube, int yCubeBand, int yBinCount,
                      QwtDoubleRange sampleRange, QwtDoubleRange lineRange);
      ScatterPlotData(ScatterPlotData const &other);
      virtual ~ScatterPlotData();

      ScatterPlotData &operator=(ScatterPlotData const &other);
      void swap(ScatterPlotData &other);

      //! A new copy, owned by the caller.
      virtual QwtRasterData *copy() const;
      virtual double value(double x, double y) const override;
      virtual QwtDoubleInterval range() const;

      double xCubeMin() const;
      double xCubeMax() const;
      double yCubeMin() const;
      double yCubeMax() const;

      QPair<int, int> binXYIndices(double x, double y) const;
      QPair<int, int> binXYIndices(int binIndex) const;
      int binIndex(double x, double y) const;
      int binIndex(int xIndex, int yIndex) const;
      int binCount(int xIndex, int yIndex) const;
      int binCount(int binIndex) const;
      QPointF binXY(int binIndex) const;
      int numberOfBins() const;
      QVector<double> discreteXValues() const;

      //! The largest count of any bin.
      int maxCount() const { return m_maxCount; }

      void alarm(double x, double y) const;
      void clearAlarms() const;

    private:
      int xBinCount() const;
      int yBinCount() const;
      void setIntervals();

      QScopedPointer<Stretch> m_xDnToBinStretch;
      QScopedPointer<Stretch> m_yDnToBinStretch;
      QScopedPointer< QVector< QVector<int> > > m_counts;
      int m_maxCount;
      QScopedPointer< QMap<int, bool> > m_alarmedBins;
      double m_xCubeDnMin;
      double m_xCubeDnMax;
      double m_yCubeDnMin;
      double m_yCubeDnMax;
  };
}

#endif
