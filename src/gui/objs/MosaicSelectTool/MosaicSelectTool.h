#ifndef MosaicSelectTool_h
#define MosaicSelectTool_h

#include "MosaicTool.h"

namespace Orva {

  //! Selects cubes in the mosaic scene with a rubber band or clicks; the scene's first tool, active from the start.
  class MosaicSelectTool : public MosaicTool {
      Q_OBJECT

    public:
      MosaicSelectTool(MosaicSceneWidget *scene);

      QAction *getPrimaryAction() override;

    protected slots:
      void updateTool() override;
  };
}

#endif
