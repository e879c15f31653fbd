// The cube attribute dialogs on their own: presets from attribute texts,
// answers from the choices, and the shared dialog's Ok and Cancel.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include "GuiInputAttribute.h"
#include "GuiOutputAttribute.h"
#include "GuiTestSupport.h"
#include "ProcessTestCubes.h"

using namespace Orva;

namespace Orva {
  // Both dialogs name this class as a friend, so the tests reach their private widgets through it;
  // it has to stand in namespace Orva to be the class they mean.
  class GuiTestAccess {
    public:
      static QLineEdit *bandEdit(GuiInputAttribute &d) { return d.p_bandEdit; }
      static QButtonGroup *bandGroup(GuiInputAttribute &d) { return d.p_bandGroup; }
      // The index i runs from 0 to 9 and is not checked; the array has to keep the order of the
      // enum below.
      static QRadioButton *choice(GuiOutputAttribute &d, int i) {
        QRadioButton *all[] = {d.p_propagate, d.p_unsignedByte, d.p_signedWord, d.p_real,
                               d.p_attached, d.p_detached, d.p_tiled, d.p_bsq, d.p_lsb, d.p_msb};
        return all[i];
      }
      static QLineEdit *minimum(GuiOutputAttribute &d) { return d.p_minimumEdit; }
      static QLineEdit *maximum(GuiOutputAttribute &d) { return d.p_maximumEdit; }
  };
}

namespace {
  using Access = Orva::GuiTestAccess;
  // The names are positions in the array of Access::choice, so cAttached is 4 and picks
  // p_attached; a new choice has to enter both at the same place.
  enum { cPropagate, cByte, cWord, cReal, cAttached, cDetached, cTiled, cBsq, cLsb, cMsb };

  class Dialogs : public ::testing::Test {
    protected:
      void SetUp() override {
        GuiTest::application();
        OrvaTest::attachedLabelsByDefault();
      }
  };

  //! The indices of the checked choices of the output dialog.
  std::vector<int> checked(GuiOutputAttribute &d) {
    // Filled by rising index, so an expected list matches only when its names stand in enum order:
    // {cByte, cAttached, cTiled, cLsb} is 1, 4, 6, 8.
    std::vector<int> on;
    for (int i = 0; i < 10; i++) {
      if (Access::choice(d, i)->isChecked()) on.push_back(i);
    }
    return on;
  }
}

TEST_F(Dialogs, InputPresetsAndAnswers) {
  GuiInputAttribute dialog(nullptr);
  QLineEdit *edit = Access::bandEdit(dialog);
  QButtonGroup *group = Access::bandGroup(dialog);
  // Id 0 is "All Bands" and id 1 "Band List"; the list field is open only under id 1.
  EXPECT_EQ(0, group->checkedId());
  EXPECT_FALSE(edit->isEnabled());

  struct Preset { std::string attribute; int choice; std::string list; };
  std::vector<Preset> const presets = {
    {"+1,3", 1, "1,3"}, {"in.cub+5-7", 1, "5,6,7"}, {"", 0, ""}, {"in.cub", 0, ""},
  };
  for (Preset const &p : presets) {
    // The leftover text shows that a preset replaces the field, also when it names no bands and
    // the field has to end up empty.
    edit->setText("stale");
    dialog.SetAttributes(p.attribute);
    EXPECT_EQ(p.choice, group->checkedId()) << p.attribute;
    EXPECT_EQ(p.list, edit->text().toStdString()) << p.attribute;
    EXPECT_EQ(p.choice == 1, edit->isEnabled()) << p.attribute;
  }

  struct Answer { int choice; std::string typed; std::string answer; };
  // Under all bands the typed list is ignored. Otherwise blanks and outer plus signs go and one
  // plus is put in front, so " 1, 3 " gives "+1,3"; an empty list gives an empty answer, and "x-y"
  // comes back unjudged.
  std::vector<Answer> const answers = {
    {0, "1,3", ""}, {1, "", ""}, {1, " 1, 3 ", "+1,3"}, {1, "+2+", "+2"}, {1, "x-y", "+x-y"},
  };
  for (Answer const &a : answers) {
    group->button(a.choice)->click();
    edit->setText(QString::fromStdString(a.typed));
    EXPECT_EQ(a.answer, dialog.GetAttributes()) << a.choice << " [" << a.typed << "]";
  }
}

TEST_F(Dialogs, OutputPresets) {
  GuiOutputAttribute dialog(nullptr);
  // Before a preset only the label format has a checked choice; pixel type, cube format and byte
  // order have none.
  EXPECT_EQ(std::vector<int>{cAttached}, checked(dialog));

  struct Preset {
    std::string attribute;
    std::vector<int> choices;
    bool rangeEnabled;
    std::string minimum, maximum;
  };
  // One dialog takes the presets in this order, so the expected fields depend on earlier rows:
  // "+real" still shows the 0 and 255 of the first row, and the last row shows the range of the
  // one above it. Six significant digits turn 1234567 into 1.23457e+06.
  std::vector<Preset> const presets = {
    {"+8bit+0:255", {cByte, cAttached, cTiled, cLsb}, true, "0", "255"},
    {"+real", {cReal, cAttached, cTiled, cLsb}, false, "0", "255"},
    // Without a range the fields keep what they showed.
    {"+16bit+bsq+msb+detached", {cWord, cDetached, cBsq, cMsb}, true, "0", "255"},
    {"+16bit+-5:5", {cWord, cAttached, cTiled, cLsb}, true, "-5", "5"},
    {"+8bit+0.125:1234567", {cByte, cAttached, cTiled, cLsb}, true, "0.125", "1.23457e+06"},
    {"", {cPropagate, cAttached, cTiled, cLsb}, false, "0.125", "1.23457e+06"},
  };
  for (Preset const &p : presets) {
    SCOPED_TRACE(p.attribute);
    dialog.SetAttributes(p.attribute);
    EXPECT_EQ(p.choices, checked(dialog));
    EXPECT_EQ(p.rangeEnabled, Access::minimum(dialog)->isEnabled());
    EXPECT_EQ(p.rangeEnabled, Access::maximum(dialog)->isEnabled());
    EXPECT_EQ(p.minimum, Access::minimum(dialog)->text().toStdString());
    EXPECT_EQ(p.maximum, Access::maximum(dialog)->text().toStdString());
  }

  dialog.SetPropagation(false);
  // A preset can check Propagate while it is disabled; switching propagation off only bars the
  // user from choosing it.
  dialog.SetAttributes("+propagate");
  EXPECT_TRUE(Access::choice(dialog, cPropagate)->isChecked());
  EXPECT_FALSE(Access::choice(dialog, cPropagate)->isEnabled());
  dialog.SetPropagation(true);
  EXPECT_TRUE(Access::choice(dialog, cPropagate)->isEnabled());
}

TEST_F(Dialogs, OutputAnswersAreWrittenForms) {
  GuiOutputAttribute dialog(nullptr);
  struct Answer { std::vector<int> choices; std::string minimum, maximum; std::string answer; };
  // Each row clicks one choice in each of the four groups, so no choice is left over from the row
  // before. A range needs an integer type and both fields filled: an empty minimum with 255 gives
  // none, nor do 1 and 2 under Propagate, which writes no pixel type either.
  std::vector<Answer> const answers = {
    {{cReal, cDetached, cBsq, cMsb}, "0", "255", "+Real+BandSequential+Msb+Detached"},
    {{cByte, cAttached, cTiled, cLsb}, "0", "255", "+UnsignedByte+0.0:255.0+Tile+Lsb+Attached"},
    {{cWord, cAttached, cTiled, cLsb}, "", "255", "+SignedWord+Tile+Lsb+Attached"},
    {{cByte, cAttached, cTiled, cLsb}, "", "", "+UnsignedByte+Tile+Lsb+Attached"},
    {{cPropagate, cAttached, cTiled, cMsb}, "1", "2", "+Tile+Msb+Attached"},
  };
  for (Answer const &a : answers) {
    for (int c : a.choices) Access::choice(dialog, c)->click();
    Access::minimum(dialog)->setText(QString::fromStdString(a.minimum));
    Access::maximum(dialog)->setText(QString::fromStdString(a.maximum));
    EXPECT_EQ(a.answer, dialog.GetAttributes());
  }

  // Unsigned byte with a range, then Real: the fields are disabled and the answer has no range.
  Access::choice(dialog, cByte)->click();
  Access::minimum(dialog)->setText("0");
  Access::maximum(dialog)->setText("255");
  EXPECT_TRUE(Access::minimum(dialog)->isEnabled());
  Access::choice(dialog, cReal)->click();
  EXPECT_FALSE(Access::minimum(dialog)->isEnabled());
  EXPECT_FALSE(Access::maximum(dialog)->isEnabled());
  // MSB is still checked from the last row of the table.
  EXPECT_EQ("+Real+Tile+Msb+Attached", dialog.GetAttributes());

  // The range fields take numbers only.
  Access::choice(dialog, cWord)->click();
  Access::minimum(dialog)->clear();
  // Typed keys pass through the validator, which drops the "a". Signed Word is chosen first
  // because a disabled field takes no keys.
  QTest::keyClicks(Access::minimum(dialog), "1a2");
  EXPECT_EQ("12", Access::minimum(dialog)->text().toStdString());
}

TEST_F(Dialogs, SharedDialogsOkAndCancel) {
  std::unique_ptr<QWidget> parent(new QWidget);
  std::string answer = "unchanged";

  // Set up before the call, since GetAttributes returns only after the modal dialog has closed.
  GuiTest::whenModal([](QWidget *modal) { GuiTest::click(modal, "Cancel"); });
  EXPECT_EQ(0, GuiInputAttribute::GetAttributes("+2", answer, "FROM", parent.get()));
  EXPECT_EQ("+2", answer);

  QWidget *first = nullptr;
  GuiTest::whenModal([&](QWidget *modal) {
    first = modal;
    EXPECT_EQ("FROM", modal->windowTitle().toStdString());
    GuiTest::click(modal, "Ok");
  });
  EXPECT_EQ(1, GuiInputAttribute::GetAttributes("+2,4", answer, "FROM", nullptr));
  EXPECT_EQ("+2,4", answer);
  // The second call passed no parent, yet the dialog still has the first one, as it was reused and
  // not built again.
  EXPECT_EQ(parent.get(), first->parentWidget());

  GuiTest::whenModal([](QWidget *modal) { GuiTest::click(modal, "Cancel"); });
  EXPECT_EQ(0, GuiOutputAttribute::GetAttributes("+8bit", answer, "TO", true, parent.get()));
  EXPECT_EQ("+8bit", answer);
  GuiTest::whenModal([](QWidget *modal) {
    EXPECT_EQ("TO2", modal->windowTitle().toStdString());
    GuiTest::click(modal, "Ok");
  });
  EXPECT_EQ(1, GuiOutputAttribute::GetAttributes("+8bit+bsq", answer, "TO2", true, nullptr));
  EXPECT_EQ("+UnsignedByte+BandSequential+Lsb+Attached", answer);

  // When the parent of the shared dialogs is gone, the next call makes them anew.
  parent.reset();
  QWidget *other = new QWidget;
  QWidget *second = nullptr;
  GuiTest::whenModal([&](QWidget *modal) {
    second = modal->parentWidget();
    GuiTest::click(modal, "Ok");
  });
  EXPECT_EQ(1, GuiInputAttribute::GetAttributes("", answer, "FROM", other));
  EXPECT_EQ("", answer);
  EXPECT_EQ(other, second);
  delete other;
}

// The shared output dialog keeps the range fields from one use to the next,
// but a use that is cancelled (its button, Escape, the window's close) gives
// back the range it opened with: the next Ok does not take a cancelled range.
TEST_F(Dialogs, CancelledOutputDialogLeavesNoRangeBehind) {
  std::unique_ptr<QWidget> parent(new QWidget);
  std::string answer;
  GuiTest::whenModal([](QWidget *modal) { GuiTest::click(modal, "Ok"); });
  // Leaves 0 and 255 in the range fields, the state that each cancelled use below has to return
  // to.
  EXPECT_EQ(1, GuiOutputAttribute::GetAttributes("+8bit+0:255", answer, "TO", true,
                                                 parent.get()));

  struct Leave {
    const char *name;
    std::function<void(QDialog *)> leave;
  };
  const std::vector<Leave> ways = {
    {"Cancel", [](QDialog *d) { GuiTest::click(d, "Cancel"); }},
    {"Escape", [](QDialog *d) { QTest::keyClick(d, Qt::Key_Escape); }},
    {"close", [](QDialog *d) { d->close(); }},
  };
  for (const Leave &way : ways) {
    SCOPED_TRACE(way.name);
    // Shows that the handler got as far as typing; an ASSERT inside the lambda leaves only the
    // lambda, not the test.
    bool typed = false;
    GuiTest::whenModal([&](QWidget *modal) {
      GuiOutputAttribute *dialog = qobject_cast<GuiOutputAttribute *>(modal);
      ASSERT_NE(dialog, nullptr);
      Access::minimum(*dialog)->setText("-5");
      Access::maximum(*dialog)->setText("5");
      typed = true;
      way.leave(dialog);
    });
    EXPECT_EQ(0, GuiOutputAttribute::GetAttributes("+16bit", answer, "TO", true, nullptr));
    EXPECT_TRUE(typed);
    EXPECT_EQ("+16bit", answer);

    GuiTest::whenModal([](QWidget *modal) { GuiTest::click(modal, "Ok"); });
    // The preset "+16bit" has no range, so the answer shows what the fields kept: 0 and 255, where
    // a leaked edit would give -5 and 5.
    EXPECT_EQ(1, GuiOutputAttribute::GetAttributes("+16bit", answer, "TO", true, nullptr));
    EXPECT_EQ("+SignedWord+0.0:255.0+Tile+Lsb+Attached", answer);
  }
}
