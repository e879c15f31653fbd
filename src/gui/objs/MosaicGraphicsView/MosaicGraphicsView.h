#ifndef MosaicGraphicsView_h
#define MosaicGraphicsView_h

#include <QGraphicsView>

namespace Orva {

  /**
   * The view of a mosaic scene. While its fit-on-resize flag is set (the
   * world view) every resize fits the scene's items into it; once cleared
   * only the first resize does. A fit first grows the scene rectangle to
   * hold all the view then shows, since a view cannot scroll past its scene
   * rectangle to centre what it fits.
   */
  class MosaicGraphicsView : public QGraphicsView {
      Q_OBJECT

    public:
      MosaicGraphicsView(QGraphicsScene *scene, QWidget *parent = nullptr);
      virtual ~MosaicGraphicsView();

      //! Sets whether every resize fits the items into the view.
      void enableResizeZooming(bool enabled) { m_resizeZooming = enabled; }
      //! Whether every resize fits the items into the view.
      bool resizeZooming() const { return m_resizeZooming; }

      void fitCentred(QRectF const &rect);
      void holdInScene(QRectF const &area);

    protected:
      void resizeEvent(QResizeEvent *event) override;
      void contextMenuEvent(QContextMenuEvent *event) override;

    private:
      QRectF fittedArea(QRectF const &rect) const;

      bool m_resizeZooming;
  };
}

#endif
