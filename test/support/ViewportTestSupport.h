#ifndef ViewportTestSupport_h
#define ViewportTestSupport_h
// Helpers of the cube viewport and viewport buffer tests: the gradient test
// cube, a concrete viewport that draws its pixmap and records its stretch
// requests, sizing of the viewport widget and bounded waits for loading.

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QScrollBar>
#include <QString>

#include "CubeViewport.h"
#include "OrvaTestSupport.h"
#include "ViewportBuffer.h"

namespace ViewportTest {

  //! The test cube: a gradient with bright squares (test/support/ViewportPeer.py computes the same).
  inline double gradient(int s, int l, int b) {
    int si = (s - 1) % 125;
    int li = (l - 1) % 125;
    if (si >= 40 && si < 85 && li >= 40 && li < 85) return 330.0;
    return (s - 1) * 0.25 + (l - 1) * 0.2 + (b - 1) * 10.0;
  }

  //! A viewport that draws its pixmap and records the stretch requests.
  class TestViewport : public Orva::CubeViewport {
    public:
      TestViewport(Orva::Cube *cube, Orva::CubeDataThread *thread = nullptr,
                   QWidget *parent = nullptr)
        : Orva::CubeViewport(cube, thread, parent) {
        setAttribute(Qt::WA_DeleteOnClose, false);
      }

      //! Applies the automatic stretch text (when set) to the buffer's colour.
      void restretch(Orva::ViewportBuffer *buffer) override {
        restretched.push_back(buffer);
        if (autoStretch.isEmpty()) return;
        if (buffer == grayBuffer()) stretchGray(autoStretch);
        else if (buffer == redBuffer()) stretchRed(autoStretch);
        else if (buffer == greenBuffer()) stretchGreen(autoStretch);
        else if (buffer == blueBuffer()) stretchBlue(autoStretch);
      }

      std::vector<Orva::ViewportBuffer *> restretched;
      QString autoStretch = "0:0 350:255";

    protected:
      void paintEvent(QPaintEvent *) override {
        QPainter painter(viewport());
        painter.drawPixmap(0, 0, pixmap());
      }
  };

  //! Expects f to raise an error whose report contains the text.
  inline void expectErrorText(std::function<void()> f, const std::string &text) {
    std::string errors = OrvaTest::errorsOf(f);
    EXPECT_NE(errors.find(text), std::string::npos) << errors;
  }

  //! Processes events until the condition holds; false after a minute.
  inline bool waitUntil(std::function<bool()> done) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
      if (clock.elapsed() > 60000) return false;
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
  }

  //! No buffer of the viewport is working.
  inline bool idle(Orva::CubeViewport *v) {
    for (Orva::ViewportBuffer *b : {v->grayBuffer(), v->redBuffer(), v->greenBuffer(),
                                    v->blueBuffer()}) {
      if (b && b->working()) return false;
    }
    return true;
  }

  //! Sizes the viewport so that its viewport widget is width x height.
  inline void sizeTo(Orva::CubeViewport *v, int width, int height) {
    v->resize(width + v->verticalScrollBar()->sizeHint().width(),
              height + v->horizontalScrollBar()->sizeHint().height());
  }
}

#endif
