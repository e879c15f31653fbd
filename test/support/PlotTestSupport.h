#ifndef PlotTestSupport_h
#define PlotTestSupport_h
// Helpers of the plot tests: answers to context menus given before they
// open, curves with given points, a shown viewport of a small cube, the
// independent reader of the curve byte forms, and axis titles that do not
// show whole.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <qwt_plot.h>
#include <qwt_scale_widget.h>
#include <qwt_text.h>

#include "Cube.h"
#include "CubeDataThreadTestSupport.h"
#include "CubePlotCurve.h"
#include "GuiTestSupport.h"
#include "OrvaTestSupport.h"
#include "ViewportTestSupport.h"

namespace PlotTest {

  /**
   * The axis titles of the plot, as laid out now, that do not show whole: a title
   * longer than its axis between the scale's ends (where the axis draws it) on one
   * line, or, for a title that wraps, with a word longer than that or more lines than
   * the axis leaves room for. One line each; empty when every title shows whole.
   */
  inline std::vector<std::string> cutTitles(QwtPlot *plot) {
    plot->updateLayout();
    std::vector<std::string> cut;
    for (int axis = 0; axis < QwtPlot::axisCnt; axis++) {
      QwtScaleWidget *scale = plot->axisWidget(axis);
      if (!plot->axisEnabled(axis) || !scale || scale->title().isEmpty()) continue;
      QwtText title = scale->title();
      QFont font = title.usedFont(scale->font());
      bool horizontal = axis == QwtPlot::xBottom || axis == QwtPlot::xTop;
      int length = (horizontal ? scale->width() : scale->height()) - scale->startBorderDist() -
                   scale->endBorderDist();
      double whole = title.textSize(font).width();
      bool fits = whole <= length;
      if (!fits && (title.renderFlags() & Qt::TextWordWrap)) {
        QFontMetricsF metrics(font);
        fits = true;
        for (QString const &word : title.text().split(' ', Qt::SkipEmptyParts)) {
          if (metrics.horizontalAdvance(word) > length) fits = false;
        }
        // The axis is as thick as the wrapped title needs.
        if (scale->titleHeightForWidth(length) > (horizontal ? scale->height() : scale->width())) {
          fits = false;
        }
      }
      if (!fits) {
        cut.push_back(title.text().toStdString() + ": " + std::to_string(whole) + " along " +
                      std::to_string(length));
      }
    }
    return cut;
  }

  //! What a context menu offered.
  struct MenuSeen {
    bool opened = false;
    QStringList entries;  //!< the texts of its entries, separators as "-"
    QStringList bold;     //!< the texts of its entries in a bold font
  };

  /**
   * Chooses the entry of that text (without "&") of the next popup menu, or
   * closes the menu when the text is empty, and records what it offered.
   * The answer expires with its scope.
   */
  class MenuAnswer {
    public:
      MenuAnswer(QString const &choice, MenuSeen *seen) : m_state(new State) {
        m_state->choice = choice;
        m_state->seen = seen;
        poll(m_state);
      }
      ~MenuAnswer() { m_state->armed = false; }

    private:
      struct State {
        QString choice;
        MenuSeen *seen = nullptr;
        bool armed = true;
        int tries = 3000;
      };

      static void poll(std::shared_ptr<State> state) {
        QTimer::singleShot(2, [state] {
          if (!state->armed) return;
          QMenu *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
          if (!menu || !menu->isVisible()) {
            if (--state->tries > 0) poll(state);
            return;
          }
          state->armed = false;
          QAction *chosen = nullptr;
          if (state->seen) state->seen->opened = true;
          for (QAction *a : menu->actions()) {
            QString text = a->isSeparator() ? "-" : GuiTest::plain(a->text());
            if (state->seen) {
              state->seen->entries << text;
              if (a->font().bold()) state->seen->bold << text;
            }
            if (!a->isSeparator() && text == state->choice) chosen = a;
          }
          if (!chosen) {
            menu->close();
            return;
          }
          menu->setActiveAction(chosen);
          QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
          QApplication::sendEvent(menu, &press);
        });
      }

      std::shared_ptr<State> m_state;
  };

  //! A cube plot curve of these units, title and points (x, y).
  inline Orva::CubePlotCurve *curve(Orva::PlotCurve::Units x, Orva::PlotCurve::Units y,
                                    QString const &title,
                                    std::vector<std::pair<double, double>> const &points) {
    Orva::CubePlotCurve *c = new Orva::CubePlotCurve(x, y);
    c->setTitle(title);
    std::vector<double> xs, ys;
    for (auto const &p : points) {
      xs.push_back(p.first);
      ys.push_back(p.second);
    }
    c->setData(xs.data(), ys.data(), (int) xs.size());
    return c;
  }

  //! A shown viewport of a one-band gradient cube of that file name, at scale 1.
  struct Viewport {
    explicit Viewport(std::string const &name = "img.lev1.cub") {
      path = dir.file(name);
      OrvaTest::makeBsqCube(path, 40, 30, 1, ViewportTest::gradient);
      cube.open(path, "r");
      view.reset(new ViewportTest::TestViewport(&cube));
      ViewportTest::sizeTo(view.get(), 80, 60);
      view->show();
      EXPECT_TRUE(ViewportTest::waitUntil([this] { return ViewportTest::idle(view.get()); }));
    }
    ~Viewport() {
      view.reset();
      cube.close();
    }
    OrvaTest::TempDir dir;
    std::string path;
    Orva::Cube cube;
    std::unique_ptr<ViewportTest::TestViewport> view;
  };

  //! The independent reader and writer of the curve byte forms.
  inline std::string peer() {
    return OrvaTest::sourceDir() + "/test/support/PlotCurvePeer.py";
  }

  //! Runs Debian's python on the peer with these arguments; what it printed.
  inline std::string runPeer(std::string const &args) {
    std::string script = "import runpy, sys\nsys.argv = ['peer'] + " + args + "\n" +
                         "runpy.run_path('" + peer() + "', run_name='__main__')\n";
    return OrvaTest::python(script);
  }
}

#endif
