#ifndef MosaicBenchCubes_h
#define MosaicBenchCubes_h
// The synthetic cubes of the mosaic benchmarks: 2 x 2 Mars map cubes, each
// carrying a 50-vertex star-shaped "Footprint" about a random centre
// (the blob of the tests' support, so these benchmarks add test/support to
// their include path).
#include <cmath>
#include <random>
#include <sstream>
#include <string>

#include "BenchSupport.h"
#include "Cube.h"
#include "FootprintText.h"
#include "LineManager.h"
#include "PixelType.h"

namespace OrvaBench {

  //! A 50-vertex star-shaped footprint about a random centre.
  inline std::string starFootprint(std::mt19937 &random) {
    std::uniform_real_distribution<double> lon(10, 350), lat(-60, 60), size(0.5, 3), jitter(0.7, 1);
    double cx = lon(random), cy = lat(random), r = size(random);
    std::ostringstream wkt;
    wkt.precision(12);
    wkt << "MULTIPOLYGON (((";
    for (int k = 0; k <= 50; k++) {
      double a = 2 * M_PI * (k % 50) / 50;
      double rr = (k % 50) % 2 ? r * jitter(random) : r;
      if (k > 0) wkt << ", ";
      wkt << cx + rr * std::cos(a) << " " << cy + rr * std::sin(a);
    }
    wkt << ")))";
    return wkt.str();
  }

  //! A 2 x 2 Mars map cube with the footprint.
  inline void makeFootprintCube(std::string const &file, std::string const &wkt) {
    Orva::Cube cube;
    cube.setDimensions(2, 2, 1);
    cube.setPixelType(Orva::Real);
    cube.create(file);
    Orva::LineManager line(cube);
    for (line.begin(); !line.end(); line.next()) {
      for (int i = 0; i < line.size(); i++) line[i] = 1.0;
      cube.write(line);
    }
    Orva::PvlGroup m = marsMapping();
    m.AddKeyword(Orva::PvlKeyword("PixelResolution", "1000.0"));
    m.AddKeyword(Orva::PvlKeyword("UpperLeftCornerX", "0.0"));
    m.AddKeyword(Orva::PvlKeyword("UpperLeftCornerY", "0.0"));
    cube.putGroup(m);
    OrvaTest::FootprintText blob(wkt);
    cube.write(blob);
    cube.close();
  }
}

#endif
