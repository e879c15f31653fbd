#ifndef PvlKeyword_h
#define PvlKeyword_h

#include <atomic>
#include <cstddef>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <QString>

#include "iString.h"

namespace Orva {
  class PvlFormat;
  class PvlSequence;

  /**
   * One statement of the PVL label language: an optional name, an ordered list
   * of text values with an optional unit for each, and the comment lines that
   * stand above the statement.
   *
   * Keywords are values. A copy takes everything but the formatter, which is
   * shared by reference and never owned. Names compare by StringEqual(), which
   * ignores case, blanks, underscores and white-space control characters.
   *
   * The static members ReadLine(), ReadCleanKeyword() and ReadValue() and the
   * input stream operator read a keyword statement from PVL text; the output
   * stream operator writes one, in the style of the keyword's formatter (a
   * default PvlFormat when it has none), wrapped by WriteWithWrap().
   */
  class PvlKeyword {
    public:
      //! An unnamed keyword without values, units or comments.
      PvlKeyword() : p_body(nullptr) {}
      explicit PvlKeyword(std::string const &name);
      PvlKeyword(std::string const &name, iString value, std::string unit = "");
      PvlKeyword(PvlKeyword const &other) : p_body(nullptr) {
        if (other.p_body) *this = other;
      }
      //! Takes the other keyword's contents; the other is left unnamed and empty.
      PvlKeyword(PvlKeyword &&other) noexcept : p_body(other.p_body) { other.p_body = nullptr; }
      ~PvlKeyword() {
        if (p_body) destroy(p_body);
      }

      // Keywords on the heap (the entries of keyword lists among them) take
      // their memory as the reader's keywords do; see PvlKeywordMemory.cpp.
      static void *operator new(std::size_t bytes);
      static void operator delete(void *memory) noexcept;
      static void *operator new(std::size_t, void *place) noexcept { return place; }
      static void operator delete(void *, void *) noexcept {}

      PvlKeyword &operator=(PvlKeyword const &other);
      //! Takes the other keyword's contents; the other is left unnamed and empty.
      PvlKeyword &operator=(PvlKeyword &&other) noexcept {
        if (this == &other) return *this;
        if (p_body) destroy(p_body);
        p_body = other.p_body;
        other.p_body = nullptr;
        return *this;
      }
      PvlKeyword &operator=(iString value);
      PvlKeyword &operator=(PvlSequence &seq);
      PvlKeyword &operator+=(iString value);

      //! Keywords are equal when both are unnamed or their names StringEqual.
      bool operator==(PvlKeyword const &other) const;
      bool operator!=(PvlKeyword const &other) const { return !(*this == other); }

      void SetName(std::string const &name);
      //! The name, "" when the keyword is unnamed.
      std::string Name() const { return std::string(nameView()); }
      bool IsNamed(std::string const &name) const { return StringEqual(name, Name()); }

      void SetValue(iString value, std::string unit = "");
      void AddValue(iString value, std::string unit = "");
      void Clear();

      //! The number of values.
      int Size() const { return p_body ? p_body->size : 0; }
      iString &operator[](int index);
      iString const &operator[](int index) const;
      bool IsNull(int index = 0) const;
      bool IsEquivalent(std::string const &text, int index = 0) const;

      void SetUnits(iString const &units);
      void SetUnits(iString const &value, iString const &units);
      std::string Unit(int index = 0) const;

      void AddComment(std::string const &comment);
      void AddComments(std::vector<std::string> const &comments);
      void AddCommentWrapped(std::string const &comment);
      std::string Comment(int index) const;
      //! The number of comment lines.
      int Comments() const;
      void ClearComments();

      int Width() const { return p_body ? p_body->width : 0; }
      void SetWidth(int width) {
        if (p_body || width != 0) body().width = width;
      }
      int Indent() const { return p_body ? p_body->indent : 0; }
      void SetIndent(int indent) {
        if (p_body || indent != 0) body().indent = indent;
      }

      //! Sets the formatter the writers use; the keyword never owns it.
      void SetFormat(PvlFormat *format) {
        if (p_body || format) body().formatter = format;
      }
      //! The formatter, null when none is set.
      PvlFormat *GetFormat() const { return p_body ? p_body->formatter : nullptr; }

      operator QString() const;

      static bool StringEqual(std::string const &a, std::string const &b);
      std::string ToPvl(std::string const &name) const;
      std::string ToIPvl(std::string const &name) const;
      std::string Reform(std::string const &name) const;

      void ValidateKeyword(PvlKeyword &pvlKwrd, std::string psValueType = "",
                           PvlKeyword const *pvlKwrdRange = nullptr) const;

      void WriteWithWrap(std::ostream &os, std::string const &textToWrite, int startColumn,
                         PvlFormat &format) const;
      void WriteSpaces(std::ostream &os, int numSpaces) const;

      static std::string ReadLine(std::istream &is, bool insideComment);
      static bool CommentReadsBack(std::string const &comment);
      static bool ReadCleanKeyword(std::string keyword,
                                   std::vector<std::string> &keywordComments,
                                   std::string &keywordName,
                                   std::vector<std::pair<std::string, std::string> > &keywordValue);
      static std::string ReadValue(std::string &keyword, bool &quoteProblem,
                                   std::vector<std::pair<char, char> > const &otherDelimiters);
      static std::string ReadValue(std::string &keyword, bool &quoteProblem);

    private:
      // The reader fills keywords in place; the writers, the formatter and the
      // block readers look at names, values and units without copying them.
      friend std::istream &operator>>(std::istream &is, PvlKeyword &result);
      friend std::ostream &operator<<(std::ostream &os, PvlKeyword const &keyword);
      friend class PvlFormat;
      friend class PvlContainer;
      friend class PvlGroup;
      friend class PvlObject;
      friend struct PvlKeywordAccess;

      struct Extra;
      /**
       * The fixed part of a keyword's allocation, followed by the bytes of the
       * name and of the packed values.
       */
      struct Body {
        PvlFormat *formatter;           //!< Formatter for writing, not owned; may be null.
        std::atomic<Extra *> extra;     //!< Comments and expanded values; null until used.
        int width;                      //!< Width to which the writers pad the name.
        int indent;                     //!< Spaces the writers put before the keyword.
        int size;                       //!< The number of values.
        unsigned nameLength : 30;       //!< Bytes of the name; 0 means unnamed.
        unsigned packedUnits : 1;       //!< The packed values carry a units list.
        unsigned packed : 1;            //!< Values are packed after the name.
      };

      struct Values;

      //! Walks the values of a keyword in order, with their units, packed or in lists.
      class Entries {
        public:
          explicit Entries(PvlKeyword const &keyword);
          //! The number of values.
          int size() const { return m_size; }
          //! Whether a units list exists.
          bool hasUnits() const { return m_lists ? m_units != nullptr : m_packedUnits; }
          bool next(std::string_view &value, std::string_view &unit);

        private:
          Values const *m_lists = nullptr;
          std::vector<std::string> const *m_units = nullptr;
          char const *m_at = nullptr;
          bool m_packedUnits = false;
          int m_size = 0;
          int m_index = 0;
      };

      void Init();
      Body &body();
      //! Lets go of the body; the keyword is then a new one.
      void release() {
        if (p_body) destroy(p_body);
        p_body = nullptr;
      }
      Values &values();
      Values *expanded() const;
      Values &expandedForRead() const;
      Extra *extra() const;
      Extra &extraForWrite();
      iString &valueAt(int index);
      iString const &valueAt(int index) const;
      std::string_view nameView() const;
      std::string_view textAt(int index) const;
      bool hasUnits() const;
      std::string_view unitAt(int index) const;
      void fitUnits();
      void assignRead(std::string_view name, std::pair<std::string_view, std::string_view> const *values,
                      size_t count);
      void packRead(std::string_view name, std::pair<std::string_view, std::string_view> const *values,
                    size_t count);
      void takeOpening(std::string_view type, PvlKeyword &opening);
      static Body *allocate(size_t tail, bool shared = false);
      static void destroy(Body *body);

      /**
       * Everything the keyword holds, in one allocation; null for a new
       * keyword (unnamed, no values, width and indent 0, no formatter).
       * The name and, for a keyword as the reader made it, the values with
       * their units are packed at the end of the allocation; values that are
       * changed or handed out by reference move into lists of their own.
       * Only a change makes the allocation anew: the lists a reference needs
       * are published once, atomically, beside the packed bytes, so that
       * reads through const and non-const references alike may run on
       * several threads at once.
       */
      Body *p_body;
  };

  std::istream &operator>>(std::istream &is, PvlKeyword &result);
  std::ostream &operator<<(std::ostream &os, PvlKeyword const &keyword);
}

#endif
