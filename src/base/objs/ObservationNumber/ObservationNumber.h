#ifndef ObservationNumber_h
#define ObservationNumber_h

#include <string>
#include <vector>

#include "SerialNumber.h"

namespace Orva {
  class Cube;
  class Pvl;
  class PvlGroup;
  class SerialNumberList;

  /**
   * The observation number of a cube: the identity of the observation the
   * image belongs to, so that images of one observation share it.
   *
   * It is composed like the serial number, through the same tables, from
   * only the first M key values, M being the top-level keyword
   * ObservationKeys of the instrument's serial-number table (all keys when
   * the table has none). A cube's serial number therefore begins with its
   * observation number.
   *
   * The translation state is kept per process, apart from that of
   * SerialNumber, and one translation search runs at a time, so observation
   * numbers may be composed on several threads at once.
   */
  class ObservationNumber : public SerialNumber {
    public:
      ObservationNumber();
      virtual ~ObservationNumber();

      static std::string Compose(Pvl &label, bool def2filename = false);
      static std::string Compose(const std::string &filename, bool def2filename = false);
      static std::string Compose(Cube &cube, bool def2filename = false);

      static PvlGroup FindObservationTranslation(Pvl &label);

      std::vector<std::string> PossibleSerial(const std::string &on, SerialNumberList &list);
  };
}

#endif
