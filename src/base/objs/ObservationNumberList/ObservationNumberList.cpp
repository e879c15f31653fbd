#include "ObservationNumberList.h"

#include "Filename.h"
#include "iException.h"
#include "iString.h"

namespace Orva {

  /**
   * A copy of a serial-number list, grouped by observation. An empty list
   * is an error.
   */
  ObservationNumberList::ObservationNumberList(SerialNumberList *snlist)
      : SerialNumberList(*snlist), p_numberObservations(0) {
    init(snlist);
  }


  /**
   * The cubes of a list file (as a serial-number list reads them, with no
   * progress report), grouped by observation.
   */
  ObservationNumberList::ObservationNumberList(const std::string &listfile, bool checkTarget)
      : SerialNumberList(listfile, checkTarget, NULL), p_numberObservations(0) {
    init(this);
  }


  ObservationNumberList::~ObservationNumberList() {
  }


  /**
   * Groups the entries of snlist: observation numbers get indices in order
   * of first appearance.
   */
  void ObservationNumberList::init(SerialNumberList *snlist) {
    if (snlist->Size() == 0) {
      std::string msg = "Serial number list is empty";
      throw iException::Message(iException::UserError, msg, "ObservationNumberList", __LINE__);
    }

    std::map<std::string, int> observationIndices;
    int count = 0;
    for (int i = 0; i < snlist->Size(); i++) {
      std::string on = snlist->ObservationNumber(i);
      std::map<std::string, int>::iterator found = observationIndices.find(on);
      if (found == observationIndices.end()) {
        found = observationIndices.insert(std::make_pair(on, count)).first;
        count++;
      }
      Add(i, found->second, on);
    }
    p_numberObservations = count;
  }


  //! Appends one grouped entry.
  void ObservationNumberList::Add(int isn, int observationIndex, std::string observationNumber) {
    ObservationSet set;
    set.serialNumberIndex = isn;
    set.observationNumberIndex = observationIndex;
    set.observationNumber = observationNumber;
    p_sets.push_back(set);
    p_indexMap.insert(std::make_pair(isn, observationIndex));
  }


  /**
   * Regroups all entries of this list except the cubes whose serial numbers
   * snlist holds. An empty snlist is an error and changes nothing.
   */
  void ObservationNumberList::Remove(SerialNumberList *snlist) {
    if (snlist->Size() == 0) {
      std::string msg = "Removing serial number list is empty";
      throw iException::Message(iException::UserError, msg, "ObservationNumberList", __LINE__);
    }

    p_sets.clear();
    p_indexMap.clear();

    std::map<std::string, int> observationIndices;
    int count = 0;
    for (int i = 0; i < Size(); i++) {
      if (snlist->HasSerialNumber(SerialNumberList::SerialNumber(i))) continue;

      std::string on = SerialNumberList::ObservationNumber(i);
      std::map<std::string, int>::iterator found = observationIndices.find(on);
      if (found == observationIndices.end()) {
        found = observationIndices.insert(std::make_pair(on, count)).first;
        count++;
      }
      Add(i, found->second, on);
    }
    p_numberObservations = count;
  }


  //! Leaves out the cubes named in a list file (read with the target check).
  void ObservationNumberList::Remove(const std::string &listfile) {
    SerialNumberList removeList(listfile, true, NULL);
    Remove(&removeList);
  }


  //! The number of distinct observations among the grouped entries.
  int ObservationNumberList::ObservationSize() const {
    return p_numberObservations;
  }


  /**
   * The observation index of a grouped entry's position. A position that is
   * negative or not grouped (outside the list or left out by Remove) is an
   * error.
   */
  int ObservationNumberList::ObservationNumberMapIndex(int serialNumberIndex) {
    std::multimap<int, int>::const_iterator found = p_indexMap.end();
    if (serialNumberIndex >= 0) found = p_indexMap.find(serialNumberIndex);
    if (found == p_indexMap.end()) {
      std::string msg = "Serial Number Index [" + iString(serialNumberIndex) + "] is invalid";
      throw iException::Message(iException::ProgrammerError, msg, "ObservationNumberList",
                                __LINE__);
    }
    return found->second;
  }


  //! Whether any entry of the list, grouped or not, has this observation number.
  bool ObservationNumberList::HasObservationNumber(const std::string &on) {
    for (unsigned int i = 0; i < p_pairs.size(); i++) {
      if (p_pairs[i].observationNumber == on) return true;
    }
    return false;
  }


  /**
   * The expanded file names of all entries with this observation number,
   * in list order; an error when there are none.
   */
  std::vector<std::string> ObservationNumberList::PossibleFilenames(const std::string &on) {
    std::vector<std::string> filenames;
    for (unsigned int i = 0; i < p_pairs.size(); i++) {
      if (p_pairs[i].observationNumber == on) filenames.push_back(p_pairs[i].filename);
    }
    if (filenames.empty()) {
      std::string msg = "Requested observation number [" + on + "] " +
                        "does not exist in the list";
      throw iException::Message(iException::ProgrammerError, msg, "ObservationNumberList",
                                __LINE__);
    }
    return filenames;
  }


  //! The observation number of the entry at a position.
  std::string ObservationNumberList::ObservationNumber(int index) {
    return SerialNumberList::ObservationNumber(index);
  }


  //! The observation number of the entry of a file, by its expanded name.
  std::string ObservationNumberList::ObservationNumber(const std::string &filename) {
    std::string expanded = Orva::Filename(filename).Expanded();
    std::map<std::string, int>::const_iterator it = p_fileMap.find(expanded);
    if (it == p_fileMap.end()) {
      std::string msg = "Requested filename [" + expanded + "]" + "does not exist in the list";
      throw iException::Message(iException::ProgrammerError, msg, "ObservationNumberList",
                                __LINE__);
    }
    return p_pairs[it->second].observationNumber;
  }
}
