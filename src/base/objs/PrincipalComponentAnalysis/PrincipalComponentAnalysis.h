#ifndef PrincipalComponentAnalysis_h
#define PrincipalComponentAnalysis_h

#include <vector>

#include <tnt/tnt_array2d.h>

namespace Orva {
  class MultivariateStatistics;

  /**
   * Principal components of several bands.
   *
   * Gathers paired statistics of every pair of bands from the data it is fed,
   * derives an orthogonal transform from the eigenvectors of the bands'
   * correlation matrix (largest eigenvalue first), and maps a row of band
   * values to component values (Transform) or back (Inverse). It can also be
   * built from a known transform matrix. The rows are multiplied as given: no
   * mean is subtracted and no scaling is applied.
   */
  class PrincipalComponentAnalysis {
    public:
      PrincipalComponentAnalysis(const int n);
      PrincipalComponentAnalysis(TNT::Array2D<double> transform);
      ~PrincipalComponentAnalysis();

      PrincipalComponentAnalysis(const PrincipalComponentAnalysis &) = delete;
      PrincipalComponentAnalysis &operator=(const PrincipalComponentAnalysis &) = delete;

      void AddData(const double *data, const unsigned int count);
      void ComputeTransform();

      TNT::Array2D<double> Transform(TNT::Array2D<double> data);
      TNT::Array2D<double> Inverse(TNT::Array2D<double> data);

      //! A copy of the transform (empty until it is defined).
      TNT::Array2D<double> TransformMatrix() const { return p_transform.copy(); }
      //! The number of bands.
      int Dimensions() const { return p_dimensions; }

    private:
      static TNT::Array2D<double> inverseOf(const TNT::Array2D<double> &transform);
      void checkRow(const TNT::Array2D<double> &data) const;

      bool p_hasTransform;                  //!< A transform is defined
      int p_dimensions;                     //!< Number of bands
      TNT::Array2D<double> p_transform;     //!< Column j: component j's band weights
      TNT::Array2D<double> p_inverse;       //!< Inverse of the transform
      std::vector<MultivariateStatistics *> p_statistics; //!< Entry i*n+j: bands i and j, shared by mirrored entries
  };
}

#endif
