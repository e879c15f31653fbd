#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Histogram.h"
#include "iException.h"
#include "iString.h"
#include "OrvaTestSupport.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
#include "SpecialPixel.h"
#include "Stretch.h"

using namespace Orva;

namespace {

  std::vector<std::pair<double, double> > pairsOf(Stretch const &s) {
    std::vector<std::pair<double, double> > pairs;
    for (int i = 0; i < s.Pairs(); i++) pairs.push_back(std::make_pair(s.Input(i), s.Output(i)));
    return pairs;
  }

  typedef std::vector<std::pair<double, double> > Pairs;
}


TEST(Stretch, DefaultPassesEverythingThrough) {
  Stretch s;
  EXPECT_EQ(0, s.Pairs());
  EXPECT_EQ(Null, s.Map(Null));
  EXPECT_EQ(Lis, s.Map(Lis));
  EXPECT_EQ(Lrs, s.Map(Lrs));
  EXPECT_EQ(His, s.Map(His));
  EXPECT_EQ(Hrs, s.Map(Hrs));
  EXPECT_EQ(5.0, s.Map(5.0));
  EXPECT_EQ(-1e300, s.Map(-1e300));
  EXPECT_EQ(Lrs, s.Map(NAN));  // not a number counts as special
  EXPECT_EQ(Lrs, s.Map(-INFINITY));

  EXPECT_EQ(Null, s.GetNull());
  EXPECT_EQ(Lis, s.GetLis());
  EXPECT_EQ(Lrs, s.GetLrs());
  EXPECT_EQ(His, s.GetHis());
  EXPECT_EQ(Hrs, s.GetHrs());
  EXPECT_EQ(Lrs, s.GetMinimum());
  EXPECT_EQ(Hrs, s.GetMaximum());
}


TEST(Stretch, TwoPairs) {
  Stretch s;
  s.AddPair(0.0, 0.0);
  s.AddPair(100.0, 255.0);
  EXPECT_DOUBLE_EQ(127.5, s.Map(50.0));
  EXPECT_EQ(0.0, s.Map(0.0));
  EXPECT_EQ(255.0, s.Map(100.0));
  EXPECT_NEAR(2.55, s.Map(1.0), 1e-12);
  EXPECT_EQ(Lrs, s.Map(-1.0));
  EXPECT_EQ(Hrs, s.Map(101.0));

  // The below and above outputs are Lrs and Hrs, so they follow whatever the
  // Lrs and Hrs outputs are set to.
  s.SetLrs(0.0);
  s.SetHrs(255.0);
  EXPECT_EQ(0.0, s.Map(-1.0));
  EXPECT_EQ(255.0, s.Map(101.0));
  EXPECT_EQ(Lrs, s.GetMinimum());
  EXPECT_EQ(Hrs, s.GetMaximum());
  EXPECT_EQ(0.0, s.Map(Lrs));
  EXPECT_EQ(255.0, s.Map(Hrs));
}


TEST(Stretch, OutputsForSpecialAndOutOfRangeValues) {
  Stretch s;
  s.AddPair(0.0, 0.0);
  s.AddPair(10.0, 10.0);
  s.SetNull(1.0);
  s.SetLis(2.0);
  s.SetLrs(3.0);
  s.SetHis(4.0);
  s.SetHrs(5.0);
  s.SetMinimum(-7.0);
  s.SetMaximum(77.0);
  struct Case { double in; double out; };
  const std::vector<Case> cases = {
    {Null, 1.0}, {Lis, 2.0}, {Lrs, 3.0}, {His, 4.0}, {Hrs, 5.0}, {NAN, 3.0},
    {-0.5, -7.0}, {10.5, 77.0}, {5.0, 5.0},
  };
  for (Case const &c : cases) EXPECT_EQ(c.out, s.Map(c.in)) << c.in;

  // A special below or above output is mapped as that special input would be.
  s.SetMinimum(His);
  s.SetMaximum(Null);
  EXPECT_EQ(4.0, s.Map(-0.5));
  EXPECT_EQ(1.0, s.Map(10.5));
}


TEST(Stretch, SinglePair) {
  Stretch s;
  s.AddPair(10.0, 20.0);
  EXPECT_EQ(20.0, s.Map(10.0));
  EXPECT_EQ(Hrs, s.Map(10.5));
  EXPECT_EQ(Lrs, s.Map(9.5));
}


TEST(Stretch, InterpolatesOnTheRightSegment) {
  // Pairs (i, i*i) for i = 0 .. 10: every segment has its own slope.
  Stretch s;
  for (int i = 0; i <= 10; i++) s.AddPair(i, i * i);
  for (int i = 0; i < 10; i++) {
    for (double f : {0.0, 0.25, 0.5, 0.999}) {
      double x = i + f;
      double expected = i * i + f * ((i + 1) * (i + 1) - i * i);
      EXPECT_NEAR(expected, s.Map(x), 1e-12) << x;
    }
  }
  EXPECT_EQ(100.0, s.Map(10.0));

  // Unevenly spaced inputs with a falling segment.
  Stretch t;
  t.AddPair(-5.0, 10.0);
  t.AddPair(-4.0, 0.0);
  t.AddPair(100.0, 52.0);
  EXPECT_DOUBLE_EQ(5.0, t.Map(-4.5));
  EXPECT_DOUBLE_EQ(26.0, t.Map(48.0));

  // An inner pair's input gives exactly its output, which interpolating from
  // the next pair misses here by a rounding step.
  Stretch u;
  u.AddPair(0.0, 3.0);
  u.AddPair(50.0, 32762.5);
  u.AddPair(100.0, 65522.0);
  EXPECT_EQ(32762.5, u.Map(50.0));
}


TEST(Stretch, AddPairMustAscend) {
  Stretch s;
  s.AddPair(1.0, 5.0);
  OrvaTest::expectError([&] { s.AddPair(1.0, 0.0); }, iException::ProgrammerError,
                        "Input pairs must be in ascending order");
  OrvaTest::expectError([&] { s.AddPair(0.5, 0.0); }, iException::ProgrammerError,
                        "Input pairs must be in ascending order");
  EXPECT_EQ(1, s.Pairs());
  EXPECT_EQ(5.0, s.Output(0));
}


// A pair that is not of two finite numbers is refused, however it comes:
// NaN compares neither below nor above the pairs, which Map relies on.
TEST(Stretch, PairsOfNumbersThatAreNotFiniteAreRefused) {
  struct Case { double input; double output; char const *text; };
  const std::vector<Case> cases = {
    {NAN, 0.0, "[nan:0.0]"},
    {0.0, NAN, "[0.0:nan]"},
    {INFINITY, 1.0, "[inf:1.0]"},
    {2.0, -INFINITY, "[2.0:-inf]"},
  };
  for (Case const &c : cases) {
    Stretch s;
    s.AddPair(-5.0, 1.0);
    OrvaTest::expectError([&] { s.AddPair(c.input, c.output); }, iException::ProgrammerError,
                          std::string("Stretch pair ") + c.text +
                          " is not a pair of finite numbers");
    EXPECT_EQ(1, s.Pairs()) << c.text;
  }

  // The texts: 16#FF8FFFFF# is a NaN of single precision, 16#7F800000# infinity.
  struct Text { std::string text; Pairs kept; };
  const std::vector<Text> texts = {
    {"16#FF8FFFFF#:0", {}},
    {"0:0 16#FF8FFFFF#:1 -5:2", {{0, 0}}},
    {"1:16#7F800000#", {}},
    {"16#FF800000#:0 1:1", {}},
  };
  for (Text const &t : texts) {
    Stretch s;
    std::string errors = OrvaTest::errorsOf([&] { s.Parse(t.text); });
    EXPECT_EQ(0u, errors.find("**USER ERROR** Invalid stretch pairs [" + t.text + "]")) << errors;
    EXPECT_NE(std::string::npos, errors.find("is not a pair of finite numbers")) << errors;
    EXPECT_EQ(t.kept, pairsOf(s)) << t.text;
  }

  // The same through a PVL group.
  Pvl pvl;
  PvlGroup group("Odd");
  PvlKeyword inputs("Input");
  inputs.AddValue("0", "");
  inputs.AddValue("16#FF8FFFFF#", "");
  PvlKeyword outputs("Output");
  outputs.AddValue("0", "");
  outputs.AddValue("1", "");
  group.AddKeyword(inputs, PvlContainer::Append);
  group.AddKeyword(outputs, PvlContainer::Append);
  pvl.AddGroup(group);
  Stretch loaded;
  OrvaTest::expectError([&] { loaded.Load(pvl, "Odd"); }, iException::ProgrammerError,
                        "Stretch pair [nan:1.0] is not a pair of finite numbers");
  EXPECT_EQ(1, loaded.Pairs());
}


TEST(Stretch, InputAndOutputOutsideThePairs) {
  Stretch s;
  EXPECT_EQ(-1.0, s.Input(0));
  s.AddPair(3.0, 4.0);
  EXPECT_EQ(3.0, s.Input(0));
  EXPECT_EQ(4.0, s.Output(0));
  EXPECT_EQ(-1.0, s.Input(-1));
  EXPECT_EQ(-1.0, s.Input(1));
  EXPECT_EQ(-1.0, s.Output(-1));
  EXPECT_EQ(-1.0, s.Output(1));
}


TEST(Stretch, ParseGoodTexts) {
  struct Case { std::string text; Pairs pairs; };
  const std::vector<Case> cases = {
    {"0:0 100:255", {{0, 0}, {100, 255}}},
    {"  0 : 0     100:  255  ", {{0, 0}, {100, 255}}},
    {"\t-1.5:2e3\n\n3:4\r\n", {{-1.5, 2000}, {3, 4}}},
    {"7:8", {{7, 8}}},
    {"", {}},
    {"   \t  ", {}},
  };
  for (Case const &c : cases) {
    Stretch s;
    s.AddPair(-100.0, 1.0);  // replaced by the parse
    s.Parse(c.text);
    EXPECT_EQ(c.pairs, pairsOf(s)) << "[" << c.text << "]";
  }
}


TEST(Stretch, ParseBadTexts) {
  const std::vector<std::string> texts = {
    "0:0,100:255",   // the output token holds the comma and the next pair
    "5",             // an input without an output
    "5:",
    "5:   ",
    "0:0 5",
    "a:1",
    "1:b",
    "10:0 5:255",    // inputs do not ascend
    "1:1 1:2",
  };
  for (std::string const &text : texts) {
    Stretch s;
    OrvaTest::expectError([&] { s.Parse(text); }, iException::UserError,
                          "Invalid stretch pairs [" + text + "]");
  }

  // Pairs read before the failure stay; the cause stays under the message.
  Stretch s;
  std::string errors = OrvaTest::errorsOf([&] { s.Parse("10:0 5:255"); });
  EXPECT_NE(std::string::npos, errors.find("Input pairs must be in ascending order")) << errors;
  EXPECT_EQ((Pairs {{10, 0}}), pairsOf(s));
}


TEST(Stretch, NextPair) {
  Stretch s;
  iString text = " 1 :2   3:4";
  EXPECT_EQ(std::make_pair(1.0, 2.0), s.NextPair(text));
  EXPECT_EQ("3:4", text);
  EXPECT_EQ(std::make_pair(3.0, 4.0), s.NextPair(text));
  EXPECT_EQ("", text);

  iString alone = "7";
  OrvaTest::expectError([&] { s.NextPair(alone); }, iException::UserError,
                        "Invalid stretch pairs []");
}


TEST(Stretch, TextRoundTrip) {
  Stretch s;
  EXPECT_EQ("", s.Text());
  s.AddPair(0.0, 0.0);
  s.AddPair(100.0, 255.0);
  // Numbers follow the library's 14-digit rule, which keeps one decimal.
  EXPECT_EQ("0.0:0.0 100.0:255.0", s.Text());
  s.AddPair(1e15, -0.5);
  EXPECT_EQ("0.0:0.0 100.0:255.0 1.0e+15:-0.5", s.Text());

  Stretch t;
  t.AddPair(-1.25, 1.0 / 3.0);
  t.AddPair(1e-7, 2.0 / 3.0);
  t.AddPair(123456.789, -5.0);
  Stretch u;
  u.Parse(t.Text());
  ASSERT_EQ(3, u.Pairs());
  for (int i = 0; i < 3; i++) {
    EXPECT_NEAR(t.Input(i), u.Input(i), 1e-13 * std::fabs(t.Input(i)));
    EXPECT_NEAR(t.Output(i), u.Output(i), 1e-13 * std::fabs(t.Output(i)));
  }
}


// Inputs whose 14-digit texts would not read back ascending are written
// with the digits that keep them apart; every other number keeps its 14-digit
// text, in the pair text and in the PVL group alike.
TEST(Stretch, WrittenInputsStayApart) {
  struct Case {
    Pairs pairs;
    std::string text;
  };
  const double below = 1.7976931348623155e308;  // the double below the largest
  const std::vector<Case> cases = {
    {{{1.00000000000001, 0.0}, {1.000000000000011, 1.0}}, "1.0:0.0 1.000000000000011:1.0"},
    // The first input's text rounds up past the second input.
    {{{1.000000000000051, 0.0}, {1.000000000000052, 1.0}},
     "1.000000000000051:0.0 1.000000000000052:1.0"},
    // A run of inputs that all write alike; outputs keep 14 digits.
    {{{-2.0, 1.0 / 3.0}, {2.0000000000000004, 0.0}, {2.000000000000001, 0.5},
      {2.0000000000000013, 1.0}, {7.0, 2.0}},
     "-2.0:0.33333333333333 2.0:0.0 2.000000000000001:0.5 2.0000000000000013:1.0 7.0:2.0"},
    {{{1e-20, 0.0}, {1.000000000000001e-20, 1.0}}, "1.0e-20:0.0 1.000000000000001e-20:1.0"},
    // The 14-digit text of the largest double reads back as that double.
    {{{below, 0.0}, {DBL_MAX, 1.0}}, "1.7976931348623155e+308:0.0 1.79769313486232e+308:1.0"},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.text);
    Stretch s;
    for (auto const &p : c.pairs) s.AddPair(p.first, p.second);
    EXPECT_EQ(c.text, s.Text());

    Stretch parsed;
    parsed.Parse(s.Text());
    EXPECT_EQ(s.Text(), parsed.Text());

    Pvl pvl;
    s.Save(pvl, "S");
    Stretch loaded;
    loaded.Load(pvl, "S");
    EXPECT_EQ(s.Text(), loaded.Text());
    ASSERT_EQ(s.Pairs(), loaded.Pairs());
    for (int i = 0; i < s.Pairs(); i++) {
      EXPECT_EQ(parsed.Input(i), loaded.Input(i));
      EXPECT_NEAR(s.Input(i), loaded.Input(i), 1e-13 * std::fabs(s.Input(i)));
    }
  }
}


TEST(Stretch, CopiesAndCopyPairs) {
  Stretch a;
  a.AddPair(0.0, 1.0);
  a.AddPair(1.0, 2.0);
  a.SetNull(9.0);
  a.SetMaximum(99.0);

  Stretch b(a);
  EXPECT_EQ(pairsOf(a), pairsOf(b));
  EXPECT_EQ(9.0, b.GetNull());
  EXPECT_EQ(99.0, b.GetMaximum());
  b.AddPair(2.0, 3.0);
  EXPECT_EQ(2, a.Pairs());  // deep copy

  Stretch c;
  c.SetNull(-3.0);
  c.CopyPairs(b);
  EXPECT_EQ(pairsOf(b), pairsOf(c));
  EXPECT_EQ(-3.0, c.GetNull());
  EXPECT_EQ(Hrs, c.GetMaximum());

  c.ClearPairs();
  EXPECT_EQ(0, c.Pairs());
  EXPECT_EQ(-3.0, c.GetNull());
  EXPECT_EQ(7.0, c.Map(7.0));

  c = a;
  EXPECT_EQ(pairsOf(a), pairsOf(c));
  EXPECT_EQ(9.0, c.GetNull());
}


TEST(Stretch, ParseWithHistogramPercents) {
  // Values 0 .. 99 once each: the p percent point is bin middle floor(p)
  // rounded up to the first bin reaching p percent.
  Histogram h(0.0, 99.0, 100);
  std::vector<double> values;
  for (int i = 0; i < 100; i++) values.push_back(i);
  h.AddData(values.data(), values.size());

  Stretch s;
  s.Parse("0:0 50:128 100:255", &h);
  EXPECT_EQ((Pairs {{0, 0}, {49, 128}, {99, 255}}), pairsOf(s));

  // Percents that land in one bin give one pair; the first one wins.
  s.Parse("0:0 49.5:10 49.7:20 100:255", &h);
  EXPECT_EQ((Pairs {{0, 0}, {49, 10}, {99, 255}}), pairsOf(s));

  for (std::string text : {"0:0 101:255", "-1:0", "50:0 10:1", "50:"}) {
    OrvaTest::expectError([&] { s.Parse(text, &h); }, iException::UserError,
                          "Invalid stretch pairs [" + text + "]");
  }

  // Without a histogram the plain form is used.
  s.Parse("0:0 50:128", NULL);
  EXPECT_EQ((Pairs {{0, 0}, {50, 128}}), pairsOf(s));
}


TEST(Stretch, SaveAndLoadThroughPvl) {
  Stretch s;
  s.AddPair(0.0, 0.0);
  s.AddPair(12.5, 100.0);
  s.AddPair(1.0 / 3.0 * 100.0, 255.0);

  Pvl pvl;
  s.Save(pvl, "GrayStretch");
  PvlGroup const &group = pvl.FindGroup("GrayStretch", PvlObject::None);
  PvlKeyword const &inputs = group.FindKeyword("Input");
  PvlKeyword const &outputs = group.FindKeyword("Output");
  ASSERT_EQ(3, inputs.Size());
  ASSERT_EQ(3, outputs.Size());
  EXPECT_EQ("0.0", std::string(inputs[0]));
  EXPECT_EQ("12.5", std::string(inputs[1]));
  EXPECT_EQ("33.333333333333", std::string(inputs[2]));
  EXPECT_EQ("255.0", std::string(outputs[2]));

  // Saving again appends a second group of the same name.
  s.Save(pvl, "GrayStretch");
  EXPECT_EQ(2, pvl.Groups());

  Stretch loaded;
  loaded.Load(pvl, "GrayStretch");
  ASSERT_EQ(3, loaded.Pairs());
  EXPECT_EQ(12.5, loaded.Input(1));
  EXPECT_NEAR(33.333333333333, loaded.Input(2), 1e-12);

  // Loading appends to the pairs held; these must continue to ascend.
  Stretch more;
  more.AddPair(-10.0, -1.0);
  more.Load(pvl, "GrayStretch");
  EXPECT_EQ(4, more.Pairs());
  OrvaTest::expectError([&] { more.Load(pvl, "GrayStretch"); }, iException::ProgrammerError,
                        "Input pairs must be in ascending order");
}


TEST(Stretch, LoadFindsNestedGroupsAndChecksCounts) {
  Pvl pvl;
  PvlObject outer("Display");
  PvlGroup group("Band1");
  PvlKeyword inputs("Input");
  inputs.AddValue("1", "");
  inputs.AddValue("2", "");
  PvlKeyword outputs("Output");
  outputs.AddValue("10", "");
  outputs.AddValue("20", "");
  group.AddKeyword(inputs, PvlContainer::Append);
  group.AddKeyword(outputs, PvlContainer::Append);
  outer.AddGroup(group);
  pvl.AddObject(outer);

  Stretch s;
  s.Load(pvl, "Band1");
  EXPECT_EQ((Pairs {{1, 10}, {2, 20}}), pairsOf(s));

  PvlGroup uneven("Uneven");
  uneven.AddKeyword(inputs, PvlContainer::Append);
  PvlKeyword one("Output");
  one.AddValue("5", "");
  uneven.AddKeyword(one, PvlContainer::Append);
  pvl.AddGroup(uneven);
  Stretch t;
  OrvaTest::expectError([&] { t.Load(pvl, "Uneven"); }, iException::UserError,
                        "Invalid Pvl file: The number of Input values must equal the number of "
                        "Output values");
  EXPECT_EQ(0, t.Pairs());

  // A missing group or keyword is the PVL classes' own error.
  EXPECT_EQ(0u, OrvaTest::errorsOf([&] { t.Load(pvl, "Nowhere"); }).find("**PVL ERROR** "));
}


TEST(Stretch, SaveAndLoadThroughAFile) {
  OrvaTest::TempDir dir;
  std::string file = dir.file("stretch.pvl");

  Stretch s;
  s.AddPair(-3.5, 0.0);
  s.AddPair(0.0, 1.0 / 7.0);
  s.AddPair(1e6, 255.0);
  s.Save(file, "Stretch");

  Stretch loaded;
  loaded.Load(file, "Stretch");
  ASSERT_EQ(3, loaded.Pairs());
  EXPECT_EQ(-3.5, loaded.Input(0));
  EXPECT_NEAR(1.0 / 7.0, loaded.Output(1), 1e-14);
  EXPECT_EQ(1e6, loaded.Input(2));

  // A stretch without pairs saves keywords without values, which load as no pairs.
  Stretch().Save(file, "Empty");
  Stretch empty;
  empty.AddPair(-10.0, 0.0);
  empty.Load(file, "Empty");
  EXPECT_EQ((Pairs {{-10, 0}}), pairsOf(empty));

  // The file holds only the stretch group and is replaced on the next save.
  Stretch other;
  other.AddPair(1.0, 2.0);
  other.Save(file, "Other");
  Pvl pvl(file);
  EXPECT_EQ(1, pvl.Groups());
  EXPECT_EQ("Other", pvl.Group(0).Name());
}
