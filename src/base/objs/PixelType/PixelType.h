#ifndef PixelType_h
#define PixelType_h

#include <string>

namespace Orva {

  /**
   * The storage types of pixels. The numeric values are stored in files and
   * must not change.
   */
  enum PixelType {
    None = 0,
    UnsignedByte = 1,
    SignedByte = 2,
    UnsignedWord = 3,
    SignedWord = 4,
    UnsignedInteger = 5,
    SignedInteger = 6,
    Real = 7,
    Double = 8
  };

  //! Bytes per pixel of a pixel type: 0 for None and for unknown values.
  int SizeOf(PixelType type);

  /**
   * The name of a pixel type as it is written into labels ("UnsignedByte",
   * "SignedWord", "Real", ...); "Error" for a value outside the enumeration.
   */
  std::string PixelTypeName(PixelType type);

  /**
   * The pixel type named by a label text, compared without regard to case.
   * "8BIT" and "8-BIT" also name UnsignedByte; any other text gives None.
   */
  PixelType PixelTypeEnumeration(std::string const &type);
}

#endif
