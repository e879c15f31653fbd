#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gsl/gsl_errno.h>
#include <gtest/gtest.h>

#include "GSLUtility.h"
#include "iException.h"
#include "OrvaTestSupport.h"
#include "Photometry.h"
#include "PhotometryTestSupport.h"
#include "Pvl.h"

using namespace Orva;

namespace {
  std::string const photometric = "Name = HalfPhase";
  std::string const atmospheric = "Name = Fixed";
  std::string const normalization = "Name = Echo";

  double fixture(std::string const &kind, std::string const &name, size_t field) {
    for (auto const &row : OrvaTest::photometryFixture(kind)) {
      if (row[1] == name) return std::stod(row[field]);
    }
    ADD_FAILURE() << "no fixture " << kind << " " << name;
    return 0.0;
  }
}

TEST(Photometry, AllThreeModels) {
  OrvaTest::PhotometryPluginLog log;
  Pvl pvl = OrvaTest::photometricDescription({{"Normalization_Model", normalization},
                                              {"atmosphericmodel", atmospheric},
                                              {"PhotometricModel", photometric}});
  {
    Photometry driver(pvl);
    // The normalization model is created with the atmospheric model.
    EXPECT_EQ("photo+HalfPhase;atmos+;norm+atmos;", log.take());

    double albedo = 0, mult = 0, base = 0;
    driver.Compute(60.0, 45.0, 30.0, 0.25, albedo, mult, base);
    EXPECT_EQ(15.0, albedo);
    EXPECT_EQ(29.75, mult);
    EXPECT_DOUBLE_EQ(std::cos(M_PI / 4.0) * 0.75, base);
    driver.SetPhotomWl(2.0);
    driver.Compute(60.0, 45.0, 30.0, 0.25, albedo, mult, base);
    EXPECT_DOUBLE_EQ(std::cos(M_PI / 4.0) * 1.5, base);

    // The six-input form reaches the atmospheric model, which builds its tables once.
    driver.Compute(60.0, 45.0, 30.0, 20.0, 10.0, 4.0, albedo, mult, base);
    EXPECT_EQ((std::vector<double>{15.0, 10.0, 7.25}), (std::vector<double>{albedo, mult, base}));
    driver.Compute(60.0, 45.0, 30.0, 20.0, 10.0, 4.0, albedo, mult, base);
    EXPECT_EQ("generated;", log.take());
  }
  EXPECT_EQ("atmos-;photo-HalfPhase;norm-;", log.take());
}

TEST(Photometry, OnlyThePhotometricModel) {
  OrvaTest::PhotometryPluginLog log;
  Pvl pvl = OrvaTest::photometricDescription({{"PhotometricModel", photometric}});
  {
    Photometry driver(pvl);
    EXPECT_EQ("photo+HalfPhase;", log.take());
    double a = 0, m = 0, b = 0;
    std::string const missing = "No normalization model: the description has no object "
                                "[NormalizationModel]";
    OrvaTest::expectError([&] { driver.Compute(1, 2, 3, 4, a, m, b); },
                          iException::ProgrammerError, missing);
    OrvaTest::expectError([&] { driver.Compute(1, 2, 3, 4, 5, 6, a, m, b); },
                          iException::ProgrammerError, missing);
    OrvaTest::expectError([&] { driver.SetPhotomWl(1.0); }, iException::ProgrammerError,
                          missing);
  }
  EXPECT_EQ("photo-HalfPhase;", log.take());
}

TEST(Photometry, NormalizationWithoutAtmosphere) {
  OrvaTest::PhotometryPluginLog log;
  Pvl pvl = OrvaTest::photometricDescription({{"PhotometricModel", photometric},
                                              {"NormalizationModel", normalization}});
  Photometry driver(pvl);
  EXPECT_EQ("photo+HalfPhase;norm+;", log.take());
  double a = 0, m = 0, b = 0;
  driver.Compute(60.0, 45.0, 30.0, 20.0, 10.0, 4.0, a, m, b);
  EXPECT_EQ(6.0, b);
}

TEST(Photometry, ConstructionErrors) {
  OrvaTest::PhotometryPluginLog log;
  Pvl none = OrvaTest::photometricDescription({{"NormalizationModel", normalization}});
  EXPECT_EQ((std::vector<OrvaTest::ErrorEntry>{{"USER ERROR", "A Photometric model must be "
            "specified to do any type of photometry", "Photometry"}}),
            OrvaTest::errorChain([&] { Photometry driver(none); }));

  // A factory error propagates unchanged, and what was created is deleted.
  Pvl badAtmos = OrvaTest::photometricDescription({{"PhotometricModel", photometric},
                                                   {"AtmosphericModel", "Name = Fixed\nWha = 2"},
                                                   {"NormalizationModel", normalization}});
  EXPECT_EQ((std::vector<OrvaTest::ErrorEntry>{{"USER ERROR",
            "Invalid value of Atmospheric wha [2.0]", "AtmosModel"}}),
            OrvaTest::errorChain([&] { Photometry driver(badAtmos); }));
  EXPECT_EQ("photo+HalfPhase;photo-HalfPhase;", log.take());

  Pvl badNorm = OrvaTest::photometricDescription({{"PhotometricModel", photometric},
                                                  {"NormalizationModel", "Name = Nothing"}});
  OrvaTest::expectError([&] { Photometry driver(badNorm); }, iException::PvlError,
                        "Unable to find group [Nothing]");
  EXPECT_EQ("photo+HalfPhase;photo-HalfPhase;", log.take());
}

namespace {
  double square(double x, void *) { return x * x; }
  double shifted(double x, void *) { return (x - 30.0) * (x - 30.0) + 1.0; }
  double quartic(double x, void *) { return std::pow(x - 2.0, 4) + 0.5 * x; }
  // Concave and decreasing: every pass takes a golden-ratio step, so no bracket
  // forms and the abscissas stay finite for well over 1001 passes.
  double unbounded(double x, void *calls) {
    ++*static_cast<int *>(calls);
    return -std::pow(std::fabs(x), 1.1);
  }
}

TEST(Photometry, MinbracketFollowsItsSteps) {
  struct Case { std::string name; double (*f)(double, void *); double xa; double xb; };
  for (Case const &c : {Case{"square", &square, -1.0, 2.0}, Case{"shifted", &shifted, 0.0, 0.1},
                        Case{"quartic", &quartic, 10.0, 9.0}}) {
    double xa = c.xa, xb = c.xb, xc = 0, fa = 0, fb = 0, fc = 0;
    Photometry::minbracket(xa, xb, xc, fa, fb, fc, c.f, nullptr);
    std::vector<double> got = {xa, xb, xc, fa, fb, fc};
    for (size_t i = 0; i < got.size(); i++) {
      double expected = fixture("minbracket", c.name, 2 + i);
      EXPECT_NEAR(expected, got[i], 1e-12 * std::max(1.0, std::fabs(expected))) << c.name << i;
    }
    EXPECT_LT(fb, fa);
    EXPECT_LE(fb, fc);
  }
  // x*x from -1 and 2: the two are exchanged and the first pass returns.
  double xa = -1.0, xb = 2.0, xc = 0, fa = 0, fb = 0, fc = 0;
  Photometry::minbracket(xa, xb, xc, fa, fb, fc, &square, nullptr);
  EXPECT_EQ(2.0, xa);
  EXPECT_EQ(-1.0, xb);
  EXPECT_EQ(-1.0 + 1.618034 * -3.0, xc);

  int calls = 0;
  xa = 1.0;
  xb = 2.0;
  OrvaTest::expectError([&] {
                          Photometry::minbracket(xa, xb, xc, fa, fb, fc, &unbounded, &calls);
                        },
                        iException::UserError, "Maximum iterations exceeded in minimum "
                        "bracketing algorithm (minbracket) - root cannot be bracketed");
  EXPECT_GT(calls, 1003);
  EXPECT_TRUE(std::isfinite(xc));
}

namespace {
  double cosine(double x, void *) { return std::cos(x) + 0.1 * x; }
  double cubic(double x, void *) { return x * x * x - 2.0 * x - 5.0; }
}

TEST(Photometry, BrentAidsAgreeWithScipy) {
  gsl_function f{&cosine, nullptr};
  double xmin = 3.0;
  EXPECT_EQ(GSL_SUCCESS, Photometry::brentminimizer(2.0, 4.5, &f, xmin, 1e-6));
  EXPECT_NEAR(fixture("brent", "cosine", 2), xmin, 1e-6);

  // Too few iterations for a tolerance of 0: the latest estimate is kept.
  xmin = 3.0;
  EXPECT_EQ(GSL_CONTINUE, Photometry::brentminimizer(2.0, 4.5, &f, xmin, 0.0));
  EXPECT_NEAR(fixture("brent", "cosine", 2), xmin, 1e-6);

  gsl_function g{&cubic, nullptr};
  double root = 0.0;
  EXPECT_EQ(GSL_SUCCESS, Photometry::brentsolver(2.0, 3.0, &g, 1e-12, root));
  double expected = fixture("brentq", "cubic", 2);
  // The lower end of the final bracket.
  EXPECT_LE(root, expected);
  EXPECT_NEAR(expected, root, 1e-11);
}

TEST(Photometry, BrentSolverIteratesUntilTheIntervalTestSucceeds) {
  // A negative tolerance never passes the interval test (GSL_EBADTOL): the
  // solver still runs its 100 iterations, so the bracket closes on the root.
  gsl_set_error_handler(nullptr);
  gsl_function g{&cubic, nullptr};
  double root = 0.0;
  EXPECT_EQ(GSL_EBADTOL, Photometry::brentsolver(2.0, 3.0, &g, -1e-3, root));
  double expected = fixture("brentq", "cubic", 2);
  EXPECT_LE(root, expected);
  EXPECT_NEAR(expected, root, 1e-11);
  EXPECT_EQ(0, GSL::GSLUtility::getInstance()->pendingError());
  EXPECT_EQ("", OrvaTest::errorsOf([] {}));
}

namespace {
  //! A parabola about 3 for the first `finite` calls, then not a number.
  struct Failing {
    int calls = 0;
    int finite = 0;
  };
  double failing(double x, void *params) {
    Failing *state = static_cast<Failing *>(params);
    return (state->calls++ < state->finite) ? (x - 3.0) * (x - 3.0) - 1.0 : std::nan("");
  }
}

TEST(Photometry, FailedBrentIterationsLeaveTheIntervalTestToDecide) {
  // Every iteration's function value is not a number: the bracket never
  // moves, so both aids run their 100 iterations and report GSL_CONTINUE.
  gsl_set_error_handler(nullptr);
  Failing minimizing;
  minimizing.finite = 4;  // the set-up's values: the ends, the guess and Brent's first point
  gsl_function f{&failing, &minimizing};
  double xmin = 2.5;
  EXPECT_EQ(GSL_CONTINUE, Photometry::brentminimizer(2.0, 4.5, &f, xmin, 1e-6));
  EXPECT_EQ(2.5, xmin);
  EXPECT_EQ(4 + 100, minimizing.calls);

  Failing solving;
  solving.finite = 2;  // the set-up's two values
  gsl_function g{&failing, &solving};
  double root = -7.0;
  EXPECT_EQ(GSL_CONTINUE, Photometry::brentsolver(3.5, 4.5, &g, 1e-12, root));
  EXPECT_EQ(3.5, root) << "the lower end of the unchanged bracket";
  EXPECT_EQ(2 + 100, solving.calls);
  EXPECT_EQ(0, GSL::GSLUtility::getInstance()->pendingError());
  EXPECT_EQ("", OrvaTest::errorsOf([] {}));
}

TEST(Photometry, RejectedBrentSetUpReturnsItsStatus) {
  // GSL's default handler would abort the process.
  gsl_set_error_handler(nullptr);
  gsl_function f{&cosine, nullptr};
  // A first guess outside the interval, and one whose value is not below the ends.
  double xmin = 10.0;
  EXPECT_EQ(GSL_EINVAL, Photometry::brentminimizer(2.0, 4.5, &f, xmin, 1e-9));
  EXPECT_EQ(10.0, xmin);
  xmin = 4.4;
  EXPECT_EQ(GSL_EINVAL, Photometry::brentminimizer(2.0, 4.5, &f, xmin, 1e-9));
  EXPECT_EQ(4.4, xmin);

  gsl_function g{&cubic, nullptr};
  double root = -7.0;
  EXPECT_EQ(GSL_EINVAL, Photometry::brentsolver(3.0, 4.0, &g, 1e-12, root));
  EXPECT_EQ(-7.0, root);
  // Nothing is left for the library's GSL checks to raise later.
  EXPECT_EQ(0, GSL::GSLUtility::getInstance()->pendingError());
  EXPECT_EQ("", OrvaTest::errorsOf([] {}));
}
