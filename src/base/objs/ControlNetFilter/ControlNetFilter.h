#ifndef ControlNetFilter_h
#define ControlNetFilter_h

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "ControlNetStatistics.h"
#include "SerialNumberList.h"

namespace Orva {

  class Camera;
  class ControlMeasure;
  class ControlNet;
  class ControlPoint;
  class Progress;
  class PvlGroup;
  class SurfacePoint;

  /**
   * Reduces a control network in place by a chain of point and cube filters,
   * each driven by a definition group. The filter called as the last one of
   * the chain writes a comma-separated report of what passed it to the file
   * named by SetOutputFile. Cube filters work on the cubes still in play,
   * which the failing ones leave.
   */
  class ControlNetFilter : public ControlNetStatistics {
    public:
      ControlNetFilter(ControlNet *network, std::string &serialNumberListFile,
                       Progress *progress);
      ~ControlNetFilter();

      void SetOutputFile(std::string outputFile);

      // Point filters on measures, counts, flags and identifiers.
      void PointPixelShiftFilter(const PvlGroup &group, bool lastFilter);
      void PointResMagnitudeFilter(const PvlGroup &group, bool lastFilter);
      void PointGoodnessOfFitFilter(const PvlGroup &group, bool lastFilter);
      void PointMeasuresFilter(const PvlGroup &group, bool lastFilter);
      void PointNumMeasuresEditLockFilter(const PvlGroup &group, bool lastFilter);
      void PointEditLockFilter(const PvlGroup &group, bool lastFilter);
      void PointPropertiesFilter(const PvlGroup &group, bool lastFilter);
      void PointMeasurePropertiesFilter(const PvlGroup &group, bool lastFilter);
      void PointIDFilter(const PvlGroup &group, bool lastFilter);
      void PointCubeNamesFilter(const PvlGroup &group, bool lastFilter);

      // Point filters on ground position.
      void PointLatLonFilter(const PvlGroup &group, bool lastFilter);
      void PointDistanceFilter(const PvlGroup &group, bool lastFilter);

      // Cube filters.
      void CubeNameExpressionFilter(const PvlGroup &group, bool lastFilter);
      void CubeNumPointsFilter(const PvlGroup &group, bool lastFilter);
      void CubeConvexHullFilter(const PvlGroup &group, bool lastFilter);
      void CubeDistanceFilter(const PvlGroup &group, bool lastFilter);

      // Report pieces and removals shared by the filters.
      void CubeStatsHeader();
      void PointStatsHeader();
      void PointStats(const ControlPoint &point);
      void PrintCubeFileSerialNum(const ControlMeasure &measure);
      int FilterOutPoint(int index);
      void FilterOutMeasuresBySerialNum(std::string serialNumber);

    private:
      ControlNetFilter(ControlNetFilter const &) = delete;
      ControlNetFilter &operator=(ControlNetFilter const &) = delete;

      //! How a measure-value filter reads its value and writes it in the report.
      enum MeasureValue { PixelShiftValue, ResidualMagnitudeValue, GoodnessOfFitValue };
      void measureValueFilter(const PvlGroup &group, bool lastFilter, MeasureValue value,
                              const std::string &groupName, bool equalLimitsAllowed);
      void measureCountFilter(const PvlGroup &group, bool lastFilter, bool lockedOnly);
      void keepPoints(bool lastFilter, std::function<bool(ControlPoint &)> const &passes,
                      std::function<void(ControlPoint &)> const &report = nullptr);
      void keepCubesInRange(bool lastFilter, int statistic, double greaterThan,
                            double lessThan);

      std::vector<double> cubeStats(const std::string &serialNumber) const;
      void cubeRow(int filterCubeIndex);
      void filterOutCube(const std::string &serialNumber);
      void finishReport(bool lastFilter);

      Camera *cubeCamera(const std::string &serialNumber) const;
      SurfacePoint pointPosition(ControlPoint &point) const;

      std::ofstream m_outputStream;    //!< The report of the last filter.
      std::string m_outputFile;        //!< Expanded name of the report; empty until set.
      std::string m_openedFile;        //!< The file the stream writes, beside the report until in place.
      SerialNumberList m_filterCubeList;  //!< The cubes still in play.
  };
}

#endif
