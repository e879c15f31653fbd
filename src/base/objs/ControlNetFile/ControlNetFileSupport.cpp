#include "ControlNetFileSupport.h"

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/message_lite.h>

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
