#include "GraphicsView.h"

#include <QResizeEvent>

namespace Orva {

  GraphicsView::GraphicsView(QGraphicsScene *scene, QWidget *parent)
      : QGraphicsView(scene, parent) {
  }

  GraphicsView::~GraphicsView() {
  }

  /**
   * On the first resize (no valid old size) fits the scene's items; the
   * view's own resize handling is kept as well.
   */
  void GraphicsView::resizeEvent(QResizeEvent *event) {
    if (!event->oldSize().isValid() && scene()) {
      fitInView(scene()->itemsBoundingRect(), Qt::KeepAspectRatio);
    }
    QGraphicsView::resizeEvent(event);
  }
}
