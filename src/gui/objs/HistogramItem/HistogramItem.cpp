/*
 * Turns interval data, a colour and a baseline into bars on a Qwt plot. The setters for data,
 * colour, baseline and orientation store into the private data and call itemChanged() to tell the
 * plot. boundingRect() reports the area the bars cover, baseline included, and draw() maps each
 * interval and value to pixels and passes a rectangle to drawBar(), which takes its colour from
 * the painter's pen. Apart from the drawing, setVertices() turns viewport pixels into cube
 * positions, and needs setViewPort() to be called first.
 */
#include "HistogramItem.h"

#include "CubeViewport.h"

#include <cmath>
#include <utility>

#include <QPainter>
#include <QPen>
#include <QRect>

#include <qwt_painter.h>
#include <qwt_scale_map.h>

namespace Orva {

  struct HistogramItem::PrivateData {
    int attributes = 0;
    QwtIntervalData data;
    // Invalid until setColor() stores a colour.
    QColor color;
    double reference = 0.0;
  };


  HistogramItem::HistogramItem(QString const &title) : QObject(), QwtPlotItem(QwtText(title)) {
    init();
  }


  HistogramItem::HistogramItem(QwtText const &title) : QObject(), QwtPlotItem(title) {
    init();
  }


  HistogramItem::~HistogramItem() {
    delete d_data;
  }


  // Both constructors call this first, because the setters and draw() dereference d_data without a
  // check.
  void HistogramItem::init() {
    d_data = new PrivateData;
    p_viewport = nullptr;
    // With AutoScale on, the plot takes boundingRect() into account when it scales its axes.
    setItemAttribute(QwtPlotItem::AutoScale, true);
    setItemAttribute(QwtPlotItem::Legend, true);
    setZ(20.0);
  }


  // Reports a change on each call, even for equal data, since old and new are not compared.
  void HistogramItem::setData(QwtIntervalData const &data) {
    d_data->data = data;
    itemChanged();
  }


  // The reference points into the item: it dies with the item and shows new content after the next
  // setData().
  QwtIntervalData const &HistogramItem::data() const {
    return d_data->data;
  }


  void HistogramItem::setColor(QColor const &color) {
    if (d_data->color != color) {
      d_data->color = color;
      itemChanged();
    }
  }


  QColor HistogramItem::color() const {
    return d_data->color;
  }


  void HistogramItem::setBaseline(double reference) {
    // A NaN compares unequal, so it always counts as a change.
    if (!(d_data->reference == reference)) {
      d_data->reference = reference;
      itemChanged();
    }
  }


  double HistogramItem::baseline() const {
    return d_data->reference;
  }


  // VerticalBars is 0 and so has no bit to store; vertical bars come back by turning
  // HorizontalBars off.
  void HistogramItem::setHistogramAttribute(HistogramAttribute attribute, bool on) {
    if (testHistogramAttribute(attribute) == on) return;
    if (on) d_data->attributes |= attribute;
    else d_data->attributes &= ~attribute;
    itemChanged();
  }


  bool HistogramItem::testHistogramAttribute(HistogramAttribute attribute) const {
    return d_data->attributes & attribute;
  }


  QRectF HistogramItem::boundingRect() const {
    QRectF rect = d_data->data.boundingRect();
    // The negated comparisons also catch a NaN size. Equal values give a height of 0, and that
    // rectangle is returned without being stretched to the baseline.
    if (!(rect.width() > 0.0) || !(rect.height() > 0.0)) return rect;

    double base = d_data->reference;
    if (!testHistogramAttribute(HorizontalBars)) {
      if (base > rect.y() + rect.height()) {
        rect.setHeight(base - rect.y());
      }
      else if (base < rect.y()) {
        // Moves the lower edge to the baseline and keeps the upper one: values 2 to 5 with
        // baseline 0 turn y 2, height 3 into y 0, height 3 + (2 - 0) = 5.
        double oldY = rect.y();
        double height = rect.height() + (oldY - base);
        rect = QRectF(rect.x(), base, rect.width(), height);
      }
    }
    else {
      // Horizontal bars have their values along x, so the axes are exchanged before x is compared
      // with the baseline.
      rect = QRectF(rect.y(), rect.x(), rect.height(), rect.width());
      if (rect.x() > base) {
        double oldX = rect.x();
        rect = QRectF(base, rect.y(), rect.width() + (oldX - base), rect.height());
      }
      else if (rect.x() + rect.width() < base) {
        rect.setWidth(base - rect.x());
      }
    }
    return rect;
  }


  int HistogramItem::rtti() const {
    return QwtPlotItem::Rtti_PlotHistogram;
  }


  void HistogramItem::draw(QPainter *painter, QwtScaleMap const &xMap, QwtScaleMap const &yMap,
                           QRectF const &) const {
    QwtIntervalData const &data = d_data->data;
    // drawBar() reads the bar colour from this pen, so it must be set before the loop.
    painter->setPen(QPen(d_data->color, 0, Qt::SolidLine));

    auto X = [&xMap](double v) { return qRound(xMap.transform(v)); };
    auto Y = [&yMap](double v) { return qRound(yMap.transform(v)); };
    int x0 = X(d_data->reference);
    int y0 = Y(d_data->reference);

    int n = data.size();
    for (int i = 0; i < n; i++) {
      if (!testHistogramAttribute(HorizontalBars)) {
        int y2 = Y(data.value(i));
        // A bar that rounds to the baseline's own pixel is left out; otherwise drawBar() would
        // still paint its edges there.
        if (y2 == y0) continue;
        int x1 = X(data.interval(i).minValue());
        int x2 = X(data.interval(i).maxValue());
        // An inverted axis maps the interval's minimum to the larger pixel.
        if (x1 > x2) std::swap(x1, x2);
        if (i < n - 2) {
          int xx1 = X(data.interval(i + 1).minValue());
          int xx2 = X(data.interval(i + 1).maxValue());
          if (x2 == qMin(xx1, xx2)) {
            int yy2 = Y(data.value(i + 1));
            if (yy2 != y0 && ((yy2 < y0 && y2 < y0) || (yy2 > y0 && y2 > y0))) {
              // Leave one pixel between neighbouring bars.
              x2--;
            }
          }
        }
        // The height is negative when the value lies above the baseline on screen; drawBar()
        // normalizes the rectangle.
        drawBar(painter, Qt::Vertical, QRect(x1, y0, x2 - x1, y2 - y0));
      }
      else {
        int x2 = X(data.value(i));
        if (x2 == x0) continue;
        int y1 = Y(data.interval(i).minValue());
        int y2 = Y(data.interval(i).maxValue());
        if (y1 > y2) std::swap(y1, y2);
        if (i < n - 2) {
          int yy1 = Y(data.interval(i + 1).minValue());
          int yy2 = Y(data.interval(i + 1).maxValue());
          if (y2 == qMin(yy1, yy2)) {
            int xx2 = X(data.value(i + 1));
            if (xx2 != x0 && ((xx2 < x0 && x2 < x0) || (xx2 > x0 && x2 > x0))) {
              y2++;
            }
          }
        }
        drawBar(painter, Qt::Horizontal, QRect(x0, y1, x2 - x0, y2 - y1));
      }
    }
  }


  // Paints the fill first and the bevel over its border: light at the top and left, dark at the
  // bottom and right.
  void HistogramItem::drawBar(QPainter *painter, Qt::Orientation, QRect const &rect) const {
    painter->save();

    QColor color = painter->pen().color();
    QRect r = rect.normalized();
    QColor light = color.lighter(125);
    QColor dark = color.darker(125);

    painter->setBrush(QBrush(color, Qt::SolidPattern));
    painter->setPen(Qt::NoPen);
    QwtPainter::drawRect(painter, r.x() + 1, r.y() + 1, r.width() - 2, r.height() - 2);
    painter->setBrush(Qt::NoBrush);

    auto pen = [](QColor const &c, int width) {
      return QPen(QBrush(c), width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    };

    painter->setPen(pen(light, 2));
    QwtPainter::drawLine(painter, r.left() + 1, r.top() + 2, r.right() + 1, r.top() + 2);

    painter->setPen(pen(dark, 2));
    QwtPainter::drawLine(painter, r.left() + 1, r.bottom(), r.right() + 1, r.bottom());

    painter->setPen(pen(light, 1));
    QwtPainter::drawLine(painter, r.left(), r.top() + 1, r.left(), r.bottom());
    // The inner column is one pixel shorter at each end than the outer one, which slants the
    // corners of the bevel.
    QwtPainter::drawLine(painter, r.left() + 1, r.top() + 2, r.left() + 1, r.bottom() - 1);

    painter->setPen(pen(dark, 1));
    // The outer dark column lies one pixel beyond the rectangle. A bar at x 10 with width 9 has
    // its dark columns at 18 and 19.
    QwtPainter::drawLine(painter, r.right() + 1, r.top() + 1, r.right() + 1, r.bottom());
    QwtPainter::drawLine(painter, r.right(), r.top() + 2, r.right(), r.bottom() - 1);

    // Brings back the pen set by draw(); without it the next bar would take the dark edge colour
    // as its own.
    painter->restore();
  }


  // The viewport is not owned, and must still exist whenever setVertices() is called.
  void HistogramItem::setViewPort(CubeViewport *viewport) {
    p_viewport = viewport;
  }


  CubeViewport *HistogramItem::getViewPort() const {
    return p_viewport;
  }


  // Replaces the stored positions. They are computed at the time of the call and are not updated
  // when the viewport changes later. Without a viewport the list ends up empty, even if it held
  // positions before.
  void HistogramItem::setVertices(QList<QPoint> const &points) {
    p_vertices.clear();
    if (!p_viewport) return;
    for (QPoint const &point : points) {
      double sample = 0.0, line = 0.0;
      p_viewport->viewportToCube(point.x(), point.y(), sample, line);
      p_vertices.append(QPointF(sample, line));
    }
  }


  QList<QPointF> HistogramItem::getVertices() const {
    return p_vertices;
  }
}
