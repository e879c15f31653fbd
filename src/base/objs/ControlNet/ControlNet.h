#ifndef ControlNet_h
#define ControlNet_h

#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Distance.h"
#include "iString.h"

namespace Orva {
  class Camera;
  class ControlCubeGraphNode;
  class ControlMeasure;
  class ControlPoint;
  class Progress;
  class SerialNumberList;

  /**
   * An in-memory control network: its points (owned, kept by id and in the
   * order of adding), the header texts, the target radii, and an image graph
   * with one ControlCubeGraphNode per cube that the network keeps current on
   * every change of a point or measure.
   *
   * Networks are read from a file of any kind and version and written as
   * binary version 2 or PVL, both through ControlNetVersioner.
   *
   * The point table is hashed by id; every listing and every computation
   * whose result or error could depend on the order visits the points by
   * id, and the graph-node table iterates by serial number, so listings and
   * the graph analysis are the same in every run. A copy holds every point
   * in the same order, with the same graph.
   */
  class ControlNet : public QObject {
      Q_OBJECT

    public:
      ControlNet();
      ControlNet(ControlNet const &other);
      ControlNet(iString const &filename, Progress *progress = nullptr);
      ~ControlNet() override;

      ControlNet &operator=(ControlNet other);

      void ReadControl(iString const &filename, Progress *progress = nullptr);
      void Write(iString const &filename, bool pvl = false);

      void AddPoint(ControlPoint *point);
      int DeletePoint(ControlPoint *point);
      int DeletePoint(iString pointId);
      int DeletePoint(int index);
      bool ContainsPoint(iString pointId) const;

      QList<QString> GetCubeSerials() const;
      QList<ControlCubeGraphNode *> GetCubeGraphNodes();
      QList<QList<QString>> GetSerialConnections() const;
      QList<QList<ControlCubeGraphNode *>> GetNodeConnections() const;
      QList<ControlCubeGraphNode *> RandomBFS(QList<ControlCubeGraphNode *> list) const;
      void Shuffle(QList<ControlCubeGraphNode *> &list) const;
      QPair<int, int> CalcBWAndCE(QList<QString> serials) const;
      iString CubeGraphToString() const;
      QList<ControlMeasure *> GetMeasuresInCube(iString serialNumber);
      void DeleteMeasuresWithId(iString serialNumber);

      void ClearNetfitRejected();
      void ComputeApriori();
      void ComputeResiduals();

      void SetImages(iString const &imageListFile);
      void SetImages(SerialNumberList &list, Progress *progress = nullptr);
      Orva::Camera *Camera(int index);
      int GetNumberOfMeasuresInImage(std::string const &serialNumber);
      int GetNumberOfNetfitRejectedMeasuresInImage(std::string const &serialNumber);
      void IncrementNumberOfRejectedMeasuresInImage(std::string const &serialNumber);
      void DecrementNumberOfRejectedMeasuresInImage(std::string const &serialNumber);
      ControlPoint *FindClosest(iString serialNumber, double sample, double line);
      double AverageResidual();
      double GetMaximumResidual();
      bool IsValid() const { return !invalid; }
      int getEdgeCount() const;
      ControlCubeGraphNode *getGraphNode(QString serialNumber) const;

      iString CreatedDate() const { return p_created; }
      iString Description() const { return p_description; }
      iString GetNetworkId() const { return p_networkId; }
      int GetNumEditLockMeasures();
      int GetNumEditLockPoints();
      int GetNumIgnoredMeasures();
      int GetNumMeasures() const;
      int GetNumPoints() const { return points->size(); }
      int GetNumValidMeasures();
      int GetNumValidPoints();
      iString GetTarget() const { return p_targetName; }
      iString GetUserName() const { return p_userName; }
      QList<ControlPoint *> getPoints() const;
      QList<QString> GetPointIds() const;
      QList<Distance> GetTargetRadii() const { return p_targetRadii; }

      void SetCreatedDate(iString const &date) { p_created = date; }
      void SetDescription(iString const &newDescription) { p_description = newDescription; }
      void SetModifiedDate(iString const &date) { p_modified = date; }
      void SetNetworkId(iString const &id) { p_networkId = id; }
      void SetTarget(iString const &target);
      void SetUserName(iString const &name) { p_userName = name; }

      void ValidateSerialNumber(iString serialNumber) const;

      ControlPoint *GetPoint(QString pointId);
      ControlPoint const *GetPoint(QString pointId) const;
      ControlPoint *GetPoint(int index);
      ControlPoint const *GetPoint(int index) const;
      ControlPoint *operator[](QString pointId) { return GetPoint(pointId); }
      ControlPoint const *operator[](QString pointId) const { return GetPoint(pointId); }
      ControlPoint *operator[](int index) { return GetPoint(index); }
      ControlPoint const *operator[](int index) const { return GetPoint(index); }

      //! Graph upkeep, called by the network's own points and measures.
      void measureAdded(ControlMeasure *measure);
      void measureDeleted(ControlMeasure *measure);
      void measureIgnored(ControlMeasure *measure);
      void measureUnIgnored(ControlMeasure *measure);
      void emitNetworkStructureModified();
      void UpdatePointReference(ControlPoint *point, iString oldId);

    signals:
      void networkStructureModified();

    private:
      friend class ControlMeasure;
      friend class ControlPoint;

      class PointBuilder;
      static QList<Distance> radiiOf(iString const &target);

      void nullifyControlCubeGraphNodes();
      void copyPointsFrom(ControlNet const &other);
      void adoptPoint(ControlPoint *point, QString const &id);
      void copyHeaderFrom(ControlNet const &other);
      void checkMeasure(ControlMeasure *measure) const;
      std::vector<ControlPoint *> pointsById() const;
      void connectThrough(ControlCubeGraphNode *node, ControlPoint *point);

      class NodeIndex;
      static std::string const &serialOf(ControlMeasure const *measure);
      ControlCubeGraphNode *findNode(std::string const &serial) const;
      ControlCubeGraphNode *nodeFor(std::string const &serial);
      void removeNode(ControlCubeGraphNode *node, std::string const &serial);


      class PointOrder;

      QHash<QString, ControlPoint *> *points;                //!< Owned points by id.
      PointOrder *pointOrder;                                //!< The points in adding order.
      QMap<QString, ControlCubeGraphNode *> *cubeGraphNodes; //!< Owned nodes by serial.
      NodeIndex *nodeIndex;                                  //!< The same nodes, hashed.
      unsigned int lastOrdinal = 0;                          //!< Of the last point added.
      iString p_targetName;
      iString p_networkId;
      iString p_created;
      iString p_modified;
      iString p_description;
      iString p_userName;
      QList<Distance> p_targetRadii;
      bool invalid;

      //! The camera of each listed cube; the cameras are held by p_cameraList.
      QMap<QString, Orva::Camera *> p_cameraMap;
      //! Every camera SetImages made, in creation order, shared with copies.
      std::vector<std::shared_ptr<Orva::Camera>> p_cameraList;
      std::map<std::string, int> p_measuresPerImage;        //!< valid measures by serial
      std::map<std::string, int> p_rejectedMeasuresPerImage; //!< rejected measures by serial
  };
}

#endif
