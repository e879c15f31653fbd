/*
 * Restores a tool window's geometry while it is built and saves it when the window or its parent
 * closes. The parent's close arrives through an event filter, the window's own through
 * closeEvent(), and both end in writeSettings(), which does nothing for a window that is not
 * visible.
 */
#include "PaletteWindow.h"

#include <QCloseEvent>
#include <QHideEvent>
#include <QSettings>

#include "Filename.h"
#include "MainWindow.h"

namespace Orva {

  PaletteWindow::PaletteWindow(QWidget *parent) : QMainWindow(parent, Qt::WindowFlags()) {
    // This must come before readSettings(), which builds the file name from it. The parent is used
    // unchecked here and below, so it must not be null.
    p_appName = Filename::ToStd(parent->windowTitle());
    readSettings();
    parent->installEventFilter(this);
  }

  PaletteWindow::~PaletteWindow() {}

  QString PaletteWindow::settingsFileName() const {
    return MainWindow::settingsFileName(Filename::ToQt(p_appName), windowTitle());
  }

  void PaletteWindow::readSettings() {
    QSettings settings(settingsFileName(), QSettings::NativeFormat);
    // The defaults apply to each key by itself, so a file with only "pos" still gives 900 x 500.
    QPoint pos = settings.value("pos", QPoint(300, 100)).toPoint();
    QSize size = settings.value("size", QSize(900, 500)).toSize();
    resize(size);
    move(pos);
  }

  //! Writes "pos" and "size", only while the window is visible.
  void PaletteWindow::writeSettings() {
    if (!isVisible()) return;
    QSettings settings(settingsFileName(), QSettings::NativeFormat);
    settings.setValue("pos", pos());
    settings.setValue("size", size());
    settings.sync();
  }

  //! Saves the geometry when the parent window is closed; never consumes the event.
  bool PaletteWindow::eventFilter(QObject *, QEvent *event) {
    if (event->type() == QEvent::Close) writeSettings();
    return false;
  }

  void PaletteWindow::closeEvent(QCloseEvent *event) {
    writeSettings();
    QMainWindow::closeEvent(event);
  }

  void PaletteWindow::hideEvent(QHideEvent *event) {
    writeSettings();
    QMainWindow::hideEvent(event);
  }
}
