#include "MosaicSceneItem.h"

#include <cfloat>

#include <geos/geom/CoordinateSequence.h>
#include <geos/geom/MultiPolygon.h>
#include <geos/geom/Polygon.h>

#include <QApplication>
#include <QFont>
#include <QGraphicsPolygonItem>
#include <QGraphicsScene>
#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsView>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QPen>
#include <QPointer>

#include "Brick.h"
#include "Camera.h"
#include "Cube.h"
#include "CubeDisplayProperties.h"
#include "Filename.h"
#include "iException.h"
#include "LineManager.h"
#include "MosaicGraphicsView.h"
#include "MosaicSceneWidget.h"
#include "PolygonTools.h"
#include "Projection.h"
#include "SpecialPixel.h"
#include "Statistics.h"
#include "Stretch.h"
#include "UniversalGroundMap.h"

namespace Orva {

  /**
   * The item of the cube in the scene, projected through the scene's
   * projection; it goes away with the cube's display properties.
   */
  MosaicSceneItem::MosaicSceneItem(CubeDisplayProperties *cube, MosaicSceneWidget *scene)
      : QGraphicsObject(), m_cubeDisplay(nullptr), m_scene(nullptr), m_footprint(nullptr),
        m_180DegreeFootprint(nullptr), m_groundMap(nullptr), m_stretch(nullptr) {
    if (!scene->getProjection()) {
      throw iException::Message(iException::UserError,
                                "Parent does not have projection in MosaicWidget",
                                "MosaicSceneItem", __LINE__);
    }

    m_cubeDisplay = cube;
    connect(cube, SIGNAL(destroyed(QObject *)), this, SLOT(lostCubeDisplay()));
    connect(cube, SIGNAL(destroyed(QObject *)), this, SLOT(deleteLater()));

    m_scene = scene;
    try {
      setupFootprint();
    }
    catch (iException &) {
      clearPolygons();
      delete m_180DegreeFootprint;
      m_180DegreeFootprint = nullptr;
      throw;
    }

    setToolTip(cube->displayName());
    setAcceptHoverEvents(true);

    cube->addSupport(CubeDisplayProperties::Color);
    cube->addSupport(CubeDisplayProperties::Selected);
    cube->addSupport(CubeDisplayProperties::ShowDNs);
    cube->addSupport(CubeDisplayProperties::ShowFill);
    cube->addSupport(CubeDisplayProperties::ShowLabel);
    cube->addSupport(CubeDisplayProperties::ShowOutline);
    if (scene->userHasTools()) cube->addSupport(CubeDisplayProperties::Zooming);
    cube->addSupport(CubeDisplayProperties::ZOrdering);

    connect(cube, SIGNAL(propertyChanged(CubeDisplayProperties *)),
            this, SLOT(cubeDisplayChanged()));
  }

  MosaicSceneItem::~MosaicSceneItem() {
    if (scene()) scene()->removeItem(this);
    clearPolygons();
    delete m_180DegreeFootprint;
    m_180DegreeFootprint = nullptr;
    delete m_groundMap;
    m_groundMap = nullptr;
    delete m_stretch;
    m_stretch = nullptr;
  }

  /**
   * Takes the cube's footprint and projects it; a footprint that cannot be
   * projected deletes the cube's display properties.
   */
  void MosaicSceneItem::setupFootprint() {
    if (!m_cubeDisplay) return;
    m_footprint = m_cubeDisplay->footprint(nullptr);
    try {
      reproject();
    }
    catch (iException &) {
      m_cubeDisplay->deleteLater();
      throw iException::Message(iException::IoError,
                                "Could not project the footprint from cube [" +
                                Filename::ToStd(m_cubeDisplay->displayName()) + "]",
                                "MosaicSceneItem", __LINE__);
    }
  }

  //! Deletes the polygon items with their labels.
  void MosaicSceneItem::clearPolygons() {
    for (QGraphicsPolygonItem *polygon : m_polygons) {
      if (polygon->scene()) polygon->scene()->removeItem(polygon);
      delete polygon;
    }
    m_polygons.clear();
  }

  /**
   * Rebuilds the polygon items from the footprint through the scene's
   * projection: every vertex the projection accepts becomes the scene point
   * (x, -y). A scene in the -180 to 180 domain draws a copy of the
   * footprint split at longitude 180.
   */
  void MosaicSceneItem::reproject() {
    prepareGeometryChange();
    clearPolygons();

    Projection *projection = m_scene->getProjection();
    geos::geom::MultiPolygon *draw = m_footprint;
    if (projection->Has180Domain()) {
      geos::geom::MultiPolygon *footprint180 = PolygonTools::To180(m_footprint);
      delete m_180DegreeFootprint;
      m_180DegreeFootprint = footprint180;
      draw = footprint180;
    }

    QString name = m_cubeDisplay ? m_cubeDisplay->displayName() : QString();
    for (std::size_t i = 0; i < draw->getNumGeometries(); i++) {
      std::unique_ptr<geos::geom::CoordinateSequence> vertices =
          draw->getGeometryN(i)->getCoordinates();
      QPolygonF points;
      for (std::size_t j = 0; j < vertices->getSize(); j++) {
        geos::geom::Coordinate const &vertex = vertices->getAt(j);
        if (projection->SetUniversalGround(vertex.y, vertex.x)) {
          points << QPointF(projection->XCoordinate(), -projection->YCoordinate());
        }
      }

      setFlag(QGraphicsItem::ItemIsSelectable);
      QGraphicsPolygonItem *polygon = new QGraphicsPolygonItem(this);
      polygon->setPolygon(points);

      QGraphicsSimpleTextItem *label = new QGraphicsSimpleTextItem(polygon);
      if (m_cubeDisplay) label->setText(name);
      label->setFlag(QGraphicsItem::ItemIsMovable);
      label->setFont(QFont("Helvetica", 10));
      QRectF bounds = points.boundingRect();
      label->setPos(bounds.x() + bounds.width() * 0.5, bounds.y() + bounds.height() * 0.5);
      label->setFlag(QGraphicsItem::ItemIgnoresTransformations);
      QRectF itemBounds = polygon->boundingRect();
      if (itemBounds.height() > itemBounds.width()) label->setRotation(90);

      m_polygons.append(polygon);
    }

    updateChildren();
  }

  /**
   * Restyles the polygons from the display properties: fill in the colour,
   * opaque outline and label text, labels shown or hidden, selectability
   * from the scene.
   */
  void MosaicSceneItem::updateChildren() {
    bool selectable = m_scene && m_scene->cubesSelectable();
    setFlag(QGraphicsItem::ItemIsSelectable, selectable);
    if (!m_cubeDisplay) return;

    QColor fill = color();
    QColor opaque = fill;
    opaque.setAlpha(255);
    bool showFill = m_cubeDisplay->getValue(CubeDisplayProperties::ShowFill).toBool();
    bool showOutline = m_cubeDisplay->getValue(CubeDisplayProperties::ShowOutline).toBool();
    bool showLabel = m_cubeDisplay->getValue(CubeDisplayProperties::ShowLabel).toBool();

    for (QGraphicsPolygonItem *polygon : m_polygons) {
      polygon->setBrush(showFill ? QBrush(fill) : QBrush(Qt::NoBrush));
      // Width 0, Qt 4's default: a one-pixel cosmetic line at every zoom.
      polygon->setPen(showOutline ? QPen(QBrush(opaque), 0) : QPen(Qt::NoPen));
      polygon->setFlag(QGraphicsItem::ItemIsSelectable, selectable);
      for (QGraphicsItem *child : polygon->childItems()) {
        child->setVisible(showLabel);
        if (QGraphicsSimpleTextItem *text = dynamic_cast<QGraphicsSimpleTextItem *>(child)) {
          text->setBrush(QBrush(opaque));
        }
      }
    }

    update();
    emit changed(QList<QRectF>());
  }

  //! The cube's colour.
  QColor MosaicSceneItem::color() const {
    if (!m_cubeDisplay) return QColor();
    return m_cubeDisplay->getValue(CubeDisplayProperties::Color).value<QColor>();
  }

  //! Follows a property change of the cube without echoing the selection.
  void MosaicSceneItem::cubeDisplayChanged() {
    if (m_scene) m_scene->blockSelectionChange(true);
    updateSelection(false);
    if (m_scene) m_scene->blockSelectionChange(false);
    updateChildren();
  }

  //! Whether the item or any of its polygons is selected in the scene.
  bool MosaicSceneItem::isSelectedInScene() const {
    if (isSelected()) return true;
    for (QGraphicsPolygonItem *polygon : m_polygons) {
      if (polygon->isSelected()) return true;
    }
    return false;
  }

  /**
   * With save, copies the scene's selection into the cube's Selected
   * property and back into every part of the item; without, copies the
   * property into the scene.
   */
  void MosaicSceneItem::updateSelection(bool save) {
    if (!m_cubeDisplay) return;
    if (save) {
      m_cubeDisplay->setSelected(isSelectedInScene());
      updateSelection(false);
      return;
    }
    bool selected = m_cubeDisplay->getValue(CubeDisplayProperties::Selected).toBool();
    if (isSelected() != selected) setSelected(selected);
    for (QGraphicsPolygonItem *polygon : m_polygons) {
      if (polygon->isSelected() != selected) polygon->setSelected(selected);
    }
  }

  void MosaicSceneItem::lostCubeDisplay() {
    m_cubeDisplay = nullptr;
  }

  //! The polygons and their visible labels.
  QRectF MosaicSceneItem::boundingRect() const {
    QRectF bounds;
    for (QGraphicsPolygonItem *polygon : m_polygons) {
      bounds |= polygon->boundingRect();
      for (QGraphicsItem *child : polygon->childItems()) {
        if (child->isVisible()) bounds |= child->mapRectToParent(child->boundingRect());
      }
    }
    return bounds;
  }

  //! Paints the cube's pixels when ShowDNs is on; the children draw the rest.
  void MosaicSceneItem::paint(QPainter *painter, QStyleOptionGraphicsItem const *option,
                              QWidget *) {
    if (m_cubeDisplay && m_cubeDisplay->getValue(CubeDisplayProperties::ShowDNs).toBool()) {
      drawImage(painter, option);
    }
  }

  //! Whether a polygon holds the point; never for (0, 0).
  bool MosaicSceneItem::contains(QPointF const &point) const {
    if (point.isNull()) return false;
    for (QGraphicsPolygonItem *polygon : m_polygons) {
      if (polygon->contains(point)) return true;
    }
    return false;
  }

  /**
   * Mouse, menu and hover events outside the footprint are passed on to the
   * items below.
   */
  bool MosaicSceneItem::sceneEvent(QEvent *event) {
    QPointF at;
    bool positioned = true;
    switch (event->type()) {
      case QEvent::GraphicsSceneMouseMove:
      case QEvent::GraphicsSceneMousePress:
      case QEvent::GraphicsSceneMouseRelease:
      case QEvent::GraphicsSceneMouseDoubleClick:
        at = static_cast<QGraphicsSceneMouseEvent *>(event)->scenePos();
        break;
      case QEvent::GraphicsSceneContextMenu:
        at = static_cast<QGraphicsSceneContextMenuEvent *>(event)->scenePos();
        break;
      case QEvent::GraphicsSceneHoverEnter:
      case QEvent::GraphicsSceneHoverMove:
      case QEvent::GraphicsSceneHoverLeave:
        at = static_cast<QGraphicsSceneHoverEvent *>(event)->scenePos();
        break;
      default:
        positioned = false;
    }

    if (positioned && !at.isNull() && !contains(at)) {
      event->ignore();
      return true;
    }
    return QGraphicsObject::sceneEvent(event);
  }

  /**
   * The cube's name, its display, zoom and stacking actions and "Close
   * Cube"; actions made here belong to the cube's display properties.
   */
  void MosaicSceneItem::fillContextMenu(QMenu *menu) {
    if (!m_cubeDisplay) return;
    QAction *title = menu->addAction(m_cubeDisplay->displayName());
    title->setEnabled(false);
    menu->addSeparator();

    QList<CubeDisplayProperties *> cubes;
    cubes << m_cubeDisplay;
    QList<QAction *> displayActions = CubeDisplayProperties::getSupportedDisplayActions(cubes);
    QList<QAction *> zoomActions = CubeDisplayProperties::getSupportedZoomActions(cubes);
    QList<QAction *> orderActions = CubeDisplayProperties::getSupportedZOrderActions(cubes);

    menu->addActions(displayActions);
    if (!displayActions.isEmpty() && (!zoomActions.isEmpty() || !orderActions.isEmpty())) {
      menu->addSeparator();
    }
    menu->addActions(zoomActions);
    menu->addActions(orderActions);
    menu->addSeparator();

    QAction *close = menu->addAction("Close Cube");
    connect(close, SIGNAL(triggered()), m_cubeDisplay, SLOT(deleteLater()));
  }

  void MosaicSceneItem::contextMenuEvent(QGraphicsSceneContextMenuEvent *event) {
    if (!m_cubeDisplay) return;
    QPointer<CubeDisplayProperties> cube(m_cubeDisplay);
    QMenu menu;
    fillContextMenu(&menu);
    menu.exec(event->screenPos());

    // The actions of this menu belong to the cube; they are not needed again.
    if (cube) {
      for (QAction *action : menu.actions()) {
        if (action->parent() == cube.data()) action->deleteLater();
      }
    }
  }

  /**
   * The display stretch, made once from the statistics of the whole cube:
   * the Chebyshev 99.5 % bounds map to 0 and 255. Without a valid range
   * every value maps between the lowest and the highest double.
   */
  Stretch *MosaicSceneItem::getStretch() {
    if (m_stretch) return m_stretch;
    if (!m_cubeDisplay) return nullptr;

    Cube *cube = m_cubeDisplay->cube();
    Statistics stats;
    LineManager line(*cube);
    for (line.begin(); !line.end(); line.next()) {
      cube->read(line);
      stats.AddData(line.DoubleBuffer(), line.size());
    }

    double low = stats.BestMinimum(99.5);
    double high = stats.BestMaximum(99.5);
    if (IsSpecial(low) || IsSpecial(high) || !(low < high)) {
      low = -DBL_MAX;
      high = DBL_MAX;
    }

    Stretch *stretch = new Stretch;
    stretch->AddPair(low, 0.0);
    stretch->AddPair(high, 255.0);
    stretch->SetNull(0.0);
    stretch->SetLis(0.0);
    stretch->SetLrs(0.0);
    stretch->SetHis(255.0);
    stretch->SetHrs(255.0);
    stretch->SetMinimum(0.0);
    stretch->SetMaximum(255.0);
    m_stretch = stretch;
    return m_stretch;
  }

  /**
   * The DN at a sample and line of band 1, limited to 0 to 255; Null stays
   * Null and every other special value reads as 0.
   */
  double MosaicSceneItem::getPixelValue(int sample, int line) {
    if (!m_cubeDisplay) return 0.0;
    Cube *cube = m_cubeDisplay->cube();
    Brick pixel(1, 1, 1, cube->getPixelType());
    pixel.SetBasePosition(sample, line, 1);
    cube->read(pixel);
    double dn = pixel[0];
    if (IsNullPixel(dn)) return Null;
    if (dn < 0) return 0.0;
    if (dn > 255) return 255.0;
    return dn;
  }

  /**
   * Draws the cube's pixels inside each polygon, one sample per screen
   * pixel. Errors are reported on standard error and end this drawing.
   */
  void MosaicSceneItem::drawImage(QPainter *painter, QStyleOptionGraphicsItem const *) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
      Stretch *stretch = getStretch();
      if (stretch) {
        for (QGraphicsPolygonItem *polygon : m_polygons) drawPolygon(painter, polygon, stretch);
      }
    }
    catch (iException &) {
      iException::Report();
    }
    QApplication::restoreOverrideCursor();
  }

  /**
   * One polygon's pixels. Only the part of the polygon's view rectangle that
   * lies inside the viewport is allocated and walked, so a far zoom never
   * asks for a huge image; the image is drawn where that part lies.
   */
  void MosaicSceneItem::drawPolygon(QPainter *painter, QGraphicsPolygonItem *polygon,
                                    Stretch *stretch) {
    if (!m_scene) return;
    QGraphicsView *view = m_scene->getView();
    Projection *projection = m_scene->getProjection();

    QPolygonF shape = polygon->polygon();
    QRect whole = view->mapFromScene(shape.boundingRect()).boundingRect();
    QRect visible = whole.intersected(view->viewport()->rect());
    if (visible.isEmpty()) return;

    QImage image(visible.width(), visible.height(), QImage::Format_ARGB32);
    for (int row = visible.top(); row <= visible.bottom(); row++) {
      QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(row - visible.top()));
      for (int column = visible.left(); column <= visible.right(); column++) {
        QRgb &pixel = line[column - visible.left()];
        pixel = 0;
        QPointF at = view->mapToScene(column, row);
        if (!shape.containsPoint(at, Qt::OddEvenFill)) continue;

        projection->SetCoordinate(at.x(), -at.y());
        double latitude = projection->UniversalLatitude();
        double longitude = projection->UniversalLongitude();

        double dn = Null;
        if (m_cubeDisplay) {
          if (!m_groundMap) {
            m_groundMap = new UniversalGroundMap(*m_cubeDisplay->cube(),
                                                 UniversalGroundMap::PreferCamera);
          }
          if (m_groundMap->SetUniversalGround(latitude, longitude)) {
            Camera *camera = m_groundMap->GetCamera();
            double sample, lineNumber;
            if (camera && camera->InCube()) {
              sample = camera->Sample();
              lineNumber = camera->Line();
            }
            else if (m_groundMap->GetProjection()) {
              sample = m_groundMap->GetProjection()->WorldX();
              lineNumber = m_groundMap->GetProjection()->WorldY();
            }
            else {
              continue;
            }
            dn = getPixelValue(static_cast<int>(sample + 0.5), static_cast<int>(lineNumber + 0.5));
          }
        }

        if (dn >= ValidMinimum) {
          int value = static_cast<int>(stretch->Map(dn)) & 0xff;
          pixel = qRgba(value, value, value, 255);
        }
      }
    }

    // The whole view rectangle maps onto the polygon item's bounding
    // rectangle; the visible part onto its share of it.
    QRectF target = polygon->boundingRect();
    double xScale = target.width() / whole.width();
    double yScale = target.height() / whole.height();
    QRectF part(target.left() + (visible.left() - whole.left()) * xScale,
                target.top() + (visible.top() - whole.top()) * yScale,
                visible.width() * xScale, visible.height() * yScale);
    painter->drawImage(part, image, QRectF(0, 0, image.width(), image.height()));
  }
}
