// The ThreadSanitizer build's view of Qt's synchronisation.
//
// Qt is not built with ThreadSanitizer: its locks, waits, queued signals, posted events and
// thread-pool and future hand-overs order the library's memory accesses, but the sanitizer sees
// none of it and would report every object handed from one thread to another. In that build the
// linker routes each call of the library (and of every program linked with it) into the Qt
// functions below to a wrapper here (`-Wl,--wrap=<symbol>` for every ORVA_WRAP name of this
// file, which the top CMakeLists.txt reads); the wrapper calls Qt's function and tells the
// sanitizer what it orders. Each release names one hand-over and is acquired only where that
// hand-over arrives:
//   - Qt's mutexes and read-write locks are the sanitizer's mutexes (its lock-order checks
//     included); waits, semaphores and a thread's end release and acquire their own object.
//   - A posted event is released at its address and acquired as it is delivered. A queued
//     signal or call is released to its connection (sender, signal, receiver), found in the
//     sender's connection lists, and acquired as Qt delivers that connection's call; a direct
//     emission releases nothing. The copies Qt makes of a queued call's arguments through a
//     registered constructor release to the same connections, before Qt posts the call.
//   - A future's reports are acquired as its watcher's call-out events arrive; its end by
//     whoever waits for it or asks whether it finished.
//   - A QtConcurrent engine's workers release as they leave its thread function, and the
//     worker that finishes the engine acquires before it ends the engine (its finish()), which
//     Qt orders through its own barrier.
//   - The library's calls that make Qt reallocate or free a container's block are announced as
//     writes of that block (what Qt's own code does with memory is not checked: test/tsan.supp).
// Calls inside Qt itself are bound within Qt and are not seen here. The bookkeeping below runs
// unseen by the sanitizer, so that its own locks order nothing of the library's.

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
#include <QThread>
#include <QThreadPool>
#include <QWaitCondition>
#include <QtConcurrent/qtconcurrentthreadengine.h>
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
  //! argument copies made while it runs release to them too.
  struct Emission {
    static constexpr int Most = 64;
    std::array<const void *, Most> targets;
    int count = 0;
    Emission *outer = nullptr;

    void add(const void *target) {
      if (count < Most) targets[count++] = target;
    }
    void releaseAll() const {
      for (int i = 0; i < count; i++) release(targets[i]);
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

  // ---------------------------------------------------------------------------------------------
  // Locks.

  unsigned mutexFlags(const QMutex *mutex) {
    return mutex->isRecursive() ? __tsan_mutex_write_reentrant : 0;
  }
  //! Read-write locks may be recursive; Qt keeps no public record of which.
  constexpr unsigned RwFlags = __tsan_mutex_write_reentrant | __tsan_mutex_read_reentrant;

  void mutexLocked(QMutex *mutex, unsigned flags) {
    __tsan_mutex_post_lock(mutex, flags, 0);
  }
  void mutexUnlocking(QMutex *mutex, unsigned flags) {
    __tsan_mutex_pre_unlock(mutex, flags);
    __tsan_mutex_post_unlock(mutex, flags);
  }
  void mutexRelocked(QMutex *mutex, unsigned flags) {
    __tsan_mutex_pre_lock(mutex, flags);
    __tsan_mutex_post_lock(mutex, flags, 0);
  }

  //! The read-write locks this thread holds and how, most recent last: plain thread-local data
  //! without a destructor, as locks are still taken while a thread's other thread-locals go.
  struct Hold {
    const QReadWriteLock *lock;
    bool write;
  };
  constexpr int MostHolds = 64;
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

  void rwLocking(QReadWriteLock *lock, bool write, bool trying) {
    __tsan_mutex_pre_lock(lock, rwMode(write) | (trying ? __tsan_mutex_try_lock : 0));
  }
  void rwLocked(QReadWriteLock *lock, bool write, bool trying, bool locked) {
    unsigned flags = rwMode(write);
    if (trying) flags |= __tsan_mutex_try_lock | (locked ? 0 : __tsan_mutex_try_lock_failed);
    __tsan_mutex_post_lock(lock, flags, 0);
    if (locked) remember(lock, write);
  }
  //! Unlocks this thread's latest hold as the sanitizer's mutex; a hold this thread did not
  //! record (taken inside Qt, or past the last slot) is released plainly, as both kinds.
  void rwUnlocking(QReadWriteLock *lock, bool forgetHold) {
    Hold *held = holdOf(lock);
    if (!held) {
      release(lock);
      release(offset(lock, 1));
      if (forgetHold) forget(held);
      return;
    }
    const unsigned flags = held->write ? 0 : __tsan_mutex_read_lock;
    __tsan_mutex_pre_unlock(lock, flags);
    __tsan_mutex_post_unlock(lock, flags);
    if (forgetHold) forget(held);
  }
  void rwRelocked(QReadWriteLock *lock) {
    Hold *held = holdOf(lock);
    if (!held) {
      acquire(lock);
      acquire(offset(lock, 1));
      return;
    }
    __tsan_mutex_pre_lock(lock, rwMode(held->write));
    __tsan_mutex_post_lock(lock, rwMode(held->write), 0);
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

  // ---------------------------------------------------------------------------------------------
  // Containers. Qt's own calls of the C library (allocation, copies, frees) are not checked in this
  // build (test/tsan.supp): Qt moves, reallocates and frees its containers' blocks inside its own
  // code. The calls of the library that may do so to a QList's block, or free a QVector's, a
  // QString's or a QByteArray's, are announced as writes of the whole block by the calling thread,
  // so that they race, as they do, with another thread's unordered access to that block.

  void announceWrite(const void *from, std::size_t size) {
    if (from && size) __tsan_write_range(const_cast<void *>(from), size);
  }
  void announceList(const QListData::Data *d) {
    if (!d || d == &QListData::shared_null || d->ref.isStatic()) return;
    announceWrite(d, offsetof(QListData::Data, array) + std::size_t(d->alloc) * sizeof(void *));
  }
  void announceArray(const QArrayData *d, std::size_t objectSize) {
    if (!d || d->ref.isStatic() || d->offset < qptrdiff(sizeof(QArrayData))) return;
    announceWrite(d, std::size_t(d->offset) + std::size_t(d->alloc) * objectSize);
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

// QMutex and QRecursiveMutex, as the sanitizer's mutexes. QBasicMutex's fast paths are inline
// atomics the sanitizer sees on the same address; its slow paths release and acquire plainly.
void ORVA_REAL(_ZN6QMutex4lockEv)(QMutex *);
bool ORVA_REAL(_ZN6QMutex7tryLockEi)(QMutex *, int);
void ORVA_REAL(_ZN6QMutex6unlockEv)(QMutex *);
void ORVA_REAL(_ZN6QMutexD1Ev)(QMutex *);
void ORVA_REAL(_ZN6QMutexD2Ev)(QMutex *);
void ORVA_REAL(_ZN11QBasicMutex12lockInternalEv)(QBasicMutex *);
bool ORVA_REAL(_ZN11QBasicMutex12lockInternalEi)(QBasicMutex *, int);
void ORVA_REAL(_ZN11QBasicMutex14unlockInternalEv)(QBasicMutex *);

void ORVA_WRAP(_ZN6QMutex4lockEv)(QMutex *mutex) {
  const unsigned flags = mutexFlags(mutex);
  __tsan_mutex_pre_lock(mutex, flags);
  ORVA_REAL(_ZN6QMutex4lockEv)(mutex);
  mutexLocked(mutex, flags);
}
bool ORVA_WRAP(_ZN6QMutex7tryLockEi)(QMutex *mutex, int timeout) {
  const unsigned flags = mutexFlags(mutex) | __tsan_mutex_try_lock;
  __tsan_mutex_pre_lock(mutex, flags);
  bool locked = ORVA_REAL(_ZN6QMutex7tryLockEi)(mutex, timeout);
  mutexLocked(mutex, flags | (locked ? 0 : __tsan_mutex_try_lock_failed));
  return locked;
}
void ORVA_WRAP(_ZN6QMutex6unlockEv)(QMutex *mutex) {
  __tsan_mutex_pre_unlock(mutex, 0);
  ORVA_REAL(_ZN6QMutex6unlockEv)(mutex);
  __tsan_mutex_post_unlock(mutex, 0);
}
void ORVA_WRAP(_ZN6QMutexD1Ev)(QMutex *mutex) {
  __tsan_mutex_destroy(mutex, 0);
  ORVA_REAL(_ZN6QMutexD1Ev)(mutex);
}
void ORVA_WRAP(_ZN6QMutexD2Ev)(QMutex *mutex) {
  __tsan_mutex_destroy(mutex, 0);
  ORVA_REAL(_ZN6QMutexD2Ev)(mutex);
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

// QReadWriteLock, as the sanitizer's reader-writer mutex.
void ORVA_REAL(_ZN14QReadWriteLock11lockForReadEv)(QReadWriteLock *);
bool ORVA_REAL(_ZN14QReadWriteLock14tryLockForReadEv)(QReadWriteLock *);
bool ORVA_REAL(_ZN14QReadWriteLock14tryLockForReadEi)(QReadWriteLock *, int);
void ORVA_REAL(_ZN14QReadWriteLock12lockForWriteEv)(QReadWriteLock *);
bool ORVA_REAL(_ZN14QReadWriteLock15tryLockForWriteEv)(QReadWriteLock *);
bool ORVA_REAL(_ZN14QReadWriteLock15tryLockForWriteEi)(QReadWriteLock *, int);
void ORVA_REAL(_ZN14QReadWriteLock6unlockEv)(QReadWriteLock *);
void ORVA_REAL(_ZN14QReadWriteLockD1Ev)(QReadWriteLock *);
void ORVA_REAL(_ZN14QReadWriteLockD2Ev)(QReadWriteLock *);

void ORVA_WRAP(_ZN14QReadWriteLock11lockForReadEv)(QReadWriteLock *lock) {
  rwLocking(lock, false, false);
  ORVA_REAL(_ZN14QReadWriteLock11lockForReadEv)(lock);
  rwLocked(lock, false, false, true);
}
bool ORVA_WRAP(_ZN14QReadWriteLock14tryLockForReadEv)(QReadWriteLock *lock) {
  rwLocking(lock, false, true);
  bool locked = ORVA_REAL(_ZN14QReadWriteLock14tryLockForReadEv)(lock);
  rwLocked(lock, false, true, locked);
  return locked;
}
bool ORVA_WRAP(_ZN14QReadWriteLock14tryLockForReadEi)(QReadWriteLock *lock, int timeout) {
  rwLocking(lock, false, true);
  bool locked = ORVA_REAL(_ZN14QReadWriteLock14tryLockForReadEi)(lock, timeout);
  rwLocked(lock, false, true, locked);
  return locked;
}
void ORVA_WRAP(_ZN14QReadWriteLock12lockForWriteEv)(QReadWriteLock *lock) {
  rwLocking(lock, true, false);
  ORVA_REAL(_ZN14QReadWriteLock12lockForWriteEv)(lock);
  rwLocked(lock, true, false, true);
}
bool ORVA_WRAP(_ZN14QReadWriteLock15tryLockForWriteEv)(QReadWriteLock *lock) {
  rwLocking(lock, true, true);
  bool locked = ORVA_REAL(_ZN14QReadWriteLock15tryLockForWriteEv)(lock);
  rwLocked(lock, true, true, locked);
  return locked;
}
bool ORVA_WRAP(_ZN14QReadWriteLock15tryLockForWriteEi)(QReadWriteLock *lock, int timeout) {
  rwLocking(lock, true, true);
  bool locked = ORVA_REAL(_ZN14QReadWriteLock15tryLockForWriteEi)(lock, timeout);
  rwLocked(lock, true, true, locked);
  return locked;
}
void ORVA_WRAP(_ZN14QReadWriteLock6unlockEv)(QReadWriteLock *lock) {
  rwUnlocking(lock, true);
  ORVA_REAL(_ZN14QReadWriteLock6unlockEv)(lock);
}
void ORVA_WRAP(_ZN14QReadWriteLockD1Ev)(QReadWriteLock *lock) {
  __tsan_mutex_destroy(lock, 0);
  ORVA_REAL(_ZN14QReadWriteLockD1Ev)(lock);
}
void ORVA_WRAP(_ZN14QReadWriteLockD2Ev)(QReadWriteLock *lock) {
  __tsan_mutex_destroy(lock, 0);
  ORVA_REAL(_ZN14QReadWriteLockD2Ev)(lock);
}

// QWaitCondition: the wait unlocks and relocks the caller's lock inside Qt (not a recursive
// mutex, which Qt refuses to wait on).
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
  const bool waits = mutex && !mutex->isRecursive();
  if (waits) mutexUnlocking(mutex, 0);
  bool woken = ORVA_REAL(_ZN14QWaitCondition4waitEP6QMutex14QDeadlineTimer)(condition, mutex,
                                                                             deadline);
  if (waits) mutexRelocked(mutex, 0);
  if (woken) acquire(condition);
  return woken;
}
bool ORVA_WRAP(_ZN14QWaitCondition4waitEP6QMutexm)(QWaitCondition *condition, QMutex *mutex,
                                                     unsigned long time) {
  const bool waits = mutex && !mutex->isRecursive();
  if (waits) mutexUnlocking(mutex, 0);
  bool woken = ORVA_REAL(_ZN14QWaitCondition4waitEP6QMutexm)(condition, mutex, time);
  if (waits) mutexRelocked(mutex, 0);
  if (woken) acquire(condition);
  return woken;
}
bool ORVA_WRAP(_ZN14QWaitCondition4waitEP14QReadWriteLock14QDeadlineTimer)(
    QWaitCondition *condition, QReadWriteLock *lock, QDeadlineTimer deadline) {
  rwUnlocking(lock, false);
  bool woken = ORVA_REAL(_ZN14QWaitCondition4waitEP14QReadWriteLock14QDeadlineTimer)(
      condition, lock, deadline);
  rwRelocked(lock);
  if (woken) acquire(condition);
  return woken;
}
bool ORVA_WRAP(_ZN14QWaitCondition4waitEP14QReadWriteLockm)(QWaitCondition *condition,
                                                             QReadWriteLock *lock,
                                                             unsigned long time) {
  rwUnlocking(lock, false);
  bool woken = ORVA_REAL(_ZN14QWaitCondition4waitEP14QReadWriteLockm)(condition, lock, time);
  rwRelocked(lock);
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

// Signals, posted events and queued calls.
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
void ORVA_WRAP(_ZN16QCoreApplication9postEventEP7QObjectP6QEventi)(QObject *receiver,
                                                                   QEvent *event, int priority) {
  if (event) release(event);
  ORVA_REAL(_ZN16QCoreApplication9postEventEP7QObjectP6QEventi)(receiver, event, priority);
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

// The blocks of the library's containers that Qt rewrites or frees (see announceList above).
void **ORVA_REAL(_ZN9QListData6appendEv)(QListData *);
void **ORVA_REAL(_ZN9QListData6appendEi)(QListData *, int);
void **ORVA_REAL(_ZN9QListData6appendERKS_)(QListData *, const QListData &);
void **ORVA_REAL(_ZN9QListData7prependEv)(QListData *);
void **ORVA_REAL(_ZN9QListData6insertEi)(QListData *, int);
void ORVA_REAL(_ZN9QListData7reallocEi)(QListData *, int);
void ORVA_REAL(_ZN9QListData12realloc_growEi)(QListData *, int);
void ORVA_REAL(_ZN9QListData6removeEi)(QListData *, int);
void ORVA_REAL(_ZN9QListData6removeEii)(QListData *, int, int);
void ORVA_REAL(_ZN9QListData4moveEii)(QListData *, int, int);
void **ORVA_REAL(_ZN9QListData5eraseEPPv)(QListData *, void **);
void ORVA_REAL(_ZN9QListData7disposeEPNS_4DataE)(QListData::Data *);
void ORVA_REAL(_ZN10QArrayData10deallocateEPS_mm)(QArrayData *, size_t, size_t);
QArrayData *ORVA_REAL(_ZN10QArrayData19reallocateUnalignedEPS_mm6QFlagsINS_16AllocationOptionEE)(
    QArrayData *, size_t, size_t, QArrayData::AllocationOptions);

void **ORVA_WRAP(_ZN9QListData6appendEv)(QListData *list) {
  announceList(list->d);
  return ORVA_REAL(_ZN9QListData6appendEv)(list);
}
void **ORVA_WRAP(_ZN9QListData6appendEi)(QListData *list, int n) {
  announceList(list->d);
  return ORVA_REAL(_ZN9QListData6appendEi)(list, n);
}
void **ORVA_WRAP(_ZN9QListData6appendERKS_)(QListData *list, const QListData &other) {
  announceList(list->d);
  return ORVA_REAL(_ZN9QListData6appendERKS_)(list, other);
}
void **ORVA_WRAP(_ZN9QListData7prependEv)(QListData *list) {
  announceList(list->d);
  return ORVA_REAL(_ZN9QListData7prependEv)(list);
}
void **ORVA_WRAP(_ZN9QListData6insertEi)(QListData *list, int i) {
  announceList(list->d);
  return ORVA_REAL(_ZN9QListData6insertEi)(list, i);
}
void ORVA_WRAP(_ZN9QListData7reallocEi)(QListData *list, int alloc) {
  announceList(list->d);
  ORVA_REAL(_ZN9QListData7reallocEi)(list, alloc);
}
void ORVA_WRAP(_ZN9QListData12realloc_growEi)(QListData *list, int growth) {
  announceList(list->d);
  ORVA_REAL(_ZN9QListData12realloc_growEi)(list, growth);
}
void ORVA_WRAP(_ZN9QListData6removeEi)(QListData *list, int i) {
  announceList(list->d);
  ORVA_REAL(_ZN9QListData6removeEi)(list, i);
}
void ORVA_WRAP(_ZN9QListData6removeEii)(QListData *list, int i, int n) {
  announceList(list->d);
  ORVA_REAL(_ZN9QListData6removeEii)(list, i, n);
}
void ORVA_WRAP(_ZN9QListData4moveEii)(QListData *list, int from, int to) {
  announceList(list->d);
  ORVA_REAL(_ZN9QListData4moveEii)(list, from, to);
}
void **ORVA_WRAP(_ZN9QListData5eraseEPPv)(QListData *list, void **at) {
  announceList(list->d);
  return ORVA_REAL(_ZN9QListData5eraseEPPv)(list, at);
}
void ORVA_WRAP(_ZN9QListData7disposeEPNS_4DataE)(QListData::Data *d) {
  announceList(d);
  ORVA_REAL(_ZN9QListData7disposeEPNS_4DataE)(d);
}
void ORVA_WRAP(_ZN10QArrayData10deallocateEPS_mm)(QArrayData *d, size_t objectSize,
                                                  size_t alignment) {
  announceArray(d, objectSize);
  ORVA_REAL(_ZN10QArrayData10deallocateEPS_mm)(d, objectSize, alignment);
}
QArrayData *ORVA_WRAP(_ZN10QArrayData19reallocateUnalignedEPS_mm6QFlagsINS_16AllocationOptionEE)(
    QArrayData *d, size_t objectSize, size_t capacity, QArrayData::AllocationOptions options) {
  announceArray(d, objectSize);
  return ORVA_REAL(_ZN10QArrayData19reallocateUnalignedEPS_mm6QFlagsINS_16AllocationOptionEE)(
      d, objectSize, capacity, options);
}

}  // extern "C"
