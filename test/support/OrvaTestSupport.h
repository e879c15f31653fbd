#ifndef OrvaTestSupport_h
#define OrvaTestSupport_h

#include <csignal>
#include <functional>
#include <set>
#include <string>

#include <sys/resource.h>

#include "iException.h"

namespace OrvaTest {

  //! The test installation tree that ZEZUZODU names while tests run.
  std::string testTree();

  //! The root of the source tree (for fixtures committed beside the tests).
  std::string sourceDir();

  //! The build's directory of test plug-in variants (local/, empty/).
  std::string pluginDir();

  //! The directory of the built library.
  std::string libraryDir();

  /**
   * Changes the working directory for the lifetime of the object and changes it
   * back afterwards.
   */
  class WorkingDirectory {
    public:
      explicit WorkingDirectory(std::string const &path);
      ~WorkingDirectory();
      WorkingDirectory(WorkingDirectory const&) = delete;
      WorkingDirectory &operator=(WorkingDirectory const&) = delete;
    private:
      std::string m_previous;
  };

  //! Copies a file, replacing the target.
  void copyFile(std::string const &from, std::string const &to);

  //! The temporary home directory of the running test program.
  std::string homeDir();

  /**
   * A directory that exists for the lifetime of the object and is removed with
   * everything in it afterwards.
   */
  class TempDir {
    public:
      TempDir();
      ~TempDir();
      TempDir(TempDir const&) = delete;
      TempDir &operator=(TempDir const&) = delete;

      std::string const &path() const { return m_path; }
      //! The path of a file inside the directory.
      std::string file(std::string const &name) const { return m_path + "/" + name; }

    private:
      std::string m_path;
  };

  /**
   * Runs f and returns the report text of the error list it left (newest entry
   * first, as iException::Errors gives it), clearing the list; empty when f
   * raised nothing.
   */
  std::string errorsOf(std::function<void()> const &f);

  /**
   * Runs f and expects it to raise an iException whose newest entry has the
   * given type and message (the source and line suffix, when reports carry
   * it, is ignored). Clears the list afterwards.
   */
  void expectError(std::function<void()> const &f, Orva::iException::errType type,
                   std::string const &message);

  //! Writes text to a file, replacing it.
  void writeFile(std::string const &path, std::string const &text);

  //! Reads a whole file as bytes.
  std::string readFile(std::string const &path);

  //! The names of the entries of a folder (none for a folder that cannot be read).
  std::set<std::string> entriesOf(std::string const &folder);

  //! Runs a script with Debian's /usr/bin/python3 and returns what it printed.
  std::string python(std::string const &script);

  /**
   * Runs work(0) to work(threads - 1), each on a thread of its own, all let go
   * at once when every thread has started, and returns when all have ended.
   */
  void runTogether(int threads, std::function<void(int)> const &work);

  /**
   * Runs work as runTogether does, waiting at most seconds for every thread
   * to end. When one has not ended by then, the process reports which did
   * not and ends at once: a hang must not stall the suite, and the threads
   * may still be using the caller's objects.
   */
  void runTogetherWithin(int threads, int seconds, std::function<void(int)> const &work);

  /**
   * Limits the size of the files this process writes while it lives (a
   * full disk's stand-in). The signal that exceeding the limit sends is
   * ignored, so the write fails.
   */
  class FileSizeLimit {
    public:
      explicit FileSizeLimit(long long bytes) {
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit limit = m_old;
        limit.rlim_cur = static_cast<rlim_t>(bytes);
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        m_set = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
      }
      ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_handler);
      }
      FileSizeLimit(FileSizeLimit const &) = delete;
      FileSizeLimit &operator=(FileSizeLimit const &) = delete;

      //! Whether the limit took hold.
      bool set() const { return m_set; }

    private:
      rlimit m_old;
      void (*m_handler)(int);
      bool m_set = false;
  };
}

#endif
