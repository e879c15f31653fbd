#include "SpiceRotation.h"
#include "SpiceRotationInternal.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <memory>

#include "iException.h"
#include "iString.h"
#include "NaifStatus.h"
#include "NaifToolkit.h"
#include "PolynomialUnivariate.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
#include "Quaternion.h"
#include "SpiceCacheSupport.h"
#include "Table.h"
#include "TableRecord.h"

namespace Orva {
  using namespace SpiceRotationInternal;
  namespace {
    //! The time that differs from every time set: it forces the next computation.
    const double NoTime = -DBL_MAX;

    //! Down-sampling tolerance of the cache reduction (radians).
    const double ReductionTolerance = 1.7453e-08;

    const double Pi = M_PI;

    std::vector<double> flat(double const r[3][3]) {
      return std::vector<double>(&r[0][0], &r[0][0] + 9);
    }

    //! The row-major derivative of rotate_c(angle, axis) with respect to the angle.
    void dRotate(double angle, int axis, double out[3][3]) {
      double column[9];
      drotat_(&angle, &axis, column);
      for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 3; j++) out[i][j] = column[i + 3 * j];
      }
    }
  }

  using SpiceCacheSupport::doubleRecord;
  using SpiceCacheSupport::polynomial;

  /**
   * The rotation of a NAIF frame read from the kernels. Nothing is read
   * until the first time is set.
   */
  SpiceRotation::SpiceRotation(int frameCode) :
    p_degree(2), p_axis1(3), p_axis2(1), p_axis3(3), p_constantFrames(1, frameCode),
    p_timeBias(0.0), p_et(NoTime), p_source(Spice), p_axisP(3), p_axisV(1), p_targetCode(0),
    p_baseTime(0.0), p_timeScale(1.0), p_degreeApplied(false), p_noOverride(true),
    p_overrideBaseTime(0.0), p_overrideTimeScale(1.0), p_minimizeCache(NoReduction),
    p_fullCacheStartTime(0.0), p_fullCacheEndTime(0.0), p_fullCacheSize(0), p_CJ(9, 0.0),
    p_av(3, 0.0), p_hasAngularVelocity(false), p_productKnown(false), p_factorsKnown(false) {
  }

  /**
   * A rotation built from the spacecraft's state relative to the target: the
   * z axis along the nadir, the x or y axis in the plane of nadir and
   * velocity as the instrument's TRANSX says which one the velocity follows.
   */
  SpiceRotation::SpiceRotation(int frameCode, int targetCode) : SpiceRotation(frameCode) {
    NaifStatus::CheckErrors(true);
    p_source = Nadir;
    p_targetCode = targetCode;
    p_axisP = 3;
    std::string name = "INS" + iString(frameCode) + "_TRANSX";
    SpiceDouble values[2] = {0.0, 0.0};
    SpiceInt count = 0;
    SpiceBoolean found = SPICEFALSE;
    gdpool_c(name.c_str(), 1, 2, &count, values, &found);
    if (!found || count < 2) {
      throw ioError("Cannot find [" + name + "] in text kernels", __LINE__);
    }
    p_axisV = (values[1] > values[0]) ? 1 : 2;
    NaifStatus::CheckErrors(true);
  }

  SpiceRotation::~SpiceRotation() {
  }

  /**
   * Moves to a time and computes the time-based rotation from the current
   * source; a repeated time does no work.
   */
  void SpiceRotation::SetEphemerisTime(double et) {
    NaifStatus::CheckErrors(true);
    if (et == p_et) return;
    p_et = et;
    p_productKnown = false;
    p_factorsKnown = false;
    if (p_source == Memcache) {
      SetEphemerisTimeMemcache();
    }
    else if (p_source == PolyFunction) {
      SetEphemerisTimePolyFunction();
    }
    else if (p_source == Spice) {
      SetEphemerisTimeSpice();
    }
    else {
      SetEphemerisTimeNadir();
    }
    NaifStatus::CheckErrors(true);
  }

  /**
   * One NAIF read: the state transformation when the chain has rates, else
   * the rotation alone (keeping the angular velocity and its flag).
   */
  void SpiceRotation::SetEphemerisTimeSpice() {
    double t = p_et + p_timeBias;
    if (p_timeFrames.empty()) InitConstantRotation(p_et);
    SpiceInt j2000 = 1;
    SpiceInt junction = p_timeFrames[0];
    double column[36];
    frmchg_(&j2000, &junction, &t, column);
    bool failed = failed_c();
    reset_c();
    if (!failed) {
      double state[6][6];
      xpose6_c(reinterpret_cast<double (*)[6]>(column), state);
      double av[3];
      xf2rav_c(state, m(p_CJ), av);
      p_av.assign(av, av + 3);
      p_hasAngularVelocity = true;
      return;
    }
    refchg_(&j2000, &junction, &t, p_CJ.data());
    if (failed_c()) {
      char message[64];
      getmsg_c("SHORT", 64, message);
      reset_c();
      if (eqstr_c(message, "SPICE(UNKNOWNFRAME)")) {
        throw ioError(iString(p_constantFrames[0]) + " is an unrecognized " +
                      "reference frame code.  Has the mission frames kernel been loaded?",
                      __LINE__);
      }
      throw ioError("No pointing available at requested time [" + iString(t, 14) +
                    "] for frame code [" + iString(p_constantFrames[0]) + "]", __LINE__);
    }
    xpose_c(m(p_CJ), m(p_CJ));
  }

  //! The nadir construction from the spacecraft's state relative to the target.
  void SpiceRotation::SetEphemerisTimeNadir() {
    if (p_timeFrames.empty()) InitConstantRotation(p_et);
    double state[6], lightTime;
    spkez_c(p_constantFrames[0] / 1000, p_et, "J2000", "LT+S", p_targetCode, state, &lightTime);
    double nadir[3] = {-state[0], -state[1], -state[2]};
    twovec_c(nadir, p_axisP, state + 3, p_axisV, m(p_CJ));
  }

  /**
   * Interpolates the memory cache: between two neighbouring matrices the
   * rotation turns at a constant rate about their common axis; outside the
   * cache it goes on along the first or last interval.
   */
  void SpiceRotation::SetEphemerisTimeMemcache() {
    if (p_cache.size() == 1) {
      p_CJ = p_cache[0];
      if (p_hasAngularVelocity && !p_cacheAv.empty()) p_av = p_cacheAv[0];
      return;
    }
    int index = SpiceCacheSupport::cacheInterval(p_cacheTime, p_et);

    std::vector<double> const &c1 = p_cache[index];
    std::vector<double> const &c2 = p_cache[index + 1];
    double t1 = p_cacheTime[index], t2 = p_cacheTime[index + 1];
    double delta[3][3], axis[3], angle;
    mtxm_c(cm(c2), cm(c1), delta);
    raxisa_c(delta, axis, &angle);
    // Equal times: the first matrix (the interval has no length to cross).
    double f = (t2 == t1) ? 0.0 : (p_et - t1) / (t2 - t1);
    double r[3][3];
    axisar_c(axis, f * angle, r);
    mxmt_c(cm(c1), r, m(p_CJ));

    if (p_hasAngularVelocity && p_cacheAv.size() > (std::size_t) index + 1) {
      double a[3], b[3];
      vscl_c(1.0 - f, p_cacheAv[index].data(), a);
      vscl_c(f, p_cacheAv[index + 1].data(), b);
      vadd_c(a, b, p_av.data());
    }
    else if (t2 != t1) {
      // Records without rates: the rate of the interval's own turn (J2000
      // axis, angle over its length), so that states in the frame still
      // carry the frame's motion, as for a spinning body.
      vscl_c(angle / (t2 - t1), axis, p_av.data());
    }
  }

  //! J2000 to the object's frame at the current time, row-major.
  std::vector<double> SpiceRotation::Matrix() {
    CheckConstantRotation();
    double r[3][3];
    mxm_c(cm(p_TC), cm(p_CJ), r);
    return flat(r);
  }


  // ---------------------------------------------------------------------------
  // Memory cache

  /**
   * Builds the memory cache from the kernels (or the polynomials) at the
   * times of the full cache range and switches to it; a requested reduction
   * is applied once the cache is built.
   */
  void SpiceRotation::LoadCache(double startTime, double endTime, int size) {
    if (size < 1) {
      throw programmer("Argument cacheSize must not be less or equal to zero", __LINE__);
    }
    SpiceCacheSupport::checkCacheRange(startTime, endTime, size, "SpiceRotation");
    if (p_source == Memcache) {
      throw programmer("A SpiceRotation cache has already been created", __LINE__);
    }
    p_fullCacheStartTime = startTime;
    p_fullCacheEndTime = endTime;
    p_fullCacheSize = size;
    if (p_timeFrames.empty()) InitConstantRotation(startTime);
    LoadTimeCache();
    std::size_t n = p_cacheTime.size();
    for (std::size_t i = 0; i < n; i++) {
      SetEphemerisTime(p_cacheTime[i]);
      p_cache.push_back(p_CJ);
      if (p_hasAngularVelocity) p_cacheAv.push_back(p_av);
    }
    p_source = Memcache;
    if (p_minimizeCache == Reduce && n > 5) LoadTimeCache();
  }

  //! A one-point cache at the time.
  void SpiceRotation::LoadCache(double time) {
    LoadCache(time, time, 1);
  }

  /**
   * Regenerates the memory cache from the polynomials at the evenly spaced
   * times of the full cache range and switches to it.
   */
  void SpiceRotation::ReloadCache() {
    NaifStatus::CheckErrors(true);
    if (p_source == PolyFunction && p_fullCacheSize <= 0) {
      throw programmer("The SpiceRotation cache cannot be regenerated without a full cache size "
                       "above zero", __LINE__);
    }
    double et = p_et;
    p_et = NoTime;
    if (p_source != PolyFunction) {
      throw programmer("The SpiceRotation has not yet been fit to a function", __LINE__);
    }
    p_cacheTime.clear();
    p_cache.clear();
    if (p_degree > 0 && p_cacheAv.size() > 1) p_cacheAv.clear();
    p_minimizeCache = NoReduction;
    LoadTimeCache();
    if (p_fullCacheSize > 1) {
      for (double t : std::vector<double>(p_cacheTime)) {
        SetEphemerisTime(t);
        p_cache.push_back(p_CJ);
        p_cacheAv.push_back(p_av);
      }
    }
    else {
      SetEphemerisTime(p_cacheTime[0]);
      p_cache.push_back(p_CJ);
    }
    p_source = Memcache;
    setTimeAnew(et);
    NaifStatus::CheckErrors(true);
  }

  //! The memory cache as a quaternion table, regenerated from the polynomials first.
  Table SpiceRotation::LineCache(std::string const &tableName) {
    if (p_source == PolyFunction) ReloadCache();
    if (p_source != Memcache) {
      throw programmer("Only cached rotations can be  returned as a line cache of quaternions "
                       "and time", __LINE__);
    }
    return Cache(tableName);
  }

  // ---------------------------------------------------------------------------
  // Cache times and reduction

  //! Stores the full cache range and size; nothing else changes.
  void SpiceRotation::SetFullCacheParameters(double startTime, double endTime, int cacheSize) {
    p_fullCacheStartTime = startTime;
    p_fullCacheEndTime = endTime;
    p_fullCacheSize = cacheSize;
  }

  //! Appends the evenly spaced times of the full cache range.
  void SpiceRotation::AppendEvenlySpacedTimes() {
    SpiceCacheSupport::appendEvenTimes(p_cacheTime, p_fullCacheStartTime, p_fullCacheEndTime,
                                       p_fullCacheSize);
  }

  /**
   * Appends the cache times of the next build, or reduces the cache just
   * built. With a reduction requested and one CK loaded the times are the
   * CK's own records over the range; otherwise they are evenly spaced.
   */
  void SpiceRotation::LoadTimeCache() {
    double bias = p_timeBias;
    double start = p_fullCacheStartTime, end = p_fullCacheEndTime;
    NaifStatus::CheckErrors(true);
    SpiceInt count = 0;
    ktotal_c("ck", &count);

    if (p_source == Memcache && p_minimizeCache == Reduce) {
      ReduceCache();
      return;
    }
    if (count == 1 && p_minimizeCache == Reduce) {
      if (ScanCkTimes(start + bias, end + bias, bias)) {
        p_minimizeCache = Reduced;
        return;
      }
    }
    else if (count == 0 && p_source != Nadir && p_minimizeCache == Reduce) {
      throw userError("No camera kernels loaded...Unable to determine time cache to downsize",
                      __LINE__);
    }
    AppendEvenlySpacedTimes();
    if (p_source == Nadir) p_minimizeCache = NoReduction;
  }

  /**
   * Appends the record times of the loaded CK's segments of the spacecraft
   * that cover the window, from the record at or before its start to the
   * first at or after its end. When the segments do not reach the window's
   * end the appended times are dropped again and false is returned.
   */
  bool SpiceRotation::ScanCkTimes(double windowStart, double windowEnd, double bias) {
    int frame = p_constantFrames[0];
    SpiceInt clock = frame / 1000;
    SpiceInt instrument = (frame / 1000) * 1000;
    char file[1024], type[32], source[1024];
    SpiceInt handle = 0;
    SpiceBoolean found = SPICEFALSE;
    kdata_c(0, "ck", sizeof file, sizeof type, sizeof source, file, type, source, &handle, &found);
    std::size_t firstAppended = p_cacheTime.size();

    dafbfs_c(handle);
    daffna_c(&found);
    while (found) {
      double summary[5], dc[2];
      SpiceInt ic[6];
      dafgs_c(summary);
      dafus_c(summary, 2, 6, dc, ic);
      if (ic[2] == 5) break;
      if (ic[2] != 3) {
        throw programmer("Time fetching method only works on type 3 and 5 ck", __LINE__);
      }
      if (ic[0] == instrument) {
        double segmentStart = 0.0, segmentEnd = 0.0;
        sct2e_c(clock, dc[0], &segmentStart);
        sct2e_c(clock, dc[1], &segmentEnd);
        NaifStatus::CheckErrors(true);
        if (segmentStart <= windowStart && segmentEnd >= windowStart) {
          bool endsEarly = segmentEnd < windowEnd;
          double counts[2] = {0.0, 0.0};
          dafgda_c(handle, ic[5] - 1, ic[5], counts);
          NaifStatus::CheckErrors(true);
          // The records, their times and the two counts must lie inside the segment.
          double records = counts[1];
          long size = ic[3] ? 7 : 4;
          long firstTime = 0, lastTime = 0;
          bool fits = records >= 1.0 && records <= (double) (ic[5] - ic[4] + 1);
          int n = fits ? (int) records : 0;
          if (fits) {
            firstTime = ic[4] + (long) n * size;
            lastTime = firstTime + n - 1;
            fits = lastTime <= (long) ic[5] - 2;
          }
          if (!fits) {
            throw ioError("The pointing record count of a segment of the CK [" +
                          std::string(file) + "] does not fit the segment", __LINE__);
          }
          std::vector<double> ticks(n);
          dafgda_c(handle, (SpiceInt) firstTime, (SpiceInt) lastTime, ticks.data());
          NaifStatus::CheckErrors(true);
          std::vector<double> times(n);
          for (int i = 0; i < n; i++) sct2e_c(clock, ticks[i], &times[i]);
          NaifStatus::CheckErrors(true);

          int i = 0;
          while (i < n - 1 && times[i] < windowStart) i++;
          if (i > 0) i--;
          while (i < n - 1 && times[i] < windowEnd) {
            p_cacheTime.push_back(times[i] - bias);
            i++;
          }
          p_cacheTime.push_back(times[i] - bias);
          if (!endsEarly) return true;
          windowStart = segmentEnd;
        }
      }
      dafcs_c(handle);
      daffna_c(&found);
    }
    p_cacheTime.resize(firstAppended);
    return false;
  }

  /**
   * Drops every cache matrix that constant-rate interpolation between its
   * kept neighbours reproduces within the reduction tolerance.
   */
  void SpiceRotation::ReduceCache() {
    if (p_fullCacheSize != (int) p_cache.size()) {
      throw programmer("Full cache size does NOT match cache size in LoadTimeCache -- should "
                       "never happen", __LINE__);
    }
    int n = p_fullCacheSize;
    SpiceInt clock = p_constantFrames[0] / 1000;
    bool rates = p_hasAngularVelocity && p_cacheAv.size() == p_cache.size();
    std::vector<double> ticks(n), quats(4 * n), avs(3 * n, 0.0), work(n);
    std::vector<int> order(n);
    for (int i = 0; i < n; i++) {
      sce2c_c(clock, p_cacheTime[i], &ticks[i]);
      m2q_c(cm(p_cache[i]), &quats[4 * i]);
      if (rates) std::copy(p_cacheAv[i].begin(), p_cacheAv[i].end(), avs.begin() + 3 * i);
    }
    double starts = ticks.empty() ? 0.0 : ticks[0];
    ck3sdn(ReductionTolerance, rates, &n, ticks.data(), quats.data(), avs.data(), 1, &starts,
           work.data(), order.data());

    p_cacheTime.clear();
    p_cache.clear();
    p_cacheAv.clear();
    for (int i = 0; i < n; i++) {
      double et = 0.0, r[3][3];
      sct2e_c(clock, ticks[i], &et);
      p_cacheTime.push_back(et);
      q2m_c(&quats[4 * i], r);
      p_cache.push_back(flat(r));
      if (rates) p_cacheAv.push_back(std::vector<double>(&avs[3 * i], &avs[3 * i] + 3));
    }
    p_minimizeCache = Reduced;
  }

  //! The evenly spaced times of the full cache range.
  std::vector<double> SpiceRotation::GetFullCacheTime() {
    if (p_fullCacheSize <= 0) {
      throw userError("Time cache not available -- rerun kernattach", __LINE__);
    }
    std::vector<double> times;
    SpiceCacheSupport::appendEvenTimes(times, p_fullCacheStartTime, p_fullCacheEndTime,
                                       p_fullCacheSize);
    return times;
  }

  // ---------------------------------------------------------------------------
  // Polynomials

  //! The normalised time of the current time.
  double SpiceRotation::ScaledTime() const {
    return (p_et - p_baseTime) / p_timeScale;
  }

  //! The polynomial evaluation of the three Euler angles at the current time.
  void SpiceRotation::SetEphemerisTimePolyFunction() {
    double x = ScaledTime();
    double a[3];
    for (int k = 0; k < 3; k++) a[k] = polynomial(p_degree, p_coefficients[k]).Evaluate({x});
    if (a[0] < -Pi) {
      a[0] += twopi_c();
    }
    else if (a[0] > Pi) {
      a[0] -= twopi_c();
    }
    eul2m_c(a[2], a[1], a[0], p_axis3, p_axis2, p_axis1, m(p_CJ));
    if (p_hasAngularVelocity) {
      if (p_degree == 0) {
        if (!p_cacheAv.empty()) p_av = p_cacheAv[0];
      }
      else {
        ComputeAv();
      }
    }
  }

  /**
   * The base time and time scale: the middle of the cache times and half
   * their range, unless values were given.
   */
  void SpiceRotation::ComputeBaseTime() {
    if (!p_noOverride) {
      p_baseTime = p_overrideBaseTime;
      p_timeScale = p_overrideTimeScale;
      return;
    }
    if (p_cacheTime.empty()) {
      throw programmer("The SpiceRotation has no cache times to compute the polynomials' base "
                       "time from", __LINE__);
    }
    p_baseTime = (p_cacheTime.front() + p_cacheTime.back()) / 2.0;
    p_timeScale = p_baseTime - p_cacheTime.front();
    if (p_timeScale == 0.0) p_timeScale = 1.0;
  }

  //! Makes the given base time and time scale the ones used from the next computation on.
  void SpiceRotation::SetOverrideBaseTime(double baseTime, double timeScale) {
    p_overrideBaseTime = baseTime;
    p_overrideTimeScale = timeScale;
    p_noOverride = false;
  }

  /**
   * Fits the three angle polynomials to the memory cache and switches to
   * them; one matrix fits degree 0, two degree 1.
   */
  void SpiceRotation::SetPolynomial() {
    if (p_source == PolyFunction) return;
    std::size_t n = p_cache.size();
    p_degree = SpiceCacheSupport::degreeForPoints((double) n, p_degree);
    ComputeBaseTime();

    // The first and third angles of later times are wrapped towards those of the first.
    std::vector<double> scaled;
    std::vector<SpiceCacheSupport::Triple> angles;
    for (double t : SpiceCacheSupport::fitTimes(p_cacheTime, n)) {
      SetEphemerisTime(t);
      scaled.push_back(ScaledTime());
      std::vector<double> a = Angles(p_axis3, p_axis2, p_axis1);
      if (!angles.empty()) {
        a[0] = WrapAngle(angles[0][0], a[0]);
        a[2] = WrapAngle(angles[0][2], a[2]);
      }
      angles.push_back({a[0], a[1], a[2]});
    }
    std::vector<double> c[3];
    SpiceCacheSupport::fitPolynomials(n, p_degree, scaled, angles, c);
    SetPolynomial(c[0], c[1], c[2]);
  }

  /**
   * Installs degree + 1 coefficients per angle and recomputes the rotation
   * at the current time from them.
   */
  void SpiceRotation::SetPolynomial(std::vector<double> const &coeffAng1,
                                    std::vector<double> const &coeffAng2,
                                    std::vector<double> const &coeffAng3) {
    SpiceCacheSupport::checkCoefficients(p_degree, coeffAng1, coeffAng2, coeffAng3);
    ComputeBaseTime();
    p_coefficients[0] = coeffAng1;
    p_coefficients[1] = coeffAng2;
    p_coefficients[2] = coeffAng3;
    p_degreeApplied = true;
    p_source = PolyFunction;
    setTimeAnew(p_et);
  }

  //! Sets the time et even when it is the current one, so that what it gives is made anew.
  void SpiceRotation::setTimeAnew(double et) {
    p_et = NoTime;
    SetEphemerisTime(et);
  }

  //! Copies of the three coefficient vectors.
  void SpiceRotation::GetPolynomial(std::vector<double> &coeffAng1, std::vector<double> &coeffAng2,
                                    std::vector<double> &coeffAng3) const {
    coeffAng1 = p_coefficients[0];
    coeffAng2 = p_coefficients[1];
    coeffAng3 = p_coefficients[2];
  }

  /**
   * Sets the degree; installed coefficients are extended with zeros or cut.
   * A full cache of one or two points fixes the degree at 0 or 1.
   */
  void SpiceRotation::SetPolynomialDegree(int degree) {
    std::vector<double> c[3];
    if (SpiceCacheSupport::changeDegree(p_fullCacheSize, degree, p_degreeApplied, p_coefficients,
                                        p_degree, c)) {
      SetPolynomial(c[0], c[1], c[2]);
    }
  }

  //! Sets the axes of the first, second and third angle (each 1 to 3).
  void SpiceRotation::SetAxes(int axis1, int axis2, int axis3) {
    for (int axis : {axis1, axis2, axis3}) {
      if (axis < 1 || axis > 3) {
        throw programmer("A rotation axis is outside the valid range of 1 to 3", __LINE__);
      }
    }
    p_axis1 = axis1;
    p_axis2 = axis2;
    p_axis3 = axis3;
    p_factorsKnown = false;
  }

  //! The Euler angles (a1, a2, a3) of the time-based rotation for the axes.
  std::vector<double> SpiceRotation::Angles(int axis3, int axis2, int axis1) {
    NaifStatus::CheckErrors(true);
    double a1 = 0.0, a2 = 0.0, a3 = 0.0;
    m2eul_c(cm(p_CJ), axis3, axis2, axis1, &a3, &a2, &a1);
    NaifStatus::CheckErrors(true);
    return {a1, a2, a3};
  }

  //! The angles at the middle of the full cache range; the object stays at that time.
  std::vector<double> SpiceRotation::GetCenterAngles() {
    SetEphemerisTime((p_fullCacheStartTime + p_fullCacheEndTime) * 0.5);
    return Angles(p_axis3, p_axis2, p_axis1);
  }

  //! angle, moved by one turn towards compareAngle when they differ by more than pi.
  double SpiceRotation::WrapAngle(double compareAngle, double angle) {
    NaifStatus::CheckErrors(true);
    double d = compareAngle - angle;
    double result = angle;
    if (d < -Pi) {
      result = angle - twopi_c();
    }
    else if (d > Pi) {
      result = angle + twopi_c();
    }
    NaifStatus::CheckErrors(true);
    return result;
  }

  /**
   * The time-based rotation carried to another time by the current angular
   * velocity (a copy of it without one); the object is not changed.
   *
   * The angular velocity is the frame's, in J2000 (dC/dt = -C [w]x): the
   * frame's axes turn about it, so C(t + dt) = C(t) R(w, |w| dt)^T with R
   * the turn of vectors by that angle about w.
   */
  std::vector<double> SpiceRotation::Extrapolate(double timeEt) {
    NaifStatus::CheckErrors(true);
    if (!p_hasAngularVelocity) return p_CJ;
    double r[3][3], out[3][3];
    axisar_c(p_av.data(), vnorm_c(p_av.data()) * (timeEt - p_et), r);
    mxmt_c(cm(p_CJ), r, out);
    return flat(out);
  }

  //! The derivative of an angle polynomial with respect to its coefficient coeffIndex.
  double SpiceRotation::DPolynomial(int coeffIndex) {
    return SpiceCacheSupport::coefficientPartial(coeffIndex, p_degree, ScaledTime(),
                                                 "SpiceRotation");
  }

  /**
   * The three factor rotations [a1]k1, [a2]k2, [a3]k3 of the current
   * time-based rotation, and the derivative of factor `angle` with respect
   * to its angle.
   */
  void SpiceRotation::AngleFactors(double rotations[3][3][3], int angle, double d[3][3]) {
    makeAngleFactors();
    std::memcpy(rotations, p_factors, sizeof(p_factors));
    std::memcpy(d, p_factorPartials[angle], sizeof(p_factorPartials[angle]));
  }

  /**
   * Makes the factors and their three derivatives once for each time-based
   * rotation and axes: the partials of every measure of a framing image
   * share them.
   */
  void SpiceRotation::makeAngleFactors() {
    if (p_factorsKnown) return;
    for (PartialMatrix &partial : p_partials) partial.known = false;
    std::vector<double> a = Angles(p_axis3, p_axis2, p_axis1);
    int axes[3] = {p_axis1, p_axis2, p_axis3};
    for (int k = 0; k < 3; k++) {
      rotate_c(a[k], axes[k], p_factors[k]);
      dRotate(a[k], axes[k], p_factorPartials[k]);
    }
    p_factorsKnown = true;
  }

  //! Forgets the products of the constant rotation, which has changed.
  void SpiceRotation::forgetConstantProducts() {
    p_productKnown = false;
    for (PartialMatrix &partial : p_partials) partial.known = false;
  }

  //! factors[2] x factors[1] x factors[0].
  void SpiceRotation::ChainProduct(double factors[3][3][3], double out[3][3]) const {
    double partial[3][3];
    mxm_c(factors[2], factors[1], partial);
    mxm_c(partial, factors[0], out);
  }

  //! The time derivative of the time-based rotation under the polynomials, row-major.
  void SpiceRotation::DCJdt(std::vector<double> &dRotation) {
    NaifStatus::CheckErrors(true);
    dRotation.assign(9, 0.0);
    double x = ScaledTime();
    for (int i = 0; i < 3; i++) {
      double factors[3][3][3], d[3][3];
      AngleFactors(factors, i, d);
      PolynomialUnivariate p = polynomial(p_degree, p_coefficients[i]);
      double rate = p.DerivativeVar(x) / p_timeScale;
      for (int r = 0; r < 3; r++) {
        for (int c = 0; c < 3; c++) factors[i][r][c] = d[r][c] * rate;
      }
      double term[3][3];
      ChainProduct(factors, term);
      for (int k = 0; k < 9; k++) dRotation[k] += term[k / 3][k % 3];
    }
    NaifStatus::CheckErrors(true);
  }

  //! The angular velocity of the polynomial rotation at the current time.
  void SpiceRotation::ComputeAv() {
    NaifStatus::CheckErrors(true);
    if (p_source != PolyFunction) {
      throw programmer("The SpiceRotation pointing angles must be fit to polynomials in order to "
                       "compute angular velocity", __LINE__);
    }
    std::vector<double> dCJ;
    DCJdt(dCJ);
    double w[3][3];
    mtxm_c(cm(dCJ), cm(p_CJ), w);
    p_av = {w[2][1], w[0][2], w[1][0]};
  }

  /**
   * The derivative, with respect to coefficient coeffIndex of one angle, of
   * the J2000 vector expressed in the object's frame at the current time.
   */
  std::vector<double> SpiceRotation::ToReferencePartial(std::vector<double> const &lookJ2000,
                                                        PartialType partialVar,
                                                        int coeffIndex) {
    std::vector<double> out(3, 0.0);
    ToReferencePartial(lookJ2000.data(), partialVar, coeffIndex, out.data());
    return out;
  }

  void SpiceRotation::ToReferencePartial(const double lookJ2000[3], PartialType partialVar,
                                         int coeffIndex, double out[3]) {
    NaifStatus::CheckErrors(true);
    int angle = (int) partialVar;
    if (angle < 0 || angle > 2) {
      throw programmer("The partial derivative variable " + iString(angle) +
                       " is not one of the three angles", __LINE__);
    }
    CheckConstantRotation();
    makeAngleFactors();
    double scale = DPolynomial(coeffIndex);
    // The matrix is kept for the angle and the polynomial factor of the
    // coefficient: the measures of one image at one time share it.
    PartialMatrix &partial = p_partials[angle];
    if (!partial.known || std::memcmp(&partial.scale, &scale, sizeof(scale)) != 0) {
      double factors[3][3][3];
      std::memcpy(factors, p_factors, sizeof(factors));
      for (int r = 0; r < 3; r++) {
        for (int c = 0; c < 3; c++) factors[angle][r][c] = p_factorPartials[angle][r][c] * scale;
      }
      double mPartial[3][3];
      ChainProduct(factors, mPartial);
      mxm_c(cm(p_TC), mPartial, partial.full);
      partial.scale = scale;
      partial.known = true;
    }
    mxv_c(partial.full, lookJ2000, out);
    NaifStatus::CheckErrors(true);
  }

  // ---------------------------------------------------------------------------
  // Tables

  /**
   * The table of the memory cache (quaternions, angular velocities when all
   * are known, times) or of the polynomials (coefficients, then base time,
   * time scale and degree).
   */
  Table SpiceRotation::Cache(std::string const &tableName) {
    if (p_source == PolyFunction && p_degree == 0 && p_fullCacheSize == 1) {
      return LineCache(tableName);
    }
    if (p_source == Memcache) {
      // Without an angular velocity for every cache point the 5-field form is written.
      bool rates = p_hasAngularVelocity && p_cacheAv.size() >= p_cache.size();
      std::vector<std::string> names = {"J2000Q0", "J2000Q1", "J2000Q2", "J2000Q3"};
      if (rates) names.insert(names.end(), {"AV1", "AV2", "AV3"});
      names.push_back("ET");
      TableRecord record = doubleRecord(names);
      Table table(tableName, record);
      for (std::size_t i = 0; i < p_cache.size(); i++) {
        std::vector<double> q = Quaternion(p_cache[i]).GetQuaternion();
        int field = 0;
        for (int k = 0; k < 4; k++) record[field++] = q[k];
        if (rates) {
          for (int k = 0; k < 3; k++) record[field++] = p_cacheAv[i][k];
        }
        record[field] = p_cacheTime[i];
        table += record;
      }
      CacheLabel(table);
      return table;
    }
    if (p_source == PolyFunction) {
      Table table = SpiceCacheSupport::polynomialTable(tableName,
                                                       {"J2000Ang1", "J2000Ang2", "J2000Ang3"},
                                                       p_coefficients, p_degree, p_baseTime,
                                                       p_timeScale);
      CacheLabel(table);
      return table;
    }
    throw programmer("To create table source of data must be either Memcache or Function",
                     __LINE__);
  }

  //! Adds the frame chains, the constant rotation and the full cache values to the label.
  void SpiceRotation::CacheLabel(Table &table) {
    PvlObject &label = table.Label();
    if (p_timeFrames.size() >= 2) {
      PvlKeyword keyword("TimeDependentFrames");
      for (int code : p_timeFrames) keyword.AddValue(iString(code), "");
      label.AddKeyword(keyword);
    }
    if (p_constantFrames.size() >= 2) {
      PvlKeyword frames("ConstantFrames");
      for (int code : p_constantFrames) frames.AddValue(iString(code), "");
      label.AddKeyword(frames);
      PvlKeyword rotation("ConstantRotation");
      for (double v : p_TC) rotation.AddValue(iString(v, 14), "");
      label.AddKeyword(rotation);
    }
    if (p_fullCacheStartTime != 0.0) {
      PvlKeyword keyword("CkTableStartTime");
      keyword.AddValue(iString(p_fullCacheStartTime, 14), "");
      label.AddKeyword(keyword);
    }
    if (p_fullCacheEndTime != 0.0) {
      PvlKeyword keyword("CkTableEndTime");
      keyword.AddValue(iString(p_fullCacheEndTime, 14), "");
      label.AddKeyword(keyword);
    }
    if (p_fullCacheSize != 0) {
      PvlKeyword keyword("CkTableOriginalSize");
      keyword.AddValue(iString(p_fullCacheSize), "");
      label.AddKeyword(keyword);
    }
  }

  /**
   * Replaces the frames, the constant rotation, the cache or polynomials and
   * the full cache values with those of a table of either form.
   */
  void SpiceRotation::LoadCache(Table &table) {
    if (table.RecordCount() == 0) {
      throw ioError("The SpiceRotation table [" + table.Name() + "] holds no records", __LINE__);
    }
    p_timeFrames.clear();
    p_TC.clear();
    forgetConstantProducts();
    p_cache.clear();
    p_cacheTime.clear();
    p_cacheAv.clear();
    p_hasAngularVelocity = false;

    PvlObject &label = table.Label();
    if (label.HasKeyword("TimeDependentFrames")) {
      PvlKeyword &frames = label["TimeDependentFrames"];
      for (int i = 0; i < frames.Size(); i++) p_timeFrames.push_back(frames[i].ToInteger());
    }
    else {
      p_timeFrames = {p_constantFrames[0], 1};
    }
    if (label.HasKeyword("ConstantRotation")) {
      PvlKeyword &frames = label["ConstantFrames"];
      p_constantFrames.clear();
      for (int i = 0; i < frames.Size(); i++) p_constantFrames.push_back(frames[i].ToInteger());
      PvlKeyword &rotation = label["ConstantRotation"];
      for (int i = 0; i < rotation.Size(); i++) p_TC.push_back(rotation[i].ToDouble());
    }
    else {
      p_TC.assign(9, 0.0);
      ident_c(m(p_TC));
    }
    if (label.HasKeyword("CkTableStartTime")) {
      p_fullCacheStartTime = label["CkTableStartTime"][0].ToDouble();
    }
    if (label.HasKeyword("CkTableEndTime")) {
      p_fullCacheEndTime = label["CkTableEndTime"][0].ToDouble();
    }
    if (label.HasKeyword("CkTableOriginalSize")) {
      p_fullCacheSize = label["CkTableOriginalSize"][0].ToInteger();
    }

    int fields = table[0].FieldCount();
    if (fields == 5 || fields == 8) {
      for (int r = 0; r < table.RecordCount(); r++) {
        TableRecord &record = table[r];
        std::vector<double> q = {record[0], record[1], record[2], record[3]};
        p_cache.push_back(Quaternion(q).ToMatrix());
        if (fields == 8) p_cacheAv.push_back({record[4], record[5], record[6]});
        p_cacheTime.push_back(record[fields - 1]);
      }
      p_hasAngularVelocity = fields == 8;
      p_source = Memcache;
      return;
    }
    if (fields == 3) {
      std::vector<double> c[3];
      double baseTime = 0.0, timeScale = 1.0;
      int degree = 0;
      SpiceCacheSupport::readPolynomialTable(table, c, baseTime, timeScale, degree);
      SetPolynomialDegree(degree);
      SetOverrideBaseTime(baseTime, timeScale);
      SetPolynomial(c[0], c[1], c[2]);
      p_source = PolyFunction;
      if (degree > 0) p_hasAngularVelocity = true;
      return;
    }
    throw programmer("Expecting either three, five, or eight fields in the SpiceRotation table",
                     __LINE__);
  }
}
