// List files: the first byte chooses the input. Even: the rest is the text of
// a list file, whose names are read, written and read back. Odd: the rest is
// names separated by NUL bytes, written and read back. A written list reads
// back as the names it was written from, or writing refuses it.

#include <sstream>
#include <string>
#include <vector>

#include "FileList.h"
#include "FuzzSupport.h"
#include "iException.h"

using namespace Orva;

extern "C" int LLVMFuzzerTestOneInput(uint8_t const *data, size_t size) {
  OrvaFuzz::setUp();
  if (size < 1) return 0;
  std::string text(reinterpret_cast<char const *>(data + 1), size - 1);

  FileList list;
  try {
    if (data[0] & 1) {
      std::string name;
      for (char c : text + '\0') {
        if (c == '\0') {
          list.push_back(name);
          name.clear();
        }
        else {
          name += c;
        }
      }
    }
    else {
      std::istringstream in(text);
      list.Read(in);
    }
  }
  catch (iException &) {
    OrvaFuzz::forget();
    return 0;
  }

  std::ostringstream out;
  try {
    list.Write(out);
  }
  catch (iException &) {
    FUZZ_CHECK(out.str().empty(), "a refused list was written in part");
    OrvaFuzz::forget();
    return 0;
  }

  std::istringstream back(out.str());
  FileList again;
  try {
    again.Read(back);
  }
  catch (iException &) {
    OrvaFuzz::forget();
    FUZZ_CHECK(false, "a written list does not read back");
  }
  FUZZ_CHECK(again == list, "a written list reads back as other names");
  return 0;
}
