#ifndef MosaicZoomTool_h
#define MosaicZoomTool_h

#include <QAction>
#include <QPointer>

#include "MosaicTool.h"

#include <QDoubleSpinBox>

namespace Orva {

  /**
   * Zooms the mosaic scene's view: clicks (2X in or out about the point),
   * rubber bands, the wheel (whichever tool is active), the Zoom In, Zoom
   * Out and Fit in View actions and a meters-per-pixel box. Every zoom but
   * the fit keeps the view between 1 scene unit across its shorter side and
   * 1e10 across its longer side.
   */
  class MosaicZoomTool : public MosaicTool {
      Q_OBJECT

    public:
      MosaicZoomTool(MosaicSceneWidget *scene);

      QList<QAction *> getViewActions() override;
      QAction *getPrimaryAction() override;
      QWidget *getToolBarWidget() override;

      void zoomBy(double factor, QPointF center = QPointF());
      double limitZoomBy(double factor);
      void updateResolutionBox();

      //! The view's scene units per viewport pixel as last computed.
      double metersPerPixel() const { return m_metersPerPixel; }
      //! The meters-per-pixel box, null before the tool-bar widget exists.
      QDoubleSpinBox *resolutionBox() const { return m_scaleBox; }

    public slots:
      void updateTool() override;
      void zoomIn2X(QPointF center = QPointF());
      void zoomOut2X(QPointF center = QPointF());
      void zoomActual(QPointF center = QPointF());
      void zoomFit();
      void zoomFitWidth();
      void zoomFitHeight();
      void zoomManual();

    protected slots:
      void mouseButtonRelease(QPointF, Qt::MouseButton) override;
      void mouseWheel(QPointF, int) override;
      void rubberBandComplete(QRectF, Qt::MouseButton) override;

    private:
      QPointer<QAction> m_zoomInAction;
      QPointer<QAction> m_zoomOutAction;
      QPointer<QAction> m_zoomFitAction;
      QPointer<QDoubleSpinBox> m_scaleBox;
      double m_metersPerPixel;
  };
}

#endif
