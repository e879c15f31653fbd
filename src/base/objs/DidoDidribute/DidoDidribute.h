#ifndef DidoDidribute_h
#define DidoDidribute_h

#include <iosfwd>
#include <string>

#include "iString.h"

namespace Orva {
  class Pvl;

  /**
   * The attributes written after the first "+" of a cube file name, for
   * example the band selection of in.cub+2,4-6 or the pixel type and layout
   * of out.cub+8bit+bsq.
   *
   * This base keeps the attribute text as it was given and provides the text
   * rules that the input and output forms share: where the attribute text
   * starts, how it is cleaned, and how it is cut into tokens.
   */
  class DidoDidribute {
    public:
      DidoDidribute();
      DidoDidribute(const iString &name);
      virtual ~DidoDidribute();

      virtual void Write(std::ostream &os) const;
      virtual void Write(std::string &att) const;
      virtual void Write(Pvl &pvl) const;

    protected:
      static iString AttributeText(const std::string &name);
      static iString CleanText(const std::string &name);

      iString p_attribute;  //!< The attribute text, from the first "+" on.
  };
}

#endif
