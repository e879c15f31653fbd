// The text-file editor: its window and actions, loading and saving files
// unchanged, the save questions, failed saves and the file choosers.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>

#include "ChildWrites.h"
#include "Gui.h"
#include "GuiEditFile.h"
#include "GuiTestSupport.h"
#include "ModalAnswer.h"
#include "OrvaTestSupport.h"
#include "UserInterface.h"

using namespace Orva;
using GuiTest::ModalAnswer;

namespace Orva {
  //! Reaches the editor's window, text area and file.
  class GuiEditFileTestAccess {
    public:
      // Converts the guarded pointer to a plain one: null once the window has been destroyed, for
      // instance together with its program window. Fetch it again after such a step.
      static QMainWindow *window(GuiEditFile &e) { return e.p_editWindow; }
      static QTextEdit *text(GuiEditFile &e) { return e.p_editText; }
      static QFile *file(GuiEditFile &e) { return e.p_file; }
      static bool changed(GuiEditFile &e) { return e.p_textChanged; }
      // The array follows the order of ActionIndex and i is not checked, so both must be changed
      // together.
      static QAction *action(GuiEditFile &e, int i) {
        QAction *actions[] = {e.p_openAction, e.p_saveAction, e.p_saveAsAction, e.p_closeAction,
                              e.p_exitAction};
        return actions[i];
      }
  };
}

namespace {
  using Access = Orva::GuiEditFileTestAccess;

  // The first four values are also the positions in the File menu, which WindowAndActions relies
  // on; Exit sits on the menu bar itself and stays last.
  enum ActionIndex { Open, Save, SaveAs, Close, Exit };

  //! A program model with or without its window, and the editor it opens.
  class Editor : public ::testing::Test {
    protected:
      // Qt needs an application object before the first widget is made, so this comes ahead of any
      // editor or program window.
      void SetUp() override {
        GuiTest::application();
        GuiTest::setDataArea();
      }

      // Every chooser goes with its test: the open ones are deleted, the closed ones (deleted
      // on close, later) as a program's loop would; each takes its file-information thread
      // with it, which otherwise still runs while the program's exit tears Qt down.
      void TearDown() override {
        // The editor's destructor resets m_instance, so the next test starts without an editor. A
        // test that has already deleted it leaves null here, which delete accepts.
        delete GuiEditFile::m_instance;
        for (QFileDialog *dialog : openDialogs()) delete dialog;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(fileDialogs().size(), 0u) << "a chooser outlived its test";
        m_ui.reset();
      }

      // Builds the model on the first call and returns the same one afterwards, so the flag counts
      // only then: after ui(true), the plain ui() inside edit still yields the model with the
      // window.
      UserInterface &ui(bool window = false) {
        if (m_ui) return *m_ui;
        std::string xml = dir.file("etest.xml");
        OrvaTest::writeFile(xml,
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<application name=\"etest\">\n"
            "<brief>Editor tests</brief><description>Editor tests</description>\n"
            "<category><item>Test</item></category>\n"
            "<history><change name=\"T\" date=\"2026-04-01\">First.</change></history>\n"
            "<groups><group name=\"Files\"><parameter name=\"FROM\"><type>filename</type>"
            "<brief>A file</brief><internalDefault>None</internalDefault></parameter>"
            "</group></groups>\n</application>\n");
        m_words = {"etest", window ? "-GUI" : "-NOGUI"};
        m_argv.clear();
        // The pointers refer into the strings of m_words, so they are taken only after the vector
        // has its final content. Both vectors are members so that the arguments outlive this call.
        for (std::string &w : m_words) m_argv.push_back(&w[0]);
        // A null ends the array as in a real argv; m_argc counts the two words without it.
        m_argv.push_back(nullptr);
        m_argc = 2;
        m_ui.reset(new UserInterface(xml, m_argc, m_argv.data()));
        return *m_ui;
      }

      //! Ends the program model (and its window); the next one has no window.
      void resetModel() { m_ui.reset(); }

      //! Opens the file in the one editor and returns the editor.
      GuiEditFile &edit(std::string const &name) {
        // The reference is valid until the editor is deleted or replaced, so tests that do either
        // call edit again.
        GuiEditFile::EditFile(ui(), name);
        return *GuiEditFile::m_instance;
      }

      // A text document has at least one block, so an emptied area gives a list with one empty
      // string and not an empty list.
      static QStringList paragraphs(GuiEditFile &e) {
        QStringList list;
        QTextDocument *doc = Access::text(e)->document();
        for (QTextBlock b = doc->begin(); b != doc->end(); b = b.next()) list << b.text();
        return list;
      }

      static void type(GuiEditFile &e, QString const &text) {
        QTextEdit *area = Access::text(e);
        // Loading leaves no promise about the cursor, so it is moved first: " after" typed behind
        // "before" gives the one paragraph "before after". The insertion emits textChanged and so
        // marks the editor as changed.
        area->moveCursor(QTextCursor::End);
        area->insertPlainText(text);
      }

      //! The file choosers that exist, shown or closed.
      static std::vector<QFileDialog *> fileDialogs() {
        std::vector<QFileDialog *> dialogs;
        // The choosers have no parent, so they can be found only among the top-level widgets of
        // the application.
        for (QWidget *w : QApplication::topLevelWidgets()) {
          if (QFileDialog *d = qobject_cast<QFileDialog *>(w)) dialogs.push_back(d);
        }
        return dialogs;
      }

      static std::vector<QFileDialog *> openDialogs() {
        std::vector<QFileDialog *> dialogs;
        for (QFileDialog *d : fileDialogs()) {
          // A closed chooser exists until its deferred deletion is delivered, so visibility tells
          // the open ones from those merely waiting to be deleted.
          if (d->isVisible()) dialogs.push_back(d);
        }
        return dialogs;
      }

      //! The one visible chooser the editor opened.
      static QFileDialog *chooser() {
        std::vector<QFileDialog *> dialogs = openDialogs();
        // Null stands for no open chooser as well as for several.
        return dialogs.size() == 1 ? dialogs[0] : nullptr;
      }

      std::string fixture(std::string const &name) {
        std::string copy = dir.file(name);
        // Tests save into the files they open, so they work on a copy and leave the fixture in the
        // source tree unchanged.
        OrvaTest::copyFile(OrvaTest::sourceDir() + "/test/fixtures/editor/" + name, copy);
        return copy;
      }

      OrvaTest::TempDir dir;

    private:
      std::vector<std::string> m_words;
      std::vector<char *> m_argv;
      int m_argc = 0;
      std::unique_ptr<UserInterface> m_ui;
  };


  TEST_F(Editor, WindowAndActions) {
    std::string name = dir.file("notes.txt");
    OrvaTest::writeFile(name, "one\n");
    GuiEditFile &e = edit(name);
    QMainWindow *window = Access::window(e);

    // The model has no window here, so the editor has no parent and is a window of its own despite
    // its Qt::SubWindow flag.
    EXPECT_TRUE(window->isWindow());
    EXPECT_TRUE(window->isVisible());
    // The constructor first titles the window with the whole path; OpenFile then shortens it to
    // the name.
    EXPECT_EQ(window->windowTitle(), "notes.txt");
    EXPECT_EQ(window->size(), QSize(400, 600));
    EXPECT_EQ(window->centralWidget(), Access::text(e));
    EXPECT_TRUE(Access::text(e)->document()->isUndoRedoEnabled());
    EXPECT_NE(window->findChild<QStatusBar *>(), nullptr);

    struct Row {
      ActionIndex index;
      char const *text, *key, *tip, *whatsThis;
    };
    Row const rows[] = {
      {Open, "&Open...", "Ctrl+O", "Open File", "Open a file to edit"},
      {Save, "&Save...", "Ctrl+S", "Save File", "Save the current file"},
      {SaveAs, "Save &As...", "Ctrl+A", "Save As File", "Save the current file into another file"},
      {Close, "&Close...", "Ctrl+C", "Close File", "Close the current file"},
      {Exit, "&Exit...", "Ctrl+E", "Exit", "Exit the Editor"},
    };
    QMenuBar *bar = window->menuBar();
    QList<QAction *> barActions = bar->actions();
    // The two entries are the File menu and the Exit action, which is added straight to the bar.
    ASSERT_EQ(barActions.size(), 2);
    ASSERT_NE(barActions[0]->menu(), nullptr);
    EXPECT_EQ(barActions[0]->text(), "&File");
    QList<QAction *> menuActions = barActions[0]->menu()->actions();
    for (Row const &row : rows) {
      SCOPED_TRACE(row.text);
      QAction *action = Access::action(e, row.index);
      EXPECT_EQ(action->text(), row.text);
      EXPECT_EQ(action->shortcut().toString(), row.key);
      EXPECT_EQ(action->toolTip(), row.tip);
      EXPECT_EQ(action->whatsThis(), row.whatsThis);
      // File menu actions are made with the menu bar as parent and Exit is created by the bar, so
      // the bar owns all five.
      EXPECT_EQ(action->parent(), bar);
      if (row.index == Exit) EXPECT_EQ(barActions[1], action);
      else EXPECT_EQ(menuActions.value(row.index), action);
    }
    GuiTest::screenshot(window, "GuiEditFile");
  }


  TEST_F(Editor, SubWindowOfTheProgramWindow) {
    UserInterface &model = ui(true);
    ASSERT_NE(model.ProgramWindow(), nullptr);
    GuiEditFile &e = edit(dir.file("a.txt"));
    QMainWindow *window = Access::window(e);
    EXPECT_EQ(window->parentWidget(), model.ProgramWindow());
    // With a parent, the missing window bit makes the editor a child drawn inside the program
    // window, at its top left corner.
    EXPECT_FALSE(window->isWindow());
    EXPECT_EQ(window->pos(), QPoint(0, 0));
  }


  // Within a case the editor pointer must stay the same from file to file; between cases the
  // editor is deleted, so that each "first time" is a real one.
  TEST_F(Editor, OneEditorForEveryFile) {
    struct Case {
      char const *what;
      std::vector<std::string> names;   // given to EditFile in turn; "" for an empty name
      bool boxOnLast;                   // the last call shows "No output file selected"
      char const *title;
      QStringList text;
    };
    OrvaTest::writeFile(dir.file("first.txt"), "first\n");
    OrvaTest::writeFile(dir.file("second.txt"), "second 1\nsecond 2\n");
    Case const cases[] = {
      {"second file replaces the first", {"first.txt", "second.txt"}, false, "second.txt",
       {"second 1", "second 2"}},
      {"empty name the first time", {""}, false, "", {""}},
      {"empty name the second time", {"first.txt", ""}, true, "", {"first"}},
      {"missing file", {"missing.txt"}, false, "missing.txt", {""}},
    };
    for (Case const &c : cases) {
      SCOPED_TRACE(c.what);
      GuiEditFile *first = nullptr;
      GuiTest::Shown shown;
      for (size_t i = 0; i < c.names.size(); i++) {
        // An empty name is passed on as it is; joined to the directory it would no longer be empty
        // and would miss the branch under test.
        std::string name = c.names[i].empty() ? "" : dir.file(c.names[i]);
        if (i + 1 == c.names.size() && c.boxOnLast) {
          // The box runs its own event loop inside edit, so the answer has to be in place before
          // the call or the test would hang.
          ModalAnswer answer(ModalAnswer::button("OK", &shown));
          edit(name);
          EXPECT_TRUE(answer.answered());
        }
        else {
          edit(name);
        }
        if (!first) first = GuiEditFile::m_instance;
        EXPECT_EQ(GuiEditFile::m_instance, first);
      }
      GuiEditFile &e = *GuiEditFile::m_instance;
      EXPECT_EQ(Access::window(e)->windowTitle(), c.title);
      // For the empty second name, showWindow has already blanked the title when OpenFile returns
      // early, so the title is empty while the text "first" is still there.
      EXPECT_EQ(paragraphs(e), c.text);
      EXPECT_FALSE(Access::changed(e));
      if (c.boxOnLast) {
        EXPECT_EQ(shown.title, "Error");
        EXPECT_EQ(shown.text, "No output file selected");
        EXPECT_EQ(shown.buttons, QStringList{"OK"});
      }
      if (c.names.back().empty()) {
        // The constructor skips OpenFile for an empty name, so there is no file when that was the
        // only name; after "first.txt" the earlier file is kept.
        EXPECT_EQ(Access::file(e) == nullptr, c.names.size() == 1);
      }
      else {
        // Opening for reading and writing creates a file that does not exist, which is what the
        // "missing file" case shows.
        EXPECT_TRUE(QFile::exists(QString::fromStdString(dir.file(c.names.back()))));
        EXPECT_TRUE(Access::file(e)->isOpen());
      }
      delete GuiEditFile::m_instance;
    }
  }


  // Each line is one paragraph whatever its length; saving writes the bytes
  // back without a line end after the last line.
  TEST_F(Editor, LoadsAndSavesTheFileUnchanged) {
    std::string expected = OrvaTest::readFile(OrvaTest::sourceDir() +
                                              "/test/fixtures/editor/long.saved");
    // One input ends with a line end and the other does not, yet both must save to the same bytes.
    for (char const *name : {"long_end.txt", "long_noend.txt"}) {
      SCOPED_TRACE(name);
      std::string path = fixture(name);
      GuiEditFile &e = edit(path);
      QStringList lines = paragraphs(e);
      // A line end after "last line" must not add a fifth, empty paragraph.
      ASSERT_EQ(lines.size(), 4);
      EXPECT_EQ(lines[0], "");
      EXPECT_EQ(lines[1].size(), 2500);
      // The tags have to arrive as typed characters; text taken as HTML would lose them.
      EXPECT_EQ(lines[2], "Time = 5 <s>  <b>as typed</b>");
      EXPECT_EQ(lines[3], "last line");

      Access::action(e, Save)->trigger();
      EXPECT_EQ(OrvaTest::readFile(path), expected);
      EXPECT_TRUE(Access::file(e)->isOpen());
    }
  }


  TEST_F(Editor, SaveKeepsPermissionsAndTheFileStaysOpen) {
    std::string path = dir.file("kept.txt");
    OrvaTest::writeFile(path, "old\n");
    ::chmod(path.c_str(), 0640);
    GuiEditFile &e = edit(path);
    type(e, " and new");
    EXPECT_TRUE(Access::changed(e));
    Access::action(e, Save)->trigger();
    EXPECT_FALSE(Access::changed(e));
    // The file held "old" and a line end; the save joins the paragraphs without one at the end,
    // which gives "old and new".
    EXPECT_EQ(OrvaTest::readFile(path), "old and new");
    struct stat info;
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // The mask drops the file type bits. Saving puts a new file in place of the old one, so 0640
    // survives only because the permission bits are carried over.
    EXPECT_EQ(info.st_mode & 07777, 0640u);

    // A second save goes to the file just written.
    type(e, "!");
    Access::action(e, Save)->trigger();
    EXPECT_EQ(OrvaTest::readFile(path), "old and new!");
    // Saving reopens the file, so reading starts at its beginning. A handle left on the replaced
    // file would not give the new text.
    EXPECT_EQ(Access::file(e)->readAll(), QByteArray("old and new!"));
  }


  TEST_F(Editor, SaveAndCloseWithoutAFileOrAfterClose) {
    // No file yet: text typed into an empty editor is not written anywhere.
    GuiEditFile &e = edit("");
    type(e, "typed");
    Access::action(e, Save)->trigger();
    // Save returns at once without a file and leaves the changed mark set, which is why the Close
    // below still asks.
    EXPECT_EQ(Access::file(e), nullptr);
    EXPECT_EQ(paragraphs(e), QStringList{"typed"});
    // The title is already empty in an editor without a file, so another one is set to make its
    // clearing visible.
    Access::window(e)->setWindowTitle("something");
    {
      GuiTest::Shown shown;
      ModalAnswer answer(ModalAnswer::button("No", &shown));
      Access::action(e, Close)->trigger();
      EXPECT_EQ(shown.title, "Save File?");
    }
    EXPECT_EQ(paragraphs(e), QStringList{""});
    EXPECT_EQ(Access::window(e)->windowTitle(), "");

    // Save after Close leaves the closed file as it was.
    std::string path = dir.file("closed.txt");
    OrvaTest::writeFile(path, "content\n");
    // Close has reset the changed mark, so this load raises no question although text was typed
    // before.
    edit(path);
    Access::action(e, Close)->trigger();
    EXPECT_FALSE(Access::file(e)->isOpen());
    EXPECT_EQ(paragraphs(e), QStringList{""});
    type(e, "replacement");
    Access::action(e, Save)->trigger();
    // After Close the file object still exists but is not open, and saveFile returns before it
    // replaces anything.
    EXPECT_EQ(OrvaTest::readFile(path), "content\n");
  }


  TEST_F(Editor, TextTypedBeforeTheFirstFileStaysInFront) {
    std::string path = dir.file("after.txt");
    OrvaTest::writeFile(path, "loaded\n");
    GuiEditFile &e = edit("");
    type(e, "typed");
    GuiTest::Shown shown;
    {
      ModalAnswer answer(ModalAnswer::button("No", &shown));
      edit(path);
    }
    EXPECT_EQ(shown.title, "Save File?");
    // OpenFile clears the area only when it has a previous file to close. Here there was none, so
    // the loaded line is appended behind the typed one.
    EXPECT_EQ(paragraphs(e), (QStringList{"typed", "loaded"}));
    EXPECT_EQ(OrvaTest::readFile(path), "loaded\n");
  }


  // Switching files, Close and Exit ask before changes are dropped.
  TEST_F(Editor, AsksBeforeDroppingChanges) {
    struct Case {
      char const *what;
      int step;            // 0: EditFile for another file, 1: Close, 2: Exit
      char const *answer;  // button pressed
      bool saved;
    };
    Case const cases[] = {
      {"switch, Save", 0, "Save", true},
      {"switch, No", 0, "No", false},
      {"Close, Save", 1, "Save", true},
      {"Close, No", 1, "No", false},
      {"Exit, Save", 2, "Save", true},
      {"Exit, No", 2, "No", false},
    };
    std::string other = dir.file("other.txt");
    OrvaTest::writeFile(other, "other\n");
    for (Case const &c : cases) {
      SCOPED_TRACE(c.what);
      std::string path = dir.file("changed.txt");
      OrvaTest::writeFile(path, "before\n");
      // The file is rewritten and the editor made anew for each case, since a saved case has
      // changed the one and the end of the loop deletes the other.
      GuiEditFile &e = edit(path);
      type(e, " after");

      GuiTest::Shown shown;
      {
        ModalAnswer answer(ModalAnswer::button(c.answer, &shown));
        // The window already has the new name when the question appears, but saveFile writes to
        // the path of the file still open, so Save goes to changed.txt and not to other.txt.
        if (c.step == 0) edit(other);
        else Access::action(e, c.step == 1 ? Close : Exit)->trigger();
        EXPECT_TRUE(answer.answered());
      }
      EXPECT_EQ(shown.title, "Save File?");
      EXPECT_EQ(shown.text, "Changes have been made to the file. Do you want to Save?");
      EXPECT_EQ(shown.buttons, (QStringList{"Save", "No"}));
      EXPECT_EQ(OrvaTest::readFile(path), c.saved ? "before after" : "before\n");
      // The mark is cleared after No as well: loading, Close and Exit each reset it once the
      // question is settled.
      EXPECT_FALSE(Access::changed(e));
      if (c.step == 0) {
        EXPECT_EQ(paragraphs(e), QStringList{"other"});
      }
      if (c.step == 2) {
        // Exit only hides the window; the editor object and its window live on until the delete
        // below.
        EXPECT_FALSE(Access::window(e)->isVisible());
      }
      delete GuiEditFile::m_instance;
    }
  }


  TEST_F(Editor, ExitWithoutChangesAsksNothingAndShowsAgain) {
    std::string path = dir.file("plain.txt");
    OrvaTest::writeFile(path, "plain\n");
    GuiEditFile &e = edit(path);
    Access::action(e, Exit)->trigger();  // a question here would never be answered
    EXPECT_FALSE(Access::window(e)->isVisible());
    EXPECT_EQ(paragraphs(e), QStringList{""});
    // Unlike Close, Exit leaves the file open, though the text area is emptied.
    EXPECT_TRUE(Access::file(e)->isOpen());

    // Emptying the area emits textChanged, so closeWin resets the mark afterwards; otherwise this
    // call would ask to save an empty text.
    edit(path);
    EXPECT_TRUE(Access::window(e)->isVisible());
    EXPECT_EQ(paragraphs(e), QStringList{"plain"});
    EXPECT_EQ(OrvaTest::readFile(path), "plain\n");
  }


  TEST_F(Editor, FailedSaveWarnsAndLeavesTheFile) {
    std::string folder = dir.file("folder");
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    std::string path = folder + "/kept.txt";
    OrvaTest::writeFile(path, "kept\n");
    GuiEditFile &e = edit(path);
    std::string moved = dir.file("moved");
    // The open handle survives the rename, but saving works by path, and neither the file nor its
    // folder can be found under the old one.
    ASSERT_EQ(::rename(folder.c_str(), moved.c_str()), 0);
    type(e, " and lost");

    GuiTest::Shown shown;
    {
      ModalAnswer answer(ModalAnswer::button("OK", &shown));
      Access::action(e, Save)->trigger();
      EXPECT_TRUE(answer.answered());
    }
    EXPECT_EQ(shown.title, "Error");
    // Only the start is compared, because the reason that follows depends on how the replacement
    // failed.
    EXPECT_TRUE(shown.text.startsWith("Unable to save the file [" + QString::fromStdString(path) + "]"))
        << shown.text.toStdString();
    EXPECT_EQ(OrvaTest::readFile(moved + "/kept.txt"), "kept\n");
    // The changed mark stays set after a failure, so a later Close or Open still asks about the
    // edits.
    EXPECT_TRUE(Access::changed(e));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(path)));
  }


  TEST_F(Editor, SaveOnAFullDiskWarnsAndLeavesTheFileWhole) {
    std::string path = dir.file("kept.txt");
    OrvaTest::writeFile(path, "kept\n");
    GuiEditFile &e = edit(path);
    type(e, " and more text than the disk holds");

    GuiTest::Shown shown;
    {
      // The disk fills after four bytes of the new text.
      OrvaTest::FileSizeLimit limit(4);
      ASSERT_TRUE(limit.set());
      ModalAnswer answer(ModalAnswer::button("OK", &shown));
      Access::action(e, Save)->trigger();
      EXPECT_TRUE(answer.answered());
    }
    EXPECT_EQ(shown.title, "Error");
    // The old content is five bytes and the new text also begins with "kept", so a file cut off
    // after four bytes would differ only in the missing line end.
    EXPECT_EQ(OrvaTest::readFile(path), "kept\n");
    EXPECT_TRUE(Access::changed(e));
  }


  TEST_F(Editor, SaveInAFolderWhereNoFileCanBeAddedWritesInPlace) {
    // A user who may write the file but not add one to its folder: the save goes in place.
    std::string path = dir.file("shared.txt");
    OrvaTest::writeFile(path, "old\n");
    ASSERT_EQ(::chmod(path.c_str(), 0666), 0);
    GuiEditFile &e = edit(path);
    type(e, " and new");
    // The outcome comes back as a number and is judged outside: 1 when a warning box appeared, 2
    // when the text still counts as changed, 0 for a quiet, complete save.
    int code = OrvaTest::withoutAddingTo(dir.path(), [&]() {
      GuiTest::Shown shown;
      // No box is expected; the answer is there so that an unexpected warning is closed and
      // reported and does not block the test.
      ModalAnswer answer(ModalAnswer::button("OK", &shown));
      Access::action(e, Save)->trigger();
      return answer.answered() ? 1 : (Access::changed(e) ? 2 : 0);
    });
    EXPECT_EQ(code, 0) << "1: a warning, 2: still changed";
    EXPECT_EQ(OrvaTest::readFile(path), "old and new");
    struct stat info;
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0666u);
  }


  TEST_F(Editor, FileThatCannotBeOpened) {
    // Opening can create a file but not the directories above it, so this path fails to open.
    GuiEditFile &e = edit(dir.file("no/such/dir.txt"));
    EXPECT_EQ(paragraphs(e), (QStringList{"", "This file cannot be edited. Please check the file's "
                                              "Write permissions"}));
    EXPECT_FALSE(Access::file(e)->isOpen());
    EXPECT_EQ(Access::window(e)->windowTitle(), "dir.txt");
    // OpenFile resets the mark after a failure too, so the notice in the text area does not count
    // as an edit to be saved.
    EXPECT_FALSE(Access::changed(e));
  }


  TEST_F(Editor, SaveAsChooser) {
    // The chooser is given only the bare name of the working directory, so the test moves there
    // first and then checks that this directory is the one shown.
    OrvaTest::WorkingDirectory here(dir.path());
    std::string path = dir.file("source.txt");
    OrvaTest::writeFile(path, "source\n");
    GuiEditFile &e = edit(path);
    type(e, " copy");

    Access::action(e, SaveAs)->trigger();
    QFileDialog *dialog = chooser();
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->isModal());
    EXPECT_EQ(dialog->parentWidget(), nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Open");
    EXPECT_EQ(dialog->nameFilters(), QStringList{"All files (*)"});
    EXPECT_EQ(dialog->labelText(QFileDialog::Accept), "&Save");
    EXPECT_EQ(dialog->labelText(QFileDialog::Reject), "&Close");
    EXPECT_EQ(dialog->directory().absolutePath(), QDir(QString::fromStdString(dir.path())).absolutePath());
    GuiTest::screenshot(dialog, "GuiEditFile-SaveAs");

    std::string copy = dir.file("copy.txt");
    dialog->selectFile(QString::fromStdString(copy));
    // The accept slot of QFileDialog is protected, so it is called by name. The chosen name does
    // not exist yet, hence no question about replacing it.
    QMetaObject::invokeMethod(dialog, "accept");
    QApplication::processEvents();
    EXPECT_EQ(OrvaTest::readFile(copy), "source copy");
    // saveAsFile switches to the new file before it saves, so the edits reach the copy and the
    // source keeps its old text.
    EXPECT_EQ(OrvaTest::readFile(path), "source\n");
    EXPECT_EQ(Access::window(e)->windowTitle(), "copy.txt");
    EXPECT_EQ(Access::file(e)->fileName(), QString::fromStdString(copy));
    EXPECT_FALSE(Access::changed(e));

    // A cancelled chooser calls nothing.
    Access::action(e, SaveAs)->trigger();
    ASSERT_NE(chooser(), nullptr);
    chooser()->reject();
    QApplication::processEvents();
    EXPECT_EQ(Access::file(e)->fileName(), QString::fromStdString(copy));
  }


  // Save As onto a file that exists replaces it only when the user says so; No keeps the
  // file and the chooser, with its name, for another choice.
  TEST_F(Editor, SaveAsOverAnExistingFileAsksFirst) {
    OrvaTest::WorkingDirectory here(dir.path());
    std::string path = dir.file("source.txt");
    std::string other = dir.file("other.txt");
    OrvaTest::writeFile(path, "source\n");
    OrvaTest::writeFile(other, "keep me\n");
    GuiEditFile &e = edit(path);
    type(e, " copy");

    struct Case { QString answer; bool replaced; };
    // No has to come first: it leaves the edits and the old file for the second round, whereas Yes
    // replaces the file.
    for (Case const &c : {Case{"No", false}, Case{"Yes", true}}) {
      SCOPED_TRACE(c.answer.toStdString());
      Access::action(e, SaveAs)->trigger();
      QFileDialog *dialog = chooser();
      ASSERT_NE(dialog, nullptr);
      // This is the object name Qt gives the name field of its own dialog; it can be found because
      // the editor does not use the native one.
      QLineEdit *field = dialog->findChild<QLineEdit *>("fileNameEdit");
      ASSERT_NE(field, nullptr);
      // Set up before Return is pressed, since the question about replacing runs inside that key
      // press.
      GuiTest::BoxAnswers answers({c.answer});
      field->setFocus();
      field->selectAll();
      // Typing the name and pressing Return takes a user's way through the dialog, including its
      // check for an existing file.
      QTest::keyClicks(field, "other.txt");
      QTest::keyClick(field, Qt::Key_Return);
      QApplication::processEvents();

      ASSERT_EQ(answers.shown().size(), 1);
      EXPECT_EQ(answers.shown()[0].text, "other.txt already exists.\nDo you want to replace it?");
      EXPECT_EQ(OrvaTest::readFile(other), c.replaced ? "source copy" : "keep me\n");
      // The source stays as it was in both rounds, as only the chosen file is written.
      EXPECT_EQ(OrvaTest::readFile(path), "source\n");
      if (c.replaced) {
        EXPECT_EQ(chooser(), nullptr);
        EXPECT_EQ(Access::file(e)->fileName(), QFileInfo(QString::fromStdString(other)).absoluteFilePath());
        EXPECT_FALSE(Access::changed(e));
      }
      else {
        // The chooser stays for another name; the editor keeps its file and its changes.
        ASSERT_EQ(chooser(), dialog);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(Access::file(e)->fileName(), QString::fromStdString(path));
        EXPECT_TRUE(Access::changed(e));
        dialog->reject();
        QApplication::processEvents();
      }
    }
  }


  TEST_F(Editor, OpenChooserAsksFirstWhenChanged) {
    OrvaTest::WorkingDirectory here(dir.path());
    std::string path = dir.file("first.txt");
    OrvaTest::writeFile(path, "first\n");
    std::string next = dir.file("next.txt");
    OrvaTest::writeFile(next, "next\n");

    struct Case {
      char const *answer;
      bool saved;
    };
    for (Case const &c : {Case{"Save", true}, Case{"Cancel", false}}) {
      SCOPED_TRACE(c.answer);
      // The Save round leaves "first edited" on disk, so the content is restored for the Cancel
      // round.
      OrvaTest::writeFile(path, "first\n");
      GuiEditFile &e = edit(path);
      type(e, " edited");
      GuiTest::Shown shown;
      {
        ModalAnswer answer(ModalAnswer::button(c.answer, &shown));
        Access::action(e, Open)->trigger();
        EXPECT_TRUE(answer.answered());
      }
      EXPECT_EQ(shown.title, "Save File?");
      EXPECT_EQ(shown.text, "Are you sure you want to save this file?");
      EXPECT_EQ(shown.buttons, (QStringList{"Save", "Cancel"}));
      // This holds while the chooser is already open but nothing is chosen yet: the save comes
      // before the chooser.
      EXPECT_EQ(OrvaTest::readFile(path), c.saved ? "first edited" : "first\n");
      if (!c.saved) {
        // Cancel opens nothing: the edits stay, still unsaved.
        QApplication::processEvents();
        EXPECT_EQ(chooser(), nullptr);
        EXPECT_EQ(paragraphs(e), QStringList{"first edited"});
        EXPECT_TRUE(Access::changed(e));
        delete GuiEditFile::m_instance;
        continue;
      }

      QFileDialog *dialog = chooser();
      ASSERT_NE(dialog, nullptr);
      EXPECT_FALSE(dialog->isModal());
      EXPECT_EQ(dialog->windowTitle(), "Open");
      // The editor passes empty button texts here, so the toolkit's own label remains, in contrast
      // to the "&Save" of Save As.
      EXPECT_EQ(dialog->labelText(QFileDialog::Accept), "&Open");
      dialog->selectFile(QString::fromStdString(next));
      QMetaObject::invokeMethod(dialog, "accept");
      QApplication::processEvents();
      // The save has already dealt with the edits, and OpenFile itself asks nothing, so the
      // selection loads the next file directly.
      EXPECT_EQ(paragraphs(e), QStringList{"next"});
      EXPECT_EQ(Access::window(e)->windowTitle(), "next.txt");
      delete GuiEditFile::m_instance;
    }
  }


  // A save that fails before Open opens no chooser: the edits stay unsaved.
  TEST_F(Editor, OpenAfterAFailedSaveKeepsTheEdits) {
    OrvaTest::WorkingDirectory here(dir.path());
    std::string folder = dir.file("folder");
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    std::string path = folder + "/kept.txt";
    OrvaTest::writeFile(path, "kept\n");
    GuiEditFile &e = edit(path);
    ASSERT_EQ(::rename(folder.c_str(), dir.file("moved").c_str()), 0);
    type(e, " edited");

    // Two boxes follow each other within one trigger: the save question, then the warning about
    // the failed save. The answers are given in that order.
    GuiTest::BoxAnswers answers({"Save", "OK"});
    Access::action(e, Open)->trigger();
    ASSERT_EQ(answers.shown().size(), 2);
    EXPECT_EQ(answers.shown()[1].title, "Error");
    QApplication::processEvents();
    // open tells a failed save by the changed mark still being set while the file is open, and
    // returns before it makes a chooser.
    EXPECT_EQ(chooser(), nullptr);
    EXPECT_EQ(paragraphs(e), QStringList{"kept edited"});
    EXPECT_TRUE(Access::changed(e));
  }


  // An editor whose window went with its program window is replaced.
  TEST_F(Editor, EditorOutlivesItsProgramWindow) {
    ui(true);
    edit(dir.file("a.txt"));
    // Destroying the program window takes the editor window, its child, along. The editor object
    // remains, with its guarded pointers now null.
    resetModel();
    // EditFile finds the window gone, deletes the old editor and makes a new one. The model is
    // rebuilt too, this time without a window, so the new editor has no parent.
    GuiEditFile &e = edit(dir.file("b.txt"));
    ASSERT_NE(Access::window(e), nullptr);
    EXPECT_TRUE(Access::window(e)->isWindow());
    EXPECT_EQ(Access::window(e)->windowTitle(), "b.txt");
  }
}
