// The values of the parameters by name: put and got as their types, file
// names and attributes, and the command line and PVL forms of them.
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
   * The expanded file name of the first text, without cube attributes. The
   * name of an output file that is no cube is refused when it holds a "+".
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
    // A file that is no cube takes no attributes: a "+" in the name of one
    // the program writes would have it write a file of another name.
    if (p->type == "filename" && p->fileMode == "output") RefuseAttributes(list[0]);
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
    for (std::string const &text : list) {
      if (p->type == "filename" && p->fileMode == "output") RefuseAttributes(text);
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
    PvlGroup const &customization = Preference::Preferences().FindGroup("FileCustomization");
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


}
