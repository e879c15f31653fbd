#include "Portal.h"

#include <climits>
#include <cmath>
#include <string>

#include "iException.h"

namespace Orva {

  namespace {
    /**
     * floor(value) as a cube coordinate; PROGRAMMER ERROR naming the argument
     * when it is not a number or lies outside the range of coordinates.
     */
    int pixelOf(double value, std::string const &argument, int line) {
      double pixel = std::floor(value);
      if (!(pixel >= (double) INT_MIN && pixel <= (double) INT_MAX)) {
        std::string message = "Invalid value for argument [" + argument + "]";
        throw iException::Message(iException::ProgrammerError, message, "Portal", line);
      }
      return (int) pixel;
    }
  }


  /**
   * A window of nsamps x nlines x 1 pixels of the given type with the given
   * hot spot. Its walk has a single position; it is moved with SetPosition().
   */
  Portal::Portal(int nsamps, int nlines, Orva::PixelType type,
                 double hotSample, double hotLine) :
    BufferManager(nsamps, nlines, 1, nsamps, nlines, 1, type, false),
    p_hotSample(hotSample), p_hotLine(hotLine) {
  }


  /**
   * Places the window on band band so that its hot spot lies at the
   * fractional cube position (sample, line): the first pixel goes to
   * (floor(sample - hot sample), floor(line - hot line), band). A sample or
   * line that is not a number or too far out to be a cube coordinate is a
   * PROGRAMMER ERROR and leaves the window where it was.
   */
  void Portal::SetPosition(double sample, double line, int band) {
    int s = pixelOf(sample - p_hotSample, "sample", __LINE__);
    int l = pixelOf(line - p_hotLine, "line", __LINE__);
    SetBasePosition(s, l, band);
  }
}
