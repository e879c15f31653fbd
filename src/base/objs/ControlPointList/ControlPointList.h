#ifndef ControlPointList_h
#define ControlPointList_h

#include <string>

#include <QBitArray>
#include <QStringList>

namespace Orva {
  class Filename;
  class Pvl;

  /**
   * The control point ids of a list file, sorted by character codes, each
   * with a flag that records whether a program asked for it and found it.
   * Duplicate ids stay in the list; only the first copy can be found.
   */
  class ControlPointList {
    public:
      ControlPointList(Filename const &listFile);
      virtual ~ControlPointList();

      int Size() const;
      bool HasControlPoint(std::string const &pointId);
      int ControlPointIndex(std::string const &pointId);
      std::string ControlPointId(int index);
      void RegisterStatistics(Pvl &stats);

    private:
      QStringList p_ids;     //!< ids of the file, sorted
      QBitArray p_found;     //!< found flag of the id at the same position
  };
}

#endif
