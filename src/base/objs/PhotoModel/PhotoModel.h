#ifndef PhotoModel_h
#define PhotoModel_h

#include <string>
#include <vector>

#include "NumericalApproximation.h"

namespace Orva {
  class Pvl;

  /**
   * The base of the photometric models: a function of phase, incidence and
   * emission, in degrees, giving the brightness of a surface element.
   * Concrete models are plug-ins created by PhotoModelFactory. The base keeps
   * the model's name (from PhtName, else Name, in the group "Algorithm" of the
   * object "PhotometricModel") and storage for the parameters of derived
   * models, which it never reads; a setter a model does not override is
   * ignored.
   */
  class PhotoModel {
    public:
      explicit PhotoModel(Pvl &pvl);
      virtual ~PhotoModel();

      virtual void SetStandardConditions(bool standard);
      virtual void SetPhotoL(double l);
      virtual void SetPhotoK(double k);
      virtual void SetPhotoHg1(double hg1);
      virtual void SetPhotoHg2(double hg2);
      virtual void SetPhotoBh(double bh);
      virtual void SetPhotoCh(double ch);
      virtual void SetPhotoWh(double wh);
      virtual void SetPhotoHh(double hh);
      virtual void SetPhotoB0(double b0);
      virtual void SetPhotoTheta(double theta);
      virtual void SetOldTheta(double theta);
      virtual void SetPhoto0B0Standard(std::string const &b0standard);
      virtual void SetPhotoPhaseList(std::string phases);
      virtual void SetPhotoKList(std::string kvalues);
      virtual void SetPhotoLList(std::string lvalues);
      virtual void SetPhotoPhaseCurveList(std::string curves);

      double CalcSurfAlbedo(double phase, double incidence, double emission);
      double PhtTopder(double phase, double incidence, double emission);
      static double PhtAcos(double cosang);

      //! The model name, as written in the description.
      std::string AlgorithmName() const { return p_algName; }
      //! The L parameter of a model that has one.
      double PhotoL() const { return p_photoL; }
      //! The K parameter of a model that has one.
      double PhotoK() const { return p_photoK; }
      //! Whether standard conditions were set.
      bool StandardConditions() const { return p_standardConditions; }

    protected:
      //! The model's value for phase, incidence and emission in degrees.
      virtual double PhotometricFunction(double phase, double incidence, double emission) = 0;

      std::string p_algName;              //!< The model name.
      bool p_standardConditions = false;  //!< Set by SetStandardConditions.
      double p_photoL = 0.0;              //!< L parameter of derived models.
      double p_photoK = 0.0;              //!< K parameter of derived models.

      // Parameter storage for derived models; the base only creates and frees it.
      double p_photoHg1 = 0.0;
      double p_photoHg2 = 0.0;
      double p_photoBh = 0.0;
      double p_photoCh = 0.0;
      double p_photoWh = 0.0;
      double p_photoHh = 0.0;
      double p_photoB0 = 0.0;
      double p_photoTheta = 0.0;
      double p_photoOldTheta = 0.0;
      std::string p_photo0B0Standard;
      std::string p_photoPhaseCurve;
      std::vector<double> p_photoPhaseList;
      std::vector<double> p_photoKList;
      std::vector<double> p_photoLList;
      std::vector<double> p_photoPhaseCurveList;
      NumericalApproximation p_photoKSpline{NumericalApproximation::CubicNatural};
      NumericalApproximation p_photoLSpline{NumericalApproximation::CubicNatural};
      NumericalApproximation p_photoBSpline{NumericalApproximation::CubicNatural};
  };
}

#endif
