#ifndef ControlGraph_h
#define ControlGraph_h

#include <QHash>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QVector>

#include "GroupedStatistics.h"

namespace Orva {
  class ControlNet;

  /**
   * A snapshot of which cubes of a control network are tied together by its
   * points that are not ignored: each cube gets an index in the order it is
   * first met, each cube's node lists its neighbours (through which point and
   * measure) and the statistics of its measures, and the cubes are split into
   * islands that share no point with each other.
   */
  class ControlGraph {
    public:
      //! The cubes adjacent to one cube, with every (point, measure) tie to each.
      class AdjacentCubeList {
        public:
          AdjacentCubeList(int &cubeIndex, int &pointIndex, int &measureIndex);
          AdjacentCubeList(AdjacentCubeList const &other);
          ~AdjacentCubeList();
          AdjacentCubeList &operator=(AdjacentCubeList const &other);

          void AddConnection(int &cubeIndex, int &pointIndex, int &measureIndex);
          QVector<int> GetAdjacentCubes() const;

        private:
          QMap<int, QList<QPair<int, int>>> *connections;
      };

      ControlGraph(ControlNet *controlNet);
      ControlGraph(ControlGraph const &other);
      ~ControlGraph();
      ControlGraph &operator=(ControlGraph const &other);

      bool IsConnected() const;
      int GetIslandCount() const;
      QVector<QString> GetCubesOnIsland(int const &island) const;
      QVector<QString> GetCubeList() const;
      GroupedStatistics const &GetMeasureStats(QString const &serialNumber) const;

    private:
      void HashCubesAndPopulateGraph();
      void CalculateIslands();
      int indexOf(QString const &serialNumber);

      ControlNet *cnet;                                  //!< not owned
      QHash<QString, int> *cubeIdToIndexHash;
      QHash<int, QString> *cubeIndexToIdHash;
      QMap<int, QPair<AdjacentCubeList, GroupedStatistics>> *graph;
      bool connected;
      QList<QList<int>> *islands;
  };
}

#endif
