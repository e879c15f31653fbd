#ifndef CubeDataThread_h
#define CubeDataThread_h

#include <atomic>
#include <functional>

#include <QList>
#include <QMap>
#include <QMetaType>
#include <QPair>
#include <QThread>

#include "Brick.h"
#include "iString.h"

class QMutex;
class QReadWriteLock;

namespace Orva {
  class Cube;
  class UniversalGroundMap;

  /**
   * A thread of its own that holds open cubes and serves one-band bricks of
   * them to requesters on other threads.
   *
   * Cubes are registered by file name (opened and owned by the thread) or by
   * pointer (borrowed; the caller keeps it open while it is registered) and
   * are known by ids that are never given out twice. A requester asks for a
   * brick with the queued slots ReadCube or ReadWriteCube and gets it by the
   * signal ReadReady or ReadWriteReady, which carries the caller pointer of
   * the request so each receiver can tell its own replies. It hands the
   * brick back with DoneWithData, exactly once per brick received.
   *
   * One read-write lock per brick handed out stands for the holds of the
   * requesters; only the data thread takes and releases the locks:
   *   - readers of exactly the same area share one brick;
   *   - a read waits while any overlapping brick is held for writing;
   *   - a write waits until no overlapping brick is held at all and always
   *     gets a brick of its own, read after earlier writers wrote back;
   *   - a read-write brick handed back is written into its cube and, when
   *     change listeners are registered, announced by BrickChanged; every
   *     listener holds it until it hands it back with DoneWithData.
   * Bricks of one band always overlap, so the holds serialise a band.
   *
   * A request its locks do not allow yet is kept in a queue, and the queue
   * is looked through in the order asked whenever a request comes or a
   * brick comes back; every request its locks allow is answered then,
   * whatever else waits. The thread never waits inside a request, so it
   * serves hand-backs and requests of any cube meanwhile and idles in its
   * event loop while nothing can be answered. One requester's requests of
   * overlapping areas of a cube are answered in the order it asked them, so
   * its last write asked is the last to reach the cube; a request never
   * waits for another requester's request that holds nothing. Bricks nobody
   * holds are freed at the next freeing, unless a request is waiting.
   *
   * Errors of the queued calls are written to standard error on the data
   * thread; they never reach its event loop.
   *
   * A registered cube may be read or written by other threads meanwhile
   * (the cube's mutex serialises buffers), but closing, reopening or
   * otherwise changing it must not overlap the thread's use of it: such
   * work goes through RunWhileHeld.
   */
  class CubeDataThread : public QThread {
      Q_OBJECT

    public:
      CubeDataThread();
      virtual ~CubeDataThread();

      int AddCube(const iString &fileName, bool mustOpenReadWrite = false);
      int AddCube(Cube *cube);
      void RemoveCube(int cubeId);

      void AddChangeListener();
      void RemoveChangeListener();

      int BricksInMemory();

      /**
       * A new ground map of the cube (camera first, then projection), owned
       * by the caller. Defined together with the ground map class.
       */
      UniversalGroundMap *GetUniversalGroundMap(int cubeId) const;

      Cube *GetCube(int cubeId) const;
      int FindCubeId(const Cube *cube) const;

      void RunWhileHeld(const std::function<void()> &work);

    public slots:
      void ReadCube(int cubeId, int startSample, int startLine,
                    int endSample, int endLine, int band, void *caller);
      void ReadWriteCube(int cubeId, int startSample, int startLine,
                         int endSample, int endLine, int band, void *caller);
      void DoneWithData(int cubeId, const Orva::Brick *brickDone);

    signals:
      //! A brick for reading, for the request whose caller was requester.
      void ReadReady(void *requester, int cubeId, const Orva::Brick *data);
      //! A brick for reading and changing, for the request of requester.
      void ReadWriteReady(void *requester, int cubeId, Orva::Brick *data);
      //! A brick written into its cube; each listener hands it back.
      void BrickChanged(int cubeId, const Orva::Brick *data);

    protected:
      void run() override;

    private:
      CubeDataThread(const CubeDataThread &) = delete;
      CubeDataThread &operator=(const CubeDataThread &) = delete;

      //! A request not yet answered.
      struct Request {
        int cubeId, startSample, startLine, endSample, endLine, band;
        void *caller;
        bool sharedLock;
      };

      void request(int cubeId, int startSample, int startLine, int endSample,
                   int endLine, int band, void *caller, bool sharedLock);
      void serveWaiting(int first = 0);
      bool waitsForOwnEarlier(int index) const;
      bool locksAllow(const Request &r, int &shared) const;
      void GetCubeData(const Request &r, int shared);
      void handBack(int cubeId, const Brick *brickDone);
      int OverlapIndex(const Request &r, int instanceNum, bool &exact) const;
      bool FreeBrick(int brickIndex);
      void freeBrickAt(int brickIndex);
      Cube *cubeOf(int cubeId) const;

      //! Cube id to (owned, cube); an owned cube is deleted by the thread.
      QMap<int, QPair<bool, Cube *> > *m_managedCubes;
      //! Guards the cube map, the brick lists and the cube reads and writes.
      QMutex *m_managedDataMutex;
      //! The bricks handed out with their locks; the thread owns both.
      QList<QPair<QReadWriteLock *, Brick *> > *m_managedData;
      //! Parallel to m_managedData: the cube id of each brick.
      QList<int> *m_managedDataSources;
      std::atomic<int> m_numChangeListeners;
      int m_nextCubeId;            //!< under the mutex
      std::atomic<bool> m_stopping;
      //! Requests not yet answered, in the order asked; data thread only.
      QList<Request> m_waiting;
  };
}

Q_DECLARE_METATYPE(Orva::Brick *)
Q_DECLARE_METATYPE(const Orva::Brick *)

#endif
