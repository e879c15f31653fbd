/*
 * Fills one list option record from the elements inside its "option" element. Each start tag
 * selects a text field or a list of the record, and handOver passes the reading to the child
 * handler that fills it. The child gives control back when its element ends, and this handler
 * waits for the next tag.
 */
#include "OrvaXMLList.h"

#include "OrvaXMLIgnore.h"
#include "OrvaXMLMultipleValues.h"

namespace Orva {

  /**
   * @param reader The reader, not owned.
   * @param option The list option being read, not owned.
   */
  OrvaXMLList::OrvaXMLList(XERCES_CPP_NAMESPACE::SAX2XMLReader *reader,
                           OrvaListOptionData *option)
      : OrvaXMLHandler(reader),
        p_option(option),
        p_textHandler(nullptr),
        p_multipleValuesHandler(nullptr),
        p_ignoreHandler(nullptr) {
  }


  OrvaXMLList::~OrvaXMLList() {
    delete p_textHandler;
    delete p_multipleValuesHandler;
    delete p_ignoreHandler;
  }


  void OrvaXMLList::characters(const XMLCh *const, const XMLSize_t) {
  }


  void OrvaXMLList::startElement(const XMLCh *const, const XMLCh *const localname,
                                 const XMLCh *const, const XERCES_CPP_NAMESPACE::Attributes &) {
    std::string name = transcode(localname);
    // At most one of the two targets is set; if both stay null, the name is unknown and the
    // element is skipped whole.
    std::string *text = nullptr;
    std::vector<std::string> *list = nullptr;
    if (name == "brief") text = &p_option->brief;
    else if (name == "description") text = &p_option->description;
    else if (name == "exclusions") list = &p_option->exclusions;
    else if (name == "inclusions") list = &p_option->inclusions;

    if (text != nullptr) {
      handOver(p_textHandler, text);
    }
    else if (list != nullptr) {
      handOver(p_multipleValuesHandler, list);
    }
    else {
      handOver(p_ignoreHandler, name);
    }
  }


  // Children consume their own end tags, so one arriving here closes the option itself and needs
  // no name check.
  void OrvaXMLList::endElement(const XMLCh *const, const XMLCh *const, const XMLCh *const) {
    giveBack();
  }
}
