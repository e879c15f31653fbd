#ifndef ControlNetFileSupport_h
#define ControlNetFileSupport_h

#include <cmath>
#include <string>

#include "ControlMeasureLogData.h"
#include "PvlContainer.h"
#include "PvlKeyword.h"

namespace google {
  namespace protobuf {
    class MessageLite;
    namespace io {
      class CodedInputStream;
    }
  }
}

namespace Orva {
  //! What the versions of the control network file share in reading and in the PVL form.
  namespace ControlNetFileSupport {
    bool parseWhole(google::protobuf::MessageLite &message,
                    google::protobuf::io::CodedInputStream &coded, int size);

    void addTrue(PvlContainer &container, char const *name, bool flag);
    void addNumber(PvlContainer &container, char const *name, double value,
                   std::string const &unit = "");

    /**
     * The first number of a control point that is not finite: its field,
     * named as the PVL form names it ("AdjustedX", "Sample of measure
     * [serial]"), and its text ("nan", "inf", "-inf"). Neither form of a
     * network gives such a number back: PVL has no text for it, and the
     * binary readers refuse it.
     */
    class NonFiniteNumber {
      public:
        /**
         * Checks one number of the field, of the measure of that serial
         * number when one is given; only the first number that is not finite
         * is kept, and only its name is built.
         */
        void check(char const *field, double value, std::string const *serial = nullptr) {
          if (!found() && !std::isfinite(value)) record(field, value, serial);
        }
        //! Whether a number that is not finite was found.
        bool found() const { return !m_field.empty(); }
        //! "Control point [id] holds [inf] in its AdjustedX, which is not a finite number".
        std::string text(std::string const &pointId) const;

        //! The coordinates and covariances, which every version of the point message holds.
        template <class PointMessage>
        void checkPoint(PointMessage const &point) {
          check("AprioriX", point.apriorix());
          check("AprioriY", point.aprioriy());
          check("AprioriZ", point.aprioriz());
          for (double value : point.aprioricovar()) check("AprioriCovarianceMatrix", value);
          check("AdjustedX", point.adjustedx());
          check("AdjustedY", point.adjustedy());
          check("AdjustedZ", point.adjustedz());
          for (double value : point.adjustedcovar()) check("AdjustedCovarianceMatrix", value);
        }

        /**
         * The numbers of a measure: those every version of the measure
         * message holds, and its position and residuals, which the versions
         * keep in different places.
         */
        template <class MeasureMessage>
        void checkMeasure(MeasureMessage const &measure, double sample, double line,
                          double sampleResidual, double lineResidual) {
          std::string const *serial = &measure.serialnumber();
          check("Sample", sample, serial);
          check("Line", line, serial);
          check("Diameter", measure.diameter(), serial);
          check("AprioriSample", measure.apriorisample(), serial);
          check("AprioriLine", measure.aprioriline(), serial);
          check("SampleSigma", measure.samplesigma(), serial);
          check("LineSigma", measure.linesigma(), serial);
          check("SampleResidual", sampleResidual, serial);
          check("LineResidual", lineResidual, serial);
        }

        /**
         * The value of the index-th log entry of the measure of that serial
         * number, named after its data type ("log entry [index]" when the
         * type has no name).
         */
        template <class LogEntry>
        void checkLog(LogEntry const &entry, double value, int index, std::string const &serial) {
          if (found() || std::isfinite(value)) return;
          check(logEntryName(ControlMeasureLogData(entry), index).c_str(), value, &serial);
        }

      private:
        void record(char const *field, double value, std::string const *serial);
        static std::string logEntryName(ControlMeasureLogData const &log, int index);

        std::string m_field;
        std::string m_value;
    };

    /**
     * Adds the network's NetworkId, TargetName, UserName, Created,
     * LastModified and Description, in that order, from the message of any
     * version that holds them.
     */
    template <class NetworkMessage>
    void addNetworkKeywords(PvlContainer &container, NetworkMessage const &network) {
      container.AddKeyword(PvlKeyword("NetworkId", network.networkid()));
      container.AddKeyword(PvlKeyword("TargetName", network.targetname()));
      container.AddKeyword(PvlKeyword("UserName", network.username()));
      container.AddKeyword(PvlKeyword("Created", network.created()));
      container.AddKeyword(PvlKeyword("LastModified", network.lastmodified()));
      container.AddKeyword(PvlKeyword("Description", network.description()));
    }
  }
}

#endif
