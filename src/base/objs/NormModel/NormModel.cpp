#include "NormModel.h"

namespace Orva {

  //! A model without an atmospheric model; the description is for the derived model.
  NormModel::NormModel(Pvl &, PhotoModel &pmodel) : p_normPM(&pmodel) {
  }

  //! A model that refers to an atmospheric model too.
  NormModel::NormModel(Pvl &, PhotoModel &pmodel, AtmosModel &amodel)
    : p_normPM(&pmodel), p_normAM(&amodel) {
  }

  NormModel::~NormModel() {
  }

  void NormModel::SetNormWavelength(double wavelength) {
    p_normWavelength = wavelength;
  }

  //! The four-input form of the model, arguments passed on unchanged.
  void NormModel::CalcNrmAlbedo(double pha, double inc, double ema, double dn, double &albedo,
                                double &mult, double &base) {
    Normalize(pha, inc, ema, dn, albedo, mult, base);
  }

  //! The six-input form of the model, arguments passed on unchanged.
  void NormModel::CalcNrmAlbedo(double pha, double inc, double ema, double deminc,
                                double demema, double dn, double &albedo, double &mult,
                                double &base) {
    Normalize(pha, inc, ema, deminc, demema, dn, albedo, mult, base);
  }
}
