#ifndef OrvaXMLHelpers_h
#define OrvaXMLHelpers_h

#include <vector>

#include "OrvaHelperData.h"
#include "OrvaXMLHandler.h"

namespace Orva {
  class OrvaXMLHelper;
  class OrvaXMLIgnore;

  //! Reads a parameter's "helpers": one helper record per "helper" inside.
  class OrvaXMLHelpers : public OrvaXMLHandler {
    public:
      OrvaXMLHelpers(XERCES_CPP_NAMESPACE::SAX2XMLReader *reader,
                     std::vector<OrvaHelperData> *helpers);
      virtual ~OrvaXMLHelpers();

      void characters(const XMLCh *const chars, const XMLSize_t length) override;
      void startElement(const XMLCh *const uri, const XMLCh *const localname,
                        const XMLCh *const qname,
                        const XERCES_CPP_NAMESPACE::Attributes &attributes) override;
      void endElement(const XMLCh *const uri, const XMLCh *const localname,
                      const XMLCh *const qname) override;

    private:
      std::vector<OrvaHelperData> *p_helpers;  //!< The helper list, not owned.
      OrvaXMLHelper *p_helperHandler;          //!< Handler of the current helper.
      OrvaXMLIgnore *p_ignoreHandler;          //!< Handler of an unknown element.
  };
}

#endif
