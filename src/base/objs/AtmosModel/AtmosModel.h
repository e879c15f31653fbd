#ifndef AtmosModel_h
#define AtmosModel_h

#include <string>
#include <vector>

#include "NumericalApproximation.h"

namespace Orva {
  class PhotoModel;
  class Pvl;
  class NumericalAtmosApprox;

  /**
   * The base of the atmospheric models, which account for light scattered by
   * an atmosphere above the surface. Concrete models are plug-ins created by
   * AtmosModelFactory.
   *
   * The base reads and checks the parameters common to all atmospheric models
   * from the group "Algorithm" of the object "AtmosphericModel", switches the
   * optical depth to its reference value under standard conditions, and
   * builds the tables derived models interpolate in: the Ah table (the
   * hemispheric albedo of the photometric model against incidence) and the
   * Hahg tables of an atmosphere with a Henyey-Greenstein phase function, by
   * the double Romberg integration of NumericalAtmosApprox, which works on the
   * model's Inc, Phi and switch members. It also offers the exponential
   * integrals En and Ei and G11Prime.
   *
   * The photometric model is referred to, not owned.
   */
  class AtmosModel {
    public:
      AtmosModel(Pvl &pvl, PhotoModel &pmodel);
      virtual ~AtmosModel();

      virtual void SetStandardConditions(bool standard);

      void SetAtmosTau(double tau);
      void SetAtmosTauref(double tauref);
      void SetAtmosWha(double wha);
      void SetAtmosHga(double hga);
      void SetAtmosBha(double bha);
      void SetAtmosHnorm(double hnorm);
      void SetAtmosInc(double inc);
      void SetAtmosPhi(double phi);
      void SetAtmosNulneg(std::string nulneg);
      void SetAtmosIord(std::string offset);
      void SetAtmosEstTau(std::string esttau);
      void SetAtmosAtmSwitch(int atmswitch);

      bool TauOrWhaChanged() const;

      void CalcAtmEffect(double pha, double inc, double ema, double *result1, double *result2,
                         double *result3, double *result4, double *result5);

      void GenerateAhTable();
      void GenerateHahgTables();
      void GenerateHahgTablesShadow();

      static double En(unsigned int n, double x);
      static double Ei(double x);
      static double G11Prime(double tau);

    protected:
      //! Computes the five atmospheric results for the three numbers of CalcAtmEffect.
      virtual void AtmosphericFunction(double pha, double inc, double ema) = 0;

      int p_atmosAtmSwitch = 0;         //!< Selects the inner integrand (0 to 3).
      int p_atmosNinc = 91;             //!< Number of incidence grid points.
      double p_atmosBha = 0.85;
      double p_atmosBhasave = 0.85;     //!< Bha as read.
      double p_atmosHgasave = 0.68;     //!< Hga as read.
      double p_atmosTauref = 0.0;
      double p_atmosTausave = 0.28;     //!< Tau restored when standard conditions end.
      double p_atmosWhasave = 0.95;     //!< Wha as read.
      double p_atmResult1 = 0.0;        //!< Atmospheric results, handed out by CalcAtmEffect.
      double p_atmResult2 = 0.0;
      double p_atmResult3 = 0.0;
      double p_atmResult4 = 0.0;
      double p_atmResult5 = 0.0;
      double p_atmosHga = 0.68;
      double p_atmosTau = 0.28;
      double p_atmosWha = 0.95;
      double p_atmosAb = 0.0;           //!< Ah integral.
      double p_atmosHnorm = 0.003;
      bool p_atmosAddOffset = false;    //!< Iord.
      bool p_atmosEstTau = false;
      std::vector<double> p_atmosIncTable;   //!< Incidence grid, degrees.
      std::vector<double> p_atmosAhTable;
      double p_atmosHahgsb = 0.0;       //!< Hahg integral.
      std::vector<double> p_atmosHahgtTable;   //!< Hahg table A.
      std::vector<double> p_atmosHahgt0Table;  //!< Hahg table B.
      double p_atmosInc = 0.0;          //!< Incidence of the integrands, degrees.
      double p_atmosPhi = 0.0;          //!< Azimuth of the integrands, degrees.
      double p_atmosCosinc = 0.0;
      double p_atmosSininc = 0.0;
      double p_atmosCosphi = 0.0;
      double p_atmosEulgam = 0.5772156; //!< Euler's constant.
      NumericalApproximation p_atmosAhSpline{NumericalApproximation::CubicNatural};
      NumericalApproximation p_atmosHahgtSpline{NumericalApproximation::CubicNatural};
      NumericalApproximation p_atmosHahgt0Spline{NumericalApproximation::CubicNatural};
      bool p_standardConditions = false;
      std::string p_atmosAlgorithmName = "Unknown";
      PhotoModel *p_atmosPM;            //!< Not owned.
      bool p_atmosNulneg = false;
      double p_atmosTauold = -1.0;      //!< Remembered Tau; only derived models change it.
      double p_atmosWhaold = 1.0e30;    //!< Remembered Wha; only derived models change it.

      friend class NumericalAtmosApprox;

    private:
      void SetIncidence(double inc);
      void SizeTables();
      void SetupSpline(NumericalApproximation &spline, std::vector<double> const &values);
  };
}

#endif
