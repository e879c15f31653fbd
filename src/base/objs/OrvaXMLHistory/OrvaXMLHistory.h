#ifndef OrvaXMLHistory_h
#define OrvaXMLHistory_h

#include <vector>

#include "OrvaChangeData.h"
#include "OrvaXMLHandler.h"

namespace Orva {
  class OrvaXMLIgnore;

  /**
   * Reads "history": one change record per "change" inside, with its "name"
   * and "date" attributes and its text as the description.
   */
  class OrvaXMLHistory : public OrvaXMLHandler {
    public:
      OrvaXMLHistory(XERCES_CPP_NAMESPACE::SAX2XMLReader *reader,
                     std::vector<OrvaChangeData> *changes);
      virtual ~OrvaXMLHistory();

      void characters(const XMLCh *const chars, const XMLSize_t length) override;
      void startElement(const XMLCh *const uri, const XMLCh *const localname,
                        const XMLCh *const qname,
                        const XERCES_CPP_NAMESPACE::Attributes &attributes) override;
      void endElement(const XMLCh *const uri, const XMLCh *const localname,
                      const XMLCh *const qname) override;

    private:
      std::vector<OrvaChangeData> *p_changes;  //!< The change list, not owned.
      OrvaXMLHandler *p_textHandler;           //!< Handler of the current change's text.
      OrvaXMLIgnore *p_ignoreHandler;          //!< Handler of an unknown element.
  };
}

#endif
