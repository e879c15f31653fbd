#ifndef OrvaXMLIgnore_h
#define OrvaXMLIgnore_h

#include <string>

#include "OrvaXMLHandler.h"

namespace Orva {

  /**
   * Skips an element that no handler knows, with everything inside it, and
   * gives control back at that element's own end tag.
   */
  class OrvaXMLIgnore : public OrvaXMLHandler {
    public:
      OrvaXMLIgnore(XERCES_CPP_NAMESPACE::SAX2XMLReader *reader, std::string const &name);
      virtual ~OrvaXMLIgnore();

      void characters(const XMLCh *const chars, const XMLSize_t length) override;
      void startElement(const XMLCh *const uri, const XMLCh *const localname,
                        const XMLCh *const qname,
                        const XERCES_CPP_NAMESPACE::Attributes &attributes) override;
      void endElement(const XMLCh *const uri, const XMLCh *const localname,
                      const XMLCh *const qname) override;

    private:
      std::string p_ignoreName;  //!< Local name of the skipped element.
  };
}

#endif
