#ifndef Nearest_h
#define Nearest_h

#include "Reduce.h"

namespace Orva {
  class Buffer;

  /**
   * Reduction that gives each output pixel the first input pixel of the
   * block it covers; special pixels are copied as they are.
   */
  class Nearest : public Reduce {
    public:
      Nearest(Cube *inCube, const std::vector<std::string> bands,
              const double sampleScale, const double lineScale) :
        Reduce(inCube, bands, sampleScale, lineScale) {
      }

      void operator()(Buffer &out);
  };
}

#endif
