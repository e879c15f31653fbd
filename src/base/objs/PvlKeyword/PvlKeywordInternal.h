#ifndef PvlKeywordInternal_h
#define PvlKeywordInternal_h

// What the sources of PvlKeyword share: the lists of values and comments,
// the byte classes of names and lines, the wrapping of value texts, the
// writer's scratch memory and the entry points of the usual statement
// writer. Only those sources include this.

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <string.h>
#include <istream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "iException.h"
#include "PvlFormat.h"
#include "PvlKeyword.h"
#include "PvlTextSink.h"

namespace Orva {
  //! The values and their units as lists.
  struct PvlKeyword::Values {
    std::vector<iString> list;
    //! One unit per value once any value has a unit; null before that.
    std::unique_ptr<std::vector<std::string> > units;
  };

  /**
   * Comment lines and the values as lists of their own, once they are
   * needed. The comment lines a reader read are packed after the fields, in
   * the same allocation, as the values are after a keyword's name; they move
   * into the list when the comments change. The memory is taken as a
   * keyword's body is (see PvlKeywordMemory.cpp).
   */
  struct PvlKeyword::Extra {
    std::unique_ptr<std::vector<std::string> > comments;  //!< Null until a comment is added.
    std::atomic<Values *> values{nullptr};           //!< Null while the values are packed.
    int packedComments = 0;  //!< Comment lines packed after the fields; the list is null then.
    ~Extra() { delete values.load(std::memory_order_relaxed); }

    static void *operator new(std::size_t bytes);
    static void operator delete(void *memory) noexcept;
    static void *operator new(std::size_t, void *place) noexcept { return place; }
    static void operator delete(void *, void *) noexcept {}

    //! The packed comment lines.
    char const *packed() const { return reinterpret_cast<char const *>(this + 1); }
    //! The number of comment lines, packed or in the list.
    int commentCount() const {
      if (packedComments > 0) return packedComments;
      return comments ? static_cast<int>(comments->size()) : 0;
    }
  };

  namespace PvlKeywordInternal {
    using std::string;

    //! The characters trimmed from names and that may not stand inside one.
    inline bool isNameBlank(char c) {
      switch (c) {
        case '\n': case '\r': case '\t': case '\f': case '\v': case '\b': case ' ':
          return true;
        default:
          return false;
      }
    }

    //! Characters StringEqual() ignores: blanks, underscores and white-space controls.
    inline bool isIgnoredInName(char c) {
      return c == ' ' || c == '_' || c == '\n' || c == '\r' || c == '\t' || c == '\f' ||
             c == '\v' || c == '\b';
    }

    inline char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

    //! The PVL name comparison of PvlKeyword::StringEqual().
    inline bool namesEqual(std::string_view a, std::string_view b) {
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
    inline char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
    inline bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }
    inline bool isLower(char c) { return c >= 'a' && c <= 'z'; }

    // Blank sets of the reader: lines are trimmed of line blanks, the parts of a
    // statement between tokens of inner blanks.
    inline bool isLineBlank(char c) { return c == ' ' || c == '\r' || c == '\n' || c == '\t'; }
    inline bool isInnerBlank(char c) { return c == ' ' || c == '\t'; }

    inline string trimLine(string const &text) {
      size_t b = 0, e = text.size();
      while (b < e && isLineBlank(text[b])) b++;
      while (e > b && isLineBlank(text[e - 1])) e--;
      return text.substr(b, e - b);
    }

    inline bool startsWith(string const &text, char const *prefix) {
      return text.compare(0, std::strlen(prefix), prefix) == 0;
    }

    //! Whether a comment marker ("#", "//" or "/*") begins at position at.
    inline bool beginsComment(string const &text, size_t at) {
      if (at >= text.size()) return false;
      if (text[at] == '#') return true;
      return at + 1 < text.size() && text[at] == '/' && (text[at + 1] == '/' || text[at + 1] == '*');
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

    //! A byte as 0x and two hexadecimal digits.
    inline string byteText(int c) {
      static const char digits[] = "0123456789ABCDEF";
      return string("0x") + digits[(c >> 4) & 0xF] + digits[c & 0xF];
    }

    inline bool endsWith(string const &text, char const *suffix) {
      size_t n = std::strlen(suffix);
      return text.size() >= n && text.compare(text.size() - n, n, suffix) == 0;
    }

    inline iException &pvlError(string const &message, int line) {
      return iException::Message(iException::PvlError, message, "PvlKeyword", line);
    }

    //! The error of a keyword name with a blank inside it.
    inline iException &blankInName(std::string_view name) {
      return iException::Message(iException::UserError,
          "[" + string(name) + "] is invalid. Keyword name cannot contain whitespace.",
          "PvlKeyword", __LINE__);
    }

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
      if (!clean && singleBlanks) {
        // The units are the only regions of such a text, which is clean as it
        // is: each from its "<" to the first ">" after it.
        char const *data = textToWrite.data();
        const size_t n = textToWrite.size();
        size_t at = 0;
        while (at < n) {
          char const *open = static_cast<char const *>(std::memchr(data + at, '<', n - at));
          if (!open) break;
          const size_t from = static_cast<size_t>(open - data);
          char const *close = static_cast<char const *>(std::memchr(open + 1, '>', n - from - 1));
          if (!close) break;
          regions.push_back(std::make_pair(from, static_cast<size_t>(close - data)));
          at = static_cast<size_t>(close - data) + 1;
        }
        clean = true;
      }
      if (!clean) {
        // Written through a pointer into room for the whole text; the text
        // inside a region goes at once up to its closing character when the
        // text holds no line ends.
        const size_t n = textToWrite.size();
        char const *from = textToWrite.data();
        const bool lineEnds = std::memchr(from, '\r', n) || std::memchr(from, '\n', n);
        cleaned.resize(n);
        char *const begin = &cleaned[0];
        char *to = begin;
        char closing = 0;
        size_t opened = 0;
        for (size_t i = 0; i < n; i++) {
          const char c = from[i];
          if (closing != 0 && !lineEnds) {
            char const *close = static_cast<char const *>(std::memchr(from + i, closing, n - i));
            const size_t stop = close ? static_cast<size_t>(close - from) : n;
            std::memcpy(to, from + i, stop - i);
            to += stop - i;
            if (!close) break;
            *to++ = closing;
            regions.push_back(std::make_pair(opened, static_cast<size_t>(to - begin) - 1));
            closing = 0;
            i = stop;
            continue;
          }
          if (c == '\r' || c == '\n') continue;
          if (closing != 0) {
            *to++ = c;
            if (c == closing) {
              regions.push_back(std::make_pair(opened, static_cast<size_t>(to - begin) - 1));
              closing = 0;
            }
            continue;
          }
          if (c == ' ' && to != begin && to[-1] == ' ') continue;
          if (c == '"' || c == '\'') closing = c;
          else if (c == '<') closing = '>';
          if (closing != 0) opened = static_cast<size_t>(to - begin);
          *to++ = c;
        }
        cleaned.resize(static_cast<size_t>(to - begin));
      }
      std::string const &text = clean ? textToWrite : cleaned;

      if (room <= 1) {
        out += text;
        return;
      }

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
        // The break: the rightmost breakable blank in positions limit down
        // to 1 that is in no region, not the last character and not before
        // a unit; failing that the rightmost breakable blank. Only blanks
        // are looked at, from the right, and the regions are passed once.
        size_t cut = 0, anyCut = 0;
        auto region = std::upper_bound(regions.begin(), regions.end(),
                                       std::make_pair(pos + limit, static_cast<size_t>(-1)));
        for (size_t end = pos + limit + 1; end > pos + 1;) {
          char const *blank = static_cast<char const *>(
              memrchr(text.data() + pos + 1, ' ', end - (pos + 1)));
          if (!blank) break;
          const size_t at = static_cast<size_t>(blank - text.data());
          end = at;
          if (!breakable(at)) continue;
          const size_t j = at - pos;
          if (anyCut == 0) anyCut = j;
          while (region != regions.begin() && (region - 1)->first > at) --region;
          const bool inRegion = region != regions.begin() && (region - 1)->second >= at;
          if (inRegion || j == left - 1 || text[at + 1] == '<') continue;
          cut = j;
          break;
        }
        if (cut == 0) cut = anyCut;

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
    extern thread_local StatementScratch t_statementScratch;

    //! See PvlKeyword::CommentReadsBack().
    bool commentReadsBack(std::string_view comment);

    //! Reads a plain statement into a new keyword; see PvlPlainRead.cpp.
    bool readPlainStatement(std::istream &is, PvlKeyword &result);

    //! The usual statement of a keyword appended to out; false for all but the base formatter
    //! and for keywords the usual statement does not serve (see appendUsualStatement() in
    //! PvlTextClass.cpp).
    bool appendUsualStatementFor(PvlTextBuffer &out, PvlKeyword const &keyword, PvlFormat &format,
                                 int indent, int width, int lead, bool withComments);

    //! Whether the usual statement of a keyword certainly reads back, so that reading it
    //! back can be skipped (see plainlyReadsBack() in PvlTextClass.cpp).
    bool statementReadsBackPlainly(string const &name, PvlKeyword const &keyword,
                                   string const &valueText);
  }
}

#endif
