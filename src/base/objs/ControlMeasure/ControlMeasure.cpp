/*
 * Holds one measurement of a control point on one cube: its coordinates, type, flags, sigmas,
 * residuals and log entries, and converts them to and from a protocol buffer entry. Many setters
 * first ask IsEditLocked() and return MeasureLocked without a change; those that alter measured
 * data also call MeasureModified(), which clears the chooser name and date. Values not yet known
 * are Null, and the derived getters pass Null on instead of computing with it. The measure reaches
 * its network only through parentPoint, which SetIgnored() uses to report a changed flag and the
 * serial number check uses to refuse a change.
 */
#include "ControlMeasure.h"

#include <cmath>

#include "Application.h"
#include "ControlCubeGraphNode.h"
#include "ControlNet.h"
#include "ControlNetFileV0002.pb.h"
#include "ControlPoint.h"
#include "Filename.h"
#include "iException.h"
#include "SpecialPixel.h"

namespace Orva {
  namespace {
    //! The source named in this class's errors.
    char const *const kSource = "ControlMeasure.cpp";
  }

  ControlMeasure::ControlMeasure() {
    InitializeToNull();
    p_measureType = Candidate;
    p_editLock = false;
    p_ignore = false;
    p_jigsawRejected = false;
    p_sample = 0.0;
    p_line = 0.0;
  }

  // A QObject can't be copied, so the base is built afresh. The copy belongs to no point, since
  // parentPoint stays null, and can therefore be given another serial number even when the source
  // sits in a network.
  ControlMeasure::ControlMeasure(ControlMeasure const &other)
      : QObject(), p_serialNumber(other.p_serialNumber), p_loggedData(other.p_loggedData),
        p_chooserName(other.p_chooserName), p_dateTime(other.p_dateTime) {
    // Must come before the assignments below, which it would otherwise overwrite. It leaves the
    // strings and log entries set by the initialiser list alone.
    InitializeToNull();
    p_measureType = other.p_measureType;
    p_editLock = other.p_editLock;
    p_jigsawRejected = other.p_jigsawRejected;
    p_ignore = other.p_ignore;
    p_sample = other.p_sample;
    p_line = other.p_line;
    p_diameter = other.p_diameter;
    p_aprioriSample = other.p_aprioriSample;
    p_aprioriLine = other.p_aprioriLine;
    p_sampleSigma = other.p_sampleSigma;
    p_lineSigma = other.p_lineSigma;
    p_sampleResidual = other.p_sampleResidual;
    p_lineResidual = other.p_lineResidual;
    p_camera = other.p_camera;
    associatedCSN = other.associatedCSN;
  }

  // Fields absent from the entry keep their defaults: Null, false, or 0.0 for sample and line. The
  // members are assigned directly because the setters would clear the chooser name and date just
  // read, and would refuse to work once the edit lock is set.
  ControlMeasure::ControlMeasure(ControlPointFileEntryV0002_Measure const &entry)
      : p_serialNumber(entry.serialnumber()) {
    InitializeToNull();
    if (entry.has_choosername()) p_chooserName = entry.choosername();
    if (entry.has_datetime()) p_dateTime = entry.datetime();
    p_measureType = static_cast<MeasureType>(entry.type());
    p_editLock = entry.has_editlock() && entry.editlock();
    p_ignore = entry.has_ignore() && entry.ignore();
    p_jigsawRejected = entry.has_netfitrejected() && entry.netfitrejected();
    p_sample = entry.has_sample() ? entry.sample() : 0.0;
    p_line = entry.has_line() ? entry.line() : 0.0;
    if (entry.has_diameter()) p_diameter = entry.diameter();
    if (entry.has_apriorisample()) p_aprioriSample = entry.apriorisample();
    if (entry.has_aprioriline()) p_aprioriLine = entry.aprioriline();
    if (entry.has_samplesigma()) p_sampleSigma = entry.samplesigma();
    if (entry.has_linesigma()) p_lineSigma = entry.linesigma();
    if (entry.has_sampleresidual()) p_sampleResidual = entry.sampleresidual();
    if (entry.has_lineresidual()) p_lineResidual = entry.lineresidual();
    if (entry.log_size() > 0) p_loggedData.reserve(entry.log_size());
    for (int i = 0; i < entry.log_size(); i++) {
      p_loggedData.append(ControlMeasureLogData(entry.log(i)));
    }
  }

  // The graph node is only let go here, not deleted.
  ControlMeasure::~ControlMeasure() {
    associatedCSN = nullptr;
  }

  // Resets only pointers and those numbers that may be unknown. Type, flags, sample, line and
  // strings are left to the constructor that calls it.
  void ControlMeasure::InitializeToNull() {
    parentPoint = nullptr;
    associatedCSN = nullptr;
    p_camera = nullptr;
    p_diameter = Null;
    p_aprioriSample = Null;
    p_aprioriLine = Null;
    p_sampleSigma = Null;
    p_lineSigma = Null;
    p_sampleResidual = Null;
    p_lineResidual = Null;
    p_focalPlaneMeasuredX = Null;
    p_focalPlaneMeasuredY = Null;
    p_focalPlaneComputedX = Null;
    p_focalPlaneComputedY = Null;
  }

  // An empty date or name means "not set", and the getters then fall back to the application's
  // values. A caller that wants to keep its own name or date must therefore set them after the
  // other setters, not before: SetChooserName("x") followed by SetDiameter(5) loses "x".
  void ControlMeasure::MeasureModified() {
    p_dateTime = "";
    p_chooserName = "";
  }

  int ControlMeasure::SetAprioriLine(double aprioriLine) {
    if (IsEditLocked()) return MeasureLocked;
    MeasureModified();
    p_aprioriLine = aprioriLine;
    return Success;
  }

  int ControlMeasure::SetAprioriSample(double aprioriSample) {
    if (IsEditLocked()) return MeasureLocked;
    MeasureModified();
    p_aprioriSample = aprioriSample;
    return Success;
  }

  // Works on a locked measure too, and keeps the chooser name and date. The pointer is stored as
  // it is and is not deleted by this class.
  int ControlMeasure::SetCamera(Orva::Camera *camera) {
    p_camera = camera;
    return Success;
  }

  // Clearing the name makes GetChooserName() answer with the application's name again.
  int ControlMeasure::SetChooserName() {
    if (IsEditLocked()) return MeasureLocked;
    p_chooserName = "";
    return Success;
  }

  int ControlMeasure::SetChooserName(iString name) {
    if (IsEditLocked()) return MeasureLocked;
    p_chooserName = name;
    return Success;
  }

  int ControlMeasure::SetCoordinate(double sample, double line) {
    return SetCoordinate(sample, line, GetType());
  }

  // The lock is tested once before the first assignment, so a locked measure keeps its old sample,
  // line and type together. SetType() makes the same test again, which can't fail at this point.
  int ControlMeasure::SetCoordinate(double sample, double line, MeasureType type) {
    if (IsEditLocked()) return MeasureLocked;
    MeasureModified();
    p_sample = sample;
    p_line = line;
    SetType(type);
    return Success;
  }

  /**
   * The serial number keys the measure in its point and in the image graph,
   * so it may only change while the point is outside a network.
   */
  int ControlMeasure::SetCubeSerialNumber(iString serialNumber) {
    if (IsEditLocked()) return MeasureLocked;
    checkSerialNumberChange(serialNumber);
    p_serialNumber = serialNumber;
    return Success;
  }

  //! Refuses another serial number while the measure's point belongs to a network.
  void ControlMeasure::checkSerialNumberChange(iString const &serialNumber) const {
    // A measure without a point, or in a point that has no network, passes. Both pointers are
    // tested in order, so the network is never asked for through a null point.
    if (parentPoint && parentPoint->Parent()) {
      throw iException::Message(iException::ProgrammerError,
          "Cannot change the cube serial number of a measure of point [" +
          parentPoint->GetId() + "] while the point belongs to a control network",
          kSource, __LINE__);
    }
  }

  int ControlMeasure::SetDateTime() {
    if (IsEditLocked()) return MeasureLocked;
    p_dateTime = Application::DateTime();
    return Success;
  }

  int ControlMeasure::SetDateTime(iString datetime) {
    if (IsEditLocked()) return MeasureLocked;
    p_dateTime = datetime;
    return Success;
  }

  int ControlMeasure::SetDiameter(double diameter) {
    if (IsEditLocked()) return MeasureLocked;
    MeasureModified();
    p_diameter = diameter;
    return Success;
  }

  // Doesn't test the lock, as a locked measure could otherwise never be unlocked.
  int ControlMeasure::SetEditLock(bool editLock) {
    p_editLock = editLock;
    return Success;
  }

  // Neither focal plane setter tests the lock or clears the chooser name and date. These
  // coordinates are also not part of the protocol buffer entry, so they don't survive writing and
  // reading.
  int ControlMeasure::SetFocalPlaneMeasured(double x, double y) {
    p_focalPlaneMeasuredX = x;
    p_focalPlaneMeasuredY = y;
    return Success;
  }

  int ControlMeasure::SetFocalPlaneComputed(double x, double y) {
    p_focalPlaneComputedX = x;
    p_focalPlaneComputedY = y;
    return Success;
  }

  int ControlMeasure::SetIgnored(bool newIgnoreStatus) {
    if (IsEditLocked()) return MeasureLocked;
    bool oldStatus = p_ignore;
    // The flag is stored before the network is told, so code that the network runs in answer
    // already sees the new value.
    p_ignore = newIgnoreStatus;
    // Setting the same value again leaves the chooser name and date alone and sends nothing to the
    // network.
    if (oldStatus == newIgnoreStatus) return Success;

    MeasureModified();
    // While the whole point is ignored, a change to one of its measures is not reported. Otherwise
    // the network first updates itself for this measure and only then announces the modified
    // structure.
    if (parentPoint && !parentPoint->IsIgnored() && parentPoint->Parent()) {
      ControlNet *net = parentPoint->Parent();
      if (newIgnoreStatus) {
        net->measureIgnored(this);
      }
      else {
        net->measureUnIgnored(this);
      }
      net->emitNetworkStructureModified();
    }
    return Success;
  }

  int ControlMeasure::SetLineSigma(double lineSigma) {
    if (IsEditLocked()) return MeasureLocked;
    MeasureModified();
    p_lineSigma = lineSigma;
    return Success;
  }

  // Like SetResidual(), this writes to locked measures as well, but it still clears the chooser
  // name and date.
  int ControlMeasure::SetRejected(bool rejected) {
    MeasureModified();
    p_jigsawRejected = rejected;
    return Success;
  }

  int ControlMeasure::SetResidual(double sampleResidual, double lineResidual) {
    MeasureModified();
    p_sampleResidual = sampleResidual;
    p_lineResidual = lineResidual;
    return Success;
  }

  int ControlMeasure::SetSampleSigma(double sampleSigma) {
    if (IsEditLocked()) return MeasureLocked;
    MeasureModified();
    p_sampleSigma = sampleSigma;
    return Success;
  }

  int ControlMeasure::SetType(MeasureType type) {
    if (IsEditLocked()) return MeasureLocked;
    MeasureModified();
    p_measureType = type;
    return Success;
  }

  // Keeps one entry for each data type: an entry of a type already present is replaced, another is
  // appended. Invalid data is refused before the list is touched. Neither the lock nor the chooser
  // name and date play a part.
  void ControlMeasure::SetLogData(ControlMeasureLogData data) {
    if (!data.IsValid()) {
      throw iException::Message(iException::ProgrammerError,
          "Cannot set log data with invalid information stored in the ControlMeasureLogData",
          kSource, __LINE__);
    }
    if (HasLogData(data.GetDataType())) {
      UpdateLogData(data);
    }
    else {
      p_loggedData.append(data);
    }
  }

  // Replaces in place, so the order of the entries stays as it was, and throws when no entry has
  // the type.
  void ControlMeasure::UpdateLogData(ControlMeasureLogData data) {
    bool updated = false;
    for (int i = 0; i < p_loggedData.size(); i++) {
      if (p_loggedData[i].GetDataType() == data.GetDataType()) {
        p_loggedData[i] = data;
        updated = true;
      }
    }
    if (!updated) {
      iString typeName = data.DataTypeToName(data.GetDataType());
      throw iException::Message(iException::ProgrammerError,
          "Unable to update the log data for [" + typeName + "] because this control "
          "measure does not have log data for this value. Please use SetLogData instead",
          kSource, __LINE__);
    }
  }

  void ControlMeasure::DeleteLogData(long dataType) {
    // Runs from the end because remove() shifts the later entries down; going forward would skip
    // the one that moves into the freed place.
    for (int i = p_loggedData.size() - 1; i >= 0; i--) {
      if (p_loggedData[i].GetDataType() == dataType) p_loggedData.remove(i);
    }
  }

  ControlMeasureLogData ControlMeasure::GetLogData(long dataType) const {
    for (ControlMeasureLogData const &data : p_loggedData) {
      if (data.GetDataType() == dataType) return data;
    }
    // When nothing matches, the caller gets an entry built from the type alone, not an error.
    // HasLogData() tells whether one is stored.
    return ControlMeasureLogData(static_cast<ControlMeasureLogData::NumericLogDataType>(dataType));
  }

  bool ControlMeasure::HasLogData(long dataType) const {
    for (ControlMeasureLogData const &data : p_loggedData) {
      if (data.GetDataType() == dataType) return true;
    }
    return false;
  }

  QVariant ControlMeasure::GetLogValue(long dataType) const {
    for (ControlMeasureLogData const &data : p_loggedData) {
      if (data.GetDataType() == dataType) return data.GetValue();
    }
    // An invalid QVariant marks a missing entry, which callers can test with isValid().
    return QVariant();
  }

  // Never changes the stored name: the fallback is worked out on each call, so the answer follows
  // the running application until a name is set.
  iString ControlMeasure::GetChooserName() const {
    if (p_chooserName != "") return p_chooserName;
    return Filename(Application::Name()).Name();
  }

  iString ControlMeasure::GetDateTime() const {
    if (p_dateTime != "") return p_dateTime;
    return Application::DateTime();
  }

  // A locked point also locks its reference measure, whatever that measure's own flag says. The
  // other measures of the point depend on their own flag alone. The reference is asked for only
  // when the point is locked.
  bool ControlMeasure::IsEditLocked() const {
    if (parentPoint && parentPoint->IsEditLocked() && this == parentPoint->GetRefMeasure()) {
      return true;
    }
    return p_editLock;
  }

  bool ControlMeasure::IsMeasured() const {
    return p_measureType != Candidate;
  }

  bool ControlMeasure::IsRegistered() const {
    return p_measureType == RegisteredPixel || p_measureType == RegisteredSubPixel;
  }

  bool ControlMeasure::IsStatisticallyRelevant(DataField field) const {
    switch (field) {
      case AprioriLine: case AprioriSample: case ChooserName: case CubeSerialNumber:
      case Coordinate: case FocalPlaneMeasured: case SampleResidual: case LineResidual:
      case LineSigma: case TypeField: case EditLock: case DateTime:
        return true;
      case Diameter: case FocalPlaneComputed: case IgnoredField: case SampleSigma:
      case RejectedField:
        return false;
    }
    // Reached only by a value that matches no case, such as an integer cast to DataField.
    throw iException::Message(iException::ProgrammerError,
        "Cannot test IsStatisticallyRelevant on Measure Data [" +
        iString(static_cast<int>(field)) + "]", kSource, __LINE__);
  }

  double ControlMeasure::GetSampleShift() const {
    return (p_sample != Null && p_aprioriSample != Null) ? p_sample - p_aprioriSample : Null;
  }

  double ControlMeasure::GetLineShift() const {
    return (p_line != Null && p_aprioriLine != Null) ? p_line - p_aprioriLine : Null;
  }

  double ControlMeasure::GetPixelShift() const {
    double sampleShift = GetSampleShift();
    double lineShift = GetLineShift();
    if (sampleShift == Null || lineShift == Null) return Null;
    return std::sqrt(sampleShift * sampleShift + lineShift * lineShift);
  }

  double ControlMeasure::GetResidualMagnitude() const {
    // The test is against ValidMinimum, not just Null, so any residual below the valid range gives
    // Null instead of a huge magnitude.
    if (p_sampleResidual < ValidMinimum || p_lineResidual < ValidMinimum) return Null;
    return std::sqrt(p_sampleResidual * p_sampleResidual + p_lineResidual * p_lineResidual);
  }

  iString ControlMeasure::GetMeasureTypeString() const {
    return MeasureTypeToString(p_measureType);
  }

  QString ControlMeasure::GetPointId() const {
    if (!parentPoint) {
      throw iException::Message(iException::UserError, "Measure has no containing point",
                                kSource, __LINE__);
    }
    return parentPoint->GetId().ToQt();
  }

  // Returns the type and the flags as numbers, so that they can be gathered in statistics next to
  // the residuals: a measure with its ignore flag set gives 1.0 for "Ignore". Names are matched
  // with their exact case.
  double ControlMeasure::GetMeasureData(iString data) const {
    if (data == "SampleResidual") return p_sampleResidual;
    if (data == "LineResidual") return p_lineResidual;
    if (data == "Type") return p_measureType;
    if (data == "IsMeasured") return IsMeasured();
    if (data == "IsRegistered") return IsRegistered();
    if (data == "Ignore") return p_ignore;
    throw iException::Message(iException::ProgrammerError,
        data + " passed to GetMeasureData but is invalid", kSource, __LINE__);
  }

  // Each name here must have a branch in GetMeasureData(), which throws for a name it doesn't
  // know. Add or remove a name in both places.
  QVector<iString> ControlMeasure::GetMeasureDataNames() {
    return QVector<iString>() << "SampleResidual" << "LineResidual" << "Type"
                              << "IsMeasured" << "IsRegistered" << "Ignore";
  }

  // Shows the stored chooser name and date, which may be empty, not the fallbacks of their
  // getters. Numbers keep six significant digits, so 1234.5678 is shown as 1234.57.
  QList<QStringList> ControlMeasure::PrintableClassData() const {
    auto number = [](double value) { return QString::number(value, 'g', 6); };
    QList<QStringList> data;
    data << (QStringList() << "AprioriLine" << number(p_aprioriLine))
         << (QStringList() << "AprioriSample" << number(p_aprioriSample))
         << (QStringList() << "ChooserName" << p_chooserName.ToQt())
         << (QStringList() << "CubeSerialNumber" << p_serialNumber.ToQt())
         << (QStringList() << "DateTime" << p_dateTime.ToQt())
         << (QStringList() << "Line" << number(p_line))
         << (QStringList() << "LineResidual" << number(p_lineResidual))
         << (QStringList() << "LineSigma" << number(p_lineSigma))
         << (QStringList() << "Sample" << number(p_sample))
         << (QStringList() << "SampleResidual" << number(p_sampleResidual))
         << (QStringList() << "SampleSigma" << number(p_sampleSigma))
         << (QStringList() << "ResidualMagnitude" << number(GetResidualMagnitude()))
         << (QStringList() << "MeasureType" << GetMeasureTypeString().ToQt());
    return data;
  }

  iString ControlMeasure::MeasureTypeToString(MeasureType type) {
    switch (type) {
      case Candidate: return "Candidate";
      case Manual: return "Manual";
      case RegisteredPixel: return "RegisteredPixel";
      case RegisteredSubPixel: return "RegisteredSubPixel";
    }
    throw iException::Message(iException::ProgrammerError,
        "Measure type [" + iString(static_cast<int>(type)) + "] cannot be converted to a string",
        kSource, __LINE__);
  }

  // The inverse of MeasureTypeToString(), except that case doesn't matter: "MANUAL" gives Manual.
  // Surrounding blanks are not removed, so " manual" throws.
  ControlMeasure::MeasureType ControlMeasure::StringToMeasureType(QString const &str) {
    QString lower = str.toLower();
    if (lower == "candidate") return Candidate;
    if (lower == "manual") return Manual;
    if (lower == "registeredpixel") return RegisteredPixel;
    if (lower == "registeredsubpixel") return RegisteredSubPixel;
    throw iException::Message(iException::ProgrammerError,
        "String [" + iString(str) + "] can not be converted to a MeasureType",
        kSource, __LINE__);
  }

  // Writes only what differs from the defaults that the constructor taking an entry restores, such
  // as Null, false or 0.0 for sample and line; a new optional field needs a matching change in
  // both places.
  ControlPointFileEntryV0002_Measure ControlMeasure::ToProtocolBuffer() const {
    ControlPointFileEntryV0002_Measure entry;
    entry.set_serialnumber(p_serialNumber);
    if (p_measureType >= Candidate && p_measureType <= RegisteredSubPixel) {
      entry.set_type(static_cast<ControlPointFileEntryV0002_Measure_MeasureType>(p_measureType));
    }
    // The getters are used on purpose of their fallbacks: a measure without a chooser name or date
    // is written with the application's values and holds them as its own once read back.
    iString chooser = GetChooserName();
    if (chooser != "") entry.set_choosername(chooser);
    iString datetime = GetDateTime();
    if (datetime != "") entry.set_datetime(datetime);
    // Stores the effective lock, so the reference measure of a locked point is written as locked
    // even if its own flag is off.
    if (IsEditLocked()) entry.set_editlock(true);
    if (p_ignore) entry.set_ignore(true);
    if (p_jigsawRejected) entry.set_netfitrejected(true);
    if (p_sample != 0.0) entry.set_sample(p_sample);
    if (p_line != 0.0) entry.set_line(p_line);
    if (p_sampleResidual != Null) entry.set_sampleresidual(p_sampleResidual);
    if (p_lineResidual != Null) entry.set_lineresidual(p_lineResidual);
    if (p_diameter != Null) entry.set_diameter(p_diameter);
    if (p_aprioriSample != Null) entry.set_apriorisample(p_aprioriSample);
    if (p_aprioriLine != Null) entry.set_aprioriline(p_aprioriLine);
    if (p_sampleSigma != Null) entry.set_samplesigma(p_sampleSigma);
    if (p_lineSigma != Null) entry.set_linesigma(p_lineSigma);
    for (ControlMeasureLogData const &data : p_loggedData) {
      *entry.add_log() = data.ToProtocolBuffer();
    }
    return entry;
  }

  /**
   * Takes everything of the other measure but its point, graph node and
   * rejected flag. The serial number keys the measure in its point and in
   * the image graph: another one is refused, as SetCubeSerialNumber refuses
   * it, before anything changes.
   */
  ControlMeasure &ControlMeasure::operator=(ControlMeasure const &other) {
    if (this == &other) return *this;
    // Tested before the first assignment, so a refused change leaves this measure whole. An equal
    // serial number is accepted even inside a network.
    if (other.p_serialNumber != p_serialNumber) checkSerialNumberChange(other.p_serialNumber);

    p_serialNumber = other.p_serialNumber;
    p_chooserName = other.p_chooserName;
    p_dateTime = other.p_dateTime;
    p_loggedData = other.p_loggedData;
    p_measureType = other.p_measureType;

    // Through SetIgnored so that the network hears of a changed flag.
    p_editLock = false;
    SetIgnored(other.p_ignore);
    // The other measure's lock is taken over only after SetIgnored() has run, as that call would
    // refuse to work under it. The fields below are assigned directly and need no unlocked
    // measure.
    p_editLock = other.p_editLock;

    p_sample = other.p_sample;
    p_line = other.p_line;
    p_diameter = other.p_diameter;
    p_aprioriSample = other.p_aprioriSample;
    p_aprioriLine = other.p_aprioriLine;
    p_sampleSigma = other.p_sampleSigma;
    p_lineSigma = other.p_lineSigma;
    p_sampleResidual = other.p_sampleResidual;
    p_lineResidual = other.p_lineResidual;
    p_camera = other.p_camera;
    p_focalPlaneMeasuredX = other.p_focalPlaneMeasuredX;
    p_focalPlaneMeasuredY = other.p_focalPlaneMeasuredY;
    p_focalPlaneComputedX = other.p_focalPlaneComputedX;
    p_focalPlaneComputedY = other.p_focalPlaneComputedY;
    associatedCSN = other.associatedCSN;
    return *this;
  }

  // Numbers are compared exactly, without a tolerance, and two Null values count as equal. The
  // rejected flag, log entries, camera, graph node and parent point take no part, so equal
  // measures may still differ in these.
  bool ControlMeasure::operator==(ControlMeasure const &other) const {
    return p_measureType == other.p_measureType &&
           p_serialNumber == other.p_serialNumber &&
           p_chooserName == other.p_chooserName &&
           p_dateTime == other.p_dateTime &&
           p_editLock == other.p_editLock &&
           p_ignore == other.p_ignore &&
           p_sample == other.p_sample &&
           p_line == other.p_line &&
           p_diameter == other.p_diameter &&
           p_aprioriSample == other.p_aprioriSample &&
           p_aprioriLine == other.p_aprioriLine &&
           p_sampleSigma == other.p_sampleSigma &&
           p_lineSigma == other.p_lineSigma &&
           p_sampleResidual == other.p_sampleResidual &&
           p_lineResidual == other.p_lineResidual &&
           p_focalPlaneMeasuredX == other.p_focalPlaneMeasuredX &&
           p_focalPlaneMeasuredY == other.p_focalPlaneMeasuredY &&
           p_focalPlaneComputedX == other.p_focalPlaneComputedX &&
           p_focalPlaneComputedY == other.p_focalPlaneComputedY;
  }
}
