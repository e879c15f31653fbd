// The independent cube viewport: clicks and drags (zoom in and out, the
// 4-pixel threshold, zero width, Ctrl stretches, Ctrl+Shift pans, double
// clicks ignored), tracking and its "n/a" and "busy" reports, following
// another viewport, resetting the known global stretch, the global stretch
// of a changed whole-band brick (pairs recomputed with numpy, 65536 bins),
// colour display, and a screenshot of two synchronised viewports.
#include <cfloat>
#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QScrollBar>
#include <QSignalSpy>

#include "Cube.h"
#include "CubeDataThread.h"
#include "CubeDataThreadTestSupport.h"
#include "GuiTestSupport.h"
#include "iException.h"
#include "IndependentCubeViewport.h"
#include "OrvaTestSupport.h"
#include "SpecialPixel.h"
#include "StretchTestSupport.h"
#include "StretchTool.h"
#include "ViewerShellTestSupport.h"
#include "ViewportBuffer.h"

using namespace Orva;
using namespace ShellTest;
using namespace StretchTest;

namespace {
  //! The cube position at the centre pixel of a viewport.
  QPointF centre(CubeViewport &v) {
    // The halves are integer divisions, so a viewport of 200 x 150 is read at pixel (100, 75).
    // viewportToCube writes the position into s and l.
    double s, l;
    v.viewportToCube(v.viewport()->width() / 2, v.viewport()->height() / 2, s, l);
    return QPointF(s, l);
  }

  // Gives each test its own 120 x 90 cube of three bands, opened read-only, and a shown viewport
  // on it. Tests that write bricks stand outside this fixture, because they need a cube opened for
  // writing and a data thread of their own.
  class IndependentViewportTest : public ::testing::Test {
    protected:
      void SetUp() override {
        GuiTest::application();
        iException::Clear();
        file = gradientCube(dir.file("ind.cub"), 120, 90, 3);
        cube.open(file, "r");
        vp.reset(new IndependentCubeViewport(&cube, nullptr));
        ViewportTest::sizeTo(vp.get(), 200, 150);
        vp->show();
        // A fatal failure here makes gtest skip the test body, so tests start with a filled
        // buffer.
        ASSERT_TRUE(loaded(vp.get()));
      }

      void TearDown() override {
        // The viewport holds a pointer to the cube, so it goes first. The error list is cleared
        // after it, so that nothing reported up to then reaches the next test.
        vp.reset();
        iException::Clear();
      }

      //! Back to scale 1 about the cube's middle, loaded.
      void reset() {
        vp->setScale(1.0, 60.0, 45.0);
        // A fatal assertion in a helper returns from the helper alone; the calling test records
        // the failure and runs on.
        ASSERT_TRUE(loaded(vp.get()));
      }

      QWidget *area() { return vp->viewport(); }

      OrvaTest::TempDir dir;
      std::string file;
      Cube cube;
      // Declared after the cube, so that it would also be destroyed before it.
      std::unique_ptr<IndependentCubeViewport> vp;
  };
}

TEST_F(IndependentViewportTest, ClicksAndDragsZoom) {
  struct Case {
    const char *name;
    std::vector<Step> steps;
    double factor;       // new scale / old scale; 1 for no zoom
    QPoint centredOn;    // the viewport pixel whose cube point becomes the centre
  };
  // Both end pixels of a drag count: 100 to 104 is 5 wide. The smaller ratio of viewport to
  // rectangle sets the zoom, so the whole rectangle stays in view: 5 x 5 gives min(40, 30) = 30,
  // and 10 x 30 with the right button gives 1 / min(20, 5) = 0.2.
  const Case cases[] = {
    {"left click", {press(110, 80), release(110, 80)}, 2.0, QPoint(110, 80)},
    {"right click", {press(90, 70, Qt::RightButton), release(90, 70, Qt::RightButton)},
     0.5, QPoint(90, 70)},
    {"drag of 4 x 40 only repaints", {press(20, 20), move(23, 59), release(23, 59)}, 1.0,
     QPoint()},
    {"drag of zero width only repaints", {press(30, 10), move(30, 50), release(30, 50)}, 1.0,
     QPoint()},
    {"drag of 5 x 5 zooms in", {press(100, 70), move(102, 72), release(104, 74)},
     std::min(200.0 / 5, 150.0 / 5), QPoint(102, 72)},
    {"right drag of 10 x 30 zooms out",
     {press(95, 60, Qt::RightButton), move(99, 79), release(104, 89, Qt::RightButton)},
     1.0 / std::min(200.0 / 10, 150.0 / 30), QPoint(100, 75)},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    reset();
    double s0, l0;
    // Taken before the steps, since a zoom changes which cube point lies under the pixel.
    vp->viewportToCube(c.centredOn.x(), c.centredOn.y(), s0, l0);
    QSignalSpy sync(vp.get(), SIGNAL(synchronize(IndependentCubeViewport *)));
    apply(area(), c.steps);
    // reset() left the scale at 1, so the new scale equals the factor itself.
    EXPECT_DOUBLE_EQ(vp->scale(), c.factor);
    EXPECT_EQ(sync.count(), 1);  // one per release
    EXPECT_FALSE(vp->banding());
    if (c.factor != 1.0) {
      // Within two viewport pixels (the base viewport rounds its scroll position).
      QPointF now = centre(*vp);
      // The tolerance is in cube pixels: 2 at scale 1 and above, 4 at scale 0.5 and 10 at scale
      // 0.2.
      EXPECT_NEAR(now.x(), s0, 2.0 / std::min(1.0, vp->scale()));
      EXPECT_NEAR(now.y(), l0, 2.0 / std::min(1.0, vp->scale()));
    }
  }
}

TEST_F(IndependentViewportTest, DoubleClickIsNotHandled) {
  reset();
  QMouseEvent event(QEvent::MouseButtonDblClick, QPointF(40, 40), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  // The filter is called directly, to see its return value. False tells Qt to pass the event on to
  // the watched widget.
  EXPECT_FALSE(vp->eventFilter(area(), &event));
  EXPECT_DOUBLE_EQ(vp->scale(), 1.0);
}

TEST_F(IndependentViewportTest, CtrlDragsStretchOrRestoreTheGlobalStretch) {
  reset();
  Stretch global = vp->grayStretch();
  // The release is kept for a second apply(), so that the rectangle can be checked while it is
  // still being drawn. It runs from the press to the latest move, 51 x 41 pixels here.
  apply(area(), {press(20, 20, Qt::LeftButton, Qt::ControlModifier),
                 move(50, 40, Qt::ControlModifier), move(70, 60, Qt::ControlModifier)});
  EXPECT_TRUE(vp->banding());
  EXPECT_EQ(vp->bandingRect(), QRect(QPoint(20, 20), QPoint(70, 60)));
  apply(area(), {release(70, 60, Qt::LeftButton, Qt::ControlModifier)});
  EXPECT_DOUBLE_EQ(vp->scale(), 1.0);  // no zoom
  // The expected pairs are computed apart from the viewport, from the gray buffer's values inside
  // the same rectangle, with 1024 bins.
  auto p = peerPairs(bufferValues(vp->grayBuffer(), QRect(QPoint(20, 20), QPoint(70, 60))),
                     1024);
  expectPairs(vp->grayStretch(), p.first, p.second);
  // If both stretches began at the same DN, the restoring drag below would prove nothing.
  EXPECT_NE(vp->grayStretch().Input(0), global.Input(0));

  // No move comes between press and release. The rectangle has no influence on the result with
  // this button.
  apply(area(), {press(20, 20, Qt::RightButton, Qt::ControlModifier),
                 release(60, 60, Qt::RightButton, Qt::ControlModifier)});
  expectPairs(vp->grayStretch(), global.Input(0), global.Input(1));
}

TEST_F(IndependentViewportTest, CtrlShiftDragPans) {
  // At scale 2 the cube covers 240 x 180 pixels, more than the 200 x 150 viewport, which leaves
  // room to scroll both ways.
  vp->setScale(2.0, 60.0, 45.0);
  ASSERT_TRUE(loaded(vp.get()));
  int h = vp->horizontalScrollBar()->value();
  int v = vp->verticalScrollBar()->value();
  QSignalSpy sync(vp.get(), SIGNAL(synchronize(IndependentCubeViewport *)));
  Qt::KeyboardModifiers both = Qt::ControlModifier | Qt::ShiftModifier;
  apply(area(), {press(100, 80, Qt::LeftButton, both), move(90, 75, both)});
  EXPECT_FALSE(vp->banding());
  // The press itself sends nothing, so the one signal belongs to the first move.
  EXPECT_EQ(sync.count(), 1);  // before the move
  apply(area(), {move(80, 70, both), release(80, 70, Qt::LeftButton, both)});
  // The scroll bars move against the pointer: from (100, 80) to (80, 70) they gain 20 and 10 over
  // the two moves together.
  EXPECT_EQ(vp->horizontalScrollBar()->value(), h + 20);
  EXPECT_EQ(vp->verticalScrollBar()->value(), v + 10);
  EXPECT_EQ(sync.count(), 3);  // two moves and the release
  EXPECT_DOUBLE_EQ(vp->scale(), 2.0);
}

TEST_F(IndependentViewportTest, Tracking) {
  reset();
  // trackingChanged is overloaded. This signature picks the one without latitude and longitude, so
  // the arguments 0, 1 and 2 are sample, line and DN.
  QSignalSpy tracked(vp.get(),
                     SIGNAL(trackingChanged(double, double, double, IndependentCubeViewport *)));
  QSignalSpy cant(vp.get(), SIGNAL(cantTrack(QString, IndependentCubeViewport *)));
  QRect r = vp->grayBuffer()->bufferXYRect();

  // Ten columns and seven rows inside the buffer area, clear of the outermost ones, which report
  // "n/a" below.
  apply(area(), {move(r.left() + 10, r.top() + 7)});
  ASSERT_EQ(tracked.count(), 1);
  double s = tracked[0][0].toDouble(), l = tracked[0][1].toDouble();
  // Adding 0.5 before the cast rounds to the nearest pixel: 12.6 becomes 13. The expected value
  // passes through float to lose the same precision as the DN, so the two can be compared exactly.
  EXPECT_EQ(tracked[0][2].toDouble(),
            (double) (float) ViewportTest::gradient((int) (s + 0.5), (int) (l + 0.5), 1));

  // The buffer area's outermost rows and columns, and points outside the cube.
  const QPoint edges[] = {QPoint(r.left(), r.top() + 5), QPoint(r.right(), r.top() + 5),
                          QPoint(r.left() + 5, r.top()), QPoint(r.left() + 5, r.bottom()),
                          QPoint(r.right() + 3, r.top() + 5)};
  for (const QPoint &p : edges) {
    // Packs the point into one number for the trace: (12, 30) reads 12030.
    SCOPED_TRACE(p.x() * 1000 + p.y());
    cant.clear();
    vp->track(p);
    ASSERT_EQ(cant.count(), 1);
    EXPECT_EQ(cant[0][0].toString(), "n/a");
  }

  // While the buffer loads.
  vp->setScale(3.0, 30.0, 30.0);
  // Loading may already be over by now, so "busy" is checked only if the buffer is still working.
  if (vp->grayBuffer()->working()) {
    cant.clear();
    vp->track(QPoint(50, 50));
    ASSERT_EQ(cant.count(), 1);
    EXPECT_EQ(cant[0][0].toString(), "busy");
  }
  ASSERT_TRUE(loaded(vp.get()));
}

TEST_F(IndependentViewportTest, FollowsAnotherViewport) {
  IndependentCubeViewport other(&cube, nullptr);
  ViewportTest::sizeTo(&other, 180, 120);
  other.show();
  ASSERT_TRUE(loaded(&other));
  // Connected in one direction: vp follows other, and other does not react to vp.
  QObject::connect(&other, SIGNAL(synchronize(IndependentCubeViewport *)),
                   vp.get(), SLOT(handleSynchronization(IndependentCubeViewport *)));

  struct Case {
    const char *name;
    double ours, theirs;
    bool visible;
  };
  const Case cases[] = {
    {"equal scales: re-centred", 2.0, 2.0, true},
    {"other scale: rescaled", 1.0, 3.0, true},
    {"hidden: ignored", 1.0, 3.0, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    vp->setVisible(true);
    vp->setScale(c.ours, 60.0, 45.0);
    other.setScale(c.theirs, 30.0, 20.0);
    ASSERT_TRUE(loaded(vp.get()) && loaded(&other));
    // Hidden only after both have loaded, so that the new scales are in place before the signal is
    // sent.
    vp->setVisible(c.visible);
    double s0, l0;
    other.viewportToCube(0, 0, s0, l0);
    // The centre is the corner's position plus half the viewport in cube pixels: at scale 3 a
    // width of 180 adds 180 * 0.5 / 3 = 30 samples.
    QPointF target(s0 + other.viewport()->width() * 0.5 / other.scale(),
                   l0 + other.viewport()->height() * 0.5 / other.scale());
    QPointF before = centre(*vp);
    // A Ctrl drag sends synchronize on release but leaves the scale and centre of other alone. A
    // plain click would double its scale and spoil the target.
    apply(other.viewport(), {press(1, 1, Qt::LeftButton, Qt::ControlModifier),
                             release(3, 3, Qt::LeftButton, Qt::ControlModifier)});
    QPointF now = centre(*vp);
    if (c.visible) {
      EXPECT_DOUBLE_EQ(vp->scale(), c.theirs);
      EXPECT_NEAR(now.x(), target.x(), 1.5 / vp->scale());
      EXPECT_NEAR(now.y(), target.y(), 1.5 / vp->scale());
    }
    else {
      EXPECT_DOUBLE_EQ(vp->scale(), c.ours);
      // Compared exactly, since an ignored signal must not move the viewport at all.
      EXPECT_EQ(now, before);
    }
  }
  vp->setVisible(true);
}

TEST_F(IndependentViewportTest, ResetKnownGlobalRecomputesTheGlobalStretch) {
  Stretch first = vp->grayStretch();
  // Replaces the current stretch but not the known global one, which the next call brings back.
  vp->stretchGray("1:0 2:255");
  vp->stretchKnownGlobal();
  expectPairs(vp->grayStretch(), first.Input(0), first.Input(1));
  // Forgotten: the next stretch set becomes the known global one.
  vp->resetKnownGlobal();
  ASSERT_TRUE(loaded(vp.get()));
  // Computed separately from the viewport's gray band, as the value that the reset must have
  // arrived at.
  auto whole = StretchTool::stretchBand(vp.get(), StretchTool::Gray);
  expectPairs(vp->grayStretch(), whole.Input(0), whole.Input(1));
  vp->stretchGray("3:0 4:255");
  vp->stretchKnownGlobal();
  expectPairs(vp->grayStretch(), whole.Input(0), whole.Input(1));
}

TEST_F(IndependentViewportTest, ColourDisplay) {
  vp->viewRGB(1, 2, 3);
  ASSERT_TRUE(loaded(vp.get()));
  reset();
  QSignalSpy cant(vp.get(), SIGNAL(cantTrack(QString, IndependentCubeViewport *)));
  apply(area(), {move(40, 40)});
  ASSERT_EQ(cant.count(), 1);
  EXPECT_EQ(cant[0][0].toString(), "n/a");

  // The rectangle stretch acts on the three bands.
  apply(area(), {press(20, 20, Qt::LeftButton, Qt::ControlModifier),
                 release(80, 70, Qt::LeftButton, Qt::ControlModifier)});
  QRect rect(QPoint(20, 20), QPoint(80, 70));
  // The buffers and the stretches are listed in the same order, so that index i means the same
  // band in both.
  ViewportBuffer *buffers[] = {vp->redBuffer(), vp->greenBuffer(), vp->blueBuffer()};
  Stretch stretches[] = {vp->redStretch(), vp->greenStretch(), vp->blueStretch()};
  for (int i = 0; i < 3; i++) {
    SCOPED_TRACE(i);
    // Each band is stretched from its own values, so the three expected pairs are computed
    // separately.
    auto p = peerPairs(bufferValues(buffers[i], rect), 1024);
    expectPairs(stretches[i], p.first, p.second);
  }
  // A global reset of the colours, and the restretch, reach the three bands.
  vp->resetKnownGlobal();
  ASSERT_TRUE(loaded(vp.get()));
  expectPairs(vp->blueStretch(), StretchTool::stretchBand(vp.get(), StretchTool::Blue).Input(0),
              StretchTool::stretchBand(vp.get(), StretchTool::Blue).Input(1));
}

TEST(IndependentViewportBrick, ChangedWholeBandGetsAGlobalStretchFromTheBrick) {
  GuiTest::application();
  iException::Clear();
  OrvaTest::TempDir dir;
  const int ns = 50, nl = 40;
  struct Case {
    const char *name;
    bool whole;
    double (*value)(int, int);
    bool noData;
  };
  // The ramp runs from 3.5 at (1, 1) to 950 at (50, 40). The partial case changes samples 1 to 25
  // only.
  const Case cases[] = {
    {"equal values", true, [](int, int) { return 42.0; }, true},
    {"a ramp", true, [](int s, int l) { return s * 3.0 + l * l * 0.5; }, false},
    {"part of the band", false, [](int s, int l) { return s * 1.0 + l; }, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::string file = gradientCube(dir.file(std::string(c.name) + ".cub"), ns, nl, 1);
    Cube cube;
    cube.open(file, "rw");
    CubeDataThread thread;
    int id = thread.AddCube(&cube);
    OrvaTest::Replies replies(&thread);
    {
      // The inner block ends the viewport's life while the thread and the cube it points to still
      // exist.
      IndependentCubeViewport v(&cube, &thread);
      ViewportTest::sizeTo(&v, 120, 100);
      v.show();
      ASSERT_TRUE(loaded(&v));
      Stretch before = v.grayStretch();

      int tag = 0;
      int es = c.whole ? ns : ns / 2;
      // The address of tag links this request to its reply.
      OrvaTest::request(&thread, true, id, 1, 1, es, nl, 1, &tag);
      auto reply = replies.waitFor(&tag);
      ASSERT_TRUE(reply.has_value());
      std::vector<double> written;
      for (int i = 0; i < reply->brick->size(); i++) {
        double value = c.value(reply->brick->Sample(i), reply->brick->Line(i));
        (*reply->brick)[i] = value;
        // Kept for the expected pairs, because the brick is handed back before they are computed.
        written.push_back(value);
      }
      OrvaTest::handBack(&thread, id, reply->brick);
      ASSERT_TRUE(replies.waitForChanges(1));
      // The viewport receives the change queued on this thread.
      ASSERT_TRUE(ViewportTest::waitUntil([&] {
        // A partial brick must change nothing, so there is no change to wait for: the condition
        // holds at once, and the processEvents() below delivers the queued signal before the
        // check.
        return !c.whole || v.grayStretch().Input(0) != before.Input(0);
      }));
      QCoreApplication::processEvents();
      if (!c.whole) {
        EXPECT_EQ(v.grayStretch().Input(0), before.Input(0));
      }
      else if (c.noData) {
        // With 42 everywhere the values have no spread, and the inputs end up at the limits of
        // double.
        EXPECT_EQ(v.grayStretch().Input(0), -DBL_MAX);
        EXPECT_EQ(v.grayStretch().Input(1), DBL_MAX);
      }
      else {
        // Whole-band bricks are binned into 65536 bins, where the rectangle stretches use 1024.
        auto p = peerPairs(written, 65536);
        expectPairs(v.grayStretch(), p.first, p.second);
        // It is the known global stretch now.
        v.stretchGray("1:0 2:255");
        v.stretchKnownGlobal();
        expectPairs(v.grayStretch(), p.first, p.second);
      }
      ASSERT_TRUE(loaded(&v));
    }
    // Lets the thread finish and the remaining queued events arrive before both it and the cube
    // are destroyed at the end of the pass.
    ASSERT_TRUE(OrvaTest::drain(&thread));
    QCoreApplication::processEvents();
  }
}

TEST(IndependentViewportShot, TwoSynchronisedViewports) {
  GuiTest::application();
  OrvaTest::TempDir dir;
  Cube cube;
  cube.open(gradientCube(dir.file("pair.cub"), 300, 200, 1), "r");
  QWidget frame;
  QHBoxLayout *layout = new QHBoxLayout(&frame);
  // The frame owns both viewports and is declared after the cube, so it deletes them while the
  // cube is still open.
  IndependentCubeViewport *left = new IndependentCubeViewport(&cube, nullptr, &frame);
  IndependentCubeViewport *right = new IndependentCubeViewport(&cube, nullptr, &frame);
  layout->addWidget(left);
  layout->addWidget(right);
  QObject::connect(left, SIGNAL(synchronize(IndependentCubeViewport *)),
                   right, SLOT(handleSynchronization(IndependentCubeViewport *)));
  frame.resize(640, 300);
  frame.show();
  ASSERT_TRUE(loaded(left) && loaded(right));
  apply(left->viewport(), {press(150, 140), release(150, 140)});
  // The click gives both viewports a new scale, so both must load again before the picture is
  // taken.
  ASSERT_TRUE(loaded(left) && loaded(right));
  EXPECT_DOUBLE_EQ(right->scale(), left->scale());
  QApplication::processEvents();
  GuiTest::screenshot(&frame, "IndependentCubeViewport_synchronised");
}
