/*
 * Holds the cube values behind the visible part of a viewport, one row of doubles per viewport
 * row, and keeps them in step as the view pans, zooms or changes size. A geometry change first
 * saves the old rectangles and takes the new ones in updateBoundingRects(), then queues actions:
 * transforms that shift or resize the rows, fills that read cube lines, and stretches.
 * doQueuedActions() runs them in order but halts at a fill, which lasts until its answers have
 * come in through DataReady(); that slot stores each line, asks for further ones and restarts the
 * queue after the last. When too little of the old data would survive, reinitialize() drops the
 * rows and reads the visible part again. Requests and answers are also entered in the brick
 * ledger, so that bricks meant for a destroyed buffer still go back to the data thread.
 */
#include "ViewportBuffer.h"

#include <cmath>

#include <QScrollBar>

#include "Brick.h"
#include "CubeDataThread.h"
#include "CubeViewport.h"
#include "iException.h"
#include "iString.h"
#include "SpecialPixel.h"
#include "ViewportBrickLedger.h"

namespace Orva {

  namespace {
    //! Half up, then toward zero: the buffer's rounding of cube positions.
    int rounded(double value) {
      // The cast cuts toward zero, so 2.5 gives 3 and 2.4 gives 2, but -1.2 gives 0 because -0.7
      // is cut to 0. Brick positions and requests must share this one rounding, or a row would be
      // matched with the wrong cube line.
      return (int) (value + 0.5);
    }

    //! Half away from zero.
    int roundedAway(double value) {
      // Moves of equal size in opposite directions give shifts of equal size: 2.5 becomes 3 and
      // -2.5 becomes -3.
      return (int) (value > 0 ? value + 0.5 : value - 0.5);
    }

    //! Whether a transform waits in the queue.
    bool transformQueued(const QList<ViewportBufferAction *> &actions) {
      for (ViewportBufferAction *action : actions) {
        if (action->getActionType() == ViewportBufferAction::Transform) return true;
      }
      return false;
    }
  }


  ViewportBuffer::ViewportBuffer(CubeViewport *viewport, CubeDataThread *cubeData, int cubeId)
    : QObject(nullptr), p_viewport(viewport), p_cubeId(cubeId), p_dataThread(cubeData),
      p_band(-1), p_enabled(true), p_bufferInitialized(false), p_XYBoundingRect(0, 0, 0, 0),
      p_oldXYBoundingRect(0, 0, 0, 0), p_initialStretchDone(false), p_requestedFillArea(0.0),
      p_bricksOrdered(true) {
    // QRect counts both edges (width is right - left + 1), so a lower right corner of (-1, -1)
    // means width and height 0: nothing is visible yet.
    p_XYBoundingRect = QRect(QPoint(0, 0), QPoint(-1, -1));
    p_oldXYBoundingRect = p_XYBoundingRect;
    p_viewportHeight = p_viewport->viewport()->height();
    p_oldViewportHeight = p_viewportHeight;
    p_vertScrollBarPos = p_viewport->verticalScrollBar()->value();
    p_oldVertScrollBarPos = p_vertScrollBarPos;

    // Makes the ledger, if the thread has none yet, before any request goes out, so that its
    // direct connection to ReadReady is in place when the first answer is emitted.
    ViewportBrickLedger::of(p_dataThread);
    connect(this, &ViewportBuffer::ReadCube, p_dataThread, &CubeDataThread::ReadCube);
    connect(p_dataThread, &CubeDataThread::ReadReady, this, &ViewportBuffer::DataReady);
    connect(this, &ViewportBuffer::DoneWithData, p_dataThread, &CubeDataThread::DoneWithData);
  }


  ViewportBuffer::~ViewportBuffer() {
    // The signals are cut before abandon() runs; from then on the ledger alone answers for this
    // buffer's bricks, both those already sent and those still to come.
    if (p_dataThread) {
      disconnect(this, &ViewportBuffer::ReadCube, p_dataThread, &CubeDataThread::ReadCube);
      disconnect(p_dataThread, &CubeDataThread::ReadReady, this, &ViewportBuffer::DataReady);
      disconnect(this, &ViewportBuffer::DoneWithData, p_dataThread, &CubeDataThread::DoneWithData);
      // Bricks sent to this buffer and not yet handled are handed back for it.
      ViewportBrickLedger::of(p_dataThread)->abandon(this);
    }
    p_dataThread = nullptr;

    while (!p_actions.isEmpty()) delete p_actions.takeFirst();
    emptyBuffer(true);
  }


  //! The viewport rectangle of the cube's visible part.
  QRect ViewportBuffer::getXYBoundingRect() {
    int startX, startY, endX, endY;
    double sample, line;
    // Pixel centres lie at whole cube positions, so the outer edge of the first pixel is at 0.5
    // and that of the last at the cube size plus 0.5.
    p_viewport->cubeToViewport(0.5, 0.5, startX, startY);
    p_viewport->viewportToCube(startX, startY, sample, line);
    // cubeToViewport() yields whole viewport pixels, so the one found may fall just outside the
    // cube. Mapping it back shows this, and the edge then moves one pixel inward.
    if (sample < 0.5) startX++;
    if (line < 0.5) startY++;

    p_viewport->cubeToViewport(p_viewport->cubeSamples() + 0.5, p_viewport->cubeLines() + 0.5,
                               endX, endY);
    // The cube ends left of or above the widget, so the empty rectangle is returned.
    if (endX < 0 || endY < 0) return QRect(QPoint(0, 0), QPoint(-1, -1));

    p_viewport->viewportToCube(endX, endY, sample, line);
    if (sample > p_viewport->cubeSamples() + 0.5) endX--;
    if (line > p_viewport->cubeLines() + 0.5) endY--;

    // Clips to the widget; with a width of 800 the last column is 799. A cube lying wholly to the
    // right or below leaves the start beyond the end, which reinitialize() and resizedViewport()
    // test for.
    if (startX < 0) startX = 0;
    if (startY < 0) startY = 0;
    if (endX > p_viewport->viewport()->width() - 1) endX = p_viewport->viewport()->width() - 1;
    if (endY > p_viewport->viewport()->height() - 1) endY = p_viewport->viewport()->height() - 1;
    return QRect(QPoint(startX, startY), QPoint(endX, endY));
  }


  //! The cube positions of the corners of the visible part.
  QList<double> ViewportBuffer::getSampLineBoundingRect() {
    QRect rect = getXYBoundingRect();
    double s1, l1, s2, l2;
    p_viewport->viewportToCube(rect.left(), rect.top(), s1, l1);
    p_viewport->viewportToCube(rect.right(), rect.bottom(), s2, l2);
    // The other methods rely on this order: 0 is the first sample, 1 the first line, 2 the last
    // sample, 3 the last line.
    return QList<double>() << s1 << l1 << s2 << l2;
  }


  // Call this once per geometry change and before any action is created. pan() and
  // resizedViewport() work out their shifts from the difference between old and new, and a second
  // call for the same change would make both equal and lose the shift.
  void ViewportBuffer::updateBoundingRects() {
    p_oldXYBoundingRect = p_XYBoundingRect;
    p_XYBoundingRect = getXYBoundingRect();
    p_oldSampLineBoundingRect = p_sampLineBoundingRect;
    p_sampLineBoundingRect = getSampLineBoundingRect();
    p_oldViewportHeight = p_viewportHeight;
    p_viewportHeight = p_viewport->viewport()->height();
    p_oldVertScrollBarPos = p_vertScrollBarPos;
    p_vertScrollBarPos = p_viewport->verticalScrollBar()->value();
  }


  /**
   * Row i of the data held, counted from the top of bufferXYRect(); element
   * j is the value of the column j to the right of its left edge.
   */
  const std::vector<double> &ViewportBuffer::getLine(int line) {
    // A disabled buffer does not follow the view, so its rows are refused even though they still
    // exist. The reference returned points into p_buffer, whose contents change with the next
    // transform or answer.
    if (!p_bufferInitialized || !p_enabled) {
      throw iException::Message(iException::ProgrammerError, "no data", __FILE__, __LINE__);
    }
    if (line < 0 || line >= (int) p_buffer.size()) {
      throw iException::Message(iException::ProgrammerError, "Invalid call to getLine",
                                __FILE__, __LINE__);
    }
    return p_buffer.at(line);
  }


  //! The viewport rectangle that the rows cover now.
  QRect ViewportBuffer::bufferXYRect() {
    QRect rect = p_XYBoundingRect;
    // The test for no rows must come first, as the lines below look at p_buffer[0].
    if (rect.height() == 0 || p_buffer.empty()) return QRect(QPoint(0, 0), QPoint(-1, -1));
    // While transforms wait, the bounding rectangle is already the new one but the rows still have
    // their old size, so the smaller of the two counts. With top 10, height 100 and 80 rows, the
    // bottom becomes 10 + 80 - 1 = 89.
    if (rect.height() > (int) p_buffer.size()) rect.setBottom(rect.top() + (int) p_buffer.size() - 1);
    if (rect.width() > (int) p_buffer[0].size()) rect.setRight(rect.left() + (int) p_buffer[0].size() - 1);
    return rect;
  }


  //! Rereads a rectangle of the viewport from the cube.
  void ViewportBuffer::fillBuffer(QRect rect) {
    if (p_band == -1) {
      throw iException::Message(iException::ProgrammerError, "invalid band", __FILE__, __LINE__);
    }
    // The rectangle must overlap the rows: an empty intersection makes createViewportBufferFill()
    // throw.
    ViewportBufferFill *fill = createViewportBufferFill(rect.intersected(bufferXYRect()), false);
    enqueueAction(fill);
    doQueuedActions();
  }


  /**
   * Copies a rectangle of the viewport at once from a brick whose cube data
   * changed. Positions beyond the brick take its nearest first or last
   * value; nothing is written outside the rows.
   *
   * While a transform waits in the queue (behind a running fill), the rows
   * are still laid out for the view before it and the brick's values would
   * land off their place; the rectangle is then read again behind the
   * queued actions instead, unless a queued reset reads everything anyway.
   */
  void ViewportBuffer::fillBuffer(QRect rect, const Brick *data) {
    if (p_band == -1) {
      throw iException::Message(iException::ProgrammerError, "invalid band", __FILE__, __LINE__);
    }
    QRect r = rect.intersected(bufferXYRect());
    // A change outside the visible part is no error here; it simply leaves nothing to copy.
    if (r.left() > r.right() || r.top() > r.bottom()) return;
    if (transformQueued(p_actions)) {
      if (!reinitializeActionExists()) {
        enqueueAction(createViewportBufferFill(r, false));
        doQueuedActions();
      }
      return;
    }

    // This fill is never queued. It is made for its offsets, scales and top left position, so that
    // the values land where a real fill would put them, and is deleted once these are read.
    ViewportBufferFill *fill = createViewportBufferFill(r, false);
    int xOffset = fill->getXOffset();
    double xScale = fill->getXScale();
    int yOffset = fill->getYOffset();
    double yScale = fill->getYScale();
    int left = fill->getLeftmostPixelPosition();
    int top = fill->getTopmostPixelPosition();
    delete fill;

    int firstSample = data->Sample(0);
    int firstLine = data->Line(0);
    // One past the brick's last sample, and likewise for the line below.
    int lastSample = firstSample + data->SampleDimension();
    int lastLine = firstLine + data->LineDimension();
    try {
      for (int y = r.top(); y <= r.bottom(); y++) {
        for (int x = r.left(); x <= r.right(); x++) {
          double s = (x + xOffset) / xScale;
          double l = (y + yOffset) / yScale;
          s = std::min(std::max(s, (double) firstSample), (double) lastSample);
          l = std::min(std::max(l, (double) firstLine), (double) lastLine);
          // The position is limited first and rounded afterwards, and the rounded value can still
          // be one past the end. For a brick of samples 11 to 20, lastSample is 21: a position of
          // 25 is limited to 21, rounds to 21 and ends at 20, while a position of 3 ends at 11.
          int sample = std::min(rounded(s), lastSample - 1);
          int line = std::min(rounded(l), lastLine - 1);
          int index = data->Index(sample, line, data->Band(0));
          double value;
          if (index < 0) value = data->at(0);
          else if (index >= data->size()) value = data->at(data->size() - 1);
          else value = data->at(index);

          int i = y - top;
          int j = x - left;
          if (i < 0 || i >= (int) p_buffer.size() || j < 0 || j >= (int) p_buffer[i].size()) {
            throw iException::Message(iException::ProgrammerError, "index out of range",
                                      __FILE__, __LINE__);
          }
          p_buffer[i][j] = value;
        }
      }
    }
    catch (iException &e) {
      throw iException::Message(iException::ProgrammerError, "Failed to load brick into buffer",
                                __FILE__, __LINE__);
    }
  }


  //! Stores the brick's values into the target row of the fill's rectangle.
  void ViewportBuffer::storeRows(ViewportBufferFill *fill, int target, const Brick *brick) {
    // target is a viewport row; subtracting the top of the fill's layout turns it into an index
    // into p_buffer.
    int i = target - fill->getTopmostPixelPosition();
    int n = brick->size();
    for (int x = fill->getRect()->left(); x <= fill->getRect()->right(); x++) {
      int j = x - fill->getLeftmostPixelPosition();
      // The brick holds a single cube line, so the distance from its first sample is the index of
      // the value. With an offset of 300 and a scale of 2, column 100 shows sample 200; if the
      // brick starts at 190, k is 10. Positions beyond either end take the nearest value.
      int k = rounded((x + fill->getXOffset()) / fill->getXScale()) - brick->Sample(0);
      double value;
      if (k < 0) value = brick->at(0);
      else if (k >= n) value = brick->at(n - 1);
      else value = brick->at(k);

      // Stays empty while both indices fit. The tests on i come before the one that reads
      // p_buffer[i], so a row is looked up only once it is known to exist.
      std::string detail;
      if (i < 0) {
        detail = "The Y-Index [" + iString(i) + "] is less than 0";
      }
      else if (j < 0) {
        detail = "The X-Index [" + iString(j) + "] is less than 0";
      }
      else if (i >= (int) p_buffer.size()) {
        detail = "The Y-Index [" + iString(i) + "] is greater than the Y-Size of [" +
                 iString((int) p_buffer.size()) + "]";
      }
      else if (j >= (int) p_buffer[i].size()) {
        detail = "The X-Index [" + iString(j) + " is greater than the X-Size of [" +
                 iString((int) p_buffer[i].size()) + "]";
      }
      if (!detail.empty()) {
        throw iException::Message(iException::ProgrammerError,
                                  "An index out of range error was detected. " + detail,
                                  __FILE__, __LINE__);
      }
      p_buffer[i][j] = value;
    }
  }


  //! An answer of the cube data thread; only this buffer's own are handled.
  void ViewportBuffer::DataReady(void *requester, int cubeId, const Brick *brick) {
    if (requester != this) return;
    // With this the ledger strikes the brick off, so this method now has to hand it back itself.
    // That is why DoneWithData is emitted both at the normal end and in the catch block before the
    // exception goes on.
    if (p_dataThread) ViewportBrickLedger::of(p_dataThread)->received(this, brick);

    try {
      if (p_actions.isEmpty()) {
        throw iException::Message(iException::ProgrammerError, "no actions", __FILE__, __LINE__);
      }
      ViewportBufferAction *head = p_actions.first();
      // Requests are made only for a fill at the head of the queue that has been started, so an
      // answer must find one there. Code that removes a started fill early would make the next
      // answer throw here.
      if (head->getActionType() != ViewportBufferAction::Fill || !head->started()) {
        throw iException::Message(iException::ProgrammerError, "not a fill action", __FILE__, __LINE__);
      }
      ViewportBufferFill *fill = static_cast<ViewportBufferFill *>(head);

      int r = (int) fill->getReadPosition();
      auto lineOf = [fill](int n) {
        // The same formula as in requestCubeLine(), so that the line of a brick can be compared
        // with the line that a row asked for.
        return rounded((n + fill->getYOffset()) / fill->getYScale());
      };
      bool oldOrdered = p_bricksOrdered;
      int target = r;
      if (lineOf(r) == lineOf(r + 1)) {
        p_bricksOrdered = true;
      }
      else if (brick->Line(0) == lineOf(r + 1)) {
        p_bricksOrdered = false;
        target = r + 1;
      }
      else {
        p_bricksOrdered = true;
      }

      storeRows(fill, target, brick);
      fill->incReadPosition();

      if (fill->shouldRequestMore()) {
        // startFillAction() sends up to two requests, and one more for each answer in order keeps
        // that many on the way.
        if (p_bricksOrdered) {
          requestCubeLine(fill);
        }
        else if (oldOrdered) {
          requestCubeLine(fill);
          if (fill->shouldRequestMore()) requestCubeLine(fill);
        }
      }
      else if (fill->doneReading()) {
        // The queue has been halted at this fill. Once it is deleted and taken off, the actions
        // that waited behind it can run.
        delete fill;
        p_actions.removeFirst();
        doQueuedActions();
      }
    }
    catch (iException &) {
      emit DoneWithData(cubeId, brick);
      throw;
    }
    emit DoneWithData(cubeId, brick);
  }


  // Takes ownership of the action but does not run it; callers follow up with doQueuedActions().
  void ViewportBuffer::enqueueAction(ViewportBufferAction *action) {
    if (action->getActionType() == ViewportBufferAction::Fill) {
      QRect const *rect = static_cast<ViewportBufferFill *>(action)->getRect();
      // The sum of all fill areas is what currentProgress() divides by; a fill of 400 columns and
      // 100 rows adds 40000.
      p_requestedFillArea += (double) rect->width() * rect->height();
    }
    // Tested before the append, so progress is switched on when the queue goes from empty to busy
    // and not again for each further action.
    if (p_actions.isEmpty()) p_viewport->enableProgress();
    p_actions.append(action);
  }


  void ViewportBuffer::doQueuedActions() {
    // If the waiting shifts would push the data out of the rows, a full reread replaces them.
    // reinitialize() calls back into this method, but by then its resize to 0 by 0 is queued and
    // reinitializeActionExists() is true, so the recursion ends there.
    if (!reinitializeActionExists() && !actionsPreserveData() && p_initialStretchDone) {
      reinitialize();
    }
    // The earlier fills are finished, so the area for the progress of the next batch is counted
    // from 0.
    if (!working()) p_requestedFillArea = 0.0;

    // A head that has been started is a fill waiting for answers; nothing behind it may run yet,
    // since its rows are placed for the layout of this moment.
    while (!p_actions.isEmpty() && !p_actions.first()->started()) {
      ViewportBufferAction *head = p_actions.first();
      if (head->getActionType() == ViewportBufferAction::Transform) {
        doTransformAction(static_cast<ViewportBufferTransform *>(head));
      }
      else if (head->getActionType() == ViewportBufferAction::Fill) {
        startFillAction(static_cast<ViewportBufferFill *>(head));
        // The fill stays at the head, and DataReady() calls this method again after its last row.
        break;
      }
      else {
        doStretchAction(static_cast<ViewportBufferStretch *>(head));
        p_initialStretchDone = true;
      }
    }

    // The viewport hears of the new data once the queue has run out, not after each action.
    if (p_actions.isEmpty()) p_viewport->bufferUpdated(bufferXYRect());
  }


  // The order of resizing and shifting decides what survives. Growing from 100 to 120 columns with
  // a shift of 20 to the right must resize first, or columns 80 to 99 would fall off the end.
  // Shrinking from 120 to 100 with a shift of 20 to the left must shift first, or columns 100 to
  // 119 would be cut before they move into the part that is kept.
  void ViewportBuffer::doTransformAction(ViewportBufferTransform *action) {
    bool resize = action->hasResize();
    if (action->resizeFirst() && resize) {
      resizeBuffer(action->getResizeWidth(), action->getResizeHeight());
    }
    shiftBuffer(action->getXTranslation(), action->getYTranslation());
    if (!action->resizeFirst() && resize) {
      resizeBuffer(action->getResizeWidth(), action->getResizeHeight());
    }
    delete action;
    p_actions.removeFirst();
  }


  // The action leaves the queue before restretch() is called, so working() no longer counts it
  // during that call.
  void ViewportBuffer::doStretchAction(ViewportBufferStretch *action) {
    delete action;
    p_actions.removeFirst();
    p_viewport->restretch(this);
  }


  void ViewportBuffer::startFillAction(ViewportBufferFill *action) {
    if (action->started()) return;
    // Set before the first request, because DataReady() accepts answers only for a started fill.
    action->started(true);
    requestCubeLine(action);
    if (action->shouldRequestMore()) requestCubeLine(action);
  }


  //! Asks the data thread for the cube line of the fill's next row.
  void ViewportBuffer::requestCubeLine(ViewportBufferFill *fill) {
    // The constructor leaves the band at -1, so nothing can be read before setBand() has been
    // called.
    if (p_band == -1) {
      throw iException::Message(iException::ProgrammerError, "invalid band", __FILE__, __LINE__);
    }
    double a = (fill->getRect()->left() + fill->getXOffset()) / fill->getXScale();
    double b = (fill->getRect()->right() + fill->getXOffset()) / fill->getXScale();
    // Rounds outward and adds one, so that the samples of both edge columns are covered. Columns 0
    // to 399 with offset 300 and scale 2 give a = 150 and b = 349.5, so count is 350 - 150 + 1 =
    // 201 and the request runs from sample 150 to 351.
    int count = (int) (std::ceil(b) - std::floor(a)) + 1;
    if (count < 1) return;

    int startSample = rounded(a);
    int line = rounded((fill->getRequestPosition() + fill->getYOffset()) / fill->getYScale());
    // Must come before the signal: the ledger ignores an answer whose requester has no account, so
    // one that arrived ahead of this entry would go unrecorded.
    if (p_dataThread) ViewportBrickLedger::of(p_dataThread)->requested(this);
    emit ReadCube(p_cubeId, startSample, line, startSample + count, line, p_band, this);
    // The position advances by one viewport row per request, even if the next row shows the same
    // cube line.
    fill->incRequestPosition();
  }


  ViewportBufferFill *ViewportBuffer::createViewportBufferFill(QRect rect, bool usePrevious) {
    // A viewport column x shows the sample (x + xOffset) / scale. With the scroll bar at 500, a
    // width of 400 and a scale of 2, xOffset is 500 - 200 = 300 and column 100 shows sample 200.
    int xOffset = p_viewport->horizontalScrollBar()->value() - p_viewport->viewport()->width() / 2;
    if (rect.left() > rect.right() || rect.top() > rect.bottom()) {
      throw iException::Message(iException::ProgrammerError, "Fill rect invalid", __FILE__, __LINE__);
    }
    double scale = p_viewport->scale();
    int yOffset;
    QPoint topLeft;
    // The horizontal step of a pan or resize is queued ahead of the vertical one, so when its
    // fills run the rows are still laid out from the old top. They need the old scroll position
    // and height, while the columns already use the new left edge.
    if (usePrevious) {
      yOffset = p_oldVertScrollBarPos - p_oldViewportHeight / 2;
      topLeft = QPoint(p_XYBoundingRect.left(), p_oldXYBoundingRect.top());
    }
    else {
      yOffset = p_vertScrollBarPos - p_viewportHeight / 2;
      topLeft = QPoint(p_XYBoundingRect.left(), p_XYBoundingRect.top());
    }
    return new ViewportBufferFill(rect, xOffset, scale, yOffset, scale, topLeft);
  }


  //! Starts again from nothing for the current geometry.
  void ViewportBuffer::reinitialize() {
    try {
      // Actions that are still waiting are pointless once everything is read again. Before the
      // first stretch has run the queue is kept, as that stretch may be in it.
      if (working() && p_initialStretchDone) {
        while (p_actions.size() > 1) delete p_actions.takeLast();
        if (!p_actions.isEmpty()) {
          ViewportBufferAction *head = p_actions.first();
          if (!head->started()) {
            delete p_actions.takeFirst();
            p_requestedFillArea = 0.0;
          }
          else if (head->getActionType() == ViewportBufferAction::Fill) {
            // A started fill may have requests on the way whose answers look for it at the head,
            // so it is told to stop and left there instead of being deleted. Its area is then all
            // that counts until the new actions are added.
            head->stop();
            QRect const *rect = static_cast<ViewportBufferFill *>(head)->getRect();
            p_requestedFillArea = (double) rect->width() * rect->height();
          }
        }
      }

      p_bufferInitialized = true;

      // Resizing to 0 by 0 throws the old rows away, so the resize after it creates nothing but
      // Null cells. It is also the mark by which reinitializeActionExists() recognises a reset.
      ViewportBufferTransform *empty = new ViewportBufferTransform();
      empty->setResize(0, 0);
      enqueueAction(empty);

      // With no part of the cube visible the buffer stays without rows; a fill for such a
      // rectangle would throw.
      if (p_XYBoundingRect.left() <= p_XYBoundingRect.right() &&
          p_XYBoundingRect.top() <= p_XYBoundingRect.bottom()) {
        ViewportBufferTransform *resize = new ViewportBufferTransform();
        resize->setResize(p_XYBoundingRect.width(), p_XYBoundingRect.height());
        enqueueAction(resize);
        enqueueAction(createViewportBufferFill(p_XYBoundingRect, false));
      }
      doQueuedActions();
    }
    catch (iException &e) {
      throw iException::Message(iException::ProgrammerError, "Unable to resize and fill buffer.",
                                __FILE__, __LINE__);
    }
  }


  bool ViewportBuffer::reinitializeActionExists() {
    QRect rect = bufferXYRect();
    // Without rows there is nothing to preserve, so this counts as a reset too and
    // doQueuedActions() goes straight on to the queue.
    if (rect.width() == 0 || rect.height() == 0) return true;
    for (ViewportBufferAction *action : p_actions) {
      if (action->getActionType() == ViewportBufferAction::Transform) {
        ViewportBufferTransform *t = static_cast<ViewportBufferTransform *>(action);
        if (t->getResizeWidth() == 0 || t->getResizeHeight() == 0) return true;
      }
    }
    return false;
  }


  //! Whether the queued transforms leave any of the data in place.
  bool ViewportBuffer::actionsPreserveData() {
    // Replays the waiting transforms on the size alone, without touching the rows.
    QRect rect = bufferXYRect();
    int w = rect.width();
    int h = rect.height();
    int tx = 0;
    int ty = 0;
    for (ViewportBufferAction *action : p_actions) {
      if (action->getActionType() != ViewportBufferAction::Transform) continue;
      ViewportBufferTransform *t = static_cast<ViewportBufferTransform *>(action);
      if (t->resizeFirst()) {
        // Taken without asking hasResize(), since each transform queued in this class is given a
        // size. A new kind of transform without one would need a test here.
        w = t->getResizeWidth();
        h = t->getResizeHeight();
      }
      if (std::abs(tx) >= w || std::abs(ty) >= h) return false;
      // Shifts add up by their amount, not their direction: 60 columns right and then 60 left
      // count as 120, which in a width of 100 gives false and leads to a full reread.
      tx += std::abs(t->getXTranslation());
      if (!t->resizeFirst()) {
        w = t->getResizeWidth();
        h = t->getResizeHeight();
      }
      if (std::abs(tx) >= w) return false;
      ty += std::abs(t->getYTranslation());
      if (std::abs(ty) >= h) return false;
    }
    return true;
  }


  void ViewportBuffer::resizeBuffer(unsigned int width, unsigned int height) {
    p_buffer.resize(height);
    // Rows and columns are added or cut at the bottom and right, so the remaining values keep
    // their indices; new cells start as Null.
    for (std::vector<double> &row : p_buffer) row.resize(width, Null);
  }


  void ViewportBuffer::shiftRow(std::vector<double> &row, int deltaX) {
    int length = (int) row.size();
    if (deltaX > 0) {
      // Runs from the right so that each value is read before its cell is overwritten: 1 2 3 4
      // shifted by 1 becomes Null 1 2 3. A shift as long as the row or longer leaves it unchanged,
      // as the loop never starts.
      for (int j = length - 1; j >= deltaX; j--) {
        row[j] = row[j - deltaX];
        row[j - deltaX] = Null;
      }
    }
    else if (deltaX < 0) {
      // The mirror case runs from the left: 1 2 3 4 shifted by -1 becomes 2 3 4 Null.
      for (int j = 0; j < length + deltaX; j++) {
        row[j] = row[j - deltaX];
        row[j - deltaX] = Null;
      }
    }
  }


  //! Moves the data deltaX columns right and deltaY rows down; vacated cells become Null.
  void ViewportBuffer::shiftBuffer(int deltaX, int deltaY) {
    int rows = (int) p_buffer.size();
    if (deltaY < 0) {
      // Rows move up, so the top one is filled first and each source row is blanked after its copy
      // has been taken.
      for (int i = 0; i < rows + deltaY; i++) {
        p_buffer[i] = p_buffer[i - deltaY];
        std::fill(p_buffer[i - deltaY].begin(), p_buffer[i - deltaY].end(), Null);
        shiftRow(p_buffer[i], deltaX);
      }
    }
    else {
      for (int i = rows - 1; i >= deltaY; i--) {
        // A shift of 0 rows makes source and target the same row; blanking the source would then
        // wipe the data that is only meant to move sideways.
        if (deltaY != 0) {
          p_buffer[i] = p_buffer[i - deltaY];
          std::fill(p_buffer[i - deltaY].begin(), p_buffer[i - deltaY].end(), Null);
        }
        shiftRow(p_buffer[i], deltaX);
      }
    }
  }


  void ViewportBuffer::emptyBuffer(bool force) {
    // Without force the call does nothing. With it, getLine() refuses and pan() and
    // resizedViewport() do no more than update the rectangles until reinitialize() runs again.
    if (force) {
      p_buffer.clear();
      p_bufferInitialized = false;
    }
  }


  void ViewportBuffer::setBand(int band) {
    if (band == p_band) return;
    p_band = band;
    updateBoundingRects();
    // The values held belong to the old band, so none can be reused. A disabled buffer just
    // remembers the band and reads it when enabled.
    if (p_enabled) reinitialize();
  }


  void ViewportBuffer::enable(bool enabled) {
    bool wasEnabled = p_enabled;
    p_enabled = enabled;
    // Moves and scale changes were not followed while the buffer was off, so the geometry is taken
    // afresh and everything is read. Enabling a buffer that is already on costs nothing.
    if (!wasEnabled && enabled) {
      updateBoundingRects();
      reinitialize();
    }
  }


  void ViewportBuffer::scaleChanged() {
    if (!p_enabled) return;
    try {
      updateBoundingRects();
      // A new scale puts a different cube position under the cells, so shifting the old rows would
      // not help.
      reinitialize();
    }
    catch (iException &e) {
      throw iException::Message(iException::ProgrammerError, "Unable to change scale.",
                                __FILE__, __LINE__);
    }
  }


  //! The picture moved by (deltaX, deltaY) viewport pixels.
  void ViewportBuffer::pan(int deltaX, int deltaY) {
    // Done even for a buffer that is off, so that the next difference is measured from the latest
    // position.
    updateBoundingRects();
    if (!p_bufferInitialized || !p_enabled) return;
    if (p_sampLineBoundingRect == p_oldSampLineBoundingRect) return;

    double scale = p_viewport->scale();
    // The shift comes from the cube positions and not from deltaX, because at the edge of the cube
    // the first visible sample can move less than the picture. If it goes from 110 to 100 at scale
    // 2, sx is -20 and the data moves 20 columns right.
    int sx = roundedAway((p_sampLineBoundingRect[0] - p_oldSampLineBoundingRect[0]) * scale);
    int sy = roundedAway((p_sampLineBoundingRect[1] - p_oldSampLineBoundingRect[1]) * scale);

    QRect now = p_XYBoundingRect;
    QRect before = p_oldXYBoundingRect;
    // After a move as large as the visible part, none of the old values would still be in view.
    if (std::abs(deltaY) >= now.height() || std::abs(deltaX) >= now.width()) {
      reinitialize();
      return;
    }

    // Horizontal step, placed with the vertical geometry from before the move.
    bool startSampleChanged = p_sampLineBoundingRect[0] != p_oldSampLineBoundingRect[0];
    bool endSampleChanged = p_sampLineBoundingRect[2] != p_oldSampLineBoundingRect[2];
    // The first sample stays when the cube's left edge is in view before and after: the columns
    // keep their places and only the width changes.
    if (!startSampleChanged) {
      ViewportBufferTransform *t = new ViewportBufferTransform();
      t->setResize(now.width(), before.height());
      enqueueAction(t);
      if (deltaX < 0) {
        // Covers one column more than the move: a right edge of 399 and deltaX of -20 give columns
        // 379 to 399.
        enqueueAction(createViewportBufferFill(QRect(QPoint(now.right() + deltaX, before.top()),
                                                     QPoint(now.right(), before.bottom())), true));
      }
    }
    else if (deltaX > 0) {
      ViewportBufferTransform *t = new ViewportBufferTransform();
      t->setTranslation(-sx, 0);
      t->setResize(now.width(), before.height());
      // The row is widened before the shift to the right, so that values have room to move into.
      t->resizeFirst(true);
      enqueueAction(t);
      enqueueAction(createViewportBufferFill(QRect(QPoint(now.left(), before.top()),
                                                   QPoint(now.left() + deltaX, before.bottom())), true));
    }
    else if (deltaX < 0) {
      ViewportBufferTransform *t = new ViewportBufferTransform();
      t->setTranslation(-sx, 0);
      t->setResize(now.width(), before.height());
      t->resizeFirst(false);
      enqueueAction(t);
      // If the last sample is unchanged, the cube's right edge was already in view and no new
      // columns appear.
      if (endSampleChanged) {
        enqueueAction(createViewportBufferFill(QRect(QPoint(now.right() + deltaX, before.top()),
                                                     QPoint(now.right(), before.bottom())), true));
      }
    }

    // Vertical step.
    bool startLineChanged = p_sampLineBoundingRect[1] != p_oldSampLineBoundingRect[1];
    bool endLineChanged = p_sampLineBoundingRect[3] != p_oldSampLineBoundingRect[3];
    // The same cases as for the columns. The new width is in place by now, so these fills use the
    // new geometry in both directions.
    if (!startLineChanged) {
      ViewportBufferTransform *t = new ViewportBufferTransform();
      t->setResize(now.width(), now.height());
      enqueueAction(t);
      if (deltaY < 0) {
        enqueueAction(createViewportBufferFill(QRect(QPoint(now.left(), now.bottom() + deltaY),
                                                     QPoint(now.right(), now.bottom())), false));
      }
    }
    else if (deltaY > 0) {
      ViewportBufferTransform *t = new ViewportBufferTransform();
      t->setTranslation(0, -sy);
      t->setResize(now.width(), now.height());
      t->resizeFirst(true);
      enqueueAction(t);
      enqueueAction(createViewportBufferFill(QRect(QPoint(now.left(), now.top()),
                                                   QPoint(now.right(), now.top() + deltaY)), false));
    }
    else if (deltaY < 0) {
      ViewportBufferTransform *t = new ViewportBufferTransform();
      t->setTranslation(0, -sy);
      t->setResize(now.width(), now.height());
      t->resizeFirst(false);
      enqueueAction(t);
      if (endLineChanged) {
        // Starts where the old bottom row has moved to: with an old and new bottom of 299 and
        // deltaY of -20, rows 279 to 299 are read.
        enqueueAction(createViewportBufferFill(QRect(QPoint(now.left(), before.bottom() + deltaY),
                                                     QPoint(now.right(), now.bottom())), false));
      }
    }

    // Both steps are queued before either runs, so doQueuedActions() can judge the move as a
    // whole.
    doQueuedActions();
  }


  //! The viewport widget changed size.
  void ViewportBuffer::resizedViewport() {
    updateBoundingRects();
    if (!p_bufferInitialized || !p_enabled) return;
    QRect now = p_XYBoundingRect;
    QRect before = p_oldXYBoundingRect;
    if (now.right() < now.left() || now.bottom() < now.top()) return;
    // Nothing was visible before, or no earlier position is known, so there is no data to shift.
    if (before.right() < before.left() || before.bottom() < before.top() ||
        p_oldSampLineBoundingRect.size() != 4) {
      reinitialize();
      return;
    }

    double scale = p_viewport->scale();
    // s1 and s2 tell how far the left and right edges moved over the cube, in viewport pixels. If
    // a wider window at scale 2 takes the first sample from 100 to 95 and the last from 300 to
    // 305, s1 is -10 and s2 is 10: the data shifts 10 columns right and a strip is read on each
    // side.
    int s1 = roundedAway((p_sampLineBoundingRect[0] - p_oldSampLineBoundingRect[0]) * scale);
    int s2 = roundedAway((p_sampLineBoundingRect[2] - p_oldSampLineBoundingRect[2]) * scale);
    int l1 = roundedAway((p_sampLineBoundingRect[1] - p_oldSampLineBoundingRect[1]) * scale);
    int l2 = roundedAway((p_sampLineBoundingRect[3] - p_oldSampLineBoundingRect[3]) * scale);

    if (now.width() != before.width()) {
      ViewportBufferTransform *t = new ViewportBufferTransform();
      t->setTranslation(-s1, 0);
      t->setResize(now.width(), before.height());
      if (s2 - s1 > 0) {
        t->resizeFirst(true);
        enqueueAction(t);
        enqueueAction(createViewportBufferFill(QRect(QPoint(now.left(), before.top()),
                                                     QPoint(now.left() - s1, before.bottom())), true));
        enqueueAction(createViewportBufferFill(QRect(QPoint(now.right() - s2, before.top()),
                                                     QPoint(now.right(), before.bottom())), true));
      }
      else if (s2 - s1 < 0) {
        t->resizeFirst(false);
        enqueueAction(t);
      }
      else {
        // It was not queued, so it still belongs to this method.
        delete t;
      }
    }

    if (now.height() != before.height()) {
      ViewportBufferTransform *t = new ViewportBufferTransform();
      t->setTranslation(0, -l1);
      // Taller by l2 - l1 rows: the old rows move down by -l1, and the strips above and below are
      // read with the new vertical geometry.
      if (l2 - l1 > 0) {
        t->setResize(now.width(), now.height());
        t->resizeFirst(true);
        enqueueAction(t);
        enqueueAction(createViewportBufferFill(QRect(QPoint(now.left(), now.top()),
                                                     QPoint(now.right(), now.top() - l1)), false));
        enqueueAction(createViewportBufferFill(QRect(QPoint(now.left(), now.bottom() - l2),
                                                     QPoint(now.right(), now.bottom())), false));
      }
      else if (l2 - l1 < 0) {
        t->setResize(now.width(), before.height());
        t->resizeFirst(false);
        enqueueAction(t);
      }
      else {
        delete t;
      }
    }

    doQueuedActions();
  }


  void ViewportBuffer::addStretchAction() {
    // One stretch behind all other actions is enough, so earlier ones still waiting are dropped.
    // Going backwards keeps the indices yet to be visited valid after takeAt().
    for (int i = p_actions.size() - 1; i >= 0; i--) {
      if (p_actions[i]->getActionType() == ViewportBufferAction::Stretch) {
        delete p_actions.takeAt(i);
      }
    }
    enqueueAction(new ViewportBufferStretch());
    doQueuedActions();
  }


  bool ViewportBuffer::working() {
    // Also true for a buffer that is disabled or not yet set up, even with an empty queue.
    return !p_actions.isEmpty() || !p_bufferInitialized || !p_enabled;
  }


  bool ViewportBuffer::hasEntireCube() {
    if (working() || p_sampLineBoundingRect.size() != 4) return false;
    double samples = p_viewport->cubeSamples();
    double lines = p_viewport->cubeLines();
    // Allows a margin of 5 percent at each edge: for 1000 samples the first visible one may be up
    // to 51 and the last must be at least 950.
    return p_sampLineBoundingRect[0] <= 0.05 * samples + 1 &&
           p_sampLineBoundingRect[1] <= 0.05 * lines + 1 &&
           p_sampLineBoundingRect[2] >= samples - 0.05 * samples &&
           p_sampLineBoundingRect[3] >= lines - 0.05 * lines;
  }


  double ViewportBuffer::totalUnfilledArea() {
    double area = 0.0;
    for (ViewportBufferAction *action : p_actions) {
      if (action->getActionType() != ViewportBufferAction::Fill) continue;
      ViewportBufferFill *fill = static_cast<ViewportBufferFill *>(action);
      // The row at the read position is still to come, hence the + 1. A fill of rows 0 to 99, 400
      // columns wide and at row 40, has (99 - 40 + 1) * 400 = 24000 cells left.
      area += ((double) fill->getRect()->bottom() - (double) fill->getReadPosition() + 1) *
              fill->getRect()->width();
    }
    return area;
  }


  double ViewportBuffer::currentProgress() {
    if (!working()) return 1.0;
    // Covers a buffer that is busy or off without any fill counted, and keeps the division below
    // from dividing by 0. With 24000 of 40000 cells left the result is 0.4.
    if (p_requestedFillArea <= 0.0) return 0.0;
    return 1.0 - totalUnfilledArea() / p_requestedFillArea;
  }
}
