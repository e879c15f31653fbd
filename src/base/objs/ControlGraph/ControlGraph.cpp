/*
 * Turns a control network into a graph of cubes and splits it into islands, groups of cubes with
 * no tie between them. The constructor does all the work: it numbers the serial numbers, records
 * for each number the adjacent cubes and measure statistics, then searches that graph for islands.
 * The query methods here read only these stored tables, so they show the network as it was at
 * construction. Cubes are handled by index internally, and the two hashes translate between index
 * and serial number.
 */
#include "ControlGraph.h"

#include <QQueue>

#include "ControlMeasure.h"
#include "ControlNet.h"
#include "ControlPoint.h"
#include "iException.h"
#include "iString.h"

namespace Orva {
  namespace {
    // The caller passes its own __LINE__, so the error names the place of the throw and not this
    // helper. Throwing the returned reference copies the exception.
    iException &programmerError(std::string const &message, int line) {
      return iException::Message(iException::ProgrammerError, message, "ControlGraph.cpp", line);
    }
  }

  ControlGraph::ControlGraph(ControlNet *controlNet) {
    cnet = controlNet;
    cubeIdToIndexHash = new QHash<QString, int>;
    cubeIndexToIdHash = new QHash<int, QString>;
    graph = new QMap<int, QPair<AdjacentCubeList, GroupedStatistics>>;
    islands = new QList<QList<int>>;
    // Room for one cube per five points, and at least 1: 1000 points reserve 200, 3 points reserve
    // 1. It is only a starting size; the hashes grow past it.
    int room = std::max(1, cnet->GetNumPoints() / 5);
    cubeIdToIndexHash->reserve(room);
    cubeIndexToIdHash->reserve(room);
    // The order matters: the island search needs every cube indexed and every tie recorded.
    HashCubesAndPopulateGraph();
    CalculateIslands();
    // CalculateIslands clears a single island, so an empty list means connected. A network that
    // yields no cubes also counts as connected.
    connected = islands->isEmpty();
  }

  // Each graph gets its own four containers, because the destructor deletes them; only the network
  // pointer is shared.
  ControlGraph::ControlGraph(ControlGraph const &other) {
    cnet = other.cnet;
    cubeIdToIndexHash = new QHash<QString, int>(*other.cubeIdToIndexHash);
    cubeIndexToIdHash = new QHash<int, QString>(*other.cubeIndexToIdHash);
    graph = new QMap<int, QPair<AdjacentCubeList, GroupedStatistics>>(*other.graph);
    connected = other.connected;
    islands = new QList<QList<int>>(*other.islands);
  }

  // The network is not owned and stays alive.
  ControlGraph::~ControlGraph() {
    delete cubeIdToIndexHash;
    delete cubeIndexToIdHash;
    delete graph;
    delete islands;
  }

  // Assigns into the containers this graph already has, so no pointer changes hands and nothing
  // has to be freed.
  ControlGraph &ControlGraph::operator=(ControlGraph const &other) {
    if (this == &other) return *this;
    cnet = other.cnet;
    *cubeIdToIndexHash = *other.cubeIdToIndexHash;
    *cubeIndexToIdHash = *other.cubeIndexToIdHash;
    *graph = *other.graph;
    connected = other.connected;
    *islands = *other.islands;
    return *this;
  }

  //! The index of a serial number, given the next free index when it has none.
  int ControlGraph::indexOf(QString const &serialNumber) {
    QHash<QString, int>::const_iterator found = cubeIdToIndexHash->constFind(serialNumber);
    if (found != cubeIdToIndexHash->constEnd()) return found.value();
    // Entries are never removed while the graph is built, so the size is the next free index and
    // the indices run from 0 without gaps, as CalculateIslands expects. Serial numbers X, Y, X
    // give 0, 1, 0. The size must be read before the insert.
    int index = cubeIdToIndexHash->size();
    cubeIdToIndexHash->insert(serialNumber, index);
    cubeIndexToIdHash->insert(index, serialNumber);
    return index;
  }

  /**
   * Indexes the cubes of the points that are not ignored and ties every two
   * measures of a point in both directions; a node also gathers the
   * statistics of the measures on its cube once it exists.
   */
  void ControlGraph::HashCubesAndPopulateGraph() {
    QVector<iString> const dataNames = ControlMeasure::GetMeasureDataNames();
    for (int p = 0; p < cnet->GetNumPoints(); p++) {
      ControlPoint const *point = cnet->GetPoint(p);
      if (point->IsIgnored()) continue;
      for (int j = 0; j < point->GetNumMeasures(); j++) {
        ControlMeasure const *measure = point->GetMeasure(j);
        int cube = indexOf(measure->GetCubeSerialNumber().ToQt());
        // A point with measures on A, B and C stores B and C under A, A and C under B, and A and B
        // under C: six entries. Each holds the point's index and the index of the measure on the
        // adjacent cube, not on the cube itself.
        for (int k = 0; k < point->GetNumMeasures(); k++) {
          if (k == j) continue;
          int other = indexOf(point->GetMeasure(k)->GetCubeSerialNumber().ToQt());
          auto node = graph->find(cube);
          if (node == graph->end()) {
            graph->insert(cube, qMakePair(AdjacentCubeList(other, p, k), GroupedStatistics()));
          }
          else {
            node->first.AddConnection(other, p, k);
          }
        }
        // Looked up again after the inner loop, since that loop may just have created the node. A
        // point's only measure therefore counts only if an earlier point has already tied its
        // cube.
        auto node = graph->find(cube);
        if (node != graph->end()) {
          for (iString const &name : dataNames) {
            node->second.AddStatistic(name.ToQt(), measure->GetMeasureData(name));
          }
        }
      }
    }
  }

  /**
   * Breadth-first search from the lowest index not yet on an island. A cube
   * that has an index but no node (met only in single-measure points) has no
   * neighbours and forms an island of its own. One island means none.
   */
  void ControlGraph::CalculateIslands() {
    // Holds the cubes not yet placed on an island, true once the current search has reached them.
    // The map is sorted, so begin() is the lowest index left.
    QMap<int, bool> visited;
    for (int i = 0; i < cubeIdToIndexHash->size(); i++) visited.insert(i, false);

    islands->clear();
    while (!visited.isEmpty()) {
      islands->append(QList<int>());
      QQueue<int> queue;
      visited.begin().value() = true;
      queue.enqueue(visited.begin().key());
      while (!queue.isEmpty()) {
        auto node = graph->constFind(queue.dequeue());
        if (node == graph->constEnd()) continue;
        for (int adjacent : node->first.GetAdjacentCubes()) {
          auto entry = visited.find(adjacent);
          // Marking a cube when it is queued, not when it is taken out, keeps it from being queued
          // twice and ends the search on cycles.
          if (entry != visited.end() && !entry.value()) {
            entry.value() = true;
            queue.enqueue(adjacent);
          }
        }
      }
      QList<int> &island = islands->last();
      // Moves the reached cubes out of the map in ascending order; erase returns the next entry,
      // so the loop must not advance as well. With ties 0-2 and 1-3, the first round yields 0, 2
      // and leaves 1 and 3 for the second.
      for (auto it = visited.begin(); it != visited.end();) {
        if (it.value()) {
          island.append(it.key());
          it = visited.erase(it);
        }
        else {
          ++it;
        }
      }
    }
    if (islands->size() == 1) islands->clear();
  }

  bool ControlGraph::IsConnected() const {
    return connected;
  }

  // Gives 0 for a connected graph, whose single island was cleared, and otherwise at least 2.
  int ControlGraph::GetIslandCount() const {
    return islands->size();
  }

  //! The serial numbers of an island's cubes in index order.
  QVector<QString> ControlGraph::GetCubesOnIsland(int const &island) const {
    // Tested first because the list is empty here; the range named in the next message then always
    // covers at least two islands.
    if (connected) {
      throw programmerError("\n\nGetCubesOnIsland called on connected graph with no islands!!!\n\n",
                            __LINE__);
    }
    if (island < 0 || island >= islands->size()) {
      throw programmerError("\n\nA list of cubes was requested from island " + iString(island) +
                            "\nbut that island does not exist!!!\n\nThere are " +
                            iString(islands->size()) + " islands numbered from 0 to " +
                            iString(islands->size() - 1) + "\n\n", __LINE__);
    }
    QVector<QString> serials;
    for (int index : islands->at(island)) serials.append(cubeIndexToIdHash->value(index));
    return serials;
  }

  // The serial numbers come in the hash's own order, not by index, so callers must not rely on
  // their positions.
  QVector<QString> ControlGraph::GetCubeList() const {
    QVector<QString> serials;
    for (QString const &serial : cubeIdToIndexHash->keys()) serials.append(serial);
    return serials;
  }

  /**
   * The statistics of a cube's measures; empty for a cube that was indexed
   * but tied to no other cube.
   */
  GroupedStatistics const &ControlGraph::GetMeasureStats(QString const &serialNumber) const {
    QHash<QString, int>::const_iterator index = cubeIdToIndexHash->constFind(serialNumber);
    if (index == cubeIdToIndexHash->constEnd()) {
      throw programmerError("Serial number [" + serialNumber.toStdString() +
                            "] is not a cube of the control graph", __LINE__);
    }
    auto node = graph->constFind(index.value());
    if (node == graph->constEnd()) {
      // Static because a reference is returned and must outlive the call; all cubes without a node
      // share this one empty object.
      static GroupedStatistics const none;
      return none;
    }
    // Refers into the graph's own map, so it must not be kept after this graph is destroyed or
    // assigned to.
    return node->second;
  }

  ControlGraph::AdjacentCubeList::AdjacentCubeList(int &cubeIndex, int &pointIndex,
                                                   int &measureIndex) {
    connections = new QMap<int, QList<QPair<int, int>>>;
    AddConnection(cubeIndex, pointIndex, measureIndex);
  }

  // The lists are stored by value in the graph's map and copied along with it, so each needs its
  // own map; a shared pointer would be deleted twice.
  ControlGraph::AdjacentCubeList::AdjacentCubeList(AdjacentCubeList const &other) {
    connections = new QMap<int, QList<QPair<int, int>>>(*other.connections);
  }

  ControlGraph::AdjacentCubeList::~AdjacentCubeList() {
    delete connections;
  }

  ControlGraph::AdjacentCubeList &
  ControlGraph::AdjacentCubeList::operator=(AdjacentCubeList const &other) {
    if (this != &other) *connections = *other.connections;
    return *this;
  }

  void ControlGraph::AdjacentCubeList::AddConnection(int &cubeIndex, int &pointIndex,
                                                     int &measureIndex) {
    (*connections)[cubeIndex].append(qMakePair(pointIndex, measureIndex));
  }

  // Each neighbour appears once, in ascending index order, however many points tie it, because the
  // points are gathered in one list under its key.
  QVector<int> ControlGraph::AdjacentCubeList::GetAdjacentCubes() const {
    return connections->keys().toVector();
  }
}
