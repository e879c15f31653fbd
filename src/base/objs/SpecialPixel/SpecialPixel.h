#ifndef SpecialPixel_h
#define SpecialPixel_h

#include <cfloat>
#include <cstdint>

/**
 * @file
 * The special pixel values.
 *
 * Pixels are doubles inside the library. Pixels that carry no valid
 * measurement are marked with five reserved doubles at the very bottom of the
 * double range: Null (no data), Lrs (low representation saturation), Lis (low
 * instrument saturation), His (high instrument saturation) and Hrs (high
 * representation saturation). Each has a fixed equivalent in the 4-byte
 * (Real), 2-byte (SignedWord) and 1-byte (UnsignedByte) pixel types.
 *
 * Values written by one program must be recognised bit for bit by another, so
 * the floating constants are defined from their bit patterns, never from
 * decimal literals. They are constant expressions: they hold their values
 * before any code runs, including the initialisers of other static objects.
 *
 * A double is special exactly when it is below ValidMinimum. Which special
 * value it is must be decided by exact equality, never by order: numerically
 * Hrs < His < Lis < Lrs < Null < ValidMinimum, the reverse of the bit order.
 * A value that is not a number compares false with everything, so it is
 * never special.
 */

namespace Orva {

  // 8-byte (Double) bit patterns.
  inline constexpr std::uint64_t IVALID_MIN8      = 0xFFEFFFFFFFFFFFFAULL;
  inline constexpr std::uint64_t INULL8           = 0xFFEFFFFFFFFFFFFBULL;
  inline constexpr std::uint64_t ILOW_REPR_SAT8   = 0xFFEFFFFFFFFFFFFCULL;
  inline constexpr std::uint64_t ILOW_INSTR_SAT8  = 0xFFEFFFFFFFFFFFFDULL;
  inline constexpr std::uint64_t IHIGH_INSTR_SAT8 = 0xFFEFFFFFFFFFFFFEULL;
  inline constexpr std::uint64_t IHIGH_REPR_SAT8  = 0xFFEFFFFFFFFFFFFFULL;

  // 8-byte (Double) special values.
  inline constexpr double VALID_MIN8      = __builtin_bit_cast(double, IVALID_MIN8);
  inline constexpr double NULL8           = __builtin_bit_cast(double, INULL8);
  inline constexpr double LOW_REPR_SAT8   = __builtin_bit_cast(double, ILOW_REPR_SAT8);
  inline constexpr double LOW_INSTR_SAT8  = __builtin_bit_cast(double, ILOW_INSTR_SAT8);
  inline constexpr double HIGH_INSTR_SAT8 = __builtin_bit_cast(double, IHIGH_INSTR_SAT8);
  inline constexpr double HIGH_REPR_SAT8  = __builtin_bit_cast(double, IHIGH_REPR_SAT8);

  //! Smallest valid pixel value (about -1.7976931348623147e+308).
  inline constexpr double ValidMinimum = VALID_MIN8;
  //! No data.
  inline constexpr double Null = NULL8;
  //! Low representation saturation.
  inline constexpr double Lrs = LOW_REPR_SAT8;
  //! Low instrument saturation.
  inline constexpr double Lis = LOW_INSTR_SAT8;
  //! High instrument saturation.
  inline constexpr double His = HIGH_INSTR_SAT8;
  //! High representation saturation (the same double as -DBL_MAX).
  inline constexpr double Hrs = HIGH_REPR_SAT8;
  //! Largest valid pixel value: the largest finite double.
  inline constexpr double ValidMaximum = DBL_MAX;

  // 4-byte (Real) bit patterns.
  inline constexpr std::uint32_t IVALID_MIN4      = 0xFF7FFFFAU;
  inline constexpr std::uint32_t INULL4           = 0xFF7FFFFBU;
  inline constexpr std::uint32_t ILOW_REPR_SAT4   = 0xFF7FFFFCU;
  inline constexpr std::uint32_t ILOW_INSTR_SAT4  = 0xFF7FFFFDU;
  inline constexpr std::uint32_t IHIGH_INSTR_SAT4 = 0xFF7FFFFEU;
  inline constexpr std::uint32_t IHIGH_REPR_SAT4  = 0xFF7FFFFFU;
  inline constexpr std::uint32_t IVALID_MAX4      = 0x7F7FFFFFU;

  // 4-byte (Real) special values.
  inline constexpr float VALID_MIN4      = __builtin_bit_cast(float, IVALID_MIN4);
  inline constexpr float NULL4           = __builtin_bit_cast(float, INULL4);
  inline constexpr float LOW_REPR_SAT4   = __builtin_bit_cast(float, ILOW_REPR_SAT4);
  inline constexpr float LOW_INSTR_SAT4  = __builtin_bit_cast(float, ILOW_INSTR_SAT4);
  inline constexpr float HIGH_INSTR_SAT4 = __builtin_bit_cast(float, IHIGH_INSTR_SAT4);
  inline constexpr float HIGH_REPR_SAT4  = __builtin_bit_cast(float, IHIGH_REPR_SAT4);
  //! Largest valid 4-byte value: the largest finite float.
  inline constexpr float VALID_MAX4      = __builtin_bit_cast(float, IVALID_MAX4);

  // 2-byte (SignedWord) codes. Codes -32763 to -32753 are reserved: never
  // written, read as Lrs.
  inline constexpr short NULL2           = -32768;
  inline constexpr short LOW_REPR_SAT2   = -32767;
  inline constexpr short LOW_INSTR_SAT2  = -32766;
  inline constexpr short HIGH_INSTR_SAT2 = -32765;
  inline constexpr short HIGH_REPR_SAT2  = -32764;
  inline constexpr short VALID_MIN2      = -32752;
  inline constexpr short VALID_MAX2      = 32767;

  // 1-byte (UnsignedByte) codes. Null, Lrs and Lis share 0 (read as Null);
  // His and Hrs share 255 (read as Hrs).
  inline constexpr unsigned char NULL1           = 0;
  inline constexpr unsigned char LOW_REPR_SAT1   = 0;
  inline constexpr unsigned char LOW_INSTR_SAT1  = 0;
  inline constexpr unsigned char HIGH_INSTR_SAT1 = 255;
  inline constexpr unsigned char HIGH_REPR_SAT1  = 255;
  inline constexpr unsigned char VALID_MIN1      = 1;
  inline constexpr unsigned char VALID_MAX1      = 254;

  //! True when d is a special pixel value (below ValidMinimum).
  inline constexpr bool IsSpecial(double d) {
    return d < ValidMinimum;
  }

  //! True when d is not a special pixel value.
  inline constexpr bool IsValidPixel(double d) {
    return !IsSpecial(d);
  }

  //! True when d is Null.
  inline constexpr bool IsNullPixel(double d) {
    return d == Null;
  }

  //! True when d is Lrs.
  inline constexpr bool IsLrsPixel(double d) {
    return d == Lrs;
  }

  //! True when d is Lis.
  inline constexpr bool IsLisPixel(double d) {
    return d == Lis;
  }

  //! True when d is His.
  inline constexpr bool IsHisPixel(double d) {
    return d == His;
  }

  //! True when d is Hrs.
  inline constexpr bool IsHrsPixel(double d) {
    return d == Hrs;
  }

  //! True when d is a low saturation (Lrs or Lis).
  inline constexpr bool IsLowPixel(double d) {
    return d == Lrs || d == Lis;
  }

  //! True when d is a high saturation (His or Hrs).
  inline constexpr bool IsHighPixel(double d) {
    return d == His || d == Hrs;
  }
}

#endif
