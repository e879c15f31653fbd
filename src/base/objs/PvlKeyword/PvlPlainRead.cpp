// Reading plain statements: those whose lines, in the bytes a stream has
// buffered, hold only comment lines of the usual forms above the statement,
// no continuation hyphens and no quotes left open at the end of the buffered
// bytes. They are read where they lie, without copies but of the comments and
// of quoted texts over several lines; every other statement is left to the
// full reader of PvlKeywordRead.cpp, which calls this first.
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <istream>
#include <streambuf>
#include <string_view>
#include <utility>
#include <vector>

#if defined(__SSE2__) && defined(__GNUC__)
#include <emmintrin.h>
#endif

#include "PvlKeyword.h"
#include "PvlKeywordAccess.h"
#include "PvlKeywordInternal.h"

namespace Orva {
  using namespace PvlKeywordInternal;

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

    const uint64_t kEightBlanks = 0x2020202020202020ULL;

#if defined(__SSE2__) && defined(__GNUC__)
    /**
     * The bytes of sixteen from at on that are of the class Unplain, by
     * kind (bit k for byte k): controls but the tab, and DEL; "/" or "*";
     * "#".
     */
    struct UnplainBits {
      int bad, marks, hashes;
      explicit UnplainBits(char const *at) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<__m128i const *>(at));
        // Compared as signed bytes, those above 0x7F are below 0x20 as well.
        bad = _mm_movemask_epi8(_mm_or_si128(
            _mm_andnot_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\t')),
                             _mm_cmplt_epi8(bytes, _mm_set1_epi8(0x20))),
            _mm_cmpeq_epi8(bytes, _mm_set1_epi8(0x7F))));
        marks = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('/')),
                                               _mm_cmpeq_epi8(bytes, _mm_set1_epi8('*'))));
        hashes = _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('#')));
      }
      int any() const { return bad | marks | hashes; }
    };
#endif

    /**
     * The first byte from at on, before limit, of the class Unplain (which
     * holds the line feed); limit when there is none. Sixteen bytes a step
     * where the processor has SSE2.
     */
    inline char const *firstUnplain(char const *at, char const *limit) {
#if defined(__SSE2__) && defined(__GNUC__)
      while (limit - at >= 16) {
        const int bits = UnplainBits(at).any();
        if (bits != 0) return at + __builtin_ctz(static_cast<unsigned>(bits));
        at += 16;
      }
#endif
      while (at < limit && plainClass(*at) != Unplain) at++;
      return at;
    }

    /**
     * The first byte from at on, before end, of the class Stop; end when
     * there is none. Bytes up to limit (at or after end) may be looked at:
     * sixteen a step where the processor has SSE2.
     */
    inline char const *firstStop(char const *at, char const *end, char const *limit) {
#if defined(__SSE2__) && defined(__GNUC__)
      while (limit - at >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<__m128i const *>(at));
        __m128i hit = _mm_cmpeq_epi8(bytes, _mm_set1_epi8(' '));
        hit = _mm_or_si128(hit, _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\t')));
        hit = _mm_or_si128(hit, _mm_cmpeq_epi8(bytes, _mm_set1_epi8(',')));
        hit = _mm_or_si128(hit, _mm_cmpeq_epi8(bytes, _mm_set1_epi8('=')));
        hit = _mm_or_si128(hit, _mm_cmpeq_epi8(bytes, _mm_set1_epi8('<')));
        hit = _mm_or_si128(hit, _mm_cmpeq_epi8(bytes, _mm_set1_epi8(')')));
        hit = _mm_or_si128(hit, _mm_cmpeq_epi8(bytes, _mm_set1_epi8('}')));
        const int bits = _mm_movemask_epi8(hit);
        if (bits != 0) {
          char const *stop = at + __builtin_ctz(static_cast<unsigned>(bits));
          return stop < end ? stop : end;
        }
        at += 16;
        if (at >= end) return end;
      }
#else
      (void) limit;
#endif
      while (at < end && plainClass(*at) != Stop) at++;
      return at;
    }

    //! Whether a pair of bytes opens or closes a block comment.
    inline bool blockMark(char a, char b) {
      return (a == '/' && b == '*') || (a == '*' && b == '/');
    }

    //! Whether the bytes from b to e hold a block comment mark.
    inline bool holdsBlockMark(char const *b, char const *e) {
      for (char const *c = b; c + 1 < e; c++) {
        if (blockMark(c[0], c[1])) return true;
      }
      return false;
    }

    /**
     * The texts a plain statement makes rather than finds in the buffer:
     * its comment lines and its quoted values that go on over lines. Kept
     * by the thread from statement to statement; the texts of values stay
     * where they are while more are made.
     */
    struct PlainTexts {
      std::vector<std::string> comments;  //!< The first commentCount are the statement's.
      size_t commentCount = 0;
      std::vector<std::unique_ptr<std::string> > joined;
      size_t used = 0;

      void clear() {
        commentCount = 0;
        used = 0;
      }
      //! A new comment line, empty, at the end of the statement's.
      std::string &nextComment() {
        if (commentCount == comments.size()) comments.emplace_back();
        std::string &text = comments[commentCount++];
        text.clear();
        return text;
      }
      std::string &nextJoined() {
        if (used == joined.size()) joined.emplace_back(new std::string());
        std::string &text = *joined[used++];
        text.clear();
        return text;
      }
      //! The memory of an unusually long statement is not kept.
      void trim() {
        for (std::unique_ptr<std::string> &text : joined) {
          if (text->capacity() > 4096) std::string().swap(*text);
        }
        for (std::string &text : comments) {
          if (text.capacity() > 4096) std::string().swap(text);
        }
        if (comments.size() > 256) comments.resize(256);
      }
    };

    /**
     * Reads a statement that is plain on its lines in the stream buffer:
     * complete lines with comment lines above them (line comments, and
     * block comments whose every line holds text, closing at the end of a
     * line) and a trailing line comment, quotes that close (on a later line
     * too), units, and arrays whose lines end at an element's boundary.
     * Every statement it takes reads as the full reader would read it;
     * anything else (and a statement whose lines or following blanks reach
     * the end of the buffered bytes) it leaves untouched and returns false.
     */
    class PlainStatement {
      public:
        PlainStatement(std::streambuf *buf, PlainTexts &texts)
            : m_buf(buf), m_start(GetArea::current(buf)), m_limit(GetArea::end(buf)),
              m_texts(texts) {}

        bool read(std::vector<std::pair<std::string_view, std::string_view> > &values,
                  std::string_view &name) {
          values.clear();
          m_texts.clear();
          if (!m_start || m_start >= m_limit) return false;
          m_next = m_start;
          if (!nextLine(true)) return false;
          if (m_marks || m_hash == m_pos) {
            if (!readComments()) return false;
          }
          if (m_marks) return false;

          // The name.
          if (plainClass(*m_pos) == Stop || *m_pos == '"' || *m_pos == '\'' ||
              *m_pos == '(' || *m_pos == '{') {
            return false;
          }
          char const *begin = m_pos;
          m_pos = firstStop(m_pos, m_end, m_limit);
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
            if (m_pos < m_end) {
              // A trailing line comment, kept as it stands.
              if (*m_pos != '#') return false;
              m_texts.nextComment().assign(m_pos, static_cast<size_t>(m_end - m_pos));
            }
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
        /**
         * The next line of the buffer, trimmed; false when it is not plain.
         * A line may hold "#" anywhere (m_hash is the first) and, when marks
         * is set, "/" and "*" (m_marks tells whether it does).
         */
        bool nextLine(bool marks = false) {
          char const *line = m_next;
          // Indents of continued lines are skipped eight blanks a step.
          uint64_t word;
          while (m_limit - line >= 8 && (std::memcpy(&word, line, 8), word == kEightBlanks)) line += 8;
          while (line < m_limit && (*line == ' ' || *line == '\r' || *line == '\n')) line++;
          // The line feed is itself unplain: the first unplain byte usually
          // ends the line. Any other (a carriage return before the line feed,
          // a hash, say) has the line looked at again byte by byte.
          char const *feed = firstUnplain(line, m_limit);
          if (feed == m_limit) return false;
          if (*feed != '\n') return nextLineSlowly(line, feed, marks);
          m_hash = nullptr;
          m_marks = false;
          return take(line, feed, false, marks);
        }

        bool nextLineSlowly(char const *line, char const *unplain, bool marks) {
          char const *feed = static_cast<char const *>(
              std::memchr(unplain, '\n', static_cast<size_t>(m_limit - unplain)));
          if (!feed) return false;
          return take(line, feed, true, marks);
        }

        /**
         * Looks at the bytes of a line from b to e: false when one is a
         * control but the tab or above 0x7E, or "/" or "*" without marks;
         * else m_hash is the first "#" (null when none) and m_marks tells
         * whether "/" or "*" stands in it. Sixteen bytes a step where the
         * processor has SSE2.
         */
        bool classify(char const *b, char const *e, bool marks) {
          m_hash = nullptr;
          m_marks = false;
          char const *c = b;
#if defined(__SSE2__) && defined(__GNUC__)
          for (; e - c >= 16; c += 16) {
            const UnplainBits bits(c);
            if (bits.bad != 0) return false;
            if (bits.marks != 0) {
              if (!marks) return false;
              m_marks = true;
            }
            if (bits.hashes != 0 && !m_hash) {
              m_hash = c + __builtin_ctz(static_cast<unsigned>(bits.hashes));
            }
          }
#endif
          for (; c < e; c++) {
            if (plainClass(*c) != Unplain) continue;
            if (*c == '#') {
              if (!m_hash) m_hash = c;
            }
            else if ((*c == '/' || *c == '*') && marks) {
              m_marks = true;
            }
            else {
              return false;
            }
          }
          return true;
        }

        /**
         * The line from line to its line feed, trimmed, when it is plain
         * there; check tells that its bytes are still to be looked at.
         */
        bool take(char const *line, char const *feed, bool check, bool marks) {
          m_next = feed + 1;
          char const *b = line, *e = feed;
          while (b < e && isLineBlank(*b)) b++;
          while (e > b && isLineBlank(e[-1])) e--;
          if (b == e) return false;
          if (check && !classify(b, e, marks)) return false;
          // A hyphen at the end joins lines without a blank; the comment
          // lines that may end in one are looked at by readComments().
          if (e[-1] == '-' && !(m_marks || m_hash == b)) return false;
          m_pos = b;
          m_end = e;
          return true;
        }

        /**
         * The comment lines above the statement, from the current line on,
         * as the full reader keeps them: a line comment as it stands, each
         * line of a block comment as slash-star, a blank, its text, a blank
         * and star-slash, and after each run of block comment lines every
         * block comment line so far padded before its star-slash to the
         * longest comment so far. Leaves the first line that is not a
         * comment current.
         */
        bool readComments() {
          bool inRun = false;
          while (true) {
            char const *b = m_pos, *e = m_end;
            const bool lineComment = *b == '#' || (e - b >= 2 && b[0] == '/' && b[1] == '/');
            const bool blockComment = !lineComment && e - b >= 2 && b[0] == '/' && b[1] == '*';
            if (!lineComment && !blockComment) break;
            if (inRun && !blockComment) {
              alignBlocks();
              inRun = false;
            }
            if (lineComment) {
              // A block mark would end the line or open a block.
              if (m_marks && holdsBlockMark(b, e)) return false;
              m_texts.nextComment().assign(b, static_cast<size_t>(e - b));
            }
            else if (!readBlock()) {
              return false;
            }
            else {
              inRun = true;
            }
            if (!nextLine(true)) return false;
          }
          if (inRun) alignBlocks();
          return true;
        }

        /**
         * A block comment from the current line on, each line of it holding
         * text, the last one ending with its star-slash and no other mark in
         * it.
         */
        bool readBlock() {
          char const *b = m_pos + 2, *e = m_end;
          bool closed = e - b >= 2 && e[-2] == '*' && e[-1] == '/';
          if (closed) e -= 2;
          while (true) {
            if (holdsBlockMark(b, e) || (b < e && (*b == '/' || e[-1] == '*')) ||
                (closed && e > b && e[-1] == '/')) {
              return false;
            }
            while (b < e && isLineBlank(*b)) b++;
            while (e > b && isLineBlank(e[-1])) e--;
            if (b == e) return false;
            std::string &comment = m_texts.nextComment();
            comment += "/* ";
            comment.append(b, static_cast<size_t>(e - b));
            comment += " */";
            if (closed) return true;
            if (!nextLine(true)) return false;
            b = m_pos;
            e = m_end;
            closed = e - b >= 2 && e[-2] == '*' && e[-1] == '/';
            if (closed) e -= 2;
          }
        }

        //! Pads every block comment line so far before its star-slash to the longest comment so far.
        void alignBlocks() {
          std::string *const comments = m_texts.comments.data();
          const size_t count = m_texts.commentCount;
          size_t longest = 0;
          for (size_t i = 0; i < count; i++) longest = std::max(longest, comments[i].size());
          for (size_t i = 0; i < count; i++) {
            std::string &comment = comments[i];
            if (comment.size() < longest && comment.compare(0, 2, "/*") == 0) {
              comment.insert(comment.size() - 2, longest - comment.size(), ' ');
            }
          }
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
            if (close) {
              value = std::string_view(m_pos + 1, static_cast<size_t>(close - m_pos - 1));
              m_pos = close + 1;
            }
            else if (!joinedQuote(first, value)) {
              return false;
            }
          }
          else {
            if (first == '<' || first == '(' || first == '{' || first == '#') return false;
            char const *begin = m_pos;
            m_pos = firstStop(m_pos, m_end, m_limit);
            value = std::string_view(begin, static_cast<size_t>(m_pos - begin));
          }
          trim();
          return true;
        }

        /**
         * A quoted value that goes on over the next lines: the lines meet
         * with one blank between them, as the full reader joins them. None
         * of them may begin with a comment mark.
         */
        bool joinedQuote(char quote, std::string_view &value) {
          std::string &text = m_texts.nextJoined();
          text.append(m_pos + 1, static_cast<size_t>(m_end - m_pos - 1));
          while (true) {
            if (!nextLine() || *m_pos == '#') return false;
            text += ' ';
            char const *close = static_cast<char const *>(
                std::memchr(m_pos, quote, static_cast<size_t>(m_end - m_pos)));
            if (close) {
              text.append(m_pos, static_cast<size_t>(close - m_pos));
              m_pos = close + 1;
              value = text;
              return true;
            }
            text.append(m_pos, static_cast<size_t>(m_end - m_pos));
          }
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
            if (m_pos >= m_end && !(nextLine() && *m_pos != '#')) return false;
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
              if (m_pos >= m_end && !(nextLine() && *m_pos != '#')) return false;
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
          for (std::pair<std::string_view, std::string_view> &value : values) {
            if (value.second.empty()) value.second = arrayUnit;
          }
          return true;
        }

        std::streambuf *m_buf;
        char const *m_start;   //!< Where the statement begins.
        char const *m_limit;   //!< The end of the buffered bytes.
        PlainTexts &m_texts;
        char const *m_next = nullptr;  //!< After the line feed of the current line.
        char const *m_pos = nullptr;   //!< The parse position in the current line.
        char const *m_end = nullptr;   //!< The end of the current line, trimmed.
        char const *m_hash = nullptr;  //!< The first "#" of the current line, if any.
        bool m_marks = false;          //!< The current line holds "/" or "*".
    };
  }


  namespace {
    /**
     * The thread's list of the values of a plain statement. Found once per
     * statement through this call, not at every use of the list.
     */
    __attribute__((noinline))
    std::vector<std::pair<std::string_view, std::string_view> > &plainValues() {
      static thread_local std::vector<std::pair<std::string_view, std::string_view> > t_values;
      return t_values;
    }

    __attribute__((noinline)) PlainTexts &plainTexts() {
      static thread_local PlainTexts t_texts;
      return t_texts;
    }
  }

  /**
   * Reads the next statement from the bytes the stream has buffered when it
   * is plain there (see PlainStatement), into a new keyword; false, with
   * nothing read, when it is not.
   */
  bool PvlKeywordInternal::readPlainStatement(std::istream &is, PvlKeyword &result) {
    std::streambuf *buffer = is.rdbuf();
    if (!is.good() || !buffer || buffer->sgetc() == std::char_traits<char>::eof()) return false;
    std::vector<std::pair<std::string_view, std::string_view> > &values = plainValues();
    PlainTexts &texts = plainTexts();
    std::string_view name;
    PlainStatement plain(buffer, texts);
    if (!plain.read(values, name)) return false;
    // A plain name is trimmed and holds no blank: it ends at the first one.
    PvlKeywordAccess::packRead(result, name, values.data(), values.size());
    if (texts.commentCount > 0) {
      PvlKeywordAccess::takeComments(result, texts.comments.data(), texts.commentCount);
    }
    if (values.capacity() > 4096) {
      std::vector<std::pair<std::string_view, std::string_view> >().swap(values);
    }
    texts.trim();
    return true;
  }
}
