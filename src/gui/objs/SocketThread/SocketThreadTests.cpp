// The viewer's single-instance socket: messages sent by a Python client,
// stale and foreign files at the path, a second server beside a live one, a
// silent client, a client of another user, an over-long path, and stopping.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QStringList>

#include "CubeDataThreadTestSupport.h"
#include "OrvaTestSupport.h"
#include "SocketThread.h"
#include "ViewportTestSupport.h"

using namespace Orva;

namespace {

  class SocketThreadTest : public ::testing::Test {
    protected:
      void SetUp() override {
        OrvaTest::ensureCoreApplication();
        // A user name of this test program alone, so runs side by side never share a path.
        ::setenv("USER", ("orvasock" + std::to_string(getpid())).c_str(), 1);
        path = SocketThread::socketPath();
        ::remove(path.c_str());
      }

      void TearDown() override {
        for (SocketThread *t : threads) {
          t->stop();
          EXPECT_TRUE(t->wait(60000));
          delete t;
        }
        EXPECT_FALSE(exists()) << "no socket file is left behind";
        ::remove(path.c_str());
      }

      //! A started thread whose words are recorded on this thread, in order.
      SocketThread *start() {
        SocketThread *t = new SocketThread(nullptr);
        threads.push_back(t);
        QObject::connect(t, &SocketThread::newImage, QCoreApplication::instance(),
                         [this](const QString &image) { words << "image:" + image; });
        QObject::connect(t, &SocketThread::focusApp, QCoreApplication::instance(),
                         [this] { words << "raise"; });
        t->start();
        return t;
      }

      bool exists() const {
        struct stat info;
        return lstat(path.c_str(), &info) == 0;
      }

      //! Whether the server takes connections: its socket file appears as it binds, a moment
      //! before it listens, so a client is answered only once a connection of its own is.
      bool listening() {
        return ViewportTest::waitUntil([this] {
          struct stat info;
          if (lstat(path.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode)) return false;
          int probe = socket(AF_UNIX, SOCK_STREAM, 0);
          sockaddr_un address{};
          address.sun_family = AF_UNIX;
          strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
          bool answered = ::connect(probe, (sockaddr *) &address, sizeof(address)) == 0;
          close(probe);
          return answered;
        });
      }

      //! Sends each message on a connection of its own with Python's socket module.
      void send(const std::vector<std::string> &messages) {
        std::string script = "import socket\n";
        for (const std::string &m : messages) {
          std::string bytes;
          for (unsigned char c : m) bytes += "\\x" + QString::number(c, 16).rightJustified(2, '0').toStdString();
          script += "s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)\n"
                    "s.connect('" + path + "')\n"
                    "s.sendall(b'" + bytes + "')\n"
                    "s.close()\n";
        }
        OrvaTest::python(script);
      }

      bool wordsReach(int n) {
        return ViewportTest::waitUntil([&] { return words.size() >= n; });
      }

      std::string path;
      QStringList words;
      std::vector<SocketThread *> threads;
  };
}


TEST_F(SocketThreadTest, MessagesBecomeSignalsInOrder) {
  start();
  ASSERT_TRUE(listening());
  struct stat info;
  ASSERT_EQ(lstat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 077, 0u) << "the socket is for its user only";

  struct Case { std::string message; QStringList expected; };
  std::vector<Case> cases = {
    {"a.cub b.cub raise", {"image:a.cub", "image:b.cub", "raise"}},
    {"a.cub  b.cub", {"image:a.cub", "image:", "image:b.cub"}},
    {"raise\n", {"image:raise\n"}},
    {" x", {"image:", "image:x"}},
    {std::string("c.cub\0tail d.cub", 16), {"image:c.cub", "image:d.cub"}},
  };
  for (const Case &c : cases) {
    words.clear();
    // An empty connection first: it yields nothing and the server goes on.
    send({"", c.message});
    ASSERT_TRUE(wordsReach(c.expected.size()));
    EXPECT_EQ(words, c.expected) << c.message;
  }
}


TEST_F(SocketThreadTest, StaleSocketIsReportedRemovedAndTheNextStartListens) {
  OrvaTest::python("import socket\ns = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)\n"
                   "s.bind('" + path + "')\ns.close()\n");
  ASSERT_TRUE(exists());
  {
    OrvaTest::StderrToFile err(path + ".err");
    SocketThread *first = start();
    ASSERT_TRUE(first->wait(60000));
    EXPECT_NE(err.text().find("Unable to bind to socket [" + path + "]"), std::string::npos)
      << err.text();
  }
  ::remove((path + ".err").c_str());
  EXPECT_FALSE(exists());
  start();
  ASSERT_TRUE(listening());
  send({"raise"});
  ASSERT_TRUE(wordsReach(1));
  EXPECT_EQ(words, QStringList({"raise"}));
}


TEST_F(SocketThreadTest, LiveServerAndOtherFilesAreNeverRemoved) {
  start();
  ASSERT_TRUE(listening());
  {
    OrvaTest::StderrToFile err(path + ".err");
    SocketThread *second = start();
    ASSERT_TRUE(second->wait(60000));
    EXPECT_NE(err.text().find("Unable to bind to socket [" + path + "]"), std::string::npos);
  }
  ::remove((path + ".err").c_str());
  ASSERT_TRUE(exists());
  send({"still.cub"});
  ASSERT_TRUE(wordsReach(1));
  EXPECT_EQ(words, QStringList({"image:still.cub"}));

  // A plain file at the path is not a dead socket: it stays.
  threads.front()->stop();
  ASSERT_TRUE(threads.front()->wait(60000));
  OrvaTest::writeFile(path, "not a socket");
  {
    OrvaTest::StderrToFile err(path + ".err");
    SocketThread *third = start();
    ASSERT_TRUE(third->wait(60000));
  }
  ::remove((path + ".err").c_str());
  EXPECT_EQ(OrvaTest::readFile(path), "not a socket");
  ::remove(path.c_str());
}


TEST_F(SocketThreadTest, SilentClientLosesOnlyItsConnection) {
  start();
  ASSERT_TRUE(listening());
  int silent = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
  ASSERT_EQ(::connect(silent, (sockaddr *) &address, sizeof(address)), 0);
  // The next client is served once the silent one has timed out.
  send({"after.cub"});
  ASSERT_TRUE(wordsReach(1));
  EXPECT_EQ(words, QStringList({"image:after.cub"}));
  close(silent);
}


TEST_F(SocketThreadTest, ClientOfAnotherUserIsRefused) {
  if (getuid() != 0) GTEST_SKIP() << "needs root to connect as another user";
  start();
  ASSERT_TRUE(listening());
  // Opened up so that the other user reaches the server at all; its peer check refuses it.
  ASSERT_EQ(chmod(path.c_str(), 0777), 0);
  std::string out = OrvaTest::python(
    "import os, socket\nos.setuid(65534)\n"
    "s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)\n"
    "s.connect('" + path + "')\ns.sendall(b'evil.cub')\n"
    "try:\n    print(repr(s.recv(10)))\n"
    "except ConnectionResetError:\n    print(\"b''\")\n");
  EXPECT_NE(out.find("b''"), std::string::npos) << out;
  send({"good.cub"});
  ASSERT_TRUE(wordsReach(1));
  EXPECT_EQ(words, QStringList({"image:good.cub"}));
}


TEST_F(SocketThreadTest, PathTooLongIsABindFailure) {
  ::setenv("USER", std::string(120, 'u').c_str(), 1);
  path = SocketThread::socketPath();
  OrvaTest::StderrToFile err("/tmp/orvasock-" + std::to_string(getpid()) + ".err");
  SocketThread *t = start();
  ASSERT_TRUE(t->wait(60000));
  EXPECT_NE(err.text().find("Unable to bind to socket [" + path + "]"), std::string::npos);
  EXPECT_FALSE(exists());
  ::remove(("/tmp/orvasock-" + std::to_string(getpid()) + ".err").c_str());
}
