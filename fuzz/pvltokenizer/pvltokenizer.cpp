// The PVL tokenizer over arbitrary text.

#include <sstream>
#include <string>

#include "FuzzSupport.h"
#include "PvlTokenizer.h"

using namespace Orva;

// Loads the input into a token list and reads the tokens back, taking an iException as an accepted
// outcome.
extern "C" int LLVMFuzzerTestOneInput(uint8_t const *data, size_t size) {
  OrvaFuzz::setUp();
  std::string text(reinterpret_cast<char const *>(data), size);
  PvlTokenizer tokenizer;
  try {
    std::istringstream in(text);
    tokenizer.Load(in);
    for (PvlToken &token : tokenizer.GetTokenList()) {
      // A token whose ValueSize() is 0 skips GetValue, and only its key is read.
      for (int i = 0; i < token.ValueSize(); i++) (void) token.GetValue(i);
      (void) token.GetKey();
    }
  }
  catch (iException &) {
    OrvaFuzz::forget();
  }
  return 0;
}
