#ifndef OrvaXMLHelper_h
#define OrvaXMLHelper_h

#include "OrvaHelperData.h"
#include "OrvaXMLHandler.h"

namespace Orva {
  class OrvaXMLIgnore;

  //! Reads what one "helper" holds: "brief", "description", "function", "icon".
  class OrvaXMLHelper : public OrvaXMLHandler {
    public:
      OrvaXMLHelper(XERCES_CPP_NAMESPACE::SAX2XMLReader *reader, OrvaHelperData *helper);
      virtual ~OrvaXMLHelper();

      void characters(const XMLCh *const chars, const XMLSize_t length) override;
      void startElement(const XMLCh *const uri, const XMLCh *const localname,
                        const XMLCh *const qname,
                        const XERCES_CPP_NAMESPACE::Attributes &attributes) override;
      void endElement(const XMLCh *const uri, const XMLCh *const localname,
                      const XMLCh *const qname) override;

    private:
      OrvaHelperData *p_helper;         //!< The helper being filled, not owned.
      OrvaXMLHandler *p_textHandler;    //!< Handler of a text element.
      OrvaXMLIgnore *p_ignoreHandler;   //!< Handler of an unknown element.
  };
}

#endif
