#ifndef PvlSequence_h
#define PvlSequence_h

#include <string>
#include <vector>

#include "iString.h"

namespace Orva {
  class PvlKeyword;

  /**
   * A keyword whose values are themselves arrays, such as (1, 2) and (3, 4, 5),
   * held as a table of texts: one row per array, one element per item.
   */
  class PvlSequence {
    public:
      PvlSequence() {}
      ~PvlSequence() {}

      PvlSequence &operator=(PvlKeyword &key);
      PvlSequence &operator+=(std::string const &array);
      PvlSequence &operator+=(std::vector<std::string> &array);
      PvlSequence &operator+=(std::vector<int> &array);
      PvlSequence &operator+=(std::vector<double> &array);

      //! Row i.
      std::vector<iString> &operator[](int i);
      std::vector<iString> const &operator[](int i) const;

      //! The number of rows.
      int Size() const { return static_cast<int>(p_sequence.size()); }

    private:
      std::vector<std::vector<iString> > p_sequence;  //!< The rows, in order.
  };
}

#endif
