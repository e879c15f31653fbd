#ifndef Preference_h
#define Preference_h

#include <string>

#include "Pvl.h"

namespace Orva {

  /**
   * The process-wide preference document.
   *
   * Each top-level group configures one facility. The single instance is made
   * on the first call of Preferences(), which stores it before any preference
   * file is read: file names expanded while the files load (their "$"
   * variables are looked up in the DataDirectory group) see the groups merged
   * so far and never start a second load.
   *
   * Files read at first use: "$ZEZUZODU/OrvaPreferences", then
   * "$HOME/.Orva/OrvaPreferences" merged over it; in test mode only
   * "$ZEZUZODU/src/base/objs/Preference/TestPreferences".
   */
  class Preference : public Pvl {
    public:
      static Preference &Preferences(bool unitTest = false);
      static void Shutdown();

      void Load(std::string const &file);

      //! true when test mode was requested.
      static bool p_unitTest;

    private:
      Preference();
      ~Preference() = default;
      Preference(Preference const &) = delete;
      Preference &operator=(Preference const &) = delete;

      void loadFiles();

      static Preference *p_preference;  //!< The single instance, or null.
  };
}

#endif
