#ifndef Plugin_h
#define Plugin_h

#include <string>

#include "Pvl.h"

namespace Orva {

  /**
   * A plug-in table: one group per model name whose keywords Library and
   * Routine name a shared library and the routine in it that creates the model.
   * GetPlugin loads the library (the working directory's copy first, then the
   * one under $ZEZUZODU/lib/) and returns the routine's address.
   */
  class Plugin : public Orva::Pvl {
    public:
      Plugin();
      virtual ~Plugin();

      /**
       * Reads the table only, so that any number of threads may ask one table
       * at once; the libraries are loaded one at a time.
       */
      void *GetPlugin(std::string const &name) const;
  };
}

//! A routine of this library itself for the loader to find: prints a greeting, gives 5.
extern "C" void *PluginPlugin();

#endif
