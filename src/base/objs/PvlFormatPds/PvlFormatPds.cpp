#include "PvlFormatPds.h"

#include <cstdint>
#include <iomanip>
#include <locale>
#include <sstream>

#include "iException.h"
#include "iString.h"
#include "PvlKeyword.h"

using std::string;

namespace Orva {

  namespace {
    //! Hexadecimal digits of a number, upper case, without leading zeros.
    string hexDigits(unsigned long long value) {
      static const char c_digits[] = "0123456789ABCDEF";
      string digits;
      do {
        digits.insert(digits.begin(), c_digits[value & 0xF]);
        value >>= 4;
      } while (value != 0);
      return digits;
    }

    //! Binary digits of a number, without leading zeros ("0" for zero).
    string binaryDigits(unsigned long long value) {
      string digits;
      do {
        digits.insert(digits.begin(), (value & 1) ? '1' : '0');
        value >>= 1;
      } while (value != 0);
      return digits;
    }

    [[noreturn]] void doesNotFit(const PvlKeyword &keyword, const string &value,
                                 const char *type, int accuracy, int line) {
      throw iException::Message(iException::UserError,
          "Value [" + value + "] of keyword [" + keyword.Name() + "] does not fit in a " +
          type + " value of accuracy [" + iString(accuracy) + "]", "PvlFormatPds", line);
    }
  }


  PvlFormatPds::PvlFormatPds() : PvlFormat() {
    Init();
  }


  //! A PDS formatter whose keyword-to-type map is read from a type-map file.
  PvlFormatPds::PvlFormatPds(const std::string &file) : PvlFormat(file) {
    Init();
  }


  //! A PDS formatter whose keyword-to-type map is taken from a document.
  PvlFormatPds::PvlFormatPds(Pvl &keywordMap) : PvlFormat(keywordMap) {
    Init();
  }


  PvlFormatPds::~PvlFormatPds() {
  }


  //! Nothing of its own to set up: the map and the wrap limit are the base's.
  void PvlFormatPds::Init() {
  }


  //! The keyword's name in upper case.
  std::string PvlFormatPds::FormatName(const PvlKeyword &keyword) {
    return iString::UpCase(keyword.Name());
  }


  /**
   * The text of one value, written by the type the map gives the keyword.
   * The name keyword of a group or object gives its name in upper case.
   */
  std::string PvlFormatPds::FormatValue(const PvlKeyword &keyword, int index) {
    const string name = iString::UpCase(keyword.Name());
    if (name == "OBJECT" || name == "GROUP") return iString::UpCase(keyword[0]);

    switch (Type(keyword)) {
      case StringType:
        return FormatString(keyword, index);
      case BoolType:
        return FormatBool(keyword, index);
      case IntegerType:
        return FormatInteger(keyword, index, Accuracy(keyword));
      case RealType:
        return FormatReal(keyword, index, Accuracy(keyword));
      case HexType:
        return FormatHex(keyword, index, Accuracy(keyword));
      case BinaryType:
        return FormatBinary(keyword, index, Accuracy(keyword));
      case EnumType:
        return FormatEnum(keyword, index);
      case OctalType:
      case NoType:
      default:
        return FormatUnknown(keyword, index);
    }
  }


  //! The end word and the name, both in upper case: END_GROUP = NAME.
  std::string PvlFormatPds::FormatEnd(const std::string endWord, const PvlKeyword &nameKeyword) {
    return iString::UpCase(endWord) + " = " + iString::UpCase(nameKeyword[0]);
  }


  //! Carriage return and line feed.
  std::string PvlFormatPds::FormatEOL() {
    return "\r\n";
  }


  /**
   * The PDS quoting of a declared string: always quoted, in double quotes,
   * or in single quotes when it holds both a blank and a double quote. A
   * text that begins with a quote or a parenthesis is left as it is.
   */
  std::string PvlFormatPds::AddQuotes(const std::string text) {
    if (!text.empty() && (text[0] == '(' || text[0] == '"' || text[0] == '\'')) return text;
    if (text.find(' ') != string::npos && text.find('"') != string::npos) {
      return "'" + text + "'";
    }
    return "\"" + text + "\"";
  }


  /**
   * The cases every typed writer shares: past the last value the result is
   * NULL; an empty value stands as NULL without unit; the PDS null words
   * N/A, NULL and UNK, in any case, are written upper-cased in double
   * quotes. Returns true when one of these decided the result.
   */
  bool PvlFormatPds::framed(const PvlKeyword &keyword, int index, bool withUnit,
                            std::string &result) const {
    if (index >= keyword.Size()) {
      result = "NULL";
      return true;
    }
    const iString &value = keyword[index];
    if (value.empty()) {
      result = finish(keyword, index, "NULL", false);
      return true;
    }
    const string upper = iString::UpCase(value);
    if (upper == "N/A" || upper == "NULL" || upper == "UNK") {
      result = finish(keyword, index, "\"" + upper + "\"", withUnit);
      return true;
    }
    return false;
  }


  //! Adds the unit of the value and its share of the array punctuation.
  std::string PvlFormatPds::finish(const PvlKeyword &keyword, int index, std::string text,
                                   bool withUnit) const {
    const int size = keyword.Size();
    if (withUnit) {
      const string unit = keyword.Unit(index);
      if (!unit.empty()) text += " <" + unit + ">";
    }
    if (size > 1 && index == 0) text = "(" + text;
    if (index != size - 1) text += ", ";
    else if (size > 1) text += ")";
    return text;
  }


  //! A declared string: quoted by the PDS rule.
  std::string PvlFormatPds::FormatString(const PvlKeyword &keyword, int index) {
    string result;
    if (framed(keyword, index, true, result)) return result;
    return finish(keyword, index, AddQuotes(keyword[index]), true);
  }


  //! A value without a type (or of type OCTAL): quoted only where PVL needs it.
  std::string PvlFormatPds::FormatUnknown(const PvlKeyword &keyword, int index) {
    string result;
    if (framed(keyword, index, true, result)) return result;
    return finish(keyword, index, PvlFormat::AddQuotes(keyword[index]), true);
  }


  //! A boolean: as stored, never with a unit.
  std::string PvlFormatPds::FormatBool(const PvlKeyword &keyword, int index) {
    string result;
    if (framed(keyword, index, false, result)) return result;
    return finish(keyword, index, keyword[index], false);
  }


  //! An integer: as stored; the accuracy is not used.
  std::string PvlFormatPds::FormatInteger(const PvlKeyword &keyword, int index, int accuracy) {
    (void) accuracy;
    string result;
    if (framed(keyword, index, true, result)) return result;
    return finish(keyword, index, keyword[index], true);
  }


  //! An enumeration word: as stored.
  std::string PvlFormatPds::FormatEnum(const PvlKeyword &keyword, int index) {
    string result;
    if (framed(keyword, index, true, result)) return result;
    return finish(keyword, index, keyword[index], true);
  }


  /**
   * A real number with exactly accuracy digits after the decimal point,
   * rounded as stream output rounds; as stored when the accuracy is negative.
   */
  std::string PvlFormatPds::FormatReal(const PvlKeyword &keyword, int index, int accuracy) {
    string result;
    if (framed(keyword, index, true, result)) return result;
    if (accuracy < 0) return finish(keyword, index, keyword[index], true);

    const double value = iString::ToDouble(keyword[index]);
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text << std::fixed << std::setprecision(accuracy) << value;
    return finish(keyword, index, text.str(), true);
  }


  /**
   * A number in hexadecimal between "16#" and "#": 2 bytes for accuracy 2,
   * 4 bytes for accuracy 4, else 8 bytes; a negative number in two's
   * complement. A number that the width cannot hold is an error rather than
   * a value cut to the width.
   */
  std::string PvlFormatPds::FormatHex(const PvlKeyword &keyword, int index, int accuracy) {
    string result;
    if (framed(keyword, index, true, result)) return result;

    const iString &text = keyword[index];
    unsigned long long bits;
    if (accuracy == 2) {
      const int value = iString::ToInteger(text);
      if (value < -32768 || value > 65535) doesNotFit(keyword, text, "HEX", accuracy, __LINE__);
      bits = static_cast<uint16_t>(value);
    }
    else if (accuracy == 4) {
      const long long value = iString::ToBigInteger(text);
      if (value < INT32_MIN || value > static_cast<long long>(UINT32_MAX)) {
        doesNotFit(keyword, text, "HEX", accuracy, __LINE__);
      }
      bits = static_cast<uint32_t>(value);
    }
    else {
      bits = static_cast<unsigned long long>(iString::ToBigInteger(text));
    }
    return finish(keyword, index, "16#" + hexDigits(bits) + "#", true);
  }


  /**
   * A number in binary between "2#" and "#", filled with zeros on the left to
   * at least accuracy digits; digits are never cut. A negative number is
   * written in two's complement over exactly accuracy digits, which it must
   * fit in (an accuracy of 1 to 64).
   */
  std::string PvlFormatPds::FormatBinary(const PvlKeyword &keyword, int index, int accuracy) {
    string result;
    if (framed(keyword, index, true, result)) return result;

    const iString &text = keyword[index];
    const long long value = iString::ToBigInteger(text);
    string digits;
    if (value >= 0) {
      digits = binaryDigits(static_cast<unsigned long long>(value));
    }
    else {
      if (accuracy < 1 || accuracy > 64) doesNotFit(keyword, text, "BINARY", accuracy, __LINE__);
      if (accuracy < 64 && value < -(1LL << (accuracy - 1))) {
        doesNotFit(keyword, text, "BINARY", accuracy, __LINE__);
      }
      unsigned long long bits = static_cast<unsigned long long>(value);
      if (accuracy < 64) bits &= (1ULL << accuracy) - 1;
      digits = binaryDigits(bits);
    }
    if (accuracy > static_cast<int>(digits.size())) {
      digits.insert(0, accuracy - digits.size(), '0');
    }
    return finish(keyword, index, "2#" + digits + "#", true);
  }
}
