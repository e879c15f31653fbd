#include "OrvaXMLIgnore.h"

namespace Orva {

  /**
   * @param reader The reader, not owned.
   * @param name Local name of the element to skip.
   */
  OrvaXMLIgnore::OrvaXMLIgnore(XERCES_CPP_NAMESPACE::SAX2XMLReader *reader,
                               std::string const &name)
      : OrvaXMLHandler(reader), p_ignoreName(name) {
  }


  OrvaXMLIgnore::~OrvaXMLIgnore() {
  }


  void OrvaXMLIgnore::characters(const XMLCh *const, const XMLSize_t) {
  }


  /**
   * Counts inner elements of the skipped element's name, so that one nested
   * inside it does not end the skipping early.
   */
  void OrvaXMLIgnore::startElement(const XMLCh *const, const XMLCh *const localname,
                                   const XMLCh *const,
                                   const XERCES_CPP_NAMESPACE::Attributes &) {
    if (transcode(localname) == p_ignoreName) p_depth++;
  }


  //! Gives control back at the end tag of the skipped element itself.
  void OrvaXMLIgnore::endElement(const XMLCh *const, const XMLCh *const localname,
                                 const XMLCh *const) {
    if (transcode(localname) != p_ignoreName) return;
    if (p_depth > 0) {
      p_depth--;
      return;
    }
    giveBack();
  }
}
