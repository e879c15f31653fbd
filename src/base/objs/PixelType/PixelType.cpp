/*
 * Maps a pixel type to its byte size and label name, and reads a label name back to the type. The
 * functions share no state and throw nothing of their own for unknown input: it gives 0, "Error"
 * or None. A new type needs an entry in all three, or its written name will not read back.
 */
#include "PixelType.h"

#include <cctype>

namespace Orva {

  int SizeOf(PixelType type) {
    switch (type) {
      case UnsignedByte:
      case SignedByte:
        return 1;
      case UnsignedWord:
      case SignedWord:
        return 2;
      case UnsignedInteger:
      case SignedInteger:
      case Real:
        return 4;
      case Double:
        return 8;
      case None:
        break;
    }
    return 0;
  }

  std::string PixelTypeName(PixelType type) {
    switch (type) {
      case None:            return "None";
      case UnsignedByte:    return "UnsignedByte";
      case SignedByte:      return "SignedByte";
      case UnsignedWord:    return "UnsignedWord";
      case SignedWord:      return "SignedWord";
      case UnsignedInteger: return "UnsignedInteger";
      case SignedInteger:   return "SignedInteger";
      case Real:            return "Real";
      case Double:          return "Double";
    }
    return "Error";
  }

  PixelType PixelTypeEnumeration(std::string const &type) {
    std::string t(type);
    for (char &c : t) {
      // toupper is defined only for EOF and unsigned char values, and a plain char may be
      // negative, hence the inner cast.
      c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }

    if (t == "UNSIGNEDBYTE" || t == "8BIT" || t == "8-BIT") return UnsignedByte;
    if (t == "SIGNEDBYTE") return SignedByte;
    if (t == "UNSIGNEDWORD") return UnsignedWord;
    if (t == "SIGNEDWORD") return SignedWord;
    if (t == "UNSIGNEDINTEGER") return UnsignedInteger;
    if (t == "SIGNEDINTEGER") return SignedInteger;
    if (t == "REAL") return Real;
    if (t == "DOUBLE") return Double;
    return None;
  }
}
