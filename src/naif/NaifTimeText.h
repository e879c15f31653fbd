#ifndef NaifTimeText_h
#define NaifTimeText_h

/**
 * Time texts of the NAIF toolkit layer (C++ only, internal): the forms that
 * str2et_c reads (see NaifToolkit.h), split into their fields.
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
