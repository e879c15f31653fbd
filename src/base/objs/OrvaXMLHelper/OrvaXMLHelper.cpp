/*
 * Fills one helper record from the element it is in charge of. Each inner element gets a child
 * handler that keeps the reader's events until its own end tag, so the first end tag to arrive
 * here closes the helper itself.
 */
#include "OrvaXMLHelper.h"

#include "OrvaXMLIgnore.h"

namespace Orva {

  /**
   * @param reader The reader, not owned.
   * @param helper The helper being read, not owned.
   */
  OrvaXMLHelper::OrvaXMLHelper(XERCES_CPP_NAMESPACE::SAX2XMLReader *reader,
                               OrvaHelperData *helper)
      : OrvaXMLHandler(reader),
        p_helper(helper),
        p_textHandler(nullptr),
        p_ignoreHandler(nullptr) {
  }


  OrvaXMLHelper::~OrvaXMLHelper() {
    delete p_textHandler;
    delete p_ignoreHandler;
  }


  void OrvaXMLHelper::characters(const XMLCh *const, const XMLSize_t) {
  }


  void OrvaXMLHelper::startElement(const XMLCh *const, const XMLCh *const localname,
                                   const XMLCh *const, const XERCES_CPP_NAMESPACE::Attributes &) {
    std::string name = transcode(localname);
    // Stays null for an element without a matching field, which then goes to the ignore handler.
    std::string *text = nullptr;
    if (name == "brief") text = &p_helper->brief;
    else if (name == "description") text = &p_helper->description;
    else if (name == "function") text = &p_helper->function;
    else if (name == "icon") text = &p_helper->icon;

    if (text != nullptr) {
      handOver(p_textHandler, text);
    }
    else {
      handOver(p_ignoreHandler, name);
    }
  }


  void OrvaXMLHelper::endElement(const XMLCh *const, const XMLCh *const, const XMLCh *const) {
    giveBack();
  }
}
