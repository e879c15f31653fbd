/*
 * Holds one typed number attached to a measure and converts it from PVL keywords and both message
 * versions, and back to a keyword or a version-2 message. Normally the type and number are all
 * there is. A version-2 message that could not be rebuilt from them is held on the heap, with
 * p_keptAsRead telling that p_asRead is in use. While it is set, the value lives beside the
 * message and p_numericalValue must not be relied on, so each change of value first lets the
 * message go.
 */
#include "ControlMeasureLogData.h"

#include "ControlNetFileV0001.pb.h"
#include "ControlNetFileV0002.pb.h"
#include "iException.h"
#include "PvlKeyword.h"
#include "SpecialPixel.h"

namespace Orva {
  namespace {
    char const *const kSource = "ControlMeasureLogData.cpp";
  }

  // The value the entry had when it was read, together with the message to write back. Each entry
  // owns its own instance.
  struct ControlMeasureLogData::AsRead {
    double value;
    ControlPointFileEntryV0002_Measure_MeasureLogData message;
  };

  // The flag must be false before Init() runs, because Init() tests it and would otherwise delete
  // through a pointer that was never set. The other constructors follow the same order.
  ControlMeasureLogData::ControlMeasureLogData() : p_keptAsRead(false) {
    Init();
  }

  ControlMeasureLogData::ControlMeasureLogData(NumericLogDataType dataType)
      : p_keptAsRead(false) {
    Init();
    // The number stays Null, so the entry is not valid until SetNumericalValue() supplies one.
    p_dataType = dataType;
  }

  ControlMeasureLogData::ControlMeasureLogData(NumericLogDataType dataType, double value)
      : p_keptAsRead(false) {
    Init();
    p_dataType = dataType;
    p_numericalValue = value;
  }

  /**
   * An entry from a PVL keyword: a keyword named after a type takes its first
   * value as the number; any other keyword gives an invalid entry.
   */
  ControlMeasureLogData::ControlMeasureLogData(PvlKeyword const &keyword)
      : p_keptAsRead(false) {
    Init();
    NumericLogDataType type = NameToDataType(keyword.Name());
    if (type != InvalidNumericLogDataType) {
      // The value is read only after the name has matched, so keywords of other names may hold
      // text that is no number.
      double value = keyword[0].ToDouble();
      p_dataType = type;
      p_numericalValue = value;
    }
  }

  ControlMeasureLogData::ControlMeasureLogData(
      ControlNetLogDataProtoV0001_Point_Measure_DataEntry const &entry)
      : p_keptAsRead(false) {
    Init();
    // The number is taken over unchecked. A type without a name can still be stored and is refused
    // only when its name is asked for.
    p_dataType = static_cast<NumericLogDataType>(entry.datatype());
    p_numericalValue = entry.datavalue();
  }

  /**
   * An entry from a version-2 message: its double datum, when it has one.
   * A message that ToProtocolBuffer() would not write again from that
   * datum is kept, so that what was read is written back.
   */
  ControlMeasureLogData::ControlMeasureLogData(
      ControlPointFileEntryV0002_Measure_MeasureLogData const &entry)
      : p_keptAsRead(false) {
    Init();
    if (entry.has_doubledatatype()) {
      p_dataType = static_cast<NumericLogDataType>(entry.doubledatatype());
      p_numericalValue = entry.doubledatavalue();
    }
    // True when type and value are all the message says, so that ToProtocolBuffer() can rebuild
    // it. Type 99 with 1.5 is plain; a type without a value or a boolean datum is not.
    bool const plain = IsValid() && entry.has_doubledatavalue() && !entry.has_booldatatype() &&
                       !entry.has_booldatavalue();
    if (!plain) {
      p_asRead = new AsRead{p_numericalValue, entry};
      p_keptAsRead = true;
    }
  }

  //! Holds a copy of the message and value that other keeps; this entry keeps none yet.
  void ControlMeasureLogData::keepAsRead(ControlMeasureLogData const &other) {
    // A copy of its own, since each entry deletes what it holds. The other entry must be keeping a
    // message.
    p_asRead = new AsRead(*other.p_asRead);
    p_keptAsRead = true;
  }

  //! Assignment where either entry keeps a message as read.
  void ControlMeasureLogData::assignKept(ControlMeasureLogData const &other) {
    // Without this, assigning an entry to itself would delete the message it is using.
    if (this == &other) return;
    // Copied before anything is given up, so that a failed allocation leaves this entry unchanged.
    AsRead *const copy = other.p_keptAsRead ? new AsRead(*other.p_asRead) : nullptr;
    if (p_keptAsRead) forgetAsRead();
    p_dataType = other.p_dataType;
    if (copy) {
      p_asRead = copy;
      p_keptAsRead = true;
    }
    else {
      p_numericalValue = other.p_numericalValue;
    }
  }

  //! Lets the kept message go; the entry keeps its value.
  void ControlMeasureLogData::forgetAsRead() {
    // The value has to be taken out before the delete and stored after the flag is cleared, when
    // p_numericalValue counts again.
    double const value = p_asRead->value;
    delete p_asRead;
    p_keptAsRead = false;
    p_numericalValue = value;
  }

  // May be called only while p_keptAsRead is set.
  double ControlMeasureLogData::keptValue() const {
    return p_asRead->value;
  }

  void ControlMeasureLogData::Init() {
    if (p_keptAsRead) forgetAsRead();
    p_dataType = InvalidNumericLogDataType;
    p_numericalValue = Null;
  }

  // Changing the type also discards the number: setting 0.5 and then the type leaves Null, so the
  // type has to be set first.
  void ControlMeasureLogData::SetDataType(NumericLogDataType dataType) {
    Init();
    p_dataType = dataType;
  }

  void ControlMeasureLogData::SetNumericalValue(double value) {
    // A message still held would be written back in place of the new value.
    if (p_keptAsRead) forgetAsRead();
    p_numericalValue = value;
  }

  QVariant ControlMeasureLogData::GetValue() const {
    return QVariant(GetNumericalValue());
  }

  // Asks only for a type other than the invalid one and a value other than Null; a type without a
  // name, such as 99, passes.
  bool ControlMeasureLogData::IsValid() const {
    return p_dataType != InvalidNumericLogDataType && GetNumericalValue() != Null;
  }

  iString ControlMeasureLogData::DataTypeToName(NumericLogDataType type) const {
    switch (type) {
      case InvalidNumericLogDataType:
        throw iException::Message(iException::ProgrammerError,
                                  "Cannot convert an invalid data type to a string", kSource,
                                  __LINE__);
      case Eccentricity: return "Eccentricity";
      case GoodnessOfFit: return "GoodnessOfFit";
      case MinimumPixelZScore: return "MinimumPixelZScore";
      case MaximumPixelZScore: return "MaximumPixelZScore";
      case PixelShift: return "PixelShift";
      case WholePixelCorrelation: return "WholePixelCorrelation";
      case SubPixelCorrelation: return "SubPixelCorrelation";
      case AverageResidual: return "AverageResidual";
    }
    // Reached by numbers that were cast to the enum without having a name.
    throw iException::Message(iException::ProgrammerError,
                              "Unknown data type [" + iString(static_cast<int>(type)) + "]",
                              kSource, __LINE__);
  }

  // Finds the type by comparing the name with that of each number from 1 up, so a name added to
  // DataTypeToName() is recognised here without further change.
  ControlMeasureLogData::NumericLogDataType ControlMeasureLogData::NameToDataType(
      iString name) const {
    for (int i = 1; i <= MaximumNumericLogDataType; i++) {
      NumericLogDataType type = static_cast<NumericLogDataType>(i);
      try {
        if (DataTypeToName(type) == name) return type;
      }
      catch (iException &) {
        // A number without a name throws; the error is cleared so that a search leaves no trace in
        // the error list.
        iException::Clear();
      }
    }
    return InvalidNumericLogDataType;
  }

  PvlKeyword ControlMeasureLogData::ToKeyword() const {
    // An invalid entry gives an empty keyword instead of an error. A valid one whose type has no
    // name still throws, from DataTypeToName().
    if (!IsValid()) return PvlKeyword();
    return PvlKeyword(DataTypeToName(p_dataType), iString(GetNumericalValue(), 14));
  }

  ControlPointFileEntryV0002_Measure_MeasureLogData
  ControlMeasureLogData::ToProtocolBuffer() const {
    // Comes before the validity check, because kept messages often belong to invalid entries and
    // must still be written as they were read.
    if (p_keptAsRead) return p_asRead->message;
    if (!IsValid()) {
      throw iException::Message(iException::ProgrammerError,
                                "Cannot write an invalid log data entry to binary format",
                                kSource, __LINE__);
    }
    ControlPointFileEntryV0002_Measure_MeasureLogData entry;
    entry.set_doubledatatype(p_dataType);
    entry.set_doubledatavalue(p_numericalValue);
    return entry;
  }
}
