// Reading of time texts: calendar and day-of-year dates with an optional time
// of day, month names, a time-system word and Julian dates.
#include "NaifTimeText.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

namespace {
  enum class Kind { Number, Word, Separator };

  // A number keeps its digits as written, since their count later tells a year from a day. A word
  // is in upper case, and a separator is one character.
  struct Token {
    Kind kind;
    std::string text;
  };

  char const *const MonthNames[12] = {
    "JANUARY", "FEBRUARY", "MARCH", "APRIL", "MAY", "JUNE", "JULY", "AUGUST",
    "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER"
  };

  //! The month (1 to 12) of a name or its first three letters or more; 0 when none.
  int monthOf(std::string const &word) {
    // Shorter forms would be ambiguous: "JU" begins both JUNE and JULY. Three letters are enough
    // to tell all twelve names apart.
    if (word.size() < 3) return 0;
    for (int m = 0; m < 12; m++) {
      std::string full = MonthNames[m];
      // The word must be a beginning of the full name, so "SEPTEM" gives 9 and "JANUARYS" gives 0.
      if (word.size() <= full.size() && full.compare(0, word.size(), word) == 0) return m + 1;
    }
    if (word == "SEPT") return 9;
    return 0;
  }

  // Cuts the text from left to right into numbers, words and separators. Digits and letters never
  // share a token, so "01T12" becomes "01", "T" and "12". On failure it sets why, and tokens holds
  // what was read so far.
  bool tokenize(std::string const &text, std::vector<Token> &tokens, std::string &why) {
    size_t i = 0;
    while (i < text.size()) {
      // The character functions are undefined for negative values, which a plain char can have for
      // bytes above 127.
      unsigned char c = static_cast<unsigned char>(text[i]);
      if (std::isdigit(c) || (c == '.' && i + 1 < text.size() &&
                              std::isdigit(static_cast<unsigned char>(text[i + 1])))) {
        size_t start = i;
        bool point = false;
        while (i < text.size() && (std::isdigit(static_cast<unsigned char>(text[i])) ||
                                   (text[i] == '.' && !point))) {
          // A second point ends the number, so "1.2.3" is read as "1.2" and ".3".
          if (text[i] == '.') point = true;
          i++;
        }
        std::string number = text.substr(start, i - start);
        // Whole parts of nine digits at most keep every field within an int.
        if (number.find('.') != std::string::npos ? number.find('.') > 9 : number.size() > 9) {
          why = "the number " + number.substr(0, 20) + " is too long";
          return false;
        }
        tokens.push_back({Kind::Number, number});
      }
      else if (std::isalpha(c)) {
        size_t start = i;
        while (i < text.size() && std::isalpha(static_cast<unsigned char>(text[i]))) i++;
        std::string word = text.substr(start, i - start);
        for (char &ch : word) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        tokens.push_back({Kind::Word, word});
      }
      else if (c == ' ' || c == '\t' || c == '-' || c == ':' || c == '/' || c == ',') {
        // The minus sign is a separator like the others, so a number token never carries a sign.
        tokens.push_back({Kind::Separator, std::string(1, static_cast<char>(c))});
        i++;
      }
      else {
        why = std::string("the character '") + static_cast<char>(c) + "' is not expected";
        return false;
      }
    }
    return true;
  }

  bool wholeNumber(std::string const &s) {
    // Number tokens hold only digits and at most one point, so looking for the point is enough.
    // "12." does not count as whole.
    return !s.empty() && s.find('.') == std::string::npos;
  }

  bool isLeapYear(long year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  }

  int daysInMonth(long year, int month) {
    static const int Days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The table is indexed without a check, so month must be 1 to 12; parse tests the month first.
    return (month == 2 && isLeapYear(year)) ? 29 : Days[month - 1];
  }

  //! Reads the hour, minute and second numbers of a time of day.
  bool readClock(std::vector<std::string> const &parts, NaifTime::ParsedTime &out,
                 std::string &why) {
    if (parts.size() < 2 || parts.size() > 3) {
      why = "the time of day must be hours and minutes, or hours, minutes and seconds";
      return false;
    }
    for (size_t i = 0; i + 1 < parts.size(); i++) {
      if (!wholeNumber(parts[i])) {
        why = "only the last field of the time of day may have a fraction";
        return false;
      }
    }
    // At least two parts are present, so the hour is never the last one and the loop above has
    // made sure it is whole.
    out.hour = std::atoi(parts[0].c_str());
    double minute = std::strtod(parts[1].c_str(), nullptr);
    double second = parts.size() == 3 ? std::strtod(parts[2].c_str(), nullptr) : 0.0;
    if (parts.size() == 2) {
      // A fraction of the last minute field becomes seconds: "12:30.5" gives minute 30 and second
      // 30.
      second = (minute - std::floor(minute)) * 60.0;
      minute = std::floor(minute);
    }
    out.minute = static_cast<int>(minute);
    out.second = second;
    // Seconds up to, but not including, 61 pass, so that a leap second such as 23:59:60.25 can be
    // read. Whether the day has one is not decided here. No lower limits are needed, because
    // number tokens have no sign.
    if (out.hour > 23 || out.minute > 59 || !(out.second < 61.0)) {
      why = "the time of day is out of range";
      return false;
    }
    return true;
  }
}

namespace NaifTime {
  long daysFrom2000(long year, int month, int day) {
    // Days of the proleptic Gregorian calendar, counted from 2000-01-01.
    long y = month <= 2 ? year - 1 : year;
    // Division in C++ rounds toward zero, so a negative year is shifted first to round down: year
    // -1 belongs to era -1, not 0.
    long era = (y >= 0 ? y : y - 399) / 400;
    long yoe = y - era * 400;
    // Months are counted from March as 0 to February as 11, which puts the leap day last in the
    // counted year.
    long mp = (month + 9) % 12;
    // The lengths from March on repeat every five months with 153 days in all. For April, mp is 1
    // and (153 + 2) / 5 gives the 31 days of March.
    long doy = (153 * mp + 2) / 5 + day - 1;
    long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 146097 days make 400 years. For 2000-03-01, era is 5 and doe 0, so the result is 730485 -
    // 730425 = 60, the 31 + 29 days before it.
    return era * 146097 + doe - 730425;
  }

  // The inverse of daysFrom2000, with the same years that start in March. Day 60 gives era 5, doe
  // 0 and mp 0, which is 2000-03-01.
  void civilFromDays(long days, long &year, int &month, int &day) {
    long z = days + 730425;
    long era = (z >= 0 ? z : z - 146096) / 146097;
    long doe = z - era * 146097;
    // The terms take out leap days, so that the last day of a period stays in its own year. For
    // doe 146096, (146096 - 100 + 4 - 1) / 365 is 399, where plain division would give 400.
    long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long y = yoe + era * 400;
    long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    long mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February go back to the calendar year they belong to.
    year = month <= 2 ? y + 1 : y;
  }

  int dayOfYear(long year, int month, int day) {
    // Counted from 1, so 1 January is day 1 and 1999-03-21 is day 80.
    return static_cast<int>(daysFrom2000(year, month, day) - daysFrom2000(year, 1, 1)) + 1;
  }

  // Works in stages: cut into tokens, take out the system words, drop the separators except ":",
  // split off the time of day, then read the date. A false return sets why and may leave out
  // partly filled, so out counts only after true. A Julian date returns early and sets none of the
  // calendar fields.
  bool parse(std::string const &text, ParsedTime &out, std::string &why) {
    out = ParsedTime();
    std::vector<Token> all;
    if (!tokenize(text, all, why)) return false;

    // Time-system words, the Julian-date marker, the ISO "T" and a final "Z".
    std::vector<Token> tokens;
    bool systemSeen = false;
    for (size_t i = 0; i < all.size(); i++) {
      Token const &t = all[i];
      if (t.kind != Kind::Word) {
        tokens.push_back(t);
        continue;
      }
      std::string w = t.text;
      if (w.compare(0, 2, "JD") == 0 && (w.size() == 2 || w == "JDUTC" || w == "JDTDB" ||
                                         w == "JDTDT")) {
        if (out.julian) {
          why = "the Julian-date marker appears twice";
          return false;
        }
        out.julian = true;
        // With "JD" cut off, "JDTDB" goes on as "TDB" into the time-system test below, so "JDTDB
        // 2451545 TDB" is refused for naming a system twice.
        w = w.substr(2);
        if (w.empty()) continue;
      }
      if (w == "UTC" || w == "TDB" || w == "TDT") {
        if (systemSeen) {
          why = "more than one time system is named";
          return false;
        }
        systemSeen = true;
        out.system = w == "UTC" ? System::Utc : (w == "TDB" ? System::Tdb : System::Tdt);
        // Keeps a written "UTC" apart from a text that names no system; formalSeconds refuses the
        // former.
        out.systemNamed = true;
        continue;
      }
      bool last = true;
      for (size_t j = i + 1; j < all.size(); j++) {
        if (all[j].kind != Kind::Separator || all[j].text != " ") last = false;
      }
      // The final "Z" is dropped without setting systemNamed. Anywhere else it stays a word and is
      // refused later, as it is no month name.
      if (w == "Z" && last) continue;
      if (w == "T") {
        // The "T" becomes a separator and is dropped below like a blank, so "2000-01-01T12:00" and
        // "2000-01-01 12:00" give the same items.
        tokens.push_back({Kind::Separator, "T"});
        continue;
      }
      tokens.push_back(t);
    }

    std::vector<Token> items;
    for (Token const &t : tokens) {
      // Only ":" still matters from here on, which is why "2000/01/01" and "2000-01-01" read
      // alike.
      if (t.kind != Kind::Separator || t.text == ":") items.push_back(t);
    }

    if (out.julian) {
      if (items.size() != 1 || items[0].kind != Kind::Number) {
        why = "a Julian date is one number";
        return false;
      }
      out.julianDate = std::strtod(items[0].text.c_str(), nullptr);
      return true;
    }

    // Split the date from the time of day at the first ":".
    size_t colon = items.size();
    for (size_t i = 0; i < items.size(); i++) {
      if (items[i].kind == Kind::Separator) {
        colon = i;
        break;
      }
    }
    std::vector<Token> date;
    std::vector<std::string> clock;
    if (colon < items.size()) {
      if (colon == 0 || items[colon - 1].kind != Kind::Number) {
        why = "the time of day must start with the hour";
        return false;
      }
      // The number before the first ":" is the hour, so the date ends one item earlier. In
      // "2000-01-01T12:30:15" the colon is item 4, the date is items 0 to 2 and item 3 is the
      // hour.
      date.assign(items.begin(), items.begin() + static_cast<long>(colon) - 1);
      clock.push_back(items[colon - 1].text);
      bool wantNumber = false;
      for (size_t i = colon; i < items.size(); i++) {
        Token const &t = items[i];
        if (t.kind == Kind::Separator) {
          // Two colons in a row leave the loop with wantNumber still set, so they are reported by
          // the test below it.
          if (wantNumber) break;
          wantNumber = true;
          continue;
        }
        // A number must follow a ":", so nothing may come after the time of day except the system
        // word or "Z" removed earlier. A text with the date last is refused.
        if (t.kind != Kind::Number || !wantNumber) {
          why = "'" + t.text + "' is out of place in the time of day";
          return false;
        }
        clock.push_back(t.text);
        wantNumber = false;
      }
      if (wantNumber) {
        why = "the time of day ends with ':'";
        return false;
      }
      if (!readClock(clock, out, why)) return false;
    }
    else {
      // Without a time of day, the hour, minute and second keep the values that the reset of out
      // gave them.
      date = items;
    }

    // The date: numbers and at most one month name.
    std::vector<std::string> numbers;
    int month = 0;
    for (size_t i = 0; i < date.size(); i++) {
      Token const &t = date[i];
      if (t.kind == Kind::Word) {
        int m = monthOf(t.text);
        // A second month name is refused with the same message as an unknown word.
        if (m == 0 || month != 0) {
          why = "'" + t.text + "' is not a month name";
          return false;
        }
        month = m;
        continue;
      }
      if (!wholeNumber(t.text)) {
        why = "the date fields must be whole numbers";
        return false;
      }
      numbers.push_back(t.text);
    }

    auto looksLikeYear = [](std::string const &s) {
      // Three or more digits, or a value above 31, make a year: "099" and "99" do, "05" does not.
      // Leading zeros count as digits.
      return s.size() >= 3 || std::atol(s.c_str()) > 31;
    };
    long year = 0;
    int day = 0;
    if (month != 0) {
      if (numbers.size() != 2) {
        why = "a date with a month name needs a year and a day";
        return false;
      }
      // Year first ("1999 JAN 5", "1999-JAN-05") or last ("JAN 5, 1999", "5 JAN 1999").
      if (looksLikeYear(numbers[0]) && !looksLikeYear(numbers[1])) {
        year = std::atol(numbers[0].c_str());
        day = std::atoi(numbers[1].c_str());
      }
      else if (looksLikeYear(numbers[1]) && !looksLikeYear(numbers[0])) {
        year = std::atol(numbers[1].c_str());
        day = std::atoi(numbers[0].c_str());
      }
      else {
        // Reached when both numbers look like days, as in "JAN 5 12", or both like years.
        why = "the year of the date cannot be told from the day";
        return false;
      }
    }
    else if (numbers.size() == 3) {
      if (!looksLikeYear(numbers[0])) {
        why = "a numeric date must start with the year";
        return false;
      }
      year = std::atol(numbers[0].c_str());
      month = std::atoi(numbers[1].c_str());
      day = std::atoi(numbers[2].c_str());
    }
    else if (numbers.size() == 2 && looksLikeYear(numbers[0]) && numbers[1].size() == 3) {
      year = std::atol(numbers[0].c_str());
      int doy = std::atoi(numbers[1].c_str());
      if (doy < 1 || doy > (isLeapYear(year) ? 366 : 365)) {
        why = "the day of the year is out of range";
        return false;
      }
      // Turns the day number into a month and day, so the checks below serve every date form. For
      // 1999-080, -365 + 80 - 1 = -286, which is 1999-03-21.
      civilFromDays(daysFrom2000(year, 1, 1) + doy - 1, year, month, day);
    }
    else {
      why = "the date is neither year, month and day nor year and day of the year";
      return false;
    }
    if (year < 1 || year > 9999) {
      why = "the year is out of range";
      return false;
    }
    // The month is tested first because daysInMonth uses it as a table index.
    if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month)) {
      why = "the month or day is out of range";
      return false;
    }
    out.year = year;
    out.month = month;
    out.day = day;
    return true;
  }
}

namespace NaifLayer {
  // Accepts only a calendar text without a Julian marker or a time-system word. Second 60, which
  // parse lets through, is refused here. On false, seconds is left unchanged and the reason is
  // dropped.
  bool formalSeconds(std::string const &text, double &seconds) {
    NaifTime::ParsedTime t;
    std::string why;
    if (!NaifTime::parse(text, t, why) || t.julian || t.systemNamed || t.second >= 60.0) {
      return false;
    }
    seconds = NaifTime::formal(t);
    return true;
  }
}
