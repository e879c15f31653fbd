#ifndef OrvaXMLParameter_h
#define OrvaXMLParameter_h

#include "OrvaParameterData.h"
#include "OrvaXMLHandler.h"

namespace Orva {
  class OrvaXMLHelpers;
  class OrvaXMLIgnore;
  class OrvaXMLList;
  class OrvaXMLMultipleValues;

  /**
   * Reads everything inside one "parameter" element into its record: type,
   * texts, defaults, choices, limits, relations to other parameters,
   * file-chooser settings and helper buttons. Nothing is validated here; the
   * texts are stored as written (apart from the case of option values and
   * inclusive flags).
   */
  class OrvaXMLParameter : public OrvaXMLHandler {
    public:
      OrvaXMLParameter(XERCES_CPP_NAMESPACE::SAX2XMLReader *reader,
                       OrvaParameterData *parameter);
      virtual ~OrvaXMLParameter();

      void characters(const XMLCh *const chars, const XMLSize_t length) override;
      void startElement(const XMLCh *const uri, const XMLCh *const localname,
                        const XMLCh *const qname,
                        const XERCES_CPP_NAMESPACE::Attributes &attributes) override;
      void endElement(const XMLCh *const uri, const XMLCh *const localname,
                      const XMLCh *const qname) override;

    private:
      OrvaParameterData *p_parameter;               //!< The record being filled, not owned.
      OrvaXMLHandler *p_textHandler;                //!< Handler of a text element or "odd".
      OrvaXMLMultipleValues *p_multipleValuesHandler;  //!< Handler of a list element.
      OrvaXMLIgnore *p_ignoreHandler;               //!< Handler of an unknown element.
      OrvaXMLList *p_listHandler;                   //!< Handler of the current "option".
      OrvaXMLHelpers *p_helpersHandler;             //!< Handler of "helpers".
  };
}

#endif
