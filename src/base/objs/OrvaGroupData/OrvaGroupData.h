#ifndef OrvaGroupData_h
#define OrvaGroupData_h

#include <string>
#include <vector>

#include "OrvaParameterData.h"

namespace Orva {

  //! One parameter group of a program: its name and its parameters in order.
  struct OrvaGroupData {
    std::string name;                             //!< The group's name, as written.
    std::vector<OrvaParameterData> parameters;    //!< The parameters, in document order.

    OrvaGroupData();
    OrvaGroupData(OrvaGroupData const &other);
    OrvaGroupData &operator=(OrvaGroupData const &other);
    ~OrvaGroupData();
  };
}

#endif
