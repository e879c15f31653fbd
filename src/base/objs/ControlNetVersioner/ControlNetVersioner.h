#ifndef ControlNetVersioner_h
#define ControlNetVersioner_h

#include <string>

#include "iString.h"

namespace Orva {
  class ControlNetFileV0002;
  class ControlNetPointReader;
  class Filename;
  class Pvl;
  class PvlContainer;
  class PvlObject;

  /**
   * The one gate through which control network files of every kind and
   * version are read and written.
   *
   * Read() takes a binary network of version 1 or 2 or a PVL network of
   * version 1 to 4, told apart by the label, upgrades old PVL forms one
   * version at a time, and returns the network as a new ControlNetFileV0002
   * that the caller owns. Write() stores such an object as a binary version-2
   * file or as PVL text.
   */
  class ControlNetVersioner {
    public:
      ControlNetVersioner() = delete;

      static ControlNetFileV0002 *Read(Filename const &file);
      static ControlNetFileV0002 *ReadEachPoint(Filename const &file,
                                                ControlNetPointReader &reader);
      static void Write(Filename const &file, ControlNetFileV0002 const &network,
                        bool pvl = false);

    private:
      static int BinaryVersion(Pvl const &label);
      static ControlNetFileV0002 *ReadBinaryNetwork(Pvl const &label, Filename const &file);
      static ControlNetFileV0002 *ReadPvlNetwork(Pvl network);

      static void ConvertVersion1ToVersion2(PvlObject &network);
      static void ConvertVersion2ToVersion3(PvlObject &network);
      static void ConvertVersion3ToVersion4(PvlObject &network);

      static ControlNetFileV0002 *LatestPvlToBinary(PvlObject &network);

      //! The copy rule of one keyword into one message field, in its text, number and truth forms.
      template <class Message>
      static void Copy(PvlContainer &container, iString keyword, Message &message,
                       std::string *(Message::*mutableText)());
      template <class Message>
      static void Copy(PvlContainer &container, iString keyword, Message &message,
                       void (Message::*setNumber)(double));
      template <class Message>
      static void Copy(PvlContainer &container, iString keyword, Message &message,
                       void (Message::*setTruth)(bool));
  };
}

#endif
