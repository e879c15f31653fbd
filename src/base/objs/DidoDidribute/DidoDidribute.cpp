#include "DidoDidribute.h"

#include <ostream>

#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"

namespace Orva {

  //! An attribute with no text.
  DidoDidribute::DidoDidribute() {
  }


  /**
   * Keeps the attribute text of a file name: everything from its first "+"
   * (included) to the end, or nothing when the name has no "+".
   */
  DidoDidribute::DidoDidribute(const iString &name) : p_attribute(AttributeText(name)) {
  }


  DidoDidribute::~DidoDidribute() {
  }


  //! Writes the attribute text.
  void DidoDidribute::Write(std::ostream &os) const {
    std::string text;
    Write(text);
    os << text;
  }


  //! Replaces the string with the attribute text.
  void DidoDidribute::Write(std::string &att) const {
    att = p_attribute;
  }


  //! Appends a group "Attributes" holding the attribute text as "Format".
  void DidoDidribute::Write(Pvl &pvl) const {
    PvlGroup attributes("Attributes");
    attributes.AddKeyword(PvlKeyword("Format", p_attribute));
    pvl.AddGroup(attributes);
  }


  //! The part of a name from its first "+" to its end; empty without a "+".
  iString DidoDidribute::AttributeText(const std::string &name) {
    std::string::size_type plus = name.find('+');
    if (plus == std::string::npos) return iString();
    return iString(name.substr(plus));
  }


  /**
   * The attribute text of a name made ready for tokens: white space turned
   * into blanks, every blank removed, upper-cased, and the leading "+"
   * characters dropped.
   */
  iString DidoDidribute::CleanText(const std::string &name) {
    iString text = AttributeText(name);
    text.ConvertWhiteSpace();
    text.Remove(" ");
    text.UpCase();
    text.TrimHead("+");
    return text;
  }
}
