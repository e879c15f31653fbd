/*
 * Declares the model that a program's XML description is parsed into, and that then takes, checks
 * and hands out the values of the program's parameters. Construction runs the parser once and
 * fills the data inherited from OrvaAmlData; after that the positional queries read it through the
 * private, range-checked look-ups. Values go in by name through the Put methods and come out
 * through the Get methods, and VerifyAll tests the parameters against each other once they are
 * entered. References from ReturnParam and the attribute getters point into the model and last no
 * longer than it does.
 */
#ifndef OrvaAml_h
#define OrvaAml_h

#include <string>
#include <vector>

#include <xercesc/util/XercesDefs.hpp>

#include "iString.h"
#include "OrvaAmlData.h"

// The library's namespace carries its version in its name, so the forward declaration has to stand
// between these macros; a namespace block with a fixed name could declare a different class. It
// suffices because the class keeps just a pointer to the reader.
XERCES_CPP_NAMESPACE_BEGIN
class SAX2XMLReader;
XERCES_CPP_NAMESPACE_END

namespace Orva {
  // Used here through pointers and references alone, so these declarations keep the headers out of
  // this one. A caller that works with a returned attribute has to include that attribute's header
  // itself.
  class DidoDidributeInput;
  class DidoDidributeOutput;
  class OrvaXMLApplication;
  class Pvl;

  /**
   * The parameter model of one program: the program's XML description and
   * the values entered for its parameters.
   *
   * Positions (group g, parameter p of group g, list option o, helper h,
   * item i of a name list) count from 0 in document order. Parameters are
   * found by name ignoring case; any unique leading part of a name is
   * accepted, and an exact name wins over longer names that begin with it.
   *
   * Values are kept as texts. A single-valued read takes the first entered
   * text, else the first default; list reads take all entered texts, else
   * all defaults. Typed puts store their texts and then verify the
   * parameter; a second put is refused until the parameter is cleared.
   */
  class OrvaAml : protected OrvaAmlData {
    public:
      OrvaAml(std::string const &xmlfile);
      ~OrvaAml();

      // A copy would share the raw parser pointers, and references handed out earlier would still
      // lead to the records of the first model.
      OrvaAml(OrvaAml const &) = delete;
      OrvaAml &operator=(OrvaAml const &) = delete;

      // Program and groups
      std::string ProgramName() const;
      std::string Brief() const;
      std::string Description() const;
      std::string Version() const;
      int NumGroups() const;
      std::string GroupName(int const &group) const;
      // Group names have to be given in full, unlike parameter names; the result is -1 when there
      // is no match.
      int GroupIndex(std::string const &grpName) const;
      int NumParams(int const &group) const;

      // Texts of a parameter
      std::string ParamName(int const &group, int const &param) const;
      std::string ParamType(int const &group, int const &param) const;
      std::string ParamBrief(int const &group, int const &param) const;
      std::string ParamDescription(int const &group, int const &param) const;
      std::string ParamDefault(int const &group, int const &param) const;
      std::string ParamInternalDefault(int const &group, int const &param) const;
      std::string ParamMinimum(int const &group, int const &param) const;
      std::string ParamMaximum(int const &group, int const &param) const;
      std::string ParamMinimumInclusive(int const &group, int const &param) const;
      std::string ParamMaximumInclusive(int const &group, int const &param) const;
      std::string ParamOdd(int const &group, int const &param) const;
      std::string ParamFileMode(int const &group, int const &param) const;
      std::string ParamPath(int const &group, int const &param) const;
      std::string ParamFilter(int const &group, int const &param) const;
      std::string PixelType(int const &group, int const &param) const;

      // Name lists of a parameter
      int ParamIncludeSize(int const &group, int const &param) const;
      std::string ParamInclude(int const &group, int const &param, int const &item) const;
      int ParamExcludeSize(int const &group, int const &param) const;
      std::string ParamExclude(int const &group, int const &param, int const &item) const;
      int ParamNotEqualSize(int const &group, int const &param) const;
      std::string ParamNotEqual(int const &group, int const &param, int const &item) const;
      int ParamLessThanSize(int const &group, int const &param) const;
      std::string ParamLessThan(int const &group, int const &param, int const &item) const;
      int ParamLessThanOrEqualSize(int const &group, int const &param) const;
      std::string ParamLessThanOrEqual(int const &group, int const &param,
                                       int const &item) const;
      int ParamGreaterThanSize(int const &group, int const &param) const;
      std::string ParamGreaterThan(int const &group, int const &param, int const &item) const;
      int ParamGreaterThanOrEqualSize(int const &group, int const &param) const;
      std::string ParamGreaterThanOrEqual(int const &group, int const &param,
                                          int const &item) const;

      // List options of a parameter
      int ParamListSize(int const &group, int const &param) const;
      std::string ParamListValue(int const &group, int const &param, int const &option) const;
      std::string ParamListBrief(int const &group, int const &param, int const &option) const;
      std::string ParamListDescription(int const &group, int const &param,
                                       int const &option) const;
      int ParamListIncludeSize(int const &group, int const &param, int const &option) const;
      std::string ParamListInclude(int const &group, int const &param, int const &option,
                                   int const &include) const;
      int ParamListExcludeSize(int const &group, int const &param, int const &option) const;
      std::string ParamListExclude(int const &group, int const &param, int const &option,
                                   int const &exclude) const;

      // Helpers of a parameter
      int HelpersSize(int const &group, int const &param) const;
      std::string HelperButtonName(int const &group, int const &param, int const &helper) const;
      std::string HelperFunction(int const &group, int const &param, int const &helper) const;
      std::string HelperBrief(int const &group, int const &param, int const &helper) const;
      std::string HelperDescription(int const &group, int const &param, int const &helper) const;
      std::string HelperIcon(int const &group, int const &param, int const &helper) const;

      // Access by name
      OrvaParameterData const *ReturnParam(std::string const &paramName) const;
      // Gives write access to the record. Changes made through it bypass the type check, the
      // refusal of a second put and the verification, so a caller who wants them tested has to
      // call Verify or VerifyAll.
      OrvaParameterData *ReturnParam(std::string const &paramName);
      // Defaults do not count: a parameter that reads as its default is still not entered.
      bool WasEntered(std::string const &paramName) const;
      std::string GetAsString(std::string const &paramName) const;
      // values loses its old content also when the call fails because the parameter has no value.
      void GetAsString(std::string const &paramName, std::vector<std::string> &values) const;
      // Stores the text without converting or verifying it, so 12x is accepted for an integer
      // parameter and fails later, in GetInteger or Verify.
      void PutAsString(std::string const &paramName, std::string const &value);
      void PutAsString(std::string const &paramName, std::vector<std::string> const &value);
      // Also resets the parameter's cube attributes in place, so a reference obtained earlier from
      // an attribute getter sees the reset.
      void Clear(std::string const &paramName);
      // Case is ignored but blanks are not trimmed. An empty text reads as false, and a text that
      // is no known word raises a ProgrammerError.
      bool StringToBool(iString value) const;

      // When the verification after a typed put fails, the texts stay stored, so the caller has to
      // Clear the parameter before trying another value.
      void PutBoolean(std::string const &paramName, bool const &value);
      void PutBoolean(std::string const &paramName, std::vector<bool> const &value);
      void PutInteger(std::string const &paramName, int const &value);
      void PutInteger(std::string const &paramName, std::vector<int> const &value);
      // The text keeps 14 significant digits: 1.0 / 3.0 is stored as 0.33333333333333, and that is
      // what GetDouble reads back.
      void PutDouble(std::string const &paramName, double const &value);
      void PutDouble(std::string const &paramName, std::vector<double> const &value);
      void PutString(std::string const &paramName, std::string const &value);
      void PutString(std::string const &paramName, std::vector<std::string> const &value);

      bool GetBoolean(std::string const &paramName) const;
      void GetBoolean(std::string const &paramName, std::vector<bool> &values) const;
      int GetInteger(std::string const &paramName) const;
      void GetInteger(std::string const &paramName, std::vector<int> &values) const;
      double GetDouble(std::string const &paramName) const;
      void GetDouble(std::string const &paramName, std::vector<double> &values) const;
      std::string GetString(std::string const &paramName) const;
      void GetString(std::string const &paramName, std::vector<std::string> &values) const;

      // File names and cube attributes
      void PutFilename(std::string const &paramName, std::string const &value);
      void PutFilename(std::string const &paramName, std::vector<std::string> const &value);
      // Expands variables and cuts the attributes after a + off a cube name. extension is added
      // when it is missing: run.log with txt gives run.log.txt, while in.cub with cub stays as it
      // is.
      std::string GetFilename(std::string const &paramName, std::string extension = "") const;
      void GetFilename(std::string const &paramName, std::vector<std::string> &values) const;
      // The attribute is rebuilt from the parameter's text on each call, so a later call or a
      // Clear changes the object that an earlier reference leads to.
      DidoDidributeInput &GetInputAttribute(std::string const &paramName);
      DidoDidributeOutput &GetOutputAttribute(std::string const &paramName);
      void CheckFilenamePreference(std::string filename, std::string paramname);

      // PVL forms
      void CommandLine(Pvl &cont) const;
      // guiGrpName selects a group of the description, while pvlGrpName names the group that is
      // written. An empty pvlObjName puts that group directly into pvlDef. When the call fails,
      // pvlDef keeps its content.
      void CreatePVL(Pvl &pvlDef, std::string guiGrpName, std::string pvlObjName,
                     std::string pvlGrpName, std::vector<std::string> &include);
      bool IsParamInPvlInclude(std::string &paramName, std::vector<std::string> &include);

      // Verification
      void Verify(OrvaParameterData const *param);
      // Reports the first failure as an exception. It can be run again on the same model after
      // values are changed.
      void VerifyAll();

    protected:
      void StartParser(char const *xmlfile);

    private:
      // The queries that take positions go through these look-ups instead of indexing the vectors,
      // so a position out of range ends in a ProgrammerError and not in undefined behavior.
      OrvaGroupData const &group(int const &group) const;
      OrvaParameterData const &param(int const &group, int const &param) const;
      OrvaListOptionData const &option(int const &group, int const &param,
                                       int const &option) const;
      OrvaHelperData const &helper(int const &group, int const &param,
                                   int const &helper) const;
      static std::string item(std::vector<std::string> const &list, int const &index);

      static std::vector<std::string> const &texts(OrvaParameterData const &p);
      static void checkType(OrvaParameterData const &p, std::string const &paramName,
                            char const *type1, char const *type2, char const *what);
      void checkNotStored(OrvaParameterData const &p, std::string const &paramName) const;
      std::string chosenText(OrvaParameterData const &p, bool resolveChoice) const;
      static std::string optionText(OrvaParameterData const &p, OrvaListOptionData const &o);
      int booleanSetting(OrvaParameterData const &p) const;
      static bool isUnset(OrvaParameterData const &p);
      double numberOf(OrvaParameterData const &p) const;

      XERCES_CPP_NAMESPACE::SAX2XMLReader *p_xmlparser;  //!< The reader, during construction.
      OrvaXMLApplication *p_appHandler;                  //!< The root handler, during construction.
  };
}

#endif
