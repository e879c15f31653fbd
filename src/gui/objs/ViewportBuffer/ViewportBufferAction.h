#ifndef ViewportBufferAction_h
#define ViewportBufferAction_h

#include <QPoint>
#include <QRect>

namespace Orva {
  /**
   * One step of a viewport buffer's action queue. The queue runs its
   * actions strictly in order; the derived classes say what each does.
   */
  class ViewportBufferAction {
    public:
      enum ActionType {
        None = 0,
        Transform = 1,
        Fill = 2,
        Stretch = 3
      };

      ViewportBufferAction() : p_started(false) {}
      virtual ~ViewportBufferAction() {}

      virtual ActionType getActionType() { return None; }
      //! Cuts the action short; only fills can be cut.
      virtual void stop() {}

      bool started() const { return p_started; }
      void started(bool s) { p_started = s; }

    private:
      bool p_started;
  };


  //! Moves the buffer's rows and changes their size.
  class ViewportBufferTransform : public ViewportBufferAction {
    public:
      ViewportBufferTransform() : p_translateX(0), p_translateY(0), p_resizeWidth(-1),
        p_resizeHeight(-1), p_resizeFirst(false) {}
      ~ViewportBufferTransform() {}

      ActionType getActionType() override { return Transform; }

      void setTranslation(int x, int y) { p_translateX = x; p_translateY = y; }
      void setResize(int width, int height) { p_resizeWidth = width; p_resizeHeight = height; }
      void resizeFirst(bool first) { p_resizeFirst = first; }

      int getXTranslation() const { return p_translateX; }
      int getYTranslation() const { return p_translateY; }
      int getResizeWidth() const { return p_resizeWidth; }
      int getResizeHeight() const { return p_resizeHeight; }
      bool resizeFirst() const { return p_resizeFirst; }
      //! Resizes only when both sizes are given.
      bool hasResize() const { return p_resizeWidth >= 0 && p_resizeHeight >= 0; }

    private:
      int p_translateX;
      int p_translateY;
      int p_resizeWidth;
      int p_resizeHeight;
      bool p_resizeFirst;
  };


  /**
   * Reads a rectangle of viewport rows from the cube, one cube line per
   * row. The fill stays at the head of the queue until its last row is in.
   */
  class ViewportBufferFill : public ViewportBufferAction {
    public:
      ViewportBufferFill(QRect const &rect, int const &xOffset, double const &xScale,
                         int const &yOffset, double const &yScale, QPoint const &topLeft)
        : p_readPosition(rect.top()), p_requestPosition(rect.top()), p_rect(new QRect(rect)),
          p_topLeft(new QPoint(topLeft)), p_xOffset(xOffset), p_xScale(xScale),
          p_yOffset(yOffset), p_yScale(yScale) {}

      ~ViewportBufferFill() {
        delete p_rect;
        delete p_topLeft;
      }

      ActionType getActionType() override { return Fill; }

      bool shouldRequestMore() const {
        return p_requestPosition < (unsigned int) (p_rect->bottom() + 1);
      }

      bool doneReading() const {
        return p_readPosition >= (unsigned int) (p_rect->bottom() + 1);
      }

      /**
       * Ends the fill with the row that would be requested next. A fill
       * that has asked for all its rows keeps its end: a row past it lies
       * outside the rows laid out for the fill.
       */
      void stop() override {
        if (p_requestPosition < (unsigned int) p_rect->bottom()) {
          p_rect->setBottom((int) p_requestPosition);
        }
      }

      int getTopmostPixelPosition() const { return p_topLeft->y(); }
      int getLeftmostPixelPosition() const { return p_topLeft->x(); }

      QRect const *getRect() const { return p_rect; }
      unsigned int getReadPosition() const { return p_readPosition; }
      unsigned int getRequestPosition() const { return p_requestPosition; }
      void incReadPosition() { p_readPosition++; }
      void incRequestPosition() { p_requestPosition++; }
      int getXOffset() const { return p_xOffset; }
      double getXScale() const { return p_xScale; }
      int getYOffset() const { return p_yOffset; }
      double getYScale() const { return p_yScale; }

      ViewportBufferFill(ViewportBufferFill const &) = delete;
      ViewportBufferFill &operator=(ViewportBufferFill const &) = delete;

    private:
      unsigned int p_readPosition;
      unsigned int p_requestPosition;
      QRect *p_rect;
      QPoint *p_topLeft;
      int p_xOffset;
      double p_xScale;
      int p_yOffset;
      double p_yScale;
  };


  //! Asks the viewport to recompute its stretch once the data before it is in.
  class ViewportBufferStretch : public ViewportBufferAction {
    public:
      ViewportBufferStretch() {}
      ~ViewportBufferStretch() {}
      ActionType getActionType() override { return Stretch; }
  };
}

#endif
