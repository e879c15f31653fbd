#ifndef iString_h
#define iString_h

#include <string>
#include <vector>

class QString;
class QStringList;

namespace Orva {

  /**
   * True when the two bytes are equal after toupper().
   */
  bool nocase_compare(const char c1, const char c2);

  /**
   * The library's text type: a std::string with the text operations the
   * library needs (trimming, case, replacement, compression, tokens,
   * splitting), its one number-to-text rule and checked text-to-number
   * conversions. It adds no data member and no virtual function, so an
   * iString and a std::string holding the same bytes are interchangeable.
   *
   * Most operations have a static form, which returns a new string and
   * leaves its argument alone, and a member form, which changes the object
   * and returns a copy of its new value.
   */
  class iString : public std::string {
    public:
      iString();
      iString(const iString &str);
      iString(const std::string &str);
      iString(const char *str);
      iString(const QString &str);
      iString(const int &num);
      iString(const long long &num);
      iString(const double &num, const int piPrecision = 14);

      ~iString();

      iString(iString &&str) = default;
      iString &operator=(const iString &str) = default;
      iString &operator=(iString &&str) = default;
      using std::string::operator=;
      iString &operator=(const int &value);
      iString &operator=(const long long &value);

      void SetDouble(const double &value, const int piPrecision = 14);

      // Trimming by a set of characters
      iString TrimHead(const std::string &chars);
      static std::string TrimHead(const std::string &chars, const std::string &str);
      iString TrimTail(const std::string &chars);
      static std::string TrimTail(const std::string &chars, const std::string &str);
      iString Trim(const std::string &chars);
      static std::string Trim(const std::string &chars, const std::string &str);

      // Case mapping
      iString UpCase();
      static std::string UpCase(const std::string &str);
      iString DownCase();
      static std::string DownCase(const std::string &str);

      // Character conversion and removal
      iString Convert(const std::string &listofchars, const char &to);
      static std::string Convert(const std::string &str, const std::string &listofchars,
                                 const char &to);
      iString ConvertWhiteSpace();
      static std::string ConvertWhiteSpace(const std::string &str);
      iString Remove(const std::string &del);
      static std::string Remove(const std::string &str, const std::string &del);

      // Replacement
      iString Replace(const std::string &from, const std::string &to,
                      int maxReplaceCount);
      static std::string Replace(const std::string &str, const std::string &from,
                                 const std::string &to, int maxReplacementCount);
      iString Replace(const std::string &from, const std::string &to,
                      bool honorquotes);
      static std::string Replace(const std::string &str, const std::string &from,
                                 const std::string &to, bool honorquotes);

      // Blank compression
      iString Compress(bool force = false);
      static std::string Compress(const std::string &str, bool force = false);

      // Tokens and splitting
      iString Token(const iString &separator);
      static int Split(const char separator, const std::string &instr,
                       std::vector<std::string> &tokens,
                       bool allowEmptyEntries = true);

      // Comparison that ignores case
      static bool Equal(const std::string &str1, const std::string &str2);
      bool Equal(const std::string &str) const;

      // Text to number
      int ToInteger() const;
      static int ToInteger(const std::string &str);
      long long ToBigInteger() const;
      static long long ToBigInteger(const std::string &str);
      double ToDouble() const;
      static double ToDouble(const std::string &str);

      // Qt conversion
      QString ToQt() const;
      static QString ToQt(const std::string &s);
      static QStringList ToQt(const std::vector<std::string> &sl);
      static std::string ToStd(const QString &s);
      static std::vector<std::string> ToStd(const QStringList &sl);
  };
}

#endif
