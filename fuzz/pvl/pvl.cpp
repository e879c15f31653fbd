// PVL document text: read it; what reads is written, with every name that a
// reader could take for a comment or a quoted text in quotes, and the text
// written must read back to the same statements, and so again.

#include <sstream>
#include <string>

#include "FuzzSupport.h"
#include "../../test/support/PvlRoundTrip.h"
#include "Pvl.h"
#include "PvlContainer.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"

using namespace Orva;

namespace {
  //! A name a reader of the language could take for a comment or a quoted text unless quoted.
  bool mustBeQuoted(std::string const &name) {
    return name.find_first_of("#'") != std::string::npos || name.find("/*") != std::string::npos ||
           name.find("//") != std::string::npos;
  }

  bool quotedIn(std::string const &text, std::string const &name) {
    return !mustBeQuoted(name) || text.find("\"" + name + "\"") != std::string::npos ||
           text.find("'" + name + "'") != std::string::npos;
  }

  //! Whether every name of the tree that must be quoted stands quoted in the text.
  bool namesQuoted(PvlContainer const &container, std::string const &text) {
    if (!quotedIn(text, container.Name())) return false;
    for (int i = 0; i < container.Keywords(); i++) {
      if (!quotedIn(text, container[i].Name())) return false;
    }
    return true;
  }

  bool namesQuoted(PvlObject const &object, std::string const &text) {
    if (!namesQuoted(static_cast<PvlContainer const &>(object), text)) return false;
    for (int i = 0; i < object.Objects(); i++) {
      if (!namesQuoted(object.Object(i), text)) return false;
    }
    for (int i = 0; i < object.Groups(); i++) {
      if (!namesQuoted(static_cast<PvlContainer const &>(object.Group(i)), text)) return false;
    }
    return true;
  }
}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const *data, size_t size) {
  OrvaFuzz::setUp();
  std::string text(reinterpret_cast<char const *>(data), size);

  Pvl first;
  try {
    std::istringstream in(text);
    in >> first;
  }
  catch (iException &) {
    OrvaFuzz::forget();
    return 0;
  }

  std::string written;
  try {
    std::ostringstream out;
    out << first;
    written = out.str();
  }
  catch (iException &e) {
    // Refusing a document is allowed only as a user error that says why.
    FUZZ_CHECK(e.Type() == iException::UserError, "writing failed with other than a user error");
    OrvaFuzz::forget();
    return 0;
  }

  FUZZ_CHECK(namesQuoted(first, written), "a name that must be quoted is written bare");

  Pvl second;
  try {
    std::istringstream in(written);
    in >> second;
  }
  catch (iException &) {
    std::fprintf(stderr, "%s\n--- written ---\n%s\n", iException::Errors().c_str(), written.c_str());
    FUZZ_CHECK(false, "written text does not read back");
  }
  if (OrvaTest::pvlStatements(first) != OrvaTest::pvlStatements(second)) {
    std::fprintf(stderr, "--- read ---\n%s--- read back ---\n%s--- written ---\n%s\n",
                 OrvaTest::pvlStatements(first).c_str(), OrvaTest::pvlStatements(second).c_str(),
                 written.c_str());
    FUZZ_CHECK(false, "written text reads back to other statements");
  }

  // What was read back writes and reads back the same way again.
  Pvl third;
  try {
    std::ostringstream again;
    again << second;
    std::istringstream in(again.str());
    in >> third;
  }
  catch (iException &) {
    std::fprintf(stderr, "%s\n--- written ---\n%s\n", iException::Errors().c_str(), written.c_str());
    FUZZ_CHECK(false, "what was read back does not write and read back again");
  }
  FUZZ_CHECK(OrvaTest::pvlStatements(third) == OrvaTest::pvlStatements(second),
             "a second round trip changes the statements");
  return 0;
}
