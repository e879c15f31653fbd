#ifndef BundleAdjustFormat_h
#define BundleAdjustFormat_h

#include <cstdarg>
#include <string>

namespace Orva {
  /**
   * The printf-style text of a bundle report line from a format and its
   * argument list, byte for byte what std::vsnprintf writes for them. The
   * conversions of the report lines are written directly: "%d" and "%ld"
   * integers, "%s" texts and "%f"/"%lf" fixed-point doubles, each with an
   * optional "-" flag, width and (for "%f") precision, and "%%". A format
   * with any other conversion or flag, or a non-finite double, is written by
   * std::vsnprintf as a whole. The C library's printf takes a slow path in a
   * process where a printf extension is registered (as a Fortran runtime
   * does), and the reports write one line per measure and point.
   */
  std::string bundleReportVFormat(const char *fmt, va_list args);
}

#endif
