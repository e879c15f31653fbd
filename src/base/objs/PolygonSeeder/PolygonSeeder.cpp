/*
 * Reads the settings common to seeders from a definition and tests polygons against the area and
 * thickness limits found there. The constructor and Parse both go through parseShared, which fills
 * the fields and strikes each keyword it knows from invalidInput, a copy of the definition made at
 * construction. What remains in that copy is what InvalidInput hands out, so the striking does not
 * touch the caller's Pvl.
 */
#include "PolygonSeeder.h"

#include <algorithm>

#include <geos/geom/Envelope.h>
#include <geos/geom/MultiPolygon.h>

#include "iException.h"
#include "iString.h"
#include "PvlKeyword.h"
#include "PvlObject.h"

namespace Orva {

  PolygonSeeder::PolygonSeeder(Pvl &pvl) : invalidInput(new Pvl(pvl)),
      p_algorithmName("Unknown"), p_minimumThickness(0.0), p_minimumArea(0.0) {
    try {
      parseShared(pvl);
    }
    catch (...) {
      // The destructor does not run for an object whose constructor throws, so the copy must be
      // freed here before the error goes on.
      delete invalidInput;
      throw;
    }
  }

  // The new object gets an empty Pvl of its own; sharing the pointer would make both destructors
  // delete the same one.
  PolygonSeeder::PolygonSeeder(PolygonSeeder const &other) : invalidInput(new Pvl()),
      p_algorithmName(other.p_algorithmName), p_minimumThickness(other.p_minimumThickness),
      p_minimumArea(other.p_minimumArea) {
  }

  PolygonSeeder::~PolygonSeeder() {
    delete invalidInput;
  }

  // invalidInput is not assigned, so this object keeps the leftovers of its own definition.
  PolygonSeeder &PolygonSeeder::operator=(PolygonSeeder const &other) {
    p_algorithmName = other.p_algorithmName;
    p_minimumThickness = other.p_minimumThickness;
    p_minimumArea = other.p_minimumArea;
    return *this;
  }

  void PolygonSeeder::Parse(Pvl &pvl) {
    parseShared(pvl);
  }

  void PolygonSeeder::parseShared(Pvl &pvl) {
    std::string location = "";
    try {
      location = "Algorithm";
      PvlGroup &algo = pvl.FindGroup("PolygonSeederAlgorithm", Pvl::Traverse);
      PvlGroup &leftover = invalidInput->FindGroup("PolygonSeederAlgorithm", Pvl::Traverse);

      location = "Name";
      p_algorithmName = std::string(algo.FindKeyword("Name")[0]);
      if (leftover.HasKeyword("Name")) leftover.DeleteKeyword("Name");

      location = "MinimumThickness";
      // Resetting first keeps a second Parse from inheriting the limit of an earlier definition.
      p_minimumThickness = 0.0;
      if (algo.HasKeyword("MinimumThickness")) {
        p_minimumThickness = iString(std::string(algo.FindKeyword("MinimumThickness")[0])).ToDouble();
      }
      if (leftover.HasKeyword("MinimumThickness")) leftover.DeleteKeyword("MinimumThickness");

      location = "MinimumArea";
      p_minimumArea = 0.0;
      if (algo.HasKeyword("MinimumArea")) {
        p_minimumArea = iString(std::string(algo.FindKeyword("MinimumArea")[0])).ToDouble();
      }
      if (leftover.HasKeyword("MinimumArea")) leftover.DeleteKeyword("MinimumArea");
    }
    catch (iException &) {
      std::string message = "Improper format for PolygonSeeder PVL [" + pvl.FileName() +
                            "]. Location [" + location + "]";
      throw iException::Message(iException::UserError, message, "PolygonSeeder", __LINE__);
    }
  }

  std::string PolygonSeeder::StandardTests(const geos::geom::MultiPolygon *multiPoly,
                                           const geos::geom::Envelope *polyBoundBox) {
    double area = multiPoly->getArea();
    if (p_minimumArea > area) {
      return "Polygon did not meet the minimum area of [" + iString(p_minimumArea) + "]";
    }
    double side = std::max(polyBoundBox->getHeight(), polyBoundBox->getWidth());
    // A 40 by 2.5 rectangle gives 100 / 1600 = 0.0625. An empty polygon with an empty envelope
    // gives 0 / 0, a NaN, which no limit exceeds, so it passes.
    double ratio = area / (side * side);
    if (p_minimumThickness > ratio) {
      return "Polygon did not meet the minimum thickness ratio of [" +
             iString(p_minimumThickness) + "]";
    }
    return "";
  }

  PvlGroup PolygonSeeder::PluginParameters(std::string grpName) {
    PvlGroup pluginInfo(grpName);
    pluginInfo.AddKeyword(PvlKeyword("Name", p_algorithmName));
    pluginInfo.AddKeyword(PvlKeyword("MinimumThickness", iString(p_minimumThickness)));
    pluginInfo.AddKeyword(PvlKeyword("MinimumArea", iString(p_minimumArea)));
    return pluginInfo;
  }

  Pvl PolygonSeeder::InvalidInput() {
    return *invalidInput;
  }

  double PolygonSeeder::MinimumThickness() {
    return p_minimumThickness;
  }

  double PolygonSeeder::MinimumArea() {
    return p_minimumArea;
  }
}
