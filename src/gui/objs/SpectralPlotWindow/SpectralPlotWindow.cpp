/*
 * Marks on a spectral plot the bands that a cube viewport displays, by moving four vertical Qwt
 * markers that the constructor creates once. update() remembers the viewport and hands over to
 * drawBandMarkers(), which takes each x from markerPosition(). The visibility flag links the two
 * sides: the menu action sets it through setBandMarkersVisible(), and drawBandMarkers() reads it
 * before showing a marker. The viewport is held in a QPointer, so once it is destroyed later draws
 * return at once.
 */
#include "SpectralPlotWindow.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPen>

#include <qwt_plot.h>
#include <qwt_plot_marker.h>

#include "Cube.h"
#include "MdiCubeViewport.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"

namespace Orva {

  SpectralPlotWindow::SpectralPlotWindow(PlotCurve::Units xUnits, QWidget *parent)
    : PlotWindow("Spectral Plot", xUnits, PlotCurve::PixelValue, parent, AllMenuOptions),
      m_markersVisible(true) {
    nullify();

    m_showMarkersAction = new QAction("Show Band Markers", this);
    m_showMarkersAction->setCheckable(true);
    m_showMarkersAction->setChecked(true);
    // Connected after setChecked(true), because the slot dereferences all four markers and they
    // are still null here.
    connect(m_showMarkersAction, SIGNAL(toggled(bool)), this, SLOT(setBandMarkersVisible(bool)));

    m_grayMarker = createMarker(Qt::white);
    m_redMarker = createMarker(Qt::red);
    m_greenMarker = createMarker(Qt::green);
    m_blueMarker = createMarker(Qt::blue);

    setBandMarkersVisible(m_showMarkersAction->isChecked());

    for (QAction *entry : menuBar()->actions()) {
      // The menu is found by its exact text, mnemonic "&" included; if none matches, the action is
      // added to no menu here.
      if (entry->text() == "&Options" && entry->menu()) entry->menu()->addAction(m_showMarkersAction);
    }
  }


  SpectralPlotWindow::~SpectralPlotWindow() {
    // Clears the pointers and deletes nothing: the action is a child of the window, and a Qwt plot
    // deletes its attached items by default.
    nullify();
  }


  void SpectralPlotWindow::update(MdiCubeViewport *viewport) {
    setViewport(viewport);
    drawBandMarkers();
  }


  //! Remembers the viewport; a null one is ignored.
  void SpectralPlotWindow::setViewport(MdiCubeViewport *viewport) {
    if (viewport) m_viewport = viewport;
  }


  bool SpectralPlotWindow::bandMarkersVisible() const {
    return m_markersVisible;
  }


  void SpectralPlotWindow::setBandMarkersVisible(bool visible) {
    m_markersVisible = visible;
    m_blueMarker->setVisible(visible);
    m_redMarker->setVisible(visible);
    m_greenMarker->setVisible(visible);
    m_grayMarker->setVisible(visible);
    replot();
  }


  //! The x of a marker for the 1-based band: the band's wavelength or the band itself.
  double SpectralPlotWindow::markerPosition(int band, PvlKeyword const &wavelengths) const {
    // Bands count from 1 but keyword values from 0: with centers 0.45 and 0.55, band 2 reads index
    // 1 and gives 0.55. Callers pass only bands above 0.
    if (xAxisUnits() == PlotCurve::Wavelength) return wavelengths[band - 1].ToDouble();
    return band;
  }


  /**
   * Moves the markers to the bands the viewport shows and redraws the plot.
   * With wavelength units, a band without a "Center" value raises the
   * keyword's range error; markers not yet placed keep their places.
   */
  void SpectralPlotWindow::drawBandMarkers() {
    if (!m_viewport) return;

    PvlKeyword wavelengths;
    PvlObject &cubeObject = m_viewport->cube()->getLabel()->FindObject("OrvaCube");
    if (cubeObject.HasGroup("BandBin")) {
      PvlGroup &bandBin = cubeObject.FindGroup("BandBin");
      if (bandBin.HasKeyword("Center")) wavelengths = bandBin.FindKeyword("Center");
    }

    int red = 0, green = 0, blue = 0;
    if (m_viewport->isColor()) {
      red = m_viewport->redBand();
      green = m_viewport->greenBand();
      blue = m_viewport->blueBand();
      m_grayMarker->hide();
    }
    else {
      int gray = m_viewport->grayBand();
      if (gray > 0) {
        // Moved even while markers are switched off, so that setBandMarkersVisible(true) later
        // shows it at the current band.
        m_grayMarker->setXValue(markerPosition(gray, wavelengths));
        if (m_markersVisible) m_grayMarker->show();
      }
      else {
        m_grayMarker->hide();
      }
    }

    // For a gray display all three are still 0, which hides the coloured markers below.
    int bands[3] = {red, green, blue};
    QwtPlotMarker *markers[3] = {m_redMarker, m_greenMarker, m_blueMarker};
    for (int i = 0; i < 3; i++) {
      if (bands[i] > 0) {
        markers[i]->setXValue(markerPosition(bands[i], wavelengths));
        if (m_markersVisible) markers[i]->show();
      }
      else {
        markers[i]->hide();
      }
    }

    plot()->replot();
  }


  //! A hidden vertical line of the colour, attached to the plot.
  QwtPlotMarker *SpectralPlotWindow::createMarker(QColor color) {
    QwtPlotMarker *marker = new QwtPlotMarker;
    marker->setLineStyle(QwtPlotMarker::VLine);
    marker->setLinePen(QPen(color, 1));
    marker->attach(plot());
    marker->hide();
    return marker;
  }


  void SpectralPlotWindow::nullify() {
    m_viewport = nullptr;
    m_grayMarker = nullptr;
    m_redMarker = nullptr;
    m_greenMarker = nullptr;
    m_blueMarker = nullptr;
    m_showMarkersAction = nullptr;
  }
}
