#include "iTime.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <mutex>

#include "Filename.h"
#include "NaifToolkit.h"
#include "Preference.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "SpecialPixel.h"

using std::string;

namespace Orva {
  bool iTime::p_lpInitialized = false;

  namespace {
    //! Guards the one-time loading of the leap-second kernel.
    std::mutex &leapSecondMutex() {
      static std::mutex m;
      return m;
    }

    //! The toolkit's text of one picture of the time.
    string fieldText(double et, char const *picture, int length) {
      char buffer[256] = "";
      timout_c(et, picture, length, buffer);
      return buffer;
    }

    int field(double et, char const *picture, int length) {
      return iString::ToInteger(fieldText(et, picture, length));
    }

    /**
     * Seconds as text: fixed point with 8 decimals, trailing zeros and then a
     * trailing point removed, "0" when nothing is left.
     */
    string secondsText(double seconds) {
      char buffer[64];
      std::snprintf(buffer, sizeof buffer, "%.8f", seconds);
      string text = buffer;
      while (!text.empty() && text.back() == '0') text.pop_back();
      while (!text.empty() && text.back() == '.') text.pop_back();
      return text.empty() ? "0" : text;
    }

    //! Two digits: "0" put before a value of 9 or less.
    string twoDigits(int value) {
      string text = std::to_string(value);
      return value <= 9 ? "0" + text : text;
    }

    string clockText(std::tm *(*convert)(std::time_t const *, std::tm *)) {
      std::time_t now = std::time(nullptr);
      std::tm parts;
      char buffer[80] = "";
      if (convert(&now, &parts)) {
        std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%S", &parts);
      }
      return buffer;
    }
  }


  //! The time 0.0 (J2000); does not touch the toolkit.
  iTime::iTime() : p_et(0.0) {
  }


  //! The time of a text the toolkit's str2et_c reads.
  iTime::iTime(std::string const &time) : p_et(0.0) {
    LoadLeapSecondKernel();
    double et = p_et;
    str2et_c(time.c_str(), &et);
    p_et = et;
    UnloadLeapSecondKernel();
  }


  //! The time of a number of ephemeris seconds, stored unchanged.
  iTime::iTime(double time) : p_et(0.0) {
    // The flag is only read under the loading lock: another thread may be
    // setting it.
    LoadLeapSecondKernel();
    p_et = time;
    UnloadLeapSecondKernel();
  }


  void iTime::operator=(std::string const &time) {
    LoadLeapSecondKernel();
    double et = p_et;
    str2et_c(time.c_str(), &et);
    p_et = et;
    UnloadLeapSecondKernel();
  }


  void iTime::operator=(char const *time) {
    operator=(string(time ? time : ""));
  }


  void iTime::operator=(double time) {
    LoadLeapSecondKernel();
    p_et = time;
    UnloadLeapSecondKernel();
  }


  bool iTime::operator>=(iTime const &time) const { return p_et >= time.p_et; }
  bool iTime::operator<=(iTime const &time) const { return p_et <= time.p_et; }
  bool iTime::operator>(iTime const &time) const { return p_et > time.p_et; }
  bool iTime::operator<(iTime const &time) const { return p_et < time.p_et; }
  bool iTime::operator!=(iTime const &time) const { return p_et != time.p_et; }
  bool iTime::operator==(iTime const &time) const { return p_et == time.p_et; }


  /**
   * Adds seconds. A special-pixel increment, a time holding a special value
   * and a time of exactly 0.0 (never set) are left unchanged.
   */
  iTime &iTime::operator+=(double const &secondsToAdd) {
    if (secondsToAdd < ValidMinimum) return *this;
    if (p_et < ValidMinimum) return *this;
    if (p_et == 0.0) return *this;
    p_et += secondsToAdd;
    return *this;
  }


  iTime iTime::operator+(double const &secondsToAdd) const {
    iTime sum(*this);
    sum += secondsToAdd;
    return sum;
  }


  iTime operator+(double const &secondsToAdd, iTime time) {
    time += secondsToAdd;
    return time;
  }


  string iTime::YearString() const { return std::to_string(Year()); }
  int iTime::Year() const { return field(p_et, "YYYY", 5); }
  string iTime::MonthString() const { return std::to_string(Month()); }
  int iTime::Month() const { return field(p_et, "MM", 3); }
  string iTime::DayString() const { return std::to_string(Day()); }
  int iTime::Day() const { return field(p_et, "DD", 3); }
  string iTime::HourString() const { return std::to_string(Hour()); }
  int iTime::Hour() const { return field(p_et, "HR", 3); }
  string iTime::MinuteString() const { return std::to_string(Minute()); }
  int iTime::Minute() const { return field(p_et, "MN", 3); }
  string iTime::DayOfYearString() const { return std::to_string(DayOfYear()); }
  int iTime::DayOfYear() const { return field(p_et, "DOY", 4); }


  //! The seconds of the minute, rounded to 7 decimals.
  double iTime::Second() const {
    return iString::ToDouble(fieldText(p_et, "SC.#######::RND", 256));
  }


  //! Second() as text without trailing zeros: 5.25, 12, 0.
  string iTime::SecondString() const {
    return secondsText(Second());
  }


  //! The value as text with 14 significant digits.
  string iTime::EtString() const {
    return iString(p_et);
  }


  /**
   * UTC text YYYY-MM-DDTHH:MM:SS[.fffffff], the year unpadded, the seconds
   * without trailing zeros. Every field comes from one decomposition of the
   * time rounded to 7 decimals, so a rounding carry reaches the minute, hour
   * and date as well.
   */
  string iTime::UTC() const {
    string all = fieldText(p_et, "YYYY-MM-DD-HR-MN-SC.#######::RND", 256);
    // YYYY-MM-DD-HR-MN-SS.fffffff
    if (all.size() < 27) return "";
    int year = iString::ToInteger(all.substr(0, 4));
    int month = iString::ToInteger(all.substr(5, 2));
    int day = iString::ToInteger(all.substr(8, 2));
    int hour = iString::ToInteger(all.substr(11, 2));
    int minute = iString::ToInteger(all.substr(14, 2));
    double second = iString::ToDouble(all.substr(17));

    string text = std::to_string(year) + "-" + twoDigits(month) + "-" + twoDigits(day) + "T" +
                  twoDigits(hour) + ":" + twoDigits(minute) + ":";
    string seconds = secondsText(second);
    if (second < 10.0) seconds = "0" + seconds;
    return text + seconds;
  }


  //! Stores et; a special-pixel value stores 0.0. Does not load the leap seconds.
  void iTime::setEt(double et) {
    p_et = (et < ValidMinimum) ? 0.0 : et;
  }


  //! The time of a UTC text the toolkit's utc2et_c reads.
  void iTime::setUtc(iString utcString) {
    LoadLeapSecondKernel();
    double et = p_et;
    utc2et_c(utcString.c_str(), &et);
    setEt(et);
  }


  //! The present time in UTC, "YYYY-MM-DDTHH:MM:SS".
  string iTime::CurrentGMT() {
    return clockText(&gmtime_r);
  }


  //! The present local time, "YYYY-MM-DDTHH:MM:SS".
  string iTime::CurrentLocalTime() {
    return clockText(&localtime_r);
  }


  /**
   * Hands the highest version of $base/kernels/lsk/naif????.tls to the
   * toolkit, once per process. The flag is set whether or not the toolkit
   * left an error pending; errors of the preferences or of the file name
   * leave it unset, so the next call tries again.
   */
  void iTime::LoadLeapSecondKernel() {
    std::lock_guard<std::mutex> lock(leapSecondMutex());
    if (p_lpInitialized) return;

    PvlGroup const &dataDir = Preference::Preferences(false).FindGroup("DataDirectory");
    string base = dataDir.FindKeyword("Base")[0];
    Filename leapSecond(base + "/kernels/lsk/naif????.tls");
    leapSecond.HighestVersion();
    string file = leapSecond.Expanded();
    furnsh_c(file.c_str());
    p_lpInitialized = true;
  }


  //! Does nothing: the leap-second kernel stays loaded for the life of the process.
  void iTime::UnloadLeapSecondKernel() {
  }
}
