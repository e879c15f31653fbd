/*
 * Fills a table window with what is known about the cube pixel under the mouse and keeps rows on
 * request. Mouse moves go through updateRow(QPoint), which picks the viewports and rows and hands
 * each pair to the three-argument overload that writes the cells. The table window's current row
 * is the one being overwritten; recording copies nothing, it just moves that row on past the ones
 * last written. p_numRows carries the size of the last update to mouseLeave and record, and p_id
 * is the Id stamped into tracked rows, worked out again from the table after each recording or
 * file load.
 */
#include "AdvancedTrackTool.h"

#include <climits>
#include <cmath>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QTableWidget>
#include <QToolBar>

#include "Angle.h"
#include "Buffer.h"
#include "Camera.h"
#include "Cube.h"
#include "Distance.h"
#include "Filename.h"
#include "iTime.h"
#include "Longitude.h"
#include "MdiCubeViewport.h"
#include "PixelType.h"
#include "Projection.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
#include "SpecialPixel.h"
#include "Table.h"
#include "TableMainWindow.h"
#include "TableRecord.h"
#include "TrackTool.h"

namespace Orva {

  namespace {
    //! One addToTable call: the on flag, heading, Columns entry and tool tip.
    struct ColumnEntry {
      // Whether the entry starts out checked when no settings have been saved.
      bool on;
      // A colon splits the heading into one table column per part, so "Sample:Line" makes two
      // columns from one entry.
      const char *heading;
      const char *entry;
      const char *toolTip;
    };

    // The order must match the Column enum, because cells are addressed by those constants. The 36
    // entries give 43 columns: five headings with colons make 12, the other 31 make one each.
    // Adding, removing or moving an entry needs the same change in the enum.
    const ColumnEntry columnEntries[] = {
      {false, "Id", "Id", ""},
      {true, "Sample:Line", "Sample:Line", "Sample and Line"},
      {false, "Band", "Band", ""},
      {true, "Pixel", "Pixel", ""},
      {true, "Planetocentric Latitude", "Planetocentric Lat", ""},
      {false, "Planetographic Latitude", "Planetographic Lat", ""},
      {true, "360 Positive East Longitude", "360 East Longitude", ""},
      {false, "360 Positive West Longitude", "360 West Longitude", ""},
      {true, "180 Positive East Longitude", "180 East Longitude", ""},
      {false, "180 Positive West Longitude", "180 West Longitude", ""},
      {false, "Projected X:Projected Y", "Projected X:Projected Y",
       "X and Y values for a projected image"},
      {false, "Local Radius", "Radius", ""},
      {false, "Point X:Point Y:Point Z", "XYZ",
       "The X, Y, and Z of surface intersection in body-fixed coordinates"},
      {false, "Right Ascension:Declination", "Ra:Dec", "Right Ascension and Declination"},
      {false, "Resolution", "Resolution", ""},
      {false, "Phase", "Phase", ""},
      {false, "Incidence", "Incidence", ""},
      {false, "Emission", "Emission", ""},
      {false, "LocalIncidence", "LocalIncidence", ""},
      {false, "LocalEmission", "LocalEmission", ""},
      {false, "North Azimuth", "North Azimuth", ""},
      {false, "Sun Azimuth", "Sun Azimuth", ""},
      {false, "Solar Longitude", "Solar Longitude", ""},
      {false, "Spacecraft X:Spacecraft Y:Spacecraft Z", "Spacecraft Position",
       "The X, Y, and Z of the spacecraft position"},
      {false, "Spacecraft Azimuth", "Spacecraft Azimuth", ""},
      {false, "Slant Distance", "Slant Distance", ""},
      {false, "Ephemeris Time", "Ephemeris iTime", ""},
      {false, "Local Solar Time", "Local Solar iTime", ""},
      {false, "UTC", "UTC", "Internal time in UTC format"},
      {false, "Path", "Path", ""},
      {false, "Filename", "Filename", ""},
      {false, "Serial Number", "Serial Number", ""},
      {false, "Track Mosaic Index", "Track Mosaic Index", ""},
      {false, "Track Mosaic FileName", "Track Mosaic FileName", ""},
      {false, "Track Mosaic Serial Number", "Track Mosaic Serial Number", ""},
      {false, "Notes", "Notes", ""},
    };

    //! General format, 6 significant digits.
    QString general(double value) {
      // 12.345678 becomes "12.3457", and a large value switches to an exponent: 1234567 becomes
      // "1.23457e+06".
      return QString::number(value, 'g', 6);
    }

    //! Fixed format, 15 decimals.
    QString fixed(double value) {
      return QString::number(value, 'f', 15);
    }

    //! Positive-west longitude of a positive-east one, in 0 to 360.
    double westOf(double eastLongitude) {
      // East 90 gives -90 and then 270; east 270 gives -270 and then 90. East 0 stays at zero and
      // is not turned into 360.
      double west = -eastLongitude;
      while (west < 0.0) west += 360.0;
      return west;
    }

    //! A row of empty items in every column.
    void fillEmpty(QTableWidget *table, int row) {
      // The table takes ownership of the items. Giving each cell an item lets later code scroll to
      // a new row through its first cell.
      for (int c = 0; c < table->columnCount(); c++) table->setItem(row, c, new QTableWidgetItem(""));
    }

    //! The integer in the Id cell of the row; 0 when it holds none.
    int idAt(QTableWidget *table, int row) {
      // A missing item and text that is not an integer both count as 0, so the Id that follows
      // such a row is 1.
      QTableWidgetItem *item = table->item(row, AdvancedTrackTool::ID);
      return item ? item->text().toInt() : 0;
    }
  }

  // p_numRows starts at 1 so that leaving a linked viewport before any move clears just the
  // current row.
  AdvancedTrackTool::AdvancedTrackTool(QWidget *parent) : Tool(parent), p_id(0), p_numRows(1) {
    p_tableWin = new TableMainWindow("Advanced Tracking", parent);
    p_tableWin->setTrackListItems(true);
    // Loading a file replaces the rows that the next Id is derived from, so the Id has to be
    // worked out again.
    connect(p_tableWin, &TableMainWindow::fileLoaded, this, &AdvancedTrackTool::updateID);

    p_action = new QAction(parent);
    p_action->setText("Tracking ...");
    p_action->setIcon(QIcon(iconDirectory() + "/goto.png"));
    p_action->setShortcut(Qt::CTRL + Qt::Key_T);
    p_action->setWhatsThis("<b>Function: </b> Opens the Advanced Tracking Tool window. This "
                           "window will track sample/line positions, lat/lon positions, and many "
                           "other pieces of information.  All of the data in the window can be "
                           "saved to a text file. <p><b>Shortcut: </b> Ctrl+T</p>");
    // Qt calls the slots of one signal in the order they were connected: the window is shown, then
    // raised, then its columns are synced.
    connect(p_action, &QAction::triggered, p_tableWin, &TableMainWindow::showTable);
    activate(true);
    connect(p_action, &QAction::triggered, p_tableWin, &TableMainWindow::raise);
    connect(p_action, &QAction::triggered, p_tableWin, &TableMainWindow::syncColumns);
    p_tableWin->installEventFilter(this);

    // Columns come into being in array order, which is what ties them to the enum.
    for (const ColumnEntry &c : columnEntries) {
      p_tableWin->addToTable(c.on, c.heading, c.entry, -1, Qt::Horizontal, c.toolTip);
    }

    p_id = 0;
    QTableWidget *table = p_tableWin->table();
    for (int r = 0; r < 10; r++) {
      table->insertRow(r);
      fillEmpty(table, r);
    }

    // A shortcut works only while its action belongs to a widget, so R is available only when
    // there is a parent to add the action to.
    if (parent) {
      QAction *recordAction = new QAction(parent);
      recordAction->setShortcut(Qt::Key_R);
      parent->addAction(recordAction);
      // The lambda selects the overload without arguments and drops the checked flag that
      // triggered carries.
      connect(recordAction, &QAction::triggered, this, [this] { record(); });
    }
    p_tableWin->setStatusMessage("To record press the R key");
  }

  AdvancedTrackTool::~AdvancedTrackTool() {
  }

  bool AdvancedTrackTool::eventFilter(QObject *o, QEvent *e) {
    if (o == p_tableWin) {
      if (e->type() == QEvent::Show) activate(true);
      else if (e->type() == QEvent::Hide) activate(false);
    }
    // The event is only observed here; the base class decides whether it goes on to the window.
    return Tool::eventFilter(o, e);
  }

  QString AdvancedTrackTool::menuName() const {
    return "&Options";
  }

  // Menu and permanent tool bar share one action, so both open the window through the connections
  // made in the constructor.
  void AdvancedTrackTool::addTo(QMenu *menu) {
    menu->addAction(p_action);
  }

  void AdvancedTrackTool::addToPermanent(QToolBar *bar) {
    bar->addAction(p_action);
  }

  void AdvancedTrackTool::mouseMove(QPoint p) {
    updateRow(p);
  }

  // Clears what the last move wrote. Recorded rows are not touched, because record has already
  // moved the current row below them. Without a current viewport, or with an unlinked one, a
  // single row is cleared.
  void AdvancedTrackTool::mouseLeave() {
    MdiCubeViewport *current = cubeViewport();
    int first = p_tableWin->currentRow();
    int rows = current && current->isLinked() ? p_numRows : 1;
    for (int r = first; r < first + rows; r++) p_tableWin->clearRow(r);
  }

  void AdvancedTrackTool::updateRow(QPoint p) {
    MdiCubeViewport *current = cubeViewport();
    int row = p_tableWin->currentRow();
    if (!current) {
      p_tableWin->clearRow(row);
      return;
    }
    // An unlinked current viewport is tracked alone, even if other viewports are linked to each
    // other.
    if (!current->isLinked()) {
      updateRow(current, p, row);
      p_numRows = 1;
      return;
    }
    p_numRows = 0;
    // A copy: the workspace rebuilds its list on each request.
    std::vector<MdiCubeViewport *> views = *cubeViewportList();
    // The same display position is applied to each linked viewport. With current row 4 and the
    // list linked, unlinked, linked, the rows written are 4 and 5 and p_numRows ends at 2; skipped
    // viewports leave no gap.
    for (MdiCubeViewport *vp : views) {
      if (!vp->isLinked()) continue;
      updateRow(vp, p, row + p_numRows);
      p_numRows++;
    }
  }

  void AdvancedTrackTool::updateRow(MdiCubeViewport *cvp, QPoint p, int row) {
    double sample, line;
    cvp->viewportToCube(p.x(), p.y(), sample, line);

    QTableWidget *table = p_tableWin->table();
    if (cvp->isLinked() && cvp == cubeViewport()) table->selectRow(row);

    // One inserted row is enough: the rows of an update are consecutive and start at the current
    // row, so the target is at most one past the end.
    if (table->rowCount() < row + 1) {
      table->insertRow(row);
      fillEmpty(table, row);
      table->scrollToItem(table->item(row, 0), QAbstractItemView::EnsureVisible);
    }

    // Reuses the cell's item where there is one and creates it otherwise, so callers need not care
    // whether the cell was ever filled.
    auto put = [table, row](int column, const QString &text) {
      QTableWidgetItem *item = table->item(row, column);
      if (item) item->setText(text);
      else table->setItem(row, column, new QTableWidgetItem(text));
    };
    // Blanks the whole row first, Notes included. The branches below write only the columns that
    // apply, and values from the previous position would otherwise remain in the rest.
    for (int c = 0; c < table->columnCount(); c++) put(c, "");

    // Pixel centres lie on whole numbers, so 40 samples span 0.5 to 40.5, both edges included.
    // Outside that the row stays blank, and its empty Id is what makes record refuse it.
    if (sample < 0.5 || line < 0.5 || sample > cvp->cubeSamples() + 0.5 ||
        line > cvp->cubeLines() + 0.5) {
      return;
    }

    put(ID, QString::number(p_id));
    put(SAMPLE, general(sample));
    put(LINE, general(line));
    put(BAND, QString::number(cvp->isColor() ? cvp->redBand() : cvp->grayBand()));
    Filename file(cvp->cube()->getFilename());
    put(PATH, Filename::ToQt(file.Path()));
    put(FILENAME, Filename::ToQt(file.Name()));

    // Rounds to the nearest pixel: 7.4 gives 7 and 7.5 gives 8. On the far edge of a 40-sample
    // cube 40.5 gives 41, one past the last pixel, and the Pixel column then shows Null.
    int isample = (int) (sample + 0.5);
    int iline = (int) (line + 0.5);
    double value = cvp->isColor() ? cvp->redPixel(isample, iline) : cvp->grayPixel(isample, iline);
    put(PIXEL, TrackTool::pixelText(value));

    Projection *projection = cvp->projection();
    if (Camera *camera = cvp->camera()) {
      // SetImage puts the camera at this position, and the getters below read that state, so it
      // must come first. When it fails, the surface columns stay blank.
      if (camera->SetImage(sample, line)) {
        double lat = camera->UniversalLatitude();
        double lon = camera->UniversalLongitude();
        put(PLANETOCENTRIC_LAT, fixed(lat));
        put(EAST_LON_360, fixed(lon));
        put(RADIUS, fixed(camera->LocalRadius().GetMeters()));
        put(EAST_LON_180, fixed(Projection::To180Domain(lon)));

        // West values are derived from the east one: east 270 gives west 90, shown as -90 and 90
        // in the 180 columns.
        double west = westOf(lon);
        Distance radii[3];
        camera->Radii(radii);
        put(PLANETOGRAPHIC_LAT, fixed(Projection::ToPlanetographic(lat, radii[0].GetMeters(),
                                                                   radii[2].GetMeters())));
        put(WEST_LON_360, fixed(west));
        put(WEST_LON_180, fixed(Projection::To180Domain(west)));

        double point[3];
        camera->Coordinate(point);
        put(POINT_X, general(point[0]));
        put(POINT_Y, general(point[1]));
        put(POINT_Z, general(point[2]));
        put(RESOLUTION, general(camera->PixelResolution()));
        put(PHASE, general(camera->PhaseAngle()));
        put(INCIDENCE, general(camera->IncidenceAngle()));
        put(EMISSION, general(camera->EmissionAngle()));

        Angle phase, incidence, emission;
        bool success = false;
        camera->LocalPhotometricAngles(phase, incidence, emission, success);
        // "NA" marks a local angle that could not be computed, as distinct from a blank cell,
        // which means the column does not apply here.
        if (success) {
          put(LOCAL_INCIDENCE, general(incidence.GetAngle(Angle::Degrees)));
          put(LOCAL_EMISSION, general(emission.GetAngle(Angle::Degrees)));
        }
        else {
          put(LOCAL_INCIDENCE, "NA");
          put(LOCAL_EMISSION, "NA");
        }

        put(NORTH_AZIMUTH, general(camera->NorthAzimuth()));
        put(SUN_AZIMUTH, general(camera->SunAzimuth()));
        put(SOLAR_LONGITUDE, general(camera->SolarLongitude().GetAngle(Angle::Degrees)));
        put(SPACECRAFT_AZIMUTH, general(camera->SpacecraftAzimuth()));
        put(SLANT, general(camera->SlantDistance()));
        put(SOLAR_TIME, general(camera->LocalSolarTime()));
      }

      // The look direction, time and spacecraft hold whether or not the ray met the target.
      put(RIGHT_ASCENSION, general(camera->RightAscension()));
      put(DECLINATION, general(camera->Declination()));
      iTime time = camera->Time();
      put(EPHEMERIS_TIME, fixed(time.Et()));
      put(UTC, QString::fromStdString(time.UTC()));
      double spacecraft[3];
      camera->InstrumentPosition(spacecraft);
      put(SPACECRAFT_X, general(spacecraft[0]));
      put(SPACECRAFT_Y, general(spacecraft[1]));
      put(SPACECRAFT_Z, general(spacecraft[2]));
    }
    else if (projection && projection->SetWorld(sample, line)) {
      double lat = projection->UniversalLatitude();
      double lon = projection->UniversalLongitude();
      double glat = projection->ToPlanetographic(lat);
      double west = westOf(lon);
      // On a sky map the coordinates go to the right ascension and declination columns, and the
      // ground latitude, longitude and radius columns stay blank.
      if (projection->IsSky()) {
        put(RIGHT_ASCENSION, fixed(projection->Longitude()));
        put(DECLINATION, fixed(lat));
      }
      else {
        put(PLANETOCENTRIC_LAT, fixed(lat));
        put(PLANETOGRAPHIC_LAT, fixed(glat));
        put(EAST_LON_360, fixed(lon));
        put(WEST_LON_360, fixed(west));
        put(EAST_LON_180, fixed(Projection::To180Domain(lon)));
        put(WEST_LON_180, fixed(Projection::To180Domain(west)));
        put(RADIUS, fixed(projection->LocalRadius()));
      }
    }

    // Kept apart from the branches above so that a map-projected cube with a camera also gets X
    // and Y. In that case the projection has not been positioned yet, hence the SetWorld call
    // here.
    if (projection && projection->SetWorld(sample, line)) {
      put(PROJECTED_X, fixed(projection->XCoordinate()));
      put(PROJECTED_Y, fixed(projection->YCoordinate()));
    }

    // These starting values are what the row shows when no origin is found: -1 and two empty
    // texts. The call takes the line before the sample; both are ints, so swapping them would
    // still compile.
    int index = -1;
    std::string sourceFile, sourceSerial;
    TrackMosaicOrigin(cvp, iline, isample, index, sourceFile, sourceSerial);
    put(TRACK_MOSAIC_INDEX, QString::number(index));
    put(TRACK_MOSAIC_FILENAME, Filename::ToQt(sourceFile));
    put(TRACK_MOSAIC_SERIAL_NUMBER, QString::fromStdString(sourceSerial));
  }

  /**
   * The mosaic input image a pixel came from: the record of the cube's
   * "InputImages" table that its value in the band marked "TRACKING" names.
   * Leaves the outputs as they are when the cube has no such table or band,
   * or holds no input image at the pixel (a special pixel).
   */
  void AdvancedTrackTool::TrackMosaicOrigin(MdiCubeViewport *cvp, int piLine, int piSample,
                                            int &piOrigin, std::string &psSrcFileName,
                                            std::string &psSrcSerialNum) {
    Cube *cube = cvp->cube();
    if (!cube->hasTable("InputImages")) return;

    // A label without a BandBin group has no tracking band.
    PvlObject &core = cube->getLabel()->FindObject("OrvaCube");
    if (!core.HasGroup("BandBin")) return;
    PvlGroup &bandBin = core.FindGroup("BandBin");
    int position = -1;
    // The break ends only the search within one keyword, so a later keyword that also holds
    // "TRACKING" overrides an earlier one. The match is case-sensitive.
    for (int k = 0; k < bandBin.Keywords(); k++) {
      PvlKeyword &keyword = bandBin[k];
      for (int v = 0; v < keyword.Size(); v++) {
        if (keyword[v] == "TRACKING") {
          position = v;
          break;
        }
      }
    }
    // Value positions count from 0 and bands from 1, so position 1 means band 2. The test below
    // rejects -1 (not found), position 0 (the first band) and a position past the cube's bands.
    int trackBand = position + 1;
    if (position <= 0 || trackBand > cube->getBandCount()) return;

    PixelType type = cube->getPixelType();
    Buffer buffer(cube->getSampleCount(), 1, 1, type);
    // The buffer starts at the requested pixel, so its element 0 is the tracking value; the other
    // elements are not used.
    buffer.SetBasePosition(piSample, piLine, trackBand);
    cube->read(buffer);
    double value = buffer.DoubleBuffer()[0];
    // A special pixel holds no input image; neither does a value past the integers.
    if (value < ValidMinimum || value < INT_MIN || value > INT_MAX) return;

    // The range check above has to come first, since converting a double that does not fit is
    // undefined. The wider type leaves room for the offsets added below, which could overflow an
    // int.
    long long index = (long long) value;
    // Undoes the offset stored with each pixel type to get a record index counted from 0. Record 2
    // is held as 3 in a byte cube, -32750 in a word cube and -16777213 in a Real cube; Double
    // values are used unchanged.
    switch (type) {
      case UnsignedByte:
      case SignedByte:
        index -= 1;
        break;
      case UnsignedWord:
      case SignedWord:
        index += 32752;
        break;
      case UnsignedInteger:
      case SignedInteger:
      case Real:
        index += 16777215;
        break;
      default:
        break;
    }
    // The offset can push a value near INT_MAX out of range; the outputs are then left as they
    // were.
    if (index < INT_MIN || index > INT_MAX) return;
    // Set before the record is looked up, so an index that names no record, such as -2, is still
    // reported while the two texts keep the caller's values.
    piOrigin = (int) index;

    Table table("InputImages");
    cube->read(table);
    if (piOrigin >= 0 && piOrigin < table.RecordCount()) {
      TableRecord &record = table[piOrigin];
      // Text fields are padded with NULs to their size: the text ends at the first.
      psSrcFileName = std::string(record[0]).c_str();
      psSrcSerialNum = std::string(record[1]).c_str();
    }
  }

  void AdvancedTrackTool::record() {
    QTableWidget *table = p_tableWin->table();
    if (!table->isVisible()) return;
    int row = p_tableWin->currentRow();
    QTableWidgetItem *idItem = table->item(row, ID);
    // An empty Id means nothing is tracked in the row: the mouse left, was off the image, or has
    // not moved since the last recording.
    if (!idItem || idItem->text().isEmpty()) return;

    // Skips all rows of the last update. Two linked viewports written at rows 0 and 1 make row 2
    // the current one.
    p_tableWin->setCurrentRow(row + p_numRows);
    p_tableWin->setCurrentIndex(p_tableWin->currentIndex() + p_numRows);
    // Recording at row 9 of ten makes row 10 current and appends one row. Several linked viewports
    // may need more, hence the loop.
    while (p_tableWin->currentRow() >= table->rowCount()) {
      int r = table->rowCount();
      table->insertRow(r);
      fillEmpty(table, r);
    }

    QApplication::sendPostedEvents(table);
    table->scrollToItem(table->item(p_tableWin->currentRow(), 0),
                        QAbstractItemView::PositionAtBottom);

    // Linked rows share one Id, so the row just above the new current one is enough to find the
    // next: rows 0 and 1 with Id 0 lead to 1.
    p_id = idAt(table, p_tableWin->currentRow() - 1) + 1;
  }

  void AdvancedTrackTool::record(QPoint p) {
    // The row is written before record runs, because record needs a filled Id. With the window
    // hidden, record returns early: the point stays in the current row, and the window is shown
    // afterwards.
    updateRow(p);
    record();
    p_tableWin->showTable();
  }

  void AdvancedTrackTool::updateID() {
    int row = p_tableWin->currentRow();
    // Continues after the last row above the current one: loaded Ids 5 and 7 make the next 8. With
    // no rows above, numbering starts at 0.
    p_id = row != 0 ? idAt(p_tableWin->table(), row - 1) + 1 : 0;
  }
}
