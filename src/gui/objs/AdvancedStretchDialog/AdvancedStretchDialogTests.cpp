// The advanced stretch dialog: gray and colour modes, the band editors'
// choice of stretch type, the relayed changes and the getters, driven as
// the stretch tool drives it.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLayout>
#include <QScreen>
#include <QStackedWidget>
#include <QTest>

#include <qwt_scale_div.h>

#include "AdvancedStretch.h"
#include "AdvancedStretchDialog.h"
#include "Cube.h"
#include "GuiTestSupport.h"
#include "HistogramWidget.h"
#include "iException.h"
#include "OrvaTestSupport.h"
#include "PlotTestSupport.h"
#include "StretchEditorTestSupport.h"
#include "StretchType.h"
#include "CubeDataThreadTestSupport.h"
#include "ViewportTestSupport.h"
#include "XvfbDisplay.h"

using namespace Orva;
using namespace StretchTest;

namespace {
  /**
   * A shown viewport of a three-band gradient cube, in gray (band 1) or in
   * colour (bands 1, 2, 3), without an automatic stretch of its own.
   */
  struct Viewport {
    explicit Viewport(bool colour = false) {
      OrvaTest::makeBsqCube(dir.file("view.cub"), 40, 30, 3, ViewportTest::gradient);
      cube.open(dir.file("view.cub"), "r");
      view.reset(new ViewportTest::TestViewport(&cube));
      view->autoStretch = "";
      ViewportTest::sizeTo(view.get(), 120, 90);
      view->show();
      EXPECT_TRUE(ViewportTest::waitUntil([this] { return ViewportTest::idle(view.get()); }));
      rgb = colour;
      if (colour) view->viewRGB(1, 2, 3);
      EXPECT_TRUE(ViewportTest::waitUntil([this] { return ViewportTest::idle(view.get()); }));
    }
    ~Viewport() {
      view.reset();
      cube.close();
    }
    OrvaTest::TempDir dir;
    Cube cube;
    std::unique_ptr<ViewportTest::TestViewport> view;
    bool rgb = false;
  };

  /**
   * Drives the dialog in the stretch tool's order: update and show, set up
   * on every refresh that finds it out of date, read the stretches back on
   * every change.
   */
  class Holder : public QObject {
    public:
      Holder(Viewport &viewport) : viewport(viewport), dialog(new AdvancedStretchDialog(&parent)) {
        connect(dialog, &AdvancedStretchDialog::stretchChanged, this, [this] { applied(); });
        connect(dialog, &AdvancedStretchDialog::visibilityChanged, this, [this] { updateTool(); });
      }

      void showDialog() {
        if (dialog->isVisible()) return;
        dialog->updateStretch(viewport.view.get());
        dialog->show();
      }

      void updateTool() {
        refreshes++;
        if (!dialog->isVisible()) {
          dialog->p_enabled = false;
          return;
        }
        if (dialog->p_enabled && dialog->isRgbMode() == viewport.rgb) return;
        dialog->p_enabled = true;
        CubeViewport *v = viewport.view.get();
        if (viewport.rgb) {
          Stretch red = v->redStretch(), green = v->greenStretch(), blue = v->blueStretch();
          dialog->enableRgbMode(red, redHist, green, grnHist, blue, bluHist);
        }
        else {
          Stretch gray = v->grayStretch();
          dialog->enableGrayMode(gray, grayHist);
        }
      }

      void applied() {
        CubeViewport *v = viewport.view.get();
        if (dialog->isRgbMode()) {
          v->stretchRed(dialog->getRedStretch());
          v->stretchGreen(dialog->getGrnStretch());
          v->stretchBlue(dialog->getBluStretch());
        }
        else {
          v->stretchGray(dialog->getGrayStretch());
        }
        changes++;
      }

      Viewport &viewport;
      QWidget parent;
      AdvancedStretchDialog *dialog;
      Histogram grayHist = rampImage(128);
      Histogram redHist = ramp(0, 100, 101);
      Histogram grnHist = ramp(50, 150, 101);
      Histogram bluHist = ramp(100, 200, 101);
      int refreshes = 0;
      int changes = 0;
  };

  class AdvancedStretchDialogTest : public ::testing::Test {
    protected:
      void SetUp() override { GuiTest::application(); }

      static QList<AdvancedStretch *> bands(AdvancedStretchDialog *d) {
        QList<AdvancedStretch *> list;
        for (int i = 0; i < d->layout()->count(); i++) {
          list << qobject_cast<AdvancedStretch *>(d->layout()->itemAt(i)->widget());
        }
        return list;
      }
      static QComboBox *types(AdvancedStretch *band) { return child<QComboBox>(band); }
      static QWidget *page(AdvancedStretch *band, int i) {
        return child<QStackedWidget>(band)->widget(i);
      }
      static QString plotTitle(AdvancedStretch *band) {
        return child<HistogramWidget>(band)->title().text();
      }
  };
}


TEST_F(AdvancedStretchDialogTest, GettersNameTheMissingMode) {
  QWidget parent;
  AdvancedStretchDialog dialog(&parent);
  EXPECT_FALSE(dialog.p_enabled);
  EXPECT_FALSE(dialog.isRgbMode());
  EXPECT_EQ(&parent, dialog.parentWidget());
  EXPECT_EQ(0, dialog.layout()->count());
  struct Case {
    std::function<void()> get;
    std::string message;
  } empty[] = {
    {[&] { dialog.getGrayStretch(); }, "Gray mode not enabled, cannot get gray stretch"},
    {[&] { dialog.getRedStretch(); }, "RGB mode not enabled, cannot get red stretch"},
    {[&] { dialog.getGrnStretch(); }, "RGB mode not enabled, cannot get green stretch"},
    {[&] { dialog.getBluStretch(); }, "RGB mode not enabled, cannot get blue stretch"},
  };
  for (Case const &c : empty) OrvaTest::expectError(c.get, iException::ProgrammerError, c.message);

  Viewport none;
  dialog.updateStretch(none.view.get());
  Histogram h = ramp(0, 10, 11);
  dialog.updateHistogram(h);
  dialog.updateHistograms(h, h, h);
  EXPECT_EQ(0, dialog.layout()->count());

  Stretch s;
  dialog.enableGrayMode(s, h);
  for (int i = 1; i < 4; i++) {
    OrvaTest::expectError(empty[i].get, iException::ProgrammerError, empty[i].message);
  }
  dialog.enableRgbMode(s, h, s, h, s, h);
  OrvaTest::expectError(empty[0].get, iException::ProgrammerError, empty[0].message);
}


TEST_F(AdvancedStretchDialogTest, GrayModeDrivenAsTheStretchToolDoes) {
  Viewport viewport;
  viewport.view->stretchGray(pairs({{20, 0}, {200, 255}}));
  Holder holder(viewport);
  AdvancedStretchDialog *dialog = holder.dialog;

  holder.showDialog();
  EXPECT_TRUE(dialog->p_enabled);
  ASSERT_EQ(1, bands(dialog).size());
  AdvancedStretch *gray = bands(dialog)[0];
  EXPECT_EQ("Visible Gray Hist", plotTitle(gray));
  EXPECT_EQ("Linear", types(gray)->currentText());
  QStringList items;
  for (int i = 0; i < types(gray)->count(); i++) {
    items << types(gray)->itemText(i);
    EXPECT_EQ(i, types(gray)->itemData(i).toInt());
  }
  EXPECT_EQ((QStringList{"Linear", "Sawtooth", "Binary", "Manual"}), items);
  EXPECT_EQ(pairs({{20, 0}, {200, 255}}).Text(), dialog->getGrayStretch().Text());
  dialog->resize(420, 720);
  QApplication::processEvents();
  GuiTest::screenshot(dialog, "advanced-stretch-gray-linear");

  // An edit in the shown editor reaches the viewport through the getters.
  QLineEdit *endEdit = child<QLineEdit>(page(gray, 0), 1);
  endEdit->selectAll();
  QTest::keyClicks(endEdit, "150");
  EXPECT_EQ(pairs({{20, 0}, {150, 255}}).Text(), viewport.view->grayStretch().Text());

  // A new stretch of the viewport goes to the shown editor; new visible
  // pixels go to all four.
  viewport.view->stretchGray(pairs({{30, 0}, {90, 255}}));
  dialog->updateStretch(viewport.view.get());
  EXPECT_EQ(pairs({{30, 0}, {90, 255}}).Text(), dialog->getGrayStretch().Text());
  Histogram visible = ramp(10, 60, 51);
  dialog->updateHistogram(visible);
  for (int i = 0; i < 4; i++) {
    HistogramWidget *plot = child<HistogramWidget>(page(gray, i));
    EXPECT_DOUBLE_EQ(9.0, plot->axisScaleDiv(QwtPlot::xBottom).lowerBound()) << "page " << i;
  }
  // The linear editor keeps its pairs and moves its sliders to the new range.
  EXPECT_EQ(pairs({{30, 0}, {90, 255}}).Text(), dialog->getGrayStretch().Text());
  EXPECT_EQ(400, child<QSlider>(page(gray, 0), 0)->value());

  dialog->hide();
  EXPECT_FALSE(dialog->p_enabled);
}


TEST_F(AdvancedStretchDialogTest, ColourModeDrivenAsTheStretchToolDoes) {
  Viewport viewport(true);
  viewport.view->stretchRed(pairs({{10, 0}, {90, 255}}));
  viewport.view->stretchGreen(pairs({{60, 0}, {140, 255}}));
  viewport.view->stretchBlue(pairs({{110, 0}, {190, 255}}));
  Holder holder(viewport);
  AdvancedStretchDialog *dialog = holder.dialog;
  holder.showDialog();
  dialog->resize(1200, 700);
  ASSERT_TRUE(dialog->isRgbMode());
  QList<AdvancedStretch *> list = bands(dialog);
  ASSERT_EQ(3, list.size());
  EXPECT_EQ("Visible Red Hist", plotTitle(list[0]));
  EXPECT_EQ("Visible Green Hist", plotTitle(list[1]));
  EXPECT_EQ("Visible Blue Hist", plotTitle(list[2]));
  QApplication::processEvents();
  EXPECT_LT(list[0]->x(), list[1]->x());
  EXPECT_LT(list[1]->x(), list[2]->x());
  EXPECT_EQ(viewport.view->redStretch().Text(), dialog->getRedStretch().Text());
  EXPECT_EQ(viewport.view->greenStretch().Text(), dialog->getGrnStretch().Text());
  EXPECT_EQ(viewport.view->blueStretch().Text(), dialog->getBluStretch().Text());

  // Each band's edit is relayed once; the holder reads all three back.
  int before = holder.changes;
  child<QLineEdit>(page(list[1], 0), 0)->setText("70");
  EXPECT_EQ(before + 1, holder.changes);
  EXPECT_EQ(pairs({{70, 0}, {140, 255}}).Text(), viewport.view->greenStretch().Text());

  // Stretches and histograms of all three bands together; gray updates do nothing.
  Stretch red = pairs({{5, 0}, {50, 255}}), grn = pairs({{55, 0}, {100, 255}}),
          blu = pairs({{105, 0}, {150, 255}});
  dialog->updateForRGBMode(red, holder.redHist, grn, holder.grnHist, blu, holder.bluHist);
  EXPECT_EQ(red.Text(), dialog->getRedStretch().Text());
  EXPECT_EQ(blu.Text(), dialog->getBluStretch().Text());
  dialog->updateHistogram(ramp(0, 1000, 11));
  Histogram wide = ramp(0, 1000, 1001);
  dialog->updateHistograms(wide, holder.grnHist, holder.bluHist);
  EXPECT_DOUBLE_EQ(-1.0, child<HistogramWidget>(page(list[0], 3))->axisScaleDiv(QwtPlot::xBottom)
                             .lowerBound());
  EXPECT_DOUBLE_EQ(49.0, child<HistogramWidget>(page(list[1], 3))->axisScaleDiv(QwtPlot::xBottom)
                             .lowerBound());
  GuiTest::screenshot(dialog, "advanced-stretch-colour");

  // Showing and hiding each emit once; hidden, the holder clears the flag.
  int refreshes = holder.refreshes;
  dialog->hide();
  dialog->show();
  EXPECT_EQ(refreshes + 2, holder.refreshes);
}


TEST_F(AdvancedStretchDialogTest, ModeChangesRebuildTheBandEditors) {
  QWidget parent;
  AdvancedStretchDialog dialog(&parent);
  QSignalSpy relayed(&dialog, SIGNAL(stretchChanged()));
  Histogram h = ramp(0, 255, 256);
  Stretch s = pairs({{20, 0}, {200, 255}});
  dialog.enableGrayMode(s, h);
  types(bands(&dialog)[0])->setCurrentIndex(2);
  EXPECT_EQ("Binary", types(bands(&dialog)[0])->currentText());

  dialog.enableGrayMode(s, h);
  ASSERT_EQ(1, bands(&dialog).size());
  EXPECT_EQ("Linear", types(bands(&dialog)[0])->currentText());

  dialog.enableRgbMode(s, h, s, h, s, h);
  EXPECT_TRUE(dialog.isRgbMode());
  EXPECT_EQ(3, bands(&dialog).size());
  dialog.enableGrayMode(s, h);
  EXPECT_FALSE(dialog.isRgbMode());
  ASSERT_EQ(1, bands(&dialog).size());
  EXPECT_EQ(1, dialog.findChildren<AdvancedStretch *>().size()) << "the old band editors are gone";

  // Only the band editor that exists relays, once per change.
  relayed.clear();
  child<QLineEdit>(page(bands(&dialog)[0], 0), 0)->setText("30");
  EXPECT_EQ(1, relayed.count());

  // Emptying the dialog by hand leaves no band editor in either mode.
  for (bool rgb : {false, true}) {
    if (rgb) dialog.enableRgbMode(s, h, s, h, s, h);
    else dialog.enableGrayMode(s, h);
    dialog.destroyCurrentStretches();
    EXPECT_EQ(0, dialog.layout()->count());
    EXPECT_TRUE(dialog.findChildren<AdvancedStretch *>().isEmpty());
    EXPECT_FALSE(dialog.isRgbMode());
    OrvaTest::expectError([&] { dialog.getGrayStretch(); }, iException::ProgrammerError,
                          "Gray mode not enabled, cannot get gray stretch");
    OrvaTest::expectError([&] { dialog.getRedStretch(); }, iException::ProgrammerError,
                          "RGB mode not enabled, cannot get red stretch");
  }
}


TEST_F(AdvancedStretchDialogTest, ChoosingATypeShowsItsEditorAndItsStretch) {
  Histogram h = ramp(0, 255, 256);
  Stretch s = pairs({{20, 0}, {200, 255}});
  AdvancedStretch band(h, s, "Gray", Qt::gray);
  band.show();
  QSignalSpy changed(&band, SIGNAL(stretchChanged()));
  std::string seen;
  QObject::connect(&band, &AdvancedStretch::stretchChanged, [&] { seen = band.getStretch().Text(); });
  std::string binary = static_cast<StretchType *>(page(&band, 2))->getStretch().Text();
  ASSERT_NE(s.Text(), binary);

  // "Binary" picked with the keyboard.
  QComboBox *combo = types(&band);
  combo->setFocus();
  QTest::keyClick(combo, Qt::Key_Down);
  QTest::keyClick(combo, Qt::Key_Down);
  EXPECT_EQ("Binary", combo->currentText());
  EXPECT_EQ(2, changed.count());
  EXPECT_EQ(binary, seen) << "the receiver reads the newly chosen editor";
  EXPECT_EQ(2, child<QStackedWidget>(&band)->currentIndex());
  band.resize(420, 720);
  QApplication::processEvents();
  GuiTest::screenshot(&band, "advanced-stretch-binary");

  // A stretch given goes to the shown editor only.
  combo->setCurrentIndex(1);
  std::string linearBefore = static_cast<StretchType *>(page(&band, 0))->getStretch().Text();
  band.setStretch(pairs({{0, 0}, {40, 255}, {80, 0}, {120, 255}}));
  // Its second output is above 127, so the offset is the third input.
  EXPECT_EQ("80", child<QLineEdit>(page(&band, 1), 0)->text());
  EXPECT_EQ("40", child<QLineEdit>(page(&band, 1), 1)->text());
  EXPECT_EQ(linearBefore, static_cast<StretchType *>(page(&band, 0))->getStretch().Text());
  changed.clear();
  combo->setCurrentIndex(0);
  EXPECT_EQ(1, changed.count());
  EXPECT_EQ(linearBefore, band.getStretch().Text());
}


TEST_F(AdvancedStretchDialogTest, OpensTitledOnScreenAndLargeEnoughForItsPlots) {
  for (bool colour : {false, true}) {
    SCOPED_TRACE(colour ? "colour" : "gray");
    Viewport viewport(colour);
    Holder holder(viewport);
    holder.parent.setWindowTitle("pixscope");
    AdvancedStretchDialog *dialog = holder.dialog;
    holder.showDialog();
    QApplication::processEvents();
    ASSERT_EQ(colour ? 3 : 1, bands(dialog).size());

    EXPECT_EQ("pixscope", dialog->windowTitle());
    QRect screen = dialog->screen()->availableGeometry();
    // The dialog takes the size its content asks for, as far as the screen allows, and lies
    // on the screen (wholly, when its smallest size fits).
    QSize room = screen.size() - (dialog->frameGeometry().size() - dialog->size());
    QSize expected = dialog->sizeHint().boundedTo(room).expandedTo(dialog->minimumSizeHint());
    EXPECT_EQ(expected.width(), dialog->width());
    EXPECT_EQ(expected.height(), dialog->height());
    QRect frame = dialog->frameGeometry();
    EXPECT_EQ(frame.topLeft(), screen.intersected(frame).topLeft());
    if (expected.width() <= room.width()) {
      EXPECT_TRUE(screen.contains(frame));
    }
    // At the size it opens with on a screen with room for it, every shown plot has room for
    // its axis titles and tick labels (this screen is 800 x 600).
    dialog->resize(dialog->sizeHint());
    QApplication::processEvents();
    {
      for (AdvancedStretch *band : bands(dialog)) {
        QWidget *page = child<QStackedWidget>(band)->currentWidget();
        HistogramWidget *plot = page->findChild<HistogramWidget *>();
        ASSERT_TRUE(plot);
        EXPECT_GE(plot->width(), plot->minimumSizeHint().width());
        EXPECT_GE(plot->height(), plot->minimumSizeHint().height());
      }
    }
    dialog->hide();
  }
}


TEST_F(AdvancedStretchDialogTest, PlotsShowWholeAxisTitlesAndFrequenciesFromZero) {
  Viewport viewport(true);
  Holder holder(viewport);
  AdvancedStretchDialog *dialog = holder.dialog;
  holder.showDialog();
  ASSERT_TRUE(dialog->isRgbMode());
  QApplication::processEvents();
  QList<AdvancedStretch *> list = bands(dialog);
  ASSERT_EQ(3, list.size());
  // The three plots side by side are wider than the test screen: the plots get less than
  // they ask for.
  for (AdvancedStretch *band : list) {
    HistogramWidget *plot = child<HistogramWidget>(page(band, 0));
    EXPECT_LT(plot->width(), plot->sizeHint().width());
  }
  auto check = [&](char const *when) {
    SCOPED_TRACE(when);
    for (AdvancedStretch *band : list) {
      HistogramWidget *plot = child<HistogramWidget>(page(band, 0));
      SCOPED_TRACE(plot->title().text().toStdString());
      EXPECT_EQ(PlotTest::cutTitles(plot), std::vector<std::string>());
      // Equal bars (a uniform histogram) stand on an axis that starts at 0.
      EXPECT_EQ(0.0, plot->axisScaleDiv(QwtPlot::yLeft).lowerBound());
      EXPECT_EQ(100.0, plot->axisScaleDiv(QwtPlot::yLeft).upperBound());
    }
  };
  check("as opened");
  GuiTest::screenshot(dialog, "advanced-stretch-colour-on-the-screen");

  // At their narrowest the titles wrap, still whole; wide enough, each is one line.
  dialog->resize(dialog->minimumWidth(), dialog->height());
  QApplication::processEvents();
  check("narrowest");
  for (AdvancedStretch *band : list) {
    HistogramWidget *plot = child<HistogramWidget>(page(band, 0));
    plot->resize(plot->sizeHint());
    for (int axis : {QwtPlot::yLeft, QwtPlot::yRight, QwtPlot::xBottom}) {
      QwtScaleWidget *scale = plot->axisWidget(axis);
      plot->updateLayout();
      int length = (axis == QwtPlot::xBottom ? scale->width() : scale->height()) -
                   scale->startBorderDist() - scale->endBorderDist();
      EXPECT_LE(scale->title().textSize(scale->font()).width(), length);
    }
  }
}


namespace {
  //! The axis titles not drawn whole in the shown plots of the dialog.
  std::vector<std::string> titlesNotDrawnWhole(AdvancedStretchDialog *dialog) {
    std::vector<std::string> cut;
    for (int i = 0; i < dialog->layout()->count(); i++) {
      QWidget *band = dialog->layout()->itemAt(i)->widget();
      for (HistogramWidget *plot : band->findChildren<HistogramWidget *>()) {
        if (!plot->isVisible()) continue;
        for (std::string const &title : PlotTest::titlesNotDrawnWhole(plot)) {
          cut.push_back(plot->title().text().toStdString() + ", " + title);
        }
      }
    }
    return cut;
  }

  /**
   * The titles of the colour dialog's plots not drawn whole: as it opens, narrowed until
   * the green plot's bottom axis is as short as its title on one line, and at its
   * narrowest.
   */
  std::vector<std::string> titlesNotDrawnWholeInTheColourDialog() {
    Viewport viewport(true);
    Holder holder(viewport);
    holder.showDialog();
    QApplication::processEvents();
    std::vector<std::string> cut;
    auto check = [&](std::string const &when) {
      for (std::string const &title : titlesNotDrawnWhole(holder.dialog)) {
        cut.push_back(when + ": " + title);
      }
    };
    check("as opened");
    QWidget *greenBand = holder.dialog->layout()->itemAt(1)->widget();
    HistogramWidget *green = child<HistogramWidget>(child<QStackedWidget>(greenBand)->widget(0));
    PlotTest::fitAxisToTitle(green, QwtPlot::xBottom);
    check("shortest green bottom axis");
    holder.dialog->resize(holder.dialog->minimumWidth(), holder.dialog->height());
    QApplication::processEvents();
    check("narrowest");
    holder.dialog->hide();
    return cut;
  }
}


TEST_F(AdvancedStretchDialogTest, AxisTitlesAreDrawnWhole) {
  // Whatever the application's font beside the axes' own.
  EXPECT_EQ(titlesNotDrawnWholeInTheColourDialog(), std::vector<std::string>());
  PlotTest::SmallerApplicationFont font;
  EXPECT_EQ(titlesNotDrawnWholeInTheColourDialog(), std::vector<std::string>());
}


// Run on a real X display by AxisTitlesAreDrawnWholeOnAnXDisplay.
TEST_F(AdvancedStretchDialogTest, AxisTitlesOnAnXDisplayChild) {
  if (!std::getenv("ORVA_STRETCH_X_CHILD")) {
    GTEST_SKIP() << "run by AxisTitlesAreDrawnWholeOnAnXDisplay";
  }
  EXPECT_EQ(titlesNotDrawnWholeInTheColourDialog(), std::vector<std::string>());
}

TEST_F(AdvancedStretchDialogTest, AxisTitlesAreDrawnWholeOnAnXDisplay) {
  if (std::getenv("ORVA_STRETCH_X_CHILD")) GTEST_SKIP() << "the child itself";
  XTest::XvfbDisplay server;
  ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
  EXPECT_EQ(server.runTest("AdvancedStretchDialogTest.AxisTitlesOnAnXDisplayChild",
                           "ORVA_STRETCH_X_CHILD"), 0);
}
