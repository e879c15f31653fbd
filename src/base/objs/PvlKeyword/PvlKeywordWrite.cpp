// Writing keywords in general: wrapped value texts, the statement forms that
// read back, comments, operator<<.
#include "PvlKeyword.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <istream>
#include <memory>
#include <new>
#include <optional>
#include <ostream>
#include <sstream>
#include <typeinfo>

#include "iException.h"
#include "Message.h"
#include "PvlFormat.h"
#include "PvlKeywordAccess.h"
#include "PvlKeywordInternal.h"
#include "PvlSequence.h"
#include "PvlTextSink.h"

using std::string;

namespace Orva {
  using namespace PvlKeywordInternal;

  //! Writes count blanks (none when count is not positive).
  void PvlKeyword::WriteSpaces(std::ostream &os, int numSpaces) const {
    static const char c_blanks[] = "                                ";
    const int chunk = static_cast<int>(sizeof(c_blanks) - 1);
    while (numSpaces > 0) {
      const int now = std::min(numSpaces, chunk);
      os.write(c_blanks, now);
      numSpaces -= now;
    }
  }



  /**
   * Writes the value text of a statement whose first line starts in the
   * given column, wrapped into lines of the formatter's length.
   *
   * Line ends are removed and runs of blanks outside quotes and units
   * collapse to one. Each line then holds at most as many characters as
   * leave room for the line end within the limit. A line breaks at the
   * rightmost blank that is neither inside quotes or a unit, nor before a
   * unit, nor after a hyphen; failing that at the rightmost blank not after a
   * hyphen; failing that a run of characters is cut and its line ends in
   * "-", which the reader removes again when it joins the lines. Continuation
   * lines stand one column right of an opening parenthesis or double quote.
   * When there is no room at all the text goes on one line unwrapped.
   */
  void PvlKeyword::WriteWithWrap(std::ostream &os, std::string const &textToWrite,
                                 int startColumn, PvlFormat &format) const {
    std::string out;
    wrapValue(out, textToWrite, startColumn, format);
    os.write(out.data(), static_cast<std::streamsize>(out.size()));
  }


  namespace {
    //! Text enclosed in a quote character it does not hold; "" when it holds both.
    string quoted(string const &text) {
      if (text.find('"') == string::npos) return "\"" + text + "\"";
      if (text.find('\'') == string::npos) return "'" + text + "'";
      return "";
    }

    /**
     * The value text of a keyword as PvlFormat::FormatValue() builds it, but
     * with every value quoted; "" when a value holds both quote characters.
     */
    string quotedValueText(PvlKeyword const &keyword, PvlFormat &format) {
      const int size = keyword.Size();
      const bool singleUnit = format.IsSingleUnit(keyword);
      string text;
      for (int i = 0; i < size; i++) {
        string value = keyword[i];
        value = value.empty() ? string("Null") : quoted(value);
        if (value.empty()) return "";
        if (size > 1 && i == 0) text += "(";
        text += value;
        const string unit = keyword.Unit(i);
        if (!singleUnit && !unit.empty()) text += " <" + unit + ">";
        if (i != size - 1) {
          text += ", ";
        }
        else {
          if (size > 1) text += ")";
          if (singleUnit && !unit.empty()) text += " <" + unit + ">";
        }
      }
      return text;
    }

    //! A value as the writer keeps it: without line ends, "Null" when empty.
    string writtenValue(string const &value) {
      string kept;
      kept.reserve(value.size());
      for (char c : value) {
        if (c != '\r' && c != '\n') kept += c;
      }
      return kept.empty() ? string("Null") : kept;
    }

    /**
     * Whether a statement text reads back, alone, as the keyword: the same
     * name, values and units (compared as the format keeps them: line ends
     * removed, an empty value or no value as Null, units that compare alike
     * as the last value's),
     * with nothing left over.
     */
    bool readsBackAs(string const &statement, PvlKeyword const &keyword, PvlFormat &format) {
      PvlKeyword back;
      std::istringstream in(statement);
      const int errors = iException::Count();
      try {
        in >> back;
      }
      catch (iException &) {
        // The failure is this check's own: the errors listed before it stay.
        iException::ClearNewerThan(errors);
        return false;
      }
      if (in.good()) {
        in >> std::ws;
        if (in.peek() != std::char_traits<char>::eof()) return false;
      }
      if (back.Name() != keyword.Name()) return false;
      if (keyword.Size() == 0) return back.Size() == 1 && back[0] == "Null" && back.Unit(0).empty();
      if (back.Size() != keyword.Size()) return false;
      // Units that compare alike are written once, as the last value's.
      const bool singleUnit = format.IsSingleUnit(keyword);
      for (int i = 0; i < keyword.Size(); i++) {
        if (back[i] != writtenValue(keyword[i])) return false;
        string unit = keyword.Unit(singleUnit ? keyword.Size() - 1 : i);
        if (back.Unit(i) != unit) return false;
      }
      return true;
    }

    //! Whether a bare name leads a statement safely: empty, or from a printable character on.
    bool bareNameLeads(string const &name) {
      return name.empty() || (name[0] > 0x20 && name[0] < 0x7F);
    }
  }



  /**
   * Whether a comment line, written on a line of its own, reads back as a
   * comment and nothing else: it begins with "#" or "//" and holds no block
   * comment that the line reader would end the line at, or it is one block
   * comment that opens (slash-star) and closes (star-slash) on the line. Line
   * ends and NUL bytes cannot stand in it.
   */
  bool PvlKeyword::CommentReadsBack(std::string const &comment) {
    return commentReadsBack(comment);
  }


  bool PvlKeywordInternal::commentReadsBack(std::string_view comment) {
    // Blanks at either end are trimmed by the reader, as they are from every line.
    std::string_view line(comment);
    while (!line.empty() && isLineBlank(line.front())) line.remove_prefix(1);
    while (!line.empty() && isLineBlank(line.back())) line.remove_suffix(1);
    if (line.empty()) return false;
    if (std::memchr(line.data(), '\0', line.size()) || std::memchr(line.data(), '\n', line.size()) ||
        std::memchr(line.data(), '\r', line.size())) {
      return false;
    }
    // A line comment without a star holds no block comment mark.
    if (line[0] == '#' && !std::memchr(line.data(), '*', line.size())) return true;
    const size_t open = line.find("/*");
    if (line[0] == '#' || line.substr(0, 2) == "//") {
      return open == std::string_view::npos || line.find("*/", open + 2) == std::string_view::npos;
    }
    if (open != 0 || line.size() < 4) return false;
    return line.find("/*", 2) == std::string_view::npos && line.find("*/", 2) == line.size() - 2;
  }


  namespace {
    /**
     * The statement of a keyword from its name on, after lead blanks,
     * appended to out: the name padded to the keyword's width, " = " and the
     * value text, wrapped or on one line without its line ends.
     */
    void appendStatementText(std::string &out, PvlKeyword const &keyword, PvlFormat &format,
                             std::string_view name, std::string const &valueText, bool wrap,
                             int lead, bool singleBlanks = false) {
      out.reserve(out.size() + static_cast<size_t>(lead) + name.size() + valueText.size() + 16);
      if (lead > 0) out.append(static_cast<size_t>(lead), ' ');
      out += name;
      const int nameLength = static_cast<int>(name.size());
      if (keyword.Width() > nameLength) {
        out.append(static_cast<size_t>(keyword.Width() - nameLength), ' ');
      }
      out += " = ";
      if (keyword.Size() == 0) {
        out += format.FormatValue(keyword, 0);
      }
      else if (wrap) {
        const int start = std::max(keyword.Indent(), 0) + std::max(nameLength, keyword.Width()) + 3;
        wrapValue(out, valueText, start, format, singleBlanks);
      }
      else {
        for (char c : valueText) {
          if (c != '\r' && c != '\n') out += c;
        }
      }
    }
  }


  namespace PvlKeywordInternal {
    thread_local StatementScratch t_statementScratch;
  }


  /**
   * Writes one keyword: its comment lines, then the statement Name = value,
   * the name padded to the keyword's width, the value wrapped. No line end
   * follows the statement. A keyword without a formatter is written with a
   * default PvlFormat made for this one call.
   *
   * With the base formatter the statement is read back before it is written.
   * When the usual layout would not read back as the keyword, the statement
   * is written in the nearest form that does: unwrapped, with its name in
   * quotes, with every value in quotes. A name that holds a comment mark or
   * an apostrophe, which a reader of the language may take for the start of
   * a comment or of a quoted text, is always written in quotes. A keyword that
   * no form writes faithfully (a value holding both quote characters that
   * needs quotes, a byte the reader takes for the end of the text, a name the
   * reader cannot take back) is a USER error, and nothing of it is written.
   */
  std::ostream &operator<<(std::ostream &os, PvlKeyword const &keyword) {
    return PvlKeywordAccess::writeStatement(os, keyword, false);
  }


  namespace {
    //! Whether a name must be written in quotes: it holds "#", "'", "/*" or "//".
    bool nameNeedsQuotes(std::string_view name) {
      if (name.find_first_of("#'") != std::string_view::npos) return true;
      return name.find("/*") != std::string_view::npos ||
             name.find("//") != std::string_view::npos;
    }

    [[noreturn]] void refuseStatement(PvlKeyword const &keyword, int line) {
      throw iException::Message(iException::UserError,
          "Unable to write keyword [" + keyword.Name() + "]: no PVL text of it reads back "
          "as the same name and values", "PvlKeyword", line);
    }
  }


  /**
   * Writes a keyword as operator<< does. The statement of a group's or an
   * object's name (blockName) writes its value as a name: in quotes when it
   * holds what a name is quoted for, and, with the base formatter, refused
   * when it holds a line end, which a value would lose.
   */
  std::ostream &PvlKeywordAccess::writeStatement(std::ostream &os, PvlKeyword const &keyword,
                                                 bool blockName) {
    std::unique_ptr<PvlFormat> made;
    PvlFormat *format = keyword.GetFormat();
    if (!format) {
      made.reset(new PvlFormat());
      format = made.get();
    }
    const bool baseFormat = typeid(*format) == typeid(PvlFormat);

    // A name given as a value: the values of its statement must be quoted.
    bool quotedValues = false;
    if (blockName && baseFormat) {
      Entries entries(keyword);
      std::string_view value, unit;
      while (entries.next(value, unit)) {
        if (value.find_first_of("\r\n") != std::string_view::npos) {
          refuseStatement(keyword, __LINE__);
        }
        if (nameNeedsQuotes(value)) quotedValues = true;
      }
    }

    // The usual case, written at once.
    if (!quotedValues) {
      StatementScratch &scratch = t_statementScratch;
      const int indent = keyword.Indent();
      const int lead = os.width() == 0 ? std::max(indent, 0) : 0;
      scratch.usual.clear();
      if (appendUsualStatementFor(scratch.usual, keyword, *format, indent, keyword.Width(),
                                  lead, false)) {
        if (lead == 0) keyword.WriteSpaces(os, indent);
        os << scratch.usual.view();
        scratch.usual.clearKeeping(1 << 16);
        return os;
      }
    }

    for (int i = 0; i < keyword.Comments(); i++) {
      if (!PvlKeyword::CommentReadsBack(keyword.Comment(i))) {
        throw iException::Message(iException::UserError,
            "Unable to write keyword [" + keyword.Name() + "]: its comment [" +
            keyword.Comment(i) + "] would not read back as a comment", "PvlKeyword", __LINE__);
      }
    }

    const std::string eol = format->FormatEOL();
    const int indent = keyword.Indent();
    const std::string formattedName = format->FormatName(keyword);
    const bool quotedName = nameNeedsQuotes(formattedName);

    // The statement from the name on, in one of the forms described above,
    // after lead blanks, appended to out.
    auto appendStatement = [&](std::string &out, std::string const &name,
                               std::string const &valueText, bool wrap, int lead) {
      appendStatementText(out, keyword, *format, name, valueText, wrap, lead);
    };
    auto statement = [&](std::string const &name, std::string const &valueText, bool wrap,
                         int lead) {
      std::string out;
      appendStatement(out, name, valueText, wrap, lead);
      return out;
    };

    // With the base formatter no code but this file's runs while the value
    // text and the statement are made, so they are made in memory that
    // serves keyword after keyword.
    StatementScratch &scratch = t_statementScratch;
    std::string ownValueText;
    std::string &valueText = baseFormat ? scratch.valueText : ownValueText;
    valueText.clear();
    if (baseFormat) {
      format->appendValueText(valueText, keyword);
    }
    else {
      for (int i = 0; i < keyword.Size(); i++) valueText += format->FormatValue(keyword, i);
    }

    // The statement, with its indentation when lead is set.
    std::string text;
    std::string const *written = &text;
    int lead = 0;
    if (!baseFormat) {
      // Other formatters write for other readers; their text is theirs.
      text = statement(formattedName, valueText, true, 0);
    }
    else if (!quotedName && !quotedValues && bareNameLeads(formattedName) &&
             statementReadsBackPlainly(formattedName, keyword, valueText)) {
      // The usual layout, which plainly reads back; the indentation goes with
      // it unless a field width applies to what is written next.
      if (os.width() == 0) lead = std::max(indent, 0);
      scratch.statement.clear();
      appendStatement(scratch.statement, formattedName, valueText, true, lead);
      written = &scratch.statement;
    }
    else {
      std::vector<std::string> names;
      if (bareNameLeads(formattedName) && !quotedName) names.push_back(formattedName);
      if (!formattedName.empty() && !quoted(formattedName).empty()) {
        names.push_back(quoted(formattedName));
      }

      // The forms in order, each read back; the quoted values are made only
      // when the usual ones do not serve.
      bool found = false;
      std::vector<std::string> values;
      if (!quotedValues) values.push_back(valueText);
      bool forcedMade = false;
      for (size_t v = 0; !found; v++) {
        if (v == values.size()) {
          if (forcedMade) break;
          forcedMade = true;
          std::string forced = quotedValueText(keyword, *format);
          if (forced.empty() || (!values.empty() && forced == values[0])) break;
          values.push_back(forced);
        }
        for (size_t n = 0; n < names.size() && !found; n++) {
          for (int wrap = 1; wrap >= 0 && !found; wrap--) {
            std::string candidate = statement(names[n], values[v], wrap == 1, 0);
            if (readsBackAs(candidate, keyword, *format)) {
              text = candidate;
              found = true;
            }
          }
        }
      }
      if (!found) refuseStatement(keyword, __LINE__);
    }

    for (int i = 0; i < keyword.Comments(); i++) {
      keyword.WriteSpaces(os, indent);
      os << keyword.Comment(i) << eol;
    }
    if (lead == 0) keyword.WriteSpaces(os, indent);
    os << *written;

    scratch.trim();
    return os;
  }
}
