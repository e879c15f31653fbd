#include "AutoRegFactory.h"

#include "AutoReg.h"
#include "Filename.h"
#include "Plugin.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"

namespace Orva {

  AutoReg *AutoRegFactory::Create(Pvl &pvl) {
    PvlGroup &algo = pvl.FindGroup("Algorithm", Pvl::Traverse);
    std::string name = algo.FindKeyword("Name")[0];

    Plugin plugin;
    Filename localTable("AutoReg.plugin");
    if (localTable.Exists()) {
      plugin.Read(localTable.Expanded());
    }
    else {
      plugin.Read(Filename("$ZEZUZODU/lib/AutoReg.plugin").Expanded());
    }

    using Maker = AutoReg *(*)(Pvl &);
    Maker maker = reinterpret_cast<Maker>(plugin.GetPlugin(name));
    return maker(pvl);
  }
}
