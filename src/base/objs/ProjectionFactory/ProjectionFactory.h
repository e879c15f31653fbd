#ifndef ProjectionFactory_h
#define ProjectionFactory_h

#include "Plugin.h"

namespace Orva {

  class Camera;
  class Cube;
  class Projection;
  class Pvl;

  /**
   * Makes map projections from a label's Mapping group through the projection
   * plug-in table "Projection.plugin" (working directory first, then
   * $ZEZUZODU/lib/). CreateFromCube gives the projection of a map-projected
   * cube with its pixel mapper, so world coordinates are samples and lines;
   * CreateForCube sizes a new map-projected cube from the Mapping group and
   * writes its resolution, scale and corner back into the group.
   */
  class ProjectionFactory {
    public:
      static Projection *Create(Pvl &label, bool defaultsAllowed = false);
      static Projection *CreateFromCube(Pvl &label);
      static Projection *CreateFromCube(Cube &cube);
      static Projection *CreateForCube(Pvl &label, int &samples, int &lines, bool sizeMatch);
      static Projection *CreateForCube(Pvl &label, int &samples, int &lines, Camera &camera);

    private:
      ProjectionFactory() = delete;
      //! The table, loaded on its first successful use; read-only from then on.
      static Plugin const &initPlugin();

      static Plugin m_projPlugin;
  };
}

#endif
