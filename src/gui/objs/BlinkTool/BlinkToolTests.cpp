// The blink comparator in a viewer window: the action and its enablement,
// the list of viewports with their link icons and toggling, stepping with
// none, one and all viewports linked and after rebuilds, timed blinking and
// a change of delay, the drawing of the current image centred and cropped
// (checked pixel by pixel against a numpy crop of the viewport's picture),
// and the settings file read with configparser and restored.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QAction>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QListWidget>
#include <QMenu>
#include <QSettings>
#include <QToolBar>
#include <QTimer>
#include <QToolButton>

#include "BlinkTool.h"
#include "NavigationToolTestSupport.h"
#include "ViewportTestSupport.h"

using namespace Orva;
using namespace ShellTest;

namespace {

  class BlinkToolTest : public NavTest::ViewerFixture {
    protected:
      void SetUp() override {
        NavTest::ViewerFixture::SetUp();
        attach();
      }

      void attach() {
        blink = new BlinkTool(window.get());
        blink->addTo(window.get());
        show();
      }

      std::vector<MdiCubeViewport *> openSeveral(int n) {
        std::vector<MdiCubeViewport *> views;
        for (int i = 0; i < n; i++) {
          views.push_back(open(NavTest::cube(dir.file("b" + std::to_string(i) + ".cub"),
                                             120 + 10 * i, 90, 1), 200, 150));
        }
        return views;
      }

      void call(const char *slot) { QMetaObject::invokeMethod(blink, slot); }
      int row() const { return blink->list()->currentRow(); }

      BlinkTool *blink = nullptr;
  };
}


TEST_F(BlinkToolTest, ActionListAndLinks) {
  QAction *action = blink->blinkAction();
  EXPECT_EQ(action->text(), "&Blink ...");
  EXPECT_EQ(action->shortcut(), QKeySequence(Qt::Key_K));
  EXPECT_EQ(action->toolTip(), "Blink");
  EXPECT_TRUE(window->getMenu("&Options")->actions().contains(action));
  EXPECT_TRUE(window->permanentToolBar()->actions().contains(action));
  EXPECT_EQ(blink->dialog()->windowTitle(), "Blink Comparator");
  EXPECT_FALSE(blink->dialog()->isVisible());
  EXPECT_EQ(blink->delaySpinBox()->toolTip(), "iTime Delay");
  EXPECT_EQ(blink->delaySpinBox()->whatsThis(),
            "<b>Function:</b> Change automatic blink rate between 0.1 and 5 seconds");
  QStringList tips;
  for (QToolButton *b : blink->dialog()->findChildren<QToolButton *>()) tips << b->toolTip();
  EXPECT_EQ(tips, QStringList({"Previous", "Stop", "Start", "Next"}));

  EXPECT_FALSE(action->isEnabled());
  std::vector<MdiCubeViewport *> views = openSeveral(1);
  EXPECT_FALSE(action->isEnabled());
  views.push_back(open(NavTest::cube(dir.file("second.cub"), 80, 60, 1), 200, 150));
  EXPECT_TRUE(action->isEnabled());
  action->trigger();
  EXPECT_TRUE(blink->dialog()->isVisible());

  // One row per viewport, titled by its sub-window, with its link icon.
  ASSERT_EQ(blink->list()->count(), 2);
  for (int i = 0; i < 2; i++) {
    EXPECT_EQ(blink->list()->item(i)->text(), views[i]->parentWidget()->windowTitle());
  }
  QListWidgetItem *first = blink->list()->item(0);
  QImage unlinkedIcon = first->icon().pixmap(16, 16).toImage();
  emit blink->list()->itemActivated(first);
  EXPECT_TRUE(views[0]->isLinked());
  EXPECT_EQ(blink->list()->count(), 2);
  QImage linkedIcon = blink->list()->item(0)->icon().pixmap(16, 16).toImage();
  EXPECT_NE(linkedIcon, unlinkedIcon);
  EXPECT_EQ(blink->list()->item(1)->icon().pixmap(16, 16).toImage(), unlinkedIcon);
  emit blink->list()->itemActivated(blink->list()->item(0));
  EXPECT_FALSE(views[0]->isLinked());
  EXPECT_EQ(blink->list()->item(0)->icon().pixmap(16, 16).toImage(), unlinkedIcon);

  // A caption change rebuilds the list once, with the new title.
  views[1]->setScale(2.0);
  EXPECT_EQ(blink->list()->item(1)->text(), views[1]->parentWidget()->windowTitle());
  EXPECT_EQ(blink->list()->count(), 2);
}

TEST_F(BlinkToolTest, SteppingThroughTheLinkedRows) {
  std::vector<MdiCubeViewport *> views = openSeveral(4);
  struct Case {
    const char *name;
    std::vector<int> linked;
    std::vector<int> forward;   // rows after each Next from no current row
    std::vector<int> backward;  // rows after each Previous from no current row
  };
  std::vector<Case> cases = {
    {"none", {}, {-1, -1}, {-1, -1}},
    {"one", {2}, {2, 2, 2}, {2, 2}},
    {"two", {1, 3}, {1, 3, 1}, {3, 1, 3}},
    {"all", {0, 1, 2, 3}, {0, 1, 2, 3, 0}, {3, 2, 1, 0, 3}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    for (int i = 0; i < 4; i++) {
      bool on = std::find(c.linked.begin(), c.linked.end(), i) != c.linked.end();
      views[i]->setLinked(on);
    }
    blink->updateTool();  // a rebuild leaves no current row
    ASSERT_EQ(row(), -1);
    for (int expected : c.forward) {
      call("advance");
      EXPECT_EQ(row(), expected);
    }
    blink->updateTool();
    ASSERT_EQ(row(), -1);
    for (int expected : c.backward) {
      call("reverse");
      EXPECT_EQ(row(), expected);
    }
  }
}

TEST_F(BlinkToolTest, TimedBlinkingAndRebuilds) {
  std::vector<MdiCubeViewport *> views = openSeveral(3);
  views[0]->setLinked(true);
  views[2]->setLinked(true);
  blink->delaySpinBox()->setValue(0.1);

  call("start");
  EXPECT_TRUE(blink->timerOn());
  // Each shot steps to the next linked row and arms the next one.
  ASSERT_TRUE(ViewportTest::waitUntil([this] { return row() == 0; }));
  ASSERT_TRUE(ViewportTest::waitUntil([this] { return row() == 2; }));
  EXPECT_TRUE(blink->timerOn());

  // A rebuild during blinking drops the current row; blinking goes on from row 0.
  views[1]->setLinked(true);
  EXPECT_EQ(row(), -1);
  ASSERT_TRUE(ViewportTest::waitUntil([this] { return row() == 0; }));

  // A manual step stops it; a shot arriving afterwards does nothing.
  call("advance");
  EXPECT_EQ(row(), 1);
  EXPECT_FALSE(blink->timerOn());
  call("timeout");
  EXPECT_EQ(row(), 1);
  call("stop");

  // The shot is bound to the tool: one armed before the tool goes fires into nothing.
  call("start");
  delete blink;
  blink = nullptr;
  bool later = false;
  QTimer::singleShot(250, [&later] { later = true; });
  ASSERT_TRUE(ViewportTest::waitUntil([&later] { return later; }));

  // With no viewport linked every shot scans, finds none and re-arms.
  attach();
  for (MdiCubeViewport *vp : views) vp->setLinked(false);
  blink->updateTool();
  call("start");
  call("timeout");
  EXPECT_EQ(row(), -1);
  EXPECT_TRUE(blink->timerOn());
  call("reverse");
  EXPECT_FALSE(blink->timerOn());
  EXPECT_EQ(row(), -1);
}

TEST_F(BlinkToolTest, DrawsTheImageCentredAndCropped) {
  // Pictures smaller and larger than the 492 x 492 area, of odd sizes.
  struct Case {
    int width, height;
  };
  MdiCubeViewport *small = open(NavTest::cube(dir.file("s.cub"), 300, 200, 1), 301, 197);
  MdiCubeViewport *large = open(NavTest::cube(dir.file("l.cub"), 1000, 700, 1), 601, 555);
  MdiCubeViewport *mixed = open(NavTest::cube(dir.file("m.cub"), 1000, 700, 1), 623, 211);
  small->setScale(1.0, 150.0, 100.0);
  large->setScale(1.0, 500.0, 350.0);
  mixed->setScale(0.7, 500.0, 350.0);
  for (MdiCubeViewport *vp : {small, large, mixed}) {
    vp->setLinked(true);
    ASSERT_TRUE(loaded(vp));
  }
  blink->blinkAction()->trigger();
  blink->dialog()->resize(492, 700);
  QCoreApplication::processEvents();
  QWidget *area = blink->displayArea();

  int n = 0;
  // Showing the dialog may make a row current; each step draws the viewport of its row.
  std::vector<MdiCubeViewport *> views = *window->workspace()->cubeViewportList();
  for (int step = 0; step < 3; step++) {
    call("advance");
    QCoreApplication::processEvents();
    ASSERT_GE(row(), 0);
    MdiCubeViewport *vp = views[row()];
    SCOPED_TRACE(std::to_string(vp->pixmap().width()) + "x" + std::to_string(vp->pixmap().height()));
    std::string picture = dir.file("picture" + std::to_string(n) + ".ppm");
    std::string shown = dir.file("shown" + std::to_string(n++) + ".ppm");
    ASSERT_TRUE(vp->pixmap().toImage().convertToFormat(QImage::Format_RGB32).save(
      QString::fromStdString(picture), "PPM"));
    ASSERT_TRUE(area->grab().toImage().convertToFormat(QImage::Format_RGB32).save(
      QString::fromStdString(shown), "PPM"));
    if (vp == small) GuiTest::screenshot(blink->dialog(), "blink-comparator-small-image");
    std::string verdict = OrvaTest::python(
      "import numpy as np\n"
      "def ppm(p):\n"
      "    magic, size, depth, pixels = open(p, 'rb').read().split(b'\\n', 3)\n"
      "    w, h = map(int, size.split())\n"
      "    return np.frombuffer(pixels[:w * h * 3], np.uint8).reshape(h, w, 3)\n"
      "pic = ppm('" + picture + "')\n"
      "out = ppm('" + shown + "')\n"
      "H, W = out.shape[:2]\n"
      "h, w = pic.shape[:2]\n"
      "sx, tx = ((w - W) // 2, 0) if w >= W else (0, (W - w) // 2)\n"
      "sy, ty = ((h - H) // 2, 0) if h >= H else (0, (H - h) // 2)\n"
      "cw, ch = min(w - sx, W - tx), min(h - sy, H - ty)\n"
      "inner = out[ty:ty + ch, tx:tx + cw]\n"
      "expect = pic[sy:sy + ch, sx:sx + cw]\n"
      "mask = np.ones((H, W), bool)\n"
      "mask[ty:ty + ch, tx:tx + cw] = False\n"
      "border = out[mask]\n"
      "same_border = len(border) == 0 or (border == border[0]).all()\n"
      "print('ok' if (inner == expect).all() and same_border else\n"
      "      'differ %d border %s' % ((inner != expect).any(axis=2).sum(), same_border))\n");
    EXPECT_EQ(verdict, "ok\n");
  }

  // With no current row the area keeps the picture drawn last.
  QImage before = area->grab().toImage();
  blink->updateTool();
  ASSERT_EQ(row(), -1);
  area->repaint();
  EXPECT_EQ(area->grab().toImage(), before);
}

TEST_F(BlinkToolTest, SettingsRoundTrip) {
  openSeveral(2);
  std::string file = home.config("pixscope", "Blink Comparator");
  EXPECT_DOUBLE_EQ(blink->delaySpinBox()->value(), 0.5);
  blink->blinkAction()->trigger();
  blink->delaySpinBox()->setValue(2.5);
  blink->dialog()->resize(610, 640);
  QCoreApplication::processEvents();
  QSize size = blink->dialog()->size();
  blink->dialog()->close();
  QCoreApplication::processEvents();
  std::map<std::string, std::string> keys = SettingsTest::keys(file);
  EXPECT_EQ(keys["rate"], "2.5");
  EXPECT_EQ(keys["size"], "@Size(" + std::to_string(size.width()) + " " +
                            std::to_string(size.height()) + ")");

  // The close box does not stop blinking.
  BlinkTool *next = new BlinkTool(window.get());
  EXPECT_DOUBLE_EQ(next->delaySpinBox()->value(), 2.5);
  EXPECT_EQ(next->dialog()->size(), size);
  QMetaObject::invokeMethod(next, "start");
  next->dialog()->show();
  next->dialog()->close();
  EXPECT_TRUE(next->timerOn());
  delete next;
}
