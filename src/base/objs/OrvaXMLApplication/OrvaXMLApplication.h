#ifndef OrvaXMLApplication_h
#define OrvaXMLApplication_h

#include "OrvaAmlData.h"
#include "OrvaXMLHandler.h"

namespace Orva {
  class OrvaXMLGroups;
  class OrvaXMLHistory;
  class OrvaXMLIgnore;
  class OrvaXMLMultipleValues;

  /**
   * The root handler of a program's XML description: reads "application"
   * (the program name from its first attribute) and its "brief",
   * "description", "groups", "category" and "history". It stays in charge
   * for the whole document and owns, through its inner handlers, every
   * handler of the parse.
   */
  class OrvaXMLApplication : public OrvaXMLHandler {
    public:
      OrvaXMLApplication(XERCES_CPP_NAMESPACE::SAX2XMLReader *reader, OrvaAmlData *program);
      virtual ~OrvaXMLApplication();

      void characters(const XMLCh *const chars, const XMLSize_t length) override;
      void startElement(const XMLCh *const uri, const XMLCh *const localname,
                        const XMLCh *const qname,
                        const XERCES_CPP_NAMESPACE::Attributes &attributes) override;
      void endElement(const XMLCh *const uri, const XMLCh *const localname,
                      const XMLCh *const qname) override;

    private:
      OrvaAmlData *p_program;                   //!< The description being filled, not owned.
      OrvaXMLHandler *p_briefHandler;           //!< Handler of "brief".
      OrvaXMLHandler *p_descriptionHandler;     //!< Handler of "description".
      OrvaXMLGroups *p_groupsHandler;           //!< Handler of "groups".
      OrvaXMLMultipleValues *p_categoryHandler; //!< Handler of "category".
      OrvaXMLHistory *p_historyHandler;         //!< Handler of "history".
      OrvaXMLIgnore *p_ignoreHandler;           //!< Handler of an unknown element.
  };
}

#endif
