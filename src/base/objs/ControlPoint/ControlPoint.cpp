/*
 * Holds a control point together with the measures it owns, and converts it to and from a protocol
 * buffer file entry. Two containers carry the same serial numbers and have to change together:
 * measures, sorted by serial number, finds a measure, while cubeSerials keeps the order of adding,
 * which an index refers to. Adding goes through addMeasure and removal through Delete, which keep
 * the reference measure current and tell the parent network, if there is one. Setters that honour
 * the edit lock return PointLocked and change nothing. ToFileEntry has to mirror the reading
 * constructor, down to its rule for finding the reference measure.
 */
#include "ControlPoint.h"

#include "Application.h"
#include "ControlMeasure.h"
#include "ControlNet.h"
#include "ControlNetFileV0002.pb.h"
#include "Displacement.h"
#include "Distance.h"
#include "Filename.h"
#include "iException.h"
#include "SpecialPixel.h"
#include "Statistics.h"

namespace Orva {
  namespace {
    // Callers pass their own __LINE__, so that the exception names the place of the throw and not
    // this helper.
    iException &programmerError(std::string const &message, int line) {
      return iException::Message(iException::ProgrammerError, message, "ControlPoint.cpp", line);
    }

    /**
     * The six upper-triangle values of a covariance, row by row; none when
     * all are 0, unless the point's constraint flags are written beside it
     * (the reader honours them only beside a covariance).
     */
    void appendCovariance(SurfacePoint const &point,
                          google::protobuf::RepeatedField<double> *covariance,
                          bool constrained = false) {
      SurfacePoint::CovarianceMatrix matrix = point.GetRectangularMatrix();
      double const values[6] = {matrix(0, 0), matrix(0, 1), matrix(0, 2),
                                matrix(1, 1), matrix(1, 2), matrix(2, 2)};
      // The comparison is exact, so a single tiny value is enough for all six to be written. With
      // six zeros and constrained true, six zeros are written, because the reader looks at the
      // constraint flags only when the entry has covariance values.
      bool allZero = true;
      for (double value : values) {
        if (value != 0.0) allZero = false;
      }
      if (allZero && !constrained) return;
      for (double value : values) covariance->Add(value);
    }

    // Takes the values in the order appendCovariance writes them, so the two must change together.
    // At least six values are needed; the constructor refuses entries with one to five before it
    // calls this, and values past the sixth are not read.
    SurfacePoint::CovarianceMatrix covarianceOf(
        google::protobuf::RepeatedField<double> const &values) {
      SurfacePoint::CovarianceMatrix matrix(3);
      matrix.clear();
      matrix(0, 0) = values.Get(0);
      matrix(0, 1) = values.Get(1);
      matrix(0, 2) = values.Get(2);
      matrix(1, 1) = values.Get(3);
      matrix(1, 2) = values.Get(4);
      matrix(2, 2) = values.Get(5);
      return matrix;
    }
  }

  // The point starts empty, free, unlocked and outside a network.
  ControlPoint::ControlPoint() {
    Init();
  }

  ControlPoint::ControlPoint(iString const &newId) {
    Init();
    id = newId;
  }

  // The measures are copied first, while Init's cleared edit lock still lets SetRefMeasure work;
  // CopyFields then brings in the other's lock and its explicit reference flag. The copy belongs
  // to no network, so adding its measures notifies nobody.
  ControlPoint::ControlPoint(ControlPoint const &other) : QObject() {
    Init();
    CopyMeasures(other, false);
    CopyFields(other);
  }

  // Without a shared table of texts, each measure's serial number is converted to a QString of its
  // own.
  ControlPoint::ControlPoint(ControlPointFileEntryV0002 const &fileEntry,
                             Distance const &majorRad, Distance const &minorRad,
                             Distance const &polarRad)
      : ControlPoint(fileEntry, majorRad, minorRad, polarRad, nullptr) {
  }

  //! Builds the point as the public constructor does, its serial numbers' texts from serials.
  ControlPoint::ControlPoint(ControlPointFileEntryV0002 const &fileEntry,
                             Distance const &majorRad, Distance const &minorRad,
                             Distance const &polarRad, SerialNumberTexts *serials) {
    // Init must come first: the steps below rely on the cleared edit lock, the null network and
    // the sources being None, and set only what the entry contains.
    Init();
    id = fileEntry.id();
    if (fileEntry.has_choosername()) chooserName = fileEntry.choosername();
    if (fileEntry.has_datetime()) dateTime = fileEntry.datetime();

    // The destructor does not run when the constructor throws.
    auto discard = [this] {
      // Measures already added belong to the point, so they are deleted here. Before the measures
      // are read the table is empty and this does nothing harmful, which lets each failure path
      // call it.
      for (ControlMeasure *measure : measures) delete measure;
      measures.clear();
      cubeSerials.clear();
    };

    // The entry is checked whole before anything is built from it.
    if (static_cast<unsigned int>(fileEntry.type()) > 4) {
      // The cast turns a negative value into a very large one, so this one comparison refuses
      // values below 0 as well as those above 4.
      discard();
      throw programmerError("Point type is invalid.", __LINE__);
    }
    // A size of 0 means that there is no covariance and passes; 1 to 5 would make covarianceOf
    // read past the end and are refused.
    auto checkCovariance = [&](int size, std::string const &which) {
      if (size > 0 && size < 6) {
        discard();
        throw programmerError("Control point [" + id + "] has " + which + " covariance of [" +
                              iString(size) + "] values; six are needed", __LINE__);
      }
    };
    checkCovariance(fileEntry.aprioricovar_size(), "an a priori");
    checkCovariance(fileEntry.adjustedcovar_size(), "an adjusted");
    // The index counts the entry's measures from 0, so with three measures 0 to 2 pass and 3 is
    // refused. Checking here lets the lookup after the measures are read go without a test of its
    // own.
    if (fileEntry.has_referenceindex() &&
        (fileEntry.referenceindex() < 0 ||
         fileEntry.referenceindex() >= fileEntry.measures_size())) {
      discard();
      throw programmerError("Control point [" + id + "] names the reference measure [" +
                            iString(static_cast<int>(fileEntry.referenceindex())) +
                            "] but has [" + iString(fileEntry.measures_size()) +
                            "] measures", __LINE__);
    }

    // The two obsolete kinds are read as their present counterparts. ToFileEntry writes just the
    // present ones, so an old entry changes its kind when it is written again.
    switch (fileEntry.type()) {
      case ControlPointFileEntryV0002::obsolete_Tie:
      case ControlPointFileEntryV0002::Free:
        type = Free;
        break;
      case ControlPointFileEntryV0002::obsolete_Ground:
      case ControlPointFileEntryV0002::Fixed:
        type = Fixed;
        break;
      case ControlPointFileEntryV0002::Constrained:
        type = Constrained;
        break;
    }

    ignore = fileEntry.has_ignore() && fileEntry.ignore();
    jigsawRejected = fileEntry.has_netfitrejected() && fileEntry.netfitrejected();

    // An entry without the field keeps the None set by Init, which is also how ToFileEntry
    // expresses None.
    if (fileEntry.has_apriorisurfpointsource()) {
      switch (fileEntry.apriorisurfpointsource()) {
        case ControlPointFileEntryV0002::User:
          aprioriSurfacePointSource = SurfacePointSource::User; break;
        case ControlPointFileEntryV0002::AverageOfMeasures:
          aprioriSurfacePointSource = SurfacePointSource::AverageOfMeasures; break;
        case ControlPointFileEntryV0002::Reference:
          aprioriSurfacePointSource = SurfacePointSource::Reference; break;
        case ControlPointFileEntryV0002::Basemap:
          aprioriSurfacePointSource = SurfacePointSource::Basemap; break;
        case ControlPointFileEntryV0002::BundleSolution:
          aprioriSurfacePointSource = SurfacePointSource::BundleSolution; break;
        default:
          aprioriSurfacePointSource = SurfacePointSource::None; break;
      }
    }
    if (fileEntry.has_apriorisurfpointsourcefile()) {
      aprioriSurfacePointSourceFile = fileEntry.apriorisurfpointsourcefile();
    }
    if (fileEntry.has_aprioriradiussource()) {
      switch (fileEntry.aprioriradiussource()) {
        case ControlPointFileEntryV0002::User:
          aprioriRadiusSource = RadiusSource::User; break;
        case ControlPointFileEntryV0002::AverageOfMeasures:
          aprioriRadiusSource = RadiusSource::AverageOfMeasures; break;
        case ControlPointFileEntryV0002::Ellipsoid:
          aprioriRadiusSource = RadiusSource::Ellipsoid; break;
        case ControlPointFileEntryV0002::DEM:
          aprioriRadiusSource = RadiusSource::DEM; break;
        case ControlPointFileEntryV0002::BundleSolution:
          aprioriRadiusSource = RadiusSource::BundleSolution; break;
        default:
          aprioriRadiusSource = RadiusSource::None; break;
      }
    }
    if (fileEntry.has_aprioriradiussourcefile()) {
      aprioriRadiusSourceFile = fileEntry.aprioriradiussourcefile();
    }

    // The surface points refuse a covariance at the body's centre.
    try {
      constraintStatus = 0;
      // A place needs all three coordinates. If one is absent the others are not used, and the
      // surface point stays as its default constructor made it.
      if (fileEntry.has_apriorix() && fileEntry.has_aprioriy() && fileEntry.has_aprioriz()) {
        SurfacePoint apriori(Displacement(fileEntry.apriorix(), Displacement::Meters),
                             Displacement(fileEntry.aprioriy(), Displacement::Meters),
                             Displacement(fileEntry.aprioriz(), Displacement::Meters));
        // The flags are read inside this branch, so an entry that has flags but no covariance
        // gives an unconstrained point. Those that are read are still cut down by
        // constraintsBeside to what the variances support.
        if (fileEntry.aprioricovar_size() > 0) {
          SurfacePoint::CovarianceMatrix matrix = covarianceOf(fileEntry.aprioricovar());
          apriori.SetRectangularMatrix(matrix);
          unsigned int flags = 0;
          if (fileEntry.latitudeconstrained()) flags |= LatitudeBit;
          if (fileEntry.longitudeconstrained()) flags |= LongitudeBit;
          if (fileEntry.radiusconstrained()) flags |= RadiusBit;
          constraintStatus = constraintsBeside(matrix, flags);
        }
        aprioriSurfacePoint = apriori;
      }

      if (fileEntry.has_adjustedx() && fileEntry.has_adjustedy() && fileEntry.has_adjustedz()) {
        SurfacePoint adjusted(Displacement(fileEntry.adjustedx(), Displacement::Meters),
                              Displacement(fileEntry.adjustedy(), Displacement::Meters),
                              Displacement(fileEntry.adjustedz(), Displacement::Meters));
        if (fileEntry.adjustedcovar_size() > 0) {
          adjusted.SetRectangularMatrix(covarianceOf(fileEntry.adjustedcovar()));
        }
        adjustedSurfacePoint = adjusted;
      }
    }
    catch (iException &) {
      discard();
      throw;
    }

    // The radii go in after both points have been stored, so they reach a point that had no
    // coordinates in the entry too. One invalid radius leaves both points without them.
    if (majorRad.Valid() && minorRad.Valid() && polarRad.Valid()) {
      aprioriSurfacePoint.SetRadii(majorRad, minorRad, polarRad);
      adjustedSurfacePoint.SetRadii(majorRad, minorRad, polarRad);
    }

    // With no explicit reference and no edit lock, addMeasure chooses the reference by its own
    // rule while the measures come in; ToFileEntry replays that rule to decide whether an index is
    // needed.
    referenceExplicitlySet = false;
    measures.reserve(fileEntry.measures_size());
    cubeSerials.reserve(fileEntry.measures_size());
    try {
      for (int i = 0; i < fileEntry.measures_size(); i++) {
        ControlMeasure *measure = new ControlMeasure(fileEntry.measures(i));
        try {
          // Measures are added through addMeasure and not Add, so that reading does not count as a
          // modification of the point.
          addMeasure(measure, serials ? serials->text(measure->p_serialNumber)
                                      : measure->p_serialNumber.ToQt());
        }
        catch (iException &) {
          // A refused measure never got into the table, so discard in the outer handler would not
          // reach it; it has to be deleted here.
          delete measure;
          throw;
        }
      }
    }
    catch (iException &) {
      discard();
      throw;
    }

    if (fileEntry.has_referenceindex()) {
      // The index follows the order of the entry, which cubeSerials keeps and the sorted table
      // does not. For measures read as "B", "A", index 0 is "B", although the table visits "A"
      // first.
      SetRefMeasure(measures[cubeSerials.at(fileEntry.referenceindex())]);
    }
    // The lock is taken last, because SetRefMeasure above would return PointLocked on a locked
    // point and the stored reference would be lost.
    editLock = fileEntry.has_editlock() && fileEntry.editlock();
  }

  // The point owns its measures, so pointers handed out by GetMeasure or getMeasures end with it.
  ControlPoint::~ControlPoint() {
    for (ControlMeasure *measure : measures) delete measure;
    referenceMeasure = nullptr;
  }

  /**
   * The constraint bits, of the given ones, that hold beside an a priori
   * covariance: all when its X or Y variance is a value, latitude and
   * radius when only its Z variance is, none when no variance is.
   */
  unsigned int ControlPoint::constraintsBeside(SurfacePoint::CovarianceMatrix const &covariance,
                                               unsigned int bits) {
    // Displacement serves here just for its Valid test on each variance; no length is taken from
    // it. With all three bits given and a value for Z alone, the latitude and radius bits remain
    // and the longitude bit is dropped.
    bool xValid = Displacement(covariance(0, 0), Displacement::Meters).Valid();
    bool yValid = Displacement(covariance(1, 1), Displacement::Meters).Valid();
    bool zValid = Displacement(covariance(2, 2), Displacement::Meters).Valid();
    if (xValid || yValid) return bits & (LatitudeBit | LongitudeBit | RadiusBit);
    if (zValid) return bits & (LatitudeBit | RadiusBit);
    return 0;
  }

  // Gives the plain members their starting values. The strings, containers and surface points are
  // left to their default constructors, so this does not reset a point that is already in use.
  void ControlPoint::Init() {
    parentNetwork = nullptr;
    networkSlot = -1;
    connectionEntries = 0;
    networkOrdinal = 0;
    referenceMeasure = nullptr;
    type = Free;
    invalid = false;
    editLock = false;
    jigsawRejected = false;
    constraintStatus = 0;
    referenceExplicitlySet = false;
    ignore = false;
    aprioriSurfacePointSource = SurfacePointSource::None;
    aprioriRadiusSource = RadiusSource::None;
    numberOfRejectedMeasures = 0;
  }

  // The walk follows the sorted table, so the copies are added in serial number order whatever the
  // other's order was: a point that holds "B", "A", "C" gives a copy that holds "A", "B", "C". An
  // index into one is therefore not valid for the other.
  void ControlPoint::CopyMeasures(ControlPoint const &other, bool assign) {
    for (auto it = other.measures.constBegin(); it != other.measures.constEnd(); ++it) {
      ControlMeasure *copy;
      if (assign) {
        copy = new ControlMeasure;
        *copy = *it.value();
      }
      else {
        copy = new ControlMeasure(*it.value());
      }
      AddMeasure(copy);
      // The reference is matched by pointer, since its index may differ in the copy. SetRefMeasure
      // also marks it as explicit, which stops addMeasure from replacing an ignored reference by a
      // later measure; CopyFields then restores the other's flag. The point must be unlocked, or
      // the call is refused.
      if (other.referenceMeasure == it.value()) SetRefMeasure(copy);
    }
  }

  // Must run after CopyMeasures, because it may set the edit lock. The measures, the reference
  // pointer and the members that tie the point to a network are left alone.
  void ControlPoint::CopyFields(ControlPoint const &other) {
    id = other.id;
    chooserName = other.chooserName;
    dateTime = other.dateTime;
    type = other.type;
    invalid = other.invalid;
    editLock = other.editLock;
    jigsawRejected = other.jigsawRejected;
    referenceExplicitlySet = other.referenceExplicitlySet;
    ignore = other.ignore;
    aprioriSurfacePointSource = other.aprioriSurfacePointSource;
    aprioriSurfacePointSourceFile = other.aprioriSurfacePointSourceFile;
    aprioriRadiusSource = other.aprioriRadiusSource;
    aprioriRadiusSourceFile = other.aprioriRadiusSourceFile;
    aprioriSurfacePoint = other.aprioriSurfacePoint;
    adjustedSurfacePoint = other.adjustedSurfacePoint;
    numberOfRejectedMeasures = other.numberOfRejectedMeasures;
    constraintStatus = other.constraintStatus;
  }

  /**
   * Takes everything of the other point but its network. In a network the
   * point is re-keyed under the other's id, which must not be another
   * point's there (checked before anything changes), and its ignore flag is
   * taken before the copied measures enter the graph, so that their
   * connections follow it.
   */
  ControlPoint &ControlPoint::operator=(ControlPoint const &other) {
    // Assigning a point to itself would otherwise delete the measures before they could be copied.
    if (this == &other) return *this;
    // CopyFields overwrites the id, and the network needs the old one to find the point's entry.
    iString oldId = id;
    checkIdFree(other.id);
    // A locked point would refuse the SetRefMeasure call in CopyMeasures. The other's lock is
    // taken over at the end by CopyFields.
    editLock = false;
    // Counting down keeps the remaining indexes right while entries disappear. Each measure is
    // unlocked first, since Delete leaves a locked one in place and its serial number could then
    // clash with a copied one.
    for (int i = cubeSerials.size() - 1; i >= 0; i--) {
      measures[cubeSerials.at(i)]->SetEditLock(false);
      Delete(cubeSerials.at(i));
    }
    ignore = other.ignore;
    CopyMeasures(other, true);
    CopyFields(other);
    // Comes after CopyFields, so that the point already has its new id when the network re-keys
    // it.
    if (parentNetwork && id != oldId) parentNetwork->UpdatePointReference(this, oldId);
    return *this;
  }

  //! Refuses an id that another point of the parent network holds.
  void ControlPoint::checkIdFree(iString const &newId) const {
    // The point's own id passes, so setting an unchanged id in a network is not an error. Outside
    // a network any id is accepted.
    if (parentNetwork && newId != id && parentNetwork->ContainsPoint(newId)) {
      throw programmerError("ControlPoint must have unique Id", __LINE__);
    }
  }

  bool ControlPoint::operator==(ControlPoint const &other) const {
    return other.GetNumMeasures() == GetNumMeasures() &&
           other.id == id &&
           other.type == type &&
           other.chooserName == chooserName &&
           other.editLock == editLock &&
           other.ignore == ignore &&
           other.aprioriSurfacePointSource == aprioriSurfacePointSource &&
           other.aprioriSurfacePointSourceFile == aprioriSurfacePointSourceFile &&
           other.aprioriRadiusSource == aprioriRadiusSource &&
           other.aprioriRadiusSourceFile == aprioriRadiusSourceFile &&
           other.aprioriSurfacePoint == aprioriSurfacePoint &&
           other.adjustedSurfacePoint == adjustedSurfacePoint &&
           other.invalid == invalid &&
           &other.measures == &measures;
  }

  void ControlPoint::Load(PvlObject &) {
  }

  // Unlike AddMeasure, this also calls PointModified. On success the point takes ownership of the
  // measure; when the serial number is refused, the exception leaves it with the caller.
  void ControlPoint::Add(ControlMeasure *measure) {
    PointModified();
    AddMeasure(measure);
  }

  void ControlPoint::AddMeasure(ControlMeasure *measure) {
    addMeasure(measure, measure->p_serialNumber.ToQt());
  }

  //! Adds the measure under its serial number, given as a QString.
  void ControlPoint::addMeasure(ControlMeasure *measure, QString const &newSerial) {
    // One search finds the serial number's place: a measure already there is
    // left alone and refused, else the new place is filled below.
    int const before = measures.size();
    // The lookup enters a null measure when the serial number is missing, so a size that has not
    // grown means that it was there before. The reference into the table is good until the table
    // next changes, so nothing may be added or removed before place is filled.
    ControlMeasure *&place = measures[newSerial];
    if (measures.size() == before) {
      throw programmerError("The SerialNumber is not unique. A measure with serial number [" +
                            iString(newSerial) + "] already exists for ControlPoint [" +
                            id + "]", __LINE__);
    }

    // The first measure becomes the reference even when it is ignored, so a point with measures
    // has one and the next branch can use the pointer.
    if (before == 0) {
      referenceMeasure = measure;
    }
    else if (referenceMeasure->IsIgnored() && !measure->IsIgnored() &&
             !referenceExplicitlySet && !editLock) {
      referenceMeasure = measure;
    }

    // The measure gets its parent and its place in both containers before the network hears of it,
    // so that the network is given a measure that is already part of the point.
    measure->parentPoint = this;
    place = measure;
    cubeSerials.append(newSerial);

    if (parentNetwork) {
      parentNetwork->measureAdded(measure);
      parentNetwork->emitNetworkStructureModified();
    }
  }

  // The search goes by serial number, so what is deleted is the measure this point holds under
  // that number. The pointer passed in must not be used after a success.
  int ControlPoint::Delete(ControlMeasure *measure) {
    return Delete(measure->GetCubeSerialNumber());
  }

  int ControlPoint::Delete(iString serialNumber) {
    QString serial = serialNumber.ToQt();
    // This check must precede the lookup, because operator[] would enter a null measure for an
    // unknown serial number.
    ValidateMeasure(serialNumber);
    ControlMeasure *measure = measures[serial];
    // Leaves before anything has changed, so a locked measure stays in the point and the caller
    // learns it from the return value alone.
    if (measure->IsEditLocked()) return ControlMeasure::MeasureLocked;

    measures.remove(serial);
    cubeSerials.removeAt(cubeSerials.indexOf(serial));

    if (cubeSerials.isEmpty()) {
      referenceMeasure = nullptr;
    }
    else if (referenceMeasure == measure) {
      // The oldest remaining measure takes over, ignored or not. Clearing the explicit flag lets
      // addMeasure replace it later if it is ignored.
      referenceMeasure = measures[cubeSerials.at(0)];
      referenceExplicitlySet = false;
    }

    if (parentNetwork) {
      // The network is told after the measure has left both containers but before it is deleted,
      // since it is handed the pointer. The signal is left out when the measure or the whole point
      // was ignored.
      parentNetwork->measureDeleted(measure);
      if (!IsIgnored() && !measure->IsIgnored()) parentNetwork->emitNetworkStructureModified();
    }

    delete measure;
    PointModified();
    return ControlMeasure::Success;
  }

  int ControlPoint::Delete(int index) {
    if (index < 0 || index >= cubeSerials.size()) {
      throw programmerError("index [" + iString(index) + "] out of bounds", __LINE__);
    }
    return Delete(iString(cubeSerials.at(index)));
  }

  // Throws for an unknown serial number, so callers can use operator[] afterwards without it
  // entering a null measure.
  void ControlPoint::ValidateMeasure(iString serialNumber) const {
    if (!measures.contains(serialNumber.ToQt())) {
      throw programmerError("No measure with serial number [" + serialNumber +
                            "] is owned by this point", __LINE__);
    }
  }

  ControlMeasure *ControlPoint::GetMeasure(iString serialNumber) {
    ValidateMeasure(serialNumber);
    return measures[serialNumber.ToQt()];
  }

  ControlMeasure const *ControlPoint::GetMeasure(iString serialNumber) const {
    ValidateMeasure(serialNumber);
    // A const point cannot use operator[], which may insert; value looks up without changing the
    // table.
    return measures.value(serialNumber.ToQt());
  }

  ControlMeasure *ControlPoint::GetMeasure(int index) {
    if (index < 0 || index >= cubeSerials.size()) {
      throw programmerError("Index [" + iString(index) + "] out of range", __LINE__);
    }
    // The index is a position in the order of adding, not in the sorted table. Deleting a measure
    // moves those after it down by one.
    return measures[cubeSerials.at(index)];
  }

  ControlMeasure const *ControlPoint::GetMeasure(int index) const {
    if (index < 0 || index >= cubeSerials.size()) {
      throw programmerError("Index [" + iString(index) + "] out of range", __LINE__);
    }
    return measures.value(cubeSerials.at(index));
  }

  bool ControlPoint::HasSerialNumber(iString serialNumber) const {
    return cubeSerials.contains(serialNumber.ToQt());
  }

  QList<QString> ControlPoint::getCubeSerialNumbers() const {
    return cubeSerials;
  }

  // Gives the measures in the order of adding, as the indexes count them. The list holds pointers
  // that the point still owns.
  QList<ControlMeasure *> ControlPoint::getMeasures(bool excludeIgnored) const {
    QList<ControlMeasure *> result;
    for (QString const &serial : cubeSerials) {
      ControlMeasure *measure = measures.value(serial);
      if (!excludeIgnored || !measure->IsIgnored()) result.append(measure);
    }
    return result;
  }

  // With throws false, an unknown serial number gives -1 instead of an exception.
  int ControlPoint::IndexOf(iString serialNumber, bool throws) const {
    int index = cubeSerials.indexOf(serialNumber.ToQt());
    if (index == -1 && throws) {
      throw programmerError("ControlMeasure [" + serialNumber + "] does not exist in point [" +
                            id + "]", __LINE__);
    }
    return index;
  }

  int ControlPoint::IndexOf(ControlMeasure *measure, bool throws) const {
    return IndexOf(measure->GetCubeSerialNumber(), throws);
  }

  ControlMeasure *ControlPoint::GetRefMeasure() {
    if (!referenceMeasure) {
      throw programmerError("Control point [" + id + "] has no reference measure!", __LINE__);
    }
    return referenceMeasure;
  }

  ControlMeasure const *ControlPoint::GetRefMeasure() const {
    if (!referenceMeasure) {
      throw programmerError("Control point [" + id + "] has no reference measure!", __LINE__);
    }
    return referenceMeasure;
  }

  // The position is found again at each call from the reference's serial number, so it stays right
  // when earlier measures are deleted.
  int ControlPoint::IndexOfRefMeasure() const {
    if (!referenceMeasure) {
      throw programmerError("There is no reference measure for point [" + id + "].  This also "
                            "means of course that the point is empty!", __LINE__);
    }
    return cubeSerials.indexOf(referenceMeasure->GetCubeSerialNumber().ToQt());
  }

  QString ControlPoint::GetReferenceSN() const {
    if (!referenceMeasure) {
      throw programmerError("There is no reference measure set in the ControlPoint [" + id +
                            "]", __LINE__);
    }
    return referenceMeasure->GetCubeSerialNumber().ToQt();
  }

  // The pointer is stored as given, so the caller must pass a measure that this point holds. The
  // choice counts as explicit from here on, and addMeasure will not replace it even if it is
  // ignored.
  int ControlPoint::SetRefMeasure(ControlMeasure *measure) {
    if (editLock) return PointLocked;
    referenceMeasure = measure;
    referenceExplicitlySet = true;
    return Success;
  }

  int ControlPoint::SetRefMeasure(int index) {
    // The lock is tested before the index, so a locked point answers PointLocked even for an index
    // that is out of range.
    if (editLock) return PointLocked;
    if (index < 0 || index >= cubeSerials.size()) {
      throw programmerError("Index [" + iString(index) + "] out of range", __LINE__);
    }
    return SetRefMeasure(measures[cubeSerials.at(index)]);
  }

  int ControlPoint::SetRefMeasure(iString serialNumber) {
    if (editLock) return PointLocked;
    if (!cubeSerials.contains(serialNumber.ToQt())) {
      throw programmerError("Point [" + id + "] has no measure with serial number [" +
                            serialNumber + "]", __LINE__);
    }
    return SetRefMeasure(measures[serialNumber.ToQt()]);
  }

  /**
   * In a network the id keys the point, so an id that another point of the
   * network holds is refused and the old id kept.
   */
  int ControlPoint::SetId(iString newId) {
    if (editLock) return PointLocked;
    iString oldId = id;
    // Throws before the id changes. The network is told after the change and gets the old id to
    // find its entry.
    checkIdFree(newId);
    id = newId;
    if (parentNetwork) parentNetwork->UpdatePointReference(this, oldId);
    return Success;
  }

  int ControlPoint::SetType(PointType newType) {
    // An invalid type throws even on a locked point, because this test comes before the lock.
    if (newType != Fixed && newType != Constrained && newType != Free) {
      throw programmerError("Invalid Point Enumeration, [" + iString(static_cast<int>(newType)) +
                            "], for Control Point [" + id + "]", __LINE__);
    }
    if (editLock) return PointLocked;
    PointModified();
    type = newType;
    return Success;
  }

  // An empty name is allowed and makes GetChooserName fall back to the application's name.
  int ControlPoint::SetChooserName(iString name) {
    if (editLock) return PointLocked;
    chooserName = name;
    return Success;
  }

  int ControlPoint::SetDateTime(iString newDateTime) {
    if (editLock) return PointLocked;
    dateTime = newDateTime;
    return Success;
  }

  // Works on a locked point as well, since this is how a point is unlocked.
  int ControlPoint::SetEditLock(bool lock) {
    editLock = lock;
    return Success;
  }

  int ControlPoint::SetIgnored(bool newIgnoreStatus) {
    if (editLock) return PointLocked;
    bool oldStatus = ignore;
    ignore = newIgnoreStatus;
    // Setting the flag to what it already is ends here, so the network is not told of the same
    // change twice.
    if (oldStatus == newIgnoreStatus) return Success;

    PointModified();
    if (parentNetwork) {
      for (ControlMeasure *measure : measures) {
        // A measure ignored in its own right was out of use before and stays so, so the network is
        // not told of it. With three measures of which one is ignored, the network gets two calls
        // and then one signal.
        if (measure->IsIgnored()) continue;
        if (ignore) {
          parentNetwork->measureIgnored(measure);
        }
        else {
          parentNetwork->measureUnIgnored(measure);
        }
      }
      parentNetwork->emitNetworkStructureModified();
    }
    return Success;
  }

  // The edit lock is not consulted, so a locked point can still be marked as rejected.
  int ControlPoint::SetRejected(bool rejected) {
    jigsawRejected = rejected;
    return Success;
  }

  /**
   * In a network the point takes the network's target radii. A network whose
   * target was never set holds no radii; the point is then stored without.
   *
   * The constraint bits follow the sigmas of the new place: a place without
   * a covariance leaves the point free. They are the bits that its file
   * entry keeps (none without a valid place, those the covariance holds
   * beside it), so that the point reads back from its file as it is held.
   */
  int ControlPoint::SetAprioriSurfacePoint(SurfacePoint aprioriSP) {
    if (parentNetwork) {
      QList<Distance> radii = parentNetwork->GetTargetRadii();
      // The radii go into the by-value argument, so the caller's point is untouched, and so is
      // this one if the lock then refuses the call.
      if (radii.size() == 3) aprioriSP.SetRadii(radii[0], radii[1], radii[2]);
    }
    if (editLock) return PointLocked;
    unsigned int bits = 0;
    if (aprioriSP.GetLatSigma().Valid()) bits |= LatitudeBit;
    if (aprioriSP.GetLonSigma().Valid()) bits |= LongitudeBit;
    if (aprioriSP.GetLocalRadiusSigma().Valid()) bits |= RadiusBit;
    // The sigma bits pass through the same filter as on reading. If the X and Y variances are not
    // valid and Z's is, a longitude bit is dropped here, as it would be when the point is read
    // back. The matrix is asked for only when the place is valid.
    constraintStatus = aprioriSP.Valid() ?
                       constraintsBeside(aprioriSP.GetRectangularMatrix(), bits) : 0;
    PointModified();
    aprioriSurfacePoint = aprioriSP;
    return Success;
  }

  // The edit lock is not consulted: the adjusted place of a locked point can change while its a
  // priori place cannot.
  int ControlPoint::SetAdjustedSurfacePoint(SurfacePoint const &newSurfacePoint) {
    PointModified();
    adjustedSurfacePoint = newSurfacePoint;
    return Success;
  }

  int ControlPoint::SetAprioriSurfacePointSource(SurfacePointSource::Source source) {
    if (editLock) return PointLocked;
    PointModified();
    aprioriSurfacePointSource = source;
    return Success;
  }

  int ControlPoint::SetAprioriSurfacePointSourceFile(iString sourceFile) {
    if (editLock) return PointLocked;
    PointModified();
    aprioriSurfacePointSourceFile = sourceFile;
    return Success;
  }

  int ControlPoint::SetAprioriRadiusSource(RadiusSource::Source source) {
    if (editLock) return PointLocked;
    PointModified();
    aprioriRadiusSource = source;
    return Success;
  }

  int ControlPoint::SetAprioriRadiusSourceFile(iString sourceFile) {
    if (editLock) return PointLocked;
    PointModified();
    aprioriRadiusSourceFile = sourceFile;
    return Success;
  }

  // The constraint bits go with the a priori place, since they hold only beside its covariance.
  // The adjusted place is kept, so GetBestSurfacePoint may still return a valid one afterwards.
  int ControlPoint::ResetApriori() {
    if (editLock) return PointLocked;
    aprioriSurfacePointSource = SurfacePointSource::None;
    aprioriSurfacePointSourceFile = "";
    aprioriRadiusSource = RadiusSource::None;
    aprioriRadiusSourceFile = "";
    aprioriSurfacePoint = SurfacePoint();
    constraintStatus = 0;
    return Success;
  }

  void ControlPoint::ClearNetfitRejected() {
    if (cubeSerials.isEmpty()) return;
    for (int i = 0; i < cubeSerials.size(); i++) GetMeasure(i)->SetRejected(false);
    jigsawRejected = false;
  }

  // The fallback is worked out at each call and not stored. As ToFileEntry uses this method, a
  // point without a chooser is written with the name of the running application.
  iString ControlPoint::GetChooserName() const {
    if (chooserName != "") return chooserName;
    return Filename(Application::Name()).Name();
  }

  // With no date stored, the time of the call is returned, so two calls may differ; ToFileEntry
  // then writes the time of writing.
  iString ControlPoint::GetDateTime() const {
    if (dateTime != "") return dateTime;
    return Application::DateTime();
  }

  // Counts the bits that are set: latitude and radius constrained gives 2.
  int ControlPoint::NumberOfConstrainedCoordinates() const {
    int count = 0;
    for (unsigned int bit : {LatitudeBit, LongitudeBit, RadiusBit}) {
      if (constraintStatus & bit) count++;
    }
    return count;
  }

  SurfacePoint ControlPoint::GetBestSurfacePoint() const {
    return adjustedSurfacePoint.Valid() ? adjustedSurfacePoint : aprioriSurfacePoint;
  }

  bool ControlPoint::HasAprioriCoordinates() {
    return aprioriSurfacePoint.GetX().Valid() && aprioriSurfacePoint.GetY().Valid() &&
           aprioriSurfacePoint.GetZ().Valid();
  }

  // Valid here means not ignored; a rejected measure is still counted.
  int ControlPoint::GetNumValidMeasures() const {
    int count = 0;
    for (ControlMeasure *measure : measures) {
      if (!measure->IsIgnored()) count++;
    }
    return count;
  }

  int ControlPoint::GetNumLockedMeasures() const {
    int count = 0;
    for (ControlMeasure *measure : measures) {
      if (measure->IsEditLocked()) count++;
    }
    return count;
  }

  // Applies the given getter to the measures that are not ignored. Rejected ones take part, unlike
  // in residualStatistics.
  Statistics ControlPoint::GetStatistic(double (ControlMeasure::*statFunc)() const) const {
    Statistics stats;
    for (QString const &serial : cubeSerials) {
      ControlMeasure *measure = measures.value(serial);
      if (measure->IsIgnored()) continue;
      double value = (measure->*statFunc)();
      stats.AddData(&value, 1);
    }
    return stats;
  }

  Statistics ControlPoint::GetStatistic(long dataType) const {
    Statistics stats;
    for (QString const &serial : cubeSerials) {
      ControlMeasure *measure = measures.value(serial);
      if (measure->IsIgnored()) continue;
      double value = measure->GetLogData(dataType).GetNumericalValue();
      stats.AddData(&value, 1);
    }
    return stats;
  }

  // Sample and line residuals enter as separate values, not as one length per measure. With both
  // asked for, a single measure with residuals 3 and 4 gives an RMS of sqrt((9 + 16) / 2), about
  // 3.54, and not 5.
  Statistics ControlPoint::residualStatistics(bool sample, bool line) const {
    Statistics stats;
    for (QString const &serial : cubeSerials) {
      ControlMeasure *measure = measures.value(serial);
      if (measure->IsIgnored() || measure->IsRejected()) continue;
      if (sample) {
        double value = measure->GetSampleResidual();
        stats.AddData(&value, 1);
      }
      if (line) {
        double value = measure->GetLineResidual();
        stats.AddData(&value, 1);
      }
    }
    return stats;
  }

  double ControlPoint::GetResidualRms() const {
    // Covers just a point without measures. If all of them are ignored or rejected, the result is
    // what Statistics returns for no data.
    if (cubeSerials.isEmpty()) return 0.0;
    return residualStatistics(true, true).Rms();
  }

  double ControlPoint::GetSampleResidualRms() const {
    if (cubeSerials.isEmpty()) return 0.0;
    return residualStatistics(true, false).Rms();
  }

  double ControlPoint::GetLineResidualRms() const {
    if (cubeSerials.isEmpty()) return 0.0;
    return residualStatistics(false, true).Rms();
  }

  iString ControlPoint::PointTypeToString(PointType pointType) {
    switch (pointType) {
      case Fixed: return "Fixed";
      case Constrained: return "Constrained";
      case Free: return "Free";
    }
    return "";
  }

  // The match is exact, including case, and an unknown text throws, whereas the source conversions
  // below ignore case and fall back to None.
  ControlPoint::PointType ControlPoint::StringToPointType(iString text) {
    if (text == "Fixed") return Fixed;
    if (text == "Constrained") return Constrained;
    if (text == "Free") return Free;
    throw programmerError("There is no PointType that has a string representation of \"" +
                          text + "\".", __LINE__);
  }

  iString ControlPoint::SurfacePointSourceToString(SurfacePointSource::Source source) {
    switch (source) {
      case SurfacePointSource::None: return "None";
      case SurfacePointSource::User: return "User";
      case SurfacePointSource::AverageOfMeasures: return "AverageOfMeasures";
      case SurfacePointSource::Reference: return "Reference";
      case SurfacePointSource::Basemap: return "Basemap";
      case SurfacePointSource::BundleSolution: return "BundleSolution";
    }
    return "";
  }

  ControlPoint::SurfacePointSource::Source ControlPoint::StringToSurfacePointSource(
      QString const &str) {
    QString lower = str.toLower();
    if (lower == "user") return SurfacePointSource::User;
    if (lower == "averageofmeasures") return SurfacePointSource::AverageOfMeasures;
    if (lower == "reference") return SurfacePointSource::Reference;
    if (lower == "basemap") return SurfacePointSource::Basemap;
    if (lower == "bundlesolution") return SurfacePointSource::BundleSolution;
    // Unknown text and "None" both end here, so the caller cannot tell a misspelt source from a
    // missing one.
    return SurfacePointSource::None;
  }

  iString ControlPoint::RadiusSourceToString(RadiusSource::Source source) {
    switch (source) {
      case RadiusSource::None: return "None";
      case RadiusSource::User: return "User";
      case RadiusSource::AverageOfMeasures: return "AverageOfMeasures";
      case RadiusSource::Ellipsoid: return "Ellipsoid";
      case RadiusSource::DEM: return "DEM";
      case RadiusSource::BundleSolution: return "BundleSolution";
    }
    return "";
  }

  ControlPoint::RadiusSource::Source ControlPoint::StringToRadiusSource(QString const &str) {
    QString lower = str.toLower();
    if (lower == "user") return RadiusSource::User;
    if (lower == "averageofmeasures") return RadiusSource::AverageOfMeasures;
    if (lower == "ellipsoid") return RadiusSource::Ellipsoid;
    if (lower == "dem") return RadiusSource::DEM;
    if (lower == "bundlesolution") return RadiusSource::BundleSolution;
    return RadiusSource::None;
  }

  ControlPointFileEntryV0002 ControlPoint::ToFileEntry() const {
    ControlPointFileEntryV0002 entry;
    entry.set_id(id);
    switch (type) {
      case Fixed: entry.set_type(ControlPointFileEntryV0002::Fixed); break;
      case Constrained: entry.set_type(ControlPointFileEntryV0002::Constrained); break;
      case Free: entry.set_type(ControlPointFileEntryV0002::Free); break;
    }
    // Uses the getter and not the member, so the fallback name is stored in the entry and comes
    // back as an explicit chooser name when it is read.
    iString chooser = GetChooserName();
    if (chooser != "") entry.set_choosername(chooser);
    iString datetime = GetDateTime();
    if (datetime != "") entry.set_datetime(datetime);
    // The flags are written only when set; the reader takes an absent flag as false.
    if (editLock) entry.set_editlock(true);
    if (ignore) entry.set_ignore(true);
    if (jigsawRejected) entry.set_netfitrejected(true);

    switch (aprioriSurfacePointSource) {
      case SurfacePointSource::None: break;
      case SurfacePointSource::User:
        entry.set_apriorisurfpointsource(ControlPointFileEntryV0002::User); break;
      case SurfacePointSource::AverageOfMeasures:
        entry.set_apriorisurfpointsource(ControlPointFileEntryV0002::AverageOfMeasures); break;
      case SurfacePointSource::Reference:
        entry.set_apriorisurfpointsource(ControlPointFileEntryV0002::Reference); break;
      case SurfacePointSource::Basemap:
        entry.set_apriorisurfpointsource(ControlPointFileEntryV0002::Basemap); break;
      case SurfacePointSource::BundleSolution:
        entry.set_apriorisurfpointsource(ControlPointFileEntryV0002::BundleSolution); break;
    }
    if (aprioriSurfacePointSourceFile != "") {
      entry.set_apriorisurfpointsourcefile(aprioriSurfacePointSourceFile);
    }
    switch (aprioriRadiusSource) {
      case RadiusSource::None: break;
      case RadiusSource::User:
        entry.set_aprioriradiussource(ControlPointFileEntryV0002::User); break;
      case RadiusSource::AverageOfMeasures:
        entry.set_aprioriradiussource(ControlPointFileEntryV0002::AverageOfMeasures); break;
      case RadiusSource::Ellipsoid:
        entry.set_aprioriradiussource(ControlPointFileEntryV0002::Ellipsoid); break;
      case RadiusSource::DEM:
        entry.set_aprioriradiussource(ControlPointFileEntryV0002::DEM); break;
      case RadiusSource::BundleSolution:
        entry.set_aprioriradiussource(ControlPointFileEntryV0002::BundleSolution); break;
    }
    if (aprioriRadiusSourceFile != "") entry.set_aprioriradiussourcefile(aprioriRadiusSourceFile);

    // The coordinates are written in meters, the unit in which the constructor reads them.
    if (aprioriSurfacePoint.Valid()) {
      entry.set_apriorix(aprioriSurfacePoint.GetX().GetMeters());
      entry.set_aprioriy(aprioriSurfacePoint.GetY().GetMeters());
      entry.set_aprioriz(aprioriSurfacePoint.GetZ().GetMeters());
      // A constrained point needs its covariance written even when it is all zeros, or the flags
      // set below would be dropped on reading. The adjusted place has no flags, so it uses the
      // default.
      appendCovariance(aprioriSurfacePoint, entry.mutable_aprioricovar(), constraintStatus != 0);
      if (constraintStatus & LatitudeBit) entry.set_latitudeconstrained(true);
      if (constraintStatus & LongitudeBit) entry.set_longitudeconstrained(true);
      if (constraintStatus & RadiusBit) entry.set_radiusconstrained(true);
    }
    if (adjustedSurfacePoint.Valid()) {
      entry.set_adjustedx(adjustedSurfacePoint.GetX().GetMeters());
      entry.set_adjustedy(adjustedSurfacePoint.GetY().GetMeters());
      entry.set_adjustedz(adjustedSurfacePoint.GetZ().GetMeters());
      appendCovariance(adjustedSurfacePoint, entry.mutable_adjustedcovar());
    }

    // Reading the entry adds its measures in this order to an unlocked point
    // without an explicit reference: the first is the reference until one
    // that is not ignored replaces an ignored one. A reference that this
    // rule does not find again (a copy's measures in another order, a
    // reference ignored after it was chosen or kept by the edit lock) is
    // written with its index, as an explicit one is.
    ControlMeasure const *foundOnReading = nullptr;
    // The measures are written in the order of cubeSerials, so a position there is also the
    // position in the entry that the reference index needs.
    for (QString const &serial : cubeSerials) {
      ControlMeasure const *measure = measures.value(serial);
      *entry.add_measures() = measure->ToProtocolBuffer();
      // This is the test addMeasure applies while an entry is read; if one changes, the other must
      // follow.
      if (!foundOnReading || (foundOnReading->IsIgnored() && !measure->IsIgnored())) {
        foundOnReading = measure;
      }
    }
    // Say a point holds B then A, neither ignored, with B as the unchosen reference. Its copy
    // holds A then B, so the rule would find A, and index 1 is written to keep B. Reading such an
    // index makes the reference explicit.
    if (referenceMeasure && (referenceExplicitlySet || foundOnReading != referenceMeasure)) {
      entry.set_referenceindex(IndexOfRefMeasure());
    }
    return entry;
  }
}
