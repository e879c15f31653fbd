#ifndef ProjectionFactory_h
#define ProjectionFactory_h

#include "Plugin.h"

namespace Orva {

  class Cube;
  class Projection;
  class Pvl;

  /**
   * Makes map projections from a label's Mapping group through the projection
   * plug-in table "Projection.plugin" (working directory first, then
   * $ZEZUZODU/lib/).
   */
  class ProjectionFactory {
    public:
      static Projection *Create(Pvl &label, bool defaultsAllowed = false);
      static Projection *CreateFromCube(Pvl &label);
      static Projection *CreateFromCube(Cube &cube);

    private:
      ProjectionFactory() = delete;

      static Plugin m_projPlugin;
  };
}

#endif
