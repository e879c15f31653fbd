// The viewport buffer: rows compared with plain cube reads, the action queue
// on pans, resizes and resets, fills cut short, views changed while the last
// rows of a load arrive, changed bricks while transforms wait, progress,
// errors, and the hand-back of every brick, also of those in flight when a
// buffer goes.
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QScrollBar>

#include "Brick.h"
#include "Cube.h"
#include "CubeDataThread.h"
#include "CubeDataThreadTestSupport.h"
#include "GuiTestSupport.h"
#include "iException.h"
#include "OrvaTestSupport.h"
#include "SpecialPixel.h"
#include "ViewportBuffer.h"
#include "ViewportBufferAction.h"
#include "ViewportTestSupport.h"

using namespace Orva;
using namespace ViewportTest;

namespace {

  class ViewportBufferTest : public ::testing::Test {
    protected:
      void SetUp() override {
        GuiTest::application();
        iException::Clear();
        path = dir.file("buffer.cub");
        OrvaTest::makeBsqCube(path, 1000, 500, 2, gradient);
        cube.open(path, "r");
      }

      //! A shown viewport of the test cube on the thread, loaded at the scale and centre.
      std::unique_ptr<TestViewport> loaded(int width, int height, double scale, double sample,
                                           double line, CubeDataThread *thread = nullptr) {
        std::unique_ptr<TestViewport> v(new TestViewport(&cube, thread));
        sizeTo(v.get(), width, height);
        v->show();
        EXPECT_TRUE(waitUntil([&] { return idle(v.get()); }));
        v->setScale(scale, sample, line);
        EXPECT_TRUE(waitUntil([&] { return idle(v.get()); }));
        return v;
      }

      //! Every row of the buffer equals the cube values that a plain read gives for it.
      void expectRowsMatchCube(TestViewport *v, ViewportBuffer *b, Cube *source = nullptr) {
        Cube &from = source ? *source : cube;
        QRect held = b->bufferXYRect();
        ASSERT_FALSE(held.isEmpty());
        Brick line(cube.getSampleCount(), 1, 1, cube.getPixelType());
        int xOffset = v->horizontalScrollBar()->value() - v->viewport()->width() / 2;
        int yOffset = v->verticalScrollBar()->value() - v->viewport()->height() / 2;
        for (int y = held.top(); y <= held.bottom(); y++) {
          int cubeLine = (int) ((y + yOffset) / v->scale() + 0.5);
          line.SetBasePosition(1, cubeLine, b->getBand());
          from.read(line);
          const std::vector<double> &row = b->getLine(y - held.top());
          ASSERT_GE((int) row.size(), held.width());
          for (int x = held.left(); x <= held.right(); x++) {
            int sample = (int) ((x + xOffset) / v->scale() + 0.5);
            ASSERT_EQ(row[x - held.left()], line[sample - 1])
              << "viewport (" << x << ", " << y << ")";
          }
        }
      }

      OrvaTest::TempDir dir;
      std::string path;
      Cube cube;
  };

  int fills(ViewportBuffer *b) {
    int n = 0;
    for (ViewportBufferAction *a : b->actions()) n += a->getActionType() == ViewportBufferAction::Fill;
    return n;
  }
}


TEST_F(ViewportBufferTest, RowsMatchPlainReadsAtEachScale) {
  for (double scale : {0.37, 1.0, 4.0}) {
    std::unique_ptr<TestViewport> v = loaded(210, 130, scale, 480.3, 250.6);
    expectRowsMatchCube(v.get(), v->grayBuffer());
    // Colour buffers hold their own bands.
    v->viewRGB(2, 1, 2);
    ASSERT_TRUE(waitUntil([&] { return idle(v.get()); }));
    expectRowsMatchCube(v.get(), v->redBuffer());
    expectRowsMatchCube(v.get(), v->greenBuffer());
  }
}


TEST_F(ViewportBufferTest, ZoomedInEachLineIsRequestedOncePerRow) {
  CubeDataThread thread;
  thread.AddCube(&cube);
  std::mutex mutex;
  std::map<int, int> requests;
  QObject::connect(&thread, &CubeDataThread::ReadReady, &thread,
                   [&](void *, int, const Brick *brick) {
                     std::lock_guard<std::mutex> lock(mutex);
                     requests[brick->Line(0)]++;
                   }, Qt::DirectConnection);
  std::unique_ptr<TestViewport> v = loaded(80, 80, 4.0, 500.0, 250.0, &thread);
  {
    std::lock_guard<std::mutex> lock(mutex);
    requests.clear();
  }
  v->grayBuffer()->scaleChanged();
  ASSERT_TRUE(waitUntil([&] { return idle(v.get()); }));
  std::lock_guard<std::mutex> again(mutex);
  int interior = 0;
  for (auto &r : requests) {
    if (r.first == requests.begin()->first || r.first == requests.rbegin()->first) continue;
    EXPECT_EQ(r.second, 4) << "line " << r.first;
    interior++;
  }
  EXPECT_GE(interior, 18);
}


TEST_F(ViewportBufferTest, PansQueueStripsOrReset) {
  std::unique_ptr<TestViewport> v = loaded(200, 100, 1.0, 500.0, 250.0);
  ViewportBuffer *b = v->grayBuffer();

  // One pixel less than the width keeps the data and reads a strip of |d| + 1 columns.
  v->scrollBy(199, 0);
  ASSERT_EQ(fills(b), 1);
  ViewportBufferFill *strip = static_cast<ViewportBufferFill *>(b->actions().first());
  EXPECT_EQ(strip->getRect()->width(), 200);
  EXPECT_EQ(strip->getRect()->left(), 0);
  ASSERT_TRUE(waitUntil([&] { return idle(v.get()); }));
  expectRowsMatchCube(v.get(), b);

  v->scrollBy(-50, 0);
  ASSERT_EQ(fills(b), 1);
  EXPECT_EQ(static_cast<ViewportBufferFill *>(b->actions().first())->getRect()->width(), 51);
  ASSERT_TRUE(waitUntil([&] { return idle(v.get()); }));
  expectRowsMatchCube(v.get(), b);

  // Vertically, both ways.
  for (int dy : {30, -99}) {
    v->scrollBy(0, dy);
    ASSERT_TRUE(waitUntil([&] { return idle(v.get()); }));
    expectRowsMatchCube(v.get(), b);
  }

  // By the whole width: a reset that reads the whole view.
  v->scrollBy(200, 0);
  ASSERT_EQ(fills(b), 1);
  EXPECT_EQ(*static_cast<ViewportBufferFill *>(b->actions().first())->getRect(), QRect(0, 0, 200, 100));
  ASSERT_TRUE(waitUntil([&] { return idle(v.get()); }));
  expectRowsMatchCube(v.get(), b);
}


TEST_F(ViewportBufferTest, PansThatReadNothing) {
  // The whole cube visible: moving the picture inside the viewport queues nothing.
  std::unique_ptr<TestViewport> v = loaded(300, 300, 0.2, 500.0, 250.0);
  ViewportBuffer *b = v->grayBuffer();
  v->scrollBy(5, 3);
  EXPECT_TRUE(b->actions().isEmpty());
  EXPECT_FALSE(b->working());

  // The left edge visible, picture moved right by 10: no fill.
  std::unique_ptr<TestViewport> edge = loaded(200, 100, 1.0, 60.0, 250.0);
  edge->scrollBy(-10, 0);
  EXPECT_EQ(fills(edge->grayBuffer()), 0);
  ASSERT_TRUE(waitUntil([&] { return idle(edge.get()); }));
  expectRowsMatchCube(edge.get(), edge->grayBuffer());
}


TEST_F(ViewportBufferTest, ResizeShorterKeepsTheRows) {
  std::unique_ptr<TestViewport> v = loaded(200, 200, 1.0, 500.0, 250.0);
  ViewportBuffer *b = v->grayBuffer();
  sizeTo(v.get(), 200, 100);
  QCoreApplication::processEvents();
  ASSERT_EQ(v->viewport()->height(), 100);
  EXPECT_EQ(b->bufferXYRect().height(), 100);
  EXPECT_NO_THROW(b->getLine(150));
  ASSERT_TRUE(waitUntil([&] { return idle(v.get()); }));
  expectRowsMatchCube(v.get(), b);

  // Larger again: the new strips are read.
  sizeTo(v.get(), 260, 180);
  QCoreApplication::processEvents();
  ASSERT_TRUE(waitUntil([&] { return idle(v.get()); }));
  expectRowsMatchCube(v.get(), b);
}


TEST_F(ViewportBufferTest, StateErrorsAndProgress) {
  std::unique_ptr<TestViewport> v = loaded(200, 100, 1.0, 500.0, 250.0);
  ViewportBuffer *b = v->grayBuffer();
  EXPECT_DOUBLE_EQ(b->currentProgress(), 1.0);
  expectErrorText([&] { b->getLine(-1); }, "Invalid call to getLine");
  expectErrorText([&] { b->getLine(100); }, "Invalid call to getLine");
  expectErrorText([&] { b->fillBuffer(QRect(QPoint(500, 500), QPoint(600, 600))); },
                  "Fill rect invalid");
  EXPECT_FALSE(b->hasEntireCube());

  // Two stretch requests during one load leave one.
  b->scaleChanged();
  b->addStretchAction();
  b->addStretchAction();
  int stretches = 0;
  for (ViewportBufferAction *a : b->actions()) stretches += a->getActionType() == ViewportBufferAction::Stretch;
  EXPECT_EQ(stretches, 1);
  double progress = b->currentProgress();
  EXPECT_GE(progress, 0.0);
  EXPECT_LT(progress, 1.0);
  EXPECT_FALSE(b->hasEntireCube());
  ASSERT_TRUE(waitUntil([&] { return idle(v.get()); }));

  b->enable(false);
  EXPECT_TRUE(b->working());
  expectErrorText([&] { b->getLine(0); }, "no data");
  b->enable(true);
  ASSERT_TRUE(waitUntil([&] { return idle(v.get()); }));

  // A buffer without a band.
  CubeDataThread freshThread;
  ViewportBuffer fresh(v.get(), &freshThread, 1);
  EXPECT_TRUE(fresh.working());
  EXPECT_DOUBLE_EQ(fresh.currentProgress(), 0.0);
  expectErrorText([&] { fresh.fillBuffer(QRect(0, 0, 5, 5)); }, "invalid band");
  Brick brick(4, 1, 1, Real);
  expectErrorText([&] { fresh.fillBuffer(QRect(0, 0, 5, 5), &brick); }, "invalid band");
}


TEST_F(ViewportBufferTest, EntireCube) {
  std::unique_ptr<TestViewport> v = loaded(400, 400, 0.4, 500.0, 250.0);
  EXPECT_TRUE(v->grayBuffer()->hasEntireCube());
  v->setScale(0.8, 500.0, 250.0);
  ASSERT_TRUE(waitUntil([&] { return idle(v.get()); }));
  EXPECT_FALSE(v->grayBuffer()->hasEntireCube());
}


namespace {

  //! A cube small enough to fit the viewport at the zooms used.
  class ViewportBufferLateAnswerTest : public ViewportBufferTest {
    protected:
      void SetUp() override {
        GuiTest::application();
        iException::Clear();
        path = dir.file("small.cub");
        OrvaTest::makeBsqCube(path, 50, 40, 2, gradient);
        cube.open(path, "r");
      }
  };

  //! The head of the queue is a fill whose rows have all been asked for.
  bool allRequested(ViewportBuffer *b) {
    if (b->actions().isEmpty()) return false;
    ViewportBufferAction *head = b->actions().first();
    if (head->getActionType() != ViewportBufferAction::Fill || !head->started()) return false;
    ViewportBufferFill *fill = static_cast<ViewportBufferFill *>(head);
    return !fill->shouldRequestMore() && !fill->doneReading();
  }

  /**
   * Runs an action once, as the buffer is about to handle an answer of the
   * data thread while every row of its fill has been asked for: the last
   * answers of the fill arrive after the action.
   */
  class BeforeLastAnswers : public QObject {
    public:
      BeforeLastAnswers(ViewportBuffer *buffer, std::function<void()> action)
        : m_buffer(buffer), m_action(std::move(action)) {
        m_buffer->installEventFilter(this);
      }
      ~BeforeLastAnswers() { m_buffer->removeEventFilter(this); }

      bool done() const { return !m_action; }

      bool eventFilter(QObject *, QEvent *event) override {
        if (m_action && event->type() == QEvent::MetaCall && allRequested(m_buffer)) {
          std::function<void()> action = std::move(m_action);
          m_action = nullptr;
          action();
        }
        return false;
      }

    private:
      ViewportBuffer *m_buffer;
      std::function<void()> m_action;
  };

  /**
   * Processes events until done holds; false after a minute, or at once
   * when an event handler raises an error, whose text is added to errors.
   */
  bool waitCollecting(std::function<bool()> done, std::string &errors) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
      if (clock.elapsed() > 60000) return false;
      try {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      }
      catch (iException &) {
        errors += iException::Errors();
        iException::Clear();
        return false;
      }
    }
    return true;
  }
}


TEST_F(ViewportBufferLateAnswerTest, ChangesWhileTheLastRowsAreInFlight) {
  // Each case starts a load at a zoom and changes the view when every row
  // of it has been asked for and the answer of its last row has not been
  // handled: that answer arrives for the earlier area.
  struct Case {
    const char *what;
    double loading;
    std::function<void(TestViewport *)> change;
    int band;  // shown after the change
  };
  auto zoom = [](double scale) {
    return [scale](TestViewport *v) { v->setScale(scale, 25.0, 20.0); };
  };
  std::vector<Case> cases = {
    {"0.6 to 0.8", 0.6, zoom(0.8), 1},
    {"0.8 to 1", 0.8, zoom(1.0), 1},
    {"1 to 0.6", 1.0, zoom(0.6), 1},
    {"1.5 to 1", 1.5, zoom(1.0), 1},
    {"1 to 0.6, then to 0.8", 1.0, [](TestViewport *v) {
       v->setScale(0.6, 25.0, 20.0);
       v->setScale(0.8, 25.0, 20.0);
     }, 1},
    {"band 2 at 0.8", 0.8, [](TestViewport *v) { v->viewGray(2); }, 2},
    {"smaller window at 1.5", 1.5, [](TestViewport *v) { sizeTo(v, 60, 50); }, 1},
    {"smaller window at 1.5, then a pan", 1.5, [](TestViewport *v) {
       sizeTo(v, 60, 50);
       v->scrollBy(35, 25);
     }, 1},
  };

  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<TestViewport> v(new TestViewport(&cube));
    sizeTo(v.get(), 200, 160);
    v->show();
    std::string errors;
    ASSERT_TRUE(waitCollecting([&] { return idle(v.get()); }, errors));
    ViewportBuffer *b = v->grayBuffer();

    v->setScale(c.loading, 25.0, 20.0);
    BeforeLastAnswers change(b, [&] { c.change(v.get()); });
    bool finished = waitCollecting([&] { return change.done() && idle(v.get()); }, errors);
    EXPECT_EQ(errors, "");
    EXPECT_TRUE(finished);
    if (!finished) continue;
    EXPECT_EQ(b->getBand(), c.band);
    // The rows are those of a load of the same view left undisturbed.
    std::unique_ptr<TestViewport> calm(new TestViewport(&cube));
    sizeTo(calm.get(), v->viewport()->width(), v->viewport()->height());
    calm->show();
    calm->setScale(v->scale(), 25.0, 20.0);
    calm->scrollBy(v->horizontalScrollBar()->value() - calm->horizontalScrollBar()->value(),
                   v->verticalScrollBar()->value() - calm->verticalScrollBar()->value());
    calm->viewGray(c.band);
    ASSERT_TRUE(waitCollecting([&] { return idle(calm.get()); }, errors));
    ViewportBuffer *expected = calm->grayBuffer();
    ASSERT_EQ(b->bufferXYRect(), expected->bufferXYRect());
    for (int i = 0; i < b->bufferXYRect().height(); i++) {
      ASSERT_EQ(b->getLine(i), expected->getLine(i)) << "row " << i;
    }
    expectRowsMatchCube(v.get(), b);
  }
}


TEST_F(ViewportBufferTest, ChangedBrickWhileAPanWaitsBehindAFill) {
  // A line of the cube changes while a pan's transforms wait behind a
  // running fill: the rows are still laid out for the view before the pan.
  Cube writable;
  writable.open(path, "rw");
  CubeDataThread thread;
  int id = thread.AddCube(&writable);
  std::unique_ptr<TestViewport> v(new TestViewport(&writable, &thread));
  sizeTo(v.get(), 200, 100);
  v->show();
  v->setScale(1.0, 500.0, 250.0);
  ASSERT_TRUE(waitUntil([&] { return idle(v.get()); }));
  ViewportBuffer *b = v->grayBuffer();
  Brick changed(writable.getSampleCount(), 1, 1, writable.getPixelType());
  changed.SetBasePosition(1, 250, 1);
  for (int i = 0; i < changed.size(); i++) changed[i] = 2000.0 + i;

  b->scaleChanged();
  BeforeLastAnswers change(b, [&] {
    v->scrollBy(30, 0);
    ASSERT_GT(b->actions().size(), 1);
    writable.write(changed);
    emit thread.BrickChanged(id, &changed);
  });
  std::string errors;
  bool finished = waitCollecting([&] { return change.done() && idle(v.get()); }, errors);
  EXPECT_EQ(errors, "");
  ASSERT_TRUE(finished);
  expectRowsMatchCube(v.get(), b, &writable);
}


TEST(ViewportBufferFillTest, StoppedFillEndsWithTheNextRequestedRow) {
  ViewportBufferFill fill(QRect(QPoint(0, 0), QPoint(9, 99)), 0, 1.0, 0, 1.0, QPoint(0, 0));
  EXPECT_EQ(fill.getActionType(), ViewportBufferAction::Fill);
  for (int i = 0; i < 40; i++) fill.incRequestPosition();
  fill.stop();
  EXPECT_TRUE(fill.shouldRequestMore()) << "row 40 is still requested";
  fill.incRequestPosition();
  EXPECT_FALSE(fill.shouldRequestMore());
  for (int i = 0; i < 40; i++) fill.incReadPosition();
  EXPECT_FALSE(fill.doneReading()) << "row 40 is still read";
  fill.incReadPosition();
  EXPECT_TRUE(fill.doneReading());

  ViewportBufferTransform t;
  EXPECT_FALSE(t.hasResize());
  t.setResize(0, 3);
  EXPECT_TRUE(t.hasResize());
  EXPECT_EQ(ViewportBufferStretch().getActionType(), ViewportBufferAction::Stretch);
}


TEST(ViewportBufferFillTest, StoppingNeverLengthensTheFill) {
  // Rows 0 to 99; (rows asked for before the stop, last row after it).
  struct Case {
    int requested, bottom;
  } cases[] = {{1, 1}, {98, 98}, {99, 99}, {100, 99}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.requested);
    ViewportBufferFill fill(QRect(QPoint(0, 0), QPoint(9, 99)), 0, 1.0, 0, 1.0, QPoint(0, 0));
    for (int i = 0; i < c.requested; i++) fill.incRequestPosition();
    fill.stop();
    EXPECT_EQ(fill.getRect()->bottom(), c.bottom);
    fill.stop();
    EXPECT_EQ(fill.getRect()->bottom(), c.bottom) << "stopped twice";
    EXPECT_EQ(fill.shouldRequestMore(), c.requested <= c.bottom);
  }
}


TEST_F(ViewportBufferTest, BricksInFlightAreHandedBackWhenTheViewportGoes) {
  Cube writable;
  writable.open(path, "rw");
  CubeDataThread thread;
  int id = thread.AddCube(&writable);
  for (int round = 0; round < 3; round++) {
    TestViewport *v = new TestViewport(&writable, &thread);
    sizeTo(v, 300, 300);
    v->show();
    ASSERT_TRUE(v->grayBuffer()->working());
    if (round == 1) v->viewRGB(1, 2, 1);  // buffers going while reading
    delete v;                              // with requests still in flight
  }
  // A write of the whole band is served only when no brick of it is held any more.
  OrvaTest::Replies replies(&thread);
  OrvaTest::request(&thread, true, id, 1, 1, 1000, 500, 1, &replies);
  auto reply = replies.waitFor(&replies);
  ASSERT_TRUE(reply.has_value());
  OrvaTest::handBack(&thread, id, reply->brick);
  ASSERT_TRUE(OrvaTest::drain(&thread));

  // A viewport that owns its thread answers its bricks before ending it.
  TestViewport *own = new TestViewport(&cube);
  sizeTo(own, 300, 300);
  own->show();
  delete own;
}
