#ifndef OrvaListOptionData_h
#define OrvaListOptionData_h

#include <string>
#include <vector>

namespace Orva {

  /**
   * One choice of a parameter's list of choices, with the parameters it
   * excludes and requires while it is selected.
   */
  struct OrvaListOptionData {
    std::string value;                     //!< The choice, upper case.
    std::string brief;                     //!< One-line summary.
    std::string description;               //!< Full description.
    std::vector<std::string> exclusions;   //!< Parameters excluded by this choice.
    std::vector<std::string> inclusions;   //!< Parameters required by this choice.

    OrvaListOptionData();
    OrvaListOptionData(OrvaListOptionData const &other);
    OrvaListOptionData(OrvaListOptionData &&other) noexcept;
    OrvaListOptionData &operator=(OrvaListOptionData const &other);
    OrvaListOptionData &operator=(OrvaListOptionData &&other) noexcept;
    ~OrvaListOptionData();
  };
}

#endif
