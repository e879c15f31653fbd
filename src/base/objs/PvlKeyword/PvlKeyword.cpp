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
#include "PvlSequence.h"
#include "PvlTextSink.h"

using std::string;

namespace Orva {

  namespace {
    //! The characters trimmed from names and that may not stand inside one.
    bool isNameBlank(char c) {
      switch (c) {
        case '\n': case '\r': case '\t': case '\f': case '\v': case '\b': case ' ':
          return true;
        default:
          return false;
      }
    }

    //! Characters StringEqual() ignores: blanks, underscores and white-space controls.
    bool isIgnoredInName(char c) {
      return c == ' ' || c == '_' || c == '\n' || c == '\r' || c == '\t' || c == '\f' ||
             c == '\v' || c == '\b';
    }

    char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

    //! The PVL name comparison of PvlKeyword::StringEqual().
    bool namesEqual(std::string_view a, std::string_view b) {
      size_t i = 0, j = 0;
      size_t na = a.size(), nb = b.size();
      while (true) {
        while (i < na && isIgnoredInName(a[i])) i++;
        while (j < nb && isIgnoredInName(b[j])) j++;
        if (i == na || j == nb) return i == na && j == nb;
        if (upper(a[i]) != upper(b[j])) return false;
        i++;
        j++;
      }
    }
    char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
    bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }
    bool isLower(char c) { return c >= 'a' && c <= 'z'; }

    // Blank sets of the reader: lines are trimmed of line blanks, the parts of a
    // statement between tokens of inner blanks.
    bool isLineBlank(char c) { return c == ' ' || c == '\r' || c == '\n' || c == '\t'; }
    bool isInnerBlank(char c) { return c == ' ' || c == '\t'; }

    string trimLine(string const &text) {
      size_t b = 0, e = text.size();
      while (b < e && isLineBlank(text[b])) b++;
      while (e > b && isLineBlank(text[e - 1])) e--;
      return text.substr(b, e - b);
    }

    bool startsWith(string const &text, char const *prefix) {
      return text.compare(0, std::strlen(prefix), prefix) == 0;
    }

    //! Whether a comment marker ("#", "//" or "/*") begins at position at.
    bool beginsComment(string const &text, size_t at) {
      if (at >= text.size()) return false;
      if (text[at] == '#') return true;
      return at + 1 < text.size() && text[at] == '/' && (text[at + 1] == '/' || text[at + 1] == '*');
    }

    //! A byte as 0x and two hexadecimal digits.
    string byteText(int c) {
      static const char digits[] = "0123456789ABCDEF";
      return string("0x") + digits[(c >> 4) & 0xF] + digits[c & 0xF];
    }

    bool endsWith(string const &text, char const *suffix) {
      size_t n = std::strlen(suffix);
      return text.size() >= n && text.compare(text.size() - n, n, suffix) == 0;
    }

    iException &pvlError(string const &message, int line) {
      return iException::Message(iException::PvlError, message, "PvlKeyword", line);
    }

    std::streampos tellPosition(std::istream &is) {
      if (is.bad()) return std::streampos(-1);
      std::ios::iostate state = is.rdstate();
      is.clear();
      std::streampos pos = is.tellg();
      is.clear(state);
      return pos;
    }

    /**
     * Remembers, for a quoted or bracketed token whose closing character was not
     * found, how far the search went. The statement text only ever grows at its
     * end, so a later search for the same token can start where this one ended.
     */
    struct OpenTokenMemo {
      size_t pos = string::npos;
      char close = 0;
      size_t scanned = 0;
    };

    void trimInner(string const &s, size_t &pos, size_t &end) {
      while (pos < end && isInnerBlank(s[pos])) pos++;
      while (end > pos && isInnerBlank(s[end - 1])) end--;
    }

    //! The bytes that end an undelimited token.
    struct TokenStops {
      bool stop[256];
      TokenStops() {
        for (int c = 0; c < 256; c++) stop[c] = c != 0 && std::strchr(")}, \t<=", c) != nullptr;
      }
    };
    const TokenStops kTokenStops;

    /**
     * Cuts one token from s[pos, end): the work of PvlKeyword::ReadValue on a
     * cursor instead of a copied text, so that reading many values stays linear.
     */
    string readToken(string const &s, size_t &pos, size_t &end, bool &openQuote,
                     std::vector<std::pair<char, char> > const &pairs, OpenTokenMemo *memo) {
      trimInner(s, pos, end);
      if (pos >= end) return "";

      char first = s[pos];
      char close = ' ';
      bool delimited = false;
      bool keepDelimiters = false;
      size_t stop = string::npos;
      if (first == '\'' || first == '"') {
        close = first;
        delimited = true;
      }
      else if (first == '<') {
        close = '>';
        delimited = true;
      }
      else {
        for (size_t at = pos; at < end; at++) {
          if (kTokenStops.stop[static_cast<unsigned char>(s[at])]) {
            stop = at;
            close = s[at];
            break;
          }
        }
      }
      for (std::pair<char, char> const &pair : pairs) {
        if (pair.first == first) {
          close = pair.second;
          delimited = true;
          keepDelimiters = true;
        }
      }

      string token;
      if (delimited) {
        size_t from = pos + 1;
        if (memo && memo->pos == pos && memo->close == close && memo->scanned > from) {
          from = memo->scanned;
        }
        size_t found = (from < end) ? s.find(close, from) : string::npos;
        if (found >= end) found = string::npos;
        if (found == string::npos) {
          openQuote = true;
          if (memo) {
            memo->pos = pos;
            memo->close = close;
            memo->scanned = end;
          }
          return "";
        }
        token = s.substr(pos + 1, found - pos - 1);
        pos = found + 1;
      }
      else if (stop == string::npos) {
        token = s.substr(pos, end - pos);
        pos = end;
      }
      else {
        token = s.substr(pos, stop - pos);
        pos = stop;
      }

      trimInner(s, pos, end);
      if (keepDelimiters) return first + token + close;
      return token;
    }

    /**
     * A token of a statement, cut as readToken() cuts it. Bytes above 0x7F may
     * stand only in quoted tokens (and in comments, which are not tokens); in
     * any other token they are an error.
     */
    string readStatementToken(string const &s, size_t &pos, size_t &end, bool &openQuote,
                              std::vector<std::pair<char, char> > const &pairs,
                              OpenTokenMemo *memo) {
      trimInner(s, pos, end);
      const bool quoted = pos < end && (s[pos] == '\'' || s[pos] == '"');
      string token = readToken(s, pos, end, openQuote, pairs, memo);
      if (!quoted) {
        for (char c : token) {
          if (static_cast<unsigned char>(c) >= 0x80) {
            throw pvlError("Unexpected byte [" + byteText(static_cast<unsigned char>(c)) +
                           "] in PVL text, which is 7-bit ASCII outside quotes and comments",
                           __LINE__);
          }
        }
      }
      return token;
    }

    /**
     * Finds the next occurrence of a pattern at or after a moving start position.
     * A found position stays valid until the start passes it, and an occurrence
     * missing after one start is missing after every later one, so repeated
     * searches over a shrinking text cost one pass in total.
     */
    class ForwardFinder {
      public:
        ForwardFinder(string const &text, char const *pattern)
          : m_text(text), m_pattern(pattern), m_length(std::strlen(pattern)) {}

        size_t next(size_t start, size_t end) {
          if (!m_valid || (m_found != string::npos && m_found < start)) {
            m_found = m_text.find(m_pattern, start, m_length);
            m_valid = true;
          }
          if (m_found == string::npos || m_found + m_length > end) return string::npos;
          return m_found;
        }

        void reset() { m_valid = false; }

      private:
        string const &m_text;
        char const *m_pattern;
        size_t m_length;
        size_t m_found = string::npos;
        bool m_valid = false;
    };

    /**
     * The parse of one statement text, able to resume where it stopped.
     *
     * The leading comment lines are taken off first; the rest, the keyword
     * part, is then parsed from a checkpoint: the start of the name, the first
     * value, the current array element, the units of a whole array or the
     * trailing comment. A checkpoint is only set at a point that the text before
     * it decides, so when the text grows at its end, parsing on from the
     * checkpoint gives what a parse of the whole text would give. This keeps
     * the reading of a statement continued over many lines linear in its size.
     */
    class StatementParse {
      public:
        enum Phase { AtName, AtValue, AtArrayItem, AtArrayUnits, AfterValue, AtTrailing };

        StatementParse() = default;
        StatementParse(StatementParse const &) = delete;
        StatementParse &operator=(StatementParse const &) = delete;

        /**
         * Takes the leading comments off the text and prepares the keyword
         * part. A text without comment lines is the keyword part itself: it is
         * parsed where it stands and must outlive the parse, growing only at
         * its end.
         */
        void prepare(string const &text) {
          if (text.find('\n') == string::npos) {
            m_comments.clear();
            m_resumable = true;
            m_source = &text;
          }
          else {
            string copy(text);
            m_resumable = splitLeadingComments(copy);
            m_keyword.assign(copy, m_start, m_end - m_start);
            m_source = &m_keyword;
          }
          m_phase = AtName;
          m_pos = 0;
          m_valueCount = 0;
          m_memo = OpenTokenMemo();
          m_name.clear();
          m_values.clear();
          m_hasArrayUnits = false;
          m_arrayUnits.clear();
          m_trailing = string::npos;
        }

        //! Whether appended text can be parsed on from the checkpoint.
        bool resumable() const { return m_resumable; }

        void append(string const &text, size_t from) {
          if (m_source == &m_keyword) m_keyword.append(text, from, string::npos);
        }

        bool parse();

        //! The results as ReadCleanKeyword gives them.
        void results(std::vector<string> &comments, string &name,
                     std::vector<std::pair<string, string> > &values) const {
          comments = m_comments;
          if (m_trailing != string::npos) {
            comments.push_back(m_source->substr(m_trailing, m_trailingEnd - m_trailing));
          }
          name = m_name;
          values = m_values;
          if (m_hasArrayUnits) {
            for (std::pair<string, string> &value : values) {
              if (value.second.empty()) value.second = m_arrayUnits;
            }
          }
        }

        /**
         * The results, swapped with the given empty containers, whose memory
         * the parse takes over for its next statement; the parse is spent
         * afterwards.
         */
        void takeResults(std::vector<string> &comments, string &name,
                         std::vector<std::pair<string, string> > &values) {
          comments.swap(m_comments);
          if (m_trailing != string::npos) {
            comments.push_back(m_source->substr(m_trailing, m_trailingEnd - m_trailing));
          }
          name.swap(m_name);
          values.swap(m_values);
          if (m_hasArrayUnits) {
            for (std::pair<string, string> &value : values) {
              if (value.second.empty()) value.second = m_arrayUnits;
            }
          }
        }

        size_t valueCount() const { return m_values.size(); }

      private:
        bool splitLeadingComments(string &text);

        void checkpoint(Phase phase, size_t pos) {
          m_phase = phase;
          m_pos = pos;
          m_valueCount = m_values.size();
        }

        // Leading comments and where the keyword part lies in the prepared text.
        std::vector<string> m_comments;
        size_t m_start = 0;
        size_t m_end = 0;
        bool m_resumable = false;

        string m_keyword;  //!< The keyword part, when it had to be cut from the text.
        string const *m_source = &m_keyword;  //!< The keyword part being parsed.

        // Checkpoint.
        Phase m_phase = AtName;
        size_t m_pos = 0;
        size_t m_valueCount = 0;
        char m_close = ')';
        char m_wrongClose = '}';
        OpenTokenMemo m_memo;

        // Results so far.
        string m_name;
        std::vector<std::pair<string, string> > m_values;
        bool m_hasArrayUnits = false;
        string m_arrayUnits;
        size_t m_trailing = string::npos;
        size_t m_trailingEnd = 0;
    };

    /**
     * Takes the leading comment lines off a statement text. Returns false when
     * a decision depended on text missing at the end (a block comment that goes
     * on without a closing mark anywhere), so that appended text could change it.
     */
    bool StatementParse::splitLeadingComments(string &text) {
      m_comments.clear();
      bool stable = true;
      size_t start = 0;
      size_t end = text.size();

      ForwardFinder lineFeed(text, "\n");
      ForwardFinder blockClose(text, "*/");
      ForwardFinder blockCloseLine(text, "*/\n");
      ForwardFinder blockOpen(text, "/*");
      auto resetFinders = [&]() {
        lineFeed.reset();
        blockClose.reset();
        blockCloseLine.reset();
        blockOpen.reset();
      };

      size_t longest = 0;
      size_t alignCount = 0;
      size_t alignLength = 0;
      auto addComment = [&](string comment) {
        longest = std::max(longest, comment.size());
        m_comments.push_back(std::move(comment));
      };
      auto begins = [&](char const *prefix) {
        size_t n = std::strlen(prefix);
        return end - start >= n && text.compare(start, n, prefix) == 0;
      };
      auto firstLine = [&]() {
        size_t nl = lineFeed.next(start, end);
        return trimLine(text.substr(start, (nl == string::npos ? end : nl) - start));
      };
      // The text becomes everything after its first line feed, trimmed.
      auto dropFirstLine = [&]() {
        size_t nl = lineFeed.next(start, end);
        if (nl == string::npos) return;
        start = nl + 1;
        while (start < end && isLineBlank(text[start])) start++;
        while (end > start && isLineBlank(text[end - 1])) end--;
      };

      while (lineFeed.next(start, end) != string::npos) {
        size_t startBefore = start;
        size_t countBefore = m_comments.size();
        bool applied = false;
        bool joined = false;

        if (begins("/*")) {
          applied = true;
          while (true) {
            size_t close = blockClose.next(start, end);
            if (close == string::npos) {
              stable = false;
              break;
            }
            if (blockCloseLine.next(start, end) == string::npos) {
              text.insert(close + 2, 1, '\n');
              end++;
              resetFinders();
            }
            string comment = firstLine();
            string original = comment;
            if (!startsWith(comment, "/*")) {
              comment = "/* " + comment;
            }
            else if (comment.size() < 3 || !startsWith(comment, "/* ")) {
              comment.replace(0, 2, "/* ");
            }
            bool goesOn = false;
            if (original.size() < 2 || !endsWith(original, "*/")) {
              comment += " */";
              goesOn = true;
            }
            else if (original.size() < 3 || !endsWith(original, " */")) {
              comment.replace(comment.size() - 2, 2, " */");
            }
            addComment(comment);
            dropFirstLine();
            if (!goesOn && !begins("/*")) break;
          }
          alignCount = m_comments.size();
          alignLength = longest;
        }

        if (begins("#") || begins("//")) {
          applied = true;
          addComment(firstLine());
          dropFirstLine();
        }

        if (!applied) {
          if (blockOpen.next(start, end) != string::npos &&
              blockClose.next(start, end) != string::npos) {
            size_t nl = lineFeed.next(start, end);
            string joinedText = trimLine(text.substr(start, nl - start)) + " " +
                                trimLine(text.substr(nl + 1, end - nl - 1));
            text = joinedText;
            start = 0;
            end = text.size();
            resetFinders();
            joined = true;
          }
          else {
            throw pvlError("Expected a comment but found [" + text.substr(start, end - start) + "]",
                           __LINE__);
          }
        }

        // A text that begins with a block comment opening but holds no closing
        // mark gives no comment to take: it cannot be a statement.
        if (!joined && start == startBefore && m_comments.size() == countBefore) {
          throw pvlError("Expected a comment but found [" + text.substr(start, end - start) + "]",
                         __LINE__);
        }
      }

      // Block comments line their closing marks up with the longest comment
      // present when the last block was taken.
      for (size_t i = 0; i < alignCount; i++) {
        string &comment = m_comments[i];
        if (startsWith(comment, "/*") && comment.size() < alignLength) {
          size_t close = comment.rfind("*/");
          if (close != string::npos) comment.insert(close, alignLength - comment.size(), ' ');
        }
      }

      m_start = start;
      m_end = end;
      return stable;
    }

    bool StatementParse::parse() {
      static std::vector<std::pair<char, char> > const noPairs;
      static std::vector<std::pair<char, char> > const arrayPairs = {{'(', ')'}, {'{', '}'}};

      string const &kw = *m_source;
      size_t end = kw.size();
      size_t pos = m_pos;
      bool openQuote = false;
      m_values.resize(m_valueCount);
      m_trailing = string::npos;
      Phase phase = m_phase;

      while (true) {
        switch (phase) {
          case AtName: {
            m_name.clear();
            if (kw.empty()) return false;
            m_name = readStatementToken(kw, pos, end, openQuote, noPairs, &m_memo);
            if (pos >= end) return true;
            if (kw[pos] != '=') {
              throw pvlError("Expected an assignment operator [=], but found [" +
                             string(1, kw[pos]) + "]", __LINE__);
            }
            pos++;
            trimInner(kw, pos, end);
            checkpoint(AtValue, pos);
            if (pos >= end) return false;
            phase = AtValue;
            break;
          }

          case AtValue: {
            trimInner(kw, pos, end);
            if (pos >= end) return false;
            m_hasArrayUnits = false;
            char open = kw[pos];
            if (open != '(' && open != '{') {
              string value = readStatementToken(kw, pos, end, openQuote, noPairs, &m_memo);
              string units;
              if (pos < end && kw[pos] == '<') units = readStatementToken(kw, pos, end, openQuote, noPairs, &m_memo);
              m_values.emplace_back(std::move(value), std::move(units));
              phase = AfterValue;
              break;
            }
            m_close = (open == '(') ? ')' : '}';
            m_wrongClose = (open == '(') ? '}' : ')';
            pos++;
            trimInner(kw, pos, end);
            checkpoint(AtArrayItem, pos);
            phase = AtArrayItem;
            break;
          }

          case AtArrayItem: {
            trimInner(kw, pos, end);
            while (pos < end && kw[pos] != m_close) {
              string value = readStatementToken(kw, pos, end, openQuote, arrayPairs, &m_memo);
              if (pos < end && kw[pos] == m_wrongClose) {
                throw pvlError("Incorrect array close; expected [" + string(1, m_close) +
                               "] but found [" + string(1, m_wrongClose) + "] in keyword named [" +
                               m_name + "]", __LINE__);
              }
              string units;
              if (pos < end && kw[pos] == '<') units = readStatementToken(kw, pos, end, openQuote, noPairs, &m_memo);
              bool comma = false;
              if (pos < end && kw[pos] == ',') {
                pos++;
                trimInner(kw, pos, end);
                comma = true;
              }
              else if (pos >= end) {
                return false;
              }
              bool closing = pos < end && kw[pos] == m_close;
              if (comma && closing) {
                throw pvlError("Unexpected close of keyword-value array", __LINE__);
              }
              if (!comma && !closing) {
                if (openQuote) return false;
                throw pvlError("Found extra data after [" + value + "] in array", __LINE__);
              }
              m_values.emplace_back(std::move(value), std::move(units));
              // After a comma at the very end, what the next line begins with
              // decides about this element (a closing mark would be an error),
              // so the checkpoint stays before it.
              if (pos < end) checkpoint(AtArrayItem, pos);
            }
            if (pos >= end) return false;
            pos++;
            trimInner(kw, pos, end);
            checkpoint(AtArrayUnits, pos);
            phase = AtArrayUnits;
            break;
          }

          case AtArrayUnits: {
            trimInner(kw, pos, end);
            m_hasArrayUnits = false;
            m_arrayUnits.clear();
            if (pos < end && kw[pos] == '<') {
              m_arrayUnits = readStatementToken(kw, pos, end, openQuote, noPairs, &m_memo);
              m_hasArrayUnits = true;
            }
            phase = AfterValue;
            break;
          }

          case AfterValue: {
            if (openQuote) return false;
            // With nothing left the next line could still bring units, so the
            // trailing part is only a checkpoint when text stands there.
            if (pos < end) checkpoint(AtTrailing, pos);
            phase = AtTrailing;
            break;
          }

          case AtTrailing: {
            trimInner(kw, pos, end);
            if (pos < end) {
              bool hash = kw[pos] == '#';
              bool slashes = end - pos >= 2 && kw[pos] == '/' && kw[pos + 1] == '/';
              bool block = end - pos >= 2 && kw[pos] == '/' && kw[pos + 1] == '*';
              if (hash || slashes || block) {
                m_trailing = pos;
                m_trailingEnd = end;
                if (block && !(kw[end - 2] == '*' && kw[end - 1] == '/' && end - pos >= 2)) {
                  return false;
                }
                pos = end;
              }
            }
            if (pos < end) {
              throw pvlError("Keyword has extraneous data [" + kw.substr(pos, end - pos) +
                             "] at the end", __LINE__);
            }
            return true;
          }
        }
      }
    }

    /**
     * Bytes the line reader looks at one by one: the line feed, the slash and
     * star of comment marks and NUL. Every other byte is simply kept; bytes
     * above 0x7F are for the statement's parse to judge, as they may stand
     * in quoted values and comments.
     */
    struct LineStops {
      bool stop[256];
      LineStops() {
        for (int c = 0; c < 256; c++) stop[c] = (c == 0 || c == '\n' || c == '/' || c == '*');
      }
    };
    const LineStops kLineStops;

    //! Trims line blanks from both ends of a text in place.
    void trimLineInPlace(string &text) {
      size_t e = text.size();
      while (e > 0 && isLineBlank(text[e - 1])) e--;
      text.erase(e);
      size_t b = 0;
      while (b < text.size() && isLineBlank(text[b])) b++;
      text.erase(0, b);
    }

    /**
     * The work of PvlKeyword::ReadLine into a text the caller keeps, so that
     * its memory serves line after line.
     */
    void readLineInto(std::istream &is, bool insideComment, string &line) {
      line.clear();
      std::streambuf *buf = is.rdbuf();
      if (!buf) {
        is.setstate(std::ios::badbit);
        return;
      }

      typedef std::char_traits<char> traits;
      while (is.good() && line.empty()) {
        // Bytes gather in a small block that joins the line when it is full.
        char block[256];
        size_t used = 0;
        int previous = -1;
        while (true) {
          int c = buf->sbumpc();
          if (c == traits::eof()) {
            line.append(block, used);
            is.setstate(std::ios::eofbit | std::ios::failbit);
            trimLineInPlace(line);
            return;
          }
          if (kLineStops.stop[c]) {
            if (c == 0) {
              // Move to the end and read there, so the stream stands at its end, failed.
              line.append(block, used);
              is.seekg(0, std::ios::end);
              is.setstate(std::ios::eofbit | std::ios::failbit);
              trimLineInPlace(line);
              return;
            }
            block[used++] = static_cast<char>(c);
            if (c == '\n') break;
            // A block comment that closes ends the line; one that opens makes
            // its closing mark end it.
            if (c == '/' && previous == '*' && insideComment) break;
            if (c == '*' && previous == '/') insideComment = true;
          }
          else {
            block[used++] = static_cast<char>(c);
          }
          previous = c;
          if (used == sizeof(block)) {
            line.append(block, used);
            used = 0;
          }
        }
        line.append(block, used);
        trimLineInPlace(line);

        while (is.good()) {
          int c = buf->sgetc();
          if (c == traits::eof()) {
            is.setstate(std::ios::eofbit);
            break;
          }
          if (c != ' ' && c != '\r' && c != '\n') break;
          buf->sbumpc();
        }
      }
    }

    //! The working memory of the keyword reader.
    struct ReadScratch {
      string text;
      string line;
      StatementParse parse;
      std::vector<string> comments;
      string name;
      std::vector<std::pair<string, string> > values;
      std::vector<std::pair<std::string_view, std::string_view> > views;
    };

    /**
     * Holds a reader's working memory for one statement: empty at the start,
     * and, when it is the thread's own, marked as in use until the statement
     * is read. Memory grown by an unusually long statement is let go.
     */
    class ScratchClaim {
      public:
        ScratchClaim(ReadScratch &scratch, bool *busy) : m_scratch(scratch), m_busy(busy) {
          if (m_busy) *m_busy = true;
          clear();
        }
        ~ScratchClaim() {
          clear();
          const size_t kept = 1 << 16;
          if (m_scratch.text.capacity() > kept) string().swap(m_scratch.text);
          if (m_scratch.line.capacity() > kept) string().swap(m_scratch.line);
          if (m_scratch.values.capacity() > kept / 64) {
            std::vector<std::pair<string, string> >().swap(m_scratch.values);
            std::vector<std::pair<std::string_view, std::string_view> >().swap(m_scratch.views);
          }
          if (m_busy) *m_busy = false;
        }
        ScratchClaim(ScratchClaim const &) = delete;
        ScratchClaim &operator=(ScratchClaim const &) = delete;

      private:
        void clear() {
          m_scratch.text.clear();
          m_scratch.line.clear();
          m_scratch.comments.clear();
          m_scratch.name.clear();
          m_scratch.values.clear();
        }

        ReadScratch &m_scratch;
        bool *m_busy;
    };

    /**
     * Block comment text of a line: up to its closing mark, which ends the
     * block, or the whole line while the block goes on.
     */
    string blockCommentText(string const &text, bool &insideBlock) {
      if (text.find("/*") != string::npos) {
        throw pvlError("Cannot have ['/*'] inside a multi-line comment", __LINE__);
      }
      size_t close = text.find("*/");
      if (close != string::npos) {
        insideBlock = false;
        return trimLine(text.substr(0, close)) + " */";
      }
      insideBlock = true;
      return text;
    }
  }


  // ------------------------------------------------------------ the storage

  //! The values and their units as lists.
  struct PvlKeyword::Values {
    std::vector<iString> list;
    //! One unit per value once any value has a unit; null before that.
    std::unique_ptr<std::vector<string> > units;
  };

  //! Comment lines and the values as lists of their own, once they are needed.
  struct PvlKeyword::Extra {
    std::unique_ptr<std::vector<string> > comments;  //!< Null until the first comment.
    std::atomic<Values *> values{nullptr};           //!< Null while the values are packed.
    ~Extra() { delete values.load(std::memory_order_relaxed); }
  };

  namespace {
    // A packed text is its length (one byte below 255, else 255 and four
    // bytes) and its bytes.
    size_t packedSize(size_t length) { return (length < 255 ? 1 : 5) + length; }

    char *putPacked(char *at, std::string_view text) {
      size_t n = text.size();
      if (n < 255) {
        *at++ = static_cast<char>(n);
      }
      else {
        *at++ = static_cast<char>(255);
        uint32_t n32 = static_cast<uint32_t>(n);
        std::memcpy(at, &n32, 4);
        at += 4;
      }
      if (n) std::memcpy(at, text.data(), n);
      return at + n;
    }

    std::string_view getPacked(char const *&at) { return PvlKeywordAccess::nextPacked(at); }

    //! The bounds of a name trimmed of name blanks; false when a blank stands inside.
    bool trimmedName(std::string_view name, size_t &b, size_t &e) {
      b = 0;
      e = name.size();
      while (b < e && isNameBlank(name[b])) b++;
      while (e > b && isNameBlank(name[e - 1])) e--;
      for (size_t i = b; i < e; i++) {
        if (isNameBlank(name[i])) return false;
      }
      return true;
    }

    iException &blankInName(std::string_view name) {
      return iException::Message(iException::UserError,
          "[" + string(name) + "] is invalid. Keyword name cannot contain whitespace.",
          "PvlKeyword", __LINE__);
    }

    const string c_noText;
  }


  PvlKeyword::Entries::Entries(PvlKeyword const &keyword) {
    Body const *b = keyword.p_body;
    if (!b) return;
    m_size = b->size;
    m_lists = keyword.expanded();
    if (m_lists) {
      m_units = m_lists->units.get();
    }
    else if (b->packed) {
      m_at = reinterpret_cast<char const *>(b + 1) + b->nameLength;
      m_packedUnits = b->packedUnits;
    }
  }


  //! The next value and its unit; false after the last.
  bool PvlKeyword::Entries::next(std::string_view &value, std::string_view &unit) {
    if (m_index >= m_size) return false;
    if (m_lists) {
      value = m_lists->list[static_cast<size_t>(m_index)];
      unit = m_units ? std::string_view((*m_units)[static_cast<size_t>(m_index)])
                     : std::string_view();
    }
    else {
      value = getPacked(m_at);
      unit = m_packedUnits ? getPacked(m_at) : std::string_view();
    }
    m_index++;
    return true;
  }




  bool PvlKeywordAccess::packedValues(PvlKeyword const &keyword, char const *&at, bool &units) {
    PvlKeyword::Body const *b = keyword.p_body;
    if (!b || !b->packed || keyword.expanded()) return false;
    at = reinterpret_cast<char const *>(b + 1) + b->nameLength;
    units = b->packedUnits;
    return true;
  }


  size_t PvlKeywordAccess::packedBytes(PvlKeyword const &keyword) {
    PvlKeyword::Body const *b = keyword.p_body;
    if (!b || !b->packed || keyword.expanded()) return 0;
    PvlKeyword::Entries entries(keyword);
    std::string_view value, unit;
    char const *start = reinterpret_cast<char const *>(b + 1) + b->nameLength;
    char const *end = start;
    while (entries.next(value, unit)) {
      end = entries.hasUnits() ? unit.data() + unit.size() : value.data() + value.size();
    }
    return static_cast<size_t>(end - start);
  }


  //! A body with room for tail bytes after it, with the values of a new keyword.
  PvlKeyword::Body *PvlKeyword::allocate(size_t tail) {
    void *memory = ::operator new(sizeof(Body) + tail);
    Body *b = ::new (memory) Body();
    b->formatter = nullptr;
    b->extra.store(nullptr, std::memory_order_relaxed);
    b->width = 0;
    b->indent = 0;
    b->size = 0;
    b->nameLength = 0;
    b->packedUnits = 0;
    b->packed = 0;
    return b;
  }


  void PvlKeyword::destroy(Body *b) {
    if (!b) return;
    delete b->extra.load(std::memory_order_relaxed);
    b->~Body();
    ::operator delete(static_cast<void *>(b));
  }


  //! The body, made when the keyword has none.
  PvlKeyword::Body &PvlKeyword::body() {
    if (!p_body) p_body = allocate(0);
    return *p_body;
  }


  void PvlKeyword::release() {
    destroy(p_body);
    p_body = nullptr;
  }


  PvlKeyword::Extra *PvlKeyword::extra() const {
    return p_body ? p_body->extra.load(std::memory_order_acquire) : nullptr;
  }


  namespace {
    /**
     * What an atomic slot holds, made and stored first when it holds nothing.
     * Only the keyword's one writer calls this; readers load with acquire.
     */
    template <class T>
    T &heldOrMade(std::atomic<T *> &slot) {
      T *held = slot.load(std::memory_order_relaxed);
      if (!held) {
        held = new T();
        slot.store(held, std::memory_order_release);
      }
      return *held;
    }
  }


  PvlKeyword::Extra &PvlKeyword::extraForWrite() {
    return heldOrMade(body().extra);
  }


  //! The value lists, null while the values are packed or there are none.
  PvlKeyword::Values *PvlKeyword::expanded() const {
    Extra *e = extra();
    return e ? e->values.load(std::memory_order_acquire) : nullptr;
  }


  /**
   * The value lists made from the packed values for a reader that needs
   * references to them. Readers on several threads may ask at once; the
   * lists of the first one stay.
   */
  PvlKeyword::Values &PvlKeyword::expandedForRead() const {
    if (Values *lists = expanded()) return *lists;

    std::unique_ptr<Values> made(new Values());
    Entries entries(*this);
    made->list.reserve(static_cast<size_t>(entries.size()));
    if (entries.hasUnits()) made->units.reset(new std::vector<string>());
    if (made->units) made->units->reserve(static_cast<size_t>(entries.size()));
    std::string_view value, unit;
    while (entries.next(value, unit)) {
      made->list.emplace_back(string(value));
      if (made->units) made->units->emplace_back(unit);
    }

    Extra *e = p_body->extra.load(std::memory_order_acquire);
    if (!e) {
      Extra *fresh = new Extra();
      if (p_body->extra.compare_exchange_strong(e, fresh, std::memory_order_acq_rel)) {
        e = fresh;
      }
      else {
        delete fresh;
      }
    }
    Values *expected = nullptr;
    if (e->values.compare_exchange_strong(expected, made.get(), std::memory_order_acq_rel)) {
      return *made.release();
    }
    return *expected;
  }


  /**
   * The value lists for a change of the values: packed values move into
   * them, and the packed bytes are let go.
   */
  PvlKeyword::Values &PvlKeyword::values() {
    Body &b = body();
    if (b.packed) {
      Values &lists = expandedForRead();
      // A body without the packed bytes.
      Body *smaller = allocate(b.nameLength);
      smaller->formatter = b.formatter;
      smaller->extra.store(b.extra.exchange(nullptr), std::memory_order_relaxed);
      smaller->width = b.width;
      smaller->indent = b.indent;
      smaller->size = b.size;
      smaller->nameLength = b.nameLength;
      std::memcpy(reinterpret_cast<char *>(smaller + 1), p_body + 1, b.nameLength);
      destroy(p_body);
      p_body = smaller;
      return lists;
    }
    return heldOrMade(extraForWrite().values);
  }


  std::string_view PvlKeyword::nameView() const {
    if (!p_body) return std::string_view();
    return std::string_view(reinterpret_cast<char const *>(p_body + 1), p_body->nameLength);
  }


  //! Value i (an index below the size) without a copy.
  std::string_view PvlKeyword::textAt(int index) const {
    if (Values *lists = expanded()) return lists->list[static_cast<size_t>(index)];
    if (p_body->size > 16) return expandedForRead().list[static_cast<size_t>(index)];
    Entries entries(*this);
    std::string_view value, unit;
    for (int i = 0; i <= index; i++) entries.next(value, unit);
    return value;
  }


  bool PvlKeyword::hasUnits() const {
    if (!p_body) return false;
    if (Values *lists = expanded()) return lists->units != nullptr;
    return p_body->packed && p_body->packedUnits;
  }


  //! The unit of value i (an index below the size while a units list exists).
  std::string_view PvlKeyword::unitAt(int index) const {
    if (!hasUnits()) return std::string_view();
    if (Values *lists = expanded()) return (*lists->units)[static_cast<size_t>(index)];
    if (p_body->size > 16) return (*expandedForRead().units)[static_cast<size_t>(index)];
    Entries entries(*this);
    std::string_view value, unit;
    for (int i = 0; i <= index; i++) entries.next(value, unit);
    return unit;
  }


  /**
   * Makes the keyword what the reader read: the name (trimmed and checked as
   * SetName() does) and the values with their units, packed after it; a units
   * list exists when any unit is not empty. The keyword must be new.
   */
  void PvlKeyword::assignRead(std::string_view name,
                              std::pair<std::string_view, std::string_view> const *values,
                              size_t count) {
    size_t b, e;
    if (!trimmedName(name, b, e)) throw blankInName(name);
    name = name.substr(b, e - b);

    bool units = false;
    for (size_t i = 0; i < count && !units; i++) units = !values[i].second.empty();
    size_t tail = name.size();
    for (size_t i = 0; i < count; i++) {
      tail += packedSize(values[i].first.size());
      if (units) tail += packedSize(values[i].second.size());
    }

    release();
    Body *made = allocate(tail);
    made->nameLength = static_cast<unsigned>(name.size());
    made->size = static_cast<int>(count);
    made->packed = count > 0;
    made->packedUnits = units;
    char *at = reinterpret_cast<char *>(made + 1);
    if (!name.empty()) std::memcpy(at, name.data(), name.size());
    at += name.size();
    for (size_t i = 0; i < count; i++) {
      at = putPacked(at, values[i].first);
      if (units) at = putPacked(at, values[i].second);
    }
    p_body = made;
  }


  //! An unnamed keyword without values, units or comments.
  PvlKeyword::PvlKeyword() : p_body(nullptr) {
  }


  //! A keyword with the given name and no values.
  PvlKeyword::PvlKeyword(std::string const &name) : p_body(nullptr) {
    SetName(name);
  }


  //! A keyword with a name and one value; an empty unit means none.
  PvlKeyword::PvlKeyword(std::string const &name, iString value, std::string unit)
      : p_body(nullptr) {
    SetName(name);
    AddValue(std::move(value), std::move(unit));
  }


  PvlKeyword::PvlKeyword(PvlKeyword const &other) : p_body(nullptr) {
    *this = other;
  }


  //! Takes the other keyword's contents; the other is left unnamed and empty.
  PvlKeyword::PvlKeyword(PvlKeyword &&other) noexcept : p_body(other.p_body) {
    other.p_body = nullptr;
  }


  PvlKeyword::~PvlKeyword() {
    destroy(p_body);
  }


  //! Takes the other keyword's contents; the other is left unnamed and empty.
  PvlKeyword &PvlKeyword::operator=(PvlKeyword &&other) noexcept {
    if (this == &other) return *this;
    destroy(p_body);
    p_body = other.p_body;
    other.p_body = nullptr;
    return *this;
  }


  //! Resets the keyword to a new, unnamed one.
  void PvlKeyword::Init() {
    release();
  }


  /**
   * Copies everything from another keyword; the formatter is shared, not
   * copied. Assigning a keyword to itself changes nothing.
   */
  PvlKeyword &PvlKeyword::operator=(PvlKeyword const &other) {
    if (this == &other) return *this;
    Body const *source = other.p_body;
    if (!source) {
      release();
      return *this;
    }

    // The copy holds the values packed, in one allocation with its name:
    // packed values are copied as they are, lists are packed. Lists without
    // values (a units list given before any value) are copied as lists.
    Values const *lists = other.expanded();
    const bool packLists = lists && !lists->list.empty();
    size_t packedBytes = 0;
    if (packLists) {
      for (size_t i = 0; i < lists->list.size(); i++) {
        packedBytes += packedSize(lists->list[i].size());
        if (lists->units) packedBytes += packedSize((*lists->units)[i].size());
      }
    }
    else {
      packedBytes = PvlKeywordAccess::packedBytes(other);
    }

    Body *made = allocate(source->nameLength + packedBytes);
    made->formatter = source->formatter;
    made->width = source->width;
    made->indent = source->indent;
    made->size = source->size;
    made->nameLength = source->nameLength;
    char *at = reinterpret_cast<char *>(made + 1);
    if (packLists) {
      made->packed = 1;
      made->packedUnits = lists->units != nullptr;
      std::memcpy(at, source + 1, source->nameLength);
      at += source->nameLength;
      for (size_t i = 0; i < lists->list.size(); i++) {
        at = putPacked(at, lists->list[i]);
        if (lists->units) at = putPacked(at, (*lists->units)[i]);
      }
    }
    else {
      made->packed = packedBytes > 0;
      made->packedUnits = made->packed && source->packedUnits;
      std::memcpy(at, source + 1, source->nameLength + packedBytes);
    }

    std::unique_ptr<Extra> extraCopy;
    Extra const *sourceExtra = other.extra();
    if (sourceExtra && (sourceExtra->comments || (lists && !packLists))) {
      extraCopy.reset(new Extra());
      if (sourceExtra->comments) {
        extraCopy->comments.reset(new std::vector<string>(*sourceExtra->comments));
      }
      if (lists && !packLists) {
        std::unique_ptr<Values> copied(new Values());
        if (lists->units) copied->units.reset(new std::vector<string>(*lists->units));
        extraCopy->values.store(copied.release(), std::memory_order_relaxed);
      }
    }
    made->extra.store(extraCopy.release(), std::memory_order_relaxed);

    destroy(p_body);
    p_body = made;
    return *this;
  }


  //! Replaces the values by one value without a unit.
  PvlKeyword &PvlKeyword::operator=(iString value) {
    Clear();
    AddValue(std::move(value), "");
    return *this;
  }


  //! Appends a value without a unit.
  PvlKeyword &PvlKeyword::operator+=(iString value) {
    AddValue(std::move(value), "");
    return *this;
  }


  /**
   * Replaces the values by the rows of a sequence: each row becomes one value
   * "(a, b, ...)", with elements that hold a space between double quotes.
   */
  PvlKeyword &PvlKeyword::operator=(PvlSequence &seq) {
    Clear();
    for (int i = 0; i < seq.Size(); i++) {
      std::vector<iString> const &row = seq[i];
      string value = "(";
      for (size_t j = 0; j < row.size(); j++) {
        if (j > 0) value += ", ";
        if (row[j].find(' ') != string::npos) {
          value += "\"" + row[j] + "\"";
        }
        else {
          value += row[j];
        }
      }
      value += ")";
      AddValue(value, "");
    }
    return *this;
  }


  bool PvlKeyword::operator==(PvlKeyword const &other) const {
    std::string_view a = nameView(), b = other.nameView();
    if (a.empty() && b.empty()) return true;
    if (a.empty() || b.empty()) return false;
    return namesEqual(a, b);
  }


  /**
   * Sets the name, trimmed of white space at both ends. A name that is empty
   * after trimming makes the keyword unnamed; white space inside the name is a
   * USER error that leaves the old name.
   */
  void PvlKeyword::SetName(std::string const &name) {
    size_t b, e;
    if (!trimmedName(name, b, e)) throw blankInName(name);
    size_t length = e - b;
    if (!p_body && length == 0) return;
    Body &old = body();
    if (old.nameLength == length) {
      if (length) std::memcpy(reinterpret_cast<char *>(p_body + 1), name.data() + b, length);
      return;
    }

    // The name stands before the packed values: the body is made anew.
    char const *oldTail = reinterpret_cast<char const *>(p_body + 1);
    const size_t rest = PvlKeywordAccess::packedBytes(*this);
    Body *made = allocate(length + rest);
    made->formatter = old.formatter;
    made->extra.store(old.extra.exchange(nullptr), std::memory_order_relaxed);
    made->width = old.width;
    made->indent = old.indent;
    made->size = old.size;
    made->nameLength = static_cast<unsigned>(length);
    made->packed = rest > 0 ? old.packed : 0;
    made->packedUnits = rest > 0 ? old.packedUnits : 0;
    char *at = reinterpret_cast<char *>(made + 1);
    if (length) std::memcpy(at, name.data() + b, length);
    if (rest) std::memcpy(at + length, oldTail + old.nameLength, rest);
    destroy(p_body);
    p_body = made;
  }


  //! Replaces the values by one value with its unit.
  void PvlKeyword::SetValue(iString value, std::string unit) {
    Clear();
    AddValue(std::move(value), std::move(unit));
  }


  /**
   * Appends a value and its unit. The units list, once it exists, keeps one
   * entry per value, empty for values without a unit.
   */
  void PvlKeyword::AddValue(iString value, std::string unit) {
    if (Size() == 0) {
      // A first value is packed after the name, in the keyword's one allocation.
      Values *old = expanded();
      bool unitsList = !unit.empty() || (old && old->units);
      std::string_view name = nameView();
      size_t tail = name.size() + packedSize(value.size()) +
                    (unitsList ? packedSize(unit.size()) : 0);
      Body *made = allocate(tail);
      if (p_body) {
        made->formatter = p_body->formatter;
        made->width = p_body->width;
        made->indent = p_body->indent;
        Extra *e = p_body->extra.exchange(nullptr);
        if (e) delete e->values.exchange(nullptr);
        made->extra.store(e, std::memory_order_relaxed);
      }
      made->nameLength = static_cast<unsigned>(name.size());
      made->size = 1;
      made->packed = 1;
      made->packedUnits = unitsList;
      char *at = reinterpret_cast<char *>(made + 1);
      if (!name.empty()) std::memcpy(at, name.data(), name.size());
      at += name.size();
      at = putPacked(at, value);
      if (unitsList) putPacked(at, unit);
      destroy(p_body);
      p_body = made;
      return;
    }

    Values &lists = values();
    lists.list.push_back(std::move(value));
    p_body->size = static_cast<int>(lists.list.size());

    if (!unit.empty()) {
      fitUnits();
      lists.units->back() = std::move(unit);
    }
    else if (lists.units) {
      lists.units->resize(lists.list.size());
    }
  }


  //! Makes the units list exist with exactly one entry per value.
  void PvlKeyword::fitUnits() {
    Values &lists = values();
    if (!lists.units) lists.units.reset(new std::vector<string>());
    lists.units->resize(lists.list.size());
  }


  //! Removes all values and the units; name, comments, width and indent stay.
  void PvlKeyword::Clear() {
    if (!p_body) return;
    if (p_body->packed) values();
    if (Values *lists = expanded()) {
      lists->list.clear();
      lists->units.reset();
    }
    p_body->size = 0;
  }


  iString &PvlKeyword::valueAt(int index) {
    return values().list[static_cast<size_t>(index)];
  }


  iString const &PvlKeyword::valueAt(int index) const {
    return expandedForRead().list[static_cast<size_t>(index)];
  }


  //! Value i, modifiable.
  iString &PvlKeyword::operator[](int index) {
    if (index < 0 || index >= Size()) {
      throw iException::Message(iException::ProgrammerError,
          Message::ArraySubscriptNotInRange(index) + "for Keyword [" + Name() + "]",
          "PvlKeyword", __LINE__);
    }
    return valueAt(index);
  }


  //! Value i.
  iString const &PvlKeyword::operator[](int index) const {
    if (index < 0 || index >= Size()) {
      throw iException::Message(iException::ProgrammerError,
          Message::ArraySubscriptNotInRange(index), "PvlKeyword", __LINE__);
    }
    return valueAt(index);
  }


  /**
   * Whether value i counts as null: NULL, an empty text, or two quote marks,
   * compared as names are. A keyword without values is null at every index.
   */
  bool PvlKeyword::IsNull(int index) const {
    if (Size() == 0) return true;
    if (index < 0 || index >= Size()) (*this)[index];  // raises the range error
    std::string_view value = textAt(index);
    return namesEqual(value, "NULL") || namesEqual(value, "") ||
           namesEqual(value, "\"\"") || namesEqual(value, "''");
  }


  //! Whether value i equals the text by the name comparison rule.
  bool PvlKeyword::IsEquivalent(std::string const &text, int index) const {
    if (index < 0 || index >= Size()) (*this)[index];  // raises the range error
    return namesEqual(textAt(index), text);
  }


  //! Gives every current value the same unit.
  void PvlKeyword::SetUnits(iString const &units) {
    Values &lists = values();
    if (!lists.units) lists.units.reset(new std::vector<string>());
    lists.units->assign(lists.list.size(), units);
  }


  //! Gives a unit to the first value that equals the given text exactly.
  void PvlKeyword::SetUnits(iString const &value, iString const &units) {
    int found = -1;
    {
      Entries entries(*this);
      std::string_view text, unit;
      for (int i = 0; entries.next(text, unit); i++) {
        if (text == std::string_view(value)) {
          found = i;
          break;
        }
      }
    }
    if (found < 0) {
      throw iException::Message(iException::ProgrammerError,
          "PvlKeyword::SetUnits called with value [" + value +
          "] which does not exist in this Keyword", "PvlKeyword", __LINE__);
    }
    fitUnits();
    (*values().units)[static_cast<size_t>(found)] = units;
  }


  //! The unit of value i; "" for every index while no value has a unit.
  std::string PvlKeyword::Unit(int index) const {
    if (!hasUnits()) return "";
    if (index < 0 || index >= Size()) {
      throw iException::Message(iException::ProgrammerError,
          Message::ArraySubscriptNotInRange(index), "PvlKeyword", __LINE__);
    }
    return string(unitAt(index));
  }


  /**
   * Adds one comment line. Lines that begin with a marker of their own (a hash,
   * slash-star or two slashes) are kept as they are; other texts are given "# "
   * in front, and an empty text becomes "#".
   */
  void PvlKeyword::AddComment(std::string const &comment) {
    Extra &e = extraForWrite();
    if (!e.comments) e.comments.reset(new std::vector<string>());
    std::vector<string> &comments = *e.comments;
    if (comment.empty()) {
      comments.push_back("#");
    }
    else if (comment[0] == '#') {
      comments.push_back(comment);
    }
    else if (comment.size() == 1) {
      comments.push_back("# " + comment);
    }
    else if (startsWith(comment, "/*") || startsWith(comment, "//")) {
      comments.push_back(comment);
    }
    else {
      comments.push_back("# " + comment);
    }
  }


  void PvlKeyword::AddComments(std::vector<std::string> const &comments) {
    for (string const &comment : comments) AddComment(comment);
  }


  /**
   * Adds a long text as comment lines of at most 71 characters, broken at
   * single spaces. A word longer than a line stands on a line of its own.
   */
  void PvlKeyword::AddCommentWrapped(std::string const &comment) {
    string remaining = comment;
    auto nextPiece = [&remaining]() {
      size_t space = remaining.find(' ');
      string piece;
      if (space == string::npos) {
        piece = remaining;
        remaining.clear();
      }
      else {
        piece = remaining.substr(0, space);
        remaining.erase(0, space + 1);
      }
      return piece;
    };

    string pending = nextPiece();
    while (!remaining.empty()) {
      string line = pending;
      string piece = nextPiece();
      while (!piece.empty() && line.size() + 1 + piece.size() <= 71) {
        line += " " + piece;
        piece = nextPiece();
      }
      AddComment(line);
      pending = piece;
    }
    if (!pending.empty()) AddComment(pending);
  }


  //! The number of comment lines.
  int PvlKeyword::Comments() const {
    Extra const *e = extra();
    return (e && e->comments) ? static_cast<int>(e->comments->size()) : 0;
  }


  //! Comment line i; "" for every index while there are no comments.
  std::string PvlKeyword::Comment(int index) const {
    Extra const *e = extra();
    if (!e || !e->comments) return "";
    if (index < 0 || index >= static_cast<int>(e->comments->size())) {
      throw iException::Message(iException::ProgrammerError,
          Message::ArraySubscriptNotInRange(index), "PvlKeyword", __LINE__);
    }
    return (*e->comments)[static_cast<size_t>(index)];
  }


  void PvlKeyword::ClearComments() {
    if (Extra *e = extra()) e->comments.reset();
  }


  //! Value 0 as a Qt string.
  PvlKeyword::operator QString() const {
    if (Size() == 0) (*this)[0];  // raises the range error
    std::string_view value = textAt(0);
    return QString::fromLatin1(value.data(), static_cast<int>(value.size()));
  }


  /**
   * The PVL name comparison: case, blanks, underscores and the controls
   * newline, carriage return, tab, form feed, vertical tab and backspace do
   * not count.
   */
  bool PvlKeyword::StringEqual(std::string const &a, std::string const &b) {
    return namesEqual(a, b);
  }


  //! The upper-case underscore form of a name: SpacecraftName gives SPACECRAFT_NAME.
  std::string PvlKeyword::ToPvl(std::string const &name) const {
    string out;
    bool lowerSeen = false;
    for (char c : name) {
      if (lowerSeen && isUpper(c)) out += '_';
      if (c == '_') {
        out += '_';
        lowerSeen = false;
      }
      else {
        out += upper(c);
        if (isLower(c)) lowerSeen = true;
      }
    }
    return out;
  }


  //! The capitalised-words form of a name: SPACECRAFT_NAME gives SpacecraftName.
  std::string PvlKeyword::ToIPvl(std::string const &name) const {
    string out;
    bool capitalise = true;
    bool lowerSeen = true;
    for (char c : name) {
      if (lowerSeen && isUpper(c)) capitalise = true;
      if (c == '_') {
        capitalise = true;
      }
      else if (capitalise) {
        out += upper(c);
        capitalise = false;
        lowerSeen = false;
      }
      else {
        out += lower(c);
        if (isLower(c)) lowerSeen = true;
      }
    }
    return out;
  }


  std::string PvlKeyword::Reform(std::string const &name) const {
    return ToPvl(name);
  }


  /**
   * Reads the next non-empty line, trimmed of blanks. A NUL byte ends the
   * input, as the end of the stream does (a cube's label area is filled with
   * them); bytes above 0x7F stay in the line, for the statement's parse to
   * take in quotes and comments and refuse elsewhere. A block comment
   * that closes ends its line right after the closing mark.
   */
  std::string PvlKeyword::ReadLine(std::istream &is, bool insideComment) {
    string line;
    readLineInto(is, insideComment, line);
    return line;
  }


  /**
   * Parses the text of one statement into its comment lines, name and values
   * with units. Returns true when the statement is complete and false when it
   * needs more lines; text that cannot be a statement raises a PVL error.
   */
  bool PvlKeyword::ReadCleanKeyword(std::string keyword,
                                    std::vector<std::string> &keywordComments,
                                    std::string &keywordName,
                                    std::vector<std::pair<std::string, std::string> > &keywordValue) {
    keywordComments.clear();
    keywordName.clear();
    keywordValue.clear();
    if (keyword.empty()) return false;

    StatementParse parse;
    parse.prepare(keyword);
    bool complete = false;
    try {
      complete = parse.parse();
    }
    catch (...) {
      parse.results(keywordComments, keywordName, keywordValue);
      throw;
    }
    parse.results(keywordComments, keywordName, keywordValue);
    return complete;
  }


  /**
   * Cuts the first token (a name, value or unit) from the front of a text.
   * Quoted and bracketed tokens lose their delimiters, except those opened by
   * one of the given pairs, which keep them. A delimiter that is not closed
   * sets the flag and leaves the text as it was.
   */
  std::string PvlKeyword::ReadValue(std::string &keyword, bool &quoteProblem,
                                    std::vector<std::pair<char, char> > const &otherDelimiters) {
    size_t pos = 0;
    size_t end = keyword.size();
    string token = readToken(keyword, pos, end, quoteProblem, otherDelimiters, nullptr);
    keyword = keyword.substr(pos, end - pos);
    return token;
  }


  std::string PvlKeyword::ReadValue(std::string &keyword, bool &quoteProblem) {
    return ReadValue(keyword, quoteProblem, std::vector<std::pair<char, char> >());
  }


  namespace {
    //! The get area of any stream buffer, through its protected members.
    struct GetArea : public std::streambuf {
      static char *current(std::streambuf *b) { return (b->*&GetArea::gptr)(); }
      static char *end(std::streambuf *b) { return (b->*&GetArea::egptr)(); }
      static void advance(std::streambuf *b, int n) { (b->*&GetArea::gbump)(n); }
    };

    /**
     * The bytes of a plain statement line: ordinary bytes, the bytes that
     * end an undelimited token, and those that the plain reader leaves to
     * the full one (controls but the tab, bytes above 0x7E and the marks of
     * comments).
     */
    enum PlainClass : unsigned char { Ordinary = 0, Stop = 1, Unplain = 2 };
    struct PlainClasses {
      unsigned char of[256];
      PlainClasses() {
        for (int c = 0; c < 256; c++) {
          if ((c < 0x20 && c != '\t') || c > 0x7E || c == '#' || c == '/' || c == '*') {
            of[c] = Unplain;
          }
          else if (std::strchr(")}, \t<=", c) && c != 0) {
            of[c] = Stop;
          }
          else {
            of[c] = Ordinary;
          }
        }
      }
    };
    const PlainClasses kPlain;

    inline unsigned char plainClass(char c) { return kPlain.of[static_cast<unsigned char>(c)]; }

    /**
     * Reads a statement that is plain on its lines in the stream buffer:
     * complete lines without comments, quotes that close, units, and
     * arrays whose lines end at an element's boundary. Every statement it
     * takes reads as the full reader would read it; anything else (and a
     * statement whose lines or following blanks reach the end of the
     * buffered bytes) it leaves untouched and returns false.
     */
    class PlainStatement {
      public:
        explicit PlainStatement(std::streambuf *buf)
            : m_buf(buf), m_start(GetArea::current(buf)), m_limit(GetArea::end(buf)) {}

        bool read(std::vector<std::pair<std::string_view, std::string_view> > &values,
                  std::string_view &name) {
          values.clear();
          if (!m_start || m_start >= m_limit) return false;
          m_next = m_start;
          if (!nextLine()) return false;

          // The name.
          if (plainClass(*m_pos) == Stop || *m_pos == '"' || *m_pos == '\'' ||
              *m_pos == '(' || *m_pos == '{') {
            return false;
          }
          char const *begin = m_pos;
          while (m_pos < m_end && plainClass(*m_pos) != Stop) m_pos++;
          name = std::string_view(begin, static_cast<size_t>(m_pos - begin));
          trim();
          if (m_pos < m_end) {
            if (*m_pos != '=') return false;
            m_pos++;
            trim();
            if (m_pos >= m_end) return false;
            if (*m_pos == '(' || *m_pos == '{') {
              if (!readArray(values)) return false;
            }
            else {
              std::string_view value, unit;
              if (!token(value) || !units(unit)) return false;
              values.emplace_back(value, unit);
            }
            if (m_pos < m_end) return false;
          }

          // What follows: blanks, then the next statement, which must not
          // bring units for this one.
          char const *after = m_next;
          while (after < m_limit && (*after == ' ' || *after == '\r' || *after == '\n')) after++;
          if (after >= m_limit) return false;
          if (!values.empty() && *after == '<') return false;
          GetArea::advance(m_buf, static_cast<int>(after - m_start));
          return true;
        }

      private:
        //! The next line of the buffer, trimmed; false when it is not plain.
        bool nextLine() {
          char const *line = m_next;
          while (line < m_limit && (*line == ' ' || *line == '\r' || *line == '\n')) line++;
          char const *feed = static_cast<char const *>(
              std::memchr(line, '\n', static_cast<size_t>(m_limit - line)));
          if (!feed) return false;
          m_next = feed + 1;
          char const *b = line, *e = feed;
          while (b < e && isLineBlank(*b)) b++;
          while (e > b && isLineBlank(e[-1])) e--;
          if (b == e || e[-1] == '-') return false;
          for (char const *c = b; c < e; c++) {
            if (plainClass(*c) == Unplain) return false;
          }
          m_pos = b;
          m_end = e;
          return true;
        }

        void trim() {
          while (m_pos < m_end && isInnerBlank(*m_pos)) m_pos++;
        }

        //! A value token, quoted or undelimited, and the blanks after it.
        bool token(std::string_view &value) {
          char first = *m_pos;
          if (first == '"' || first == '\'') {
            char const *close = static_cast<char const *>(
                std::memchr(m_pos + 1, first, static_cast<size_t>(m_end - m_pos - 1)));
            if (!close) return false;
            value = std::string_view(m_pos + 1, static_cast<size_t>(close - m_pos - 1));
            m_pos = close + 1;
          }
          else {
            if (first == '<' || first == '(' || first == '{') return false;
            char const *begin = m_pos;
            while (m_pos < m_end && plainClass(*m_pos) != Stop) m_pos++;
            value = std::string_view(begin, static_cast<size_t>(m_pos - begin));
          }
          trim();
          return true;
        }

        //! Units in angle brackets when they follow, and the blanks after them.
        bool units(std::string_view &unit) {
          unit = std::string_view();
          if (m_pos >= m_end || *m_pos != '<') return true;
          char const *close = static_cast<char const *>(
              std::memchr(m_pos + 1, '>', static_cast<size_t>(m_end - m_pos - 1)));
          if (!close) return false;
          unit = std::string_view(m_pos + 1, static_cast<size_t>(close - m_pos - 1));
          m_pos = close + 1;
          trim();
          return true;
        }

        bool readArray(std::vector<std::pair<std::string_view, std::string_view> > &values) {
          const char close = (*m_pos == '(') ? ')' : '}';
          const char wrong = (*m_pos == '(') ? '}' : ')';
          m_pos++;
          trim();
          while (true) {
            if (m_pos >= m_end && !nextLine()) return false;
            if (*m_pos == close) break;
            std::string_view value, unit;
            if (!token(value)) return false;
            if (m_pos < m_end && *m_pos == wrong) return false;
            if (!units(unit)) return false;
            bool comma = false;
            if (m_pos < m_end && *m_pos == ',') {
              m_pos++;
              trim();
              comma = true;
              if (m_pos >= m_end && !nextLine()) return false;
            }
            else if (m_pos >= m_end) {
              return false;
            }
            bool closing = *m_pos == close;
            if (comma == closing) return false;
            values.emplace_back(value, unit);
          }
          m_pos++;
          trim();
          std::string_view arrayUnit;
          if (!units(arrayUnit)) return false;
          if (m_pos < m_end) return false;
          for (std::pair<std::string_view, std::string_view> &value : values) {
            if (value.second.empty()) value.second = arrayUnit;
          }
          return true;
        }

        std::streambuf *m_buf;
        char const *m_start;   //!< Where the statement begins.
        char const *m_limit;   //!< The end of the buffered bytes.
        char const *m_next = nullptr;  //!< After the line feed of the current line.
        char const *m_pos = nullptr;   //!< The parse position in the current line.
        char const *m_end = nullptr;   //!< The end of the current line, trimmed.
    };
  }


  /**
   * Reads one keyword statement: the comment lines above it, lines continued
   * by a trailing hyphen or an unfinished value, and a trailing comment. The
   * end of the input reads as an End statement.
   */
  std::istream &operator>>(std::istream &is, PvlKeyword &result) {
    result = PvlKeyword();

    // Most statements are plain lines in the bytes the stream has buffered:
    // they are read from there without copies.
    std::streambuf *buffer = is.rdbuf();
    if (is.good() && buffer && buffer->sgetc() != std::char_traits<char>::eof()) {
      static thread_local std::vector<std::pair<std::string_view, std::string_view> > t_values;
      std::string_view name;
      PlainStatement plain(buffer);
      if (plain.read(t_values, name)) {
        result.assignRead(name, t_values.data(), t_values.size());
        if (t_values.capacity() > 4096) {
          std::vector<std::pair<std::string_view, std::string_view> >().swap(t_values);
        }
        return is;
      }
    }

    // The texts and the parse of a statement keep their memory from one
    // statement to the next within a thread; a read started while another
    // runs in the same thread has its own.
    static thread_local ReadScratch t_scratch;
    static thread_local bool t_scratchBusy = false;
    std::unique_ptr<ReadScratch> own;
    if (t_scratchBusy) own.reset(new ReadScratch());
    ReadScratch &scratch = own ? *own : t_scratch;
    ScratchClaim claim(scratch, own ? nullptr : &t_scratchBusy);

    string &text = scratch.text;
    string &line = scratch.line;
    bool insideBlock = false;
    bool inputEnded = false;

    StatementParse &parse = scratch.parse;
    bool canResume = false;
    size_t parsedLength = 0;

    if (is.good()) {
      while (true) {
        std::streampos lineStart = tellPosition(is);
        readLineInto(is, insideBlock, line);

        if (line.empty() && !is.good()) {
          if (!text.empty() && text.back() != '\n') {
            inputEnded = true;
          }
          else {
            line = "End";
            if (insideBlock) inputEnded = true;
          }
        }

        if (!line.empty()) {
          bool comment = true;
          string commentLine;
          if (insideBlock) {
            commentLine = blockCommentText(line, insideBlock);
          }
          else if (startsWith(line, "#") || startsWith(line, "//")) {
            commentLine = line;
          }
          else if (startsWith(line, "/*")) {
            text += "/*";
            commentLine = blockCommentText(trimLine(line.substr(2)), insideBlock);
          }
          else {
            comment = false;
          }

          if (comment) {
            text += commentLine;
            text += '\n';
            // A comment line inside a statement changes how its text splits.
            canResume = false;
          }
          else {
            if (text.empty()) {
              text.swap(line);
            }
            else if (text.back() == '-') {
              text.pop_back();
              text += line;
            }
            else {
              text += ' ';
              text += line;
            }

            if (text.back() != '-') {
              bool complete = false;
              try {
                if (canResume && text.size() >= parsedLength) {
                  parse.append(text, parsedLength);
                }
                else {
                  parse.prepare(text);
                  canResume = parse.resumable();
                }
                parsedLength = text.size();
                complete = parse.parse();
              }
              catch (iException &) {
                if (lineStart != std::streampos(-1)) {
                  if (is.eof() && !is.bad()) is.clear();
                  is.seekg(lineStart);
                }
                throw iException::Message(iException::PvlError,
                    "Unable to read keyword [" + text + "]", "PvlKeyword", __LINE__);
              }

              if (complete) {
                bool unitsFollow = is.good() && parse.valueCount() > 0 && is.peek() == '<';
                if (!unitsFollow) {
                  std::vector<string> &comments = scratch.comments;
                  string &name = scratch.name;
                  std::vector<std::pair<string, string> > &values = scratch.values;
                  parse.takeResults(comments, name, values);
                  std::vector<std::pair<std::string_view, std::string_view> > &views = scratch.views;
                  views.clear();
                  views.reserve(values.size());
                  for (std::pair<string, string> const &value : values) {
                    views.emplace_back(value.first, value.second);
                  }
                  result.assignRead(name, views.data(), views.size());
                  result.AddComments(comments);
                  return is;
                }
              }
              else if (!is.good()) {
                inputEnded = true;
              }
            }
          }
        }

        if (inputEnded) break;
      }
    }

    size_t lastLineFeed = text.rfind('\n');
    if (lastLineFeed != string::npos) text = text.substr(lastLineFeed + 1);
    if (insideBlock) {
      throw pvlError("Input ends while still in a multi-line comment", __LINE__);
    }
    if (!text.empty()) {
      throw pvlError("The keyword [" + text + "] does not appear to be a valid Pvl Keyword",
                     __LINE__);
    }
    throw pvlError("Input contains no Pvl Keywords", __LINE__);
  }


  /**
   * Checks the values of a keyword against this template keyword, whose first
   * value is the type word: "integer", "double", "boolean" or "string" (case
   * blind); any other word, or none, asks for no checks. valueType is the
   * "__Type" companion's value ("positive" allows zero, "negative" does not),
   * empty when none. limits is the "__Range" companion (minimum, maximum) or
   * the "__Value" companion (accepted values), or null. Values are compared
   * lower-cased; "null" passes every check but a string value list.
   */
  void PvlKeyword::ValidateKeyword(PvlKeyword &pvlKwrd, std::string psValueType,
                                   PvlKeyword const *pvlKwrdRange) const {
    if (Size() == 0) return;

    string type = iString::DownCase(string(textAt(0)));
    string sign = iString::DownCase(psValueType);
    // The container finds the companion as keyword names compare (case
    // and the characters names ignore), so its kind is read the same way: a
    // range companion's folded name ends in "range", a value list's in "value".
    bool isRange = false;
    if (pvlKwrdRange) {
      string folded;
      for (char c : pvlKwrdRange->Name()) {
        if (!isIgnoredInName(c)) folded += lower(c);
      }
      isRange = folded.size() >= 5 && folded.compare(folded.size() - 5, 5, "range") == 0;
    }
    bool isList = pvlKwrdRange && !isRange;
    string quoted = "\"" + pvlKwrd.Name() + "\"";

    if (type == "integer" || type == "double") {
      bool integer = (type == "integer");
      for (int i = 0; i < pvlKwrd.Size(); i++) {
        string value = iString::DownCase(pvlKwrd[i]);
        if (value == "null") continue;

        double number;
        if (integer) {
          try {
            number = iString::ToInteger(value);
          }
          catch (iException &) {
            throw iException::Message(iException::UserError,
                quoted + " expects an Integer value", "PvlKeyword", __LINE__);
          }
        }
        else {
          number = iString::ToDouble(value);
        }

        if (isRange) {
          double minimum = iString::ToDouble((*pvlKwrdRange)[0]);
          double maximum = iString::ToDouble((*pvlKwrdRange)[1]);
          if (number < minimum || number > maximum) {
            throw iException::Message(iException::UserError,
                quoted + " is not in the specified Range", "PvlKeyword", __LINE__);
          }
        }
        else if (isList) {
          bool found = false;
          for (int j = 0; j < pvlKwrdRange->Size() && !found; j++) {
            double accepted = integer ? iString::ToInteger((*pvlKwrdRange)[j])
                                      : iString::ToDouble((*pvlKwrdRange)[j]);
            found = (accepted == number);
          }
          if (!found) {
            throw iException::Message(iException::UserError,
                quoted + " has value not in the accepted list", "PvlKeyword", __LINE__);
          }
        }

        if ((sign == "positive" && number < 0) || (sign == "negative" && number >= 0)) {
          throw iException::Message(iException::UserError,
              quoted + " has invalid value", "PvlKeyword", __LINE__);
        }
      }
    }
    else if (type == "boolean") {
      for (int i = 0; i < pvlKwrd.Size(); i++) {
        string value = iString::DownCase(pvlKwrd[i]);
        if (value != "null" && value != "true" && value != "false") {
          throw iException::Message(iException::UserError,
              "Wrong Type of value in the Keyword \"" + Name() + "\" \n", "PvlKeyword", __LINE__);
        }
      }
    }
    else if (type == "string" && isList) {
      for (int i = 0; i < pvlKwrd.Size(); i++) {
        string value = iString::DownCase(pvlKwrd[i]);
        bool found = false;
        for (int j = 0; j < pvlKwrdRange->Size() && !found; j++) {
          found = (iString::DownCase((*pvlKwrdRange)[j]) == value);
        }
        if (!found) {
          throw iException::Message(iException::UserError,
              "Wrong Type of value in the Keyword \"" + Name() + "\" \n", "PvlKeyword", __LINE__);
        }
      }
    }
  }


  // ------------------------------------------------------------------ writing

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


  namespace {
    /**
     * The wrapped value text of a statement whose first line starts in the
     * given column, appended to out; see PvlKeyword::WriteWithWrap.
     */
    template <class Out>
    void wrapValue(Out &out, std::string const &textToWrite, int startColumn,
                   PvlFormat &format, bool singleBlanks = false) {
      const std::string eol = format.FormatEOL();
      const int room = format.CharLimit() - static_cast<int>(eol.size()) - startColumn - 1;
      int continuation = startColumn;
      if (!textToWrite.empty() && (textToWrite[0] == '(' || textToWrite[0] == '"')) {
        continuation++;
      }

      // A short text without line ends or blank runs is written as it is.
      // singleBlanks tells that the text is known to hold neither.
      if (static_cast<int>(textToWrite.size()) <= room) {
        bool asItIs = true;
        if (singleBlanks) {
          out += textToWrite;
          return;
        }
        char before = 0;
        for (char c : textToWrite) {
          if (c == '\r' || c == '\n' || (c == ' ' && before == ' ')) {
            asItIs = false;
            break;
          }
          before = c;
        }
        if (asItIs) {
          out += textToWrite;
          return;
        }
      }

      // Clean-up: no line ends, single blanks outside the regions between
      // quotes and between "<" and ">". Closed regions are recorded as
      // [first, last] positions of the cleaned text. A text without line
      // ends, blank runs, quotes or units is clean as it is.
      bool clean = true;
      if (singleBlanks) {
        // Such a text is made of plain values and units: no quotes, no line
        // ends, and "<" only where a unit begins.
        clean = std::memchr(textToWrite.data(), '<', textToWrite.size()) == nullptr;
      }
      else {
        char before = 0;
        for (char c : textToWrite) {
          if (c == '\r' || c == '\n' || c == '"' || c == '\'' || c == '<' ||
              (c == ' ' && before == ' ')) {
            clean = false;
            break;
          }
          before = c;
        }
      }
      std::string cleaned;
      std::vector<std::pair<size_t, size_t> > regions;
      if (!clean) {
        cleaned.reserve(textToWrite.size());
        char closing = 0;
        size_t opened = 0;
        for (char c : textToWrite) {
          if (c == '\r' || c == '\n') continue;
          if (closing != 0) {
            cleaned += c;
            if (c == closing) {
              regions.push_back(std::make_pair(opened, cleaned.size() - 1));
              closing = 0;
            }
            continue;
          }
          if (c == ' ' && !cleaned.empty() && cleaned[cleaned.size() - 1] == ' ') continue;
          if (c == '"' || c == '\'') closing = c;
          else if (c == '<') closing = '>';
          if (closing != 0) opened = cleaned.size();
          cleaned += c;
        }
      }
      std::string const &text = clean ? textToWrite : cleaned;

      if (room <= 1) {
        out += text;
        return;
      }

      auto inRegion = [&regions](size_t at) {
        auto after = std::upper_bound(regions.begin(), regions.end(),
                                      std::make_pair(at, static_cast<size_t>(-1)));
        return after != regions.begin() && (after - 1)->second >= at;
      };

      const size_t size = text.size();
      const size_t limit = static_cast<size_t>(room);
      size_t pos = 0;
      while (pos < size) {
        const size_t left = size - pos;
        if (left <= limit) {
          out.append(text, pos, left);
          break;
        }

        // The reader trims each line of blanks and joins a broken line with one
        // blank (after a hyphen with none), and takes a line that begins with a
        // comment marker for a comment: a line must neither end nor begin with
        // a blank it would lose, nor begin with a comment marker.
        auto breakable = [&](size_t at) {
          return text[at] == ' ' && text[at - 1] != '-' && !isInnerBlank(text[at - 1]) &&
                 (at + 1 >= size || (!isInnerBlank(text[at + 1]) && !beginsComment(text, at + 1)));
        };
        size_t cut = 0;
        for (size_t j = limit; j >= 1 && cut == 0; j--) {
          const size_t at = pos + j;
          if (!breakable(at)) continue;
          if (inRegion(at) || j == left - 1 || text[at + 1] == '<') continue;
          cut = j;
        }
        for (size_t j = limit; j >= 1 && cut == 0; j--) {
          if (breakable(pos + j)) cut = j;
        }

        if (cut != 0) {
          out.append(text, pos, cut);
          pos += cut;
        }
        else {
          size_t piece = limit - 1;
          while (piece > 1 && (isInnerBlank(text[pos + piece]) || beginsComment(text, pos + piece))) {
            piece--;
          }
          out.append(text, pos, piece);
          out += '-';
          pos += piece;
          if (pos < size) {
            out += eol;
            out.append(static_cast<size_t>(continuation), ' ');
          }
          continue;
        }

        if (pos < size) {
          out += eol;
          out.append(static_cast<size_t>(continuation), ' ');
          if (text[pos] == ' ') pos++;
        }
      }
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

    /**
     * The bytes that the reader takes as an ordinary part of a token
     * wherever they stand: printable ASCII but blanks, quotes, brackets,
     * braces, parentheses, commas, "=" and "#".
     */
    struct PlainBytes {
      bool plain[256];
      //! The plain bytes but the two of which comment marks are made.
      bool unmarked[256];
      PlainBytes() {
        for (int c = 0; c < 256; c++) {
          plain[c] = c > 0x20 && c < 0x7F && !std::strchr("\"'(){},<>=#", c);
          unmarked[c] = plain[c] && c != '/' && c != '*';
        }
      }
    };
    const PlainBytes kPlainBytes;

    bool plainByte(char c) { return kPlainBytes.plain[static_cast<unsigned char>(c)]; }

    //! Whether a text holds one of the comment marks the line reader looks for.
    bool holdsCommentMark(std::string_view text) {
      if (!std::memchr(text.data(), '/', text.size()) &&
          !std::memchr(text.data(), '*', text.size())) {
        return false;
      }
      for (size_t i = 0; i + 1 < text.size(); i++) {
        char a = text[i], b = text[i + 1];
        if ((a == '/' && (b == '*' || b == '/')) || (a == '*' && b == '/')) return true;
      }
      return false;
    }

    //! A non-empty text of plain bytes.
    bool plainBytes(std::string_view text) {
      if (text.empty()) return false;
      for (char c : text) {
        if (!plainByte(c)) return false;
      }
      return true;
    }

    /**
     * A value that the base formatter puts in double quotes and that reads back
     * from between them: quoting is needed (a blank, bracket, brace or comma,
     * or a final hyphen), no quote, hash or control stands in it, its blanks
     * are single and inside it and none follows a hyphen, and it does not
     * begin like an array or a set.
     */
    bool plainQuotedValue(std::string_view value) {
      if (value.empty() || value[0] == '(' || value[0] == '{') return false;
      if (value[0] == ' ' || value.back() == ' ') return false;
      bool needsQuotes = value.back() == '-';
      for (size_t i = 0; i < value.size(); i++) {
        char c = value[i];
        switch (c) {
          case ' ':
            if (value[i + 1] == ' ' || value[i - 1] == '-') return false;
            needsQuotes = true;
            break;
          case '(': case ')': case '{': case '}': case ',':
            needsQuotes = true;
            break;
          case '<': case '>': case '=':
            break;
          default:
            if (!plainByte(c)) return false;
        }
      }
      return needsQuotes;
    }

    /**
     * Whether the usual statement of a keyword written with the base
     * formatter certainly reads back as the keyword, so that reading it back
     * can be skipped. That holds when the name and every unit are plain
     * texts and every value is empty (written Null), plain and not ending in
     * a hyphen, or a plain quoted value, and no comment mark stands in the
     * name or the value text: no byte of the statement then means anything
     * to the reader but what the writer put it there for, and a line break,
     * which the writer makes only at a single blank (restored by the
     * reader's joining blank) or after a cut marked by a hyphen (removed by
     * the reader), changes nothing. Anything else is left to the full check.
     */
    bool plainlyReadsBack(string const &name, PvlKeyword const &keyword, string const &valueText) {
      if (!plainBytes(name) || holdsCommentMark(name)) return false;
      PvlKeywordAccess::Entries entries(keyword);
      std::string_view value, unit;
      while (entries.next(value, unit)) {
        if (!value.empty() && !(plainBytes(value) && value.back() != '-') &&
            !plainQuotedValue(value)) {
          return false;
        }
        if (!unit.empty() && !plainBytes(unit)) return false;
      }
      return !holdsCommentMark(valueText);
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
    // Blanks at either end are trimmed by the reader, as they are from every line.
    std::string_view line(comment);
    while (!line.empty() && isLineBlank(line.front())) line.remove_prefix(1);
    while (!line.empty() && isLineBlank(line.back())) line.remove_suffix(1);
    if (line.empty()) return false;
    for (char c : line) {
      unsigned char u = static_cast<unsigned char>(c);
      if (u == 0 || c == '\n' || c == '\r') return false;
    }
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

    //! The memory in which the writer makes value texts and statements, keyword after keyword.
    struct StatementScratch {
      std::string valueText;
      std::string statement;
      PvlTextBuffer usual;

      //! The memory of an unusually long statement is not kept.
      void trim() {
        const size_t kept = 1 << 16;
        if (valueText.capacity() > kept) std::string().swap(valueText);
        if (statement.capacity() > kept) std::string().swap(statement);
      }
    };
    thread_local StatementScratch t_statementScratch;

    /**
     * How the bytes of names, values and units stand in the usual statement.
     * Bytes of several classes are told apart by or-ing the classes of a text.
     */
    enum UsualClass : unsigned char {
      kUsualPlain = 0,   //!< Plain (see PlainBytes), not a comment mark byte.
      kUsualMark = 1,    //!< "/" or "*": plain, but comment marks are made of them.
      kUsualQuoted = 2,  //!< A blank, parenthesis, brace, comma, "<", ">" or "=": plain inside quotes only.
      kUsualOther = 4    //!< Anything else: quotes, "#", controls, bytes above 0x7E.
    };

    struct UsualClasses {
      unsigned char of[256];
      UsualClasses() {
        for (int c = 0; c < 256; c++) {
          if (c == '/' || c == '*') of[c] = kUsualMark;
          else if (kPlainBytes.plain[c]) of[c] = kUsualPlain;
          else if (c == ' ' || std::strchr("(){},<>=", c) != nullptr) of[c] = kUsualQuoted;
          else of[c] = kUsualOther;
        }
        of[0] = kUsualOther;
      }
    };
    const UsualClasses kUsualClasses;

    /**
     * The classes of the n bytes from from, or-ed, the bytes copied to to
     * when it is not null; four bytes a step.
     */
    __attribute__((always_inline)) inline unsigned usualClasses(char *to, char const *from,
                                                                size_t n) {
      unsigned char const *in = reinterpret_cast<unsigned char const *>(from);
      unsigned char const *of = kUsualClasses.of;
      unsigned a = 0, b = 0;
      size_t i = 0;
      for (; i + 4 <= n; i += 4) {
        a |= of[in[i]] | of[in[i + 1]];
        b |= of[in[i + 2]] | of[in[i + 3]];
        if (to) std::memcpy(to + i, from + i, 4);
      }
      for (; i < n; i++) {
        a |= of[in[i]];
        if (to) to[i] = from[i];
      }
      return a | b;
    }

    //! The classes of a text's bytes, or-ed.
    inline unsigned usualClassOf(std::string_view text) {
      return usualClasses(nullptr, text.data(), text.size());
    }

    /*
     * The classes of bytes sixteen at a time: each byte's low and high
     * nibble look up a set of bits, and the bits both sets share tell the
     * class. The bits, by the high nibbles whose bytes they mark:
     *   0x01  controls and bytes above 0x7F (any low nibble): other;
     *   0x02  '"', '#', '\'' (high nibble 2): other;
     *   0x04  DEL (7): other;
     *   0x08  blank, '(', ')', ',' (2): quoted;
     *   0x10  '<', '=', '>' (3): quoted;
     *   0x20  '{', '}' (7): quoted;
     *   0x40  '*', '/' (2): mark.
     * Written with the compiler's vector types, the lookups are single
     * shuffles where the processor has them (SSSE3); the writers use this
     * only in code built for such processors, into which every function
     * that uses it must be inlined.
     */
    typedef unsigned char ByteBlock __attribute__((vector_size(16)));
    typedef uint64_t WordBlock __attribute__((vector_size(16)));

    constexpr ByteBlock kLowNibbleBits = {0x09, 0x01, 0x03, 0x03, 0x01, 0x01, 0x01, 0x03,
                                          0x09, 0x09, 0x41, 0x21, 0x19, 0x31, 0x11, 0x45};
    constexpr ByteBlock kHighNibbleBits = {0x01, 0x01, 0x4A, 0x10, 0x00, 0x00, 0x00, 0x24,
                                           0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01};
    //! Sixteen set bytes, then sixteen clear ones: from 16 - n on, the mask of n bytes.
    alignas(32) const unsigned char kLeadingBytes[32] = {
        0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

#if defined(__has_builtin)
#if __has_builtin(__builtin_shuffle)
#define ORVA_PVL_VECTOR_SHUFFLE 1
#endif
#endif

    __attribute__((always_inline)) inline ByteBlock blockBits(ByteBlock bytes) {
#if defined(ORVA_PVL_VECTOR_SHUFFLE)
      return __builtin_shuffle(kLowNibbleBits, bytes & 0x0F) &
             __builtin_shuffle(kHighNibbleBits, bytes >> 4);
#else
      // Compilers without a variable vector shuffle look the nibbles up one lane at a time.
      ByteBlock bits;
      for (int i = 0; i < 16; i++) {
        bits[i] = kLowNibbleBits[bytes[i] & 0x0F] & kHighNibbleBits[bytes[i] >> 4];
      }
      return bits;
#endif
    }

    __attribute__((always_inline)) inline bool noBits(ByteBlock bits) {
      WordBlock words = reinterpret_cast<WordBlock>(bits);
      return (words[0] | words[1]) == 0;
    }

    static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
                  "the block loads below put a text's first byte in a word's low byte");

    //! n (at most 8) bytes from from as the low bytes of a word, the rest zero.
    __attribute__((always_inline)) inline uint64_t shortWord(char const *from, size_t n) {
      if (n >= 4) {
        // Two loads of four that overlap where n < 8; the shared bytes are equal.
        uint32_t low, high;
        std::memcpy(&low, from, 4);
        std::memcpy(&high, from + n - 4, 4);
        return uint64_t(low) | (uint64_t(high) << (8 * (n - 4)));
      }
      if (n == 0) return 0;
      const auto *bytes = reinterpret_cast<unsigned char const *>(from);
      return uint64_t(bytes[0]) | (uint64_t(bytes[n / 2]) << (8 * (n / 2))) |
             (uint64_t(bytes[n - 1]) << (8 * (n - 1)));
    }

    /**
     * A block of sixteen bytes whose first n (at most 16) are the text at
     * from, the rest zero. Only the text's own bytes are read: loads of
     * eight and four that overlap within the text, never past its end.
     */
    __attribute__((always_inline)) inline ByteBlock shortBlock(char const *from, size_t n) {
      WordBlock words;
      if (n >= 8) {
        uint64_t low, high;
        std::memcpy(&low, from, 8);
        std::memcpy(&high, from + n - 8, 8);
        words[0] = low;
        words[1] = n == 8 ? 0 : high >> (8 * (16 - n));
      }
      else {
        words[0] = shortWord(from, n);
        words[1] = 0;
      }
      return reinterpret_cast<ByteBlock>(words);
    }

    /**
     * The classes of the n bytes from from, or-ed, the bytes copied to to,
     * which has room for at least 16 bytes from to whatever n is: blocks of
     * sixteen bytes, the last one read where it ends with the text, a short
     * text as shortBlock() reads it. A text that holds any byte but plain
     * ones has its classes told byte by byte.
     */
    __attribute__((always_inline)) inline unsigned wideClasses(char *to, char const *from,
                                                               size_t n) {
      ByteBlock bits;
      if (n == 0) {
        return 0;
      }
      else if (n >= 16) {
        ByteBlock any = {};
        size_t i = 0;
        for (; i + 16 < n; i += 16) {
          ByteBlock block;
          std::memcpy(&block, from + i, 16);
          std::memcpy(to + i, &block, 16);
          any |= blockBits(block);
        }
        ByteBlock block;
        std::memcpy(&block, from + n - 16, 16);
        std::memcpy(to + n - 16, &block, 16);
        bits = any | blockBits(block);
      }
      else {
        const ByteBlock block = shortBlock(from, n);
        std::memcpy(to, &block, 16);
        ByteBlock lanes;
        std::memcpy(&lanes, kLeadingBytes + 16 - n, 16);
        bits = blockBits(block) & lanes;
      }
      if (__builtin_expect(noBits(bits), 1)) return 0;
      return usualClasses(nullptr, from, n);
    }

    //! The classes of n bytes, copied from from to to, by blocks when Wide.
    template <bool Wide>
    __attribute__((always_inline)) inline unsigned copyClasses(char *to, char const *from,
                                                               size_t n) {
      if (Wide) return wideClasses(to, from, n);
      return usualClasses(to, from, n);
    }

    //! Copies a text to at, returning the end and or-ing the classes of its bytes into classes.
    template <bool Wide>
    __attribute__((always_inline)) inline char *copyClassed(char *at, std::string_view text,
                                                            unsigned &classes) {
      classes |= copyClasses<Wide>(at, text.data(), text.size());
      return at + text.size();
    }

    //! Copies a short text without a call; to has room for it.
    inline void copyShort(char *to, std::string_view text) {
      char const *from = text.data();
      const size_t n = text.size();
      if (n >= 8 && n <= 16) {
        uint64_t head, tail;
        std::memcpy(&head, from, 8);
        std::memcpy(&tail, from + n - 8, 8);
        std::memcpy(to, &head, 8);
        std::memcpy(to + n - 8, &tail, 8);
      }
      else if (n >= 4 && n < 8) {
        uint32_t head, tail;
        std::memcpy(&head, from, 4);
        std::memcpy(&tail, from + n - 4, 4);
        std::memcpy(to, &head, 4);
        std::memcpy(to + n - 4, &tail, 4);
      }
      else if (n > 16) {
        std::memcpy(to, from, n);
      }
      else {
        for (size_t i = 0; i < n; i++) to[i] = from[i];
      }
    }

    const char kBlanks[] = "                                ";
    const size_t kBlankRun = sizeof(kBlanks) - 1;

    //! Writes n blanks at at; kBlankRun bytes from at may be written whatever n is.
    __attribute__((always_inline)) inline char *putBlanks(char *at, size_t n) {
      while (n > kBlankRun) {
        std::memcpy(at, kBlanks, kBlankRun);
        at += kBlankRun;
        n -= kBlankRun;
      }
      std::memcpy(at, kBlanks, kBlankRun);
      return at + n;
    }

    /**
     * The values of a keyword in order, with their units: packed ones read
     * where they lie, lists through the keyword's entries.
     */
    class UsualValues {
      public:
        //! The values of a keyword that has a body.
        explicit UsualValues(PvlKeyword const &keyword) {
          auto const *b = PvlKeywordAccess::body(keyword);
          auto const *e = b->extra.load(std::memory_order_acquire);
          m_packed = b->packed && !(e && e->values.load(std::memory_order_acquire));
          if (m_packed) {
            m_at = reinterpret_cast<char const *>(b + 1) + b->nameLength;
            m_units = b->packedUnits;
          }
          else {
            m_entries.emplace(keyword);
          }
        }
        bool next(std::string_view &value, std::string_view &unit) {
          if (!m_packed) return m_entries->next(value, unit);
          value = PvlKeywordAccess::nextPacked(m_at);
          unit = m_units ? PvlKeywordAccess::nextPacked(m_at) : std::string_view();
          return true;
        }
      private:
        std::optional<PvlKeywordAccess::Entries> m_entries;
        char const *m_at = nullptr;
        bool m_packed = false;
        bool m_units = false;
    };

    /**
     * Writes at at one value as the base formatter writes it in the usual
     * statement: "Null" when empty, a plain value as it is, a plain quoted
     * value (see plainQuotedValue) between double quotes. at must have room
     * for the value and 8 bytes. Returns the end, null when the value is
     * none of these; classes gains the classes of the bytes written, quoted
     * is set for a quoted value.
     */
    template <bool Wide>
    __attribute__((always_inline)) inline char *putUsualValue(char *at, std::string_view value,
                                                              unsigned &classes, bool &quoted) {
      if (value.empty()) {
        std::memcpy(at, "Null", 4);
        return at + 4;
      }
      unsigned seen = 0;
      char *end = copyClassed<Wide>(at, value, seen);
      if ((seen & ~unsigned(kUsualMark)) == 0 && value.back() != '-') {
        classes |= seen;
        return end;
      }
      if ((seen & kUsualOther) != 0 || !plainQuotedValue(value)) return nullptr;
      *at = '"';
      std::memcpy(at + 1, value.data(), value.size());
      at[value.size() + 1] = '"';
      classes |= seen;
      quoted = true;
      return at + value.size() + 2;
    }

    inline char *putUnit(char *at, std::string_view unit) {
      at[0] = ' ';
      at[1] = '<';
      copyShort(at + 2, unit);
      at[unit.size() + 2] = '>';
      return at + unit.size() + 3;
    }

    /**
     * An array of packed values written from at (the end of out, with room
     * up to limit): the values in parentheses with ", " between them, when
     * each value is of plain bytes only, not empty, at most 16 bytes long and
     * does not end in a hyphen; null otherwise, with out's text as it was up
     * to at and anything after at. The bytes of all values are classed
     * together once they are written.
     *
     * With a room of at least 20 the text is wrapped as it is written, as
     * wrapValue() wraps it: such a text breaks at the blank of the last
     * separator within the room of its line, which the room always holds, and
     * whose choice is settled once the line's text has grown past the room.
     * The blank gives way to the line end and the continuation indent.
     */
    __attribute__((always_inline)) inline char *
    putPlainPackedArray(PvlTextBuffer &out, char *at, char *limit, char const *packed, int size,
                        int room, int continuation) {
      ByteBlock bits = {};
      bool hyphen = false;
      const bool wrap = room >= 20;
      const size_t lineRoom = static_cast<size_t>(room);
      const size_t indent = static_cast<size_t>(continuation);
      size_t lineStart = static_cast<size_t>(at - out.data());
      *at++ = '(';
      for (int i = 0; i < size; i++) {
        const size_t n = static_cast<unsigned char>(*packed++);
        if (n == 0 || n > 16) return nullptr;
        if (__builtin_expect(static_cast<size_t>(limit - at) < 64 + indent, 0)) {
          out.setEnd(at);
          at = out.room(64 + indent);
          limit = out.limit();
        }
        const ByteBlock block = shortBlock(packed, n);
        std::memcpy(at, &block, 16);
        ByteBlock lanes;
        std::memcpy(&lanes, kLeadingBytes + 16 - n, 16);
        bits |= blockBits(block) & lanes;
        hyphen |= packed[n - 1] == '-';
        packed += n;
        if (i + 1 < size) {
          at[n] = ',';
          at[n + 1] = ' ';
          at += n + 2;
        }
        else {
          at[n] = ')';
          at += n + 1;
        }
        char *line = out.data() + lineStart;
        if (wrap && static_cast<size_t>(at - line) > lineRoom) {
          // The rightmost blank within the room, one of the last value's
          // separators at most.
          char *cut = line + lineRoom;
          while (cut > line && *cut != ' ') cut--;
          if (cut == line) return nullptr;
          const size_t tail = static_cast<size_t>(at - (cut + 1));
          std::memmove(cut + 1 + indent, cut + 1, tail);
          *cut = '\n';
          std::memset(cut + 1, ' ', indent);
          at += indent;
          lineStart = static_cast<size_t>(cut + 1 + indent - out.data());
        }
      }
      if (hyphen || !noBits(bits)) return nullptr;
      return at;
    }

    /**
     * Writes the values of a keyword with a unit after each value that has
     * one at the end of out, for a keyword whose values and units are known
     * to be usual.
     */
    __attribute__((noinline)) void putEachUnit(PvlTextBuffer &out, PvlKeyword const &keyword) {
      const int size = keyword.Size();
      UsualValues values(keyword);
      std::string_view value, unit;
      unsigned ignored = 0;
      bool quoted = false;
      char *at = out.room(8);
      if (size > 1) *at++ = '(';
      for (int i = 0; i < size; i++) {
        values.next(value, unit);
        out.setEnd(at);
        at = out.room(value.size() + unit.size() + 12);
        at = putUsualValue<false>(at, value, ignored, quoted);
        if (!unit.empty()) at = putUnit(at, unit);
        if (i != size - 1) {
          at[0] = ',';
          at[1] = ' ';
          at += 2;
        }
      }
      if (size > 1) *at++ = ')';
      out.setEnd(at);
    }

    //! Wraps the value text at the end of out, from valueBegin on, starting in the given column.
    __attribute__((noinline)) void wrapEnd(PvlTextBuffer &out, size_t valueBegin, int startColumn,
                                           PvlFormat &format, bool singleBlanks) {
      StatementScratch &scratch = t_statementScratch;
      scratch.valueText.assign(out.data() + valueBegin, out.size() - valueBegin);
      out.truncate(valueBegin);
      wrapValue(out, scratch.valueText, startColumn, format, singleBlanks);
      scratch.trim();
    }

    //! Writes the comment lines of a keyword at the given indentation at the end of out.
    __attribute__((noinline)) void putComments(PvlTextBuffer &out,
                                               std::vector<std::string> const &comments,
                                               int indent) {
      const size_t blanks = static_cast<size_t>(std::max(indent, 0));
      for (std::string const &comment : comments) {
        char *at = out.room(blanks + comment.size() + kBlankRun + 1);
        at = putBlanks(at, blanks);
        std::memcpy(at, comment.data(), comment.size());
        at += comment.size();
        *at++ = '\n';
        out.setEnd(at);
      }
    }

    /**
     * The value text of a keyword's values in the usual statement, written
     * from at (the end of out, with room up to limit) on: each value followed
     * by a separator, with room for its quotes and separator; a unit is
     * written after the last value when the units are written once, else
     * after its value, which takes a second pass from valueBegin. False when
     * a value or unit is not usual; classes and quoted as putUsualValue()
     * tells them.
     */
    template <bool Wide>
    __attribute__((always_inline)) inline bool
    appendUsualValues(PvlTextBuffer &out, char *at, char *limit, PvlKeyword const &keyword,
                           PvlFormat &format, size_t valueBegin, unsigned &classes,
                           bool &quoted, int room, int continuation, bool &wrapped) {
      const int size = keyword.Size();
      bool anyUnit = false;
      bool sameUnits = true;
      std::string_view firstUnit, unit;
      if (Wide && size > 1) {
        // Packed values without units, the usual array, in a loop of their own.
        auto const *b = PvlKeywordAccess::body(keyword);
        auto const *extra = b->extra.load(std::memory_order_acquire);
        if (b->packed && !b->packedUnits &&
            !(extra && extra->values.load(std::memory_order_acquire))) {
          const size_t begin = static_cast<size_t>(at - out.data());
          char const *packed = reinterpret_cast<char const *>(b + 1) + b->nameLength;
          if (char *end = putPlainPackedArray(out, at, limit, packed, size, room,
                                              continuation)) {
            out.setEnd(end);
            wrapped = room >= 20;
            return true;
          }
          // Values of other kinds go the general way, from the start again.
          out.truncate(begin);
          at = out.room(64);
          limit = out.limit();
        }
      }
      {
        UsualValues values(keyword);
        std::string_view value;
        if (size > 1) *at++ = '(';
        for (int i = 0; i < size; i++) {
          values.next(value, unit);
          if (__builtin_expect(static_cast<size_t>(limit - at) < value.size() + unit.size() + 40, 0)) {
            out.setEnd(at);
            at = out.room(value.size() + unit.size() + 40);
            limit = out.limit();
          }
          at = putUsualValue<Wide>(at, value, classes, quoted);
          if (!at) return false;
          at[0] = ',';
          at[1] = ' ';
          at += 2;
          if (!unit.empty()) {
            unsigned unitClasses = usualClassOf(unit);
            if ((unitClasses & ~unsigned(kUsualMark)) != 0) return false;
            classes |= unitClasses;
            anyUnit = true;
          }
          if (i == 0) firstUnit = unit;
          else if (unit != firstUnit) sameUnits = false;
        }
        // No separator after the last value.
        at -= 2;
        if (size > 1) *at++ = ')';
      }
      // unit is the last value's.
      if (!anyUnit || sameUnits || format.IsSingleUnit(keyword)) {
        if (!unit.empty()) at = putUnit(at, unit);
        out.setEnd(at);
      }
      else {
        out.truncate(valueBegin);
        putEachUnit(out, keyword);
      }
      return true;
    }

    /**
     * The usual statement of a keyword, appended to out, when it is written
     * at once: the base formatter, no comments (or, when asked for, comments
     * that read back, which go first), and a name, values and units of bytes
     * that mean nothing else to the reader, values that need quotes only
     * plainly quoted, so that the usual layout plainly reads back (see
     * plainlyReadsBack). False, with out as it was, otherwise.
     *
     * The statement is indent blanks wide at the left for its start column
     * and lead blanks lead it; its name is padded to width. It is written in
     * place at the end of out; a value too long for its line is wrapped from
     * a copy.
     */
    template <bool Wide>
    __attribute__((always_inline)) inline bool
    usualStatement(PvlTextBuffer &out, PvlKeyword const &keyword, PvlFormat &format, int indent,
                   int width, int lead, bool withComments) {
      auto const *b = PvlKeywordAccess::body(keyword);
      if (!b || b->size == 0) return false;
      const int size = b->size;
      std::vector<std::string> const *comments = nullptr;
      if (b->extra.load(std::memory_order_acquire)) {
        comments = PvlKeywordAccess::extraComments(keyword);
        if (comments && comments->empty()) comments = nullptr;
        if (comments && !withComments) return false;
      }
      const std::string_view name(reinterpret_cast<char const *>(b + 1), b->nameLength);
      if (name.empty()) return false;
      if (comments) {
        for (std::string const &comment : *comments) {
          if (!PvlKeyword::CommentReadsBack(comment)) return false;
        }
      }

      const size_t start = out.size();
      if (comments) putComments(out, *comments, indent);

      // The lead blanks, the name padded to the width, and " = ".
      const size_t nameLength = name.size();
      const size_t blanks = static_cast<size_t>(std::max(lead, 0));
      const size_t pad = width > static_cast<int>(nameLength)
                             ? static_cast<size_t>(width) - nameLength : 0;
      char *at = out.room(blanks + nameLength + pad + 2 * kBlankRun + 64);
      char *limit = out.limit();
      at = putBlanks(at, blanks);
      const unsigned nameClasses = copyClasses<Wide>(at, name.data(), nameLength);
      if ((nameClasses & ~unsigned(kUsualMark)) != 0 ||
          (nameClasses != 0 && holdsCommentMark(name))) {
        out.truncate(start);
        return false;
      }
      at = putBlanks(at + nameLength, pad);
      std::memcpy(at, " = ", 3);
      at += 3;
      const size_t valueBegin = static_cast<size_t>(at - out.data());
      // The room of each line of the value; the base formatter's line end is
      // one byte. An array's lines go on one column right of its "(".
      const int startColumn = std::max(indent, 0) +
                              std::max(static_cast<int>(nameLength), width) + 3;
      const int room = format.CharLimit() - 1 - startColumn - 1;
      bool wrapped = false;

      // One packed value, the usual case, is read where it lies.
      unsigned classes = 0;
      bool quoted = false;
      auto const *extra = b->extra.load(std::memory_order_acquire);
      if (size == 1 && b->packed && !(extra && extra->values.load(std::memory_order_acquire))) {
        char const *packed = name.data() + nameLength;
        const std::string_view value = PvlKeywordAccess::nextPacked(packed);
        const std::string_view unit =
            b->packedUnits ? PvlKeywordAccess::nextPacked(packed) : std::string_view();
        if (__builtin_expect(static_cast<size_t>(limit - at) < value.size() + unit.size() + 40, 0)) {
          out.setEnd(at);
          at = out.room(value.size() + unit.size() + 40);
        }
        at = putUsualValue<Wide>(at, value, classes, quoted);
        if (!at) {
          out.truncate(start);
          return false;
        }
        if (!unit.empty()) {
          at[0] = ' ';
          at[1] = '<';
          const unsigned unitClasses = copyClasses<Wide>(at + 2, unit.data(), unit.size());
          if ((unitClasses & ~unsigned(kUsualMark)) != 0) {
            out.truncate(start);
            return false;
          }
          classes |= unitClasses;
          at[unit.size() + 2] = '>';
          at += unit.size() + 3;
        }
        out.setEnd(at);
      }
      else if (!appendUsualValues<Wide>(out, at, limit, keyword, format, valueBegin, classes,
                                        quoted, room, startColumn + 1, wrapped)) {
        out.truncate(start);
        return false;
      }

      // Values without comment mark bytes are the usual case; a text that
      // holds one of their bytes is looked at whole.
      const size_t valueLength = out.size() - valueBegin;
      if ((classes & kUsualMark) != 0 &&
          holdsCommentMark(std::string_view(out.data() + valueBegin, valueLength))) {
        out.truncate(start);
        return false;
      }

      // A plain value text holds single blanks only, between values and
      // before units, and quoted values hold single blanks.
      if (!wrapped && valueLength > static_cast<size_t>(std::max(room, 0))) {
        wrapEnd(out, valueBegin, startColumn, format, !quoted);
      }
      return true;
    }

    //! The same with any formatter: false for all but the base formatter.
    bool appendUsualStatement(PvlTextBuffer &out, PvlKeyword const &keyword, PvlFormat &format,
                              int indent, int width, int lead, bool withComments) {
      if (typeid(format) != typeid(PvlFormat)) return false;
      return usualStatement<false>(out, keyword, format, indent, width, lead, withComments);
    }
  }


  std::vector<std::string> const *PvlKeywordAccess::extraComments(PvlKeyword const &keyword) {
    PvlKeyword::Extra const *e = keyword.extra();
    return e ? e->comments.get() : nullptr;
  }


  /**
   * The statement of a keyword as appendPlainStatement(out, keyword) appends
   * it, for a keyword as a container lends it its formatter, indent and width
   * while it writes it; the keyword itself is not looked at for them.
   */
  bool PvlKeywordAccess::appendPlainStatement(PvlTextBuffer &out, PvlKeyword const &keyword,
                                              PvlFormat &format, int indent, int width) {
    return appendUsualStatement(out, keyword, format, indent, width, std::max(indent, 0), true);
  }




  namespace {
    /**
     * The usual statement's commonest case in fewer steps, for the wide
     * byte classes: a keyword with one packed value, no comments or other
     * extra fields, and a name, value and unit (if any) of 1 to 16 plain
     * bytes each, the value not ending in a hyphen, whose value text fits the
     * room of its line. False, with out's text as it was, for any other
     * keyword, which usualStatement() then writes.
     */
    __attribute__((always_inline)) inline bool
    putShortStatement(PvlTextBuffer &out, PvlKeyword const &keyword, size_t lead, size_t width,
                      int charLimit) {
      auto const *b = PvlKeywordAccess::body(keyword);
      if (!b || b->size != 1 || !b->packed || b->extra.load(std::memory_order_acquire)) {
        return false;
      }
      const size_t nameLength = b->nameLength;
      char const *name = reinterpret_cast<char const *>(b + 1);
      char const *value = name + nameLength + 1;
      const size_t valueLength = static_cast<unsigned char>(value[-1]);
      char const *unit = value + valueLength + 1;
      const size_t unitLength = b->packedUnits ? static_cast<unsigned char>(unit[-1]) : 0;
      if (nameLength - 1 >= 16 || valueLength - 1 >= 16 || unitLength > 16) return false;
      if (value[valueLength - 1] == '-') return false;
      const size_t nameWidth = std::max(nameLength, width);
      const long room = charLimit - 1 - static_cast<long>(lead + nameWidth + 3) - 1;
      if (static_cast<long>(valueLength + (unitLength ? unitLength + 3 : 0)) > room) return false;

      char *at = out.room(lead + nameWidth + 2 * kBlankRun + 64);
      at = putBlanks(at, lead);
      ByteBlock lanes;
      const ByteBlock nameBlock = shortBlock(name, nameLength);
      std::memcpy(at, &nameBlock, 16);
      std::memcpy(&lanes, kLeadingBytes + 16 - nameLength, 16);
      ByteBlock bits = blockBits(nameBlock) & lanes;
      at = putBlanks(at + nameLength, nameWidth - nameLength);
      std::memcpy(at, " = ", 3);
      at += 3;
      const ByteBlock valueBlock = shortBlock(value, valueLength);
      std::memcpy(at, &valueBlock, 16);
      std::memcpy(&lanes, kLeadingBytes + 16 - valueLength, 16);
      bits |= blockBits(valueBlock) & lanes;
      at += valueLength;
      if (unitLength) {
        at[0] = ' ';
        at[1] = '<';
        const ByteBlock unitBlock = shortBlock(unit, unitLength);
        std::memcpy(at + 2, &unitBlock, 16);
        std::memcpy(&lanes, kLeadingBytes + 16 - unitLength, 16);
        bits |= blockBits(unitBlock) & lanes;
        at[unitLength + 2] = '>';
        at += unitLength + 3;
      }
      if (!noBits(bits)) return false;
      out.setEnd(at);
      return true;
    }

    //! See PvlKeywordAccess::appendPlainRun(); the base formatter only.
    template <bool Wide>
    __attribute__((always_inline)) inline int
    plainRun(PvlTextBuffer &out, QList<PvlKeyword> &keywords, int from, int &written,
             PvlFormat &format, int indent, int width, size_t limit) {
      // The base formatter's line end.
      const char eol = '\n';
      const int count = keywords.size();
      const int lead = std::max(indent, 0);
      const int charLimit = format.CharLimit();
      int i = from;
      while (i < count) {
        PvlKeyword &keyword = keywords[i];
        if (!(Wide && putShortStatement(out, keyword, static_cast<size_t>(lead),
                                        static_cast<size_t>(std::max(width, 0)), charLimit)) &&
            !usualStatement<Wide>(out, keyword, format, indent, width, lead, true)) {
          break;
        }
        PvlKeywordAccess::endLoan(keyword);
        written++;
        i++;
        if (written < count) {
          char *at = out.room(2);
          if (i < count && PvlKeywordAccess::hasComments(keywords[i])) *at++ = eol;
          *at++ = eol;
          out.setEnd(at);
        }
        if (out.size() >= limit) break;
      }
      return i;
    }

    __attribute__((target("ssse3"))) int
    plainRunWide(PvlTextBuffer &out, QList<PvlKeyword> &keywords, int from, int &written,
                 PvlFormat &format, int indent, int width, size_t limit) {
      return plainRun<true>(out, keywords, from, written, format, indent, width, limit);
    }

    int plainRunNarrow(PvlTextBuffer &out, QList<PvlKeyword> &keywords, int from, int &written,
                       PvlFormat &format, int indent, int width, size_t limit) {
      return plainRun<false>(out, keywords, from, written, format, indent, width, limit);
    }

    //! Whether the processor has the byte shuffles of the wide byte classes, asked once at load.
    bool wideBytes() {
      __builtin_cpu_init();
      return __builtin_cpu_supports("ssse3");
    }
    const bool kWideBytes = wideBytes();

    __attribute__((target("ssse3"))) bool shortStatementWide(PvlTextBuffer &out,
                                                            PvlKeyword const &keyword,
                                                            size_t lead, size_t width,
                                                            int charLimit) {
      return putShortStatement(out, keyword, lead, width, charLimit);
    }

    __attribute__((target("ssse3"))) unsigned wideClassesOf(char *to, char const *from,
                                                            size_t n) {
      return wideClasses(to, from, n);
    }
  }


  /**
   * Appends the statement of a keyword, with its comment lines and its
   * indentation, as the keyword writer writes it on a stream without a field
   * width when the usual layout plainly reads back with the keyword's
   * formatter; false, with out as it was, when the keyword needs the full
   * writer.
   */
  bool PvlKeywordAccess::appendPlainStatement(PvlTextBuffer &out, PvlKeyword const &keyword) {
    PvlFormat *format = keyword.GetFormat();
    if (!format) return false;
    const int indent = keyword.Indent();
    const int lead = std::max(indent, 0);
    if (kWideBytes && typeid(*format) == typeid(PvlFormat) &&
        shortStatementWide(out, keyword, static_cast<size_t>(lead),
                           static_cast<size_t>(std::max(keyword.Width(), 0)), format->CharLimit())) {
      return true;
    }
    return appendUsualStatement(out, keyword, *format, indent, keyword.Width(), lead, true);
  }


  int PvlKeywordAccess::appendPlainRun(PvlTextBuffer &out, QList<PvlKeyword> &keywords, int from,
                                       int &written, PvlFormat &format, int indent, int width,
                                       size_t limit) {
    if (typeid(format) != typeid(PvlFormat)) return from;
    if (kWideBytes) return plainRunWide(out, keywords, from, written, format, indent, width, limit);
    return plainRunNarrow(out, keywords, from, written, format, indent, width, limit);
  }


  unsigned PvlKeywordAccess::copyClasses(char *to, char const *from, size_t n, bool wide) {
    if (wide && kWideBytes) return wideClassesOf(to, from, n);
    return usualClasses(to, from, n);
  }


  bool PvlKeywordAccess::wideClassesWork() {
    return kWideBytes;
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
      if (appendUsualStatement(scratch.usual, keyword, *format, indent, keyword.Width(), lead,
                               false)) {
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
             plainlyReadsBack(formattedName, keyword, valueText)) {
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
