#include "OrvaXMLGroups.h"

#include "OrvaXMLGroup.h"
#include "OrvaXMLIgnore.h"

namespace Orva {

  /**
   * @param reader The reader, not owned.
   * @param groups The list that receives one record per "group".
   */
  OrvaXMLGroups::OrvaXMLGroups(XERCES_CPP_NAMESPACE::SAX2XMLReader *reader,
                               std::vector<OrvaGroupData> *groups)
      : OrvaXMLHandler(reader),
        p_groups(groups),
        p_groupHandler(nullptr),
        p_ignoreHandler(nullptr) {
  }


  OrvaXMLGroups::~OrvaXMLGroups() {
    delete p_groupHandler;
    delete p_ignoreHandler;
  }


  void OrvaXMLGroups::characters(const XMLCh *const, const XMLSize_t) {
  }


  void OrvaXMLGroups::startElement(const XMLCh *const, const XMLCh *const localname,
                                   const XMLCh *const,
                                   const XERCES_CPP_NAMESPACE::Attributes &attributes) {
    std::string name = transcode(localname);
    if (name == "group") {
      // The old group handler points into the list: it goes before the list grows.
      delete p_groupHandler;
      p_groupHandler = nullptr;
      p_groups->push_back(OrvaGroupData());
      p_groups->back().name = attributeValue(attributes, 0);
      p_groupHandler = new OrvaXMLGroup(p_parser, &p_groups->back());
    }
    else {
      handOver(p_ignoreHandler, name);
    }
  }


  void OrvaXMLGroups::endElement(const XMLCh *const, const XMLCh *const, const XMLCh *const) {
    giveBack();
  }
}
