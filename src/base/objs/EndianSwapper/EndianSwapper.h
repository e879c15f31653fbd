#ifndef EndianSwapper_h
#define EndianSwapper_h

#include <string>

namespace Orva {

  /**
   * Reads numbers of every width out of raw bytes stored in a given byte
   * order ("LSB" or "MSB") into host values, reversing the bytes when the
   * data's order is not the host's (the host is least significant byte
   * first). Reversing is its own inverse, so the same object turns host values
   * into the data's order for writing.
   *
   * The readers never write to the buffer and need no alignment. Each read
   * assembles its result in the object's scratch area, so one object must not
   * be used by two threads at once.
   */
  class EndianSwapper {
    public:
      EndianSwapper(std::string inputEndian);

      double Double(void const *buf);
      float Float(void const *buf);
      int Int(void const *buf);
      long long LongLongInt(void const *buf);
      short ShortInt(void const *buf);
      unsigned short UnsignedShortInt(unsigned short const *buf);
      int ExportFloat(void const *buf);

      //! True when this swapper reverses the bytes of every value.
      bool willSwap() const {
        return p_needSwap;
      }

    private:
      bool p_needSwap;           //!< true when the bytes must be reversed
      unsigned char p_scratch[8]; //!< the result, assembled byte by byte
  };
}

#endif
