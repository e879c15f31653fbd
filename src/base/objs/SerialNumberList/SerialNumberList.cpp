#include "SerialNumberList.h"

#include "FileList.h"
#include "Filename.h"
#include "iException.h"
#include "iString.h"
#include "ObservationNumber.h"
#include "Progress.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
#include "SerialNumber.h"

namespace Orva {

  //! An empty list; with checkTarget every cube added must show one target.
  SerialNumberList::SerialNumberList(bool checkTarget) : p_checkTarget(checkTarget) {
  }


  /**
   * The cubes named in a list file, added in file order without falling back
   * to file names. Any failure (an unreadable list, a cube that cannot be
   * added, a cancellation) fails the whole construction.
   */
  SerialNumberList::SerialNumberList(const std::string &listfile, bool checkTarget,
                                     Progress *progress) : p_checkTarget(checkTarget) {
    try {
      FileList list(listfile);
      if (progress != NULL) {
        progress->SetText("Creating Orva 3 serial numbers from list file.");
        progress->SetMaximumSteps((int) list.size() + 1);
        progress->CheckStatus();
      }
      for (unsigned int i = 0; i < list.size(); i++) {
        Add(list[i]);
        if (progress != NULL) progress->CheckStatus();
      }
    }
    catch (iException &) {
      std::string msg = "Can't open or invalid file list [" + listfile + "]";
      throw iException::Message(iException::UserError, msg, "SerialNumberList", __LINE__);
    }
  }


  /**
   * The same for a list file named by a character string, which would
   * otherwise convert to the target-check flag and give an empty list.
   */
  SerialNumberList::SerialNumberList(const char *listfile, bool checkTarget, Progress *progress)
      : SerialNumberList(std::string(listfile), checkTarget, progress) {
  }


  SerialNumberList::~SerialNumberList() {
  }


  /**
   * Adds a cube by its file name. The label is read first (its errors reach
   * the caller as they are); a cube that fails a later check is rejected
   * with the cause kept in the error list, and the list stays as it was.
   */
  void SerialNumberList::Add(const std::string &filename, bool def2filename) {
    std::string expanded = Orva::Filename(filename).Expanded();
    Pvl label(expanded);
    PvlObject cubeObject = label.FindObject("OrvaCube");

    try {
      if (p_checkTarget) {
        PvlGroup targetGroup;
        if (cubeObject.HasGroup("Instrument")) {
          targetGroup = cubeObject.FindGroup("Instrument");
        }
        else if (!def2filename) {
          std::string msg = "Unable to find Instrument group in " + filename +
                            " for comparing target";
          throw iException::Message(iException::UserError, msg, "SerialNumberList", __LINE__);
        }
        else if (cubeObject.HasGroup("Mapping")) {
          targetGroup = cubeObject.FindGroup("Mapping");
        }
        else {
          std::string msg = "Unable to find Instrument or Mapping group in " + filename +
                            " for comparing target";
          throw iException::Message(iException::UserError, msg, "SerialNumberList", __LINE__);
        }

        std::string target = iString::UpCase(targetGroup.FindKeyword("TargetName")[0]);
        if (p_target.empty()) {
          p_target = target;
        }
        else if (p_target != target) {
          std::string msg = "Target name of [" + target + "] from file [" + filename +
                            "] does not match [" + p_target + "]";
          throw iException::Message(iException::UserError, msg, "SerialNumberList", __LINE__);
        }
      }

      std::string sn = Orva::SerialNumber::Compose(label, def2filename);
      std::string on = Orva::ObservationNumber::Compose(label, def2filename);

      if (sn == "Unknown") {
        std::string msg = "Invalid serial number [Unknown] from file [" + filename + "]";
        throw iException::Message(iException::UserError, msg, "SerialNumberList", __LINE__);
      }

      std::map<std::string, int>::const_iterator listed = p_serialMap.find(sn);
      if (listed != p_serialMap.end()) {
        std::string msg = "Duplicate, serial number [" + sn + "] from files [" +
                          p_pairs[listed->second].filename + "] and [" + filename + "].";
        throw iException::Message(iException::UserError, msg, "SerialNumberList", __LINE__);
      }

      Pair pair;
      pair.filename = expanded;
      pair.serialNumber = sn;
      pair.observationNumber = on;
      p_pairs.push_back(pair);

      int position = (int) p_pairs.size() - 1;
      p_serialMap.insert(std::make_pair(sn, position));
      p_fileMap.insert(std::make_pair(expanded, position));
    }
    catch (iException &) {
      std::string msg = "File [" + expanded + "] can not be added to serial number list";
      throw iException::Message(iException::UserError, msg, "SerialNumberList", __LINE__);
    }
  }


  /**
   * Removes the entry of a serial number; the entries after it move down
   * one position.
   */
  void SerialNumberList::Delete(const std::string &sn) {
    int index = SerialNumberIndex(sn);
    std::string filename = p_pairs[index].filename;

    p_pairs.erase(p_pairs.begin() + index);
    p_serialMap.erase(sn);
    p_fileMap.erase(filename);

    for (std::map<std::string, int>::iterator it = p_serialMap.begin();
         it != p_serialMap.end(); ++it) {
      if (it->second > index) it->second--;
    }
    for (std::map<std::string, int>::iterator it = p_fileMap.begin();
         it != p_fileMap.end(); ++it) {
      if (it->second > index) it->second--;
    }
  }


  bool SerialNumberList::HasSerialNumber(const std::string &sn) const {
    return p_serialMap.find(sn) != p_serialMap.end();
  }


  bool SerialNumberList::HasSerialNumber(QString sn) const {
    return HasSerialNumber(std::string(sn.toLatin1().constData()));
  }


  bool SerialNumberList::HasSerialNumber(const char *sn) const {
    return HasSerialNumber(std::string(sn));
  }


  int SerialNumberList::Size() const {
    return (int) p_pairs.size();
  }


  //! The position of a serial number.
  int SerialNumberList::SerialNumberIndex(const std::string &sn) const {
    std::map<std::string, int>::const_iterator it = p_serialMap.find(sn);
    if (it == p_serialMap.end()) {
      std::string msg = "Requested serial number [" + sn + "] " + "does not exist in the list";
      throw iException::Message(iException::ProgrammerError, msg, "SerialNumberList", __LINE__);
    }
    return it->second;
  }


  //! The expanded file name listed for a serial number.
  std::string SerialNumberList::Filename(const std::string &sn) const {
    return p_pairs[SerialNumberIndex(sn)].filename;
  }


  //! The position of a file, looked up by its expanded name.
  int SerialNumberList::FilenameIndex(const std::string &filename) const {
    std::string expanded = Orva::Filename(filename).Expanded();
    std::map<std::string, int>::const_iterator it = p_fileMap.find(expanded);
    if (it == p_fileMap.end()) {
      std::string msg = "Requested filename [" + expanded + "]" + "does not exist in the list";
      throw iException::Message(iException::ProgrammerError, msg, "SerialNumberList", __LINE__);
    }
    return it->second;
  }


  //! The serial number listed for a file.
  std::string SerialNumberList::SerialNumber(const std::string &filename) const {
    return p_pairs[FilenameIndex(filename)].serialNumber;
  }


  std::string SerialNumberList::Filename(int index) const {
    checkIndex(index);
    return p_pairs[index].filename;
  }


  std::string SerialNumberList::SerialNumber(int index) const {
    checkIndex(index);
    return p_pairs[index].serialNumber;
  }


  std::string SerialNumberList::ObservationNumber(int index) const {
    checkIndex(index);
    return p_pairs[index].observationNumber;
  }


  /**
   * The serial numbers of the entries whose observation number equals on
   * exactly, in list order; an error when there are none.
   */
  std::vector<std::string> SerialNumberList::PossibleSerialNumbers(const std::string &on) const {
    std::vector<std::string> serials;
    for (unsigned int i = 0; i < p_pairs.size(); i++) {
      if (p_pairs[i].observationNumber == on) serials.push_back(p_pairs[i].serialNumber);
    }
    if (serials.empty()) {
      std::string msg = "Requested observation number [" + on + "] " +
                        "does not exist in the list";
      throw iException::Message(iException::ProgrammerError, msg, "SerialNumberList", __LINE__);
    }
    return serials;
  }


  //! Fails for a position outside the list.
  void SerialNumberList::checkIndex(int index) const {
    if (index < 0 || index >= Size()) {
      std::string msg = "Index [" + iString(index) + "] is invalid";
      throw iException::Message(iException::ProgrammerError, msg, "SerialNumberList", __LINE__);
    }
  }
}
