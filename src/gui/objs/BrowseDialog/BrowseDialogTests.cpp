// The browse dialog driven by the file tool in a real viewer: View shows the
// selected cube and keeps the dialog open, repeated Views leave one browsed
// cube, Escape and accepting (Enter, double click) show instead of closing,
// the "File Not Found" warning, the folder handed to the next Open, and a
// screenshot of the dialog.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "BrowseDialog.h"
#include "Cube.h"
#include "FileDialog.h"
#include "FileTool.h"
#include "GuiTestSupport.h"
#include "iException.h"
#include "MdiCubeViewport.h"
#include "ModalAnswer.h"
#include "OrvaTestSupport.h"
#include "ViewerShellTestSupport.h"
#include "ViewportMainWindow.h"
#include "Workspace.h"

using namespace Orva;
using namespace ShellTest;

namespace {
  // Each test starts with a viewer whose Browse dialog is already open on a folder holding three
  // small cubes. The tests then drive that dialog and judge the result by which cubes have a
  // viewport in the workspace.
  class BrowseDialogTest : public ::testing::Test {
    protected:
      void SetUp() override {
        GuiTest::application();
        GuiTest::setDataArea();
        iException::Clear();
        window.reset(new ViewportMainWindow("browsetest"));
        window->resize(800, 600);
        tool = new FileTool(window.get());
        tool->addTo(window.get());
        window->show();
        for (const char *name : {"a.cub", "b.cub", "c.cub"}) {
          gradientCube(dir.file(name), 30, 20, 1);
        }
        // Set before browse(), because the dialog is built on this folder and writes its own back
        // to it on each View.
        tool->directory() = QDir(QString::fromStdString(dir.path()));
        tool->browse();
        QList<BrowseDialog *> dialogs = window->findChildren<BrowseDialog *>();
        // A fatal failure here makes the test framework skip the test body, so no test runs with a
        // null dialog.
        ASSERT_EQ(dialogs.size(), 1);
        dialog = dialogs.first();
      }

      void TearDown() override {
        // The dialog is a child of the window and goes with it, so the raw pointer must not be
        // used after this.
        window.reset();
        iException::Clear();
      }

      // Names of the cubes on show, without their folder, in the order of the workspace's viewport
      // list. Pending events are handled first so that the list is up to date.
      std::vector<std::string> shownFiles() {
        QApplication::processEvents();
        std::vector<std::string> files;
        for (MdiCubeViewport *vp : *window->workspace()->cubeViewportList()) {
          files.push_back(QFileInfo(QString::fromStdString(vp->cube()->getFilename()))
                            .fileName().toStdString());
        }
        return files;
      }

      // Finds a button by its exact label in the current dialog and returns null when there is
      // none.
      QPushButton *button(const QString &text) {
        for (QPushButton *b : dialog->findChildren<QPushButton *>()) {
          if (b->text() == text) return b;
        }
        return nullptr;
      }

      void select(const char *name) {
        dialog->selectFile(QString());
        dialog->selectFile(QString::fromStdString(dir.file(name)));
      }

      // Declared before the window, so the folder is destroyed after it.
      OrvaTest::TempDir dir;
      std::unique_ptr<ViewportMainWindow> window;
      FileTool *tool = nullptr;
      BrowseDialog *dialog = nullptr;
  };
}

TEST_F(BrowseDialogTest, ViewShowsOneBrowsedCubeAtATime) {
  EXPECT_EQ(dialog->windowTitle(), "Browse");
  EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
  EXPECT_FALSE(dialog->isModal());
  ASSERT_NE(button("View"), nullptr);
  ASSERT_NE(button("Close"), nullptr);
  GuiTest::screenshot(dialog, "BrowseDialog");

  for (const char *name : {"a.cub", "b.cub", "c.cub"}) {
    SCOPED_TRACE(name);
    select(name);
    // The cube is shown on press, before any release.
    QTest::mousePress(button("View"), Qt::LeftButton);
    // Equality with a single name also proves replacement: after the second pass the list is b.cub
    // alone, not a.cub and b.cub.
    EXPECT_EQ(shownFiles(), std::vector<std::string>({name}));
    QTest::mouseRelease(button("View"), Qt::LeftButton);
    EXPECT_TRUE(dialog->isVisible());
  }
  EXPECT_EQ(shownFiles(), std::vector<std::string>({"c.cub"}));
}

TEST_F(BrowseDialogTest, EscapeAndAcceptingShowInsteadOfClosing) {
  // QDialog::done() would emit these signals; the override calls displayCube() instead while the
  // dialog is not closing, so both counts must stay 0.
  QSignalSpy accepted(dialog, SIGNAL(accepted()));
  QSignalSpy rejected(dialog, SIGNAL(rejected()));
  // Enter in the name field and a double click on a file both end the dialog as accepted.
  select("a.cub");
  dialog->done(QDialog::Accepted);
  EXPECT_EQ(shownFiles(), std::vector<std::string>({"a.cub"}));
  EXPECT_TRUE(dialog->isVisible());

  // Escape rejects the dialog (here in the next Browse dialog).
  tool->browse();
  // The newest dialog is the last child. Reassigning the member makes select() work on it, while
  // the first two spies keep watching the earlier dialog.
  dialog = window->findChildren<BrowseDialog *>().last();
  QSignalSpy rejectedNext(dialog, SIGNAL(rejected()));
  select("b.cub");
  // QDialog's reject() ends in the virtual done(), which leads to displayCube() here.
  QMetaObject::invokeMethod(dialog, "reject");
  EXPECT_EQ(shownFiles(), std::vector<std::string>({"b.cub"}));
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(accepted.count(), 0);
  EXPECT_EQ(rejected.count(), 0);
  EXPECT_EQ(rejectedNext.count(), 0);
}

TEST_F(BrowseDialogTest, NothingSelectedWarns) {
  dialog->selectFile("");
  struct Ending {
    const char *how;
    std::function<void()> act;
  } endings[] = {
    {"view", [this] { dialog->displayCube(); }},
    {"escape", [this] { QTest::keyClick(dialog, Qt::Key_Escape); }},
  };
  for (const Ending &e : endings) {
    SCOPED_TRACE(e.how);
    GuiTest::Shown shown;
    {
      // Must exist before the action runs, since the warning box blocks in its own event loop
      // until something answers it.
      GuiTest::ModalAnswer answer(GuiTest::ModalAnswer::button("OK", &shown));
      e.act();
      EXPECT_TRUE(answer.answered());
    }
    EXPECT_EQ(shown.title, "File Not Found");
    EXPECT_EQ(shown.text, "\nFile not found.\nPlease verify the correct file name was given");
    EXPECT_TRUE(shownFiles().empty());
    EXPECT_TRUE(dialog->isVisible());
  }
}

TEST_F(BrowseDialogTest, CloseClosesAndTheNextOpenStartsInTheBrowsedFolder) {
  OrvaTest::TempDir other;
  std::string elsewhere = gradientCube(other.file("far.cub"), 30, 20, 1);
  // This moves only the dialog; the tool's folder follows when View runs displayCube().
  dialog->setDirectory(QString::fromStdString(other.path()));
  dialog->selectFile(QString::fromStdString(elsewhere));
  QTest::mousePress(button("View"), Qt::LeftButton);
  EXPECT_EQ(shownFiles(), std::vector<std::string>({"far.cub"}));

  QTest::mouseClick(button("Close"), Qt::LeftButton);
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(shownFiles(), std::vector<std::string>({"far.cub"}));

  tool->open();
  FileDialog *open = nullptr;
  // A BrowseDialog is a FileDialog too, so this search also returns the browse dialog and the
  // title has to tell them apart.
  for (FileDialog *d : window->findChildren<FileDialog *>()) {
    if (d->windowTitle() == "Open") open = d;
  }
  ASSERT_NE(open, nullptr);
  EXPECT_EQ(open->directory().absolutePath(),
            QDir(QString::fromStdString(other.path())).absolutePath());
}

TEST_F(BrowseDialogTest, AFileThatIsNoCubeKeepsTheDialogOpen) {
  // The workspace's opening error leaves the slot for the application object to show.
  std::string junk = dir.file("junk.cub");
  OrvaTest::writeFile(junk, "not a cube\n");
  dialog->selectFile(QString::fromStdString(junk));
  // Called directly rather than by a button press, so the exception travels back through the
  // signal to this line and not through Qt's event handling.
  EXPECT_THROW(dialog->displayCube(), iException);
  // Catching the exception leaves its message in the error list.
  iException::Clear();
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_TRUE(shownFiles().empty());
}
