#ifndef VisualDisplay_h
#define VisualDisplay_h

#include <QPixmap>
#include <QSize>
#include <QVector>
#include <QWidget>

#include "Statistics.h"
#include "Stretch.h"

namespace Orva {

  /**
   * Draws a box of pixel values cell by cell: as text, as gray levels
   * through a stretch of the box's 0.5 to 99.5 percent range, or as each
   * pixel's deviation from the box mean, from green (at the mean) to red
   * (at the minimum or maximum). The cell of the clicked pixel is outlined
   * in red and kept in the middle of the widget; moving the mouse over a
   * cell reports its sample, line and value.
   */
  class VisualDisplay : public QWidget {
      Q_OBJECT

    public:
      VisualDisplay(QWidget *parent = nullptr);
      virtual ~VisualDisplay();

      QSize sizeHint() const override;

      void setPixelData(QVector<QVector<double> > data, int samp, int line);
      void setSamples(int samples);
      void setLines(int lines);
      void paintPixmap();
      void updateSize();

      //! What the display holds and how it draws, for its users and tests.
      int boxSamples() const { return m_boxSamps; }
      int boxLines() const { return m_boxLines; }
      int cellWidth() const { return m_boxWidth; }
      int cellHeight() const { return m_boxHeight; }
      int firstSample() const { return m_ulSamp; }
      int firstLine() const { return m_ulLine; }
      bool hasData() const { return m_set; }
      bool textMode() const { return m_showText; }
      bool pixelMode() const { return m_showPixels; }
      bool deviationMode() const { return m_showDeviation; }
      const QPixmap &pixmap() const { return m_pixmap; }
      const Stretch &stretch() const { return m_stretch; }
      const Statistics &statistics() const { return m_stats; }
      const QVector<QVector<double> > &pixelData() const { return m_pixelData; }
      //! The widget position of the pixmap's top-left corner.
      QPoint origin() const;
      //! The colour a cell value gets in pixel or deviation mode; invalid in text mode.
      QColor cellColor(double value) const;

    signals:
      void setSample(QString text);
      void setLine(QString text);
      void setDn(QString text);

    public slots:
      void setBoxSize(int size);
      void showText(bool on);
      void showPixels(bool on);
      void showDeviation(bool on);

    protected:
      void mouseMoveEvent(QMouseEvent *event) override;
      void leaveEvent(QEvent *event) override;
      void paintEvent(QPaintEvent *event) override;

    private:
      void reportNothing();

      int m_boxSamps;
      int m_boxLines;
      int m_boxWidth;
      int m_boxHeight;
      int m_oldWidth;
      int m_oldHeight;
      int m_ulSamp;
      int m_ulLine;
      bool m_set;
      bool m_showText;
      bool m_showPixels;
      bool m_showDeviation;
      QPixmap m_pixmap;
      Stretch m_stretch;
      Statistics m_stats;
      QVector<QVector<double> > m_pixelData;
  };
}

#endif
