#include "ControlCubeGraphNode.h"

#include <algorithm>
#include <cstdint>

#include <QStringList>

#include "ControlMeasure.h"
#include "ControlPoint.h"
#include "iException.h"

namespace Orva {
  namespace {
    /**
     * What a connection list holds in the place of a point taken out: no
     * point's address (nor null, which the lists may hold), and never
     * dereferenced.
     */
    ControlPoint *const removedMark = reinterpret_cast<ControlPoint *>(std::uintptr_t(1));
  }

  /**
   * The place of the point in the list, or -1. While the ordinals rise, the
   * point can only be at the place of its own ordinal: the search starts
   * where that ordinal lies between the first and the last, as it would if
   * they were spread evenly, and doubles its steps from there to close in on
   * the place, so that it reads a few places of a long list. Otherwise every
   * place is compared.
   */
  int ControlCubeGraphNode::placeOf(Connection const &connection, ControlPoint *point) {
    std::vector<Tie> const &ties = connection.ties;
    size_t const n = ties.size();
    if (!connection.ordered || !point || point->networkOrdinal == 0) {
      for (size_t i = n; i-- > 0;) {
        if (ties[i].point == point) return static_cast<int>(i);
      }
      return -1;
    }
    unsigned int const ordinal = point->networkOrdinal;
    if (n == 0 || ordinal < connection.low || ordinal > connection.high) return -1;
    size_t const guess =
        connection.high == connection.low
            ? 0
            : static_cast<size_t>(static_cast<unsigned long long>(ordinal - connection.low) *
                                  (n - 1) / (connection.high - connection.low));
    // The first place whose ordinal is not below the point's lies in [lo, hi).
    size_t lo = 0, hi = n;
    if (ties[guess].ordinal < ordinal) {
      lo = guess + 1;
      for (size_t step = 1; guess + step < n; step *= 2) {
        if (ties[guess + step].ordinal >= ordinal) {
          hi = guess + step + 1;
          break;
        }
        lo = guess + step + 1;
      }
    }
    else {
      hi = guess + 1;
      for (size_t step = 1; step <= guess; step *= 2) {
        if (ties[guess - step].ordinal < ordinal) {
          lo = guess - step + 1;
          break;
        }
        hi = guess - step + 1;
      }
    }
    auto at = std::lower_bound(ties.begin() + lo, ties.begin() + hi, ordinal,
                               [](Tie const &tie, unsigned int value) {
                                 return tie.ordinal < value;
                               });
    if (at == ties.end() || at->ordinal != ordinal || at->point != point) return -1;
    return static_cast<int>(at - ties.begin());
  }

  void ControlCubeGraphNode::append(Connection &connection, ControlPoint *point) {
    unsigned int const ordinal = point ? point->networkOrdinal : 0;
    if (ordinal == 0 || (!connection.ties.empty() && ordinal <= connection.high)) {
      connection.ordered = false;
    }
    if (connection.ties.empty()) connection.low = ordinal;
    connection.high = ordinal;
    connection.ties.push_back(Tie{point, ordinal});
    connection.live++;
  }

  //! Drops the places of removed points, keeping the order; the ordinals may rise again.
  void ControlCubeGraphNode::squeeze(Connection &connection) {
    std::vector<Tie> &ties = connection.ties;
    size_t n = 0;
    bool ordered = true;
    for (Tie const &tie : ties) {
      if (tie.point == removedMark) continue;
      if (tie.ordinal == 0 || (n > 0 && tie.ordinal <= ties[n - 1].ordinal)) ordered = false;
      ties[n++] = tie;
    }
    ties.resize(n);
    connection.ordered = ordered;
    connection.low = n > 0 ? ties.front().ordinal : 0;
    connection.high = n > 0 ? ties.back().ordinal : 0;
  }

  size_t ControlCubeGraphNode::SlotTable::home(ControlPoint *point) const {
    unsigned long long const key = static_cast<unsigned long long>(
        reinterpret_cast<std::uintptr_t>(point) >> 4);
    return static_cast<size_t>((key * 0x9E3779B97F4A7C15ULL) >> 32) & (entries.size() - 1);
  }

  int const *ControlCubeGraphNode::SlotTable::find(ControlPoint *point) const {
    if (!point) return hasNull ? &nullSlot : nullptr;
    if (entries.empty()) return nullptr;
    size_t const mask = entries.size() - 1;
    for (size_t at = home(point);; at = (at + 1) & mask) {
      Entry const &entry = entries[at];
      if (entry.point == point) return &entry.slot;
      if (!entry.point) return nullptr;
    }
  }

  int &ControlCubeGraphNode::SlotTable::insert(ControlPoint *point, bool &added) {
    if (!point) {
      added = !hasNull;
      if (added) nullSlot = 0;
      hasNull = true;
      return nullSlot;
    }
    // At most three quarters of the entries are taken.
    if (4 * (static_cast<size_t>(count) + 1) > 3 * entries.size()) grow();
    size_t const mask = entries.size() - 1;
    size_t at = home(point);
    for (; entries[at].point; at = (at + 1) & mask) {
      if (entries[at].point == point) {
        added = false;
        return entries[at].slot;
      }
    }
    added = true;
    count++;
    entries[at] = Entry{point, 0};
    return entries[at].slot;
  }

  void ControlCubeGraphNode::SlotTable::erase(ControlPoint *point) {
    if (!point) {
      hasNull = false;
      return;
    }
    if (entries.empty()) return;
    size_t const mask = entries.size() - 1;
    size_t at = home(point);
    for (; entries[at].point != point; at = (at + 1) & mask) {
      if (!entries[at].point) return;
    }
    // Moves back each later entry of the run that may stand in the freed place.
    size_t free = at;
    for (size_t next = (at + 1) & mask; entries[next].point; next = (next + 1) & mask) {
      size_t const wanted = home(entries[next].point);
      // The entry stays when its home lies cyclically in (free, next].
      bool const stays = free <= next ? (free < wanted && wanted <= next)
                                      : (free < wanted || wanted <= next);
      if (stays) continue;
      entries[free] = entries[next];
      free = next;
    }
    entries[free] = Entry{nullptr, 0};
    count--;
  }

  void ControlCubeGraphNode::SlotTable::grow() {
    std::vector<Entry> old;
    old.swap(entries);
    entries.assign(old.empty() ? 16 : 2 * old.size(), Entry{nullptr, 0});
    size_t const mask = entries.size() - 1;
    for (Entry const &entry : old) {
      if (!entry.point) continue;
      size_t at = home(entry.point);
      while (entries[at].point) at = (at + 1) & mask;
      entries[at] = entry;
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
    int const *slot = measureSlot.find(point);
    if (!slot) {
      throw iException::Message(iException::ProgrammerError,
          "point [" + point->GetId() + "] not found in the ControlCubeGraphNode",
          __FILE__, __LINE__);
    }
    return measureList[*slot].second;
  }

  void ControlCubeGraphNode::addMeasure(ControlMeasure *measure) {
    if (measure->p_serialNumber != *serialNumber) {
      throw iException::Message(iException::UserError,
          "Attempted to add Control Measure with Cube Serial Number [" +
          measure->GetCubeSerialNumber() + "] does not match Serial Number [" +
          *serialNumber + "]", __FILE__, __LINE__);
    }
    measure->associatedCSN = this;
    ControlPoint *point = measure->Parent();
    // One search: a new point's place is made here and filled below.
    bool added = false;
    int &slot = measureSlot.insert(point, added);
    if (!added) {
      measureList[slot].second = measure;
    }
    else {
      slot = static_cast<int>(measureList.size());
      measureList.emplace_back(point, measure);
    }
  }

  void ControlCubeGraphNode::removeMeasure(ControlMeasure *measure) {
    int const *slot = measureSlot.find(measure->Parent());
    if (slot) {
      measureList[*slot] = std::pair<ControlPoint *, ControlMeasure *>(nullptr, nullptr);
      measureSlot.erase(measure->Parent());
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
      bool added = false;
      measureSlot.insert(entry.first, added) = static_cast<int>(n);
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
      append(connection, point);
      it = connections.insert(node->serialNumber->ToQt(), connection);
      connectionIndex.insert(node, it);
    }
    else {
      if (search && placeOf(*it, point) >= 0) return;
      append(*it, point);
    }
    if (point) point->connectionEntries++;
  }

  void ControlCubeGraphNode::removeConnection(ControlCubeGraphNode *node, ControlPoint *point) {
    auto it = findConnection(node);
    if (it == connections.end() || it->first != node) return;
    int const place = placeOf(*it, point);
    if (place < 0) return;
    it->ties[place].point = removedMark;
    it->live--;
    if (point) point->connectionEntries--;
    if (it->live == 0) {
      connectionIndex.remove(node);
      connections.erase(it);
    }
    else if (it->ties.size() > 32 && it->ties.size() > 2 * size_t(it->live)) {
      squeeze(*it);
    }
  }

  QString ControlCubeGraphNode::connectionsToString() const {
    QStringList lines;
    for (Connection const &connection : connections) {
      QStringList ids;
      for (Tie const &tie : connection.ties) {
        if (tie.point != removedMark) ids.append(tie.point->GetId().ToQt());
      }
      lines.append("    " + connection.first->getSerialNumber().ToQt() + " :  " +
                   ids.join(", "));
    }
    lines.sort(Qt::CaseSensitive);
    return lines.join("\n");
  }
}
