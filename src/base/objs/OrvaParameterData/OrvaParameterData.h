#ifndef OrvaParameterData_h
#define OrvaParameterData_h

#include <string>
#include <vector>

#include "DidoDidributeInput.h"
#include "DidoDidributeOutput.h"
#include "OrvaHelperData.h"
#include "OrvaListOptionData.h"

namespace Orva {

  /**
   * One parameter of a program: everything its XML description declares,
   * the values entered for it at run time, and the cube attributes of a cube
   * parameter.
   *
   * The XML reader fills every field except values, outputAttribute and
   * inputAttribute; those belong to the typed access of OrvaAml.
   */
  struct OrvaParameterData {
    std::vector<std::string> values;              //!< Entered values; empty when none.
    std::string name;                             //!< Name, the key of access by name.
    std::string brief;                            //!< One-line summary.
    std::string description;                      //!< Full description, inner markup as tags.
    std::string type;                             //!< cube, filename, string, integer, double, boolean, combo.
    std::vector<std::string> defaultValues;       //!< Used when nothing was entered.
    std::string internalDefault;                  //!< Display text when there is no default.
    std::string count;                            //!< Kept as text.
    std::vector<OrvaListOptionData> listOptions;  //!< The list of choices.
    std::string minimumInclusive;                 //!< Whether the minimum is allowed (boolean text).
    std::string minimum;                          //!< Lower limit.
    std::string maximumInclusive;                 //!< Whether the maximum is allowed (boolean text).
    std::string maximum;                          //!< Upper limit.
    std::vector<std::string> greaterThan;         //!< Parameters this one must exceed.
    std::vector<std::string> greaterThanOrEqual;  //!< Parameters this one must equal or exceed.
    std::vector<std::string> lessThan;            //!< Parameters this one must stay below.
    std::vector<std::string> lessThanOrEqual;     //!< Parameters this one must not exceed.
    std::vector<std::string> notEqual;            //!< Parameters this one must differ from.
    std::vector<std::string> exclusions;          //!< Parameters excluded by this one.
    std::vector<std::string> inclusions;          //!< Parameters required with this one.
    std::string odd;                              //!< "TRUE" when the value must be odd.
    std::string filter;                           //!< File-name filter of the file chooser.
    std::string defaultPath;                      //!< Directory the file chooser starts in.
    std::string fileMode;                         //!< "input" or "output".
    DidoDidributeOutput outputAttribute;          //!< Attributes of an output cube.
    DidoDidributeInput inputAttribute;            //!< Attributes of an input cube.
    std::string pixelType;                        //!< Declared pixel type of an output cube.
    std::vector<OrvaHelperData> helpers;          //!< Helper buttons.

    OrvaParameterData();
    OrvaParameterData(OrvaParameterData const &other);
    OrvaParameterData &operator=(OrvaParameterData const &other);
    ~OrvaParameterData();
  };
}

#endif
