#include "ControlCubeGraphNode.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include <QStringList>

#include "ControlMeasure.h"
#include "ControlPoint.h"
#include "iException.h"

namespace Orva {
  namespace {
    /**
     * Whether the points hold the point. A point being connected is most
     * often the last one of its list; otherwise the list is compared eight
     * pointers at a time in 32-bit lanes (a pointer matches when both of its
     * halves do), without a branch per pointer.
     */
    bool holds(std::vector<ControlPoint *> const &points, ControlPoint *point) {
      size_t const n = points.size();
      if (n == 0) return false;
      if (points[n - 1] == point) return true;
      ControlPoint *const *data = points.data();
      size_t i = 0;
#if defined(__GNUC__) && !defined(__clang__)
      if (sizeof(ControlPoint *) == 8) {
        typedef std::uint32_t Lanes __attribute__((vector_size(16)));
        Lanes wanted;
        std::memcpy(&wanted, &point, 8);
        std::memcpy(reinterpret_cast<char *>(&wanted) + 8, &point, 8);
        Lanes const otherHalf = {1, 0, 3, 2};
        for (; i + 8 <= n; i += 8) {
          Lanes lanes[4];
          std::memcpy(lanes, data + i, sizeof(lanes));
          Lanes hit = {0, 0, 0, 0};
          for (Lanes const &two : lanes) {
            Lanes const equal = reinterpret_cast<Lanes>(two == wanted);
            hit |= equal & __builtin_shuffle(equal, otherHalf);
          }
          if (hit[0] | hit[1] | hit[2] | hit[3]) return true;
        }
      }
#endif
      for (; i < n; i++) {
        if (data[i] == point) return true;
      }
      return false;
    }
  }

  ControlCubeGraphNode::ControlCubeGraphNode(iString sn) : serialNumber(new iString(sn)) {
  }

  ControlCubeGraphNode::ControlCubeGraphNode(ControlCubeGraphNode const &other)
      : QObject(), serialNumber(new iString(*other.serialNumber)),
        measureSlot(other.measureSlot), measureList(other.measureList) {
  }

  ControlCubeGraphNode::~ControlCubeGraphNode() {
    delete serialNumber;
  }

  ControlCubeGraphNode &ControlCubeGraphNode::operator=(ControlCubeGraphNode other) {
    *serialNumber = *other.serialNumber;
    measureSlot = other.measureSlot;
    measureList = other.measureList;
    connections.clear();
    connectionIndex.clear();
    return *this;
  }

  QList<ControlMeasure *> ControlCubeGraphNode::getMeasures() const {
    QList<ControlMeasure *> result;
    result.reserve(measureSlot.size());
    for (auto const &entry : measureList) {
      if (entry.first) result.append(entry.second);
    }
    return result;
  }

  QList<ControlMeasure *> ControlCubeGraphNode::getValidMeasures() const {
    QList<ControlMeasure *> valid;
    for (auto const &entry : measureList) {
      if (entry.first && !entry.second->IsIgnored()) valid.append(entry.second);
    }
    return valid;
  }

  QList<ControlCubeGraphNode *> ControlCubeGraphNode::getAdjacentNodes() const {
    QList<ControlCubeGraphNode *> nodes;
    for (Connection const &connection : connections) nodes.append(connection.first);
    return nodes;
  }

  bool ControlCubeGraphNode::isConnected(ControlCubeGraphNode *other) const {
    return connectionIndex.contains(other);
  }

  ControlMeasure *ControlCubeGraphNode::getMeasure(ControlPoint *point) {
    return const_cast<ControlMeasure *>(
        static_cast<ControlCubeGraphNode const *>(this)->getMeasure(point));
  }

  ControlMeasure const *ControlCubeGraphNode::getMeasure(ControlPoint *point) const {
    auto it = measureSlot.constFind(point);
    if (it == measureSlot.constEnd()) {
      throw iException::Message(iException::ProgrammerError,
          "point [" + point->GetId() + "] not found in the ControlCubeGraphNode",
          __FILE__, __LINE__);
    }
    return measureList[it.value()].second;
  }

  void ControlCubeGraphNode::addMeasure(ControlMeasure *measure) {
    if (*measure->p_serialNumber != *serialNumber) {
      throw iException::Message(iException::UserError,
          "Attempted to add Control Measure with Cube Serial Number [" +
          measure->GetCubeSerialNumber() + "] does not match Serial Number [" +
          *serialNumber + "]", __FILE__, __LINE__);
    }
    measure->associatedCSN = this;
    ControlPoint *point = measure->Parent();
    auto it = measureSlot.constFind(point);
    if (it != measureSlot.constEnd()) {
      measureList[it.value()].second = measure;
    }
    else {
      measureSlot.insert(point, static_cast<int>(measureList.size()));
      measureList.emplace_back(point, measure);
    }
  }

  void ControlCubeGraphNode::removeMeasure(ControlMeasure *measure) {
    auto it = measureSlot.find(measure->Parent());
    if (it != measureSlot.end()) {
      measureList[it.value()] = std::pair<ControlPoint *, ControlMeasure *>(nullptr, nullptr);
      measureSlot.erase(it);
      if (measureList.size() > 32 && measureList.size() > 2 * size_t(measureSlot.size())) {
        compactMeasures();
      }
    }
    measure->associatedCSN = nullptr;
  }

  //! Squeezes the removed places out of measureList, keeping the order.
  void ControlCubeGraphNode::compactMeasures() {
    size_t n = 0;
    for (auto const &entry : measureList) {
      if (!entry.first) continue;
      measureSlot[entry.first] = static_cast<int>(n);
      measureList[n++] = entry;
    }
    measureList.resize(n);
  }

  /**
   * The entry of connections for a node: through the index when the entry is
   * the node's own, else the entry under the node's serial number (which may
   * belong to another node of that serial number), else end().
   */
  QMap<QString, ControlCubeGraphNode::Connection>::iterator
  ControlCubeGraphNode::findConnection(ControlCubeGraphNode *node) {
    auto indexed = connectionIndex.constFind(node);
    if (indexed != connectionIndex.constEnd()) return indexed.value();
    return connections.find(node->serialNumber->ToQt());
  }

  void ControlCubeGraphNode::addConnection(ControlCubeGraphNode *node, ControlPoint *point) {
    addConnection(node, point, true);
  }

  /**
   * Adds the connection; without search, for a point known to be in none of
   * this node's lists, the list is not searched for it. Every point counts
   * the list entries that hold it.
   */
  void ControlCubeGraphNode::addConnection(ControlCubeGraphNode *node, ControlPoint *point,
                                           bool search) {
    auto it = findConnection(node);
    if (it == connections.end()) {
      Connection connection;
      connection.first = node;
      connection.second.push_back(point);
      it = connections.insert(node->serialNumber->ToQt(), connection);
      connectionIndex.insert(node, it);
    }
    else if (!search || !holds(it->second, point)) {
      it->second.push_back(point);
    }
    else {
      return;
    }
    if (point) point->connectionEntries++;
  }

  void ControlCubeGraphNode::removeConnection(ControlCubeGraphNode *node, ControlPoint *point) {
    auto it = findConnection(node);
    if (it == connections.end() || it->first != node) return;
    auto found = std::find(it->second.begin(), it->second.end(), point);
    if (found == it->second.end()) return;
    it->second.erase(found);
    if (point) point->connectionEntries--;
    if (it->second.empty()) {
      connectionIndex.remove(node);
      connections.erase(it);
    }
  }

  QString ControlCubeGraphNode::connectionsToString() const {
    QStringList lines;
    for (Connection const &connection : connections) {
      QStringList ids;
      for (ControlPoint *point : connection.second) ids.append(point->GetId().ToQt());
      lines.append("    " + connection.first->getSerialNumber().ToQt() + " :  " +
                   ids.join(", "));
    }
    lines.sort(Qt::CaseSensitive);
    return lines.join("\n");
  }
}
