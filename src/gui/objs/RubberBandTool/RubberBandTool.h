#ifndef RubberBandTool_h
#define RubberBandTool_h

#include <QList>
#include <QPoint>
#include <QRect>

#include "Tool.h"

namespace geos {
  namespace geom {
    class Geometry;
  }
}

namespace Orva {

  class CubeViewport;

  /**
   * The one figure-drawing tool of the viewer process. A tool enables it in
   * the figure kind it wants, the user draws the figure on the current
   * viewport, and the tool reads the result through the static queries on
   * bandingComplete() or, while drawing, on measureChange(): the vertices in
   * viewport pixels, a rectangle, an angle, a GEOS geometry, whether the
   * figure is valid or only a click, and the mouse button that drew it.
   */
  class RubberBandTool : public Tool {
      Q_OBJECT

    public:
      enum RubberBandMode {
        AngleMode = 0,
        CircleMode = 1,
        EllipseMode = 2,
        LineMode = 3,
        RectangleMode = 4,
        RotatedRectangleMode = 5,
        PolygonMode = 6,
        SegmentedLineMode = 7
      };

      static RubberBandTool *getInstance(QWidget *parent = nullptr);

      static void enable(RubberBandMode mode, bool markFirstSide = false);
      static void disable();
      static void clear();
      static RubberBandMode getMode();
      static void allowAllClicks();
      static void allowPoints(unsigned int pixTolerance);
      static Qt::MouseButton mouseButton();
      static QList<QPoint> getVertices();
      static bool isValid();
      static bool isPoint();
      static geos::geom::Geometry *geometry();
      static QRect rectangle();
      static double getAngle();
      static double getArea();
      static QRect cubePixels(CubeViewport const *vp, QPoint const &corner1,
                              QPoint const &corner2);

      void enableBanding(RubberBandMode mode, bool markFirstSide);
      void disableBanding();
      void enableAllClicks();
      void enablePoints(unsigned int pixTolerance);
      RubberBandMode getCurrentMode() const { return p_bandingMode; }
      Qt::MouseButton getMouseButton() const { return p_mouseButton; }

      void paintViewport(MdiCubeViewport *vp, QPainter *painter) override;

      static void calcRectCorners(QPoint corner1, QPoint corner2, QPoint &corner3,
                                  QPoint &corner4);

    signals:
      void modeChanged();
      void bandingComplete();
      void measureChange();

    public slots:
      void escapeKeyPress();

    protected slots:
      void mouseMove(QPoint p, Qt::MouseButton s) override;
      void mouseDoubleClick(QPoint p) override;
      void mouseButtonPress(QPoint p, Qt::MouseButton s) override;
      void mouseButtonRelease(QPoint p, Qt::MouseButton s) override;
      void scaleChanged() override;

    protected:
      void enableRubberBandTool() override;

    private:
      RubberBandTool(QWidget *parent);

      QList<QPoint> getFoundVertices();
      bool figureComplete() const;
      bool figureValid();
      bool figureIsPoint();
      geos::geom::Geometry *getGeometry();
      QRect getRectangle();
      double getAngleMeasure();
      double getAreaMeasure() const { return 0.0; }

      void reset();
      void repaint();
      void repaintLinked();
      bool accepted(Qt::MouseButton s) const;
      bool drawsOn(MdiCubeViewport *vp) const;
      QPoint snapMouse(QPoint p) const;
      void paintVerticesConnected(QPainter *painter);
      void paintRectangle(QPoint upperLeft, QPoint lowerRight, QPainter *painter);
      void paintCross(QPoint p, QPainter *painter);

      bool p_mouseDown;
      bool p_doubleClicking;
      bool p_tracking;
      bool p_allClicks;
      RubberBandMode p_bandingMode;
      QList<QPoint> p_vertices;
      QPoint p_mouseLoc;
      Qt::MouseButton p_mouseButton;
      bool p_markFirstSide;
      unsigned int p_pointTolerance;

      static RubberBandTool *p_instance;
  };
}

#endif
