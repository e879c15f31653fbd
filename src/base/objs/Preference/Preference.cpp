#include "Preference.h"

#include <atomic>
#include <cstdlib>
#include <mutex>

#include <sys/stat.h>
#include <sys/types.h>

#include "Filename.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"

namespace Orva {

  bool Preference::p_unitTest = false;
  Preference *Preference::p_preference = nullptr;

  Preference::Preference() {
    static bool registered = false;
    if (!registered) {
      std::atexit(Preference::Shutdown);
      registered = true;
    }
  }

  namespace {
    /**
     * Guards the first creation and load. The thread that loads may come back
     * in (file names expand through the instance being loaded) and then gets
     * the growing instance; other threads wait until the load is over.
     */
    std::recursive_mutex &creationLock() {
      static std::recursive_mutex lock;
      return lock;
    }
    std::atomic<bool> loaded(false);
  }

  Preference &Preference::Preferences(bool unitTest) {
    if (!loaded.load(std::memory_order_acquire) || unitTest) {
      std::lock_guard<std::recursive_mutex> guard(creationLock());
      if (p_preference == nullptr) {
        p_unitTest = unitTest;
        // Stored before any file is read: expansions made while loading find it.
        p_preference = new Preference;
        try {
          p_preference->loadFiles();
        }
        catch (...) {
          loaded.store(true, std::memory_order_release);
          throw;
        }
        loaded.store(true, std::memory_order_release);
        return *p_preference;
      }
      if (unitTest && loaded.load(std::memory_order_acquire)) {
        p_unitTest = true;
        p_preference->Clear();
        p_preference->Load("$ZEZUZODU/src/base/objs/Preference/TestPreferences");
      }
    }
    return *p_preference;
  }

  void Preference::Shutdown() {
    std::lock_guard<std::recursive_mutex> guard(creationLock());
    delete p_preference;
    p_preference = nullptr;
    loaded.store(false, std::memory_order_release);
  }

  void Preference::loadFiles() {
    // The directory of the user's own files. A failure to create it is of no
    // consequence here, so it is made directly rather than through an error.
    Filename userDir("$HOME/.Orva");
    if (!userDir.Exists()) ::mkdir(userDir.Expanded().c_str(), 0777);

    if (p_unitTest) {
      Load("$ZEZUZODU/src/base/objs/Preference/TestPreferences");
      return;
    }

    Load("$ZEZUZODU/OrvaPreferences");
    // Expanded only now, with the system groups in place.
    Filename userFile("$HOME/.Orva/OrvaPreferences");
    if (userFile.Exists()) Load("$HOME/.Orva/OrvaPreferences");
  }

  void Preference::Load(std::string const &file) {
    Filename name(file);
    if (!name.Exists()) return;

    Pvl incoming;
    incoming.Read(file);

    for (int g = 0; g < incoming.Groups(); g++) {
      PvlGroup const &group = incoming.Group(g);
      if (!HasGroup(group.Name())) {
        AddGroup(group);
        continue;
      }
      PvlGroup &target = FindGroup(group.Name());
      for (int k = 0; k < group.Keywords(); k++) {
        PvlKeyword const &key = group[k];
        while (target.HasKeyword(key.Name())) target.DeleteKeyword(key.Name());
        target.AddKeyword(key, PvlContainer::Append);
      }
    }
  }
}
