// The PVL edit dialog: the file's text, the save button, checking the text
// and saving the parsed document under a chosen name.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>

#include "GuiTestSupport.h"
#include "iException.h"
#include "ModalAnswer.h"
#include "OrvaTestSupport.h"
#include "Pvl.h"
#include "PvlEditDialog.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"

using namespace Orva;
using GuiTest::ModalAnswer;

namespace Orva {
  //! Reaches the dialog's text area and save button.
  class PvlEditDialogTestAccess {
    public:
      // PvlEditDialog names this class as a friend, which is what opens its private widgets to the
      // tests; renaming it here alone breaks that.
      static QTextEdit *text(PvlEditDialog &d) { return d.p_pvlEdit; }
      static QPushButton *save(PvlEditDialog &d) { return d.p_saveButton; }
  };
}

namespace {
  using Access = Orva::PvlEditDialogTestAccess;

  // Each test gets a fresh parent widget and a temporary directory of its own. The parent owns the
  // dialogs made by open(), so a test must not delete them.
  class PvlDialog : public ::testing::Test {
    protected:
      void SetUp() override {
        GuiTest::application();
        // Errors are held for the whole process, so one left by an earlier test would upset the
        // checks that Errors() is empty.
        iException::Clear();
        m_parent.reset(new QWidget);
      }

      //! The parent deletes its dialog.
      void TearDown() override { m_parent.reset(); }

      //! A dialog on the document read from a file of that text.
      PvlEditDialog &open(std::string const &text) {
        std::string path = dir.file("input.pvl");
        OrvaTest::writeFile(path, text);
        // The document is a local and is gone when open() returns, so the dialog may not refer to
        // it after its constructor.
        Pvl pvl(path);
        return *new PvlEditDialog(pvl, m_parent.get());
      }

      static QStringList paragraphs(PvlEditDialog &d) {
        QStringList list;
        QTextDocument *doc = Access::text(d)->document();
        // end() is the invalid block after the last one, so an empty document still gives one
        // paragraph, the empty string.
        for (QTextBlock b = doc->begin(); b != doc->end(); b = b.next()) list << b.text();
        return list;
      }

      //! Replaces the whole text as the user would.
      static void retype(PvlEditDialog &d, QString const &text) {
        // Replacing the selection is an edit and enables the save button, without which the later
        // click() would do nothing. It also keeps the undo history, which setPlainText would drop.
        Access::text(d)->selectAll();
        Access::text(d)->insertPlainText(text);
      }

      OrvaTest::TempDir dir;
      std::unique_ptr<QWidget> m_parent;
  };

  //! Answers a warning box with Ok, noting what it showed and its parent.
  struct Warning {
    GuiTest::Shown shown;
    QWidget *parent = nullptr;
    // The function returned keeps the address of this object, so the Warning must outlive the
    // ModalAnswer that it is given to.
    std::function<void(QWidget *)> act() {
      return [this](QWidget *modal) {
        // Read before the button is pressed, while the box is certainly still open.
        parent = modal->parentWidget();
        ModalAnswer::button("OK", &shown)(modal);
      };
    }
  };


  TEST_F(PvlDialog, ShowsTheFileOneParagraphPerLine) {
    // Units in angle brackets look like markup ("<s>") and are shown as typed;
    // the last line has no line end.
    PvlEditDialog &d = open("Object = Thing\n  Exposure = 5.0 <s>\nEnd_Object\nEnd");
    // The two leading blanks must survive as well; text taken as HTML would lose them.
    EXPECT_EQ(paragraphs(d), (QStringList{"Object = Thing", "  Exposure = 5.0 <s>", "End_Object",
                                          "End"}));
    EXPECT_EQ(d.windowTitle(), QString::fromStdString("Pvl File: " + dir.file("input.pvl")));
    EXPECT_FALSE(Access::save(d)->isEnabled());
    EXPECT_EQ(Access::save(d)->text(), "Save Changes &As...");
    EXPECT_EQ(d.parentWidget(), m_parent.get());

    QList<QPushButton *> buttons = d.findChildren<QPushButton *>();
    ASSERT_EQ(buttons.size(), 2);
    // With exactly two buttons the one that is not the save button must be the close button,
    // whichever order the search returns.
    QPushButton *close = buttons[0] == Access::save(d) ? buttons[1] : buttons[0];
    EXPECT_EQ(close->text(), "&Close");
    d.show();
    GuiTest::screenshot(&d, "PvlEditDialog");
    close->click();
    // Closing rejects and hides the dialog but does not delete it, so it can still be asked for
    // its state.
    EXPECT_EQ(d.result(), QDialog::Rejected);
    EXPECT_FALSE(d.isVisible());
  }


  // Without a readable file the dialog opens with an empty text.
  TEST_F(PvlDialog, NoFileToShow) {
    // No file is ever made under this name. To the dialog that looks the same as a file deleted
    // after it was read.
    std::string gone = dir.file("gone.pvl");
    struct Case {
      char const *what;
      std::string name;
    };
    Case const cases[] = {
      {"no file name", ""},
      {"file removed after reading", gone},
      {"a directory", dir.path()},
    };
    for (Case const &c : cases) {
      SCOPED_TRACE(c.what);
      Pvl pvl;
      pvl.SetFileName(c.name);
      PvlEditDialog d(pvl, nullptr);
      // One empty paragraph and not an empty list, since a text document has at least one block.
      EXPECT_EQ(paragraphs(d), QStringList{""});
      EXPECT_EQ(d.windowTitle(), QString::fromStdString("Pvl File: " + c.name));
      EXPECT_FALSE(Access::save(d)->isEnabled());
    }
  }


  // The button follows the first edit, not a comparison with the file: the text becomes "A = 12",
  // undo brings back "A = 1", and saving stays possible.
  TEST_F(PvlDialog, FirstEditEnablesSaveForGood) {
    PvlEditDialog &d = open("A = 1\n");
    Access::text(d)->moveCursor(QTextCursor::End);
    Access::text(d)->insertPlainText("2");
    EXPECT_TRUE(Access::save(d)->isEnabled());
    Access::text(d)->undo();
    EXPECT_EQ(paragraphs(d), QStringList{"A = 1"});
    EXPECT_TRUE(Access::save(d)->isEnabled());
  }


  TEST_F(PvlDialog, InvalidTextWarnsAndOpensNoChooser) {
    PvlEditDialog &d = open("A = 1\n");
    // The group is closed by End_Object, so the text does not parse and the save must stop before
    // it asks for a name.
    retype(d, "Group = G\nA = 1\nEnd_Object\n");
    QString title = d.windowTitle();

    Warning warning;
    GuiTest::Chooser chooser;
    {
      ModalAnswer box(warning.act());
      // Set up although no chooser is expected: one that did open would be cancelled and noted,
      // where otherwise it would hold up the test.
      ModalAnswer file(ModalAnswer::file("", &chooser));
      Access::save(d)->click();
      EXPECT_TRUE(box.answered());
    }
    EXPECT_EQ(warning.shown.title, "Error");
    EXPECT_FALSE(warning.shown.text.isEmpty());
    EXPECT_EQ(warning.shown.buttons, QStringList{"OK"});
    // The box belongs to the dialog's parent, not to the dialog itself.
    EXPECT_EQ(warning.parent, m_parent.get());
    EXPECT_FALSE(chooser.opened);
    EXPECT_EQ(iException::Errors(), "");
    EXPECT_EQ(d.windowTitle(), title);
  }


  TEST_F(PvlDialog, CancelledChooserSavesNothing) {
    // The chooser starts in the current directory. Making it the test's own gives a known path to
    // compare and lets the last check notice a file written under a relative name.
    OrvaTest::WorkingDirectory here(dir.path());
    PvlEditDialog &d = open("A = 1\n");
    retype(d, "A = 2\n");
    GuiTest::Chooser chooser;
    {
      ModalAnswer file(ModalAnswer::file("", &chooser));
      Access::save(d)->click();
      EXPECT_TRUE(file.answered());
    }
    EXPECT_TRUE(chooser.opened);
    EXPECT_EQ(chooser.title, "Select a registration template");
    EXPECT_EQ(chooser.directory, QDir(QString::fromStdString(dir.path())).absolutePath());
    EXPECT_EQ(chooser.filters, (QStringList{"Select registration template (*.def *.pvl)", "All (*)"}));
    EXPECT_EQ(chooser.mode, QFileDialog::AcceptSave);
    EXPECT_TRUE(chooser.confirmOverwrite);
    EXPECT_EQ(d.windowTitle(), QString::fromStdString("Pvl File: " + dir.file("input.pvl")));
    // Only the file written by open() is there, so cancelling leaves no empty or partial file
    // behind.
    EXPECT_EQ(QDir(QString::fromStdString(dir.path())).entryList(QDir::Files),
              QStringList{"input.pvl"});
  }


  // What is written is the parsed document in the library's formatted form.
  TEST_F(PvlDialog, SavesTheFormattedDocument) {
    PvlEditDialog &d = open("A = 1\n");
    // The uneven blanks make the typed text differ from its formatted form, so a dialog that wrote
    // the text as typed would fail below.
    retype(d, "Object   =Thing\n  Name=    value\nGroup= Inner\n Count =  3\n"
              "End_Group\nEnd_Object\n");
    std::string target = dir.file("template.def");
    GuiTest::Chooser chooser;
    {
      ModalAnswer file(ModalAnswer::file(QString::fromStdString(target), &chooser));
      Access::save(d)->click();
      EXPECT_TRUE(file.answered());
    }
    EXPECT_EQ(d.windowTitle(), QString::fromStdString("Pvl File: " + target));

    Pvl written(target);
    PvlObject &thing = written.FindObject("Thing");
    EXPECT_EQ(std::string(thing["Name"][0]), "value");
    EXPECT_EQ(std::string(thing.FindGroup("Inner")["Count"][0]), "3");

    // The expected bytes come from the same content, spaced differently and written by Pvl itself,
    // so the test need not spell out the layout.
    Pvl expected;
    std::stringstream("Object = Thing\nName = value\nGroup = Inner\nCount = 3\nEnd_Group\n"
                      "End_Object\n") >> expected;
    std::string formatted = dir.file("formatted.def");
    expected.Write(formatted);
    EXPECT_EQ(OrvaTest::readFile(target), OrvaTest::readFile(formatted));
    EXPECT_EQ(OrvaTest::readFile(target).find("Object   =Thing"), std::string::npos);
  }


  TEST_F(PvlDialog, WriteFailureWarnsAndKeepsTheTitle) {
    PvlEditDialog &d = open("A = 1\n");
    retype(d, "A = 2\n");
    QString title = d.windowTitle();
    std::string folder = dir.file("folder");
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);

    // The chooser accepts a name in a folder that is gone before the write.
    Warning warning;
    {
      ModalAnswer file([&](QWidget *modal) {
        QFileDialog *dialog = qobject_cast<QFileDialog *>(modal);
        ASSERT_NE(dialog, nullptr);
        dialog->selectFile(QString::fromStdString(folder + "/out.pvl"));
        ::rmdir(folder.c_str());
        // accept is protected in QFileDialog, so it is called by name through the meta-object
        // system.
        QMetaObject::invokeMethod(dialog, "accept");
      });
      // Both answers must exist before the click, which returns only after the chooser and then
      // the warning box have closed.
      ModalAnswer box(warning.act());
      Access::save(d)->click();
      EXPECT_TRUE(box.answered());
    }
    EXPECT_EQ(warning.shown.title, "Error");
    EXPECT_NE(warning.shown.text.indexOf("out.pvl"), -1) << warning.shown.text.toStdString();
    EXPECT_EQ(iException::Errors(), "");
    // The title changes only after a successful write, so it still names the file that was opened.
    EXPECT_EQ(d.windowTitle(), title);
  }
}
