#ifndef PvlGroup_h
#define PvlGroup_h

#include <ios>
#include <iosfwd>
#include <string>

#include "PvlContainer.h"

namespace Orva {
  /**
   * A PVL group: a container of the type "Group" that holds keywords only.
   *
   * Written, it reads Group = name, its keywords indented by two more
   * blanks, and End_Group, each piece in the style of its formatter.
   */
  class PvlGroup : public PvlContainer {
    public:
      PvlGroup();
      PvlGroup(std::string const &name);
      PvlGroup(PvlGroup const &other);
      PvlGroup &operator=(PvlGroup const &other);

      void ValidateGroup(PvlGroup &pPvlGrp) const;

      //! Groups are equal when their names StringEqual.
      bool operator==(PvlGroup const &other) const {
        return PvlKeyword::StringEqual(Name(), other.Name());
      }

    private:
      explicit PvlGroup(Unnamed unnamed) : PvlContainer(unnamed) {}
      // Objects and documents read their groups in place.
      friend class PvlObject;
      friend std::istream &operator>>(std::istream &is, PvlGroup &result);
      static void readBlock(std::istream &is, PvlGroup &result, PvlKeyword *opening,
                            std::streampos openingStart);
  };

  std::istream &operator>>(std::istream &is, PvlGroup &result);
  std::ostream &operator<<(std::ostream &os, PvlGroup &group);
}

#endif
