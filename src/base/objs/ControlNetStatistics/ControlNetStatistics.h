#ifndef ControlNetStatistics_h
#define ControlNetStatistics_h

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "SerialNumberList.h"
#include "Statistics.h"

namespace Orva {

  class ControlNet;
  class Progress;
  class PvlGroup;

  //! Texts of the point types, indexed by ControlPoint::PointType.
  extern const std::string sPointType[3];
  //! Texts of a truth value, indexed by it.
  extern const std::string sBoolean[2];

  /**
   * Statistics of one control network: counts of points and measures by
   * state, extremes and averages of residuals, shifts and registration log
   * values, and (with a cube list) eleven figures per cube with the convex
   * hull of its measures. The figures are computed at construction and kept;
   * the object does not follow later changes of the network, which it does
   * not own and which must outlive it.
   */
  class ControlNetStatistics {
    public:
      //! Indices of one cube's figures.
      enum ImageStat {
        ImageSamples = 0,
        ImageLines,
        ImageTotalPoints,
        ImageIgnoredPoints,
        ImageFixedPoints,
        ImageEditLockPoints,
        ImageEditLockMeasures,
        ImageConstrainedPoints,
        ImageFreePoints,
        ImageConvexHullArea,
        ImageConvexHullRatio
      };
      static const int numImageStats = 11;

      //! Keys of the point integer statistics.
      enum PointIntStat {
        TotalPoints = 0,
        ValidPoints,
        IgnoredPoints,
        FixedPoints,
        ConstrainedPoints,
        FreePoints,
        EditLockPoints,
        TotalMeasures,
        ValidMeasures,
        IgnoredMeasures,
        EditLockMeasures
      };
      static const int numPointIntStats = 11;

      //! Keys of the point double statistics.
      enum PointDoubleStat {
        AvgResidual = 0,
        MinResidual,
        MaxResidual,
        MinLineResidual,
        MaxLineResidual,
        MinSampleResidual,
        MaxSampleResidual,
        AvgPixelShift,
        MinPixelShift,
        MaxPixelShift,
        MinLineShift,
        MaxLineShift,
        MinSampleShift,
        MaxSampleShift,
        MinGoodnessOfFit,
        MaxGoodnessOfFit,
        MinEccentricity,
        MaxEccentricity,
        MinPixelZScore,
        MaxPixelZScore
      };
      static const int numPointDoubleStats = 20;

      ControlNetStatistics(ControlNet *network, Progress *progress);
      ControlNetStatistics(ControlNet *network, const std::string &serialNumberListFile,
                           Progress *progress);
      ~ControlNetStatistics();

      void GetPointIntStats();
      void InitPointDoubleStats();
      void GetPointDoubleStats();
      void InitSerialNumMap();
      void GeneratePointStats(const std::string &pointFile);

      void GenerateControlNetStats(PvlGroup &statsGroup);

      void GenerateImageStats();
      std::vector<double> GetImageStatsBySerialNum(std::string serialNumber) const;
      void PrintImageStats(const std::string &imageFile);

      int GetPointIntStat(PointIntStat stat) const;
      double GetPointDoubleStat(PointDoubleStat stat) const;

    protected:
      static std::string OpenReport(std::ofstream &stream, const std::string &file,
                                    std::string &opened);
      static void CheckReport(std::ofstream &stream, const std::string &expandedFile);
      static void CloseReport(std::ofstream &stream, const std::string &expandedFile,
                              const std::string &opened);

      SerialNumberList m_cubeList;  //!< The cubes of the analysis; empty without a list file.
      ControlNet *m_network;        //!< The network analysed; not owned.
      Progress *m_progress;         //!< Progress reporter or null; not owned.

    private:
      ControlNetStatistics(ControlNetStatistics const &) = delete;
      ControlNetStatistics &operator=(ControlNetStatistics const &) = delete;

      std::map<int, int> m_pointIntStats;
      std::map<int, double> m_pointDoubleStats;
      std::map<std::string, std::vector<double> > m_imageStats;
      std::map<std::string, bool> m_cubeInNetwork;
      int m_networkImageCount;
      Statistics m_hullRatioStats;
  };
}

#endif
