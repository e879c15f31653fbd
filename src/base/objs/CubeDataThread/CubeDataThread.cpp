#include "CubeDataThread.h"

#include <condition_variable>
#include <exception>
#include <iostream>
#include <memory>
#include <mutex>

#include <QMutex>
#include <QMutexLocker>
#include <QReadWriteLock>

#include "Brick.h"
#include "Cube.h"
#include "Filename.h"
#include "iException.h"
#include "UniversalGroundMap.h"

namespace Orva {

  namespace {
    //! The first and last sample, line and band of a brick.
    struct Extent {
      int s1, l1, b1, s2, l2, b2;
    };

    Extent extentOf(const Brick &brick) {
      int last = brick.size() - 1;
      return Extent{brick.Sample(0), brick.Line(0), brick.Band(0),
                    brick.Sample(last), brick.Line(last), brick.Band(last)};
    }

    bool within(int value, int low, int high) {
      return value >= low && value <= high;
    }

    /**
     * Whether brick m overlaps brick r: the ends of m fall inside r's range
     * on any one axis, so all bricks of one band overlap.
     */
    bool overlaps(const Extent &m, const Extent &r) {
      return within(m.s2, r.s1, r.s2) || within(m.s1, r.s1, r.s2) ||
             within(m.l1, r.l1, r.l2) || within(m.l2, r.l1, r.l2) ||
             within(m.b1, r.b1, r.b2) || within(m.b2, r.b1, r.b2);
    }

    //! Releases every hold of a lock so it can be deleted.
    void releaseAll(QReadWriteLock *lock) {
      while (!lock->tryLockForWrite()) lock->unlock();
      lock->unlock();
    }
  }


  /**
   * Starts the thread's event loop, with the priority of the creating
   * thread, and moves the object there so its slots run on it.
   */
  CubeDataThread::CubeDataThread() : QThread(nullptr),
    m_managedCubes(new QMap<int, QPair<bool, Cube *> >),
    m_managedDataMutex(new QMutex),
    m_managedData(new QList<QPair<QReadWriteLock *, Brick *> >),
    m_managedDataSources(new QList<int>),
    m_numChangeListeners(0),
    m_nextCubeId(1),
    m_stopping(false) {
    qRegisterMetaType<Orva::Brick *>();
    qRegisterMetaType<const Orva::Brick *>();
    moveToThread(this);
    start();
  }


  /**
   * Ends the event loop (also one that has not begun yet and a request
   * waiting for a lock), then frees every brick and every cube the thread
   * opened. Cubes registered by pointer stay with their owners.
   */
  CubeDataThread::~CubeDataThread() {
    m_stopping = true;
    exit(0);
    // Asked again until the thread has ended, in case the loop had not
    // begun when it was first asked.
    while (!wait(20)) exit(0);

    while (!m_managedData->isEmpty()) {
      QPair<QReadWriteLock *, Brick *> entry = m_managedData->takeLast();
      releaseAll(entry.first);
      delete entry.first;
      delete entry.second;
    }
    m_managedDataSources->clear();

    for (QPair<bool, Cube *> &cube : *m_managedCubes) {
      if (cube.first) delete cube.second;
    }
    m_managedCubes->clear();

    delete m_managedCubes;
    delete m_managedData;
    delete m_managedDataSources;
    delete m_managedDataMutex;
  }


  //! The event loop, unless the object is already being destroyed. The holds of bricks still out
  //! as it ends are released here, by the thread that took them.
  void CubeDataThread::run() {
    if (!m_stopping) exec();
    QMutexLocker locker(m_managedDataMutex);
    for (const QPair<QReadWriteLock *, Brick *> &entry : *m_managedData) releaseAll(entry.first);
  }


  /**
   * Opens a cube file and registers it as owned by the thread.
   *
   * The file is opened for reading and writing; when that fails and
   * mustOpenReadWrite is false, the error list is cleared and it is opened
   * read-only. Open errors propagate and nothing is registered.
   *
   * @return the new cube id
   */
  int CubeDataThread::AddCube(const iString &fileName, bool mustOpenReadWrite) {
    std::unique_ptr<Cube> cube(new Cube);
    iString expanded = Filename(fileName).Expanded();
    try {
      cube->open(expanded, "rw");
    }
    catch (iException &e) {
      if (mustOpenReadWrite) throw;
      iException::Clear();
      cube->open(expanded, "r");
    }

    QMutexLocker locker(m_managedDataMutex);
    int id = m_nextCubeId++;
    m_managedCubes->insert(id, qMakePair(true, cube.release()));
    return id;
  }


  /**
   * Registers an open cube that the caller keeps owning; it must stay open
   * while it is registered.
   *
   * @return the new cube id
   */
  int CubeDataThread::AddCube(Cube *cube) {
    QMutexLocker locker(m_managedDataMutex);
    int id = m_nextCubeId++;
    m_managedCubes->insert(id, qMakePair(false, cube));
    return id;
  }


  /**
   * Unregisters a cube that no managed brick belongs to; an owned cube is
   * closed and deleted. Its id is never given out again.
   */
  void CubeDataThread::RemoveCube(int cubeId) {
    QMutexLocker locker(m_managedDataMutex);

    if (!m_managedCubes->contains(cubeId)) {
      locker.unlock();
      std::string msg = "CubeDataThread::RemoveCube failed because cube ID [" +
                        iString(cubeId) + "] not found";
      throw iException::Message(iException::ProgrammerError, msg, "CubeDataThread",
                                __LINE__);
    }

    if (m_managedDataSources->contains(cubeId)) {
      locker.unlock();
      std::string msg = "CubeDataThread::RemoveCube failed cube ID [" +
                        iString(cubeId) + "] has requested Bricks";
      throw iException::Message(iException::ProgrammerError, msg, "CubeDataThread",
                                __LINE__);
    }

    QPair<bool, Cube *> entry = m_managedCubes->take(cubeId);
    if (entry.first) delete entry.second;
  }


  //! Counts one more receiver of BrickChanged that hands announced bricks back.
  void CubeDataThread::AddChangeListener() {
    m_numChangeListeners++;
  }


  //! Counts one receiver of BrickChanged less.
  void CubeDataThread::RemoveChangeListener() {
    m_numChangeListeners--;
  }


  //! The number of bricks the thread manages, held or waiting to be freed.
  int CubeDataThread::BricksInMemory() {
    QMutexLocker locker(m_managedDataMutex);
    return m_managedData->size();
  }


  //! The cube registered under an id; the caller must hold the mutex.
  Cube *CubeDataThread::cubeOf(int cubeId) const {
    QMap<int, QPair<bool, Cube *> >::const_iterator found = m_managedCubes->constFind(cubeId);
    if (found == m_managedCubes->constEnd()) {
      std::string msg = "Invalid Cube ID [" + iString(cubeId) + "]";
      throw iException::Message(iException::ProgrammerError, msg, "CubeDataThread",
                                __LINE__);
    }
    return found.value().second;
  }


  //! The cube registered under an id.
  Cube *CubeDataThread::GetCube(int cubeId) const {
    QMutexLocker locker(m_managedDataMutex);
    return cubeOf(cubeId);
  }


  /**
   * A new universal ground map of a registered cube, camera first, then
   * projection; the caller owns it.
   */
  UniversalGroundMap *CubeDataThread::GetUniversalGroundMap(int cubeId) const {
    QMutexLocker locker(m_managedDataMutex);
    return new UniversalGroundMap(*cubeOf(cubeId), UniversalGroundMap::PreferCamera);
  }


  //! The lowest id under which a cube pointer is registered.
  int CubeDataThread::FindCubeId(const Cube *cube) const {
    QMutexLocker locker(m_managedDataMutex);
    for (QMap<int, QPair<bool, Cube *> >::const_iterator it = m_managedCubes->constBegin();
         it != m_managedCubes->constEnd(); ++it) {
      if (it.value().second == cube) return it.key();
    }
    locker.unlock();
    throw iException::Message(iException::ProgrammerError,
                              "Cube does not exist in this CubeDataThread",
                              "CubeDataThread", __LINE__);
  }


  /**
   * Runs work on the calling thread while the data thread waits between two
   * of its steps, outside every cube read and write, so that work may close,
   * reopen or otherwise change a registered cube. Requests and hand-backs
   * queued meanwhile are served afterwards; the errors of work reach the
   * caller. work must not wait for this thread. On the data thread itself,
   * or once it has ended, work just runs.
   */
  void CubeDataThread::RunWhileHeld(const std::function<void()> &work) {
    if (QThread::currentThread() == this || isFinished()) {
      work();
      return;
    }

    struct Gate {
      std::mutex mutex;
      std::condition_variable changed;
      bool held = false;
      bool released = false;
    };
    std::shared_ptr<Gate> gate = std::make_shared<Gate>();

    // Delivered in turn by the event loop, between two cube accesses.
    QMetaObject::invokeMethod(this, [gate] {
      std::unique_lock<std::mutex> lock(gate->mutex);
      gate->held = true;
      gate->changed.notify_all();
      gate->changed.wait(lock, [&] { return gate->released; });
    }, Qt::QueuedConnection);

    struct Release {
      Gate &gate;
      ~Release() {
        std::lock_guard<std::mutex> lock(gate.mutex);
        gate.released = true;
        gate.changed.notify_all();
      }
    } release{*gate};

    {
      std::unique_lock<std::mutex> lock(gate->mutex);
      gate->changed.wait(lock, [&] { return gate->held; });
    }
    work();
  }


  /**
   * Asks for a brick of samples startSample to endSample and lines
   * startLine to endLine (inclusive) of one band for reading; the brick
   * comes by ReadReady with caller as its requester.
   */
  void CubeDataThread::ReadCube(int cubeId, int startSample, int startLine,
                                int endSample, int endLine, int band, void *caller) {
    request(cubeId, startSample, startLine, endSample, endLine, band, caller, true);
  }


  //! As ReadCube, for reading and changing; the brick comes by ReadWriteReady.
  void CubeDataThread::ReadWriteCube(int cubeId, int startSample, int startLine,
                                     int endSample, int endLine, int band, void *caller) {
    request(cubeId, startSample, startLine, endSample, endLine, band, caller, false);
  }


  /**
   * Hands back a brick received by ReadReady, ReadWriteReady or
   * BrickChanged. A read-write brick is written into its cube.
   */
  void CubeDataThread::DoneWithData(int cubeId, const Orva::Brick *brickDone) {
    try {
      handBack(cubeId, brickDone);
    }
    catch (iException &) {
      iException::Report();
    }
    catch (std::exception &e) {
      std::cerr << e.what() << std::endl;
    }
    serveWaiting();
  }


  /**
   * Queues a brick request and answers what can be answered; its errors are
   * reported here, on the data thread.
   */
  void CubeDataThread::request(int cubeId, int startSample, int startLine, int endSample,
                               int endLine, int band, void *caller, bool sharedLock) {
    try {
      QMutexLocker locker(m_managedDataMutex);
      if (!m_managedCubes->contains(cubeId)) {
        locker.unlock();
        std::string msg = "cube ID [" + iString(cubeId) + "] is not a valid cube ID";
        throw iException::Message(iException::ProgrammerError, msg, "CubeDataThread",
                                  __LINE__);
      }
    }
    catch (iException &) {
      iException::Report();
      return;
    }

    m_waiting.append(Request{cubeId, startSample, startLine, endSample, endLine, band,
                             caller, sharedLock});
    // A new request releases no hold, so only it can have become answerable.
    serveWaiting(m_waiting.size() - 1);
  }


  /**
   * Answers, in the order asked, every waiting request from index first on
   * that its locks allow and that waits for no earlier request of its own
   * requester.
   *
   * Answering only adds holds and frees bricks nobody holds, so a request
   * passed over stays unanswerable for the rest of the pass; taking one out
   * of the queue can only let later requests of its requester go. One pass
   * therefore answers all there is to answer until the next request or
   * hand-back comes.
   */
  void CubeDataThread::serveWaiting(int first) {
    int i = first;
    while (!m_stopping && i < m_waiting.size()) {
      int shared = -1;
      if (waitsForOwnEarlier(i) || !locksAllow(m_waiting.at(i), shared)) {
        i++;
        continue;
      }
      Request taken = m_waiting.takeAt(i);
      try {
        GetCubeData(taken, shared);
      }
      catch (iException &) {
        iException::Report();
      }
      catch (std::exception &e) {
        std::cerr << e.what() << std::endl;
      }
    }
  }


  /**
   * Whether waiting request i must wait for an earlier waiting request of
   * the same requester and cube whose area overlaps its own (either way
   * round), so that one requester's requests are answered as it asked them.
   */
  bool CubeDataThread::waitsForOwnEarlier(int index) const {
    const Request &r = m_waiting.at(index);
    Extent mine{r.startSample, r.startLine, r.band, r.endSample, r.endLine, r.band};
    for (int j = 0; j < index; j++) {
      const Request &e = m_waiting.at(j);
      if (e.caller != r.caller || e.cubeId != r.cubeId) continue;
      Extent earlier{e.startSample, e.startLine, e.band, e.endSample, e.endLine, e.band};
      if (overlaps(earlier, mine) || overlaps(mine, earlier)) return true;
    }
    return false;
  }


  /**
   * Whether the brick locks allow a request now: a read while no
   * overlapping brick is held for writing, a write while no overlapping
   * brick is held at all. For a read, shared becomes the newest brick of
   * exactly its area that others hold for reading, or stays -1. A brick
   * nobody holds is never shared: it may predate a write whose freeing of
   * it a waiting request deferred. No lock is left taken.
   */
  bool CubeDataThread::locksAllow(const Request &r, int &shared) const {
    shared = -1;
    bool exact = false;
    for (int instance = 0; ; instance++) {
      int i = OverlapIndex(r, instance, exact);
      if (i == -1) return true;
      QReadWriteLock *lock = m_managedData->at(i).first;
      if (lock->tryLockForWrite()) {
        lock->unlock();
        continue;
      }
      if (!r.sharedLock || !lock->tryLockForRead()) return false;
      lock->unlock();
      if (exact) shared = i;
    }
  }


  /**
   * Answers a request that its locks allow (see locksAllow): a read shares
   * brick shared, when there is one, or like a write gets a brick of its
   * own, read from the cube. A write first frees the bricks of its area
   * that nobody holds.
   */
  void CubeDataThread::GetCubeData(const Request &r, int shared) {
    int chosen = shared;
    if (chosen != -1) {
      m_managedData->at(chosen).first->tryLockForRead();
    }
    else {
      if (!r.sharedLock) {
        bool exact = false;
        int first = OverlapIndex(r, 0, exact);
        if (first != -1) FreeBrick(first);
      }

      // The new brick's lock is taken before the managed data's mutex (nobody else can hold it
      // yet), so that no brick lock is ever taken under that mutex while bricks held for their
      // requesters take it.
      std::unique_ptr<QReadWriteLock> lock(new QReadWriteLock(QReadWriteLock::NonRecursive));
      if (r.sharedLock) lock->lockForRead();
      else lock->lockForWrite();
      try {
        QMutexLocker locker(m_managedDataMutex);
        Cube *cube = cubeOf(r.cubeId);
        std::unique_ptr<Brick> probe(new Brick(*cube, r.endSample - r.startSample + 1,
                                               r.endLine - r.startLine + 1, 1));
        probe->SetBasePosition(r.startSample, r.startLine, r.band);
        cube->read(*probe);
        m_managedData->append(qMakePair(lock.get(), probe.get()));
        lock.release();
        probe.release();
        m_managedDataSources->append(r.cubeId);
        chosen = m_managedData->size() - 1;
      }
      catch (...) {
        if (lock) lock->unlock();
        throw;
      }
    }

    Brick *brick = m_managedData->at(chosen).second;
    if (r.sharedLock) emit ReadReady(r.caller, r.cubeId, brick);
    else emit ReadWriteReady(r.caller, r.cubeId, brick);
  }


  /**
   * Hands a brick back. The brick is found by its pointer among the
   * managed bricks of the cube; any other pointer is ignored.
   *
   * A brick out for reading (or announced to a listener) loses one hold and
   * is freed when nobody holds it any more. A brick out for read-write is
   * written into its cube and its write lock released; without listeners it
   * is freed, otherwise each listener gets a hold on it and BrickChanged.
   */
  void CubeDataThread::handBack(int cubeId, const Brick *brickDone) {
    int index = -1;
    for (int i = 0; i < m_managedData->size(); i++) {
      if (m_managedData->at(i).second == brickDone && m_managedDataSources->at(i) == cubeId) {
        index = i;
        break;
      }
    }
    if (index == -1) return;

    QReadWriteLock *lock = m_managedData->at(index).first;
    Brick *brick = m_managedData->at(index).second;

    // Nobody holds it: a brick handed back once too often.
    if (lock->tryLockForWrite()) {
      lock->unlock();
      return;
    }

    if (lock->tryLockForRead()) {
      lock->unlock();
      lock->unlock();
      if (lock->tryLockForWrite()) {
        lock->unlock();
        FreeBrick(index);
      }
      return;
    }

    try {
      QMutexLocker locker(m_managedDataMutex);
      cubeOf(cubeId)->write(*brick);
    }
    catch (iException &) {
      // The brick cannot go back; release it so its area is not held for ever.
      lock->unlock();
      FreeBrick(index);
      throw;
    }
    lock->unlock();

    int listeners = m_numChangeListeners;
    if (listeners <= 0) {
      FreeBrick(index);
      return;
    }

    // Just released by this thread, the only one that takes brick locks, so free.
    for (int i = 0; i < listeners; i++) lock->tryLockForRead();
    emit BrickChanged(m_managedDataSources->at(index), brick);
  }


  /**
   * The index of the managed brick of a request's cube that is the
   * instanceNum-th (from 0) to overlap the request's area, or -1. Two areas
   * overlap when the ends of the managed brick fall inside the request's
   * range on any one axis, so all bricks of one band of a cube overlap.
   * exact tells whether all six ends are equal.
   */
  int CubeDataThread::OverlapIndex(const Request &request, int instanceNum, bool &exact) const {
    exact = false;
    Extent r{request.startSample, request.startLine, request.band,
             request.endSample, request.endLine, request.band};
    int found = 0;
    for (int i = 0; i < m_managedData->size(); i++) {
      if (m_managedDataSources->at(i) != request.cubeId) continue;
      Extent m = extentOf(*m_managedData->at(i).second);
      if (!overlaps(m, r)) continue;
      if (found == instanceNum) {
        exact = m.s1 == r.s1 && m.s2 == r.s2 && m.l1 == r.l1 && m.l2 == r.l2 &&
                m.b1 == r.b1 && m.b2 == r.b2;
        return i;
      }
      found++;
    }
    return -1;
  }


  /**
   * Frees a brick nobody holds and then every other brick nobody holds,
   * unless a request is waiting.
   *
   * @return whether anything was freed
   */
  bool CubeDataThread::FreeBrick(int brickIndex) {
    QReadWriteLock *lock = m_managedData->at(brickIndex).first;
    if (!lock->tryLockForWrite()) {
      throw iException::Message(iException::ProgrammerError,
                                "CubeDataThread::FreeBrick called on a locked brick",
                                "CubeDataThread", __LINE__);
    }
    lock->unlock();

    QMutexLocker locker(m_managedDataMutex);
    if (!m_waiting.isEmpty()) return false;

    freeBrickAt(brickIndex);
    int i = 0;
    while (i < m_managedData->size()) {
      QReadWriteLock *other = m_managedData->at(i).first;
      if (other->tryLockForWrite()) {
        other->unlock();
        freeBrickAt(i);
      }
      else {
        i++;
      }
    }
    return true;
  }


  //! Deletes brick i with its lock; the caller holds the mutex.
  void CubeDataThread::freeBrickAt(int brickIndex) {
    QPair<QReadWriteLock *, Brick *> entry = m_managedData->takeAt(brickIndex);
    m_managedDataSources->removeAt(brickIndex);
    delete entry.first;
    delete entry.second;
  }
}
