// Photometric, atmospheric and normalization model plug-ins for the model
// factory and photometry driver tests. Every model records its creation and
// deletion in a log that the tests read through TestPhotometryLog.
#include <cmath>
#include <string>

#include "AtmosModel.h"
#include "iException.h"
#include "NormModel.h"
#include "PhotoModel.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"

using namespace Orva;

namespace {
  std::string g_log;

  void note(std::string const &event) {
    g_log += event + ";";
  }

  double const degToRad = M_PI / 180.0;

  //! A number of the model's group "Algorithm", or the default.
  double parameter(Pvl &pvl, std::string const &object, std::string const &keyword,
                   double byDefault) {
    PvlGroup &algorithm = pvl.FindObject(object).FindGroup("Algorithm", Pvl::Traverse);
    if (!algorithm.HasKeyword(keyword)) return byDefault;
    return algorithm.FindKeyword(keyword)[0].ToDouble();
  }

  //! A photometric model whose function is given at construction.
  class TestPhoto : public PhotoModel {
    public:
      typedef double (*Function)(TestPhoto const &, double, double, double);
      TestPhoto(Pvl &pvl, Function f) : PhotoModel(pvl), m_function(f) {
        note("photo+" + p_algName);
      }
      ~TestPhoto() { note("photo-" + p_algName); }

      void SetPhotoL(double l) override { p_photoL = l; }
      void SetPhotoK(double k) override { p_photoK = k; }

      double value = 1.0;

    protected:
      double PhotometricFunction(double phase, double incidence, double emission) override {
        return m_function(*this, phase, incidence, emission);
      }

    private:
      Function m_function;
  };

  double constant(TestPhoto const &m, double, double, double) { return m.value; }

  double cosineLaw(TestPhoto const &, double, double incidence, double) {
    return std::cos(incidence * degToRad);
  }

  double lunarLambert(TestPhoto const &m, double, double incidence, double emission) {
    double mu0 = std::cos(incidence * degToRad);
    double mu = std::cos(emission * degToRad);
    double l = m.PhotoL();
    return (1.0 - l) * mu0 + 2.0 * l * mu0 / (mu0 + mu);
  }

  double minnaert(TestPhoto const &m, double, double incidence, double emission) {
    double mu0 = std::cos(incidence * degToRad);
    double mu = std::cos(emission * degToRad);
    double k = m.PhotoK();
    return std::pow(mu0, k) * std::pow(mu, k - 1.0);
  }

  double halfPhase(TestPhoto const &, double phase, double incidence, double) {
    return std::cos(incidence * degToRad) * (1.0 + std::cos(phase * degToRad)) / 2.0;
  }

  double raising(TestPhoto const &, double, double, double) {
    throw iException::Message(iException::MathError, "The test photometric function fails",
                              "TestPhotometryPlugin", __LINE__);
  }

  /**
   * An atmospheric model with five fixed results that builds the Ah table and
   * the Hahg integral whenever Tau or Wha moved since it last did.
   */
  class FixedAtmos : public AtmosModel {
    public:
      FixedAtmos(Pvl &pvl, PhotoModel &pmodel) : AtmosModel(pvl, pmodel) {
        p_atmosAlgorithmName = "Fixed";
        note("atmos+");
      }
      ~FixedAtmos() { note("atmos-"); }

    protected:
      void AtmosphericFunction(double, double, double) override {
        if (TauOrWhaChanged()) {
          GenerateAhTable();
          GenerateHahgTablesShadow();
          p_atmosTauold = p_atmosTau;
          p_atmosWhaold = p_atmosWha;
          note("generated");
        }
        p_atmResult1 = 0.25;
        p_atmResult2 = 0.5;
        p_atmResult3 = 0.75;
        p_atmResult4 = 1.0;
        p_atmResult5 = 1.25;
      }
  };

  /**
   * A normalization model whose results show what it was given: differences
   * of its inputs, the photometric function times the wavelength, and the
   * fifth atmospheric result when it has an atmospheric model.
   */
  class Echo : public NormModel {
    public:
      Echo(Pvl &pvl, PhotoModel &pmodel) : NormModel(pvl, pmodel) { init(); }
      Echo(Pvl &pvl, PhotoModel &pmodel, AtmosModel &amodel) : NormModel(pvl, pmodel, amodel) {
        init();
      }
      ~Echo() { note("norm-"); }

    protected:
      void Normalize(double pha, double inc, double ema, double dn, double &albedo,
                     double &mult, double &base) override {
        albedo = pha - inc;
        mult = ema - dn;
        base = p_normPM->CalcSurfAlbedo(pha, inc, ema) * p_normWavelength;
      }

      void Normalize(double pha, double inc, double ema, double deminc, double demema,
                     double dn, double &albedo, double &mult, double &base) override {
        albedo = pha - inc;
        mult = ema - deminc;
        base = demema - dn;
        if (p_normAM != nullptr) {
          double r[5];
          p_normAM->CalcAtmEffect(pha, inc, ema, &r[0], &r[1], &r[2], &r[3], &r[4]);
          base += r[4];
        }
      }

    private:
      void init() {
        p_normAlgorithmName = "Echo";
        note(p_normAM ? "norm+atmos" : "norm+");
      }
  };
}

extern "C" {
  PhotoModel *ConstantPlugin(Pvl &pvl) {
    TestPhoto *model = new TestPhoto(pvl, &constant);
    model->value = parameter(pvl, "PhotometricModel", "Value", 1.0);
    return model;
  }

  PhotoModel *CosineLawPlugin(Pvl &pvl) {
    return new TestPhoto(pvl, &cosineLaw);
  }

  PhotoModel *LunarLambertPlugin(Pvl &pvl) {
    TestPhoto *model = new TestPhoto(pvl, &lunarLambert);
    model->SetPhotoL(parameter(pvl, "PhotometricModel", "L", 0.5));
    return model;
  }

  PhotoModel *MinnaertPlugin(Pvl &pvl) {
    TestPhoto *model = new TestPhoto(pvl, &minnaert);
    model->SetPhotoK(parameter(pvl, "PhotometricModel", "K", 0.7));
    return model;
  }

  PhotoModel *HalfPhasePlugin(Pvl &pvl) {
    return new TestPhoto(pvl, &halfPhase);
  }

  PhotoModel *RaisingPlugin(Pvl &pvl) {
    return new TestPhoto(pvl, &raising);
  }

  AtmosModel *FixedPlugin(Pvl &pvl, PhotoModel &pmodel) {
    return new FixedAtmos(pvl, pmodel);
  }

  NormModel *EchoPlugin(Pvl &pvl, PhotoModel &pmodel, AtmosModel *amodel) {
    if (amodel != nullptr) return new Echo(pvl, pmodel, *amodel);
    return new Echo(pvl, pmodel);
  }

  //! The creations and deletions since the last clearing, in order.
  char const *TestPhotometryLog() {
    return g_log.c_str();
  }

  void TestPhotometryClearLog() {
    g_log.clear();
  }
}
