// The exerciser's scenarios against a real data thread, its standard output
// compared with a trace written by hand.
#include <gtest/gtest.h>

#include <iostream>
#include <string>
#include <vector>

#include "Brick.h"
#include "CubeDataThread.h"
#include "CubeDataThreadTester.h"
#include "CubeDataThreadTestSupport.h"
#include "OrvaTestSupport.h"
#include "Preference.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"

using namespace Orva;
using namespace OrvaTest;

namespace {

  //! Standard output goes to a capture buffer while the object lives.
  class CaptureStdout {
    public:
      CaptureStdout() : m_saved(std::cout.rdbuf(&m_buffer)) {}
      // The destructor body runs before the members are destroyed, so std::cout has its old buffer
      // back before m_buffer goes away.
      ~CaptureStdout() { std::cout.rdbuf(m_saved); }
      CaptureBuffer &buffer() { return m_buffer; }
    private:
      // Must stay declared above m_saved: members are built in declaration order, and the
      // initializer of m_saved already installs this buffer in std::cout.
      CaptureBuffer m_buffer;
      std::streambuf *m_saved;
  };

  class CubeDataThreadTesterTest : public ::testing::Test {
    protected:
      void SetUp() override {
        ensureCoreApplication();
        PvlGroup &custom = Preference::Preferences().FindGroup("CubeCustomization");
        custom.AddKeyword(PvlKeyword("Format", "Attached"), PvlContainer::Replace);
      }
      TempDir dir;
  };
}


TEST_F(CubeDataThreadTesterTest, ScenariosPrintTheirTrace) {
  // Each value encodes its position: s = 2, l = 1 gives 12 here and 102 in b.cub. The change
  // scenario asks for sample 5, hence the wider first cube.
  makeBsqCube(dir.file("a.cub"), 5, 2, 1, [](int s, int l, int) { return s + 10.0 * l; });
  makeBsqCube(dir.file("b.cub"), 3, 2, 1, [](int s, int l, int) { return s + 100.0 * l; });
  const std::string expected =
      readFile(sourceDir() + "/test/fixtures/cubedatathread/scenarios.trace");

  // Where each scenario's output ends: before the next header, and the
  // conflicting writes before their deadlock is broken.
  std::vector<size_t> ends;
  // A newline must precede a match, so the very first header yields no end. Six later headers, the
  // deadlock line and the total length make the eight ends.
  for (size_t at = expected.find('\n'); at != std::string::npos;
       at = expected.find('\n', at + 1)) {
    if (expected.compare(at + 1, 15, "===============") == 0 ||
        expected.compare(at + 1, 31, "  Breaking Deadlock From Test 3") == 0) {
      ends.push_back(at + 1);
    }
  }
  ends.push_back(expected.size());
  ASSERT_EQ(ends.size(), 8u);

  CubeDataThread thread;
  int a = thread.AddCube(dir.file("a.cub"));
  int b = thread.AddCube(dir.file("b.cub"));
  CaptureStdout out;
  {
    CubeDataThreadTester tester(&thread);
    tester.Connect();

    // Waits until a scenario has printed all it should, its slots have
    // returned and its hand-backs have been served.
    size_t step = 0;
    // The order matters: a brick's values are printed before its hand-back is emitted, so the
    // tester's slots must finish before the data thread can be drained of what they queued.
    auto finished = [&]() {
      bool printed = out.buffer().waitForLength(ends[step]);
      step++;
      return printed && drain(&tester) && drain(&thread);
    };

    tester.ReadCubeTest(a);
    ASSERT_TRUE(finished());
    // The first reply is held and raises m_notifyDone again, so the second reply hands back both
    // bricks and nothing stays held for the next scenario.
    tester.ReadCubeTest2(a, b);
    ASSERT_TRUE(finished());
    tester.ReadCubeTest3(a);
    ASSERT_TRUE(finished());
    tester.WriteCubeTest(a);
    ASSERT_TRUE(finished());
    tester.WriteCubeTest2(a, b);
    ASSERT_TRUE(finished());
    tester.WriteCubeTest3(a);
    ASSERT_TRUE(finished());
    EXPECT_EQ(thread.BricksInMemory(), 1) << "the second write waits for the held brick";
    // Runs on the test's thread. The held reply has already raised m_notifyDone, so the second
    // write, once released, is handed back at once.
    tester.WriteCubeTest3BreakDeadlock();
    ASSERT_TRUE(finished());
    tester.NotifyChangeTest(a);
    ASSERT_TRUE(finished());
    EXPECT_EQ(thread.BricksInMemory(), 0);
    thread.RemoveChangeListener();
  }
  // Compared only after the inner scope has ended the tester's thread, so it can no longer add
  // output.
  EXPECT_EQ(out.buffer().text(), expected);
}


TEST_F(CubeDataThreadTesterTest, ValueListingsWrapAfterEverySixthValue) {
  // Thirteen values leave one on a third row. Twelve end exactly on a row, where the last-value
  // check must win over the wrap, or a blank indented line would follow.
  Brick thirteen(13, 1, 1, Real);
  thirteen.SetBasePosition(1, 1, 1);
  for (int i = 0; i < 13; i++) thirteen[i] = i + 1;
  thirteen[1] = 0.1234567;
  thirteen[2] = -1e20;
  Brick twelve(12, 1, 1, Real);
  twelve.SetBasePosition(1, 1, 1);
  for (int i = 0; i < 12; i++) twelve[i] = i + 1;

  CubeDataThread thread;
  CaptureStdout out;
  {
    // Not connected: its hand-backs reach nobody.
    CubeDataThreadTester tester(&thread);
    // Serves only as an address that differs from the tester's. ReadBrick stops at it before
    // printing data, while ReadWriteBrick ignores the requester and still writes.
    char other;
    tester.ReadBrick(&tester, 1, &thirteen);
    tester.ReadBrick(&other, 1, &thirteen);
    tester.ReadWriteBrick(&other, 1, &twelve);
    tester.BrickChanged(1, &thirteen);
  }
  EXPECT_EQ(twelve[0], 5.0);
  EXPECT_EQ(out.buffer().text(),
            "  CubeDataThreadTester::ReadBrick\n"
            "    Requester is me? Yes\n"
            "    Data:\n"
            "      1\t0.123457\t-1e+20\t4\t5\t6\n"
            "      7\t8\t9\t10\t11\t12\n"
            "      13\n"
            "\n"
            "  Notify done with this brick\n"
            "  CubeDataThreadTester::ReadBrick\n"
            "    Requester is me? No\n"
            "  CubeDataThreadTester::ReadWriteBrick\n"
            "    Changing Brick : Index 0 Becoming 5\n"
            "\n"
            "    Old Data:       1\t2\t3\t4\t5\t6\n"
            "      7\t8\t9\t10\t11\t12\n"
            "    New Data:       5\t2\t3\t4\t5\t6\n"
            "      7\t8\t9\t10\t11\t12\n"
            "\n"
            "  Notify done with this brick\n"
            "  CubeDataThreadTester::BrickChanged\n"
            "    Data:\n"
            "      1\t0.123457\t-1e+20\t4\t5\t6\n"
            "       7\t8\t9\t10\t11\t12\n"
            "       13\n");
}


// The destructor may overtake run(), which then sees m_stopping and skips exec(). Repeating varies
// the timing, and a failure would show as a test that never returns.
TEST_F(CubeDataThreadTesterTest, DestroyedBeforeItsLoopRuns) {
  CubeDataThread thread;
  for (int i = 0; i < 20; i++) {
    CubeDataThreadTester tester(&thread);
  }
  SUCCEED() << "no hang";
}
