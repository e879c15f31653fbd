#ifndef SerialNumberTranslation_h
#define SerialNumberTranslation_h

#include <mutex>
#include <string>

#include "Preference.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlTranslationManager.h"

namespace Orva {
  /**
   * The translation state that composes serial and observation numbers: the
   * preference group DataDirectory, the mission table and the instrument
   * table of the base data area. Each Owner (SerialNumber, ObservationNumber)
   * has a state of its own, created at first use and kept until the process
   * ends. Each object is built the first time a search reaches it; one whose
   * construction fails is not kept, so the next search tries again. Function
   * statics make the first construction safe when it is reached from several
   * threads at once, and one search of an owner runs at a time (searchLock()),
   * as a search gives the shared managers its label and adds to the owner's
   * tables.
   */
  template <class Owner>
  class SerialNumberTranslation {
    public:
      //! Held through one translation search of the owner.
      static std::mutex &searchLock() {
        static std::mutex lock;
        return lock;
      }

      //! The preference group DataDirectory as it was at first use.
      static PvlGroup const &dataDir() {
        static PvlGroup const group = Preference::Preferences().FindGroup("DataDirectory");
        return group;
      }

      /**
       * Translates the label's mission and instrument names and returns the
       * key of their serial-number table: mission + "_" + instrument.
       */
      static std::string tableKey(Pvl &label, std::string &mission, std::string &instrument) {
        PvlTranslationManager &missionManager = missionXlater();
        missionManager.SetInputLabel(label);
        mission = missionManager.Translate("MissionName");

        PvlTranslationManager &instrumentManager = instrumentXlater();
        instrumentManager.SetInputLabel(label);
        instrument = instrumentManager.Translate("InstrumentName");
        return mission + "_" + instrument;
      }

      //! A copy of the group SerialNumberKeywords that the table's manager writes for the label.
      static PvlGroup serialKeywords(PvlTranslationManager &snManager, Pvl &label) {
        snManager.SetInputLabel(label);
        Pvl outLabel;
        snManager.Auto(outLabel);
        return outLabel.FindGroup("SerialNumberKeywords", Pvl::Traverse);
      }

    private:
      static std::string &missionTransFile() {
        static std::string file = std::string(dataDir().FindKeyword("base")[0]) +
                                  "/translations/MissionName2DataDir.trn";
        return file;
      }

      static PvlTranslationManager &missionXlater() {
        static PvlTranslationManager manager(missionTransFile());
        return manager;
      }

      static std::string &instTransFile() {
        static std::string file = std::string(dataDir().FindKeyword("base")[0]) +
                                  "/translations/Instruments.trn";
        return file;
      }

      static PvlTranslationManager &instrumentXlater() {
        static PvlTranslationManager manager(instTransFile());
        return manager;
      }
  };
}

#endif
