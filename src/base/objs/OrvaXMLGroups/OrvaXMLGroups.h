#ifndef OrvaXMLGroups_h
#define OrvaXMLGroups_h

#include <vector>

#include "OrvaGroupData.h"
#include "OrvaXMLHandler.h"

namespace Orva {
  class OrvaXMLGroup;
  class OrvaXMLIgnore;

  //! Reads "groups": one group record per "group" inside.
  class OrvaXMLGroups : public OrvaXMLHandler {
    public:
      OrvaXMLGroups(XERCES_CPP_NAMESPACE::SAX2XMLReader *reader,
                    std::vector<OrvaGroupData> *groups);
      virtual ~OrvaXMLGroups();

      void characters(const XMLCh *const chars, const XMLSize_t length) override;
      void startElement(const XMLCh *const uri, const XMLCh *const localname,
                        const XMLCh *const qname,
                        const XERCES_CPP_NAMESPACE::Attributes &attributes) override;
      void endElement(const XMLCh *const uri, const XMLCh *const localname,
                      const XMLCh *const qname) override;

    private:
      std::vector<OrvaGroupData> *p_groups;  //!< The group list, not owned.
      OrvaXMLGroup *p_groupHandler;          //!< Handler of the current group.
      OrvaXMLIgnore *p_ignoreHandler;        //!< Handler of an unknown element.
  };
}

#endif
