#ifndef MosaicSceneTestSupport_h
#define MosaicSceneTestSupport_h

// Cubes for the mosaic scene's tests: map cubes on the test tree's
// "Equirectangular" plug-in carrying a "Footprint" blob of given WKT, camera
// cubes of the test framing camera, and "CameraStatistics" tables; the
// footprints themselves are made by shapely.

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>
#include <QImage>

#include <QList>
#include <QPointer>
#include <QStatusBar>
#include <QToolBar>

#include "Blob.h"
#include "CubeDisplayProperties.h"
#include "MosaicSceneWidget.h"
#include "ToolPad.h"
#include "CameraFixture.h"
#include "Cube.h"
#include "FootprintText.h"
#include "GuiTestSupport.h"
#include "iString.h"
#include "MapCubeTestSupport.h"
#include "OrvaTestSupport.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "Table.h"
#include "TableField.h"
#include "TableRecord.h"

namespace OrvaTest {

  //! Attaches a footprint of WKT text to a closed cube.
  inline void attachFootprint(std::string const &path, std::string const &wkt) {
    Orva::Cube cube;
    cube.open(path, "rw");
    FootprintText blob(wkt);
    cube.write(blob);
    cube.close();
  }

  /**
   * The WKT of a shapely multipolygon built from a Python expression (shapely
   * imported as its geometry module names).
   */
  inline std::string shapelyWkt(std::string const &expression) {
    std::string out = python(
        "from shapely.geometry import MultiPolygon, Polygon, box\n"
        "from shapely import wkt\n"
        "g = " + expression + "\n"
        "print(wkt.dumps(g, rounding_precision=-1))\n");
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
  }

  //! The Mapping group of a map cube whose one degree is one meter (upper left at lon0, lat0).
  inline Orva::PvlGroup degreeMapGroup(double lon0, double lat0) {
    return degreeMapping(lon0, lat0, 1.0);
  }

  /**
   * A Real map cube of samples x lines on the degree sphere whose upper-left
   * corner lies at longitude lon0 and latitude lat0, pixel (s, l) holding
   * value(s, l); with a footprint when wkt is not empty.
   */
  inline void writeFootprintCube(std::string const &path, std::string const &wkt,
                                 double lon0 = 0.0, double lat0 = 10.0, int samples = 10,
                                 int lines = 10,
                                 std::function<double(int, int)> const &value = nullptr) {
    writeMapCube(path, samples, lines, 1, degreeMapGroup(lon0, lat0),
                 [&value](int s, int l, int) { return value ? value(s, l) : double(s + l); });
    if (!wkt.empty()) attachFootprint(path, wkt);
  }

  //! One record of a "CameraStatistics" table: a name and four doubles.
  struct StatisticsRow {
    std::string name;
    double values[4];
  };

  //! Attaches a "CameraStatistics" table of the rows to a closed cube.
  inline void attachCameraStatistics(std::string const &path,
                                     std::vector<StatisticsRow> const &rows) {
    Orva::TableField name("Name", Orva::TableField::Text, 20);
    Orva::TableField minimum("Minimum", Orva::TableField::Double);
    Orva::TableField maximum("Maximum", Orva::TableField::Double);
    Orva::TableField average("Average", Orva::TableField::Double);
    Orva::TableField deviation("StandardDeviation", Orva::TableField::Double);
    Orva::TableRecord record;
    record += name;
    record += minimum;
    record += maximum;
    record += average;
    record += deviation;
    Orva::Table table("CameraStatistics", record);
    for (StatisticsRow const &row : rows) {
      record[0] = row.name;
      for (int i = 0; i < 4; i++) record[i + 1] = row.values[i];
      table += record;
    }
    Orva::Cube cube;
    cube.open(path, "rw");
    cube.write(table);
    cube.close();
  }

  //! A camera cube of the test framing camera with the given size, without footprint.
  inline void writeSmallCameraCube(std::string const &path, int samples, int lines) {
    CameraCube camera;
    camera.scene.samples = samples;
    camera.scene.lines = lines;
    writeCameraCube(path, camera);
  }

  //! A Mapping group of the test plug-in's projection over Mars-sized radii.
  inline Orva::PvlGroup marsMapping(std::string const &name, double centerLongitude,
                                    std::string const &domain = "360") {
    Orva::PvlGroup mapping("Mapping");
    auto add = [&mapping](std::string const &key, Orva::iString const &value) {
      mapping.AddKeyword(Orva::PvlKeyword(key, value));
    };
    add("ProjectionName", name);
    add("TargetName", "Mars");
    add("EquatorialRadius", "3396190.0");
    add("PolarRadius", "3396190.0");
    add("LatitudeType", "Planetocentric");
    add("LongitudeDirection", "PositiveEast");
    add("LongitudeDomain", domain);
    add("CenterLongitude", Orva::iString(centerLongitude));
    add("CenterLatitude", "0.0");
    add("MinimumLatitude", "-90");
    add("MaximumLatitude", "90");
    add("MinimumLongitude", domain == "360" ? "0" : "-180");
    add("MaximumLongitude", domain == "360" ? "360" : "180");
    return mapping;
  }

  /**
   * Displays made from test cubes, deleted at the end unless a scene has
   * already deleted them.
   */
  class Displays {
    public:
      ~Displays() {
        for (QPointer<Orva::CubeDisplayProperties> const &d : m_made) delete d.data();
      }

      //! A display of a degree-sphere map cube with that footprint.
      Orva::CubeDisplayProperties *mapCube(std::string const &name, std::string const &wkt,
                                           double lon0 = 0.0, double lat0 = 10.0,
                                           int samples = 10, int lines = 10,
                                           std::function<double(int, int)> const &value = nullptr) {
        std::string path = m_dir.file(name);
        writeFootprintCube(path, wkt, lon0, lat0, samples, lines, value);
        return open(path);
      }

      //! A display of an existing cube file.
      Orva::CubeDisplayProperties *open(std::string const &path) {
        ::testing::internal::CaptureStderr();
        Orva::CubeDisplayProperties *d =
            new Orva::CubeDisplayProperties(QString::fromStdString(path), nullptr);
        ::testing::internal::GetCapturedStderr();
        m_made << d;
        return d;
      }

      std::string file(std::string const &name) const { return m_dir.file(name); }

    private:
      TempDir m_dir;
      QList<QPointer<Orva::CubeDisplayProperties>> m_made;
  };

  /**
   * A primary scene and a world view wired as the mosaic controller wires
   * them: both receive the cubes, the world view follows the primary
   * scene's projection and visible area.
   */
  struct ScenePair {
    QStatusBar status;
    Orva::ToolPad pad{"Tools", nullptr};
    QToolBar tools;
    QToolBar permanent;
    Orva::MosaicSceneWidget primary{&status, nullptr};
    Orva::MosaicSceneWidget world{nullptr, nullptr};

    ScenePair() {
      primary.addTo(&pad);
      primary.addTo(&tools);
      primary.addToPermanent(&permanent);
      QObject::connect(&primary, SIGNAL(projectionChanged(Projection *)),
                       &world, SLOT(setProjection(Projection *)));
      QObject::connect(&primary, SIGNAL(visibleRectChanged(QRectF)),
                       &world, SLOT(setOutlineRect(QRectF)));
      primary.resize(500, 400);
      world.resize(200, 160);
      primary.show();
      world.show();
    }

    //! The controller's cubesAdded: the primary scene first, then the world view.
    void add(QList<Orva::CubeDisplayProperties *> const &displays) {
      primary.addCubes(displays);
      world.addCubes(displays);
    }
  };
}

#endif
