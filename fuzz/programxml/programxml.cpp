// A program description XML file.

#include <string>

#include "FuzzSupport.h"
#include "OrvaAml.h"

using namespace Orva;

// Writes the input to a scratch file, loads it as a program description and reads the parameters
// by group and index, then by name.
extern "C" int LLVMFuzzerTestOneInput(uint8_t const *data, size_t size) {
  OrvaFuzz::setUp();
  std::string file = OrvaFuzz::scratch() + "/program.xml";
  OrvaFuzz::writeBytes(file, data, size);
  try {
    OrvaAml description(file);
    for (int g = 0; g < description.NumGroups(); g++) {
      for (int p = 0; p < description.NumParams(g); p++) {
        std::string name = description.ParamName(g, p);
        (void) description.ParamType(g, p);
        (void) description.ParamDefault(g, p);
        // Caught per parameter, so a rejected lookup by name does not end the walk over the
        // others.
        try {
          (void) description.GetAsString(name);
        }
        catch (iException &) {
          OrvaFuzz::forget();
        }
      }
    }
  }
  catch (iException &) {
    OrvaFuzz::forget();
  }
  return 0;
}
