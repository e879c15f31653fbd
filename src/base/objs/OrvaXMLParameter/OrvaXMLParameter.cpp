#include "OrvaXMLParameter.h"

#include "iString.h"
#include "OrvaXMLHelpers.h"
#include "OrvaXMLIgnore.h"
#include "OrvaXMLList.h"
#include "OrvaXMLMultipleValues.h"

namespace Orva {

  /**
   * @param reader The reader, not owned.
   * @param parameter The parameter record being read, not owned.
   */
  OrvaXMLParameter::OrvaXMLParameter(XERCES_CPP_NAMESPACE::SAX2XMLReader *reader,
                                     OrvaParameterData *parameter)
      : OrvaXMLHandler(reader),
        p_parameter(parameter),
        p_textHandler(nullptr),
        p_multipleValuesHandler(nullptr),
        p_ignoreHandler(nullptr),
        p_listHandler(nullptr),
        p_helpersHandler(nullptr) {
  }


  OrvaXMLParameter::~OrvaXMLParameter() {
    delete p_textHandler;
    delete p_multipleValuesHandler;
    delete p_ignoreHandler;
    delete p_listHandler;
    delete p_helpersHandler;
  }


  //! Text directly inside "parameter" carries nothing.
  void OrvaXMLParameter::characters(const XMLCh *const, const XMLSize_t) {
  }


  void OrvaXMLParameter::startElement(const XMLCh *const, const XMLCh *const localname,
                                      const XMLCh *const,
                                      const XERCES_CPP_NAMESPACE::Attributes &attributes) {
    std::string name = transcode(localname);
    OrvaParameterData &p = *p_parameter;

    // Elements whose text fills one field, and those whose items fill one list.
    std::string *text = nullptr;
    std::vector<std::string> *list = nullptr;

    if (name == "type") text = &p.type;
    else if (name == "brief") text = &p.brief;
    else if (name == "description") text = &p.description;
    else if (name == "default") list = &p.defaultValues;
    else if (name == "internalDefault") text = &p.internalDefault;
    else if (name == "count") text = &p.count;
    else if (name == "list") {
      // Only marks the place: the options inside reach this handler.
      return;
    }
    else if (name == "option") {
      // The old option handler points into the list: it goes before the list grows.
      delete p_listHandler;
      p_listHandler = nullptr;
      p.listOptions.push_back(OrvaListOptionData());
      p.listOptions.back().value = iString::UpCase(attributeValue(attributes, 0));
      p_listHandler = new OrvaXMLList(p_parser, &p.listOptions.back());
      return;
    }
    else if (name == "minimum") {
      p.minimumInclusive = iString::DownCase(attributeValue(attributes, 0));
      text = &p.minimum;
    }
    else if (name == "maximum") {
      p.maximumInclusive = iString::DownCase(attributeValue(attributes, 0));
      text = &p.maximum;
    }
    else if (name == "greaterThan") list = &p.greaterThan;
    else if (name == "greaterThanOrEqual") list = &p.greaterThanOrEqual;
    else if (name == "lessThan") list = &p.lessThan;
    else if (name == "lessThanOrEqual") list = &p.lessThanOrEqual;
    else if (name == "notEqual") list = &p.notEqual;
    else if (name == "odd") {
      // A flag: its presence counts, its text is not read.
      p.odd = "TRUE";
      handOver(p_textHandler);
      return;
    }
    else if (name == "exclusions") list = &p.exclusions;
    else if (name == "inclusions") list = &p.inclusions;
    else if (name == "filter") text = &p.filter;
    else if (name == "defaultPath") text = &p.defaultPath;
    else if (name == "fileMode") text = &p.fileMode;
    else if (name == "pixelType") text = &p.pixelType;
    else if (name == "helpers") {
      handOver(p_helpersHandler, &p.helpers);
      return;
    }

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


  //! The end of "list" changes nothing; any other end tag is the parameter's own.
  void OrvaXMLParameter::endElement(const XMLCh *const, const XMLCh *const localname,
                                    const XMLCh *const) {
    if (transcode(localname) == "list") return;
    giveBack();
  }
}
