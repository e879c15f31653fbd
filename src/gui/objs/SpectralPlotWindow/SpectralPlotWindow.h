#ifndef SpectralPlotWindow_h
#define SpectralPlotWindow_h

#include <QColor>
#include <QPointer>

#include "MdiCubeViewport.h"
#include "PlotWindow.h"

class QAction;
class QwtPlotMarker;

namespace Orva {
  /**
   * The spectral plot tool's window: pixel values against band number or
   * wavelength, with vertical band markers at the bands the active viewport
   * shows: a white one for a gray display, red, green and blue ones for a
   * colour display. "Show Band Markers" in the Options menu hides them all.
   */
  class SpectralPlotWindow : public PlotWindow {
      Q_OBJECT

    public:
      SpectralPlotWindow(PlotCurve::Units xUnits, QWidget *parent);
      ~SpectralPlotWindow();

      void update(MdiCubeViewport *viewport) override;
      void setViewport(MdiCubeViewport *viewport);
      void drawBandMarkers();
      bool bandMarkersVisible() const;

      //! The viewport whose bands are marked; null before the first one and once it is destroyed.
      MdiCubeViewport *viewport() const { return m_viewport; }
      QwtPlotMarker *grayMarker() const { return m_grayMarker; }
      QwtPlotMarker *redMarker() const { return m_redMarker; }
      QwtPlotMarker *greenMarker() const { return m_greenMarker; }
      QwtPlotMarker *blueMarker() const { return m_blueMarker; }
      QAction *showMarkersAction() const { return m_showMarkersAction; }

    public slots:
      void setBandMarkersVisible(bool visible);

    private:
      QwtPlotMarker *createMarker(QColor color);
      void nullify();
      double markerPosition(int band, class PvlKeyword const &wavelengths) const;

      QPointer<MdiCubeViewport> m_viewport;
      bool m_markersVisible;
      QwtPlotMarker *m_grayMarker;
      QwtPlotMarker *m_redMarker;
      QwtPlotMarker *m_greenMarker;
      QwtPlotMarker *m_blueMarker;
      QAction *m_showMarkersAction;
  };
}

#endif
