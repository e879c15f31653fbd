/*
 * Runs a comparator dialog that shows linked viewports in turn. The list rows match
 * cubeViewportList() by index, and the current row decides what is drawn: stepping changes the
 * row, the row change repaints the display area, and the event filter catches that paint and draws
 * the picture. Timed blinking is a chain of single shots, kept going by p_timerOn, in which
 * timeout() steps and arms the next shot. The last picture and the link icons are shared by all
 * blink tools of the process.
 */
#include "BlinkTool.h"

#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSettings>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "Filename.h"
#include "iString.h"
#include "MdiCubeViewport.h"

namespace Orva {

  namespace {
    // Shared by every blink tool; made on first use and released with the
    // application object, before the window system goes.
    QPixmap *s_lastPixmap = nullptr;
    QIcon *s_linked = nullptr;
    QIcon *s_unlinked = nullptr;

    // The pointers go back to null so that a later use in the same process makes the objects anew.
    void releaseShared() {
      delete s_lastPixmap;
      s_lastPixmap = nullptr;
      delete s_linked;
      s_linked = nullptr;
      delete s_unlinked;
      s_unlinked = nullptr;
    }

    QPixmap &sharedPixmap() {
      if (!s_lastPixmap) {
        s_lastPixmap = new QPixmap;
        // Whichever of sharedPixmap() and loadIcons() runs first registers the cleanup; the other
        // sees the first one's object and does not register it again.
        if (!s_linked) qAddPostRoutine(releaseShared);
      }
      return *s_lastPixmap;
    }

    void loadIcons() {
      if (s_linked) return;
      if (!s_lastPixmap) qAddPostRoutine(releaseShared);
      s_linked = new QIcon(Filename::ToQt(Filename("$base/icons/linked.png").Expanded()));
      s_unlinked = new QIcon(Filename::ToQt(Filename("$base/icons/unlinked.png").Expanded()));
    }
  }


  BlinkTool::BlinkTool(QWidget *parent) : Tool(parent) {
    p_dialog = new QDialog(parent);
    p_dialog->setWindowTitle("Blink Comparator");
    p_dialog->setSizeGripEnabled(true);

    p_blinkWindow = new QWidget(p_dialog);
    p_blinkWindow->setMinimumSize(492, 492);
    p_blinkWindow->setBackgroundRole(QPalette::Shadow);

    p_listWidget = new QListWidget(p_dialog);
    p_listWidget->setMinimumHeight(100);
    connect(p_listWidget, &QListWidget::itemActivated, this, &BlinkTool::toggleLink);
    connect(p_listWidget, &QListWidget::currentRowChanged, this, &BlinkTool::updateWindow);

    QSplitter *splitter = new QSplitter(Qt::Vertical, p_dialog);
    splitter->addWidget(p_blinkWindow);
    splitter->addWidget(p_listWidget);
    // Extra height of the dialog goes to the list.
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setCollapsible(0, false);
    splitter->setCollapsible(1, false);

    QWidget *buttons = new QWidget(p_dialog);
    QHBoxLayout *buttonLayout = new QHBoxLayout(buttons);

    struct Button {
      const char *icon;
      const char *tip;
      int shortcut;
      const char *help;
      void (BlinkTool::*slot)();
    };
    // The rows stand in the order of the buttons; a shortcut of 0 means none.
    const Button table[] = {
      {"/blinkReverse.png", "Previous", Qt::CTRL + Qt::Key_Delete,
       "<b>Function:</b> Show previous linked viewport and       stop automatic timed blinking"
       "       <p><b>Shortcut:</b> Ctrl+Delete</p>",
       &BlinkTool::reverse},
      {"/blinkStop.png", "Stop", 0, "<b>Function:</b> Stop automatic timed blinking",
       &BlinkTool::stop},
      {"/blinkStart.png", "Start", 0,
       "<b>Function:</b> Start automatic timed blinking.  Cycles            through linked "
       "viewports at variable rate",
       &BlinkTool::start},
      {"/blinkAdvance.png", "Next", Qt::Key_Delete,
       "<b>Function:</b> Show next linked viewport and stop       automatic timed blinking"
       "       <p><b>Shortcut:</b> Delete</p>",
       &BlinkTool::advance},
    };
    for (const Button &b : table) {
      QToolButton *button = new QToolButton(buttons);
      button->setIcon(QPixmap(iconDirectory() + b.icon));
      button->setIconSize(QSize(22, 22));
      button->setToolTip(b.tip);
      if (b.shortcut) button->setShortcut(b.shortcut);
      button->setWhatsThis(b.help);
      connect(button, &QToolButton::released, this, b.slot);
      buttonLayout->addWidget(button);
    }

    p_timeBox = new QDoubleSpinBox(buttons);
    p_timeBox->setMinimum(0.1);
    p_timeBox->setMaximum(5.0);
    p_timeBox->setDecimals(1);
    p_timeBox->setSingleStep(0.1);
    p_timeBox->setValue(0.5);
    p_timeBox->setToolTip("iTime Delay");
    p_timeBox->setWhatsThis("<b>Function:</b> Change automatic blink rate between " +
                            QString::number(p_timeBox->minimum(), 'g', 6) + " and " +
                            QString::number(p_timeBox->maximum(), 'g', 6) + " seconds");
    buttonLayout->addWidget(p_timeBox);
    buttonLayout->addStretch(1);

    QPushButton *close = new QPushButton("Close", buttons);
    // Buttons in a dialog are auto-default, so without these two lines Enter in the delay box
    // could press Close.
    close->setDefault(false);
    close->setAutoDefault(false);
    connect(close, &QPushButton::released, p_dialog, &QDialog::hide);
    connect(close, &QPushButton::released, this, &BlinkTool::stop);
    buttonLayout->addWidget(close);

    QVBoxLayout *layout = new QVBoxLayout(p_dialog);
    layout->addWidget(splitter, 1);
    layout->addWidget(buttons, 0);

    p_action = new QAction(parent);
    p_action->setText("&Blink ...");
    p_action->setShortcut(Qt::Key_K);
    p_action->setIcon(QPixmap(iconDirectory() + "/blink.png"));
    p_action->setToolTip("Blink");
    p_action->setWhatsThis("<b>Function:</b> Opens a blink comparator for linked viewports."
                           "        <p><b>Shortcut:</b>K</p>");
    // Stays disabled until updateTool() finds a current viewport and at least two in the list.
    p_action->setEnabled(false);
    connect(p_action, &QAction::triggered, p_dialog, &QDialog::show);

    p_timerOn = false;
    // Has to follow the window title, which names the settings file, and the creation of the delay
    // box, which receives the saved rate.
    readSettings();
    p_blinkWindow->installEventFilter(this);
  }


  BlinkTool::~BlinkTool() {}


  QPixmap BlinkTool::lastPixmap() {
    return sharedPixmap();
  }


  QString BlinkTool::menuName() const {
    return "&Options";
  }


  void BlinkTool::addTo(QMenu *menu) {
    menu->addAction(p_action);
  }


  void BlinkTool::addToPermanent(QToolBar *toolbar) {
    toolbar->addAction(p_action);
  }


  //! Rebuilds the list, one row per viewport in list order, and enables the blink action.
  void BlinkTool::updateTool() {
    loadIcons();
    // Clearing also drops the current row, so the display falls back to the picture drawn last
    // until a row is chosen again.
    p_listWidget->clear();
    for (MdiCubeViewport *vp : *cubeViewportList()) {
      // The old connections go first because this method runs again and again for the same
      // viewports; otherwise they would pile up and one link change would rebuild the list several
      // times.
      disconnect(vp, &MdiCubeViewport::linkChanging, this, nullptr);
      disconnect(vp, &CubeViewport::windowTitleChanged, this, nullptr);
      QString title = vp->parentWidget() ? vp->parentWidget()->windowTitle() : QString();
      QListWidgetItem *item = new QListWidgetItem(p_listWidget);
      item->setText(title);
      item->setIcon(vp->isLinked() ? *s_linked : *s_unlinked);
      connect(vp, &MdiCubeViewport::linkChanging, this, &BlinkTool::updateTool);
      connect(vp, &CubeViewport::windowTitleChanged, this, &BlinkTool::updateTool);
    }
    p_action->setEnabled(cubeViewport() && cubeViewportList()->size() > 1);
  }


  // Finds the row by the item's pointer and toggles the viewport at the same index. It returns
  // straight after setLinked(), because a linkChanging signal makes updateTool() rebuild the list
  // and delete the item.
  void BlinkTool::toggleLink(QListWidgetItem *item) {
    std::vector<MdiCubeViewport *> &views = *cubeViewportList();
    for (int row = 0; row < p_listWidget->count(); row++) {
      if (p_listWidget->item(row) != item) continue;
      if (row >= (int) views.size()) return;
      MdiCubeViewport *vp = views[row];
      vp->setLinked(!vp->isLinked());
      return;
    }
  }


  // Looks for the next linked viewport after the current row, wrapping at the end and trying the
  // current row last. With rows 0 and 2 of four linked and row 2 current, it tries 3, then selects
  // 0. Without a current row (-1) it begins at 0, and with nothing linked the row stays.
  void BlinkTool::advance() {
    p_timerOn = false;
    std::vector<MdiCubeViewport *> &views = *cubeViewportList();
    int n = (int) views.size();
    int r = p_listWidget->currentRow() + 1;
    for (int i = 0; i < n; i++) {
      if (r >= n) r = 0;
      if (views[r]->isLinked()) {
        p_listWidget->setCurrentRow(r);
        p_listWidget->scrollToItem(p_listWidget->item(r), QAbstractItemView::EnsureVisible);
        return;
      }
      r++;
    }
  }


  // The mirror of advance(): from row 0, or from no row, the search goes on at the last row.
  void BlinkTool::reverse() {
    p_timerOn = false;
    std::vector<MdiCubeViewport *> &views = *cubeViewportList();
    int n = (int) views.size();
    int r = p_listWidget->currentRow() - 1;
    for (int i = 0; i < n; i++) {
      if (r < 0) r = n - 1;
      if (views[r]->isLinked()) {
        p_listWidget->setCurrentRow(r);
        p_listWidget->scrollToItem(p_listWidget->item(r), QAbstractItemView::EnsureVisible);
        return;
      }
      r--;
    }
  }


  void BlinkTool::start() {
    // Pressing Start while blinking runs must not arm a second shot.
    if (p_timerOn) return;
    p_timerOn = true;
    // Read for each shot, so a new delay counts from the next step on; 0.5 seconds gives 500.
    int msec = (int) (p_timeBox->value() * 1000.0);
    // Bound to this tool: a shot that fires after the tool is gone does nothing.
    QTimer::singleShot(msec, this, &BlinkTool::timeout);
  }


  void BlinkTool::stop() {
    // A pending shot is not cancelled; timeout() finds the flag cleared and ends the chain.
    p_timerOn = false;
  }


  void BlinkTool::timeout() {
    if (!p_timerOn) return;
    // The order matters: advance() clears p_timerOn, and only then does start() get past its own
    // check and arm the next shot.
    advance();
    start();
  }


  void BlinkTool::updateWindow() {
    // repaint() sends the paint event at once, so the picture changes together with the row.
    p_blinkWindow->repaint();
  }


  bool BlinkTool::eventFilter(QObject *o, QEvent *e) {
    if (o != p_blinkWindow) return false;
    // Hiding the dialog hides the display area too, which makes this the moment to save size and
    // delay. False lets the event go on to the widget.
    if (e->type() == QEvent::Hide) {
      writeSettings();
      return false;
    }
    if (e->type() == QEvent::Paint) {
      paintDisplay();
      // True keeps the widget's own paint handling from running after the picture is drawn.
      return true;
    }
    return false;
  }


  /**
   * Draws the current row's viewport picture unscaled, centred in the
   * display area and cropped evenly where it is larger; with no current
   * row the picture drawn last.
   */
  void BlinkTool::paintDisplay() {
    QPixmap &last = sharedPixmap();
    int row = p_listWidget->currentRow();
    std::vector<MdiCubeViewport *> &views = *cubeViewportList();
    // The tool keeps its own pixmap, so the picture can still be drawn after its viewport has
    // closed.
    if (row >= 0 && row < (int) views.size()) last = views[row]->pixmap();

    // A picture 600 wide in an area of 492 gives dx = 108 and is read from column 54; one 400 wide
    // gives -92 and is drawn at x = 46. Height works the same way.
    int dx = last.width() - p_blinkWindow->width();
    int sx = dx >= 0 ? dx / 2 : 0;
    int tx = dx >= 0 ? 0 : (-dx) / 2;
    int dy = last.height() - p_blinkWindow->height();
    int sy = dy >= 0 ? dy / 2 : 0;
    int ty = dy >= 0 ? 0 : (-dy) / 2;

    QPainter painter(p_blinkWindow);
    // The two -1 values take everything from (sx, sy) to the pixmap's edge; the widget clips what
    // does not fit.
    painter.drawPixmap(tx, ty, last, sx, sy, -1, -1);
  }


  QString BlinkTool::settingsFile() const {
    // The file is named after the dialog's title, so another title would mean another file.
    return Filename::ToQt(
      Filename("$HOME/.Orva/pixscope/" + Filename::ToStd(p_dialog->windowTitle()) + ".config")
        .Expanded());
  }


  void BlinkTool::readSettings() {
    QSettings settings(settingsFile(), QSettings::NativeFormat);
    p_dialog->resize(settings.value("size", QSize(492, 492)).toSize());
    // Without a saved rate 0.5 applies, and the spin box forces a stored value into its range of
    // 0.1 to 5.0.
    p_timeBox->setValue(settings.value("rate", 0.5).toDouble());
  }


  void BlinkTool::writeSettings() {
    QSettings settings(settingsFile(), QSettings::NativeFormat);
    settings.setValue("rate", p_timeBox->value());
    settings.setValue("size", p_dialog->size());
  }
}
