#include "Pixel.h"

#include <cstdio>

namespace Orva {

  std::string Pixel::ToString(double d) {
    if (d < ValidMinimum) {
      if (d == Null) return "Null";
      if (d == Lrs) return "Lrs";
      if (d == Hrs) return "Hrs";
      if (d == His) return "His";
      if (d == Lis) return "Lis";
      return "Invalid";
    }

    // %g is the general format: six significant digits, exponent form below
    // 1e-4 and from 1e6, trailing zeros dropped, exponent of two or more digits.
    char text[32];
    std::snprintf(text, sizeof(text), "%g", d);
    return text;
  }
}
