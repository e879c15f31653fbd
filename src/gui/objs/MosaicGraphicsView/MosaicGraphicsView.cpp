#include "MosaicGraphicsView.h"

#include <QResizeEvent>

namespace Orva {

  //! A view of the scene with both scroll bars always on, fitting on every resize.
  MosaicGraphicsView::MosaicGraphicsView(QGraphicsScene *scene, QWidget *parent)
      : QGraphicsView(scene, parent), m_resizeZooming(true) {
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  }

  MosaicGraphicsView::~MosaicGraphicsView() {
  }

  /**
   * Fits the items first when the flag is set or on the first real resize:
   * an old size without positive width and height (Qt calls 0 x n valid).
   */
  void MosaicGraphicsView::resizeEvent(QResizeEvent *event) {
    QSize old = event->oldSize();
    if (old.width() <= 0 || old.height() <= 0 || m_resizeZooming) {
      fitInView(scene()->itemsBoundingRect(), Qt::KeepAspectRatio);
    }
    QGraphicsView::resizeEvent(event);
  }

  //! Hands the menu request to the items under the pointer.
  void MosaicGraphicsView::contextMenuEvent(QContextMenuEvent *event) {
    QGraphicsView::contextMenuEvent(event);
  }
}
