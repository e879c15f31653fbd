/*
 * Draws a latitude/longitude grid from the texts of five tool-bar fields and holds at most one
 * grid item at a time. getToolBarWidget builds the fields, and the table gridFields, the
 * validators and fields() all use the same index 0 to 4 for the same field. getUserGrid is the one
 * way to a grid: the Draw Grid button, fromPvl and the scene's projectionChanged signal all lead
 * to it, and it clears the old grid before it checks anything. m_gridItem is the shared state:
 * non-null means a grid is in the scene, the signal is connected and toPvl writes Visible as 1.
 */
#include "MosaicGridTool.h"

#include <QAction>
#include <QDoubleValidator>
#include <QGraphicsScene>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include "Angle.h"
#include "GridGraphicsItem.h"
#include "iException.h"
#include "iString.h"
#include "Latitude.h"
#include "Longitude.h"
#include "MosaicSceneWidget.h"
#include "Projection.h"
#include "PvlKeyword.h"

namespace Orva {

  namespace {
    //! The fields' labels, initial texts, widest usual values and warnings, in tool-bar order.
    struct FieldInfo {
      // Name of the keyword toPvl writes and fromPvl reads; changing one makes projects saved
      // earlier unreadable here.
      char const *keyword;
      char const *label;
      // Text a new field starts with, and the value toPvl saves when the field does not exist.
      char const *initial;
      // Sample text used only to reserve width in the tool bar; it sets no limit on what may be
      // typed.
      char const *widest;
      // Shown by getUserGrid when the validator refuses the text, and also for a latitude
      // increment of 0, which the validator lets through.
      char const *message;
      char const *whatsThis;
    };

    // The row number is the link to everything else: getUserGrid tests rows 2, 3 and 4 by number,
    // so a row moved or inserted here must move in fields(), in getToolBarWidget's two lists and
    // in those tests as well.
    FieldInfo const gridFields[] = {
      {"BaseLatitude", "Base Latitude", "0", "-90.000",
       "Base Latitude value must be in the range -90 to 90",
       "The origin for the first latitude line. The first line will be drawn at the base "
       "latitude and further lines will follow at the latitude increment. The base latitude "
       "can be outside the range of the image data."},
      {"BaseLongitude", "Base Longitude", "0", "-180.00", "Base Longitude value must be a double",
       "The origin for the first longitude line. The first line will be drawn at the base "
       "longitude and further lines will follow at the longitude increment. The base longitude "
       "can be outside the range of the image data."},
      {"LatitudeIncrement", "Latitude Increment", "45", "180.000",
       "Latitude increment must be in the range 0 to 180",
       "The latitude increment is how often a line is drawn as the latitude values change. "
       "A latitude increment of 45 will result in a line at latitude = -90, -45, 0, 45, 90 for "
       "the entire longitude range."},
      {"LongitudeIncrement", "Longitude Increment", "45", "360.000",
       "Longitude increment must be a double",
       "The longitude increment is how often a line is drawn as the longitude values change. "
       "A longitude increment of 180 will result in a line at longitude = 0, 180, 360 for the "
       "entire latitude range."},
      {"Density", "Grid Line Density", "10000", "1000000",
       "Density must be a non-zero positive integer",
       "The density is the estimated total number of straight lines used to create the grid. "
       "Increasing this number will significantly slow down the drawing of the grid while "
       "making curves more accurate. If the grid does not look accurate then try increasing "
       "this number."},
    };
  }

  MosaicGridTool::MosaicGridTool(MosaicSceneWidget *scene)
      : MosaicTool(scene), m_gridItem(nullptr), m_action(nullptr) {
  }

  iString MosaicGridTool::projectPvlObjectName() const {
    return "MosaicGridTool";
  }

  // Each QPointer turns null by itself when its line edit is destroyed, so callers must test the
  // entries before use; the list always has five.
  QList<QLineEdit *> MosaicGridTool::fields() const {
    return {m_baseLatLineEdit, m_baseLonLineEdit, m_latIncLineEdit, m_lonIncLineEdit,
            m_densityLineEdit};
  }

  //! The pad action: icon "grid.png", shortcut g.
  QAction *MosaicGridTool::getPrimaryAction() {
    // The tool is the parent and deletes the action with itself. Each call makes a new action, and
    // m_action refers to the latest.
    m_action = new QAction(this);
    m_action->setIcon(getIcon("grid.png"));
    m_action->setToolTip("Grid (g)");
    m_action->setShortcut(Qt::Key_G);
    m_action->setWhatsThis(
        "<b>Function:</b>  Superimpose a map grid over the area of displayed footprints in the "
        "'mosaic scene.'<br><br>This tool allows you to overlay a ground grid onto the mosaic "
        "scene. The inputs are standard ground grid parameters and a grid density."
        "<p><b>Shortcut:</b>  g</p> ");
    return m_action;
  }

  //! The five labelled fields and the Draw Grid and Clear Grid buttons.
  QWidget *MosaicGridTool::getToolBarWidget() {
    // A line edit does not own its validator, so the tool is made the parent to delete them. The
    // two longitude validators have no range: any double passes, and getUserGrid itself must
    // refuse a longitude increment of 0 or less.
    QList<QValidator *> validators = {
      new QDoubleValidator(-90.0, 90.0, 99, this),
      new QDoubleValidator(this),
      new QDoubleValidator(0.0, 180.0, 15, this),
      new QDoubleValidator(this),
      new QIntValidator(1, 2147483647, this),
    };
    // Addresses of the members, so that the loop can fill each one by index.
    QPointer<QLineEdit> *members[] = {&m_baseLatLineEdit, &m_baseLonLineEdit, &m_latIncLineEdit,
                                      &m_lonIncLineEdit, &m_densityLineEdit};

    QHBoxLayout *layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < 5; i++) {
      QLabel *label = new QLabel(gridFields[i].label);
      label->setWhatsThis(gridFields[i].whatsThis);
      QLineEdit *field = new QLineEdit(gridFields[i].initial);
      field->setValidator(validators[i]);
      field->setWhatsThis(gridFields[i].whatsThis);
      // A tool bar short of room squeezes its fields; they keep room for their values.
      holdRoomFor(field, gridFields[i].widest);
      *members[i] = field;
      layout->addWidget(label);
      layout->addWidget(field);
    }

    QPushButton *draw = new QPushButton("Draw Grid");
    draw->setWhatsThis(
        "Immediately draw grid lines overlayed on top of the displayed footprints and optional "
        "image data in the 'mosaic scene'. Footprints or optional image data must be displayed "
        "in the 'mosaic scene' first in order to draw the map grid");
    connect(draw, SIGNAL(clicked()), this, SLOT(getUserGrid()));
    QPushButton *clear = new QPushButton("Clear Grid");
    clear->setWhatsThis("Delete the  displayed map grid from the 'mosaic scene.'");
    connect(clear, SIGNAL(clicked()), this, SLOT(clearGrid()));
    layout->addWidget(draw);
    layout->addWidget(clear);
    // The stretch takes up spare width, keeping fields and buttons together at the left.
    layout->addStretch(1);

    QWidget *widget = new QWidget;
    widget->setLayout(layout);
    return widget;
  }

  //! Nothing: the grid tool has no menu entries.
  void MosaicGridTool::addToMenu(QMenu *) {
  }

  QWidget *MosaicGridTool::createToolBarWidget() {
    return new QWidget;
  }

  /**
   * Replaces the shown grid by one built from the fields. A field that does
   * not validate, an increment of 0 or less, or a density above the maximum
   * is reported and leaves no grid; so does a scene without projection, as a
   * user error.
   */
  void MosaicGridTool::getUserGrid() {
    // Clearing comes before every check, so a refused field or a missing projection leaves the
    // scene without a grid instead of with one that no longer matches the fields.
    if (m_gridItem) clearGrid();
    if (!getWidget()) return;

    if (!getWidget()->getProjection()) {
      throw iException::Message(
          iException::UserError,
          "Please set the mosaic scene's projection before trying to draw a grid. This means "
          "either open a cube (a projection will be calculated) or set the projection explicitly",
          "MosaicGridTool", __LINE__);
    }

    QList<QLineEdit *> edits = fields();
    for (QLineEdit *field : edits) {
      if (!field) return;
    }

    auto refuse = [this](QString const &message) {
      QMessageBox::warning(getWidget(), "Error", message, QMessageBox::Ok);
    };
    auto number = [](QLineEdit *field) { return iString(field->text()).ToDouble(); };

    // Stops at the first field that fails, so one attempt shows one message at most; nothing is
    // built until all five have passed.
    for (int i = 0; i < 5; i++) {
      if (!acceptable(edits[i])) {
        refuse(gridFields[i].message);
        return;
      }
      // A zero or negative increment never ends the walk along its lines.
      if (i == 2 && number(edits[i]) == 0.0) {
        refuse(gridFields[i].message);
        return;
      }
      // With no lower limit in its validator, -5 gets this far, whereas a negative latitude
      // increment is already stopped above. The negated comparison covers 0 and negatives alike.
      if (i == 3 && !(number(edits[i]) > 0.0)) {
        refuse("Longitude increment must be greater than 0");
        return;
      }
      // The validator's top is 2147483647, so 2000000000 passes it and is refused here under a
      // message of its own.
      if (i == 4 && edits[i]->text().toLongLong() > MaximumDensity) {
        refuse("Density must not exceed 1000000");
        return;
      }
    }

    Latitude baseLat(number(edits[0]), Angle::Degrees);
    Longitude baseLon(number(edits[1]), Angle::Degrees, Longitude::PositiveEast,
                      Longitude::Domain360);
    Angle latInc(number(edits[2]), Angle::Degrees);
    Angle lonInc(number(edits[3]), Angle::Degrees);
    int density = edits[4]->text().toInt(nullptr, 10);

    // Once added, the item belongs to the scene, while m_gridItem stays a plain pointer to it;
    // clearGrid has to take it back before deleting it.
    m_gridItem = new GridGraphicsItem(baseLat, baseLon, latInc, lonInc, getWidget(), density);
    // Connected only while a grid is shown. On a projection change the slot reads the fields
    // afresh, so texts edited since the last draw take effect then; if they are refused, the grid
    // goes and the connection with it.
    connect(getWidget(), SIGNAL(projectionChanged(Projection *)), this, SLOT(getUserGrid()),
            Qt::UniqueConnection);
    getWidget()->getScene()->addItem(m_gridItem);
  }

  // Does nothing without a grid, so it can be called repeatedly. Disconnecting first keeps a later
  // projection change from bringing the cleared grid back.
  void MosaicGridTool::clearGrid() {
    if (!m_gridItem) return;
    if (getWidget()) {
      disconnect(getWidget(), SIGNAL(projectionChanged(Projection *)), this, SLOT(getUserGrid()));
    }
    // removeItem hands ownership back to the caller, which makes the delete below the only one.
    if (m_gridItem->scene()) m_gridItem->scene()->removeItem(m_gridItem);
    delete m_gridItem;
    // Must be reset: getUserGrid and toPvl take a non-null pointer for a grid on show.
    m_gridItem = nullptr;
  }

  /**
   * The five field texts as typed (the initial texts when there is no
   * tool-bar widget) and whether a grid is shown.
   */
  PvlObject MosaicGridTool::toPvl() const {
    PvlObject obj(projectPvlObjectName());
    QList<QLineEdit *> edits = fields();
    for (int i = 0; i < 5; i++) {
      QString text = edits[i] ? edits[i]->text() : QString(gridFields[i].initial);
      obj.AddKeyword(PvlKeyword(gridFields[i].keyword, iString(text)));
    }
    obj.AddKeyword(PvlKeyword("Visible", iString(m_gridItem ? 1 : 0)));
    return obj;
  }

  /**
   * Restores the field texts in tool-bar order ("Null" keeps a field), then
   * draws the grid when it was shown; a keyword that fails leaves the
   * fields restored before it. Without the tool-bar widget nothing changes.
   */
  void MosaicGridTool::fromPvl(PvlObject const &obj) {
    QList<QLineEdit *> edits = fields();
    for (QLineEdit *field : edits) {
      if (!field) return;
    }
    // A keyword that is absent throws from the lookup, which ends the restore at that field.
    for (int i = 0; i < 5; i++) {
      QString text = iString(obj[gridFields[i].keyword][0]).ToQt();
      if (text != "Null") edits[i]->setText(text);
    }
    // Read last because getUserGrid takes its values from the fields just restored. With 0 nothing
    // is drawn, and a grid already shown is left as it is.
    if (iString(obj["Visible"][0]).ToInteger() != 0) getUserGrid();
  }
}
