/*
 * Exercises the photometric base class through a small constant model and through models made by
 * PhotoModelFactory. The constant model records the angles it receives, which shows how often and
 * with what values the base calls the derived function. The tests cover the clamped arccosine, the
 * lookup of the model name and its errors, the ignored setters, and the tilt derivative, both at
 * its lower limit and against fixture values.
 */
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "iException.h"
#include "OrvaTestSupport.h"
#include "PhotoModel.h"
#include "PhotoModelFactory.h"
#include "PhotometryTestSupport.h"
#include "Pvl.h"

using namespace Orva;

namespace {

  // Builds a description whose "PhotometricModel" object carries the given keywords, one per line.
  Pvl photometric(std::string const &keywords) {
    return OrvaTest::photometricDescription({{"PhotometricModel", keywords}});
  }

  //! A model whose function is constant and that counts its calls.
  class Flat : public PhotoModel {
    public:
      explicit Flat(Pvl &pvl) : PhotoModel(pvl) {}
      std::string name() const { return p_algName; }
      // One entry per call, holding phase, incidence and emission in degrees, in call order.
      std::vector<std::vector<double>> calls;
    protected:
      double PhotometricFunction(double phase, double incidence, double emission) override {
        calls.push_back({phase, incidence, emission});
        return 0.3;
      }
  };
}

TEST(PhotoModel, ClampedArccosine) {
  struct Case { double x; double expected; };
  // NaN fails both comparisons in PhtAcos and so falls through to the arccosine of 1, which is 0.
  for (Case c : std::vector<Case>{{1.5, 0.0}, {-2.0, M_PI}, {0.5, std::acos(0.5)}, {1.0, 0.0},
                                  {-1.0, M_PI}, {NAN, 0.0}}) {
    EXPECT_DOUBLE_EQ(c.expected, PhotoModel::PhtAcos(c.x)) << c.x;
  }
}

TEST(PhotoModel, NameLookup) {
  struct Case { std::string keywords; std::string name; };
  // PhtName wins over Name even when both are present, the first value of a list is taken, the
  // case of the name is kept, and the keyword is found when spelled pht_name.
  std::vector<Case> cases = {
    {"PhtName = (LunarLambert, Other)\nName = Lambert", "LunarLambert"},
    {"Name = (lAmBeRt, Second)", "lAmBeRt"},
    {"pht_name = Minnaert", "Minnaert"},
  };
  for (Case const &c : cases) {
    Pvl pvl = photometric(c.keywords);
    Flat model(pvl);
    EXPECT_EQ(c.name, model.name()) << c.keywords;
    EXPECT_EQ(c.name, model.AlgorithmName());
    EXPECT_FALSE(model.StandardConditions());
  }

  // The group may sit in an object nested in "PhotometricModel".
  std::istringstream in("Object = PhotometricModel\n Object = Inner\n  Group = Algorithm\n"
                        "   Name = Nested\n  End_Group\n End_Object\nEnd_Object\nEnd\n");
  Pvl nested;
  in >> nested;
  EXPECT_EQ("Nested", Flat(nested).AlgorithmName());
}

TEST(PhotoModel, NameLookupErrors) {
  Pvl noName = photometric("L = 0.5");
  // The base constructor does the lookup, so constructing the model is enough to raise the error.
  OrvaTest::expectError([&] { Flat model(noName); }, iException::UserError,
                        "Keyword [Name] or keyword [PhtName] must exist in [Group = Algorithm]");

  Pvl noObject = OrvaTest::photometricDescription({{"AtmosphericModel", "Name = Lambert"}});
  OrvaTest::expectError([&] { Flat model(noObject); }, iException::PvlError,
                        "Unable to find object [PhotometricModel]");

  std::istringstream in("Object = PhotometricModel\n Group = Other\n  Name = X\n End_Group\n"
                        "End_Object\nEnd\n");
  Pvl noGroup;
  in >> noGroup;
  OrvaTest::expectError([&] { Flat model(noGroup); }, iException::PvlError,
                        "Unable to find group [Algorithm]");
}

TEST(PhotoModel, BaseSettersAreIgnoredAndStandardConditionsStored) {
  Pvl pvl = photometric("Name = Flat");
  Flat model(pvl);
  // Flat overrides no setter, so these calls reach the empty bodies of the base, and L and K keep
  // their initial 0.
  model.SetPhotoL(0.7);
  model.SetPhotoK(0.2);
  model.SetPhotoHg1(0.1);
  model.SetPhotoPhaseList("1,2");
  EXPECT_EQ(0.0, model.PhotoL());
  EXPECT_EQ(0.0, model.PhotoK());
  model.SetStandardConditions(true);
  EXPECT_TRUE(model.StandardConditions());
  EXPECT_EQ(0.3, model.CalcSurfAlbedo(10.0, 20.0, 30.0));
  ASSERT_EQ(1u, model.calls.size());
  // CalcSurfAlbedo hands the three angles on in the same order and without converting them to
  // radians.
  EXPECT_EQ((std::vector<double>{10.0, 20.0, 30.0}), model.calls[0]);
}

TEST(PhotoModel, TopderOfConstantFunctionIsTheFloor) {
  // With a constant function both differences are 0, so the squared sum is raised to 1e-30, whose
  // square root is the expected 1e-15.
  Pvl pvl = photometric("Name = Flat");
  Flat model(pvl);
  // Incidence or emission 0 takes the azimuth as 0 without dividing by a zero sine.
  for (std::vector<double> angles : {std::vector<double>{30.0, 20.0, 10.0},
                                     {10.0, 0.0, 10.0}, {0.0, 0.0, 0.0}, {5.0, 5.0, 0.0}}) {
    // The model is shared by all the angle sets, so the record must be emptied for the count below
    // to cover one derivative.
    model.calls.clear();
    EXPECT_EQ(1.0e-15, model.PhtTopder(angles[0], angles[1], angles[2]));
    // Two tilts, one each way, about each of two perpendicular axes.
    ASSERT_EQ(4u, model.calls.size());
    for (auto const &call : model.calls) {
      // The tilts change incidence and emission, while phase is passed through as given.
      EXPECT_EQ(angles[0], call[0]);
      EXPECT_FALSE(std::isnan(call[1]) || std::isnan(call[2]));
    }
  }
}

TEST(PhotoModel, TopderAgreesWithCentralDifferences) {
  // In a row, field 1 is the model name, fields 2 to 4 are phase, incidence and emission, and
  // field 5 is the expected derivative.
  for (auto const &row : OrvaTest::photometryFixture("topder")) {
    Pvl pvl = photometric("Name = " + row[1] + "\nL = 0.5");
    std::unique_ptr<PhotoModel> model(PhotoModelFactory::Create(pvl));
    double expected = std::stod(row[5]);
    double got = model->PhtTopder(std::stod(row[2]), std::stod(row[3]), std::stod(row[4]));
    // The tolerance is relative, with a small absolute part so that an expected value near 0 does
    // not demand an exact match.
    EXPECT_NEAR(expected, got, 1e-9 * std::fabs(expected) + 1e-12)
        << row[1] << " " << row[2] << " " << row[3] << " " << row[4];
  }
}

TEST(PhotoModel, ErrorsOfTheFunctionPropagate) {
  Pvl pvl = photometric("Name = Raising");
  std::unique_ptr<PhotoModel> model(PhotoModelFactory::Create(pvl));
  OrvaTest::expectError([&] { model->CalcSurfAlbedo(1.0, 2.0, 3.0); }, iException::MathError,
                        "The test photometric function fails");
  // PhtTopder evaluates the function through CalcSurfAlbedo and catches nothing, so the same error
  // comes out of both.
  OrvaTest::expectError([&] { model->PhtTopder(1.0, 2.0, 3.0); }, iException::MathError,
                        "The test photometric function fails");
}
