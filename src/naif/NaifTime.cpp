// Time conversion of the NAIF toolkit layer: time texts to ephemeris seconds
// past J2000 (TDB) and back to UTC text, with the leap-second kernel's
// variables:
//   TAI - UTC   = DELTET/DELTA_AT of the day (pairs of seconds and "@" dates)
//   TDT         = TAI + DELTET/DELTA_T_A
//   ET  - TDT   = K sin E,  E = M + EB sin M,  M = M0 + M1 * TDT
// ET to TDT is inverted by iteration.
#include "NaifToolkit.h"
#include "NaifLayer.h"
#include "NaifTimeText.h"

#include <cmath>
#include <cstdio>

namespace {
  // Julian date of the epoch from which ephemeris seconds count, noon on 2000-01-01. The half days
  // in the functions below come from this noon.
  const double J2000 = 2451545.0;
  const double Day = 86400.0;

  // The leap-second variables in the form the conversions use. It is read from the pool for each
  // conversion that needs it, so a newly loaded kernel takes effect at the next call.
  struct LeapSeconds {
    double deltaTA = 0.0;
    double k = 0.0;
    double eb = 0.0;
    double m0 = 0.0;
    double m1 = 0.0;
    //! (formal UTC seconds of the first day, TAI - UTC from that day on), ascending.
    std::vector<std::pair<double, double>> table;
  };

  //! Reads the leap-second kernel's variables from the pool; false with an error pending.
  bool leapSeconds(char const *routine, LeapSeconds &ls) {
    std::vector<double> at;
    // Missing leap seconds get their own error with advice, since that usually means that no
    // leap-second kernel was loaded; the checks below catch one that is incomplete.
    if (!NaifLayer::poolNumbers("DELTET/DELTA_AT", at)) {
      NaifLayer::signalError("SPICE(NOLEAPSECONDS)", std::string(routine) +
          ": the kernel pool holds no leap seconds (DELTET/DELTA_AT); load a leap-second "
          "kernel first.");
      return false;
    }
    std::vector<double> v;
    // Where the numbers of one variable go. second is null for the variables with a single number;
    // DELTET/M fills m0 and m1.
    struct Need { char const *name; size_t count; double *first; double *second; };
    Need const needs[] = {
      {"DELTET/DELTA_T_A", 1, &ls.deltaTA, nullptr}, {"DELTET/K", 1, &ls.k, nullptr},
      {"DELTET/EB", 1, &ls.eb, nullptr}, {"DELTET/M", 2, &ls.m0, &ls.m1},
    };
    for (Need const &n : needs) {
      if (!NaifLayer::poolNumbers(n.name, v) || v.size() != n.count) {
        NaifLayer::signalError("SPICE(MISSINGTIMEINFO)", std::string(routine) +
            ": the leap-second variable " + n.name + " is missing or does not hold " +
            std::to_string(n.count) + " number(s).");
        return false;
      }
      *n.first = v[0];
      if (n.second) *n.second = v[1];
    }
    if (at.size() % 2 != 0) {
      NaifLayer::signalError("SPICE(MISSINGTIMEINFO)", std::string(routine) +
          ": DELTET/DELTA_AT does not hold pairs of values.");
      return false;
    }
    for (size_t i = 0; i < at.size(); i += 2) {
      // Equal dates are refused too. Both searches take the last entry that has started, which is
      // right just for a strictly ascending table.
      if (!ls.table.empty() && at[i + 1] <= ls.table.back().first) {
        NaifLayer::signalError("SPICE(MISSINGTIMEINFO)", std::string(routine) +
            ": the dates of DELTET/DELTA_AT are not ascending.");
        return false;
      }
      // The kernel puts the offset before the date, as in 37, @2017-JAN-1, while the table puts
      // the date first.
      ls.table.push_back({at[i + 1], at[i]});
    }
    return true;
  }

  // The periodic term moves ET away from TDT by at most the size of K.
  double tdtToEt(LeapSeconds const &ls, double tdt) {
    double m = ls.m0 + ls.m1 * tdt;
    double e = m + ls.eb * std::sin(m);
    return tdt + ls.k * std::sin(e);
  }

  // Each step corrects the guess by its error in ET. With the small K and M1 of a leap-second
  // kernel the term hardly changes between guesses, so the loop soon repeats a value and stops;
  // ten steps bound it in case the last bits keep alternating.
  double etToTdt(LeapSeconds const &ls, double et) {
    double tdt = et;
    for (int i = 0; i < 10; i++) {
      double next = tdt - (tdtToEt(ls, tdt) - et);
      if (next == tdt) break;
      tdt = next;
    }
    return tdt;
  }

  //! Index of the table entry in force at the formal UTC seconds; -1 before the first.
  long entryAt(LeapSeconds const &ls, double formal) {
    long found = -1;
    for (size_t i = 0; i < ls.table.size(); i++) {
      if (ls.table[i].first <= formal) found = static_cast<long>(i);
    }
    return found;
  }

  // Dates before the first entry use that entry's offset rather than none, so the offset does not
  // jump at the start of the table.
  double deltaAt(LeapSeconds const &ls, double formal) {
    if (ls.table.empty()) return 0.0;
    long i = entryAt(ls, formal);
    return ls.table[static_cast<size_t>(i < 0 ? 0 : i)].second;
  }

  //! Length in seconds of the UTC day that starts at the formal seconds.
  double dayLength(LeapSeconds const &ls, double dayStart) {
    // Where the offset goes from 36 to 37 at the next midnight, this gives 86400 + 37 - 36 =
    // 86401.
    return Day + deltaAt(ls, dayStart + Day) - deltaAt(ls, dayStart);
  }

  // Day 0 starts at midnight, half a day before J2000, so it gives -43200 and day 1 gives 43200.
  double dayStartOf(long days) {
    return static_cast<double>(days) * Day - Day / 2.0;
  }

  double utcToEt(LeapSeconds const &ls, long days, double secondOfDay) {
    double start = dayStartOf(days);
    // The offset is that of the day's start and holds through a leap second at its end. With 36
    // turning into 37, second 86400.5 gives start + 86436.5, and the next midnight gives start +
    // 86437, so the times stay in order.
    double tai = start + secondOfDay + deltaAt(ls, start);
    return tdtToEt(ls, tai + ls.deltaTA);
  }

  //! The UTC day (counted from 2000-01-01) and second of day of an ET.
  void etToUtc(LeapSeconds const &ls, double et, long &days, double &secondOfDay) {
    double tai = etToTdt(ls, et) - ls.deltaTA;
    // The entry in force: the last whose start, read in TAI, has passed.
    long i = -1;
    for (size_t j = 0; j < ls.table.size(); j++) {
      // The table's dates are in UTC, so an entry's own offset is added before the comparison with
      // TAI.
      if (ls.table[j].first + ls.table[j].second <= tai) i = static_cast<long>(j);
    }
    double delta = ls.table.empty() ? 0.0 : ls.table[static_cast<size_t>(i < 0 ? 0 : i)].second;
    double u = tai - delta;
    // Rounds down also before 2000: u = -43200 is day 0, and anything just below it is day -1.
    days = static_cast<long>(std::floor((u + Day / 2.0) / Day));
    size_t next = static_cast<size_t>(i + 1);
    // Take an entry starting at S that raises the offset from 36 to 37. At TAI = S + 36.5 it is
    // not yet in force, so u = S + 0.5, already past S. The day is set back by one and the second
    // of day becomes 86400.5, to be written as 23:59:60.5.
    if (i >= 0 && next < ls.table.size() && u >= ls.table[next].first) {
      // Inside the leap second that ends the day before the next entry.
      days = static_cast<long>(std::floor((ls.table[next].first + Day / 2.0) / Day)) - 1;
    }
    secondOfDay = u - dayStartOf(days);
  }

  // The shared path of str2et_c and utc2et_c. A false result leaves an error pending. et may have
  // been written even then, which is why the callers pass a local variable and copy it after
  // success.
  bool convert(char const *routine, std::string const &text, bool utcOnly, double &et) {
    NaifTime::ParsedTime t;
    std::string why;
    if (!NaifTime::parse(text, t, why)) {
      NaifLayer::signalError("SPICE(UNPARSEDTIME)", std::string(routine) + ": the time '" +
                             text.substr(0, 200) + "' cannot be read: " + why + ".");
      return false;
    }
    if (utcOnly && t.system != NaifTime::System::Utc) {
      NaifLayer::signalError("SPICE(INVALIDTIMESTRING)", std::string(routine) + ": the time '" +
                             text.substr(0, 200) + "' is not a UTC time.");
      return false;
    }
    // TDB is ephemeris time itself, so this branch returns before the leap seconds are read and
    // works without a leap-second kernel.
    if (t.system == NaifTime::System::Tdb) {
      et = t.julian ? (t.julianDate - J2000) * Day : NaifTime::formal(t);
      if (!t.julian && t.second >= 60.0) {
        NaifLayer::signalError("SPICE(UNPARSEDTIME)", std::string(routine) + ": the seconds of '" +
                               text.substr(0, 200) + "' are out of range.");
        return false;
      }
      return true;
    }
    LeapSeconds ls;
    if (!leapSeconds(routine, ls)) return false;
    if (t.system == NaifTime::System::Tdt) {
      // A second 60 exists in UTC alone, so the uniform scales refuse it.
      if (!t.julian && t.second >= 60.0) {
        NaifLayer::signalError("SPICE(UNPARSEDTIME)", std::string(routine) + ": the seconds of '" +
                               text.substr(0, 200) + "' are out of range.");
        return false;
      }
      et = tdtToEt(ls, t.julian ? (t.julianDate - J2000) * Day : NaifTime::formal(t));
      return true;
    }
    if (t.julian) {
      double s = (t.julianDate - J2000) * Day;
      // A Julian date is split into day and second of day so that utcToEt can look up the offset
      // of that day. The date 2451545.0 gives s = 0, day 0 and second 43200.
      long days = static_cast<long>(std::floor((s + Day / 2.0) / Day));
      et = utcToEt(ls, days, s - dayStartOf(days));
      return true;
    }
    long days = NaifTime::daysFrom2000(t.year, t.month, t.day);
    double second = t.hour * 3600.0 + t.minute * 60.0 + t.second;
    // Second 86400 is accepted just on a day of 86401 seconds: 23:59:60 passes there and is
    // refused on an ordinary day, where the length is 86400.
    if (second >= dayLength(ls, dayStartOf(days))) {
      NaifLayer::signalError("SPICE(UNPARSEDTIME)", std::string(routine) + ": the seconds of '" +
                             text.substr(0, 200) + "' pass the end of that UTC day.");
      return false;
    }
    et = utcToEt(ls, days, second);
    return true;
  }

  enum class Field { Literal, Year, Month, Day, DayOfYear, Hour, Minute, Second };

  // literal is used by Literal items and decimals by Second items. A decimals of 0 writes whole
  // seconds without a point.
  struct PictureItem {
    Field field;
    std::string literal;
    int decimals = 0;
  };

  // at must not lie beyond the end of s, or compare throws. A remainder shorter than the word
  // simply does not match.
  bool startsWith(std::string const &s, size_t at, char const *word) {
    return s.compare(at, std::char_traits<char>::length(word), word) == 0;
  }

  //! Splits a picture into fields and literal text; false with an error pending.
  bool readPicture(std::string const &picture, std::vector<PictureItem> &items, bool &round) {
    round = false;
    struct Word { char const *text; Field field; };
    Word const words[] = {
      {"YYYY", Field::Year}, {"DOY", Field::DayOfYear}, {"MM", Field::Month},
      {"DD", Field::Day}, {"HR", Field::Hour}, {"MN", Field::Minute}, {"SC", Field::Second},
    };
    size_t i = 0;
    while (i < picture.size()) {
      // Modifiers write nothing and act on the whole picture wherever they stand. If both "::RND"
      // and "::TRUNC" occur, the last one holds; "::UTC" has no effect, since the output is in UTC
      // anyway.
      if (startsWith(picture, i, "::")) {
        if (startsWith(picture, i, "::RND")) {
          round = true;
          i += 5;
        }
        else if (startsWith(picture, i, "::TRUNC")) {
          round = false;
          i += 7;
        }
        else if (startsWith(picture, i, "::UTC")) {
          i += 5;
        }
        else {
          NaifLayer::signalError("SPICE(BADTIMEPICTURE)", "timout_c: the picture '" +
                                 picture.substr(0, 200) + "' holds an unknown modifier.");
          return false;
        }
        continue;
      }
      bool matched = false;
      // Fields are found in upper case and anywhere in the text, even inside a word: "SCET" gives
      // a seconds field followed by the literal "ET".
      for (Word const &w : words) {
        if (!startsWith(picture, i, w.text)) continue;
        PictureItem item{w.field, "", 0};
        i += std::char_traits<char>::length(w.text);
        // A point belongs to the seconds just when a '#' follows. "SC.###" asks for 3 decimals,
        // while the point in "SC. " stays literal text.
        if (w.field == Field::Second && i + 1 < picture.size() && picture[i] == '.' &&
            picture[i + 1] == '#') {
          i++;
          while (i < picture.size() && picture[i] == '#') {
            item.decimals++;
            i++;
          }
          // With 9 decimals a day is below 1e14 ticks, which a long long holds with room to spare.
          if (item.decimals > 9) {
            NaifLayer::signalError("SPICE(BADTIMEPICTURE)", "timout_c: the picture '" +
                                   picture.substr(0, 200) + "' asks for more than 9 decimals.");
            return false;
          }
        }
        items.push_back(item);
        matched = true;
        break;
      }
      if (matched) continue;
      // Neighbouring literal characters are joined into one item, so "YYYY-MM-DD" gives five
      // items.
      if (items.empty() || items.back().field != Field::Literal) {
        items.push_back({Field::Literal, "", 0});
      }
      items.back().literal.push_back(picture[i]);
      i++;
    }
    return true;
  }

  //! The finest field of a picture, in seconds (the seconds field: one tick of its decimals).
  long long roundingStep(std::vector<PictureItem> const &items, long long scale) {
    // A picture without a time of day keeps this step, so it rounds to whole days.
    long long step = 86400LL * scale;
    for (PictureItem const &item : items) {
      long long s = step;
      if (item.field == Field::Second) s = 1;
      else if (item.field == Field::Minute) s = 60LL * scale;
      else if (item.field == Field::Hour) s = 3600LL * scale;
      if (s < step) step = s;
    }
    return step;
  }
}

extern "C" {

void str2et_c(ConstSpiceChar *str, SpiceDouble *et) {
  NaifLayer::Lock lock;
  if (failed_c()) return;
  double value = 0.0;
  // The caller's value is written after a successful conversion alone; on an error it keeps what
  // it held.
  if (convert("str2et_c", NaifLayer::text(str), false, value) && et) *et = value;
}

void utc2et_c(ConstSpiceChar *utcstr, SpiceDouble *et) {
  NaifLayer::Lock lock;
  if (failed_c()) return;
  double value = 0.0;
  if (convert("utc2et_c", NaifLayer::text(utcstr), true, value) && et) *et = value;
}

void timout_c(SpiceDouble et, ConstSpiceChar *pictur, SpiceInt lenout, SpiceChar *output) {
  NaifLayer::Lock lock;
  if (failed_c()) return;
  if (!output || lenout < 2) {
    NaifLayer::signalError("SPICE(STRINGTOOSHORT)", "timout_c: the output buffer must hold "
                           "at least 2 characters.");
    return;
  }
  // Errors found after this point leave an empty string in the caller's buffer instead of its old
  // contents.
  output[0] = '\0';
  std::vector<PictureItem> items;
  bool round = false;
  if (!readPicture(NaifLayer::text(pictur), items, round)) return;
  // The negated comparison also refuses NaN, which would pass a plain test for being too large.
  // The bound keeps the day count small enough for the casts to integers.
  if (!(std::fabs(et) < 1.0e12)) {
    NaifLayer::signalError("SPICE(TIMEOUTOFBOUNDS)", "timout_c: the time " +
                           std::to_string(et) + " is outside the years the layer writes.");
    return;
  }
  LeapSeconds ls;
  if (!leapSeconds("timout_c", ls)) return;

  int decimals = 0;
  for (PictureItem const &item : items) {
    // The seconds field with the most decimals sets the tick for the whole picture: "SC.##"
    // together with "SC.####" counts in steps of 1/10000 s.
    if (item.field == Field::Second && item.decimals > decimals) decimals = item.decimals;
  }
  long long scale = 1;
  for (int i = 0; i < decimals; i++) scale *= 10;

  long days = 0;
  double second = 0.0;
  etToUtc(ls, et, days, second);
  long long ticks = 0;
  if (round) {
    long long step = roundingStep(items, scale);
    // Rounding happens once, on the total, before it is split into fields, so carries come out
    // right. With "SC.###" 59.9996 s is 59999.6 ticks, rounds to 60000 and is written as the next
    // minute and 00.000.
    ticks = std::llround(second * static_cast<double>(scale) / static_cast<double>(step)) * step;
  }
  else {
    ticks = static_cast<long long>(std::floor(second * static_cast<double>(scale)));
  }
  long long length = static_cast<long long>(dayLength(ls, dayStartOf(days))) * scale;
  // Rounding can reach the end of the day: 86399.9996 s at 3 decimals gives 86400000 ticks, the
  // full length of an ordinary day, and becomes 00:00:00.000 of the next. On a day with a leap
  // second the limit is one second later.
  if (ticks >= length) {
    ticks -= length;
    days++;
  }
  if (ticks < 0) ticks = 0;

  long long whole = ticks / scale;
  long long fraction = ticks % scale;
  int hour, minute;
  long long sec;
  // Plain division would turn second 86400 into hour 24. The leap second is written as 23:59:60
  // instead.
  if (whole >= 86400) {
    hour = 23;
    minute = 59;
    sec = 60 + (whole - 86400);
  }
  else {
    hour = static_cast<int>(whole / 3600);
    minute = static_cast<int>(whole % 3600 / 60);
    sec = whole % 60;
  }
  long year;
  int month, day;
  // The date is taken after the carry above, so a time rounded up on 31 December shows the new
  // year.
  NaifTime::civilFromDays(days, year, month, day);
  if (year < 1 || year > 9999) {
    NaifLayer::signalError("SPICE(TIMEOUTOFBOUNDS)", "timout_c: the year " +
                           std::to_string(year) + " is outside 1 to 9999.");
    return;
  }

  std::string out;
  char buffer[64];
  for (PictureItem const &item : items) {
    switch (item.field) {
      // Literal text goes straight to the output, and continue skips the append of the buffer
      // below the switch, which still holds the field before it.
      case Field::Literal: out += item.literal; continue;
      case Field::Year: std::snprintf(buffer, sizeof buffer, "%04ld", year); break;
      case Field::Month: std::snprintf(buffer, sizeof buffer, "%02d", month); break;
      case Field::Day: std::snprintf(buffer, sizeof buffer, "%02d", day); break;
      case Field::DayOfYear:
        std::snprintf(buffer, sizeof buffer, "%03d", NaifTime::dayOfYear(year, month, day));
        break;
      case Field::Hour: std::snprintf(buffer, sizeof buffer, "%02d", hour); break;
      case Field::Minute: std::snprintf(buffer, sizeof buffer, "%02d", minute); break;
      case Field::Second:
        std::snprintf(buffer, sizeof buffer, "%02lld", sec);
        if (item.decimals > 0) {
          // The fraction at the picture's own number of decimals (truncating finer ticks).
          long long f = fraction;
          // Cuts the shared fraction down to this field's decimals: with 4 decimals in the picture
          // and 2 in this field, 1239 becomes 12.
          for (int i = item.decimals; i < decimals; i++) f /= 10;
          std::string digits = std::to_string(f);
          // The number drops its leading zeros and they have to be put back: a fraction of 7 at 3
          // decimals is written as "007".
          digits.insert(0, static_cast<size_t>(item.decimals) - digits.size(), '0');
          out += buffer;
          out += "." + digits;
          continue;
        }
        break;
    }
    out += buffer;
  }
  NaifLayer::copyOut(out, lenout, output);
}

}

namespace NaifLayer {
  // For other parts of the layer. A false result means that the leap-second variables could not be
  // read; the error is then pending under the caller's routine name and tdb is unchanged.
  bool tdtToTdb(char const *routine, double tdt, double &tdb) {
    Lock lock;
    LeapSeconds ls;
    if (!leapSeconds(routine, ls)) return false;
    tdb = tdtToEt(ls, tdt);
    return true;
  }

  // The inverse of tdtToTdb, found by iteration, so a round trip may differ in the last bits.
  bool tdbToTdt(char const *routine, double tdb, double &tdt) {
    Lock lock;
    LeapSeconds ls;
    if (!leapSeconds(routine, ls)) return false;
    tdt = etToTdt(ls, tdb);
    return true;
  }
}
