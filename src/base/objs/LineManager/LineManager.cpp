#include "LineManager.h"

#include <string>

#include "Cube.h"
#include "iException.h"

namespace Orva {

  //! Lines of maxsamps pixels over an extent of maxsamps x maxlines x maxbands.
  LineManager::LineManager(int maxsamps, int maxlines, int maxbands,
                           Orva::PixelType type, bool reverse) :
    BufferManager(maxsamps, maxlines, maxbands, maxsamps, 1, 1, type, reverse) {
  }

  //! Whole lines of one band of a cube, over its samples, lines and (virtual) bands.
  LineManager::LineManager(const Cube &cube, bool reverse) :
    BufferManager(cube.getSampleCount(), cube.getLineCount(), cube.getBandCount(),
                  cube.getSampleCount(), 1, 1, cube.getPixelType(), reverse) {
  }


  /**
   * Moves to line line of band band, both counted from 1. The map position
   * follows the walk order, so a reversed manager reaches the same line.
   * There is no upper bound check: a line past the last one addresses a line
   * of a following band (reversed: a band past the last one addresses a band
   * of a following line), and a position past the end returns false.
   *
   * @return true while the position lies within the walk
   */
  bool LineManager::SetLine(int line, int band) {
    if (line < 1) {
      std::string message = "Invalid value for argument [line]";
      throw iException::Message(iException::ProgrammerError, message,
                                "LineManager", __LINE__);
    }
    if (band < 1) {
      std::string message = "Invalid value for argument [band]";
      throw iException::Message(iException::ProgrammerError, message,
                                "LineManager", __LINE__);
    }

    long long map;
    if (!Reversed()) {
      map = (long long)(band - 1) * MaxLines() + line - 1;
    }
    else {
      map = (long long)(line - 1) * MaxBands() + band - 1;
    }
    return setpos(map);
  }
}
