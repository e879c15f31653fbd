/*
 * Shows statistics and a pixel view of a box of cube pixels around a left click. The constructor
 * builds the dialog at once, since the tool pad action and the tool bar button both connect to its
 * show() slot. A click runs getStatistics(), which reads the box, passes it to the visual display
 * and writes the results into the labels. The box size is shared state: the tool bar edits change
 * it through changeBoxSamples() and changeBoxLines(), and the next click uses it. Hiding the
 * display or setting longer texts also resizes the dialog, within what the screen helpers of
 * MainWindow return.
 */
#include "StatisticsTool.h"

#include <cmath>

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "Brick.h"
#include "Cube.h"
#include "MainWindow.h"
#include "MdiCubeViewport.h"
#include "Statistics.h"
#include "ToolPad.h"
#include "VisualDisplay.h"

namespace Orva {

  namespace {
    //! The dialog's smallest size for its content as it is now.
    QSize contentMinimum(QDialog *dialog, QWidget *labels) {
      // The group box of the labels first takes up their new texts and visibility.
      labels->updateGeometry();
      // Layouts cache their size hints; without this the hint could still describe the old texts.
      dialog->layout()->invalidate();
      return dialog->minimumSizeHint();
    }
  }

  // The edits stay null until createToolBarWidget() runs, which changedSize() allows for. The 3 by
  // 3 start matches the dialog's first "3x3" label.
  StatisticsTool::StatisticsTool(QWidget *parent)
    : Tool(parent), m_boxSamplesEdit(nullptr), m_boxLinesEdit(nullptr), m_boxSamps(3),
      m_boxLines(3), m_ulSamp(-1), m_ulLine(-1) {
    createDialog(parent);
  }

  StatisticsTool::~StatisticsTool() {
  }

  // Builds the widgets first and sets the starting states through the connected signals
  // afterwards, so the slots bring the dialog into line. The order matters: hideDisplay() uses the
  // visual box, the labels and the dialog's layout, and all of them must exist by then.
  void StatisticsTool::createDialog(QWidget *parent) {
    m_dialog = new QDialog(parent);
    m_dialog->setWindowTitle("Statistics");

    m_hideBox = new QCheckBox("Hide Display", m_dialog);
    connect(m_hideBox, SIGNAL(toggled(bool)), this, SLOT(hideDisplay(bool)));
    m_boxLabel = new QLabel("3x3", m_dialog);
    QHBoxLayout *top = new QHBoxLayout;
    top->addWidget(m_hideBox);
    top->addStretch();
    top->addWidget(new QLabel("Box Size:", m_dialog));
    top->addWidget(m_boxLabel);

    m_visualBox = new QGroupBox("Visual Display", m_dialog);
    m_visualScroll = new QScrollArea(m_visualBox);
    m_visualScroll->setBackgroundRole(QPalette::Dark);
    m_visualDisplay = new VisualDisplay(m_visualScroll);
    m_visualScroll->setWidget(m_visualDisplay);

    m_slider = new QSlider(Qt::Vertical, m_visualBox);
    m_slider->setRange(2, 18);
    m_slider->setValue(10);
    m_slider->setSingleStep(1);
    m_slider->setTickInterval(1);
    m_slider->setTickPosition(QSlider::TicksRight);
    connect(m_slider, SIGNAL(valueChanged(int)), m_visualDisplay, SLOT(setBoxSize(int)));
    // Slots run in the order they were connected, so the display has taken the new box size before
    // the scroll bars are centred.
    connect(m_slider, SIGNAL(valueChanged(int)), this, SLOT(resizeScrollbars()));
    QHBoxLayout *displayRow = new QHBoxLayout;
    displayRow->addWidget(m_visualScroll);
    displayRow->addWidget(m_slider);

    QGroupBox *modeBox = new QGroupBox("Display Mode", m_visualBox);
    m_modeButtons[0] = new QRadioButton("Show Text", modeBox);
    m_modeButtons[0]->setToolTip("Display the pixels of a region as text");
    m_modeButtons[1] = new QRadioButton("Show Pixel Values", modeBox);
    m_modeButtons[1]->setToolTip("Display the pixels of a region");
    m_modeButtons[2] = new QRadioButton("Show Deviation", modeBox);
    m_modeButtons[2]->setToolTip("Display standard deviation over a region,\n"
                                 " where red denotes a larger deviation");
    connect(m_modeButtons[0], SIGNAL(toggled(bool)), m_visualDisplay, SLOT(showText(bool)));
    // Passes the state straight on: text mode on disables the slider, and leaving text mode
    // enables it again.
    connect(m_modeButtons[0], SIGNAL(toggled(bool)), m_slider, SLOT(setDisabled(bool)));
    connect(m_modeButtons[1], SIGNAL(toggled(bool)), m_visualDisplay, SLOT(showPixels(bool)));
    connect(m_modeButtons[2], SIGNAL(toggled(bool)), m_visualDisplay,
            SLOT(showDeviation(bool)));
    QHBoxLayout *modes = new QHBoxLayout(modeBox);
    // Radio buttons with the same parent exclude each other, so a change of mode sends two
    // signals: false from the old button and true from the new one.
    for (QRadioButton *b : m_modeButtons) modes->addWidget(b);
    // Checked only after the connections, so that the display enters text mode and the slider is
    // disabled from the start.
    m_modeButtons[0]->setChecked(true);

    QVBoxLayout *visual = new QVBoxLayout(m_visualBox);
    visual->addLayout(displayRow);
    visual->addWidget(modeBox);

    QGroupBox *statsBox = new QGroupBox("Statistics", m_dialog);
    m_minLabel = new QLabel("Minimum: n/a", statsBox);
    m_maxLabel = new QLabel("Maximum: n/a", statsBox);
    m_avgLabel = new QLabel("Average: n/a", statsBox);
    m_stdevLabel = new QLabel("Standard Dev: n/a", statsBox);
    for (QLabel *l : {m_minLabel, m_maxLabel, m_avgLabel, m_stdevLabel}) {
      l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
      l->setLineWidth(1);
      l->setMargin(10);
      l->setAlignment(Qt::AlignLeft);
    }
    m_sampleLabel = new QLabel("Sample: n/a", statsBox);
    m_lineLabel = new QLabel("Line: n/a", statsBox);
    m_dnLabel = new QLabel("DN: n/a", statsBox);
    QFont font = m_dnLabel->font();
    font.setPointSize(8);
    for (QLabel *l : {m_sampleLabel, m_lineLabel, m_dnLabel}) l->setFont(font);
    m_sampleLabel->setAlignment(Qt::AlignLeft);
    m_lineLabel->setAlignment(Qt::AlignCenter);
    m_dnLabel->setAlignment(Qt::AlignRight);
    // The display sends finished texts, which replace the whole label, "Sample: " prefix included.
    connect(m_visualDisplay, SIGNAL(setSample(QString)), m_sampleLabel, SLOT(setText(QString)));
    connect(m_visualDisplay, SIGNAL(setLine(QString)), m_lineLabel, SLOT(setText(QString)));
    connect(m_visualDisplay, SIGNAL(setDn(QString)), m_dnLabel, SLOT(setText(QString)));

    // Four columns let two layouts share one grid: the statistics take two columns each, while the
    // last row splits into one, two and one.
    QGridLayout *grid = new QGridLayout(statsBox);
    grid->addWidget(m_minLabel, 0, 0, 1, 2);
    grid->addWidget(m_avgLabel, 0, 2, 1, 2);
    grid->addWidget(m_maxLabel, 1, 0, 1, 2);
    grid->addWidget(m_stdevLabel, 1, 2, 1, 2);
    grid->addWidget(m_sampleLabel, 2, 0);
    grid->addWidget(m_lineLabel, 2, 1, 1, 2);
    grid->addWidget(m_dnLabel, 2, 3);

    QVBoxLayout *layout = new QVBoxLayout(m_dialog);
    layout->addLayout(top);
    layout->addWidget(m_visualBox);
    layout->addWidget(statsBox);

    // Must stay last: it fires hideDisplay(true), which hides the visual parts and gives the
    // dialog its first size.
    m_hideBox->setChecked(true);
  }

  QAction *StatisticsTool::toolPadAction(ToolPad *pad) {
    QAction *action = new QAction(pad);
    action->setIcon(QPixmap(iconDirectory() + "/statistics.png"));
    action->setToolTip("Statistics");
    action->setWhatsThis("");
    connect(action, SIGNAL(triggered()), m_dialog, SLOT(show()));
    return action;
  }

  QWidget *StatisticsTool::createToolBarWidget(QStackedWidget *parent) {
    QWidget *hbox = new QWidget(parent);
    // One validator serves both edits and belongs to the tool bar widget. With it set, a line edit
    // holds back editingFinished() while its text is not a whole number from 1 to 100.
    QIntValidator *validator = new QIntValidator(1, 100, hbox);

    m_boxSamplesEdit = new QLineEdit(hbox);
    m_boxSamplesEdit->setText(QString::number(m_boxSamps));
    m_boxSamplesEdit->setMaximumWidth(50);
    m_boxSamplesEdit->setValidator(validator);
    connect(m_boxSamplesEdit, SIGNAL(editingFinished()), this, SLOT(changeBoxSamples()));

    m_boxLinesEdit = new QLineEdit(hbox);
    m_boxLinesEdit->setText(QString::number(m_boxLines));
    m_boxLinesEdit->setMaximumWidth(50);
    m_boxLinesEdit->setValidator(validator);
    connect(m_boxLinesEdit, SIGNAL(editingFinished()), this, SLOT(changeBoxLines()));

    QToolButton *show = new QToolButton(hbox);
    show->setText("Show");
    show->setToolTip("");
    show->setWhatsThis("");
    connect(show, SIGNAL(clicked()), m_dialog, SLOT(show()));

    QHBoxLayout *layout = new QHBoxLayout(hbox);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel("Box Samples:", hbox));
    layout->addWidget(m_boxSamplesEdit);
    layout->addWidget(new QLabel("Box Lines:", hbox));
    layout->addWidget(m_boxLinesEdit);
    layout->addWidget(show);
    layout->addStretch();
    return hbox;
  }

  void StatisticsTool::mouseButtonRelease(QPoint p, Qt::MouseButton s) {
    if (s == Qt::LeftButton) getStatistics(p);
  }

  void StatisticsTool::getStatistics(QPoint p) {
    MdiCubeViewport *vp = cubeViewport();
    if (!vp) return;
    double s, l;
    vp->viewportToCube(p.x(), p.y(), s, l);
    // Pixel centres lie on whole numbers, so pixel 1 starts at 0.5 and a cube of 20 samples ends
    // at 20.5. Clicks beyond that leave the previous results in place.
    if (s < 0.5 || l < 0.5 || s > vp->cubeSamples() + 0.5 || l > vp->cubeLines() + 0.5) return;
    // Adding 0.5 before the cast rounds to the nearest pixel: 9.7 becomes 10 and 9.4 becomes 9.
    int isamp = (int) (s + 0.5);
    int iline = (int) (l + 0.5);

    Statistics stats;
    Brick brick(1, 1, 1, vp->cube()->getPixelType());
    // Outer index is the line, inner index the sample, both counted from the upper left corner of
    // the box.
    QVector<QVector<double> > box(m_boxLines, QVector<double>(m_boxSamps, 0.0));
    // Centres the box on the click: for sample 10 and a width of 3 the corner is 10 - 1 = 9,
    // covering 9 to 11. An even width has no middle, so 4 gives 10 - 2 = 8 and covers 8 to 11.
    // Near the cube's edge the corner can be 0 or negative.
    m_ulSamp = isamp - (int) std::floor(m_boxSamps * 0.5);
    m_ulLine = iline - (int) std::floor(m_boxLines * 0.5);
    // One read per pixel; cells off the cube keep 0.0 and stay out of the statistics.
    for (int i = 0; i < m_boxLines; i++) {
      int line = m_ulLine + i;
      if (line <= 0 || line > vp->cubeLines()) continue;
      for (int j = 0; j < m_boxSamps; j++) {
        int samp = m_ulSamp + j;
        if (samp <= 0 || samp > vp->cubeSamples()) continue;
        brick.SetBasePosition(samp, line, vp->grayBand());
        vp->cube()->read(brick);
        stats.AddData(brick.DoubleBuffer(), 1);
        box[i][j] = brick[0];
      }
    }
    m_visualDisplay->setPixelData(box, m_ulSamp, m_ulLine);

    m_minLabel->setText(QString("Minimum: %1").arg(stats.Minimum()));
    m_maxLabel->setText(QString("Maximum: %1").arg(stats.Maximum()));
    m_avgLabel->setText(QString("Average: %1").arg(stats.Average()));
    // Fixed notation with six decimals, so 2.5 reads 2.500000; the other three use arg()'s default
    // format.
    m_stdevLabel->setText(QString("Standard Dev: %1").arg(stats.StandardDeviation(), 0, 'f', 6));
    // Longer values widen the dialog as far as they need.
    QSize needed = contentMinimum(m_dialog, m_stdevLabel->parentWidget());
    // Measured after the new texts are set. expandedTo() keeps the larger value in each direction,
    // so shorter texts do not by themselves ask for a smaller dialog.
    m_dialog->setMinimumSize(
      MainWindow::sizeOnScreen(m_dialog, m_dialog->minimumSize().expandedTo(needed)));
    m_dialog->resize(MainWindow::sizeOnScreen(m_dialog, m_dialog->size().expandedTo(needed)));
    MainWindow::moveOnScreen(m_dialog);
    resizeScrollbars();
  }

  // Unlike getStatistics(), this sets the minimum afresh instead of growing it, which lets the
  // dialog shrink when the display is hidden. The widgets are hidden or shown first because the
  // measurement below depends on it.
  void StatisticsTool::hideDisplay(bool hide) {
    m_visualBox->setHidden(hide);
    m_sampleLabel->setHidden(hide);
    m_lineLabel->setHidden(hide);
    m_dnLabel->setHidden(hide);
    // At least the content's own smallest size, so that the values show whole, but no
    // larger than the screen leaves; then moved up (or left) where it runs off the screen.
    QSize wanted = (hide ? QSize(350, 165) : QSize(565, 765))
                     .expandedTo(contentMinimum(m_dialog, m_stdevLabel->parentWidget()));
    QSize size = MainWindow::sizeOnScreen(m_dialog, wanted);
    // Set before resize(), which is bound by the minimum: the large one of the full view would
    // otherwise stop the dialog from shrinking.
    m_dialog->setMinimumSize(size);
    m_dialog->resize(size);
    MainWindow::moveOnScreen(m_dialog);
  }

  // Scrolls the visual display to its middle, where the clicked pixel's cell lies. A range of 0 to
  // 101 gives 50; when everything fits, the range is empty and the bar stays at 0.
  void StatisticsTool::resizeScrollbars() {
    for (QScrollBar *bar : {m_visualScroll->horizontalScrollBar(),
                            m_visualScroll->verticalScrollBar()}) {
      bar->setValue((bar->minimum() + bar->maximum()) / 2);
    }
  }

  //! The new size typed in the edit, or 0 when it changes nothing.
  int StatisticsTool::changedSize(QLineEdit *edit, int current) const {
    // The edit is null before the tool bar exists. Text that is no number converts to 0 and is
    // dropped below with the other values that are not positive. With a current size of 3, "5"
    // returns 5, while "3" and "0" return 0.
    if (!edit || edit->text().isEmpty()) return 0;
    int value = edit->text().toInt();
    return (value != current && value > 0) ? value : 0;
  }

  void StatisticsTool::changeBoxSamples() {
    int value = changedSize(m_boxSamplesEdit, m_boxSamps);
    // editingFinished() also fires when the edit merely loses focus, so an unchanged size must end
    // here.
    if (!value) return;
    m_boxSamps = value;
    m_boxLabel->setText(m_boxSamplesEdit->text() + "x" + QString::number(m_boxLines));
    // Only the display is told; the statistics labels keep the values of the last click until the
    // next one.
    m_visualDisplay->setSamples(value);
    resizeScrollbars();
  }

  void StatisticsTool::changeBoxLines() {
    int value = changedSize(m_boxLinesEdit, m_boxLines);
    if (!value) return;
    m_boxLines = value;
    // Samples come first, as in changeBoxSamples(): 3 samples and 5 typed lines read "3x5".
    m_boxLabel->setText(QString::number(m_boxSamps) + "x" + m_boxLinesEdit->text());
    m_visualDisplay->setLines(value);
    resizeScrollbars();
  }
}
