#ifndef iTime_h
#define iTime_h

#include <string>

#include "iString.h"

namespace Orva {
  /**
   * An instant held as NAIF ephemeris time: seconds past the J2000 epoch.
   *
   * Built from time text or a number, and written back as UTC text and
   * calendar fields through the NAIF toolkit layer. The first construction
   * or assignment that needs it loads the leap-second kernel
   * "$base/kernels/lsk/naif????.tls" (the highest version) into the kernel
   * pool, once per process. Conversion failures leave a NAIF error pending
   * for the caller's next NaifStatus::CheckErrors.
   */
  class iTime {
    public:
      iTime();
      iTime(std::string const &time);
      iTime(double time);

      void operator=(std::string const &time);
      void operator=(char const *time);
      void operator=(double time);

      bool operator>=(iTime const &time) const;
      bool operator<=(iTime const &time) const;
      bool operator>(iTime const &time) const;
      bool operator<(iTime const &time) const;
      bool operator!=(iTime const &time) const;
      bool operator==(iTime const &time) const;

      iTime &operator+=(double const &secondsToAdd);
      iTime operator+(double const &secondsToAdd) const;

      std::string YearString() const;
      int Year() const;
      std::string MonthString() const;
      int Month() const;
      std::string DayString() const;
      int Day() const;
      std::string HourString() const;
      int Hour() const;
      std::string MinuteString() const;
      int Minute() const;
      std::string SecondString() const;
      double Second() const;
      std::string DayOfYearString() const;
      int DayOfYear() const;

      //! The value in ephemeris seconds past J2000.
      double Et() const { return p_et; }
      std::string EtString() const;
      std::string UTC() const;

      void setEt(double et);
      void setUtc(iString utcString);

      static std::string CurrentGMT();
      static std::string CurrentLocalTime();

      void LoadLeapSecondKernel();
      void UnloadLeapSecondKernel();

    private:
      double p_et;   //!< seconds past J2000 (ephemeris time)
      //! The leap-second kernel has been handed to the toolkit in this process.
      static bool p_lpInitialized;
  };

  iTime operator+(double const &secondsToAdd, iTime time);
}

#endif
