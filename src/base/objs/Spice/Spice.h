#ifndef Spice_h
#define Spice_h

#include <memory>
#include <string>
#include <vector>

#include <QVariant>

#include "Distance.h"
#include "iString.h"
#include "iTime.h"
#include "Longitude.h"
#include "PvlObject.h"

namespace Orva {
  class Pvl;
  class PvlKeyword;
  class SpicePosition;
  class SpiceRotation;

  /**
   * The SPICE state of one cube: the instrument and sun positions, the
   * instrument and body rotations, the target radii, the NAIF codes and the
   * kernel values that camera models read.
   *
   * The state is built from the label's Kernels group. Either the kernels it
   * names are furnished into the process-wide NAIF pool, or the values and
   * cache tables stored in the cube answer without any kernel. Values of the
   * pool are read through one lookup that records every value and computed
   * result in a "NaifKeywords" object, so that it can be saved with the cube
   * and answer the same lookups in a later run.
   *
   * CreateCache fills memory caches of the four sources over an image's time
   * range and releases the kernels this object furnished; the destructor
   * unloads whatever it still holds. Kernels loaded elsewhere stay loaded.
   */
  class Spice {
    public:
      //! The type of a kernel-pool value and of its stored form.
      enum SpiceValueType {
        DoubleValue = 0,   //!< a number, stored with 14 significant digits
        StringValue = 1,   //!< a text
        IntegerValue = 2,  //!< a decimal integer
        BytesValue = 3     //!< bytes, stored as lower-case hexadecimal text
      };

      Spice(Pvl &lab);
      Spice(Pvl &lab, bool noTables);
      virtual ~Spice();

      Spice(Spice const&) = delete;
      Spice &operator=(Spice const&) = delete;

      static bool HasKernels(Pvl &lab);

      // Codes, target and radii
      int NaifBodyCode() const;
      int NaifSpkCode() const { return p_spkCode; }
      int NaifCkCode() const { return p_ckCode; }
      int NaifIkCode() const { return p_ikCode; }
      int NaifSclkCode() const { return p_sclkCode; }
      iString Target() const { return p_target; }
      void Radii(Distance r[3]) const;

      // Kernel values
      double GetDouble(iString const &key, int index = 0);
      int GetInteger(iString const &key, int index = 0);
      iString GetString(iString const &key, int index = 0);
      iTime getClockTime(iString clockText, int clockCode = -1);
      PvlObject getStoredNaifKeywords() const;

      // Time and caches
      void SetTime(iTime const &time);
      iTime Time() const;
      void CreateCache(iTime startTime, iTime endTime, int cacheSize, double tol);
      iTime CacheStartTime() const { return p_cacheStartTime; }
      iTime CacheEndTime() const { return p_cacheEndTime; }

      // Derived geometry at the current time
      void SunPosition(double p[3]) const;
      void InstrumentPosition(double p[3]) const;
      //! The spacecraft position object (null until loaded); the bundle adjustment edits it.
      SpicePosition *instrumentPosition() const { return p_instrumentPosition.get(); }
      //! The instrument pointing object (null until loaded); the bundle adjustment edits it.
      SpiceRotation *instrumentRotation() const { return p_instrumentRotation.get(); }
      //! The target body's rotation object (null until loaded).
      SpiceRotation *bodyRotation() const { return p_bodyRotation.get(); }
      void InstrumentVelocity(double v[3]) const;
      void SubSolarPoint(double &lat, double &lon);
      void SubSpacecraftPoint(double &lat, double &lon);
      double TargetCenterDistance() const;
      Longitude SolarLongitude();
      void ComputeSolarLongitude(iTime time);

    protected:
      QVariant readValue(iString key, SpiceValueType type, int index = 0);
      QVariant readStoredValue(iString key, SpiceValueType type, int index);
      void storeValue(iString key, int index, SpiceValueType type, QVariant value);
      void storeResult(iString name, SpiceValueType type, QVariant value);
      QVariant getStoredResult(iString name, SpiceValueType type);

      //! The sun relative to the target centre, body-fixed, km, at the current time.
      double p_sunBodyFixed[3];
      //! The target radii a, b, c (two equatorial, then polar).
      Distance p_radii[3];
      //! The spacecraft relative to the target, J2000.
      std::unique_ptr<SpicePosition> p_instrumentPosition;
      //! The instrument pointing: J2000 to the instrument frame.
      std::unique_ptr<SpiceRotation> p_instrumentRotation;
      //! The target orientation: J2000 to the body-fixed frame.
      std::unique_ptr<SpiceRotation> p_bodyRotation;
      //! The target is "SKY": star fields, no body.
      bool p_isSky;

      //! Values come from the toolkit pool (true) or the stored object and tables (false).
      bool p_fromKernels;
      //! Every value looked up and every result stored, in label form.
      PvlObject p_naifKeywords;

      Longitude p_solarLongitude;                 //!< unset until computed or read
      std::unique_ptr<iTime> p_time;              //!< null until the first SetTime
      bool p_timeEverSet;                         //!< SetTime has run at least once
      std::vector<iString> p_loadedKernels;       //!< files furnished, as written
      iString p_target;                           //!< the label's TargetName
      iTime p_cacheStartTime;                     //!< 0.0 until CreateCache
      iTime p_cacheEndTime;                       //!< 0.0 until CreateCache
      double p_cacheSize;                         //!< 0.0 until CreateCache
      double p_startPadding;                      //!< seconds before the cache range
      double p_endPadding;                        //!< seconds after the cache range
      std::unique_ptr<SpicePosition> p_sunPosition;  //!< the sun relative to the target
      int p_bodyCode;                             //!< the target body
      int p_spkCode;                              //!< the spacecraft (ephemeris)
      int p_ckCode;                               //!< the pointing
      int p_ikCode;                               //!< the instrument
      int p_sclkCode;                             //!< the spacecraft clock
      int p_spkBodyCode;                          //!< the target as ephemeris centre

      //! Raises "You must call SetTime first" when no time is current.
      void checkTime() const {
        if (!p_time) noTime();
      }

    private:
      [[noreturn]] static void noTime();
      void Init(Pvl &lab, bool noTables);
      void Load(PvlKeyword &key, bool noTables);
      void unloadKernels();
      void applySpkAberrationMarker();
      void pointBelow(double const direction[3], double &lat, double &lon) const;
      std::vector<double> bodyFixedInstrumentPosition() const;
  };
}

#endif
