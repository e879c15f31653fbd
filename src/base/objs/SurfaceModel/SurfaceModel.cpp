#include "SurfaceModel.h"

#include <string>

#include "iException.h"
#include "LeastSquares.h"
#include "PolynomialBivariate.h"

namespace Orva {
  //! An empty model of the degree-2 surface.
  SurfaceModel::SurfaceModel() : p_solver(NULL), p_surface(NULL), p_solved(false) {
    p_surface = new PolynomialBivariate(2);
    p_solver = new LeastSquares(*p_surface, false, 0, 0, false);
  }

  SurfaceModel::~SurfaceModel() {
    delete p_solver;
    delete p_surface;
  }

  //! Adds the known z at (x, y) with weight 1.
  void SurfaceModel::AddTriplet(const double x, const double y, const double z) {
    std::vector<double> vars(2);
    vars[0] = x;
    vars[1] = y;
    p_solver->AddKnown(vars, z, 1.0);
  }

  /**
   * Adds the triplets (x[i], y[i], z[i]) for every value of x; y and z must
   * be at least as long as x.
   */
  void SurfaceModel::AddTriplets(const std::vector<double> &x, const std::vector<double> &y,
                                 const std::vector<double> &z) {
    if (y.size() < x.size() || z.size() < x.size()) {
      std::string msg = "Unable to add triplets: the y and z lists must be at least as "
                        "long as the x list";
      throw iException::Message(iException::ProgrammerError, msg, "SurfaceModel", __LINE__);
    }
    for (size_t i = 0; i < x.size(); i++) AddTriplet(x[i], y[i], z[i]);
  }

  //! Adds the n triplets (x[i], y[i], z[i]).
  void SurfaceModel::AddTriplets(const double *x, const double *y, const double *z,
                                 const int n) {
    for (int i = 0; i < n; i++) AddTriplet(x[i], y[i], z[i]);
  }

  //! Fits the surface by singular value decomposition; returns 0.
  int SurfaceModel::Solve() {
    int result = p_solver->Solve(LeastSquares::SVD);
    p_solved = true;
    return result;
  }

  //! The fitted surface at (x, y).
  double SurfaceModel::Evaluate(const double x, const double y) {
    std::vector<double> vars(2);
    vars[0] = x;
    vars[1] = y;
    return p_solver->Evaluate(vars);
  }

  /**
   * The stationary point of the fitted surface, where both partial
   * derivatives vanish. Returns 0, or 1 (x and y unchanged) when the surface
   * has none: 4 c3 c5 - c4^2 is 0.
   */
  int SurfaceModel::MinMax(double &x, double &y) {
    if (!p_solved) {
      std::string msg = "Unable to find the stationary point until a solution has been computed";
      throw iException::Message(iException::ProgrammerError, msg, "SurfaceModel", __LINE__);
    }
    double c1 = p_surface->Coefficient(1);
    double c2 = p_surface->Coefficient(2);
    double c3 = p_surface->Coefficient(3);
    double c4 = p_surface->Coefficient(4);
    double c5 = p_surface->Coefficient(5);

    double f = 4.0 * c3 * c5 - c4 * c4;
    if (f == 0.0) return 1;

    x = (c2 * c4 - 2.0 * c1 * c5) / f;
    y = (c1 * c4 - 2.0 * c2 * c3) / f;
    return 0;
  }
}
