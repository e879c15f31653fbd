#ifndef ScatterPlotConfigDialog_h
#define ScatterPlotConfigDialog_h

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QList>
#include <QMetaType>
#include <QPair>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>

#include "Cube.h"
#include "QwtAdapter.h"

namespace Orva {
  class MdiCubeViewport;
  class ScatterPlotTool;
  class Workspace;

  /**
   * The modeless dialog in which the user chooses the data of a new scatter
   * plot: a cube and band for each axis (the y cube of the same size as the
   * x cube), a bin count per axis and whether only the area visible in the
   * x cube's viewport is binned. The choosers follow the cubes the
   * workspace's viewports show whenever one of the dialog's widgets changes.
   */
  class ScatterPlotConfigDialog : public QDialog {
      Q_OBJECT

    public:
      ScatterPlotConfigDialog(MdiCubeViewport *activeViewport, Workspace *workspace,
                              ScatterPlotTool *tool, QWidget *parent = nullptr);
      virtual ~ScatterPlotConfigDialog();

      Cube *xAxisCube() const;
      Cube *yAxisCube() const;
      int xAxisCubeBand() const;
      int yAxisCubeBand() const;
      int xAxisBinCount() const;
      int yAxisBinCount() const;
      MdiCubeViewport *xAxisCubeViewport() const;
      MdiCubeViewport *yAxisCubeViewport() const;
      QwtDoubleRange sampleRange() const;
      QwtDoubleRange lineRange() const;

      QSize sizeHint() const override;

      QPair<QwtDoubleRange, QwtDoubleRange> sampleLineRanges() const;
      static QList<Cube *> removeFromList(QList<Cube *> list, QList<Cube *> toRemove);

      // The widgets, for the viewer's tests and scripted use.
      QComboBox *xCubeChooser() const { return m_xAxisCubeCombo; }
      QSpinBox *xBandBox() const { return m_xAxisCubeBandSpinBox; }
      QSpinBox *xBinCountBox() const { return m_xAxisBinCountSpinBox; }
      QCheckBox *visibleRangeBox() const { return m_useViewportRangesCheckBox; }
      QComboBox *yCubeChooser() const { return m_yAxisCubeCombo; }
      QSpinBox *yBandBox() const { return m_yAxisCubeBandSpinBox; }
      QSpinBox *yBinCountBox() const { return m_yAxisBinCountSpinBox; }
      QPushButton *createButton() const { return m_createButton; }

    private slots:
      void refreshWidgetStates();

    private:
      static void synchronise(QComboBox *chooser, QList<Cube *> const &wanted);
      static Cube *cubeOf(QComboBox *chooser);
      MdiCubeViewport *lastViewportShowing(Cube *cube) const;

      Workspace *m_workspace;
      QPointer<QComboBox> m_xAxisCubeCombo;
      QPointer<QSpinBox> m_xAxisCubeBandSpinBox;
      QPointer<QSpinBox> m_xAxisBinCountSpinBox;
      QPointer<QCheckBox> m_useViewportRangesCheckBox;
      QPointer<QComboBox> m_yAxisCubeCombo;
      QPointer<QSpinBox> m_yAxisCubeBandSpinBox;
      QPointer<QSpinBox> m_yAxisBinCountSpinBox;
      QPointer<QPushButton> m_createButton;
      Cube *m_oldXAxisCube;
  };
}

Q_DECLARE_METATYPE(Orva::Cube *)

#endif
