/*
 * Shows an open cube in a view that scrolls and zooms, using a gray buffer or red, green and blue
 * ones fed by a CubeDataThread. Two values fix what is visible: p_scale, the screen pixels per
 * cube pixel, and the scroll bars, which hold the contents position at the middle of the viewport.
 * Zooming and centring move the scroll bars, then tell the buffers, then bring the pixmap up to
 * date. The scale stays at -1 until the first show event fits the cube to the window. Mouse events
 * on the viewport are caught by an event filter and passed on as signals.
 */
#include "CubeViewport.h"

#include <climits>
#include <cmath>

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>

#include "Brick.h"
#include "Camera.h"
#include "Cube.h"
#include "CubeDataThread.h"
#include "Filename.h"
#include "iException.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
#include "SpecialPixel.h"
#include "UniversalGroundMap.h"
#include "ViewportBrickLedger.h"
#include "ViewportBuffer.h"

namespace Orva {

  namespace {
    //! Longest wait, when the viewport ends its own data thread, for answers still in flight.
    const int settleMilliseconds = 30000;
  }


  CubeViewport::CubeViewport(Cube *cube, CubeDataThread *cubeData, QWidget *parent)
    : QAbstractScrollArea(parent), p_bandStretches(nullptr), p_knownStretches(nullptr),
      p_grayBuffer(nullptr), p_redBuffer(nullptr), p_greenBuffer(nullptr),
      p_blueBuffer(nullptr), p_cube(nullptr), p_camera(nullptr), p_projection(nullptr),
      p_groundMap(nullptr), p_progressTimer(nullptr), p_scale(-1.0), p_color(false),
      p_pntBrick(nullptr), p_saveEnabled(false), p_image(nullptr), p_paintPixmap(false),
      p_updatingBuffers(false), p_pixmapPaintRects(nullptr), p_cubeData(nullptr),
      p_cubeId(0), p_thisOwnsCubeData(false) {
    // Both checks come before anything is allocated, so a throw here leaves nothing to free.
    if (cube == nullptr) {
      throw iException::Message(iException::ProgrammerError, "Can not view NULL cube pointer",
                                __FILE__, __LINE__);
    }
    if (!cube->isOpen()) {
      throw iException::Message(iException::ProgrammerError, "Can not view unopened cube",
                                __FILE__, __LINE__);
    }
    p_cube = cube;

    // A thread passed in is shared and is asked for the id it has for this cube. Without one, the
    // view creates its own thread, adds the cube to it and must end it in the destructor.
    if (cubeData) {
      p_cubeId = cubeData->FindCubeId(cube);
      p_cubeData = cubeData;
    }
    else {
      p_cubeData = new CubeDataThread();
      p_thisOwnsCubeData = true;
      p_cubeId = p_cubeData->AddCube(p_cube);
    }

    ViewportBrickLedger::of(p_cubeData)->addListener(this);
    connect(p_cubeData, &CubeDataThread::BrickChanged, this, &CubeViewport::cubeDataChanged);
    connect(this, &CubeViewport::doneWithData, p_cubeData, &CubeDataThread::DoneWithData);
    // Paired with RemoveChangeListener() in the destructor, as is addListener() with
    // removeListener().
    p_cubeData->AddChangeListener();

    // Closing the view deletes it, so it must be created with new, and a plain pointer to it
    // dangles after a close.
    setAttribute(Qt::WA_DeleteOnClose);
    // With both bars always shown, zooming can't make one appear or vanish and so change the
    // viewport's size.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    viewport()->setCursor(QCursor(Qt::CrossCursor));
    viewport()->installEventFilter(this);
    // Qt doesn't clear the viewport before painting, so whatever paints it has to cover all of it.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setFrameShadow(QFrame::Plain);
    setFrameShape(QFrame::NoFrame);
    setAutoFillBackground(false);

    setCaption();

    p_pntBrick = new Brick(4, 1, 1, p_cube->getPixelType());

    // The ground map, camera first; a cube with neither is not an error.
    // A camera of a map-projected cube comes with the cube's own projection.
    try {
      p_groundMap = new UniversalGroundMap(*p_cube, UniversalGroundMap::PreferCamera);
    }
    catch (iException &) {
      iException::Clear();
      p_groundMap = nullptr;
    }
    if (p_groundMap) {
      // The camera and projection are borrowed, not owned: the destructor deletes the ground map
      // and only clears these two pointers.
      p_camera = p_groundMap->GetCamera();
      if (p_camera) {
        if (p_camera->HasProjection()) {
          try {
            p_projection = p_cube->getProjection();
          }
          catch (iException &) {
            iException::Clear();
            p_projection = nullptr;
          }
        }
      }
      else {
        p_projection = p_groundMap->GetProjection();
      }
    }

    p_whatsThisText = QString("<b>Function: </b>Viewport to ") +
                      Filename::ToQt(p_cube->getFilename());
    p_cubeWhatsThisText =
      "<p><b>Cube Dimensions:</b> \
      <blockQuote>Samples = " + QString::number(cubeSamples()) + "<br>" +
      "Lines = " + QString::number(cubeLines()) + "<br>" +
      "Bands = " + QString::number(cubeBands()) + "</blockquote></p>";

    p_grayBuffer = new ViewportBuffer(this, p_cubeData, p_cubeId);
    // Stays disabled until showEvent(), because there is no valid scale to work with before that.
    p_grayBuffer->enable(false);
    p_grayBuffer->setBand(1);

    p_pixmapPaintRects = new QList<QRect>();

    p_progressTimer = new QTimer();
    p_progressTimer->setInterval(250);

    // Each band has a slot that starts as null. The destructor deletes every entry, which is
    // harmless for null ones.
    p_bandStretches = new std::vector<Stretch *>(cubeBands(), nullptr);
    p_knownStretches = new std::vector<Stretch *>(cubeBands(), nullptr);

    connect(p_progressTimer, &QTimer::timeout, this, &CubeViewport::onProgressTimer);
    p_bgColor = Qt::black;
  }


  CubeViewport::~CubeViewport() {
    delete p_pntBrick;
    p_pntBrick = nullptr;
    delete p_groundMap;
    p_groundMap = nullptr;
    p_camera = nullptr;
    p_projection = nullptr;

    // The buffers were built on the data thread, so they go before it does.
    delete p_grayBuffer;
    delete p_redBuffer;
    delete p_greenBuffer;
    delete p_blueBuffer;
    p_grayBuffer = p_redBuffer = p_greenBuffer = p_blueBuffer = nullptr;

    if (p_cubeData) {
      // Disconnecting comes before the wait below, so bricks that arrive meanwhile no longer reach
      // cubeDataChanged() on a view being taken down.
      disconnect(p_cubeData, &CubeDataThread::BrickChanged, this, &CubeViewport::cubeDataChanged);
      ViewportBrickLedger *ledger = ViewportBrickLedger::of(p_cubeData);
      ledger->removeListener(this);
      p_cubeData->RemoveChangeListener();
      // A shared thread is left running for its owner.
      if (p_thisOwnsCubeData) {
        // Every brick still in flight is answered before the thread ends.
        ledger->settle(settleMilliseconds);
        p_cubeData->RemoveCube(p_cubeId);
        delete p_cubeData;
      }
      p_cubeData = nullptr;
    }
    p_cube = nullptr;

    delete p_progressTimer;
    delete p_image;
    delete p_pixmapPaintRects;

    for (Stretch *s : *p_bandStretches) delete s;
    delete p_bandStretches;
    for (Stretch *s : *p_knownStretches) delete s;
    delete p_knownStretches;
  }


  // ---------------------------------------------------------------- BandInfo

  CubeViewport::BandInfo::BandInfo() : band(1), stretch(new Stretch) {
    // By default null and low saturated pixels come out as 0 and high saturated ones as 255, the
    // two ends of the output range.
    stretch->SetNull(0.0);
    stretch->SetLis(0.0);
    stretch->SetLrs(0.0);
    stretch->SetHis(255.0);
    stretch->SetHrs(255.0);
    stretch->SetMinimum(0.0);
    stretch->SetMaximum(255.0);
  }

  // Copies the stretch itself: each BandInfo deletes its own, so a shared pointer would be freed
  // twice.
  CubeViewport::BandInfo::BandInfo(const BandInfo &other)
    : band(other.band), stretch(new Stretch(*other.stretch)) {}

  CubeViewport::BandInfo::~BandInfo() {
    delete stretch;
  }

  CubeViewport::BandInfo &CubeViewport::BandInfo::operator=(BandInfo other) {
    band = other.band;
    // The parameter is already a copy that frees its own stretch on return, so its pointer can't
    // simply be taken. Copying before deleting leaves the old stretch in place if the copy throws.
    Stretch *copy = new Stretch(*other.stretch);
    delete stretch;
    stretch = copy;
    return *this;
  }

  // Returns a copy; changes to it take effect only through setStretch().
  Stretch CubeViewport::BandInfo::getStretch() const {
    return *stretch;
  }

  void CubeViewport::BandInfo::setStretch(const Stretch &newStretch) {
    *stretch = newStretch;
  }


  // ------------------------------------------------------------ basic state

  void CubeViewport::setCube(Cube *cube) {
    // Only the pointer and the caption change. The ground map, the buffers and p_cubeId remain
    // those set up in the constructor.
    p_cube = cube;
    setCaption();
  }

  int CubeViewport::cubeSamples() const { return p_cube->getSampleCount(); }
  int CubeViewport::cubeLines() const { return p_cube->getLineCount(); }
  int CubeViewport::cubeBands() const { return p_cube->getBandCount(); }

  QSize CubeViewport::sizeHint() const {
    return QSize(512, 512);
  }

  // Records whether there are unsaved changes; closeEvent() asks the user only while this is set.
  void CubeViewport::cubeChanged(bool changed) {
    p_saveEnabled = changed;
  }

  double CubeViewport::fitScaleWidth() const {
    return (double) viewport()->width() / (double) cubeSamples();
  }

  double CubeViewport::fitScaleHeight() const {
    return (double) viewport()->height() / (double) cubeLines();
  }

  double CubeViewport::fitScale() const {
    // The smaller ratio lets the whole cube fit. For a 512 by 512 viewport and a cube of 1024
    // samples and 2048 lines the ratios are 0.5 and 0.25, so 0.25 is used.
    return std::min(fitScaleWidth(), fitScaleHeight());
  }


  // ------------------------------------------------------------ coordinates

  void CubeViewport::cubeToContents(double sample, double line, int &x, int &y) const {
    // Adding 0.5 before the cast rounds to the nearest pixel. At scale 0.5, sample 101 gives 50.5
    // + 0.5 = 51; contentsToCube() turns 51 into 102, so a round trip isn't exact.
    x = (int) (sample * p_scale + 0.5);
    y = (int) (line * p_scale + 0.5);
  }

  void CubeViewport::contentsToCube(int x, int y, double &sample, double &line) const {
    sample = x / p_scale;
    line = y / p_scale;
  }

  void CubeViewport::cubeToViewport(double sample, double line, int &x, int &y) const {
    cubeToContents(sample, line, x, y);
    // The contents position equal to the scroll bar value lands in the middle. In a viewport 512
    // wide with the bar at 300, contents 300 gives 256 and contents 310 gives 266.
    x = x - horizontalScrollBar()->value() + viewport()->width() / 2;
    y = y - verticalScrollBar()->value() + viewport()->height() / 2;
  }

  void CubeViewport::viewportToCube(int x, int y, double &sample, double &line) const {
    contentsToCube(x + horizontalScrollBar()->value() - viewport()->width() / 2,
                   y + verticalScrollBar()->value() - viewport()->height() / 2, sample, line);
  }

  // Limits the visible corners to the cube. For 500 samples at scale 1, a viewport 512 wide and
  // the bar at 250, the left edge is 0 + 250 - 256 = -6 and becomes 1, and the right edge is 511 +
  // 250 - 256 = 505 and becomes 500.
  void CubeViewport::getCubeArea(double &startSample, double &endSample,
                                 double &startLine, double &endLine) {
    viewportToCube(0, 0, startSample, startLine);
    if (startSample < 1.0) startSample = 1.0;
    if (startLine < 1.0) startLine = 1.0;
    viewportToCube(viewport()->width() - 1, viewport()->height() - 1, endSample, endLine);
    if (endSample > cubeSamples()) endSample = cubeSamples();
    if (endLine > cubeLines()) endLine = cubeLines();
  }


  // ------------------------------------------------------ scale and scrolling

  void CubeViewport::updateScrollBars(int x, int y) {
    // Blocked signals also serve as a flag: scrollContentsBy() returns at once while they are
    // blocked, so the setValue() calls here don't pan anything. Callers must therefore update the
    // buffers and the pixmap themselves.
    viewport()->blockSignals(true);

    verticalScrollBar()->setValue(1);
    verticalScrollBar()->setMinimum(1);
    // Rounded up so that the last line can reach the middle: 101 lines at scale 0.5 are 50.5
    // pixels and give a maximum of 51.
    verticalScrollBar()->setMaximum((int) (std::ceil(cubeLines() * p_scale) + 0.5));
    verticalScrollBar()->setPageStep(viewport()->height() / 2);

    horizontalScrollBar()->setValue(1);
    horizontalScrollBar()->setMinimum(1);
    horizontalScrollBar()->setMaximum((int) (std::ceil(cubeSamples() * p_scale) + 0.5));
    horizontalScrollBar()->setPageStep(viewport()->width() / 2);

    // Both bars stand at 1 here, so the signal is sent only when the target is somewhere else.
    if (horizontalScrollBar()->value() != x || verticalScrollBar()->value() != y) {
      horizontalScrollBar()->setValue(x);
      verticalScrollBar()->setValue(y);
      emit scaleChanged();
    }

    // Events already posted to the viewport are delivered while its signals are still blocked,
    // before normal scrolling resumes.
    QCoreApplication::sendPostedEvents(viewport(), 0);
    viewport()->blockSignals(false);
  }

  // Changes the scale while keeping the cube position in the middle of the view where it is.
  void CubeViewport::setScale(double scale) {
    if (p_scale == scale) return;

    // At most, one cube pixel fills the longer side of the viewport; at least, the shorter side of
    // the cube covers one screen pixel. A viewport of 800 by 600 on a cube of 1000 by 2000 allows
    // 0.001 to 800. A viewport without a size sets no limits.
    if (viewport()->width() && viewport()->height()) {
      double maxScale = std::max(viewport()->width(), viewport()->height());
      if (scale > maxScale) scale = maxScale;
      double minScale = 1.0 / std::min(cubeSamples(), cubeLines());
      if (scale < minScale) scale = minScale;
    }

    double sample, line;
    // Must be worked out before p_scale changes, since the bar values only have meaning in the old
    // scale.
    contentsToCube(horizontalScrollBar()->value(), verticalScrollBar()->value(), sample, line);

    p_scale = scale;
    // Sets the new ranges first and then returns to the remembered position: a bar at 300 in scale
    // 1 goes to 600 in scale 2.
    updateScrollBars(1, 1);
    int x, y;
    cubeToContents(sample, line, x, y);
    updateScrollBars(x, y);

    // The flag stays up until every buffer has the new scale; the waiting rectangles are painted
    // only after that.
    p_updatingBuffers = true;
    for (ViewportBuffer *b : {p_grayBuffer, p_redBuffer, p_greenBuffer, p_blueBuffer}) {
      if (b) b->scaleChanged();
    }
    p_updatingBuffers = false;

    paintPixmapRects();
    emit scaleChanged();
    setCaption();
    paintPixmap();
    viewport()->repaint();
    emit screenPixelsChanged();
  }

  // Zooms and centres as one step. The plain setScale() stops at the old centre, so buffers,
  // pixmap painting and screen updates are off until center() has reached the final place.
  void CubeViewport::setScale(double scale, double sample, double line) {
    viewport()->setUpdatesEnabled(false);

    bool wasEnabled = false;
    // One buffer speaks for all: the state of the gray one, or else the red one, is given back to
    // each of them below.
    if (p_grayBuffer) wasEnabled = p_grayBuffer->enabled();
    else if (p_redBuffer) wasEnabled = p_redBuffer->enabled();

    for (ViewportBuffer *b : {p_grayBuffer, p_redBuffer, p_greenBuffer, p_blueBuffer}) {
      if (b) b->enable(false);
    }

    // Painting is switched on again only if it was on before, so a call made before the first show
    // leaves it off.
    if (p_paintPixmap) {
      p_paintPixmap = false;
      setScale(scale);
      p_paintPixmap = true;
    }
    else {
      setScale(scale);
    }

    center(sample, line);

    for (ViewportBuffer *b : {p_grayBuffer, p_redBuffer, p_greenBuffer, p_blueBuffer}) {
      if (b) b->enable(wasEnabled);
    }

    paintPixmap();
    viewport()->setUpdatesEnabled(true);
    viewport()->update();
    emit screenPixelsChanged();
  }

  void CubeViewport::setScale(double scale, int x, int y) {
    double sample, line;
    // Read under the old scale; the cube point at (x, y) then ends up in the middle of the view.
    viewportToCube(x, y, sample, line);
    setScale(scale, sample, line);
  }

  void CubeViewport::center(int x, int y) {
    double sample, line;
    viewportToCube(x, y, sample, line);
    center(sample, line);
  }

  void CubeViewport::center(double sample, double line) {
    int x, y;
    cubeToContents(sample, line, x, y);
    x++;
    y++;
    // Old minus new position, taken before updateScrollBars() overwrites the old one. Going from
    // 300 to 310 gives -10: the picture moves left when the view moves right.
    int dx = horizontalScrollBar()->value() - x;
    int dy = verticalScrollBar()->value() - y;

    updateScrollBars(x, y);

    p_updatingBuffers = true;
    for (ViewportBuffer *b : {p_grayBuffer, p_redBuffer, p_greenBuffer, p_blueBuffer}) {
      if (b) b->pan(dx, dy);
    }
    p_updatingBuffers = false;

    paintPixmapRects();
    shiftPixmap(dx, dy);
    emit screenPixelsChanged();
  }

  void CubeViewport::scrollContentsBy(int dx, int dy) {
    if (viewport()->signalsBlocked()) return;

    bool panQueued = false;
    p_updatingBuffers = true;
    for (ViewportBuffer *b : {p_grayBuffer, p_redBuffer, p_greenBuffer, p_blueBuffer}) {
      if (!b) continue;
      b->pan(dx, dy);
      // Asked after the pan, so it tells whether the buffer still has work to do for the new
      // position.
      panQueued |= b->working();
    }
    p_updatingBuffers = false;

    // While a buffer is still working, the existing picture is shifted. Otherwise the whole pixmap
    // is painted again, which makes the waiting rectangles needless.
    if (panQueued) {
      shiftPixmap(dx, dy);
    }
    else {
      p_pixmapPaintRects->clear();
      paintPixmap();
    }

    viewport()->update();
    emit screenPixelsChanged();
  }

  void CubeViewport::scrollBy(int dx, int dy) {
    int h = horizontalScrollBar()->value();
    int v = verticalScrollBar()->value();
    // Cuts the step down to the range of the bars: at position 5 a step of -20 becomes 1 - 5 = -4.
    if (h + dx <= 1) dx = 1 - h;
    else if (h + dx >= horizontalScrollBar()->maximum()) dx = horizontalScrollBar()->maximum() - h;
    if (v + dy <= 1) dy = 1 - v;
    else if (v + dy >= verticalScrollBar()->maximum()) dy = verticalScrollBar()->maximum() - v;

    if (dx == 0 && dy == 0) return;
    updateScrollBars(h + dx, v + dy);
    // Called directly because updateScrollBars() suppresses the usual call. The signs turn round,
    // since the contents move against the scroll bars.
    scrollContentsBy(-dx, -dy);
  }


  // ------------------------------------------------------------ Qt events

  void CubeViewport::resizeEvent(QResizeEvent *) {
    // No painting while the buffers are being resized and the image and pixmap replaced.
    p_paintPixmap = false;

    p_updatingBuffers = true;
    for (ViewportBuffer *b : {p_grayBuffer, p_redBuffer, p_greenBuffer, p_blueBuffer}) {
      if (b) b->resizedViewport();
    }
    p_updatingBuffers = false;
    paintPixmapRects();

    delete p_image;
    p_image = new QImage(viewport()->size(), QImage::Format_RGB32);
    p_pixmap = QPixmap(viewport()->size());

    p_paintPixmap = true;

    // The values stay the same, but the page steps depend on the new size. As the bars describe
    // the middle of the view, the same cube position stays centred.
    updateScrollBars(horizontalScrollBar()->value(), verticalScrollBar()->value());

    p_viewportWhatsThisText =
      "<p><b>Viewport Dimensions:</b> \
      <blockQuote>Samples = " + QString::number(viewport()->width()) + "<br>" +
      "Lines = " + QString::number(viewport()->height()) + "</blockquote></p>";

    paintPixmap();
    viewport()->update();
  }

  void CubeViewport::showEvent(QShowEvent *event) {
    // Still -1 means no scale was ever set. Fitting waits until now because it needs the size of
    // the viewport.
    if (p_scale == -1) {
      setScale(fitScale(), cubeSamples() * 0.5, cubeLines() * 0.5);
    }
    // Comes after the scale is set, so the buffer starts with valid geometry. This runs on the
    // first show, or whenever the buffer was found disabled.
    if (p_grayBuffer && !p_grayBuffer->enabled()) {
      p_grayBuffer->enable(true);
      p_grayBuffer->addStretchAction();
    }
    p_paintPixmap = true;
    paintPixmap();
    QAbstractScrollArea::showEvent(event);
  }

  void CubeViewport::paintEvent(QPaintEvent *) {
  }

  void CubeViewport::keyPressEvent(QKeyEvent *e) {
    switch (e->key()) {
      case Qt::Key_Plus:
        setScale(scale() * 2.0);
        break;
      case Qt::Key_Minus:
        setScale(scale() / 2.0);
        break;
      // The arrow keys move the mouse pointer by one screen pixel rather than scroll the view.
      case Qt::Key_Up:
        moveCursor(0, -1);
        break;
      case Qt::Key_Down:
        moveCursor(0, 1);
        break;
      case Qt::Key_Left:
        moveCursor(-1, 0);
        break;
      case Qt::Key_Right:
        moveCursor(1, 0);
        break;
      default:
        QAbstractScrollArea::keyPressEvent(e);
        return;
    }
    e->accept();
  }

  // Returning true ends the handling of the event, so the scroll area itself never sees these
  // mouse events; other types pass through.
  bool CubeViewport::eventFilter(QObject *o, QEvent *e) {
    if (o != viewport()) return QObject::eventFilter(o, e);

    switch (e->type()) {
      case QEvent::Enter:
        // Without tracking, Qt reports moves only while a button is held down.
        viewport()->setMouseTracking(true);
        emit mouseEnter();
        return true;
      case QEvent::MouseMove: {
        QMouseEvent *m = static_cast<QMouseEvent *>(e);
        emit mouseMove(m->pos());
        // The button and the keyboard modifiers are added into one value, so with Shift held a
        // receiver can't simply compare it with Qt::LeftButton. For a move event button() is
        // Qt::NoButton, which leaves just the modifiers.
        emit mouseMove(m->pos(), (Qt::MouseButton) ((int) m->button() + (int) m->modifiers()));
        return true;
      }
      case QEvent::Leave:
        viewport()->setMouseTracking(false);
        emit mouseLeave();
        return true;
      case QEvent::MouseButtonPress: {
        QMouseEvent *m = static_cast<QMouseEvent *>(e);
        emit mouseButtonPress(m->pos(), (Qt::MouseButton) ((int) m->button() + (int) m->modifiers()));
        return true;
      }
      case QEvent::MouseButtonRelease: {
        QMouseEvent *m = static_cast<QMouseEvent *>(e);
        emit mouseButtonRelease(m->pos(), (Qt::MouseButton) ((int) m->button() + (int) m->modifiers()));
        return true;
      }
      case QEvent::MouseButtonDblClick:
        emit mouseDoubleClick(static_cast<QMouseEvent *>(e)->pos());
        return true;
      default:
        return false;
    }
  }

  /**
   * Asks whether the unsaved changes are saved, discarded or the view kept
   * open; only asks, so that a caller closing several views can ask about
   * each before it closes any.
   */
  CubeViewport::ChangesAnswer CubeViewport::askAboutChanges() {
    QMessageBox box(QMessageBox::Information, "Pixscope",
                    "The document contains unsaved changes\n"
                    "Do you want to save the changes before exiting?",
                    QMessageBox::NoButton, this);
    // One role for all three keeps them in this order on every platform.
    QPushButton *save = box.addButton("&Save", QMessageBox::AcceptRole);
    QPushButton *discard = box.addButton("&Discard", QMessageBox::AcceptRole);
    QPushButton *cancel = box.addButton("Cancel", QMessageBox::AcceptRole);
    box.setDefaultButton(save);
    // Escape and the box's own close button count as Cancel, so dismissing the question keeps the
    // view open.
    box.setEscapeButton(cancel);
    box.exec();
    QAbstractButton *answer = box.clickedButton();
    QAbstractButton *saveButton = save, *discardButton = discard;
    if (answer == saveButton) return SaveChanges;
    if (answer == discardButton) return DiscardChanges;
    return KeepOpen;
  }

  /**
   * Carries out a Save or Discard answer through saveChanges() or
   * discardChanges(); the view then holds nothing more to ask about.
   */
  void CubeViewport::settleChanges(ChangesAnswer answer) {
    // The changes stay marked as unsaved, so the next close asks again.
    if (answer == KeepOpen) return;
    if (answer == SaveChanges) emit saveChanges();
    else emit discardChanges();
    p_saveEnabled = false;
  }

  void CubeViewport::closeEvent(QCloseEvent *event) {
    // A close event starts out accepted, so returning here lets the view close, and closing
    // deletes it.
    if (!p_saveEnabled) return;
    ChangesAnswer answer = askAboutChanges();
    if (answer == KeepOpen) {
      // An ignored close event leaves the window open.
      event->ignore();
      return;
    }
    settleChanges(answer);
    event->accept();
  }


  // ------------------------------------------------------- pointer and progress

  void CubeViewport::changeCursor(QCursor cursor) {
    viewport()->setCursor(cursor);
  }

  QPoint CubeViewport::cursorPosition() const {
    // May be negative or beyond the viewport when the pointer is outside; cursorInside() tests for
    // that.
    return viewport()->mapFromGlobal(QCursor::pos());
  }

  void CubeViewport::setCursorPosition(int x, int y) {
    QCursor::setPos(viewport()->mapToGlobal(QPoint(x, y)));
  }

  bool CubeViewport::cursorInside() const {
    QPoint p = cursorPosition();
    return p.x() >= 0 && p.y() >= 0 && p.x() < viewport()->width() && p.y() < viewport()->height();
  }

  void CubeViewport::moveCursor(int x, int y) {
    QPoint g = QCursor::pos() + QPoint(x, y);
    QPoint p = viewport()->mapFromGlobal(g);
    // A step that would leave the viewport is dropped, so the arrow keys can't push the pointer
    // out of the view.
    if (p.x() < 0 || p.y() < 0 || p.x() >= viewport()->width() || p.y() >= viewport()->height()) {
      return;
    }
    QCursor::setPos(g);
  }

  void CubeViewport::enableProgress() {
    // Calls during a running period do nothing, so progressChanged(0) is sent once for each start
    // of the timer.
    if (!p_progressTimer->isActive()) {
      p_progressTimer->start();
      emit progressChanged(0);
    }
  }

  void CubeViewport::onProgressTimer() {
    double progress = 0.0;
    bool done = false;
    if (p_grayBuffer) {
      progress = p_grayBuffer->currentProgress();
      done = !p_grayBuffer->working();
    }
    // Each colour buffer counts for a third: red at 1.0, green at 0.5 and blue at 0 make 0.5, sent
    // as 50. Red sets done afresh and the other two can only withdraw it, so all three must have
    // finished.
    if (p_redBuffer) {
      progress += p_redBuffer->currentProgress() / 3.0;
      done = !p_redBuffer->working();
    }
    if (p_greenBuffer) {
      progress += p_greenBuffer->currentProgress() / 3.0;
      done = done && !p_greenBuffer->working();
    }
    if (p_blueBuffer) {
      progress += p_blueBuffer->currentProgress() / 3.0;
      done = done && !p_blueBuffer->working();
    }

    if (done) {
      p_progressTimer->stop();
      emit screenPixelsChanged();
      emit progressChanged(100);
    }
    else {
      int percent = (int) (progress * 100);
      // 100 is kept for the finished state, so a full count with work still pending is sent as 99.
      if (percent >= 100) percent = 99;
      emit progressChanged(percent);
    }
  }
}
