#ifndef ObservationNumberList_h
#define ObservationNumberList_h

#include <map>
#include <string>
#include <vector>

#include "SerialNumberList.h"

namespace Orva {

  /**
   * A serial-number list whose entries are also grouped by observation.
   *
   * The distinct observation numbers are numbered 0, 1, 2, ... in order of
   * first appearance, and every grouped entry's position maps to the number
   * of its observation. Cubes can be left out of the grouping with Remove
   * without being removed from the list: the list's own lookups still count
   * every cube.
   */
  class ObservationNumberList : public SerialNumberList {
    public:
      ObservationNumberList(SerialNumberList *snlist);
      ObservationNumberList(const std::string &listfile, bool checkTarget = true);
      virtual ~ObservationNumberList();

      void Add(int isn, int observationIndex, std::string observationNumber);
      void Remove(SerialNumberList *snlist);
      void Remove(const std::string &listfile);

      int ObservationSize() const;
      int ObservationNumberMapIndex(int serialNumberIndex);
      bool HasObservationNumber(const std::string &on);
      std::vector<std::string> PossibleFilenames(const std::string &on);
      std::string ObservationNumber(int index);
      std::string ObservationNumber(const std::string &filename);

      //! One grouped entry.
      struct ObservationSet {
        int serialNumberIndex;          //!< Position of the entry in the list.
        int observationNumberIndex;     //!< Number given to the entry's observation.
        std::string observationNumber;  //!< The entry's observation number.
      };

    protected:
      void init(SerialNumberList *snlist);

    private:
      std::vector<ObservationSet> p_sets;    //!< Grouped entries by serial index.
      std::multimap<int, int> p_indexMap;    //!< Serial index to observation index.
      int p_numberObservations;              //!< Distinct observations grouped.
  };
}

#endif
