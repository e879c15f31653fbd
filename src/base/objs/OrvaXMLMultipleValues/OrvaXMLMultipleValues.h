#ifndef OrvaXMLMultipleValues_h
#define OrvaXMLMultipleValues_h

#include <string>
#include <vector>

#include "OrvaXMLHandler.h"

namespace Orva {
  class OrvaXMLIgnore;

  /**
   * Reads a list element ("default", "inclusions", "category" and the like):
   * every "item" inside becomes one text at the end of the target list.
   */
  class OrvaXMLMultipleValues : public OrvaXMLHandler {
    public:
      OrvaXMLMultipleValues(XERCES_CPP_NAMESPACE::SAX2XMLReader *reader,
                            std::vector<std::string> *target);
      virtual ~OrvaXMLMultipleValues();

      void characters(const XMLCh *const chars, const XMLSize_t length) override;
      void startElement(const XMLCh *const uri, const XMLCh *const localname,
                        const XMLCh *const qname,
                        const XERCES_CPP_NAMESPACE::Attributes &attributes) override;
      void endElement(const XMLCh *const uri, const XMLCh *const localname,
                      const XMLCh *const qname) override;

    private:
      std::vector<std::string> *p_values;  //!< The list being filled, not owned.
      OrvaXMLHandler *p_textHandler;       //!< Handler of the current item.
      OrvaXMLIgnore *p_ignoreHandler;      //!< Handler of an unknown element.
  };
}

#endif
