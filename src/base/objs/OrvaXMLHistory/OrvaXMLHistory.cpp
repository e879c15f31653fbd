#include "OrvaXMLHistory.h"

#include <xercesc/sax2/Attributes.hpp>

#include "OrvaXMLIgnore.h"

namespace Orva {

  /**
   * @param reader The reader, not owned.
   * @param changes The list that receives one record per "change".
   */
  OrvaXMLHistory::OrvaXMLHistory(XERCES_CPP_NAMESPACE::SAX2XMLReader *reader,
                                 std::vector<OrvaChangeData> *changes)
      : OrvaXMLHandler(reader),
        p_changes(changes),
        p_textHandler(nullptr),
        p_ignoreHandler(nullptr) {
  }


  OrvaXMLHistory::~OrvaXMLHistory() {
    delete p_textHandler;
    delete p_ignoreHandler;
  }


  void OrvaXMLHistory::characters(const XMLCh *const, const XMLSize_t) {
  }


  void OrvaXMLHistory::startElement(const XMLCh *const, const XMLCh *const localname,
                                    const XMLCh *const,
                                    const XERCES_CPP_NAMESPACE::Attributes &attributes) {
    std::string name = transcode(localname);
    if (name == "change") {
      // The old text handler points into the list: it goes before the list grows.
      delete p_textHandler;
      p_textHandler = nullptr;
      p_changes->push_back(OrvaChangeData());
      OrvaChangeData &change = p_changes->back();
      // Only the first two attributes are looked at, whatever their order.
      for (XMLSize_t i = 0; i < 2 && i < attributes.getLength(); i++) {
        std::string qname = transcode(attributes.getQName(i));
        if (qname == "name") change.name = transcode(attributes.getValue(i));
        else if (qname == "date") change.date = transcode(attributes.getValue(i));
      }
      p_textHandler = new OrvaXMLHandler(p_parser, &change.description);
    }
    else {
      handOver(p_ignoreHandler, name);
    }
  }


  void OrvaXMLHistory::endElement(const XMLCh *const, const XMLCh *const, const XMLCh *const) {
    giveBack();
  }
}
