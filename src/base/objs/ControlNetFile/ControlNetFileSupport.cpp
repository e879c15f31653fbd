#include "ControlNetFileSupport.h"

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/message_lite.h>

#include "iException.h"
#include "iString.h"

using google::protobuf::io::CodedInputStream;

namespace Orva {
  namespace ControlNetFileSupport {
    /**
     * Parses exactly size bytes of the coded stream into the message; false
     * when they are malformed, end early or leave a required field unset.
     */
    bool parseWhole(google::protobuf::MessageLite &message, CodedInputStream &coded, int size) {
      CodedInputStream::Limit limit = coded.PushLimit(size);
      bool parsed = message.ParsePartialFromCodedStream(&coded) &&
                    coded.ConsumedEntireMessage() && coded.BytesUntilLimit() == 0;
      coded.PopLimit(limit);
      return parsed && message.IsInitialized();
    }

    void NonFiniteNumber::record(char const *field, double value, std::string const *serial) {
      m_field = field;
      if (serial) m_field += " of measure [" + *serial + "]";
      m_value = std::isnan(value) ? "nan" : value > 0 ? "inf" : "-inf";
    }


    std::string NonFiniteNumber::text(std::string const &pointId) const {
      return "Control point [" + pointId + "] holds [" + m_value + "] in its " + m_field +
             ", which is not a finite number";
    }


    //! The keyword name of a log entry; "log entry [index]" for a type without a name.
    std::string NonFiniteNumber::logEntryName(ControlMeasureLogData const &log, int index) {
      if (log.GetDataType() != ControlMeasureLogData::InvalidNumericLogDataType) {
        int const errors = iException::Count();
        try {
          return log.DataTypeToName(log.GetDataType());
        }
        catch (iException &) {
          iException::ClearNewerThan(errors);
        }
      }
      return "log entry [" + iString(index) + "]";
    }


    //! Adds name = True when the flag is set, nothing otherwise.
    void addTrue(PvlContainer &container, char const *name, bool flag) {
      if (flag) container.AddKeyword(PvlKeyword(name, "True"));
    }

    //! Adds the number with 14 significant digits and the unit.
    void addNumber(PvlContainer &container, char const *name, double value,
                   std::string const &unit) {
      container.AddKeyword(PvlKeyword(name, iString(value, 14), unit));
    }
  }
}
