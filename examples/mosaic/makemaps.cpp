// Map-projected cubes of framing images, for the mosaic example: each image
// named on the command line (the bundle adjustment example's strip of four
// framing images of Mars, taken through the cameracube example's camera
// plug-in) becomes map<N>.cub in the working directory, a sinusoidal map of
// its ground range (through the mapcube example's projection plug-in) whose
// pixels hold the incidence angle where the image sees the ground, with the
// image's footprint as its "Footprint" polygon and its camera statistics as
// its "CameraStatistics" table. All maps share one centre longitude, so they
// lie side by side in one projection.
//
//   makemaps IMAGE.cub ...   (run in the folder holding Camera.plugin and
//                             Projection.plugin; the images' times need a
//                             leap-second kernel in the data area)
#include <algorithm>
#include <cmath>
#include <iomanip>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "Camera.h"
#include "Cube.h"
#include "iException.h"
#include "ImagePolygon.h"
#include "iString.h"
#include "LineManager.h"
#include "PixelType.h"
#include "Projection.h"
#include "ProjectionFactory.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "SpecialPixel.h"
#include "Statistics.h"
#include "Table.h"
#include "TableField.h"
#include "TableRecord.h"

namespace {
  const double Resolution = 80.0;  // metres per map pixel, about the images' own

  //! The ground range an image sees, in degrees: walked along its edges.
  struct Range {
    double minLat = 90, maxLat = -90, minLon = 360, maxLon = 0;

    void add(double lat, double lon) {
      minLat = std::min(minLat, lat);
      maxLat = std::max(maxLat, lat);
      minLon = std::min(minLon, lon);
      maxLon = std::max(maxLon, lon);
    }

    void add(Range const &r) {
      add(r.minLat, r.minLon);
      add(r.maxLat, r.maxLon);
    }
  };

  Range groundRange(Orva::Camera &camera, int samples, int lines) {
    Range range;
    for (int s = 1; s <= samples; s++) {
      for (int l : {1, lines}) {
        if (camera.SetImage(s, l)) range.add(camera.UniversalLatitude(), camera.UniversalLongitude());
      }
    }
    for (int l = 1; l <= lines; l++) {
      for (int s : {1, samples}) {
        if (camera.SetImage(s, l)) range.add(camera.UniversalLatitude(), camera.UniversalLongitude());
      }
    }
    if (range.minLat > range.maxLat) {
      throw Orva::iException::Message(Orva::iException::UserError,
                                      "The image does not see the target", "makemaps", __LINE__);
    }
    return range;
  }

  /**
   * The Mapping group of a map of the range on the images' sphere, widened
   * by two map pixels on every side.
   */
  Orva::PvlGroup mapping(Orva::Camera &camera, Range const &r, double centerLongitude) {
    Orva::Distance radii[3];
    camera.Radii(radii);
    double radius = radii[0].GetMeters();
    double margin = 2.0 * Resolution / radius * 180.0 / M_PI;
    double lonMargin = margin / std::cos(std::max(std::fabs(r.minLat), std::fabs(r.maxLat)) *
                                         M_PI / 180.0);
    Orva::PvlGroup group("Mapping");
    auto add = [&group](std::string const &name, Orva::iString const &value,
                        std::string const &unit = "") {
      group.AddKeyword(Orva::PvlKeyword(name, value, unit));
    };
    add("ProjectionName", "Sinusoidal");
    add("TargetName", camera.Target());
    add("EquatorialRadius", Orva::iString(radius, 14), "meters");
    add("PolarRadius", Orva::iString(radii[2].GetMeters(), 14), "meters");
    add("LatitudeType", "Planetocentric");
    add("LongitudeDirection", "PositiveEast");
    add("LongitudeDomain", "360");
    add("CenterLongitude", Orva::iString(centerLongitude, 14));
    add("MinimumLatitude", Orva::iString(r.minLat - margin, 14));
    add("MaximumLatitude", Orva::iString(r.maxLat + margin, 14));
    add("MinimumLongitude", Orva::iString(r.minLon - lonMargin, 14));
    add("MaximumLongitude", Orva::iString(r.maxLon + lonMargin, 14));
    add("PixelResolution", Orva::iString(Resolution), "meters/pixel");
    return group;
  }

  //! The image's resolution, emission and incidence angle over every fourth pixel.
  Orva::Table cameraStatistics(Orva::Camera &camera, int samples, int lines) {
    Orva::Statistics resolution, emission, incidence;
    for (int l = 1; l <= lines; l += 4) {
      for (int s = 1; s <= samples; s += 4) {
        if (!camera.SetImage(s, l)) continue;
        resolution.AddData(camera.PixelResolution());
        emission.AddData(camera.EmissionAngle());
        incidence.AddData(camera.IncidenceAngle());
      }
    }
    Orva::TableRecord record;
    Orva::TableField name("Name", Orva::TableField::Text, 20);
    record += name;
    for (char const *field : {"Minimum", "Maximum", "Average", "StandardDeviation"}) {
      Orva::TableField value(field, Orva::TableField::Double);
      record += value;
    }
    Orva::Table table("CameraStatistics", record);
    struct Row { char const *name; Orva::Statistics const *stats; };
    for (Row const &row : {Row{"Resolution", &resolution}, Row{"EmissionAngle", &emission},
                           Row{"IncidenceAngle", &incidence}}) {
      record[0] = std::string(row.name);
      record[1] = row.stats->Minimum();
      record[2] = row.stats->Maximum();
      record[3] = row.stats->Average();
      record[4] = row.stats->StandardDeviation();
      table += record;
    }
    return table;
  }

  //! One map cube of one image.
  void writeMap(std::string const &image, std::string const &out, double centerLongitude) {
    Orva::Cube in;
    in.open(image);
    Orva::Camera *camera = in.getCamera();
    int samples = in.getSampleCount(), lines = in.getLineCount();

    Orva::Pvl label;
    label.AddGroup(mapping(*camera, groundRange(*camera, samples, lines), centerLongitude));
    int mapSamples = 0, mapLines = 0;
    std::unique_ptr<Orva::Projection> sizing(
        Orva::ProjectionFactory::CreateForCube(label, mapSamples, mapLines, false));

    Orva::Cube map;
    map.setDimensions(mapSamples, mapLines, 1);
    map.setPixelType(Orva::Real);
    map.create(out);
    map.putGroup(label.FindGroup("Mapping"));
    Orva::Projection *projection = map.getProjection();
    Orva::LineManager line(map);
    for (line.begin(); !line.end(); line.next()) {
      for (int i = 0; i < line.size(); i++) {
        line[i] = Orva::Null;
        if (!projection->SetWorld(i + 1, line.Line()) || !projection->IsGood()) continue;
        if (!camera->SetUniversalGround(projection->UniversalLatitude(),
                                        projection->UniversalLongitude())) continue;
        double s = camera->Sample(), l = camera->Line();
        if (s >= 0.5 && l >= 0.5 && s <= samples + 0.5 && l <= lines + 0.5) {
          line[i] = camera->IncidenceAngle();
        }
      }
      map.write(line);
    }

    Orva::ImagePolygon footprint;
    footprint.Create(in);
    map.write(footprint);
    Orva::Table statistics = cameraStatistics(*camera, samples, lines);
    map.write(statistics);
    map.close();
    in.close();
    std::cout << "Wrote " << out << " (" << mapSamples << " x " << mapLines
              << " pixels) from " << image << std::endl;
  }
}

int main(int argc, char *argv[]) {
  if (argc < 2) {
    std::cerr << "usage: makemaps IMAGE.cub ..." << std::endl;
    return 2;
  }
  try {
    // One centre longitude for all maps: the middle of all their ranges.
    Range all;
    for (int i = 1; i < argc; i++) {
      Orva::Cube cube;
      cube.open(argv[i]);
      all.add(groundRange(*cube.getCamera(), cube.getSampleCount(), cube.getLineCount()));
    }
    double center = (all.minLon + all.maxLon) / 2.0;
    std::cout << std::fixed << std::setprecision(4) << "The images see latitudes "
              << all.minLat << " to " << all.maxLat << " and longitudes " << all.minLon
              << " to " << all.maxLon << "; the maps are centred on longitude " << center
              << std::endl;
    for (int i = 1; i < argc; i++) {
      writeMap(argv[i], "map" + Orva::iString(i) + ".cub", center);
    }
  }
  catch (Orva::iException &e) {
    return e.Report(false);
  }
  return 0;
}
