#include "QHistogram.h"

#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QPrintDialog>
#include <QPrinter>
#include <QVBoxLayout>
#include <QVector>

#include <qwt_plot_canvas.h>
#include <qwt_plot_curve.h>
#include <qwt_plot_zoomer.h>
#include <qwt_text.h>

#include "FileDialog.h"
#include "Histogram.h"
#include "PagePrinter.h"
#include "QwtAdapter.h"

namespace Orva {

  namespace {
    QwtText styledTitle(QString const &text, QwtText::TextFormat format, QColor color) {
      QwtText title(text, format);
      title.setColor(color);
      QFont font = title.font();
      font.setPointSize(13);
      font.setWeight(75);
      title.setFont(font);
      return title;
    }
  }


  namespace {
    QPrinter *&processPrinter() {
      static QPrinter *printer = nullptr;
      return printer;
    }
  }


  QHistogram::QHistogram(QWidget *parent)
    : QwtPlot(parent), m_histCurve(nullptr), m_cdfCurve(nullptr) {
    m_zoomer = new QwtPlotZoomer(canvas(), true);

    setTitle("Histogram Plot");
    setAxisTitle(QwtPlot::yLeft, styledTitle("Frequency", QwtText::PlainText, Qt::red));
    setAxisTitle(QwtPlot::yRight, styledTitle("Percentage", QwtText::AutoText, Qt::blue));
    setAxisTitle(QwtPlot::xBottom, "Pixel Value (DN)");
    QwtAdapter::completeTitleFonts(this);
    setAxisScale(QwtPlot::yRight, 0, 100);
    enableAxis(QwtPlot::yRight, true);
    setCanvasBackground(Qt::white);
    // Counts start at 0.
    QwtAdapter::scaleFromZero(this, QwtPlot::yLeft);
  }


  QHistogram::~QHistogram() {
  }


  /**
   * The printer of every histogram widget of the process, made on the first
   * print so that the print dialog's choices carry over; null before.
   */
  QPrinter *QHistogram::sharedPrinter() {
    return processPrinter();
  }


  /**
   * Plots the histogram: a new pair of curves of the occupied bins, the
   * counts on the left axis and the running percentage of the valid pixels
   * on the right axis; earlier curves stay on the plot. The zoom base
   * becomes the new extent.
   */
  void QHistogram::Load(Histogram &hist) {
    m_histCurve = new QwtPlotCurve;
    m_histCurve->setStyle(QwtPlotCurve::Lines);
    m_cdfCurve = new QwtPlotCurve;
    m_cdfCurve->setStyle(QwtPlotCurve::Lines);

    QVector<double> x, y, cdf;
    double total = 0.0;
    for (int i = 0; i < hist.Bins(); i++) {
      if (hist.BinCount(i) <= 0) continue;
      x << hist.BinMiddle(i);
      y << (double) hist.BinCount(i);
      total += (double) hist.BinCount(i) / (double) hist.ValidPixels() * 100.0;
      cdf << total;
    }

    QPen pen(Qt::red);
    pen.setWidth(2);
    m_histCurve->setSamples(x, y);
    m_histCurve->setPen(pen);
    m_histCurve->setYAxis(QwtPlot::yLeft);
    m_histCurve->attach(this);

    pen.setColor(Qt::blue);
    m_cdfCurve->setSamples(x, cdf);
    m_cdfCurve->setPen(pen);
    m_cdfCurve->setYAxis(QwtPlot::yRight);
    m_cdfCurve->attach(this);

    replot();
    m_zoomer->setZoomBase(true);
  }


  //! Shows the cumulative curve when hidden, hides it when shown; nothing before the first Load.
  void QHistogram::cdfCurveVisible() {
    if (!m_cdfCurve) return;
    m_cdfCurve->setVisible(!m_cdfCurve->isVisible());
    replot();
  }


  //! Position shown only while selecting, or always.
  void QHistogram::trackerEnabled() {
    if (m_zoomer->trackerMode() == QwtPicker::ActiveOnly) {
      m_zoomer->setTrackerMode(QwtPicker::AlwaysOn);
    }
    else {
      m_zoomer->setTrackerMode(QwtPicker::ActiveOnly);
    }
  }


  //! Prints a picture of the widget, scaled to the page, after the print dialog.
  void QHistogram::printPlot() {
    QPrinter *printer = PagePrinter::prepare(processPrinter(), QPrinter::Color);
    QPrintDialog dialog(printer, parentWidget());
    if (dialog.exec() != QDialog::Accepted) return;
    PagePrinter::drawScaled(printer, grab().toImage());
  }


  //! Saves a picture of the widget in the format of the chosen file's suffix.
  void QHistogram::savePlot() {
    QString output = QFileDialog::getSaveFileName(parentWidget(), "Choose output file", "./",
                                                  "Images (*.png *.jpg *.tif)");
    if (output.isEmpty()) return;

    QString format = QFileInfo(output).suffix();
    QPixmap pixmap = grab();
    if (!FileDialog::writeWhole(output, [&](QIODevice &file) {
          return pixmap.save(&file, format.toLatin1().constData());
        })) {
      QMessageBox::information(parentWidget(), "Error", "Unable to save" + output,
                               QMessageBox::Ok);
    }
  }


  //! White canvas with black zoomer pens, or black with white ones, alternately.
  void QHistogram::switchBackground() {
    QPen pen;
    if (canvasBackground().color() == QColor(Qt::white)) {
      setCanvasBackground(Qt::black);
      pen.setColor(Qt::white);
    }
    else {
      setCanvasBackground(Qt::white);
      pen.setColor(Qt::black);
    }
    m_zoomer->setRubberBandPen(pen);
    m_zoomer->setTrackerPen(pen);
    replot();
  }


  //! A new non-modal dialog on zooming.
  void QHistogram::showHelp() {
    QDialog *dialog = new QDialog(this);
    dialog->setWindowTitle("Basic Help");
    QVBoxLayout *layout = new QVBoxLayout(dialog);
    layout->addWidget(new QLabel("Zoom Options:"));
    layout->addWidget(new QLabel("  <b>Left click</b> on the mouse, drag, and release to select "
                                 "an area to zoom in on"));
    layout->addWidget(new QLabel("  <b>Middle click</b> on the mouse to zoom out one level"));
    layout->addWidget(new QLabel("  <b>Right click</b> on the mouse to clear the zoom and return "
                                 "to the original plot"));
    dialog->show();
  }
}
