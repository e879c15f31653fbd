#include "Gui.h"
#include "ShellWord.h"

#include <cstdlib>
#include <exception>
#include <iostream>
#include <map>
#include <sstream>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWhatsThis>

#include "Application.h"
#include "Filename.h"
#include "GuiLog.h"
#include "GuiParameter.h"
#include "GuiParameterFactory.h"
#include "iException.h"
#include "iString.h"
#include "Preference.h"
#include "ProgramLauncher.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "SessionLog.h"
#include "UserInterface.h"

namespace Orva {

  Gui *Gui::p_gui = nullptr;

  namespace {
    //! The address of the maker's web page when the preferences name none.
    char const *const c_makerPage = "https://orva.org/";

    /**
     * A copy of the program's arguments for the toolkit's application
     * object, which refers to them for as long as it lives (until the
     * process ends).
     */
    std::vector<std::string> s_words;
    std::vector<char *> s_argv;
    int s_argc = 0;

    //! The first value of a keyword of the preference group UserInterface.
    std::string interfacePreference(std::string const &keyword) {
      return Preference::Preferences().FindGroup("UserInterface").FindKeyword(keyword)[0];
    }
  }


  /**
   * The one window of the process: on the first call the toolkit's
   * application object (unless it exists) and the window are created and
   * the window is shown; later calls return the same window.
   */
  Gui *Gui::Create(UserInterface &ui, int &argc, char **argv) {
    if (p_gui) return p_gui;

    PvlGroup const &preferences = Preference::Preferences().FindGroup("UserInterface");

    if (!qobject_cast<QApplication *>(QCoreApplication::instance())) {
      if (QCoreApplication::instance()) {
        throw iException::Message(iException::ProgrammerError,
            "The program window needs a GUI application object, but a non-GUI one exists",
            "Gui", __LINE__);
      }
      s_words.clear();
      for (int i = 0; i < argc; i++) s_words.push_back(argv[i] ? argv[i] : "");
      s_argv.clear();
      for (std::string &w : s_words) s_argv.push_back(&w[0]);
      s_argv.push_back(nullptr);
      s_argc = argc;
      new QApplication(s_argc, s_argv.data());
    }
    QApplication::setQuitOnLastWindowClosed(true);
    QCoreApplication::addLibraryPath(
        Filename::ToQt(Filename("$ZEZUZODU/3rdParty/plugins").Expanded()));
    if (preferences.HasKeyword("GuiStyle")) {
      QApplication::setStyle(QString::fromStdString(preferences.FindKeyword("GuiStyle")[0]));
    }

    p_gui = new Gui(ui);
    p_gui->show();
    return p_gui;
  }


  /**
   * Runs library work of a slot; an error is shown in the window through
   * the application object (a non-library exception as a PROGRAMMER ERROR)
   * and the error list is left empty.
   */
  void Gui::Guarded(std::function<void()> const &work) {
    try {
      work();
    }
    catch (iException &e) {
      if (iApp) iApp->GuiReportError(e);
      else iException::Clear();
    }
    catch (std::exception &e) {
      iException &error = iException::Message(iException::ProgrammerError, e.what(), "Gui",
                                              __LINE__);
      if (iApp) iApp->GuiReportError(error);
      else iException::Clear();
    }
  }


  //! The text as one shell word, in single quotes that nothing can end early.
  std::string Gui::ShellWord(std::string const &text) {
    return shellWord(text);
  }


  Gui::Gui(UserInterface &ui)
      : QMainWindow(nullptr, Qt::Window), p_programFunction(nullptr), p_stopRequested(false),
        p_closeWhenIdle(false), p_historyEntry(-1), p_commandLine(nullptr), p_ui(&ui) {
    CreateAreas();

    try {
      for (int g = 0; g < ui.NumGroups(); g++) {
        for (int p = 0; p < ui.NumParams(g); p++) {
          p_parameters.push_back(AddParameter(ui, g, p));
        }
      }
    }
    catch (...) {
      // No destructor runs for a window that is not built.
      for (GuiParameter *parameter : p_parameters) delete parameter;
      p_parameters.clear();
      throw;
    }

    // Each widget shows its value before the command line follows it, so the
    // command line stays empty until the first change.
    for (GuiParameter *parameter : p_parameters) {
      parameter->Update();
      connect(parameter, SIGNAL(ValueChanged()), this, SLOT(UpdateCommandLine()));
    }

    p_parameterLayout->addStretch(1);

    p_progressBar = new QProgressBar;
    p_progressBar->setRange(0, 100);
    p_progressBar->setValue(0);
    p_progressBar->setMinimumWidth(200);
    p_statusText = new QLabel("Ready");

    statusBar()->setSizeGripEnabled(true);
    statusBar()->addWidget(p_progressBar, 0);
    statusBar()->addWidget(p_statusText, 3);

    p_historyEntry = -1;
  }


  //! Deletes the parameter widgets before the child widgets they stand in go.
  Gui::~Gui() {
    for (GuiParameter *parameter : p_parameters) delete parameter;
    p_parameters.clear();
    if (p_gui == this) p_gui = nullptr;
  }


  void Gui::CreateAreas() {
    QSplitter *split = new QSplitter(Qt::Vertical, this);

    p_scrollArea = new QScrollArea;
    p_parameterArea = new QWidget;
    p_parameterLayout = new QVBoxLayout;
    p_parameterArea->setLayout(p_parameterLayout);
    p_scrollArea->setWidget(p_parameterArea);
    p_scrollArea->setWidgetResizable(true);

    int height = QGuiApplication::primaryScreen()->virtualGeometry().height();

    p_log = new GuiLog;
    p_log->setMinimumHeight(10);
    p_log->resize(p_log->width(), 250);

    split->addWidget(p_scrollArea);
    split->addWidget(p_log);
    split->setChildrenCollapsible(false);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 0);
    setCentralWidget(split);

    resize(720, height / 2 + 350);

    p_runAction = CreateProcessAction();
    p_stopAction = CreateStopAction();
    p_exitAction = CreateExitAction();
    p_previousHistoryAction = CreatePreviousHistoryAction();
    p_nextHistoryAction = CreateNextHistoryAction();
    p_resetAction = CreateResetAction();
    p_saveLogAction = CreateSaveLogAction();
    p_clearLogAction = CreateClearLogAction();
    QAction *whatsThis = CreateWhatsThisAction();

    QToolBar *controls = new QToolBar("Controls");
    QToolBar *commandBar = new QToolBar("Command Line");

    QMenu *file = menuBar()->addMenu("&File");
    file->addAction(p_runAction);
    file->addAction(p_stopAction);
    file->addAction(p_exitAction);

    QMenu *options = menuBar()->addMenu("&Options");
    options->addAction(p_resetAction);
    options->addAction(p_previousHistoryAction);
    options->addAction(p_nextHistoryAction);
    options->addAction(p_saveLogAction);
    options->addAction(p_clearLogAction);

    QMenu *view = menuBar()->addMenu("&View");
    QAction *showControls = view->addAction("Controls");
    showControls->setCheckable(true);
    connect(showControls, SIGNAL(toggled(bool)), controls, SLOT(setVisible(bool)));
    QAction *showCommandLine = view->addAction("Command Line");
    showCommandLine->setCheckable(true);
    connect(showCommandLine, SIGNAL(toggled(bool)), commandBar, SLOT(setVisible(bool)));

    QMenu *help = menuBar()->addMenu("&Help");
    help->addAction(whatsThis);
    QAction *aboutProgram = help->addAction("About this program");
    aboutProgram->setShortcut(Qt::CTRL + Qt::Key_H);
    connect(aboutProgram, SIGNAL(triggered()), this, SLOT(AboutProgram()));
    QAction *aboutOrva = help->addAction("About Orva");
    aboutOrva->setShortcut(Qt::CTRL + Qt::Key_I);
    connect(aboutOrva, SIGNAL(triggered()), this, SLOT(AboutOrva()));

    addToolBar(controls);
    controls->setIconSize(QSize(22, 22));
    controls->addAction(p_runAction);
    controls->addAction(p_stopAction);
    controls->addAction(p_exitAction);
    controls->addSeparator();
    controls->addAction(p_previousHistoryAction);
    controls->addAction(p_nextHistoryAction);
    controls->addAction(p_resetAction);
    controls->addSeparator();
    controls->addAction(p_saveLogAction);
    controls->addAction(p_clearLogAction);
    controls->addSeparator();
    controls->addAction(whatsThis);
    controls->installEventFilter(this);

    addToolBar(Qt::BottomToolBarArea, commandBar);
    commandBar->setAllowedAreas(Qt::BottomToolBarArea);
    commandBar->setIconSize(QSize(22, 22));
    p_commandLine = new QLineEdit;
    p_commandLine->setReadOnly(true);
    commandBar->addWidget(p_commandLine);

    showControls->setChecked(true);
    showCommandLine->setChecked(true);
  }


  /**
   * An action of the window with its icon from "$BASE/icons", text, tool
   * tip, shortcut and What's This text.
   */
  QAction *Gui::newAction(char const *icon, char const *text, char const *tip, QKeySequence key,
                          char const *whatsThis) {
    QAction *action = new QAction(this);
    action->setIcon(QIcon(QPixmap(Filename::ToQt(
        Filename("$BASE/icons").Expanded() + icon))));
    action->setText(text);
    action->setToolTip(tip);
    action->setWhatsThis(whatsThis);
    action->setShortcut(key);
    return action;
  }


  QAction *Gui::CreateProcessAction() {
    QAction *action = newAction("/guiRun.png", "&Run", "Run", Qt::CTRL + Qt::Key_R,
        "<p><b>Function: </b>                       Runs the application with the current "
        "parameters</p>                       <p><b>Shortcut: </b> Ctrl+R</p>");
    connect(action, SIGNAL(triggered()), this, SLOT(StartProcess()));
    return action;
  }


  QAction *Gui::CreateStopAction() {
    QAction *action = newAction("/guiStop.png", "&Stop", "Stop", Qt::CTRL + Qt::Key_E,
        "<p><b>Function: </b>                 Stops the application from running</p>      "
        "           <p><b>Shortcut: </b> Ctrl+E</p>");
    connect(action, SIGNAL(triggered()), this, SLOT(StopProcessing()));
    return action;
  }


  QAction *Gui::CreateExitAction() {
    QAction *action = newAction("/guiExit.png", "&Exit", "Exit", Qt::CTRL + Qt::Key_Q,
        "<p><b>Function: </b>                Closes the program window </p> "
        "<p><b>Shortcut: </b> Ctrl+Q</p>");
    connect(action, SIGNAL(triggered()), this, SLOT(ExitProgram()));
    return action;
  }


  QAction *Gui::CreatePreviousHistoryAction() {
    QAction *action = newAction("/guiPrevHistory.png", "&Previous", "Previous parameters",
        Qt::Key_F5,
        "<p><b>Function: </b>Fills in parameter             values using the previous "
        "history entry</p>             <p><b>Shortcut: </b> F5</p>");
    connect(action, SIGNAL(triggered()), this, SLOT(PreviousHistory()));
    return action;
  }


  QAction *Gui::CreateNextHistoryAction() {
    QAction *action = newAction("/guiNextHistory.png", "&Next", "Next parameters", Qt::Key_F6,
        "<p><b>Function: </b>Fills in parameter             values using the next history "
        "entry</p>             <p><b>Shortcut: </b>F6</p>");
    connect(action, SIGNAL(triggered()), this, SLOT(NextHistory()));
    return action;
  }


  QAction *Gui::CreateResetAction() {
    QAction *action = newAction("/guiReset.png", "&Reset", "Reset parameters", Qt::Key_F3,
        "<p><b>Function: </b>                 Resets the application parameters to their "
        "default values</p>                 <p><b>Shortcut: </b> F3</p>");
    connect(action, SIGNAL(triggered()), this, SLOT(ResetParameters()));
    return action;
  }


  QAction *Gui::CreateSaveLogAction() {
    QAction *action = newAction("/guiSaveLog.png", "&Save Log...", "Save log",
        Qt::CTRL + Qt::Key_S,
        "<p><b>Function: </b> Saves the information            currently in the log area to "
        "a file <p><b>Shortcut: </b> Ctrl+S</p>");
    connect(action, SIGNAL(triggered()), p_log, SLOT(Save()));
    return action;
  }


  QAction *Gui::CreateClearLogAction() {
    QAction *action = newAction("/guiClearLog.png", "&Clear Log", "Clear log",
        Qt::CTRL + Qt::Key_L,
        "<p><b>Function: </b>Clears all information         from the log area at the bottom "
        "of the application screen</p>         <p><b>Shortcut: </b> Ctrl+L</p>");
    connect(action, SIGNAL(triggered()), p_log, SLOT(Clear()));
    return action;
  }


  QAction *Gui::CreateWhatsThisAction() {
    QAction *action = newAction("/contexthelp.png", "&What's This", "What's This",
        Qt::SHIFT + Qt::Key_F1,
        "<p><b>Function: </b> Use this to get longer          descriptions of button "
        "functions and parameter information</p>          <p><b>Shortcut: </b> Shift+F1</p>");
    connect(action, SIGNAL(triggered()), this, SLOT(WhatsThis()));
    return action;
  }


  /**
   * The widget of one parameter, in the box of its group (made on first
   * use; groups of one name share a box), connected to the exclusion update
   * and the helper call.
   */
  GuiParameter *Gui::AddParameter(UserInterface &ui, int group, int param) {
    std::string name = ui.GroupName(group);
    if (!p_groupGrids.contains(name)) {
      QGroupBox *box = new QGroupBox(QString::fromStdString(name));
      p_parameterLayout->addWidget(box);
      box->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
      box->setAlignment(Qt::AlignHCenter);
      QGridLayout *grid = new QGridLayout;
      box->setLayout(grid);
      grid->setColumnStretch(0, 0);
      grid->setColumnStretch(1, 0);
      grid->setColumnMinimumWidth(1, 10);
      grid->setColumnStretch(2, 10);
      p_groupGrids.insert(name, grid);
    }

    GuiParameter *parameter = GuiParameterFactory::Create(p_groupGrids[name], ui, group, param);
    connect(parameter, SIGNAL(ValueChanged()), this, SLOT(UpdateExclusions()));
    connect(parameter, SIGNAL(HelperTrigger(const QString &)),
            this, SLOT(InvokeHelper(const QString &)));
    return parameter;
  }


  //! Stores the program function and runs the event loop until it ends.
  void Gui::Exec(void (*funct)()) {
    p_programFunction = funct;
    QApplication::exec();
  }


  //! Processes pending events once; true when a stop was requested.
  bool Gui::ProcessEvents() {
    QApplication::processEvents();
    return p_stopRequested;
  }


  void Gui::Progress(int percent) {
    p_progressBar->setValue(percent);
    QApplication::processEvents();
  }


  void Gui::ProgressText(const std::string &text) {
    p_statusText->setText(QString::fromStdString(text));
    QApplication::processEvents();
  }


  void Gui::Log(const std::string &text) {
    p_log->Write(QString::fromStdString(text));
  }


  /**
   * Appends a message to the pending warning as rich text: the text is
   * escaped, newlines become line breaks and what stands in square brackets
   * is shown in red.
   */
  void Gui::LoadMessage(const std::string &message) {
    QString copy = QString::fromStdString(message).toHtmlEscaped();
    copy.replace("\n", "<br>");

    int first = copy.indexOf('[');
    if (first != -1 && first < copy.lastIndexOf(']')) {
      QString const open = "<font color=#ff0000>";
      QString const close = "</font>";
      int pos = 0;
      while ((pos = copy.indexOf('[', pos)) != -1) {
        copy.insert(pos + 1, open);
        int end = copy.indexOf(']', pos);
        if (end == -1) {
          copy.append(close);
          break;
        }
        copy.insert(end, close);
        pos = end + close.size() + 1;
      }
    }
    p_pendingWarning += copy;
  }


  /**
   * Shows the pending warning with the buttons "Ok" and "Abort" and empties
   * it; returns 1 when "Abort" was pressed, else 0. Escape and the box's
   * close button dismiss it as "Ok" does: the program ends only when the
   * user asks for it.
   */
  int Gui::ShowWarning() {
    QMessageBox box(QMessageBox::Warning, QString::fromStdString(p_ui->ProgramName()),
                    p_pendingWarning, QMessageBox::NoButton, this);
    box.setTextFormat(Qt::RichText);
    QPushButton *ok = box.addButton("Ok", QMessageBox::ActionRole);
    QPushButton *abort = box.addButton("Abort", QMessageBox::ActionRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    box.exec();
    p_pendingWarning.clear();
    return box.clickedButton() == abort ? 1 : 0;
  }


  //! Busy while a run or a helper call is in progress: Run is disabled then.
  bool Gui::busy() const {
    return !p_runAction->isEnabled();
  }


  /**
   * The end of a run or helper call: Run is enabled again, and when the
   * user asked to close the window during it, the window closes and the
   * event loop ends now that nothing runs.
   */
  void Gui::becomeIdle() {
    p_runAction->setEnabled(true);
    if (p_closeWhenIdle) closeNow();
  }


  //! Closes the window and ends the event loop.
  void Gui::closeNow() {
    p_closeWhenIdle = false;
    close();
    QApplication::quit();
  }


  /**
   * Asked when the window is to close or the program to end while a run or
   * helper call is in progress: continue it, or stop it (as Stop does) and
   * close the window and end the program once it has stopped. True when the
   * user chose to stop.
   */
  bool Gui::stopToClose() {
    if (p_closeWhenIdle) return true;
    QMessageBox box(QMessageBox::Question, QString::fromStdString(p_ui->ProgramName()),
                    "The program is running. Continue processing, or stop processing and "
                    "close the program once it has stopped?", QMessageBox::NoButton, this);
    QPushButton *resume = box.addButton("Continue", QMessageBox::ActionRole);
    QPushButton *stop = box.addButton("&Stop and Close", QMessageBox::ActionRole);
    box.setDefaultButton(resume);
    box.setEscapeButton(resume);
    box.exec();
    if (box.clickedButton() != stop) return false;
    p_closeWhenIdle = true;
    if (busy()) {
      p_stopRequested = true;
    }
    else {
      // The run ended while the box was open: close as soon as this event is done.
      QTimer::singleShot(0, this, [this] { if (p_closeWhenIdle && !busy()) closeNow(); });
    }
    return true;
  }


  /**
   * Closing the window: at once while idle; during a run only after the
   * user chose to stop it, and then once it has stopped.
   */
  void Gui::closeEvent(QCloseEvent *event) {
    if (!busy()) {
      QMainWindow::closeEvent(event);
      return;
    }
    event->ignore();
    stopToClose();
  }


  //! The Exit action: ends the program, during a run once the user chose to stop it.
  void Gui::ExitProgram() {
    if (!busy()) {
      QApplication::quit();
      return;
    }
    stopToClose();
  }


  /**
   * The cleaned values of the enabled, modified widgets into the model;
   * every other parameter is left without a value, so its default applies.
   */
  void Gui::copyValuesToModel() {
    for (GuiParameter *parameter : p_parameters) {
      p_ui->Clear(parameter->Name());
      if (parameter->IsEnabled() && parameter->IsModified()) {
        iString value = parameter->Value();
        value.ConvertWhiteSpace();
        value.Compress();
        value.Trim(" ");
        if (!value.empty()) p_ui->PutAsString(parameter->Name(), value);
      }
    }
  }


  /**
   * The Run action: copies the values into the model, verifies them, saves
   * the history, starts a new session log and calls the program function.
   */
  void Gui::StartProcess() {
    if (busy()) return;
    p_runAction->setEnabled(false);
    ProgressText("Working");
    Progress(0);
    p_stopRequested = false;

    bool waiting = false;
    try {
      copyValuesToModel();
      ProcessEvents();
      p_ui->VerifyAll();
      p_ui->SaveHistory();
      SessionLog::TheLog(true);
      QApplication::setOverrideCursor(Qt::WaitCursor);
      waiting = true;
      if (p_programFunction) p_programFunction();
      QApplication::restoreOverrideCursor();
      waiting = false;
      iApp->FunctionCleanup();
      UpdateParameters();
      Progress(100);
      ProgressText("Done");
    }
    catch (iException &e) {
      if (waiting) QApplication::restoreOverrideCursor();
      runFailed(e);
    }
    catch (std::exception &e) {
      if (waiting) QApplication::restoreOverrideCursor();
      runFailed(iException::Message(iException::ProgrammerError, e.what(), "Gui", __LINE__));
    }
    becomeIdle();
  }


  /**
   * The end of a failed run: a cancel shows "Stopped"; any other error is
   * logged and shown in the warning box, whose "Abort" ends the process
   * with the error's type.
   */
  void Gui::runFailed(iException &e) {
    if (e.Type() == iException::Cancel) {
      iException::Clear();
      ProgressText("Stopped");
      return;
    }
    int type = iApp->FunctionError(e);
    if (ShowWarning() != 0) std::exit(type);
    ProgressText("Error");
  }


  /**
   * The Stop action during a run or helper call: asks whether to continue,
   * stop or exit; a stop takes effect at the run's next progress step.
   */
  void Gui::StopProcessing() {
    if (!busy()) return;
    QMessageBox box(QMessageBox::Information, QString::fromStdString(p_ui->ProgramName()),
                    "Program suspended, choose to continue processing, stop processing or "
                    "exit the program", QMessageBox::NoButton, this);
    // One role for all three keeps them in this order.
    QPushButton *resume = box.addButton("Continue", QMessageBox::ActionRole);
    QPushButton *stop = box.addButton("Stop", QMessageBox::ActionRole);
    QPushButton *exit = box.addButton("Exit", QMessageBox::ActionRole);
    box.setDefaultButton(resume);
    box.setEscapeButton(exit);
    box.exec();

    if (box.clickedButton() == stop) {
      p_stopRequested = true;
    }
    else if (box.clickedButton() == exit) {
      p_stopRequested = true;
      QApplication::quit();
    }
  }


  //! Every parameter back to its default.
  void Gui::ResetParameters() {
    if (busy()) return;
    Guarded([this] {
      for (GuiParameter *parameter : p_parameters) p_ui->Clear(parameter->Name());
      for (GuiParameter *parameter : p_parameters) parameter->Update();
    });
  }


  //! Every widget shows the model's value.
  void Gui::UpdateParameters() {
    for (GuiParameter *parameter : p_parameters) parameter->Update();
  }


  /**
   * Enables every widget, then disables those that any widget's value
   * excludes; what a combo box excludes is hidden as well.
   */
  void Gui::UpdateExclusions() {
    Guarded([this] {
      for (GuiParameter *parameter : p_parameters) parameter->SetEnabled(true, false);
      for (GuiParameter *excluding : p_parameters) {
        bool hide = excluding->Type() == GuiParameter::ComboWidget;
        for (std::string const &name : excluding->Exclusions()) {
          for (GuiParameter *parameter : p_parameters) {
            if (parameter->Name() == name) parameter->SetEnabled(false, hide);
          }
        }
      }
    });
  }


  /**
   * A helper button: copies the values into the model and calls the
   * program's routine of that name from the application's helper table.
   */
  void Gui::InvokeHelper(const QString &funct) {
    if (busy()) return;
    p_runAction->setEnabled(false);
    Guarded([&] {
      copyValuesToModel();
      std::string name = funct.toLatin1().toStdString();
      std::map<std::string, void *> const &helpers = iApp->GuiHelpers();
      std::map<std::string, void *>::const_iterator helper = helpers.find(name);
      if (helper == helpers.end() || !helper->second) {
        throw iException::Message(iException::ProgrammerError,
            "Unable to find the helper routine [" + name + "] of the program", "Gui", __LINE__);
      }
      reinterpret_cast<void (*)()>(helper->second)();
    });
    Guarded([this] { UpdateParameters(); });
    becomeIdle();
  }


  void Gui::PreviousHistory() {
    if (busy()) return;
    p_historyEntry++;
    Guarded([this] { UpdateHistory(); });
  }


  void Gui::NextHistory() {
    if (busy()) return;
    p_historyEntry--;
    Guarded([this] { UpdateHistory(); });
  }


  /**
   * Applies the saved run at the history position (0 the newest): every
   * parameter is cleared, then the entry's values are put, so the window
   * shows that run's parameters exactly. -1 resets the parameters. Past
   * either end the bell sounds and the position stays at the last valid one.
   */
  void Gui::UpdateHistory() {
    if (p_historyEntry < -1) {
      p_historyEntry = -1;
      QApplication::beep();
      return;
    }
    if (p_historyEntry == -1) {
      ResetParameters();
      return;
    }

    Filename file(interfacePreference("HistoryPath") + "/" + p_ui->ProgramName() + ".par");
    if (!file.Exists()) {
      p_historyEntry = -1;
      QApplication::beep();
      return;
    }

    Pvl history;
    try {
      history.Read(file.Expanded());
    }
    catch (...) {
      iException::Clear();
      p_historyEntry = -1;
      LoadMessage("A corrupt parameter history file [" + file.Expanded() +
                  "] has been detected. Please fix or remove this file");
      if (ShowWarning() == 1) std::exit(iException::UserError);
      return;
    }

    std::vector<int> entries;
    for (int g = 0; g < history.Groups(); g++) {
      if (PvlKeyword::StringEqual(history.Group(g).Name(), "UserParameters")) entries.push_back(g);
    }
    int count = static_cast<int>(entries.size());
    if (p_historyEntry == count) {
      p_historyEntry = count - 1;
      QApplication::beep();
      return;
    }

    try {
      int position = count - 1 - p_historyEntry;
      if (position < 0 || position >= count) {
        throw iException::Message(iException::UserError, "No such history entry", "Gui",
                                  __LINE__);
      }
      // The entry is read whole before the model changes: an entry that
      // cannot be applied leaves every parameter as it was.
      PvlGroup &entry = history.Group(entries[position]);
      std::vector<std::pair<std::string, std::string>> values;
      for (int k = 0; k < entry.Keywords(); k++) {
        std::string name = entry[k].Name();
        p_ui->WasEntered(name);  // raises the model's error for a name it does not know
        values.emplace_back(name, std::string(entry[k][0]));
      }
      // That run's parameters exactly: what it left without a value has none now.
      for (GuiParameter *parameter : p_parameters) p_ui->Clear(parameter->Name());
      for (std::pair<std::string, std::string> const &value : values) {
        p_ui->Clear(value.first);
        p_ui->PutAsString(value.first, value.second);
      }
      UpdateParameters();
    }
    catch (...) {
      iException::Clear();
      p_historyEntry = count - 1;
      QApplication::beep();
    }
  }


  /**
   * The command line that the enabled, modified widgets amount to: the
   * program name, then name=value for each, the name in lower case.
   */
  void Gui::UpdateCommandLine() {
    Guarded([this] {
      std::string text = p_ui->ProgramName();
      for (GuiParameter *parameter : p_parameters) {
        if (!parameter->IsEnabled() || !parameter->IsModified()) continue;
        iString value = parameter->Value();
        switch (parameter->Type()) {
          case GuiParameter::StringWidget:
            if (value.find(' ') != std::string::npos) value = "\"" + value + "\"";
            break;
          case GuiParameter::FilenameWidget:
          case GuiParameter::CubeWidget:
            break;
          default:
            value.DownCase();
            break;
        }
        text += " " + iString::DownCase(parameter->Name()) + "=" + value;
      }
      p_commandLine->setText(QString::fromStdString(text));
    });
  }


  void Gui::WhatsThis() {
    QWhatsThis::enterWhatsThisMode();
  }


  /**
   * The shell command that starts the help browser with the arguments
   * (which end in " &" to run it in the background). The shell hides the
   * failure of a command it runs in the background, so a browser whose
   * program is not there runs in the foreground, where its failure (at
   * once) shows in the command's status.
   */
  std::string Gui::HelpBrowserCommand(std::string const &browser, std::string const &arguments) {
    std::string command = browser + arguments;
    QString program = Filename::ToQt(browser).trimmed().section(' ', 0, 0);
    bool found = program.contains('/') ? QFileInfo(program).isExecutable()
                                       : !QStandardPaths::findExecutable(program).isEmpty();
    const std::string background = " &";
    if (!found && command.size() >= background.size() &&
        command.compare(command.size() - background.size(), background.size(), background) == 0) {
      command.resize(command.size() - background.size());
    }
    return command;
  }


  //! Runs the configured help browser with the arguments, in the background.
  void Gui::runHelpBrowser(std::string const &arguments) {
    ProgramLauncher::RunSystemCommand(
      HelpBrowserCommand(interfacePreference("GuiHelpBrowser"), arguments));
  }


  //! Opens the program's help page in the configured browser.
  void Gui::AboutProgram() {
    Guarded([this] {
      std::string program = p_ui->ProgramName();
      std::string page = Filename("$ZEZUZODU/doc/Application/presentation/PrinterFriendly/" +
                                  program + "/" + program + ".html").Expanded();
      runHelpBrowser(" file:" + ShellWord(page) + " &");
    });
  }


  /**
   * Opens the maker's web page, the preference UserInterface/OrvaWebPage
   * when it is set, in the configured browser.
   */
  void Gui::AboutOrva() {
    Guarded([this] {
      PvlGroup const &preferences = Preference::Preferences().FindGroup("UserInterface");
      std::string page = c_makerPage;
      if (preferences.HasKeyword("OrvaWebPage")) page = preferences.FindKeyword("OrvaWebPage")[0];
      runHelpBrowser(" " + ShellWord(page) + " >> /dev/null &");
    });
  }


  //! Entering the "Controls" tool bar while idle resets the status and the bar.
  bool Gui::eventFilter(QObject *o, QEvent *e) {
    if (e->type() == QEvent::Enter && !busy()) {
      ProgressText("Ready");
      Progress(0);
    }
    return QMainWindow::eventFilter(o, e);
  }
}


// The X library's macros are kept away from everything above.
#include <X11/Xlib.h>

namespace Orva {

  /**
   * Returns when an X display can be opened (the connection is kept) or when
   * the toolkit is told to use another platform than X11. Otherwise the
   * causes are written to standard error and an error is raised.
   */
  void Gui::checkX11() {
    char const *platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && *platform && QString(platform).section(':', 0, 0) != "xcb") return;

    static Display *display = nullptr;
    if (display) return;
    display = XOpenDisplay(nullptr);
    if (display) return;

    std::cerr << "cannot connect to X server...\n\n"
              << "Do you have an X server running?\n\n"
              << "If yes then...\n\n"
              << "  If you are trying to run this program remotely using ssh, then did you "
                 "enable X11 forwarding?\n\n"
              << "If the possible causes cited above have been ruled out and this problem "
                 "persists, then check your X settings or contact your system administrator.\n\n"
              << std::flush;
    char const *name = std::getenv("DISPLAY");
    throw iException::Message(iException::UserError,
        "Unable to open the program window: cannot connect to the X display [" +
        std::string(name ? name : "") + "]", "Gui", __LINE__);
  }
}
