/*
 * Checks how output attributes are built from preference defaults, changed by name tokens and
 * setters, and turned back into text or a Pvl group. The default label attachment lives in a
 * process-wide preference, so each test first creates a guard that fixes it and restores the old
 * keyword at scope end. Without the guard, the expected texts would depend on the installation.
 * Most tests then compare the string form, which covers several fields at once, and table-driven
 * tests name the failing row through a trace or message.
 */
#include <gtest/gtest.h>

#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "DidoDidributeOutput.h"
#include "iException.h"
#include "OrvaTestSupport.h"
#include "Preference.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"

using namespace Orva;

namespace {
  // Returns a reference into the shared preferences, not a copy, so an edit made through it
  // affects attributes constructed or reset later.
  PvlGroup &customization() {
    return Preference::Preferences().FindGroup("CubeCustomization");
  }

  // Replaces the keyword rather than adding a second one. Attributes that already exist keep their
  // attachment until they are reset.
  void setFormat(const std::string &value) {
    customization().AddKeyword(PvlKeyword("Format", value), PvlContainer::Replace);
  }

  /**
   * Sets the preference CubeCustomization/Format for the lifetime of the
   * object and puts the installation's keyword back afterwards.
   */
  class FormatPreference {
    public:
      // The old keyword has to be saved before setFormat runs, because that call replaces it.
      explicit FormatPreference(const std::string &value) {
        PvlGroup &group = customization();
        // Remembers absence as well, so that a group that had no Format keyword ends up without
        // one again.
        m_hadFormat = group.HasKeyword("Format");
        if (m_hadFormat) m_saved = group.FindKeyword("Format");
        setFormat(value);
      }

      // Runs on an early return from a failed ASSERT too. All Format keywords are removed before
      // the saved one is added, so no duplicate remains; if the test itself deleted the keyword,
      // the loop simply has nothing to do.
      ~FormatPreference() {
        PvlGroup &group = customization();
        while (group.HasKeyword("Format")) group.DeleteKeyword("Format");
        if (m_hadFormat) group.AddKeyword(m_saved);
      }

      // A copy would restore the keyword a second time when destroyed, possibly while another
      // guard's setting should still hold.
      FormatPreference(const FormatPreference &) = delete;
      FormatPreference &operator=(const FormatPreference &) = delete;

    private:
      // Tells the destructor whether m_saved holds a real keyword; if false, m_saved is left
      // unused.
      bool m_hadFormat;
      PvlKeyword m_saved;
  };

  // The text starts non-empty so that a Write that appended instead of replacing would show up as
  // a leading "old".
  std::string written(const DidoDidributeOutput &att) {
    std::string text = "old";
    att.Write(text);
    return text;
  }
}

// With nothing chosen, the string form has neither a pixel type nor a range: both are left out
// while the type is propagated.
TEST(DidoDidributeOutput, Defaults) {
  FormatPreference attached("Attached");
  DidoDidributeOutput att;
  EXPECT_TRUE(att.PropagatePixelType());
  EXPECT_FALSE(att.UserPixelType());
  EXPECT_FALSE(att.RangeSet());
  EXPECT_EQ(att.Minimum(), 0.0);
  EXPECT_EQ(att.Maximum(), 0.0);
  EXPECT_EQ(att.FileFormat(), Cube::Tile);
  EXPECT_EQ(att.FileFormatStr(), "Tile");
  EXPECT_EQ(att.ByteOrder(), Lsb);
  EXPECT_EQ(att.ByteOrderStr(), "Lsb");
  EXPECT_EQ(att.Attachment(), DidoDidributeOutput::Attached);
  EXPECT_EQ(written(att), "+Tile+Lsb+Attached");

  std::ostringstream os;
  att.Write(os);
  EXPECT_EQ(os.str(), "+Tile+Lsb+Attached");

  // A name without "+" leaves every default in place.
  EXPECT_EQ(written(DidoDidributeOutput("out.cub")), "+Tile+Lsb+Attached");
}

TEST(DidoDidributeOutput, PixelTypeRequiresAChoice) {
  FormatPreference attached("Attached");
  std::string msg = "Request for DidoDidributeOutput::PixelType failed. "
                    "PixelType has not been set. Use PropagatePixelType or "
                    "UserPixelType to determine how to set PixelType.";
  DidoDidributeOutput att;
  OrvaTest::expectError([&]() { att.PixelType(); }, iException::ProgrammerError, msg);

  // The later propagate token takes back the 8bit choice, so the getter throws just as it does for
  // an attribute that never had a type.
  DidoDidributeOutput propagated("out.cub+8bit+propagate");
  OrvaTest::expectError([&]() { propagated.PixelType(); }, iException::ProgrammerError, msg);
}

// The label attachment default comes from the preference, read at every
// construction and reset.
TEST(DidoDidributeOutput, AttachmentFromPreference) {
  // The values set in the loop below are undone by this one guard, which saved the installation's
  // keyword before the first change.
  FormatPreference attached("Attached");
  struct Case { std::string value; DidoDidributeOutput::LabelAttachment attachment; };
  // Mixed upper and lower case shows that the preference value is matched without regard to case.
  std::vector<Case> cases = {
    {"Attached", DidoDidributeOutput::Attached},
    {"detached", DidoDidributeOutput::Detached},
    {"ATTACHED", DidoDidributeOutput::Attached},
    {"DeTaChEd", DidoDidributeOutput::Detached},
  };
  // Lives across all the rows, so that Reset is seen to read the preference again instead of
  // reusing the value found at construction.
  DidoDidributeOutput kept;
  for (const Case &c : cases) {
    setFormat(c.value);
    EXPECT_EQ(DidoDidributeOutput().Attachment(), c.attachment) << c.value;
    EXPECT_EQ(DidoDidributeOutput("out.cub+bsq").Attachment(), c.attachment) << c.value;
    kept.Reset();
    EXPECT_EQ(kept.Attachment(), c.attachment) << c.value;
  }
  setFormat("detached");
  kept.Reset();
  EXPECT_EQ(written(kept), "+Tile+Lsb+Detached");
  // The preference is still detached here; an explicit token wins over it.
  EXPECT_EQ(DidoDidributeOutput("out.cub+attached").Attachment(), DidoDidributeOutput::Attached);
}

TEST(DidoDidributeOutput, BadAttachmentPreference) {
  FormatPreference attached("Attached");
  // Must be built while the preference is still good, since construction reads it as well.
  DidoDidributeOutput att("out.cub+8bit+msb");
  setFormat("Tile");
  auto expectBad = [](std::function<void()> f) {
    OrvaTest::expectError(f, iException::ParseError,
                          "Invalid label attachment type string [Tile]");
  };
  expectBad([]() { DidoDidributeOutput a; });
  // The token names a valid attachment, yet construction fails: the defaults are read from the
  // preference before tokens are applied.
  expectBad([]() { DidoDidributeOutput a("out.cub+detached"); });
  expectBad([&]() { att.Reset(); });
  // The failed reset leaves the attribute as it was.
  EXPECT_EQ(att.PixelType(), UnsignedByte);
  EXPECT_EQ(att.ByteOrder(), Msb);

  // A missing keyword is the preference lookup error.
  customization().DeleteKeyword("Format");
  // With the keyword gone there is no built-in fallback for the attachment, so construction
  // throws.
  std::string errors = OrvaTest::errorsOf([]() { DidoDidributeOutput a; });
  EXPECT_NE(errors.find("**PVL ERROR** Keyword [Format] does not exist"), std::string::npos)
      << errors;
}

// Attribute texts: the resulting fields and the string form.
TEST(DidoDidributeOutput, ParsesNames) {
  FormatPreference attached("Attached");
  // One name and the state expected from it. The type is compared only if userType is true; None
  // in the other rows just fills the field.
  struct Case {
    std::string name;
    std::string written;
    bool userType;
    PixelType type;
    bool rangeSet;
    double minimum;
    double maximum;
    Cube::Format format;
    ByteOrder order;
    DidoDidributeOutput::LabelAttachment attachment;
  };
  const auto A = DidoDidributeOutput::Attached;
  const auto D = DidoDidributeOutput::Detached;
  // An integer type is written with its range even when none was set, hence 0.0:0.0, while Real
  // and propagated types leave it out though the range is still held. A missing end keeps its
  // default: "5:" gives 5.0:0.0, and ":" alone still marks the range as set. A third part, as in
  // 1:2:junk, is ignored. Case and white space do not matter. An empty token directly after the
  // file name is skipped, but in "+msb++bsq" the bsq after the empty token is not applied.
  std::vector<Case> cases = {
    {"out.cub+8bit", "+UnsignedByte+0.0:0.0+Tile+Lsb+Attached",
     true, UnsignedByte, false, 0, 0, Cube::Tile, Lsb, A},
    {"out.cub+8-bit+0:255", "+UnsignedByte+0.0:255.0+Tile+Lsb+Attached",
     true, UnsignedByte, true, 0, 255, Cube::Tile, Lsb, A},
    {"out.cub+UnsignedByte", "+UnsignedByte+0.0:0.0+Tile+Lsb+Attached",
     true, UnsignedByte, false, 0, 0, Cube::Tile, Lsb, A},
    {"out.cub+8bit+16bit", "+SignedWord+0.0:0.0+Tile+Lsb+Attached",
     true, SignedWord, false, 0, 0, Cube::Tile, Lsb, A},
    {"out.cub+16-bit+-100.5:2.25e3", "+SignedWord+-100.5:2250.0+Tile+Lsb+Attached",
     true, SignedWord, true, -100.5, 2250, Cube::Tile, Lsb, A},
    {"out.cub+signedword", "+SignedWord+0.0:0.0+Tile+Lsb+Attached",
     true, SignedWord, false, 0, 0, Cube::Tile, Lsb, A},
    {"out.cub+32bit", "+Real+Tile+Lsb+Attached",
     true, Real, false, 0, 0, Cube::Tile, Lsb, A},
    {"out.cub+32-BIT", "+Real+Tile+Lsb+Attached",
     true, Real, false, 0, 0, Cube::Tile, Lsb, A},
    {"out.cub+real+0:255", "+Real+Tile+Lsb+Attached",
     true, Real, true, 0, 255, Cube::Tile, Lsb, A},
    {"out.cub+propagate+0:255", "+Tile+Lsb+Attached",
     false, None, true, 0, 255, Cube::Tile, Lsb, A},
    {"out.cub+8bit+propagate", "+Tile+Lsb+Attached",
     false, None, false, 0, 0, Cube::Tile, Lsb, A},
    {"out.cub+:100", "+Tile+Lsb+Attached",
     false, None, true, 0, 100, Cube::Tile, Lsb, A},
    {"out.cub+8bit+5:", "+UnsignedByte+5.0:0.0+Tile+Lsb+Attached",
     true, UnsignedByte, true, 5, 0, Cube::Tile, Lsb, A},
    {"out.cub+8bit+:", "+UnsignedByte+0.0:0.0+Tile+Lsb+Attached",
     true, UnsignedByte, true, 0, 0, Cube::Tile, Lsb, A},
    {"out.cub+8bit+1:2:junk", "+UnsignedByte+1.0:2.0+Tile+Lsb+Attached",
     true, UnsignedByte, true, 1, 2, Cube::Tile, Lsb, A},
    {"out.cub+signedbyte+double", "+Tile+Lsb+Attached",
     false, None, false, 0, 0, Cube::Tile, Lsb, A},
    {"out.cub+bsq+msb+detached", "+BandSequential+Msb+Detached",
     false, None, false, 0, 0, Cube::Bsq, Msb, D},
    {"out.cub+8bit+bandsequential+msb+detached",
     "+UnsignedByte+0.0:0.0+BandSequential+Msb+Detached",
     true, UnsignedByte, false, 0, 0, Cube::Bsq, Msb, D},
    {"out.cub+bsq+tile+msb+lsb+detached+attached", "+Tile+Lsb+Attached",
     false, None, false, 0, 0, Cube::Tile, Lsb, A},
    {"out.cub + 8 bit\t+ B S Q", "+UnsignedByte+0.0:0.0+BandSequential+Lsb+Attached",
     true, UnsignedByte, false, 0, 0, Cube::Bsq, Lsb, A},
    {"out.cub++msb", "+Tile+Msb+Attached",
     false, None, false, 0, 0, Cube::Tile, Msb, A},
    {"out.cub+msb++bsq", "+Tile+Msb+Attached",
     false, None, false, 0, 0, Cube::Tile, Msb, A},
    {"out.cub+nonsense+msb", "+Tile+Msb+Attached",
     false, None, false, 0, 0, Cube::Tile, Msb, A},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    DidoDidributeOutput att(c.name);
    EXPECT_EQ(written(att), c.written);
    // The base keeps the whole name, file name included.
    std::string baseText;
    // The qualified call bypasses virtual dispatch; a plain Write would give the derived string
    // form again.
    att.DidoDidribute::Write(baseText);
    EXPECT_EQ(baseText, c.name);
    EXPECT_EQ(att.UserPixelType(), c.userType);
    EXPECT_EQ(att.PropagatePixelType(), !c.userType);
    // The getter throws while the type is propagated, so it may be called only for rows with a
    // chosen type.
    if (c.userType) {
      EXPECT_EQ(att.PixelType(), c.type);
    }
    EXPECT_EQ(att.RangeSet(), c.rangeSet);
    EXPECT_EQ(att.Minimum(), c.minimum);
    EXPECT_EQ(att.Maximum(), c.maximum);
    EXPECT_EQ(att.FileFormat(), c.format);
    EXPECT_EQ(att.ByteOrder(), c.order);
    EXPECT_EQ(att.Attachment(), c.attachment);
  }
}

TEST(DidoDidributeOutput, BadRangeEnds) {
  FormatPreference attached("Attached");
  // A "+" in an exponent splits the token: 0:1E and 3.
  OrvaTest::expectError([]() { DidoDidributeOutput a("out.cub+0:1e+3"); },
                        iException::ParseError, "Cannot convert [1E] to a double");
  // The message shows LOW because tokens are put in upper case before they are converted.
  OrvaTest::expectError([]() { DidoDidributeOutput a("out.cub+low:3"); },
                        iException::ParseError, "Cannot convert [LOW] to a double");
  // The hexadecimal form of a single-precision NaN or infinity.
  OrvaTest::expectError([]() { DidoDidributeOutput a("out.cub+16#7FC00000#:3"); },
                        iException::ParseError, "Range end [16#7FC00000#] is not a finite number");
  OrvaTest::expectError([]() { DidoDidributeOutput a("out.cub+0:16#FF800000#"); },
                        iException::ParseError, "Range end [16#FF800000#] is not a finite number");

  // With Set, tokens before the failing one stay applied.
  DidoDidributeOutput att;
  // Uses Set on an existing object because a constructor that throws leaves nothing to inspect.
  // Tokens are applied from left to right: bsq takes effect, 1:x throws, and msb is never reached.
  OrvaTest::expectError([&]() { att.Set("out.cub+bsq+1:x+msb"); },
                        iException::ParseError, "Cannot convert [X] to a double");
  EXPECT_EQ(att.FileFormat(), Cube::Bsq);
  EXPECT_EQ(att.ByteOrder(), Lsb);
  // The lower end 1 is valid by itself, but the failure of x keeps the range from being marked as
  // set.
  EXPECT_FALSE(att.RangeSet());
}

// A range end handed to a setter must be finite, as no written form of NaN
// or an infinity reads back: the attribute keeps what it held.
TEST(DidoDidributeOutput, SettersRefuseRangeEndsNotFinite) {
  FormatPreference attached("Attached");
  // The text is the value as the error message spells it.
  struct Case { double value; std::string text; };
  std::vector<Case> cases = {
    {std::numeric_limits<double>::quiet_NaN(), "nan"},
    {std::numeric_limits<double>::infinity(), "inf"},
    {-std::numeric_limits<double>::infinity(), "-inf"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    DidoDidributeOutput att("out.cub+8bit");
    std::string const message = "Range end [" + c.text + "] is not a finite number";
    OrvaTest::expectError([&]() { att.Minimum(c.value); }, iException::ProgrammerError, message);
    OrvaTest::expectError([&]() { att.Maximum(c.value); }, iException::ProgrammerError, message);
    // A refused value must not mark the range as set either.
    EXPECT_FALSE(att.RangeSet());
    EXPECT_EQ(written(att), "+UnsignedByte+0.0:0.0+Tile+Lsb+Attached");

    att.Minimum(-2);
    att.Maximum(5);
    // Repeats the refusal with a range in place: the maximum has to stay 5.
    OrvaTest::expectError([&]() { att.Maximum(c.value); }, iException::ProgrammerError, message);
    EXPECT_EQ(written(att), "+UnsignedByte+-2.0:5.0+Tile+Lsb+Attached");
    // The string form begins with "+", so putting a file name in front makes a complete name that
    // can be parsed again.
    EXPECT_EQ(written(DidoDidributeOutput("out.cub" + written(att))), written(att));
  }
}

// The string form reads back as the same attribute: a range end is written
// without a "+" in its exponent, as "+" separates the attributes.
TEST(DidoDidributeOutput, WrittenRangesReadBack) {
  FormatPreference attached("Attached");
  struct Case { std::string name; std::string written; double minimum; double maximum; };
  // Only "+" separates tokens, so a negative exponent keeps its sign, as in 1.0e-05, while 1e20 is
  // written 1.0e20. The fifteen-digit text 1.79769313486232e308 lies slightly above the largest
  // double and is expected to read as that double, not to be refused as infinite.
  std::vector<Case> cases = {
    {"out.cub+16bit+-1e20:0", "+SignedWord+-1.0e20:0.0+Tile+Lsb+Attached", -1e20, 0},
    {"out.cub+8bit+0:3e15", "+UnsignedByte+0.0:3.0e15+Tile+Lsb+Attached", 0, 3e15},
    // The largest doubles, whose texts read back as them.
    {"out.cub+16bit+-1.79769313486232e308:1.79769313486232e308",
     "+SignedWord+-1.79769313486232e308:1.79769313486232e308+Tile+Lsb+Attached",
     -1.7976931348623157e308, 1.7976931348623157e308},
    {"out.cub+8bit+1e-5:2.5e-300", "+UnsignedByte+1.0e-05:2.5e-300+Tile+Lsb+Attached",
     1e-5, 2.5e-300},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    DidoDidributeOutput att(c.name);
    EXPECT_EQ(att.Minimum(), c.minimum);
    EXPECT_EQ(att.Maximum(), c.maximum);
    EXPECT_EQ(written(att), c.written);

    // A second pass through text must change neither the numbers nor the spelling.
    DidoDidributeOutput back("out.cub" + written(att));
    EXPECT_EQ(back.Minimum(), c.minimum);
    EXPECT_EQ(back.Maximum(), c.maximum);
    EXPECT_EQ(written(back), c.written);
  }
}

// The parameter model's sequence: reset, the declared type, then the value.
TEST(DidoDidributeOutput, SetOverridesWithoutDefaults) {
  FormatPreference attached("Attached");
  DidoDidributeOutput att("out.cub+bsq+msb");
  // Set changes only what its tokens name, so bsq and msb from the constructor survive both calls.
  // The file name before the first "+" may be empty.
  att.Set("+SignedWord");
  att.Set("out.cub+detached");
  EXPECT_EQ(written(att), "+SignedWord+0.0:0.0+BandSequential+Msb+Detached");

  // Without this reset the earlier layout, byte order, type and attachment would carry over into
  // the next text.
  att.Reset();
  att.Set("+8bit");
  att.Set("out.cub+0:10");
  EXPECT_EQ(att.PixelType(), UnsignedByte);
  EXPECT_EQ(written(att), "+UnsignedByte+0.0:10.0+Tile+Lsb+Attached");

  att.Reset();
  att.Set("+Real");
  // A value given later can withdraw the declared type and return to propagation.
  att.Set("out.cub+propagate");
  EXPECT_TRUE(att.PropagatePixelType());
  EXPECT_EQ(written(att), "+Tile+Lsb+Attached");
}

TEST(DidoDidributeOutput, Setters) {
  FormatPreference attached("Attached");
  DidoDidributeOutput att;
  // Double can be chosen through the setter, although the parser ignores a "double" token.
  att.PixelType(Double);
  EXPECT_TRUE(att.UserPixelType());
  EXPECT_EQ(att.PixelType(), Double);
  // Setting one end is enough to mark the range as set.
  att.Minimum(-1.5);
  EXPECT_TRUE(att.RangeSet());
  att.Maximum(1e20);
  att.Format(Cube::Bsq);
  att.Order(Msb);
  EXPECT_EQ(written(att), "+Double+-1.5:1.0e20+BandSequential+Msb+Attached");

  // Passing None is the setter's way back to propagation.
  att.PixelType(None);
  EXPECT_TRUE(att.PropagatePixelType());
  EXPECT_FALSE(att.UserPixelType());

  att.Order(NoByteOrder);
  EXPECT_EQ(att.ByteOrderStr(), "None");
  // The range -1.5 to 1e20 is still held but no longer written, because the type is propagated
  // again.
  EXPECT_EQ(written(att), "+BandSequential+None+Attached");

  DidoDidributeOutput rangeOnly;
  // The end that was not set keeps its default of 0.
  rangeOnly.Maximum(3);
  EXPECT_TRUE(rangeOnly.RangeSet());
  EXPECT_EQ(rangeOnly.Minimum(), 0.0);

  att.Reset();
  EXPECT_FALSE(att.RangeSet());
  EXPECT_TRUE(att.PropagatePixelType());
  EXPECT_EQ(att.FileFormat(), Cube::Tile);
}

// The group treats the range differently from the string form: for a propagated type a range that
// was set is written here, whereas the string omits it. Real omits it in both.
TEST(DidoDidributeOutput, WritesPvlGroup) {
  FormatPreference attached("Attached");
  struct Case {
    std::string name;
    // Names and values in the order in which the group must hold them.
    std::vector<std::pair<std::string, std::string> > keywords;
  };
  std::vector<Case> cases = {
    {"out.cub+8bit+0:255+bsq+msb+detached",
     {{"Type", "UnsignedByte"}, {"Format", "BandSequential"}, {"Minimum", "0.0"},
      {"Maximum", "255.0"}, {"ByteOrder", "Msb"}, {"LabelType", "Detached"}}},
    {"out.cub+real+0:255",
     {{"Type", "Real"}, {"Format", "Tile"}, {"ByteOrder", "Lsb"}, {"LabelType", "Attached"}}},
    {"out.cub+propagate+0:255",
     {{"Format", "Tile"}, {"Minimum", "0.0"}, {"Maximum", "255.0"}, {"ByteOrder", "Lsb"},
      {"LabelType", "Attached"}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Pvl pvl;
    // A group already present shows that Write adds its own after it, at index 1, and does not
    // replace or reuse it.
    pvl.AddGroup(PvlGroup("First"));
    DidoDidributeOutput(c.name).Write(pvl);
    ASSERT_EQ(pvl.Groups(), 2);
    PvlGroup &group = pvl.Group(1);
    EXPECT_EQ(group.Name(), "OutputDidoDidributes");
    // Fatal on a mismatch, since the loop below indexes the expected list by the group's own
    // keyword count.
    ASSERT_EQ(group.Keywords(), (int) c.keywords.size());
    for (int k = 0; k < group.Keywords(); k++) {
      EXPECT_EQ(group[k].Name(), c.keywords[k].first);
      ASSERT_EQ(group[k].Size(), 1);
      EXPECT_EQ(std::string(group[k][0]), c.keywords[k].second);
      EXPECT_EQ(group[k].Unit(0), "");
    }
  }
}
