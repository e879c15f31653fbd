#include "MosaicFindTool.h"

#include <QAction>
#include <QGraphicsScene>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include "FindSpotGraphicsItem.h"
#include "iString.h"
#include "MosaicGraphicsView.h"
#include "MosaicSceneWidget.h"
#include "Projection.h"
#include "PvlKeyword.h"

namespace Orva {

  MosaicFindTool::MosaicFindTool(MosaicSceneWidget *scene)
      : MosaicTool(scene), m_findSpot(nullptr) {
  }

  //! The spot belongs to the graphics scene and goes with it.
  MosaicFindTool::~MosaicFindTool() {
  }

  iString MosaicFindTool::projectPvlObjectName() const {
    return "MosaicFindTool";
  }

  //! The pad action: icon "find.png", shortcut f.
  QAction *MosaicFindTool::getPrimaryAction() {
    QAction *action = new QAction(this);
    action->setIcon(getIcon("find.png"));
    action->setToolTip("Find (f)");
    action->setShortcut(Qt::Key_F);
    action->setWhatsThis(
        "<b>Function:</b>  Find a specific latitude/longitude on the mosaic scene.<br><br>This "
        "tool allows you to type in a latitude and longitude, in the projection's native units, "
        "and that point will be centered and given a red dot on the mosaic scene. Alternatively, "
        "you can <b>click</b> on the mosaic scene and it will give you the latitude and longitude "
        "values along with drawing the red dot.<p><b>Shortcut:</b>  f</p> ");
    return action;
  }

  //! The latitude and longitude fields with the Go to Point and Clear Point buttons.
  QWidget *MosaicFindTool::getToolBarWidget() {
    QHBoxLayout *layout = latLonToolBarLayout(m_latLineEdit, m_lonLineEdit);

    QPushButton *goButton = new QPushButton("Go to Point");
    connect(goButton, SIGNAL(clicked()), this, SLOT(getUserGroundPoint()));
    QPushButton *clearButton = new QPushButton("Clear Point");
    connect(clearButton, SIGNAL(clicked()), this, SLOT(clearPoint()));

    layout->addWidget(goButton);
    layout->addWidget(clearButton);
    return toolBarWidgetFrom(layout);
  }

  //! Activation only shows and hides the tool-bar widget; the spot stays.
  void MosaicFindTool::updateTool() {
  }

  /**
   * Marks the typed ground point and centres the view on it; a point outside
   * the view's scene rectangle is reported and the old spot kept.
   */
  void MosaicFindTool::getUserGroundPoint() {
    if (!m_latLineEdit || !m_lonLineEdit || !getWidget()) return;
    if (!acceptable(m_latLineEdit)) {
      QMessageBox::warning(getWidget(), "Error", "Latitude value must be in the range -90 to 90",
                           QMessageBox::Ok);
      return;
    }
    if (!acceptable(m_lonLineEdit)) {
      QMessageBox::warning(getWidget(), "Error", "Longitude value must be a double",
                           QMessageBox::Ok);
      return;
    }

    double lat = iString(m_latLineEdit->text()).ToDouble();
    double lon = iString(m_lonLineEdit->text()).ToDouble();

    Projection *projection = getWidget()->getProjection();
    if (!projection || !projection->SetGround(lat, lon)) return;

    QPointF point(projection->XCoordinate(), -projection->YCoordinate());
    if (getWidget()->getView()->sceneRect().contains(point)) {
      placeSpot(point);
      getWidget()->getView()->centerOn(point);
    }
    else {
      QMessageBox::information(getWidget(), "Point Not Found", "Lat/Lon not within this view.",
                               QMessageBox::Ok);
    }
  }

  void MosaicFindTool::clearPoint() {
    if (!m_findSpot) return;
    if (m_findSpot->scene()) m_findSpot->scene()->removeItem(m_findSpot);
    delete m_findSpot;
    m_findSpot = nullptr;
  }

  //! Replaces the spot by one at the scene point.
  void MosaicFindTool::placeSpot(QPointF point) {
    clearPoint();
    m_findSpot = new FindSpotGraphicsItem(point, getWidget());
    getWidget()->getScene()->addItem(m_findSpot);
  }

  /**
   * While active, a left click inside the scene that the projection maps
   * marks the point, without recentring, and writes its latitude and
   * longitude into the fields.
   */
  void MosaicFindTool::mouseButtonRelease(QPointF point, Qt::MouseButton button) {
    if (!isActive() || button != Qt::LeftButton || !getWidget()) return;
    Projection *projection = getWidget()->getProjection();
    if (!projection) return;
    if (!getWidget()->getView()->sceneRect().contains(point)) return;
    if (!projection->SetCoordinate(point.x(), -point.y())) return;

    placeSpot(point);
    if (m_latLineEdit) m_latLineEdit->setText(QString::number(projection->Latitude(), 'g', 10));
    if (m_lonLineEdit) m_lonLineEdit->setText(QString::number(projection->Longitude(), 'g', 10));
  }

  //! The field texts as typed and whether a spot is shown.
  PvlObject MosaicFindTool::toPvl() const {
    PvlObject obj(projectPvlObjectName());
    obj.AddKeyword(PvlKeyword("Latitude", iString(m_latLineEdit ? m_latLineEdit->text() : QString())));
    obj.AddKeyword(PvlKeyword("Longitude", iString(m_lonLineEdit ? m_lonLineEdit->text() : QString())));
    obj.AddKeyword(PvlKeyword("Visible", iString(m_findSpot ? 1 : 0)));
    return obj;
  }

  /**
   * Fills the latitude, then the longitude field, then places the spot
   * again when it was shown; a keyword that fails leaves the fields filled
   * before it. An empty field is written as "Null" and comes back empty.
   * Without the tool-bar widget there are no fields and nothing changes.
   */
  void MosaicFindTool::fromPvl(PvlObject const &obj) {
    if (!m_latLineEdit || !m_lonLineEdit) return;
    auto fieldText = [&obj](char const *keyword) {
      QString text = iString(obj[keyword][0]).ToQt();
      return text == "Null" ? QString() : text;
    };
    m_latLineEdit->setText(fieldText("Latitude"));
    m_lonLineEdit->setText(fieldText("Longitude"));
    if (iString(obj["Visible"][0]).ToInteger() != 0) getUserGroundPoint();
  }
}
