#ifndef PvlFormatPds_h
#define PvlFormatPds_h

#include <string>

#include "PvlFormat.h"

namespace Orva {
  class PvlKeyword;

  /**
   * The keyword formatter for labels in the style of the Planetary Data
   * System: names and end statements in upper case, each value written by
   * the type that the keyword-to-type map gives its keyword, the PDS null
   * words N/A, NULL and UNK quoted, and lines ended by CR-LF.
   *
   * A group or object written through it opens with GROUP = NAME and ends
   * with END_GROUP = NAME (OBJECT and END_OBJECT likewise).
   */
  class PvlFormatPds : public PvlFormat {
    public:
      PvlFormatPds();
      PvlFormatPds(const std::string &file);
      PvlFormatPds(Pvl &keywordMap);
      ~PvlFormatPds() override;

      std::string FormatValue(const PvlKeyword &keyword, int valueIndex = 0) override;
      std::string FormatName(const PvlKeyword &keyword) override;
      std::string FormatEnd(const std::string endWord, const PvlKeyword &nameKeyword) override;
      std::string FormatEOL() override;
      std::string AddQuotes(const std::string text) override;

      std::string FormatString(const PvlKeyword &keyword, int index);
      std::string FormatBool(const PvlKeyword &keyword, int index);
      std::string FormatInteger(const PvlKeyword &keyword, int index, int accuracy);
      std::string FormatReal(const PvlKeyword &keyword, int index, int accuracy);
      std::string FormatHex(const PvlKeyword &keyword, int index, int accuracy);
      std::string FormatBinary(const PvlKeyword &keyword, int index, int accuracy);
      std::string FormatEnum(const PvlKeyword &keyword, int index);
      std::string FormatUnknown(const PvlKeyword &keyword, int index);

    private:
      void Init();
      bool framed(const PvlKeyword &keyword, int index, bool withUnit,
                  std::string &result) const;
      std::string finish(const PvlKeyword &keyword, int index, std::string text,
                         bool withUnit) const;
  };
}

#endif
