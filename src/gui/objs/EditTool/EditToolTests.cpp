// The edit tool in a real viewer: its tool bar, every shape and value
// choice writing UnsignedByte, SignedWord and Real cubes (the files' raw
// bytes read back with numpy), picking a DN, clicks and figures off the
// image, the pixels of a drawn line, undo, redo, save and discard
// sequences (also through the file tool, connected as the viewer program
// connects them), a band change between an edit and its undo, read-only
// files, a cube whose read-write open is refused, colour viewports, failed
// writes, forgotten viewports, a first edit and saves while the view fills,
// and screenshots before and after an edit.
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QToolButton>

#include "Brick.h"
#include "Cube.h"
#include "EditTool.h"
#include "FileTool.h"
#include "Filename.h"
#include "LineManager.h"
#include "MdiCubeViewport.h"
#include "ModalAnswer.h"
#include "NavigationToolTestSupport.h"
#include "SpecialPixel.h"
#include "ViewportBuffer.h"
#include "XvfbDisplay.h"

using namespace Orva;
using namespace ShellTest;

namespace {
  //! The test cubes' pixel (s, l, b).
  double original(int s, int l, int b) {
    return s + 2 * l + 50 * (b - 1);
  }

  //! One cube's pixels as the edits should leave them, band by band.
  struct Model {
    int ns, nl, nb;
    std::vector<double> v;
    Model(int ns, int nl, int nb) : ns(ns), nl(nl), nb(nb), v(ns * nl * nb) {
      for (int b = 1; b <= nb; b++)
        for (int l = 1; l <= nl; l++)
          for (int s = 1; s <= ns; s++) at(s, l, b) = original(s, l, b);
    }
    double &at(int s, int l, int b = 1) { return v[(b - 1) * ns * nl + (l - 1) * ns + s - 1]; }
    void box(int s0, int l0, int s1, int l1, double value, int b = 1) {
      for (int l = l0; l <= l1; l++)
        for (int s = s0; s <= s1; s++) at(s, l, b) = value;
    }
  };

  //! What the numpy reader prints for a stored value.
  std::string stored(PixelType type, double value) {
    if (IsSpecial(value)) {
      if (type == UnsignedByte) return (value == His || value == Hrs) ? "255" : "0";
      if (value == Null) return "Null";
      if (value == Lrs) return "Lrs";
      if (value == Lis) return "Lis";
      if (value == His) return "His";
      return "Hrs";
    }
    char text[64];
    std::snprintf(text, sizeof text, "%.9g", value);
    return text;
  }

  std::string expected(PixelType type, const Model &m) {
    std::string out;
    for (double d : m.v) out += stored(type, d) + "\n";
    return out;
  }

  //! The file's stored pixels, read from its raw bytes by numpy.
  std::string rawPixels(const std::string &path) {
    return OrvaTest::python("import sys, runpy\nsys.argv = ['raw_pixels.py', '" + path +
                            "']\nrunpy.run_path('" + OrvaTest::sourceDir() +
                            "/test/fixtures/edittool/raw_pixels.py', run_name='__main__')\n");
  }

  //! The file's pixels as a new reader of its own sees them (none of a view's cache).
  std::vector<double> filePixels(const std::string &path) {
    Cube cube;
    cube.open(path, "r");
    std::vector<double> values;
    LineManager line(cube);
    for (line.begin(); !line.end(); line.next()) {
      cube.read(line);
      for (int i = 0; i < line.size(); i++) values.push_back(line[i]);
    }
    return values;
  }

  const char *typeName(PixelType t) {
    return t == UnsignedByte ? "UnsignedByte" : t == SignedWord ? "SignedWord" : "Real";
  }

  class EditToolTest : public NavTest::ViewerFixture {
    protected:
      void SetUp() override {
        NavTest::ViewerFixture::SetUp();
        qRegisterMetaType<MdiCubeViewport *>("MdiCubeViewport*");
        tool = new EditTool(window.get());
        tool->addTo(window.get());
        show();
      }

      void TearDown() override {
        for (MdiCubeViewport *vp : *window->workspace()->cubeViewportList()) vp->cubeChanged(false);
        NavTest::ViewerFixture::TearDown();
      }

      //! A cube of 12 x 8 pixels shown at scale 10, with the edit tool active.
      MdiCubeViewport *openCube(const std::string &name, PixelType type = Real, int nb = 1) {
        path = OrvaTest::makeBsqCube(dir.file(name), 12, 8, nb, original, type);
        MdiCubeViewport *vp = open(path);
        vp->setScale(10.0, 6.5, 4.5);
        EXPECT_TRUE(loaded(vp));
        tool->activate(true);
        return vp;
      }

      //! The viewport point over a cube pixel (a quarter pixel past its centre).
      static QPoint at(MdiCubeViewport *vp, double s, double l) {
        int x, y;
        vp->cubeToViewport(s + 0.25, l + 0.25, x, y);
        return QPoint(x, y);
      }

      void choose(int shape, int valueData) {
        tool->shapeComboBox()->setCurrentIndex(shape);
        QMetaObject::invokeMethod(tool->shapeComboBox(), "activated", Q_ARG(int, shape));
        int index = tool->valueComboBox()->findData(valueData);
        tool->valueComboBox()->setCurrentIndex(index);
        QMetaObject::invokeMethod(tool->valueComboBox(), "activated", Q_ARG(int, index));
      }

      void typeDn(const QString &text) {
        tool->dnField()->setText(text);
        QMetaObject::invokeMethod(tool->dnField(), "editingFinished");
      }

      void clickAt(MdiCubeViewport *vp, QPoint p, Qt::MouseButton b = Qt::LeftButton) {
        apply(vp->viewport(), {press(p.x(), p.y(), b), release(p.x(), p.y(), b)});
      }

      void drag(MdiCubeViewport *vp, QPoint from, QPoint to) {
        apply(vp->viewport(), {press(from.x(), from.y()), move(to.x(), to.y()),
                               release(to.x(), to.y())});
      }

      //! Closes every viewport without the question about unsaved changes.
      void closeAll() {
        for (MdiCubeViewport *vp : *window->workspace()->cubeViewportList()) vp->cubeChanged(false);
        window->workspace()->closeAllSubWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      }

      /**
       * The file's stored pixels now: a cube open read-write is first
       * reopened, which writes its cached pixels to the file.
       */
      std::string fileNow() {
        for (MdiCubeViewport *vp : *window->workspace()->cubeViewportList()) {
          if (vp->cube()->getFilename() == Orva::Filename(path).Expanded() &&
              !vp->cube()->isReadOnly()) {
            vp->reopenReadWrite();
          }
        }
        return rawPixels(path);
      }

      void discardRuns();

      //! A file tool connected to the edit tool as the viewer program connects them.
      FileTool *fileTool() {
        FileTool *file = new FileTool(window.get());
        file->addTo(window.get());
        QObject::connect(tool, SIGNAL(cubeChanged(bool)), file, SLOT(enableSave(bool)));
        QObject::connect(tool, SIGNAL(save()), file, SLOT(save()));
        QObject::connect(tool, SIGNAL(saveAs()), file, SLOT(saveAs()));
        QObject::connect(file, SIGNAL(saveChanges(MdiCubeViewport *)), tool,
                         SLOT(save(MdiCubeViewport *)));
        QObject::connect(file, SIGNAL(discardChanges(MdiCubeViewport *)), tool,
                         SLOT(undoAll(MdiCubeViewport *)));
        return file;
      }

      std::string path;
      EditTool *tool = nullptr;
  };
}

TEST_F(EditToolTest, ToolBarAndPadAction) {
  ASSERT_NE(tool->padAction(), nullptr);
  EXPECT_EQ(tool->padAction()->toolTip(), "Image Edit (E)");
  EXPECT_EQ(tool->padAction()->shortcut(), QKeySequence(Qt::Key_E));
  QStringList shapes, values;
  for (int i = 0; i < tool->shapeComboBox()->count(); i++) shapes << tool->shapeComboBox()->itemText(i);
  for (int i = 0; i < tool->valueComboBox()->count(); i++) {
    values << tool->valueComboBox()->itemText(i);
    EXPECT_EQ(tool->valueComboBox()->itemData(i).toInt(), i);
  }
  EXPECT_EQ(shapes, QStringList({"Point", "Horizontal Line", "Vertical Line", "Start/End Line",
                                 "Rectangle"}));
  EXPECT_EQ(values, QStringList({"Dn", "Null", "Hrs", "Lrs", "His", "Lis"}));
  EXPECT_EQ(tool->shapeComboBox()->currentText(), "Horizontal Line");
  EXPECT_EQ(tool->valueComboBox()->currentText(), "Null");
  EXPECT_FALSE(tool->dnField()->isEnabled());
  EXPECT_EQ(tool->replacementValue(), Null);
  QWidget *bar = tool->toolBarWidget();
  EXPECT_TRUE(tool->undoButton()->isEnabledTo(bar));
  EXPECT_FALSE(tool->redoButton()->isEnabledTo(bar));
  EXPECT_FALSE(tool->saveButton()->isEnabledTo(bar));
  EXPECT_TRUE(tool->saveAsButton()->isEnabledTo(bar));
  EXPECT_EQ(tool->saveButton()->toolTip(), "Save");
  EXPECT_EQ(tool->saveAsButton()->iconSize(), QSize(22, 22));

  // The shape decides the rubber band's figure.
  openCube("bar.cub");
  QSignalSpy save(tool, SIGNAL(save()));
  QSignalSpy saveAs(tool, SIGNAL(saveAs()));
  tool->saveAsButton()->click();
  EXPECT_EQ(save.count(), 0);
  EXPECT_EQ(saveAs.count(), 1);
  EXPECT_FALSE(tool->undoButton()->isEnabled());   // no edit yet
  struct { int shape; bool banding; RubberBandTool::RubberBandMode mode; } cases[] = {
    {EditTool::StartEndLine, true, RubberBandTool::LineMode},
    {EditTool::Rectangle, true, RubberBandTool::RectangleMode},
    {EditTool::Point, false, RubberBandTool::LineMode},
  };
  for (auto &c : cases) {
    choose(c.shape, 1);
    if (c.banding) {
      EXPECT_EQ(RubberBandTool::getMode(), c.mode);
    }
    else {
      EXPECT_FALSE(RubberBandTool::isValid());
    }
  }
}

TEST_F(EditToolTest, EveryShapeAndValueWritesTheFile) {
  struct Case {
    int shape;
    int value;          // item data; 0 is the DN 7
    QPoint from, to;    // cube pixels (to only for drawn figures)
  } cases[] = {
    {EditTool::Point, 1, {3, 4}, {}},
    {EditTool::HorizontalLine, 4, {5, 2}, {}},
    {EditTool::VerticalLine, 3, {9, 6}, {}},
    {EditTool::StartEndLine, 0, {1, 1}, {4, 2}},
    {EditTool::Rectangle, 2, {2, 5}, {5, 7}},
    {EditTool::Rectangle, 5, {11, 7}, {12, 8}},
  };
  for (PixelType type : {UnsignedByte, SignedWord, Real}) {
    SCOPED_TRACE(typeName(type));
    MdiCubeViewport *vp = openCube(std::string("shapes_") + typeName(type) + ".cub", type);
    Model model(12, 8, 1);
    int depth = 0;
    for (const Case &c : cases) {
      SCOPED_TRACE(c.shape);
      choose(c.shape, c.value);
      if (c.value == 0) typeDn("7");
      double value = c.value == 0 ? 7.0 : tool->replacementValue();
      if (c.shape == EditTool::StartEndLine || c.shape == EditTool::Rectangle) {
        drag(vp, at(vp, c.from.x(), c.from.y()), at(vp, c.to.x(), c.to.y()));
      }
      else {
        clickAt(vp, at(vp, c.from.x(), c.from.y()));
      }
      switch (c.shape) {
        case EditTool::Point: model.at(c.from.x(), c.from.y()) = value; break;
        case EditTool::HorizontalLine: model.box(1, c.from.y(), 12, c.from.y(), value); break;
        case EditTool::VerticalLine: model.box(c.from.x(), 1, c.from.x(), 8, value); break;
        case EditTool::StartEndLine:
          for (QPoint p : {QPoint(1, 1), QPoint(2, 1), QPoint(3, 2), QPoint(4, 2)})
            model.at(p.x(), p.y()) = value;
          break;
        default:
          model.box(c.from.x(), c.from.y(), c.to.x(), c.to.y(), value);
      }
      EXPECT_EQ(tool->undoDepth(vp), ++depth);
      EXPECT_FALSE(vp->cube()->isReadOnly());
    }
    EXPECT_EQ(fileNow(), expected(type, model));
    EXPECT_TRUE(subWindowOf(vp)->windowTitle().endsWith("*"));

    // Undoing everything brings back the original bytes.
    for (int i = 0; i < depth; i++) tool->undoEdit();
    EXPECT_EQ(fileNow(), expected(type, Model(12, 8, 1)));
    EXPECT_EQ(tool->redoDepth(vp), depth);
    EXPECT_FALSE(tool->undoButton()->isEnabled());
    closeAll();
  }
}

// A rectangle edits every pixel from the one its first corner rounds to
// through the one its last corner rounds to, whatever the corners'
// fractions within their pixels and the zoom.
TEST_F(EditToolTest, RectangleEditsEveryPixelItsCornersRoundTo) {
  MdiCubeViewport *vp = openCube("frac.cub");
  choose(EditTool::Rectangle, 1);
  double value = tool->replacementValue();
  for (NavTest::FractionalDrag const &d : NavTest::fractionalDrags({3, 2}, {9, 6})) {
    vp->setScale(d.scale, 6.5, 4.5);
    ASSERT_TRUE(loaded(vp));
    QPoint from, to;
    vp->cubeToViewport(d.from.x(), d.from.y(), from.rx(), from.ry());
    vp->cubeToViewport(d.to.x(), d.to.y(), to.rx(), to.ry());
    drag(vp, from, to);
    QRect pixels = NavTest::roundedCorners(vp, from, to);
    SCOPED_TRACE(::testing::Message() << "scale " << d.scale << " from (" << d.from.x() << ", "
                 << d.from.y() << ") to (" << d.to.x() << ", " << d.to.y() << ")");

    ASSERT_EQ(tool->undoDepth(vp), 1);
    Model model(12, 8, 1);
    model.box(pixels.left(), pixels.top(), pixels.right(), pixels.bottom(), value);
    Brick band(12, 8, 1, vp->cube()->getPixelType());
    band.SetBasePosition(1, 1, 1);
    vp->cube()->read(band);
    int wrong = 0;
    for (int l = 1; l <= 8; l++) {
      for (int s = 1; s <= 12; s++) {
        if (band[(l - 1) * 12 + s - 1] != model.at(s, l)) wrong++;
      }
    }
    EXPECT_EQ(wrong, 0);
    tool->undoEdit();
  }
  EXPECT_EQ(fileNow(), expected(Real, Model(12, 8, 1)));
}

TEST_F(EditToolTest, HorizontalLineUndoBrickHoldsTheWholeLine) {
  path = OrvaTest::makeBsqCube(dir.file("wide.cub"), 500, 20, 1, original);
  MdiCubeViewport *vp = open(path);
  tool->activate(true);
  choose(EditTool::HorizontalLine, 1);
  QSignalSpy changed(tool, SIGNAL(cubeChanged(bool)));
  clickAt(vp, at(vp, 250, 10));
  ASSERT_EQ(tool->undoDepth(vp), 1);
  ASSERT_EQ(changed.count(), 1);
  EXPECT_TRUE(changed[0][0].toBool());
  Brick line(500, 1, 1, Real);
  line.SetBasePosition(1, 10, 1);
  vp->cube()->read(line);
  for (int i = 0; i < 500; i++) ASSERT_EQ(line[i], Null) << i;
  Brick above(500, 1, 1, Real);
  above.SetBasePosition(1, 9, 1);
  vp->cube()->read(above);
  EXPECT_EQ(above[0], original(1, 9, 1));
  EXPECT_TRUE(tool->saveButton()->isEnabled());
}

TEST_F(EditToolTest, ValueChoicesAndPicking) {
  MdiCubeViewport *vp = openCube("values.cub");
  std::string before = fileNow();

  // "Dn" with an empty field: a left click does nothing, a right click picks.
  choose(EditTool::Point, 0);
  EXPECT_TRUE(tool->dnField()->isEnabled());
  EXPECT_EQ(tool->replacementValue(), Null);   // kept from "Null"
  clickAt(vp, at(vp, 3, 3));
  EXPECT_EQ(tool->undoDepth(vp), 0);
  EXPECT_TRUE(vp->cube()->isReadOnly());
  clickAt(vp, at(vp, 4, 5), Qt::RightButton);
  EXPECT_EQ(tool->dnField()->text(), "14");
  EXPECT_EQ(tool->replacementValue(), 14.0);
  EXPECT_EQ(tool->undoDepth(vp), 0);
  EXPECT_TRUE(vp->cube()->isReadOnly()) << "a pick only reads";
  EXPECT_EQ(fileNow(), before);

  // Picks show 6 significant digits; off the image they read Null.
  {
    Cube rw;
    rw.open(path, "rw");
    Brick b(1, 1, 1, Real);
    b.SetBasePosition(2, 2, 1);
    b[0] = 1.23456789;
    rw.write(b);
    rw.close();
  }
  vp->cube()->reopen("r");
  clickAt(vp, at(vp, 2, 2), Qt::RightButton);
  EXPECT_EQ(tool->dnField()->text(), "1.23457");
  EXPECT_NEAR(tool->replacementValue(), 1.23456789, 1e-6);
  clickAt(vp, at(vp, 20, 2), Qt::RightButton);
  EXPECT_EQ(tool->replacementValue(), Null);

  // Typed text: a number, or 0 for anything else.
  typeDn("12.5");
  EXPECT_EQ(tool->replacementValue(), 12.5);
  typeDn("abc");
  EXPECT_EQ(tool->replacementValue(), 0.0);

  // "Null" chosen: a right click edits like a left one.
  choose(EditTool::Point, 1);
  EXPECT_FALSE(tool->dnField()->isEnabled());
  clickAt(vp, at(vp, 5, 5), Qt::RightButton);
  EXPECT_EQ(tool->undoDepth(vp), 1);
  Brick b(1, 1, 1, Real);
  b.SetBasePosition(5, 5, 1);
  vp->cube()->read(b);
  EXPECT_EQ(b[0], Null);
}

TEST_F(EditToolTest, ClicksAndFiguresOffTheImage) {
  MdiCubeViewport *vp = openCube("off.cub");
  std::string before = fileNow();
  NavTest::BoxCatcher boxes;

  // Points more than half a pixel beyond an edge only beep.
  choose(EditTool::Point, 1);
  for (QPointF c : {QPointF(0.3, 4), QPointF(12.7, 4), QPointF(5, 0.3), QPointF(5, 8.7)}) {
    int x, y;
    vp->cubeToViewport(c.x(), c.y(), x, y);
    clickAt(vp, QPoint(x, y));
  }
  EXPECT_EQ(tool->undoDepth(vp), 0);
  EXPECT_TRUE(vp->cube()->isReadOnly());

  // A rectangle drawn as a click does nothing; one wholly off the image is refused.
  choose(EditTool::Rectangle, 1);
  clickAt(vp, at(vp, 3, 3));
  drag(vp, at(vp, 14, 2), at(vp, 16, 5));
  // A line wholly off the image has no points.
  choose(EditTool::StartEndLine, 1);
  drag(vp, at(vp, 2, 10), at(vp, 8, 11));
  QCoreApplication::processEvents();
  ASSERT_EQ(boxes.boxes.size(), 2u);
  EXPECT_EQ(boxes.boxes[0].title, "Error");
  EXPECT_EQ(boxes.boxes[0].text, "Rectangle is out of bounds");
  EXPECT_EQ(boxes.boxes[1].text, "No points in edit line");
  EXPECT_EQ(tool->undoDepth(vp), 0);
  EXPECT_EQ(fileNow(), before);
  EXPECT_TRUE(vp->cube()->isReadOnly());

  // A rectangle over the corner is clamped onto the image.
  choose(EditTool::Rectangle, 1);
  drag(vp, at(vp, 11, 7), at(vp, 15, 11));
  Model model(12, 8, 1);
  model.box(11, 7, 12, 8, Null);
  EXPECT_EQ(fileNow(), expected(Real, model));
}

TEST_F(EditToolTest, PixelsOfALine) {
  openCube("line.cub");
  struct Case {
    QLine line;
    const char *points;
  } cases[] = {
    {QLine(1, 1, 4, 2), "(1,1)(2,1)(3,2)(4,2)"},
    {QLine(4, 2, 1, 1), "(4,2)(3,2)(2,1)(1,1)"},
    {QLine(2, 2, 5, 5), "(2,2)(3,3)(4,4)(5,5)"},
    {QLine(3, 1, 4, 5), "(3,1)(3,2)(4,3)(4,4)(4,5)"},
    {QLine(6, 6, 6, 6), "(6,6)"},
    {QLine(0, 1, 2, 1), "(1,1)(2,1)"},
    {QLine(11, 8, 13, 9), "(11,8)"},
    {QLine(0, 0, 0, 0), ""},
  };
  for (const Case &c : cases) {
    std::unique_ptr<QList<QPoint *> > points(tool->LineToPoints(c.line));
    std::ostringstream text;
    for (QPoint *p : *points) text << "(" << p->x() << "," << p->y() << ")";
    qDeleteAll(*points);
    EXPECT_EQ(text.str(), c.points);
  }
}

TEST_F(EditToolTest, UndoRedoSaveAndDiscardSequences) {
  // e: edit line k (Null on line 1, 2, 3 ...), u: undo, r: redo, s: save, d: discard.
  struct Case {
    const char *steps;
    const char *lines;   // the edited lines in the file after the discard
    int undo, redo;
  } cases[] = {
    {"eeesuud", "123", 1, 2},
    {"eeesd", "123", 3, 0},
    {"eeed", "", 3, 0},
    {"eesed", "12", 3, 0},
    {"eeuuesd", "3", 1, 0},
    {"eeesuuuud", "123", 0, 3},
    {"eeeuursd", "12", 2, 1},
  };
  int n = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.steps);
    MdiCubeViewport *vp = openCube("seq" + std::to_string(n++) + ".cub", SignedWord);
    choose(EditTool::HorizontalLine, 1);
    int edits = 0;
    for (const char *p = c.steps; *p; p++) {
      switch (*p) {
        case 'e': clickAt(vp, at(vp, 2, ++edits)); break;
        case 'u': tool->undoEdit(); break;
        case 'r': tool->redoEdit(); break;
        case 's': tool->save(vp); break;
        case 'd': tool->undoAll(vp); break;
      }
    }
    Model model(12, 8, 1);
    for (const char *k = c.lines; *k; k++) model.box(1, *k - '0', 12, *k - '0', Null);
    EXPECT_EQ(fileNow(), expected(SignedWord, model));
    EXPECT_EQ(tool->undoDepth(vp), c.undo);
    EXPECT_EQ(tool->redoDepth(vp), c.redo);
    closeAll();
  }
}

TEST_F(EditToolTest, RedoIsDroppedByANewEditAndEmptyStacksBeep) {
  MdiCubeViewport *vp = openCube("redo.cub");
  choose(EditTool::Point, 1);
  tool->undoEdit();   // nothing to undo: a beep only
  tool->redoEdit();
  EXPECT_EQ(tool->undoDepth(vp), 0);
  clickAt(vp, at(vp, 2, 2));
  tool->undoEdit();
  EXPECT_TRUE(tool->redoButton()->isEnabled());
  EXPECT_EQ(tool->redoDepth(vp), 1);
  clickAt(vp, at(vp, 3, 3));
  EXPECT_EQ(tool->redoDepth(vp), 0);
  EXPECT_FALSE(tool->redoButton()->isEnabled());
  tool->redoEdit();
  Model model(12, 8, 1);
  model.at(3, 3) = Null;
  EXPECT_EQ(fileNow(), expected(Real, model));

  // Save disables Save and clears the viewport's mark; the next undo enables it again.
  tool->save(vp);
  EXPECT_FALSE(tool->saveButton()->isEnabled());
  EXPECT_FALSE(vp->cubeChanged());
  EXPECT_EQ(tool->savedDepth(vp), 1);
  tool->undoEdit();
  EXPECT_TRUE(tool->saveButton()->isEnabled());
  EXPECT_TRUE(vp->cubeChanged());
}

TEST_F(EditToolTest, BandChangeBetweenEditAndUndo) {
  MdiCubeViewport *vp = openCube("bands.cub", Real, 2);
  choose(EditTool::Point, 1);
  clickAt(vp, at(vp, 4, 4));
  vp->viewGray(2);
  ASSERT_TRUE(loaded(vp));
  tool->undoEdit();
  EXPECT_EQ(fileNow(), expected(Real, Model(12, 8, 2)));
  tool->redoEdit();
  Model model(12, 8, 2);
  model.at(4, 4, 1) = Null;
  EXPECT_EQ(fileNow(), expected(Real, model));
  // Edits now go to band 2.
  clickAt(vp, at(vp, 5, 5));
  model.at(5, 5, 2) = Null;
  EXPECT_EQ(fileNow(), expected(Real, model));
}

TEST_F(EditToolTest, ReadOnlyFilesAndColourViewports) {
  NavTest::BoxCatcher boxes;
  // A cube with a band selection cannot be reopened read-write.
  path = OrvaTest::makeBsqCube(dir.file("ro.cub"), 12, 8, 2, original);
  cubes.emplace_back(new Cube);
  cubes.back()->setVirtualBands(std::vector<std::string>{"1"});
  cubes.back()->open(path, "r");
  MdiCubeViewport *vp = window->workspace()->addCubeViewport(cubes.back().get());
  ASSERT_TRUE(loaded(vp));
  tool->activate(true);
  std::string before = fileNow();
  choose(EditTool::Point, 1);
  clickAt(vp, at(vp, 2, 2));
  QCoreApplication::processEvents();
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].title, "Error");
  EXPECT_EQ(boxes.boxes[0].text, "Cannot open cube read/write");
  EXPECT_EQ(fileNow(), before);
  EXPECT_EQ(tool->undoDepth(vp), 0);
  EXPECT_TRUE(vp->cube()->isReadOnly());

  // A colour viewport refuses edits and picks and stays read-only.
  MdiCubeViewport *rgb = openCube("rgb.cub", Real, 3);
  rgb->viewRGB(1, 2, 3);
  ASSERT_TRUE(loaded(rgb));
  choose(EditTool::Point, 1);
  clickAt(rgb, at(rgb, 2, 2));
  choose(EditTool::Point, 0);
  clickAt(rgb, at(rgb, 2, 2), Qt::RightButton);
  choose(EditTool::Rectangle, 1);
  drag(rgb, at(rgb, 2, 2), at(rgb, 4, 4));
  QCoreApplication::processEvents();
  // The rectangle is refused twice: at the button's release and with the finished figure.
  ASSERT_EQ(boxes.boxes.size(), 5u);
  for (int i = 1; i < 5; i++) EXPECT_EQ(boxes.boxes[i].text, "Cannot edit in color mode");
  EXPECT_TRUE(rgb->cube()->isReadOnly());
  EXPECT_EQ(tool->undoDepth(rgb), 0);

  // Undo, redo and discard on a cube that is read-only again.
  choose(EditTool::Point, 1);
  rgb->viewGray(1);
  ASSERT_TRUE(loaded(rgb));
  clickAt(rgb, at(rgb, 2, 2));
  ASSERT_EQ(tool->undoDepth(rgb), 1);
  ASSERT_TRUE(loaded(rgb));   // no brick is being read while the cube is reopened
  rgb->cube()->reopen("r");
  tool->undoEdit();
  tool->undoAll(rgb);
  QCoreApplication::processEvents();
  ASSERT_EQ(boxes.boxes.size(), 7u);
  EXPECT_EQ(boxes.boxes[5].text, "Cube is Read Only");
  EXPECT_EQ(boxes.boxes[6].text, "Cube is Read Only");
  EXPECT_EQ(tool->undoDepth(rgb), 1);
}

TEST_F(EditToolTest, ACubeThatCannotOpenReadWriteStaysShown) {
  // Its read-write open is refused after the cube was closed.
  path = OrvaTest::readOnlyOnlyCube(dir.file("labelspace.cub"));

  NavTest::BoxCatcher boxes;
  MdiCubeViewport *vp = open(path);
  tool->activate(true);
  choose(EditTool::Point, 1);
  for (int attempt = 0; attempt < 2; attempt++) {
    clickAt(vp, at(vp, 2, 2));
    QCoreApplication::processEvents();
    ASSERT_EQ(boxes.boxes.size(), (size_t) attempt + 1);
    EXPECT_EQ(boxes.boxes[attempt].text, "Cannot open cube read/write");
    ASSERT_TRUE(vp->cube()->isOpen()) << "the viewport keeps its cube";
    EXPECT_TRUE(vp->cube()->isReadOnly());
  }
  EXPECT_EQ(tool->undoDepth(vp), 0);

  // The view still fills from it.
  vp->setScale(4.0, 2.0, 2.0);
  ASSERT_TRUE(loaded(vp));
  int x, y;
  vp->cubeToViewport(2, 2, x, y);
  QRect held = vp->grayBuffer()->bufferXYRect();
  ASSERT_TRUE(held.contains(x, y));
  EXPECT_EQ(vp->grayBuffer()->getLine(y - held.top())[x - held.left()], vp->grayPixel(2, 2));
}

TEST_F(EditToolTest, AFirstEditAndASaveWhileTheViewFillsRefillIt) {
  FileTool *file = new FileTool(window.get());
  file->addTo(window.get());
  const int ns = 500, nl = 400;
  path = OrvaTest::makeBsqCube(dir.file("fill.cub"), ns, nl, 1, original);
  MdiCubeViewport *vp = open(path);
  tool->activate(true);
  file->setCubeViewport(vp);
  Model model(ns, nl, 1);

  // Every value of the gray buffer is the model's value under its viewport pixel.
  auto expectShown = [&](const char *when) {
    SCOPED_TRACE(when);
    ViewportBuffer *buffer = vp->grayBuffer();
    QRect held = buffer->bufferXYRect();
    ASSERT_TRUE(held.isValid());
    int wrong = 0;
    for (int y = held.top(); y <= held.bottom(); y++) {
      const std::vector<double> &row = buffer->getLine(y - held.top());
      for (int x = held.left(); x <= held.right(); x++) {
        double s, l;
        vp->viewportToCube(x, y, s, l);
        int si = std::min(std::max((int) (s + 0.5), 1), ns);
        int li = std::min(std::max((int) (l + 0.5), 1), nl);
        if (row[x - held.left()] != model.at(si, li)) wrong++;
      }
    }
    EXPECT_EQ(wrong, 0) << "of " << held.width() * held.height();
  };

  // A zoom, and the first edit (which reopens the cube read-write) while it fills.
  choose(EditTool::Point, 4);
  vp->setScale(2.0, 250.0, 200.0);
  ASSERT_TRUE(vp->grayBuffer()->working());
  QPoint click = at(vp, 250, 200);
  clickAt(vp, click);
  EXPECT_FALSE(vp->cube()->isReadOnly());
  double s, l;
  vp->viewportToCube(click.x(), click.y(), s, l);
  model.at((int) (s + 0.5), (int) (l + 0.5)) = His;
  ASSERT_TRUE(loaded(vp));
  expectShown("first edit");

  // A scroll, and a save while it fills.
  vp->scrollBy(150, 90);
  ASSERT_TRUE(vp->grayBuffer()->working());
  file->save();
  ASSERT_TRUE(loaded(vp));
  expectShown("save while scrolling");

  // A save of a view at rest rereads it.
  file->save();
  EXPECT_TRUE(vp->grayBuffer()->working());
  ASSERT_TRUE(loaded(vp));
  expectShown("save at rest");
  EXPECT_EQ(rawPixels(path), expected(Real, model)) << "what the view shows is the file";
}

TEST_F(EditToolTest, AFailedWriteLeavesTheStacksAsTheFile) {
  NavTest::BoxCatcher boxes;
  MdiCubeViewport *vp = openCube("fail.cub");
  choose(EditTool::Point, 1);
  QSignalSpy changed(tool, SIGNAL(cubeChanged(bool)));
  tool->writeToCube(3, 2, 3, 2, nullptr);   // the cube is still read-only
  QCoreApplication::processEvents();
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].title, "Error");
  EXPECT_NE(boxes.boxes[0].text.indexOf("read"), -1) << boxes.boxes[0].text.toStdString();
  EXPECT_EQ(tool->undoDepth(vp), 0);
  EXPECT_EQ(changed.count(), 0);
  EXPECT_FALSE(tool->knows(vp));
}

TEST_F(EditToolTest, DestroyedViewportsAreForgotten) {
  MdiCubeViewport *vp = openCube("gone.cub");
  choose(EditTool::Point, 1);
  clickAt(vp, at(vp, 2, 2));
  tool->undoEdit();
  tool->save(vp);
  ASSERT_TRUE(tool->knows(vp));
  closeAll();
  EXPECT_FALSE(tool->knows(vp));

  MdiCubeViewport *next = openCube("next.cub");
  EXPECT_EQ(tool->undoDepth(next), 0);
  EXPECT_EQ(tool->redoDepth(next), 0);
  EXPECT_EQ(tool->savedDepth(next), 0);
}

TEST_F(EditToolTest, FileToolDiscardBringsBackTheLastSave) {
  FileTool *file = fileTool();
  MdiCubeViewport *vp = openCube("pair.cub", UnsignedByte);
  choose(EditTool::VerticalLine, 4);
  clickAt(vp, at(vp, 2, 2));
  EXPECT_TRUE(file->saveAction()->isEnabled());
  tool->saveButton()->click();   // through the file tool
  EXPECT_FALSE(file->saveAction()->isEnabled());
  EXPECT_EQ(tool->savedDepth(vp), 1);
  Model model(12, 8, 1);
  model.box(2, 1, 2, 8, His);
  std::string saved = expected(UnsignedByte, model);

  clickAt(vp, at(vp, 5, 5));
  clickAt(vp, at(vp, 7, 5));
  tool->undoEdit();
  EXPECT_NE(fileNow(), saved);
  file->discard();
  EXPECT_EQ(fileNow(), saved);
}

/**
 * Runs of edits (e), undos (u), redos (r) and saves (s), through the tool
 * bar's buttons, each ended by closing the view and answering Discard in its
 * question box: the file then holds exactly what it held at the last save
 * (as opened, without one). Every edit writes a value of its own on a line
 * of a few that repeat, so that edits overlap and each one shows.
 */
namespace {
  void EditToolTest::discardRuns() {
    fileTool();
    std::vector<std::string> runs = {
      "eesue",          // edit, edit, save, undo, edit: the new edit drops the saved edit's redo
      "eeesuuee",
      "esueueue",
      "eesuuer",
      "eeesuuesue",
      "eeeesuuueuurre",
      "eesuuuerr",
      "eseseusuuuee",
      "eesuesuue",
      "eeursuue",
      "eesuueruu",
      "se", "", "eu", "ees", "eeesuu", "eeeuursu",
    };
    std::mt19937 random(118);
    for (int n = 0; n < 8; n++) {
      std::string run;
      for (int k = 0; k < 14; k++) run += "eeeuurs"[random() % 7];
      runs.push_back(run);
    }
    const int lines[] = {2, 5, 2, 7, 5, 3, 2, 6};

    int n = 0;
    for (std::string const &run : runs) {
      SCOPED_TRACE("run \"" + run + "\"");
      path = OrvaTest::makeBsqCube(dir.file("run" + std::to_string(n++) + ".cub"), 12, 8, 1,
                                   original, SignedWord);
      window->workspace()->addCubeViewport(QString::fromStdString(path));
      MdiCubeViewport *vp = window->workspace()->cubeViewportList()->back();
      vp->setScale(10.0, 6.5, 4.5);
      ASSERT_TRUE(loaded(vp));
      tool->activate(true);
      choose(EditTool::HorizontalLine, 0);
      std::vector<double> saved = filePixels(path);
      int edits = 0;
      for (char step : run) {
        switch (step) {
          case 'e':
            typeDn(QString::number(100 + edits));
            clickAt(vp, at(vp, 2, lines[edits++ % 8]));
            break;
          case 'u': tool->undoButton()->click(); break;
          case 'r': tool->redoButton()->click(); break;
          case 's': {
            bool saves = tool->saveButton()->isEnabled();
            tool->saveButton()->click();
            if (saves) saved = filePixels(path);
            break;
          }
        }
      }
      bool asks = vp->cubeChanged();
      GuiTest::BoxAnswers answers({"Discard"});
      subWindowOf(vp)->close();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      ASSERT_TRUE(window->workspace()->cubeViewportList()->empty());
      EXPECT_EQ(answers.shown().size(), asks ? 1 : 0);
      EXPECT_EQ(filePixels(path), saved);
    }
  }
}

TEST_F(EditToolTest, DiscardAfterAnyRunBringsBackTheLastSave) {
  discardRuns();
}

// Run on a real X display by DiscardAfterAnyRunOnAnXDisplay.
TEST_F(EditToolTest, DiscardAfterAnyRunOnAnXDisplayChild) {
  if (!std::getenv("ORVA_EDITTOOL_X_CHILD")) GTEST_SKIP() << "run by ...OnAnXDisplay";
  discardRuns();
}

TEST(EditToolXTest, DiscardAfterAnyRunOnAnXDisplay) {
  if (std::getenv("ORVA_EDITTOOL_X_CHILD")) GTEST_SKIP() << "the child itself";
  XTest::XvfbDisplay server;
  ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
  // Nothing is drawn through OpenGL; the X driver's allocations stay out of the leak check.
  ::setenv("QT_XCB_GL_INTEGRATION", "none", 1);
  EXPECT_EQ(server.runTest("EditToolTest.DiscardAfterAnyRunOnAnXDisplayChild",
                           "ORVA_EDITTOOL_X_CHILD"),
            0);
}

TEST_F(EditToolTest, Screenshots) {
  MdiCubeViewport *vp = openCube("shot.cub");
  vp->stretchGray(QString("0:0 40:255"));
  ASSERT_TRUE(loaded(vp));
  QWidget *sub = window->workspace()->activeSubWindow();
  ASSERT_NE(sub, nullptr);
  GuiTest::screenshot(window.get(), "EditTool_before");
  choose(EditTool::Rectangle, 0);
  typeDn("40");
  drag(vp, at(vp, 3, 3), at(vp, 7, 6));
  ASSERT_TRUE(loaded(vp));
  QCoreApplication::processEvents();
  std::string after = GuiTest::screenshot(window.get(), "EditTool_after");
  EXPECT_TRUE(SettingsTest::exists(after));
  EXPECT_EQ(vp->grayPixel(5, 5), 40.0);
}

TEST_F(EditToolTest, AnEditOutsideTheVisibleAreaIsWritten) {
  path = OrvaTest::makeBsqCube(dir.file("big.cub"), 200, 200, 1, original);
  MdiCubeViewport *vp = open(path);
  vp->setScale(10.0, 20.0, 20.0);
  ASSERT_TRUE(loaded(vp));
  tool->activate(true);
  vp->reopenReadWrite();
  choose(EditTool::Rectangle, 4);
  tool->writeToCube(160, 150, 160, 150, nullptr);
  EXPECT_EQ(tool->undoDepth(vp), 1);
  EXPECT_EQ(vp->grayPixel(155, 155), His);
  tool->undoEdit();
  EXPECT_EQ(vp->grayPixel(155, 155), original(155, 155, 1));
}
