#include "GraphicsView.h"

#include <QResizeEvent>

namespace Orva {

  GraphicsView::GraphicsView(QGraphicsScene *scene, QWidget *parent)
      : QGraphicsView(scene, parent) {
  }

  GraphicsView::~GraphicsView() {
  }

  /**
   * On the first resize (an old size without positive width and height)
   * fits the scene's items; the view's own resize handling is kept as well.
   */
  void GraphicsView::resizeEvent(QResizeEvent *event) {
    QSize old = event->oldSize();
    if ((old.width() <= 0 || old.height() <= 0) && scene()) {
      fitInView(scene()->itemsBoundingRect(), Qt::KeepAspectRatio);
    }
    QGraphicsView::resizeEvent(event);
  }
}
