// The concurrent network reader: networks equal to the synchronous read
// (points in file order, header values), the global pool limited to one
// thread during the read and restored after it, progress per point, and
// failures reported by signal with everything read deleted.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include "ConcurrentControlNetReader.h"
#include "ControlMeasure.h"
#include "ControlNet.h"
#include "ControlNetFixtures.h"
#include "ControlPoint.h"
#include "GuiTestSupport.h"
#include "iException.h"
#include "OrvaTestSupport.h"

using namespace Orva;
using namespace OrvaTest;

namespace {

  //! What one read reported, observed on the reader's thread.
  struct ReadOutcome {
    ControlNet *network = nullptr;
    QString failure;
    bool failed = false;
    int finishedCount = 0;
    QList<QPair<int, int>> ranges;
    QList<int> values;
    QList<int> poolMaxDuringProgress;
    int poolMaxAtFinish = -1;

    ~ReadOutcome() { delete network; }
  };

  //! Connects the outcome to the reader and runs the event loop until the read ends.
  void observe(ConcurrentControlNetReader &reader, ReadOutcome &outcome,
               std::function<void()> start) {
    QEventLoop loop;
    QList<QMetaObject::Connection> connections;
    connections << QObject::connect(&reader, &ConcurrentControlNetReader::progressRangeChanged,
                     [&](int a, int b) { outcome.ranges << qMakePair(a, b); });
    connections << QObject::connect(&reader, &ConcurrentControlNetReader::progressValueChanged,
                                    [&](int v) {
      outcome.values << v;
      outcome.poolMaxDuringProgress << QThreadPool::globalInstance()->maxThreadCount();
    });
    connections << QObject::connect(&reader, &ConcurrentControlNetReader::networkReadFinished,
                                    [&](ControlNet *net) {
      outcome.network = net;
      outcome.finishedCount++;
      outcome.poolMaxAtFinish = QThreadPool::globalInstance()->maxThreadCount();
      loop.quit();
    });
    connections << QObject::connect(&reader, &ConcurrentControlNetReader::networkReadFailed,
                                    [&](QString text) {
      outcome.failed = true;
      outcome.failure = text;
      outcome.poolMaxAtFinish = QThreadPool::globalInstance()->maxThreadCount();
      loop.quit();
    });
    start();
    // Only a guard against a read that never ends; no timing is measured.
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    loop.exec();
    for (QMetaObject::Connection const &c : connections) QObject::disconnect(c);
  }

  //! The pool limit in force before a test, set back when it ends.
  struct PoolLimit {
    int saved = QThreadPool::globalInstance()->maxThreadCount();
    explicit PoolLimit(int value) { QThreadPool::globalInstance()->setMaxThreadCount(value); }
    ~PoolLimit() { QThreadPool::globalInstance()->setMaxThreadCount(saved); }
  };

  std::string const marsHeader =
      "networkId: \"Tiedesk\" targetName: \"Mars\" userName: \"someone\" "
      "created: \"2026-03-01T10:00:00\" lastModified: \"2026-03-02T11:00:00\" "
      "description: \"three points\"";

  std::vector<std::string> const threePoints = {
    "id: \"Z9\" type: Fixed aprioriX: 3000000 aprioriY: 1000000 aprioriZ: 500000 "
    "measures { serialnumber: \"S1\" type: Manual sample: 10 line: 20 } "
    "measures { serialnumber: \"S2\" type: Candidate sample: 11 line: 21 }",
    "id: \"A1\" type: Free "
    "measures { serialnumber: \"S2\" type: RegisteredSubPixel sample: 30 line: 40 }",
    "id: \"M5\" type: Constrained ignore: true "
    "measures { serialnumber: \"S1\" type: Candidate sample: 5 line: 6 } "
    "measures { serialnumber: \"S3\" type: Manual sample: 7 line: 8 }",
  };

  //! The header fields of a network as the protoc peer decodes them after writing it.
  std::string writtenHeader(TempDir const &dir, ControlNet &net) {
    std::string file = dir.file("written.net");
    net.Write(file);
    return decodeNetworkV2(file, "protoc").at(0);
  }

  //! Points, measures and header of a network as comparable text.
  std::string summary(ControlNet &net) {
    std::string text = net.GetTarget() + "|" + net.GetNetworkId() + "|" + net.Description() +
                       "|" + net.GetUserName() + "|" + net.CreatedDate() + "|";
    for (int i = 0; i < net.GetNumPoints(); i++) {
      ControlPoint *p = net.GetPoint(i);
      text += p->GetId() + ":" + p->GetPointTypeString() + (p->IsIgnored() ? "!" : "") + "[";
      for (int m = 0; m < p->GetNumMeasures(); m++) {
        ControlMeasure *cm = p->GetMeasure(m);
        text += cm->GetCubeSerialNumber() + "@" + std::to_string(cm->GetSample()) + "," +
                std::to_string(cm->GetLine()) + ";";
      }
      text += "]";
    }
    return text;
  }
}

TEST(ConcurrentControlNetReader, BuildsTheFileNetworkInFileOrderOnOneThread) {
  GuiTest::application();
  TempDir dir;
  std::string const file = dir.file("three.net");
  writeNetworkV2(dir, file, marsHeader, threePoints);
  // The fixture as the independent decoder sees it: entries in this order.
  std::vector<std::string> decoded = decodeNetworkV2(file, "protoc");
  ASSERT_EQ(decoded.size(), 4u);
  EXPECT_NE(decoded[1].find("id: \"Z9\""), std::string::npos);
  EXPECT_NE(decoded[3].find("id: \"M5\""), std::string::npos);

  PoolLimit limit(3);
  ConcurrentControlNetReader reader;
  ReadOutcome outcome;
  int poolMaxAfterRead = -1;
  observe(reader, outcome, [&] {
    reader.read(QString::fromStdString(file));
    poolMaxAfterRead = QThreadPool::globalInstance()->maxThreadCount();
  });

  ASSERT_TRUE(outcome.network) << outcome.failure.toStdString();
  EXPECT_FALSE(outcome.failed);
  EXPECT_EQ(outcome.finishedCount, 1);
  ControlNet synchronous(file);
  EXPECT_EQ(summary(*outcome.network), summary(synchronous));
  EXPECT_EQ(outcome.network->GetPointIds(), (QList<QString>{"Z9", "A1", "M5"}));
  EXPECT_EQ(outcome.network->GetTarget(), "Mars");
  ASSERT_EQ(outcome.network->GetTargetRadii().size(), 3);
  EXPECT_EQ(outcome.network->GetTargetRadii()[0].GetMeters(),
            synchronous.GetTargetRadii()[0].GetMeters());
  EXPECT_EQ(outcome.network->GetPoint(0)->GetAdjustedSurfacePoint().Valid(),
            synchronous.GetPoint(0)->GetAdjustedSurfacePoint().Valid());
  EXPECT_NE(writtenHeader(dir, *outcome.network).find("lastModified: \"2026-03-02T11:00:00\""),
            std::string::npos);

  // The pool: one thread from read() on, the saved value again at the hand-over.
  EXPECT_EQ(poolMaxAfterRead, 1);
  for (int max : outcome.poolMaxDuringProgress) EXPECT_EQ(max, 1);
  EXPECT_EQ(outcome.poolMaxAtFinish, 3);
  EXPECT_EQ(QThreadPool::globalInstance()->maxThreadCount(), 3);

  // Progress of the build step: 0 to the number of entries, counting them.
  ASSERT_FALSE(outcome.ranges.isEmpty());
  EXPECT_EQ(outcome.ranges.last(), qMakePair(0, 3));
  ASSERT_FALSE(outcome.values.isEmpty());
  EXPECT_EQ(outcome.values.last(), 3);

  // Everything belongs to the reader's thread.
  EXPECT_EQ(outcome.network->thread(), QThread::currentThread());
  for (int i = 0; i < outcome.network->GetNumPoints(); i++) {
    ControlPoint *point = outcome.network->GetPoint(i);
    EXPECT_EQ(point->thread(), QThread::currentThread());
    for (int m = 0; m < point->GetNumMeasures(); m++) {
      EXPECT_EQ(point->GetMeasure(m)->thread(), QThread::currentThread());
    }
  }

  // An idle reader reads again; a PVL network of the same points gives the same network.
  std::string const pvl = dir.file("three.pvl");
  synchronous.Write(pvl, true);
  ReadOutcome again;
  observe(reader, again, [&] { reader.read(QString::fromStdString(pvl)); });
  ASSERT_TRUE(again.network) << again.failure.toStdString();
  EXPECT_EQ(summary(*again.network), summary(synchronous));
}

TEST(ConcurrentControlNetReader, EmptyAndUntargetedNetworksKeepTheirHeader) {
  GuiTest::application();
  TempDir dir;
  struct Case {
    char const *what;
    std::string header;
    std::vector<std::string> points;
    QString target;
    int points_;
    std::string created;
  };
  Case const cases[] = {
    {"no points", marsHeader, {}, "Mars", 0, "created: \"2026-03-01T10:00:00\""},
    {"no target", "networkId: \"Bare\" targetName: \"\" userName: \"u\"",
     {"id: \"P\" type: Free measures { serialnumber: \"S1\" type: Manual sample: 1 line: 2 }"},
     "", 1, "created: \"\""},
    {"empty dates", "networkId: \"Blank\" targetName: \"\" created: \"\" lastModified: \"\"",
     {}, "", 0, "created: \"\""},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.what);
    std::string const file = dir.file("net.net");
    writeNetworkV2(dir, file, c.header, c.points);
    PoolLimit limit(2);
    ConcurrentControlNetReader reader;
    ReadOutcome outcome;
    observe(reader, outcome, [&] { reader.read(QString::fromStdString(file)); });
    ASSERT_TRUE(outcome.network) << outcome.failure.toStdString();
    ControlNet synchronous(file);
    EXPECT_EQ(outcome.network->GetNumPoints(), c.points_);
    EXPECT_EQ(outcome.network->GetTarget().ToQt(), c.target);
    EXPECT_EQ(summary(*outcome.network), summary(synchronous));
    EXPECT_EQ(outcome.poolMaxAtFinish, 2);
    // The header's dates replace those a new network stamps itself with.
    std::string written = writtenHeader(dir, *outcome.network);
    EXPECT_NE(written.find(c.created), std::string::npos) << written;
    if (c.target.isEmpty()) {
      EXPECT_FALSE(outcome.network->GetTargetRadii().at(0).Valid());
    }
    if (c.points_ == 1) {
      // A point without radii: its sigmas in meters cannot be computed.
      EXPECT_FALSE(outcome.network->GetPoint(0)->GetAprioriSurfacePoint().Valid());
    }
  }
}

TEST(ConcurrentControlNetReader, FailuresAreSignalledAndRestoreThePool) {
  GuiTest::application();
  TempDir dir;
  writeFile(dir.file("notanet.net"), "Object = Something\nEndObject\nEnd\n");
  writeNetworkV2(dir, dir.file("duplicate.net"), marsHeader,
                 {"id: \"P\" type: Free measures { serialnumber: \"S1\" type: Manual }",
                  "id: \"Q\" type: Free measures { serialnumber: \"S1\" type: Manual }",
                  "id: \"P\" type: Free measures { serialnumber: \"S2\" type: Manual }",
                  "id: \"R\" type: Free measures { serialnumber: \"S2\" type: Manual }"});
  writeNetworkV2(dir, dir.file("duplicateSerial.net"), marsHeader,
                 {"id: \"P\" type: Free measures { serialnumber: \"S1\" type: Manual } "
                  "measures { serialnumber: \"S1\" type: Candidate }"});
  writeNetworkV2(dir, dir.file("nowhere.net"), "networkId: \"N\" targetName: \"Nowhere\"",
                 {"id: \"P\" type: Free measures { serialnumber: \"S1\" type: Manual }"});
  struct Case {
    char const *file;
    std::vector<std::string> texts;
  };
  Case const cases[] = {
    {"missing.net", {"Reading the control network [", "missing.net", "] failed"}},
    {"notanet.net", {"Could not determine the control network file type"}},
    {"duplicate.net", {"ControlPoint must have unique Id"}},
    {"duplicateSerial.net", {"The SerialNumber is not unique."}},
    {"nowhere.net", {"Could not convert target name [Nowhere] to NAIF code"}},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.file);
    PoolLimit limit(4);
    ConcurrentControlNetReader reader;
    ReadOutcome outcome;
    observe(reader, outcome, [&] { reader.read(QString::fromStdString(dir.file(c.file))); });
    EXPECT_TRUE(outcome.failed);
    EXPECT_EQ(outcome.finishedCount, 0);
    EXPECT_EQ(outcome.network, nullptr);
    for (std::string const &text : c.texts) {
      EXPECT_NE(outcome.failure.toStdString().find(text), std::string::npos)
          << outcome.failure.toStdString();
    }
    EXPECT_EQ(outcome.poolMaxAtFinish, 4);
    // No error is left on the reader's thread.
    EXPECT_EQ(iException::Errors(), "");

    // The reader is idle again and reads a good file.
    writeNetworkV2(dir, dir.file("good.net"), marsHeader, threePoints);
    ReadOutcome good;
    observe(reader, good, [&] { reader.read(QString::fromStdString(dir.file("good.net"))); });
    ASSERT_TRUE(good.network) << good.failure.toStdString();
    EXPECT_EQ(good.network->GetNumPoints(), 3);
  }
}

TEST(ConcurrentControlNetReader, ASecondReadWhileReadingIsRefused) {
  GuiTest::application();
  TempDir dir;
  std::string const file = dir.file("three.net");
  writeNetworkV2(dir, file, marsHeader, threePoints);
  PoolLimit limit(5);
  ConcurrentControlNetReader reader;
  ReadOutcome outcome;
  observe(reader, outcome, [&] {
    reader.read(QString::fromStdString(file));
    expectError([&] { reader.read(QString::fromStdString(file)); },
                iException::ProgrammerError,
                "A control network is already being read by this reader; cannot read [" +
                    file + "] now");
    EXPECT_EQ(QThreadPool::globalInstance()->maxThreadCount(), 1);
  });
  ASSERT_TRUE(outcome.network) << outcome.failure.toStdString();
  EXPECT_EQ(outcome.finishedCount, 1);
  EXPECT_EQ(outcome.network->GetNumPoints(), 3);
  EXPECT_EQ(outcome.poolMaxAtFinish, 5);
}

TEST(ConcurrentControlNetReader, DestroyedDuringAReadRestoresThePool) {
  GuiTest::application();
  TempDir dir;
  std::string const file = dir.file("three.net");
  writeNetworkV2(dir, file, marsHeader, threePoints);
  PoolLimit limit(6);
  int finished = 0;
  {
    ConcurrentControlNetReader reader;
    QObject::connect(&reader, &ConcurrentControlNetReader::networkReadFinished,
                     [&](ControlNet *net) { finished++; delete net; });
    reader.read(QString::fromStdString(file));
    EXPECT_EQ(QThreadPool::globalInstance()->maxThreadCount(), 1);
  }
  // The queued step ends find no reader any more.
  QCoreApplication::processEvents();
  EXPECT_EQ(finished, 0);
  EXPECT_EQ(QThreadPool::globalInstance()->maxThreadCount(), 6);
}

TEST(ConcurrentControlNetReader, OverlappingReadsGiveThePoolBackWhenTheLastEnds) {
  GuiTest::application();
  TempDir dir;
  std::string const file = dir.file("three.net");
  writeNetworkV2(dir, file, marsHeader, threePoints);
  PoolLimit limit(5);
  auto pool = [] { return QThreadPool::globalInstance()->maxThreadCount(); };

  // One of two reads ends early (its reader is destroyed during the read),
  // in either order; the pool stays at one thread until the other has ended.
  for (bool firstEndsFirst : {true, false}) {
    SCOPED_TRACE(firstEndsFirst ? "the first read ends first" : "the second read ends first");
    auto first = std::make_unique<ConcurrentControlNetReader>();
    auto second = std::make_unique<ConcurrentControlNetReader>();
    first->read(QString::fromStdString(file));
    second->read(QString::fromStdString(file));
    EXPECT_EQ(1, pool());
    std::unique_ptr<ConcurrentControlNetReader> &early = firstEndsFirst ? first : second;
    std::unique_ptr<ConcurrentControlNetReader> &late = firstEndsFirst ? second : first;
    early.reset();
    EXPECT_EQ(1, pool());
    ReadOutcome outcome;
    observe(*late, outcome, [] {});
    ASSERT_TRUE(outcome.network) << outcome.failure.toStdString();
    EXPECT_EQ(5, outcome.poolMaxAtFinish);
    EXPECT_EQ(5, pool());
  }

  // Both reads hand their networks over: the first to finish leaves the pool
  // at one thread, the last gives back the limit from before both.
  ConcurrentControlNetReader a, b;
  std::vector<int> atFinish;
  QEventLoop loop;
  for (ConcurrentControlNetReader *reader : {&a, &b}) {
    QObject::connect(reader, &ConcurrentControlNetReader::networkReadFinished,
                     [&](ControlNet *net) {
      delete net;
      atFinish.push_back(pool());
      if (atFinish.size() == 2) loop.quit();
    });
  }
  a.read(QString::fromStdString(file));
  b.read(QString::fromStdString(file));
  // Only a guard against a read that never ends; no timing is measured.
  QTimer::singleShot(120000, &loop, &QEventLoop::quit);
  loop.exec();
  EXPECT_EQ((std::vector<int>{1, 5}), atFinish);
  EXPECT_EQ(5, pool());
}
