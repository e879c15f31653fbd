#ifndef Pixel_h
#define Pixel_h

#include <cfloat>
#include <cmath>
#include <string>

#include "SpecialPixel.h"

namespace Orva {

  /**
   * Conversions of pixel values between the double form in which the system
   * computes and the 1-byte (UnsignedByte), 2-byte (SignedWord) and 4-byte
   * (Real) storage forms, mapping the special pixel values onto their
   * reserved codes, and pixel values to text.
   *
   * A class of static functions only. The conversions run once per pixel, so
   * they are inline comparisons with no allocation and no error path; only
   * ToString builds a string.
   *
   * A value that is not a number is not special. To8Bit and To16Bit turn it
   * into the Null code (an integer cannot hold it); the floating conversions
   * pass it through.
   */
  class Pixel {
    public:
      Pixel() = delete;

      //! A pixel double as an unsigned 8-bit code.
      static unsigned char To8Bit(double d) {
        if (d < ValidMinimum) {
          if (d == Null) return NULL1;
          if (d == Lis) return LOW_INSTR_SAT1;
          if (d == Lrs) return LOW_REPR_SAT1;
          if (d == His) return HIGH_INSTR_SAT1;
          if (d == Hrs) return HIGH_REPR_SAT1;
          return LOW_REPR_SAT1;
        }
        // Not a number fails every comparison below; never let it reach the
        // integer conversion.
        if (std::isnan(d)) return NULL1;
        if (d < 0.5) return 0;
        if (d > 254.5) return 255;

        // d + 0.5 now lies in [1, 255]: the conversion is always defined.
        int n = static_cast<int>(d + 0.5);
        if (n <= 0) return 0;
        if (n > 254) return 255;
        return static_cast<unsigned char>(n);
      }

      //! A pixel double as a signed 16-bit code.
      static short To16Bit(double d) {
        if (d < ValidMinimum) {
          if (d == Null) return NULL2;
          if (d == Lis) return LOW_INSTR_SAT2;
          if (d == Lrs) return LOW_REPR_SAT2;
          if (d == His) return HIGH_INSTR_SAT2;
          if (d == Hrs) return HIGH_REPR_SAT2;
          return LOW_REPR_SAT2;
        }
        if (std::isnan(d)) return NULL2;
        if (d < VALID_MIN2 - 0.5) return LOW_REPR_SAT2;
        if (d > VALID_MAX2 + 0.5) return HIGH_REPR_SAT2;

        // Rounded half away from zero; d lies in [-32752.5, 32767.5] here, so
        // the conversion is always defined.
        int n = (d < 0.0) ? static_cast<int>(d - 0.5) : static_cast<int>(d + 0.5);
        if (n < VALID_MIN2) return LOW_REPR_SAT2;
        if (n > VALID_MAX2) return HIGH_REPR_SAT2;
        return static_cast<short>(n);
      }

      //! A pixel double as a single-precision float.
      static float To32Bit(double d) {
        if (d < ValidMinimum) {
          if (d == Null) return NULL4;
          if (d == Lrs) return LOW_REPR_SAT4;
          if (d == Lis) return LOW_INSTR_SAT4;
          if (d == His) return HIGH_INSTR_SAT4;
          if (d == Hrs) return HIGH_REPR_SAT4;
          return LOW_REPR_SAT4;
        }
        if (d > DBL_MAX) return HIGH_REPR_SAT4;

        // Nearest float; a finite double beyond the float range becomes an
        // infinite float (IEEE conversion), which ToDouble(float) reads back
        // as Hrs or Lrs.
        return static_cast<float>(d);
      }

      //! The same mapping as To32Bit.
      static float ToFloat(double d) {
        return To32Bit(d);
      }

      //! A 1-byte code as a pixel double.
      static double ToDouble(unsigned char b) {
        if (b == NULL1) return Null;
        if (b == HIGH_REPR_SAT1) return Hrs;
        return static_cast<double>(b);
      }

      //! A 2-byte code as a pixel double.
      static double ToDouble(short s) {
        if (s < VALID_MIN2) {
          if (s == NULL2) return Null;
          if (s == LOW_REPR_SAT2) return Lrs;
          if (s == LOW_INSTR_SAT2) return Lis;
          if (s == HIGH_INSTR_SAT2) return His;
          if (s == HIGH_REPR_SAT2) return Hrs;
          return Lrs;
        }
        return static_cast<double>(s);
      }

      //! A 4-byte value as a pixel double.
      static double ToDouble(float f) {
        if (f < VALID_MIN4) {
          if (f == NULL4) return Null;
          if (f == LOW_REPR_SAT4) return Lrs;
          if (f == LOW_INSTR_SAT4) return Lis;
          if (f == HIGH_REPR_SAT4) return Hrs;
          if (f == HIGH_INSTR_SAT4) return His;
          return Lrs;
        }
        if (f > FLT_MAX) return Hrs;
        return static_cast<double>(f);
      }

      //! A 1-byte code as a single-precision float.
      static float ToFloat(unsigned char b) {
        if (b == NULL1) return NULL4;
        if (b == HIGH_REPR_SAT1) return HIGH_REPR_SAT4;
        return static_cast<float>(b);
      }

      //! A 2-byte code as a single-precision float.
      static float ToFloat(short s) {
        if (s < VALID_MIN2) {
          if (s == NULL2) return NULL4;
          if (s == LOW_REPR_SAT2) return LOW_REPR_SAT4;
          if (s == LOW_INSTR_SAT2) return LOW_INSTR_SAT4;
          if (s == HIGH_INSTR_SAT2) return HIGH_INSTR_SAT4;
          if (s == HIGH_REPR_SAT2) return HIGH_REPR_SAT4;
          return LOW_REPR_SAT4;
        }
        return static_cast<float>(s);
      }

      /**
       * A pixel double as text: the name of a special value ("Null", "Lrs",
       * "Hrs", "His", "Lis", or "Invalid" for any other value below
       * ValidMinimum), else the number in the general format with six
       * significant digits.
       */
      static std::string ToString(double d);
  };
}

#endif
