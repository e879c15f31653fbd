/*
 * Exercises the base class of the atmospheric models through a probe that exposes its protected
 * members. A test builds a Models object from two keyword texts, calls setters or table generators
 * on the probe and reads back what they left in it. Numerical results are held against closed
 * forms, against exact constants or against reference rows loaded by name, with tolerances matched
 * to the stopping rules of the iterations. Several tests also pin what a generator leaves behind
 * (incidence, integrand switch, table lengths), because these members are shared by the
 * integrations that follow. Non-terminating input is tried in a child process, so a hang cannot
 * stall the run.
 */
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AtmosModel.h"
#include "iException.h"
#include "OrvaTestSupport.h"
#include "PhotoModel.h"
#include "PhotoModelFactory.h"
#include "PhotometryTestSupport.h"
#include "Pvl.h"

using namespace Orva;
using OrvaTest::AtmosProbe;

namespace {
  // Ordered comparisons with NaN are false, so this value shows which way a range check or branch
  // falls when neither side holds.
  double const notANumber = std::numeric_limits<double>::quiet_NaN();
  double const infinity = std::numeric_limits<double>::infinity();

  //! A photometric model (from the test plug-ins) and an atmospheric probe over it.
  struct Models {
    // The initialisers depend on one another: the factory reads pvl, and the probe takes both pvl
    // and the model that photo points to.
    Models(std::string const &photometric, std::string const &atmospheric)
      : pvl(OrvaTest::photometricDescription({{"PhotometricModel", photometric},
                                              {"AtmosphericModel", atmospheric}})),
        photo(PhotoModelFactory::Create(pvl)), atmos(new AtmosProbe(pvl, *photo)) {}
    // Members are built in this order and destroyed in reverse. The probe refers to the
    // photometric model without owning it, so photo has to stay declared before atmos, and pvl
    // before both.
    Pvl pvl;
    std::unique_ptr<PhotoModel> photo;
    std::unique_ptr<AtmosProbe> atmos;
  };

  // The floor of 1e-300 avoids 0/0: expected 0 and got 0 give 0. Any sizeable difference from an
  // expected 0 becomes enormous, for example 1e-10 gives 1e290, so callers handle entries that
  // should be zero separately.
  double relative(double expected, double got) {
    return std::fabs(got - expected) / std::max(std::fabs(expected), 1e-300);
  }
}

TEST(AtmosModel, DefaultsAfterConstruction) {
  Models m("Name = Lambert", "Name = Probe");
  AtmosProbe &a = *m.atmos;
  // Exact comparison is right for these defaults, since nothing is computed: the values are the
  // same literals as the member initialisers.
  EXPECT_EQ(0, a.atmSwitch());
  EXPECT_EQ(91, a.ninc());
  EXPECT_EQ(0.28, a.tau());
  EXPECT_EQ(0.28, a.tausave());
  EXPECT_EQ(0.0, a.tauref());
  EXPECT_EQ(0.95, a.wha());
  EXPECT_EQ(0.95, a.whasave());
  EXPECT_EQ(0.68, a.hga());
  EXPECT_EQ(0.68, a.hgasave());
  EXPECT_EQ(0.85, a.bha());
  EXPECT_EQ(0.85, a.bhasave());
  EXPECT_EQ(0.003, a.hnorm());
  EXPECT_EQ(0.0, a.inc());
  EXPECT_EQ(0.0, a.phi());
  // Not the cosines of the initial angles.
  EXPECT_EQ(0.0, a.cosinc());
  EXPECT_EQ(0.0, a.cosphi());
  EXPECT_FALSE(a.nulneg() || a.iord() || a.esttau() || a.standard());
  EXPECT_EQ("Unknown", a.name());
  EXPECT_EQ(0.5772156, a.eulgam());
  EXPECT_EQ(std::vector<double>(91, 0.0), a.ahTable());
  EXPECT_EQ(std::vector<double>(91, 0.0), a.hahgA());
  // The grid has its full length from construction but holds zeros until a generator fills it, so
  // it cannot be used for interpolation yet.
  EXPECT_EQ(std::vector<double>(91, 0.0), a.incTable());
  // Nothing has been remembered yet, whatever the parameters.
  EXPECT_TRUE(a.TauOrWhaChanged());
  // The remembered pair starts at -1.0 and 1.0e30, values the setters reject, which is why a fresh
  // model reports a change. After this call the pair matches the parameters, and moving wha from
  // 0.95 to 0.5 alone is enough to report a change again.
  a.remember();
  EXPECT_FALSE(a.TauOrWhaChanged());
  a.SetAtmosWha(0.5);
  EXPECT_TRUE(a.TauOrWhaChanged());
}

TEST(AtmosModel, ReadsTheDescription) {
  // Several values sit on the edge of their accepted range: Wha 1, Bha -1, Inc 90, Phi 360 and
  // Hnorm 0.
  Models m("Name = Lambert",
           "Name = Probe\nNulneg = YES\nTau = 0.5\nTauref = 0.1\nWha = 1\nHga = -0.2\n"
           "Bha = -1\nInc = 90\nPhi = 360\nHnorm = 0\nIord = YES\nEstTau = YES");
  AtmosProbe &a = *m.atmos;
  EXPECT_TRUE(a.nulneg() && a.iord() && a.esttau());
  EXPECT_EQ(0.5, a.tau());
  // Tau from the description also reaches the saved copy. Otherwise leaving standard conditions
  // would bring back the default 0.28 instead of 0.5.
  EXPECT_EQ(0.5, a.tausave());
  EXPECT_EQ(0.1, a.tauref());
  EXPECT_EQ(1.0, a.whasave());
  EXPECT_EQ(-0.2, a.hgasave());
  EXPECT_EQ(-1.0, a.bhasave());
  EXPECT_EQ(90.0, a.inc());
  // 90 degrees has no exact value in radians, so its cosine comes out near 6e-17 rather than 0.
  // The sine of 90 and the cosine of 360 degrees do round to exactly 1.
  EXPECT_NEAR(0.0, a.cosinc(), 1e-16);
  EXPECT_EQ(1.0, a.sininc());
  EXPECT_EQ(360.0, a.phi());
  EXPECT_EQ(1.0, a.cosphi());
  EXPECT_EQ(0.0, a.hnorm());

  // Only the exact text "YES" means yes in a description.
  Models lower("Name = Lambert", "Name = Probe\nNulneg = yes\nIord = Yes\nEstTau = TRUE");
  // Other spellings are read as no without an error, unlike the setters, which accept yes in any
  // case and throw on text such as "maybe".
  EXPECT_FALSE(lower.atmos->nulneg() || lower.atmos->iord() || lower.atmos->esttau());
}

TEST(AtmosModel, RejectedParameters) {
  Models m("Name = Lambert", "Name = Probe");
  AtmosProbe &a = *m.atmos;
  struct Case { std::function<void()> set; std::string message; };
  // The cases fix which ends of the ranges are open: wha excludes 0, and hga excludes both -1 and
  // 1, whereas bha is rejected only beyond -1 and 1. Flag texts appear in upper case in the
  // message, so "maybe" is reported as MAYBE.
  std::vector<Case> cases = {
    {[&] { a.SetAtmosTau(-0.5); }, "Invalid value of Atmospheric tau [-0.5]"},
    {[&] { a.SetAtmosTauref(-1e-9); }, "Invalid value of Atmospheric tauref [-1.0e-09]"},
    {[&] { a.SetAtmosWha(0.0); }, "Invalid value of Atmospheric wha [0.0]"},
    {[&] { a.SetAtmosWha(1.0000001); }, "Invalid value of Atmospheric wha [1.0000001]"},
    {[&] { a.SetAtmosHga(-1.0); }, "Invalid value of Hapke atmospheric hga [-1.0]"},
    {[&] { a.SetAtmosHga(1.0); }, "Invalid value of Hapke atmospheric hga [1.0]"},
    {[&] { a.SetAtmosBha(-1.25); }, "Invalid value of Anisotropic atmospheric bha [-1.25]"},
    {[&] { a.SetAtmosBha(1.5); }, "Invalid value of Anisotropic atmospheric bha [1.5]"},
    {[&] { a.SetAtmosInc(-1.0); }, "Invalid value of atmospheric inc [-1.0]"},
    {[&] { a.SetAtmosInc(90.5); }, "Invalid value of atmospheric inc [90.5]"},
    {[&] { a.SetAtmosPhi(-0.1); }, "Invalid value of atmospheric phi [-0.1]"},
    {[&] { a.SetAtmosPhi(361.0); }, "Invalid value of atmospheric phi [361.0]"},
    {[&] { a.SetAtmosHnorm(-2.0); }, "Invalid value of Atmospheric hnorm [-2.0]"},
    {[&] { a.SetAtmosNulneg("maybe"); }, "Invalid value of Atmospheric nulneg [MAYBE]"},
    {[&] { a.SetAtmosIord("maybe"); }, "Invalid value of Atmospheric additive offset[MAYBE]"},
    {[&] { a.SetAtmosEstTau("y"); },
     "Invalid value of Atmospheric optical depth estimation[Y]"},
    {[&] { a.SetAtmosAtmSwitch(4); }, "Invalid value of atmospheric atmswitch [4]"},
    {[&] { a.SetAtmosAtmSwitch(-1); }, "Invalid value of atmospheric atmswitch [-1]"},
  };
  for (Case const &c : cases) {
    std::vector<OrvaTest::ErrorEntry> chain = OrvaTest::errorChain(c.set);
    // Exactly one entry means the setter's own error arrives without a second one wrapped around
    // it. The assertion also guards the access to chain[0].
    ASSERT_EQ(1u, chain.size()) << c.message;
    EXPECT_EQ((OrvaTest::ErrorEntry{"USER ERROR", c.message, "AtmosModel"}), chain[0]);
  }
  // A rejected value leaves the stored one.
  EXPECT_EQ(0.28, a.tau());
  EXPECT_EQ(0.95, a.wha());
  EXPECT_EQ(0, a.atmSwitch());

  // The description goes through the same checks.
  OrvaTest::expectError([] { Models bad("Name = Lambert", "Name = P\nHga = 1.0"); },
                        iException::UserError, "Invalid value of Hapke atmospheric hga [1.0]");
  // Text that is no number fails in the conversion, before a range check can see a value. Only the
  // type of the first entry is compared, so further entries may follow it.
  std::vector<OrvaTest::ErrorEntry> parse =
      OrvaTest::errorChain([] { Models bad("Name = Lambert", "Name = P\nTau = thick"); });
  ASSERT_FALSE(parse.empty());
  EXPECT_EQ("PARSE ERROR", parse[0].type);
}

TEST(AtmosModel, AcceptedBoundariesAndFlags) {
  Models m("Name = Lambert", "Name = Probe");
  AtmosProbe &a = *m.atmos;
  a.SetAtmosWha(1.0);
  a.SetAtmosBha(-1.0);
  // Both ends of bha are set in turn, so the value read below is the second one, 1.0.
  a.SetAtmosBha(1.0);
  a.SetAtmosInc(90.0);
  a.SetAtmosPhi(360.0);
  a.SetAtmosTau(0.0);
  a.SetAtmosHnorm(0.0);
  a.SetAtmosTauref(0.0);
  EXPECT_EQ(1.0, a.wha());
  EXPECT_EQ(1.0, a.bha());
  EXPECT_EQ(90.0, a.inc());
  EXPECT_EQ(360.0, a.phi());
  EXPECT_EQ(0.0, a.tau());
  for (int s = 0; s <= 3; s++) {
    a.SetAtmosAtmSwitch(s);
    EXPECT_EQ(s, a.atmSwitch());
  }
  // A value that is not a number passes every check.
  a.SetAtmosTau(notANumber);
  a.SetAtmosHga(notANumber);
  // NaN is unequal to itself, so an equality check could not confirm that it was stored.
  EXPECT_TRUE(std::isnan(a.tau()) && std::isnan(a.hga()));
  EXPECT_TRUE(a.TauOrWhaChanged());

  // Setters take yes and no in any case.
  a.SetAtmosNulneg("yes");
  a.SetAtmosIord("Yes");
  a.SetAtmosEstTau("YES");
  EXPECT_TRUE(a.nulneg() && a.iord() && a.esttau());
  a.SetAtmosNulneg("no");
  a.SetAtmosIord("No");
  a.SetAtmosEstTau("NO");
  EXPECT_FALSE(a.nulneg() || a.iord() || a.esttau());
}

TEST(AtmosModel, StandardConditions) {
  Models m("Name = Lambert", "Name = Probe\nTau = 0.5\nTauref = 0.1");
  AtmosProbe &a = *m.atmos;
  // Switching on saves the current tau and then loads the reference: tausave becomes 0.5 and tau
  // 0.1. In the opposite order the original tau would be lost.
  a.SetStandardConditions(true);
  EXPECT_TRUE(a.standard());
  EXPECT_EQ(0.1, a.tau());
  EXPECT_EQ(0.5, a.tausave());
  // Twice replaces the saved Tau by Tauref, so turning off keeps Tauref.
  a.SetStandardConditions(true);
  EXPECT_EQ(0.1, a.tausave());
  a.SetStandardConditions(false);
  EXPECT_FALSE(a.standard());
  EXPECT_EQ(0.1, a.tau());

  // A fresh model is needed, because the repeated call above has already overwritten the saved
  // 0.5. One on and one off returns to it.
  Models once("Name = Lambert", "Name = Probe\nTau = 0.5\nTauref = 0.1");
  once.atmos->SetStandardConditions(true);
  once.atmos->SetStandardConditions(false);
  EXPECT_EQ(0.5, once.atmos->tau());
}

TEST(AtmosModel, CalcAtmEffectHandsOutTheFiveResults) {
  Models m("Name = Lambert", "Name = Probe");
  double r[5] = {0, 0, 0, 0, 0};
  // The inputs make the five expected results distinct (2, 3, 5, their sum 10 and their product
  // 30), so two swapped output pointers would show.
  m.atmos->CalcAtmEffect(2.0, 3.0, 5.0, &r[0], &r[1], &r[2], &r[3], &r[4]);
  EXPECT_EQ((std::vector<double>{2.0, 3.0, 5.0, 10.0, 30.0}), std::vector<double>(r, r + 5));
}

TEST(AtmosModel, ExponentialIntegralsAgreeWithScipy) {
  // The iterations stop on a relative change of 1e-7 (En) and a term below
  // 6e-8 (Ei), which leaves errors of up to about twice that: the continued
  // fraction just above x = 1 and the asymptotic series just above its
  // threshold are the least accurate.
  double worst = 0.0;
  for (auto const &row : OrvaTest::photometryFixture("en")) {
    // Columns 1 to 3 hold the order n, the argument x and the reference value.
    unsigned int n = std::stoul(row[1]);
    double x = std::stod(row[2]);
    double error = relative(std::stod(row[3]), AtmosModel::En(n, x));
    worst = std::max(worst, error);
    EXPECT_LE(error, 2e-7) << "En(" << n << ", " << x << ")";
  }
  std::cout << "En: largest relative difference from scipy " << worst << std::endl;
  worst = 0.0;
  for (auto const &row : OrvaTest::photometryFixture("ei")) {
    double x = std::stod(row[1]);
    double error = relative(std::stod(row[2]), AtmosModel::Ei(x));
    worst = std::max(worst, error);
    // The switch to the asymptotic series lies at -ln(6e-8), about 16.63. Up to there the power
    // series meets 6e-8, and above it the looser 3e-7 applies.
    EXPECT_LE(error, x <= -std::log(6e-8) ? 6e-8 : 3e-7) << "Ei(" << x << ")";
  }
  std::cout << "Ei: largest relative difference from scipy " << worst << std::endl;
  // The series stops at a term of 1e-6 of its sum; the cancellation in the
  // result grows with tau.
  for (auto const &row : OrvaTest::photometryFixture("g11")) {
    double tau = std::stod(row[1]);
    double error = relative(std::stod(row[2]), AtmosModel::G11Prime(tau));
    EXPECT_LE(error, tau < 1.0 ? 1e-6 : 2e-5) << "G11Prime(" << tau << ")";
    std::cout << "G11Prime(" << tau << "): relative difference " << error << std::endl;
  }
  // Order 0 has the closed form exp(-x)/x, here with x = 2.
  EXPECT_DOUBLE_EQ(std::exp(-2.0) / 2.0, AtmosModel::En(0, 2.0));
  // At x = 0 the integral is 1/(n - 1) for n above 1, so n = 3 gives 0.5.
  EXPECT_EQ(0.5, AtmosModel::En(3, 0.0));
  // For so small an argument the series terms vanish beside the logarithm, leaving ln(x) plus
  // Euler's constant. The constant needs the digits 0.57721566: with the member's 0.5772156 the
  // exact comparison would fail.
  EXPECT_EQ(std::log(1e-31) + 0.57721566, AtmosModel::Ei(1e-31));
}

TEST(AtmosModel, ExponentialIntegralErrors) {
  // Shared start of the argument message; the cases append the x and n they passed.
  std::string const en = "AtmosModel::En() - Invalid arguments. Definition requires (x > 0.0 "
                         "and n >=0 ) or (x >= 0.0 and n > 1). Entered x = ";
  std::string const noFraction = "AtmosModel::En() - Continued fraction failed to converge in "
                                 "100.0 iterations. Unable to calculate exponential integral.";
  std::string const noSeries = "AtmosModel::En() - Series representation failed to converge "
                               "in 100.0 iterations. Unable to calculate exponential integral.";
  struct Case { std::function<void()> f; iException::errType type; std::string message; };
  // Arguments outside the definition are programmer errors, while failed convergence is a math
  // error. Infinity passes the argument check and fails in the continued fraction, which serves
  // large x. NaN passes it too but ends in the series, the branch for small x.
  std::vector<Case> cases = {
    {[] { AtmosModel::En(1, 0.0); }, iException::ProgrammerError, en + "0.0 and n = 1"},
    {[] { AtmosModel::En(0, 0.0); }, iException::ProgrammerError, en + "0.0 and n = 0"},
    {[] { AtmosModel::En(4, -0.25); }, iException::ProgrammerError, en + "-0.25 and n = 4"},
    {[] { AtmosModel::En(2, infinity); }, iException::MathError, noFraction},
    {[] { AtmosModel::En(1, notANumber); }, iException::MathError, noSeries},
    {[] { AtmosModel::Ei(0.0); }, iException::ProgrammerError,
     "AtmosModel::Ei() - Invalid argument. Definition requires x > 0.0. Entered x = 0.0"},
    {[] { AtmosModel::Ei(-3.5); }, iException::ProgrammerError,
     "AtmosModel::Ei() - Invalid argument. Definition requires x > 0.0. Entered x = -3.5"},
    // G11Prime of tau <= 0 fails in En(1, tau), also where En(2, tau) would fail too.
    {[] { AtmosModel::G11Prime(0.0); }, iException::ProgrammerError, en + "0.0 and n = 1"},
    {[] { AtmosModel::G11Prime(-0.5); }, iException::ProgrammerError, en + "-0.5 and n = 1"},
    {[] { AtmosModel::G11Prime(-50.0); }, iException::ProgrammerError, en + "-50.0 and n = 1"},
  };
  for (Case const &c : cases) OrvaTest::expectError(c.f, c.type, c.message);
}

// A tau that is not a finite number, or one for which the series does not
// converge, ends with a math error; a child process with an alarm shows that
// it ends at all.
TEST(AtmosModelDeathTest, G11PrimeOfUnboundedSeriesEnds) {
  // Negative infinity belongs here although finite negative tau, such as -50, gives a programmer
  // error from En. The series therefore has to give up on it before En is reached. The value 60
  // shows that a moderate finite tau can also exceed 100 iterations.
  for (double tau : {notANumber, infinity, -infinity, 1.0e6, 60.0}) {
    // The statement runs in a child process, where the alarm ends a hang after 20 seconds. Death
    // by that signal is not an exit with code 0, so the test fails instead of blocking.
    EXPECT_EXIT({
      alarm(20);
      int code = 3;
      try {
        // A normal return leaves code at 3, so it is told apart from the expected error (0) and
        // from an error of another type or text (4).
        double value = AtmosModel::G11Prime(tau);
        std::cerr << "returned " << value;
      }
      catch (iException &e) {
        std::string text = iException::Errors();
        code = (e.Type() == iException::MathError &&
                text.find("AtmosModel::G11Prime() - Series representation failed to converge "
                          "in 100 iterations. Unable to calculate G11Prime.") != std::string::npos) ? 0 : 4;
        std::cerr << text;
      }
      std::exit(code);
    }, ::testing::ExitedWithCode(0), "") << tau;
  }
}

TEST(AtmosModel, AhTableOfLambertInAnyCase) {
  Models m("Name = lAmBeRt", "Name = Probe");
  AtmosProbe &a = *m.atmos;
  // The mixed-case name must still select the closed form: the integration would reach 1 only
  // approximately, and the table is compared exactly.
  a.GenerateAhTable();
  double sum = 0.0;
  for (int i = 0; i < 91; i++) {
    EXPECT_EQ(i, a.incTable()[i]);
    // Ah is 1 for a Lambert surface at every angle below 90 degrees; the entry at 90 is set to 0.
    EXPECT_EQ(i == 90 ? 0.0 : 1.0, a.ahTable()[i]) << i;
    double w = (i == 0 || i == 90) ? 0.5 : 1.0;
    // Trapezoidal rule with half weight at the ends. The factor inside is one degree in radians;
    // the one applied below is twice that, so the result approximates the integral of 2 cos(i)
    // sin(i) from 0 to 90 degrees, which is 1. The one-degree step yields about 0.9999.
    if (i < 90) sum += w * std::cos(i * 0.017453292519943295) * std::sin(i * 0.017453292519943295);
  }
  EXPECT_NEAR(0.03490658503988659 * sum, a.ab(), 1e-15);
  // The drop from 1 to 0 at the last point makes a cubic spline ripple, but the ripple dies out
  // within a few points, so halfway along the table it is far below 1e-12.
  EXPECT_NEAR(1.0, a.ahSpline(45.5), 1e-12);
  // The generator leaves the last incidence in the model.
  EXPECT_EQ(90.0, a.inc());
}

TEST(AtmosModel, TablesFollowTheIncidencePointCount) {
  // A derived model may change the count: the grid and the tables take it as
  // their length, shorter or longer than the 91 of construction.
  for (int count : {46, 91, 120}) {
    Models m("Name = Lambert", "Name = Probe");
    AtmosProbe &a = *m.atmos;
    // The count has to be set before generating, since the generator sizes the grid and the tables
    // from it.
    a.setNinc(count);
    a.GenerateAhTable();
    // Fatal on mismatch, because the loop below indexes both vectors up to count.
    ASSERT_EQ((size_t) count, a.incTable().size()) << count;
    ASSERT_EQ((size_t) count, a.ahTable().size()) << count;
    EXPECT_EQ((size_t) count, a.hahgA().size()) << count;
    EXPECT_EQ((size_t) count, a.hahgB().size()) << count;
    for (int i = 0; i < count; i++) {
      EXPECT_EQ(i, a.incTable()[i]) << count;
      // The step stays one degree whatever the count: 46 points end at 45 and never meet the zero
      // entry, while 120 points run on to 119 and return to 1 after 90.
      EXPECT_EQ(i == 90 ? 0.0 : 1.0, a.ahTable()[i]) << count << " " << i;
    }
    EXPECT_NEAR(1.0, a.ahSpline(20.5), 1e-12) << count;
  }
}

TEST(AtmosModel, AhTableClosedForms) {
  // {photometric description, Ah at 0, 30 and 60 degrees}
  struct Case { std::string photometric; double at0; double at30; double at60; };
  // With m the cosine of incidence, LommelSeeliger gives 2 ln(1 + 1/m): 2 ln 2 at 0 and 2 ln 3 at
  // 60 degrees. LunarLambert mixes this with Lambert's 1 by weight L, so L = 0.25 at 60 gives
  // 0.5493 + 0.75 = 1.2993. Minnaert gives m^K / K, which is 1/0.7 at 0 degrees.
  std::vector<Case> cases = {
    {"Name = LommelSeeliger", 1.3862943611198906, 1.5353035051815236, 2.1972245773362196},
    {"Name = LunarLambert\nL = 1", 1.3862943611198906, 1.5353035051815236, 2.1972245773362196},
    {"Name = LunarLambert\nL = 0.25", 0.25 * 1.3862943611198906 + 0.75, 1.133825876295381,
     1.299306144334055},
    {"Name = Minnaert\nK = 0.7", 1.0 / 0.7, 1.29173492587628, 0.8793888666749403},
  };
  for (Case const &c : cases) {
    Models m(c.photometric, "Name = Probe");
    m.atmos->GenerateAhTable();
    std::vector<double> const &ah = m.atmos->ahTable();
    EXPECT_NEAR(c.at0, ah[0], 1e-13) << c.photometric;
    EXPECT_NEAR(c.at30, ah[30], 1e-13) << c.photometric;
    EXPECT_NEAR(c.at60, ah[60], 1e-13) << c.photometric;
    // The zero at 90 degrees is assigned, not a limit: the LommelSeeliger form grows without bound
    // there.
    EXPECT_EQ(0.0, ah[90]);
  }
}

TEST(AtmosModel, IntegratedAhTablesAgreeWithDblquad) {
  auto rows = OrvaTest::photometryFixture("ah");
  auto sums = OrvaTest::photometryFixture("ahsum");
  for (std::string model : {"Constant", "CosineLaw", "HalfPhase"}) {
    Models m("Name = " + model + "\nValue = 0.8", "Name = Probe");
    m.atmos->GenerateAhTable();
    // Switch 0 selects the inner integrand of the Ah integral and must still be set afterwards.
    EXPECT_EQ(0, m.atmos->atmSwitch());
    double worst = 0.0;
    for (auto const &row : rows) {
      if (row[1] != model) continue;
      int i = std::stoi(row[2]);
      double expected = std::stod(row[3]);
      double got = m.atmos->ahTable()[i];
      // The zero entry is compared exactly and kept out of the relative error, which has no
      // meaning around zero.
      if (i == 90) {
        EXPECT_EQ(0.0, got);
        continue;
      }
      worst = std::max(worst, relative(expected, got));
      // Another name for the Lambert function integrates to its closed form.
      if (model == "CosineLaw") {
        EXPECT_NEAR(1.0, got, 1e-4) << i;
      }
    }
    EXPECT_LE(worst, 1e-4) << model;
    for (auto const &row : sums) {
      if (row[1] == model) {
        EXPECT_LE(relative(std::stod(row[2]), m.atmos->ab()), 1e-4) << model;
      }
    }
    std::cout << "Ah table of " << model << ": largest relative difference from dblquad "
              << worst << std::endl;
  }
}

TEST(AtmosModel, HahgTablesAgreeWithTheRefinementAndDblquad) {
  auto rows = OrvaTest::photometryFixture("hahg");
  struct Set { std::string name; std::string keywords; };
  // The two sets differ in the sign of Hga as well as in depth, so forward and backward scattering
  // are both integrated.
  for (Set const &set : {Set{"standard", "Name = Probe\nTau = 0.28\nWha = 0.95\nHga = 0.68"},
                         Set{"thick", "Name = Probe\nTau = 1.2\nWha = 0.8\nHga = -0.3"}}) {
    Models m("Name = Lambert", set.keywords);
    AtmosProbe &a = *m.atmos;
    a.GenerateHahgTables();
    double worst[2] = {0.0, 0.0};
    int compared[2] = {0, 0};
    for (auto const &row : rows) {
      if (row[1] != set.name) continue;
      int method = row[2] == "romberg" ? 0 : 1;
      int i = std::stoi(row[4]);
      double expected = std::stod(row[5]);
      // Any row that is neither A nor B refers to the single integral hahgsb, for which the index
      // has no use.
      double got = row[3] == "A" ? a.hahgA()[i] : row[3] == "B" ? a.hahgB()[i] : a.hahgsb();
      // Table B starts at exactly 0, so its first entry is compared by absolute difference.
      double diff = (row[3] == "B" && i == 0) ? std::fabs(got - expected) : relative(expected, got);
      worst[method] = std::max(worst[method], diff);
      compared[method]++;
    }
    // Two tables of 91 entries and one integral make 183 rows. Without the counts, an empty
    // reference set would leave worst at 0 and pass.
    EXPECT_EQ(2 * 91 + 1, compared[0]);
    EXPECT_EQ(2 * 19 + 1, compared[1]);
    EXPECT_LE(worst[0], 1e-6) << set.name;
    // The independent integration is matched only to 2 percent, while the same Romberg scheme
    // agrees to 1e-6.
    EXPECT_LE(worst[1], 0.02) << set.name;
    std::cout << "Hahg tables (" << set.name << "): largest relative difference from the "
              << "refinement " << worst[0] << ", from dblquad " << worst[1] << std::endl;

    EXPECT_EQ(0.0, a.hahgB()[0]);
    // At a grid angle an interpolating spline returns the table entry itself, so only rounding is
    // tolerated.
    EXPECT_NEAR(a.hahgA()[37], a.hahgASpline(37.0), 1e-15);
    EXPECT_NEAR(a.hahgB()[12], a.hahgBSpline(12.0), 1e-15);
    EXPECT_EQ(3, a.atmSwitch());
  }
}

TEST(AtmosModel, HahgTablesVanishWithoutOpticalDepthOrAsymmetry) {
  for (std::string keywords : {"Name = Probe\nTau = 0", "Name = Probe\nHga = 0"}) {
    Models m("Name = Lambert", keywords);
    AtmosProbe &a = *m.atmos;
    a.GenerateHahgTables();
    // Exact zeros are expected: with no optical depth or no asymmetry there is nothing for the
    // integrals to add.
    EXPECT_EQ(std::vector<double>(91, 0.0), a.hahgA()) << keywords;
    EXPECT_EQ(std::vector<double>(91, 0.0), a.hahgB()) << keywords;
    EXPECT_EQ(0.0, a.hahgsb());
    a.GenerateHahgTablesShadow();
    EXPECT_EQ(0.0, a.hahgsb());
  }
}

TEST(AtmosModel, ShadowIntegralOnTheCoarseGrid) {
  Models m("Name = Lambert", "Name = Probe\nTau = 0.28\nWha = 0.95\nHga = 0.68");
  AtmosProbe &a = *m.atmos;
  a.GenerateHahgTables();
  // The shadow run overwrites hahgsb, so the value from the full grid has to be copied first. The
  // table below is likewise a copy, not a reference, or the later comparison would compare it with
  // itself.
  double fine = a.hahgsb();
  std::vector<double> table = a.hahgA();
  a.GenerateHahgTablesShadow();
  // The same integral on a 5-degree grid, the tables untouched.
  EXPECT_NE(fine, a.hahgsb());
  EXPECT_NEAR(fine, a.hahgsb(), 0.02 * std::fabs(fine));
  EXPECT_EQ(table, a.hahgA());
  EXPECT_EQ(90.0, a.inc());
  // The shadow run ends on switch 2, whereas the full tables end on 3, so code that integrates
  // afterwards has to set the switch itself.
  EXPECT_EQ(2, a.atmSwitch());
}
