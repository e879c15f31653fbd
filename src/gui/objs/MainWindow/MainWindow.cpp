#include "MainWindow.h"

#include <QCloseEvent>
#include <QHideEvent>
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
