/*
 * Resolves an operator name to a plug-in routine at run time and lets that routine build the
 * object.
 */
#include "InterestOperatorFactory.h"

#include "Filename.h"
#include "InterestOperator.h"
#include "Plugin.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"

namespace Orva {

  InterestOperator *InterestOperatorFactory::Create(Pvl &definition) {
    PvlGroup &op = definition.FindGroup("Operator", Pvl::Traverse);
    std::string name = op.FindKeyword("Name")[0];

    Plugin plugin;
    Filename localTable("InterestOperator.plugin");
    if (localTable.Exists()) {
      plugin.Read(localTable.Expanded());
    }
    else {
      plugin.Read(Filename("$ZEZUZODU/lib/InterestOperator.plugin").Expanded());
    }

    using Maker = InterestOperator *(*)(Pvl &);
    // The compiler cannot check this cast, so plug-in routines must have exactly the signature of
    // Maker.
    Maker maker = reinterpret_cast<Maker>(plugin.GetPlugin(name));
    return maker(definition);
  }
}
