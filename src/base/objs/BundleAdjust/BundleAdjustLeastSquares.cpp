// The least-squares iteration driver of the methods "OLDSPARSE", "SVD" and
// "QRD": every measure's observation equations over all unknowns, solved by
// the library's general least-squares solver.

#include "BundleAdjust.h"

#include <cmath>
#include <cstdio>
#include <sstream>
#include <vector>

#include "Application.h"
#include "BasisFunction.h"
#include "Camera.h"
#include "CameraGroundMap.h"
#include "ControlMeasure.h"
#include "ControlNet.h"
#include "ControlPoint.h"
#include "Distance.h"
#include "iException.h"
#include "iString.h"
#include "Latitude.h"
#include "LeastSquares.h"
#include "Longitude.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "SerialNumberList.h"
#include "SpicePosition.h"
#include "SpiceRotation.h"
#include "SurfacePoint.h"

namespace Orva {
  namespace {
    const double RAD2DEG = 57.29577951308232;

    double sumSquares(Statistics const &s) { return s.SumSquare(); }

    //! A coefficient of a polynomial, the list extended with zeros to reach it.
    double &coefficient(std::vector<double> &list, std::size_t k) {
      if (list.size() <= k) list.resize(k + 1, 0.0);
      return list[k];
    }
  }

  /**
   * Adjusts the network with the least-squares solver until sigma0 settles;
   * returns the largest measure residual. Throws when a solve fails or the
   * iteration limit is reached first.
   */
  double BundleAdjust::Solve() {
    setupPolynomials();
    ComputeImageParameterWeights();
    p_controlNet->ComputeApriori();

    p_iteration = -1;
    p_converged = false;
    double runStart = clockSeconds();

    p_basisColumns = BasisColumns();
    BasisFunction basis("Bundle", p_basisColumns, p_basisColumns);
    // The dense solvers take no column weights: the columns of held images
    // stay out of their knowns, so that the other parameters are solved with
    // the held ones fixed. The sparse solver holds them by their weights.
    p_solverColumns.clear();
    if (p_solutionMethod == "SVD" || p_solutionMethod == "QRD") {
      std::vector<bool> held = heldColumns();
      for (int k = 0; k < p_basisColumns; k++) {
        if (k >= (int) held.size() || !held[k]) p_solverColumns.push_back(k);
      }
      if ((int) p_solverColumns.size() == p_basisColumns) p_solverColumns.clear();
    }
    int solverColumns = p_solverColumns.empty() ? p_basisColumns : (int) p_solverColumns.size();
    BasisFunction freeBasis("Bundle", solverColumns, solverColumns);
    BasisFunction &solverBasis = p_solverColumns.empty() ? basis : freeBasis;

    delete p_leastSquares;
    p_leastSquares = nullptr;
    if (p_solutionMethod == "OLDSPARSE") {
      p_leastSquares = new LeastSquares(basis, true, 2 * p_controlNet->GetNumValidMeasures(),
                                        p_basisColumns, true);
      SetParameterWeights();
    }
    else {
      p_leastSquares = new LeastSquares(solverBasis, false, 0, 0, false);
    }

    p_xKnownRow.assign(p_basisColumns, 0.0);
    p_yKnownRow.assign(p_basisColumns, 0.0);
    p_sigma0 = 0.0;

    double sigmaXY = 0.0, sigmaHat = 0.0, sigmaX = 0.0, sigmaY = 0.0;
    double previous = 10.0;
    while (p_iteration < p_maximumIterations) {
      p_iteration++;
      p_controlNet->ComputeResiduals();
      p_maximumResidual = p_controlNet->GetMaximumResidual();
      double average = p_controlNet->AverageResidual();
      IterationSummary(average, sigmaXY, sigmaHat, sigmaX, sigmaY);

      p_statsX.Reset();
      p_statsY.Reset();
      p_statsResidualX.Reset();
      p_statsResidualY.Reset();
      p_statsResidualXY.Reset();

      double current = p_sigma0;
      if (std::fabs(previous - current) <= p_convergenceThreshold) {
        p_converged = true;
        p_totalElapsedTime = clockSeconds() - runStart;
        GetSparseParameterCorrections();
        if (p_errorPropagation) {
          double start = clockSeconds();
          // Only the sparse solver keeps a factorization to invert; the dense
          // methods have no covariance, and their reports show "N/A".
          if (p_solutionMethod == "OLDSPARSE" && p_leastSquares->SparseErrorPropagation()) {
            SetPostBundleSigmas();
          }
          p_errorPropagationElapsedTime = clockSeconds() - start;
        }
        ComputeBundleStatistics();
        Output();
        return p_maximumResidual;
      }

      if (p_iteration > 0) p_leastSquares->Reset();
      solveLeastSquares();
      if (!p_solverColumns.empty()) {
        // The held columns take no correction.
        std::vector<double> coefficients(p_basisColumns, 0.0);
        for (std::size_t k = 0; k < p_solverColumns.size(); k++) {
          coefficients[p_solverColumns[k]] = solverBasis.Coefficient((int) k);
        }
        basis.SetCoefficients(coefficients);
      }
      Update(basis);

      std::vector<double> residuals = p_leastSquares->Residuals();
      for (std::size_t i = 0; i < residuals.size(); i++) {
        double r = residuals[i];
        if (i % 2 == 0) p_statsResidualX.AddData(r);
        else p_statsResidualY.AddData(r);
        p_statsResidualXY.AddData(r);
      }

      int knowns = p_leastSquares->KnownCount();
      p_observations = knowns;
      p_unknownParameters = p_basisColumns;
      double half = (double) (p_observations / 2);
      p_rmsResidualX = std::sqrt(sumSquares(p_statsResidualX) / half);
      p_rmsResidualY = std::sqrt(sumSquares(p_statsResidualY) / half);
      p_rmsResidualXY = std::sqrt(sumSquares(p_statsResidualXY) / p_observations);
      std::printf("avg rxy: %20.10lf\nrms x: %20.10lf\nrms y: %20.10lf\nrms xy: %20.10lf\n",
                  p_statsResidualXY.Average(), p_rmsResidualX, p_rmsResidualY,
                  p_rmsResidualXY);

      double squares = sumSquares(p_statsX) + sumSquares(p_statsY);
      sigmaXY = std::sqrt(squares / knowns);
      p_degreesOfFreedom = p_leastSquares->DegreesOfFreedom();
      p_sigma0 = p_leastSquares->Sigma0();
      if (!p_solverColumns.empty()) {
        // The held columns of the dense methods count among the unknowns, as every
        // column of the basis does.
        double vtpv = p_sigma0 * p_sigma0 * (p_degreesOfFreedom > 0 ? p_degreesOfFreedom : 1);
        p_degreesOfFreedom -= p_basisColumns - solverColumns;
        p_sigma0 = std::sqrt(p_degreesOfFreedom > 0 ? vtpv / p_degreesOfFreedom : vtpv);
      }
      sigmaHat = p_observations == p_basisColumns
                     ? 0.0
                     : std::sqrt(squares / p_degreesOfFreedom);
      std::printf("Observations: %d   Unknowns: %d\n", p_observations, p_unknownParameters);
      std::printf("SigmaHat: %20.10lf   Sigma0: %20.10lf\n", sigmaHat, p_sigma0);
      std::fflush(stdout);

      sigmaX = p_statsX.TotalPixels() > 0
                   ? std::sqrt(sumSquares(p_statsX) / p_statsX.TotalPixels())
                   : 0.0;
      sigmaY = p_statsY.TotalPixels() > 0
                   ? std::sqrt(sumSquares(p_statsY) / p_statsY.TotalPixels())
                   : 0.0;

      if (p_iteration >= p_maximumIterations) break;
      previous = current;
    }

    throw iException::Message(iException::UserError,
                              "Did not converge to Sigma0 criteria [" +
                                  iString(p_convergenceThreshold, 14) + "] in less than [" +
                                  iString(p_maximumIterations) + "] iterations",
                              "BundleAdjust", __LINE__);
  }

  /**
   * One solve of the knowns by the method text; an empty column of the
   * sparse normal equations names an image or a point. Every failure gets
   * the iteration and the threshold on top of it.
   */
  void BundleAdjust::solveLeastSquares() {
    for (int j = 0; j < p_controlNet->GetNumPoints(); j++) AddPartials(j);
    try {
      if (p_solutionMethod == "SVD") {
        p_leastSquares->Solve(LeastSquares::SVD);
      }
      else if (p_solutionMethod == "QRD") {
        p_leastSquares->Solve(LeastSquares::QRD);
      }
      else {
        int zeroColumn = p_leastSquares->Solve(LeastSquares::SPARSE);
        if (zeroColumn != 0) {
          std::string what = zeroColumn <= Observations() * p_numImagePartials
                                 ? "indicates an image with no points.  Running the program, "
                                 : "indicates a point with no measures.  Running the program, ";
          throw iException::Message(iException::MathError,
                                    std::string("Solution matrix has a column of zeros which "
                                                "probably ") +
                                        what + "tieaudit, before netfit should catch these "
                                               "problems.",
                                    "BundleAdjust", __LINE__);
        }
      }
    }
    catch (iException &) {
      throw iException::Message(iException::MathError,
                      "Unable to solve in BundleAdjust, Iteration " + iString(p_iteration) +
                          " of " + iString(p_maximumIterations) + ", Sigma0 = " +
                          iString(p_convergenceThreshold, 14),
                      "BundleAdjust", __LINE__);
    }
  }

  //! Records the group of one least-squares iteration (and logs it with the print switch on).
  void BundleAdjust::IterationSummary(double avErr, double sigmaXY, double sigmaHat,
                                      double sigmaX, double sigmaY) {
    (void) sigmaHat;
    PvlGroup group("Iteration" + iString(p_iteration));
    group.AddKeyword(PvlKeyword("MaximumError", iString(p_maximumResidual, 14), "pixels"));
    group.AddKeyword(PvlKeyword("AverageError", iString(avErr, 14), "pixels"));
    group.AddKeyword(PvlKeyword("SigmaXY", iString(sigmaXY, 14), "mm"));
    group.AddKeyword(PvlKeyword("Sigma0", iString(p_sigma0, 14), "mm"));
    group.AddKeyword(PvlKeyword("SigmaX", iString(sigmaX, 14), "mm"));
    group.AddKeyword(PvlKeyword("SigmaY", iString(sigmaY, 14), "mm"));

    std::ostringstream text;
    text << group << std::endl;
    p_iterationSummary += QString::fromStdString(text.str());
    if (p_printSummary) Application::Log(group);
  }

  //! True when point j has columns of its own on this method.
  bool BundleAdjust::pointHasColumns(ControlPoint const *point) const {
    bool cholesky = p_solutionMethod == "SPECIALK" || p_solutionMethod == "SPARSE" ||
                    p_solutionMethod == "OLDSPARSE";
    return point->GetType() != ControlPoint::Fixed || cholesky;
  }

  /**
   * The two observation rows of every used measure of point j, over all
   * columns, with focal-plane residuals as the knowns.
   */
  void BundleAdjust::AddPartials(int nPointIndex) {
    ControlPoint *point = networkPoint(nPointIndex);
    if (point->IsIgnored()) return;
    // The derivatives depend on the point alone, so the ground map of the first
    // measure with a camera serves. A measure ignored when the images were set up
    // has none; a point without such a measure has no row to add.
    CameraGroundMap *firstMap = nullptr;
    for (int m = 0; m < point->GetNumMeasures() && !firstMap; m++) {
      Camera *camera = point->GetMeasure(m)->Camera();
      if (camera) firstMap = camera->GroundMap();
    }
    if (!firstMap) return;

    bool radius = p_solveRadius || p_solutionMethod == "OLDSPARSE";
    SurfacePoint const &surfacePoint = point->GetAdjustedSurfacePoint();
    std::vector<double> dLat =
        firstMap->PointPartial(surfacePoint, CameraGroundMap::WithRespectToLatitude);
    std::vector<double> dLon =
        firstMap->PointPartial(surfacePoint, CameraGroundMap::WithRespectToLongitude);
    std::vector<double> dRad;
    if (radius) dRad = firstMap->PointPartial(surfacePoint, CameraGroundMap::WithRespectToRadius);

    for (int m = 0; m < point->GetNumMeasures(); m++) {
      ControlMeasure *measure = point->GetMeasure(m);
      if (measure->IsIgnored()) continue;
      std::fill(p_xKnownRow.begin(), p_xKnownRow.end(), 0.0);
      std::fill(p_yKnownRow.begin(), p_yKnownRow.end(), 0.0);

      Camera *camera = measure->Camera();
      if (camera->GetCameraType() != 0 &&
          !camera->SetImage(measure->GetSample(), measure->GetLine())) {
        std::printf("\n***Call to Camera::SetImage failed - need to handle this***\n");
      }
      CameraGroundMap *groundMap = camera->GroundMap();
      double computedX, computedY;
      if (!groundMap->GetXY(surfacePoint, &computedX, &computedY)) {
        throw iException::Message(iException::UserError,
                                  "Unable to map apriori surface point for measure " +
                                      measure->GetCubeSerialNumber() + " on point " +
                                      point->GetId() + " into focal plane",
                                  "BundleAdjust", __LINE__);
      }

      int c = ImageIndex(p_serialNumberList->SerialNumberIndex(measure->GetCubeSerialNumber()));
      int positionCoefficients = (int) p_spacecraftPositionSolveType;
      for (int axis = 0; axis < 3 && positionCoefficients > 0; axis++) {
        for (int k = 0; k < positionCoefficients; k++, c++) {
          groundMap->GetdXYdPosition((SpicePosition::PartialType) axis, k, &p_xKnownRow[c],
                                     &p_yKnownRow[c]);
        }
      }
      if (p_cmatrixSolveType != CameraNone) {
        int angles = p_solveTwist ? 3 : 2;
        for (int angle = 0; angle < angles; angle++) {
          for (int k = 0; k < p_solvedCameraCoefficients; k++, c++) {
            groundMap->GetdXYdOrientation((SpiceRotation::PartialType) angle, k,
                                          &p_xKnownRow[c], &p_yKnownRow[c]);
          }
        }
      }

      if (pointHasColumns(point)) {
        c = PointIndex(nPointIndex);
        groundMap->GetdXYdPoint(dLat, &p_xKnownRow[c], &p_yKnownRow[c]);
        groundMap->GetdXYdPoint(dLon, &p_xKnownRow[c + 1], &p_yKnownRow[c + 1]);
        if (radius) groundMap->GetdXYdPoint(dRad, &p_xKnownRow[c + 2], &p_yKnownRow[c + 2]);
      }

      double dx = measure->GetFocalPlaneMeasuredX() - computedX;
      double dy = measure->GetFocalPlaneMeasuredY() - computedY;
      double sigma = 1.4 * camera->PixelPitch();
      double weight = 1.0 / (sigma * sigma);
      addKnown(p_xKnownRow, dx, weight);
      addKnown(p_yKnownRow, dy, weight);
      p_statsX.AddData(dx);
      p_statsY.AddData(dy);
    }
  }

  //! One observation row for the solver, over the columns it solves.
  void BundleAdjust::addKnown(std::vector<double> const &row, double value, double weight) {
    if (p_solverColumns.empty()) {
      p_leastSquares->AddKnown(row, value, weight);
      return;
    }
    std::vector<double> solved(p_solverColumns.size());
    for (std::size_t k = 0; k < p_solverColumns.size(); k++) solved[k] = row[p_solverColumns[k]];
    p_leastSquares->AddKnown(solved, value, weight);
  }

  /**
   * Adds the solved coefficients to the polynomials of every image that is
   * not held and to every point with columns. The dense methods keep no
   * accumulated solution, so their totals are kept here for the reports.
   */
  void BundleAdjust::Update(BasisFunction &basis) {
    bool accumulate = p_solutionMethod == "SVD" || p_solutionMethod == "QRD";
    if (accumulate) accumulateCorrections(basis);

    for (int i = 0; i < p_serialNumberList->Size(); i++) {
      if (p_heldImages > 0 && p_heldSerialNumberList &&
          p_heldSerialNumberList->HasSerialNumber(p_serialNumberList->SerialNumber(i))) {
        continue;
      }
      Camera *camera = p_controlNet->Camera(i);
      int c = ImageIndex(i);

      int k = (int) p_spacecraftPositionSolveType;
      if (p_spacecraftPositionSolveType != PositionNone) {
        std::vector<double> coefficients[3];
        SpicePosition *position = camera->instrumentPosition();
        position->GetPolynomial(coefficients[0], coefficients[1], coefficients[2]);
        for (std::vector<double> &axis : coefficients) {
          for (int t = 0; t < k; t++) coefficient(axis, t) += basis.Coefficient(c + t);
          c += k;
        }
        position->SetPolynomial(coefficients[0], coefficients[1], coefficients[2]);
      }

      if (p_cmatrixSolveType != CameraNone) {
        std::vector<double> angles[3];
        SpiceRotation *rotation = camera->instrumentRotation();
        rotation->GetPolynomial(angles[0], angles[1], angles[2]);
        int solved = p_solveTwist ? 3 : 2;
        for (int a = 0; a < solved; a++) {
          for (int t = 0; t < p_solvedCameraCoefficients; t++) {
            coefficient(angles[a], t) += basis.Coefficient(c++);
          }
        }
        rotation->SetPolynomial(angles[0], angles[1], angles[2]);
      }
    }

    bool radius = p_solveRadius || p_solutionMethod == "OLDSPARSE";
    for (int j = 0; j < p_controlNet->GetNumPoints(); j++) {
      ControlPoint *point = networkPoint(j);
      if (point->IsIgnored() || !pointHasColumns(point)) continue;
      SurfacePoint surfacePoint = point->GetAdjustedSurfacePoint();
      double latitude = surfacePoint.GetLatitude().GetAngle(Angle::Degrees);
      double longitude = surfacePoint.GetLongitude().GetAngle(Angle::Degrees);
      double r = surfacePoint.GetLocalRadius().GetMeters();

      int c = PointIndex(j);
      latitude += basis.Coefficient(c) * RAD2DEG;
      longitude += basis.Coefficient(c + 1) * RAD2DEG;
      foldOverPole(latitude, longitude);
      if (radius) r += basis.Coefficient(c + 2) * 1000.0;

      surfacePoint.SetSphericalCoordinates(Latitude(latitude, Angle::Degrees),
                                           Longitude(longitude, Angle::Degrees),
                                           Distance(r, Distance::Meters));
      point->SetAdjustedSurfacePoint(surfacePoint);
    }
  }

  /**
   * Adds one dense solve to the image and point correction totals: the
   * image columns by parameter, then two or three values per point slot.
   * The columns of held images stay at 0, as their polynomials do.
   */
  void BundleAdjust::accumulateCorrections(BasisFunction &basis) {
    int imageColumns = Observations() * p_numImagePartials;
    if ((int) p_imageCorrections.size() != imageColumns) {
      p_imageCorrections.resize(imageColumns, false);
      p_imageCorrections.clear();
    }
    std::vector<bool> held = heldColumns();
    for (int k = 0; k < imageColumns; k++) {
      if (!held[k]) p_imageCorrections(k) += basis.Coefficient(k);
    }

    int slotCount = p_controlNet->GetNumValidPoints();
    if ((int) p_pointCorrections.size() != slotCount) {
      Vector3 zero;
      zero.clear();
      p_pointCorrections.assign(slotCount, zero);
    }
    int slot = 0;
    for (int j = 0; j < p_controlNet->GetNumPoints(); j++) {
      ControlPoint *point = networkPoint(j);
      if (point->IsIgnored()) continue;
      if (pointHasColumns(point) && slot < slotCount) {
        int c = PointIndex(j);
        for (int k = 0; k < p_numPointPartials; k++) {
          p_pointCorrections[slot](k) += basis.Coefficient(c + k);
        }
      }
      slot++;
    }
  }
}
