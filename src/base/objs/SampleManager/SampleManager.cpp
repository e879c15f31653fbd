#include "SampleManager.h"

#include <string>

#include "Cube.h"
#include "iException.h"

namespace Orva {

  //! Columns of maxlines pixels over an extent of maxsamps x maxlines x maxbands.
  SampleManager::SampleManager(int maxsamps, int maxlines, int maxbands,
                               Orva::PixelType type, bool reverse) :
    BufferManager(maxsamps, maxlines, maxbands, 1, maxlines, 1, type, reverse) {
  }

  //! Whole sample columns of one band of a cube, over its samples, lines and (virtual) bands.
  SampleManager::SampleManager(const Cube &cube, bool reverse) :
    BufferManager(cube.getSampleCount(), cube.getLineCount(), cube.getBandCount(),
                  1, cube.getLineCount(), 1, cube.getPixelType(), reverse) {
  }


  /**
   * Moves to sample column sample of band band, both counted from 1. The map
   * position follows the walk order, so a reversed manager reaches the same
   * column. There is no upper bound check: a sample past the last one
   * addresses a column of a following band (reversed: a band past the last
   * one addresses a band of a following column), and a position past the end
   * returns false.
   *
   * @return true while the position lies within the walk
   */
  bool SampleManager::SetSample(int sample, int band) {
    if (sample < 1) {
      std::string message = "Invalid value for argument [sample]";
      throw iException::Message(iException::ProgrammerError, message,
                                "SampleManager", __LINE__);
    }
    if (band < 1) {
      std::string message = "Invalid value for argument [band]";
      throw iException::Message(iException::ProgrammerError, message,
                                "SampleManager", __LINE__);
    }

    long long map;
    if (!Reversed()) {
      map = (long long)(band - 1) * MaxSamples() + sample - 1;
    }
    else {
      map = (long long)(sample - 1) * MaxBands() + band - 1;
    }
    return setpos(map);
  }
}
