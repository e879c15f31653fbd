/*
 * Builds the window's fixed parts, hands out menus by title and keeps the tool-bar layout between
 * runs. The constructor reads the saved layout last, once the bars it applies to exist. A close
 * request first meets the window's own event filter, which writes the settings, and then
 * closeEvent, which emits closeWindow() and refuses the request. Warnings are passed on to the
 * track tool.
 */
#include "ViewportMainWindow.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QStatusBar>
#include <QToolBar>

#include "ToolPad.h"
#include "TrackTool.h"
#include "Workspace.h"

namespace Orva {

  namespace {
    QToolBar *topToolBar(QMainWindow *window, const QString &title, const QString &name) {
      QToolBar *bar = new QToolBar(title, window);
      // The saved layout finds a bar by this name, so a changed name loses its stored place.
      bar->setObjectName(name);
      bar->setAllowedAreas(Qt::TopToolBarArea | Qt::BottomToolBarArea);
      bar->setIconSize(QSize(22, 22));
      window->addToolBar(bar);
      return bar;
    }
  }

  ViewportMainWindow::ViewportMainWindow(QString title, QWidget *parent)
    : MainWindow(title, parent), p_workspace(nullptr), p_permToolbar(nullptr),
      p_activeToolbar(nullptr), p_toolpad(nullptr), p_trackTool(nullptr) {
    // The window filters its own events, so eventFilter sees a Close before closeEvent runs.
    installEventFilter(this);

    p_workspace = new Workspace(this);
    setCentralWidget(p_workspace);

    p_permToolbar = topToolBar(this, "Standard Tools", "perm");
    p_activeToolbar = topToolBar(this, "Active Tool", "Active");

    statusBar()->showMessage("Ready");

    p_trackTool = new TrackTool(statusBar());
    p_trackTool->Tool::addTo(this);

    p_toolpad = new ToolPad("Tool Pad", this);
    p_toolpad->setObjectName("ViewportMainWindow");
    p_toolpad->setAllowedAreas(Qt::LeftToolBarArea | Qt::RightToolBarArea);
    addToolBar(Qt::RightToolBarArea, p_toolpad);

    ViewportMainWindow::readSettings();
  }

  ViewportMainWindow::~ViewportMainWindow() {
    // Only the map is emptied; the menu bar owns the menus.
    p_menus.clear();
  }

  /**
   * The menu of that exact title, added at the end of the menu bar on the
   * first request.
   */
  QMenu *ViewportMainWindow::getMenu(const QString &name) {
    auto found = p_menus.find(name);
    if (found != p_menus.end()) return found->second;
    QMenu *menu = menuBar()->addMenu(name);
    p_menus[name] = menu;
    return menu;
  }

  QString ViewportMainWindow::stateFileName() const {
    return settingsFileName(windowTitle(), windowTitle());
  }

  void ViewportMainWindow::readSettings() {
    MainWindow::readSettings();
    QSettings settings(stateFileName(), QSettings::NativeFormat);
    // Without a stored state, restoreState rejects the "0" and the bars stay where the constructor
    // put them. The version 0 must match the one given to saveState.
    restoreState(settings.value("state", QByteArray("0")).toByteArray(), 0);
  }

  void ViewportMainWindow::writeSettings() {
    MainWindow::writeSettings();
    QSettings settings(stateFileName(), QSettings::NativeFormat);
    settings.setValue("state", saveState(0));
    settings.sync();
  }

  bool ViewportMainWindow::eventFilter(QObject *, QEvent *event) {
    if (event->type() == QEvent::Close) ViewportMainWindow::writeSettings();
    // False lets the event travel on, so closeEvent still gets its turn.
    return false;
  }

  void ViewportMainWindow::closeEvent(QCloseEvent *event) {
    emit closeWindow();
    event->ignore();
  }

  void ViewportMainWindow::displayWarning(std::string &pStr, const std::string &pExStr) {
    if (p_trackTool) p_trackTool->displayWarning(pStr, pExStr);
  }

  void ViewportMainWindow::resetWarning() {
    if (p_trackTool) p_trackTool->resetStatusWarning();
  }
}
