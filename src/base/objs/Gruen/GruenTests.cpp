/*
 * Tests the adaptive matcher one stage at a time and then as a whole: numpy and scipy supply
 * reference values, small hand-made matrices pin down edge cases, and full registrations run on
 * synthetic chips whose offset is known. The helpers below turn text into definitions, build the
 * chips and hand-made match points, and read results back as report text, so the formatting of the
 * reports is tested too. A matcher carries its seed, counters and statistics from one call to the
 * next. The order of calls inside a test therefore matters, and table-driven tests generally build
 * a new matcher for each case.
 */
#include "Gruen.h"

#include <cfloat>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "AutoRegFactory.h"
#include "Chip.h"
#include "ChipTestSupport.h"
#include "Filename.h"
#include "iException.h"
#include "OrvaTestSupport.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "SpecialPixel.h"

using namespace Orva;

namespace {

  // The text has to be complete PVL; callers supply the closing End line themselves.
  Pvl parse(std::string const &text) {
    Pvl pvl;
    std::istringstream in(text);
    in >> pvl;
    return pvl;
  }

  //! A definition naming Gruen with extra Algorithm keyword lines.
  Pvl definition(std::string const &algorithm = "", int pattern = 15, int search = 30,
                 std::string const &patternExtra = "") {
    // The extra lines are spliced in unchanged, so each needs its own trailing newline, as in "
    // MaximumIterations = 9\n". Without it the End_Group that follows would run into the last
    // value. The fixed Tolerance of 1.0 is the limit that the eigenvalue cases of the constraint
    // test are built around.
    return parse("Object = AutoRegistration\n  Group = Algorithm\n    Name = Gruen\n"
                 "    Tolerance = 1.0\n" + algorithm + "  End_Group\n"
                 "  Group = PatternChip\n    Samples = " + std::to_string(pattern) +
                 "\n    Lines = " + std::to_string(pattern) + "\n" + patternExtra +
                 "  End_Group\n  Group = SearchChip\n    Samples = " + std::to_string(search) +
                 "\n    Lines = " + std::to_string(search) + "\n  End_Group\nEnd_Object\nEnd\n");
  }

  // Returns the first value as text, so comparisons see the report's number format: a tolerance
  // given as 5 comes back as "5.0", while an iteration count of 12 stays "12".
  std::string value(PvlGroup const &group, std::string const &key) {
    return group.FindKeyword(key)[0];
  }

  //! The lines of a text.
  std::vector<std::string> linesOf(std::string const &text) {
    // Empty text gives an empty vector. Callers index the result with at(), so a script that
    // printed too little raises an exception instead of reading past the end.
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
  }

  /**
   * A smooth Gaussian texture made by scipy: the pattern (15 x 15) is
   * 5 + 1.2 x the texture around its pixel (32, 32); the search chip
   * (30 x 30) is the texture moved by (ds, dl) with scipy.ndimage.shift,
   * its tack on the same pixel. The match lies at search tack + (ds, dl).
   */
  struct ShiftedChips {
    // Both cuts are centred on base pixel 32, counted from 0. The pattern covers 25 to 39, which
    // puts 32 at chip pixel 8 of 15; the search chip covers 18 to 47, which puts it at chip pixel
    // 15 of 30. Changing one slice without the other would add a whole-pixel offset to the
    // expected match.
    ShiftedChips(double ds, double dl) {
      std::ostringstream script;
      // Seventeen significant digits carry a double through text unchanged; repr does the same on
      // the way back.
      script.precision(17);
      // The fixed random seed gives the same texture on each run. scipy takes the shift in row,
      // column order, which is why dl is written before ds.
      script << "import numpy as np\nfrom scipy import ndimage\n"
             << "rng = np.random.default_rng(11)\n"
             << "base = ndimage.gaussian_filter(rng.normal(size=(64, 64)), 2.5) * 400 + 100\n"
             << "moved = ndimage.shift(base, (" << dl << ", " << ds
             << "), order=3, mode='nearest')\n"
             << "p = 5 + 1.2 * base[25:40, 25:40]\n"
             << "s = moved[18:48, 18:48]\n"
             << "print(' '.join(repr(float(v)) for v in p.ravel()))\n"
             << "print(' '.join(repr(float(v)) for v in s.ravel()))\n";
      std::vector<std::string> lines = linesOf(OrvaTest::python(script.str()));
      pattern = OrvaTest::numbersOf(lines.at(0));
      search = OrvaTest::numbersOf(lines.at(1));
    }

    //! Loads both chips of a matcher; the search tack stands at cube (100, 200).
    void load(AutoReg &reg) const {
      // The two tacks get clearly different cube positions, so a result that mixed up pattern and
      // search coordinates would show at once.
      OrvaTest::fillChip(*reg.PatternChip(), pattern, 15);
      OrvaTest::fillChip(*reg.SearchChip(), search, 30);
      reg.PatternChip()->TackCube(500, 600);
      reg.SearchChip()->TackCube(100, 200);
    }

    // Pixel values row by row: 225 for the pattern and 900 for the search chip.
    std::vector<double> pattern, search;
  };

  // Reads a counter by its report keyword instead of through Errors(), which also checks that the
  // code is tied to the right name. UnclassifiedErrors is listed only after such a failure, so ask
  // for it only then.
  long long failures(Gruen &g, std::string const &name) {
    Pvl report;
    Pvl stats = g.AlgorithmStatistics(report);
    return iString(value(stats.FindGroup("GruenFailures"), name)).ToBigInteger();
  }

  // Builds a match as it would stand after convergence, ready for CheckConstraints. The second
  // eigenvalue is zero, so the magnitude tested is simply eigen. The gain is the excess over 1, so
  // 0.1 means a factor of 1.1, and dx and dy go into the translation column of the affine.
  MatchPoint converged(double eigen, double shift, double gain, double dx, double dy,
                       int iterations = 3) {
    MatchPoint p;
    p.status = 0;
    p.iterations = iterations;
    p.analysis.eigen[0] = eigen;
    p.analysis.eigen[1] = 0.0;
    p.affine.radio = Radiometric(shift, gain);
    p.affine.affine[0][2] = dx;
    p.affine.affine[1][2] = dy;
    return p;
  }
}

// Each case names just the keywords it is about. The expected values are report text, in which a
// tolerance without a limit reads "Unbounded" instead of a huge number.
TEST(Gruen, ParametersComeFromTheDefinitionWithTheirDefaults) {
  struct Case { std::string keywords; std::vector<std::pair<std::string, std::string>> expect; };
  std::vector<Case> cases = {
    {"", {{"MaximumIterations", "30"}, {"AffineScaleTolerance", "0.3"},
          {"AffineShearTolerance", "0.3"}, {"AffineTranslationTolerance", "0.1"},
          {"AffineTolerance", "Unbounded"}, {"SpiceTolerance", "Unbounded"},
          {"RadioShiftTolerance", "Unbounded"}, {"RadioGainMinTolerance", "Unbounded"},
          {"RadioGainMaxTolerance", "Unbounded"}, {"DefaultRadioGain", "0.0"},
          {"DefaultRadioShift", "0.0"}}},
    // the shear tolerance follows the scale tolerance unless set
    {"    AffineScaleTolerance = 0.5\n",
     {{"AffineScaleTolerance", "0.5"}, {"AffineShearTolerance", "0.5"}}},
    {"    AffineScaleTolerance = 0.5\n    AffineShearTolerance = 0.25\n",
     {{"AffineShearTolerance", "0.25"}}},
    // names in any letter case
    {"    maximumiterations = 12\n    RADIOSHIFTTOLERANCE = 5\n",
     {{"MaximumIterations", "12"}, {"RadioShiftTolerance", "5.0"},
      {"AffineTolerance", "Unbounded"}}},
    {"    AffineTolerance = 2.5\n    SpiceTolerance = 3\n    RadioGainMinTolerance = 0.5\n"
     "    RadioGainMaxTolerance = 1.5\n    DefaultRadioGain = 0.25\n    DefaultRadioShift = -4\n"
     "    AffineTranslationTolerance = 0.2\n",
     {{"AffineTolerance", "2.5"}, {"SpiceTolerance", "3.0"}, {"RadioGainMinTolerance", "0.5"},
      {"RadioGainMaxTolerance", "1.5"}, {"DefaultRadioGain", "0.25"},
      {"DefaultRadioShift", "-4.0"}, {"AffineTranslationTolerance", "0.2"}}},
  };
  for (Case const &c : cases) {
    // The constructor takes a non-const reference, so the definition must be a named variable and
    // not a temporary.
    Pvl pvl = definition(c.keywords);
    Gruen g(pvl);
    PvlGroup log = g.ParameterLog();
    for (auto const &e : c.expect) EXPECT_EQ(e.second, value(log, e.first)) << c.keywords;
  }

  // the report lists its keywords in a fixed order
  Pvl pvl = definition();
  // The log is returned by value and so outlives the temporary matcher it came from.
  PvlGroup log = Gruen(pvl).ParameterLog();
  std::vector<std::string> order = {"MaximumIterations", "AffineScaleTolerance",
      "AffineShearTolerance", "AffineTranslationTolerance", "AffineTolerance", "SpiceTolerance",
      "RadioShiftTolerance", "RadioGainMinTolerance", "RadioGainMaxTolerance",
      "DefaultRadioGain", "DefaultRadioShift"};
  // The count is asserted first because the loop below indexes by position; it also catches an
  // additional keyword at the end, which the loop would never look at.
  ASSERT_EQ((int) order.size(), log.Keywords());
  for (size_t i = 0; i < order.size(); i++) EXPECT_EQ(order[i], log[(int) i].Name());

  // the unbounded defaults are the largest doubles
  Gruen g(pvl);
  EXPECT_EQ(DBL_MAX, g.getSpiceConstraint());
  EXPECT_EQ(30, g.getMaxIterations());
  EXPECT_EQ("Gruen", g.getProfile().name());
}

TEST(Gruen, InitReadsTopLevelKeywordsWithoutARegistrationObject) {
  Pvl pvl = definition();
  Gruen g(pvl);
  Pvl plain = parse("Name = Tight\nMaximumIterations = 7\nAffineScaleTolerance = 0.125\nEnd\n");
  // This is the second configuration of the same matcher. The 30 iterations and the name Gruen of
  // the first one must be replaced, not merged with the new values.
  g.init(plain);
  EXPECT_EQ(7, g.getMaxIterations());
  EXPECT_EQ("Tight", g.getProfile().name());
  // The plain text sets no shear tolerance, so it must follow the new scale tolerance of 0.125 and
  // not keep the earlier 0.3.
  EXPECT_EQ("0.125", value(g.ParameterLog(), "AffineShearTolerance"));
}

TEST(Gruen, BadParameterValuesFailTheConstruction) {
  // The second value is a number, but not a whole one: 2.5 must be refused for an integer
  // parameter, not cut down to 2.
  for (std::string bad : {"    AffineScaleTolerance = wide\n", "    MaximumIterations = 2.5\n"}) {
    Pvl pvl = definition(bad);
    // The matcher is built inside the lambda because the error is raised by the constructor
    // itself.
    std::string errors = OrvaTest::errorsOf([&] { Gruen g(pvl); });
    EXPECT_NE(std::string::npos, errors.find("PARSE ERROR")) << bad << errors;
  }
}

TEST(Gruen, BuildsFromTheInstalledDefaultAndThroughTheFactory) {
  // The default constructor reads the installed template, so this test needs the $base data to be
  // in place.
  Gruen g;
  EXPECT_EQ("Gruen", std::string(g.AlgorithmName()));
  EXPECT_EQ(15, g.PatternChip()->Samples());
  EXPECT_EQ(15, g.PatternChip()->Lines());
  EXPECT_EQ(30, g.SearchChip()->Samples());
  EXPECT_EQ(30, g.SearchChip()->Lines());
  Pvl &defaults = Gruen::getDefaultParameters();
  // The Algorithm group sits inside the AutoRegistration object, so the search has to descend into
  // objects.
  EXPECT_EQ("Gruen", value(defaults.FindGroup("Algorithm", Pvl::Traverse), "Name"));

  Pvl pvl = definition("    MaximumIterations = 9\n");
  std::unique_ptr<AutoReg> reg(AutoRegFactory::Create(pvl));
  // The factory hands back a base class pointer, owned here by the unique_ptr. The cast proves
  // which class was built, and the assertion below stops the test before a null pointer is used.
  Gruen *made = dynamic_cast<Gruen *>(reg.get());
  ASSERT_NE(nullptr, made);
  EXPECT_TRUE(made->IsAdaptive());
  EXPECT_EQ(9, made->getMaxIterations());
}

TEST(Gruen, MatchersBuiltOnSeveralThreadsSeeTheWholeDefault) {
  // Sized before the threads start, so the vector never reallocates. Thread t writes just the
  // slots t * 5 to t * 5 + 4, hence no lock is needed.
  std::vector<int> sizes(4 * 5, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; t++) {
    // The thread number is captured by value because the loop variable goes on changing while the
    // thread runs.
    threads.emplace_back([t, &sizes] {
      for (int i = 0; i < 5; i++) {
        Gruen g;
        // Packs two settings into one number: 30 search samples and 30 iterations give 3030. A
        // matcher that saw a partly loaded default would give something else.
        sizes[t * 5 + i] = g.SearchChip()->Samples() * 100 + g.getMaxIterations();
      }
    });
  }
  // The joins must come before the results are read, and a thread object still joinable at its
  // destruction would end the program.
  for (std::thread &t : threads) t.join();
  for (int size : sizes) EXPECT_EQ(30 * 100 + 30, size);
}

TEST(Gruen, FitComparisonsAndIdentity) {
  Pvl pvl = definition();
  Gruen g(pvl);
  struct Case { double fit, tolerance; bool expect; };
  // A smaller fit is better and equality passes. A NaN on either side must fail, which holds for a
  // test written as fit <= tolerance but not for its rewrite as !(fit > tolerance).
  for (Case c : {Case{0.5, 0.5, true}, Case{0.25, 0.5, true}, Case{0.6, 0.5, false},
                 Case{NAN, 1.0, false}, Case{1.0, NAN, false}}) {
    EXPECT_EQ(c.expect, g.CompareFits(c.fit, c.tolerance)) << c.fit << " " << c.tolerance;
  }
  EXPECT_EQ(0.0, g.IdealFit());
  EXPECT_TRUE(g.IsAdaptive());
}

TEST(Gruen, ReportsBeforeAnyMatch) {
  Pvl pvl = definition();
  Gruen g(pvl);
  // The report already holds a group, to show that the three new ones are appended after it and
  // that nothing is replaced.
  Pvl report = parse("Group = Earlier\n  Kept = 1\nEnd_Group\nEnd\n");
  Pvl returned = g.AlgorithmStatistics(report);
  ASSERT_EQ(4, report.Groups());
  ASSERT_EQ(4, returned.Groups());
  std::vector<std::string> names = {"Earlier", "GruenFailures", "GruenStatistics",
                                    "GruenParameters"};
  for (int i = 0; i < 4; i++) {
    EXPECT_EQ(names[i], report.Group(i).Name());
    EXPECT_EQ(names[i], returned.Group(i).Name());
  }

  PvlGroup fails = report.FindGroup("GruenFailures");
  std::vector<std::string> counters = {"Name", "Mode", "NotEnoughPoints", "CholeskyFailed",
      "EigenSolutionFailed", "AffineNotInvertable", "MaxIterationsExceeded",
      "RadShiftExceeded", "RadGainExceeded", "MaxEigenExceeded", "AffineDistExceeded"};
  // Name and Mode come first and the nine counters follow in code order, so code c stands at index
  // c + 1. There is no UnclassifiedErrors keyword while that count is zero.
  ASSERT_EQ((int) counters.size(), fails.Keywords());
  for (size_t i = 0; i < counters.size(); i++) EXPECT_EQ(counters[i], fails[(int) i].Name());
  EXPECT_EQ("Gruen", value(fails, "Name"));
  EXPECT_EQ("Adaptive", value(fails, "Mode"));
  for (size_t i = 2; i < counters.size(); i++) EXPECT_EQ("0", fails[(int) i][0]);

  PvlGroup stats = report.FindGroup("GruenStatistics");
  // One total plus four statistics with four figures each makes 17 keywords.
  ASSERT_EQ(17, stats.Keywords());
  EXPECT_EQ("TotalIterations", stats[0].Name());
  EXPECT_EQ("0", stats[0][0]);
  std::vector<std::string> order;
  for (std::string s : {"Iteration", "Eigen", "RadioShift", "RadioGain"}) {
    for (std::string m : {"Minimum", "Average", "Maximum", "StandardDeviation"}) {
      order.push_back(s + m);
    }
  }
  // Index 0 is the total, hence the offset of one into the expected names. Statistics without data
  // must read NULL, since a 0 could be taken for a measured value.
  for (int i = 1; i < 17; i++) {
    EXPECT_EQ(order[i - 1], stats[i].Name());
    EXPECT_EQ("NULL", stats[i][0]) << stats[i].Name();
  }
}

TEST(Gruen, EveryCodeIsCountedAndOthersAreUnclassified) {
  Pvl pvl = definition();
  Gruen g(pvl);
  std::vector<std::string> names = {"NotEnoughPoints", "CholeskyFailed", "EigenSolutionFailed",
      "AffineNotInvertable", "MaxIterationsExceeded", "RadShiftExceeded", "RadGainExceeded",
      "MaxEigenExceeded", "AffineDistExceeded"};
  for (int code = 1; code <= 9; code++) {
    // Code c is logged c times, so the nine counts all differ and two swapped counters could not
    // go unnoticed. The code is also returned unchanged, which lets a caller log and return in one
    // statement.
    for (int k = 0; k < code; k++) EXPECT_EQ(code, g.logError(code, "any"));
  }
  // A code without a counter of its own is still returned as given and adds to the unclassified
  // count.
  EXPECT_EQ(42, g.logError(42, "other"));
  for (int code = 1; code <= 9; code++) EXPECT_EQ(code, failures(g, names[code - 1]));
  EXPECT_EQ(1, failures(g, "UnclassifiedErrors"));

  // a new configuration restarts the counts
  g.init(pvl);
  EXPECT_EQ(0, failures(g, "MaxEigenExceeded"));
  Pvl report;
  EXPECT_FALSE(g.AlgorithmStatistics(report).FindGroup("GruenFailures")
                   .HasKeyword("UnclassifiedErrors"));
}

TEST(Gruen, AffineRadioFromParameters) {
  GVector alpha(8);
  // The values run from 0.5 to 4.0 and are all different, so the matrix below shows where each
  // parameter lands. Elements 0 to 2 fill the first row as translation, scale, shear, and 3 to 5
  // the second as translation, shear, scale. The scales are added to 1: 1.0 becomes 2.0 and 3.0
  // becomes 4.0. The last two are radiometric shift and gain.
  for (int i = 0; i < 8; i++) alpha[i] = 0.5 * (i + 1);
  AffineRadio a(alpha);
  double expect[3][3] = {{2.0, 1.5, 0.5}, {2.5, 4.0, 2.0}, {0.0, 0.0, 1.0}};
  for (int i = 0; i < 3; i++) {
    for (int j = 0; j < 3; j++) EXPECT_EQ(expect[i][j], a.affine[i][j]);
  }
  EXPECT_EQ(3.5, a.radio.shift);
  EXPECT_EQ(4.0, a.radio.gain);

  // copies are deep
  AffineRadio b = a;
  // If the copies shared storage, this write would show up in a as well.
  b.affine[0][0] = 9.0;
  EXPECT_EQ(2.0, a.affine[0][0]);

  OrvaTest::expectError([] { AffineRadio bad(GVector(7, 0.0)); }, iException::ProgrammerError,
                        "Alpha array for AffineRadio must have 8 elements  but has 7");
}

TEST(Gruen, CholeskyAgainstNumpy) {
  // A product m m^T plus 8 times the identity is symmetric and positive definite, so the
  // factorization must succeed. numpy prints the matrix, its lower factor and its inverse, one per
  // line.
  std::string out = OrvaTest::python(
      "import numpy as np\nrng = np.random.default_rng(3)\nm = rng.normal(size=(8, 8))\n"
      "a = m @ m.T + 8 * np.eye(8)\n"
      "print(' '.join(repr(float(v)) for v in a.ravel()))\n"
      "print(' '.join(repr(float(v)) for v in np.linalg.cholesky(a).ravel()))\n"
      "print(' '.join(repr(float(v)) for v in np.linalg.inv(a).ravel()))\n");
  std::vector<std::string> lines = linesOf(out);
  std::vector<double> a = OrvaTest::numbersOf(lines.at(0));
  std::vector<double> lower = OrvaTest::numbersOf(lines.at(1));
  std::vector<double> inverse = OrvaTest::numbersOf(lines.at(2));
  GMatrix m(8, 8);
  for (int i = 0; i < 64; i++) m[i / 8][i % 8] = a[i];

  Pvl pvl = definition();
  Gruen g(pvl);
  GVector p;
  GMatrix c = g.Choldc(m, p);
  ASSERT_EQ(8, p.dim1());
  for (int i = 0; i < 8; i++) {
    // The factor comes back in two parts: its diagonal in p and the elements below the diagonal in
    // c. The diagonal of c still holds the input, so c alone is not the factor.
    EXPECT_NEAR(lower[i * 8 + i], p[i], 1e-12);
    for (int j = 0; j < 8; j++) {
      if (j < i) {
        EXPECT_NEAR(lower[i * 8 + j], c[i][j], 1e-12);
      }
      else {
        EXPECT_EQ(a[i * 8 + j], c[i][j]);     // the upper triangle keeps the input
      }
      EXPECT_EQ(a[i * 8 + j], m[i][j]);          // the input is unchanged
    }
  }
  GMatrix eye = Gruen::Identity(8);
  // Solving against the identity yields the inverse. The same matrix serves as right-hand side and
  // as the result argument; both are const references and the solution is the return value, so eye
  // must still be the identity afterwards.
  GMatrix inv = g.Cholsl(c, p, eye, eye);
  for (int i = 0; i < 64; i++) EXPECT_NEAR(inverse[i], inv[i / 8][i % 8], 1e-12);
  EXPECT_EQ(1.0, eye[0][0]);
  EXPECT_EQ(0.0, eye[0][1]);

  // dimensions that disagree are refused
  OrvaTest::expectError([&] { g.Cholsl(c, p, Gruen::Identity(7), eye); },
                        iException::ProgrammerError,
                        "Cholsl dimensions disagree: factor [8 x 8], diagonal [8], right-hand "
                        "sides [7 x 7], result [8 x 8]");
  // One element short of the 8 x 8 factor, to show that the diagonal's length is checked as well.
  GVector shortDiagonal(7, 1.0);
  EXPECT_NE("", OrvaTest::errorsOf([&] { g.Cholsl(c, shortDiagonal, eye, eye); }));

  // With ones everywhere the first pivot is 1 and the second is 1 - 1 * 1 = 0, so the matrix is
  // singular and the factorization must stop there.
  GMatrix singular(2, 2, 1.0);
  OrvaTest::expectError([&] { g.Choldc(singular, p); }, iException::ProgrammerError,
                        "Choldc failed - matrix not postive definite");
}

TEST(Gruen, JacobiAndEigenSortAgainstNumpy) {
  Pvl pvl = definition();
  Gruen g(pvl);
  struct Case { std::vector<double> m; };
  // The cases cover very small elements, a 3 x 3 matrix, and one with equal diagonal elements
  // whose eigenvalues are 3 and -1.
  for (Case c : {Case{{2.0, 0.5, 0.5, 1.0}}, Case{{1e-4, -3e-5, -3e-5, 2e-4}},
                 Case{{4.0, 1.0, 0.5, 1.0, 3.0, 0.25, 0.5, 0.25, 2.0}},
                 Case{{1.0, 2.0, 2.0, 1.0}}}) {
    // Rounding to nearest keeps a root that comes out slightly below a whole number from losing
    // one.
    int n = (int) std::lround(std::sqrt((double) c.m.size()));
    std::ostringstream script;
    script.precision(17);
    // eigh returns eigenvalues in ascending order; sorting on -w turns them, and the matching
    // columns of v, into the descending order of EigenSort.
    script << "import numpy as np\nw, v = np.linalg.eigh(np.array("
           << OrvaTest::pythonList(c.m) << ").reshape(" << n << ", " << n << "))\n"
           << "o = np.argsort(-w, kind='stable')\n"
           << "print(' '.join(repr(float(x)) for x in w[o]))\n"
           << "print(' '.join(repr(float(x)) for x in v[:, o].ravel()))\n";
    std::vector<std::string> lines = linesOf(OrvaTest::python(script.str()));
    std::vector<double> w = OrvaTest::numbersOf(lines.at(0));
    std::vector<double> v = OrvaTest::numbersOf(lines.at(1));

    GMatrix a(n, n);
    for (int i = 0; i < n * n; i++) a[i / n][i % n] = c.m[i];
    GVector evals;
    GMatrix evecs;
    int count = g.Jacobi(a, evals, evecs, 50);
    EXPECT_GT(count, 0);
    // Jacobi leaves the eigenvalues unsorted, so the sort has to come before any comparison by
    // position.
    g.EigenSort(evals, evecs);
    // The tolerance is scaled by the largest eigenvalue, because an absolute 1e-12 would mean
    // something quite different for the matrix of size 1e-4.
    double scale = std::fabs(w[0]);
    for (int i = 0; i < n; i++) {
      EXPECT_NEAR(w[i], evals[i], 1e-12 * scale);
      // eigenvectors agree up to their sign
      double dot = 0.0;
      // Eigenvectors are columns. Two unit vectors along the same line have a dot product of 1 or
      // -1, so the absolute value is compared.
      for (int j = 0; j < n; j++) dot += v[j * n + i] * evecs[j][i];
      EXPECT_NEAR(1.0, std::fabs(dot), 1e-10);
    }
    EXPECT_EQ(c.m[0], a[0][0]);
  }

  // a diagonal matrix takes no step
  GMatrix diag(2, 2, 0.0);
  diag[0][0] = 1.0;
  diag[1][1] = 2.0;
  GVector evals;
  GMatrix evecs;
  EXPECT_EQ(0, g.Jacobi(diag, evals, evecs, 50));
  // The values stay in diagonal order, 1 then 2, because Jacobi itself does not sort.
  EXPECT_EQ(2.0, evals[1]);

  // one counter of rotations and sweeps: a 2 x 2 needs one rotation and one sweep
  GMatrix full(2, 2, 1.0);
  full[1][1] = 3.0;
  EXPECT_EQ(2, g.Jacobi(full, evals, evecs, 50));
  // The matrix that just took 2 steps fails with a limit of 2: reaching the limit already counts
  // as too many, so the limit must be greater than the steps needed.
  OrvaTest::expectError([&] { g.Jacobi(full, evals, evecs, 2); }, iException::ProgrammerError,
                        "Too many iterations in Jacobi");
}

TEST(Gruen, EigenSortTieGoesToTheLaterValue) {
  Pvl pvl = definition();
  Gruen g(pvl);
  GVector evals(3);
  evals[0] = 1.0;
  evals[1] = 3.0;
  evals[2] = 3.0;
  GMatrix evecs(3, 3, 0.0);
  for (int i = 0; i < 3; i++) evecs[0][i] = i;  // the column's first entry names it
  // The tie between indexes 1 and 2 goes to index 2, which changes places with index 0. The values
  // become 3, 3, 1 and the columns 2, 1, 0. A strict comparison would have put column 1 first.
  g.EigenSort(evals, evecs);
  EXPECT_EQ(3.0, evals[0]);
  EXPECT_EQ(3.0, evals[1]);
  EXPECT_EQ(1.0, evals[2]);
  EXPECT_EQ(2.0, evecs[0][0]);
  EXPECT_EQ(1.0, evecs[0][1]);
  EXPECT_EQ(0.0, evecs[0][2]);

  // Two columns cannot belong to three eigenvalues, so the call must be refused.
  GMatrix wrong(2, 2, 0.0);
  OrvaTest::expectError([&] { g.EigenSort(evals, wrong); }, iException::ProgrammerError,
                        "EigenSort dimensions disagree: 3 eigenvalues, eigenvectors [2 x 2]");
}

TEST(Gruen, OneStepAgainstNumpyLeastSquares) {
  ShiftedChips chips(0.3, -0.2);
  Chip pattern(15, 15), sub(15, 15);
  OrvaTest::fillChip(pattern, chips.pattern, 15);
  // Chip positions count from 1 and numpy from 0, so a start of 8 here is the slice 7:22 in the
  // script.
  OrvaTest::fillChip(sub, chips.search, 30, 8, 8);  // the 15 x 15 around the search tack

  std::ostringstream script;
  script.precision(17);
  // Rebuilds the step independently. Gradients are differences of the two neighbours, not halved,
  // so border pixels drop out and 13 x 13 remain. Positions are measured from the centre pixel.
  // The right-hand side is the pattern minus the search values under the starting radiometry, 2.0
  // + 1.25 x S. Columns follow the parameter order of AffineRadio.
  script << "import numpy as np\n"
         << "P = np.array(" << OrvaTest::pythonList(chips.pattern) << ").reshape(15, 15)\n"
         << "S = np.array(" << OrvaTest::pythonList(chips.search)
         << ").reshape(30, 30)[7:22, 7:22]\n"
         << "rows, v = [], []\n"
         << "for l in range(1, 14):\n"
         << "    for s in range(1, 14):\n"
         << "        gx = S[l, s + 1] - S[l, s - 1]\n"
         << "        gy = S[l + 1, s] - S[l - 1, s]\n"
         << "        x, y = s - 7, l - 7\n"
         << "        rows.append([gx, gx * x, gx * y, gy, gy * x, gy * y, 1.0, S[l, s]])\n"
         << "        v.append(P[l, s] - (2.0 + 1.25 * S[l, s]))\n"
         << "A, v = np.array(rows), np.array(v)\n"
         << "p = np.linalg.lstsq(A, v, rcond=None)[0]\n"
         << "print(' '.join(repr(float(x)) for x in p))\n"
         << "print(repr(float(v @ v)))\n"
         << "print(' '.join(repr(float(x)) for x in np.linalg.inv(A.T @ A).ravel()))\n";
  std::vector<std::string> lines = linesOf(OrvaTest::python(script.str()));
  std::vector<double> p = OrvaTest::numbersOf(lines.at(0));
  double ss = std::stod(lines.at(1));
  std::vector<double> inv = OrvaTest::numbersOf(lines.at(2));

  Pvl pvl = definition();
  Gruen g(pvl);
  long long points = 0;
  double sumSquares = 0.0;
  GMatrix atai;
  AffineRadio increment;
  // Shift 2.0 and gain 0.25 must match the constants 2.0 and 1.25 in the script. The checks below
  // depend on the outputs, so a failed step ends the test here.
  ASSERT_EQ(0, g.algorithm(pattern, sub, Radiometric(2.0, 0.25), points, sumSquares, atai,
                           increment));
  EXPECT_EQ(169, points);
  // This is the sum of squares of the differences before the solution is applied, v @ v, and not
  // of the residuals that remain after the fit.
  EXPECT_NEAR(ss, sumSquares, 1e-9 * ss);
  // Reads the parameters back in solver order. The two scales are stored with the identity added,
  // so 1 is subtracted to recover the solved values.
  double got[8] = {increment.affine[0][2], increment.affine[0][0] - 1.0, increment.affine[0][1],
                   increment.affine[1][2], increment.affine[1][0], increment.affine[1][1] - 1.0,
                   increment.radio.shift, increment.radio.gain};
  // The tolerance is absolute for small parameters and relative for large ones, because
  // translations and the radiometric shift differ widely in size.
  for (int i = 0; i < 8; i++) EXPECT_NEAR(p[i], got[i], 1e-7 * (1.0 + std::fabs(p[i]))) << i;
  for (int i = 0; i < 64; i++) {
    EXPECT_NEAR(inv[i], atai[i / 8][i % 8], 1e-7 * std::fabs(inv[i]) + 1e-15) << i;
  }
  // A direct call of algorithm counts as a step, even though no registration ran.
  EXPECT_EQ(1, g.TotalIterations());

  // the analysis of the step: kmat are the translation variances
  FitAnalysis fa = g.errorAnalysis(points, sumSquares, atai);
  EXPECT_EQ(0, fa.status);
  // Eight parameters were fitted to 169 points, which leaves 161 degrees of freedom.
  double variance = ss / (169 - 8);
  EXPECT_NEAR(variance, fa.variance, 1e-9 * variance);
  EXPECT_NEAR(variance * inv[0], fa.kmat[0], 1e-6 * variance * inv[0]);
  // Element 27 is row 3, column 3 of the 8 x 8 inverse, the line translation; element 0 is the
  // sample translation.
  EXPECT_NEAR(variance * inv[27], fa.kmat[1], 1e-6 * variance * inv[27]);
  EXPECT_GE(fa.eigen[0], fa.eigen[1]);
}

TEST(Gruen, StepFailuresGiveTheirCodes) {
  ShiftedChips chips(0.0, 0.0);
  struct Case {
    std::string name;
    int size;
    int nulls;            // pattern pixels of the interior set to Null
    bool uniform;         // a flat subsearch chip
    int code;
    std::string counter;
  };
  // 15 x 15 has 169 interior pixels; with ValidPercent 50 at least 85 are needed
  for (Case c : {Case{"two lines", 2, 0, false, 1, "NotEnoughPoints"},
                 Case{"one interior pixel", 3, 0, false, 2, "CholeskyFailed"},
                 Case{"points at the minimum", 15, 85, false, 1, "NotEnoughPoints"},
                 Case{"one point more", 15, 84, false, 0, ""},
                 Case{"uniform subsearch", 15, 0, true, 2, "CholeskyFailed"}}) {
    // Half of 169 is 84.5, cut to 84, and the count must exceed that: 85 Nulls leave 84 points and
    // fail, 84 leave 85 and pass. For the 3 x 3 chip the minimum is 0, so its one point gets
    // through but cannot determine eight unknowns. A flat chip has zero gradients and so zero
    // columns. Both end in the Cholesky solve.
    Pvl pvl = definition("", 15, 30, "    ValidPercent = 50\n");
    Gruen g(pvl);
    Chip pattern(c.size, c.size), sub(c.size, c.size);
    OrvaTest::fillChip(pattern, chips.pattern, 15);
    OrvaTest::fillChip(sub, chips.search, 30, 8, 8);
    if (c.uniform) sub.SetAllValues(50.0);
    int nulled = 0;
    // Walks the interior alone, since border pixels are not counted. Nulls go into the pattern,
    // where each costs exactly one point; in the subsearch chip they would also spoil the
    // gradients of their neighbours.
    for (int l = 2; l < c.size && nulled < c.nulls; l++) {
      for (int s = 2; s < c.size && nulled < c.nulls; s++, nulled++) pattern.SetValue(s, l, Null);
    }
    // Starts at an impossible value, so the zero expected for the 2 x 2 chip proves that the count
    // is written on failure too.
    long long points = -1;
    double ss;
    GMatrix atai;
    AffineRadio inc;
    EXPECT_EQ(c.code, g.algorithm(pattern, sub, Radiometric(), points, ss, atai, inc)) << c.name;
    if (c.size == 2) {
      EXPECT_EQ(0, points);
    }
    if (!c.counter.empty()) {
      EXPECT_EQ(1, failures(g, c.counter)) << c.name;
    }
    EXPECT_EQ("", iException::Errors()) << c.name;  // caught errors leave no entries
    if (c.code == 0) {
      EXPECT_EQ(85, points);
    }
  }
  Pvl pvl = definition("", 15, 30, "    ValidPercent = 75\n");
  Gruen g(pvl);
  // The minimum is cut to a whole number: 75 percent of 1 is 0.75 and gives 0, and of 99 is 74.25
  // and gives 74.
  EXPECT_EQ(0, g.MinValidPoints(1));
  EXPECT_EQ(75, g.MinValidPoints(100));
  EXPECT_EQ(74, g.MinValidPoints(99));
  // The number of points must be greater than the minimum; 75 of 100 is not enough at 75 percent.
  EXPECT_FALSE(g.ValidPoints(100, 75));
  EXPECT_TRUE(g.ValidPoints(100, 76));
}

TEST(Gruen, ErrorAnalysisNeedsMoreThanEightPoints) {
  Pvl pvl = definition();
  Gruen g(pvl);
  GMatrix atai = Gruen::Identity(8);
  // The variance divides by the points less eight, which is zero for 8 points and negative for 0,
  // so both are refused. The 999 entries mark a result that was not computed.
  for (long long n : {0LL, 8LL}) {
    FitAnalysis fa = g.errorAnalysis(n, 1.0, atai);
    EXPECT_EQ(3, fa.status);
    EXPECT_EQ(999.0, fa.eigen[0]);
    EXPECT_EQ(999.0, fa.kmat[1]);
  }
  EXPECT_EQ(2, failures(g, "EigenSolutionFailed"));
  // Nine points are the fewest that work: the variance is 2.0 / (9 - 8) = 2, and with the identity
  // as inverse both eigenvalues and translation variances equal it.
  FitAnalysis fa = g.errorAnalysis(9, 2.0, atai);
  EXPECT_EQ(0, fa.status);
  EXPECT_EQ(2.0, fa.variance);
  EXPECT_EQ(2.0, fa.eigen[0]);
  EXPECT_EQ(2.0, fa.kmat[0]);
}

TEST(Gruen, ConstraintChecksInOrder) {
  Pvl pvl = definition("    RadioShiftTolerance = 10\n    RadioGainMinTolerance = 0.5\n"
                       "    RadioGainMaxTolerance = 1.5\n    AffineTolerance = 2\n"
                       "    MaximumIterations = 5\n");
  struct Case { std::string name; MatchPoint point; int code; std::string counter; };
  MatchPoint failed = converged(0.1, 0, 0, 0, 0);
  // A status that is already nonzero has to come back as it is, although the other values would
  // pass.
  failed.status = 4;
  std::vector<Case> cases = {
    {"passes", converged(0.5, 1.0, 0.1, 1.0, 1.0), 0, ""},
    {"earlier status kept", failed, 4, ""},
    {"iterations", converged(0.5, 0, 0, 0, 0, 6), 5, "MaxIterationsExceeded"},
    {"eigenvalue", converged(1.5, 0, 0, 0, 0), 8, "MaxEigenExceeded"},
    {"shift", converged(0.5, 10.5, 0, 0, 0), 6, "RadShiftExceeded"},
    {"negative shift of any size passes", converged(0.5, -1e6, 0, 0, 0), 0, ""},
    {"gain of -1 tests as 0", converged(0.5, 0, -1.0, 0, 0), 7, "RadGainExceeded"},
    {"gain high", converged(0.5, 0, 0.6, 0, 0), 7, "RadGainExceeded"},
    {"distance", converged(0.5, 0, 0, 1.5, 1.5), 9, "AffineDistExceeded"},
  };
  for (Case c : cases) {
    // A new matcher per case keeps the counts apart, so the expected count is exactly 1. The gain
    // is tested as 1 + gain: 0.6 gives 1.6, above 1.5, and -1 gives 0, below 0.5. An offset of 1.5
    // in both directions is about 2.12 pixels, beyond the 2 allowed.
    Gruen g(pvl);
    EXPECT_EQ(c.code, g.CheckConstraints(c.point)) << c.name;
    if (!c.counter.empty()) {
      EXPECT_EQ(1, failures(g, c.counter)) << c.name;
    }
  }

  // the statistics see only the tests passed before a failure
  Gruen g(pvl);
  MatchPoint ok = converged(0.5, 2.0, 0.25, 0, 0, 4);
  // Iterations and eigenvalue pass and enter the statistics, making the minima 2 and 0.25. The
  // shift of 20 then exceeds 10 and ends the checks, so the shift and gain statistics still hold
  // just the values 2.0 and 0.25 of the first match.
  MatchPoint badShift = converged(0.25, 20.0, 0, 0, 0, 2);
  g.CheckConstraints(ok);
  g.CheckConstraints(badShift);
  PvlGroup stats = g.StatsLog();
  EXPECT_EQ("2.0", value(stats, "IterationMinimum"));
  EXPECT_EQ("0.25", value(stats, "EigenMinimum"));
  EXPECT_EQ("2.0", value(stats, "RadioShiftMaximum"));
  EXPECT_EQ("2.0", value(stats, "RadioShiftMinimum"));
  EXPECT_EQ("0.25", value(stats, "RadioGainAverage"));

  // resetting the statistics keeps the counts
  g.logError(6, "again");
  g.resetStats();
  stats = g.StatsLog();
  EXPECT_EQ("NULL", value(stats, "IterationMinimum"));
  EXPECT_EQ("NULL", value(stats, "RadioGainAverage"));
  EXPECT_EQ(2, failures(g, "RadShiftExceeded"));
}

TEST(Gruen, RegistersShiftedChipsToAFractionOfAPixel) {
  for (double shift : {0.3, 1.7}) {
    // The line offset has half the size and the opposite sign of the sample offset, so swapped
    // axes or a wrong sign cannot give the expected position.
    ShiftedChips chips(shift, -shift / 2.0);
    int steps = -1;
    for (int run = 0; run < 2; run++) {
      // each step moves about half the remaining offset (the gradients are
      // plain differences), so the tolerances are tighter than the defaults
      Pvl pvl = definition("    AffineTranslationTolerance = 0.01\n"
                           "    AffineScaleTolerance = 0.01\n");
      Gruen g(pvl);
      chips.load(g);
      ASSERT_EQ(AutoReg::SuccessSubPixel, g.Register()) << shift;
      EXPECT_NEAR(100.0 + shift, g.CubeSample(), 0.05);
      EXPECT_NEAR(200.0 - shift / 2.0, g.CubeLine(), 0.05);
      MatchPoint last = g.getLastMatch();
      EXPECT_EQ(0, last.status);
      EXPECT_GE(last.iterations, 2);  // convergence is never tested on the first step
      // The goodness of fit of a registration is the eigenvalue magnitude of its last step, for
      // which 0 is ideal.
      EXPECT_EQ(last.getEigen(), g.GoodnessOfFit());
      // pattern = 5 + 1.2 x search; shift and gain trade off over a texture
      // far from zero, so they are checked at its mean as well
      double mean = 0.0;
      for (double v : chips.search) mean += v / chips.search.size();
      // The pattern was made with a factor of 1.2 and the gain is stored as the excess over 1,
      // hence 0.2.
      EXPECT_NEAR(0.2, last.affine.radio.gain, 0.05);
      EXPECT_NEAR(5.0 + 1.2 * mean,
                  last.affine.radio.shift + (1.0 + last.affine.radio.gain) * mean, 1.0);
      // The match keeps the tack positions of the two chips, pattern on the left and search on the
      // right. The search position is still 100 here; the offset found is in the affine and in
      // CubeSample.
      EXPECT_EQ(500.0, last.point.left.x);
      EXPECT_EQ(100.0, last.point.right.x);
      if (run == 0) {
        steps = last.iterations;
      }
      else {
        EXPECT_EQ(steps, last.iterations);  // the same steps every run
      }
      EXPECT_EQ(last.iterations, g.TotalIterations());
      EXPECT_EQ(1, g.AdaptiveCalls());

      PvlGroup stats = g.StatsLog();
      // The statistics hold a single accepted call, so their maximum is its step count, printed as
      // a double.
      EXPECT_EQ(std::to_string(last.iterations) + ".0", value(stats, "IterationMaximum"));
      EXPECT_NE("NULL", value(stats, "EigenAverage"));
    }
  }
}

TEST(Gruen, IterationLimitAndTheFirstStep) {
  ShiftedChips chips(0.3, 0.0);
  struct Case { int maximum; AutoReg::RegistrationOutcome outcome; };
  // one step can never converge, two can
  for (Case c : {Case{1, AutoReg::AdaptiveAlgorithmFailed},
                 Case{30, AutoReg::SuccessSubPixel}}) {
    Pvl pvl = definition("    MaximumIterations = " + std::to_string(c.maximum) + "\n");
    Gruen g(pvl);
    chips.load(g);
    EXPECT_EQ(c.outcome, g.Register()) << c.maximum;
    EXPECT_EQ(c.maximum == 1 ? 1 : 0, failures(g, "MaxIterationsExceeded"));
    if (c.maximum == 1) {
      // Convergence is not tested on the first step, so a second one runs before the limit of 1 is
      // found to be exceeded. Both are in the total.
      EXPECT_EQ(2, g.TotalIterations());
      EXPECT_EQ(-1, g.getLastMatch().status);  // the last match changes only on convergence
    }
  }
}

TEST(Gruen, SeedsAndChipFilesServeOneCall) {
  OrvaTest::TempDir dir;
  ShiftedChips chips(1.7, 0.0);
  Pvl pvl = definition();
  Gruen g(pvl);

  // a seed near the answer takes fewer steps; the call after it starts from the identity
  chips.load(g);
  ASSERT_EQ(AutoReg::SuccessSubPixel, g.Register());
  // The baseline: the seeded call has to beat this count and the third call has to repeat it.
  int unseeded = g.getLastMatch().iterations;
  AffineRadio seed;
  // The sample translation is set to the true offset of the chips, which leaves mainly the
  // radiometry to be solved.
  seed.affine[0][2] = 1.7;
  g.setAffineRadio(seed);
  g.WriteSubsearchChips(dir.file("fit"));
  // The chips are filled and tacked again before each registration, so the calls differ just in
  // the seed.
  chips.load(g);
  ASSERT_EQ(AutoReg::SuccessSubPixel, g.Register());
  int seeded = g.getLastMatch().iterations;
  EXPECT_LT(seeded, unseeded);
  // The call used up the seed and put the identity back, so a caller that wants seeding must set
  // it before each registration.
  EXPECT_EQ(0.0, g.getAffineRadio().affine[0][2]);
  for (int i = 0; i < seeded; i++) {
    // File names carry the call number in six digits and the step in three, starting at 0. This is
    // the second call of the matcher, hence C000002.
    std::string name = dir.file("fitC000002I" + std::string(i < 10 ? "00" : "0") +
                                std::to_string(i) + ".cub");
    EXPECT_TRUE(Filename(name).Exists()) << name;
  }
  // The file after the last step must not exist, which shows that exactly one file is written per
  // step.
  EXPECT_FALSE(Filename(dir.file("fitC000002I" + std::string(seeded < 10 ? "00" : "0") +
                                 std::to_string(seeded) + ".cub")).Exists());
  // With neither a seed nor a file pattern set again, the third call takes as many steps as the
  // first and writes no files.
  chips.load(g);
  ASSERT_EQ(AutoReg::SuccessSubPixel, g.Register());
  EXPECT_EQ(unseeded, g.getLastMatch().iterations);
  EXPECT_FALSE(Filename(dir.file("fitC000003I000.cub")).Exists());

  // the default radiometry seeds a call only when copied in
  Pvl shifted = definition("    DefaultRadioShift = 7\n    DefaultRadioGain = 0.5\n");
  Gruen h(shifted);
  // Reading the defaults does not change the seed; setAffineRadio() without an argument copies
  // them in.
  EXPECT_EQ(0.0, h.getAffineRadio().radio.shift);
  h.setAffineRadio();
  EXPECT_EQ(7.0, h.getAffineRadio().radio.shift);
  EXPECT_EQ(0.5, h.getAffineRadio().radio.gain);

  // a seed that cannot be inverted leaves the call with the affine's error
  AffineRadio singular;
  // A first row of zero scale and shear makes the determinant 0, so the affine has no inverse.
  singular.affine[0][0] = 0.0;
  singular.affine[0][1] = 0.0;
  g.setAffineRadio(singular);
  chips.load(g);
  // The error leaves Register() as an exception here, not as a failed outcome, so callers that set
  // their own seeds must be ready to catch it.
  std::string errors = OrvaTest::errorsOf([&] { g.Register(); });
  EXPECT_NE(std::string::npos, errors.find("Affine transform not invertible")) << errors;
}

TEST(Gruen, MatchAlgorithmScoresOnePosition) {
  ShiftedChips chips(0.0, 0.0);
  Chip pattern(15, 15), sub(15, 15);
  OrvaTest::fillChip(pattern, chips.pattern, 15);
  OrvaTest::fillChip(sub, chips.search, 30, 8, 8);
  Pvl pvl = definition();
  Gruen g(pvl);
  double fit = g.MatchAlgorithm(pattern, sub);
  ASSERT_NE(Null, fit);
  EXPECT_GE(fit, 0.0);
  EXPECT_LT(fit, 1.0);
  sub.SetAllValues(1.0);
  // A flat chip has no gradients, so the step cannot be solved and the position gets Null instead
  // of a score.
  EXPECT_EQ(Null, g.MatchAlgorithm(pattern, sub));
  // Both calls ran a step, and the failed one counts as well.
  EXPECT_EQ(2, g.TotalIterations());
}
