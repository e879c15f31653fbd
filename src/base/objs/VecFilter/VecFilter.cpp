#include "VecFilter.h"

#include <algorithm>
#include <string>

#include "iException.h"

namespace Orva {
  namespace {
    //! The fill value of the selective high-pass filter.
    const double Fill = -999999.0;
  }

  VecFilter::VecFilter() {
  }

  VecFilter::~VecFilter() {
  }

  /**
   * The boxcar mean of in over boxsize values (odd, at least 3), the window
   * clipped at the ends of the list. Values of 0.0 are left out; a window
   * with none else gives 0.0.
   */
  std::vector<double> VecFilter::LowPass(std::vector<double> in, int boxsize) {
    if (boxsize % 2 == 0 || boxsize < 3) {
      std::string msg = "Boxcar size must be odd and greater than 1 in [VecFilter::LowPass]";
      throw iException::Message(iException::ProgrammerError, msg, "VecFilter", __LINE__);
    }

    int n = (int) in.size();
    int half = boxsize / 2;
    std::vector<double> out(n, 0.0);
    for (int i = 0; i < n; i++) {
      int first = std::max(0, i - half);
      int last = std::min(n - 1, i + half);
      double sum = 0.0;
      int count = 0;
      for (int j = first; j <= last; j++) {
        if (in[j] != 0.0) {
          sum += in[j];
          count++;
        }
      }
      if (count > 0) out[i] = sum / count;
    }
    return out;
  }

  //! in1 - in2 value by value, 0.0 where either is 0.0.
  std::vector<double> VecFilter::HighPass(std::vector<double> in1, std::vector<double> in2) {
    if (in1.size() != in2.size()) {
      std::string msg = "Both vectors must be the same size in [VecFilter::HighPass]";
      throw iException::Message(iException::ProgrammerError, msg, "VecFilter", __LINE__);
    }
    std::vector<double> out(in1.size(), 0.0);
    for (size_t i = 0; i < in1.size(); i++) {
      if (in1[i] != 0.0 && in2[i] != 0.0) out[i] = in1[i] - in2[i];
    }
    return out;
  }

  /**
   * in1 against in2 where v_cnts equals n: the difference with mode
   * "SUBTRACT", otherwise the ratio. Elsewhere, and where either value is
   * 0.0, the fill value -999999.0.
   */
  std::vector<double> VecFilter::HighPass(std::vector<double> in1, std::vector<double> in2,
                                          std::vector<int> v_cnts, int n, const iString &mode) {
    if (in1.size() != in2.size()) {
      std::string msg = "Both vectors must be the same size in [VecFilter::HighPass]";
      throw iException::Message(iException::ProgrammerError, msg, "VecFilter", __LINE__);
    }
    if (v_cnts.size() < in1.size()) {
      std::string msg = "The counts vector must be at least as long as the input vectors "
                        "in [VecFilter::HighPass]";
      throw iException::Message(iException::ProgrammerError, msg, "VecFilter", __LINE__);
    }

    bool subtract = (mode == "SUBTRACT");
    std::vector<double> out(in1.size(), Fill);
    for (size_t i = 0; i < in1.size(); i++) {
      if (in1[i] == 0.0 || in2[i] == 0.0 || v_cnts[i] != n) continue;
      out[i] = subtract ? in1[i] - in2[i] : in1[i] / in2[i];
    }
    return out;
  }
}
