// Tests of the cube data thread: requests and hand-backs posted from other
// threads as queued calls, replies recorded as the data thread emits them.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <QObject>
#include <QThread>

#include "Brick.h"
#include "Cube.h"
#include "CubeDataThread.h"
#include "MapCubeTestSupport.h"
#include "UniversalGroundMap.h"
#include "CubeDataThreadTestSupport.h"
#include "iException.h"
#include "OrvaTestSupport.h"
#include "Preference.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"

using namespace Orva;
using namespace OrvaTest;

namespace {

  //! A pixel value that tells where it came from.
  double where(int s, int l, int b) {
    return s + 100.0 * l + 10000.0 * b;
  }

  // Copies the bytes, as reading a double through an integer pointer would break the aliasing
  // rules. Comparing bits is stricter than ==: it tells 0.0 from -0.0, and a NaN equals itself
  // when its bits are the same.
  uint64_t bitsOf(double d) {
    uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    return bits;
  }

  //! What the numpy reader prints for a cube file (or a range of it).
  std::vector<double> numpyPixels(const std::string &file, const std::string &range = "") {
    // The file name is quoted for the shell, while the range stays outside the quotes so that the
    // shell splits it into separate arguments: "2 3 7 2 5" reaches the script as five of them.
    std::string command = "/usr/bin/python3 " + sourceDir() +
                          "/test/fixtures/cubedatathread/cube_pixels.py '" + file + "' " + range;
    std::vector<double> values;
    FILE *pipe = popen(command.c_str(), "r");
    // A null pipe means the shell could not be started at all; the empty result then fails the
    // size checks of the callers. A script that starts and fails is noticed at pclose instead.
    if (!pipe) return values;
    // One number per line is expected. A line of more than 127 characters would arrive in two
    // pieces and count as two values, and std::stod throws on a line that does not begin with a
    // number.
    char line[128];
    while (fgets(line, sizeof line, pipe)) values.push_back(std::stod(line));
    // pclose waits for the child and returns its exit status, so a script that broke off after
    // printing some numbers is reported too. The check is not fatal, and the values read so far
    // are still returned.
    EXPECT_EQ(pclose(pipe), 0) << command;
    return values;
  }

  //! The bit patterns of the cube fixture's values file, band by band.
  std::vector<uint64_t> fixtureValues(const std::string &name) {
    std::vector<uint64_t> values;
    std::istringstream in(readFile(sourceDir() + "/test/fixtures/cube/" + name));
    std::string line;
    while (std::getline(in, line)) {
      // Each line is one double written as hexadecimal bits: 3ff0000000000000 would stand for 1.0.
      // Keeping the integer avoids any rounding by a decimal conversion, so the pixels can be
      // compared bit for bit.
      if (!line.empty()) values.push_back(std::stoull(line, nullptr, 16));
    }
    return values;
  }


  // googletest builds a new fixture object for each test, so each one gets its own directory and
  // freshly made cubes, and pixels written by one test do not show up in the next.
  class CubeDataThreadTest : public ::testing::Test {
    protected:
      void SetUp() override {
        ensureCoreApplication();
        // Taken by reference, since the keyword has to land in the preferences object itself and
        // not in a copy. It is set before the cubes are made, so that it is in force for them.
        PvlGroup &custom = Preference::Preferences().FindGroup("CubeCustomization");
        custom.AddKeyword(PvlKeyword("Format", "Attached"), PvlContainer::Replace);
        // The sizes are repeated as plain numbers further down: in at() and valuesOf(), in asks(),
        // which takes samples 1 to 6, and in the random areas of the last test. Changing 6 x 8 or
        // the band counts here means changing those too. The small c.cub serves as the marker cube
        // of the tests that check whether a request waits.
        makeBsqCube(dir.file("a.cub"), 6, 8, 2, where);
        makeBsqCube(dir.file("b.cub"), 6, 8, 1, where);
        makeBsqCube(dir.file("c.cub"), 2, 2, 1, where);
      }

      // A member of the fixture outlives the local variables of a test body, so cubes and threads
      // declared there are destroyed before the directory object is.
      TempDir dir;
  };


  // --- Scenarios on real threads -------------------------------------------

  enum class Op {
    Read, Write,      // who asks for cube's area
    Reply,            // who's reply comes
    Pending,          // who's request is still waiting (checked after another cube is served)
    Back,             // who hands its brick back
    BackForeign,      // a brick the thread never handed out is handed back
    Same,             // who and other got the same brick object
    Set, First,       // who sets / expects the brick's first value
    Bricks,           // bricks in memory once the queue is served
    Listen,           // one change listener more
    Changed,          // n change notices have come, the last for who's brick
    BackChanged       // the listener hands back notice n
  };

  // Some fields do double duty. In a Same step, cube is the second requester, not a cube. In
  // Bricks and Changed steps, value is a count, and in BackChanged it is the index of a notice.
  // The first three fields are filled by position in the helpers below, so their order matters.
  struct Step {
    Op op;
    int who = 0;
    int cube = 1;
    int s1 = 1, l1 = 1, s2 = 1, l2 = 1;
    double value = 0.0;
    int band = 1;
  };

  // The braces set op, who and cube by position and leave the rest at the defaults; the area and
  // band are then set by name. Arguments come in the order of the slots: first sample, first line,
  // last sample, last line.
  Step ask(Op op, int who, int cube, int s1, int l1, int s2, int l2, int band = 1) {
    Step s{op, who, cube};
    s.s1 = s1; s.l1 = l1; s.s2 = s2; s.l2 = l2;
    s.band = band;
    return s;
  }
  Step read(int who, int cube, int s1, int l1, int s2, int l2) {
    return ask(Op::Read, who, cube, s1, l1, s2, l2);
  }
  Step write(int who, int cube, int s1, int l1, int s2, int l2) {
    return ask(Op::Write, who, cube, s1, l1, s2, l2);
  }
  Step on(Op op, int who = 0, double value = 0.0) {
    Step s{op, who};
    s.value = value;
    return s;
  }
  // The second requester travels in the cube field, and the Same case of the runner looks it up
  // there with held.at(step.cube).
  Step same(int who, int other) {
    Step s{Op::Same, who};
    s.cube = other;
    return s;
  }

  // The name also becomes the test's name once everything but letters and digits is dropped, so
  // two scenarios whose names differ just in spaces or punctuation would clash.
  struct Scenario {
    const char *name;
    std::vector<Step> steps;
  };

  // Cube 1 is a.cub, registered by name; cube 2 is b.cub, registered by
  // pointer. The brick of another cube that each Pending step reads and hands
  // back stays in memory while a request waits, like every brick nobody holds.
  const std::vector<Scenario> scenarios = {
    {"exact reads share one brick until both hand it back", {
      read(0, 1, 1, 1, 2, 2), read(1, 1, 1, 1, 2, 2), on(Op::Reply, 0), on(Op::Reply, 1),
      same(0, 1), on(Op::First, 0, where(1, 1, 1)), on(Op::Bricks, 0, 1),
      on(Op::BackForeign), on(Op::Bricks, 0, 1),
      on(Op::Back, 0), on(Op::Bricks, 0, 1), on(Op::Back, 1), on(Op::Bricks, 0, 0)}},
    {"a read waits for a write on another line of the band", {
      write(0, 1, 1, 5, 3, 5), on(Op::Reply, 0), read(1, 1, 1, 1, 3, 1), on(Op::Pending, 1),
      on(Op::Set, 0, 42), on(Op::Back, 0), on(Op::Reply, 1), on(Op::First, 1, where(1, 1, 1)),
      on(Op::Back, 1), on(Op::Bricks, 0, 0),
      read(2, 1, 1, 5, 1, 5), on(Op::Reply, 2), on(Op::First, 2, 42), on(Op::Back, 2)}},
    {"bricks of different cubes never wait for each other", {
      write(0, 1, 1, 1, 3, 1), on(Op::Reply, 0), write(1, 2, 1, 1, 3, 1), on(Op::Reply, 1),
      read(2, 2, 1, 2, 1, 2), on(Op::Pending, 2), on(Op::Back, 1), on(Op::Reply, 2),
      on(Op::Back, 2), on(Op::Back, 0), on(Op::Bricks, 0, 0)}},
    {"a read of band 2 waits for a write of band 1 whose samples it shares", {
      write(0, 1, 1, 1, 6, 8), on(Op::Reply, 0), ask(Op::Read, 1, 1, 1, 1, 1, 1, 2),
      on(Op::Pending, 1), on(Op::Back, 0), on(Op::Reply, 1), on(Op::Back, 1),
      on(Op::Bricks, 0, 0)}},
    {"a write waits for the reader and gets a brick of its own", {
      read(0, 1, 1, 1, 2, 1), on(Op::Reply, 0), write(1, 1, 1, 1, 2, 1), on(Op::Pending, 1),
      on(Op::Bricks, 0, 2), on(Op::Back, 0), on(Op::Reply, 1), on(Op::Bricks, 0, 1),
      on(Op::First, 1, where(1, 1, 1)), on(Op::Set, 1, 9), on(Op::Back, 1), on(Op::Bricks, 0, 0),
      read(2, 1, 1, 1, 2, 1), on(Op::Reply, 2), on(Op::First, 2, 9), on(Op::Back, 2)}},
    {"a listener gets one notice and holds the written brick", {
      on(Op::Listen), write(0, 1, 1, 1, 2, 1), on(Op::Reply, 0), on(Op::Set, 0, 7),
      on(Op::Back, 0), on(Op::Changed, 0, 1), on(Op::Bricks, 0, 1),
      write(1, 1, 1, 1, 2, 1), on(Op::Pending, 1), on(Op::BackChanged, 0, 0),
      on(Op::Reply, 1), on(Op::First, 1, 7), on(Op::Back, 1), on(Op::Changed, 1, 2),
      on(Op::BackChanged, 0, 1), on(Op::Bricks, 0, 0)}},
    {"a read and a write waiting for one write are answered in the order asked", {
      write(0, 1, 1, 1, 3, 1), on(Op::Reply, 0), read(1, 1, 1, 1, 3, 1),
      write(2, 1, 1, 1, 3, 1), on(Op::Pending, 1), on(Op::Pending, 2),
      on(Op::Set, 0, 5), on(Op::Back, 0), on(Op::Reply, 1), on(Op::First, 1, 5),
      on(Op::Pending, 2), on(Op::Back, 1), on(Op::Reply, 2), on(Op::First, 2, 5),
      on(Op::Set, 2, 9), on(Op::Back, 2), on(Op::Bricks, 0, 0),
      read(3, 1, 1, 1, 3, 1), on(Op::Reply, 3), on(Op::First, 3, 9), on(Op::Back, 3)}},
    {"two bricks of one area while another cube's write waits: the old one is never shared", {
      write(0, 1, 1, 1, 3, 1), on(Op::Reply, 0), write(1, 2, 1, 1, 3, 1), on(Op::Reply, 1),
      write(2, 2, 1, 1, 3, 1), on(Op::Pending, 2),
      on(Op::Set, 0, 5), on(Op::Back, 0), on(Op::Bricks, 0, 3),
      write(3, 1, 1, 1, 3, 1), on(Op::Reply, 3), on(Op::Bricks, 0, 4), on(Op::First, 3, 5),
      on(Op::Set, 3, 8), read(4, 1, 1, 1, 3, 1), on(Op::Pending, 4), on(Op::Back, 3),
      on(Op::Reply, 4), on(Op::First, 4, 8), read(5, 1, 1, 1, 3, 1), on(Op::Reply, 5),
      same(4, 5), on(Op::Pending, 2), on(Op::Back, 4), on(Op::Back, 5), on(Op::Back, 1),
      on(Op::Reply, 2), on(Op::First, 2, where(1, 1, 1)), on(Op::Back, 2), on(Op::Bricks, 0, 0)}},
  };

  // googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
  // Scenario. Without it a failing case would be shown as raw bytes.
  void PrintTo(const Scenario &scenario, std::ostream *os) {
    *os << scenario.name;
  }

  class CubeDataThreadScenario : public CubeDataThreadTest,
                                 public ::testing::WithParamInterface<Scenario> {};

  // Plays the steps of one scenario in order. The test thread stands for every requester: a
  // requester is nothing but an address, passed as the caller pointer and used to pick out its
  // replies. Requests and hand-backs go to the data thread, and the bricks that came are kept in
  // held under the requester's number for the later steps.
  TEST_P(CubeDataThreadScenario, Runs) {
    const Scenario &scenario = GetParam();
    CubeDataThread thread;
    // Made before the first request, so that no reply can be emitted before there is a recorder
    // for it.
    Replies replies(&thread);
    Cube borrowed;
    // Opened for writing because some scenarios write to cube 2, and a borrowed cube is used in
    // the mode its owner opened it in.
    borrowed.open(dir.file("b.cub"), "rw");
    std::map<int, int> ids;
    // Scenarios speak of cubes 1 and 2, and this map turns those numbers into the ids the thread
    // gave. The marker cube is left out of it, so a scenario cannot ask for that cube and hold up
    // the Pending check.
    ids[1] = thread.AddCube(dir.file("a.cub"));
    ids[2] = thread.AddCube(&borrowed);
    int marker = thread.AddCube(dir.file("c.cub"));

    // Just the addresses matter; the characters are never read or set. Eight of them allow
    // requester numbers 0 to 7 in a step.
    char requesters[8];
    char markerRequester;
    std::map<int, Replies::Reply> held;
    Brick foreign(1, 1, 1, Real);
    foreign.SetBasePosition(1, 1, 1);

    for (size_t n = 0; n < scenario.steps.size(); n++) {
      const Step &step = scenario.steps[n];
      SCOPED_TRACE("step " + std::to_string(n));
      void *who = &requesters[step.who];
      switch (step.op) {
        case Op::Read:
        case Op::Write:
          request(&thread, step.op == Op::Write, ids.at(step.cube), step.s1, step.l1, step.s2,
                  step.l2, step.band, who);
          break;
        case Op::Reply: {
          std::optional<Replies::Reply> reply = replies.waitFor(who);
          ASSERT_TRUE(reply.has_value()) << "no reply";
          held[step.who] = *reply;
          break;
        }
        case Op::Pending: {
          // The marker cube's request is served after the pending one was
          // taken up, so the pending request is waiting, not yet unread.
          request(&thread, false, marker, 1, 1, 1, 1, 1, &markerRequester);
          std::optional<Replies::Reply> reply = replies.waitFor(&markerRequester);
          ASSERT_TRUE(reply.has_value()) << "another cube waited";
          handBack(&thread, marker, reply->brick);
          // The next Pending step uses the same address, so the answered marker request is cleared
          // to keep its reply from being taken for the new one.
          replies.forget(&markerRequester);
          EXPECT_FALSE(replies.peek(who).has_value()) << "did not wait";
          break;
        }
        case Op::Back:
          handBack(&thread, held.at(step.who).cubeId, held.at(step.who).brick);
          // The reply is dropped from the recorder but stays in held. A later Changed step still
          // compares the brick's address there with the one in the notice; it does not look into
          // the brick.
          replies.forget(who);
          break;
        case Op::BackForeign:
          handBack(&thread, ids[1], &foreign);
          break;
        case Op::Same:
          EXPECT_EQ(held.at(step.who).brick, held.at(step.cube).brick);
          break;
        case Op::Set:
          (*held.at(step.who).brick)[0] = step.value;
          break;
        case Op::First:
          EXPECT_EQ((*held.at(step.who).brick)[0], step.value);
          break;
        case Op::Bricks:
          // Hand-backs are queued while BricksInMemory is a direct call, so without draining first
          // the count could be taken before the data thread has handled them.
          ASSERT_TRUE(drain(&thread));
          EXPECT_EQ(thread.BricksInMemory(), (int) step.value);
          break;
        case Op::Listen:
          thread.AddChangeListener();
          break;
        case Op::Changed:
          // Waits for the count first and then drains and counts again, so that a surplus notice
          // coming late is caught too. The value is a count from 1, hence the index one lower:
          // on(Op::Changed, 1, 2) looks at notice 1.
          ASSERT_TRUE(replies.waitForChanges((size_t) step.value));
          EXPECT_EQ(replies.change((size_t) step.value - 1).brick, held.at(step.who).brick);
          // The scenario with a listener writes to cube 1 alone, so that id is fixed here. A
          // scenario announcing changes of cube 2 would need the id taken from the step.
          EXPECT_EQ(replies.change((size_t) step.value - 1).cubeId, ids[1]);
          ASSERT_TRUE(drain(&thread));
          EXPECT_EQ(replies.changes(), (size_t) step.value) << "one notice per listener";
          break;
        case Op::BackChanged: {
          // Here the value is an index from 0, unlike the count in Changed: the first notice is
          // awaited with the value 1 and handed back with the value 0.
          Replies::Reply notice = replies.change((size_t) step.value);
          handBack(&thread, notice.cubeId, notice.brick);
          break;
        }
      }
      // An ASSERT written in this body returns by itself; this stops the scenario as well when a
      // function called by a step has recorded a fatal failure.
      if (HasFatalFailure()) return;
    }
    // A scenario has to hand back every brick it got, notices included, or this last count is not
    // 0.
    ASSERT_TRUE(drain(&thread));
    EXPECT_EQ(thread.BricksInMemory(), 0);
    // The borrowed cube is declared after the thread and so is destroyed before it. Taking it out
    // of the thread first keeps the rule that a registered cube stays open.
    thread.RemoveCube(ids[2]);
    EXPECT_TRUE(borrowed.isOpen()) << "a borrowed cube stays with its owner";
  }

  INSTANTIATE_TEST_SUITE_P(Scenarios, CubeDataThreadScenario, ::testing::ValuesIn(scenarios),
                           [](const ::testing::TestParamInfo<Scenario> &info) {
                             std::string name;
                             for (const char *c = info.param.name; *c; c++) {
                               // isalnum is undefined for negative values other than EOF, and a
                               // plain char may be negative, hence the cast. Test names may not
                               // hold spaces or colons: "bricks of different cubes" becomes
                               // "bricksofdifferentcubes".
                               if (isalnum((unsigned char) *c)) name += *c;
                             }
                             return name;
                           });
}


// --- Direct calls ------------------------------------------------------------

TEST_F(CubeDataThreadTest, RegistersFindsAndRemovesCubes) {
  CubeDataThread thread;
  Cube borrowed;
  borrowed.open(dir.file("b.cub"));

  int owned = thread.AddCube(dir.file("a.cub"));
  int first = thread.AddCube(&borrowed);
  // Registering the same pointer twice is allowed and gives a second id. Both ids lead to one
  // cube, and each is removed on its own.
  int second = thread.AddCube(&borrowed);
  EXPECT_EQ(owned, 1);
  EXPECT_EQ(first, 2);
  EXPECT_EQ(second, 3);
  EXPECT_EQ(thread.FindCubeId(&borrowed), first) << "the lowest id of a cube";
  EXPECT_EQ(thread.GetCube(first), &borrowed);
  EXPECT_TRUE(thread.GetCube(owned)->isReadWrite()) << "opened rw when it can be";
  EXPECT_EQ(thread.FindCubeId(thread.GetCube(owned)), owned);

  // Never registered, so looking it up has to fail by pointer, whatever state the cube is in.
  Cube stranger;
  expectError([&] { thread.FindCubeId(&stranger); }, iException::ProgrammerError,
              "Cube does not exist in this CubeDataThread");
  expectError([&] { thread.GetCube(9); }, iException::ProgrammerError, "Invalid Cube ID [9]");
  expectError([&] { thread.RemoveCube(9); }, iException::ProgrammerError,
              "CubeDataThread::RemoveCube failed because cube ID [9] not found");

  // A cube with a brick in the list cannot go.
  Replies replies(&thread);
  char me;
  // The brick that comes is kept for a moment, so that the owned cube is in use when its removal
  // is tried. The refused removal must leave the cube registered, as the hand-back and the second
  // removal below still need it.
  request(&thread, false, owned, 1, 1, 2, 2, 1, &me);
  std::optional<Replies::Reply> reply = replies.waitFor(&me);
  ASSERT_TRUE(reply.has_value());
  expectError([&] { thread.RemoveCube(owned); }, iException::ProgrammerError,
              "CubeDataThread::RemoveCube failed cube ID [1] has requested Bricks");
  handBack(&thread, owned, reply->brick);
  // RemoveCube is called directly and could overtake the queued hand-back. Once the queue is
  // drained the brick is gone and the same removal that was refused above succeeds.
  ASSERT_TRUE(drain(&thread));
  EXPECT_EQ(thread.BricksInMemory(), 0);
  thread.RemoveCube(owned);
  // Takes away one of the two registrations of the borrowed cube. The other has to go on working,
  // which the lookup below shows by still finding the first id.
  thread.RemoveCube(second);
  expectError([&] { thread.GetCube(owned); }, iException::ProgrammerError,
              "Invalid Cube ID [1]");
  EXPECT_EQ(thread.FindCubeId(&borrowed), first);

  // Ids are never given out again.
  EXPECT_EQ(thread.AddCube(dir.file("a.cub")), 4);
  EXPECT_TRUE(borrowed.isOpen());
}

TEST_F(CubeDataThreadTest, GroundMapsOfRegisteredCubes) {
  OrvaTest::writeMapCube(dir.file("map.cub"), 20, 10, 1, OrvaTest::degreeMapping(10.0, 50.0),
                         [](int s, int l, int) { return s + 100.0 * l; });
  CubeDataThread thread;
  int map = thread.AddCube(dir.file("map.cub"));
  int plain = thread.AddCube(dir.file("a.cub"));

  // The caller owns the map it is given, so it goes into a smart pointer at once and is freed even
  // when an assertion below ends the test.
  std::unique_ptr<UniversalGroundMap> ground(thread.GetUniversalGroundMap(map));
  ASSERT_NE(nullptr, ground->GetProjection());
  // The expected place fits pixels of one degree starting at longitude 10 and latitude 50, with
  // pixel centres at whole numbers: longitude 11 is one degree in, 0.5 + 1 = 1.5, and latitude 45
  // is five degrees down, 0.5 + 5 = 5.5.
  ASSERT_TRUE(ground->SetUniversalGround(45.0, 11.0));
  EXPECT_NEAR(1.5, ground->Sample(), 1e-9);
  EXPECT_NEAR(5.5, ground->Line(), 1e-9);

  // a.cub is given no mapping, so neither a camera nor a projection can be made for it. The
  // message is required at position 0, so it has to come first in the text and not merely
  // somewhere in it.
  std::string errors = errorsOf([&] { delete thread.GetUniversalGroundMap(plain); });
  EXPECT_EQ(0u, errors.find("**CAMERA ERROR** Could not create camera or projection for [" +
                            thread.GetCube(plain)->getFilename() + "]")) << errors;
  expectError([&] { thread.GetUniversalGroundMap(9); }, iException::ProgrammerError,
              "Invalid Cube ID [9]");
}

TEST_F(CubeDataThreadTest, AddCubeByName) {
  readOnlyOnlyCube(dir.file("ro.cub"));

  struct Case {
    const char *file;
    bool mustOpenReadWrite;
    bool readOnly;           // opened read-only
    bool fails;              // or fails (with this error, when given)
    std::string error;
  };
  // Bytes are counted from 1 in StartByte, so pixels starting at 2049 leave 2048 bytes for the
  // label. A label space of 2049 bytes reaches one byte too far, which rules out writing the label
  // but not reading the cube.
  const std::string roError = "The label space of [ro.cub] is [2049] bytes, which reaches into "
                              "the pixel data at StartByte [2049]; unable to open it with "
                              "read/write access";
  const std::vector<Case> cases = {
    {"a.cub", false, false, false, ""},
    {"a.cub", true, false, false, ""},
    {"ro.cub", false, true, false, ""},
    {"ro.cub", true, false, true, roError},
    {"none.cub", false, false, true, ""},
  };
  CubeDataThread thread;
  // Counts the successful cases alone: of the five, three succeed and must get the ids 1, 2 and 3,
  // with the failed open between the last success and the end taking none.
  int expectedId = 1;
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.file) + (c.mustOpenReadWrite ? " rw" : ""));
    if (c.fails) {
      std::string errors = errorsOf([&] { thread.AddCube(dir.file(c.file), c.mustOpenReadWrite); });
      EXPECT_FALSE(errors.empty());
      EXPECT_NE(errors.find(c.error), std::string::npos) << errors;
      continue;
    }
    // Leaves an error pending before the cube is added. When the thread falls back to opening
    // read-only, the error list is expected to be empty afterwards, so neither this error nor that
    // of the failed attempt may remain.
    iException::Message(iException::UserError, "an earlier error", "test", 1);
    int id = thread.AddCube(dir.file(c.file), c.mustOpenReadWrite);
    EXPECT_EQ(id, expectedId++) << "failures take no id";
    EXPECT_EQ(thread.GetCube(id)->isReadOnly(), c.readOnly);
    if (c.readOnly) {
      EXPECT_EQ(iException::Errors(), "") << "the failed rw open is forgotten";
    }
    // The list is shared by the cases of the loop, and for a cube opened read/write nothing above
    // requires it to be empty, so it is emptied here for the next case.
    iException::Clear();
  }
}

TEST_F(CubeDataThreadTest, BricksHoldTheFixturePixels) {
  copyFile(sourceDir() + "/test/fixtures/cube/attached_msb.cub", dir.file("msb.cub"));
  std::vector<uint64_t> expected = fixtureValues("attached_msb.values");   // 4 x 3 x 2
  CubeDataThread thread;
  Replies replies(&thread);
  int id = thread.AddCube(dir.file("msb.cub"));
  struct Case { int s1, l1, s2, l2, band; };
  char who[3];
  // A whole band, the inside of the other band, and a single pixel at the end of a line. Together
  // they show mistakes in the band offset, in the line length and at the edge.
  const std::vector<Case> cases = {{1, 1, 4, 3, 1}, {2, 2, 3, 3, 2}, {4, 1, 4, 1, 2}};
  for (size_t n = 0; n < cases.size(); n++) {
    const Case &c = cases[n];
    request(&thread, false, id, c.s1, c.l1, c.s2, c.l2, c.band, &who[n]);
    std::optional<Replies::Reply> reply = replies.waitFor(&who[n]);
    ASSERT_TRUE(reply.has_value());
    const Brick &brick = *reply->brick;
    ASSERT_EQ(brick.size(), (c.s2 - c.s1 + 1) * (c.l2 - c.l1 + 1));
    for (int i = 0; i < brick.size(); i++) {
      size_t index = (brick.Band(i) - 1) * 12 + (brick.Line(i) - 1) * 4 + (brick.Sample(i) - 1);
      EXPECT_EQ(bitsOf(brick[i]), expected[index]) << "pixel " << i << " of case " << n;
    }
    handBack(&thread, id, reply->brick);
  }
  ASSERT_TRUE(drain(&thread));
  EXPECT_EQ(thread.BricksInMemory(), 0);

  // And the values of the cube made here, read by numpy.
  int mine = thread.AddCube(dir.file("a.cub"));
  // The first address was already used by a case above, so its old reply is cleared before it
  // serves as a requester again.
  replies.forget(&who[0]);
  request(&thread, false, mine, 2, 3, 5, 7, 2, &who[0]);
  std::optional<Replies::Reply> reply = replies.waitFor(&who[0]);
  ASSERT_TRUE(reply.has_value());
  std::vector<double> numpy = numpyPixels(dir.file("a.cub"), "2 3 7 2 5");
  ASSERT_EQ((int) numpy.size(), reply->brick->size());
  for (int i = 0; i < reply->brick->size(); i++) EXPECT_EQ((*reply->brick)[i], numpy[i]);
  handBack(&thread, mine, reply->brick);
}


// --- Errors of queued calls ---------------------------------------------------

TEST_F(CubeDataThreadTest, QueuedCallErrorsGoToStandardError) {
  CubeDataThread thread;
  Replies replies(&thread);
  int id = thread.AddCube(dir.file("a.cub"));
  Cube readOnly;
  // Registered by pointer, so it stays as opened here and a write brick of it can be handed out
  // but not written back.
  readOnly.open(dir.file("b.cub"), "r");
  int ro = thread.AddCube(&readOnly);

  char bad, good, writer, after;
  std::string errors;
  {
    // Standard error goes to a file within this block. The text is fetched before the block ends
    // and kept outside it, so the checks below report to the usual place.
    StderrToFile capture(dir.file("stderr.txt"));
    request(&thread, false, 99, 1, 1, 1, 1, 1, &bad);
    // The same requester asks through the other slot with another unknown id, so the two messages
    // can be told apart and a single look at this address shows that neither request was answered.
    request(&thread, true, 98, 1, 1, 1, 1, 1, &bad);
    request(&thread, false, id, 1, 1, 1, 1, 1, &good);
    std::optional<Replies::Reply> reply = replies.waitFor(&good);
    ASSERT_TRUE(reply.has_value()) << "the thread goes on serving";
    handBack(&thread, id, reply->brick);

    // A write into a read-only cube fails on hand-back and releases the brick.
    request(&thread, true, ro, 1, 1, 2, 1, 1, &writer);
    std::optional<Replies::Reply> written = replies.waitFor(&writer);
    ASSERT_TRUE(written.has_value());
    handBack(&thread, ro, written->brick);
    // Asks for exactly the area whose write-back has just failed. If the failure had kept the
    // lock, this write would wait for a hand-back that cannot come again.
    request(&thread, true, ro, 1, 1, 2, 1, 1, &after);
    std::optional<Replies::Reply> next = replies.waitFor(&after);
    ASSERT_TRUE(next.has_value()) << "the area is not held for ever";
    handBack(&thread, ro, next->brick);
    // The second hand-back fails to write as well, and its message must be out before the captured
    // text is read.
    ASSERT_TRUE(drain(&thread));
    errors = capture.text();
  }
  EXPECT_FALSE(replies.peek(&bad).has_value());
  EXPECT_NE(errors.find("cube ID [99] is not a valid cube ID"), std::string::npos) << errors;
  EXPECT_NE(errors.find("cube ID [98] is not a valid cube ID"), std::string::npos) << errors;
  EXPECT_NE(errors.find("is opened read-only"), std::string::npos) << errors;
  EXPECT_EQ(thread.BricksInMemory(), 0);
  EXPECT_EQ(iException::Errors(), "");
}


// --- Life cycle ----------------------------------------------------------------

TEST_F(CubeDataThreadTest, DestructionEndsTheThread) {
  // Destroyed at once, before its event loop may have begun.
  for (int i = 0; i < 20; i++) {
    // Nothing happens between construction and destruction, so the destructor can meet the thread
    // at any point of its start. Repeating it gives several chances to hit an unlucky moment; a
    // hang would show as a test that does not end.
    CubeDataThread thread;
  }

  // Destroyed while a request waits for a brick that is never handed back,
  // and with a cube it opened and bricks in memory.
  Cube borrowed;
  // Declared outside the block, so the cube is still open when the thread that borrows it is
  // destroyed.
  borrowed.open(dir.file("b.cub"));
  {
    CubeDataThread thread;
    Replies replies(&thread);
    int id = thread.AddCube(dir.file("a.cub"));
    thread.AddCube(&borrowed);
    char writer, reader;
    request(&thread, true, id, 1, 1, 2, 1, 1, &writer);
    ASSERT_TRUE(replies.waitFor(&writer).has_value());
    request(&thread, false, id, 1, 1, 2, 1, 1, &reader);
    // Once the queue is drained the read has been looked at and put aside, so the thread is
    // destroyed with a waiting request and not merely with an unread one. The write brick is left
    // with its requester on purpose.
    ASSERT_TRUE(drain(&thread));
    EXPECT_FALSE(replies.peek(&reader).has_value());
  }
  EXPECT_TRUE(borrowed.isOpen());
}


// --- Order -----------------------------------------------------------------------

TEST_F(CubeDataThreadTest, OneRequestersOverlappingWritesLandInTheOrderAsked) {
  // Three rounds of four writes of two overlapping lines each, asked all at
  // once by one requester, with a read of the whole band after the sixth:
  // each write fills its brick with its own number (from 1).
  const int ns = 6, nl = 5;
  makeBsqCube(dir.file("o.cub"), ns, nl, 1, [](int, int, int) { return 0.0; });
  struct Asked {
    bool write;
    int s2, l1, l2;
  };
  std::vector<Asked> asked;
  for (int k = 0; k < 12; k++) {
    asked.push_back(Asked{true, 3 + k / 4, 1 + k % 4, 2 + k % 4});
    // The read takes index 6 in the list and moves the later writes up by one: the write made for
    // k = 6 is request 7 and fills its brick with 8.
    if (k == 5) asked.push_back(Asked{false, ns, 1, nl});
  }

  // What the cube holds after the requests asked before each one.
  std::vector<std::vector<double>> after(1, std::vector<double>(ns * nl, 0.0));
  for (size_t k = 0; k < asked.size(); k++) {
    // Each entry starts as a copy of the one before, so after[k] is the state just before request
    // k and there is one entry more than there are requests. A read adds an unchanged copy to keep
    // the indexes in step.
    after.push_back(after.back());
    if (!asked[k].write) continue;
    for (int l = asked[k].l1; l <= asked[k].l2; l++) {
      for (int s = 1; s <= asked[k].s2; s++) after.back()[(l - 1) * ns + s - 1] = k + 1.0;
    }
  }

  // Kept outside the block because the thread has to be destroyed, and its cube closed, before the
  // file is read again, while the recorded order is compared after that.
  std::vector<int> order;
  {
    CubeDataThread thread;
    Replies replies(&thread);
    int id = thread.AddCube(dir.file("o.cub"), true);
    char me;
    // Everything is asked before the first reply is taken, so the requests pile up behind the
    // first write. All of them lie in one band and therefore overlap, which lets one at a time be
    // answered.
    for (const Asked &a : asked) request(&thread, a.write, id, 1, a.l1, a.s2, a.l2, 1, &me);

    for (size_t n = 0; n < asked.size(); n++) {
      std::optional<Replies::Reply> reply = replies.take(&me);
      ASSERT_TRUE(reply.has_value()) << "no reply after " << n;
      Brick &brick = *reply->brick;
      // Stays -1 when no request fits the reply; that value then goes into the recorded order and
      // fails the comparison at the end.
      int which = -1;   // the request the reply's area and kind belong to
      for (size_t k = 0; k < asked.size(); k++) {
        if (asked[k].write == reply->write && brick.Line(0) == asked[k].l1 &&
            brick.Sample(brick.size() - 1) == asked[k].s2 &&
            brick.Line(brick.size() - 1) == asked[k].l2) {
          which = (int) k;
        }
      }
      order.push_back(which);
      if (reply->write) {
        for (int i = 0; i < brick.size(); i++) brick[i] = which + 1.0;
      }
      else if (which != -1) {
        // The read covers the whole band, so its buffer and the expected state have the same
        // layout and can be compared as they are. Its state holds the six writes asked before it.
        EXPECT_EQ(std::vector<double>(brick.DoubleBuffer(), brick.DoubleBuffer() + brick.size()),
                  after[which]) << "the read sees the writes asked before it, and no other";
      }
      handBack(&thread, id, reply->brick);
    }
    ASSERT_TRUE(drain(&thread));
    EXPECT_EQ(thread.BricksInMemory(), 0);
  }

  std::vector<int> inOrder;
  for (size_t k = 0; k < asked.size(); k++) inOrder.push_back((int) k);
  EXPECT_EQ(order, inOrder);

  // The thread closed its cube: the file holds, at every pixel, the last write asked there.
  Cube cube;
  // A cube opened anew sees what reached the disk, not what the thread's own cube object may have
  // kept in its buffers.
  cube.open(dir.file("o.cub"), "r");
  Brick all(cube, ns, nl, 1);
  all.SetBasePosition(1, 1, 1);
  cube.read(all);
  EXPECT_EQ(std::vector<double>(all.DoubleBuffer(), all.DoubleBuffer() + all.size()),
            after.back());
}


// --- Holding while asking ----------------------------------------------------------

namespace {

  // A move of requesters that hold bricks while they ask for more. Requests are
  // numbered from 0 in the order asked; cube 1 is a.cub (6 x 8 x 2, owned), cube 2
  // is b.cub (6 x 8 x 1, borrowed).
  struct Move {
    // The kind comes first because the helpers below set it by position with Move m{kind}; the
    // other fields are then set by name.
    enum Kind { Read, Write, Answer, Waits, Back } kind;
    int n = 0;             // Answer, Waits, Back: the request's number
    int who = 0, cube = 1, s1 = 1, l1 = 1, s2 = 1, l2 = 1, band = 1;
  };

  Move asks(Move::Kind kind, int who, int cube, int l1, int l2, int band = 1) {
    // Areas here are whole lines, samples 1 to 6, as just the lines, the band and the cube matter
    // to these cases.
    Move m{kind};
    m.who = who; m.cube = cube; m.s1 = 1; m.l1 = l1; m.s2 = 6; m.l2 = l2; m.band = band;
    return m;
  }
  Move rd(int who, int cube, int l1, int l2, int band = 1) {
    return asks(Move::Read, who, cube, l1, l2, band);
  }
  Move wr(int who, int cube, int l1, int l2) {
    return asks(Move::Write, who, cube, l1, l2);
  }
  Move answer(int n) { Move m{Move::Answer}; m.n = n; return m; }
  Move waits(int n) { Move m{Move::Waits}; m.n = n; return m; }
  Move back(int n) { Move m{Move::Back}; m.n = n; return m; }

  struct HoldCase {
    const char *name;
    std::vector<Move> moves;
  };

  // The numbers count rd and wr entries and skip the other moves. In the second case the write is
  // request 1 and the second read is request 2, which is answered first: a waiting write of
  // another requester holds nothing and so does not stop a read. The write has to wait until both
  // reads are back, which is why waits(1) appears again after back(0).
  const std::vector<HoldCase> holdCases = {
    // One cube.
    {"one requester's read of its held write's area waits for its hand back", {
      wr(0, 1, 1, 2), answer(0), rd(0, 1, 1, 4), waits(1), back(0), answer(1), back(1)}},
    {"a holder's second read of its lines while another's write waits", {
      rd(0, 1, 1, 4), answer(0), wr(1, 1, 3, 6), waits(1), rd(0, 1, 1, 4), answer(2),
      back(0), waits(1), back(2), answer(1), back(1)}},
    {"a holder's read of other lines of the band while another's write waits", {
      rd(0, 1, 1, 4), answer(0), wr(1, 1, 3, 6), waits(1), rd(0, 1, 7, 8), answer(2),
      back(0), back(2), answer(1), back(1)}},
    {"a holder's read of the other band while another's write waits", {
      rd(0, 1, 1, 4), answer(0), wr(1, 1, 3, 6), waits(1), rd(0, 1, 1, 4, 2), answer(2),
      back(2), back(0), answer(1), back(1)}},
    {"a newcomer's read while another's write waits for a holder", {
      rd(0, 1, 1, 2), answer(0), wr(1, 1, 1, 8), waits(1), rd(2, 1, 5, 6), answer(2),
      back(2), back(0), answer(1), back(1)}},
    {"two holders read each other's lines while a third's write waits", {
      rd(0, 1, 1, 2), answer(0), rd(1, 1, 5, 6), answer(1), wr(2, 1, 1, 8), waits(2),
      rd(0, 1, 5, 6), answer(3), rd(1, 1, 1, 2), answer(4), back(0), back(1), waits(2),
      back(3), back(4), answer(2), back(2)}},
    {"one requester's read waits behind its own write that waits for its read", {
      rd(0, 1, 1, 2), answer(0), wr(0, 1, 1, 5), waits(1), rd(0, 1, 5, 5), waits(2),
      back(0), answer(1), waits(2), back(1), answer(2), back(2)}},
    {"one requester's writes land in turn while another's read waits for them", {
      wr(0, 1, 1, 2), answer(0), wr(0, 1, 2, 3), wr(0, 1, 3, 4), rd(1, 1, 1, 4), waits(1),
      waits(2), waits(3), back(0), answer(1), waits(2), waits(3), back(1), answer(2),
      waits(3), back(2), answer(3), back(3)}},
    // Two cubes.
    {"a holder of both cubes hands one back while writes of both wait", {
      rd(0, 1, 1, 2), answer(0), rd(0, 2, 1, 2), answer(1), wr(1, 1, 1, 4), waits(2),
      wr(1, 2, 1, 4), waits(3), back(0), answer(2), back(2), back(1), answer(3), back(3)}},
    {"a holder of one cube reads the other whose write went ahead of another", {
      rd(0, 2, 1, 2), answer(0), rd(1, 1, 1, 2), answer(1), wr(2, 1, 1, 4), waits(2),
      wr(2, 2, 3, 6), waits(3), back(1), answer(2), rd(0, 1, 2, 3), waits(4), back(2),
      answer(4), back(4), back(0), answer(3), back(3)}},
    {"writes of two cubes wait for holders that hand back in the order the writes came", {
      rd(0, 1, 1, 2), answer(0), rd(1, 2, 1, 2), answer(1), wr(2, 1, 1, 4), waits(2),
      wr(2, 2, 1, 4), waits(3), back(0), answer(2), waits(3), back(1), answer(3), back(3),
      back(2)}},
  };

  void PrintTo(const HoldCase &c, std::ostream *os) {
    *os << c.name;
  }

  class CubeDataThreadHold : public CubeDataThreadTest,
                             public ::testing::WithParamInterface<HoldCase> {};

  //! Index of pixel (s, l, b) in a band-sequential 6 x 8 cube's values.
  size_t at(int s, int l, int b) {
    return ((size_t) (b - 1) * 8 + (l - 1)) * 6 + (s - 1);
  }

  // Opens the file by itself, so it tells what is on the disk. The tests call it before a thread
  // has the cube and after every writer has closed it; in between, pixels may still be held in
  // another cube object's buffers. The band count has to be that of the file.
  std::vector<double> valuesOf(const std::string &file, int bands) {
    Cube cube;
    cube.open(file, "r");
    Brick all(cube, 6, 8, bands);
    all.SetBasePosition(1, 1, 1);
    cube.read(all);
    return std::vector<double>(all.DoubleBuffer(), all.DoubleBuffer() + all.size());
  }

  TEST_P(CubeDataThreadHold, EveryRequestTheLocksAllowIsAnswered) {
    const HoldCase &c = GetParam();
    // What each cube file holds by now: the writes handed back so far.
    std::map<int, std::vector<double>> file = {{1, valuesOf(dir.file("a.cub"), 2)},
                                               {2, valuesOf(dir.file("b.cub"), 1)}};
    Cube borrowed;
    borrowed.open(dir.file("b.cub"), "rw");
    {
      CubeDataThread thread;
      Replies replies(&thread);
      std::map<int, int> ids = {{1, thread.AddCube(dir.file("a.cub"))},
                                {2, thread.AddCube(&borrowed)}};
      int marker = thread.AddCube(dir.file("c.cub"));
      char requesters[3], markerRequester;
      std::vector<Move> asked;
      std::map<int, Replies::Reply> held;

      // A requester may have several requests open here, so its address does not say which one a
      // reply answers; cube, kind and the first and last pixel of the brick do. The move is
      // captured by value because the returned function outlives the parameter. Two open requests
      // of one requester with the same area and kind could not be told apart.
      auto replyTo = [&](const Move &m) {
        return [&, m](const Replies::Reply &r) {
          const Brick &b = *r.brick;
          int last = b.size() - 1;
          return r.cubeId == ids.at(m.cube) && r.write == (m.kind == Move::Write) &&
                 b.Sample(0) == m.s1 && b.Line(0) == m.l1 && b.Band(0) == m.band &&
                 b.Sample(last) == m.s2 && b.Line(last) == m.l2 && b.Band(last) == m.band;
        };
      };

      for (size_t k = 0; k < c.moves.size(); k++) {
        const Move &move = c.moves[k];
        SCOPED_TRACE("move " + std::to_string(k) + ", request " + std::to_string(move.n));
        switch (move.kind) {
          case Move::Read:
          case Move::Write:
            request(&thread, move.kind == Move::Write, ids.at(move.cube), move.s1, move.l1,
                    move.s2, move.l2, move.band, &requesters[move.who]);
            // The position in this list is the request's number, so a request must be added for
            // each one sent and in the same order.
            asked.push_back(move);
            break;
          case Move::Answer: {
            const Move &m = asked.at(move.n);
            std::optional<Replies::Reply> reply = replies.take(&requesters[m.who], replyTo(m));
            ASSERT_TRUE(reply.has_value()) << "not answered";
            Brick &b = *reply->brick;
            // Compared before a write brick is filled: a brick for writing must also start with
            // the file's pixels, including the writes handed back earlier. What another requester
            // holds and has not handed back is not in them.
            for (int i = 0; i < b.size(); i++) {
              ASSERT_EQ(b[i], file.at(m.cube).at(at(b.Sample(i), b.Line(i), b.Band(i))))
                  << "pixel " << i << ": the brick holds what the file holds";
            }
            if (m.kind == Move::Write) {
              // Request 1 fills its pixel 3 with 2003. The numbers here stay below the original
              // pixels, which start at 10101, and a brick has at most 48 pixels, so each value
              // names its request and pixel.
              for (int i = 0; i < b.size(); i++) b[i] = 1000.0 * (move.n + 1) + i;
            }
            held[move.n] = *reply;
            break;
          }
          case Move::Waits: {
            // Another cube's request is answered after the waiting one was looked at.
            request(&thread, false, marker, 1, 1, 1, 1, 1, &markerRequester);
            std::optional<Replies::Reply> reply = replies.take(&markerRequester);
            ASSERT_TRUE(reply.has_value()) << "another cube waited";
            handBack(&thread, marker, reply->brick);
            const Move &m = asked.at(move.n);
            EXPECT_FALSE(replies.has(&requesters[m.who], replyTo(m))) << "did not wait";
            break;
          }
          case Move::Back: {
            const Move &m = asked.at(move.n);
            const Replies::Reply &r = held.at(move.n);
            // The expected file is updated while the brick is still held. After the hand-back the
            // thread may free the brick or pass it on, and its pixels may not be read from here
            // any more.
            if (m.kind == Move::Write) {
              const Brick &b = *r.brick;
              for (int i = 0; i < b.size(); i++) {
                file.at(m.cube).at(at(b.Sample(i), b.Line(i), b.Band(i))) = b[i];
              }
            }
            handBack(&thread, r.cubeId, r.brick);
            held.erase(move.n);
            break;
          }
        }
        if (HasFatalFailure()) return;
      }
      ASSERT_TRUE(drain(&thread));
      EXPECT_EQ(thread.BricksInMemory(), 0);
    }
    // Closed after the thread has ended, since a registered cube must stay open, and before the
    // file is read, so that pixels kept in the cube's buffers are written out.
    borrowed.close();
    // Every requester's last write asked is what each file holds.
    EXPECT_EQ(valuesOf(dir.file("a.cub"), 2), file.at(1));
    EXPECT_EQ(valuesOf(dir.file("b.cub"), 1), file.at(2));
  }

  INSTANTIATE_TEST_SUITE_P(Cases, CubeDataThreadHold, ::testing::ValuesIn(holdCases),
                           [](const ::testing::TestParamInfo<HoldCase> &info) {
                             std::string name;
                             for (const char *c = info.param.name; *c; c++) {
                               if (isalnum((unsigned char) *c)) name += *c;
                             }
                             return name;
                           });
}


// --- Stress ----------------------------------------------------------------------

TEST_F(CubeDataThreadTest, FourRequestersIncrementOneBand) {
  const int ns = 12, nl = 10, rounds = 60;
  // Starts at 0 so that each pixel ends as the plain sum of what was added to it. These are small
  // whole numbers, at most 60 x (1 + 2 + 3 + 4) = 600 at a pixel, so the sums are exact and can be
  // compared without a tolerance.
  makeBsqCube(dir.file("s.cub"), ns, nl, 1, [](int, int, int) { return 0.0; });
  std::vector<double> increments(ns * nl, 0.0);
  // Requesters count failures instead of asserting, because an ASSERT in their function would end
  // that function alone. The test thread checks the count after joining them.
  std::atomic<int> failures(0);
  {
    CubeDataThread thread;
    Replies replies(&thread);
    int id = thread.AddCube(dir.file("s.cub"), true);

    // Each requester keeps its own table, so they need no lock among themselves; the tables are
    // added up after the join.
    std::vector<std::vector<double>> added(4, std::vector<double>(ns * nl, 0.0));
    std::vector<std::thread> requesters;
    for (int r = 0; r < 4; r++) {
      requesters.emplace_back([&, r] {
        // Fixed seeds make every run ask for the same areas. The order in which the four threads
        // get their bricks still differs from run to run.
        std::mt19937 random(1234 + r);
        char me;
        for (int round = 0; round < rounds; round++) {
          // The remainder is taken over the samples left from s1 on, so s2 never passes the edge:
          // s1 = 12 gives a remainder by 1, which is 0. The line range is simply cut off at the
          // last line.
          int s1 = 1 + random() % ns, s2 = s1 + random() % (ns - s1 + 1);
          int l1 = 1 + random() % nl, l2 = l1 + random() % 3;
          if (l2 > nl) l2 = nl;
          // Random areas seldom agree exactly. This common one, asked for about a quarter of the
          // time, brings about readers that share one brick.
          if (random() % 4 == 0) { s1 = 1; s2 = 4; l1 = l2 = 1; }   // frequent exact areas
          bool write = random() % 2 == 0;
          request(&thread, write, id, s1, l1, s2, l2, 1, &me);
          std::optional<Replies::Reply> reply = replies.waitFor(&me);
          if (!reply) {
            failures++;
            return;
          }
          // The same address asks again in the next round, so the old reply is cleared to keep it
          // from being taken for the new one.
          replies.forget(&me);
          Brick *brick = reply->brick;
          for (int i = 0; i < brick->size(); i++) {
            if (write) {
              // Reading, adding and handing back is one step as far as the band is concerned, as
              // long as the write hold lasts. If two writers held overlapping bricks at once, one
              // would write back old values over the other's and the sums at the end would come
              // out too low.
              double by = 1 + r;
              (*brick)[i] += by;
              added[r][(brick->Line(i) - 1) * ns + brick->Sample(i) - 1] += by;
            }
            else if ((*brick)[i] < 0) {
              failures++;
            }
          }
          handBack(&thread, id, brick);
        }
      });
    }
    for (std::thread &t : requesters) t.join();
    ASSERT_EQ(failures.load(), 0);
    ASSERT_TRUE(drain(&thread));
    EXPECT_EQ(thread.BricksInMemory(), 0);
    for (int r = 0; r < 4; r++) {
      for (int i = 0; i < ns * nl; i++) increments[i] += added[r][i];
    }
  }
  // The owned cube is closed with the thread; numpy reads what reached the file.
  std::vector<double> file = numpyPixels(dir.file("s.cub"));
  ASSERT_EQ(file.size(), increments.size());
  EXPECT_EQ(file, increments);
}


TEST_F(CubeDataThreadTest, ReadersAskingWhileTheyHoldAndWritersAllFinish) {
  // Two readers each hold a brick while they ask for a second one; two writers
  // add to the band meanwhile. While a reader holds its first brick nobody can
  // write the band, so both its bricks agree wherever they share pixels.
  const int ns = 8, nl = 6, rounds = 60;
  makeBsqCube(dir.file("h.cub"), ns, nl, 1, [](int, int, int) { return 0.0; });
  std::vector<double> total(ns * nl, 0.0);
  std::atomic<int> unanswered(0), disagreeing(0);
  {
    CubeDataThread thread;
    Replies replies(&thread);
    int id = thread.AddCube(dir.file("h.cub"), true);
    std::vector<std::vector<double>> added(2, std::vector<double>(ns * nl, 0.0));
    // The generator is passed by reference so that each call moves it on; with a copy a requester
    // would get the same area again and again. Areas have at most 3 lines and end at the edges of
    // the band.
    auto area = [&](std::mt19937 &random, int &s1, int &l1, int &s2, int &l2) {
      s1 = 1 + random() % ns;
      s2 = s1 + random() % (ns - s1 + 1);
      l1 = 1 + random() % nl;
      l2 = std::min(nl, l1 + (int) (random() % 3));
    };

    std::vector<std::thread> requesters;
    for (int r = 0; r < 4; r++) {
      requesters.emplace_back([&, r] {
        std::mt19937 random(99 + r);
        char me;
        // Requesters 0 and 1 read, 2 and 3 write. A writer adds its own number, 2 or 3, and uses
        // row r - 2 of the two tables.
        bool writer = r >= 2;
        for (int round = 0; round < rounds; round++) {
          int s1, l1, s2, l2;
          area(random, s1, l1, s2, l2);
          request(&thread, writer, id, s1, l1, s2, l2, 1, &me);
          std::optional<Replies::Reply> first = replies.take(&me);
          if (!first) {
            unanswered++;
            return;
          }
          Brick *brick = first->brick;
          if (writer) {
            for (int i = 0; i < brick->size(); i++) {
              (*brick)[i] += r;
              added[r - 2][(brick->Line(i) - 1) * ns + brick->Sample(i) - 1] += r;
            }
            handBack(&thread, id, brick);
            continue;
          }
          area(random, s1, l1, s2, l2);
          // Asked while the first brick is still held. A writer may by now be waiting for that
          // brick; if this read waited behind the writer, neither could go on. It must be answered
          // all the same, as the writer holds nothing yet.
          request(&thread, false, id, s1, l1, s2, l2, 1, &me);
          std::optional<Replies::Reply> second = replies.take(&me);
          if (!second) {
            unanswered++;
            return;
          }
          // Compares the two bricks wherever they share a pixel. With at most 3 lines of 8 samples
          // each, that is no more than 24 x 24 pairs per round.
          for (int i = 0; i < second->brick->size(); i++) {
            for (int j = 0; j < brick->size(); j++) {
              if (brick->Sample(j) == second->brick->Sample(i) &&
                  brick->Line(j) == second->brick->Line(i) &&
                  (*brick)[j] != (*second->brick)[i]) {
                disagreeing++;
              }
            }
          }
          handBack(&thread, id, second->brick);
          handBack(&thread, id, brick);
        }
      });
    }
    for (std::thread &t : requesters) t.join();
    // Ends the test here when a requester gave up: it left with a brick still held or a request
    // open, so the counts below would tell nothing more.
    ASSERT_EQ(unanswered.load(), 0);
    EXPECT_EQ(disagreeing.load(), 0);
    ASSERT_TRUE(drain(&thread));
    EXPECT_EQ(thread.BricksInMemory(), 0);
    for (int w = 0; w < 2; w++) {
      for (int i = 0; i < ns * nl; i++) total[i] += added[w][i];
    }
  }
  Cube cube;
  cube.open(dir.file("h.cub"), "r");
  Brick all(cube, ns, nl, 1);
  all.SetBasePosition(1, 1, 1);
  cube.read(all);
  EXPECT_EQ(std::vector<double>(all.DoubleBuffer(), all.DoubleBuffer() + all.size()), total)
      << "every write reached the file";
}


// --- Changing a cube the thread reads ----------------------------------------------

TEST_F(CubeDataThreadTest, ReopensHeldBetweenReadsLeaveEveryBrickRight) {
  // A tiled cube of two tiles, registered by pointer as a viewer registers its
  // cube; one thread reads bricks of it while this one reopens it again and again.
  const int ns = 700, nl = 300, rounds = 200;
  makeCube(dir.file("big.cub"), ns, nl, 1, where, Real, Cube::Tile);
  Cube cube;
  cube.open(dir.file("big.cub"), "r");
  CubeDataThread thread;
  Replies replies(&thread);
  int id = thread.AddCube(&cube);

  // Tells the loop below when to stop. It is atomic because one thread sets it while the other
  // reads it.
  std::atomic<bool> reading(true);
  std::atomic<int> wrong(0), unanswered(0);
  std::thread reader([&] {
    std::mt19937 random(77);
    char me;
    for (int round = 0; round < rounds; round++) {
      int s1 = 1 + random() % ns, s2 = s1 + random() % (ns - s1 + 1);
      int l1 = 1 + random() % nl, l2 = std::min(nl, l1 + (int) (random() % 4));
      request(&thread, false, id, s1, l1, s2, l2, 1, &me);
      std::optional<Replies::Reply> reply = replies.waitFor(&me);
      if (!reply) {
        unanswered++;
        break;
      }
      replies.forget(&me);
      const Brick &brick = *reply->brick;
      // The shape is checked first, and the loop then stops at the first wrong pixel, so a brick
      // counts as wrong once at most.
      bool right = brick.size() == (s2 - s1 + 1) * (l2 - l1 + 1) && brick.Sample(0) == s1 &&
                   brick.Line(0) == l1;
      for (int i = 0; right && i < brick.size(); i++) {
        right = brick[i] == where(brick.Sample(i), brick.Line(i), 1);
      }
      if (!right) wrong++;
      handBack(&thread, id, reply->brick);
    }
    // Reached after the break as well, so the loop that reopens the cube ends even when a reply
    // did not come.
    reading = false;
  });

  int reopens = 0;
  do {
    // The reopening runs while the data thread is kept from using the cube; done directly, it
    // could close the file in the middle of a read. Even turns open it read/write and odd turns
    // read-only. The loop tests its condition at the end, so there is at least one reopening.
    thread.RunWhileHeld([&] { cube.reopen(reopens % 2 ? "r" : "rw"); });
    reopens++;
  } while (reading);
  reader.join();

  EXPECT_EQ(unanswered.load(), 0);
  EXPECT_EQ(wrong.load(), 0) << "of " << rounds << " bricks, with " << reopens << " reopens";
  ASSERT_TRUE(drain(&thread));
  EXPECT_EQ(thread.BricksInMemory(), 0);
  EXPECT_TRUE(cube.isOpen());

  // Errors of the work reach the caller; the thread serves on.
  expectError([&] { thread.RunWhileHeld([&] { Cube().reopen("r"); }); },
              iException::ProgrammerError,
              "Cube has not been opened yet. The filename to re-open is unknown");
  char after;
  request(&thread, false, id, 1, 1, 2, 1, 1, &after);
  std::optional<Replies::Reply> reply = replies.waitFor(&after);
  ASSERT_TRUE(reply.has_value());
  EXPECT_EQ((*reply->brick)[1], where(2, 1, 1));
  handBack(&thread, id, reply->brick);
  ASSERT_TRUE(drain(&thread));

  // Asked on the data thread itself, the work runs at once.
  bool ran = false;
  // The call blocks until the function has run on the thread of its receiver, so the flag may be
  // read right after it without a lock. Qt needs the receiver to live on another thread than the
  // caller for this kind of call; otherwise it would wait for itself.
  QMetaObject::invokeMethod(&thread, [&] { thread.RunWhileHeld([&] { ran = true; }); },
                            Qt::BlockingQueuedConnection);
  EXPECT_TRUE(ran);
  thread.RemoveCube(id);
}


// --- Random sequences against a model of the locks ---------------------------------

namespace {

  /**
   * A requester on a thread of its own, as a viewer is: it posts its requests and hand-backs
   * from there, and the replies to it (and, as a listener, the change notices) are queued to
   * it there.
   */
  class Party {
    public:
      // The object has no parent, because Qt does not move an object with a parent to another
      // thread. Once it lives on the party's thread, signals emitted on the data thread reach the
      // functions connected with it as queued calls. It is deleted there too, when the thread
      // finishes. The connections are made before the thread starts, so nothing is delivered until
      // all are in place.
      Party(CubeDataThread *data, bool listens) : m_data(data), m_object(new QObject) {
        m_object->moveToThread(&m_thread);
        QObject::connect(&m_thread, &QThread::finished, m_object, &QObject::deleteLater);
        QObject::connect(data, &CubeDataThread::ReadReady, m_object,
                         [this](void *r, int id, const Brick *b) {
                           // The signal goes to all parties, so each one keeps just the replies
                           // that carry its own address, which is what ask() passes as the caller.
                           if (r == this) add(m_replies, {r, id, const_cast<Brick *>(b), false});
                         });
        QObject::connect(data, &CubeDataThread::ReadWriteReady, m_object,
                         [this](void *r, int id, Brick *b) {
                           if (r == this) add(m_replies, {r, id, b, true});
                         });
        // Every registered listener has to hand back each notice, so the number of listening
        // parties must be that of the AddChangeListener calls. The test makes one call and lets
        // party 0 listen.
        if (listens) {
          QObject::connect(data, &CubeDataThread::BrickChanged, m_object,
                           [this](int id, const Brick *b) {
                             add(m_notices, {nullptr, id, const_cast<Brick *>(b), false});
                           });
        }
        m_thread.start();
      }

      ~Party() {
        m_thread.quit();
        // Destroying a QThread that still runs ends the program anyway; waiting a minute first
        // gives it the chance to stop properly.
        if (!m_thread.wait(60000)) std::abort();   // stopped rather than hanging
      }

      //! Asks from the party's thread; false when that thread did not get to it in time.
      bool ask(bool write, int cubeId, int s1, int l1, int s2, int l2, int band) {
        // True means that the request has been posted from the party's thread, not that it has
        // been answered. Values are captured by copy because the work runs on another thread.
        return onThread([=] { request(m_data, write, cubeId, s1, l1, s2, l2, band, this); });
      }

      bool giveBack(int cubeId, const Brick *brick) {
        return onThread([=] { handBack(m_data, cubeId, brick); });
      }

      //! Waits until everything queued to the party before this call has reached it.
      bool settle() { return drain(m_object); }

      std::vector<Replies::Reply> takeReplies() { return take(m_replies); }
      std::vector<Replies::Reply> takeNotices() { return take(m_notices); }

    private:
      // Waits until the work has run, so calls made one after the other on different parties reach
      // the data thread in that same order. The model depends on this, as it is told of the moves
      // in the order the test makes them.
      bool onThread(const std::function<void()> &work) {
        QMetaObject::invokeMethod(m_object, work, Qt::QueuedConnection);
        return drain(m_object);
      }

      // Runs on the party's thread while take() runs on the test's thread, so both lock the same
      // mutex.
      void add(std::vector<Replies::Reply> &list, const Replies::Reply &reply) {
        std::lock_guard<std::mutex> lock(m_mutex);
        list.push_back(reply);
      }

      std::vector<Replies::Reply> take(std::vector<Replies::Reply> &list) {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<Replies::Reply> taken;
        // The swap leaves the list empty, so each reply is handed to the test once and the next
        // look sees just what came since.
        taken.swap(list);
        return taken;
      }

      CubeDataThread *m_data;
      QThread m_thread;
      QObject *m_object;   // lives on m_thread, deleted as it ends
      std::mutex m_mutex;
      std::vector<Replies::Reply> m_replies, m_notices;
  };

  //! An area of one band of cube 1 (a.cub, 6 x 8 x 2) or cube 2 (b.cub, 6 x 8 x 1).
  struct Area {
    int cube, s1, l1, s2, l2, band;
  };

  // The cube counts as well as the numbers, since the same lines and samples may be asked of both
  // cubes at once.
  bool sameArea(const Area &a, const Area &b) {
    return a.cube == b.cube && a.s1 == b.s1 && a.l1 == b.l1 && a.s2 == b.s2 && a.l2 == b.l2 &&
           a.band == b.band;
  }

  //! Whether a brick of area m stands in the way of a request of area r: an end of m lies in
  //! r's range on some axis (so every two areas of one band meet).
  bool meets(const Area &m, const Area &r) {
    auto in = [](int v, int lo, int hi) { return v >= lo && v <= hi; };
    return m.cube == r.cube &&
           (in(m.s1, r.s1, r.s2) || in(m.s2, r.s1, r.s2) || in(m.l1, r.l1, r.l2) ||
            in(m.l2, r.l1, r.l2) || in(m.band, r.band, r.band));
  }

  std::string describe(bool write, const Area &a) {
    std::ostringstream out;
    // Gives lines such as "write cube 1 s1-3 l2-2 b1", enough to write a failing run down as a
    // fixed case.
    out << (write ? "write" : "read") << " cube " << a.cube << " s" << a.s1 << "-" << a.s2
        << " l" << a.l1 << "-" << a.l2 << " b" << a.band;
    return out.str();
  }

  /**
   * What the thread must do, from the holds alone: a read is answered unless a brick that meets
   * it is held for writing, a write unless a brick that meets it is held at all, and neither
   * before an earlier request of the same requester of an area that meets it either way; the
   * waiting requests are looked at in the order asked. The files hold what was handed back.
   */
  struct LockModel {
    struct Asked {
      int who;
      bool write;
      Area area;
      // A request moves from Waiting to Held in serve() and from Held to Done in back(), and never
      // the other way.
      enum { Waiting, Held, Done } state = Waiting;
      std::vector<double> values;   // the file's values when answered
      Brick *brick = nullptr;       // as it came
      int cubeId = 0;
    };
    struct Notice {
      Area area;
      // An index rather than a pointer, because the list of requests grows and may move its
      // elements.
      int of;                       // the request whose written brick it announces
      bool held = true;
      bool seen = false;
    };

    std::map<int, std::vector<double>> file;
    std::vector<Asked> asked;
    std::vector<Notice> notices;
    bool listening = false;
    std::vector<int> answered;      // request numbers answered since the last look

    // A listener's hold counts like that of a reader: it stops writes but not reads. A request is
    // compared with every hold, its own requester's included, so a requester can be kept waiting
    // by a brick it holds itself.
    bool holdMeets(const Area &r, bool write) const {
      for (const Asked &a : asked) {
        if (a.state == Asked::Held && (write || a.write) && meets(a.area, r)) return true;
      }
      for (const Notice &n : notices) {
        if (n.held && write && meets(n.area, r)) return true;
      }
      return false;
    }

    bool allows(size_t k) const {
      const Asked &r = asked[k];
      // Looks at earlier requests of the same requester that still wait, and compares the areas
      // both ways because meets() is not symmetric. Waiting requests of other requesters are
      // passed over, since they hold nothing.
      for (size_t j = 0; j < k; j++) {
        const Asked &e = asked[j];
        if (e.state == Asked::Waiting && e.who == r.who &&
            (meets(e.area, r.area) || meets(r.area, e.area))) {
          return false;
        }
      }
      return !holdMeets(r.area, r.write);
    }

    std::vector<double> valuesOf(const Area &a) const {
      std::vector<double> v;
      for (int l = a.l1; l <= a.l2; l++) {
        for (int s = a.s1; s <= a.s2; s++) v.push_back(file.at(a.cube).at(at(s, l, a.band)));
      }
      return v;
    }

    void serve() {
      // Goes through the list until a whole pass answers nothing, so every request still waiting
      // afterwards is one that the rules hold up.
      for (bool more = true; more;) {
        more = false;
        for (size_t k = 0; k < asked.size(); k++) {
          if (asked[k].state != Asked::Waiting || !allows(k)) continue;
          asked[k].state = Asked::Held;
          // Copied at the moment of answering. The brick is compared with this later, when other
          // writes may already have changed the expected file.
          asked[k].values = valuesOf(asked[k].area);
          answered.push_back((int) k);
          more = true;
        }
      }
    }

    void ask(int who, bool write, const Area &area) {
      Asked a;
      a.who = who;
      a.write = write;
      a.area = area;
      asked.push_back(a);
      serve();
    }

    void back(int k) {
      Asked &a = asked[k];
      a.state = Asked::Done;
      if (a.write) {
        const Brick &b = *a.brick;
        for (int i = 0; i < b.size(); i++) {
          // The order here is that of the thread: the pixels reach the file first, then the notice
          // takes its hold, and the waiting requests are looked at last. Those answered now see
          // the new values, and a write that overlaps the brick still waits for the listener.
          file.at(a.area.cube).at(at(b.Sample(i), b.Line(i), b.Band(i))) = b[i];
        }
        if (listening) notices.push_back(Notice{a.area, k});
      }
      serve();
    }

    void backNotice(size_t n) {
      notices[n].held = false;
      serve();
    }

    // A waiting request counts as unfinished too, so this turns true just when every request was
    // answered and handed back and no notice is held.
    bool idle() const {
      for (const Asked &a : asked) {
        if (a.state != Asked::Done) return false;
      }
      for (const Notice &n : notices) {
        if (n.held) return false;
      }
      return true;
    }
  };

  class CubeDataThreadRandom : public CubeDataThreadTest,
                               public ::testing::WithParamInterface<unsigned> {};

  TEST_P(CubeDataThreadRandom, AnswersWhatTheLocksAllowWithTheFilesValues) {
    const unsigned seed = GetParam();
    std::mt19937 random(seed);
    // Gives 0 to n - 1; n must be at least 1, as the remainder by 0 is undefined.
    auto below = [&](int n) { return (int) (random() % (unsigned) n); };

    LockModel model;
    model.file = {{1, valuesOf(dir.file("a.cub"), 2)}, {2, valuesOf(dir.file("b.cub"), 1)}};
    // The seed also picks the setting: odd seeds have a listener, and the remainder by 3 gives one
    // to three requesters. Seed 1 means two requesters and a listener, seed 6 one requester and
    // none.
    model.listening = seed % 2 == 1;
    const int parties = 1 + (int) (seed % 3);
    std::ostringstream history;   // the moves so far, to make a case of a failure

    Cube borrowed;
    borrowed.open(dir.file("b.cub"), "rw");
    {
      CubeDataThread thread;
      std::map<int, int> ids = {{1, thread.AddCube(dir.file("a.cub"))},
                                {2, thread.AddCube(&borrowed)}};
      if (model.listening) thread.AddChangeListener();
      std::vector<std::unique_ptr<Party>> party;
      for (int p = 0; p < parties; p++) {
        party.emplace_back(new Party(&thread, model.listening && p == 0));
      }

      // Compares what came since the last look with what the model answered meanwhile, and
      // fills the write bricks that came with numbers of their own.
      auto look = [&]() -> bool {
        // The data thread is drained first and the parties after it. Replies are queued to the
        // parties while the data thread works, so settling them earlier could miss some and report
        // answered requests as missing.
        if (!drain(&thread)) {
          ADD_FAILURE() << "the data thread hangs after\n" << history.str();
          return false;
        }
        for (std::unique_ptr<Party> &p : party) {
          if (!p->settle()) {
            ADD_FAILURE() << "a requester's thread hangs";
            return false;
          }
        }
        for (int p = 0; p < parties; p++) {
          std::vector<int> expected;
          for (int k : model.answered) {
            if (model.asked[k].who == p) expected.push_back(k);
          }
          for (const Replies::Reply &r : party[p]->takeReplies()) {
            const Brick &b = *r.brick;
            int last = b.size() - 1;
            // The area is read from the first and last pixel of the brick. The cube stays 0 when
            // the id belongs to neither cube, and then no request matches.
            Area got{0, b.Sample(0), b.Line(0), b.Sample(last), b.Line(last), b.Band(0)};
            for (auto &id : ids) {
              if (id.second == r.cubeId) got.cube = id.first;
            }
            // Replies are matched by kind and area and not by position. A reply that fits no
            // expected request means the thread answered something the model still keeps waiting.
            auto match = std::find_if(expected.begin(), expected.end(), [&](int k) {
              return model.asked[k].write == r.write && sameArea(model.asked[k].area, got);
            });
            if (match == expected.end()) {
              ADD_FAILURE() << "requester " << p << " got a " << describe(r.write, got)
                            << " the locks do not allow, after\n" << history.str();
              return false;
            }
            LockModel::Asked &a = model.asked[*match];
            expected.erase(match);
            a.brick = r.brick;
            a.cubeId = r.cubeId;
            // Checked before the brick is filled below. The expected values are those the model
            // noted on answering, so a brick read too early or too late shows here.
            if (std::vector<double>(b.DoubleBuffer(), b.DoubleBuffer() + b.size()) != a.values) {
              ADD_FAILURE() << "the brick of request " << &a - &model.asked[0]
                            << " does not hold the file's values, after\n" << history.str();
              return false;
            }
            if (r.write) {
              // The request at index 4 fills its pixel 2 with 5002. Areas have at most 18 pixels,
              // far fewer than 1000, so two writes never use the same number and a wrong pixel
              // names the write it came from.
              for (int i = 0; i < r.brick->size(); i++) {
                (*r.brick)[i] = 1000.0 * (&a - &model.asked[0] + 1) + i;
              }
            }
          }
          if (!expected.empty()) {
            ADD_FAILURE() << "request " << expected[0] << " of requester " << p
                          << " is not answered, after\n" << history.str();
            return false;
          }
        }
        model.answered.clear();

        if (model.listening) {
          std::vector<Replies::Reply> came = party[0]->takeNotices();
          for (const Replies::Reply &r : came) {
            // Notices have to come in the order the written bricks were handed back, so each one
            // is held against the first the model has not seen yet, by the brick's address and the
            // cube id.
            auto unseen = std::find_if(model.notices.begin(), model.notices.end(),
                                       [](const LockModel::Notice &n) { return !n.seen; });
            if (unseen == model.notices.end() || r.brick != model.asked[unseen->of].brick ||
                r.cubeId != model.asked[unseen->of].cubeId) {
              ADD_FAILURE() << "a change notice nobody wrote, after\n" << history.str();
              return false;
            }
            unseen->seen = true;
          }
          for (const LockModel::Notice &n : model.notices) {
            if (!n.seen) {
              ADD_FAILURE() << "a written brick is not announced, after\n" << history.str();
              return false;
            }
          }
        }
        return true;
      };

      // Hands back one of the holds, request k or (k < 0) notice -k - 1.
      auto giveBack = [&](int k) -> bool {
        if (k >= 0) {
          LockModel::Asked &a = model.asked[k];
          history << "  back(" << k << ")\n";
          // The model goes first because it copies the pixels out of the brick. Once the brick has
          // been handed back, the thread may free it.
          model.back(k);
          return party[a.who]->giveBack(a.cubeId, a.brick);
        }
        size_t n = (size_t) (-k - 1);
        const LockModel::Asked &a = model.asked[model.notices[n].of];
        history << "  the listener hands back the notice of " << model.notices[n].of << "\n";
        model.backNotice(n);
        return party[0]->giveBack(a.cubeId, a.brick);
      };

      auto holds = [&] {
        std::vector<int> held;
        for (size_t k = 0; k < model.asked.size(); k++) {
          if (model.asked[k].state == LockModel::Asked::Held) held.push_back((int) k);
        }
        for (size_t n = 0; n < model.notices.size(); n++) {
          // Notices are coded as negative numbers so that one list can hold both kinds: notice 0
          // becomes -1 and notice 2 becomes -3, which giveBack turns round again with -k - 1.
          if (model.notices[n].held) held.push_back(-(int) n - 1);
        }
        return held;
      };

      const int batches = 40;
      for (int round = 0; round < batches; round++) {
        // A few moves at once, so that some come while others wait.
        int moves = 1 + below(3);
        // Taken once, before the moves of the batch. A request the model answers during the batch
        // is not in it, as its brick is filled in by look() at the end of the round and could not
        // be handed back before that.
        std::vector<int> held = holds();
        for (int m = 0; m < moves; m++) {
          if (!held.empty() && below(100) < 45) {
            int pick = below((int) held.size());
            int k = held[pick];
            // Removed from the list so that the same hold is not handed back twice within a batch.
            held.erase(held.begin() + pick);
            ASSERT_TRUE(giveBack(k)) << "a requester's thread hangs";
            continue;
          }
          int who = below(parties);
          bool write = below(2) == 0;
          Area area;
          if (!model.asked.empty() && below(4) == 0) {
            // One request in four or so repeats an earlier area exactly. Chance alone would seldom
            // do so, and readers share a brick for equal areas only.
            area = model.asked[below((int) model.asked.size())].area;   // an area asked before
          }
          else {
            area.cube = 1 + below(2);
            area.band = area.cube == 1 ? 1 + below(2) : 1;
            area.s1 = 1 + below(6);
            // The range shrinks with the first sample, so the area stays within 6 samples: s1 = 6
            // leaves below(1), which is 0. The second band is chosen for cube 1 alone, as cube 2
            // has just one.
            area.s2 = area.s1 + below(7 - area.s1);
            area.l1 = 1 + below(8);
            area.l2 = std::min(8, area.l1 + below(3));
          }
          history << "  " << model.asked.size() << ": requester " << who << " asks "
                  << describe(write, area) << "\n";
          model.ask(who, write, area);
          ASSERT_TRUE(party[who]->ask(write, ids.at(area.cube), area.s1, area.l1, area.s2,
                                      area.l2, area.band)) << "a requester's thread hangs";
        }
        ASSERT_TRUE(look());
      }

      // Everything held goes back, in a random order, until nothing waits.
      for (int round = 0; !model.idle(); round++) {
        // Handing back everything that is held lets further requests be answered, so the rounds
        // come to an end. The limit turns a model that makes no progress into a failure instead of
        // an endless loop.
        ASSERT_LT(round, 200) << "requests still wait with nothing held";
        std::vector<int> held = holds();
        std::shuffle(held.begin(), held.end(), random);
        for (int k : held) ASSERT_TRUE(giveBack(k));
        ASSERT_TRUE(look());
      }
      ASSERT_TRUE(drain(&thread));
      EXPECT_EQ(thread.BricksInMemory(), 0);
      party.clear();
    }
    // The thread is gone by now, so its own cube is closed already. The borrowed one is closed
    // here, before the files are read.
    borrowed.close();
    // Every pixel holds the last write handed back there, in the order the requesters asked.
    EXPECT_EQ(valuesOf(dir.file("a.cub"), 2), model.file.at(1)) << history.str();
    EXPECT_EQ(valuesOf(dir.file("b.cub"), 1), model.file.at(2)) << history.str();
  }

  // Listening depends on the seed by 2 and the number of requesters on the seed by 3, so any six
  // seeds in a row cover all six settings; twenty seeds run each of them at least three times.
  INSTANTIATE_TEST_SUITE_P(Seeds, CubeDataThreadRandom,
                           ::testing::Values(1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u, 11u, 12u,
                                             13u, 14u, 15u, 16u, 17u, 18u, 19u, 20u));
}
