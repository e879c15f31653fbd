#ifndef PvlFormat_h
#define PvlFormat_h

#include <iosfwd>
#include <string>
#include <string_view>

#include "Pvl.h"

namespace Orva {
  class PvlKeyword;

  /**
   * The output style of PVL text: how keyword names, value texts (quotes,
   * array parentheses, separators, units, "Null"), end lines and line ends
   * look, and the line length into which long values are wrapped.
   *
   * The PVL writers ask a formatter for every one of these pieces through the
   * virtual operations below and never build them themselves, so a subclass
   * changes the style of everything written through it.
   *
   * A formatter also holds a keyword-to-type map read from type-map files
   * (".typ"): each top-level keyword of such a file maps a keyword name to a
   * type word and an optional accuracy. This base class never consults the
   * map for its own output; Type() and Accuracy() serve subclasses such as
   * PvlFormatPds, which format values by type.
   *
   * Keywords, groups, objects and documents only point to a formatter; its
   * creator keeps it alive while anything that points to it is written.
   */
  class PvlFormat {
    public:
      //! The value types of the keyword-to-type map; the codes are fixed.
      enum ValueType {
        NoType = 0,       //!< Not in the map, or an unknown type word.
        StringType = 1,   //!< "STRING"
        BoolType = 2,     //!< "BOOL"
        IntegerType = 3,  //!< "INTEGER"
        RealType = 4,     //!< "REAL"
        OctalType = 5,    //!< "OCTAL"
        HexType = 6,      //!< "HEX"
        BinaryType = 7,   //!< "BINARY"
        EnumType = 8      //!< "ENUM"
      };

      PvlFormat();
      PvlFormat(const std::string &file);
      PvlFormat(Pvl &keywordMap);
      virtual ~PvlFormat();

      void Init();
      void Add(const std::string &file);
      void Add(Pvl &keywordMap);

      virtual std::string FormatValue(const PvlKeyword &keyword, int valueIndex = 0);
      virtual std::string FormatName(const PvlKeyword &keyword);
      virtual std::string FormatEnd(const std::string endWord, const PvlKeyword &nameKeyword);
      virtual std::string FormatEOL();
      virtual ValueType Type(const PvlKeyword &keyword);
      virtual int Accuracy(const PvlKeyword &keyword);
      virtual std::string AddQuotes(const std::string text);

      bool IsSingleUnit(const PvlKeyword &keyword);

      //! The line length into which the writers wrap values: 80.
      int CharLimit() const { return p_charLimit; }

    protected:
      std::string p_keywordMapFile;  //!< The last type-map file added.
      Pvl p_keywordMap;              //!< The keyword-to-type map.
      int p_charLimit;               //!< Wrap limit of the writers.

    private:
      friend std::ostream &operator<<(std::ostream &os, const PvlKeyword &keyword);
      friend struct PvlKeywordAccess;

      const PvlKeyword *mapEntry(const PvlKeyword &keyword) const;
      static void quoteInto(std::string &out, std::string_view text);
      template <class Text, class Quote>
      void appendValue(std::string &out, const PvlKeyword &keyword, int index,
                       Text const &value, std::string_view unit, Quote quote, int &singleUnit);
      void appendValueText(std::string &out, const PvlKeyword &keyword);
  };
}

#endif
