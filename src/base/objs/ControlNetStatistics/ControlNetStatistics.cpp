#include "ControlNetStatistics.h"

#include <cfloat>
#include <cmath>
#include <memory>
#include <utility>

#include <unistd.h>

#include <geos/geom/Coordinate.h>
#include <geos/geom/CoordinateSequence.h>
#include <geos/geom/CoordinateSequenceFactory.h>
#include <geos/geom/Geometry.h>
#include <geos/geom/GeometryFactory.h>
#include <geos/geom/LinearRing.h>
#include <geos/geom/Polygon.h>
#include <geos/util/GEOSException.h>

#include <QList>
#include <QString>

#include "ControlCubeGraphNode.h"
#include "ControlMeasure.h"
#include "ControlMeasureLogData.h"
#include "ControlNet.h"
#include "ControlPoint.h"
#include "Cube.h"
#include "CubeManager.h"
#include "Filename.h"
#include "iException.h"
#include "iString.h"
#include "PolygonTools.h"
#include "Progress.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "SpecialPixel.h"

namespace Orva {

  const std::string sPointType[3] = {"Fixed", "Constrained", "Free"};
  const std::string sBoolean[2] = {"False", "True"};

  namespace {
    //! The marker of a minimum that has received nothing.
    const double noMinimum = DBL_MAX;

    /**
     * Area of the convex hull of a closed ring of image positions. The ring
     * may cross itself; only its hull counts.
     */
    double hullArea(std::vector<geos::geom::Coordinate> &&ring) {
      try {
        const geos::geom::GeometryFactory &factory = globalFactory;
        std::unique_ptr<geos::geom::CoordinateSequence> sequence =
            factory.getCoordinateSequenceFactory()->create(std::move(ring));
        std::unique_ptr<geos::geom::LinearRing> shell =
            factory.createLinearRing(std::move(sequence));
        std::unique_ptr<geos::geom::Polygon> polygon = factory.createPolygon(std::move(shell));
        return polygon->convexHull()->getArea();
      }
      catch (geos::util::GEOSException const &e) {
        throw iException::Message(iException::ProgrammerError,
                                  std::string("Unable to compute a convex hull: ") + e.what(),
                                  "ControlNetStatistics", __LINE__);
      }
    }

    //! The maximum rule: a greater signed value replaces the entry by its magnitude.
    void takeMaximum(double &entry, double value) {
      if (value != Null && value > entry) entry = std::fabs(value);
    }

    //! The minimum rule: a smaller signed value replaces the entry by its magnitude.
    void takeMinimum(double &entry, double value) {
      if (value != Null && entry > value) entry = std::fabs(value);
    }

    //! The average rule: the magnitude of a mean adds to the entry.
    void addAverage(double &entry, double mean) {
      if (mean != Null) entry += std::fabs(mean);
    }
  }


  //! Statistics of the network alone; no cube figures are gathered.
  ControlNetStatistics::ControlNetStatistics(ControlNet *network, Progress *progress)
      : m_cubeList(true), m_network(network), m_progress(progress), m_networkImageCount(0) {
    GetPointIntStats();
    GetPointDoubleStats();
  }


  /**
   * Statistics of the network and of the cubes of a list file. Reading the
   * list reports no progress; errors of the list and of the cube figures
   * pass out unchanged.
   */
  ControlNetStatistics::ControlNetStatistics(ControlNet *network,
                                             const std::string &serialNumberListFile,
                                             Progress *progress)
      : m_cubeList(serialNumberListFile, true, nullptr), m_network(network),
        m_progress(nullptr), m_networkImageCount(0) {
    InitSerialNumMap();
    m_progress = progress;
    GetPointIntStats();
    GetPointDoubleStats();
    GenerateImageStats();
  }


  ControlNetStatistics::~ControlNetStatistics() {
  }


  //! Sets every cube of the list as not yet met in the network.
  void ControlNetStatistics::InitSerialNumMap() {
    m_networkImageCount = 0;
    for (int i = 0; i < m_cubeList.Size(); i++) {
      m_cubeInNetwork[m_cubeList.SerialNumber(i)] = false;
    }
  }


  //! Counts the points and measures of the network by state.
  void ControlNetStatistics::GetPointIntStats() {
    for (int i = 0; i < numPointIntStats; i++) m_pointIntStats[i] = 0;

    int points = m_network->GetNumPoints();
    m_pointIntStats[TotalPoints] = points;
    for (int i = 0; i < points; i++) {
      const ControlPoint *point = m_network->GetPoint(i);
      m_pointIntStats[point->IsIgnored() ? IgnoredPoints : ValidPoints]++;
      switch (point->GetType()) {
        case ControlPoint::Fixed: m_pointIntStats[FixedPoints]++; break;
        case ControlPoint::Constrained: m_pointIntStats[ConstrainedPoints]++; break;
        case ControlPoint::Free: m_pointIntStats[FreePoints]++; break;
      }
      if (point->IsEditLocked()) m_pointIntStats[EditLockPoints]++;
      m_pointIntStats[TotalMeasures] += point->GetNumMeasures();
      m_pointIntStats[ValidMeasures] += point->GetNumValidMeasures();
      m_pointIntStats[EditLockMeasures] += point->GetNumLockedMeasures();
    }
    m_pointIntStats[IgnoredMeasures] =
        m_pointIntStats[TotalMeasures] - m_pointIntStats[ValidMeasures];
  }


  //! Sets every double entry to the value that marks it as holding no data.
  void ControlNetStatistics::InitPointDoubleStats() {
    for (int i = 0; i < numPointDoubleStats; i++) m_pointDoubleStats[i] = Null;
    m_pointDoubleStats[AvgResidual] = 0;
    m_pointDoubleStats[AvgPixelShift] = 0;
    const int minima[] = {MinResidual, MinLineResidual, MinSampleResidual, MinPixelShift,
                          MinLineShift, MinSampleShift, MinGoodnessOfFit, MinEccentricity,
                          MinPixelZScore};
    for (int stat : minima) m_pointDoubleStats[stat] = noMinimum;
  }


  /**
   * Averages and extremes of the measures' residuals, shifts and logged
   * registration values over all points, ignored ones included. Comparisons
   * use the signed values, the entries keep magnitudes; the averages are
   * divided by the number of points that are not ignored, and are 0 (no
   * data) when there is none.
   */
  void ControlNetStatistics::GetPointDoubleStats() {
    InitPointDoubleStats();
    std::map<int, double> &s = m_pointDoubleStats;

    int points = m_network->GetNumPoints();
    for (int i = 0; i < points; i++) {
      const ControlPoint *point = m_network->GetPoint(i);

      Statistics residual = point->GetStatistic(&ControlMeasure::GetResidualMagnitude);
      addAverage(s[AvgResidual], residual.Average());
      takeMinimum(s[MinResidual], residual.Minimum());
      takeMaximum(s[MaxResidual], residual.Maximum());

      Statistics lineResidual = point->GetStatistic(&ControlMeasure::GetLineResidual);
      takeMinimum(s[MinLineResidual], lineResidual.Minimum());
      takeMaximum(s[MaxLineResidual], lineResidual.Maximum());

      Statistics sampleResidual = point->GetStatistic(&ControlMeasure::GetSampleResidual);
      takeMinimum(s[MinSampleResidual], sampleResidual.Minimum());
      takeMaximum(s[MaxSampleResidual], sampleResidual.Maximum());

      Statistics pixelShift = point->GetStatistic(&ControlMeasure::GetPixelShift);
      addAverage(s[AvgPixelShift], pixelShift.Average());
      takeMinimum(s[MinPixelShift], pixelShift.Minimum());
      takeMaximum(s[MaxPixelShift], pixelShift.Maximum());

      Statistics lineShift = point->GetStatistic(&ControlMeasure::GetLineShift);
      takeMinimum(s[MinLineShift], lineShift.Minimum());
      takeMaximum(s[MaxLineShift], lineShift.Maximum());

      Statistics sampleShift = point->GetStatistic(&ControlMeasure::GetSampleShift);
      takeMinimum(s[MinSampleShift], sampleShift.Minimum());
      takeMaximum(s[MaxSampleShift], sampleShift.Maximum());

      Statistics fit = point->GetStatistic(ControlMeasureLogData::GoodnessOfFit);
      takeMinimum(s[MinGoodnessOfFit], fit.Minimum());
      takeMaximum(s[MaxGoodnessOfFit], fit.Maximum());

      Statistics eccentricity = point->GetStatistic(ControlMeasureLogData::Eccentricity);
      takeMinimum(s[MinEccentricity], eccentricity.Minimum());
      takeMaximum(s[MaxEccentricity], eccentricity.Maximum());

      Statistics minZScore = point->GetStatistic(ControlMeasureLogData::MinimumPixelZScore);
      takeMinimum(s[MinPixelZScore], minZScore.Minimum());
      Statistics maxZScore = point->GetStatistic(ControlMeasureLogData::MaximumPixelZScore);
      takeMaximum(s[MaxPixelZScore], maxZScore.Maximum());
    }

    int valid = m_pointIntStats[ValidPoints];
    if (valid > 0) {
      s[AvgResidual] /= double(valid);
      s[AvgPixelShift] /= double(valid);
    }
    else {
      s[AvgResidual] = 0;
      s[AvgPixelShift] = 0;
    }
  }


  //! One stored point integer statistic.
  int ControlNetStatistics::GetPointIntStat(PointIntStat stat) const {
    return m_pointIntStats.at(stat);
  }


  //! One stored point double statistic (its start value when it received nothing).
  double ControlNetStatistics::GetPointDoubleStat(PointDoubleStat stat) const {
    return m_pointDoubleStats.at(stat);
  }


  /**
   * Opens a report for writing under the expanded name, replacing earlier
   * content, and returns that name; an I/O error when it cannot be opened.
   * The stream writes a file beside the old report (opened is its name),
   * which CloseReport renames over it: a run stopped midway keeps the old
   * report whole.
   */
  std::string ControlNetStatistics::OpenReport(std::ofstream &stream, const std::string &file,
                                               std::string &opened) {
    std::string expanded = Filename(file).Expanded();
    if (stream.is_open()) stream.close();
    stream.clear();
    opened.clear();
    std::string name = OpenToReplace(stream, expanded);
    if (!stream.is_open()) {
      throw iException::Message(iException::IoError, "Unable to open [" + expanded + "]",
                                "ControlNetStatistics", __LINE__);
    }
    opened = name;
    return expanded;
  }


  //! An I/O error when a write to the report has failed.
  void ControlNetStatistics::CheckReport(std::ofstream &stream, const std::string &expandedFile) {
    if (!stream) {
      throw iException::Message(iException::IoError, "Unable to write [" + expandedFile + "]",
                                "ControlNetStatistics", __LINE__);
    }
  }


  //! Closes a report into place; an I/O error when a write, the close or the rename failed.
  void ControlNetStatistics::CloseReport(std::ofstream &stream, const std::string &expandedFile,
                                         const std::string &opened) {
    if (!FinishReplacing(stream, opened, expandedFile)) {
      throw iException::Message(iException::IoError, "Unable to write [" + expandedFile + "]",
                                "ControlNetStatistics", __LINE__);
    }
  }


  /**
   * Writes the point statistics file: a header line, then one line per point
   * in network order with its identifier, type, flags and measure counts.
   */
  void ControlNetStatistics::GeneratePointStats(const std::string &pointFile) {
    std::ofstream out;
    std::string opened;
    std::string expanded = OpenReport(out, pointFile, opened);
    try {
      out << " PointId, PointType, PointIgnore, PointEditLock, TotalMeasures, MeasuresValid, "
             "MeasuresIgnore, MeasuresEditLock," << std::endl;

      int points = m_network->GetNumPoints();
      if (m_progress != nullptr && points > 0) {
        m_progress->SetText("Point Stats: Loading Control Points...");
        m_progress->SetMaximumSteps(points);
        m_progress->CheckStatus();
      }

      for (int i = 0; i < points; i++) {
        const ControlPoint *point = m_network->GetPoint(i);
        int total = point->GetNumMeasures();
        int valid = point->GetNumValidMeasures();
        out << point->GetId() << ", " << sPointType[point->GetType()] << ", "
            << sBoolean[point->IsIgnored()] << ", " << sBoolean[point->IsEditLocked()] << ", "
            << total << ", " << valid << ", " << total - valid << ", "
            << point->GetNumLockedMeasures() << std::endl;
        if (m_progress != nullptr) m_progress->CheckStatus();
      }
    }
    catch (...) {
      // A cancelled run leaves the old report.
      AbandonReplacing(out, opened, expanded);
      throw;
    }
    CloseReport(out, expanded, opened);
  }


  /**
   * Replaces the group by the "ControlNetSummary" of the stored figures.
   * Figures without data are written as "Null" or "NA".
   */
  void ControlNetStatistics::GenerateControlNetStats(PvlGroup &statsGroup) {
    statsGroup = PvlGroup("ControlNetSummary");
    std::map<int, int> &ints = m_pointIntStats;
    std::map<int, double> &doubles = m_pointDoubleStats;

    auto integer = [&](const std::string &name, int value) {
      statsGroup.AddKeyword(PvlKeyword(name, iString(value)));
    };
    auto number = [&](const std::string &name, double value, double marker,
                      const std::string &placeholder) {
      if (value == marker) statsGroup.AddKeyword(PvlKeyword(name, placeholder));
      else statsGroup.AddKeyword(PvlKeyword(name, iString(value, 14)));
    };
    auto average = [&](const std::string &name, int stat, const std::string &placeholder) {
      number(name, doubles[stat], 0.0, placeholder);
    };
    auto minimum = [&](const std::string &name, int stat, const std::string &placeholder) {
      number(name, doubles[stat], noMinimum, placeholder);
    };
    auto maximum = [&](const std::string &name, int stat, const std::string &placeholder) {
      number(name, doubles[stat], Null, placeholder);
    };

    bool withList = m_cubeList.Size() > 0;
    if (withList) {
      integer("TotalImages", m_cubeList.Size());
      integer("ImagesInControlNet", m_networkImageCount);
    }

    int points = m_network->GetNumPoints();
    integer("TotalPoints", points);
    integer("ValidPoints", ints[ValidPoints]);
    integer("IgnoredPoints", points - ints[ValidPoints]);
    integer("FixedPoints", ints[FixedPoints]);
    integer("ConstrainedPoints", ints[ConstrainedPoints]);
    integer("FreePoints", ints[FreePoints]);
    integer("EditLockPoints", m_network->GetNumEditLockPoints());
    integer("TotalMeasures", ints[TotalMeasures]);
    integer("ValidMeasures", ints[ValidMeasures]);
    integer("IgnoredMeasures", ints[IgnoredMeasures]);
    integer("EditLockMeasures", m_network->GetNumEditLockMeasures());

    average("AvgResidual", AvgResidual, "Null");
    minimum("MinResidual", MinResidual, "Null");
    maximum("MaxResidual", MaxResidual, "Null");
    minimum("MinLineResidual", MinLineResidual, "Null");
    maximum("MaxLineResidual", MaxLineResidual, "Null");
    minimum("MinSampleResidual", MinSampleResidual, "Null");
    maximum("MaxSampleResidual", MaxSampleResidual, "Null");
    minimum("MinLineShift", MinLineShift, "Null");
    maximum("MaxLineShift", MaxLineShift, "Null");
    minimum("MinSampleShift", MinSampleShift, "Null");
    maximum("MaxSampleShift", MaxSampleShift, "Null");
    average("AvgPixelShift", AvgPixelShift, "NA");
    minimum("MinPixelShift", MinPixelShift, "NA");
    maximum("MaxPixelShift", MaxPixelShift, "NA");
    minimum("MinGoodnessOfFit", MinGoodnessOfFit, "NA");
    maximum("MaxGoodnessOfFit", MaxGoodnessOfFit, "NA");
    minimum("MinEccentricity", MinEccentricity, "NA");
    maximum("MaxEccentricity", MaxEccentricity, "NA");
    minimum("MinPixelZScore", MinPixelZScore, "NA");
    maximum("MaxPixelZScore", MaxPixelZScore, "NA");

    if (withList) {
      number("MinConvexHullRatio", m_hullRatioStats.Minimum(), Null, "Null");
      number("MaxConvexHullRatio", m_hullRatioStats.Maximum(), Null, "Null");
      number("AvgConvexHullRatio", m_hullRatioStats.Average(), Null, "Null");
    }
  }


  /**
   * Computes the figures of every cube of the network's image graph: its
   * size, the points measuring it by kind, and the convex hull of its
   * measure positions relative to the image area. Nothing is reset: every
   * call counts the graph's cubes and adds their hull ratios again.
   */
  void ControlNetStatistics::GenerateImageStats() {
    CubeManager cubeManager;
    cubeManager.SetOpenCubeLimit(50);

    QList<ControlCubeGraphNode *> nodes = m_network->GetCubeGraphNodes();
    if (m_progress != nullptr) {
      m_progress->SetText("Generating Image Stats.....");
      m_progress->SetMaximumSteps(nodes.size());
      m_progress->CheckStatus();
    }

    for (ControlCubeGraphNode *node : nodes) {
      std::vector<double> stats(numImageStats, 0.0);
      std::vector<geos::geom::Coordinate> ring;

      std::string serialNumber = node->getSerialNumber();
      Cube *cube = cubeManager.OpenCube(m_cubeList.Filename(serialNumber));
      m_cubeInNetwork[serialNumber] = true;
      m_networkImageCount++;

      stats[ImageSamples] = cube->getSampleCount();
      stats[ImageLines] = cube->getLineCount();

      QList<ControlMeasure *> measures = node->getMeasures();
      for (ControlMeasure *measure : measures) {
        const ControlPoint *point = measure->Parent();
        stats[ImageTotalPoints]++;
        if (point->IsIgnored()) stats[ImageIgnoredPoints]++;
        switch (point->GetType()) {
          case ControlPoint::Fixed: stats[ImageFixedPoints]++; break;
          case ControlPoint::Constrained: stats[ImageConstrainedPoints]++; break;
          case ControlPoint::Free: stats[ImageFreePoints]++; break;
        }
        if (point->IsEditLocked()) stats[ImageEditLockPoints]++;
        if (measure->IsEditLocked()) stats[ImageEditLockMeasures]++;
        ring.push_back(geos::geom::Coordinate(measure->GetSample(), measure->GetLine()));
      }
      if (!ring.empty()) ring.push_back(ring.front());

      if (ring.size() > 3) {
        stats[ImageConvexHullArea] = hullArea(std::move(ring));
        stats[ImageConvexHullRatio] =
            stats[ImageConvexHullArea] / (stats[ImageLines] * stats[ImageSamples]);
      }
      m_hullRatioStats.AddData(stats[ImageConvexHullRatio]);

      m_imageStats[serialNumber] = stats;
      if (m_progress != nullptr) m_progress->CheckStatus();
    }
  }


  //! A copy of one cube's figures; empty when the cube has none.
  std::vector<double> ControlNetStatistics::GetImageStatsBySerialNum(
      std::string serialNumber) const {
    std::map<std::string, std::vector<double> >::const_iterator it =
        m_imageStats.find(serialNumber);
    if (it == m_imageStats.end()) return std::vector<double>();
    return it->second;
  }


  /**
   * Writes the image statistics file: one line per cube of the list, in
   * ascending order of serial numbers; a cube without measures in the
   * network shows seven zeros.
   */
  void ControlNetStatistics::PrintImageStats(const std::string &imageFile) {
    if (m_cubeList.Size() == 0) {
      throw iException::Message(iException::UserError,
          "Serial Number of Images has not been provided to get Image Stats",
          "ControlNetStatistics.cpp", __LINE__);
    }

    std::ofstream out;
    std::string opened;
    std::string expanded = OpenReport(out, imageFile, opened);
    out << "Filename, SerialNumber, TotalPoints, PointsIgnored, PointsEditLocked, Fixed, "
           "Constrained, Free, ConvexHullRatio" << std::endl;

    const int columns[] = {ImageTotalPoints, ImageIgnoredPoints, ImageEditLockPoints,
                           ImageFixedPoints, ImageConstrainedPoints, ImageFreePoints,
                           ImageConvexHullRatio};
    for (std::map<std::string, bool>::const_iterator it = m_cubeInNetwork.begin();
         it != m_cubeInNetwork.end(); ++it) {
      out << m_cubeList.Filename(it->first) << ", " << it->first << ", ";
      if (it->second) {
        const std::vector<double> &stats = m_imageStats[it->first];
        for (int i = 0; i < 7; i++) out << (i ? ", " : "") << stats[columns[i]];
      }
      else {
        out << "0, 0, 0, 0, 0, 0, 0";
      }
      out << std::endl;
    }
    CloseReport(out, expanded, opened);
  }
}
