#include "MosaicAreaTool.h"

#include <cmath>
#include <limits>

#include <QAction>
#include <QDebug>
#include <QDoubleValidator>
#include <QGraphicsPolygonItem>
#include <QGraphicsScene>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPen>
#include <QPushButton>

#include "Distance.h"
#include "iString.h"
#include "MosaicGraphicsView.h"
#include "MosaicSceneWidget.h"
#include "Projection.h"
#include "PvlKeyword.h"

namespace Orva {

  namespace {
    bool unusable(QString const &text) {
      return text.isEmpty() || text == "Null";
    }
  }

  MosaicAreaTool::MosaicAreaTool(MosaicSceneWidget *scene)
      : MosaicTool(scene), m_box(nullptr), m_action(nullptr) {
    if (scene) {
      connect(scene, SIGNAL(projectionChanged(Projection *)), this, SLOT(userChangedBox()));
    }
  }

  iString MosaicAreaTool::projectPvlObjectName() const {
    return "MosaicAreaTool";
  }

  //! The pad action: icon "tilescape_area.png", shortcut a.
  QAction *MosaicAreaTool::getPrimaryAction() {
    m_action = new QAction(this);
    m_action->setIcon(getIcon("tilescape_area.png"));
    m_action->setToolTip("Show Area (a)");
    m_action->setShortcut(Qt::Key_A);
    m_action->setWhatsThis(
        "<b>Function:</b>  Draw a box given a distance centered on a latitude/longitude.<br><br>"
        "This tool draws a black square, given an edge length in meters, centered on a "
        "latitude/longitude point. This box would be a square on the surface of the target, and "
        "is designed to be modified and warped by the current projection."
        "<p><b>Shortcut:</b>  a</p> ");
    return m_action;
  }

  //! The latitude, longitude and size fields with the Update Box and Clear Box buttons.
  QWidget *MosaicAreaTool::getToolBarWidget() {
    QHBoxLayout *layout = latLonToolBarLayout(m_latLineEdit, m_lonLineEdit);
    m_areaLineEdit = new QLineEdit("10000");
    m_areaLineEdit->setValidator(new QDoubleValidator(this));
    // Room for edges up to a thousand kilometres.
    holdRoomFor(m_areaLineEdit, "1000000");

    QLabel *sizeLabel = new QLabel("Size (meters)");
    sizeLabel->setToolTip("This is the width and the height of the box");

    QPushButton *update = new QPushButton("Update Box");
    connect(update, SIGNAL(clicked()), this, SLOT(userChangedBox()));
    QPushButton *clear = new QPushButton("Clear Box");
    connect(clear, SIGNAL(clicked()), this, SLOT(clearBox()));

    layout->addWidget(sizeLabel);
    layout->addWidget(m_areaLineEdit);
    layout->addWidget(update);
    layout->addWidget(clear);
    return toolBarWidgetFrom(layout);
  }

  //! Nothing: the area tool has no menu entries.
  void MosaicAreaTool::addToMenu(QMenu *) {
  }

  QWidget *MosaicAreaTool::createToolBarWidget() {
    return new QWidget;
  }

  /**
   * The ground range in degrees of a box of that edge length around the
   * centre (x longitude, y latitude): x and y the minimum longitude and
   * latitude, width and height the ranges. A box that includes a pole is
   * centred on it and spans the whole longitude circle.
   */
  QRectF MosaicAreaTool::calcLatLonRange(QPointF centre, Distance size) {
    double half = size.GetMeters() / 2.0;
    Projection *projection = getWidget() ? getWidget()->getProjection() : nullptr;
    if (!projection) return QRectF(0, 0, 0, 0);

    double centreLat = centre.y();
    double centreLon = centre.x();
    double radius = projection->LocalRadius(centreLat);
    double d = std::asin(half / radius) * 180.0 / M_PI;

    double minLat = centreLat - d;
    double maxLat = centreLat + d;
    double latRange = maxLat - minLat;

    if (minLat < -90.0 && centreLat != -90.0) {
      qDebug() << "The pole is included in the area but not centered";
      return calcLatLonRange(QPointF(centreLon, -90.0), size);
    }
    if (maxLat > 90.0 && centreLat != 90.0) {
      qDebug() << "The pole is included in the area but not centered";
      return calcLatLonRange(QPointF(centreLon, 90.0), size);
    }
    bool poleCentred = centreLat == -90.0 || centreLat == 90.0;

    double phi = centreLat * M_PI / 180.0;
    double t = std::asin(std::sin(phi) / std::cos(half / radius));
    double q = std::sin(half / radius) / std::cos(t);

    double minLon, lonRange;
    if (q < -1.0 || q > 1.0 || poleCentred) {
      minLon = projection->Has360Domain() ? 0.0 : -180.0;
      lonRange = 360.0;
    }
    else {
      double dLon = std::asin(q) * 180.0 / M_PI;
      minLon = centreLon - dLon;
      lonRange = (centreLon + dLon) - minLon;
    }
    return QRectF(minLon, minLat, lonRange, latRange);
  }

  /**
   * Draws the box from the fields. Unusable texts stop silently, invalid
   * ones with a warning; a size of 0 or one that is not finite is invalid,
   * as its edges would never advance. A centre outside the scene is reported
   * and the old box kept.
   */
  void MosaicAreaTool::userChangedBox() {
    if (!m_latLineEdit || !m_lonLineEdit || !m_areaLineEdit || !getWidget()) {
      clearBox();
      return;
    }
    auto warn = [this](QString const &message) {
      QMessageBox::warning(getWidget(), "Error", message, QMessageBox::Ok);
    };

    if (unusable(m_latLineEdit->text())) return;
    if (!acceptable(m_latLineEdit)) {
      warn("Latitude value must be in the range -90 to 90");
      return;
    }
    if (unusable(m_lonLineEdit->text())) return;
    if (!acceptable(m_lonLineEdit)) {
      warn("Longitude value invalid");
      return;
    }
    if (unusable(m_areaLineEdit->text())) return;
    if (!acceptable(m_areaLineEdit) || iString(m_areaLineEdit->text()).ToDouble() == 0.0 ||
        !std::isfinite(iString(m_areaLineEdit->text()).ToDouble())) {
      warn("Area value invalid");
      return;
    }

    double lat = iString(m_latLineEdit->text()).ToDouble();
    double lon = iString(m_lonLineEdit->text()).ToDouble();
    double size = iString(m_areaLineEdit->text()).ToDouble();

    Projection *projection = getWidget()->getProjection();
    if (!projection || !projection->SetGround(lat, lon)) return;

    QPointF centre(projection->XCoordinate(), -projection->YCoordinate());
    if (!getWidget()->getView()->sceneRect().contains(centre)) {
      QMessageBox::information(getWidget(), "Cannot Calculate Box", "Lat/Lon not within this view.",
                               QMessageBox::Ok);
      return;
    }

    // A negative size raises here, before the shown box is removed.
    Distance edge(size, Distance::Meters);
    clearBox();

    QRectF range = calcLatLonRange(QPointF(lon, lat), edge);
    double minLon = range.x();
    double minLat = range.y();
    double maxLon = minLon + range.width();
    double maxLat = minLat + range.height();
    double lonStep = range.width() / 100.0;
    double latStep = range.height() / 100.0;
    bool touchesPole = minLat == -90.0 || maxLat == 90.0;

    QPolygonF points;
    auto add = [&points, projection](double pointLat, double pointLon) {
      if (projection->SetGround(pointLat, pointLon)) {
        points << QPointF(projection->XCoordinate(), -projection->YCoordinate());
      }
    };

    // Each edge walks in about 100 steps; one too small to change the value ends it.
    auto upward = [](double from, double to, double step, auto const &at) {
      for (double v = from; v <= to; v += step) {
        at(v);
        if (v + step == v) break;
      }
    };
    auto downward = [](double from, double to, double step, auto const &at) {
      for (double v = from; v >= to; v -= step) {
        at(v);
        if (v - step == v) break;
      }
    };
    if (minLat != -90.0) upward(minLon, maxLon, lonStep, [&](double x) { add(minLat, x); });
    if (!touchesPole) upward(minLat, maxLat, latStep, [&](double y) { add(y, maxLon); });
    if (maxLat != 90.0) downward(maxLon, minLon, lonStep, [&](double x) { add(maxLat, x); });
    if (!touchesPole) downward(maxLat, minLat, latStep, [&](double y) { add(y, minLon); });

    if (points.isEmpty()) return;
    points << points.first();
    m_box = new QGraphicsPolygonItem(points);
    m_box->setZValue(std::numeric_limits<double>::max());
    // Black, one pixel wide at every zoom.
    m_box->setPen(QPen(Qt::black, 0));
    getWidget()->getScene()->addItem(m_box);
    getWidget()->getView()->centerOn(centre);
  }

  void MosaicAreaTool::clearBox() {
    if (!m_box) return;
    if (m_box->scene()) m_box->scene()->removeItem(m_box);
    delete m_box;
    m_box = nullptr;
  }

  /**
   * While active, a left click inside the scene fills the latitude and
   * longitude fields from the clicked point and draws the box there.
   */
  void MosaicAreaTool::mouseButtonRelease(QPointF point, Qt::MouseButton button) {
    if (!isActive() || button != Qt::LeftButton || !getWidget()) return;
    Projection *projection = getWidget()->getProjection();
    if (!projection || !getWidget()->getView()->sceneRect().contains(point)) return;
    if (!projection->SetCoordinate(point.x(), -point.y())) return;
    if (m_latLineEdit) m_latLineEdit->setText(QString::number(projection->Latitude(), 'g', 10));
    if (m_lonLineEdit) m_lonLineEdit->setText(QString::number(projection->Longitude(), 'g', 10));
    userChangedBox();
  }

  //! Empty while no box is shown; otherwise the three field texts and Visible 1.
  PvlObject MosaicAreaTool::toPvl() const {
    PvlObject obj(projectPvlObjectName());
    if (!m_box) return obj;
    auto text = [](QLineEdit *field, char const *initial) {
      return iString(field ? field->text() : QString(initial));
    };
    obj.AddKeyword(PvlKeyword("Latitude", text(m_latLineEdit, "")));
    obj.AddKeyword(PvlKeyword("Longitude", text(m_lonLineEdit, "")));
    obj.AddKeyword(PvlKeyword("Area", text(m_areaLineEdit, "10000")));
    obj.AddKeyword(PvlKeyword("Visible", iString(1)));
    return obj;
  }

  /**
   * With Visible, restores the present, non-Null field texts, then draws the
   * box when Visible is not 0. Without the tool-bar widget nothing changes.
   */
  void MosaicAreaTool::fromPvl(PvlObject const &obj) {
    if (!obj.HasKeyword("Visible")) return;
    if (!m_latLineEdit || !m_lonLineEdit || !m_areaLineEdit) return;
    char const *keys[] = {"Latitude", "Longitude", "Area"};
    QLineEdit *edits[] = {m_latLineEdit, m_lonLineEdit, m_areaLineEdit};
    for (int i = 0; i < 3; i++) {
      if (!obj.HasKeyword(keys[i])) continue;
      QString value = iString(obj[keys[i]][0]).ToQt();
      if (value != "Null") edits[i]->setText(value);
    }
    if (iString(obj["Visible"][0]).ToInteger() != 0) userChangedBox();
  }
}
