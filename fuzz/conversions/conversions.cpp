// Number conversions of texts, alone and as keyword values: the text is split
// at line feeds, every piece converted to an integer, a big integer and a
// double, and the whole text read as the value of a keyword.

#include <sstream>
#include <string>

#include "FuzzSupport.h"
#include "iString.h"
#include "PvlKeyword.h"
#include "PvlSequence.h"

using namespace Orva;

namespace {
  void convert(std::string const &text) {
    try {
      (void) iString::ToInteger(text);
    }
    catch (iException &) {
      OrvaFuzz::forget();
    }
    try {
      (void) iString::ToBigInteger(text);
    }
    catch (iException &) {
      OrvaFuzz::forget();
    }
    try {
      double value = iString::ToDouble(text);
      (void) iString(value);
    }
    catch (iException &) {
      OrvaFuzz::forget();
    }
  }
}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const *data, size_t size) {
  OrvaFuzz::setUp();
  std::string text(reinterpret_cast<char const *>(data), size);
  std::istringstream pieces(text);
  std::string piece;
  while (std::getline(pieces, piece)) convert(piece);

  try {
    PvlKeyword keyword;
    std::istringstream in("Value = " + text);
    in >> keyword;
    for (int i = 0; i < keyword.Size(); i++) convert(keyword[i]);
    PvlSequence sequence;
    sequence = keyword;
    for (int i = 0; i < sequence.Size(); i++) {
      for (iString const &element : sequence[i]) convert(element);
    }
  }
  catch (iException &) {
    OrvaFuzz::forget();
  }
  return 0;
}
