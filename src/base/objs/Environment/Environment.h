#ifndef Environment_h
#define Environment_h

#include "iString.h"

namespace Orva {

  /**
   * Queries about the running installation and its user: environment
   * variables, the host and user names, and the installation's version text
   * read from "$ZEZUZODU/version".
   */
  class Environment {
    public:
      static iString getEnvironmentValue(iString variable, iString defaultValue);
      static iString hostName();
      static iString userName();
      static iString orvaVersion();
  };
}

#endif
