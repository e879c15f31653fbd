/*
 * Ties a plotted curve to a cube file and a region in it, and lets the user move or remove the
 * curve through its legend entry. setSource turns viewport points into cube coordinates, and paint
 * turns them back on a viewport that shows the same file name. Drag and clipboard both carry the
 * byte form, so toByteArray and the reading constructor must keep the same field order. Mouse
 * events arrive through an event filter on the legend widget, which has to be installed again when
 * the legend makes a new widget. Removal is queued, because it starts inside that event handling.
 */
#include "CubePlotCurve.h"

#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QFileInfo>
#include <QIcon>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

#include <qwt_legend.h>
#include <qwt_plot.h>

#include "Cube.h"
#include "CubePlotCurveConfigureDialog.h"
#include "CubeViewport.h"
#include "Filename.h"

namespace Orva {

  namespace {
    char const *const toolCurveHeader = "PLOT_TOOL_CURVE_V1";
  }


  CubePlotCurve::CubePlotCurve(PlotCurve::Units xUnits, PlotCurve::Units yUnits)
    : QObject(), PlotCurve(xUnits, yUnits), m_renameAutomatically(true) {
    updateLegendItemWidget();
  }


  CubePlotCurve::CubePlotCurve(QByteArray const &bytes)
    : QObject(), PlotCurve((PlotCurve::Units) 0, (PlotCurve::Units) 0),
      m_renameAutomatically(true) {
    // The base class reads its own part first and returns the bytes behind it, where the tool part
    // has to begin. m_originalName is not in the form, so the first setSource takes the title read
    // here as its base name.
    QByteArray rest = fromByteArray(bytes);

    ByteFormReader reader(rest, "CubePlotCurve");
    readHeader(reader, toolCurveHeader, "CubePlotCurve");
    QString cube = QString::fromUtf8(reader.readSized("name length", "source cube"));
    qint32 count = reader.readCount("vertex count", "vertices", 16);
    QList<QPointF> vertices;
    for (int i = 0; i < count; i++) {
      double sample = reader.readDouble("vertices");
      double line = reader.readDouble("vertices");
      vertices << QPointF(sample, line);
    }
    m_sourceCube = cube;
    m_pointList = vertices;
  }


  CubePlotCurve::~CubePlotCurve() {
    if (m_legendItem) {
      // The base classes are destroyed after this body, QObject last, so its automatic cleanup
      // would leave the filter and the slot in place while the PlotCurve part is already gone.
      m_legendItem->removeEventFilter(this);
      disconnect(m_legendItem, nullptr, this, nullptr);
    }
  }


  QByteArray CubePlotCurve::toByteArray() const {
    QByteArray bytes = PlotCurve::toByteArray();
    // An empty source adds 26 bytes: 18 header characters without a terminator, a four-byte name
    // length and a four-byte vertex count. Each vertex adds 16 more.
    bytes.append(toolCurveHeader);
    ByteForm::appendSized(bytes, m_sourceCube.toUtf8());
    ByteForm::appendInt(bytes, m_pointList.size());
    for (QPointF const &vertex : m_pointList) {
      ByteForm::appendDouble(bytes, vertex.x());
      ByteForm::appendDouble(bytes, vertex.y());
    }
    return bytes;
  }


  QMimeData *CubePlotCurve::createMimeData() const {
    QMimeData *data = new QMimeData;
    data->setData(mimeType(), toByteArray());
    return data;
  }


  void CubePlotCurve::setSource(CubeViewport *viewport, QList<QPoint> screenPoints, int band) {
    // Drop the suffix of the previous source first, or names would pile up as "Average - img -
    // other". The first call has no suffix to drop and records the base name instead.
    if (!m_originalName.isEmpty() && !m_sourceCube.isEmpty() && m_renameAutomatically) {
      setTitle(m_originalName);
    }
    else if (m_originalName.isEmpty()) {
      m_originalName = title().text();
    }

    m_sourceCube.clear();
    m_pointList.clear();

    if (viewport) {
      m_sourceCube = Filename::ToQt(viewport->cube()->getFilename());

      if (m_renameAutomatically) {
        // baseName() stops at the first dot, so "Average" with img.lev1.cub and band 2 becomes
        // "Average - img+2".
        QString name = title().text() + " - " + QFileInfo(m_sourceCube).baseName();
        if (band != -1) name += "+" + QString::number(band);
        setTitle(name);
      }

      for (QPoint const &point : screenPoints) {
        double sample = 0.0, line = 0.0;
        viewport->viewportToCube(point.x(), point.y(), sample, line);
        m_pointList << QPointF(sample, line);
      }
    }

    emit needsRepaint();
  }


  void CubePlotCurve::copySource(CubePlotCurve const &other) {
    m_sourceCube = other.m_sourceCube;
    m_pointList = other.m_pointList;
    emit needsRepaint();
  }


  QString CubePlotCurve::sourceCube() const {
    return m_sourceCube;
  }


  QList<QPointF> CubePlotCurve::sourceVertices() const {
    return m_pointList;
  }


  void CubePlotCurve::enableAutoRenaming(bool enable) {
    m_renameAutomatically = enable;
  }


  QWidget *CubePlotCurve::legendItem() const {
    return m_legendItem;
  }


  void CubePlotCurve::paint(CubeViewport *viewport, QPainter *painter) {
    if (!viewport || !viewport->cube()) return;
    if (m_sourceCube != Filename::ToQt(viewport->cube()->getFilename())) return;

    // A QPen made from a colour is solid, and stays so when the curve's own style is NoPen.
    QPen outline(pen().color());
    outline.setWidth(pen().width());
    if (pen().style() != Qt::NoPen) outline.setStyle(pen().style());
    painter->setPen(outline);

    int count = m_pointList.size();
    for (int i = 1; i <= count; i++) {
      QPointF const &from = m_pointList[i - 1];
      // The modulo closes the polygon: with 4 vertices, i = 4 joins vertex 3 to vertex 0. Without
      // vertices the loop body never runs, so there is no modulo by zero.
      QPointF const &to = m_pointList[i % count];
      int x1, y1, x2, y2;
      viewport->cubeToViewport(from.x(), from.y(), x1, y1);
      viewport->cubeToViewport(to.x(), to.y(), x2, y2);
      painter->drawLine(x1, y1, x2, y2);
    }
  }


  bool CubePlotCurve::eventFilter(QObject *watched, QEvent *event) {
    Q_UNUSED(watched);
    switch (event->type()) {
      case QEvent::MouseButtonPress:
        mousePressEvent(static_cast<QMouseEvent *>(event));
        return true;
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
        return true;
      default:
        return false;
    }
  }


  void CubePlotCurve::legendWidgetMade(QWidget *widget) {
    if (m_legendItem == widget) return;
    if (m_legendItem) {
      m_legendItem->removeEventFilter(this);
      disconnect(m_legendItem, nullptr, this, nullptr);
    }
    m_legendItem = widget;
    widget->installEventFilter(this);
    // A QPointer is cleared before destroyed() is emitted, so the slot finds m_legendItem null and
    // can look for a successor.
    connect(widget, SIGNAL(destroyed(QObject *)), this, SLOT(updateLegendItemWidget()));
  }


  void CubePlotCurve::updateLegendItemWidget() {
    // The legend makes the widgets; when the one we watch goes, take the
    // widget it now has for us, if any (it hands over new ones itself).
    if (m_legendItem) return;
    if (!plot()) return;
    if (WatchedLegend *legend = dynamic_cast<WatchedLegend *>(plot()->legend())) {
      if (QWidget *widget = legend->widgetOf(this)) legendWidgetMade(widget);
    }
  }


  void CubePlotCurve::mousePressEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton) {
      QWidget *source = m_legendItem;
      if (plot()) {
        if (QwtLegend *legend = qobject_cast<QwtLegend *>(plot()->legend())) {
          // All entries of a QwtLegend share this contents widget, which becomes the parent of the
          // QDrag and the source that a drop target sees.
          source = legend->contentsWidget();
        }
      }
      if (!source) return;
      QDrag *drag = new QDrag(source);
      drag->setHotSpot(QPoint(0, 0));
      drag->setMimeData(createMimeData());
      if (m_legendItem) drag->setPixmap(m_legendItem->grab());
      Qt::DropAction result = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
      if (result == Qt::MoveAction) removeCurve();
    }
    else if (event->button() == Qt::RightButton) {
      QMenu menu;
      QAction *cutAct = menu.addAction(QIcon::fromTheme("edit-cut", QIcon()), "Cut");
      QAction *copyAct = menu.addAction(QIcon::fromTheme("edit-copy", QIcon()), "Copy");
      menu.addSeparator();
      QAction *deleteAct = menu.addAction(QIcon::fromTheme("edit-delete", QIcon()), "Delete");
      menu.addSeparator();
      QString icon = Filename::ToQt(Filename("$base/icons/plot_configure.png").Expanded());
      QAction *configAct = menu.addAction(QIcon(QPixmap(icon)), "Configure...");

      QWidget *origin = m_legendItem;
      QPoint at = origin ? origin->mapToGlobal(event->pos()) : event->globalPos();
      QAction *chosen = menu.exec(at);

      if (chosen == cutAct) {
        // The bytes must be made before removeCurve, which turns the colour transparent.
        QApplication::clipboard()->setMimeData(createMimeData(), QClipboard::Clipboard);
        removeCurve();
      }
      else if (chosen == copyAct) {
        QApplication::clipboard()->setMimeData(createMimeData(), QClipboard::Clipboard);
      }
      else if (chosen == deleteAct) {
        removeCurve();
      }
      else if (chosen == configAct) {
        CubePlotCurveConfigureDialog dialog(this, nullptr);
        dialog.exec();
        emit needsRepaint();
      }
    }
  }


  void CubePlotCurve::removeCurve() {
    setColor(QColor(255, 255, 255, 0));
    emit needsRepaint();
    // Queued, since the caller is still running in this object's event filter; deletion has to
    // wait for the event loop.
    connect(this, SIGNAL(removing()), this, SLOT(deleteLater()), Qt::QueuedConnection);
    if (plot()) connect(this, SIGNAL(removing()), plot(), SLOT(replot()), Qt::QueuedConnection);
    emit removing();
  }
}
