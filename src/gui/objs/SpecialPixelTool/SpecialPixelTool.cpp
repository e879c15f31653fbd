/*
 * Builds a dialog with one colour button per pixel class and carries the chosen colours to the
 * stretches and background of the viewports in the list. The button palettes hold the pending
 * choice, m_applied is the snapshot a rejected dialog returns to, and m_stored is the set kept in
 * the settings file. Control runs from the buttons through setColor() or the two default slots
 * into the palettes, and from there through apply() to the viewports, the snapshot and, in colour
 * mode, the file. The constructor must fill m_buttons before a colour is shown, since showColor()
 * and shownColor() dereference them.
 */
#include "SpecialPixelTool.h"

#include <QAction>
#include <QColorDialog>
#include <QDialog>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>
#include <QSettings>
#include <QSizeGrip>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "MainWindow.h"
#include "MdiCubeViewport.h"
#include "Stretch.h"

namespace Orva {

  namespace {
    // What differs from class to class: the dialog label, the settings key, the colour used when
    // that key is absent or holds a non-zero number, the colour of black-and-white mode, and the
    // slot its button fires.
    struct ClassInfo {
      const char *label;
      const char *key;
      Qt::GlobalColor builtIn;
      Qt::GlobalColor blackWhite;
      const char *slot;
    };

    // Indexed by the Class enumerators, so the rows must keep the enum's order: classes[HisClass]
    // is row 4, with magenta and white. A row out of place would tie a button to another class's
    // slot and settings key.
    const ClassInfo classes[SpecialPixelTool::Classes] = {
      {"Null", "defaultNull", Qt::blue, Qt::black, SLOT(setNullColor())},
      {"Low Instrument Saturation", "defaultLis", Qt::cyan, Qt::black, SLOT(setLisColor())},
      {"Low Representation Saturation", "defaultLrs", Qt::yellow, Qt::black,
       SLOT(setLrsColor())},
      {"Low Display Saturation", "defaultLds", Qt::black, Qt::black, SLOT(setLdsColor())},
      {"High Instrument Saturation", "defaultHis", Qt::magenta, Qt::white, SLOT(setHisColor())},
      {"High Representation Saturation", "defaultHrs", Qt::green, Qt::white,
       SLOT(setHrsColor())},
      {"High Display Saturation", "defaultHds", Qt::white, Qt::white, SLOT(setHdsColor())},
      {"Background", "defaultBg", Qt::black, Qt::black, SLOT(setBgColor())},
    };

    //! The rows of the dialog, top to bottom.
    const SpecialPixelTool::Class rowOrder[SpecialPixelTool::Classes] = {
      SpecialPixelTool::NullClass, SpecialPixelTool::LisClass, SpecialPixelTool::HisClass,
      SpecialPixelTool::LrsClass, SpecialPixelTool::HrsClass, SpecialPixelTool::LdsClass,
      SpecialPixelTool::HdsClass, SpecialPixelTool::BackgroundClass,
    };

    // Also the last argument for the settings path, so a new wording would make the tool look in
    // another file.
    const QString dialogTitle = "Special Pixel Tool";
  }

  SpecialPixelTool::SpecialPixelTool(QWidget *parent)
    : Tool(parent), m_action(nullptr), m_parent(parent), m_settings(nullptr),
      m_colorMode(false), m_appliedColorMode(false) {
    m_dialog = new QDialog(parent);
    m_dialog->setWindowTitle(dialogTitle);
    m_dialog->setSizeGripEnabled(true);

    QPushButton *bw = new QPushButton("Default B&W", m_dialog);
    QPushButton *color = new QPushButton("Default Color", m_dialog);
    connect(bw, SIGNAL(released()), this, SLOT(defaultBW()));
    connect(color, SIGNAL(released()), this, SLOT(defaultColor()));
    QHBoxLayout *top = new QHBoxLayout;
    top->addWidget(bw);
    top->addWidget(color);

    QGridLayout *middle = new QGridLayout;
    // Here row is the place on screen and c the class: row 2 holds HisClass, whose value is 4.
    // m_buttons is filled out of order but completely, because rowOrder names each class once.
    for (int row = 0; row < Classes; row++) {
      Class c = rowOrder[row];
      QToolButton *b = new QToolButton(m_dialog);
      b->setFixedSize(25, 25);
      b->setAutoFillBackground(true);
      connect(b, SIGNAL(released()), this, classes[c].slot);
      m_buttons[c] = b;
      middle->addWidget(b, row, 0);
      middle->addWidget(new QLabel(classes[c].label, m_dialog), row, 1);
    }

    QPushButton *ok = new QPushButton("Ok", m_dialog);
    ok->setShortcut(Qt::Key_Enter);
    // Qt runs the slots of a signal in the order they were connected, so apply() comes before the
    // hiding. hide() does not emit rejected(), so restoreApplied() stays out of the way of what
    // was just applied.
    connect(ok, SIGNAL(released()), this, SLOT(apply()));
    connect(ok, SIGNAL(released()), m_dialog, SLOT(hide()));
    QPushButton *applyButton = new QPushButton("Apply", m_dialog);
    connect(applyButton, SIGNAL(released()), this, SLOT(apply()));
    QPushButton *cancel = new QPushButton("Cancel", m_dialog);
    connect(cancel, SIGNAL(released()), m_dialog, SLOT(reject()));
    // Cancel, Escape and closing the window all reject the dialog.
    connect(m_dialog, SIGNAL(rejected()), this, SLOT(restoreApplied()));
    m_dialog->installEventFilter(this);
    QHBoxLayout *bottom = new QHBoxLayout;
    bottom->addWidget(ok);
    bottom->addWidget(applyButton);
    bottom->addWidget(cancel);

    QVBoxLayout *layout = new QVBoxLayout(m_dialog);
    layout->addLayout(top);
    layout->addLayout(middle);
    layout->addLayout(bottom);

    connect(this, SIGNAL(setDefaultColors()), this, SLOT(defaultBW()));
    // The slot runs inside the emit and colours every button, so this has to come after the loop
    // that creates them.
    emit setDefaultColors();

    m_action = new QAction(parent);
    m_action->setText("&Special Pixel Tool ...");
    m_action->setIcon(QPixmap(iconDirectory() + "/colorize.png"));
    m_action->setToolTip("SpecialPixelTool");
    m_action->setWhatsThis("<b>Function:</b> Opens a window that allows you to chose what "
                           "color to        display each different type of special pixel"
                           "        <p><b>Shortcut:</b> Ctrl+C</p>");
    m_action->setEnabled(false);
    connect(m_action, SIGNAL(triggered()), m_dialog, SLOT(show()));

    // Fills m_stored only; the buttons go on showing black and white until defaultColor() runs.
    readSettings();
    // Gives restoreApplied() a usable snapshot even before the dialog is first shown.
    keepApplied();
  }

  SpecialPixelTool::~SpecialPixelTool() {
    // The QSettings object is created without a parent, so Qt does not delete it for us.
    delete m_settings;
  }

  QString SpecialPixelTool::menuName() const {
    return "&Options";
  }

  void SpecialPixelTool::addTo(QMenu *menu) {
    menu->addAction(m_action);
  }

  void SpecialPixelTool::addToPermanent(QToolBar *bar) {
    bar->addAction(m_action);
  }

  void SpecialPixelTool::updateTool() {
    m_action->setEnabled(cubeViewport() != nullptr);
  }

  // Reads the parent's title at each call, so the path follows the title. It must be set before
  // the constructor runs readSettings(), or the colours are looked up under another name.
  QString SpecialPixelTool::settingsFileName() const {
    return MainWindow::settingsFileName(m_parent ? m_parent->windowTitle() : QString(),
                                        dialogTitle);
  }

  QColor SpecialPixelTool::shownColor(Class c) const {
    return m_buttons[c]->palette().color(QPalette::Button);
  }

  // Sets the brush for all colour groups, so that shownColor() and apply() read the same colour
  // whether the button is active, inactive or disabled.
  void SpecialPixelTool::showColor(Class c, const QColor &color) {
    QPalette palette = m_buttons[c]->palette();
    palette.setBrush(QPalette::All, QPalette::Button, QBrush(color, Qt::SolidPattern));
    m_buttons[c]->setPalette(palette);
  }

  // The picker starts at white whatever the button shows, and a cancelled picker returns an
  // invalid colour, which leaves the button as it was. Neither m_colorMode nor m_stored changes
  // here.
  void SpecialPixelTool::setColor(QToolButton *button) {
    QColor chosen = QColorDialog::getColor(Qt::white);
    if (!chosen.isValid()) return;
    for (int c = 0; c < Classes; c++) {
      if (m_buttons[c] == button) showColor((Class) c, chosen);
    }
  }

  void SpecialPixelTool::setNullColor() { setColor(m_buttons[NullClass]); }
  void SpecialPixelTool::setLisColor() { setColor(m_buttons[LisClass]); }
  void SpecialPixelTool::setLrsColor() { setColor(m_buttons[LrsClass]); }
  void SpecialPixelTool::setLdsColor() { setColor(m_buttons[LdsClass]); }
  void SpecialPixelTool::setHisColor() { setColor(m_buttons[HisClass]); }
  void SpecialPixelTool::setHrsColor() { setColor(m_buttons[HrsClass]); }
  void SpecialPixelTool::setHdsColor() { setColor(m_buttons[HdsClass]); }
  void SpecialPixelTool::setBgColor() { setColor(m_buttons[BackgroundClass]); }

  /**
   * A dialog that opens takes what it shows, with the colour mode, as what a
   * Cancel gives back; apply() renews that.
   */
  bool SpecialPixelTool::eventFilter(QObject *watched, QEvent *event) {
    // A window system's show (after a minimise, say) is no new opening.
    if (watched == m_dialog && event->type() == QEvent::Show && !event->spontaneous()) {
      keepApplied();
    }
    return Tool::eventFilter(watched, event);
  }

  // Colours and mode are saved as a pair. With the colours alone, a Cancel after "Default Color"
  // would bring back black and white but leave colour mode on, and the next apply() would store
  // them over the user's set.
  void SpecialPixelTool::keepApplied() {
    for (int c = 0; c < Classes; c++) m_applied[c] = shownColor((Class) c);
    m_appliedColorMode = m_colorMode;
  }

  //! The dialog was left without applying: its choices since then are dropped.
  void SpecialPixelTool::restoreApplied() {
    for (int c = 0; c < Classes; c++) showColor((Class) c, m_applied[c]);
    m_colorMode = m_appliedColorMode;
  }

  void SpecialPixelTool::defaultColor() {
    m_colorMode = true;
    for (int c = 0; c < Classes; c++) showColor((Class) c, m_stored[c]);
  }

  // Leaves m_stored alone, so defaultColor() can still bring the user's own set back.
  void SpecialPixelTool::defaultBW() {
    m_colorMode = false;
    for (int c = 0; c < Classes; c++) showColor((Class) c, classes[c].blackWhite);
  }

  void SpecialPixelTool::readSettings() {
    delete m_settings;
    m_settings = new QSettings(settingsFileName(), QSettings::NativeFormat);
    for (int c = 0; c < Classes; c++) {
      QVariant value = m_settings->value(classes[c].key, 1);
      // A missing key yields the fallback 1 and so the built-in colour. A saved QColor does not
      // convert to a number and gives 0, which sends it to the branch that reads a colour.
      if (value.toInt() != 0) m_stored[c] = QColor(classes[c].builtIn);
      else m_stored[c] = value.value<QColor>();
    }
  }

  void SpecialPixelTool::writeSettings() {
    QSettings settings(settingsFileName(), QSettings::NativeFormat);
    for (int c = 0; c < Classes; c++) settings.setValue(classes[c].key, m_stored[c]);
    settings.sync();
  }

  // Works on local stretches: only their special outputs are set before they are handed back. With
  // no viewport it returns before the snapshot and the file, so nothing is recorded.
  void SpecialPixelTool::apply() {
    std::vector<MdiCubeViewport *> *viewports = cubeViewportList();
    if (!viewports || viewports->empty()) return;
    for (MdiCubeViewport *vp : *viewports) {
      Stretch red = vp->redStretch();
      Stretch green = vp->greenStretch();
      Stretch blue = vp->blueStretch();
      Stretch *rgb[3] = {&red, &green, &blue};
      // Runs over the values 0 to 6. BackgroundClass is 7 and has no output in a stretch, so it is
      // set on the viewport below.
      for (int c = NullClass; c <= HdsClass; c++) {
        QColor color = m_buttons[c]->palette().color(QPalette::Button);
        double parts[3] = {(double) color.red(), (double) color.green(), (double) color.blue()};
        // Each channel goes to the stretch of its own colour: magenta for HisClass puts 255 into
        // red, 0 into green and 255 into blue.
        for (int i = 0; i < 3; i++) {
          Stretch *s = rgb[i];
          switch (c) {
            case NullClass: s->SetNull(parts[i]); break;
            case LisClass: s->SetLis(parts[i]); break;
            case LrsClass: s->SetLrs(parts[i]); break;
            case LdsClass: s->SetMinimum(parts[i]); break;
            case HisClass: s->SetHis(parts[i]); break;
            case HrsClass: s->SetHrs(parts[i]); break;
            case HdsClass: s->SetMaximum(parts[i]); break;
          }
        }
      }
      vp->setBackgroundColor(m_buttons[BackgroundClass]->palette().color(QPalette::Button));
      vp->stretchRed(red);
      vp->stretchGreen(green);
      vp->stretchBlue(blue);
    }
    keepApplied();
    // Without this test, applying black and white would overwrite the set behind "Default Color".
    if (m_colorMode) {
      for (int c = 0; c < Classes; c++) m_stored[c] = shownColor((Class) c);
      writeSettings();
    }
  }
}
