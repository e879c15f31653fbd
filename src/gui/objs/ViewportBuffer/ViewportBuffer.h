#ifndef ViewportBuffer_h
#define ViewportBuffer_h

#include <vector>

#include <QList>
#include <QObject>
#include <QPoint>
#include <QRect>

#include "ViewportBufferAction.h"

namespace Orva {
  class Brick;
  class CubeDataThread;
  class CubeViewport;

  /**
   * The cube values of one band under the visible area of a cube viewport:
   * one row of doubles per viewport row, one value per viewport column.
   *
   * The buffer fills itself asynchronously from the cube data thread, one
   * cube line per viewport row, through a queue of actions run strictly in
   * order: transforms (move and resize the rows), fills (read a rectangle
   * of rows) and stretches (ask the viewport for a new stretch once the data
   * before it is in). Pans and resizes keep what stays visible and read only
   * the exposed strips.
   */
  class ViewportBuffer : public QObject {
      Q_OBJECT

    public:
      ViewportBuffer(CubeViewport *viewport, CubeDataThread *cubeData, int cubeId);
      virtual ~ViewportBuffer();

      const std::vector<double> &getLine(int line);
      QRect bufferXYRect();

      void fillBuffer(QRect rect);
      void fillBuffer(QRect rect, const Brick *data);

      void emptyBuffer(bool force = false);

      void pan(int deltaX, int deltaY);
      void resizedViewport();
      void scaleChanged();

      void enable(bool enabled);
      void addStretchAction();

      bool working();
      bool enabled() const { return p_enabled; }
      bool hasEntireCube();

      double currentProgress();
      double totalUnfilledArea();

      int getBand() const { return p_band; }
      void setBand(int band);

      //! The queued actions, head first (read by the tests of the queue).
      const QList<ViewportBufferAction *> &actions() const { return p_actions; }

    signals:
      void ReadCube(int cubeId, int startSample, int startLine, int endSample,
                    int endLine, int band, void *caller);
      void DoneWithData(int cubeId, const Orva::Brick *brick);

    public slots:
      void DataReady(void *requester, int cubeId, const Orva::Brick *brick);

    private:
      QRect getXYBoundingRect();
      QList<double> getSampLineBoundingRect();
      void updateBoundingRects();
      void enqueueAction(ViewportBufferAction *action);
      void doQueuedActions();
      void doTransformAction(ViewportBufferTransform *action);
      void doStretchAction(ViewportBufferStretch *action);
      void startFillAction(ViewportBufferFill *action);
      void requestCubeLine(ViewportBufferFill *action);
      ViewportBufferFill *createViewportBufferFill(QRect rect, bool usePrevious);
      void reinitialize();
      bool reinitializeActionExists();
      bool actionsPreserveData();
      void resizeBuffer(unsigned int width, unsigned int height);
      void shiftBuffer(int deltaX, int deltaY);
      void shiftRow(std::vector<double> &row, int deltaX);
      void storeRows(ViewportBufferFill *fill, int target, const Brick *brick);

      CubeViewport *p_viewport;
      int p_cubeId;
      CubeDataThread *p_dataThread;
      int p_band;
      bool p_enabled;
      std::vector<std::vector<double> > p_buffer;
      bool p_bufferInitialized;
      QRect p_XYBoundingRect;
      QRect p_oldXYBoundingRect;
      QList<double> p_sampLineBoundingRect;
      QList<double> p_oldSampLineBoundingRect;
      int p_viewportHeight;
      int p_oldViewportHeight;
      int p_vertScrollBarPos;
      int p_oldVertScrollBarPos;
      bool p_initialStretchDone;
      double p_requestedFillArea;
      QList<ViewportBufferAction *> p_actions;
      bool p_bricksOrdered;
  };
}

#endif
