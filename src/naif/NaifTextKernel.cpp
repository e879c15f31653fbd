// Reader of NAIF text kernels: comment and data sections, "=" and "+="
// assignments of numbers, quoted strings and "@" dates.
#include "NaifLayer.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>

namespace {
  //! Longest line of a data section, in characters.
  const size_t MaxLineLength = 2000;
  //! Longest variable name.
  const size_t MaxNameLength = 32;
  //! Longest string value.
  const size_t MaxStringLength = 255;

  /**
   * Reads lines of at most a bounded length from a stream. A longer line is
   * returned cut, with overlong set, and the rest of it is skipped, so that
   * memory never grows with the file's line lengths.
   */
  class LineReader {
    public:
      explicit LineReader(std::istream &in) : m_in(in) {}

      // Returns false just when the input ends before a first character, so a last line without a
      // newline is still delivered and an empty line counts as a line. hasNul covers the whole
      // line, including the part beyond the length limit that is dropped.
      bool next(std::string &line, bool &overlong, bool &hasNul) {
        line.clear();
        overlong = false;
        hasNul = false;
        // Reads from the buffer directly, one character at a time, so the loop can stop storing at
        // the limit and still run to the end of the line.
        std::streambuf *buf = m_in.rdbuf();
        int c = buf->sbumpc();
        if (c == std::char_traits<char>::eof()) return false;
        while (c != std::char_traits<char>::eof() && c != '\n') {
          if (c == '\0') hasNul = true;
          if (line.size() < MaxLineLength) {
            line.push_back(static_cast<char>(c));
          }
          else if (c != '\r') {
            overlong = true;
          }
          c = buf->sbumpc();
        }
        // Drops the carriage return of a CR LF ending, which the tokenizer would otherwise refuse
        // as a non-printing character.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return true;
      }

    private:
      std::istream &m_in;
  };

  // Commas have no kind of their own, because the tokenizer skips them like blanks.
  enum class TokenKind { Word, String, Open, Close, Assign, Append };

  struct Token {
    TokenKind kind;
    std::string text;
  };

  //! Where an assignment in progress stands.
  enum class Expect { Name, Operator, Value, ListItem };

  // A state machine over tokens. The state lives in m_expect and m_current and outlasts a line, so
  // an assignment or a list may run over several lines; a single token, and thus a quoted string,
  // may not.
  class Parser {
    public:
      // out is kept by reference and must outlive the parser. Assignments finished before an error
      // stay in it, so a false result does not mean an empty list.
      Parser(std::string const &path, std::vector<NaifLayer::Assignment> &out)
        : m_path(path), m_out(out) {}

      //! Feeds one line of a data section; false after an error.
      bool dataLine(std::string const &line, int lineNumber) {
        m_line = lineNumber;
        std::vector<Token> tokens;
        if (!tokenize(line, tokens)) return false;
        for (Token const &t : tokens) {
          if (!token(t)) return false;
        }
        return true;
      }

      //! True when no assignment is left unfinished.
      bool complete() const {
        return m_expect == Expect::Name;
      }

      // Returns false on each call, so a caller can signal the error and leave in one statement.
      // The line named is the one last set by setLine or dataLine.
      bool fail(std::string const &shortMessage, std::string const &what) {
        NaifLayer::signalError(shortMessage, what + " in line " + std::to_string(m_line) +
                               " of the text kernel '" + m_path + "'.");
        return false;
      }

      // Needed for errors found outside dataLine, such as a null character or an unfinished
      // assignment at a section marker, so that they name the right line.
      void setLine(int line) { m_line = line; }

    private:
      bool tokenize(std::string const &line, std::vector<Token> &tokens) {
        size_t i = 0;
        while (i < line.size()) {
          // Unsigned, because a plain char may be negative for bytes above 127, which would then
          // be taken for control characters.
          unsigned char c = static_cast<unsigned char>(line[i]);
          // Commas separate just as blanks do, so "(1, 2)", "(1 2)" and "(1,,2)" all give the two
          // values 1 and 2.
          if (c == ' ' || c == '\t' || c == '\f' || c == ',') {
            i++;
          }
          else if (c < 32 || c == 127) {
            return fail("SPICE(NONPRINTINGCHARS)", "A non-printing character was found");
          }
          else if (c == '(') {
            tokens.push_back({TokenKind::Open, "("});
            i++;
          }
          else if (c == ')') {
            tokens.push_back({TokenKind::Close, ")"});
            i++;
          }
          else if (c == '=') {
            tokens.push_back({TokenKind::Assign, "="});
            i++;
          }
          else if (c == '+' && i + 1 < line.size() && line[i + 1] == '=') {
            tokens.push_back({TokenKind::Append, "+="});
            i += 2;
          }
          else if (c == '\'') {
            std::string value;
            i++;
            bool closed = false;
            // A doubled quote stands for one quote inside the string: 'it''s' gives it's. A single
            // quote ends the string, and one that is still open at the end of the line is an
            // error.
            while (i < line.size()) {
              if (line[i] == '\'') {
                if (i + 1 < line.size() && line[i + 1] == '\'') {
                  value.push_back('\'');
                  i += 2;
                  continue;
                }
                closed = true;
                i++;
                break;
              }
              value.push_back(line[i]);
              i++;
            }
            if (!closed) {
              return fail("SPICE(BADVARASSIGN)", "A quoted string is not closed");
            }
            // The length is taken after doubled quotes have been reduced to one, so the limit
            // applies to the value and not to its spelling.
            if (value.size() > MaxStringLength) {
              return fail("SPICE(VALUETOOLONG)", "A string value is longer than " +
                          std::to_string(MaxStringLength) + " characters");
            }
            tokens.push_back({TokenKind::String, value});
          }
          else {
            size_t start = i;
            while (i < line.size()) {
              char d = line[i];
              if (d == ' ' || d == '\t' || d == '\f' || d == ',' || d == '(' || d == ')' ||
                  d == '=' || d == '\'' || static_cast<unsigned char>(d) < 32) {
                break;
              }
              // A word also ends before "+=", so "A+=1" splits into "A", "+=" and "1", while the
              // plus in "1E+5" stays part of the number.
              if (d == '+' && i + 1 < line.size() && line[i + 1] == '=') break;
              i++;
            }
            tokens.push_back({TokenKind::Word, line.substr(start, i - start)});
          }
        }
        return true;
      }

      // Checks the length alone: 32 characters pass and 33 do not. The message quotes at most 40
      // characters of the name to stay short.
      bool validName(std::string const &name) {
        if (name.size() > MaxNameLength) {
          return fail("SPICE(BADVARNAME)", "The variable name '" + name.substr(0, 40) +
                      "' is longer than " + std::to_string(MaxNameLength) + " characters");
        }
        return true;
      }

      //! Reads a number: digits with an optional point and an E or D exponent, or an "@" date.
      bool number(std::string const &word, double &value) {
        if (!word.empty() && word[0] == '@') {
          if (!NaifLayer::formalSeconds(word.substr(1), value)) {
            return fail("SPICE(BADTIMESTRING)", "The date '" + word + "' cannot be read");
          }
          return true;
        }
        // Works on a copy, since the exponent letter is rewritten for strtod while the messages
        // quote the word as it was given.
        std::string s = word;
        size_t i = 0;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) i++;
        // Counts digits on both sides of the point, so "5." and ".5" are numbers while "." and "+"
        // are not.
        size_t digits = 0;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) { i++; digits++; }
        if (i < s.size() && s[i] == '.') {
          i++;
          while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) { i++; digits++; }
        }
        bool ok = digits > 0;
        if (ok && i < s.size() && (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd')) {
          // strtod does not know the Fortran exponent letter D: "-1.5D3" becomes "-1.5E3" and
          // gives -1500. An exponent letter without digits after it is refused.
          s[i] = 'E';
          i++;
          if (i < s.size() && (s[i] == '+' || s[i] == '-')) i++;
          size_t expDigits = 0;
          while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) { i++; expDigits++; }
          ok = expDigits > 0;
        }
        // The whole word must have been used up, which refuses "12abc". It also keeps out forms
        // that strtod itself would accept, such as "inf", "nan" and hexadecimal numbers.
        if (!ok || i != s.size()) {
          return fail("SPICE(NUMBEREXPECTED)", "The value '" + word.substr(0, 40) +
                      "' is neither a number, a date nor a quoted string");
        }
        errno = 0;
        value = std::strtod(s.c_str(), nullptr);
        // strtod may also report ERANGE for values too close to zero. Those are kept, and just an
        // overflow such as 1E400 is refused.
        if (errno == ERANGE && !std::isfinite(value)) {
          return fail("SPICE(NUMBEREXPECTED)", "The number '" + word.substr(0, 40) +
                      "' is out of range");
        }
        return true;
      }

      //! Adds one value to the assignment in progress.
      bool value(Token const &t) {
        NaifLayer::Assignment &a = m_current;
        bool isText = t.kind == TokenKind::String;
        // The first value decides whether the variable holds numbers or strings, and later ones
        // must agree: (1, 'A') is refused.
        bool first = a.numbers.empty() && a.strings.empty();
        if (!first && isText != a.isText) {
          return fail("SPICE(TYPEMISMATCH)", "The values of '" + a.name +
                      "' mix numbers and strings");
        }
        a.isText = isText;
        if (isText) {
          a.strings.push_back(t.text);
          return true;
        }
        double v = 0.0;
        if (!number(t.text, v)) return false;
        a.numbers.push_back(v);
        return true;
      }

      // The moved-from assignment is replaced by a new one, because value() tells the first value
      // by both lists being empty; leftovers would mix with the next variable.
      void finish() {
        m_out.push_back(std::move(m_current));
        m_current = NaifLayer::Assignment();
        m_expect = Expect::Name;
      }

      // Takes one token according to what is expected next: name, operator, then either a single
      // value, which finishes the assignment, or "(" and list items up to ")". For "A = (1 2)" the
      // state goes Name, Operator, Value, ListItem and back to Name.
      bool token(Token const &t) {
        switch (m_expect) {
          case Expect::Name:
            if (t.kind != TokenKind::Word) {
              return fail("SPICE(BADVARNAME)", "A variable name was expected before '" +
                          t.text.substr(0, 40) + "'");
            }
            if (!validName(t.text)) return false;
            m_current.name = t.text;
            // Records the line of the name, even when the operator or the values stand on later
            // lines.
            m_current.line = m_line;
            m_expect = Expect::Operator;
            return true;
          case Expect::Operator:
            if (t.kind != TokenKind::Assign && t.kind != TokenKind::Append) {
              return fail("SPICE(BADVARASSIGN)", "'=' or '+=' was expected after '" +
                          m_current.name + "'");
            }
            m_current.append = t.kind == TokenKind::Append;
            m_expect = Expect::Value;
            return true;
          case Expect::Value:
            if (t.kind == TokenKind::Open) {
              m_expect = Expect::ListItem;
              return true;
            }
            if (t.kind != TokenKind::Word && t.kind != TokenKind::String) {
              return fail("SPICE(BADVARASSIGN)", "A value was expected for '" +
                          m_current.name + "'");
            }
            if (!value(t)) return false;
            finish();
            return true;
          case Expect::ListItem:
            if (t.kind == TokenKind::Close) {
              // A list needs at least one value, so "A = ()" is an error and not an empty
              // variable.
              if (m_current.numbers.empty() && m_current.strings.empty()) {
                return fail("SPICE(BADVARASSIGN)", "The list of '" + m_current.name +
                            "' is empty");
              }
              finish();
              return true;
            }
            // Refuses nested parentheses, and also an operator, which typically means that the
            // closing parenthesis was forgotten before the next assignment.
            if (t.kind != TokenKind::Word && t.kind != TokenKind::String) {
              return fail("SPICE(BADVARASSIGN)", "'" + t.text + "' is out of place in the list of '" +
                          m_current.name + "'");
            }
            return value(t);
        }
        return true;
      }

      std::string m_path;
      std::vector<NaifLayer::Assignment> &m_out;
      NaifLayer::Assignment m_current;
      Expect m_expect = Expect::Name;
      int m_line = 0;
  };

  // Returns an empty string for a line of blanks alone. The result is used just to recognise
  // section markers, so these may be indented.
  std::string trimmed(std::string const &line) {
    size_t first = line.find_first_not_of(" \t\f");
    if (first == std::string::npos) return "";
    size_t last = line.find_last_not_of(" \t\f");
    return line.substr(first, last - first + 1);
  }
}

namespace NaifLayer {
  bool parseTextKernel(std::string const &path, std::vector<Assignment> &assignments) {
    // Binary mode keeps the platform from translating line ends, so LineReader sees the same
    // characters everywhere.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      signalError("SPICE(NOSUCHFILE)", "The kernel '" + path + "' cannot be opened.");
      return false;
    }
    Parser parser(path, assignments);
    LineReader reader(in);
    std::string line;
    bool overlong = false;
    bool hasNul = false;
    // A kernel starts in a comment section: lines before the first \begindata are not parsed.
    bool data = false;
    int number = 0;
    while (reader.next(line, overlong, hasNul)) {
      number++;
      parser.setLine(number);
      // Checked ahead of the section test, so a null character is refused in comment sections as
      // well.
      if (hasNul) {
        return parser.fail("SPICE(NONPRINTINGCHARS)", "A null character was found");
      }
      std::string marker = trimmed(line);
      if (marker == "\\begindata" || marker == "\\begintext") {
        // A marker may not cut an assignment in two. Both markers are checked, so a second
        // \begindata inside a list is an error too.
        if (!parser.complete()) {
          return parser.fail("SPICE(BADVARASSIGN)", "An assignment is left unfinished");
        }
        data = marker == "\\begindata";
        continue;
      }
      if (!data) continue;
      // Comes after the section test, so comment lines may have any length.
      if (overlong) {
        return parser.fail("SPICE(LINETOOLONG)", "A line is longer than " +
                           std::to_string(MaxLineLength) + " characters");
      }
      if (!parser.dataLine(line, number)) return false;
    }
    if (in.bad()) {
      signalError("SPICE(FILEREADFAILED)", "The kernel '" + path + "' cannot be read.");
      return false;
    }
    if (!parser.complete()) {
      return parser.fail("SPICE(BADVARASSIGN)", "The file ends inside an assignment");
    }
    return true;
  }
}
