// The Cholesky iteration driver and the rejection of outlying measures.
#include "BundleAdjust.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <iostream>
#include <sstream>

#include "Application.h"
#include "Camera.h"
#include "ControlMeasure.h"
#include "ControlNet.h"
#include "ControlPoint.h"
#include "iException.h"
#include "iString.h"
#include "ObservationNumberList.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "SerialNumberList.h"
#include "SpicePosition.h"
#include "SpiceRotation.h"

namespace Orva {
  namespace {
    //! The median of sorted values: the middle one, or the mean of the middle two.
    double median(std::vector<double> const &sorted) {
      // Needs at least one value: with n = 0 the index n / 2 - 1 would wrap around.
      // ComputeRejectionLimit() returns early on an empty list for that reason. For {1, 2, 4, 9}
      // the result is (2 + 4) / 2 = 3.
      std::size_t n = sorted.size();
      if (n % 2 == 1) return sorted[n / 2];
      return (sorted[n / 2 - 1] + sorted[n / 2]) / 2.0;
    }

    //! The magnitude of a measure's stored residual.
    double residualMagnitude(ControlMeasure const *measure) {
      // The unit is that of the stored residuals, so computePixelResiduals() has to run first for
      // a comparison in pixels. Residuals of 3 and -4 give 5; the sign plays no part.
      double s = measure->GetSampleResidual(), l = measure->GetLineResidual();
      return std::sqrt(s * s + l * l);
    }
  }

  //! Processor seconds since the process started.
  double BundleAdjust::clockSeconds() const {
    // POSIX fixes CLOCKS_PER_SEC at one million. This is processor time, so time spent waiting is
    // not counted, and differences of two calls are what the callers use.
    return (double) std::clock() / 1.0e6;
  }

  /**
   * Fits every image's pointing (and, when solved, position) with
   * polynomials; in observation mode every image of an observation takes
   * the polynomials of its first image.
   */
  void BundleAdjust::setupPolynomials() {
    ComputeNumberPartials();

    std::vector<int> firstOfObservation;
    // Indexed by observation; -1 means that no image of the observation has been fitted yet.
    if (p_observationMode) firstOfObservation.assign(Observations(), -1);

    for (int i = 0; i < p_serialNumberList->Size(); i++) {
      Camera *camera = p_controlNet->Camera(i);
      int observation = -1, first = -1;
      if (p_observationMode) {
        observation = p_observationNumberList->ObservationNumberMapIndex(i);
        // Read once, ahead of both blocks. The pointing block may store i in the list, but this
        // copy stays -1, so the first image of an observation also fits its own position instead
        // of copying from itself.
        first = firstOfObservation[observation];
      }

      if (p_cmatrixSolveType != CameraNone) {
        SpiceRotation *rotation = camera->instrumentRotation();
        if (!p_observationMode || first == -1) {
          // The degree is set twice on purpose of order: the fit runs with p_ckDegree, and
          // p_solveCameraDegree applies from then on.
          rotation->SetPolynomialDegree(p_ckDegree);
          rotation->SetPolynomial();
          rotation->SetPolynomialDegree(p_solveCameraDegree);
          if (p_observationMode) firstOfObservation[observation] = i;
        }
        else {
          SpiceRotation *source = p_controlNet->Camera(first)->instrumentRotation();
          std::vector<double> a1, a2, a3;
          source->GetPolynomial(a1, a2, a3);
          // Coefficients describe the same motion only together with the time origin and scale
          // they were fitted in, so both are taken over with them. The source image has a lower
          // index and has been fitted in an earlier pass of this loop.
          double baseTime = source->GetBaseTime(), timeScale = source->GetTimeScale();
          rotation->SetPolynomialDegree(p_solveCameraDegree);
          rotation->SetOverrideBaseTime(baseTime, timeScale);
          rotation->SetPolynomial(a1, a2, a3);
        }
      }

      if (p_spacecraftPositionSolveType != PositionNone) {
        SpicePosition *position = camera->instrumentPosition();
        if (!p_observationMode || first == -1) {
          position->SetPolynomial();
          if (p_observationMode) firstOfObservation[observation] = i;
        }
        else {
          SpicePosition *source = p_controlNet->Camera(first)->instrumentPosition();
          std::vector<double> x, y, z;
          source->GetPolynomial(x, y, z);
          double baseTime = source->GetBaseTime(), timeScale = source->GetTimeScale();
          // The image's own fit comes first; the time base and the coefficients of the
          // observation's first image then replace it.
          position->SetPolynomial();
          position->SetOverrideBaseTime(baseTime, timeScale);
          position->SetPolynomial(x, y, z);
        }
      }

      // Fitting walks the objects through the cached times: evaluate them at the image's
      // time again.
      if (p_cmatrixSolveType != CameraNone || p_spacecraftPositionSolveType != PositionNone) {
        camera->SetTime(camera->Time());
      }
    }
  }

  //! Every non-ignored point starts at its a-priori position.
  void BundleAdjust::InitializePoints() {
    for (int i = 0; i < p_controlNet->GetNumPoints(); i++) {
      ControlPoint *point = networkPoint(i);
      if (point->IsIgnored()) continue;
      point->SetAdjustedSurfacePoint(point->GetAprioriSurfacePoint());
    }
  }

  /**
   * Iterates forming, solving and applying the reduced normal equations
   * until sigma0 settles (or, in the older programs' mode, the image
   * corrections vanish) or the iteration limit is reached.
   */
  bool BundleAdjust::SolveCholesky() {
    // Checked before anything is set up, so a wrong combination of settings leaves the network and
    // the lists untouched.
    if (p_decompositionMethod == CHOLMOD && p_solutionMethod != "SPARSE") {
      throw iException::Message(iException::UserError,
                                "The CHOLMOD decomposition needs the solution method [SPARSE], "
                                "not [" + p_solutionMethod + "]", "BundleAdjust", __LINE__);
    }

    // The points and their measures are looked up by index once for the
    // whole run, in every pass over the network; the lists are dropped
    // however the run ends.
    struct PointList {
      BundleAdjust &b;
      ~PointList() {
        b.p_solvePoints.clear();
        b.p_solveMeasures.clear();
        b.p_solveMeasureStart.clear();
        b.p_solveMeasureImages.clear();
      }
    } pointList{*this};
    p_solvePoints.clear();
    p_solveMeasures.clear();
    // Starts with one 0 and gains an entry per point, so the measures of point i lie from start[i]
    // up to, but not including, start[i + 1]. Points with 3 and 2 measures give 0, 3, 5. Ignored
    // points are entered too, which keeps list indices equal to network indices.
    p_solveMeasureStart.assign(1, 0);
    p_solveMeasureImages.clear();
    for (int i = 0; i < p_controlNet->GetNumPoints(); i++) {
      ControlPoint *point = p_controlNet->GetPoint(i);
      for (int j = 0; j < point->GetNumMeasures(); j++) {
        p_solveMeasures.push_back(point->GetMeasure(j));
      }
      p_solveMeasureStart.push_back((int) p_solveMeasures.size());
      p_solvePoints.push_back(point);
    }

    setupPolynomials();
    Initialize();
    ComputeImageParameterWeights();
    // Must come before InitializePoints(), which copies the a-priori positions into the adjusted
    // ones.
    p_controlNet->ComputeApriori();
    InitializePointWeights();
    InitializePoints();
    // A serial number outside the list is left to the forming step, which reports it.
    for (ControlMeasure const *measure : p_solveMeasures) {
      // Gives one entry per measure, parallel to p_solveMeasures, with -1 for an unlisted image.
      bool listed = p_serialNumberList->HasSerialNumber(measure->GetCubeSerialNumber());
      p_solveMeasureImages.push_back(listed ? imageBlockIndex(*measure) : -1);
    }

    p_iteration = 1;
    p_converged = false;
    p_maximumIterationsReached = false;
    double runStart = clockSeconds();
    // Starting at 0 means that the first iteration passes the sigma0 test only if sigma0 itself is
    // within the threshold. With a threshold of 0.001 and a first sigma0 of 1.2 the loop goes on.
    double previousSigma0 = 0.0;

    while (true) {
      std::printf("starting iteration %d\n", p_iteration);
      std::fflush(stdout);
      double iterationStart = clockSeconds();

      if (p_iteration > 1) {
        if (p_decompositionMethod == CHOLMOD) p_sparseNormals.zeroBlocks();
        else p_normals.clear();
      }

      // A failed forming or solving step leaves the loop but not the method: the reports are still
      // written and true is returned. The outcome is to be read from p_converged and
      // p_solveFailed.
      if (!formNormalEquations()) {
        p_converged = false;
        p_solveFailed = true;
        break;
      }
      if (!solveSystem()) {
        std::printf("solve failed!\n");
        p_converged = false;
        p_solveFailed = true;
        break;
      }

      // The residuals belong to the corrected parameters, so the corrections go first. The
      // weighted sum is taken before outliers are flagged, so a measure rejected in this iteration
      // still counts in this iteration's sigma0.
      applyParameterCorrections();
      double vtpv = ComputeResiduals();

      if (p_outlierRejection) {
        // Outliers are judged on residuals in pixels, whatever each camera's pixel pitch.
        computePixelResiduals();
        ComputeRejectionLimit();
        FlagOutliers();
      }

      // For example 100 observations, 6 and 3 constrained parameters and 30 unknowns give 79; a
      // weighted sum of 316 then makes sigma0 = sqrt(316 / 79) = 2.
      p_degreesOfFreedom = p_observations + p_constrainedPointParameters +
                           p_constrainedImageParameters - p_unknownParameters;
      double s;
      if (p_degreesOfFreedom > 0) {
        s = vtpv / p_degreesOfFreedom;
      }
      else if (p_rotafixMode && p_degreesOfFreedom == 0) {
        s = vtpv;
      }
      else {
        throw iException::Message(iException::IoError, "Degrees of Freedom " +
                                  iString(p_degreesOfFreedom) + " is invalid (&lt;= 0)!",
                                  "BundleAdjust", __LINE__);
      }
      p_sigma0 = std::sqrt(s);

      std::printf("Iteration: %d\nSigma0: %20.10lf\n", p_iteration, p_sigma0);
      std::printf("Observations: %d\nConstrained Parameters:%d\nUnknowns: %d\n"
                  "Degrees of Freedom: %d\n", p_observations, p_constrainedPointParameters,
                  p_unknownParameters, p_degreesOfFreedom);

      if (p_rotafixMode) {
        // One correction above the threshold is enough to go on. The test looks at image
        // corrections alone and ignores sigma0.
        bool small = true;
        for (std::size_t i = 0; i < p_imageSolution.size(); i++) {
          if (std::fabs(p_imageSolution(i)) > p_convergenceThreshold) small = false;
        }
        if (small) {
          p_converged = true;
          std::printf("Rotafix Bundle has converged\n");
          break;
        }
      }
      else if (std::fabs(previousSigma0 - p_sigma0) <= p_convergenceThreshold) {
        p_converged = true;
        std::printf("Bundle has converged\n");
        break;
      }

      std::printf("End of Iteration %d\nElapsed Time: %20.10lf\n", p_iteration,
                  clockSeconds() - iterationStart);

      // Leaves before the counter moves on, so p_iteration still names the last iteration done,
      // and its summary is left to the call at the end of the method. With a limit of 10,
      // iterations 1 to 9 are recorded in the loop and 10 after it.
      if (p_iteration >= p_maximumIterations) {
        p_maximumIterationsReached = true;
        break;
      }

      SpecialKIterationSummary();
      p_iteration++;
      previousSigma0 = p_sigma0;
    }

    // Error propagation lies inside the total elapsed time. WrapUp() has to precede Output(),
    // since it brings the residuals and statistics up to date for the reports.
    propagateConvergedErrors();
    p_totalElapsedTime = clockSeconds() - runStart;

    WrapUp();
    std::printf("\nGenerating report files\n");
    std::fflush(stdout);
    Output();
    std::printf("\nBundle complete\n");
    std::fflush(stdout);
    // Comes last because the group of a converged run includes the elapsed times, which are not
    // known inside the loop.
    SpecialKIterationSummary();
    return true;
  }

  /**
   * The limit of residual magnitudes: the median plus the multiplier times
   * the scaled median absolute deviation, over the residuals of the used
   * measures. Without any, nothing can be an outlier.
   */
  bool BundleAdjust::ComputeRejectionLimit() {
    std::vector<double> residuals;
    // Each measure contributes two observations, a sample and a line, so half the count is the
    // expected size.
    residuals.reserve(p_observations / 2);
    for (int i = 0; i < p_controlNet->GetNumPoints(); i++) {
      ControlPoint *point = networkPoint(i);
      if (point->IsIgnored() || point->IsRejected()) continue;
      for (int j = 0; j < point->GetNumMeasures(); j++) {
        ControlMeasure *measure = networkMeasure(i, j);
        if (measure->IsIgnored() || measure->IsRejected()) continue;
        residuals.push_back(residualMagnitude(measure));
      }
    }

    if (residuals.empty()) {
      // With the largest double as limit, FlagOutliers() finds no finite residual above it.
      p_rejectionLimit = DBL_MAX;
      std::cout << "median deviation: " << 0.0 << std::endl
                << "mad: " << 0.0 << std::endl
                << "Rejection Limit: " << p_rejectionLimit << std::endl;
      return true;
    }

    std::sort(residuals.begin(), residuals.end());
    double m = median(residuals);
    // The same vector now holds the distances from the median. They are no longer in order, so it
    // is sorted again: {1, 2, 3, 4, 10} with median 3 becomes {2, 1, 0, 1, 7}.
    for (double &v : residuals) v = std::fabs(v - m);
    std::sort(residuals.begin(), residuals.end());
    double deviation = median(residuals);

    // The factor 1.4826 turns a median absolute deviation into a standard deviation for normally
    // distributed errors. In the example above the deviation is 1; with a multiplier of 3 the
    // limit is 3 + 4.4478 = 7.4478, and the residual of 10 lies beyond it.
    p_rejectionLimit = m + 1.4826 * deviation * p_rejectionMultiplier;
    std::cout << "median deviation: " << deviation << std::endl
              << "mad: " << deviation * 1.4826 << std::endl
              << "Rejection Limit: " << p_rejectionLimit << std::endl;
    return true;
  }

  /**
   * Readmits rejected measures back within the limit and rejects at most
   * one further measure per point, the worst above the limit, while the
   * point keeps at least two measures.
   */
  bool BundleAdjust::FlagOutliers() {
    int total = 0, cameBack = 0;
    double limit = p_rejectionLimit;

    for (int i = 0; i < p_controlNet->GetNumPoints(); i++) {
      ControlPoint *point = networkPoint(i);
      // Rejected points are visited as well, unlike in ComputeRejectionLimit(), so their measures
      // can be readmitted.
      if (point->IsIgnored()) continue;
      point->ZeroNumberOfRejectedMeasures();
      int measures = point->GetNumMeasures();
      if (measures == 0) {
        point->SetNumberOfRejectedMeasures(0);
        continue;
      }

      int rejected = 0;
      ControlMeasure *worst = nullptr;
      double worstMagnitude = -1.0;
      for (int j = 0; j < measures; j++) {
        ControlMeasure *measure = networkMeasure(i, j);
        if (measure->IsIgnored()) continue;
        double e = residualMagnitude(measure);
        if (e <= limit) {
          // The image's counter goes down only for a measure that was rejected until now; doing it
          // for each measure within the limit would make the counter wrong.
          if (measure->IsRejected()) {
            std::printf("Coming back in: %s\r", point->GetId().c_str());
            cameBack++;
            p_controlNet->DecrementNumberOfRejectedMeasuresInImage(
                measure->GetCubeSerialNumber());
          }
          measure->SetRejected(false);
        }
        else if (measure->IsRejected()) {
          rejected++;
          total++;
        }
        else if (e > worstMagnitude) {
          // Other new outliers of the point stay in use for now. They are judged again in the next
          // iteration, on residuals no longer influenced by the worst one.
          worstMagnitude = e;
          worst = measure;
        }
      }

      // The count after one more rejection must stay above 1. With 4 measures and 1 rejected, 4 -
      // 1 - 1 = 2 allows it; with 3 measures the result is 1 and the worst one is kept.
      if (worst == nullptr || measures - rejected - 1 <= 1) {
        point->SetNumberOfRejectedMeasures(rejected);
        continue;
      }

      worst->SetRejected(true);
      point->SetNumberOfRejectedMeasures(rejected + 1);
      p_controlNet->IncrementNumberOfRejectedMeasuresInImage(worst->GetCubeSerialNumber());
      total++;
      point->SetRejected(false);
    }

    // Counted in observations, two per measure; SpecialKIterationSummary() halves it again to
    // report measures.
    p_rejectedObservations = 2 * total;
    std::printf("\n\t       Rejected Observations:%10d (Rejection Limit:%12.5lf\n",
                2 * total, limit);
    std::cout << "Measures that came back: " << cameBack << std::endl;
    return true;
  }

  //! Every non-ignored point's measure residuals, in pixels.
  void BundleAdjust::computePixelResiduals() {
    // Used by the outlier step, which needs pixels for its limit, and by WrapUp() for the reports.
    // Ignored points keep whatever residuals they had.
    for (int i = 0; i < p_controlNet->GetNumPoints(); i++) {
      ControlPoint *point = networkPoint(i);
      if (point->IsIgnored()) continue;
      point->ComputeResiduals();
    }
  }

  //! The final residuals, in pixels, and the statistics.
  bool BundleAdjust::WrapUp() {
    computePixelResiduals();
    ComputeBundleStatistics();
    return true;
  }

  //! Records the group of the current iteration (and logs it with the print switch on).
  void BundleAdjust::SpecialKIterationSummary() {
    std::string name = "Iteration" + iString(p_iteration);
    // p_converged becomes true just before the loop ends, so the suffix appears on the last group
    // of a converged run alone. A run stopped by the limit or a failure ends with a plain name and
    // without the elapsed times.
    if (p_converged) name += ": Final";
    PvlGroup group(name);
    group.AddKeyword(PvlKeyword("Sigma0", iString(p_sigma0, 14)));
    group.AddKeyword(PvlKeyword("Observations", iString(p_observations)));
    group.AddKeyword(PvlKeyword("Constrained_Point_Parameters",
                                iString(p_constrainedPointParameters)));
    group.AddKeyword(PvlKeyword("Constrained_Image_Parameters",
                                iString(p_constrainedImageParameters)));
    group.AddKeyword(PvlKeyword("Unknown_Parameters", iString(p_unknownParameters)));
    group.AddKeyword(PvlKeyword("Degrees_of_Freedom", iString(p_degreesOfFreedom)));
    group.AddKeyword(PvlKeyword("Rejected_Measures", iString(p_rejectedObservations / 2)));
    if (p_converged) {
      group.AddKeyword(PvlKeyword("Converged", "TRUE"));
      group.AddKeyword(PvlKeyword("TotalElapsedTime", iString(p_totalElapsedTime, 14)));
      if (p_errorPropagation) {
        group.AddKeyword(PvlKeyword("ErrorPropationElapsedTime",
                                    iString(p_errorPropagationElapsedTime, 14)));
      }
    }

    std::ostringstream text;
    text << group << std::endl;
    // Appended, so the text collects the groups of all iterations in order, whether or not they
    // are also logged.
    p_iterationSummary += QString::fromStdString(text.str());
    if (p_printSummary) Application::Log(group);
  }
}
