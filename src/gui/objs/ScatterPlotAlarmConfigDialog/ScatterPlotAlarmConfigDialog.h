#ifndef ScatterPlotAlarmConfigDialog_h
#define ScatterPlotAlarmConfigDialog_h

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>

namespace Orva {
  class ScatterPlotWindow;

  /**
   * Edits the alarm settings of one scatter plot window: the cube box whose
   * pixels are highlighted on the plot, and the box around the mouse on the
   * plot (in screen pixels or in DNs) whose pixels are highlighted on the
   * viewports. OK and Apply store the settings in the window; they are
   * enabled only while the box sizes are odd and the DN sizes are numbers
   * not below 0. The dialog closes and deletes itself with its window.
   */
  class ScatterPlotAlarmConfigDialog : public QDialog {
      Q_OBJECT

    public:
      ScatterPlotAlarmConfigDialog(ScatterPlotWindow *window, QWidget *parent = nullptr);
      virtual ~ScatterPlotAlarmConfigDialog();

      // The widgets, for the viewer's tests and scripted use.
      QCheckBox *plotAlarmBox() const { return m_alarmOntoPlot; }
      QSpinBox *samplesBox() const { return m_alarmOntoPlotSamples; }
      QSpinBox *linesBox() const { return m_alarmOntoPlotLines; }
      QCheckBox *viewportAlarmBox() const { return m_alarmOntoViewport; }
      QComboBox *unitsChooser() const { return m_alarmOntoViewportUnits; }
      QLineEdit *xDnBoxSizeEdit() const { return m_alarmOntoViewportXDnSize; }
      QLineEdit *yDnBoxSizeEdit() const { return m_alarmOntoViewportYDnSize; }
      QSpinBox *widthBox() const { return m_alarmOntoViewportWidth; }
      QSpinBox *heightBox() const { return m_alarmOntoViewportHeight; }
      QPushButton *okButton() const { return m_okayButton; }
      QPushButton *applyButton() const { return m_applyButton; }

    public slots:
      void applySettingsToScatterPlot();
      void readSettingsFromScatterPlot();

    private slots:
      void refreshWidgetStates();

    private:
      QPointer<QCheckBox> m_alarmOntoPlot;
      QPointer<QSpinBox> m_alarmOntoPlotSamples;
      QPointer<QSpinBox> m_alarmOntoPlotLines;
      QPointer<QCheckBox> m_alarmOntoViewport;
      QPointer<QComboBox> m_alarmOntoViewportUnits;
      QPointer<QLineEdit> m_alarmOntoViewportXDnSize;
      QPointer<QLineEdit> m_alarmOntoViewportYDnSize;
      QPointer<QSpinBox> m_alarmOntoViewportWidth;
      QPointer<QSpinBox> m_alarmOntoViewportHeight;
      QPointer<QPushButton> m_okayButton;
      QPointer<QPushButton> m_applyButton;
      QPointer<ScatterPlotWindow> m_window;
  };
}

#endif
