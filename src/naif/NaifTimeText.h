#ifndef NaifTimeText_h
#define NaifTimeText_h

/**
 * Time texts of the NAIF toolkit layer (C++ only, internal).
 *
 * The forms read (letters in any case, fields separated by blanks, "-",
 * "/", "," or the ISO "T"):
 * - calendar dates "1999-03-21", "1999 3 21", "1999-MAR-21", "MARCH 21, 1999",
 *   "21 MAR 1999" (month names in full or from three letters; the year has
 *   three digits or more, or is above 31);
 * - day-of-year dates "1999-080" (a three-digit day);
 * - each optionally followed by a time of day "HH:MM", "HH:MM:SS" or
 *   "HH:MM:SS.fff" (a fraction on the last field only), and by a final "Z";
 * - Julian dates "JD 2451545.0", "2451545.0 JD", "JDTDB 2451545.0";
 * - a time-system word "UTC", "TDB" or "TDT" anywhere (UTC when none).
 * Dates are of the proleptic Gregorian calendar, years 1 to 9999.
 */

#include <string>
#include <vector>

#include "NaifLayer.h"

namespace NaifTime {
  enum class System { Utc, Tdb, Tdt };

  struct ParsedTime {
    System system = System::Utc;
    bool systemNamed = false;
    bool julian = false;
    double julianDate = 0.0;
    long year = 2000;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    double second = 0.0;
  };

  //! Reads a time text; false with the reason in why when it is not one of the forms.
  bool parse(std::string const &text, ParsedTime &out, std::string &why);

  //! Days from 2000-01-01 to the date.
  long daysFrom2000(long year, int month, int day);
  //! The date of a day counted from 2000-01-01.
  void civilFromDays(long days, long &year, int &month, int &day);
  //! Day of the year, 1 for January 1.
  int dayOfYear(long year, int month, int day);

  //! Seconds past 2000-01-01T12:00:00 of a calendar time, every day 86400 seconds long.
  inline double formal(ParsedTime const &t) {
    return static_cast<double>(daysFrom2000(t.year, t.month, t.day)) * 86400.0 - 43200.0 +
           t.hour * 3600.0 + t.minute * 60.0 + t.second;
  }
}

#endif
