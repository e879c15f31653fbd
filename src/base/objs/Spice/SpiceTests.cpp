#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "iException.h"
#include "NaifToolkit.h"
#include "OrvaTestSupport.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
#include "Spice.h"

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

  std::string kernel(std::string const &name) {
    return OrvaTest::testTree() + "/data/kernels/" + name;
  }

  std::string shortMessage() {
    char text[64] = {0};
    getmsg_c("SHORT", sizeof(text), text);
    return text;
  }

  //! A label with a Kernels group and, when given, a stored NaifKeywords object.
  Pvl label(PvlObject const *naif = nullptr, bool original = false) {
    Pvl lab;
    PvlObject cube("OrvaCube");
    PvlGroup kernels("Kernels");
    kernels.AddKeyword(PvlKeyword("NaifIkCode", "-999001"));
    kernels.AddKeyword(PvlKeyword("InstrumentPosition", "Table"));
    cube.AddGroup(kernels);
    if (original) cube.AddGroup(PvlGroup("OriginalInstrument"));
    lab.AddObject(cube);
    if (naif) lab.AddObject(*naif);
    return lab;
  }

  //! The label written to a file and read back, as a later run sees it.
  Pvl reread(Pvl lab, OrvaTest::TempDir const &dir) {
    std::string path = dir.file("cube.lbl");
    {
      std::ofstream out(path);
      out << lab << std::endl;
    }
    return Pvl(path);
  }

  std::vector<std::string> values(PvlObject const &naif, std::string const &key) {
    std::vector<std::string> out;
    PvlKeyword const &k = naif.FindKeyword(key);
    for (int i = 0; i < k.Size(); i++) out.push_back(k[i]);
    return out;
  }

  class SpiceValues : public ::testing::Test {
    protected:
      void SetUp() override {
        reset_c();
        kclear_c();
        OrvaTest::writeFile(dir.file("values.ti"),
            "KPL/IK\n\\begindata\n"
            "BODY499_RADII = ( 3396.19 3396.19 3376.2 )\n"
            "INS-999001_PIXEL_PITCH = ( 0.0070000000000000007 )\n"
            "INS-999001_FRAME = ( -5 )\n"
            "INS-999001_NAME = 'ORVA TEST CAMERA'\n");
        furnsh_c(dir.file("values.ti").c_str());
        ASSERT_FALSE(failed_c());
      }
      void TearDown() override {
        iException::Clear();
        reset_c();
        kclear_c();
      }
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
  EXPECT_EQ(Spice(lab).NaifSclkCode(), -1);
  lab.FindGroup("Kernels", Pvl::Traverse).AddKeyword(PvlKeyword("NaifSclkCode", "-82"));
  EXPECT_EQ(Spice(lab).NaifSclkCode(), -82);
}

TEST_F(SpiceValues, KernelLookupsAreRecordedInTheirStoredForms) {
  Pvl lab = label();
  Spice spice(lab);

  EXPECT_DOUBLE_EQ(spice.GetDouble("BODY499_RADII", 2), 3376.2);
  EXPECT_EQ(values(spice.getStoredNaifKeywords(), "BODY499_RADII"),
            (std::vector<std::string>{"", "", "3376.2"}));
  EXPECT_DOUBLE_EQ(spice.GetDouble("BODY499_RADII", 0), 3396.19);
  EXPECT_DOUBLE_EQ(spice.GetDouble("BODY499_RADII", 1), 3396.19);
  EXPECT_EQ(values(spice.getStoredNaifKeywords(), "BODY499_RADII"),
            (std::vector<std::string>{"3396.19", "3396.19", "3376.2"}));

  // The pool's double in full; the stored form has 14 significant digits.
  EXPECT_EQ(spice.GetDouble("INS-999001_PIXEL_PITCH"), 0.0070000000000000007);
  EXPECT_EQ(spice.GetInteger("INS-999001_FRAME"), -5);
  EXPECT_EQ(spice.GetString("INS-999001_NAME"), "ORVA TEST CAMERA");

  PvlObject naif = spice.getStoredNaifKeywords();
  EXPECT_EQ(naif.Name(), "NaifKeywords");
  std::vector<std::string> order;
  for (int i = 0; i < naif.Keywords(); i++) order.push_back(naif[i].Name());
  EXPECT_EQ(order, (std::vector<std::string>{"BODY499_RADII", "INS-999001_PIXEL_PITCH",
                                             "INS-999001_FRAME", "INS-999001_NAME"}));
  EXPECT_EQ(values(naif, "INS-999001_PIXEL_PITCH"), std::vector<std::string>{"0.007"});
  EXPECT_EQ(values(naif, "INS-999001_FRAME"), std::vector<std::string>{"-5"});
  EXPECT_EQ(values(naif, "INS-999001_NAME"), std::vector<std::string>{"ORVA TEST CAMERA"});

  // The same object answers a later run without kernels.
  Pvl later = reread(label(&naif), dir);
  kclear_c();
  Spice stored(later);
  EXPECT_DOUBLE_EQ(stored.GetDouble("BODY499_RADII", 2), 3376.2);
  EXPECT_EQ(stored.GetDouble("INS-999001_PIXEL_PITCH"), 0.007);
  EXPECT_EQ(stored.GetInteger("INS-999001_FRAME"), -5);
  EXPECT_EQ(stored.GetString("INS-999001_NAME"), "ORVA TEST CAMERA");
}

TEST_F(SpiceValues, KernelLookupsFailWithoutStoringAndIgnoreTheStoredObject) {
  PvlObject naif("NaifKeywords");
  naif.AddKeyword(PvlKeyword("INS-999001_MISSING", "1.5"));
  naif.AddKeyword(PvlKeyword("BODY499_RADII", "1.0"));
  Pvl lab = label(&naif);
  SpiceProbe spice(lab, true);

  OrvaTest::expectError([&] { spice.GetDouble("INS-999001_MISSING"); }, iException::IoError,
                        "Can not find [INS-999001_MISSING] in text kernels");
  OrvaTest::expectError([&] { spice.GetDouble("BODY499_RADII", 3); }, iException::IoError,
                        "Can not find [BODY499_RADII] in text kernels");
  OrvaTest::expectError([&] { spice.readValue("BODY499_RADII", Spice::BytesValue, 0); },
                        iException::IoError, "Can not find [BODY499_RADII] in text kernels");
  EXPECT_EQ(spice.getStoredNaifKeywords().Keywords(), 0);

  EXPECT_DOUBLE_EQ(spice.GetDouble("BODY499_RADII"), 3396.19);
  EXPECT_TRUE(spice.readStoredValue("BODY499_RADII", Spice::DoubleValue, 0).isNull());

  // A toolkit error pending before the lookup surfaces first.
  setmsg_c("pending");
  sigerr_c("SPICE(ORVAPENDING)");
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
  PvlKeyword code("INS-999001_CODE", "-42");
  code.AddValue("");
  code.AddValue("seven");
  naif.AddKeyword(code);
  Pvl lab = reread(label(&naif), dir);
  SpiceProbe spice(lab);
  ASSERT_FALSE(spice.fromKernels());

  EXPECT_EQ(spice.GetInteger("INS-999001_CODE", 0), -42);
  EXPECT_DOUBLE_EQ(spice.GetDouble("INS-999001_CODE", 0), -42.0);
  EXPECT_EQ(spice.GetInteger("INS-999001_CODE", 1), 0);
  EXPECT_EQ(spice.GetString("INS-999001_CODE", 2), "seven");

  struct Case {
    std::string key;
    int index;
  } missing[] = {
    {"INS-999001_CODE", 1},      // an empty value is not a number
    {"INS-999001_CODE", 2},      // a text is not a number
    {"INS-999001_CODE", 3},      // beyond the stored values
    {"BODY499_RADII", 0},        // held by a loaded kernel, not by the object
  };
  for (Case const &c : missing) {
    SCOPED_TRACE(c.key + " " + std::to_string(c.index));
    std::string errors = OrvaTest::errorsOf([&] { spice.GetDouble(c.key, c.index); });
    EXPECT_EQ(errors.rfind("**SPICE ERROR** The camera is requesting spice data [" + c.key +
                           "] that was not attached, please re-run kernattach", 0), 0u) << errors;
    // The failed conversion left no entry of its own.
    EXPECT_EQ(errors.find("Cannot convert"), std::string::npos) << errors;
  }
  EXPECT_FALSE(failed_c());
}

TEST_F(SpiceValues, StoreValueFillsAndOverwritesInPlace) {
  Pvl lab = label();
  SpiceProbe spice(lab);
  spice.storeValue("A", 1, Spice::IntegerValue, 7);
  spice.storeValue("B", 0, Spice::BytesValue, QByteArray("\x01\xab", 2));
  spice.storeValue("A", 0, Spice::StringValue, QString("text"));
  spice.storeValue("A", 1, Spice::DoubleValue, 1.0 / 3.0);
  PvlObject naif = spice.getStoredNaifKeywords();
  ASSERT_EQ(naif.Keywords(), 2);
  EXPECT_EQ(values(naif, "a"), (std::vector<std::string>{"text", "0.33333333333333"}));
  EXPECT_EQ(values(naif, "B"), std::vector<std::string>{"01ab"});

  OrvaTest::expectError(
      [&] { spice.storeValue("C", 0, static_cast<Spice::SpiceValueType>(4), 1); },
      iException::SpiceError, "Unable to store variant in labels for key [C]");
  EXPECT_FALSE(spice.getStoredNaifKeywords().HasKeyword("C"));
}

TEST_F(SpiceValues, ComputedDoublesRoundTripBitForBit) {
  std::vector<double> numbers = {1.0, -0.0, 1.0 / 3.0, 6.02214076e23, -4.9e-324,
                                 1.7976931348623157e308, 302400184.18392843};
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
  EXPECT_EQ(values(naif, "R0_COMPUTED"), std::vector<std::string>{"000000000000f03f"});
  for (size_t i = 0; i < numbers.size(); i++) {
    std::string hex;
    std::getline(expected, hex);
    EXPECT_EQ(values(naif, "R" + std::to_string(i) + "_COMPUTED"), std::vector<std::string>{hex});
  }

  // Malformed stored doubles count as absent.
  naif.AddKeyword(PvlKeyword("SHORT_COMPUTED", "000000000000f0"));
  naif.AddKeyword(PvlKeyword("LONG_COMPUTED", "000000000000f03f00"));
  naif.AddKeyword(PvlKeyword("ODD_COMPUTED", "000000000000f03"));
  naif.AddKeyword(PvlKeyword("NOTHEX_COMPUTED", "000000000000f0zz"));
  naif.AddKeyword(PvlKeyword("SPACED_COMPUTED", "00 00 00 00 00 00 f0 3f"));
  naif.AddKeyword(PvlKeyword("TEXT_COMPUTED", "a text"));

  SpiceProbe stored(lab = reread(label(&naif), dir));
  for (size_t i = 0; i < numbers.size(); i++) {
    QVariant v = stored.getStoredResult("R" + iString((int) i), Spice::DoubleValue);
    ASSERT_FALSE(v.isNull());
    double back = v.toDouble();
    EXPECT_EQ(std::memcmp(&back, &numbers[i], sizeof(double)), 0) << numbers[i];
  }
  for (std::string bad : {"SHORT", "LONG", "ODD", "NOTHEX", "SPACED", "MISSING"}) {
    EXPECT_TRUE(stored.getStoredResult(bad, Spice::DoubleValue).isNull()) << bad;
  }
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
  EXPECT_EQ(kernels.getClockTime("500000:128", -999).Et(), first);
  PvlObject naif = kernels.getStoredNaifKeywords();
  ASSERT_TRUE(naif.HasKeyword("CLOCK_ET_-999_500000:128_COMPUTED"));
  EXPECT_EQ(naif.FindKeyword("CLOCK_ET_-999_500000:128_COMPUTED")[0].size(), 16u);

  // With kernels the toolkit converts again every time: without its clock
  // kernel the conversion fails and the failure is left pending.
  unload_c(kernel("sclk/orvatest_one.tsc").c_str());
  kernels.getClockTime("500000:128");
  EXPECT_TRUE(failed_c());
  reset_c();

  // A later run answers from the stored result, never calling the toolkit.
  kclear_c();
  Spice stored(lab = reread(label(&naif), dir));
  EXPECT_EQ(stored.getClockTime("500000:128").Et(), first);
  EXPECT_EQ(stored.getClockTime("500000:128").Et(), first);
  EXPECT_FALSE(failed_c());

  // An unstored reading on the stored road goes to the toolkit, whose
  // failure surfaces at the next check.
  stored.getClockTime("1:0");
  EXPECT_TRUE(failed_c());
  EXPECT_EQ(shortMessage().rfind("SPICE(", 0), 0u);
}
