// The scatter plot tool in a viewer window: its pad and tool-bar buttons,
// one configuration dialog at a time, windows made from accepted dialogs
// (and the error of one that cannot be made, and no window of a cube whose
// viewport closed while the dialog was open), mouse moves and leaves over
// the viewport reaching every window, closed windows dropped, forgotten
// cubes, and red alarm points drawn on the viewports from a move over a
// plot.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>

#include <qwt_plot.h>
#include <qwt_plot_canvas.h>

#include "NavigationToolTestSupport.h"
#include "ScatterPlotConfigDialog.h"
#include "ScatterPlotData.h"
#include "ScatterPlotTestSupport.h"
#include "ScatterPlotTool.h"
#include "ScatterPlotWindow.h"
#include "Stretch.h"

using namespace Orva;

namespace {
  const int NS = 40, NL = 30;

  class ScatterToolTest : public NavTest::ViewerFixture {
    protected:
      void SetUp() override {
        NavTest::ViewerFixture::SetUp();
        tool = new ScatterPlotTool(window.get());
        tool->addTo(window.get());
        show();
      }

      void TearDown() override {
        for (ScatterPlotWindow *w : tool->windows()) delete w;
        delete tool->configDialog();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        NavTest::ViewerFixture::TearDown();
      }

      MdiCubeViewport *pair(std::string const &name) {
        std::string path = dir.file(name);
        OrvaTest::makeBsqCube(path, NS, NL, 3, ScatterTest::value);
        return open(path, 200, 160);
      }

      QPushButton *newPlotButton() {
        for (QPushButton *b : tool->toolBarWidget()->findChildren<QPushButton *>()) {
          if (b->text() == "New Scatter Plot") return b;
        }
        return nullptr;
      }

      //! Opens the dialog from the pad and creates a window of its proposal (10 x 6 bins).
      ScatterPlotWindow *createWindow() {
        tool->padAction()->trigger();
        ScatterPlotConfigDialog *d = tool->configDialog();
        EXPECT_TRUE(d);
        if (!d) return nullptr;
        d->xBinCountBox()->setValue(10);
        d->yBinCountBox()->setValue(8);
        QPointer<ScatterPlotConfigDialog> accepted = d;
        d->createButton()->click();
        EXPECT_EQ(nullptr, tool->configDialog());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(accepted.isNull());
        return tool->windows().isEmpty() ? nullptr : tool->windows().last();
      }

      static int alarmedBins(ScatterPlotWindow *w) {
        ScatterPlotData const *data = w->scatterData();
        int n = 0;
        for (int i = 0; i < data->numberOfBins(); i++) {
          QPair<int, int> xy = data->binXYIndices(i);
          double x = data->xCubeMin() + xy.first * (data->xCubeMax() - data->xCubeMin()) /
                     (data->discreteXValues().size() - 1);
          double y = data->yCubeMin() + xy.second * (data->yCubeMax() - data->yCubeMin()) /
                     (data->numberOfBins() / data->discreteXValues().size() - 1);
          n += data->value(x, y) != data->binCount(i);
        }
        return n;
      }

      static void moveOver(MdiCubeViewport *v, int s, int l) {
        int x, y;
        v->cubeToViewport(s, l, x, y);
        ShellTest::apply(v->viewport(), {ShellTest::move(x, y)});
      }

      ScatterPlotTool *tool = nullptr;
  };
}


TEST_F(ScatterToolTest, PadAndToolBarButtons) {
  QAction *pad = tool->padAction();
  ASSERT_TRUE(pad);
  EXPECT_EQ(pad, tool->toolAction());
  EXPECT_EQ("Scatter Plot", pad->toolTip());
  EXPECT_TRUE(pad->text().isEmpty() || pad->text() == "Scatter Plot");
  EXPECT_TRUE(pad->shortcut().isEmpty());
  EXPECT_EQ("<b>Function:</b>  Compare two bands of same image or of a different image.       "
            "<p><b>Shortcut:</b>nonexsistant right now</p> ", pad->whatsThis());
  EXPECT_TRUE(pad->isCheckable());
  tool->setActionChecked(true);
  EXPECT_TRUE(pad->isChecked());
  tool->setActionChecked(false);
  ASSERT_TRUE(newPlotButton());

  // The tool-bar button asks for a new plot as the pad does, once there is a viewport.
  pair("pair.cub");
  tool->padAction()->trigger();
  QPointer<ScatterPlotConfigDialog> fromPad = tool->configDialog();
  ASSERT_TRUE(fromPad);
  fromPad->reject();
  ASSERT_TRUE(newPlotButton()->isEnabled());
  newPlotButton()->click();
  ASSERT_TRUE(tool->configDialog());
  EXPECT_NE(fromPad.data(), tool->configDialog());
}


TEST_F(ScatterToolTest, OneDialogAtATimeEvenWithoutViewport) {
  tool->padAction()->trigger();
  QPointer<ScatterPlotConfigDialog> first = tool->configDialog();
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->isVisible());
  EXPECT_EQ(nullptr, first->xAxisCube());
  EXPECT_EQ(nullptr, first->parent());

  tool->padAction()->trigger();
  tool->showNewScatterPlotConfig();
  EXPECT_EQ(first, tool->configDialog());
  int dialogs = 0;
  for (QWidget *w : QApplication::topLevelWidgets()) {
    dialogs += qobject_cast<ScatterPlotConfigDialog *>(w) && w->isVisible();
  }
  EXPECT_EQ(1, dialogs);

  // Cancel deletes it; the next press makes a new one.
  first->reject();
  EXPECT_EQ(nullptr, tool->configDialog());
  EXPECT_FALSE(first->isVisible());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(first.isNull());
  EXPECT_TRUE(tool->windows().isEmpty());
  tool->showNewScatterPlotConfig();
  EXPECT_TRUE(tool->configDialog());
}


TEST_F(ScatterToolTest, AcceptedDialogsOpenWindowsThatMovesReach) {
  MdiCubeViewport *vp = pair("pair.cub");
  ScatterPlotWindow *first = createWindow();
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->isVisible());
  EXPECT_EQ(window.get(), first->parentWidget());
  EXPECT_EQ("Scatter Plot", first->windowTitle());
  EXPECT_EQ("pair Band 2 Pixel Value", first->plot()->axisTitle(QwtPlot::yLeft).text());
  ScatterPlotWindow *second = createWindow();
  ASSERT_TRUE(second);
  EXPECT_EQ(QList<ScatterPlotWindow *>({first, second}), tool->windows());
  ASSERT_TRUE(tool->isActive());

  // A move over the viewport alarms both plots; leaving clears both.
  moveOver(vp, 5, 5);
  EXPECT_GT(alarmedBins(first), 0);
  EXPECT_GT(alarmedBins(second), 0);
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(vp->viewport(), &leave);
  EXPECT_EQ(0, alarmedBins(first));
  EXPECT_EQ(0, alarmedBins(second));

  // A closed window is deleted and dropped at the next move.
  QPointer<ScatterPlotWindow> closed = first;
  first->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(closed.isNull());
  moveOver(vp, 6, 7);
  EXPECT_EQ(QList<ScatterPlotWindow *>({second}), tool->windows());
  EXPECT_GT(alarmedBins(second), 0);
}


TEST_F(ScatterToolTest, MoveOverThePlotPaintsRedPointsOnTheViewports) {
  MdiCubeViewport *vp = pair("pair.cub");
  ScatterPlotWindow *w = createWindow();
  ASSERT_TRUE(w);
  w->resize(700, 500);
  // A stretch over the DN range, so that the screenshot shows the image under the points.
  Stretch stretch;
  stretch.AddPair(0, 40);
  stretch.AddPair(9, 255);
  vp->stretchGray(stretch);
  QCoreApplication::processEvents();
  w->setAlarmViewportUnits(ScatterPlotWindow::CubeUnits);
  w->setAlarmViewportDnBoxSize(3, 2);

  QwtPlot *p = w->plot();
  QPoint at(qRound(p->transform(QwtPlot::xBottom, 4.5)), qRound(p->transform(QwtPlot::yLeft, 2.5)));
  QMouseEvent move(QEvent::MouseMove, at, p->canvas()->mapToGlobal(at), Qt::NoButton,
                   Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(p->canvas(), &move);

  // The viewport shows red exactly on numpy's pixels of the box.
  QImage shown = vp->viewport()->grab().toImage();
  std::set<std::pair<int, int>> expected = ScatterTest::numpyBoxPixels(NS, NL, 1, 2, w->plotAlarmBox());
  ASSERT_FALSE(expected.empty());
  std::set<std::pair<int, int>> red;
  for (int y = 0; y < shown.height(); y++) {
    for (int x = 0; x < shown.width(); x++) {
      if (QColor(shown.pixel(x, y)) != QColor(Qt::red)) continue;
      double s, l;
      vp->viewportToCube(x, y, s, l);
      red.insert({(int) std::floor(s + 0.5), (int) std::floor(l + 0.5)});
    }
  }
  EXPECT_EQ(expected, red);
  GuiTest::screenshot(vp->viewport(), "ScatterPlotTool-viewport-alarm");

  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(p->canvas(), &leave);
  shown = vp->viewport()->grab().toImage();
  int left = 0;
  for (int y = 0; y < shown.height(); y++) {
    for (int x = 0; x < shown.width(); x++) left += QColor(shown.pixel(x, y)) == QColor(Qt::red);
  }
  EXPECT_EQ(0, left);
}


TEST_F(ScatterToolTest, ClosingTheXViewportStopsAlarming) {
  MdiCubeViewport *xView = pair("x.cub");
  MdiCubeViewport *yView = pair("y.cub");
  activate(xView);
  tool->padAction()->trigger();
  ScatterPlotConfigDialog *d = tool->configDialog();
  ASSERT_TRUE(d);
  for (int i = 0; i < d->yCubeChooser()->count(); i++) {
    if (d->yCubeChooser()->itemData(i).value<Cube *>() == yView->cube()) {
      d->yCubeChooser()->setCurrentIndex(i);
    }
  }
  ASSERT_EQ(yView->cube(), d->yAxisCube());
  d->yBandBox()->setValue(1);
  d->createButton()->click();
  ASSERT_EQ(1, tool->windows().size());
  ScatterPlotWindow *w = tool->windows().first();
  EXPECT_TRUE(w->isYCube(yView));

  QMdiSubWindow *sub = subWindowOf(xView);
  sub->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_EQ(1u, window->workspace()->cubeViewportList()->size());
  EXPECT_FALSE(w->isYCube(yView));
  activate(yView);
  moveOver(yView, 5, 5);
  EXPECT_EQ(0, alarmedBins(w));
}


// The dialog learns of a closed viewport only at a change; Create with a
// chosen cube whose viewport (and so the cube) is gone makes no window of
// it and shows what is left to choose.
TEST_F(ScatterToolTest, CreateAfterTheChosenViewportClosedMakesNoWindowOfIt) {
  MdiCubeViewport *xView = pair("x.cub");
  MdiCubeViewport *yView = pair("y.cub");
  activate(xView);
  tool->padAction()->trigger();
  QPointer<ScatterPlotConfigDialog> d = tool->configDialog();
  ASSERT_TRUE(d);
  ASSERT_EQ(xView->cube(), d->xAxisCube());
  ASSERT_TRUE(d->createButton()->isEnabled());

  subWindowOf(xView)->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_EQ(1u, window->workspace()->cubeViewportList()->size());
  d->createButton()->click();
  EXPECT_TRUE(tool->windows().isEmpty());
  ASSERT_TRUE(d);
  EXPECT_EQ(d, tool->configDialog());
  EXPECT_EQ(1, d->xCubeChooser()->count());
  EXPECT_EQ(yView->cube(), d->xAxisCube());

  // Create again takes the choice the dialog now shows (band 1 against band 2).
  EXPECT_EQ(yView->cube(), d->yAxisCube());
  d->createButton()->click();
  ASSERT_EQ(1, tool->windows().size());
  EXPECT_TRUE(tool->windows().first()->isXCube(yView));
}


TEST_F(ScatterToolTest, WindowThatCannotBeBuiltIsReportedAndDropsTheDialog) {
  std::string flat = dir.file("flat.cub");
  OrvaTest::makeBsqCube(flat, 10, 10, 2, [](int s, int, int b) { return b == 1 ? 4.0 : s; });
  open(flat, 100, 100);
  tool->padAction()->trigger();
  QPointer<ScatterPlotConfigDialog> d = tool->configDialog();
  ASSERT_TRUE(d);
  ASSERT_TRUE(d->createButton()->isEnabled());
  ViewportTest::expectErrorText([&d] { d->createButton()->click(); },
                                "Input pairs must be in ascending order");
  iException::Clear();
  EXPECT_EQ(nullptr, tool->configDialog());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(d.isNull());
  EXPECT_TRUE(tool->windows().isEmpty());
  int windows = 0;
  for (QWidget *w : QApplication::topLevelWidgets()) {
    windows += qobject_cast<ScatterPlotWindow *>(w) && w->isVisible();
  }
  EXPECT_EQ(0, windows);
}
