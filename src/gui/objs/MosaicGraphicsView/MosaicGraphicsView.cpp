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

  void MosaicGraphicsView::resizeEvent(QResizeEvent *event) {
    if (!event->oldSize().isValid() || m_resizeZooming) {
      fitInView(scene()->itemsBoundingRect(), Qt::KeepAspectRatio);
    }
    QGraphicsView::resizeEvent(event);
  }

  //! Hands the menu request to the items under the pointer.
  void MosaicGraphicsView::contextMenuEvent(QContextMenuEvent *event) {
    QGraphicsView::contextMenuEvent(event);
  }
}
