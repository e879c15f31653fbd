#ifndef ZoomTool_h
#define ZoomTool_h

#include <functional>

#include "Tool.h"

class QAction;
class QLineEdit;

namespace Orva {
  class CubeViewport;
  class MdiCubeViewport;

  /**
   * The viewer tool that changes the scale of the current viewport and of
   * the viewports linked to it: fixed factors, actual pixels, fits, a typed
   * percentage, and rubber-band clicks and drags. Scales are shown and typed
   * in percent; each viewport keeps and clamps its own scale.
   */
  class ZoomTool : public Tool {
      Q_OBJECT

    public:
      ZoomTool(QWidget *parent);
      virtual ~ZoomTool();

      void addTo(QMenu *menu) override;
      using Tool::addTo;
      void updateTool() override;

      //! The scale field of the tool-bar widget, or null before it exists.
      QLineEdit *scaleField() const { return p_lineEdit; }

    protected slots:
      void rubberBandComplete() override;

    protected:
      QAction *toolPadAction(ToolPad *pad) override;
      QString menuName() const override;
      QWidget *createToolBarWidget(QStackedWidget *parent) override;
      void enableRubberBandTool() override;

    private slots:
      void zoomIn2X();
      void zoomIn4X();
      void zoomIn8X();
      void zoomOut2X();
      void zoomOut4X();
      void zoomOut8X();
      void zoomActual();
      void zoomFit();
      void zoomFitWidth();
      void zoomFitHeight();
      void zoomManual();

      double setScale(MdiCubeViewport *d, double newScale);
      double setScale(MdiCubeViewport *d, double newScale, int x, int y);
      double setScale(MdiCubeViewport *d, double newScale, double samp, double line);

    private:
      void zoomBy(double factor);
      void zoomFitted(double (CubeViewport::*fit)() const);
      void eachLinked(const std::function<void(MdiCubeViewport *)> &apply);
      double rescale(MdiCubeViewport *d, double newScale,
                     const std::function<void(double)> &apply);

      QAction *p_zoomIn2X;
      QAction *p_zoomIn4X;
      QAction *p_zoomIn8X;
      QAction *p_zoomOut2X;
      QAction *p_zoomOut4X;
      QAction *p_zoomOut8X;
      QAction *p_zoomActual;
      QAction *p_zoomFit;
      QLineEdit *p_lineEdit;
  };
}

#endif
