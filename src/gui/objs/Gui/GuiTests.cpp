// The program window of guitest, driven in process on the offscreen
// platform: layout, runs, stop, errors, exclusions, history, command line,
// helpers, help commands and the cube widget's chooser, dialogs and views.
// At the end, a few checks of the real program under an X server of the
// test's own.
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QImage>
#include <QProgressBar>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <QTextEdit>
#include <QThread>
#include <QToolBar>
#include <QToolButton>
#include <QWhatsThis>

#include "Application.h"
#include "Cube.h"
#include "Filename.h"
#include "Gui.h"
#include "GuiInputAttribute.h"
#include "GuiLog.h"
#include "GuiOutputAttribute.h"
#include "GuiParameter.h"
#include "GuiTestSupport.h"
#include "iException.h"
#include "Progress.h"
#include "LineManager.h"
#include "OrvaTestSupport.h"
#include "Preference.h"
#include "ProcessTestCubes.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "SessionLog.h"
#include "UserInterface.h"

#include "../../../../test/programs/ProgramRun.h"
#include "../../../../test/programs/guitest/guitest.h"

using namespace Orva;

namespace Orva {
  //! Reaches the window's parts that the tests look at.
  class GuiTestAccess {
    public:
      // Gui names this class a friend, which is what lets these one-line functions reach its
      // private members. The pointers are the window's own objects, so a trigger() on a returned
      // action runs the same slots as a click, and a value read through them is the one on screen
      // at that moment.
      static QAction *runAction(Gui &g) { return g.p_runAction; }
      static QAction *stopAction(Gui &g) { return g.p_stopAction; }
      static QAction *exitAction(Gui &g) { return g.p_exitAction; }
      static QAction *previousAction(Gui &g) { return g.p_previousHistoryAction; }
      static QAction *nextAction(Gui &g) { return g.p_nextHistoryAction; }
      static QAction *resetAction(Gui &g) { return g.p_resetAction; }
      static QString status(Gui &g) { return g.p_statusText->text(); }
      static int progress(Gui &g) { return g.p_progressBar->value(); }
      static QProgressBar *progressBar(Gui &g) { return g.p_progressBar; }
      static QString commandLine(Gui &g) { return g.p_commandLine->text(); }
      static QString pending(Gui &g) { return g.p_pendingWarning; }
      static int historyEntry(Gui &g) { return g.p_historyEntry; }
      static bool stopRequested(Gui &g) { return g.p_stopRequested; }
      static QString logText(Gui &g) { return g.p_log->p_textEdit->toPlainText(); }
      // Stands in for Exec, which is where the window normally receives its program function. With
      // the pointer set directly, a test can trigger Run without entering the main event loop.
      static void setFunction(Gui &g, void (*f)()) { g.p_programFunction = f; }
      // This and the next three functions call private slots directly, so the test reaches their
      // own checks, such as the one for a run in progress, without going through a menu entry or
      // button.
      static void invokeHelper(Gui &g, QString const &f) { g.InvokeHelper(f); }
      static void stop(Gui &g) { g.StopProcessing(); }
      static void aboutProgram(Gui &g) { g.AboutProgram(); }
      static void aboutOrva(Gui &g) { g.AboutOrva(); }
      // The window's own list, by reference and in model order. The tests rely on that order when
      // they compare the values of all widgets before and after a step.
      static std::vector<GuiParameter *> &parameters(Gui &g) { return g.p_parameters; }
      static QLabel *label(GuiParameter &p) { return p.p_label; }
      static QList<QWidget *> widgets(GuiParameter &p) { return p.p_widgets; }
      static QLineEdit *fileField(GuiParameter &p) { return p.p_lineEdit; }
      static QToolButton *fileButton(GuiParameter &p) { return p.p_fileButton; }
      static QLineEdit *bandEdit(GuiInputAttribute &d) { return d.p_bandEdit; }
      static QButtonGroup *bandGroup(GuiInputAttribute &d) { return d.p_bandGroup; }
  };
}

namespace {
  using Access = Orva::GuiTestAccess;

  /**
   * Answers every message box that opens while it lives: records what each
   * showed and clicks the button that the rule picks from its buttons
   * ("Ok" when the rule gives nothing).
   */
  class BoxWatcher {
    public:
      using Rule = std::function<QString(QStringList const &)>;

      // A message box blocks its caller in a nested event loop, and the timer keeps firing inside
      // that loop, so look() can answer a box while the test is still waiting in the call that
      // opened it. The lambda holds this, so a watcher has to stay alive and in place for as long
      // as boxes may open.
      explicit BoxWatcher(Rule rule = Rule()) : m_rule(rule) {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { look(); });
        m_timer.start(5);
      }

      //! Answers every box with the button of that text.
      static BoxWatcher pressing(QString const &button) {
        return BoxWatcher([button](QStringList const &) { return button; });
      }

      // Grows by one entry per answered box over the watcher's whole life. A test that keeps one
      // watcher through several runs therefore expects 1, then 2, and so on, and not a fresh count
      // per run.
      std::vector<GuiTest::Shown> const &shown() const { return m_shown; }

    private:
      void look() {
        // The cast gives null for other modal widgets, such as a file chooser or an attribute
        // dialog. Those are left alone and have to be answered by the GuiTest functions instead.
        QMessageBox *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || box->property("answered").toBool()) return;
        // Marked before anything is clicked. The box can still be the active modal widget at the
        // next 5 ms tick, and without the mark it would be recorded and answered a second time,
        // which would spoil the counts the tests compare.
        box->setProperty("answered", true);
        GuiTest::Shown seen;
        // Everything is copied out of the box before it is answered, because the box may no longer
        // exist once its button has been pressed.
        seen.title = box->windowTitle();
        seen.text = box->text();
        for (QAbstractButton *b : box->buttons()) seen.buttons << GuiTest::plain(b->text());
        m_shown.push_back(seen);
        // The rule runs while the box is still open. Some tests use that moment for more than
        // choosing, for example to note whether the window is visible or to let a held run go on.
        QString choice = m_rule ? m_rule(seen.buttons) : QString();
        if (choice.isEmpty()) choice = "Ok";
        // "Escape" and "Close" are ways of dismissing a box, not button texts, and are compared as
        // whole words: "Stop and Close" falls through to the click on the button of that name. If
        // the box has no button with the chosen text, "Ok" is tried, so that the blocked caller
        // has a chance to return.
        if (choice == "Escape") QTest::keyClick(box, Qt::Key_Escape);
        else if (choice == "Close") box->close();  // as the title bar's close button does
        else if (!GuiTest::click(box, choice)) GuiTest::click(box, "Ok");
      }

      Rule m_rule;
      QTimer m_timer;
      std::vector<GuiTest::Shown> m_shown;
  };

  // Turns Qt text into a std::string, which can be compared with literals and which the test
  // framework prints readably when a check fails.
  std::string text(QString const &q) {
    return q.toStdString();
  }

  /**
   * The window of guitest started without arguments in a working directory
   * of the test's own, with the stand-ins of the help browser and cube
   * viewer recording into a file of the test.
   */
  class Window : public ::testing::Test {
    protected:
      void SetUp() override {
        GuiTest::application();
        GuiTest::setDataArea();
        OrvaTest::attachedLabelsByDefault();
        // A copy of the Pvl part of the process-wide preferences, taken before the fixture changes
        // any of them. TearDown writes it back, so the browser set here and keywords that a test
        // adds do not reach the next test.
        m_saved = Preference::Preferences();
        PvlGroup &ui = Preference::Preferences().FindGroup("UserInterface");
        ui.FindKeyword("GuiHelpBrowser").SetValue(OrvaTest::testTree() + "/bin/browser");
        ::setenv("ORVA_STANDIN_LOG", dir.file("standin.txt").c_str(), 1);
        // From here on relative names such as in.cub resolve inside the test's own directory. This
        // is also why the chooser tests can expect a bare file name for a file that lies there.
        m_cwd.reset(new OrvaTest::WorkingDirectory(dir.path()));
        // History steps count from the newest entry, so an entry left by an earlier test would
        // shift every position. Each test starts without a history file and TearDown removes the
        // one it wrote.
        std::remove(historyFile().c_str());

        m_words = {"guitest"};
        // argv points into the string held by m_words and ends with a null pointer, as for a real
        // main. Both vectors and the count are members, because they must outlive the Application
        // built from them; m_words must not change after this line.
        m_argv = {&m_words[0][0], nullptr};
        m_argc = 1;
        // Started with the program name alone, the application runs interactively and creates its
        // window, so ProgramWindow() is expected to give one. If it gives null, the assertion
        // below ends SetUp and the test body is not run.
        m_app.reset(new Application(m_argc, m_argv.data()));
        guitest::addHelpers(*m_app);
        m_gui = Application::GetUserInterface().ProgramWindow();
        ASSERT_TRUE(m_gui);
        Access::setFunction(*m_gui, guitest::run);
      }

      void TearDown() override {
        // The application goes first, while the working directory and the preferences are still
        // those it was created with. Then the old working directory comes back, before the
        // fixture's dir member is destroyed.
        m_app.reset();
        m_cwd.reset();
        // Assigning through the base class puts the saved content back into the same preference
        // object, so references that other code holds to that object stay valid.
        static_cast<Pvl &>(Preference::Preferences()) = m_saved;
        std::remove(historyFile().c_str());
        ::unsetenv("ORVA_STANDIN_LOG");
      }

      static std::string historyFile() {
        return Filename("$HOME/.Orva/history/guitest.par").Expanded();
      }

      Gui &gui() { return *m_gui; }
      UserInterface &ui() { return Application::GetUserInterface(); }

      GuiParameter &widget(std::string const &name) {
        // Names are compared exactly, so callers pass them in upper case as the model holds them.
        // An unknown name throws, which the test framework reports as a failure of that test,
        // where a null result would crash at the first use.
        for (GuiParameter *p : Access::parameters(gui())) {
          if (p->Name() == name) return *p;
        }
        throw std::runtime_error("no widget " + name);
      }

      template <class W>
      W *part(std::string const &name) {
        // A parameter's widgets differ by kind: a line edit, a check box, radio buttons or a
        // helper's tool button. The first one of type W is returned, and null if the parameter has
        // none, so callers that are not sure of the kind must check.
        for (QWidget *w : Access::widgets(widget(name))) {
          if (W *found = qobject_cast<W *>(w)) return found;
        }
        return nullptr;
      }

      //! Replaces the text of a text kind's field as a user would type it.
      void type(std::string const &name, std::string const &value) {
        QLineEdit *field = part<QLineEdit>(name);
        ASSERT_TRUE(field) << name;
        // Clearing and then sending single key presses makes the field emit its change signals as
        // for a user. An empty value leaves the field cleared, which is how a test withdraws a
        // value. The assertion above returns from this function only, not from the calling test.
        field->clear();
        QTest::keyClicks(field, QString::fromStdString(value));
      }

      // Returns only when the run has ended, including any box it showed, because the program
      // function runs inside the action. Checks can follow at once, while anything that must
      // happen during the run has to be set up beforehand on a timer.
      void run() { Access::runAction(gui())->trigger(); }

      //! A small input cube in the working directory: 4 samples, 3 lines, 1 band.
      std::string inputCube(std::string const &name = "in.cub") {
        return OrvaTest::writeCube(dir.file(name), 4, 3, 1, OrvaTest::where);
      }

      //! The lines the stand-ins recorded, once at least count have arrived.
      std::vector<std::string> recorded(size_t count) {
        std::vector<std::string> lines;
        // The recording programs are separate processes, so their lines can arrive after the call
        // that started them has returned. The whole file is read again every 25 ms, up to 400
        // times or about 10 seconds; after that the last reading is returned, and the caller's
        // comparison shows what did arrive.
        for (int tries = 0; tries < 400; tries++) {
          lines.clear();
          std::ifstream in(dir.file("standin.txt").c_str());
          std::string line;
          while (std::getline(in, line)) lines.push_back(line);
          // The file is appended to during the whole test, so count is the total expected so far
          // and not the number of new lines: a second command with two lines asks for 4.
          if (lines.size() >= count) break;
          QTest::qWait(25);
        }
        return lines;
      }

      // Declared ahead of the private members, so it is built before them and destroyed after
      // them. The working directory object and the application therefore do not outlive the
      // directory they use.
      OrvaTest::TempDir dir;

    private:
      Pvl m_saved;
      std::unique_ptr<OrvaTest::WorkingDirectory> m_cwd;
      std::vector<std::string> m_words;
      std::vector<char *> m_argv;
      int m_argc = 0;
      std::unique_ptr<Application> m_app;
      Gui *m_gui = nullptr;
  };

  //! Every pixel of a cube, band by band and line by line.
  std::vector<double> pixels(std::string const &path) {
    Cube cube;
    cube.open(path);
    LineManager line(cube);
    std::vector<double> values;
    for (line.begin(); !line.end(); line.next()) {
      cube.read(line);
      for (int i = 0; i < line.size(); i++) values.push_back(line[i]);
    }
    return values;
  }

  QStringList actionTexts(QList<QAction *> const &actions) {
    QStringList texts;
    for (QAction *a : actions) {
      // Separators are actions too, with an empty text. Leaving them out lets the expected lists
      // name only what a user can choose.
      if (!a->isSeparator()) texts << a->text();
    }
    return texts;
  }
}


// ------------------------------------------------------------ layout

TEST_F(Window, LayoutMenusAndToolBars) {
  // The window's height follows the screen: half of it plus 350. On the 1024 pixel high display of
  // the X tests below, this gives 512 + 350 = 862, the number they check.
  int height = QGuiApplication::primaryScreen()->virtualGeometry().height();
  EXPECT_EQ(QSize(720, height / 2 + 350), gui().size());
  EXPECT_EQ("", text(gui().windowTitle()));
  EXPECT_TRUE(gui().isVisible());

  QStringList menus;
  for (QAction *a : gui().menuBar()->actions()) menus << a->text();
  EXPECT_EQ((QStringList{"&File", "&Options", "&View", "&Help"}), menus);
  QList<QAction *> top = gui().menuBar()->actions();
  EXPECT_EQ((QStringList{"&Run", "&Stop", "&Exit"}), actionTexts(top[0]->menu()->actions()));
  EXPECT_EQ((QStringList{"&Reset", "&Previous", "&Next", "&Save Log...", "&Clear Log"}),
            actionTexts(top[1]->menu()->actions()));
  EXPECT_EQ((QStringList{"Controls", "Command Line"}), actionTexts(top[2]->menu()->actions()));
  for (QAction *a : top[2]->menu()->actions()) EXPECT_TRUE(a->isChecked());
  QList<QAction *> help = top[3]->menu()->actions();
  EXPECT_EQ((QStringList{"&What's This", "About this program", "About Orva"}), actionTexts(help));
  EXPECT_EQ(QKeySequence("Ctrl+H"), help[1]->shortcut());
  EXPECT_EQ(QKeySequence("Ctrl+I"), help[2]->shortcut());

  QList<QToolBar *> bars = gui().findChildren<QToolBar *>();
  ASSERT_EQ(2, bars.size());
  // The order in which the two bars are found is not relied on: one is recognised by its title and
  // the other is then the command line bar. The check for exactly two bars makes this conclusion
  // hold.
  QToolBar *controls = bars[0]->windowTitle() == "Controls" ? bars[0] : bars[1];
  QToolBar *command = bars[0] == controls ? bars[1] : bars[0];
  EXPECT_EQ(Qt::TopToolBarArea, gui().toolBarArea(controls));
  EXPECT_EQ(Qt::BottomToolBarArea, gui().toolBarArea(command));
  // The command line bar may be docked at the bottom only, so a user cannot drag it to another
  // edge.
  EXPECT_EQ(Qt::BottomToolBarArea, command->allowedAreas());
  QStringList tools = actionTexts(controls->actions());
  EXPECT_EQ((QStringList{"&Run", "&Stop", "&Exit", "&Previous", "&Next", "&Reset", "&Save Log...",
                         "&Clear Log", "&What's This"}), tools);
  struct Shortcut { char const *text; char const *key; char const *tip; };
  std::vector<Shortcut> const keys = {
    {"&Run", "Ctrl+R", "Run"}, {"&Stop", "Ctrl+E", "Stop"}, {"&Exit", "Ctrl+Q", "Exit"},
    {"&Previous", "F5", "Previous parameters"}, {"&Next", "F6", "Next parameters"},
    {"&Reset", "F3", "Reset parameters"}, {"&Save Log...", "Ctrl+S", "Save log"},
    {"&Clear Log", "Ctrl+L", "Clear log"}, {"&What's This", "Shift+F1", "What's This"},
  };
  for (QAction *a : controls->actions()) {
    if (a->isSeparator()) continue;
    // An action whose text is not in the table would pass through this loop unchecked. The exact
    // list of texts compared above rules that out, so a new tool bar action has to be added in
    // both places.
    for (Shortcut const &k : keys) {
      if (a->text() != k.text) continue;
      EXPECT_EQ(QKeySequence(k.key), a->shortcut()) << k.text;
      EXPECT_EQ(k.tip, text(a->toolTip())) << k.text;
      EXPECT_FALSE(a->icon().isNull()) << k.text;
      EXPECT_TRUE(a->whatsThis().startsWith("<p><b>Function: </b>")) << k.text;
    }
  }

  QStringList groups;
  for (QGroupBox *box : gui().findChildren<QGroupBox *>()) groups << box->title();
  EXPECT_EQ((QStringList{"Files", "Settings"}), groups);
  EXPECT_EQ(9u, Access::parameters(gui()).size());

  EXPECT_EQ("Ready", text(Access::status(gui())));
  EXPECT_EQ(0, Access::progress(gui()));
  // Each widget showed its value before it was connected to the command line.
  EXPECT_EQ("", text(Access::commandLine(gui())));
  EXPECT_EQ("1.0", widget("FACTOR").Value());
  EXPECT_EQ("SCALE", widget("MODE").Value());
  // LOGTITLE is unchecked, so TITLE, its inclusion, is greyed.
  EXPECT_FALSE(widget("TITLE").IsEnabled());

  // A second Create gives the same window and the same application object.
  QCoreApplication *app = QCoreApplication::instance();
  int argc = 1;
  char name[] = "guitest";
  char *argv[] = {name, nullptr};
  EXPECT_EQ(&gui(), Gui::Create(ui(), argc, argv));
  EXPECT_EQ(app, QCoreApplication::instance());

  // What's This mode starts from its action.
  help[0]->trigger();
  EXPECT_TRUE(QWhatsThis::inWhatsThisMode());
  // What's This mode applies to the whole application and takes the next click for itself. It is
  // left here so that later clicks reach their widgets again.
  QWhatsThis::leaveWhatsThisMode();

  GuiTest::screenshot(&gui(), "program-window");
}


// ------------------------------------------------------------ runs

TEST_F(Window, RunTypedAndChosenValues) {
  std::string in = inputCube();

  // The cube is picked in the chooser; it lies in the working directory.
  GuiTest::Chooser chooser;
  // The answer has to be arranged before the action is triggered: the chooser is modal, so
  // trigger() returns only after it has been closed.
  GuiTest::answerChooser(in, &chooser);
  Access::fileButton(widget("FROM"))->defaultAction()->trigger();
  EXPECT_TRUE(chooser.opened);
  EXPECT_EQ("in.cub", widget("FROM").Value());

  type("TO", "out.cub");
  type("FACTOR", "2");
  type("OFFSET", "3");
  QList<QRadioButton *> rounding;
  for (QWidget *w : Access::widgets(widget("ROUNDING"))) {
    if (QRadioButton *b = qobject_cast<QRadioButton *>(w)) rounding << b;
  }
  ASSERT_EQ(3, rounding.size());
  // The buttons come in the order of the options, and the second one is NEAREST. A click is used
  // here in place of Set, so the path from the button to the parameter's value is tested as well.
  rounding[1]->click();
  EXPECT_EQ("NEAREST", widget("ROUNDING").Value());
  EXPECT_EQ("guitest from=in.cub to=out.cub factor=2 offset=3 rounding=nearest",
            text(Access::commandLine(gui())));

  BoxWatcher boxes;
  gui().activateWindow();
  // Qt delivers a shortcut only to the active window. If the key press did not start a run, the
  // status is not "Done" and the line after it starts the run through the action; if it did, the
  // run is not repeated.
  QApplication::setActiveWindow(&gui());
  QTest::keyClick(&gui(), Qt::Key_R, Qt::ControlModifier);
  if (Access::status(gui()) != "Done") run();  // where the platform routes no shortcut

  EXPECT_TRUE(boxes.shown().empty()) << (boxes.shown().empty() ? "" : text(boxes.shown()[0].text));
  EXPECT_EQ("Done", text(Access::status(gui())));
  EXPECT_EQ(100, Access::progress(gui()));
  EXPECT_TRUE(Access::runAction(gui())->isEnabled());
  QString log = Access::logText(gui());
  EXPECT_TRUE(log.contains("Group = Results")) << text(log);
  EXPECT_TRUE(log.contains("Mode = SCALE")) << text(log);

  std::vector<double> out = pixels(dir.file("out.cub"));
  ASSERT_EQ(12u, out.size());
  EXPECT_EQ(std::floor(OrvaTest::where(1, 1, 1) * 2 + 3 + 0.5), out[0]);
  EXPECT_EQ(std::floor(OrvaTest::where(4, 3, 1) * 2 + 3 + 0.5), out[11]);

  // The run saved its parameters as the newest history entry.
  Pvl history(historyFile());
  ASSERT_EQ(1, history.Groups());
  PvlGroup &saved = history.Group(0);
  EXPECT_EQ("UserParameters", saved.Name());
  struct Kept { char const *name; char const *value; };
  for (Kept k : {Kept{"FROM", "in.cub"}, Kept{"TO", "out.cub"}, Kept{"FACTOR", "2"},
                 Kept{"OFFSET", "3"}, Kept{"ROUNDING", "NEAREST"}}) {
    ASSERT_TRUE(saved.HasKeyword(k.name)) << k.name;
    EXPECT_EQ(k.value, std::string(saved.FindKeyword(k.name)[0])) << k.name;
  }
  // Only entered parameters are saved. TITLE is greyed while LOGTITLE is unchecked, so it has no
  // value to keep.
  EXPECT_FALSE(saved.HasKeyword("TITLE"));

  // The same run on the command line writes the same pixels.
  ProgramRun::writeUserPreferences(dir.file("home"));
  ProgramRun::Command command;
  command.path = ProgramRun::program("guitest");
  command.args = {"FROM=in.cub", "TO=cli.cub", "FACTOR=2", "OFFSET=3", "ROUNDING=NEAREST"};
  command.workdir = dir.path();
  // The child process gets a home directory of its own, with preferences written for it, so it
  // neither reads this test's history nor adds an entry to it.
  command.env["HOME"] = dir.file("home");
  ProgramRun::Outcome cli = ProgramRun::run(command);
  ASSERT_EQ(0, cli.status) << cli.err;
  EXPECT_EQ(pixels(dir.file("cli.cub")), out);
}

TEST_F(Window, StopDuringARun) {
  inputCube();
  widget("FROM").Set("in.cub");
  widget("TO").Set("out.cub");

  struct Case { QString answer; char const *status; bool requested; };
  // The order of the rows matters: "Continue" follows a run that was stopped, so its expected
  // false also shows that the stop request of one run is cleared when the next one starts.
  std::vector<Case> const cases = {
    {"Stop", "Stopped", true}, {"Continue", "Done", false}, {"Escape", "Stopped", true},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(text(c.answer));
    BoxWatcher boxes([&](QStringList const &) { return c.answer; });
    // Stop is pressed once the program function runs (the wait cursor is up).
    QTimer press;
    QObject::connect(&press, &QTimer::timeout, [&] {
      // The timer has no delay, so it fires whenever events are processed, possibly before the
      // program function has begun. The wait cursor tells that the run is under way; until then
      // each tick does nothing.
      if (!QApplication::overrideCursor()) return;
      // Stopped before the action is triggered, because the box that opens runs its own event
      // loop, in which this timer would otherwise fire again and press Stop a second time.
      press.stop();
      Access::stopAction(gui())->trigger();
    });
    press.start(0);
    run();
    press.stop();
    ASSERT_EQ(1u, boxes.shown().size());
    EXPECT_EQ("guitest", text(boxes.shown()[0].title));
    EXPECT_EQ("Program suspended, choose to continue processing, stop processing or exit the "
              "program", text(boxes.shown()[0].text));
    EXPECT_EQ((QStringList{"Continue", "Stop", "Exit"}), boxes.shown()[0].buttons);
    EXPECT_EQ(c.status, text(Access::status(gui())));
    EXPECT_EQ(c.requested, Access::stopRequested(gui()));
    EXPECT_TRUE(Access::runAction(gui())->isEnabled());
    // A stopped run ends through an exception. The empty text shows that it was cleared and cannot
    // turn up in the warning of a later run.
    EXPECT_EQ("", iException::Errors());
  }
  // Escape chose Exit, which told the event loop to end: the loop runs and ends once.
  QTimer::singleShot(0, qApp, &QCoreApplication::quit);
  QApplication::exec();

  // While idle, Stop shows nothing.
  BoxWatcher none;
  Access::stop(gui());
  QTest::qWait(20);
  EXPECT_TRUE(none.shown().empty());
}

TEST_F(Window, FailingRunShowsTheWarning) {
  inputCube();
  widget("FROM").Set("in.cub");
  widget("TO").Set("out.cub");
  widget("MODE").Set("fail");

  // With no rule given, each box is answered with "Ok", which keeps the program going, so the same
  // window can be used for the second failure.
  BoxWatcher boxes;
  run();
  ASSERT_EQ(1u, boxes.shown().size());
  EXPECT_EQ("guitest", text(boxes.shown()[0].title));
  EXPECT_EQ((QStringList{"Ok", "Abort"}), boxes.shown()[0].buttons);
  EXPECT_EQ("**USER ERROR** Requested failure after line [<font color=#ff0000>1</font>]",
            text(boxes.shown()[0].text));
  EXPECT_EQ("Error", text(Access::status(gui())));
  EXPECT_TRUE(Access::runAction(gui())->isEnabled());
  // Showing the box uses up the pending text. If it stayed, the next failure's warning would begin
  // with this one.
  EXPECT_EQ("", text(Access::pending(gui())));
  EXPECT_EQ("", iException::Errors());

  // A failed verification is an error of the run: the function is not called.
  widget("FROM").Set("");
  // The same watcher is still recording, so this run's box is the second entry. An input without a
  // value is found before the program function is called, but is reported in the same way as an
  // error from inside it.
  run();
  ASSERT_EQ(2u, boxes.shown().size());
  EXPECT_TRUE(boxes.shown()[1].text.contains("FROM")) << text(boxes.shown()[1].text);
  EXPECT_EQ("Error", text(Access::status(gui())));
}

TEST_F(Window, ApplicationRoutesToTheWindow) {
  std::string line = "a log line";
  Application::GuiLog(line);
  PvlGroup results("Results");
  results.AddKeyword(PvlKeyword("Answer", "42"));
  Application::Log(results);
  EXPECT_TRUE(Access::logText(gui()).contains("a log line"));
  EXPECT_TRUE(Access::logText(gui()).contains("Answer = 42"));

  iApp->UpdateProgress(40, false);
  EXPECT_EQ(40, Access::progress(gui()));
  iApp->UpdateProgress("Reading", false);
  EXPECT_EQ("Reading", text(Access::status(gui())));

  BoxWatcher boxes;
  // A cancel is not treated as a failure: the status reads "Stopped" and no box appears. The
  // errors must be empty afterwards, as a message left over would be joined to the I/O error
  // reported next, whose text is compared exactly.
  iException &cancel = iException::Message(iException::Cancel, "", "test", 1);
  iApp->GuiReportError(cancel);
  EXPECT_EQ("Stopped", text(Access::status(gui())));
  EXPECT_TRUE(boxes.shown().empty());
  EXPECT_EQ("", iException::Errors());

  iException &failure = iException::Message(iException::IoError, "Cannot read [x]", "test", 1);
  iApp->GuiReportError(failure);
  ASSERT_EQ(1u, boxes.shown().size());
  EXPECT_EQ("**I/O ERROR** Cannot read [<font color=#ff0000>x</font>]",
            text(boxes.shown()[0].text));
  EXPECT_EQ("Error", text(Access::status(gui())));
  EXPECT_EQ("", iException::Errors());
}

// Progress that a worker thread reports while the window is up (as a
// library object's own thread does during a run) is shown by the window's
// thread; the worker neither touches the widgets nor processes events.
TEST_F(Window, ProgressOfAnotherThreadIsShownByTheWindowsThread) {
  std::vector<QThread *> shownOn;
  QProgressBar *bar = Access::progressBar(gui());
  // The direct connection makes the lambda run on whichever thread changes the bar, so the
  // recorded thread is the one that really touched the widget. With the default connection type a
  // change from another thread would be queued to the bar's own thread, and the test would pass
  // wrongly.
  QMetaObject::Connection watch = QObject::connect(
      bar, &QProgressBar::valueChanged, bar,
      [&shownOn](int) { shownOn.push_back(QThread::currentThread()); }, Qt::DirectConnection);
  // valueChanged fires only when the value differs, so the bar is first brought to a known 0. The
  // record of this step is thrown away, leaving only the worker's changes in the list.
  iApp->UpdateProgress(0, false);
  shownOn.clear();

  std::thread worker([] {
    Progress progress;
    progress.SetText("Searching");
    progress.SetMaximumSteps(4);
    // Five calls for four steps: the first reports the start at 0 percent and the fifth the end at
    // 100.
    for (int step = 0; step <= 4; step++) progress.CheckStatus();
  });
  // No events are processed while this thread waits here. A worker that needed the window's thread
  // to answer would never finish, so a returning join shows that it only leaves its reports
  // behind. The loop below then lets the window's thread pick them up, in at most ten passes.
  worker.join();
  for (int pass = 0; pass < 10 && Access::progress(gui()) != 100; pass++) {
    QCoreApplication::processEvents();
  }
  // The lambda writes to a local vector, so the connection has to end before the vector does.
  QObject::disconnect(watch);

  EXPECT_EQ(100, Access::progress(gui()));
  EXPECT_EQ("Searching", text(Access::status(gui())));
  ASSERT_FALSE(shownOn.empty());
  for (QThread *thread : shownOn) EXPECT_EQ(gui().thread(), thread);
}

TEST_F(Window, HistoryGivesBackThatRunsParametersExactly) {
  inputCube();
  // Three runs as a user types them; the third leaves NOTES and OFFSET empty.
  struct Typed { char const *to, *notes, *offset; };
  std::vector<Typed> const runs = {
    {"one.cub", "rep1.txt", "1"}, {"two.cub", "rep2.txt", "2"}, {"three.cub", "", ""},
  };
  std::vector<std::vector<std::string>> shown;  // every widget's value after each run
  // One "NAME=value" string for each widget, in model order. Comparing whole lists catches a
  // parameter that a history step should have left or put back, whichever one it is.
  auto values = [this] {
    std::vector<std::string> all;
    for (GuiParameter *p : Access::parameters(gui())) all.push_back(p->Name() + "=" + p->Value());
    return all;
  };
  BoxWatcher boxes;
  for (Typed const &r : runs) {
    type("FROM", "in.cub");
    type("TO", r.to);
    type("NOTES", r.notes);
    type("OFFSET", r.offset);
    run();
    ASSERT_EQ("Done", text(Access::status(gui()))) << r.to;
    // Taken after the run, when fields left empty already show what they stand for. For the third
    // run NOTES reads "None" and OFFSET reads "0", and these are the values that stepping back to
    // it must give.
    shown.push_back(values());
  }
  EXPECT_EQ("None", widget("NOTES").Value());

  // Previous, Previous, Next: back at the third run, with no NOTES and the default OFFSET.
  Access::previousAction(gui())->trigger();
  // The newest run is the first one reached. With runs one, two and three, Previous gives three
  // and then two, and Next gives three again, at position 0.
  EXPECT_EQ(shown[2], values());
  Access::previousAction(gui())->trigger();
  EXPECT_EQ(shown[1], values());
  EXPECT_EQ("rep2.txt", widget("NOTES").Value());
  Access::nextAction(gui())->trigger();
  EXPECT_EQ(0, Access::historyEntry(gui()));
  EXPECT_EQ(shown[2], values());
  EXPECT_FALSE(ui().WasEntered("NOTES"));
  EXPECT_EQ("0", widget("OFFSET").Value());

  // Run writes what the third run named, and no other run's report.
  std::remove(dir.file("rep1.txt").c_str());
  std::remove(dir.file("rep2.txt").c_str());
  run();
  EXPECT_EQ("Done", text(Access::status(gui())));
  EXPECT_NE(0, ::access(dir.file("rep1.txt").c_str(), F_OK));
  EXPECT_NE(0, ::access(dir.file("rep2.txt").c_str(), F_OK));
  // With the default factor 1.0 and offset 0, scaling changes nothing, so the output must equal
  // the input pixel for pixel.
  EXPECT_EQ(pixels(dir.file("in.cub")), pixels(dir.file("three.cub")));
  EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(Window, ClosingOrEscapingTheWarningKeepsTheProgramAndItsValues) {
  inputCube();
  type("FROM", "in.cub");
  type("TO", "out.cub");
  type("FACTOR", "-2");  // outside the range: the run is refused before it starts
  // Escape and the box's close button dismiss it as Ok does; only Abort would end the program.
  for (QString const how : {"Escape", "Close", "Ok"}) {
    SCOPED_TRACE(text(how));
    // One watcher for each way of dismissing the box, so each pass expects exactly one. The values
    // checked afterwards are those typed before the loop: a refused run must leave them for the
    // user to correct.
    BoxWatcher boxes([how](QStringList const &) { return how; });
    run();
    ASSERT_EQ(1u, boxes.shown().size());
    EXPECT_EQ((QStringList{"Ok", "Abort"}), boxes.shown()[0].buttons);
    EXPECT_TRUE(boxes.shown()[0].text.contains("FACTOR")) << text(boxes.shown()[0].text);
    EXPECT_EQ("Error", text(Access::status(gui())));
    EXPECT_TRUE(Access::runAction(gui())->isEnabled());
    EXPECT_EQ("-2", widget("FACTOR").Value());
    EXPECT_EQ("in.cub", widget("FROM").Value());
    EXPECT_EQ("out.cub", widget("TO").Value());
    EXPECT_EQ("", iException::Errors());
  }
  // The window goes on: with a value in range the run is done.
  type("FACTOR", "2");
  run();
  EXPECT_EQ("Done", text(Access::status(gui())));
}

TEST_F(Window, ClosingOrExitDuringARunAsksAndClosesOnceStopped) {
  inputCube();
  widget("FROM").Set("in.cub");
  widget("TO").Set("out.cub");
  // The run holds at its first line until released or stopped.
  ::setenv("GUITEST_HOLD", dir.path().c_str(), 1);
  std::string const held = dir.file("held");
  std::string const release = dir.file("release");

  struct Case { bool exitAction; QString answer; char const *status; bool open; };
  std::vector<Case> const cases = {
    {false, "Continue", "Done", true}, {false, "Stop and Close", "Stopped", false},
    {true, "Continue", "Done", true}, {true, "Stop and Close", "Stopped", false},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(std::string(c.exitAction ? "Exit " : "close ") + text(c.answer));
    // Both marker files are removed for every case. A "held" file from the pass before would make
    // the timer press before this run has started, and an old "release" would let the run end
    // without waiting for the question.
    std::remove(held.c_str());
    std::remove(release.c_str());
    // The cases with "Stop and Close" leave the window closed, so it is shown again for the next
    // one.
    gui().show();
    bool openWhileAsked = false;
    BoxWatcher boxes([&](QStringList const &) {
      openWhileAsked = gui().isVisible();
      // For "Continue" the rule also creates the file that lets the held run go on. Without it the
      // run would wait at its first line and run() would not return. For "Stop and Close" none is
      // needed, as the stop itself ends the wait.
      if (c.answer == "Continue") OrvaTest::writeFile(release, "");
      return c.answer;
    });
    QTimer press;
    QObject::connect(&press, &QTimer::timeout, [&] {
      if (::access(held.c_str(), F_OK) != 0) return;
      // As with the Stop test, the timer ends before the question opens, since the box's own event
      // loop would otherwise let it ask again.
      press.stop();
      if (c.exitAction) Access::exitAction(gui())->trigger();
      else gui().close();
      // The window stays while the run goes on.
      EXPECT_TRUE(gui().isVisible());
    });
    press.start(0);
    run();
    press.stop();
    ASSERT_EQ(1u, boxes.shown().size());
    EXPECT_EQ("guitest", text(boxes.shown()[0].title));
    EXPECT_EQ((QStringList{"Continue", "Stop and Close"}), boxes.shown()[0].buttons);
    EXPECT_TRUE(openWhileAsked);
    EXPECT_EQ(c.status, text(Access::status(gui())));
    // Closing is put off until the run has stopped: the window was still visible when the close
    // request returned, and only now, after run() is back, may it be gone.
    EXPECT_EQ(c.open, gui().isVisible());
    EXPECT_TRUE(Access::runAction(gui())->isEnabled());
    EXPECT_EQ("", iException::Errors());
    // A loop told to end runs and ends once, so that later boxes open.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    QApplication::exec();
  }
  ::unsetenv("GUITEST_HOLD");

  // While idle the window closes at once, without a question.
  BoxWatcher none;
  gui().show();
  gui().close();
  EXPECT_FALSE(gui().isVisible());
  QTest::qWait(20);
  EXPECT_TRUE(none.shown().empty());
}

TEST_F(Window, AnOutputTypedAsItsInputIsRefusedAndTheInputKept) {
  std::string in = inputCube("same.cub");
  std::vector<double> const before = pixels(in);
  BoxWatcher boxes;
  // Four spellings of one file: the same name, a path through the current directory, a name with
  // output attributes, and a name without its extension. Each must be recognised as the input, so
  // comparing the typed texts alone would not be enough.
  for (std::string const to : {"same.cub", "./same.cub", "same.cub+8bit+0:255", "same"}) {
    SCOPED_TRACE(to);
    type("FROM", "same.cub");
    type("TO", to);
    run();
    ASSERT_FALSE(boxes.shown().empty());
    EXPECT_EQ("**USER ERROR** The output [<font color=#ff0000>TO</font>] names the same file "
              "[<font color=#ff0000>" + in + "</font>] as the input [<font color=#ff0000>FROM"
              "</font>]; choose another output file, as writing it would destroy the input the "
              "run reads", text(boxes.shown().back().text));
    EXPECT_EQ("Error", text(Access::status(gui())));
    // The pixels are compared after every refusal and not just at the end, so a failure points to
    // the spelling that damaged the input.
    EXPECT_EQ(before, pixels(in));
  }
  EXPECT_EQ(4u, boxes.shown().size());
}

TEST_F(Window, ExecRunsTheEventLoopUntilExit) {
  inputCube();
  widget("FROM").Set("in.cub");
  widget("TO").Set("out.cub");
  // Queued before the event loop starts and carried out as soon as it runs. The Exit action at its
  // end is what makes the loop, and with it Run, return.
  QTimer::singleShot(0, [this] {
    run();
    Access::exitAction(gui())->trigger();
  });
  EXPECT_EQ(0, iApp->Run(guitest::run));
  EXPECT_EQ("Done", text(Access::status(gui())));
  EXPECT_EQ(12u, pixels(dir.file("out.cub")).size());
}


// ------------------------------------------------------------ values into the model

TEST_F(Window, ExclusionsGreyOrHide) {
  GuiParameter &factor = widget("FACTOR");
  widget("MODE").Set("COPY");
  EXPECT_FALSE(factor.IsEnabled());
  // isHidden() tells whether the widget itself was hidden, whatever the state of its parents. Two
  // kinds of exclusion are told apart here: MODE=COPY takes FACTOR out of view, while
  // ROUNDING=DOWN, further down, only greys OFFSET.
  EXPECT_TRUE(Access::label(factor)->isHidden());
  for (QWidget *w : Access::widgets(factor)) EXPECT_TRUE(w->isHidden());
  widget("MODE").Set("SCALE");
  EXPECT_TRUE(factor.IsEnabled());
  EXPECT_FALSE(Access::label(factor)->isHidden());

  GuiParameter &offset = widget("OFFSET");
  widget("ROUNDING").Set("DOWN");
  EXPECT_FALSE(offset.IsEnabled());
  EXPECT_FALSE(Access::label(offset)->isHidden());
  widget("ROUNDING").Set("NONE");
  EXPECT_TRUE(offset.IsEnabled());

  GuiParameter &title = widget("TITLE");
  EXPECT_FALSE(title.IsEnabled());
  part<QCheckBox>("LOGTITLE")->click();
  EXPECT_TRUE(title.IsEnabled());

  // Only enabled, modified values reach the model, cleaned of blanks.
  inputCube();
  widget("FROM").Set("in.cub");
  widget("TO").Set("out.cub");
  // The order is deliberate: 3 is typed while FACTOR is enabled, and MODE=COPY excludes it
  // afterwards. The typed text must then stay out of the model. OFFSET is enabled but holds blanks
  // only, which counts as not entered, and "  a \t  b  " arrives as "a b".
  type("FACTOR", "3");
  widget("MODE").Set("COPY");
  title.Set("  a \t  b  ");
  type("OFFSET", "   ");
  run();
  EXPECT_EQ("Done", text(Access::status(gui())));
  EXPECT_FALSE(ui().WasEntered("FACTOR"));
  EXPECT_FALSE(ui().WasEntered("OFFSET"));
  EXPECT_EQ("a b", ui().GetAsString("TITLE"));
  EXPECT_EQ(OrvaTest::where(2, 1, 1), pixels(dir.file("out.cub"))[1]);
  GuiTest::screenshot(&gui(), "program-window-excluded");
}

TEST_F(Window, ResetAndHistorySteps) {
  OrvaTest::writeFile(historyFile(),
      "Group = UserParameters\n  OFFSET = 1\n  TITLE = old\nEnd_Group\n"
      "Group = UserParameters\n  OFFSET = 2\nEnd_Group\nEnd\n");

  // Each step names the action through its access function, the position expected afterwards and
  // the value that OFFSET must then show.
  struct Step { QAction *(*action)(Gui &); int entry; char const *offset; };
  // The file lists the oldest entry first, so position 0 is its last group. Previous goes to 0
  // with "2" and to 1 with "1", and stays there, as nothing is older. Next returns to 0 and then
  // to -1, where no entry is applied and OFFSET shows its default "0"; another Next stays at -1.
  std::vector<Step> const steps = {
    {Access::previousAction, 0, "2"}, {Access::previousAction, 1, "1"},
    {Access::previousAction, 1, "1"}, {Access::nextAction, 0, "2"},
    {Access::nextAction, -1, "0"}, {Access::nextAction, -1, "0"},
  };
  BoxWatcher boxes;
  for (size_t i = 0; i < steps.size(); i++) {
    steps[i].action(gui())->trigger();
    EXPECT_EQ(steps[i].entry, Access::historyEntry(gui())) << i;
    EXPECT_EQ(steps[i].offset, widget("OFFSET").Value()) << i;
  }
  EXPECT_TRUE(boxes.shown().empty());

  // An entry gives back its run's parameters exactly: one that names no
  // TITLE leaves TITLE without a value.
  Access::previousAction(gui())->trigger();
  Access::previousAction(gui())->trigger();
  EXPECT_EQ("old", widget("TITLE").Value());
  Access::nextAction(gui())->trigger();
  EXPECT_EQ("2", widget("OFFSET").Value());
  EXPECT_EQ("None", widget("TITLE").Value());
  EXPECT_FALSE(ui().WasEntered("TITLE"));

  // Reset brings every parameter back and leaves the position alone.
  Access::resetAction(gui())->trigger();
  EXPECT_EQ("0", widget("OFFSET").Value());
  EXPECT_EQ("None", widget("TITLE").Value());
  EXPECT_EQ(0, Access::historyEntry(gui()));

  // An entry naming an unknown parameter moves to the oldest entry, silently.
  OrvaTest::writeFile(historyFile(),
      "Group = UserParameters\n  OFFSET = 1\nEnd_Group\n"
      "Group = UserParameters\n  NOSUCH = 2\nEnd_Group\n"
      "Group = UserParameters\n  OFFSET = 3\nEnd_Group\nEnd\n");
  // The position was 0, so this step meets the middle group, whose parameter the program does not
  // know. The position jumps to 2, the oldest entry, but that entry is not applied: OFFSET stays
  // at the default and does not become 1.
  Access::previousAction(gui())->trigger();
  EXPECT_EQ(2, Access::historyEntry(gui()));
  EXPECT_EQ("0", widget("OFFSET").Value());
  EXPECT_TRUE(boxes.shown().empty());

  // Without a history file nothing changes.
  std::remove(historyFile().c_str());
  Access::nextAction(gui())->trigger();
  Access::nextAction(gui())->trigger();
  // 7 is neither the default nor a value of any entry used here, so if it is still there
  // afterwards, the step did not touch the field.
  widget("OFFSET").Set("7");
  Access::previousAction(gui())->trigger();
  EXPECT_EQ(-1, Access::historyEntry(gui()));
  EXPECT_EQ("7", widget("OFFSET").Value());

  // A history file that is not PVL is reported.
  OrvaTest::writeFile(historyFile(), "Group = UserParameters\n  OFFSET = (1,\n");
  // The text opens a parenthesis that it does not close, so it cannot be parsed. The user is told
  // which file is at fault, and both position and values stay as they were.
  Access::previousAction(gui())->trigger();
  ASSERT_EQ(1u, boxes.shown().size());
  EXPECT_EQ("A corrupt parameter history file [<font color=#ff0000>" + historyFile() +
            "</font>] has been detected. Please fix or remove this file",
            text(boxes.shown()[0].text));
  EXPECT_EQ(-1, Access::historyEntry(gui()));
  EXPECT_EQ("7", widget("OFFSET").Value());
}

TEST_F(Window, CommandLineMirrorsTheValues) {
  EXPECT_EQ("", text(Access::commandLine(gui())));
  part<QCheckBox>("LOGTITLE")->click();
  EXPECT_EQ("guitest logtitle=yes", text(Access::commandLine(gui())));
  type("TITLE", "two words");
  widget("FROM").Set("In.Cub");
  widget("MODE").Set("copy");
  // The values are set in a different order from the one shown: the line follows the parameters of
  // the model. Names and option values appear in lower case, a file name keeps its case, and a
  // value with a blank is put in quotes.
  widget("ROUNDING").Set("NEAREST");
  EXPECT_EQ("guitest from=In.Cub mode=copy rounding=nearest logtitle=yes title=\"two words\"",
            text(Access::commandLine(gui())));
  type("TITLE", "one");
  widget("MODE").Set("SCALE");
  // A value equal to the default is left out even if it was typed: "1.0" for FACTOR does not
  // appear, and MODE vanishes once it is back at SCALE.
  type("FACTOR", "1.0");
  EXPECT_EQ("guitest from=In.Cub rounding=nearest logtitle=yes title=one",
            text(Access::commandLine(gui())));
}


// ------------------------------------------------------------ messages

TEST_F(Window, MessagesBecomeRichText) {
  struct Case { std::vector<std::string> messages; std::string shown; };
  // Each row is one rule: a line break becomes a tag, every bracketed part turns red, brackets
  // that do not form a pair stay as they are, several messages join without a separator, and
  // markup in a message is escaped so that it shows as text, also inside brackets.
  std::vector<Case> const cases = {
    {{"Bad [x] value\nnext"}, "Bad [<font color=#ff0000>x</font>] value<br>next"},
    {{"a [b] c [d]"}, "a [<font color=#ff0000>b</font>] c [<font color=#ff0000>d</font>]"},
    {{"a] then [b"}, "a] then [b"},
    {{"one [1]", "two\n"}, "one [<font color=#ff0000>1</font>]two<br>"},
    {{"<b>x</b> & [<i>]"}, "&lt;b&gt;x&lt;/b&gt; &amp; [<font color=#ff0000>&lt;i&gt;</font>]"},
  };
  for (Case const &c : cases) {
    for (std::string const &m : c.messages) gui().LoadMessage(m);
    EXPECT_EQ(c.shown, text(Access::pending(gui())));
    BoxWatcher boxes;
    EXPECT_EQ(0, gui().ShowWarning());
    ASSERT_EQ(1u, boxes.shown().size());
    EXPECT_EQ(c.shown, text(boxes.shown()[0].text));
    // ShowWarning empties the pending text, which is also what allows each row of the table to
    // start from nothing.
    EXPECT_EQ("", text(Access::pending(gui())));
  }

  // Only "Abort" answers 1; Escape and the box's close button dismiss it as "Ok" does.
  for (QString const how : {"Abort", "Escape", "Close"}) {
    gui().LoadMessage("x");
    BoxWatcher boxes([how](QStringList const &) { return how; });
    EXPECT_EQ(how == "Abort" ? 1 : 0, gui().ShowWarning()) << text(how);
  }
}


// ------------------------------------------------------------ helpers

TEST_F(Window, HelpersChangeTheModel) {
  QToolButton *factorHelper = part<QToolButton>("FACTOR");
  ASSERT_TRUE(factorHelper && factorHelper->menu());
  EXPECT_EQ(3, factorHelper->menu()->actions().size());
  EXPECT_FALSE(factorHelper->icon().isNull());

  type("FACTOR", "1.5");
  // A click on the button runs the first helper, which doubles 1.5 to 3.0. The second menu entry
  // brings it back to 1.5, and the third names a routine that the program did not register.
  factorHelper->click();
  EXPECT_EQ("3.0", widget("FACTOR").Value());
  factorHelper->menu()->actions()[1]->trigger();
  EXPECT_EQ("1.5", widget("FACTOR").Value());
  EXPECT_TRUE(Access::runAction(gui())->isEnabled());

  BoxWatcher boxes;
  factorHelper->menu()->actions()[2]->trigger();
  ASSERT_EQ(1u, boxes.shown().size());
  EXPECT_EQ("**PROGRAMMER ERROR** Unable to find the helper routine "
            "[<font color=#ff0000>noSuchHelper</font>] of the program",
            text(boxes.shown()[0].text));
  EXPECT_EQ("Error", text(Access::status(gui())));
  EXPECT_EQ("", iException::Errors());

  // TITLE is enabled only while LOGTITLE is checked, and a disabled button ignores clicks, so the
  // box has to be checked before "Fill" can be tried.
  part<QCheckBox>("LOGTITLE")->click();
  QToolButton *fill = part<QToolButton>("TITLE");
  ASSERT_TRUE(fill);
  EXPECT_EQ("Fill", text(fill->text()));
  fill->click();  // FROM has no value yet
  ASSERT_EQ(2u, boxes.shown().size());
  EXPECT_TRUE(boxes.shown()[1].text.contains("FROM")) << text(boxes.shown()[1].text);
  widget("FROM").Set("dir/in.cub");
  fill->click();
  // The helper takes the base name of the input: "dir/in.cub" loses its directory and its
  // extension and leaves "in".
  EXPECT_EQ("in", widget("TITLE").Value());

  // While a run or helper call is going on, helpers, history and reset do nothing.
  Access::runAction(gui())->setEnabled(false);
  Access::invokeHelper(gui(), "doubleFactor");
  Access::resetAction(gui())->trigger();
  EXPECT_EQ("1.5", widget("FACTOR").Value());
  EXPECT_FALSE(Access::runAction(gui())->isEnabled());
  Access::runAction(gui())->setEnabled(true);
}

TEST_F(Window, ControlsToolBarResetsTheStatusWhileIdle) {
  QToolBar *controls = nullptr;
  for (QToolBar *bar : gui().findChildren<QToolBar *>()) {
    if (bar->windowTitle() == "Controls") controls = bar;
  }
  ASSERT_TRUE(controls);
  gui().Progress(50);
  gui().ProgressText("Done");
  QEvent enter(QEvent::Enter);
  // Busy first, then idle, with the same event sent directly to the tool bar in place of a real
  // mouse. The last status and progress must stay readable during a run, and are reset only when
  // the pointer comes to the bar while nothing is running.
  Access::runAction(gui())->setEnabled(false);
  QApplication::sendEvent(controls, &enter);
  EXPECT_EQ("Done", text(Access::status(gui())));
  EXPECT_EQ(50, Access::progress(gui()));
  Access::runAction(gui())->setEnabled(true);
  QApplication::sendEvent(controls, &enter);
  EXPECT_EQ("Ready", text(Access::status(gui())));
  EXPECT_EQ(0, Access::progress(gui()));
}


// ------------------------------------------------------------ help and viewer commands

TEST_F(Window, HelpPagesOpenInTheBrowser) {
  Access::aboutProgram(gui());
  std::string page = OrvaTest::testTree() +
                     "/doc/Application/presentation/PrinterFriendly/guitest/guitest.html";
  // The recording program writes its name and then each argument on a line of its own. Two lines
  // therefore mean that the page arrived as a single argument.
  EXPECT_EQ((std::vector<std::string>{"browser", "file:" + page}), recorded(2));
  EXPECT_EQ(0, ::access(page.c_str(), R_OK));

  // The address holds a blank, a semicolon and quotes, each of which a shell would act on if the
  // text were passed bare. It has to arrive as one unchanged line, which shows that it was quoted.
  Preference::Preferences().FindGroup("UserInterface")
      .AddKeyword(PvlKeyword("OrvaWebPage", "http://example.org/a b;'c'"));
  Access::aboutOrva(gui());
  EXPECT_EQ((std::vector<std::string>{"browser", "file:" + page, "browser",
                                      "http://example.org/a b;'c'"}), recorded(4));
}

TEST_F(Window, AMissingBrowserShowsTheCommandsError) {
  // A browser that is not there fails at once; both help entries say so in the error box.
  std::string missing = dir.file("no-such-browser");
  Preference::Preferences().FindGroup("UserInterface").FindKeyword("GuiHelpBrowser")
      .SetValue(missing);
  std::string page = OrvaTest::testTree() +
                     "/doc/Application/presentation/PrinterFriendly/guitest/guitest.html";
  // Tags are removed before the escaped sign is turned back, so the plain ">" of a redirection
  // cannot be taken for the end of a tag. The box text is passed by value because the removal
  // changes it.
  auto plainText = [](QString box) {
    return text(box.remove(QRegularExpression("<[^>]*>")).replace("&gt;", ">"));
  };
  BoxWatcher boxes;
  Access::aboutProgram(gui());
  ASSERT_EQ(1u, boxes.shown().size());
  // A shell reports a command that it cannot find with exit code 127, and the wait status keeps
  // that code in its upper byte: 127 * 256 = 32512.
  EXPECT_EQ("**PROGRAMMER ERROR** Executing command [" + missing + " file:'" + page +
            "'] failed with return status [32512]", plainText(boxes.shown()[0].text));
  Access::aboutOrva(gui());
  ASSERT_EQ(2u, boxes.shown().size());
  std::string maker = plainText(boxes.shown()[1].text);
  EXPECT_EQ(0u, maker.find("**PROGRAMMER ERROR** Executing command [" + missing + " '")) << maker;
  EXPECT_NE(std::string::npos, maker.find("' >> /dev/null] failed with return status [32512]"))
      << maker;
  EXPECT_EQ("Error", text(Access::status(gui())));
}

TEST(InstalledPreferences, HelpBrowserIsTheDesktopsOpener) {
  // Read straight from the source tree and without the window fixture, which replaces this keyword
  // with a recording program of the tests.
  Pvl preferences(OrvaTest::sourceDir() + "/config/OrvaPreferences");
  EXPECT_EQ("xdg-open", std::string(preferences.FindGroup("UserInterface")["GuiHelpBrowser"][0]));
}

TEST_F(Window, CubeViewsAndTheirErrors) {
  // A legal file name full of characters with a meaning for the shell. If it reached a shell
  // unquoted, the part in $( ) would create a file x in the working directory, and the check near
  // the end looks for just that file.
  std::string name = "my cube;$(touch x)'s.cub";
  inputCube(name);
  QMenu *menu = Access::fileButton(widget("FROM"))->menu();
  ASSERT_TRUE(menu);
  EXPECT_EQ((QStringList{"Select Cube", "Change Attributes ...", "View cube", "View labels"}),
            actionTexts(menu->actions()));

  BoxWatcher boxes;
  menu->actions()[2]->trigger();  // no name yet
  ASSERT_EQ(1u, boxes.shown().size());
  EXPECT_EQ("**USER ERROR** You must enter a cube name to open", text(boxes.shown()[0].text));

  widget("FROM").Set("missing.cub");
  menu->actions()[3]->trigger();
  ASSERT_EQ(2u, boxes.shown().size());
  EXPECT_TRUE(boxes.shown()[1].text.contains("missing.cub")) << text(boxes.shown()[1].text);
  // A view that fails must not change the name in the field, so the user can correct it.
  EXPECT_EQ("missing.cub", widget("FROM").Value());

  widget("FROM").Set(name);
  menu->actions()[3]->trigger();
  EXPECT_TRUE(Access::logText(gui()).contains("Object = Core")) << text(Access::logText(gui()));
  menu->actions()[2]->trigger();
  EXPECT_EQ((std::vector<std::string>{"pixscope", name}), recorded(2));
  EXPECT_NE(0, ::access(dir.file("x").c_str(), F_OK));
  EXPECT_EQ(2u, boxes.shown().size());
}


// ------------------------------------------------------------ file and cube widgets

TEST_F(Window, FileChooserSetUp) {
  ::mkdir(dir.file("sub").c_str(), 0755);
  OrvaTest::writeFile(dir.file("sub/notes.txt"), "old\n");
  inputCube();

  struct Case {
    char const *parameter;
    std::string text;
    std::string chosen;
    QStringList filters;
    QFileDialog::AcceptMode mode;
    std::string after;
  };
  // A file below the working directory but not directly in it. It comes back with its full path,
  // while in.cub, which lies in the working directory itself, is shortened to its name.
  std::string elsewhere = dir.file("sub/notes.txt");
  // Choosing a cube replaces the whole text, so the "+2" of the second row is lost. The TO row
  // chooses nothing, as with a cancelled chooser, and its text stays. A parameter with no file
  // type of its own offers only "Any(*)".
  std::vector<Case> const cases = {
    {"FROM", "", dir.file("in.cub"), {"Cubes (*.cub)", "Any(*)"}, QFileDialog::AcceptOpen,
     "in.cub"},
    {"FROM", "in.cub+2", dir.file("in.cub"), {"Cubes (*.cub)", "Any(*)"}, QFileDialog::AcceptOpen,
     "in.cub"},
    {"TO", "x.cub", "", {"Any(*)"}, QFileDialog::AcceptSave, "x.cub"},
    {"NOTES", "None", elsewhere, {"Text files (*.txt)", "Any(*)"}, QFileDialog::AcceptSave,
     elsewhere},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(std::string(c.parameter) + " " + c.text);
    widget(c.parameter).Set(c.text);
    GuiTest::Chooser seen;
    GuiTest::answerChooser(c.chosen, &seen);
    Access::fileButton(widget(c.parameter))->defaultAction()->trigger();
    ASSERT_TRUE(seen.opened);
    EXPECT_EQ("Select file", text(seen.title));
    EXPECT_EQ(c.filters, seen.filters);
    EXPECT_EQ(c.mode, seen.mode);
    if (c.mode == QFileDialog::AcceptSave) {
      // The chooser itself does not ask about an existing file, because picking a name here writes
      // nothing yet.
      EXPECT_FALSE(seen.confirmOverwrite);
    }
    EXPECT_EQ(c.after, std::string(widget(c.parameter).Value()));
  }

  // Any other text starts the chooser at that file.
  widget("NOTES").Set("sub/notes.txt");
  GuiTest::Chooser seen;
  GuiTest::answerChooser("", &seen);
  Access::fileButton(widget("NOTES"))->defaultAction()->trigger();
  EXPECT_EQ(dir.file("sub"), text(seen.directory));
  EXPECT_EQ("sub/notes.txt", widget("NOTES").Value());
}

TEST_F(Window, CubeAttributeDialogs) {
  std::string in = inputCube();
  QMenu *fromMenu = Access::fileButton(widget("FROM"))->menu();
  QMenu *toMenu = Access::fileButton(widget("TO"))->menu();

  struct Input { std::string text; std::string typed; bool listChosen; std::string preset; std::string after; };
  // "+5-7" is shown in the dialog as the list 5,6,7. Accepting it unchanged leaves the text
  // exactly as typed. With an entry made, the text is rebuilt from the full path and the new
  // bands, with blanks removed: " 2, 3 " becomes "+2,3".
  std::vector<Input> const inputs = {
    {"in.cub+5-7", "", true, "5,6,7", "in.cub+5-7"},
    {"in.cub+5-7", "1", true, "5,6,7", in + "+1"},
    {"in.cub", "", false, "", "in.cub"},
    {"in.cub", " 2, 3 ", false, "", in + "+2,3"},
  };
  for (Input const &c : inputs) {
    SCOPED_TRACE(c.text + " / " + c.typed);
    widget("FROM").Set(c.text);
    bool listChosen = false;
    std::string preset;
    // Set up before the trigger, which blocks until the dialog is closed. If some other modal
    // window appears, it is closed unanswered, so that the trigger returns and the checks below
    // can fail properly.
    GuiTest::whenModal([&](QWidget *modal) {
      GuiInputAttribute *dialog = qobject_cast<GuiInputAttribute *>(modal);
      if (!dialog) {
        modal->close();
        return;
      }
      EXPECT_EQ("FROM", text(dialog->windowTitle()));
      // Button 1 of the group is the one for a list of bands. Its state and the list are read
      // before anything is typed, so they show what the dialog took from the field.
      listChosen = Access::bandGroup(*dialog)->checkedId() == 1;
      preset = text(Access::bandEdit(*dialog)->text());
      if (!c.typed.empty()) {
        Access::bandGroup(*dialog)->button(1)->click();
        Access::bandEdit(*dialog)->setText(QString::fromStdString(c.typed));
      }
      if (c.typed == "1") GuiTest::screenshot(dialog, "input-attribute-dialog");
      GuiTest::click(dialog, "Ok");
    });
    fromMenu->actions()[1]->trigger();
    EXPECT_EQ(c.listChosen, listChosen);
    EXPECT_EQ(c.preset, preset);
    EXPECT_EQ(c.after, std::string(widget("FROM").Value()));
  }

  struct Output { std::string text; QString choice; std::string range; std::string after; };
  std::string to = dir.file("out.cub");
  // The order of the rows is part of the test, because one dialog serves them all and remembers
  // its last range. The rows without a range come before the one that enters 0:255; placed after
  // it, they would show that range and change the text.
  std::vector<Output> const outputs = {
    // Without a range an integer type stays without one.
    {"out.cub+8bit", "", "", "out.cub+8bit"},
    {"out.cub+16bit+bsq", "", "", "out.cub+16bit+bsq"},
    {"out.cub", "", "", "out.cub"},
    {"out.cub", "&Unsigned Byte", "0:255", to + "+UnsignedByte+0.0:255.0+Tile+Lsb+Attached"},
    // The shared dialog shows the last range again.
    {"out.cub+16bit", "", "", to + "+SignedWord+0.0:255.0+Tile+Lsb+Attached"},
    {"out.cub+8bit+0:255", "&Real", "", to + "+Real+Tile+Lsb+Attached"},
    {"out.cub", "&BSQ", "", to + "+Real+BandSequential+Lsb+Attached"},
  };
  for (Output const &c : outputs) {
    SCOPED_TRACE(c.text + " / " + text(c.choice));
    widget("TO").Set(c.text);
    // Starts as true, so the check below also fails if no button with that text is found.
    bool propagateEnabled = true;
    GuiTest::whenModal([&](QWidget *modal) {
      GuiOutputAttribute *dialog = qobject_cast<GuiOutputAttribute *>(modal);
      if (!dialog) {
        modal->close();
        return;
      }
      EXPECT_EQ("TO", text(dialog->windowTitle()));
      for (QRadioButton *b : dialog->findChildren<QRadioButton *>()) {
        if (b->text() == "&Propagate") propagateEnabled = b->isEnabled();
        if (b->text() == c.choice) b->click();
      }
      if (!c.range.empty()) {
        QList<QLineEdit *> edits = dialog->findChildren<QLineEdit *>();
        ASSERT_EQ(2, edits.size());
        // The range is split at the colon: "0:255" puts 0 in the first field and 255 in the
        // second. They come back written as 0.0:255.0.
        edits[0]->setText(QString::fromStdString(c.range.substr(0, c.range.find(':'))));
        edits[1]->setText(QString::fromStdString(c.range.substr(c.range.find(':') + 1)));
        GuiTest::screenshot(dialog, "output-attribute-dialog");
      }
      GuiTest::click(dialog, "Ok");
    });
    toMenu->actions()[1]->trigger();
    EXPECT_FALSE(propagateEnabled);
    EXPECT_EQ(c.after, std::string(widget("TO").Value()));
  }

  // Cancel keeps the text exactly.
  widget("TO").Set("out.cub+8bit");
  GuiTest::whenModal([](QWidget *modal) { GuiTest::click(modal, "Cancel"); });
  toMenu->actions()[1]->trigger();
  EXPECT_EQ("out.cub+8bit", widget("TO").Value());
}


// ------------------------------------------------------------ the real program under X

namespace {

  //! The output of a shell command (standard output only).
  std::string shell(std::string const &command) {
    std::string out;
    FILE *pipe = ::popen(command.c_str(), "r");
    // A command that cannot be started gives an empty text, just like one that prints nothing. The
    // exit status is dropped too, so callers have to judge by the output.
    if (!pipe) return out;
    char buffer[4096];
    size_t n;
    while ((n = ::fread(buffer, 1, sizeof(buffer), pipe)) > 0) out.append(buffer, n);
    ::pclose(pipe);
    return out;
  }

  bool installed(char const *program) {
    return ::access(program, X_OK) == 0;
  }

  // Defined at the end of the file, behind the xcb header that it needs. All unnamed namespace
  // blocks of a source file are the same namespace, so this declaration and that definition are
  // one function.
  bool closeAsTheWindowManagerDoes(std::string const &display, std::string const &window);

  /**
   * guitest run as a real process under an X server of the test's own
   * (Xvfb on a free display, 1280 x 1024 x 24), which is stopped at the end.
   */
  class XProgram : public ::testing::Test {
    protected:
      void SetUp() override {
        for (char const *tool : {"/usr/bin/Xvfb", "/usr/bin/xdotool", "/usr/bin/xwininfo",
                                 "/usr/bin/import"}) {
          ASSERT_TRUE(installed(tool)) << "missing " << tool;
        }
        int fds[2];
        // The pipe is created before the fork so that both processes hold it. The server picks a
        // free display itself and writes the number to this pipe, so tests running side by side do
        // not compete for a fixed one.
        ASSERT_EQ(0, ::pipe(fds));
        m_server = ::fork();
        if (m_server == 0) {
          ::close(fds[0]);
          int devnull = ::open("/dev/null", O_WRONLY);
          ::dup2(devnull, 1);
          ::dup2(devnull, 2);
          // The write end stays open across execl, since pipe() does not mark it close-on-exec,
          // and the server is told its number as text.
          std::string fd = std::to_string(fds[1]);
          ::execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0",
                  "1280x1024x24", "-nolisten", "tcp", (char *) nullptr);
          ::_exit(127);
        }
        ::close(fds[1]);
        std::string number;
        // The number ends with a line break: "7\n" gives the display ":7". Each byte may take up
        // to 30 seconds. As the parent has closed its write end, a server that dies early ends the
        // read at once, and the empty number fails the assertion below.
        pollfd p = {fds[0], POLLIN, 0};
        char c;
        while (::poll(&p, 1, 30000) > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        ::close(fds[0]);
        ASSERT_FALSE(number.empty()) << "Xvfb gave no display";
        m_display = ":" + number;

        ProgramRun::writeUserPreferences(dir.file("home"));
        GuiTest::setDataArea();
        OrvaTest::attachedLabelsByDefault();
        OrvaTest::writeCube(dir.file("in.cub"), 4, 3, 1, OrvaTest::where);
      }

      void TearDown() override {
        // The program ends before the server that it draws on, and it is killed outright, as it
        // may be held in a run or waiting in a box. Only a positive id is signalled: kill with 0
        // would hit the whole process group of the test. Zero means not started, or already
        // collected by waitForExit.
        if (m_program > 0) {
          ::kill(m_program, SIGKILL);
          ::waitpid(m_program, nullptr, 0);
        }
        if (m_server > 0) {
          ::kill(m_server, SIGTERM);
          ::waitpid(m_server, nullptr, 0);
        }
      }

      //! The environment of the programs and tools: the display, no offscreen platform.
      std::string env() const {
        // A prefix for a shell command, which is why it ends with a blank. The tests above use the
        // offscreen platform, and a program that inherited that setting would never appear on the
        // display.
        return "env -u QT_QPA_PLATFORM DISPLAY=" + m_display + " HOME=" + dir.file("home") + " ";
      }

      //! Starts guitest with the arguments, without waiting for it.
      void start(std::vector<std::string> const &args) {
        std::vector<std::string> words = {ProgramRun::program("guitest")};
        words.insert(words.end(), args.begin(), args.end());
        m_program = ::fork();
        if (m_program == 0) {
          if (::chdir(dir.path().c_str()) != 0) ::_exit(126);
          // The program's messages go to a file in the working directory, and the tests print it
          // when no window comes up.
          int out = ::open("program.out", O_WRONLY | O_CREAT | O_TRUNC, 0644);
          ::dup2(out, 1);
          ::dup2(out, 2);
          ::setenv("DISPLAY", m_display.c_str(), 1);
          ::setenv("HOME", dir.file("home").c_str(), 1);
          // Read in the child at the moment of the fork, so a test has to set m_hold before it
          // calls start.
          if (m_hold) ::setenv("GUITEST_HOLD", dir.path().c_str(), 1);
          ::unsetenv("QT_QPA_PLATFORM");
          std::vector<char *> argv;
          // The pointers refer to the strings in words, which is complete by now; adding another
          // word later could move them. The list ends with a null pointer, as execv requires.
          for (std::string &w : words) argv.push_back(&w[0]);
          argv.push_back(nullptr);
          ::execv(argv[0], argv.data());
          ::_exit(127);
        }
      }

      //! The ids of the program's visible windows, once one is mapped.
      std::vector<std::string> windows() {
        // The search waits for a window to be mapped, and timeout ends that wait after 60 seconds.
        // The result is then empty.
        return windowIds("timeout 60 xdotool search --sync --onlyvisible --pid ");
      }

      //! True while the program has not ended (its status is left to collect).
      bool alive() {
        siginfo_t info{};
        // With WNOHANG, waitid also succeeds when nothing has ended, and si_pid is then 0. That
        // tells a running program from an ended one, and info is zeroed beforehand so that the
        // field is defined either way.
        return ::waitid(P_PID, m_program, &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
               info.si_pid == 0;
      }

      //! The program's visible windows now, without waiting for one.
      std::vector<std::string> visibleNow() {
        return windowIds("xdotool search --onlyvisible --pid ");
      }

      //! The window ids, one a line, that a search command ending in the program's id prints.
      std::vector<std::string> windowIds(std::string const &search) {
        std::string ids = shell(env() + search + std::to_string(m_program) + " 2>/dev/null");
        std::vector<std::string> found;
        // "12\n34\n" gives "12" and "34". A last piece without a line break is ignored, and an
        // empty output gives an empty list.
        for (size_t start = 0, end; (end = ids.find('\n', start)) != std::string::npos;
             start = end + 1) {
          found.push_back(ids.substr(start, end - start));
        }
        return found;
      }

      //! A visible window of the program other than main, once one shows (empty when none did).
      std::string otherWindow(std::string const &main) {
        // Up to 300 looks with 0.1 seconds between them, so at least half a minute. The loop also
        // ends when the program does, since no window can come from it then.
        for (int tries = 0; tries < 300 && alive(); tries++) {
          for (std::string const &w : visibleNow()) {
            if (w != main) return w;
          }
          ::usleep(100000);
        }
        return "";
      }

      //! Whether, with the program still running, main is again its only visible window.
      bool onlyWindow(std::string const &main) {
        for (int tries = 0; tries < 300 && alive(); tries++) {
          // The program is asked for once more after the windows match, because it could have
          // ended since the loop's own check. The caller takes true as proof that it goes on.
          if (visibleNow() == std::vector<std::string>{main}) return alive();
          ::usleep(100000);
        }
        return false;
      }

      //! The id of the program's window.
      std::string window() {
        std::vector<std::string> found = windows();
        return found.empty() ? std::string() : found.front();
      }

      //! Types keys into the window.
      void keys(std::string const &id, std::string const &combination) {
        // No window manager runs on this display, so nothing else gives the window the keyboard
        // focus. The argument may hold several keys, which are pressed in turn: "Tab space" moves
        // to the next button and presses it.
        shell(env() + "xdotool windowfocus --sync " + id + " key --clearmodifiers " + combination);
      }

      //! The program's exit status once it has ended (-1 when it did not within a minute).
      int waitForExit() {
        for (int tries = 0; tries < 600; tries++) {
          int status = 0;
          if (::waitpid(m_program, &status, WNOHANG) == m_program) {
            // The process has been collected, so its id may be given to another one. Zero keeps
            // TearDown from signalling it. A program ended by a signal gives -1, the same as one
            // that has not ended.
            m_program = 0;
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
          }
          ::usleep(100000);
        }
        return -1;
      }

      bool waitForFile(std::string const &path) {
        for (int tries = 0; tries < 600 && ::access(path.c_str(), F_OK) != 0; tries++) {
          ::usleep(100000);
        }
        return ::access(path.c_str(), F_OK) == 0;
      }

      OrvaTest::TempDir dir;
      std::string m_display;
      bool m_hold = false;  //!< Runs hold at their first line (GUITEST_HOLD).

    private:
      pid_t m_server = 0;
      pid_t m_program = 0;
  };
}

TEST_F(XProgram, WindowOpensWithoutArgumentsAndExitsWithCtrlQ) {
  start({});
  std::string id = window();
  ASSERT_FALSE(id.empty()) << OrvaTest::readFile(dir.file("program.out"));

  std::string info = shell(env() + "xwininfo -id " + id);
  EXPECT_NE(std::string::npos, info.find("Width: 720\n")) << info;
  // Half of the server's 1024 lines plus 350, as in the layout test.
  EXPECT_NE(std::string::npos, info.find("Height: 862\n")) << info;

  std::string shot = GuiTest::screenshotDir() + "/xvfb-guitest.png";
  shell(env() + "import -window " + id + " " + shot);
  QImage image(QString::fromStdString(shot));
  EXPECT_EQ(QSize(720, 862), image.size());

  keys(id, "ctrl+q");
  EXPECT_EQ(0, waitForExit());
}

TEST_F(XProgram, CtrlRRunsTheProgram) {
  start({"-GUI", "FROM=in.cub", "TO=out.cub", "NOTES=notes.txt", "FACTOR=3"});
  std::string id = window();
  ASSERT_FALSE(id.empty()) << OrvaTest::readFile(dir.file("program.out"));

  keys(id, "ctrl+r");
  // The report shows that the run has got as far as writing its results. Ctrl+Q sent earlier could
  // meet the run still going on and bring up the question about stopping it.
  ASSERT_TRUE(waitForFile(dir.file("notes.txt")));
  keys(id, "ctrl+q");
  EXPECT_EQ(0, waitForExit());

  std::vector<double> out = pixels(dir.file("out.cub"));
  ASSERT_EQ(12u, out.size());
  EXPECT_EQ(OrvaTest::where(4, 3, 1) * 3, out[11]);
}

TEST_F(XProgram, CommandLineRunsAndNoDisplay) {
  ProgramRun::Command command;
  command.path = ProgramRun::program("guitest");
  // The later option wins: with -NOGUI after -GUI the program runs without a window, and so works
  // with DISPLAY unset.
  command.args = {"-GUI", "-NOGUI", "FROM=in.cub", "TO=cli.cub"};
  command.workdir = dir.path();
  command.env["HOME"] = dir.file("home");
  command.unset = {"DISPLAY", "QT_QPA_PLATFORM"};
  ProgramRun::Outcome out = ProgramRun::run(command);
  EXPECT_EQ(0, out.status) << out.err;
  EXPECT_EQ(pixels(dir.file("in.cub")), pixels(dir.file("cli.cub")));

  // Without arguments the program wants its window and has no display. It must exit by itself with
  // status 1 and an explanation, and not be ended by a signal. The brackets at the end are empty
  // because DISPLAY is not set.
  command.args = {};
  out = ProgramRun::run(command);
  EXPECT_TRUE(out.exited);
  EXPECT_EQ(1, out.status);
  EXPECT_EQ("cannot connect to X server...\n\nDo you have an X server running?\n\n"
            "If yes then...\n\n  If you are trying to run this program remotely using ssh, "
            "then did you enable X11 forwarding?\n\nIf the possible causes cited above have been "
            "ruled out and this problem persists, then check your X settings or contact your "
            "system administrator.\n\n**USER ERROR** Unable to open the program window: cannot "
            "connect to the X display []\n", out.err);
}

TEST_F(XProgram, OnlyAbortInTheWarningEndsTheProgram) {
  start({"-GUI", "FROM=in.cub", "TO=out.cub", "MODE=FAIL"});
  std::string id = window();
  ASSERT_FALSE(id.empty()) << OrvaTest::readFile(dir.file("program.out"));

  // The warning box is a second window; Escape and the window manager's close
  // dismiss it as Ok does, and the program goes on.
  keys(id, "ctrl+r");
  std::string box = otherWindow(id);
  ASSERT_FALSE(box.empty());
  keys(box, "Escape");
  // Waiting until the box is gone also prepares the next step: otherwise otherWindow could return
  // the old box in place of the new one.
  ASSERT_TRUE(onlyWindow(id)) << "Escape ended the program";

  keys(id, "ctrl+r");
  box = otherWindow(id);
  ASSERT_FALSE(box.empty());
  ASSERT_TRUE(closeAsTheWindowManagerDoes(m_display, box));
  ASSERT_TRUE(onlyWindow(id)) << "closing the box ended the program";

  // "Abort" (the button after "Ok") ends it with the error's type.
  keys(id, "ctrl+r");
  box = otherWindow(id);
  ASSERT_FALSE(box.empty());
  keys(box, "Tab space");
  EXPECT_EQ(1, waitForExit());
}

TEST_F(XProgram, ClosingTheWindowDuringARunAsksAndClosesOnceStopped) {
  // Set before start, because the child process takes it over when it is forked.
  m_hold = true;
  start({"-GUI", "FROM=in.cub", "TO=out.cub"});
  std::string id = window();
  ASSERT_FALSE(id.empty()) << OrvaTest::readFile(dir.file("program.out"));
  keys(id, "ctrl+r");
  ASSERT_TRUE(waitForFile(dir.file("held")));

  // The window manager's close during the run asks; Escape continues, window and run kept.
  ASSERT_TRUE(closeAsTheWindowManagerDoes(m_display, id));
  std::string box = otherWindow(id);
  ASSERT_FALSE(box.empty()) << "the window closed without a question";
  EXPECT_NE(std::string::npos, shell(env() + "xwininfo -id " + id).find("IsViewable"));
  // No release file is written, so after Escape the run is still held at its first line. This is
  // what lets the same run be asked about a second time.
  keys(box, "Escape");
  ASSERT_TRUE(onlyWindow(id));

  // Asked again, "Stop and Close" stops the run, then the window closes and the program ends.
  ASSERT_TRUE(closeAsTheWindowManagerDoes(m_display, id));
  box = otherWindow(id);
  ASSERT_FALSE(box.empty());
  keys(box, "alt+s");
  // A run that the user stopped does not count as an error, so the program ends with status 0.
  EXPECT_EQ(0, waitForExit());
}

TEST(GuitestDescription, IsWellFormedXml) {
  ASSERT_EQ(::access("/usr/bin/xmllint", X_OK), 0) << "no xmllint (package libxml2-utils)";
  std::string command = "xmllint --noout '" + ProgramRun::description("guitest") + "' 2>&1";
  // The command is run twice because shell() gives the output but not the exit status. The first
  // run expects no message, with error output merged in, and the second expects status 0.
  EXPECT_EQ("", shell(command));
  EXPECT_EQ(0, std::system((command + " > /dev/null").c_str()));
}


#include <xcb/xcb.h>

namespace {
  //! An atom of the X server by name (0 when the server gives none).
  xcb_atom_t atom(xcb_connection_t *x, char const *name) {
    // The 0 asks the server to create the atom if it does not exist yet. The name is passed with
    // its length, without the closing null character. Without a reply the result is 0, and freeing
    // a null pointer does nothing.
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        x, xcb_intern_atom(x, 0, std::strlen(name), name), nullptr);
    xcb_atom_t found = reply ? reply->atom : 0;
    std::free(reply);
    return found;
  }

  //! Asks a window to close as a window manager's close button does (WM_DELETE_WINDOW).
  bool closeAsTheWindowManagerDoes(std::string const &display, std::string const &window) {
    xcb_connection_t *x = xcb_connect(display.c_str(), nullptr);
    // xcb_connect returns a connection object even when it fails, so the error has to be asked
    // for, and the object has to be given back in that case too.
    if (xcb_connection_has_error(x)) {
      xcb_disconnect(x);
      return false;
    }
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    // The search tool prints window ids as decimal numbers, which is the base that stoul assumes.
    event.window = static_cast<xcb_window_t>(std::stoul(window));
    event.type = atom(x, "WM_PROTOCOLS");
    event.format = 32;
    event.data.data32[0] = atom(x, "WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    // With an empty event mask the server delivers the event to the client that created the
    // window, which is the program itself.
    xcb_void_cookie_t cookie = xcb_send_event_checked(x, 0, event.window, XCB_EVENT_MASK_NO_EVENT,
                                                      reinterpret_cast<char const *>(&event));
    // Waits for the server's answer to the request, so the message has been handled before the
    // connection is closed. Null means no error. An atom of 0 also counts as failure, since the
    // program would not recognise such a message as a request to close.
    xcb_generic_error_t *error = xcb_request_check(x, cookie);
    bool sent = error == nullptr && event.type != 0 && event.data.data32[0] != 0;
    std::free(error);
    xcb_disconnect(x);
    return sent;
  }
}
