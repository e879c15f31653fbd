/*
 * Ties mouse releases, two box-size fields and a results dialog to one shared box of pixels. A
 * left-button release on the cube moves the box and refills the labels and the display. A new size
 * typed in the tool bar empties the display but leaves the labels as they are until the next
 * click. The accessors hand out the tool's own widgets, so callers can read and drive them
 * directly.
 */
#ifndef StatisticsTool_h
#define StatisticsTool_h

#include <QPoint>

#include "Tool.h"

class QCheckBox;
class QDialog;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QScrollArea;
class QSlider;

namespace Orva {
  class VisualDisplay;

  /**
   * Shows the minimum, maximum, average and standard deviation of the
   * valid pixels of a box (3 by 3 at first) around each left-button
   * release on the active viewport, read straight from its cube at the
   * gray band, in the non-modal dialog "Statistics", which also draws the
   * box in a VisualDisplay.
   */
  class StatisticsTool : public Tool {
      Q_OBJECT

    public:
      StatisticsTool(QWidget *parent);
      virtual ~StatisticsTool();

      void getStatistics(QPoint p);

      QDialog *dialog() const { return m_dialog; }
      VisualDisplay *display() const { return m_visualDisplay; }
      QScrollArea *scrollArea() const { return m_visualScroll; }
      QGroupBox *displayBox() const { return m_visualBox; }
      QLabel *boxSizeLabel() const { return m_boxLabel; }
      QLabel *minLabel() const { return m_minLabel; }
      QLabel *maxLabel() const { return m_maxLabel; }
      QLabel *avgLabel() const { return m_avgLabel; }
      QLabel *stdevLabel() const { return m_stdevLabel; }
      QLabel *sampleLabel() const { return m_sampleLabel; }
      QLabel *lineLabel() const { return m_lineLabel; }
      QLabel *dnLabel() const { return m_dnLabel; }
      QLineEdit *samplesEdit() const { return m_boxSamplesEdit; }
      QLineEdit *linesEdit() const { return m_boxLinesEdit; }
      QCheckBox *hideBox() const { return m_hideBox; }
      QSlider *slider() const { return m_slider; }
      /* The index goes unchecked into the array and must be 0 (text), 1 (gray pixels) or 2
         (deviation). */
      QRadioButton *modeButton(int index) const { return m_modeButtons[index]; }
      int boxSamples() const { return m_boxSamps; }
      int boxLines() const { return m_boxLines; }
      int firstSample() const { return m_ulSamp; }
      int firstLine() const { return m_ulLine; }

    public slots:
      void hideDisplay(bool hide);
      void resizeScrollbars();
      void changeBoxSamples();
      void changeBoxLines();

    protected slots:
      void mouseButtonRelease(QPoint p, Qt::MouseButton s) override;

    protected:
      QAction *toolPadAction(ToolPad *pad) override;
      QWidget *createToolBarWidget(QStackedWidget *parent) override;

    private:
      void createDialog(QWidget *parent);
      /* An entry of "0" or an empty one leaves the size at its current value. */
      int changedSize(QLineEdit *edit, int current) const;

      QDialog *m_dialog;
      QScrollArea *m_visualScroll;
      QGroupBox *m_visualBox;
      VisualDisplay *m_visualDisplay;
      QLabel *m_boxLabel;
      QLabel *m_minLabel;
      QLabel *m_maxLabel;
      QLabel *m_avgLabel;
      QLabel *m_stdevLabel;
      QLabel *m_sampleLabel;
      QLabel *m_lineLabel;
      QLabel *m_dnLabel;
      QLineEdit *m_boxSamplesEdit;
      QLineEdit *m_boxLinesEdit;
      int m_boxSamps;
      int m_boxLines;
      /* First sample of the box: the clicked sample minus half the size, rounded down. Four
         samples around 10 start at 8 and cover 8 to 11; three around 1 start at 0, which lies off
         the cube. */
      int m_ulSamp;
      int m_ulLine;
      QCheckBox *m_hideBox;
      QSlider *m_slider;
      QRadioButton *m_modeButtons[3];
  };
}

#endif
