/*
 * Gives tests scratch directories, whole-file reads and writes, checks on raised iException
 * errors, script runs and threads released together. Directory changes and temporary folders are
 * undone by destructors, so they last exactly as long as their objects. The error helpers clear
 * the list that iException keeps for the process, so one check's entries do not reach the next.
 */
#include "OrvaTestSupport.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>
#include <QDir>

namespace OrvaTest {

  std::string testTree() { return ORVA_TEST_TREE; }

  std::string sourceDir() { return ORVA_SOURCE_DIR; }

  std::string pluginDir() { return ORVA_TEST_PLUGIN_DIR; }

  std::string libraryDir() { return std::string(ORVA_BINARY_DIR) + "/lib"; }

  WorkingDirectory::WorkingDirectory(std::string const &path) {
    char buffer[4096];
    // When getcwd fails, m_previous stays empty and the destructor leaves the directory alone.
    if (getcwd(buffer, sizeof(buffer))) m_previous = buffer;
    if (chdir(path.c_str()) != 0) throw std::runtime_error("cannot change to " + path);
  }

  WorkingDirectory::~WorkingDirectory() {
    if (!m_previous.empty() && chdir(m_previous.c_str()) != 0) {
      // Nothing sensible is left to do in a destructor.
    }
  }

  void copyFile(std::string const &from, std::string const &to) {
    // The source is read completely before the target is truncated, so copying a file onto itself
    // keeps its contents.
    writeFile(to, readFile(from));
  }

  std::string homeDir() {
    char const *home = std::getenv("HOME");
    return home ? home : "";
  }

  TempDir::TempDir() {
    std::string pattern = "/tmp/orvatest-XXXXXX";
    // mkdtemp replaces the X characters in place, so pattern holds the real path afterwards.
    if (!mkdtemp(pattern.data())) {
      throw std::runtime_error("cannot create a temporary directory");
    }
    m_path = pattern;
  }

  TempDir::~TempDir() {
    QDir(QString::fromStdString(m_path)).removeRecursively();
  }

  std::string errorsOf(std::function<void()> const &f) {
    try {
      f();
    }
    catch (Orva::iException &) {
      // The text must be taken before Clear empties the list. Exceptions of other types pass
      // through to the caller.
      std::string text = Orva::iException::Errors();
      Orva::iException::Clear();
      return text;
    }
    return "";
  }

  void expectError(std::function<void()> const &f, Orva::iException::errType type,
                   std::string const &message) {
    try {
      f();
      ADD_FAILURE() << "no error raised; expected: " << message;
    }
    catch (Orva::iException &e) {
      EXPECT_EQ(static_cast<int>(type), static_cast<int>(e.Type()));
      std::string errors = Orva::iException::Errors();
      // Without a newline, find gives npos and substr keeps the whole text.
      std::string newest = errors.substr(0, errors.find('\n'));
      std::string expected = "**" + e.enumString(type) + "** " + message;
      // For type text T and message "bad", both "**T** bad" and "**T** bad in x.cpp" match, but
      // "**T** badly" does not.
      EXPECT_TRUE(newest == expected || newest.rfind(expected + " in ", 0) == 0)
          << "got:      " << newest << "\nexpected: " << expected;
    }
    Orva::iException::Clear();
  }

  void writeFile(std::string const &path, std::string const &text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
  }

  std::string readFile(std::string const &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }

  std::set<std::string> entriesOf(std::string const &folder) {
    std::set<std::string> names;
    std::error_code error;
    // With the error code given, a folder that cannot be opened yields an end iterator, hence an
    // empty set, instead of an exception.
    for (auto const &entry : std::filesystem::directory_iterator(folder, error)) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }

  std::string python(std::string const &script) {
    TempDir dir;
    writeFile(dir.file("script.py"), script);
    std::string command = "/usr/bin/python3 " + dir.file("script.py");
    std::string out;
    FILE *pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    char buffer[4096];
    std::size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    pclose(pipe);
    return out;
  }

  void runTogether(int threads, std::function<void(int)> const &work) {
    std::atomic<int> waiting(threads);
    std::vector<std::thread> all;
    for (int i = 0; i < threads; i++) {
      all.emplace_back([&waiting, &work, i] {
        // Each thread counts itself in and spins until the count is zero. With three threads it
        // goes 3, 2, 1, 0, and the last arrival releases all.
        waiting.fetch_sub(1);
        while (waiting.load() > 0) std::this_thread::yield();
        work(i);
      });
    }
    for (std::thread &t : all) t.join();
  }

  void runTogetherWithin(int threads, int seconds, std::function<void(int)> const &work) {
    struct Ends {
      std::mutex mutex;
      std::condition_variable changed;
      std::vector<bool> ended;
    };
    auto ends = std::make_shared<Ends>();
    // Neighbouring vector<bool> elements share storage, so even writes to different indexes need
    // the mutex.
    ends->ended.assign(static_cast<size_t>(threads), false);
    // The deadline is fixed before the threads start, so their start-up counts against it; the
    // steady clock ignores system time changes.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    std::thread runner([ends, threads, work] {
      runTogether(threads, [ends, &work](int i) {
        work(i);
        std::lock_guard<std::mutex> lock(ends->mutex);
        ends->ended[static_cast<size_t>(i)] = true;
        ends->changed.notify_all();
      });
    });
    std::unique_lock<std::mutex> lock(ends->mutex);
    // The predicate is tested before waiting, so threads that finish early are not missed.
    bool all = ends->changed.wait_until(lock, deadline, [&ends] {
      return std::find(ends->ended.begin(), ends->ended.end(), false) == ends->ended.end();
    });
    if (!all) {
      std::string late;
      for (int i = 0; i < threads; i++) {
        if (!ends->ended[static_cast<size_t>(i)]) late += " " + std::to_string(i);
      }
      ::testing::TestInfo const *test = ::testing::UnitTest::GetInstance()->current_test_info();
      std::fprintf(stderr, "%s: the threads%s did not end within %d s\n",
                   test ? test->name() : "runTogetherWithin", late.c_str(), seconds);
      std::fflush(stderr);
      // _Exit runs no destructors, so the unfinished runner is neither joined, which could block
      // forever, nor destroyed while joinable, which would call terminate.
      std::_Exit(1);
    }
    lock.unlock();
    runner.join();
  }
}
