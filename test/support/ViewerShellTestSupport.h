#ifndef ViewerShellTestSupport_h
#define ViewerShellTestSupport_h
// Helpers of the viewer shell's tests: mouse input with modifiers sent to a
// viewport's drawing area (QTest for presses, releases and double clicks, a
// plain move event for moves, which QTest sends without modifiers; QTest
// takes the point (0, 0) for the widget's centre, so steps avoid it), test
// cubes, and a bounded wait until a viewport has loaded.

#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTest>

#include "CubeDataThreadTestSupport.h"
#include "CubeViewport.h"
#include "GuiTestSupport.h"
#include "ViewportTestSupport.h"

namespace ShellTest {

  //! One mouse step on a viewport's drawing area.
  struct Step {
    enum Kind { Press, Move, Release, DoubleClick, Click } kind;
    QPoint at;
    Qt::MouseButton button = Qt::LeftButton;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
  };

  inline Step press(int x, int y, Qt::MouseButton b = Qt::LeftButton,
                    Qt::KeyboardModifiers m = Qt::NoModifier) {
    return {Step::Press, QPoint(x, y), b, m};
  }
  inline Step move(int x, int y, Qt::KeyboardModifiers m = Qt::NoModifier) {
    return {Step::Move, QPoint(x, y), Qt::NoButton, m};
  }
  inline Step release(int x, int y, Qt::MouseButton b = Qt::LeftButton,
                      Qt::KeyboardModifiers m = Qt::NoModifier) {
    return {Step::Release, QPoint(x, y), b, m};
  }
  inline Step click(int x, int y) { return {Step::Click, QPoint(x, y)}; }
  inline Step doubleClick(int x, int y) { return {Step::DoubleClick, QPoint(x, y)}; }

  //! Sends the step to the widget.
  inline void send(QWidget *widget, const Step &s) {
    switch (s.kind) {
      case Step::Press:
        QTest::mousePress(widget, s.button, s.modifiers, s.at);
        break;
      case Step::Release:
        QTest::mouseRelease(widget, s.button, s.modifiers, s.at);
        break;
      case Step::Click:
        QTest::mousePress(widget, s.button, s.modifiers, s.at);
        QTest::mouseRelease(widget, s.button, s.modifiers, s.at);
        break;
      case Step::DoubleClick:
        // What a real double click delivers: press, release, double click, release.
        QTest::mousePress(widget, s.button, s.modifiers, s.at);
        QTest::mouseRelease(widget, s.button, s.modifiers, s.at);
        QTest::mouseDClick(widget, s.button, s.modifiers, s.at);
        QTest::mouseRelease(widget, s.button, s.modifiers, s.at);
        break;
      case Step::Move: {
        QMouseEvent event(QEvent::MouseMove, s.at, widget->mapToGlobal(s.at), Qt::NoButton,
                          Qt::NoButton, s.modifiers);
        QApplication::sendEvent(widget, &event);
        break;
      }
    }
  }

  /**
   * Sends the steps to the widget, after an enter event when the pointer is
   * not yet over it (the viewport tracks moves without a button only from
   * then on, as when a real pointer comes in).
   */
  inline void apply(QWidget *widget, const std::vector<Step> &steps) {
    if (!widget->hasMouseTracking()) {
      QPoint at = steps.empty() ? QPoint(1, 1) : steps.front().at;
      QEnterEvent enter(at, at, widget->mapToGlobal(at));
      QApplication::sendEvent(widget, &enter);
    }
    for (const Step &s : steps) send(widget, s);
  }

  /**
   * Moves the pointer onto the close button on the title bar of a
   * sub-window, where its style places it (the title bar inside the
   * window's frame border), and clicks it.
   */
  inline void clickCloseButton(QMdiSubWindow *window) {
    QStyleOptionTitleBar option;
    option.initFrom(window);
    option.subControls = QStyle::SC_All;
    option.titleBarFlags = window->windowFlags();
    option.titleBarState = window->windowState();
    option.text = window->windowTitle();
    QStyle *style = window->style();
    int border = style->styleHint(QStyle::SH_TitleBar_NoBorder, &option, window) ? 0 : 4;
    int height = style->pixelMetric(QStyle::PM_TitleBarHeight, &option, window);
    option.rect = QRect(border, border, window->width() - 2 * border, height - border);
    QRect button = style->subControlRect(QStyle::CC_TitleBar, &option,
                                         QStyle::SC_TitleBarCloseButton, window);
    // The window takes the control under the pointer from the pointer's moves.
    send(window, move(button.center().x(), button.center().y()));
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, button.center());
  }

  //! A band-sequential cube of the viewport gradient, closed.
  inline std::string gradientCube(const std::string &path, int ns, int nl, int nb) {
    return OrvaTest::makeBsqCube(path, ns, nl, nb, ViewportTest::gradient);
  }

  //! Waits until every buffer of the viewport is idle and its picture is drawn.
  inline bool loaded(Orva::CubeViewport *v) {
    return ViewportTest::waitUntil([v] { return ViewportTest::idle(v); });
  }
}

#endif
