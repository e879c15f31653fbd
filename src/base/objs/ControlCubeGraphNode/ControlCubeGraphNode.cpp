#include "ControlCubeGraphNode.h"

#include <QStringList>

#include "ControlMeasure.h"
#include "ControlPoint.h"
#include "iException.h"

namespace Orva {
  ControlCubeGraphNode::ControlCubeGraphNode(iString sn)
      : serialNumber(new iString(sn)), nextSequence(0) {
  }

  ControlCubeGraphNode::ControlCubeGraphNode(ControlCubeGraphNode const &other)
      : QObject(), serialNumber(new iString(*other.serialNumber)),
        measureOrder(other.measureOrder), measures(other.measures),
        nextSequence(other.nextSequence) {
  }

  ControlCubeGraphNode::~ControlCubeGraphNode() {
    delete serialNumber;
  }

  ControlCubeGraphNode &ControlCubeGraphNode::operator=(ControlCubeGraphNode other) {
    *serialNumber = *other.serialNumber;
    measureOrder = other.measureOrder;
    measures = other.measures;
    nextSequence = other.nextSequence;
    connections.clear();
    connectionIndex.clear();
    return *this;
  }

  QList<ControlMeasure *> ControlCubeGraphNode::getMeasures() const {
    return measures.values();
  }

  QList<ControlMeasure *> ControlCubeGraphNode::getValidMeasures() const {
    QList<ControlMeasure *> valid;
    for (ControlMeasure *measure : measures) {
      if (!measure->IsIgnored()) valid.append(measure);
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
    auto it = measureOrder.constFind(point);
    if (it == measureOrder.constEnd()) {
      throw iException::Message(iException::ProgrammerError,
          "point [" + point->GetId() + "] not found in the ControlCubeGraphNode",
          __FILE__, __LINE__);
    }
    return measures.value(it.value());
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
    auto it = measureOrder.constFind(point);
    if (it != measureOrder.constEnd()) {
      measures[it.value()] = measure;
    }
    else {
      measureOrder.insert(point, nextSequence);
      measures.insert(nextSequence, measure);
      nextSequence++;
    }
  }

  void ControlCubeGraphNode::removeMeasure(ControlMeasure *measure) {
    auto it = measureOrder.find(measure->Parent());
    if (it != measureOrder.end()) {
      measures.remove(it.value());
      measureOrder.erase(it);
    }
    measure->associatedCSN = nullptr;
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
      it = connections.insert(node->serialNumber->ToQt(),
                              Connection(node, QList<ControlPoint *>() << point));
      connectionIndex.insert(node, it);
    }
    else if (it->second.isEmpty() || it->second.last() != point) {
      // A point is added to its connections one cube after another, so a
      // point already in the list is most often its last one.
      if (!it->second.contains(point)) it->second.append(point);
    }
  }

  void ControlCubeGraphNode::removeConnection(ControlCubeGraphNode *node, ControlPoint *point) {
    auto it = findConnection(node);
    if (it == connections.end() || it->first != node) return;
    if (it->second.removeOne(point) && it->second.isEmpty()) {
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
