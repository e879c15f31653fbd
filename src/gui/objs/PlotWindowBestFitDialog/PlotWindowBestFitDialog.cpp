/*
 * Turns the entry chosen in a combo box into regression statistics, and those into labels and a
 * new curve. The constructor fills the combo box from the plot window; refreshWidgetStates then
 * runs whenever the current entry changes and fills m_curveMultivariateStats, from which fit takes
 * the line for both the labels and createBestFitLine. Entries hold raw pointers to plot items that
 * may be deleted while the dialog is open, so selectedCurve and selectedSpectrogram check them
 * against the window's present items before use.
 */
#include "PlotWindowBestFitDialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <qwt_plot_spectrogram.h>

#include "CubePlotCurve.h"
#include "iException.h"
#include "iString.h"
#include "MultivariateStatistics.h"
#include "PlotWindow.h"
#include "ScatterPlotData.h"
#include "SpecialPixel.h"

namespace Orva {

  namespace {
    QString number(double value) {
      return QString::fromStdString(iString(value, 14));
    }

    //! A fitted line: the colour, no point markers, a solid line, the fitted item's title.
    void styleLine(CubePlotCurve *line, QColor const &color, QString const &fittedTitle) {
      line->setColor(color);
      // Symbol and pen are read, changed in one field and set back, so their other settings
      // survive, including what setColor did to them.
      PlotSymbolStyle symbol = line->markerSymbol();
      symbol.style = QwtSymbol::NoSymbol;
      line->setMarkerSymbol(symbol);
      QPen pen = line->pen();
      pen.setStyle(Qt::SolidLine);
      line->setPen(pen);
      line->setTitle(fittedTitle + " Best Fit");
    }

    /**
     * The pointer an entry holds, read as stored: the item may be gone, so
     * it is compared, never dereferenced (a QVariant cast of a QObject
     * pointer would look into the object). Null for another type.
     */
    template <typename T> T *storedPointer(QVariant const &data) {
      // The type test tells the two kinds of entry apart; an empty QVariant, as itemData gives for
      // index -1, fails it too.
      if (data.userType() != qMetaTypeId<T *>()) return nullptr;
      return *reinterpret_cast<T *const *>(data.constData());
    }

    // Null for a null spectrogram, one without data, or one whose data is of another type.
    ScatterPlotData const *scatterData(QwtPlotSpectrogram const *spectrogram) {
      return spectrogram ? dynamic_cast<ScatterPlotData const *>(spectrogram->data()) : nullptr;
    }
  }


  PlotWindowBestFitDialog::PlotWindowBestFitDialog(PlotWindow *plotWindow, QWidget *parent)
    : QDialog(parent), m_plotWindowWithCurves(plotWindow) {
    qRegisterMetaType<Orva::CubePlotCurve *>("Orva::CubePlotCurve *");
    qRegisterMetaType<QwtPlotSpectrogram *>("QwtPlotSpectrogram *");

    QWidget *optionsHolder = new QWidget;
    QGridLayout *optionsLayout = new QGridLayout;

    m_curvesCombo = new QComboBox;
    m_equationLabel = new QLabel;
    m_correlationLabel = new QLabel;
    m_determinationLabel = new QLabel;
    optionsLayout->addWidget(new QLabel("Curve To Fit: "), 0, 0);
    optionsLayout->addWidget(m_curvesCombo, 0, 1);
    optionsLayout->addWidget(new QLabel("Equation from Curve: "), 1, 0);
    optionsLayout->addWidget(m_equationLabel, 1, 1);
    optionsLayout->addWidget(new QLabel("Correlation Coefficient (r): "), 2, 0);
    optionsLayout->addWidget(m_correlationLabel, 2, 1);
    optionsLayout->addWidget(new QLabel("Coefficient of Determination (r<sup>2</sup>): "), 3, 0);
    optionsLayout->addWidget(m_determinationLabel, 3, 1);
    optionsHolder->setLayout(optionsLayout);

    QWidget *buttonsHolder = new QWidget;
    QHBoxLayout *buttonsLayout = new QHBoxLayout;
    buttonsLayout->addStretch();
    m_okayButton = new QPushButton(QIcon::fromTheme("dialog-ok", QIcon()), "&Ok");
    // Slots run in the order they were connected, so the line is added before the dialog closes.
    connect(m_okayButton, SIGNAL(clicked()), this, SLOT(createBestFitLine()));
    connect(m_okayButton, SIGNAL(clicked()), this, SLOT(close()));
    buttonsLayout->addWidget(m_okayButton);
    QPushButton *cancel = new QPushButton(QIcon::fromTheme("dialog-cancel", QIcon()), "&Cancel");
    connect(cancel, SIGNAL(clicked()), this, SLOT(close()));
    buttonsLayout->addWidget(cancel);
    buttonsHolder->setLayout(buttonsLayout);

    QVBoxLayout *mainLayout = new QVBoxLayout;
    mainLayout->addWidget(optionsHolder);
    mainLayout->addWidget(buttonsHolder);
    setLayout(mainLayout);

    // Filled before the signal is connected, so inserting entries triggers no fits; the explicit
    // refresh below does the first one.
    readCurvesFromWindow();
    connect(m_curvesCombo, SIGNAL(currentIndexChanged(int)), this, SLOT(refreshWidgetStates()));
    refreshWidgetStates();
  }


  // Defined here because QScopedPointer needs the complete MultivariateStatistics to delete it,
  // and the header only declares that class.
  PlotWindowBestFitDialog::~PlotWindowBestFitDialog() {
  }


  // Each item goes in at index 0, which reverses the window's order and puts curves above
  // spectrograms. The entry inserted first stays current while the others push it down.
  void PlotWindowBestFitDialog::readCurvesFromWindow() {
    m_curvesCombo->clear();
    if (!m_plotWindowWithCurves) return;

    for (QwtPlotSpectrogram *spectrogram : m_plotWindowWithCurves->plotSpectrograms()) {
      if (!scatterData(spectrogram)) continue;
      m_curvesCombo->insertItem(0, spectrogram->title().text(),
                                QVariant::fromValue(spectrogram));
    }
    for (CubePlotCurve *curve : m_plotWindowWithCurves->plotCurves()) {
      m_curvesCombo->insertItem(0, curve->title().text(), QVariant::fromValue(curve));
    }
  }


  // Although const, this removes stale entries from the combo box. Null means the current entry is
  // a spectrogram or there is none.
  CubePlotCurve *PlotWindowBestFitDialog::selectedCurve() const {
    if (!m_plotWindowWithCurves || !m_curvesCombo) return nullptr;
    while (true) {
      CubePlotCurve *curve = storedPointer<CubePlotCurve>(
          m_curvesCombo->itemData(m_curvesCombo->currentIndex()));
      if (!curve) return nullptr;
      if (m_plotWindowWithCurves->plotCurves().contains(curve)) return curve;
      // Another entry becomes current and is checked in turn. The index change also reruns
      // refreshWidgetStates, so the statistics follow the new entry.
      m_curvesCombo->removeItem(m_curvesCombo->currentIndex());
    }
  }


  // The counterpart of selectedCurve: a curve entry gives null and stays in the list, even if its
  // curve is gone.
  QwtPlotSpectrogram *PlotWindowBestFitDialog::selectedSpectrogram() const {
    if (!m_plotWindowWithCurves || !m_curvesCombo) return nullptr;
    while (true) {
      QwtPlotSpectrogram *spectrogram = storedPointer<QwtPlotSpectrogram>(
          m_curvesCombo->itemData(m_curvesCombo->currentIndex()));
      if (!spectrogram) return nullptr;
      if (m_plotWindowWithCurves->plotSpectrograms().contains(spectrogram)) return spectrogram;
      m_curvesCombo->removeItem(m_curvesCombo->currentIndex());
    }
  }


  // Gives intercept a and slope b, both Null on failure. The statistics must exist; both callers
  // test that first.
  bool PlotWindowBestFitDialog::fit(double &a, double &b) const {
    a = Null;
    b = Null;
    try {
      m_curveMultivariateStats->LinearRegression(a, b);
    }
    catch (iException &) {
      // A failed fit is an expected result here, so its error must not linger in the shared list
      // and turn up in a later message.
      iException::Clear();
      a = Null;
      b = Null;
    }
    return !IsSpecial(a) && !IsSpecial(b);
  }


  void PlotWindowBestFitDialog::refreshWidgetStates() {
    if (CubePlotCurve *curve = selectedCurve()) {
      // Fresh statistics for each entry, or the points of the one shown before would count as
      // well.
      m_curveMultivariateStats.reset(new MultivariateStatistics);
      for (size_t i = 0; i < curve->dataSize(); i++) {
        QPointF point = curve->sample((int) i);
        double x = point.x();
        double y = point.y();
        m_curveMultivariateStats->AddData(&x, &y, 1);
      }
    }
    else if (QwtPlotSpectrogram *spectrogram = selectedSpectrogram()) {
      m_curveMultivariateStats.reset(new MultivariateStatistics);
      if (ScatterPlotData const *data = scatterData(spectrogram)) {
        for (int i = 0; i < data->numberOfBins(); i++) {
          // A bin counts as many times as it has pixels: a count of 3 weighs like three equal
          // points.
          QPointF position = data->binXY(i);
          m_curveMultivariateStats->AddData(position.x(), position.y(),
                                            (unsigned int) data->binCount(i));
        }
      }
    }

    // A line needs two valid points. Points sharing one x pass this test but fail in fit, and both
    // cases end at the N/A texts below.
    if (m_curveMultivariateStats && m_curveMultivariateStats->ValidPixels() > 1) {
      double a, b;
      if (fit(a, b)) {
        // The plus sign is fixed, so an intercept of -7 reads "x + -7.0".
        m_equationLabel->setText("y = " + number(b) + "x + " + number(a));
        double r = m_curveMultivariateStats->Correlation();
        // With all y equal the slope is 0 and r has no value, yet the line is valid, so OK stays
        // enabled.
        if (IsSpecial(r)) {
          m_correlationLabel->setText("Undefined");
          m_determinationLabel->setText("Undefined");
        }
        else {
          m_correlationLabel->setText(number(r));
          m_determinationLabel->setText(number(r * r));
        }
        m_okayButton->setEnabled(true);
        return;
      }
    }

    m_okayButton->setEnabled(false);
    m_equationLabel->setText("N/A");
    m_correlationLabel->setText("N/A");
    m_determinationLabel->setText("N/A");
  }


  void PlotWindowBestFitDialog::createBestFitLine() {
    if (!m_curveMultivariateStats || !m_plotWindowWithCurves) return;

    if (CubePlotCurve *selected = selectedCurve()) {
      double a, b;
      if (!fit(a, b)) return;

      CubePlotCurve *line = new CubePlotCurve(selected->xUnits(), selected->yUnits());
      int n = (int) selected->dataSize();
      QVector<double> xs(n), ys(n);
      for (int i = 0; i < n; i++) {
        // Takes the x of every sample, including those whose Null y kept them out of the fit, so
        // the line has as many points as the curve.
        xs[i] = selected->sample(i).x();
        ys[i] = a + b * xs[i];
      }
      line->setData(xs.constData(), ys.constData(), n);
      styleLine(line, selected->color(), selected->title().text());
      line->copySource(*selected);
      m_plotWindowWithCurves->add(line);
    }
    else if (QwtPlotSpectrogram *spectrogram = selectedSpectrogram()) {
      double a, b;
      bool fitted = fit(a, b);
      ScatterPlotData const *data = scatterData(spectrogram);
      if (!data || !fitted) return;

      // A spectrogram entry supplies no curve to take units, colour or source from: the units come
      // from the window's axes, the colour is fixed and no source is copied.
      CubePlotCurve *line = new CubePlotCurve(m_plotWindowWithCurves->xAxisUnits(),
                                              m_plotWindowWithCurves->yAxisUnits());
      QVector<double> xs = data->discreteXValues();
      QVector<double> ys(xs.size());
      for (int i = 0; i < xs.size(); i++) ys[i] = a + b * xs[i];
      line->setData(xs.constData(), ys.constData(), xs.size());
      styleLine(line, Qt::red, spectrogram->title().text());
      m_plotWindowWithCurves->add(line);
    }
  }
}
