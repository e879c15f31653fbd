#ifndef NavigationToolTestSupport_h
#define NavigationToolTestSupport_h
// Helpers of the navigation tools' tests: a viewer main window in a fresh
// home with the rubber band attached, generated cubes opened in sub-windows
// whose drawing area has an exact size, and a catcher that answers every
// message box opening meanwhile (however many follow one another) and
// records what each showed.

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPoint>
#include <QPointF>
#include <QPointer>
#include <QRect>
#include <QScrollBar>
#include <QTimer>

#include "Cube.h"
#include "GuiTestSupport.h"
#include "iException.h"
#include "MdiCubeViewport.h"
#include "OrvaTestSupport.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
#include "RubberBandTool.h"
#include "SettingsTestSupport.h"
#include "ViewerShellTestSupport.h"
#include "ViewportMainWindow.h"
#include "Workspace.h"

namespace NavTest {

  /**
   * A rectangle dragged at a zoom between two cube positions (sample, line)
   * whose fractions within their pixels fall on either side of the centre.
   */
  struct FractionalDrag {
    double scale;
    QPointF from, to;
  };

  /**
   * Drags over the pixels first to last (whole cube pixels) at several
   * zooms, the press and the release each off its pixel's centre toward
   * either side, in both drag directions; among them the release's fraction
   * smaller than the press's, and the other way round.
   */
  inline std::vector<FractionalDrag> fractionalDrags(QPoint first, QPoint last) {
    struct Offsets {
      double press, release;
    } offsets[] = {{0.0, -0.35}, {0.3, -0.3}, {-0.3, 0.3}, {0.45, -0.05}, {-0.4, -0.1},
                   {0.2, 0.4}};
    std::vector<FractionalDrag> drags;
    for (double scale : {0.6, 1.0, 1.5, 2.0, 3.0, 4.7}) {
      for (Offsets const &o : offsets) {
        QPointF from(first.x() + o.press, first.y() + o.press);
        QPointF to(last.x() + o.release, last.y() + o.release);
        drags.push_back({scale, from, to});
        drags.push_back({scale, to, from});
      }
    }
    return drags;
  }

  /**
   * The cube pixels, edges inclusive (x samples, y lines), from the pixel one
   * viewport position's cube position rounds to through the other's.
   */
  inline QRect roundedCorners(Orva::MdiCubeViewport *vp, QPoint a, QPoint b) {
    double s1, l1, s2, l2;
    vp->viewportToCube(a.x(), a.y(), s1, l1);
    vp->viewportToCube(b.x(), b.y(), s2, l2);
    int samples[] = {(int) std::floor(s1 + 0.5), (int) std::floor(s2 + 0.5)};
    int lines[] = {(int) std::floor(l1 + 0.5), (int) std::floor(l2 + 0.5)};
    return QRect(QPoint(std::min(samples[0], samples[1]), std::min(lines[0], lines[1])),
                 QPoint(std::max(samples[0], samples[1]), std::max(lines[0], lines[1])));
  }

  //! Closes every message box that opens while it lives, recording title and text.
  class BoxCatcher {
    public:
      struct Box {
        QString title;
        QString text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
      };

      BoxCatcher() : m_timer(new QTimer) {
        QObject::connect(m_timer.get(), &QTimer::timeout, [this] {
          QWidget *modal = QApplication::activeModalWidget();
          QMessageBox *box = qobject_cast<QMessageBox *>(modal);
          if (!box || !box->isVisible() || box == m_last) return;
          m_last = box;
          boxes.push_back({box->windowTitle(), box->text(), box->icon()});
          if (!box->buttons().isEmpty()) box->buttons().first()->click();
          else box->close();
        });
        m_timer->start(2);
      }
      ~BoxCatcher() { m_timer->stop(); }

      std::vector<Box> boxes;

    private:
      std::unique_ptr<QTimer> m_timer;
      QPointer<QMessageBox> m_last;  //!< Null once closed: the next box may reuse its address.
  };

  //! A 1-based gradient of sample, line and band, distinct per band.
  inline double value(int s, int l, int b) {
    return s + 2 * l + 50 * b;
  }

  /**
   * Writes a cube of the size; with keywords of the given names and values
   * in its BandBin group when any are given.
   */
  inline std::string cube(const std::string &path, int ns, int nl, int nb,
                          std::vector<std::pair<std::string, std::vector<std::string> > >
                            bandBin = {}) {
    OrvaTest::makeBsqCube(path, ns, nl, nb, value);
    if (!bandBin.empty()) {
      Orva::Cube edit;
      edit.open(path, "rw");
      Orva::PvlGroup group("BandBin");
      for (auto &k : bandBin) {
        Orva::PvlKeyword keyword(k.first);
        for (auto &v : k.second) keyword.AddValue(v);
        group.AddKeyword(keyword);
      }
      edit.getLabel()->FindObject("OrvaCube").AddGroup(group);
      edit.close();
    }
    return path;
  }

  //! A viewer window with the rubber band, in a home folder of its own.
  class ViewerFixture : public ::testing::Test {
    protected:
      void SetUp() override {
        GuiTest::application();
        GuiTest::setDataArea();
        Orva::iException::Clear();
        Orva::RubberBandTool::disable();
        window.reset(new Orva::ViewportMainWindow("nav"));
        window->resize(1300, 900);
      }

      void TearDown() override {
        window.reset();
        Orva::RubberBandTool::disable();
        Orva::iException::Clear();
      }

      //! Attaches the rubber band and shows the window, after the tools are attached.
      void show() {
        Orva::RubberBandTool::getInstance()->addTo(window->workspace());
        window->show();
        QApplication::setActiveWindow(window.get());
        QCoreApplication::processEvents();
      }

      /**
       * Opens the cube in a sub-window whose drawing area is width by
       * height, at scale 1 around its middle, and waits until it is drawn.
       */
      Orva::MdiCubeViewport *open(const std::string &path, int width = 400, int height = 400) {
        cubes.emplace_back(new Orva::Cube);
        cubes.back()->open(path, "r");
        Orva::MdiCubeViewport *vp = window->workspace()->addCubeViewport(cubes.back().get());
        QMdiSubWindow *sub = window->workspace()->subWindowList(QMdiArea::CreationOrder).last();
        sizeDisplay(vp, sub, width, height);
        vp->setScale(1.0, vp->cubeSamples() / 2.0, vp->cubeLines() / 2.0);
        EXPECT_TRUE(ShellTest::loaded(vp));
        return vp;
      }

      //! Resizes the sub-window until the viewport's drawing area is width by height.
      static void sizeDisplay(Orva::MdiCubeViewport *vp, QMdiSubWindow *sub, int width,
                              int height) {
        for (int i = 0; i < 4; i++) {
          QCoreApplication::processEvents();
          QSize have = vp->viewport()->size();
          if (have == QSize(width, height)) break;
          sub->resize(sub->width() + width - have.width(), sub->height() + height - have.height());
        }
        QCoreApplication::processEvents();
      }

      QMdiSubWindow *subWindowOf(Orva::MdiCubeViewport *vp) {
        for (QMdiSubWindow *sub : window->workspace()->subWindowList()) {
          if (Orva::Workspace::viewportOf(sub) == vp) return sub;
        }
        return nullptr;
      }

      void activate(Orva::MdiCubeViewport *vp) {
        window->workspace()->setActiveSubWindow(subWindowOf(vp));
        QCoreApplication::processEvents();
      }

      //! The cube point at the middle of the drawing area.
      static QPointF middle(Orva::MdiCubeViewport *vp) {
        double s, l;
        vp->viewportToCube(vp->viewport()->width() / 2, vp->viewport()->height() / 2, s, l);
        return QPointF(s, l);
      }

      //! The cube point under a display pixel.
      static QPointF under(Orva::MdiCubeViewport *vp, int x, int y) {
        double s, l;
        vp->viewportToCube(x, y, s, l);
        return QPointF(s, l);
      }

      SettingsTest::FreshHome home;
      OrvaTest::TempDir dir;
      std::vector<std::unique_ptr<Orva::Cube> > cubes;
      std::unique_ptr<Orva::ViewportMainWindow> window;
  };
}

#endif
