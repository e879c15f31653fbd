#include "OrvaXMLMultipleValues.h"

#include "OrvaXMLIgnore.h"

namespace Orva {

  /**
   * @param reader The reader, not owned.
   * @param target The list that receives one text per "item".
   */
  OrvaXMLMultipleValues::OrvaXMLMultipleValues(XERCES_CPP_NAMESPACE::SAX2XMLReader *reader,
                                               std::vector<std::string> *target)
      : OrvaXMLHandler(reader),
        p_values(target),
        p_textHandler(nullptr),
        p_ignoreHandler(nullptr) {
  }


  OrvaXMLMultipleValues::~OrvaXMLMultipleValues() {
    delete p_textHandler;
    delete p_ignoreHandler;
  }


  void OrvaXMLMultipleValues::characters(const XMLCh *const, const XMLSize_t) {
  }


  void OrvaXMLMultipleValues::startElement(const XMLCh *const, const XMLCh *const localname,
                                           const XMLCh *const,
                                           const XERCES_CPP_NAMESPACE::Attributes &) {
    std::string name = transcode(localname);
    if (name == "item") {
      // The old item handler points into the list: it goes before the list grows.
      delete p_textHandler;
      p_textHandler = nullptr;
      p_values->push_back("");
      p_textHandler = new OrvaXMLHandler(p_parser, &p_values->back());
    }
    else {
      handOver(p_ignoreHandler, name);
    }
  }


  void OrvaXMLMultipleValues::endElement(const XMLCh *const, const XMLCh *const,
                                         const XMLCh *const) {
    giveBack();
  }
}
