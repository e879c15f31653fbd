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

  namespace {
    /**
     * Copies the first Bytes bytes of buf into the scratch area, reversed
     * when swapping. The count is fixed when compiled, so every copy is known
     * to stay inside the scratch area.
     */
    template <std::size_t Bytes>
    void fill(unsigned char (&scratch)[8], void const *buf, bool swap) {
      static_assert(Bytes <= sizeof(scratch), "a value wider than the scratch area");
      unsigned char const *src = static_cast<unsigned char const *>(buf);
      if (swap) {
        for (std::size_t k = 0; k < Bytes; k++) scratch[k] = src[Bytes - 1 - k];
      }
      else {
        std::memcpy(scratch, src, Bytes);
      }
    }
  }

  double EndianSwapper::Double(void const *buf) {
    fill<8>(p_scratch, buf, p_needSwap);
    double d;
    std::memcpy(&d, p_scratch, 8);
    return d;
  }

  float EndianSwapper::Float(void const *buf) {
    fill<4>(p_scratch, buf, p_needSwap);
    float f;
    std::memcpy(&f, p_scratch, 4);
    return f;
  }

  int EndianSwapper::Int(void const *buf) {
    fill<4>(p_scratch, buf, p_needSwap);
    std::int32_t i;
    std::memcpy(&i, p_scratch, 4);
    return i;
  }

  long long EndianSwapper::LongLongInt(void const *buf) {
    fill<8>(p_scratch, buf, p_needSwap);
    std::int64_t i;
    std::memcpy(&i, p_scratch, 8);
    return i;
  }

  short EndianSwapper::ShortInt(void const *buf) {
    fill<2>(p_scratch, buf, p_needSwap);
    std::int16_t s;
    std::memcpy(&s, p_scratch, 2);
    return s;
  }

  unsigned short EndianSwapper::UnsignedShortInt(unsigned short const *buf) {
    fill<2>(p_scratch, buf, p_needSwap);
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
