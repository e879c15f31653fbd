#ifndef ControlMeasureLogData_h
#define ControlMeasureLogData_h

#include <QVariant>

#include "iString.h"

namespace Orva {
  class ControlNetLogDataProtoV0001_Point_Measure_DataEntry;
  class ControlPointFileEntryV0002_Measure_MeasureLogData;
  class PvlKeyword;

  /**
   * One typed number logged with a control measure (the goodness of fit of
   * the registration that placed it, say). The type's name is the keyword
   * name of the entry in PVL networks; the type number is what both binary
   * file versions store.
   *
   * An entry is valid when its type is not 0 and its value is not Null.
   * The type is a 32-bit integer: files may hold numbers that name no type,
   * and such entries keep their number.
   *
   * An entry read from a version-2 message that its type and value do not
   * give back (a boolean datum, a missing field, an invalid number) keeps
   * that message and writes it back as it was read, until it is changed.
   * Such entries are rare: their message and value are held apart, in the
   * place of the value, so that every entry holds no more than a type and a
   * value in place.
   */
  class ControlMeasureLogData {
    public:
      enum NumericLogDataType : int {
        InvalidNumericLogDataType = 0,
        Eccentricity = 1,
        GoodnessOfFit = 2,
        MinimumPixelZScore = 3,
        MaximumPixelZScore = 4,
        PixelShift = 5,
        WholePixelCorrelation = 6,
        SubPixelCorrelation = 7,
        AverageResidual = 8,
        MaximumNumericLogDataType = AverageResidual
      };

      ControlMeasureLogData();
      explicit ControlMeasureLogData(NumericLogDataType dataType);
      ControlMeasureLogData(NumericLogDataType dataType, double value);
      ControlMeasureLogData(ControlMeasureLogData const &other)
          : p_dataType(other.p_dataType), p_keptAsRead(false),
            p_numericalValue(other.p_keptAsRead ? 0.0 : other.p_numericalValue) {
        if (other.p_keptAsRead) keepAsRead(other);
      }
      ControlMeasureLogData(ControlMeasureLogData &&other) noexcept
          : p_dataType(other.p_dataType), p_keptAsRead(false), p_numericalValue(0.0) {
        take(other);
      }
      explicit ControlMeasureLogData(PvlKeyword const &keyword);
      explicit ControlMeasureLogData(
          ControlNetLogDataProtoV0001_Point_Measure_DataEntry const &entry);
      explicit ControlMeasureLogData(
          ControlPointFileEntryV0002_Measure_MeasureLogData const &entry);
      ControlMeasureLogData &operator=(ControlMeasureLogData const &other) {
        if (p_keptAsRead || other.p_keptAsRead) {
          assignKept(other);
        }
        else {
          p_dataType = other.p_dataType;
          p_numericalValue = other.p_numericalValue;
        }
        return *this;
      }
      ControlMeasureLogData &operator=(ControlMeasureLogData &&other) noexcept {
        if (this != &other) {
          if (p_keptAsRead) forgetAsRead();
          p_dataType = other.p_dataType;
          take(other);
        }
        return *this;
      }
      ~ControlMeasureLogData() {
        if (p_keptAsRead) forgetAsRead();
      }

      void SetDataType(NumericLogDataType dataType);
      void SetNumericalValue(double value);

      NumericLogDataType GetDataType() const { return p_dataType; }
      double GetNumericalValue() const {
        return p_keptAsRead ? keptValue() : p_numericalValue;
      }
      QVariant GetValue() const;
      bool IsValid() const;

      iString DataTypeToName(NumericLogDataType type) const;
      NumericLogDataType NameToDataType(iString name) const;

      PvlKeyword ToKeyword() const;
      ControlPointFileEntryV0002_Measure_MeasureLogData ToProtocolBuffer() const;

    private:
      //! The value of an entry kept as read, and the message it was read from.
      struct AsRead;

      void Init();
      void keepAsRead(ControlMeasureLogData const &other);
      void assignKept(ControlMeasureLogData const &other);
      void forgetAsRead();
      double keptValue() const;
      //! Takes the value or the kept message of other, which keeps its value only.
      void take(ControlMeasureLogData &other) noexcept {
        if (other.p_keptAsRead) {
          p_asRead = other.p_asRead;
          p_keptAsRead = true;
          other.p_keptAsRead = false;
          other.p_numericalValue = keptValue();
        }
        else {
          p_numericalValue = other.p_numericalValue;
        }
      }

      NumericLogDataType p_dataType;  //!< What the value is; 0 is invalid.
      bool p_keptAsRead;              //!< The entry holds p_asRead, not p_numericalValue.
      union {
        double p_numericalValue;      //!< The value; Null when not set.
        AsRead *p_asRead;             //!< Owned: the value and the message as read.
      };
  };

  // A network holds millions of entries: in place, an entry is its type and
  // its value.
  static_assert(sizeof(ControlMeasureLogData) <= 16,
                "a log entry holds no more than its type and its value in place");
}

#endif
