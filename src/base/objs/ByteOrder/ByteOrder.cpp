/*
 * Translates between byte orders and their label texts with two stateless functions.
 */
#include "ByteOrder.h"

#include <cctype>

namespace Orva {

  std::string ByteOrderName(ByteOrder order) {
    switch (order) {
      case NoByteOrder: return "None";
      case Lsb:         return "Lsb";
      case Msb:         return "Msb";
    }
    return "Error";
  }

  ByteOrder ByteOrderEnumeration(std::string const &order) {
    std::string t(order);
    for (char &c : t) {
      // toupper needs a value in the range of unsigned char, so a negative char is cast first.
      c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }

    if (t == "LSB") return Lsb;
    if (t == "MSB") return Msb;
    return NoByteOrder;
  }
}
