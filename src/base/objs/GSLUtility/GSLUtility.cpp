#include "GSLUtility.h"

#include <string>

#include <gsl/gsl_errno.h>

#include "iException.h"
#include "iString.h"

namespace Orva {
  namespace GSL {
    namespace {
      //! The first GSL error reported to the handler on this thread and not yet raised.
      struct PendingError {
        bool pending = false;
        int gslErrno = 0;
        std::string reason;
        std::string file;
        int line = 0;
      };

      thread_local PendingError t_pending;

      //! Adds the recorded error to the thread's error list and forgets it.
      void addPending() {
        PendingError error = t_pending;
        t_pending = PendingError();
        std::string msg = "GSLError (" + iString(error.gslErrno) + ") -> " + error.reason;
        iException::Message(iException::ProgrammerError, msg, error.file.c_str(), error.line);
      }
    }

    GSLUtility *GSLUtility::_instance = 0;

    //! The one instance, created (and the error handler installed) on first use.
    GSLUtility *GSLUtility::getInstance() {
      static GSLUtility *instance = (_instance = new GSLUtility());
      return instance;
    }

    GSLUtility::GSLUtility() {
      gsl_set_error_handler(&GSLUtility::handler);
    }

    /**
     * GSL's error handler: records the error for this thread, to be raised
     * by check() or raisePendingError() once GSL has returned. An error that
     * is already recorded is kept, since the first one is usually the cause.
     */
    void GSLUtility::handler(const char *reason, const char *file, int line,
                             int gsl_errno) noexcept {
      if (t_pending.pending) return;
      try {
        t_pending.reason = reason ? reason : "";
        t_pending.file = file ? file : "";
        t_pending.line = line;
        t_pending.gslErrno = gsl_errno;
        t_pending.pending = true;
      }
      catch (...) {
        // Out of memory: keep at least the error number.
        t_pending.pending = true;
        t_pending.gslErrno = gsl_errno;
      }
    }

    /**
     * Checks a GSL status: 0 is success and returns 0. Another status raises
     * "GSL error occured: " with GSL's text for it, located at src and line,
     * after the handler's record of the error when there is one. With status
     * 0, an error the handler recorded on this thread is raised.
     */
    int GSLUtility::check(int gslstatus, const char *src, int line) const {
      if (gslstatus != GSL_SUCCESS) {
        if (t_pending.pending) addPending();
        std::string msg = "GSL error occured: " + std::string(gsl_strerror(gslstatus));
        throw iException::Message(iException::ProgrammerError, msg, src, line);
      }
      raisePendingError();
      return 0;
    }

    //! The GSL error number recorded by the handler on this thread, 0 when none.
    int GSLUtility::pendingError() const {
      return t_pending.pending ? t_pending.gslErrno : 0;
    }

    //! Raises the error the handler recorded on this thread, if any.
    void GSLUtility::raisePendingError() const {
      if (!t_pending.pending) return;
      PendingError error = t_pending;
      t_pending = PendingError();
      std::string msg = "GSLError (" + iString(error.gslErrno) + ") -> " + error.reason;
      throw iException::Message(iException::ProgrammerError, msg, error.file.c_str(), error.line);
    }

    //! Forgets the error the handler recorded on this thread.
    void GSLUtility::clearPendingError() const {
      t_pending = PendingError();
    }

    //! A new TNT array with the elements of the GSL matrix.
    TNT::Array2D<double> GSLUtility::gslToGSL(const gsl_matrix *m) const {
      size_t nrows = Rows(m);
      size_t ncols = Columns(m);
      TNT::Array2D<double> nl((int) nrows, (int) ncols);
      for (size_t i = 0; i < nrows; i++) {
        for (size_t j = 0; j < ncols; j++) nl[i][j] = gsl_matrix_get(m, i, j);
      }
      raisePendingError();
      return nl;
    }

    //! A new TNT array with the elements of the GSL vector.
    TNT::Array1D<double> GSLUtility::gslToGSL(const gsl_vector *v) const {
      size_t n = size(v);
      TNT::Array1D<double> nl((int) n);
      for (size_t i = 0; i < n; i++) nl[i] = gsl_vector_get(v, i);
      raisePendingError();
      return nl;
    }

    /**
     * Copies a TNT array into a GSL matrix: a new one (owned by the caller)
     * when gsl is null, otherwise the given one, which must have the array's
     * dimensions.
     */
    gsl_matrix *GSLUtility::GSLTogsl(const TNT::Array2D<double> &nl, gsl_matrix *gsl) const {
      if (gsl == 0) {
        gsl = matrix(nl.dim1(), nl.dim2());
      }
      else if (Rows(nl) != Rows(gsl) || Columns(nl) != Columns(gsl)) {
        std::string msg = "Size of NL matrix (" + iString((long long) Rows(nl)) + "," +
                          iString((long long) Columns(nl)) + ") not same as GSL matrix (" +
                          iString((long long) Rows(gsl)) + "," +
                          iString((long long) Columns(gsl)) + ")";
        throw iException::Message(iException::ProgrammerError, msg, "GSLUtility", __LINE__);
      }

      for (int i = 0; i < nl.dim1(); i++) {
        for (int j = 0; j < nl.dim2(); j++) gsl_matrix_set(gsl, i, j, nl[i][j]);
      }
      raisePendingError();
      return gsl;
    }

    /**
     * Copies a TNT array into a GSL vector: a new one (owned by the caller)
     * when gsl is null, otherwise the given one, which must have the array's
     * size.
     */
    gsl_vector *GSLUtility::GSLTogsl(const TNT::Array1D<double> &nl, gsl_vector *gsl) const {
      if (gsl == 0) {
        gsl = vector(nl.dim1());
      }
      else if ((size_t) nl.dim1() != size(gsl)) {
        std::string msg = "Size of NL vector (" + iString(nl.dim1()) +
                          ") not same as GSL vector (" + iString((long long) size(gsl)) + ")";
        throw iException::Message(iException::ProgrammerError, msg, "GSLUtility", __LINE__);
      }

      for (int i = 0; i < nl.dim1(); i++) gsl_vector_set(gsl, i, nl[i]);
      raisePendingError();
      return gsl;
    }

    //! A new GSL matrix, all zeros when zero is set, otherwise not initialised.
    gsl_matrix *GSLUtility::matrix(size_t n1, size_t n2, bool zero) const {
      gsl_matrix *m = zero ? gsl_matrix_calloc(n1, n2) : gsl_matrix_alloc(n1, n2);
      if (t_pending.pending) {
        if (m) gsl_matrix_free(m);
        raisePendingError();
      }
      if (!m) {
        std::string msg = "Unable to allocate a GSL matrix of (" + iString((long long) n1) +
                          "," + iString((long long) n2) + ")";
        throw iException::Message(iException::ProgrammerError, msg, "GSLUtility", __LINE__);
      }
      return m;
    }

    //! A new GSL vector, all zeros when zero is set, otherwise not initialised.
    gsl_vector *GSLUtility::vector(size_t n, bool zero) const {
      gsl_vector *v = zero ? gsl_vector_calloc(n) : gsl_vector_alloc(n);
      if (t_pending.pending) {
        if (v) gsl_vector_free(v);
        raisePendingError();
      }
      if (!v) {
        std::string msg = "Unable to allocate a GSL vector of (" + iString((long long) n) + ")";
        throw iException::Message(iException::ProgrammerError, msg, "GSLUtility", __LINE__);
      }
      return v;
    }

    //! A new GSL matrix with ones on the diagonal and zeros elsewhere.
    gsl_matrix *GSLUtility::identity(size_t n1, size_t n2) const {
      gsl_matrix *m = matrix(n1, n2);
      gsl_matrix_set_identity(m);
      return m;
    }

    //! Sets the matrix to ones on the diagonal and zeros elsewhere.
    void GSLUtility::setIdentity(gsl_matrix *m) const {
      gsl_matrix_set_identity(m);
      raisePendingError();
    }

    //! Releases a GSL matrix.
    void GSLUtility::free(gsl_matrix *m) const {
      gsl_matrix_free(m);
    }

    //! Releases a GSL vector.
    void GSLUtility::free(gsl_vector *v) const {
      gsl_vector_free(v);
    }
  }
}
