/*
 * Builds stretches that send the DNs between a start and an end to 255 and the rest to 0. The
 * edits begin at the histogram's quartiles; from then on editedStretch() computes pairs from their
 * text through calculateNewStretch(), while setStretch() rebuilds a given stretch by its pair
 * count and hands takeStretch() the pairs with the matching start and end.
 */
#include "BinaryStretchType.h"

#include <cmath>

#include <QLineEdit>

#include "Histogram.h"
#include "Stretch.h"
#include "StretchSliders.h"

using namespace Orva::StretchSliders;

namespace Orva {

  BinaryStretchType::BinaryStretchType(Histogram const &histogram, Stretch const &stretch,
                                       QString const &name, QColor const &color)
      : StartEndStretchType(histogram, stretch, name, color, "Start", "End",
                            text(histogram.Percent(25)), text(histogram.Percent(75))) {
    setStretch(calculateNewStretch());
  }


  void BinaryStretchType::setStretch(Stretch s) {
    double min = p_histogram->Minimum();
    double max = p_histogram->Maximum();
    double bs = p_histogram->BinSize();
    // A start at or below the minimum moves up one bin, since pair inputs must ascend: with 0..255
    // and bin 1, 0 becomes 1.
    auto raised = [min, bs](double v) { return v <= min ? min + bs : v; };
    auto last = [max, bs](double before) { return before < max ? max : before + bs; };

    Stretch candidate;
    double a = 0.0;
    double b = 0.0;
    if (s.Pairs() == 2 && s.Output(0) == s.Output(1)) {
      candidate.AddPair(min, 255.0);
      candidate.AddPair(max, 255.0);
      a = 0.0;
      b = 1.0;
    }
    else if (s.Pairs() == 2 || s.Pairs() == 6) {
      // In six pairs the start is the second input and the end the fourth, as
      // calculateNewStretch() writes them.
      a = raised(s.Pairs() == 2 ? s.Input(0) : s.Input(1));
      b = s.Pairs() == 2 ? s.Input(1) : s.Input(3);
      if (!(b > a + bs)) b = a + 2.0 * bs;
      candidate.AddPair(min, 0.0);
      candidate.AddPair(a, 0.0);
      candidate.AddPair(a + bs, 255.0);
      candidate.AddPair(b, 255.0);
      candidate.AddPair(b + bs, 0.0);
      candidate.AddPair(last(b + bs), 0.0);
    }
    else if (s.Pairs() == 4) {
      double high = s.Output(0) > 127 ? 255.0 : 0.0;
      a = raised(s.Input(1));
      candidate.AddPair(min, high);
      candidate.AddPair(a, high);
      candidate.AddPair(a + bs, 255.0 - high);
      b = last(a + bs);
      candidate.AddPair(b, 255.0 - high);
    }
    else {
      candidate = calculateNewStretch();
      a = numberOf(p_startEdit);
      b = numberOf(p_endEdit);
    }

    takeStretch(candidate, a, b);
  }


  //! Either edit asks for the stretch the two edits make.
  Stretch BinaryStretchType::editedStretch(bool) {
    return calculateNewStretch();
  }


  Stretch BinaryStretchType::calculateNewStretch() {
    Stretch result;
    double min = p_histogram->Minimum();
    double max = p_histogram->Maximum();
    double d = p_histogram->BinSize();
    if (d == 0.0) d = (max - min) / 65536.0;
    if (d == 0.0) return result;

    double s = numberOf(p_startEdit);
    // No room for a rising ramp: 255 begins at the minimum, and s drops one bin below it so that s
    // + d equals the minimum in the end check.
    if (std::fabs(s - min) < d || !(s > min)) {
      result.AddPair(min, 255.0);
      s = min - d;
    }
    else {
      result.AddPair(min, 0.0);
      result.AddPair(s, 0.0);
      result.AddPair(s + d, 255.0);
    }

    double e = numberOf(p_endEdit);
    // Start 50 and end 50.5 with bin 1 give an end of 52.
    if (!(s + d < e)) e = s + 2.0 * d;

    if (std::fabs(e + d - max) < d || !(e + d < max)) {
      result.AddPair(max, 255.0);
    }
    else {
      result.AddPair(e, 255.0);
      result.AddPair(e + d, 0.0);
      result.AddPair(max, 0.0);
    }
    return result;
  }
}
