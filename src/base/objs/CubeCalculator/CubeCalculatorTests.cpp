/*
 * Tests the cube calculator from single tokens up to a whole program run. The fixture writes small
 * cubes to a temporary directory, prepares a postfix equation over them and runs it on lines
 * handed in as plain numbers, so most expected results can be worked out by hand. Cube files
 * supply the sample count and the statistics, while the pixels of a line come from the buffers
 * given to the run. Two further tests read expected values from fixture files, one through the
 * infix converter and the calculator, the other through the separate calctest program. Comparisons
 * are bitwise unless a case allows a rounding difference.
 */
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Buffer.h"
#include "Cube.h"
#include "CubeCalculator.h"
#include "CubeInfixToPostfix.h"
#include "iException.h"
#include "OrvaTestSupport.h"
#include "ProcessTestCubes.h"
#include "SpecialPixel.h"
#include "../../../../test/programs/ProgramRun.h"

using namespace Orva;
using OrvaTest::expectError;

namespace {
  typedef std::vector<double> Values;

  //! Equal bit for bit, or both NaN.
  bool identical(double a, double b) {
    // A plain == would take 0.0 and -0.0 as equal and a NaN as different from itself.
    return std::memcmp(&a, &b, sizeof(double)) == 0 || (std::isnan(a) && std::isnan(b));
  }

  ::testing::AssertionResult sameValues(const Values &expected, const QVector<double> &actual) {
    // The length is compared first, so the loop cannot index past the expected values, and it
    // stops at the first difference.
    bool same = (int) expected.size() == actual.size();
    for (int i = 0; same && i < actual.size(); i++) same = identical(expected[i], actual[i]);
    if (same) return ::testing::AssertionSuccess();
    ::testing::AssertionResult failure = ::testing::AssertionFailure();
    failure << "got [";
    for (double a : actual) failure << " " << a;
    return failure << " ]";
  }

  //! A pixel value as the fixtures write it: a special pixel name or a number.
  double pixelValue(const std::string &word) {
    static const std::map<std::string, double> specials = {
      {"Null", Null}, {"Hrs", Hrs}, {"His", His}, {"Lrs", Lrs}, {"Lis", Lis}};
    auto special = specials.find(word);
    if (special != specials.end()) return special->second;
    // A word that is neither a known name nor a number becomes 0, because strtod then converts
    // nothing.
    return std::strtod(word.c_str(), nullptr);
  }

  // Reads from the current position to the end of the line, so the caller must have taken the
  // leading key off first.
  Values pixelValues(std::istringstream &words) {
    Values values;
    std::string word;
    while (words >> word) values.push_back(pixelValue(word));
    return values;
  }

  //! The distance of two finite doubles in units in the last place.
  long long ulps(double a, double b) {
    // Maps doubles to integers that rise in the same order, so neighbours differ by 1. Negative
    // doubles have the sign bit set and grow in magnitude as their bits rise, hence the mirroring:
    // -0.0 lands on 0 like +0.0, and the smallest negative double lands on -1.
    auto ordered = [](double x) {
      long long bits;
      std::memcpy(&bits, &x, sizeof(bits));
      return bits < 0 ? LLONG_MIN - bits : bits;
    };
    long long d = ordered(a) - ordered(b);
    return d < 0 ? -d : d;
  }

  std::string fixture(const std::string &name) {
    return OrvaTest::sourceDir() + "/test/fixtures/calculator/" + name;
  }

  /**
   * Open cubes in a temporary directory, input lines for them and a
   * calculator.
   */
  class CubeCalculatorTest : public ::testing::Test {
    protected:
      // Declared before the cubes and therefore destroyed after them, so the directory object
      // outlives the files opened in it.
      OrvaTest::TempDir dir;
      // Owns the cubes; inputs and output only point into this list.
      std::vector<std::unique_ptr<Cube> > opened;
      std::vector<std::unique_ptr<Buffer> > buffers;
      QVector<Cube *> inputs;
      Cube *output = nullptr;
      CubeCalculator calc;

      CubeCalculatorTest() {
        OrvaTest::attachedLabelsByDefault();
      }

      //! An open cube of that shape whose pixel (s, l, b) is value(s, l, b).
      Cube *cube(const std::string &name, int ns, int nl, int nb,
                 std::function<double(int, int, int)> value = nullptr) {
        OrvaTest::writeCube(dir.file(name), ns, nl, nb, value);
        opened.emplace_back(new Cube);
        opened.back()->open(dir.file(name));
        return opened.back().get();
      }

      //! n input cubes of ns samples and an output cube of ns samples.
      void cubes(int n, int ns) {
        // The cubes have two lines and one band. The lines an equation works on are passed to run
        // and are not read from these files.
        for (int i = 0; i < n; i++) inputs.push_back(cube("in" + std::to_string(i) + ".cub", ns, 2, 1));
        output = cube("out.cub", ns, 2, 1);
      }

      void prepare(const std::string &postfix) {
        calc.PrepareCalculations(postfix, inputs, output);
      }

      QVector<Buffer *> lines(const std::vector<Values> &pixels) {
        QVector<Buffer *> result;
        for (const Values &v : pixels) {
          // The fixture keeps the buffers, so the pointers returned stay valid until the test
          // ends, even when the vector grows and moves its unique pointers.
          buffers.emplace_back(new Buffer((int) v.size(), 1, 1, Real));
          for (size_t i = 0; i < v.size(); i++) (*buffers.back())[(int) i] = v[i];
          result.push_back(buffers.back().get());
        }
        return result;
      }

      // Without pixels the run suits equations that push no cube line; one that does push a cube
      // would be refused.
      QVector<double> run(const std::vector<Values> &pixels = {}, int line = 1, int band = 1) {
        QVector<Buffer *> in = lines(pixels);
        return calc.RunCalculations(in, line, band);
      }

      //! The postfix prepared over the cubes and run on the lines.
      QVector<double> evaluate(const std::string &postfix, const std::vector<Values> &pixels = {},
                               int line = 1, int band = 1) {
        prepare(postfix);
        return run(pixels, line, band);
      }
  };
}

TEST_F(CubeCalculatorTest, DoublesALineWithItsSpecialPixels) {
  cubes(1, 4);
  prepare("f1 2 *");
  for (int line = 1; line <= 2; line++) {
    // One preparation serves both lines. The ordinary pixels double, 1 to 2 and -3 to -6, Null
    // stays Null and His comes out as Hrs.
    EXPECT_TRUE(sameValues({2, Null, Hrs, -6}, run({{1, Null, His, -3}}, line)));
    // A value left behind would be counted as an extra operand by the next run.
    EXPECT_TRUE(calc.Empty());
  }
  EXPECT_TRUE(sameValues({-2, Lrs}, run({{-1, Lrs}})))
      << "-1.7976931348623157e308 * 2 overflows to -infinity";
}

TEST_F(CubeCalculatorTest, LinesOfDifferentLengthFailAtTheFirstRun) {
  cubes(2, 4);
  prepare("f1 f2 +");
  // Preparation accepts both cubes because it does not look at line lengths; four pixels meet five
  // only when the addition runs.
  expectError([&] { run({{1, 2, 3, 4}, {1, 2, 3, 4, 5}}); }, iException::MathError,
              "Cannot operate on vectors of differing sizes.");
  // The sample numbers have the output's length.
  prepare("f1 sample +");
  // The output cube has four samples, so "sample" pushes four numbers against the three pixels
  // given.
  expectError([&] { run({{1, 2, 3}}); }, iException::MathError,
              "Cannot operate on vectors of differing sizes.");
}

TEST_F(CubeCalculatorTest, FileOperands) {
  cubes(2, 2);
  // The leading zero does not matter: "f01" reads as 1 and selects the first line, {1, 2}.
  EXPECT_TRUE(sameValues({1, 2}, evaluate("f01", {{1, 2}, {3, 4}})));
  EXPECT_TRUE(sameValues({3, 4}, evaluate("f2", {{1, 2}, {3, 4}})));
  EXPECT_TRUE(sameValues({-2, -2}, evaluate("f1 f2 -", {{1, 2}, {3, 4}})));

  // Numbers that parse but lie outside 1 to 2 are math errors from the calculator. Text that does
  // not parse as a number is a parse error from the string conversion.
  const struct { const char *postfix; iException::errType type; const char *message; } bad[] = {
    {"f0", iException::MathError, "Invalid file number [0]"},
    {"f3", iException::MathError, "Invalid file number [3]"},
    {"1 f-1 +", iException::MathError, "Invalid file number [-1]"},
    {"fx", iException::ParseError, "Cannot convert (x) to an integer"},
    {"f", iException::ParseError, "Cannot convert () to an integer"},
    {"1.2.3", iException::ParseError, "Cannot convert [1.2.3] to a double"},
  };
  for (const auto &b : bad) {
    SCOPED_TRACE(b.postfix);
    expectError([&] { prepare(b.postfix); }, b.type, b.message);
  }
}

TEST_F(CubeCalculatorTest, NumbersAndNamedValues) {
  cubes(1, 3);
  EXPECT_TRUE(sameValues({1, 2, 3}, evaluate("sample")));
  // A line or band number gives one value, not one for each of the three output samples.
  EXPECT_TRUE(sameValues({7}, evaluate("line", {}, 7, 2)));
  EXPECT_TRUE(sameValues({2}, evaluate("band", {}, 7, 2)));
  EXPECT_TRUE(sameValues({1000}, evaluate("1e3")));
  EXPECT_TRUE(sameValues({0.5}, evaluate(".5")));
  EXPECT_TRUE(sameValues({3.141592653589793}, evaluate("pi")));
  EXPECT_TRUE(sameValues({2.718281828459045}, evaluate("e")));
  // The single line number 7 is added to each of the samples 1, 2 and 3.
  EXPECT_TRUE(sameValues({8, 9, 10}, evaluate("sample line +", {}, 7, 2)));
}

TEST_F(CubeCalculatorTest, PiAndEAreTheNearestDoublesOfBc) {
  // In bc with its maths library a(1) is the arctangent of 1, a quarter of pi, and e(1) is Euler's
  // number. Forty decimals are far more than a double holds, so strtod settles the rounding.
  FILE *bc = popen("echo 'scale=40; 4*a(1); e(1)' | bc -l", "r");
  ASSERT_NE(bc, nullptr);
  char pi[128] = "", e[128] = "";
  // On a machine without bc the test stops here: popen only starts a shell and succeeds, but no
  // output follows.
  ASSERT_NE(fgets(pi, sizeof(pi), bc), nullptr);
  ASSERT_NE(fgets(e, sizeof(e), bc), nullptr);
  ASSERT_EQ(pclose(bc), 0);
  cubes(1, 1);
  EXPECT_TRUE(sameValues({std::strtod(pi, nullptr)}, evaluate("pi"))) << pi;
  EXPECT_TRUE(sameValues({std::strtod(e, nullptr)}, evaluate("e"))) << e;
}

TEST_F(CubeCalculatorTest, EveryOperatorTokenRunsItsOperation) {
  cubes(1, 3);
  // The operand pushed first is the left one, so "7 2 -" is 5 and "1 2 atan2" is atan2(1, 2).
  // Shifts fill the vacated place with Null: samples 1, 2, 3 shifted left by one give 2, 3, Null.
  // "linemax" reduces one line to a value, whereas "max" compares two operands.
  const struct { const char *postfix; Values expected; } cases[] = {
    {"7 2 +", {9}}, {"7 2 -", {5}}, {"7 2 *", {14}}, {"7 2 /", {3.5}}, {"7 3 %", {1}},
    {"2 3 ^", {8}}, {"4 --", {-4}},
    {"sample 1 <<", {2, 3, Null}}, {"sample 1 >>", {Null, 1, 2}},
    {"sample linemax", {3}}, {"sample linemin", {1}},
    {"3 5 max", {5}}, {"3 5 min", {3}}, {"4 -- abs", {4}}, {"9 sqrt", {3}},
    {"1 log", {0}}, {"1 ln", {0}}, {"100 log10", {2}},
    {"0.5 sin", {std::sin(0.5)}}, {"0.5 cos", {std::cos(0.5)}}, {"0.5 tan", {std::tan(0.5)}},
    {"0.5 sec", {1 / std::cos(0.5)}}, {"0.5 csc", {1 / std::sin(0.5)}},
    {"0.5 cot", {1 / std::tan(0.5)}},
    {"0.5 asin", {std::asin(0.5)}}, {"0.5 acos", {std::acos(0.5)}},
    {"0.5 atan", {std::atan(0.5)}}, {"1 2 atan2", {std::atan2(1.0, 2.0)}},
    {"0.5 sinh", {std::sinh(0.5)}}, {"0.5 cosh", {std::cosh(0.5)}},
    {"0.5 tanh", {std::tanh(0.5)}},
    {"sample 2 <", {1, 0, 0}}, {"sample 2 >", {0, 0, 1}}, {"sample 2 <=", {1, 1, 0}},
    {"sample 2 >=", {0, 1, 1}}, {"sample 2 ==", {0, 1, 0}}, {"sample 2 !=", {1, 0, 1}},
  };
  for (const auto &c : cases) {
    EXPECT_TRUE(sameValues(c.expected, evaluate(c.postfix))) << c.postfix;
  }

  // Near misses of known tokens and infix punctuation. The valid "f1" in front makes sure that the
  // token itself causes the error.
  for (const char *token : {"asinh", "acosh", "atanh", "F1", "x", "&", "|", "(", ","}) {
    SCOPED_TRACE(token);
    expectError([&] { prepare(std::string("f1 ") + token); }, iException::MathError,
                std::string("Unidentified operator [") + token + "]");
  }
}

TEST_F(CubeCalculatorTest, OperandCountIsCheckedAtRunTime) {
  cubes(1, 2);
  // These compile without complaint. They end with two values on the stack or with none, and both
  // counts give the same message.
  for (const char *postfix : {"2 3", "", "   ", "f1 f1"}) {
    SCOPED_TRACE(postfix);
    prepare(postfix);
    expectError([&] { run({{1, 2}}); }, iException::MathError,
                "Too many operands in the equation.");
  }
  // Here the operation itself finds no operands, so the error comes before the final count of the
  // stack.
  prepare("+");
  expectError([&] { run({{1, 2}}); }, iException::MathError,
              "Stack is empty, cannot perform any more operations.");
  // A preparation clears what a failed run left on the stack.
  EXPECT_TRUE(sameValues({5}, evaluate("2 3 +")));
}

TEST_F(CubeCalculatorTest, CubeStatisticsComeFromTheFirstBandOnce) {
  // Band 1 of the second cube holds 11 .. 23, band 2 much larger values.
  inputs.push_back(cube("a.cub", 3, 2, 1, [](int s, int l, int) { return -s * l; }));
  inputs.push_back(cube("b.cub", 3, 2, 2, [](int s, int l, int b) {
    return s + 10.0 * l + 1000.0 * (b - 1); }));
  output = cube("out.cub", 3, 2, 1);

  // The progress text goes to standard output and is captured, so that counting its title counts
  // how often statistics were gathered.
  testing::internal::CaptureStdout();
  prepare("f2 cubemax f2 cubemin -");
  std::string progress = testing::internal::GetCapturedStdout();
  // The lines are zero, so the 12 can only come from the statistics stored during preparation.
  EXPECT_TRUE(sameValues({23 - 11}, run({{0, 0, 0}, {0, 0, 0}})));
  auto count = [](const std::string &text) {
    int n = 0;
    for (size_t at = text.find("Gathering statistics"); at != std::string::npos;
         at = text.find("Gathering statistics", at + 1)) n++;
    return n;
  };
  EXPECT_EQ(count(progress), 1) << progress;

  testing::internal::CaptureStdout();
  // Three functions over two cubes need two gatherings. The first cube runs from -1 down to -6,
  // giving -6 + (23 + -1) = 16.
  prepare("f1 cubemin f2 cubemax f1 cubemax + +");
  progress = testing::internal::GetCapturedStdout();
  EXPECT_EQ(count(progress), 2) << progress;
  EXPECT_TRUE(sameValues({-6 + 23 - 1}, run({{0, 0, 0}, {0, 0, 0}})));

  // A new preparation gathers again, also over other cubes.
  inputs[0] = inputs[1];
  testing::internal::CaptureStdout();
  EXPECT_TRUE(sameValues({23}, evaluate("f1 cubemax", {{0, 0, 0}})));
  EXPECT_EQ(count(testing::internal::GetCapturedStdout()), 1);
}

TEST_F(CubeCalculatorTest, StatisticsTakeOnlyACube) {
  cubes(1, 2);
  // The function looks at the step just before it. After "f1 1 +" that is a call. In "f1 cubemax
  // cubemin" the first function has already turned the cube into a constant, so the second one
  // finds no cube.
  const struct { const char *postfix; const char *message; } bad[] = {
    {"cubemax", "Not sure which file to get statistics from"},
    {"f1 1 + cubemax", "This function must not contain calculations, only input cubes may be "
                       "specified."},
    {"5 cubemax", "This function must not contain constants, only input cubes may be "
                  "specified."},
    {"sample cubemin", "This function must not contain constants, only input cubes may be "
                       "specified."},
    {"pi cubemax", "This function must not contain constants, only input cubes may be "
                   "specified."},
    {"f1 cubemax cubemin", "This function must not contain constants, only input cubes may "
                           "be specified."},
  };
  for (const auto &b : bad) {
    SCOPED_TRACE(b.postfix);
    expectError([&] { prepare(b.postfix); }, iException::MathError, b.message);
  }
}

TEST_F(CubeCalculatorTest, StatisticsOfABandWithoutValidPixelsGiveNull) {
  inputs.push_back(cube("null.cub", 2, 2, 1, [](int, int, int) { return Null; }));
  output = cube("out.cub", 2, 2, 1);
  // The missing extreme enters as NaN, passes through the multiplication and the addition, and
  // leaves as Null. One value comes back although the line has two pixels, since the push of the
  // cube was removed.
  for (const char *postfix : {"f1 cubemax", "f1 cubemin", "f1 cubemax 0.5 *", "f1 cubemin 1 +"}) {
    // A capture must be ended before the next one starts, which is why each pass collects the text
    // even though it is not examined.
    testing::internal::CaptureStdout();
    EXPECT_TRUE(sameValues({Null}, evaluate(postfix, {{1, 2}}))) << postfix;
    testing::internal::GetCapturedStdout();
  }
}

TEST_F(CubeCalculatorTest, SecondPreparationReplacesTheFirst) {
  cubes(1, 2);
  prepare("f1 2 *");
  prepare("f1 3 * 1 +");
  // 1 * 3 + 1 = 4 and 2 * 3 + 1 = 7. Steps left over from the first equation would leave a second
  // value on the stack.
  EXPECT_TRUE(sameValues({4, 7}, run({{1, 2}})));
  calc.Clear();
  // With no steps left the run ends on an empty stack, which is reported like a surplus of
  // operands.
  expectError([&] { run({{1, 2}}); }, iException::MathError,
              "Too many operands in the equation.");
}

// Random fully parenthesised equations over two lines with special pixels,
// evaluated by numexpr (test/fixtures/calculator/make_calculator_fixtures.py).
TEST_F(CubeCalculatorTest, RandomEquationsAgreeWithNumexpr) {
  std::ifstream in(fixture("random_equations.txt"));
  ASSERT_TRUE(in.good());
  int line = 0, band = 0, checked = 0;
  Values f1, f2;
  std::string kind, infix, text;
  CubeInfixToPostfix converter;
  // Each fixture line starts with a key. Line and band numbers and pixels stay in force until
  // replaced, and an "expect" line evaluates the infix equation read last.
  while (std::getline(in, text)) {
    std::istringstream words(text);
    std::string key;
    words >> key;
    if (key == "line") words >> line;
    else if (key == "band") words >> band;
    else if (key == "f1") f1 = pixelValues(words);
    else if (key == "f2") f2 = pixelValues(words);
    else if (key == "case") words >> kind;
    else if (key == "infix") infix = text.substr(6);
    else if (key == "expect") {
      // The cubes are made at the first case, when the width is known from f1. That width also
      // sets how many numbers "sample" pushes in later cases.
      if (inputs.isEmpty()) cubes(2, (int) f1.size());
      Values expected = pixelValues(words);
      std::string postfix = converter.Convert(infix);
      QVector<double> got = evaluate(postfix, {f1, f2}, line, band);
      ASSERT_EQ(got.size(), (int) expected.size()) << infix;
      for (int i = 0; i < got.size(); i++) {
        // Special pixels must match exactly. Only ordinary values in cases marked "libm" may
        // differ by one unit in the last place, as maths libraries can round such functions
        // differently.
        bool special = IsSpecial(expected[i]) || IsSpecial(got[i]);
        bool agree = identical(expected[i], got[i]) ||
                     (kind == "libm" && !special && ulps(expected[i], got[i]) <= 1);
        EXPECT_TRUE(agree) << infix << " -> " << postfix << ", sample " << i + 1 << ": "
                           << got[i] << " instead of " << expected[i];
      }
      checked++;
    }
  }
  // Without this a fixture file holding no cases would pass.
  EXPECT_GT(checked, 0);
}

// The end-to-end program over two generated cubes, checked against numpy
// (test/fixtures/calculator/make_calculator_fixtures.py).
TEST_F(CubeCalculatorTest, ProgramComputesTheOutputCubeThatNumpyGives) {
  std::ifstream in(fixture("two_cubes.txt"));
  ASSERT_TRUE(in.good());
  std::string text, equation;
  int ns = 0, nl = 0, nb = 0;
  std::map<std::string, Values> cubeValues;
  while (std::getline(in, text)) {
    std::istringstream words(text);
    std::string key;
    words >> key;
    if (key == "equation") equation = text.substr(9);
    else if (key == "size") words >> ns >> nl >> nb;
    else if (key == "f1" || key == "f2" || key == "to") cubeValues[key] = pixelValues(words);
  }
  // Guards the indexing of the expected pixels further down.
  ASSERT_EQ(cubeValues["to"].size(), (size_t) ns * nl * nb);
  for (const char *name : {"f1", "f2"}) {
    const Values &v = cubeValues[name];
    OrvaTest::writeCube(dir.file(std::string(name) + ".cub"), ns, nl, nb,
        [&](int s, int l, int b) { return v[((b - 1) * nl + (l - 1)) * ns + (s - 1)]; });
  }

  std::string home = dir.file("home");
  // The preferences go into a temporary home, which the program receives through HOME, so the
  // result does not depend on those of the user running the test.
  ProgramRun::writeUserPreferences(home);
  ProgramRun::Command command;
  command.path = ProgramRun::program("calctest");
  command.env["HOME"] = home;
  command.args = {"FROM1=" + dir.file("f1.cub"), "FROM2=" + dir.file("f2.cub"),
                  "TO=" + dir.file("to.cub"), "EQUATION=" + equation};
  ProgramRun::Outcome outcome = ProgramRun::run(command);
  ASSERT_TRUE(outcome.exited);
  ASSERT_EQ(outcome.status, 0) << outcome.err;

  const Values &expected = cubeValues["to"];
  for (int b = 1; b <= nb; b++) {
    for (int l = 1; l <= nl; l++) {
      for (int s = 1; s <= ns; s++) {
        double want = expected[((b - 1) * nl + (l - 1)) * ns + (s - 1)];
        double got = OrvaTest::readPixel(dir.file("to.cub"), s, l, b);
        // No tolerance here: the pixel read back from the file must equal the expected one bit for
        // bit.
        EXPECT_TRUE(identical(want, got)) << "pixel " << s << ", " << l << ", " << b << ": "
                                          << got << " instead of " << want;
      }
    }
  }

  // An equation naming a third cube fails with the calculator's message.
  command.args = {"FROM1=" + dir.file("f1.cub"), "FROM2=" + dir.file("f2.cub"),
                  "TO=" + dir.file("bad.cub"), "EQUATION=f3 + 1"};
  outcome = ProgramRun::run(command);
  // The error type doubles as the exit status, so a caller can tell the kind of failure without
  // reading the message.
  EXPECT_EQ(outcome.status, (int) iException::MathError);
  EXPECT_NE(outcome.err.find("Invalid file number [3]"), std::string::npos) << outcome.err;
}
