#include "BoxcarManager.h"

#include "Cube.h"

namespace Orva {

  /**
   * A boxcar window over an extent of maxsamps x maxlines x maxbands: every
   * pixel is a map position (increments of 1), and the window starts
   * (boxSamples - 1) / 2 samples and (boxLines - 1) / 2 lines before it.
   */
  BoxcarManager::BoxcarManager(int maxsamps, int maxlines, int maxbands,
                               int boxSamples, int boxLines,
                               Orva::PixelType type) :
    BufferManager(maxsamps, maxlines, maxbands, boxSamples, boxLines, 1, type,
                  false) {
    SetIncrements(1, 1, 1);
    SetOffsets(-((boxSamples - 1) / 2), -((boxLines - 1) / 2), 0);
  }

  /**
   * A boxcar window of boxSamples x boxLines x 1 centred on every pixel of
   * every (virtual) band of a cube in turn.
   */
  BoxcarManager::BoxcarManager(const Cube &cube, const int &boxSamples,
                               const int &boxLines) :
    BufferManager(cube.getSampleCount(), cube.getLineCount(), cube.getBandCount(),
                  boxSamples, boxLines, 1, cube.getPixelType(), false) {
    SetIncrements(1, 1, 1);
    SetOffsets(-((boxSamples - 1) / 2), -((boxLines - 1) / 2), 0);
  }
}
