#include "SerialNumber.h"

#include <map>
#include <mutex>

#include "Cube.h"
#include "Filename.h"
#include "iException.h"
#include "iString.h"
#include "ObservationNumber.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlTranslationManager.h"
#include "SerialNumberList.h"
#include "SerialNumberTranslation.h"

namespace Orva {

  namespace {
    //! The translation state of serial numbers.
    typedef SerialNumberTranslation<SerialNumber> Translation;

    //! Serial-number translators by mission name + "_" + instrument name.
    std::map<std::string, PvlTranslationManager> &missionTranslators() {
      static std::map<std::string, PvlTranslationManager> translators;
      return translators;
    }
  }


  SerialNumber::SerialNumber() {
  }


  SerialNumber::~SerialNumber() {
  }


  /**
   * The serial number of a label. A label that cannot be translated gives
   * "Unknown", or with def2filename the name (without directory) of the file
   * the label was read from, when it holds one; the error list is cleared.
   */
  std::string SerialNumber::Compose(Pvl &label, bool def2filename) {
    try {
      PvlGroup snGroup = FindSerialTranslation(label);
      int keys = iString(snGroup.FindKeyword("ObservationKeys")[0]).ToInteger();
      return CreateSerialNumber(snGroup, keys);
    }
    catch (iException &) {
      iException::Clear();
      return Fallback(label, def2filename);
    }
  }


  /**
   * The serial number of the label of a file. A file whose label cannot be
   * read fails with the reader's error.
   */
  std::string SerialNumber::Compose(const std::string &filename, bool def2filename) {
    Pvl label(filename);
    return Compose(label, def2filename);
  }


  //! The serial number of an open cube, from its label.
  std::string SerialNumber::Compose(Cube &cube, bool def2filename) {
    return Compose(*cube.getLabel(), def2filename);
  }


  /**
   * The observation number of the cube that the list holds under the serial
   * number sn; an unlisted serial number fails in the list's lookup.
   */
  std::string SerialNumber::ComposeObservation(const std::string &sn, SerialNumberList &list,
                                               bool def2filename) {
    std::string filename = list.Filename(sn);
    return ObservationNumber::Compose(filename, def2filename);
  }


  /**
   * Translates a label through the mission, instrument and serial-number
   * tables. Returns a copy of the translated group SerialNumberKeywords with
   * a keyword ObservationKeys appended that counts the keywords the table
   * wrote into it.
   */
  PvlGroup SerialNumber::FindSerialTranslation(Pvl &label) {
    std::lock_guard<std::mutex> search(Translation::searchLock());
    std::string mission, instrument;
    std::string key = Translation::tableKey(label, mission, instrument);
    std::map<std::string, PvlTranslationManager> &translators = missionTranslators();
    std::map<std::string, PvlTranslationManager>::iterator entry = translators.find(key);
    if (entry == translators.end()) {
      PvlTranslationManager manager(SerialTableFile(Translation::dataDir(), mission, instrument));
      entry = translators.insert(std::make_pair(key, manager)).first;
    }

    PvlGroup snGroup = Translation::serialKeywords(entry->second, label);
    snGroup.AddKeyword(PvlKeyword("ObservationKeys", iString(snGroup.Keywords()), ""));
    return snGroup;
  }


  /**
   * Joins the first values of Keyword1 to Keyword<key> with "/". Keyword1 is
   * always used, so a key count below 1 gives its value alone.
   */
  std::string SerialNumber::CreateSerialNumber(PvlGroup &snGroup, int key) {
    std::string sn = snGroup.FindKeyword("Keyword1")[0];
    for (int i = 2; i <= key; i++) {
      sn += "/" + snGroup.FindKeyword("Keyword" + iString(i))[0];
    }
    return sn;
  }


  /**
   * The result for a label that cannot be translated: with def2filename the
   * name and extension of the file the label was read from, else (or for a
   * label built in memory) "Unknown".
   */
  std::string SerialNumber::Fallback(const Pvl &label, bool def2filename) {
    if (def2filename && !label.FileName().empty()) {
      return Filename(label.FileName()).Name();
    }
    return "Unknown";
  }


  /**
   * The highest version on disk of the serial-number table of a mission and
   * instrument, expanded: the mission's data directory (the DataDirectory
   * keyword named by the mission), "/translations/", the instrument name and
   * "SerialNumber????.trn".
   *
   * The instrument name is the stem of a file in that folder. Since it is
   * translated out of label content, a name holding "/" could lead the path
   * out of the data area; such a name is refused.
   */
  std::string SerialNumber::SerialTableFile(PvlGroup const &dataDir, const std::string &mission,
                                            const std::string &instrument) {
    if (instrument.find('/') != std::string::npos) {
      std::string msg = "The instrument name [" + instrument +
                        "] cannot name a serial-number table: it holds a \"/\"";
      throw iException::Message(iException::UserError, msg, "SerialNumber", __LINE__);
    }
    iString directory = dataDir.FindKeyword(mission)[0];
    Filename snFile(directory + "/translations/" + instrument + "SerialNumber????.trn");
    snFile.HighestVersion();
    return snFile.Expanded();
  }
}
