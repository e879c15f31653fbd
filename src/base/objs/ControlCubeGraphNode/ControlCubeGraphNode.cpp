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
    auto it = connections.constFind(other->getSerialNumber().ToQt());
    return it != connections.constEnd() && it->first == other;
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
    if (measure->GetCubeSerialNumber() != *serialNumber) {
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

  void ControlCubeGraphNode::addConnection(ControlCubeGraphNode *node, ControlPoint *point) {
    QString key = node->getSerialNumber().ToQt();
    auto it = connections.find(key);
    if (it == connections.end()) {
      connections.insert(key, Connection(node, QList<ControlPoint *>() << point));
    }
    else if (!it->second.contains(point)) {
      it->second.append(point);
    }
  }

  void ControlCubeGraphNode::removeConnection(ControlCubeGraphNode *node, ControlPoint *point) {
    auto it = connections.find(node->getSerialNumber().ToQt());
    if (it == connections.end() || it->first != node) return;
    if (it->second.removeOne(point) && it->second.isEmpty()) connections.erase(it);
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
