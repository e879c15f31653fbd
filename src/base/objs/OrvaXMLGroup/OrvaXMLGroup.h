#ifndef OrvaXMLGroup_h
#define OrvaXMLGroup_h

#include "OrvaGroupData.h"
#include "OrvaXMLHandler.h"

namespace Orva {
  class OrvaXMLIgnore;
  class OrvaXMLParameter;

  //! Reads one "group": one parameter record per "parameter" inside.
  class OrvaXMLGroup : public OrvaXMLHandler {
    public:
      OrvaXMLGroup(XERCES_CPP_NAMESPACE::SAX2XMLReader *reader, OrvaGroupData *group);
      virtual ~OrvaXMLGroup();

      void characters(const XMLCh *const chars, const XMLSize_t length) override;
      void startElement(const XMLCh *const uri, const XMLCh *const localname,
                        const XMLCh *const qname,
                        const XERCES_CPP_NAMESPACE::Attributes &attributes) override;
      void endElement(const XMLCh *const uri, const XMLCh *const localname,
                      const XMLCh *const qname) override;

    private:
      OrvaGroupData *p_group;                  //!< The group being filled, not owned.
      OrvaXMLParameter *p_parameterHandler;    //!< Handler of the current parameter.
      OrvaXMLIgnore *p_ignoreHandler;          //!< Handler of an unknown element.
  };
}

#endif
