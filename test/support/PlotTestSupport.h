#ifndef PlotTestSupport_h
#define PlotTestSupport_h
// Helpers of the plot tests: answers to context menus given before they
// open, curves with given points, a shown viewport of a small cube, the
// independent reader of the curve byte forms, and axis titles that do not
// show whole, by their layout and by the pixels they are drawn in.

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetricsF>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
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

  //! Whether the axis runs along x.
  inline bool horizontalAxis(int axis) {
    return axis == QwtPlot::xBottom || axis == QwtPlot::xTop;
  }

  //! The shown axes of the plot that carry a title.
  inline std::vector<int> titledAxes(QwtPlot *plot) {
    std::vector<int> axes;
    for (int axis = 0; axis < QwtPlot::axisCnt; axis++) {
      QwtScaleWidget *scale = plot->axisWidget(axis);
      if (plot->axisEnabled(axis) && scale && !scale->title().isEmpty()) axes.push_back(axis);
    }
    return axes;
  }

  //! The length of the axis between its scale's ends, where it draws its title.
  inline int titleLength(QwtPlot *plot, int axis) {
    QwtScaleWidget *scale = plot->axisWidget(axis);
    return (horizontalAxis(axis) ? scale->width() : scale->height()) - scale->startBorderDist() -
           scale->endBorderDist();
  }

  /**
   * The axis titles of the plot, as laid out now, that do not show whole: a title
   * longer than its axis between the scale's ends (where the axis draws it) on one
   * line, or, for a title that wraps, with a word longer than that or more lines than
   * the axis leaves room for. One line each; empty when every title shows whole.
   */
  inline std::vector<std::string> cutTitles(QwtPlot *plot) {
    plot->updateLayout();
    std::vector<std::string> cut;
    for (int axis : titledAxes(plot)) {
      QwtScaleWidget *scale = plot->axisWidget(axis);
      QwtText title = scale->title();
      QFont font = title.usedFont(scale->font());
      bool horizontal = horizontalAxis(axis);
      int length = titleLength(plot, axis);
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

  /**
   * The box of the pixels of an image drawn in the marker colour (magenta) and the
   * amount of that ink: each pixel's share of the marker colour over its background.
   */
  inline QRect markedInk(QImage const &image, double *amount) {
    QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    QRect box;
    *amount = 0;
    for (int y = 0; y < rgb.height(); y++) {
      for (int x = 0; x < rgb.width(); x++) {
        QColor c = rgb.pixelColor(x, y);
        int share = std::min(c.red() - c.green(), c.blue() - c.green());
        if (share <= 0) continue;
        *amount += share / 255.0;
        if (share > 40) box |= QRect(x, y, 1, 1);
      }
    }
    return box;
  }

  //! The box and amount of the ink of the axis widget's title drawn in the marker colour.
  inline QRect titleInk(QwtScaleWidget *scale, double *amount) {
    QwtText title = scale->title();
    QwtText marked = title;
    marked.setColor(QColor(255, 0, 255));
    scale->setTitle(marked);
    QRect ink = markedInk(scale->grab().toImage(), amount);
    scale->setTitle(title);
    return ink;
  }

  /**
   * The axis titles of the plot whose text is not drawn whole. Each title is drawn once
   * by its axis widget in a marker colour, and once by a plain painter on one line in the
   * font the axis's painter draws it in (the title's font completed from the axis
   * widget's font): the axis must lay down as much ink as the plain drawing, within
   * 15 %, so that no part of the text is lost; where the axis has room for the text on
   * one line it must draw one line as long as the text and as the layout measures the
   * title, within a tenth each, and where it wraps, lines no longer than the axis. One
   * line each; empty when every title is drawn whole.
   */
  inline std::vector<std::string> titlesNotDrawnWhole(QwtPlot *plot) {
    plot->updateLayout();
    std::vector<std::string> cut;
    for (int axis : titledAxes(plot)) {
      QwtScaleWidget *scale = plot->axisWidget(axis);
      QwtText title = scale->title();
      bool horizontal = horizontalAxis(axis);
      int length = titleLength(plot, axis);
      // Every property taken, so that no painter completes it from its own font again.
      QFont font = title.usedFont(scale->font()).resolve(scale->font());
      font.resolve(QFont::AllPropertiesResolved);
      QFontMetricsF metrics(font);
      double text = metrics.horizontalAdvance(title.text());
      double measured = title.textSize(scale->font()).width();

      double drawn;
      QRect ink = titleInk(scale, &drawn);

      QImage plain(QSize((int) std::ceil(text) + 8, (int) std::ceil(metrics.lineSpacing()) + 8),
                   QImage::Format_RGB32);
      plain.fill(scale->palette().color(QPalette::Window));
      {
        QPainter painter(&plain);
        painter.setFont(font);
        painter.setPen(QColor(255, 0, 255));
        painter.drawText(QPointF(4, 4 + metrics.ascent()), title.text());
      }
      double whole;
      markedInk(plain, &whole);

      int along = horizontal ? ink.width() : ink.height();
      int across = horizontal ? ink.height() : ink.width();
      bool ok = std::abs(drawn - whole) <= 0.15 * whole;
      if (length >= text + 2) {
        ok = ok && std::abs(along - text) <= 0.1 * text &&
             std::abs(along - measured) <= 0.1 * measured && across <= metrics.lineSpacing();
      }
      else {
        ok = ok && along <= length;
      }
      if (!ok) {
        cut.push_back(title.text().toStdString() + ": drawn " + std::to_string(along) + " x " +
                      std::to_string(across) + " with ink " + std::to_string(drawn) + " of " +
                      std::to_string(text) + " x " + std::to_string(metrics.lineSpacing()) +
                      " with ink " + std::to_string(whole) + " (measured " +
                      std::to_string(measured) + ") on an axis of " + std::to_string(length));
      }
    }
    return cut;
  }

  /**
   * The length along its axis of each axis title's ink as its axis widget draws it (in
   * the marker colour), axis by axis of titledAxes().
   */
  inline std::vector<int> titleInkLengths(QwtPlot *plot) {
    plot->updateLayout();
    std::vector<int> lengths;
    for (int axis : titledAxes(plot)) {
      double drawn;
      QRect ink = titleInk(plot->axisWidget(axis), &drawn);
      lengths.push_back(horizontalAxis(axis) ? ink.width() : ink.height());
    }
    return lengths;
  }

  /**
   * Resizes the plot's window so that the axis is as long as the widest of the titles
   * along it (the two vertical axes share their length) measures for the plot's layout
   * on one line, plus the extra pixels: the shortest such axis on which the layout holds
   * every title on one line.
   */
  inline void fitAxisToTitle(QwtPlot *plot, int axis, int extra = 1) {
    bool horizontal = horizontalAxis(axis);
    double widest = 0;
    for (int other : titledAxes(plot)) {
      if (horizontalAxis(other) != horizontal) continue;
      QwtScaleWidget *scale = plot->axisWidget(other);
      widest = std::max(widest, scale->title().textSize(scale->font()).width());
    }
    int wanted = (int) std::ceil(widest) + extra;
    QWidget *window = plot->window();
    for (int round = 0; round < 4; round++) {
      QApplication::processEvents();
      plot->updateLayout();
      int length = titleLength(plot, axis);
      if (length == wanted) break;
      QSize size = window->size();
      if (horizontal) size.rwidth() += wanted - length;
      else size.rheight() += wanted - length;
      window->resize(size);
    }
    plot->updateLayout();
  }

  /**
   * The titles of the shown plot not drawn whole, each line led by when: as it is, with
   * its bottom axis as short as its titles on one line, and with its vertical axes as
   * short as theirs (the plot's window is resized). The picture of the plot with the
   * shortest bottom axis is saved under the screenshot's name.
   */
  inline std::vector<std::string> titlesNotDrawnWholeOnShortestAxes(QwtPlot *plot,
                                                                    std::string const &screenshot) {
    std::vector<std::string> cut;
    auto check = [&](std::string const &when) {
      for (std::string const &title : titlesNotDrawnWhole(plot)) cut.push_back(when + ": " + title);
    };
    check("as shown");
    fitAxisToTitle(plot, QwtPlot::xBottom);
    check("shortest bottom axis");
    GuiTest::screenshot(plot->window(), screenshot);
    fitAxisToTitle(plot, QwtPlot::yLeft);
    check("shortest vertical axes");
    return cut;
  }

  //! The application's font for its scope.
  struct ApplicationFont {
    explicit ApplicationFont(QFont const &font) : saved(QApplication::font()) {
      QApplication::setFont(font);
    }
    ~ApplicationFont() { QApplication::setFont(saved); }
    QFont saved;
  };

  /**
   * The application's font expanded to twice its width: a property that fonts of titles
   * set in part leave to the widget that paints them.
   */
  inline QFont expandedFont() {
    QFont font = QApplication::font();
    font.setStretch(QFont::UltraExpanded);
    return font;
  }

  //! The application's font made smaller than the axes' own for its scope, as on an X display.
  struct SmallerApplicationFont : ApplicationFont {
    SmallerApplicationFont() : ApplicationFont(smaller()) {}
    static QFont smaller() {
      QFont small = QApplication::font();
      small.setPointSize(8);
      return small;
    }
  };

  /**
   * What the check (the titles not drawn whole in a plot it makes and shows anew, its
   * pictures named from the name given) finds with the application's font, with a
   * smaller one and with an expanded one; each line led by the font.
   */
  inline std::vector<std::string> titlesNotDrawnWholeInEachFont(
      std::function<std::vector<std::string>(std::string const &)> const &check,
      std::string const &name) {
    std::vector<std::string> cut = check(name);
    auto add = [&cut](std::string const &font, std::vector<std::string> const &more) {
      for (std::string const &c : more) cut.push_back(font + ", " + c);
    };
    {
      SmallerApplicationFont smaller;
      add("smaller application font", check(name + "-small-font"));
    }
    ApplicationFont expanded(expandedFont());
    add("expanded application font", check(name + "-expanded-font"));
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
