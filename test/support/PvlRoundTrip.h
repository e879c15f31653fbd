#ifndef PvlRoundTrip_h
#define PvlRoundTrip_h

// What a PVL document holds, as one text, in the terms in which the writers
// promise to give it back: names exactly; values without line ends, an empty
// value and a keyword without values as Null; units as PVL names compare;
// comments as read; the nesting of objects and groups.

#include <sstream>
#include <string>

#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"

namespace OrvaTest {

  inline std::string pvlValueAsWritten(std::string const &value) {
    std::string kept;
    for (char c : value) {
      if (c != '\r' && c != '\n') kept += c;
    }
    return kept.empty() ? std::string("Null") : kept;
  }

  inline std::string pvlUnitAsCompared(std::string const &unit) {
    std::string kept;
    for (char c : unit) {
      if (c == ' ' || c == '_' || c == '\n' || c == '\r' || c == '\t' || c == '\f' ||
          c == '\v' || c == '\b') continue;
      kept += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    return kept;
  }

  /**
   * A comment as the reader keeps it: the reader puts a block comment line
   * into one form, its text between an opening and a closing mark with one
   * blank each, and aligns its closing mark with the other comments of its
   * statement, so only its text counts; line comments keep their text. Blanks at
   * either end of a line are the reader's to trim.
   */
  inline std::string pvlCommentAsKept(std::string const &line) {
    size_t first = line.find_first_not_of(" \t\r\n");
    size_t last = line.find_last_not_of(" \t\r\n");
    std::string comment = (first == std::string::npos) ? std::string()
                                                       : line.substr(first, last - first + 1);
    if (comment.compare(0, 2, "/*") != 0) return comment;
    std::string text = comment.substr(2);
    if (text.size() >= 2 && text.compare(text.size() - 2, 2, "*/") == 0) text.resize(text.size() - 2);
    size_t b = text.find_first_not_of(" \t");
    size_t e = text.find_last_not_of(" \t");
    text = (b == std::string::npos) ? std::string() : text.substr(b, e - b + 1);
    return "/* " + text + " */";
  }

  inline void pvlDescribe(std::ostream &out, Orva::PvlKeyword const &keyword, int depth) {
    out << std::string(depth * 2, ' ') << "[" << keyword.Name() << "]";
    if (keyword.Size() == 0) out << " {Null|}";
    for (int i = 0; i < keyword.Size(); i++) {
      out << " {" << pvlValueAsWritten(keyword[i]) << "|" << pvlUnitAsCompared(keyword.Unit(i)) << "}";
    }
    for (int i = 0; i < keyword.Comments(); i++) out << " " << pvlCommentAsKept(keyword.Comment(i));
    out << "\n";
  }

  inline void pvlDescribe(std::ostream &out, Orva::PvlContainer const &container, int depth) {
    for (int i = 0; i < container.Keywords(); i++) pvlDescribe(out, container[i], depth);
  }

  inline void pvlDescribeName(std::ostream &out, char const *type, Orva::PvlContainer const &block,
                              int depth) {
    out << std::string(depth * 2, ' ') << type << " {" << pvlValueAsWritten(block.Name()) << "}";
    for (int i = 0; i < block.Comments(); i++) out << " " << pvlCommentAsKept(block.Comment(i));
    out << "\n";
  }

  inline void pvlDescribe(std::ostream &out, Orva::PvlObject const &object, int depth) {
    pvlDescribe(out, static_cast<Orva::PvlContainer const &>(object), depth);
    for (int i = 0; i < object.Objects(); i++) {
      Orva::PvlObject const &nested = object.Object(i);
      pvlDescribeName(out, "Object", nested, depth);
      pvlDescribe(out, nested, depth + 1);
    }
    for (int i = 0; i < object.Groups(); i++) {
      Orva::PvlGroup const &group = object.Group(i);
      pvlDescribeName(out, "Group", group, depth);
      pvlDescribe(out, static_cast<Orva::PvlContainer const &>(group), depth + 1);
    }
  }

  //! The statements of a document as the writers promise to give them back.
  inline std::string pvlStatements(Orva::Pvl const &pvl) {
    std::ostringstream out;
    pvlDescribe(out, static_cast<Orva::PvlObject const &>(pvl), 0);
    return out.str();
  }
}

#endif
