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
  // The first resize (no valid old size) fits the 10000 units into about 300 pixels.
  double fitted = resized(QSize(-1, -1));
  EXPECT_LT(fitted, 0.04);
  EXPECT_GT(fitted, 0.02);
  EXPECT_EQ(1.0, resized(QSize(250, 180)));
}
