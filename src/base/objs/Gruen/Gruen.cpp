#include "Gruen.h"

#include <cfloat>
#include <cmath>
#include <iomanip>
#include <mutex>
#include <sstream>

#include "Affine.h"
#include "Chip.h"
#include "Filename.h"
#include "iException.h"
#include "PvlObject.h"
#include "SpecialPixel.h"

namespace Orva {

  namespace {
    //! The default definition, refilled at every use under its lock.
    std::mutex &defaultLock() {
      static std::mutex lock;
      return lock;
    }

    Pvl &defaultDefinition() {
      static Pvl definition;
      return definition;
    }

    //! Reads the default definition file; the held copy changes only after a whole read.
    void refillDefault() {
      Pvl fresh(Filename("$base/templates/autoreg/alignpair.adaptgruen.p1515s3030.def").Expanded());
      defaultDefinition() = fresh;
    }

    //! A copy of the default definition made under its lock.
    Pvl defaultCopy() {
      std::lock_guard<std::mutex> guard(defaultLock());
      refillDefault();
      return defaultDefinition();
    }

    //! The error text of the calling thread, which is then emptied.
    std::string takeErrors() {
      std::string text = iException::Errors();
      iException::Clear();
      return text;
    }

    inline bool inRange(double value, Chip const &chip) {
      return value >= chip.GetValidMinimum() && value <= chip.GetValidMaximum();
    }
  }

  /**
   * A matcher configured from the default definition file. The file is read
   * under a lock, so matchers built on several threads at once each see a
   * whole document.
   */
  Gruen::Gruen() : Gruen(defaultCopy(), true) {
  }

  //! A matcher configured from a registration definition.
  Gruen::Gruen(Pvl &definition) : AutoReg(definition) {
    unconfigured();
    init(definition);
  }

  Gruen::Gruen(Pvl &&definition, bool) : AutoReg(definition) {
    unconfigured();
    init(definition);
  }

  Gruen::~Gruen() {
  }

  /**
   * Reads the default definition file into the process-wide definition and
   * returns it; a reference held earlier sees the latest contents.
   */
  Pvl &Gruen::getDefaultParameters() {
    std::lock_guard<std::mutex> guard(defaultLock());
    refillDefault();
    return defaultDefinition();
  }

  //! The state of the members before configuration.
  void Gruen::unconfigured() {
    m_callsSinceInit = 0;
    m_filePattern = "";
    m_errors = ErrorList(ErrorList::Unique);
    m_unclassified = 0;
    m_maxIters = 30;
    m_nIters = 0;
    m_totalIterations = 0;
    m_prof = DbProfile();
    m_transTol = m_scaleTol = m_shearTol = 0.0;
    m_spiceTol = m_affineTol = m_shiftTol = 0.0;
    m_rgainMinTol = m_rgainMaxTol = 0.0;
    m_defGain = m_defShift = 0.0;
    m_defAffine = AffineRadio();
    m_affine = AffineRadio();
    m_point = MatchPoint();
  }

  /**
   * Configures the matcher from a definition: its Algorithm group when it
   * holds an AutoRegistration object, else its own top-level keywords.
   * Counters and failure counts restart; the statistics are kept.
   */
  void Gruen::init(Pvl &definition) {
    bool registration = false;
    for (int i = 0; i < definition.Objects(); i++) {
      if (PvlKeyword::StringEqual(definition.Object(i).Name(), "AutoRegistration")) {
        registration = true;
        break;
      }
    }
    if (registration) {
      m_prof = DbProfile(definition.FindGroup("Algorithm", Pvl::Traverse));
    }
    else {
      m_prof = DbProfile(definition);
    }
    if (m_prof.name().empty()) m_prof.setName("Gruen");

    m_maxIters = 30;
    if (m_prof.exists("MaximumIterations")) {
      m_maxIters = iString(m_prof.value("MaximumIterations", 0)).ToInteger();
    }

    m_transTol = ConfKey(m_prof, "AffineTranslationTolerance", 0.1);
    m_scaleTol = ConfKey(m_prof, "AffineScaleTolerance", 0.3);
    m_shearTol = ConfKey(m_prof, "AffineShearTolerance", m_scaleTol);
    m_affineTol = ConfKey(m_prof, "AffineTolerance", DBL_MAX);
    m_spiceTol = ConfKey(m_prof, "SpiceTolerance", DBL_MAX);
    m_shiftTol = ConfKey(m_prof, "RadioShiftTolerance", DBL_MAX);
    m_rgainMinTol = ConfKey(m_prof, "RadioGainMinTolerance", -DBL_MAX);
    m_rgainMaxTol = ConfKey(m_prof, "RadioGainMaxTolerance", DBL_MAX);
    m_defGain = ConfKey(m_prof, "DefaultRadioGain", 0.0);
    m_defShift = ConfKey(m_prof, "DefaultRadioShift", 0.0);

    m_callsSinceInit = 0;
    m_filePattern = "";
    m_nIters = 0;
    m_totalIterations = 0;

    m_errors = initErrorList();
    m_unclassified = 0;

    m_defAffine = AffineRadio();
    m_defAffine.radio = Radiometric(m_defShift, m_defGain);
    m_point = MatchPoint(m_affine);
  }

  //! Whether fit is within tolerance (false when either is NaN).
  bool Gruen::CompareFits(double fit, double tolerance) {
    return fit <= tolerance;
  }

  //! The number of points a step must exceed: total x pattern valid percent / 100.
  long long Gruen::MinValidPoints(long long total) const {
    return (long long) ((double) total * PatternValidPercent() / 100.0);
  }

  //! True when points is above MinValidPoints(total).
  bool Gruen::ValidPoints(long long total, long long points) const {
    return points > MinValidPoints(total);
  }

  /**
   * One least-squares step between the pattern and an equally sized
   * subsearch chip: fills the points used, the sum of squared residuals,
   * the inverse normal matrix and the parameter increment. Returns 0, or
   * the failure code 1, 2 or 4 (counted).
   */
  int Gruen::algorithm(Chip &pattern, Chip &subsearch, Radiometric const &radio,
                       long long &points, double &sumSquares, GMatrix &atai,
                       AffineRadio &increment) {
    m_totalIterations++;
    double const shift = radio.shift;
    double const gain = radio.gain;
    sumSquares = 0.0;

    int const samples = pattern.Samples();
    int const lines = pattern.Lines();
    long long const rows = (samples < 3 || lines < 3) ? 0 :
                           (long long) (lines - 2) * (long long) (samples - 2);

    // The normal equations accumulate row by row; the design matrix itself
    // is never needed.
    double ata[8][8] = {{0.0}};
    double atv[8] = {0.0};
    points = 0;
    double const tackSample = pattern.TackSample();
    double const tackLine = pattern.TackLine();
    for (int l = 2; l < lines; l++) {
      for (int s = 2; s < samples; s++) {
        double p = pattern.GetValue(s, l);
        double v = subsearch.GetValue(s, l);
        if (!inRange(p, pattern) || !inRange(v, subsearch)) continue;
        double right = subsearch.GetValue(s + 1, l);
        double left = subsearch.GetValue(s - 1, l);
        double up = subsearch.GetValue(s, l - 1);
        double down = subsearch.GetValue(s, l + 1);
        if (!inRange(right, subsearch) || !inRange(left, subsearch) ||
            !inRange(up, subsearch) || !inRange(down, subsearch)) continue;

        double x = s - tackSample;
        double y = l - tackLine;
        double gx = right - left;
        double gy = down - up;
        double row[8] = {gx, gx * x, gx * y, gy, gy * x, gy * y, 1.0, v};
        double r = p - (shift + (1.0 + gain) * v);
        for (int i = 0; i < 8; i++) {
          atv[i] += row[i] * r;
          for (int j = i; j < 8; j++) ata[i][j] += row[i] * row[j];
        }
        sumSquares += r * r;
        points++;
      }
    }

    if (!ValidPoints(rows, points)) {
      std::string text = "Minimum points (" + iString(MinValidPoints(rows)) +
                         ") criteria not met (" + iString(points) + ")";
      return logError(1, text);
    }

    GMatrix normal(8, 8);
    for (int i = 0; i < 8; i++) {
      for (int j = i; j < 8; j++) normal[i][j] = normal[j][i] = ata[i][j];
    }

    try {
      GVector diagonal;
      GMatrix factor = Choldc(normal, diagonal);
      GMatrix eye = Identity(8);
      atai = Cholsl(factor, diagonal, eye, eye);
    }
    catch (iException &) {
      return logError(2, "Cholesky Failed:: " + takeErrors());
    }

    GVector alpha(8, 0.0);
    for (int i = 0; i < 8; i++) {
      for (int j = 0; j < 8; j++) alpha[i] += atai[i][j] * atv[j];
    }

    try {
      increment = AffineRadio(alpha);
    }
    catch (iException &) {
      return logError(4, "Affine failed: " + takeErrors());
    }
    return 0;
  }

  /**
   * The Cholesky factor of the symmetric matrix a: the result's lower
   * triangle below the diagonal holds the factor and p its diagonal; the
   * upper triangle keeps a's values.
   */
  GMatrix Gruen::Choldc(GMatrix const &a, GVector &p) {
    GMatrix c = a.copy();
    int const n = c.dim1();
    int const m = c.dim2();
    p = GVector(m, 0.0);
    for (int i = 0; i < n && i < m; i++) {
      for (int j = i; j < m; j++) {
        double sum = c[i][j];
        for (int k = i - 1; k >= 0; k--) sum -= c[i][k] * c[j][k];
        if (j == i) {
          if (sum <= 0.0) {
            std::string msg = "Choldc failed - matrix not postive definite";
            throw iException::Message(iException::ProgrammerError, msg, "Gruen", __LINE__);
          }
          p[i] = std::sqrt(sum);
        }
        else {
          c[j][i] = sum / p[i];
        }
      }
    }
    return c;
  }

  /**
   * Solves with a factor of Choldc for each row of b as a right-hand side;
   * with b the identity the result is the inverse of the decomposed matrix.
   */
  GMatrix Gruen::Cholsl(GMatrix const &a, GVector const &p, GMatrix const &b,
                        GMatrix const &x) {
    int const m = a.dim2();
    if (b.dim1() != x.dim1() || b.dim2() != x.dim2() || p.dim1() != b.dim2() ||
        p.dim1() != m || a.dim1() > m) {
      std::ostringstream msg;
      msg << "Cholsl dimensions disagree: factor [" << a.dim1() << " x " << a.dim2()
          << "], diagonal [" << p.dim1() << "], right-hand sides [" << b.dim1() << " x "
          << b.dim2() << "], result [" << x.dim1() << " x " << x.dim2() << "]";
      throw iException::Message(iException::ProgrammerError, msg.str(), "Gruen", __LINE__);
    }

    GMatrix result = x.copy();
    std::vector<double> r(m);
    for (int i = 0; i < a.dim1() && i < b.dim1(); i++) {
      for (int j = 0; j < m; j++) {
        double sum = b[i][j];
        for (int k = j - 1; k >= 0; k--) sum -= a[j][k] * r[k];
        r[j] = sum / p[j];
      }
      for (int j = m - 1; j >= 0; j--) {
        double sum = r[j];
        for (int k = j + 1; k < m; k++) sum -= a[k][j] * r[k];
        r[j] = sum / p[j];
      }
      for (int j = 0; j < m; j++) result[i][j] = r[j];
    }
    return result;
  }

  //! The n x n identity.
  GMatrix Gruen::Identity(int const &n) {
    GMatrix eye(n, n, 0.0);
    for (int i = 0; i < n; i++) eye[i][i] = 1.0;
    return eye;
  }

  /**
   * Eigenvalues and eigenvectors (columns of evecs) of the symmetric matrix
   * a by cyclic Jacobi rotations with threshold sweeps. One counter counts
   * rotations and sweeps; it is returned, and reaching maxIterations raises
   * a PROGRAMMER ERROR with evals and evecs holding the current values.
   */
  int Gruen::Jacobi(GMatrix const &a, GVector &evals, GMatrix &evecs,
                    int const &maxIterations) {
    GMatrix v = a.copy();
    int const n = v.dim1();
    GMatrix vecs = Identity(n);
    GVector b(n), d(n), z(n, 0.0);
    for (int i = 0; i < n; i++) b[i] = d[i] = v[i][i];

    int count = 0;
    while (true) {
      double sm = 0.0;
      for (int p = 0; p < n - 1; p++) {
        for (int q = p + 1; q < n; q++) sm += std::fabs(v[p][q]);
      }
      if (sm == 0.0) {
        evals = d.copy();
        evecs = vecs;
        return count;
      }

      double threshold = (count <= 2) ? 0.2 * sm / (double) (n * n) : 0.0;
      for (int p = 0; p < n - 1; p++) {
        for (int q = p + 1; q < n; q++) {
          double g = 100.0 * std::fabs(v[p][q]);
          if (count > 3 && std::fabs(d[p]) + g == std::fabs(d[p]) &&
              std::fabs(d[q]) + g == std::fabs(d[q])) {
            v[p][q] = 0.0;
          }
          else if (std::fabs(v[p][q]) > threshold) {
            double h = d[q] - d[p];
            double t;
            if (std::fabs(h) + g == std::fabs(h)) {
              t = v[p][q] / h;
            }
            else {
              double theta = 0.5 * h / v[p][q];
              t = 1.0 / (std::fabs(theta) + std::sqrt(theta * theta + 1.0));
              if (theta < 0.0) t = -t;
            }
            double c = 1.0 / std::sqrt(t * t + 1.0);
            double s = t * c;
            double tau = s / (1.0 + c);
            h = t * v[p][q];
            z[p] -= h;
            z[q] += h;
            d[p] -= h;
            d[q] += h;
            v[p][q] = 0.0;
            auto rotate = [s, tau](double &x, double &y) {
              double gx = x, hy = y;
              x = gx - s * (hy + gx * tau);
              y = hy + s * (gx - hy * tau);
            };
            for (int j = 0; j < p; j++) rotate(v[j][p], v[j][q]);
            for (int j = p + 1; j < q; j++) rotate(v[p][j], v[j][q]);
            for (int j = q + 1; j < n; j++) rotate(v[p][j], v[q][j]);
            for (int j = 0; j < n; j++) rotate(vecs[j][p], vecs[j][q]);
            count++;
          }
        }
      }

      for (int p = 0; p < n; p++) {
        b[p] += z[p];
        d[p] = b[p];
        z[p] = 0.0;
      }
      count++;
      if (count >= maxIterations) {
        evals = d.copy();
        evecs = vecs;
        std::string msg = "Too many iterations in Jacobi";
        throw iException::Message(iException::ProgrammerError, msg, "Gruen", __LINE__);
      }
    }
  }

  /**
   * Sorts the eigenvalues into descending order, a later equal value first,
   * and the eigenvector columns with them.
   */
  void Gruen::EigenSort(GVector &evals, GMatrix &evecs) {
    int const n = evals.dim1();
    if (evecs.dim1() != n || evecs.dim2() != n) {
      std::ostringstream msg;
      msg << "EigenSort dimensions disagree: " << n << " eigenvalues, eigenvectors ["
          << evecs.dim1() << " x " << evecs.dim2() << "]";
      throw iException::Message(iException::ProgrammerError, msg.str(), "Gruen", __LINE__);
    }
    for (int i = 0; i < n - 1; i++) {
      int k = i;
      double largest = evals[i];
      for (int j = i + 1; j < n; j++) {
        if (evals[j] >= largest) {
          k = j;
          largest = evals[j];
        }
      }
      if (k != i) {
        evals[k] = evals[i];
        evals[i] = largest;
        for (int j = 0; j < n; j++) std::swap(evecs[j][i], evecs[j][k]);
      }
    }
  }

  /**
   * The error analysis of a step: residual variance, eigenvalues of the
   * translation covariance and the translation variances. A fit of 8 points
   * or fewer leaves no degrees of freedom and fails with code 3.
   */
  FitAnalysis Gruen::errorAnalysis(long long const &points, double const &sumSquares,
                                   GMatrix const &atai) {
    FitAnalysis analysis;
    analysis.points = points;
    if (points <= 8) {
      std::string text = "Eigen Solution Failed:: the variance needs more than 8 points (" +
                         iString(points) + ")";
      analysis.status = logError(3, text);
      return analysis;
    }

    analysis.variance = sumSquares / (double) (points - 8);
    GMatrix cov(2, 2);
    cov[0][0] = analysis.variance * atai[0][0];
    cov[0][1] = analysis.variance * atai[0][3];
    cov[1][0] = analysis.variance * atai[3][0];
    cov[1][1] = analysis.variance * atai[3][3];

    GVector evals;
    GMatrix evecs;
    try {
      Jacobi(cov, evals, evecs, 50);
      EigenSort(evals, evecs);
    }
    catch (iException &) {
      analysis.status = logError(3, "Eigen Solution Failed:: " + takeErrors());
      return analysis;
    }

    analysis.eigen[0] = evals[0];
    analysis.eigen[1] = evals[1];
    analysis.kmat[0] = cov[0][0];
    analysis.kmat[1] = cov[1][1];
    analysis.status = 0;
    return analysis;
  }

  /**
   * Checks a converged match against the tolerances, feeding the statistics
   * of every test passed; returns 0 or the first failing code (counted).
   */
  int Gruen::CheckConstraints(MatchPoint &point) {
    if (point.status != 0) return point.status;

    if (point.iterations > m_maxIters) return logError(5, "Maximum Iterations exceeded");
    m_iterStat.AddData((double) point.iterations);

    double eigen = point.getEigen();
    if (eigen > Tolerance()) return logError(8, "Maximum Eigenvalue exceeded");
    m_eigenStat.AddData(eigen);

    double shift = point.affine.radio.shift;
    if (shift > m_shiftTol) return logError(6, "Radiometric shift exceeds tolerance");
    m_shiftStat.AddData(shift);

    double gain = point.affine.radio.gain;
    if ((1.0 + gain) > m_rgainMaxTol || (1.0 + gain) < m_rgainMinTol) {
      return logError(7, "Radiometric gain exceeds tolerances");
    }
    m_gainStat.AddData(gain);

    double dist = std::sqrt(point.affine.affine[0][2] * point.affine.affine[0][2] +
                            point.affine.affine[1][2] * point.affine.affine[1][2]);
    if (dist > m_affineTol) return logError(9, "Affine distance exceeded");
    return point.status;
  }

  /**
   * Re-ties the search chip at the refined position (its tack plus the
   * match's translation) and returns the chip (line, sample) of it.
   */
  Coordinate Gruen::getChipUpdate(Chip &search, MatchPoint &point) {
    search.SetChipPosition(search.TackSample(), search.TackLine());
    search.TackCube(search.CubeSample() + point.affine.affine[0][2],
                    search.CubeLine() + point.affine.affine[1][2]);
    return Coordinate(search.ChipLine(), search.ChipSample());
  }

  //! The seed of the next adaptive call.
  void Gruen::setAffineRadio(AffineRadio const &affine) {
    m_affine = affine;
  }

  //! Seeds the next adaptive call with the default radiometry.
  void Gruen::setAffineRadio() {
    m_affine = m_defAffine;
  }

  AffineLimits Gruen::getAffineTolerance() const {
    return AffineLimits(m_transTol, m_scaleTol, m_shearTol);
  }

  //! Counts a failure under its code and returns the code.
  int Gruen::logError(int code, std::string const &) {
    if (m_errors.exists(code)) {
      m_errors.get(code).count++;
    }
    else {
      m_unclassified++;
    }
    return code;
  }

  Gruen::RegistrationOutcome Gruen::Status(MatchPoint const &point) const {
    return point.status == 0 ? SuccessSubPixel : AdaptiveAlgorithmFailed;
  }

  //! A number padded with zeros to width digits (wider numbers in full).
  std::string Gruen::padded(long long value, int width) {
    std::ostringstream out;
    out << std::setw(width) << std::setfill('0') << value;
    return out.str();
  }

  /**
   * Matches the pattern inside the search chip, starting at (bestSamp,
   * bestLine) of the search chip, by least-squares steps until the affine
   * increments fall below tolerances derived from the chip size.
   */
  Gruen::RegistrationOutcome Gruen::AdaptiveRegistration(Chip &sChip, Chip &pChip,
                                                         Chip &fChip, int, int, int, int,
                                                         int bestSamp, int bestLine) {
    m_callsSinceInit++;
    std::string chipPattern = m_filePattern;
    m_filePattern = "";

    pChip.SetChipPosition(pChip.TackSample(), pChip.TackLine());
    sChip.SetChipPosition(sChip.TackSample(), sChip.TackLine());
    MatchPoint point;
    point.point = PointPair(Coordinate(pChip.CubeLine(), pChip.CubeSample()),
                            Coordinate(sChip.CubeLine(), sChip.CubeSample()));

    fChip = sChip;
    fChip.SetSize(pChip.Samples(), pChip.Lines());

    AffineLimits limits = getAffineTolerance();
    double halfSamples = (fChip.Samples() - 1) * 0.5;
    double halfLines = (fChip.Lines() - 1) * 0.5;
    double tolerance[2][3] = {
      {limits.scaleTol / halfSamples, limits.shearTol / halfLines, limits.transTol},
      {limits.shearTol / halfSamples, limits.scaleTol / halfLines, limits.transTol}};

    AffineRadio seed = m_affine;
    m_affine = AffineRadio();
    seed.Translate(bestSamp - sChip.TackSample(), bestLine - sChip.TackLine());

    m_nIters = 0;
    long long points = 0;
    double sumSquares = 0.0;
    GMatrix atai;
    while (true) {
      Affine fit(seed.affine);
      sChip.Extract(fChip, fit);

      if (!chipPattern.empty()) {
        fChip.Write(chipPattern + "C" + padded(m_callsSinceInit, 6) + "I" +
                    padded(m_nIters, 3) + ".cub");
      }

      atai = GMatrix();
      AffineRadio increment;
      int status = algorithm(pChip, fChip, seed.radio, points, sumSquares, atai, increment);
      if (status != 0) {
        point.status = status;
        return Status(point);
      }

      m_nIters++;
      point.iterations = m_nIters;
      if (m_nIters > m_maxIters) {
        point.status = logError(5, "Maximum Iterations exceeded");
        return Status(point);
      }

      bool converged = m_nIters > 1;
      double delta[2][3];
      for (int i = 0; i < 2; i++) {
        for (int j = 0; j < 3; j++) {
          delta[i][j] = increment.affine[i][j] - (i == j ? 1.0 : 0.0);
          if (!(std::fabs(delta[i][j]) < tolerance[i][j])) converged = false;
        }
      }
      if (converged) break;

      for (int i = 0; i < 2; i++) {
        for (int j = 0; j < 3; j++) seed.affine[i][j] += delta[i][j];
      }
      seed.radio.shift += increment.radio.shift;
      seed.radio.gain += increment.radio.gain;
    }

    point.affine = seed;
    point.analysis = errorAnalysis(points, sumSquares, atai);
    point.status = point.analysis.status;
    if (point.status == 0) {
      Coordinate update = getChipUpdate(sChip, point);
      SetChipLine(update.y);
      SetChipSample(update.x);
      SetBestFit(point.getEigen());
      point.status = CheckConstraints(point);
    }
    m_point = point;
    return Status(point);
  }

  /**
   * The fit of one subsearch position for a whole-pixel search: the
   * eigenvalue magnitude of one step from the default radiometry, or Null
   * when the step or its analysis fails.
   */
  double Gruen::MatchAlgorithm(Chip &pattern, Chip &subsearch) {
    long long points = 0;
    double sumSquares = 0.0;
    GMatrix atai;
    AffineRadio increment;
    int status = algorithm(pattern, subsearch, Radiometric(m_defShift, m_defGain), points,
                           sumSquares, atai, increment);
    if (status != 0) return Null;
    FitAnalysis analysis = errorAnalysis(points, sumSquares, atai);
    if (analysis.status != 0) return Null;
    return analysis.getEigen();
  }

  //! The nine failure counters, in code order, with counts of 0.
  Gruen::ErrorList Gruen::initErrorList() const {
    char const *names[] = {"NotEnoughPoints", "CholeskyFailed", "EigenSolutionFailed",
                           "AffineNotInvertable", "MaxIterationsExceeded", "RadShiftExceeded",
                           "RadGainExceeded", "MaxEigenExceeded", "AffineDistExceeded"};
    ErrorList errors(ErrorList::Unique);
    for (int code = 1; code <= 9; code++) errors.add(code, ErrorCounter(code, names[code - 1]));
    return errors;
  }

  //! Empties the four statistics; counters and failure counts stay.
  void Gruen::resetStats() {
    m_eigenStat.Reset();
    m_iterStat.Reset();
    m_shiftStat.Reset();
    m_gainStat.Reset();
  }

  //! The next adaptive call writes each resampled fit chip to a cube named after pattern.
  void Gruen::WriteSubsearchChips(std::string const &pattern) {
    m_filePattern = pattern;
  }

  //! key = value with 14 digits and the unit, or "NULL" for a special value.
  PvlKeyword Gruen::ValidateKey(std::string const &key, double const &value,
                                std::string const &unit) const {
    if (IsSpecial(value)) return PvlKeyword(key, "NULL");
    return PvlKeyword(key, iString(value, 14), unit);
  }

  //! The group "GruenParameters".
  PvlGroup Gruen::ParameterLog() const {
    PvlGroup group("GruenParameters");
    group.AddKeyword(PvlKeyword("MaximumIterations", iString(m_maxIters)));
    group.AddKeyword(ValidateKey("AffineScaleTolerance", m_scaleTol));
    group.AddKeyword(ValidateKey("AffineShearTolerance", m_shearTol));
    group.AddKeyword(ValidateKey("AffineTranslationTolerance", m_transTol));
    struct Bounded { char const *key; double value; };
    for (Bounded b : {Bounded{"AffineTolerance", m_affineTol},
                      Bounded{"SpiceTolerance", m_spiceTol},
                      Bounded{"RadioShiftTolerance", m_shiftTol},
                      Bounded{"RadioGainMinTolerance", m_rgainMinTol},
                      Bounded{"RadioGainMaxTolerance", m_rgainMaxTol}}) {
      if (m_prof.exists(b.key)) group.AddKeyword(ValidateKey(b.key, b.value));
      else group.AddKeyword(PvlKeyword(b.key, "Unbounded"));
    }
    group.AddKeyword(ValidateKey("DefaultRadioGain", m_defGain));
    group.AddKeyword(ValidateKey("DefaultRadioShift", m_defShift));
    return group;
  }

  //! The group "GruenStatistics".
  PvlGroup Gruen::StatsLog() const {
    PvlGroup group("GruenStatistics");
    group.AddKeyword(PvlKeyword("TotalIterations", iString(m_totalIterations)));
    struct Named { char const *name; Statistics const *stats; };
    for (Named n : {Named{"Iteration", &m_iterStat}, Named{"Eigen", &m_eigenStat},
                    Named{"RadioShift", &m_shiftStat}, Named{"RadioGain", &m_gainStat}}) {
      std::string name = n.name;
      group.AddKeyword(ValidateKey(name + "Minimum", n.stats->Minimum()));
      group.AddKeyword(ValidateKey(name + "Average", n.stats->Average()));
      group.AddKeyword(ValidateKey(name + "Maximum", n.stats->Maximum()));
      group.AddKeyword(ValidateKey(name + "StandardDeviation", n.stats->StandardDeviation()));
    }
    return group;
  }

  /**
   * Adds the groups "GruenFailures", "GruenStatistics" and "GruenParameters"
   * to the report and returns a copy of it.
   */
  Pvl Gruen::AlgorithmStatistics(Pvl &report) {
    PvlGroup failures("GruenFailures");
    failures.AddKeyword(PvlKeyword("Name", AlgorithmName()));
    failures.AddKeyword(PvlKeyword("Mode", IsAdaptive() ? "Adaptive" : "NonAdaptive"));
    for (int i = 0; i < m_errors.size(); i++) {
      ErrorCounter const &counter = m_errors.value(i);
      failures.AddKeyword(PvlKeyword(counter.name, iString(counter.count)));
    }
    if (m_unclassified > 0) {
      failures.AddKeyword(PvlKeyword("UnclassifiedErrors", iString(m_unclassified)));
    }
    report.AddGroup(failures);
    report.AddGroup(StatsLog());
    report.AddGroup(ParameterLog());
    return report;
  }
}

//! The registration factory's routine for the algorithm name "Gruen".
extern "C" Orva::AutoReg *GruenPlugin(Orva::Pvl &definition) {
  return new Orva::Gruen(definition);
}
