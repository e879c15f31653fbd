// A translation table, and a label it translates: the input is the table text,
// then, after the first NUL byte, the label text.

#include <sstream>
#include <string>

#include "FuzzSupport.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlTranslationManager.h"
#include "PvlTranslationTable.h"

using namespace Orva;

extern "C" int LLVMFuzzerTestOneInput(uint8_t const *data, size_t size) {
  OrvaFuzz::setUp();
  std::string input(reinterpret_cast<char const *>(data), size);
  // Only the first NUL splits: "ab", NUL, "cd" gives table "ab" and label "cd", and later NULs
  // stay in the label. Without one, substr(0, npos) takes the whole input as the table.
  size_t split = input.find('\0');
  std::string tableText = input.substr(0, split);
  std::string labelText = (split == std::string::npos) ? std::string() : input.substr(split + 1);

  try {
    std::istringstream in(tableText);
    PvlTranslationTable table(in);
    // Parsed a second time as a plain Pvl, from a fresh stream, just to learn the group names to
    // query.
    std::istringstream again(tableText);
    Pvl groups;
    again >> groups;
    for (int g = 0; g < groups.Groups(); g++) {
      std::string name = groups.Group(g).Name();
      // A throwing query skips the remaining queries for this group only; the loop goes on with
      // the next name.
      try {
        (void) table.InputKeywordName(name);
        (void) table.OutputName(name);
        (void) table.IsAuto(name);
        (void) table.IsOptional(name);
        (void) table.InputGroup(name);
        (void) table.InputDefault(name);
        (void) table.Translate(name, "x");
        (void) table.Translate(name, "");
        (void) table.OutputPosition(name);
      }
      catch (iException &) {
        OrvaFuzz::forget();
      }
    }
  }
  catch (iException &) {
    OrvaFuzz::forget();
  }

  // Runs even when the table was rejected above, and with an empty Pvl when there is no label
  // text.
  try {
    Pvl label;
    if (!labelText.empty()) {
      std::istringstream labelIn(labelText);
      labelIn >> label;
    }
    std::istringstream in(tableText);
    PvlTranslationManager manager(label, in);
    Pvl output;
    manager.Auto(output);
  }
  catch (iException &) {
    OrvaFuzz::forget();
  }
  return 0;
}
