// Solving the reduced normal system: dense LDLᵀ without square roots, or CHOLMOD.
#include "BundleAdjust.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "Application.h"
#include "BundleAdjustCholmod.h"
#include "iException.h"
#include "iString.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"

namespace Orva {
  namespace {
    //! The latest problem CHOLMOD reported through its error handler.
    struct CholmodReport {
      bool set = false;
      int status = 0;
      std::string file;
      int line = 0;
      std::string message;
    };

    thread_local CholmodReport cholmodReport;

    void clearCholmodReport() {
      cholmodReport = CholmodReport();
    }

    /**
     * Raises what CHOLMOD reported during the call that just returned: the
     * report is logged as a group and becomes a MATH ERROR. A matrix that is
     * not positive definite is left to the caller, which names the column.
     */
    void raiseCholmodReport() {
      if (!cholmodReport.set || cholmodReport.status == CHOLMOD_NOT_POSDEF) return;
      CholmodReport report = cholmodReport;
      clearCholmodReport();
      std::string text = "SPARSE: " + report.message;
      PvlGroup group(text);
      group.AddKeyword(PvlKeyword("File", report.file));
      group.AddKeyword(PvlKeyword("Line_Number", iString(report.line)));
      group.AddKeyword(PvlKeyword("Status", iString(report.status)));
      Application::Log(group);
      text += ". (See print.prt for details)";
      throw iException::Message(iException::MathError, text, "BundleAdjust", __LINE__);
    }
  }

  void cholmod_error_handler(int nStatus, const char *file, int nLineNo, const char *message) {
    cholmodReport.set = true;
    cholmodReport.status = nStatus;
    cholmodReport.file = file ? file : "";
    cholmodReport.line = nLineNo;
    cholmodReport.message = message ? message : "";
  }

  bool BundleAdjust::solveSystem() {
    if (p_decompositionMethod == CHOLMOD) return solveSystem_CHOLMOD();
    return solveSystem_SPECIALK();
  }

  // ---------------------------------------------------------------------------
  // Dense

  bool BundleAdjust::solveSystem_SPECIALK() {
    if (!CholeskyUT_NOSQR()) return false;
    return CholeskyUT_NOSQR_BackSub(p_normals, p_imageSolution, p_imageRhs);
  }

  /**
   * Factors the normal matrix as Uᵀ D U in place (D on the diagonal, the
   * strict upper part of U above it) and reduces the right-hand side with
   * it; products with a zero factor are skipped.
   */
  bool BundleAdjust::CholeskyUT_NOSQR() {
    int n = (int) p_normals.size1();
    NormalMatrix &N = p_normals;
    NormalMatrix const &R = p_normals;
    ublas::vector<double> &r = p_imageRhs;

    for (int i = 0; i < n; i++) {
      double s = 0.0;
      for (int l = 0; l < i; l++) {
        double nli = R(l, i);
        if (nli != 0.0) s += nli * nli * R(l, l);
      }
      N(i, i) = R(i, i) - s;
      double d = R(i, i);
      if (std::fabs(d) < 1.0e-100) return false;
      double inverse = 1.0 / d;

      for (int j = i + 1; j < n; j++) {
        double t = 0.0;
        for (int l = 0; l < i; l++) {
          double nlj = R(l, j);
          if (nlj == 0.0) continue;
          double nli = R(l, i);
          if (nli != 0.0) t += nlj * nli * R(l, l);
        }
        N(i, j) = (R(i, j) - t) * inverse;
      }

      double t = 0.0;
      for (int l = 0; l < i; l++) {
        double nli = R(l, i);
        if (r(l) != 0.0 && nli != 0.0) t += r(l) * nli * R(l, l);
      }
      r(i) = (r(i) - t) * inverse;
    }
    return true;
  }

  //! Solves U s = rhs with the unit upper triangle stored in m.
  bool BundleAdjust::CholeskyUT_NOSQR_BackSub(NormalMatrix &m, ublas::vector<double> &s,
                                              ublas::vector<double> &rhs) {
    int n = (int) m.size1();
    if (n == 0) return true;
    NormalMatrix const &M = m;
    s.resize(n, true);
    s(n - 1) = rhs(n - 1);
    for (int i = n - 2; i >= 0; i--) {
      double sum = 0.0;
      for (int j = i + 1; j < n; j++) {
        double mij = M(i, j);
        if (mij != 0.0 && s(j) != 0.0) sum += mij * s(j);
      }
      s(i) = rhs(i) - sum;
    }
    return true;
  }

  //! Replaces the factored normal matrix by the upper triangle of the inverse of N.
  bool BundleAdjust::CholeskyUT_NOSQR_Inverse() {
    int n = (int) p_normals.size1();
    NormalMatrix F = p_normals;
    ublas::vector<double> e(n), s(n);

    for (int i = 0; i < n; i++) {
      e.clear();
      e(i) = 1.0;
      for (int j = 0; j < n; j++) {
        double t = 0.0;
        for (int l = 0; l < j; l++) {
          if (e(l) == 0.0) continue;
          double flj = F(l, j), fll = F(l, l);
          if (flj != 0.0 && fll != 0.0) t += fll * e(l) * flj;
        }
        e(j) = (e(j) - t) * (1.0 / F(j, j));
      }
      if (!CholeskyUT_NOSQR_BackSub(F, s, e)) return false;
      for (int j = 0; j <= i; j++) p_normals(j, i) = s(j);
    }
    return true;
  }

  // ---------------------------------------------------------------------------
  // CHOLMOD

  /**
   * Starts CHOLMOD with AMD as the one ordering and gives the block-sparse
   * matrix one block column per image parameter set. Starting again frees
   * what an earlier start made, so one object can solve more than once.
   */
  bool BundleAdjust::initializeCholMod() {
    if (p_imageParameters < 1) return false;
    if (p_cholmod->started) freeCholMod();
    p_sparseNormals.wipe();

    CholmodState &state = *p_cholmod;
    state.triplet = nullptr;
    clearCholmodReport();
    cholmod_start(&state.common);
    state.common.error_handler = cholmod_error_handler;
    state.common.nmethods = 1;
    state.common.method[0].ordering = CHOLMOD_AMD;
    state.started = true;

    p_sparseNormals.setNumberOfColumns(Observations());
    return true;
  }

  bool BundleAdjust::freeCholMod() {
    CholmodState &state = *p_cholmod;
    if (!state.started) return true;
    cholmod_free_triplet(&state.triplet, &state.common);
    cholmod_free_sparse(&state.normal, &state.common);
    cholmod_free_factor(&state.factor, &state.common);
    cholmod_finish(&state.common);
    state.started = false;
    clearCholmodReport();
    return true;
  }

  /**
   * Copies the block-sparse matrix into the triplet, in the lower triangle:
   * the upper triangle of each diagonal block transposed, and every
   * off-diagonal block as it is (CHOLMOD moves those to their transposed
   * place). The triplet is allocated in the first iteration; should the
   * block structure have grown since, it is allocated anew rather than
   * written past its end.
   */
  bool BundleAdjust::loadCholmodTriplet() {
    CholmodState &state = *p_cholmod;
    int p = p_numImagePartials;
    int n = p_imageParameters;
    std::size_t capacity = (std::size_t) p_sparseNormals.numberOfElements();
    if (!state.started) {
      std::printf("Triplet allocation failure");
      return false;
    }

    if (p_iteration == 1 || !state.triplet || state.triplet->nzmax < capacity) {
      cholmod_free_triplet(&state.triplet, &state.common);
      clearCholmodReport();
      state.triplet = cholmod_allocate_triplet(n, n, capacity, -1, CHOLMOD_REAL, &state.common);
      if (!state.triplet) {
        clearCholmodReport();
        std::printf("Triplet allocation failure");
        return false;
      }
      raiseCholmodReport();
    }
    state.triplet->nnz = 0;

    int *rows = static_cast<int *>(state.triplet->i);
    int *columns = static_cast<int *>(state.triplet->j);
    double *values = static_cast<double *>(state.triplet->x);
    std::size_t entry = 0;

    for (int c = 0; c < p_sparseNormals.size(); c++) {
      SparseBlockColumnMatrix *column = p_sparseNormals[c];
      if (!column) {
        std::printf("SparseBlockColumnMatrix retrieval failure at column %d", c);
        return false;
      }
      for (auto it = column->begin(); it != column->end(); ++it) {
        int r = it.key();
        SparseBlock *block = it.value();
        if (!block) {
          std::printf("matrix block retrieval failure at column %d, row %d", c, r);
          std::printf("Total # of block columns: %d", (int) p_sparseNormals.size());
          std::printf("Total # of blocks: %d", p_sparseNormals.numberOfBlocks());
          return false;
        }
        int k = (int) block->size1(), m = (int) block->size2();
        if (r == c) {
          for (int a = 0; a < k; a++) {
            for (int b = a; b < m; b++) {
              rows[entry] = p * c + b;
              columns[entry] = p * c + a;
              values[entry] = (*block)(a, b);
              entry++;
            }
          }
        }
        else {
          for (int a = 0; a < k; a++) {
            for (int b = 0; b < m; b++) {
              rows[entry] = p * r + a;
              columns[entry] = p * c + b;
              values[entry] = (*block)(a, b);
              entry++;
            }
          }
        }
      }
    }
    state.triplet->nnz = entry;
    return true;
  }

  /**
   * Converts, analyzes (AMD), factors and solves the block-sparse system.
   * An indefinite matrix is refused whichever factorization CHOLMOD chose.
   */
  bool BundleAdjust::solveSystem_CHOLMOD() {
    if (!loadCholmodTriplet()) {
      throw iException::Message(iException::ProgrammerError,
                                "CHOLMOD: Failed to load Triplet matrix", "BundleAdjust",
                                __LINE__);
    }
    CholmodState &state = *p_cholmod;
    cholmod_common *common = &state.common;

    struct SparseGuard {
      cholmod_sparse **matrix;
      cholmod_dense *b = nullptr, *x = nullptr;
      cholmod_common *common;
      ~SparseGuard() {
        cholmod_free_sparse(matrix, common);
        cholmod_free_dense(&b, common);
        cholmod_free_dense(&x, common);
      }
    } guard{&state.normal, nullptr, nullptr, common};

    clearCholmodReport();
    cholmod_free_sparse(&state.normal, common);
    state.normal = cholmod_triplet_to_sparse(state.triplet, state.triplet->nnz, common);
    raiseCholmodReport();

    cholmod_free_factor(&state.factor, common);
    state.factor = cholmod_analyze(state.normal, common);
    raiseCholmodReport();

    cholmod_factorize(state.normal, state.factor, common);
    std::size_t failedColumn = state.factor->n;
    if (common->status == CHOLMOD_NOT_POSDEF) {
      failedColumn = state.factor->minor;
    }
    else if (!state.factor->is_ll && !state.factor->is_super) {
      // LDLᵀ takes negative pivots without complaint: D must be positive.
      int const *start = static_cast<int const *>(state.factor->p);
      double const *x = static_cast<double const *>(state.factor->x);
      for (std::size_t j = 0; j < state.factor->n; j++) {
        if (!(x[start[j]] > 0.0)) {
          failedColumn = j;
          break;
        }
      }
    }
    if (failedColumn < state.factor->n) {
      clearCholmodReport();
      throw iException::Message(iException::UserError,
                                "matrix NOT positive-definite: failure at column " +
                                iString((int) failedColumn), "BundleAdjust", __LINE__);
    }
    raiseCholmodReport();

    guard.b = cholmod_zeros(state.normal->nrow, 1, state.normal->xtype, common);
    raiseCholmodReport();
    double *b = static_cast<double *>(guard.b->x);
    int n = p_imageParameters;
    for (int i = 0; i < n; i++) b[i] = p_imageRhs(i);

    guard.x = cholmod_solve(CHOLMOD_A, state.factor, guard.b, common);
    raiseCholmodReport();
    double const *x = static_cast<double const *>(guard.x->x);
    p_imageSolution.resize(n, true);
    for (int i = 0; i < n; i++) p_imageSolution(i) = x[i];
    return true;
  }

  /**
   * The upper triangle of the inverse of N from the factor, column by
   * column; false before CHOLMOD is started.
   */
  bool BundleAdjust::cholmod_Inverse() {
    CholmodState &state = *p_cholmod;
    if (!state.started) return false;
    int n = p_imageParameters;
    p_normals.resize(n, true);

    clearCholmodReport();
    cholmod_dense *b = cholmod_zeros(n, 1, CHOLMOD_REAL, &state.common);
    raiseCholmodReport();
    double *pb = static_cast<double *>(b->x);
    for (int i = 0; i < n; i++) {
      if (i > 0) pb[i - 1] = 0.0;
      pb[i] = 1.0;
      cholmod_dense *x = cholmod_solve(CHOLMOD_A, state.factor, b, &state.common);
      if (!x) {
        cholmod_free_dense(&b, &state.common);
        raiseCholmodReport();
        return false;
      }
      double const *px = static_cast<double const *>(x->x);
      for (int j = 0; j <= i; j++) p_normals(j, i) = px[j];
      cholmod_free_dense(&x, &state.common);
    }
    cholmod_free_dense(&b, &state.common);
    return true;
  }
}
