#include "MosaicGraphicsView.h"

#include <algorithm>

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
      fitCentred(scene()->itemsBoundingRect());
    }
    QGraphicsView::resizeEvent(event);
  }

  /**
   * The scene area the viewport shows about the rectangle's centre once the
   * rectangle is fitted into it with its aspect ratio kept; empty for an
   * empty rectangle or a viewport too small to fit into.
   */
  QRectF MosaicGraphicsView::fittedArea(QRectF const &rect) const {
    // QGraphicsView::fitInView keeps a margin of 2 pixels on every side; measuring with 4 the
    // scale comes out a little smaller and the area a little larger than the view's.
    double const margin = 4;
    double width = viewport()->width();
    double height = viewport()->height();
    if (rect.width() <= 0 || rect.height() <= 0 || width <= 2 * margin || height <= 2 * margin) {
      return QRectF();
    }
    double scale = std::min((width - 2 * margin) / rect.width(),
                            (height - 2 * margin) / rect.height());
    // A few pixels more on every side for the scroll bars' whole-pixel positions.
    double shownWidth = (width + 2 * margin) / scale;
    double shownHeight = (height + 2 * margin) / scale;
    return QRectF(rect.center().x() - shownWidth / 2, rect.center().y() - shownHeight / 2,
                  shownWidth, shownHeight);
  }

  //! Grows the scene rectangle to hold the area (nothing for an empty area).
  void MosaicGraphicsView::holdInScene(QRectF const &area) {
    if (area.isEmpty() || sceneRect().contains(area)) return;
    setSceneRect(sceneRect().united(area));
  }

  //! Fits the rectangle into the view, aspect ratio kept, centred in it.
  void MosaicGraphicsView::fitCentred(QRectF const &rect) {
    holdInScene(fittedArea(rect));
    fitInView(rect, Qt::KeepAspectRatio);
  }

  //! Hands the menu request to the items under the pointer.
  void MosaicGraphicsView::contextMenuEvent(QContextMenuEvent *event) {
    QGraphicsView::contextMenuEvent(event);
  }
}
