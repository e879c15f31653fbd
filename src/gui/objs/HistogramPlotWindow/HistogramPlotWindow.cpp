#include "HistogramPlotWindow.h"

#include <QDockWidget>
#include <QFont>

#include <qwt_plot.h>
#include <qwt_text.h>

#include "HistogramItem.h"
#include "QwtAdapter.h"

namespace Orva {

  HistogramPlotWindow::HistogramPlotWindow(QString title, QWidget *parent)
    : PlotWindow(title, PlotCurve::PixelValue, PlotCurve::Percentage, parent,
                 AllMenuOptions) {
    QwtText frequency("Frequency", QwtText::PlainText);
    frequency.setColor(Qt::darkCyan);
    QFont font = frequency.font();
    font.setPointSize(13);
    font.setWeight(75);
    frequency.setFont(font);
    plot()->enableAxis(QwtPlot::yRight);
    plot()->setAxisTitle(QwtPlot::yRight, frequency);
    QwtAdapter::completeTitleFonts(plot());
    // The frequency bars rise from 0; the axis follows them from there.
    QwtAdapter::scaleFromZero(plot(), QwtPlot::yRight);

    m_dock = new QDockWidget("Histogram Info", this, Qt::WindowFlags());
    m_dock->setAllowedAreas(Qt::AllDockWidgetAreas);
    m_dock->setFloating(false);
    m_dock->setObjectName("DockWidget");
    m_dock->setMinimumWidth(130);
    addDockWidget(Qt::LeftDockWidgetArea, m_dock, Qt::Vertical);

    setPlotBackground(Qt::white);
  }


  HistogramPlotWindow::~HistogramPlotWindow() {
  }


  //! Puts the bars on the plot and redraws it; the plot owns the item from now on.
  void HistogramPlotWindow::add(HistogramItem *item) {
    item->attach(plot());
    plot()->replot();
  }
}
