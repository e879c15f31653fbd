/*
 * Keeps a stretch of two pairs, the low DN to 0 and the high DN to 255. setStretch() builds such a
 * candidate from a given stretch or from the histogram and hands it to takeStretch(), while
 * editedStretch() builds one from a typed value.
 */
#include "LinearStretchType.h"

#include <QLineEdit>

#include "Histogram.h"
#include "Stretch.h"
#include "StretchSliders.h"

using namespace Orva::StretchSliders;

namespace Orva {

  LinearStretchType::LinearStretchType(Histogram const &histogram, Stretch const &stretch,
                                       QString const &name, QColor const &color)
      : StartEndStretchType(histogram, stretch, name, color, "Min DN", "Max DN") {
    setStretch(stretch);
  }


  Stretch LinearStretchType::getStretch() {
    return *p_stretch;
  }


  void LinearStretchType::setStretch(Stretch newStretch) {
    Stretch candidate;
    if (newStretch.Pairs() < 2) {
      double lo = p_histogram->BestMinimum(99.5);
      double hi = p_histogram->BestMaximum(99.5);
      // Equal limits would leave no range: 7 and 7 with a bin size of 1 become 6 and 8.
      if (!(hi > lo)) {
        lo -= p_histogram->BinSize();
        hi += p_histogram->BinSize();
      }
      candidate.AddPair(lo, 0.0);
      candidate.AddPair(hi, 255.0);
    }
    else {
      double a = newStretch.Input(0);
      double b = newStretch.Input(1);
      // Only the first two inputs count, in either order: 200 and 50 give 50 to 0 and 200 to 255.
      candidate.AddPair(qMin(a, b), 0.0);
      candidate.AddPair(qMax(a, b), 255.0);
    }

    takeStretch(candidate, candidate.Input(0), candidate.Input(1));
  }


  //! An edited start keeps the end DN, an edited end keeps the start DN.
  Stretch LinearStretchType::editedStretch(bool start) {
    Stretch candidate;
    candidate.AddPair(start ? numberOf(p_startEdit) : p_stretch->Input(0), 0.0);
    candidate.AddPair(start ? p_stretch->Input(1) : numberOf(p_endEdit), 255.0);
    return candidate;
  }
}
