#ifndef MeasureValidationResults_h
#define MeasureValidationResults_h

#include <QString>
#include <QVector>

namespace Orva {

  /**
   * The outcome of validating one control measure: the tests that failed, in
   * the order they were recorded, and a readable text explaining each
   * failure with the value and the bounds or the tolerance it broke.
   */
  class MeasureValidationResults {
    public:
      //! One value per validity test.
      enum Option {
        EmissionAngle = 0,
        IncidenceAngle,
        DNValue,
        Resolution,
        PixelsFromEdge,
        MetersFromEdge,
        SampleResidual,
        LineResidual,
        ResidualMagnitude,
        SampleShift,
        LineShift,
        PixelShift
      };

      MeasureValidationResults();
      ~MeasureValidationResults();

      bool isValid() const;
      bool getValidStatus(Option test) const;

      void addFailure(Option test, double computedValue, double min, double max);
      void addFailure(Option test, double tolerance, const char *compare);

      QString getFailurePrefix(Option test) const;

      QString toString() const;
      QString toString(QString serialNumber, QString pointId) const;
      QString toString(QString sample, QString line, QString serialNumber,
                       QString pointId) const;

    private:
      QVector<Option> m_failedTests;  //!< failed tests, in the order added
      QString m_failureMessage;       //!< the texts of all failures, in that order
  };
}

#endif
