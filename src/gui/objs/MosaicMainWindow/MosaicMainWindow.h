#ifndef MosaicMainWindow_h
#define MosaicMainWindow_h

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include "MainWindow.h"

class QAction;
class QDockWidget;
class QMenu;
class QProgressBar;
class QSettings;
class QToolBar;

namespace Orva {

  class MosaicController;
  class Pvl;
  class ToolPad;

  /**
   * The mosaic program's top-level window: the scene in the central area,
   * the file list and the world view in docks, the File, View, Settings and
   * Help menus, two tool bars and the tool pad. It owns one controller at a
   * time, opens what its command line names and keeps its layout and the
   * controller's settings in "$HOME/.Orva/tilescape/tilescape.config".
   */
  class MosaicMainWindow : public MainWindow {
      Q_OBJECT

    public:
      MosaicMainWindow(QString title, QWidget *parent = nullptr);
      virtual ~MosaicMainWindow();

      void openFiles(QStringList filenames);
      void loadProject(QString filename);
      void readSettings() override;
      bool eventFilter(QObject *watched, QEvent *event) override;

    public slots:
      void open();
      void openList();
      void saveProject();
      void saveProjectAs();
      void loadProject();
      void closeMosaic();

    protected:
      void handleArguments(QStringList arguments);
      //! The current controller (null only inside a close).
      MosaicController *controller() const { return m_controller; }
      //! Whether the current controller's widgets are placed.
      bool displayed() const { return m_displayed; }
      //! The project file last loaded or saved.
      QString projectFile() const { return m_filename; }

    private slots:
      void enterWhatsThisMode();
      void showHelp();
      void updateMenuVisibility();

    private:
      void setupMenus();
      void createController();
      void displayController();
      void deleteController();
      void openProject(QString const &filename, Pvl *project);
      void saveSettings2();
      bool updateMenuVisibility(QMenu *menu);
      static QStringList readList(QString const &listFile);

      MosaicController *m_controller;
      bool m_displayed;
      QString m_filename;
      QList<QAction *> m_projectActions;
      QSettings *m_settings;

      ToolPad *m_toolpad;
      QToolBar *m_permToolbar;
      QToolBar *m_activeToolbar;
      QProgressBar *m_progressBar;

      QMenu *m_fileMenu;
      QMenu *m_exportMenu;
      QMenu *m_viewMenu;
      QMenu *m_settingsMenu;

      QDockWidget *m_fileListDock;
      QDockWidget *m_mosaicPreviewDock;
  };
}

#endif
