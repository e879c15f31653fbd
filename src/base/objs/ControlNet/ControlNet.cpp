#include "ControlNet.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <QtGlobal>
#include <QVarLengthArray>

#include "Application.h"
#include "ControlCubeGraphNode.h"
#include "ControlMeasure.h"
#include "ControlNetFileV0002.h"
#include "ControlNetTargetRadii.h"
#include "ControlNetVersioner.h"
#include "ControlPoint.h"
#include "Filename.h"
#include "iException.h"
#include "Progress.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "SpecialPixel.h"
#include "Statistics.h"

// Qt's per-thread generator, which the island walk reseeds; the library is
// built with the Qt 5.15 deprecations hidden, so the two are declared here.
Q_CORE_EXPORT void qsrand(uint seed);
Q_CORE_EXPORT int qrand();

namespace Orva {
  namespace {
    iException &programmerError(std::string const &message, int line) {
      return iException::Message(iException::ProgrammerError, message, __FILE__, line);
    }
  }

  /**
   * The network's points in the order of adding. A deleted point leaves an
   * empty place that a count tree over the places steps over, so that deleting
   * a point and finding the point at an index take a few steps whatever the
   * size of the network. The empty places are squeezed out once they
   * outnumber the points. Each point knows its slot (networkSlot).
   */
  class ControlNet::PointOrder {
    public:
      int size() const { return live; }

      void append(ControlPoint *point) {
        int const k = static_cast<int>(places.size()) + 1;
        places.push_back(point);
        point->networkSlot = k - 1;
        // The count of the places (k - lowbit(k), k], this one included.
        tree.push_back(1 + prefix(k - 1) - prefix(k - (k & -k)));
        live++;
      }

      void remove(ControlPoint *point) {
        int const slot = point->networkSlot;
        places[slot] = nullptr;
        point->networkSlot = -1;
        int const n = static_cast<int>(places.size());
        for (int k = slot + 1; k <= n; k += k & -k) tree[k - 1]--;
        live--;
        if (n - live > live && n > 32) compact();
      }

      //! The point at an index of the order, 0 <= index < size().
      ControlPoint *at(int index) const {
        int const n = static_cast<int>(places.size());
        if (live == n) return places[index];
        int step = 1;
        while (step * 2 <= n) step *= 2;
        int pos = 0;
        int remaining = index + 1;
        for (; step > 0; step /= 2) {
          if (pos + step <= n && tree[pos + step - 1] < remaining) {
            pos += step;
            remaining -= tree[pos - 1];
          }
        }
        return places[pos];
      }

      //! The points in order.
      std::vector<ControlPoint *> all() const {
        std::vector<ControlPoint *> result;
        result.reserve(live);
        for (ControlPoint *point : places) {
          if (point) result.push_back(point);
        }
        return result;
      }

      void clear() {
        places.clear();
        tree.clear();
        live = 0;
      }

    private:
      //! The number of points in the first k places.
      int prefix(int k) const {
        int sum = 0;
        for (; k > 0; k -= k & -k) sum += tree[k - 1];
        return sum;
      }

      void compact() {
        int n = 0;
        for (ControlPoint *point : places) {
          if (!point) continue;
          point->networkSlot = n;
          places[n++] = point;
        }
        places.resize(n);
        tree.assign(n, 0);
        for (int k = 1; k <= n; k++) {
          tree[k - 1] += 1;
          int const parent = k + (k & -k);
          if (parent <= n) tree[parent - 1] += tree[k - 1];
        }
      }

      std::vector<ControlPoint *> places;  //!< Points by place; null where one was deleted.
      std::vector<int> tree;              //!< Counts of points over slot ranges.
      int live = 0;                       //!< Points in the order.
  };

  //! The graph nodes by serial number, for the lookups of the graph upkeep.
  class ControlNet::NodeIndex
      : public std::unordered_map<std::string, ControlCubeGraphNode *> {
  };

  ControlNet::ControlNet() {
    points = new QHash<QString, ControlPoint *>;
    pointOrder = new PointOrder;
    cubeGraphNodes = new QMap<QString, ControlCubeGraphNode *>;
    nodeIndex = new NodeIndex;
    invalid = false;
    p_created = Application::DateTime();
    p_modified = p_created;
  }

  ControlNet::ControlNet(ControlNet const &other) : QObject() {
    points = new QHash<QString, ControlPoint *>;
    pointOrder = new PointOrder;
    cubeGraphNodes = new QMap<QString, ControlCubeGraphNode *>;
    nodeIndex = new NodeIndex;
    copyPointsFrom(other);
    copyHeaderFrom(other);
  }

  ControlNet::ControlNet(iString const &filename, Progress *progress) : ControlNet() {
    ReadControl(filename, progress);
  }

  ControlNet::~ControlNet() {
    // In the order of adding, which is mostly that of their memory.
    for (ControlPoint *point : pointOrder->all()) delete point;
    delete points;
    nullifyControlCubeGraphNodes();
    delete cubeGraphNodes;
    delete nodeIndex;
    delete pointOrder;
  }

  void ControlNet::nullifyControlCubeGraphNodes() {
    for (ControlCubeGraphNode *node : *cubeGraphNodes) delete node;
    cubeGraphNodes->clear();
    nodeIndex->clear();
  }

  /**
   * Copies every point of the other network, ignored ones included, in the
   * other's order of adding. The copies enter the graph as added points do,
   * so the copy's graph has the other's nodes, measures and connections.
   */
  void ControlNet::copyPointsFrom(ControlNet const &other) {
    for (ControlPoint *point : other.pointOrder->all()) {
      ControlPoint *copy = new ControlPoint(*point);
      adoptPoint(copy, copy->id.ToQt());
    }
  }

  /**
   * Takes a point whose id is free into the tables and puts all its
   * measures, ignored ones included, into the graph; emits nothing.
   *
   * The graph work is that of measureAdded for each measure in the point's
   * order, with the point's nodes looked up once: every node of the point
   * exists before its first measure is added, and each valid measure of a
   * valid point ties its node to the nodes of the point's other valid
   * measures, less the calls that would find the point in the lists already.
   * The measures are visited in the order of the point's table: each goes
   * to a node of its own, and each pair of nodes gets the point once, so
   * every node ends with the same measures and lists in any order.
   */
  void ControlNet::adoptPoint(ControlPoint *point, QString const &id) {
    points->insert(id, point);
    pointOrder->append(point);
    point->parentNetwork = this;
    // The graph's connection lists bisect by these while they rise along a list.
    point->networkOrdinal = ++lastOrdinal;

    QVarLengthArray<QPair<ControlMeasure *, ControlCubeGraphNode *>, 16> measures;
    for (ControlMeasure *measure : point->measures) {
      checkMeasure(measure);
      measures.append(qMakePair(measure, nodeFor(serialOf(measure))));
    }
    bool const pointValid = !point->IsIgnored();
    // A point that no connection list holds need not be looked for in them:
    // each pair of its cubes is tied once below.
    bool const search = point->connectionEntries != 0;
    for (int a = 0; a < measures.size(); a++) {
      ControlCubeGraphNode *node = measures[a].second;
      node->addMeasure(measures[a].first);
      if (!pointValid || measures[a].first->IsIgnored()) continue;
      for (int b = 0; b < measures.size(); b++) {
        auto const &other = measures[b];
        if (other.first->IsIgnored() || other.second == node) continue;
        // A valid measure before this one tied both nodes to each other
        // already; its calls again would find the point in both lists.
        if (b < a) continue;
        node->addConnection(other.second, point, search);
        other.second->addConnection(node, point, search);
      }
    }
  }

  void ControlNet::copyHeaderFrom(ControlNet const &other) {
    p_targetName = other.p_targetName;
    p_targetRadii = other.p_targetRadii;
    p_networkId = other.p_networkId;
    p_created = other.p_created;
    p_modified = other.p_modified;
    p_description = other.p_description;
    p_userName = other.p_userName;
    invalid = other.invalid;
    p_cameraMap = other.p_cameraMap;
    p_cameraList = other.p_cameraList;
  }

  ControlNet &ControlNet::operator=(ControlNet other) {
    for (ControlPoint *point : *points) delete point;
    points->clear();
    nullifyControlCubeGraphNodes();
    pointOrder->clear();
    copyPointsFrom(other);
    copyHeaderFrom(other);
    return *this;
  }

  /**
   * The points of a binary version-2 file, each built from its message as
   * the message is read, so that the messages are never held all at once.
   * The points enter no network here: the file is read whole first, as it is
   * when its messages are kept, and a failure leaves nothing behind.
   */
  class ControlNet::PointBuilder : public ControlNetPointReader {
    public:
      ~PointBuilder() override { discard(); }

      void discard() {
        for (ControlPoint *point : built) delete point;
        built.clear();
      }

      void header(ControlNetFileHeaderV0002 const &header) override {
        radii = radiiOf(header.has_targetname() ? iString(header.targetname()) : iString(""));
        built.reserve(static_cast<size_t>(header.pointmessagesizes_size()));
      }

      void point(ControlPointFileEntryV0002 const &entry) override {
        std::unique_ptr<ControlPoint> point(
            new ControlPoint(entry, radii[0], radii[1], radii[2], &serials));
        built.push_back(point.get());
        point.release();
      }

      //! The built point at the index, now the caller's.
      ControlPoint *take(int index) {
        ControlPoint *point = built[static_cast<size_t>(index)];
        built[static_cast<size_t>(index)] = nullptr;
        return point;
      }

      SerialNumberTexts serials;           //!< Shared by the points' tables.
      QList<Distance> radii;               //!< The target radii of the header.
      std::vector<ControlPoint *> built;   //!< Owned until taken.
  };

  void ControlNet::ReadControl(iString const &filename, Progress *progress) {
    // A binary network of version 2 is built point by point as it is read;
    // any other file, and any failure, goes through the versioner's whole read.
    PointBuilder builder;
    std::unique_ptr<ControlNetFileV0002> file(
        ControlNetVersioner::ReadEachPoint(Filename(filename), builder));
    bool const built = static_cast<bool>(file);
    if (!built) {
      builder.discard();
      file.reset(ControlNetVersioner::Read(Filename(filename)));
    }

    ControlNetFileHeaderV0002 const &header = file->GetHeader();
    p_networkId = header.networkid();
    iString const target = header.has_targetname() ? iString(header.targetname()) : iString("");
    if (built) {
      p_targetName = target;
      p_targetRadii = builder.radii;
    }
    else {
      SetTarget(target);
    }
    p_userName = header.has_username() ? header.username() : "";
    p_created = header.has_created() ? header.created() : "";
    p_modified = header.has_lastmodified() ? header.lastmodified() : "";
    p_description = header.has_description() ? header.description() : "";

    QList<ControlPointFileEntryV0002> const &entries = file->GetPointEntries();
    int const count = built ? static_cast<int>(builder.built.size()) : entries.size();
    if (count == 0) return;
    points->reserve(points->size() + count);
    if (progress) {
      progress->SetText("Loading Control Points...");
      progress->SetMaximumSteps(count);
      progress->CheckStatus();
    }
    for (int i = 0; i < count; i++) {
      std::unique_ptr<ControlPoint> point(
          built ? builder.take(i)
                : new ControlPoint(entries[i], p_targetRadii[0], p_targetRadii[1],
                                   p_targetRadii[2], &builder.serials));
      try {
        AddPoint(point.get());
      }
      catch (iException &) {
        // A point that entered the table belongs to the network now.
        if (points->value(point->GetId().ToQt()) == point.get()) point.release();
        throw;
      }
      point.release();
      if (progress) progress->CheckStatus();
    }
  }

  void ControlNet::Write(iString const &filename, bool pvl) {
    // A network file takes no attributes: refused before anything is written.
    RefuseAttributes(filename);
    ControlNetFileV0002 file;
    ControlNetFileHeaderV0002 &header = file.GetHeader();
    header.set_networkid(p_networkId);
    header.set_targetname(p_targetName);
    header.set_username(p_userName);
    header.set_created(p_created);
    header.set_lastmodified(p_modified);
    header.set_description(p_description);

    QList<ControlPointFileEntryV0002> &entries = file.GetPointEntries();
    entries.reserve(pointOrder->size());
    for (ControlPoint *point : pointOrder->all()) entries.append(point->ToFileEntry());

    ControlNetVersioner::Write(Filename(filename), file, pvl);
  }

  void ControlNet::SetTarget(iString const &target) {
    p_targetName = target;
    p_targetRadii.clear();
    p_targetRadii = radiiOf(target);
  }

  //! Equatorial, equatorial and polar radius of the target; three unset ones for no name.
  QList<Distance> ControlNet::radiiOf(iString const &target) {
    QList<Distance> radii;
    if (target == "") {
      radii << Distance() << Distance() << Distance();
      return radii;
    }
    PvlGroup group = ControlNetTargetRadii::Lookup(target);
    double equatorial = group["EquatorialRadius"][0].ToDouble();
    double polar = group["PolarRadius"][0].ToDouble();
    radii << Distance(equatorial, Distance::Meters)
          << Distance(equatorial, Distance::Meters)
          << Distance(polar, Distance::Meters);
    return radii;
  }

  void ControlNet::AddPoint(ControlPoint *point) {
    if (!point) throw programmerError("Null pointer passed to ControlNet::AddPoint!", __LINE__);
    QString const id = point->id.ToQt();
    if (points->contains(id)) throw programmerError("ControlPoint must have unique Id", __LINE__);

    adoptPoint(point, id);
    emit networkStructureModified();
  }

  int ControlNet::DeletePoint(iString pointId) {
    QString id = pointId.ToQt();
    auto it = points->find(id);
    if (it == points->end()) {
      throw iException::Message(iException::UserError,
          "point Id [" + pointId + "] does not exist in the network", __FILE__, __LINE__);
    }
    ControlPoint *point = it.value();
    if (point->IsEditLocked()) return ControlPoint::PointLocked;

    bool wasIgnored = point->IsIgnored();
    // Each measure leaves the graph whole, so the order of leaving does not matter.
    for (ControlMeasure *measure : point->measures) measureDeleted(measure);
    points->erase(it);
    pointOrder->remove(point);
    delete point;
    if (!wasIgnored) emit networkStructureModified();
    return ControlPoint::Success;
  }

  int ControlNet::DeletePoint(ControlPoint *point) {
    for (ControlPoint *candidate : *points) {
      if (candidate == point) return DeletePoint(point->GetId());
    }
    throw iException::Message(iException::UserError,
        "point [" + iString(static_cast<long long>(reinterpret_cast<std::intptr_t>(point))) +
        "] does not exist in the network", __FILE__, __LINE__);
  }

  int ControlNet::DeletePoint(int index) {
    if (index < 0 || index >= pointOrder->size()) {
      throw programmerError("Index [" + iString(index) + "] out of range", __LINE__);
    }
    return DeletePoint(pointOrder->at(index)->GetId());
  }

  bool ControlNet::ContainsPoint(iString pointId) const {
    return points->contains(pointId.ToQt());
  }

  void ControlNet::UpdatePointReference(ControlPoint *point, iString oldId) {
    QString newId = point->GetId().ToQt();
    points->remove(oldId.ToQt());
    points->insert(newId, point);
    // The order holds the point itself, which keeps its place.
  }

  ControlPoint *ControlNet::GetPoint(QString pointId) {
    return const_cast<ControlPoint *>(static_cast<ControlNet const *>(this)->GetPoint(pointId));
  }

  ControlPoint const *ControlNet::GetPoint(QString pointId) const {
    auto it = points->constFind(pointId);
    if (it == points->constEnd()) {
      throw programmerError("The control network has no control points with an ID equal to [" +
                            iString(pointId) + "]", __LINE__);
    }
    return it.value();
  }

  ControlPoint *ControlNet::GetPoint(int index) {
    return const_cast<ControlPoint *>(static_cast<ControlNet const *>(this)->GetPoint(index));
  }

  ControlPoint const *ControlNet::GetPoint(int index) const {
    if (index < 0 || index >= pointOrder->size()) {
      throw programmerError("Index [" + iString(index) + "] out of range", __LINE__);
    }
    return pointOrder->at(index);
  }

  QList<QString> ControlNet::GetPointIds() const {
    QList<QString> ids;
    ids.reserve(pointOrder->size());
    for (ControlPoint *point : pointOrder->all()) ids.append(point->GetId().ToQt());
    return ids;
  }

  QList<ControlPoint *> ControlNet::getPoints() const {
    QList<ControlPoint *> result;
    result.reserve(points->size());
    for (ControlPoint *point : pointsById()) result.append(point);
    return result;
  }

  //! The points in the order of their ids, compared as QString compares them.
  std::vector<ControlPoint *> ControlNet::pointsById() const {
    std::vector<std::pair<QString, ControlPoint *>> byId;
    byId.reserve(points->size());
    for (auto it = points->constBegin(); it != points->constEnd(); ++it) {
      byId.emplace_back(it.key(), it.value());
    }
    std::sort(byId.begin(), byId.end(),
              [](std::pair<QString, ControlPoint *> const &a,
                 std::pair<QString, ControlPoint *> const &b) { return a.first < b.first; });
    std::vector<ControlPoint *> result;
    result.reserve(byId.size());
    for (auto const &entry : byId) result.push_back(entry.second);
    return result;
  }

  void ControlNet::ValidateSerialNumber(iString serialNumber) const {
    if (!cubeGraphNodes->contains(serialNumber.ToQt())) {
      throw programmerError("Cube Serial Number [" + serialNumber + "] not found in the network",
                            __LINE__);
    }
  }

  QList<ControlMeasure *> ControlNet::GetMeasuresInCube(iString serialNumber) {
    ValidateSerialNumber(serialNumber);
    return cubeGraphNodes->value(serialNumber.ToQt())->getMeasures();
  }

  void ControlNet::DeleteMeasuresWithId(iString serialNumber) {
    ValidateSerialNumber(serialNumber);
    QList<ControlMeasure *> measures = cubeGraphNodes->value(serialNumber.ToQt())->getMeasures();
    for (ControlMeasure *measure : measures) measure->Parent()->Delete(measure);
  }

  ControlPoint *ControlNet::FindClosest(iString serialNumber, double sample, double line) {
    auto it = cubeGraphNodes->constFind(serialNumber.ToQt());
    if (it == cubeGraphNodes->constEnd()) {
      throw programmerError("serialNumber [" + serialNumber + "] not found in ControlNet",
                            __LINE__);
    }
    double const limit = 99999999;
    double minDistance = limit;
    ControlPoint *closest = nullptr;
    for (ControlMeasure *measure : it.value()->getMeasures()) {
      double ds = sample - measure->GetSample();
      double dl = line - measure->GetLine();
      double distance = std::sqrt(ds * ds + dl * dl);
      if (minDistance > distance) {
        minDistance = distance;
        closest = measure->Parent();
      }
    }
    if (!closest) {
      throw programmerError("No point found within " + iString(limit) +
                            "pixels of sample/line [" + iString(sample) + ", " +
                            iString(line) + "]", __LINE__);
    }
    return closest;
  }

  double ControlNet::GetMaximumResidual() {
    double result = 0.0;
    for (ControlPoint *point : *points) {
      double maximum = point->GetStatistic(&ControlMeasure::GetResidualMagnitude).Maximum();
      if (maximum != Null && maximum > result) result = maximum;
    }
    return result;
  }

  double ControlNet::AverageResidual() {
    double sum = 0.0;
    int count = 0;
    for (ControlPoint *point : pointsById()) {
      if (point->IsIgnored()) continue;
      sum += point->GetStatistic(&ControlMeasure::GetResidualMagnitude).Average();
      count++;
    }
    return count == 0 ? 0.0 : sum / count;
  }

  void ControlNet::ClearNetfitRejected() {
    for (ControlPoint *point : *points) point->ClearNetfitRejected();
  }

  int ControlNet::GetNumEditLockMeasures() {
    int count = 0;
    for (ControlPoint *point : *points) count += point->GetNumLockedMeasures();
    return count;
  }

  int ControlNet::GetNumEditLockPoints() {
    int count = 0;
    for (ControlPoint *point : *points) {
      if (point->IsEditLocked()) count++;
    }
    return count;
  }

  int ControlNet::GetNumIgnoredMeasures() {
    int count = 0;
    for (ControlPoint *point : *points) {
      count += point->GetNumMeasures() - point->GetNumValidMeasures();
    }
    return count;
  }

  int ControlNet::GetNumMeasures() const {
    int count = 0;
    for (ControlPoint *point : *points) count += point->GetNumMeasures();
    return count;
  }

  int ControlNet::GetNumValidMeasures() {
    int count = 0;
    for (ControlPoint *point : *points) {
      if (!point->IsIgnored()) count += point->GetNumValidMeasures();
    }
    return count;
  }

  int ControlNet::GetNumValidPoints() {
    int count = 0;
    for (ControlPoint *point : *points) {
      if (!point->IsIgnored()) count++;
    }
    return count;
  }

  // ---------------------------------------------------------------------------
  // The image graph.

  void ControlNet::emitNetworkStructureModified() {
    emit networkStructureModified();
  }

  void ControlNet::checkMeasure(ControlMeasure *measure) const {
    if (!measure) {
      throw programmerError("NULL measure passed to ControlNet::AddControlCubeGraphNode!",
                            __LINE__);
    }
    if (!measure->Parent()) {
      throw programmerError("Control measure with NULL parent passed to "
                            "ControlNet::AddControlCubeGraphNode!", __LINE__);
    }
  }

  std::string const &ControlNet::serialOf(ControlMeasure const *measure) {
    return measure->p_serialNumber;
  }

  ControlCubeGraphNode *ControlNet::findNode(std::string const &serial) const {
    auto it = nodeIndex->find(serial);
    return it == nodeIndex->end() ? nullptr : it->second;
  }

  //! The node of a serial number, made and entered in both tables when there is none.
  ControlCubeGraphNode *ControlNet::nodeFor(std::string const &serial) {
    auto it = nodeIndex->find(serial);
    if (it != nodeIndex->end()) return it->second;
    ControlCubeGraphNode *node = new ControlCubeGraphNode(iString(serial));
    cubeGraphNodes->insert(iString::ToQt(serial), node);
    nodeIndex->emplace(serial, node);
    return node;
  }

  void ControlNet::removeNode(ControlCubeGraphNode *node, std::string const &serial) {
    cubeGraphNodes->remove(iString::ToQt(serial));
    nodeIndex->erase(serial);
    delete node;
  }

  //! Ties node to the nodes of the point's other valid measures, on both sides.
  void ControlNet::connectThrough(ControlCubeGraphNode *node, ControlPoint *point) {
    for (QString const &serial : point->cubeSerials) {
      ControlMeasure *other = point->measures.value(serial);
      if (other->IsIgnored()) continue;
      ControlCubeGraphNode *otherNode = findNode(serialOf(other));
      if (otherNode == node) continue;
      node->addConnection(otherNode, point);
      otherNode->addConnection(node, point);
    }
  }

  void ControlNet::measureAdded(ControlMeasure *measure) {
    checkMeasure(measure);
    ControlPoint *point = measure->Parent();
    if (!ContainsPoint(point->GetId())) {
      throw programmerError("ControlNet does not contain the point [" + point->GetId() + "]",
                            __LINE__);
    }
    for (QString const &serial : point->cubeSerials) {
      nodeFor(serialOf(point->measures.value(serial)));
    }
    ControlCubeGraphNode *node = findNode(serialOf(measure));
    node->addMeasure(measure);
    if (!point->IsIgnored() && !measure->IsIgnored()) connectThrough(node, point);
  }

  void ControlNet::measureIgnored(ControlMeasure *measure) {
    checkMeasure(measure);
    ControlCubeGraphNode *node = findNode(serialOf(measure));
    if (!node) {
      throw programmerError("Node does not exist for [" + iString(serialOf(measure)) + "]",
                            __LINE__);
    }
    // The point's connections through this node go whatever the order in
    // which its measures are visited.
    ControlPoint *point = measure->Parent();
    for (ControlMeasure *other : point->measures) {
      ControlCubeGraphNode *otherNode = findNode(serialOf(other));
      if (otherNode && otherNode != node) {
        otherNode->removeConnection(node, point);
        node->removeConnection(otherNode, point);
      }
    }
  }

  void ControlNet::measureUnIgnored(ControlMeasure *measure) {
    checkMeasure(measure);
    ControlPoint *point = measure->Parent();
    if (!ContainsPoint(point->GetId())) {
      throw programmerError("ControlNet does not contain the point [" + point->GetId() + "]",
                            __LINE__);
    }
    for (QString const &serial : point->cubeSerials) {
      std::string const &own = serialOf(point->measures.value(serial));
      if (!findNode(own)) {
        throw programmerError("Node does not exist for [" + own + "]", __LINE__);
      }
    }
    if (!point->IsIgnored()) connectThrough(findNode(serialOf(measure)), point);
  }

  void ControlNet::measureDeleted(ControlMeasure *measure) {
    std::string const &serial = serialOf(measure);
    ControlCubeGraphNode *node = findNode(serial);
    if (!node) return;
    if (!measure->IsIgnored() && !measure->Parent()->IsIgnored()) measureIgnored(measure);
    node->removeMeasure(measure);
    if (node->getMeasureCount() == 0) removeNode(node, serial);
  }

  ControlCubeGraphNode *ControlNet::getGraphNode(QString serialNumber) const {
    ControlCubeGraphNode *node = cubeGraphNodes->value(serialNumber);
    if (!node) {
      throw programmerError("Serial Number [" + iString(serialNumber) +
                            "] does not exist in the network.", __LINE__);
    }
    return node;
  }

  QList<ControlCubeGraphNode *> ControlNet::GetCubeGraphNodes() {
    return cubeGraphNodes->values();
  }

  QList<QString> ControlNet::GetCubeSerials() const {
    return cubeGraphNodes->keys();
  }

  // ---------------------------------------------------------------------------
  // Graph analysis.

  void ControlNet::Shuffle(QList<ControlCubeGraphNode *> &list) const {
    for (int i = list.size() - 1; i > 0; i--) {
      double r = qrand();
      int j = static_cast<int>(r * std::ldexp(1.0, -31) * (i + 1));
      list.swapItemsAt(i, j);
    }
  }

  /**
   * The nodes reachable from a start node chosen by a shuffle. The generator
   * of the calling thread is reseeded at every walk, so that a graph always
   * gives the same walk.
   */
  QList<ControlCubeGraphNode *> ControlNet::RandomBFS(QList<ControlCubeGraphNode *> list) const {
    qsrand(42);
    Shuffle(list);
    QList<ControlCubeGraphNode *> result;
    if (list.isEmpty()) return result;
    QList<ControlCubeGraphNode *> queue;
    queue.append(list.first());
    while (!queue.isEmpty()) {
      ControlCubeGraphNode *node = queue.takeFirst();
      if (result.contains(node)) continue;
      result.append(node);
      QList<ControlCubeGraphNode *> adjacent = node->getAdjacentNodes();
      Shuffle(adjacent);
      queue.append(adjacent);
    }
    return result;
  }

  QList<QList<ControlCubeGraphNode *>> ControlNet::GetNodeConnections() const {
    QList<ControlCubeGraphNode *> remaining = cubeGraphNodes->values();
    QList<QList<ControlCubeGraphNode *>> islands;
    while (!remaining.isEmpty()) {
      QList<ControlCubeGraphNode *> island = RandomBFS(remaining);
      for (ControlCubeGraphNode *node : island) remaining.removeOne(node);
      islands.append(island);
    }
    return islands;
  }

  QList<QList<QString>> ControlNet::GetSerialConnections() const {
    QList<QList<QString>> islands;
    for (QList<ControlCubeGraphNode *> const &nodes : GetNodeConnections()) {
      QList<QString> serials;
      for (ControlCubeGraphNode *node : nodes) serials.append(node->getSerialNumber().ToQt());
      islands.append(serials);
    }
    return islands;
  }

  QPair<int, int> ControlNet::CalcBWAndCE(QList<QString> serials) const {
    QList<ControlCubeGraphNode *> nodes;
    for (QString const &serial : serials) nodes.append(getGraphNode(serial));

    int bandwidth = 0;
    QList<int> localBandwidths;
    for (int i = 0; i < nodes.size(); i++) {
      int local = 0;
      for (int j = 0; j < nodes.size(); j++) {
        if (i != j && nodes[i]->isConnected(nodes[j]) && std::abs(i - j) > local) {
          local = std::abs(i - j);
        }
      }
      localBandwidths.append(local);
      if (local > bandwidth) bandwidth = local;
    }
    return QPair<int, int>(bandwidth, localBandwidths.count(bandwidth));
  }

  iString ControlNet::CubeGraphToString() const {
    QStringList serials = cubeGraphNodes->keys();
    serials.sort(Qt::CaseSensitive);
    QString text;
    for (QString const &serial : serials) {
      text += "  " + serial + "\n" + cubeGraphNodes->value(serial)->connectionsToString() + "\n";
    }
    return text;
  }

  int ControlNet::getEdgeCount() const {
    int edges = 0;
    for (ControlCubeGraphNode *node : *cubeGraphNodes) edges += node->getAdjacentNodes().size();
    return edges;
  }
}
