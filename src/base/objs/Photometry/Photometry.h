#ifndef Photometry_h
#define Photometry_h

#include <gsl/gsl_math.h>

namespace Orva {
  class AtmosModel;
  class NormModel;
  class PhotoModel;
  class Pvl;

  /**
   * The entry point of photometric correction. From one description it
   * creates and owns the photometric model (object "PhotometricModel",
   * required) and, when described, the atmospheric model ("AtmosphericModel")
   * and the normalization model ("NormalizationModel"); Compute hands a
   * pixel's numbers to the normalization model.
   *
   * Three static aids: bracketing a minimum, and Brent minimization and root
   * finding over GSL, which report through their GSL status and never raise.
   */
  class Photometry {
    public:
      explicit Photometry(Pvl &pvl);
      virtual ~Photometry();

      virtual void SetPhotomWl(double wavelength);

      void Compute(double pha, double inc, double ema, double dn, double &albedo, double &mult,
                   double &base);
      void Compute(double pha, double inc, double ema, double deminc, double demema, double dn,
                   double &albedo, double &mult, double &base);

      static void minbracket(double &xa, double &xb, double &xc, double &fa, double &fb,
                             double &fc, double (*func)(double, void *), void *params);
      static int brentminimizer(double lower, double upper, gsl_function *function,
                                double &xminimum, double tolerance);
      static int brentsolver(double lower, double upper, gsl_function *function,
                             double tolerance, double &root);

    private:
      Photometry(Photometry const &) = delete;
      Photometry &operator=(Photometry const &) = delete;

      NormModel &normModel();

      AtmosModel *p_atmosModel = nullptr;
      PhotoModel *p_photoModel = nullptr;
      NormModel *p_normModel = nullptr;
  };
}

#endif
