#ifndef Gui_h
#define Gui_h

#include <functional>
#include <string>
#include <vector>

#include <QMainWindow>
#include <QMap>
#include <QString>

class QAction;
class QCloseEvent;
class QEvent;
class QGridLayout;
class QLabel;
class QLineEdit;
class QProgressBar;
class QScrollArea;
class QVBoxLayout;

namespace Orva {
  class GuiLog;
  class iException;
  class GuiParameter;
  class UserInterface;

  /**
   * The window of a program that runs interactively, generated from its
   * parameter model: a group box per parameter group with a widget per
   * parameter, a log area, a status line with a progress bar, a tool bar,
   * menus and a read-only command line.
   *
   * The program function runs on the window's thread inside the Run
   * action; progress and status reports process pending events, so the
   * window stays responsive and a press of Stop becomes a cancel at the
   * run's next progress step. There is one window per process.
   */
  class Gui : public QMainWindow {
      Q_OBJECT

    public:
      static Gui *Create(UserInterface &ui, int &argc, char **argv);
      static void checkX11();
      static std::string ShellWord(std::string const &text);
      static std::string HelpBrowserCommand(std::string const &browser,
                                            std::string const &arguments);
      static void Guarded(std::function<void()> const &work);

      ~Gui();

      void Exec(void (*funct)());
      bool ProcessEvents();
      void Progress(int percent);
      void ProgressText(const std::string &text);
      void Log(const std::string &text);
      void LoadMessage(const std::string &message);
      int ShowWarning();
      void UpdateHistory();

    protected:
      bool eventFilter(QObject *o, QEvent *e) override;
      void closeEvent(QCloseEvent *event) override;

    private slots:
      void StartProcess();
      void StopProcessing();
      void ExitProgram();
      void ResetParameters();
      void UpdateParameters();
      void UpdateExclusions();
      void InvokeHelper(const QString &funct);
      void NextHistory();
      void PreviousHistory();
      void UpdateCommandLine();
      void WhatsThis();
      void AboutProgram();
      void AboutOrva();

    private:
      friend class GuiTestAccess;

      Gui(UserInterface &ui);
      Gui(Gui const &) = delete;
      Gui &operator=(Gui const &) = delete;

      void CreateAreas();
      GuiParameter *AddParameter(UserInterface &ui, int group, int param);
      QAction *CreateProcessAction();
      QAction *CreateStopAction();
      QAction *CreateExitAction();
      QAction *CreatePreviousHistoryAction();
      QAction *CreateNextHistoryAction();
      QAction *CreateResetAction();
      QAction *CreateSaveLogAction();
      QAction *CreateClearLogAction();
      QAction *CreateWhatsThisAction();

      QAction *newAction(char const *icon, char const *text, char const *tip, QKeySequence key,
                         char const *whatsThis);
      void copyValuesToModel();
      void runFailed(iException &e);
      bool busy() const;
      bool stopToClose();
      void becomeIdle();
      void closeNow();
      void runHelpBrowser(std::string const &arguments);

      void (*p_programFunction)();          //!< The program function, stored by Exec.
      QScrollArea *p_scrollArea;            //!< Holds the parameter groups.
      QWidget *p_parameterArea;             //!< The scroll area's contents.
      QVBoxLayout *p_parameterLayout;       //!< One group box per group, then a stretch.
      QLabel *p_statusText;                 //!< Status text in the status bar.
      QProgressBar *p_progressBar;          //!< Progress bar in the status bar.
      GuiLog *p_log;                        //!< The log area.
      QAction *p_runAction;                 //!< Run; enabled exactly while idle.
      QAction *p_exitAction;
      QAction *p_stopAction;
      QAction *p_resetAction;
      QAction *p_saveLogAction;
      QAction *p_clearLogAction;
      QAction *p_previousHistoryAction;
      QAction *p_nextHistoryAction;
      QMap<std::string, QGridLayout *> p_groupGrids;  //!< The grid of each group's box.
      std::vector<GuiParameter *> p_parameters;      //!< Every parameter widget, in model order; owned.
      QString p_pendingWarning;             //!< Rich text for the next warning box.
      bool p_stopRequested;                 //!< Set by the Stop box, cleared at each run.
      bool p_closeWhenIdle;                 //!< Close and quit once the run has stopped.
      int p_historyEntry;                   //!< History position; -1 when none is applied.
      QLineEdit *p_commandLine;             //!< Read-only command-line view.
      UserInterface *p_ui;                  //!< The parameter model; not owned.

      static Gui *p_gui;                    //!< The one window, or null.
  };
}

#endif
