#ifndef MosaicPanTool_h
#define MosaicPanTool_h

#include "MosaicTool.h"

namespace Orva {

  //! Drags the mosaic scene's view with the mouse; cubes cannot be selected while it is active.
  class MosaicPanTool : public MosaicTool {
      Q_OBJECT

    public:
      MosaicPanTool(MosaicSceneWidget *scene);

      QAction *getPrimaryAction() override;

    protected slots:
      void updateTool() override;
  };
}

#endif
