#ifndef ByteOrder_h
#define ByteOrder_h

#include <string>

namespace Orva {

  /**
   * The byte order of stored values of more than one byte: Lsb (least
   * significant byte first) or Msb (most significant byte first). The numeric
   * values are stored and must not change.
   */
  enum ByteOrder {
    NoByteOrder = 0,
    Lsb = 1,
    Msb = 2
  };

  /**
   * The name of a byte order as it is written into labels: "Lsb", "Msb",
   * "None" for no byte order and "Error" for a value outside the enumeration.
   */
  std::string ByteOrderName(ByteOrder order);

  /**
   * The byte order named by a label text, compared without regard to case:
   * "LSB" gives Lsb, "MSB" gives Msb, any other text NoByteOrder.
   */
  ByteOrder ByteOrderEnumeration(std::string const &order);
}

#endif
