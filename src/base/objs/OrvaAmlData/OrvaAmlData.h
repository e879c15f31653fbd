#ifndef OrvaAmlData_h
#define OrvaAmlData_h

#include <string>
#include <vector>

#include "OrvaChangeData.h"
#include "OrvaGroupData.h"

namespace Orva {

  /**
   * The description of one program as read from its XML file: its name and
   * texts, its parameter groups, its categories and its change history.
   *
   * A plain record; OrvaAml derives from it and adds the reading and the
   * access to the parameters.
   */
  struct OrvaAmlData {
    std::string name;                      //!< Program name, lower case.
    std::string brief;                     //!< One-line summary of the program.
    std::string description;               //!< Full description, inner markup as tags.
    std::vector<OrvaGroupData> groups;     //!< Parameter groups in document order.
    std::vector<std::string> categories;   //!< The program's category names.
    std::vector<OrvaChangeData> changes;   //!< Change history.

    OrvaAmlData();
    OrvaAmlData(OrvaAmlData const &other);
    OrvaAmlData &operator=(OrvaAmlData const &other);
    ~OrvaAmlData();
  };
}

#endif
