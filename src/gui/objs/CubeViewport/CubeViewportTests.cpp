// The cube viewport: coordinates, zoom and scrolling, input signals,
// progress, the close question, rendering through stretches (checked against
// numpy), band display and stretch memories, data refresh, caption and
// What's This texts.
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include "Brick.h"
#include "Cube.h"
#include "CubeDataThread.h"
#include "CubeDataThreadTestSupport.h"
#include "CubeViewport.h"
#include "Camera.h"
#include "UniversalGroundMap.h"
#include "MapCubeTestSupport.h"
#include "CameraFixture.h"
#include "GuiTestSupport.h"
#include "iException.h"
#include "LineManager.h"
#include "ModalAnswer.h"
#include "OrvaTestSupport.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
#include "SpecialPixel.h"
#include "Stretch.h"
#include "ViewportBuffer.h"
#include "ViewportTestSupport.h"

// QSignalSpy stores signal arguments as QVariant, so the enum must be a declared metatype before
// value<Qt::MouseButton>() can read it back in the mouse test.
Q_DECLARE_METATYPE(Qt::MouseButton)

using namespace Orva;
using namespace ViewportTest;

namespace {

  // Fixture that owns the scratch directory and the cubes. Viewports are created inside the tests,
  // so they are destroyed before the fixture's cubes, whose raw pointers they were given.
  class CubeViewportTest : public ::testing::Test {
    protected:
      void SetUp() override {
        GuiTest::application();
        qRegisterMetaType<Qt::MouseButton>();
        // Errors are collected globally, so a message left by an earlier test would otherwise turn
        // up in the checks of iException::Errors().
        iException::Clear();
      }

      //! A cube of the gradient, opened read-only; with a BandBin of the filter names when given.
      Cube *openCube(int ns, int nl, int nb, std::vector<std::string> filters = {},
                     std::string name = "view.cub") {
        // The name decides the path, so a test that opens two cubes has to pass a different name
        // for the second one, as the "small.cub" and "plain.cub" cases do.
        std::string path = dir.file(name);
        OrvaTest::makeBsqCube(path, ns, nl, nb, gradient);
        if (!filters.empty()) {
          // The label can only be changed through a writable cube, so it is edited and closed here
          // before the same path is opened read-only below. Names go in band order: the first
          // belongs to band 1.
          Cube edit;
          edit.open(path, "rw");
          PvlKeyword names("FilterName");
          for (auto &f : filters) names.AddValue(f);
          PvlGroup bandBin("BandBin");
          bandBin.AddKeyword(names);
          edit.getLabel()->FindObject("OrvaCube").AddGroup(bandBin);
          edit.close();
        }
        // The fixture keeps ownership; callers get a plain pointer that stays valid until the test
        // ends, because the vector moves the unique_ptrs and not the cubes when it grows.
        cubes.emplace_back(new Cube);
        cubes.back()->open(path, "r");
        return cubes.back().get();
      }

      //! A viewport whose viewport widget is width x height, shown and fully loaded.
      std::unique_ptr<TestViewport> shown(Cube *cube, int width = 400, int height = 400,
                                          QWidget *parent = nullptr) {
        // A null data thread is passed, so the viewport is not tied to a CubeDataThread of the
        // test; tests that need to share one construct TestViewport themselves.
        std::unique_ptr<TestViewport> v(new TestViewport(cube, nullptr, parent));
        sizeTo(v.get(), width, height);
        v->show();
        // EXPECT and not ASSERT, since gtest's ASSERT macros return without a value and cannot be
        // used in a function that returns one. A viewport that never becomes idle is therefore
        // still returned, with the failure recorded.
        EXPECT_TRUE(waitUntil([&] { return idle(v.get()); }));
        return v;
      }

      // Members are destroyed in reverse order, so the cubes below are closed before the directory
      // that holds their files goes away. Keep dir declared first.
      OrvaTest::TempDir dir;
      std::vector<std::unique_ptr<Cube> > cubes;
  };

  //! The gray values of the viewport's image, one byte per pixel (the red component).
  std::vector<unsigned char> redBytes(const QPixmap &pixmap) {
    // A fixed 32-bit format makes qRed independent of the pixmap's native depth. In a gray display
    // one component is enough.
    QImage image = pixmap.toImage().convertToFormat(QImage::Format_RGB32);
    std::vector<unsigned char> bytes;
    // Row by row from the top, left to right. The result is compared as a whole with numpyPicture,
    // so both the order and the number of bytes, width times height, have to agree.
    for (int y = 0; y < image.height(); y++) {
      for (int x = 0; x < image.width(); x++) bytes.push_back((unsigned char) qRed(image.pixel(x, y)));
    }
    return bytes;
  }

  // Computes the expected picture independently of the viewport: a Python script gets the cube
  // size, scale, scroll bar values, viewport size and stretch pairs, and writes one byte per pixel
  // to a file that is read back here. The state is taken from v at the time of the call, so v must
  // be idle and already at the scale and position to compare. The pairs are separated by commas,
  // not by spaces as in stretchGray, because the command goes through the shell, where a space
  // would split the argument.
  std::vector<unsigned char> numpyPicture(const OrvaTest::TempDir &dir, CubeViewport *v,
                                          const std::string &pairs) {
    std::string out = dir.file("expected.raw");
    // The scale is printed with 17 significant digits, enough for a double to come back unchanged;
    // std::to_string would keep six decimals and could move the rounding of pixel positions.
    std::string command = "/usr/bin/python3 " + OrvaTest::sourceDir() +
      "/test/support/ViewportPeer.py " + std::to_string(v->cubeSamples()) + " " +
      std::to_string(v->cubeLines()) + " " + QString::number(v->scale(), 'g', 17).toStdString() +
      " " + std::to_string(v->horizontalScrollBar()->value()) + " " +
      std::to_string(v->verticalScrollBar()->value()) + " " +
      std::to_string(v->viewport()->width()) + " " + std::to_string(v->viewport()->height()) +
      " " + pairs + " " + out;
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::string raw = OrvaTest::readFile(out);
    return std::vector<unsigned char>(raw.begin(), raw.end());
  }
}


TEST_F(CubeViewportTest, ConstructionErrors) {
  Cube unopened;
  expectErrorText([&] { TestViewport v(nullptr); }, "Can not view NULL cube pointer");
  expectErrorText([&] { TestViewport v(&unopened); }, "Can not view unopened cube");

  Cube *cube = openCube(10, 10, 1);
  // This thread has never been given the cube, which makes the pair inconsistent although each of
  // the two is valid on its own.
  CubeDataThread other;
  expectErrorText([&] { TestViewport v(cube, &other); },
                        "Cube does not exist in this CubeDataThread");
}


TEST_F(CubeViewportTest, GeometryComesFromTheCubesGroundMap) {
  // A plain cube has neither camera nor projection, and that is no error.
  Cube *plain = openCube(20, 10, 1);
  {
    // Each viewport here lives in a block of its own, so it is gone before the next cube is
    // opened.
    TestViewport v(plain);
    EXPECT_EQ(nullptr, v.universalGroundMap());
    EXPECT_EQ(nullptr, v.camera());
    EXPECT_EQ(nullptr, v.projection());
    EXPECT_EQ("", iException::Errors());
  }

  // A framing image of the test camera: the ground map's camera, which
  // follows the band shown.
  OrvaTest::CameraCube c;
  c.scene.samples = 20;
  c.scene.lines = 10;
  c.scene.bands = 3;
  OrvaTest::writeCameraCube(dir.file("framing.cub"), c);
  cubes.emplace_back(new Cube);
  cubes.back()->open(dir.file("framing.cub"), "r");
  {
    TestViewport v(cubes.back().get());
    ASSERT_NE(nullptr, v.universalGroundMap());
    ASSERT_NE(nullptr, v.camera());
    EXPECT_EQ(v.universalGroundMap()->GetCamera(), v.camera());
    EXPECT_EQ(nullptr, v.projection());
    v.viewGray(2);
    EXPECT_EQ(2, v.camera()->Band());
    v.viewRGB(3, 1, 2);
    // With three bands shown the camera takes the red one: 3 out of 3, 1, 2.
    EXPECT_EQ(3, v.camera()->Band());
    EXPECT_TRUE(v.camera()->SetImage(10, 5));
  }

  // A map cube: the ground map's projection.
  OrvaTest::writeMapCube(dir.file("map.cub"), 20, 10, 1, OrvaTest::degreeMapping(10.0, 50.0),
                         [](int s, int l, int) { return s + 100.0 * l; });
  cubes.emplace_back(new Cube);
  cubes.back()->open(dir.file("map.cub"), "r");
  TestViewport v(cubes.back().get());
  ASSERT_NE(nullptr, v.universalGroundMap());
  EXPECT_EQ(nullptr, v.camera());
  EXPECT_EQ(v.universalGroundMap()->GetProjection(), v.projection());
  EXPECT_EQ("", iException::Errors());
}

// Follows a viewport from construction to its first complete picture. The scale is only a
// placeholder of -1 until the first show, when the real viewport size is known and the fit can be
// worked out.
TEST_F(CubeViewportTest, FirstShowFitsCentresAndRenders) {
  Cube *cube = openCube(1000, 500, 1);
  QWidget window;
  std::unique_ptr<TestViewport> v(new TestViewport(cube, nullptr, &window));
  // The caption prints scale times 100, so the placeholder -1 appears as -100%.
  EXPECT_EQ(v->scale(), -1);
  EXPECT_EQ(window.windowTitle(), "view.cub @ -100% (Gray = 1)");
  EXPECT_EQ(v->sizeHint(), QSize(512, 512));
  sizeTo(v.get(), 400, 400);
  window.resize(v->size());
  window.show();
  ASSERT_TRUE(waitUntil([&] { return idle(v.get()); }));
  ASSERT_EQ(v->viewport()->size(), QSize(400, 400));

  // The fit takes the smaller ratio so that the whole cube is visible: 400/1000 = 0.4 against
  // 400/500 = 0.8.
  EXPECT_DOUBLE_EQ(v->scale(), 0.4);
  EXPECT_EQ(window.windowTitle(), "view.cub @ 40% (Gray = 1)");
  int x, y;
  v->cubeToViewport(500, 250, x, y);
  // Sample 500 at scale 0.4 is contents position 200, the centre. The centre is shown at viewport
  // pixel 400/2 - 1 = 199.
  EXPECT_EQ(QPoint(x, y), QPoint(199, 199));
  // The first load asks for exactly one stretch, for the only buffer in use.
  ASSERT_EQ(v->restretched.size(), 1u);
  EXPECT_EQ(v->restretched[0], v->grayBuffer());

  GuiTest::screenshot(v.get(), "cube-viewport-gray-fit");
  std::vector<unsigned char> expected = numpyPicture(dir, v.get(), "0:0,350:255");
  EXPECT_EQ(redBytes(v->pixmap()), expected);
  // Black above and below the cube.
  QImage image = v->pixmap().toImage();
  // At 0.4 the 500 lines take 200 of the 400 rows, which leaves about 100 black rows above and
  // below. Rows 5 and 395 lie well inside these margins.
  EXPECT_EQ(image.pixel(200, 5), qRgb(0, 0, 0));
  EXPECT_EQ(image.pixel(200, 395), qRgb(0, 0, 0));
}


TEST_F(CubeViewportTest, RenderingMatchesNumpyAtEachScale) {
  Cube *cube = openCube(1000, 500, 1);
  std::unique_ptr<TestViewport> v = shown(cube, 300, 200);
  // A stretch to 300 shows only the low 8 bits of its top outputs.
  v->stretchGray(QString("0:0 350:300"));
  struct Case { double scale; double sample; double line; };
  // The positions are chosen for their edges. At 0.55 the 300 x 200 viewport lies wholly inside
  // the cube; at 1.0 around (120, 80) it reaches past the top left corner; at 2.5 around (997,
  // 498) it reaches past the bottom right one, so background is compared too.
  for (Case c : {Case{0.55, 400, 300}, Case{1.0, 120, 80}, Case{2.5, 997, 498}}) {
    v->setScale(c.scale, c.sample, c.line);
    ASSERT_TRUE(waitUntil([&] { return idle(v.get()); }));
    EXPECT_EQ(redBytes(v->pixmap()), numpyPicture(dir, v.get(), "0:0,350:300"))
      << "scale " << c.scale;
  }
}


TEST_F(CubeViewportTest, CoordinatesAndCubeArea) {
  Cube *cube = openCube(1000, 500, 1);
  std::unique_ptr<TestViewport> v = shown(cube, 400, 400);

  struct Case { double scale; double sample; int expected; };
  // Contents positions are sample times scale, rounded to the nearest integer with halves going
  // up: 10 x 0.25 = 2.5 gives 3, 1.2 x 2 = 2.4 gives 2, and 0.4 gives 0.
  for (Case c : {Case{0.5, 10.0, 5}, Case{0.25, 10.0, 3}, Case{2.0, 1.2, 2}, Case{1.0, 0.4, 0}}) {
    v->setScale(c.scale);
    int x, y;
    v->cubeToContents(c.sample, c.sample, x, y);
    EXPECT_EQ(x, c.expected) << c.scale;
    EXPECT_EQ(y, c.expected) << c.scale;
  }

  // The whole cube inside the viewport: the area is the cube, not beyond it.
  v->setScale(0.2, 500.0, 250.0);
  // At 0.2 the cube covers just 200 x 100 of the 400 x 400 pixels, so without clamping the area
  // would start below 1 and end beyond 1000 and 500.
  double ss, es, sl, el;
  v->getCubeArea(ss, es, sl, el);
  EXPECT_EQ(ss, 1);
  EXPECT_EQ(sl, 1);
  EXPECT_EQ(es, 1000);
  EXPECT_EQ(el, 500);

  // Round trip through the viewport at scale 1.
  v->setScale(1.0, 300.0, 200.0);
  int x, y;
  v->cubeToViewport(300, 200, x, y);
  EXPECT_EQ(QPoint(x, y), QPoint(199, 199));
  double s, l;
  // One pixel right of and below the centre pixel 199 is one sample and one line further at scale
  // 1, hence 301 and 201.
  v->viewportToCube(200, 200, s, l);
  EXPECT_DOUBLE_EQ(s, 301);
  EXPECT_DOUBLE_EQ(l, 201);
  v->getCubeArea(ss, es, sl, el);
  // Pixel 0 is 199 left of the centre sample 300, giving 101; pixel 399 is 200 right of it, giving
  // 500.
  EXPECT_DOUBLE_EQ(ss, 101);
  EXPECT_DOUBLE_EQ(es, 500);
}


TEST_F(CubeViewportTest, ScaleLimitsAndUnchangedScale) {
  Cube *cube = openCube(1000, 500, 1);
  std::unique_ptr<TestViewport> v = shown(cube, 400, 300);
  struct Case { double asked; double expected; };
  // Both limits depend on the sizes. The upper one is 400, the longer side of the 400 x 300
  // viewport, where one cube pixel spans it. The lower one is 1/500 = 0.002, where the cube's
  // shorter side shrinks to a single pixel. A scale between them is taken as asked.
  for (Case c : {Case{10000, 400}, Case{0.0001, 0.002}, Case{3, 3}}) {
    v->setScale(c.asked);
    EXPECT_DOUBLE_EQ(v->scale(), c.expected) << c.asked;
  }
  // The spies are created after the scale has reached 3, so that they count only what the repeated
  // call sends.
  QSignalSpy scaleSpy(v.get(), &CubeViewport::scaleChanged);
  QSignalSpy pixelsSpy(v.get(), &CubeViewport::screenPixelsChanged);
  v->setScale(3.0);
  EXPECT_EQ(scaleSpy.count(), 0);
  EXPECT_EQ(pixelsSpy.count(), 0);

  // Keys double and halve through the limits.
  v->setScale(300);
  // Doubling 300 would give 600, which is cut to the limit of 400. Halving then starts from the
  // limit and gives 200, not the 300 from before.
  QTest::keyClick(v.get(), Qt::Key_Plus);
  EXPECT_DOUBLE_EQ(v->scale(), 400);
  QTest::keyClick(v.get(), Qt::Key_Minus);
  EXPECT_DOUBLE_EQ(v->scale(), 200);

  // Without a viewport size neither limit applies.
  Cube *small = openCube(10, 10, 1, {}, "small.cub");
  TestViewport hidden(small);
  // An unshown widget still has a default size, so the size has to be set to zero explicitly to
  // reach this case.
  hidden.viewport()->resize(0, 0);
  hidden.setScale(10000);
  EXPECT_DOUBLE_EQ(hidden.scale(), 10000);
}


TEST_F(CubeViewportTest, ScrollByClampsToTheRange) {
  Cube *cube = openCube(1000, 500, 1);
  std::unique_ptr<TestViewport> v = shown(cube, 400, 400);
  v->setScale(1.0);
  // A known start position, away from both ends of the range, so that the scrolls below show
  // whether they were cut.
  v->updateScrollBars(120, 100);
  QSignalSpy pixels(v.get(), &CubeViewport::screenPixelsChanged);
  v->scrollBy(-5000, 0);
  // The scroll range starts at 1, not 0: the centre of the view can go no further left than the
  // cube's first position.
  EXPECT_EQ(v->horizontalScrollBar()->value(), 1);
  EXPECT_EQ(v->verticalScrollBar()->value(), 100);
  EXPECT_EQ(pixels.count(), 1);
  // A scroll that changes neither bar must not report new screen pixels, so the count stays at 1.
  v->scrollBy(0, 0);
  EXPECT_EQ(pixels.count(), 1);
  v->scrollBy(5000, 5000);
  EXPECT_EQ(v->horizontalScrollBar()->value(), v->horizontalScrollBar()->maximum());
  // At scale 1 the vertical range ends at the cube's 500 lines.
  EXPECT_EQ(v->verticalScrollBar()->value(), 500);
  ASSERT_TRUE(waitUntil([&] { return idle(v.get()); }));
  EXPECT_EQ(redBytes(v->pixmap()), numpyPicture(dir, v.get(), "0:0,350:255"));
}


TEST_F(CubeViewportTest, PanWhileLoadingShiftsThePixmap) {
  Cube *cube = openCube(1000, 500, 1);
  std::unique_ptr<TestViewport> v = shown(cube, 400, 400);
  v->setScale(1.0, 500.0, 250.0);
  ASSERT_TRUE(waitUntil([&] { return idle(v.get()); }));
  QImage before = v->pixmap().toImage();

  v->scrollBy(60, 0);
  // This has to be checked straight after scrollBy, before the event loop runs again. If the
  // buffer had already finished, the lines below would see the final picture and not the
  // intermediate one.
  ASSERT_TRUE(v->grayBuffer()->working());
  // The old picture moved left by 60; the exposed strip is black until its data is in.
  QImage during = v->pixmap().toImage();
  // Moving the view right by 60 puts the former column 160 at column 100. Columns 340 to 399 are
  // newly exposed, and column 380 is one of them.
  EXPECT_EQ(during.pixel(100, 150), before.pixel(160, 150));
  EXPECT_EQ(during.pixel(380, 150), qRgb(0, 0, 0));
  GuiTest::screenshot(v.get(), "cube-viewport-pan-loading");

  ASSERT_TRUE(waitUntil([&] { return idle(v.get()); }));
  EXPECT_EQ(redBytes(v->pixmap()), numpyPicture(dir, v.get(), "0:0,350:255"));
}


TEST_F(CubeViewportTest, PaintingWhileLoadingLeavesTheWhatsThis) {
  Cube *cube = openCube(1000, 500, 1);
  std::unique_ptr<TestViewport> v = shown(cube, 400, 400);
  v->setScale(1.0, 500.0, 250.0);
  ASSERT_TRUE(waitUntil([&] { return idle(v.get()); }));
  v->scrollBy(60, 0);
  // The case rests on the buffer still loading; on an idle buffer paintPixmap would write a new
  // help text and replace the marker.
  ASSERT_TRUE(v->grayBuffer()->working());
  v->viewport()->setWhatsThis("kept");
  v->paintPixmap();
  // The rectangle is background while the buffer loads; the help text stays.
  EXPECT_EQ(v->pixmap().toImage().pixel(200, 200), qRgb(0, 0, 0));
  EXPECT_EQ(v->viewport()->whatsThis().toStdString(), "kept");
  ASSERT_TRUE(waitUntil([&] { return idle(v.get()); }));
  EXPECT_TRUE(v->viewport()->whatsThis().startsWith("<b>Function: </b>Viewport to "));
}


TEST_F(CubeViewportTest, ShiftPixmapPaintsTheExposedStrips) {
  Cube *cube = openCube(1000, 500, 1);
  std::unique_ptr<TestViewport> v = shown(cube, 400, 300);
  v->setScale(1.0, 500.0, 250.0);
  ASSERT_TRUE(waitUntil([&] { return idle(v.get()); }));
  QImage before = v->pixmap().toImage();
  // With the buffer disabled no data arrives to fill the strips, so they can be examined without
  // racing the load.
  v->grayBuffer()->enable(false);  // the strips are painted as background only
  v->shiftPixmap(10, 0);
  QImage after = v->pixmap().toImage();
  EXPECT_EQ(after.pixel(5, 100), qRgb(0, 0, 0));
  // The background strip reaches column 10, one beyond the ten columns 0 to 9 that the shift
  // uncovers.
  EXPECT_EQ(after.pixel(10, 100), qRgb(0, 0, 0));
  EXPECT_EQ(after.pixel(50, 100), before.pixel(40, 100));
  v->shiftPixmap(0, -20);
  after = v->pixmap().toImage();
  EXPECT_EQ(after.pixel(200, 285), qRgb(0, 0, 0));
  // Both shifts add up: 10 to the right and 20 upwards, so (200, 200) now shows what was at (190,
  // 220). Rows 280 to 299 are the strip exposed by the second shift.
  EXPECT_EQ(after.pixel(200, 200), before.pixel(190, 220));
}


TEST_F(CubeViewportTest, MouseSignalsCarryButtonAndModifiers) {
  Cube *cube = openCube(100, 100, 1);
  std::unique_ptr<TestViewport> v = shown(cube, 200, 200);
  QSignalSpy press(v.get(), &CubeViewport::mouseButtonPress);
  QSignalSpy release(v.get(), &CubeViewport::mouseButtonRelease);
  QSignalSpy dbl(v.get(), &CubeViewport::mouseDoubleClick);
  // mouseMove is overloaded, so the signature has to be named for the signal's address to be
  // unambiguous.
  QSignalSpy move(v.get(), QOverload<QPoint, Qt::MouseButton>::of(&CubeViewport::mouseMove));

  QTest::mousePress(v->viewport(), Qt::LeftButton, Qt::ShiftModifier, QPoint(10, 20));
  QTest::mouseRelease(v->viewport(), Qt::RightButton, Qt::ControlModifier, QPoint(30, 40));
  QTest::mouseDClick(v->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 6));
  // Created only after the simulated clicks, so that the counts of one cover just the enter and
  // leave events sent by hand. The order enter, move, leave matters as well, because tracking is
  // switched on by the first and off by the last.
  QSignalSpy enter(v.get(), &CubeViewport::mouseEnter);
  QSignalSpy leave(v.get(), &CubeViewport::mouseLeave);
  QEvent in(QEvent::Enter);
  QApplication::sendEvent(v->viewport(), &in);
  EXPECT_TRUE(v->viewport()->hasMouseTracking());
  // A move without a button reaches the viewport while it tracks the mouse.
  QMouseEvent moved(QEvent::MouseMove, QPointF(7, 8), Qt::NoButton, Qt::NoButton, Qt::AltModifier);
  QApplication::sendEvent(v->viewport(), &moved);
  QEvent out(QEvent::Leave);
  QApplication::sendEvent(v->viewport(), &out);
  EXPECT_FALSE(v->viewport()->hasMouseTracking());
  EXPECT_EQ(enter.count(), 1);
  EXPECT_EQ(leave.count(), 1);

  ASSERT_GE(press.count(), 1);
  EXPECT_EQ(press[0][0].toPoint(), QPoint(10, 20));
  // Button and modifiers travel as one sum inside the Qt::MouseButton argument. The sum is usually
  // no named enumerator, so both sides are compared as integers.
  EXPECT_EQ((int) press[0][1].value<Qt::MouseButton>(), (int) Qt::LeftButton + (int) Qt::ShiftModifier);
  ASSERT_EQ(release.count(), 1);
  EXPECT_EQ((int) release[0][1].value<Qt::MouseButton>(), (int) Qt::RightButton + (int) Qt::ControlModifier);
  ASSERT_EQ(dbl.count(), 1);
  EXPECT_EQ(dbl[0][0].toPoint(), QPoint(5, 6));
  ASSERT_EQ(move.count(), 1);
  EXPECT_EQ(move[0][0].toPoint(), QPoint(7, 8));
  // Without a button only the modifier is left in the sum.
  EXPECT_EQ((int) move[0][1].value<Qt::MouseButton>(), (int) Qt::AltModifier);
}


TEST_F(CubeViewportTest, ProgressRunsToOneHundredOnce) {
  Cube *cube = openCube(1000, 500, 1);
  // The shown() helper is not used here, because the spies must be connected before the show
  // starts the loading, or the initial 0 would be missed.
  TestViewport v(cube);
  QSignalSpy progress(&v, &CubeViewport::progressChanged);
  QSignalSpy pixels(&v, &CubeViewport::screenPixelsChanged);
  sizeTo(&v, 400, 400);
  v.show();
  // Waits for the reported value and not for idle buffers, as the final 100 comes from a progress
  // report that may follow the end of loading.
  ASSERT_TRUE(waitUntil([&] { return !progress.isEmpty() && progress.last()[0].toInt() == 100; }));
  int hundreds = 0;
  for (int i = 0; i < progress.count(); i++) {
    int p = progress[i][0].toInt();
    if (p == 100) hundreds++;
    else EXPECT_TRUE(p >= 0 && p <= 99) << p;
  }
  EXPECT_EQ(hundreds, 1);
  EXPECT_EQ(progress[0][0].toInt(), 0);
  // The timer stopped: further ticks never come.
  int seen = progress.count();
  QCoreApplication::processEvents();
  EXPECT_EQ(progress.count(), seen);
  EXPECT_GE(pixels.count(), 1);

  // Without buffers the viewport reports 0.
  v.onProgressTimer();
  EXPECT_EQ(progress.last()[0].toInt(), 100);
}


TEST_F(CubeViewportTest, CloseQuestionAnswers) {
  Cube *cube = openCube(50, 50, 1);
  struct Case { QString button; bool closed; int saves; int discards; };
  for (Case c : {Case{"Cancel", false, 0, 0}, Case{"Discard", true, 0, 1}, Case{"Save", true, 1, 0}}) {
    // Every case gets a new viewport, because a successful close and the unsaved flag would
    // otherwise carry over to the next one.
    std::unique_ptr<TestViewport> v = shown(cube, 100, 100);
    QSignalSpy save(v.get(), &CubeViewport::saveChanges);
    QSignalSpy discard(v.get(), &CubeViewport::discardChanges);
    v->cubeChanged(true);
    GuiTest::Shown box;
    // Must exist before close() is called: the question is modal, so close() does not return until
    // something has pressed a button.
    GuiTest::ModalAnswer answer(GuiTest::ModalAnswer::button(c.button, &box));
    bool closed = v->close();
    EXPECT_TRUE(answer.answered());
    EXPECT_EQ(closed, c.closed) << c.button.toStdString();
    EXPECT_EQ(box.title, "Pixscope");
    EXPECT_EQ(box.text, "The document contains unsaved changes\nDo you want to save the changes before exiting?");
    EXPECT_EQ(box.buttons, QStringList({"Save", "Discard", "Cancel"}));
    EXPECT_EQ(save.count(), c.saves);
    EXPECT_EQ(discard.count(), c.discards);
  }
  std::unique_ptr<TestViewport> v = shown(cube, 100, 100);
  // Unchanged contents must close without a question. No ModalAnswer is set up here, so none is
  // expected to appear.
  EXPECT_TRUE(v->close());
}


TEST_F(CubeViewportTest, DefaultAndSpecialStretchOutputs) {
  // Values 300 (default stretch: passed through, low 8 bits 44), Null and His.
  std::string path = dir.file("special.cub");
  OrvaTest::makeBsqCube(path, 4, 1, 1, [](int s, int, int) {
    return s == 1 ? 300.0 : s == 2 ? Null : s == 3 ? His : 1000.0;
  });
  Cube cube;
  cube.open(path, "r");
  TestViewport v(&cube);
  // Emptied before the first show, so that no automatic stretch is applied and the default one
  // stays in effect.
  v.autoStretch.clear();
  sizeTo(&v, 40, 10);
  v.show();
  ASSERT_TRUE(waitUntil([&] { return idle(&v); }));
  // Each cube pixel becomes 10 viewport pixels wide, so the four samples fill the 40 columns, and
  // 2.5 is the middle between samples 1 and 4.
  v.setScale(10.0, 2.5, 1.0);
  ASSERT_TRUE(waitUntil([&] { return idle(&v); }));
  // Reads the pixmap anew on each call, so the same lambda serves before and after a change of
  // stretch.
  auto at = [&](int s) {
    int x, y;
    v.cubeToViewport(s, 1, x, y);
    return qRed(v.pixmap().toImage().pixel(x, y));
  };
  EXPECT_EQ(at(1), 44);
  EXPECT_EQ(at(2), 0);
  EXPECT_EQ(at(3), 255);
  // The default stretch passes the value through and the display keeps its low 8 bits: 1000 - 3 x
  // 256 = 232.
  EXPECT_EQ(at(4), 1000 & 0xff);

  // A text stretch keeps the special outputs of a plain stretch: Null and above the pairs are black.
  v.stretchGray(QString("0:0 255:255"));
  EXPECT_EQ(at(2), 0);
  EXPECT_EQ(at(4), 0);
  // Sample 1 holds 300, above the last pair at 255, so it turns black where the default stretch
  // showed 44.
  EXPECT_EQ(at(1), 0);

  // The inputs 10 and 5 are not ascending, so the text is refused. The copy taken first shows that
  // a refused text leaves the current stretch as it was.
  Stretch before = v.grayStretch();
  expectErrorText([&] { v.stretchGray(QString("10:0 5:255")); }, "Invalid stretch pairs [");
  EXPECT_EQ(v.grayStretch().Text(), before.Text());
}


TEST_F(CubeViewportTest, BandsAndStretchMemories) {
  Cube *cube = openCube(60, 40, 6);
  std::unique_ptr<TestViewport> v = shown(cube, 120, 80);
  v->autoStretch.clear();
  // Drops the entry of the first show. From here the list counts the automatic stretches asked
  // for, which tells a remembered band from one seen for the first time.
  v->restretched.clear();

  Stretch s3;
  s3.AddPair(0, 0);
  s3.AddPair(100, 255);
  v->viewGray(3);
  ASSERT_TRUE(waitUntil([&] { return idle(v.get()); }));
  EXPECT_EQ(v->restretched.size(), 1u);
  // Applying a stretch by hand also stores it for the band on display, here band 3, which the
  // return to that band below relies on.
  v->stretchGray(s3);
  v->viewGray(5);
  ASSERT_TRUE(waitUntil([&] { return idle(v.get()); }));
  EXPECT_EQ(v->restretched.size(), 2u);
  v->viewGray(3);
  ASSERT_TRUE(waitUntil([&] { return idle(v.get()); }));
  EXPECT_EQ(v->restretched.size(), 2u) << "band 3's stretch was remembered";
  EXPECT_EQ(v->grayStretch().Text(), s3.Text());

  v->viewGray(5);
  // Called while band 5 is shown. The return to band 5 just before it adds no request, as that
  // band was remembered; band 3 then has to be stretched again, which makes three.
  v->forgetStretches();
  v->viewGray(3);
  ASSERT_TRUE(waitUntil([&] { return idle(v.get()); }));
  EXPECT_EQ(v->restretched.size(), 3u) << "band 5 was remembered, band 3 forgotten";

  Stretch all;
  all.AddPair(0, 10);
  all.AddPair(50, 20);
  // Applies to bands without a stretch of their own too: band 2 has not been shown before and
  // still comes up with it.
  v->setAllBandStretches(all);
  v->viewGray(2);
  EXPECT_EQ(v->grayStretch().Text(), all.Text());

  // Known global stretches: the first applied stays.
  Stretch s1, s2;
  s1.AddPair(0, 0);
  s1.AddPair(10, 255);
  s2.AddPair(0, 0);
  s2.AddPair(20, 255);
  v->forgetStretches();
  v->viewGray(6);
  v->stretchGray(s1);
  v->stretchGray(s2);
  // s2 is on display at this point, yet s1 comes back, because it was the first stretch applied
  // after the memories were cleared.
  v->stretchKnownGlobal();
  EXPECT_EQ(v->grayStretch().Text(), s1.Text());

  // Colour display of three bands without remembered stretches.
  v->forgetStretches();
  v->restretched.clear();
  QSignalSpy title(v.get(), &CubeViewport::windowTitleChanged);
  v->viewRGB(3, 2, 1);
  // Three bands change in one call, but the title must be announced once and not once per colour.
  EXPECT_EQ(title.count(), 1);
  // 200% is the fit of the 60 x 40 cube in the 120 x 80 viewport.
  EXPECT_EQ(v->windowTitle(), "view.cub @ 200% (RGB = 3,2,1)");
  EXPECT_EQ(v->grayBuffer(), nullptr);
  ASSERT_NE(v->redBuffer(), nullptr);
  EXPECT_TRUE(v->isColor());
  ASSERT_TRUE(waitUntil([&] { return idle(v.get()); }));
  EXPECT_EQ(v->restretched.size(), 3u);

  // Bands outside the cube change nothing.
  expectErrorText([&] { v->viewGray(7); }, "Band [7]");
  // Red band 1 is valid and only green is not. Since redBand() is still 3 afterwards, no band may
  // be switched before all three have been checked.
  expectErrorText([&] { v->viewRGB(1, 0, 2); }, "Band [0]");
  EXPECT_TRUE(v->isColor());
  EXPECT_EQ(v->redBand(), 3);
  EXPECT_EQ(v->grayBuffer(), nullptr);
}


TEST_F(CubeViewportTest, ColourRendering) {
  Cube *cube = openCube(300, 200, 3);
  std::unique_ptr<TestViewport> v = shown(cube, 300, 200);
  v->viewRGB(1, 2, 3);
  v->setScale(1.0, 150.0, 100.0);
  ASSERT_TRUE(waitUntil([&] { return idle(v.get()); }));
  Stretch identity;
  identity.AddPair(0, 0);
  // Input equals output over the range, so each colour shows the low 8 bits of its own band and a
  // mix-up of channels becomes visible.
  identity.AddPair(1000, 1000);
  v->stretchRed(identity);
  v->stretchGreen(identity);
  v->stretchBlue(identity);
  int x, y;
  v->cubeToViewport(20, 10, x, y);
  QRgb pixel = v->pixmap().toImage().pixel(x, y);
  // Reproduces the display's conversion: round to the nearest integer, then keep the low 8 bits,
  // so 300.4 becomes 300 and then 44.
  auto byte = [](double value) { return (int) (value + 0.5) & 0xff; };
  EXPECT_EQ(qRed(pixel), byte(gradient(20, 10, 1)));
  EXPECT_EQ(qGreen(pixel), byte(gradient(20, 10, 2)));
  EXPECT_EQ(qBlue(pixel), byte(gradient(20, 10, 3)));
  v->stretchRed(QString("0:0 350:255"));
  v->stretchGreen(QString("0:0 350:255"));
  // These last stretches serve the screenshot only; the pixel checks above need the identity
  // stretch.
  v->stretchBlue(QString("0:0 700:255"));
  GuiTest::screenshot(v.get(), "cube-viewport-colour");
}


TEST_F(CubeViewportTest, PixelReadsGoToTheCube) {
  Cube *cube = openCube(30, 20, 2);
  // Never shown, so no buffer has to be loaded for the reads below; they work on cube coordinates,
  // not on screen pixels.
  TestViewport v(cube);
  // The reference is narrowed to float because the pixels come back in single precision; a plain
  // double could differ in the last digits.
  EXPECT_DOUBLE_EQ(v.grayPixel(30, 5), (float) gradient(30, 5, 1));
  // Band 2 serves both red and blue, so one band may be used for more than one colour.
  v.viewRGB(2, 1, 2);
  EXPECT_DOUBLE_EQ(v.redPixel(3, 4), (float) gradient(3, 4, 2));
  EXPECT_DOUBLE_EQ(v.greenPixel(3, 4), (float) gradient(3, 4, 1));
  EXPECT_DOUBLE_EQ(v.bluePixel(1, 1), (float) gradient(1, 1, 2));
}


TEST_F(CubeViewportTest, BrickChangesAreAnsweredAndApplied) {
  Cube *cube = openCube(200, 100, 1);
  std::string otherPath = dir.file("other.cub");
  OrvaTest::makeBsqCube(otherPath, 20, 20, 1, gradient);
  Cube other;
  other.open(otherPath, "rw");
  CubeDataThread thread;
  // Both cubes belong to one thread, so the viewport also hears of changes to the cube it does not
  // show.
  thread.AddCube(cube);
  int otherId = thread.AddCube(&other);
  OrvaTest::Replies replies(&thread);
  {
    // The inner block destroys the viewport before the lock check that follows, while the thread
    // and both cubes are still alive.
    TestViewport v(cube, &thread);
    sizeTo(&v, 200, 100);
    v.show();
    ASSERT_TRUE(waitUntil([&] { return idle(&v); }));
    QSignalSpy done(&v, &CubeViewport::doneWithData);
    QSignalSpy pixels(&v, &CubeViewport::screenPixelsChanged);

    // A write to the other cube is announced; the viewport only hands it back.
    OrvaTest::request(&thread, true, otherId, 1, 1, 4, 1, 1, &other);
    auto reply = replies.waitFor(&other);
    ASSERT_TRUE(reply.has_value());
    for (int i = 0; i < reply->brick->size(); i++) (*reply->brick)[i] = 77;
    OrvaTest::handBack(&thread, otherId, reply->brick);
    ASSERT_TRUE(waitUntil([&] { return done.count() == 1; }));
    EXPECT_EQ(done[0][0].toInt(), otherId);
    // The other cube's data must not lead to any repainting here.
    EXPECT_EQ(pixels.count(), 0);
  }
  // Every lock was given back: a write of the same area is served.
  OrvaTest::request(&thread, true, otherId, 1, 1, 4, 1, 1, &thread);
  auto again = replies.waitFor(&thread);
  ASSERT_TRUE(again.has_value());
  OrvaTest::handBack(&thread, otherId, again->brick);
  ASSERT_TRUE(OrvaTest::drain(&thread));
}


TEST_F(CubeViewportTest, CubeContentsChangedRereadsTheArea) {
  std::string path = dir.file("edit.cub");
  OrvaTest::makeBsqCube(path, 100, 50, 1, gradient);
  Cube cube;
  cube.open(path, "rw");
  TestViewport v(&cube);
  v.autoStretch.clear();
  sizeTo(&v, 200, 100);
  v.show();
  ASSERT_TRUE(waitUntil([&] { return idle(&v); }));
  // A brick of a single pixel, so that exactly one cube position changes on disk.
  Brick brick(1, 1, 1, cube.getPixelType());
  brick.SetBasePosition(10, 10, 1);
  brick[0] = 3.0;
  cube.write(brick);
  // The write went directly to the cube, so the viewport has to be told. The rectangle is in cube
  // coordinates starting at 1, and as QRect corners are inclusive, equal corners mean one pixel.
  v.cubeContentsChanged(QRect(QPoint(10, 10), QPoint(10, 10)));
  ASSERT_TRUE(waitUntil([&] { return idle(&v); }));
  int x, y;
  v.cubeToViewport(10, 10, x, y);
  // With the default stretch the written value 3 appears as gray 3.
  EXPECT_EQ(qRed(v.pixmap().toImage().pixel(x, y)), 3);
  // The first pixel, at the cube's corner, too.
  brick.SetBasePosition(1, 1, 1);
  brick[0] = 9.0;
  cube.write(brick);
  v.cubeContentsChanged(QRect(QPoint(1, 1), QPoint(1, 1)));
  ASSERT_TRUE(waitUntil([&] { return idle(&v); }));
  v.cubeToViewport(1, 1, x, y);
  EXPECT_EQ(qRed(v.pixmap().toImage().pixel(x, y)), 9);
}


TEST_F(CubeViewportTest, CaptionTexts) {
  Cube *cube = openCube(1000, 500, 1);
  QWidget window;
  TestViewport v(cube, nullptr, &window);
  struct Case { double scale; QString text; };
  // The percentage is printed with at most six significant digits and no trailing zeros, hence
  // 33.3333 for a third and 0.2 for 0.002.
  for (Case c : {Case{0.4, "40"}, Case{1.0 / 3.0, "33.3333"}, Case{0.002, "0.2"}, Case{2, "200"}}) {
    v.setScale(c.scale);
    EXPECT_EQ(window.windowTitle(), "view.cub @ " + c.text + "% (Gray = 1)");
  }
  // Setting the flag alone leaves the title as it is; the asterisk appears when the caption is
  // built the next time.
  v.cubeChanged(true);
  EXPECT_EQ(window.windowTitle(), "view.cub @ 200% (Gray = 1)");
  v.setCaption();
  EXPECT_EQ(window.windowTitle(), "view.cub @ 200% (Gray = 1)*");

  // Without a parent the viewport carries its own caption.
  TestViewport alone(cube);
  EXPECT_EQ(alone.windowTitle(), "view.cub @ -100% (Gray = 1)");
}


TEST_F(CubeViewportTest, WhatsThisTextAndPvl) {
  // Five names for six bands, so that band 6 has none and the handling of a list that is too short
  // is covered.
  Cube *cube = openCube(100, 80, 6, {"F0", "F1", "F2", "F3", "F4"});
  std::unique_ptr<TestViewport> v = shown(cube, 200, 160);
  v->viewRGB(4, 5, 6);
  ASSERT_TRUE(waitUntil([&] { return idle(v.get()); }));
  // The help text is written when the pixmap is painted with loaded buffers, so the wait has to
  // come first.
  v->paintPixmap();
  QString help = v->viewport()->whatsThis();
  EXPECT_TRUE(help.startsWith("<b>Function: </b>Viewport to " +
                              QString::fromStdString(cube->getFilename())));
  // Names are looked up by band: 4 and 5 give F3 and F4, the fourth and fifth entries. Band 6 lies
  // beyond the list and gets None as a filler, so the three values still line up with red, green
  // and blue.
  EXPECT_TRUE(help.contains("Bands(RGB)&nbsp;Virtual  = 4, 5, 6 Physical = 4, 5, 6"
                            "<br>FilterName = F3, F4, None</blockQuote></p>")) << help.toStdString();
  EXPECT_TRUE(help.contains("<p><b>Cube Dimensions:</b>       <blockQuote>Samples = 100<br>"
                            "Lines = 80<br>Bands = 6</blockquote></p>"));
  EXPECT_TRUE(help.endsWith("<p><b>Viewport Dimensions:</b>       <blockQuote>Samples = 200<br>"
                            "Lines = 160</blockquote></p>"));
  // At scale 2 the 100 x 80 cube fills the 200 x 160 viewport exactly, so the visible area is the
  // whole cube.
  EXPECT_TRUE(help.contains("<p><b>Visible Cube Area:</b><blockQuote>       Samples = 1-100<br>"
                            "       Lines = 1-80<br> "));

  Pvl pvl;
  v->getAllWhatsThisInfo(pvl);
  PvlObject &what = pvl.FindObject("WhatsThis");
  EXPECT_EQ(std::string(what["Cube"][0]), cube->getFilename());
  EXPECT_EQ(what.FindGroup("CubeDimensions")["Bands"][0].ToInteger(), 6);
  EXPECT_EQ(what.FindGroup("ViewportDimensions")["Lines"][0].ToInteger(), 160);
  PvlObject &area = what.FindObject("CubeArea");
  EXPECT_EQ(area["EndSample"][0].ToInteger(), 100);
  PvlGroup &bands = area.FindGroup("Bands");
  EXPECT_EQ(std::string(bands["Color"][0]), "RGB");
  ASSERT_EQ(bands["FilterName"].Size(), 3);
  EXPECT_EQ(std::string(bands["FilterName"][2]), "None");
  // One value per colour in the order red, green, blue, so index 1 is the green band.
  EXPECT_EQ(std::string(bands["Virtual"][1]), "5");

  // Gray band 6 of five names: no filter name at all.
  v->viewGray(6);
  ASSERT_TRUE(waitUntil([&] { return idle(v.get()); }));
  v->paintPixmap();
  // A gray display has no other colours to line up with, so a missing name drops the entry instead
  // of showing None.
  EXPECT_FALSE(v->viewport()->whatsThis().contains("FilterName"));
  Pvl gray;
  v->getAllWhatsThisInfo(gray);
  EXPECT_FALSE(gray.FindObject("WhatsThis").FindObject("CubeArea").FindGroup("Bands").HasKeyword("FilterName"));

  // No BandBin: no filter names either.
  Cube *plain = openCube(10, 10, 1, {}, "plain.cub");
  TestViewport p(plain);
  Pvl none;
  p.getAllWhatsThisInfo(none);
  PvlGroup &plainBands = none.FindObject("WhatsThis").FindObject("CubeArea").FindGroup("Bands");
  EXPECT_FALSE(plainBands.HasKeyword("FilterName"));
  EXPECT_EQ(std::string(plainBands["Color"][0]), "Gray");
}


// Unlike the test of cubeContentsChanged, nobody tells the viewport here: the change reaches it
// through the shared data thread when the written brick is handed back.
TEST_F(CubeViewportTest, ChangedBrickOfTheOwnCubeIsCopiedIn) {
  std::string path = dir.file("written.cub");
  OrvaTest::makeBsqCube(path, 100, 50, 1, gradient);
  Cube cube;
  cube.open(path, "rw");
  CubeDataThread thread;
  int id = thread.AddCube(&cube);
  OrvaTest::Replies replies(&thread);
  TestViewport v(&cube, &thread);
  v.autoStretch.clear();
  sizeTo(&v, 200, 100);
  v.show();
  ASSERT_TRUE(waitUntil([&] { return idle(&v); }));
  v.setScale(2.0, 50.0, 25.0);
  ASSERT_TRUE(waitUntil([&] { return idle(&v); }));
  QSignalSpy done(&v, &CubeViewport::doneWithData);

  // A write of samples 20 to 23 of line 10; every viewport pixel of them shows the new values.
  OrvaTest::request(&thread, true, id, 20, 10, 23, 10, 1, &v);
  auto reply = replies.waitFor(&v);
  ASSERT_TRUE(reply.has_value());
  // A different value per sample, 100 to 103, so that a brick copied in at a shifted position
  // would be noticed.
  for (int i = 0; i < reply->brick->size(); i++) (*reply->brick)[i] = 100 + i;
  OrvaTest::handBack(&thread, id, reply->brick);
  // doneWithData marks the point where the viewport has finished with the changed brick, so the
  // picture is read only after it.
  ASSERT_TRUE(waitUntil([&] { return done.count() == 1; }));
  QImage image = v.pixmap().toImage();
  for (int s = 20; s <= 23; s++) {
    int x, y;
    v.cubeToViewport(s, 10, x, y);
    // At scale 2 a cube pixel covers 2 x 2 viewport pixels, and cubeToViewport returns the lower
    // right one, so the others are at offset -1.
    for (int dx : {-1, 0}) {
      for (int dy : {-1, 0}) {
        EXPECT_EQ(qRed(image.pixel(x + dx, y + dy)), 100 + s - 20) << s << " " << dx << " " << dy;
      }
    }
  }
  // Beside the brick the picture is unchanged.
  int x, y;
  // The written samples end at 23, so sample 25 must still show the gradient, rounded and cut to 8
  // bits.
  v.cubeToViewport(25, 10, x, y);
  EXPECT_EQ(qRed(image.pixel(x, y)), (int) (gradient(25, 10, 1) + 0.5) & 0xff);
}


// The pointer moves need a real X server: the test runs itself again under
// xvfb-run, where the part below the check does the work.
TEST_F(CubeViewportTest, PointerMovesStayInside) {
  // The variable is set for the child only. Without this check the child would start itself again
  // without end.
  if (!getenv("ORVA_VIEWPORT_UNDER_X")) {
    ASSERT_EQ(access("/usr/bin/xvfb-run", X_OK), 0) << "needs xvfb-run (package xvfb)";
    std::string out = dir.file("x.out");
    // The program is named through this process's own number, because /proc/self in the child's
    // command line would mean whichever program opens it there. Removing QT_QPA_PLATFORM keeps a
    // platform chosen for the other tests from bypassing the X server, and -a picks a free display
    // number.
    std::string command = "/usr/bin/xvfb-run -a env -u QT_QPA_PLATFORM ORVA_VIEWPORT_UNDER_X=1 "
                          "/proc/" + std::to_string(getpid()) + "/exe "
                          "--gtest_filter=CubeViewportTest.PointerMovesStayInside > " + out + " 2>&1";
    int status = std::system(command.c_str());
    std::string text = OrvaTest::readFile(out);
    EXPECT_EQ(status, 0) << text;
    // The exit status alone is not enough: gtest also returns 0 when the filter matches no test,
    // for instance after a rename that misses the name in the command.
    EXPECT_NE(text.find("[  PASSED  ] 1 test"), std::string::npos) << text;
    return;
  }

  Cube *cube = openCube(100, 100, 1);
  TestViewport v(cube);
  sizeTo(&v, 200, 200);
  // Away from the screen's corner, so that a position left of the viewport, such as -5 further
  // down, still exists on the screen.
  v.move(100, 100);
  v.show();
  // Cursor positions are converted between widget and screen, which is only dependable once the
  // window is really in place.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&v));
  v.activateWindow();

  v.setCursorPosition(10, 20);
  EXPECT_EQ(v.cursorPosition(), QPoint(10, 20));
  EXPECT_TRUE(v.cursorInside());
  v.moveCursor(5, 5);
  EXPECT_EQ(v.cursorPosition(), QPoint(15, 25));

  struct Case { QPoint start; int key; QPoint expected; };
  // In a 200 x 200 viewport the valid positions run from 0 to 199. Arrow keys at an edge must not
  // push the pointer out, while the same corner still allows a step inwards: up from (199, 199)
  // gives (199, 198).
  for (Case c : {Case{{0, 0}, Qt::Key_Left, {0, 0}}, Case{{0, 0}, Qt::Key_Up, {0, 0}},
                 Case{{199, 199}, Qt::Key_Right, {199, 199}}, Case{{199, 199}, Qt::Key_Down, {199, 199}},
                 Case{{199, 199}, Qt::Key_Up, {199, 198}}, Case{{50, 50}, Qt::Key_Left, {49, 50}}}) {
    v.setCursorPosition(c.start.x(), c.start.y());
    QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier);
    QApplication::sendEvent(&v, &press);
    EXPECT_EQ(v.cursorPosition(), c.expected) << c.key;
  }
  // Setting a position is not limited to the viewport, unlike the key moves.
  v.setCursorPosition(-5, 50);
  EXPECT_FALSE(v.cursorInside());
  // With the pointer outside, relative moves are ignored, so it stays at -5 and does not go to -6.
  v.moveCursor(-1, 0);
  EXPECT_EQ(v.cursorPosition(), QPoint(-5, 50));
}
