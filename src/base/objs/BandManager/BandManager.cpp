#include "BandManager.h"

#include <string>

#include "Cube.h"
#include "iException.h"

namespace Orva {

  //! Spectra of maxbands pixels over an extent of maxsamps x maxlines x maxbands.
  BandManager::BandManager(int maxsamps, int maxlines, int maxbands,
                           Orva::PixelType type, bool reverse) :
    BufferManager(maxsamps, maxlines, maxbands, 1, 1, maxbands, type, reverse) {
  }

  //! Spectra of every (virtual) band of a cube, one per (sample, line).
  BandManager::BandManager(const Cube &cube, bool reverse) :
    BufferManager(cube.getSampleCount(), cube.getLineCount(), cube.getBandCount(),
                  1, 1, cube.getBandCount(), cube.getPixelType(), reverse) {
  }


  /**
   * Moves to the spectrum at (sample, line), both counted from 1. The map
   * position follows the walk order, so a reversed manager reaches the same
   * spectrum. There is no upper bound check: a sample past the last one
   * addresses a pixel of a following line.
   *
   * @return true while the position lies within the walk
   */
  bool BandManager::SetBand(int sample, int line) {
    if (sample < 1) {
      std::string message = "Invalid value for argument [sample]";
      throw iException::Message(iException::ProgrammerError, message,
                                "BandManager", __LINE__);
    }
    if (line < 1) {
      std::string message = "Invalid value for argument [line]";
      throw iException::Message(iException::ProgrammerError, message,
                                "BandManager", __LINE__);
    }

    long long map;
    if (!Reversed()) {
      map = (long long)(line - 1) * MaxSamples() + sample - 1;
    }
    else {
      map = (long long)(sample - 1) * MaxLines() + line - 1;
    }
    return setpos(map);
  }
}
