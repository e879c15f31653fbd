#include "EndianSwapper.h"

#include <cstdint>
#include <cstring>

#include "iException.h"

namespace Orva {

  /**
   * A swapper for data stored in the byte order inputEndian, exactly "LSB"
   * or "MSB".
   */
  EndianSwapper::EndianSwapper(std::string inputEndian) : p_needSwap(false) {
    if (inputEndian != "LSB" && inputEndian != "MSB") {
      throw iException::Message(iException::ProgrammerError,
                                "Invalid parameter-InputEndian must be LSB or MSB",
                                "EndianSwapper", __LINE__);
    }
    p_needSwap = (inputEndian == "MSB");
    std::memset(p_scratch, 0, sizeof(p_scratch));
  }

  //! Copies bytes from buf into the scratch area, reversed when swapping.
  void EndianSwapper::fill(void const *buf, int bytes) {
    unsigned char const *src = static_cast<unsigned char const *>(buf);
    if (p_needSwap) {
      for (int k = 0; k < bytes; k++) {
        p_scratch[k] = src[bytes - 1 - k];
      }
    }
    else {
      std::memcpy(p_scratch, src, bytes);
    }
  }

  double EndianSwapper::Double(void const *buf) {
    fill(buf, 8);
    double d;
    std::memcpy(&d, p_scratch, 8);
    return d;
  }

  float EndianSwapper::Float(void const *buf) {
    fill(buf, 4);
    float f;
    std::memcpy(&f, p_scratch, 4);
    return f;
  }

  int EndianSwapper::Int(void const *buf) {
    fill(buf, 4);
    std::int32_t i;
    std::memcpy(&i, p_scratch, 4);
    return i;
  }

  long long EndianSwapper::LongLongInt(void const *buf) {
    fill(buf, 8);
    std::int64_t i;
    std::memcpy(&i, p_scratch, 8);
    return i;
  }

  short EndianSwapper::ShortInt(void const *buf) {
    fill(buf, 2);
    std::int16_t s;
    std::memcpy(&s, p_scratch, 2);
    return s;
  }

  unsigned short EndianSwapper::UnsignedShortInt(unsigned short const *buf) {
    fill(buf, 2);
    std::uint16_t s;
    std::memcpy(&s, p_scratch, 2);
    return s;
  }

  /**
   * The four bytes of a float in this swapper's order, as an integer, so that
   * a writer can store them without the value passing through a float.
   */
  int EndianSwapper::ExportFloat(void const *buf) {
    return Int(buf);
  }
}
