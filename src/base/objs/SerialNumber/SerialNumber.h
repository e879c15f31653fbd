#ifndef SerialNumber_h
#define SerialNumber_h

#include <string>

namespace Orva {
  class Cube;
  class Pvl;
  class PvlGroup;
  class SerialNumberList;

  /**
   * The serial number of a cube: the text that identifies one image
   * throughout the system, composed from the cube's label alone.
   *
   * Three translation tables of the data area do the work: the mission table
   * ($base/translations/MissionName2DataDir.trn) names the keyword of the
   * preference group DataDirectory that holds the mission's data directory,
   * the instrument table ($base/translations/Instruments.trn) gives the
   * instrument's short name, and the instrument's serial-number table in the
   * mission directory (translations/<name>SerialNumber????.trn, highest
   * version) writes the keywords Keyword1, Keyword2, ... into the group
   * SerialNumberKeywords. Their first values joined by "/" are the serial
   * number. A label that cannot be translated gets "Unknown", or on request
   * the name of the file it was read from.
   *
   * The tables are read once per process and the managers kept; one
   * translation search runs at a time, so serial numbers may be composed on
   * several threads at once.
   */
  class SerialNumber {
    public:
      SerialNumber();
      virtual ~SerialNumber();

      static std::string Compose(Pvl &label, bool def2filename = false);
      static std::string Compose(const std::string &filename, bool def2filename = false);
      static std::string Compose(Cube &cube, bool def2filename = false);

      static std::string ComposeObservation(const std::string &sn, SerialNumberList &list,
                                            bool def2filename = false);

      static PvlGroup FindSerialTranslation(Pvl &label);
      static std::string CreateSerialNumber(PvlGroup &snGroup, int key);

    protected:
      static std::string Fallback(const Pvl &label, bool def2filename);
      static std::string SerialTableFile(PvlGroup const &dataDir, const std::string &mission,
                                         const std::string &instrument);
  };
}

#endif
