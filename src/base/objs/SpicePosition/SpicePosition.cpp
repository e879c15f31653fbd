#include "SpicePosition.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "iException.h"
#include "iString.h"
#include "NaifStatus.h"
#include "NaifToolkit.h"
#include "NumericalApproximation.h"
#include "PolynomialUnivariate.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
#include "SpiceCacheSupport.h"
#include "Table.h"
#include "TableRecord.h"

namespace Orva {
  namespace {
    //! The time that differs from every time set: it forces the next computation.
    const double NoTime = -DBL_MAX;

    iException &programmer(std::string const &msg, int line) {
      return iException::Message(iException::ProgrammerError, msg, "SpicePosition", line);
    }

    iException &ioError(std::string const &msg, int line) {
      return iException::Message(iException::IoError, msg, "SpicePosition", line);
    }

    //! The derivative with respect to s of the polynomial with the coefficients at s.
    double derivative(std::vector<double> const &c, double s) {
      double value = 0.0;
      for (std::size_t i = c.size(); i-- > 1;) value = value * s + (double) i * c[i];
      return value;
    }
  }

  using SpiceCacheSupport::doubleRecord;
  using SpiceCacheSupport::polynomial;

  /**
   * A position of the target relative to the observer, read from the NAIF
   * kernels until a cache or polynomial is loaded.
   */
  SpicePosition::SpicePosition(int targetCode, int observerCode) :
    p_targetCode(targetCode), p_observerCode(observerCode), p_timeBias(0.0),
    p_aberrationCorrection("LT+S"), p_et(NoTime), p_coordinate(3, 0.0), p_velocity(3, 0.0),
    p_source(Spice), p_baseTime(0.0), p_timeScale(1.0), p_degreeApplied(false), p_degree(2),
    p_fullCacheStartTime(0.0), p_fullCacheEndTime(0.0), p_fullCacheSize(0.0),
    p_hasVelocity(false), p_override(FromCacheRange), p_overrideBaseTime(0.0),
    p_overrideTimeScale(1.0) {
  }

  SpicePosition::~SpicePosition() {
    ClearCache();
  }

  //! Seconds added to the time of every NAIF read.
  void SpicePosition::SetTimeBias(double timeBias) {
    p_timeBias = timeBias;
  }

  //! The aberration correction of the NAIF reads: "NONE", "LT" or "LT+S", exactly.
  void SpicePosition::SetAberrationCorrection(std::string const &correction) {
    if (correction != "NONE" && correction != "LT" && correction != "LT+S") {
      throw programmer("Invalid abberation correction [" + correction + "]", __LINE__);
    }
    p_aberrationCorrection = correction;
  }

  /**
   * Moves to a time and computes position and velocity from the current
   * source; a repeated time returns the position without any work.
   */
  std::vector<double> const &SpicePosition::SetEphemerisTime(double et) {
    NaifStatus::CheckErrors(true);
    if (et == p_et) return p_coordinate;
    p_et = et;
    if (p_source == Memcache) {
      SetEphemerisTimeMemcache();
    }
    else if (p_source == HermiteCache) {
      SetEphemerisTimeHermiteCache();
    }
    else if (p_source == PolyFunction) {
      SetEphemerisTimePolyFunction();
    }
    else {
      SetEphemerisTimeSpice();
    }
    NaifStatus::CheckErrors(true);
    return p_coordinate;
  }

  //! The velocity at the current time; an error when it is not known.
  std::vector<double> const &SpicePosition::Velocity() const {
    if (!p_hasVelocity) throw programmer("No velocity vector available", __LINE__);
    return p_velocity;
  }

  /**
   * One NAIF read. A failed state read falls back on the position alone,
   * keeping the velocity and its flag; a failure of that read stays pending
   * for the check that follows.
   */
  void SpicePosition::SetEphemerisTimeSpice() {
    double state[6];
    double lightTime;
    spkez_c(p_targetCode, p_et + p_timeBias, "J2000", p_aberrationCorrection.c_str(),
            p_observerCode, state, &lightTime);
    bool failed = failed_c();
    reset_c();
    if (failed) {
      double position[3];
      spkezp_c(p_targetCode, p_et + p_timeBias, "J2000", p_aberrationCorrection.c_str(),
               p_observerCode, position, &lightTime);
      if (failed_c()) return;
      std::copy(position, position + 3, p_coordinate.begin());
      return;
    }
    std::copy(state + 3, state + 6, p_velocity.begin());
    p_hasVelocity = true;
    std::copy(state, state + 3, p_coordinate.begin());
  }

  //! True when there is one cached velocity per cache time.
  bool SpicePosition::VelocitiesCached() const {
    return !p_cacheTime.empty() && p_cacheVelocity.size() == p_cacheTime.size();
  }

  /**
   * Linear interpolation in the memory cache; times outside it continue the
   * first or last interval. Two equal cache times give their first point.
   */
  void SpicePosition::SetEphemerisTimeMemcache() {
    if (p_cache.empty()) {
      throw programmer("The SpicePosition cache holds no positions", __LINE__);
    }
    bool velocities = p_hasVelocity && VelocitiesCached();
    if (p_cache.size() == 1) {
      p_coordinate = p_cache[0];
      if (velocities) p_velocity = p_cacheVelocity[0];
      return;
    }
    int index = SpiceCacheSupport::cacheInterval(p_cacheTime, p_et);
    double t1 = p_cacheTime[index];
    double t2 = p_cacheTime[index + 1];
    double fraction = (t2 == t1) ? 0.0 : (p_et - t1) / (t2 - t1);
    for (int k = 0; k < 3; k++) {
      double p1 = p_cache[index][k];
      p_coordinate[k] = p1 + (p_cache[index + 1][k] - p1) * fraction;
    }
    if (velocities) {
      for (int k = 0; k < 3; k++) {
        double v1 = p_cacheVelocity[index][k];
        p_velocity[k] = v1 + (p_cacheVelocity[index + 1][k] - v1) * fraction;
      }
    }
  }

  //! s = (t - base time) / time scale.
  double SpicePosition::ScaledTime(double et) const {
    return (et - p_baseTime) / p_timeScale;
  }

  /**
   * Builds the three splines through every cache point, with the velocities
   * as first derivatives, under a time scale of 1.
   */
  void SpicePosition::CreateSplines() {
    p_overrideTimeScale = 1.0;
    p_override = GivenScale;
    ComputeBaseTime();
    p_xhermite.reset(new NumericalApproximation(NumericalApproximation::CubicHermite));
    p_yhermite.reset(new NumericalApproximation(NumericalApproximation::CubicHermite));
    p_zhermite.reset(new NumericalApproximation(NumericalApproximation::CubicHermite));
    if (p_cacheTime.empty()) return;
    if (!p_hasVelocity || !VelocitiesCached()) throw ioError("No velcities available.", __LINE__);
    NumericalApproximation *splines[3] = {p_xhermite.get(), p_yhermite.get(), p_zhermite.get()};
    std::vector<double> s(p_cacheTime.size());
    for (std::size_t i = 0; i < s.size(); i++) s[i] = ScaledTime(p_cacheTime[i]);
    for (int k = 0; k < 3; k++) {
      std::vector<double> values(s.size()), rates(s.size());
      for (std::size_t i = 0; i < s.size(); i++) {
        values[i] = p_cache[i][k];
        rates[i] = p_cacheVelocity[i][k];
      }
      splines[k]->AddData(s, values);
      splines[k]->AddCubicHermiteDeriv(rates);
    }
  }

  //! Positions and velocities from the Hermite splines, built on first use.
  void SpicePosition::SetEphemerisTimeHermiteCache() {
    if (!p_xhermite) CreateSplines();
    double s = ScaledTime(p_et);
    NumericalApproximation *splines[3] = {p_xhermite.get(), p_yhermite.get(), p_zhermite.get()};
    for (int k = 0; k < 3; k++) {
      p_coordinate[k] = splines[k]->Evaluate(s, NumericalApproximation::Extrapolate);
      p_velocity[k] = splines[k]->EvaluateCubicHermiteFirstDeriv(s);
    }
  }

  /**
   * The polynomials at the current time. Degree 0 takes its velocity from the
   * first cached velocity, or is at rest when none is cached.
   */
  void SpicePosition::SetEphemerisTimePolyFunction() {
    double s = ScaledTime(p_et);
    for (int k = 0; k < 3; k++) {
      p_coordinate[k] = polynomial(p_degree, p_coefficients[k]).Evaluate({s});
    }
    if (!p_hasVelocity) return;
    if (p_degree == 0) {
      if (p_cacheVelocity.empty()) {
        p_velocity.assign(3, 0.0);
      }
      else {
        p_velocity = p_cacheVelocity[0];
      }
      return;
    }
    for (int k = 0; k < 3; k++) p_velocity[k] = ComputeVelocityInTime((PartialType) k);
  }

  //! Appends the evenly spaced times of the full cache range.
  void SpicePosition::AppendCacheTimes() {
    SpiceCacheSupport::appendEvenTimes(p_cacheTime, p_fullCacheStartTime, p_fullCacheEndTime,
                                       (int) p_fullCacheSize);
  }

  /**
   * Builds a memory cache of size evenly spaced points from the kernels or
   * the polynomials and switches to the memory cache.
   */
  void SpicePosition::LoadCache(double startTime, double endTime, int size) {
    if (p_source == Memcache || p_source == HermiteCache) {
      throw programmer("A SpicePosition cache has already been created", __LINE__);
    }
    SpiceCacheSupport::checkCacheRange(startTime, endTime, size, "SpicePosition");
    if (size < 1) throw programmer("Argument cacheSize must be greater than zero", __LINE__);

    p_fullCacheStartTime = startTime;
    p_fullCacheEndTime = endTime;
    p_fullCacheSize = size;
    if (p_source == Spice) {
      // Points of an earlier build that failed are read again; a NAIF error
      // now keeps the points read before it.
      ClearCache();
      AppendCacheTimes();
      for (int i = 0; i < size; i++) {
        SetEphemerisTime(p_cacheTime[i]);
        p_cache.push_back(p_coordinate);
        if (p_hasVelocity) p_cacheVelocity.push_back(p_velocity);
      }
    }
    else {
      // The polynomials may read the cache they were fitted to (the velocity
      // of degree 0): the new points replace it once all are computed.
      std::vector<double> times;
      times.swap(p_cacheTime);
      AppendCacheTimes();
      times.swap(p_cacheTime);
      std::vector<std::vector<double> > positions, velocities;
      for (double t : times) {
        SetEphemerisTime(t);
        positions.push_back(p_coordinate);
        if (p_hasVelocity) velocities.push_back(p_velocity);
      }
      ClearCache();
      p_cacheTime = times;
      p_cache = positions;
      p_cacheVelocity = velocities;
    }
    p_source = Memcache;
  }

  //! A one-point cache at the time.
  void SpicePosition::LoadCache(double time) {
    LoadCache(time, time, 1);
  }

  //! Empties the cache and frees the splines; everything else stays.
  void SpicePosition::ClearCache() {
    p_cache.clear();
    p_cacheVelocity.clear();
    p_cacheTime.clear();
    p_xhermite.reset();
    p_yhermite.reset();
    p_zhermite.reset();
  }

  /**
   * Regenerates the memory cache from the polynomials at the times of the
   * full cache range and switches to the memory cache.
   */
  void SpicePosition::ReloadCache() {
    NaifStatus::CheckErrors(true);
    double et = p_et;
    if (p_source != PolyFunction) {
      throw programmer("The SpicePosition has not yet been fit to a polynomial function",
                       __LINE__);
    }
    if ((int) p_fullCacheSize < 1) {
      throw programmer("The SpicePosition has no cache range to reload the cache over", __LINE__);
    }

    p_cacheTime.clear();
    p_cache.clear();
    if (p_degree > 0 && p_cacheVelocity.size() > 1) p_cacheVelocity.clear();
    AppendCacheTimes();

    if (p_fullCacheSize > 1) {
      p_et = NoTime;
      for (double t : std::vector<double>(p_cacheTime)) {
        SetEphemerisTime(t);
        p_cache.push_back(p_coordinate);
        p_cacheVelocity.push_back(p_velocity);
      }
    }
    else {
      p_et = p_cacheTime[0];
      p_cache.push_back(p_coordinate);
    }

    p_source = Memcache;
    setTimeAnew(et);
    NaifStatus::CheckErrors(true);
  }

  //! Sets the time to the middle of the full cache range and returns the position there.
  std::vector<double> const &SpicePosition::GetCenterCoordinate() {
    SetEphemerisTime((p_fullCacheStartTime + p_fullCacheEndTime) * 0.5);
    return p_coordinate;
  }

  //! The current position moved along the current velocity to the time.
  std::vector<double> SpicePosition::Extrapolate(double timeEt) const {
    std::vector<double> p(p_coordinate);
    if (!p_hasVelocity) return p;
    double dt = timeEt - p_et;
    for (int k = 0; k < 3; k++) p[k] += dt * p_velocity[k];
    return p;
  }

  // ---------------------------------------------------------------------------
  // Hermite cache

  //! A reduction needs a positive tolerance and at least three distinct cache points.
  void SpicePosition::CheckHermiteArguments(double tolerance) const {
    if (!(tolerance > 0.0)) {
      throw programmer("Tolerance [" + iString(tolerance) +
                       "] of the Hermite cache reduction must be greater than zero", __LINE__);
    }
    if (p_cacheTime.size() < 3) {
      throw programmer("A Hermite cache reduction needs at least three cache points, the cache has [" +
                       iString((int) p_cacheTime.size()) + "]", __LINE__);
    }
  }

  /**
   * Reduces the memory cache to the points whose Hermite splines reproduce
   * every dropped point within the tolerance (km) and switches to the Hermite
   * source. Does nothing when the source already is the Hermite cache.
   */
  void SpicePosition::Memcache2HermiteCache(double tolerance) {
    if (p_source == HermiteCache) return;
    if (p_source != Memcache) {
      throw programmer("Source type is not Memcache, cannot convert.", __LINE__);
    }
    CheckHermiteArguments(tolerance);

    p_overrideTimeScale = 1.0;
    p_override = GivenScale;
    ComputeBaseTime();

    int last = (int) p_cacheTime.size() - 1;
    std::vector<int> kept = HermiteIndices(tolerance, {0, last / 2, last});
    for (int i = last; i >= 0; i--) {
      if (std::binary_search(kept.begin(), kept.end(), i)) continue;
      p_cache.erase(p_cache.begin() + i);
      p_cacheTime.erase(p_cacheTime.begin() + i);
      p_cacheVelocity.erase(p_cacheVelocity.begin() + i);
    }
    p_source = HermiteCache;
  }

  /**
   * The ascending cache indices to keep: every interval of the list whose
   * splines miss one of its cache points by more than the tolerance is split
   * at its middle index, until no interval is.
   */
  std::vector<int> SpicePosition::HermiteIndices(double tolerance, std::vector<int> indexList) {
    CheckHermiteArguments(tolerance);
    int count = (int) p_cacheTime.size();
    for (std::size_t j = 0; j < indexList.size(); j++) {
      if (indexList[j] < 0 || indexList[j] >= count ||
          (j > 0 && indexList[j] <= indexList[j - 1])) {
        throw programmer("Hermite cache indices must ascend strictly within the cache of [" +
                         iString(count) + "] points", __LINE__);
      }
    }
    std::size_t entrySize = indexList.size();

    NumericalApproximation x(NumericalApproximation::CubicHermite);
    NumericalApproximation y(NumericalApproximation::CubicHermite);
    NumericalApproximation z(NumericalApproximation::CubicHermite);
    NumericalApproximation *splines[3] = {&x, &y, &z};
    for (int idx : indexList) {
      double s = ScaledTime(p_cacheTime[idx]);
      if (!p_hasVelocity || !VelocitiesCached()) throw ioError("No velcities available.", __LINE__);
      for (int k = 0; k < 3; k++) {
        splines[k]->AddData(s, p_cache[idx][k]);
        splines[k]->AddCubicHermiteDeriv(p_cacheVelocity[idx][k]);
      }
    }

    for (std::size_t j = 1; j < entrySize; j++) {
      int a = indexList[j - 1];
      int b = indexList[j];
      double d[3] = {0.0, 0.0, 0.0};
      for (int i = a + 1; i < b; i++) {
        double s = ScaledTime(p_cacheTime[i]);
        bool outside = false;
        for (int k = 0; k < 3; k++) {
          d[k] = std::fabs(splines[k]->Evaluate(s) - p_cache[i][k]);
          if (d[k] > tolerance) outside = true;
        }
        if (outside) break;
      }
      if (!(d[0] < tolerance && d[1] < tolerance && d[2] < tolerance)) {
        indexList.push_back((a + b) / 2);
      }
    }

    if (indexList.size() > entrySize) {
      std::sort(indexList.begin(), indexList.end());
      indexList = HermiteIndices(tolerance, indexList);
    }
    return indexList;
  }

  /**
   * Replaces the polynomial by a Hermite cache through the ends of the full
   * cache range and the extrema of the axes, and returns its table.
   */
  Table SpicePosition::LoadHermiteCache(std::string const &tableName) {
    double start = p_fullCacheStartTime;
    double end = p_fullCacheEndTime;
    if ((int) p_fullCacheSize == 1) return Cache(tableName);

    std::vector<PolynomialUnivariate> bases;
    for (int k = 0; k < 3; k++) bases.push_back(polynomial(p_degree, p_coefficients[k]));
    if (p_source != PolyFunction) {
      throw programmer("A SpicePosition polynomial function has not been created yet", __LINE__);
    }

    ClearCache();
    p_hasVelocity = true;

    std::vector<double> times = {start, end};
    for (int k = 0; k < 3; k++) {
      double c2 = (p_degree >= 2) ? p_coefficients[k][2] : 0.0;
      if (c2 == 0.0) continue;
      double extremum = p_coefficients[k][1] / (-2.0 * c2) * p_timeScale + p_baseTime;
      times.push_back(std::min(std::max(extremum, start), end));
    }
    std::sort(times.begin(), times.end());
    times.erase(std::unique(times.begin(), times.end()), times.end());
    if (times.size() == 2) times = {start, (start + end) * 0.5, end};

    for (double t : times) {
      double s = ScaledTime(t);
      for (int k = 0; k < 3; k++) {
        p_coordinate[k] = bases[k].Evaluate({s});
        p_velocity[k] = derivative(p_coefficients[k], s) / p_timeScale;
      }
      p_cacheTime.push_back(t);
      p_cache.push_back(p_coordinate);
      p_cacheVelocity.push_back(p_velocity);
    }

    p_source = HermiteCache;
    setTimeAnew(p_et);
    return Cache(tableName);
  }

  // ---------------------------------------------------------------------------
  // Polynomials and partial derivatives

  //! Base time and time scale by the base-time rule; a scale of 0 becomes 1.
  void SpicePosition::ComputeBaseTime() {
    if (p_override == GivenBaseAndScale) {
      p_baseTime = p_overrideBaseTime;
      p_timeScale = p_overrideTimeScale;
    }
    else {
      if (p_cacheTime.empty()) {
        throw programmer("The base time of the SpicePosition polynomial needs cache times",
                         __LINE__);
      }
      p_baseTime = (p_cacheTime.front() + p_cacheTime.back()) * 0.5;
      p_timeScale = (p_override == GivenScale) ? p_overrideTimeScale
                                               : p_baseTime - p_cacheTime.front();
    }
    if (p_timeScale == 0.0) p_timeScale = 1.0;
  }

  //! Base time and time scale of the next ComputeBaseTime, whatever the cache.
  void SpicePosition::SetOverrideBaseTime(double baseTime, double timeScale) {
    p_overrideBaseTime = baseTime;
    p_overrideTimeScale = timeScale;
    p_override = GivenBaseAndScale;
  }

  /**
   * Fits the polynomials to the positions of the current source at the cache
   * times and switches to them; one point fits degree 0, two points degree 1.
   */
  void SpicePosition::SetPolynomial() {
    if (p_source == PolyFunction) return;
    std::size_t n = p_cache.size();
    p_degree = SpiceCacheSupport::degreeForPoints((double) n, p_degree);
    ComputeBaseTime();

    bool leastSquares = n != 1 && n != 2;
    std::vector<double> scaled;
    std::vector<SpiceCacheSupport::Triple> positions;
    for (double t : SpiceCacheSupport::fitTimes(p_cacheTime, n)) {
      // Splines built by the first read may move the base time: the least
      // squares fit takes each time variable before its read.
      double before = ScaledTime(t);
      SetEphemerisTime(t);
      scaled.push_back(leastSquares ? before : ScaledTime(t));
      positions.push_back({p_coordinate[0], p_coordinate[1], p_coordinate[2]});
    }
    std::vector<double> coefficients[3];
    SpiceCacheSupport::fitPolynomials(n, p_degree, scaled, positions, coefficients);
    SetPolynomial(coefficients[0], coefficients[1], coefficients[2]);
  }

  /**
   * Installs degree + 1 coefficients per axis and recomputes the position at
   * the current time from them.
   */
  void SpicePosition::SetPolynomial(std::vector<double> const &xCoeffs,
                                    std::vector<double> const &yCoeffs,
                                    std::vector<double> const &zCoeffs) {
    SpiceCacheSupport::checkCoefficients(p_degree, xCoeffs, yCoeffs, zCoeffs);
    ComputeBaseTime();
    p_coefficients[0] = xCoeffs;
    p_coefficients[1] = yCoeffs;
    p_coefficients[2] = zCoeffs;
    p_degreeApplied = true;
    p_source = PolyFunction;
    setTimeAnew(p_et);
  }

  //! Sets the time et even when it is the current one, so that what it gives is made anew.
  void SpicePosition::setTimeAnew(double et) {
    p_et = NoTime;
    SetEphemerisTime(et);
  }

  //! Copies of the three coefficient vectors.
  void SpicePosition::GetPolynomial(std::vector<double> &xCoeffs, std::vector<double> &yCoeffs,
                                    std::vector<double> &zCoeffs) const {
    xCoeffs = p_coefficients[0];
    yCoeffs = p_coefficients[1];
    zCoeffs = p_coefficients[2];
  }

  /**
   * Sets the degree; installed coefficients are extended with zeros or cut.
   * A full cache of one or two points fixes the degree at 0 or 1.
   */
  void SpicePosition::SetPolynomialDegree(int degree) {
    std::vector<double> c[3];
    if (SpiceCacheSupport::changeDegree(p_fullCacheSize, degree, p_degreeApplied, p_coefficients,
                                        p_degree, c)) {
      SetPolynomial(c[0], c[1], c[2]);
    }
  }

  //! d(value)/dt of one axis at the current time; 0 for degree 0.
  double SpicePosition::ComputeVelocityInTime(PartialType axis) const {
    double dt = p_et - p_baseTime;
    double velocity = 0.0;
    std::vector<double> const &c = p_coefficients[axis];
    int terms = std::min(p_degree, (int) c.size() - 1);
    for (int i = 0; i < terms; i++) {
      velocity += (i + 1) * c[i + 1] * std::pow(dt, i) / std::pow(p_timeScale, i + 1);
    }
    return velocity;
  }

  //! The derivative of an axis value with respect to its coefficient coeffIndex: s^coeffIndex.
  double SpicePosition::DPolynomial(int coeffIndex) const {
    return SpiceCacheSupport::coefficientPartial(coeffIndex, p_degree, ScaledTime(p_et),
                                                 "SpicePosition");
  }

  //! The derivative of the position with respect to coefficient coeffIndex of one axis.
  std::vector<double> SpicePosition::CoordinatePartial(PartialType partialVar,
                                                       int coeffIndex) const {
    std::vector<double> partial(3, 0.0);
    partial[partialVar] = DPolynomial(coeffIndex);
    return partial;
  }

  //! The derivative of the velocity with respect to coefficient coeffIndex of one axis.
  std::vector<double> SpicePosition::VelocityPartial(PartialType partialVar,
                                                     int coeffIndex) const {
    std::vector<double> partial(3, 0.0);
    if (coeffIndex > 0) {
      partial[partialVar] = coeffIndex * std::pow(ScaledTime(p_et), coeffIndex - 1) / p_timeScale;
    }
    return partial;
  }

  // ---------------------------------------------------------------------------
  // Tables

  /**
   * The table of the current cache ("Linear", "HermiteSpline") or polynomial
   * ("PolyFunction"); a one-point polynomial of degree 0 becomes a memory
   * cache and is written as one.
   */
  Table SpicePosition::Cache(std::string const &tableName) {
    if (p_source == PolyFunction && p_degree == 0 && p_fullCacheSize == 1) {
      return LineCache(tableName);
    }
    if (p_source == PolyFunction) {
      Table table = SpiceCacheSupport::polynomialTable(tableName,
                                                       {"J2000SVX", "J2000SVY", "J2000SVZ"},
                                                       p_coefficients, p_degree, p_baseTime,
                                                       p_timeScale);
      CacheLabel(table);
      return table;
    }
    if (p_source == Memcache || p_source == HermiteCache) {
      // Velocities known for part of the cache only (the flag was set part-way through
      // a build from the kernels) are not written: the 4-field form is.
      bool velocities = p_hasVelocity && p_cacheVelocity.size() >= p_cache.size();
      std::vector<std::string> names = {"J2000X", "J2000Y", "J2000Z"};
      if (velocities) names.insert(names.end(), {"J2000XV", "J2000YV", "J2000ZV"});
      names.push_back("ET");
      TableRecord record = doubleRecord(names);
      Table table(tableName, record);
      for (std::size_t i = 0; i < p_cache.size(); i++) {
        int field = 0;
        for (int k = 0; k < 3; k++) record[field++] = p_cache[i][k];
        if (velocities) {
          for (int k = 0; k < 3; k++) record[field++] = p_cacheVelocity[i][k];
        }
        record[field] = p_cacheTime[i];
        table += record;
      }
      CacheLabel(table);
      return table;
    }
    throw ioError("Cannot create Table, no Cache is loaded.", __LINE__);
  }

  //! The memory-cache table, regenerated from the polynomial first.
  Table SpicePosition::LineCache(std::string const &tableName) {
    if (p_source == PolyFunction) ReloadCache();
    if (p_source != Memcache) {
      throw programmer("Only cached positions can be returned as a line cache of positions and "
                       "time", __LINE__);
    }
    return Cache(tableName);
  }

  //! Adds CacheType and the full cache values that are not 0 to the table's label.
  void SpicePosition::CacheLabel(Table &table) {
    std::string type = (p_source == Memcache) ? "Linear"
                       : (p_source == HermiteCache) ? "HermiteSpline" : "PolyFunction";
    PvlObject &label = table.Label();
    label.AddKeyword(PvlKeyword("CacheType", type));
    struct Entry {
      char const *name;
      double value;
    };
    Entry entries[3] = {{"SpkTableStartTime", p_fullCacheStartTime},
                        {"SpkTableEndTime", p_fullCacheEndTime},
                        {"SpkTableOriginalSize", p_fullCacheSize}};
    for (Entry const &e : entries) {
      if (e.value == 0.0) continue;
      PvlKeyword keyword(e.name);
      keyword += iString(e.value, 14);
      label.AddKeyword(keyword);
    }
  }

  /**
   * Loads a cache or polynomial table. The source and the full cache values
   * are set before the records are read: a failure on a record keeps what
   * was read so far.
   */
  void SpicePosition::LoadCache(Table &table) {
    if (p_source == Memcache || p_source == HermiteCache) {
      throw programmer("A SpicePosition cache has already been created", __LINE__);
    }
    if (table.RecordCount() == 0) {
      throw ioError("The SpicePosition table [" + table.Name() + "] holds no records", __LINE__);
    }

    PvlObject &label = table.Label();
    if (label.HasKeyword("SpkTableStartTime")) {
      p_fullCacheStartTime = label["SpkTableStartTime"][0].ToDouble();
    }
    if (label.HasKeyword("SpkTableEndTime")) {
      p_fullCacheEndTime = label["SpkTableEndTime"][0].ToDouble();
    }
    if (label.HasKeyword("SpkTableOriginalSize")) {
      p_fullCacheSize = label["SpkTableOriginalSize"][0].ToDouble();
    }

    std::string type = label.HasKeyword("CacheType") ? std::string(label["CacheType"][0])
                                                     : std::string("Linear");
    if (type == "Linear") {
      p_source = Memcache;
    }
    else if (type == "HermiteSpline") {
      p_source = HermiteCache;
      p_overrideTimeScale = 1.0;
      p_override = GivenScale;
    }
    else if (type == "PolyFunction") {
      p_source = PolyFunction;
    }
    else {
      throw ioError("Invalid value for CacheType keyword in the table " + table.Name(), __LINE__);
    }

    if (p_source == PolyFunction) {
      std::vector<double> c[3];
      double baseTime = 0.0, timeScale = 1.0;
      int degree = 0;
      SpiceCacheSupport::readPolynomialTable(table, c, baseTime, timeScale, degree);
      SetPolynomialDegree(degree);
      SetOverrideBaseTime(baseTime, timeScale);
      SetPolynomial(c[0], c[1], c[2]);
      p_hasVelocity = degree > 0 || !p_cacheVelocity.empty();
      return;
    }

    for (int r = 0; r < table.RecordCount(); r++) {
      TableRecord &record = table[r];
      int fields = record.FieldCount();
      if (fields == 7) {
        p_hasVelocity = true;
      }
      else if (fields == 4) {
        p_hasVelocity = false;
      }
      else {
        throw programmer("Expecting four or seven fields in the SpicePosition table", __LINE__);
      }
      p_cache.push_back({record[0], record[1], record[2]});
      if (fields == 7) p_cacheVelocity.push_back({record[3], record[4], record[5]});
      p_cacheTime.push_back(record[fields - 1]);
    }
  }

  //! Forgets the current cache and loads the table.
  void SpicePosition::ReloadCache(Table &table) {
    p_source = Spice;
    ClearCache();
    LoadCache(table);
  }
}
