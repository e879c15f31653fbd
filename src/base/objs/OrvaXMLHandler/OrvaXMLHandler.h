#ifndef OrvaXMLHandler_h
#define OrvaXMLHandler_h

#include <string>
#include <utility>

#include <xercesc/sax2/DefaultHandler.hpp>

XERCES_CPP_NAMESPACE_BEGIN
class SAX2XMLReader;
class ContentHandler;
class ErrorHandler;
XERCES_CPP_NAMESPACE_END

namespace Orva {

  /**
   * The base of the handlers that read a program's XML description.
   *
   * A handler takes over the reader's content and error events when it is
   * constructed, and gives them back to the handlers that were in charge
   * before when the element it owns ends; so the handler in charge always
   * matches the reader's position in the document.
   *
   * Used on its own, the class is the handler of one text element. With a
   * text target it collects the element's text, and inner elements as bare
   * tags, into the target; without one it ignores what the element holds.
   * Either way it gives control back at the end tag of its own element.
   * Each run of text between two tags loses the blanks, newlines and
   * carriage returns at its ends, so white space next to inner markup
   * disappears.
   * Every error, fatal error and warning of the reader is raised as an
   * iException.
   */
  class OrvaXMLHandler : public XERCES_CPP_NAMESPACE::DefaultHandler {
    public:
      OrvaXMLHandler(XERCES_CPP_NAMESPACE::SAX2XMLReader *reader,
                     std::string *target = nullptr);
      virtual ~OrvaXMLHandler();

      OrvaXMLHandler(OrvaXMLHandler const &) = delete;
      OrvaXMLHandler &operator=(OrvaXMLHandler const &) = delete;

      void characters(const XMLCh *const chars, const XMLSize_t length) override;
      void endDocument() override;
      void endElement(const XMLCh *const uri, const XMLCh *const localname,
                      const XMLCh *const qname) override;
      void ignorableWhitespace(const XMLCh *const chars, const XMLSize_t length) override;
      void processingInstruction(const XMLCh *const target, const XMLCh *const data) override;
      void startDocument() override;
      void startElement(const XMLCh *const uri, const XMLCh *const localname,
                        const XMLCh *const qname,
                        const XERCES_CPP_NAMESPACE::Attributes &attributes) override;
      void error(const XERCES_CPP_NAMESPACE::SAXParseException &exc) override;
      void fatalError(const XERCES_CPP_NAMESPACE::SAXParseException &exc) override;
      void warning(const XERCES_CPP_NAMESPACE::SAXParseException &exc) override;

      static std::string transcode(const XMLCh *text);
      static std::string transcode(const XMLCh *text, XMLSize_t length);
      static std::string attributeValue(const XERCES_CPP_NAMESPACE::Attributes &attributes,
                                        XMLSize_t index);

    protected:
      //! The root handler: installs itself and never gives back.
      struct Root {};
      OrvaXMLHandler(XERCES_CPP_NAMESPACE::SAX2XMLReader *reader, Root);

      void giveBack();
      void flushText();
      void raise(const XERCES_CPP_NAMESPACE::SAXParseException &exc);

      /**
       * Hands the element that starts to a new child handler made on this
       * handler's reader with `args`; it takes the reader's events. The child
       * held in `slot` before is deleted first.
       */
      template <typename Child, typename... Args>
      void handOver(Child *&slot, Args &&...args) {
        delete slot;
        slot = nullptr;
        slot = new Child(p_parser, std::forward<Args>(args)...);
      }

      //! Content handler in charge before this one took over.
      XERCES_CPP_NAMESPACE::ContentHandler *p_prevDocHandler;
      //! Error handler in charge before this one took over.
      XERCES_CPP_NAMESPACE::ErrorHandler *p_prevErrorHandler;
      //! The reader this handler works on, not owned.
      XERCES_CPP_NAMESPACE::SAX2XMLReader *p_parser;
      //! Where text and inner markup are collected; null for a plain handler.
      std::string *p_value;
      //! Inner elements open inside the handler's own element.
      int p_depth;
      //! Text received since the last tag, not yet added to the target.
      std::u16string p_pending;
  };
}

#endif
