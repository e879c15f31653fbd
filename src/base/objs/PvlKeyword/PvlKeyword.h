#ifndef PvlKeyword_h
#define PvlKeyword_h

#include <iosfwd>
#include <memory>
#include <string>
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
      PvlKeyword();
      explicit PvlKeyword(std::string const &name);
      PvlKeyword(std::string const &name, iString value, std::string unit = "");
      PvlKeyword(PvlKeyword const &other);
      PvlKeyword(PvlKeyword &&other) noexcept;
      ~PvlKeyword();

      PvlKeyword &operator=(PvlKeyword const &other);
      PvlKeyword &operator=(PvlKeyword &&other) noexcept;
      PvlKeyword &operator=(iString value);
      PvlKeyword &operator=(PvlSequence &seq);
      PvlKeyword &operator+=(iString value);

      //! Keywords are equal when both are unnamed or their names StringEqual.
      bool operator==(PvlKeyword const &other) const;
      bool operator!=(PvlKeyword const &other) const { return !(*this == other); }

      void SetName(std::string const &name);
      //! The name, "" when the keyword is unnamed.
      std::string Name() const { return p_name; }
      bool IsNamed(std::string const &name) const { return StringEqual(name, Name()); }

      void SetValue(iString value, std::string unit = "");
      void AddValue(iString value, std::string unit = "");
      void Clear();

      //! The number of values.
      int Size() const { return p_size; }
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
      int Comments() const { return p_comments ? static_cast<int>(p_comments->size()) : 0; }
      void ClearComments();

      int Width() const { return p_width; }
      void SetWidth(int width) { p_width = width; }
      int Indent() const { return p_indent; }
      void SetIndent(int indent) { p_indent = indent; }

      //! Sets the formatter the writers use; the keyword never owns it.
      void SetFormat(PvlFormat *format) { p_formatter = format; }
      //! The formatter, null when none is set.
      PvlFormat *GetFormat() const { return p_formatter; }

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
      // The reader fills keywords in place; the writer and the formatter read
      // units without copying them.
      friend std::istream &operator>>(std::istream &is, PvlKeyword &result);
      friend std::ostream &operator<<(std::ostream &os, PvlKeyword const &keyword);
      friend class PvlFormat;

      void Init();
      iString &valueAt(int index) { return index == 0 ? p_value0 : p_moreValues[index - 1]; }
      iString const &valueAt(int index) const {
        return index == 0 ? p_value0 : p_moreValues[index - 1];
      }
      void fitUnits();

      PvlFormat *p_formatter;  //!< Formatter for writing, not owned; may be null.
      std::string p_name;      //!< The name; empty means unnamed.
      //! The first value, held inside the keyword so a single value needs no allocation.
      iString p_value0;
      std::vector<iString> p_moreValues;  //!< Values 1 and up.
      int p_size;                         //!< The number of values.
      //! One unit per value once any value has a unit; null before that.
      std::unique_ptr<std::vector<std::string> > p_units;
      //! Complete comment lines, markers included; null until the first comment.
      std::unique_ptr<std::vector<std::string> > p_comments;
      int p_width;   //!< Width to which the writers pad the name.
      int p_indent;  //!< Spaces the writers put before the keyword and its comments.
  };

  std::istream &operator>>(std::istream &is, PvlKeyword &result);
  std::ostream &operator<<(std::ostream &os, PvlKeyword const &keyword);
}

#endif
