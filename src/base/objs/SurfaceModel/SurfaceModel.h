#ifndef SurfaceModel_h
#define SurfaceModel_h

#include <vector>

namespace Orva {
  class LeastSquares;
  class PolynomialBivariate;

  /**
   * The quadratic surface z = c0 + c1 x + c2 y + c3 x^2 + c4 xy + c5 y^2
   * fitted to (x, y, z) triplets by least squares, with its stationary point
   * (minimum, maximum or saddle).
   */
  class SurfaceModel {
    public:
      SurfaceModel();
      ~SurfaceModel();

      SurfaceModel(const SurfaceModel &) = delete;
      SurfaceModel &operator=(const SurfaceModel &) = delete;

      void AddTriplet(const double x, const double y, const double z);
      void AddTriplets(const std::vector<double> &x, const std::vector<double> &y,
                       const std::vector<double> &z);
      void AddTriplets(const double *x, const double *y, const double *z, const int n);

      int Solve();
      double Evaluate(const double x, const double y);
      int MinMax(double &x, double &y);

    private:
      LeastSquares *p_solver;          //!< Dense solver over p_surface, owned
      PolynomialBivariate *p_surface;  //!< The degree-2 surface, owned
      bool p_solved;                   //!< Coefficients have been solved
  };
}

#endif
