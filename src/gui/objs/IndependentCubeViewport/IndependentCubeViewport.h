#ifndef IndependentCubeViewport_h
#define IndependentCubeViewport_h

#include <QPoint>
#include <QRect>
#include <QString>

#include "CubeViewport.h"

namespace Orva {

  /**
   * A cube viewport for use outside the viewer's workspace and without its
   * tools: it handles the mouse itself. A drag draws a red rectangle and
   * zooms into it (left button) or out of it (other buttons); a click zooms
   * by 2 or 0.5 about the clicked pixel; Ctrl with a drag stretches from
   * the pixels in the rectangle (left button) or returns to the known global
   * stretch (other buttons); Ctrl+Shift with a drag pans. Moving the pointer
   * reports the cube position, the ground position when there is one, and
   * the DN, or why it cannot. Viewports connected through synchronize() and
   * handleSynchronization() follow one another's scale and centre.
   *
   * In colour the stretches act on the red, green and blue bands as they do
   * on the gray band in a gray view; tracking reports "n/a".
   */
  class IndependentCubeViewport : public CubeViewport {
      Q_OBJECT

    public:
      IndependentCubeViewport(Cube *cube, CubeDataThread *cubeData = nullptr,
                              QWidget *parent = nullptr);
      virtual ~IndependentCubeViewport();

      bool eventFilter(QObject *watched, QEvent *event) override;
      void restretch(ViewportBuffer *buffer) override;

      QRect bandingRect();
      void zoom();
      void stretch();
      void track(QPoint const &p);
      bool trackBuffer(ViewportBuffer *buffer, QPoint const &p, double &dn);

      //! Whether a rectangle is being drawn.
      bool banding() const { return p_banding; }

    signals:
      void synchronize(IndependentCubeViewport *viewport);
      void trackingChanged(double sample, double line, double lat, double lon, double dn,
                           IndependentCubeViewport *viewport);
      void trackingChanged(double samp, double line, double dn,
                           IndependentCubeViewport *viewport);
      void cantTrack(QString reason, IndependentCubeViewport *viewport);

    public slots:
      void resetKnownGlobal();
      void handleSynchronization(IndependentCubeViewport *other);

    protected slots:
      void cubeDataChanged(int cubeId, const Orva::Brick *brick) override;

    protected:
      void paintEvent(QPaintEvent *event) override;
      void showEvent(QShowEvent *event) override;

    private slots:
      void handleMouseMove(QPoint p);
      void handleMousePress(QPoint p, Qt::MouseButton b);
      void handleMouseRelease(QPoint p);

    private:
      bool p_banding;
      bool p_panning;
      bool p_stretchPending;
      bool p_zoomPending;
      bool p_leftButton;
      QPoint *p_bandingStart;
      QPoint *p_bandingEnd;
      QPoint *p_panPoint;
  };
}

#endif
