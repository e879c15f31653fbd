#include "Plugin.h"

#include <iostream>
#include <mutex>

#include <QLibrary>

#include "Filename.h"
#include "iException.h"
#include "iString.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"

namespace Orva {

  namespace {
    /**
     * Qt's loader objects of one file share one record of the library, whose
     * loading is not guarded against two threads at once (both would load it
     * and count it twice, so it is never let go): loads and look-ups of
     * routines go one at a time. Recursive, as a library's own start-up code
     * may ask for a routine.
     */
    std::recursive_mutex &loaderLock() {
      static std::recursive_mutex lock;
      return lock;
    }
  }

  Plugin::Plugin() : Pvl() {
  }

  Plugin::~Plugin() {
  }

  void *Plugin::GetPlugin(std::string const &name) const {
    PvlGroup const &group = FindGroup(name);
    std::string library = group.FindKeyword("Library")[0];
    Filename file("./" + library);
    std::string routine = group.FindKeyword("Routine")[0];

    // The working directory's library wins whenever it loads; the installed one
    // is tried only when it does not.
    std::lock_guard<std::recursive_mutex> guard(loaderLock());
    QLibrary lib(Filename::ToQt(file.Expanded()));
    if (!lib.load()) {
      file = Filename("$ZEZUZODU/lib/" + library);
    }
    lib.setFileName(Filename::ToQt(file.Expanded()));

    void *address = (void *) lib.resolve(routine.c_str());
    if (address == nullptr) {
      std::string message = "Unable to find plugin [" + routine + "] in shared library [" +
                            file.Expanded() + "]";
      throw iException::Message(iException::SystemError, message, "Plugin", __LINE__);
    }
    return address;
  }
}

extern "C" void *PluginPlugin() {
  static int value = 5;
  std::cout << "Hello world" << std::endl;
  return &value;
}
