/*
 * Tests the base class of the normalization models through a small derived class that records its
 * inputs and writes fixed results. It covers the stored members and their defaults, and shows that
 * the two public CalcNrmAlbedo forms reach the matching protected Normalize with arguments and
 * results in order.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "iException.h"
#include "NormModel.h"
#include "OrvaTestSupport.h"
#include "PhotoModel.h"
#include "PhotoModelFactory.h"
#include "PhotometryTestSupport.h"
#include "Pvl.h"

using namespace Orva;

namespace {
  //! A model that records what it was given and writes fixed results.
  class Recorder : public NormModel {
    public:
      Recorder(Pvl &pvl, PhotoModel &pmodel) : NormModel(pvl, pmodel) {}
      Recorder(Pvl &pvl, PhotoModel &pmodel, AtmosModel &amodel)
        : NormModel(pvl, pmodel, amodel) {}

      // These accessors open the protected members to the test.
      double wavelength() const { return p_normWavelength; }
      std::string name() const { return p_normAlgorithmName; }
      PhotoModel *photo() const { return p_normPM; }
      AtmosModel *atmos() const { return p_normAM; }
      std::vector<double> inputs;

    protected:
      void Normalize(double pha, double inc, double ema, double dn, double &albedo,
                     double &mult, double &base) override {
        // The length of the list, four here and six below, tells which form was called.
        inputs = {pha, inc, ema, dn};
        albedo = 1.5;
        mult = -2.5;
        base = 3.5;
      }
      void Normalize(double pha, double inc, double ema, double deminc, double demema,
                     double dn, double &albedo, double &mult, double &base) override {
        inputs = {pha, inc, ema, deminc, demema, dn};
        albedo = 4.5;
        mult = 5.5;
        base = -6.5;
      }
  };
}

TEST(NormModel, MembersAndPassThrough) {
  Pvl pvl = OrvaTest::photometricDescription({{"PhotometricModel", "Name = Lambert"},
                                              {"AtmosphericModel", "Name = Probe"},
                                              {"NormalizationModel", "Name = Recorder"}});
  std::unique_ptr<PhotoModel> photo(PhotoModelFactory::Create(pvl));
  OrvaTest::AtmosProbe atmos(pvl, *photo);

  // Built without an atmospheric model, so p_normAM must keep its null default.
  Recorder plain(pvl, *photo);
  EXPECT_EQ(1.0, plain.wavelength());
  EXPECT_EQ("Unknown", plain.name());
  EXPECT_EQ(photo.get(), plain.photo());
  EXPECT_EQ(nullptr, plain.atmos());
  plain.SetNormWavelength(0.75);
  EXPECT_EQ(0.75, plain.wavelength());

  Recorder withAtmos(pvl, *photo, atmos);
  EXPECT_EQ(&atmos, withAtmos.atmos());

  double a = 0, m = 0, b = 0;
  // Distinct inputs and distinct results make a swapped argument visible in either direction.
  plain.CalcNrmAlbedo(1.0, 2.0, 3.0, 4.0, a, m, b);
  EXPECT_EQ((std::vector<double>{1.0, 2.0, 3.0, 4.0}), plain.inputs);
  EXPECT_EQ((std::vector<double>{1.5, -2.5, 3.5}), (std::vector<double>{a, m, b}));
  // The same object and variables are reused, so the new values show that the six-input form
  // overwrote them all.
  plain.CalcNrmAlbedo(1.0, 2.0, 3.0, 4.0, 5.0, 6.0, a, m, b);
  EXPECT_EQ((std::vector<double>{1.0, 2.0, 3.0, 4.0, 5.0, 6.0}), plain.inputs);
  EXPECT_EQ((std::vector<double>{4.5, 5.5, -6.5}), (std::vector<double>{a, m, b}));
}
