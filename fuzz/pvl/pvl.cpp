// PVL document text: read it; what reads is written, with every name that a
// reader could take for a comment or a quoted text in quotes, and the text
// written must read back to the same statements, and so again. Texts a
// program sets (the values read, those values inside comment marks, and the
// input's lines) are written as values and read back as they stand, unless
// they hold both quote characters or bytes outside printable ASCII.

#include <sstream>
#include <string>
#include <vector>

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

  //! Every value of the tree, in order, up to a bound.
  void valuesOf(PvlContainer const &container, std::vector<std::string> &values) {
    for (int i = 0; i < container.Keywords(); i++) {
      for (int v = 0; v < container[i].Size() && values.size() < 64; v++) {
        values.push_back(container[i][v]);
      }
    }
  }

  void valuesOf(PvlObject const &object, std::vector<std::string> &values) {
    valuesOf(static_cast<PvlContainer const &>(object), values);
    for (int i = 0; i < object.Objects(); i++) valuesOf(object.Object(i), values);
    for (int i = 0; i < object.Groups(); i++) {
      valuesOf(static_cast<PvlContainer const &>(object.Group(i)), values);
    }
  }

  //! Whether a program's text must write as a value and read back as it stands.
  bool mustReadBack(std::string const &text) {
    if (text.empty() || text.size() > 400) return false;
    for (char c : text) {
      if (c < 0x20 || c > 0x7E) return false;
    }
    return text.find('"') == std::string::npos || text.find('\'') == std::string::npos;
  }

  //! A text set by a program as a keyword's value, alone and in an array, written and read back.
  void valueReadsBack(std::string const &text) {
    PvlKeyword keyword("Value", text, "");
    PvlKeyword array("Values");
    array.AddValue(text);
    array.AddValue(text, "m");
    for (PvlKeyword const *k : {&keyword, &array}) {
      std::string written;
      try {
        std::ostringstream out;
        out << *k;
        written = out.str();
      }
      catch (iException &) {
        std::fprintf(stderr, "%s\n--- value ---\n%s\n", iException::Errors().c_str(),
                     text.c_str());
        FUZZ_CHECK(false, "a value set by a program is refused");
      }
      std::istringstream in(written + "\nNext = 1\n");
      PvlKeyword back, next;
      try {
        in >> back;
        in >> next;
      }
      catch (iException &) {
        std::fprintf(stderr, "%s\n--- written ---\n%s\n", iException::Errors().c_str(),
                     written.c_str());
        FUZZ_CHECK(false, "a value written does not read back");
      }
      bool same = back.Name() == k->Name() && back.Size() == k->Size() && next.Name() == "Next";
      for (int i = 0; same && i < k->Size(); i++) same = std::string(back[i]) == text;
      if (!same) {
        std::fprintf(stderr, "--- value ---\n%s\n--- written ---\n%s\n", text.c_str(),
                     written.c_str());
        FUZZ_CHECK(false, "a value written reads back otherwise");
      }
    }
  }

  //! The texts a program could set, from the document and the input.
  void programTextsReadBack(Pvl const &document, std::string const &input) {
    std::vector<std::string> texts;
    valuesOf(document, texts);
    size_t const values = texts.size();
    for (size_t i = 0; i < values; i++) texts.push_back("/*" + texts[i] + "*/x");
    std::istringstream lines(input);
    std::string line;
    for (int n = 0; n < 64 && std::getline(lines, line); n++) texts.push_back(line);
    for (std::string const &text : texts) {
      if (mustReadBack(text)) valueReadsBack(text);
    }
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
    programTextsReadBack(Pvl(), text);
    return 0;
  }
  programTextsReadBack(first, text);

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
