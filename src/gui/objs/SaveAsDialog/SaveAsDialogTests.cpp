// The save-as dialog: its relabelled buttons, the three export types and
// their radio buttons, a new file name reported on "Save", and its own
// geometry beside the open dialog's.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>

#include "GuiTestSupport.h"
#include "iException.h"
#include "OrvaTestSupport.h"
#include "SaveAsDialog.h"
#include "SettingsTestSupport.h"

using namespace Orva;

namespace {
  // GoogleTest builds a new fixture for each test, so the settings home and the temporary folder
  // are not shared between tests.
  class SaveAsDialogTest : public ::testing::Test {
    protected:
      void SetUp() override {
        GuiTest::application();
        iException::Clear();
        folder = QDir(QString::fromStdString(files.path()));
        filters << "Cubes (*.cub)";
      }

      // Compares the whole label, so the text passed in must carry the "&" that marks the shortcut
      // key. Without a match the result is null.
      static QRadioButton *radio(SaveAsDialog &d, const QString &text) {
        for (QRadioButton *b : d.findChildren<QRadioButton *>()) {
          if (b->text() == text) return b;
        }
        return nullptr;
      }

      SettingsTest::FreshHome home;
      OrvaTest::TempDir files;
      QStringList filters;
      QDir folder;
  };
}


TEST_F(SaveAsDialogTest, ButtonsAndRadioButtons) {
  SaveAsDialog d("Save As", filters, folder);
  EXPECT_EQ(d.fileMode(), QFileDialog::AnyFile);
  QList<QPushButton *> buttons = d.findChildren<QPushButton *>();
  // This has to be an ASSERT: with fewer than two buttons the indexing below would run past the
  // end of the list.
  ASSERT_GE(buttons.size(), 2);
  EXPECT_EQ(buttons[0]->text(), "&Save");
  EXPECT_EQ(buttons[1]->text(), "Close");

  struct Radio {
    const char *text;
    const char *whatsThis;
    bool checked;
  };
  const Radio radios[] = {
    {"Full &Image", "Save the entire Image", true},
    {"Export &As Is", "Save the Image As Viewed", false},
    {"Export Full &Res", "Save the Image As Viewed with Full Resoultion", false},
  };
  for (const Radio &r : radios) {
    SCOPED_TRACE(r.text);
    QRadioButton *b = radio(d, r.text);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->whatsThis(), r.whatsThis);
    EXPECT_EQ(b->isChecked(), r.checked);
    EXPECT_TRUE(b->isEnabled());
  }
}

TEST_F(SaveAsDialogTest, SaveAsTypeFollowsTheClickedButton) {
  SaveAsDialog d("Save As", filters, folder);
  d.show();
  EXPECT_EQ(d.getSaveAsType(), 0);
  struct Click {
    const char *text;
    int type;
  };
  // The type starts at 0, so clicking in the order 2, 1, 0 makes each click change it. The last
  // step shows that 0 is also reached by a click, not just as the starting value.
  const Click clicks[] = {{"Export Full &Res", 2}, {"Export &As Is", 1}, {"Full &Image", 0}};
  for (const Click &c : clicks) {
    SCOPED_TRACE(c.text);
    radio(d, c.text)->click();
    EXPECT_EQ(d.getSaveAsType(), c.type);
  }
  // Exclusive: one checked at a time.
  radio(d, "Export &As Is")->click();
  EXPECT_FALSE(radio(d, "Full &Image")->isChecked());
}

TEST_F(SaveAsDialogTest, SaveReportsTheNewNameAndClosePassesNothing) {
  // Starts at the root so that the move to the test folder can be seen: the dialog takes the
  // directory by reference, and saving has to leave the chosen folder in it.
  QDir callerDir(QDir::rootPath());
  {
    SaveAsDialog d("Save As", filters, callerDir);
    d.setDirectory(folder);
    QSignalSpy spy(&d, SIGNAL(fileSelected(QString)));
    d.show();
    d.findChild<QLineEdit *>("fileNameEdit")->setText("new.cub");
    // The buttons are picked by position, which relies on the order checked in
    // ButtonsAndRadioButtons: 0 is "&Save" and 1 is "Close".
    d.findChildren<QPushButton *>()[0]->click();  // "&Save"
    EXPECT_FALSE(d.isVisible());
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy[0][0].toString(), folder.absoluteFilePath("new.cub"));
    EXPECT_EQ(callerDir.absolutePath(), folder.absolutePath());
  }
  SaveAsDialog d("Save As", filters, callerDir);
  QSignalSpy spy(&d, SIGNAL(fileSelected(QString)));
  d.show();
  d.findChild<QLineEdit *>("fileNameEdit")->setText("other.cub");
  d.findChildren<QPushButton *>()[1]->click();  // "Close"
  EXPECT_FALSE(d.isVisible());
  EXPECT_EQ(spy.count(), 0);
  // The save-as geometry is kept apart from the open dialog's.
  EXPECT_TRUE(SettingsTest::exists(home.config("Save As", "Save As")));
  // Holds because this test opens no other dialog and its settings home is its own.
  EXPECT_FALSE(SettingsTest::exists(home.config("Open", "Open")));
}

TEST_F(SaveAsDialogTest, Screenshot) {
  SaveAsDialog d("Save As", filters, folder);
  d.show();
  d.resize(640, 460);
  // Lets the pending show and resize events run first, so that the picture has the final layout.
  QApplication::processEvents();
  GuiTest::screenshot(&d, "SaveAsDialog");
}


TEST_F(SaveAsDialogTest, OpensWithItsFieldsWhole) {
  SaveAsDialog d("Save As", filters, folder);
  d.show();
  QApplication::processEvents();
  // Comparing with an empty vector, rather than testing for emptiness, makes a failure print the
  // entries that were found.
  EXPECT_EQ(std::vector<std::string>(), GuiTest::cutFields(&d));
}
