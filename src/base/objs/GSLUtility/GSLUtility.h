#ifndef GSLUtility_h
#define GSLUtility_h

#include <cstddef>

#include <gsl/gsl_matrix.h>
#include <gsl/gsl_vector.h>
#include <tnt/tnt_array1d.h>
#include <tnt/tnt_array2d.h>

namespace Orva {
  namespace GSL {
    /**
     * The library's bridge to the GNU Scientific Library: a process-wide
     * object whose creation installs a GSL error handler, conversions between
     * TNT arrays and GSL vectors and matrices, allocation and release, and
     * status checks.
     *
     * GSL calls its error handler from inside its own C code, where a C++
     * exception must never pass. The handler therefore only records the error
     * for the calling thread; the recorded error is raised as an iException
     * from our own code after the GSL call has returned, by check() or
     * raisePendingError(). The members of this class that call GSL do so
     * themselves.
     */
    class GSLUtility {
      public:
        static GSLUtility *getInstance();
        static void handler(const char *reason, const char *file, int line,
                            int gsl_errno) noexcept;

        int check(int gslstatus, const char *src = __FILE__, int line = __LINE__) const;
        int pendingError() const;
        void raisePendingError() const;
        void clearPendingError() const;

        //! The number of rows of a GSL matrix.
        size_t Rows(const gsl_matrix *m) const { return m->size1; }
        //! The number of columns of a GSL matrix.
        size_t Columns(const gsl_matrix *m) const { return m->size2; }
        //! The number of elements of a GSL matrix.
        size_t size(const gsl_matrix *m) const { return Rows(m) * Columns(m); }
        //! The number of elements of a GSL vector.
        size_t size(const gsl_vector *v) const { return v->size; }
        //! The number of rows of a TNT array.
        size_t Rows(const TNT::Array2D<double> &m) const { return m.dim1(); }
        //! The number of columns of a TNT array.
        size_t Columns(const TNT::Array2D<double> &m) const { return m.dim2(); }

        TNT::Array2D<double> gslToGSL(const gsl_matrix *m) const;
        TNT::Array1D<double> gslToGSL(const gsl_vector *v) const;
        gsl_matrix *GSLTogsl(const TNT::Array2D<double> &nl, gsl_matrix *gsl = 0) const;
        gsl_vector *GSLTogsl(const TNT::Array1D<double> &nl, gsl_vector *gsl = 0) const;

        gsl_matrix *matrix(size_t n1, size_t n2, bool zero = false) const;
        gsl_vector *vector(size_t n, bool zero = false) const;
        gsl_matrix *identity(size_t n1, size_t n2) const;
        void setIdentity(gsl_matrix *m) const;
        void free(gsl_matrix *m) const;
        void free(gsl_vector *v) const;

      private:
        GSLUtility();
        ~GSLUtility() {}
        GSLUtility(const GSLUtility &) = delete;
        GSLUtility &operator=(const GSLUtility &) = delete;

        static GSLUtility *_instance; //!< The one instance, never released
    };
  }
}

#endif
