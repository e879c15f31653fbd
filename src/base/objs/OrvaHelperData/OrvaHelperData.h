#ifndef OrvaHelperData_h
#define OrvaHelperData_h

#include <string>

namespace Orva {

  /**
   * One helper button of a parameter: a button of the program window that
   * runs a routine of the program by name.
   */
  struct OrvaHelperData {
    std::string name;         //!< The button's name.
    std::string icon;         //!< Icon file of the button.
    std::string brief;        //!< Short help text of the button.
    std::string description;  //!< Long help text of the button.
    std::string function;     //!< Name of the program routine the button runs.

    OrvaHelperData();
    OrvaHelperData(OrvaHelperData const &other);
    OrvaHelperData(OrvaHelperData &&other) noexcept;
    OrvaHelperData &operator=(OrvaHelperData const &other);
    OrvaHelperData &operator=(OrvaHelperData &&other) noexcept;
    ~OrvaHelperData();
  };
}

#endif
