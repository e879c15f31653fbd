#include "ControlNetFilter.h"

#include <cfloat>
#include <cmath>
#include <memory>

#include <QList>
#include <QString>

#include "Angle.h"
#include "Camera.h"
#include "CameraFactory.h"
#include "ControlCubeGraphNode.h"
#include "ControlMeasure.h"
#include "ControlMeasureLogData.h"
#include "ControlNet.h"
#include "ControlPoint.h"
#include "Distance.h"
#include "Filename.h"
#include "iException.h"
#include "iString.h"
#include "Latitude.h"
#include "Longitude.h"
#include "Progress.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "SpecialPixel.h"
#include "SurfacePoint.h"

namespace Orva {

  namespace {
    const double largestDouble = DBL_MAX;

    [[noreturn]] void definitionError(const std::string &groupName, int line) {
      throw iException::Message(iException::UserError,
                                "Invalid Deffile - Check " + groupName + " Group\n",
                                "ControlNetFilter", line);
    }

    //! The first value of a keyword as text, or the default when the keyword is absent.
    iString keywordText(const PvlGroup &group, const std::string &name, const iString &def) {
      if (!group.HasKeyword(name)) return def;
      return group.FindKeyword(name)[0];
    }

    //! The magnitude of a number keyword, or the default when it is absent.
    double absoluteLimit(const PvlGroup &group, const std::string &name, double def) {
      if (!group.HasKeyword(name)) return def;
      return std::fabs(keywordText(group, name, "").ToDouble());
    }

    //! A number keyword as written, or the default when it is absent.
    double numberLimit(const PvlGroup &group, const std::string &name, double def) {
      if (!group.HasKeyword(name)) return def;
      return keywordText(group, name, "").ToDouble();
    }

    //! An integer keyword as written, or the default when it is absent.
    int integerLimit(const PvlGroup &group, const std::string &name, int def) {
      if (!group.HasKeyword(name)) return def;
      return keywordText(group, name, "").ToInteger();
    }

    //! Whether a flag text reads as set: "true" in any case, or "1" where allowed.
    bool flagSet(iString text, bool oneIsTrue) {
      return (oneIsTrue && text == "1") || text.DownCase() == "true";
    }

    /**
     * The pieces of a wildcard expression cut at every "*", front to back;
     * the collection ends at the first empty piece.
     */
    std::vector<std::string> expressionPieces(iString expression) {
      std::vector<std::string> pieces;
      while (true) {
        iString piece = expression.Token("*");
        if (piece.empty()) break;
        pieces.push_back(piece);
      }
      return pieces;
    }

    //! Whether every piece occurs in the text, each after the end of the previous one.
    bool piecesFound(const std::vector<std::string> &pieces, const std::string &text) {
      size_t position = 0;
      for (const std::string &piece : pieces) {
        size_t hit = text.find(piece, position);
        if (hit == std::string::npos) return false;
        position = hit + piece.size();
      }
      return true;
    }

    //! A double with 14 significant digits, or the placeholder for Null.
    std::string digits14(double value, const std::string &placeholder) {
      if (value == Null) return placeholder;
      return iString(value, 14);
    }

    //! Whether the point type passes a lowered type text ("all" or empty accept all).
    bool pointTypePasses(const std::string &type, ControlPoint::PointType pointType) {
      if (type.empty() || type == "all") return true;
      if (type == "fixed") return pointType == ControlPoint::Fixed;
      if (type == "constrained") return pointType == ControlPoint::Constrained;
      if (type == "free") return pointType == ControlPoint::Free;
      return false;
    }

    //! Whether the measure type passes a lowered type text ("all" or empty accept all).
    bool measureTypePasses(const std::string &type, ControlMeasure::MeasureType measureType) {
      if (type.empty() || type == "all") return true;
      if (type == "candidate") return measureType == ControlMeasure::Candidate;
      if (type == "manual") return measureType == ControlMeasure::Manual;
      if (type == "registeredpixel") return measureType == ControlMeasure::RegisteredPixel;
      if (type == "registeredsubpixel") {
        return measureType == ControlMeasure::RegisteredSubPixel;
      }
      return false;
    }

    /**
     * The ground point that a camera sees at an image position, from the
     * camera's planetocentric latitude, positive-east longitude and local
     * radius there, without sigmas; false when the position does not reach
     * the target.
     */
    bool cameraGround(Camera &camera, double sample, double line, SurfacePoint &ground) {
      if (!camera.SetImage(sample, line)) return false;
      ground.SetSpherical(Latitude(camera.UniversalLatitude(), Angle::Degrees),
                          Longitude(camera.UniversalLongitude(), Angle::Degrees),
                          camera.LocalRadius());
      return true;
    }

    //! Latitude, longitude (degrees) and local radius (meters) of a position; Null without one.
    void groundCoordinates(const SurfacePoint &position, double &lat, double &lon,
                           double &radius) {
      lat = lon = radius = Null;
      if (!position.Valid()) return;
      lat = position.GetLatitude().GetAngle(Angle::Degrees);
      lon = position.GetLongitude().GetAngle(Angle::Degrees);
      radius = position.GetLocalRadius().GetMeters();
    }

    //! The great-circle distance in meters on a sphere of the first point's radius; Null without both.
    double groundDistance(const SurfacePoint &from, const SurfacePoint &to) {
      if (!from.Valid() || !to.Valid()) return Null;
      return from.GetDistanceToPoint(to, from.GetLocalRadius()).GetMeters();
    }
  }


  /**
   * A filter over the network and the cubes of a list file. The base reads
   * the list and computes the statistics; a second copy of the list holds
   * the cubes still in play.
   */
  ControlNetFilter::ControlNetFilter(ControlNet *network, std::string &serialNumberListFile,
                                     Progress *progress)
      : ControlNetStatistics(network, serialNumberListFile, progress),
        m_filterCubeList(serialNumberListFile, true, nullptr) {
  }


  //! Closes the report, moving it into place; the network is not deleted.
  ControlNetFilter::~ControlNetFilter() {
    if (m_outputStream.is_open()) m_outputStream.close();
    if (!m_openedFile.empty() && !m_outputFile.empty()) {
      MoveIntoPlace(m_openedFile, m_outputFile);
    }
  }


  /**
   * Opens the report of the last filter under the expanded name, replacing
   * earlier content; an I/O error when it cannot be opened. The report is
   * written beside the earlier one and takes its place once the last filter
   * has written it (or the filter is destroyed), so a run stopped midway
   * leaves the earlier report whole.
   */
  void ControlNetFilter::SetOutputFile(std::string outputFile) {
    if (m_outputStream.is_open()) m_outputStream.close();
    if (!m_openedFile.empty() && !m_outputFile.empty()) {
      MoveIntoPlace(m_openedFile, m_outputFile);
    }
    m_openedFile.clear();
    m_outputFile.clear();
    m_outputFile = OpenReport(m_outputStream, outputFile, m_openedFile);
    m_outputStream.precision(15);
  }


  void ControlNetFilter::CubeStatsHeader() {
    m_outputStream << "FileName, SerialNumber, ImageTotalPoints, ImagePointsIgnored, "
                      "ImagePointsEditLocked, ImagePointsFixed, ImagePointsConstrained, "
                      "ImagePointsFree, ImageConvexHullRatio,";
  }


  void ControlNetFilter::PointStatsHeader() {
    m_outputStream << "PointID, PointType, PointIgnored, PointEditLocked, TotalMeasures, "
                      "MeasuresIgnored, MeasuresEditLocked, ";
  }


  //! Seven fields of a point, each followed by ", ".
  void ControlNetFilter::PointStats(const ControlPoint &point) {
    m_outputStream << point.GetId() << ", " << sPointType[point.GetType()] << ", "
                   << sBoolean[point.IsIgnored()] << ", " << sBoolean[point.IsEditLocked()]
                   << ", " << point.GetNumMeasures() << ", "
                   << point.GetNumMeasures() - point.GetNumValidMeasures() << ", "
                   << point.GetNumLockedMeasures() << ", ";
  }


  //! The file name of the measure's cube, ", " and its serial number.
  void ControlNetFilter::PrintCubeFileSerialNum(const ControlMeasure &measure) {
    std::string serialNumber = measure.GetCubeSerialNumber();
    m_outputStream << m_cubeList.Filename(serialNumber) << ", " << serialNumber;
  }


  //! Deletes the point at an index, unlocking it first.
  int ControlNetFilter::FilterOutPoint(int index) {
    ControlPoint *point = m_network->GetPoint(index);
    if (point->IsEditLocked()) point->SetEditLock(false);
    return m_network->DeletePoint(index);
  }


  /**
   * Removes every measure of a cube from the network, locked ones included;
   * a locked point is unlocked for the removal and locked again. Points are
   * kept, even without measures.
   */
  void ControlNetFilter::FilterOutMeasuresBySerialNum(std::string serialNumber) {
    ControlCubeGraphNode *node = m_network->getGraphNode(QString::fromStdString(serialNumber));
    QList<ControlMeasure *> measures = node->getMeasures();
    for (ControlMeasure *measure : measures) {
      ControlPoint *point = m_network->GetPoint(measure->Parent()->GetId().ToQt());
      bool locked = point->IsEditLocked();
      if (locked) point->SetEditLock(false);
      point->GetMeasure(iString(serialNumber))->SetEditLock(false);
      point->Delete(iString(serialNumber));
      if (locked) point->SetEditLock(true);
    }
  }


  //! The report's last check: a failed write of the last filter is an I/O error.
  void ControlNetFilter::finishReport(bool lastFilter) {
    if (lastFilter && !m_outputFile.empty()) {
      m_outputStream.flush();
      CheckReport(m_outputStream, m_outputFile);
      // Whole: the report takes the earlier one's place; later rows still reach it.
      if (!m_openedFile.empty() && !MoveIntoPlace(m_openedFile, m_outputFile)) {
        m_openedFile.clear();
        throw iException::Message(iException::IoError, "Unable to write [" + m_outputFile + "]",
                                  "ControlNetFilter", __LINE__);
      }
      m_openedFile.clear();
    }
  }


  /**
   * Walks the points from the last one, filtering out each point that
   * `passes` rejects; when this is the last filter, `report` writes the row
   * of each point that stays (without one, its point statistics). The image
   * statistics are refreshed after the walk.
   */
  void ControlNetFilter::keepPoints(bool lastFilter,
                                    std::function<bool(ControlPoint &)> const &passes,
                                    std::function<void(ControlPoint &)> const &report) {
    for (int i = m_network->GetNumPoints() - 1; i >= 0; i--) {
      ControlPoint *point = m_network->GetPoint(i);
      if (!passes(*point)) {
        FilterOutPoint(i);
        continue;
      }
      if (!lastFilter) continue;
      if (report) {
        report(*point);
      }
      else {
        PointStats(*point);
        m_outputStream << std::endl;
      }
    }

    GenerateImageStats();
    finishReport(lastFilter);
  }


  /**
   * Keeps the cubes whose image statistic `statistic` lies in [greaterThan,
   * lessThan], with a row of each cube kept when this is the last filter.
   */
  void ControlNetFilter::keepCubesInRange(bool lastFilter, int statistic, double greaterThan,
                                          double lessThan) {
    if (lastFilter) {
      CubeStatsHeader();
      m_outputStream << std::endl;
    }

    for (int c = m_filterCubeList.Size() - 1; c >= 0; c--) {
      std::string serialNumber = m_filterCubeList.SerialNumber(c);
      double value = cubeStats(serialNumber)[statistic];
      if (value < greaterThan || value > lessThan) filterOutCube(serialNumber);
      else if (lastFilter) cubeRow(c);
    }

    GenerateImageStats();
    finishReport(lastFilter);
  }


  // ---------------------------------------------------------------------------
  // Point filters on measures, counts, flags and identifiers.

  /**
   * Keeps the points with a measure whose value lies in [GreaterThan,
   * LessThan]; a Null value never passes, and points without measures go.
   */
  void ControlNetFilter::measureValueFilter(const PvlGroup &group, bool lastFilter,
                                            MeasureValue value, const std::string &groupName,
                                            bool equalLimitsAllowed) {
    double lessThan = absoluteLimit(group, "LessThan", largestDouble);
    double greaterThan = absoluteLimit(group, "GreaterThan", 0.0);
    if (!groupName.empty()) {
      if (lessThan < 0 || greaterThan < 0 || lessThan < greaterThan ||
          (!equalLimitsAllowed && lessThan == greaterThan)) {
        definitionError(groupName, __LINE__);
      }
    }

    auto valueOf = [value](const ControlMeasure &measure) {
      switch (value) {
        case PixelShiftValue: return measure.GetPixelShift();
        case ResidualMagnitudeValue: return measure.GetResidualMagnitude();
        case GoodnessOfFitValue: break;
      }
      return measure.GetLogData(ControlMeasureLogData::GoodnessOfFit).GetNumericalValue();
    };

    if (lastFilter) {
      if (value == GoodnessOfFitValue) {
        PointStatsHeader();
        m_outputStream << "FileName, SerialNumber, GoodnessOfFit, MeasureType, MeasureIgnored, "
                          "MeasureEditLocked, Reference" << std::endl;
      }
      else {
        m_outputStream << "PointID, PointType, PointIgnored, PointEditLocked, Filename, "
                          "SerialNumber, "
                       << (value == PixelShiftValue ? "PixelShift" : "ResidualMagnitude")
                       << ", MeasureType, MeasureIgnored, MeasureEditLocked, Reference, "
                       << std::endl;
      }
    }

    for (int i = m_network->GetNumPoints() - 1; i >= 0; i--) {
      ControlPoint *point = m_network->GetPoint(i);
      int measures = point->GetNumMeasures();
      bool keep = false;
      for (int j = 0; j < measures && !keep; j++) {
        double v = valueOf(*point->GetMeasure(j));
        keep = v <= lessThan && v >= greaterThan;
      }
      if (!keep) {
        FilterOutPoint(i);
        continue;
      }
      if (!lastFilter) continue;

      int reference = point->IndexOfRefMeasure();
      for (int j = 0; j < measures; j++) {
        const ControlMeasure &measure = *point->GetMeasure(j);
        if (value == GoodnessOfFitValue) {
          PointStats(*point);
          PrintCubeFileSerialNum(measure);
          m_outputStream << ", " << digits14(valueOf(measure), "NA");
        }
        else {
          m_outputStream << point->GetId() << ", " << sPointType[point->GetType()] << ", "
                         << sBoolean[point->IsIgnored()] << ", "
                         << sBoolean[point->IsEditLocked()] << ", ";
          PrintCubeFileSerialNum(measure);
          m_outputStream << ", " << digits14(valueOf(measure), "Null");
        }
        m_outputStream << ", " << measure.GetMeasureTypeString() << ", "
                       << sBoolean[measure.IsIgnored()] << ", "
                       << sBoolean[measure.IsEditLocked()] << ", " << sBoolean[j == reference]
                       << std::endl;
      }
    }

    GenerateImageStats();
    finishReport(lastFilter);
  }


  void ControlNetFilter::PointPixelShiftFilter(const PvlGroup &group, bool lastFilter) {
    measureValueFilter(group, lastFilter, PixelShiftValue, "Point_PixelShift", false);
  }


  void ControlNetFilter::PointResMagnitudeFilter(const PvlGroup &group, bool lastFilter) {
    measureValueFilter(group, lastFilter, ResidualMagnitudeValue, "Point_ResidualMagnitude",
                       true);
  }


  void ControlNetFilter::PointGoodnessOfFitFilter(const PvlGroup &group, bool lastFilter) {
    measureValueFilter(group, lastFilter, GoodnessOfFitValue, "", true);
  }


  /**
   * Keeps the points whose count of measures (or of edit-locked measures)
   * lies in [GreaterThan, LessThan]; a point without measures stays when 0
   * is in the range.
   */
  void ControlNetFilter::measureCountFilter(const PvlGroup &group, bool lastFilter,
                                            bool lockedOnly) {
    int lessThan = integerLimit(group, "LessThan", 32767);
    int greaterThan = integerLimit(group, "GreaterThan", 0);
    if (lessThan < 0 || greaterThan < 0 || lessThan < greaterThan) {
      definitionError(lockedOnly ? "Point_MeasureEditLock" : "Point_NumMeasures", __LINE__);
    }

    if (lastFilter) {
      PointStatsHeader();
      if (lockedOnly) {
        m_outputStream << "Filename, SerialNumber, MeasureType, MeasureIgnored, "
                          "MeasureEditLocked, Reference" << std::endl;
      }
      else {
        m_outputStream << "Filename, SerialNum, MeasureType, MeasureIgnore, MeasureEditLock, "
                          "Reference" << std::endl;
      }
    }

    keepPoints(lastFilter,
               [&](ControlPoint &point) {
                 int count = lockedOnly ? point.GetNumLockedMeasures() : point.GetNumMeasures();
                 return !(count < greaterThan || count > lessThan);
               },
               [this](ControlPoint &point) {
                 // A point without measures has no reference and no rows.
                 if (point.GetNumMeasures() == 0) return;
                 int reference = point.IndexOfRefMeasure();
                 for (int j = 0; j < point.GetNumMeasures(); j++) {
                   const ControlMeasure &measure = *point.GetMeasure(j);
                   PointStats(point);
                   PrintCubeFileSerialNum(measure);
                   m_outputStream << ", " << measure.GetMeasureTypeString() << ", "
                                  << sBoolean[measure.IsIgnored()] << ", "
                                  << sBoolean[measure.IsEditLocked()] << ", "
                                  << sBoolean[j == reference] << std::endl;
                 }
               });
  }


  void ControlNetFilter::PointMeasuresFilter(const PvlGroup &group, bool lastFilter) {
    measureCountFilter(group, lastFilter, false);
  }


  void ControlNetFilter::PointNumMeasuresEditLockFilter(const PvlGroup &group, bool lastFilter) {
    measureCountFilter(group, lastFilter, true);
  }


  //! Keeps the points whose edit lock equals EditLock (false when absent).
  void ControlNetFilter::PointEditLockFilter(const PvlGroup &group, bool lastFilter) {
    bool editLock = flagSet(keywordText(group, "EditLock", ""), true);

    if (lastFilter) {
      PointStatsHeader();
      m_outputStream << std::endl;
    }

    keepPoints(lastFilter,
               [editLock](ControlPoint &point) { return point.IsEditLocked() == editLock; },
               [this](ControlPoint &point) {
                 m_outputStream << point.GetId() << ", " << sPointType[point.GetType()] << ", "
                                << sBoolean[point.IsIgnored()] << ", "
                                << sBoolean[point.IsEditLocked()] << ", "
                                << point.GetNumMeasures() << ", "
                                << point.GetNumMeasures() - point.GetNumValidMeasures() << ", "
                                << point.GetNumLockedMeasures() << std::endl;
               });
  }


  //! Keeps the points of the given type and, when Ignore is given, that ignore state.
  void ControlNetFilter::PointPropertiesFilter(const PvlGroup &group, bool lastFilter) {
    std::string pointType = keywordText(group, "PointType", "").DownCase();
    bool testIgnore = group.HasKeyword("Ignore");
    bool ignore = testIgnore && flagSet(keywordText(group, "Ignore", ""), true);

    if (lastFilter) {
      PointStatsHeader();
      m_outputStream << std::endl;
    }

    keepPoints(lastFilter, [&](ControlPoint &point) {
      return (!testIgnore || point.IsIgnored() == ignore) &&
             pointTypePasses(pointType, point.GetType());
    });
  }


  /**
   * Keeps the points with a measure of the given type and, when Ignore is
   * given, that ignore state; the report lists the passing measures.
   */
  void ControlNetFilter::PointMeasurePropertiesFilter(const PvlGroup &group, bool lastFilter) {
    bool testIgnore = group.HasKeyword("Ignore");
    bool ignore = testIgnore && flagSet(keywordText(group, "Ignore", ""), false);
    std::string measureType = keywordText(group, "MeasureType", "").DownCase();

    if (lastFilter) {
      PointStatsHeader();
      m_outputStream << "FileName, SerialNumber, MeasureIgnored, MeasureType, "
                        "MeasureEditLocked, Reference," << std::endl;
    }

    for (int i = m_network->GetNumPoints() - 1; i >= 0; i--) {
      ControlPoint *point = m_network->GetPoint(i);
      bool keep = false;
      for (int j = 0; j < point->GetNumMeasures(); j++) {
        const ControlMeasure &measure = *point->GetMeasure(j);
        if ((testIgnore && measure.IsIgnored() != ignore) ||
            !measureTypePasses(measureType, measure.GetType())) {
          continue;
        }
        keep = true;
        if (lastFilter) {
          PointStats(*point);
          std::string serialNumber = measure.GetCubeSerialNumber();
          m_outputStream << m_cubeList.Filename(serialNumber) << ", " << serialNumber << ","
                         << sBoolean[measure.IsIgnored()] << ", "
                         << measure.GetMeasureTypeString() << ", "
                         << sBoolean[measure.IsEditLocked()] << ", "
                         << sBoolean[j == point->IndexOfRefMeasure()] << std::endl;
        }
      }
      if (!keep) FilterOutPoint(i);
    }

    GenerateImageStats();
    finishReport(lastFilter);
  }


  /**
   * Keeps the points whose identifier holds every piece of the wildcard
   * Expression in order; an expression without pieces keeps every point
   * and reports none.
   */
  void ControlNetFilter::PointIDFilter(const PvlGroup &group, bool lastFilter) {
    std::vector<std::string> pieces =
        expressionPieces(iString(group.FindKeyword("Expression")[0]));

    if (lastFilter) {
      PointStatsHeader();
      m_outputStream << std::endl;
    }

    if (pieces.empty()) {
      GenerateImageStats();
      finishReport(lastFilter);
      return;
    }
    keepPoints(lastFilter, [&pieces](ControlPoint &point) {
      return piecesFound(pieces, point.GetId());
    });
  }


  /**
   * Keeps the points measured on one of the cubes whose serial numbers are
   * the group's keyword values; the report follows the refreshed image
   * statistics.
   */
  void ControlNetFilter::PointCubeNamesFilter(const PvlGroup &group, bool lastFilter) {
    std::vector<std::string> serialNumbers;
    for (int k = 0; k < group.Keywords(); k++) serialNumbers.push_back(group[k][0]);

    if (lastFilter) {
      PointStatsHeader();
      CubeStatsHeader();
      m_outputStream << "ImageMeasureIgnored, ImageMeasureEditLocked, " << std::endl;
    }

    for (int i = m_network->GetNumPoints() - 1; i >= 0; i--) {
      ControlPoint *point = m_network->GetPoint(i);
      bool keep = false;
      for (int j = 0; j < point->GetNumMeasures() && !keep; j++) {
        std::string serialNumber = point->GetMeasure(j)->GetCubeSerialNumber();
        for (const std::string &listed : serialNumbers) {
          if (serialNumber == listed) keep = true;
        }
      }
      if (!keep) FilterOutPoint(i);
    }

    GenerateImageStats();

    if (lastFilter) {
      const int columns[] = {ImageTotalPoints, ImageIgnoredPoints, ImageEditLockPoints,
                             ImageFixedPoints, ImageConstrainedPoints, ImageFreePoints,
                             ImageConvexHullRatio};
      for (int i = 0; i < m_network->GetNumPoints(); i++) {
        ControlPoint *point = m_network->GetPoint(i);
        for (int j = 0; j < point->GetNumMeasures(); j++) {
          const ControlMeasure &measure = *point->GetMeasure(j);
          std::vector<double> stats = cubeStats(measure.GetCubeSerialNumber());
          PointStats(*point);
          PrintCubeFileSerialNum(measure);
          for (int column : columns) m_outputStream << ", " << stats[column];
          m_outputStream << ", " << sBoolean[measure.IsIgnored()] << ", "
                         << sBoolean[measure.IsEditLocked()] << std::endl;
        }
      }
    }
    finishReport(lastFilter);
  }


  // ---------------------------------------------------------------------------
  // Point filters on ground position.

  //! A new camera for a listed cube, owned by the caller.
  Camera *ControlNetFilter::cubeCamera(const std::string &serialNumber) const {
    Pvl label(m_cubeList.Filename(serialNumber));
    return CameraFactory::Create(label);
  }


  /**
   * The ground position of a point: its adjusted surface point or, when that
   * is not set, the ground under its reference measure through the camera of
   * that cube. Invalid when neither gives one.
   */
  SurfacePoint ControlNetFilter::pointPosition(ControlPoint &point) const {
    SurfacePoint position = point.GetAdjustedSurfacePoint();
    if (position.Valid()) return position;

    const ControlMeasure *reference = point.GetRefMeasure();
    std::unique_ptr<Camera> camera(cubeCamera(reference->GetCubeSerialNumber()));
    SurfacePoint ground;
    if (cameraGround(*camera, reference->GetSample(), reference->GetLine(), ground)) {
      return ground;
    }
    return SurfacePoint();
  }


  /**
   * Keeps the points whose position lies in the latitude and longitude
   * window, limits included; a point without a position goes.
   */
  void ControlNetFilter::PointLatLonFilter(const PvlGroup &group, bool lastFilter) {
    double minLat = numberLimit(group, "MinLat", ValidMinimum);
    double maxLat = numberLimit(group, "MaxLat", largestDouble);
    double minLon = numberLimit(group, "MinLon", ValidMinimum);
    double maxLon = numberLimit(group, "MaxLon", largestDouble);
    if (minLat > maxLat || minLon > maxLon) definitionError("Point_LatLon", __LINE__);

    if (lastFilter) {
      PointStatsHeader();
      m_outputStream << "Latitude, Longitude, Radius" << std::endl;
    }

    double lat, lon, radius;
    keepPoints(lastFilter,
               [&](ControlPoint &point) {
                 groundCoordinates(pointPosition(point), lat, lon, radius);
                 return !(minLat > lat || lat > maxLat || minLon > lon || lon > maxLon);
               },
               [&](ControlPoint &point) {
                 PointStats(point);
                 m_outputStream << lat << ", " << lon << ", " << radius << std::endl;
               });
  }


  /**
   * Keeps the points with another point within MaxDistance: in pixels between
   * the reference measures, or with Units "meters" on the ground. A distance
   * that cannot be computed counts as a neighbour.
   */
  void ControlNetFilter::PointDistanceFilter(const PvlGroup &group, bool lastFilter) {
    double maxDistance = numberLimit(group, "MaxDistance", 0.0);
    bool meters = keywordText(group, "Units", "pixels") == "meters";

    if (lastFilter) {
      PointStatsHeader();
      m_outputStream << "Point#Distance >>, " << std::endl;
    }

    for (int i = m_network->GetNumPoints() - 1; i >= 0; i--) {
      ControlPoint *point = m_network->GetPoint(i);
      const ControlMeasure *reference = point->GetRefMeasure();
      SurfacePoint position;
      if (meters) position = pointPosition(*point);

      bool hasNeighbour = false;
      for (int j = m_network->GetNumPoints() - 1; j >= 0; j--) {
        if (j == i) continue;
        ControlPoint *other = m_network->GetPoint(j);
        const ControlMeasure *otherReference = other->GetRefMeasure();
        double distance;
        if (meters) {
          distance = groundDistance(position, pointPosition(*other));
        }
        else {
          double ds = reference->GetSample() - otherReference->GetSample();
          double dl = reference->GetLine() - otherReference->GetLine();
          distance = std::sqrt(ds * ds + dl * dl);
        }
        if (distance != Null && distance > maxDistance) continue;

        if (lastFilter) {
          if (!hasNeighbour) PointStats(*point);
          m_outputStream << other->GetId() << "#" << distance << ", ";
        }
        hasNeighbour = true;
      }

      if (!hasNeighbour) FilterOutPoint(i);
      else if (lastFilter) m_outputStream << std::endl;
    }

    GenerateImageStats();
    finishReport(lastFilter);
  }


  // ---------------------------------------------------------------------------
  // Cube filters.

  /**
   * The figures of a cube still in play. A cube without measures in the
   * network counts as holding no points, with hull ratio 0, also when it
   * kept the figures of an earlier state of the network.
   */
  std::vector<double> ControlNetFilter::cubeStats(const std::string &serialNumber) const {
    if (!m_network->GetCubeSerials().contains(QString::fromStdString(serialNumber))) {
      return std::vector<double>(numImageStats, 0.0);
    }
    std::vector<double> stats = GetImageStatsBySerialNum(serialNumber);
    if (stats.empty()) stats.assign(numImageStats, 0.0);
    return stats;
  }


  //! The report row of a cube of the cubes in play, from its figures.
  void ControlNetFilter::cubeRow(int filterCubeIndex) {
    std::string serialNumber = m_filterCubeList.SerialNumber(filterCubeIndex);
    std::vector<double> stats = cubeStats(serialNumber);
    m_outputStream << m_filterCubeList.Filename(filterCubeIndex) << ", " << serialNumber << ", "
                   << stats[ImageTotalPoints] << ", " << stats[ImageIgnoredPoints] << ", "
                   << stats[ImageEditLockPoints] << ", " << stats[ImageFixedPoints] << ", "
                   << stats[ImageConstrainedPoints] << ", " << stats[ImageFreePoints] << ", "
                   << stats[ImageConvexHullRatio] << std::endl;
  }


  /**
   * Takes a cube out of play: its measures leave the network (when it has
   * any there) and it leaves the cubes in play.
   */
  void ControlNetFilter::filterOutCube(const std::string &serialNumber) {
    if (m_network->GetCubeSerials().contains(QString::fromStdString(serialNumber))) {
      FilterOutMeasuresBySerialNum(serialNumber);
    }
    m_filterCubeList.Delete(serialNumber);
  }


  /**
   * Keeps the cubes whose serial number holds every piece of the wildcard
   * Expression in order; without pieces every cube stays.
   */
  void ControlNetFilter::CubeNameExpressionFilter(const PvlGroup &group, bool lastFilter) {
    std::vector<std::string> pieces = expressionPieces(keywordText(group, "Expression", ""));

    if (lastFilter) {
      CubeStatsHeader();
      m_outputStream << std::endl;
    }

    if (!pieces.empty()) {
      for (int c = m_filterCubeList.Size() - 1; c >= 0; c--) {
        std::string serialNumber = m_filterCubeList.SerialNumber(c);
        if (!piecesFound(pieces, serialNumber)) filterOutCube(serialNumber);
      }
    }

    GenerateImageStats();
    if (lastFilter) {
      for (int c = 0; c < m_filterCubeList.Size(); c++) cubeRow(c);
    }
    finishReport(lastFilter);
  }


  //! Keeps the cubes measured by GreaterThan to LessThan points.
  void ControlNetFilter::CubeNumPointsFilter(const PvlGroup &group, bool lastFilter) {
    int lessThan = integerLimit(group, "LessThan", 32767);
    int greaterThan = integerLimit(group, "GreaterThan", 0);
    if (lessThan < 0 || greaterThan < 0 || lessThan < greaterThan) {
      definitionError("Cube_NumPoints", __LINE__);
    }

    keepCubesInRange(lastFilter, ImageTotalPoints, greaterThan, lessThan);
  }


  //! Keeps the cubes whose convex-hull ratio lies in [GreaterThan, LessThan].
  void ControlNetFilter::CubeConvexHullFilter(const PvlGroup &group, bool lastFilter) {
    double lessThan = absoluteLimit(group, "LessThan", largestDouble);
    double greaterThan = absoluteLimit(group, "GreaterThan", 0.0);
    if (lessThan < 0 || greaterThan < 0 || lessThan <= greaterThan) {
      definitionError("Cube_ConvexHullRatio", __LINE__);
    }

    keepCubesInRange(lastFilter, ImageConvexHullRatio, greaterThan, lessThan);
  }


  /**
   * Keeps the cubes on which two points lie closer than MaxDistance (and
   * not at one place), in pixels or with Units "meters" on the ground.
   * Every pair of points on a cube is compared.
   */
  void ControlNetFilter::CubeDistanceFilter(const PvlGroup &group, bool lastFilter) {
    double maxDistance = numberLimit(group, "MaxDistance", 0.0);
    std::string units = keywordText(group, "Units", "pixels");
    if (maxDistance <= 0 || (units != "pixels" && units != "meters")) {
      definitionError("Cube_Distance", __LINE__);
    }
    bool meters = units == "meters";

    if (lastFilter) {
      CubeStatsHeader();
      m_outputStream << "Distance_PointIDs >>, " << std::endl;
    }

    struct ClosePair {
      int first, second;
      double distance;
    };

    for (int c = m_filterCubeList.Size() - 1; c >= 0; c--) {
      std::string serialNumber = m_filterCubeList.SerialNumber(c);
      std::unique_ptr<Camera> camera(cubeCamera(serialNumber));

      double counts[6] = {0, 0, 0, 0, 0, 0};  // points, ignored, locked, fixed, constrained, free
      std::vector<ClosePair> pairs;
      int points = m_network->GetNumPoints();

      for (int a = 0; a < points; a++) {
        ControlPoint *pointA = m_network->GetPoint(a);
        if (!pointA->HasSerialNumber(serialNumber)) continue;
        const ControlMeasure *measureA = pointA->GetMeasure(iString(serialNumber));

        counts[0]++;
        if (pointA->IsIgnored()) counts[1]++;
        if (pointA->IsEditLocked()) counts[2]++;
        counts[3 + pointA->GetType()]++;

        SurfacePoint groundA;
        if (meters &&
            !cameraGround(*camera, measureA->GetSample(), measureA->GetLine(), groundA)) {
          continue;
        }

        for (int b = a + 1; b < points; b++) {
          ControlPoint *pointB = m_network->GetPoint(b);
          if (!pointB->HasSerialNumber(serialNumber)) continue;
          const ControlMeasure *measureB = pointB->GetMeasure(iString(serialNumber));
          if (measureB->GetSample() == 0 && measureB->GetLine() == 0) continue;

          double distance;
          if (meters) {
            SurfacePoint groundB;
            if (!cameraGround(*camera, measureB->GetSample(), measureB->GetLine(), groundB)) {
              continue;
            }
            Distance radius = groundA.GetLocalRadius();
            SurfacePoint from(groundA.GetLatitude(), groundA.GetLongitude(), radius);
            SurfacePoint to(groundB.GetLatitude(), groundB.GetLongitude(), radius);
            distance = from.GetDistanceToPoint(to, radius).GetMeters();
          }
          else {
            double ds = measureA->GetSample() - measureB->GetSample();
            double dl = measureA->GetLine() - measureB->GetLine();
            distance = std::sqrt(ds * ds + dl * dl);
          }
          if (distance > 0 && distance < maxDistance) pairs.push_back({a, b, distance});
        }
      }

      if (pairs.empty()) {
        filterOutCube(serialNumber);
        continue;
      }
      if (!lastFilter) continue;

      m_outputStream << m_cubeList.Filename(serialNumber) << ", " << serialNumber << ", ";
      for (double count : counts) m_outputStream << count << ", ";
      m_outputStream << cubeStats(serialNumber)[ImageConvexHullRatio] << ", ";
      for (const ClosePair &pair : pairs) {
        m_outputStream << iString(pair.distance, 14) << "#"
                       << m_network->GetPoint(pair.first)->GetId() << "#"
                       << m_network->GetPoint(pair.second)->GetId() << ",";
      }
      m_outputStream << std::endl;
    }

    GenerateImageStats();
    finishReport(lastFilter);
  }
}
