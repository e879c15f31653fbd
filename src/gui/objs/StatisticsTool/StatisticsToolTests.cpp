// The statistics tool in a real viewer: its dialog and tool bar, box
// statistics of clicks (checked with numpy, ddof 1, over the valid
// pixels), boxes at the cube's corner and edge, boxes without or with one
// valid pixel, box size changes, the display's three modes (gray levels
// checked with numpy's transcription of the display stretch), mouse
// reports over the display and screenshots of the three modes.
#include <cfloat>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QSlider>
#include <QToolButton>

#include "MdiCubeViewport.h"
#include "NavigationToolTestSupport.h"
#include "SpecialPixel.h"
#include "StatisticsTool.h"
#include "VisualDisplay.h"

using namespace Orva;

namespace {
  //! The test cube: varied values, three special pixels and a Null block with one valid pixel.
  double value(int s, int l, int) {
    if (s == 5 && l == 5) return Null;
    if (s == 6 && l == 5) return His;
    if (s == 5 && l == 6) return Lrs;
    if (s >= 12 && l >= 12 && !(s == 19 && l == 19)) return Null;
    return ((s * 37 + l * 11) % 23) * 1.5 + 0.25;
  }

  std::string pyValue(double v) {
    if (IsSpecial(v)) return "None";
    std::ostringstream out;
    out.precision(17);
    out << v;
    return out.str();
  }

  /**
   * The four labels numpy gives for the valid pixels of the box of
   * samples s0..s1 and lines l0..l1 (formatted as the tool formats them).
   */
  QStringList numpyLabels(int s0, int s1, int l0, int l1) {
    std::string values = "[";
    for (int l = l0; l <= l1; l++)
      for (int s = s0; s <= s1; s++)
        if (s >= 1 && l >= 1 && s <= 20 && l <= 20) values += pyValue(value(s, l, 1)) + ",";
    values += "]";
    std::string out = OrvaTest::python(
      "import numpy as np\n"
      "v = np.array([x for x in " + values + " if x is not None])\n"
      "null = -1.7976931348623149e308\n"
      "print(repr(v.min()) if v.size else null)\n"
      "print(repr(v.max()) if v.size else null)\n"
      "print(repr(v.mean()) if v.size else null)\n"
      "print(repr(v.std(ddof=1)) if v.size > 1 else null)\n");
    std::istringstream in(out);
    double mn, mx, avg, sd;
    in >> mn >> mx >> avg >> sd;
    auto orNull = [](double d) { return d < -1e308 ? Null : d; };
    return {QString("Minimum: %1").arg(orNull(mn)), QString("Maximum: %1").arg(orNull(mx)),
            QString("Average: %1").arg(orNull(avg)),
            QString("Standard Dev: %1").arg(orNull(sd), 0, 'f', 6)};
  }

  class StatisticsToolTest : public NavTest::ViewerFixture {
    protected:
      void SetUp() override {
        NavTest::ViewerFixture::SetUp();
        tool = new StatisticsTool(window.get());
        tool->addTo(window.get());
        show();
      }

      MdiCubeViewport *openCube() {
        MdiCubeViewport *vp = open(OrvaTest::makeBsqCube(dir.file("stats.cub"), 20, 20, 1, value));
        vp->setScale(10.0, 10.5, 10.5);
        EXPECT_TRUE(ShellTest::loaded(vp));
        tool->activate(true);
        return vp;
      }

      void clickOn(MdiCubeViewport *vp, double s, double l, Qt::MouseButton b = Qt::LeftButton) {
        int x, y;
        vp->cubeToViewport(s, l, x, y);
        ShellTest::apply(vp->viewport(), {ShellTest::press(x, y, b), ShellTest::release(x, y, b)});
      }

      QStringList labels() {
        return {tool->minLabel()->text(), tool->maxLabel()->text(), tool->avgLabel()->text(),
                tool->stdevLabel()->text()};
      }

      //! Moves the mouse over the display's cell (column c, row r, both from 1).
      void hover(int c, int r) {
        VisualDisplay *d = tool->display();
        QPoint at = d->origin() + QPoint(c * d->cellWidth() - d->cellWidth() / 2,
                                         r * d->cellHeight() - d->cellHeight() / 2);
        QMouseEvent event(QEvent::MouseMove, at, d->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(d, &event);
      }

      void typeSize(QLineEdit *edit, const QString &text) {
        edit->setText(text);
        QMetaObject::invokeMethod(edit, "editingFinished");
      }

      StatisticsTool *tool = nullptr;
  };
}

TEST_F(StatisticsToolTest, DialogAndToolBar) {
  QDialog *d = tool->dialog();
  EXPECT_EQ(d->windowTitle(), "Statistics");
  EXPECT_FALSE(d->isVisible());
  EXPECT_TRUE(tool->hideBox()->isChecked());
  EXPECT_TRUE(tool->displayBox()->isHidden());
  // The dialog's own size, widened where its content needs more.
  EXPECT_EQ(d->minimumSize(), QSize(350, 165).expandedTo(d->minimumSizeHint()));
  EXPECT_EQ(tool->boxSizeLabel()->text(), "3x3");
  EXPECT_EQ(labels(), QStringList({"Minimum: n/a", "Maximum: n/a", "Average: n/a",
                                   "Standard Dev: n/a"}));
  EXPECT_EQ(tool->slider()->minimum(), 2);
  EXPECT_EQ(tool->slider()->maximum(), 18);
  EXPECT_EQ(tool->slider()->value(), 10);
  EXPECT_FALSE(tool->slider()->isEnabled());
  EXPECT_TRUE(tool->modeButton(0)->isChecked());
  EXPECT_TRUE(tool->display()->textMode());
  EXPECT_EQ(tool->display()->cellWidth(), 100);
  EXPECT_EQ(tool->display()->cellHeight(), 20);
  EXPECT_EQ(tool->display()->sizeHint(), QSize(460, 460));
  EXPECT_EQ(tool->modeButton(2)->toolTip(),
            "Display standard deviation over a region,\n where red denotes a larger deviation");

  EXPECT_EQ(tool->padAction()->toolTip(), "Statistics");
  EXPECT_EQ(tool->samplesEdit()->text(), "3");
  EXPECT_EQ(tool->linesEdit()->text(), "3");
  EXPECT_EQ(tool->samplesEdit()->maximumWidth(), 50);
  const QIntValidator *v = qobject_cast<const QIntValidator *>(tool->samplesEdit()->validator());
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v, tool->linesEdit()->validator());
  EXPECT_EQ(v->bottom(), 1);
  EXPECT_EQ(v->top(), 100);
  QToolButton *showButton = nullptr;
  for (QToolButton *b : tool->toolBarWidget()->findChildren<QToolButton *>()) {
    if (b->text() == "Show") showButton = b;
  }
  ASSERT_NE(showButton, nullptr);
  tool->padAction()->trigger();
  EXPECT_TRUE(d->isVisible());
  d->hide();
  openCube();
  showButton->click();
  EXPECT_TRUE(d->isVisible());

  tool->hideBox()->setChecked(false);
  EXPECT_FALSE(tool->displayBox()->isHidden());
  // As large as the screen allows, frame included.
  QSize frame = d->frameGeometry().size() - d->size();
  EXPECT_EQ(d->size(), QSize(565, 765).expandedTo(d->minimumSizeHint())
                         .boundedTo(d->screen()->availableGeometry().size() - frame));
  tool->hideBox()->setChecked(true);
  EXPECT_EQ(d->size(), QSize(350, 165).expandedTo(d->minimumSizeHint()));
}

TEST_F(StatisticsToolTest, TheDialogStaysOnTheScreen) {
  QDialog *d = tool->dialog();
  tool->padAction()->trigger();
  ASSERT_TRUE(d->isVisible());
  QRect screen = d->screen()->availableGeometry();
  // The test screen is smaller than the display's size.
  ASSERT_LT(screen.height(), 765);

  // Near the bottom edge: the display makes the dialog as high as the screen, at its top.
  d->move(screen.left() + 40, screen.bottom() - 120);
  tool->hideBox()->setChecked(false);
  QSize frame = d->frameGeometry().size() - d->size();
  EXPECT_EQ(d->size(), QSize(565, screen.height() - frame.height()));
  EXPECT_TRUE(screen.contains(d->frameGeometry())) << d->frameGeometry().y();
  EXPECT_EQ(d->frameGeometry().left(), screen.left() + 40);
  EXPECT_EQ(d->frameGeometry().top(), screen.top());
  EXPECT_LE(d->minimumHeight(), screen.height());
  GuiTest::screenshot(d, "StatisticsTool_display_on_a_small_screen");

  // Without the display, moved up only as far as it takes to fit above the bottom edge.
  tool->hideBox()->setChecked(true);
  d->move(screen.right() - 100, screen.bottom() - 60);
  QMetaObject::invokeMethod(tool, "hideDisplay", Q_ARG(bool, true));
  EXPECT_EQ(d->size(), QSize(350, 165).expandedTo(d->minimumSizeHint()));
  EXPECT_TRUE(screen.contains(d->frameGeometry()));
  EXPECT_EQ(d->frameGeometry().bottom(), screen.bottom());
  EXPECT_EQ(d->frameGeometry().right(), screen.right());
}

TEST_F(StatisticsToolTest, BoxStatisticsAgainstNumpy) {
  MdiCubeViewport *vp = openCube();
  struct Case {
    int samples, lines;
    int s, l;          // the clicked pixel
    int s0, l0;        // the box's first sample and line
  } cases[] = {
    {3, 3, 8, 9, 7, 8},
    {3, 3, 5, 5, 4, 4},      // three special pixels in the box
    {3, 3, 1, 1, 0, 0},      // the corner: 4 pixels read
    {4, 4, 10, 10, 8, 8},    // an even size covers 8 to 11
    {5, 2, 20, 7, 18, 6},    // beyond the last sample
    {3, 3, 14, 14, 13, 13},  // no valid pixel
    {3, 3, 19, 19, 18, 18},  // one valid pixel
    {1, 1, 3, 3, 3, 3},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(::testing::Message() << c.s << "," << c.l << " " << c.samples << "x" << c.lines);
    typeSize(tool->samplesEdit(), QString::number(c.samples));
    typeSize(tool->linesEdit(), QString::number(c.lines));
    clickOn(vp, c.s, c.l);
    EXPECT_EQ(tool->firstSample(), c.s0);
    EXPECT_EQ(tool->firstLine(), c.l0);
    EXPECT_EQ(labels(), numpyLabels(c.s0, c.s0 + c.samples - 1, c.l0, c.l0 + c.lines - 1));
    const QVector<QVector<double> > &cells = tool->display()->pixelData();
    ASSERT_EQ(cells.size(), c.lines);
    for (int i = 0; i < c.lines; i++) {
      for (int j = 0; j < c.samples; j++) {
        int s = c.s0 + j, l = c.l0 + i;
        double expected = (s < 1 || l < 1 || s > 20 || l > 20) ? 0.0 : value(s, l, 1);
        EXPECT_EQ(cells[i][j], expected) << s << "," << l;
      }
    }
  }
  QString nullText = QString::number(Null);

  // The corner box: the display's statistics also hold the five 0.0 cells.
  typeSize(tool->samplesEdit(), "3");
  typeSize(tool->linesEdit(), "3");
  clickOn(vp, 1, 1);
  EXPECT_EQ(tool->display()->statistics().TotalPixels(), 9);
  EXPECT_EQ(tool->display()->statistics().Minimum(), 0.0);

  // A box with one valid pixel: that value three times and Null as deviation.
  clickOn(vp, 19, 19);
  QString one = QString::number(value(19, 19, 1));
  EXPECT_EQ(labels(), QStringList({"Minimum: " + one, "Maximum: " + one, "Average: " + one,
                                   QString("Standard Dev: %1").arg(Null, 0, 'f', 6)}));
  clickOn(vp, 14, 14);
  EXPECT_EQ(tool->minLabel()->text(), "Minimum: " + nullText);

  // Clicks off the cube and other buttons change nothing.
  QStringList before = labels();
  clickOn(vp, 0.4, 5);
  clickOn(vp, 5, 20.6);
  clickOn(vp, 8, 8, Qt::RightButton);
  EXPECT_EQ(labels(), before);
  EXPECT_EQ(tool->firstSample(), 13);
}

TEST_F(StatisticsToolTest, BoxSizeChanges) {
  MdiCubeViewport *vp = openCube();
  clickOn(vp, 8, 8);
  QStringList before = labels();
  for (const char *text : {"0", "", "3"}) {
    typeSize(tool->samplesEdit(), text);
    EXPECT_EQ(tool->boxSamples(), 3) << text;
    EXPECT_TRUE(tool->display()->hasData());
  }
  typeSize(tool->samplesEdit(), "5");
  EXPECT_EQ(tool->boxSizeLabel()->text(), "5x3");
  typeSize(tool->linesEdit(), "7");
  EXPECT_EQ(tool->boxSizeLabel()->text(), "5x7");
  EXPECT_FALSE(tool->display()->hasData());
  EXPECT_EQ(tool->display()->pixelData(),
            QVector<QVector<double> >(7, QVector<double>(5, 0.0)));
  EXPECT_EQ(labels(), before);
  hover(2, 2);
  EXPECT_EQ(tool->sampleLabel()->text(), "Sample: n/a");
  EXPECT_EQ(tool->dnLabel()->text(), "DN: n/a");
  // Typed sizes stay between 1 and 100.
  int pos = 0;
  QString big = "101";
  EXPECT_NE(tool->samplesEdit()->validator()->validate(big, pos), QValidator::Acceptable);
}

TEST_F(StatisticsToolTest, DisplayModesAndMouseReports) {
  MdiCubeViewport *vp = openCube();
  tool->dialog()->show();
  tool->hideBox()->setChecked(false);
  typeSize(tool->samplesEdit(), "5");
  typeSize(tool->linesEdit(), "5");
  clickOn(vp, 5, 5);   // Null, His and Lrs inside, first cell (3, 3)
  VisualDisplay *d = tool->display();
  QCoreApplication::processEvents();
  GuiTest::screenshot(tool->dialog(), "StatisticsTool_text");

  // Reports under the mouse, special pixels by name.
  struct Hover { int c, r; const char *sample, *line, *dn; } hovers[] = {
    {3, 3, "Sample: 5", "Line: 5", "DN: Null"},
    {4, 3, "Sample: 6", "Line: 5", "DN: His"},
    {3, 4, "Sample: 5", "Line: 6", "DN: Lrs"},
    {1, 1, "Sample: 3", "Line: 3", nullptr},
    {6, 1, "Sample: n/a", "Line: n/a", "DN: n/a"},
  };
  for (const Hover &h : hovers) {
    hover(h.c, h.r);
    EXPECT_EQ(tool->sampleLabel()->text(), h.sample);
    EXPECT_EQ(tool->lineLabel()->text(), h.line);
    QString dn = h.dn ? h.dn : "DN: " + QString::number(value(3, 3, 1));
    EXPECT_EQ(tool->dnLabel()->text(), dn);
  }
  QEvent leave(QEvent::Leave);
  hover(1, 1);
  QApplication::sendEvent(d, &leave);
  EXPECT_EQ(tool->sampleLabel()->text(), "Sample: n/a");

  // Pixel mode: each cell's gray level is the stretch of the box, as numpy maps it.
  tool->modeButton(1)->setChecked(true);
  EXPECT_TRUE(d->pixelMode());
  EXPECT_TRUE(tool->slider()->isEnabled());
  EXPECT_EQ(d->cellWidth(), 20);
  tool->slider()->setValue(5);
  EXPECT_EQ(d->cellWidth(), 10);
  ASSERT_EQ(d->stretch().Pairs(), 2);
  std::string values = "[";
  for (const QVector<double> &row : d->pixelData())
    for (double v : row) values += pyValue(v) + ",";
  values += "]";
  std::ostringstream pairs;
  pairs.precision(17);
  pairs << "[" << d->stretch().Input(0) << "," << d->stretch().Input(1) << "]";
  // None cells are the special ones: Null and Lrs map to 0 and His to 255 (the His cell).
  std::string grays = OrvaTest::python(
    "import numpy as np\n"
    "values = " + values + "\n"
    "special = {(2, 2): 0, (2, 3): 255, (3, 2): 0}\n"
    "for i, v in enumerate(values):\n"
    "    r, c = divmod(i, 5)\n"
    "    if v is None: print(special[(r, c)])\n"
    "    else: print(int(np.interp(v, " + pairs.str() + ", [0.0, 255.0])))\n");
  std::istringstream in(grays);
  QImage image = d->pixmap().toImage();
  for (int i = 0; i < 25; i++) {
    int g;
    in >> g;
    int r = i / 5, c = i % 5;
    QColor color(image.pixel(c * 10 + 5, r * 10 + 5));
    EXPECT_EQ(color, QColor(g, g, g)) << r << "," << c;
  }
  // The clicked pixel's cell is outlined in red.
  EXPECT_EQ(QColor(image.pixel(20, 25)), QColor(Qt::red));
  QCoreApplication::processEvents();
  GuiTest::screenshot(tool->dialog(), "StatisticsTool_pixels");

  // Text and back keeps the 10-pixel cells.
  tool->modeButton(0)->setChecked(true);
  EXPECT_EQ(d->cellWidth(), 100);
  EXPECT_FALSE(tool->slider()->isEnabled());
  tool->modeButton(2)->setChecked(true);
  EXPECT_EQ(d->cellWidth(), 10);

  // Deviation: specials black, the mean green, minimum and maximum red.
  EXPECT_TRUE(d->deviationMode());
  const Statistics &st = d->statistics();
  EXPECT_EQ(d->cellColor(Null), QColor(Qt::black));
  EXPECT_EQ(d->cellColor(st.Average()), QColor(0, 255, 0));
  EXPECT_EQ(d->cellColor(st.Minimum()), QColor(255, 0, 0));
  EXPECT_EQ(d->cellColor(st.Maximum()), QColor(255, 0, 0));
  double m = st.Average(), lo = st.Minimum();
  int f = (int) ((m - (m + lo) / 2) / (m - lo) * 255);
  EXPECT_EQ(d->cellColor((m + lo) / 2), QColor(f, 255 - f, 0));
  EXPECT_EQ(d->cellColor(st.Maximum() + 100), QColor(255, 0, 0));   // clamped
  QCoreApplication::processEvents();
  GuiTest::screenshot(tool->dialog(), "StatisticsTool_deviation");
}

TEST_F(StatisticsToolTest, DisplayEdgeCases) {
  VisualDisplay d;
  d.showDeviation(true);
  // Equal valid values: every cell black in deviation mode; equal percent points span all doubles.
  d.setPixelData(QVector<QVector<double> >(3, QVector<double>(3, 7.0)), 4, 4);
  EXPECT_EQ(d.cellColor(7.0), QColor(Qt::black));
  EXPECT_EQ(d.stretch().Input(0), -DBL_MAX);
  EXPECT_EQ(d.stretch().Input(1), DBL_MAX);
  // A single value: 0 / 0 is taken as 0, so green.
  d.setSamples(1);
  d.setLines(1);
  d.setPixelData(QVector<QVector<double> >(1, QVector<double>(1, 3.0)), 4, 4);
  EXPECT_EQ(d.cellColor(3.0), QColor(0, 255, 0));
  // No valid value at all.
  d.setPixelData(QVector<QVector<double> >(1, QVector<double>(1, Null)), 4, 4);
  EXPECT_EQ(d.stretch().Input(0), -DBL_MAX);
  // Pixel mode maps the special pixels to black and white.
  d.showDeviation(false);
  d.showPixels(true);
  EXPECT_EQ(d.cellColor(Null), QColor(Qt::black));
  EXPECT_EQ(d.cellColor(Lis), QColor(Qt::black));
  EXPECT_EQ(d.cellColor(Lrs), QColor(Qt::black));
  EXPECT_EQ(d.cellColor(His), QColor(Qt::white));
  EXPECT_EQ(d.cellColor(Hrs), QColor(Qt::white));
  // Cells at negative samples stay out of the statistics.
  d.setSamples(3);
  d.setPixelData(QVector<QVector<double> >(1, QVector<double>(3, 1.0)), -1, 2);
  EXPECT_EQ(d.statistics().TotalPixels(), 2);
  // Large boxes grow the widget beyond the size hint.
  d.setBoxSize(5);
  d.setSamples(100);
  EXPECT_EQ(d.width(), 10 * (100 - 46) + 460);
  EXPECT_EQ(d.height(), 460);
}

TEST_F(StatisticsToolTest, AColourViewportIsReadAtItsGrayBand) {
  std::string path = OrvaTest::makeBsqCube(dir.file("rgb.cub"), 10, 10, 3,
                                           [](int s, int l, int b) { return s + l + 100.0 * b; });
  MdiCubeViewport *vp = open(path);
  vp->viewGray(2);
  ASSERT_TRUE(ShellTest::loaded(vp));
  vp->viewRGB(3, 1, 3);
  ASSERT_TRUE(ShellTest::loaded(vp));
  ASSERT_TRUE(vp->isColor());
  tool->activate(true);
  typeSize(tool->samplesEdit(), "1");
  typeSize(tool->linesEdit(), "1");
  clickOn(vp, 4, 5);
  EXPECT_EQ(tool->minLabel()->text(), "Minimum: 209");
}

TEST_F(StatisticsToolTest, DialogShowsItsValuesWhole) {
  MdiCubeViewport *vp = openCube();
  QDialog *d = tool->dialog();
  auto whole = [&](const char *when) {
    QApplication::processEvents();
    EXPECT_GE(d->width(), d->minimumSizeHint().width()) << when;
    EXPECT_GE(d->height(), d->minimumSizeHint().height()) << when;
    for (QLabel *l : {tool->minLabel(), tool->maxLabel(), tool->avgLabel(), tool->stdevLabel()}) {
      EXPECT_GE(l->width(), l->sizeHint().width()) << when << ": " << l->text().toStdString();
      EXPECT_GE(l->height(), l->sizeHint().height()) << when << ": " << l->text().toStdString();
    }
  };
  tool->padAction()->trigger();
  whole("opened");
  // Long values after a click still fit, with the display hidden and shown.
  clickOn(vp, 7, 9);
  EXPECT_TRUE(tool->stdevLabel()->text().contains('.'));
  whole("after a click");
  tool->hideBox()->setChecked(false);
  whole("display shown");
  tool->hideBox()->setChecked(true);
  whole("display hidden");
}
