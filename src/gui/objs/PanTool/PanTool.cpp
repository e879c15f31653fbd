/*
 * Scrolls the current cube viewport and keeps the linked ones in step. The menu actions and the
 * tool-bar buttons share four slots, which get a distance from panRate() and pass it with a sign
 * to pan(); a left drag calls pan() with the pointer's steps, and a right release centres each
 * viewport by itself. The rate field alone decides the distance, and the chooser only fills it.
 * The saved rate is read when the tool-bar widget is built and written when Return is pressed in
 * the field.
 */
#include "PanTool.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QSettings>
#include <QStackedWidget>
#include <QToolButton>

#include "Filename.h"
#include "iString.h"
#include "MdiCubeViewport.h"
#include "ToolPad.h"

namespace Orva {

  namespace {
    //! The pan tool's settings file.
    QString settingsFile() {
      return Filename::ToQt(Filename("$HOME/.Orva/pixscope/Pan Tool.config").Expanded());
    }
  }


  // The chooser and the field stay null until createToolBarWidget() runs, which panRate() relies
  // on to tell that there is no rate yet. The four action pointers are set by the loop, through
  // the addresses in the table.
  PanTool::PanTool(QWidget *parent)
    : Tool(parent), p_panRateBox(nullptr), p_lineEdit(nullptr), p_dragPan(false), p_lastX(0),
      p_lastY(0) {
    struct Entry {
      QAction **action;
      int shortcut;
      const char *text;
      const char *icon;
      void (PanTool::*slot)();
    };
    const Entry entries[] = {
      {&p_panRight, Qt::CTRL + Qt::Key_Right, "&Pan Right", "/forward.png", &PanTool::panRight},
      {&p_panLeft, Qt::CTRL + Qt::Key_Left, "&Pan Left", "/back.png", &PanTool::panLeft},
      {&p_panUp, Qt::CTRL + Qt::Key_Up, "&Pan Up", "/up.png", &PanTool::panUp},
      {&p_panDown, Qt::CTRL + Qt::Key_Down, "&Pan Down", "/down.png", &PanTool::panDown},
    };
    for (const Entry &e : entries) {
      // The action is a child of the parent widget, which therefore deletes it.
      QAction *action = new QAction(parent);
      action->setShortcut(e.shortcut);
      action->setText(e.text);
      action->setIcon(QPixmap(iconDirectory() + e.icon));
      connect(action, &QAction::triggered, this, e.slot);
      *e.action = action;
    }
  }


  PanTool::~PanTool() {}


  QAction *PanTool::toolPadAction(ToolPad *pad) {
    QAction *action = new QAction(pad);
    action->setIcon(QPixmap(iconDirectory() + "/move.png"));
    action->setToolTip("Pan (P)");
    action->setShortcut(Qt::Key_P);
    action->setWhatsThis("<b>Function:</b>  View different areas of the cube.       "
                         "<p><b>Shortcut:</b>  P</p> ");
    return action;
  }


  QString PanTool::menuName() const {
    return "&View";
  }


  void PanTool::addTo(QMenu *menu) {
    menu->addAction(p_panLeft);
    menu->addAction(p_panRight);
    menu->addAction(p_panUp);
    menu->addAction(p_panDown);
  }


  QWidget *PanTool::createToolBarWidget(QStackedWidget *parent) {
    QWidget *hbox = new QWidget(parent);

    struct Button {
      const char *icon;
      const char *tip;
      const char *function;
      const char *key;
      const char *drag;
      void (PanTool::*slot)();
    };
    // The cube follows the pointer, so the drag text names the side opposite to the pan: to see
    // more on the left, one drags to the right.
    const Button buttons[] = {
      {"/back.png", "Pan Left", "to the left", "Left", "to the right", &PanTool::panLeft},
      {"/forward.png", "Pan Right", "to the right", "Right", "to the left", &PanTool::panRight},
      {"/up.png", "Pan Up", "up", "Up", "down", &PanTool::panUp},
      {"/down.png", "Pan Down", "down", "Down", "up", &PanTool::panDown},
    };

    QHBoxLayout *layout = new QHBoxLayout(hbox);
    layout->setContentsMargins(0, 0, 0, 0);
    for (const Button &b : buttons) {
      QToolButton *button = new QToolButton(hbox);
      button->setIcon(QPixmap(iconDirectory() + b.icon));
      button->setToolTip(b.tip);
      button->setWhatsThis(
        QString("<b>Function: </b>Pan cube in the active viewport %1"
                "<p><b>Shortcut:</b> Ctrl+%2 Arrow</p>"
                "<p><b>Mouse:</b> Hold the left mouse button and drag the mouse pointer %3</p>"
                "<p><b>Hint:</b> The arrow keys without the Ctrl modifier move the mouse "
                "pointer</p>")
          .arg(b.function, b.key, b.drag));
      button->setAutoRaise(true);
      button->setIconSize(QSize(22, 22));
      connect(button, &QToolButton::clicked, this, b.slot);
      layout->addWidget(button);
    }

    p_panRateBox = new QComboBox(hbox);
    // The order of the entries matters: updateLineEdit() and readSettings() take indexes 0 to 3 as
    // 25, 50, 75 and 100 percent, and setCustom() and readSettings() take 4 as "Custom".
    p_panRateBox->addItem("1/4 Screen");
    p_panRateBox->addItem("1/2 Screen");
    p_panRateBox->addItem("3/4 Screen");
    p_panRateBox->addItem("Full Screen");
    p_panRateBox->addItem("Custom");
    p_panRateBox->setToolTip("Pan Rate");
    p_panRateBox->setWhatsThis("<b>Function: </b>Change the rate of panning when using the pan "
                               "buttons       or Ctrl+ArrowKeys");
    // The activated signal comes from the user's choice and not from setCurrentIndex(), so
    // readSettings() can select "Custom" without updateLineEdit() emptying the field it has just
    // filled.
    connect(p_panRateBox, QOverload<int>::of(&QComboBox::activated), this,
            &PanTool::updateLineEdit);

    p_lineEdit = new QLineEdit(hbox);
    p_lineEdit->setFixedWidth(50);
    // The validator also holds back returnPressed for an empty or out-of-range entry, so such
    // typing is not saved. It does not check setText(), so a rate read from the file is shown as
    // it stands.
    p_lineEdit->setValidator(new QIntValidator(1, 100, hbox));
    p_lineEdit->setToolTip("Custom Pan Rate");
    p_lineEdit->setWhatsThis("<b>Function: </b>Enter a custom percentage pan rate");
    connect(p_lineEdit, &QLineEdit::returnPressed, this, &PanTool::writeSettings);

    layout->addWidget(p_panRateBox);
    layout->addWidget(p_lineEdit);
    layout->addWidget(new QLabel("%", hbox));
    layout->addStretch(1);
    hbox->setLayout(layout);

    // This comes last because it fills both the field and the chooser.
    readSettings();
    return hbox;
  }


  void PanTool::panRight() {
    int r = panRate(true);
    // A result of -1 means that the user has been told about the empty field, so no scrolling may
    // follow.
    if (r != -1) pan(r, 0);
  }


  void PanTool::panLeft() {
    int r = panRate(true);
    if (r != -1) pan(-r, 0);
  }


  void PanTool::panUp() {
    int r = panRate(false);
    if (r != -1) pan(0, -r);
  }


  void PanTool::panDown() {
    int r = panRate(false);
    if (r != -1) pan(0, r);
  }


  // Linked viewports scroll by the same number of display pixels, whatever their scale: 20 pixels
  // are 5 cube pixels at scale 4 but 10 at scale 2. The others follow only if the current viewport
  // is linked too.
  void PanTool::pan(int x, int y) {
    MdiCubeViewport *d = cubeViewport();
    if (!d) return;
    d->scrollBy(x, y);
    if (!d->isLinked()) return;
    for (MdiCubeViewport *w : *cubeViewportList()) {
      // The current viewport is in the list as well and would move twice without the first test.
      if (w != d && w->isLinked()) w->scrollBy(x, y);
    }
  }


  /**
   * The pan distance in display pixels: the rate field's percentage of the
   * display's width or height; 0 without a viewport, -1 (after telling the
   * user) when the field is empty.
   */
  int PanTool::panRate(bool horizontal) {
    MdiCubeViewport *d = cubeViewport();
    if (!d || !p_lineEdit) return 0;
    if (p_lineEdit->text() == "") {
      QMessageBox::information(p_panRateBox, "Invalid Value",
                               "You must enter a value in the text box \n to use the Custom pan "
                               "percentage option",
                               QMessageBox::Ok);
      return -1;
    }
    // Text that is not a number becomes 0, which pans by nothing.
    int percent = p_lineEdit->text().toInt(nullptr, 10);
    int size = horizontal ? d->viewport()->width() : d->viewport()->height();
    // The cast drops the fraction: 25 percent of 401 pixels is 100.25 and gives 100.
    return (int) (percent * 0.01 * size);
  }


  void PanTool::mouseButtonPress(QPoint p, Qt::MouseButton s) {
    if (s == Qt::LeftButton) {
      p_dragPan = true;
      p_lastX = p.x();
      p_lastY = p.y();
    }
  }


  void PanTool::mouseMove(QPoint p) {
    if (!p_dragPan) return;
    // Old minus new makes the cube follow the pointer: a move from x = 200 to 201 scrolls by -1,
    // which shifts the picture one pixel to the right.
    pan(p_lastX - p.x(), p_lastY - p.y());
    // The reference point moves along, so each event adds only its own step. Positions 200, 201
    // and 203 scroll by -1 and then -2.
    p_lastX = p.x();
    p_lastY = p.y();
  }


  void PanTool::mouseButtonRelease(QPoint p, Qt::MouseButton s) {
    // Releasing any button ends the drag, and this is done before the early return so that a drag
    // cannot outlive its viewport.
    p_dragPan = false;
    MdiCubeViewport *d = cubeViewport();
    if (s != Qt::RightButton || !d) return;
    // Each viewport converts the same display position with its own scale and offset, so linked
    // viewports may centre on different cube pixels.
    auto centre = [p](MdiCubeViewport *w) {
      double samp, line;
      w->viewportToCube(p.x(), p.y(), samp, line);
      w->center(samp, line);
    };
    centre(d);
    if (!d->isLinked()) return;
    for (MdiCubeViewport *w : *cubeViewportList()) {
      if (w != d && w->isLinked()) centre(w);
    }
  }


  void PanTool::updateLineEdit() {
    static const char *rates[] = {"25", "50", "75", "100"};
    int index = p_panRateBox->currentIndex();
    // "Custom", or no selection, empties the field; panRate() then asks for a value until one is
    // typed.
    p_lineEdit->setText(index >= 0 && index < 4 ? rates[index] : "");
  }


  void PanTool::setCustom() {
    p_panRateBox->setCurrentIndex(4);
  }


  void PanTool::readSettings() {
    QSettings settings(settingsFile(), QSettings::NativeFormat);
    QString rate = settings.value("rate", "75").toString();
    p_lineEdit->setText(rate);
    // A rate that matches none of the four texts, such as "40", is shown as "Custom".
    int index = 4;
    if (rate == "100") index = 3;
    else if (rate == "75") index = 2;
    else if (rate == "50") index = 1;
    else if (rate == "25") index = 0;
    p_panRateBox->setCurrentIndex(index);
  }


  void PanTool::writeSettings() {
    QSettings settings(settingsFile(), QSettings::NativeFormat);
    settings.setValue("rate", p_lineEdit->text());
  }
}
