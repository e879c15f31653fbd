/*
 * Looks up the seeder's Name in a plug-in table and calls the routine found there with the whole
 * definition.
 */
#include "PolygonSeederFactory.h"

#include "Filename.h"
#include "Plugin.h"
#include "PolygonSeeder.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"

namespace Orva {

  PolygonSeeder *PolygonSeederFactory::Create(Pvl &pvl) {
    PvlGroup &algo = pvl.FindGroup("PolygonSeederAlgorithm", Pvl::Traverse);
    std::string name = algo.FindKeyword("Name")[0];

    Plugin plugin;
    Filename localTable("PolygonSeeder.plugin");
    if (localTable.Exists()) {
      plugin.Read(localTable.Expanded());
    }
    else {
      plugin.Read(Filename("$ZEZUZODU/lib/PolygonSeeder.plugin").Expanded());
    }

    using Maker = PolygonSeeder *(*)(Pvl &);
    // The cast is unchecked, so a routine named in the table must have exactly the signature of
    // Maker.
    Maker maker = reinterpret_cast<Maker>(plugin.GetPlugin(name));
    return maker(pvl);
  }
}
