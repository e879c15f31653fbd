#include "Nearest.h"

#include "Buffer.h"
#include "Portal.h"
#include "SpecialPixel.h"

namespace Orva {

  /**
   * Fills the next output line: input line start line - 1 + trunc(current
   * line + 0.5) of the current band, sampled every sample-scale pixels.
   */
  void Nearest::operator()(Buffer &out) {
    readLine(p_startLine - 1 + (int) (p_line + 0.5));
    for (int i = 0; i < out.size(); i++) {
      out[i] = i < p_onsamps ? linePixel((int) (i * p_sscale)) : Null;
    }

    if (out.Line() == p_onlines) {
      p_band++;
      p_line = 1.0;
    }
    else {
      p_line += p_lscale;
    }
  }
}
