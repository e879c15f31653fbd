#include "Photometry.h"

#include <cmath>

#include <gsl/gsl_errno.h>
#include <gsl/gsl_min.h>
#include <gsl/gsl_roots.h>

#include "AtmosModel.h"
#include "AtmosModelFactory.h"
#include "GSLUtility.h"
#include "iException.h"
#include "NormModel.h"
#include "NormModelFactory.h"
#include "PhotoModel.h"
#include "PhotoModelFactory.h"
#include "Pvl.h"

namespace Orva {

  /**
   * Creates the described models; a normalization model refers to the
   * atmospheric model when there is one. Factory errors propagate.
   */
  Photometry::Photometry(Pvl &pvl) {
    if (!pvl.HasObject("PhotometricModel")) {
      throw iException::Message(iException::UserError,
          "A Photometric model must be specified to do any type of photometry", "Photometry",
          __LINE__);
    }
    try {
      p_photoModel = PhotoModelFactory::Create(pvl);
      if (pvl.HasObject("AtmosphericModel")) {
        p_atmosModel = AtmosModelFactory::Create(pvl, *p_photoModel);
      }
      if (pvl.HasObject("NormalizationModel")) {
        p_normModel = p_atmosModel ? NormModelFactory::Create(pvl, *p_photoModel, *p_atmosModel)
                                   : NormModelFactory::Create(pvl, *p_photoModel);
      }
    }
    catch (...) {
      // The destructor does not run for a failed construction.
      delete p_atmosModel;
      delete p_photoModel;
      throw;
    }
  }

  //! Deletes the atmospheric, photometric and normalization models, in that order.
  Photometry::~Photometry() {
    delete p_atmosModel;
    p_atmosModel = nullptr;
    delete p_photoModel;
    p_photoModel = nullptr;
    delete p_normModel;
    p_normModel = nullptr;
  }

  //! The normalization model; a programmer error when the description had none.
  NormModel &Photometry::normModel() {
    if (p_normModel == nullptr) {
      throw iException::Message(iException::ProgrammerError,
          "No normalization model: the description has no object [NormalizationModel]",
          "Photometry", __LINE__);
    }
    return *p_normModel;
  }

  void Photometry::SetPhotomWl(double wavelength) {
    normModel().SetNormWavelength(wavelength);
  }

  //! The four-input computation of the normalization model, arguments unchanged.
  void Photometry::Compute(double pha, double inc, double ema, double dn, double &albedo,
                           double &mult, double &base) {
    normModel().CalcNrmAlbedo(pha, inc, ema, dn, albedo, mult, base);
  }

  //! The six-input computation of the normalization model, arguments unchanged.
  void Photometry::Compute(double pha, double inc, double ema, double deminc, double demema,
                           double dn, double &albedo, double &mult, double &base) {
    normModel().CalcNrmAlbedo(pha, inc, ema, deminc, demema, dn, albedo, mult, base);
  }

  /**
   * Finds xa, xb, xc with fb < fa and fb <= fc, starting from xa and xb:
   * golden-ratio steps outward with parabolic steps where they help, at most
   * 1001 passes.
   */
  void Photometry::minbracket(double &xa, double &xb, double &xc, double &fa, double &fb,
                              double &fc, double (*func)(double, void *), void *params) {
    double const gold = 1.618034;
    double const glimit = 110.0;
    double const tiny = 1.0e-21;
    int const maxIterations = 1001;

    fa = func(xa, params);
    fb = func(xb, params);
    if (fb > fa) {
      std::swap(xa, xb);
      std::swap(fa, fb);
    }
    xc = xb + gold * (xb - xa);
    fc = func(xc, params);

    for (int passes = 0; ; passes++) {
      if (!(fc < fb)) return;
      double r = (xb - xa) * (fb - fc);
      double q = (xb - xc) * (fb - fa);
      double d = (std::fabs(q - r) < tiny) ? 2.0 * tiny : 2.0 * (q - r);
      if (passes == maxIterations) {
        throw iException::Message(iException::UserError,
            "Maximum iterations exceeded in minimum bracketing algorithm (minbracket) - root "
            "cannot be bracketed", "Photometry", __LINE__);
      }
      double u = xb - ((xb - xc) * q - (xb - xa) * r) / d;
      double ulim = xb + glimit * (xc - xb);
      double fu;
      if ((xb - u) * (u - xc) > 0.0) {
        fu = func(u, params);
        if (fu < fc) {
          xa = xb;
          xb = u;
          fa = fb;
          fb = fu;
          return;
        }
        if (fu > fb) {
          xc = u;
          fc = fu;
          return;
        }
        u = xc + gold * (xc - xb);
        fu = func(u, params);
      }
      else if ((u - ulim) * (ulim - xc) >= 0.0) {
        u = ulim;
        fu = func(u, params);
      }
      else if ((u - ulim) * (xc - u) > 0.0) {
        fu = func(u, params);
        if (fu < fc) {
          xb = xc;
          xc = u;
          fb = fc;
          fc = fu;
          u = xc + gold * (xc - xb);
          fu = func(u, params);
        }
      }
      else {
        u = xc + gold * (xc - xb);
        fu = func(u, params);
      }
      xa = xb;
      xb = xc;
      xc = u;
      fa = fb;
      fb = fc;
      fc = fu;
    }
  }

  namespace {
    /**
     * Makes sure GSL does not abort on an error: GSL's default handler gives
     * way to the library's (another handler a program installed is kept).
     * What the handler records on this thread during the object's life is
     * forgotten, since the aids report through their status.
     */
    class GslStatusOnly {
      public:
        GslStatusOnly() {
          GSL::GSLUtility *gsl = GSL::GSLUtility::getInstance();
          gsl_error_handler_t *current = gsl_set_error_handler(&GSL::GSLUtility::handler);
          if (current != nullptr) gsl_set_error_handler(current);
          gsl->clearPendingError();
        }
        ~GslStatusOnly() { GSL::GSLUtility::getInstance()->clearPendingError(); }
    };
  }

  /**
   * Brent minimization in [lower, upper] from the first guess in xminimum, at
   * most 100 iterations, until the bracket is within the absolute tolerance.
   * Returns GSL_SUCCESS, GSL_CONTINUE when 100 iterations did not suffice, or
   * GSL's status when it rejects the set-up; xminimum holds the latest
   * estimate.
   */
  int Photometry::brentminimizer(double lower, double upper, gsl_function *function,
                                 double &xminimum, double tolerance) {
    GslStatusOnly errors;
    gsl_min_fminimizer *s = gsl_min_fminimizer_alloc(gsl_min_fminimizer_brent);
    if (s == nullptr) return GSL_ENOMEM;
    int status = gsl_min_fminimizer_set(s, function, xminimum, lower, upper);
    if (status == GSL_SUCCESS) {
      int iter = 0;
      do {
        // A failed iteration (a function value that is not finite) leaves the
        // bracket as it was; the interval test alone decides whether to go on.
        gsl_min_fminimizer_iterate(s);
        xminimum = gsl_min_fminimizer_x_minimum(s);
        status = gsl_min_test_interval(gsl_min_fminimizer_x_lower(s),
                                       gsl_min_fminimizer_x_upper(s), tolerance, 0.0);
      } while (status == GSL_CONTINUE && ++iter < 100);
    }
    gsl_min_fminimizer_free(s);
    return status;
  }

  /**
   * Brent root finding in [lower, upper], at most 100 iterations, until the
   * bracket is within the relative tolerance; root is the lower end of the
   * final bracket. Returns GSL_SUCCESS, else the last interval test's status
   * after 100 iterations (GSL_CONTINUE, or GSL_EBADTOL for a negative
   * tolerance), or GSL's status when it rejects the set-up.
   */
  int Photometry::brentsolver(double lower, double upper, gsl_function *function,
                              double tolerance, double &root) {
    GslStatusOnly errors;
    gsl_root_fsolver *s = gsl_root_fsolver_alloc(gsl_root_fsolver_brent);
    if (s == nullptr) return GSL_ENOMEM;
    int status = gsl_root_fsolver_set(s, function, lower, upper);
    if (status == GSL_SUCCESS) {
      int iter = 0;
      do {
        // A failed iteration (a function value that is not finite) leaves the
        // bracket as it was; the interval test alone decides whether to go on.
        gsl_root_fsolver_iterate(s);
        root = gsl_root_fsolver_x_lower(s);
        status = gsl_root_test_interval(gsl_root_fsolver_x_lower(s),
                                        gsl_root_fsolver_x_upper(s), 0.0, tolerance);
      } while (status != GSL_SUCCESS && ++iter < 100);
    }
    gsl_root_fsolver_free(s);
    return status;
  }
}
