#include "InterestOperator.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <memory>

#include <geos/geom/Geometry.h>
#include <geos/geom/MultiPolygon.h>

#include "Buffer.h"
#include "Camera.h"
#include "Chip.h"
#include "ControlMeasure.h"
#include "ControlNet.h"
#include "ControlPoint.h"
#include "Cube.h"
#include "iException.h"
#include "ImageOverlap.h"
#include "ImagePolygon.h"
#include "iString.h"
#include "PolygonTools.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
#include "SpecialPixel.h"
#include "UniversalGroundMap.h"

namespace Orva {

  InterestOperator::InterestOperator(Pvl &definition)
      : ControlNetValidMeasure(definition), m_clipPolygon(nullptr), m_cubeSample(Null),
        m_cubeLine(Null), m_minimumInterest(0.0), m_overlaps(false),
        m_interestResults(nullptr) {
    InitInterestOptions();
    m_operatorGroup = PvlGroup("InterestOptions");
    Parse(definition);
  }

  InterestOperator::~InterestOperator() {
    delete m_clipPolygon;
    delete[] m_interestResults;
  }

  //! Search options at their defaults: one candidate of one pixel, no clip polygon.
  void InterestOperator::InitInterestOptions() {
    m_worstInterest = 0.0;
    m_interestAmount = 0.0;
    m_lines = 1;
    m_samples = 1;
    m_deltaSamp = 0;
    m_deltaLine = 0;
    delete m_clipPolygon;
    m_clipPolygon = nullptr;
    m_hasOverlaps = false;
  }

  //! Reads the group "Operator" and logs it in "InterestOptions".
  void InterestOperator::Parse(Pvl &definition) {
    try {
      PvlGroup &op = definition.FindGroup("Operator", Pvl::Traverse);
      m_operatorGroup.AddKeyword(op.FindKeyword("Name"));

      struct Option { const char *name; int *member; };
      const Option options[] = {
        {"Samples", &m_samples},
        {"Lines", &m_lines},
        {"DeltaLine", &m_deltaLine},
        {"DeltaSamp", &m_deltaSamp},
      };
      for (Option const &o : options) {
        *o.member = op.FindKeyword(o.name)[0].ToInteger();
        m_operatorGroup.AddKeyword(PvlKeyword(o.name, iString(*o.member)));
      }
      m_minimumInterest = op.FindKeyword("MinimumInterest")[0].ToDouble();
      m_operatorGroup.AddKeyword(PvlKeyword("MinimumInterest", iString(m_minimumInterest, 14)));
    }
    catch (iException &) {
      throw iException::Message(iException::UserError,
                                "Improper format for InterestOperator PVL [" +
                                definition.FileName() + "]", "InterestOperator", __LINE__);
    }
  }

  //! The base prefers larger interests; NaN is never at least as good.
  bool InterestOperator::CompareInterests(double interest1, double interest2) {
    return interest1 >= interest2;
  }

  //! Sets record index of the point's records to its initial values.
  void InterestOperator::InitInterestResults(int index) {
    InterestResults &r = m_interestResults[index];
    r.serialNum = "";
    r.bestInterest = Null;
    r.bestSample = Null;
    r.bestLine = Null;
    r.origSample = Null;
    r.origLine = Null;
    r.emissionAngle = 135.0;
    r.incidenceAngle = 135.0;
    r.dnValue = ValidMinimum;
    r.resolution = DBL_MAX;
    r.valid = false;
    r.deltaSamp = 0;
    r.deltaLine = 0;
  }

  //! Keeps a copy of a polygon in cube sample/line coordinates to clip the search.
  void InterestOperator::SetClipPolygon(const geos::geom::MultiPolygon &clipPolygon) {
    delete m_clipPolygon;
    m_clipPolygon = nullptr;
    m_clipPolygon = PolygonTools::CopyMultiPolygon(clipPolygon);
  }

  //! Appends an empty, unnamed group to the object.
  void InterestOperator::AddGroup(PvlObject &object) {
    object.AddGroup(PvlGroup());
  }

  /**
   * Searches the candidates around (sample, line) of the cube. The cube is
   * read once into a chip of the whole search area; every window comes from
   * that chip. With a record index, the measurements of the accepted
   * candidate's validity check go into that record.
   */
  InterestOperator::Search InterestOperator::search(Cube &cube, int sample, int line,
                                                    const ControlMeasure *measure,
                                                    int recordIndex) {
    int pad = Padding();
    Chip chip(m_samples + 2 * m_deltaSamp + pad, m_lines + 2 * m_deltaLine + pad);
    chip.TackCube(sample, line);
    if (m_clipPolygon != nullptr) chip.SetClipPolygon(*m_clipPolygon);
    chip.Load(cube, 0.0, 1.0, 1);

    Search result = {Null, Null, Null, false};
    double bestDistance = DBL_MAX;
    for (int i = m_lines / 2 + 1; i <= m_lines / 2 + 2 * m_deltaLine + 1; i++) {
      for (int j = m_samples / 2 + 1; j <= m_samples / 2 + 2 * m_deltaSamp + 1; j++) {
        chip.SetChipPosition(j, i);
        double cs = chip.CubeSample();
        double cl = chip.CubeLine();
        MeasureValidationResults valid = measure != nullptr ?
            ValidStandardOptions(cs, cl, measure, &cube) : ValidStandardOptions(cs, cl, &cube);
        if (!valid.isValid()) continue;

        Chip window = chip.Extract(m_samples + pad, m_lines + pad, j, i);
        double interest = Interest(window);
        if (interest == Null) continue;
        if (result.best != Null && !CompareInterests(interest, result.best)) continue;

        // Of equal interests the one nearer the start position wins, the later at equal distance.
        double distance = std::sqrt((sample - cs) * (sample - cs) + (line - cl) * (line - cl));
        if (interest == result.best && distance > bestDistance) continue;

        result.best = interest;
        bestDistance = distance;
        result.cubeSample = cs;
        result.cubeLine = cl;
        if (recordIndex >= 0) {
          InterestResults &r = m_interestResults[recordIndex];
          r.emissionAngle = m_emissionAngle;
          r.incidenceAngle = m_incidenceAngle;
          r.dnValue = m_dnValue;
          r.resolution = m_resolution;
          r.valid = true;
        }
      }
    }

    result.success = result.best != Null && result.best >= m_minimumInterest;
    return result;
  }

  /**
   * Moves (sample, line) of a cube with a camera to its most interesting
   * valid candidate. On success the interest and the candidate's cube
   * position are kept (InterestAmount, CubeSample, CubeLine).
   */
  bool InterestOperator::Operate(Cube &cube, UniversalGroundMap &groundMap, int sample,
                                 int line) {
    if (groundMap.GetCamera() == nullptr) {
      throw iException::Message(iException::ProgrammerError,
                                "Cannot run interest on images with no camera. Image " +
                                cube.getFilename() + " has no Camera", "InterestOperator",
                                __LINE__);
    }
    Search s = search(cube, sample, line, nullptr, -1);
    if (s.success) {
      m_interestAmount = s.best;
      m_cubeSample = s.cubeSample;
      m_cubeLine = s.cubeLine;
      return true;
    }
    if (groundMap.SetImage(sample, line)) m_interestAmount = s.best;
    return false;
  }

  //! Chooses the references of a network by interest over the cubes of a list file.
  void InterestOperator::Operate(ControlNet &network, std::string serialNumberList,
                                 std::string overlapList) {
    ReadSerialNumbers(serialNumberList);
    if (!overlapList.empty()) {
      m_overlaps.ReadImageOverlaps(overlapList);
      m_hasOverlaps = true;
    }
    FindAnchorpick(network);
  }

  //! The cube of a listed serial number, opened through the cube manager.
  Cube *InterestOperator::openCube(std::string const &serialNumber) {
    return m_cubeMgr.OpenCube(m_serialNumbers.Filename(serialNumber));
  }

  /**
   * Searches around a measure in its cube and fills record index. On failure
   * the record holds the geometry and pixel of the rounded start position.
   */
  bool InterestOperator::InterestByMeasure(int index, ControlMeasure &measure, Cube &cube) {
    int sample = static_cast<int>(measure.GetSample() + 0.5);
    int line = static_cast<int>(measure.GetLine() + 0.5);

    InterestResults &r = m_interestResults[index];
    r.serialNum = measure.GetCubeSerialNumber();
    r.origSample = measure.GetSample();
    r.origLine = measure.GetLine();

    Search s = search(cube, sample, line, &measure, index);
    if (s.success) {
      r.bestInterest = s.best;
      r.bestSample = s.cubeSample;
      r.bestLine = s.cubeLine;
      r.deltaSamp = static_cast<int>(std::fabs(r.bestSample - sample));
      r.deltaLine = static_cast<int>(std::fabs(r.bestLine - line));
      return true;
    }

    Camera *camera = nullptr;
    try {
      camera = cube.getCamera();
    }
    catch (iException &) {
      throw iException::Message(iException::UserError, "Cannot Create Camera for Image:" +
                                m_serialNumbers.Filename(r.serialNum), "InterestOperator",
                                __LINE__);
    }
    if (camera->SetImage(sample, line)) {
      Buffer pixel(1, 1, 1, cube.getPixelType());
      pixel.SetBasePosition(sample, line, 1);
      cube.read(pixel);
      r.bestInterest = s.best;
      r.bestSample = Null;
      r.bestLine = Null;
      r.origSample = sample;
      r.origLine = line;
      r.emissionAngle = camera->EmissionAngle();
      r.incidenceAngle = camera->IncidenceAngle();
      r.dnValue = pixel[0];
      r.resolution = camera->PixelResolution();
      r.valid = false;
    }
    return false;
  }

  /**
   * Searches around every measure of the point that is not ignored, each
   * clipped to the point's overlap polygon when an overlap list was read;
   * returns the index of the measure of the best interest (the later of
   * equals), or -1 when no search succeeded.
   */
  int InterestOperator::InterestByPoint(ControlPoint &point) {
    const geos::geom::MultiPolygon *overlap = nullptr;
    std::unique_ptr<const geos::geom::MultiPolygon> ownedOverlap;
    if (m_hasOverlaps) {
      overlap = FindOverlap(point);
      bool fromSet = false;
      for (int i = 0; i < m_overlaps.OverlapCount(); i++) {
        if (m_overlaps.OverlapAt(i)->AreaPolygon() == overlap) fromSet = true;
      }
      if (!fromSet) ownedOverlap.reset(overlap);
      // Footprints that share no area leave the point without an overlap polygon.
      if (overlap == nullptr || overlap->isEmpty()) {
        throw iException::Message(iException::UserError,
                                  "Unable to find overlap polygon for point [" +
                                  point.GetId() + "]", "InterestOperator", __LINE__);
      }
    }

    releaseResults();
    int count = point.GetNumMeasures();
    m_interestResults = new InterestResults[count > 0 ? count : 1];
    for (int i = 0; i < count; i++) InitInterestResults(i);

    double best = Null;
    int bestIndex = -1;
    for (int i = 0; i < count; i++) {
      ControlMeasure *measure = point.GetMeasure(i);
      if (measure->IsIgnored()) continue;
      InitInterestResults(i);
      Cube *cube = openCube(measure->GetCubeSerialNumber());
      if (m_hasOverlaps) {
        UniversalGroundMap groundMap(*cube, UniversalGroundMap::PreferCamera);
        std::unique_ptr<geos::geom::MultiPolygon> clip(
            PolygonTools::LatLonToSampleLine(*overlap, &groundMap));
        SetClipPolygon(*clip);
      }
      if (InterestByMeasure(i, *measure, *cube)) {
        double interest = m_interestResults[i].bestInterest;
        if (best == Null || CompareInterests(interest, best)) {
          best = interest;
          bestIndex = i;
        }
      }
    }
    return bestIndex;
  }

  /**
   * The overlap polygon (latitude/longitude) of the cubes of the point's
   * measures: an overlap of the list holding exactly those cubes (owned by
   * the list), else the intersection of their footprints (owned by the caller).
   */
  const geos::geom::MultiPolygon *InterestOperator::FindOverlap(ControlPoint &point) {
    int measures = point.GetNumMeasures();
    for (int i = 0; i < m_overlaps.OverlapCount(); i++) {
      const ImageOverlap *overlap = m_overlaps.OverlapAt(i);
      if (overlap->SerialCount() != measures) continue;
      bool all = true;
      for (int j = 0; j < measures && all; j++) {
        std::string serial = point.GetMeasure(j)->GetCubeSerialNumber();
        all = overlap->HasSerialNumber(serial);
      }
      if (all) return overlap->AreaPolygon();
    }

    std::unique_ptr<const geos::geom::Geometry> footprints(FindOverlapByImageFootPrint(point));
    return PolygonTools::MakeMultiPolygon(footprints.get());
  }

  //! The intersection of the footprints of the cubes of all the point's measures (new).
  const geos::geom::Geometry *InterestOperator::FindOverlapByImageFootPrint(
      ControlPoint &point) {
    auto footprint = [this, &point](int index) {
      Cube *cube = openCube(point.GetMeasure(index)->GetCubeSerialNumber());
      std::unique_ptr<ImagePolygon> polygon(new ImagePolygon);
      cube->read(*polygon);
      return polygon;
    };

    std::unique_ptr<ImagePolygon> first = footprint(0);
    std::unique_ptr<ImagePolygon> second = footprint(1);
    std::unique_ptr<geos::geom::Geometry> result(
        PolygonTools::Intersect(first->Polygons(), second->Polygons()));
    for (int i = 2; i < point.GetNumMeasures(); i++) {
      std::unique_ptr<ImagePolygon> next = footprint(i);
      result.reset(PolygonTools::Intersect(result.get(), next->Polygons()));
    }
    return result.release();
  }

  void InterestOperator::releaseResults() {
    delete[] m_interestResults;
    m_interestResults = nullptr;
  }

  // ---------------------------------------------------------------------------
  // Reference choice

  namespace {
    const char *const interestChooser = "Application anchorpick(interest)";
    const char *const commentChooser = "Application anchorpick(Interest)";

    //! "sample,line" of the integer parts.
    /**
     * The integer part of a position. A value no int holds (the Null of a
     * record the search never set) gives the least int, which such a
     * conversion gave on the machines the logs were first written on.
     */
    int wholePart(double value) {
      if (!(value > -2147483649.0 && value < 2147483648.0)) return INT_MIN;
      return static_cast<int>(value);
    }

    std::string location(double sample, double line) {
      return iString(wholePart(sample)) + "," + iString(wholePart(line));
    }

    PvlKeyword number(const char *name, double value) {
      return PvlKeyword(name, iString(value, 14));
    }

    //! The camera of a cube, or the user error naming the cube's file.
    Camera *cameraOf(Cube &cube, std::string const &filename) {
      try {
        return cube.getCamera();
      }
      catch (iException &) {
        throw iException::Message(iException::UserError,
                                  "Cannot Create Camera for Image:" + filename,
                                  "InterestOperator", __LINE__);
      }
    }
  }

  /**
   * Chooses the reference of every free point of the network by interest
   * and moves the other measures through the reference's ground point;
   * edit-locked points only get a validity pass, the others are only
   * logged. Writes one "PointDetails" object per point and the totals to the
   * log document.
   */
  void InterestOperator::FindAnchorpick(ControlNet &network) {
    int points = network.GetNumPoints();
    int measures = network.GetNumMeasures();
    m_progress.SetText("Choosing Reference by Interest...");
    // One step per point, so there must be at least as many steps as points.
    m_progress.SetMaximumSteps(measures > points ? measures : points);
    m_progress.CheckStatus();

    int pointsModified = 0;
    int referencesChanged = 0;
    int measuresModified = 0;

    for (int p = 0; p < points; p++) {
      ControlPoint *point = network.GetPoint(p);
      ControlPoint original(*point);

      PvlObject pointObject("PointDetails");
      pointObject.AddKeyword(PvlKeyword("PointId", point->GetId()));

      int lockedMeasures = point->GetNumLockedMeasures();
      int numMeasures = point->GetNumMeasures();
      int reference = -1;
      bool referenceLocked = false;
      try {
        reference = point->IndexOfRefMeasure();
        referenceLocked = point->GetRefMeasure()->IsEditLocked();
      }
      catch (iException &) {
        iException::Clear();
      }

      if (point->IsIgnored() || point->GetType() != ControlPoint::Free || numMeasures == 0 ||
          (lockedMeasures > 0 && !referenceLocked)) {
        commentPoint(*point, pointObject, lockedMeasures > 0, referenceLocked);
        m_statsPvl.AddObject(pointObject);
        m_progress.CheckStatus();
      }
      else if (point->IsEditLocked() || lockedMeasures > 0) {
        ProcessLocked_Point_Reference(*point, pointObject, measuresModified);
        m_statsPvl.AddObject(pointObject);
        m_progress.CheckStatus();
        if (*point != original) pointsModified++;
      }
      else {
        chooseByInterest(*point, original, pointObject, reference, pointsModified,
                         referencesChanged, measuresModified);
        m_statsPvl.AddObject(pointObject);
        m_progress.CheckStatus();
      }
    }

    m_statisticsGroup.AddKeyword(PvlKeyword("PointsModified", iString(pointsModified)));
    m_statisticsGroup.AddKeyword(PvlKeyword("ReferenceChanged", iString(referencesChanged)));
    m_statisticsGroup.AddKeyword(PvlKeyword("MeasuresModified", iString(measuresModified)));
    m_statsPvl.AddGroup(m_statisticsGroup);
  }

  //! The interest path: reference by interest, the other measures moved and checked.
  void InterestOperator::chooseByInterest(ControlPoint &point, ControlPoint const &original,
                                          PvlObject &pointObject, int previousReference,
                                          int &pointsModified, int &referencesChanged,
                                          int &measuresModified) {
    int best = InterestByPoint(point);

    double latitude = 0.0;
    double longitude = 0.0;
    if (best >= 0) {
      InterestResults const &r = m_interestResults[best];
      std::string filename = m_serialNumbers.Filename(r.serialNum);
      Cube *cube = m_cubeMgr.OpenCube(filename);
      Camera *camera = cameraOf(*cube, filename);
      camera->SetImage(r.bestSample, r.bestLine);
      latitude = camera->UniversalLatitude();
      longitude = camera->UniversalLongitude();
      point.SetRefMeasure(best);
    }

    int bad = 0;
    int numMeasures = point.GetNumMeasures();
    for (int j = 0; j < numMeasures; j++) {
      ControlMeasure *m = point.GetMeasure(j);
      m->SetDateTime();
      m->SetChooserName(interestChooser);

      PvlGroup details("MeasureDetails");
      details.AddKeyword(PvlKeyword("SerialNum", m->GetCubeSerialNumber()));
      details.AddKeyword(PvlKeyword("OriginalLocation", location(m->GetSample(), m->GetLine())));

      if (m->IsIgnored() || best == -1 ||
          m_interestResults[best].bestInterest == m_worstInterest) {
        details.AddKeyword(PvlKeyword("Ignored", "True"));
        m->SetIgnored(true);
        bad++;
      }
      else {
        std::string filename = m_serialNumbers.Filename(m->GetCubeSerialNumber());
        Cube *cube = m_cubeMgr.OpenCube(filename);
        m->SetIgnored(false);
        m->SetType(ControlMeasure::Candidate);
        Camera *camera = cameraOf(*cube, filename);

        if (camera->SetUniversalGround(latitude, longitude) && camera->InCube()) {
          if (j == best) {
            InterestResults const &r = m_interestResults[best];
            m->SetCoordinate(r.bestSample, r.bestLine, ControlMeasure::Candidate);
            details.AddKeyword(PvlKeyword("NewLocation", location(r.bestSample, r.bestLine)));
            details.AddKeyword(PvlKeyword("DeltaSample", iString(r.deltaSamp)));
            details.AddKeyword(PvlKeyword("DeltaLine", iString(r.deltaLine)));
            details.AddKeyword(PvlKeyword("Reference", "true"));
          }
          else {
            double oldSample = m->GetSample();
            double oldLine = m->GetLine();
            double sample = camera->Sample();
            double line = camera->Line();
            m->SetCoordinate(sample, line);
            MeasureValidationResults results = ValidStandardOptions(m, cube);
            if (!results.isValid()) {
              bad++;
              details.AddKeyword(PvlKeyword("Ignored", "Failed Validation Test-" +
                                            results.toString().toStdString()));
              m->SetIgnored(true);
            }
            details.AddKeyword(PvlKeyword("NewLocation", location(sample, line)));
            details.AddKeyword(PvlKeyword("DeltaSample",
                iString(std::abs(static_cast<int>(sample) - static_cast<int>(oldSample)))));
            details.AddKeyword(PvlKeyword("DeltaLine",
                iString(std::abs(static_cast<int>(line) - static_cast<int>(oldLine)))));
            details.AddKeyword(PvlKeyword("Reference", "false"));
          }
        }
        else {
          bad++;
          details.AddKeyword(PvlKeyword("Ignored", "True"));
          m->SetIgnored(true);
          if (!camera->InCube()) {
            details.AddKeyword(PvlKeyword("Comments", "New location is not in the Image"));
          }
        }
      }

      if (*m != *original.GetMeasure(j)) measuresModified++;

      InterestResults const &r = m_interestResults[j];
      details.AddKeyword(number("BestInterest", r.bestInterest));
      details.AddKeyword(number("EmissionAngle", r.emissionAngle));
      details.AddKeyword(number("IncidenceAngle", r.incidenceAngle));
      details.AddKeyword(number("Resolution", r.resolution));
      details.AddKeyword(number("DNValue", r.dnValue));
      pointObject.AddGroup(details);
    }

    if (numMeasures - bad <= 1) {
      point.SetIgnored(true);
      pointObject.AddKeyword(PvlKeyword("Ignored", "Good Measures less than 2"));
    }

    if (point != original) pointsModified++;

    if (point.IsIgnored() || previousReference == best) {
      pointObject.AddKeyword(PvlKeyword("Reference", "No Change"));
    }
    else {
      referencesChanged++;
      PvlGroup change("ReferenceChangeDetails");
      if (previousReference >= 0) {
        InterestResults const &prev = m_interestResults[previousReference];
        change.AddKeyword(PvlKeyword("PrevSerialNumber", prev.serialNum));
        change.AddKeyword(number("PrevBestInterest", prev.bestInterest));
        change.AddKeyword(PvlKeyword("PrevLocation", location(prev.origSample, prev.origLine)));
      }
      else {
        change.AddKeyword(PvlKeyword("PrevReference", "Not Set"));
      }
      InterestResults const &r = m_interestResults[best];
      change.AddKeyword(PvlKeyword("NewSerialNumber", r.serialNum));
      change.AddKeyword(number("NewBestInterest", r.bestInterest));
      change.AddKeyword(PvlKeyword("NewLocation", location(r.bestSample, r.bestLine)));
      if (point.GetAprioriSurfacePointSource() ==
          ControlPoint::SurfacePointSource::Reference) {
        change.AddKeyword(PvlKeyword("AprioriSource", "Reference is the source and has changed"));
      }
      pointObject.AddGroup(change);
    }

    releaseResults();
  }

  /**
   * The validity pass of a point that is edit-locked or whose locked
   * measures include the reference: failing measures are ignored unless a
   * lock keeps them; the reference never changes and no measure moves.
   */
  void InterestOperator::ProcessLocked_Point_Reference(ControlPoint &point,
                                                       PvlObject &pointObject,
                                                       int &measuresModified) {
    bool pointLocked = point.IsEditLocked();
    if (pointLocked) pointObject.AddKeyword(PvlKeyword("Reference", "No Change, PointEditLock"));

    int bad = 0;
    int numMeasures = point.GetNumMeasures();
    for (int i = 0; i < numMeasures; i++) {
      ControlMeasure *m = point.GetMeasure(i);
      m->SetDateTime();
      m->SetChooserName(interestChooser);
      bool measureLocked = m->IsEditLocked();

      PvlGroup details("MeasureDetails");
      details.AddKeyword(PvlKeyword("SerialNum", m->GetCubeSerialNumber()));
      details.AddKeyword(PvlKeyword("OriginalLocation", location(m->GetSample(), m->GetLine())));
      if (measureLocked) details.AddKeyword(PvlKeyword("EditLock", "True"));

      if (m->IsIgnored()) {
        details.AddKeyword(PvlKeyword("Ignored", "Originally Ignored"));
        bad++;
      }
      else {
        Cube *cube = openCube(m->GetCubeSerialNumber());
        MeasureValidationResults results = ValidStandardOptions(m, cube);
        if (!results.isValid()) {
          if (!pointLocked && measureLocked) {
            details.AddKeyword(PvlKeyword("Error", "Failed the Validation Test but is Locked"));
          }
          else if (!pointLocked) {
            details.AddKeyword(PvlKeyword("Ignored",
                "Failed Emission, Incidence, Resolution and/or Dn Value Test"));
            m->SetIgnored(true);
            measuresModified++;
            bad++;
          }
          else {
            details.AddKeyword(PvlKeyword("UnIgnored",
                "Failed Validation Test but not Ignored as Point EditLock is True"));
          }
        }
      }
      pointObject.AddGroup(details);
    }

    if (numMeasures - bad <= 1) {
      if (!pointLocked) {
        point.SetIgnored(true);
        pointObject.AddKeyword(PvlKeyword("Ignored", "Good Measures less than 2"));
      }
      else {
        pointObject.AddKeyword(PvlKeyword("UnIgnored",
                                          "Good Measures less than 2 but Point EditLock is True"));
      }
    }
  }

  //! The comment path: the point is only logged and its measures stamped.
  void InterestOperator::commentPoint(ControlPoint &point, PvlObject &pointObject,
                                      bool lockedMeasures, bool referenceLocked) {
    int c = 0;
    auto comment = [&pointObject, &c](const char *text) {
      c++;
      pointObject.AddKeyword(PvlKeyword("Comment" + iString(c), text));
    };
    if (point.GetNumMeasures() == 0) comment("No Measures in the Point");
    if (point.IsIgnored()) comment("Point was originally Ignored");
    if (point.GetType() == ControlPoint::Fixed) {
      comment("Fixed Point");
    }
    else if (point.GetType() == ControlPoint::Constrained) {
      comment("Constrained Point");
    }

    if (lockedMeasures && !referenceLocked) {
      pointObject.AddKeyword(PvlKeyword("Error",
          "Point has a Measure with EditLock set to true but the Reference is not Locked"));
      return;
    }
    for (int i = 0; i < point.GetNumMeasures(); i++) {
      ControlMeasure *m = point.GetMeasure(i);
      m->SetDateTime();
      m->SetChooserName(commentChooser);
    }
  }
}
