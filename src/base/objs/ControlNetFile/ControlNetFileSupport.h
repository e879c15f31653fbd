#ifndef ControlNetFileSupport_h
#define ControlNetFileSupport_h

#include <string>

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
