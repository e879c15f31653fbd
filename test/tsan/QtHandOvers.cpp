// The ThreadSanitizer build's view of Qt's synchronisation.
//
// Qt is not built with ThreadSanitizer: its locks, waits, queued signals, posted events and
// thread-pool and future hand-overs order the library's memory accesses (and Qt's own, which the
// sanitizer sees where Qt calls the C library: allocations, copies, frees), but the sanitizer sees
// none of it and would report every object handed from one thread to another. In that build:
//   - Qt's mutexes, read-write locks and semaphores are the sanitizer's mutexes and hand-overs
//     wherever they are taken, Qt's own code included (its event queues, thread pools, futures and
//     waits are guarded by them): Qt's libraries call these functions directly, so each is entered
//     through a jump written over its first instructions ("Qt's lock functions" below). Qt's waits
//     are pthread waits, which the sanitizer sees. The frees of shared blocks whose count Qt's
//     code dropped, and the connection tables Qt replaces and frees, are entered the same way.
//   - The linker routes each call of the library (and of every program linked with it) into the
//     other Qt functions below to a wrapper here (`-Wl,--wrap=<symbol>` for every ORVA_WRAP name
//     of this file, which the top CMakeLists.txt reads); the wrapper calls Qt's function and tells
//     the sanitizer what it orders. Each release names one hand-over and is acquired only where
//     that hand-over arrives.
//   - A posted event is released at its address and acquired as it is delivered. A queued
//     signal or call is released to its connection (sender, signal, receiver), found in the
//     sender's connection lists, and acquired as Qt delivers that connection's call; a direct
//     emission releases nothing. The copies Qt makes of a queued call's arguments through a
//     registered constructor release to the same connections, before Qt posts the call.
//   - A future's reports are acquired as its watcher's call-out events arrive; its end by
//     whoever waits for it or asks whether it finished; its shared state by the interface that
//     drops the last reference to it.
//   - A QtConcurrent engine's workers release as they leave its thread function, and the
//     worker that finishes the engine acquires before it ends the engine (its finish()), which
//     Qt orders through its own barrier (atomics inside Qt).
// The bookkeeping below runs unseen by the sanitizer, so that its own locks order nothing of the
// library's.

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QFutureInterfaceBase>
#include <QFutureWatcher>
#include <QMetaMethod>
#include <QMetaObject>
#include <QMetaType>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QReadWriteLock>
#include <QRunnable>
#include <QSemaphore>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QThreadPool>
#include <QWaitCondition>
#include <QtConcurrent/qtconcurrentthreadengine.h>
#include <QtCore/private/qfutureinterface_p.h>
#include <QtCore/private/qmetaobject_p.h>
#include <QtCore/private/qobject_p.h>
#include <QtCore/private/qthread_p.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include <dlfcn.h>
#include <sys/mman.h>
#include <unistd.h>

#include <initializer_list>
#include <vector>

#include <sanitizer/tsan_interface.h>

static_assert(QT_VERSION >= QT_VERSION_CHECK(5, 15, 0) && QT_VERSION < QT_VERSION_CHECK(6, 0, 0),
              "the connection lists and engines read here are Qt 5.15's");

extern "C" {
void AnnotateIgnoreReadsBegin(const char *file, int line);
void AnnotateIgnoreReadsEnd(const char *file, int line);
void AnnotateIgnoreWritesBegin(const char *file, int line);
void AnnotateIgnoreWritesEnd(const char *file, int line);
void AnnotateIgnoreSyncBegin(const char *file, int line);
void AnnotateIgnoreSyncEnd(const char *file, int line);
// Qt's destructor of a future's interface, past the wrapper below.
void __real__ZN20QFutureInterfaceBaseD2Ev(QFutureInterfaceBase *);
}

namespace {

  inline void release(const void *address) { __tsan_release(const_cast<void *>(address)); }
  inline void acquire(const void *address) { __tsan_acquire(const_cast<void *>(address)); }
  inline const void *offset(const void *address, int by) {
    return static_cast<const char *>(address) + by;
  }

  //! A stretch of this file's own work that the sanitizer neither checks nor takes orders from:
  //! its tables and their locks, and its reads of Qt's own structures.
  struct Unseen {
    Unseen() {
      AnnotateIgnoreReadsBegin(__FILE__, __LINE__);
      AnnotateIgnoreWritesBegin(__FILE__, __LINE__);
      AnnotateIgnoreSyncBegin(__FILE__, __LINE__);
    }
    ~Unseen() {
      AnnotateIgnoreSyncEnd(__FILE__, __LINE__);
      AnnotateIgnoreWritesEnd(__FILE__, __LINE__);
      AnnotateIgnoreReadsEnd(__FILE__, __LINE__);
    }
    Unseen(const Unseen &) = delete;
    Unseen &operator=(const Unseen &) = delete;
  };

  // ---------------------------------------------------------------------------------------------
  // Hand-overs of queued calls: one address per connection (sender, signal, receiver), hashed into
  // a table of their own. A queued call of a function object or a method has sender null and
  // signal -1, as Qt's call event does; a deferred delete is the receiver's own.

  constexpr std::size_t CallCells = std::size_t(1) << 16;
  std::array<std::uint64_t, CallCells> g_callCells;

  const void *queuedCall(const void *sender, int signal, const void *receiver) {
    std::uint64_t h = reinterpret_cast<std::uintptr_t>(sender) * 0x9E3779B97F4A7C15ull;
    h ^= std::uint64_t(std::uint32_t(signal)) * 0xC2B2AE3D27D4EB4Full;
    h ^= reinterpret_cast<std::uintptr_t>(receiver) * 0x165667B19E3779F9ull;
    h ^= h >> 29;
    return &g_callCells[h & (CallCells - 1)];
  }
  constexpr int DeferredDelete = -2;
  const void *deferredDelete(const void *object) {
    return queuedCall(object, DeferredDelete, object);
  }

  //! The connections an emission or a queued call of this thread reaches, innermost last: the
  //! argument copies and posts made while it runs release to them too, and to Qt's connection
  //! objects, which Qt fills as it queues a call (their argument types) and frees elsewhere.
  struct Emission {
    static constexpr int Most = 64;
    std::array<const void *, Most> targets;
    int count = 0;
    std::array<const void *, Most> connections;
    int connectionCount = 0;
    Emission *outer = nullptr;

    void add(const void *target) {
      if (count < Most) targets[count++] = target;
    }
    void addConnection(const void *connection) {
      if (connectionCount < Most) connections[connectionCount++] = connection;
    }
    void releaseAll() const {
      for (int i = 0; i < count; i++) release(targets[i]);
      for (int i = 0; i < connectionCount; i++) release(connections[i]);
    }
  };
  __attribute__((tls_model("initial-exec"))) thread_local Emission *t_emission = nullptr;

  //! Makes the emission this thread's current one for as long as it lives.
  struct CurrentEmission {
    Emission emission;
    CurrentEmission() {
      emission.outer = t_emission;
      t_emission = &emission;
    }
    ~CurrentEmission() { t_emission = emission.outer; }
  };

  //! Adds each connection of the sender's signal (and of its every-signal list) that Qt will queue
  //! from this thread, read as Qt reads them while it emits.
  void addQueuedConnections(QObject *sender, int signal, Emission &emission) {
    if (!sender || sender->signalsBlocked()) return;
    Unseen unseen;
    QObjectPrivate *sp = QObjectPrivate::get(sender);
    QObjectPrivate::ConnectionDataPointer connections(sp->connections.loadAcquire());
    if (!connections) return;
    QObjectPrivate::SignalVector *vector = connections->signalVector.loadAcquire();
    if (!vector) return;
    const uint highest = connections->currentConnectionId.loadRelaxed();
    const Qt::HANDLE current = QThread::currentThreadId();
    const QObjectPrivate::ConnectionList *list =
        signal < vector->count() ? &vector->at(signal) : &vector->at(-1);
    for (;;) {
      for (QObjectPrivate::Connection *c = list->first.loadAcquire(); c;
           c = c->nextConnectionList.loadAcquire()) {
        if (c->id > highest) break;
        QObject *receiver = c->receiver.loadAcquire();
        QThreadData *td = c->receiverThreadData.loadAcquire();
        if (!receiver || !td) continue;
        const bool sameThread = current == td->threadId.loadRelaxed();
        const auto type = Qt::ConnectionType(c->connectionType);
        if ((type == Qt::AutoConnection && !sameThread) || type == Qt::QueuedConnection ||
            type == Qt::BlockingQueuedConnection) {
          emission.add(queuedCall(sender, signal, receiver));
          emission.addConnection(c);
        }
      }
      if (list == &vector->at(-1)) break;
      list = &vector->at(-1);
    }
  }

  //! Whether a call of the object's method with this connection type is queued from this thread.
  bool queuedTo(QObject *object, Qt::ConnectionType type) {
    if (!object) return false;
    if (type == Qt::QueuedConnection || type == Qt::BlockingQueuedConnection) return true;
    return type == Qt::AutoConnection && object->thread() != QThread::currentThread();
  }

  //! A queued call of an object's method or function object: released before Qt posts it.
  struct QueuedCall : CurrentEmission {
    QueuedCall(QObject *object, Qt::ConnectionType type) {
      if (queuedTo(object, type)) emission.add(queuedCall(nullptr, -1, object));
      emission.releaseAll();
    }
  };

  //! An emission: released to each connection Qt queues.
  struct Emit : CurrentEmission {
    Emit(QObject *sender, int signal) {
      addQueuedConnections(sender, signal, emission);
      emission.releaseAll();
    }
  };

  //! The signal index (Qt's numbering of signals alone) of a class's local signal.
  int signalIndex(const QMetaObject *meta, int localSignal) {
    return localSignal + QMetaObjectPrivate::signalOffset(meta);
  }

  // ---------------------------------------------------------------------------------------------
  // Futures: their mutex's address names the state every QFutureInterface copy shares.

  const void *futureState(const QFutureInterfaceBase *future) { return future->mutex(); }
  //! Once its computation reported the end.
  const void *futureFinished(const QFutureInterfaceBase *future) {
    return offset(futureState(future), 1);
  }
  //! As the thread pool hands its task to a worker.
  const void *futureStarted(const QFutureInterfaceBase *future) {
    return offset(futureState(future), 2);
  }
  //! Its results, cleared by whichever copy of its interface drops the last reference.
  const void *futureResults(const QFutureInterfaceBase *future) {
    return offset(futureState(future), 3);
  }
  //! What it reported (start, results, progress, end) to its watchers' call-out events.
  const void *futureReports(const QFutureInterfaceBase *future) {
    return offset(futureState(future), 4);
  }

  //! A private member named through an explicit instantiation, where access is not checked.
  template <typename Tag, typename Tag::type Member> struct Named {
    friend typename Tag::type member(Tag) { return Member; }
  };
  struct WatchedInterface {
    using type = QFutureInterfaceBase &(QFutureWatcherBase::*)();
    friend type member(WatchedInterface);
  };
  template struct Named<WatchedInterface, &QFutureWatcherBase::futureInterface>;
  struct SharedState {
    using type = QFutureInterfaceBasePrivate *QFutureInterfaceBase::*;
    friend type member(SharedState);
  };
  template struct Named<SharedState, &QFutureInterfaceBase::d>;

  //! Deletes a future's shared state whose only reference is the caller's, through Qt's own
  //! destructor of an interface (set just as far as that destructor reads it).
  void deleteSharedState(QFutureInterfaceBasePrivate *d) {
    alignas(QFutureInterfaceBase) unsigned char shell[sizeof(QFutureInterfaceBase)] = {};
    auto *interface = reinterpret_cast<QFutureInterfaceBase *>(shell);
    interface->*member(SharedState()) = d;
    __real__ZN20QFutureInterfaceBaseD2Ev(interface);
  }

  //! A hold of a future's shared state taken while Qt drops an interface's reference to it (the
  //! interface's destructor or assignment), so that Qt cannot delete the state there: each
  //! holder releases before it drops its reference, and the one that drops the last acquires
  //! what the others released before Qt deletes the state.
  class StateHold {
    public:
      explicit StateHold(QFutureInterfaceBase *interface)
          : m_state(interface->*member(SharedState())) {
        release(life());
        count().ref();
      }
      ~StateHold() {
        for (;;) {
          const int n = count().loadAcquire();
          if (n == 1) {
            acquire(life());
            deleteSharedState(m_state);
            return;
          }
          if (count().testAndSetOrdered(n, n - 1)) return;
        }
      }
      StateHold(const StateHold &) = delete;
      StateHold &operator=(const StateHold &) = delete;

    private:
      //! The count of the interfaces that refer to the state (the first of its two counts).
      QAtomicInt &count() { return *reinterpret_cast<QAtomicInt *>(&m_state->refCount); }
      const void *life() const { return offset(&m_state->m_mutex, 5); }
      QFutureInterfaceBasePrivate *m_state;
  };
  static_assert(sizeof(QFutureInterfaceBasePrivate::RefCount) == 2 * sizeof(QAtomicInt),
                "a future's state counts its interfaces first, then its typed ones");

  // ---------------------------------------------------------------------------------------------
  // Locks: Qt's mutexes, read-write locks and semaphores, wherever they are taken (the library's
  // code and Qt's own, which guards its event queues, thread pools, futures and every other
  // structure it shares between threads with them). Qt's libraries call these functions directly,
  // not through the dynamic linker, so each is entered through a jump written over the first
  // instructions of Qt's function (below, "Qt's lock functions").

  //! Read-write locks may be recursive; Qt keeps no public record of which.
  constexpr unsigned RwFlags = __tsan_mutex_write_reentrant | __tsan_mutex_read_reentrant;

  //! How deep this thread is in Qt's lock functions: only the outermost call is the caller's
  //! (a read-write lock's lockForRead() goes on in tryLockForRead(), a recursive mutex locks a
  //! mutex of its own inside).
  __attribute__((tls_model("initial-exec"))) thread_local int t_lockDepth = 0;
  struct LockCall {
    const bool outermost = t_lockDepth++ == 0;
    ~LockCall() { t_lockDepth--; }
  };

  //! The read-write locks this thread holds and how, most recent last: plain thread-local data
  //! without a destructor, as locks are still taken while a thread's other thread-locals go.
  struct Hold {
    const QReadWriteLock *lock;
    bool write;
  };
  constexpr int MostHolds = 64;
  __attribute__((tls_model("initial-exec"))) thread_local Hold t_holds[MostHolds];
  __attribute__((tls_model("initial-exec"))) thread_local int t_holdCount = 0;

  //! This thread's latest hold of the lock, or null (past the last slot).
  Hold *holdOf(const QReadWriteLock *lock) {
    for (int i = std::min(t_holdCount, MostHolds) - 1; i >= 0; i--) {
      if (t_holds[i].lock == lock) return &t_holds[i];
    }
    return nullptr;
  }
  void remember(const QReadWriteLock *lock, bool write) {
    if (t_holdCount < MostHolds) t_holds[t_holdCount] = Hold{lock, write};
    t_holdCount++;
  }
  void forget(Hold *held) {
    if (held) {
      Hold *last = &t_holds[std::min(t_holdCount, MostHolds) - 1];
      std::move(held + 1, last + 1, held);
      t_holdCount--;
    }
    else if (t_holdCount > MostHolds) {
      t_holdCount--;
    }
  }
  unsigned rwMode(bool write) { return RwFlags | (write ? 0 : __tsan_mutex_read_lock); }
  //! A try with a negative timeout waits as long as it takes.
  unsigned tryFlags(int timeout, bool locked) {
    if (timeout < 0) return 0;
    return __tsan_mutex_try_lock | (locked ? 0 : __tsan_mutex_try_lock_failed);
  }

  // The functions of Qt's that the hooks below go on to: copies of their first instructions that
  // jump back into Qt's function.
  void (*g_mutexLock)(QMutex *);
  bool (*g_mutexTryLock)(QMutex *, int);
  void (*g_mutexUnlock)(QMutex *);
  void (*g_rwLockForRead)(QReadWriteLock *);
  bool (*g_rwTryLockForRead)(QReadWriteLock *, int);
  bool (*g_rwTryLockForWrite)(QReadWriteLock *, int);
  void (*g_rwUnlock)(QReadWriteLock *);
  void (*g_semAcquire)(QSemaphore *, int);
  bool (*g_semTryAcquire)(QSemaphore *, int);
  bool (*g_semTryAcquireFor)(QSemaphore *, int, int);
  void (*g_semRelease)(QSemaphore *, int);

  unsigned mutexFlags(const QMutex *mutex) {
    return mutex->isRecursive() ? __tsan_mutex_write_reentrant : 0;
  }

  void hookMutexLock(QMutex *mutex) {
    LockCall call;
    if (!call.outermost) return g_mutexLock(mutex);
    const unsigned flags = mutexFlags(mutex);
    __tsan_mutex_pre_lock(mutex, flags);
    g_mutexLock(mutex);
    __tsan_mutex_post_lock(mutex, flags, 0);
  }
  bool hookMutexTryLock(QMutex *mutex, int timeout) {
    LockCall call;
    if (!call.outermost) return g_mutexTryLock(mutex, timeout);
    const unsigned flags = mutexFlags(mutex);
    __tsan_mutex_pre_lock(mutex, flags | tryFlags(timeout, true));
    const bool locked = g_mutexTryLock(mutex, timeout);
    __tsan_mutex_post_lock(mutex, flags | tryFlags(timeout, locked), 0);
    return locked;
  }
  void hookMutexUnlock(QMutex *mutex) {
    LockCall call;
    if (!call.outermost) return g_mutexUnlock(mutex);
    __tsan_mutex_pre_unlock(mutex, 0);
    g_mutexUnlock(mutex);
    __tsan_mutex_post_unlock(mutex, 0);
  }

  void hookRwLockForRead(QReadWriteLock *lock) {
    LockCall call;
    if (!call.outermost) return g_rwLockForRead(lock);
    __tsan_mutex_pre_lock(lock, rwMode(false));
    g_rwLockForRead(lock);
    __tsan_mutex_post_lock(lock, rwMode(false), 0);
    remember(lock, false);
  }
  bool rwTry(QReadWriteLock *lock, int timeout, bool write) {
    LockCall call;
    auto *original = write ? g_rwTryLockForWrite : g_rwTryLockForRead;
    if (!call.outermost) return original(lock, timeout);
    __tsan_mutex_pre_lock(lock, rwMode(write) | tryFlags(timeout, true));
    const bool locked = original(lock, timeout);
    __tsan_mutex_post_lock(lock, rwMode(write) | tryFlags(timeout, locked), 0);
    if (locked) remember(lock, write);
    return locked;
  }
  bool hookRwTryLockForRead(QReadWriteLock *lock, int timeout) { return rwTry(lock, timeout, false); }
  bool hookRwTryLockForWrite(QReadWriteLock *lock, int timeout) { return rwTry(lock, timeout, true); }
  //! Unlocks this thread's latest hold; one past the last slot is released plainly, as both kinds.
  void hookRwUnlock(QReadWriteLock *lock) {
    LockCall call;
    if (!call.outermost) return g_rwUnlock(lock);
    Hold *held = holdOf(lock);
    if (!held) {
      release(lock);
      release(offset(lock, 1));
      forget(held);
      return g_rwUnlock(lock);
    }
    const unsigned flags = held->write ? 0 : __tsan_mutex_read_lock;
    forget(held);
    __tsan_mutex_pre_unlock(lock, flags);
    g_rwUnlock(lock);
    __tsan_mutex_post_unlock(lock, flags);
  }

  void hookSemAcquire(QSemaphore *semaphore, int n) {
    g_semAcquire(semaphore, n);
    acquire(semaphore);
  }
  bool hookSemTryAcquire(QSemaphore *semaphore, int n) {
    const bool taken = g_semTryAcquire(semaphore, n);
    if (taken) acquire(semaphore);
    return taken;
  }
  bool hookSemTryAcquireFor(QSemaphore *semaphore, int n, int timeout) {
    const bool taken = g_semTryAcquireFor(semaphore, n, timeout);
    if (taken) acquire(semaphore);
    return taken;
  }
  void hookSemRelease(QSemaphore *semaphore, int n) {
    release(semaphore);
    g_semRelease(semaphore, n);
  }

  // Posted events, Qt's own posts included (a queued call's event, which Qt makes and fills after
  // the emission's release): the event is released as it is posted, with the connections of this
  // thread's current emission.
  void (*g_postEvent)(QObject *, QEvent *, int);

  //! Releases each connection of the sender's signal to the receiver: what Qt filled in them as
  //! it queued this call (an emission inside Qt itself has no emission of this thread's).
  void releaseConnectionsTo(const QObject *sender, int signal, const QObject *receiver) {
    std::array<const void *, Emission::Most> found;
    int count = 0;
    {
      Unseen unseen;
      QObjectPrivate *sp = QObjectPrivate::get(const_cast<QObject *>(sender));
      QObjectPrivate::ConnectionDataPointer connections(sp->connections.loadAcquire());
      QObjectPrivate::SignalVector *vector = connections ? connections->signalVector.loadAcquire()
                                                         : nullptr;
      if (vector && signal < vector->count()) {
        for (QObjectPrivate::Connection *c = vector->at(signal).first.loadAcquire(); c;
             c = c->nextConnectionList.loadAcquire()) {
          if (c->receiver.loadAcquire() == receiver && count < Emission::Most) found[count++] = c;
        }
      }
    }
    for (int i = 0; i < count; i++) release(found[i]);
  }

  void hookPostEvent(QObject *receiver, QEvent *event, int priority) {
    if (event) {
      release(event);
      if (event->type() == QEvent::MetaCall) {
        auto *call = static_cast<QAbstractMetaCallEvent *>(event);
        if (call->sender() && call->signalId() >= 0) {
          releaseConnectionsTo(call->sender(), call->signalId(), receiver);
        }
      }
    }
    if (t_emission) t_emission->releaseAll();
    g_postEvent(receiver, event, priority);
  }

  // Blocks Qt frees after their reference count dropped to zero (a QString's, a QByteArray's, a
  // QVector's, a QList's): the count is the block's first word, and every drop of the library's
  // (an atomic decrement the sanitizer sees) released there, so the free acquires it.
  void (*g_arrayDeallocate)(QArrayData *, std::size_t, std::size_t);
  void (*g_listDispose)(QListData::Data *);

  void hookArrayDeallocate(QArrayData *d, std::size_t objectSize, std::size_t alignment) {
    if (d) acquire(d);
    g_arrayDeallocate(d, objectSize, alignment);
  }
  void hookListDispose(QListData::Data *d) {
    if (d) acquire(d);
    g_listDispose(d);
  }

  // A queued call's arguments, which Qt destroys with the call's event on the receiving thread:
  // the reference to a shared block an argument held is dropped there inside Qt, so the drop
  // releases at the block's count, as the library's own drops do, for the thread that frees it.
  void (*g_metaTypeDestroy)(int, void *);
  void hookMetaTypeDestroy(int type, void *data) {
    constexpr int Most = 64;
    std::array<const QArrayData *, Most> shared;
    int count = 0;
    if (data) {
      Unseen unseen;
      auto add = [&](const QArrayData *d) {
        if (d && !d->ref.isStatic() && count < Most) shared[count++] = d;
      };
      switch (type) {
        case QMetaType::QString:
          add(static_cast<QString *>(data)->data_ptr());
          break;
        case QMetaType::QByteArray:
          add(static_cast<QByteArray *>(data)->data_ptr());
          break;
        case QMetaType::QStringList:
          for (const QString &text : *static_cast<const QStringList *>(data)) {
            add(const_cast<QString &>(text).data_ptr());
          }
          break;
        default:
          break;
      }
    }
    for (int i = 0; i < count; i++) release(shared[i]);
    g_metaTypeDestroy(type, data);
  }

  // Connection lists: a sender's connections and its table of them are made and replaced under
  // the sender's signal-slot lock (one of Qt's inline mutexes, which the sanitizer cannot see),
  // and a replaced table or a removed connection is freed later, under that lock again, by
  // whichever thread emits or connects next. Each connection and table is released as
  // addConnection() leaves and acquired before it is read there again or freed.
  void (*g_addConnection)(QObjectPrivate *, int, QObjectPrivate::Connection *);
  void (*g_deleteOrphaned)(QObjectPrivate::ConnectionOrSignalVector *);

  const void *signalTable(QObjectPrivate *sender) {
    Unseen unseen;
    QObjectPrivate::ConnectionData *connections = sender->connections.loadRelaxed();
    return connections ? connections->signalVector.loadRelaxed() : nullptr;
  }
  void hookAddConnection(QObjectPrivate *sender, int signal, QObjectPrivate::Connection *c) {
    const void *before = signalTable(sender);
    if (before) acquire(before);
    g_addConnection(sender, signal, c);
    if (before) release(before);
    if (const void *after = signalTable(sender)) release(after);
    if (c) release(c);
  }
  void hookDeleteOrphaned(QObjectPrivate::ConnectionOrSignalVector *orphans) {
    using Entry = QObjectPrivate::ConnectionOrSignalVector;
    for (Entry *o = orphans; o;) {
      const void *freed;
      {
        Unseen unseen;
        if (QObjectPrivate::SignalVector *v = Entry::asSignalVector(o)) {
          freed = v;
          o = v->nextInOrphanList;
        }
        else {
          freed = o;
          o = static_cast<QObjectPrivate::Connection *>(o)->nextInOrphanList;
        }
      }
      acquire(freed);
    }
    g_deleteOrphaned(orphans);
  }

  // ---------------------------------------------------------------------------------------------
  // Qt's lock functions (and the other functions of Qt's above that Qt calls within itself). Each
  // is entered through a five-byte jump written over its first whole instructions, to a stub that
  // jumps on to the hook; the hook goes on to a copy of those instructions that jumps back behind
  // them. The copied instructions are known byte for byte (Qt 5.15.8 of Debian 12, checked in its
  // machine code: nothing in the function jumps back into them, and the few that refer to their
  // own address are moved with their target); on a build of Qt whose instructions differ, no
  // function is rewritten and orvaTsanSeesQtLocks() says so.

  //! An instruction among the copied ones that refers to its own address: a jump or conditional
  //! jump with a 32-bit displacement, or a load of an address relative to the instruction.
  struct Relative {
    enum Kind { None, Jump, ConditionalJump, LoadAddress } kind = None;
    int at = 0;      //!< where the instruction starts among the copied bytes
    int length = 0;  //!< its length; its 32-bit displacement is its last four bytes
  };

  struct Hooked {
    const char *symbol;
    std::initializer_list<unsigned char> entry;  //!< whole instructions, five bytes or more
    void *hook;
    void **original;
    Relative relative = {};
  };

  template <typename F> void **slot(F *&function) { return reinterpret_cast<void **>(&function); }
  template <typename F> void *code(F *function) { return reinterpret_cast<void *>(function); }

  const std::initializer_list<Hooked> &hookedFunctions() {
    static const std::initializer_list<Hooked> functions = {
        {"_ZN6QMutex4lockEv", {0x31, 0xc0, 0xba, 0x01, 0x00, 0x00, 0x00}, code(hookMutexLock),
         slot(g_mutexLock)},
        {"_ZN6QMutex7tryLockEi", {0x31, 0xc0, 0xba, 0x01, 0x00, 0x00, 0x00},
         code(hookMutexTryLock), slot(g_mutexTryLock)},
        {"_ZN6QMutex6unlockEv", {0xba, 0x01, 0x00, 0x00, 0x00}, code(hookMutexUnlock),
         slot(g_mutexUnlock)},
        {"_ZN14QReadWriteLock11lockForReadEv", {0x31, 0xc0, 0xba, 0x01, 0x00, 0x00, 0x00},
         code(hookRwLockForRead), slot(g_rwLockForRead)},
        {"_ZN14QReadWriteLock14tryLockForReadEi", {0x41, 0x55, 0xba, 0x01, 0x00, 0x00, 0x00},
         code(hookRwTryLockForRead), slot(g_rwTryLockForRead)},
        {"_ZN14QReadWriteLock15tryLockForWriteEi", {0x41, 0x56, 0xba, 0x02, 0x00, 0x00, 0x00},
         code(hookRwTryLockForWrite), slot(g_rwTryLockForWrite)},
        {"_ZN14QReadWriteLock6unlockEv", {0x41, 0x54, 0x55, 0x48, 0x89, 0xfd},
         code(hookRwUnlock), slot(g_rwUnlock)},
        {"_ZN10QSemaphore7acquireEi", {0x41, 0x54, 0x48, 0x89, 0xf0}, code(hookSemAcquire),
         slot(g_semAcquire)},
        {"_ZN10QSemaphore10tryAcquireEi", {0x48, 0x89, 0xf0, 0x89, 0xf2},
         code(hookSemTryAcquire), slot(g_semTryAcquire)},
        {"_ZN10QSemaphore10tryAcquireEii", {0x53, 0x48, 0x89, 0xf0, 0x48, 0x89, 0xfb},
         code(hookSemTryAcquireFor), slot(g_semTryAcquireFor)},
        {"_ZN10QSemaphore7releaseEi", {0x48, 0x89, 0xf0, 0x89, 0xf2}, code(hookSemRelease),
         slot(g_semRelease)},
        {"_ZN16QCoreApplication9postEventEP7QObjectP6QEventi", {0x41, 0x56, 0x41, 0x55, 0x41, 0x54},
         code(hookPostEvent), slot(g_postEvent)},
        {"_ZN9QMetaType7destroyEiPv", {0x55, 0x53, 0x48, 0x89, 0xf3}, code(hookMetaTypeDestroy),
         slot(g_metaTypeDestroy)},
        {"_ZN10QArrayData10deallocateEPS_mm", {0x48, 0x8d, 0x05, 0x21, 0x0b, 0x2c, 0x00},
         code(hookArrayDeallocate), slot(g_arrayDeallocate), {Relative::LoadAddress, 0, 7}},
        {"_ZN9QListData7disposeEPNS_4DataE", {0xe9, 0xcb, 0x4b, 0xf8, 0xff},
         code(hookListDispose), slot(g_listDispose), {Relative::Jump, 0, 5}},
        {"_ZN14QObjectPrivate13addConnectionEiPNS_10ConnectionE",
         {0x41, 0x57, 0x41, 0x56, 0x41, 0x55}, code(hookAddConnection), slot(g_addConnection)},
        {"_ZN14QObjectPrivate14ConnectionData14deleteOrphanedEPNS_24ConnectionOrSignalVectorE",
         {0x48, 0x85, 0xff, 0x0f, 0x84, 0x8f, 0x00, 0x00, 0x00}, code(hookDeleteOrphaned),
         slot(g_deleteOrphaned), {Relative::ConditionalJump, 3, 6}},
    };
    return functions;
  }

  bool g_hooksInstalled = false;

  //! Writes `bytes` at `at` in Qt's code, which is mapped readable and executable only.
  bool writeCode(unsigned char *at, const unsigned char *bytes, std::size_t count) {
    const std::uintptr_t page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    const std::uintptr_t first = std::uintptr_t(at) & ~(page - 1);
    const std::uintptr_t last = (std::uintptr_t(at) + count + page - 1) & ~(page - 1);
    void *range = reinterpret_cast<void *>(first);
    if (mprotect(range, last - first, PROT_READ | PROT_WRITE | PROT_EXEC) != 0) return false;
    std::memcpy(at, bytes, count);
    __builtin___clear_cache(reinterpret_cast<char *>(at), reinterpret_cast<char *>(at + count));
    return mprotect(range, last - first, PROT_READ | PROT_EXEC) == 0;
  }

  //! Memory for the stubs and copies within reach of a five-byte jump from `near`.
  unsigned char *codeNear(const void *near, std::size_t size) {
    const std::uintptr_t page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    const std::intptr_t origin = std::intptr_t(near) & ~std::intptr_t(page - 1);
    for (std::intptr_t step = 1; step < 4096; step++) {
      for (int side : {-1, 1}) {
        const std::intptr_t hint = origin + side * step * std::intptr_t(1 << 20);
        void *made = mmap(reinterpret_cast<void *>(hint), size, PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
        if (made == MAP_FAILED) continue;
        const std::intptr_t distance = std::intptr_t(made) - origin;
        if (distance > -(std::intptr_t(1) << 30) && distance < (std::intptr_t(1) << 30)) {
          return static_cast<unsigned char *>(made);
        }
        munmap(made, size);
      }
    }
    return nullptr;
  }

  void putJump64(unsigned char *&at, const void *to, unsigned char reg /* 0 rax, 3 r11 */) {
    // movabs reg, imm64; jmp reg
    *at++ = reg >= 8 ? 0x49 : 0x48;
    *at++ = 0xb8 + (reg & 7);
    const std::uint64_t target = std::uint64_t(std::uintptr_t(to));
    std::memcpy(at, &target, 8);
    at += 8;
    if (reg >= 8) *at++ = 0x41;
    *at++ = 0xff;
    *at++ = 0xe0 + (reg & 7);
  }

  //! Rewrites Qt's lock functions, or none of them.
  void installHooks() {
    void *core = dlopen("libQt5Core.so.5", RTLD_NOW | RTLD_NOLOAD);
    if (!core) return;
    struct Found {
      unsigned char *function;
      const Hooked *lock;
    };
    std::vector<Found> found;
    for (const Hooked &lock : hookedFunctions()) {
      auto *function = static_cast<unsigned char *>(dlsym(core, lock.symbol));
      if (!function || lock.entry.size() < 5 ||
          !std::equal(lock.entry.begin(), lock.entry.end(), function)) {
        return;
      }
      found.push_back(Found{function, &lock});
    }
    constexpr std::size_t StubSize = 80;
    const std::size_t size = (found.size() * StubSize + 4095) & ~std::size_t(4095);
    unsigned char *stubs = codeNear(found.front().function, size);
    if (!stubs) return;
    for (std::size_t i = 0; i < found.size(); i++) {
      unsigned char *function = found[i].function;
      const Hooked &lock = *found[i].lock;
      const auto *entry = lock.entry.begin();
      const int length = int(lock.entry.size());
      const Relative &rel = lock.relative;
      unsigned char *at = stubs + i * StubSize;
      putJump64(at, lock.hook, 0);
      *lock.original = at;
      at = std::copy(entry, entry + (rel.kind == Relative::None ? length : rel.at), at);
      if (rel.kind != Relative::None) {
        std::int32_t displacement;
        std::memcpy(&displacement, entry + rel.at + rel.length - 4, 4);
        const unsigned char *target = function + rel.at + rel.length + displacement;
        if (rel.kind == Relative::Jump) {
          putJump64(at, target, 11);
        }
        else if (rel.kind == Relative::LoadAddress) {
          // lea reg, [rip + displacement] becomes movabs reg, address
          const unsigned char reg = (entry[rel.at + 2] >> 3) & 7;
          *at++ = 0x48;
          *at++ = 0xb8 + reg;
          const std::uint64_t address = std::uint64_t(std::uintptr_t(target));
          std::memcpy(at, &address, 8);
          at += 8;
        }
        else {
          // the conditional jump goes to an island behind the jump back, which jumps on
          at = std::copy(entry + rel.at, entry + rel.at + rel.length - 4, at);
          unsigned char *field = at;
          at += 4;
          at = std::copy(entry + rel.at + rel.length, entry + length, at);
          putJump64(at, function + length, 11);
          const std::int32_t toIsland = std::int32_t(at - (field + 4));
          std::memcpy(field, &toIsland, 4);
          putJump64(at, target, 11);
          continue;
        }
        at = std::copy(entry + rel.at + rel.length, entry + length, at);
      }
      if (rel.kind != Relative::Jump) putJump64(at, function + length, 11);
    }
    if (mprotect(stubs, size, PROT_READ | PROT_EXEC) != 0) return;
    for (std::size_t i = 0; i < found.size(); i++) {
      unsigned char *function = found[i].function;
      const std::int64_t rel = std::intptr_t(stubs + i * StubSize) - std::intptr_t(function + 5);
      unsigned char jump[5] = {0xe9};
      const std::int32_t rel32 = std::int32_t(rel);
      std::memcpy(jump + 1, &rel32, 4);
      if (!writeCode(function, jump, sizeof jump)) return;
    }
    g_hooksInstalled = true;
  }

  // ---------------------------------------------------------------------------------------------
  // Custom types copied into queued calls' arguments: Qt copies those that need construction
  // through the type's registered constructor (the library's code) inside the emission, after
  // the emission's release and before the post, so each registered constructor is replaced by
  // one that copies and then releases to the connections of this thread's current emission.

  using Constructor = QMetaType::Constructor;
  constexpr int CopySlots = 256;
  std::array<std::atomic<Constructor>, CopySlots> g_copiers;
  std::mutex g_copiersLock;
  int g_copiersUsed = 0;

  template <int Slot> void *copyThenRelease(void *where, const void *copy) {
    void *made = g_copiers[Slot].load(std::memory_order_relaxed)(where, copy);
    if (t_emission) t_emission->releaseAll();
    return made;
  }
  template <int... Slot>
  constexpr std::array<Constructor, sizeof...(Slot)> copierSlots(std::integer_sequence<int, Slot...>) {
    return {{&copyThenRelease<Slot>...}};
  }
  constexpr std::array<Constructor, CopySlots> g_copierSlots =
      copierSlots(std::make_integer_sequence<int, CopySlots>());

  Constructor releasingCopier(Constructor original) {
    if (!original) return original;
    Unseen unseen;
    std::lock_guard<std::mutex> guard(g_copiersLock);
    for (int slot = 0; slot < g_copiersUsed; slot++) {
      if (g_copiers[slot].load(std::memory_order_relaxed) == original) return g_copierSlots[slot];
    }
    // Past the last slot a type keeps its own constructor: its queued copies then show as races.
    if (g_copiersUsed == CopySlots) return original;
    g_copiers[g_copiersUsed].store(original, std::memory_order_relaxed);
    return g_copierSlots[g_copiersUsed++];
  }

  // ---------------------------------------------------------------------------------------------
  // Deliveries.

  //! Every event Qt delivers, in the receiving thread before the receiver sees it.
  bool eventDelivered(void **data) {
    auto *receiver = static_cast<QObject *>(data[0]);
    auto *event = static_cast<QEvent *>(data[1]);
    if (!event) return false;
    acquire(event);
    switch (event->type()) {
      case QEvent::MetaCall: {
        auto *call = static_cast<QAbstractMetaCallEvent *>(event);
        acquire(queuedCall(call->sender(), call->signalId(), receiver));
        break;
      }
      case QEvent::DeferredDelete:
        acquire(deferredDelete(receiver));
        break;
      case QEvent::FutureCallOut:
        if (auto *watcher = qobject_cast<QFutureWatcherBase *>(receiver)) {
          acquire(futureReports(&(watcher->*member(WatchedInterface()))()));
        }
        break;
      default:
        break;
    }
    return false;
  }

  //! A finished thread releases in its own last signal, after its run and before waiters wake.
  void watchThread(QThread *thread) {
    static const char *const watched = "_orva_tsan_watched";
    if (thread->property(watched).toBool()) return;
    thread->setProperty(watched, true);
    QObject::connect(thread, &QThread::finished, thread, [thread] { release(thread); },
                     Qt::DirectConnection);
  }

  //! Queued calls of a function or function object (connections and invokeMethod): Qt counts
  //! references to its slot object, and the last may be dropped on another thread than the one
  //! that ran it. Each such object's function is replaced by one that releases after every call
  //! and acquires before the end.
  using SlotImpl = void (*)(int, QtPrivate::QSlotObjectBase *, QObject *, void **, bool *);
  struct SlotObjectLayout {
    QAtomicInt references;
    SlotImpl impl;
  };
  static_assert(sizeof(SlotObjectLayout) == sizeof(QtPrivate::QSlotObjectBase),
                "QSlotObjectBase holds a reference count and its function");
  std::mutex g_slotsLock;
  std::unordered_map<const void *, SlotImpl> &slotImpls() {
    static auto *impls = new std::unordered_map<const void *, SlotImpl>;
    return *impls;
  }
  //! A slot object as it is handed to Qt (connected, or queued by invokeMethod): every call of
  //! it comes after, on whichever thread emits.
  const void *slotHandedOver(const QtPrivate::QSlotObjectBase *slot) { return offset(slot, 1); }

  void orderedImpl(int which, QtPrivate::QSlotObjectBase *slot, QObject *receiver, void **args,
                   bool *ret) {
    enum { Destroy, Call };
    SlotImpl original;
    {
      Unseen unseen;
      std::lock_guard<std::mutex> guard(g_slotsLock);
      auto found = slotImpls().find(slot);
      original = found->second;
      if (which == Destroy) slotImpls().erase(found);
    }
    if (which == Destroy) acquire(slot);
    if (which == Call) acquire(slotHandedOver(slot));
    original(which, slot, receiver, args, ret);
    if (which == Call) release(slot);
  }
  void orderSlotObject(QtPrivate::QSlotObjectBase *slot) {
    auto *layout = reinterpret_cast<SlotObjectLayout *>(slot);
    if (layout->impl != orderedImpl) {
      {
        Unseen unseen;
        std::lock_guard<std::mutex> guard(g_slotsLock);
        slotImpls()[slot] = layout->impl;
      }
      layout->impl = orderedImpl;
    }
    release(slotHandedOver(slot));
  }

  // ---------------------------------------------------------------------------------------------
  // QtConcurrent's thread engines. Each worker of an engine leaves through Qt's barrier (atomics
  // inside Qt) after its last call of the engine's thread function, and the worker that passes the
  // barrier last (or the thread that started a blocking engine, after its wait) calls the
  // engine's finish(), which drops the engine's copy of its sequence. Both functions are virtual
  // and reached through the engine's ThreadEngineBase part, so as the engine is handed to the pool
  // that part's table of virtual functions is replaced by a copy whose thread function releases
  // to the engine as it returns and whose finish() acquires before it runs.

  using QtConcurrent::ThreadEngineBase;
  using QtConcurrent::ThreadFunctionResult;

  template <typename Member> int virtualSlot(Member member) {
    struct Raw {
      std::uintptr_t pointer;
      std::ptrdiff_t adjustment;
    } raw;
    static_assert(sizeof(Member) == sizeof(Raw), "an Itanium pointer to member function");
    std::memcpy(&raw, &member, sizeof raw);
    return (raw.pointer & 1) ? int((raw.pointer - 1) / sizeof(void *)) : -1;
  }
  struct EngineSlots : ThreadEngineBase {
    static int finishSlot() { return virtualSlot(&EngineSlots::finish); }
    static int threadFunctionSlot() { return virtualSlot(&EngineSlots::threadFunction); }
  };
  const int g_finishSlot = EngineSlots::finishSlot();
  const int g_threadFunctionSlot = EngineSlots::threadFunctionSlot();

  //! The words copied around the table's address point: before it, the offsets its virtual
  //! thunks read and the type information; after it, ThreadEngineBase's virtual functions (nine).
  constexpr int WordsBefore = 16, WordsAfter = 16;

  const void *engineEnd(const ThreadEngineBase *engine) { return offset(engine, 1); }
  void **originalTable(ThreadEngineBase *engine) {
    void **table = *reinterpret_cast<void ***>(engine);
    return static_cast<void **>(table[WordsAfter]);
  }

  ThreadFunctionResult threadFunctionThenRelease(ThreadEngineBase *engine) {
    auto original = reinterpret_cast<ThreadFunctionResult (*)(ThreadEngineBase *)>(
        originalTable(engine)[g_threadFunctionSlot]);
    struct Leave {
      ThreadEngineBase *engine;
      ~Leave() { release(engineEnd(engine)); }
    } leave{engine};
    return original(engine);
  }
  void acquireThenFinish(ThreadEngineBase *engine) {
    auto original = reinterpret_cast<void (*)(ThreadEngineBase *)>(originalTable(engine)[g_finishSlot]);
    acquire(engineEnd(engine));
    original(engine);
  }

  std::mutex g_tablesLock;
  //! Each engine class's table (as its ThreadEngineBase part sees it) and its copy.
  std::unordered_map<void **, void **> &engineTables() {
    static auto *tables = new std::unordered_map<void **, void **>;
    return *tables;
  }
  std::unordered_set<void **> &copiedTables() {
    static auto *copies = new std::unordered_set<void **>;
    return *copies;
  }

  //! Gives the engine the copied table, before any worker runs it.
  void orderEngineEnd(ThreadEngineBase *engine) {
    if (g_finishSlot < 0 || g_finishSlot >= WordsAfter || g_threadFunctionSlot < 0 ||
        g_threadFunctionSlot >= WordsAfter) {
      return;
    }
    void ***vptr = reinterpret_cast<void ***>(engine);
    void **table = *vptr;
    void **copy;
    {
      Unseen unseen;
      std::lock_guard<std::mutex> guard(g_tablesLock);
      if (copiedTables().count(table)) return;
      void **&made = engineTables()[table];
      if (!made) {
        auto **words = new void *[WordsBefore + WordsAfter + 1];
        std::memcpy(words, table - WordsBefore, (WordsBefore + WordsAfter) * sizeof(void *));
        made = words + WordsBefore;
        made[g_threadFunctionSlot] = reinterpret_cast<void *>(&threadFunctionThenRelease);
        made[g_finishSlot] = reinterpret_cast<void *>(&acquireThenFinish);
        made[WordsAfter] = table;
        copiedTables().insert(made);
      }
      copy = made;
    }
    *vptr = copy;
  }

  //! A task handed to the pool: released as the runnable (a thread engine is one, its first
  //! base) and, for a QtConcurrent task, as its future's start.
  void handOver(QRunnable *task) {
    if (auto *engine = dynamic_cast<ThreadEngineBase *>(task)) orderEngineEnd(engine);
    release(task);
    if (auto *future = dynamic_cast<QFutureInterfaceBase *>(task)) release(futureStarted(future));
  }

  struct Registration {
    Registration() {
      installHooks();
      QInternal::registerCallback(QInternal::EventNotifyCallback, eventDelivered);
    }
  } g_registration;
}

#define ORVA_REAL(name) __real_##name
#define ORVA_WRAP(name) __wrap_##name

extern "C" {

// The destructors of the library's mutexes and read-write locks end the sanitizer's mutexes.
void ORVA_REAL(_ZN6QMutexD1Ev)(QMutex *);
void ORVA_REAL(_ZN6QMutexD2Ev)(QMutex *);
void ORVA_REAL(_ZN14QReadWriteLockD1Ev)(QReadWriteLock *);
void ORVA_REAL(_ZN14QReadWriteLockD2Ev)(QReadWriteLock *);
void ORVA_WRAP(_ZN6QMutexD1Ev)(QMutex *mutex) {
  __tsan_mutex_destroy(mutex, 0);
  ORVA_REAL(_ZN6QMutexD1Ev)(mutex);
}
void ORVA_WRAP(_ZN6QMutexD2Ev)(QMutex *mutex) {
  __tsan_mutex_destroy(mutex, 0);
  ORVA_REAL(_ZN6QMutexD2Ev)(mutex);
}
void ORVA_WRAP(_ZN14QReadWriteLockD1Ev)(QReadWriteLock *lock) {
  __tsan_mutex_destroy(lock, 0);
  ORVA_REAL(_ZN14QReadWriteLockD1Ev)(lock);
}
void ORVA_WRAP(_ZN14QReadWriteLockD2Ev)(QReadWriteLock *lock) {
  __tsan_mutex_destroy(lock, 0);
  ORVA_REAL(_ZN14QReadWriteLockD2Ev)(lock);
}

// The slow paths of the inline QBasicMutex::lock()/unlock() the library's own code compiles (a
// static QBasicMutex locked directly): their fast paths are atomics the sanitizer sees on the
// same address, their slow paths release and acquire plainly.
void ORVA_REAL(_ZN11QBasicMutex12lockInternalEv)(QBasicMutex *);
bool ORVA_REAL(_ZN11QBasicMutex12lockInternalEi)(QBasicMutex *, int);
void ORVA_REAL(_ZN11QBasicMutex14unlockInternalEv)(QBasicMutex *);
void ORVA_WRAP(_ZN11QBasicMutex12lockInternalEv)(QBasicMutex *mutex) {
  ORVA_REAL(_ZN11QBasicMutex12lockInternalEv)(mutex);
  acquire(mutex);
}
bool ORVA_WRAP(_ZN11QBasicMutex12lockInternalEi)(QBasicMutex *mutex, int timeout) {
  bool locked = ORVA_REAL(_ZN11QBasicMutex12lockInternalEi)(mutex, timeout);
  if (locked) acquire(mutex);
  return locked;
}
void ORVA_WRAP(_ZN11QBasicMutex14unlockInternalEv)(QBasicMutex *mutex) {
  release(mutex);
  ORVA_REAL(_ZN11QBasicMutex14unlockInternalEv)(mutex);
}

// QThread: starting is a pthread_create the sanitizer sees; the end is Qt's own flag.
void ORVA_REAL(_ZN7QThread5startENS_8PriorityE)(QThread *, QThread::Priority);
bool ORVA_REAL(_ZN7QThread4waitE14QDeadlineTimer)(QThread *, QDeadlineTimer);
bool ORVA_REAL(_ZN7QThread4waitEm)(QThread *, unsigned long);
bool ORVA_REAL(_ZNK7QThread10isFinishedEv)(const QThread *);

void ORVA_WRAP(_ZN7QThread5startENS_8PriorityE)(QThread *thread, QThread::Priority priority) {
  watchThread(thread);
  ORVA_REAL(_ZN7QThread5startENS_8PriorityE)(thread, priority);
}
bool ORVA_WRAP(_ZN7QThread4waitE14QDeadlineTimer)(QThread *thread, QDeadlineTimer deadline) {
  bool ended = ORVA_REAL(_ZN7QThread4waitE14QDeadlineTimer)(thread, deadline);
  if (ended) acquire(thread);
  return ended;
}
bool ORVA_WRAP(_ZN7QThread4waitEm)(QThread *thread, unsigned long time) {
  bool ended = ORVA_REAL(_ZN7QThread4waitEm)(thread, time);
  if (ended) acquire(thread);
  return ended;
}
bool ORVA_WRAP(_ZNK7QThread10isFinishedEv)(const QThread *thread) {
  bool ended = ORVA_REAL(_ZNK7QThread10isFinishedEv)(thread);
  if (ended) acquire(thread);
  return ended;
}

// Signals, posted events and queued calls.
void ORVA_REAL(_ZN11QMetaObject8activateEP7QObjectiPPv)(QObject *, int, void **);
void ORVA_REAL(_ZN11QMetaObject8activateEP7QObjectPKS_iPPv)(QObject *, const QMetaObject *, int,
                                                             void **);
void ORVA_REAL(_ZN11QMetaObject8activateEP7QObjectiiPPv)(QObject *, int, int, void **);
bool ORVA_REAL(
    _ZN11QMetaObject12invokeMethodEP7QObjectPKcN2Qt14ConnectionTypeE22QGenericReturnArgument16QGenericArgumentS7_S7_S7_S7_S7_S7_S7_S7_S7_)(
    QObject *, const char *, Qt::ConnectionType, QGenericReturnArgument, QGenericArgument,
    QGenericArgument, QGenericArgument, QGenericArgument, QGenericArgument, QGenericArgument,
    QGenericArgument, QGenericArgument, QGenericArgument, QGenericArgument);
bool ORVA_REAL(
    _ZNK11QMetaMethod6invokeEP7QObjectN2Qt14ConnectionTypeE22QGenericReturnArgument16QGenericArgumentS5_S5_S5_S5_S5_S5_S5_S5_S5_)(
    const QMetaMethod *, QObject *, Qt::ConnectionType, QGenericReturnArgument, QGenericArgument,
    QGenericArgument, QGenericArgument, QGenericArgument, QGenericArgument, QGenericArgument,
    QGenericArgument, QGenericArgument, QGenericArgument, QGenericArgument);
bool ORVA_REAL(
    _ZN11QMetaObject16invokeMethodImplEP7QObjectPN9QtPrivate15QSlotObjectBaseEN2Qt14ConnectionTypeEPv)(
    QObject *, QtPrivate::QSlotObjectBase *, Qt::ConnectionType, void *);
QMetaObject::Connection ORVA_REAL(
    _ZN7QObject11connectImplEPKS_PPvS1_S3_PN9QtPrivate15QSlotObjectBaseEN2Qt14ConnectionTypeEPKiPK11QMetaObject)(
    const QObject *, void **, const QObject *, void **, QtPrivate::QSlotObjectBase *,
    Qt::ConnectionType, const int *, const QMetaObject *);
void ORVA_REAL(_ZN7QObject11deleteLaterEv)(QObject *);
int ORVA_REAL(
    _ZN9QMetaType22registerNormalizedTypeERK10QByteArrayPFvPvEPFS3_S3_PKvEi6QFlagsINS_8TypeFlagEEPK11QMetaObject)(
    const QByteArray &, QMetaType::Destructor, QMetaType::Constructor, int, QMetaType::TypeFlags,
    const QMetaObject *);

// The overload that takes a method index (of the sender's class or a base).
void ORVA_WRAP(_ZN11QMetaObject8activateEP7QObjectiPPv)(QObject *sender, int method, void **args) {
  const QMetaObject *meta = sender->metaObject();
  while (meta && meta->methodOffset() > method) meta = meta->superClass();
  Emit emit_(sender, meta ? signalIndex(meta, method - meta->methodOffset()) : -1);
  ORVA_REAL(_ZN11QMetaObject8activateEP7QObjectiPPv)(sender, method, args);
}
// The overload moc's signals call: the class and its local signal index.
void ORVA_WRAP(_ZN11QMetaObject8activateEP7QObjectPKS_iPPv)(QObject *sender,
                                                             const QMetaObject *meta, int signal,
                                                             void **args) {
  Emit emit_(sender, signalIndex(meta, signal));
  ORVA_REAL(_ZN11QMetaObject8activateEP7QObjectPKS_iPPv)(sender, meta, signal, args);
}
void ORVA_WRAP(_ZN11QMetaObject8activateEP7QObjectiiPPv)(QObject *sender, int signalOffset,
                                                          int signal, void **args) {
  Emit emit_(sender, signalOffset + signal);
  ORVA_REAL(_ZN11QMetaObject8activateEP7QObjectiiPPv)(sender, signalOffset, signal, args);
}
bool ORVA_WRAP(
    _ZN11QMetaObject12invokeMethodEP7QObjectPKcN2Qt14ConnectionTypeE22QGenericReturnArgument16QGenericArgumentS7_S7_S7_S7_S7_S7_S7_S7_S7_)(
    QObject *object, const char *member, Qt::ConnectionType type, QGenericReturnArgument ret,
    QGenericArgument a0, QGenericArgument a1, QGenericArgument a2, QGenericArgument a3,
    QGenericArgument a4, QGenericArgument a5, QGenericArgument a6, QGenericArgument a7,
    QGenericArgument a8, QGenericArgument a9) {
  QueuedCall call(object, type);
  return ORVA_REAL(
      _ZN11QMetaObject12invokeMethodEP7QObjectPKcN2Qt14ConnectionTypeE22QGenericReturnArgument16QGenericArgumentS7_S7_S7_S7_S7_S7_S7_S7_S7_)(
      object, member, type, ret, a0, a1, a2, a3, a4, a5, a6, a7, a8, a9);
}
bool ORVA_WRAP(
    _ZNK11QMetaMethod6invokeEP7QObjectN2Qt14ConnectionTypeE22QGenericReturnArgument16QGenericArgumentS5_S5_S5_S5_S5_S5_S5_S5_S5_)(
    const QMetaMethod *method, QObject *object, Qt::ConnectionType type,
    QGenericReturnArgument ret, QGenericArgument a0, QGenericArgument a1, QGenericArgument a2,
    QGenericArgument a3, QGenericArgument a4, QGenericArgument a5, QGenericArgument a6,
    QGenericArgument a7, QGenericArgument a8, QGenericArgument a9) {
  QueuedCall call(object, type);
  return ORVA_REAL(
      _ZNK11QMetaMethod6invokeEP7QObjectN2Qt14ConnectionTypeE22QGenericReturnArgument16QGenericArgumentS5_S5_S5_S5_S5_S5_S5_S5_S5_)(
      method, object, type, ret, a0, a1, a2, a3, a4, a5, a6, a7, a8, a9);
}
bool ORVA_WRAP(
    _ZN11QMetaObject16invokeMethodImplEP7QObjectPN9QtPrivate15QSlotObjectBaseEN2Qt14ConnectionTypeEPv)(
    QObject *object, QtPrivate::QSlotObjectBase *slot, Qt::ConnectionType type, void *ret) {
  if (slot) orderSlotObject(slot);
  QueuedCall call(object, type);
  return ORVA_REAL(
      _ZN11QMetaObject16invokeMethodImplEP7QObjectPN9QtPrivate15QSlotObjectBaseEN2Qt14ConnectionTypeEPv)(
      object, slot, type, ret);
}
// A connection to a function or function object: its slot object is shared by the queued calls.
QMetaObject::Connection ORVA_WRAP(
    _ZN7QObject11connectImplEPKS_PPvS1_S3_PN9QtPrivate15QSlotObjectBaseEN2Qt14ConnectionTypeEPKiPK11QMetaObject)(
    const QObject *sender, void **signal, const QObject *receiver, void **slot,
    QtPrivate::QSlotObjectBase *slotObject, Qt::ConnectionType type, const int *types,
    const QMetaObject *senderMeta) {
  if (slotObject) orderSlotObject(slotObject);
  return ORVA_REAL(
      _ZN7QObject11connectImplEPKS_PPvS1_S3_PN9QtPrivate15QSlotObjectBaseEN2Qt14ConnectionTypeEPKiPK11QMetaObject)(
      sender, signal, receiver, slot, slotObject, type, types, senderMeta);
}
void ORVA_WRAP(_ZN7QObject11deleteLaterEv)(QObject *object) {
  release(deferredDelete(object));
  ORVA_REAL(_ZN7QObject11deleteLaterEv)(object);
}
int ORVA_WRAP(
    _ZN9QMetaType22registerNormalizedTypeERK10QByteArrayPFvPvEPFS3_S3_PKvEi6QFlagsINS_8TypeFlagEEPK11QMetaObject)(
    const QByteArray &name, QMetaType::Destructor destructor, QMetaType::Constructor constructor,
    int size, QMetaType::TypeFlags flags, const QMetaObject *meta) {
  return ORVA_REAL(
      _ZN9QMetaType22registerNormalizedTypeERK10QByteArrayPFvPvEPFS3_S3_PKvEi6QFlagsINS_8TypeFlagEEPK11QMetaObject)(
      name, destructor, releasingCopier(constructor), size, flags, meta);
}

// The thread pool and the futures of QtConcurrent: a task is released as it is handed to the
// pool and acquired by the worker as it starts (a thread engine's run(), a single task's first
// check for cancellation); results go through the future's mutex, the end through
// waitForFinished()/isFinished() and the watcher's call-out events.
void ORVA_REAL(_ZN11QThreadPool5startEP9QRunnablei)(QThreadPool *, QRunnable *, int);
bool ORVA_REAL(_ZN11QThreadPool8tryStartEP9QRunnable)(QThreadPool *, QRunnable *);
bool ORVA_REAL(_ZNK20QFutureInterfaceBase10isCanceledEv)(const QFutureInterfaceBase *);
bool ORVA_REAL(_ZNK20QFutureInterfaceBase10isFinishedEv)(const QFutureInterfaceBase *);
void ORVA_REAL(_ZN20QFutureInterfaceBase13reportStartedEv)(QFutureInterfaceBase *);
void ORVA_REAL(_ZN20QFutureInterfaceBase14reportFinishedEv)(QFutureInterfaceBase *);
void ORVA_REAL(_ZN20QFutureInterfaceBase14reportCanceledEv)(QFutureInterfaceBase *);
void ORVA_REAL(_ZN20QFutureInterfaceBase18reportResultsReadyEii)(QFutureInterfaceBase *, int, int);
void ORVA_REAL(_ZN20QFutureInterfaceBase16setProgressValueEi)(QFutureInterfaceBase *, int);
void ORVA_REAL(_ZN20QFutureInterfaceBase16setProgressRangeEii)(QFutureInterfaceBase *, int, int);
void ORVA_REAL(_ZN20QFutureInterfaceBase15waitForFinishedEv)(QFutureInterfaceBase *);
bool ORVA_REAL(_ZNK20QFutureInterfaceBase6derefTEv)(const QFutureInterfaceBase *);
void ORVA_REAL(_ZN12QtConcurrent16ThreadEngineBase3runEv)(QtConcurrent::ThreadEngineBase *);
void ORVA_REAL(_ZN12QtConcurrent16ThreadEngineBase13startBlockingEv)(QtConcurrent::ThreadEngineBase *);

void ORVA_WRAP(_ZN11QThreadPool5startEP9QRunnablei)(QThreadPool *pool, QRunnable *task,
                                                     int priority) {
  if (task) handOver(task);
  ORVA_REAL(_ZN11QThreadPool5startEP9QRunnablei)(pool, task, priority);
}
bool ORVA_WRAP(_ZN11QThreadPool8tryStartEP9QRunnable)(QThreadPool *pool, QRunnable *task) {
  if (task) handOver(task);
  return ORVA_REAL(_ZN11QThreadPool8tryStartEP9QRunnable)(pool, task);
}
bool ORVA_WRAP(_ZNK20QFutureInterfaceBase10isCanceledEv)(const QFutureInterfaceBase *future) {
  bool canceled = ORVA_REAL(_ZNK20QFutureInterfaceBase10isCanceledEv)(future);
  acquire(futureStarted(future));
  return canceled;
}
bool ORVA_WRAP(_ZNK20QFutureInterfaceBase10isFinishedEv)(const QFutureInterfaceBase *future) {
  bool finished = ORVA_REAL(_ZNK20QFutureInterfaceBase10isFinishedEv)(future);
  if (finished) acquire(futureFinished(future));
  return finished;
}
void ORVA_WRAP(_ZN20QFutureInterfaceBase13reportStartedEv)(QFutureInterfaceBase *future) {
  release(futureReports(future));
  ORVA_REAL(_ZN20QFutureInterfaceBase13reportStartedEv)(future);
}
void ORVA_WRAP(_ZN20QFutureInterfaceBase14reportFinishedEv)(QFutureInterfaceBase *future) {
  release(futureFinished(future));
  release(futureReports(future));
  ORVA_REAL(_ZN20QFutureInterfaceBase14reportFinishedEv)(future);
}
void ORVA_WRAP(_ZN20QFutureInterfaceBase14reportCanceledEv)(QFutureInterfaceBase *future) {
  release(futureReports(future));
  ORVA_REAL(_ZN20QFutureInterfaceBase14reportCanceledEv)(future);
}
void ORVA_WRAP(_ZN20QFutureInterfaceBase18reportResultsReadyEii)(QFutureInterfaceBase *future,
                                                                  int begin, int end) {
  release(futureReports(future));
  ORVA_REAL(_ZN20QFutureInterfaceBase18reportResultsReadyEii)(future, begin, end);
}
void ORVA_WRAP(_ZN20QFutureInterfaceBase16setProgressValueEi)(QFutureInterfaceBase *future,
                                                               int value) {
  release(futureReports(future));
  ORVA_REAL(_ZN20QFutureInterfaceBase16setProgressValueEi)(future, value);
}
void ORVA_WRAP(_ZN20QFutureInterfaceBase16setProgressRangeEii)(QFutureInterfaceBase *future,
                                                                int minimum, int maximum) {
  release(futureReports(future));
  ORVA_REAL(_ZN20QFutureInterfaceBase16setProgressRangeEii)(future, minimum, maximum);
}
void ORVA_WRAP(_ZN20QFutureInterfaceBase15waitForFinishedEv)(QFutureInterfaceBase *future) {
  ORVA_REAL(_ZN20QFutureInterfaceBase15waitForFinishedEv)(future);
  acquire(futureFinished(future));
}
// The last copy of a future's interface clears its results after every other copy read them.
bool ORVA_WRAP(_ZNK20QFutureInterfaceBase6derefTEv)(const QFutureInterfaceBase *future) {
  const void *results = futureResults(future);
  release(results);
  bool referenced = ORVA_REAL(_ZNK20QFutureInterfaceBase6derefTEv)(future);
  if (!referenced) acquire(results);
  return referenced;
}
// An interface of a future that goes or is assigned another future's state drops its reference
// to its state under a hold of the library's (see StateHold).
void ORVA_REAL(_ZN20QFutureInterfaceBaseD1Ev)(QFutureInterfaceBase *);
void ORVA_REAL(_ZN20QFutureInterfaceBaseD2Ev)(QFutureInterfaceBase *);
QFutureInterfaceBase &ORVA_REAL(_ZN20QFutureInterfaceBaseaSERKS_)(QFutureInterfaceBase *,
                                                                  const QFutureInterfaceBase &);
void ORVA_WRAP(_ZN20QFutureInterfaceBaseD1Ev)(QFutureInterfaceBase *future) {
  StateHold hold(future);
  ORVA_REAL(_ZN20QFutureInterfaceBaseD1Ev)(future);
}
void ORVA_WRAP(_ZN20QFutureInterfaceBaseD2Ev)(QFutureInterfaceBase *future) {
  StateHold hold(future);
  ORVA_REAL(_ZN20QFutureInterfaceBaseD2Ev)(future);
}
QFutureInterfaceBase &ORVA_WRAP(_ZN20QFutureInterfaceBaseaSERKS_)(
    QFutureInterfaceBase *future, const QFutureInterfaceBase &other) {
  StateHold hold(future);
  return ORVA_REAL(_ZN20QFutureInterfaceBaseaSERKS_)(future, other);
}
// Reached through the vtables of the library's QtConcurrent kernels, on the worker thread.
void ORVA_WRAP(_ZN12QtConcurrent16ThreadEngineBase3runEv)(QtConcurrent::ThreadEngineBase *engine) {
  acquire(static_cast<QRunnable *>(engine));
  ORVA_REAL(_ZN12QtConcurrent16ThreadEngineBase3runEv)(engine);
}
// A blocking engine: the calling thread works too and finishes the engine after Qt's barrier.
void ORVA_WRAP(_ZN12QtConcurrent16ThreadEngineBase13startBlockingEv)(
    QtConcurrent::ThreadEngineBase *engine) {
  orderEngineEnd(engine);
  release(static_cast<QRunnable *>(engine));
  ORVA_REAL(_ZN12QtConcurrent16ThreadEngineBase13startBlockingEv)(engine);
}

}  // extern "C"

// The events of an X display: the platform plugin's reader thread takes each from libxcb, which
// allocates and fills it, and hands it to the window thread through atomics of Qt's, which frees
// it. The memory libxcb allocates, copies and frees while it reads events is not checked (its
// lock and file descriptors are): the plugin calls these functions of libxcb's through the
// dynamic linker, so the library's definitions here come first and run libxcb's own.
namespace {
  using EventRead = void *(*)(void *);
  EventRead xcbFunction(const char *name) {
    return reinterpret_cast<EventRead>(dlsym(RTLD_NEXT, name));
  }
  const EventRead g_xcbWaitForEvent = xcbFunction("xcb_wait_for_event");
  const EventRead g_xcbPollForEvent = xcbFunction("xcb_poll_for_event");
  const EventRead g_xcbPollForQueuedEvent = xcbFunction("xcb_poll_for_queued_event");

  void *readUnchecked(EventRead read, void *connection) {
    AnnotateIgnoreReadsBegin(__FILE__, __LINE__);
    AnnotateIgnoreWritesBegin(__FILE__, __LINE__);
    void *event = read(connection);
    AnnotateIgnoreWritesEnd(__FILE__, __LINE__);
    AnnotateIgnoreReadsEnd(__FILE__, __LINE__);
    return event;
  }
}
extern "C" {
void *xcb_wait_for_event(void *connection) {
  return readUnchecked(g_xcbWaitForEvent, connection);
}
void *xcb_poll_for_event(void *connection) {
  return readUnchecked(g_xcbPollForEvent, connection);
}
void *xcb_poll_for_queued_event(void *connection) {
  return readUnchecked(g_xcbPollForQueuedEvent, connection);
}
}

//! Whether Qt's lock functions were rewritten to be seen (the mode's self-tests ask).
extern "C" bool orvaTsanSeesQtLocks() { return g_hooksInstalled; }
