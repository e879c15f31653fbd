// Creates a map-projected cube of Mars from a ground range, fills each pixel
// with the latitude of its centre found through the cube's own projection,
// then reopens the cube and maps pixels to the ground and ground points back
// to pixels.
//
//   mapcube OUT.cub
#include <cmath>
#include <iomanip>
#include <iostream>
#include <memory>

#include "Cube.h"
#include "iException.h"
#include "LineManager.h"
#include "PixelType.h"
#include "Projection.h"
#include "ProjectionFactory.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "SpecialPixel.h"
#include "Statistics.h"

namespace {
  // The range spans 30 degrees each way, about 1778 km on the equatorial radius, so at 20000 m per
  // pixel the map is roughly 89 pixels on a side. No CenterLongitude is given; the projection's
  // default for this range is 45.
  Orva::PvlGroup marsMapping() {
    Orva::PvlGroup mapping("Mapping");
    auto add = [&mapping](std::string const &name, std::string const &value,
                          std::string const &unit = "") {
      mapping.AddKeyword(Orva::PvlKeyword(name, value, unit));
    };
    add("TargetName", "Mars");
    add("ProjectionName", "Sinusoidal");
    add("EquatorialRadius", "3396190.0", "meters");
    add("PolarRadius", "3376200.0", "meters");
    add("LatitudeType", "Planetocentric");
    add("LongitudeDirection", "PositiveEast");
    add("LongitudeDomain", "360");
    add("MinimumLatitude", "-10.0");
    add("MaximumLatitude", "20.0");
    add("MinimumLongitude", "30.0");
    add("MaximumLongitude", "60.0");
    add("PixelResolution", "20000.0", "meters/pixel");
    return mapping;
  }
}

int main(int argc, char *argv[]) {
  if (argc != 2) {
    std::cerr << "usage: mapcube OUT.cub" << std::endl;
    return 2;
  }
  try {
    // Size the cube from the ground range; the group gets the resolution,
    // scale and upper-left corner.
    Orva::Pvl label;
    label.AddGroup(marsMapping());
    int samples = 0, lines = 0;
    // Only the size and the additions to the label are used later; the unique_ptr just frees the
    // projection.
    std::unique_ptr<Orva::Projection> sizing(
        Orva::ProjectionFactory::CreateForCube(label, samples, lines, false));
    // This refers to the group inside label, which holds the added keywords, so label must outlive
    // it.
    Orva::PvlGroup &mapping = label.FindGroup("Mapping");
    std::cout << "Map cube of " << samples << " samples and " << lines << " lines, scale "
              << mapping["Scale"][0] << " pixels/degree, upper-left corner ("
              << mapping["UpperLeftCornerX"][0] << ", " << mapping["UpperLeftCornerY"][0]
              << ") m" << std::endl;

    {
      // The block ends this cube's life before the same file is opened again below.
      Orva::Cube cube;
      cube.setDimensions(samples, lines, 1);
      cube.setPixelType(Orva::Real);
      cube.create(argv[1]);
      // The mapping has to be in the new cube before getProjection() can build a projection from
      // it.
      cube.putGroup(mapping);
      Orva::Projection *proj = cube.getProjection();
      Orva::LineManager line(cube);
      for (line.begin(); !line.end(); line.next()) {
        // Buffer indexes start at 0 but samples at 1, and whole numbers are pixel centres, hence i
        // + 1.
        for (int i = 0; i < line.size(); i++) {
          // Pixels outside the sinusoidal's map area have no ground point.
          bool good = proj->SetWorld(i + 1, line.Line()) && proj->IsGood();
          line[i] = good ? proj->UniversalLatitude() : Orva::Null;
        }
        cube.write(line);
      }
      cube.close();
    }

    Orva::Cube cube;
    cube.open(argv[1]);
    Orva::Projection *proj = cube.getProjection();
    std::cout << std::fixed << std::setprecision(4);
    // Naming the pair type once lets the compiler deduce the list's type. Dividing by 2.0 keeps
    // halves: 89 samples give 44.5, the edge between pixels 44 and 45.
    for (auto const &pixel : {std::pair<double, double>{1, 1},
                              {samples / 2.0, lines / 2.0}, {samples, lines}}) {
      // Being on the map does not mean being inside the ground range: at latitude 20 the box edge
      // lies 15 / cos(20) = 15.96 degrees from centre 45, near longitude 29, and still succeeds.
      if (proj->SetWorld(pixel.first, pixel.second)) {
        std::cout << "Pixel (" << pixel.first << ", " << pixel.second << ") lies at latitude "
                  << proj->UniversalLatitude() << ", longitude " << proj->UniversalLongitude()
                  << std::endl;
      }
      else {
        std::cout << "Pixel (" << pixel.first << ", " << pixel.second
                  << ") is off the map" << std::endl;
      }
    }
    // About centre 45 this point has x = 0 and y = 296373 m, some 14.8 lines above the equator.
    if (proj->SetUniversalGround(5.0, 45.0)) {
      std::cout << "Latitude 5, longitude 45 is at sample " << proj->WorldX() << ", line "
                << proj->WorldY() << std::endl;
    }
    Orva::Statistics *stats = cube.getStatistics(1, "Gathering statistics");
    // Null pixels are not counted as valid, and samples * lines is the full count because the cube
    // has one band.
    std::cout << "Latitudes in the cube: " << stats->Minimum() << " to " << stats->Maximum()
              << " (" << stats->ValidPixels() << " of " << samples * lines << " pixels on the map)"
              << std::endl;
    // The statistics belong to the caller, unlike the projection, which stays with its cube.
    delete stats;
    cube.close();
  }
  catch (Orva::iException &e) {
    return e.Report(true);
  }
  return 0;
}
