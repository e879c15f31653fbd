// The parameter widgets built from small program descriptions: help texts,
// the factory's choice, values, modification, exclusions, enabling and
// helper buttons of every kind but the file kinds.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QWidget>

#include "GuiParameter.h"
#include "GuiParameterFactory.h"
#include "GuiTestSupport.h"
#include "iException.h"
#include "OrvaTestSupport.h"
#include "UserInterface.h"

using namespace Orva;

namespace Orva {
  //! Reaches the parts of a parameter widget that the window and the kinds use.
  class GuiTestAccess {
    public:
      // GuiParameter names this class as its friend, so these functions can hand out protected
      // members that the fixture itself could not read.
      static QLabel *label(GuiParameter &p) { return p.p_label; }
      static QList<QWidget *> widgets(GuiParameter &p) { return p.p_widgets; }
      static QMenu *helperMenu(GuiParameter &p) { return p.p_helperMenu; }
      // Lets a test ask for the helper button again after the widget has been built, which is how
      // the rule about second calls is checked.
      static QWidget *addHelpers(GuiParameter &p, QObject *parent) { return p.AddHelpers(parent); }
  };
}

namespace {
  using Access = Orva::GuiTestAccess;

  /**
   * Widgets of the parameters of one group "Group", built from the given
   * parameter elements into the grid of a box of the test's own.
   */
  class Widgets : public ::testing::Test {
    protected:
      // Qt needs its application object before the first QWidget is constructed, so this runs
      // ahead of anything model() builds.
      void SetUp() override {
        GuiTest::application();
        GuiTest::setDataArea();
      }

      // The order matters: the parameter widgets hold a pointer to a model they do not own, and
      // their labels and fields stand in the box. They go first, then the box with its grid, and
      // the model last.
      void TearDown() override {
        m_widgets.clear();
        m_box.reset();
        m_ui.reset();
      }

      // Builds a new model and an empty grid. The widgets and box of an earlier call are destroyed
      // first, because they still point to the old model, so references taken from widget() before
      // this call are no longer valid.
      UserInterface &model(std::string const &parameters) {
        m_widgets.clear();
        m_box.reset();
        std::string xml = dir.file("wtest.xml");
        OrvaTest::writeFile(xml,
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<application name=\"wtest\">\n"
            "<brief>Widget tests</brief><description>Widget tests</description>\n"
            "<category><item>Test</item></category>\n"
            "<history><change name=\"T\" date=\"2026-04-01\">First.</change></history>\n"
            "<groups><group name=\"Group\">\n" + parameters + "\n</group></groups>\n"
            "</application>\n");
        // The pointers in m_argv reach into these strings, so the list is complete before the
        // first address is taken and is not changed while the model lives.
        m_words = {"wtest", "-NOGUI"};
        m_argv.clear();
        for (std::string &w : m_words) m_argv.push_back(&w[0]);
        // By the convention of argv the list ends with a null pointer, which the count of 2 leaves
        // out.
        m_argv.push_back(nullptr);
        m_argc = 2;
        m_ui.reset(new UserInterface(xml, m_argc, m_argv.data()));
        m_box.reset(new QWidget);
        // The box becomes the grid's parent and owns it. m_grid is only a plain pointer, valid
        // until the next reset of m_box.
        m_grid = new QGridLayout(m_box.get());
        return *m_ui;
      }

      //! The widget of parameter p (built on first use).
      GuiParameter &widget(int p) {
        while (static_cast<int>(m_widgets.size()) <= p) m_widgets.emplace_back();
        // Slots are filled only when asked for: widget(2) as the first call makes three slots and
        // leaves 0 and 1 null. Growing the vector moves the owning pointers, not the widgets, so
        // references returned earlier stay valid. The group index is 0 because the description has
        // one group.
        if (!m_widgets[p]) m_widgets[p].reset(GuiParameterFactory::Create(m_grid, *m_ui, 0, p));
        return *m_widgets[p];
      }

      //! The one parameter of a description, as its widget.
      GuiParameter &only(std::string const &parameter) {
        // Replaces the whole model, so the widget returned by the previous call is gone. A test
        // has to finish with one widget, and with pointers to its parts, before asking for the
        // next.
        model(parameter);
        return widget(0);
      }

      // Gives null both when the index is past the end, since QList::value then returns a null
      // pointer, and when the widget there is of another class. Tests therefore assert the result
      // before using it.
      template <class W>
      W *part(GuiParameter &p, int index = 0) {
        return qobject_cast<W *>(Access::widgets(p).value(index));
      }

      QWidget &box() { return *m_box; }
      QGridLayout *grid() { return m_grid; }

      // The description is written to the same path in here on every call of model(). Being
      // declared before the model and the widgets, the directory object is destroyed after them.
      OrvaTest::TempDir dir;

    private:
      std::vector<std::string> m_words;
      std::vector<char *> m_argv;
      int m_argc = 0;
      std::unique_ptr<UserInterface> m_ui;
      // Members are destroyed in reverse order of declaration, so the parameter widgets go before
      // the box and the box before the model, the same order as in TearDown.
      std::unique_ptr<QWidget> m_box;
      QGridLayout *m_grid = nullptr;
      std::vector<std::unique_ptr<GuiParameter> > m_widgets;
  };

  // The rest is pasted in as raw XML without escaping, so it must be well formed. The brief is
  // made from the name: param("LINES", "integer") has the brief "The LINES", which the tests look
  // for in tool tips and check box texts.
  std::string param(std::string const &name, std::string const &type, std::string const &rest = "") {
    return "<parameter name=\"" + name + "\"><type>" + type + "</type><brief>The " + name +
           "</brief>" + rest + "</parameter>";
  }

  // A parameter without a default is made by leaving this element out, not by passing an empty
  // value.
  std::string def(std::string const &value) {
    return "<default><item>" + value + "</item></default>";
  }

  // The second list runs parallel to the first, with at most one exclusion for an option. It may
  // be shorter, and an empty entry means none: values NEAREST, LINEAR with exclusions "LINES", ""
  // give an exclusions element to NEAREST only.
  std::string list(std::vector<std::string> const &values,
                   std::vector<std::string> const &excluded = {}) {
    std::string text = "<list>";
    for (size_t i = 0; i < values.size(); i++) {
      text += "<option value=\"" + values[i] + "\"><brief>Option " + values[i] + "</brief>";
      // The index is tested first because the exclusions may be shorter than the values, as they
      // are by default.
      if (i < excluded.size() && !excluded[i].empty()) {
        text += "<exclusions><item>" + excluded[i] + "</item></exclusions>";
      }
      text += "</option>";
    }
    return text + "</list>";
  }

  // The helpers are numbered from 0, and the number appears in the name, function, brief and
  // description, so an expected text tells which helper it came from.
  std::string helpers(int count, bool icon) {
    std::string text = "<helpers>";
    for (int h = 0; h < count; h++) {
      std::string n = std::to_string(h);
      text += "<helper name=\"Help" + n + "\"><function>helper" + n + "</function>"
              "<brief>Brief " + n + "</brief><description>Does " + n + "</description>";
      // Only helper 0 can get an icon, as it is the one shown on the button itself.
      if (icon && h == 0) text += "<icon>$BASE/icons/guiRun.png</icon>";
      text += "</helper>";
    }
    return text + "</helpers>";
  }
}


// ------------------------------------------------------------ help texts

TEST_F(Widgets, HelpTextPieces) {
  // The full text is compared once so that the order of its pieces is held as well as their
  // wording. Without a default the text says None, and the internal default has a piece of its
  // own.
  GuiParameter &lines = only(param("LINES", "integer",
      "<internalDefault>All</internalDefault><minimum inclusive=\"YES\">0</minimum>"
      "<maximum inclusive=\"no\">100</maximum>"
      "<lessThan><item>FROM</item><item>TO</item><item>LINES</item></lessThan><odd/>"));
  EXPECT_EQ("<b>Parameter:</b> LINES<p><b>Type:</b> integer</p><p><b>Brief:</b> The LINES</p>"
            "<p><b>Default: </b>None</p><p><b>Internal Default: </b> All</p>"
            "<p><b>Greater Than Or Equal To: </b>0</p><p><b>Less Than: </b>100</p>"
            "<p><b>Less Than: </b>FROM, TO, LINES</p><p><b>Odd: </b>TRUE</p>",
            Access::label(lines)->whatsThis().toStdString());
  EXPECT_EQ("The LINES", Access::label(lines)->toolTip().toStdString());
  // Compare the combo box in ListDisplayTextAndExclusions, whose label is aligned to the top of
  // its row instead.
  EXPECT_EQ(Qt::AlignRight | Qt::AlignVCenter, Access::label(lines)->alignment());

  struct Case { std::string rest; std::string piece; };
  // The inclusive attribute is read as a yes or no word in either case, so "YES", "yes" and "T"
  // all give the "Or Equal To" wording. A maximum of 9 without the attribute counts as exclusive
  // and reads "Less Than: 9".
  std::vector<Case> const cases = {
    {def("5"), "<p><b>Default: </b>5</p>"},
    {"<minimum inclusive=\"no\">0</minimum>", "<p><b>Greater Than: </b>0</p>"},
    {"<minimum inclusive=\"yes\">0</minimum>", "<p><b>Greater Than Or Equal To: </b>0</p>"},
    {"<maximum inclusive=\"T\">9</maximum>", "<p><b>Less Than Or Equal To: </b>9</p>"},
    {"<maximum>9</maximum>", "<p><b>Less Than: </b>9</p>"},
    {"<lessThanOrEqual><item>A</item></lessThanOrEqual>", "<p><b>Less Than Or Equal: </b>A</p>"},
    {"<notEqual><item>A</item><item>B</item></notEqual>", "<p><b>Not Equal: </b>A, B</p>"},
    {"<greaterThan><item>A</item></greaterThan>", "<p><b>Greater Than: </b>A</p>"},
    {"<greaterThanOrEqual><item>A</item></greaterThanOrEqual>",
     "<p><b>Greater Than Or Equal: </b>A</p>"},
    {"<inclusions><item>A</item></inclusions>", "<p><b>Inclusions: </b>A</p>"},
    {"<exclusions><item>A</item><item>B</item></exclusions>", "<p><b>Exclusions: </b>A, B</p>"},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.rest);
    GuiParameter &p = only(param("N", "integer", c.rest));
    std::string help = Access::label(p)->whatsThis().toStdString();
    EXPECT_NE(std::string::npos, help.find(c.piece)) << help;
    // None of these cases has an internal default, so its heading must be missing altogether and
    // not stand there with nothing after it.
    EXPECT_EQ(std::string::npos, help.find("Internal Default")) << help;
  }

  GuiParameter &out = only(param("TO", "cube", "<fileMode>output</fileMode><pixelType>real</pixelType>"));
  EXPECT_NE(std::string::npos,
            Access::label(out)->whatsThis().toStdString().find("<p><b>Pixel Type: </b> real</p>"));
}


// ------------------------------------------------------------ factory

TEST_F(Widgets, FactoryChoosesTheKind) {
  struct Case { std::string type; std::string rest; GuiParameter::ParameterType kind; };
  // A list of options outweighs the type: integer, boolean and string parameters become a
  // ListWidget as soon as they have one. Only the type combo gives a ComboWidget.
  std::vector<Case> const cases = {
    {"cube", "<fileMode>input</fileMode>", GuiParameter::CubeWidget},
    {"filename", "", GuiParameter::FilenameWidget},
    {"string", "", GuiParameter::StringWidget},
    {"integer", "", GuiParameter::IntegerWidget},
    {"double", "", GuiParameter::DoubleWidget},
    {"boolean", "", GuiParameter::BooleanWidget},
    {"combo", list({"A", "B"}), GuiParameter::ComboWidget},
    {"integer", list({"1", "2"}), GuiParameter::ListWidget},
    {"boolean", list({"YES", "NO"}), GuiParameter::ListWidget},
    {"string", list({"A", "B"}), GuiParameter::ListWidget},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.type + " " + c.rest);
    GuiParameter &p = only(param("P", c.type, c.rest));
    EXPECT_EQ(c.kind, p.Type());
    EXPECT_EQ("P", p.Name());
  }

  // A combo without options is refused just like an unknown type, and type names are case
  // sensitive, so "Integer" fails. The model is built outside the checked call, which shows that
  // the error comes from the factory and not from reading the description.
  for (std::string type : {"combo", "Integer", "text"}) {
    UserInterface &ui = model(param("P", type));
    OrvaTest::expectError([&] { GuiParameterFactory::Create(grid(), ui, 0, 0); },
                          iException::ProgrammerError,
                          "Invalid parameter type in XML [" + type + "]");
  }
}


// ------------------------------------------------------------ values

TEST_F(Widgets, TextKindsShowAndGiveTheirText) {
  struct Case {
    std::string type, rest, set, value;
    bool modified;
  };
  // Modification is a comparison of texts, not of numbers or paths: "05" differs from a default of
  // 5, "1" from 1.0 and "./a.txt" from a.txt. Case and blanks count too. Without a default the
  // internal default is compared instead, so "None" is unmodified while an emptied field is
  // modified.
  std::vector<Case> const cases = {
    {"string", def("abc"), "abc", "abc", false},
    {"string", def("abc"), "ABC", "ABC", true},
    {"string", def("abc"), "  a  b ", "  a  b ", true},
    {"string", "<internalDefault>None</internalDefault>", "None", "None", false},
    {"string", "<internalDefault>None</internalDefault>", "", "", true},
    {"string", "", "", "", false},
    {"string", "", "x", "x", true},
    {"integer", def("5"), "5", "5", false},
    {"integer", def("5"), "05", "05", true},
    {"double", def("1.0"), "1", "1", true},
    {"double", "", "1e3", "1e3", true},
    {"filename", "<internalDefault>None</internalDefault>", "None", "None", false},
    {"filename", def("a.txt"), "./a.txt", "./a.txt", true},
    {"cube", "<fileMode>input</fileMode>", "a.cub+2", "a.cub+2", true},
    {"cube", "<fileMode>output</fileMode>" + def("out.cub"), "out.cub", "out.cub", false},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.type + " " + c.rest + " [" + c.set + "]");
    GuiParameter &p = only(param("P", c.type, c.rest));
    QSignalSpy changed(&p, SIGNAL(ValueChanged()));
    p.Set(c.set);
    EXPECT_EQ(c.value, p.Value());
    EXPECT_EQ(c.modified, p.IsModified());
    // A new widget's field is empty until Set or Update fills it. Setting an empty text therefore
    // changes nothing and sends no signal, while setting "abc" sends one even where it equals the
    // default.
    EXPECT_EQ(c.set.empty() ? 0 : 1, changed.count());
    EXPECT_TRUE(p.Exclusions().empty());
  }
}

TEST_F(Widgets, UpdateShowsEnteredDefaultOrInternalDefault) {
  UserInterface &ui = model(param("A", "string", def("d")) +
                            param("B", "string", "<internalDefault>Auto</internalDefault>") +
                            param("C", "string") + param("D", "string", def("d")));
  // Entered before any widget exists. The parameter gets two values, but a text field shows only
  // the first.
  ui.PutAsString("D", std::vector<std::string>{"first", "second"});
  // An entered value goes before the default, and the default before the internal default: D shows
  // "first" although its default is "d", B falls back to "Auto", and C, which has none of them, is
  // emptied.
  std::vector<std::string> const shown = {"d", "Auto", "", "first"};
  for (int p = 0; p < 4; p++) {
    // The junk text makes sure that Update really writes the field; without it C would pass by
    // having been empty all along.
    widget(p).Set("junk");
    widget(p).Update();
    EXPECT_EQ(shown[p], widget(p).Value()) << p;
  }
  // Going back to the default changes what is shown but not the value held by the model, which is
  // why SetToCurrent can bring "first" back.
  widget(3).SetToDefault();
  EXPECT_EQ("d", widget(3).Value());
  widget(3).SetToCurrent();
  EXPECT_EQ("first", widget(3).Value());
}

TEST_F(Widgets, ValidatorsFilterTyping) {
  model(param("I", "integer") + param("D", "double"));
  QLineEdit *integer = part<QLineEdit>(widget(0));
  QLineEdit *floating = part<QLineEdit>(widget(1));
  ASSERT_TRUE(integer && floating);
  // The keys arrive one by one, as a validator judges typing. The letter is dropped and the digits
  // around it stay, leaving 123.
  QTest::keyClicks(integer, "12a3");
  EXPECT_EQ("123", widget(0).Value());
  // After the second key the field holds "1e", which is not yet a number. The validator has to let
  // it stand as unfinished input, or the exponent could not be typed.
  QTest::keyClicks(floating, "1e3");
  EXPECT_EQ("1e3", widget(1).Value());
}

TEST_F(Widgets, BooleanValuesAndModification) {
  struct Case { std::string def; std::string set; std::string value; bool modified; };
  // Many spellings come down to YES or NO, in the default as well as in the value set, and
  // modification compares the outcomes: with a default of "1", setting "true" gives YES and is
  // unmodified. An empty value and a missing default both count as NO.
  std::vector<Case> const cases = {
    {"false", "NO", "NO", false}, {"false", "yes", "YES", true},
    {"", "n", "NO", false}, {"", "T", "YES", true},
    {"on", "YES", "YES", false}, {"ON", "no", "NO", true},
    {"1", "true", "YES", false}, {"0", "", "NO", false},
    {"yes", "Y", "YES", false}, {"No", "F", "NO", false},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.def + " " + c.set);
    GuiParameter &p = only(param("B", "boolean", c.def.empty() ? "" : def(c.def)));
    p.Set(c.set);
    EXPECT_EQ(c.value, p.Value());
    EXPECT_EQ(c.modified, p.IsModified());
  }

  GuiParameter &b = only(param("B", "boolean", def("NO")));
  QCheckBox *box = part<QCheckBox>(b);
  ASSERT_TRUE(box);
  EXPECT_EQ("The B", box->text().toStdString());
  QSignalSpy changed(&b, SIGNAL(ValueChanged()));
  b.Set("t");
  EXPECT_TRUE(box->isChecked());
  // Two signals come from one Set that also changes the box. The next Set leaves the box checked
  // and adds just one.
  EXPECT_EQ(2, changed.count());
  b.Set("yes");
  EXPECT_EQ(3, changed.count());
  OrvaTest::expectError([&] { b.Set("maybe"); }, iException::ProgrammerError,
                        "Invalid boolean value [MAYBE].");
  // A refused value leaves the box as it was. The error message quotes the value in capitals.
  EXPECT_TRUE(box->isChecked());
  b.Set("");
  EXPECT_FALSE(box->isChecked());
}

TEST_F(Widgets, BooleanExcludesItsExclusionsOrItsInclusions) {
  GuiParameter &b = only(param("B", "boolean", def("NO") +
      "<exclusions><item>X1</item><item>X2</item></exclusions><inclusions><item>I1</item></inclusions>"));
  // A checked box gives its exclusions as the parameters to exclude and an unchecked one its
  // inclusions, so the result follows the current state and has to be asked for again after a
  // change.
  b.Set("YES");
  EXPECT_EQ((std::vector<std::string>{"X1", "X2"}), b.Exclusions());
  b.Set("NO");
  EXPECT_EQ((std::vector<std::string>{"I1"}), b.Exclusions());
  GuiParameter &plain = only(param("B", "boolean"));
  plain.Set("YES");
  EXPECT_TRUE(plain.Exclusions().empty());
  plain.Set("NO");
  EXPECT_TRUE(plain.Exclusions().empty());
}


// ------------------------------------------------------------ lists

TEST_F(Widgets, ListOptionsChosenByValueOrBeginning) {
  struct Case { std::vector<std::string> options; std::string set; std::string value; };
  // An exact match, ignoring case, goes before a match of the beginning: "cubic" finds CUBIC
  // although CUBICSPLINE begins with it too. If only beginnings match, the last such option is
  // taken, so "cub" gives CUBICSPLINE. An empty text begins every option and gives the last one.
  // With "x" nothing matches and the value is still the first option.
  std::vector<Case> const cases = {
    {{"NEAREST", "BILINEAR", "CUBIC"}, "cubic", "CUBIC"},
    {{"NEAREST", "BILINEAR", "CUBIC"}, "bi", "BILINEAR"},
    {{"NEAREST", "BILINEAR", "CUBIC"}, "x", "NEAREST"},
    {{"NEAREST", "BILINEAR", "CUBIC"}, "", "CUBIC"},
    {{"CUBIC", "CUBICSPLINE"}, "cubic", "CUBIC"},
    {{"CUBIC", "CUBICSPLINE"}, "cub", "CUBICSPLINE"},
  };
  for (std::string type : {"combo", "string"}) {
    for (Case const &c : cases) {
      SCOPED_TRACE(type + " [" + c.set + "] of " + c.options.front());
      GuiParameter &p = only(param("M", type, def(c.options.front()) + list(c.options)));
      // Puts the default in place before the spy is attached, so that signals from this step are
      // not counted below.
      p.Update();
      EXPECT_EQ(c.options.front(), p.Value());
      QSignalSpy changed(&p, SIGNAL(ValueChanged()));
      p.Set(c.set);
      EXPECT_EQ(c.value, p.Value());
      // One signal is expected for every case, even for "x", after which the value is the same as
      // before.
      EXPECT_EQ(1, changed.count());
    }
  }
}

TEST_F(Widgets, ListWithoutDefaultShowsItsLastOption) {
  // With neither a value nor a default there is only an empty text to look up, and that picks the
  // last option, as in the test above. The widget then differs from its missing default and
  // reports itself modified.
  for (std::string type : {"combo", "string"}) {
    GuiParameter &p = only(param("M", type, list({"A", "B", "C"})));
    p.Update();
    EXPECT_EQ("C", p.Value()) << type;
    EXPECT_TRUE(p.IsModified()) << type;
  }
}

TEST_F(Widgets, ListDisplayTextAndExclusions) {
  std::string options = list({"NEAREST", "LINEAR"}, {"LINES", ""});
  // Changes the first option's brief so that it no longer repeats the value; 14 is the length of
  // "Option NEAREST". The displayed text must be the brief followed by the value in brackets.
  options.replace(options.find("Option NEAREST"), 14, "Nearest neighbour");

  GuiParameter &combo = only(param("M", "combo", def("LINEAR") + options));
  QComboBox *box = part<QComboBox>(combo);
  ASSERT_TRUE(box);
  EXPECT_EQ("Nearest neighbour (NEAREST)", box->itemText(0).toStdString());
  EXPECT_EQ("Option LINEAR (LINEAR)", box->itemText(1).toStdString());
  EXPECT_EQ(Qt::AlignRight | Qt::AlignTop, Access::label(combo)->alignment());
  combo.Set("LINEAR");
  EXPECT_TRUE(combo.Exclusions().empty());
  combo.Set("NEAREST");
  EXPECT_EQ(std::vector<std::string>{"LINES"}, combo.Exclusions());

  GuiParameter &radio = only(param("M", "string", options));
  QRadioButton *first = part<QRadioButton>(radio);
  ASSERT_TRUE(first);
  EXPECT_EQ("Nearest neighbour (NEAREST)", first->text().toStdString());
  // Before Update or Set no radio button is chosen. The value is then empty and there is no option
  // whose exclusions could apply.
  EXPECT_EQ("", radio.Value());
  EXPECT_TRUE(radio.Exclusions().empty());
  QSignalSpy changed(&radio, SIGNAL(ValueChanged()));
  first->click();
  EXPECT_EQ(1, changed.count());
  EXPECT_EQ("NEAREST", radio.Value());
  EXPECT_EQ(std::vector<std::string>{"LINES"}, radio.Exclusions());
}


// ------------------------------------------------------------ enabling

TEST_F(Widgets, DisablingGreysAndHides) {
  // The three rows differ in how they can be disabled: a text field with one helper, a combo box,
  // and a radio list with a helper menu.
  model(param("S", "string", helpers(1, false)) + param("C", "combo", list({"A", "B"}) + helpers(1, false)) +
        param("R", "string", list({"A", "B"}) + helpers(2, false)));
  GuiParameter &text = widget(0);
  GuiParameter &combo = widget(1);
  GuiParameter &radio = widget(2);
  // The box is shown so that the layout places the widgets; the comparison of their positions
  // further down depends on it.
  box().show();

  QList<QWidget *> textParts = Access::widgets(text);
  ASSERT_EQ(2, textParts.size());  // the field and the helper button
  text.SetEnabled(false, true);
  EXPECT_FALSE(text.IsEnabled());
  // The label is not part of the remembered widgets, so it is added here to check that it follows
  // the same state.
  for (QWidget *w : QList<QWidget *>{Access::label(text)} + textParts) {
    EXPECT_FALSE(w->isEnabled());
    EXPECT_TRUE(w->isHidden());
  }
  text.Set("x");
  // A disabled parameter counts as unmodified whatever its field holds. The text "x" is kept
  // meanwhile and makes the parameter modified again once it is enabled.
  EXPECT_FALSE(text.IsModified());
  text.SetEnabled(true, false);
  for (QWidget *w : QList<QWidget *>{Access::label(text)} + textParts) {
    EXPECT_TRUE(w->isEnabled());
    EXPECT_FALSE(w->isHidden());
  }
  EXPECT_TRUE(text.IsModified());

  // A combo box never shows a helper button and is only greyed.
  ASSERT_EQ(1, Access::widgets(combo).size());
  combo.SetEnabled(false, true);
  EXPECT_FALSE(Access::label(combo)->isEnabled());
  EXPECT_FALSE(Access::widgets(combo)[0]->isEnabled());
  EXPECT_FALSE(Access::label(combo)->isHidden());
  EXPECT_FALSE(Access::widgets(combo)[0]->isHidden());

  // The radio list's helper button with its menu stands on the first option's line.
  QList<QWidget *> radioParts = Access::widgets(radio);
  // Two options and one helper button, which is remembered straight after the first option and so
  // has index 1.
  ASSERT_EQ(3, radioParts.size());
  EXPECT_TRUE(qobject_cast<QRadioButton *>(radioParts[0]));
  QToolButton *helper = qobject_cast<QToolButton *>(radioParts[1]);
  ASSERT_TRUE(helper);
  EXPECT_EQ(QToolButton::MenuButtonPopup, helper->popupMode());
  EXPECT_EQ(radioParts[0]->geometry().center().y(), helper->geometry().center().y());
  // Without the hide flag the widgets are only greyed and keep their place in the window.
  radio.SetEnabled(false, false);
  for (QWidget *w : QList<QWidget *>{Access::label(radio)} + radioParts) {
    EXPECT_FALSE(w->isEnabled());
    EXPECT_FALSE(w->isHidden());
  }
  GuiTest::screenshot(&box(), "parameter-widgets-disabled");
}


// ------------------------------------------------------------ helpers

TEST_F(Widgets, OneHelperButton) {
  GuiParameter &plain = only(param("S", "string", helpers(1, false)));
  // On a text parameter the helper button is remembered before the text field, hence index 0.
  QToolButton *button = part<QToolButton>(plain, 0);
  ASSERT_TRUE(button);
  EXPECT_EQ("Help0", button->text().toStdString());
  // The width is that of the name with one blank on either side, and it is also the upper limit,
  // so the layout cannot stretch the button.
  EXPECT_EQ(button->fontMetrics().horizontalAdvance(" Help0 "), button->width());
  EXPECT_EQ(button->fontMetrics().horizontalAdvance(" Help0 "), button->maximumWidth());
  ASSERT_TRUE(button->defaultAction());
  EXPECT_EQ("Brief 0", button->defaultAction()->toolTip().toStdString());
  EXPECT_EQ("<p><b>Function:</b> Does 0</p>", button->defaultAction()->whatsThis().toStdString());

  QSignalSpy triggered(&plain, SIGNAL(HelperTrigger(const QString &)));
  button->click();
  button->defaultAction()->trigger();
  // Clicking the button and triggering its default action lead to the same signal, once each. The
  // signal carries the function name "helper0", not the displayed name "Help0".
  ASSERT_EQ(2, triggered.count());
  EXPECT_EQ("helper0", triggered.at(1).at(0).toString().toStdString());

  // With one helper a second call builds another button and raises nothing.
  QWidget *second = Access::addHelpers(plain, &box());
  EXPECT_NE(button, second);
  // A deleted widget leaves its parent's list of children, so the box will not delete it a second
  // time.
  delete second;

  GuiParameter &icon = only(param("S", "string", helpers(1, true)));
  QToolButton *iconButton = part<QToolButton>(icon, 0);
  ASSERT_TRUE(iconButton);
  // An icon takes the place of the name on the button.
  EXPECT_EQ("", iconButton->text().toStdString());
  EXPECT_EQ(QSize(22, 22), iconButton->iconSize());
  EXPECT_FALSE(iconButton->icon().isNull());
}

TEST_F(Widgets, SeveralHelpersShareAMenu) {
  GuiParameter &p = only(param("S", "string", helpers(3, false)));
  QToolButton *button = part<QToolButton>(p, 0);
  ASSERT_TRUE(button);
  // The menu exists only when there are several helpers; with one helper this pointer is null.
  QMenu *menu = Access::helperMenu(p);
  ASSERT_TRUE(menu);
  EXPECT_EQ(menu, button->menu());
  EXPECT_EQ(QToolButton::MenuButtonPopup, button->popupMode());
  // With a menu the name gets two blanks on either side instead of one.
  EXPECT_EQ(button->fontMetrics().horizontalAdvance("  Help0  "), button->width());
  EXPECT_EQ("<p><b>Function:</b> Does 0</p><p><b>Hint: </b> Click on the arrow to see more "
            "helper functions</p>", button->whatsThis().toStdString());
  // The first helper is in the menu too, although the button already runs it.
  ASSERT_EQ(3, menu->actions().size());
  QStringList briefs;
  for (QAction *a : menu->actions()) briefs << a->text();
  EXPECT_EQ((QStringList{"Brief 0", "Brief 1", "Brief 2"}), briefs);

  QSignalSpy triggered(&p, SIGNAL(HelperTrigger(const QString &)));
  // The button's own face runs helper 0, and the others are reached through the menu, so the two
  // triggers must give helper0 and then helper2.
  button->click();
  menu->actions()[2]->trigger();
  ASSERT_EQ(2, triggered.count());
  EXPECT_EQ("helper0", triggered.at(0).at(0).toString().toStdString());
  EXPECT_EQ("helper2", triggered.at(1).at(0).toString().toStdString());

  // Here a second call is an error, unlike with a single helper, because the widget already has
  // its menu.
  OrvaTest::expectError([&] { Access::addHelpers(p, &box()); }, iException::ProgrammerError,
                        "Can not call GuiParameter::AddHelpers twice");
}


// ------------------------------------------------------------ file choosers

TEST_F(Widgets, FileChooserStartsAtTheDefaultPathOrTheFile) {
  ::mkdir(dir.file("start").c_str(), 0755);
  ::mkdir(dir.file("other").c_str(), 0755);
  OrvaTest::writeFile(dir.file("other/a.txt"), "a\n");
  ::setenv("ORVA_TEST_START", dir.file("start").c_str(), 1);
  // The default path names an environment variable, which has to be set by the time the path is
  // expanded; the chooser is expected in the directory it stands for.
  model(param("F", "filename", "<fileMode>input</fileMode><internalDefault>Auto</internalDefault>"
                               "<defaultPath>$ORVA_TEST_START</defaultPath>"));
  GuiParameter &file = widget(0);
  // File parameters remember the text field first and the file button second.
  QToolButton *button = part<QToolButton>(file, 1);
  ASSERT_TRUE(button && button->defaultAction());
  EXPECT_EQ("Select file", button->toolTip().toStdString());
  EXPECT_EQ(QSize(22, 22), button->iconSize());
  EXPECT_FALSE(button->icon().isNull());

  struct Case { std::string text; std::string directory; };
  // An empty field and the internal default "Auto" name no file, so the chooser starts at the
  // default path. A file name makes it start in that file's directory.
  std::vector<Case> const cases = {
    {"", dir.file("start")}, {"Auto", dir.file("start")}, {dir.file("other/a.txt"), dir.file("other")},
  };
  for (Case const &c : cases) {
    file.Set(c.text);
    GuiTest::Chooser seen;
    // The answer has to be prepared before the trigger, since the chooser opens during that call.
    // What the chooser showed is recorded in seen for the checks below.
    GuiTest::answerChooser("", &seen);
    button->defaultAction()->trigger();
    ASSERT_TRUE(seen.opened) << c.text;
    EXPECT_EQ(c.directory, seen.directory.toStdString()) << c.text;
    EXPECT_EQ(QStringList{"Any(*)"}, seen.filters) << c.text;
    EXPECT_EQ(QFileDialog::AcceptOpen, seen.mode);
    // The chooser has returned no file, so the field must still hold the text it had before.
    EXPECT_EQ(c.text, std::string(file.Value())) << c.text;
  }
  ::unsetenv("ORVA_TEST_START");
}

TEST_F(Widgets, FileNamesBeyondAsciiAreTheirBytes) {
  // A name shown in the field is the name given, and a name chosen in the
  // file chooser reaches the program as the bytes of the file's name.
  std::string const name = "caf\xc3\xa9 \xe5\x9c\xb0.cub";
  OrvaTest::writeFile(dir.file(name), "x\n");
  model(param("F", "filename", "<fileMode>input</fileMode>") +
        param("C", "cube", "<fileMode>input</fileMode>"));
  // Both file kinds go through the same steps, first from a set name to the field and back, then
  // from the chooser to the value.
  for (int i = 0; i < 2; i++) {
    GuiParameter &file = widget(i);
    file.Set(dir.file(name));
    EXPECT_EQ(dir.file(name), std::string(file.Value()));
    QLineEdit *field = part<QLineEdit>(file, 0);
    ASSERT_TRUE(field);
    // The field holds characters and Value gives bytes: the pair c3 a9 is one character here but
    // two bytes in the value. Both directions have to use UTF-8, or the program would look for a
    // file of another name.
    EXPECT_EQ(QString::fromUtf8(dir.file(name).c_str()), field->text());

    // Clears the name set above, so that the value checked at the end can only have come from the
    // chooser.
    file.Set("");
    GuiTest::answerChooser(dir.file(name));
    part<QToolButton>(file, 1)->defaultAction()->trigger();
    EXPECT_EQ(dir.file(name), std::string(file.Value()));
  }
}
