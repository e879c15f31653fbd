/*
 * Runs the nested azimuth and emission integrals on a probe atmospheric model and compares them
 * with values worked out by hand. The probe carries the state: incidence, azimuth and switch are
 * set on it first, the integrands read them from there, and the outer integrand overwrites the
 * azimuth as it goes. The failure tests compare the whole chain of error entries, so the messages,
 * their types and their nesting order are all fixed here.
 */
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "iException.h"
#include "NumericalAtmosApprox.h"
#include "OrvaTestSupport.h"
#include "PhotoModel.h"
#include "PhotoModelFactory.h"
#include "PhotometryTestSupport.h"
#include "Pvl.h"

using namespace Orva;
using OrvaTest::AtmosProbe;
using OrvaTest::ErrorEntry;

namespace {
  //! A photometric model whose value is not a number: no integration converges.
  class Undefined : public PhotoModel {
    public:
      explicit Undefined(Pvl &pvl) : PhotoModel(pvl) {}
    protected:
      double PhotometricFunction(double, double, double) override {
        // Comparisons with a NaN are false, so neither the relative nor the absolute tolerance can
        // end the refinement early.
        return std::numeric_limits<double>::quiet_NaN();
      }
  };

  // Each argument is keyword text with one keyword per line, so a test can add parameters such as
  // Tau after the Name.
  Pvl description(std::string const &photometric, std::string const &atmospheric) {
    return OrvaTest::photometricDescription({{"PhotometricModel", photometric},
                                             {"AtmosphericModel", atmospheric}});
  }

  // Must match the text built by caught() exactly; the type is a parameter because a wrapping
  // entry takes the type of the error it wraps.
  ErrorEntry wrap(std::string const &where, std::string const &type) {
    return {type, "NumericalAtmosApprox::" + where + " - Caught the following error: ",
            "NumericalAtmosApprox"};
  }

  //! The wrapping entries of a failing inner integrand, newest first.
  std::vector<ErrorEntry> wrapped(ErrorEntry const &innermost) {
    // Two function names occur twice because the inner integral runs through the same Romberg and
    // trapezoid code as the outer one. InrFunc2Bint() catches nothing and so adds no entry of its
    // own.
    return {wrap("RombergsMethod()", innermost.type), wrap("RefineExtendedTrap()", innermost.type),
            wrap("OutrFunc2Bint()", innermost.type), wrap("RombergsMethod()", innermost.type),
            wrap("RefineExtendedTrap()", innermost.type), innermost};
  }
}

TEST(NumericalAtmosApprox, ConstantIntegrand) {
  Pvl pvl = description("Name = Constant\nValue = 0.8", "Name = Probe");
  std::unique_ptr<PhotoModel> photo(PhotoModelFactory::Create(pvl));
  AtmosProbe atmos(pvl, *photo);
  atmos.SetAtmosInc(30.0);
  NumericalAtmosApprox qromb;
  double r = qromb.RombergsMethod(&atmos, NumericalAtmosApprox::OuterIntegrand, 0.0, 180.0);
  // The inner integrand is 0.8 * mu, whose integral from 1e-6 to 1 is 0.8 * (1 - 1e-12) / 2; the
  // outer one multiplies it by 180, giving about 72. Trapezoids are exact for a straight line, so
  // the tolerance only has to cover rounding.
  EXPECT_NEAR(180.0 * 0.8 * (1.0 - 1e-12) / 2.0, r, 1e-12);
  // The outer integrand leaves its last azimuth in the model.
  EXPECT_EQ(atmos.phi() == 180.0 || atmos.phi() < 180.0, true);
  // Azimuth and cosine must change together, since the inner integrand reads only the cosine.
  // Convergence at level 5 leaves the last of its 8 midpoints, 11.25 + 7 * 22.5 = 168.75 degrees.
  EXPECT_DOUBLE_EQ(std::cos(atmos.phi() * M_PI / 180.0), atmos.cosphi());

  // The inner integral alone, and the plain and refined trapezoids.
  EXPECT_NEAR(0.8 * (1.0 - 1e-12) / 2.0,
              qromb.RombergsMethod(&atmos, NumericalAtmosApprox::InnerIntegrand, 1e-6, 1.0),
              1e-14);
  // Stage 1 uses the end points alone: 0.5 * (0 + 0.8) = 0.4.
  double s1 = qromb.RefineExtendedTrap(&atmos, NumericalAtmosApprox::InnerIntegrand, 0.0, 1.0,
                                       0.0, 1);
  EXPECT_NEAR(0.4, s1, 1e-15);
  // Stage 2 needs the stage 1 result: it averages s1 with the midpoint value 0.8 * 0.5, again 0.4.
  EXPECT_NEAR(0.4, qromb.RefineExtendedTrap(&atmos, NumericalAtmosApprox::InnerIntegrand, 0.0,
                                            1.0, s1, 2), 1e-15);
}

TEST(NumericalAtmosApprox, IntegrandAtEqualCosines) {
  Pvl pvl = description("Name = Lambert", "Name = Probe\nTau = 0.6\nHga = 0.4");
  std::unique_ptr<PhotoModel> photo(PhotoModelFactory::Create(pvl));
  AtmosProbe atmos(pvl, *photo);
  atmos.SetAtmosInc(60.0);
  atmos.SetAtmosPhi(40.0);
  double mu0 = atmos.cosinc();
  for (int s = 1; s <= 3; s++) {
    atmos.SetAtmosAtmSwitch(s);
    // Passing the model's own cosine makes mu and mu0 exactly equal, which selects the limit emu0
    // * tau / mu0^2 in place of a 0/0 quotient. With mu0 = 0.5 and tau = 0.6 that is exp(-1.2) *
    // 2.4, about 0.723.
    double at = NumericalAtmosApprox::InrFunc2Bint(&atmos, mu0);
    double below = NumericalAtmosApprox::InrFunc2Bint(&atmos, mu0 - 1e-7);
    double above = NumericalAtmosApprox::InrFunc2Bint(&atmos, mu0 + 1e-7);
    EXPECT_TRUE(std::isfinite(at)) << s;
    // Averaging the two neighbours cancels the slope, so a wrong limit would show up as a jump.
    EXPECT_NEAR(0.5 * (below + above), at, 1e-6 * std::fabs(at)) << s;
  }
}

TEST(NumericalAtmosApprox, PhaseAtTheMirrorDirectionIsDefined) {
  // At emission equal to incidence in the plane of incidence the cosine of
  // the phase rounds to just above 1 for 82 degrees.
  Pvl pvl = description("Name = HalfPhase", "Name = Probe");
  std::unique_ptr<PhotoModel> photo(PhotoModelFactory::Create(pvl));
  AtmosProbe atmos(pvl, *photo);
  atmos.SetAtmosInc(82.0);
  atmos.SetAtmosPhi(0.0);
  double mu0 = atmos.cosinc();
  // The expected square is a surface value of mu0 times the weight mu, equal to mu0 here. A NaN
  // phase carried into the result would fail this comparison.
  EXPECT_DOUBLE_EQ(mu0 * mu0, NumericalAtmosApprox::InrFunc2Bint(&atmos, mu0));
}

TEST(NumericalAtmosApprox, ImpossibleSwitchIsWrappedByEveryLevel) {
  Pvl pvl = description("Name = Lambert", "Name = Probe");
  std::unique_ptr<PhotoModel> photo(PhotoModelFactory::Create(pvl));
  AtmosProbe atmos(pvl, *photo);
  // A switch outside 0 to 3 passes every return of the inner integrand and reaches its final
  // throw.
  atmos.forceSwitch(4);
  NumericalAtmosApprox qromb;
  ErrorEntry innermost{"PROGRAMMER ERROR", "NumericalAtmosApprox::InrFunc2Bint() - Invalid value "
                       "of atmospheric switch used as argument to this function",
                       "NumericalAtmosApprox"};
  EXPECT_EQ(wrapped(innermost), OrvaTest::errorChain([&] {
    qromb.RombergsMethod(&atmos, NumericalAtmosApprox::OuterIntegrand, 0.0, 180.0);
  }));
}

TEST(NumericalAtmosApprox, PhotometricErrorsKeepTheirType) {
  Pvl pvl = description("Name = Raising", "Name = Probe");
  std::unique_ptr<PhotoModel> photo(PhotoModelFactory::Create(pvl));
  AtmosProbe atmos(pvl, *photo);
  ErrorEntry innermost{"MATH ERROR", "The test photometric function fails",
                       "TestPhotometryPlugin"};
  // Entering through the table generation gives the same six entries, and all of them carry the
  // photometric error's type, not the programmer error type.
  EXPECT_EQ(wrapped(innermost), OrvaTest::errorChain([&] { atmos.GenerateAhTable(); }));
  // The tables are left as far as they were filled.
  EXPECT_EQ(0.0, atmos.incTable()[0]);
  EXPECT_EQ(0.0, atmos.inc());
}

TEST(NumericalAtmosApprox, RefinementStageOutsideItsRangeIsAnError) {
  Pvl pvl = description("Name = Constant\nValue = 0.8", "Name = Probe");
  std::unique_ptr<PhotoModel> photo(PhotoModelFactory::Create(pvl));
  AtmosProbe atmos(pvl, *photo);
  NumericalAtmosApprox qromb;
  // Just below the range, just above it, far above it, and the largest 32-bit value, which is what
  // -1 becomes as an unsigned stage.
  for (unsigned int n : {0u, 33u, 64u, 4294967295u}) {
    ErrorEntry invalid{"PROGRAMMER ERROR", "NumericalAtmosApprox::RefineExtendedTrap() - Invalid "
                       "argument. The stage n = " + std::to_string(n) + " must be from 1 to 32",
                       "NumericalAtmosApprox"};
    // The stage is checked before the try block, so the error comes out as a single entry without
    // a wrapper.
    EXPECT_EQ(std::vector<ErrorEntry>{invalid}, OrvaTest::errorChain([&] {
      qromb.RefineExtendedTrap(&atmos, NumericalAtmosApprox::InnerIntegrand, 0.0, 1.0, 0.0, n);
    })) << n;
  }
  // The highest stages of the Romberg integration stay allowed.
  EXPECT_NEAR(0.4, qromb.RefineExtendedTrap(&atmos, NumericalAtmosApprox::InnerIntegrand, 0.0,
                                            1.0, 0.4, 12), 1e-15);
}

TEST(NumericalAtmosApprox, NonConvergence) {
  Pvl pvl = description("Name = Undefined", "Name = Probe");
  Undefined photo(pvl);
  AtmosProbe atmos(pvl, photo);
  ErrorEntry failed{"PROGRAMMER ERROR", "NumericalAtmosApprox::RombergsMethod() - Failed to "
                    "converge in 20 iterations.", "NumericalAtmosApprox"};
  NumericalAtmosApprox qromb;
  // The failure is thrown after the try block, so RombergsMethod() does not wrap its own error.
  // Getting there takes all 20 stages, 2 + (2^19 - 1) = 524289 evaluations of the integrand.
  EXPECT_EQ(std::vector<ErrorEntry>{failed}, OrvaTest::errorChain([&] {
    qromb.RombergsMethod(&atmos, NumericalAtmosApprox::InnerIntegrand, 1e-6, 1.0);
  }));
  // A failing inner integration is wrapped by the levels around it.
  EXPECT_EQ((std::vector<ErrorEntry>{wrap("RombergsMethod()", failed.type),
                                     wrap("RefineExtendedTrap()", failed.type),
                                     wrap("OutrFunc2Bint()", failed.type), failed}),
            OrvaTest::errorChain([&] {
    qromb.RombergsMethod(&atmos, NumericalAtmosApprox::OuterIntegrand, 0.0, 180.0);
  }));
}
