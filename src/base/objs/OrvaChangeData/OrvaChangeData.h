#ifndef OrvaChangeData_h
#define OrvaChangeData_h

#include <string>

namespace Orva {

  /**
   * One entry of a program's change history: who changed it, when, and
   * what was changed. Dates are compared as text; the greatest is the
   * program's version.
   */
  struct OrvaChangeData {
    std::string name;         //!< The name given with the change.
    std::string date;         //!< The date of the change.
    std::string description;  //!< What was changed.

    OrvaChangeData();
    OrvaChangeData(OrvaChangeData const &other);
    OrvaChangeData(OrvaChangeData &&other) noexcept;
    OrvaChangeData &operator=(OrvaChangeData const &other);
    OrvaChangeData &operator=(OrvaChangeData &&other) noexcept;
    ~OrvaChangeData();
  };
}

#endif
