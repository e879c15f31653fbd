// The ThreadSanitizer build's annotations of Qt. Each hand-over test hands plain data from one
// thread to another through one of Qt's means alone: without the annotation the sanitizer sees no
// order between the write and the read, and the test program ends with its report. Each hidden-race
// test runs a race that an annotation too coarse (or a suppression too wide) would hide, in a child
// process of its own, and expects the child's report.
#include <atomic>
#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QFileSystemModel>
#include <QFutureWatcher>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QReadWriteLock>
#include <QSemaphore>
#include <QString>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>
#include <QWaitCondition>
#include <QtConcurrent>

//! Whether the build rewrote Qt's lock functions so that the sanitizer sees them.
extern "C" bool orvaTsanSeesQtLocks();

namespace {

  struct Payload {
    int value = 0;
  };

  int bump(Payload *p) {
    p->value += 10;
    return p->value;
  }

  int doubled(const Payload &p) { return 2 * p.value; }

  //! A value Qt copies into a queued signal through its registered constructor: the copy shares
  //! the numbers, written before the emission.
  struct Parcel {
    std::shared_ptr<std::vector<int>> numbers;
  };

  //! A sender of a queued signal whose argument is a custom type Qt copies.
  class Sender : public QObject {
      Q_OBJECT
    signals:
      void sent(Payload *payload);
      void parcel(Parcel parcel);
      void ping();
      void text(const QString &text);
  };

  //! Runs its action on each user event, in its own thread.
  class Inbox : public QObject {
    public:
      std::function<void()> onEvent;
      bool event(QEvent *e) override {
        if (e->type() != QEvent::User) return QObject::event(e);
        onEvent();
        return true;
      }
  };

  struct App {
    int argc = 1;
    char name[17] = "QtHandOversTests";
    char *argv[2] = {name, nullptr};
    QCoreApplication app{argc, argv};
  };

  //! A lock and its unlock, as a thread polls a flag under it.
  struct Guard {
    const char *name;
    std::function<void()> lockForWriting, lockForReading, unlock;
  };

  QMutex g_mutex;
  QReadWriteLock g_rwlock;

  std::vector<Guard> guards() {
    return {
        {"QMutex", [] { g_mutex.lock(); }, [] { g_mutex.lock(); }, [] { g_mutex.unlock(); }},
        {"QMutex::tryLock", [] { while (!g_mutex.tryLock()) {} },
         [] { while (!g_mutex.tryLock(100)) {} }, [] { g_mutex.unlock(); }},
        {"QReadWriteLock", [] { g_rwlock.lockForWrite(); }, [] { g_rwlock.lockForRead(); },
         [] { g_rwlock.unlock(); }},
        {"QReadWriteLock::tryLock", [] { while (!g_rwlock.tryLockForWrite()) {} },
         [] { while (!g_rwlock.tryLockForRead()) {} }, [] { g_rwlock.unlock(); }},
    };
  }

  TEST(QtHandOvers, LocksOrderWhatTheyGuard) {
    for (Guard const &guard : guards()) {
      SCOPED_TRACE(guard.name);
      Payload payload;
      bool ready = false;
      std::thread reader([&] {
        for (;;) {
          guard.lockForReading();
          bool seen = ready;
          int value = payload.value;
          guard.unlock();
          if (seen) {
            EXPECT_EQ(value, 42);
            return;
          }
        }
      });
      guard.lockForWriting();
      payload.value = 42;
      ready = true;
      guard.unlock();
      reader.join();
    }
  }

  TEST(QtHandOvers, WaitsOrderTheWakersWrites) {
    // A wait condition under a mutex.
    {
      QMutex mutex;
      QWaitCondition woken;
      Payload payload;
      bool ready = false;
      std::thread writer([&] {
        mutex.lock();
        payload.value = 7;
        ready = true;
        woken.wakeAll();
        mutex.unlock();
      });
      mutex.lock();
      while (!ready) woken.wait(&mutex);
      EXPECT_EQ(payload.value, 7);
      mutex.unlock();
      writer.join();
    }
    // A semaphore.
    {
      QSemaphore free;
      Payload payload;
      std::thread writer([&] {
        payload.value = 9;
        free.release();
      });
      free.acquire();
      EXPECT_EQ(payload.value, 9);
      writer.join();
    }
  }

  TEST(QtHandOvers, QueuedCallsAndThreadEndsOrderTheirData) {
    int argc = 1;
    char name[] = "QtHandOversTests";
    char *argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    qRegisterMetaType<Payload *>("Payload*");

    QThread thread;
    Sender sender;
    QObject receiver;
    receiver.moveToThread(&thread);
    thread.start();

    // A queued call and a queued signal with a copied argument, each reading what was written
    // before it; the thread's end orders what the thread wrote before the main thread reads it.
    Payload called, signalled;
    int seenByCall = 0, seenBySignal = 0;
    called.value = 3;
    QMetaObject::invokeMethod(&receiver, [&] { seenByCall = called.value; }, Qt::QueuedConnection);
    QObject::connect(&sender, &Sender::sent, &receiver,
                     [&](Payload *payload) {
                       seenBySignal = payload->value;
                       QThread::currentThread()->quit();
                     }, Qt::QueuedConnection);
    signalled.value = 5;
    emit sender.sent(&signalled);
    ASSERT_TRUE(thread.wait());
    EXPECT_EQ(seenByCall, 3);
    EXPECT_EQ(seenBySignal, 5);
  }

  TEST(QtHandOvers, ConcurrentTasksHandOverTheirInputsAndResults) {
    int argc = 1;
    char name[] = "QtHandOversTests";
    char *argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);

    // One worker, busy until the tasks below wait in the pool's queue: it takes them from there
    // (a relaxed flag orders nothing).
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    std::atomic<bool> go{false};
    QFuture<void> blocker = QtConcurrent::run([&go] {
      while (!go.load(std::memory_order_relaxed)) {}
    });

    Payload input;
    input.value = 4;
    QFuture<int> single = QtConcurrent::run([&input] { return input.value * 2; });

    std::vector<Payload> inputs(5);
    for (int i = 0; i < 5; i++) inputs[i].value = i;
    QList<Payload *> pointers;
    for (Payload &p : inputs) pointers << &p;
    QFuture<int> mapped = QtConcurrent::mapped(pointers, bump);
    go.store(true, std::memory_order_relaxed);

    EXPECT_EQ(single.result(), 8);
    mapped.waitForFinished();
    EXPECT_EQ(mapped.results(), QList<int>({10, 11, 12, 13, 14}));
    EXPECT_EQ(inputs[4].value, 14);

    // A watcher's finished signal, delivered to the main thread's loop.
    Payload output;
    QFutureWatcher<void> watcher;
    QEventLoop loop;
    QObject::connect(&watcher, &QFutureWatcher<void>::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(QtConcurrent::run([&output] { output.value = 6; }));
    loop.exec();
    EXPECT_EQ(output.value, 6);
  }

  TEST(QtHandOvers, AQueuedSignalCarriesAValueWrittenBeforeTheEmit) {
    App app;
    qRegisterMetaType<Parcel>("Parcel");
    QThread thread;
    Sender sender;
    QObject receiver;
    receiver.moveToThread(&thread);
    thread.start();
    int sum = 0;
    QObject::connect(&sender, &Sender::parcel, &receiver, [&](Parcel parcel) {
      for (int n : *parcel.numbers) sum += n;
      QThread::currentThread()->quit();
    }, Qt::QueuedConnection);
    Parcel parcel{std::make_shared<std::vector<int>>(std::vector<int>{1, 2, 3})};
    emit sender.parcel(parcel);
    parcel.numbers.reset();
    ASSERT_TRUE(thread.wait());
    EXPECT_EQ(sum, 6);
  }

  TEST(QtHandOvers, ACounterUnderAQMutexAndAThreadsResultAfterItsWait) {
    QMutex mutex;
    int counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; t++) {
      threads.emplace_back([&] {
        for (int i = 0; i < 500; i++) {
          QMutexLocker locker(&mutex);
          counter++;
        }
      });
    }
    for (std::thread &t : threads) t.join();
    EXPECT_EQ(counter, 2000);

    Payload result;
    std::unique_ptr<QThread> thread(QThread::create([&result] { result.value = 42; }));
    thread->start();
    ASSERT_TRUE(thread->wait());
    EXPECT_EQ(result.value, 42);
  }

  // The engine's workers read the sequence; the last of them drops the engine's copy, and the
  // window that asked frees its own copy, the last, once the future finished.
  TEST(QtHandOvers, AMappedSequenceIsFreedAfterItsEngineFinished) {
    App app;
    QThreadPool::globalInstance()->setMaxThreadCount(4);
    for (int round = 0; round < 6; round++) {
      SCOPED_TRACE(round);
      auto items = std::make_unique<QList<Payload>>();
      for (int i = 0; i < 64; i++) items->append(Payload{i});

      QFutureWatcher<int> watcher;
      QEventLoop loop;
      QObject::connect(&watcher, &QFutureWatcher<int>::finished, &loop, &QEventLoop::quit);
      watcher.setFuture(QtConcurrent::mapped(*items, doubled));
      loop.exec();
      items.reset();
      EXPECT_EQ(watcher.future().results().size(), 64);

      auto blocking = std::make_unique<QList<Payload>>();
      for (int i = 0; i < 64; i++) blocking->append(Payload{i});
      QList<int> twice = QtConcurrent::blockingMapped(*blocking, doubled);
      blocking.reset();
      EXPECT_EQ(twice.value(63), 126);
    }
  }

  TEST(QtHandOvers, QtsOwnLocksAreSeen) {
    EXPECT_TRUE(orvaTsanSeesQtLocks())
        << "the first instructions of this Qt's lock functions are not the ones the mode knows";
  }

  //! Sets its flag as a copy of it goes on another thread than the one that made it (relaxed:
  //! the flag orders nothing).
  struct Farewell {
    std::shared_ptr<std::atomic<bool>> gone = std::make_shared<std::atomic<bool>>(false);
    std::thread::id maker = std::this_thread::get_id();
    ~Farewell() {
      if (std::this_thread::get_id() != maker) gone->store(true, std::memory_order_relaxed);
    }
  };

  // The emitting thread drops its string after the emit and goes on; the receiving thread,
  // started only then, reads the queued copy and Qt frees the block there.
  TEST(QtHandOvers, AStringTheSenderDroppedIsFreedByQtOnTheReceiver) {
    App app;
    Sender sender;
    QThread thread;
    QObject receiver;
    receiver.moveToThread(&thread);
    int length = 0;
    QObject::connect(&sender, &Sender::text, &receiver, [&](const QString &text) {
      length = text.size();
      QThread::currentThread()->quit();
    }, Qt::QueuedConnection);
    std::atomic<bool> dropped{false}, done{false};
    std::thread emitter([&] {
      {
        QString text = QString::number(12345) + QStringLiteral(" degrees");
        emit sender.text(text);
      }
      dropped.store(true, std::memory_order_relaxed);
      while (!done.load(std::memory_order_relaxed)) {}
    });
    while (!dropped.load(std::memory_order_relaxed)) {}
    thread.start();
    ASSERT_TRUE(thread.wait());
    EXPECT_EQ(length, 13);
    done.store(true, std::memory_order_relaxed);
    emitter.join();
  }

  // The receiving thread reads a queued string through Qt's own code, and Qt drops the call's
  // copy there; the emitting thread drops its own copy after that, the last, and frees the block.
  TEST(QtHandOvers, AStringTheReceiverReadIsFreedByTheSendersLastCopy) {
    App app;
    Sender sender;
    QObject receiver;
    QString seen;
    QObject::connect(&sender, &Sender::text, &receiver, [&](const QString &text) {
      seen = QStringLiteral("image:") + text;
    }, Qt::QueuedConnection);
    std::atomic<bool> posted{false}, delivered{false};
    std::thread emitter([&] {
      QString text = QString::number(12345) + QStringLiteral(" degrees");
      emit sender.text(text);
      posted.store(true, std::memory_order_relaxed);
      while (!delivered.load(std::memory_order_relaxed)) {}
    });
    while (!posted.load(std::memory_order_relaxed)) {}
    QCoreApplication::sendPostedEvents(&receiver);
    delivered.store(true, std::memory_order_relaxed);
    emitter.join();
    EXPECT_EQ(seen, QStringLiteral("image:12345 degrees"));
  }

  // The main thread drops its copy of a future as soon as the worker's task has gone (a flag
  // that orders nothing), while the worker may still be leaving the future's lock and dropping
  // its own copy: Qt deletes the shared state after both, in whichever thread drops last.
  TEST(QtHandOvers, AFuturesStateGoesWithItsLastCopy) {
    App app;
    for (int round = 0; round < 20; round++) {
      SCOPED_TRACE(round);
      Farewell farewell;
      std::shared_ptr<std::atomic<bool>> taskGone = farewell.gone;
      QFuture<void> future = QtConcurrent::run([farewell] {});
      while (!taskGone->load(std::memory_order_relaxed)) {}
      future = QFuture<void>();
    }
    QThreadPool::globalInstance()->waitForDone();
  }

  // Another thread's emission queues the first call of a connection (Qt fills the connection's
  // argument types there); the main thread then destroys the receiver, and Qt frees the
  // connection with it, before the call is ever delivered.
  TEST(QtHandOvers, AConnectionFirstQueuedByAnotherThreadGoesWithItsReceiver) {
    App app;
    Sender sender;
    auto receiver = std::make_unique<QObject>();
    QObject::connect(&sender, &Sender::sent, receiver.get(), [](Payload *) {},
                     Qt::QueuedConnection);
    std::atomic<bool> emitted{false}, done{false};
    std::thread emitter([&] {
      Payload payload;
      emit sender.sent(&payload);
      emitted.store(true, std::memory_order_relaxed);
      while (!done.load(std::memory_order_relaxed)) {}
    });
    while (!emitted.load(std::memory_order_relaxed)) {}
    receiver.reset();
    done.store(true, std::memory_order_relaxed);
    emitter.join();
  }

  // One thread emits without pause while another connects and disconnects: Qt frees the removed
  // connections (made by the connecting thread) in whichever thread emits next.
  TEST(QtHandOvers, ConnectionsRemovedWhileAnotherThreadEmits) {
    Sender sender;
    std::atomic<bool> stop{false};
    std::atomic<int> calls{0};
    QObject::connect(&sender, &Sender::ping, [&calls] { calls.fetch_add(1); });
    std::thread emitter([&] {
      while (!stop.load(std::memory_order_relaxed)) emit sender.ping();
    });
    while (calls.load() == 0) {}
    for (int i = 0; i < 300; i++) {
      QMetaObject::Connection made = QObject::connect(&sender, &Sender::ping, [] {});
      QObject::disconnect(made);
    }
    stop.store(true, std::memory_order_relaxed);
    emitter.join();
  }

  //! The tests below run their program in a child process (re-run from its start).
  void runInAChild() {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
  }

  // A file model (a file chooser's) lists a folder on Qt's file-information thread, which looks
  // up the types of the signals it queues in Qt's type registry under the registry's lock; the
  // model goes, and Qt ends that thread inside its own code. The program's exit then frees the
  // registry's names: the thread's end orders its reads before that.
  void fileModelEndedBeforeExit() {
    int argc = 1;
    char name[] = "QtHandOversTests";
    char *argv[] = {name, nullptr};
    QApplication app(argc, argv);
    QTemporaryDir folder;
    QFile file(folder.filePath("listed.txt"));
    if (!file.open(QIODevice::WriteOnly)) std::exit(2);
    file.close();
    auto model = std::make_unique<QFileSystemModel>();
    bool loaded = false;
    QObject::connect(model.get(), &QFileSystemModel::directoryLoaded, [&] { loaded = true; });
    model->setRootPath(folder.path());
    QDeadlineTimer deadline(60000);
    while (!loaded && !deadline.hasExpired()) {
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    if (!loaded) std::exit(3);
    model.reset();
  }

  TEST(QtHandOvers, AFileModelsThreadEndsBeforeTheExitTearsQtDown) {
    runInAChild();
    EXPECT_EXIT({ fileModelEndedBeforeExit(); std::exit(0); }, testing::ExitedWithCode(0), "");
  }

  // Races the annotations must leave visible: each runs in a child process, whose sanitizer
  // report fails it (exit status 66) and names the racing function.

  constexpr int ReportedRace = 66;

  __attribute__((noinline)) void writeBeforeAPost(Payload *payload) { payload->value = 1; }
  __attribute__((noinline)) void readAfterUnrelatedEvent(const Payload *payload, int *seen) {
    *seen = payload->value;
  }

  // A write, then a post to an object of a third thread; the reader reads after an event of its
  // own, which nothing orders after the write.
  void unrelatedEventDelivery() {
    App app;
    QThread third, reading;
    Inbox thirdInbox, readerInbox;
    thirdInbox.moveToThread(&third);
    readerInbox.moveToThread(&reading);
    Payload payload;
    int seen = 0;
    std::atomic<bool> posted{false};
    thirdInbox.onEvent = [] { QThread::currentThread()->quit(); };
    readerInbox.onEvent = [&] {
      readAfterUnrelatedEvent(&payload, &seen);
      QThread::currentThread()->quit();
    };
    third.start();
    reading.start();
    std::thread writer([&] {
      writeBeforeAPost(&payload);
      QCoreApplication::postEvent(&thirdInbox, new QEvent(QEvent::User));
      posted.store(true, std::memory_order_relaxed);
    });
    while (!posted.load(std::memory_order_relaxed)) {}
    QCoreApplication::postEvent(&readerInbox, new QEvent(QEvent::User));
    reading.wait();
    third.wait();
    writer.join();
  }

  TEST(QtHandOversRaces, AnUnrelatedEventDeliveryOrdersNothing) {
    runInAChild();
    EXPECT_EXIT({ unrelatedEventDelivery(); std::exit(0); }, testing::ExitedWithCode(ReportedRace),
                "ThreadSanitizer: data race.*writeBeforeAPost");
  }

  __attribute__((noinline)) void writeBeforeADirectEmission(Payload *payload) {
    payload->value = 2;
  }
  __attribute__((noinline)) void readAfterOwnEvent(const Payload *payload, int *seen) {
    *seen = payload->value;
  }

  // A write, then a signal whose only connection is direct (its slot runs in the writing thread);
  // the main thread reads after an event of its own.
  void directEmission() {
    App app;
    Sender sender;
    Inbox inbox;
    Payload payload;
    int seen = 0;
    std::atomic<bool> emitted{false};
    QObject::connect(&sender, &Sender::ping, &sender, [] {}, Qt::DirectConnection);
    inbox.onEvent = [&] { readAfterOwnEvent(&payload, &seen); };
    std::thread writer([&] {
      writeBeforeADirectEmission(&payload);
      emit sender.ping();
      emitted.store(true, std::memory_order_relaxed);
    });
    while (!emitted.load(std::memory_order_relaxed)) {}
    QCoreApplication::postEvent(&inbox, new QEvent(QEvent::User));
    QCoreApplication::sendPostedEvents(&inbox);
    writer.join();
  }

  TEST(QtHandOversRaces, ADirectEmissionOrdersNothing) {
    runInAChild();
    EXPECT_EXIT({ directEmission(); std::exit(0); }, testing::ExitedWithCode(ReportedRace),
                "ThreadSanitizer: data race.*writeBeforeADirectEmission");
  }

  __attribute__((noinline)) int readFirst(const QList<int> &list) { return list.at(0); }

  // One thread reads a list's first element while another, without a lock, appends until Qt
  // reallocates the list's array.
  void listGrownUnderAReader() {
    QList<int> list;
    list.append(1);
    std::atomic<bool> read{false};
    int seen = 0;
    std::thread reader([&] {
      seen = readFirst(list);
      read.store(true, std::memory_order_relaxed);
    });
    while (!read.load(std::memory_order_relaxed)) {}
    for (int i = 0; i < 1000; i++) list.append(i);
    reader.join();
  }

  TEST(QtHandOversRaces, AQListGrownUnderAReaderIsReported) {
    runInAChild();
    EXPECT_EXIT({ listGrownUnderAReader(); std::exit(0); }, testing::ExitedWithCode(ReportedRace),
                "ThreadSanitizer: data race.*readFirst");
  }

  __attribute__((noinline)) int readHashed(const QHash<int, int> &hash) { return hash.value(1); }

  // One thread reads a hash while another, without a lock, inserts until Qt rehashes it.
  void hashGrownUnderAReader() {
    QHash<int, int> hash;
    hash.insert(1, 1);
    std::atomic<bool> read{false};
    int seen = 0;
    std::thread reader([&] {
      seen = readHashed(hash);
      read.store(true, std::memory_order_relaxed);
    });
    while (!read.load(std::memory_order_relaxed)) {}
    for (int i = 2; i < 1000; i++) hash.insert(i, i);
    reader.join();
  }

  TEST(QtHandOversRaces, AQHashRehashedUnderAReaderIsReported) {
    runInAChild();
    EXPECT_EXIT({ hashGrownUnderAReader(); std::exit(0); }, testing::ExitedWithCode(ReportedRace),
                "ThreadSanitizer: data race.*readHashed");
  }

  __attribute__((noinline)) QChar readFirstCharacter(const QString &text) { return text.at(0); }

  // One thread reads a string while another, without a lock, appends to it through Qt's own
  // methods until Qt reallocates its block.
  void stringGrownUnderAReader() {
    QString text(QStringLiteral("first"));
    text.detach();
    std::atomic<bool> read{false};
    QChar seen;
    std::thread reader([&] {
      seen = readFirstCharacter(text);
      read.store(true, std::memory_order_relaxed);
    });
    while (!read.load(std::memory_order_relaxed)) {}
    for (int i = 0; i < 1000; i++) text.append(QLatin1String("more"));
    reader.join();
  }

  TEST(QtHandOversRaces, AQStringGrownByItsOwnMethodsUnderAReaderIsReported) {
    runInAChild();
    EXPECT_EXIT({ stringGrownUnderAReader(); std::exit(0); },
                testing::ExitedWithCode(ReportedRace),
                "ThreadSanitizer: data race.*readFirstCharacter");
  }

  // Two QMutexes taken in both orders, by two threads one after the other (no real deadlock).
  void lockOrderInversion() {
    QMutex first, second;
    std::thread([&] {
      QMutexLocker a(&first);
      QMutexLocker b(&second);
    }).join();
    std::thread([&] {
      QMutexLocker b(&second);
      QMutexLocker a(&first);
    }).join();
  }

  TEST(QtHandOversRaces, ALockOrderInversionOverTwoQMutexesIsReported) {
    runInAChild();
    EXPECT_EXIT({ lockOrderInversion(); std::exit(0); }, testing::ExitedWithCode(ReportedRace),
                "ThreadSanitizer: lock-order-inversion");
  }
}

#include "QtHandOversTests.moc"
