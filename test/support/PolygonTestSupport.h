#ifndef PolygonTestSupport_h
#define PolygonTestSupport_h

// Small builders for the tests of the polygon classes: geometries from WKT
// through the library's factory, and polygon seeder definitions.

#include <memory>
#include <string>
#include <vector>

#include <geos/geom/Geometry.h>
#include <geos/geom/GeometryFactory.h>
#include <geos/geom/MultiPolygon.h>
#include <geos/io/WKTReader.h>

#include "PolygonTools.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"

namespace OrvaTest {

  inline std::unique_ptr<geos::geom::Geometry> wkt(std::string const &text) {
    geos::io::WKTReader reader(Orva::globalFactory);
    return reader.read(text);
  }

  //! Any WKT geometry as a multipolygon.
  inline std::unique_ptr<geos::geom::MultiPolygon> multiPolygon(std::string const &text) {
    return std::unique_ptr<geos::geom::MultiPolygon>(
        Orva::PolygonTools::MakeMultiPolygon(wkt(text).get()));
  }

  //! A seeder definition: the group "PolygonSeederAlgorithm" inside an object.
  inline Orva::Pvl seederDefinition(std::vector<Orva::PvlKeyword> const &keywords) {
    Orva::PvlGroup group("PolygonSeederAlgorithm");
    for (Orva::PvlKeyword const &k : keywords) group.AddKeyword(k);
    Orva::PvlObject object("AutoSeed");
    object.AddGroup(group);
    Orva::Pvl pvl;
    pvl.AddObject(object);
    return pvl;
  }
}

#endif
