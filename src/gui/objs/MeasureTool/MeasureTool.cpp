/*
 * Measures the figure drawn with the rubber band and shows the result in a tool bar field and in
 * the rows of a table window. A finished figure reaches updateMeasure, which calls updateDist for
 * the active viewport and then for each other linked one. updateDist fills the shared result
 * members, where Null means not measured, and writes them to the table before the next viewport
 * overwrites them. The tool bar widgets exist only after createToolBarWidget, so the methods that
 * use them test for null first.
 */
#include "MeasureTool.h"

#include <cmath>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPixmap>
#include <QStackedWidget>
#include <QTableWidget>
#include <QToolButton>

#include <geos/geom/Geometry.h>

#include "Camera.h"
#include "Cube.h"
#include "Distance.h"
#include "FigureGeometry.h"
#include "Filename.h"
#include "Latitude.h"
#include "Longitude.h"
#include "MdiCubeViewport.h"
#include "Projection.h"
#include "RubberBandComboBox.h"
#include "RubberBandTool.h"
#include "SpecialPixel.h"
#include "SurfacePoint.h"
#include "TableMainWindow.h"
#include "ToolPad.h"

namespace Orva {

  namespace {
    // Table columns.
    enum {
      // These numbers must follow the order of the addToTable calls in the constructor. Columns 0
      // and 1 are the feature name and type; the two range entries take four columns each, 2 to 5
      // and 6 to 9, so the kilometer distance is column 10. The last column, the notes, has no
      // name here.
      StartLat = 2, StartLon, EndLat, EndLon, StartSamp, StartLine, EndSamp, EndLine,
      KmDist, MDist, PixDist, DegAngle, RadAngle, KmArea, MArea, PixArea, SegSum, SegNum,
      PathCol, FileCol
    };

    // Gives six significant digits, so 1234567 reads "1.23457e+06". rubberBandComplete compares
    // cells with the exact text "N/A" to find out whether anything was measured.
    QString text(double v) {
      return v == Null ? QString("N/A") : QString::number(v, 'g', 6);
    }

    bool isLineMode(RubberBandTool::RubberBandMode m) {
      return m == RubberBandTool::LineMode || m == RubberBandTool::SegmentedLineMode;
    }

    bool isAreaMode(RubberBandTool::RubberBandMode m) {
      return m == RubberBandTool::CircleMode || m == RubberBandTool::EllipseMode ||
             m == RubberBandTool::RectangleMode || m == RubberBandTool::RotatedRectangleMode ||
             m == RubberBandTool::PolygonMode;
    }

    // Turns an invalid distance into Null, which the table then shows as "N/A".
    double kilometers(Distance const &d) {
      return d.Valid() ? d.GetKilometers() : Null;
    }
  }

  // A units choice of -1 stands for none made yet; updateUnitsCombo replaces it with the default
  // of the current mode.
  MeasureTool::MeasureTool(QWidget *parent)
    : Tool(parent), m_valueEdit(nullptr), m_unitsBox(nullptr), m_unitsChoice(-1),
      m_linkedCount(0), m_figureBox(nullptr), m_allSegmentsBox(nullptr) {
    initData();
    m_tableWindow = new TableMainWindow("Measurements", parent);
    m_tableWindow->setTrackListItems(true);

    m_menuAction = new QAction(parent);
    m_menuAction->setText("Measuring ...");
    // Slots run in the order they were connected: the table is shown, then raised, then its
    // columns are synchronized.
    connect(m_menuAction, SIGNAL(triggered()), m_tableWindow, SLOT(showTable()));
    connect(m_menuAction, SIGNAL(triggered()), m_tableWindow, SLOT(raise()));
    connect(m_menuAction, SIGNAL(triggered()), m_tableWindow, SLOT(syncColumns()));

    TableMainWindow *t = m_tableWindow;
    t->addToTable(false, "Feature\nName", "Feature Name");
    t->addToTable(false, "Feature\nType", "Feature Type");
    t->addToTable(true, "Start\nLatitude:Start\nLongitude:End\nLatitude:End\nLongitude",
                  "Ground Range", -1, Qt::Horizontal,
                  "Start Latitude/Longitude to End Latitude/Longitude");
    t->addToTable(false, "Start\nSample:Start\nLine:End\nSample:End\nLine", "Pixel Range", -1,
                  Qt::Horizontal, "Start Sample/Line to End Sample/Line");
    t->addToTable(true, "Kilometer\nDistance", "Kilometer Distance");
    t->addToTable(false, "Meter\nDistance", "Meter Distance");
    t->addToTable(false, "Pixel\nDistance", "Pixel Distance");
    t->addToTable(false, "Degree\nAngle", "Degree Angle");
    t->addToTable(false, "Radian\nAngle", "Radian Angle");
    t->addToTable(false, "Kilometer\nArea", "Kilometer Area");
    t->addToTable(false, "Meter\nArea", "Meter Area");
    t->addToTable(false, "Pixel\nArea", "Pixel Area");
    t->addToTable(false, "Segments Sum\nkm", "Segments Sum", -1, Qt::Horizontal,
                  "Sum of Segment lengths in kilometers");
    t->addToTable(false, "Segment Number", "Segment Number", -1, Qt::Horizontal,
                  "Segment number of a segmented line");
    t->addToTable(false, "Path", "Path");
    t->addToTable(false, "Filename", "Filename");
    t->addToTable(false, "Notes", "Notes");
    t->setStatusMessage("Click, Drag, and Release to Measure a Line");
    // Starts the table with one blank row for the first measurement.
    addRow();
  }

  MeasureTool::~MeasureTool() {
  }

  QAction *MeasureTool::toolPadAction(ToolPad *pad) {
    QAction *action = new QAction(pad);
    action->setIcon(QPixmap(iconDirectory() + "/measure.png"));
    action->setToolTip("Measure (M)");
    action->setShortcut(Qt::Key_M);
    action->setWhatsThis("<b>Function:</b> Measure features in the active viewport "
                         "<p><b>Shortcut:</b> M</p>");
    return action;
  }

  QString MeasureTool::menuName() const {
    return "&Options";
  }

  void MeasureTool::addTo(QMenu *menu) {
    menu->addAction(m_menuAction);
  }

  QWidget *MeasureTool::createToolBarWidget(QStackedWidget *parent) {
    QWidget *hbox = new QWidget(parent);

    m_figureBox = new RubberBandComboBox(255, 32, false);
    m_valueEdit = new QLineEdit(hbox);
    m_valueEdit->setText("");
    m_valueEdit->setMaxLength(12);
    m_valueEdit->setReadOnly(true);
    m_valueEdit->setToolTip("Line Length");
    m_valueEdit->setWhatsThis("<b>Function: </b> Shows the length of the line drawn on "
                              "                     the image.");
    m_unitsBox = new QComboBox(hbox);
    m_unitsBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);

    QToolButton *table = new QToolButton(hbox);
    table->setText("Table");
    table->setToolTip("Record Measurement Data in Table");
    table->setShortcut(Qt::CTRL + Qt::Key_M);
    table->setWhatsThis("<b>Function:</b> Opens a table that records the start and end points "
                        "of the line and the distance between them "
                        "<p><b>Shortcut:</b> CTRL+M</p>");
    connect(table, SIGNAL(clicked()), m_tableWindow, SLOT(showTable()));
    connect(table, SIGNAL(clicked()), m_tableWindow, SLOT(syncColumns()));
    connect(table, SIGNAL(clicked()), m_tableWindow, SLOT(raise()));
    table->setEnabled(true);

    m_allSegmentsBox = new QCheckBox(hbox);
    m_allSegmentsBox->setText("Show All Segments");

    QHBoxLayout *layout = new QHBoxLayout(hbox);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_figureBox);
    layout->addWidget(m_valueEdit);
    layout->addWidget(m_unitsBox);
    layout->addWidget(table);
    layout->addWidget(m_allSegmentsBox);
    layout->addStretch(1);

    // The new units box is still empty, so its index must not be read as a choice; -1 makes
    // updateUnitsCombo take the default instead.
    m_unitsChoice = -1;
    updateUnitsCombo();
    // The activated signal comes only from the user's own choice, so refilling the box in
    // updateUnitsCombo does not rewrite the value field.
    connect(m_unitsBox, SIGNAL(activated(int)), this, SLOT(updateDistEdit()));
    connect(RubberBandTool::getInstance(), SIGNAL(modeChanged()), this, SLOT(updateUnitsCombo()));
    return hbox;
  }

  // MdiCubeViewport calls this on its registered tools after the displayed bands change; only the
  // field is emptied, while the measured values and the table stay.
  void MeasureTool::updateTool() {
    if (m_valueEdit) m_valueEdit->setText("");
  }

  void MeasureTool::enableRubberBandTool() {
    if (m_figureBox) m_figureBox->reset();
  }

  void MeasureTool::removeConnections(MdiCubeViewport *vp) {
    if (vp) vp->update();
  }

  void MeasureTool::mouseLeave() {
  }

  // Refills the units box for the current mode and carries the chosen position over where it fits.
  // Kilometers (0) becomes degrees (0) in angle mode, but pixels (2) is out of range there and
  // falls back to 0; returning to a line mode then gives kilometers.
  void MeasureTool::updateUnitsCombo() {
    if (!m_unitsBox) return;
    // The index has to be read before the box is cleared, because an empty box reports -1.
    if (m_unitsChoice >= 0) m_unitsChoice = m_unitsBox->currentIndex();
    m_unitsBox->clear();
    // Disabled for every mode first, then enabled again below for segmented lines alone.
    if (m_allSegmentsBox) m_allSegmentsBox->setEnabled(false);

    RubberBandTool::RubberBandMode mode = RubberBandTool::getMode();
    if (isLineMode(mode)) {
      m_unitsBox->addItems({"km", "m", "pixels"});
      if (mode == RubberBandTool::SegmentedLineMode && m_allSegmentsBox) {
        m_allSegmentsBox->setEnabled(true);
      }
      // Pixels are the default because they can be measured without a camera or a projection.
      if (m_unitsChoice < 0 || m_unitsChoice > 2) m_unitsChoice = 2;
    }
    else if (mode == RubberBandTool::AngleMode) {
      m_unitsBox->addItems({"degrees", "radians"});
      if (m_unitsChoice < 0 || m_unitsChoice > 1) m_unitsChoice = 0;
    }
    else {
      m_unitsBox->addItems({"km^2", "m^2", "pix^2"});
      if (m_unitsChoice < 0 || m_unitsChoice > 2) m_unitsChoice = 2;
    }
    m_unitsBox->setCurrentIndex(m_unitsChoice);
  }

  void MeasureTool::updateDistEdit() {
    if (!m_valueEdit || !m_unitsBox) return;
    RubberBandTool::RubberBandMode mode = RubberBandTool::getMode();
    int index = m_unitsBox->currentIndex();
    // The index tests rely on the order in which updateUnitsCombo adds the units: the kilometer
    // unit, the meter unit, then pixels, or degrees before radians.
    double value;
    if (isLineMode(mode)) value = index == 0 ? m_distKm : index == 1 ? m_distM : m_distPixels;
    else if (mode == RubberBandTool::AngleMode) value = index == 0 ? m_angleDeg : m_angleRad;
    else value = index == 0 ? m_areaKm2 : index == 1 ? m_areaM2 : m_areaPixels;
    m_valueEdit->setText(text(value));
  }

  // Resets the single results, so that whatever the current mode does not measure shows as "N/A"
  // rather than as the value of an earlier figure. The segment lists are not touched here;
  // updateDist clears them itself.
  void MeasureTool::initData() {
    for (double *d : {&m_sampleFrom, &m_sampleTo, &m_lineFrom, &m_lineTo, &m_latFrom, &m_latTo,
                      &m_lonFrom, &m_lonTo, &m_distKm, &m_distM, &m_distPixels, &m_angleRad,
                      &m_angleDeg, &m_areaKm2, &m_areaM2, &m_areaPixels}) {
      *d = Null;
    }
  }

  // Measures between two viewport points and leaves the result in the members, replacing that of
  // the previous call. The pixel distance is computed in every case; the ground positions and
  // distances need both ends on the cube and a projection or camera that accepts them. Area and
  // angle values are left alone, which updateDist relies on for rectangles.
  void MeasureTool::setDistances(MdiCubeViewport *vp, QPoint lineStart, QPoint lineEnd) {
    vp->viewportToCube(lineStart.x(), lineStart.y(), m_sampleFrom, m_lineFrom);
    vp->viewportToCube(lineEnd.x(), lineEnd.y(), m_sampleTo, m_lineTo);
    m_distKm = m_distM = Null;
    m_latFrom = m_latTo = m_lonFrom = m_lonTo = Null;
    double radius = Null;
    // The ground positions the distance is measured between (for a sky
    // map these are the projection's own latitude and longitude, which the
    // table shows swapped).
    double lat1 = Null, lon1 = Null, lat2 = Null, lon2 = Null;

    // Pixel centers lie on whole numbers, so a cube of 100 samples reaches from 0.5 to 100.5.
    auto onCube = [vp](double s, double l) {
      return s >= 0.5 && s <= vp->cubeSamples() + 0.5 && l >= 0.5 && l <= vp->cubeLines() + 0.5;
    };
    if (onCube(m_sampleFrom, m_lineFrom) && onCube(m_sampleTo, m_lineTo)) {
      // A projection takes precedence: the camera is asked only when the viewport has no
      // projection, not when the projection refuses a point.
      if (Projection *proj = vp->projection()) {
        if (proj->SetWorld(m_sampleFrom, m_lineFrom)) {
          lat1 = proj->UniversalLatitude();
          lon1 = proj->UniversalLongitude();
          if (proj->SetWorld(m_sampleTo, m_lineTo)) {
            lat2 = proj->UniversalLatitude();
            lon2 = proj->UniversalLongitude();
          }
          radius = proj->LocalRadius();
          if (proj->IsSky()) {
            m_latFrom = lon1;
            m_lonFrom = lat1;
            m_latTo = lon2;
            m_lonTo = lat2;
          }
          else {
            m_latFrom = lat1;
            m_lonFrom = lon1;
            m_latTo = lat2;
            m_lonTo = lon2;
          }
        }
      }
      else if (Camera *cam = vp->camera()) {
        if (cam->SetImage(m_sampleFrom, m_lineFrom)) {
          lat1 = m_latFrom = cam->UniversalLatitude();
          lon1 = m_lonFrom = cam->UniversalLongitude();
          if (cam->SetImage(m_sampleTo, m_lineTo)) {
            lat2 = m_latTo = cam->UniversalLatitude();
            lon2 = m_lonTo = cam->UniversalLongitude();
            // Read while the camera is set to the end point, so the radius is the one at that end
            // of the line.
            radius = cam->LocalRadius().GetMeters();
          }
        }
      }
    }

    m_distPixels = std::sqrt(std::pow(m_lineFrom - m_lineTo, 2.0) +
                             std::pow(m_sampleFrom - m_sampleTo, 2.0));

    Latitude startLat(lat1, Angle::Degrees, Latitude::AcceptAnyLatitude);
    Latitude endLat(lat2, Angle::Degrees, Latitude::AcceptAnyLatitude);
    Longitude startLon(lon1, Angle::Degrees, Longitude::PositiveEast, Longitude::Domain360);
    Longitude endLon(lon2, Angle::Degrees, Longitude::PositiveEast, Longitude::Domain360);
    Distance r(radius, Distance::Meters);
    SurfacePoint start, end;
    // The two points are given a position only if all five values are valid. Both get the same
    // radius, so a difference in height between the ends does not count in the distance.
    if (startLat.Valid() && endLat.Valid() && startLon.Valid() && endLon.Valid() && r.Valid()) {
      start = SurfacePoint(startLat, startLon, r);
      end = SurfacePoint(endLat, endLon, r);
    }
    Distance d = start.GetDistanceToPoint(end, r);
    // The validity is tested before reading, so a line without ground positions ends with Null in
    // both units.
    m_distM = d.Valid() ? d.GetMeters() : Null;
    m_distKm = d.Valid() ? d.GetKilometers() : Null;
  }

  // The check box keeps its state while it is disabled, so the mode has to be tested as well;
  // otherwise a box ticked earlier would split the figures of other modes into segment rows.
  bool MeasureTool::segmentRows() const {
    return m_allSegmentsBox && m_allSegmentsBox->isChecked() &&
           RubberBandTool::getMode() == RubberBandTool::SegmentedLineMode;
  }

  // Measures the current figure in one viewport and writes it from the given table row on. The
  // order matters: old results are reset, the mode's values are measured, and only then are the
  // field and the table filled from the members.
  void MeasureTool::updateDist(MdiCubeViewport *vp, int row) {
    initData();
    Filename file(vp->cube()->getFilename());
    m_cubeDir = file.Path();
    m_cubeName = file.Name();
    if (m_valueEdit) m_valueEdit->setText("");

    RubberBandTool::RubberBandMode mode = RubberBandTool::getMode();
    QList<QPoint> vertices = RubberBandTool::getVertices();
    if (isLineMode(mode)) {
      for (QList<double> *l : {&m_segDistKm, &m_segDistPixels, &m_segSampleFrom, &m_segSampleTo,
                               &m_segLineFrom, &m_segLineTo, &m_segLatFrom, &m_segLatTo,
                               &m_segLonFrom, &m_segLonTo}) {
        l->clear();
      }
      // Four vertices give three segments; with fewer than two vertices nothing is measured and
      // the values stay Null. In plain line mode the members set by setDistances are the result,
      // and the lists stay empty.
      for (int i = 0; i + 1 < vertices.size(); i++) {
        setDistances(vp, vertices[i], vertices[i + 1]);
        // Segments beyond maxSegments enter neither the lists nor the sums made from them.
        if (mode == RubberBandTool::SegmentedLineMode && m_segDistKm.size() < maxSegments) {
          m_segDistKm.append(m_distKm);
          m_segDistPixels.append(m_distPixels);
          m_segSampleFrom.append(m_sampleFrom);
          m_segSampleTo.append(m_sampleTo);
          m_segLineFrom.append(m_lineFrom);
          m_segLineTo.append(m_lineTo);
          m_segLatFrom.append(m_latFrom);
          m_segLatTo.append(m_latTo);
          m_segLonFrom.append(m_lonFrom);
          m_segLonTo.append(m_lonTo);
        }
      }
      // The members now hold the distances of the last segment alone, so they are replaced with
      // those of the whole line: segments of 3, 4 and 5 pixels give 12.
      if (mode == RubberBandTool::SegmentedLineMode && !m_segDistKm.isEmpty()) {
        double pixels = 0.0;
        Distance total(0.0, Distance::Kilometers);
        for (int i = 0; i < m_segDistKm.size(); i++) {
          pixels += m_segDistPixels[i];
          total = total + Distance(m_segDistKm[i], Distance::Kilometers);
        }
        m_distPixels = pixels;
        m_distKm = kilometers(total);
        m_distM = total.Valid() ? total.GetMeters() : Null;
      }
    }
    else if (isAreaMode(mode)) {
      FigureGeometry figure(RubberBandTool::geometry());
      if (!figure.isNull()) {
        // The figure is drawn in viewport pixels, so its area shrinks by the square of the scale:
        // 400 viewport pixels at scale 2 are 100 cube pixels.
        m_areaPixels = figure.area() / (vp->scale() * vp->scale());
        // The ground scale of the area is the one at the figure's centroid.
        if (!figure.geometry()->isEmpty()) {
          QPointF centroid = figure.centroid();
          double s, l;
          vp->viewportToCube((int) centroid.x(), (int) centroid.y(), s, l);
          // The resolution is used as meters per pixel: 100 pixels at 10 m each are 10000 square
          // meters, or 0.01 square kilometers.
          if (vp->camera() && vp->camera()->SetImage(s, l)) {
            double res = vp->camera()->PixelResolution();
            m_areaM2 = m_areaPixels * res * res;
            m_areaKm2 = m_areaM2 * 1e-6;
          }
          // Comes after the camera so that the projection's resolution wins when a viewport has
          // both, the same precedence as in setDistances.
          if (vp->projection()) {
            double res = vp->projection()->Resolution();
            m_areaM2 = m_areaPixels * res * res;
            m_areaKm2 = m_areaM2 * 1e-6;
          }
        }
      }
      // Vertices 0 and 2 are opposite corners, so a rectangle also gets its diagonal in the
      // distance and range columns.
      if (mode == RubberBandTool::RectangleMode && vertices.size() >= 3) {
        setDistances(vp, vertices[0], vertices[2]);
      }
    }
    else if (mode == RubberBandTool::AngleMode) {
      m_angleRad = RubberBandTool::getAngle();
      m_angleDeg = m_angleRad * 180.0 / 3.141592653589793;
    }

    updateDistEdit();
    if (segmentRows()) updateRows(row);
    else updateRow(row);
  }

  // Writes the active viewport's measurement at the table's current row and those of the other
  // linked viewports below it. The current row does not move here, so measuring again overwrites
  // the same rows until rubberBandComplete moves on.
  void MeasureTool::updateMeasure() {
    m_linkedCount = 0;
    QTableWidget *table = m_tableWindow->table();
    int row = m_tableWindow->currentRow();
    while (table->rowCount() <= row) addRow();

    // Without an active viewport there is nothing to measure, and the row is cleared so that it
    // does not keep an earlier figure.
    MdiCubeViewport *vp = cubeViewport();
    if (!vp) {
      m_tableWindow->clearRow(row);
      return;
    }
    updateDist(vp, row);
    table->selectRow(row);

    if (!vp->isLinked()) return;
    // Each linked viewport's rows follow the previous viewport's rows.
    int next = row + (segmentRows() ? std::max(1, m_segDistKm.size()) : 1);
    for (MdiCubeViewport *other : *cubeViewportList()) {
      if (other == vp || !other->isLinked()) continue;
      m_linkedCount++;
      while (table->rowCount() <= next) addRow();
      updateDist(other, next);
      // Counted after updateDist, which has just rebuilt the segment lists for this viewport. With
      // segment rows on, a viewport that starts at row 4 and has three segments fills rows 4 to 6,
      // and the next begins at 7; one without segments still takes a row.
      next += segmentRows() ? std::max(1, m_segDistKm.size()) : 1;
    }
  }

  // Records the finished figure and, if the table is visible, opens a fresh row for the next one.
  // Each early return leaves the current row in place, so the next figure overwrites it.
  void MeasureTool::rubberBandComplete() {
    updateMeasure();
    MdiCubeViewport *vp = cubeViewport();
    // Index 2 is the pixel unit in both the line and the area modes. It needs no ground scale, and
    // neither does an angle, so the message is limited to the other units.
    if (RubberBandTool::getMode() != RubberBandTool::AngleMode && m_unitsBox &&
        m_unitsBox->currentIndex() != 2 && vp && !vp->camera() && !vp->projection()) {
      QMessageBox::information(qobject_cast<QWidget *>(parent()), "Error",
                               "File must have a Camera Model or Projection to measure in "
                               "km or m", QMessageBox::Ok);
      return;
    }
    QTableWidget *table = m_tableWindow->table();
    if (!table->isVisible()) return;
    int row = m_tableWindow->currentRow();
    auto cell = [table, row](int c) {
      QTableWidgetItem *item = table->item(row, c);
      return item ? item->text() : QString();
    };
    // One column is tested for each kind of figure: line, angle and area. If all three read "N/A",
    // nothing was measured and the row is used again.
    if (cell(StartLine) == "N/A" && cell(DegAngle) == "N/A" && cell(PixArea) == "N/A") return;
    addRow();
    // The last row lies below any rows filled for segments and linked viewports, so the next
    // figure overwrites none of them.
    m_tableWindow->setCurrentRow(table->rowCount() - 1);
    // Delivers the events already queued for the table at once instead of waiting for the event
    // loop.
    QCoreApplication::sendPostedEvents(table, 0);
  }

  // Reuses the cell's item or creates a missing one, which the table then owns.
  void MeasureTool::setCell(int row, int column, QString const &value) {
    QTableWidgetItem *item = m_tableWindow->table()->item(row, column);
    if (!item) {
      item = new QTableWidgetItem;
      m_tableWindow->table()->setItem(row, column, item);
    }
    item->setText(value);
  }

  void MeasureTool::setCell(int row, int column, double value) {
    setCell(row, column, text(value));
  }

  void MeasureTool::updateRow(int row) {
    QTableWidget *table = m_tableWindow->table();
    if (row >= table->rowCount()) return;
    // Blanking every column first removes what an earlier figure left in cells not set below, such
    // as a segment number.
    for (int c = 0; c < table->columnCount(); c++) setCell(row, c, QString(""));

    // Shows both values or neither, so a latitude never stands beside a missing longitude.
    auto pair = [this, row](int c1, double v1, int c2, double v2) {
      bool both = v1 != Null && v2 != Null;
      setCell(row, c1, both ? text(v1) : QString("N/A"));
      setCell(row, c2, both ? text(v2) : QString("N/A"));
    };
    pair(StartLat, m_latFrom, StartLon, m_lonFrom);
    pair(EndLat, m_latTo, EndLon, m_lonTo);
    pair(KmDist, m_distKm, MDist, m_distM);
    pair(DegAngle, m_angleDeg, RadAngle, m_angleRad);
    pair(StartSamp, m_sampleFrom, StartLine, m_lineFrom);
    if (m_sampleTo != Null && m_lineTo != Null) {
      setCell(row, EndSamp, m_sampleTo);
      setCell(row, EndLine, m_lineTo);
      setCell(row, PixDist, m_distPixels);
    }
    else {
      for (int c : {EndSamp, EndLine, PixDist}) setCell(row, c, QString("N/A"));
    }
    setCell(row, PixArea, m_areaPixels);
    bool area = m_areaM2 != Null;
    setCell(row, KmArea, area ? text(m_areaKm2) : QString("N/A"));
    setCell(row, MArea, area ? text(m_areaM2) : QString("N/A"));
    setCell(row, PathCol, Filename::ToQt(m_cubeDir));
    setCell(row, FileCol, Filename::ToQt(m_cubeName));
  }

  // Writes one row for each stored segment, from the given row down, adding rows as needed.
  // Columns it does not set, such as those for angles and areas, keep their content.
  void MeasureTool::updateRows(int row) {
    int n = m_segDistKm.size();
    QTableWidget *table = m_tableWindow->table();
    while (table->rowCount() < row + n) addRow();
    if (RubberBandTool::getMode() != RubberBandTool::SegmentedLineMode || n == 0) return;

    Distance total(0.0, Distance::Kilometers);
    for (int i = 0; i < n; i++) {
      int r = row + i;
      auto pair = [this, r](int c1, double v1, int c2, double v2) {
        bool both = v1 != Null && v2 != Null;
        setCell(r, c1, both ? text(v1) : QString("N/A"));
        setCell(r, c2, both ? text(v2) : QString("N/A"));
      };
      pair(StartLat, m_segLatFrom[i], StartLon, m_segLonFrom[i]);
      pair(EndLat, m_segLatTo[i], EndLon, m_segLonTo[i]);
      pair(StartSamp, m_segSampleFrom[i], StartLine, m_segLineFrom[i]);
      pair(EndSamp, m_segSampleTo[i], EndLine, m_segLineTo[i]);
      setCell(r, PixDist, m_segDistPixels[i]);
      double km = m_segDistKm[i];
      setCell(r, KmDist, km);
      // Null is an ordinary number to the multiplication, so it is tested first; its product would
      // no longer be recognized as "N/A".
      setCell(r, MDist, km == Null ? Null : km * 1000.0);
      setCell(r, PathCol, Filename::ToQt(m_cubeDir));
      setCell(r, FileCol, Filename::ToQt(m_cubeName));
      total = total + Distance(km, Distance::Kilometers);
      // A running sum: segments of 1.5 and 2 km show 1.5 and then 3.5, so the last row holds the
      // length of all the listed segments.
      setCell(r, SegSum, kilometers(total));
      setCell(r, SegNum, QString::number(i + 1));
    }
  }

  // Appends a row and gives every cell an empty item, so later lookups in it find an item instead
  // of null.
  void MeasureTool::addRow() {
    QTableWidget *table = m_tableWindow->table();
    int row = table->rowCount();
    table->insertRow(row);
    for (int c = 0; c < table->columnCount(); c++) {
      table->setItem(row, c, new QTableWidgetItem(""));
    }
    // A table without columns has no first item, and there is then nothing to scroll to.
    if (QTableWidgetItem *first = table->item(row, 0)) {
      table->scrollToItem(first, QAbstractItemView::PositionAtBottom);
    }
  }
}
