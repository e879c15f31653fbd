// Report lines of the bundle adjustment written without the C library's printf.
#include "BundleAdjustFormat.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace Orva {
  namespace {
    //! The text padded with blanks to the width: in front, or behind when left-justified.
    void appendPadded(std::string &out, const char *text, std::size_t length, int width,
                      bool left) {
      std::size_t pad = width > (int) length ? (std::size_t) width - length : 0;
      if (!left) out.append(pad, ' ');
      out.append(text, length);
      if (left) out.append(pad, ' ');
    }

    //! The whole text by the C library, for formats outside the direct subset.
    std::string libraryFormat(const char *fmt, va_list args) {
      char small[512];
      va_list copy;
      va_copy(copy, args);
      int size = std::vsnprintf(small, sizeof(small), fmt, copy);
      va_end(copy);
      if (size <= 0) return std::string();
      if (size < (int) sizeof(small)) return std::string(small, (std::size_t) size);
      std::string text((std::size_t) size, '\0');
      std::vsnprintf(&text[0], (std::size_t) size + 1, fmt, args);
      return text;
    }

    /**
     * Writes the format into out for the direct subset; false, with out
     * partly written, at the first conversion outside it.
     */
    bool directFormat(std::string &out, const char *fmt, va_list args) {
      // A fixed-point double of up to 309 integer digits and a precision below 64.
      char digits[400];
      for (const char *p = fmt; *p; p++) {
        if (*p != '%') {
          const char *end = std::strchr(p, '%');
          std::size_t length = end ? (std::size_t) (end - p) : std::strlen(p);
          out.append(p, length);
          p += length - 1;
          continue;
        }
        p++;
        if (*p == '%') {
          out.push_back('%');
          continue;
        }
        bool left = false;
        while (*p == '-') {
          left = true;
          p++;
        }
        // Zero padding (a width starting with 0) is left to the C library.
        if (*p == '0') return false;
        int width = 0;
        while (*p >= '0' && *p <= '9') {
          if (width > 1000) return false;
          width = width * 10 + (*p++ - '0');
        }
        int precision = -1;
        if (*p == '.') {
          p++;
          precision = 0;
          while (*p >= '0' && *p <= '9') {
            if (precision > 60) return false;
            precision = precision * 10 + (*p++ - '0');
          }
        }
        bool isLong = false;
        if (*p == 'l') {
          isLong = true;
          p++;
        }
        switch (*p) {
          case 'd': {
            if (precision >= 0) return false;
            long value = isLong ? va_arg(args, long) : (long) va_arg(args, int);
            std::to_chars_result r = std::to_chars(digits, digits + sizeof(digits), value);
            appendPadded(out, digits, (std::size_t) (r.ptr - digits), width, left);
            break;
          }
          case 's': {
            if (precision >= 0 || isLong) return false;
            const char *text = va_arg(args, const char *);
            if (!text) return false;
            appendPadded(out, text, std::strlen(text), width, left);
            break;
          }
          case 'f': {
            double value = va_arg(args, double);
            if (!std::isfinite(value)) return false;
            std::to_chars_result r =
                std::to_chars(digits, digits + sizeof(digits), value, std::chars_format::fixed,
                              precision < 0 ? 6 : precision);
            if (r.ec != std::errc()) return false;
            appendPadded(out, digits, (std::size_t) (r.ptr - digits), width, left);
            break;
          }
          default:
            return false;
        }
      }
      return true;
    }
  }

  std::string bundleReportVFormat(const char *fmt, va_list args) {
    // Room for a report line: the text is built without growing it.
    std::string text;
    text.reserve(256);
    va_list copy;
    va_copy(copy, args);
    bool direct = directFormat(text, fmt, copy);
    va_end(copy);
    if (direct) return text;
    return libraryFormat(fmt, args);
  }
}
