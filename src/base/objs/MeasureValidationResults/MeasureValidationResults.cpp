#include "MeasureValidationResults.h"

namespace Orva {

  namespace {
    //! The name each test carries in failure texts, indexed by Option.
    const char *const optionNames[] = {
      "Emission Angle", "Incidence Angle", "DN Value", "Resolution",
      "Pixels From Edge", "Meters From Edge", "Sample Residual", "Line Residual",
      "Residual Magnitude", "Sample Shift", "Line Shift", "Pixel Shift"
    };

    QString number(double value) {
      return QString::number(value, 'g', 6);
    }
  }

  MeasureValidationResults::MeasureValidationResults() {
  }

  MeasureValidationResults::~MeasureValidationResults() {
  }

  //! True when no test failed.
  bool MeasureValidationResults::isValid() const {
    return m_failedTests.isEmpty();
  }

  //! True when the given test did not fail.
  bool MeasureValidationResults::getValidStatus(Option test) const {
    return !m_failedTests.contains(test);
  }

  //! Records a failed range test: the value lay outside [min, max].
  void MeasureValidationResults::addFailure(Option test, double computedValue, double min,
                                            double max) {
    QString prefix = getFailurePrefix(test);
    m_failedTests.append(test);
    m_failureMessage += prefix + number(computedValue) + " is outside range [" +
                        number(min) + ", " + number(max) + "]";
  }

  //! Records a failed tolerance test; compare is "less" or "greater".
  void MeasureValidationResults::addFailure(Option test, double tolerance,
                                            const char *compare) {
    QString prefix = getFailurePrefix(test);
    m_failedTests.append(test);
    m_failureMessage += prefix + "is " + QString(compare) + " than tolerance " +
                        number(tolerance);
  }

  //! The opening of one failure's text; the first failure also gets "failed: ".
  QString MeasureValidationResults::getFailurePrefix(Option test) const {
    QString prefix = "\n  ";
    if (test >= EmissionAngle && test <= PixelShift) prefix += optionNames[test];
    prefix += " ";
    if (m_failureMessage.isEmpty()) prefix = "failed: " + prefix;
    return prefix;
  }

  //! The failure text, or "succeeded" when nothing failed.
  QString MeasureValidationResults::toString() const {
    return m_failureMessage.isEmpty() ? QString("succeeded") : m_failureMessage;
  }

  //! The text introduced by the measure's serial number and point id.
  QString MeasureValidationResults::toString(QString serialNumber, QString pointId) const {
    return "Control Measure with Serial Number " + serialNumber + " in Control Point " +
           pointId + " " + toString();
  }

  //! The text introduced by the measure's position, serial number and point id.
  QString MeasureValidationResults::toString(QString sample, QString line,
                                             QString serialNumber, QString pointId) const {
    return "Control Measure with position (" + sample + ", " + line + ") of Serial Number " +
           serialNumber + " in Control Point " + pointId + " " + toString();
  }
}
