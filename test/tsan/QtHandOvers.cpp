// The ThreadSanitizer build's view of Qt's synchronisation.
//
// Qt is not built with ThreadSanitizer: its locks, waits, queued signals, posted events and
// thread-pool and future hand-overs order the library's memory accesses, but the sanitizer sees
// none of it and would report every object handed from one thread to another. In that build the
// linker routes each call of the library (and of every program linked with it) into the Qt
// functions below to a wrapper here (`-Wl,--wrap=<symbol>` for every ORVA_WRAP name of this
// file, which the top CMakeLists.txt reads); the wrapper calls Qt's function and tells the sanitizer what it orders: a release before Qt
// unlocks, posts or hands over, an acquire after Qt has locked, waited or delivered. Such
// annotations can only add orderings that Qt really makes, never remove one, so they may hide a
// race where they are coarse (event delivery below) but never report one that is not there.
//
// Calls inside Qt itself are bound within Qt and are not seen here; what Qt does with its own
// memory is uninstrumented anyway.

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFutureInterfaceBase>
#include <QMetaObject>
#include <QMetaType>
#include <QMutex>
#include <QObject>
#include <QReadWriteLock>
#include <QRunnable>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>
#include <QWaitCondition>
#include <QtConcurrent/qtconcurrentthreadengine.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <mutex>
#include <unordered_map>
#include <utility>

#include <sanitizer/tsan_interface.h>

namespace {

  //! The one address every posted event is released to and acquired from. Which receivers a
  //! signal reaches is decided inside Qt, so every emission and post of the library releases
  //! here and every delivered event acquires: coarse (an event orders all earlier posts of any
  //! thread before it), never wrong.
  char g_events;

  inline void release(const void *address) { __tsan_release(const_cast<void *>(address)); }
  inline void acquire(const void *address) { __tsan_acquire(const_cast<void *>(address)); }
  inline const void *offset(const void *address, int by) {
    return static_cast<const char *>(address) + by;
  }

  //! The shared state of a future: every QFutureInterface copy of one computation locks the
  //! same mutex, so its address names the state.
  const void *futureState(const QFutureInterfaceBase *future) { return future->mutex(); }
  //! A future's state once its computation reported the end.
  const void *futureFinished(const QFutureInterfaceBase *future) {
    return offset(futureState(future), 1);
  }
  //! A future's state as the thread pool hands its task to a worker.
  const void *futureStarted(const QFutureInterfaceBase *future) {
    return offset(futureState(future), 2);
  }

  //! A future's results, cleared by whichever copy of its interface drops the last reference.
  const void *futureResults(const QFutureInterfaceBase *future) {
    return offset(futureState(future), 3);
  }

  //! Read locks release to a second address so that readers are ordered after writers only.
  const void *readSide(const QReadWriteLock *lock) { return offset(lock, 1); }

  //! The read-write locks this thread holds and how, most recent last: plain thread-local data
  //! without a destructor, as locks are still taken while a thread's other thread-locals go.
  struct Hold {
    const QReadWriteLock *lock;
    bool write;
  };
  constexpr int MostHolds = 32;
  __attribute__((tls_model("initial-exec"))) thread_local Hold t_holds[MostHolds];
  __attribute__((tls_model("initial-exec"))) thread_local int t_holdCount = 0;

  //! This thread's latest hold of the lock, or null (taken inside Qt, or past the last slot).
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

  void lockedForRead(const QReadWriteLock *lock) {
    acquire(lock);
    remember(lock, false);
  }
  void lockedForWrite(const QReadWriteLock *lock) {
    acquire(lock);
    acquire(readSide(lock));
    remember(lock, true);
  }
  //! Releases what this thread's hold of the lock ordered; a hold this thread did not record
  //! releases both sides.
  void releaseHold(const QReadWriteLock *lock, bool forget) {
    Hold *held = holdOf(lock);
    if (!held || held->write) release(lock);
    if (!held || !held->write) release(readSide(lock));
    if (!forget) return;
    if (held) {
      Hold *last = &t_holds[std::min(t_holdCount, MostHolds) - 1];
      std::move(held + 1, last + 1, held);
      t_holdCount--;
    }
    else if (t_holdCount > MostHolds) {
      t_holdCount--;
    }
  }
  void reacquireHold(const QReadWriteLock *lock) {
    Hold *held = holdOf(lock);
    acquire(lock);
    if (!held || held->write) acquire(readSide(lock));
  }

  //! Custom types copied into queued signals' arguments: Qt copies those that need construction
  //! through the type's registered constructor (the library's code) after the emission's release
  //! and before the post, so each registered constructor is replaced by one that copies and then
  //! releases.
  using Constructor = QMetaType::Constructor;
  constexpr int CopySlots = 256;
  std::array<std::atomic<Constructor>, CopySlots> g_copiers;
  std::mutex g_copiersLock;
  int g_copiersUsed = 0;

  template <int Slot> void *copyThenRelease(void *where, const void *copy) {
    void *made = g_copiers[Slot].load(std::memory_order_acquire)(where, copy);
    release(&g_events);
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
    std::lock_guard<std::mutex> guard(g_copiersLock);
    for (int slot = 0; slot < g_copiersUsed; slot++) {
      if (g_copiers[slot].load(std::memory_order_relaxed) == original) return g_copierSlots[slot];
    }
    // Past the last slot a type keeps its own constructor: its queued copies then show as races.
    if (g_copiersUsed == CopySlots) return original;
    g_copiers[g_copiersUsed].store(original, std::memory_order_release);
    return g_copierSlots[g_copiersUsed++];
  }

  //! Every event Qt delivers, in the receiving thread before the receiver sees it.
  bool eventDelivered(void **) {
    acquire(&g_events);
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
  void orderedImpl(int which, QtPrivate::QSlotObjectBase *slot, QObject *receiver, void **args,
                   bool *ret) {
    enum { Destroy, Call };
    SlotImpl original;
    {
      std::lock_guard<std::mutex> guard(g_slotsLock);
      auto found = slotImpls().find(slot);
      original = found->second;
      if (which == Destroy) slotImpls().erase(found);
    }
    if (which == Destroy) acquire(slot);
    original(which, slot, receiver, args, ret);
    if (which == Call) release(slot);
  }
  void orderSlotObject(QtPrivate::QSlotObjectBase *slot) {
    auto *layout = reinterpret_cast<SlotObjectLayout *>(slot);
    if (layout->impl == orderedImpl) return;
    {
      std::lock_guard<std::mutex> guard(g_slotsLock);
      slotImpls()[slot] = layout->impl;
    }
    layout->impl = orderedImpl;
  }

  struct Registration {
    Registration() {
      QInternal::registerCallback(QInternal::EventNotifyCallback, eventDelivered);
    }
  } g_registration;
}

#define ORVA_REAL(name) __real_##name
#define ORVA_WRAP(name) __wrap_##name

extern "C" {

// QMutex and QRecursiveMutex (QBasicMutex's fast paths are inline atomics the sanitizer sees on
// the same address).
void ORVA_REAL(_ZN6QMutex4lockEv)(QMutex *);
bool ORVA_REAL(_ZN6QMutex7tryLockEi)(QMutex *, int);
void ORVA_REAL(_ZN6QMutex6unlockEv)(QMutex *);
void ORVA_REAL(_ZN11QBasicMutex12lockInternalEv)(QBasicMutex *);
bool ORVA_REAL(_ZN11QBasicMutex12lockInternalEi)(QBasicMutex *, int);
void ORVA_REAL(_ZN11QBasicMutex14unlockInternalEv)(QBasicMutex *);

void ORVA_WRAP(_ZN6QMutex4lockEv)(QMutex *mutex) {
  ORVA_REAL(_ZN6QMutex4lockEv)(mutex);
  acquire(mutex);
}
bool ORVA_WRAP(_ZN6QMutex7tryLockEi)(QMutex *mutex, int timeout) {
  bool locked = ORVA_REAL(_ZN6QMutex7tryLockEi)(mutex, timeout);
  if (locked) acquire(mutex);
  return locked;
}
void ORVA_WRAP(_ZN6QMutex6unlockEv)(QMutex *mutex) {
  release(mutex);
  ORVA_REAL(_ZN6QMutex6unlockEv)(mutex);
}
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

// QReadWriteLock.
void ORVA_REAL(_ZN14QReadWriteLock11lockForReadEv)(QReadWriteLock *);
bool ORVA_REAL(_ZN14QReadWriteLock14tryLockForReadEv)(QReadWriteLock *);
bool ORVA_REAL(_ZN14QReadWriteLock14tryLockForReadEi)(QReadWriteLock *, int);
void ORVA_REAL(_ZN14QReadWriteLock12lockForWriteEv)(QReadWriteLock *);
bool ORVA_REAL(_ZN14QReadWriteLock15tryLockForWriteEv)(QReadWriteLock *);
bool ORVA_REAL(_ZN14QReadWriteLock15tryLockForWriteEi)(QReadWriteLock *, int);
void ORVA_REAL(_ZN14QReadWriteLock6unlockEv)(QReadWriteLock *);

void ORVA_WRAP(_ZN14QReadWriteLock11lockForReadEv)(QReadWriteLock *lock) {
  ORVA_REAL(_ZN14QReadWriteLock11lockForReadEv)(lock);
  lockedForRead(lock);
}
bool ORVA_WRAP(_ZN14QReadWriteLock14tryLockForReadEv)(QReadWriteLock *lock) {
  bool locked = ORVA_REAL(_ZN14QReadWriteLock14tryLockForReadEv)(lock);
  if (locked) lockedForRead(lock);
  return locked;
}
bool ORVA_WRAP(_ZN14QReadWriteLock14tryLockForReadEi)(QReadWriteLock *lock, int timeout) {
  bool locked = ORVA_REAL(_ZN14QReadWriteLock14tryLockForReadEi)(lock, timeout);
  if (locked) lockedForRead(lock);
  return locked;
}
void ORVA_WRAP(_ZN14QReadWriteLock12lockForWriteEv)(QReadWriteLock *lock) {
  ORVA_REAL(_ZN14QReadWriteLock12lockForWriteEv)(lock);
  lockedForWrite(lock);
}
bool ORVA_WRAP(_ZN14QReadWriteLock15tryLockForWriteEv)(QReadWriteLock *lock) {
  bool locked = ORVA_REAL(_ZN14QReadWriteLock15tryLockForWriteEv)(lock);
  if (locked) lockedForWrite(lock);
  return locked;
}
bool ORVA_WRAP(_ZN14QReadWriteLock15tryLockForWriteEi)(QReadWriteLock *lock, int timeout) {
  bool locked = ORVA_REAL(_ZN14QReadWriteLock15tryLockForWriteEi)(lock, timeout);
  if (locked) lockedForWrite(lock);
  return locked;
}
void ORVA_WRAP(_ZN14QReadWriteLock6unlockEv)(QReadWriteLock *lock) {
  releaseHold(lock, true);
  ORVA_REAL(_ZN14QReadWriteLock6unlockEv)(lock);
}

// QWaitCondition: the wait unlocks and relocks the caller's lock inside Qt.
bool ORVA_REAL(_ZN14QWaitCondition4waitEP6QMutex14QDeadlineTimer)(QWaitCondition *, QMutex *,
                                                                    QDeadlineTimer);
bool ORVA_REAL(_ZN14QWaitCondition4waitEP6QMutexm)(QWaitCondition *, QMutex *, unsigned long);
bool ORVA_REAL(_ZN14QWaitCondition4waitEP14QReadWriteLock14QDeadlineTimer)(
    QWaitCondition *, QReadWriteLock *, QDeadlineTimer);
bool ORVA_REAL(_ZN14QWaitCondition4waitEP14QReadWriteLockm)(QWaitCondition *, QReadWriteLock *,
                                                             unsigned long);
void ORVA_REAL(_ZN14QWaitCondition7wakeOneEv)(QWaitCondition *);
void ORVA_REAL(_ZN14QWaitCondition7wakeAllEv)(QWaitCondition *);

bool ORVA_WRAP(_ZN14QWaitCondition4waitEP6QMutex14QDeadlineTimer)(QWaitCondition *condition,
                                                                    QMutex *mutex,
                                                                    QDeadlineTimer deadline) {
  release(mutex);
  bool woken = ORVA_REAL(_ZN14QWaitCondition4waitEP6QMutex14QDeadlineTimer)(condition, mutex,
                                                                             deadline);
  acquire(mutex);
  if (woken) acquire(condition);
  return woken;
}
bool ORVA_WRAP(_ZN14QWaitCondition4waitEP6QMutexm)(QWaitCondition *condition, QMutex *mutex,
                                                     unsigned long time) {
  release(mutex);
  bool woken = ORVA_REAL(_ZN14QWaitCondition4waitEP6QMutexm)(condition, mutex, time);
  acquire(mutex);
  if (woken) acquire(condition);
  return woken;
}
bool ORVA_WRAP(_ZN14QWaitCondition4waitEP14QReadWriteLock14QDeadlineTimer)(
    QWaitCondition *condition, QReadWriteLock *lock, QDeadlineTimer deadline) {
  releaseHold(lock, false);
  bool woken = ORVA_REAL(_ZN14QWaitCondition4waitEP14QReadWriteLock14QDeadlineTimer)(
      condition, lock, deadline);
  reacquireHold(lock);
  if (woken) acquire(condition);
  return woken;
}
bool ORVA_WRAP(_ZN14QWaitCondition4waitEP14QReadWriteLockm)(QWaitCondition *condition,
                                                             QReadWriteLock *lock,
                                                             unsigned long time) {
  releaseHold(lock, false);
  bool woken = ORVA_REAL(_ZN14QWaitCondition4waitEP14QReadWriteLockm)(condition, lock, time);
  reacquireHold(lock);
  if (woken) acquire(condition);
  return woken;
}
void ORVA_WRAP(_ZN14QWaitCondition7wakeOneEv)(QWaitCondition *condition) {
  release(condition);
  ORVA_REAL(_ZN14QWaitCondition7wakeOneEv)(condition);
}
void ORVA_WRAP(_ZN14QWaitCondition7wakeAllEv)(QWaitCondition *condition) {
  release(condition);
  ORVA_REAL(_ZN14QWaitCondition7wakeAllEv)(condition);
}

// QSemaphore.
void ORVA_REAL(_ZN10QSemaphore7acquireEi)(QSemaphore *, int);
bool ORVA_REAL(_ZN10QSemaphore10tryAcquireEi)(QSemaphore *, int);
bool ORVA_REAL(_ZN10QSemaphore10tryAcquireEii)(QSemaphore *, int, int);
void ORVA_REAL(_ZN10QSemaphore7releaseEi)(QSemaphore *, int);

void ORVA_WRAP(_ZN10QSemaphore7acquireEi)(QSemaphore *semaphore, int n) {
  ORVA_REAL(_ZN10QSemaphore7acquireEi)(semaphore, n);
  acquire(semaphore);
}
bool ORVA_WRAP(_ZN10QSemaphore10tryAcquireEi)(QSemaphore *semaphore, int n) {
  bool taken = ORVA_REAL(_ZN10QSemaphore10tryAcquireEi)(semaphore, n);
  if (taken) acquire(semaphore);
  return taken;
}
bool ORVA_WRAP(_ZN10QSemaphore10tryAcquireEii)(QSemaphore *semaphore, int n, int timeout) {
  bool taken = ORVA_REAL(_ZN10QSemaphore10tryAcquireEii)(semaphore, n, timeout);
  if (taken) acquire(semaphore);
  return taken;
}
void ORVA_WRAP(_ZN10QSemaphore7releaseEi)(QSemaphore *semaphore, int n) {
  release(semaphore);
  ORVA_REAL(_ZN10QSemaphore7releaseEi)(semaphore, n);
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

// Signals, posted events and queued calls: released before Qt queues them.
void ORVA_REAL(_ZN11QMetaObject8activateEP7QObjectiPPv)(QObject *, int, void **);
void ORVA_REAL(_ZN11QMetaObject8activateEP7QObjectPKS_iPPv)(QObject *, const QMetaObject *, int,
                                                             void **);
void ORVA_REAL(_ZN11QMetaObject8activateEP7QObjectiiPPv)(QObject *, int, int, void **);
void ORVA_REAL(_ZN16QCoreApplication9postEventEP7QObjectP6QEventi)(QObject *, QEvent *, int);
bool ORVA_REAL(
    _ZN11QMetaObject12invokeMethodEP7QObjectPKcN2Qt14ConnectionTypeE22QGenericReturnArgument16QGenericArgumentS7_S7_S7_S7_S7_S7_S7_S7_S7_)(
    QObject *, const char *, Qt::ConnectionType, QGenericReturnArgument, QGenericArgument,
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
void ORVA_REAL(_ZN7QObject12moveToThreadEP7QThread)(QObject *, QThread *);
int ORVA_REAL(
    _ZN9QMetaType22registerNormalizedTypeERK10QByteArrayPFvPvEPFS3_S3_PKvEi6QFlagsINS_8TypeFlagEEPK11QMetaObject)(
    const QByteArray &, QMetaType::Destructor, QMetaType::Constructor, int, QMetaType::TypeFlags,
    const QMetaObject *);

void ORVA_WRAP(_ZN11QMetaObject8activateEP7QObjectiPPv)(QObject *sender, int signal, void **args) {
  release(&g_events);
  ORVA_REAL(_ZN11QMetaObject8activateEP7QObjectiPPv)(sender, signal, args);
}
void ORVA_WRAP(_ZN11QMetaObject8activateEP7QObjectPKS_iPPv)(QObject *sender,
                                                             const QMetaObject *meta, int signal,
                                                             void **args) {
  release(&g_events);
  ORVA_REAL(_ZN11QMetaObject8activateEP7QObjectPKS_iPPv)(sender, meta, signal, args);
}
void ORVA_WRAP(_ZN11QMetaObject8activateEP7QObjectiiPPv)(QObject *sender, int offset, int signal,
                                                          void **args) {
  release(&g_events);
  ORVA_REAL(_ZN11QMetaObject8activateEP7QObjectiiPPv)(sender, offset, signal, args);
}
void ORVA_WRAP(_ZN16QCoreApplication9postEventEP7QObjectP6QEventi)(QObject *receiver,
                                                                   QEvent *event, int priority) {
  release(&g_events);
  ORVA_REAL(_ZN16QCoreApplication9postEventEP7QObjectP6QEventi)(receiver, event, priority);
}
bool ORVA_WRAP(
    _ZN11QMetaObject12invokeMethodEP7QObjectPKcN2Qt14ConnectionTypeE22QGenericReturnArgument16QGenericArgumentS7_S7_S7_S7_S7_S7_S7_S7_S7_)(
    QObject *object, const char *member, Qt::ConnectionType type, QGenericReturnArgument ret,
    QGenericArgument a0, QGenericArgument a1, QGenericArgument a2, QGenericArgument a3,
    QGenericArgument a4, QGenericArgument a5, QGenericArgument a6, QGenericArgument a7,
    QGenericArgument a8, QGenericArgument a9) {
  release(&g_events);
  return ORVA_REAL(
      _ZN11QMetaObject12invokeMethodEP7QObjectPKcN2Qt14ConnectionTypeE22QGenericReturnArgument16QGenericArgumentS7_S7_S7_S7_S7_S7_S7_S7_S7_)(
      object, member, type, ret, a0, a1, a2, a3, a4, a5, a6, a7, a8, a9);
}
bool ORVA_WRAP(
    _ZN11QMetaObject16invokeMethodImplEP7QObjectPN9QtPrivate15QSlotObjectBaseEN2Qt14ConnectionTypeEPv)(
    QObject *object, QtPrivate::QSlotObjectBase *slot, Qt::ConnectionType type, void *ret) {
  if (slot) orderSlotObject(slot);
  release(&g_events);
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
  release(&g_events);
  ORVA_REAL(_ZN7QObject11deleteLaterEv)(object);
}
void ORVA_WRAP(_ZN7QObject12moveToThreadEP7QThread)(QObject *object, QThread *thread) {
  release(&g_events);
  ORVA_REAL(_ZN7QObject12moveToThreadEP7QThread)(object, thread);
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
// waitForFinished()/isFinished() and the watcher's events.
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
bool ORVA_REAL(_ZN12QtConcurrent16ThreadEngineBase10isCanceledEv)(QtConcurrent::ThreadEngineBase *);

//! A task handed to the pool: released as the runnable (a thread engine is one, its first
//! base) and, for a QtConcurrent task, as its future's start.
static void handOver(QRunnable *task) {
  release(task);
  if (auto *future = dynamic_cast<QFutureInterfaceBase *>(task)) release(futureStarted(future));
}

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
  release(&g_events);
  ORVA_REAL(_ZN20QFutureInterfaceBase13reportStartedEv)(future);
}
void ORVA_WRAP(_ZN20QFutureInterfaceBase14reportFinishedEv)(QFutureInterfaceBase *future) {
  release(futureFinished(future));
  release(&g_events);
  ORVA_REAL(_ZN20QFutureInterfaceBase14reportFinishedEv)(future);
}
void ORVA_WRAP(_ZN20QFutureInterfaceBase14reportCanceledEv)(QFutureInterfaceBase *future) {
  release(&g_events);
  ORVA_REAL(_ZN20QFutureInterfaceBase14reportCanceledEv)(future);
}
void ORVA_WRAP(_ZN20QFutureInterfaceBase18reportResultsReadyEii)(QFutureInterfaceBase *future,
                                                                  int begin, int end) {
  release(&g_events);
  ORVA_REAL(_ZN20QFutureInterfaceBase18reportResultsReadyEii)(future, begin, end);
}
void ORVA_WRAP(_ZN20QFutureInterfaceBase16setProgressValueEi)(QFutureInterfaceBase *future,
                                                               int value) {
  release(&g_events);
  ORVA_REAL(_ZN20QFutureInterfaceBase16setProgressValueEi)(future, value);
}
void ORVA_WRAP(_ZN20QFutureInterfaceBase16setProgressRangeEii)(QFutureInterfaceBase *future,
                                                                int minimum, int maximum) {
  release(&g_events);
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
// A kernel's worker asks before each block whether to go on, after it used its last block: what
// it read of the sequence is released to the events that end the computation (its last worker
// posts them after Qt's barrier), where the sequence may be freed.
bool ORVA_WRAP(_ZN12QtConcurrent16ThreadEngineBase10isCanceledEv)(
    QtConcurrent::ThreadEngineBase *engine) {
  release(&g_events);
  return ORVA_REAL(_ZN12QtConcurrent16ThreadEngineBase10isCanceledEv)(engine);
}
// Reached through the vtables of the library's QtConcurrent kernels, on the worker thread.
void ORVA_WRAP(_ZN12QtConcurrent16ThreadEngineBase3runEv)(QtConcurrent::ThreadEngineBase *engine) {
  acquire(static_cast<QRunnable *>(engine));
  ORVA_REAL(_ZN12QtConcurrent16ThreadEngineBase3runEv)(engine);
}

}  // extern "C"
