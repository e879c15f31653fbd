// The stretch tool: the first stretch of a viewport from its buffer and from
// the whole band (pairs recomputed with numpy from the same pixels), no-data
// pairs, regional stretches of the view and of a rubber-band rectangle, the
// loading error, manual entries, copies to bands and viewports in gray and
// colour, "Show Global", the right-click reset, the advanced dialog, and
// screenshots of the viewer before and after a regional stretch.
#include <cfloat>
#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QMenu>

#include "AdvancedStretchDialog.h"
#include "Cube.h"
#include "CubeDataThread.h"
#include "CubeDataThreadTestSupport.h"
#include "GuiTestSupport.h"
#include "iException.h"
#include "MdiCubeViewport.h"
#include "OrvaTestSupport.h"
#include "RubberBandTool.h"
#include "SpecialPixel.h"
#include "StretchTestSupport.h"
#include "StretchTool.h"
#include "ViewerShellTestSupport.h"
#include "ViewportBuffer.h"
#include "ViewportMainWindow.h"
#include "Workspace.h"

// Drives a real StretchTool inside a ViewportMainWindow and compares the pairs it leaves on the
// viewports with pairs recomputed from the same pixels. The fixture builds window, rubber band and
// tool anew for each test; a test then opens generated cubes, waits until they are loaded, and
// works the tool bar, the mouse or the tool's methods. Waiting matters because a stretch needs a
// filled buffer. The workspace's active viewport is shared state that decides where tool bar
// actions go, so tests activate a subwindow before using them. Declaring the pointer type here
// lets spied signal arguments be read back as Stretch pointers.
Q_DECLARE_METATYPE(Orva::Stretch *)

using namespace Orva;
using namespace ShellTest;
using namespace StretchTest;

namespace {
  //! Every value of one band of a cube.
  std::vector<double> bandValues(int ns, int nl, int band, double (*value)(int, int, int)) {
    // Samples and lines count from 1, with the sample running fastest. The cast rounds each value
    // to single precision before it is widened to double again, so 0.1 becomes about 0.100000001.
    std::vector<double> values;
    for (int l = 1; l <= nl; l++) {
      for (int s = 1; s <= ns; s++) values.push_back((float) value(s, l, band));
    }
    return values;
  }

  // With a single value everywhere, minimum and maximum coincide and there is no range to stretch.
  double constant(int, int, int) { return 7.0; }

  //! A gradient whose band 2 is the reverse of band 1 and band 3 a steeper copy.
  double colours(int s, int l, int b) {
    // Each band is derived from the gradient of band 1, so a stretch computed from the wrong
    // buffer shows up. Where the gradient is 100, the three bands hold 100, 300 and 305. Any other
    // band number falls through to the plain gradient, which is why a one-band cube made with this
    // function looks like a gradient cube.
    if (b == 2) return 400.0 - ViewportTest::gradient(s, l, 1);
    if (b == 3) return ViewportTest::gradient(s, l, 1) * 3.0 + 5.0;
    return ViewportTest::gradient(s, l, 1);
  }

  // Tests reach the tool's private widgets through the tool bar, by tool tip or text, so changing
  // those strings breaks the lookups here. Each test gets its own window, tool and temporary
  // directory, while the rubber band settings and the error list are static and have to be reset
  // by hand.
  class StretchToolTest : public ::testing::Test {
    protected:
      void SetUp() override {
        // The application object has to exist before the first widget is built.
        GuiTest::application();
        GuiTest::setDataArea();
        // QSignalSpy can only record arguments whose types are registered under the names used in
        // the signal's signature.
        qRegisterMetaType<MdiCubeViewport *>("MdiCubeViewport*");
        qRegisterMetaType<Stretch *>("Stretch*");
        qRegisterMetaType<CubeViewport *>("CubeViewport*");
        iException::Clear();
        // The mode and the point setting are reached through static calls and so carry over from
        // one test to the next; they are put back before the new window uses them.
        RubberBandTool::disable();
        RubberBandTool::allowPoints(0);
        window.reset(new ViewportMainWindow("stretchtest"));
        window->resize(900, 700);
        // Without this the workspace's viewports would not feed their mouse events to the rubber
        // band, and the drags in the tests would select nothing.
        RubberBandTool::getInstance()->addTo(window->workspace());
        // The window is passed as the parent and the fixture never deletes the tool itself; the
        // pointer must not be used after the window is reset.
        tool = new StretchTool(window.get());
        tool->addTo(window.get());
        window->show();
        // The tool bar takes input only while the tool is the active one.
        tool->activate(true);
      }

      void TearDown() override {
        RubberBandTool::disable();
        // The window goes before the cubes because its viewports were given raw pointers to them.
        window.reset();
        cubes.clear();
        iException::Clear();
      }

      // Writes a cube, opens it read-only and shows it in a new viewport, which also becomes the
      // active one. A failed load is reported but the viewport is still returned, so the test goes
      // on.
      MdiCubeViewport *open(const std::string &name, int ns, int nl, int nb,
                            double (*value)(int, int, int) = ViewportTest::gradient) {
        std::string file = OrvaTest::makeBsqCube(dir.file(name), ns, nl, nb, value);
        // The vector holds pointers, so when it grows the Cube objects stay where they are and the
        // addresses given to earlier viewports remain valid.
        cubes.emplace_back(new Cube);
        cubes.back()->open(file, "r");
        MdiCubeViewport *vp = window->workspace()->addCubeViewport(cubes.back().get());
        EXPECT_TRUE(loaded(vp));
        return vp;
      }

      //! A colour viewport of bands 1, 2, 3, loaded with its first stretches.
      MdiCubeViewport *openColour(const std::string &name) {
        MdiCubeViewport *vp = open(name, 60, 40, 3, colours);
        // The switch from gray to three bands starts new reads, so a second wait is needed before
        // the red, green and blue stretches can be relied on.
        vp->viewRGB(1, 2, 3);
        EXPECT_TRUE(loaded(vp));
        return vp;
      }

      // The rectangle is in the widget's own pixels with its origin at 0, 0, the same coordinates
      // as a rubber-band rectangle.
      QRect view(CubeViewport *vp) {
        return QRect(0, 0, vp->viewport()->width(), vp->viewport()->height());
      }

      // Returns the first widget of type W with this tool tip, or null. Callers use the result
      // directly, so a changed tool tip ends in a crash rather than a failed check.
      template <class W> W *control(const QString &toolTip) {
        for (W *w : tool->toolBarWidget()->findChildren<W *>()) {
          if (w->toolTip() == toolTip) return w;
        }
        return nullptr;
      }

      QPushButton *button(const QString &text) {
        for (QPushButton *b : tool->toolBarWidget()->findChildren<QPushButton *>()) {
          if (b->text() == text) return b;
        }
        return nullptr;
      }

      // Setting the text alone applies nothing; the Return key does. setText also bypasses any
      // validator, which is how the tests get empty fields in.
      void enter(const QString &minimum, const QString &maximum) {
        control<QLineEdit>("Minimum")->setText(minimum);
        control<QLineEdit>("Maximum")->setText(maximum);
        QTest::keyClick(control<QLineEdit>("Maximum"), Qt::Key_Return);
      }

      void chooseBand(StretchTool::StretchBand band) {
        QComboBox *combo = control<QComboBox>("Select Color");
        // The row is looked up by its data because rows and band numbers differ: Green has the
        // value 2 but sits in row 1. Gray has no row, so findData would give -1 and clear the
        // choice.
        combo->setCurrentIndex(combo->findData((int) band));
      }

      //! The entry of a tool button's menu.
      QAction *menuEntry(const QString &toolTip, const QString &text) {
        for (QToolButton *b : tool->toolBarWidget()->findChildren<QToolButton *>()) {
          // Several tool buttons may have no menu, so the pointer is tested before its actions are
          // walked. The result is null when no entry matches.
          if (b->toolTip() != toolTip || !b->menu()) continue;
          for (QAction *a : b->menu()->actions()) {
            if (a->text() == text) return a;
          }
        }
        return nullptr;
      }

      // Members are destroyed in reverse order, so the directory, declared first, outlives the
      // cubes that have files open in it.
      OrvaTest::TempDir dir;
      std::vector<std::unique_ptr<Cube>> cubes;
      std::unique_ptr<ViewportMainWindow> window;
      StretchTool *tool = nullptr;
  };
}

TEST_F(StretchToolTest, FirstStretchFromTheBufferOrTheWholeBand) {
  // A cube that fits the view: the pixels on screen.
  MdiCubeViewport *small = open("small.cub", 80, 60, 1);
  // This is a precondition: only when the buffer holds the entire cube is the first stretch
  // expected to come from the buffer's pixels.
  ASSERT_TRUE(small->grayBuffer()->hasEntireCube());
  auto fromBuffer = peerPairs(bufferValues(small->grayBuffer(), view(small)), 1024);
  expectPairs(small->grayStretch(), fromBuffer.first, fromBuffer.second);
  // The first stretch is the band's global one: a reset returns to it.
  small->stretchGray("0:0 1:255");
  tool->stretchGlobal(small);
  expectPairs(small->grayStretch(), fromBuffer.first, fromBuffer.second);

  // Zoomed so that the buffer holds part of the cube: the whole band.
  MdiCubeViewport *large = open("large.cub", 300, 260, 2);
  // At scale 3 the cube needs 900 by 780 screen pixels, more than the 900 by 700 window can show,
  // so the buffer cannot hold all of it.
  large->setScale(3.0);
  ASSERT_TRUE(loaded(large));
  ASSERT_FALSE(large->grayBuffer()->hasEntireCube());
  // Band 2 has not been displayed yet, so showing it makes the viewport ask for a first stretch
  // while the buffer is only partly covering the cube.
  large->viewGray(2);
  ASSERT_TRUE(loaded(large));
  auto whole = peerPairs(bandValues(300, 260, 2, ViewportTest::gradient), 1024);
  expectPairs(large->grayStretch(), whole.first, whole.second);
  expectPairs(StretchTool::stretchBand(large, StretchTool::Gray), whole.first, whole.second);
  // The buffer's pixels alone would give another stretch.
  auto partial = peerPairs(bufferValues(large->grayBuffer(), view(large)), 1024);
  // If both sources gave the same low value, the checks above could not tell which one the tool
  // had used.
  EXPECT_NE(partial.first, whole.first);
}

TEST_F(StretchToolTest, ConstantEmptyAndMissedAreasGiveTheNoDataPairs) {
  MdiCubeViewport *flat = open("flat.cub", 40, 30, 1, constant);
  expectNoDataPairs(flat->grayStretch());
  expectNoDataPairs(StretchTool::stretchBand(flat, StretchTool::Gray));

  MdiCubeViewport *vp = open("ramp.cub", 40, 30, 1);
  QRect b = vp->grayBuffer()->bufferXYRect();
  // Each rectangle leaves no usable range for a different reason: no overlap with the buffer, a
  // single pixel whose minimum equals its maximum, or no area at all. QRect's right and bottom are
  // the last pixels inside, so adding 5 is clearly beyond the edge.
  const QRect misses[] = {
    QRect(b.right() + 5, b.bottom() + 5, 10, 10),  // outside the buffer
    QRect(b.left(), b.top(), 1, 1),                 // one pixel
    QRect(),                                        // empty
  };
  for (const QRect &r : misses) {
    SCOPED_TRACE(r.width());
    expectNoDataPairs(StretchTool::stretchBuffer(vp->grayBuffer(), r));
  }
  // Statistics of an empty area have no valid pixel.
  EXPECT_EQ(StretchTool::statsFromBuffer(vp->grayBuffer(), QRect()).ValidPixels(), 0);
}

TEST_F(StretchToolTest, RegionalStretchOfTheViewAndOfARubberBand) {
  MdiCubeViewport *vp = open("regional.cub", 200, 150, 1);
  // Zooming in makes the view differ from the whole cube, so that a regional stretch has its own
  // result.
  vp->setScale(2.0, 60.0, 50.0);
  ASSERT_TRUE(loaded(vp));
  // Each applied stretch should send one signal for the chip views, so the running count shows
  // whether an action took effect: 1 after the view, 2 after the rectangle, still 2 after the
  // empty drags.
  QSignalSpy chips(tool, SIGNAL(stretchChipViewport(Stretch *, CubeViewport *)));

  tool->stretchRegional();
  auto inView = peerPairs(bufferValues(vp->grayBuffer(), view(vp)), 1024);
  expectPairs(vp->grayStretch(), inView.first, inView.second);
  ASSERT_EQ(chips.count(), 1);

  // The drag below selects an area only in rectangle mode, which activating the tool in SetUp is
  // expected to have set.
  ASSERT_EQ(RubberBandTool::getMode(), RubberBandTool::RectangleMode);
  int cx = vp->viewport()->width() / 2, cy = vp->viewport()->height() / 2;
  apply(vp->viewport(), {press(cx - 50, cy - 30), move(cx, cy), release(cx + 40, cy + 20)});
  // The rectangle is read back from the rubber band rather than rebuilt from the mouse positions,
  // so the expected pairs use exactly the area the tool was given.
  QRect rect = RubberBandTool::rectangle();
  auto inRect = peerPairs(bufferValues(vp->grayBuffer(), rect), 1024);
  expectPairs(vp->grayStretch(), inRect.first, inRect.second);
  EXPECT_NE(inRect.first, inView.first);
  ASSERT_EQ(chips.count(), 2);
  // The spy recorded the pointer and not a copy, so this read depends on the Stretch still
  // existing after the signal has returned.
  Stretch *chip = chips.last()[0].value<Stretch *>();
  ASSERT_NE(chip, nullptr);
  expectPairs(*chip, inRect.first, inRect.second);

  // A band of zero width or height changes nothing.
  Stretch before = vp->grayStretch();
  // The first drag keeps x fixed and the second keeps y fixed, giving zero width and then zero
  // height.
  apply(vp->viewport(), {press(cx, cy - 20), release(cx, cy + 20)});
  apply(vp->viewport(), {press(cx - 20, cy), release(cx + 20, cy)});
  EXPECT_EQ(vp->grayStretch().Input(0), before.Input(0));
  EXPECT_EQ(vp->grayStretch().Input(1), before.Input(1));
  EXPECT_EQ(chips.count(), 2);
}

TEST_F(StretchToolTest, RegionalStretchWhileLoadingIsAUserError) {
  // A brick held for writing keeps every read of its band waiting, so the
  // buffer of that band stays loading until the brick is handed back.
  std::string file = OrvaTest::makeBsqCube(dir.file("busy.cub"), 80, 60, 3, colours);
  Cube cube;
  cube.open(file, "rw");
  // The viewports below share this thread with the test, so a brick held by the test blocks their
  // reads as well.
  CubeDataThread thread;
  int id = thread.AddCube(&cube);
  OrvaTest::Replies replies(&thread);
  for (bool colour : {false, true}) {
    SCOPED_TRACE(colour);
    // The viewport stands outside the workspace and is never the active one, so it is passed to
    // the tool explicitly.
    MdiCubeViewport vp(&cube, &thread);
    ViewportTest::sizeTo(&vp, 200, 150);
    vp.show();
    ASSERT_TRUE(loaded(&vp));
    if (colour) {
      vp.viewRGB(1, 2, 3);
      ASSERT_TRUE(loaded(&vp));
      // Inputs of 0 and 1 act as markers: a band that still has them afterwards was not stretched.
      vp.stretchRed("0:0 1:255");
      vp.stretchGreen("0:0 1:255");
      vp.stretchBlue("0:0 1:255");
    }
    else {
      vp.stretchGray("0:0 1:255");
    }
    // The address of this variable identifies the reply, so it has to stay alive until the reply
    // is forgotten at the end of the pass.
    int tag = 0;
    // In colour the brick is taken from band 2, the one shown as green, so red and blue can finish
    // loading while green waits. In gray it is band 1, the only one shown.
    OrvaTest::request(&thread, true, id, 1, 1, 2, 2, colour ? 2 : 1, &tag);
    auto held = replies.waitFor(&tag);
    ASSERT_TRUE(held.has_value());
    // Gray: a new scale refills the buffer; colour: only the green buffer refills.
    if (colour) vp.greenBuffer()->scaleChanged();
    else vp.setScale(2.0, 40.0, 30.0);
    QRect rect(80, 60, 40, 30);
    if (!colour) {
      ASSERT_TRUE(vp.grayBuffer()->working());
      OrvaTest::expectError([&] { tool->stretchRegional(&vp); }, iException::UserError,
                            "Cannot stretch while the cube is still loading");
      expectPairs(vp.grayStretch(), 0, 1);
    }
    else {
      ASSERT_TRUE(!vp.redBuffer()->working() && !vp.blueBuffer()->working());
      ASSERT_TRUE(vp.greenBuffer()->working());
      // stretchRect takes the bands from the tool bar's choice, so all three must be selected for
      // the call to get past red and reach the green buffer.
      chooseBand(StretchTool::All);
      OrvaTest::expectError([&] { tool->stretchRect(&vp, rect); }, iException::UserError,
                            "Cannot stretch while the cube is still loading");
      // Red, stretched before green, keeps its new stretch; blue stays.
      auto red = peerPairs(bufferValues(vp.redBuffer(), rect), 1024);
      expectPairs(vp.redStretch(), red.first, red.second);
      expectPairs(vp.greenStretch(), 0, 1);
      expectPairs(vp.blueStretch(), 0, 1);
    }
    // Handing the brick back releases the waiting reads. Without it the wait below could not
    // succeed, and the viewport would be destroyed with its reads still pending.
    OrvaTest::handBack(&thread, id, held->brick);
    replies.forget(&tag);
    ASSERT_TRUE(loaded(&vp));
  }
}

TEST_F(StretchToolTest, HistogramErrorsBecomeInsufficientData) {
  MdiCubeViewport *vp = open("hist.cub", 40, 30, 1);
  std::string errors = OrvaTest::errorsOf([&] {
    // The minimum is above the maximum, so the histogram cannot be built whatever the pixels are.
    // Both numbers then have to appear in the message with one decimal.
    StretchTool::histFromBuffer(vp->grayBuffer(), view(vp), 10.0, 2.0);
  });
  EXPECT_NE(errors.find("UNKNOWN ERROR"), std::string::npos) << errors;
  EXPECT_NE(errors.find("Insufficient data Min [10.0], Max [2.0] in the stretch area."),
            std::string::npos) << errors;
}

TEST_F(StretchToolTest, ManualEntries) {
  MdiCubeViewport *vp = open("manual.cub", 60, 40, 1);
  QSignalSpy chips(tool, SIGNAL(stretchChipViewport(Stretch *, CubeViewport *)));
  Stretch first = vp->grayStretch();
  // The fields show six significant digits, so 123.456789 reads 123.457. Field texts are therefore
  // compared as text, while the stretch itself is compared with its unrounded inputs.
  QString low = QString::number(first.Input(0), 'g', 6);
  QString high = QString::number(first.Input(1), 'g', 6);
  EXPECT_EQ(control<QLineEdit>("Minimum")->text(), low);

  struct Case {
    const char *minimum, *maximum;
    bool rewritten;  // an empty field is no acceptable input: Return does nothing
  };
  // A range is accepted only if the minimum is below the maximum: equal values, a reversed pair
  // and a missing end all leave the stretch as it was.
  const Case rejected[] = {{"50", "50", true}, {"90", "20", true}, {"", "20", false},
                           {"20", "", false}};
  for (const Case &c : rejected) {
    SCOPED_TRACE(std::string(c.minimum) + " " + c.maximum);
    enter(c.minimum, c.maximum);
    EXPECT_EQ(vp->grayStretch().Input(0), first.Input(0));
    EXPECT_EQ(vp->grayStretch().Input(1), first.Input(1));
    if (c.rewritten) {
      // The fields are written again from the stretch.
      EXPECT_EQ(control<QLineEdit>("Minimum")->text(), low);
      EXPECT_EQ(control<QLineEdit>("Maximum")->text(), high);
    }
  }
  // A refused entry must not reach the chip views either.
  EXPECT_EQ(chips.count(), 0);

  enter("10", "200");
  expectPairs(vp->grayStretch(), 10, 200);
  // The special-pixel outputs the viewport gave the stretch stay.
  EXPECT_EQ(vp->grayStretch().GetNull(), first.GetNull());
  EXPECT_EQ(vp->grayStretch().GetHrs(), first.GetHrs());
  ASSERT_EQ(chips.count(), 1);

  // A stretch without pairs shows -1 in both fields.
  vp->stretchGray(Stretch());
  // The stretch was set on the viewport directly, so the tool is told to read it again before the
  // fields are checked.
  tool->updateTool();
  EXPECT_EQ(control<QLineEdit>("Minimum")->text(), "-1");
  EXPECT_EQ(control<QLineEdit>("Maximum")->text(), "-1");
}

TEST_F(StretchToolTest, ManualEntryInColourChangesTheChosenBand) {
  MdiCubeViewport *vp = openColour("colour.cub");
  Stretch red = vp->redStretch(), blue = vp->blueStretch();
  // isVisibleTo ignores whether the tool bar itself is on screen and asks only if the widget would
  // be shown along with it.
  EXPECT_TRUE(control<QComboBox>("Select Color")->isVisibleTo(tool->toolBarWidget()));
  // The band has to be chosen before typing, because a new choice rewrites both fields from that
  // band's stretch.
  chooseBand(StretchTool::Green);
  enter("5", "250");
  expectPairs(vp->greenStretch(), 5, 250);
  EXPECT_EQ(vp->redStretch().Input(0), red.Input(0));
  EXPECT_EQ(vp->blueStretch().Input(0), blue.Input(0));
  // "All Bands" hides the fields.
  chooseBand(StretchTool::All);
  EXPECT_FALSE(control<QLineEdit>("Minimum")->isVisibleTo(tool->toolBarWidget()));
}

TEST_F(StretchToolTest, RegionalStretchInColourFollowsTheBandChoice) {
  struct Case {
    StretchTool::StretchBand band;
    bool red, green, blue;
  };
  const Case cases[] = {
    {StretchTool::Red, true, false, false},
    {StretchTool::Green, false, true, false},
    {StretchTool::Blue, false, false, true},
    {StretchTool::All, true, true, true},
  };
  MdiCubeViewport *vp = openColour("regionalcolour.cub");
  vp->setScale(2.0, 20.0, 15.0);
  ASSERT_TRUE(loaded(vp));
  // The rectangle is 40 by 30 pixels about the middle of the view, small enough for its pairs to
  // differ from the global ones.
  QRect rect(vp->viewport()->width() / 2 - 20, vp->viewport()->height() / 2 - 15, 40, 30);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.band);
    // Every case starts from the global stretches; otherwise a band stretched in the previous case
    // would already hold the regional pairs.
    tool->stretchGlobal(vp);
    Stretch red = vp->redStretch(), green = vp->greenStretch(), blue = vp->blueStretch();
    chooseBand(c.band);
    tool->stretchRect(vp, rect);
    struct Colour {
      bool stretched;
      ViewportBuffer *buffer;
      Stretch now, before;
    };
    // Each band is paired with its own buffer, so red's pairs taken from green pixels would fail.
    // Bands outside the choice must keep the inputs saved just before the call.
    const Colour colours[] = {{c.red, vp->redBuffer(), vp->redStretch(), red},
                              {c.green, vp->greenBuffer(), vp->greenStretch(), green},
                              {c.blue, vp->blueBuffer(), vp->blueStretch(), blue}};
    for (const Colour &k : colours) {
      if (k.stretched) {
        auto p = peerPairs(bufferValues(k.buffer, rect), 1024);
        expectPairs(k.now, p.first, p.second);
      }
      else {
        EXPECT_EQ(k.now.Input(0), k.before.Input(0));
        EXPECT_EQ(k.now.Input(1), k.before.Input(1));
      }
    }
  }
}

TEST_F(StretchToolTest, CopyToAllBands) {
  // Gray: nothing changes on screen; the typed stretch becomes every band's.
  MdiCubeViewport *gray = open("bands.cub", 40, 30, 3);
  Stretch shown = gray->grayStretch();
  // Return is not pressed: the copy takes what stands in the fields, even though the displayed
  // stretch does not have those values.
  control<QLineEdit>("Minimum")->setText("3");
  control<QLineEdit>("Maximum")->setText("30");
  menuEntry("Copy", "to All Bands")->trigger();
  EXPECT_EQ(gray->grayStretch().Input(0), shown.Input(0));
  // Band 2 was never displayed before. It comes up with 3 and 30 instead of a stretch computed
  // from its pixels, which shows that the copy was stored per band.
  gray->viewGray(2);
  ASSERT_TRUE(loaded(gray));
  expectPairs(gray->grayStretch(), 3, 30);

  // Colour: the chosen band's typed stretch goes to the two others; "All" changes nothing.
  MdiCubeViewport *vp = openColour("copybands.cub");
  struct Case {
    StretchTool::StretchBand band;
    bool red, green, blue;
  };
  // The flags mark the bands that receive the copy. The source band is false, because typed values
  // that were not entered do not change it.
  const Case cases[] = {
    {StretchTool::Red, false, true, true},
    {StretchTool::Green, true, false, true},
    {StretchTool::Blue, true, true, false},
    {StretchTool::All, false, false, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.band);
    // Without the reset, green and blue would still hold 12 and 34 from the red case, and the next
    // comparisons would prove nothing.
    tool->stretchGlobal(vp);
    Stretch red = vp->redStretch(), green = vp->greenStretch(), blue = vp->blueStretch();
    chooseBand(c.band);
    control<QLineEdit>("Minimum")->setText("12");
    control<QLineEdit>("Maximum")->setText("34");
    menuEntry("Copy", "to All Bands")->trigger();
    const std::pair<bool, std::pair<Stretch, Stretch>> colours[] = {
      {c.red, {vp->redStretch(), red}},
      {c.green, {vp->greenStretch(), green}},
      {c.blue, {vp->blueStretch(), blue}}};
    for (const auto &k : colours) {
      if (k.first) expectPairs(k.second.first, 12, 34);
      else EXPECT_EQ(k.second.first.Input(0), k.second.second.Input(0));
    }
  }
}

TEST_F(StretchToolTest, CopyToAllViewportsOfTheSameKind) {
  MdiCubeViewport *a = open("a.cub", 40, 30, 1);
  MdiCubeViewport *b = open("b.cub", 50, 30, 1, colours);
  MdiCubeViewport *c = openColour("c.cub");
  Stretch cRed = c->redStretch();
  // Opening c made it the active viewport. The subwindow list is in order of creation, so index 0
  // is the first cube opened.
  window->workspace()->setActiveSubWindow(window->workspace()->subWindowList()[0]);
  ASSERT_EQ(tool->cubeViewport(), a);
  a->stretchGray("4:0 44:255");
  menuEntry("Copy", "to All Viewports")->trigger();
  expectPairs(b->grayStretch(), 4, 44);
  EXPECT_EQ(c->redStretch().Input(0), cRed.Input(0));  // colour left alone

  // From a colour viewport only colour viewports follow.
  MdiCubeViewport *d = openColour("d.cub");
  ASSERT_EQ(tool->cubeViewport(), d);
  // Three different pairs show that each colour is copied to the same colour of the other
  // viewport, not one stretch to all three.
  d->stretchRed("1:0 2:255");
  d->stretchGreen("3:0 4:255");
  d->stretchBlue("5:0 6:255");
  menuEntry("Copy", "to All Viewports")->trigger();
  expectPairs(c->redStretch(), 1, 2);
  expectPairs(c->greenStretch(), 3, 4);
  expectPairs(c->blueStretch(), 5, 6);
  // The gray viewport still has the pairs from the earlier gray copy, so the colour copy passed it
  // by.
  expectPairs(b->grayStretch(), 4, 44);
}

TEST_F(StretchToolTest, ShowGlobalWhileHeldDownThenTheExactStretchesBack) {
  for (bool colour : {false, true}) {
    SCOPED_TRACE(colour);
    MdiCubeViewport *vp = colour ? openColour("showcolour.cub") : open("show.cub", 60, 40, 1);
    // Nothing has changed the new viewport's stretch yet, so this is the global one that the
    // button should bring up.
    Stretch global = colour ? vp->redStretch() : vp->grayStretch();
    if (colour) vp->stretchRed("7:0 70:255");
    else vp->stretchGray("7:0 70:255");
    QPushButton *show = button("Show Global");
    ASSERT_NE(show, nullptr);
    // Press and release are sent separately so that the state while the button is held down can be
    // inspected; a click would give no chance to do so.
    QTest::mousePress(show, Qt::LeftButton);
    Stretch held = colour ? vp->redStretch() : vp->grayStretch();
    EXPECT_EQ(held.Input(0), global.Input(0));
    EXPECT_EQ(held.Input(1), global.Input(1));
    // A stretch set while held is replaced by the saved one at the release.
    if (colour) vp->stretchRed("1:0 2:255");
    else vp->stretchGray("1:0 2:255");
    QTest::mouseRelease(show, Qt::LeftButton);
    expectPairs(colour ? vp->redStretch() : vp->grayStretch(), 7, 70);
  }
}

TEST_F(StretchToolTest, RightClickResetsToTheGlobalStretch) {
  MdiCubeViewport *vp = open("reset.cub", 60, 40, 1);
  Stretch global = vp->grayStretch();
  // A mode other than rectangle is set so that the return to rectangle mode after the click can be
  // seen.
  RubberBandTool::enable(RubberBandTool::LineMode);
  vp->stretchGray("1:0 9:255");
  QSignalSpy chips(tool, SIGNAL(stretchChipViewport(Stretch *, CubeViewport *)));
  apply(vp->viewport(), {press(20, 20, Qt::RightButton), release(20, 20, Qt::RightButton)});
  expectPairs(vp->grayStretch(), global.Input(0), global.Input(1));
  ASSERT_EQ(chips.count(), 1);
  // A reset sends a null stretch pointer, so receivers of this signal have to test it before use.
  EXPECT_EQ(chips[0][0].value<Stretch *>(), nullptr);
  EXPECT_EQ(RubberBandTool::getMode(), RubberBandTool::RectangleMode);

  // "All Bands" forgets the remembered band stretches and resets too.
  vp->stretchGray("1:0 9:255");
  menuEntry("Reset", "All Bands")->trigger();
  expectPairs(vp->grayStretch(), global.Input(0), global.Input(1));
}

TEST_F(StretchToolTest, AdvancedDialogFollowsTheViewport) {
  MdiCubeViewport *gray = open("adv.cub", 60, 40, 1);
  AdvancedStretchDialog *dialog = tool->advancedDialog();
  EXPECT_FALSE(dialog->isVisible());
  button("Advanced")->click();
  ASSERT_TRUE(dialog->isVisible());
  EXPECT_TRUE(dialog->p_enabled);
  EXPECT_FALSE(dialog->isRgbMode());
  EXPECT_EQ(dialog->getGrayStretch().Input(0), gray->grayStretch().Input(0));
  // While the dialog is open it is the place for edits, and the range fields are locked until it
  // is hidden.
  EXPECT_FALSE(control<QLineEdit>("Minimum")->isEnabled());

  // A new gray stretch shows in the dialog.
  enter("1", "2");  // fields are disabled while the dialog shows: set it directly
  gray->stretchGray("11:0 22:255");
  tool->updateTool();
  EXPECT_EQ(dialog->getGrayStretch().Input(0), 11.0);

  // An edit in the dialog sets the pairs on the viewport and goes to the chip views.
  MdiCubeViewport *other = open("advother.cub", 30, 20, 1);
  other->stretchGray("5:0 55:255");
  // Opening the second cube made it active, so the first viewport is activated again to be the
  // target of the dialog's edit.
  window->workspace()->setActiveSubWindow(window->workspace()->subWindowList()[0]);
  ASSERT_EQ(tool->cubeViewport(), gray);
  Stretch outputs = gray->grayStretch();
  // This loads the other viewport's pairs, 5 and 55, into the dialog, standing in for an edit by
  // the user. The signal emitted next applies them to the active viewport, not to the one they
  // came from.
  dialog->updateStretch(other);
  QSignalSpy chips(tool, SIGNAL(stretchChipViewport(Stretch *, CubeViewport *)));
  emit dialog->stretchChanged();
  expectPairs(gray->grayStretch(), 5, 55);
  // Only the pairs move over; the output for null pixels stays the viewport's own.
  EXPECT_EQ(gray->grayStretch().GetNull(), outputs.GetNull());
  ASSERT_EQ(chips.count(), 1);
  expectPairs(*chips[0][0].value<Stretch *>(), 5, 55);

  // A colour viewport switches the dialog to red, green and blue.
  MdiCubeViewport *colour = openColour("advcolour.cub");
  tool->updateTool();
  EXPECT_TRUE(dialog->isRgbMode());
  EXPECT_EQ(dialog->getRedStretch().Input(0), colour->redStretch().Input(0));
  EXPECT_EQ(dialog->getBluStretch().Input(1), colour->blueStretch().Input(1));

  dialog->hide();
  EXPECT_TRUE(control<QLineEdit>("Minimum")->isEnabled());
}

TEST_F(StretchToolTest, AViewKeepsItsStretchesWhateverTheDialogShowedBefore) {
  MdiCubeViewport *gray = open("keepgray.cub", 60, 40, 1);
  MdiCubeViewport *colour = openColour("keepcolour.cub");
  MdiCubeViewport *second = openColour("keepsecond.cub");
  // The pairs differ from those of the other colour view, so stretches carried over through the
  // dialog would be noticed.
  second->stretchRed("20:0 60:255");
  second->stretchGreen("100:0 300:255");
  second->stretchBlue("30:0 500:255");
  // In order of creation, index 0 is the gray view, 1 the first colour view and 2 the second.
  QList<QMdiSubWindow *> windows = window->workspace()->subWindowList();
  AdvancedStretchDialog *dialog = tool->advancedDialog();
  // Gathers the stretch texts in the order gray, red, green, blue, so that one comparison covers
  // all four, including those not in use.
  auto texts = [](CubeViewport *vp) {
    return std::vector<std::string>{vp->grayStretch().Text(), vp->redStretch().Text(),
                                    vp->greenStretch().Text(), vp->blueStretch().Text()};
  };

  // The dialog opened on a colour view, closed; then opened on the gray view.
  window->workspace()->setActiveSubWindow(windows[1]);
  ASSERT_EQ(tool->cubeViewport(), colour);
  button("Advanced")->click();
  ASSERT_TRUE(dialog->isRgbMode());
  dialog->hide();
  window->workspace()->setActiveSubWindow(windows[0]);
  ASSERT_EQ(tool->cubeViewport(), gray);
  std::string grayPairs = gray->grayStretch().Text();
  button("Advanced")->click();
  ASSERT_TRUE(dialog->isVisible());
  EXPECT_FALSE(dialog->isRgbMode());
  EXPECT_EQ(dialog->getGrayStretch().Text(), grayPairs);
  // Gray, red, green and blue are the gray stretch: the view is painted gray.
  EXPECT_EQ(texts(gray), std::vector<std::string>(4, grayPairs));
  // Pending events are handled first so that the picture shows the current stretches.
  QApplication::processEvents();
  QImage shown = gray->viewport()->grab().toImage();
  int coloured = 0;
  // Every third pixel in both directions is enough, about one in nine. A pixel counts as coloured
  // as soon as its three components are not equal.
  for (int y = 0; y < shown.height(); y += 3) {
    for (int x = 0; x < shown.width(); x += 3) {
      QRgb p = shown.pixel(x, y);
      if (qRed(p) != qGreen(p) || qGreen(p) != qBlue(p)) coloured++;
    }
  }
  EXPECT_EQ(coloured, 0);
  GuiTest::screenshot(window.get(), "StretchTool_gray_after_colour_dialog");

  // With the dialog showing one colour view, another colour view keeps its own stretches.
  window->workspace()->setActiveSubWindow(windows[1]);
  ASSERT_TRUE(dialog->isRgbMode());
  // The texts are taken while another view is active and compared again after the switch, so a
  // change made by the switch itself is caught.
  std::vector<std::string> secondPairs = texts(second);
  window->workspace()->setActiveSubWindow(windows[2]);
  ASSERT_EQ(tool->cubeViewport(), second);
  EXPECT_EQ(texts(second), secondPairs);
  EXPECT_EQ(dialog->getGrnStretch().Text(), second->greenStretch().Text());
  // and the dialog's edits go to it.
  dialog->updateStretch(colour);
  emit dialog->stretchChanged();
  EXPECT_EQ(second->greenStretch().Text(), colour->greenStretch().Text());
}

TEST_F(StretchToolTest, RangeFieldsHiddenForAllBandsOfAColourView) {
  QLineEdit *minimum = control<QLineEdit>("Minimum");
  QLineEdit *maximum = control<QLineEdit>("Maximum");
  // Checks on each call that the two fields are shown or hidden together, then returns the state
  // they share.
  auto shown = [&] {
    EXPECT_EQ(minimum->isVisibleTo(tool->toolBarWidget()),
              maximum->isVisibleTo(tool->toolBarWidget()));
    return minimum->isVisibleTo(tool->toolBarWidget());
  };
  MdiCubeViewport *gray = open("fieldsgray.cub", 60, 40, 1);
  EXPECT_TRUE(shown());
  EXPECT_EQ(minimum->text(), QString::number(gray->grayStretch().Input(0), 'g', 6));
  QString grayMinimum = minimum->text();

  // "All Bands" is the choice from the start: a colour view hides the fields.
  MdiCubeViewport *colour = openColour("fieldscolour.cub");
  ASSERT_EQ(tool->cubeViewport(), colour);
  EXPECT_FALSE(shown());
  window->workspace()->setActiveSubWindow(window->workspace()->subWindowList()[0]);
  EXPECT_TRUE(shown());
  EXPECT_EQ(minimum->text(), grayMinimum);
  window->workspace()->setActiveSubWindow(window->workspace()->subWindowList()[1]);
  EXPECT_FALSE(shown());
  // Choosing one band brings the fields back, filled from that band's stretch and not with the
  // last gray range.
  chooseBand(StretchTool::Blue);
  EXPECT_TRUE(shown());
  EXPECT_EQ(maximum->text(), QString::number(colour->blueStretch().Input(1), 'g', 6));
  chooseBand(StretchTool::All);
  EXPECT_FALSE(shown());
  // A gray view shows its range while the hidden choice is "All Bands".
  window->workspace()->setActiveSubWindow(window->workspace()->subWindowList()[0]);
  EXPECT_TRUE(shown());
  EXPECT_EQ(minimum->text(), grayMinimum);
}

TEST_F(StretchToolTest, ToolBarMenuAndPad) {
  EXPECT_EQ(tool->padAction()->toolTip(), "Stretch (S)");
  EXPECT_EQ(tool->padAction()->shortcut(), QKeySequence(Qt::Key_S));
  QMenu *viewMenu = window->getMenu("&View");
  QStringList texts;
  for (QAction *a : viewMenu->actions()) texts << a->text();
  EXPECT_TRUE(texts.contains("Global Stretch"));
  EXPECT_TRUE(texts.contains("Regional Stretch"));
  QComboBox *combo = control<QComboBox>("Select Color");
  ASSERT_NE(combo, nullptr);
  ASSERT_EQ(combo->count(), 4);
  const char *items[] = {"Red Band", "Green Band", "Blue Band", "All Bands"};
  for (int i = 0; i < 4; i++) {
    EXPECT_EQ(combo->itemText(i), items[i]);
    // The item data are the StretchBand values 1 to 4. Gray, with value 0, is not offered, since
    // it concerns only gray views.
    EXPECT_EQ(combo->itemData(i).toInt(), i + 1);
  }
  EXPECT_EQ(combo->currentText(), "All Bands");
  // No viewport: "to All Bands" is disabled and the band choice hidden.
  tool->updateTool();
  EXPECT_FALSE(menuEntry("Copy", "to All Bands")->isEnabled());
  EXPECT_FALSE(combo->isVisibleTo(tool->toolBarWidget()));
}

TEST_F(StretchToolTest, Screenshots) {
  // A 1000 x 500 cube at 40 %: its darkest 0.5 % black, its brightest 0.5 % white.
  MdiCubeViewport *vp = open("shot.cub", 1000, 500, 1);
  vp->parentWidget()->resize(560, 320);
  // At 0.4 the cube covers 400 by 200 screen pixels and fits the 560 by 320 subwindow, so the
  // regional stretch of the view takes in the whole cube.
  vp->setScale(0.4, 500.0, 250.0);
  ASSERT_TRUE(loaded(vp));
  tool->stretchRegional(vp);
  QApplication::processEvents();
  GuiTest::screenshot(window.get(), "StretchTool_viewer_global");

  int cx = vp->viewport()->width() / 2, cy = vp->viewport()->height() / 2;
  // The drag spans about 80 by 50 screen pixels, or some 200 by 125 cube pixels at this scale.
  // This smaller area has a narrower range of values, which the last check limits to less than
  // 300.
  apply(vp->viewport(), {press(cx - 60, cy - 40), move(cx, cy), release(cx + 20, cy + 10)});
  QApplication::processEvents();
  GuiTest::screenshot(window.get(), "StretchTool_viewer_regional");
  EXPECT_LT(vp->grayStretch().Input(1) - vp->grayStretch().Input(0), 300.0);
}
