// The status-bar warning light: its buttons and dialog, the highlighted
// message, keeping the warning in the status bar, clearing by "Ok", and
// texts without a usable bracket pair.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QDialog>
#include <QMainWindow>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include "GuiTestSupport.h"
#include "iException.h"
#include "WarningWidget.h"

using namespace Orva;

namespace {

  // Gives each test its own window with a live warning light. The window owns the status bar, the
  // bar owns the light, and the light's dialog is a child of the bar, so the two raw pointers stay
  // valid exactly as long as the window does.
  class WarningWidgetTest : public ::testing::Test {
    protected:
      void SetUp() override {
        GuiTest::application();
        GuiTest::setDataArea();
        iException::Clear();
        window.reset(new QMainWindow);
        window->resize(600, 120);
        bar = window->statusBar();
        warning = new WarningWidget(bar);
        // What the track tool does for the light it makes.
        QObject::connect(bar, &QStatusBar::messageChanged, warning, &WarningWidget::checkMessage);
        // The window has to be shown: isVisible() is false for a button whose window is hidden,
        // even after show() on the button itself.
        window->show();
      }

      // Searches the dialog's children by label, since the light has no accessor for this button.
      // Returns null when none matches, so QuietAtStart asserts on it before another test clicks
      // it.
      QPushButton *okButton() {
        for (QPushButton *b : warning->dialog()->findChildren<QPushButton *>()) {
          if (b->text() == "Ok") return b;
        }
        return nullptr;
      }

      std::unique_ptr<QMainWindow> window;
      QStatusBar *bar = nullptr;
      WarningWidget *warning = nullptr;
  };
}


// Checks the state the constructor leaves, before any warning has been raised.
TEST_F(WarningWidgetTest, QuietAtStart) {
  EXPECT_EQ(warning->parent(), bar);
  EXPECT_EQ(bar->currentMessage().toStdString(), "Ready");
  EXPECT_EQ(warning->storedMessage(), "Ready");
  EXPECT_FALSE(warning->warningActive());

  struct Button {
    QPushButton *button;
    const char *tip;
    bool flat, shown;
  };
  for (const Button &b : std::vector<Button>{{warning->noWarningButton(), "No Warning", true, true},
                                             {warning->warningButton(), "Warning", false, false}}) {
    SCOPED_TRACE(b.tip);
    EXPECT_EQ(b.button->parentWidget(), bar);
    EXPECT_EQ(b.button->size(), QSize(22, 22));
    EXPECT_EQ(b.button->iconSize(), QSize(15, 15));
    EXPECT_EQ(b.button->toolTip(), b.tip);
    EXPECT_EQ(b.button->isFlat(), b.flat);
    EXPECT_EQ(b.button->isVisible(), b.shown);
    EXPECT_FALSE(b.button->icon().isNull());
  }
  // The warning button stands before the no-warning button.
  EXPECT_LT(warning->warningButton()->x(), warning->noWarningButton()->x() + 1);

  QDialog *dialog = warning->dialog();
  EXPECT_EQ(dialog->windowTitle(), "Warning");
  EXPECT_EQ(dialog->size(), QSize(800, 250));
  EXPECT_TRUE(dialog->isSizeGripEnabled());
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_TRUE(warning->textBox()->isReadOnly());
  ASSERT_NE(okButton(), nullptr);

  // Resetting while quiet leaves the status bar's message alone.
  bar->showMessage("Busy elsewhere");
  // resetWarning returns at once while no warning is active, so it never reaches the line that
  // would write "Ready" over this text.
  warning->resetWarning();
  EXPECT_EQ(bar->currentMessage().toStdString(), "Busy elsewhere");
}

// Follows one warning through its whole life, with the connection to checkMessage doing the work
// of keeping it in the bar.
TEST_F(WarningWidgetTest, WarningKeptUntilOk) {
  // A named string is needed because viewWarningWidgetIcon takes the message by non-const
  // reference, which a literal can't bind to.
  std::string message = "Unable to open [moon.cub]";
  warning->viewWarningWidgetIcon(message, "The file is not a cube");
  EXPECT_TRUE(warning->warningActive());
  EXPECT_TRUE(warning->warningButton()->isVisible());
  EXPECT_FALSE(warning->noWarningButton()->isVisible());
  EXPECT_FALSE(warning->dialog()->isVisible());
  // The bar first gets the highlighted text with its font tags and detail. That change calls
  // checkMessage, which finds it different from the stored plain message and shows the stored one
  // instead. The second change finds both equal, which ends the exchange.
  EXPECT_EQ(bar->currentMessage().toStdString(), "**PROGRAMMER ERROR** Unable to open [moon.cub]");
  QString html = warning->textBox()->toHtml();
  EXPECT_TRUE(html.contains("#ff0000")) << html.toStdString();
  EXPECT_TRUE(warning->textBox()->toPlainText().startsWith(
                "**PROGRAMMER ERROR** Unable to open [moon.cub]\nThe file is not a cube"))
    << warning->textBox()->toPlainText().toStdString();
  // Only the file name is red.
  QTextCursor red = warning->textBox()->document()->find("moon.cub");
  ASSERT_FALSE(red.isNull());
  // find() selects the match and leaves the cursor after its last letter, and charFormat() reads
  // the character before the cursor, here the "b" of "cub".
  EXPECT_EQ(red.charFormat().foreground().color(), QColor(255, 0, 0));
  QTextCursor plain = warning->textBox()->document()->find("Unable");
  EXPECT_NE(plain.charFormat().foreground().color(), QColor(255, 0, 0));

  // Other messages, and clearing, give way to the warning at once.
  bar->showMessage("Zoom 200%");
  // The signal and slot run inside showMessage, so the warning is back without any event
  // processing.
  EXPECT_EQ(bar->currentMessage().toStdString(), "**PROGRAMMER ERROR** Unable to open [moon.cub]");
  bar->clearMessage();
  EXPECT_EQ(bar->currentMessage().toStdString(), "**PROGRAMMER ERROR** Unable to open [moon.cub]");

  // The warning button opens the dialog; closing it by its title bar keeps the warning.
  warning->warningButton()->click();
  EXPECT_TRUE(warning->dialog()->isVisible());
  GuiTest::screenshot(warning->dialog(), "warning-dialog");
  // Closing only hides the dialog; resetWarning is connected to the "Ok" button alone.
  warning->dialog()->close();
  EXPECT_TRUE(warning->warningActive());

  // A second warning replaces the first; one "Ok" clears it.
  std::string second = "No projection for [mars.cub]";
  // The stored message must change before the new text is shown, or checkMessage would put the
  // first warning back over the second.
  warning->viewWarningWidgetIcon(second, "detail");
  EXPECT_EQ(bar->currentMessage().toStdString(), "**PROGRAMMER ERROR** No projection for [mars.cub]");
  warning->warningButton()->click();
  okButton()->click();
  EXPECT_FALSE(warning->warningActive());
  EXPECT_FALSE(warning->dialog()->isVisible());
  EXPECT_TRUE(warning->noWarningButton()->isVisible());
  EXPECT_FALSE(warning->warningButton()->isVisible());
  // resetWarning drops the active flag and the stored warning before it shows "Ready"; in the
  // other order checkMessage would bring the warning back.
  EXPECT_EQ(bar->currentMessage().toStdString(), "Ready");
  bar->showMessage("Zoom 50%");
  EXPECT_EQ(bar->currentMessage().toStdString(), "Zoom 50%");
}

// Runs highlighted() directly and through setWarningText.
TEST_F(WarningWidgetTest, HighlightsTheFirstBracketedPart) {
  struct Case {
    const char *text;
    const char *shown;
  };
  // In "closed only] here" there is no "[", so open is -1 and close is 11: left(0) is empty and
  // mid(0, 11) gives "closed only". In "closed] then [open" close is 6 and open is 13, so the text
  // comes back unchanged.
  std::vector<Case> cases = {
    {"Unable to open [a.cub]<br>D", "Unable to open [<font color=#ff0000>a.cub</font>]<br>D"},
    {"[x] and [y]", "[<font color=#ff0000>x</font>] and [y]"},
    {"[]", "[<font color=#ff0000></font>]"},
    {"no brackets", "no brackets"},
    {"open [only", "open [only"},
    {"closed] then [open", "closed] then [open"},
    {"closed only] here", "<font color=#ff0000>closed only</font>] here"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    warning->setWarningText(c.text);
    EXPECT_EQ(WarningWidget::highlighted(c.text).toStdString(), c.shown);
    // No warning is active here, so checkMessage stays out of the way and the bar keeps the font
    // tags.
    EXPECT_EQ(bar->currentMessage().toStdString(), c.shown);
  }
  // A warning without a usable pair still reaches the status bar and the dialog.
  std::string message = "Nothing to mark";
  warning->viewWarningWidgetIcon(message, "");
  EXPECT_EQ(bar->currentMessage().toStdString(), "**PROGRAMMER ERROR** Nothing to mark");
  EXPECT_TRUE(warning->textBox()->toPlainText().startsWith("**PROGRAMMER ERROR** Nothing to mark"));
}
