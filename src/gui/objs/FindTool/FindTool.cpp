/*
 * Records one point, either as a ground pair or as an image pair, and shows it in every viewport
 * linked with the current one that can place it. A click and the dialog's Ok button both clear the
 * old point, store a new pair, and then run the same three steps: centre, repaint, update the
 * controls. The four coordinates are shared state in which the largest double means not recorded.
 * A ground map keeps the position last set on it, so its results are read straight after a
 * successful set call.
 */
#include "FindTool.h"

#include <cfloat>
#include <vector>

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPen>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QValidator>

#include "Camera.h"
#include "GroundTab.h"
#include "ImageTab.h"
#include "Latitude.h"
#include "Longitude.h"
#include "MdiCubeViewport.h"
#include "Projection.h"
#include "SpecialPixel.h"
#include "SurfacePoint.h"
#include "ToolPad.h"
#include "UniversalGroundMap.h"

namespace Orva {

  // The widget pointers start null because the tool-bar ones are only filled in by
  // createToolBarWidget. Methods that can run before that, such as updateTool, test them first.
  FindTool::FindTool(QWidget *parent)
      : Tool(parent), p_dialog(nullptr), p_findPoint(nullptr), p_findPnt(nullptr),
        p_linkViewportsButton(nullptr), p_showDotButton(nullptr), p_syncScale(nullptr),
        p_statusEdit(nullptr), p_tabWidget(nullptr), p_groundTab(nullptr), p_imageTab(nullptr) {
    unsetPoint();
    p_showDot = true;
    // The dialog has to exist before the action is connected below, since p_dialog is the receiver
    // of that connection.
    createDialog(parent);

    p_findPoint = new QAction(parent);
    p_findPoint->setShortcut(Qt::CTRL + Qt::Key_F);
    p_findPoint->setText("&Find Point");
    p_findPoint->setIcon(QIcon(iconDirectory() + "/find.png"));
    // Stays disabled until updateTool finds a current viewport.
    p_findPoint->setEnabled(false);
    // The menu entry does what the tool-bar button does.
    connect(p_findPoint, &QAction::triggered, p_dialog, &QDialog::show);
  }

  FindTool::~FindTool() {
    // The QPointers turn null if a validator has already been destroyed, and deleting null does
    // nothing.
    delete p_latValidator.data();
    delete p_lonValidator.data();
  }

  //! The largest finite double, which marks a coordinate that is not recorded.
  double FindTool::unset() {
    return DBL_MAX;
  }

  void FindTool::unsetPoint() {
    p_line = p_samp = p_lat = p_lon = unset();
  }

  bool FindTool::groundPointSet() const {
    return isSet(p_lat) && isSet(p_lon);
  }

  void FindTool::createDialog(QWidget *parent) {
    p_dialog = new QDialog(parent);
    p_dialog->setWindowTitle("Find Latitude/Longitude Coordinate");

    p_tabWidget = new QTabWidget(p_dialog);
    p_groundTab = new GroundTab();
    p_imageTab = new ImageTab();
    // QLineEdit hands out its validator as const and does not own it. The cast only serves to keep
    // a pointer that the destructor can delete.
    p_latValidator = const_cast<QValidator *>(p_groundTab->p_latLineEdit->validator());
    p_lonValidator = const_cast<QValidator *>(p_groundTab->p_lonLineEdit->validator());
    // handleOkClicked compares these tab labels to decide which page to read, so a label has to be
    // changed in both places.
    p_tabWidget->addTab(p_imageTab, "Image");
    p_tabWidget->addTab(p_groundTab, "Ground");

    QPushButton *ok = new QPushButton("Ok");
    connect(ok, &QPushButton::clicked, this, &FindTool::handleOkClicked);
    QPushButton *record = new QPushButton("Record Point");
    connect(record, &QPushButton::clicked, this, &FindTool::handleRecordClicked);
    QPushButton *close = new QPushButton("Close");
    // Close only hides the dialog: the typed text and the recorded point are still there when it
    // is shown again.
    connect(close, &QPushButton::clicked, p_dialog, &QDialog::hide);

    QHBoxLayout *buttons = new QHBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(record);
    buttons->addWidget(close);

    QVBoxLayout *layout = new QVBoxLayout;
    layout->addWidget(p_tabWidget);
    layout->addLayout(buttons);
    p_dialog->setLayout(layout);
  }

  void FindTool::addTo(QMenu *menu) {
    menu->addAction(p_findPoint);
  }

  QString FindTool::menuName() const {
    return "&Options";
  }

  QAction *FindTool::toolPadAction(ToolPad *pad) {
    QAction *action = new QAction(pad);
    action->setIcon(QIcon(iconDirectory() + "/find.png"));
    action->setToolTip("Find (F)");
    // Plain F belongs to the tool pad, while the menu action uses Ctrl+F, so the two shortcuts
    // stay distinct.
    action->setShortcut(Qt::Key_F);
    action->setWhatsThis("<b>Function:</b>  Find a lat/lon or line/sample coordinate in this cube. "
                         "      <p><b>Shortcut:</b>F</p> ");
    return action;
  }

  QWidget *FindTool::createToolBarWidget(QStackedWidget *parent) {
    QWidget *hbox = new QWidget(parent);

    p_statusEdit = new QLineEdit(hbox);
    p_statusEdit->setReadOnly(true);
    p_statusEdit->setToolTip("Cube Type");
    p_statusEdit->setWhatsThis(
      "<b>Function:</b> Shows whether the active cube is a camera model, a projection, both, or "
      "none. <p><b>Hint:</b> When the cube type is 'None' the find tool will not be active: such "
      "a cube has neither a camera model nor a projection to find points with.</p>");

    // Parents each button to the bar, which then owns it, and gives all of them the same icon
    // size.
    auto toolButton = [this, hbox](const char *icon, const char *tip) {
      QToolButton *button = new QToolButton(hbox);
      button->setIcon(QIcon(iconDirectory() + icon));
      button->setToolTip(tip);
      button->setIconSize(QSize(22, 22));
      return button;
    };

    p_findPnt = toolButton("/find.png", "Find Point");
    p_findPnt->setAutoRaise(true);
    p_findPnt->setWhatsThis(
      "<b>Function:</b> Centers all linked viewports to the selected lat/lon. The user can click "
      "anywhere on the image to get that point centered in the current viewport and in every "
      "viewport linked with it. <p>Using the shortcut (Ctrl+F) or the Find Point button brings "
      "up a window in which a lat/lon position, or a sample/line position, can be typed and "
      "found.</p><p><b>Hint:</b> This option will only work if the image has a camera model or "
      "is projected, and it will only center the images where the lat/lon position exists.</p>");
    connect(p_findPnt, &QToolButton::clicked, p_dialog, &QDialog::show);

    p_linkViewportsButton = toolButton("/link_valid.png", "Link Georeferenced Images");
    p_linkViewportsButton->setAutoRaise(true);
    p_linkViewportsButton->setWhatsThis("<b>Function: </b> Links all open images that have"
                                        "                              a camera model or are map "
                                        "projections");
    connect(p_linkViewportsButton, &QToolButton::clicked, this, &FindTool::handleLinkClicked);

    p_showDotButton = toolButton("/redDot.png", "Hide red dot");
    p_showDotButton->setCheckable(true);
    // Matches p_showDot, which the constructor sets to true. If the two started apart, the first
    // click would leave the button as it was.
    p_showDotButton->setChecked(true);
    connect(p_showDotButton, &QToolButton::clicked, this, &FindTool::togglePointVisible);

    p_syncScale = new QCheckBox("Sync Scale", hbox);
    p_syncScale->setChecked(true);
    p_syncScale->setToolTip("Synchronize Scale");
    p_syncScale->setWhatsThis("<b>Function:</b> Syncronizes the scale of all linked viewports.");

    QHBoxLayout *layout = new QHBoxLayout(hbox);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(p_statusEdit);
    layout->addWidget(p_findPnt);
    layout->addWidget(p_linkViewportsButton);
    layout->addWidget(p_showDotButton);
    layout->addWidget(p_syncScale);
    layout->addStretch(1);
    hbox->setLayout(layout);
    return hbox;
  }

  //! Whether vp is the current viewport, or both it and the current one are linked.
  bool FindTool::linkedWithCurrent(MdiCubeViewport *vp) const {
    MdiCubeViewport *current = cubeViewport();
    if (!current || !vp) return false;
    // If the current viewport is not linked it stands alone, even when the others are linked among
    // themselves.
    return vp == current || (vp->isLinked() && current->isLinked());
  }

  /**
   * The recorded point's cube position in vp: the recorded image pair, or
   * vp's own pixel of the recorded ground point. False when there is none.
   */
  bool FindTool::pixelOf(MdiCubeViewport *vp, double &sample, double &line) const {
    // For a ground point the image pair is unset, so when vp cannot map the point these values
    // make the final test return false.
    sample = p_samp;
    line = p_line;
    UniversalGroundMap *groundMap = vp->universalGroundMap();
    if (groundPointSet() && groundMap && groundMap->SetUniversalGround(p_lat, p_lon)) {
      sample = groundMap->Sample();
      line = groundMap->Line();
    }
    return isSet(sample) && isSet(line);
  }

  // Records the clicked point and replaces the earlier one, whichever mouse button was released.
  // With a ground map only the ground pair is stored, so that each linked cube can look up its own
  // pixel; without one, only the image pair is.
  void FindTool::mouseButtonRelease(QPoint p, Qt::MouseButton s) {
    Tool::mouseButtonRelease(p, s);
    MdiCubeViewport *vp = cubeViewport();
    if (!vp) return;

    double sample, line;
    // The conversion depends on what the viewport shows now, so it has to come before the
    // centring.
    vp->viewportToCube(p.x(), p.y(), sample, line);
    unsetPoint();
    if (UniversalGroundMap *groundMap = vp->universalGroundMap()) {
      // A click off the body records nothing.
      if (groundMap->SetImage(sample, line)) {
        p_lat = groundMap->UniversalLatitude();
        p_lon = groundMap->UniversalLongitude();
      }
    }
    else {
      p_samp = sample;
      p_line = line;
    }
    // These steps also run when nothing was recorded: no viewport moves, but the repaint removes
    // the old dot.
    centerLinkedViewports();
    refresh();
    updateTool();
  }

  void FindTool::handleOkClicked() {
    // Clearing both pairs first keeps the rule that at most one pair is recorded; only the page on
    // show is read afterwards.
    unsetPoint();
    // Text that is not a number reads as 0, as toDouble gives it.
    QString page = p_tabWidget->tabText(p_tabWidget->currentIndex());
    if (page == "Ground") {
      p_lat = p_groundTab->p_latLineEdit->text().toDouble();
      p_lon = p_groundTab->p_lonLineEdit->text().toDouble();
    }
    else if (page == "Image") {
      p_line = p_imageTab->p_lineLineEdit->text().toDouble();
      p_samp = p_imageTab->p_sampLineEdit->text().toDouble();
    }
    centerLinkedViewports();
    refresh();
    updateTool();
  }

  /**
   * The ground distance one cube pixel of vp covers at the point: the ground
   * map's resolution, or for a map projection the length of the pixel's
   * diagonal on the sphere of the local radius. Invalid when vp cannot map
   * the point.
   */
  Distance FindTool::distancePerPixel(MdiCubeViewport *vp, double lat, double lon) const {
    UniversalGroundMap *groundMap = vp ? vp->universalGroundMap() : nullptr;
    Distance result;
    // The unset value is the largest double and passes the minimum tests, so it needs the isSet
    // checks of its own.
    if (!groundMap || lat < ValidMinimum || lon < ValidMinimum || !isSet(lat) || !isSet(lon) ||
        !groundMap->SetUniversalGround(lat, lon)) {
      return result;
    }
    result = Distance(groundMap->Resolution(), Distance::Meters);

    Projection *projection = groundMap->GetProjection();
    // A cube that has both a camera and a projection keeps the camera's resolution.
    if (projection && !groundMap->GetCamera()) {
      // The pixel is read before the corner look-ups below, which move the ground map to other
      // positions.
      double s = groundMap->Sample();
      double l = groundMap->Line();
      if (groundMap->SetImage(s - 0.5, l - 0.5)) {
        double lat1 = groundMap->UniversalLatitude();
        double lon1 = groundMap->UniversalLongitude();
        if (groundMap->SetImage(s + 0.5, l + 0.5)) {
          double lat2 = groundMap->UniversalLatitude();
          double lon2 = groundMap->UniversalLongitude();
          Distance radius(projection->LocalRadius(), Distance::Meters);
          SurfacePoint corner1(Latitude(lat1, Angle::Degrees),
                               Longitude(lon1, Angle::Degrees, Longitude::PositiveEast,
                                         Longitude::Domain360),
                               radius);
          SurfacePoint corner2(Latitude(lat2, Angle::Degrees),
                               Longitude(lon2, Angle::Degrees, Longitude::PositiveEast,
                                         Longitude::Domain360),
                               radius);
          result = corner1.GetDistanceToPoint(corner2);
        }
      }
    }
    return result;
  }

  // Centres the current and linked viewports on the point. With scales synced, a viewport's scale
  // is its ground distance per pixel divided by the current one's, times the current scale. At 200
  // m against 100 m and a current scale of 1 it becomes 2, so one screen pixel covers 100 m in
  // both.
  void FindTool::centerLinkedViewports() {
    MdiCubeViewport *current = cubeViewport();
    if (!current) return;

    Distance currentDistance;
    // The distance stays invalid when syncing is off or the current cube cannot map the point;
    // each viewport then keeps its own scale.
    if (p_syncScale && p_syncScale->isChecked()) {
      currentDistance = distancePerPixel(current, p_lat, p_lon);
    }
    // Taken before the loop, because the loop sets the scale of the current viewport too. Its own
    // ratio is 1, so it keeps its scale.
    double currentScale = current->scale();

    // A copy: centring repaints, and the workspace rebuilds its list on each request.
    std::vector<MdiCubeViewport *> views = *cubeViewportList();
    for (MdiCubeViewport *vp : views) {
      if (!linkedWithCurrent(vp)) continue;
      double scale = vp->scale();
      UniversalGroundMap *groundMap = vp->universalGroundMap();
      if (groundMap && p_lat >= ValidMinimum && p_lon >= ValidMinimum && groundPointSet() &&
          groundMap->SetUniversalGround(p_lat, p_lon)) {
        double s = groundMap->Sample();
        double l = groundMap->Line();
        if (currentDistance.Valid()) {
          scale = (distancePerPixel(vp, p_lat, p_lon) / currentDistance) * currentScale;
        }
        vp->setScale(scale, s, l);
      }
      // Reached with a recorded image pair, which is used unchanged in each linked viewport,
      // whether or not its cube has a ground map.
      if (isSet(p_samp) && isSet(p_line)) vp->setScale(scale, p_samp, p_line);
    }
  }

  void FindTool::refresh() {
    std::vector<MdiCubeViewport *> views = *cubeViewportList();
    for (MdiCubeViewport *vp : views) {
      // repaint() draws at once instead of waiting for the event loop, so the dot is up to date
      // when this returns.
      if (linkedWithCurrent(vp)) vp->viewport()->repaint();
    }
  }

  void FindTool::paintViewport(MdiCubeViewport *vp, QPainter *painter) {
    if (!linkedWithCurrent(vp) || !p_showDot) return;
    double sample, line;
    if (!pixelOf(vp, sample, line)) return;
    int x, y;
    vp->cubeToViewport(sample, line, x, y);
    // The outline is 4 pixels wide and the pen adds 1.5 on each side, so the mark reaches about
    // 3.5 pixels from the point.
    painter->setPen(QPen(Qt::red, 3, Qt::SolidLine));
    painter->drawRoundedRect(x - 2, y - 2, 4, 4, 25, 25, Qt::RelativeSize);
  }

  void FindTool::togglePointVisible() {
    p_showDot = !p_showDot;
    if (p_showDotButton) {
      // A click has already flipped the checkable button; setting it from p_showDot keeps the two
      // in step however this slot is called.
      p_showDotButton->setChecked(p_showDot);
      p_showDotButton->setToolTip(p_showDot ? "Hide red dot" : "Show red dot");
    }
    refresh();
  }

  //! Links every viewport that has a camera or a projection and unlinks the others.
  void FindTool::handleLinkClicked() {
    std::vector<MdiCubeViewport *> views = *cubeViewportList();
    // This only changes the links. Nothing is centred until the next point is recorded.
    for (MdiCubeViewport *vp : views) vp->setLinked(vp->universalGroundMap() != nullptr);
  }

  // Emits the point's position in the current viewport, whether or not the dot is shown. Without a
  // viewport, or when its cube cannot place the point, no signal is sent.
  void FindTool::handleRecordClicked() {
    MdiCubeViewport *vp = cubeViewport();
    if (!vp) return;
    double sample, line;
    if (!pixelOf(vp, sample, line)) return;
    int x, y;
    vp->cubeToViewport(sample, line, x, y);
    emit recordPoint(QPoint(x, y));
  }

  // Brings the controls, the cube type and the dialog's fields in line with the current viewport
  // and the recorded point. It can be repeated freely, as it never changes the point itself.
  void FindTool::updateTool() {
    MdiCubeViewport *vp = cubeViewport();
    auto setEnabled = [](QWidget *w, bool on) {
      if (w) w->setEnabled(on);
    };

    if (!vp) {
      setEnabled(p_linkViewportsButton, false);
      p_findPoint->setEnabled(false);
      setEnabled(p_findPnt, false);
      setEnabled(p_syncScale, false);
      if (p_statusEdit) p_statusEdit->setText("None");
      if (p_dialog->isVisible()) p_dialog->close();
      return;
    }

    p_findPoint->setEnabled(true);
    setEnabled(p_findPnt, true);
    // Linking and scale syncing need a second viewport to act on.
    bool several = cubeViewportList()->size() > 1;
    setEnabled(p_linkViewportsButton, several);
    setEnabled(p_syncScale, several);

    if (p_statusEdit) {
      QString type = "None";
      // The camera is tested first because a cube with both a camera and a projection has to read
      // "Both".
      if (Camera *camera = vp->camera()) {
        type = camera->HasProjection() ? "Both" : "Camera";
      }
      else if (vp->projection()) {
        type = "Projection";
      }
      p_statusEdit->setText(type);
    }

    // Six significant digits are for display: 12.345678 is shown as 12.3457, while the recorded
    // value keeps its full precision.
    auto number = [](double value) { return QString::number(value, 'g', 6); };
    QLineEdit *latField = p_groundTab->p_latLineEdit;
    QLineEdit *lonField = p_groundTab->p_lonLineEdit;
    QLineEdit *sampField = p_imageTab->p_sampLineEdit;
    QLineEdit *lineField = p_imageTab->p_lineLineEdit;
    UniversalGroundMap *groundMap = vp->universalGroundMap();
    // The recorded pair is shown as it is and the other pair is derived through the current cube's
    // ground map, or blanked when that fails. If neither pair is recorded, both branches are
    // skipped and the fields keep their text.
    if (isSet(p_samp) && isSet(p_line)) {
      if (groundMap && groundMap->SetImage(p_samp, p_line)) {
        latField->setText(number(groundMap->UniversalLatitude()));
        lonField->setText(number(groundMap->UniversalLongitude()));
      }
      else {
        latField->setText("");
        lonField->setText("");
      }
      sampField->setText(number(p_samp));
      lineField->setText(number(p_line));
    }
    else if (groundPointSet()) {
      if (groundMap && groundMap->SetUniversalGround(p_lat, p_lon)) {
        lineField->setText(number(groundMap->Line()));
        sampField->setText(number(groundMap->Sample()));
      }
      else {
        lineField->setText("");
        sampField->setText("");
      }
      latField->setText(number(p_lat));
      lonField->setText(number(p_lon));
    }
  }
}
