#ifndef CubeDataThreadTestSupport_h
#define CubeDataThreadTestSupport_h
// Helpers of the cube data thread tests: the process's QCoreApplication,
// queued requests and hand-backs posted to a data thread, a recorder of its
// replies and change notices, bounded waits for a thread's queue to be
// served, capture of standard output and standard error, and small cubes
// of either layout.

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QMetaObject>

#include "Brick.h"
#include "Cube.h"
#include "CubeDataThread.h"
#include "LineManager.h"
#include "OrvaTestSupport.h"

namespace OrvaTest {

  //! Longest wait for anything a data thread is expected to do.
  const std::chrono::seconds patience(60);

  //! The process's QCoreApplication, made on first use (on the test thread).
  inline void ensureCoreApplication() {
    if (QCoreApplication::instance()) return;
    static int argc = 1;
    static char name[] = "CubeDataThreadTests";
    static char *argv[] = {name, nullptr};
    static QCoreApplication *app = new QCoreApplication(argc, argv);
    (void) app;
  }

  /**
   * Waits until everything posted to the object's thread before this call
   * has been delivered; false when that takes longer than the patience.
   */
  inline bool drain(QObject *object) {
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> served = done->get_future();
    QMetaObject::invokeMethod(object, [done] { done->set_value(); }, Qt::QueuedConnection);
    return served.wait_for(patience) == std::future_status::ready;
  }

  //! A queued ReadCube or ReadWriteCube, as a requester on another thread posts it.
  inline void request(Orva::CubeDataThread *thread, bool write, int cubeId, int s1, int l1,
                      int s2, int l2, int band, void *caller) {
    QMetaObject::invokeMethod(thread, write ? "ReadWriteCube" : "ReadCube",
                              Qt::QueuedConnection, Q_ARG(int, cubeId), Q_ARG(int, s1),
                              Q_ARG(int, l1), Q_ARG(int, s2), Q_ARG(int, l2),
                              Q_ARG(int, band), Q_ARG(void *, caller));
  }

  //! A queued DoneWithData.
  inline void handBack(Orva::CubeDataThread *thread, int cubeId, const Orva::Brick *brick) {
    QMetaObject::invokeMethod(thread, "DoneWithData", Qt::QueuedConnection,
                              Q_ARG(int, cubeId), Q_ARG(const Orva::Brick *, brick));
  }

  /**
   * Records the replies and change notices of a data thread as they are
   * emitted (directly on the data thread) and lets test threads wait for them.
   */
  class Replies {
    public:
      struct Reply {
        void *requester;   // null for a change notice
        int cubeId;
        Orva::Brick *brick;
        bool write;
      };

      explicit Replies(Orva::CubeDataThread *thread) {
        QObject::connect(thread, &Orva::CubeDataThread::ReadReady, thread,
                         [this](void *r, int id, const Orva::Brick *b) {
                           add(m_replies, Reply{r, id, const_cast<Orva::Brick *>(b), false});
                         }, Qt::DirectConnection);
        QObject::connect(thread, &Orva::CubeDataThread::ReadWriteReady, thread,
                         [this](void *r, int id, Orva::Brick *b) {
                           add(m_replies, Reply{r, id, b, true});
                         }, Qt::DirectConnection);
        QObject::connect(thread, &Orva::CubeDataThread::BrickChanged, thread,
                         [this](int id, const Orva::Brick *b) {
                           add(m_changes, Reply{nullptr, id, const_cast<Orva::Brick *>(b), false});
                         }, Qt::DirectConnection);
      }

      //! The reply to the request of requester, waiting for it; none after the patience.
      std::optional<Reply> waitFor(void *requester) {
        std::unique_lock<std::mutex> lock(m_mutex);
        std::optional<Reply> found;
        m_changed.wait_for(lock, patience, [&] {
          found = find(requester);
          return found.has_value();
        });
        return found;
      }

      //! Which of a requester's replies a wait is for; none means any.
      using Match = std::function<bool(const Reply &)>;

      //! The first reply to requester (that which matches) not yet taken, waiting for it and
      //! taking it.
      std::optional<Reply> take(void *requester, const Match &which = nullptr) {
        std::unique_lock<std::mutex> lock(m_mutex);
        std::optional<Reply> found;
        m_changed.wait_for(lock, patience, [&] {
          for (size_t i = 0; i < m_replies.size(); i++) {
            if (m_replies[i].requester != requester) continue;
            if (which && !which(m_replies[i])) continue;
            found = m_replies[i];
            m_replies.erase(m_replies.begin() + (long) i);
            return true;
          }
          return false;
        });
        return found;
      }

      //! The reply to requester if it has come.
      std::optional<Reply> peek(void *requester) {
        std::lock_guard<std::mutex> lock(m_mutex);
        return find(requester);
      }

      //! Whether a reply to requester that matches has come.
      bool has(void *requester, const Match &which) {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const Reply &r : m_replies) {
          if (r.requester == requester && which(r)) return true;
        }
        return false;
      }

      //! Forgets the replies to requester, so it can ask again.
      void forget(void *requester) {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (size_t i = m_replies.size(); i-- > 0;) {
          if (m_replies[i].requester == requester) m_replies.erase(m_replies.begin() + i);
        }
      }

      //! Waits until n change notices have come; false after the patience.
      bool waitForChanges(size_t n) {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, patience, [&] { return m_changes.size() >= n; });
      }

      Reply change(size_t i) {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_changes.at(i);
      }

      size_t changes() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_changes.size();
      }

    private:
      void add(std::vector<Reply> &list, Reply reply) {
        std::lock_guard<std::mutex> lock(m_mutex);
        list.push_back(reply);
        m_changed.notify_all();
      }

      std::optional<Reply> find(void *requester) const {
        for (const Reply &r : m_replies) {
          if (r.requester == requester) return r;
        }
        return std::nullopt;
      }

      std::mutex m_mutex;
      std::condition_variable m_changed;
      std::vector<Reply> m_replies;
      std::vector<Reply> m_changes;
  };

  /**
   * Collects what is written to a stream buffer from any thread, and lets a
   * test wait until enough has been written.
   */
  class CaptureBuffer : public std::streambuf {
    public:
      std::string text() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_text;
      }

      //! Waits until at least n characters have been written; false after the patience.
      bool waitForLength(size_t n) {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_grown.wait_for(lock, patience, [&] { return m_text.size() >= n; });
      }

    protected:
      int overflow(int c) override {
        if (c != traits_type::eof()) {
          char ch = (char) c;
          xsputn(&ch, 1);
        }
        return c;
      }

      std::streamsize xsputn(const char *s, std::streamsize n) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_text.append(s, (size_t) n);
        m_grown.notify_all();
        return n;
      }

    private:
      std::mutex m_mutex;
      std::condition_variable m_grown;
      std::string m_text;
  };

  //! Sends standard error (the file descriptor) to a file while the object lives.
  class StderrToFile {
    public:
      explicit StderrToFile(const std::string &path) : m_path(path) {
        fflush(stderr);
        m_saved = dup(2);
        int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fd, 2);
        close(fd);
      }

      ~StderrToFile() {
        fflush(stderr);
        dup2(m_saved, 2);
        close(m_saved);
      }

      std::string text() const {
        fflush(stderr);
        return readFile(m_path);
      }

    private:
      std::string m_path;
      int m_saved;
  };

  /**
   * Creates an attached cube of the layout whose pixel (s, l, b) is
   * value(s, l, b), and closes it.
   */
  inline std::string makeCube(const std::string &path, int ns, int nl, int nb,
                              std::function<double(int, int, int)> value,
                              Orva::PixelType type, Orva::Cube::Format format) {
    Orva::Cube cube;
    cube.setDimensions(ns, nl, nb);
    cube.setPixelType(type);
    cube.setFormat(format);
    cube.setLabelsAttached(true);
    cube.create(path);
    Orva::LineManager line(cube);
    for (line.begin(); !line.end(); line.next()) {
      for (int i = 0; i < line.size(); i++) line[i] = value(line.Sample(i), line.Line(), line.Band());
      cube.write(line);
    }
    cube.close();
    return path;
  }

  /**
   * Copies the attached 4 x 3 x 2 fixture cube with its label space reaching
   * into its pixels, so that it opens read-only only, whoever runs the test.
   */
  inline std::string readOnlyOnlyCube(const std::string &path) {
    copyFile(sourceDir() + "/test/fixtures/cube/attached_msb.cub", path);
    std::string bytes = readFile(path);
    size_t at = bytes.find("Bytes = 2048");
    if (at == std::string::npos) throw std::runtime_error("no label space in the fixture cube");
    bytes.replace(at, 12, "Bytes = 2049");
    writeFile(path, bytes);
    return path;
  }

  //! makeCube in the band-sequential layout.
  inline std::string makeBsqCube(const std::string &path, int ns, int nl, int nb,
                                 std::function<double(int, int, int)> value,
                                 Orva::PixelType type = Orva::Real) {
    return makeCube(path, ns, nl, nb, value, type, Orva::Cube::Bsq);
  }
}

#endif
