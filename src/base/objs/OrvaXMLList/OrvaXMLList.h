#ifndef OrvaXMLList_h
#define OrvaXMLList_h

#include "OrvaListOptionData.h"
#include "OrvaXMLHandler.h"

namespace Orva {
  class OrvaXMLIgnore;
  class OrvaXMLMultipleValues;

  /**
   * Reads what one "option" of a parameter's list holds: "brief",
   * "description", "exclusions" and "inclusions".
   */
  class OrvaXMLList : public OrvaXMLHandler {
    public:
      OrvaXMLList(XERCES_CPP_NAMESPACE::SAX2XMLReader *reader, OrvaListOptionData *option);
      virtual ~OrvaXMLList();

      void characters(const XMLCh *const chars, const XMLSize_t length) override;
      void startElement(const XMLCh *const uri, const XMLCh *const localname,
                        const XMLCh *const qname,
                        const XERCES_CPP_NAMESPACE::Attributes &attributes) override;
      void endElement(const XMLCh *const uri, const XMLCh *const localname,
                      const XMLCh *const qname) override;

    private:
      OrvaListOptionData *p_option;                 //!< The option being filled, not owned.
      OrvaXMLHandler *p_textHandler;                //!< Handler of a text element.
      OrvaXMLMultipleValues *p_multipleValuesHandler;  //!< Handler of a list element.
      OrvaXMLIgnore *p_ignoreHandler;               //!< Handler of an unknown element.
  };
}

#endif
