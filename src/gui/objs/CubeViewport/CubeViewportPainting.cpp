// The painting, band display, stretches, data refresh and the read-write
// reopening, pixel reads, caption and What's This texts of the cube viewport.
#include "CubeViewport.h"

#include <climits>

#include <QFileInfo>
#include <QPainter>
#include <QScrollBar>

#include "Brick.h"
#include "Camera.h"
#include "Cube.h"
#include "CubeDataThread.h"
#include "Filename.h"
#include "iException.h"
#include "iString.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
#include "ViewportBrickLedger.h"
#include "ViewportBuffer.h"

namespace Orva {

  namespace {
    //! The 8-bit display component of a stretched value: its low 8 bits.
    inline unsigned int component(double mapped) {
      // Adding 0.5 before the truncation rounds positive values to the nearest whole number: 127.6
      // becomes 128.1 and then 128. Nothing is clamped to 0-255, so a stretched value of 256 wraps
      // to 0.
      double v = mapped + 0.5;
      // The test is written as a negated range so that NaN, which fails every comparison, also
      // ends here. Converting NaN or a value outside the int range to int is undefined in C++.
      if (!(v > (double) INT_MIN && v < (double) INT_MAX)) return 0;
      return ((unsigned int) (int) v) & 0xff;
    }

    //! Truncated (value + 0.5).
    inline int half(double value) {
      // For positive values this rounds to the nearest whole number, so 10.4 gives 10 and 10.5
      // gives 11. The cast truncates toward zero, so -0.7 gives 0.
      return (int) (value + 0.5);
    }
  }


  // ---------------------------------------------------------------- painting

  void CubeViewport::paintPixmap() {
    if (p_image == nullptr) return;
    // The corners are inclusive, hence the minus one: a 100 by 50 image is covered by (0, 0) to
    // (99, 49).
    paintPixmap(QRect(QPoint(0, 0), QPoint(p_image->width() - 1, p_image->height() - 1)));
  }

  void CubeViewport::paintPixmapRects() {
    // The list is copied and emptied before any painting, because paintPixmap appends to the same
    // list while p_updatingBuffers is set. Looping over the member itself could then change it
    // during the iteration.
    QList<QRect> rects = *p_pixmapPaintRects;
    p_pixmapPaintRects->clear();
    for (const QRect &rect : rects) paintPixmap(rect);
  }

  // Called with the viewport rectangle that a buffer has new data for. The pixmap is painted on
  // every call, but the widget is repainted only when no buffer is still working. In colour mode
  // the first buffers to finish therefore leave background in the pixmap, and the last one brings
  // the picture to the screen.
  void CubeViewport::bufferUpdated(QRect rect) {
    paintPixmap(rect);
    for (ViewportBuffer *b : {p_grayBuffer, p_redBuffer, p_greenBuffer, p_blueBuffer}) {
      if (b && b->working()) return;
    }
    viewport()->repaint(rect);
  }

  /**
   * Renders a viewport rectangle (inclusive corners) from the buffers into
   * the image and copies it into the pixmap; deferred while the buffers are
   * being updated.
   */
  void CubeViewport::paintPixmap(QRect rect) {
    // With p_paintPixmap off the request is dropped, not queued, so nothing is replayed later. The
    // queue below serves only the time during which the buffers are being updated.
    if (!p_paintPixmap) return;
    if (p_updatingBuffers) {
      p_pixmapPaintRects->push_back(rect);
      return;
    }
    if (p_pixmap.isNull()) return;

    QPainter painter(&p_pixmap);
    // The whole rectangle is filled first, so the parts that no buffer covers, such as the area
    // beyond the cube's edge, show the background.
    painter.fillRect(rect, QBrush(p_bgColor, Qt::SolidPattern));

    // These corners make an empty rectangle. It stays empty when no buffer is enabled or one is
    // loading, and the copy into the pixmap at the end is then skipped.
    QRect area(QPoint(0, 0), QPoint(-1, -1));
    // A displayed buffer that is still loading leaves the rectangle as
    // background and the What's This text as it was.
    bool loading = false;
    try {
      if (p_grayBuffer && p_grayBuffer->enabled()) {
        loading = p_grayBuffer->working();
        if (!loading) {
          QRect held = p_grayBuffer->bufferXYRect();
          area = held.intersected(rect);
          // The gray value goes through all three colour stretches, not through that of p_gray.
          // The picture comes out gray because stretchGray gives the same stretch to all of them.
          // The copies are taken once here, outside the pixel loops.
          Stretch red = p_red.getStretch();
          Stretch green = p_green.getStretch();
          Stretch blue = p_blue.getStretch();
          for (int y = area.top(); !area.isEmpty() && y <= area.bottom(); y++) {
            const std::vector<double> &line = p_grayBuffer->getLine(y - held.top());
            if (line.empty()) break;
            if (y >= p_image->height()) {
              throw iException::Message(iException::ProgrammerError, "y too big", __FILE__, __LINE__);
            }
            // Writing QRgb values straight into the scan line requires p_image to have a 32-bit
            // pixel format.
            QRgb *row = (QRgb *) p_image->scanLine(y);
            for (int x = area.left(); x <= area.right(); x++) {
              int bufferX = x - held.left();
              if (bufferX >= (int) line.size()) break;
              if (bufferX < 0) {
                throw iException::Message(iException::ProgrammerError, "bufferX < 0", __FILE__, __LINE__);
              }
              if (x >= p_image->width()) {
                throw iException::Message(iException::ProgrammerError, "x too big", __FILE__, __LINE__);
              }
              double v = line[bufferX];
              row[x] = qRgb(component(red.Map(v)), component(green.Map(v)), component(blue.Map(v)));
            }
          }
        }
      }
      else if (p_redBuffer && p_redBuffer->enabled()) {
        // Testing the red buffer is enough to use all three: viewRGB creates the missing ones
        // together and viewGray deletes them together. One pixel needs a value from each, so a
        // single loading buffer holds back the whole rectangle.
        loading = p_redBuffer->working() || p_greenBuffer->working() || p_blueBuffer->working();
        if (!loading) {
          QRect redRect = p_redBuffer->bufferXYRect();
          QRect greenRect = p_greenBuffer->bufferXYRect();
          QRect blueRect = p_blueBuffer->bufferXYRect();
          // The same line index and the red rectangle's area are used for all three buffers, so
          // their top left corners must agree. Otherwise the colours of one pixel would come from
          // different places in the cube.
          if (redRect.top() != greenRect.top() || redRect.top() != blueRect.top() ||
              redRect.left() != greenRect.left() || redRect.left() != blueRect.left()) {
            throw iException::Message(iException::ProgrammerError, "Buffer rects mismatched",
                                      __FILE__, __LINE__);
          }
          area = redRect.intersected(rect);
          Stretch red = p_red.getStretch();
          Stretch green = p_green.getStretch();
          Stretch blue = p_blue.getStretch();
          for (int y = area.top(); !area.isEmpty() && y <= area.bottom(); y++) {
            int i = y - redRect.top();
            const std::vector<double> &r = p_redBuffer->getLine(i);
            const std::vector<double> &g = p_greenBuffer->getLine(i);
            const std::vector<double> &b = p_blueBuffer->getLine(i);
            if ((int) r.size() < area.width() || (int) g.size() < area.width() ||
                (int) b.size() < area.width()) {
              throw iException::Message(iException::ProgrammerError, "Empty buffer line",
                                        __FILE__, __LINE__);
            }
            QRgb *row = (QRgb *) p_image->scanLine(y);
            for (int x = area.left(); x <= area.right(); x++) {
              row[x] = qRgb(component(red.Map(r[x - redRect.left()])),
                            component(green.Map(g[x - greenRect.left()])),
                            component(blue.Map(b[x - blueRect.left()])));
            }
          }
        }
      }
    }
    catch (iException &) {
      painter.end();
      throw;
    }

    if (!area.isEmpty()) {
      painter.drawImage(area.topLeft(), *p_image, area);
    }
    painter.end();
    if (!loading) updateWhatsThis();
  }

  //! Moves the picture by (dx, dy) and renders the exposed strips.
  void CubeViewport::shiftPixmap(int dx, int dy) {
    if (!p_paintPixmap || p_pixmap.isNull()) return;

    // A positive shift draws the old picture further in, a negative one cuts off its start. With
    // dx = 5 the source starts at 0 and is drawn at 5; with dx = -5 it starts at 5 and is drawn at
    // 0.
    int drawX = dx >= 0 ? dx : 0;
    int fromX = dx >= 0 ? 0 : -dx;
    int drawY = dy >= 0 ? dy : 0;
    int fromY = dy >= 0 ? 0 : -dy;
    int width = p_pixmap.width();
    int height = p_pixmap.height();

    // The fill below wipes the pixmap, so the old picture has to be kept in a copy to be drawn
    // back at its new place.
    QPixmap copy = p_pixmap.copy();
    QPainter painter(&p_pixmap);
    painter.fillRect(QRect(0, 0, width, height), QBrush(p_bgColor, Qt::SolidPattern));
    painter.drawPixmap(QPoint(drawX, drawY), copy,
                       QRect(fromX, fromY, width - fromX + 1, height - fromY + 1));
    painter.end();

    // The strips are rendered from the buffers at their present positions, so the buffers should
    // be moved before this is called. With dx = 5 columns 0 to 5 are rendered, one more than was
    // exposed. Corners running past the pixmap do no harm, as paintPixmap intersects the strip
    // with the buffer's area.
    if (dx > 0) paintPixmap(QRect(QPoint(0, 0), QPoint(dx, height)));
    else if (dx < 0) paintPixmap(QRect(QPoint(width + dx, 0), QPoint(width, height)));
    if (dy > 0) paintPixmap(QRect(QPoint(0, 0), QPoint(width, dy)));
    else if (dy < 0) paintPixmap(QRect(QPoint(0, height + dy), QPoint(width, height)));

    viewport()->update();
  }


  // ------------------------------------------------------------ display mode

  void CubeViewport::checkBand(int band) const {
    // Bands are 1-based, while the stretch lists are indexed with band - 1. The callers check
    // before they change any member, so a rejected band leaves the display as it was.
    if (band < 1 || band > cubeBands()) {
      throw iException::Message(iException::ProgrammerError,
                                "Band [" + iString(band) + "] is not a band of the cube (1 to " +
                                iString(cubeBands()) + ")", __FILE__, __LINE__);
    }
  }

  void CubeViewport::viewGray(int band) {
    checkBand(band);
    p_gray.band = band;
    p_color = false;
    setCaption();

    if (!p_grayBuffer) p_grayBuffer = new ViewportBuffer(this, p_cubeData, p_cubeId);
    // The pointers must be null after the deletion, because painting, refreshing and the What's
    // This texts go by which buffers exist.
    delete p_redBuffer;
    delete p_greenBuffer;
    delete p_blueBuffer;
    p_redBuffer = p_greenBuffer = p_blueBuffer = nullptr;

    if (p_grayBuffer->getBand() != band) {
      int oldBand = p_grayBuffer->getBand();
      // p_gray.band already names the new band here, but the stretch in p_gray is still that of
      // the old one, so it is stored under the buffer's band. Going from band 3 to band 5 saves it
      // in entry 2 and then looks up entry 4.
      if (oldBand >= 1) {
        delete (*p_bandStretches)[oldBand - 1];
        (*p_bandStretches)[oldBand - 1] = new Stretch(p_gray.getStretch());
      }
      p_grayBuffer->setBand(band);
      p_gray.band = band;
      // A remembered stretch is applied at once. Without one, the buffer is given a stretch
      // action, which leads to restretch computing a new stretch for the band.
      if ((*p_bandStretches)[band - 1]) {
        stretchGray(Stretch(*(*p_bandStretches)[band - 1]));
      }
      else {
        p_grayBuffer->addStretchAction();
      }
    }

    if (p_camera) p_camera->SetBand(band);
    viewport()->repaint();
  }

  //! Gives a colour buffer its new band, remembering the stretch of the old one.
  void CubeViewport::placeBand(ViewportBuffer *buffer, BandInfo &info, int band) {
    // A colour that keeps its band keeps its stretch and its buffer contents. Going from bands 1,
    // 2, 3 to 1, 4, 3 touches only green.
    if (buffer->getBand() == band) return;
    int oldBand = buffer->getBand();
    if (oldBand >= 1) {
      delete (*p_bandStretches)[oldBand - 1];
      (*p_bandStretches)[oldBand - 1] = new Stretch(info.getStretch());
    }
    buffer->setBand(band);
    info.band = band;
    // The stretch is set directly and not through applyStretch, so nothing is painted here and the
    // band's known global stretch is not recorded.
    if ((*p_bandStretches)[band - 1]) info.setStretch(*(*p_bandStretches)[band - 1]);
    else buffer->addStretchAction();
  }

  void CubeViewport::viewRGB(int redBand, int greenBand, int blueBand) {
    // All three bands are checked before the first one is stored, so a bad blue band cannot leave
    // red and green already changed.
    checkBand(redBand);
    checkBand(greenBand);
    checkBand(blueBand);
    p_red.band = redBand;
    p_green.band = greenBand;
    p_blue.band = blueBand;
    p_color = true;
    setCaption();

    if (!p_redBuffer) p_redBuffer = new ViewportBuffer(this, p_cubeData, p_cubeId);
    if (!p_greenBuffer) p_greenBuffer = new ViewportBuffer(this, p_cubeData, p_cubeId);
    if (!p_blueBuffer) p_blueBuffer = new ViewportBuffer(this, p_cubeData, p_cubeId);

    placeBand(p_redBuffer, p_red, redBand);
    placeBand(p_greenBuffer, p_green, greenBand);
    placeBand(p_blueBuffer, p_blue, blueBand);

    // The gray buffer has to go for the colour picture to appear, since paintPixmap and the What's
    // This texts look at the gray buffer first.
    delete p_grayBuffer;
    p_grayBuffer = nullptr;

    // The camera takes a single band, and in colour mode it gets the red one.
    if (p_camera) p_camera->SetBand(redBand);
  }


  // ---------------------------------------------------------------- stretches

  Stretch CubeViewport::grayStretch() const { return p_gray.getStretch(); }
  Stretch CubeViewport::redStretch() const { return p_red.getStretch(); }
  Stretch CubeViewport::greenStretch() const { return p_green.getStretch(); }
  Stretch CubeViewport::blueStretch() const { return p_blue.getStretch(); }

  //! Remembers the stretch as the band's known global one when it has none yet.
  void CubeViewport::applyStretch(BandInfo &info, const Stretch &stretch) {
    info.setStretch(stretch);
    // This is a reference to the list entry, so the assignment below stores into the list. Only
    // the first stretch applied to a band is kept as known; later ones change the display but not
    // this entry, until forgetKnownStretches or setKnownStretch replaces it.
    Stretch *&known = (*p_knownStretches)[info.band - 1];
    if (!known) known = new Stretch(info.getStretch());
    paintPixmap();
    viewport()->update();
  }

  void CubeViewport::stretchGray(const Stretch &stretch) {
    // All four slots get the stretch because the gray picture is drawn through the red, green and
    // blue ones. Colour stretches that were set before are overwritten by this.
    p_gray.setStretch(stretch);
    p_red.setStretch(stretch);
    p_green.setStretch(stretch);
    p_blue.setStretch(stretch);
    Stretch *&known = (*p_knownStretches)[p_gray.band - 1];
    if (!known) known = new Stretch(p_gray.getStretch());
    paintPixmap();
    viewport()->update();
  }

  void CubeViewport::stretchRed(const Stretch &stretch) { applyStretch(p_red, stretch); }
  void CubeViewport::stretchGreen(const Stretch &stretch) { applyStretch(p_green, stretch); }
  void CubeViewport::stretchBlue(const Stretch &stretch) { applyStretch(p_blue, stretch); }

  namespace {
    //! A stretch with the default outputs and the pairs of the text.
    Stretch parsed(const QString &text) {
      Stretch stretch;
      // The text is parsed into a new stretch before anything is applied, so an error thrown by
      // Parse leaves the displayed stretch unchanged.
      stretch.Parse(text.toLatin1().toStdString());
      return stretch;
    }
  }

  void CubeViewport::stretchGray(const QString &string) { stretchGray(parsed(string)); }
  void CubeViewport::stretchRed(const QString &string) { stretchRed(parsed(string)); }
  void CubeViewport::stretchGreen(const QString &string) { stretchGreen(parsed(string)); }
  void CubeViewport::stretchBlue(const QString &string) { stretchBlue(parsed(string)); }

  void CubeViewport::stretchKnownGlobal() {
    if (p_color) {
      // A colour whose band has no known stretch keeps the one it has. Applying a known stretch
      // does not alter the stored entry, since applyStretch fills only empty ones.
      if (Stretch *s = (*p_knownStretches)[p_red.band - 1]) stretchRed(Stretch(*s));
      if (Stretch *s = (*p_knownStretches)[p_green.band - 1]) stretchGreen(Stretch(*s));
      if (Stretch *s = (*p_knownStretches)[p_blue.band - 1]) stretchBlue(Stretch(*s));
    }
    else if (Stretch *s = (*p_knownStretches)[p_gray.band - 1]) {
      stretchGray(Stretch(*s));
    }
  }

  //! Drops the known global stretch of every cube band.
  void CubeViewport::forgetKnownStretches() {
    // The entries stay in the list as null, one per band. The next stretch applied to a band then
    // becomes its known one.
    for (Stretch *&s : *p_knownStretches) {
      delete s;
      s = nullptr;
    }
  }

  //! Makes a copy of the stretch the known global stretch of a cube band (1-based).
  void CubeViewport::setKnownStretch(int band, const Stretch &stretch) {
    // Unlike checkBand, a band outside the list is ignored without an error.
    if (band < 1 || band > (int) p_knownStretches->size()) return;
    Stretch *&s = (*p_knownStretches)[band - 1];
    // The old entry is deleted before the copy is made, so the argument must not refer to that
    // same entry.
    delete s;
    s = new Stretch(stretch);
  }

  // The stretch is taken by value, so a caller may pass one of the list's own entries although
  // each is deleted in the loop. The displayed stretches do not change; a band picks up its entry
  // when it is next switched to.
  void CubeViewport::setAllBandStretches(Stretch stretch) {
    for (Stretch *&s : *p_bandStretches) {
      delete s;
      s = new Stretch(stretch);
    }
  }

  void CubeViewport::forgetStretches() {
    // With its entry null, a band that is switched to gets a stretch action instead of a
    // remembered stretch.
    for (Stretch *&s : *p_bandStretches) {
      delete s;
      s = nullptr;
    }
  }


  // ------------------------------------------------------------- data refresh

  //! The viewport rectangle between two cube corners, clamped to the viewport.
  QRect CubeViewport::viewportRectOf(double startSample, double startLine, double endSample,
                                     double endLine) const {
    int x1, y1, x2, y2;
    cubeToViewport(startSample, startLine, x1, y1);
    cubeToViewport(endSample, endLine, x2, y2);
    // In a viewport 400 pixels wide, corners at -20 and 500 become 0 and 400. An area wholly to
    // the left, ending at -5, becomes 0 to -5, which is an invalid rectangle and not a visible
    // one.
    if (x1 < 0) x1 = 0;
    if (y1 < 0) y1 = 0;
    if (x2 > viewport()->width()) x2 = viewport()->width();
    if (y2 > viewport()->height()) y2 = viewport()->height();
    return QRect(QPoint(x1, y1), QPoint(x2, y2));
  }

  void CubeViewport::refreshBuffers(QRect rect, const Brick *brick) {
    // While this flag is set, paintPixmap only queues its rectangles. Otherwise a colour picture
    // could be painted with one buffer already refreshed and the others still holding old values.
    p_updatingBuffers = true;
    try {
      for (ViewportBuffer *b : {p_grayBuffer, p_redBuffer, p_greenBuffer, p_blueBuffer}) {
        if (!b) continue;
        if (brick) b->fillBuffer(rect, brick);
        else b->fillBuffer(rect);
      }
      // A brick is copied in at once and no buffer reports it: its area is
      // painted here, with the rectangles the buffers recorded.
      if (brick) paintPixmap(rect);
    }
    catch (iException &) {
      // The flag must be cleared on failure too, or every later paintPixmap would only add to the
      // queue and the picture would stop changing.
      p_updatingBuffers = false;
      throw;
    }
    // The flag has to be off before the queue is replayed, or paintPixmapRects would put the same
    // rectangles straight back into it.
    p_updatingBuffers = false;
    paintPixmapRects();
    if (brick) viewport()->update();
  }

  void CubeViewport::cubeDataChanged(int cubeId, const Brick *brick) {
    // This is reported for every brick that arrives, also for those of other cubes, and before any
    // step that can throw.
    if (p_cubeData) ViewportBrickLedger::of(p_cubeData)->noticeHandled(this, brick);
    try {
      if (cubeId == p_cubeId) {
        // From the outer edge of the brick's first pixel, so that no part of
        // it keeps the old values.
        double ss = std::max(0.5, brick->Sample(0) - 0.5);
        double sl = std::max(0.5, brick->Line(0) - 0.5);
        // The end is one past the last pixel, limited to the cube's outer edge. A brick of 10
        // samples starting at sample 11 ends at 21, but in a cube of 15 samples it ends at 15.5.
        double es = std::min(cubeSamples() + 0.5, (double) (brick->Sample(0) + brick->SampleDimension()));
        double el = std::min(cubeLines() + 0.5, (double) (brick->Line(0) + brick->LineDimension()));
        refreshBuffers(viewportRectOf(ss, sl, es, el), brick);
      }
    }
    catch (iException &) {
      // The signal goes out once for each brick, whether it was used, belonged to another cube or
      // caused an error. The error is passed on only after that.
      emit doneWithData(cubeId, brick);
      throw;
    }
    emit doneWithData(cubeId, brick);
  }

  void CubeViewport::cubeContentsChanged(QRect rect) {
    // The changed rectangle is in cube pixels with inclusive ends, and it is widened by one pixel
    // on each side. In a cube of 100 samples, 2 to 99 becomes 1 to 100, while 1 to 100 becomes 0.5
    // to 100.5, the cube's outer edges.
    double ss = rect.left() - 1;
    double sl = rect.top() - 1;
    double es = rect.right() + 1;
    double el = rect.bottom() + 1;
    if (ss < 1) ss = 0.5;
    if (sl < 1) sl = 0.5;
    if (es > cubeSamples()) es = cubeSamples() + 0.5;
    if (el > cubeLines()) el = cubeLines() + 0.5;
    refreshBuffers(viewportRectOf(ss, sl, es, el), nullptr);
  }

  //! Rereads from the cube what every enabled buffer holds; the rest fill themselves.
  void CubeViewport::refillBuffers() {
    p_updatingBuffers = true;
    try {
      for (ViewportBuffer *b : {p_grayBuffer, p_redBuffer, p_greenBuffer, p_blueBuffer}) {
        if (!b || !b->enabled()) continue;
        // Each buffer is refilled over the rectangle it holds now, so its position does not
        // change. A buffer holding an invalid rectangle has nothing to reread.
        QRect held = b->bufferXYRect();
        if (held.isValid()) b->fillBuffer(held);
      }
    }
    catch (iException &) {
      p_updatingBuffers = false;
      throw;
    }
    p_updatingBuffers = false;
    paintPixmapRects();
  }

  /**
   * Reopens the viewed cube read-write, as a save and a first edit do. The
   * data thread is held meanwhile, so that no brick is read from the cube
   * while its handler is replaced, and the buffers then reread what they
   * show. When the file cannot be opened read-write after the cube was
   * closed, the cube is opened again as it was, so the viewport keeps its
   * cube, and the error is passed on.
   */
  void CubeViewport::reopenReadWrite() {
    // The name and access are taken while the cube is still open, because they are needed to open
    // it again if reopen fails after closing it.
    iString name = p_cube->getFilename();
    iString access = p_cube->isReadOnly() ? "r" : "rw";
    p_cubeData->RunWhileHeld([&] {
      try {
        p_cube->reopen("rw");
      }
      catch (iException &) {
        // A reopen that failed before closing the cube leaves it usable, so only the error is
        // passed on.
        if (!p_cube->isOpen()) {
          try {
            p_cube->open(name, access);
          }
          catch (iException &) {
          }
        }
        // An error from the second open is swallowed above, so what is rethrown here is the
        // original one from the reopen.
        throw;
      }
    });
    // The buffers reread only after the data thread has been released, and only when the reopen
    // succeeded.
    refillBuffers();
  }


  // ------------------------------------------------------------- pixel reads

  double CubeViewport::readPixel(int band, int sample, int line) {
    // The value comes straight from the cube and not from a buffer, so it is unstretched and the
    // pixel need not be visible. The one brick is shared by all four pixel methods and is
    // repositioned on each call.
    p_pntBrick->SetBasePosition(sample, line, band);
    p_cube->read(*p_pntBrick);
    return (*p_pntBrick)[0];
  }

  double CubeViewport::grayPixel(int sample, int line) { return readPixel(p_gray.band, sample, line); }
  double CubeViewport::redPixel(int sample, int line) { return readPixel(p_red.band, sample, line); }
  double CubeViewport::greenPixel(int sample, int line) { return readPixel(p_green.band, sample, line); }
  double CubeViewport::bluePixel(int sample, int line) { return readPixel(p_blue.band, sample, line); }


  // ------------------------------------------------------ caption and texts

  QString CubeViewport::bandText(int band) {
    return QString::number(band);
  }

  void CubeViewport::setCaption() {
    QString caption = QFileInfo(Filename::ToQt(p_cube->getFilename())).fileName();
    caption += " @ ";
    // Six significant digits are shown: a scale of 0.5 gives 50 and one third gives 33.3333.
    caption += QString::number(p_scale * 100, 'g', 6);
    caption += "% ";
    if (p_color) {
      caption += "(RGB = " + bandText(p_red.band) + "," + bandText(p_green.band) + "," +
                 bandText(p_blue.band) + ")";
    }
    else {
      caption += "(Gray = " + bandText(p_gray.band) + ")";
    }
    // The star marks unsaved changes, so the caption has to be set again whenever p_saveEnabled
    // changes.
    if (p_saveEnabled) caption += "*";

    // Without a parent the viewport is its own window and carries the caption itself.
    if (parentWidget()) {
      parentWidget()->setWindowTitle(caption);
    }
    else {
      setWindowTitle(caption);
    }
    emit windowTitleChanged();
  }

  void CubeViewport::getBandFilterName(PvlKeyword &keyword) {
    PvlObject &cubeObject = p_cube->getLabel()->FindObject("OrvaCube");
    if (cubeObject.HasGroup("BandBin")) {
      PvlGroup &bandBin = cubeObject.FindGroup("BandBin");
      // Without the group or the keyword the argument is left untouched. The callers pass a new
      // keyword, whose size of 0 then means that there are no filter names.
      if (bandBin.HasKeyword("FilterName")) keyword = bandBin["FilterName"];
    }
  }

  void CubeViewport::updateWhatsThis() {
    double ss, es, sl, el;
    getCubeArea(ss, es, sl, el);
    PvlKeyword filters;
    getBandFilterName(filters);
    int n = filters.Size();

    QString bands;
    // The buffers decide between gray and colour here, not p_color, and the band numbers are taken
    // from them as well.
    if (p_grayBuffer) {
      int b = p_grayBuffer->getBand();
      bands = "Band(Gray)&nbsp;Virtual = " + QString::number(b) + " " +
              "Physical = " + QString::number(p_cube->getPhysicalBand(b));
      // The label may list fewer names than the cube has bands. With 3 names, band 5 gets no
      // FilterName line and filters[4] is not read.
      if (n != 0 && n >= b) {
        bands += "<br>FilterName = " + QString::fromStdString(filters[b - 1]);
      }
    }
    else if (p_redBuffer) {
      int r = p_redBuffer->getBand();
      int g = p_greenBuffer->getBand();
      int bl = p_blueBuffer->getBand();
      bands = "Bands(RGB)&nbsp;Virtual  = " + QString::number(r) + ", " + QString::number(g) +
              ", " + QString::number(bl) + " " + "Physical = " +
              QString::number(p_cube->getPhysicalBand(r)) + ", " +
              QString::number(p_cube->getPhysicalBand(g)) + ", " +
              QString::number(p_cube->getPhysicalBand(bl));
      if (n != 0) {
        QStringList names;
        for (int b : {r, g, bl}) {
          // A missing name is replaced so that the list stays in step with the three bands: bands
          // 1, 5, 2 with 3 names give the first name, None and the second name.
          names << (n < b ? QString("None") : QString::fromStdString(filters[b - 1]));
        }
        bands += "<br>FilterName = " + names.join(", ");
      }
    }

    // The backslashes continue the string literal onto the next line, so nothing may follow them.
    // The indentation becomes part of the text, where HTML collapses it.
    QString area = "<p><b>Visible Cube Area:</b><blockQuote> \
      Samples = " + QString::number(half(ss)) + "-" + QString::number(half(es)) + "<br> \
      Lines = " + QString::number(half(sl)) + "-" + QString::number(half(el)) + "<br> " +
      bands + "</blockQuote></p>";

    viewport()->setWhatsThis(p_whatsThisText + area + p_cubeWhatsThisText +
                             p_viewportWhatsThisText);
  }

  // Adds one WhatsThis object to the caller's Pvl, holding the cube and viewport dimensions and a
  // CubeArea object with the visible range and the displayed bands. The band rules follow
  // updateWhatsThis, so a change to one usually belongs in the other.
  void CubeViewport::getAllWhatsThisInfo(Pvl &pvl) {
    PvlObject whatsThis("WhatsThis");
    whatsThis.AddKeyword(PvlKeyword("Cube", p_cube->getFilename()));

    PvlGroup cubeGroup("CubeDimensions");
    cubeGroup.AddKeyword(PvlKeyword("Samples", iString(cubeSamples())));
    cubeGroup.AddKeyword(PvlKeyword("Lines", iString(cubeLines())));
    cubeGroup.AddKeyword(PvlKeyword("Bands", iString(cubeBands())));
    whatsThis.AddGroup(cubeGroup);

    PvlGroup viewportGroup("ViewportDimensions");
    viewportGroup.AddKeyword(PvlKeyword("Samples", iString(viewport()->width())));
    viewportGroup.AddKeyword(PvlKeyword("Lines", iString(viewport()->height())));
    whatsThis.AddGroup(viewportGroup);

    double ss, es, sl, el;
    getCubeArea(ss, es, sl, el);
    PvlObject area("CubeArea");
    area.AddKeyword(PvlKeyword("StartSample", iString(half(ss))));
    area.AddKeyword(PvlKeyword("EndSample", iString(half(es))));
    area.AddKeyword(PvlKeyword("StartLine", iString(half(sl))));
    area.AddKeyword(PvlKeyword("EndLine", iString(half(el))));

    PvlKeyword filters;
    getBandFilterName(filters);
    int n = filters.Size();

    PvlGroup bandsGroup("Bands");
    PvlKeyword virtualBands("Virtual");
    PvlKeyword physicalBands("Physical");
    PvlKeyword filterNames("FilterName");
    if (p_grayBuffer) {
      int b = p_grayBuffer->getBand();
      bandsGroup.AddKeyword(PvlKeyword("Color", "Gray"));
      virtualBands.AddValue(iString(b));
      physicalBands.AddValue(iString(p_cube->getPhysicalBand(b)));
      if (n != 0 && n >= b) filterNames.AddValue(filters[b - 1]);
    }
    else if (p_redBuffer) {
      bandsGroup.AddKeyword(PvlKeyword("Color", "RGB"));
      for (ViewportBuffer *buffer : {p_redBuffer, p_greenBuffer, p_blueBuffer}) {
        int b = buffer->getBand();
        virtualBands.AddValue(iString(b));
        physicalBands.AddValue(iString(p_cube->getPhysicalBand(b)));
        // Colour mode puts in None so that the names line up with the three bands, while the gray
        // branch leaves a missing name out.
        if (n != 0) filterNames.AddValue(n < b ? iString("None") : filters[b - 1]);
      }
    }
    bandsGroup.AddKeyword(virtualBands);
    bandsGroup.AddKeyword(physicalBands);
    // The keyword is added only when it has a value, so a cube without filter names gets no empty
    // FilterName entry.
    if (filterNames.Size() > 0) bandsGroup.AddKeyword(filterNames);
    area.AddGroup(bandsGroup);
    whatsThis.AddObject(area);
    pvl.AddObject(whatsThis);
  }
}
