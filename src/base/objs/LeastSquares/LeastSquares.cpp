#include "LeastSquares.h"

#include <cmath>
#include <cstdio>
#include <iostream>

#include <gmm/gmm.h>
#include <tnt/tnt_array1d.h>
#include <tnt/tnt_array2d.h>
#include <tnt/tnt_array2d_utils.h>
#include <tnt/tnt_math_utils.h>
#include <jama/jama_qr.h>
#include <jama/jama_svd.h>

#include "iException.h"
#include "iString.h"
#include "Message.h"

// SuperLU last: its headers define short macros (TRUE, FALSE, EMPTY, ...).
#include <superlu/slu_ddefs.h>

namespace Orva {
  namespace {
    //! The square root of a known's weight; a weight of 1 stays exactly 1.
    double sqrtOf(double weight) {
      return (weight == 1.0) ? 1.0 : std::sqrt(weight);
    }

    //! Fails unless the weight is a finite number above 0.
    void checkWeight(double weight, int line) {
      if (!(weight > 0.0) || !std::isfinite(weight)) {
        std::string msg = "Invalid weight [" + iString(weight) +
                          "]: the weight of a known must be a finite number "
                          "greater than 0";
        throw iException::Message(iException::ProgrammerError, msg, "LeastSquares", line);
      }
    }

    //! The report line for one format and value.
    template <typename T>
    std::string reportLine(const char *format, T value) {
      char buffer[128];
      std::snprintf(buffer, sizeof(buffer), format, value);
      return std::string(buffer) + "\n";
    }
  }

  /**
   * The LU factorization of a square sparse matrix by SuperLU, with the
   * columns ordered by COLAMD, kept to solve several right-hand sides.
   */
  class LeastSquares::SparseFactor {
    public:
      SparseFactor() : m_size(0), m_factored(false) {}
      ~SparseFactor() { clear(); }

      SparseFactor(const SparseFactor &) = delete;
      SparseFactor &operator=(const SparseFactor &) = delete;

      /**
       * Factors the square matrix. Returns 0 on success, or SuperLU's info:
       * the 1-based column of an exactly zero pivot (the matrix is singular)
       * or, above the matrix size, a failed allocation.
       */
      int factor(const LeastSquares::SparseMatrix &m) {
        clear();
        int n = (int) gmm::mat_nrows(m);

        // Compressed columns from the rows; rows come in order, so the row
        // indices of every column are sorted.
        std::vector<int> columnStart(n + 1, 0);
        for (int r = 0; r < n; r++) {
          const gmm::rsvector<double> &row = m.row(r);
          for (auto it = row.begin(); it != row.end(); ++it) {
            columnStart[it->c + 1]++;
          }
        }
        for (int c = 0; c < n; c++) columnStart[c + 1] += columnStart[c];
        int nonZeros = columnStart[n];
        std::vector<double> values(std::max(nonZeros, 1));
        std::vector<int> rowIndexes(std::max(nonZeros, 1));
        std::vector<int> next(columnStart.begin(), columnStart.end() - 1);
        for (int r = 0; r < n; r++) {
          const gmm::rsvector<double> &row = m.row(r);
          for (auto it = row.begin(); it != row.end(); ++it) {
            int position = next[it->c]++;
            values[position] = it->e;
            rowIndexes[position] = r;
          }
        }

        SuperMatrix a, ac;
        dCreate_CompCol_Matrix(&a, n, n, nonZeros, values.data(), rowIndexes.data(),
                               columnStart.data(), SLU_NC, SLU_D, SLU_GE);

        superlu_options_t options;
        set_default_options(&options);
        options.ColPerm = COLAMD;

        m_permC.assign(n, 0);
        m_permR.assign(n, 0);
        std::vector<int> etree(n, 0);
        get_perm_c(COLAMD, &a, m_permC.data());
        sp_preorder(&options, &a, m_permC.data(), etree.data(), &ac);

        SuperLUStat_t stat;
        StatInit(&stat);
        GlobalLU_t glu;
        int info = 0;
        dgstrf(&options, &ac, sp_ienv(2), sp_ienv(1), etree.data(), NULL, 0,
               m_permC.data(), m_permR.data(), &m_l, &m_u, &glu, &stat, &info);
        StatFree(&stat);

        Destroy_CompCol_Permuted(&ac);
        Destroy_SuperMatrix_Store(&a);

        m_size = n;
        // With a zero pivot the factors exist but cannot be used to solve;
        // after a failed allocation they do not exist.
        m_allocated = (info >= 0 && info <= n);
        m_factored = (info == 0);
        return info;
      }

      //! Whether a usable factorization is held.
      bool factored() const { return m_factored; }

      //! Solves the factored system in place: x holds b on entry.
      void solve(std::vector<double> &x) {
        SuperMatrix b;
        dCreate_Dense_Matrix(&b, m_size, 1, x.data(), m_size, SLU_DN, SLU_D, SLU_GE);
        SuperLUStat_t stat;
        StatInit(&stat);
        int info = 0;
        dgstrs(NOTRANS, &m_l, &m_u, m_permC.data(), m_permR.data(), &b, &stat, &info);
        StatFree(&stat);
        Destroy_SuperMatrix_Store(&b);
      }

    private:
      void clear() {
        if (m_allocated) {
          Destroy_SuperNode_Matrix(&m_l);
          Destroy_CompCol_Matrix(&m_u);
        }
        m_allocated = false;
        m_factored = false;
      }

      SuperMatrix m_l, m_u;
      std::vector<int> m_permC, m_permR;
      int m_size;
      bool m_factored;
      bool m_allocated = false;
  };

  /**
   * A solver over the basis. A dense solver is built with sparse false, both
   * counts 0 and parameterWeighting false; a sparse one needs the numbers of
   * rows (knowns) and columns (parameters).
   */
  LeastSquares::LeastSquares(BasisFunction &basis, bool sparse, int sparseRows,
                             int sparseCols, bool parameterWeighting) :
    p_parameterWeighting(parameterWeighting), p_sparse(sparse), p_solved(false),
    p_currentRow(-1), p_sparseRows(0), p_sparseCols(0), p_constrainedCount(0),
    p_degreesOfFreedom(0), p_sigma0(0.0), p_basis(basis) {

    if (p_sparse) {
      if (sparseRows <= 0 || sparseCols <= 0) {
        std::string msg = "If solving using sparse matrices, you must enter"
                          " the number of rows/columns";
        throw iException::Message(iException::ProgrammerError, msg, "LeastSquares", __LINE__);
      }
      gmm::resize(p_sparseA, sparseRows, sparseCols);
      gmm::resize(p_normals, sparseCols, sparseCols);
      gmm::resize(p_rightHandSide, sparseCols, 1);
      p_solution.assign(sparseCols, 0.0);
      if (p_parameterWeighting) {
        p_corrections.assign(sparseCols, 0.0);
        p_parameterWeights.assign(sparseCols, 0.0);
      }
      p_sparseRows = sparseRows;
      p_sparseCols = sparseCols;
      p_factor.reset(new SparseFactor);
    }
  }

  LeastSquares::~LeastSquares() {
  }

  /**
   * Adds one known: the variables, the expected result and the weight (a
   * finite number above 0). In sparse mode the known fills the next row of
   * the design matrix.
   */
  void LeastSquares::AddKnown(const std::vector<double> &data, double result,
                              double weight) {
    if ((int) data.size() != p_basis.VariableCount()) {
      std::string msg = "Number of elements in data does not match basis [" +
                        p_basis.Name() + "] requirements";
      throw iException::Message(iException::ProgrammerError, msg, "LeastSquares", __LINE__);
    }
    checkWeight(weight, __LINE__);

    double sqrtWeight = sqrtOf(weight);
    if (p_sparse) {
      if (p_currentRow + 1 >= p_sparseRows) {
        std::string msg = "Unable to add a known: the sparse solver holds [" +
                          iString(p_sparseRows) + "] rows and all are filled";
        throw iException::Message(iException::ProgrammerError, msg, "LeastSquares", __LINE__);
      }
      FillSparseA(data, sqrtWeight);
    }
    else {
      p_input.push_back(data);
    }
    p_expected.push_back(result);
    p_sqrtWeight.push_back(sqrtWeight);
  }

  //! Writes the weighted expansion of data into the next design-matrix row.
  void LeastSquares::FillSparseA(const std::vector<double> &data, double sqrtWeight) {
    // Evaluate expands the variables and checks the number of terms.
    p_basis.Evaluate(data);
    int row = p_currentRow + 1;
    for (int i = 0; i < p_basis.CoefficientCount(); i++) {
      double value = p_basis.Term(i) * sqrtWeight;
      if (value != 0.0) p_sparseA(row, i) = value;
    }
    p_currentRow = row;
  }

  /**
   * Replaces the weight of known index (0-based). The stored value is the
   * square root of the new weight, as for AddKnown. A sparse design row keeps
   * the weight it was filled with; only the right-hand side and the residual
   * scaling of a sparse solution use the new value.
   */
  void LeastSquares::Weight(int index, double weight) {
    if (index < 0 || index >= (int) p_sqrtWeight.size()) {
      std::string msg = "Index out of bounds [Given = " + iString(index) + "]";
      throw iException::Message(iException::ProgrammerError, msg, "LeastSquares", __LINE__);
    }
    checkWeight(weight, __LINE__);
    p_sqrtWeight[index] = sqrtOf(weight);
  }

  //! The number of variable vectors held: the knowns in dense mode, 0 in sparse mode.
  int LeastSquares::Rows() const {
    return (int) p_input.size();
  }

  //! The number of knowns added, in either mode.
  int LeastSquares::KnownCount() const {
    return (int) p_expected.size();
  }

  //! The variables of known row (dense mode).
  std::vector<double> LeastSquares::GetInput(int row) const {
    if (row < 0 || row >= Rows()) {
      std::string msg = "Index out of bounds [Given = " + iString(row) + "]";
      throw iException::Message(iException::ProgrammerError, msg, "LeastSquares", __LINE__);
    }
    return p_input[row];
  }

  //! The expected result of known row (dense mode).
  double LeastSquares::GetExpected(int row) const {
    if (row < 0 || row >= Rows()) {
      std::string msg = "Index out of bounds [Given = " + iString(row) + "]";
      throw iException::Message(iException::ProgrammerError, msg, "LeastSquares", __LINE__);
    }
    return p_expected[row];
  }

  /**
   * Solves for the coefficients and writes them into the basis. Returns 0 on
   * success; a sparse solution returns the 1-based index of the first
   * parameter column without any entry instead, and then changes nothing.
   */
  int LeastSquares::Solve(SolveMethod method) {
    if (method != SVD && method != QRD && method != SPARSE) {
      std::string msg = "Unknown solution method [" + iString((int) method) + "]";
      throw iException::Message(iException::ProgrammerError, msg, "LeastSquares", __LINE__);
    }

    bool haveData = (method == SPARSE) ? (p_sparseRows != 0) : (Rows() != 0);
    if (!haveData) {
      p_solved = false;
      std::string msg = "No solution available because no input data was provided";
      throw iException::Message(iException::MathError, msg, "LeastSquares", __LINE__);
    }

    if (method == SPARSE) return SolveSparse();
    if (method == SVD) SolveSVD();
    else SolveQRD();
    return 0;
  }

  namespace {
    //! Fails unless every element is a finite number (SVD iterates forever otherwise, and QR
    //! gives coefficients that are not numbers).
    void checkFinite(const TNT::Array2D<double> &a, const TNT::Array2D<double> &b, int line) {
      for (int i = 0; i < a.dim1(); i++) {
        for (int j = 0; j < a.dim2(); j++) {
          if (!std::isfinite(a[i][j])) {
            std::string msg = "No solution available because the weighted knowns "
                              "hold values that are not finite numbers";
            throw iException::Message(iException::MathError, msg, "LeastSquares", line);
          }
        }
        if (!std::isfinite(b[i][0])) {
          std::string msg = "No solution available because the weighted knowns "
                            "hold values that are not finite numbers";
          throw iException::Message(iException::MathError, msg, "LeastSquares", line);
        }
      }
    }
  }

  /**
   * The dense weighted design matrix and right-hand side: row i is the
   * expansion of known i times its square-root weight.
   */
  static void denseSystem(BasisFunction &basis,
                          const std::vector<std::vector<double> > &input,
                          const std::vector<double> &expected,
                          const std::vector<double> &sqrtWeight,
                          TNT::Array2D<double> &a, TNT::Array2D<double> &b) {
    int m = (int) input.size();
    int n = basis.CoefficientCount();
    a = TNT::Array2D<double>(m, n, 0.0);
    b = TNT::Array2D<double>(m, 1, 0.0);
    for (int i = 0; i < m; i++) {
      // Evaluate expands the variables and checks the number of terms.
      basis.Evaluate(input[i]);
      for (int j = 0; j < n; j++) {
        a[i][j] = basis.Term(j) * sqrtWeight[i];
      }
      b[i][0] = expected[i] * sqrtWeight[i];
    }
  }

  /**
   * The residuals of the dense knowns against the basis just solved,
   * replacing any earlier ones, and the weighted sum of their squares.
   */
  void LeastSquares::ComputeDenseResiduals(double &sum) {
    std::vector<double> residuals;
    residuals.reserve(p_input.size());
    sum = 0.0;
    for (int j = 0; j < (int) p_input.size(); j++) {
      double residual = p_basis.Evaluate(p_input[j]) - p_expected[j];
      residuals.push_back(residual);
      sum += p_sqrtWeight[j] * p_sqrtWeight[j] * residual * residual;
    }
    p_residuals.swap(residuals);
  }

  //! The SVD solution: x = V S+ U' b, zero singular values dropped.
  void LeastSquares::SolveSVD() {
    int m = Rows();
    int n = p_basis.CoefficientCount();
    if (m < n) {
      std::string msg = "No solution available ... ";
      msg += "Not enough knowns or knowns are co-linear ... ";
      msg += "[Unknowns = " + iString(n) + "] ";
      msg += "[Knowns = " + iString(m) + "]";
      throw iException::Message(iException::MathError, msg, "LeastSquares", __LINE__);
    }

    TNT::Array2D<double> a, b;
    denseSystem(p_basis, p_input, p_expected, p_sqrtWeight, a, b);
    checkFinite(a, b, __LINE__);

    JAMA::SVD<double> svd(a);
    TNT::Array2D<double> u, v;
    TNT::Array1D<double> s;
    svd.getU(u);
    svd.getV(v);
    svd.getSingularValues(s);

    TNT::Array2D<double> sInverse(n, n, 0.0);
    for (int i = 0; i < n; i++) {
      if (s[i] != 0.0) sInverse[i][i] = 1.0 / s[i];
    }

    TNT::Array2D<double> uTranspose(u.dim2(), u.dim1());
    for (int i = 0; i < u.dim1(); i++) {
      for (int j = 0; j < u.dim2(); j++) {
        uTranspose[j][i] = u[i][j];
      }
    }

    TNT::Array2D<double> x = TNT::matmult(TNT::matmult(TNT::matmult(v, sInverse), uTranspose), b);

    std::vector<double> coefs(n);
    for (int i = 0; i < n; i++) coefs[i] = x[i][0];
    p_basis.SetCoefficients(coefs);

    denseSigma0(m - n);
  }

  /**
   * The residuals of a dense solution, sigma0 of their weighted squares over
   * the degrees of freedom (over 1 without any), and the solved state.
   */
  void LeastSquares::denseSigma0(int degreesOfFreedom) {
    double sum = 0.0;
    ComputeDenseResiduals(sum);
    p_degreesOfFreedom = degreesOfFreedom;
    p_sigma0 = (p_degreesOfFreedom > 0) ? std::sqrt(sum / p_degreesOfFreedom) : std::sqrt(sum);
    p_solved = true;
  }

  //! The QR solution (Householder reflections, then back substitution).
  void LeastSquares::SolveQRD() {
    int n = p_basis.CoefficientCount();
    TNT::Array2D<double> a, b;
    denseSystem(p_basis, p_input, p_expected, p_sqrtWeight, a, b);
    checkFinite(a, b, __LINE__);

    JAMA::QR<double> qr(a);
    if (!qr.isFullRank()) {
      std::string msg = "Not full rank";
      throw iException::Message(iException::MathError, msg, "LeastSquares", __LINE__);
    }

    TNT::Array2D<double> x = qr.solve(b);
    std::vector<double> coefs(n);
    for (int i = 0; i < n; i++) coefs[i] = x[i][0];
    p_basis.SetCoefficients(coefs);
    denseSigma0(Rows() - n);
  }

  /**
   * The sparse solution of the normal equations A'A x = A'b, with the
   * parameter weights when enabled. Returns 0, or the 1-based index of the
   * first parameter column without any entry.
   */
  int LeastSquares::SolveSparse() {
    SparseMatrix normals(p_sparseCols, p_sparseCols);
    gmm::mult(gmm::transposed(p_sparseA), p_sparseA, normals);

    // An empty column is reported before anything else is read: rows not
    // filled yet are empty, so the normal matrix is complete without them.
    std::vector<bool> used(p_sparseCols, false);
    for (int r = 0; r < p_sparseCols; r++) {
      const gmm::rsvector<double> &row = normals.row(r);
      for (auto it = row.begin(); it != row.end(); ++it) used[it->c] = true;
    }
    for (int c = 0; c < p_sparseCols; c++) {
      if (!used[c]) return c + 1;
    }

    if (KnownCount() != p_sparseRows) {
      std::string msg = "Unable to solve: the sparse solver holds [" + iString(p_sparseRows) +
                        "] rows but [" + iString(KnownCount()) + "] knowns were added";
      throw iException::Message(iException::ProgrammerError, msg, "LeastSquares", __LINE__);
    }
    if (p_parameterWeighting && (int) p_parameterWeights.size() != p_sparseCols) {
      std::string msg = "Number of parameter weights [" + iString((int) p_parameterWeights.size()) +
                        "] does not match the number of parameters [" + iString(p_sparseCols) + "]";
      throw iException::Message(iException::ProgrammerError, msg, "LeastSquares", __LINE__);
    }

    std::vector<double> p(p_sparseRows);
    for (int i = 0; i < p_sparseRows; i++) p[i] = p_sqrtWeight[i] * p_expected[i];
    std::vector<double> rhs(p_sparseCols, 0.0);
    gmm::mult(gmm::transposed(p_sparseA), p, rhs);

    if (p_parameterWeighting) {
      for (int j = 0; j < p_sparseCols; j++) {
        double w = p_parameterWeights[j];
        if (w > 0.0) {
          normals(j, j) = normals(j, j) + w;
          rhs[j] -= w * p_corrections[j];
        }
      }
    }

    gmm::copy(normals, p_normals);
    for (int j = 0; j < p_sparseCols; j++) p_rightHandSide(j, 0) = rhs[j];

    int info = p_factor->factor(p_normals);
    if (info != 0) {
      std::string msg = (info <= p_sparseCols) ?
          "Unable to solve the normal equations: the normal matrix is singular "
          "at column [" + iString(info) + "]" :
          std::string("Unable to solve the normal equations: out of memory");
      throw iException::Message(iException::MathError, msg, "LeastSquares", __LINE__);
    }

    std::vector<double> x = rhs;
    p_factor->solve(x);
    p_solution = x;

    p_basis.SetCoefficients(p_solution);
    if (p_parameterWeighting) {
      for (int j = 0; j < p_sparseCols; j++) p_corrections[j] += p_solution[j];
    }

    std::vector<double> residuals(p_sparseRows, 0.0);
    gmm::mult(p_sparseA, p_solution, residuals);
    double sum = 0.0;
    for (int i = 0; i < p_sparseRows; i++) {
      residuals[i] = residuals[i] / p_sqrtWeight[i] - p_expected[i];
      sum += p_sqrtWeight[i] * p_sqrtWeight[i] * residuals[i] * residuals[i];
    }
    p_residuals.swap(residuals);

    if (p_parameterWeighting) {
      for (int j = 0; j < p_sparseCols; j++) {
        double w = p_parameterWeights[j];
        if (w > 0.0) sum += w * p_corrections[j] * p_corrections[j];
      }
    }

    std::string report;
    p_degreesOfFreedom = p_sparseRows + p_constrainedCount - p_sparseCols;
    if (p_degreesOfFreedom <= 0) {
      report += reportLine("Observations: %d", p_sparseRows);
      report += reportLine("Constrained: %d", p_constrainedCount);
      report += reportLine("Parameters: %d", p_sparseCols);
      report += reportLine("DOF: %d", p_degreesOfFreedom);
      sum = 1.0;
    }
    else {
      sum = sum / p_degreesOfFreedom;
    }

    p_sigma0 = std::sqrt(sum);
    report += reportLine("Sigma0 = %20.10lf", p_sigma0);
    report += reportLine("Number of Observations = %d", p_sparseRows);
    report += reportLine("Number of Parameters = %d", p_sparseCols);
    report += reportLine("Number of Constrained Parameters = %d", p_constrainedCount);
    report += reportLine("DOF = %d", p_degreesOfFreedom);
    p_sparseReport = report;
    std::cerr << report << std::flush;

    p_solved = true;
    return 0;
  }

  //! The fitted basis function at data.
  double LeastSquares::Evaluate(const std::vector<double> &data) {
    if (!p_solved) {
      std::string msg = "Unable to evaluate until a solution has been computed";
      throw iException::Message(iException::ProgrammerError, msg, "LeastSquares", __LINE__);
    }
    return p_basis.Evaluate(data);
  }

  //! The residuals (fitted minus expected) of the latest solution.
  std::vector<double> LeastSquares::Residuals() const {
    if (!p_solved) {
      std::string msg = "Unable to return residuals until a solution has been computed";
      throw iException::Message(iException::ProgrammerError, msg, "LeastSquares", __LINE__);
    }
    return p_residuals;
  }

  //! Residual i (0-based) of the latest solution.
  double LeastSquares::Residual(int i) const {
    if (!p_solved) {
      std::string msg = "Unable to return residuals until a solution has been computed";
      throw iException::Message(iException::ProgrammerError, msg, "LeastSquares", __LINE__);
    }
    if (i < 0 || i >= (int) p_residuals.size()) {
      throw iException::Message(iException::ProgrammerError,
                                Message::ArraySubscriptNotInRange(i),
                                "LeastSquares", __LINE__);
    }
    return p_residuals[i];
  }

  /**
   * Forgets all knowns. The parameter weights, the accumulated corrections,
   * the latest sparse solution, the degrees of freedom and the constrained
   * count stay.
   */
  void LeastSquares::Reset() {
    if (p_sparse) {
      gmm::clear(p_sparseA);
      gmm::clear(p_normals);
      gmm::clear(p_rightHandSide);
      p_currentRow = -1;
    }
    else {
      std::vector<std::vector<double> >().swap(p_input);
    }
    p_sigma0 = 0.0;
    p_residuals.clear();
    p_expected.clear();
    p_sqrtWeight.clear();
    p_solved = false;
  }

  /**
   * Replaces the normal matrix by the covariance of the parameters, sigma0^2
   * times the inverse of the normal matrix, reusing the factorization of the
   * latest sparse solution. Needs a current sparse solution.
   */
  bool LeastSquares::SparseErrorPropagation() {
    if (!p_sparse || !p_solved || !p_factor || !p_factor->factored()) {
      std::string msg = "Unable to propagate errors until a sparse solution has been computed";
      throw iException::Message(iException::ProgrammerError, msg, "LeastSquares", __LINE__);
    }

    gmm::clear(p_rightHandSide);
    p_solution.assign(p_sparseCols, 0.0);

    std::vector<double> x(p_sparseCols);
    for (int i = 0; i < p_sparseCols; i++) {
      std::fill(x.begin(), x.end(), 0.0);
      x[i] = 1.0;
      p_factor->solve(x);
      gmm::rsvector<double> &row = p_normals.row(i);
      gmm::clear(row);
      for (int j = 0; j < p_sparseCols; j++) {
        if (x[j] != 0.0) row.w(j, x[j]);
      }
    }

    gmm::scale(p_normals, p_sigma0 * p_sigma0);
    return true;
  }

  /**
   * Replaces the a-priori parameter weights; with parameter weighting there
   * must be one per parameter.
   */
  void LeastSquares::SetParameterWeights(const std::vector<double> &weights) {
    if (p_parameterWeighting && (int) weights.size() != p_sparseCols) {
      std::string msg = "Number of parameter weights [" + iString((int) weights.size()) +
                        "] does not match the number of parameters [" + iString(p_sparseCols) + "]";
      throw iException::Message(iException::ProgrammerError, msg, "LeastSquares", __LINE__);
    }
    p_parameterWeights = weights;
  }
}
