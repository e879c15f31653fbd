/*
 * Computes the input range that a viewport maps to black and white, applies it, and keeps the tool
 * bar fields and the advanced dialog in step with it. A range comes from buffered screen pixels,
 * from a whole band read from the cube, from typed numbers or from the dialog's editors. Each
 * route replaces the pairs of the viewport's stretch, and most then end in stretchChanged, which
 * rereads the active viewport and refreshes the widgets. The shared state is the chosen band, the
 * viewport whose stretches the dialog holds, and the stretches saved while "Show Global" is held.
 * Buffers must have finished loading before their pixels are used.
 */
#include "StretchTool.h"

#include <cfloat>
#include <cmath>
#include <vector>

#include <QAction>
#include <QComboBox>
#include <QDoubleValidator>
#include <QHBoxLayout>
#include <QIcon>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>

#include "AdvancedStretchDialog.h"
#include "Brick.h"
#include "Cube.h"
#include "iException.h"
#include "iString.h"
#include "MdiCubeViewport.h"
#include "RubberBandTool.h"
#include "ToolPad.h"
#include "ViewportBuffer.h"
#include "ViewportMainWindow.h"

namespace Orva {

  namespace {
    // Two range ends no further apart than this count as equal. The tolerance is absolute and does
    // not grow with the size of the pixel values.
    const double epsilon = DBL_EPSILON;
  }

  // The tool bar widgets stay null until createToolBarWidget runs. The refresh methods can be
  // called before that, which is why they test these pointers.
  StretchTool::StretchTool(QWidget *parent)
    : Tool(parent), m_copyButton(nullptr), m_resetButton(nullptr), m_regionalButton(nullptr),
      m_showGlobalButton(nullptr), m_allBandsAction(nullptr), m_bandCombo(nullptr),
      m_minEdit(nullptr), m_maxEdit(nullptr), m_currentBand(All),
      m_preGlobalStretches(nullptr) {
    // One Stretch object serves for the tool's whole life. Its contents are overwritten before its
    // address goes out with stretchChipViewport, so a receiver that keeps the pointer sees later
    // ranges too.
    m_chipStretch = new Stretch();

    m_advancedStretch = new AdvancedStretchDialog(parent);
    connect(m_advancedStretch, SIGNAL(stretchChanged()), this, SLOT(advancedStretchChanged()));
    // Opening or closing the dialog has to run updateTool, because the minimum and maximum fields
    // are locked while the dialog is visible and its histograms are filled only then.
    connect(m_advancedStretch, SIGNAL(visibilityChanged()), this, SLOT(updateTool()));

    m_globalAction = new QAction(parent);
    m_globalAction->setShortcut(Qt::CTRL + Qt::Key_G);
    m_globalAction->setText("Global Stretch");
    connect(m_globalAction, SIGNAL(triggered()), this, SLOT(stretchGlobal()));

    m_regionalAction = new QAction(parent);
    m_regionalAction->setShortcut(Qt::CTRL + Qt::Key_R);
    m_regionalAction->setText("Regional Stretch");
    connect(m_regionalAction, SIGNAL(triggered()), this, SLOT(stretchRegional()));

    // With a parent of another type the cast gives null and warningSignal is simply left
    // unconnected here.
    if (ViewportMainWindow *window = qobject_cast<ViewportMainWindow *>(parent)) {
      connect(this, &StretchTool::warningSignal, window, &ViewportMainWindow::displayWarning);
    }
  }

  StretchTool::~StretchTool() {
    // Null unless the tool is destroyed while saved stretches are waiting to be restored; delete
    // [] accepts null. The two actions are not deleted here, as they belong to the parent given to
    // them.
    delete [] m_preGlobalStretches;
    delete m_chipStretch;
  }

  QString StretchTool::menuName() const {
    return "&View";
  }

  void StretchTool::addTo(QMenu *menu) {
    menu->addAction(m_globalAction);
    menu->addAction(m_regionalAction);
  }

  QAction *StretchTool::toolPadAction(ToolPad *pad) {
    QAction *action = new QAction(pad);
    action->setIcon(QPixmap(iconDirectory() + "/stretch_global.png"));
    action->setToolTip("Stretch (S)");
    action->setShortcut(Qt::Key_S);
    action->setWhatsThis("<b>Function:</b>  Change the stretch range of the cube.      "
                         "<p><b>Shortcut:</b>  S</p> ");
    return action;
  }

  // Builds the widgets that the refresh methods work on. The order matters in places: the band
  // choice is set before its signal is connected, and button tool tips are set after the default
  // action.
  QWidget *StretchTool::createToolBarWidget(QStackedWidget *parent) {
    QWidget *hbox = new QWidget(parent);

    QToolButton *copyButton = new QToolButton(hbox);
    copyButton->setAutoRaise(true);
    copyButton->setIconSize(QSize(22, 22));
    copyButton->setIcon(QPixmap(iconDirectory() + "/copy_stretch.png"));
    // The button face and its arrow act separately: the face triggers the default action, the
    // arrow opens the menu.
    copyButton->setPopupMode(QToolButton::MenuButtonPopup);
    QMenu *copyMenu = new QMenu(copyButton);
    QAction *copyAll = new QAction(copyMenu);
    copyAll->setIcon(QPixmap(iconDirectory() + "/copy_stretch.png"));
    copyAll->setText("to All Viewports");
    connect(copyAll, SIGNAL(triggered(bool)), this, SLOT(setStretchAllViewports()));
    m_allBandsAction = new QAction(copyMenu);
    m_allBandsAction->setText("to All Bands");
    connect(m_allBandsAction, SIGNAL(triggered(bool)), this, SLOT(setStretchAcrossBands()));
    copyMenu->addAction(copyAll);
    copyMenu->addAction(m_allBandsAction);
    copyButton->setMenu(copyMenu);
    // setDefaultAction also copies the action's icon, text and tool tip to the button, so the
    // button's own tool tip has to be set after this call or it would be replaced.
    copyButton->setDefaultAction(copyAll);
    copyButton->setToolTip("Copy");
    copyButton->setWhatsThis(
      "<b>Function:</b> Copy the current stretch to all the       active viewports. Or use "
      "the drop down menu to copy the current stretch       to all the  bands in the active "
      "viewport.       <p><b>Hint:</b>  Can reset the stretch to an automaticaly computed     "
      "  stretch by using the 'Reset' stretch button option. </p>");
    m_copyButton = copyButton;

    QToolButton *resetButton = new QToolButton(hbox);
    resetButton->setAutoRaise(true);
    resetButton->setIconSize(QSize(22, 22));
    resetButton->setPopupMode(QToolButton::MenuButtonPopup);
    QMenu *resetMenu = new QMenu(resetButton);
    QAction *resetActive = new QAction(resetMenu);
    resetActive->setIcon(QPixmap(iconDirectory() + "/global_stretch.png"));
    resetActive->setText("Active Viewport");
    connect(resetActive, SIGNAL(triggered(bool)), this, SLOT(stretchGlobal()));
    QAction *resetViewports = new QAction(resetMenu);
    resetViewports->setText("All Viewports");
    connect(resetViewports, SIGNAL(triggered(bool)), this, SLOT(stretchGlobalAllViewports()));
    QAction *resetBands = new QAction(resetMenu);
    resetBands->setText("All Bands");
    connect(resetBands, SIGNAL(triggered(bool)), this, SLOT(stretchGlobalAllBands()));
    resetMenu->addAction(resetActive);
    resetMenu->addAction(resetViewports);
    resetMenu->addAction(resetBands);
    resetButton->setMenu(resetMenu);
    // As with the copy button, the icon comes from the default action, and the tool tip set below
    // must follow this call.
    resetButton->setDefaultAction(resetActive);
    resetButton->setToolTip("Reset");
    resetButton->setWhatsThis(
      "<b>Function:</b> Reset the stretch to be automatically computed using the statisics "
      "from the entire image. Use the drop down menu to reset the stretch for all the bands "
      "in the active viewport or to reset the stretch for all the viewports.");
    m_resetButton = resetButton;

    QToolButton *regionalButton = new QToolButton(hbox);
    regionalButton->setAutoRaise(true);
    regionalButton->setIconSize(QSize(22, 22));
    regionalButton->setIcon(QPixmap(iconDirectory() + "/regional_stretch-2.png"));
    regionalButton->setToolTip("Stretch");
    regionalButton->setWhatsThis(
      "<b>Function:</b> Automatically compute min/max stretch using viewed       pixels in "
      "the band(s) of the active viewport.  That is, only pixels       that are visible in "
      "the viewport are used.       If the viewport is in RGB color all three bands will be "
      "stretched.       <p><b>Shortcut:</b>  Ctrl+R</p>       <p><b>Mouse:</b>  Left click  "
      "     <p><b>Hint:</b>  Left click and drag for a local stretch.  Uses only       pixels "
      "in the red marquee</p>");
    connect(regionalButton, SIGNAL(clicked()), this, SLOT(stretchRegional()));
    m_regionalButton = regionalButton;

    m_bandCombo = new QComboBox(hbox);
    m_bandCombo->setEditable(false);
    // The enumerator travels as item data and is read back through findData and itemData, so the
    // entries can be reordered without touching stretchBandChanged.
    m_bandCombo->addItem("Red Band", Red);
    m_bandCombo->addItem("Green Band", Green);
    m_bandCombo->addItem("Blue Band", Blue);
    m_bandCombo->addItem("All Bands", All);
    m_bandCombo->setToolTip("Select Color");
    m_bandCombo->setWhatsThis(
      "<b>Function:</b> Selecting the color will allow the appropriate       min/max to be "
      "seen and/or edited in text fields to the right.");
    m_currentBand = All;
    // Must come before the connect below. stretchBandChanged shows or hides the two fields, which
    // have not been created at this point.
    m_bandCombo->setCurrentIndex(m_bandCombo->findData(All));
    connect(m_bandCombo, SIGNAL(currentIndexChanged(int)), this, SLOT(stretchBandChanged(int)));

    // Shared by both fields. A line edit with a validator emits returnPressed only for acceptable
    // text, so pressing Return on half a number does not reach changeStretch.
    QDoubleValidator *validator = new QDoubleValidator(hbox);
    m_minEdit = new QLineEdit(hbox);
    m_minEdit->setValidator(validator);
    m_minEdit->setMaximumWidth(100);
    m_minEdit->setToolTip("Minimum");
    m_minEdit->setWhatsThis(
      "<b>Function:</b> Shows the current minimum pixel value.  Pixel values       below "
      "minimum are shown as black.  Pixel values above the maximum       are shown as white "
      "or the highest intensity of red/green/blue       if in color. Pixel values between "
      "the minimum and maximum are stretched       linearly between black and white (or "
      "color component).       <p><b>Hint:</b>  You can manually edit the minimum but it "
      "must be       less than the maximum.");
    connect(m_minEdit, SIGNAL(returnPressed()), this, SLOT(changeStretch()));

    m_maxEdit = new QLineEdit(hbox);
    m_maxEdit->setValidator(validator);
    m_maxEdit->setMaximumWidth(100);
    m_maxEdit->setToolTip("Maximum");
    m_maxEdit->setWhatsThis(
      "<b>Function:</b> Shows the current maximum pixel value.  Pixel values       below "
      "minimum are shown as black.  Pixel values above the maximum       are shown as white "
      "or the highest intensity of red/green/blue       if in color. Pixel values between "
      "the minimum and maximum are stretched       linearly between black and white (or "
      "color component).       <p><b>Hint:</b>  You can manually edit the maximum but it "
      "must be       greater than the minimum");
    connect(m_maxEdit, SIGNAL(returnPressed()), this, SLOT(changeStretch()));

    QPushButton *advancedButton = new QPushButton("Advanced", hbox);
    connect(advancedButton, SIGNAL(clicked()), this, SLOT(showAdvancedDialog()));

    m_showGlobalButton = new QPushButton("Show Global", hbox);
    m_showGlobalButton->setWhatsThis(
      "<b>Function:</b> While this button is pressed down, the visible stretch will be the "
      "automatically computed stretch using the statisics from the entire image. The "
      "original stretch is restored once you let up on this button.");
    // Press and release share one slot; stretchChanged tells them apart by asking the button
    // whether it is down.
    connect(m_showGlobalButton, SIGNAL(pressed()), this, SLOT(stretchChanged()));
    connect(m_showGlobalButton, SIGNAL(released()), this, SLOT(stretchChanged()));

    QHBoxLayout *layout = new QHBoxLayout(hbox);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_copyButton, 1);
    layout->addWidget(m_resetButton, 1);
    layout->addWidget(m_regionalButton, 1);
    layout->addWidget(m_bandCombo, 1);
    layout->addWidget(m_minEdit, 1);
    layout->addWidget(m_maxEdit, 1);
    layout->addWidget(advancedButton, 1);
    layout->addWidget(m_showGlobalButton, 1);
    layout->addStretch(1);
    hbox->setLayout(layout);
    return hbox;
  }

  void StretchTool::enableRubberBandTool() {
    RubberBandTool::enable(RubberBandTool::RectangleMode, false);
  }

  // ------------------------------------------------------------- helpers

  //! The stretch with its pairs replaced by (low -> 0) and (high -> 255).
  Stretch StretchTool::withPairs(Stretch stretch, double low, double high) {
    // Works on a copy, so the caller's stretch keeps its pairs. Clearing comes first because
    // AddPair adds to what is there.
    stretch.ClearPairs();
    // The low pair goes in first: stretchChanged reads the range back as the first and the last
    // input. For 10 and 200 it finds Input(0) = 10 and Input(1) = 200.
    stretch.AddPair(low, 0.0);
    stretch.AddPair(high, 255.0);
    return stretch;
  }

  //! The stretch with its pairs replaced by those of another; its outputs stay.
  Stretch StretchTool::withPairsOf(Stretch stretch, const Stretch &pairs) {
    stretch.CopyPairs(pairs);
    return stretch;
  }

  // ------------------------------------------------------------- class functions

  Stretch StretchTool::stretchBuffer(ViewportBuffer *buffer, QRect rect) {
    // Finds the range in two steps: statistics of the area give the bounds of a histogram, and the
    // histogram's 0.5 and 99.5 percent points become black and white, so that a few outliers do
    // not flatten the contrast. The result carries pairs that callers copy onto the viewport's own
    // stretch with withPairsOf.
    Statistics stats = statsFromBuffer(buffer, rect);
    Stretch stretch;
    // A range needs at least two valid pixels with different values. An area in which every pixel
    // is 7.0 skips the histogram and takes the full range below.
    if (stats.ValidPixels() > 1 && std::fabs(stats.Minimum() - stats.Maximum()) > epsilon) {
      double high = stats.BestMaximum(99.5);
      double low = stats.BestMinimum(99.5);
      Histogram hist = histFromBuffer(buffer, rect, low, high);
      double p0 = hist.Percent(0.5);
      double p1 = hist.Percent(99.5);
      // The percent points can coincide even when minimum and maximum differ, for instance when
      // nearly all pixels share one value. Two pairs with the same input would span no range.
      if (std::fabs(p0 - p1) > epsilon) {
        stretch.AddPair(p0, 0.0);
        stretch.AddPair(p1, 255.0);
      }
    }
    // Reached when the area gave no usable range. The widest range of doubles stands in, so
    // callers get two pairs in either case.
    if (stretch.Pairs() == 0) {
      stretch.AddPair(-DBL_MAX, 0.0);
      stretch.AddPair(DBL_MAX, 255.0);
    }
    return stretch;
  }

  // Does the work of stretchBuffer for a band that is not wholly in memory: it reads the cube
  // itself, so the result covers the entire band and not just the visible part. The returned
  // stretch is the viewport's own for that colour, with new pairs.
  Stretch StretchTool::stretchBand(CubeViewport *cvp, StretchBand band) {
    int bandNum;
    Stretch stretch;
    if (band == Red) {
      bandNum = cvp->redBand();
      stretch = cvp->redStretch();
    }
    else if (band == Green) {
      bandNum = cvp->greenBand();
      stretch = cvp->greenStretch();
    }
    else if (band == Blue) {
      bandNum = cvp->blueBand();
      stretch = cvp->blueStretch();
    }
    else {
      // Gray ends here, and so would All, since this method handles one band per call.
      bandNum = cvp->grayBand();
      stretch = cvp->grayStretch();
    }

    // The band is read twice, because the histogram has to know its bounds before the first value
    // goes in. Both passes run through every line of the cube, which makes this the slow route.
    Statistics stats = statsFromCube(cvp->cube(), bandNum);
    double high = stats.BestMaximum(99.5);
    double low = stats.BestMinimum(99.5);
    Histogram hist = histFromCube(cvp->cube(), bandNum, low, high);
    double p0 = hist.Percent(0.5);
    double p1 = hist.Percent(99.5);
    // Percent points of 12 and 180 give the pairs 12 to 0 and 180 to 255. Equal points, as in a
    // band of almost one value, give the full range of doubles instead.
    if (std::fabs(p0 - p1) > epsilon) return withPairs(stretch, p0, p1);
    return withPairs(stretch, -DBL_MAX, DBL_MAX);
  }

  namespace {
    //! Reads every line of the band into the target, one cube line at a time.
    template <class Target> void readBand(Cube *cube, int band, Target &target) {
      // The brick holds a single line, so memory use does not grow with the number of lines. The
      // template serves Statistics and Histogram alike, as both take a buffer and a count in
      // AddData.
      Brick line(cube->getSampleCount(), 1, 1, cube->getPixelType());
      // Cube samples, lines and bands count from 1, so the last line is the line count itself.
      for (int l = 1; l <= cube->getLineCount(); l++) {
        line.SetBasePosition(1, l, band);
        cube->read(line);
        target.AddData(line.DoubleBuffer(), line.size());
      }
    }

    //! The rectangle within the buffer's area; empty when they do not meet.
    QRect areaOf(ViewportBuffer *buffer, QRect rect) {
      return rect.intersected(buffer->bufferXYRect());
    }
  }

  Statistics StretchTool::statsFromCube(Cube *cube, int band) {
    Statistics stats;
    readBand(cube, band, stats);
    return stats;
  }

  Histogram StretchTool::histFromCube(Cube *cube, int band, double minimum, double maximum) {
    // The bounds are fixed at construction, so callers get them from statsFromCube first.
    Histogram hist(minimum, maximum, 1024);
    readBand(cube, band, hist);
    return hist;
  }

  Statistics StretchTool::statsFromBuffer(ViewportBuffer *buffer, QRect rect) {
    // A buffer that is still loading does not have all its pixels yet, and a range from part of
    // them would be wrong. Callers that must not fail ask working() themselves before they come
    // here.
    if (buffer->working()) {
      throw iException::Message(iException::UserError,
                                "Cannot stretch while the cube is still loading",
                                __FILE__, __LINE__);
    }
    QRect bufferRect = buffer->bufferXYRect();
    QRect area = areaOf(buffer, rect);
    Statistics stats;
    // Empty statistics have no valid pixels, which stretchBuffer turns into the full range.
    if (area.isEmpty()) return stats;
    // bottom() and right() of a QRect are the last row and column inside it, hence the inclusive
    // comparisons.
    for (int y = area.top(); y <= area.bottom(); y++) {
      const std::vector<double> &line = buffer->getLine(y - bufferRect.top());
      for (int x = area.left(); x <= area.right(); x++) {
        stats.AddData(line[x - bufferRect.left()]);
      }
    }
    return stats;
  }

  // Any iException raised on the way is replaced by one message that names the two bounds, which
  // tells the user which range could not be used. The area is clipped and shifted as in
  // statsFromBuffer.
  Histogram StretchTool::histFromBuffer(ViewportBuffer *buffer, QRect rect,
                                        double minimum, double maximum) {
    try {
      QRect bufferRect = buffer->bufferXYRect();
      QRect area = areaOf(buffer, rect);
      Histogram hist(minimum, maximum, 1024);
      if (area.isEmpty()) return hist;
      for (int y = area.top(); y <= area.bottom(); y++) {
        const std::vector<double> &line = buffer->getLine(y - bufferRect.top());
        // Hands over the clipped part of the line in one call. The count includes both ends:
        // columns 5 to 9 are 9 - 5 + 1 = 5 values.
        hist.AddData(&line[area.left() - bufferRect.left()], area.right() - area.left() + 1);
      }
      return hist;
    }
    catch (iException &) {
      std::string message = "Insufficient data Min [" + iString(minimum, 14) + "], Max [" +
                            iString(maximum, 14) + "]" + " in the stretch area.";
      throw iException::Message((iException::errType) 0, message, __FILE__, __LINE__);
    }
  }

  // Histogram of everything in the buffer, used for the advanced dialog. It throws while the
  // buffer is loading, so its callers in this class check working() first.
  Histogram StretchTool::histFromBuffer(ViewportBuffer *buffer) {
    QRect rect = buffer->bufferXYRect();
    Statistics stats = statsFromBuffer(buffer, rect);
    return histFromBuffer(buffer, rect, stats.BestMinimum(99.5), stats.BestMaximum(99.5));
  }

  // ------------------------------------------------------------- restretch requests

  void StretchTool::stretchRequested(MdiCubeViewport *cvp, int bandId) {
    // This runs for every request, and without the unique connection each one would add another
    // call of updateHistograms per signal.
    connect(cvp, SIGNAL(screenPixelsChanged()), this, SLOT(updateHistograms()),
            Qt::UniqueConnection);
    QRect rect(0, 0, cvp->viewport()->width(), cvp->viewport()->height());

    if (bandId == Gray) {
      Stretch stretch;
      // With the entire cube in the buffer the pixels in memory are enough; otherwise stretchBand
      // reads the band from the cube. Both ways change the pairs and keep the outputs of the
      // viewport's stretch.
      if (cvp->grayBuffer() && cvp->grayBuffer()->hasEntireCube()) {
        stretch = withPairsOf(cvp->grayStretch(), stretchBuffer(cvp->grayBuffer(), rect));
      }
      else {
        stretch = stretchBand(cvp, Gray);
      }
      cvp->stretchGray(stretch);
      stretchChanged();
      return;
    }

    // Ties each colour to its buffer and to the viewport's getter and setter, so that one loop
    // serves all three. Swapping entries within a row would stretch one colour by another's
    // pixels.
    struct Colour {
      StretchBand band;
      ViewportBuffer *buffer;
      Stretch (CubeViewport::*current)() const;
      void (CubeViewport::*set)(const Stretch &);
    };
    const Colour colours[] = {
      {Red, cvp->redBuffer(), &CubeViewport::redStretch, &CubeViewport::stretchRed},
      {Green, cvp->greenBuffer(), &CubeViewport::greenStretch, &CubeViewport::stretchGreen},
      {Blue, cvp->blueBuffer(), &CubeViewport::blueStretch, &CubeViewport::stretchBlue},
    };
    for (const Colour &c : colours) {
      // All passes every row; a single colour passes only its own.
      if (bandId != c.band && bandId != All) continue;
      Stretch stretch;
      if (c.buffer && c.buffer->hasEntireCube()) {
        stretch = withPairsOf((cvp->*c.current)(), stretchBuffer(c.buffer, rect));
      }
      else {
        stretch = stretchBand(cvp, c.band);
      }
      (cvp->*c.set)(stretch);
    }
    // Once after the loop is enough, because the refresh reads the viewport's final stretches.
    stretchChanged();
  }

  // ------------------------------------------------------------- regional stretch

  void StretchTool::stretchRect(CubeViewport *cvp, QRect rect) {
    // Common end of the marquee and whole-viewport stretches. A gray viewport ignores the band
    // choice; a colour one stretches the chosen band, or all three with All. Each band takes its
    // range from its own buffer, so All usually gives three different ranges.
    if (!cvp->isColor()) {
      Stretch stretch = withPairsOf(cvp->grayStretch(), stretchBuffer(cvp->grayBuffer(), rect));
      cvp->stretchGray(stretch);
      *m_chipStretch = stretch;
      // Sent for gray viewports; the colour branch below emits no chip stretch.
      emit stretchChipViewport(m_chipStretch, cvp);
    }
    else {
      if (m_currentBand == Red || m_currentBand == All) {
        cvp->stretchRed(withPairsOf(cvp->redStretch(), stretchBuffer(cvp->redBuffer(), rect)));
      }
      if (m_currentBand == Green || m_currentBand == All) {
        cvp->stretchGreen(withPairsOf(cvp->greenStretch(),
                                      stretchBuffer(cvp->greenBuffer(), rect)));
      }
      if (m_currentBand == Blue || m_currentBand == All) {
        cvp->stretchBlue(withPairsOf(cvp->blueStretch(),
                                     stretchBuffer(cvp->blueBuffer(), rect)));
      }
      // For a value outside this range none of the branches above has run, so the viewport is
      // still unchanged when this throws. The comparison needs Green and Blue to lie between Red
      // and All in the enumeration.
      if (m_currentBand < Red || m_currentBand > All) {
        throw iException::Message(iException::ProgrammerError, "Unknown stretch band",
                                  __FILE__, __LINE__);
      }
    }
    stretchChanged();
  }

  void StretchTool::rubberBandComplete() {
    if (!cubeViewport()) return;
    if (!RubberBandTool::isValid()) return;
    QRect rect = RubberBandTool::rectangle();
    // A rectangle without width or height covers no pixels and leaves the stretch alone.
    if (rect.width() != 0 && rect.height() != 0) stretchRect(cubeViewport(), rect);
  }

  void StretchTool::stretchRegional(CubeViewport *cvp) {
    // The same path as a marquee, with a rectangle as large as the visible area. stretchBuffer
    // clips it where the cube does not fill the viewport.
    QRect rect(0, 0, cvp->viewport()->width(), cvp->viewport()->height());
    stretchRect(cvp, rect);
  }

  void StretchTool::stretchRegional() {
    if (cubeViewport()) stretchRegional(cubeViewport());
  }

  // ------------------------------------------------------------- manual stretch and copies

  void StretchTool::changeStretch() {
    // Applies the typed range. Refused input ends in updateTool, which writes the viewport's real
    // range back into the fields.
    CubeViewport *cvp = cubeViewport();
    if (!cvp) return;
    if (m_minEdit->text().isEmpty() || m_maxEdit->text().isEmpty()) {
      updateTool();
      return;
    }
    double low = m_minEdit->text().toDouble();
    double high = m_maxEdit->text().toDouble();
    // Equal ends are refused as well: 50 and 50 would leave nothing to map between black and
    // white.
    if (low >= high) {
      updateTool();
      return;
    }

    if (!cvp->isColor()) {
      Stretch stretch = withPairs(cvp->grayStretch(), low, high);
      *m_chipStretch = stretch;
      emit stretchChipViewport(m_chipStretch, cvp);
      cvp->stretchGray(stretch);
    }
    else {
      // All three are fetched and set again, but only the chosen one gets new pairs. With All none
      // changes, which fits the fields being hidden then.
      Stretch red = cvp->redStretch();
      Stretch green = cvp->greenStretch();
      Stretch blue = cvp->blueStretch();
      if (m_currentBand == Red) red = withPairs(red, low, high);
      else if (m_currentBand == Green) green = withPairs(green, low, high);
      else if (m_currentBand == Blue) blue = withPairs(blue, low, high);
      cvp->stretchRed(red);
      cvp->stretchGreen(green);
      cvp->stretchBlue(blue);
    }
    stretchChanged();
  }

  // Spreads the range in the fields to the other bands of the active viewport. A colour viewport
  // with All chosen has no single range to spread, so the method returns without a change.
  void StretchTool::setStretchAcrossBands() {
    CubeViewport *cvp = cubeViewport();
    if (!cvp) return;
    double low = m_minEdit->text().toDouble();
    double high = m_maxEdit->text().toDouble();

    Stretch stretch;
    if (!cvp->isColor()) stretch = cvp->grayStretch();
    else if (m_currentBand == Red) stretch = cvp->redStretch();
    else if (m_currentBand == Green) stretch = cvp->greenStretch();
    else if (m_currentBand == Blue) stretch = cvp->blueStretch();
    else return;
    // The numbers come from the fields' text, while the outputs come from the stretch of the
    // chosen band.
    stretch = withPairs(stretch, low, high);

    // The other colours receive the complete stretch, outputs included, and not just its pairs as
    // in setStretchAllViewports.
    if (cvp->isColor()) {
      if (m_currentBand != Red) cvp->stretchRed(stretch);
      if (m_currentBand != Green) cvp->stretchGreen(stretch);
      if (m_currentBand != Blue) cvp->stretchBlue(stretch);
    }
    cvp->setAllBandStretches(stretch);
  }

  void StretchTool::setStretchAllViewports() {
    CubeViewport *current = cubeViewport();
    if (!current) return;
    // Copies go only between viewports of the same kind: colour to colour, band by band, and gray
    // to gray. A viewport of the other kind is passed over. Each receiver keeps its own outputs
    // and takes over the pairs.
    for (MdiCubeViewport *cvp : *cubeViewportList()) {
      if (current->isColor() && cvp->isColor()) {
        cvp->stretchRed(withPairsOf(cvp->redStretch(), current->redStretch()));
        cvp->stretchGreen(withPairsOf(cvp->greenStretch(), current->greenStretch()));
        cvp->stretchBlue(withPairsOf(cvp->blueStretch(), current->blueStretch()));
      }
      else if (!current->isColor() && !cvp->isColor()) {
        cvp->stretchGray(withPairsOf(cvp->grayStretch(), current->grayStretch()));
      }
    }
    stretchChanged();
  }

  // ------------------------------------------------------------- resets

  void StretchTool::stretchGlobal(CubeViewport *cvp) {
    cvp->stretchKnownGlobal();
    // Refreshes from the active viewport, which need not be the one just reset. During a reset of
    // all viewports the fields therefore keep showing the active one.
    stretchChanged();
  }

  void StretchTool::stretchGlobal() {
    if (cubeViewport()) stretchGlobal(cubeViewport());
  }

  void StretchTool::stretchGlobalAllBands() {
    CubeViewport *cvp = cubeViewport();
    if (!cvp) return;
    // This call is all that sets the method apart from the reset of the active viewport.
    cvp->forgetStretches();
    stretchGlobal(cvp);
  }

  void StretchTool::stretchGlobalAllViewports() {
    for (MdiCubeViewport *cvp : *cubeViewportList()) stretchGlobal(cvp);
  }

  // Left-button stretches arrive through rubberBandComplete; the right button resets the viewport
  // to the global stretch.
  void StretchTool::mouseButtonRelease(QPoint p, Qt::MouseButton s) {
    CubeViewport *cvp = cubeViewport();
    if (!cvp) return;
    Tool::mouseButtonRelease(p, s);
    if ((s & Qt::RightButton) == Qt::RightButton) {
      stretchGlobal(cvp);
      // A null stretch tells the receivers that the tool no longer has a range of its own for this
      // viewport, so connected slots must accept null.
      emit stretchChipViewport(nullptr, cvp);
      enableRubberBandTool();
    }
  }

  // ------------------------------------------------------------- display refresh

  void StretchTool::stretchChanged() {
    // The common refresh after any change. It first deals with "Show Global", then writes the
    // range into the fields, then passes the stretches to the dialog. It must therefore run after
    // the viewport has its new stretch.
    CubeViewport *cvp = cubeViewport();
    if (!cvp) return;

    if (m_showGlobalButton && m_showGlobalButton->isDown()) {
      // Saves once per press. This method can run again while the button is held, and a second
      // save would overwrite the user's stretches with the global ones.
      if (!m_preGlobalStretches) {
        m_preGlobalStretches = new Stretch[4];
        m_preGlobalStretches[0] = cvp->grayStretch();
        m_preGlobalStretches[1] = cvp->redStretch();
        m_preGlobalStretches[2] = cvp->greenStretch();
        m_preGlobalStretches[3] = cvp->blueStretch();
      }
      cvp->stretchKnownGlobal();
      // The fields and the dialog keep the user's range while the global one is only on view.
      return;
    }
    // First call after the button is up. Restoring comes before the fields are read below, so they
    // show the user's range again.
    if (m_preGlobalStretches) {
      if (cvp->isColor()) {
        cvp->stretchRed(m_preGlobalStretches[1]);
        cvp->stretchGreen(m_preGlobalStretches[2]);
        cvp->stretchBlue(m_preGlobalStretches[3]);
      }
      else {
        cvp->stretchGray(m_preGlobalStretches[0]);
      }
      delete [] m_preGlobalStretches;
      // Null again, so that the next press saves afresh.
      m_preGlobalStretches = nullptr;
    }

    double low = 0.0;
    double high = 0.0;
    Stretch shown;
    bool haveShown = true;
    if (!cvp->isColor()) shown = cvp->grayStretch();
    else if (m_currentBand == Red) shown = cvp->redStretch();
    else if (m_currentBand == Green) shown = cvp->greenStretch();
    else if (m_currentBand == Blue) shown = cvp->blueStretch();
    else haveShown = false;
    if (haveShown) {
      // Only the outer ends are shown. Pairs with inputs 10, 60 and 200 appear as 10 and 200.
      low = shown.Input(0);
      high = shown.Input(shown.Pairs() - 1);
    }

    // The band choice concerns colour viewports only: a gray viewport always
    // shows its range, a colour one hides the fields while all three bands are chosen.
    if (m_minEdit && m_maxEdit) {
      if (haveShown) {
        QString text;
        // Six significant digits: 0.123456789 appears as 0.123457. changeStretch reads this text
        // back, not the stretch.
        text.setNum(low, 'g', 6);
        m_minEdit->setText(text);
        text.setNum(high, 'g', 6);
        m_maxEdit->setText(text);
      }
      showRangeFields(haveShown);
    }

    if (m_advancedStretch->isVisible()) {
      // With All chosen the three histograms are renewed together with the stretches; a gray
      // viewport returns from that call at once.
      if (m_currentBand == All) updateAdvStretchDialogforAll();
      loadDialogStretches(cvp);
    }
  }

  //! Shows or hides the minimum and maximum fields together.
  void StretchTool::showRangeFields(bool shown) {
    // Needs both fields to exist, so it may run only after createToolBarWidget.
    m_minEdit->setVisible(shown);
    m_maxEdit->setVisible(shown);
  }

  /**
   * Hands the viewport's stretches to the dialog's band editors. The changes
   * that the editors report meanwhile are applied to the viewport only when
   * the editors already held its stretches: editors of another viewport (or
   * of the other colour mode) would otherwise pass that viewport's stretches on.
   */
  void StretchTool::loadDialogStretches(CubeViewport *cvp) {
    m_advancedStretch->updateStretch(cvp);
    // Assigned after updateStretch on purpose. Until then advancedStretchChanged still compares
    // with the former viewport and drops what the editors report. If the colour modes differ the
    // field stays as it was, and setCubeViewport sets it once the mode is switched.
    if (m_advancedStretch->isRgbMode() == cvp->isColor()) m_dialogViewport = cvp;
  }

  void StretchTool::stretchBandChanged(int) {
    m_currentBand = (StretchBand) m_bandCombo->itemData(m_bandCombo->currentIndex()).toInt();
    CubeViewport *cvp = cubeViewport();
    // Set here as well because stretchChanged returns early without a viewport. In that case a
    // single colour shows the fields and All hides them.
    showRangeFields(m_currentBand != All || (cvp && !cvp->isColor()));
    stretchChanged();
  }

  // ------------------------------------------------------------- tool state

  void StretchTool::updateTool() {
    // Brings the widgets in line with the active viewport, or with there being none. It also runs
    // whenever the dialog is shown or hidden.
    CubeViewport *cvp = cubeViewport();
    if (cvp) {
      // Covers a dialog not yet filled and a change between gray and colour. A change between two
      // viewports of the same mode does not enter here; loadDialogStretches handles it from
      // stretchChanged.
      if (!m_advancedStretch->p_enabled || m_advancedStretch->isRgbMode() != cvp->isColor()) {
        setCubeViewport(cvp);
      }
      if (m_allBandsAction) m_allBandsAction->setEnabled(true);
      if (m_bandCombo) m_bandCombo->setVisible(cvp->isColor());
    }
    else {
      if (m_advancedStretch->isVisible()) m_advancedStretch->hide();
      if (m_allBandsAction) m_allBandsAction->setEnabled(false);
      if (m_bandCombo) m_bandCombo->setVisible(false);
    }
    // While the dialog is open the range is edited there, and the fields only display it.
    bool editable = !m_advancedStretch->isVisible();
    if (m_minEdit) m_minEdit->setEnabled(editable);
    if (m_maxEdit) m_maxEdit->setEnabled(editable);
    // Has to follow the mode switch above, since updateHistograms calls back into this method when
    // the dialog's mode does not match the viewport.
    updateHistograms();
    stretchChanged();
  }

  // ------------------------------------------------------------- advanced dialog

  void StretchTool::showAdvancedDialog() {
    if (m_advancedStretch->isVisible()) return;
    if (cubeViewport()) {
      // Filled before it appears, so that it does not open with the stretches of another viewport.
      // Without an active viewport the dialog stays closed.
      loadDialogStretches(cubeViewport());
      m_advancedStretch->show();
    }
    updateTool();
  }

  void StretchTool::setCubeViewport(CubeViewport *cvp) {
    // A hidden dialog is only marked as not enabled, which saves the histograms. The mark makes
    // updateTool come back here once the dialog is visible.
    if (!m_advancedStretch->isVisible()) {
      m_advancedStretch->p_enabled = false;
      return;
    }
    m_advancedStretch->p_enabled = true;
    if (!cvp->isColor()) {
      // histFromBuffer throws on a loading buffer. Clearing p_enabled instead lets the next
      // updateTool try again.
      if (!cvp->grayBuffer()->working()) {
        Stretch stretch = cvp->grayStretch();
        Histogram hist = histFromBuffer(cvp->grayBuffer());
        m_advancedStretch->enableGrayMode(stretch, hist);
        // Set after the dialog has its new contents, so that changes it reports during the switch
        // are not taken for this viewport's.
        m_dialogViewport = cvp;
      }
      else {
        m_advancedStretch->p_enabled = false;
      }
    }
    else if (cvp->redBuffer()->working() || cvp->greenBuffer()->working() ||
             cvp->blueBuffer()->working()) {
      m_advancedStretch->p_enabled = false;
    }
    else {
      Stretch red = cvp->redStretch();
      Histogram redHist = histFromBuffer(cvp->redBuffer());
      Stretch green = cvp->greenStretch();
      Histogram greenHist = histFromBuffer(cvp->greenBuffer());
      Stretch blue = cvp->blueStretch();
      Histogram blueHist = histFromBuffer(cvp->blueBuffer());
      m_advancedStretch->enableRgbMode(red, redHist, green, greenHist, blue, blueHist);
      m_dialogViewport = cvp;
    }
  }

  void StretchTool::screenPixelsChanged() {
    updateHistograms();
  }

  // Renews the dialog's histograms from the pixels now in the buffers. It does nothing while the
  // dialog is hidden or a needed buffer is loading.
  void StretchTool::updateHistograms() {
    CubeViewport *cvp = cubeViewport();
    if (!m_advancedStretch->isVisible() || !cvp) return;
    if (!cvp->isColor()) {
      if (cvp->grayBuffer()->working()) return;
      // updateTool switches the mode through setCubeViewport and then calls this method again.
      // That nested call does the update, and it relies on enableGrayMode having cleared
      // isRgbMode().
      if (m_advancedStretch->isRgbMode()) {
        updateTool();
        return;
      }
      Histogram hist = histFromBuffer(cvp->grayBuffer());
      // A view without valid pixels leaves the last histogram standing.
      if (hist.ValidPixels() > 0) m_advancedStretch->updateHistogram(hist);
    }
    else {
      if (cvp->redBuffer()->working() || cvp->greenBuffer()->working() ||
          cvp->blueBuffer()->working()) {
        return;
      }
      if (!m_advancedStretch->isRgbMode()) {
        updateTool();
        return;
      }
      Histogram red = histFromBuffer(cvp->redBuffer());
      Histogram green = histFromBuffer(cvp->greenBuffer());
      Histogram blue = histFromBuffer(cvp->blueBuffer());
      // The three are replaced together or not at all, so the dialog does not mix histograms of
      // different views.
      if (red.ValidPixels() > 0 && green.ValidPixels() > 0 && blue.ValidPixels() > 0) {
        m_advancedStretch->updateHistograms(red, green, blue);
      }
    }
  }

  void StretchTool::updateAdvStretchDialogforAll() {
    CubeViewport *cvp = cubeViewport();
    // Called for any viewport while All is chosen, so gray ones are turned away here. A loading
    // buffer also ends the call, because histFromBuffer would throw.
    if (!m_advancedStretch->isVisible() || !cvp || !cvp->isColor()) return;
    if (cvp->redBuffer()->working() || cvp->greenBuffer()->working() ||
        cvp->blueBuffer()->working()) {
      return;
    }
    Stretch red = cvp->redStretch();
    Histogram redHist = histFromBuffer(cvp->redBuffer());
    Stretch green = cvp->greenStretch();
    Histogram greenHist = histFromBuffer(cvp->greenBuffer());
    Stretch blue = cvp->blueStretch();
    Histogram blueHist = histFromBuffer(cvp->blueBuffer());
    m_advancedStretch->updateForRGBMode(red, redHist, green, greenHist, blue, blueHist);
  }

  void StretchTool::advancedStretchChanged() {
    CubeViewport *cvp = cubeViewport();
    if (!cvp) return;
    // Editors that hold another viewport's stretches, or the other mode's, have nothing
    // for this one.
    if (m_dialogViewport != cvp || m_advancedStretch->isRgbMode() != cvp->isColor()) return;
    if (m_advancedStretch->isRgbMode()) {
      // Takes over the editors' pairs and keeps the viewport's own outputs, as the other routes
      // do.
      cvp->stretchRed(withPairsOf(cvp->redStretch(), m_advancedStretch->getRedStretch()));
      cvp->stretchGreen(withPairsOf(cvp->greenStretch(), m_advancedStretch->getGrnStretch()));
      cvp->stretchBlue(withPairsOf(cvp->blueStretch(), m_advancedStretch->getBluStretch()));
    }
    else {
      Stretch stretch = withPairsOf(cvp->grayStretch(), m_advancedStretch->getGrayStretch());
      cvp->stretchGray(stretch);
      *m_chipStretch = stretch;
      // Gray changes from the dialog reach the chip viewport in the same way as those from the
      // fields and the marquee.
      emit stretchChipViewport(m_chipStretch, cvp);
    }
    // Brings the locked fields up to date with what was edited in the dialog.
    stretchChanged();
  }
}
