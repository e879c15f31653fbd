// Reading keywords: lines, comments, the statement parse and operator>>.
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
#include "PvlReading.h"
#include "PvlSequence.h"
#include "PvlTextSink.h"

using std::string;

namespace Orva {
  using namespace PvlKeywordInternal;

  namespace {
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

    //! What the errors of a statement that holds a secret name show of its value.
    const string hiddenValue = "*****";

    /**
     * The word of a statement text at pos, after blanks: a quoted text
     * without its quotes, or, when the quote does not close, the word after
     * it; else the bytes up to the next blank, quote or delimiter. pos moves
     * past the word.
     */
    string wordAt(string const &text, size_t &pos) {
      static char const *const blanks = " \t\r\n";
      pos = text.find_first_not_of(blanks, pos);
      if (pos == string::npos) {
        pos = text.size();
        return "";
      }
      char first = text[pos];
      if (first == '"' || first == '\'') {
        size_t close = text.find(first, pos + 1);
        if (close != string::npos) {
          string word = text.substr(pos + 1, close - pos - 1);
          pos = close + 1;
          return word;
        }
        size_t stop = text.find_first_of(" \t\r\n=\"'", pos + 1);
        if (stop == string::npos) stop = text.size();
        string word = text.substr(pos + 1, stop - pos - 1);
        pos = stop;
        return word;
      }
      size_t stop = text.find_first_of(" \t\r\n\"'=(){},<>", pos);
      if (stop == string::npos) stop = text.size();
      if (stop == pos) stop++;
      string word = text.substr(pos, stop - pos);
      pos = stop;
      return word;
    }

    /**
     * True when a word of the statement text is a name whose values are
     * secret (PvlReading::SecretNames): the text is then never shown in
     * errors. Decided on the statement's own text, whatever the quoting or
     * letter case of the name and however far the parse got: the words are
     * taken once with quoted texts whole and once split at the quotes too,
     * as quotes that pair otherwise than meant (an unclosed one before a
     * later one) would hide the name in a quoted text. Only asked when an
     * error is raised.
     */
    bool holdsSecretName(string const &text) {
      if (!PvlReading::SecretNames::active()) return false;
      size_t pos = 0;
      while (pos < text.size()) {
        if (PvlReading::SecretNames::covers(wordAt(text, pos))) return true;
      }
      static char const *const stops = " \t\r\n\"'=(){},<>";
      for (pos = text.find_first_not_of(stops); pos != string::npos;) {
        size_t stop = text.find_first_of(stops, pos);
        if (PvlReading::SecretNames::covers(text.substr(pos, stop - pos))) return true;
        pos = stop == string::npos ? stop : text.find_first_not_of(stops, stop);
      }
      return false;
    }

    /**
     * A statement text as an error shows it: as it is, or, when it holds a
     * secret name, the name of the statement that begins at start (when
     * that is the secret one) and a hidden value.
     */
    string shownStatement(string const &text, size_t start = 0) {
      if (!holdsSecretName(text)) return text;
      string name = wordAt(text, start);
      if (!PvlReading::SecretNames::covers(name)) return hiddenValue;
      return name + " = " + hiddenValue;
    }

    //! A part of the statement text s as an error shows it.
    string shownPart(string const &s, string const &part) {
      return holdsSecretName(s) ? hiddenValue : part;
    }

    /**
     * Where the statement of a text begins: after the comment lines above it
     * (lines that begin with "#" or "//", and block comments from the line
     * that opens one to the line that closes it).
     */
    size_t statementStart(string const &text) {
      size_t pos = 0;
      bool insideBlock = false;
      while (pos < text.size()) {
        size_t lineEnd = text.find('\n', pos);
        if (lineEnd == string::npos) return pos;
        size_t first = pos;
        while (first < lineEnd && isLineBlank(text[first])) first++;
        std::string_view line(text.data() + first, lineEnd - first);
        if (insideBlock) {
          insideBlock = line.find("*/") == std::string_view::npos;
        }
        else if (line.substr(0, 2) == "/*") {
          insideBlock = line.find("*/", 2) == std::string_view::npos;
        }
        else if (line.substr(0, 1) != "#" && line.substr(0, 2) != "//") {
          return pos;
        }
        pos = lineEnd + 1;
      }
      return pos;
    }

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
            throw pvlError("Unexpected byte [" +
                           shownPart(s, byteText(static_cast<unsigned char>(c))) +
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
            throw pvlError("Expected a comment but found [" +
                           shownStatement(text.substr(start, end - start)) + "]", __LINE__);
          }
        }

        // A text that begins with a block comment opening but holds no closing
        // mark gives no comment to take: it cannot be a statement.
        if (!joined && start == startBefore && m_comments.size() == countBefore) {
          throw pvlError("Expected a comment but found [" +
                         shownStatement(text.substr(start, end - start)) + "]", __LINE__);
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
                             shownPart(kw, string(1, kw[pos])) + "]", __LINE__);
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
                throw pvlError("Found extra data after [" + shownPart(kw, value) + "] in array",
                               __LINE__);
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
              throw pvlError("Keyword has extraneous data [" +
                             shownPart(kw, kw.substr(pos, end - pos)) + "] at the end", __LINE__);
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
     * What the lines of a statement read so far leave open for the next
     * one: a quoted text, or a comment after the values, and the last byte
     * outside quotes of its keyword lines, which tells whether a quote that
     * follows opens a quoted text (at the name, after "=", "(", "{" or ",")
     * or is a byte of an unquoted token.
     */
    struct StatementLines {
      enum Mode { Tokens, Quoted, Comment };
      Mode mode = Tokens;
      char quote = 0;
      char last = 0;  //!< 0 before the keyword's first byte.

      bool quoteOpen() const { return mode == Quoted; }
      bool opensQuote() const { return last == 0 || std::strchr("=({,", last) != nullptr; }
    };

    /**
     * The work of PvlKeyword::ReadLine into a text the caller keeps, so that
     * its memory serves line after line.
     *
     * Given the state of a statement's lines, the line is read as a line of
     * that statement: on its keyword lines a comment mark inside a quoted
     * text is text, so that a closing mark there does not end the line, and
     * a line that goes on with an open quoted text is read whole whatever it
     * begins with. Comment lines, and the rest of a keyword line from a
     * comment on, are read as ReadLine reads them.
     */
    void readLineInto(std::istream &is, bool insideComment, string &line,
                      StatementLines *lines = nullptr) {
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
        bool tracking = lines && !insideComment && lines->mode != StatementLines::Comment;
        bool atStart = true;
        while (true) {
          int c = buf->sbumpc();
          if (c == traits::eof()) {
            line.append(block, used);
            is.setstate(std::ios::eofbit | std::ios::failbit);
            trimLineInPlace(line);
            return;
          }
          if (tracking && c != 0 && c != '\n') {
            if (lines->mode == StatementLines::Quoted) {
              if (c == lines->quote) {
                lines->mode = StatementLines::Tokens;
                lines->last = static_cast<char>(c);
              }
              block[used++] = static_cast<char>(c);
              previous = c;
              if (used == sizeof(block)) {
                line.append(block, used);
                used = 0;
              }
              continue;
            }
            const bool blank = c == ' ' || c == '\t' || c == '\r';
            if (atStart && !blank) {
              atStart = false;
              // A comment line, read as ReadLine reads it.
              if (c == '#' || (c == '/' && (buf->sgetc() == '/' || buf->sgetc() == '*'))) {
                tracking = false;
              }
            }
            if (tracking) {
              if (c == '"' || c == '\'') {
                if (lines->opensQuote()) {
                  lines->mode = StatementLines::Quoted;
                  lines->quote = static_cast<char>(c);
                }
                else {
                  lines->last = static_cast<char>(c);
                }
              }
              else if (c == '#' || (previous == '/' && (c == '/' || c == '*'))) {
                // A comment after the values: the rest is read as ReadLine reads it.
                lines->mode = StatementLines::Comment;
                tracking = false;
              }
              else if (!blank) {
                lines->last = static_cast<char>(c);
              }
            }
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




  /**
   * Reads one keyword statement: the comment lines above it, lines continued
   * by a trailing hyphen or an unfinished value, and a trailing comment. The
   * end of the input reads as an End statement.
   */
  std::istream &operator>>(std::istream &is, PvlKeyword &result) {
    result = PvlKeyword();

    // Most statements are plain lines in the bytes the stream has buffered:
    // they are read from there without copies.
    if (readPlainStatement(is, result)) return is;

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

    // A line that goes on with an open quoted text is a keyword line,
    // whatever it begins with.
    StatementLines statementLines;

    if (is.good()) {
      while (true) {
        std::streampos lineStart = PvlReading::tellPosition(is);
        const bool inQuotes = statementLines.quoteOpen();
        readLineInto(is, insideBlock, line, &statementLines);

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
          if (inQuotes) {
            comment = false;
          }
          else if (insideBlock) {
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
                std::string shown = holdsSecretName(text) ?
                                    shownStatement(text, statementStart(text)) : text;
                throw iException::Message(iException::PvlError,
                    "Unable to read keyword [" + shown + "]", "PvlKeyword", __LINE__);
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
                  try {
                    result.assignRead(name, views.data(), views.size());
                  }
                  catch (iException &) {
                    // The name itself may be the secret text (a quote that
                    // closed later than meant).
                    if (!holdsSecretName(text)) throw;
                    iException::ClearNewerThan(iException::Count() - 1);
                    throw blankInName(hiddenValue);
                  }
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

    const string hidden = holdsSecretName(text) ? shownStatement(text, statementStart(text)) : "";
    size_t lastLineFeed = text.rfind('\n');
    if (lastLineFeed != string::npos) text = text.substr(lastLineFeed + 1);
    if (insideBlock) {
      throw pvlError("Input ends while still in a multi-line comment", __LINE__);
    }
    if (!text.empty()) {
      throw pvlError("The keyword [" + (hidden.empty() ? text : hidden) +
                     "] does not appear to be a valid Pvl Keyword", __LINE__);
    }
    throw pvlError("Input contains no Pvl Keywords", __LINE__);
  }


}
