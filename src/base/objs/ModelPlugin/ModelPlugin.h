#ifndef ModelPlugin_h
#define ModelPlugin_h

#include <string>

namespace Orva {
  class Pvl;
  class PvlGroup;

  /**
   * What the model factories share: the group "Algorithm" of a model's object
   * in a description, the model name read from it, and the routine of a
   * plug-in table found by that name.
   */
  class ModelPlugin {
    public:
      static PvlGroup &AlgorithmGroup(Pvl &pvl, std::string const &object);

      static std::string AlgorithmName(Pvl &pvl, std::string const &object,
                                       std::string const &nameKeyword, char const *source);

      static void *Routine(std::string const &table, std::string const &name);
  };
}

#endif
