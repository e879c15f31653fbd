// The document writer's objects made on several threads at once: for a large
// document that goes to a file, runs of its objects are made apart, each in a
// text of its own, and passed on to the file in their order.
#include "PvlObject.h"

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <ostream>
#include <system_error>
#include <thread>
#include <vector>

#include "iException.h"
#include "PvlTextSink.h"

namespace Orva {
  namespace {
    //! The text one run of objects is made for.
    const size_t kRunBytes = size_t(1) << 19;
    //! The most threads that make runs.
    const unsigned kMostMakers = 4;

    /**
     * Makes runs of consecutive objects on threads of its own, a few runs
     * ahead of the one the caller waits for, each in a buffer of its own. A
     * run whose writing failed is left for the caller to write, and no run
     * after it is begun.
     */
    class ObjectRuns {
      public:
        /**
         * Writes the objects from the first index up to the second to a
         * stream; false when they cannot be written apart.
         */
        typedef std::function<bool(std::ostream &, int, int)> Writer;

        ObjectRuns(int from, int to, int each, unsigned makers, Writer write)
            : m_from(from), m_to(to), m_each(each), m_write(std::move(write)) {
          m_runs = (to - from + each - 1) / each;
          m_failedAt = m_runs;
          m_slots.resize(2 * makers);
          try {
            for (unsigned i = 0; i < makers; i++) m_threads.emplace_back(&ObjectRuns::make, this);
          }
          catch (std::system_error &) {
            // Fewer threads to be had: the ones started make every run.
          }
        }

        //! Lets the threads end after the runs they make.
        ~ObjectRuns() {
          {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
          }
          m_wake.notify_all();
          for (std::thread &thread : m_threads) thread.join();
        }

        ObjectRuns(ObjectRuns const &) = delete;
        ObjectRuns &operator=(ObjectRuns const &) = delete;

        bool started() const { return !m_threads.empty(); }
        int runs() const { return m_runs; }
        //! The index of the first object of a run.
        int first(int run) const { return m_from + run * m_each; }

        //! The text of a run once it is made; null when its writing failed.
        PvlTextBuffer *wait(int run) {
          std::unique_lock<std::mutex> lock(m_mutex);
          Slot &slot = slotOf(run);
          m_made.wait(lock, [&] { return slot.state != Slot::Waiting; });
          return slot.state == Slot::Made ? &slot.text : nullptr;
        }

        //! Gives back the slot of a run whose text has been taken.
        void release(int run) {
          {
            std::lock_guard<std::mutex> lock(m_mutex);
            Slot &slot = slotOf(run);
            slot.text.clear();
            slot.state = Slot::Waiting;
            m_taken = run + 1;
          }
          m_wake.notify_all();
        }

      private:
        struct Slot {
          enum State { Waiting, Made, Failed };
          PvlTextBuffer text;
          State state = Waiting;
        };

        Slot &slotOf(int run) { return m_slots[static_cast<size_t>(run) % m_slots.size()]; }

        void make() {
          std::unique_lock<std::mutex> lock(m_mutex);
          while (true) {
            m_wake.wait(lock, [this] {
              return m_stop || m_next >= std::min(m_runs, m_failedAt) ||
                     m_next < m_taken + static_cast<int>(m_slots.size());
            });
            if (m_stop || m_next >= std::min(m_runs, m_failedAt)) return;
            const int run = m_next++;
            Slot &slot = slotOf(run);
            PvlTextSink sink;
            sink.text().swap(slot.text);
            lock.unlock();
            // Room for the whole run at once, so that the text is not moved as it grows.
            sink.text().reserve(kRunBytes + kRunBytes / 4);

            bool good = true;
            {
              std::ostream out(&sink);
              try {
                good = m_write(out, first(run), std::min(first(run) + m_each, m_to));
              }
              catch (...) {
                // The caller writes the run itself, with its own errors.
                good = false;
                iException::Clear();
              }
            }

            lock.lock();
            slot.text.swap(sink.text());
            slot.state = good ? Slot::Made : Slot::Failed;
            if (!good) m_failedAt = std::min(m_failedAt, run);
            m_made.notify_all();
          }
        }

        const int m_from;
        const int m_to;
        const int m_each;
        const Writer m_write;
        int m_runs;
        int m_failedAt;       //!< The first run that failed; m_runs while none has.
        int m_next = 0;       //!< The next run to begin.
        int m_taken = 0;      //!< The runs whose texts the caller has taken.
        bool m_stop = false;
        std::vector<Slot> m_slots;
        std::mutex m_mutex;
        std::condition_variable m_wake;  //!< A slot was given back, or the threads are to end.
        std::condition_variable m_made;  //!< A run was made or failed.
        std::vector<std::thread> m_threads;
    };
  }


  /**
   * Whether an object may be written on a thread of its own while others
   * are: it, its nested objects and its groups have no format template
   * (whose include files a write reads) and hold their lists alone, shared
   * with no copy, so that writing it touches nothing but its own memory.
   */
  bool PvlObject::writableApart(PvlObject const &object) {
    if (object.HasFormatTemplate() || !ownsKeywords(object)) return false;
    if (!object.p_groups.isEmpty() && !object.p_groups.isDetached()) return false;
    if (!object.p_objects.isEmpty() && !object.p_objects.isDetached()) return false;
    for (PvlGroup const &group : object.p_groups) {
      if (group.HasFormatTemplate() || !ownsKeywords(group)) return false;
    }
    for (PvlObject const &nested : object.p_objects) {
      if (!writableApart(nested)) return false;
    }
    return true;
  }


  /**
   * Writes the objects of a document from index from on, as writeNested()
   * writes them without a template, on several threads at once when the
   * processor has the cores: runs of objects of about kRunBytes each
   * (bytesEach is the text of one object so far) are made apart and passed
   * on to the sink in their order. A run holding an object that cannot be
   * written so, or whose writing fails, ends the threads' work. Returns
   * the index of the first object not written, which the caller writes
   * itself; from when the threads were not used.
   */
  int PvlObject::writeObjectsAtOnce(PvlTextSink &sink, PvlObject &parent, int from,
                                    size_t bytesEach, PvlFormat *format,
                                    std::string const &eol) {
    const int count = parent.p_objects.size();
    const unsigned cores = std::thread::hardware_concurrency();
    const unsigned makers = std::min(kMostMakers, cores > 2 ? cores - 2 : 0u);
    const int each = static_cast<int>(std::max<size_t>(1, kRunBytes / std::max<size_t>(1, bytesEach)));
    if (makers < 2 || count - from < 2 * each) return from;

    // The parent's list is its own (it has been written from already), so
    // the threads read it without changing it.
    ObjectRuns runs(from, count, each, makers, [&parent, format, &eol, count](
        std::ostream &out, int first, int end) {
      for (int i = first; i < end; i++) {
        if (!writableApart(parent.p_objects.at(i))) return false;
      }
      for (int i = first; i < end; i++) {
        putObject(out, parent, i, end, format, nullptr, eol, i + 1 < count);
      }
      return true;
    });
    if (!runs.started()) return from;
    for (int run = 0; run < runs.runs(); run++) {
      PvlTextBuffer *text = runs.wait(run);
      if (!text) return runs.first(run);
      sink.passOnBlock(*text);
      runs.release(run);
    }
    return count;
  }
}
