#include "OriginalLabel.h"

#include <cstring>
#include <sstream>

#include "iException.h"

namespace Orva {

  //! An empty original-label blob, to be read from one cube and written to another.
  OriginalLabel::OriginalLabel() : Blob("OrvaCube", "OriginalLabel") {
    p_originalLabel.SetTerminator("");
  }

  //! The original-label blob read from a file.
  OriginalLabel::OriginalLabel(std::string const &file) : Blob("OrvaCube", "OriginalLabel") {
    Read(file);
  }

  //! An original-label blob holding a copy of pvl, its terminator included.
  OriginalLabel::OriginalLabel(Pvl pvl) : Blob("OrvaCube", "OriginalLabel") {
    p_originalLabel = pvl;
  }

  OriginalLabel::~OriginalLabel() {
  }

  /**
   * Appends the text of the label document to the bytes held, after one
   * newline when there are any.
   */
  void OriginalLabel::WriteInit() {
    std::ostringstream text;
    text << p_originalLabel;
    AppendText(text.str(), "OriginalLabel");
  }

  //! The label parsed from all stored bytes.
  Pvl OriginalLabel::ReturnLabels() {
    return TextAsPvl();
  }
}
