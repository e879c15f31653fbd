#include "PrincipalComponentAnalysis.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <tnt/tnt_array1d.h>
#include <tnt/tnt_array2d.h>
#include <tnt/tnt_array2d_utils.h>
#include <tnt/tnt_math_utils.h>
#include <jama/jama_eig.h>
// jama_lu.h pulls in all of TNT; its sparse matrix header does not compile with
// every compiler and is not used here.
#define TNT_SPARSE_MATRIX_CSR_H
#include <jama/jama_lu.h>

#include "iException.h"
#include "iString.h"
#include "MultivariateStatistics.h"
#include "SpecialPixel.h"

namespace Orva {
  /**
   * An analysis of n bands without a transform. One statistics object serves
   * each unordered pair of bands.
   */
  PrincipalComponentAnalysis::PrincipalComponentAnalysis(const int n) :
    p_hasTransform(false), p_dimensions(n) {
    if (n < 1) {
      std::string msg = "Invalid number of bands [" + iString(n) + "]";
      throw iException::Message(iException::ProgrammerError, msg,
                                "PrincipalComponentAnalysis", __LINE__);
    }
    p_statistics.assign(n * n, NULL);
    for (int i = 0; i < n; i++) {
      for (int j = 0; j <= i; j++) {
        MultivariateStatistics *stats = new MultivariateStatistics();
        p_statistics[i * n + j] = stats;
        p_statistics[j * n + i] = stats;
      }
    }
  }

  //! An analysis with a given square transform, whose inverse is computed now.
  PrincipalComponentAnalysis::PrincipalComponentAnalysis(TNT::Array2D<double> transform) :
    p_hasTransform(false), p_dimensions(0) {
    if (transform.dim1() != transform.dim2()) {
      std::string msg = "Illegal transform matrix";
      throw iException::Message(iException::ProgrammerError, msg,
                                "PrincipalComponentAnalysis", __LINE__);
    }
    TNT::Array2D<double> copy = transform.copy();
    p_inverse = inverseOf(copy);
    p_transform = copy;
    p_dimensions = transform.dim1();
    p_hasTransform = true;
  }

  PrincipalComponentAnalysis::~PrincipalComponentAnalysis() {
    int n = p_dimensions;
    for (int i = 0; i < n && !p_statistics.empty(); i++) {
      for (int j = 0; j <= i; j++) delete p_statistics[i * n + j];
    }
  }

  /**
   * Feeds count values of every band: band k's values are data[k*count] to
   * data[k*count + count - 1].
   */
  void PrincipalComponentAnalysis::AddData(const double *data, const unsigned int count) {
    if (p_hasTransform) {
      std::string msg = "Cannot add data to a PCA that has a defined transform matrix";
      throw iException::Message(iException::ProgrammerError, msg,
                                "PrincipalComponentAnalysis", __LINE__);
    }
    int n = p_dimensions;
    for (int i = 0; i < n; i++) {
      for (int j = 0; j <= i; j++) {
        p_statistics[i * n + j]->AddData(data + (size_t) i * count,
                                         data + (size_t) j * count, count);
      }
    }
  }

  /**
   * Derives the transform from the correlations gathered so far: the
   * eigenvectors of the correlation matrix, the largest eigenvalue's first.
   * An undefined correlation (Null, from a band with fewer than two valid
   * values or a constant band, or not a finite number, from infinite data)
   * is an error and leaves the analysis gathering: the eigenvalue
   * decomposition must only see numbers.
   */
  void PrincipalComponentAnalysis::ComputeTransform() {
    if (p_hasTransform) {
      std::string msg = "This PCA already has a computed transform";
      throw iException::Message(iException::ProgrammerError, msg,
                                "PrincipalComponentAnalysis", __LINE__);
    }

    int n = p_dimensions;
    TNT::Array2D<double> correlation(n, n);
    for (int i = 0; i < n; i++) {
      for (int j = 0; j < n; j++) {
        double r = p_statistics[i * n + j]->Correlation();
        if (IsSpecial(r) || !std::isfinite(r)) {
          std::string msg = "Cannot compute the transform: the correlation of bands [" +
                            iString(std::min(i, j) + 1) + "] and [" +
                            iString(std::max(i, j) + 1) + "] is undefined";
          throw iException::Message(iException::ProgrammerError, msg,
                                    "PrincipalComponentAnalysis", __LINE__);
        }
        correlation[i][j] = r;
      }
    }

    JAMA::Eigenvalue<double> eigen(correlation);
    TNT::Array2D<double> v;
    eigen.getV(v);

    TNT::Array2D<double> transform(n, n);
    for (int i = 0; i < n; i++) {
      for (int j = 0; j < n; j++) transform[i][j] = v[i][n - 1 - j];
    }

    p_inverse = inverseOf(transform);
    p_transform = transform;
    p_hasTransform = true;
  }

  //! The inverse of the transform from its LU decomposition.
  TNT::Array2D<double> PrincipalComponentAnalysis::inverseOf(const TNT::Array2D<double> &transform) {
    JAMA::LU<double> lu(transform);
    if (lu.det() == 0.0) {
      std::string msg = "Cannot take the inverse of the transform matrix";
      throw iException::Message(iException::ProgrammerError, msg,
                                "PrincipalComponentAnalysis", __LINE__);
    }
    int n = transform.dim1();
    TNT::Array2D<double> identity(n, n, 0.0);
    for (int i = 0; i < n; i++) identity[i][i] = 1.0;
    return lu.solve(identity);
  }

  //! Fails unless data is one row of one value per band.
  void PrincipalComponentAnalysis::checkRow(const TNT::Array2D<double> &data) const {
    if (data.dim1() != 1 || data.dim2() != p_dimensions) {
      std::string msg = "Transform input must be of dimension 1 x " + iString(p_dimensions);
      throw iException::Message(iException::ProgrammerError, msg,
                                "PrincipalComponentAnalysis", __LINE__);
    }
  }

  /**
   * The component values of a 1 x n row of band values: data x transform.
   * Empty before the transform is defined.
   */
  TNT::Array2D<double> PrincipalComponentAnalysis::Transform(TNT::Array2D<double> data) {
    checkRow(data);
    if (!p_hasTransform) return TNT::Array2D<double>();
    return TNT::matmult(data, p_transform);
  }

  /**
   * The band values of a 1 x n row of component values: data x inverse.
   * Empty before the transform is defined.
   */
  TNT::Array2D<double> PrincipalComponentAnalysis::Inverse(TNT::Array2D<double> data) {
    checkRow(data);
    if (!p_hasTransform) return TNT::Array2D<double>();
    return TNT::matmult(data, p_inverse);
  }
}
