/*
 * Loads the ids of a list file into a sorted string list and keeps a bit array of the same length
 * beside it. Lookups by id set the bit at the id's position, reading by index leaves the bits
 * alone, and the statistics are computed from the bits, so they reflect the lookups made up to
 * that call.
 */
#include "ControlPointList.h"

#include "FileList.h"
#include "Filename.h"
#include "iException.h"
#include "iString.h"
#include "Pvl.h"
#include "PvlKeyword.h"

namespace Orva {
  ControlPointList::ControlPointList(Filename const &listFile) {
    std::string name = listFile.Expanded();
    try {
      FileList list(name);
      for (std::string const &id : list) p_ids << QString::fromStdString(id);
      // Sorting has to come before the first lookup, because a flag belongs to a position, not to
      // an id.
      p_ids.sort();
      // The bits added by the resize start as false, so no id counts as found yet.
      p_found.resize(p_ids.size());
    }
    catch (iException &) {
      throw iException::Message(iException::UserError,
                                "Can't open or invalid file list [" + name + "]",
                                "ControlPointList.cpp", __LINE__);
    }
  }

  ControlPointList::~ControlPointList() {
  }

  int ControlPointList::Size() const {
    return p_ids.size();
  }

  //! Whether the id is listed; a listed id is recorded as found.
  bool ControlPointList::HasControlPoint(std::string const &pointId) {
    int index = p_ids.indexOf(QString::fromStdString(pointId));
    if (index < 0) return false;
    p_found.setBit(index);
    return true;
  }

  //! The position of a listed id, which is recorded as found.
  int ControlPointList::ControlPointIndex(std::string const &pointId) {
    if (!HasControlPoint(pointId)) {
      throw iException::Message(iException::ProgrammerError,
                                "Requested control point id [" + pointId + "] " +
                                "does not exist in the list",
                                "ControlPointList.cpp", __LINE__);
    }
    // The search returns the first match, the same position whose flag was just set, even when the
    // id is listed twice.
    return p_ids.indexOf(QString::fromStdString(pointId));
  }

  std::string ControlPointList::ControlPointId(int index) {
    // With an empty list every index is refused, 0 included.
    if (index < 0 || index >= Size()) {
      throw iException::Message(iException::ProgrammerError,
                                "Index [" + iString(index) + "] is invalid",
                                "ControlPointList.cpp", __LINE__);
    }
    return p_ids[index].toStdString();
  }

  //! Appends how many listed ids were found and which were not.
  void ControlPointList::RegisterStatistics(Pvl &stats) {
    // Counts set bits, not requests, so asking for one id repeatedly adds 1.
    int valid = p_found.count(true);
    QStringList invalidIds;
    for (int i = 0; i < p_ids.size(); i++) {
      if (!p_found.testBit(i)) invalidIds << p_ids[i];
    }
    stats.AddKeyword(PvlKeyword("TotalPoints", iString(Size())));
    stats.AddKeyword(PvlKeyword("ValidPoints", iString(valid)));
    stats.AddKeyword(PvlKeyword("InvalidPoints", iString(Size() - valid)));
    stats.AddKeyword(PvlKeyword("InvalidPointIds", invalidIds.join(", ").toStdString()));
  }
}
