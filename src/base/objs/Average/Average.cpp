#include "Average.h"

#include <algorithm>

#include "Buffer.h"
#include "Portal.h"
#include "SpecialPixel.h"

namespace Orva {

  /**
   * Adds the valid pixels of the line buffer with the given line weight to
   * the current sums, and with carriedWeight to the carried ones; a pixel
   * cut by an output boundary is shared by the two output pixels by the
   * fraction each covers.
   */
  void Average::accumulate(double weight, double carriedWeight) {
    int p = 1;
    for (int j = 0; j < p_onsamps; j++) {
      double bound = p_rightBound[j];
      for (; p <= bound; p++) {
        double v = linePixel(p - 1);
        if (v < ValidMinimum) continue;
        p_sum[j] += v * weight;
        p_weight[j] += weight;
        p_carrySum[j] += v * carriedWeight;
        p_carryWeight[j] += carriedWeight;
      }
      if (p <= p_inputSamples) {
        double v = linePixel(p - 1);
        if (v >= ValidMinimum) {
          double e = p - bound;
          p_sum[j] += v * weight * (1.0 - e);
          p_weight[j] += weight * (1.0 - e);
          p_carrySum[j] += v * carriedWeight * (1.0 - e);
          p_carryWeight[j] += carriedWeight * (1.0 - e);
          if (j + 1 < p_onsamps) {
            p_sum[j + 1] += v * weight * e;
            p_weight[j + 1] += weight * e;
            p_carrySum[j + 1] += v * carriedWeight * e;
            p_carryWeight[j + 1] += carriedWeight * e;
          }
        }
        p++;
      }
    }
  }


  /**
   * Fills output line k: the input lines up to k x line scale with full
   * weight, the line straddling that limit shared with the next output line
   * by the fraction each covers.
   */
  void Average::operator()(Buffer &out) {
    int k = out.Line();
    if ((k == 1 && p_band == 1) || p_rightBound.size() != (size_t) p_onsamps) {
      p_rightBound.assign(p_onsamps, 0.0);
      for (int j = 0; j < p_onsamps; j++) p_rightBound[j] = (j + 1) * p_sscale;
      if (p_onsamps > 0) p_rightBound[p_onsamps - 1] = p_inputSamples;
      p_sum.assign(p_onsamps, 0.0);
      p_weight.assign(p_onsamps, 0.0);
      p_carrySum.assign(p_onsamps, 0.0);
      p_carryWeight.assign(p_onsamps, 0.0);
    }

    double limit = k * p_lscale;
    while (limit >= p_line) {
      if ((int) p_line <= p_inputLines) readLine((int) (p_startLine - 1 + p_line));
      accumulate(1.0, 0.0);
      p_line += 1.0;
    }
    if (p_line <= p_inputLines) readLine((int) (p_startLine - 1 + p_line));
    double d = p_line - limit;
    accumulate(1.0 - d, d);
    if (p_line < p_inputLines) p_line += 1.0;

    for (int i = 0; i < out.size(); i++) {
      if (i >= p_onsamps) {
        out[i] = Null;
        continue;
      }
      // An output pixel's full weight is its own width in the area (narrower
      // at the right edge) times the line scale.
      double width = p_rightBound[i] - (i > 0 ? p_rightBound[i - 1] : 0.0);
      if (p_weight[i] > width * p_lscale * p_validPer) {
        out[i] = p_sum[i] / p_weight[i];
      }
      else if (p_replaceMode == "NEAREST") {
        out[i] = linePixel((int) (p_rightBound[i] + 0.5) - 1);
      }
      else {
        out[i] = Null;
      }
      p_sum[i] = p_carrySum[i];
      p_weight[i] = p_carryWeight[i];
      p_carrySum[i] = 0.0;
      p_carryWeight[i] = 0.0;
    }

    if (k == p_onlines) {
      if (p_band < p_numBands) {
        p_band++;
        p_line = 1.0;
        std::fill(p_sum.begin(), p_sum.end(), 0.0);
        std::fill(p_weight.begin(), p_weight.end(), 0.0);
        std::fill(p_carrySum.begin(), p_carrySum.end(), 0.0);
        std::fill(p_carryWeight.begin(), p_carryWeight.end(), 0.0);
      }
      else {
        std::vector<double>().swap(p_rightBound);
        std::vector<double>().swap(p_sum);
        std::vector<double>().swap(p_weight);
        std::vector<double>().swap(p_carrySum);
        std::vector<double>().swap(p_carryWeight);
      }
    }
  }
}
