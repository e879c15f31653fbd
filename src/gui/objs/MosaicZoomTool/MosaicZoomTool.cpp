#include "MosaicZoomTool.h"

#include <algorithm>
#include <cfloat>

#include <QAction>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

#include "MosaicGraphicsView.h"
#include "MosaicSceneWidget.h"

namespace Orva {

  namespace {
    QString const zoomHint =
        "<p><b>Hint:</b>  Left click and drag for a local zoom which scales data in the "
        "marquee to the view</p>";
  }

  //! Creates the Zoom In, Zoom Out and Fit in View actions.
  MosaicZoomTool::MosaicZoomTool(MosaicSceneWidget *scene)
      : MosaicTool(scene), m_metersPerPixel(1.0) {
    m_zoomInAction = new QAction(this);
    m_zoomInAction->setIcon(getIcon("viewmag+.png"));
    m_zoomInAction->setText("Zoom In");
    m_zoomInAction->setToolTip("Zoom in on the mosaic scene");
    m_zoomInAction->setShortcut(Qt::Key_Plus);
    m_zoomInAction->setWhatsThis("<b>Function:</b> Zoom in 2X at the center of the active "
                                 "viewport <p><b>Shortcut:</b>  +</p> <p><b>Mouse:</b>  "
                                 "LeftButton zooms in 2X under pointer</p> " + zoomHint);
    connect(m_zoomInAction, SIGNAL(triggered()), this, SLOT(zoomIn2X()));

    m_zoomOutAction = new QAction(this);
    m_zoomOutAction->setIcon(getIcon("viewmag-.png"));
    m_zoomOutAction->setText("Zoom Out");
    m_zoomOutAction->setToolTip("Zoom out on the mosaic scene");
    m_zoomOutAction->setShortcut(Qt::Key_Minus);
    m_zoomOutAction->setWhatsThis("<b>Function:</b> Zoom out 2X at the center of the view "
                                  "<p><b>Shortcut:</b>  -</p> <p><b>Mouse:</b>  RightButton "
                                  "zooms out 2X under pointer</p> " + zoomHint);
    connect(m_zoomOutAction, SIGNAL(triggered()), this, SLOT(zoomOut2X()));

    m_zoomFitAction = new QAction(this);
    m_zoomFitAction->setIcon(getIcon("viewmagfit.png"));
    m_zoomFitAction->setText("Fit in View");
    m_zoomFitAction->setToolTip("Zoom to where all of the cubes are visible in the mosaic scene");
    m_zoomFitAction->setShortcut(Qt::Key_Asterisk);
    m_zoomFitAction->setWhatsThis("<b>Function:</b> Fit the entire mosaic inside the view. "
                                  "<p><b>Shortcut:</b> *</p> <p><b>Hint:</b> Many shortcuts "
                                  "for the zoom tool and other tools are easily available on "
                                  "the numeric keypad</p>");
    connect(m_zoomFitAction, SIGNAL(triggered()), this, SLOT(zoomFit()));
  }

  QList<QAction *> MosaicZoomTool::getViewActions() {
    QList<QAction *> actions;
    actions << m_zoomInAction << m_zoomOutAction << m_zoomFitAction;
    return actions;
  }

  //! The pad action: icon "viewmag.png", shortcut z.
  QAction *MosaicZoomTool::getPrimaryAction() {
    QAction *action = new QAction(this);
    action->setIcon(getIcon("viewmag.png"));
    action->setToolTip("Zoom (z)");
    action->setShortcut(Qt::Key_Z);
    action->setWhatsThis(
        "<b>Function:</b>  Zoom in or out of the current cube.<br><br>This tool gives you a "
        "<b>click</b> to zoom by 2X and center on the point you clicked on, a <b>right-click</b> "
        "to zoom out by 2X and center on the point you clicked on, a <b>click and drag</b> box "
        "to best fit the given area into the visible screen, a <b>right-click and drag</b> box "
        "to zoom out and center on the center (smaller box means zoom out more), and disables "
        "context menus on the mosaic scene.<p><b>Shortcut:</b>  z</p> ");
    return action;
  }

  //! The three zoom buttons and the meters-per-pixel box.
  QWidget *MosaicZoomTool::getToolBarWidget() {
    QWidget *widget = new QWidget;
    QHBoxLayout *layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);

    for (QAction *action : getViewActions()) {
      QToolButton *button = new QToolButton;
      button->setAutoRaise(true);
      button->setDefaultAction(action);
      button->setIconSize(QSize(22, 22));
      layout->addWidget(button);
    }

    m_scaleBox = new QDoubleSpinBox;
    m_scaleBox->setRange(DBL_MIN, DBL_MAX);
    m_scaleBox->setDecimals(8);
    connect(m_scaleBox, SIGNAL(editingFinished()), this, SLOT(zoomManual()));
    layout->addWidget(m_scaleBox);
    layout->addWidget(new QLabel("Meters per pixel"));
    layout->addStretch(1);

    widget->setLayout(layout);
    return widget;
  }

  /**
   * Active: cubes not selectable, no context menus, the scene's rubber band
   * on; inactive: the opposite. Then the box is refreshed.
   */
  void MosaicZoomTool::updateTool() {
    if (getWidget()) {
      getWidget()->setCubesSelectable(!isActive());
      getWidget()->getView()->setContextMenuPolicy(isActive() ? Qt::NoContextMenu
                                                              : Qt::DefaultContextMenu);
      getWidget()->enableRubberBand(isActive());
    }
    updateResolutionBox();
  }

  void MosaicZoomTool::zoomIn2X(QPointF center) {
    zoomBy(2.0, center);
  }

  void MosaicZoomTool::zoomOut2X(QPointF center) {
    zoomBy(0.5, center);
  }

  //! Scales by 1.1.
  void MosaicZoomTool::zoomActual(QPointF center) {
    zoomBy(1.1, center);
  }

  //! Fits every cube into the view, without the limiter.
  void MosaicZoomTool::zoomFit() {
    if (getWidget()) getWidget()->refit();
    updateResolutionBox();
  }

  void MosaicZoomTool::zoomFitWidth() {
  }

  void MosaicZoomTool::zoomFitHeight() {
  }

  /**
   * Zooms to the meters per pixel typed into the box. Qt rounds the box's
   * smallest value to its decimals, so it can hold 0: that is no zoom.
   */
  void MosaicZoomTool::zoomManual() {
    if (!m_scaleBox || !(m_scaleBox->value() > 0)) return;
    zoomBy(m_metersPerPixel / m_scaleBox->value());
  }

  /**
   * Scales the view by the limited factor and centres it on the point; the
   * point (0, 0) counts as no centre.
   */
  void MosaicZoomTool::zoomBy(double factor, QPointF center) {
    if (!getWidget()) return;
    factor = limitZoomBy(factor);
    MosaicGraphicsView *view = getWidget()->getView();
    view->scale(factor, factor);
    if (!center.isNull()) view->centerOn(center);
    updateResolutionBox();
  }

  /**
   * The factor that keeps the view between 1 scene unit across its shorter
   * side and 1e10 across its longer side.
   */
  double MosaicZoomTool::limitZoomBy(double factor) {
    if (!getWidget()) return factor;
    MosaicGraphicsView *view = getWidget()->getView();
    QTransform current = view->transform();
    QTransform inverse = QTransform(current).scale(factor, factor).inverted();

    int shortSide = std::min(view->width(), view->height());
    int longSide = std::max(view->width(), view->height());
    double result = factor;

    double shortSpan = inverse.map(QPointF(shortSide, 0)).x() - inverse.map(QPointF(0, 0)).x();
    if (shortSpan < 1.0) result = shortSide / current.m11();

    double longSpan = inverse.map(QPointF(longSide, 0)).x() - inverse.map(QPointF(0, 0)).x();
    if (longSpan > 1e10) result = longSide / (current.m11() * 1e10);

    return result;
  }

  //! Recomputes meters per pixel from the view and shows it in the box.
  void MosaicZoomTool::updateResolutionBox() {
    if (!m_scaleBox || !getWidget()) return;
    MosaicGraphicsView *view = getWidget()->getView();
    QPointF left = view->mapToScene(QPoint(0, 0));
    QPointF right = view->mapToScene(QPoint(view->width(), 0));
    m_metersPerPixel = (right.x() - left.x()) / view->viewport()->width();
    m_scaleBox->setValue(m_metersPerPixel);
    m_scaleBox->setSingleStep(0.05 * m_metersPerPixel);
  }

  //! A left click zooms in 2X, a right click out, about the point.
  void MosaicZoomTool::mouseButtonRelease(QPointF point, Qt::MouseButton button) {
    if (!isActive()) return;
    if (button == Qt::LeftButton) zoomIn2X(point);
    else if (button == Qt::RightButton) zoomOut2X(point);
  }

  /**
   * Zooms about the wheel's scene point, which stays under the cursor. One
   * step of 120 doubles or halves the scale; a delta of 0 is ignored.
   */
  void MosaicZoomTool::mouseWheel(QPointF point, int delta) {
    if (delta == 0 || !getWidget()) return;
    double factor = delta >= 0 ? delta / 60.0 : 1.0 / (-delta / 60.0);
    factor = limitZoomBy(factor);

    MosaicGraphicsView *view = getWidget()->getView();
    QPoint screen = view->mapFromScene(point);
    int halfWidth = view->viewport()->width() / 2;
    int halfHeight = view->viewport()->height() / 2;

    zoomBy(factor, point);

    QPointF back = view->mapToScene(QPoint(2 * halfWidth - screen.x(),
                                           2 * halfHeight - screen.y()));
    view->centerOn(back);
  }

  /**
   * Left: fits the box's larger side into the viewport; right: zooms out the
   * more the smaller the box is; both centre on the box.
   */
  void MosaicZoomTool::rubberBandComplete(QRectF r, Qt::MouseButton button) {
    if (!isActive() || !getWidget()) return;
    MosaicGraphicsView *view = getWidget()->getView();
    double wanted = r.width() > r.height() ? r.width() / view->viewport()->width()
                                           : r.height() / view->viewport()->height();
    double k = m_metersPerPixel / wanted;
    QPointF center(r.x() + 0.5 * r.width(), r.y() + 0.5 * r.height());
    if (button == Qt::LeftButton) zoomBy(k, center);
    else if (button == Qt::RightButton) zoomBy(1.0 / k, center);
    updateResolutionBox();
  }
}
