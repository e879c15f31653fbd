// The special pixel tool in a real viewer: its dialog and action, the
// black-and-white and built-in colours, applying colours to the stretches
// and background of every viewport (and to what they draw), the settings
// file written only in colour mode and read after a restart, cancelled
// colour choices, leaving the dialog without applying, odd settings values
// and a screenshot.
#include <map>
#include <memory>
#include <string>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <QColorDialog>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include "MdiCubeViewport.h"
#include "ModalAnswer.h"
#include "NavigationToolTestSupport.h"
#include "SpecialPixel.h"
#include "SpecialPixelTool.h"
#include "Stretch.h"

using namespace Orva;
using SP = SpecialPixelTool;

namespace {
  //! A cube with a Null column 2, His at column 4 and valid values elsewhere.
  double pixel(int s, int l, int) {
    if (s == 2) return Null;
    if (s == 4) return His;
    return s + l;
  }

  class SpecialPixelToolTest : public NavTest::ViewerFixture {
    protected:
      // The base SetUp() goes first because the tool takes window as its parent and reads its
      // title for the settings path while it is constructed.
      void SetUp() override {
        NavTest::ViewerFixture::SetUp();
        tool = new SpecialPixelTool(window.get());
        tool->addTo(window.get());
        show();
      }

      // At scale 10 a cube pixel spans several screen pixels, which gives drawn() a solid patch to
      // sample. A failed load is reported but does not end the test.
      MdiCubeViewport *openCube(const std::string &name) {
        MdiCubeViewport *vp = open(OrvaTest::makeBsqCube(dir.file(name), 10, 10, 1, pixel));
        vp->setScale(10.0, 5.5, 5.5);
        EXPECT_TRUE(ShellTest::loaded(vp));
        return vp;
      }

      // Collects the button colours in enum order, the order of blackWhite and builtIn too, so
      // whole vectors can be compared.
      std::vector<QColor> shown() {
        std::vector<QColor> colors;
        for (int c = 0; c < SP::Classes; c++) colors.push_back(tool->shownColor(SP::Class(c)));
        return colors;
      }

      // Compares the texts after passing both through GuiTest::plain(), then emits the signals by
      // hand. The tool listens to released(), so this also works while the dialog is hidden, as
      // some tests need. A text without a button fails the test.
      void press(const QString &text) {
        for (QPushButton *b : tool->dialog()->findChildren<QPushButton *>()) {
          if (GuiTest::plain(b->text()) == GuiTest::plain(text)) {
            b->pressed();
            b->released();
            return;
          }
        }
        ADD_FAILURE() << text.toStdString();
      }

      //! Answers the next colour dialog with the colour, or cancels it for an invalid one.
      static std::function<void(QWidget *)> colorAnswer(QColor color, QColor *preset) {
        // The lambda runs later, while QColorDialog::getColor() blocks, so it copies the colour
        // but keeps a pointer to preset, which must outlive the answer.
        return [color, preset](QWidget *modal) {
          QColorDialog *dialog = qobject_cast<QColorDialog *>(modal);
          if (!dialog) {
            // Some other modal widget is closed so that the blocked call can return; preset then
            // keeps its old value.
            modal->close();
            return;
          }
          *preset = dialog->currentColor();
          if (!color.isValid()) {
            dialog->reject();
            return;
          }
          dialog->setCurrentColor(color);
          dialog->accept();
        };
      }

      //! The colour the viewport draws at a cube pixel.
      static QColor drawn(MdiCubeViewport *vp, int s, int l) {
        // Reads the rendered pixmap, so a check covers what the stretches produce and not just the
        // values set in them. Building the QColor from the raw pixel ignores alpha, which lets it
        // equal an opaque colour.
        int x, y;
        vp->cubeToViewport(s, l, x, y);
        return QColor(vp->pixmap().toImage().pixel(x, y));
      }

      SpecialPixelTool *tool = nullptr;
  };

  // Both lists follow the enum, not the dialog rows: index 4 is His, white here and magenta in
  // builtIn.
  const std::vector<QColor> blackWhite = {Qt::black, Qt::black, Qt::black, Qt::black,
                                          Qt::white, Qt::white, Qt::white, Qt::black};
  const std::vector<QColor> builtIn = {Qt::blue, Qt::cyan, Qt::yellow, Qt::black,
                                       Qt::magenta, Qt::green, Qt::white, Qt::black};
}

TEST_F(SpecialPixelToolTest, DialogActionAndDefaults) {
  EXPECT_EQ(tool->dialog()->windowTitle(), "Special Pixel Tool");
  EXPECT_FALSE(tool->dialog()->isVisible());
  QStringList labels;
  // Children are found in the order they were created, so the labels come in row order, with His
  // third, where the enum has Lrs.
  for (QLabel *l : tool->dialog()->findChildren<QLabel *>()) labels << l->text();
  EXPECT_EQ(labels, QStringList({"Null", "Low Instrument Saturation",
                                 "High Instrument Saturation", "Low Representation Saturation",
                                 "High Representation Saturation", "Low Display Saturation",
                                 "High Display Saturation", "Background"}));
  EXPECT_EQ(tool->button(SP::NullClass)->size(), QSize(25, 25));
  QStringList buttons;
  for (QPushButton *b : tool->dialog()->findChildren<QPushButton *>()) buttons << b->text();
  EXPECT_EQ(buttons, QStringList({"Default B&W", "Default Color", "Ok", "Apply", "Cancel"}));
  EXPECT_EQ(tool->action()->text(), "&Special Pixel Tool ...");
  EXPECT_EQ(tool->action()->toolTip(), "SpecialPixelTool");
  EXPECT_TRUE(tool->action()->shortcut().isEmpty());
  QMenu *menu = window->getMenu("&Options");
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(menu->actions().contains(tool->action()));
  EXPECT_TRUE(window->permanentToolBar()->actions().contains(tool->action()));

  // No viewport: disabled, and Apply changes and stores nothing.
  EXPECT_FALSE(tool->action()->isEnabled());
  EXPECT_FALSE(tool->colorMode());
  EXPECT_EQ(shown(), blackWhite);
  press("Default Color");
  EXPECT_TRUE(tool->colorMode());
  EXPECT_EQ(shown(), builtIn);
  // Colour mode is on at this point, so it is the lack of a viewport alone that keeps the file
  // from being written.
  press("Apply");
  EXPECT_FALSE(SettingsTest::exists(tool->settingsFileName().toStdString()));
  EXPECT_EQ(tool->settingsFileName().toStdString(),
            home.config("nav", "Special Pixel Tool"));
  press("Default B&W");
  EXPECT_FALSE(tool->colorMode());
  EXPECT_EQ(shown(), blackWhite);

  MdiCubeViewport *vp = openCube("a.cub");
  EXPECT_TRUE(tool->action()->isEnabled());
  tool->action()->trigger();
  EXPECT_TRUE(tool->dialog()->isVisible());
  press("Cancel");
  EXPECT_FALSE(tool->dialog()->isVisible());

  // Apply in black and white colours the viewport and writes no settings.
  press("Apply");
  // Black and white have equal channels, so the three stretches must agree: 0 for the low classes
  // and Null, 255 for the high ones.
  for (Stretch s : {vp->redStretch(), vp->greenStretch(), vp->blueStretch()}) {
    EXPECT_EQ(s.GetNull(), 0.0);
    EXPECT_EQ(s.GetLis(), 0.0);
    EXPECT_EQ(s.GetLrs(), 0.0);
    EXPECT_EQ(s.GetMinimum(), 0.0);
    EXPECT_EQ(s.GetHis(), 255.0);
    EXPECT_EQ(s.GetHrs(), 255.0);
    EXPECT_EQ(s.GetMaximum(), 255.0);
  }
  EXPECT_FALSE(SettingsTest::exists(tool->settingsFileName().toStdString()));
}

TEST_F(SpecialPixelToolTest, ChosenColoursReachEveryViewportAndSurviveARestart) {
  MdiCubeViewport *a = openCube("a.cub");
  MdiCubeViewport *b = openCube("b.cub");
  // Taken before the colours are applied, to show later that setting special outputs leaves the
  // number of pairs alone.
  int pairs = a->redStretch().Pairs();
  press("Default Color");
  QColor preset;
  {
    // The answer must be in place before the slot is called, because the slot blocks until the
    // picker closes. The braces end its life before the next one is set up.
    GuiTest::ModalAnswer answer(colorAnswer(Qt::red, &preset));
    tool->setNullColor();
  }
  // The Null button showed blue when the picker opened, yet the picker started at white.
  EXPECT_EQ(preset, QColor(Qt::white));
  {
    GuiTest::ModalAnswer answer(colorAnswer(QColor(10, 20, 30), &preset));
    tool->setBgColor();
  }
  EXPECT_EQ(tool->shownColor(SP::NullClass), QColor(Qt::red));
  EXPECT_TRUE(tool->colorMode());
  // The dialog has to be visible for the check after "Ok" to mean anything.
  tool->dialog()->show();
  press("Ok");
  EXPECT_FALSE(tool->dialog()->isVisible());

  for (MdiCubeViewport *vp : {a, b}) {
    // Red is (255, 0, 0), so only the red stretch gets 255 for Null.
    EXPECT_EQ(vp->redStretch().GetNull(), 255.0);
    EXPECT_EQ(vp->greenStretch().GetNull(), 0.0);
    EXPECT_EQ(vp->blueStretch().GetNull(), 0.0);
    EXPECT_EQ(vp->redStretch().GetHis(), 255.0);    // magenta
    EXPECT_EQ(vp->greenStretch().GetHis(), 0.0);
    EXPECT_EQ(vp->blueStretch().GetHis(), 255.0);
    EXPECT_EQ(vp->redStretch().Pairs(), pairs);
    EXPECT_EQ(vp->backgroundColor(), QColor(10, 20, 30));
    // The pixmap is read only after the viewport reports that it is loaded and pending events have
    // run, since the new colours might not be drawn before that.
    ASSERT_TRUE(ShellTest::loaded(vp));
    QCoreApplication::processEvents();
    // pixel() puts Null in column 2 and His in column 4, so these two points show the chosen red
    // and the built-in magenta.
    EXPECT_EQ(drawn(vp, 2, 5), QColor(Qt::red));
    EXPECT_EQ(drawn(vp, 4, 5), QColor(Qt::magenta));
    EXPECT_EQ(QColor(vp->pixmap().toImage().pixel(1, 1)), QColor(10, 20, 30));
  }
  GuiTest::screenshot(window.get(), "SpecialPixelTool_colours");
  tool->dialog()->show();
  GuiTest::screenshot(tool->dialog(), "SpecialPixelTool_dialog");

  std::map<std::string, std::string> keys =
    SettingsTest::keys(tool->settingsFileName().toStdString());
  // The whole set is written, including the classes whose colour the user did not change.
  for (const char *key : {"defaultNull", "defaultLis", "defaultLrs", "defaultLds", "defaultHis",
                          "defaultHrs", "defaultHds", "defaultBg"}) {
    EXPECT_EQ(keys.count(key), 1u) << key;
  }

  // A restart reads the stored colours; black and white still come first.
  SpecialPixelTool restarted(window.get());
  EXPECT_EQ(restarted.storedColor(SP::NullClass), QColor(Qt::red));
  EXPECT_EQ(restarted.storedColor(SP::BackgroundClass), QColor(10, 20, 30));
  // Lis was not picked: its cyan went into the file along with the user's choices.
  EXPECT_EQ(restarted.storedColor(SP::LisClass), QColor(Qt::cyan));
  EXPECT_EQ(restarted.shownColor(SP::NullClass), QColor(Qt::black));
  restarted.defaultColor();
  EXPECT_EQ(restarted.shownColor(SP::NullClass), QColor(Qt::red));
}

TEST_F(SpecialPixelToolTest, CancelledChoiceAndUserColoursInBlackAndWhite) {
  MdiCubeViewport *vp = openCube("a.cub");
  QColor preset;
  {
    // An invalid colour makes colorAnswer() reject the picker.
    GuiTest::ModalAnswer answer(colorAnswer(QColor(), &preset));
    tool->setHrsColor();
  }
  EXPECT_EQ(tool->shownColor(SP::HrsClass), QColor(Qt::white));
  {
    GuiTest::ModalAnswer answer(colorAnswer(Qt::yellow, &preset));
    tool->setHdsColor();
  }
  // Own choices do not switch the colour mode on: applied, but not stored.
  EXPECT_FALSE(tool->colorMode());
  tool->apply();
  // Yellow is (255, 255, 0). Red would be 255 for the former white as well, so it is the 0 in blue
  // that proves the choice arrived.
  EXPECT_EQ(vp->redStretch().GetMaximum(), 255.0);
  EXPECT_EQ(vp->blueStretch().GetMaximum(), 0.0);
  EXPECT_FALSE(SettingsTest::exists(tool->settingsFileName().toStdString()));
  // apply() copies the buttons into m_stored only in colour mode, so the built-in white is still
  // there.
  EXPECT_EQ(tool->storedColor(SP::HdsClass), QColor(Qt::white));
}

// Cancel, Escape and closing the window give back the colours and the colour
// mode that were shown when the dialog opened or last applied: a later Apply
// or Ok does not apply, nor store, a choice that the user cancelled.
TEST_F(SpecialPixelToolTest, LeavingWithoutApplyingGivesBackTheShownColours) {
  // Without a viewport apply() would return at once, and the checks after "Ok" would prove
  // nothing.
  MdiCubeViewport *vp = openCube("a.cub");
  struct Leave {
    const char *name;
    std::function<void()> leave;
  };
  const std::vector<Leave> ways = {
    {"Cancel", [this] { press("Cancel"); }},
    {"Escape", [this] { QTest::keyClick(tool->dialog(), Qt::Key_Escape); }},
    {"close", [this] { tool->dialog()->close(); }},
  };
  QColor preset;
  // Each pass has to end as it began, in black and white and without a settings file, because the
  // next one starts from that state.
  for (const Leave &way : ways) {
    SCOPED_TRACE(way.name);
    // Opening through the action sends the Show event on which eventFilter() takes the snapshot.
    tool->action()->trigger();
    ASSERT_TRUE(tool->dialog()->isVisible());
    press("Default Color");
    {
      GuiTest::ModalAnswer answer(colorAnswer(Qt::red, &preset));
      tool->button(SP::NullClass)->click();
    }
    EXPECT_EQ(tool->shownColor(SP::NullClass), QColor(Qt::red));
    way.leave();
    EXPECT_FALSE(tool->dialog()->isVisible());
    EXPECT_EQ(shown(), blackWhite);
    EXPECT_FALSE(tool->colorMode());

    tool->action()->trigger();
    press("Ok");
    // The cancelled red would have put 255 here. The mode was given back too, which is why the
    // file is still absent.
    EXPECT_EQ(vp->redStretch().GetNull(), 0.0);
    EXPECT_FALSE(SettingsTest::exists(tool->settingsFileName().toStdString()));
  }

  // After an Apply, leaving gives back what was applied, not what was opened.
  tool->action()->trigger();
  press("Default Color");
  // Moves the snapshot from the black and white of the opening to the built-in colours, with
  // colour mode on.
  press("Apply");
  {
    GuiTest::ModalAnswer answer(colorAnswer(Qt::green, &preset));
    tool->button(SP::HisClass)->click();
  }
  // Changes all the colours and the mode once more, so the Cancel has to undo both this and the
  // green chosen for His.
  press("Default B&W");
  press("Cancel");
  EXPECT_EQ(shown(), builtIn);
  EXPECT_TRUE(tool->colorMode());
  EXPECT_EQ(vp->greenStretch().GetHis(), 0.0);    // magenta, as applied
  // The green was never applied, so it did not reach the stored set.
  EXPECT_EQ(tool->storedColor(SP::HisClass), QColor(Qt::magenta));
}

TEST_F(SpecialPixelToolTest, SettingsValuesThatAreNotColours) {
  std::string file = tool->settingsFileName().toStdString();
  ::mkdir((home.path() + "/.Orva").c_str(), 0755);
  ::mkdir((home.path() + "/.Orva/nav").c_str(), 0755);
  // Written before the second tool exists, because the settings are read in the constructor; the
  // fixture's own tool has already read its values.
  OrvaTest::writeFile(file, "[General]\ndefaultNull=0\ndefaultLis=5\ndefaultHrs=\"#102030\"\n");
  SpecialPixelTool reread(window.get());
  // The text 0 counts as the number 0, so it is read as a colour and gives an invalid one. The 5
  // is non-zero and selects the built-in cyan, while "#102030" is no number and is parsed as a
  // colour.
  EXPECT_FALSE(reread.storedColor(SP::NullClass).isValid());
  EXPECT_EQ(reread.storedColor(SP::LisClass), QColor(Qt::cyan));
  EXPECT_EQ(reread.storedColor(SP::HrsClass), QColor(0x10, 0x20, 0x30));
  // defaultHis is not in the file, so the built-in magenta is used.
  EXPECT_EQ(reread.storedColor(SP::HisClass), QColor(Qt::magenta));
}
