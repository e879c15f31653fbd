// The log area and the helper action.
#include <string>

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTextEdit>

#include "GuiHelperAction.h"
#include "GuiLog.h"
#include "GuiTestSupport.h"
#include "OrvaTestSupport.h"

using namespace Orva;

namespace Orva {
  class GuiTestAccess {
    public:
      static QTextEdit *text(GuiLog &log) { return log.p_textEdit; }
  };
}

namespace {
  using Access = Orva::GuiTestAccess;

  /**
   * While it lives, says yes to the chooser's question whether to replace a
   * file and records (and closes) every other message box.
   */
  class Replies {
    public:
      // Save waits in the event loops of the chooser and the message box, so the test cannot act
      // meanwhile; the timer fires inside those loops every 5 ms. A box without a Yes button
      // counts as a report: its text is kept and the box is accepted, which lets Save go on.
      Replies() {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
          QMessageBox *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
          if (!box || !box->isVisible()) return;
          if (!GuiTest::click(box, "Yes")) {
            shown << box->text();
            box->accept();
          }
        });
        m_timer.start(5);
      }
      QStringList shown;

    private:
      // Stops when the object ends, and with it the calls of the lambda that holds this.
      QTimer m_timer;
  };

  class Log : public ::testing::Test {
    protected:
      void SetUp() override { GuiTest::application(); }
      OrvaTest::TempDir dir;
  };
}

TEST_F(Log, WriteAndClearKeepTheFont) {
  GuiLog log(nullptr);
  QTextEdit *edit = Access::text(log);
  EXPECT_FALSE(edit->isReadOnly());
  log.Write("first");
  log.Write("second line");
  EXPECT_EQ("first\nsecond line", edit->toPlainText().toStdString());
  EXPECT_EQ(10, edit->currentFont().pointSize());
  EXPECT_EQ("Courier", edit->currentFont().family().toStdString());
  log.Clear();
  EXPECT_EQ("", edit->toPlainText().toStdString());
  // A format lost in Clear would show in text written afterwards, hence the font is checked again
  // after this line.
  log.Write("after");
  EXPECT_EQ(10, edit->currentFont().pointSize());
  EXPECT_EQ("Courier", edit->currentFont().family().toStdString());
}

TEST_F(Log, SaveWritesThePlainText) {
  GuiLog log(nullptr);
  std::string file = dir.file("log.txt");
  Replies replies;

  GuiTest::answerChooser(file);
  log.Save();
  EXPECT_EQ("", OrvaTest::readFile(file));

  log.Write("one");
  log.Write("two");
  GuiTest::Chooser seen;
  // The first save has already made the file, so the chooser can ask whether to replace it;
  // Replies answers Yes, and that question is not kept in shown.
  GuiTest::answerChooser(file, &seen);
  log.Save();
  EXPECT_EQ("Save log to file", seen.title.toStdString());
  EXPECT_EQ(QFileDialog::AcceptSave, seen.mode);
  EXPECT_EQ("one\ntwo", OrvaTest::readFile(file));

  log.Clear();
  log.Write("three");
  GuiTest::answerChooser(file);
  log.Save();
  // "three" is shorter than the seven characters saved before it; a file merely written over in
  // place would read "threewo".
  EXPECT_EQ("three", OrvaTest::readFile(file));

  // A cancelled chooser writes nothing.
  GuiTest::answerChooser("");
  log.Save();
  EXPECT_EQ("three", OrvaTest::readFile(file));
  EXPECT_TRUE(replies.shown.isEmpty());
}

TEST_F(Log, SaveWritesEveryLetterTheAreaShowsInUtf8) {
  GuiLog log(nullptr);
  // Greek, an arrow, a Latin letter with an accent and a character beyond the first plane.
  QString const shown = QString::fromUtf8("\xce\xa9 \xe2\x86\x92 caf\xc3\xa9 \xf0\x9f\x8c\x8d");
  log.Write(shown);
  log.Write("next line");
  ASSERT_EQ(shown + "\nnext line", Access::text(log)->toPlainText());
  std::string file = dir.file("log.txt");
  Replies replies;
  GuiTest::answerChooser(file);
  log.Save();
  // The file holds the same bytes the text was made from; the last character of the first line
  // takes two QChars in memory and four bytes here.
  EXPECT_EQ("\xce\xa9 \xe2\x86\x92 caf\xc3\xa9 \xf0\x9f\x8c\x8d\nnext line",
            OrvaTest::readFile(file));
  EXPECT_TRUE(replies.shown.isEmpty());
}

TEST_F(Log, UnwritableFileIsReported) {
  GuiLog log(nullptr);
  log.Write("text");
  Replies replies;
  // Every write to this device fails.
  GuiTest::answerChooser("/dev/full");
  log.Save();
  EXPECT_EQ(QStringList{"Unable to write the log to the file [/dev/full]"}, replies.shown);
}

TEST_F(Log, HelperActionEmitsItsRoutineName) {
  QObject owner;
  GuiHelperAction *action = new GuiHelperAction(&owner, "fillTitle");
  EXPECT_EQ(&owner, action->parent());
  QSignalSpy names(action, SIGNAL(trigger(const QString &)));
  // The cast reaches QAction::trigger(), which the signal trigger(const QString &) of the derived
  // class hides.
  static_cast<QAction *>(action)->trigger();
  static_cast<QAction *>(action)->trigger();
  ASSERT_EQ(2, names.count());
  EXPECT_EQ("fillTitle", names.at(0).at(0).toString().toStdString());
  EXPECT_EQ("fillTitle", names.at(1).at(0).toString().toStdString());
}

TEST_F(Log, AFailedSaveLeavesTheFileItReplacesWhole) {
  GuiLog log(nullptr);
  log.Write("a log longer than the files this process may write");
  std::string file = dir.file("log.txt");
  OrvaTest::writeFile(file, "old log\n");
  Replies replies;
  GuiTest::answerChooser(file);
  {
    // The limit holds only inside this block, so the old file is read back and the second save is
    // made without it. The log is far longer than 4 bytes, so the write cannot complete.
    OrvaTest::FileSizeLimit limit(4);
    // Without the limit the save would succeed and the checks below would test nothing.
    ASSERT_TRUE(limit.set());
    log.Save();
  }
  EXPECT_EQ(QStringList{"Unable to write the log to the file [" + QString::fromStdString(file) + "]"},
            replies.shown);
  // The old text is still there in full, so a save must not empty its target before the new text
  // is written out.
  EXPECT_EQ("old log\n", OrvaTest::readFile(file));

  // Once the write can go through, the file is replaced.
  GuiTest::answerChooser(file);
  log.Save();
  EXPECT_EQ("a log longer than the files this process may write", OrvaTest::readFile(file));
}
