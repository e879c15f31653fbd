#ifndef CubePlotCurve_h
#define CubePlotCurve_h

#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointF>
#include <QPointer>
#include <QString>

#include "PlotCurve.h"

class QMimeData;
class QMouseEvent;
class QPainter;

namespace Orva {
  class CubeViewport;

  /**
   * A plot curve that remembers where its data came from: the file name of
   * the source cube and the corners of the source region in cube
   * coordinates. It outlines that region on viewports of the same file, names
   * itself after its source, and is what users move between plot windows:
   * its legend entry can be dragged, and a right click on it offers Cut,
   * Copy, Delete and Configure. It moves as the MIME type
   * "application/orva3-plot-curve": the plain curve's byte form followed by
   * a part headed "PLOT_TOOL_CURVE_V1".
   */
  class CubePlotCurve : public QObject, public PlotCurve, public LegendWidgetWatcher {
      Q_OBJECT

    public:
      CubePlotCurve(PlotCurve::Units xUnits, PlotCurve::Units yUnits);
      explicit CubePlotCurve(QByteArray const &bytes);
      virtual ~CubePlotCurve();

      //! The MIME type of curves on the clipboard and in drag and drop.
      static QString mimeType() { return "application/orva3-plot-curve"; }

      QByteArray toByteArray() const;
      QMimeData *createMimeData() const;

      void setSource(CubeViewport *viewport, QList<QPoint> screenPoints, int band = -1);
      void copySource(CubePlotCurve const &other);
      QString sourceCube() const;
      QList<QPointF> sourceVertices() const;

      void enableAutoRenaming(bool enable);
      bool autoRenaming() const { return m_renameAutomatically; }

      //! The widget that stands for this curve in its plot's legend, or null.
      QWidget *legendItem() const;

      void paint(CubeViewport *viewport, QPainter *painter);

      bool eventFilter(QObject *watched, QEvent *event) override;
      void legendWidgetMade(QWidget *widget) override;

    signals:
      void needsRepaint();
      void removing();

    protected:
      void mousePressEvent(QMouseEvent *event);

    private slots:
      void updateLegendItemWidget();

    private:
      void removeCurve();

      QPointer<QWidget> m_legendItem;
      QString m_originalName;
      bool m_renameAutomatically;
      QList<QPointF> m_pointList;
      QString m_sourceCube;
  };
}

Q_DECLARE_METATYPE(Orva::CubePlotCurve *)

#endif
