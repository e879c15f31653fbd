#include "MainWindow.h"

#include <algorithm>

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHideEvent>
#include <QScreen>
#include <QSettings>

#include "Filename.h"

namespace Orva {

  MainWindow::MainWindow(QString title, QWidget *parent, Qt::WindowFlags flags)
    : QMainWindow(parent, flags) {
    setWindowTitle(title);
    if (parent) p_appName = Filename::ToStd(parent->windowTitle());
    MainWindow::readSettings();
  }

  MainWindow::~MainWindow() {}

  //! The expanded "$HOME/.Orva/<folder>/<title>.config".
  QString MainWindow::settingsFileName(const QString &folder, const QString &title) {
    std::string name = "$HOME/.Orva/" + Filename::ToStd(folder) + "/" + Filename::ToStd(title) +
                       ".config";
    return Filename::ToQt(Filename(name).Expanded());
  }

  //! The window's settings file; an application name not yet set reads as the title.
  QString MainWindow::settingsFileName() const {
    QString folder = p_appName.empty() ? windowTitle() : Filename::ToQt(p_appName);
    return settingsFileName(folder, windowTitle());
  }

  namespace {
    //! The available area of the window's screen (the primary screen's while it has none).
    QRect availableArea(QWidget *window) {
      QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
      return screen ? screen->availableGeometry() : QRect();
    }

    //! The size of the window's frame beyond its own size (none before it is shown).
    QSize frameOf(QWidget *window) {
      return window->frameGeometry().size() - window->size();
    }
  }

  /**
   * The wanted size of a top-level window, no larger than its screen's
   * available area leaves for it inside its frame.
   */
  QSize MainWindow::sizeOnScreen(QWidget *window, QSize wanted) {
    QRect available = availableArea(window);
    if (available.isEmpty()) return wanted;
    return wanted.boundedTo(available.size() - frameOf(window));
  }

  /**
   * Moves a shown top-level window, frame included, onto its screen's
   * available area as far as it has to: up (left) where it runs past the
   * bottom (right) edge, down (right) where it starts above (left of) it.
   */
  void MainWindow::moveOnScreen(QWidget *window) {
    if (!window->isVisible()) return;
    QRect available = availableArea(window);
    if (available.isEmpty()) return;
    QRect outer(window->frameGeometry().topLeft(), window->size() + frameOf(window));
    int x = std::max(available.left(),
                     std::min(outer.left(), available.right() - outer.width() + 1));
    int y = std::max(available.top(),
                     std::min(outer.top(), available.bottom() - outer.height() + 1));
    if (x != outer.left() || y != outer.top()) window->move(x, y);
  }

  void MainWindow::readSettings() {
    if (p_appName.empty()) p_appName = Filename::ToStd(windowTitle());
    QSettings settings(settingsFileName(), QSettings::NativeFormat);
    QPoint pos = settings.value("pos", QPoint(300, 100)).toPoint();
    QSize size = settings.value("size", QSize(900, 500)).toSize();
    resize(size);
    move(pos);
  }

  //! Writes "pos" and "size", only while the window is visible.
  void MainWindow::writeSettings() const {
    if (!isVisible()) return;
    QSettings settings(settingsFileName(), QSettings::NativeFormat);
    settings.setValue("pos", pos());
    settings.setValue("size", size());
    settings.sync();
  }

  bool MainWindow::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::Close) writeSettings();
    return QObject::eventFilter(watched, event);
  }

  void MainWindow::closeEvent(QCloseEvent *event) {
    writeSettings();
    QMainWindow::closeEvent(event);
  }

  void MainWindow::hideEvent(QHideEvent *event) {
    writeSettings();
    QMainWindow::hideEvent(event);
  }
}
