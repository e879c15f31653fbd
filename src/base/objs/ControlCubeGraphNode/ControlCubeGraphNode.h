#ifndef ControlCubeGraphNode_h
#define ControlCubeGraphNode_h

#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QString>

#include <utility>
#include <vector>

#include "iString.h"

namespace Orva {
  class ControlMeasure;
  class ControlPoint;

  /**
   * The image-graph node of one cube of a control network: the measures the
   * network's points have on the cube, keyed by their point, and for every
   * other cube that shares a valid point with this one, the points that tie
   * the two.
   *
   * The node owns none of the measures, points or nodes it refers to; the
   * network keeps both sides of every connection in step. Measures come out in
   * the order in which they were added, adjacent nodes in the order of their
   * serial numbers, so every listing is the same in every run.
   */
  class ControlCubeGraphNode : public QObject {
    public:
      explicit ControlCubeGraphNode(iString serialNumber);
      ControlCubeGraphNode(ControlCubeGraphNode const &other);
      ~ControlCubeGraphNode() override;

      ControlCubeGraphNode &operator=(ControlCubeGraphNode other);

      iString getSerialNumber() const { return *serialNumber; }
      int getMeasureCount() const { return measureSlot.size(); }
      QList<ControlMeasure *> getMeasures() const;
      QList<ControlMeasure *> getValidMeasures() const;
      QList<ControlCubeGraphNode *> getAdjacentNodes() const;
      bool contains(ControlPoint *point) const { return measureSlot.contains(point); }
      bool isConnected(ControlCubeGraphNode *other) const;

      ControlMeasure *getMeasure(ControlPoint *point);
      ControlMeasure const *getMeasure(ControlPoint *point) const;
      ControlMeasure *operator[](ControlPoint *point) { return getMeasure(point); }
      ControlMeasure const *operator[](ControlPoint *point) const { return getMeasure(point); }

      void addMeasure(ControlMeasure *measure);
      void removeMeasure(ControlMeasure *measure);
      void addConnection(ControlCubeGraphNode *node, ControlPoint *point);
      void removeConnection(ControlCubeGraphNode *node, ControlPoint *point);

      QString connectionsToString() const;

    private:
      friend class ControlNet;

      void addConnection(ControlCubeGraphNode *node, ControlPoint *point, bool search);

      //! A point of a connection list with the network ordinal it had when added.
      struct Tie {
        ControlPoint *point;
        unsigned int ordinal;
      };

      /**
       * An adjacent node and the points that tie it, in the order of adding.
       * A removed point leaves a marked place until the places are squeezed
       * out. While the ordinals rise along the list (as they do for points
       * tied when they were added), a point is looked for near the place its
       * ordinal has between the first and the last, not along the list.
       */
      struct Connection {
        ControlCubeGraphNode *first = nullptr;
        std::vector<Tie> ties;      //!< The points; a mark in the places of removed ones.
        int live = 0;               //!< Places not removed.
        bool ordered = true;        //!< The ordinals rise strictly and none is 0.
        unsigned int low = 0;       //!< The ordinal of the first place.
        unsigned int high = 0;      //!< The ordinal of the last place.
      };

      static int placeOf(Connection const &connection, ControlPoint *point);
      static void append(Connection &connection, ControlPoint *point);
      static void squeeze(Connection &connection);

      void compactMeasures();

      iString *serialNumber;
      /**
       * Places by point, hashed by the point's address in one array (open
       * addressing with linear probing), so that an entry costs no
       * allocation of its own.
       */
      class SlotTable {
        public:
          int size() const { return count + (hasNull ? 1 : 0); }
          bool contains(ControlPoint *point) const { return find(point) != nullptr; }
          //! The point's place, or null.
          int const *find(ControlPoint *point) const;
          int *find(ControlPoint *point) {
            return const_cast<int *>(static_cast<SlotTable const *>(this)->find(point));
          }
          //! The point's place, entered as 0 when it was not there; added tells which.
          int &insert(ControlPoint *point, bool &added);
          void erase(ControlPoint *point);

        private:
          struct Entry {
            ControlPoint *point;  //!< Null where the entry is free.
            int slot;
          };
          size_t home(ControlPoint *point) const;
          void grow();

          std::vector<Entry> entries;  //!< A power of two of them, or none.
          int count = 0;               //!< Entries of points that are not null.
          bool hasNull = false;        //!< Whether the null point has a place.
          int nullSlot = 0;
      };

      //! The place of each point's measure in measureList.
      SlotTable measureSlot;
      //! The measures with their points in the order of adding; null pairs where removed.
      std::vector<std::pair<ControlPoint *, ControlMeasure *>> measureList;
      //! Adjacent nodes by their serial number, each with the points that tie it.
      QMap<QString, Connection> connections;
      //! The entries of connections by their adjacent node.
      QHash<ControlCubeGraphNode *, QMap<QString, Connection>::iterator> connectionIndex;

      QMap<QString, Connection>::iterator findConnection(ControlCubeGraphNode *node);
  };
}

#endif
