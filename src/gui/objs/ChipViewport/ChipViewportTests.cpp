// The chip viewport: its gray image and stretch (checked against the numpy
// peer), the lock against pushed and null stretches, the crosshair, circle
// and measure crosses, moving the tack point by mouse, keys and pan slots,
// zoom, rotation and geometry matching, and the one-paint temporary view.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>

#include "Chip.h"
#include "ChipTestSupport.h"
#include "ChipViewport.h"
#include "ChipViewportTestSupport.h"
#include "ControlMeasure.h"
#include "ControlNet.h"
#include "ControlPoint.h"
#include "Cube.h"
#include "GuiTestSupport.h"
#include "iException.h"
#include "ModalAnswer.h"
#include "OrvaTestSupport.h"
#include "SpecialPixel.h"
#include "StretchTestSupport.h"
#include "ViewportTestSupport.h"

using namespace Orva;
using namespace OrvaTest;

namespace {

  // The odd size gives the chip a single centre pixel, (41 + 1) / 2 = 21, with 20 pixels on every
  // side. A viewport of the same size shows chip pixel n at widget pixel n - 1, and the
  // coordinates in all the tests rest on that.
  int const chipSize = 41;  // tack pixel 21, drawn at widget pixel (20, 20)

  //! A texture cube whose label composes a serial number, a chip on it and a viewport.
  struct Scene {
    // The order of the members matters because they are destroyed in reverse: the viewport goes
    // first, since it only points at the chip and the cube, and the cube goes before the directory
    // that holds its file.
    TempDir dir;
    Cube cube;
    Chip chip{chipSize, chipSize};
    std::unique_ptr<ChipViewport> view;

    // Without the instrument group the cube's serial number comes out as "Unknown", which the
    // measure cross test needs. The chip is loaded but not yet given to the viewport, so each test
    // decides when setChip runs.
    explicit Scene(bool withInstrument = true) {
      // A QWidget cannot be constructed before the application object exists, so this has to come
      // before the viewport is made.
      GuiTest::application();
      ChipViewTest::primeAlphaSerials();
      PvlGroup instrument = ChipViewTest::alphaInstrument("7");
      writeTextureCube(dir.file("plain.cub"), ChipViewTest::textureSize,
                       ChipViewTest::textureSize, ChipViewTest::texture(),
                       withInstrument ? &instrument : nullptr);
      cube.open(dir.file("plain.cub"));
      // The tack has to be set before the load, which reads the cube around it. At scale 1 the
      // chip then covers cube pixels 60 to 100 both ways: chip pixel 1 is 80 - 20 and chip pixel
      // 41 is 80 + 20.
      chip.TackCube(80, 80);
      chip.Load(cube, 0.0, 1.0, 1);
      view.reset(new ChipViewport(chipSize, chipSize));
    }

    // Collects the pixels line by line, counting from 1. The viewport reloads this same chip in
    // place, so a call after a pan or zoom returns the new pixels and has to follow the action it
    // checks.
    std::vector<double> chipValues() const {
      std::vector<double> values;
      for (int l = 1; l <= chip.Lines(); l++) {
        for (int s = 1; s <= chip.Samples(); s++) values.push_back(chip.GetValue(s, l));
      }
      return values;
    }
  };

  //! A message box's title and text, answered by Ok while the scope lasts.
  struct BoxWatch {
    // Must stay ahead of the answer, whose initializer takes its address. A modal box blocks its
    // caller, so a watch has to be constructed before the call that opens the box.
    GuiTest::Shown shown;
    GuiTest::ModalAnswer answer{GuiTest::ModalAnswer::button("OK", &shown)};
  };
}

// Separates two kinds of action without a chip: those that have to load one throw, while moves of
// the tack point return silently and emit nothing.
TEST(ChipViewport, NullChipsAndActionsBeforeAChip) {
  Scene scene;
  ChipViewport &view = *scene.view;
  QSignalSpy moved(&view, SIGNAL(userMovedTackPoint()));
  QSignalSpy changed(&view, SIGNAL(tackPointChanged(double)));
  for (auto f : std::vector<std::function<void()>>{
           [&] { view.setChip(nullptr, &scene.cube); },
           [&] { view.setChip(&scene.chip, nullptr); },
           [&] { view.reloadChip(80, 80); },
           [&] { view.refreshView(0, 0); },
           [&] { view.zoomIn(); },
           [&] { view.zoom1(); }}) {
    // Either pointer being null is enough for setChip to refuse, and the reloading calls fail with
    // the same message because no chip was ever accepted.
    expectError(f, iException::ProgrammerError, "Can not view NULL chip pointer");
  }
  // Moves without a chip do nothing.
  view.panUp();
  view.panRight();
  QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  QTest::keyClick(&view, Qt::Key_Left);
  EXPECT_EQ(moved.count(), 0);
  EXPECT_EQ(changed.count(), 0);
  EXPECT_EQ(view.chip(), nullptr);
  // Nothing but the background and the crosshair is drawn.
  QImage image = ChipViewTest::grabbed(view);
  // The crosshair runs through the centre, 41 / 2 = 20, so (20, 5) lies on its vertical arm while
  // (5, 5) is off both arms.
  EXPECT_TRUE(ChipViewTest::shows(image, 20, 5, Qt::red));
  EXPECT_FALSE(ChipViewTest::shows(image, 5, 5, Qt::red));
}

TEST(ChipViewport, StretchFromTheChipMatchesTheNumpyPeer) {
  Scene scene;
  ChipViewport &view = *scene.view;
  QSignalSpy changed(&view, SIGNAL(tackPointChanged(double)));
  view.setChip(&scene.chip, &scene.cube);
  // setChip announces itself once. The signal's argument is the zoom factor, 1.0 for a new chip,
  // and not a coordinate as the signal's name might suggest.
  ASSERT_EQ(changed.count(), 1);
  EXPECT_EQ(changed.at(0).at(0).toDouble(), 1.0);

  std::pair<double, double> peer = StretchTest::peerPairs(scene.chipValues(), 1024);
  StretchTest::expectPairs(view.stretch(), peer.first, peer.second);
  StretchTest::expectPairs(view.savedStretch(), peer.first, peer.second);
  // Special outputs of the display stretch.
  EXPECT_EQ(view.stretch().Map(Null), 0.0);
  EXPECT_EQ(view.stretch().Map(Lrs), 0.0);
  EXPECT_EQ(view.stretch().Map(Hrs), 255.0);

  // Every image pixel is the linear gray level of its chip value.
  QImage const *image = view.chipImage();
  ASSERT_TRUE(image);
  EXPECT_EQ(image->size(), QSize(chipSize, chipSize));
  EXPECT_EQ(image->format(), QImage::Format_RGB32);
  int mismatches = 0;
  for (int l = 1; l <= chipSize; l++) {
    for (int s = 1; s <= chipSize; s++) {
      double v = scene.chip.GetValue(s, l);
      // Recomputes the gray level independently of the Stretch class: values at or outside the two
      // pairs are clamped to 0 or 255, and a value halfway between them gives 0.5 * 255 = 127.5.
      double g = v <= peer.first ? 0.0 :
                 v >= peer.second ? 255.0 :
                 (v - peer.first) / (peer.second - peer.first) * 255.0;
      // Chip pixels count from 1 and image pixels from 0, hence the shift by one in both
      // directions.
      int gray = qGray(image->pixel(s - 1, l - 1));
      // One level of tolerance allows for either way of making an integer: 127.5 may be painted as
      // 127 or as 128, and the cast here cuts it to 127.
      if (std::abs(gray - (int) g) > 1) mismatches++;
    }
  }
  EXPECT_EQ(mismatches, 0);

  // Chips whose percent points coincide get the no-data pairs.
  struct Case {
    char const *what;
    std::function<void(Chip &)> make;
  };
  Case const cases[] = {
    {"constant", [](Chip &c) { c.SetAllValues(42.0); }},
    {"no valid pixels", [](Chip &c) { c.SetAllValues(Null); }},
    {"one valid pixel", [](Chip &c) { c.SetAllValues(Null); c.SetValue(3, 3, 7.0); }},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.what);
    // The chip is filled by hand and not loaded from the cube, so setChip has to use the pixels as
    // it finds them; a reload from the texture would give ordinary pairs. It is declared before
    // the viewport so that it outlives the viewport's pointer to it.
    Chip chip(chipSize, chipSize);
    c.make(chip);
    ChipViewport other(chipSize, chipSize);
    other.setChip(&chip, &scene.cube);
    StretchTest::expectNoDataPairs(other.stretch());
    EXPECT_EQ(other.stretch().Output(0), 0.0);
    EXPECT_EQ(other.stretch().Output(1), 255.0);
  }
  GuiTest::screenshot(&view, "ChipViewport-stretched");
}

// Follows one viewport through a sequence in which every part starts from the stretch the part
// before left behind, so the blocks cannot be reordered freely.
TEST(ChipViewport, LockedStretchAgainstPushedAndNullStretches) {
  Scene scene;
  ChipViewport &view = *scene.view;
  view.setChip(&scene.chip, &scene.cube);
  // Taken by value, because the reference that stretch() returns would follow the later changes
  // and make the comparison below meaningless.
  Stretch first = view.stretch();

  Cube otherCube;
  writeTextureCube(scene.dir.file("other.cub"), 20, 20, std::vector<double>(400, 5.0));
  otherCube.open(scene.dir.file("other.cub"));
  // The viewer's viewports, shown until their buffers have loaded.
  ViewportTest::TestViewport same(&scene.cube);
  ViewportTest::TestViewport other(&otherCube);
  for (ViewportTest::TestViewport *v : {&same, &other}) {
    ViewportTest::sizeTo(v, 60, 60);
    v->show();
  }
  ASSERT_TRUE(ViewportTest::waitUntil([&] { return ViewportTest::idle(&same) &&
                                                   ViewportTest::idle(&other); }));

  Stretch pushed;
  pushed.AddPair(0.0, 0.0);
  pushed.AddPair(500.0, 255.0);
  // The stretch a chip computes for itself maps Null to 0, so 17 can only come from the pushed
  // one. It shows that the special outputs are taken over along with the pairs.
  pushed.SetNull(17.0);

  // Locked (a partly checked box locks too): panning and zooming keep the saved stretch.
  view.changeStretchLock(Qt::PartiallyChecked);
  // Qt::PartiallyChecked is 1 and Qt::Checked is 2, so the slot has to treat the state as locked
  // when it is not Unchecked; a comparison with Checked alone would fail here.
  EXPECT_TRUE(view.stretchLocked());
  view.panRight();
  view.zoomIn();
  EXPECT_EQ(view.stretch().Text(), first.Text());
  // Guards the check above. The pan and the zoom have changed the chip's pixels enough for a
  // recomputed stretch to differ, so the unchanged text is due to the lock and not to identical
  // data.
  std::pair<double, double> moved = StretchTest::peerPairs(scene.chipValues(), 1024);
  EXPECT_NE(moved.first, first.Input(0));

  struct Step {
    char const *what;
    Stretch *stretch;
    CubeViewport *viewport;
    bool applies;
  };
  // The refused pushes come first on purpose. Once the pushed stretch has been adopted, a wrongly
  // accepted push of the same stretch would leave the text as it was and go unnoticed.
  Step const steps[] = {
    {"pushed for another cube file", &pushed, &other, false},
    {"no viewport", &pushed, nullptr, false},
    {"pushed for the chip's cube, while locked", &pushed, &same, true},
  };
  for (Step const &step : steps) {
    SCOPED_TRACE(step.what);
    std::string before = view.stretch().Text();
    view.stretchFromCubeViewport(step.stretch, step.viewport);
    if (step.applies) {
      EXPECT_EQ(view.stretch().Text(), pushed.Text());
      EXPECT_EQ(view.savedStretch().Text(), pushed.Text());
      // A pushed stretch comes whole, special outputs included.
      EXPECT_EQ(view.stretch().GetNull(), 17.0);
    }
    else {
      EXPECT_EQ(view.stretch().Text(), before);
    }
  }
  // The pushed stretch is what the lock keeps from now on.
  view.panDown();
  EXPECT_EQ(view.stretch().Text(), pushed.Text());

  // A null stretch from the tool computes a fresh one, also while locked.
  view.stretchFromCubeViewport(nullptr, &same);
  // The peer gets the pixels as they are after the pans and the zoom, so a return to the stretch
  // saved at the start would not pass.
  std::pair<double, double> fresh = StretchTest::peerPairs(scene.chipValues(), 1024);
  StretchTest::expectPairs(view.stretch(), fresh.first, fresh.second);
  StretchTest::expectPairs(view.savedStretch(), fresh.first, fresh.second);

  // Unlocked, every reload computes its own stretch again.
  view.changeStretchLock(Qt::Unchecked);
  view.zoom1();
  std::pair<double, double> unlocked = StretchTest::peerPairs(scene.chipValues(), 1024);
  StretchTest::expectPairs(view.stretch(), unlocked.first, unlocked.second);
}

// Cube coordinates turn into widget pixels by subtracting 60 at zoom 1: the measure at 70, 75 is
// drawn around 10, 15. The positions are spread out so that each probed pixel belongs to one
// cross.
TEST(ChipViewport, CrosshairCircleAndMeasureCrosses) {
  Scene scene;
  ChipViewport &view = *scene.view;
  view.setChip(&scene.chip, &scene.cube);
  std::string const serial = "ALPHA_ORBITER/PLAIN/7";
  // Measures are matched to the cube by serial number. Were this one composed differently, no
  // cross at all would be drawn, so the test stops here instead of failing pixel by pixel.
  ASSERT_EQ(SerialNumber::Compose(scene.cube), serial);

  ControlNet net;
  struct Measure {
    char const *id;
    ControlPoint::PointType type;
    bool pointIgnored, measureIgnored;
    double sample, line;
    std::string serial;
  };
  // The tack (cube 80, 80) is chip pixel 21, 21, drawn at widget pixel 20, 20.
  Measure const measures[] = {
    {"AtTack", ControlPoint::Fixed, false, false, 80, 80, serial},
    {"Fixed", ControlPoint::Fixed, false, false, 70, 75, serial},          // at 10, 15
    {"Constrained", ControlPoint::Constrained, false, false, 90, 72, serial},  // 30, 12
    {"Free", ControlPoint::Free, false, false, 75, 92, serial},            // 15, 32
    {"IgnoredPoint", ControlPoint::Fixed, true, false, 72, 88, serial},    // 12, 28
    {"IgnoredMeasure", ControlPoint::Fixed, false, true, 88, 88, serial},  // 28, 28
    {"OtherCube", ControlPoint::Fixed, false, false, 85, 65, "ALPHA_ORBITER/PLAIN/8"},
  };
  for (Measure const &m : measures) {
    // Allocated with new and not deleted here, since a point that enters a network belongs to it.
    ControlPoint *point = new ControlPoint(m.id);
    point->SetType(m.type);
    ControlMeasure *measure = new ControlMeasure;
    measure->SetCubeSerialNumber(m.serial);
    measure->SetCoordinate(m.sample, m.line);
    measure->SetIgnored(m.measureIgnored);
    point->Add(measure);
    point->SetIgnored(m.pointIgnored);
    net.AddPoint(point);
  }
  // The slot only stores the pointer and asks for no repaint; the crosses appear with the next
  // paint, which the grab below brings about.
  view.setControlNet(&net);
  QImage image = ChipViewTest::grabbed(view);
  GuiTest::screenshot(&view, "ChipViewport-crosses");

  QColor const yellow(255, 255, 0);
  // Being ignored takes precedence over the point's type: both ignored cases are Fixed points, yet
  // they are yellow and not magenta, whether the flag sits on the point or on the measure.
  struct Expect {
    char const *what;
    int x, y;
    QColor colour;
  };
  // The probes lie on the arms, 3 to 5 pixels from the centres. A cross at the tack would have its
  // arm over (25, 20), so red there shows that the measure under the crosshair is left out.
  Expect const expected[] = {
    {"crosshair", 3, 20, Qt::red},
    {"crosshair, vertical", 20, 37, Qt::red},
    {"no cross at the tack", 25, 20, Qt::red},
    {"Fixed", 13, 15, Qt::magenta},
    {"Fixed, vertical arm", 10, 10, Qt::magenta},
    {"Constrained", 30, 16, Qt::green},
    {"Free", 11, 32, Qt::green},
    {"ignored Fixed point", 12, 24, yellow},
    {"ignored measure of a Fixed point", 32, 28, yellow},
  };
  for (Expect const &e : expected) {
    SCOPED_TRACE(e.what);
    EXPECT_TRUE(ChipViewTest::shows(image, e.x, e.y, e.colour))
        << image.pixelColor(e.x, e.y).name().toStdString();
  }
  // The other cube's measure (at 25, 5) is not drawn.
  for (int x = 20; x <= 30; x++) {
    // The other cube's measure at 85, 65 would have its horizontal arm in this row, around x = 25.
    // Column 20 is passed over because the crosshair runs through it.
    if (x == 20) continue;
    EXPECT_FALSE(ChipViewTest::shows(image, x, 5, Qt::magenta)) << x;
  }

  // No crosses without show points, for a network without the cube, for an
  // empty network, or for a cube whose serial number is "Unknown".
  ControlNet empty;
  ControlNet elsewhere;
  {
    ControlPoint *point = new ControlPoint("Elsewhere");
    ControlMeasure *measure = new ControlMeasure;
    measure->SetCubeSerialNumber("ALPHA_ORBITER/PLAIN/8");
    measure->SetCoordinate(70, 75);
    point->Add(measure);
    elsewhere.AddPoint(point);
  }
  // Built without the instrument group, so its cube has no usable serial number.
  Scene unknown(false);
  unknown.view->setChip(&unknown.chip, &unknown.cube);
  ControlNet unknownNet;
  {
    ControlPoint *point = new ControlPoint("Unknown");
    point->SetType(ControlPoint::Fixed);
    ControlMeasure *measure = new ControlMeasure;
    // Equal to the cube's own serial number, so a plain comparison would match and put magenta at
    // (13, 15), the pixel probed below. "Unknown" says nothing about which cube is meant and must
    // not count as a match.
    measure->SetCubeSerialNumber("Unknown");
    measure->SetCoordinate(70, 75);
    point->Add(measure);
    unknownNet.AddPoint(point);
  }
  unknown.view->setControlNet(&unknownNet);
  struct None {
    char const *what;
    ChipViewport *viewport;
    std::function<void()> setUp;
  };
  // The set-ups add up. The second turns the points back on, so that the missing crosses there and
  // in the third case are due to the network and not to hidden points.
  None const none[] = {
    {"points hidden", &view, [&] { view.setPoints(false); }},
    {"network without the cube", &view, [&] { view.setPoints(true); view.setControlNet(&elsewhere); }},
    {"empty network", &view, [&] { view.setControlNet(&empty); }},
    {"serial number Unknown", unknown.view.get(), [] {}},
  };
  for (None const &n : none) {
    SCOPED_TRACE(n.what);
    n.setUp();
    QImage plain = ChipViewTest::grabbed(*n.viewport);
    EXPECT_FALSE(ChipViewTest::shows(plain, 13, 15, Qt::magenta));
    EXPECT_FALSE(ChipViewTest::shows(plain, 30, 16, Qt::green));
  }

  // Crosshair off; the circle of the chosen size around the centre.
  view.setCross(false);
  EXPECT_FALSE(ChipViewTest::shows(ChipViewTest::grabbed(view), 3, 20, Qt::red));
  view.setCircle(true);
  view.setCircleSize(20);
  image = ChipViewTest::grabbed(view);
  // The size is a diameter: 20 pixels around (20, 20) meet the centre row at 20 - 10 = 10, and the
  // size of 10 set further down meets it at 20 - 5 = 15.
  EXPECT_TRUE(ChipViewTest::shows(image, 10, 20, Qt::red));
  EXPECT_TRUE(ChipViewTest::shows(image, 20, 10, Qt::red));
  // With the crosshair off, the centre shows that the circle is an outline and is not filled.
  EXPECT_FALSE(ChipViewTest::shows(image, 20, 20, Qt::red));
  view.setCircleSize(10);
  image = ChipViewTest::grabbed(view);
  EXPECT_TRUE(ChipViewTest::shows(image, 15, 20, Qt::red));
  EXPECT_FALSE(ChipViewTest::shows(image, 10, 20, Qt::red));
  view.setCross(true);
  view.setControlNet(&net);
  GuiTest::screenshot(&view, "ChipViewport-circle");
}

TEST(ChipViewport, MouseKeysAndPanStepsMoveTheTackPoint) {
  Scene scene;
  ChipViewport &view = *scene.view;
  view.setChip(&scene.chip, &scene.cube);
  QSignalSpy moved(&view, SIGNAL(userMovedTackPoint()));
  QSignalSpy changed(&view, SIGNAL(tackPointChanged(double)));

  // The expected shift is in cube pixels, relative to the tack point just before the step. The
  // flag tells whether userMovedTackPoint is due, which holds for mouse and keys but not for the
  // pan slots.
  struct Step {
    char const *what;
    std::function<void()> act;
    double dSample, dLine;
    bool byUser;
  };
  Step const steps[] = {
    // Widget pixel (10, 15) shows chip pixel (11, 16): 10 left and 5 up of the tack.
    {"left press", [&] { QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, QPoint(10, 15)); },
     -10, -5, true},
    {"right press", [&] { QTest::mouseClick(&view, Qt::RightButton, Qt::NoModifier, QPoint(30, 30)); },
     0, 0, false},
    {"middle press", [&] { QTest::mouseClick(&view, Qt::MiddleButton, Qt::NoModifier, QPoint(30, 30)); },
     0, 0, false},
    {"press on the centre", [&] { QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20)); },
     0, 0, true},
    {"left arrow", [&] { QTest::keyClick(&view, Qt::Key_Left); }, -1, 0, true},
    {"right arrow", [&] { QTest::keyClick(&view, Qt::Key_Right); }, 1, 0, true},
    {"up arrow", [&] { QTest::keyClick(&view, Qt::Key_Up); }, 0, -1, true},
    {"down arrow", [&] { QTest::keyClick(&view, Qt::Key_Down); }, 0, 1, true},
    {"other key", [&] { QTest::keyClick(&view, Qt::Key_A); }, 0, 0, false},
    {"panUp", [&] { view.panUp(); }, 0, -1, false},
    {"panDown", [&] { view.panDown(); }, 0, 1, false},
    {"panLeft", [&] { view.panLeft(); }, -1, 0, false},
    {"panRight", [&] { view.panRight(); }, 1, 0, false},
    {"refreshView(0, 0)", [&] { view.refreshView(0, 0); }, 0, 0, false},
  };
  // The steps run on the same view and their moves add up, so positions and signal counts are
  // compared with those taken right before each step.
  for (Step const &step : steps) {
    SCOPED_TRACE(step.what);
    double sample = view.tackSample();
    double line = view.tackLine();
    int movedBefore = moved.count();
    int changedBefore = changed.count();
    step.act();
    EXPECT_DOUBLE_EQ(view.tackSample(), sample + step.dSample);
    EXPECT_DOUBLE_EQ(view.tackLine(), line + step.dLine);
    EXPECT_EQ(moved.count() - movedBefore, step.byUser ? 1 : 0);
    // The step's text is part of the logic here: rfind("pan", 0) == 0 means it starts with "pan".
    // Pans reload without counting as user moves, and refreshView(0, 0) reloads around the present
    // tack point, so renaming these steps changes what is expected.
    bool reloads = step.byUser || std::string(step.what).rfind("pan", 0) == 0 ||
                   std::string(step.what) == "refreshView(0, 0)";
    EXPECT_EQ(changed.count() - changedBefore, reloads ? 1 : 0);
    // The chip is loaded around the tack point.
    EXPECT_EQ(scene.chip.CubeTackSample(), view.tackSample());
  }

  // Keys other than the arrows reach the base widget, which leaves them unhandled.
  QKeyEvent other(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier);
  // Sent directly because the test has to read the event's accepted flag afterwards. Key events
  // start out accepted, and QWidget's own handler clears the flag.
  QCoreApplication::sendEvent(&view, &other);
  EXPECT_FALSE(other.isAccepted());

  // A new tack point and then a pan step at zoom 0.5: half a cube pixel.
  view.refreshView(50.5, 60.25);
  EXPECT_DOUBLE_EQ(view.tackSample(), 50.5);
  EXPECT_DOUBLE_EQ(view.tackLine(), 60.25);
  view.zoomIn();
  view.panRight();
  // One pan step is one chip pixel, which at zoom 0.5 is half a cube pixel: 50.5 + 0.5 = 51.0.
  EXPECT_DOUBLE_EQ(view.tackSample(), 51.0);
  int x = 0, y = 0;
  EXPECT_TRUE(view.cubeToViewport(51.0, 60.25, x, y));
  EXPECT_EQ(x, 20);
  EXPECT_EQ(y, 20);
  // Three cube pixels left of and above the tack are 3 / 0.5 = 6 chip pixels, hence 20 - 6 = 14.
  EXPECT_TRUE(view.cubeToViewport(48.0, 57.25, x, y));
  EXPECT_EQ(x, 14);
  EXPECT_EQ(y, 14);
  // 80 - 51 = 29 cube pixels are 58 chip pixels, far beyond the 20 that the chip has to the right
  // of its tack.
  EXPECT_FALSE(view.cubeToViewport(80.0, 60.25, x, y));
}

TEST(ChipViewport, ZoomRotationAndGeometryModes) {
  Scene scene;
  ChipViewport &view = *scene.view;
  view.setChip(&scene.chip, &scene.cube);
  QSignalSpy changed(&view, SIGNAL(tackPointChanged(double)));

  view.zoomIn();
  EXPECT_EQ(view.zoomFactor(), 0.5);
  EXPECT_EQ(changed.last().at(0).toDouble(), 0.5);
  view.zoomOut();
  view.zoomOut();
  EXPECT_EQ(view.zoomFactor(), 2.0);
  view.zoom1();
  EXPECT_EQ(view.zoomFactor(), 1.0);
  EXPECT_DOUBLE_EQ(view.tackSample(), 80.0);

  // No limit but the doubles themselves: the factor never becomes 0 or infinite.
  for (int i = 0; i < 1100; i++) view.zoomIn();
  // 2^-1022 is the smallest normal double. Of the 1100 calls the first 1022 halve the factor and
  // the rest must leave it alone; unchecked halving would go through the subnormal numbers and
  // reach 0.
  EXPECT_EQ(view.zoomFactor(), std::ldexp(1.0, -1022));
  view.zoom1();
  for (int i = 0; i < 1100; i++) view.zoomOut();
  // 2^1023 is the largest power of two a double holds, and one more doubling would give infinity.
  EXPECT_EQ(view.zoomFactor(), std::ldexp(1.0, 1023));
  view.zoom1();

  // Rotation: the chip is loaded at minus the angle; no tackPointChanged.
  int before = changed.count();
  view.rotateChip(30);
  EXPECT_EQ(view.rotation(), -30);
  EXPECT_EQ(changed.count(), before);
  // A separate chip loaded directly with the same tack, angle and scale serves as reference. The
  // compared pixels lie well away from the centre, where a wrong sign of the angle moves them
  // most.
  Chip rotated(chipSize, chipSize);
  rotated.TackCube(80, 80);
  rotated.Load(scene.cube, -30.0, 1.0, 1);
  EXPECT_EQ(scene.chip.GetValue(5, 9), rotated.GetValue(5, 9));
  EXPECT_EQ(scene.chip.GetValue(37, 30), rotated.GetValue(37, 30));
  // A new chip starts unrotated at zoom 1.
  view.zoomIn();
  // The view stands at rotation -30 and zoom 0.5 at this point, so both resets can be seen.
  view.setChip(&scene.chip, &scene.cube);
  EXPECT_EQ(view.rotation(), 0);
  EXPECT_EQ(view.zoomFactor(), 1.0);

  // Geometry of a match chip from the map cube pair; zoom has no effect in geom mode.
  ChipViewTest::writeCubePair(scene.dir.file("left.cub"), scene.dir.file("right.cub"), 0.3, -0.4);
  Cube left, right;
  left.open(scene.dir.file("left.cub"));
  right.open(scene.dir.file("right.cub"));
  Chip leftChip(chipSize, chipSize), rightChip(chipSize, chipSize);
  leftChip.TackCube(80, 80);
  leftChip.Load(left, 0.0, 1.0, 1);
  rightChip.TackCube(80, 80);
  rightChip.Load(right, 0.0, 1.0, 1);
  ChipViewport rightView(chipSize, chipSize);
  rightView.setChip(&rightChip, &right);
  rightView.geomChip(&leftChip, &left);
  EXPECT_TRUE(rightView.geomIsOn());
  Chip matched(chipSize, chipSize);
  matched.TackCube(80, 80);
  // Loaded at scale 1, while the view below is zoomed to 0.5 before the comparison; equal pixels
  // show that the view's zoom does not enter a geometry load.
  matched.Load(right, leftChip, left, 1.0, 1);
  rightView.zoomIn();
  EXPECT_EQ(rightChip.GetValue(7, 11), matched.GetValue(7, 11));
  EXPECT_EQ(rightChip.GetValue(33, 29), matched.GetValue(33, 29));
  // Rotation leaves the geom flag alone; no geom loads plainly at the view's zoom.
  rightView.rotateChip(10);
  EXPECT_TRUE(rightView.geomIsOn());
  rightView.nogeomChip();
  EXPECT_FALSE(rightView.geomIsOn());
  Chip plain(chipSize, chipSize);
  plain.TackCube(80, 80);
  // The angle of -10 and the zoom of 0.5 were both set while geometry matching was on. The view
  // keeps them and they take effect with the first plain load.
  plain.Load(right, -10.0, 0.5, 1);
  EXPECT_EQ(rightChip.GetValue(7, 11), plain.GetValue(7, 11));
}

// A failed load is to leave the picture, the stretch and the signal count as they were, with the
// error shown in a box and no exception reaching the caller of the slot.
TEST(ChipViewport, LoadFailuresAreShownAndLeaveTheImage) {
  Scene scene;
  ChipViewport &view = *scene.view;
  view.setChip(&scene.chip, &scene.cube);
  QSignalSpy changed(&view, SIGNAL(tackPointChanged(double)));
  // A copy and not the pointer, so that the image from before the failures is still there to
  // compare with.
  QImage image = *view.chipImage();
  std::string stretch = view.stretch().Text();

  // The plain texture cube has neither camera nor projection.
  Chip match(chipSize, chipSize);
  match.TackCube(80, 80);
  match.Load(scene.cube, 0.0, 1.0, 1);
  {
    BoxWatch box;
    view.geomChip(&match, &scene.cube);
    EXPECT_TRUE(box.answer.answered());
    EXPECT_EQ(box.shown.title, "Error");
    EXPECT_TRUE(box.shown.text.startsWith("Cannot geom chip.\n")) << box.shown.text.toStdString();
    EXPECT_TRUE(box.shown.text.contains("is not a camera or map projection"))
        << box.shown.text.toStdString();
  }
  // The slot has to clear the error list once the box is shown; otherwise these messages would
  // turn up again in the next, unrelated error.
  EXPECT_EQ(iException::Errors(), "");
  {
    BoxWatch box;
    // Geometry matching stays on after the failed geomChip, so this reload fails for the same
    // reason, but under its own first line.
    view.refreshView(82, 83);
    EXPECT_TRUE(box.answer.answered());
    EXPECT_TRUE(box.shown.text.startsWith("Cannot reload chip.\n"))
        << box.shown.text.toStdString();
  }
  EXPECT_EQ(changed.count(), 0);
  EXPECT_EQ(*view.chipImage(), image);
  EXPECT_EQ(view.stretch().Text(), stretch);
  {
    BoxWatch box;
    // Turning the matching off loads the chip plainly again, which this cube supports, so no box
    // appears.
    view.nogeomChip();
    EXPECT_FALSE(box.answer.answered());
  }

  // Geom mode without a match chip.
  {
    BoxWatch box;
    view.geomChip(nullptr, nullptr);
    EXPECT_TRUE(box.shown.text.startsWith("Cannot geom chip.\n"));
    EXPECT_TRUE(box.shown.text.contains("Invalid match chip"));
  }
  // The mode is still on and has no match chip. Unlike the slots, reloadChip shows no box but lets
  // the exception through, so its callers have to handle it.
  expectError([&] { view.reloadChip(0, 0); }, iException::UserError, "Invalid match chip");
}

TEST(ChipViewport, TemporaryViewShowsForOnePaint) {
  Scene scene;
  ChipViewport &view = *scene.view;
  view.setChip(&scene.chip, &scene.cube);
  Chip otherChip(chipSize, chipSize);
  otherChip.TackCube(30, 120);
  otherChip.Load(scene.cube, 0.0, 1.0, 1);
  ChipViewport other(chipSize, chipSize);
  other.setChip(&otherChip, &scene.cube);

  QImage own = ChipViewTest::grabbed(view);
  QImage others = ChipViewTest::grabbed(other);
  // If the two images were equal, the comparisons below would prove nothing.
  ASSERT_NE(own, others);
  // Only a pointer to the other view is kept until the next paint, so that view has to live until
  // then.
  view.loadView(other);
  EXPECT_EQ(ChipViewTest::grabbed(view), others);
  // The first grab has used up the temporary view and the second paints the view's own chip again.
  // An extra paint between loadView and the first grab would break the test.
  EXPECT_EQ(ChipViewTest::grabbed(view), own);
}
