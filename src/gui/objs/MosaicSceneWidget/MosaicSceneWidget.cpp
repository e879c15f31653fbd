#include "MosaicSceneWidget.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsSceneHelpEvent>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsSceneWheelEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPen>
#include <QPixmap>
#include <QRubberBand>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QToolBar>
#include <QToolTip>
#include <QVBoxLayout>

#include "Camera.h"
#include "Cube.h"
#include "CubeDisplayProperties.h"
#include "Distance.h"
#include "Filename.h"
#include "iException.h"
#include "iString.h"
#include "MosaicAreaTool.h"
#include "MosaicControlNetTool.h"
#include "MosaicFindTool.h"
#include "MosaicGraphicsView.h"
#include "MosaicGridTool.h"
#include "MosaicPanTool.h"
#include "MosaicSceneItem.h"
#include "MosaicSceneProject.h"
#include "MosaicSelectTool.h"
#include "MosaicTrackTool.h"
#include "MosaicZoomTool.h"
#include "ProgressBar.h"
#include "Projection.h"
#include "ProjectionFactory.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "ToolPad.h"

namespace Orva {

  /**
   * Builds the scene, its view and the tools; the select tool starts active.
   * Without a status bar there is no track tool.
   */
  MosaicSceneWidget::MosaicSceneWidget(QStatusBar *status, QWidget *parent)
      : QWidget(parent), m_cubesSelectable(true), m_customRubberBandEnabled(false),
        m_customRubberBand(nullptr), m_rubberBandOrigin(nullptr), m_projection(nullptr),
        m_maximumZ(0.0), m_minimumZ(0.0), m_maximumZStale(false), m_minimumZStale(false),
        m_outlineRect(nullptr), m_projectionAction(nullptr), m_userToolControl(false),
        m_ownProjection(false) {
    m_graphicsScene = new QGraphicsScene(this);
    m_graphicsScene->installEventFilter(this);

    m_graphicsView = new MosaicGraphicsView(m_graphicsScene, this);
    m_graphicsView->setScene(m_graphicsScene);
    m_graphicsView->setInteractive(true);
    m_graphicsView->setViewportUpdateMode(QGraphicsView::MinimalViewportUpdate);
    m_graphicsView->setResizeAnchor(QGraphicsView::AnchorViewCenter);

    QHBoxLayout *layout = new QHBoxLayout;
    layout->addWidget(m_graphicsView);
    layout->setContentsMargins(0, 0, 0, 0);
    setLayout(layout);

    m_tools << new MosaicSelectTool(this);
    m_tools << new MosaicZoomTool(this);
    m_tools << new MosaicPanTool(this);
    m_tools << new MosaicControlNetTool(this);
    m_tools << new MosaicAreaTool(this);
    m_tools << new MosaicFindTool(this);
    m_tools << new MosaicGridTool(this);
    if (status) m_tools << new MosaicTrackTool(this, status);

    m_tools.first()->activate(true);

    blockSelectionChange(false);

    m_progress = new ProgressBar;
    m_progress->setVisible(false);

    m_graphicsView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_graphicsView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    for (QScrollBar *bar : {m_graphicsView->horizontalScrollBar(),
                            m_graphicsView->verticalScrollBar()}) {
      connect(bar, SIGNAL(valueChanged(int)), this, SLOT(sendVisibleRectChanged()));
      connect(bar, SIGNAL(rangeChanged(int, int)), this, SLOT(sendVisibleRectChanged()));
    }

    setWhatsThis("This is the mosaic world view. The opened cubes will be shown here, but you "
                 "cannot zoom in. You can select cubes by dragging a box over them, zoom to a "
                 "particular cube by right clicking on it and selecting 'Zoom Fit', and many "
                 "other actions are available.");
  }

  MosaicSceneWidget::~MosaicSceneWidget() {
    for (MosaicTool *tool : m_tools) delete tool;
    m_tools.clear();

    // The items outlive this object's slots: the scene deletes them with the
    // widget's children.
    blockSelectionChange(true);
    for (MosaicSceneItem *item : m_mosaicItems) {
      disconnect(item, nullptr, this, nullptr);
      item->forgetScene();
    }
    m_mosaicItems.clear();

    if (m_progress && !m_progress->parent()) delete m_progress.data();

    if (m_ownProjection) delete m_projection;
    m_projection = nullptr;
  }

  void MosaicSceneWidget::addTo(ToolPad *toolPad) {
    for (MosaicTool *tool : m_tools) tool->addTo(toolPad);
  }

  void MosaicSceneWidget::addTo(QMenu *menu) {
    for (MosaicTool *tool : m_tools) tool->addTo(menu);
  }

  //! Adds the tools' tool-bar widgets and makes this the primary scene.
  void MosaicSceneWidget::addTo(QToolBar *toolBar) {
    for (MosaicTool *tool : m_tools) tool->addTo(toolBar);
    m_userToolControl = true;
    setWhatsThis("This is the mosaic scene. The opened cubes will be shown here. You can fully "
                 "interact with the files shown here.");
    m_graphicsView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_graphicsView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_graphicsView->enableResizeZooming(false);
  }

  //! Adds the projection action, made on the first call.
  void MosaicSceneWidget::addToPermanent(QToolBar *toolBar) {
    if (!m_projectionAction) {
      m_projectionAction = new QAction("Select Map File", this);
      m_projectionAction->setToolTip("Select Map File");
      m_projectionAction->setWhatsThis(
          "This is the projection used by the mosaic scene. Cubes can not be shown in the "
          "scene without a projection, so if one is not selected, a default of "
          "Equirectangular will be used. The selected file should be a map file, examples "
          "are available in $base/templates/maps.");
      if (m_projection) {
        m_projectionAction->setText(
            iString(m_projection->Mapping()["ProjectionName"][0]).ToQt());
      }
    }
    toolBar->addAction(m_projectionAction);
    connect(m_projectionAction, SIGNAL(triggered()), this, SLOT(askNewProjection()),
            Qt::UniqueConnection);
  }

  QList<QAction *> MosaicSceneWidget::getViewActions() {
    QList<QAction *> actions;
    for (MosaicTool *tool : m_tools) actions += tool->getViewActions();
    return actions;
  }

  void MosaicSceneWidget::enableRubberBand(bool enable) {
    m_customRubberBandEnabled = enable;
  }

  void MosaicSceneWidget::createReferenceFootprint() {
  }

  /**
   * Adds every display that has no item yet; one that fails is reported on
   * standard error and skipped.
   */
  void MosaicSceneWidget::addCubes(QList<CubeDisplayProperties *> displays) {
    m_progress->setText(m_userToolControl ? "Loading primary scene" : "Loading secondary scene");
    m_progress->setRange(0, displays.size() - 1);
    m_progress->setValue(0);
    m_progress->setVisible(true);

    QString projectionErrors;
    for (CubeDisplayProperties *display : displays) {
      try {
        addCube(display);
      }
      catch (iException &) {
        if (m_unprojected.contains(display)) {
          projectionErrors = QString::fromStdString(iException::Errors());
        }
        iException::Report(false);
        iException::Clear();
      }
      m_progress->setValue(m_progress->value() + 1);
    }

    recalcSceneRect();
    refit();
    m_progress->setVisible(false);
    emit cubesChanged();

    // An empty scene beside a listed cube needs its reason in the window, not only on
    // standard error.
    if (!projectionErrors.isEmpty() && m_userToolControl && !m_projection) {
      showProjectionError(projectionErrors);
    }
  }

  /**
   * Shows, in a box over the scene that does not block the loading, why the
   * scene has no projection; a box already shown takes the newer text.
   */
  void MosaicSceneWidget::showProjectionError(QString const &errors) {
    if (!m_projectionErrorBox) {
      m_projectionErrorBox = new QMessageBox(QMessageBox::Information, "Error", "",
                                             QMessageBox::Ok, this);
      m_projectionErrorBox->setAttribute(Qt::WA_DeleteOnClose);
      m_projectionErrorBox->setWindowModality(Qt::NonModal);
    }
    m_projectionErrorBox->setText(errors);
    m_projectionErrorBox->setInformativeText(
        "The scene shows its cubes once it has a projection: choose a map file with "
        "\"Select Map File\".");
    m_projectionErrorBox->show();
  }

  /**
   * Adds the displays that waited for a projection (those still alive and
   * without an item), now that the scene has one.
   */
  void MosaicSceneWidget::addUnprojectedCubes() {
    QList<CubeDisplayProperties *> waiting;
    for (QPointer<CubeDisplayProperties> const &display : m_unprojected) {
      if (display && !findItem(display)) waiting << display;
    }
    m_unprojected.clear();
    if (!waiting.isEmpty()) addCubes(waiting);
  }

  /**
   * The new item of the display, above every other item; null when the
   * display already has one. The first cube gives the scene its projection.
   */
  MosaicSceneItem *MosaicSceneWidget::addCube(CubeDisplayProperties *display) {
    if (!m_projection) {
      PvlGroup mapping = createInitialProjection(display);
      try {
        setProjection(mapping);
      }
      catch (iException &) {
        // The cube names its target but the scene cannot project it (no plug-in for the
        // projection, or no radii for the target): it waits for a projection.
        if (!m_unprojected.contains(display)) m_unprojected.append(display);
        throw;
      }
    }

    if (findItem(display)) return nullptr;

    MosaicSceneItem *item = new MosaicSceneItem(display, this);
    connect(item, SIGNAL(changed(const QList<QRectF> &)),
            m_graphicsView, SLOT(updateScene(const QList<QRectF> &)));
    connect(item, &QGraphicsObject::zChanged, this, [this, item] { noteZ(item->zValue()); });

    item->setZValue(maximumZ() + 1);
    m_graphicsScene->addItem(item);
    m_mosaicItems.append(item);
    m_itemOfDisplay.insert(display, item);

    connect(item, SIGNAL(destroyed(QObject *)), this, SLOT(removeMosItem(QObject *)));
    connect(display, &QObject::destroyed, this, [this, display, item] {
      if (m_itemOfDisplay.value(display) == item) m_itemOfDisplay.remove(display);
    });
    connect(display, SIGNAL(moveDownOne()), this, SLOT(moveDownOne()));
    connect(display, SIGNAL(moveToBottom()), this, SLOT(moveToBottom()));
    connect(display, SIGNAL(moveUpOne()), this, SLOT(moveUpOne()));
    connect(display, SIGNAL(moveToTop()), this, SLOT(moveToTop()));
    connect(display, SIGNAL(zoomFit()), this, SLOT(fitInView()));
    return item;
  }

  MosaicSceneItem *MosaicSceneWidget::findItem(CubeDisplayProperties *display) const {
    return m_itemOfDisplay.value(display, nullptr);
  }

  //! The display's item; a programmer error when it has none here.
  MosaicSceneItem *MosaicSceneWidget::cubeToMosaic(CubeDisplayProperties *display) {
    MosaicSceneItem *item = findItem(display);
    if (!item) {
      throw iException::Message(iException::ProgrammerError, "Cube is not in the mosaic",
                                "MosaicSceneWidget", __LINE__);
    }
    return item;
  }

  QList<CubeDisplayProperties *> MosaicSceneWidget::cubeDisplays() {
    QList<CubeDisplayProperties *> displays;
    for (MosaicSceneItem *item : m_mosaicItems) {
      if (item->cubeDisplay()) displays << item->cubeDisplay();
    }
    return displays;
  }

  QStringList MosaicSceneWidget::cubeFilenames() {
    QStringList names;
    for (CubeDisplayProperties *display : cubeDisplays()) names << display->fileName();
    return names;
  }

  //! The displays of the items selected in the scene, in item order.
  QList<CubeDisplayProperties *> MosaicSceneWidget::getSelectedCubes() const {
    QList<CubeDisplayProperties *> displays;
    for (MosaicSceneItem *item : m_mosaicItems) {
      if (item->cubeDisplay() && item->isSelectedInScene()) displays << item->cubeDisplay();
    }
    return displays;
  }

  void MosaicSceneWidget::removeMosItem(QObject *item) {
    for (int i = 0; i < m_mosaicItems.size(); i++) {
      if (static_cast<QObject *>(m_mosaicItems[i]) == item) {
        m_mosaicItems.removeAt(i);
        break;
      }
    }
    for (auto it = m_itemOfDisplay.begin(); it != m_itemOfDisplay.end(); ++it) {
      if (static_cast<QObject *>(it.value()) == item) {
        m_itemOfDisplay.erase(it);
        break;
      }
    }
    m_maximumZStale = true;
    m_minimumZStale = true;
    recalcSceneRect();
    emit cubesChanged();
  }

  void MosaicSceneWidget::setCubesSelectable(bool selectable) {
    if (m_cubesSelectable == selectable) return;
    m_cubesSelectable = selectable;
    for (MosaicSceneItem *item : m_mosaicItems) item->updateChildren();
  }

  //! Suspends (true) or resumes copying the scene's selection into the displays.
  void MosaicSceneWidget::blockSelectionChange(bool block) {
    if (block) {
      disconnect(m_graphicsScene, SIGNAL(selectionChanged()), this, SLOT(onSelectionChanged()));
    }
    else {
      connect(m_graphicsScene, SIGNAL(selectionChanged()), this, SLOT(onSelectionChanged()),
              Qt::UniqueConnection);
    }
  }

  /**
   * Copies the scene's selection into every item's display as one bulk
   * change, so that the views that can follow many cubes at once (the file
   * list) do so once at its end.
   */
  void MosaicSceneWidget::onSelectionChanged() {
    CubeDisplayProperties::BulkChange bulk;
    for (MosaicSceneItem *item : m_mosaicItems) item->updateSelection(true);
  }

  /**
   * Keeps the z range up to date as an item's z value changes: a value at or
   * beyond an end becomes that end; a value inside the range may have left
   * an end, which is then recomputed when next asked.
   */
  void MosaicSceneWidget::noteZ(double z) {
    if (z >= m_maximumZ) m_maximumZ = z;
    else m_maximumZStale = true;
    if (z <= m_minimumZ) m_minimumZ = z;
    else m_minimumZStale = true;
  }

  //! The largest z value of the items, at least 0.
  double MosaicSceneWidget::maximumZ() {
    if (m_maximumZStale) {
      m_maximumZ = 0.0;
      for (MosaicSceneItem *item : m_mosaicItems) m_maximumZ = std::max(m_maximumZ, item->zValue());
      m_maximumZStale = false;
    }
    return m_maximumZ;
  }

  //! The smallest z value of the items, at most 0.
  double MosaicSceneWidget::minimumZ() {
    if (m_minimumZStale) {
      m_minimumZ = 0.0;
      for (MosaicSceneItem *item : m_mosaicItems) m_minimumZ = std::min(m_minimumZ, item->zValue());
      m_minimumZStale = false;
    }
    return m_minimumZ;
  }

  /**
   * The nearest item above (up) or below that overlaps the item's bounding
   * rectangle; among equal z values the first in the items list.
   */
  MosaicSceneItem *MosaicSceneWidget::getNextItem(MosaicSceneItem *item, bool up) {
    QRectF area = item->boundingRect();
    MosaicSceneItem *next = nullptr;
    for (MosaicSceneItem *other : m_mosaicItems) {
      if (other == item || !other->boundingRect().intersects(area)) continue;
      double z = other->zValue();
      if (up ? z <= item->zValue() : z >= item->zValue()) continue;
      if (!next || (up ? z < next->zValue() : z > next->zValue())) next = other;
    }
    return next;
  }

  bool MosaicSceneWidget::zOrderGreaterThan(MosaicSceneItem *first, MosaicSceneItem *second) {
    return first->zValue() > second->zValue();
  }

  //! The item of the display that sent the current signal, or null.
  MosaicSceneItem *MosaicSceneWidget::senderItem() {
    return findItem(qobject_cast<CubeDisplayProperties *>(sender()));
  }

  void MosaicSceneWidget::moveToTop() {
    MosaicSceneItem *item = senderItem();
    if (!item) return;
    double top = maximumZ();
    if (item->zValue() != top) item->setZValue(top + 1);
  }

  void MosaicSceneWidget::moveToBottom() {
    MosaicSceneItem *item = senderItem();
    if (!item) return;
    double bottom = minimumZ();
    if (item->zValue() != bottom) item->setZValue(bottom - 1);
  }

  /**
   * Places the item directly above the nearest item that overlaps it; the
   * items at or above that place move up by one and keep their order.
   */
  void MosaicSceneWidget::moveUpOne() {
    MosaicSceneItem *item = senderItem();
    if (!item) return;
    MosaicSceneItem *next = getNextItem(item, true);
    if (!next) return;
    double target = next->zValue() + 1;
    for (MosaicSceneItem *other : m_mosaicItems) {
      if (other->zValue() >= target) other->setZValue(other->zValue() + 1);
    }
    item->setZValue(target);
  }

  void MosaicSceneWidget::moveDownOne() {
    MosaicSceneItem *item = senderItem();
    if (!item) return;
    MosaicSceneItem *next = getNextItem(item, false);
    if (!next) return;
    double target = next->zValue() - 1;
    for (MosaicSceneItem *other : m_mosaicItems) {
      if (other->zValue() <= target) other->setZValue(other->zValue() - 1);
    }
    item->setZValue(target);
  }

  /**
   * The union of the items' bounding rectangles and of the outline
   * rectangle, when there is one.
   */
  QRectF MosaicSceneWidget::cubesBoundingRect() const {
    QRectF bounds = itemsBoundingRect();
    if (m_outlineRect) bounds = bounds.united(m_outlineRect->boundingRect());
    return bounds;
  }

  //! The union of the items' bounding rectangles.
  QRectF MosaicSceneWidget::itemsBoundingRect() const {
    QRectF bounds;
    for (MosaicSceneItem *item : m_mosaicItems) {
      if (bounds.width() <= 0 || bounds.height() <= 0) bounds = item->boundingRect();
      else bounds = bounds.united(item->boundingRect());
    }
    return bounds;
  }

  /**
   * The scene rectangle: the projection's x/y range (when it has one) with
   * the cubes, the visible outline and room about the cubes, whatever the
   * range holds: a square three times the longer side of the cubes with
   * their margin. A fit of the cubes into a view up to three times as wide
   * as tall, or as tall as wide, stays inside it, in both scenes alike, so
   * the world view also holds the primary scene's fitted view. A fit that
   * needs more grows the view's scene rectangle (MosaicGraphicsView).
   */
  void MosaicSceneWidget::recalcSceneRect() {
    if (!m_projection) return;
    QRectF sceneRect;
    double minX, maxX, minY, maxY;
    if (m_projection->XYRange(minX, maxX, minY, maxY)) {
      sceneRect = QRectF(minX, -maxY, maxX - minX, maxY - minY);
    }
    sceneRect = sceneRect.united(cubesBoundingRect());
    if (m_outlineRect && m_outlineRect->isVisible()) {
      sceneRect = sceneRect.united(m_outlineRect->boundingRect());
    }
    QRectF items = itemsBoundingRect();
    if (items.width() > 0 && items.height() > 0) {
      QRectF margined = widened(items);
      double side = 3 * std::max(margined.width(), margined.height());
      sceneRect = sceneRect.united(QRectF(margined.center().x() - side / 2,
                                          margined.center().y() - side / 2, side, side));
    }
    m_sceneRect = sceneRect;
    m_graphicsView->setSceneRect(sceneRect);

    // The primary scene's view may have been fitted before this scene had its cubes or its
    // new projection: an outline left empty then is shown once the scene holds it.
    if (m_outlineRect && m_outlineRect->rect() != shownOutline()) showOutline();
  }

  //! The rectangle grown by 10 % of its size on every side.
  QRectF MosaicSceneWidget::widened(QRectF r) {
    double dx = r.width() * 0.1;
    double dy = r.height() * 0.1;
    return r.adjusted(-dx, -dy, dx, dy);
  }

  //! Fits the view to the cubes with a 10 % margin, centred.
  void MosaicSceneWidget::refit() {
    QRectF bounds = cubesBoundingRect();
    if (bounds.width() <= 0 || bounds.height() <= 0) return;
    m_graphicsView->fitCentred(widened(bounds));
  }

  //! In the primary scene, zooms to the item of the sending display.
  void MosaicSceneWidget::fitInView() {
    if (!m_userToolControl) return;
    MosaicSceneItem *item = senderItem();
    if (!item) return;
    QRectF bounds = widened(item->boundingRect());
    m_graphicsView->fitCentred(bounds);
    m_graphicsView->centerOn(bounds.center());
  }

  namespace {
    bool nearlyEqual(double a, double b) {
      return std::fabs(a - b) <= 1e-12 * std::max(std::fabs(a), std::fabs(b));
    }

    bool nearlyEqual(QRectF const &a, QRectF const &b) {
      return nearlyEqual(a.left(), b.left()) && nearlyEqual(a.top(), b.top()) &&
             nearlyEqual(a.right(), b.right()) && nearlyEqual(a.bottom(), b.bottom());
    }
  }

  //! Shows the rectangle above every cube (see showOutline()).
  void MosaicSceneWidget::setOutlineRect(QRectF outline) {
    m_outlineWanted = outline;
    showOutline();
  }

  /**
   * The outline rectangle to show: the one last asked for, or the empty
   * rectangle at (0, 0) when it reaches outside the scene rectangle. The
   * scene rectangle is the one last computed, not the room the world view's
   * own fits added to it, which would let the outline take more and more.
   */
  QRectF MosaicSceneWidget::shownOutline() const {
    QRectF sceneRect = m_sceneRect.isNull() ? m_graphicsView->sceneRect() : m_sceneRect;
    if (!nearlyEqual(m_outlineWanted.united(sceneRect), sceneRect)) return QRectF(0, 0, 0, 0);
    return m_outlineWanted;
  }

  //! Shows the outline rectangle, made on first use; the world view refits.
  void MosaicSceneWidget::showOutline() {
    QRectF outline = shownOutline();
    if (m_outlineRect) {
      m_outlineRect->setRect(outline);
    }
    else {
      m_outlineRect = m_graphicsScene->addRect(outline, QPen(QBrush(Qt::black), 0), Qt::NoBrush);
      m_outlineRect->setZValue(std::numeric_limits<double>::max());
    }

    if (!m_userToolControl) refit();
  }

  //! Emits the scene area under the view.
  void MosaicSceneWidget::sendVisibleRectChanged() {
    QPointF topLeft = m_graphicsView->mapToScene(0, 0);
    QPointF bottomRight = m_graphicsView->mapToScene(m_graphicsView->width(),
                                                     m_graphicsView->height());
    emit visibleRectChanged(QRectF(topLeft, bottomRight));
  }

  /**
   * Turns the scene's mouse, wheel and help events into the widget's
   * signals and draws the custom rubber band.
   */
  bool MosaicSceneWidget::eventFilter(QObject *, QEvent *event) {
    switch (event->type()) {
      case QEvent::Enter:
        emit mouseEnter();
        return false;

      case QEvent::Leave:
        emit mouseLeave();
        return false;

      case QEvent::GraphicsSceneMouseMove: {
        QGraphicsSceneMouseEvent *mouse = static_cast<QGraphicsSceneMouseEvent *>(event);
        bool moved = false;
        if (m_customRubberBandEnabled && m_customRubberBand && m_rubberBandOrigin) {
          QPoint at = m_graphicsView->mapFromScene(mouse->scenePos());
          m_customRubberBand->setGeometry(QRect(*m_rubberBandOrigin, at).normalized());
          moved = true;
        }
        emit mouseMove(mouse->scenePos());
        return moved;
      }

      case QEvent::GraphicsSceneMousePress: {
        QGraphicsSceneMouseEvent *mouse = static_cast<QGraphicsSceneMouseEvent *>(event);
        if (m_customRubberBandEnabled) {
          if (!m_customRubberBand) {
            m_customRubberBand = new QRubberBand(QRubberBand::Rectangle, m_graphicsView);
          }
          if (!m_rubberBandOrigin) m_rubberBandOrigin = new QPoint;
          *m_rubberBandOrigin = m_graphicsView->mapFromScene(mouse->scenePos());
          m_customRubberBand->setGeometry(QRect(*m_rubberBandOrigin, QSize()));
          m_customRubberBand->show();
        }
        emit mouseButtonPress(mouse->scenePos(), mouse->button());
        return false;
      }

      case QEvent::GraphicsSceneMouseRelease: {
        QGraphicsSceneMouseEvent *mouse = static_cast<QGraphicsSceneMouseEvent *>(event);
        bool completed = false;
        if (m_customRubberBandEnabled && m_customRubberBand && m_rubberBandOrigin) {
          QRect band = m_customRubberBand->geometry();
          if (band.width() + band.height() > 10) {
            QRectF r = m_graphicsView->mapToScene(band).boundingRect();
            completed = true;
            emit rubberBandComplete(r, mouse->button());
          }
          delete m_rubberBandOrigin;
          m_rubberBandOrigin = nullptr;
          delete m_customRubberBand;
          m_customRubberBand = nullptr;
        }
        if (completed) return true;
        emit mouseButtonRelease(mouse->scenePos(), mouse->button());
        return false;
      }

      case QEvent::GraphicsSceneMouseDoubleClick:
        emit mouseDoubleClick(static_cast<QGraphicsSceneMouseEvent *>(event)->scenePos());
        return false;

      case QEvent::GraphicsSceneHelp: {
        QGraphicsSceneHelpEvent *help = static_cast<QGraphicsSceneHelpEvent *>(event);
        setToolTip("");
        for (QGraphicsItem *item : m_graphicsScene->items()) {
          if (item->contains(help->scenePos()) && !item->toolTip().isEmpty()) {
            setToolTip(item->toolTip());
            QToolTip::showText(help->screenPos(), toolTip());
            break;
          }
        }
        return true;
      }

      case QEvent::GraphicsSceneWheel: {
        QGraphicsSceneWheelEvent *wheel = static_cast<QGraphicsSceneWheelEvent *>(event);
        emit mouseWheel(wheel->scenePos(), wheel->delta());
        wheel->accept();
        return true;
      }

      default:
        return false;
    }
  }

  /**
   * The Mapping group for a scene whose first cube is the display's: the
   * cube's own projection, or the equirectangular template over the cube's
   * target.
   */
  PvlGroup MosaicSceneWidget::createInitialProjection(CubeDisplayProperties *display) {
    Cube *cube = display->cube();
    try {
      Projection *own = ProjectionFactory::CreateFromCube(*cube->getLabel());
      PvlGroup mapping = own->Mapping();
      delete own;
      return mapping;
    }
    catch (iException &) {
    }

    Pvl templateFile("$base/templates/maps/equirectangular.map");
    PvlGroup mapping = templateFile.FindGroup("Mapping");
    mapping.AddKeyword(PvlKeyword("LatitudeType", "Planetocentric"));
    mapping.AddKeyword(PvlKeyword("LongitudeDirection", "PositiveEast"));
    mapping.AddKeyword(PvlKeyword("LongitudeDomain", "360"));
    mapping.AddKeyword(PvlKeyword("CenterLatitude", "0"));
    mapping.AddKeyword(PvlKeyword("CenterLongitude", "180"));
    mapping.AddKeyword(PvlKeyword("MinimumLatitude", "-90"));
    mapping.AddKeyword(PvlKeyword("MaximumLatitude", "90"));
    mapping.AddKeyword(PvlKeyword("MinimumLongitude", "0"));
    mapping.AddKeyword(PvlKeyword("MaximumLongitude", "360"));

    try {
      Camera *camera = cube->getCamera();
      Distance radii[3];
      camera->Radii(radii);
      mapping.AddKeyword(PvlKeyword("TargetName", camera->Target()));
      mapping.AddKeyword(PvlKeyword("EquatorialRadius", iString(radii[0].GetMeters(), 14), "meters"));
      mapping.AddKeyword(PvlKeyword("PolarRadius", iString(radii[2].GetMeters(), 14), "meters"));
    }
    catch (iException &) {
      mapping.AddKeyword(cube->getLabel()->FindGroup("Instrument", Pvl::Traverse)["TargetName"]);
    }

    iException::Clear();
    return mapping;
  }

  //! A new projection of the "Mapping" group (radii from its target when missing); the caller owns it.
  Projection *MosaicSceneWidget::createProjection(PvlGroup const &mapping) {
    Pvl label;
    label.AddGroup(mapping);
    PvlGroup &group = label.FindGroup("Mapping");
    if (!group.HasKeyword("EquatorialRadius")) {
      PvlGroup radii = Projection::TargetRadii(group["TargetName"][0]);
      group.AddKeyword(radii["EquatorialRadius"]);
      group.AddKeyword(radii["PolarRadius"]);
    }
    return ProjectionFactory::Create(label, false);
  }

  /**
   * Makes a projection from the group and adopts it; the widget owns it.
   * A failure keeps the old projection.
   */
  void MosaicSceneWidget::setProjection(PvlGroup const &mapping) {
    setProjection(createProjection(mapping));
    m_ownProjection = true;
  }

  /**
   * Adopts the projection without owning it, reprojects the items and
   * announces it before an owned old projection is deleted.
   */
  void MosaicSceneWidget::setProjection(Projection *projection) {
    if (m_projectionAction) {
      m_projectionAction->setText(iString(projection->Mapping()["ProjectionName"][0]).ToQt());
    }

    Projection *old = m_projection;
    m_projection = projection;

    reprojectItems();
    emit projectionChanged(projection);

    if (old && old != projection && m_ownProjection) delete old;
    m_ownProjection = false;

    if (m_projectionErrorBox) m_projectionErrorBox->close();
    addUnprojectedCubes();
  }

  /**
   * Reprojects every item with progress and periodic refits; a cube that
   * cannot be projected is reported and its display deleted, which takes
   * its items out of every scene.
   */
  void MosaicSceneWidget::reprojectItems() {
    if (m_mosaicItems.isEmpty()) return;

    QList<MosaicSceneItem *> items = m_mosaicItems;
    int step = std::max(items.size() / 20, 1);
    m_progress->setText(m_userToolControl ? "Reprojecting primary scene"
                                          : "Reprojecting secondary scene");
    m_progress->setRange(0, (items.size() - 1) / step + 1);
    m_progress->setValue(0);
    m_progress->setVisible(true);

    for (int i = 0; i < items.size(); i++) {
      MosaicSceneItem *item = items[i];
      try {
        item->reproject();
      }
      catch (iException &) {
        CubeDisplayProperties *display = item->cubeDisplay();
        QString name = display ? display->displayName() : QString();
        iException::Message(iException::ProgrammerError,
                            "The file [" + Filename::ToStd(name) +
                            "] is being removed due to not being able to project",
                            "MosaicSceneWidget", __LINE__);
        iException::Report(true);
        iException::Clear();
        if (display) display->deleteLater();
      }

      if ((i + 1) % step == 0) {
        m_progress->setValue(m_progress->value() + 1);
        refit();
      }
    }

    m_progress->setValue(m_progress->maximum());
    recalcSceneRect();
    refit();
    m_progress->setVisible(false);
  }

  /**
   * Asks for a map file and makes its Mapping group, with missing ranges
   * filled in, the scene's projection; failures are shown in a box and the
   * scene keeps its projection.
   */
  void MosaicSceneWidget::askNewProjection() {
    QString file = QFileDialog::getOpenFileName(this, "Select Map File", ".",
                                                "Map Files (*.map);;All Files (*)");
    if (file.isEmpty()) return;

    try {
      Pvl mapFile(Filename::ToStd(file));
      PvlGroup mapping = mapFile.FindGroup("Mapping", Pvl::Traverse);

      if (!mapping.HasKeyword("MinimumLatitude")) mapping.AddKeyword(PvlKeyword("MinimumLatitude", "-90"));
      if (!mapping.HasKeyword("MaximumLatitude")) mapping.AddKeyword(PvlKeyword("MaximumLatitude", "90"));
      if (!mapping.HasKeyword("MinimumLongitude")) {
        bool domain360 = std::string(mapping["LongitudeDomain"][0]) == "360";
        mapping.AddKeyword(PvlKeyword("MinimumLongitude", domain360 ? "0" : "-180"));
      }
      if (!mapping.HasKeyword("MaximumLongitude")) {
        bool domain360 = std::string(mapping["LongitudeDomain"][0]) == "360";
        mapping.AddKeyword(PvlKeyword("MaximumLongitude", domain360 ? "360" : "180"));
      }

      setProjection(mapping);
    }
    catch (iException &) {
      QMessageBox::information(this, "Error", QString::fromStdString(iException::Errors()),
                               QMessageBox::Ok);
      iException::Clear();
    }
  }

  //! The scene's project object, made as a child on first use.
  MosaicSceneProject *MosaicSceneWidget::projectObject() const {
    if (!m_project) m_project = new MosaicSceneProject(const_cast<MosaicSceneWidget *>(this));
    return m_project;
  }

  //! The "MosaicScene" object of a project (see MosaicSceneProject::toPvl).
  PvlObject MosaicSceneWidget::toPvl() const {
    return projectObject()->toPvl();
  }

  //! Sets the projection of a project before its cubes arrive.
  void MosaicSceneWidget::preloadFromPvl(PvlObject const &project) {
    projectObject()->preloadFromPvl(project);
  }

  //! Restores the view, the tools and the stacking order of a project.
  void MosaicSceneWidget::fromPvl(PvlObject const &project) {
    projectObject()->fromPvl(project);
  }

  //! The export actions: a picture of the view and the list of its cubes.
  QList<QAction *> MosaicSceneWidget::getExportActions() {
    return projectObject()->getExportActions();
  }

  void MosaicSceneWidget::exportView() {
    projectObject()->exportView();
  }

  void MosaicSceneWidget::saveList() {
    projectObject()->saveList();
  }

  namespace {
    //! A picture of a live widget, scaled to fit 500 x 200 keeping its shape.
    QPixmap livePicture(QWidget *widget) {
      return widget->grab().scaled(500, 200, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }

    //! A 32 x 32 example tool pad holding the button of a tool made without a scene.
    QPixmap toolPadPicture(MosaicTool *tool) {
      ToolPad pad("Example Tool Pad", nullptr);
      tool->addTo(&pad);
      pad.resize(32, 32);
      QPixmap picture = pad.grab();
      delete tool;
      return picture;
    }

    //! A help page: heading, picture (when not null) and rich-text body in a scroll area.
    QWidget *helpPage(QString const &heading, QPixmap const &picture, QString const &body) {
      QScrollArea *page = new QScrollArea;
      QWidget *content = new QWidget;
      QVBoxLayout *layout = new QVBoxLayout;
      content->setLayout(layout);
      layout->addWidget(new QLabel(heading));
      if (!picture.isNull()) {
        QLabel *pictureLabel = new QLabel;
        pictureLabel->setPixmap(picture);
        layout->addWidget(pictureLabel);
      }
      QLabel *text = new QLabel(body);
      text->setWordWrap(true);
      layout->addWidget(text);
      page->setWidget(content);
      return page;
    }
  }

  QWidget *MosaicSceneWidget::getLongHelp(QWidget *mosaicSceneContainer) {
    return helpPage(
        "<h2>Mosaic Scene</h2>",
        mosaicSceneContainer ? livePicture(mosaicSceneContainer) : QPixmap(),
        "<p>The mosaic scene shows the footprints of your cubes: where the opened files lie on "
        "the target and how they overlap. It always shows projected space; raw images are "
        "projected on the fly.</p>"
        "<h3>Tools</h3>"
        "<p>The tools, usually in a tool bar next to the scene, decide what is shown and what a "
        "click does:<ul><li>Select Tool</li><li>Zoom Tool</li><li>Pan Tool</li>"
        "<li>Control Network Tool</li><li>Show Area Tool</li><li>Find Tool</li></ul></p>"
        "<h3>Context Menus</h3>"
        "<p>Right-click anything in the scene to see the options for the item under the "
        "mouse, typically which cubes are drawn on top and a cube's colour. These menus act on "
        "that item only, not on the selection.</p>");
  }

  QWidget *MosaicSceneWidget::getPreviewHelp(QWidget *worldViewContainer) {
    return helpPage(
        "<h2>Mosaic World View</h2>",
        worldViewContainer ? livePicture(worldViewContainer) : QPixmap(),
        "The mosaic world view displays cube footprints to show you where your files are on a "
        "target and their general arrangement. The world view does not have tools like mosaic "
        "scenes do, but otherwise are very similar.");
  }

  QWidget *MosaicSceneWidget::getMapHelp(QWidget *mapContainer) {
    return helpPage(
        "<h2>Map File</h2>",
        mapContainer ? livePicture(mapContainer) : QPixmap(),
        "<p>The scene's projection comes from the map file (a template). The default map file "
        "gives the equirectangular projection, planetocentric latitude, longitude positive "
        "east, a latitude range of 90S to 90N and a longitude range of 0 to 360E, with the IAU "
        "radii of the target.</p>"
        "<p>Make your own templates with the Orva programs gridform and extentfind; starting "
        "points lie in $base/templates/maps. The latitude and longitude ranges of the loaded "
        "map file are used when it has them.</p>"
        "<p>Footprints and image data of Level1 and Level2 cubes alike are shown as the loaded "
        "map file defines; Level2 footprints are re-mapped.</p>");
  }

  QWidget *MosaicSceneWidget::getControlNetHelp(QWidget *cnetContainer) {
    return helpPage(
        "<h2>Control Networks</h2>",
        cnetContainer ? livePicture(cnetContainer)
                      : toolPadPicture(new MosaicControlNetTool(nullptr)),
        "<p>Control points can be shown besides the footprints through one of the scene's "
        "tools. Choosing the control network tool asks for a network file when none is open. "
        "Only points whose latitude and longitude can be established are shown.</p>"
        "<p><b>Warning: Opening large control networks is slow.</b></p>"
        "<h3>Control Network Tool Options</h3>"
        "<ul><li>Open a network by choosing the tool while no network is open, or with the "
        "open-network button in the active tool area.</li>"
        "<li>The 'Display' button shows and hides the points. They are always drawn on top and "
        "coloured by their ignored, locked and type values.</li>"
        "<li>The 'Color Islands' button replaces all cube colouring by one colour per set of "
        "cubes connected through control points.</li>"
        "<li>'Color Images' colours each image on its own again, undoing the islands.</li>"
        "<li>'Show Movement' is for networks with adjusted values, after a netfit solution: "
        "arrows go from the a priori to the adjusted latitude and longitude.</li></ul>");
  }

  QWidget *MosaicSceneWidget::getGridHelp(QWidget *gridContainer) {
    return helpPage(
        "<h2>Map Grid Tool</h2>",
        gridContainer ? livePicture(gridContainer) : toolPadPicture(new MosaicGridTool(nullptr)),
        "<p>Superimpose a map grid over the area of displayed footprints in the 'mosaic "
        "scene.'</p>"
        "<h2>Overview</h2>"
        "<ul><li>Activate the tool with its 'cross-hatch' icon or by typing 'g'.</li>"
        "<li>Its options appear at the top; the 'Draw Grid' button draws the grid.</li>"
        "<li>The grid follows the loaded Map File and the tool's parameters.</li>"
        "<li>Without a Map File the default equirectangular projection is used and the grid "
        "covers the full globe (latitude -90 to 90, longitude 0 to 360) at the default "
        "increments.</li>"
        "<li>When no line is visible, zoom out and change the Latitude and Longitude "
        "Increment.</li></ul>"
        "<p><strong>Note:</strong> the grid cannot yet take its extent from the displayed "
        "footprints. Work around it by writing the footprints' latitude and longitude ranges "
        "into the map template file.</p>");
  }
}
