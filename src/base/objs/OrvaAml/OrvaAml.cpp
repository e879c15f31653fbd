// Reading a program's XML description and the access to its groups,
// parameters, list options and helpers by index.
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
#include "OrvaAmlInternal.h"
#include "OrvaXMLApplication.h"
#include "OrvaXMLHandler.h"
#include "Preference.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"

using namespace XERCES_CPP_NAMESPACE;

namespace Orva {
  using namespace OrvaAmlInternal;

  namespace {
    //! The entity expansion limit of a parse; a description needs none.
    const XMLSize_t entityExpansionLimit = 10000;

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
    // When this returns, the inherited data is filled and both parser pointers are null again. A
    // failed parse throws out of the constructor, and then the destructor does not run, so
    // StartParser has to free what it made by itself.
    StartParser(xmlfile.c_str());
  }


  // There is nothing left to free: StartParser has set both pointers back to null, and the base
  // class destroys its own data.
  OrvaAml::~OrvaAml() {
  }


  /**
   * Parses the named file into the description. Validation is off, external
   * DTDs and entities are never loaded, and entity expansion is limited.
   * The reader, the handler tree and the XML library are released on every
   * way out, also when the parse fails.
   */
  void OrvaAml::StartParser(char const *xmlfile) {
    // Initialization has its own try block because release must not run when it fails: Terminate
    // has to pair with a successful Initialize, and no reader or handler exists yet.
    try {
      XMLPlatformUtils::Initialize();
    }
    catch (XMLException const &e) {
      std::string msg = "Error during XML parser initialization" + xmlMessage(e);
      throw programmerError(msg, __LINE__);
    }

    // Frees the reader, shuts the library down and frees the handlers.
    auto release = [this]() {
      // The reader goes first because its destructor still needs the initialized library, and
      // because it may refer to the handlers, which go last. Deleting a null pointer does nothing,
      // so this also works when createXMLReader or the handler's constructor has thrown.
      delete p_xmlparser;
      p_xmlparser = nullptr;
      XMLPlatformUtils::Terminate();
      delete p_appHandler;
      p_appHandler = nullptr;
    };

    // The reader is handed just the address of this object, so it is declared outside the try
    // block: it then outlives the reader, which release deletes before the function ends.
    SecurityManager security;
    security.setEntityExpansionLimit(entityExpansionLimit);
    try {
      p_xmlparser = XMLReaderFactory::createXMLReader();
      // With validation and schema processing off, a description has to be well-formed XML but is
      // not checked against a DTD or schema.
      p_xmlparser->setFeature(XMLUni::fgSAX2CoreValidation, false);
      p_xmlparser->setFeature(XMLUni::fgXercesSchema, false);
      p_xmlparser->setFeature(XMLUni::fgXercesSchemaFullChecking, false);
      // Switching validation off still loads external DTDs and entities.
      p_xmlparser->setFeature(XMLUni::fgXercesLoadExternalDTD, false);
      // With this on, an entity that the handlers do not resolve stays unresolved instead of being
      // opened by its system identifier.
      p_xmlparser->setFeature(XMLUni::fgXercesDisableDefaultEntityResolution, true);
      p_xmlparser->setProperty(XMLUni::fgXercesSecurityManager, &security);

      // parse returns nothing, so the handler gets this object as the place to put what it reads.
      // It also gets the reader, which therefore has to exist first.
      p_appHandler = new OrvaXMLApplication(p_xmlparser, this);
      p_xmlparser->parse(xmlfile);
    }
    catch (XMLException const &e) {
      // The text is copied out before release, because transcoding needs the library and release
      // shuts it down.
      std::string msg = "Error in application XML file: " + xmlMessage(e);
      release();
      throw programmerError(msg, __LINE__);
    }
    catch (SAXException const &e) {
      // SAXException does not derive from XMLException, so the clause above catches neither it nor
      // its subclass SAXParseException.
      std::string msg = "Error in application XML file: " +
                        OrvaXMLHandler::transcode(e.getMessage());
      release();
      throw programmerError(msg, __LINE__);
    }
    catch (...) {
      // Other exceptions, such as one raised inside a handler callback, pass on with their type
      // unchanged once the resources are freed.
      release();
      throw;
    }
    release();
  }


  // ---------------------------------------------------------------------
  // Positions

  //! Group g; a position outside the groups is a programmer error.
  OrvaGroupData const &OrvaAml::group(int const &g) const {
    // With three groups, 0 to 2 pass, while 3 and -1 throw with that number in the message. The
    // size is cast to int so that the comparison is signed. The returned reference points into
    // groups and lasts as long as that vector is not changed.
    if (g < 0 || g >= static_cast<int>(groups.size())) {
      throw programmerError(Message::ArraySubscriptNotInRange(g), __LINE__);
    }
    return groups[g];
  }


  OrvaParameterData const &OrvaAml::param(int const &g, int const &p) const {
    // The group is checked first, so a bad g is reported before p is looked at, and p is then
    // measured against the parameters of that group alone.
    OrvaGroupData const &grp = group(g);
    if (p < 0 || p >= static_cast<int>(grp.parameters.size())) {
      throw programmerError(Message::ArraySubscriptNotInRange(p), __LINE__);
    }
    return grp.parameters[p];
  }


  OrvaListOptionData const &OrvaAml::option(int const &g, int const &p, int const &o) const {
    // The checks run from the outside in: param tests g and p, so that o is the one position left
    // to test here.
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
    // Serves the name lists of parameters and of list options, whose callers have resolved their
    // record before the call. An empty list rejects every i, 0 included.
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
    // Text order equals date order as long as dates are written year-month-day with leading zeros:
    // 2011-07-04 comes after 2010-12-31, but 2011-7-4 would come after both. The start value also
    // stays when the dates are empty, since an empty text is never greater.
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
    // Groups whose names differ just in case cannot be told apart here; the lower index is
    // returned. A missing name gives -1 and no exception, so a caller has to test the result
    // before using it as a position: group(-1) throws.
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
    // param has already rejected a bad position, so an empty result means no default or an empty
    // first default, and the two look alike to the caller. Defaults after the first cannot be
    // reached through this method.
    return par.defaultValues.empty() ? std::string() : par.defaultValues[0];
  }


  std::string OrvaAml::ParamInternalDefault(int const &g, int const &p) const {
    // Kept apart from defaultValues, so ParamDefault does not return it: a parameter may have this
    // text and still give an empty default.
    return param(g, p).internalDefault;
  }


  std::string OrvaAml::ParamMinimum(int const &g, int const &p) const {
    return param(g, p).minimum;
  }


  std::string OrvaAml::ParamMaximum(int const &g, int const &p) const {
    return param(g, p).maximum;
  }


  std::string OrvaAml::ParamMinimumInclusive(int const &g, int const &p) const {
    // The text is passed on as stored and not turned into a bool, so the caller has to interpret
    // it.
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
    // Sizes are returned as int to match the type of the positions, so a loop over the items runs
    // from 0 to size - 1. An empty list gives 0, which is not an error.
    return static_cast<int>(param(g, p).inclusions.size());
  }


  std::string OrvaAml::ParamInclude(int const &g, int const &p, int const &i) const {
    // The positions pass through two checks: param for g and p, then item for i against this list.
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
    // Zero marks a parameter without choices, and the option queries then reject every o.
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
    // Four positions are resolved here: option tests g, p and o, and item tests i against the
    // option's own list, which is separate from the parameter's inclusions.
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
    // Helpers are counted from 0 within their parameter, so a value of h that is valid for one
    // parameter may be out of range for the next.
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


}
