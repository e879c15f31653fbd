#include "ObservationNumber.h"

#include <map>
#include <mutex>
#include <utility>

#include "Cube.h"
#include "iException.h"
#include "iString.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlTranslationManager.h"
#include "SerialNumberList.h"
#include "SerialNumberTranslation.h"

namespace Orva {

  namespace {
    //! The translation state of observation numbers, apart from that of serial numbers.
    typedef SerialNumberTranslation<ObservationNumber> Translation;

    /**
     * By mission name + "_" + instrument name: the serial-number translator
     * and the table's top-level keyword ObservationKeys (a keyword without a
     * name when the table has none).
     */
    typedef std::map<std::string, std::pair<PvlTranslationManager, PvlKeyword> > Translators;

    Translators &missionTranslators() {
      static Translators translators;
      return translators;
    }
  }


  ObservationNumber::ObservationNumber() {
  }


  ObservationNumber::~ObservationNumber() {
  }


  /**
   * The observation number of a label. A label that cannot be translated
   * gives the same fallback as a serial number, with the error list cleared.
   */
  std::string ObservationNumber::Compose(Pvl &label, bool def2filename) {
    try {
      PvlGroup snGroup = FindObservationTranslation(label);
      int keys = iString(snGroup.FindKeyword("ObservationKeys")[0]).ToInteger();
      return CreateSerialNumber(snGroup, keys);
    }
    catch (iException &) {
      iException::Clear();
      return Fallback(label, def2filename);
    }
  }


  /**
   * The observation number of the label of a file. A file whose label
   * cannot be read fails with the reader's error.
   */
  std::string ObservationNumber::Compose(const std::string &filename, bool def2filename) {
    Pvl label(filename);
    return Compose(label, def2filename);
  }


  //! The observation number of an open cube, from its label.
  std::string ObservationNumber::Compose(Cube &cube, bool def2filename) {
    return Compose(*cube.getLabel(), def2filename);
  }


  /**
   * Translates a label as the serial-number search does and returns a copy
   * of the group SerialNumberKeywords with ObservationKeys appended: the
   * table's own keyword when it has one, else the count of key keywords.
   */
  PvlGroup ObservationNumber::FindObservationTranslation(Pvl &label) {
    std::lock_guard<std::mutex> search(Translation::searchLock());
    std::string mission, instrument;
    std::string key = Translation::tableKey(label, mission, instrument);
    Translators &translators = missionTranslators();
    Translators::iterator entry = translators.find(key);
    if (entry == translators.end()) {
      std::string tableFile = SerialTableFile(Translation::dataDir(), mission, instrument);

      // The table is read once as plain PVL for its top-level keyword.
      Pvl table(tableFile);
      PvlKeyword observationKeys;
      if (table.HasKeyword("ObservationKeys")) {
        observationKeys = table.FindKeyword("ObservationKeys");
      }

      PvlTranslationManager manager(tableFile);
      entry = translators.insert(std::make_pair(key, std::make_pair(manager, observationKeys)))
                  .first;
    }

    PvlGroup snGroup = Translation::serialKeywords(entry->second.first, label);
    const PvlKeyword &observationKeys = entry->second.second;
    if (!observationKeys.Name().empty()) {
      snGroup.AddKeyword(observationKeys);
    }
    else {
      snGroup.AddKeyword(PvlKeyword("ObservationKeys", iString(snGroup.Keywords()), ""));
    }
    return snGroup;
  }


  /**
   * The serial numbers of the list that begin with the observation number,
   * in list order. The match is a plain text prefix.
   */
  std::vector<std::string> ObservationNumber::PossibleSerial(const std::string &on,
                                                             SerialNumberList &list) {
    std::vector<std::string> serials;
    for (int i = 0; i < list.Size(); i++) {
      std::string sn = list.SerialNumber(i);
      if (sn.compare(0, on.size(), on) == 0) serials.push_back(sn);
    }
    return serials;
  }
}
