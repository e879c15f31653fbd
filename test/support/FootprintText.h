#ifndef FootprintText_h
#define FootprintText_h
// The blob "Footprint" of type "Polygon" holding WKT text as it is, for
// writing footprints into cubes without the polygon classes.

#include <cstring>
#include <string>

#include "Blob.h"

namespace OrvaTest {

  class FootprintText : public Orva::Blob {
    public:
      explicit FootprintText(std::string const &wkt) : Orva::Blob("Footprint", "Polygon") {
        p_nbytes = static_cast<int>(wkt.size());
        p_buffer = new char[wkt.size()];
        std::memcpy(p_buffer, wkt.data(), wkt.size());
      }
  };
}

#endif
