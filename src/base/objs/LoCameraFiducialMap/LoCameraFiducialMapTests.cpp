// Expected coefficients of the scattered fiducials come from numpy
// (numpy.linalg.lstsq of the fit and numpy.linalg.inv of the augmented matrix).
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "iException.h"
#include "LoCameraFiducialMap.h"
#include "NaifToolkit.h"
#include "OrvaTestSupport.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"

using namespace Orva;

namespace {
  // An empty list gives a keyword without values, not a missing keyword, so such a group passes
  // the reading stage and fails only in the fit.
  PvlKeyword values(const char *name, std::vector<std::string> const &texts) {
    PvlKeyword key(name);
    for (auto const &t : texts) key.AddValue(t);
    return key;
  }

  PvlGroup instrument(std::vector<std::string> const &samples, std::vector<std::string> const &lines,
                      std::vector<std::string> const &xs, std::vector<std::string> const &ys) {
    PvlGroup inst("Instrument");
    inst.AddKeyword(values("FiducialSamples", samples));
    inst.AddKeyword(values("FiducialLines", lines));
    inst.AddKeyword(values("FiducialXCoordinates", xs));
    inst.AddKeyword(values("FiducialYCoordinates", ys));
    return inst;
  }

  // Image and focal-plane coordinates coincide at the four corners, so the fit is the identity:
  // constant 0, own coefficient 1, cross coefficient 0, and the same for the inverse.
  PvlGroup square() {
    return instrument({"0", "100", "100", "0"}, {"0", "0", "100", "100"},
                      {"0", "100", "100", "0"}, {"0", "0", "100", "100"});
  }

  std::vector<double> pool(std::string const &name) {
    double got[8] = {0};
    int n = 0;
    int found = 0;
    // There is room for 8 values although 3 are expected, so a keyword written too long shows up
    // as a size mismatch in expectNear.
    gdpool_c(name.c_str(), 0, 8, &n, got, &found);
    EXPECT_TRUE(found) << name;
    return std::vector<double>(got, got + n);
  }

  void expectNear(std::vector<double> const &want, std::vector<double> const &got,
                  std::string const &what, double tol = 1e-9) {
    // A size mismatch returns from this helper alone, before the loop can index past the shorter
    // vector; the calling test goes on.
    ASSERT_EQ(want.size(), got.size()) << what;
    for (std::size_t i = 0; i < want.size(); i++) EXPECT_NEAR(want[i], got[i], tol) << what << " " << i;
  }

  //! The newest entry of an error report.
  std::string newest(std::string const &errors) {
    // With no newline, find gives npos and substr returns the whole text.
    return errors.substr(0, errors.find('\n'));
  }

  // Must match the text thrown by ReadFiducials word for word, since it is searched for as a
  // substring.
  const std::string readError = "Unable to read fiducial mapping from cube labels - "
      "Input cube must be processed in Orva 2 through moonpatch and converted to Orva 3 with pds2orva";
}

// In C++ -533001 % 2 is -1, not 1, so the negative codes check that parity is tested against 0.
// The flip is its own inverse, which is why d appears in both TRANSX and ITRANSS.
TEST(LoCameraFiducialMap, SquareForOddEvenAndNegativeCodes) {
  struct Case { int code; const char *prefix; double d; };
  const Case cases[] = {
    {-533001, "INS-533001", 1.0}, {-533002, "INS-533002", -1.0},
    {533003, "INS533003", 1.0}, {533004, "INS533004", -1.0},
  };
  for (const Case &c : cases) {
    PvlGroup inst = square();
    LoCameraFiducialMap map(inst, c.code);
    std::string p = c.prefix;
    expectNear({0, c.d, 0}, pool(p + "_TRANSX"), p + "_TRANSX");
    expectNear({0, 0, 1}, pool(p + "_TRANSY"), p + "_TRANSY");
    expectNear({0, c.d, 0}, pool(p + "_ITRANSS"), p + "_ITRANSS");
    expectNear({0, 0, 1}, pool(p + "_ITRANSL"), p + "_ITRANSL");
  }
  // The toolkit's error status is global, so this covers the pool calls of all four cases.
  EXPECT_FALSE(failed_c());
}

TEST(LoCameraFiducialMap, ScatteredFiducialsAgainstNumpy) {
  // Six points that fit no affine map exactly, for three unknowns per axis, so the result depends
  // on a true least-squares solution.
  std::vector<std::string> s = {"10.5", "5020.25", "9981", "12.75", "5003.5", "9990.125"};
  std::vector<std::string> l = {"20", "15.5", "30.25", "8010", "8022.5", "7990"};
  std::vector<std::string> x = {"-60.1", "0.02", "60.3", "-59.8", "0.1", "60.05"};
  std::vector<std::string> y = {"-48.2", "-48.1", "-47.9", "48.3", "48.05", "47.8"};
  std::string join;
  for (auto const *list : {&s, &l, &x, &y}) {
    join += "[";
    for (auto const &v : *list) join += v + ",";
    join += "],";
  }
  // The fit columns are 1, s, l, which puts the constant first in cx and cy. The matrix to invert
  // needs it last, so the inverse rows are reordered before printing; repr keeps every digit
  // needed to read back the same double.
  std::string out = OrvaTest::python(
      "import numpy as np\n"
      "s, l, x, y = [np.array(v, dtype=float) for v in (" + join + ")]\n"
      "a = np.column_stack([np.ones_like(s), s, l])\n"
      "cx = np.linalg.lstsq(a, x, rcond=None)[0]\n"
      "cy = np.linalg.lstsq(a, y, rcond=None)[0]\n"
      "m = np.array([[cx[1], cx[2], cx[0]], [cy[1], cy[2], cy[0]], [0, 0, 1]])\n"
      "inv = np.linalg.inv(m)\n"
      "rows = [cx, cy, [inv[0][2], inv[0][0], inv[0][1]], [inv[1][2], inv[1][0], inv[1][1]]]\n"
      "print(' '.join(repr(float(v)) for r in rows for v in r))\n");
  std::istringstream in(out);
  std::vector<double> want;
  for (double v; in >> v;) want.push_back(v);
  // Four rows of three: x at 0 to 2, y at 3 to 5, sample at 6 to 8, line at 9 to 11.
  ASSERT_EQ(12u, want.size()) << out;

  PvlGroup inst = instrument(s, l, x, y);
  LoCameraFiducialMap map(inst, -5002);
  // An even code: the x row and the inverse rows' x coefficients change sign.
  expectNear({-want[0], -want[1], -want[2]}, pool("INS-5002_TRANSX"), "TRANSX", 1e-9);
  expectNear({want[3], want[4], want[5]}, pool("INS-5002_TRANSY"), "TRANSY", 1e-9);
  // The inverse constants are in the thousands, as x = 0 falls near sample 5000, against about 60
  // and 48 in the forward rows, so the absolute tolerance is wider.
  expectNear({want[6], -want[7], want[8]}, pool("INS-5002_ITRANSS"), "ITRANSS", 1e-6);
  expectNear({want[9], -want[10], want[11]}, pool("INS-5002_ITRANSL"), "ITRANSL", 1e-6);
}

TEST(LoCameraFiducialMap, ReadingErrors) {
  struct Case { const char *name; PvlGroup inst; };
  PvlGroup missing = square();
  missing.DeleteKeyword("FiducialYCoordinates");
  PvlGroup shortLines = instrument({"0", "100", "100", "0"}, {"0", "0", "100"},
                                   {"0", "100", "100", "0"}, {"0", "0", "100", "100"});
  // The third sample is a 1 followed by two letters O, so it fails in the conversion to a number.
  PvlGroup notNumber = instrument({"0", "100", "1OO", "0"}, {"0", "0", "100", "100"},
                                  {"0", "100", "100", "0"}, {"0", "0", "100", "100"});
  const Case cases[] = {{"missing keyword", missing}, {"fewer lines", shortLines},
                        {"not a number", notNumber}};
  for (const Case &c : cases) {
    // The constructor takes a non-const reference, hence the copy of the const case.
    PvlGroup inst = c.inst;
    std::string errors = OrvaTest::errorsOf([&] { LoCameraFiducialMap map(inst, -7001); });
    EXPECT_NE(std::string::npos, newest(errors).find(readError)) << c.name << ": " << errors;
    EXPECT_GT(errors.size(), readError.size() + 10) << "the cause stays below: " << errors;
  }

  // Extra values of the other keywords are ignored.
  PvlGroup extra = instrument({"0", "100", "100", "0"}, {"0", "0", "100", "100", "7"},
                              {"0", "100", "100", "0", "9"}, {"0", "0", "100", "100", "9"});
  LoCameraFiducialMap map(extra, -7003);
  expectNear({0, 0, 1}, pool("INS-7003_TRANSY"), "TRANSY");
}

// Three coefficients per axis need three fiducials that are not collinear. In the last case sample
// equals line at every point, so their two effects cannot be told apart. The exception leaves
// CreateTrans before its first pool write.
TEST(LoCameraFiducialMap, FitErrorsWriteNothing) {
  struct Case { const char *name; PvlGroup inst; };
  const Case cases[] = {
    {"two fiducials", instrument({"0", "100"}, {"0", "100"}, {"0", "1"}, {"0", "1"})},
    {"none", instrument({}, {}, {}, {})},
    {"on one line", instrument({"0", "50", "100"}, {"0", "50", "100"}, {"0", "1", "2"}, {"0", "1", "2"})},
  };
  // The pool is shared by the whole process and outlives each map, so every case gets a code that
  // the other tests here do not use: -9001, -9002, -9003.
  int code = -9001;
  for (const Case &c : cases) {
    PvlGroup inst = c.inst;
    std::string errors = OrvaTest::errorsOf([&] { LoCameraFiducialMap map(inst, code); });
    EXPECT_NE(std::string::npos, newest(errors).find("Unable to create fiducial map.")) << c.name << ": " << errors;
    // found starts at 1, so the check below passes only if gdpool_c itself reports the keyword as
    // absent.
    int n = 0, found = 1;
    double got[3];
    gdpool_c(("INS" + std::to_string(code) + "_TRANSX").c_str(), 0, 3, &n, got, &found);
    EXPECT_FALSE(found) << c.name;
    code--;
  }
}
