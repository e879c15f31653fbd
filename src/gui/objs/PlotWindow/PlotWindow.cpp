/*
 * Shows plot curves in a Qwt plot with a legend, a grid, a zoomer, menus and an optional data
 * table. Curves come in by add(), by drop or by paste, the last two decoding a byte form first,
 * and they must match the units of both axes. The plot's item list is the one record of what is
 * shown; the curve lists, the ranges and the table are read from it afresh. Changes to the curves
 * end in replot(), which rescales the axes and then emits plotChanged(), and that signal refills
 * the table.
 */
#include "PlotWindow.h"

#include <algorithm>
#include <limits>
#include <memory>

#include <QApplication>
#include <QBuffer>
#include <QByteArray>
#include <QCheckBox>
#include <QClipboard>
#include <QCoreApplication>
#include <QDialog>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSettings>
#include <QListWidget>
#include <QTableWidget>
#include <QTableWidgetItem>
#include <QToolBar>
#include <QVBoxLayout>

#include <qwt_legend.h>
#include <qwt_plot.h>
#include <qwt_plot_canvas.h>
#include <qwt_plot_grid.h>
#include <qwt_plot_marker.h>
#include <qwt_plot_spectrogram.h>
#include <qwt_plot_zoomer.h>
#include <qwt_scale_draw.h>
#include <qwt_scale_engine.h>
#include <qwt_transform.h>

#include "CubePlotCurve.h"
#include "Filename.h"
#include "iException.h"
#include "iString.h"
#include "PagePrinter.h"
#include "MdiCubeViewport.h"
#include "PlotWindowBestFitDialog.h"
#include "QwtAdapter.h"
#include "SpecialPixel.h"
#include "TableMainWindow.h"
#include "FileDialog.h"

namespace Orva {

  namespace {
    //! An installed picture, "$base/icons/" + file.
    QPixmap iconPicture(QString const &file) {
      // Filename expands the "$base" part, so the icons are found wherever the base directory is.
      std::string name = "$base/icons/" + Filename::ToStd(file);
      return QPixmap(Filename::ToQt(Filename(name).Expanded()));
    }

    //! The desktop theme's icon of the name, else the installed picture (if one is named).
    QIcon themeIcon(char const *name, QString const &fallback = QString()) {
      // The fallback picture counts only where the desktop theme has no icon of this name; without
      // a fallback the result can be an empty icon, and the action or button then shows its text
      // alone.
      return QIcon::fromTheme(name, fallback.isEmpty() ? QIcon() : QIcon(iconPicture(fallback)));
    }

    //! A dialog's right-aligned "&Ok" (Enter) and "&Cancel" buttons, accepting and rejecting it.
    QWidget *okCancelButtons(QDialog *dialog) {
      // The row is made without a parent; the dialog's layout adopts it when the caller adds it.
      // Ok ends in the dialog's accepted() signal, which is where the label and range dialogs
      // apply their fields.
      QWidget *buttons = new QWidget;
      QHBoxLayout *buttonLayout = new QHBoxLayout;
      buttonLayout->addStretch();
      QPushButton *okay = new QPushButton(themeIcon("dialog-ok"), "&Ok");
      okay->setShortcut(Qt::Key_Enter);
      QObject::connect(okay, SIGNAL(clicked()), dialog, SLOT(accept()));
      buttonLayout->addWidget(okay);
      QPushButton *cancel = new QPushButton(themeIcon("dialog-cancel"), "&Cancel");
      QObject::connect(cancel, SIGNAL(clicked()), dialog, SLOT(reject()));
      buttonLayout->addWidget(cancel);
      buttons->setLayout(buttonLayout);
      return buttons;
    }

    //! The dotted, solid-brush pen of width 1 of the grid lines.
    QPen gridPen(QColor const &color) {
      return QPen(QBrush(color, Qt::SolidPattern), 1, Qt::DotLine, Qt::SquareCap, Qt::BevelJoin);
    }
  }


  PlotWindow::PlotWindow(QString title, PlotCurve::Units xAxisUnits,
                         PlotCurve::Units yAxisUnits, QWidget *parent, MenuOptions options)
    : MainWindow(title, parent), m_parent(parent), m_xAxisUnits(xAxisUnits),
      m_yAxisUnits(yAxisUnits), m_plot(nullptr), m_grid(nullptr), m_zoomer(nullptr),
      m_allowUserToAddCurves(true), m_autoscaleAxes(true), m_toolBar(nullptr),
      m_pasteAct(nullptr), m_tableWindow(nullptr),
      m_autoScaleCheckBox(nullptr), m_xLogCheckBox(nullptr), m_yLogCheckBox(nullptr),
      m_xMinEdit(nullptr), m_xMaxEdit(nullptr), m_yMinEdit(nullptr), m_yMaxEdit(nullptr),
      m_plotTitleText(nullptr), m_xAxisText(nullptr), m_yAxisText(nullptr) {
    // A parent is required because m_parent is later handed to the print dialog, the save dialog
    // and the table window.
    if (!parent) {
      throw iException::Message(iException::ProgrammerError,
          "PlotWindow cannot be instantiated with a NULL parent", "PlotWindow", __LINE__);
    }

    installEventFilter(this);
    setAcceptDrops(true);

    // Everything below works on the plot, and readSettings() needs the tool bar to exist before
    // its position can be restored, so the widgets come first.
    createWidgets(options);

    // The title has to be set before readSettings(), since the name of the state file is made from
    // it.
    setWindowTitle(title);
    setPlotBackground(Qt::black);

    connect(QApplication::clipboard(), SIGNAL(changed(QClipboard::Mode)),
            this, SLOT(onClipboardChanged()));
    // From here on every plotChanged() rebuilds the table; fillTable() returns at once as long as
    // no table window has been made.
    connect(this, SIGNAL(plotChanged()), this, SLOT(fillTable()));

    m_plot->setAxisTitle(QwtPlot::xBottom, PlotCurve::unitsTitle(m_xAxisUnits));
    m_plot->setAxisTitle(QwtPlot::yLeft, PlotCurve::unitsTitle(m_yAxisUnits));
    // Texts set later, by the windows built on this one or the label dialog, keep the fonts.
    QwtAdapter::completeTitleFonts(m_plot);
    setPlotTitle(title);

    // The clipboard signals only changes, so the paste action is set once by hand for what the
    // clipboard holds already.
    onClipboardChanged();
    readSettings();

    // Qt hides a widget whose window flags change, so this is done in the constructor, before the
    // window is shown.
    setWindowFlags(Qt::Dialog);
  }


  PlotWindow::~PlotWindow() {
  }


  // Builds the plot first, because the legend, the grid and the zoomer are attached to it, and the
  // menus last, because their actions are children of the plot.
  void PlotWindow::createWidgets(MenuOptions options) {
    m_plot = new QwtPlot();
    // Lets eventFilter() see a close of the plot itself, which also saves the settings.
    m_plot->installEventFilter(this);

    m_plot->setAxisMaxMinor(QwtPlot::yLeft, 5);
    // Up to 30 major steps may stand on the x axis; the labels are turned by 45 degrees below so
    // that they have room next to each other.
    m_plot->setAxisMaxMajor(QwtPlot::xBottom, 30);
    m_plot->setAxisMaxMinor(QwtPlot::xBottom, 5);
    m_plot->setAxisLabelRotation(QwtPlot::xBottom, 45);
    m_plot->setAxisLabelAlignment(QwtPlot::xBottom, Qt::AlignRight);

    WatchedLegend *legend = new WatchedLegend();
    legend->setDefaultItemMode(QwtLegendData::Clickable);
    legend->setWhatsThis("Right Click on a legend item to display the context menu.");
    // The ratio 1.0 is the largest Qwt takes, so the legend gets as much width as possible before
    // it is shrunk.
    m_plot->insertLegend(legend, QwtPlot::RightLegend, 1.0);

    // The grid exists from the start but hidden, so showHideGrid() only has to flip its
    // visibility. Its white major lines suit the black background set by the constructor.
    m_grid = new QwtPlotGrid;
    m_grid->enableXMin(true);
    m_grid->setMajorPen(gridPen(Qt::white));
    m_grid->setMinorPen(gridPen(Qt::gray));
    m_grid->attach(m_plot);
    m_grid->setVisible(false);

    // The second argument makes the zoomer replot before it takes its zoom base, so the base comes
    // from computed scales.
    m_zoomer = new QwtPlotZoomer(m_plot->canvas(), true);
    m_zoomer->setRubberBandPen(QPen(Qt::lightGray));
    m_zoomer->setTrackerPen(QPen(Qt::lightGray));

    setCentralWidget(m_plot);
    setupDefaultMenu(options);
  }


  // Puts a curve on the plot if its units fit. A refused curve, or a null one, brings up a warning
  // and stays with the caller, who can tell by curve->plot() not being this plot. An accepted
  // curve belongs to the plot from then on.
  void PlotWindow::add(CubePlotCurve *curve) {
    if (!canAdd(curve)) {
      QMessageBox::warning(nullptr, "Failed to add plot curve",
          "Can not add plot curves with x/y units that do not match the plot's x/y units");
      return;
    }

    // Titles must be unique to tell curves apart in the legend and the table. With "A" and "A (2)"
    // on the plot, another "A" becomes "A (3)". The titles of all plot items are compared, not
    // only those of curves, and the number always grows from the unchanged base, so no "A (2) (2)"
    // arises.
    QString base = curve->title().text();
    QString candidate = base;
    for (int n = 2;; n++) {
      bool taken = false;
      for (QwtPlotItem *item : m_plot->itemList()) {
        if (item->title().text() == candidate) {
          taken = true;
          break;
        }
      }
      if (!taken) break;
      candidate = base + " (" + QString::number(n) + ")";
    }

    curve->setTitle(candidate);
    // The curve must be on the plot before attachMarkers(), which puts the markers on the curve's
    // own plot.
    curve->attach(m_plot);
    curve->attachMarkers();

    fillTable();
    // A curve that arrives while all curves or symbols are hidden is hidden too, in line with the
    // menu texts.
    updateVisibility(curve);

    // A repaint request of the curve is passed on as plotChanged(), so the table follows it. The
    // deletion of a curve, wherever it happens, fits the axes to those that are left.
    connect(curve, SIGNAL(needsRepaint()), this, SIGNAL(plotChanged()));
    connect(curve, SIGNAL(destroyed(QObject *)), this, SLOT(resetScale()));

    replot();
  }


  // Both units must match exactly; a null curve is refused here, so callers need no check of their
  // own.
  bool PlotWindow::canAdd(CubePlotCurve *curve) const {
    return curve && curve->xUnits() == m_xAxisUnits && curve->yUnits() == m_yAxisUnits;
  }


  // Lists the cube plot curves from the end of the item list, which Qwt sorts by z, so the topmost
  // comes first. Curves whose colour is fully transparent are left out, which the const overload
  // does not do.
  QList<CubePlotCurve *> PlotWindow::plotCurves() {
    QList<CubePlotCurve *> curves;
    QwtPlotItemList items = m_plot->itemList();
    for (int i = items.size() - 1; i >= 0; i--) {
      if (items[i]->rtti() != QwtPlotItem::Rtti_PlotCurve) continue;
      // A plain PlotCurve reports the same rtti, so the cast still has to sort out the curves that
      // are no CubePlotCurve.
      CubePlotCurve *curve = dynamic_cast<CubePlotCurve *>(items[i]);
      if (curve && curve->color().alpha() != 0) curves << curve;
    }
    return curves;
  }


  // Unlike the other overload, this one keeps fully transparent curves. Const methods such as
  // findDataRange() pick it, so such a curve counts for the axis range although it has no table
  // column and is not painted.
  QList<CubePlotCurve const *> PlotWindow::plotCurves() const {
    QList<CubePlotCurve const *> curves;
    QwtPlotItemList items = m_plot->itemList();
    for (int i = items.size() - 1; i >= 0; i--) {
      if (items[i]->rtti() != QwtPlotItem::Rtti_PlotCurve) continue;
      if (CubePlotCurve const *curve = dynamic_cast<CubePlotCurve const *>(items[i])) {
        curves << curve;
      }
    }
    return curves;
  }


  // Same order as the curve lists, topmost first; nothing is left out for its colour.
  QList<QwtPlotSpectrogram *> PlotWindow::plotSpectrograms() {
    QList<QwtPlotSpectrogram *> result;
    QwtPlotItemList items = m_plot->itemList();
    for (int i = items.size() - 1; i >= 0; i--) {
      if (items[i]->rtti() != QwtPlotItem::Rtti_PlotSpectrogram) continue;
      if (QwtPlotSpectrogram *s = dynamic_cast<QwtPlotSpectrogram *>(items[i])) result << s;
    }
    return result;
  }


  QList<QwtPlotSpectrogram const *> PlotWindow::plotSpectrograms() const {
    QList<QwtPlotSpectrogram const *> result;
    QwtPlotItemList items = m_plot->itemList();
    for (int i = items.size() - 1; i >= 0; i--) {
      if (items[i]->rtti() != QwtPlotItem::Rtti_PlotSpectrogram) continue;
      if (QwtPlotSpectrogram const *s = dynamic_cast<QwtPlotSpectrogram const *>(items[i])) {
        result << s;
      }
    }
    return result;
  }


  // Removes curves and histograms by their rtti, transparent curves included; the grid and
  // spectrograms stay.
  void PlotWindow::clearPlotCurves() {
    // The curves are gathered first: deleting one also deletes its markers.
    QList<QwtPlotItem *> doomed;
    QwtPlotItemList items = m_plot->itemList();
    for (int i = items.size() - 1; i >= 0; i--) {
      int rtti = items[i]->rtti();
      if (rtti == QwtPlotItem::Rtti_PlotCurve || rtti == QwtPlotItem::Rtti_PlotHistogram) {
        doomed << items[i];
      }
    }
    for (QwtPlotItem *item : doomed) delete item;
    // One replot() after the last deletion fits the scales to the emptied plot and tells the
    // table.
    replot();
  }


  void PlotWindow::clearPlot() {
    clearPlotCurves();
    clearTable();
  }


  // Gives the smallest and largest value of all cube plot curves along one axis. Without any
  // point, or for an axis other than xBottom and yLeft, it gives 1 to 10. If all values are equal
  // the range is widened by 0.5 on both sides, so a single band 4 gives 3.5 to 4.5 and the axis
  // never has zero length.
  QPair<double, double> PlotWindow::findDataRange(int axis) const {
    double smallest = std::numeric_limits<double>::max();
    // The negated maximum is the lowest double; numeric_limits::min() is the smallest positive one
    // and would hide negative values.
    double largest = -std::numeric_limits<double>::max();
    bool found = false;
    for (CubePlotCurve const *curve : plotCurves()) {
      for (size_t i = 0; i < curve->dataSize(); i++) {
        QPointF point = curve->sample((int) i);
        double value;
        if (axis == QwtPlot::xBottom) value = point.x();
        else if (axis == QwtPlot::yLeft) value = point.y();
        else continue;
        smallest = std::min(smallest, value);
        largest = std::max(largest, value);
        found = true;
      }
    }
    if (!found) return QPair<double, double>(1.0, 10.0);
    if (smallest == largest) return QPair<double, double>(smallest - 0.5, largest + 0.5);
    return QPair<double, double>(smallest, largest);
  }


  // Leaves any zoom, computes the scales anew if they are automatic, and makes the result the new
  // zoom base. With automatic scaling off, only the return to the present zoom base is left of
  // this.
  void PlotWindow::resetScale() {
    // This sets the axes to the old zoom base, so it has to come before the new scales; done
    // later, it would overwrite them.
    m_zoomer->zoom(0);
    if (m_autoscaleAxes) {
      // Band axes run exactly from the first to the last band, where Qwt's automatic scaling may
      // round the ends outwards to whole steps. The step of 0.0 leaves the step size to Qwt.
      if (m_xAxisUnits == PlotCurve::Band) {
        QPair<double, double> range = findDataRange(QwtPlot::xBottom);
        m_plot->setAxisScale(QwtPlot::xBottom, range.first, range.second, 0.0);
      }
      else {
        m_plot->setAxisAutoScale(QwtPlot::xBottom);
      }
      if (m_yAxisUnits == PlotCurve::Band) {
        QPair<double, double> range = findDataRange(QwtPlot::yLeft);
        m_plot->setAxisScale(QwtPlot::yLeft, range.first, range.second, 0.0);
      }
      else {
        m_plot->setAxisAutoScale(QwtPlot::yLeft);
      }
    }
    // The true makes the zoomer replot first: automatic scales are computed only in a replot, and
    // the base must be taken from the finished ones.
    m_zoomer->setZoomBase(true);
    m_plot->replot();
  }


  // The scales come first, so whoever listens to plotChanged() finds the plot up to date.
  void PlotWindow::replot() {
    resetScale();
    emit plotChanged();
  }


  void PlotWindow::paint(MdiCubeViewport *vp, QPainter *painter) {
    // Uses the list without transparent curves, so those leave no trace on the viewport either.
    for (CubePlotCurve *curve : plotCurves()) curve->paint(vp, painter);
  }


  void PlotWindow::update(MdiCubeViewport *) {
  }


  // Says whether the data holds a curve this window would accept. The units are known only after
  // decoding, so a temporary curve is built for the question and dropped again. Data that cannot
  // be decoded counts as no, and its error is cleared so that it does not turn up in a later
  // message.
  bool PlotWindow::userCanAddCurve(QMimeData const *data) {
    if (!m_allowUserToAddCurves || !data || !data->hasFormat(CubePlotCurve::mimeType())) {
      return false;
    }
    try {
      CubePlotCurve candidate(data->data(CubePlotCurve::mimeType()));
      return canAdd(&candidate);
    }
    catch (iException &) {
      iException::Clear();
      return false;
    }
  }


  void PlotWindow::dragEnterEvent(QDragEnterEvent *event) {
    QwtLegend *legend = qobject_cast<QwtLegend *>(m_plot->legend());
    QObject *source = event->source();
    // A drag that began in this window's own legend is not accepted; dropping it here would only
    // add a second copy of a curve already shown.
    if (legend && source && source == legend->contentsWidget()) return;
    if (userCanAddCurve(event->mimeData())) event->acceptProposedAction();
  }


  // Asks whether to copy or move when the drag source permits both, and otherwise follows the
  // proposed action. The proposed choice stands in bold type.
  void PlotWindow::dropEvent(QDropEvent *event) {
    if (!m_allowUserToAddCurves || !event->mimeData()->hasFormat(CubePlotCurve::mimeType())) {
      return;
    }

    QMenu menu;
    QAction *copyAct = nullptr;
    QAction *moveAct = nullptr;
    QFont bold;
    bold.setWeight(75);
    if (event->possibleActions() & Qt::CopyAction) {
      copyAct = menu.addAction("&Copy Here");
      if (event->proposedAction() == Qt::CopyAction) copyAct->setFont(bold);
    }
    if (event->possibleActions() & Qt::MoveAction) {
      moveAct = menu.addAction("&Move Here");
      if (event->proposedAction() == Qt::MoveAction) moveAct->setFont(bold);
    }

    Qt::DropAction action = event->proposedAction();
    // More than one entry means that both actions are possible. Cancel and a menu closed without a
    // choice both leave the drop unaccepted.
    if (menu.actions().size() > 1) {
      menu.addSeparator();
      menu.addAction("&Cancel");
      QAction *chosen = menu.exec(mapToGlobal(event->pos()));
      if (chosen && chosen == copyAct) action = Qt::CopyAction;
      else if (chosen && chosen == moveAct) action = Qt::MoveAction;
      else return;
    }
    else if (action == Qt::IgnoreAction) {
      return;
    }

    // The decoded curve belongs to this method until add() has attached it.
    CubePlotCurve *curve = new CubePlotCurve(event->mimeData()->data(CubePlotCurve::mimeType()));
    add(curve);
    // A curve the window refused belongs to nobody.
    if (curve->plot() != m_plot) delete curve;
    emit plotChanged();
    // The action must be set before the event is accepted; the drag source learns from it whether
    // the curve was copied or moved.
    event->setDropAction(action);
    event->accept();
  }


  // Does nothing if adding is forbidden or the clipboard holds no curve, so it may be called at
  // any time. As with a drop, a curve that add() refused is deleted here.
  void PlotWindow::pasteCurve() {
    if (!m_allowUserToAddCurves) return;
    QMimeData const *data = QApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (!data || !data->hasFormat(CubePlotCurve::mimeType())) return;

    CubePlotCurve *curve = new CubePlotCurve(data->data(CubePlotCurve::mimeType()));
    add(curve);
    if (curve->plot() != m_plot) delete curve;
    emit plotChanged();
  }


  void PlotWindow::onClipboardChanged() {
    if (!m_pasteAct) return;
    // The check decodes the curve, so the action is enabled only for a curve whose units fit this
    // window, not for every curve on the clipboard.
    m_pasteAct->setEnabled(
        userCanAddCurve(QApplication::clipboard()->mimeData(QClipboard::Clipboard)));
  }


  // Offers Paste on a right click, but only if the clipboard holds a curve that fits; otherwise no
  // menu appears. This is no override of Qt's handler: eventFilter() calls it with the widget that
  // was clicked.
  void PlotWindow::mousePressEvent(QObject *object, QMouseEvent *event) {
    QWidget *widget = qobject_cast<QWidget *>(object);
    if (!widget || event->button() != Qt::RightButton) return;
    if (!userCanAddCurve(QApplication::clipboard()->mimeData(QClipboard::Clipboard))) return;

    QMenu menu;
    QAction *paste = menu.addAction(themeIcon("edit-paste"), "Paste");
    // A menu closed without a choice gives null, which differs from the paste action, so nothing
    // is pasted.
    if (menu.exec(widget->mapToGlobal(event->pos())) == paste) pasteCurve();
  }


  // Watches both the window and its plot. The plot's events are only looked at and always passed
  // on, while the window's own events also go through the filter of MainWindow.
  bool PlotWindow::eventFilter(QObject *object, QEvent *event) {
    if (object == this && event->type() == QEvent::MouseButtonPress) {
      QMouseEvent *press = static_cast<QMouseEvent *>(event);
      // Presses on the canvas are left to the zoomer. A press elsewhere in the window goes to the
      // paste menu and ends here, whichever button it was.
      if (childAt(press->pos()) != m_plot->canvas()) {
        mousePressEvent(this, press);
        return true;
      }
    }

    // The settings are written before it is known whether the close will be blocked, so a blocked
    // close saves them as well.
    if (event->type() == QEvent::Close && (object == this || object == m_plot)) {
      writeSettings();
    }

    if (object != this) return false;

    bool blocked = MainWindow::eventFilter(object, event);
    // closed() is emitted only if the base class lets the close through, so listeners do not take
    // a window for closed that stays open.
    if (event->type() == QEvent::Close && !blocked) emit closed();
    return blocked;
  }


  QString PlotWindow::stateFileName() const {
    // The file depends on the window title: windows with the same title share their saved layout,
    // and a window renamed after construction writes to another file than it read.
    return settingsFileName(QCoreApplication::applicationName(), windowTitle());
  }


  void PlotWindow::readSettings() {
    MainWindow::readSettings();
    QSettings settings(stateFileName(), QSettings::NativeFormat);
    // The default "0" is no valid state; restoreState() refuses it and the layout stays as it was
    // built.
    QByteArray state = settings.value("state", QByteArray("0")).toByteArray();
    // The version 0 must equal the one given to saveState() in writeSettings(), or every saved
    // state is refused.
    restoreState(state, 0);
  }


  void PlotWindow::writeSettings() {
    MainWindow::writeSettings();
    QSettings settings(stateFileName(), QSettings::NativeFormat);
    settings.setValue("state", saveState(0));
    settings.sync();
  }


  QString PlotWindow::defaultWindowTitle() {
    return "Plot";
  }


  void PlotWindow::showWindow() {
    raise();
    show();
  }


  void PlotWindow::setUserCanAddCurves(bool allow) {
    m_allowUserToAddCurves = allow;
  }


  bool PlotWindow::userCanAddCurves() const {
    return m_allowUserToAddCurves;
  }


  // Stops resetScale() from computing new ranges; the present scale stays as it is. The range
  // dialog can turn automatic scaling on again.
  void PlotWindow::disableAxisAutoScale() {
    m_autoscaleAxes = false;
  }


  PlotCurve::Units PlotWindow::xAxisUnits() const {
    return m_xAxisUnits;
  }


  PlotCurve::Units PlotWindow::yAxisUnits() const {
    return m_yAxisUnits;
  }


  QwtPlot *PlotWindow::plot() {
    return m_plot;
  }


  QwtPlotZoomer *PlotWindow::zoomer() {
    return m_zoomer;
  }


  void PlotWindow::setPlotTitle(QString title) {
    m_plot->setTitle(title);
  }


  QString PlotWindow::plotTitle() const {
    return m_plot->title().text();
  }


  void PlotWindow::setAxisLabel(int axis, QString label) {
    m_plot->setAxisTitle(axis, label);
  }


  void PlotWindow::setPlotBackground(QColor color) {
    m_plot->setCanvasBackground(QBrush(color));
  }


  QColor PlotWindow::plotBackgroundColor() const {
    return m_plot->canvasBackground().color();
  }


  // Menus and actions

  void PlotWindow::setupDefaultMenu(MenuOptions options) {
    // Each bit of options adds its action to a menu, to the tool bar or to both; Close and Paste
    // are there in any case. The finished lists go to setMenus(), which fills the bars.
    QMenu *fileMenu = new QMenu("&File");
    QMenu *editMenu = new QMenu("&Edit");
    QMenu *optionsMenu = new QMenu("&Options");
    QMenu *helpMenu = new QMenu("&Help");
    QList<QAction *> toolBarActions;

    // Makes an action owned by the plot, so it lives on when setMenus() later clears the bars. The
    // slot is named by the SLOT() macro and looked up at run time, so a misspelt slot fails only
    // with a warning.
    auto action = [this](QString const &text, QIcon const &icon, QString const &whatsThis,
                         char const *slot) {
      QAction *act = new QAction(m_plot);
      act->setText(text);
      act->setIcon(icon);
      if (!whatsThis.isEmpty()) act->setWhatsThis(whatsThis);
      connect(act, SIGNAL(triggered()), this, slot);
      return act;
    };

    if (options & SaveOption) {
      QAction *act = action("&Save Plot As", themeIcon("document-save-as", "filesaveas.png"),
          "<b>Function:</b>  Save the plot as a png, jpg, or tif file.", SLOT(savePlot()));
      fileMenu->addAction(act);
      toolBarActions << act;
    }
    if (options & PrintOption) {
      QAction *act = action("&Print Plot", themeIcon("document-print", "fileprint.png"),
          "<b>Function:</b>  Sends the plot image to the printer", SLOT(printPlot()));
      fileMenu->addAction(act);
      toolBarActions << act;
    }
    if (options & ShowTableOption) {
      QAction *act = action("Show Table", iconPicture("plot_table.png"),
          "<b>Function:</b>  Activates the table which displays the data of the current plot",
          SLOT(showTable()));
      fileMenu->addAction(act);
      toolBarActions << act;
    }
    fileMenu->addAction(action("&Close", themeIcon("document-close"), QString(), SLOT(close())));

    if (options & TrackMouseOption) {
      QAction *act = action("Show Mouse &Tracking", iconPicture("goto.png"),
          "<b>Function:</b>  Displays the x,y coordinates as the cursor moves around on the plot.",
          SLOT(trackerEnabled()));
      // Starts unchecked to agree with the zoomer, whose tracker first works only during a
      // selection. trackerEnabled() flips the mode without looking at the check mark, so the two
      // have to start in step.
      act->setCheckable(true);
      act->setChecked(false);
      optionsMenu->addAction(act);
    }
    if (options & BackgroundSwitchOption) {
      QAction *act = action("White/Black &Background", iconPicture("plot_switchBackgrd.png"),
          "<b>Function:</b>  Switch the background color between black and white.",
          SLOT(switchBackground()));
      optionsMenu->addAction(act);
      toolBarActions << act;
    }
    if (options & ShowHideGridOption) {
      // Kept in a member because showHideGrid() changes its text.
      m_showHideGrid = action("Show Grid", iconPicture("plot_grid.png"),
          "<b>Function:</b>  Display grid lines on the plot.", SLOT(showHideGrid()));
      optionsMenu->addAction(m_showHideGrid);
      toolBarActions << m_showHideGrid;
    }
    if (options & RenameLabelsOption) {
      QAction *act = action("Rename Plot &Labels", iconPicture("plot_renameLabels.png"),
          "<b>Function:</b>  Edit the plot title, x and y axis labels.",
          SLOT(changePlotLabels()));
      optionsMenu->addAction(act);
      toolBarActions << act;
    }
    if (options & SetDisplayRangeOption) {
      QAction *act = action("Set &Display Range", iconPicture("plot_setScale.png"),
          "<b>Function:</b>  Adjust the scale for the x and y axis on the plot.",
          SLOT(setDefaultRange()));
      optionsMenu->addAction(act);
      toolBarActions << act;
    }
    if (options & ShowHideCurvesOption) {
      // The text of this action is also the state: "Hide All Curves" means that the curves are
      // shown now. showHideAllCurves() and updateVisibility() compare it literally, so a change of
      // the wording has to be made in all three places.
      m_showHideAllCurves = action("Hide All Curves", iconPicture("plot_showCurves.png"),
          "<b>Function:</b>  Displays or hides all the curves currently displayed on the plot.",
          SLOT(showHideAllCurves()));
      optionsMenu->addAction(m_showHideAllCurves);
      toolBarActions << m_showHideAllCurves;
    }
    if (options & ShowHideMarkersOption) {
      // Here too the text holds the state, read by showHideAllMarkers() and updateVisibility().
      m_showHideAllMarkers = action("Hide All Symbols", iconPicture("plot_markers.png"),
          "<b>Function:</b>  Displays or hides a symbol for each data point plotted on a plot.",
          SLOT(showHideAllMarkers()));
      optionsMenu->addAction(m_showHideAllMarkers);
      toolBarActions << m_showHideAllMarkers;
    }
    if (options & ResetScaleOption) {
      toolBarActions << action("Reset Scale", iconPicture("plot_resetscale.png"),
          "<b>Function:</b>  Reset the plot's scale.", SLOT(resetScale()));
    }
    if (options & ClearPlotOption) {
      toolBarActions << action("Clear Plot", iconPicture("plot_clear.png"),
          "<b>Function:</b>  Removes all the curves from the plot.", SLOT(clearPlot()));
    }
    if (options & BestFitLineOption) {
      QAction *act = action("Create Best Fit Line", iconPicture("linefit.png"),
          "<b>Function:</b>  Calculates a best fit line from an existing curve.",
          SLOT(createBestFitLine()));
      optionsMenu->addAction(act);
      toolBarActions << act;
    }

    m_pasteAct = new QAction(themeIcon("edit-paste"), "&Paste Curve", m_plot);
    // Disabled until onClipboardChanged(), called later in the constructor, has looked at the
    // clipboard.
    m_pasteAct->setEnabled(false);
    m_pasteAct->setShortcut(Qt::CTRL + Qt::Key_V);
    connect(m_pasteAct, SIGNAL(triggered()), this, SLOT(pasteCurve()));
    editMenu->addAction(m_pasteAct);

    QList<QMenu *> menus;
    menus << fileMenu << editMenu;
    // A menu without entries is deleted instead of being shown empty. With no option set, File
    // still has Close and Edit still has Paste, so those two need no such test.
    if (!optionsMenu->actions().isEmpty()) menus << optionsMenu;
    else delete optionsMenu;
    if (!helpMenu->actions().isEmpty()) menus << helpMenu;
    else delete helpMenu;

    setMenus(menus, toolBarActions);
  }


  // Replaces all menus and tool bar actions by the given ones. The tool bar is made at the first
  // call and only emptied later, so a position the user gave it survives a change of menus.
  void PlotWindow::setMenus(QList<QMenu *> menus, QList<QAction *> actions) {
    if (!m_toolBar) {
      m_toolBar = new QToolBar(this);
      // saveState() and restoreState() recognise a tool bar by its object name; without it the
      // position would not be restored.
      m_toolBar->setObjectName("PlotWindow");
      m_toolBar->setIconSize(QSize(22, 22));
      m_toolBar->setAllowedAreas(Qt::TopToolBarArea | Qt::LeftToolBarArea |
                                 Qt::RightToolBarArea);
      addToolBar(Qt::TopToolBarArea, m_toolBar);
    }
    else {
      m_toolBar->clear();
    }

    menuBar()->clear();
    for (QMenu *menu : menus) menuBar()->addMenu(menu);
    for (QAction *action : actions) m_toolBar->addAction(action);
  }


  // Turns a white background black and any other colour white. The major grid lines, the rubber
  // band and the tracker take the opposite colour; the minor lines keep their gray, which shows on
  // both.
  void PlotWindow::switchBackground() {
    QColor major = Qt::black;
    if (plotBackgroundColor() == QColor(Qt::white)) {
      setPlotBackground(Qt::black);
      major = Qt::white;
    }
    else {
      setPlotBackground(Qt::white);
    }
    m_grid->setMajorPen(gridPen(major));
    m_zoomer->setRubberBandPen(QPen(major));
    m_zoomer->setTrackerPen(QPen(major));
    m_plot->replot();
  }


  void PlotWindow::trackerEnabled() {
    // ActiveOnly shows the coordinates only while an area is being selected, AlwaysOn whenever the
    // pointer is over the canvas.
    if (m_zoomer->trackerMode() == QwtPicker::ActiveOnly) {
      m_zoomer->setTrackerMode(QwtPicker::AlwaysOn);
    }
    else {
      m_zoomer->setTrackerMode(QwtPicker::ActiveOnly);
    }
  }


  void PlotWindow::showHideGrid() {
    m_grid->setVisible(!m_grid->isVisible());
    // The text names what the next click will do, so it is set after the visibility has changed.
    if (m_showHideGrid) m_showHideGrid->setText(m_grid->isVisible() ? "Hide Grid" : "Show Grid");
    m_plot->replot();
  }


  // Reads from the action's text whether to hide or show, then turns the text round for the next
  // click. Without the action, which exists only with its menu option, all curves are shown.
  void PlotWindow::showHideAllCurves() {
    bool show = true;
    if (m_showHideAllCurves) {
      if (m_showHideAllCurves->text() == "Hide All Curves") {
        show = false;
        m_showHideAllCurves->setText("Show All Curves");
        m_showHideAllCurves->setIcon(iconPicture("plot_showCurves.png"));
      }
      else {
        m_showHideAllCurves->setText("Hide All Curves");
        m_showHideAllCurves->setIcon(iconPicture("plot_hideCurves.png"));
      }
    }
    // Goes by rtti and not by plotCurves(), so transparent curves and curves of other classes
    // change too.
    for (QwtPlotItem *item : m_plot->itemList(QwtPlotItem::Rtti_PlotCurve)) {
      item->setVisible(show);
    }
    m_plot->replot();
  }


  void PlotWindow::showHideAllMarkers() {
    bool show = true;
    if (m_showHideAllMarkers) {
      if (m_showHideAllMarkers->text() == "Hide All Symbols") {
        show = false;
        m_showHideAllMarkers->setText("Show All Symbols");
      }
      else {
        m_showHideAllMarkers->setText("Hide All Symbols");
      }
    }
    // Takes every marker on the plot, whichever curve it belongs to.
    for (QwtPlotItem *item : m_plot->itemList(QwtPlotItem::Rtti_PlotMarker)) {
      item->setVisible(show);
    }
    m_plot->replot();
  }


  // Brings one curve into line with the menu texts: while the action still offers "Hide All
  // Curves", curves are shown, and a new one is shown too.
  void PlotWindow::updateVisibility(PlotCurve *curve) {
    if (m_showHideAllCurves) {
      curve->setVisible(m_showHideAllCurves->text() == "Hide All Curves");
      if (m_showHideAllMarkers) {
        curve->setMarkerVisible(m_showHideAllMarkers->text() == "Hide All Symbols");
      }
    }
    emit plotChanged();
  }


  void PlotWindow::changePlotLabels() {
    QDialog *dialog = new QDialog(this);
    dialog->setWindowTitle("Name Plot Labels");
    QGridLayout *layout = new QGridLayout;

    // The fields start with the present texts, so Ok without an edit changes nothing.
    m_plotTitleText = new QLineEdit(m_plot->title().text());
    m_xAxisText = new QLineEdit(m_plot->axisTitle(QwtPlot::xBottom).text());
    m_yAxisText = new QLineEdit(m_plot->axisTitle(QwtPlot::yLeft).text());
    layout->addWidget(new QLabel("Plot Title: "), 0, 0);
    layout->addWidget(m_plotTitleText, 0, 1);
    layout->addWidget(new QLabel("X-Axis Label: "), 1, 0);
    layout->addWidget(m_xAxisText, 1, 1);
    layout->addWidget(new QLabel("Y-Axis Label: "), 2, 0);
    layout->addWidget(m_yAxisText, 2, 1);

    layout->addWidget(okCancelButtons(dialog), 3, 0, 1, 2);

    dialog->setLayout(layout);
    // Another label dialog may be made while this one is open: Ok here
    // takes this dialog's fields.
    QLineEdit *title = m_plotTitleText, *x = m_xAxisText, *y = m_yAxisText;
    // The pointers are captured by value, because a second dialog overwrites the members. They are
    // put back into the members just before setLabels(), which reads only those.
    connect(dialog, &QDialog::accepted, this, [this, title, x, y] {
      m_plotTitleText = title;
      m_xAxisText = x;
      m_yAxisText = y;
      setLabels();
    });
    // show() returns at once and leaves the window usable, which is why the fields are applied
    // through the accepted() signal and not after this line.
    dialog->show();
  }


  // Reads the three edit fields through the members, so these must point to the fields of a living
  // dialog; changePlotLabels() sees to that before each call.
  void PlotWindow::setLabels() {
    m_plot->setTitle(m_plotTitleText->text());
    m_plot->setAxisTitle(QwtPlot::xBottom, m_xAxisText->text());
    m_plot->setAxisTitle(QwtPlot::yLeft, m_yAxisText->text());
    m_plot->replot();
  }


  void PlotWindow::setDefaultRange() {
    QDialog *dialog = new QDialog(this);
    dialog->setWindowTitle("Set Display Range");
    QGridLayout *layout = new QGridLayout;

    auto isLog = [this](int axis) {
      QwtScaleEngine const *engine = m_plot->axisScaleEngine(axis);
      if (!engine) return false;
      // The engine hands out a copy of its transformation, ours to delete.
      std::unique_ptr<QwtTransform> transform(engine->transformation());
      // A linear engine has no transformation and gives null, and the cast of null is null again,
      // so the axis counts as not logarithmic.
      return dynamic_cast<QwtLogTransform const *>(transform.get()) != nullptr;
    };

    m_autoScaleCheckBox = new QCheckBox("Scale X/Y Axes Automatically");
    m_autoScaleCheckBox->setChecked(m_autoscaleAxes);
    layout->addWidget(new QLabel("Auto-Scale: "), 0, 0);
    layout->addWidget(m_autoScaleCheckBox, 0, 1);

    QwtScaleDiv xDiv = m_plot->axisScaleDiv(QwtPlot::xBottom);
    QwtScaleDiv yDiv = m_plot->axisScaleDiv(QwtPlot::yLeft);

    layout->addWidget(new QLabel("<h3>X-Axis</h3>"), 1, 0, 1, 2);
    // The bounds are shown with six significant digits: 0.123456789 appears as 0.123457.
    m_xMinEdit = new QLineEdit(QString::number(xDiv.lowerBound(), 'g', 6));
    m_xMaxEdit = new QLineEdit(QString::number(xDiv.upperBound(), 'g', 6));
    m_xLogCheckBox = new QCheckBox;
    m_xLogCheckBox->setChecked(isLog(QwtPlot::xBottom));
    layout->addWidget(new QLabel("Minimum: "), 2, 0);
    layout->addWidget(m_xMinEdit, 2, 1);
    layout->addWidget(new QLabel("Maximum: "), 3, 0);
    layout->addWidget(m_xMaxEdit, 3, 1);
    layout->addWidget(new QLabel("Logarithmic Scale"), 4, 0);
    layout->addWidget(m_xLogCheckBox, 4, 1);

    layout->addWidget(new QLabel("<h3>Y-Axis</h3>"), 5, 0, 1, 2);
    m_yMinEdit = new QLineEdit(QString::number(yDiv.lowerBound(), 'g', 6));
    m_yMaxEdit = new QLineEdit(QString::number(yDiv.upperBound(), 'g', 6));
    m_yLogCheckBox = new QCheckBox;
    m_yLogCheckBox->setChecked(isLog(QwtPlot::yLeft));
    layout->addWidget(new QLabel("Minimum: "), 6, 0);
    layout->addWidget(m_yMinEdit, 6, 1);
    layout->addWidget(new QLabel("Maximum: "), 7, 0);
    layout->addWidget(m_yMaxEdit, 7, 1);
    layout->addWidget(new QLabel("Logarithmic Scale"), 8, 0);
    layout->addWidget(m_yLogCheckBox, 8, 1);

    layout->addWidget(okCancelButtons(dialog), 9, 0, 1, 2);

    dialog->setLayout(layout);
    // Another range dialog may be made while this one is open: its check
    // box and its Ok work on this dialog's widgets.
    QCheckBox *autoScale = m_autoScaleCheckBox, *xLog = m_xLogCheckBox, *yLog = m_yLogCheckBox;
    QLineEdit *xMin = m_xMinEdit, *xMax = m_xMaxEdit, *yMin = m_yMinEdit, *yMax = m_yMaxEdit;
    auto adopt = [this, autoScale, xLog, yLog, xMin, xMax, yMin, yMax] {
      m_autoScaleCheckBox = autoScale;
      m_xLogCheckBox = xLog;
      m_yLogCheckBox = yLog;
      m_xMinEdit = xMin;
      m_xMaxEdit = xMax;
      m_yMinEdit = yMin;
      m_yMaxEdit = yMax;
    };
    // Connected only after the box got its first state, so that state sends no signal; the direct
    // call before show() enables or disables the fields for it.
    connect(autoScale, &QCheckBox::stateChanged, this, [this, adopt] {
      adopt();
      autoScaleCheckboxToggled();
    });
    connect(dialog, &QDialog::accepted, this, [this, adopt] {
      adopt();
      setUserValues();
    });
    autoScaleCheckboxToggled();
    dialog->show();
  }


  // The bounds can be edited only while automatic scaling is off. The logarithm boxes stay
  // enabled, since setUserValues() applies them in both cases.
  void PlotWindow::autoScaleCheckboxToggled() {
    bool manual = !m_autoScaleCheckBox->isChecked();
    m_xMinEdit->setEnabled(manual);
    m_xMaxEdit->setEnabled(manual);
    m_yMinEdit->setEnabled(manual);
    m_yMaxEdit->setEnabled(manual);
  }


  // Applies the range dialog. The scale engines are replaced first, so the replot that fixes the
  // new zoom base already uses them; the plot takes ownership of each new engine.
  void PlotWindow::setUserValues() {
    if (m_xLogCheckBox->isChecked()) m_plot->setAxisScaleEngine(QwtPlot::xBottom, new QwtLogScaleEngine);
    else m_plot->setAxisScaleEngine(QwtPlot::xBottom, new QwtLinearScaleEngine);
    if (m_yLogCheckBox->isChecked()) m_plot->setAxisScaleEngine(QwtPlot::yLeft, new QwtLogScaleEngine);
    else m_plot->setAxisScaleEngine(QwtPlot::yLeft, new QwtLinearScaleEngine);

    m_autoscaleAxes = m_autoScaleCheckBox->isChecked();
    if (!m_autoscaleAxes) {
      m_plot->setAxisScale(QwtPlot::xBottom, m_xMinEdit->text().toDouble(),
                           m_xMaxEdit->text().toDouble());
      m_plot->setAxisScale(QwtPlot::yLeft, m_yMinEdit->text().toDouble(),
                           m_yMaxEdit->text().toDouble());
      // replot() goes through resetScale(), which first returns to the zoom base. If the base were
      // still 0 to 100 after the user typed 0 to 50, the typed range would be lost at once, so it
      // is made the base here.
      m_zoomer->setZoomBase(true);
    }
    replot();
  }


  void PlotWindow::createBestFitLine() {
    PlotWindowBestFitDialog *dialog = new PlotWindowBestFitDialog(this, m_plot);
    dialog->show();
  }


  namespace {
    //! The printer of every plot window, made at the first print and kept.
    QPrinter *&printerSlot() {
      // Returned by reference, so that PagePrinter::prepare() is handed the pointer itself and not
      // a copy of its value.
      static QPrinter *printer = nullptr;
      return printer;
    }
  }


  QPrinter *PlotWindow::sharedPrinter() {
    // Null as long as nothing has filled the slot.
    return printerSlot();
  }


  void PlotWindow::printPlot() {
    QPrinter *printer = PagePrinter::prepare(printerSlot(), QPrinter::Color);
    QPrintDialog printDialog(printer, m_parent);
    if (printDialog.exec() != QDialog::Accepted) return;
    // Prints the plot widget as it looks on the screen, with its legend, its background and the
    // present zoom.
    PagePrinter::drawScaled(printer, m_plot->grab().toImage());
  }


  void PlotWindow::savePlot() {
    // A name without one of the three suffixes is saved as a PNG file.
    auto written = [](QString const &name) {
      // The comparison is case-sensitive: "a.tif" stays as it is, while "a.PNG" becomes
      // "a.PNG.png".
      bool known = name.endsWith(".png") || name.endsWith(".jpg") || name.endsWith(".tif");
      return known ? name : name + ".png";
    };
    QString output = FileDialog::getSaveFileName(m_parent, "Choose output file", "./",
                                                 "Images (*.png *.jpg *.tif)", written);
    if (output.isEmpty()) return;
    // The same rule is also handed to the file dialog. Applying it again does no harm, as a name
    // that ends in a known suffix comes back unchanged.
    output = written(output);
    // After the rule above there is always a suffix, so the format is one of png, jpg and tif;
    // "plot.v2" has become "plot.v2.png" and gives "png".
    QString format = output.mid(output.lastIndexOf('.') + 1);
    QPixmap picture = m_plot->grab();
    // Encoded in memory first: the image writers are not left to meet a failing file.
    QByteArray encoded;
    QBuffer buffer(&encoded);
    buffer.open(QIODevice::WriteOnly);
    // If encoding fails, the output file is not touched, because writeWhole() is then never
    // called. A write of fewer bytes than were encoded counts as a failure too.
    if (!picture.save(&buffer, format.toLatin1().constData()) ||
        !FileDialog::writeWhole(output, [&](QIODevice &file) {
          return file.write(encoded) == encoded.size();
        })) {
      QMessageBox::information(m_parent, "Error", "Unable to save " + output);
    }
  }


  void PlotWindow::showHelp() {
    QDialog *dialog = new QDialog(m_plot);
    dialog->setWindowTitle("Basic Help");
    QVBoxLayout *layout = new QVBoxLayout;

    // Both helpers append to the layout, so the order of the calls below is the order on the page.
    // The labels get their parent once the layout is set on the dialog.
    auto text = [layout](QString const &t) { layout->addWidget(new QLabel(t)); };
    auto picture = [layout](QString const &file) {
      QLabel *label = new QLabel;
      label->setPixmap(iconPicture(file));
      layout->addWidget(label);
    };
    text("<U>Zoom Options:</U>");
    text("  <b>Left click</b> on the mouse, drag, and release to select an area to zoom in on");
    text("  <b>Middle click</b> on the mouse to zoom out one level");
    text("  <b>Right click</b> on the mouse and select <I>Reset  Scale</I> to clear the zoom "
         "and return to the original plot");
    text("<br><U>Curve Configuration:</U>");
    picture("plot_configure.png");
    text("  <b>To configure the curve properties</b>  Right click on the legend and select "
         "<I>Configure</I> from <br>  the menu or click on the configure icon in the tool bar.");
    text("<br><U>Table Options:</U>");
    picture("plot_table.png");
    text("  <b>To view the table</b> Click on the File menu and select <I>Show Table</I> or "
         "click on the table icon in the <br>   tool bar.");
    dialog->setLayout(layout);
    dialog->show();
  }


  // The data table

  void PlotWindow::showTable() {
    // With no curve, or only fully transparent ones, there is nothing to list and no window opens.
    if (plotCurves().isEmpty()) return;

    // The table window is made at the first request and kept; until then fillTable() costs
    // nothing.
    if (!m_tableWindow) {
      m_tableWindow = new TableMainWindow("Plot Table", m_parent);
      m_tableWindow->setTrackListItems(false);
    }
    // Needed here because changes made before the window existed were never written to it.
    fillTable();
    m_tableWindow->showTable();
    m_tableWindow->syncColumns();
  }


  void PlotWindow::addTableColumn(QString const &heading) {
    // The table window makes a column of every ":"-separated part of a
    // heading and none of an empty one; every curve needs exactly one
    // column, so the column is made under a plain heading that is then
    // replaced by the whole title.
    QTableWidget *table = m_tableWindow->table();
    // The count before the call is the index of the new column, as long as addToTable() appends:
    // with three columns present, the new one is number 3.
    int column = table->columnCount();
    m_tableWindow->addToTable(true, "column", heading, -1, Qt::Horizontal, heading);
    table->horizontalHeaderItem(column)->setText(heading);
  }


  // Rebuilds the whole table: one row for each distinct x of all curves, in rising order, with x
  // in column 0 and one column for each curve. Curves at x = 1, 2, 3 and x = 2, 4 give the rows 1,
  // 2, 3, 4, and the second curve shows "N/A" at 1 and 3.
  void PlotWindow::fillTable() {
    if (!m_tableWindow) return;

    QTableWidget *table = m_tableWindow->table();
    // The window's list is emptied along with the table, so that both start afresh before
    // addTableColumn() runs.
    m_tableWindow->listWidget()->clear();
    table->clear();
    table->setRowCount(0);
    table->setColumnCount(0);

    // This one list sets the column order and is used again for the cells: column c always shows
    // curves[c - 1]. Fetching it anew in between could mix up headings and values.
    QList<CubePlotCurve *> curves = plotCurves();
    addTableColumn(m_plot->axisTitle(QwtPlot::xBottom).text());
    for (CubePlotCurve *curve : curves) addTableColumn(curve->title().text());

    QVector<double> xs;
    for (CubePlotCurve *curve : curves) {
      for (size_t i = 0; i < curve->dataSize(); i++) xs << curve->sample((int) i).x();
    }
    std::sort(xs.begin(), xs.end());
    // std::unique removes only neighbouring duplicates, so the values have to be sorted first.
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());

    auto number = [](double value) {
      return QString::fromStdString(iString(value, 14));
    };

    table->setRowCount(xs.size());
    for (int row = 0; row < xs.size(); row++) {
      bool lastRow = row == xs.size() - 1;
      table->setItem(row, 0, new QTableWidgetItem(number(xs[row])));
      // A column is fitted to its contents only at the last row, when all its texts are in place.
      if (lastRow) table->resizeColumnToContents(0);

      for (int column = 1; column < table->columnCount() && column - 1 < curves.size();
           column++) {
        CubePlotCurve *curve = curves[column - 1];
        // Null stands for "not found yet": the search ends at the first sample with this x and a y
        // other than Null. The exact comparison of x works because the row values were copied from
        // these same samples.
        double y = Null;
        for (size_t i = 0; i < curve->dataSize() && y == Null; i++) {
          QPointF point = curve->sample((int) i);
          if (point.x() == xs[row]) y = point.y();
        }
        // Null and the other special pixel values lie below ValidMinimum, so a missing point and a
        // special pixel both read "N/A".
        QString text = y < ValidMinimum ? QString("N/A") : number(y);
        table->setItem(row, column, new QTableWidgetItem(text));
        if (lastRow) table->resizeColumnToContents(column);
      }
    }
  }


  // Empties the rows and keeps only the first column, that of x. A table that is hidden or was
  // never made is left alone; showTable() fills it anew before showing it.
  void PlotWindow::clearTable() {
    if (!m_tableWindow || !m_tableWindow->isVisible()) return;
    m_tableWindow->table()->setColumnCount(1);
    m_tableWindow->table()->setRowCount(0);
  }
}
