#include "iString.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <locale>
#include <sstream>

#include <QString>
#include <QStringList>

#include "iException.h"

using namespace std;

namespace Orva {

  namespace {
    const char *const c_quotes = "\"'";

    bool isQuote(char c) {
      return c == '"' || c == '\'';
    }

    /**
     * Replaces occurrences of from by to, scanning from the start. After each
     * replacement the search goes on at the start of the inserted text, so
     * the inserted text is searched again; when to itself contains from that
     * would never end, so the search then goes on after the inserted text.
     *
     * With honorQuotes, occurrences that begin inside a quoted stretch are
     * left alone. A stretch opens at a quote character that has a later quote
     * character (of either kind) and closes there; the closing quote opens no
     * new stretch.
     */
    string replaceAll(const string &text, const string &from, const string &to,
                      bool honorQuotes) {
      string result(text);
      if (from.empty()) return result;

      const bool skipInserted = (to.find(from) != string::npos);
      size_t closing = string::npos;   // position of the last closing quote
      size_t i = 0;
      while (i < result.size()) {
        if (result.compare(i, from.size(), from) == 0) {
          result.replace(i, from.size(), to);
          closing = string::npos;
          if (skipInserted) i += to.size();
          continue;
        }
        if (honorQuotes && isQuote(result[i]) && i != closing) {
          size_t end = result.find_first_of(c_quotes, i + 1);
          if (end != string::npos) {
            i = end;
            closing = end;
            continue;
          }
        }
        i++;
      }
      return result;
    }

    [[noreturn]] void parseFailure(const string &message, int line) {
      throw iException::Message(iException::ParseError, message, "iString", line);
    }

    //! Reads the whole text as one value in the "C" locale; false unless all of it was used.
    template <typename T>
    bool readWhole(const string &str, T &value) {
      istringstream in(str);
      in.imbue(std::locale::classic());
      in >> value;
      return !in.fail() && in.eof();
    }

    /**
     * The magnitude of the text that the largest double is written as, the
     * largest magnitude the number-to-text rule writes for a finite double.
     */
    long double largestWritten() {
      static const long double largest = [] {
        long double value = 0.0L;
        readWhole(iString(numeric_limits<double>::max(), 14), value);
        return value;
      }();
      return largest;
    }
  }

  bool nocase_compare(const char c1, const char c2) {
    return toupper(static_cast<unsigned char>(c1)) ==
           toupper(static_cast<unsigned char>(c2));
  }

  iString::iString() : string() {
  }

  iString::iString(const iString &str) : string(str) {
  }

  iString::iString(const std::string &str) : string(str) {
  }

  iString::iString(const char *str) : string(str ? str : "") {
  }

  iString::iString(const QString &str) : string(ToStd(str)) {
  }

  iString::iString(const int &num) : string(std::to_string(num)) {
  }

  iString::iString(const long long &num) : string(std::to_string(num)) {
  }

  iString::iString(const double &num, const int piPrecision) : string() {
    SetDouble(num, piPrecision);
  }

  iString::~iString() {
  }

  iString &iString::operator=(const int &value) {
    assign(std::to_string(value));
    return *this;
  }

  iString &iString::operator=(const long long &value) {
    assign(std::to_string(value));
    return *this;
  }

  /**
   * Writes value with the library's number-to-text rule: n significant
   * digits in fixed notation, or exponent notation with n digits after the
   * point when the base-10 logarithm of the magnitude is above 13 or below
   * -3. Trailing zeros after the point are dropped, keeping one digit.
   */
  void iString::SetDouble(const double &value, const int piPrecision) {
    // Digit counts outside this range give no meaningful text.
    const int n = (piPrecision < 0) ? 0 : (piPrecision > 400 ? 400 : piPrecision);

    if (value == 0.0) {
      assign("0.0");
      return;
    }
    if (std::isnan(value)) {
      assign("nan");
      return;
    }

    double v = value;
    if (std::isinf(v)) {
      v = (v > 0) ? numeric_limits<double>::max() : -numeric_limits<double>::max();
    }

    double L = std::log10(std::fabs(v));

    ostringstream os;
    os.imbue(std::locale::classic());

    if (L > 13.0 || L < -3.0) {
      os << std::scientific;
      os.precision(n);
      os << v;
      string text = os.str();
      size_t e = text.find('e');
      string mantissa = text.substr(0, e);
      string exponent = (e == string::npos) ? string() : text.substr(e);

      size_t point = mantissa.find('.');
      if (point != string::npos) {
        size_t last = mantissa.find_last_not_of('0');
        if (last == point) last++;   // keep one digit after the point
        mantissa.erase(last + 1);
      }

      // An exponent of all zeros adds nothing.
      if (exponent.size() > 2 &&
          exponent.find_first_not_of('0', 2) == string::npos) {
        exponent.clear();
      }
      assign(mantissa + exponent);
      return;
    }

    int D = static_cast<int>(L);   // truncation toward zero
    if (std::fabs(v) >= 1.0) D++;
    int P = n - D;
    if (P < 0) P = 0;

    os << std::fixed;
    os.precision(P);
    os << v;
    string text = os.str();
    if (P > 0) {
      size_t point = text.find('.');
      if (point != string::npos) {
        size_t last = text.find_last_not_of('0');
        if (last == point) last++;
        text.erase(last + 1);
      }
    }
    assign(text);
  }

  // ---------------------------------------------------------------- trimming

  iString iString::TrimHead(const std::string &chars) {
    assign(TrimHead(chars, *this));
    return *this;
  }

  std::string iString::TrimHead(const std::string &chars, const std::string &str) {
    size_t start = str.find_first_not_of(chars);
    if (start == string::npos) return string();
    return str.substr(start);
  }

  iString iString::TrimTail(const std::string &chars) {
    assign(TrimTail(chars, *this));
    return *this;
  }

  std::string iString::TrimTail(const std::string &chars, const std::string &str) {
    size_t end = str.find_last_not_of(chars);
    if (end == string::npos) return string();
    return str.substr(0, end + 1);
  }

  iString iString::Trim(const std::string &chars) {
    assign(Trim(chars, *this));
    return *this;
  }

  std::string iString::Trim(const std::string &chars, const std::string &str) {
    return TrimTail(chars, TrimHead(chars, str));
  }

  // -------------------------------------------------------------------- case

  iString iString::UpCase() {
    assign(UpCase(*this));
    return *this;
  }

  std::string iString::UpCase(const std::string &str) {
    string result(str);
    for (char &c : result) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    return result;
  }

  iString iString::DownCase() {
    assign(DownCase(*this));
    return *this;
  }

  std::string iString::DownCase(const std::string &str) {
    string result(str);
    for (char &c : result) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return result;
  }

  // --------------------------------------------------- conversion and removal

  iString iString::Convert(const std::string &listofchars, const char &to) {
    assign(Convert(*this, listofchars, to));
    return *this;
  }

  std::string iString::Convert(const std::string &str, const std::string &listofchars,
                               const char &to) {
    string result(str);
    for (char &c : result) {
      if (listofchars.find(c) != string::npos) c = to;
    }
    return result;
  }

  iString iString::ConvertWhiteSpace() {
    assign(ConvertWhiteSpace(*this));
    return *this;
  }

  std::string iString::ConvertWhiteSpace(const std::string &str) {
    return Convert(str, "\n\r\t\f\v\b", ' ');
  }

  iString iString::Remove(const std::string &del) {
    assign(Remove(*this, del));
    return *this;
  }

  std::string iString::Remove(const std::string &str, const std::string &del) {
    string result;
    result.reserve(str.size());
    for (char c : str) {
      if (del.find(c) == string::npos) result += c;
    }
    return result;
  }

  // ------------------------------------------------------------- replacement

  iString iString::Replace(const std::string &from, const std::string &to,
                           int maxReplaceCount) {
    assign(Replace(*this, from, to, maxReplaceCount));
    return *this;
  }

  std::string iString::Replace(const std::string &str, const std::string &from,
                               const std::string &to, int maxReplacementCount) {
    string result(str);
    if (result.empty() || from.empty()) return result;
    for (int count = 0; count < maxReplacementCount; count++) {
      size_t pos = result.find(from);
      if (pos == string::npos) break;
      result.replace(pos, from.size(), to);
    }
    return result;
  }

  iString iString::Replace(const std::string &from, const std::string &to,
                           bool honorquotes) {
    assign(Replace(*this, from, to, honorquotes));
    return *this;
  }

  std::string iString::Replace(const std::string &str, const std::string &from,
                               const std::string &to, bool honorquotes) {
    return replaceAll(str, from, to, honorquotes);
  }

  iString iString::Compress(bool force) {
    assign(Compress(*this, force));
    return *this;
  }

  std::string iString::Compress(const std::string &str, bool force) {
    return replaceAll(str, "  ", " ", !force);
  }

  // --------------------------------------------------------------- tokens

  iString iString::Token(const iString &separator) {
    size_t pos = find_first_of(separator);
    if (separator.empty() || pos == string::npos) {
      iString result(*this);
      clear();
      return result;
    }
    iString result(substr(0, pos));
    erase(0, pos + 1);
    return result;
  }

  int iString::Split(const char separator, const std::string &instr,
                     std::vector<std::string> &tokens, bool allowEmptyEntries) {
    tokens.clear();
    if (instr.empty()) return 0;

    size_t start = (instr[0] == separator) ? 1 : 0;
    while (true) {
      size_t pos = instr.find(separator, start);
      if (pos == string::npos) {
        if (start < instr.size()) tokens.push_back(instr.substr(start));
        break;
      }
      if (pos > start) {
        tokens.push_back(instr.substr(start, pos - start));
      }
      else if (allowEmptyEntries) {
        tokens.push_back(string());
      }
      start = pos + 1;
    }
    return static_cast<int>(tokens.size());
  }

  // ---------------------------------------------------------- comparison

  bool iString::Equal(const std::string &str1, const std::string &str2) {
    if (str1.size() != str2.size()) return false;
    for (size_t i = 0; i < str1.size(); i++) {
      if (!nocase_compare(str1[i], str2[i])) return false;
    }
    return true;
  }

  bool iString::Equal(const std::string &str) const {
    return Equal(*this, str);
  }

  // ------------------------------------------------------ text to number

  int iString::ToInteger() const {
    return ToInteger(*this);
  }

  int iString::ToInteger(const std::string &str) {
    int value = 0;
    if (!readWhole(str, value)) {
      parseFailure("Cannot convert (" + str + ") to an integer", __LINE__);
    }
    return value;
  }

  long long iString::ToBigInteger() const {
    return ToBigInteger(*this);
  }

  long long iString::ToBigInteger(const std::string &str) {
    long long value = 0;
    if (!readWhole(str, value)) {
      parseFailure("Cannot convert (" + str + ") to a big integer", __LINE__);
    }
    return value;
  }

  double iString::ToDouble() const {
    return ToDouble(*this);
  }

  /**
   * Reads the whole text as one double. The PDS form "16#" + hexadecimal
   * digits + "#" gives the bit pattern of a 32-bit float.
   */
  double iString::ToDouble(const std::string &str) {
    if (str.compare(0, 3, "16#") == 0 && str[str.size() - 1] == '#') {
      string digits = (str.size() >= 4) ? str.substr(3, str.size() - 4) : string();
      istringstream in(digits);
      in.imbue(std::locale::classic());
      uint32_t bits = 0;
      in >> std::hex >> bits;
      if (in.fail()) {
        parseFailure("Cannot convert HEX value [" + str + "] to a double", __LINE__);
      }
      float f;
      memcpy(&f, &bits, sizeof(f));
      return static_cast<double>(f);
    }

    double value = 0.0;
    if (!readWhole(str, value)) {
      // The largest finite doubles are written rounded up, past the range of
      // a double; such a text reads back as the largest double of its sign.
      long double wide = 0.0L;
      if (readWhole(str, wide) && std::isfinite(wide) && fabsl(wide) <= largestWritten()) {
        return std::signbit(wide) ? -numeric_limits<double>::max()
                                  : numeric_limits<double>::max();
      }
      parseFailure("Cannot convert [" + str + "] to a double", __LINE__);
    }
    return value;
  }

  // ---------------------------------------------------------- Qt strings

  QString iString::ToQt() const {
    return ToQt(*this);
  }

  QString iString::ToQt(const std::string &s) {
    return QString::fromLatin1(s.data(), static_cast<int>(s.size()));
  }

  QStringList iString::ToQt(const std::vector<std::string> &sl) {
    QStringList list;
    for (const string &s : sl) list.append(ToQt(s));
    return list;
  }

  std::string iString::ToStd(const QString &s) {
    QByteArray bytes = s.toLatin1();
    return string(bytes.constData(), static_cast<size_t>(bytes.size()));
  }

  std::vector<std::string> iString::ToStd(const QStringList &sl) {
    vector<string> list;
    list.reserve(static_cast<size_t>(sl.size()));
    for (const QString &s : sl) list.push_back(ToStd(s));
    return list;
  }
}
