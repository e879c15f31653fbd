#include "OrvaXMLHandler.h"

#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/sax2/Attributes.hpp>
#include <xercesc/sax2/SAX2XMLReader.hpp>
#include <xercesc/util/XMLString.hpp>

#include "iException.h"
#include "iString.h"

using namespace XERCES_CPP_NAMESPACE;

namespace Orva {

  /**
   * Takes over the reader's content and error events; the handlers in charge
   * so far get them back when this handler's element ends.
   *
   * @param reader The reader, not owned.
   * @param target Where the element's text is collected; null to ignore it.
   */
  OrvaXMLHandler::OrvaXMLHandler(SAX2XMLReader *reader, std::string *target)
      : p_prevDocHandler(reader->getContentHandler()),
        p_prevErrorHandler(reader->getErrorHandler()),
        p_parser(reader),
        p_value(target),
        p_depth(0) {
    p_parser->setContentHandler(this);
    p_parser->setErrorHandler(this);
  }


  //! The root handler installs itself and records no earlier handlers.
  OrvaXMLHandler::OrvaXMLHandler(SAX2XMLReader *reader, Root)
      : p_prevDocHandler(nullptr),
        p_prevErrorHandler(nullptr),
        p_parser(reader),
        p_value(nullptr),
        p_depth(0) {
    p_parser->setContentHandler(this);
    p_parser->setErrorHandler(this);
  }


  OrvaXMLHandler::~OrvaXMLHandler() {
  }


  //! Reinstalls the handlers that were in charge before this one.
  void OrvaXMLHandler::giveBack() {
    p_parser->setContentHandler(p_prevDocHandler);
    p_parser->setErrorHandler(p_prevErrorHandler);
  }


  /**
   * Appends a chunk of text to the target, without the blanks, newlines and
   * carriage returns at its ends.
   */
  void OrvaXMLHandler::characters(const XMLCh *const chars, const XMLSize_t length) {
    if (p_value == nullptr || chars == nullptr) return;
    p_pending.append(chars, length);
  }


  /**
   * Appends the text gathered since the last tag to the target. The reader
   * may deliver one run of text in several chunks (entity references start
   * new ones), so the run is trimmed as a whole, not chunk by chunk.
   */
  void OrvaXMLHandler::flushText() {
    if (p_value == nullptr || p_pending.empty()) return;
    iString text = transcode(p_pending.c_str());
    p_pending.clear();
    text.Trim(" \n\r");
    *p_value += text;
  }


  void OrvaXMLHandler::endDocument() {
  }


  /**
   * Closes an inner element in the collected text, or gives control back at
   * the end of the handler's own element.
   */
  void OrvaXMLHandler::endElement(const XMLCh *const, const XMLCh *const localname,
                                  const XMLCh *const) {
    flushText();
    if (p_depth > 0) {
      if (p_value != nullptr) *p_value += "</" + transcode(localname) + ">";
      p_depth--;
      return;
    }
    giveBack();
  }


  void OrvaXMLHandler::ignorableWhitespace(const XMLCh *const, const XMLSize_t) {
  }


  void OrvaXMLHandler::processingInstruction(const XMLCh *const, const XMLCh *const) {
  }


  void OrvaXMLHandler::startDocument() {
  }


  //! An inner element: kept as a bare tag (its attributes are dropped).
  void OrvaXMLHandler::startElement(const XMLCh *const, const XMLCh *const localname,
                                    const XMLCh *const, const Attributes &) {
    flushText();
    if (p_value != nullptr) *p_value += "<" + transcode(localname) + ">";
    p_depth++;
  }


  void OrvaXMLHandler::error(const SAXParseException &exc) {
    raise(exc);
  }


  void OrvaXMLHandler::fatalError(const SAXParseException &exc) {
    raise(exc);
  }


  void OrvaXMLHandler::warning(const SAXParseException &exc) {
    raise(exc);
  }


  //! Raises a problem the reader reported, with its line and column.
  void OrvaXMLHandler::raise(const SAXParseException &exc) {
    std::string msg = "Error in application XML file line: " +
                      std::to_string(exc.getLineNumber()) + " char: " +
                      std::to_string(exc.getColumnNumber()) + ". " +
                      transcode(exc.getMessage());
    throw iException::Message(iException::ProgrammerError, msg, "OrvaXMLHandler", __LINE__);
  }


  //! A null-terminated text of the reader as local 8-bit text.
  std::string OrvaXMLHandler::transcode(const XMLCh *text) {
    if (text == nullptr) return "";
    char *local = XMLString::transcode(text);
    std::string result = (local != nullptr) ? local : "";
    XMLString::release(&local);
    return result;
  }


  //! A text of the reader of the given length as local 8-bit text.
  std::string OrvaXMLHandler::transcode(const XMLCh *text, XMLSize_t length) {
    if (text == nullptr || length == 0) return "";
    std::u16string copy(text, length);
    return transcode(copy.c_str());
  }


  //! The value of the attribute at a position; empty when there is none.
  std::string OrvaXMLHandler::attributeValue(const Attributes &attributes, XMLSize_t index) {
    if (index >= attributes.getLength()) return "";
    return transcode(attributes.getValue(index));
  }
}
