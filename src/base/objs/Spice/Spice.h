#ifndef Spice_h
#define Spice_h

#include <QVariant>

#include "iString.h"
#include "iTime.h"
#include "PvlObject.h"

namespace Orva {
  class Pvl;

  /**
   * The SPICE state of one cube.
   *
   * Values of the NAIF kernel pool are read through one lookup with two
   * sources: the toolkit pool while kernels are used, otherwise the
   * "NaifKeywords" object stored in the cube label. Every value read from the
   * pool and every computed result is recorded in that object, so that it can
   * be saved with the cube and answer the same lookups in a later run without
   * any kernel.
   *
   * The construction reads only what the value lookup needs from the label:
   * whether values come from kernels, the stored "NaifKeywords" object and
   * the spacecraft clock code. It furnishes no kernel.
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

      Spice(Pvl &lab, bool noTables = false);
      virtual ~Spice();

      Spice(Spice const&) = delete;
      Spice &operator=(Spice const&) = delete;

      int NaifSclkCode() const;

      double GetDouble(iString const &key, int index = 0);
      int GetInteger(iString const &key, int index = 0);
      iString GetString(iString const &key, int index = 0);

      iTime getClockTime(iString clockText, int clockCode = -1);

      PvlObject getStoredNaifKeywords() const;

    protected:
      QVariant readValue(iString key, SpiceValueType type, int index = 0);
      QVariant readStoredValue(iString key, SpiceValueType type, int index);
      void storeValue(iString key, int index, SpiceValueType type, QVariant value);
      void storeResult(iString name, SpiceValueType type, QVariant value);
      QVariant getStoredResult(iString name, SpiceValueType type);

      //! Values come from the toolkit pool (true) or the stored object (false).
      bool p_fromKernels;
      //! Every value looked up and every result stored, in label form.
      PvlObject p_naifKeywords;
      //! The NAIF code of the spacecraft clock.
      int p_sclkCode;
  };
}

#endif
