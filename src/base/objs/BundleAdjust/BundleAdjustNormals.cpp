// Observation equations, residuals and the reduced normal equations (dense and block-sparse).
#include "BundleAdjust.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <utility>

#include "Camera.h"
#include "CameraGroundMap.h"
#include "ControlMeasure.h"
#include "ControlNet.h"
#include "ControlPoint.h"
#include "iException.h"
#include "ObservationNumberList.h"
#include "SerialNumberList.h"
#include "SpicePosition.h"
#include "SpiceRotation.h"
#include "SurfacePoint.h"

namespace Orva {
  namespace {
    //! The columns stored in row 0 of a row-compressed matrix, ascending.
    std::vector<int> storedColumns(ublas::compressed_matrix<double> const &S) {
      std::vector<int> columns;
      for (auto row = S.begin1(); row != S.end1(); ++row) {
        if (row.index1() != 0) break;
        for (auto it = row.begin(); it != row.end(); ++it) columns.push_back((int) it.index2());
        break;
      }
      return columns;
    }

    /**
     * The block under the key, made by the map's InsertMatrixBlock (rows x
     * columns, zero) when the key has no entry: one search for a block that
     * is there, as it is from the second iteration on.
     */
    template <class Blocks>
    SparseBlock *blockOf(Blocks &blocks, int key, int rows, int columns) {
      auto found = blocks.find(key);
      if (found == blocks.end()) {
        blocks.InsertMatrixBlock(key, rows, columns);
        found = blocks.find(key);
      }
      return found.value();
    }

    //! The block column of the normal matrix, or none outside it.
    SparseBlockColumnMatrix *normalsColumn(SparseBlockMatrix &normals, int column) {
      if (column < 0 || column >= normals.size()) return nullptr;
      return normals[column];
    }

    //! A 3 x 3 symmetric matrix as a dense one.
    ublas::matrix<double> dense3(BundleAdjust::PointMatrix const &m) {
      ublas::matrix<double> d(3, 3);
      for (int i = 0; i < 3; i++) {
        for (int k = 0; k < 3; k++) d(i, k) = m(i, k);
      }
      return d;
    }
  }

  // ---------------------------------------------------------------------------
  // Observation equations and residuals

  /**
   * The two weighted observation equations of one measure: partials of the
   * focal-plane x and y with respect to the image's parameters and the
   * point's latitude, longitude and radius, and measured minus computed.
   */
  bool BundleAdjust::ComputePartials_DC(ublas::matrix<double> &coeff_image,
                                        ublas::matrix<double> &coeff_point3D,
                                        ublas::vector<double> &coeff_RHS,
                                        const ControlMeasure &measure,
                                        const ControlPoint &point) {
    coeff_image.clear();
    coeff_point3D.clear();
    coeff_RHS.clear();

    Camera *camera = measure.Camera();
    // Cameras other than framing take the time of the measured line.
    if (camera->GetCameraType() != 0) camera->SetImage(measure.GetSample(), measure.GetLine());

    SurfacePoint const &surfacePoint = point.GetAdjustedSurfacePoint();
    CameraGroundMap *groundMap = camera->GroundMap();
    double computedX, computedY;
    if (!groundMap->GetXY(surfacePoint, &computedX, &computedY)) {
      throw iException::Message(iException::UserError,
                                "Unable to map apriori surface point for measure " +
                                measure.GetCubeSerialNumber() + " on point " + point.GetId() +
                                " into focal plane", "BundleAdjust", __LINE__);
    }

    std::vector<double> const *dPoint = pointPartials(surfacePoint);

    int c = 0;
    int positionCoefficients = (int) p_spacecraftPositionSolveType;
    for (int axis = 0; axis < 3 && positionCoefficients > 0; axis++) {
      for (int k = 0; k < positionCoefficients; k++, c++) {
        groundMap->GetdXYdPosition((SpicePosition::PartialType) axis, k, &coeff_image(0, c),
                                   &coeff_image(1, c));
      }
    }
    if (p_cmatrixSolveType != CameraNone) {
      int angles = p_solveTwist ? 3 : 2;
      for (int angle = 0; angle < angles; angle++) {
        for (int k = 0; k < p_solvedCameraCoefficients; k++, c++) {
          groundMap->GetdXYdOrientation((SpiceRotation::PartialType) angle, k,
                                        &coeff_image(0, c), &coeff_image(1, c));
        }
      }
    }

    for (int k = 0; k < 3; k++) {
      groundMap->GetdXYdPoint(dPoint[k], &coeff_point3D(0, k), &coeff_point3D(1, k));
    }

    double dx = measure.GetFocalPlaneMeasuredX() - computedX;
    double dy = measure.GetFocalPlaneMeasuredY() - computedY;
    coeff_RHS(0) = dx;
    coeff_RHS(1) = dy;

    double weight = 1.0 / (1.4 * camera->PixelPitch());
    coeff_image *= weight;
    coeff_point3D *= weight;
    coeff_RHS *= weight;

    p_statsX.AddData(dx);
    p_statsY.AddData(dy);
    return true;
  }

  /**
   * The derivatives of the point's body-fixed X, Y, Z with respect to its
   * latitude, longitude and radius, in that order, as PointPartial gives
   * them. They are made anew whenever the coordinates differ in any bit from
   * those of the last call.
   */
  std::vector<double> const *BundleAdjust::pointPartials(SurfacePoint const &surfacePoint) {
    PointPartials &memo = p_pointPartials;
    double meters[3] = {surfacePoint.GetX().GetMeters(), surfacePoint.GetY().GetMeters(),
                        surfacePoint.GetZ().GetMeters()};
    if (!memo.known || std::memcmp(meters, memo.meters, sizeof(meters)) != 0 ||
        !surfacePoint.Valid()) {
      memo.known = false;
      double lat = surfacePoint.GetLatitude().GetAngle(Angle::Radians);
      double lon = surfacePoint.GetLongitude().GetAngle(Angle::Radians);
      double r = surfacePoint.GetLocalRadius().GetKilometers();
      double partials[3][3];
      CameraGroundMap::PointPartials(lat, lon, r, partials);
      for (int k = 0; k < 3; k++) memo.d[k].assign(partials[k], partials[k] + 3);
      std::memcpy(memo.meters, meters, sizeof(meters));
      memo.known = surfacePoint.Valid();
    }
    return memo.d;
  }

  /**
   * Recomputes every measure's residual (focal-plane millimeters) from the
   * adjusted points; returns the weighted sum of squared residuals of the
   * used measures plus the weighted squared corrections of the constrained
   * point and image parameters.
   */
  double BundleAdjust::ComputeResiduals() {
    p_statsResidualX.Reset();
    p_statsResidualY.Reset();
    p_statsResidualXY.Reset();

    double vObservations = 0.0;
    for (int i = 0; i < p_controlNet->GetNumPoints(); i++) {
      ControlPoint *point = networkPoint(i);
      if (point->IsIgnored()) continue;
      point->ComputeResiduals_Millimeters();
      for (int j = 0; j < point->GetNumMeasures(); j++) {
        ControlMeasure *measure = networkMeasure(i, j);
        if (measure->IsIgnored()) continue;
        double pitch = measure->Camera()->PixelPitch();
        if (measure->IsRejected()) continue;
        double sampleResidual = measure->GetSampleResidual();
        double lineResidual = measure->GetLineResidual();
        p_statsResidualX.AddData(sampleResidual);
        p_statsResidualY.AddData(lineResidual);
        p_statsResidualXY.AddData(sampleResidual);
        p_statsResidualXY.AddData(lineResidual);
        double w = 1.0 / (1.4 * pitch);
        vObservations += w * w * sampleResidual * sampleResidual +
                         w * w * lineResidual * lineResidual;
      }
    }

    double vPoints = 0.0;
    int slot = 0;
    for (int i = 0; i < p_controlNet->GetNumPoints(); i++) {
      if (networkPoint(i)->IsIgnored()) continue;
      for (int c = 0; c < 3; c++) {
        double weight = p_pointWeights[slot](c);
        if (weight > 0.0) {
          double correction = p_pointCorrections[slot](c);
          vPoints += correction * correction * weight;
        }
      }
      slot++;
    }

    double vImages = 0.0;
    int n = p_numImagePartials;
    for (int l = 0; l < p_imageParameters && n > 0; l++) {
      double weight = p_imageParameterWeights[l % n];
      if (weight > 0.0) vImages += p_imageCorrections(l) * p_imageCorrections(l) * weight;
    }

    p_rmsResidualX = p_statsResidualX.Rms();
    p_rmsResidualY = p_statsResidualY.Rms();
    p_rmsResidualXY = p_statsResidualXY.Rms();
    return vObservations + vPoints + vImages;
  }

  // ---------------------------------------------------------------------------
  // Common steps of both builders

  bool BundleAdjust::formNormalEquations() {
    if (p_decompositionMethod == CHOLMOD) return formNormalEquations_CHOLMOD();
    return formNormalEquations_SPECIALK();
  }

  /**
   * The block index of a measure's image: its list index, or its
   * observation's ordinal. The measure is measure index of the network's
   * point pointIndex; a running solve has looked the measures' images up
   * once.
   */
  int BundleAdjust::imageBlockIndex(int pointIndex, int index, const ControlMeasure &measure) {
    if (pointIndex >= 0 && pointIndex < (int) p_solvePoints.size()) {
      int k = p_solveMeasureStart[pointIndex] + index;
      if (k < (int) p_solveMeasureImages.size() && p_solveMeasureImages[k] >= 0) {
        return p_solveMeasureImages[k];
      }
    }
    return imageBlockIndex(measure);
  }

  //! The block index of a measure's image: its list index, or its observation's ordinal.
  int BundleAdjust::imageBlockIndex(const ControlMeasure &measure) {
    int index = p_serialNumberList->SerialNumberIndex(measure.GetCubeSerialNumber());
    if (p_observationMode) index = p_observationNumberList->ObservationNumberMapIndex(index);
    return index;
  }

  /**
   * Adds the point's a-priori constraints to its normal block and right-hand
   * side, inverts the block and stores the inverse as the adjusted point's
   * covariance. A block that cannot be inverted is left as it is, with the
   * point's covariance unchanged; the caller then leaves the point out of the
   * reduced system.
   */
  bool BundleAdjust::constrainAndInvertPoint(PointMatrix &N22, ublas::vector<double> &n2,
                                             int slot, int pointIndex) {
    for (int c = 0; c < 3; c++) {
      double weight = p_pointWeights[slot](c);
      if (weight > 0.0) {
        N22(c, c) += weight;
        n2(c) += -weight * p_pointCorrections[slot](c);
        p_constrainedPointParameters++;
      }
    }

    if (!Invert_3x3(N22)) return false;

    ControlPoint *point = networkPoint(pointIndex);
    SurfacePoint surfacePoint = point->GetAdjustedSurfacePoint();
    surfacePoint.SetSphericalMatrix(N22);
    point->SetAdjustedSurfacePoint(surfacePoint);
    return true;
  }

  /**
   * Inverts a 3 x 3 symmetric matrix in place by cofactors; false, and the
   * matrix unchanged, when the determinant's magnitude is below 1e-100.
   */
  bool BundleAdjust::Invert_3x3(PointMatrix &m) {
    ublas::matrix<double> c = dense3(m);
    double det = (c(1, 1) * c(2, 2) - c(1, 2) * c(2, 1)) * c(0, 0) -
                 (c(1, 0) * c(2, 2) - c(1, 2) * c(2, 0)) * c(0, 1) +
                 (c(1, 0) * c(2, 1) - c(1, 1) * c(2, 0)) * c(0, 2);
    if (std::fabs(det) < 1.0e-100) return false;
    double d = 1.0 / det;
    m(0, 0) = (c(1, 1) * c(2, 2) - c(1, 2) * c(2, 1)) * d;
    m(0, 1) = (c(0, 2) * c(2, 1) - c(0, 1) * c(2, 2)) * d;
    m(0, 2) = (c(0, 1) * c(1, 2) - c(0, 2) * c(1, 1)) * d;
    m(1, 1) = (c(0, 0) * c(2, 2) - c(0, 2) * c(2, 0)) * d;
    m(1, 2) = (c(0, 2) * c(1, 0) - c(0, 0) * c(1, 2)) * d;
    m(2, 2) = (c(0, 0) * c(1, 1) - c(0, 1) * c(1, 0)) * d;
    return true;
  }

  /**
   * The point loop of both forms of the reduced normal equations. Each point
   * that is neither ignored nor rejected starts with its block, right-hand
   * side and coupling cleared (clearCoupling; before every point but the
   * first), takes the terms of each of its measures whose partials can be
   * computed (formMeasure, with the measure's image block) and then its
   * reduction (formPoint, with its slot among the points that are not
   * ignored and its index). A rejected point keeps its slot. used counts the
   * points reduced; true when the last measure's partials were computed.
   */
  bool BundleAdjust::formPointTerms(FormStorage &w, int &used,
                                    std::function<void()> const &clearCoupling,
                                    std::function<void(int image)> const &formMeasure,
                                    std::function<void(int slot, int j)> const &formPoint) {
    bool result = false;
    used = 0;
    forEachSolvedPoint([&](int j, ControlPoint &point, int slot) {
      if (j > 0) {
        w.N22.clear();
        w.n2.clear();
        clearCoupling();
      }
      for (int k = 0; k < point.GetNumMeasures(); k++) {
        ControlMeasure *measure = networkMeasure(j, k);
        if (measure->IsIgnored() || measure->IsRejected()) continue;
        int image = imageBlockIndex(j, k, *measure);
        result = ComputePartials_DC(w.coeff_image, w.coeff_point3D, w.coeff_RHS, *measure,
                                    point);
        if (result) {
          p_observations += 2;
          formMeasure(image);
        }
      }
      formPoint(slot, j);
      used++;
    });
    return result;
  }


  /**
   * Calls visit for each point of the network that is neither ignored nor
   * rejected, with its index and its slot: its place among the points that
   * are not ignored (a rejected point keeps its slot).
   */
  void BundleAdjust::forEachSolvedPoint(
      std::function<void(int index, ControlPoint &point, int slot)> const &visit) {
    int slot = 0;
    for (int i = 0; i < p_controlNet->GetNumPoints(); i++) {
      ControlPoint *point = networkPoint(i);
      if (point->IsIgnored()) continue;
      if (!point->IsRejected()) visit(i, *point, slot);
      slot++;
    }
  }

  // ---------------------------------------------------------------------------
  // Dense reduced normal equations

  bool BundleAdjust::formNormalEquations_SPECIALK() {
    FormStorage &w = p_specialKStorage;
    int n = p_numImagePartials, N = p_imageParameters;
    p_observations = 0;
    p_constrainedPointParameters = 0;

    w.coeff_image.resize(2, n, true);
    w.N12.resize(N, 3, false);
    w.N12.clear();
    ublas::compressed_vector<double> collector(N);
    p_imageRhs.resize(N, true);
    p_imageRhs.clear();
    w.coeff_point3D.resize(2, 3, false);
    w.coeff_point3D.clear();
    w.coeff_RHS.resize(2, false);
    w.coeff_RHS.clear();
    w.N22.resize(3, false);
    w.N22.clear();
    w.n2.resize(3, false);
    w.n2.clear();

    int used = 0;
    bool result = formPointTerms(
        w, used, [&w] { w.N12.clear(); },
        [&](int image) {
          formNormals1_SPECIALK(w.N22, w.N12, collector, w.n2, w.coeff_image, w.coeff_point3D,
                                w.coeff_RHS, image);
        },
        [&](int slot, int j) { formNormals2_SPECIALK(w.N22, w.N12, w.n2, p_imageRhs, slot, j); });

    formNormals3_SPECIALK(collector, p_imageRhs);
    p_unknownParameters = 3 * used + N;
    return result;
  }

  bool BundleAdjust::formNormals1_SPECIALK(PointMatrix &N22, ublas::matrix<double> &N12,
                                           ublas::compressed_vector<double> &n1,
                                           ublas::vector<double> &n2,
                                           ublas::matrix<double> &coeff_image,
                                           ublas::matrix<double> &coeff_point3D,
                                           ublas::vector<double> &coeff_RHS, int nImageIndex) {
    int n = p_numImagePartials;
    int start = nImageIndex * n;

    ublas::matrix<double> N11 = ublas::prod(ublas::trans(coeff_image), coeff_image);
    for (int i = 0; i < n; i++) {
      for (int k = i; k < n; k++) p_normals(start + i, start + k) += N11(i, k);
    }

    ublas::matrix<double> N12_Image = ublas::prod(ublas::trans(coeff_image), coeff_point3D);
    for (int i = 0; i < n; i++) {
      for (int c = 0; c < 3; c++) N12(start + i, c) += N12_Image(i, c);
    }

    ublas::vector<double> n1_image = ublas::prod(ublas::trans(coeff_image), coeff_RHS);
    for (int i = 0; i < n; i++) {
      if (n1_image(i) != 0.0) n1(start + i) += n1_image(i);
    }

    ublas::matrix<double> B = ublas::prod(ublas::trans(coeff_point3D), coeff_point3D);
    for (int i = 0; i < 3; i++) {
      for (int k = i; k < 3; k++) N22(i, k) += B(i, k);
    }
    n2 += ublas::prod(ublas::trans(coeff_point3D), coeff_RHS);
    return true;
  }

  /**
   * Eliminates one point: Q = N22⁻¹ N12ᵀ and NIC = N22⁻¹ n2 are kept for
   * the back-substitution, and the image system loses N12 Q and Qᵀ n2.
   */
  bool BundleAdjust::formNormals2_SPECIALK(PointMatrix &N22, ublas::matrix<double> &N12,
                                           ublas::vector<double> &n2, ublas::vector<double> &nj,
                                           int nPointIndex, int i) {
    int N = p_imageParameters;
    ublas::compressed_matrix<double> &Q = p_Qs_SPECIALK[nPointIndex];
    Q = ublas::compressed_matrix<double>(3, N);
    Vector3 &NIC = p_pointNICs[nPointIndex];
    NIC.clear();

    if (!constrainAndInvertPoint(N22, n2, nPointIndex, i)) return true;

    ublas::matrix<double> inverse = dense3(N22);
    for (int col = 0; col < N; col++) {
      if (N12(col, 0) == 0.0 && N12(col, 1) == 0.0 && N12(col, 2) == 0.0) continue;
      for (int r = 0; r < 3; r++) {
        double value = inverse(r, 0) * N12(col, 0) + inverse(r, 1) * N12(col, 1) +
                       inverse(r, 2) * N12(col, 2);
        // Every row keeps the same columns, so the products can take them from row 0.
        Q.insert_element(r, col, value);
      }
    }

    NIC = ublas::prod(inverse, n2);
    AmultAdd_CNZRows_SPECIALK(-1.0, N12, Q, p_normals);
    transA_NZ_multAdd_SPECIALK(-1.0, Q, n2, nj);
    return true;
  }

  /**
   * Image constraints on the diagonal and the collected image right-hand
   * side. The parameters of held images are held by the weight of a held
   * parameter, so that the others are solved with them fixed; they are
   * counted only by their a-priori weights, as every image's are.
   */
  bool BundleAdjust::formNormals3_SPECIALK(ublas::compressed_vector<double> &n1,
                                           ublas::vector<double> &nj) {
    p_constrainedImageParameters = 0;
    int n = p_numImagePartials;
    std::vector<bool> held = heldColumns();
    for (int l = 0; l < p_imageParameters && n > 0; l++) {
      double weight = p_imageParameterWeights[l % n];
      if (weight > 0.0) {
        p_normals(l, l) += weight;
        nj(l) -= weight * p_imageCorrections(l);
        p_constrainedImageParameters++;
      }
      if (held[l]) p_normals(l, l) += HeldWeight;
    }
    for (auto it = n1.begin(); it != n1.end(); ++it) nj(it.index()) += *it;
    return true;
  }

  void BundleAdjust::AmultAdd_CNZRows_SPECIALK(double alpha, ublas::matrix<double> &A,
                                               ublas::compressed_matrix<double> &B,
                                               NormalMatrix &C) {
    if (alpha == 0.0) return;
    std::vector<int> z = storedColumns(B);
    int t = (int) A.size2();
    std::size_t nz = z.size();
    // B's stored columns as a dense t x nz block.
    ublas::matrix<double> Bz(t, nz);
    for (int u = 0; u < t; u++) {
      for (std::size_t k = 0; k < nz; k++) Bz(u, k) = B(u, z[k]);
    }
    for (std::size_t i = 0; i < nz; i++) {
      for (std::size_t k = i; k < nz; k++) {
        double sum = 0.0;
        for (int u = 0; u < t; u++) sum += A(z[i], u) * Bz(u, k);
        C(z[i], z[k]) += alpha * sum;
      }
    }
  }

  void BundleAdjust::transA_NZ_multAdd_SPECIALK(double alpha,
                                                ublas::compressed_matrix<double> &A,
                                                ublas::vector<double> &B,
                                                ublas::vector<double> &C) {
    if (alpha == 0.0) return;
    std::vector<int> z = storedColumns(A);
    int t = (int) A.size1();
    for (int col : z) {
      double sum = 0.0;
      for (int u = 0; u < t; u++) sum += A(u, col) * B(u);
      C(col) += alpha * sum;
    }
  }

  void BundleAdjust::ANZmultAdd(ublas::compressed_matrix<double> &A, NormalMatrix &B,
                                ublas::matrix<double> &C, double alpha) {
    if (alpha == 0.0) return;
    std::vector<int> z = storedColumns(A);
    for (std::size_t i = 0; i < A.size1(); i++) {
      for (std::size_t j = 0; j < C.size2(); j++) {
        double sum = 0.0;
        for (int col : z) sum += A(i, col) * B(col, j);
        C(i, j) += alpha * sum;
      }
    }
  }

  void BundleAdjust::AmulttransBNZ(ublas::matrix<double> &A, ublas::compressed_matrix<double> &B,
                                   ublas::matrix<double> &C, double alpha) {
    if (alpha == 0.0) return;
    std::vector<int> z = storedColumns(B);
    for (std::size_t i = 0; i < A.size1(); i++) {
      for (std::size_t j = 0; j < C.size2(); j++) {
        double sum = 0.0;
        for (int col : z) sum += A(i, col) * B(j, col);
        C(i, j) += alpha * sum;
      }
    }
  }

  // ---------------------------------------------------------------------------
  // Block-sparse reduced normal equations

  bool BundleAdjust::formNormalEquations_CHOLMOD() {
    FormStorage &w = p_cholmodStorage;
    int n = p_numImagePartials, N = p_imageParameters;
    p_observations = 0;
    p_constrainedPointParameters = 0;

    w.coeff_image.resize(2, n, true);
    w.N12blocks.wipe();
    ublas::compressed_vector<double> collector(N);
    p_imageRhs.resize(N, true);
    p_imageRhs.clear();
    w.coeff_point3D.resize(2, 3, false);
    w.coeff_point3D.clear();
    w.coeff_RHS.resize(2, false);
    w.coeff_RHS.clear();
    w.N22.resize(3, false);
    w.N22.clear();
    w.n2.resize(3, false);
    w.n2.clear();

    std::cout << "\n" << std::endl;

    int used = 0;
    bool result = formPointTerms(
        w, used, [&w] { w.N12blocks.wipe(); },
        [&](int image) {
          formNormals1_CHOLMOD(w.N22, w.N12blocks, collector, w.n2, w.coeff_image,
                               w.coeff_point3D, w.coeff_RHS, image);
        },
        [&](int slot, int j) {
          formNormals2_CHOLMOD(w.N22, w.N12blocks, w.n2, p_imageRhs, slot, j);
        });

    formNormals3_CHOLMOD(collector, p_imageRhs);
    p_unknownParameters = 3 * used + N;
    return result;
  }

  /**
   * One measure's terms: AᵀA onto its image's diagonal block, AᵀB into the
   * point's coupling block of the image, Aᵀr into the collector, BᵀB and Bᵀr
   * onto the point's block and right-hand side. The products are summed in
   * place, each element from 0 in the order of the rows.
   */
  bool BundleAdjust::formNormals1_CHOLMOD(PointMatrix &N22, SparseBlockColumnMatrix &N12,
                                          ublas::compressed_vector<double> &n1,
                                          ublas::vector<double> &n2,
                                          ublas::matrix<double> &coeff_image,
                                          ublas::matrix<double> &coeff_point3D,
                                          ublas::vector<double> &coeff_RHS, int nImageIndex) {
    int n = p_numImagePartials;
    ublas::matrix<double> const &A = coeff_image;
    ublas::matrix<double> const &B = coeff_point3D;
    ublas::vector<double> const &r = coeff_RHS;

    // A's two rows and B's, row-major.
    double const *a0 = A.data().begin(), *a1 = a0 + A.size2();
    double const *b0 = B.data().begin(), *b1 = b0 + B.size2();

    SparseBlockColumnMatrix *column = normalsColumn(p_sparseNormals, nImageIndex);
    SparseBlock *diagonal = column ? blockOf(*column, nImageIndex, n, n) : nullptr;
    if (diagonal) {
      double *d = diagonal->data().begin();
      std::size_t width = diagonal->size2();
      for (int i = 0; i < n; i++) {
        for (int k = 0; k < n; k++) {
          double t = 0.0;
          t += a0[i] * a0[k];
          t += a1[i] * a1[k];
          d[i * width + k] += t;
        }
      }
    }

    SparseBlock &coupling = *blockOf(N12, nImageIndex, n, 3);
    double *k = coupling.data().begin();
    std::size_t width = coupling.size2();
    for (int i = 0; i < n; i++) {
      for (int c = 0; c < 3; c++) {
        double t = 0.0;
        t += a0[i] * b0[c];
        t += a1[i] * b1[c];
        k[i * width + c] += t;
      }
    }

    int start = nImageIndex * n;
    for (int i = 0; i < n; i++) {
      double t = 0.0;
      t += A(0, i) * r(0);
      t += A(1, i) * r(1);
      if (t != 0.0) n1(start + i) += t;
    }

    for (int i = 0; i < 3; i++) {
      for (int k = i; k < 3; k++) {
        double t = 0.0;
        t += B(0, i) * B(0, k);
        t += B(1, i) * B(1, k);
        N22(i, k) += t;
      }
    }
    for (int c = 0; c < 3; c++) {
      double t = 0.0;
      t += B(0, c) * r(0);
      t += B(1, c) * r(1);
      n2(c) += t;
    }
    return true;
  }

  bool BundleAdjust::formNormals2_CHOLMOD(PointMatrix &N22, SparseBlockColumnMatrix &N12,
                                          ublas::vector<double> &n2, ublas::vector<double> &nj,
                                          int nPointIndex, int i) {
    Vector3 &NIC = p_pointNICs[nPointIndex];
    NIC.clear();
    SparseBlockRowMatrix &Q = p_Qs_CHOLMOD[nPointIndex];
    Q.zeroBlocks();

    if (!constrainAndInvertPoint(N22, n2, nPointIndex, i)) return true;

    product_ATransB(N22, N12, Q);
    for (int r = 0; r < 3; r++) {
      double t = 0.0;
      for (int c = 0; c < 3; c++) t += N22(r, c) * n2(c);
      NIC(r) = t;
    }
    AmultAdd_CNZRows_CHOLMOD(-1.0, N12, Q);
    transA_NZ_multAdd_CHOLMOD(-1.0, Q, n2, nj);
    return true;
  }

  //! As formNormals3_SPECIALK, on the diagonal blocks of the block-sparse matrix.
  bool BundleAdjust::formNormals3_CHOLMOD(ublas::compressed_vector<double> &n1,
                                          ublas::vector<double> &nj) {
    p_constrainedImageParameters = 0;
    int n = p_numImagePartials;
    std::vector<bool> held = heldColumns();
    for (int j = 0; j < p_sparseNormals.size(); j++) {
      SparseBlock *diagonal = p_sparseNormals.getBlock(j, j);
      if (!diagonal) continue;
      for (int p = 0; p < n; p++) {
        int l = j * n + p;
        double weight = p_imageParameterWeights[p];
        if (weight > 0.0) {
          (*diagonal)(p, p) += weight;
          nj(l) -= weight * p_imageCorrections(l);
          p_constrainedImageParameters++;
        }
        if (l < (int) held.size() && held[l]) (*diagonal)(p, p) += HeldWeight;
      }
    }
    for (auto it = n1.begin(); it != n1.end(); ++it) nj(it.index()) += *it;
    return true;
  }

  //! Q_k = N22 N12_kᵀ for every image block k of N12.
  bool BundleAdjust::product_ATransB(PointMatrix &N22, SparseBlockColumnMatrix &N12,
                                     SparseBlockRowMatrix &Q) {
    double inverse[3][3];
    for (int r = 0; r < 3; r++) {
      for (int c = 0; c < 3; c++) inverse[r][c] = N22(r, c);
    }
    for (auto it = N12.begin(); it != N12.end(); ++it) {
      SparseBlock const *coupling = it.value();
      if (!coupling) continue;
      std::size_t m = coupling->size1();
      SparseBlock &q = *blockOf(Q, it.key(), 3, (int) m);
      if (q.size1() != 3 || q.size2() != m) q.resize(3, m, false);
      double const *k = coupling->data().begin();
      std::size_t width = coupling->size2();
      double *out = q.data().begin();
      for (int r = 0; r < 3; r++) {
        for (std::size_t i = 0; i < m; i++) {
          double t = 0.0;
          for (int c = 0; c < 3; c++) t += inverse[r][c] * k[i * width + c];
          out[r * m + i] = t;
        }
      }
    }
    return true;
  }

  //! Adds alpha N12 Q to the upper triangle of the block-sparse normal matrix.
  void BundleAdjust::AmultAdd_CNZRows_CHOLMOD(double alpha, SparseBlockColumnMatrix &A,
                                              SparseBlockRowMatrix &B) {
    if (alpha == 0.0) return;
    int n = p_numImagePartials;
    for (auto a = A.begin(); a != A.end(); ++a) {
      SparseBlock const *left = a.value();
      if (!left) continue;
      for (auto q = B.begin(); q != B.end(); ++q) {
        SparseBlock const *right = q.value();
        if (!right || q.key() < a.key()) continue;
        SparseBlockColumnMatrix *column = normalsColumn(p_sparseNormals, q.key());
        SparseBlock *block = column ? blockOf(*column, a.key(), n, n) : nullptr;
        if (!block) continue;
        std::size_t rows = left->size1(), inner = left->size2(), columns = right->size2();
        double const *l = left->data().begin(), *r = right->data().begin();
        double *out = block->data().begin();
        std::size_t width = block->size2();
        for (std::size_t i = 0; i < rows; i++) {
          for (std::size_t j = 0; j < columns; j++) {
            double t = 0.0;
            for (std::size_t k = 0; k < inner; k++) t += l[i * inner + k] * r[k * columns + j];
            out[i * width + j] += alpha * t;
          }
        }
      }
    }
  }

  //! C += alpha Aᵀ B over the image blocks of A.
  void BundleAdjust::transA_NZ_multAdd_CHOLMOD(double alpha, SparseBlockRowMatrix &A,
                                               ublas::vector<double> &B,
                                               ublas::vector<double> &C) {
    if (alpha == 0.0) return;
    int n = p_numImagePartials;
    for (auto q = A.begin(); q != A.end(); ++q) {
      SparseBlock const *block = q.value();
      if (!block) continue;
      std::size_t rows = block->size1();
      for (int i = 0; i < n; i++) {
        double t = 0.0;
        for (std::size_t r = 0; r < rows; r++) t += (*block)(r, i) * B(r);
        C(q.key() * n + i) += alpha * t;
      }
    }
  }

  //! v2 += alpha Q v1, v1 holding the parameters of every image.
  void BundleAdjust::product_AV(double alpha, Vector3 &v2, SparseBlockRowMatrix &Q,
                                ublas::vector<double> &v1) {
    int n = p_numImagePartials;
    for (auto q = Q.begin(); q != Q.end(); ++q) {
      SparseBlock const *block = q.value();
      if (!block) continue;
      int start = q.key() * n;
      for (std::size_t r = 0; r < block->size1(); r++) {
        double t = 0.0;
        for (int i = 0; i < n; i++) t += (*block)(r, i) * v1(start + i);
        v2(r) += alpha * t;
      }
    }
  }
}
