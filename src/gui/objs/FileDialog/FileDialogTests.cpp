// The file dialog: settings file and default geometry, the open and cancel
// buttons, acceptance by the dialog itself, typed filters kept in the
// caller's list, a missing start folder, saving the geometry when the
// parent window is hidden, and writes that replace a file only when whole.
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QSignalSpy>

#include "ChildWrites.h"
#include "FileDialog.h"
#include "GuiTestSupport.h"
#include "iException.h"
#include "OrvaTestSupport.h"
#include "SettingsTestSupport.h"

using namespace Orva;
using SettingsTest::FreshHome;

namespace {
  class FileDialogTest : public ::testing::Test {
    protected:
      void SetUp() override {
        GuiTest::application();
        iException::Clear();
        OrvaTest::writeFile(files.file("a.cub"), "a");
        OrvaTest::writeFile(files.file("b.cub"), "b");
        folder = QDir(QString::fromStdString(files.path()));
        filters << "Cubes (*.cub)" << "All (*)";
      }

      //! The push button whose text contains the word.
      static QPushButton *button(FileDialog &d, const QString &word) {
        for (QPushButton *b : d.findChildren<QPushButton *>()) {
          if (b->text().contains(word, Qt::CaseInsensitive)) return b;
        }
        return nullptr;
      }

      //! Types the names into the file name field, as a user choosing several files.
      static void typeNames(FileDialog &d, const QString &text) {
        QLineEdit *edit = d.findChild<QLineEdit *>("fileNameEdit");
        ASSERT_NE(edit, nullptr);
        edit->setText(text);
      }

      static QStringList received(const QSignalSpy &spy) {
        QStringList names;
        for (const QList<QVariant> &args : spy) names << args[0].toString();
        return names;
      }

      FreshHome home;
      OrvaTest::TempDir files;
      QStringList filters;
      QDir folder;
  };
}


TEST_F(FileDialogTest, SettingsFileAndDefaults) {
  QMainWindow parent;
  parent.setWindowTitle("A");
  FileDialog withParent("Open", filters, folder, &parent);
  EXPECT_EQ(withParent.settingsFileName().toStdString(), home.config("A", "Open"));
  EXPECT_EQ(withParent.pos(), QPoint(300, 100));
  EXPECT_EQ(withParent.size(), QSize(355, 350));
  EXPECT_TRUE(withParent.testOption(QFileDialog::DontUseNativeDialog));
  EXPECT_EQ(withParent.nameFilters(), filters);
  EXPECT_EQ(withParent.fileMode(), QFileDialog::ExistingFiles);
  EXPECT_EQ(withParent.viewMode(), QFileDialog::Detail);
  EXPECT_EQ(withParent.directory().absolutePath(), folder.absolutePath());

  FileDialog alone("Open", filters, folder);
  EXPECT_EQ(alone.settingsFileName().toStdString(), home.config("Open", "Open"));
  alone.show();
  alone.resize(420, 380);
  alone.move(40, 50);
  alone.close();
  auto keys = SettingsTest::keys(home.config("Open", "Open"));
  EXPECT_EQ(keys["pos"], "@Point(40 50)");
  EXPECT_EQ(keys["size"], "@Size(420 380)");

  // The next dialog of the same title comes back where the last one was.
  FileDialog again("Open", filters, folder);
  EXPECT_EQ(again.pos(), QPoint(40, 50));
  EXPECT_EQ(again.size(), QSize(420, 380));
}

TEST_F(FileDialogTest, OpenButtonClosesWritesAndReportsEachFileInOrder) {
  QDir callerDir(QDir::rootPath());
  FileDialog d("Open", filters, callerDir);
  d.setDirectory(folder);
  QSignalSpy spy(&d, SIGNAL(fileSelected(QString)));
  d.show();
  typeNames(d, "\"b.cub\" \"a.cub\"");
  QStringList expected = d.selectedFiles();
  ASSERT_EQ(expected.size(), 2);

  QPushButton *open = button(d, "Open");
  ASSERT_NE(open, nullptr);
  open->click();
  EXPECT_FALSE(d.isVisible());
  EXPECT_TRUE(SettingsTest::exists(home.config("Open", "Open")));
  EXPECT_EQ(callerDir.absolutePath(), folder.absolutePath());
  EXPECT_EQ(received(spy), expected);
  EXPECT_TRUE(expected[0].endsWith("b.cub"));
}

TEST_F(FileDialogTest, AcceptanceByTheDialogReportsOnce) {
  QDir callerDir(QDir::rootPath());
  FileDialog d("Open", filters, callerDir);
  d.setDirectory(folder);
  QSignalSpy spy(&d, SIGNAL(fileSelected(QString)));
  QSignalSpy accepted(&d, SIGNAL(accepted()));
  d.show();
  typeNames(d, "a.cub");
  QMetaObject::invokeMethod(&d, "accept");
  EXPECT_EQ(accepted.count(), 1);
  ASSERT_EQ(spy.count(), 1);
  EXPECT_TRUE(spy[0][0].toString().endsWith("a.cub"));
  EXPECT_EQ(callerDir.absolutePath(), folder.absolutePath());
}

TEST_F(FileDialogTest, CancelClosesAndHandsBackTheFolderOnly) {
  QDir callerDir(QDir::rootPath());
  FileDialog d("Open", filters, callerDir);
  d.setDirectory(folder);
  QSignalSpy spy(&d, SIGNAL(fileSelected(QString)));
  d.show();
  typeNames(d, "a.cub");
  QPushButton *cancel = button(d, "Cancel");
  ASSERT_NE(cancel, nullptr);
  cancel->click();
  EXPECT_FALSE(d.isVisible());
  EXPECT_EQ(spy.count(), 0);
  EXPECT_EQ(callerDir.absolutePath(), folder.absolutePath());
  EXPECT_TRUE(SettingsTest::exists(home.config("Open", "Open")));
}

TEST_F(FileDialogTest, TypedFiltersAreKeptFirstAndCaseSensitively) {
  struct Case {
    QString typed;
    QStringList after;
  };
  const std::vector<Case> cases = {
    {"Mine (*.lbl)", {"Mine (*.lbl)", "Cubes (*.cub)", "All (*)"}},
    {"Cubes (*.cub)", {"Cubes (*.cub)", "All (*)"}},           // already there
    {"cubes (*.CUB)", {"cubes (*.CUB)", "Cubes (*.cub)", "All (*)"}},  // other case: new
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.typed.toStdString());
    QStringList list = filters;
    FileDialog d("Open", list, folder);
    QList<QComboBox *> boxes = d.findChildren<QComboBox *>();
    ASSERT_GE(boxes.size(), 2);
    QLineEdit *edit = boxes[1]->lineEdit();
    ASSERT_NE(edit, nullptr);
    edit->clear();
    QSignalSpy announced(boxes[1], SIGNAL(activated(const QString &)));
    edit->setText(c.typed);
    // Each change of the typed text is announced as a picked filter.
    ASSERT_EQ(announced.count(), 1);
    EXPECT_EQ(announced[0][0].toString(), c.typed);
    emit edit->editingFinished();
    EXPECT_EQ(list, c.after);
    EXPECT_EQ(d.nameFilters(), c.after);

    // A second dialog built with the same list offers the new filter first.
    FileDialog second("Open", list, folder);
    EXPECT_EQ(second.nameFilters().first(), c.after.first());
  }
}

TEST_F(FileDialogTest, MissingFolderStartsInTheCurrentDirectory) {
  QDir missing(QString::fromStdString(files.file("no/such/folder")));
  FileDialog d("Open", filters, missing);
  EXPECT_EQ(d.directory().absolutePath(), QDir::current().absolutePath());
}

TEST_F(FileDialogTest, ParentHiddenOrClosedSavesAnOpenDialog) {
  for (QEvent::Type type : {QEvent::Hide, QEvent::Close}) {
    FreshHome fresh;
    QMainWindow parent;
    parent.setWindowTitle("A");
    FileDialog d("Open", filters, folder, &parent);
    QEvent event(type);
    // Not visible: nothing is written.
    QApplication::sendEvent(&parent, &event);
    EXPECT_FALSE(SettingsTest::exists(fresh.config("A", "Open")));
    d.show();
    d.move(70, 80);
    QApplication::sendEvent(&parent, &event);
    EXPECT_EQ(SettingsTest::keys(fresh.config("A", "Open"))["pos"], "@Point(70 80)");
    d.hide();
  }
}

TEST_F(FileDialogTest, Screenshot) {
  FileDialog d("Open", filters, folder);
  d.show();
  d.resize(640, 420);
  QApplication::processEvents();
  GuiTest::screenshot(&d, "FileDialog_open");
}

TEST_F(FileDialogTest, WritesReplaceAFileOnlyWhenWhole) {
  OrvaTest::TempDir dir;
  std::string file = dir.file("kept.txt");
  QString name = QString::fromStdString(file);
  auto text = [](QByteArray bytes, bool ok = true) {
    return [bytes, ok](QIODevice &out) { return out.write(bytes) == bytes.size() && ok; };
  };

  EXPECT_TRUE(FileDialog::writeWhole(name, text("first")));
  EXPECT_EQ(OrvaTest::readFile(file), "first");

  // A write that gives up, or runs out of room, leaves the file as it was.
  EXPECT_FALSE(FileDialog::writeWhole(name, text("second", false)));
  EXPECT_EQ(OrvaTest::readFile(file), "first");
  {
    OrvaTest::FileSizeLimit limit(2);
    ASSERT_TRUE(limit.set());
    EXPECT_FALSE(FileDialog::writeWhole(name, text("second")));
  }
  EXPECT_EQ(OrvaTest::readFile(file), "first");
  EXPECT_EQ(QDir(QString::fromStdString(dir.path())).entryList(QDir::Files),
            QStringList{"kept.txt"});

  // A link is written through, and the file keeps its permissions.
  ASSERT_EQ(0, ::chmod(file.c_str(), 0640));
  std::string link = dir.file("link.txt");
  ASSERT_EQ(0, ::symlink(file.c_str(), link.c_str()));
  EXPECT_TRUE(FileDialog::writeWhole(QString::fromStdString(link), text("third")));
  EXPECT_EQ(OrvaTest::readFile(file), "third");
  EXPECT_TRUE(QFileInfo(QString::fromStdString(link)).isSymLink());
  struct stat info;
  ASSERT_EQ(0, ::stat(file.c_str(), &info));
  EXPECT_EQ(info.st_mode & 07777, 0640u);

  // A device of that name is written as it is, never replaced by a file.
  std::string device = dir.file("null");
  if (::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) {
    EXPECT_TRUE(FileDialog::writeWhole(QString::fromStdString(device), text("gone")));
    ASSERT_EQ(0, ::stat(device.c_str(), &info));
    EXPECT_TRUE(S_ISCHR(info.st_mode));
  }

  // Lines each end with a line feed; a file that cannot be written is an I/O error.
  FileDialog::writeLines(name, {"a.cub", "b c.cub"});
  EXPECT_EQ(OrvaTest::readFile(file), "a.cub\nb c.cub\n");
  std::string missing = dir.file("no/such.lis");
  OrvaTest::expectError([&] { FileDialog::writeLines(QString::fromStdString(missing), {"a"}); },
                        iException::IoError, "TextFile:Open:-> Unable to open: [" + missing + "]");
  {
    OrvaTest::FileSizeLimit limit(2);
    ASSERT_TRUE(limit.set());
    OrvaTest::expectError([&] { FileDialog::writeLines(name, {"a.cub"}); }, iException::IoError,
                          "TextFile:PutLine: -> Error writing text file: [" + file + "]");
  }
  EXPECT_EQ(OrvaTest::readFile(file), "a.cub\nb c.cub\n");
}


TEST_F(FileDialogTest, SavesInAFolderWhereNoFileCanBeAddedGoInPlace) {
  // A user who may write the file but not add one to its folder (a shared folder): the
  // file is written in place, only when the disk has room for all of it.
  OrvaTest::TempDir dir;
  std::string file = dir.file("shared.lis");
  OrvaTest::writeFile(file, "old\n");
  ASSERT_EQ(::chmod(file.c_str(), 0666), 0);
  QString name = QString::fromStdString(file);
  int code = OrvaTest::withoutAddingTo(dir.path(), [&]() {
    try {
      FileDialog::writeLines(name, {"a.cub", "b.cub"});
    }
    catch (iException &) {
      return 1;
    }
    if (OrvaTest::readFile(file) != "a.cub\nb.cub\n") return 2;
    // No room for the new text: refused, the old one whole.
    OrvaTest::FileSizeLimit limit(8);
    bool written = FileDialog::writeWhole(name, [](QIODevice &out) {
      return out.write("a much longer list of cubes\n") == 28;
    });
    return written ? 3 : 0;
  });
  EXPECT_EQ(code, 0) << "1: refused, 2: wrong text, 3: written without room";
  EXPECT_EQ(OrvaTest::readFile(file), "a.cub\nb.cub\n");
  EXPECT_EQ(QDir(QString::fromStdString(dir.path())).entryList(QDir::Files),
            QStringList{"shared.lis"});
}
