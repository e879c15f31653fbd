// The band spin box: keys taken from the BandBin keywords of one value per
// band, texts and values under each key, typing through the validation
// states, key changes by name and position with their errors, the state
// after a failing label, and the size hint over the widest band text.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include "BandSpinBox.h"
#include "GuiTestSupport.h"
#include "iException.h"
#include "OrvaTestSupport.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"

using namespace Orva;

namespace {

  //! The error text f raises, without a final line break.
  std::string errors(std::function<void()> const &f) {
    std::string text = OrvaTest::errorsOf(f);
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
  }

  //! A cube label of the band count, with the BandBin keywords given.
  Pvl label(const std::string &bands,
            std::vector<std::pair<std::string, std::vector<std::string> > > bandBin = {},
            bool withBandBin = true) {
    PvlGroup dimensions("Dimensions");
    dimensions.AddKeyword(PvlKeyword("Samples", "10"));
    dimensions.AddKeyword(PvlKeyword("Lines", "10"));
    dimensions.AddKeyword(PvlKeyword("Bands", bands));
    PvlObject core("Core");
    core.AddGroup(dimensions);
    PvlObject cube("OrvaCube");
    cube.AddObject(core);
    if (withBandBin) {
      PvlGroup group("Band_Bin");
      for (auto &k : bandBin) {
        PvlKeyword keyword(k.first);
        for (auto &v : k.second) keyword.AddValue(v, v == "0.5" ? "micrometers" : "");
        group.AddKeyword(keyword);
      }
      cube.AddGroup(group);
    }
    Pvl pvl;
    pvl.AddObject(cube);
    return pvl;
  }

  class BandSpinBoxTest : public ::testing::Test {
    protected:
      void SetUp() override {
        GuiTest::application();
        iException::Clear();
      }
      void TearDown() override { iException::Clear(); }

      //! Runs validate on the text.
      QValidator::State check(const QString &text) {
        QString input = text;
        int pos = 0;
        return box.validate(input, pos);
      }

      QApplication *app = GuiTest::application();  // before the widget below
      struct Open : BandSpinBox {
        using BandSpinBox::textFromValue;
        using BandSpinBox::validate;
        using BandSpinBox::valueFromText;
      } box;
  };
}


TEST_F(BandSpinBoxTest, ConstructedWithBandNumbersOnly) {
  EXPECT_EQ(box.value(), 1);
  EXPECT_EQ(box.minimum(), 1);
  EXPECT_EQ(box.maximum(), 1);
  EXPECT_EQ(box.text(), "1");
  EXPECT_TRUE(box.BandBinKeys().isEmpty());
  EXPECT_EQ(errors([&] { box.setKey(0); }), "**PROGRAMMER ERROR** Invalid key");
  EXPECT_NO_THROW(box.setKey(QString("BandNumber")));
}

TEST_F(BandSpinBoxTest, KeysOfOneValuePerBand) {
  Pvl pvl = label("3", {{"Center", {"0.5", "0.6", "0.7"}},
                        {"Width", {"1", "2"}},
                        {"FilterName", {"RED", "GREEN", "BLUE"}},
                        {"alpha", {"x", "y", "z"}},
                        {"Many", {"1", "2", "3", "4"}}});
  box.setBandBin(pvl, "Center");
  EXPECT_EQ(box.BandBinKeys(), QStringList({"BandNumber", "Center", "FilterName", "alpha"}));
  EXPECT_EQ(box.minimum(), 1);
  EXPECT_EQ(box.maximum(), 3);
  EXPECT_EQ(box.value(), 1);

  struct Shown {
    QString key;
    std::vector<const char *> texts;
  };
  std::vector<Shown> shown = {{"Center", {"0.5", "0.6", "0.7"}},
                              {"FilterName", {"RED", "GREEN", "BLUE"}},
                              {"BandNumber", {"1", "2", "3"}}};
  for (const Shown &s : shown) {
    SCOPED_TRACE(s.key.toStdString());
    box.setKey(s.key);
    for (int v = 1; v <= 3; v++) {
      EXPECT_EQ(box.textFromValue(v), s.texts[v - 1]);
      EXPECT_EQ(box.valueFromText(s.texts[v - 1]), v);
    }
    box.setValue(2);
    EXPECT_EQ(box.text(), s.texts[1]);
  }
  // Keys by position in the key list; the value is kept.
  box.setKey(2);
  EXPECT_EQ(box.text(), "GREEN");
  EXPECT_EQ(box.value(), 2);
  for (int bad : {-1, 4}) {
    EXPECT_EQ(errors([&] { box.setKey(bad); }), "**PROGRAMMER ERROR** Invalid key");
  }
  // Key names keep the label's spelling.
  EXPECT_EQ(errors([&] { box.setKey(QString("CENTER")); }),
            "**PROGRAMMER ERROR** Invalid key");
  EXPECT_EQ(box.text(), "GREEN");

  // Out of range and unknown texts are diagnostics, not errors.
  testing::internal::CaptureStdout();
  EXPECT_EQ(box.textFromValue(0), "Error");
  EXPECT_EQ(box.textFromValue(4), "Error");
  EXPECT_EQ(box.valueFromText("PURPLE"), -1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "BandSpinBox:  Bad index in textFromValue\n"
            "BandSpinBox:  Bad index in textFromValue\n"
            "BandSpinBox:  Bad text in valueFromText\n");
}

TEST_F(BandSpinBoxTest, TypingThroughTheValidator) {
  Pvl pvl = label("4", {{"Filter", {"Red", "Green", "Red", "Grey"}}});
  box.setBandBin(pvl, "Filter");
  struct Case {
    const char *input;
    QValidator::State state;
  };
  for (Case c : std::vector<Case>{{"", QValidator::Intermediate},
                                  {"G", QValidator::Intermediate},
                                  {"Gre", QValidator::Intermediate},
                                  {"Green", QValidator::Acceptable},
                                  {"Red", QValidator::Acceptable},
                                  {"red", QValidator::Invalid},
                                  {"Blue", QValidator::Invalid},
                                  {"Greens", QValidator::Invalid}}) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(check(c.input), c.state);
  }
  // The same text twice selects the lower band.
  EXPECT_EQ(box.valueFromText("Red"), 1);

  // Keys typed into the box.
  box.show();
  QLineEdit *edit = box.findChild<QLineEdit *>();
  ASSERT_NE(edit, nullptr);
  edit->selectAll();
  QTest::keyClicks(&box, "Grey");
  QTest::keyClick(&box, Qt::Key_Return);
  EXPECT_EQ(box.value(), 4);
  QTest::keyClick(&box, Qt::Key_Down);
  EXPECT_EQ(box.value(), 3);
  EXPECT_EQ(box.text(), "Red");

  // A band whose text is empty makes the empty input acceptable.
  Pvl blank = label("2", {{"Note", {"", "x"}}});
  box.setBandBin(blank, "Note");
  EXPECT_EQ(check(""), QValidator::Acceptable);
}

TEST_F(BandSpinBoxTest, LabelsWithoutBandBinAndFailures) {
  Pvl plain = label("5", {}, false);
  box.setBandBin(plain);
  EXPECT_EQ(box.BandBinKeys(), QStringList({"BandNumber"}));
  box.setValue(5);
  EXPECT_EQ(box.text(), "5");

  // Every connection from the box's own signals is dropped by a new label.
  int calls = 0;
  QObject::connect(&box, QOverload<int>::of(&QSpinBox::valueChanged), [&calls] { calls++; });
  box.setBandBin(plain);
  box.setValue(3);
  EXPECT_EQ(calls, 0);

  // A key the new label lacks: the map is new, the range and key list are old.
  Pvl three = label("3", {{"Center", {"1", "2", "3"}}});
  box.setBandBin(three, "Center");
  Pvl other = label("2", {{"Filter", {"A", "B"}}});
  EXPECT_EQ(errors([&] { box.setBandBin(other, "Center"); }),
            "**PROGRAMMER ERROR** Invalid key");
  EXPECT_EQ(box.BandBinKeys(), QStringList({"BandNumber", "Center"}));
  EXPECT_EQ(box.maximum(), 3);

  // A label without its dimensions: the lookup's error, then "Error" for every value.
  Pvl broken;
  broken.AddObject(PvlObject("OrvaCube"));
  EXPECT_NE(errors([&] { box.setBandBin(broken); }), "");
  testing::internal::CaptureStdout();
  EXPECT_EQ(box.textFromValue(1), "Error");
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "BandSpinBox:  Bad value for p_lastKey in textFromValue\n");
  Pvl notNumber = label("three");
  EXPECT_NE(errors([&] { box.setBandBin(notNumber); }), "");
  iException::Clear();
  box.setBandBin(three, "Center");
  EXPECT_EQ(box.text(), "1");
}

TEST_F(BandSpinBoxTest, SizeHintFitsTheWidestText) {
  QFontMetrics metrics(box.font());
  struct Case {
    const char *name;
    std::vector<std::string> texts;
    int widest;  // index of the widest text
  };
  std::vector<Case> cases = {{"middle widest", {"a", "a much wider text", "b"}, 1},
                             {"first widest", {"a much wider text", "a", "b"}, 0},
                             {"last widest", {"a", "b", "a much wider text"}, 2}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Pvl pvl = label("3", {{"Name", c.texts}});
    box.setBandBin(pvl, "Name");
    QSize base = box.QAbstractSpinBox::sizeHint();
    int first = metrics.horizontalAdvance(QString::fromStdString(c.texts.front()));
    int last = metrics.horizontalAdvance(QString::fromStdString(c.texts.back()));
    int widest = metrics.horizontalAdvance(QString::fromStdString(c.texts[c.widest]));
    EXPECT_EQ(box.sizeHint().width(), base.width() + widest - std::max(first, last) + 5);
    EXPECT_EQ(box.sizeHint().height(), base.height());
    if (c.widest != 1) {
      EXPECT_EQ(box.sizeHint().width(), base.width() + 5);
    }
  }
}
