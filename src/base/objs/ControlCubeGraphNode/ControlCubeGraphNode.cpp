#include "ControlCubeGraphNode.h"

#include <cstdint>

#include <QStringList>

#include "ControlMeasure.h"
#include "ControlPoint.h"
#include "iException.h"

namespace Orva {
  namespace {
    //! The mark of an erased point in a PointSet's table.
    ControlPoint *const kErased = reinterpret_cast<ControlPoint *>(std::uintptr_t(1));

    size_t slotOf(ControlPoint *point, size_t mask) {
      std::uintptr_t bits = reinterpret_cast<std::uintptr_t>(point);
      bits ^= bits >> 17;
      bits *= 0x9E3779B97F4A7C15ull;
      return static_cast<size_t>(bits >> 20) & mask;
    }
  }

  //! The place of the point in the table, or of the empty place where it would go.
  size_t ControlCubeGraphNode::PointSet::find(ControlPoint *point) const {
    size_t const mask = table.size() - 1;
    size_t at = slotOf(point, mask);
    size_t tombstone = table.size();
    while (table[at] != nullptr) {
      if (table[at] == point) return at;
      if (table[at] == kErased && tombstone == table.size()) tombstone = at;
      at = (at + 1) & mask;
    }
    return tombstone != table.size() ? tombstone : at;
  }

  void ControlCubeGraphNode::PointSet::grow() {
    std::vector<ControlPoint *> old;
    old.swap(table);
    size_t live = 0;
    for (ControlPoint *point : old) {
      if (point && point != kErased) live++;
    }
    size_t size = 8;
    while (size < live * 4) size *= 2;
    table.assign(size, nullptr);
    used = 0;
    for (ControlPoint *point : old) {
      if (!point || point == kErased) continue;
      table[find(point)] = point;
      used++;
    }
  }

  //! Adds the point; false when it is in the set already.
  bool ControlCubeGraphNode::PointSet::insert(ControlPoint *point) {
    if ((used + 1) * 2 > table.size()) grow();
    size_t const at = find(point);
    if (table[at] == point) return false;
    if (table[at] == nullptr) used++;
    table[at] = point;
    return true;
  }

  //! Removes the point; false when it was not in the set.
  bool ControlCubeGraphNode::PointSet::erase(ControlPoint *point) {
    if (table.empty()) return false;
    size_t const at = find(point);
    if (table[at] != point) return false;
    table[at] = kErased;
    return true;
  }

  ControlCubeGraphNode::Connection::Connection(ControlCubeGraphNode *node, ControlPoint *point)
      : first(node) {
    second.append(point);
    members.insert(point);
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
      if (measureList.size() > 32 && measureList.size() > 2 * measureSlot.size()) {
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
    auto it = findConnection(node);
    if (it == connections.end()) {
      it = connections.insert(node->serialNumber->ToQt(), Connection(node, point));
      connectionIndex.insert(node, it);
    }
    else if (it->members.insert(point)) {
      it->second.append(point);
    }
  }

  void ControlCubeGraphNode::removeConnection(ControlCubeGraphNode *node, ControlPoint *point) {
    auto it = findConnection(node);
    if (it == connections.end() || it->first != node) return;
    if (it->members.erase(point) && it->second.removeOne(point) && it->second.isEmpty()) {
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
