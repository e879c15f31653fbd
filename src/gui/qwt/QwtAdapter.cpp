// Qwt's plot layout, used here to lay a plot out at trial sizes, declares a
// flags argument with the default 0, a form that the library's cut-off of
// Qt's deprecated forms removes: this file alone keeps those forms.
#undef QT_DISABLE_DEPRECATED_BEFORE
#define QT_DISABLE_DEPRECATED_BEFORE 0x050E00

#include "QwtAdapter.h"

#include <algorithm>
#include <cmath>

#include <QEvent>
#include <QFont>

#include <qwt_plot.h>
#include <qwt_plot_layout.h>
#include <qwt_plot_item.h>
#include <qwt_plot_zoomer.h>
#include <qwt_scale_engine.h>
#include <qwt_scale_widget.h>

namespace Orva {

  QRectF QwtIntervalData::boundingRect() const {
    int n = size();
    if (n == 0) return QRectF(1.0, 1.0, -2.0, -2.0);
    double minX = m_intervals[0].minValue();
    double maxX = m_intervals[0].maxValue();
    double minY = m_values[0];
    double maxY = m_values[0];
    for (int i = 1; i < n; i++) {
      minX = std::min(minX, m_intervals[i].minValue());
      maxX = std::max(maxX, m_intervals[i].maxValue());
      minY = std::min(minY, m_values[i]);
      maxY = std::max(maxY, m_values[i]);
    }
    return QRectF(minX, minY, maxX - minX, maxY - minY);
  }


  QVector<QwtIntervalSample> QwtIntervalData::samples() const {
    QVector<QwtIntervalSample> result;
    for (int i = 0; i < size(); i++) result << QwtIntervalSample(m_values[i], m_intervals[i]);
    return result;
  }


  QwtSymbol *PlotSymbolStyle::makeSymbol() const {
    return new QwtSymbol(style, brush, pen, size);
  }


  void WatchedLegend::updateLegend(QVariant const &itemInfo, QList<QwtLegendData> const &data) {
    QwtLegend::updateLegend(itemInfo, data);
    QwtPlotItem *item = qvariant_cast<QwtPlotItem *>(itemInfo);
    LegendWidgetWatcher *watcher = dynamic_cast<LegendWidgetWatcher *>(item);
    if (!watcher) return;
    for (QWidget *widget : legendWidgets(itemInfo)) watcher->legendWidgetMade(widget);
  }


  QWidget *WatchedLegend::widgetOf(QwtPlotItem const *item) const {
    if (!item || !item->plot()) return nullptr;
    return legendWidget(item->plot()->itemToInfo(const_cast<QwtPlotItem *>(item)));
  }


  namespace QwtAdapter {

    QwtPlotZoomer *makeZoomer(QwtPlot *plot) {
      QwtPlotZoomer *zoomer = new QwtPlotZoomer(plot->canvas(), true);
      zoomer->setZoomBase(true);
      return zoomer;
    }


    void setAxisFromDivision(QwtPlot *plot, int axis, QwtScaleDiv const &division,
                             double margin) {
      plot->setAxisScale(axis, division.lowerBound() - margin, division.upperBound() + margin);
    }


    QwtScaleDiv divideAxis(QwtPlot *plot, int axis, double min, double max,
                           int maxMajor, int maxMinor) {
      return plot->axisScaleEngine(axis)->divideScale(min, max, maxMajor, maxMinor, 0.0);
    }


    void scaleFromZero(QwtPlot *plot, int axis) {
      QwtScaleEngine *engine = plot->axisScaleEngine(axis);
      engine->setReference(0.0);
      engine->setAttribute(QwtScaleEngine::IncludeReference, true);
      plot->setAxisAutoScale(axis, true);
    }


    /**
     * Lays the plot out, as its own layout would, at larger sizes until the
     * title of every shown axis fits on one line along its axis between the
     * scale's ends, where the axis draws it.
     */
    QSize wholeTitlesSize(QwtPlot const *plot, QSize size) {
      QwtPlotLayout const *own = plot->plotLayout();
      QwtPlotLayout layout;
      layout.setSpacing(own->spacing());
      layout.setLegendPosition(own->legendPosition(), own->legendRatio());
      for (int axis = 0; axis < QwtPlot::axisCnt; axis++) {
        layout.setCanvasMargin(own->canvasMargin(axis), axis);
        layout.setAlignCanvasToScale(axis, own->alignCanvasToScale(axis));
      }
      QMargins margins = plot->contentsMargins();
      QSize border(margins.left() + margins.right(), margins.top() + margins.bottom());

      // The axes' lengths grow with the plot's size, so two rounds are enough.
      for (int round = 0; round < 2; round++) {
        layout.activate(plot, QRectF(QPointF(margins.left(), margins.top()), size - border),
                        QwtPlotLayout::Options());
        QSize grow(0, 0);
        for (int axis = 0; axis < QwtPlot::axisCnt; axis++) {
          QwtScaleWidget const *scale = plot->axisWidget(axis);
          if (!plot->axisEnabled(axis) || !scale || scale->title().isEmpty()) continue;
          int start = 0, end = 0;
          scale->getBorderDistHint(start, end);
          start = std::max(start, scale->startBorderDist());
          end = std::max(end, scale->endBorderDist());
          int title = (int) std::ceil(scale->title().textSize(scale->font()).width());
          bool horizontal = axis == QwtPlot::xBottom || axis == QwtPlot::xTop;
          QRectF rect = layout.scaleRect(axis);
          int length = (int) std::floor(horizontal ? rect.width() : rect.height());
          int missing = title + start + end - length;
          if (missing <= 0) continue;
          if (horizontal) grow.setWidth(std::max(grow.width(), missing));
          else grow.setHeight(std::max(grow.height(), missing));
        }
        if (grow.isNull()) break;
        size += grow;
      }
      return size;
    }


    namespace {
      /**
       * Keeps the fonts the plot's axis titles were given beside the completed
       * fonts made from them, and completes the titles again whenever the
       * plot's or an axis widget's font changes: a completed font holds every
       * property, so it would otherwise keep those of the old font.
       */
      class TitleFonts : public QObject {
        public:
          explicit TitleFonts(QwtPlot *plot) : QObject(plot), m_plot(plot) {
            plot->installEventFilter(this);
            for (int axis = 0; axis < QwtPlot::axisCnt; axis++) {
              if (QwtScaleWidget *scale = plot->axisWidget(axis)) scale->installEventFilter(this);
            }
          }

          //! The plot's keeper, made on first use.
          static TitleFonts *of(QwtPlot *plot) {
            for (QObject *child : plot->children()) {
              if (TitleFonts *fonts = dynamic_cast<TitleFonts *>(child)) return fonts;
            }
            return new TitleFonts(plot);
          }

          void complete() {
            for (int axis = 0; axis < QwtPlot::axisCnt; axis++) {
              QwtScaleWidget *scale = m_plot->axisWidget(axis);
              if (!scale) continue;
              QwtText title = scale->title();
              if (!title.testPaintAttribute(QwtText::PaintUsingTextFont)) continue;
              // A title still in the font completed here starts again from the font it was
              // given; any other font is a new one given to it.
              Fonts &fonts = m_fonts[axis];
              if (!fonts.known || !(title.font() == fonts.completed)) fonts.given = title.font();
              QFont font = fonts.given.resolve(scale->font());
              font.resolve(QFont::AllPropertiesResolved);
              fonts.completed = font;
              fonts.known = true;
              title.setFont(font);
              scale->setTitle(title);
            }
          }

        protected:
          bool eventFilter(QObject *, QEvent *event) override {
            if (event->type() == QEvent::FontChange) complete();
            return false;
          }

        private:
          struct Fonts {
            bool known = false;
            QFont given;
            QFont completed;
          };
          QwtPlot *m_plot;
          Fonts m_fonts[QwtPlot::axisCnt];
      };
    }


    void completeTitleFonts(QwtPlot *plot) {
      TitleFonts::of(plot)->complete();
    }
  }
}
