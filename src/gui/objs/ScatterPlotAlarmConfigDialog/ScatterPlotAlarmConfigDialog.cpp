/*
 * Shows and changes the alarm settings of a scatter plot window. The constructor builds the
 * widgets, connects them and then loads the window's values through readSettingsFromScatterPlot.
 * Later edits run refreshWidgetStates, which enables the fields that matter for the current
 * choices and leaves Ok and Apply enabled only while those fields are valid. Both buttons run
 * applySettingsToScatterPlot, which stores the values and reads them back, while Cancel closes
 * without storing. The settings live in the window, so an edit here does not reach it until it is
 * applied.
 */
#include "ScatterPlotAlarmConfigDialog.h"

#include <limits>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include "iString.h"
#include "ScatterPlotWindow.h"

namespace Orva {

  namespace {
    //! A box of odd sizes: steps of 2 from 1 up.
    QSpinBox *sizeBox(QWidget *parent) {
      QSpinBox *box = new QSpinBox(parent);
      box->setRange(1, std::numeric_limits<int>::max());
      // Stepping keeps an odd value odd, but an even one such as 4 can still be typed.
      // refreshWidgetStates checks for that.
      box->setSingleStep(2);
      return box;
    }

    //! An edit of a DN size: a number not below 0.
    QLineEdit *dnSizeEdit(QWidget *parent) {
      QLineEdit *edit = new QLineEdit(parent);
      // The validator stops impossible characters but lets unfinished input stand, such as an
      // empty edit, so the text still has to be tested with acceptable().
      edit->setValidator(new QDoubleValidator(0.0, std::numeric_limits<double>::max(), 323,
                                              parent));
      return edit;
    }

    // True only for a complete, in-range number; empty text counts as unfinished and gives false.
    // The edit must have a validator, as those from dnSizeEdit do.
    bool acceptable(QLineEdit *edit) {
      QString text = edit->text();
      int pos = 0;
      return edit->validator()->validate(text, pos) == QValidator::Acceptable;
    }
  }


  ScatterPlotAlarmConfigDialog::ScatterPlotAlarmConfigDialog(ScatterPlotWindow *window,
                                                             QWidget *parent)
    : QDialog(parent), m_window(window) {
    m_alarmOntoPlot = new QCheckBox(this);
    m_alarmOntoPlotSamples = sizeBox(this);
    m_alarmOntoPlotLines = sizeBox(this);
    m_alarmOntoViewport = new QCheckBox(this);
    m_alarmOntoViewportUnits = new QComboBox(this);
    // Each entry carries its enum value as item data. Reading and storing go through that value,
    // not the index, so the entries can be reordered without changing their meaning.
    m_alarmOntoViewportUnits->addItem("Distance from mouse", (int) ScatterPlotWindow::ScreenUnits);
    m_alarmOntoViewportUnits->addItem("DN range around mouse", (int) ScatterPlotWindow::CubeUnits);
    m_alarmOntoViewportXDnSize = dnSizeEdit(this);
    m_alarmOntoViewportYDnSize = dnSizeEdit(this);
    m_alarmOntoViewportWidth = sizeBox(this);
    m_alarmOntoViewportHeight = sizeBox(this);

    QGridLayout *layout = new QGridLayout;

    layout->addWidget(new QLabel("<h3>Configure Alarming</h3>"), 0, 0, 1, 3);
    QLabel *explanation = new QLabel("Alarming is highlighting the corresponding pixels between "
                                     "the scatter plot and the source cubes. Alarming happens "
                                     "as you move the mouse around on the plot or cube.");
    explanation->setWordWrap(true);
    layout->addWidget(explanation, 1, 0, 1, 3);

    layout->addWidget(new QLabel("<h4>Alarming From Cube to Plot</h4>"), 2, 0, 1, 3);
    layout->addWidget(new QLabel("Enabled"), 3, 1);
    layout->addWidget(m_alarmOntoPlot, 3, 2);
    layout->addWidget(new QLabel("Samples"), 4, 1);
    layout->addWidget(m_alarmOntoPlotSamples, 4, 2);
    layout->addWidget(new QLabel("Lines"), 5, 1);
    layout->addWidget(m_alarmOntoPlotLines, 5, 2);

    layout->addWidget(new QLabel("<h4>Alarming From Plot to Cube</h4>"), 7, 0, 1, 3);
    layout->addWidget(new QLabel("Enabled"), 8, 1);
    layout->addWidget(m_alarmOntoViewport, 8, 2);
    layout->addWidget(new QLabel("Range (units)"), 9, 1);
    layout->addWidget(m_alarmOntoViewportUnits, 9, 2);
    layout->addWidget(new QLabel("X Cube DN Box Size"), 10, 1);
    layout->addWidget(m_alarmOntoViewportXDnSize, 10, 2);
    layout->addWidget(new QLabel("Y Cube DN Box Size"), 11, 1);
    layout->addWidget(m_alarmOntoViewportYDnSize, 11, 2);
    layout->addWidget(new QLabel("Width"), 12, 1);
    layout->addWidget(m_alarmOntoViewportWidth, 12, 2);
    layout->addWidget(new QLabel("Height"), 13, 1);
    layout->addWidget(m_alarmOntoViewportHeight, 13, 2);

    QWidget *buttons = new QWidget;
    QHBoxLayout *buttonsLayout = new QHBoxLayout;
    buttonsLayout->addStretch();
    // Where the icon theme lacks the name, the empty fallback icon leaves a button with text
    // alone.
    m_okayButton = new QPushButton(QIcon::fromTheme("dialog-ok", QIcon()), "&Ok");
    buttonsLayout->addWidget(m_okayButton);
    m_applyButton = new QPushButton(QIcon::fromTheme("dialog-ok-apply", QIcon()), "&Apply");
    buttonsLayout->addWidget(m_applyButton);
    QPushButton *cancelButton = new QPushButton(QIcon::fromTheme("dialog-cancel", QIcon()),
                                                "&Cancel");
    buttonsLayout->addWidget(cancelButton);
    buttons->setLayout(buttonsLayout);
    layout->addWidget(buttons, 14, 0, 1, 3);

    // The labels and the button row were created without a parent. Setting the layout makes them
    // children of the dialog, which then deletes them.
    setLayout(layout);

    // One slot serves all the inputs, since the fields depend on each other. It takes no argument
    // and reads the widgets afresh; Qt lets a slot drop the arguments of its signal.
    connect(m_alarmOntoPlot, SIGNAL(stateChanged(int)), this, SLOT(refreshWidgetStates()));
    connect(m_alarmOntoViewport, SIGNAL(stateChanged(int)), this, SLOT(refreshWidgetStates()));
    // data() turns the members into plain pointers, so that the braced list has a single element
    // type to loop over.
    for (QSpinBox *box : {m_alarmOntoPlotSamples.data(), m_alarmOntoPlotLines.data(),
                          m_alarmOntoViewportWidth.data(), m_alarmOntoViewportHeight.data()}) {
      connect(box, SIGNAL(valueChanged(int)), this, SLOT(refreshWidgetStates()));
    }
    connect(m_alarmOntoViewportUnits, SIGNAL(currentIndexChanged(int)),
            this, SLOT(refreshWidgetStates()));
    connect(m_alarmOntoViewportXDnSize, SIGNAL(textChanged(QString)),
            this, SLOT(refreshWidgetStates()));
    connect(m_alarmOntoViewportYDnSize, SIGNAL(textChanged(QString)),
            this, SLOT(refreshWidgetStates()));
    // Qt runs the slots of a signal in the order they were connected, so the settings are stored
    // before accept() closes the dialog. Keep this connection first.
    connect(m_okayButton, SIGNAL(clicked()), this, SLOT(applySettingsToScatterPlot()));
    connect(m_okayButton, SIGNAL(clicked()), this, SLOT(accept()));
    connect(m_applyButton, SIGNAL(clicked()), this, SLOT(applySettingsToScatterPlot()));
    connect(cancelButton, SIGNAL(clicked()), this, SLOT(reject()));

    // The dialog goes with its window, so it never works on a destroyed one.
    if (window) {
      connect(window, SIGNAL(destroyed(QObject *)), this, SLOT(close()));
      // deleteLater leaves the deletion to the event loop, so the dialog is not destroyed in the
      // middle of the window's own signal.
      connect(window, SIGNAL(destroyed(QObject *)), this, SLOT(deleteLater()));
    }

    readSettingsFromScatterPlot();
  }


  // The child widgets are deleted by Qt along with the dialog. The window is not owned here and is
  // left alone.
  ScatterPlotAlarmConfigDialog::~ScatterPlotAlarmConfigDialog() {
  }


  /**
   * Stores every widget's value in the window and shows what it now holds.
   * The DN sizes are converted first: when one is not a number nothing is
   * stored and the conversion error passes on.
   */
  void ScatterPlotAlarmConfigDialog::applySettingsToScatterPlot() {
    if (!m_window) return;

    double xDnBoxSize = iString(m_alarmOntoViewportXDnSize->text().toStdString()).ToDouble();
    double yDnBoxSize = iString(m_alarmOntoViewportYDnSize->text().toStdString()).ToDouble();

    // Values are stored for disabled fields too, so the window keeps, for example, the screen box
    // size while DN units are in use.
    m_window->setAlarmingPlot(m_alarmOntoPlot->isChecked());
    m_window->setAlarmPlotBoxSize(m_alarmOntoPlotSamples->value(),
                                  m_alarmOntoPlotLines->value());
    m_window->setAlarmingViewport(m_alarmOntoViewport->isChecked());
    m_window->setAlarmViewportUnits((ScatterPlotWindow::AlarmRangeUnits)
        m_alarmOntoViewportUnits->itemData(m_alarmOntoViewportUnits->currentIndex()).toInt());
    m_window->setAlarmViewportScreenBoxSize(m_alarmOntoViewportWidth->value(),
                                            m_alarmOntoViewportHeight->value());
    m_window->setAlarmViewportDnBoxSize(xDnBoxSize, yDnBoxSize);

    readSettingsFromScatterPlot();
  }


  // Setting the widgets emits their change signals, so refreshWidgetStates may run several times
  // on a mix of old and new values. The call at the end sees the complete set and decides the
  // final state. Without a window the widgets stay as they are.
  void ScatterPlotAlarmConfigDialog::readSettingsFromScatterPlot() {
    if (!m_window) return;

    // Taken anew on each read, so a changed window title shows up here after the next Apply.
    setWindowTitle("Configure Alarming - " + m_window->windowTitle());

    m_alarmOntoPlot->setChecked(m_window->alarmingPlot());
    m_alarmOntoPlotSamples->setValue(m_window->alarmPlotBoxSize().first);
    m_alarmOntoPlotLines->setValue(m_window->alarmPlotBoxSize().second);

    m_alarmOntoViewport->setChecked(m_window->alarmingViewport());
    // findData gives -1 for a unit that is not in the list, which leaves the box without a
    // selection.
    m_alarmOntoViewportUnits->setCurrentIndex(
        m_alarmOntoViewportUnits->findData((int) m_window->alarmViewportUnits()));

    m_alarmOntoViewportXDnSize->setText(
        QString::fromStdString(iString(m_window->alarmViewportDnBoxSize().first, 14)));
    m_alarmOntoViewportYDnSize->setText(
        QString::fromStdString(iString(m_window->alarmViewportDnBoxSize().second, 14)));

    m_alarmOntoViewportWidth->setValue(m_window->alarmViewportScreenBoxSize().first);
    m_alarmOntoViewportHeight->setValue(m_window->alarmViewportScreenBoxSize().second);

    // Needed even though the widgets are connected: a widget set to the value it already has emits
    // no signal. A window with both alarms off matches the unchecked boxes of a new dialog and
    // would trigger no refresh through them.
    refreshWidgetStates();
  }


  // Reads the widgets and changes nothing but their enabled state, so it emits none of the signals
  // connected to it and cannot call itself again.
  void ScatterPlotAlarmConfigDialog::refreshWidgetStates() {
    if (!m_applyButton) return;  // still being built, or being destroyed

    // Starts as true and is lowered only by fields in use. With both alarms off nothing is
    // checked, so switching alarming off can be applied whatever the fields hold.
    bool valid = true;

    bool plotAlarming = m_alarmOntoPlot->isChecked();
    m_alarmOntoPlotSamples->setEnabled(plotAlarming);
    m_alarmOntoPlotLines->setEnabled(plotAlarming);
    if (plotAlarming) {
      // Both sizes must be odd: 5 samples by 5 lines passes, 5 by 4 does not.
      valid = (m_alarmOntoPlotSamples->value() % 2 == 1) &&
              (m_alarmOntoPlotLines->value() % 2 == 1);
    }

    if (m_alarmOntoViewport->isChecked()) {
      m_alarmOntoViewportUnits->setEnabled(true);
      int units = m_alarmOntoViewportUnits->itemData(
          m_alarmOntoViewportUnits->currentIndex()).toInt();
      // The unit decides which pair of fields is open for input, and only that pair is checked
      // below. In DN units a width of 4 therefore does not block Ok.
      bool dnUnits = units == (int) ScatterPlotWindow::CubeUnits;
      m_alarmOntoViewportXDnSize->setEnabled(dnUnits);
      m_alarmOntoViewportYDnSize->setEnabled(dnUnits);
      m_alarmOntoViewportWidth->setEnabled(!dnUnits);
      m_alarmOntoViewportHeight->setEnabled(!dnUnits);
      if (dnUnits) {
        // Joined with the earlier result, so a valid viewport part cannot hide an even box size in
        // the plot part.
        valid = valid && acceptable(m_alarmOntoViewportXDnSize);
        valid = valid && acceptable(m_alarmOntoViewportYDnSize);
      }
      else {
        valid = valid && (m_alarmOntoViewportWidth->value() % 2 == 1) &&
                (m_alarmOntoViewportHeight->value() % 2 == 1);
      }
    }
    else {
      // Disabling keeps the contents, so the earlier values are back in place when the box is
      // checked again.
      m_alarmOntoViewportUnits->setEnabled(false);
      m_alarmOntoViewportXDnSize->setEnabled(false);
      m_alarmOntoViewportYDnSize->setEnabled(false);
      m_alarmOntoViewportWidth->setEnabled(false);
      m_alarmOntoViewportHeight->setEnabled(false);
    }

    // Ok and Apply store the same values and so share one condition. Cancel is not touched and
    // stays usable with invalid input.
    m_okayButton->setEnabled(valid);
    m_applyButton->setEnabled(valid);
  }
}
