#ifndef DidoDidributeOutput_h
#define DidoDidributeOutput_h

#include <iosfwd>
#include <string>

#include "ByteOrder.h"
#include "Cube.h"
#include "DidoDidribute.h"
#include "PixelType.h"

namespace Orva {

  /**
   * The attributes of an output cube name: how a new cube is to be created.
   *
   * An output attribute starts from defaults (pixel type propagated from the
   * input, no range, tiled, Lsb, and the label attachment that the preference
   * CubeCustomization/Format gives) and is then changed by the tokens written
   * after the first "+" of a file name and separated by "+", for example
   * out.cub+8bit+0:255+bsq+detached. A later token overrides an earlier one;
   * unknown tokens are ignored.
   */
  class DidoDidributeOutput : public DidoDidribute {
    public:
      //! Whether the label is stored with the pixels or in a file of its own.
      enum LabelAttachment {
        Attached = 0,  //!< Label and pixels in one file.
        Detached = 1   //!< The label in a separate file.
      };

      DidoDidributeOutput();
      DidoDidributeOutput(const iString &name);
      virtual ~DidoDidributeOutput();

      void Set(const std::string &att);
      void Reset();

      Orva::PixelType PixelType() const;
      void PixelType(const Orva::PixelType type);
      bool PropagatePixelType() const;
      bool UserPixelType() const;

      double Minimum() const;
      double Maximum() const;
      void Minimum(const double min);
      void Maximum(const double max);
      bool RangeSet() const;

      Cube::Format FileFormat() const;
      void Format(const Cube::Format format);
      std::string FileFormatStr() const;

      Orva::ByteOrder ByteOrder() const;
      void Order(const Orva::ByteOrder order);
      std::string ByteOrderStr() const;

      LabelAttachment Attachment() const;

      virtual void Write(std::ostream &os) const;
      virtual void Write(std::string &att) const;
      virtual void Write(Pvl &pvl) const;

    private:
      void setDefaults();
      void parse(const std::string &att);
      std::string attachmentStr() const;

      Orva::PixelType p_pixelType;         //!< The chosen type; None while not chosen.
      std::string p_pixelTypeDef;          //!< "PROPAGATE" or "SET".
      bool p_rangeSet;                     //!< A minimum or maximum was set.
      double p_minimum;                    //!< Lower end of the value range.
      double p_maximum;                    //!< Upper end of the value range.
      Cube::Format p_format;               //!< Layout of the pixels.
      Orva::ByteOrder p_byteOrder;         //!< Byte order of the pixels.
      LabelAttachment p_labelAttachment;   //!< Attached or detached label.
  };
}

#endif
