#ifndef MeasureTool_h
#define MeasureTool_h

#include <QList>
#include <QPoint>

#include "iString.h"
#include "Tool.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QMenu;
class QStackedWidget;

namespace Orva {
  class MdiCubeViewport;
  class RubberBandComboBox;
  class TableMainWindow;

  /**
   * Measures the rubber band's figure on the active viewport and on the
   * viewports linked to it: the length of a line or segmented line, the
   * area of a circle, ellipse, rectangle, rotated rectangle or polygon and
   * the opening of an angle, in pixels and, through the cube's projection
   * or camera, in kilometres and metres. The current value shows in the
   * tool bar in the chosen unit; every measurement goes into the
   * "Measurements" table, one row per viewport (or per segment).
   */
  class MeasureTool : public Tool {
      Q_OBJECT

    public:
      MeasureTool(QWidget *parent);
      virtual ~MeasureTool();

      using Tool::addTo;
      void addTo(QMenu *menu) override;

      void initData();
      void setDistances(MdiCubeViewport *vp, QPoint lineStart, QPoint lineEnd);
      void updateDist(MdiCubeViewport *vp, int row);
      void updateRow(int row);
      void updateRows(int row);
      void addRow();

      TableMainWindow *tableWindow() const { return m_tableWindow; }
      QAction *menuAction() const { return m_menuAction; }
      QLineEdit *valueEdit() const { return m_valueEdit; }
      QComboBox *unitsBox() const { return m_unitsBox; }
      RubberBandComboBox *figureBox() const { return m_figureBox; }
      QCheckBox *allSegmentsBox() const { return m_allSegmentsBox; }

      //! The most recent measurement.
      double distanceKm() const { return m_distKm; }
      double distanceM() const { return m_distM; }
      double distancePixels() const { return m_distPixels; }
      double areaPixels() const { return m_areaPixels; }
      double areaKm2() const { return m_areaKm2; }
      double areaM2() const { return m_areaM2; }
      double angleRad() const { return m_angleRad; }
      double angleDeg() const { return m_angleDeg; }
      int recordedSegments() const { return m_segDistKm.size(); }

      //! The most segments of a segmented line that are recorded.
      static const int maxSegments = 75;

    public slots:
      void updateTool() override;
      void updateUnitsCombo();
      void updateDistEdit();

    protected slots:
      void rubberBandComplete() override;
      void mouseLeave() override;
      void updateMeasure() override;

    protected:
      QAction *toolPadAction(ToolPad *pad) override;
      QString menuName() const override;
      QWidget *createToolBarWidget(QStackedWidget *parent) override;
      void removeConnections(MdiCubeViewport *vp) override;
      void enableRubberBandTool() override;

    private:
      bool segmentRows() const;
      void setCell(int row, int column, double value);
      void setCell(int row, int column, QString const &text);

      QAction *m_menuAction;
      QLineEdit *m_valueEdit;
      QComboBox *m_unitsBox;
      int m_unitsChoice;
      double m_sampleFrom, m_sampleTo, m_lineFrom, m_lineTo;
      double m_latFrom, m_latTo, m_lonFrom, m_lonTo;
      double m_distKm, m_distM, m_distPixels;
      double m_angleRad, m_angleDeg;
      double m_areaKm2, m_areaM2, m_areaPixels;
      QList<double> m_segDistKm, m_segDistPixels, m_segSampleFrom, m_segSampleTo, m_segLineFrom,
                    m_segLineTo, m_segLatFrom, m_segLatTo, m_segLonFrom, m_segLonTo;
      int m_linkedCount;
      iString m_cubeDir, m_cubeName;
      TableMainWindow *m_tableWindow;
      RubberBandComboBox *m_figureBox;
      QCheckBox *m_allSegmentsBox;
  };
}

#endif
