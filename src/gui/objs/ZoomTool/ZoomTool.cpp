/*
 * Turns menu, tool-bar, keyboard and rubber-band input into scale changes of the current viewport
 * and, when that one is linked, of the other linked viewports. Each path works out a scale per
 * viewport and passes it through a setScale overload to rescale, which reports errors and falls
 * back to the old scale. The current viewport goes first, then updateTool writes its resulting
 * scale to the field in percent, then eachLinked repeats the step for the others. The field is
 * made in createToolBarWidget, so p_lineEdit is null until that has run.
 */
#include "ZoomTool.h"

#include <algorithm>

#include <QAction>
#include <QCoreApplication>
#include <QDoubleValidator>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QStackedWidget>
#include <QToolButton>

#include "iException.h"
#include "iString.h"
#include "MdiCubeViewport.h"
#include "RubberBandTool.h"
#include "ToolPad.h"

namespace Orva {

  // The actions are children of parent, not of the tool, so parent deletes them. p_lineEdit starts
  // as null because updateTool tests it to tell whether the field exists.
  ZoomTool::ZoomTool(QWidget *parent) : Tool(parent), p_lineEdit(nullptr) {
    struct Entry {
      QAction **action;
      int shortcut;
      const char *text;
      const char *icon;
      void (ZoomTool::*slot)();
    };
    const Entry entries[] = {
      {&p_zoomIn2X, Qt::Key_Plus, "Zoom In", "/viewmag+.png", &ZoomTool::zoomIn2X},
      {&p_zoomIn4X, Qt::CTRL + Qt::Key_Plus, "Zoom In 4X", nullptr, &ZoomTool::zoomIn4X},
      {&p_zoomIn8X, Qt::ALT + Qt::Key_Plus, "Zoom In 8X", nullptr, &ZoomTool::zoomIn8X},
      {&p_zoomOut2X, Qt::Key_Minus, "Zoom Out", "/viewmag-.png", &ZoomTool::zoomOut2X},
      {&p_zoomOut4X, Qt::CTRL + Qt::Key_Minus, "Zoom Out 4X", nullptr, &ZoomTool::zoomOut4X},
      {&p_zoomOut8X, Qt::ALT + Qt::Key_Minus, "Zoom Out 8X", nullptr, &ZoomTool::zoomOut8X},
      {&p_zoomActual, Qt::Key_Slash, "&Actual Pixels", "/viewmag1.png", &ZoomTool::zoomActual},
      {&p_zoomFit, Qt::Key_Asterisk, "&Fit in Window", "/viewmagfit.png", &ZoomTool::zoomFit},
    };
    for (const Entry &e : entries) {
      QAction *action = new QAction(parent);
      action->setShortcut(e.shortcut);
      action->setText(e.text);
      if (e.icon) action->setIcon(QPixmap(iconDirectory() + e.icon));
      connect(action, &QAction::triggered, this, e.slot);
      *e.action = action;
    }
  }


  ZoomTool::~ZoomTool() {}


  QAction *ZoomTool::toolPadAction(ToolPad *pad) {
    QAction *action = new QAction(pad);
    action->setIcon(QPixmap(iconDirectory() + "/viewmag.png"));
    action->setToolTip("Zoom (Z)");
    action->setShortcut(Qt::Key_Z);
    action->setWhatsThis("<b>Function:</b>  Zoom in or out of the current cube.       "
                         "<p><b>Shortcut:</b>  Z</p> ");
    return action;
  }


  QString ZoomTool::menuName() const {
    return "&View";
  }


  void ZoomTool::addTo(QMenu *menu) {
    menu->addAction(p_zoomFit);
    menu->addAction(p_zoomActual);
    menu->addAction(p_zoomIn2X);
    menu->addAction(p_zoomOut2X);
  }


  // The widgets made here are children of hbox and are deleted with it, while the Fit Width and
  // Fit Height actions belong to the tool.
  QWidget *ZoomTool::createToolBarWidget(QStackedWidget *parent) {
    QWidget *hbox = new QWidget(parent);

    auto button = [this, hbox](const char *icon, const char *tip, const QString &help,
                               void (ZoomTool::*slot)()) {
      QToolButton *b = new QToolButton(hbox);
      b->setIcon(QPixmap(iconDirectory() + icon));
      b->setToolTip(tip);
      b->setWhatsThis(help);
      b->setAutoRaise(true);
      b->setIconSize(QSize(22, 22));
      connect(b, &QToolButton::clicked, this, slot);
      return b;
    };

    const QString modifiers =
      "<p><b>Modifiers:</b> Hold Ctrl with a shortcut or a mouse click to zoom 4X, "
      "hold Alt with a shortcut or Shift with a mouse click to zoom 8X.</p>";
    const QString hint =
      "<p><b>Hint:</b> Left click and drag for a red marquee; the data inside it is "
      "zoomed to fill the viewport.</p>";

    QToolButton *zoomIn = button(
      "/viewmag+.png", "Zoom In",
      "<b>Function:</b> Zoom in 2X at the center of the active viewport"
      "<p><b>Shortcut:</b> +</p>"
      "<p><b>Mouse:</b> Left click zooms in 2X under the mouse cursor.</p>" +
        modifiers + hint,
      &ZoomTool::zoomIn2X);
    QToolButton *zoomOut = button(
      "/viewmag-.png", "Zoom Out",
      "<b>Function:</b> Zoom out 2X at the center of the active viewport"
      "<p><b>Shortcut:</b> -</p>"
      "<p><b>Mouse:</b> Right click zooms out 2X under the mouse cursor.</p>" +
        modifiers + hint,
      &ZoomTool::zoomOut2X);
    QToolButton *zoomActual = button(
      "/viewmag1.png", "Zoom 1:1",
      "<b>Function:</b> Zoom the active viewport to 1:1 such that one viewport pixel "
      "represents one cube pixel, that is 100% scale."
      "<p><b>Shortcut:</b> /</p>"
      "<p><b>Mouse:</b> Ctrl + middle click zooms 1:1 under the mouse cursor.</p>"
      "<p><b>Hint:</b> The middle click without Ctrl keeps the scale and moves the pixel "
      "under the mouse cursor to the center of the viewport.</p>",
      &ZoomTool::zoomActual);
    QToolButton *zoomFit = button(
      "/viewmagfit.png", "Fit in viewport",
      "<b>Function:</b> Fit the entire cube inside the active viewport.  For extremely "
      "large cubes this may not be possible."
      "<p><b>Shortcut:</b> *</p>"
      "<p><b>Hint:</b> Many shortcuts of the zoom tool and of other tools are on the "
      "numeric keypad.</p>",
      &ZoomTool::zoomFit);

    // setMenu does not take ownership, so the button is made the menu's parent.
    QMenu *fitMenu = new QMenu(zoomFit);
    QAction *fitWidth = new QAction(this);
    fitWidth->setText("Fit Width");
    connect(fitWidth, &QAction::triggered, this, &ZoomTool::zoomFitWidth);
    QAction *fitHeight = new QAction(this);
    fitHeight->setText("Fit Height");
    connect(fitHeight, &QAction::triggered, this, &ZoomTool::zoomFitHeight);
    fitMenu->addAction(fitWidth);
    fitMenu->addAction(fitHeight);
    zoomFit->setMenu(fitMenu);
    // In this mode a click on the button itself still fits the whole cube; its arrow opens the
    // menu with the other two fits.
    zoomFit->setPopupMode(QToolButton::MenuButtonPopup);

    p_lineEdit = new QLineEdit(hbox);
    p_lineEdit->setText("");
    p_lineEdit->setMaxLength(8);
    p_lineEdit->setMaximumWidth(80);
    p_lineEdit->setSizePolicy(QSizePolicy::Fixed, p_lineEdit->sizePolicy().verticalPolicy());
    // The validator has no range: it holds back Return on text that is no number, but 0 and -5
    // pass and are refused later in rescale.
    p_lineEdit->setValidator(new QDoubleValidator(hbox));
    p_lineEdit->setToolTip("Scale");
    p_lineEdit->setWhatsThis("<b>Function:</b> Shows the scale of the active viewport.  "
                             "Additionally,       you can manually enter the scale.");
    connect(p_lineEdit, &QLineEdit::returnPressed, this, &ZoomTool::zoomManual);

    QHBoxLayout *layout = new QHBoxLayout(hbox);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(zoomIn);
    layout->addWidget(zoomOut);
    layout->addWidget(zoomActual);
    layout->addWidget(zoomFit);
    layout->addWidget(p_lineEdit);
    layout->addStretch(1);
    hbox->setLayout(layout);
    return hbox;
  }


  // rubberBandComplete handles single points as well as rectangles and reads the right and middle
  // buttons too, so these settings and that method must change together.
  void ZoomTool::enableRubberBandTool() {
    RubberBandTool::enable(RubberBandTool::RectangleMode, false);
    RubberBandTool::allowPoints(2);
    RubberBandTool::allowAllClicks();
  }


  void ZoomTool::zoomIn2X() { zoomBy(2.0); }
  void ZoomTool::zoomIn4X() { zoomBy(4.0); }
  void ZoomTool::zoomIn8X() { zoomBy(8.0); }
  void ZoomTool::zoomOut2X() { zoomBy(0.5); }
  void ZoomTool::zoomOut4X() { zoomBy(0.25); }
  void ZoomTool::zoomOut8X() { zoomBy(0.125); }
  // The 0 is a marker, not a real factor: scaled turns the zero product into scale 1, whatever the
  // scale was before.
  void ZoomTool::zoomActual() { zoomBy(0.0); }


  //! Calls apply with every linked viewport other than the current one, when it is linked.
  void ZoomTool::eachLinked(const std::function<void(MdiCubeViewport *)> &apply) {
    MdiCubeViewport *current = cubeViewport();
    if (!current || !current->isLinked()) return;
    // A copy: a failing viewport's warning box runs the event loop, which may change the list.
    std::vector<MdiCubeViewport *> views = *cubeViewportList();
    for (MdiCubeViewport *d : views) {
      // The callers have already changed the current viewport; taking it again here would apply a
      // relative factor twice, making 2X into 4X.
      if (d != current && d->isLinked()) apply(d);
    }
  }


  //! The factor times the scale, or actual pixels (1) when the product is 0.
  static double scaled(double factor, double scale) {
    double s = factor * scale;
    return s == 0.0 ? 1.0 : s;
  }


  // The factor is relative, so each viewport multiplies its own scale: with 2, a current viewport
  // at 0.37 goes to 0.74 and a linked one at 0.5 goes to 1.
  void ZoomTool::zoomBy(double factor) {
    MdiCubeViewport *d = cubeViewport();
    if (!d) return;
    setScale(d, scaled(factor, d->scale()));
    updateTool();
    eachLinked([this, factor](MdiCubeViewport *w) { setScale(w, scaled(factor, w->scale())); });
  }


  // The member pointer is called on each viewport in turn, so every one gets the fit for its own
  // cube and display rather than a copy of the current scale.
  void ZoomTool::zoomFitted(double (CubeViewport::*fit)() const) {
    MdiCubeViewport *d = cubeViewport();
    if (!d) return;
    auto apply = [this, fit](MdiCubeViewport *w) {
      // The centre is passed as doubles to choose the sample and line overload; ints would be
      // taken as display pixels. A cube of 1000 x 501 is centred on 500, 250.5.
      setScale(w, (w->*fit)(), (double) w->cubeSamples() * 0.5, (double) w->cubeLines() * 0.5);
    };
    apply(d);
    updateTool();
    eachLinked(apply);
  }


  void ZoomTool::zoomFit() { zoomFitted(&CubeViewport::fitScale); }
  void ZoomTool::zoomFitWidth() { zoomFitted(&CubeViewport::fitScaleWidth); }
  void ZoomTool::zoomFitHeight() { zoomFitted(&CubeViewport::fitScaleHeight); }


  void ZoomTool::zoomManual() {
    MdiCubeViewport *d = cubeViewport();
    if (!d) return;
    // The field holds percent, so 50 becomes 0.5. Text that is no number converts to 0 and ends in
    // the warning of rescale.
    double newScale = p_lineEdit->text().toDouble() / 100.0;
    setScale(d, newScale);
    d->setFocus(Qt::OtherFocusReason);
    // Replaces what was typed by the scale the viewport really has, which differs after a refused
    // or clamped value.
    updateTool();
    // Unlike a factor, a typed scale is absolute, so linked viewports all receive the same value.
    // A refused value brings up one warning for each of them.
    eachLinked([this, newScale](MdiCubeViewport *w) { setScale(w, newScale); });
  }


  /**
   * Applies the scale to the viewport through apply. A scale of 0 or less,
   * or an error of the viewport, is shown in a warning box and apply runs
   * again with the viewport's previous scale, so the requested centre is
   * still taken.
   */
  double ZoomTool::rescale(MdiCubeViewport *d, double newScale,
                           const std::function<void(double)> &apply) {
    // Must be read before apply runs, as it is the scale to return to on failure.
    double oldScale = d->scale();
    try {
      // Thrown inside the try so that a bad value and an error of the viewport share the one
      // handler below.
      if (newScale <= 0.0) {
        throw iException::Message(iException::UserError, "Scale value must be greater than 0.",
                                  __FILE__, __LINE__);
      }
      apply(newScale);
      return newScale;
    }
    catch (iException &) {
      // Adds a headline to the cause already recorded; the box then shows both through Errors.
      iException::Message(iException::UserError,
                          "Unable to rescale image to [" + iString(newScale * 100.0, 14) + "]",
                          __FILE__, __LINE__);
      QMessageBox::warning(qobject_cast<QWidget *>(parent()), "Warning",
                           QString::fromStdString(iException::Errors()), QMessageBox::Ok);
      // Without this the messages would still be there and turn up again in the next warning.
      iException::Clear();
      apply(oldScale);
      return oldScale;
    }
  }


  double ZoomTool::setScale(MdiCubeViewport *d, double newScale) {
    return rescale(d, newScale, [d](double s) { d->setScale(s); });
  }


  // Here x and y are display pixels of the viewport, as a rubber-band click or drag gives them.
  double ZoomTool::setScale(MdiCubeViewport *d, double newScale, int x, int y) {
    return rescale(d, newScale, [d, x, y](double s) { d->setScale(s, x, y); });
  }


  // Here the centre is a cube position. The overloads differ only in int against double, so the
  // argument types at the call decide which is meant.
  double ZoomTool::setScale(MdiCubeViewport *d, double newScale, double samp, double line) {
    return rescale(d, newScale, [d, samp, line](double s) { d->setScale(s, samp, line); });
  }


  void ZoomTool::rubberBandComplete() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    // Fetched after the pending events have run, since they may change which viewport is current.
    MdiCubeViewport *d = cubeViewport();
    if (!d || !RubberBandTool::isValid()) return;

    // The viewport passes the button with the modifiers held in one value;
    // the modifier bits lie outside the button bits.
    unsigned int value = (unsigned int) RubberBandTool::mouseButton();
    unsigned int modifiers = value & (unsigned int) Qt::KeyboardModifierMask;
    unsigned int buttons = value & ~(unsigned int) Qt::KeyboardModifierMask;

    if (RubberBandTool::isPoint()) {
      // Shift wins over Ctrl, and Alt has no effect. The right button inverts the result, so Shift
      // with a right click gives 1 / 8 = 0.125.
      double factor = (modifiers & Qt::ControlModifier) ? 4.0 : 2.0;
      if (modifiers & Qt::ShiftModifier) factor = 8.0;
      if (buttons & Qt::RightButton) factor = 1.0 / factor;
      // Factor 1 keeps the scale, so the click only moves the point to the centre.
      if (buttons & Qt::MiddleButton) factor = 1.0;
      // The whole value is compared, not single bits, so Ctrl with the middle button gives actual
      // pixels but Ctrl and Shift together still keep the scale.
      if (value == ((unsigned int) Qt::MiddleButton | (unsigned int) Qt::ControlModifier)) {
        factor = 0.0;
      }
      QList<QPoint> vertices = RubberBandTool::getVertices();
      if (vertices.isEmpty()) return;
      int x = vertices[0].x();
      int y = vertices[0].y();
      setScale(d, scaled(factor, d->scale()), x, y);
      updateTool();
      // Linked viewports use the same display pixel, which may lie over a different cube point in
      // each.
      eachLinked([this, factor, x, y](MdiCubeViewport *w) {
        setScale(w, scaled(factor, w->scale()), x, y);
      });
      return;
    }

    QRect r = RubberBandTool::rectangle();
    // QRect's right and bottom are the last pixels inside, hence the added 1.
    int w = r.right() - r.left() + 1;
    int h = r.bottom() - r.top() + 1;
    // A rectangle of 4 pixels or fewer either way is ignored. This also keeps w and h above 0 for
    // the divisions in ratio.
    if (w <= 4 || h <= 4) return;
    int cx = r.left() + w / 2;
    int cy = r.top() + h / 2;
    bool out = buttons & Qt::RightButton;
    // The smaller quotient lets the whole rectangle fit. For 100 x 50 in a 400 x 400 display the
    // quotients are 4 and 8, so the scale grows 4 times, or shrinks to a quarter with the right
    // button. Modifiers play no part in a drag.
    auto ratio = [w, h, out](MdiCubeViewport *v) {
      double rx = (double) v->viewport()->width() / (double) w;
      double ry = (double) v->viewport()->height() / (double) h;
      double q = std::min(rx, ry);
      return out ? 1.0 / q : q;
    };
    setScale(d, ratio(d) * d->scale(), cx, cy);
    updateTool();
    eachLinked([this, ratio, cx, cy](MdiCubeViewport *v) {
      setScale(v, ratio(v) * v->scale(), cx, cy);
    });
  }


  void ZoomTool::updateTool() {
    if (!p_lineEdit) return;
    MdiCubeViewport *d = cubeViewport();
    if (!d) {
      p_lineEdit->setText("");
    }
    else {
      QString text;
      // The scale is read back from the viewport, so a clamped value is shown as it took effect. A
      // scale of 4/3 appears as 133.333.
      text.setNum(d->scale() * 100.0, 'g', 6);
      p_lineEdit->setText(text);
    }
  }
}
