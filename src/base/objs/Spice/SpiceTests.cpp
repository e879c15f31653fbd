/*
 * Exercises the Spice class on both of its sources of values, the NAIF kernel pool and the objects
 * and tables stored in a cube, and checks that what a run with kernels records lets a later run
 * answer without them. Labels and cubes are built in a temporary directory, and the answers are
 * compared with analytic scenes, with Python peers or with text files of expected values. The
 * kernel pool and the toolkit's error state belong to the whole process, so the fixtures reset
 * both around every test. Small classes derived from Spice open its protected state, and the count
 * of loaded kernels shows what an object furnished and released.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "iException.h"
#include "NaifStatus.h"
#include "NaifToolkit.h"
#include "OrvaTestSupport.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
#include "Spice.h"
#include "SpiceFixture.h"
#include "SpicePosition.h"
#include "SpiceRotation.h"
#include "Distance.h"
#include "Table.h"
#include "Cube.h"
#include "Angle.h"
#include "Longitude.h"
#include "PvlContainer.h"
#include "iTime.h"

using namespace Orva;

namespace {
  //! Reaches the lookup internals that derived classes use.
  class SpiceProbe : public Spice {
    public:
      using Spice::Spice;
      using Spice::readValue;
      using Spice::readStoredValue;
      using Spice::storeValue;
      using Spice::storeResult;
      using Spice::getStoredResult;
      bool fromKernels() const { return p_fromKernels; }
  };

  // The name includes the subdirectory below data/kernels, as in "lsk/naif0001.tls".
  std::string kernel(std::string const &name) {
    return OrvaTest::testTree() + "/data/kernels/" + name;
  }

  // Copies the toolkit's pending short error message into a local buffer. Reading it does not
  // clear the error, so failed_c() stays true until reset_c() is called.
  std::string shortMessage() {
    char text[64] = {0};
    getmsg_c("SHORT", sizeof(text), text);
    return text;
  }

  /**
   * A label whose kernel keywords furnish nothing ("NULL" ends each list), so values come from what the test loaded into the
   * pool, or from the stored NaifKeywords object when one is given (with the
   * radii added when it lacks them).
   */
  Pvl label(PvlObject const *naif = nullptr, bool original = false) {
    Pvl lab;
    PvlObject cube("OrvaCube");
    PvlGroup instrument("Instrument");
    instrument.AddKeyword(PvlKeyword("TargetName", "Mars"));
    cube.AddGroup(instrument);
    PvlGroup kernels("Kernels");
    // The spacecraft and clock codes derive from this code by integer division: -999001 / 1000 is
    // -999, which the tests expect of NaifSclkCode().
    kernels.AddKeyword(PvlKeyword("NaifIkCode", "-999001"));
    for (char const *name : {"TargetPosition", "InstrumentPosition", "InstrumentPointing",
                             "TargetAttitudeShape",
                             "Instrument", "InstrumentAddendum", "LeapSecond",
                             "SpacecraftClock"}) {
      kernels.AddKeyword(PvlKeyword(name, "NULL"));
    }
    cube.AddGroup(kernels);
    // An empty group is enough: its presence alone sends the lookups to the kernels, even when a
    // stored object is in the label.
    if (original) cube.AddGroup(PvlGroup("OriginalInstrument"));
    lab.AddObject(cube);
    if (naif) {
      // The radii are added to a copy, so the caller's object keeps exactly the keywords the test
      // gave it. They are needed because the construction itself reads BODY499_RADII, and on the
      // stored road it fails when the object lacks them.
      PvlObject stored = *naif;
      if (!stored.HasKeyword("BODY499_RADII")) {
        PvlKeyword radii("BODY499_RADII", "3396.19");
        radii.AddValue("3396.19");
        radii.AddValue("3376.2");
        stored.AddKeyword(radii);
      }
      lab.AddObject(stored);
    }
    return lab;
  }

  //! The label written to a file and read back, as a later run sees it.
  Pvl reread(Pvl lab, OrvaTest::TempDir const &dir) {
    std::string path = dir.file("cube.lbl");
    {
      // The inner block closes the stream, which flushes the label to disk before it is parsed
      // again. A second call with the same directory overwrites the same file.
      std::ofstream out(path);
      out << lab << std::endl;
    }
    return Pvl(path);
  }

  // Returns the values of one keyword as text, in index order. A position that was never filled
  // shows up as an empty text, so a comparison with a list checks the gaps and the length as well
  // as the values.
  std::vector<std::string> values(PvlObject const &naif, std::string const &key) {
    std::vector<std::string> out;
    PvlKeyword const &k = naif.FindKeyword(key);
    for (int i = 0; i < k.Size(); i++) out.push_back(k[i]);
    return out;
  }

  // Gives each test a pool that holds one small instrument kernel. The kernel includes the Mars
  // radii because constructing a Spice object reads them, and the labels made by label() furnish
  // no file that could supply them.
  class SpiceValues : public ::testing::Test {
    protected:
      void SetUp() override {
        // The error state is reset first: in the toolkit's RETURN mode most routines return at
        // once while an error is pending, so a failure left by earlier code could turn the
        // clearing of the pool into a no-op.
        reset_c();
        kclear_c();
        // The pixel pitch has more digits than the 14 the stored form keeps, and as a double it
        // differs from 0.007. An answer from the pool can therefore be told apart from one that
        // went through the label.
        OrvaTest::writeFile(dir.file("values.ti"),
            "KPL/IK\n\\begindata\n"
            "BODY499_RADII = ( 3396.19 3396.19 3376.2 )\n"
            "INS-999001_PIXEL_PITCH = ( 0.0070000000000000007 )\n"
            "INS-999001_FRAME = ( -5 )\n"
            "INS-999001_NAME = 'ORVA TEST CAMERA'\n"
            "INS-999001_TRANSX = ( 0.5 0.25 -0.125 )\n");
        furnsh_c(dir.file("values.ti").c_str());
        ASSERT_FALSE(failed_c());
      }
      void TearDown() override {
        iException::Clear();
        reset_c();
        kclear_c();
      }
      // Members are destroyed after TearDown, so the pool has already let go of values.ti when its
      // directory goes away.
      OrvaTest::TempDir dir;
  };
}

TEST_F(SpiceValues, TheLabelDecidesWhereValuesComeFrom) {
  PvlObject naif("NaifKeywords");
  struct Case {
    bool stored, original, noTables, fromKernels;
  } cases[] = {
    {true, false, false, false},
    {true, false, true, true},
    {false, false, false, true},
    {true, true, false, true},
  };
  // Of the four rows only the first reads stored values: the object is there, no
  // OriginalInstrument group is present and noTables is false. Changing any one of these three
  // conditions, as the other rows do, moves the lookups to the kernels. The clock code comes out
  // the same on both roads.
  for (Case const &c : cases) {
    SCOPED_TRACE(testing::Message() << c.stored << c.original << c.noTables);
    Pvl lab = label(c.stored ? &naif : nullptr, c.original);
    SpiceProbe spice(lab, c.noTables);
    EXPECT_EQ(spice.fromKernels(), c.fromKernels);
    EXPECT_EQ(spice.NaifSclkCode(), -999);
  }

  // The instrument code divides toward zero; NaifSclkCode replaces the result.
  Pvl lab = label();
  lab.FindGroup("Kernels", Pvl::Traverse)["NaifIkCode"] = "-1001";
  // -1001 / 1000 is -1.001, which truncates to -1 where rounding down would give -2. The explicit
  // keyword added next replaces the derived code altogether.
  EXPECT_EQ(Spice(lab).NaifSclkCode(), -1);
  lab.FindGroup("Kernels", Pvl::Traverse).AddKeyword(PvlKeyword("NaifSclkCode", "-82"));
  EXPECT_EQ(Spice(lab).NaifSclkCode(), -82);
}

TEST_F(SpiceValues, KernelLookupsAreRecordedInTheirStoredForms) {
  Pvl lab = label();
  Spice spice(lab);

  // The construction read the radii and stored the body frame it found.
  EXPECT_EQ(values(spice.getStoredNaifKeywords(), "BODY499_RADII"),
            (std::vector<std::string>{"3396.19", "3396.19", "3376.2"}));
  EXPECT_EQ(values(spice.getStoredNaifKeywords(), "BODY_FRAME_CODE"),
            std::vector<std::string>{"10014"});

  // The last index is read first. The keyword then has to grow to three values, with positions 0
  // and 1 left empty, and the two lookups that follow fill them in place instead of appending.
  EXPECT_DOUBLE_EQ(spice.GetDouble("INS-999001_TRANSX", 2), -0.125);
  EXPECT_EQ(values(spice.getStoredNaifKeywords(), "INS-999001_TRANSX"),
            (std::vector<std::string>{"", "", "-0.125"}));
  EXPECT_DOUBLE_EQ(spice.GetDouble("INS-999001_TRANSX", 0), 0.5);
  EXPECT_DOUBLE_EQ(spice.GetDouble("INS-999001_TRANSX", 1), 0.25);
  EXPECT_EQ(values(spice.getStoredNaifKeywords(), "INS-999001_TRANSX"),
            (std::vector<std::string>{"0.5", "0.25", "-0.125"}));

  // The pool's double in full; the stored form has 14 significant digits.
  EXPECT_EQ(spice.GetDouble("INS-999001_PIXEL_PITCH"), 0.0070000000000000007);
  EXPECT_EQ(spice.GetInteger("INS-999001_FRAME"), -5);
  EXPECT_EQ(spice.GetString("INS-999001_NAME"), "ORVA TEST CAMERA");

  PvlObject naif = spice.getStoredNaifKeywords();
  EXPECT_EQ(naif.Name(), "NaifKeywords");
  // Keywords stand in the order of their first lookup. TRANSX was read three times and still
  // appears once, behind the two entries that the construction made.
  std::vector<std::string> order;
  for (int i = 0; i < naif.Keywords(); i++) order.push_back(naif[i].Name());
  EXPECT_EQ(order, (std::vector<std::string>{"BODY499_RADII", "BODY_FRAME_CODE",
                                             "INS-999001_TRANSX", "INS-999001_PIXEL_PITCH",
                                             "INS-999001_FRAME", "INS-999001_NAME"}));
  // Rounded to 14 significant digits, 0.0070000000000000007 becomes 0.007. The lookup above
  // returned the pool's full double, so only the recorded copy loses the last digits.
  EXPECT_EQ(values(naif, "INS-999001_PIXEL_PITCH"), std::vector<std::string>{"0.007"});
  EXPECT_EQ(values(naif, "INS-999001_FRAME"), std::vector<std::string>{"-5"});
  EXPECT_EQ(values(naif, "INS-999001_NAME"), std::vector<std::string>{"ORVA TEST CAMERA"});

  // The same object answers a later run without kernels.
  Pvl later = reread(label(&naif), dir);
  // The pool is emptied before the second object is built. Without this step a lookup that wrongly
  // went to the pool would still find values.ti, and the test could not tell the two roads apart.
  kclear_c();
  Spice stored(later, false);
  Distance radii[3];
  stored.Radii(radii);
  EXPECT_DOUBLE_EQ(radii[2].GetDistance(Distance::Kilometers), 3376.2);
  EXPECT_DOUBLE_EQ(stored.GetDouble("INS-999001_TRANSX", 2), -0.125);
  // Here the answer is exactly 0.007, the rounded form, and not the double that the pool gave to
  // the first object. Results that must survive bit for bit go through storeResult instead.
  EXPECT_EQ(stored.GetDouble("INS-999001_PIXEL_PITCH"), 0.007);
  EXPECT_EQ(stored.GetInteger("INS-999001_FRAME"), -5);
  EXPECT_EQ(stored.GetString("INS-999001_NAME"), "ORVA TEST CAMERA");
}

// The stored object holds one key that the pool lacks and a radius of 1.0 where the pool has
// 3396.19, so any answer taken from it would be noticed. Passing noTables as true makes the object
// use the kernels although the stored object is in the label.
TEST_F(SpiceValues, KernelLookupsFailWithoutStoringAndIgnoreTheStoredObject) {
  PvlObject naif("NaifKeywords");
  naif.AddKeyword(PvlKeyword("INS-999001_MISSING", "1.5"));
  naif.AddKeyword(PvlKeyword("BODY499_RADII", "1.0"));
  Pvl lab = label(&naif);
  SpiceProbe spice(lab, true);

  OrvaTest::expectError([&] { spice.GetDouble("INS-999001_MISSING"); }, iException::IoError,
                        "Can not find [INS-999001_MISSING] in text kernels");
  // The radii have the indices 0 to 2, so index 3 is past the end. It gives the same message as an
  // unknown key, and so does the request for bytes that follows.
  OrvaTest::expectError([&] { spice.GetDouble("BODY499_RADII", 3); }, iException::IoError,
                        "Can not find [BODY499_RADII] in text kernels");
  OrvaTest::expectError([&] { spice.readValue("BODY499_RADII", Spice::BytesValue, 0); },
                        iException::IoError, "Can not find [BODY499_RADII] in text kernels");
  EXPECT_FALSE(spice.getStoredNaifKeywords().HasKeyword("INS-999001_MISSING"));

  EXPECT_DOUBLE_EQ(spice.GetDouble("BODY499_RADII"), 3396.19);
  // The radii have been recorded by now, and the stored lookup still returns null, because it does
  // not answer while values come from the kernels.
  EXPECT_TRUE(spice.readStoredValue("BODY499_RADII", Spice::DoubleValue, 0).isNull());

  // A toolkit error pending before the lookup surfaces first.
  setmsg_c("pending");
  sigerr_c("SPICE(ORVAPENDING)");
  // The key exists, so this lookup would succeed by itself. The exception therefore comes from the
  // error signalled just before, and its type is SpiceError rather than the IoError of a failed
  // lookup.
  try {
    spice.GetDouble("BODY499_RADII");
    FAIL() << "no error";
  }
  catch (iException &e) {
    EXPECT_EQ(e.Type(), iException::SpiceError);
  }
}

TEST_F(SpiceValues, StoredLookupsAnswerOnlyFromTheObject) {
  PvlObject naif("NaifKeywords");
  // One keyword carries a number, an empty value and a word, so the same key can succeed or fail
  // depending on the index and on the type asked for.
  PvlKeyword code("INS-999001_CODE", "-42");
  code.AddValue("");
  code.AddValue("seven");
  naif.AddKeyword(code);
  Pvl lab = reread(label(&naif), dir);
  SpiceProbe spice(lab, false);
  ASSERT_FALSE(spice.fromKernels());

  EXPECT_EQ(spice.GetInteger("INS-999001_CODE", 0), -42);
  EXPECT_DOUBLE_EQ(spice.GetDouble("INS-999001_CODE", 0), -42.0);
  // The value added as empty text reads as the integer 0, while the double lookup of the same
  // index is an error in the table below. A caller of GetInteger cannot tell such an entry from a
  // stored zero.
  EXPECT_EQ(spice.GetInteger("INS-999001_CODE", 1), 0);
  EXPECT_EQ(spice.GetString("INS-999001_CODE", 2), "seven");

  struct Case {
    std::string key;
    int index;
  } missing[] = {
    {"INS-999001_CODE", 1},      // an empty value is not a number
    {"INS-999001_CODE", 2},      // a text is not a number
    {"INS-999001_CODE", 3},      // beyond the stored values
    {"INS-999001_PIXEL_PITCH", 0},  // held by a loaded kernel, not by the object
  };
  for (Case const &c : missing) {
    SCOPED_TRACE(c.key + " " + std::to_string(c.index));
    std::string errors = OrvaTest::errorsOf([&] { spice.GetDouble(c.key, c.index); });
    // Searching backwards from position 0 can match only at the very start, so a result of 0 means
    // the text begins with this message. Checking the whole collected text also lets the next
    // check look for a stray conversion error.
    EXPECT_EQ(errors.rfind("**SPICE ERROR** The camera is requesting spice data [" + c.key +
                           "] that was not attached, please re-run kernattach", 0), 0u) << errors;
    // The failed conversion left no entry of its own.
    EXPECT_EQ(errors.find("Cannot convert"), std::string::npos) << errors;
  }
  // Stored lookups that fail raise their own exception and leave nothing pending in the toolkit,
  // so later toolkit calls are not disturbed.
  EXPECT_FALSE(failed_c());
}

TEST_F(SpiceValues, StoreValueFillsAndOverwritesInPlace) {
  Pvl lab = label();
  SpiceProbe spice(lab);
  // Index 1 is stored before index 0, then index 0 is filled, and finally index 1 is overwritten
  // with a value of another type. The keyword must end with two values, since each store replaces
  // what is at its index.
  spice.storeValue("A", 1, Spice::IntegerValue, 7);
  spice.storeValue("B", 0, Spice::BytesValue, QByteArray("\x01\xab", 2));
  spice.storeValue("A", 0, Spice::StringValue, QString("text"));
  spice.storeValue("A", 1, Spice::DoubleValue, 1.0 / 3.0);
  PvlObject naif = spice.getStoredNaifKeywords();
  ASSERT_EQ(naif.Keywords(), 4);  // after the radii and the body frame code
  // The lower-case "a" finds the keyword "A", so names match whatever their case. One third is cut
  // to 14 digits, and in the next check the bytes 01 and ab become two hexadecimal digits each.
  EXPECT_EQ(values(naif, "a"), (std::vector<std::string>{"text", "0.33333333333333"}));
  EXPECT_EQ(values(naif, "B"), std::vector<std::string>{"01ab"});

  OrvaTest::expectError(
      [&] { spice.storeValue("C", 0, static_cast<Spice::SpiceValueType>(4), 1); },
      iException::SpiceError, "Unable to store variant in labels for key [C]");
  // The rejected type must not leave an empty keyword behind, because a later run would find the
  // name in the label.
  EXPECT_FALSE(spice.getStoredNaifKeywords().HasKeyword("C"));
}

TEST_F(SpiceValues, ComputedDoublesRoundTripBitForBit) {
  // The list covers values that a decimal text easily spoils: a negative zero, fractions without a
  // finite decimal form, a subnormal number and the largest finite double.
  std::vector<double> numbers = {1.0, -0.0, 1.0 / 3.0, 6.02214076e23, -4.9e-324,
                                 1.7976931348623157e308, 302400184.18392843};
  // Python packs the same doubles as little-endian bytes, which gives an independent text to
  // compare with. The numbers are passed as hexadecimal floats, so no decimal rounding takes place
  // on the way to the script.
  std::ostringstream script;
  script << "import struct\nfor x in [";
  for (double x : numbers) script << "float.fromhex('" << std::hexfloat << x << "'),";
  script << "]:\n    print(struct.pack('<d', x).hex())\n";
  std::istringstream expected(OrvaTest::python(script.str()));

  Pvl lab = label();
  SpiceProbe kernels(lab);
  for (size_t i = 0; i < numbers.size(); i++) {
    kernels.storeResult("R" + iString((int) i), Spice::DoubleValue, numbers[i]);
    // With kernels, results are never answered from the object.
    EXPECT_TRUE(kernels.getStoredResult("R" + iString((int) i), Spice::DoubleValue).isNull());
  }
  PvlObject naif = kernels.getStoredNaifKeywords();
  // The double 1.0 has the bit pattern 3ff0000000000000. Written with the lowest byte first it
  // becomes 000000000000f03f, that is 16 digits for 8 bytes, under the result's name with
  // "_COMPUTED" appended.
  EXPECT_EQ(values(naif, "R0_COMPUTED"), std::vector<std::string>{"000000000000f03f"});
  for (size_t i = 0; i < numbers.size(); i++) {
    std::string hex;
    std::getline(expected, hex);
    EXPECT_EQ(values(naif, "R" + std::to_string(i) + "_COMPUTED"), std::vector<std::string>{hex});
  }

  // Malformed stored doubles count as absent.
  naif.AddKeyword(PvlKeyword("SHORT_COMPUTED", "000000000000f0"));
  // Each of these entries breaks the form in one way: 7 bytes, 9 bytes, an odd number of digits,
  // letters that are not hexadecimal, and spaces between the bytes. A double is accepted only from
  // exactly 16 hexadecimal digits, so a damaged label counts as having no result.
  naif.AddKeyword(PvlKeyword("LONG_COMPUTED", "000000000000f03f00"));
  naif.AddKeyword(PvlKeyword("ODD_COMPUTED", "000000000000f03"));
  naif.AddKeyword(PvlKeyword("NOTHEX_COMPUTED", "000000000000f0zz"));
  naif.AddKeyword(PvlKeyword("SPACED_COMPUTED", "00 00 00 00 00 00 f0 3f"));
  naif.AddKeyword(PvlKeyword("TEXT_COMPUTED", "a text"));

  // The constructor takes a non-const reference, to which the temporary returned by reread()
  // cannot bind. Assigning it to lab first yields an object that can be passed and that outlives
  // the call.
  SpiceProbe stored(lab = reread(label(&naif), dir), false);
  for (size_t i = 0; i < numbers.size(); i++) {
    QVariant v = stored.getStoredResult("R" + iString((int) i), Spice::DoubleValue);
    ASSERT_FALSE(v.isNull());
    double back = v.toDouble();
    // The bytes are compared because == cannot see the sign of a zero: -0.0 == 0.0 is true, though
    // their bit patterns differ.
    EXPECT_EQ(std::memcmp(&back, &numbers[i], sizeof(double)), 0) << numbers[i];
  }
  for (std::string bad : {"SHORT", "LONG", "ODD", "NOTHEX", "SPACED", "MISSING"}) {
    EXPECT_TRUE(stored.getStoredResult(bad, Spice::DoubleValue).isNull()) << bad;
  }
  // The entry that is malformed as a double is a valid text, so the type asked for decides how a
  // stored result is read.
  EXPECT_EQ(stored.getStoredResult("TEXT", Spice::StringValue).toString(), QString("a text"));
}

TEST_F(SpiceValues, ClockTimesAreComputedWithKernelsAndStoredOtherwise) {
  furnsh_c(kernel("lsk/naif0001.tls").c_str());
  furnsh_c(kernel("sclk/orvatest_one.tsc").c_str());
  ASSERT_FALSE(failed_c());

  // The clock model's value for this reading.
  std::ifstream in(ORVA_BINARY_DIR "/naifkernels/sclk_expected.txt");
  std::string line, routine, file, text;
  int sc = 0;
  // NaN stands for "no such line yet". If the file lacks the reading, the assertion after the loop
  // stops the test instead of letting it compare with a made-up number.
  double expected = NAN;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    double et = 0.0;
    s >> routine >> file >> sc >> et >> text;
    if (routine == "scs2e" && sc == -999 && text == "500000:128") expected = et;
  }
  ASSERT_FALSE(std::isnan(expected));

  Pvl lab = label();
  Spice kernels(lab);
  double first = kernels.getClockTime("500000:128").Et();
  EXPECT_NEAR(first, expected, 1e-6);
  // Leaving out the clock code uses the object's own, here -999, so both calls convert the same
  // reading and must agree exactly.
  EXPECT_EQ(kernels.getClockTime("500000:128", -999).Et(), first);
  PvlObject naif = kernels.getStoredNaifKeywords();
  // The name of the stored result joins the clock code and the reading, so equal readings of two
  // clocks do not collide. The value is the 16-digit form of the double.
  ASSERT_TRUE(naif.HasKeyword("CLOCK_ET_-999_500000:128_COMPUTED"));
  EXPECT_EQ(naif.FindKeyword("CLOCK_ET_-999_500000:128_COMPUTED")[0].size(), 16u);

  // With kernels the toolkit converts again every time: without its clock
  // kernel the conversion fails and the failure is left pending.
  unload_c(kernel("sclk/orvatest_one.tsc").c_str());
  // The call returns although the conversion failed, and its result is not used. That the error is
  // pending shows that the first, already recorded result was not reused.
  kernels.getClockTime("500000:128");
  EXPECT_TRUE(failed_c());
  reset_c();

  // A later run answers from the stored result, never calling the toolkit.
  kclear_c();
  Spice stored(lab = reread(label(&naif), dir), false);
  // Exact equality is possible because the time was stored as the bytes of the double, not as
  // rounded decimal text.
  EXPECT_EQ(stored.getClockTime("500000:128").Et(), first);
  EXPECT_EQ(stored.getClockTime("500000:128").Et(), first);
  EXPECT_FALSE(failed_c());

  // An unstored reading on the stored road goes to the toolkit, whose
  // failure surfaces at the next check.
  stored.getClockTime("1:0");
  EXPECT_TRUE(failed_c());
  EXPECT_EQ(shortMessage().rfind("SPICE(", 0), 0u);
}

// ---------------------------------------------------------------------------
// Construction, time and caches

namespace {
  typedef std::vector<double> Vec;

  // Counts the loaded files of every type, whoever loaded them. A test that furnishes kernels of
  // its own has to include them in the number it expects.
  int loadedKernels() {
    SpiceInt count = 0;
    ktotal_c("ALL", &count);
    return count;
  }

  //! Whether NAIF has the file loaded.
  bool furnished(std::string const &file) {
    // The two lengths passed to kinfo_c are the sizes of these arrays and have to change with
    // them. The file must be spelled as it was when it was furnished, since the toolkit looks it
    // up by that name.
    char type[32], source[128];
    SpiceInt handle = 0;
    SpiceBoolean found = SPICEFALSE;
    kinfo_c(file.c_str(), 32, 128, type, source, &handle, &found);
    return found == SPICETRUE;
  }

  //! Reaches the state that derived classes read.
  class SpiceState : public Spice {
    public:
      using Spice::Spice;
      bool fromKernels() const { return p_fromKernels; }
      // Hides the base class accessor of the same name, which returns a pointer that is null until
      // the position is loaded. This one dereferences it, so it may be called only on an object
      // that has loaded the source; the same goes for the three accessors below.
      SpicePosition &instrumentPosition() { return *p_instrumentPosition; }
      SpicePosition &sunPosition() { return *p_sunPosition; }
      SpiceRotation &instrumentRotation() { return *p_instrumentRotation; }
      SpiceRotation &bodyRotation() { return *p_bodyRotation; }
      bool isSky() const { return p_isSky; }
      int spkBodyCode() const { return p_spkBodyCode; }
  };

  // The length comes from the expected vector alone, so the pointer must lead to at least that
  // many values. The text and the index name the component that is off.
  void expectNear(Vec const &expected, double const *actual, double tolerance,
                  std::string const &what) {
    for (size_t i = 0; i < expected.size(); i++) {
      EXPECT_NEAR(actual[i], expected[i], tolerance) << what << " [" << i << "]";
    }
  }

  class SpiceCubes : public ::testing::Test {
    protected:
      void SetUp() override {
        reset_c();
        kclear_c();
      }
      void TearDown() override {
        iException::Clear();
        reset_c();
        kclear_c();
      }

      //! A fixture cube of the scene, read back as a later run sees its label.
      Pvl cube(OrvaTest::SpiceScene const &scene,
               std::function<void(Pvl &)> const &edit = nullptr,
               std::vector<std::string> const &tables = {"InstrumentPosition",
                   "InstrumentPointing", "SunPosition", "BodyRotation"}) {
        // The counter gives every cube of a test its own file, so several can exist side by side.
        // The edit function works on the label before it is written and goes through the text
        // form, unlike changes made later to the returned label, which stay in memory.
        std::string path = dir.file("scene" + std::to_string(count++) + ".cub");
        OrvaTest::writeSpiceCube(path, scene, edit, tables);
        return Pvl(path);
      }

      // Returns a reference into the label, so assignments through it change what the next Spice
      // object sees. The label has to outlive the reference. Traverse is needed because the group
      // lies inside the OrvaCube object.
      static PvlGroup &kernels(Pvl &lab) { return lab.FindGroup("Kernels", Pvl::Traverse); }

      OrvaTest::TempDir dir;
      int count = 0;
  };
}

TEST_F(SpiceCubes, TheTableRoadAnswersFromTheCubeWithoutKernels) {
  OrvaTest::SpiceScene scene;
  // The three radii differ from each other, so a mix-up of axes would show, and one is checked in
  // metres to cover the unit as well.
  scene.radii[0] = 3397.0;
  scene.radii[1] = 3395.5;
  scene.radii[2] = 3376.2;
  Pvl lab = cube(scene);
  SpiceState spice(lab);
  EXPECT_FALSE(spice.fromKernels());
  EXPECT_EQ(loadedKernels(), 0);
  EXPECT_FALSE(Spice::HasKernels(lab));

  Distance radii[3];
  spice.Radii(radii);
  EXPECT_DOUBLE_EQ(radii[0].GetDistance(Distance::Kilometers), 3397.0);
  EXPECT_DOUBLE_EQ(radii[2].GetDistance(Distance::Meters), 3376200.0);
  EXPECT_EQ(spice.Target(), "Mars");
  EXPECT_EQ(spice.NaifBodyCode(), 499);
  EXPECT_EQ(spice.NaifSpkCode(), -999);
  EXPECT_EQ(spice.NaifCkCode(), -999001);
  EXPECT_EQ(spice.NaifIkCode(), -999001);
  EXPECT_EQ(spice.NaifSclkCode(), -999);
  EXPECT_EQ(spice.instrumentPosition().GetSource(), SpicePosition::Memcache);
  EXPECT_EQ(spice.bodyRotation().GetSource(), SpiceRotation::Memcache);
  // The solar longitude comes from the body rotation table and stays.
  EXPECT_FALSE(spice.SolarLongitude().Valid());

  // At table times the states are the analytic ones, rotated body-fixed.
  for (double et : {1000.0, 1004.0, 1010.0}) {
    SCOPED_TRACE(et);
    spice.SetTime(iTime(et));
    EXPECT_EQ(spice.Time().Et(), et);
    Vec body = scene.bodyRotation(et);
    Vec sc = scene.spacecraft(et);
    Vec sun = scene.sun(et);
    double p[3];
    spice.InstrumentPosition(p);
    expectNear(OrvaTest::rotate(body, Vec(sc.begin(), sc.begin() + 3)), p, 1e-6, "spacecraft");
    spice.InstrumentVelocity(p);
    // The expected velocity is the J2000 velocity turned into the body-fixed axes. It has no term
    // for the spin of the body itself, so it is not the speed relative to the surface.
    expectNear(OrvaTest::rotate(body, Vec(sc.begin() + 3, sc.end())), p, 1e-9, "velocity");
    spice.SunPosition(p);
    expectNear(OrvaTest::rotate(body, Vec(sun.begin(), sun.begin() + 3)), p, 1e-3, "sun");
    EXPECT_NEAR(spice.TargetCenterDistance(), scene.orbitRadius, 1e-6);
    EXPECT_NEAR(spice.SolarLongitude().GetAngle(Angle::Degrees), 123.25, 1e-12);
  }
}

TEST_F(SpiceCubes, SubPointsAgreeWithARayEllipsoidPeer) {
  OrvaTest::SpiceScene scene;
  scene.radii[0] = 3400.0;
  scene.radii[1] = 3300.0;
  scene.radii[2] = 3200.0;
  scene.startTime = 0.0;
  scene.endTime = 7000.0;
  // 701 points over 7000 s are 10 s apart. This spacing sets the error of the interpolated
  // spacecraft position and with it the tolerance further down.
  scene.points = 701;
  Pvl lab = cube(scene);
  Spice spice(lab);

  std::ostringstream script;
  script.precision(17);
  // The peer scales a direction u to the ellipsoid by dividing it by the root of the sum of (u /
  // abc) squared, and then takes the planetocentric latitude and longitude of that point. For u =
  // (1, 0, 0) this gives (3400, 0, 0), hence 0 and 0. The modulo maps negative longitudes into the
  // range the class returns, so -90 becomes 270.
  script << "import numpy as np\nabc = np.array([3400.0, 3300.0, 3200.0])\n"
            "def point(u):\n"
            "    u = np.array(u) / np.linalg.norm(u)\n"
            "    p = u / np.sqrt(np.sum((u / abc) ** 2))\n"
            "    lat = np.degrees(np.arctan2(p[2], np.hypot(p[0], p[1])))\n"
            "    lon = np.degrees(np.arctan2(p[1], p[0])) % 360.0\n"
            "    print(repr(lat), repr(lon))\n";
  std::vector<double> times = {0.0, 1234.5, 3530.0, 5000.0, 6999.0};
  for (double et : times) {
    Vec body = scene.bodyRotation(et);
    Vec sc = scene.spacecraft(et), sun = scene.sun(et);
    Vec s = OrvaTest::rotate(body, Vec(sun.begin(), sun.begin() + 3));
    Vec c = OrvaTest::rotate(body, Vec(sc.begin(), sc.begin() + 3));
    script << "point([" << s[0] << "," << s[1] << "," << s[2] << "])\n";
    script << "point([" << c[0] << "," << c[1] << "," << c[2] << "])\n";
  }
  // The script printed two lines for each time, the sun's point and then the spacecraft's. The
  // loop has to ask for them in the same order, or the two would be compared crosswise.
  std::istringstream peer(OrvaTest::python(script.str()));
  for (double et : times) {
    SCOPED_TRACE(et);
    spice.SetTime(iTime(et));
    double lat, lon, expectedLat, expectedLon;
    spice.SubSolarPoint(lat, lon);
    peer >> expectedLat >> expectedLon;
    EXPECT_NEAR(lat, expectedLat, 1e-6);
    EXPECT_NEAR(lon, expectedLon, 1e-6);
    EXPECT_GE(lon, 0.0);
    EXPECT_LT(lon, 360.0);
    spice.SubSpacecraftPoint(lat, lon);
    peer >> expectedLat >> expectedLon;
    // The table holds points 10 s apart: linear interpolation of the orbit.
    EXPECT_NEAR(lat, expectedLat, 2e-3);
    EXPECT_NEAR(lon, expectedLon, 2e-3);
    EXPECT_GE(lon, 0.0);
    EXPECT_LT(lon, 360.0);
  }
}

TEST_F(SpiceCubes, TheConstructorsDecideWhatIsFurnished) {
  OrvaTest::SpiceScene scene;
  {
    // The two-argument constructor with noTables furnishes the other kernel
    // keywords, skips the "Table" values and still reads the tables.
    Pvl lab = cube(scene);
    SpiceState spice(lab, true);
    EXPECT_TRUE(spice.fromKernels());
    EXPECT_EQ(loadedKernels(), 5);
    EXPECT_EQ(spice.instrumentPosition().GetSource(), SpicePosition::Memcache);
    EXPECT_EQ(spice.instrumentRotation().GetSource(), SpiceRotation::Memcache);
    // With kernels the radii are read from the pool.
    EXPECT_TRUE(spice.getStoredNaifKeywords().HasKeyword("BODY499_RADII"));
  }
  // The object lived in the block above, so its destructor has already run and must have unloaded
  // the five files. The next block starts from an empty pool for the same reason.
  EXPECT_EQ(loadedKernels(), 0);
  {
    // "table" in lower case: the one-argument constructor compares exactly,
    // so kernels are used, while the tables are still read.
    Pvl lab = cube(scene, [](Pvl &l) { kernels(l)["TargetPosition"] = "table"; });
    SpiceState spice(lab);
    EXPECT_TRUE(spice.fromKernels());
    EXPECT_EQ(loadedKernels(), 5);
    EXPECT_EQ(spice.sunPosition().GetSource(), SpicePosition::Memcache);
    EXPECT_EQ(spice.bodyRotation().GetSource(), SpiceRotation::Memcache);
  }
  {
    // An OriginalInstrument group sends the lookups to the kernels.
    scene.originalInstrument = true;
    Pvl lab = cube(scene);
    SpiceState spice(lab, false);
    EXPECT_TRUE(spice.fromKernels());
  }
  EXPECT_EQ(loadedKernels(), 0);
}

TEST_F(SpiceCubes, KernelKeywordValuesAreReadInOrder) {
  OrvaTest::SpiceScene scene;
  std::string pck = OrvaTest::testTree() + "/data/kernels/pck/";
  // Edited in memory: an empty value is written to a file as Null.
  Pvl lab = cube(scene);
  // The list is an empty value, file a, "null" and file b. The empty value is passed over, file a
  // is furnished, and "null" ends the list before file b is reached, which makes 5 + 1 = 6 loaded
  // files.
  PvlKeyword extra("Extra", "");
  extra.AddValue(pck + "orvatest_a.tpc");
  extra.AddValue("null");
  extra.AddValue(pck + "orvatest_b.tpc");
  kernels(lab).AddKeyword(extra);
  Spice spice(lab, true);
  // Five keywords of one file each, and the first file of Extra alone.
  EXPECT_EQ(loadedKernels(), 6);
  EXPECT_TRUE(furnished(pck + "orvatest_a.tpc"));
  EXPECT_FALSE(furnished(pck + "orvatest_b.tpc"));
}

TEST_F(SpiceCubes, EmptyKernelValuesReadBackFromTheLabelAreSkipped) {
  // An empty value reaches the cube's label as Null, and Null is skipped as
  // the empty value was: it does not end the list.
  OrvaTest::SpiceScene scene;
  std::string pck = OrvaTest::testTree() + "/data/kernels/pck/";
  Pvl lab = cube(scene, [&](Pvl &l) {
    PvlKeyword extra("Extra", "");
    extra.AddValue(pck + "orvatest_a.tpc");
    extra.AddValue("");
    extra.AddValue(pck + "orvatest_b.tpc");
    kernels(l).AddKeyword(extra);
  });
  // The spelling matters: "Null", as the label writes an empty value, is skipped, whereas the
  // "null" of the test above ends the list. Both files are therefore reached, and the count is 5 +
  // 2 = 7.
  ASSERT_EQ(kernels(lab)["Extra"][0], "Null");
  ASSERT_EQ(kernels(lab)["Extra"][2], "Null");
  Spice spice(lab, true);
  EXPECT_EQ(loadedKernels(), 7);
  EXPECT_TRUE(furnished(pck + "orvatest_a.tpc"));
  EXPECT_TRUE(furnished(pck + "orvatest_b.tpc"));
}

TEST_F(SpiceCubes, CodesFollowTheInstrumentCodeAndTheOverrides) {
  OrvaTest::SpiceScene scene;
  scene.ikCode = -1001;
  // The position and pointing tables are not written, and the two assignments below set their
  // keywords to "NULL", so the test rests on the codes alone.
  Pvl lab = cube(scene, [](Pvl &l) { (void) l; }, {"SunPosition", "BodyRotation"});
  kernels(lab)["InstrumentPosition"] = "NULL";
  kernels(lab)["InstrumentPointing"] = "NULL";
  {
    Spice spice(lab);
    // The spacecraft and clock codes are the instrument code divided by 1000 and truncated, -1001
    // giving -1, while the pointing code takes the instrument code undivided.
    EXPECT_EQ(spice.NaifSpkCode(), -1);
    EXPECT_EQ(spice.NaifSclkCode(), -1);
    EXPECT_EQ(spice.NaifCkCode(), -1001);
    EXPECT_EQ(spice.NaifIkCode(), -1001);
  }
  PvlGroup &k = kernels(lab);
  // Each override has a value of its own, so a code that picked up the wrong keyword would show.
  // NaifFrameCode takes the place of the instrument code although NaifIkCode is still in the
  // group.
  k.AddKeyword(PvlKeyword("NaifFrameCode", "-82360"));
  k.AddKeyword(PvlKeyword("NaifSpkCode", "-82"));
  k.AddKeyword(PvlKeyword("NaifCkCode", "-82000"));
  k.AddKeyword(PvlKeyword("NaifSclkCode", "-83"));
  k.AddKeyword(PvlKeyword("NaifSpkBodyCode", "4"));
  SpiceState spice(lab);
  EXPECT_EQ(spice.NaifIkCode(), -82360);
  EXPECT_EQ(spice.NaifSpkCode(), -82);
  EXPECT_EQ(spice.NaifCkCode(), -82000);
  EXPECT_EQ(spice.NaifSclkCode(), -83);
  EXPECT_EQ(spice.spkBodyCode(), 4);
}

TEST_F(SpiceCubes, ASkyTargetHasNoBody) {
  OrvaTest::SpiceScene scene;
  scene.target = "Sky";
  scene.bodyFrameCode = 1;
  Pvl lab = cube(scene);
  // In the test of the codes this same keyword set the ephemeris centre to 4. For a sky target it
  // has no effect, as the check of the spacecraft code below shows.
  kernels(lab).AddKeyword(PvlKeyword("NaifSpkBodyCode", "4"));
  kernels(lab).AddKeyword(PvlKeyword("NaifBodyCode", "7"));
  SpiceState spice(lab);
  EXPECT_TRUE(spice.isSky());
  Distance radii[3];
  spice.Radii(radii);
  for (Distance const &r : radii) EXPECT_DOUBLE_EQ(r.GetDistance(Distance::Meters), 1000.0);
  // The body takes the spacecraft code, then the override; the ephemeris
  // centre keeps the spacecraft code.
  EXPECT_EQ(spice.spkBodyCode(), -999);
  EXPECT_EQ(spice.bodyRotation().ConstantFrameChain()[0], 1);
  spice.SetTime(iTime(1005.0));
  EXPECT_FALSE(spice.SolarLongitude().Valid());
}

TEST_F(SpiceCubes, NadirPointingIsBuiltFromTheInstrumentCode) {
  OrvaTest::writeFile(dir.file("nadir.ti"), "KPL/IK\n\\begindata\n"
                      "INS-999001_TRANSX = ( 0.0 0.0 0.01 )\n\\begintext\n");
  // The object furnishes nothing from this label, so the test loads the kernel with the TRANSX
  // values itself. That file is the one counted at the end. The keyword is in lower case here and
  // "Nadir" in kernelLabel(), and both select nadir pointing.
  furnsh_c(dir.file("nadir.ti").c_str());
  OrvaTest::SpiceScene scene;
  Pvl lab = cube(scene, [](Pvl &l) { kernels(l)["InstrumentPointing"] = "nadir"; });
  SpiceState spice(lab);
  EXPECT_EQ(spice.instrumentRotation().GetSource(), SpiceRotation::Nadir);
  EXPECT_EQ(loadedKernels(), 1);  // the test's own
}

TEST_F(SpiceCubes, HasKernelsLooksAtThePositionAndPointingFiles) {
  // The rows with only file names give true, and the files need not exist, as only the names are
  // examined. One "Table", "nadir", "NULL" or empty value turns the answer to false, even as the
  // second value of a list or in an extra keyword. A Spacecraft keyword replaces its Instrument
  // counterpart, so the "Table" and "NULL" of that row do not count.
  struct Case {
    std::string name;
    std::vector<std::pair<std::string, std::vector<std::string> > > keys;
    bool expected;
  } cases[] = {
    {"files", {{"TargetPosition", {"a.bsp"}}, {"InstrumentPosition", {"b.bsp", "c.bsp"}},
               {"InstrumentPointing", {"d.bc"}}}, true},
    {"table", {{"TargetPosition", {"a.bsp"}}, {"InstrumentPosition", {"Table"}},
               {"InstrumentPointing", {"d.bc"}}}, false},
    {"nadir", {{"TargetPosition", {"a.bsp"}}, {"InstrumentPosition", {"b.bsp"}},
               {"InstrumentPointing", {"d.bc", "nadir"}}}, false},
    {"empty", {{"TargetPosition", {"a.bsp"}}, {"InstrumentPosition", {"b.bsp"}},
               {"InstrumentPointing", {""}}}, false},
    {"spacecraft keywords win",
     {{"TargetPosition", {"a.bsp"}}, {"InstrumentPosition", {"Table"}},
      {"SpacecraftPosition", {"b.bsp"}}, {"InstrumentPointing", {"NULL"}},
      {"SpacecraftPointing", {"d.bc"}}}, true},
    {"extra", {{"TargetPosition", {"a.bsp"}}, {"InstrumentPosition", {"b.bsp"}},
               {"InstrumentPointing", {"d.bc"}}, {"Extra", {"NULL"}}}, false},
    {"frame", {{"TargetPosition", {"a.bsp"}}, {"InstrumentPosition", {"b.bsp"}},
               {"InstrumentPointing", {"d.bc"}}, {"Frame", {"f.tf"}}}, true},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.name);
    Pvl lab;
    PvlGroup k("Kernels");
    for (auto const &key : c.keys) {
      // The keyword starts without values and gets them one by one, so the row with a single empty
      // text yields one empty value, not a keyword with no value at all.
      PvlKeyword keyword(key.first);
      for (std::string const &v : key.second) keyword.AddValue(v);
      k.AddKeyword(keyword);
    }
    PvlObject cubeObject("OrvaCube");
    cubeObject.AddGroup(k);
    lab.AddObject(cubeObject);
    EXPECT_EQ(Spice::HasKernels(lab), c.expected);
  }
}

TEST_F(SpiceCubes, ConstructionErrors) {
  OrvaTest::SpiceScene scene;
  std::string missing = dir.file("missing.tpc");
  struct Case {
    std::string name;
    std::function<void(Pvl &)> edit;
    bool noTables;
    iException::errType type;
    std::string message;
  } cases[] = {
    {"missing file", [&missing](Pvl &l) {
       // The path is appended behind the file the keyword already names. Kernels can thus be
       // furnished before the failure, which gives the count of zero after it a meaning.
       kernels(l)["TargetAttitudeShape"].AddValue(missing);
     }, true, iException::IoError, "Spice file does not exist [" + missing + "]"},
    {"unknown target", [](Pvl &l) {
       l.FindGroup("Instrument", Pvl::Traverse)["TargetName"] = "Vulcan";
     }, false, iException::IoError, "Could not convert Target [Vulcan] to NAIF code"},
    {"no pointing", [](Pvl &l) { kernels(l)["InstrumentPointing"].Clear(); }, false,
     iException::CameraError, "No camera pointing available"},
    {"no position", [](Pvl &l) { kernels(l)["InstrumentPosition"].Clear(); }, false,
     iException::CameraError, "No instrument position available"},
    {"radii not attached", [](Pvl &l) {
       l.FindObject("NaifKeywords").DeleteKeyword("BODY499_RADII");
     }, false, iException::SpiceError,
     "The camera is requesting spice data [BODY499_RADII] that was not attached, please re-run "
     "kernattach"},
    {"radii not in kernels", [](Pvl &l) { kernels(l)["TargetAttitudeShape"] = "NULL"; }, true,
     iException::IoError, "Can not find [BODY499_RADII] in text kernels"},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.name);
    Pvl lab = cube(scene);
    c.edit(lab);
    // C++ does not run the destructor of an object whose construction fails. The release of
    // kernels checked below therefore cannot be left to ~Spice() and has to happen while the
    // exception leaves the constructor.
    OrvaTest::expectError([&] { Spice spice(lab, c.noTables); }, c.type, c.message);
    // Whatever the construction furnished before failing is unloaded again.
    EXPECT_EQ(loadedKernels(), 0);
  }

  // A body whose frame the toolkit does not know.
  OrvaTest::writeFile(dir.file("rock.tpc"), "KPL/PCK\n\\begindata\n"
                      "NAIF_BODY_NAME += ( 'ORVA ROCK' )\nNAIF_BODY_CODE += ( 2000123 )\n"
                      "BODY2000123_RADII = ( 3.0 2.0 1.0 )\n\\begintext\n");
  // The kernel adds the name and code with +=, which extends the pool's lists, and it supplies
  // radii as well. The target is thus known to the toolkit, and the step that fails is the search
  // for its body-fixed frame, named after the body with IAU_ in front.
  Pvl lab = cube(scene, [this](Pvl &l) {
    kernels(l)["TargetAttitudeShape"] = dir.file("rock.tpc");
    l.FindGroup("Instrument", Pvl::Traverse)["TargetName"] = "Orva Rock";
  });
  OrvaTest::expectError([&] { Spice spice(lab, true); }, iException::IoError,
                        "Can not find NAIF code for [IAU_ORVA ROCK]");
  EXPECT_EQ(loadedKernels(), 0);

  // A missing table is the table's own error.
  Pvl noTable = cube(scene, nullptr, {"InstrumentPosition", "SunPosition", "BodyRotation"});
  EXPECT_THROW(Spice spice(noTable), iException);
  iException::Clear();
}

TEST_F(SpiceCubes, CreateCacheChecksItsArgumentsAndKeepsTableSources) {
  OrvaTest::SpiceScene scene;
  Pvl lab = cube(scene);
  SpiceState spice(lab);
  OrvaTest::expectError([&] { spice.TargetCenterDistance(); }, iException::ProgrammerError,
                        "You must call SetTime first");
  double p[3], lat, lon;
  // Each accessor is called on an object that has its tables but no time yet. The output variables
  // are uninitialised, which does no harm because the exception comes before they are read.
  for (auto f : std::vector<std::function<void()> >{
         [&] { spice.SunPosition(p); }, [&] { spice.InstrumentPosition(p); },
         [&] { spice.InstrumentVelocity(p); }, [&] { spice.SubSolarPoint(lat, lon); },
         [&] { spice.SubSpacecraftPoint(lat, lon); }, [&] { spice.Time(); }}) {
    OrvaTest::expectError(f, iException::ProgrammerError, "You must call SetTime first");
  }

  struct Case {
    double start, end;
    int size;
    iException::errType type;
    std::string message;
  } cases[] = {
    {1000, 1010, 0, iException::ProgrammerError, "Argument cacheSize must be greater than zero"},
    {1000, 1010, -3, iException::ProgrammerError, "Argument cacheSize must be greater than zero"},
    {1010, 1000, 5, iException::ProgrammerError,
     "Argument startTime must be less than or equal to endTime"},
  };
  for (Case const &c : cases) {
    OrvaTest::expectError([&] { spice.CreateCache(iTime(c.start), iTime(c.end), c.size, 1e-3); },
                          c.type, c.message);
  }
  // The rejected calls changed nothing: the cache times keep their initial 0.0, and the valid call
  // below is not refused as a second cache.
  EXPECT_EQ(spice.CacheStartTime().Et(), 0.0);

  // A time is set first so that the cache creation has one to forget, which the check after it
  // relies on.
  spice.SetTime(iTime(1002.0));
  spice.CreateCache(iTime(1001.0), iTime(1009.0), 100, 1e-3);
  EXPECT_EQ(spice.CacheStartTime().Et(), 1001.0);
  EXPECT_EQ(spice.CacheEndTime().Et(), 1009.0);
  // The table sources are left as they were loaded.
  EXPECT_EQ(spice.instrumentPosition().GetSource(), SpicePosition::Memcache);
  // The table keeps its own number of records and is not resampled to the 100 points asked for,
  // because its source was already in memory.
  EXPECT_EQ(spice.sunPosition().Cache("S").RecordCount(), scene.points);
  EXPECT_EQ(spice.instrumentRotation().CacheTimes().size(), (size_t) scene.points);
  // The time is forgotten.
  OrvaTest::expectError([&] { spice.SunPosition(p); }, iException::ProgrammerError,
                        "You must call SetTime first");
  // The distance still answers after the time was forgotten, while SunPosition() refuses. It needs
  // a time to have been set at least once, not a current one, and at the very start of this test
  // it failed as well.
  EXPECT_NEAR(spice.TargetCenterDistance(), scene.orbitRadius, 1e-6);
  OrvaTest::expectError([&] { spice.CreateCache(iTime(1001.0), iTime(1009.0), 10, 1e-3); },
                        iException::ProgrammerError, "A cache has already been created");
  EXPECT_EQ(spice.CacheEndTime().Et(), 1009.0);
  spice.SetTime(iTime(1003.0));
  spice.SunPosition(p);

  // One point with a padding cannot be cached.
  Pvl padded = cube(scene, [](Pvl &l) {
    kernels(l).AddKeyword(PvlKeyword("StartPadding", "1"));
  });
  SpiceState pad(padded);
  OrvaTest::expectError([&] { pad.CreateCache(iTime(1005.0), iTime(1005.0), 1, 1e-3); },
                        iException::UserError, "This instrument does not support time padding");
  // The start and end times may be equal, and two points are enough for a padded range. That the
  // same object accepts this call shows that the refused one did not count as a created cache.
  pad.CreateCache(iTime(1005.0), iTime(1005.0), 2, 1e-3);
}

TEST_F(SpiceCubes, PolynomialTablesAnswerWithoutKernels) {
  OrvaTest::SpiceScene scene;
  // The tables hold coefficients or Hermite points instead of plain states, and the time asked
  // for, 1004.5, is not a whole second. The position has to be evaluated from the polynomial,
  // hence the wider tolerance of 1e-2 km.
  scene.instrumentPositionForm = OrvaTest::SpiceScene::PositionPolynomial;
  scene.sunPositionForm = OrvaTest::SpiceScene::PositionHermite;
  scene.pointingForm = OrvaTest::SpiceScene::RotationPolynomial;
  scene.bodyRotationForm = OrvaTest::SpiceScene::RotationPolynomial;
  scene.solarLongitude = false;
  Pvl lab = cube(scene);
  SpiceState spice(lab);
  EXPECT_EQ(spice.bodyRotation().GetSource(), SpiceRotation::PolyFunction);
  // No kernel is there to compute a solar longitude from: it stays unset.
  spice.SetTime(iTime(1004.5));
  EXPECT_FALSE(spice.SolarLongitude().Valid());
  double p[3];
  spice.InstrumentPosition(p);
  Vec sc = scene.spacecraft(1004.5);
  expectNear(OrvaTest::rotate(scene.bodyRotation(1004.5), Vec(sc.begin(), sc.begin() + 3)), p,
             1e-2, "polynomial spacecraft");
  // (The first time made in a process loads the leap-second kernel.)
  int before = loadedKernels();
  spice.CreateCache(iTime(1000.0), iTime(1010.0), 20, 1e-3);
  spice.SetTime(iTime(1004.5));
  spice.InstrumentPosition(p);
  EXPECT_EQ(loadedKernels(), before);
}

TEST_F(SpiceCubes, CreateCacheKeepsPolynomialBodyRotationAndSun) {
  OrvaTest::SpiceScene scene;
  scene.sunPositionForm = OrvaTest::SpiceScene::PositionPolynomial;
  scene.bodyRotationForm = OrvaTest::SpiceScene::RotationPolynomial;
  Pvl lab = cube(scene);
  SpiceState spice(lab);
  ASSERT_EQ(spice.bodyRotation().GetSource(), SpiceRotation::PolyFunction);
  ASSERT_EQ(spice.sunPosition().GetSource(), SpicePosition::PolyFunction);
  // The geometry is saved before the cache is made and asked for again at the same time
  // afterwards. The time has to be set a second time because CreateCache drops it. The narrow
  // tolerance would reveal a sun or a body rotation replaced by interpolation between two points.
  spice.SetTime(iTime(1004.5));
  double sunBefore[3], scBefore[3];
  spice.SunPosition(sunBefore);
  spice.InstrumentPosition(scBefore);

  spice.CreateCache(iTime(1000.0), iTime(1010.0), 20, 1e-3);
  // Polynomials from the cube's tables are not resampled into two-point caches.
  EXPECT_EQ(spice.bodyRotation().GetSource(), SpiceRotation::PolyFunction);
  EXPECT_EQ(spice.sunPosition().GetSource(), SpicePosition::PolyFunction);
  spice.SetTime(iTime(1004.5));
  double sunAfter[3], scAfter[3];
  spice.SunPosition(sunAfter);
  spice.InstrumentPosition(scAfter);
  expectNear(Vec(sunBefore, sunBefore + 3), sunAfter, 1e-9, "sun");
  expectNear(Vec(scBefore, scBefore + 3), scAfter, 1e-9, "spacecraft");
}

// ---------------------------------------------------------------------------
// The kernel road on the generated kernels

namespace {
  //! The jplephem states of the NAIF layer's expected values: files target observer correction et.
  Vec expectedState(std::string const &files, int target, int observer,
                    std::string const &correction, double et) {
    // A line holds the kind, the files, the target, the observer, the correction and the time,
    // followed by the six numbers of the state in km and km/s. The time is compared exactly, so
    // callers can ask only for times listed in the file.
    std::ifstream in(ORVA_BINARY_DIR "/naifkernels/spk_expected.txt");
    std::string line;
    while (std::getline(in, line)) {
      std::istringstream s(line);
      std::string kind, f, corr;
      int t = 0, o = 0;
      double time = 0.0;
      s >> kind >> f >> t >> o >> corr >> time;
      if (kind != "state" || f != files || t != target || o != observer || corr != correction ||
          time != et) {
        continue;
      }
      Vec state(6);
      for (double &x : state) s >> x;
      return state;
    }
    // ADD_FAILURE records the failure without leaving the function, which must return a vector.
    // The six zeros let the caller index the result as usual.
    ADD_FAILURE() << "no expected state " << target << " " << observer << " " << et;
    return Vec(6, 0.0);
  }

  class SpiceKernels : public SpiceCubes {
    protected:
      void SetUp() override {
        // Times load the leap-second kernel once per process, for good: that
        // happens here, before the pool is emptied, so the tests count only
        // what the objects furnish whichever test runs first.
        if (m_timesLoadFirst) iTime().LoadLeapSecondKernel();
        SpiceCubes::SetUp();
        // The camera frame is defined with three zero angles relative to J2000, so its axes
        // coincide with those of J2000. The file is written anew in each test's directory and is
        // furnished through the label, not here.
        OrvaTest::writeFile(dir.file("orvacam.ti"), "KPL/IK\n\\begindata\n"
            "FRAME_ORVACAM = -999001\nFRAME_-999001_NAME = 'ORVACAM'\n"
            "FRAME_-999001_CLASS = 4\nFRAME_-999001_CLASS_ID = -999001\n"
            "FRAME_-999001_CENTER = -999\nTKFRAME_-999001_RELATIVE = 'J2000'\n"
            "TKFRAME_-999001_SPEC = 'ANGLES'\nTKFRAME_-999001_UNITS = 'RADIANS'\n"
            "TKFRAME_-999001_AXES = ( 1 2 3 )\nTKFRAME_-999001_ANGLES = ( 0.0 0.0 0.0 )\n"
                            "INS-999001_TRANSX = ( 0.0 0.0 0.01 )\n"
                            "INS-999001_FOCAL_LENGTH = 35.0\n\\begintext\n");
      }

      //! A label naming the generated kernels; pointing is nadir unless a CK is given.
      Pvl kernelLabel(std::string const &spk = "orvatest_main.bsp", bool ck = false) {
        // Without a CK the label leads to six loaded files: one ephemeris named by two keywords,
        // two shape files, the camera, the leap seconds and the clock. With a CK the pointing and
        // frame files bring the count to eight. The pointing and clock codes are then given
        // explicitly, since dividing -999001 would not yield -77.
        std::string k = OrvaTest::testTree() + "/data/kernels/";
        Pvl lab;
        PvlObject cubeObject("OrvaCube");
        PvlGroup instrument("Instrument");
        instrument.AddKeyword(PvlKeyword("TargetName", "Mars"));
        cubeObject.AddGroup(instrument);
        PvlGroup g("Kernels");
        g.AddKeyword(PvlKeyword("NaifIkCode", "-999001"));
        g.AddKeyword(PvlKeyword("TargetPosition", k + "spk/" + spk));
        g.AddKeyword(PvlKeyword("InstrumentPosition", k + "spk/" + spk));
        if (ck) {
          g.AddKeyword(PvlKeyword("InstrumentPointing", k + "ck/orvatest_ck_a.bc"));
          g.AddKeyword(PvlKeyword("Frame", k + "fk/orvatest.tf"));
          g.AddKeyword(PvlKeyword("NaifCkCode", "-77000"));
        }
        else {
          g.AddKeyword(PvlKeyword("InstrumentPointing", "Nadir"));
        }
        PvlKeyword shape("TargetAttitudeShape", k + "pck/pck00001.tpc");
        shape.AddValue(k + "pck/orvatest_frames.tpc");
        g.AddKeyword(shape);
        g.AddKeyword(PvlKeyword("Instrument", dir.file("orvacam.ti")));
        g.AddKeyword(PvlKeyword("InstrumentAddendum", "NULL"));
        g.AddKeyword(PvlKeyword("LeapSecond", k + "lsk/naif0001.tls"));
        g.AddKeyword(PvlKeyword("SpacecraftClock",
                                k + (ck ? "sclk/orvatest_ck.tsc" : "sclk/orvatest_one.tsc")));
        if (ck) g.AddKeyword(PvlKeyword("NaifSclkCode", "-77"));
        cubeObject.AddGroup(g);
        lab.AddObject(cubeObject);
        return lab;
      }

      // SetUp reads this flag, so a derived fixture has to change it in its constructor, which
      // runs before SetUp.
      bool m_timesLoadFirst = true;
  };

  //! The kernel tests in a process whose times have not loaded their kernel yet.
  class SpiceKernelsFirstTime : public SpiceKernels {
    protected:
      SpiceKernelsFirstTime() { m_timesLoadFirst = false; }
  };
}

TEST_F(SpiceKernels, PositionsFollowTheKernelsAndTheirCommentMarker) {
  {
    // The main ephemeris carries the marker (in lower case): the spacecraft
    // is read without aberration correction, the sun with it.
    Pvl lab = kernelLabel();
    SpiceState spice(lab);
    EXPECT_TRUE(spice.fromKernels());
    EXPECT_FALSE(Spice::HasKernels(lab));  // "Nadir" pointing
    for (double et : {900.0, 5000.25, 21600.0, 64877.0}) {
      SCOPED_TRACE(et);
      spice.SetTime(iTime(et));
      Vec expected = expectedState("orvatest_main.bsp", -999, 499, "NONE", et);
      expectNear(Vec(expected.begin(), expected.begin() + 3),
                 &spice.instrumentPosition().Coordinate()[0], 1e-6, "spacecraft");
      expectNear(Vec(expected.begin() + 3, expected.end()),
                 &spice.instrumentPosition().Velocity()[0], 1e-9, "velocity");
      double fixed[3];
      spice.InstrumentPosition(fixed);
      // The rotation is the object's own matrix. This checks that the position is the J2000 one
      // turned by the current body rotation, and not the orientation of the body itself.
      expectNear(OrvaTest::rotate(spice.bodyRotation().Matrix(), Vec(expected.begin(),
                                  expected.begin() + 3)), fixed, 1e-6, "body-fixed");
      EXPECT_NEAR(spice.TargetCenterDistance(), vnorm_c(&expected[0]), 1e-6);
    }
    for (double et : {3600.0, 30000.0, 70000.0}) {
      SCOPED_TRACE(et);
      spice.SetTime(iTime(et));
      // The sun is expected with light time and stellar aberration even though the marker has
      // switched the correction off for the spacecraft.
      Vec expected = expectedState("orvatest_main.bsp", 10, 499, "LT+S", et);
      expectNear(Vec(expected.begin(), expected.begin() + 3),
                 &spice.sunPosition().Coordinate()[0], 1e-3, "sun");
    }
  }
  EXPECT_EQ(loadedKernels(), 0);

  // The same ephemeris without the marker: the spacecraft is corrected for
  // light time and stellar aberration, some 0.1 km off its geometric place.
  Pvl lab = kernelLabel("orvatest_plain.bsp");
  SpiceState spice(lab);
  spice.SetTime(iTime(900.0));
  Vec expected = expectedState("orvatest_main.bsp", -999, 499, "NONE", 900.0);
  Vec const &c = spice.instrumentPosition().Coordinate();
  double d[3] = {c[0] - expected[0], c[1] - expected[1], c[2] - expected[2]};
  // The lower bound shows that a correction was applied at all, and the upper bound that it has
  // the size of an aberration and is not the result of a wrong body or frame.
  EXPECT_GT(vnorm_c(d), 0.01);
  EXPECT_LT(vnorm_c(d), 1.0);
}

TEST_F(SpiceKernels, CachesReleaseTheKernelsAndTheTwoRoadsAgree) {
  Pvl lab = kernelLabel("orvatest_main.bsp", true);
  SpiceState spice(lab);
  EXPECT_EQ(loadedKernels(), 8);  // the spacecraft and target ephemeris is one file
  EXPECT_EQ(spice.NaifCkCode(), -77000);
  EXPECT_EQ(spice.NaifSclkCode(), -77);

  // The geometry read straight from the kernels.
  struct Sample {
    double et;
    double position[3], sun[3];
    Vec pointing, body;
  };
  // The samples must be taken before CreateCache, which releases the kernels they are read from.
  // They include both ends of the range and times between them, where the caches have to
  // interpolate.
  std::vector<Sample> samples;
  for (double et : {800.0, 833.3, 901.0, 960.5, 1000.0}) {
    Sample s;
    s.et = et;
    spice.SetTime(iTime(et));
    spice.InstrumentPosition(s.position);
    spice.SunPosition(s.sun);
    s.pointing = spice.instrumentRotation().Matrix();
    s.body = spice.bodyRotation().Matrix();
    samples.push_back(s);
  }

  spice.CreateCache(iTime(800.0), iTime(1000.0), 100, 1e-4);
  EXPECT_EQ(loadedKernels(), 0);
  // The body rotation and the sun are cached at two points only, while the spacecraft and the
  // pointing get up to 100, thinned as far as the tolerance of 1e-4 allows. The comparison below
  // shows that this still reproduces the samples.
  EXPECT_EQ(spice.bodyRotation().CacheTimes().size(), 2u);
  EXPECT_EQ(spice.sunPosition().Cache("S").RecordCount(), 2);
  EXPECT_EQ(spice.instrumentPosition().GetSource(), SpicePosition::HermiteCache);
  EXPECT_LT(spice.instrumentPosition().Cache("P").RecordCount(), 100);
  EXPECT_EQ(spice.instrumentRotation().GetSource(), SpiceRotation::Memcache);
  EXPECT_LT(spice.instrumentRotation().CacheTimes().size(), 100u);
  // The solar longitude was computed at the middle of the range and stays.
  Longitude middle = spice.SolarLongitude();
  // CreateCache left no current time, so the longitude reads as unset although it has been
  // computed. Setting any time makes it available again, with the same value at both ends of the
  // range.
  EXPECT_FALSE(middle.Valid());
  spice.SetTime(iTime(800.0));
  middle = spice.SolarLongitude();
  ASSERT_TRUE(middle.Valid());
  spice.SetTime(iTime(1000.0));
  EXPECT_EQ(spice.SolarLongitude().GetAngle(Angle::Degrees), middle.GetAngle(Angle::Degrees));

  // The position tolerance is in km and the angle tolerance applies to single matrix elements. The
  // sun's tolerance is relative because of its distance: at 2e8 km, 1e-9 allows 0.2 km.
  auto compare = [&samples](SpiceState &s, double position, double sunRelative, double angle) {
    for (Sample const &e : samples) {
      SCOPED_TRACE(e.et);
      s.SetTime(iTime(e.et));
      double p[3];
      s.InstrumentPosition(p);
      expectNear(Vec(e.position, e.position + 3), p, position, "spacecraft");
      s.SunPosition(p);
      expectNear(Vec(e.sun, e.sun + 3), p, sunRelative * vnorm_c(e.sun), "sun");
      Vec m = s.instrumentRotation().Matrix();
      for (int i = 0; i < 9; i++) EXPECT_NEAR(m[i], e.pointing[i], angle) << "pointing " << i;
      m = s.bodyRotation().Matrix();
      for (int i = 0; i < 9; i++) EXPECT_NEAR(m[i], e.body[i], angle) << "body " << i;
    }
  };
  compare(spice, 1e-4, 1e-9, 1e-6);

  // The caches written into a cube answer the same on the table road.
  OrvaTest::SpiceScene scene;
  std::string path = dir.file("cached.cub");
  OrvaTest::writeSpiceCube(path, scene, nullptr, {});
  {
    Cube cube;
    cube.open(path, "rw");
    Pvl &label = *cube.getLabel();
    // The fixture's stored values are exchanged for those recorded by the run with kernels, so the
    // second object reads what the first one looked up. The codes have to be copied too, or they
    // would be derived from the instrument code and no longer name the pointing of the CK.
    label.DeleteObject("NaifKeywords");
    label.AddObject(spice.getStoredNaifKeywords());
    PvlGroup &k = label.FindGroup("Kernels", Pvl::Traverse);
    k.AddKeyword(PvlKeyword("NaifCkCode", "-77000"), PvlContainer::Replace);
    k.AddKeyword(PvlKeyword("NaifSclkCode", "-77"), PvlContainer::Replace);
    // The table names are part of the contract: these are the names under which the fixture writes
    // the four tables that the table road reads back.
    Table position = spice.instrumentPosition().Cache("InstrumentPosition");
    Table sun = spice.sunPosition().Cache("SunPosition");
    Table pointing = spice.instrumentRotation().Cache("InstrumentPointing");
    Table body = spice.bodyRotation().Cache("BodyRotation");
    for (Table *t : {&position, &sun, &pointing, &body}) cube.write(*t);
    // The cube is closed before its label is read again below, so that the tables and the changed
    // label are on disk.
    cube.close();
  }
  Pvl cached(path);
  SpiceState tables(cached);
  EXPECT_FALSE(tables.fromKernels());
  EXPECT_EQ(loadedKernels(), 0);
  // The second object is measured against the kernel samples, not against the first object, so
  // errors of caching and of writing the tables count together towards the same tolerances.
  compare(tables, 1e-4, 1e-9, 1e-6);
}

TEST_F(SpiceKernels, ATargetNamedSkyInAnyCaseHasNoSolarLongitude) {
  // The body rotation comes from the kernels, so the name alone decides.
  for (std::string target : {"sky", "SKY", "sKy", "Mars"}) {
    SCOPED_TRACE(target);
    Pvl lab = kernelLabel("orvatest_main.bsp", true);
    lab.FindGroup("Instrument", Pvl::Traverse)["TargetName"] = target;
    Spice spice(lab);
    spice.SetTime(iTime(900.0));
    // "Mars" is the control: the same label and time give a valid longitude for it, so the three
    // spellings of sky fail because of the name and nothing else.
    EXPECT_EQ(spice.SolarLongitude().Valid(), target == "Mars");
  }
}

TEST_F(SpiceKernels, SolarLongitudeAgreesWithAnOrbitPlanePeer) {
  Pvl lab = kernelLabel();
  Spice spice(lab);
  std::string spk = OrvaTest::testTree() + "/data/kernels/spk/orvatest_main.bsp";
  std::vector<double> times = {3600.0, 30000.0, 70000.0};
  std::ostringstream script;
  script.precision(17);
  // The peer builds axes from the orbit of Mars about the sun: z is the orbit normal r x v, x is
  // the pole crossed with z, and y completes the set. The longitude is the angle of the sun's
  // direction in the x-y plane, taken modulo 360. Segments in frame 17 are first turned by the
  // obliquity, 84381.448 / 3600 = 23.4393 degrees, so that they share the equatorial axes of the
  // pole.
  script << "import numpy as np\nfrom jplephem.spk import SPK\n"
            "eps = np.radians(84381.448 / 3600.0)\n"
            "E = np.array([[1, 0, 0], [0, np.cos(eps), -np.sin(eps)],"
            " [0, np.sin(eps), np.cos(eps)]])\n"
            "spk = SPK.open('" << spk << "')\n"
            "def state(target, et):\n"
            "    for s in spk.segments:\n"
            "        if s.target == target and s.center == 0:\n"
            "            p, v = s.compute_and_differentiate(2451545.0, et / 86400.0)\n"
            "            p, v = np.array(p), np.array(v) / 86400.0\n"
            "            if s.frame == 17:\n"
            "                p, v = E @ p, E @ v\n"
            "            return p, v\n"
            "def longitude(et, sun):\n"
            "    p4, v4 = state(499, et)\n"
            "    p0, v0 = state(10, et)\n"
            "    r, v = p4 - p0, v4 - v0\n"
            "    T = et / 86400.0 / 36525.0\n"
            "    ra, dec = np.radians(317.68143 - 0.1061 * T), np.radians(52.88650 - 0.0609 * T)\n"
            "    pole = np.array([np.cos(dec) * np.cos(ra), np.cos(dec) * np.sin(ra), np.sin(dec)])\n"
            "    u = lambda a: a / np.linalg.norm(a)\n"
            "    z = u(np.cross(r, v)); x = u(np.cross(pole, z)); y = u(np.cross(z, x))\n"
            "    m = np.array([x, y, z]) @ np.array(sun)\n"
            "    print(repr(np.degrees(np.arctan2(m[1], m[0])) % 360.0))\n";
  for (double et : times) {
    // The direction of the sun carries light time and aberration, while the orbit plane in the
    // script comes from uncorrected states. Using one kind for both would shift the angle beyond
    // the tolerance of 1e-7 degrees.
    Vec sun = expectedState("orvatest_main.bsp", 10, 499, "LT+S", et);
    script << "longitude(" << et << ", [" << sun[0] << "," << sun[1] << "," << sun[2] << "])\n";
  }
  std::istringstream peer(OrvaTest::python(script.str()));
  for (double et : times) {
    SCOPED_TRACE(et);
    spice.SetTime(iTime(et));
    double expected = 0.0;
    peer >> expected;
    Longitude ls = spice.SolarLongitude();
    ASSERT_TRUE(ls.Valid());
    EXPECT_NEAR(ls.GetAngle(Angle::Degrees), expected, 1e-7);
  }
}

TEST_F(SpiceKernels, TheDestructorUnloadsOnlyWhatTheObjectFurnished) {
  std::string other = OrvaTest::testTree() + "/data/kernels/pck/orvatest_a.tpc";
  furnsh_c(other.c_str());
  {
    Pvl lab = kernelLabel();
    Spice spice(lab);
    // The six files of the label and the one the test loaded make seven. After the block the
    // test's own file is the one that remains.
    EXPECT_EQ(loadedKernels(), 7);
  }
  EXPECT_EQ(loadedKernels(), 1);
  {
    Pvl lab = kernelLabel();
    Spice spice(lab);
    spice.CreateCache(iTime(1000.0), iTime(2000.0), 10, 1e-3);
    // The cache releases the object's kernels at once. The destructor then finds nothing left to
    // unload, and the count after the block must still be one.
    EXPECT_EQ(loadedKernels(), 1);
  }
  EXPECT_EQ(loadedKernels(), 1);
}

namespace {
  //! The ephemeris time of a UTC text, or NaN when the toolkit cannot convert it.
  double utcEt(std::string const &utc) {
    double et = iTime(utc).Et();
    try {
      // A failed conversion leaves an error pending in the toolkit instead of throwing. The check
      // turns it into an exception here, so that the failure becomes a NaN and does not surface in
      // an unrelated call.
      NaifStatus::CheckErrors();
    }
    catch (iException &) {
      iException::Clear();
      return std::nan("");
    }
    return et;
  }
}

TEST_F(SpiceKernelsFirstTime, KernelsThatOthersLoadedStayLoaded) {
  // The leap-second kernel that times load for the process, named by the
  // label too: neither the destructor nor the cache may take it away.
  std::string utc = "2009-07-05T12:00:00";
  // The expected value is the TDB time in seconds after Julian date 2451545.0. The large part of
  // the date is subtracted before the small part is added, which keeps the digits that a single
  // sum would lose.
  double expected = std::stod(OrvaTest::python(
      "from astropy.time import Time\n"
      "t = Time('" + utc + "', scale='utc').tdb\n"
      "print(repr(((t.jd1 - 2451545.0) + t.jd2) * 86400.0))\n"));
  Pvl lab = kernelLabel();
  kernels(lab)["LeapSecond"].SetValue("$base/kernels/lsk/naif0001.tls");
  // Runs in a child process, whose failed expectations would not reach the parent. Each check
  // therefore ends the process with its own exit code, 2 to 7, which tells where it stopped, and 0
  // means that all of them held.
  auto run = [&] {
    iTime first(3e8);   // a fresh process: this loads the leap-second kernel
    // The process holds one file, the leap-second kernel loaded by the time above. The label names
    // six files including this one, so the object adds five and the next count is six.
    if (loadedKernels() != 1) std::exit(2);
    {
      Spice spice(lab);
      // The label's file is the one already loaded, not a second entry.
      if (loadedKernels() != 6) std::exit(3);
    }
    // The negated comparison also catches NaN: a comparison with NaN is false, so a time that
    // could not be converted leads to the exit. Testing for a difference of 1e-4 or more would let
    // it pass.
    if (!(std::fabs(utcEt(utc) - expected) < 1e-4)) std::exit(4);
    {
      Spice spice(lab);
      spice.CreateCache(iTime(1000.0), iTime(2000.0), 10, 1e-3);
      if (!(std::fabs(utcEt(utc) - expected) < 1e-4)) std::exit(5);
    }
    if (!(std::fabs(utcEt(utc) - expected) < 1e-4)) std::exit(6);
    std::exit(loadedKernels() == 1 ? 0 : 7);
  };
  // In this style the child starts the test program afresh and repeats the test up to the
  // statement below. Only then is the process one whose times have not loaded their kernel; a
  // forked copy would inherit the state of the tests before it.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "");
}
