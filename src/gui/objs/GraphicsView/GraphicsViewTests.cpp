#include <gtest/gtest.h>

#include <QApplication>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QResizeEvent>

#include "GraphicsView.h"
#include "GuiTestSupport.h"

using namespace Orva;

TEST(GraphicsView, OnlyTheFirstResizeFitsTheItems) {
  GuiTest::application();
  QGraphicsScene scene;
  scene.addRect(QRectF(-5000, -2000, 10000, 4000));
  GraphicsView view(&scene);
  view.resize(300, 200);
  view.show();

  auto resized = [&view](QSize old) {
    view.resetTransform();
    QResizeEvent event(QSize(300, 200), old);
    QApplication::sendEvent(view.viewport(), &event);
    return view.transform().m11();
  };
  // The first resize (an old size without positive width and height) fits
  // the 10000 units into about 300 pixels; a resize from a real size does not.
  struct Case {
    QSize old;
    bool fits;
  };
  for (Case const &c : {Case{QSize(-1, -1), true}, Case{QSize(0, 180), true},
                        Case{QSize(250, 0), true}, Case{QSize(250, 180), false}}) {
    SCOPED_TRACE(testing::Message() << c.old.width() << " x " << c.old.height());
    double scale = resized(c.old);
    if (c.fits) {
      EXPECT_LT(scale, 0.04);
      EXPECT_GT(scale, 0.02);
    }
    else {
      EXPECT_EQ(1.0, scale);
    }
  }
}
