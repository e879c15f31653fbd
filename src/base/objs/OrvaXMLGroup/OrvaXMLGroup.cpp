#include "OrvaXMLGroup.h"

#include "OrvaXMLIgnore.h"
#include "OrvaXMLParameter.h"

namespace Orva {

  /**
   * @param reader The reader, not owned.
   * @param group The group record being read, not owned.
   */
  OrvaXMLGroup::OrvaXMLGroup(XERCES_CPP_NAMESPACE::SAX2XMLReader *reader, OrvaGroupData *group)
      : OrvaXMLHandler(reader),
        p_group(group),
        p_parameterHandler(nullptr),
        p_ignoreHandler(nullptr) {
  }


  OrvaXMLGroup::~OrvaXMLGroup() {
    delete p_parameterHandler;
    delete p_ignoreHandler;
  }


  void OrvaXMLGroup::characters(const XMLCh *const, const XMLSize_t) {
  }


  void OrvaXMLGroup::startElement(const XMLCh *const, const XMLCh *const localname,
                                  const XMLCh *const,
                                  const XERCES_CPP_NAMESPACE::Attributes &attributes) {
    std::string name = transcode(localname);
    if (name == "parameter") {
      // The old parameter handler points into the list: it goes before the list grows.
      delete p_parameterHandler;
      p_parameterHandler = nullptr;
      p_group->parameters.push_back(OrvaParameterData());
      p_group->parameters.back().name = attributeValue(attributes, 0);
      p_parameterHandler = new OrvaXMLParameter(p_parser, &p_group->parameters.back());
    }
    else {
      handOver(p_ignoreHandler, name);
    }
  }


  void OrvaXMLGroup::endElement(const XMLCh *const, const XMLCh *const, const XMLCh *const) {
    giveBack();
  }
}
