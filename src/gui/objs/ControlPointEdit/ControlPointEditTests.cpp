// The two-chip measure editor: its widgets and texts, loading measures
// (and keeping the old ones when a load fails), positions and ground
// coordinates, geom, rotate, Find, circle and blink; Register on a cube pair
// with a known sub-pixel offset (checked against the offset and a numpy
// phase correlation), every failure text, undo, Save Measure, saving the
// chips into the stand-in viewer, and the template file.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <cstdlib>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDial>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLayout>
#include <QLCDNumber>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>

#include "AutoReg.h"
#include "Chip.h"
#include "CameraFixture.h"
#include "ChipTestSupport.h"
#include "ChipViewport.h"
#include "ChipViewportTestSupport.h"
#include "ControlMeasure.h"
#include "ControlMeasureLogData.h"
#include "ControlNet.h"
#include "ControlPoint.h"
#include "ControlPointEdit.h"
#include "Cube.h"
#include "GuiTestSupport.h"
#include "iException.h"
#include "ModalAnswer.h"
#include "OrvaTestSupport.h"
#include "Preference.h"
#include "SpecialPixel.h"
#include "Stretch.h"
#include "UniversalGroundMap.h"
#include "ViewportTestSupport.h"

using namespace Orva;
using namespace OrvaTest;

namespace {

  double const shiftSample = 0.3;   // the right cube shows left pixel (s, l) at (s - 0.3, l + 0.4)
  double const shiftLine = -0.4;

  //! A message box's title and text, answered by its first button while the scope lasts.
  struct BoxWatch {
    GuiTest::Shown shown;
    GuiTest::ModalAnswer answer{GuiTest::ModalAnswer::button("OK", &shown)};
  };

  //! The cube pair, a network with one point on it, and an editor over a host widget.
  struct Desk {
    bool application = GuiTest::application() != nullptr;  // before any widget
    TempDir dir;
    Cube left, right;
    ControlNet net;
    ControlPoint *point = nullptr;
    ControlMeasure *leftMeasure = nullptr;
    ControlMeasure *rightMeasure = nullptr;
    QWidget host;
    ControlPointEdit *editor = nullptr;

    explicit Desk(bool allowLeftMouse = false, std::string const &id = "P1") {
      ChipViewTest::primeAlphaSerials();
      ChipViewTest::writeCubePair(dir.file("left.cub"), dir.file("right.cub"), shiftSample,
                                  shiftLine);
      left.open(dir.file("left.cub"));
      right.open(dir.file("right.cub"));
      point = new ControlPoint(id);
      leftMeasure = measure("ALPHA_ORBITER/PLAIN/1", 80, 80);
      rightMeasure = measure("ALPHA_ORBITER/PLAIN/2", 80, 80);
      point->Add(leftMeasure);
      point->Add(rightMeasure);
      point->SetRefMeasure(leftMeasure);
      net.AddPoint(point);
      editor = new ControlPointEdit(&net, &host, allowLeftMouse);
    }

    static ControlMeasure *measure(std::string const &serial, double sample, double line) {
      ControlMeasure *m = new ControlMeasure;
      m->SetCubeSerialNumber(serial);
      m->SetCoordinate(sample, line);
      return m;
    }

    void load() {
      editor->setLeftMeasure(leftMeasure, &left, point->GetId());
      editor->setRightMeasure(rightMeasure, &right, point->GetId());
    }

    template <class W> W *child(char const *name) const {
      W *w = editor->findChild<W *>(name);
      EXPECT_TRUE(w) << name;
      return w;
    }

    QString text(char const *label) const { return child<QLabel>(label)->text(); }
    void click(char const *button) const { child<QAbstractButton>(button)->click(); }

    bool saveIsRed() const {
      return child<QPushButton>("saveMeasure")->palette().color(QPalette::Active,
                                                                  QPalette::ButtonText) ==
             QColor(Qt::red);
    }

    //! Writes a definition of the test algorithm that returns the outcome, and uses it.
    void useOutcome(int outcome, std::string const &extra = "") {
      std::string file = dir.file("outcome" + std::to_string(outcome) + ".def");
      writeFile(file, "Object = AutoRegistration\n  Group = Algorithm\n    Name = TestOutcome\n"
                      "    Tolerance = 0.5\n    Outcome = " + std::to_string(outcome) + "\n" +
                      extra + "  EndGroup\n  Group = PatternChip\n    Samples = 15\n"
                      "    Lines = 15\n  EndGroup\n  Group = SearchChip\n    Samples = 31\n"
                      "    Lines = 31\n  EndGroup\nEndObject\nEnd\n");
      ASSERT_TRUE(editor->setTemplateFile(QString::fromStdString(file)));
    }
  };

  //! The working directory of a scope.
  struct InDirectory {
    std::string saved;
    explicit InDirectory(std::string const &path) {
      char buffer[4096];
      saved = ::getcwd(buffer, sizeof(buffer)) ? buffer : "/tmp";
      EXPECT_EQ(::chdir(path.c_str()), 0);
    }
    ~InDirectory() { EXPECT_EQ(::chdir(saved.c_str()), 0); }
  };

  /**
   * The offset of the right texture against the left one around left pixel
   * (80, 80), estimated by numpy phase correlation of Hann-windowed 64 x 64
   * windows, its peak refined on a 0.005 pixel grid by an upsampled inverse
   * DFT: the right position of the left point is (80, 80) plus it.
   */
  std::pair<double, double> phaseCorrelationShift() {
    std::ostringstream script;
    script << "import numpy as np\n"
           << "def texture(blobs):\n"
           << "    l, s = np.mgrid[1:161, 1:161].astype(float)\n"
           << "    t = 100.0 + 0 * s\n"
           << "    for (bs, bl, ss, sl, h) in blobs:\n"
           << "        t = t + h * np.exp(-0.5 * (((s - bs) / ss) ** 2 + ((l - bl) / sl) ** 2))\n"
           << "    return t\n"
           << "a = texture([" << ChipViewTest::blobs() << "])[47:111, 47:111]\n"
           << "b = texture([" << ChipViewTest::blobs(shiftSample, shiftLine) << "])[47:111, 47:111]\n"
           << "n = a.shape[0]\n"
           << "w = np.outer(np.hanning(n), np.hanning(n))\n"
           << "F = np.fft.fft2((b - b.mean()) * w) * np.conj(np.fft.fft2((a - a.mean()) * w))\n"
           << "c = np.real(np.fft.ifft2(F))\n"
           << "iy, ix = np.unravel_index(np.argmax(c), c.shape)\n"
           << "iy = iy - n if iy > n / 2 else iy\n"
           << "ix = ix - n if ix > n / 2 else ix\n"
           << "u = np.arange(-1.5, 1.5, 0.005)\n"
           << "f = np.fft.fftfreq(n)\n"
           << "C = np.real(np.exp(2j * np.pi * np.outer(iy + u, f)) @ F @ "
           << "np.exp(2j * np.pi * np.outer(f, ix + u)))\n"
           << "py, px = np.unravel_index(np.argmax(C), C.shape)\n"
           << "print(repr(float(ix + u[px])), repr(float(iy + u[py])))\n";
    std::vector<double> shift = numbersOf(python(script.str()));
    EXPECT_EQ(shift.size(), 2u);
    return {shift.at(0), shift.at(1)};
  }

  /**
   * Where the test tree's stand-in viewer records its name and arguments,
   * one a line, while the scope lasts; lines() waits for count of them.
   */
  struct ViewerLog {
    std::string file;
    explicit ViewerLog(std::string const &path) : file(path) {
      ::setenv("ORVA_STANDIN_LOG", file.c_str(), 1);
    }
    ~ViewerLog() { ::unsetenv("ORVA_STANDIN_LOG"); }

    std::vector<std::string> lines(size_t count) const {
      std::vector<std::string> found;
      ViewportTest::waitUntil([&] {
        found.clear();
        std::ifstream in(file);
        std::string line;
        while (std::getline(in, line)) found.push_back(line);
        return found.size() >= count;
      });
      return found;
    }
  };

  std::vector<double> cubeValues(std::string const &file) {
    Cube cube;
    cube.open(file);
    Chip chip(cube.getSampleCount(), cube.getLineCount());
    chip.TackCube((cube.getSampleCount() - 1) / 2 + 1, (cube.getLineCount() - 1) / 2 + 1);
    chip.Load(cube, 0.0, 1.0, 1);
    std::vector<double> values;
    for (int l = 1; l <= chip.Lines(); l++) {
      for (int s = 1; s <= chip.Samples(); s++) values.push_back(chip.GetValue(s, l));
    }
    return values;
  }

  std::vector<double> chipValues(Chip &chip) {
    std::vector<double> values;
    for (int l = 1; l <= chip.Lines(); l++) {
      for (int s = 1; s <= chip.Samples(); s++) values.push_back(chip.GetValue(s, l));
    }
    return values;
  }
}

TEST(ControlPointEdit, WidgetsTextsAndStartingState) {
  Desk desk;
  ControlPointEdit &editor = *desk.editor;
  ASSERT_TRUE(editor.autoReg());
  EXPECT_EQ(editor.templateFileName(), "$base/templates/autoreg/tiedeskReg.def");
  EXPECT_EQ(editor.autoReg()->AlgorithmName(), "Gruen");
  EXPECT_EQ(editor.layout()->sizeConstraint(), QLayout::SetFixedSize);
  EXPECT_EQ(editor.leftView()->size(), QSize(301, 301));
  EXPECT_EQ(editor.leftChip()->Samples(), 301);
  EXPECT_FALSE(editor.leftView()->isEnabled());

  // Left mouse not allowed: no left move buttons, the left zoom buttons stay.
  for (char const *name : {"leftPanUp", "leftPanDown", "leftPanLeft", "leftPanRight"}) {
    EXPECT_FALSE(editor.findChild<QToolButton *>(name)) << name;
  }
  struct Text {
    char const *name, *toolTip, *whatsThis;
  };
  Text const texts[] = {
    {"leftZoomIn", "Zoom In 2x", "Zoom In 2x on left measure."},
    {"leftZoom1", "Zoom 1:1", "Show left measure at full resolution."},
    {"rightZoomOut", "Zoom Out 2x", "Zoom Out 2x on right measure."},
    {"rightPanLeft", "Move left 1 screen pixel",
     "Move the right measure to the left by 1 screenpixel."},
    {"rightPanRight", "Move right 1 screen pixel",
     "Move the right measure to the right by 1screen pixel."},
    {"blinkStop", "Blink Stop", "<b>Function:</b> Stop automatic timed blinking"},
    {"blinkDelay", "Blink Time Delay",
     "<b>Function:</b> Change automatic blink rate between 0.1 and 5 seconds"},
    {"find", "Move right measure to same Latitude/Longitude as left.",
     "Find the Latitude/Longitude under the crosshair in the left measure and move the right "
     "measure to the same latitude/longitude."},
    {"circleSize", "Adjust circle size", "This allows the cirle size to be adjusted."},
    {"rotationDial", "Rotate right measure", "Rotate the right measure by degrees."},
    {"showPoints", "Draw control point crosshairs",
     "This will toggle whether crosshairs are drawn for the control points located within the "
     "measure''s view.  For areas of dense measurements, turning this off will allow easier "
     "viewing of features."},
  };
  for (Text const &t : texts) {
    SCOPED_TRACE(t.name);
    QWidget *w = desk.child<QWidget>(t.name);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->toolTip(), t.toolTip);
    EXPECT_EQ(w->whatsThis(), t.whatsThis);
  }
  EXPECT_FALSE(desk.child<QToolButton>("leftZoomIn")->icon().isNull());
  EXPECT_EQ(desk.child<QToolButton>("leftZoomIn")->iconSize(), QSize(27, 27));
  EXPECT_EQ(desk.child<QToolButton>("blinkStart")->iconSize(), QSize(22, 22));

  QDoubleSpinBox *delay = desk.child<QDoubleSpinBox>("blinkDelay");
  EXPECT_EQ(delay->minimum(), 0.1);
  EXPECT_EQ(delay->maximum(), 5.0);
  EXPECT_EQ(delay->decimals(), 1);
  EXPECT_EQ(delay->singleStep(), 0.1);
  EXPECT_EQ(delay->value(), 0.5);
  QDial *dial = desk.child<QDial>("rotationDial");
  EXPECT_EQ(dial->minimum(), 0);
  EXPECT_EQ(dial->maximum(), 360);
  EXPECT_FALSE(dial->isEnabled());
  EXPECT_TRUE(desk.child<QRadioButton>("noGeom")->isChecked());
  EXPECT_TRUE(desk.child<QWidget>("registrationPanel")->isHidden());
  EXPECT_TRUE(desk.child<QWidget>("circleSize")->isHidden());
  EXPECT_EQ(desk.child<QPushButton>("register")->text(), "Register");
  EXPECT_TRUE(desk.child<QPushButton>("register")->isEnabled());
  // Both views start with the measures shown, the crosshair on and a circle size of 20.
  for (ChipViewport *view : {editor.leftView(), editor.rightView()}) {
    EXPECT_TRUE(view->showPoints());
    EXPECT_TRUE(view->cross());
    EXPECT_EQ(view->circleSize(), 20);
  }

  Desk moving(true);
  for (char const *name : {"leftPanUp", "leftPanDown", "leftPanLeft", "leftPanRight"}) {
    EXPECT_TRUE(moving.editor->findChild<QToolButton *>(name)) << name;
  }
  EXPECT_EQ(moving.child<QToolButton>("leftPanUp")->statusTip(), "Move up 1 screen pixel");
  EXPECT_TRUE(moving.editor->leftView()->isEnabled());
}

TEST(ControlPointEdit, MeasuresPositionsAndGroundCoordinates) {
  Desk desk;
  ControlPointEdit &editor = *desk.editor;
  desk.load();
  // Pixel (80, 80) of the left cube: longitude 10 + 79.5 x 0.5, latitude 40 - 79.5 x 0.5.
  EXPECT_EQ(desk.text("leftSampleLine"), "Sample: 80    Line:  80");
  EXPECT_EQ(desk.text("leftLatLon"), "Latitude: 0.25    Longitude:  49.75");
  EXPECT_EQ(desk.text("leftZoomFactor"), "Zoom Factor: 1");
  EXPECT_EQ(desk.text("rightSampleLine"), "Sample: 80    Line:  80");
  EXPECT_EQ(desk.text("rightLatLon"), "Latitude: 0.45    Longitude:  49.9");
  EXPECT_EQ(desk.child<QLabel>("leftSampleLine")->toolTip(), "Sample/Line under the crosshair");

  desk.click("leftZoomIn");
  EXPECT_EQ(desk.text("leftZoomFactor"), "Zoom Factor: 0.5");
  desk.click("rightZoomOut");
  EXPECT_EQ(desk.text("rightZoomFactor"), "Zoom Factor: 2");
  desk.click("rightPanRight");
  EXPECT_EQ(desk.text("rightSampleLine"), "Sample: 82    Line:  80");
  EXPECT_TRUE(desk.saveIsRed());
  // A new right measure gives the Save button its normal colour back.
  editor.setRightMeasure(desk.rightMeasure, &desk.right, "P1");
  EXPECT_FALSE(desk.saveIsRed());
  EXPECT_EQ(desk.text("rightZoomFactor"), "Zoom Factor: 1");
  GuiTest::screenshot(&editor, "ControlPointEdit-crosshairs");

  // A cube without camera or projection: the error goes to the caller and nothing is replaced.
  Cube plain;
  writeTextureCube(desk.dir.file("plain.cub"), 20, 20, std::vector<double>(400, 1.0));
  plain.open(desk.dir.file("plain.cub"));
  UniversalGroundMap *groundMap = editor.rightGroundMap();
  std::vector<double> before = chipValues(*editor.rightChip());
  ControlMeasure *other = Desk::measure("ALPHA_ORBITER/PLAIN/9", 5, 5);
  std::string errors = errorsOf([&] { editor.setRightMeasure(other, &plain, "P2"); });
  EXPECT_NE(errors.find("Could not create camera or projection for ["), std::string::npos)
      << errors;
  EXPECT_EQ(editor.rightGroundMap(), groundMap);
  EXPECT_EQ(chipValues(*editor.rightChip()), before);
  EXPECT_EQ(editor.rightView()->chipCube(), &desk.right);
  EXPECT_EQ(desk.text("rightSampleLine"), "Sample: 80    Line:  80");
  errors = errorsOf([&] { editor.setLeftMeasure(other, &plain, "P2"); });
  EXPECT_NE(errors.find("Could not create camera or projection for ["), std::string::npos);
  EXPECT_EQ(editor.leftView()->chipCube(), &desk.left);
  delete other;
}

TEST(ControlPointEdit, GeomRotateAndFind) {
  Desk desk;
  ControlPointEdit &editor = *desk.editor;
  desk.load();

  // Find: the right view moves to the left tack point's ground position.
  desk.click("find");
  EXPECT_NEAR(editor.rightView()->tackSample(), 80.0 - shiftSample, 1e-9);
  EXPECT_NEAR(editor.rightView()->tackLine(), 80.0 - shiftLine, 1e-9);
  EXPECT_TRUE(desk.saveIsRed());

  // Geom: the right chip in the left chip's geometry, the right zoom buttons disabled.
  desk.click("geom");
  EXPECT_TRUE(editor.geomIsOn());
  for (char const *name : {"rightZoomIn", "rightZoomOut", "rightZoom1"}) {
    QToolButton *b = desk.child<QToolButton>(name);
    EXPECT_FALSE(b->isEnabled()) << name;
    EXPECT_EQ(b->toolTip(), "Zoom functions disabled when Geom is set");
    EXPECT_EQ(b->whatsThis(), "Zoom functions disabled when Geom is set");
  }
  auto expectGeom = [&] {
    Chip expected(301, 301);
    expected.TackCube(editor.rightChip()->CubeTackSample(), editor.rightChip()->CubeTackLine());
    expected.Load(desk.right, *editor.leftChip(), desk.left, 1.0, 1);
    EXPECT_EQ(editor.rightChip()->GetValue(40, 70), expected.GetValue(40, 70));
    EXPECT_EQ(editor.rightChip()->GetValue(250, 180), expected.GetValue(250, 180));
  };
  expectGeom();
  // A left zoom reloads the right chip in the new left geometry.
  desk.click("leftZoomOut");
  EXPECT_EQ(editor.leftView()->zoomFactor(), 2.0);
  expectGeom();
  // A new right measure is loaded in the left geometry too.
  editor.setRightMeasure(desk.rightMeasure, &desk.right, "P1");
  expectGeom();

  // No geom: the zoom buttons come back with their own texts.
  desk.click("noGeom");
  EXPECT_FALSE(editor.geomIsOn());
  EXPECT_EQ(desk.child<QToolButton>("rightZoomIn")->toolTip(), "Zoom In");
  EXPECT_EQ(desk.child<QToolButton>("rightZoomIn")->whatsThis(), "Zoom in 2X");
  EXPECT_EQ(desk.child<QToolButton>("rightZoomOut")->toolTip(), "Zoom Out");
  EXPECT_TRUE(desk.child<QToolButton>("rightZoom1")->isEnabled());

  // Rotate: the dial rotates the right chip by minus its value.
  desk.click("rotate");
  QDial *dial = desk.child<QDial>("rotationDial");
  EXPECT_TRUE(dial->isEnabled());
  EXPECT_TRUE(desk.child<QLCDNumber>("rotationNumber")->isEnabled());
  dial->setValue(30);
  EXPECT_EQ(editor.rightView()->rotation(), -30);
  EXPECT_EQ(desk.child<QLCDNumber>("rotationNumber")->intValue(), 30);
  // Geom from rotate sets the dial back to 0.
  desk.click("geom");
  EXPECT_EQ(dial->value(), 0);
  EXPECT_FALSE(dial->isEnabled());
  desk.click("noGeom");

  // A right camera cube that does not see the left point: Find reports it, geom falls back.
  Cube far;
  writeCameraCube(desk.dir.file("far.cub"), CameraCube());
  far.open(desk.dir.file("far.cub"));
  ControlMeasure *farMeasure = Desk::measure("TESTCRAFT/FRAMECAM/3", 30, 30);
  editor.setRightMeasure(farMeasure, &far, "P1");
  double sample = editor.rightView()->tackSample();
  {
    BoxWatch box;
    desk.click("find");
    EXPECT_TRUE(box.answer.answered());
    EXPECT_EQ(box.shown.title, "Warning");
    EXPECT_EQ(box.shown.text, "Latitude: 0.25  Longitude: 49.75 is not on the right image. "
                              "Right measure was not moved.");
  }
  EXPECT_EQ(editor.rightView()->tackSample(), sample);
  {
    BoxWatch box;
    desk.click("geom");
    EXPECT_TRUE(box.answer.answered());
    EXPECT_EQ(box.shown.title, "Error");
    EXPECT_TRUE(box.shown.text.contains("Geom failed.")) << box.shown.text.toStdString();
  }
  EXPECT_FALSE(editor.geomIsOn());
  EXPECT_TRUE(desk.child<QRadioButton>("noGeom")->isChecked());
  EXPECT_EQ(iException::Errors(), "");
  delete farMeasure;
}

TEST(ControlPointEdit, CircleAndBlink) {
  Desk desk;
  ControlPointEdit &editor = *desk.editor;
  desk.load();

  QScrollBar *size = desk.child<QScrollBar>("circleSize");
  desk.click("circle");
  EXPECT_FALSE(size->isHidden());
  EXPECT_TRUE(size->isEnabled());
  EXPECT_TRUE(editor.leftView()->circle());
  EXPECT_TRUE(editor.rightView()->circle());
  size->setValue(35);
  EXPECT_EQ(editor.leftView()->circleSize(), 35);
  EXPECT_EQ(editor.rightView()->circleSize(), 35);
  GuiTest::screenshot(&editor, "ControlPointEdit-circle");
  desk.click("circle");
  EXPECT_TRUE(size->isHidden());
  EXPECT_FALSE(editor.rightView()->circle());
  // Turning the circle on again sets the bar back to 20.
  desk.click("circle");
  EXPECT_EQ(size->value(), 20);
  EXPECT_EQ(editor.rightView()->circleSize(), 20);

  // Blink: 0.5 s by default, the delay changes a running timer, a second start does nothing.
  QDoubleSpinBox *delay = desk.child<QDoubleSpinBox>("blinkDelay");
  desk.child<QToolButton>("blinkStart")->click();
  ASSERT_TRUE(editor.isBlinking());
  QTimer *timer = editor.blinkTimer();
  ASSERT_TRUE(timer);
  EXPECT_EQ(timer->interval(), 500);
  EXPECT_TRUE(timer->isActive());
  delay->setValue(1.2);
  EXPECT_EQ(timer->interval(), 1200);
  desk.child<QToolButton>("blinkStart")->click();
  EXPECT_EQ(editor.blinkTimer(), timer);

  // Mid-blink the left view shows the right view's image for one paint.
  QImage rightImage = *editor.rightView()->chipImage();
  QMetaObject::invokeMethod(&editor, "updateBlink");
  QImage shown = ChipViewTest::grabbed(*editor.leftView());
  GuiTest::screenshot(editor.leftView(), "ControlPointEdit-midblink");
  for (QPoint p : {QPoint(40, 60), QPoint(250, 100), QPoint(120, 270)}) {
    EXPECT_EQ(shown.pixel(p), rightImage.pixel(p)) << p.x() << "," << p.y();
  }
  EXPECT_EQ(ChipViewTest::grabbed(*editor.leftView()).pixel(40, 60),
            editor.leftView()->chipImage()->pixel(40, 60));

  desk.child<QToolButton>("blinkStop")->click();
  EXPECT_FALSE(editor.isBlinking());
  EXPECT_FALSE(timer->isActive());
  // A delay changed while not blinking is read by the next start.
  delay->setValue(0.3);
  EXPECT_EQ(timer->interval(), 1200);
  desk.child<QToolButton>("blinkStart")->click();
  EXPECT_NE(editor.blinkTimer(), timer);
  EXPECT_EQ(editor.blinkTimer()->interval(), 300);
  desk.child<QToolButton>("blinkStop")->click();
}

TEST(ControlPointEdit, RegistersSavesAndWritesTheChips) {
  Desk desk;
  ControlPointEdit &editor = *desk.editor;
  desk.load();
  QSignalSpy saved(&editor, SIGNAL(measureSaved()));

  desk.click("register");
  ASSERT_TRUE(editor.registrationShown()) << iException::Errors();
  EXPECT_TRUE(editor.registrationAttempted());
  AutoReg *reg = editor.autoReg();
  // The known offset, and the numpy phase-correlation estimate of it.
  EXPECT_NEAR(reg->CubeSample(), 80.0 - shiftSample, 0.1);
  EXPECT_NEAR(reg->CubeLine(), 80.0 - shiftLine, 0.1);
  std::pair<double, double> peer = phaseCorrelationShift();
  EXPECT_NEAR(reg->CubeSample(), 80.0 + peer.first, 0.1);
  EXPECT_NEAR(reg->CubeLine(), 80.0 + peer.second, 0.1);
  // The right view shows the registered position under its crosshair.
  EXPECT_DOUBLE_EQ(editor.rightView()->tackSample(), reg->CubeSample());
  EXPECT_DOUBLE_EQ(editor.rightView()->tackLine(), reg->CubeLine());
  EXPECT_EQ(desk.child<QPushButton>("register")->text(), "Undo Registration");
  EXPECT_FALSE(desk.child<QWidget>("registrationPanel")->isHidden());
  EXPECT_EQ(desk.text("originalPosition"), "Original Sample: 80   Original Line:  80");
  EXPECT_EQ(desk.text("goodnessOfFit"),
            "Goodness of Fit:  " + QString::number(reg->GoodnessOfFit(), 'g', 6));
  EXPECT_TRUE(desk.saveIsRed());
  // The stored measure is not changed by registering.
  EXPECT_EQ(desk.rightMeasure->GetSample(), 80.0);
  GuiTest::screenshot(&editor, "ControlPointEdit-registered");

  desk.click("saveMeasure");
  EXPECT_EQ(saved.count(), 1);
  ControlMeasure &m = *desk.rightMeasure;
  EXPECT_EQ(m.GetType(), ControlMeasure::RegisteredSubPixel);
  EXPECT_DOUBLE_EQ(m.GetSample(), reg->CubeSample());
  EXPECT_DOUBLE_EQ(m.GetLine(), reg->CubeLine());
  EXPECT_EQ(m.GetAprioriSample(), 80.0);
  EXPECT_EQ(m.GetAprioriLine(), 80.0);
  EXPECT_EQ(m.GetChooserName(), "Application tiedesk");
  EXPECT_NE(m.GetDateTime(), "");
  EXPECT_EQ(m.GetLogData(ControlMeasureLogData::GoodnessOfFit).GetNumericalValue(),
            reg->GoodnessOfFit());
  EXPECT_EQ(m.GetLogData(ControlMeasureLogData::MinimumPixelZScore).GetNumericalValue(),
            reg->MinimumZScore());
  EXPECT_EQ(m.GetLogData(ControlMeasureLogData::MaximumPixelZScore).GetNumericalValue(),
            reg->MaximumZScore());
  EXPECT_EQ(m.HasLogData(ControlMeasureLogData::Eccentricity), reg->Eccentricity() != Null);
  EXPECT_FALSE(editor.registrationShown());
  EXPECT_EQ(desk.child<QPushButton>("register")->text(), "Register");
  EXPECT_FALSE(desk.saveIsRed());
  // Left mouse is not allowed: the left measure stays.
  EXPECT_EQ(desk.leftMeasure->GetSample(), 80.0);
  EXPECT_EQ(desk.leftMeasure->GetType(), ControlMeasure::Candidate);

  // The chips of the registration go to the working directory and into the viewer.
  TempDir work;
  {
    InDirectory here(work.path());
    ViewerLog viewer(work.file("viewer.txt"));
    int s = (int) m.GetSample();
    int l = (int) m.GetLine();
    std::string base = "P1_80_80_" + std::to_string(s) + "_" + std::to_string(l) + "_";
    ASSERT_EQ(base, "P1_80_80_79_80_");
    editor.saveChips();
    std::string const names[] = {base + "Search.cub", base + "Pattern.cub", base + "Fit.cub"};
    Chip *chips[] = {reg->SearchChip(), reg->PatternChip(), reg->FitChip()};
    for (int i = 0; i < 3; i++) {
      SCOPED_TRACE(names[i]);
      // The cubes hold 32-bit reals.
      std::vector<double> written = cubeValues(work.file(names[i]));
      std::vector<double> chip = chipValues(*chips[i]);
      ASSERT_EQ(written.size(), chip.size());
      int mismatches = 0;
      for (size_t k = 0; k < chip.size(); k++) {
        bool same = IsSpecial(chip[k]) ? written[k] == chip[k]
                                       : std::fabs(written[k] - chip[k]) <=
                                             1e-6 * std::max(1.0, std::fabs(chip[k]));
        if (!same) mismatches++;
      }
      EXPECT_EQ(mismatches, 0);
    }
    EXPECT_EQ(viewer.lines(4), (std::vector<std::string>{"pixscope", names[0], names[1],
                                                         names[2]}));
  }
}

TEST(ControlPointEdit, UndoAndResultsDroppedByAReload) {
  Desk desk;
  ControlPointEdit &editor = *desk.editor;
  desk.load();
  desk.rightMeasure->SetLogData(ControlMeasureLogData(ControlMeasureLogData::GoodnessOfFit, 0.5));
  desk.rightMeasure->SetLogData(ControlMeasureLogData(ControlMeasureLogData::Eccentricity, 0.2));

  // Registering twice without moving: the second press undoes the first.
  desk.click("register");
  ASSERT_TRUE(editor.registrationShown());
  desk.click("register");
  EXPECT_FALSE(editor.registrationShown());
  EXPECT_EQ(desk.child<QPushButton>("register")->text(), "Register");
  EXPECT_TRUE(desk.child<QWidget>("registrationPanel")->isHidden());
  EXPECT_DOUBLE_EQ(editor.rightView()->tackSample(), 80.0);
  EXPECT_DOUBLE_EQ(editor.rightView()->tackLine(), 80.0);
  EXPECT_FALSE(desk.saveIsRed());

  // A zoom of the right view after a registration drops the result.
  desk.click("register");
  ASSERT_TRUE(editor.registrationShown());
  double registered = editor.rightView()->tackSample();
  desk.click("rightZoomIn");
  EXPECT_FALSE(editor.registrationShown());
  EXPECT_EQ(desk.child<QPushButton>("register")->text(), "Register");
  // Saving then stores a manual measure at the view's tack point without registration entries.
  desk.click("saveMeasure");
  ControlMeasure &m = *desk.rightMeasure;
  EXPECT_EQ(m.GetType(), ControlMeasure::Manual);
  EXPECT_DOUBLE_EQ(m.GetSample(), registered);
  EXPECT_EQ(m.GetChooserName(), "orvatest");
  for (long type : {ControlMeasureLogData::GoodnessOfFit, ControlMeasureLogData::Eccentricity,
                    ControlMeasureLogData::MinimumPixelZScore,
                    ControlMeasureLogData::MaximumPixelZScore}) {
    EXPECT_FALSE(m.HasLogData(type)) << type;
  }

  // A registration that lands on the stored position leaves the Save button alone.
  desk.useOutcome(1, "    AdaptiveSample = 16\n    AdaptiveLine = 16\n");
  desk.rightMeasure->SetCoordinate(80, 80);
  editor.setRightMeasure(desk.rightMeasure, &desk.right, "P1");
  desk.click("register");
  ASSERT_TRUE(editor.registrationShown());
  EXPECT_EQ(editor.autoReg()->CubeSample(), 80.0);
  EXPECT_EQ(editor.autoReg()->CubeLine(), 80.0);
  EXPECT_FALSE(desk.saveIsRed());
  // A panned right view drops it as well; a new right measure too.
  desk.click("rightPanUp");
  EXPECT_FALSE(editor.registrationShown());
  desk.click("register");
  ASSERT_TRUE(editor.registrationShown());
  editor.setRightMeasure(desk.rightMeasure, &desk.right, "P1");
  EXPECT_FALSE(editor.registrationShown());
  EXPECT_FALSE(editor.registrationAttempted());
}

// The results on display belong to the registration object that a new
// template replaces: the display is undone, and saving stores no empty
// registration values over the measure.
TEST(ControlPointEdit, ANewTemplateUndoesTheRegistrationOnDisplay) {
  Desk desk;
  ControlPointEdit &editor = *desk.editor;
  desk.load();
  desk.click("register");
  ASSERT_TRUE(editor.registrationShown()) << iException::Errors();
  ASSERT_TRUE(desk.saveIsRed());

  ASSERT_TRUE(editor.setTemplateFile("$base/templates/autoreg/tiedeskReg.def"));
  EXPECT_FALSE(editor.registrationShown());
  EXPECT_EQ(desk.child<QPushButton>("register")->text(), "Register");
  EXPECT_TRUE(desk.child<QWidget>("registrationPanel")->isHidden());
  EXPECT_DOUBLE_EQ(editor.rightView()->tackSample(), 80.0);
  EXPECT_DOUBLE_EQ(editor.rightView()->tackLine(), 80.0);
  EXPECT_FALSE(desk.saveIsRed());

  EXPECT_NO_THROW(desk.click("saveMeasure")) << iException::Errors();
  iException::Clear();
  ControlMeasure &m = *desk.rightMeasure;
  EXPECT_EQ(m.GetType(), ControlMeasure::Manual);
  EXPECT_DOUBLE_EQ(m.GetSample(), 80.0);
  EXPECT_DOUBLE_EQ(m.GetLine(), 80.0);
  EXPECT_FALSE(m.HasLogData(ControlMeasureLogData::GoodnessOfFit));
}

TEST(ControlPointEdit, EveryRegistrationFailureIsExplained) {
  Desk desk;
  ControlPointEdit &editor = *desk.editor;
  desk.load();
  auto n = [](double v) { return QString::number(v, 'g', 6); };
  struct Case {
    int outcome;
    std::function<QString(AutoReg &)> text;
  };
  Case const cases[] = {
    {2, [&](AutoReg &r) { return "\n\nNot enough valid data in Pattern Chip.\n  "
                                 "PatternValidPercent = " + n(r.PatternValidPercent()) + "%"; }},
    {3, [](AutoReg &) { return QString("\n\nNo valid data in Fit Chip."); }},
    {4, [&](AutoReg &r) { return "\n\nGoodness of Fit Tolerance not met.\n\nGoodnessOfFit = " +
                                 n(r.GoodnessOfFit()) + "\nGoodnessOfFitTolerance = " +
                                 n(r.Tolerance()); }},
    {5, [](AutoReg &) { return QString("\n\nNot enough points to fit a surface model for "
                                       "sub-pixel accuracy.  Probably too close to edge.\n"); }},
    {6, [](AutoReg &) { return QString("\n\nCould not model surface for sub-pixel accuracy.\n"); }},
    {7, [&](AutoReg &r) { return "\n\nSurface model moves registartion more than tolerance.\n"
                                 "\nSampleMovement = " + n(r.SampleMovement()) +
                                 "    LineMovement = " + n(r.LineMovement()) +
                                 "\nDistanceTolerance = " + n(r.DistanceTolerance()); }},
    {8, [&](AutoReg &r) { return "\n\nPattern data max or min does not pass z-score test.\n"
                                 "\nMinimumZScore = " + n(r.PatternZScoreMinimum()) +
                                 "\nCalculatedZscores = " + n(r.MinimumZScore()) + ", " +
                                 n(r.MaximumZScore()); }},
    {9, [](AutoReg &r) {
       QString ratio = QString::number(r.FitEccentricityRatio(), 'f', 5);
       QString tolerance = QString::number(r.EccentricityRatio(), 'f', 5);
       return "\n\nEccentricity of surface model exceeds tolerance.\nCalculated Eccentricity "
              "Ratio = " + ratio + " (" + ratio + ":1)\nEccentricity Ratio Tolerance (i.e., "
              "EccentricityRatio) = " + tolerance + " (" + tolerance + ":1)"; }},
    {10, [](AutoReg &) { return QString("\n\nUnknown registration error."); }},
    {11, [](AutoReg &) { return QString("\n\nError occured in Adaptive algorithm."); }},
    {12, [](AutoReg &) { return QString("\n\nUnknown registration error."); }},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.outcome);
    desk.useOutcome(c.outcome);
    editor.setRightMeasure(desk.rightMeasure, &desk.right, "P1");
    EXPECT_FALSE(editor.registrationAttempted());
    BoxWatch box;
    desk.click("register");
    EXPECT_TRUE(box.answer.answered());
    EXPECT_EQ(box.shown.title, "Error");
    EXPECT_EQ(box.shown.text, "Cannot sub-pixel register this point.\n" + c.text(*editor.autoReg()));
    EXPECT_TRUE(editor.registrationAttempted());
    EXPECT_FALSE(editor.registrationShown());
    EXPECT_DOUBLE_EQ(editor.rightView()->tackSample(), 80.0);
  }

  // A search chip too small for the pattern: the registration itself refuses.
  std::string small = desk.dir.file("small.def");
  writeFile(small, "Object = AutoRegistration\n  Group = Algorithm\n    Name = TestOutcome\n"
                   "    Tolerance = 0.5\n  EndGroup\n  Group = PatternChip\n    Samples = 15\n"
                   "    Lines = 15\n  EndGroup\n  Group = SearchChip\n    Samples = 16\n"
                   "    Lines = 16\n  EndGroup\nEndObject\nEnd\n");
  ASSERT_TRUE(editor.setTemplateFile(QString::fromStdString(small)));
  {
    BoxWatch box;
    desk.click("register");
    EXPECT_TRUE(box.shown.text.startsWith("Cannot register this point.**")) << box.shown.text.toStdString();
  }
  // Chips that cannot be loaded: a right camera cube that does not see the left point.
  desk.useOutcome(1);
  Cube far;
  writeCameraCube(desk.dir.file("far.cub"), CameraCube());
  far.open(desk.dir.file("far.cub"));
  ControlMeasure *farMeasure = Desk::measure("TESTCRAFT/FRAMECAM/3", 30, 30);
  editor.setRightMeasure(farMeasure, &far, "P1");
  {
    BoxWatch box;
    desk.click("register");
    EXPECT_TRUE(box.shown.text.startsWith("Cannot register this point, unable to Load chips.**"))
        << box.shown.text.toStdString();
    EXPECT_TRUE(box.shown.text.contains("Cannot find enough points to perform Affine "
                                        "transformation."));
  }
  EXPECT_TRUE(editor.registrationAttempted());
  EXPECT_EQ(iException::Errors(), "");
  delete farMeasure;
}

TEST(ControlPointEdit, SavingRespectsLocksAndCopiesOnTheSameCube) {
  // A sub-pixel result without an eccentricity keeps an Eccentricity entry already there.
  {
    Desk desk;
    desk.load();
    desk.useOutcome(1, "    AdaptiveSample = 16.25\n    AdaptiveLine = 15.5\n");
    desk.rightMeasure->SetLogData(ControlMeasureLogData(ControlMeasureLogData::Eccentricity, 0.7));
    desk.click("register");
    ASSERT_TRUE(desk.editor->registrationShown());
    EXPECT_EQ(desk.editor->autoReg()->Eccentricity(), Null);
    desk.click("saveMeasure");
    EXPECT_EQ(desk.rightMeasure->GetType(), ControlMeasure::RegisteredSubPixel);
    EXPECT_EQ(desk.rightMeasure->GetLogData(ControlMeasureLogData::Eccentricity)
                  .GetNumericalValue(), 0.7);
    EXPECT_DOUBLE_EQ(desk.rightMeasure->GetSample(), desk.editor->autoReg()->CubeSample());
  }
  // An edit-locked right measure stays wholly as it was, after a registration or a move of
  // its tack by the user: the user is told it was not saved, the view shows it where the
  // network holds it, and no save is reported.
  for (char const *move : {"register", "rightPanRight"}) {
    SCOPED_TRACE(move);
    Desk desk;
    desk.load();
    desk.rightMeasure->SetLogData(ControlMeasureLogData(ControlMeasureLogData::GoodnessOfFit, 0.5));
    desk.rightMeasure->SetEditLock(true);
    QSignalSpy saved(desk.editor, SIGNAL(measureSaved()));
    desk.click(move);
    ASSERT_NE(desk.editor->rightView()->tackSample(), 80.0);
    BoxWatch box;
    desk.click("saveMeasure");
    EXPECT_EQ(saved.count(), 0);
    EXPECT_EQ(box.shown.title, "Measure Locked");
    EXPECT_EQ(box.shown.text, "The measure [ALPHA_ORBITER/PLAIN/2] of point [P1] is edit locked "
                              "and was not saved.");
    EXPECT_EQ(desk.rightMeasure->GetSample(), 80.0);
    EXPECT_EQ(desk.rightMeasure->GetType(), ControlMeasure::Candidate);
    EXPECT_EQ(desk.rightMeasure->GetLogData(ControlMeasureLogData::GoodnessOfFit)
                  .GetNumericalValue(), 0.5);
    EXPECT_FALSE(desk.rightMeasure->HasLogData(ControlMeasureLogData::MinimumPixelZScore));
    EXPECT_FALSE(desk.editor->registrationShown());
    EXPECT_DOUBLE_EQ(desk.editor->rightView()->tackSample(), 80.0);
    EXPECT_DOUBLE_EQ(desk.editor->rightView()->tackLine(), 80.0);
    EXPECT_FALSE(desk.saveIsRed());
  }
  // Left mouse allowed and the left measure locked: the right one is saved, the left one
  // is shown where it is held and named in the message.
  {
    Desk desk(true);
    desk.load();
    desk.leftMeasure->SetEditLock(true);
    QSignalSpy saved(desk.editor, SIGNAL(measureSaved()));
    desk.click("leftPanRight");
    desk.click("rightPanDown");
    BoxWatch box;
    desk.click("saveMeasure");
    EXPECT_EQ(saved.count(), 1);
    EXPECT_EQ(box.shown.text, "The measure [ALPHA_ORBITER/PLAIN/1] of point [P1] is edit locked "
                              "and was not saved.");
    EXPECT_EQ(desk.leftMeasure->GetSample(), 80.0);
    EXPECT_DOUBLE_EQ(desk.editor->leftView()->tackSample(), 80.0);
    EXPECT_EQ(desk.rightMeasure->GetLine(), 81.0);
    EXPECT_EQ(desk.rightMeasure->GetType(), ControlMeasure::Manual);
  }
  // Left mouse allowed: the left measure is saved as a manual measure at its tack point.
  {
    Desk desk(true);
    desk.load();
    desk.click("leftPanRight");
    desk.click("saveMeasure");
    EXPECT_EQ(desk.leftMeasure->GetSample(), 81.0);
    EXPECT_EQ(desk.leftMeasure->GetType(), ControlMeasure::Manual);
    EXPECT_EQ(desk.leftMeasure->GetChooserName(), "orvatest");
    EXPECT_NE(desk.leftMeasure->GetDateTime(), "");
    EXPECT_EQ(desk.rightMeasure->GetType(), ControlMeasure::Manual);
  }
  // Both measures on one cube: the left becomes a copy of the saved right, unless locked.
  for (bool locked : {false, true}) {
    SCOPED_TRACE(locked);
    Desk desk;
    ControlPoint *other = new ControlPoint("P9");
    ControlMeasure *sameCube = Desk::measure("ALPHA_ORBITER/PLAIN/1", 70, 75);
    other->Add(sameCube);
    desk.net.AddPoint(other);
    desk.editor->setLeftMeasure(desk.leftMeasure, &desk.left, "P1");
    desk.editor->setRightMeasure(sameCube, &desk.left, "P1");
    desk.leftMeasure->SetEditLock(locked);
    desk.click("rightPanDown");
    desk.click("saveMeasure");
    EXPECT_EQ(sameCube->GetLine(), 76.0);
    EXPECT_EQ(desk.leftMeasure->GetLine(), locked ? 80.0 : 76.0);
    EXPECT_EQ(desk.leftMeasure->GetSample(), locked ? 80.0 : 70.0);
    EXPECT_DOUBLE_EQ(desk.editor->leftView()->tackLine(), locked ? 80.0 : 76.0);
  }
}

TEST(ControlPointEdit, TemplateFilesAndAnEditorWithoutRegistration) {
  // The default definition cannot be read: the editor says so and Register waits for a template.
  std::unique_ptr<Desk> desk(new Desk);
  PvlGroup &dataDir = Preference::Preferences().FindGroup("DataDirectory");
  PvlKeyword base = dataDir.FindKeyword("Base");
  TempDir empty;
  dataDir.AddKeyword(PvlKeyword("Base", empty.path()), PvlContainer::Replace);
  {
    BoxWatch box;
    desk->editor = new ControlPointEdit(&desk->net, &desk->host, false);
    dataDir.AddKeyword(base, PvlContainer::Replace);
    EXPECT_TRUE(box.answer.answered());
    EXPECT_EQ(box.shown.title, "Error");
    EXPECT_TRUE(box.shown.text.startsWith("**I/O ERROR** Cannot create AutoRegFactory.  As a "
                                          "result, sub-pixel registration will not work."))
        << box.shown.text.toStdString();
  }
  dataDir.AddKeyword(base, PvlContainer::Replace);
  ControlPointEdit &editor = *desk->editor;
  EXPECT_EQ(editor.autoReg(), nullptr);
  EXPECT_FALSE(desk->child<QPushButton>("register")->isEnabled());
  desk->load();
  {
    BoxWatch box;
    editor.saveChips();
    EXPECT_EQ(box.shown.title, "Warning");
    EXPECT_EQ(box.shown.text, "Point must be Registered before chips can be saved.");
  }

  // An unusable template keeps the old name and object.
  std::string const bad = desk->dir.file("bad.def");
  writeFile(bad, "Object = AutoRegistration\n  Group = Algorithm\n    Name = NoSuchMatcher\n"
                 "  EndGroup\nEndObject\nEnd\n");
  {
    BoxWatch box;
    EXPECT_FALSE(editor.setTemplateFile(QString::fromStdString(bad)));
    EXPECT_TRUE(box.shown.text.startsWith(
        QString::fromStdString("**I/O ERROR** Cannot create AutoRegFactory for " + bad +
                               ".  As a result, current template file will remain set to "
                               "$base/templates/autoreg/tiedeskReg.def")))
        << box.shown.text.toStdString();
  }
  EXPECT_EQ(editor.templateFileName(), "$base/templates/autoreg/tiedeskReg.def");
  EXPECT_EQ(editor.autoReg(), nullptr);

  // A usable one enables Register; saving chips still needs a registration attempt.
  EXPECT_TRUE(editor.setTemplateFile("$base/templates/autoreg/tiedeskReg.def"));
  EXPECT_TRUE(desk->child<QPushButton>("register")->isEnabled());
  {
    BoxWatch box;
    editor.saveChips();
    EXPECT_EQ(box.shown.text, "Point must be Registered before chips can be saved.");
  }
  AutoReg *first = editor.autoReg();
  ASSERT_TRUE(first);
  {
    BoxWatch box;
    EXPECT_FALSE(editor.setTemplateFile(QString::fromStdString(bad)));
  }
  EXPECT_EQ(editor.autoReg(), first);
}

TEST(ControlPointEdit, ChipFileNamesAndTheViewer) {
  // The measures' stored coordinates at the time of saving, truncated toward
  // zero; a "/" of a point id becomes "_".
  struct Case {
    std::string id;
    std::string base;
  };
  Case const cases[] = {
    {"P1", "P1_512_100_498_101_"},
    {"net/P1", "net_P1_512_100_498_101_"},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.id);
    Desk desk(false, c.id);
    desk.load();
    desk.useOutcome(1);
    desk.click("register");
    desk.leftMeasure->SetCoordinate(512.7, 100.2);
    desk.rightMeasure->SetCoordinate(498.2, 101.9);
    TempDir work;
    InDirectory here(work.path());
    ViewerLog viewer(work.file("viewer.txt"));
    desk.editor->saveChips();
    for (char const *end : {"Search.cub", "Pattern.cub", "Fit.cub"}) {
      EXPECT_EQ(::access(work.file(c.base + end).c_str(), F_OK), 0) << c.base + end;
    }
    EXPECT_EQ(viewer.lines(4), (std::vector<std::string>{"pixscope", c.base + "Search.cub",
                                                         c.base + "Pattern.cub",
                                                         c.base + "Fit.cub"}));
  }

  // A viewer that cannot be started: an I/O error naming it; the chips stay written.
  Desk desk;
  desk.load();
  desk.useOutcome(1);
  desk.click("register");
  TempDir work, installation;
  InDirectory here(work.path());
  std::string const root = std::getenv("ZEZUZODU");
  ::setenv("ZEZUZODU", installation.path().c_str(), 1);
  expectError([&] { desk.editor->saveChips(); }, iException::IoError,
              "Unable to start the viewer [" + installation.path() + "/bin/pixscope]");
  ::setenv("ZEZUZODU", root.c_str(), 1);
  EXPECT_EQ(::access(work.file("P1_80_80_80_80_Fit.cub").c_str(), F_OK), 0);
}

TEST(ControlPointEdit, StretchesReachTheViewOfTheirCube) {
  Desk desk;
  ControlPointEdit &editor = *desk.editor;
  desk.load();
  ViewportTest::TestViewport viewer(&desk.right);
  ViewportTest::sizeTo(&viewer, 60, 60);
  viewer.show();
  ASSERT_TRUE(ViewportTest::waitUntil([&] { return ViewportTest::idle(&viewer); }));

  Stretch pushed;
  pushed.AddPair(90.0, 0.0);
  pushed.AddPair(110.0, 255.0);
  std::string left = editor.leftView()->stretch().Text();
  emit editor.stretchChipViewport(&pushed, &viewer);
  EXPECT_EQ(editor.rightView()->stretch().Text(), pushed.Text());
  EXPECT_EQ(editor.leftView()->stretch().Text(), left);

  // The lock boxes lock their own view only.
  desk.child<QCheckBox>("rightLockStretch")->setChecked(true);
  EXPECT_TRUE(editor.rightView()->stretchLocked());
  EXPECT_FALSE(editor.leftView()->stretchLocked());
  desk.click("rightZoomIn");
  EXPECT_EQ(editor.rightView()->stretch().Text(), pushed.Text());
  desk.click("leftZoomIn");
  EXPECT_NE(editor.leftView()->stretch().Text(), left);
}
