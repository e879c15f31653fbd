/*
 * Shows two control measures side by side as image chips and lets the user move, match, register
 * and save them. setLeftMeasure and setRightMeasure bring in a measure with its cube, and from
 * then on the tack point of each view is the working position, while the measure keeps the stored
 * one until saveMeasure. The editor moves the views through its updateLeftView and updateRightView
 * signals, and the views answer with tackPointChanged, which refreshes the labels. A registration
 * result is a state on top of this, held in m_autoRegShown: it ends when a measure or the right
 * view changes, and it decides how saveMeasure records the position. Geom mode ties the right chip
 * to the left one and is dropped as soon as a load in that geometry fails.
 */
#include "ControlPointEdit.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDial>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLCDNumber>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStringList>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "Application.h"
#include "AutoReg.h"
#include "AutoRegFactory.h"
#include "Chip.h"
#include "ChipViewport.h"
#include "ControlMeasure.h"
#include "ControlMeasureLogData.h"
#include "ControlNet.h"
#include "Cube.h"
#include "Filename.h"
#include "iException.h"
#include "iString.h"
#include "Pvl.h"
#include "SpecialPixel.h"
#include "UniversalGroundMap.h"

namespace Orva {

  namespace {
    //! A number as the editor writes it: format 'g', six significant digits.
    QString number(double value) {
      // For example 1234.5678 gives "1234.57" and 1234567 gives "1.23457e+06", so large sample or
      // line values lose their fraction in labels and messages. Stored positions never pass
      // through this text.
      return QString::number(value, 'g', 6);
    }

    char const *const defaultTemplate = "$base/templates/autoreg/tiedeskReg.def";
  }

  /**
   * Builds the editor for a network. The default registration definition is
   * read at once; when it gives no registration object the editor says so in
   * a box over the parent and Register stays disabled until setTemplateFile
   * succeeds.
   */
  ControlPointEdit::ControlPointEdit(ControlNet *cnet, QWidget *parent, bool allowLeftMouse)
      : QWidget(parent), m_parent(parent), m_allowLeftMouse(allowLeftMouse),
        m_templateFileName(defaultTemplate), m_autoRegFact(nullptr), m_leftZoomIn(nullptr),
        m_leftZoomOut(nullptr), m_leftZoom1(nullptr), m_rightZoomIn(nullptr),
        m_rightZoomOut(nullptr), m_rightZoom1(nullptr), m_leftZoomFactor(nullptr),
        m_rightZoomFactor(nullptr), m_leftView(nullptr), m_rightView(nullptr),
        m_nogeom(nullptr), m_geom(nullptr), m_rotate(nullptr), m_dial(nullptr),
        m_dialNumber(nullptr), m_circleSlider(nullptr), m_leftSampLinePosition(nullptr),
        m_rightSampLinePosition(nullptr), m_leftLatLonPosition(nullptr),
        m_rightLatLonPosition(nullptr), m_autoRegExtension(nullptr), m_oldPosition(nullptr),
        m_goodFit(nullptr), m_blinkTimeBox(nullptr), m_autoReg(nullptr),
        m_saveMeasure(nullptr), m_leftChip(nullptr), m_rightChip(nullptr),
        m_leftCube(nullptr), m_rightCube(nullptr), m_leftMeasure(nullptr),
        m_rightMeasure(nullptr), m_leftGroundMap(nullptr), m_rightGroundMap(nullptr),
        m_geomIsOn(false), m_circle(false), m_blinking(false), m_timer(nullptr),
        m_blinkIndex(0), m_autoRegShown(false), m_autoRegAttempted(false) {
    try {
      Pvl pvl(m_templateFileName);
      m_autoRegFact = AutoRegFactory::Create(pvl);
    }
    catch (iException &) {
      m_autoRegFact = nullptr;
      // Message is called without a throw here, for its entry in the error list that showErrors
      // then prints.
      iException::Message(iException::IoError,
                          "Cannot create AutoRegFactory.  As a result, sub-pixel registration "
                          "will not work.", __FILE__, __LINE__);
      showErrors(parent, "");
    }

    // Has to run after the definition was tried, because it enables Register according to
    // m_autoRegFact.
    createPointEditor(parent);
    // The views are connected to this signal inside createPointEditor; emitted any earlier, it
    // would reach neither of them and they would have no network.
    emit newControlNetwork(cnet);
  }

  // Frees what the editor made itself: the chips, the ground maps and the registration object. The
  // ground maps are still null if no measure was ever set, which delete accepts. Measures and
  // cubes belong to the caller and are left alone, and the widgets go with their Qt parent.
  ControlPointEdit::~ControlPointEdit() {
    delete m_leftChip;
    delete m_rightChip;
    delete m_leftGroundMap;
    delete m_rightGroundMap;
    delete m_autoRegFact;
  }

  //! Shows a text followed by the error list in a box "Error" and clears the list.
  void ControlPointEdit::showErrors(QWidget *over, QString const &firstText) {
    QString text = firstText + QString::fromStdString(iException::Errors());
    // Without this the next box would repeat the errors already shown.
    iException::Clear();
    QMessageBox::information(over, "Error", text, QMessageBox::Ok);
  }

  // Makes a button as a child of the editor; the caller still has to put it in a layout and
  // connect it. The object name identifies the button to findChild, and size is the edge of the
  // square icon in pixels.
  QToolButton *ControlPointEdit::toolButton(char const *name, char const *icon,
                                            char const *toolTip, char const *whatsThis,
                                            int size) {
    QString iconDir = Filename::ToQt(Filename("$base/icons").Expanded());
    QToolButton *button = new QToolButton(this);
    button->setObjectName(name);
    button->setIcon(QIcon(iconDir + "/" + icon));
    button->setIconSize(QSize(size, size));
    button->setToolTip(toolTip);
    button->setWhatsThis(whatsThis);
    return button;
  }

  // Builds the widgets in a grid and connects them. Rows 0 to 6 hold the tool buttons, zoom
  // labels, views, sample and line, latitude and longitude, registration panel and bottom buttons;
  // column 0 is the left measure, column 1 the right one, and column 2 holds the display modes
  // beside the views. Widgets are parented to the editor or to its registration panel, not to the
  // argument.
  void ControlPointEdit::createPointEditor(QWidget *parent) {
    (void) parent;
    QGridLayout *gridLayout = new QGridLayout;
    // Keeps the editor at its size hint, so it grows and shrinks by itself when the registration
    // panel or the circle slider is shown or hidden, and the user cannot resize it.
    gridLayout->setSizeConstraint(QLayout::SetFixedSize);

    // The chips have the same 301 by 301 size as the viewports made below. An odd size leaves one
    // middle pixel, number 151, with 150 on either side; a change here has to be made for the
    // views as well.
    m_leftChip = new Chip(301, 301);
    m_rightChip = new Chip(301, 301);

    // The left tool row.
    QHBoxLayout *leftZoomPan = new QHBoxLayout;
    m_leftZoomIn = toolButton("leftZoomIn", "viewmag+.png", "Zoom In 2x",
                              "Zoom In 2x on left measure.", 27);
    m_leftZoomOut = toolButton("leftZoomOut", "viewmag-.png", "Zoom Out 2x",
                               "Zoom Out 2x on left measure.", 27);
    m_leftZoom1 = toolButton("leftZoom1", "viewmag1.png", "Zoom 1:1",
                             "Show left measure at full resolution.", 27);
    leftZoomPan->addWidget(m_leftZoomIn);
    leftZoomPan->addWidget(m_leftZoomOut);
    leftZoomPan->addWidget(m_leftZoom1);

    // Declared outside the block because the connections further down need them again. They stay
    // null when the left measure may not be moved, so each use has to be under the same
    // m_allowLeftMouse test.
    QToolButton *leftPanUp = nullptr;
    QToolButton *leftPanDown = nullptr;
    QToolButton *leftPanLeft = nullptr;
    QToolButton *leftPanRight = nullptr;
    if (m_allowLeftMouse) {
      leftPanUp = toolButton("leftPanUp", "up.png", "Move up 1 screen pixel",
                             "Move the left measure up 1 screen pixel.", 27);
      leftPanUp->setStatusTip("Move up 1 screen pixel");
      leftPanDown = toolButton("leftPanDown", "down.png", "Move down 1 screen pixel",
                               "Move the left measure down 1 screen pixel.", 27);
      leftPanDown->setStatusTip("Move down 1 screen pixel");
      leftPanLeft = toolButton("leftPanLeft", "back.png", "Move left 1 screen pixel",
                               "Move the left measure to the left by 1 screenpixel.", 27);
      leftPanRight = toolButton("leftPanRight", "forward.png", "Move right 1 screen pixel",
                                "Move the left measure to the right by 1screen pixel.", 27);
      leftZoomPan->addWidget(leftPanUp);
      leftZoomPan->addWidget(leftPanDown);
      leftZoomPan->addWidget(leftPanLeft);
      leftZoomPan->addWidget(leftPanRight);
    }
    leftZoomPan->addStretch();
    gridLayout->addLayout(leftZoomPan, 0, 0);

    // The right tool row.
    QHBoxLayout *rightZoomPan = new QHBoxLayout;
    m_rightZoomIn = toolButton("rightZoomIn", "viewmag+.png", "Zoom In 2x",
                               "Zoom In 2x on right measure.", 27);
    m_rightZoomOut = toolButton("rightZoomOut", "viewmag-.png", "Zoom Out 2x",
                                "Zoom Out 2x on right measure.", 27);
    m_rightZoom1 = toolButton("rightZoom1", "viewmag1.png", "Zoom 1:1",
                              "Show right measure at full resolution.", 27);
    QToolButton *rightPanUp = toolButton("rightPanUp", "up.png", "Move up 1 screen pixel",
                                         "Move the right measure up 1 screen pixel.", 27);
    QToolButton *rightPanDown = toolButton("rightPanDown", "down.png",
                                           "Move down 1 screen pixel",
                                           "Move the right measure down 1 screen pixel.", 27);
    QToolButton *rightPanLeft = toolButton("rightPanLeft", "back.png",
                                           "Move left 1 screen pixel",
                                           "Move the right measure to the left by 1 screenpixel.",
                                           27);
    QToolButton *rightPanRight = toolButton("rightPanRight", "forward.png",
                                            "Move right 1 screen pixel",
                                            "Move the right measure to the right by 1screen "
                                            "pixel.", 27);
    for (QToolButton *b : {m_rightZoomIn, m_rightZoomOut, m_rightZoom1, rightPanUp,
                           rightPanDown, rightPanLeft, rightPanRight}) {
      rightZoomPan->addWidget(b);
    }
    rightZoomPan->addStretch();
    gridLayout->addLayout(rightZoomPan, 0, 1);

    // Zoom labels and stretch locks.
    QString const lockWhatsThis =
        "If checked then a new stretch will NOT be calculated for each pan or zoom change.  "
        "Note that stretch changes made using the stretch tool will ALWAYS take effect, "
        "regardless of the state of this checkbox.";
    m_leftZoomFactor = new QLabel(this);
    m_leftZoomFactor->setObjectName("leftZoomFactor");
    QCheckBox *leftLockStretch = new QCheckBox("lock stretch", this);
    leftLockStretch->setObjectName("leftLockStretch");
    leftLockStretch->setWhatsThis(lockWhatsThis);
    QHBoxLayout *leftZoomInfo = new QHBoxLayout;
    leftZoomInfo->addWidget(m_leftZoomFactor);
    leftZoomInfo->addWidget(leftLockStretch);
    gridLayout->addLayout(leftZoomInfo, 1, 0);

    m_rightZoomFactor = new QLabel(this);
    m_rightZoomFactor->setObjectName("rightZoomFactor");
    QCheckBox *rightLockStretch = new QCheckBox("lock stretch", this);
    rightLockStretch->setObjectName("rightLockStretch");
    rightLockStretch->setWhatsThis(lockWhatsThis);
    QHBoxLayout *rightZoomInfo = new QHBoxLayout;
    rightZoomInfo->addWidget(m_rightZoomFactor);
    rightZoomInfo->addWidget(rightLockStretch);
    gridLayout->addLayout(rightZoomInfo, 1, 1);

    // The two views.
    m_leftView = new ChipViewport(301, 301, this);
    m_leftView->setObjectName("leftView");
    // A disabled widget gets no mouse or key events from Qt, so without m_allowLeftMouse the user
    // cannot move the left tack point in the view. The left zoom buttons are separate widgets and
    // go on working.
    m_leftView->setEnabled(m_allowLeftMouse);
    gridLayout->addWidget(m_leftView, 2, 0);
    m_rightView = new ChipViewport(301, 301, this);
    m_rightView->setObjectName("rightView");
    gridLayout->addWidget(m_rightView, 2, 1);

    // These connections are matched by their text at run time. Renaming a slot or changing its
    // arguments still compiles, and Qt then only prints a warning and leaves the signal
    // unconnected.
    connect(this, SIGNAL(newControlNetwork(ControlNet *)),
            m_leftView, SLOT(setControlNet(ControlNet *)));
    connect(this, SIGNAL(newControlNetwork(ControlNet *)),
            m_rightView, SLOT(setControlNet(ControlNet *)));
    connect(this, SIGNAL(stretchChipViewport(Stretch *, CubeViewport *)),
            m_leftView, SLOT(stretchFromCubeViewport(Stretch *, CubeViewport *)));
    connect(this, SIGNAL(stretchChipViewport(Stretch *, CubeViewport *)),
            m_rightView, SLOT(stretchFromCubeViewport(Stretch *, CubeViewport *)));

    // Qt calls the slots of a signal in the order they were connected, so the left view has zoomed
    // before updateRightGeom fits the right chip to it. Swapping the two lines would match the
    // right side to the old zoom.
    connect(m_leftZoomIn, SIGNAL(clicked()), m_leftView, SLOT(zoomIn()));
    connect(m_leftZoomIn, SIGNAL(clicked()), this, SLOT(updateRightGeom()));
    connect(m_leftZoomOut, SIGNAL(clicked()), m_leftView, SLOT(zoomOut()));
    connect(m_leftZoomOut, SIGNAL(clicked()), this, SLOT(updateRightGeom()));
    connect(m_leftZoom1, SIGNAL(clicked()), m_leftView, SLOT(zoom1()));
    connect(m_leftZoom1, SIGNAL(clicked()), this, SLOT(updateRightGeom()));
    if (m_allowLeftMouse) {
      connect(leftPanUp, SIGNAL(clicked()), m_leftView, SLOT(panUp()));
      connect(leftPanDown, SIGNAL(clicked()), m_leftView, SLOT(panDown()));
      connect(leftPanLeft, SIGNAL(clicked()), m_leftView, SLOT(panLeft()));
      connect(leftPanRight, SIGNAL(clicked()), m_leftView, SLOT(panRight()));
      // Panning moves the tack point that saveMeasure stores, so it also marks the save button.
      // The zoom buttons are not connected to the mark.
      for (QToolButton *b : {leftPanUp, leftPanDown, leftPanLeft, leftPanRight}) {
        connect(b, SIGNAL(clicked()), this, SLOT(colorizeSaveButton()));
      }
    }
    connect(m_rightZoomIn, SIGNAL(clicked()), m_rightView, SLOT(zoomIn()));
    connect(m_rightZoomOut, SIGNAL(clicked()), m_rightView, SLOT(zoomOut()));
    connect(m_rightZoom1, SIGNAL(clicked()), m_rightView, SLOT(zoom1()));
    connect(rightPanUp, SIGNAL(clicked()), m_rightView, SLOT(panUp()));
    connect(rightPanDown, SIGNAL(clicked()), m_rightView, SLOT(panDown()));
    connect(rightPanLeft, SIGNAL(clicked()), m_rightView, SLOT(panLeft()));
    connect(rightPanRight, SIGNAL(clicked()), m_rightView, SLOT(panRight()));
    for (QToolButton *b : {rightPanUp, rightPanDown, rightPanLeft, rightPanRight}) {
      connect(b, SIGNAL(clicked()), this, SLOT(colorizeSaveButton()));
    }
    connect(leftLockStretch, SIGNAL(stateChanged(int)), m_leftView, SLOT(changeStretchLock(int)));
    connect(rightLockStretch, SIGNAL(stateChanged(int)),
            m_rightView, SLOT(changeStretchLock(int)));

    // The signal carries the zoom factor only; the slots fetch the new sample and line from the
    // view themselves.
    connect(m_leftView, SIGNAL(tackPointChanged(double)),
            this, SLOT(updateLeftPositionLabel(double)));
    connect(m_rightView, SIGNAL(tackPointChanged(double)),
            this, SLOT(updateRightPositionLabel(double)));
    // The editor moves its views through these two signals, with the sample first and the line
    // second, in cube coordinates.
    connect(this, SIGNAL(updateLeftView(double, double)),
            m_leftView, SLOT(refreshView(double, double)));
    connect(this, SIGNAL(updateRightView(double, double)),
            m_rightView, SLOT(refreshView(double, double)));
    // Kept apart from tackPointChanged: that one refreshes the labels, whoever caused the change,
    // while this one marks the measure as differing from the stored one.
    connect(m_leftView, SIGNAL(userMovedTackPoint()), this, SLOT(colorizeSaveButton()));
    connect(m_rightView, SIGNAL(userMovedTackPoint()), this, SLOT(colorizeSaveButton()));

    // The column of modes and display options.
    QVBoxLayout *rightOptions = new QVBoxLayout;
    m_nogeom = new QRadioButton("No geom", this);
    m_nogeom->setObjectName("noGeom");
    m_nogeom->setChecked(true);
    m_geom = new QRadioButton("Geom", this);
    m_geom->setObjectName("geom");
    m_rotate = new QRadioButton("Rotate", this);
    m_rotate->setObjectName("rotate");
    QButtonGroup *modes = new QButtonGroup(this);
    modes->setExclusive(true);
    modes->addButton(m_nogeom);
    modes->addButton(m_geom);
    modes->addButton(m_rotate);
    // clicked() comes from the user and not from setChecked. That lets loadRightGeom and
    // setRightMeasure switch the radio buttons after a failed load without running these slots.
    connect(m_nogeom, SIGNAL(clicked()), this, SLOT(setNoGeom()));
    connect(m_geom, SIGNAL(clicked()), this, SLOT(setGeom()));
    connect(m_rotate, SIGNAL(clicked()), this, SLOT(setRotate()));

    m_dial = new QDial(this);
    m_dial->setObjectName("rotationDial");
    m_dial->setRange(0, 360);
    // Without wrapping, 0 and 360 are the two separate ends of the dial and it cannot be turned
    // past them.
    m_dial->setWrapping(false);
    m_dial->setNotchesVisible(true);
    m_dial->setNotchTarget(5.0);
    m_dial->setEnabled(false);
    m_dial->setToolTip("Rotate right measure");
    m_dial->setWhatsThis("Rotate the right measure by degrees.");
    m_dialNumber = new QLCDNumber(this);
    m_dialNumber->setObjectName("rotationNumber");
    m_dialNumber->setEnabled(false);
    m_dialNumber->setToolTip("Rotate right measure");
    m_dialNumber->setWhatsThis("Rotate the right measure by given number of degrees.");
    connect(m_dial, SIGNAL(valueChanged(int)), m_dialNumber, SLOT(display(int)));
    // A dial change made in code goes through here as well: when setGeom or setNoGeom puts the
    // dial back to 0, the view gets rotateChip(0), unless the dial was at 0 already, since
    // valueChanged is emitted on a real change only.
    connect(m_dial, SIGNAL(valueChanged(int)), m_rightView, SLOT(rotateChip(int)));

    QCheckBox *showPoints = new QCheckBox("Show control points", this);
    showPoints->setObjectName("showPoints");
    showPoints->setToolTip("Draw control point crosshairs");
    showPoints->setWhatsThis("This will toggle whether crosshairs are drawn for the control "
                             "points located within the measure''s view.  For areas of dense "
                             "measurements, turning this off will allow easier viewing of "
                             "features.");
    connect(showPoints, SIGNAL(toggled(bool)), m_leftView, SLOT(setPoints(bool)));
    connect(showPoints, SIGNAL(toggled(bool)), m_rightView, SLOT(setPoints(bool)));
    // Unchecked first so that checking it reaches both views.
    m_leftView->setPoints(false);
    m_rightView->setPoints(false);
    showPoints->setChecked(true);

    QCheckBox *cross = new QCheckBox("Show crosshair", this);
    cross->setObjectName("showCrosshair");
    cross->setToolTip("Show the red crosshair across measure view");
    cross->setWhatsThis("This will toggle whether the crosshair across the measure view will "
                        "be shown");
    connect(cross, SIGNAL(toggled(bool)), m_leftView, SLOT(setCross(bool)));
    connect(cross, SIGNAL(toggled(bool)), m_rightView, SLOT(setCross(bool)));
    // A new check box is unchecked, so this is a change and sends setCross(true) to both views. It
    // has to follow the connections, or the box would be ticked while the views were never told.
    cross->setChecked(true);

    QCheckBox *circle = new QCheckBox("Circle", this);
    circle->setObjectName("circle");
    circle->setChecked(false);
    circle->setToolTip("Draw circle");
    circle->setWhatsThis("Draw circle on measure view.  This can aid in centering a crater "
                         "under the crosshair.");
    connect(circle, SIGNAL(toggled(bool)), this, SLOT(setCircle(bool)));

    m_circleSlider = new QScrollBar(Qt::Horizontal, this);
    m_circleSlider->setObjectName("circleSize");
    m_circleSlider->setRange(1, 100);
    m_circleSlider->setSingleStep(1);
    connect(m_circleSlider, SIGNAL(valueChanged(int)), m_leftView, SLOT(setCircleSize(int)));
    connect(m_circleSlider, SIGNAL(valueChanged(int)), m_rightView, SLOT(setCircleSize(int)));
    m_circleSlider->setValue(20);
    m_leftView->setCircleSize(20);
    m_rightView->setCircleSize(20);
    // The slider stays disabled and hidden until setCircle switches the circle on.
    m_circleSlider->setDisabled(true);
    m_circleSlider->hide();
    m_circleSlider->setToolTip("Adjust circle size");
    m_circleSlider->setWhatsThis("This allows the cirle size to be adjusted.");

    rightOptions->addWidget(m_nogeom);
    rightOptions->addWidget(m_geom);
    rightOptions->addWidget(m_rotate);
    rightOptions->addWidget(m_dial);
    rightOptions->addWidget(m_dialNumber);
    rightOptions->addWidget(showPoints);
    rightOptions->addWidget(cross);
    rightOptions->addWidget(circle);
    rightOptions->addWidget(m_circleSlider);
    gridLayout->addLayout(rightOptions, 2, 2);

    // Positions under the crosshairs.
    m_leftSampLinePosition = new QLabel(this);
    m_leftSampLinePosition->setObjectName("leftSampleLine");
    m_leftSampLinePosition->setToolTip("Sample/Line under the crosshair");
    gridLayout->addWidget(m_leftSampLinePosition, 3, 0);
    m_rightSampLinePosition = new QLabel(this);
    m_rightSampLinePosition->setObjectName("rightSampleLine");
    m_rightSampLinePosition->setToolTip("Sample/Line under the crosshair");
    gridLayout->addWidget(m_rightSampLinePosition, 3, 1);
    m_leftLatLonPosition = new QLabel(this);
    m_leftLatLonPosition->setObjectName("leftLatLon");
    m_leftLatLonPosition->setToolTip("Latitude/Longitude under the crosshair");
    gridLayout->addWidget(m_leftLatLonPosition, 4, 0);
    m_rightLatLonPosition = new QLabel(this);
    m_rightLatLonPosition->setObjectName("rightLatLon");
    m_rightLatLonPosition->setToolTip("Latitude/Longitude under the crosshair");
    gridLayout->addWidget(m_rightLatLonPosition, 4, 1);

    // The registration panel.
    m_autoRegExtension = new QWidget(this);
    m_autoRegExtension->setObjectName("registrationPanel");
    m_oldPosition = new QLabel(m_autoRegExtension);
    m_oldPosition->setObjectName("originalPosition");
    m_goodFit = new QLabel(m_autoRegExtension);
    m_goodFit->setObjectName("goodnessOfFit");
    QVBoxLayout *autoRegLayout = new QVBoxLayout;
    autoRegLayout->setContentsMargins(0, 0, 0, 0);
    autoRegLayout->addWidget(m_oldPosition);
    autoRegLayout->addWidget(m_goodFit);
    m_autoRegExtension->setLayout(autoRegLayout);
    // hideRegistration looks at this hidden state as well as at m_autoRegShown, so the panel
    // starts out consistent with no result on display.
    m_autoRegExtension->hide();
    gridLayout->addWidget(m_autoRegExtension, 5, 1);

    // Blinking and finding.
    QHBoxLayout *leftButtons = new QHBoxLayout;
    QToolButton *stop = toolButton("blinkStop", "blinkStop.png", "Blink Stop",
                                   "<b>Function:</b> Stop automatic timed blinking", 22);
    connect(stop, SIGNAL(released()), this, SLOT(blinkStop()));
    QToolButton *start = toolButton("blinkStart", "blinkStart.png", "Blink Start",
                                    "<b>Function:</b> Start automatic timed blinking.  Cycles "
                                    "           through linked viewports at variable rate", 22);
    connect(start, SIGNAL(released()), this, SLOT(blinkStart()));
    m_blinkTimeBox = new QDoubleSpinBox(this);
    m_blinkTimeBox->setObjectName("blinkDelay");
    // The box counts in seconds, while the timer wants milliseconds. The limits therefore mean
    // periods of 100 to 5000 ms, and the starting value of 0.5 means 500 ms.
    m_blinkTimeBox->setMinimum(0.1);
    m_blinkTimeBox->setMaximum(5.0);
    m_blinkTimeBox->setDecimals(1);
    m_blinkTimeBox->setSingleStep(0.1);
    m_blinkTimeBox->setValue(0.5);
    m_blinkTimeBox->setToolTip("Blink Time Delay");
    m_blinkTimeBox->setWhatsThis("<b>Function:</b> Change automatic blink rate between " +
                                 QString::number(m_blinkTimeBox->minimum(), 'g', 6) + " and " +
                                 QString::number(m_blinkTimeBox->maximum(), 'g', 6) +
                                 " seconds");
    connect(m_blinkTimeBox, SIGNAL(valueChanged(double)), this, SLOT(changeBlinkTime(double)));

    QPushButton *find = new QPushButton("Find", this);
    find->setObjectName("find");
    find->setToolTip("Move right measure to same Latitude/Longitude as left.");
    find->setWhatsThis("Find the Latitude/Longitude under the crosshair in the left measure "
                       "and move the right measure to the same latitude/longitude.");
    connect(find, SIGNAL(clicked()), this, SLOT(findPoint()));
    leftButtons->addWidget(stop);
    leftButtons->addWidget(start);
    leftButtons->addWidget(m_blinkTimeBox);
    leftButtons->addWidget(find);
    leftButtons->addStretch();
    gridLayout->addLayout(leftButtons, 6, 0);

    // Register and save.
    QHBoxLayout *rightButtons = new QHBoxLayout;
    m_autoReg = new QPushButton("Register", this);
    m_autoReg->setObjectName("register");
    m_autoReg->setToolTip("Sub-pixel register the right measure to the left");
    m_autoReg->setWhatsThis("Sub-pixel register the right measure to the left and move the "
                            "result under the crosshair.  After viewing the results, the "
                            "option exists to move the measure back to the original position "
                            "by selecting <strong>\"Undo Registration\"</strong>.");
    // Without a registration object there is nothing to register with.
    m_autoReg->setEnabled(m_autoRegFact != nullptr);
    connect(m_autoReg, SIGNAL(clicked()), this, SLOT(registerPoint()));

    m_saveMeasure = new QPushButton("Save Measure", this);
    m_saveMeasure->setObjectName("saveMeasure");
    m_saveMeasure->setToolTip("Save the right measure to the edit control point (control "
                              "point currently being edited).  <strong>Note: The edit control "
                              "point will not be save until you select <strong>\"Save "
                              "Point\"</strong>");
    // Taken before anything can colour the button, because restoreSaveButton puts exactly this
    // palette back.
    m_saveDefaultPalette = m_saveMeasure->palette();
    connect(m_saveMeasure, SIGNAL(clicked()), this, SLOT(saveMeasure()));
    rightButtons->addWidget(m_autoReg);
    rightButtons->addWidget(m_saveMeasure);
    rightButtons->addStretch();
    gridLayout->addLayout(rightButtons, 6, 1);

    setLayout(gridLayout);
  }

  //! Ends a shown registration result: panel hidden, the button reads "Register".
  void ControlPointEdit::hideRegistration() {
    // Usually there is nothing to end, since this is called at each label update of the right
    // view. isHidden is the panel's own state; isVisible would also be false while the whole
    // editor is not on screen.
    if (!m_autoRegShown && m_autoRegExtension->isHidden()) return;
    m_autoRegExtension->hide();
    m_autoRegShown = false;
    m_autoReg->setText("Register");
  }

  void ControlPointEdit::restoreSaveButton() {
    m_saveMeasure->setPalette(m_saveDefaultPalette);
  }

  //! Ends a registration on display: the right view goes back to the stored measure.
  void ControlPointEdit::undoRegistration() {
    hideRegistration();
    // registerPoint moves the view but does not write to the measure, so the stored sample and
    // line are still the position from before the registration. With no right measure there is
    // nothing to go back to.
    if (m_rightMeasure) {
      emit updateRightView(m_rightMeasure->GetSample(), m_rightMeasure->GetLine());
    }
    restoreSaveButton();
  }

  /**
   * Shows a measure in the left view. The ground map and the chip are made
   * first: when either fails the error goes to the caller and the editor
   * keeps the measure, cube, ground map and chip it had.
   */
  void ControlPointEdit::setLeftMeasure(ControlMeasure *leftMeasure, Cube *leftCube,
                                        std::string pointId) {
    if (!leftMeasure || !leftCube) {
      throw iException::Message(iException::ProgrammerError,
                                "A left measure and its cube are needed", __FILE__, __LINE__);
    }
    // The unique_ptr frees the new map if the chip load below throws. The measure and the cube are
    // kept as bare pointers and used again by later loads, registration and saving, so the caller
    // must keep both alive while they are shown.
    std::unique_ptr<UniversalGroundMap> groundMap(new UniversalGroundMap(*leftCube));
    Chip chip(*m_leftChip);
    chip.TackCube(leftMeasure->GetSample(), leftMeasure->GetLine());
    chip.Load(*leftCube, 0.0, 1.0, 1);

    // A result on display was computed against the previous left measure, so it ends here.
    // Everything up to this point worked on locals.
    hideRegistration();
    m_leftMeasure = leftMeasure;
    m_pointId = pointId;
    // Replaced before the view gets the chip: a tackPointChanged from the view leads to
    // updateLeftPositionLabel, which would otherwise compute the latitude and longitude with the
    // map of the previous cube.
    delete m_leftGroundMap;
    m_leftGroundMap = groundMap.release();
    m_leftCube = leftCube;
    *m_leftChip = chip;
    m_leftView->setChip(m_leftChip, m_leftCube);
  }

  /**
   * Shows a measure in the right view, in the left chip's geometry while
   * geom is on. As for the left side, nothing is replaced when the ground
   * map or the chip cannot be made; a failed geom load falls back to a plain
   * load and turns geom off.
   */
  void ControlPointEdit::setRightMeasure(ControlMeasure *rightMeasure, Cube *rightCube,
                                         std::string pointId) {
    if (!rightMeasure || !rightCube) {
      throw iException::Message(iException::ProgrammerError,
                                "A right measure and its cube are needed", __FILE__, __LINE__);
    }
    std::unique_ptr<UniversalGroundMap> groundMap(new UniversalGroundMap(*rightCube));
    Chip chip(*m_rightChip);
    chip.TackCube(rightMeasure->GetSample(), rightMeasure->GetLine());
    // Only remembered for now. The mode and the buttons are changed further down, after the plain
    // load has succeeded, so that a second failure leaves geom as it was.
    bool geomFailed = false;
    if (m_geomIsOn && m_leftCube) {
      try {
        chip.Load(*rightCube, *m_leftChip, *m_leftCube, 1.0, 1);
      }
      catch (iException &) {
        iException::Message(iException::UserError, "Geom failed.", __FILE__, __LINE__);
        showErrors(m_parent, "");
        geomFailed = true;
      }
    }
    // Runs outside the try block on purpose of the contract: an error of the plain load is not
    // shown here but reaches the caller. It also covers geom being on with no left cube yet, when
    // there is no geometry to follow.
    if (!m_geomIsOn || !m_leftCube || geomFailed) chip.Load(*rightCube, 0.0, 1.0, 1);

    hideRegistration();
    // The chips in the registration object belong to the measure shown before, so saveChips
    // refuses until registerPoint has run for this one.
    m_autoRegAttempted = false;
    m_rightMeasure = rightMeasure;
    m_pointId = pointId;
    delete m_rightGroundMap;
    m_rightGroundMap = groundMap.release();
    m_rightCube = rightCube;
    *m_rightChip = chip;
    if (geomFailed) {
      m_geomIsOn = false;
      m_nogeom->setChecked(true);
      m_geom->setChecked(false);
      enableRightZoom();
    }

    m_rightView->setChip(m_rightChip, m_rightCube);
    // The view leaves its own geom mode only when told.
    if (geomFailed) m_rightView->nogeomChip();
    // With geom still on, this puts the view itself into the left chip's geometry; otherwise it
    // does nothing.
    updateRightGeom();
    // The new measure is shown at its stored position, so a mark left by the previous one no
    // longer applies.
    restoreSaveButton();
  }

  void ControlPointEdit::setNoGeom() {
    if (!m_geomIsOn) return;
    // Override cursors form a stack, so each one set needs its restore. The early return stands
    // before this line for that reason, and a new return added below would have to restore the
    // cursor first.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    enableRightZoom();
    m_dial->setValue(0);
    m_dial->setEnabled(false);
    m_dialNumber->setEnabled(false);
    m_geomIsOn = false;
    m_rightView->nogeomChip();
    QApplication::restoreOverrideCursor();
  }

  //! Loads the right chip in the left chip's geometry; a failure turns geom off.
  void ControlPointEdit::setGeom() {
    if (m_geomIsOn) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString const disabled = "Zoom functions disabled when Geom is set";
    // In geom mode the right chip takes its geometry from the left one, so it has no zoom of its
    // own. The replaced texts tell the user why the buttons are grey, and enableRightZoom gives
    // them usable texts again.
    for (QToolButton *b : {m_rightZoomIn, m_rightZoomOut, m_rightZoom1}) {
      b->setEnabled(false);
      b->setWhatsThis(disabled);
      b->setToolTip(disabled);
    }
    m_dial->setValue(0);
    m_dial->setEnabled(false);
    m_dialNumber->setEnabled(false);
    // Set before the load because loadRightGeom clears it again on failure; set afterwards, it
    // would claim a geometry that was never loaded.
    m_geomIsOn = true;
    loadRightGeom();
    QApplication::restoreOverrideCursor();
  }

  /**
   * Has the right view follow the left chip's geometry. The view reports a
   * failed load itself and would stay in geom mode, so the load is tried on
   * a copy of the right chip first: when the geometries cannot be matched
   * the editor says "Geom failed.", goes back to no geom (zoom buttons
   * included) and reloads the right chip plainly.
   */
  void ControlPointEdit::loadRightGeom() {
    // With a cube missing, geom stays switched on and nothing is loaded. The next setRightMeasure
    // that finds a left cube then loads in geom.
    if (!m_rightCube || !m_leftCube) return;
    try {
      // The trial chip is thrown away, and the view is then told to do the load on its own. A
      // successful change therefore loads twice, once here and once in the view.
      Chip trial(*m_rightChip);
      trial.Load(*m_rightCube, *m_leftChip, *m_leftCube, 1.0, 1);
    }
    catch (iException &) {
      iException::Message(iException::UserError, "Geom failed.", __FILE__, __LINE__);
      showErrors(m_parent, "");
      m_geomIsOn = false;
      m_nogeom->setChecked(true);
      m_geom->setChecked(false);
      enableRightZoom();
      m_rightView->nogeomChip();
      return;
    }
    m_rightView->geomChip(m_leftChip, m_leftCube);
  }

  void ControlPointEdit::enableRightZoom() {
    m_rightZoomIn->setEnabled(true);
    m_rightZoomIn->setWhatsThis("Zoom in 2X");
    m_rightZoomIn->setToolTip("Zoom In");
    m_rightZoomOut->setEnabled(true);
    m_rightZoomOut->setWhatsThis("Zoom out 2X");
    m_rightZoomOut->setToolTip("Zoom Out");
    m_rightZoom1->setEnabled(true);
    m_rightZoom1->setWhatsThis("Zoom 1:1");
    m_rightZoom1->setToolTip("Zoom 1:1");
  }

  // Only unlocks the dial and its number. The turning itself happens through the dial's connection
  // to rotateChip, so choosing this mode does not change the picture.
  void ControlPointEdit::setRotate() {
    m_dial->setEnabled(true);
    m_dialNumber->setEnabled(true);
    m_dial->setNotchesVisible(true);
  }

  //! Keeps the right chip in the left chip's geometry while geom is on.
  void ControlPointEdit::updateRightGeom() {
    if (m_geomIsOn) loadRightGeom();
  }

  void ControlPointEdit::setCircle(bool on) {
    // Nothing to do when the state is the same; otherwise a repeated call with true would throw
    // away the size the user had chosen.
    if (on == m_circle) return;
    m_circle = on;
    if (on) {
      m_circleSlider->setDisabled(false);
      m_circleSlider->show();
      // Each switching on starts at 20 again: a circle set to 55, switched off and on, comes back
      // at 20, and the slider's valueChanged passes that size to both views.
      m_circleSlider->setValue(20);
    }
    else {
      m_circleSlider->setDisabled(true);
      m_circleSlider->hide();
    }
    m_leftView->setCircle(on);
    m_rightView->setCircle(on);
  }

  //! Moves the right view to the ground point under the left crosshair.
  void ControlPointEdit::findPoint() {
    // Both ground maps exist only after both measures were set, so a click on Find before that is
    // ignored.
    if (!m_leftGroundMap || !m_rightGroundMap || !m_rightMeasure) return;
    double line = m_leftView->tackLine();
    double samp = m_leftView->tackSample();
    // Starts from the left tack point, not from the stored left measure, so a left view that was
    // panned leads to the ground point now under the crosshair. Sample comes first in this call.
    m_leftGroundMap->SetImage(samp, line);
    double lat = m_leftGroundMap->UniversalLatitude();
    double lon = m_leftGroundMap->UniversalLongitude();

    if (m_rightGroundMap->SetUniversalGround(lat, lon)) {
      double sample = m_rightGroundMap->Sample();
      double rightLine = m_rightGroundMap->Line();
      // Moves the view only. The measure keeps its stored position until saveMeasure reads the
      // tack point.
      emit updateRightView(sample, rightLine);
      // The comparison is exact, so even a tiny difference from the stored position marks the
      // button; it stays as it was when both values are identical.
      if (sample != m_rightMeasure->GetSample() || rightLine != m_rightMeasure->GetLine()) {
        colorizeSaveButton();
      }
    }
    else {
      QString message = "Latitude: " + number(lat) + "  Longitude: " + number(lon) +
                        " is not on the right image. Right measure " + "was not moved.";
      QMessageBox::warning(m_parent, "Warning", message, QMessageBox::Ok);
    }
  }

  // Shared by both sides, with the position read from the view at the time of the call. The ground
  // map is moved to that position as a side effect, so code using the same map has to set its own
  // position first, as findPoint does.
  void ControlPointEdit::updatePositionLabels(ChipViewport *view, UniversalGroundMap *groundMap,
                                              QLabel *sampleLine, QLabel *latLon, QLabel *zoom,
                                              double zoomFactor) {
    double samp = view->tackSample();
    double line = view->tackLine();
    sampleLine->setText("Sample: " + number(samp) + "    Line:  " + number(line));
    // Without a ground map the latitude and longitude label keeps its old text, while the sample,
    // line and zoom labels are still updated.
    if (groundMap) {
      groundMap->SetImage(samp, line);
      latLon->setText("Latitude: " + number(groundMap->UniversalLatitude()) +
                      "    Longitude:  " + number(groundMap->UniversalLongitude()));
    }
    zoom->setText("Zoom Factor: " + number(zoomFactor));
  }

  void ControlPointEdit::updateLeftPositionLabel(double zoomFactor) {
    updatePositionLabels(m_leftView, m_leftGroundMap, m_leftSampLinePosition,
                         m_leftLatLonPosition, m_leftZoomFactor, zoomFactor);
  }

  //! A reload of the right view around a tack point also ends a shown registration.
  void ControlPointEdit::updateRightPositionLabel(double zoomFactor) {
    // Comes first, and means that moving the right view drops the registration state.
    // registerPoint relies on this order and shows its panel only after it has moved the view.
    hideRegistration();
    updatePositionLabels(m_rightView, m_rightGroundMap, m_rightSampLinePosition,
                         m_rightLatLonPosition, m_rightZoomFactor, zoomFactor);
  }

  //! Marks that the right measure on screen differs from the stored one.
  void ControlPointEdit::colorizeSaveButton() {
    // The colour is a hint for the user only: saving and changing measures do not look at it.
    // restoreSaveButton takes it away.
    QPalette palette = m_saveMeasure->palette();
    palette.setBrush(QPalette::All, QPalette::ButtonText, QBrush(Qt::red));
    m_saveMeasure->setPalette(palette);
  }

  // Asks Qt to repaint both views soon. The chips are not loaded from the cubes again and the tack
  // points stay.
  void ControlPointEdit::refreshChips() {
    m_leftView->update();
    m_rightView->update();
  }

  void ControlPointEdit::blinkStart() {
    if (m_blinking) return;
    // The left view is entry 0 and the right one entry 1. Starting with index 0 matches what the
    // left view shows now, so the first timeout brings up the right one.
    m_blinkList.clear();
    m_blinkList.append(m_leftView);
    m_blinkList.append(m_rightView);
    m_blinkIndex = 0;
    m_blinking = true;
    m_timer = new QTimer(this);
    connect(m_timer, SIGNAL(timeout()), this, SLOT(updateBlink()));
    // The delay is read once here; later changes reach the running timer through changeBlinkTime.
    m_timer->start((int) (m_blinkTimeBox->value() * 1000.0));
  }

  void ControlPointEdit::blinkStop() {
    // The timer is null until blinking was started for the first time, so a stop without a start
    // is harmless. The emptied list also makes updateBlink do nothing.
    if (m_timer) m_timer->stop();
    m_blinking = false;
    m_blinkList.clear();
    m_leftView->repaint();
  }

  void ControlPointEdit::changeBlinkTime(double interval) {
    // While not blinking, the new value simply stays in the box, and blinkStart reads it from
    // there.
    if (m_blinking && m_timer) m_timer->setInterval((int) (interval * 1000.0));
  }

  //! Shows the other entry of the blink list in the left view for one period.
  void ControlPointEdit::updateBlink() {
    if (m_blinkList.size() != 2) return;
    // Flips between 0 and 1: the first timeout gives 1 - 0 = 1, the right view, and the second
    // gives 1 - 1 = 0, the left one again.
    m_blinkIndex = 1 - m_blinkIndex;
    m_leftView->loadView(*m_blinkList.at(m_blinkIndex));
  }

  /**
   * Replaces the registration object from another definition; on failure
   * the old definition and object stay, the failure is shown and false
   * returned.
   */
  bool ControlPointEdit::setTemplateFile(QString fileName) {
    // Kept so that the catch block can put the name back. The name and the registration object
    // have to change together, because the name is what the user is told is in use.
    std::string kept = m_templateFileName;
    m_templateFileName = Filename::ToStd(fileName);
    try {
      Pvl pvl(m_templateFileName);
      // Made before the old object is deleted, so a definition that fails to give one throws while
      // m_autoRegFact is still whole.
      AutoReg *reg = AutoRegFactory::Create(pvl);
      // A registration on display is undone: its results go with the old
      // object, and saving it would store the new object's empty ones.
      if (m_autoRegShown) undoRegistration();
      delete m_autoRegFact;
      m_autoRegFact = reg;
      // Needed when the default definition had failed in the constructor and Register has been
      // disabled since then.
      m_autoReg->setEnabled(true);
      return true;
    }
    catch (iException &) {
      m_templateFileName = kept;
      iException::Message(iException::IoError,
                          "Cannot create AutoRegFactory for " + Filename::ToStd(fileName) +
                          ".  As a result, current template file will remain set to " + kept,
                          __FILE__, __LINE__);
      showErrors(m_parent, "");
      return false;
    }
  }

  /**
   * Registers the right measure to the left one and shows the result under
   * the right crosshair, or undoes a result on display.
   */
  void ControlPointEdit::registerPoint() {
    // The one button serves both purposes, and m_autoRegShown decides which. A second click on a
    // result therefore takes it back instead of registering again.
    if (m_autoRegShown) {
      undoRegistration();
      return;
    }
    if (!m_autoRegFact || !m_leftMeasure || !m_rightMeasure) return;

    // Set before the chips are loaded, so saveChips is open after an attempt that found no match
    // as well as after a success.
    m_autoRegAttempted = true;
    try {
      // The left measure gives the pattern and the right one the area searched for it. Both are
      // centred on the stored positions, so panning that was not saved has no influence on the
      // result.
      m_autoRegFact->PatternChip()->TackCube(m_leftMeasure->GetSample(),
                                             m_leftMeasure->GetLine());
      m_autoRegFact->PatternChip()->Load(*m_leftCube, 0.0, 1.0, 1);
      m_autoRegFact->SearchChip()->TackCube(m_rightMeasure->GetSample(),
                                            m_rightMeasure->GetLine());
      // The search chip is loaded in the geometry of the pattern chip, which is why the pattern
      // has to be loaded before it.
      m_autoRegFact->SearchChip()->Load(*m_rightCube, *m_autoRegFact->PatternChip(),
                                        *m_leftCube, 1.0, 1);
    }
    catch (iException &) {
      showErrors(m_parent, "Cannot register this point, unable to Load chips.");
      return;
    }

    AutoReg::RegistrationOutcome outcome;
    try {
      outcome = m_autoRegFact->Register();
    }
    catch (iException &) {
      showErrors(m_parent, "Cannot register this point.");
      return;
    }

    // A match to the whole pixel counts as a success too. Any other outcome ends in a box that
    // gives the reason, and the view, the measure and the panel stay as they were.
    if (outcome != AutoReg::SuccessPixel && outcome != AutoReg::SuccessSubPixel) {
      QString msg = "Cannot sub-pixel register this point.\n";
      AutoReg &reg = *m_autoRegFact;
      switch (outcome) {
        case AutoReg::PatternNotEnoughValidData:
          msg += "\n\nNot enough valid data in Pattern Chip.\n";
          msg += "  PatternValidPercent = " + number(reg.PatternValidPercent()) + "%";
          break;
        case AutoReg::FitChipNoData:
          msg += "\n\nNo valid data in Fit Chip.";
          break;
        case AutoReg::FitChipToleranceNotMet:
          msg += "\n\nGoodness of Fit Tolerance not met.\n";
          msg += "\nGoodnessOfFit = " + number(reg.GoodnessOfFit());
          msg += "\nGoodnessOfFitTolerance = " + number(reg.Tolerance());
          break;
        case AutoReg::SurfaceModelNotEnoughValidData:
          msg += "\n\nNot enough points to fit a surface model for sub-pixel ";
          msg += "accuracy.  Probably too close to edge.\n";
          break;
        case AutoReg::SurfaceModelSolutionInvalid:
          msg += "\n\nCould not model surface for sub-pixel accuracy.\n";
          break;
        case AutoReg::SurfaceModelDistanceInvalid:
          msg += "\n\nSurface model moves registartion more than tolerance.\n";
          msg += "\nSampleMovement = " + number(reg.SampleMovement()) +
                 "    LineMovement = " + number(reg.LineMovement());
          msg += "\nDistanceTolerance = " + number(reg.DistanceTolerance());
          break;
        case AutoReg::PatternZScoreNotMet:
          msg += "\n\nPattern data max or min does not pass z-score test.\n";
          msg += "\nMinimumZScore = " + number(reg.PatternZScoreMinimum());
          msg += "\nCalculatedZscores = " + number(reg.MinimumZScore()) + ", " +
                 number(reg.MaximumZScore());
          break;
        case AutoReg::SurfaceModelEccentricityRatioNotMet: {
          // Ratios are written with five fixed decimals instead of through number(): 2.5 appears
          // as "2.50000 (2.50000:1)".
          QString ratio = QString::number(reg.FitEccentricityRatio(), 'f', 5);
          QString tolerance = QString::number(reg.EccentricityRatio(), 'f', 5);
          msg += "\n\nEccentricity of surface model exceeds tolerance.";
          msg += "\nCalculated Eccentricity Ratio = " + ratio + " (" + ratio + ":1)";
          msg += "\nEccentricity Ratio Tolerance (i.e., EccentricityRatio) = " + tolerance +
                 " (" + tolerance + ":1)";
          break;
        }
        case AutoReg::AdaptiveAlgorithmFailed:
          msg += "\n\nError occured in Adaptive algorithm.";
          break;
        // Catches each outcome that has no case above, so a value added to the enumeration still
        // gives the user a message.
        default:
          msg += "\n\nUnknown registration error.";
      }
      QMessageBox::information(m_parent, "Error", msg, QMessageBox::Ok);
      return;
    }

    double sample = m_autoRegFact->CubeSample();
    double line = m_autoRegFact->CubeLine();
    // Must come before the panel is shown. The view's answer runs updateRightPositionLabel, which
    // hides the panel and clears m_autoRegShown, so in the other order the result would vanish at
    // once.
    emit updateRightView(sample, line);
    if (sample != m_rightMeasure->GetSample() || line != m_rightMeasure->GetLine()) {
      colorizeSaveButton();
    }

    // The measure still holds its old position here, which is what the user compares with and what
    // Undo Registration returns to.
    m_oldPosition->setText("Original Sample: " + number(m_rightMeasure->GetSample()) +
                           "   Original Line:  " + number(m_rightMeasure->GetLine()));
    m_goodFit->setText("Goodness of Fit:  " + number(m_autoRegFact->GoodnessOfFit()));
    m_autoRegExtension->show();
    m_autoRegShown = true;
    m_autoReg->setText("Undo Registration");
  }

  /**
   * Saves the right measure as shown (a registration result on screen as a
   * sub-pixel registration, else a manual measure at the tack point), and
   * the left one when the left view may be moved; a left measure on the
   * right's cube becomes a copy of the saved right one. An edit-locked
   * measure is not changed: the user is told so, and its view shows it
   * again where the network holds it. measureSaved() is emitted only when
   * a measure was saved.
   */
  void ControlPointEdit::saveMeasure() {
    bool rightSaved = false;
    bool leftSaved = false;
    std::vector<std::string> locked;

    if (m_rightMeasure) {
      // Remembered first, because hideRegistration clears the flag and the choice between a
      // registered and a manual measure is made after it.
      bool registered = m_autoRegShown;
      if (registered) hideRegistration();
      if (m_rightMeasure->IsEditLocked()) {
        locked.push_back(m_rightMeasure->GetCubeSerialNumber());
        emit updateRightView(m_rightMeasure->GetSample(), m_rightMeasure->GetLine());
      }
      else {
        if (registered) {
          // The old position has to be copied before SetCoordinate below overwrites it. With a
          // stored sample of 100 and a registered one of 102.4, the a-priori sample becomes 100
          // and the coordinate 102.4.
          m_rightMeasure->SetAprioriSample(m_rightMeasure->GetSample());
          m_rightMeasure->SetAprioriLine(m_rightMeasure->GetLine());
          m_rightMeasure->SetType(ControlMeasure::RegisteredSubPixel);
          m_rightMeasure->SetLogData(ControlMeasureLogData(ControlMeasureLogData::GoodnessOfFit,
                                                           m_autoRegFact->GoodnessOfFit()));
          // Null is the special pixel value for no data, so such an eccentricity is not written to
          // the log data.
          if (m_autoRegFact->Eccentricity() != Null) {
            m_rightMeasure->SetLogData(ControlMeasureLogData(
                ControlMeasureLogData::Eccentricity, m_autoRegFact->Eccentricity()));
          }
          m_rightMeasure->SetLogData(ControlMeasureLogData(
              ControlMeasureLogData::MinimumPixelZScore, m_autoRegFact->MinimumZScore()));
          m_rightMeasure->SetLogData(ControlMeasureLogData(
              ControlMeasureLogData::MaximumPixelZScore, m_autoRegFact->MaximumZScore()));
        }
        else {
          m_rightMeasure->SetType(ControlMeasure::Manual);
          // These entries describe a registration. A measure placed by hand did not come from one,
          // so values left from earlier must not stay with the new position.
          m_rightMeasure->DeleteLogData(ControlMeasureLogData::GoodnessOfFit);
          m_rightMeasure->DeleteLogData(ControlMeasureLogData::Eccentricity);
          m_rightMeasure->DeleteLogData(ControlMeasureLogData::MinimumPixelZScore);
          m_rightMeasure->DeleteLogData(ControlMeasureLogData::MaximumPixelZScore);
        }
        // Serves both cases, since registerPoint has moved the tack point to its result. If the
        // view was moved after that and updateRightPositionLabel ended the registration, the
        // position is saved as a manual one.
        m_rightMeasure->SetCoordinate(m_rightView->tackSample(), m_rightView->tackLine());
        // A registered position is credited to the program and one placed by hand to the user.
        m_rightMeasure->SetChooserName(registered ? iString("Application tiedesk")
                                                  : Application::UserName());
        m_rightMeasure->SetDateTime();
        rightSaved = true;
      }
    }

    // Without m_allowLeftMouse the user cannot move the left view, so the left measure is not
    // rewritten as a manual one.
    if (m_allowLeftMouse && m_leftMeasure) {
      if (m_leftMeasure->IsEditLocked()) {
        locked.push_back(m_leftMeasure->GetCubeSerialNumber());
        emit updateLeftView(m_leftMeasure->GetSample(), m_leftMeasure->GetLine());
      }
      else {
        m_leftMeasure->SetCoordinate(m_leftView->tackSample(), m_leftView->tackLine());
        m_leftMeasure->SetType(ControlMeasure::Manual);
        m_leftMeasure->SetChooserName(Application::UserName());
        m_leftMeasure->SetDateTime();
        leftSaved = true;
      }
    }

    // Both sides can show the same cube, and then they have to agree. The right measure wins, even
    // over a left position saved a moment ago. A locked right measure was not saved and is not
    // copied, and a locked left one is not overwritten.
    if (rightSaved && m_leftMeasure && !m_leftMeasure->IsEditLocked() &&
        m_leftMeasure->GetCubeSerialNumber() == m_rightMeasure->GetCubeSerialNumber()) {
      *m_leftMeasure = *m_rightMeasure;
      // Brings the left view to the position just copied, which may differ from its tack point.
      setLeftMeasure(m_leftMeasure, m_leftCube, m_pointId);
    }

    // Also right for a locked right measure: its view was sent back to the stored position above,
    // so there is no unsaved move left to mark.
    restoreSaveButton();
    if (!locked.empty()) {
      QString text;
      // One box covers both sides, with a line for each locked measure; trimmed() removes the last
      // line break.
      for (std::string const &serial : locked) {
        text += "The measure [" + QString::fromStdString(serial) + "] of point [" +
                QString::fromStdString(m_pointId) + "] is edit locked and was not saved.\n";
      }
      QMessageBox::information(m_parent, "Measure Locked", text.trimmed(), QMessageBox::Ok);
    }
    // Comes last, so that a receiver finds both measures in their final state, including a left
    // one copied from the right.
    if (rightSaved || leftSaved) emit measureSaved();
  }


  /**
   * Writes the chips of the last registration as cubes in the working
   * directory and opens them in the viewer, started detached with the three
   * names as its arguments.
   */
  void ControlPointEdit::saveChips() {
    if (!m_autoRegAttempted || !m_autoRegFact || !m_leftMeasure || !m_rightMeasure) {
      QMessageBox::warning(m_parent, "Warning",
                           "Point must be Registered before chips can be saved.",
                           QMessageBox::Ok);
      return;
    }

    // A "/" of the point id would put the chips in another directory.
    iString id = m_pointId;
    id.Convert("/", '_');
    // The coordinates are the stored ones, cut to whole numbers: point P1 with a left measure at
    // 10.7, 20.2 and a right one at 30.9, 40.0 gives names starting with "P1_10_20_30_40_".
    // Positions that differ only in their fractions therefore share the same file names.
    std::string baseFile = id + "_" + iString((int) m_leftMeasure->GetSample()) + "_" +
                           iString((int) m_leftMeasure->GetLine()) + "_" +
                           iString((int) m_rightMeasure->GetSample()) + "_" +
                           iString((int) m_rightMeasure->GetLine()) + "_";
    // With a gradient filter set, the gradient versions of the search and pattern chips are
    // written in place of the plain ones. The fit chip is the same one in both cases.
    bool filtered = m_autoRegFact->GradientFilter() != AutoReg::None;
    Chip *search = filtered ? m_autoRegFact->GradientSearchChip() : m_autoRegFact->SearchChip();
    Chip *pattern = filtered ? m_autoRegFact->GradientPatternChip()
                             : m_autoRegFact->PatternChip();
    std::vector<std::string> chips = {baseFile + "Search.cub", baseFile + "Pattern.cub",
                                      baseFile + "Fit.cub"};
    search->Write(chips[0]);
    pattern->Write(chips[1]);
    m_autoRegFact->FitChip()->Write(chips[2]);
    QStringList files = Filename::ToQt(chips);

    QString viewer = Filename::ToQt(Filename("$ZEZUZODU/bin/pixscope").Expanded());
    // A detached process inherits the working directory, so the bare file names still lead to the
    // chips, and the viewer goes on running when this program ends. If it cannot be started, the
    // chips stay on disk and the error goes to the caller instead of into a box.
    if (!QProcess::startDetached(viewer, files)) {
      throw iException::Message(iException::IoError,
                                "Unable to start the viewer [" + Filename::ToStd(viewer) + "]",
                                __FILE__, __LINE__);
    }
  }
}
