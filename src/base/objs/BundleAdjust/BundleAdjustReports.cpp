// The report files of a bundle adjustment: "bundleout.txt" with or without
// adjusted sigmas, the images and points tables and the residuals table.

#include "BundleAdjust.h"
#include "BundleAdjustFormat.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "Camera.h"
#include "ControlMeasure.h"
#include "ControlNet.h"
#include "ControlPoint.h"
#include "Filename.h"
#include "iException.h"
#include "iTime.h"
#include "LeastSquares.h"
#include "SerialNumberList.h"
#include "SpicePosition.h"
#include "SpiceRotation.h"
#include "SurfacePoint.h"

namespace Orva {
  namespace {
    // Pointing angles, their corrections and their adjusted sigmas are held in radians and printed
    // in degrees, so they pass through RAD2DEG on the way out. DEG2RAD serves the other direction,
    // where a latitude read in degrees goes into std::cos.
    const double RAD2DEG = 57.29577951308232;
    const double DEG2RAD = 0.017453292519943295;

    /**
     * One line formatted into a string sized to its content: ids, file
     * names and descriptions are outside text of any length.
     */
    std::string format(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
    // Forwards the variable arguments to bundleReportVFormat. The result is kept in a local so
    // that va_end runs before the return. Since the arguments go through printf conventions, a
    // std::string has to be passed as c_str(); the format attribute on the declaration lets the
    // compiler check this.
    std::string format(const char *fmt, ...) {
      va_list args;
      va_start(args, fmt);
      std::string text = bundleReportVFormat(fmt, args);
      va_end(args);
      return text;
    }

    //! A table number: 17 significant digits in general notation.
    std::string number(double value) {
      // 17 significant digits are enough to read back the same double, at the price of visible
      // binary rounding: 0.1 is written as 0.10000000000000001.
      return format("%.17g", value);
    }

    // Returns string literals, so callers may hand the pointer straight to "%s" and own nothing.
    // The cast to int lets the default branch take a value outside the three named types.
    const char *pointStatus(ControlPoint const *point) {
      switch ((int) point->GetType()) {
        case ControlPoint::Fixed: return "FIXED";
        case ControlPoint::Constrained: return "CONSTRAINED";
        case ControlPoint::Free: return "FREE";
        default: return "UNKNOWN";
      }
    }

    //! The term of pointing coefficient k of n: c, bt, at2 for n = 3.
    std::string coefficientTerm(int n, int k) {
      // 96 is one below 'a' in ASCII, so the constant term gets the n-th letter and the highest
      // term gets 'a'. For n = 3, k = 0 gives 99, 'c'; k = 1 gives 98, "bt"; k = 2 gives 97,
      // "at2". k must stay below n, or the character falls before 'a'.
      std::string letter(1, (char) (96 + n - k));
      if (k == 0) return letter;
      if (k == 1) return letter + "t";
      return letter + "t" + std::to_string(k);
    }

    //! The position parameters of a solve type, as coordinate and coefficient.
    std::vector<std::pair<int, int> > positionParameters(int solveType) {
      std::vector<std::pair<int, int> > parameters;
      // Solve type 0 still yields one coefficient per axis, because the image table prints
      // constant X, Y and Z columns for an unsolved position. Type 2 yields (0,0), (0,1), (1,0),
      // (1,1), (2,0), (2,1). The callers advance the image parameter index in this same order, so
      // axis must remain the outer loop.
      int coefficients = solveType < 1 ? 1 : solveType;
      for (int c = 0; c < 3; c++) {
        for (int k = 0; k < coefficients; k++) parameters.push_back({c, k});
      }
      return parameters;
    }

    //! A point's entry of a per-slot list; zeros before the list was sized.
    BundleAdjust::Vector3 slotEntry(std::vector<BundleAdjust::Vector3> const &list, int slot) {
      // Only the upper end is checked. Callers count slots up from 0, so a negative slot does not
      // arise.
      if (slot < (int) list.size()) return list[slot];
      BundleAdjust::Vector3 zero(3);
      zero.clear();
      return zero;
    }

    /**
     * A point's adjusted latitude, longitude and radius sigmas (meters) as
     * cells of the given width, or "N/A" in each when the method gave none.
     */
    std::vector<std::string> pointSigmaCells(SurfacePoint const &point, std::size_t width,
                                             bool measured) {
      // Pads on the left and never cuts: at width 16 the text "12.34567890" gets 5 blanks, while a
      // longer text comes out whole and shifts the row. The comparison comes before the
      // subtraction because both sizes are unsigned and the difference would wrap around.
      auto cell = [width](std::string const &text) {
        return std::string(width > text.size() ? width - text.size() : 0, ' ') + text;
      };
      // Three cells are returned in this case too, so callers can index 0 to 2 without asking
      // whether sigmas exist.
      if (!measured) return std::vector<std::string>(3, cell("N/A"));
      return {cell(format("%.8lf", point.GetLatSigmaDistance().GetMeters())),
              cell(format("%.8lf", point.GetLonSigmaDistance().GetMeters())),
              cell(format("%.8lf", point.GetLocalRadiusSigma().GetMeters()))};
    }

    //! The diagonal of the least-squares solver's covariance, copied once per report.
    std::vector<double> covarianceDiagonal(LeastSquares *leastSquares) {
      std::vector<double> diagonal;
      // Without a solver the list stays empty. The index check in imageParameterSigma then fails
      // for every j, and the reports show "N/A".
      if (!leastSquares) return diagonal;
      LeastSquares::SparseMatrix const &V = leastSquares->NormalMatrix();
      // The smaller dimension bounds the loop, so V(i, i) is always inside the matrix.
      std::size_t n = std::min(gmm::mat_nrows(V), gmm::mat_ncols(V));
      diagonal.resize(n);
      for (std::size_t i = 0; i < n; i++) diagonal[i] = V(i, i);
      return diagonal;
    }
  }

  //! A report's file name: the fixed name, behind the output prefix and "_" when one is set.
  std::string BundleAdjust::reportFilename(std::string const &name) const {
    // With the prefix "run1", "bundleout.txt" becomes "run1_bundleout.txt". The underscore is
    // added here and is not expected in the prefix.
    if (p_outputFilePrefix.empty()) return name;
    return p_outputFilePrefix + "_" + name;
  }

  /**
   * Opens a report for writing, on a file beside the old report (opened is
   * its name) that closeReport renames over it, so a run stopped midway
   * leaves the old report whole; a report that cannot be opened is noted
   * for Output().
   */
  bool BundleAdjust::openReport(std::ofstream &fp, std::string const &name, std::string &opened) {
    // The name returned by OpenToReplace has to be kept by the caller and handed to closeReport,
    // which needs it to put the new file in place of the old one.
    opened = OpenToReplace(fp, name);
    if (fp.is_open()) return true;
    // The caller returns at once on false and does not reach closeReport, so a report that failed
    // to open is listed once.
    p_failedReports.push_back(name);
    return false;
  }

  //! Closes a written report into place; a report that could not be written is noted for Output().
  void BundleAdjust::closeReport(std::ofstream &fp, std::string const &name,
                                 std::string const &opened) {
    // The stream state is read before FinishReplacing works on the stream, so an earlier write
    // failure is remembered whatever that call does to the state. FinishReplacing also stands
    // first in the condition on purpose: behind "!written ||" it would be skipped after a failed
    // write, and the file would be left unfinished.
    bool written = fp.good();
    if (!FinishReplacing(fp, opened, name) || !written) p_failedReports.push_back(name);
  }

  /**
   * Whether the method keeps an inverse of its normal equations, from which
   * error propagation gives adjusted sigmas. The dense least-squares methods
   * keep none: their images and points have no adjusted sigmas.
   */
  bool BundleAdjust::keepsInverse() const {
    // Any method name other than these two counts as keeping an inverse, "OLDSPARSE" included, so
    // a new dense method would have to be added here.
    return p_solutionMethod != "SVD" && p_solutionMethod != "QRD";
  }

  /**
   * The adjusted sigma of image parameter j: from the copied covariance of
   * the sparse least-squares solver, or from N⁻¹ and sigma0 for the
   * Cholesky methods. False for the dense least-squares methods, which keep
   * no inverse.
   */
  bool BundleAdjust::imageParameterSigma(int j, std::vector<double> const &covariance,
                                         double &sigma) const {
    // The two sources are scaled differently. The copied covariance is used as it is, while the
    // diagonal of p_normals is multiplied by sigma0: an entry of 0.000004 with sigma0 = 1.5 gives
    // 0.002 * 1.5 = 0.003. The result is in the parameter's own unit, so callers convert angles to
    // degrees themselves.
    if (p_solutionMethod == "OLDSPARSE") {
      // An empty covariance ends here as well. sigma is left untouched on false, so callers may
      // read it only after true.
      if (j < 0 || j >= (int) covariance.size()) return false;
      sigma = std::sqrt(covariance[j]);
      return true;
    }
    if (!keepsInverse()) return false;
    // p_normals holds the inverse only once error propagation has run. The callers therefore ask
    // for a sigma only for a converged run with error propagation on.
    if (j < 0 || j >= (int) p_normals.size1()) return false;
    sigma = std::sqrt(p_normals(j, j)) * p_sigma0;
    return true;
  }

  /**
   * Writes the reports the output switches select. A report that could not
   * be written raises an I/O error once the other reports are written.
   */
  bool BundleAdjust::Output() {
    // Clears names left by an earlier call, which would otherwise raise an error for a report that
    // was written correctly this time.
    p_failedReports.clear();
    if (p_outputStandard) {
      // Adjusted sigmas need both a converged solution and error propagation. If either is
      // missing, the plain layout is written to the same file name.
      if (p_converged && p_errorPropagation) OutputWithErrorPropagation();
      else OutputNoErrorPropagation();
    }
    if (p_outputCsv) {
      OutputPointsCSV();
      OutputImagesCSV();
    }
    if (p_outputResiduals) OutputResiduals();

    if (!p_failedReports.empty()) {
      // The name is copied before the list is cleared, because front() refers to a string inside
      // the list. Only the first failed report is named in the error, even if several failed.
      std::string name = p_failedReports.front();
      p_failedReports.clear();
      throw iException::Message(iException::IoError, "Unable to write [" + name + "]",
                                "BundleAdjust", __LINE__);
    }
    return true;
  }

  bool BundleAdjust::OutputWithErrorPropagation() {
    return outputBundleReport(true);
  }

  bool BundleAdjust::OutputNoErrorPropagation() {
    return outputBundleReport(false);
  }

  //! "bundleout.txt": header, image exterior orientation and point sections.
  bool BundleAdjust::outputBundleReport(bool adjusted) {
    std::string name = reportFilename("bundleout.txt");
    std::ofstream fp;
    std::string opened;
    // False from this method means only that the file could not be opened. A failure while writing
    // shows up through closeReport and p_failedReports, and the return value is still true.
    if (!openReport(fp, name, opened)) return false;
    std::vector<double> covariance;
    // The copy is made before any image row is written and is passed down by reference. For the
    // other methods it stays empty, since imageParameterSigma reads p_normals for them.
    if (adjusted && p_solutionMethod == "OLDSPARSE") covariance = covarianceDiagonal(p_leastSquares);

    OutputHeader(fp);
    outputImageOrientation(fp, adjusted, covariance);
    outputPointSections(fp, adjusted);
    closeReport(fp, name, opened);
    return true;
  }

  bool BundleAdjust::OutputHeader(std::ofstream &fp) {
    // A stream that has already failed gets no header. Output errors later in this method are not
    // tested here; they remain in the stream state until closeReport reads them.
    if (!fp.good()) return false;

    if (p_rotafixMode) {
      fp << "NETFIT (ROTAFIX or PINMATCH): BUNDLE ADJUSTMENT\n=========================\n";
    }
    else {
      fp << "NETFIT: BUNDLE ADJUSTMENT\n=========================\n";
    }
    // Most header lines start with their newline instead of ending with one. A line added among
    // them has to do the same, or it will run into its neighbour. The labels are padded so that
    // the colons line up.
    fp << format("\n                       Run Time: %s", iTime::CurrentLocalTime().c_str());
    fp << format("\n               Network Filename: %s", p_networkFilename.c_str());
    fp << format("\n                     Network Id: %s",
                 p_controlNet->GetNetworkId().c_str());
    fp << format("\n            Network Description: %s",
                 p_controlNet->Description().c_str());
    fp << format("\n                         Target: %s", p_controlNet->GetTarget().c_str());
    fp << "\n\n                   Linear Units: kilometers";
    fp << "\n                  Angular Units: decimal degrees";

    fp << "\n\nINPUT: SOLVE OPTIONS\n====================\n";
    fp << (p_observationMode ? "\n                   OBSERVATIONS: ON"
                             : "\n                   OBSERVATIONS: OFF");
    fp << (p_solveRadius ? "\n                         RADIUS: ON"
                         : "\n                         RADIUS: OFF");
    fp << format("\n                  SOLUTION TYPE: %s", p_solutionMethod.c_str());
    fp << (p_errorPropagation ? "\n              ERROR PROPAGATION: ON"
                              : "\n              ERROR PROPAGATION: OFF");
    fp << (p_outlierRejection ? "\n              OUTLIER REJECTION: ON"
                              : "\n              OUTLIER REJECTION: OFF");
    fp << format("\n           REJECTION MULTIPLIER: %lf", p_rejectionMultiplier);

    fp << "\n\nINPUT: CONVERGENCE CRITERIA\n===========================\n";
    fp << format("\n                         SIGMA0: %e", p_convergenceThreshold);
    fp << format("\n             MAXIMUM ITERATIONS: %d", p_maximumIterations);

    fp << "\n\nINPUT: CAMERA POINTING OPTIONS\n==============================\n";
    // The polynomial degree is printed only when all coefficients are solved; the other choices
    // fix the number of terms by their name.
    switch (p_cmatrixSolveType) {
      case CameraNone: fp << "\n                       CAMSOLVE: NONE"; break;
      case CameraAngles: fp << "\n                       CAMSOLVE: ANGLES"; break;
      case CameraAnglesVelocity:
        fp << "\n                       CAMSOLVE: ANGLES, VELOCITIES";
        break;
      case CameraAnglesVelocityAcceleration:
        fp << "\n                       CAMSOLVE: ANGLES, VELOCITIES, ACCELERATIONS";
        break;
      case CameraAllCoefficients:
        fp << format("\n                       CAMSOLVE: ALL POLYNOMIAL COEFFICIENTS (%d)",
                     p_solveCameraDegree);
        break;
    }
    fp << (p_solveTwist ? "\n                          TWIST: ON"
                        : "\n                          TWIST: OFF");

    fp << "\n\nINPUT: SPACECRAFT OPTIONS\n=========================\n";
    switch (p_spacecraftPositionSolveType) {
      case PositionNone: fp << "\n                        SPSOLVE: NONE"; break;
      case Position: fp << "\n                        SPSOLVE: POSITION"; break;
      case PositionVelocity: fp << "\n                        SPSOLVE: POSITION, VELOCITIES"; break;
      case PositionVelocityAcceleration:
        fp << "\n                        SPSOLVE: POSITION, VELOCITIES, ACCELERATIONS";
        break;
    }

    fp << "\n\nINPUT: GLOBAL IMAGE PARAMETER UNCERTAINTIES\n"
          "===========================================\n";
    // One row of the uncertainty table. Value, label and unit sit together so that a single loop
    // can print either the number or "N/A" for all of them.
    struct SigmaLine {
      double value;
      bool set;
      const char *label, *unit;
    };
    // The list holds one sigma per pointing term and may be shorter than three. A missing entry is
    // turned into -1.0, the same mark as an unset value: with a single entry, the velocity and
    // acceleration lines print "N/A". A sigma of 0 counts as set and is printed.
    auto camera = [this](std::size_t k) {
      return k < p_globalCameraAnglesAprioriSigma.size() ? p_globalCameraAnglesAprioriSigma[k]
                                                         : -1.0;
    };
    SigmaLine lines[] = {
        {p_globalLatitudeAprioriSigma, true, "               POINT LATITUDE SIGMA", "meters"},
        {p_globalLongitudeAprioriSigma, true, "              POINT LONGITUDE SIGMA", "meters"},
        {p_globalRadiusAprioriSigma, true, "                 POINT RADIUS SIGMA", "meters"},
        {p_globalSpacecraftPositionAprioriSigma, true, "          SPACECRAFT POSITION SIGMA",
         "meters"},
        {p_globalSpacecraftVelocityAprioriSigma, true, "          SPACECRAFT VELOCITY SIGMA",
         "m/s"},
        {p_globalSpacecraftAccelerationAprioriSigma, true,
         "      SPACECRAFT ACCELERATION SIGMA", "m/s/s"},
        {camera(0), true, "                CAMERA ANGLES SIGMA", "dd"},
        {camera(1), true, "      CAMERA ANGULAR VELOCITY SIGMA", "dd/s"},
        {camera(2), true, "  CAMERA ANGULAR ACCELERATION SIGMA", "dd/s/s"}};
    for (SigmaLine const &line : lines) {
      // Only -1 means not set.
      if (line.value != -1.0) {
        fp << format("\n%s: %lf (%s)", line.label, line.value, line.unit);
      }
      else {
        fp << format("\n%s: N/A", line.label);
      }
    }

    fp << "\n\nNETFIT: RESULTS\n===============\n";
    int images = p_serialNumberList->Size();
    fp << format("\n                         Images: %6d", images);
    fp << format("\n                         Points: %6d", p_controlNet->GetNumValidPoints());
    // Each measure gives two observations, its sample and its line. With 1000 good and 20 rejected
    // observations this prints 510 measures.
    fp << format("\n                 Total Measures: %6d",
                 (p_observations + p_rejectedObservations) / 2);
    fp << format("\n             Total Observations: %6d",
                 p_observations + p_rejectedObservations);
    fp << format("\n              Good Observations: %6d", p_observations);
    fp << format("\n          Rejected Observations: %6d", p_rejectedObservations);
    // Constraint counts are listed only when there are any, although they always enter the degrees
    // of freedom below, where 0 has no effect.
    if (p_constrainedPointParameters > 0) {
      fp << format("\n   Constrained Point Parameters: %6d", p_constrainedPointParameters);
    }
    if (p_constrainedImageParameters > 0) {
      fp << format("\n   Constrained Image Parameters: %6d", p_constrainedImageParameters);
    }
    fp << format("\n                       Unknowns: %6d", p_unknownParameters);
    // Constraints count as additional observations, and rejected observations are left out: 1000
    // observations, 30 point and 12 image constraints against 300 unknowns give 742.
    fp << format("\n             Degrees of Freedom: %6d",
                 p_observations + p_constrainedPointParameters + p_constrainedImageParameters -
                     p_unknownParameters);
    fp << format("\n           Convergence Criteria: %6.3g", p_convergenceThreshold)
       << "(Sigma0)";
    fp << format("\n                     Iterations: %6d", p_iteration);
    // Depends on the iteration count alone, so the note also appears when the solution converged
    // on exactly the last permitted iteration.
    if (p_iteration >= p_maximumIterations) fp << "(Maximum reached)";
    fp << format("\n                         Sigma0: %30.20lf\n", p_sigma0);
    fp << format(" Error Propagation Elapsed Time: %6.4lf (seconds)\n",
                 p_errorPropagationElapsedTime);
    fp << format("             Total Elapsed Time: %6.4lf (seconds)\n", p_totalElapsedTime);

    fp << "\nIMAGE MEASURES SUMMARY\n==========================\n\n";
    for (int i = 0; i < images; i++) {
      std::string serial = p_serialNumberList->SerialNumber(i);
      int total = p_controlNet->GetNumberOfMeasuresInImage(serial);
      int rejected = p_controlNet->GetNumberOfNetfitRejectedMeasuresInImage(serial);
      double sample = imageRms(p_rmsImageSampleResiduals, i);
      double line = imageRms(p_rmsImageLineResiduals, i);
      double both = imageRms(p_rmsImageResiduals, i);
      std::string file = p_serialNumberList->Filename(i);
      // The asterisk marks images that lost measures: 120 measures with 5 rejected print as "115
      // of 120*". With none rejected both numbers are the total, and a blank takes the place of
      // the asterisk in the column.
      if (rejected == 0) {
        fp << format("%s   %5d of %5d %6.3lf %6.3lf %6.3lf\n", file.c_str(), total, total,
                     sample, line, both);
      }
      else {
        fp << format("%s   %5d of %5d* %6.3lf %6.3lf %6.3lf\n", file.c_str(), total - rejected,
                     total, sample, line, both);
      }
    }
    return true;
  }

  //! The RMS of an image's residual statistics; Null before the statistics were computed.
  double BundleAdjust::imageRms(std::vector<Statistics> const &statistics, int i) const {
    if (i < 0 || i >= (int) statistics.size()) return Statistics().Rms();
    return statistics[i].Rms();
  }

  //! The accumulated correction of image parameter j; 0 before the unknowns were sized.
  double BundleAdjust::imageCorrection(int j) const {
    // A zero correction makes the initial value equal to the final one in the tables, so rows can
    // be written before any solution exists.
    if (j < 0 || j >= (int) p_imageCorrections.size()) return 0.0;
    return p_imageCorrections(j);
  }

  //! The camera of image i when it has both a position and a rotation, else null.
  Camera *BundleAdjust::reportCamera(int i) {
    Camera *camera = p_controlNet->Camera(i);
    // The orientation table and the images table both call methods on the position and the
    // rotation without testing them again, so this check is what keeps null pointers out of those
    // loops.
    if (!camera || !camera->instrumentPosition() || !camera->instrumentRotation()) {
      return nullptr;
    }
    return camera;
  }

  // The cameras hold the final values. The initial value is recovered by subtracting the
  // accumulated correction, and j walks the image's parameters in the order position by axis, then
  // RA, DEC and, if solved, twist. A row for a solved parameter must advance j by one and a row
  // for a constant must not, or later rows would show the correction and sigma of another
  // parameter.
  void BundleAdjust::outputImageOrientation(std::ofstream &fp, bool adjusted,
                                            std::vector<double> const &covariance) {
    if (adjusted) fp << "\nIMAGE EXTERIOR ORIENTATION\n==========================\n";
    else fp << "\nIMAGE EXTERIOR ORIENTATION ***J2000***\n======================================\n";

    int n = p_solvedCameraCoefficients;
    // As a number the solve type is also the count of coefficients per axis: 0 for none, 1 for
    // position, 2 with velocity, 3 with acceleration.
    int positionType = (int) p_spacecraftPositionSolveType;
    static const char *axes[] = {"X", "Y", "Z"};
    static const char *velocity[] = {"", "v", "a"};

    // The last cell: the adjusted sigma (scaled) or N/A.
    auto finalCell = [&](int j, double scale) {
      // Left unset because it is read only after imageParameterSigma has returned true. Both
      // results are 18 characters wide, so "N/A" keeps the column aligned.
      double sigma;
      if (adjusted && imageParameterSigma(j, covariance, sigma)) {
        return format("%18.8lf", sigma * scale);
      }
      return format("%18s", "N/A");
    };

    for (int i = 0; i < p_serialNumberList->Size(); i++) {
      Camera *camera = reportCamera(i);
      if (!camera) continue;
      // The index is looked up afresh for each image, so skipping one without a usable camera does
      // not shift the parameters of those after it.
      int j = ImageIndex(i);

      std::vector<double> coefficients[3];
      // An unsolved position is stored as one-element lists, so the rows below read
      // coefficients[c][0] whether the value came from the centre coordinate or from a polynomial.
      if (p_spacecraftPositionSolveType == PositionNone) {
        std::vector<double> const &center = camera->instrumentPosition()->GetCenterCoordinate();
        for (int c = 0; c < 3; c++) coefficients[c] = {center[c]};
      }
      else {
        camera->instrumentPosition()->GetPolynomial(coefficients[0], coefficients[1],
                                                    coefficients[2]);
      }
      std::vector<double> angles[3];
      // Pointing is handled like position: the centre angles become one-element lists, and
      // angles[c][0] exists in either case.
      if (p_cmatrixSolveType == CameraNone) {
        std::vector<double> center = camera->instrumentRotation()->GetCenterAngles();
        for (int c = 0; c < 3; c++) angles[c] = {center[c]};
      }
      else {
        camera->instrumentRotation()->GetPolynomial(angles[0], angles[1], angles[2]);
      }

      fp << format("\nImage Full File Name: %s\n", p_serialNumberList->Filename(i).c_str());
      fp << format(adjusted ? "\nImage Serial Number: %s\n" : "\n Image Serial Number: %s\n",
                   p_serialNumberList->SerialNumber(i).c_str());
      fp << "\n    Image         Initial              Total               Final             "
            "Initial           Final\n"
            "Parameter         Value              Correction            Value             "
            "Accuracy          Accuracy\n";

      // An unsolved position has no parameters, so its correction is 0 and j does not move. The
      // two layouts differ in the initial accuracy, which is 0 in the adjusted one and "N/A" in
      // the other.
      if (positionType == 0) {
        for (int c = 0; c < 3; c++) {
          double value = coefficients[c][0];
          if (adjusted) {
            fp << format("%9s%17.8lf%21.8lf%20.8lf%18.8lf%18s\n", axes[c], value, 0.0, value,
                         0.0, "N/A");
          }
          else {
            fp << format("%9s%17.8lf%21.8lf%20.8lf%18s%18s\n", axes[c], value, 0.0, value,
                         "N/A", "N/A");
          }
        }
      }
      else {
        // Indexed by k, so the order has to be position, velocity, acceleration. k stays below
        // positionType, which is at most 3.
        double apriori[] = {p_globalSpacecraftPositionAprioriSigma,
                            p_globalSpacecraftVelocityAprioriSigma,
                            p_globalSpacecraftAccelerationAprioriSigma};
        for (std::pair<int, int> const &parameter : positionParameters(positionType)) {
          int c = parameter.first, k = parameter.second;
          // Coefficients are normally labelled X, Xv, Xa. Only the plain layout with accelerations
          // solved numbers them instead, as X0, X1, X2.
          std::string label = std::string(axes[c]) +
                              (positionType == 3 && !adjusted ? std::to_string(k) : velocity[k]);
          double value = coefficients[c][k];
          double d = imageCorrection(j);
          // With a final value of 1234.5 and a correction of 0.5 the row reads 1234.0, 0.5,
          // 1234.5. The initial accuracy is the global a priori sigma for this order of
          // coefficient, the same for all three axes.
          fp << format("%9s%17.8lf%21.8lf%20.8lf%18.8lf", label.c_str(), value - d, d, value,
                       apriori[k])
             << finalCell(j, 1.0) << "\n";
          j++;
        }
      }

      // With no pointing solved, all three angles are constants. The continue also passes over the
      // separate TWIST row at the end of the loop, which would print twist a second time.
      if (n == 0) {
        static const char *labels[] = {"RA", "DEC", "TWIST"};
        for (int c = 0; c < 3; c++) {
          double value = angles[c][0] * RAD2DEG;
          fp << format("%9s%17.8lf%21.8lf%20.8lf%18.8lf%18s\n", labels[c], value, 0.0, value,
                       0.0, "N/A");
        }
        continue;
      }

      // The angle name appears only on its first term and blanks stand in for it below. Four
      // characters plus "(", a three-character term and ")" make 9, the same width as the "%9s"
      // labels of the position rows.
      static const char *prefixes[] = {" RA ", "DEC ", "TWI "};
      int solvedAngles = p_solveTwist ? 3 : 2;
      for (int c = 0; c < solvedAngles; c++) {
        for (int k = 0; k < n; k++) {
          // A polynomial may hold fewer than n coefficients. The missing ones are reported as 0,
          // and j still advances because the solution has a parameter for them.
          double coefficient = k < (int) angles[c].size() ? angles[c][k] : 0.0;
          double d = imageCorrection(j);
          // An order of term without a global sigma prints as -1.00000000 in the accuracy column.
          // The value is not multiplied by RAD2DEG, since these sigmas are already in degrees.
          double apriori = k < (int) p_globalCameraAnglesAprioriSigma.size()
                               ? p_globalCameraAnglesAprioriSigma[k]
                               : -1.0;
          fp << format("%s(%3s)%17.8lf%21.8lf%20.8lf%18.8lf", k == 0 ? prefixes[c] : "    ",
                       coefficientTerm(n, k).c_str(), (coefficient - d) * RAD2DEG, d * RAD2DEG,
                       coefficient * RAD2DEG, apriori)
             << finalCell(j, RAD2DEG) << "\n";
          j++;
        }
      }
      // Twist was held fixed while RA and DEC were solved. Its constant term is shown with zero
      // correction, and no parameter index is used up for it.
      if (!p_solveTwist) {
        double value = angles[2][0] * RAD2DEG;
        fp << format("    TWIST%17.8lf%21.8lf%20.8lf%18.8lf%18s\n", value, 0.0, value, 0.0,
                     "N/A");
      }
    }
  }

  // Goes over the points twice, first for one summary line each and then for the detailed blocks.
  // Both passes leave out ignored points but keep rejected ones. The plain layout reports "N/A"
  // where the adjusted one has sigmas.
  void BundleAdjust::outputPointSections(std::ofstream &fp, bool adjusted) {
    // The adjusted layout; without an inverse every point sigma is "N/A".
    bool sigmas = adjusted && keepsInverse();
    if (adjusted) {
      fp << "\n\n\nPOINTS UNCERTAINTY SUMMARY\n==========================\n\n";
      // The identifiers are references to the strings of the adjustment itself, which outlive this
      // local table, so building it copies no text.
      struct Summary {
        const char *coordinate;
        double rms, minimum, maximum;
        std::string const &minimumId, &maximumId;
      } const summaries[] = {
          {"Latitude", p_rmsSigmaLatitude, p_minSigmaLatitude, p_maxSigmaLatitude,
           p_minSigmaLatitudePointId, p_maxSigmaLatitudePointId},
          {"Longitude", p_rmsSigmaLongitude, p_minSigmaLongitude, p_maxSigmaLongitude,
           p_minSigmaLongitudePointId, p_maxSigmaLongitudePointId},
          {"Radius", p_rmsSigmaRadius, p_minSigmaRadius, p_maxSigmaRadius,
           p_minSigmaRadiusPointId, p_maxSigmaRadiusPointId}};
      for (Summary const &s : summaries) {
        // Comparing addresses recognises the first row, so that a blank line falls between groups
        // and not before them. This works only because s is a reference into the array; a copy
        // would have its own address and the test would hold for every row.
        if (&s != &summaries[0]) fp << "\n";
        // Right-aligns the label to 22 characters: "RMS Sigma Longitude(m)" fills it exactly, and
        // the latitude label gets one blank in front.
        auto label = [&s](const char *statistic) {
          std::string text = std::string(statistic) + " Sigma " + s.coordinate + "(m)";
          return format("%22s", text.c_str());
        };
        if (sigmas) {
          fp << label("RMS") << format("%20.8lf\n", s.rms);
          fp << label("MIN") << format("%20.8lf at %s\n", s.minimum, s.minimumId.c_str());
          fp << label("MAX") << format("%20.8lf at %s\n", s.maximum, s.maximumId.c_str());
        }
        else {
          for (const char *statistic : {"RMS", "MIN", "MAX"}) {
            fp << label(statistic) << format("%20s\n", "N/A");
          }
        }
      }
      // "%103s" with an empty argument prints 103 blanks, which puts the "Sigma" captions above
      // the last three columns.
      fp << format("\n\nPOINTS SUMMARY\n==============\n%103sSigma          Sigma              "
                   "Sigma\n           Label         Status     Rays    RMS        Latitude       "
                   "Longitude          Radius        Latitude       Longitude          Radius\n",
                   "");
    }
    else {
      fp << "\n\n\n";
      fp << format("\nPOINTS SUMMARY\n==============\n%99sSigma           Sigma           "
                   "Sigma\n           Label      Status     Rays   RMS        Latitude       "
                   "Longitude          Radius        Latitude        Longitude       Radius\n",
                   "");
    }

    int points = p_controlNet->GetNumPoints();
    for (int i = 0; i < points; i++) {
      ControlPoint const *point = networkPoint(i);
      if (point->IsIgnored()) continue;
      SurfacePoint const &surfacePoint = point->GetAdjustedSurfacePoint();
      int measures = point->GetNumMeasures();
      // Rays are the measures still in use: 8 measures of which 2 are rejected read "6 of 8".
      int rays = measures - point->GetNumberOfRejectedMeasures();
      double latitude = surfacePoint.GetLatitude().GetAngle(Angle::Degrees);
      double longitude = surfacePoint.GetLongitude().GetAngle(Angle::Degrees);
      double radius = surfacePoint.GetLocalRadius().GetMeters() * 0.001;
      if (adjusted) {
        // The cells come padded to 16 characters, hence the plain "%s" for them in the row format.
        std::vector<std::string> cells = pointSigmaCells(surfacePoint, 16, sigmas);
        fp << format("%16s%15s%5d of %d%6.2lf%16.8lf%16.8lf%16.8lf%s%s%s\n",
                     point->GetId().c_str(), pointStatus(point), rays, measures,
                     point->GetResidualRms(), latitude, longitude, radius, cells[0].c_str(),
                     cells[1].c_str(), cells[2].c_str());
      }
      else {
        fp << format("%16s%12s%4d of %d%6.2lf%16.8lf%16.8lf%16.8lf%11s%16s%16s\n",
                     point->GetId().c_str(), pointStatus(point), rays, measures,
                     point->GetResidualRms(), latitude, longitude, radius, "N/A", "N/A", "N/A");
      }
    }

    fp << "\n\nPOINTS DETAIL\n=============\n\n";
    // The correction and sigma lists have entries only for points that are not ignored, so m is
    // counted separately from i. If point 1 of points 0, 1 and 2 is ignored, point 2 uses slot 1.
    // Rejected points do hold a slot, and m must move past them.
    int m = 0;
    for (int i = 0; i < points; i++) {
      ControlPoint const *point = networkPoint(i);
      if (point->IsIgnored()) continue;
      Vector3 c = slotEntry(p_pointCorrections, m);
      Vector3 a = slotEntry(p_pointAprioriSigmas, m);
      m++;
      SurfacePoint const &surfacePoint = point->GetAdjustedSurfacePoint();
      int measures = point->GetNumMeasures();
      int rays = measures - point->GetNumberOfRejectedMeasures();
      double lat = surfacePoint.GetLatitude().GetAngle(Angle::Degrees);
      double lon = surfacePoint.GetLongitude().GetAngle(Angle::Degrees);
      double r = surfacePoint.GetLocalRadius().GetMeters();
      // Turns an angle in radians into a distance on the surface. If it were 1737400, a latitude
      // correction of 0.000001 radians would be 1.7374 meters.
      double R = p_radiansToMeters;

      fp << format(" Label: %s\nStatus: %s\n  Rays: %d of %d\n", point->GetId().c_str(),
                   pointStatus(point), rays, measures);
      fp << "\n     Point         Initial               Total               Total              "
            "Final             Initial             Final\n"
            "Coordinate          Value             Correction          Correction            "
            "Value             Accuracy          Accuracy\n"
            "                 (dd/dd/km)           (dd/dd/km)           (Meters)           "
            "(dd/dd/km)          (Meters)          (Meters)\n";

      std::vector<std::string> accuracy = pointSigmaCells(surfacePoint, 18, sigmas);
      fp << format("  LATITUDE%17.8lf%21.8lf%20.8lf%20.8lf%18.8lf", lat - c[0] * RAD2DEG,
                   c[0] * RAD2DEG, c[0] * R, lat, a[0])
         << accuracy[0] << "\n";
      // Meridians draw together towards the poles, so the longitude distance is shortened by the
      // cosine of the latitude: 1.7374 meters at the equator become 0.8687 at 60 degrees. lat is
      // in degrees and is converted first, as std::cos takes radians.
      fp << format(" LONGITUDE%17.8lf%21.8lf%20.8lf%20.8lf%18.8lf", lon - c[1] * RAD2DEG,
                   c[1] * RAD2DEG, std::cos(lat * DEG2RAD) * (c[1] * R), lon, a[1])
         << accuracy[1] << "\n";
      // The radius correction is in kilometers while r is in meters. With r = 1737400 and a
      // correction of 0.5, the initial value is (1737400 - 500) * 0.001 = 1736.9 km.
      fp << format("    RADIUS%17.8lf%21.8lf%20.8lf%20.8lf%18.8lf", (r - c[2] * 1000.0) * 0.001,
                   c[2], c[2] * 1000.0, r * 0.001, a[2])
         << accuracy[2] << "\n\n";
    }
  }

  // Writes one row per image with a usable camera. The header comes from the solve settings and
  // the cells from the cameras, in two separate passes, so a change in the order or number of
  // parameters has to be made in both.
  bool BundleAdjust::OutputImagesCSV() {
    std::string name = reportFilename("bundleout_images.csv");
    std::ofstream fp;
    std::string opened;
    if (!openReport(fp, name, opened)) return false;

    int n = p_solvedCameraCoefficients;
    int positionType = (int) p_spacecraftPositionSolveType;
    static const char *axes[] = {"X", "Y", "Z"};
    static const char *velocity[] = {"", "v", "a"};
    static const char *angleNames[] = {"RA", "DEC", "TWIST"};

    // Header rows, from the settings alone.
    std::vector<std::string> labels;
    // Each label carries its own comma and stands for a group of five columns. The order comes
    // from positionParameters, which the rows use as well.
    for (std::pair<int, int> const &parameter : positionParameters(positionType)) {
      labels.push_back(std::string(axes[parameter.first]) + velocity[parameter.second] + ",");
    }
    if (n == 0) {
      for (const char *angle : angleNames) labels.push_back(std::string(angle) + ",");
    }
    else {
      for (int c = 0; c < 3; c++) {
        // A fixed twist takes one group without a term, matching the single constant group that
        // the rows append after RA and DEC.
        if (c == 2 && !p_solveTwist) {
          labels.push_back("TWIST,");
          break;
        }
        for (int k = 0; k < n; k++) {
          // With one coefficient per angle the term is dropped, so the column reads "RA" and not
          // "RA(a)".
          labels.push_back(n == 1 ? std::string(angleNames[c]) + ","
                                  : std::string(angleNames[c]) + "(" + coefficientTerm(n, k) +
                                        "),");
        }
      }
    }
    // The four leading captions match the file name and three RMS cells at the start of a row.
    // Then "X," becomes "X,X,X,X,X," above Initial, Correction, Final, Apriori Sigma and Adj
    // Sigma.
    std::string header1 = "Image,rms,rms,rms,", header2 = "Filename,sample res,line res,total res,";
    for (std::string const &label : labels) {
      for (int r = 0; r < 5; r++) header1 += label;
      header2 += "Initial,Correction,Final,Apriori Sigma,Adj Sigma,";
    }
    fp << header1 << "\n" << header2 << "\n";

    bool withSigmas = p_errorPropagation && p_converged;
    std::vector<double> covariance;
    if (p_solutionMethod == "OLDSPARSE" && p_errorPropagation) {
      covariance = covarianceDiagonal(p_leastSquares);
    }
    // Differs from the text report in writing the sigma unpadded and with full precision, as the
    // other numbers of this table are.
    auto adjustedCell = [&](int j, double scale) {
      double sigma;
      if (withSigmas && imageParameterSigma(j, covariance, sigma)) return number(sigma * scale);
      return std::string("N/A");
    };
    // The group of a parameter that was not solved. It must keep five cells to stay under the five
    // captions, and the callers do not advance j for it.
    auto constantGroup = [](std::vector<std::string> &cells, double value) {
      cells.insert(cells.end(), {number(value), "0", number(value), "0", "N/A"});
    };

    for (int i = 0; i < p_serialNumberList->Size(); i++) {
      Camera *camera = reportCamera(i);
      if (!camera) continue;
      int j = ImageIndex(i);
      std::vector<std::string> cells = {p_serialNumberList->Filename(i),
                                        number(imageRms(p_rmsImageSampleResiduals, i)),
                                        number(imageRms(p_rmsImageLineResiduals, i)),
                                        number(imageRms(p_rmsImageResiduals, i))};

      std::vector<double> coefficients[3];
      if (positionType == 0) {
        std::vector<double> const &center = camera->instrumentPosition()->GetCenterCoordinate();
        for (int c = 0; c < 3; c++) constantGroup(cells, center[c]);
      }
      else {
        camera->instrumentPosition()->GetPolynomial(coefficients[0], coefficients[1],
                                                    coefficients[2]);
        double apriori[] = {p_globalSpacecraftPositionAprioriSigma,
                            p_globalSpacecraftVelocityAprioriSigma,
                            p_globalSpacecraftAccelerationAprioriSigma};
        for (std::pair<int, int> const &parameter : positionParameters(positionType)) {
          int k = parameter.second;
          double value = coefficients[parameter.first][k];
          double d = imageCorrection(j);
          // Initial, correction, final, a priori and adjusted sigma, in the order of the captions.
          // Position values need no conversion, hence the scale of 1.0.
          cells.insert(cells.end(), {number(value - d), number(d), number(value),
                                     number(apriori[k]), adjustedCell(j, 1.0)});
          j++;
        }
      }

      if (n > 0) {
        std::vector<double> angles[3];
        camera->instrumentRotation()->GetPolynomial(angles[0], angles[1], angles[2]);
        for (int c = 0; c < (p_solveTwist ? 3 : 2); c++) {
          for (int k = 0; k < n; k++) {
            double coefficient = k < (int) angles[c].size() ? angles[c][k] : 0.0;
            double d = imageCorrection(j);
            double apriori = k < (int) p_globalCameraAnglesAprioriSigma.size()
                                 ? p_globalCameraAnglesAprioriSigma[k]
                                 : -1.0;
            cells.insert(cells.end(),
                         {number((coefficient - d) * RAD2DEG), number(d * RAD2DEG),
                          number(coefficient * RAD2DEG), number(apriori),
                          adjustedCell(j, RAD2DEG)});
            j++;
          }
        }
        // Only the constant term of the fixed twist is reported, converted to degrees like the
        // solved angles before it.
        if (!p_solveTwist) constantGroup(cells, angles[2][0] * RAD2DEG);
      }
      else if (camera->GetCameraType() != 3) {
        std::vector<double> center = camera->instrumentRotation()->GetCenterAngles();
        for (int c = 0; c < 3; c++) constantGroup(cells, center[c] * RAD2DEG);
      }

      std::string row;
      // The comma goes in front of each cell but the first, so a data row ends without one,
      // whereas both header rows end in a comma.
      for (std::size_t k = 0; k < cells.size(); k++) {
        if (k > 0) row += ",";
        row += cells[k];
      }
      fp << row << "\n";
    }
    closeReport(fp, name, opened);
    return true;
  }

  bool BundleAdjust::OutputPointsCSV() {
    std::string name = reportFilename("bundleout_points.csv");
    std::ofstream fp;
    std::string opened;
    if (!openReport(fp, name, opened)) return false;

    // The header and the rows further down choose their layout by the same flag: 17 columns with
    // the three sigmas, 14 without. Both tests have to change together, or captions and cells part
    // ways.
    if (p_errorPropagation) {
      fp << "Point,Point,Accepted,Rejected,Residual,3-d,3-d,3-d,Sigma,Sigma,Sigma,Correction,"
            "Correction,Correction,Coordinate,Coordinate,Coordinate\n"
            "ID,,,,,Latitude,Longitude,Radius,Latitude,Longitude,Radius,Latitude,Longitude,"
            "Radius,X,Y,Z\n"
            "Label,Status,Measures,Measures,RMS,(dd),(dd),(km),(m),(m),(m),(m),(m),(m),(km),"
            "(km),(km)\n";
    }
    else {
      fp << "Point,Point,Accepted,Rejected,Residual,3-d,3-d,3-d,Correction,Correction,"
            "Correction,Coordinate,Coordinate,Coordinate\n"
            ",,,,,Latitude,Longitude,Radius,Latitude,Longitude,Radius,X,Y,Z\n"
            "Label,Status,Measures,Measures,RMS,(dd),(dd),(km),(m),(m),(m),(km),(km),(km)\n";
    }

    int c = 0;
    for (int i = 0; i < p_controlNet->GetNumPoints(); i++) {
      ControlPoint const *point = networkPoint(i);
      if (point->IsIgnored()) continue;
      // The slot is taken before the test for rejected points. Those have an entry in the
      // correction list but no row here, so counting only written rows would give later points the
      // wrong corrections.
      int slot = c++;
      if (point->IsRejected()) continue;

      Vector3 correction = slotEntry(p_pointCorrections, slot);
      SurfacePoint const &surfacePoint = point->GetAdjustedSurfacePoint();
      int rejected = point->GetNumberOfRejectedMeasures();
      int accepted = point->GetNumMeasures() - rejected;
      double latitude = surfacePoint.GetLatitude().GetAngle(Angle::Degrees);
      double longitude = surfacePoint.GetLongitude().GetAngle(Angle::Degrees);
      double radius = surfacePoint.GetLocalRadius().GetKilometers();
      // Corrections appear in meters in this table: latitude and longitude are converted from
      // radians, the latter shortened by the cosine of the latitude, and the radius from
      // kilometers.
      double latitudeCorrection = correction[0] * p_radiansToMeters;
      double longitudeCorrection =
          correction[1] * p_radiansToMeters * std::cos(latitude * DEG2RAD);
      double radiusCorrection = correction[2] * 1000.0;
      double x = surfacePoint.GetX().GetKilometers();
      double y = surfacePoint.GetY().GetKilometers();
      double z = surfacePoint.GetZ().GetKilometers();

      if (p_errorPropagation) {
        // A method without an inverse still has the three sigma columns, filled with "N/A", so the
        // number of columns depends on the error propagation setting alone.
        std::vector<std::string> sigmas = pointSigmaCells(surfacePoint, 16, keepsInverse());
        fp << format("%s,%s,%d,%d,%6.2lf,%16.8lf,%16.8lf,%16.8lf,%s,%s,%s,"
                     "%16.8lf,%16.8lf,%16.8lf,%16.8lf,%16.8lf,%16.8lf\n",
                     point->GetId().c_str(), pointStatus(point), accepted, rejected,
                     point->GetResidualRms(), latitude, longitude, radius, sigmas[0].c_str(),
                     sigmas[1].c_str(), sigmas[2].c_str(), latitudeCorrection,
                     longitudeCorrection, radiusCorrection, x, y, z);
      }
      else {
        fp << format("%s,%s,%d,%d,%6.2lf,%16.8lf,%16.8lf,%16.8lf,%16.8lf,%16.8lf,%16.8lf,"
                     "%16.8lf,%16.8lf,%16.8lf\n",
                     point->GetId().c_str(), pointStatus(point), accepted, rejected,
                     point->GetResidualRms(), latitude, longitude, radius, latitudeCorrection,
                     longitudeCorrection, radiusCorrection, x, y, z);
      }
    }
    closeReport(fp, name, opened);
    return true;
  }

  // Writes one row per measure, grouped by point. Rejected measures are kept and marked, while
  // ignored points, ignored measures and measures without a camera are left out.
  bool BundleAdjust::OutputResiduals() {
    std::string name = reportFilename("residuals.csv");
    std::ofstream fp;
    std::string opened;
    if (!openReport(fp, name, opened)) return false;

    fp << ",,,x image,y image,Measured,Measured,sample,line,Residual Vector\n"
          "Point,Image,Image,coordinate,coordinate,Sample,Line,residual,residual,Magnitude\n"
          "Label,Filename,Serial Number,(mm),(mm),(pixels),(pixels),(pixels),(pixels),"
          "(pixels),Rejected\n";

    for (int i = 0; i < p_controlNet->GetNumPoints(); i++) {
      ControlPoint const *point = networkPoint(i);
      if (point->IsIgnored()) continue;
      for (int j = 0; j < point->GetNumMeasures(); j++) {
        ControlMeasure const *measure = networkMeasure(i, j);
        if (measure->IsIgnored() || !measure->Camera()) continue;
        // Looks the image up by the measure's serial number, so that file name and serial number
        // in the row come from the same list entry.
        int k = p_serialNumberList->SerialNumberIndex(measure->GetCubeSerialNumber());
        // The two formats take the same ten arguments. The rejected one only adds an eleventh
        // cell, "*", under the "Rejected" caption; the rows of accepted measures end after the
        // magnitude.
        fp << format(measure->IsRejected()
                         ? "%s,%s,%s,%16.8lf,%16.8lf,%16.8lf,%16.8lf,%16.8lf,%16.8lf,%16.8lf,*\n"
                         : "%s,%s,%s,%16.8lf,%16.8lf,%16.8lf,%16.8lf,%16.8lf,%16.8lf,%16.8lf\n",
                     point->GetId().c_str(), p_serialNumberList->Filename(k).c_str(),
                     p_serialNumberList->SerialNumber(k).c_str(),
                     measure->GetFocalPlaneMeasuredX(), measure->GetFocalPlaneMeasuredY(),
                     measure->GetSample(), measure->GetLine(), measure->GetSampleResidual(),
                     measure->GetLineResidual(), measure->GetResidualMagnitude());
      }
    }
    closeReport(fp, name, opened);
    return true;
  }
}
