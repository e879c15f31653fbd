/*
 * Turns the points of a control network into graphics items on a mosaic scene and rebuilds them
 * whenever the projection or the cubes change. A rebuild discards the old items, lists the serial
 * numbers of the scene's cubes, then asks for each point's positions and creates one child item
 * from them. Positions come from the point's surface points or, failing an a-priori one, from its
 * reference measure through the cube's ground map. Ground positions and ground maps outlive a
 * rebuild, so a new projection mostly costs a reprojection.
 */
#include "ControlNetGraphicsItem.h"

#include <cmath>
#include <limits>

#include <QGraphicsScene>

#include "ControlMeasure.h"
#include "ControlNet.h"
#include "ControlPoint.h"
#include "ControlPointGraphicsItem.h"
#include "Filename.h"
#include "iException.h"
#include "iString.h"
#include "Latitude.h"
#include "Longitude.h"
#include "MosaicSceneWidget.h"
#include "ProgressBar.h"
#include "Projection.h"
#include "Pvl.h"
#include "SerialNumberList.h"
#include "SurfacePoint.h"
#include "UniversalGroundMap.h"

namespace Orva {

  namespace {
    // QPointF() is (0, 0), so a default-constructed point serves as the "no position" mark for
    // scene and ground points alike.
    bool isNone(QPointF p) {
      return p.x() == 0.0 && p.y() == 0.0;
    }
  }

  /**
   * Adds itself to the scene, places every point, and rebuilds on every
   * projection or cube change; it lies above every footprint.
   */
  ControlNetGraphicsItem::ControlNetGraphicsItem(ControlNet *network, MosaicSceneWidget *scene)
      : QGraphicsObject(nullptr), m_controlNet(network), m_mosaicScene(scene),
        m_pointToScene(new QMap<ControlPoint *, QPair<QPointF, QPointF>>),
        m_cubeToGroundMap(new QMap<QString, UniversalGroundMap *>), m_serialNumbers(nullptr) {
    scene->getScene()->addItem(this);
    buildChildren();
    connect(scene, SIGNAL(projectionChanged(Projection *)), this, SLOT(buildChildren()));
    connect(scene, SIGNAL(cubesChanged()), this, SLOT(buildChildren()));
    setZValue(std::numeric_limits<double>::max());
  }

  // The position cache, the ground maps and the serial number list are owned here; the network and
  // the scene widget are only borrowed.
  ControlNetGraphicsItem::~ControlNetGraphicsItem() {
    delete m_pointToScene;
    m_pointToScene = nullptr;
    for (UniversalGroundMap *map : *m_cubeToGroundMap) delete map;
    delete m_cubeToGroundMap;
    m_cubeToGroundMap = nullptr;
    delete m_serialNumbers;
    m_serialNumbers = nullptr;
  }

  //! Empty: the point items draw everything.
  QRectF ControlNetGraphicsItem::boundingRect() const {
    return QRectF();
  }

  void ControlNetGraphicsItem::paint(QPainter *, QStyleOptionGraphicsItem const *, QWidget *) {
  }

  void ControlNetGraphicsItem::setArrowsVisible(bool visible) {
    // Remembered because buildChildren() replaces the items and has to switch the arrows on again.
    m_arrowsVisible = visible;
    for (QGraphicsItem *child : childItems()) {
      if (ControlPointGraphicsItem *point = dynamic_cast<ControlPointGraphicsItem *>(child)) {
        point->setArrowVisible(visible);
      }
    }
  }

  //! The file of a scene cube with that serial number; empty when none has it.
  QString ControlNetGraphicsItem::snToFilename(QString serialNumber) {
    if (!m_serialNumbers || m_serialNumbers->Size() == 0) return QString();
    try {
      return Filename::ToQt(m_serialNumbers->Filename(serialNumber.toStdString()));
    }
    catch (iException &) {
      // An unknown serial number is an ordinary case here, so the error is dropped and the empty
      // name reports it.
      iException::Clear();
      return QString();
    }
  }

  //! The scene point (x, -y) of a universal ground position; false when the projection fails.
  bool ControlNetGraphicsItem::place(double lat, double lon, QPointF &scenePoint) const {
    Projection *projection = m_mosaicScene->getProjection();
    if (!projection || !projection->SetUniversalGround(lat, lon)) return false;
    // Scene y grows downwards while projection y grows upwards, hence the sign: a projected (200,
    // 500) lands at (200, -500).
    scenePoint = QPointF(projection->XCoordinate(), -projection->YCoordinate());
    return true;
  }

  /**
   * The arrow start and the drawing position of the point: the adjusted
   * position with its a-priori (or reference measure's) position as arrow
   * start when the two differ, else the a-priori or reference position
   * without arrow. (0, 0) is no position.
   */
  QPair<QPointF, QPointF> ControlNetGraphicsItem::pointToScene(ControlPoint *point) {
    // The cache holds ground positions as (longitude, latitude), a-priori first, not scene points,
    // so it stays usable after a projection change. For a new point operator[] inserts a pair of
    // (0, 0), which reads as not cached.
    QPair<QPointF, QPointF> &cached = (*m_pointToScene)[point];
    QPointF display, apriori, displayGround, aprioriGround;

    auto placeGround = [this](QPointF ground, QPointF &at) {
      // Ground points keep longitude in x and latitude in y, whereas place() takes latitude first.
      if (!place(ground.y(), ground.x(), at)) at = QPointF();
    };

    if (!isNone(cached.second)) {
      displayGround = cached.second;
      aprioriGround = cached.first;
      placeGround(displayGround, display);
      if (!isNone(aprioriGround)) placeGround(aprioriGround, apriori);
    }
    else if (m_mosaicScene->getProjection()) {
      // The ground position is stored only if the projection could place it; otherwise both
      // outputs stay "no position".
      auto fromSurface = [this](SurfacePoint const &surface, QPointF &at, QPointF &ground) {
        if (!surface.Valid()) return;
        double lat = surface.GetLatitude().GetAngle(Angle::Degrees);
        double lon = surface.GetLongitude().GetAngle(Angle::Degrees);
        if (place(lat, lon, at)) ground = QPointF(lon, lat);
        else at = QPointF();
      };
      fromSurface(point->GetAdjustedSurfacePoint(), display, displayGround);
      fromSurface(point->GetAprioriSurfacePoint(), apriori, aprioriGround);

      if (isNone(apriori)) {
        try {
          QString filename = snToFilename(point->GetReferenceSN());
          if (!filename.isEmpty()) {
            // value() gives null for a file not met before. The map is inserted only once
            // constructed, so a constructor that throws leaves no entry behind.
            UniversalGroundMap *groundMap = m_cubeToGroundMap->value(filename);
            if (!groundMap) {
              Pvl label(Filename(Filename::ToStd(filename)).Expanded());
              groundMap = new UniversalGroundMap(label, UniversalGroundMap::PreferCamera);
              m_cubeToGroundMap->insert(filename, groundMap);
            }
            ControlMeasure const *reference = point->GetRefMeasure();
            if (groundMap->SetImage(reference->GetSample(), reference->GetLine())) {
              double lat = groundMap->UniversalLatitude();
              double lon = groundMap->UniversalLongitude();
              QPointF at;
              if (place(lat, lon, at)) {
                apriori = at;
                aprioriGround = QPointF(lon, lat);
              }
            }
          }
        }
        catch (iException &) {
          // A cube that cannot be used costs only this point its fallback position; the rebuild
          // goes on.
          iException::Clear();
        }
      }
    }

    // With display (100, -50) and a-priori (98, -50) the x values differ by 2, so the arrow starts
    // at (98, -50). If both are (100, -50), the code below returns that position with (0, 0) as
    // arrow start.
    if (!isNone(display) &&
        (std::fabs(display.x() - apriori.x()) > 1e-12 ||
         std::fabs(display.y() - apriori.y()) > 1e-12)) {
      cached = qMakePair(aprioriGround, displayGround);
      return qMakePair(apriori, display);
    }
    cached = qMakePair(QPointF(), aprioriGround);
    return qMakePair(QPointF(), apriori);
  }

  //! Replaces every point item, with progress on the scene's progress bar.
  void ControlNetGraphicsItem::buildChildren() {
    // Deleting a child takes it out of the scene as well.
    qDeleteAll(childItems());
    // The old items are already gone here, so without a network the scene shows no points.
    if (!m_controlNet) return;

    int count = m_controlNet->GetNumPoints();

    // The previous children were given this list's pointer, which is why they are deleted before
    // it.
    delete m_serialNumbers;
    m_serialNumbers = new SerialNumberList(true);
    for (QString const &name : m_mosaicScene->cubeFilenames()) {
      try {
        m_serialNumbers->Add(Filename::ToStd(name), false);
      }
      catch (iException &) {
        // A cube whose serial number cannot be added is left out, and snToFilename() then finds no
        // file for it.
        iException::Clear();
      }
    }

    ProgressBar *progress = m_mosaicScene->getProgress();
    if (progress) {
      progress->setText("Calculating CP Locations");
      progress->setRange(0, count - 1);
      progress->setValue(0);
      progress->setVisible(true);
    }

    for (int i = 0; i < count; i++) {
      ControlPoint *point = m_controlNet->GetPoint(i);
      // The pair is (arrow start, drawing position), while the item's constructor takes the
      // drawing position first.
      QPair<QPointF, QPointF> positions = pointToScene(point);
      ControlPointGraphicsItem *child = new ControlPointGraphicsItem(
          positions.second, positions.first, point, m_serialNumbers, m_mosaicScene, this);
      // Rebuilt items keep the arrows the user switched on.
      if (m_arrowsVisible) child->setArrowVisible(true);
      if (progress) progress->setValue(i);
    }

    if (progress) progress->setVisible(false);
  }
}
