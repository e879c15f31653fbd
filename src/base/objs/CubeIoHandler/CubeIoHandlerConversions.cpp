// The pixel conversions of cube I/O: the stored codes of every pixel type to
// doubles and back, with byte swapping and base and multiplier, between a
// chunk and a buffer. Compiled with the vectorizer options set for this file
// in CMakeLists.txt.
#include "CubeIoHandler.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <exception>
#include <iostream>
#include <memory>
#include <unordered_map>
#include <vector>

#include <fcntl.h>

#include <QByteArray>
#include <QFile>
#include <QSet>
#include <QVarLengthArray>

#include "Buffer.h"
#include "CubeCachingAlgorithm.h"
#include "EndianSwapper.h"
#include "iException.h"
#include "iString.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
#include "RawCubeChunk.h"
#include "RegionalCachingAlgorithm.h"
#include "SpecialPixel.h"

namespace {
  using namespace Orva;

  /*
   * Stored codes of the integer pixel types. The two types of one byte keep
   * Null (and the low saturations) at their lowest code and the high
   * saturations at their highest; the types of two and four bytes reserve
   * their sixteen lowest codes: Null, Lrs, Lis, His, Hrs, then eleven codes
   * that read as Lrs. UnsignedByte and SignedWord are the format's own
   * codes; SignedByte, UnsignedWord, SignedInteger and UnsignedInteger
   * follow the same two patterns.
   */
  struct IntegerCodes {
    long long null;
    long long lrs;
    long long lis;
    long long his;
    long long hrs;
    long long validMin;
    long long validMax;
  };

  const IntegerCodes unsignedByteCodes = {0, 0, 0, 255, 255, 1, 254};
  const IntegerCodes signedByteCodes = {-128, -128, -128, 127, 127, -127, 126};
  const IntegerCodes signedWordCodes = {-32768, -32767, -32766, -32765, -32764,
                                        -32752, 32767};
  const IntegerCodes unsignedWordCodes = {0, 1, 2, 3, 4, 16, 65535};
  const IntegerCodes signedIntegerCodes = {
    (long long) INT_MIN, (long long) INT_MIN + 1, (long long) INT_MIN + 2,
    (long long) INT_MIN + 3, (long long) INT_MIN + 4, (long long) INT_MIN + 16,
    (long long) INT_MAX};
  const IntegerCodes unsignedIntegerCodes = {0, 1, 2, 3, 4, 16, 4294967295LL};

  inline std::uint16_t swapBytes(std::uint16_t v) { return __builtin_bswap16(v); }
  inline std::uint32_t swapBytes(std::uint32_t v) { return __builtin_bswap32(v); }
  inline std::uint64_t swapBytes(std::uint64_t v) { return __builtin_bswap64(v); }

  template <int N> struct UnsignedOfSize;
  template <> struct UnsignedOfSize<1> { typedef std::uint8_t type; };
  template <> struct UnsignedOfSize<2> { typedef std::uint16_t type; };
  template <> struct UnsignedOfSize<4> { typedef std::uint32_t type; };
  template <> struct UnsignedOfSize<8> { typedef std::uint64_t type; };

  //! A stored value at p, brought into the machine's byte order.
  template <typename T> inline T loadValue(const char *p, bool swap) {
    typedef typename UnsignedOfSize<sizeof(T)>::type U;
    U bits;
    std::memcpy(&bits, p, sizeof(T));
    if constexpr (sizeof(T) > 1) {
      if (swap) bits = swapBytes(bits);
    }
    T value;
    std::memcpy(&value, &bits, sizeof(T));
    return value;
  }

  //! Stores a machine-order value at p in the file's byte order.
  template <typename T> inline void storeValue(char *p, T value, bool swap) {
    typedef typename UnsignedOfSize<sizeof(T)>::type U;
    U bits;
    std::memcpy(&bits, &value, sizeof(T));
    if constexpr (sizeof(T) > 1) {
      if (swap) bits = swapBytes(bits);
    }
    std::memcpy(p, &bits, sizeof(T));
  }

  //! True value of a stored integer code.
  template <typename T> inline double decodeInteger(T stored, const IntegerCodes &c,
                                                    double base, double multiplier) {
    long long v = (long long) stored;
    if (v >= c.validMin && v <= c.validMax) return (double) v * multiplier + base;
    if (v == c.null) return Null;
    if (v == c.hrs) return Hrs;
    if (v == c.lrs) return Lrs;
    if (v == c.lis) return Lis;
    if (v == c.his) return His;
    return Lrs;
  }

  //! Stored integer code of a value: scaled, rounded halves away from zero, clamped.
  template <typename T> inline T encodeInteger(double v, const IntegerCodes &c,
                                               double base, double multiplier) {
    if (v >= ValidMinimum) {
      double x = (v - base) / multiplier;
      if (std::isnan(x)) return (T) c.lrs;
      if (x > (double) c.validMax + 0.5) return (T) c.hrs;
      double r = std::round(x);
      if (r < (double) c.validMin) return (T) c.lrs;
      if (r > (double) c.validMax) return (T) c.hrs;
      return (T) (long long) r;
    }
    if (v == Null) return (T) c.null;
    if (v == Lis) return (T) c.lis;
    if (v == Lrs) return (T) c.lrs;
    if (v == His) return (T) c.his;
    if (v == Hrs) return (T) c.hrs;
    return (T) c.lrs;
  }

  inline double decodeReal(float stored, double base, double multiplier) {
    if (stored >= VALID_MIN4) return (double) stored * multiplier + base;
    std::uint32_t bits;
    std::memcpy(&bits, &stored, sizeof(bits));
    switch (bits) {
      case INULL4: return Null;
      case ILOW_REPR_SAT4: return Lrs;
      case ILOW_INSTR_SAT4: return Lis;
      case IHIGH_INSTR_SAT4: return His;
      case IHIGH_REPR_SAT4: return Hrs;
      default: return Lrs;
    }
  }

  inline float encodeReal(double v, double base, double multiplier) {
    if (v >= ValidMinimum) {
      double x = (v - base) / multiplier;
      if (std::isnan(x)) return LOW_REPR_SAT4;
      if (x < (double) VALID_MIN4) return LOW_REPR_SAT4;
      if (x > (double) FLT_MAX) return HIGH_REPR_SAT4;
      return (float) x;
    }
    if (v == Null) return NULL4;
    if (v == Lis) return LOW_INSTR_SAT4;
    if (v == Lrs) return LOW_REPR_SAT4;
    if (v == His) return HIGH_INSTR_SAT4;
    if (v == Hrs) return HIGH_REPR_SAT4;
    return LOW_REPR_SAT4;
  }

  inline double decodeDouble(double stored, double base, double multiplier) {
    if (stored >= ValidMinimum) return stored * multiplier + base;
    if (stored == Null || stored == Lrs || stored == Lis || stored == His ||
        stored == Hrs) {
      return stored;
    }
    return Lrs;
  }

  inline double encodeDouble(double v, double base, double multiplier) {
    if (v >= ValidMinimum) {
      double x = (v - base) / multiplier;
      if (std::isnan(x)) return Lrs;
      if (x < ValidMinimum) return Lrs;
      if (x > DBL_MAX) return Hrs;
      return x;
    }
    if (v == Null || v == Lrs || v == Lis || v == His || v == Hrs) return v;
    return Lrs;
  }

  //! Converts a run of stored values into doubles (and machine-order raw copies).
  template <typename T, typename Decode>
  inline void decodeRun(const char *stored, int count, bool swap, double *out,
                        char *raw, Decode decode) {
    for (int i = 0; i < count; i++) {
      T value = loadValue<T>(stored + (size_t) i * sizeof(T), swap);
      if (raw) std::memcpy(raw + (size_t) i * sizeof(T), &value, sizeof(T));
      out[i] = decode(value);
    }
  }

  /*
   * True for a base of +0 and a multiplier of 1, where the scaling changes no
   * value (a base of -0 would turn -0 into +0 when writing, so it scales).
   */
  inline bool isUnscaled(double base, double multiplier) {
    return base == 0.0 && !std::signbit(base) && multiplier == 1.0;
  }

  /*
   * The scaled value of a valid stored Real. Without base and multiplier
   * (0 and 1) only the addition of 0 is kept: it turns -0 into +0 as the
   * full rule does, so both give the same doubles.
   */
  template <bool Unscaled>
  inline double scaleReal(float value, double base, double multiplier) {
    if constexpr (Unscaled) return (double) value + 0.0;
    return (double) value * multiplier + base;
  }

  /**
   * Converts a run of machine-order Real values into doubles. Every value
   * is first scaled as if valid, which the compiler can vectorize; only a
   * run holding special or invalid codes is passed over again for them.
   */
  template <bool Unscaled>
  inline void decodeRealRunOf(const char *stored, int count, double *out, char *raw,
                              double base, double multiplier) {
    // The count of codes below the valid range is an integer sum, which
    // vectorizes where a boolean reduction does not. The raw copy, when
    // asked for, is a plain copy of the stored bytes, made in the same pass
    // (a call of memcpy costs more than the copy for the short runs of
    // small buffers).
    int special = 0;
    if (raw) {
      for (int i = 0; i < count; i++) {
        float value;
        std::memcpy(&value, stored + (size_t) i * sizeof(float), sizeof(float));
        std::memcpy(raw + (size_t) i * sizeof(float), &value, sizeof(float));
        out[i] = scaleReal<Unscaled>(value, base, multiplier);
        special += !(value >= VALID_MIN4);
      }
    }
    else {
      for (int i = 0; i < count; i++) {
        float value;
        std::memcpy(&value, stored + (size_t) i * sizeof(float), sizeof(float));
        out[i] = scaleReal<Unscaled>(value, base, multiplier);
        special += !(value >= VALID_MIN4);
      }
    }
    if (special == 0) return;
    for (int i = 0; i < count; i++) {
      float value;
      std::memcpy(&value, stored + (size_t) i * sizeof(float), sizeof(float));
      if (!(value >= VALID_MIN4)) out[i] = decodeReal(value, base, multiplier);
    }
  }

  /*
   * The Real run conversions are made twice, for the machine's baseline and
   * for processors with AVX2, which converts four values at a time where the
   * baseline converts two; the choice is made once, when the library loads.
   * Both give the same bits: the conversions and comparisons are exact IEEE
   * operations, and AVX2 brings no fused multiply-add that could change a
   * scaled value.
   */
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define ORVA_REAL_RUN_CLONES __attribute__((target_clones("avx2", "default"), noinline))
#else
#define ORVA_REAL_RUN_CLONES
#endif

  ORVA_REAL_RUN_CLONES
  void decodeRealRun(const char *stored, int count, double *out, char *raw,
                     double base, double multiplier) {
    if (isUnscaled(base, multiplier)) {
      decodeRealRunOf<true>(stored, count, out, raw, base, multiplier);
    }
    else {
      decodeRealRunOf<false>(stored, count, out, raw, base, multiplier);
    }
  }

  //! Converts a run of doubles into stored values.
  template <typename T, typename Encode>
  inline void encodeRun(const double *in, int count, bool swap, char *stored,
                        Encode encode) {
    for (int i = 0; i < count; i++) {
      storeValue<T>(stored + (size_t) i * sizeof(T), encode(in[i]), swap);
    }
  }

  /*
   * The value to store of a valid double. Without base and multiplier (0 and
   * 1) the subtraction and division change no value, -0 included, so they
   * are left out.
   */
  template <bool Unscaled>
  inline double unscaleReal(double v, double base, double multiplier) {
    if constexpr (Unscaled) return v;
    return (v - base) / multiplier;
  }

  /**
   * Converts a run of doubles into machine-order Real values. Every value is
   * first converted as if valid, a value outside the float range becoming 0
   * (unscaled) or an infinity (scaled), so that the conversion is always
   * defined; only a run holding
   * special pixels, out-of-range or not-a-number values is passed over again
   * with the full rule, which gives the same bytes.
   */
  template <bool Unscaled>
  inline void encodeRealRunOf(const double *in, int count, char *stored, double base,
                              double multiplier) {
    int special = 0;
    if constexpr (Unscaled) {
      // Unscaled, a value is stored as its nearest float exactly when it
      // lies from the smallest valid Real to the largest float: such a value
      // is valid and rounds into that range. Two comparisons find the rest,
      // which the full rule then stores.
      for (int i = 0; i < count; i++) {
        double v = in[i];
        int inRange = (v >= (double) VALID_MIN4) & (v <= (double) FLT_MAX);
        float value = (float) (inRange ? v : 0.0);
        std::memcpy(stored + (size_t) i * sizeof(float), &value, sizeof(float));
        special += 1 - inRange;
      }
      if (special == 0) return;
      for (int i = 0; i < count; i++) {
        double v = in[i];
        if (!(v >= (double) VALID_MIN4) || !(v <= (double) FLT_MAX)) {
          float value = encodeReal(v, base, multiplier);
          std::memcpy(stored + (size_t) i * sizeof(float), &value, sizeof(float));
        }
      }
      return;
    }
    // Scaled, special pixels (and NaN) become -infinity, values below the
    // valid range too, and those above the largest float +infinity, so that
    // a count of the stored floats outside the valid range, like the reading
    // one, finds every value the full rule must see. The pass vectorizes
    // (the selects need comparisons that do not trap, which this file is
    // compiled for).
    for (int i = 0; i < count; i++) {
      double v = in[i];
      double x = unscaleReal<Unscaled>(v, base, multiplier);
      double c = v >= ValidMinimum ? x : -INFINITY;
      c = c < (double) VALID_MIN4 ? -INFINITY : c;
      c = c > (double) FLT_MAX ? INFINITY : c;
      float value = (float) c;
      std::memcpy(stored + (size_t) i * sizeof(float), &value, sizeof(float));
      special += !(value >= VALID_MIN4) | !(value <= FLT_MAX);
    }
    if (special == 0) return;
    for (int i = 0; i < count; i++) {
      double v = in[i];
      double x = unscaleReal<Unscaled>(v, base, multiplier);
      if (!(v >= ValidMinimum) || !(x >= (double) VALID_MIN4) || !(x <= (double) FLT_MAX)) {
        float value = encodeReal(v, base, multiplier);
        std::memcpy(stored + (size_t) i * sizeof(float), &value, sizeof(float));
      }
    }
  }

  ORVA_REAL_RUN_CLONES
  void encodeRealRun(const double *in, int count, char *stored, double base,
                     double multiplier) {
    if (isUnscaled(base, multiplier)) {
      encodeRealRunOf<true>(in, count, stored, base, multiplier);
    }
    else {
      encodeRealRunOf<false>(in, count, stored, base, multiplier);
    }
  }
}

namespace Orva {
  /**
   * Chunk to buffer: the stored codes of the shared pixels become doubles;
   * when the buffer's raw array is of the file's pixel type, each stored
   * value is also copied there in the machine's byte order.
   */
  void CubeIoHandler::writeIntoDouble(const RawCubeChunk &chunk, Buffer &output) const {
    convertIntoDouble(chunk, output, fileBandRange(output, m_virtualBands));
  }


  //! Chunk to buffer, the buffer's file band range given.
  void CubeIoHandler::convertIntoDouble(const RawCubeChunk &chunk, Buffer &output,
                                        const FileBandRange &range) const {
    int startX, startY, startZ, endX, endY, endZ;
    intersect(chunk, output, range, startX, startY, startZ, endX, endY, endZ);
    if (endX < startX || endY < startY || endZ < startZ) return;

    const bool swap = m_byteSwapper != nullptr;
    const int pixelBytes = SizeOf(m_pixelType);
    const char *chunkBuf = chunk.getRawData().constData();
    double *values = output.DoubleBuffer();
    char *raw = (output.PixelType() == m_pixelType) ? (char *) output.RawBuffer() : nullptr;
    const double base = m_base;
    const double multiplier = m_multiplier;
    const int count = endX - startX + 1;

    const int firstBufferBand = output.Band();
    const int lastBufferBand = output.Band() + output.BandDimension() - 1;
    // Held in place for the usual few bands: a read converts many chunks.
    QVarLengthArray<int, 16> bufferBands;
    for (int band = startZ; band <= endZ; band++) {
      // Every buffer band that stands for this file band receives it: a file
      // band may be selected more than once by the virtual bands.
      bufferBands.clear();
      if (m_virtualBands) {
        for (int b = firstBufferBand; b <= lastBufferBand; b++) {
          if (b >= 1 && b <= m_virtualBands->size() && (*m_virtualBands)[b - 1] == band) {
            bufferBands.append(b);
          }
        }
      }
      else if (band >= firstBufferBand && band <= lastBufferBand) {
        bufferBands.append(band);
      }

      for (int bufferBand : bufferBands)
      for (int line = startY; line <= endY; line++) {
        int bufferIndex = output.Index(startX, line, bufferBand);
        long long chunkIndex =
            (long long) (band - chunk.getStartBand()) * chunk.getSampleCount() *
            chunk.getLineCount() +
            (long long) (line - chunk.getStartLine()) * chunk.getSampleCount() +
            (startX - chunk.getStartSample());

        const char *in = chunkBuf + chunkIndex * pixelBytes;
        double *out = values + bufferIndex;
        char *rawOut = raw ? raw + (long long) bufferIndex * pixelBytes : nullptr;

        switch (m_pixelType) {
          case Orva::UnsignedByte:
            decodeRun<std::uint8_t>(in, count, swap, out, rawOut, [&](std::uint8_t v) {
              return decodeInteger(v, unsignedByteCodes, base, multiplier);
            });
            break;
          case Orva::SignedByte:
            decodeRun<std::int8_t>(in, count, swap, out, rawOut, [&](std::int8_t v) {
              return decodeInteger(v, signedByteCodes, base, multiplier);
            });
            break;
          case Orva::UnsignedWord:
            decodeRun<std::uint16_t>(in, count, swap, out, rawOut, [&](std::uint16_t v) {
              return decodeInteger(v, unsignedWordCodes, base, multiplier);
            });
            break;
          case Orva::SignedWord:
            decodeRun<std::int16_t>(in, count, swap, out, rawOut, [&](std::int16_t v) {
              return decodeInteger(v, signedWordCodes, base, multiplier);
            });
            break;
          case Orva::UnsignedInteger:
            decodeRun<std::uint32_t>(in, count, swap, out, rawOut, [&](std::uint32_t v) {
              return decodeInteger(v, unsignedIntegerCodes, base, multiplier);
            });
            break;
          case Orva::SignedInteger:
            decodeRun<std::int32_t>(in, count, swap, out, rawOut, [&](std::int32_t v) {
              return decodeInteger(v, signedIntegerCodes, base, multiplier);
            });
            break;
          case Orva::Real:
            if (!swap) {
              decodeRealRun(in, count, out, rawOut, base, multiplier);
              break;
            }
            decodeRun<float>(in, count, swap, out, rawOut, [&](float v) {
              return decodeReal(v, base, multiplier);
            });
            break;
          case Orva::Double:
            decodeRun<double>(in, count, swap, out, rawOut, [&](double v) {
              return decodeDouble(v, base, multiplier);
            });
            break;
          default:
            // No stored values: the pixels stay as the read left them (Null).
            break;
        }
      }
    }
  }


  //! Buffer to chunk, buffer bands mapped through the virtual bands.
  void CubeIoHandler::writeIntoRaw(const Buffer &buffer, RawCubeChunk &output) const {
    forgetWrittenRows(output);
    convertIntoRaw(buffer, output, m_virtualBands, fileBandRange(buffer, m_virtualBands));
  }


  /**
   * Buffer to chunk: the shared pixels' doubles become stored codes in the
   * file's byte order; the chunk is marked dirty even when nothing is
   * shared. Buffer bands map to file bands through virtualBands (none: they
   * are file bands), whose range over the buffer is given.
   */
  void CubeIoHandler::convertIntoRaw(const Buffer &buffer, RawCubeChunk &output,
                                     const QList<int> *virtualBands,
                                     const FileBandRange &range) const {
    output.setDirty(true);

    int startX, startY, startZ, endX, endY, endZ;
    intersect(output, buffer, range, startX, startY, startZ, endX, endY, endZ);
    if (endX < startX || endY < startY || endZ < startZ) return;

    const bool swap = m_byteSwapper != nullptr;
    const int pixelBytes = SizeOf(m_pixelType);
    char *chunkBuf = output.getRawData().data();
    const double *values = buffer.DoubleBuffer();
    const double base = m_base;
    const double multiplier = m_multiplier;
    const int count = endX - startX + 1;

    const int firstBufferBand = buffer.Band();
    const int lastBufferBand = buffer.Band() + buffer.BandDimension() - 1;
    for (int band = startZ; band <= endZ; band++) {
      // The first of the buffer's bands that stands for this file band (a
      // file band may be selected more than once by the virtual bands, also
      // before the buffer's first band); none, and the file band is left.
      int bufferBand = 0;
      if (!virtualBands) {
        if (band >= firstBufferBand && band <= lastBufferBand) bufferBand = band;
      }
      else {
        for (int b = std::max(firstBufferBand, 1);
             b <= std::min(lastBufferBand, (int) virtualBands->size()); b++) {
          if ((*virtualBands)[b - 1] == band) {
            bufferBand = b;
            break;
          }
        }
      }
      if (bufferBand == 0) continue;

      for (int line = startY; line <= endY; line++) {
        int bufferIndex = buffer.Index(startX, line, bufferBand);
        long long chunkIndex =
            (long long) (band - output.getStartBand()) * output.getSampleCount() *
            output.getLineCount() +
            (long long) (line - output.getStartLine()) * output.getSampleCount() +
            (startX - output.getStartSample());

        char *out = chunkBuf + chunkIndex * pixelBytes;
        const double *in = values + bufferIndex;

        switch (m_pixelType) {
          case Orva::UnsignedByte:
            encodeRun<std::uint8_t>(in, count, swap, out, [&](double v) {
              return encodeInteger<std::uint8_t>(v, unsignedByteCodes, base, multiplier);
            });
            break;
          case Orva::SignedByte:
            encodeRun<std::int8_t>(in, count, swap, out, [&](double v) {
              return encodeInteger<std::int8_t>(v, signedByteCodes, base, multiplier);
            });
            break;
          case Orva::UnsignedWord:
            encodeRun<std::uint16_t>(in, count, swap, out, [&](double v) {
              return encodeInteger<std::uint16_t>(v, unsignedWordCodes, base, multiplier);
            });
            break;
          case Orva::SignedWord:
            encodeRun<std::int16_t>(in, count, swap, out, [&](double v) {
              return encodeInteger<std::int16_t>(v, signedWordCodes, base, multiplier);
            });
            break;
          case Orva::UnsignedInteger:
            encodeRun<std::uint32_t>(in, count, swap, out, [&](double v) {
              return encodeInteger<std::uint32_t>(v, unsignedIntegerCodes, base,
                                                  multiplier);
            });
            break;
          case Orva::SignedInteger:
            encodeRun<std::int32_t>(in, count, swap, out, [&](double v) {
              return encodeInteger<std::int32_t>(v, signedIntegerCodes, base,
                                                 multiplier);
            });
            break;
          case Orva::Real:
            if (!swap) {
              encodeRealRun(in, count, out, base, multiplier);
              break;
            }
            encodeRun<float>(in, count, swap, out, [&](double v) {
              return encodeReal(v, base, multiplier);
            });
            break;
          case Orva::Double:
            encodeRun<double>(in, count, swap, out, [&](double v) {
              return encodeDouble(v, base, multiplier);
            });
            break;
          default:
            break;
        }
      }
    }
  }
}
