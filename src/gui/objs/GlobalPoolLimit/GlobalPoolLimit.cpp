/*
 * Each function locks the one shared state before it touches the count or the pool, so both change
 * together.
 */
#include "GlobalPoolLimit.h"

#include <QMutex>
#include <QMutexLocker>
#include <QThreadPool>

namespace Orva {
  namespace GlobalPoolLimit {

    namespace {
      //! The reads that run and the limit kept for when they have all ended.
      struct State {
        QMutex lock;
        int reads = 0;
        int kept = 0;
      };

      State &state() {
        static State shared;
        return shared;
      }
    }

    void beginRead() {
      State &s = state();
      QMutexLocker locker(&s.lock);
      // The limit is read before it drops to one, and by the first read alone: with a limit of 8,
      // a second overlapping read would otherwise keep 1.
      if (s.reads++ == 0) s.kept = QThreadPool::globalInstance()->maxThreadCount();
      QThreadPool::globalInstance()->setMaxThreadCount(1);
    }

    void endRead() {
      State &s = state();
      QMutexLocker locker(&s.lock);
      // An end without a matching begin leaves count and limit unchanged.
      if (s.reads == 0) return;
      if (--s.reads == 0) QThreadPool::globalInstance()->setMaxThreadCount(s.kept);
    }

    void set(int maxThreadCount) {
      State &s = state();
      QMutexLocker locker(&s.lock);
      if (s.reads > 0) s.kept = maxThreadCount;
      else QThreadPool::globalInstance()->setMaxThreadCount(maxThreadCount);
    }
  }
}
