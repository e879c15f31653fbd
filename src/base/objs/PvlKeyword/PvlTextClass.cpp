// The usual statement writer: the byte classes of texts, by 16-byte blocks
// where the processor has the shuffles, and the statements and runs of
// statements written with the base formatter at once.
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

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

  namespace {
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
     * plainQuotedValue() for a value of plain bytes, blanks, brackets,
     * braces, parentheses, commas and "=" only, sixteen bytes a step: its
     * blanks are single and inside it and none follows a hyphen, and it
     * needs quotes.
     */
    bool plainQuotedPlainBytes(std::string_view value) {
      const size_t n = value.size();
      char const *text = value.data();
      if (n == 0 || text[0] == ' ' || text[n - 1] == ' ') return false;
      bool needsQuotes = text[n - 1] == '-';
#if defined(__SSE2__)
      const __m128i blank = _mm_set1_epi8(' ');
      const __m128i hyphen = _mm_set1_epi8('-');
      const __m128i open = _mm_set1_epi8('(');
      const __m128i close = _mm_set1_epi8(')');
      const __m128i openBrace = _mm_set1_epi8('{');
      const __m128i closeBrace = _mm_set1_epi8('}');
      const __m128i comma = _mm_set1_epi8(',');
      // Whether the byte before the block is a blank or a hyphen.
      unsigned blankBefore = 0, hyphenBefore = 0;
      unsigned quoting = 0;
      size_t i = 0;
      for (; i + 16 <= n; i += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<__m128i const *>(text + i));
        const unsigned blanks = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, blank)));
        const unsigned hyphens = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, hyphen)));
        __m128i other = _mm_or_si128(_mm_cmpeq_epi8(bytes, open), _mm_cmpeq_epi8(bytes, close));
        other = _mm_or_si128(other, _mm_or_si128(_mm_cmpeq_epi8(bytes, openBrace),
                                                 _mm_cmpeq_epi8(bytes, closeBrace)));
        other = _mm_or_si128(other, _mm_cmpeq_epi8(bytes, comma));
        quoting |= blanks | static_cast<unsigned>(_mm_movemask_epi8(other));
        // A blank after a blank or after a hyphen.
        const unsigned blanksBefore = (blanks << 1) | blankBefore;
        const unsigned hyphensBefore = (hyphens << 1) | hyphenBefore;
        if (blanks & (blanksBefore | hyphensBefore) & 0xFFFF) return false;
        blankBefore = (blanks >> 15) & 1;
        hyphenBefore = (hyphens >> 15) & 1;
      }
      if (quoting) needsQuotes = true;
#else
      size_t i = 0;
#endif
      // The bytes after the last whole block of sixteen, one by one.
      for (; i < n; i++) {
        const char c = text[i];
        if (c == ' ') {
          if (i > 0 && (text[i - 1] == ' ' || text[i - 1] == '-')) return false;
          needsQuotes = true;
        }
        else if (c == '(' || c == ')' || c == '{' || c == '}' || c == ',') {
          needsQuotes = true;
        }
      }
      return needsQuotes;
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
      if (value.size() >= 16) {
        // Long texts are looked at sixteen bytes a step.
        for (char c : value) {
          if (plainByte(c)) continue;
          switch (c) {
            case ' ': case '(': case ')': case '{': case '}': case ',': case '<': case '>': case '=':
              break;
            default:
              return false;
          }
        }
        return plainQuotedPlainBytes(value);
      }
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
  }

  namespace PvlKeywordInternal {
    bool statementReadsBackPlainly(string const &name, PvlKeyword const &keyword,
                                   string const &valueText) {
      return plainlyReadsBack(name, keyword, valueText);
    }
  }

  namespace {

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

    //! The classes of the bytes whose bits were or-ed into bits, or-ed (see the bits above).
    __attribute__((always_inline)) inline unsigned classesOfBits(ByteBlock bits) {
      WordBlock words = reinterpret_cast<WordBlock>(bits);
      uint64_t any = words[0] | words[1];
      any |= any >> 32;
      any |= any >> 16;
      any |= any >> 8;
      return ((any & 0x07) ? unsigned(kUsualOther) : 0u) |
             ((any & 0x38) ? unsigned(kUsualQuoted) : 0u) |
             ((any & 0x40) ? unsigned(kUsualMark) : 0u);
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
      return classesOfBits(bits);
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
     * value (see plainQuotedValue; here it may begin with a parenthesis or a
     * brace when it does not also end like an array or a set) between
     * double quotes. A value that reads like an array or a set, with plain
     * bytes between its parentheses or braces, is written as it is among
     * other values, where the reader takes it whole with its delimiters,
     * and in double quotes when it is the keyword's only value (alone),
     * which unquoted would read as an array. at must have room for the value
     * and 8 bytes. Returns the end, null when the value is none of these;
     * classes gains the classes of the bytes written, quoted is set for a
     * quoted value.
     */
    template <bool Wide>
    __attribute__((always_inline)) inline char *putUsualValue(char *at, std::string_view value,
                                                              unsigned &classes, bool &quoted,
                                                              bool alone) {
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
      if ((seen & kUsualOther) != 0) return nullptr;
      if ((value[0] == '(' && value.back() == ')') || (value[0] == '{' && value.back() == '}')) {
        // The formatter leaves such a value as it is; any other text between
        // the delimiters is left to the full writer.
        if (value.size() < 3 || usualClassOf(value.substr(1, value.size() - 2)) != 0) {
          return nullptr;
        }
        if (!alone) {
          classes |= seen;
          return end;
        }
      }
      else if (!plainQuotedPlainBytes(value)) {
        return nullptr;
      }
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
        at = putUsualValue<false>(at, value, ignored, quoted, size == 1);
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

    /**
     * Wraps, as wrapValue() does, the value text at the end of out from
     * valueBegin on when it is one plain quoted value (see putUsualValue()):
     * a text in double quotes whose blanks are single, follow no hyphen and
     * all lie inside the quotes, and that holds no comment mark. Such a
     * text breaks at the rightmost blank within the room of each line,
     * failing that it is cut a character short of the room with a hyphen;
     * continuation lines begin after continuation blanks.
     */
    __attribute__((noinline)) void wrapQuoted(PvlTextBuffer &out, size_t valueBegin, int room,
                                              int continuation) {
      StatementScratch &scratch = t_statementScratch;
      std::string &text = scratch.valueText;
      text.assign(out.data() + valueBegin, out.size() - valueBegin);
      out.truncate(valueBegin);
      const size_t size = text.size();
      const size_t limit = static_cast<size_t>(room);
      const size_t indent = static_cast<size_t>(continuation);
      char const *data = text.data();
      size_t pos = 0;
      while (pos < size) {
        const size_t left = size - pos;
        char *at = out.room(limit + indent + kBlankRun + 2);
        if (left <= limit) {
          std::memcpy(at, data + pos, left);
          out.setEnd(at + left);
          break;
        }
        char const *blank = static_cast<char const *>(memrchr(data + pos + 1, ' ', limit));
        size_t cut = blank ? static_cast<size_t>(blank - (data + pos)) : limit - 1;
        std::memcpy(at, data + pos, cut);
        at += cut;
        if (!blank) *at++ = '-';
        pos += cut;
        if (pos < size) {
          *at++ = '\n';
          at = putBlanks(at, indent);
          if (blank) pos++;
        }
        out.setEnd(at);
      }
      scratch.trim();
    }

    //! Writes the comment lines of a keyword at the given indentation at the end of out.
    __attribute__((noinline)) void putComments(PvlTextBuffer &out, PvlKeyword const &keyword,
                                               int indent) {
      const size_t blanks = static_cast<size_t>(std::max(indent, 0));
      PvlKeywordAccess::CommentLines lines(keyword);
      std::string_view comment;
      while (lines.next(comment)) {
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
          at = putUsualValue<Wide>(at, value, classes, quoted, size == 1);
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
      const bool comments = b->extra.load(std::memory_order_acquire) &&
                            PvlKeywordAccess::commentCount(keyword) > 0;
      if (comments && !withComments) return false;
      const std::string_view name(reinterpret_cast<char const *>(b + 1), b->nameLength);
      if (name.empty()) return false;
      if (comments) {
        PvlKeywordAccess::CommentLines lines(keyword);
        std::string_view comment;
        while (lines.next(comment)) {
          if (!commentReadsBack(comment)) return false;
        }
      }

      const size_t start = out.size();
      if (comments) putComments(out, keyword, indent);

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
        at = putUsualValue<Wide>(at, value, classes, quoted, true);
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
        if (quoted && size == 1 && room > 1) wrapQuoted(out, valueBegin, room, startColumn + 1);
        else wrapEnd(out, valueBegin, startColumn, format, !quoted);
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

  namespace PvlKeywordInternal {
    bool appendUsualStatementFor(PvlTextBuffer &out, PvlKeyword const &keyword, PvlFormat &format,
                                 int indent, int width, int lead, bool withComments) {
      return appendUsualStatement(out, keyword, format, indent, width, lead, withComments);
    }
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
     * Copies a text of 1 to 32 bytes to at, which has room for 32 bytes, and
     * ors the bits of its bytes into bits. Only the text's own bytes are
     * read: a short text as shortBlock() reads it, a longer one as two
     * blocks of sixteen that overlap within it.
     */
    __attribute__((always_inline)) inline void putShortText(char *at, char const *from, size_t n,
                                                            ByteBlock &bits) {
      if (n <= 16) {
        const ByteBlock block = shortBlock(from, n);
        std::memcpy(at, &block, 16);
        ByteBlock lanes;
        std::memcpy(&lanes, kLeadingBytes + 16 - n, 16);
        bits |= blockBits(block) & lanes;
        return;
      }
      ByteBlock first, last;
      std::memcpy(&first, from, 16);
      std::memcpy(&last, from + n - 16, 16);
      std::memcpy(at, &first, 16);
      std::memcpy(at + n - 16, &last, 16);
      bits |= blockBits(first) | blockBits(last);
    }

    /**
     * The usual statement's commonest case in fewer steps, for the wide
     * byte classes: a keyword with one packed value, no comments or other
     * extra fields, and a name, value and unit (if any) of 1 to 32 plain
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
      if (nameLength - 1 >= 32 || valueLength - 1 >= 32 || unitLength > 32) return false;
      if (value[valueLength - 1] == '-') return false;
      const size_t nameWidth = std::max(nameLength, width);
      const long room = charLimit - 1 - static_cast<long>(lead + nameWidth + 3) - 1;
      if (static_cast<long>(valueLength + (unitLength ? unitLength + 3 : 0)) > room) return false;

      char *at = out.room(lead + nameWidth + 2 * kBlankRun + 96);
      at = putBlanks(at, lead);
      ByteBlock bits = {};
      putShortText(at, name, nameLength, bits);
      at = putBlanks(at + nameLength, nameWidth - nameLength);
      std::memcpy(at, " = ", 3);
      at += 3;
      putShortText(at, value, valueLength, bits);
      at += valueLength;
      if (unitLength) {
        at[0] = ' ';
        at[1] = '<';
        putShortText(at + 2, unit, unitLength, bits);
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

}
