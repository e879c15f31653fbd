#ifndef MosaicControlNetFixtures_h
#define MosaicControlNetFixtures_h

// Three test-camera cubes with footprints in a primary mosaic scene, and a
// network file, written by the network writer, holding a point for every
// way a point is placed in the scene, every point state and two islands.

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "ControlMeasure.h"
#include "ControlNet.h"
#include "ControlNetStatsFixtures.h"
#include "ControlPoint.h"
#include "Cube.h"
#include "Distance.h"
#include "Latitude.h"
#include "Longitude.h"
#include "MosaicToolTestSupport.h"
#include "Projection.h"
#include "SurfacePoint.h"
#include "UniversalGroundMap.h"

namespace OrvaTest {

  //! A surface point at a planetocentric latitude and positive-east longitude.
  inline Orva::SurfacePoint surfaceAt(double lat, double lon) {
    return Orva::SurfacePoint(Orva::Latitude(lat, Orva::Angle::Degrees),
                              Orva::Longitude(lon, Orva::Angle::Degrees),
                              Orva::Distance(3396190.0, Orva::Distance::Meters));
  }

  class MosaicNetworkScene : public MosaicToolScene {
    protected:
      void SetUp() override {
        useProjection(-90, 90, -180, 180);
        for (std::string clock : {"1", "2", "3"}) {
          std::string file = makeCube(dir, clock, 8, 8);
          files.push_back(file);
          Orva::Cube cube;
          cube.open(file);
          Orva::UniversalGroundMap map(*cube.getLabel());
          EXPECT_TRUE(map.SetImage(4, 4));
          double lat = map.UniversalLatitude(), lon = map.UniversalLongitude();
          cube.close();
          char wkt[256];
          std::snprintf(wkt, sizeof wkt,
                        "MULTIPOLYGON (((%.9f %.9f, %.9f %.9f, %.9f %.9f, %.9f %.9f, %.9f %.9f)))",
                        lon - 1, lat - 1, lon - 1, lat + 1, lon + 1, lat + 1, lon + 1, lat - 1,
                        lon - 1, lat - 1);
          attachFootprint(file, wkt);
        }
        QList<Orva::CubeDisplayProperties *> shown;
        for (std::string const &f : files) shown << displays.open(f);
        pair.add(shown);
        ASSERT_EQ(3, scene().cubeFilenames().size());
        networkFile = dir.file("placements.net");
        writeNetwork(networkFile);
      }

    public:
      /**
       * Every placement: adjusted with a-priori (arrow), coinciding, adjusted
       * with a reference on a scene cube (arrow from it), adjusted with a
       * reference elsewhere, a-priori only, reference only, nothing at all.
       * Cubes 1 and 2 form one island, cube 3 and the unseen cube 9 another.
       */
      static void writeNetwork(std::string const &file) {
        Orva::ControlNet net;
        net.SetNetworkId("Placements");
        net.SetTarget("Mars");
        auto point = [&net](std::string const &id, Orva::ControlPoint::PointType type,
                            std::vector<std::pair<std::string, double>> const &measures) {
          std::vector<Orva::ControlMeasure *> made;
          for (auto const &m : measures) made.push_back(measureAt(m.first, m.second, m.second));
          return addPoint(net, id, made, type);
        };
        Orva::ControlPoint *p;
        p = point("AdjustedApriori", Orva::ControlPoint::Free, {{serialOf("1"), 4}, {serialOf("2"), 4}});
        p->SetAprioriSurfacePoint(surfaceAt(10, 20));
        p->SetAdjustedSurfacePoint(surfaceAt(12, 23));
        p = point("Coinciding", Orva::ControlPoint::Fixed, {{serialOf("1"), 4}});
        p->SetAprioriSurfacePoint(surfaceAt(-5, -30));
        p->SetAdjustedSurfacePoint(surfaceAt(-5, -30));
        p = point("AdjustedReference", Orva::ControlPoint::Constrained, {{serialOf("2"), 4}});
        p->SetAdjustedSurfacePoint(surfaceAt(30, 40));
        p = point("AdjustedUnseen", Orva::ControlPoint::Free, {{serialOf("9"), 4}, {serialOf("3"), 4}});
        p->SetAdjustedSurfacePoint(surfaceAt(-20, 50));
        p = point("AprioriOnly", Orva::ControlPoint::Fixed, {{serialOf("3"), 4}});
        p->SetAprioriSurfacePoint(surfaceAt(40, -60));
        p->SetEditLock(true);
        p = point("ReferenceOnly", Orva::ControlPoint::Free, {{serialOf("1"), 3}, {serialOf("2"), 5}});
        p->SetIgnored(true);
        p->SetEditLock(true);
        p = point("Nowhere", Orva::ControlPoint::Free, {{serialOf("9"), 4}});
        net.Write(file);
      }

    protected:

      //! The universal (lat, lon) of a sample and line of a test cube.
      std::pair<double, double> groundOf(int cube, double sample, double line) {
        Orva::Cube c;
        c.open(files[cube]);
        Orva::UniversalGroundMap map(*c.getLabel());
        EXPECT_TRUE(map.SetImage(sample, line));
        return {map.UniversalLatitude(), map.UniversalLongitude()};
      }

      //! The scene point of a universal ground position.
      QPointF scenePointOf(double lat, double lon) {
        Orva::Projection *p = scene().getProjection();
        EXPECT_TRUE(p->SetUniversalGround(lat, lon));
        return QPointF(p->XCoordinate(), -p->YCoordinate());
      }

      TempDir dir;
      std::vector<std::string> files;
      std::string networkFile;
  };
}

#endif
