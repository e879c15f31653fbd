#include "OrvaXMLHelpers.h"

#include "OrvaXMLHelper.h"
#include "OrvaXMLIgnore.h"

namespace Orva {

  /**
   * @param reader The reader, not owned.
   * @param helpers The list that receives one record per "helper".
   */
  OrvaXMLHelpers::OrvaXMLHelpers(XERCES_CPP_NAMESPACE::SAX2XMLReader *reader,
                                 std::vector<OrvaHelperData> *helpers)
      : OrvaXMLHandler(reader),
        p_helpers(helpers),
        p_helperHandler(nullptr),
        p_ignoreHandler(nullptr) {
  }


  OrvaXMLHelpers::~OrvaXMLHelpers() {
    delete p_helperHandler;
    delete p_ignoreHandler;
  }


  void OrvaXMLHelpers::characters(const XMLCh *const, const XMLSize_t) {
  }


  void OrvaXMLHelpers::startElement(const XMLCh *const, const XMLCh *const localname,
                                    const XMLCh *const,
                                    const XERCES_CPP_NAMESPACE::Attributes &attributes) {
    std::string name = transcode(localname);
    if (name == "helper") {
      // The old helper handler points into the list: it goes before the list grows.
      delete p_helperHandler;
      p_helperHandler = nullptr;
      p_helpers->push_back(OrvaHelperData());
      p_helpers->back().name = attributeValue(attributes, 0);
      p_helperHandler = new OrvaXMLHelper(p_parser, &p_helpers->back());
    }
    else {
      handOver(p_ignoreHandler, name);
    }
  }


  void OrvaXMLHelpers::endElement(const XMLCh *const, const XMLCh *const, const XMLCh *const) {
    giveBack();
  }
}
