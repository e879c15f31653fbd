#ifndef ControlMeasureLogData_h
#define ControlMeasureLogData_h

#include <memory>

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
      ControlMeasureLogData(ControlMeasureLogData const &other) = default;
      explicit ControlMeasureLogData(PvlKeyword const &keyword);
      explicit ControlMeasureLogData(
          ControlNetLogDataProtoV0001_Point_Measure_DataEntry const &entry);
      explicit ControlMeasureLogData(
          ControlPointFileEntryV0002_Measure_MeasureLogData const &entry);
      ControlMeasureLogData &operator=(ControlMeasureLogData const &other) = default;
      ~ControlMeasureLogData() = default;

      void SetDataType(NumericLogDataType dataType);
      void SetNumericalValue(double value);

      NumericLogDataType GetDataType() const { return p_dataType; }
      double GetNumericalValue() const { return p_numericalValue; }
      QVariant GetValue() const;
      bool IsValid() const;

      iString DataTypeToName(NumericLogDataType type) const;
      NumericLogDataType NameToDataType(iString name) const;

      PvlKeyword ToKeyword() const;
      ControlPointFileEntryV0002_Measure_MeasureLogData ToProtocolBuffer() const;

    private:
      void Init();

      NumericLogDataType p_dataType;  //!< What the value is; 0 is invalid.
      double p_numericalValue;        //!< The value; Null when not set.
      //! The message the entry was read from, when type and value do not give it back.
      std::shared_ptr<ControlPointFileEntryV0002_Measure_MeasureLogData const> p_asRead;
  };
}

#endif
