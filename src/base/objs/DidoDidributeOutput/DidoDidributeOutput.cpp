#include "DidoDidributeOutput.h"

#include <cmath>
#include <ostream>

#include "iException.h"
#include "iString.h"
#include "Preference.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"

namespace Orva {

  namespace {
    /**
     * A range end as the string form writes it: 14 significant digits, with
     * no "+" before the exponent, since "+" separates the attributes
     * (1.0e20, not 1.0e+20).
     */
    std::string rangeText(double value) {
      std::string text = iString(value, 14);
      std::string::size_type plus = text.find("e+");
      if (plus != std::string::npos) text.erase(plus + 1, 1);
      return text;
    }

    /**
     * A range end, which must be finite: no range text reads back as NaN or
     * an infinity. text is the end as it was given.
     */
    double finiteRangeEnd(double value, std::string const &text, iException::errType type) {
      if (!std::isfinite(value)) {
        throw iException::Message(type, "Range end [" + text + "] is not a finite number",
                                  "DidoDidributeOutput", __LINE__);
      }
      return value;
    }

    /**
     * A range end of the attribute text: 0.0 when empty, else the number
     * (the hexadecimal form can give NaN or an infinity).
     */
    double rangeEnd(iString const &text) {
      if (text.empty()) return 0.0;
      return finiteRangeEnd(text.ToDouble(), text, iException::ParseError);
    }

    //! A range end handed to a setter, named in a refusal as nan, inf or -inf.
    double rangeEnd(double value) {
      std::string const text = std::isnan(value) ? "nan" : (value > 0.0 ? "inf" : "-inf");
      return finiteRangeEnd(value, text, iException::ProgrammerError);
    }
  }

  //! The defaults; the label attachment comes from the preferences.
  DidoDidributeOutput::DidoDidributeOutput() {
    setDefaults();
  }


  //! The defaults, then the attributes written after the first "+" of name.
  DidoDidributeOutput::DidoDidributeOutput(const iString &name) {
    // Unlike the input form, the base keeps the whole name as its text.
    p_attribute = name;
    setDefaults();
    parse(name);
  }


  DidoDidributeOutput::~DidoDidributeOutput() {
  }


  /**
   * Applies the attributes written after the first "+" of att over the
   * current values. Tokens before a failing one stay applied.
   */
  void DidoDidributeOutput::Set(const std::string &att) {
    parse(att);
  }


  //! Back to the defaults, reading the preference again.
  void DidoDidributeOutput::Reset() {
    setDefaults();
  }


  //! The chosen pixel type; an error while none was chosen.
  Orva::PixelType DidoDidributeOutput::PixelType() const {
    if (p_pixelType == None) {
      std::string msg = "Request for DidoDidributeOutput::PixelType failed. "
                        "PixelType has not been set. Use PropagatePixelType or "
                        "UserPixelType to determine how to set PixelType.";
      throw iException::Message(iException::ProgrammerError, msg, "DidoDidributeOutput",
                                __LINE__);
    }
    return p_pixelType;
  }


  //! Chooses the pixel type; None goes back to propagating the input's type.
  void DidoDidributeOutput::PixelType(const Orva::PixelType type) {
    p_pixelType = type;
    p_pixelTypeDef = (type == None) ? "PROPAGATE" : "SET";
  }


  //! Whether the input cube's pixel type is to be used.
  bool DidoDidributeOutput::PropagatePixelType() const {
    return p_pixelTypeDef == "PROPAGATE";
  }


  //! Whether a pixel type was chosen.
  bool DidoDidributeOutput::UserPixelType() const {
    return p_pixelTypeDef == "SET";
  }


  double DidoDidributeOutput::Minimum() const {
    return p_minimum;
  }


  double DidoDidributeOutput::Maximum() const {
    return p_maximum;
  }


  //! Sets the lower end of the range and marks the range as set; it must be finite.
  void DidoDidributeOutput::Minimum(const double min) {
    p_minimum = rangeEnd(min);
    p_rangeSet = true;
  }


  //! Sets the upper end of the range and marks the range as set; it must be finite.
  void DidoDidributeOutput::Maximum(const double max) {
    p_maximum = rangeEnd(max);
    p_rangeSet = true;
  }


  bool DidoDidributeOutput::RangeSet() const {
    return p_rangeSet;
  }


  Cube::Format DidoDidributeOutput::FileFormat() const {
    return p_format;
  }


  void DidoDidributeOutput::Format(const Cube::Format format) {
    p_format = format;
  }


  //! "BandSequential" for the band-sequential layout, "Tile" otherwise.
  std::string DidoDidributeOutput::FileFormatStr() const {
    return (p_format == Cube::Bsq) ? "BandSequential" : "Tile";
  }


  Orva::ByteOrder DidoDidributeOutput::ByteOrder() const {
    return p_byteOrder;
  }


  void DidoDidributeOutput::Order(const Orva::ByteOrder order) {
    p_byteOrder = order;
  }


  //! "None", "Lsb", "Msb", or "Error" for any other value.
  std::string DidoDidributeOutput::ByteOrderStr() const {
    return ByteOrderName(p_byteOrder);
  }


  DidoDidributeOutput::LabelAttachment DidoDidributeOutput::Attachment() const {
    return p_labelAttachment;
  }


  //! Writes the text that Write to a string gives.
  void DidoDidributeOutput::Write(std::ostream &os) const {
    std::string text;
    Write(text);
    os << text;
  }


  /**
   * Replaces the string with the written form: the pixel type (unless it is
   * propagated), the range (for pixel types other than Real and None), the
   * layout, the byte order and the label attachment, each after a "+".
   */
  void DidoDidributeOutput::Write(std::string &att) const {
    std::string text;
    if (!PropagatePixelType()) {
      text += "+" + PixelTypeName(p_pixelType);
    }
    if (p_pixelType != Real && p_pixelType != None) {
      text += "+" + rangeText(p_minimum) + ":" + rangeText(p_maximum);
    }
    text += "+" + FileFormatStr();
    text += "+" + ByteOrderStr();
    text += "+" + attachmentStr();
    att = text;
  }


  /**
   * Appends a group "OutputDidoDidributes". Unlike the string form, the
   * range is written for every pixel type but Real, None included.
   */
  void DidoDidributeOutput::Write(Pvl &pvl) const {
    PvlGroup attributes("OutputDidoDidributes");
    if (!PropagatePixelType()) {
      attributes.AddKeyword(PvlKeyword("Type", PixelTypeName(p_pixelType)));
    }
    attributes.AddKeyword(PvlKeyword("Format", FileFormatStr()));
    if (p_pixelType != Real) {
      attributes.AddKeyword(PvlKeyword("Minimum", iString(p_minimum, 14)));
      attributes.AddKeyword(PvlKeyword("Maximum", iString(p_maximum, 14)));
    }
    attributes.AddKeyword(PvlKeyword("ByteOrder", ByteOrderStr()));
    attributes.AddKeyword(PvlKeyword("LabelType", attachmentStr()));
    pvl.AddGroup(attributes);
  }


  /**
   * Sets every field to its default. The label attachment is read from the
   * preference CubeCustomization/Format each time.
   */
  void DidoDidributeOutput::setDefaults() {
    // The preference is checked first, so that a failed Reset changes nothing.
    PvlGroup const &customization = Preference::Preferences().FindGroup("CubeCustomization");
    iString value = customization.FindKeyword("Format")[0];
    iString upper = iString::UpCase(value);
    LabelAttachment attachment;
    if (upper == "ATTACHED") {
      attachment = Attached;
    }
    else if (upper == "DETACHED") {
      attachment = Detached;
    }
    else {
      std::string msg = "Invalid label attachment type string [" + value + "]";
      throw iException::Message(iException::ParseError, msg, "DidoDidributeOutput", __LINE__);
    }

    p_pixelType = None;
    p_pixelTypeDef = "PROPAGATE";
    p_rangeSet = false;
    p_minimum = 0.0;
    p_maximum = 0.0;
    p_format = Cube::Tile;
    p_byteOrder = Lsb;
    p_labelAttachment = attachment;
  }


  //! Applies the "+"-separated tokens of the attribute text of att in turn.
  void DidoDidributeOutput::parse(const std::string &att) {
    iString text = CleanText(att);

    while (true) {
      iString token = text.Token("+");
      if (token.empty()) break;

      std::string::size_type colon = token.find(':');
      if (colon != std::string::npos) {
        // A range: text after a second ":" is ignored; an empty side is 0.
        iString minText = token.substr(0, colon);
        std::string rest = token.substr(colon + 1);
        iString maxText = rest.substr(0, rest.find(':'));
        double min = rangeEnd(minText);
        double max = rangeEnd(maxText);
        p_minimum = min;
        p_maximum = max;
        p_rangeSet = true;
      }
      else if (token == "8BIT" || token == "8-BIT" || token == "UNSIGNEDBYTE") {
        PixelType(UnsignedByte);
      }
      else if (token == "16BIT" || token == "16-BIT" || token == "SIGNEDWORD") {
        PixelType(SignedWord);
      }
      else if (token == "32BIT" || token == "32-BIT" || token == "REAL") {
        PixelType(Real);
      }
      else if (token == "PROPAGATE") {
        PixelType(None);
      }
      else if (token == "TILE") {
        p_format = Cube::Tile;
      }
      else if (token == "BSQ" || token == "BANDSEQUENTIAL") {
        p_format = Cube::Bsq;
      }
      else if (token == "LSB") {
        p_byteOrder = Lsb;
      }
      else if (token == "MSB") {
        p_byteOrder = Msb;
      }
      else if (token == "ATTACHED") {
        p_labelAttachment = Attached;
      }
      else if (token == "DETACHED") {
        p_labelAttachment = Detached;
      }
      // Any other token is ignored.
    }
  }


  //! "Attached" or "Detached"; an error for any other value.
  std::string DidoDidributeOutput::attachmentStr() const {
    if (p_labelAttachment == Attached) return "Attached";
    if (p_labelAttachment == Detached) return "Detached";
    std::string msg = "Invalid label attachment type [" + iString((int) p_labelAttachment) + "]";
    throw iException::Message(iException::ParseError, msg, "DidoDidributeOutput", __LINE__);
  }
}
