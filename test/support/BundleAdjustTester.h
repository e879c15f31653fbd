#ifndef BundleAdjustTester_h
#define BundleAdjustTester_h

// The friend class of BundleAdjust through which the bundle adjustment test
// programs reach its internal state: one class for all of them.

#include <string>
#include <vector>

#include "BundleAdjust.h"
#include "BundleAdjustCholmod.h"
#include "ControlNet.h"
#include "ControlPoint.h"
#include "LeastSquares.h"
#include "SparseBlockMatrix.h"

namespace Orva {
  class BundleAdjustTester {
    public:
      //! The polynomials and the parameter layout of a run, before any iteration.
      static void prepareLayout(BundleAdjust &b) {
        b.setupPolynomials();
        b.Initialize();
      }

      //! A run prepared as the driver prepares it for its first iteration.
      static void prepare(BundleAdjust &b) {
        prepareLayout(b);
        b.ComputeImageParameterWeights();
        b.p_controlNet->ComputeApriori();
        b.InitializePointWeights();
        b.InitializePoints();
        b.p_iteration = 1;
      }

      static void setupPolynomials(BundleAdjust &b) { b.setupPolynomials(); }

      //! Corrections, an inverse diagonal and run results of a made-up converged run.
      static void stage(BundleAdjust &b) {
        for (std::size_t j = 0; j < b.p_imageCorrections.size(); j++) {
          b.p_imageCorrections(j) = (j % 2 ? -1.0 : 1.0) * 1.0e-4 * (j + 1);
        }
        std::size_t n = b.p_imageCorrections.size();
        b.p_normals.resize(n, false);
        b.p_normals.clear();
        for (std::size_t j = 0; j < n; j++) b.p_normals(j, j) = 1.0e-8 * (j + 1);
        for (std::size_t m = 0; m < b.p_pointCorrections.size(); m++) {
          b.p_pointCorrections[m](0) = 1.0e-6 * m;
          b.p_pointCorrections[m](1) = -2.0e-6 * m;
          b.p_pointCorrections[m](2) = 3.0e-4 * m;
        }
        b.p_sigma0 = 1.3;
        b.p_converged = true;
        b.p_errorPropagation = true;
        b.p_iteration = 4;
        b.p_observations = 200;
        b.p_rejectedObservations = 2;
        b.p_unknownParameters = 60;
      }

      //! The state of a run as JSON, for the reports' peer (defined by that program).
      static std::string dump(BundleAdjust &b, bool adjustedVariant);

      static void setCounts(BundleAdjust &b, int good, int rejected, int constrainedPoints,
                            int constrainedImages, int unknowns, int iteration, int maximum) {
        b.p_observations = good;
        b.p_rejectedObservations = rejected;
        b.p_constrainedPointParameters = constrainedPoints;
        b.p_constrainedImageParameters = constrainedImages;
        b.p_unknownParameters = unknowns;
        b.p_iteration = iteration;
        b.p_maximumIterations = maximum;
      }

      /**
       * A factored image system of the special-purpose solver: the inverse
       * normal diagonal d, and Q in each of slotCount point slots.
       */
      static void setDiagonalFactor(BundleAdjust &b, std::vector<double> const &d,
                                    ublas::matrix<double> const &Q, int slotCount, double sigma0,
                                    double radiansToMeters) {
        int n = (int) d.size();
        b.p_decompositionMethod = BundleAdjust::SPECIALK;
        b.p_imageParameters = n;
        b.p_normals = BundleAdjust::NormalMatrix(n, n);
        b.p_normals.clear();
        for (int i = 0; i < n; i++) b.p_normals(i, i) = d[i];
        b.p_Qs_SPECIALK.assign(slotCount, ublas::compressed_matrix<double>(Q));
        b.p_sigma0 = sigma0;
        b.p_radiansToMeters = radiansToMeters;
      }

      static void layout(BundleAdjust &b, int partials, int parameters) {
        b.p_numImagePartials = partials;
        b.p_imageParameters = parameters;
      }

      static void setErrorPropagation(BundleAdjust &b, bool on) { b.p_errorPropagation = on; }
      static void setRotafix(BundleAdjust &b, bool on) { b.p_rotafixMode = on; }
      static void setSigma0(BundleAdjust &b, double sigma0) { b.p_sigma0 = sigma0; }
      static void setIteration(BundleAdjust &b, int i) { b.p_iteration = i; }
      static void setObservations(BundleAdjust &b, int n) { b.p_observations = n; }
      static void setBasisColumns(BundleAdjust &b, int n) { b.p_basisColumns = n; }
      static void setLimit(BundleAdjust &b, double limit) { b.p_rejectionLimit = limit; }

      //! Gives the adjustment a least-squares solver, which it then owns.
      static void setLeastSquares(BundleAdjust &b, LeastSquares *solver) {
        delete b.p_leastSquares;
        b.p_leastSquares = solver;
      }

      static BundleAdjust::NormalMatrix &normals(BundleAdjust &b) { return b.p_normals; }
      static double inverseDiagonal(BundleAdjust &b, int j) { return b.p_normals(j, j); }
      static ublas::vector<double> &rhs(BundleAdjust &b) { return b.p_imageRhs; }
      static ublas::vector<double> &solution(BundleAdjust &b) { return b.p_imageSolution; }
      static SparseBlockMatrix &sparse(BundleAdjust &b) { return b.p_sparseNormals; }
      static cholmod_triplet *triplet(BundleAdjust &b) { return b.p_cholmod->triplet; }
      static LeastSquares &leastSquares(BundleAdjust &b) { return *b.p_leastSquares; }

      //! Applies correction c to point p, as the point of the adjustment's only slot.
      static void correct(BundleAdjust &b, ControlPoint *p, BundleAdjust::Vector3 const &c) {
        BundleAdjust::Vector3 zero;
        zero.clear();
        b.p_pointCorrections.assign(1, zero);
        b.correctPoint(p, c, 0);
      }
  };
}

#endif
