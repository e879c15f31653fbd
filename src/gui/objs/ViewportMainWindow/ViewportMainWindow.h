#ifndef ViewportMainWindow_h
#define ViewportMainWindow_h

#include <map>
#include <string>

#include <QString>

#include "MainWindow.h"

class QMenu;
class QToolBar;

namespace Orva {
  class ToolPad;
  class TrackTool;
  class Workspace;

  /**
   * The cube viewer's main window: the workspace in the centre, the
   * "Standard Tools" and "Active Tool" tool bars at the top, the tool pad on
   * the right, the track tool and the warning indicator on the status bar,
   * and the menus that tools ask for by name. A close request saves the
   * settings and the tool-bar layout and emits closeWindow(); the window
   * stays open for its owner to decide.
   */
  class ViewportMainWindow : public MainWindow {
      Q_OBJECT

    public:
      ViewportMainWindow(QString title, QWidget *parent = nullptr);
      virtual ~ViewportMainWindow();

      Workspace *workspace() const { return p_workspace; }
      QToolBar *permanentToolBar() const { return p_permToolbar; }
      QToolBar *activeToolBar() const { return p_activeToolbar; }
      ToolPad *toolPad() const { return p_toolpad; }
      TrackTool *trackTool() const { return p_trackTool; }

      QMenu *getMenu(const QString &name);

      void readSettings() override;
      void writeSettings();
      using MainWindow::writeSettings;

      bool eventFilter(QObject *watched, QEvent *event) override;

      //! The file of the tool-bar "state": folder and name are both the window's title.
      QString stateFileName() const;

    signals:
      void closeWindow();

    public slots:
      void displayWarning(std::string &pStr, const std::string &pExStr);
      void resetWarning();

    protected:
      void closeEvent(QCloseEvent *event) override;

    private:
      Workspace *p_workspace;
      QToolBar *p_permToolbar;
      QToolBar *p_activeToolbar;
      ToolPad *p_toolpad;
      std::map<QString, QMenu *> p_menus;
      TrackTool *p_trackTool;
  };
}

#endif
