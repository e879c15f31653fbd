// A database access file with a password: the first byte chooses how the
// name of the Password statement is written and where it stands, the rest
// follows the password in its value. A file that cannot be read never shows
// the password in its errors, and the database factory keeps none of them.

#include <string>

#include "DatabaseFactory.h"
#include "DbAccess.h"
#include "FuzzSupport.h"
#include "iException.h"

using namespace Orva;

extern "C" int LLVMFuzzerTestOneInput(uint8_t const *data, size_t size) {
  OrvaFuzz::setUp();
  if (size < 1) return 0;
  static const std::string secret = "Uy7Hb6Nj5";
  std::string rest(reinterpret_cast<char const *>(data + 1), size - 1);
  // The password stands in the file once, as the value of its statement.
  if (rest.find(secret) != std::string::npos) return 0;

  static char const *const names[] = {"Password", "\"Password\"", "'PASSWORD'", "password",
                                      "\"Pass word\"", "PASS_WORD", "\"Password", "'Password'"};
  std::string statement = std::string(names[data[0] & 7]) + " = " + secret + rest;
  std::string text = "Object = Database\n  User = reader\n";
  if (data[0] & 8) {
    text += "  Group = Profile\n    Name = main\n    " + statement + "\n  End_Group\n";
  }
  else {
    text += "  " + statement + "\n";
  }
  text += "End_Object\nEnd\n";

  std::string file = OrvaFuzz::scratch() + "/access.conf";
  OrvaFuzz::writeBytes(file, reinterpret_cast<uint8_t const *>(text.data()), text.size());

  bool read = true;
  try {
    DbAccess access(file, "");
    (void) access.getProfile("");
  }
  catch (iException &) {
    read = false;
    std::string errors = iException::Errors();
    FUZZ_CHECK(errors.find(secret) == std::string::npos, "an error shows the password");
    OrvaFuzz::forget();
  }

  bool added = DatabaseFactory::getInstance()->addAccessProfile(file);
  FUZZ_CHECK(added == read, "the factory reads the file otherwise than DbAccess");
  FUZZ_CHECK(iException::Count() == 0, "the factory left errors of the file behind");
  OrvaFuzz::forget();
  return 0;
}
