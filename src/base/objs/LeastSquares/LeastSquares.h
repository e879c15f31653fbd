#ifndef LeastSquares_h
#define LeastSquares_h

#include <memory>
#include <string>
#include <vector>

#include <gmm/gmm_matrix.h>

#include "BasisFunction.h"

namespace Orva {
  /**
   * Weighted least-squares fit of the coefficients of a basis function.
   *
   * Each known is a vector of variable values with an expected result and a
   * weight; the solution minimises the weighted sum of squared differences
   * between the basis function's value and the expected results, and is
   * written back into the basis. Three solutions are offered: a singular value
   * decomposition and a QR decomposition of the dense design matrix, and the
   * normal equations of a sparse design matrix (filled row by row as knowns
   * arrive) factored with SuperLU.
   *
   * The basis is owned by the caller and must outlive the solver.
   *
   * The sparse solution's report (sigma0, numbers of observations and
   * parameters, degrees of freedom) is kept as text (SparseReport()) and
   * written to standard error, so that it never mixes into a program's
   * output on standard output.
   */
  class LeastSquares {
    public:
      //! The solution methods.
      enum SolveMethod {
        SVD = 0,   //!< Singular value decomposition of the design matrix
        QRD = 1,   //!< QR decomposition of the design matrix
        SPARSE = 2 //!< Sparse normal equations factored with SuperLU
      };

      //! A row matrix of sorted sparse vectors of double.
      typedef gmm::row_matrix<gmm::rsvector<double> > SparseMatrix;

      LeastSquares(BasisFunction &basis, bool sparse, int sparseRows,
                   int sparseCols, bool parameterWeighting);
      ~LeastSquares();

      LeastSquares(const LeastSquares &) = delete;
      LeastSquares &operator=(const LeastSquares &) = delete;

      void AddKnown(const std::vector<double> &data, double result,
                    double weight);
      void Weight(int index, double weight);

      std::vector<double> GetInput(int row) const;
      double GetExpected(int row) const;
      int Rows() const;
      int KnownCount() const;

      int Solve(SolveMethod method);
      double Evaluate(const std::vector<double> &data);
      std::vector<double> Residuals() const;
      double Residual(int i) const;

      void Reset();
      bool SparseErrorPropagation();

      //! Sigma0 of the latest solution (0 before one).
      double Sigma0() const { return p_sigma0; }
      //! Degrees of freedom of the latest solution.
      int DegreesOfFreedom() const { return p_degreesOfFreedom; }
      //! The normal matrix (after error propagation, the covariance).
      const SparseMatrix &NormalMatrix() const { return p_normals; }
      void SetParameterWeights(const std::vector<double> &weights);
      //! The sum of every sparse solution so far (bundle form only; empty otherwise).
      std::vector<double> const &Corrections() const { return p_corrections; }
      //! Sets the number of constrained parameters.
      void SetConstrainedCount(int count) { p_constrainedCount = count; }

      //! The report text of the latest sparse solution ("" before one).
      std::string SparseReport() const { return p_sparseReport; }

    private:
      class SparseFactor;

      void SolveSVD();
      void SolveQRD();
      int SolveSparse();
      void FillSparseA(const std::vector<double> &data, double sqrtWeight);
      void ComputeDenseResiduals(double &sum);
      void denseSigma0(int degreesOfFreedom);

      std::vector<double> p_solution;        //!< Latest sparse solution
      std::vector<double> p_corrections;     //!< Sum of all sparse solutions
      std::vector<double> p_parameterWeights; //!< A-priori parameter weights

      SparseMatrix p_sparseA;                //!< Weighted design matrix
      SparseMatrix p_normals;                //!< Normal matrix A'A
      gmm::dense_matrix<double> p_rightHandSide; //!< A'b, columns x 1
      std::unique_ptr<SparseFactor> p_factor; //!< Factorization of the latest sparse solve

      bool p_parameterWeighting;             //!< Apply parameter weights
      bool p_sparse;                         //!< Built in sparse mode
      bool p_solved;                         //!< A solution is available

      int p_currentRow;                      //!< Row of the latest known, -1 for none
      int p_sparseRows;                      //!< Declared rows (observations)
      int p_sparseCols;                      //!< Declared columns (parameters)
      int p_constrainedCount;                //!< Constrained parameters
      int p_degreesOfFreedom;                //!< Of the latest solution

      double p_sigma0;                       //!< Of the latest solution

      std::vector<std::vector<double> > p_input; //!< Dense mode: variables of each known
      std::vector<double> p_expected;        //!< Expected result of each known
      std::vector<double> p_sqrtWeight;      //!< Square root of each known's weight
      std::vector<double> p_residuals;       //!< Fitted minus expected, after a solution

      BasisFunction &p_basis;                //!< The basis being fitted (not owned)

      std::string p_sparseReport;            //!< Report of the latest sparse solution
  };
}

#endif
