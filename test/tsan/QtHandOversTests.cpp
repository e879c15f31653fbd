// The ThreadSanitizer build's annotations of Qt: each test hands plain data from one thread to
// another through one of Qt's means alone. Without the annotation the sanitizer sees no order
// between the write and the read and the test program ends with its report.
#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QMutex>
#include <QObject>
#include <QReadWriteLock>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>
#include <QWaitCondition>
#include <QtConcurrent>

namespace {

  struct Payload {
    int value = 0;
  };

  int bump(Payload *p) {
    p->value += 10;
    return p->value;
  }

  //! A sender of a queued signal whose argument is a custom type Qt copies.
  class Sender : public QObject {
      Q_OBJECT
    signals:
      void sent(Payload *payload);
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
}

#include "QtHandOversTests.moc"
