#ifndef ID_h
#define ID_h

#include <string>

namespace Orva {

  /**
   * Turns a name pattern such as "Point???" into a series of identifiers
   * (Point001, Point002, ...). The one run of question marks in the pattern
   * marks where a counter is written, zero-padded to the run's length.
   */
  class ID {
    public:
      ID(std::string const &name, int basenum = 1);
      ~ID();

      std::string Next();

    private:
      std::string p_pattern;  //!< the pattern with its run of '?' removed
      int p_current;          //!< the number that the next identifier carries
      int p_numLength;        //!< the run's length: the digits written
      int p_numStart;         //!< where the run stood in the pattern
      bool p_exhausted;       //!< the counter passed the largest int
  };
}

#endif
