#include "OrvaAml.h"

#include <memory>

#include <xercesc/sax/SAXException.hpp>
#include <xercesc/sax2/SAX2XMLReader.hpp>
#include <xercesc/sax2/XMLReaderFactory.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/util/XMLUni.hpp>

#include "DidoDidributeInput.h"
#include "DidoDidributeOutput.h"
#include "Filename.h"
#include "iException.h"
#include "Message.h"
#include "OrvaXMLApplication.h"
#include "OrvaXMLHandler.h"
#include "Preference.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"

using namespace XERCES_CPP_NAMESPACE;

namespace Orva {

  namespace {
    //! Control characters trimmed from integer values and options before comparing.
    const char *const controlChars = "\n\r\t\f\v\b";

    //! The entity expansion limit of a parse; a description needs none.
    const XMLSize_t entityExpansionLimit = 10000;

    iException &userError(std::string const &msg, int line) {
      return iException::Message(iException::UserError, msg, "OrvaAml", line);
    }

    iException &programmerError(std::string const &msg, int line) {
      return iException::Message(iException::ProgrammerError, msg, "OrvaAml", line);
    }

    //! Whether a list holds a name, compared exactly.
    bool holds(std::vector<std::string> const &list, std::string const &name) {
      for (std::string const &entry : list) {
        if (entry == name) return true;
      }
      return false;
    }

    //! The text of one of the XML library's own exceptions.
    std::string xmlMessage(XMLException const &e) {
      return OrvaXMLHandler::transcode(e.getMessage());
    }
  }


  /**
   * Reads the program's XML description.
   *
   * @param xmlfile Name of the description file.
   */
  OrvaAml::OrvaAml(std::string const &xmlfile)
      : p_xmlparser(nullptr), p_appHandler(nullptr) {
    StartParser(xmlfile.c_str());
  }


  OrvaAml::~OrvaAml() {
  }


  /**
   * Parses the named file into the description. Validation is off, external
   * DTDs and entities are never loaded, and entity expansion is limited.
   * The reader, the handler tree and the XML library are released on every
   * way out, also when the parse fails.
   */
  void OrvaAml::StartParser(char const *xmlfile) {
    try {
      XMLPlatformUtils::Initialize();
    }
    catch (XMLException const &e) {
      std::string msg = "Error during XML parser initialization" + xmlMessage(e);
      throw programmerError(msg, __LINE__);
    }

    // Frees the reader, shuts the library down and frees the handlers.
    auto release = [this]() {
      delete p_xmlparser;
      p_xmlparser = nullptr;
      XMLPlatformUtils::Terminate();
      delete p_appHandler;
      p_appHandler = nullptr;
    };

    SecurityManager security;
    security.setEntityExpansionLimit(entityExpansionLimit);
    try {
      p_xmlparser = XMLReaderFactory::createXMLReader();
      p_xmlparser->setFeature(XMLUni::fgSAX2CoreValidation, false);
      p_xmlparser->setFeature(XMLUni::fgXercesSchema, false);
      p_xmlparser->setFeature(XMLUni::fgXercesSchemaFullChecking, false);
      // Switching validation off still loads external DTDs and entities.
      p_xmlparser->setFeature(XMLUni::fgXercesLoadExternalDTD, false);
      p_xmlparser->setFeature(XMLUni::fgXercesDisableDefaultEntityResolution, true);
      p_xmlparser->setProperty(XMLUni::fgXercesSecurityManager, &security);

      p_appHandler = new OrvaXMLApplication(p_xmlparser, this);
      p_xmlparser->parse(xmlfile);
    }
    catch (XMLException const &e) {
      std::string msg = "Error in application XML file: " + xmlMessage(e);
      release();
      throw programmerError(msg, __LINE__);
    }
    catch (SAXException const &e) {
      std::string msg = "Error in application XML file: " +
                        OrvaXMLHandler::transcode(e.getMessage());
      release();
      throw programmerError(msg, __LINE__);
    }
    catch (...) {
      release();
      throw;
    }
    release();
  }


  // ---------------------------------------------------------------------
  // Positions

  //! Group g; a position outside the groups is a programmer error.
  OrvaGroupData const &OrvaAml::group(int const &g) const {
    if (g < 0 || g >= static_cast<int>(groups.size())) {
      throw programmerError(Message::ArraySubscriptNotInRange(g), __LINE__);
    }
    return groups[g];
  }


  OrvaParameterData const &OrvaAml::param(int const &g, int const &p) const {
    OrvaGroupData const &grp = group(g);
    if (p < 0 || p >= static_cast<int>(grp.parameters.size())) {
      throw programmerError(Message::ArraySubscriptNotInRange(p), __LINE__);
    }
    return grp.parameters[p];
  }


  OrvaListOptionData const &OrvaAml::option(int const &g, int const &p, int const &o) const {
    OrvaParameterData const &par = param(g, p);
    if (o < 0 || o >= static_cast<int>(par.listOptions.size())) {
      throw programmerError(Message::ArraySubscriptNotInRange(o), __LINE__);
    }
    return par.listOptions[o];
  }


  OrvaHelperData const &OrvaAml::helper(int const &g, int const &p, int const &h) const {
    OrvaParameterData const &par = param(g, p);
    if (h < 0 || h >= static_cast<int>(par.helpers.size())) {
      throw programmerError(Message::ArraySubscriptNotInRange(h), __LINE__);
    }
    return par.helpers[h];
  }


  std::string OrvaAml::item(std::vector<std::string> const &list, int const &i) {
    if (i < 0 || i >= static_cast<int>(list.size())) {
      throw programmerError(Message::ArraySubscriptNotInRange(i), __LINE__);
    }
    return list[i];
  }


  // ---------------------------------------------------------------------
  // Program and groups

  //! The program's name, lower case.
  std::string OrvaAml::ProgramName() const {
    return name;
  }


  std::string OrvaAml::Brief() const {
    return brief;
  }


  std::string OrvaAml::Description() const {
    return description;
  }


  /**
   * The program's version: the greatest change date, compared as text;
   * "000-00-00" without changes.
   */
  std::string OrvaAml::Version() const {
    std::string version = "000-00-00";
    for (OrvaChangeData const &change : changes) {
      if (change.date > version) version = change.date;
    }
    return version;
  }


  int OrvaAml::NumGroups() const {
    return static_cast<int>(groups.size());
  }


  std::string OrvaAml::GroupName(int const &g) const {
    return group(g).name;
  }


  /**
   * The index of the first group of the name, ignoring case (no
   * abbreviations); -1 when there is none.
   */
  int OrvaAml::GroupIndex(std::string const &grpName) const {
    std::string wanted = iString::DownCase(grpName);
    for (unsigned int g = 0; g < groups.size(); g++) {
      if (iString::DownCase(groups[g].name) == wanted) return static_cast<int>(g);
    }
    return -1;
  }


  int OrvaAml::NumParams(int const &g) const {
    return static_cast<int>(group(g).parameters.size());
  }


  // ---------------------------------------------------------------------
  // Texts of a parameter

  std::string OrvaAml::ParamName(int const &g, int const &p) const {
    return param(g, p).name;
  }


  std::string OrvaAml::ParamType(int const &g, int const &p) const {
    return param(g, p).type;
  }


  std::string OrvaAml::ParamBrief(int const &g, int const &p) const {
    return param(g, p).brief;
  }


  std::string OrvaAml::ParamDescription(int const &g, int const &p) const {
    return param(g, p).description;
  }


  //! The first default; empty without defaults.
  std::string OrvaAml::ParamDefault(int const &g, int const &p) const {
    OrvaParameterData const &par = param(g, p);
    return par.defaultValues.empty() ? std::string() : par.defaultValues[0];
  }


  std::string OrvaAml::ParamInternalDefault(int const &g, int const &p) const {
    return param(g, p).internalDefault;
  }


  std::string OrvaAml::ParamMinimum(int const &g, int const &p) const {
    return param(g, p).minimum;
  }


  std::string OrvaAml::ParamMaximum(int const &g, int const &p) const {
    return param(g, p).maximum;
  }


  std::string OrvaAml::ParamMinimumInclusive(int const &g, int const &p) const {
    return param(g, p).minimumInclusive;
  }


  std::string OrvaAml::ParamMaximumInclusive(int const &g, int const &p) const {
    return param(g, p).maximumInclusive;
  }


  //! "TRUE" when the value must be odd, else empty.
  std::string OrvaAml::ParamOdd(int const &g, int const &p) const {
    return param(g, p).odd;
  }


  std::string OrvaAml::ParamFileMode(int const &g, int const &p) const {
    return param(g, p).fileMode;
  }


  std::string OrvaAml::ParamPath(int const &g, int const &p) const {
    return param(g, p).defaultPath;
  }


  std::string OrvaAml::ParamFilter(int const &g, int const &p) const {
    return param(g, p).filter;
  }


  std::string OrvaAml::PixelType(int const &g, int const &p) const {
    return param(g, p).pixelType;
  }


  // ---------------------------------------------------------------------
  // Name lists of a parameter

  int OrvaAml::ParamIncludeSize(int const &g, int const &p) const {
    return static_cast<int>(param(g, p).inclusions.size());
  }


  std::string OrvaAml::ParamInclude(int const &g, int const &p, int const &i) const {
    return item(param(g, p).inclusions, i);
  }


  int OrvaAml::ParamExcludeSize(int const &g, int const &p) const {
    return static_cast<int>(param(g, p).exclusions.size());
  }


  std::string OrvaAml::ParamExclude(int const &g, int const &p, int const &i) const {
    return item(param(g, p).exclusions, i);
  }


  int OrvaAml::ParamNotEqualSize(int const &g, int const &p) const {
    return static_cast<int>(param(g, p).notEqual.size());
  }


  std::string OrvaAml::ParamNotEqual(int const &g, int const &p, int const &i) const {
    return item(param(g, p).notEqual, i);
  }


  int OrvaAml::ParamLessThanSize(int const &g, int const &p) const {
    return static_cast<int>(param(g, p).lessThan.size());
  }


  std::string OrvaAml::ParamLessThan(int const &g, int const &p, int const &i) const {
    return item(param(g, p).lessThan, i);
  }


  int OrvaAml::ParamLessThanOrEqualSize(int const &g, int const &p) const {
    return static_cast<int>(param(g, p).lessThanOrEqual.size());
  }


  std::string OrvaAml::ParamLessThanOrEqual(int const &g, int const &p, int const &i) const {
    return item(param(g, p).lessThanOrEqual, i);
  }


  int OrvaAml::ParamGreaterThanSize(int const &g, int const &p) const {
    return static_cast<int>(param(g, p).greaterThan.size());
  }


  std::string OrvaAml::ParamGreaterThan(int const &g, int const &p, int const &i) const {
    return item(param(g, p).greaterThan, i);
  }


  int OrvaAml::ParamGreaterThanOrEqualSize(int const &g, int const &p) const {
    return static_cast<int>(param(g, p).greaterThanOrEqual.size());
  }


  std::string OrvaAml::ParamGreaterThanOrEqual(int const &g, int const &p,
                                               int const &i) const {
    return item(param(g, p).greaterThanOrEqual, i);
  }


  // ---------------------------------------------------------------------
  // List options of a parameter

  int OrvaAml::ParamListSize(int const &g, int const &p) const {
    return static_cast<int>(param(g, p).listOptions.size());
  }


  //! The option's value, upper case.
  std::string OrvaAml::ParamListValue(int const &g, int const &p, int const &o) const {
    return option(g, p, o).value;
  }


  std::string OrvaAml::ParamListBrief(int const &g, int const &p, int const &o) const {
    return option(g, p, o).brief;
  }


  std::string OrvaAml::ParamListDescription(int const &g, int const &p, int const &o) const {
    return option(g, p, o).description;
  }


  int OrvaAml::ParamListIncludeSize(int const &g, int const &p, int const &o) const {
    return static_cast<int>(option(g, p, o).inclusions.size());
  }


  std::string OrvaAml::ParamListInclude(int const &g, int const &p, int const &o,
                                        int const &i) const {
    return item(option(g, p, o).inclusions, i);
  }


  int OrvaAml::ParamListExcludeSize(int const &g, int const &p, int const &o) const {
    return static_cast<int>(option(g, p, o).exclusions.size());
  }


  std::string OrvaAml::ParamListExclude(int const &g, int const &p, int const &o,
                                        int const &i) const {
    return item(option(g, p, o).exclusions, i);
  }


  // ---------------------------------------------------------------------
  // Helpers of a parameter

  int OrvaAml::HelpersSize(int const &g, int const &p) const {
    return static_cast<int>(param(g, p).helpers.size());
  }


  std::string OrvaAml::HelperButtonName(int const &g, int const &p, int const &h) const {
    return helper(g, p, h).name;
  }


  std::string OrvaAml::HelperFunction(int const &g, int const &p, int const &h) const {
    return helper(g, p, h).function;
  }


  std::string OrvaAml::HelperBrief(int const &g, int const &p, int const &h) const {
    return helper(g, p, h).brief;
  }


  std::string OrvaAml::HelperDescription(int const &g, int const &p, int const &h) const {
    return helper(g, p, h).description;
  }


  std::string OrvaAml::HelperIcon(int const &g, int const &p, int const &h) const {
    return helper(g, p, h).icon;
  }


  // ---------------------------------------------------------------------
  // Access by name

  /**
   * The parameter of a name, ignoring case. A unique leading part of a name
   * is accepted, and an exact name wins over longer names that begin with
   * it; the search crosses group boundaries.
   *
   * @param paramName The name as the caller wrote it (quoted in messages).
   */
  OrvaParameterData const *OrvaAml::ReturnParam(std::string const &paramName) const {
    std::string wanted = iString::UpCase(paramName);
    OrvaParameterData const *result = nullptr;
    bool exact = false;
    int partials = 0;

    for (OrvaGroupData const &grp : groups) {
      for (OrvaParameterData const &par : grp.parameters) {
        std::string candidate = iString::UpCase(par.name);
        if (candidate.compare(0, wanted.size(), wanted) != 0 ||
            candidate.size() < wanted.size()) {
          continue;
        }
        if (candidate.size() == wanted.size()) {
          if (exact) {
            throw userError("Parameter [" + paramName + "] is not unique.", __LINE__);
          }
          exact = true;
          result = &par;
          partials = 0;
        }
        else if (!exact) {
          result = &par;
          partials++;
        }
      }
    }

    if (result == nullptr) {
      throw userError("Unknown parameter [" + paramName + "].", __LINE__);
    }
    if (!exact && partials > 1) {
      throw userError("Parameter [" + paramName + "] is not unique.", __LINE__);
    }
    return result;
  }


  //! The parameter of a name, for changing its values.
  OrvaParameterData *OrvaAml::ReturnParam(std::string const &paramName) {
    return const_cast<OrvaParameterData *>(
               static_cast<OrvaAml const *>(this)->ReturnParam(paramName));
  }


  //! The texts a read uses: the entered values, else the defaults.
  std::vector<std::string> const &OrvaAml::texts(OrvaParameterData const &p) {
    return p.values.empty() ? p.defaultValues : p.values;
  }


  //! Raises the wrong-type error unless the parameter has one of two types.
  void OrvaAml::checkType(OrvaParameterData const &p, std::string const &paramName,
                          char const *type1, char const *type2, char const *what) {
    if (p.type == type1 || (type2 != nullptr && p.type == type2)) return;
    throw programmerError("Parameter [" + paramName + "] is not " + what + ".", __LINE__);
  }


  //! Refuses a typed put on a parameter that already holds a value.
  void OrvaAml::checkNotStored(OrvaParameterData const &p, std::string const &paramName) const {
    if (p.values.empty()) return;
    std::string msg = "A value for this parameter [" + paramName + "] has already been "
                      "saved (possibly by OrvaGui). If you need to change the value use "
                      "\"Clear\" before the Put.";
    throw programmerError(msg, __LINE__);
  }


  bool OrvaAml::WasEntered(std::string const &paramName) const {
    return !ReturnParam(paramName)->values.empty();
  }


  //! The first entered text, else the first default.
  std::string OrvaAml::GetAsString(std::string const &paramName) const {
    OrvaParameterData const *p = ReturnParam(paramName);
    std::vector<std::string> const &list = texts(*p);
    if (list.empty()) {
      throw programmerError("Parameter [" + paramName + "] has no value.", __LINE__);
    }
    return list[0];
  }


  //! All entered texts, else all defaults.
  void OrvaAml::GetAsString(std::string const &paramName,
                            std::vector<std::string> &values) const {
    OrvaParameterData const *p = ReturnParam(paramName);
    values.clear();
    std::vector<std::string> const &list = texts(*p);
    if (list.empty()) {
      throw userError("Parameter [" + paramName + "] has no value.", __LINE__);
    }
    values = list;
  }


  //! Stores one text as given; no type check and no verification.
  void OrvaAml::PutAsString(std::string const &paramName, std::string const &value) {
    OrvaParameterData *p = ReturnParam(paramName);
    if (!p->values.empty()) {
      std::string msg = "A value for this parameter [" + paramName +
                        "] has already been entered.";
      throw userError(msg, __LINE__);
    }
    p->values.push_back(value);
  }


  //! Stores the texts as given; no type check and no verification.
  void OrvaAml::PutAsString(std::string const &paramName,
                            std::vector<std::string> const &value) {
    OrvaParameterData *p = ReturnParam(paramName);
    if (!p->values.empty()) {
      std::string msg = "A value for this parameter [" + paramName +
                        "] has already been entered.";
      throw userError(msg, __LINE__);
    }
    p->values = value;
  }


  /**
   * Removes every entered text and resets the cube attributes: the output
   * attribute back to the declared pixel type, the input attribute to no
   * band selection.
   */
  void OrvaAml::Clear(std::string const &paramName) {
    OrvaParameterData *p = ReturnParam(paramName);
    p->values.clear();
    p->outputAttribute.Reset();
    p->outputAttribute.Set("+" + p->pixelType);
    p->inputAttribute.Reset();
  }


  /**
   * The boolean meaning of a text, ignoring case: empty, NO, FALSE, N and F
   * are false; YES, TRUE, Y and T are true; anything else is an error.
   */
  bool OrvaAml::StringToBool(iString value) const {
    value.UpCase();
    if (value == "" || value == "NO" || value == "FALSE" || value == "N" || value == "F") {
      return false;
    }
    if (value == "YES" || value == "TRUE" || value == "Y" || value == "T") {
      return true;
    }
    throw programmerError("Invalid boolean value [" + value + "].", __LINE__);
  }


  void OrvaAml::PutBoolean(std::string const &paramName, bool const &value) {
    OrvaParameterData *p = ReturnParam(paramName);
    checkType(*p, paramName, "boolean", nullptr, "a boolean");
    checkNotStored(*p, paramName);
    p->values.push_back(value ? "YES" : "NO");
    Verify(p);
  }


  void OrvaAml::PutBoolean(std::string const &paramName, std::vector<bool> const &value) {
    OrvaParameterData *p = ReturnParam(paramName);
    checkType(*p, paramName, "boolean", nullptr, "a boolean");
    checkNotStored(*p, paramName);
    for (bool b : value) p->values.push_back(b ? "YES" : "NO");
    Verify(p);
  }


  void OrvaAml::PutInteger(std::string const &paramName, int const &value) {
    OrvaParameterData *p = ReturnParam(paramName);
    checkType(*p, paramName, "integer", nullptr, "an integer");
    checkNotStored(*p, paramName);
    p->values.push_back(iString(value));
    Verify(p);
  }


  void OrvaAml::PutInteger(std::string const &paramName, std::vector<int> const &value) {
    OrvaParameterData *p = ReturnParam(paramName);
    checkType(*p, paramName, "integer", nullptr, "an integer");
    checkNotStored(*p, paramName);
    for (int i : value) p->values.push_back(iString(i));
    Verify(p);
  }


  //! Stores the number with 14 significant digits.
  void OrvaAml::PutDouble(std::string const &paramName, double const &value) {
    OrvaParameterData *p = ReturnParam(paramName);
    checkType(*p, paramName, "double", nullptr, "a double");
    checkNotStored(*p, paramName);
    p->values.push_back(iString(value, 14));
    Verify(p);
  }


  void OrvaAml::PutDouble(std::string const &paramName, std::vector<double> const &value) {
    OrvaParameterData *p = ReturnParam(paramName);
    checkType(*p, paramName, "double", nullptr, "a double");
    checkNotStored(*p, paramName);
    for (double d : value) p->values.push_back(iString(d, 14));
    Verify(p);
  }


  void OrvaAml::PutString(std::string const &paramName, std::string const &value) {
    OrvaParameterData *p = ReturnParam(paramName);
    checkType(*p, paramName, "string", "combo", "a string");
    checkNotStored(*p, paramName);
    p->values.push_back(value);
    Verify(p);
  }


  void OrvaAml::PutString(std::string const &paramName,
                          std::vector<std::string> const &value) {
    OrvaParameterData *p = ReturnParam(paramName);
    checkType(*p, paramName, "string", "combo", "a string");
    checkNotStored(*p, paramName);
    p->values = value;
    Verify(p);
  }


  bool OrvaAml::GetBoolean(std::string const &paramName) const {
    OrvaParameterData const *p = ReturnParam(paramName);
    checkType(*p, paramName, "boolean", nullptr, "a boolean");
    std::vector<std::string> const &list = texts(*p);
    if (list.empty()) {
      throw userError("Parameter [" + paramName + "] has no value.", __LINE__);
    }
    return StringToBool(list[0]);
  }


  void OrvaAml::GetBoolean(std::string const &paramName, std::vector<bool> &values) const {
    OrvaParameterData const *p = ReturnParam(paramName);
    checkType(*p, paramName, "boolean", nullptr, "a boolean");
    values.clear();
    std::vector<std::string> const &list = texts(*p);
    if (list.empty()) {
      throw userError("Parameter [" + paramName + "] has no value.", __LINE__);
    }
    for (std::string const &text : list) {
      values.push_back(StringToBool(iString::UpCase(text)));
    }
  }


  int OrvaAml::GetInteger(std::string const &paramName) const {
    OrvaParameterData const *p = ReturnParam(paramName);
    checkType(*p, paramName, "integer", nullptr, "an integer");
    std::vector<std::string> const &list = texts(*p);
    if (list.empty()) {
      throw userError("Parameter [" + paramName + "] has no value.", __LINE__);
    }
    return iString(list[0]).ToInteger();
  }


  void OrvaAml::GetInteger(std::string const &paramName, std::vector<int> &values) const {
    OrvaParameterData const *p = ReturnParam(paramName);
    checkType(*p, paramName, "integer", nullptr, "an integer");
    values.clear();
    std::vector<std::string> const &list = texts(*p);
    if (list.empty()) {
      throw userError("Parameter [" + paramName + "] has no value.", __LINE__);
    }
    for (std::string const &text : list) values.push_back(iString(text).ToInteger());
  }


  double OrvaAml::GetDouble(std::string const &paramName) const {
    OrvaParameterData const *p = ReturnParam(paramName);
    checkType(*p, paramName, "double", nullptr, "a double");
    std::vector<std::string> const &list = texts(*p);
    if (list.empty()) {
      throw userError("Parameter [" + paramName + "] has no value.", __LINE__);
    }
    return iString(list[0]).ToDouble();
  }


  void OrvaAml::GetDouble(std::string const &paramName, std::vector<double> &values) const {
    OrvaParameterData const *p = ReturnParam(paramName);
    checkType(*p, paramName, "double", nullptr, "a double");
    values.clear();
    std::vector<std::string> const &list = texts(*p);
    if (list.empty()) {
      throw userError("Parameter [" + paramName + "] has no value.", __LINE__);
    }
    for (std::string const &text : list) values.push_back(iString(text).ToDouble());
  }


  /**
   * The first entered text matched against the list options: the option it
   * equals or abbreviates, upper case. A default is returned as written, and
   * so is an entered text of a parameter without options. An entered text
   * that matches no option is refused as verification refuses it.
   */
  std::string OrvaAml::GetString(std::string const &paramName) const {
    OrvaParameterData const *p = ReturnParam(paramName);
    checkType(*p, paramName, "string", "combo", "a string");

    if (p->values.empty()) {
      if (p->defaultValues.empty()) {
        throw userError("Parameter [" + paramName + "] has no value.", __LINE__);
      }
      return p->defaultValues[0];
    }
    if (p->listOptions.empty()) return p->values[0];

    std::string value = iString::UpCase(p->values[0]);
    OrvaListOptionData const *match = nullptr;
    for (OrvaListOptionData const &o : p->listOptions) {
      std::string choice = iString::UpCase(o.value);
      if (choice == value) return value;
      size_t n = std::min(choice.size(), value.size());
      if (choice.compare(0, n, value, 0, n) == 0) {
        if (match != nullptr) {
          std::string msg = "Value [" + value + "] for parameter [" + paramName +
                            "] is not unique.";
          throw userError(msg, __LINE__);
        }
        match = &o;
      }
    }

    if (match == nullptr) {
      std::string choices;
      for (unsigned int i = 0; i < p->listOptions.size(); i++) {
        if (i > 0) choices += ", ";
        choices += p->listOptions[i].value;
      }
      std::string msg = "Value of [" + p->name + "] must be one of [" + choices + "].";
      throw userError(msg, __LINE__);
    }
    return match->value;
  }


  //! All entered texts, else all defaults, exactly as stored.
  void OrvaAml::GetString(std::string const &paramName,
                          std::vector<std::string> &values) const {
    OrvaParameterData const *p = ReturnParam(paramName);
    checkType(*p, paramName, "string", "combo", "a string");
    values.clear();
    std::vector<std::string> const &list = texts(*p);
    if (list.empty()) {
      throw userError("Parameter [" + paramName + "] has no value.", __LINE__);
    }
    values = list;
  }


  // ---------------------------------------------------------------------
  // File names and cube attributes

  //! Stores the file name as given (not expanded), then verifies it.
  void OrvaAml::PutFilename(std::string const &paramName, std::string const &value) {
    OrvaParameterData *p = ReturnParam(paramName);
    checkType(*p, paramName, "filename", "cube", "a filename");
    checkNotStored(*p, paramName);
    p->values.push_back(value);
    Verify(p);
  }


  void OrvaAml::PutFilename(std::string const &paramName,
                            std::vector<std::string> const &value) {
    OrvaParameterData *p = ReturnParam(paramName);
    checkType(*p, paramName, "filename", "cube", "a filename");
    checkNotStored(*p, paramName);
    p->values = value;
    Verify(p);
  }


  /**
   * The expanded file name of the first text, without cube attributes.
   *
   * @param extension Added (with a full stop) unless empty or already there.
   */
  std::string OrvaAml::GetFilename(std::string const &paramName, std::string extension) const {
    OrvaParameterData const *p = ReturnParam(paramName);
    checkType(*p, paramName, "filename", "cube", "a filename");
    std::vector<std::string> const &list = texts(*p);
    if (list.empty()) {
      throw userError("Parameter [" + paramName + "] has no value.", __LINE__);
    }
    Filename file(list[0]);
    if (!extension.empty()) file.AddExtension(extension);
    return file.Expanded();
  }


  //! The expanded file names of all texts, in order.
  void OrvaAml::GetFilename(std::string const &paramName,
                            std::vector<std::string> &values) const {
    OrvaParameterData const *p = ReturnParam(paramName);
    checkType(*p, paramName, "filename", "cube", "a filename");
    values.clear();
    std::vector<std::string> const &list = texts(*p);
    if (list.empty()) {
      throw userError("Parameter [" + paramName + "] has no value.", __LINE__);
    }
    for (std::string const &text : list) values.push_back(Filename(text).Expanded());
  }


  /**
   * The band selection of an input cube parameter, built anew from its
   * value. The reference stays valid as long as the model.
   */
  DidoDidributeInput &OrvaAml::GetInputAttribute(std::string const &paramName) {
    OrvaParameterData *p = ReturnParam(paramName);
    if (p->type != "cube") {
      std::string msg = "Unable to get input cube attributes.  Parameter [" + paramName +
                        "] is not a cube. Parameter type = [" + p->type + "].";
      throw programmerError(msg, __LINE__);
    }
    std::vector<std::string> const &list = texts(*p);
    std::string value = list.empty() ? std::string() : list[0];
    if (p->fileMode != "input") {
      std::string msg = "Unable to get input cube attributes.  Parameter [" + paramName +
                        "] is not an input. Parameter fileMode = [" + p->fileMode + "].";
      throw programmerError(msg, __LINE__);
    }
    p->inputAttribute.Reset();
    p->inputAttribute.Set(value);
    return p->inputAttribute;
  }


  /**
   * The attributes of an output cube parameter: the declared pixel type,
   * overridden by attributes written in the value. The reference stays
   * valid as long as the model.
   */
  DidoDidributeOutput &OrvaAml::GetOutputAttribute(std::string const &paramName) {
    OrvaParameterData *p = ReturnParam(paramName);
    if (p->type != "cube") {
      std::string msg = "Unable to get output cube attributes.  Parameter [" + paramName +
                        "] is not a cube. Parameter type = [" + p->type + "].";
      throw programmerError(msg, __LINE__);
    }
    std::vector<std::string> const &list = texts(*p);
    std::string value = list.empty() ? std::string() : list[0];
    if (p->fileMode != "output") {
      std::string msg = "Unable to get output cube attributes.  Parameter [" + paramName +
                        "] is not an output. Parameter fileMode = [" + p->fileMode + "].";
      throw programmerError(msg, __LINE__);
    }
    p->outputAttribute.Reset();
    p->outputAttribute.Set("+" + p->pixelType);
    p->outputAttribute.Set(value);
    return p->outputAttribute;
  }


  /**
   * Returns when the preference FileCustomization/Overwrite allows an
   * existing output file to be replaced; raises an error otherwise.
   *
   * @param filename The expanded name of the existing file.
   * @param paramname The parameter that names it.
   */
  void OrvaAml::CheckFilenamePreference(std::string filename, std::string paramname) {
    PvlGroup &customization = Preference::Preferences().FindGroup("FileCustomization");
    iString setting = customization.FindKeyword("Overwrite")[0];
    setting.ConvertWhiteSpace();
    setting.Compress(true);
    setting.Trim(" ");
    std::string upper = iString::UpCase(setting);

    if (upper == "ERROR") {
      std::string msg = "Invalid output filename for [" + paramname + "]. The file [" +
                        filename + "] already exists.  The user preference file "
                        "customization group is set to disallow file overwrites.";
      throw userError(msg, __LINE__);
    }
    if (upper != "ALLOW") {
      std::string msg = "Invalid entry in user preference file FileCustomization group."
                        "  Overwrite = [" + setting + "].  Valid values: [Allow] or [Error].";
      throw userError(msg, __LINE__);
    }
  }


  // ---------------------------------------------------------------------
  // PVL forms

  /**
   * The text by which a parameter selects list options, and the matching
   * text of an option. String, combo and other parameters compare upper
   * case; integers compare with case, without control characters at the
   * ends (blanks are kept).
   *
   * @param resolveChoice Take a string or combo value through GetString, so
   *                      that an entered abbreviation names its choice.
   */
  std::string OrvaAml::chosenText(OrvaParameterData const &p, bool resolveChoice) const {
    if (p.type == "integer") return iString::Trim(controlChars, GetAsString(p.name));
    if (resolveChoice && (p.type == "string" || p.type == "combo")) {
      return iString::UpCase(GetString(p.name));
    }
    return iString::UpCase(GetAsString(p.name));
  }


  std::string OrvaAml::optionText(OrvaParameterData const &p, OrvaListOptionData const &o) {
    if (p.type == "integer") return iString::Trim(controlChars, o.value);
    return iString::UpCase(o.value);
  }


  /**
   * Replaces the document's top-level contents with the group
   * "UserParameters": every parameter with entered texts or defaults, with
   * all of them, except those that a chosen list option excludes.
   */
  void OrvaAml::CommandLine(Pvl &cont) const {
    PvlGroup group("UserParameters");

    for (OrvaGroupData const &grp : groups) {
      for (OrvaParameterData const &par : grp.parameters) {
        OrvaParameterData const *p = ReturnParam(par.name);
        std::vector<std::string> const &list = texts(*p);
        if (list.empty()) continue;
        PvlKeyword keyword(p->name);
        for (std::string const &text : list) keyword.AddValue(text);
        group.AddKeyword(keyword);
      }
    }

    for (OrvaGroupData const &grp : groups) {
      for (OrvaParameterData const &par : grp.parameters) {
        if (texts(par).empty()) continue;
        for (OrvaListOptionData const &o : par.listOptions) {
          if (chosenText(par, false) != optionText(par, o)) continue;
          for (std::string const &excluded : o.exclusions) {
            OrvaParameterData const *x = ReturnParam(excluded);
            if (group.HasKeyword(x->name)) group.DeleteKeyword(x->name);
          }
        }
      }
    }

    cont.Clear();
    cont.AddGroup(group);
  }


  /**
   * Adds the typed values of chosen parameters of one XML group to a
   * document, as a group of their own, optionally inside an object.
   *
   * @param pvlDef The document.
   * @param guiGrpName The XML group (ignoring case).
   * @param pvlObjName The object to put the group in; empty for none.
   * @param pvlGrpName The name of the new group.
   * @param include Names of the parameters to write (ignoring case).
   */
  void OrvaAml::CreatePVL(Pvl &pvlDef, std::string guiGrpName, std::string pvlObjName,
                          std::string pvlGrpName, std::vector<std::string> &include) {
    std::unique_ptr<PvlObject> object;
    if (!pvlObjName.empty()) object.reset(new PvlObject(pvlObjName));

    int index = GroupIndex(guiGrpName);
    if (pvlGrpName.empty() || index == -1) {
      throw userError("Must provide Group Name\n", __LINE__);
    }

    PvlGroup group(pvlGrpName);
    for (OrvaParameterData const &par : groups[index].parameters) {
      std::string parName = par.name;
      if (!IsParamInPvlInclude(parName, include)) continue;
      std::string type = iString::DownCase(par.type);
      if (type == "double") {
        group.AddKeyword(PvlKeyword(par.name, iString(GetDouble(par.name), 14)));
      }
      else if (type == "integer") {
        group.AddKeyword(PvlKeyword(par.name, iString(GetInteger(par.name))));
      }
      else if (type == "boolean") {
        group.AddKeyword(PvlKeyword(par.name, GetBoolean(par.name) ? "1" : "0"));
      }
      else if (type == "string" || type == "filename" || type == "combo") {
        group.AddKeyword(PvlKeyword(par.name, GetAsString(par.name)));
      }
    }

    if (object) {
      object->AddGroup(group);
      pvlDef.AddObject(*object);
    }
    else {
      pvlDef.AddGroup(group);
    }
  }


  //! Whether the list holds the parameter name, ignoring case.
  bool OrvaAml::IsParamInPvlInclude(std::string &paramName, std::vector<std::string> &include) {
    std::string wanted = iString::DownCase(paramName);
    for (std::string const &name : include) {
      if (iString::DownCase(name) == wanted) return true;
    }
    return false;
  }


  // ---------------------------------------------------------------------
  // Verification

  /**
   * Checks one parameter against its declaration: its values (or, when none
   * were entered, its defaults) convert to its type, an existing output file
   * may be overwritten, the values name a list choice, respect the minimum
   * and maximum, and are odd where required. The first failure is raised.
   */
  void OrvaAml::Verify(OrvaParameterData const *param) {
    OrvaParameterData const &p = *param;

    // Conversion of the entered values, else of the defaults.
    bool entered = !p.values.empty();
    for (std::string const &value : texts(p)) {
      if (p.type == "integer") {
        try {
          iString(value).ToInteger();
        }
        catch (iException &) {
          std::string msg = entered ?
              "Unable to convert [" + value + "] to an integer, parameter [" + p.name + "]." :
              "Unable to convert default [" + value + "] to an integer, parameter [" +
                  p.name + "].";
          throw iException::Message(entered ? iException::UserError :
                                              iException::ProgrammerError,
                                    msg, "OrvaAml", __LINE__);
        }
      }
      else if (p.type == "double") {
        try {
          iString(value).ToDouble();
        }
        catch (iException &) {
          std::string msg = entered ?
              "Unable to convert [" + value + "] to a double, parameter [" + p.name + "]." :
              "Unable to convert default [" + value + "] to a double, parameter [" +
                  p.name + "].";
          throw iException::Message(entered ? iException::UserError :
                                              iException::ProgrammerError,
                                    msg, "OrvaAml", __LINE__);
        }
      }
      else if (p.type == "boolean") {
        try {
          StringToBool(iString::UpCase(value));
        }
        catch (iException &) {
          std::string msg = entered ?
              "Illegal value for [" + p.name + "], [" + value + "]." :
              "Illegal default value for [" + p.name + "], [" + value + "].";
          throw userError(msg, __LINE__);
        }
      }
      else if (p.type == "filename") {
        Filename file(value);
        std::string expanded = file.Expanded();
        if (file.Exists() && p.fileMode == "output") {
          CheckFilenamePreference(expanded, p.name);
        }
      }
    }

    // List choices, for entered values only.
    if (!p.listOptions.empty()) {
      for (std::string const &entry : p.values) {
        std::string value = iString::UpCase(entry);
        bool exact = false;
        int partials = 0;
        for (OrvaListOptionData const &o : p.listOptions) {
          std::string choice = iString::UpCase(o.value);
          if (choice == value) {
            if (exact) {
              std::string msg = "Duplicate list options [" + o.value + "] in parameter [" +
                                p.name + "].";
              throw programmerError(msg, __LINE__);
            }
            exact = true;
          }
          else {
            size_t n = std::min(choice.size(), value.size());
            if (choice.compare(0, n, value, 0, n) == 0) partials++;
          }
        }
        if (exact) continue;
        if (partials == 0) {
          std::string choices;
          for (unsigned int i = 0; i < p.listOptions.size(); i++) {
            if (i > 0) choices += ", ";
            choices += p.listOptions[i].value;
          }
          std::string msg = "Value of [" + p.name + "] must be one of [" + choices + "].";
          throw userError(msg, __LINE__);
        }
        if (partials > 1) {
          std::string msg = "Value of [" + p.name + "] does not match a list option uniquely.";
          throw programmerError(msg, __LINE__);
        }
      }
    }

    // Minimum and maximum, for the entered values, else the defaults.
    bool isInteger = (p.type == "integer");
    bool isNumber = isInteger || p.type == "double";
    if (isNumber && !p.minimum.empty()) {
      std::string inclusive = p.minimumInclusive;
      for (std::string const &value : texts(p)) {
        bool below, atOrBelow;
        if (isInteger) {
          int limit = iString(p.minimum).ToInteger();
          int v = iString(value).ToInteger();
          below = v < limit;
          atOrBelow = v <= limit;
        }
        else {
          double limit = iString(p.minimum).ToDouble();
          double v = iString(value).ToDouble();
          below = v < limit;
          atOrBelow = v <= limit;
        }
        if (StringToBool(inclusive) && below) {
          std::string msg = "Parameter [" + p.name + "] must be greater than or equal to [" +
                            p.minimum + "].";
          throw userError(msg, __LINE__);
        }
        if (!StringToBool(inclusive) && atOrBelow) {
          std::string msg = "Parameter [" + p.name + "] must be greater than [" +
                            p.minimum + "].";
          throw userError(msg, __LINE__);
        }
      }
    }

    if (isNumber && !p.maximum.empty()) {
      std::string inclusive = iString::DownCase(p.maximumInclusive);
      for (std::string const &value : texts(p)) {
        bool above, atOrAbove;
        if (isInteger) {
          int limit = iString(p.maximum).ToInteger();
          int v = iString(value).ToInteger();
          above = v > limit;
          atOrAbove = v >= limit;
        }
        else {
          double limit = iString(p.maximum).ToDouble();
          double v = iString(value).ToDouble();
          above = v > limit;
          atOrAbove = v >= limit;
        }
        if (StringToBool(inclusive) && above) {
          std::string msg = "Parameter [" + p.name + "] must be less than or equal to [" +
                            p.maximum + "].";
          throw userError(msg, __LINE__);
        }
        if (!StringToBool(inclusive) && atOrAbove) {
          std::string msg = "Parameter [" + p.name + "] must be less than [" +
                            p.maximum + "].";
          throw userError(msg, __LINE__);
        }
      }
    }

    // Odd values, for entered values only.
    if (!p.odd.empty()) {
      if (!isInteger) {
        std::string msg = "Parameter [" + p.name +
                          "] must be of type integer to have an [odd] test.";
        throw programmerError(msg, __LINE__);
      }
      for (std::string const &value : p.values) {
        if (iString(value).ToInteger() % 2 == 0) {
          throw userError("Value for [" + p.name + "] must be odd.", __LINE__);
        }
      }
    }
  }


  /**
   * The setting of a boolean parameter: 1 true, 0 false, -1 none. The first
   * entered value counts, else the first default.
   */
  int OrvaAml::booleanSetting(OrvaParameterData const &p) const {
    std::vector<std::string> const &list = texts(p);
    if (list.empty()) return -1;
    return StringToBool(list[0]) ? 1 : 0;
  }


  //! Nothing entered, no default and no internal default.
  bool OrvaAml::isUnset(OrvaParameterData const &p) {
    return p.values.empty() && p.defaultValues.empty() && p.internalDefault.empty();
  }


  //! The first value of an integer or double parameter, as a double.
  double OrvaAml::numberOf(OrvaParameterData const &p) const {
    if (p.type == "integer") return GetInteger(p.name);
    if (p.type == "double") return GetDouble(p.name);
    throw programmerError("Parameter is not INTEGER or DOUBLE type [" + p.name + "]", __LINE__);
  }


  /**
   * Verifies every parameter on its own and then the relations that the
   * description declares between parameters, group by group and parameter
   * by parameter; the first failure is raised. Nothing is changed.
   */
  void OrvaAml::VerifyAll() {
    for (OrvaGroupData const &grp : groups) {
      for (OrvaParameterData const &u : grp.parameters) {
        Verify(&u);

        bool uEntered = !u.values.empty();
        bool uBoolean = (u.type == "boolean");

        // Parameters required with this one.
        for (std::string const &name : u.inclusions) {
          if (uBoolean) {
            if (booleanSetting(u) != 1) break;
            OrvaParameterData const *p = ReturnParam(name);
            if (isUnset(*p)) {
              std::string msg = "Parameter [" + p->name + "] must be used if parameter [" +
                                u.name + "] equates to true.";
              throw userError(msg, __LINE__);
            }
          }
          else {
            OrvaParameterData const *p = ReturnParam(name);
            bool missing;
            if (p->type == "boolean") {
              // A boolean is used when it is true.
              missing = uEntered && booleanSetting(*p) != 1;
            }
            else {
              missing = uEntered && isUnset(*p);
            }
            if (missing) {
              std::string msg = "Parameter [" + p->name + "] must be used if parameter [" +
                                u.name + "] is used.";
              throw userError(msg, __LINE__);
            }
          }
        }

        // Parameters excluded by this one.
        for (std::string const &name : u.exclusions) {
          if (uBoolean) {
            if (booleanSetting(u) != 1) break;
            OrvaParameterData const *p = ReturnParam(name);
            if (!p->values.empty()) {
              std::string msg = "Parameter [" + p->name + "] must NOT be used if parameter [" +
                                u.name + "] equates to true.";
              throw userError(msg, __LINE__);
            }
          }
          else {
            OrvaParameterData const *p = ReturnParam(name);
            bool conflict;
            if (p->type == "boolean") {
              conflict = uEntered && booleanSetting(*p) == 1;
            }
            else {
              conflict = uEntered && !p->values.empty();
            }
            if (conflict) {
              std::string msg = "Parameter [" + p->name + "] must NOT be used if parameter [" +
                                u.name + "] is used.";
              throw userError(msg, __LINE__);
            }
          }
        }

        // Numeric order between entered parameters.
        if (uEntered) {
          struct Relation {
            std::vector<std::string> const &names;
            char const *words;
          };
          Relation relations[] = {
            {u.greaterThan, "greater than"},
            {u.greaterThanOrEqual, "greater than or equal to"},
            {u.lessThan, "less than"},
            {u.lessThanOrEqual, "less than or equal to"},
            {u.notEqual, "NOT be equal to"}
          };
          for (int r = 0; r < 5; r++) {
            for (std::string const &name : relations[r].names) {
              OrvaParameterData const *p = ReturnParam(name);
              if (p->values.empty()) continue;
              double a = numberOf(u);
              double b = numberOf(*p);
              bool violated = false;
              switch (r) {
                case 0: violated = !(a > b); break;
                case 1: violated = a < b; break;
                case 2: violated = !(a < b); break;
                case 3: violated = a > b; break;
                default: violated = (a == b); break;
              }
              if (violated) {
                std::string msg = "Parameter [" + u.name + "] must " +
                                  (r == 4 ? "" : "be ") + relations[r].words +
                                  " parameter [" + p->name + "].";
                throw userError(msg, __LINE__);
              }
            }
          }
        }

        // Parameters that the selected list choice excludes, then requires.
        if ((uEntered || !u.defaultValues.empty()) && !u.listOptions.empty()) {
          std::string value = chosenText(u, true);
          for (OrvaListOptionData const &o : u.listOptions) {
            if (optionText(u, o) != value) continue;
            for (std::string const &name : o.exclusions) {
              OrvaParameterData const *p = ReturnParam(name);
              if (!p->values.empty()) {
                std::string msg = "Parameter [" + p->name + "] can not be entered if "
                                  "parameter [" + u.name + "] is equal to [" + value + "]";
                throw userError(msg, __LINE__);
              }
            }
          }
          for (OrvaListOptionData const &o : u.listOptions) {
            if (optionText(u, o) != value) continue;
            for (std::string const &name : o.inclusions) {
              OrvaParameterData const *p = ReturnParam(name);
              if (p->values.empty() && p->defaultValues.empty()) {
                std::string msg = "Parameter [" + p->name + "] must be entered if "
                                  "parameter [" + u.name + "] is equal to [" + value + "]";
                throw userError(msg, __LINE__);
              }
            }
          }
        }

        // A parameter without any value must be entered unless excused.
        if (isUnset(u)) {
          bool excused = false;
          for (OrvaGroupData const &qgrp : groups) {
            for (OrvaParameterData const &q : qgrp.parameters) {
              for (OrvaListOptionData const &o : q.listOptions) {
                if (holds(o.exclusions, u.name)) excused = true;
              }
              if (q.type == "boolean") {
                if (holds(q.inclusions, u.name) && booleanSetting(q) == 0) excused = true;
                if (holds(q.exclusions, u.name) && booleanSetting(q) == 1) excused = true;
              }
            }
          }
          for (std::string const &name : u.exclusions) {
            OrvaParameterData const *p = ReturnParam(name);
            if (p->type != "boolean" && !isUnset(*p)) excused = true;
            if (p->type == "boolean" && booleanSetting(*p) == 1) excused = true;
          }
          for (std::string const &name : u.inclusions) {
            OrvaParameterData const *p = ReturnParam(name);
            if (p->type == "boolean" && booleanSetting(*p) == 0) excused = true;
          }
          if (!excused) {
            throw userError("Parameter [" + u.name + "] must be entered.", __LINE__);
          }
        }
      }
    }
  }
}
