#ifndef NormModel_h
#define NormModel_h

#include <string>

namespace Orva {
  class AtmosModel;
  class PhotoModel;
  class Pvl;

  /**
   * The base of the normalization models, the last stage of a photometric
   * correction: from four or six input numbers they compute three results
   * through the photometric model and, when there is one, the atmospheric
   * model. Concrete models are plug-ins created by NormModelFactory. Neither
   * model is owned.
   */
  class NormModel {
    public:
      NormModel(Pvl &pvl, PhotoModel &pmodel);
      NormModel(Pvl &pvl, PhotoModel &pmodel, AtmosModel &amodel);
      virtual ~NormModel();

      virtual void SetNormWavelength(double wavelength);

      void CalcNrmAlbedo(double pha, double inc, double ema, double dn, double &albedo,
                         double &mult, double &base);
      void CalcNrmAlbedo(double pha, double inc, double ema, double deminc, double demema,
                         double dn, double &albedo, double &mult, double &base);

    protected:
      virtual void Normalize(double pha, double inc, double ema, double dn, double &albedo,
                             double &mult, double &base) = 0;
      virtual void Normalize(double pha, double inc, double ema, double deminc, double demema,
                             double dn, double &albedo, double &mult, double &base) = 0;

      double p_normWavelength = 1.0;
      std::string p_normAlgorithmName = "Unknown";
      PhotoModel *p_normPM;           //!< Not owned.
      AtmosModel *p_normAM = nullptr; //!< Not owned; null without an atmospheric model.
  };
}

#endif
