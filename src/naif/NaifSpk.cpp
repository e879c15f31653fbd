// Ephemerides of the NAIF toolkit layer: states from SPK files of types 2
// (Chebyshev position) and 3 (Chebyshev position and velocity), chained
// through segment centres, with light-time and stellar-aberration
// corrections (spkez_c, spkezp_c); and the frame seam that turns segment
// frames into J2000.
//
// A type 2 or 3 segment is a run of equal records followed by its directory
// INIT, INTLEN, RSIZE, N: record i covers [INIT + i INTLEN, INIT + (i+1)
// INTLEN) and holds the midpoint and radius of its interval and the
// Chebyshev coefficients of x, y, z (type 3: then of vx, vy, vz).
#include "NaifToolkit.h"
#include "NaifLayer.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <utility>

namespace {
  const double SpeedOfLight = 299792.458;
  //! The obliquity of the ecliptic at J2000 (IAU 1976), radians.
  const double EclipticObliquity = 84381.448 / 3600.0 * M_PI / 180.0;
  const int MaxChain = 100;

  enum class Correction { None, LightTime, LightTimeStellar };

  /**
   * The records of a segment up to this many doubles (8 MiB) are read at once
   * and kept while the kernel list stays the same; a larger segment keeps the
   * last record read.
   */
  const long WholeSegmentDoubles = 1L << 20;

  //! A segment being evaluated: its directory and its records, or the last one read.
  struct SegmentCache {
    bool checked = false;
    double init = 0, intlen = 0;
    long rsize = 0, count = 0;
    bool whole = false;   //!< data holds every record
    long record = -1;     //!< the record data holds, when not whole
    std::vector<double> data;
    //! The J2000 state given at stateEpoch (with or without velocity), when stateKnown.
    bool stateKnown = false;
    bool stateVelocity = false;
    double stateEpoch = 0;
    double state[6];
  };

  struct Segment {
    int handle = 0;
    size_t index = 0;
    NaifLayer::DafSummary const *summary = nullptr;
    SegmentCache *cache = nullptr;
  };

  struct Link {
    int body;
    Segment segment;   //!< from this body to the next of the chain
  };

  //! The bodies of a chain, each with the segment that leads on to the next.
  struct Chain {
    Link links[MaxChain];
    size_t size = 0;
    Link &back() { return links[size - 1]; }
  };

  /**
   * An answer of the segment search for one body: the segment of highest
   * priority (or none) for every epoch of [from, to], as the loaded files of
   * one kernel generation give it.
   */
  struct BodySearch {
    int body = 0;
    double from = 0, to = -1;
    bool found = false;
    Segment segment;
  };

  struct SpkState {
    std::unique_ptr<NaifLayer::FrameTransformer> transformer;
    //! The segments read so far (and their last records), by handle and index.
    std::map<std::pair<int, size_t>, SegmentCache> segments;
    std::vector<BodySearch> searches;
    size_t nextSearch = 0;   //!< the answer a new one replaces once the bound is reached
    //! The chains of the target and the observer (kept to spare their allocation).
    Chain targetChain, observerChain;
    unsigned long generation = 0;   //!< the kernel generation of the two caches
  };

  SpkState &spk() {
    static SpkState s;
    return s;
  }

  std::string describe(int handle) {
    SpiceChar file[256] = "";
    SpiceChar type[32];
    SpiceChar source[8];
    SpiceInt h;
    SpiceBoolean found;
    SpiceInt count = 0;
    ktotal_c("SPK", &count);
    for (SpiceInt i = 0; i < count; i++) {
      kdata_c(i, "SPK", 256, 32, 8, file, type, source, &h, &found);
      if (found && h == handle) return file;
    }
    return "handle " + std::to_string(handle);
  }

  /**
   * The segment of highest priority for the body at t: the last loaded file
   * first, and within a file the last segment first. False when none covers t.
   * The answer holds over the epochs [from, to] that no segment of higher
   * priority covers, within the winner's own coverage.
   */
  bool searchSegment(int body, double t, Segment &seg, double &from, double &to) {
    from = -HUGE_VAL;
    to = HUGE_VAL;
    std::vector<int> handles = NaifLayer::loadedHandles("SPK");
    for (size_t i = handles.size(); i-- > 0;) {
      int handle = handles[i];
      std::vector<NaifLayer::DafSummary> const *sums = NaifLayer::dafSummaries(handle);
      if (!sums) continue;
      for (size_t s = sums->size(); s-- > 0;) {
        NaifLayer::DafSummary const &sum = (*sums)[s];
        if (sum.dc.size() < 2 || sum.ic.size() < 6) continue;
        if (sum.ic[0] != body) continue;
        double begin = sum.dc[0], end = sum.dc[1];
        if (begin <= t && t <= end) {
          seg.handle = handle;
          seg.index = s;
          seg.summary = &sum;
          from = std::max(from, begin);
          to = std::min(to, end);
          return true;
        }
        // A segment passed over bounds the epochs the answer holds for.
        if (end < t) from = std::max(from, std::nextafter(end, HUGE_VAL));
        else if (begin > t) to = std::min(to, std::nextafter(begin, -HUGE_VAL));
        else from = to = t;
      }
    }
    return false;
  }

  /**
   * The segment search of the body at t, answered from an earlier search of
   * the body while the loaded kernels are the same and t lies in the epochs
   * that search holds for. The answers kept are bounded: past the bound a new
   * answer takes the place of the oldest.
   */
  bool findSegment(int body, double t, Segment &seg) {
    const size_t MaxSearches = 64;
    SpkState &state = spk();
    unsigned long generation = NaifLayer::kernelGeneration();
    if (generation != state.generation) {
      state.searches.clear();
      state.segments.clear();
      state.nextSearch = 0;
      state.generation = generation;
    }
    for (BodySearch const &b : state.searches) {
      if (b.body == body && b.from <= t && t <= b.to) {
        seg = b.segment;
        return b.found;
      }
    }
    BodySearch *last;
    if (state.searches.size() < MaxSearches) {
      state.searches.emplace_back();
      last = &state.searches.back();
    }
    else {
      last = &state.searches[state.nextSearch];
      state.nextSearch = (state.nextSearch + 1) % MaxSearches;
      *last = BodySearch();
    }
    last->body = body;
    last->found = searchSegment(body, t, last->segment, last->from, last->to);
    if (last->found) {
      Segment &found = last->segment;
      found.cache = &state.segments[{found.handle, found.index}];
    }
    else {
      last->segment = Segment();
    }
    seg = last->segment;
    return last->found;
  }

  bool badSegment(Segment const &seg, std::string const &what) {
    NaifLayer::signalError("SPICE(BADSPKSEGMENT)", "The SPK segment " +
        std::to_string(seg.index + 1) + " of '" + describe(seg.handle) + "' is damaged: " +
        what + ".");
    return false;
  }

  //! Chebyshev sum of the n coefficients c at x, and its derivative in x.
  void chebyshev(double const *c, long n, double x, double &value, double &derivative) {
    double t0 = 1.0, t1 = x, d0 = 0.0, d1 = 1.0;
    value = c[0];
    derivative = 0.0;
    if (n > 1) {
      value += c[1] * x;
      derivative += c[1];
    }
    for (long k = 2; k < n; k++) {
      double t2 = 2.0 * x * t1 - t0;
      double d2 = 2.0 * t1 + 2.0 * x * d1 - d0;
      value += c[k] * t2;
      derivative += c[k] * d2;
      t0 = t1;
      t1 = t2;
      d0 = d1;
      d1 = d2;
    }
  }

  //! Chebyshev sum of the n coefficients c at x.
  double chebyshev(double const *c, long n, double x) {
    double t0 = 1.0, t1 = x;
    double value = c[0];
    if (n > 1) value += c[1] * x;
    for (long k = 2; k < n; k++) {
      double t2 = 2.0 * x * t1 - t0;
      value += c[k] * t2;
      t0 = t1;
      t1 = t2;
    }
    return value;
  }

  /**
   * The state of the segment's body relative to its centre at t, in the
   * segment's frame.
   */
  bool evaluate(Segment const &seg, double t, double state[6]) {
    NaifLayer::DafSummary const &sum = *seg.summary;
    int type = sum.ic[3];
    if (type != 2 && type != 3) {
      NaifLayer::signalError("SPICE(SPKTYPENOTSUPP)", "The SPK segment " +
          std::to_string(seg.index + 1) + " of '" + describe(seg.handle) + "' is of type " +
          std::to_string(type) + "; only types 2 and 3 are read.");
      return false;
    }
    int components = type == 2 ? 3 : 6;
    long begin = sum.ic[4], end = sum.ic[5];
    SegmentCache &cache = *seg.cache;
    if (!cache.checked) {
      if (begin < 1 || end < begin + 3) return badSegment(seg, "its addresses are not a range");
      double dir[4];
      if (!NaifLayer::dafRead(seg.handle, static_cast<int>(end - 3), static_cast<int>(end), dir)) {
        return false;
      }
      double rsize = dir[2], n = dir[3];
      long length = end - begin + 1;
      if (!(dir[1] > 0) || !std::isfinite(dir[0]) || !std::isfinite(dir[1]) ||
          !(rsize >= 2 + components) || !(n >= 1) || rsize != std::floor(rsize) ||
          n != std::floor(n) || rsize > length || n > length ||
          (static_cast<long>(rsize) - 2) % components != 0 ||
          static_cast<long>(rsize) * static_cast<long>(n) + 4 != length) {
        return badSegment(seg, "its directory does not describe its records");
      }
      cache.init = dir[0];
      cache.intlen = dir[1];
      cache.rsize = static_cast<long>(rsize);
      cache.count = static_cast<long>(n);
      cache.checked = true;
    }
    double offset = std::floor((t - cache.init) / cache.intlen);
    long record = offset < 0 ? 0 : offset >= cache.count ? cache.count - 1
                                                         : static_cast<long>(offset);
    if (!cache.whole && cache.rsize * cache.count <= WholeSegmentDoubles) {
      cache.data.resize(static_cast<size_t>(cache.rsize * cache.count));
      if (!NaifLayer::dafRead(seg.handle, static_cast<int>(begin),
                              static_cast<int>(begin + cache.rsize * cache.count - 1),
                              cache.data.data())) {
        cache.data.clear();
        return false;
      }
      cache.whole = true;
    }
    double const *rec;
    if (cache.whole) {
      rec = cache.data.data() + record * cache.rsize;
    }
    else {
      if (record != cache.record) {
        cache.data.resize(static_cast<size_t>(cache.rsize));
        long first = begin + record * cache.rsize;
        if (!NaifLayer::dafRead(seg.handle, static_cast<int>(first),
                                static_cast<int>(first + cache.rsize - 1), cache.data.data())) {
          cache.record = -1;
          return false;
        }
        cache.record = record;
      }
      rec = cache.data.data();
    }
    double radius = rec[1];
    if (!(radius > 0)) return badSegment(seg, "a record has a radius that is not positive");
    double x = (t - rec[0]) / radius;
    long ncoef = (cache.rsize - 2) / components;
    if (type == 3) {
      // The velocity has coefficients of its own.
      for (int j = 0; j < 6; j++) state[j] = chebyshev(rec + 2 + j * ncoef, ncoef, x);
      return true;
    }
    for (int j = 0; j < 3; j++) {
      double value, derivative;
      chebyshev(rec + 2 + j * ncoef, ncoef, x, value, derivative);
      state[j] = value;
      state[j + 3] = derivative / radius;
    }
    return true;
  }

  //! Applies a 6x6 state transformation; without velocity, only its rotation.
  void transform(double const m[6][6], double const in[6], double out[6], bool velocity) {
    double r[6];
    int rows = velocity ? 6 : 3;
    for (int i = 0; i < rows; i++) {
      r[i] = 0.0;
      for (int j = 0; j < rows; j++) r[i] += m[i][j] * in[j];
    }
    for (int i = 0; i < rows; i++) out[i] = r[i];
    if (!velocity) out[3] = out[4] = out[5] = 0.0;
  }

  //! The segment's state at t in J2000, as read.
  bool readSegmentState(Segment const &seg, double t, bool velocity, double state[6]) {
    if (!evaluate(seg, t, state)) return false;
    int frame = seg.summary->ic[2];
    if (frame == 1) return true;
    double xform[6][6];
    bool rotationOnly = false;
    if (!NaifLayer::frameToJ2000(frame, t, xform, rotationOnly)) {
      if (!rotationOnly) return false;
      if (velocity) {
        NaifLayer::signalError("SPICE(NOFRAMECONNECT)", "The frame " + std::to_string(frame) +
            " of the SPK segment " + std::to_string(seg.index + 1) + " of '" +
            describe(seg.handle) + "' has a known rotation but no state transformation to "
            "J2000, so no velocity can be given.");
        return false;
      }
    }
    transform(xform, state, state, velocity);
    return true;
  }

  /**
   * The segment's state at t in J2000. In the built-in frames, which turn
   * alike at every call, the state of the segment's last epoch is given
   * again without reading: the chains of the observer and the target at one
   * epoch share segments.
   */
  bool segmentState(Segment const &seg, double t, bool velocity, double state[6]) {
    SegmentCache &cache = *seg.cache;
    int frame = seg.summary->ic[2];
    bool builtIn = frame == 1 || frame == 2 || frame == 17;
    if (builtIn && cache.stateKnown && cache.stateVelocity == velocity &&
        std::memcmp(&cache.stateEpoch, &t, sizeof t) == 0) {
      std::memcpy(state, cache.state, sizeof cache.state);
      return true;
    }
    cache.stateKnown = false;
    if (!readSegmentState(seg, t, velocity, state)) return false;
    if (builtIn) {
      cache.stateKnown = true;
      cache.stateVelocity = velocity;
      cache.stateEpoch = t;
      std::memcpy(cache.state, state, sizeof cache.state);
    }
    return true;
  }

  /**
   * The chain of the body at t: itself, its centre, that centre's centre,
   * ..., each with the segment that leads on to the next.
   */
  void chain(int body, double t, Chain &links) {
    links.links[0] = {body, Segment()};
    links.size = 1;
    while (static_cast<int>(links.size) < MaxChain) {
      Segment seg;
      if (!findSegment(links.back().body, t, seg)) break;
      int next = seg.summary->ic[1];
      links.back().segment = seg;
      bool seen = false;
      for (size_t k = 0; k < links.size; k++) seen = seen || links.links[k].body == next;
      if (seen) break;
      links.links[links.size++] = {next, Segment()};
    }
  }

  /**
   * The state of the chain's first body relative to its link `upTo`: the
   * states of the segments before it summed in chain order.
   */
  bool chainState(Chain const &links, size_t upTo, double t, bool velocity,
                  double state[6]) {
    for (int i = 0; i < 6; i++) state[i] = 0.0;
    for (size_t k = 0; k < upTo; k++) {
      double s[6];
      if (!segmentState(links.links[k].segment, t, velocity, s)) return false;
      for (int i = 0; i < 6; i++) state[i] = state[i] + s[i];
    }
    return true;
  }

  /**
   * The geometric state of target relative to observer at t in J2000, through
   * the first body of the observer's chain that the target's chain reaches:
   * only the segments up to that common centre are evaluated.
   */
  bool geometric(int target, int observer, double t, bool velocity, double state[6]) {
    Chain &tc = spk().targetChain;
    Chain &oc = spk().observerChain;
    chain(target, t, tc);
    chain(observer, t, oc);
    for (size_t o = 0; o < oc.size; o++) {
      for (size_t l = 0; l < tc.size; l++) {
        if (tc.links[l].body == oc.links[o].body) {
          double ts[6], os[6];
          if (!chainState(tc, l, t, velocity, ts)) return false;
          if (!chainState(oc, o, t, velocity, os)) return false;
          for (int i = 0; i < 6; i++) state[i] = ts[i] - os[i];
          return true;
        }
      }
    }
    // No common centre: a segment of either chain that cannot be read is
    // the fault to report first.
    double unused[6];
    for (Chain *c : {&tc, &oc}) {
      size_t read = c->back().segment.summary ? c->size : c->size - 1;
      if (!chainState(*c, read, t, velocity, unused)) return false;
    }
    char when[64];
    std::snprintf(when, sizeof when, "%.6f", t);
    NaifLayer::signalError("SPICE(SPKINSUFFDATA)", "The loaded SPK files do not give the "
        "state of the body " + std::to_string(target) + " relative to the body " +
        std::to_string(observer) + " at " + when + " seconds past J2000.");
    return false;
  }

  //! The correction named by the text: its letters in any case, blanks ignored.
  bool correction(char const *text, Correction &c) {
    // The longest name has 4 characters: a longer word is none of them.
    char word[6];
    size_t n = 0;
    for (char const *p = text ? text : ""; *p && n < sizeof word - 1; p++) {
      if (*p != ' ') word[n++] = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
    }
    word[n] = '\0';
    if (std::strcmp(word, "NONE") == 0) c = Correction::None;
    else if (std::strcmp(word, "LT") == 0) c = Correction::LightTime;
    else if (std::strcmp(word, "LT+S") == 0) c = Correction::LightTimeStellar;
    else {
      NaifLayer::signalError("SPICE(INVALIDOPTION)", "The aberration correction '" +
          NaifLayer::text(text) + "' is not one of NONE, LT and LT+S.");
      return false;
    }
    return true;
  }

  double norm(double const v[3]) {
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  }

  /**
   * First-order stellar aberration: the position turned towards the
   * observer's velocity (relative to the solar-system barycentre) by the
   * angle asin(|u x v/c|), u the unit position.
   */
  bool aberrate(double p[3], double const v[3]) {
    double len = norm(p);
    if (len == 0.0) return true;
    double u[3] = {p[0] / len, p[1] / len, p[2] / len};
    double b[3] = {v[0] / SpeedOfLight, v[1] / SpeedOfLight, v[2] / SpeedOfLight};
    if (norm(b) >= 1.0) {
      NaifLayer::signalError("SPICE(VALUEOUTOFRANGE)", "The observer moves faster than light.");
      return false;
    }
    double h[3] = {u[1] * b[2] - u[2] * b[1], u[2] * b[0] - u[0] * b[2],
                   u[0] * b[1] - u[1] * b[0]};
    double sinphi = norm(h);
    if (sinphi == 0.0) return true;
    double phi = std::asin(sinphi);
    for (double &x : h) x /= sinphi;
    double hxu[3] = {h[1] * u[2] - h[2] * u[1], h[2] * u[0] - h[0] * u[2],
                     h[0] * u[1] - h[1] * u[0]};
    for (int i = 0; i < 3; i++) p[i] = len * (std::cos(phi) * u[i] + std::sin(phi) * hxu[i]);
    return true;
  }

  /**
   * The state of target relative to observer at et in the frame ref, with
   * the correction. Without velocity only the position is made (and needed
   * of the segments' frames).
   */
  bool apparent(char const *routine, SpiceInt target, SpiceDouble et, ConstSpiceChar *ref,
                ConstSpiceChar *abcorr, SpiceInt observer, bool velocity, double state[6],
                double &lt) {
    Correction corr;
    if (!correction(abcorr, corr)) return false;
    // The frame asked for most, named plainly, needs no look-up.
    int refCode = 1;
    bool plainJ2000 = ref && std::strcmp(ref, "J2000") == 0;
    std::string refName = plainJ2000 ? std::string() : NaifLayer::text(ref);
    if (!plainJ2000 && !NaifLayer::frameCode(refName, refCode)) {
      NaifLayer::signalError("SPICE(UNKNOWNFRAME)", std::string(routine) + ": the frame '" +
                             refName + "' is not known.");
      return false;
    }
    if (corr == Correction::None) {
      if (!geometric(target, observer, et, velocity, state)) return false;
      lt = norm(state) / SpeedOfLight;
    }
    else {
      double obs[6], targ[6];
      if (!geometric(observer, 0, et, velocity || corr == Correction::LightTimeStellar, obs)) {
        return false;
      }
      if (!geometric(target, 0, et, velocity, targ)) return false;
      double r[3];
      for (int i = 0; i < 3; i++) r[i] = targ[i] - obs[i];
      lt = norm(r) / SpeedOfLight;
      if (!geometric(target, 0, et - lt, velocity, targ)) return false;
      for (int i = 0; i < 3; i++) r[i] = targ[i] - obs[i];
      double dist = norm(r);
      lt = dist / SpeedOfLight;
      double rate = 0.0;
      if (velocity && dist > 0.0) {
        // The light time changes as the distance does: d(lt)/dt.
        double closing = 0.0, along = 0.0;
        for (int i = 0; i < 3; i++) {
          closing += r[i] / dist * (targ[i + 3] - obs[i + 3]);
          along += r[i] / dist * targ[i + 3];
        }
        rate = closing / (SpeedOfLight + along);
      }
      for (int i = 0; i < 3; i++) {
        state[i] = r[i];
        state[i + 3] = velocity ? targ[i + 3] * (1.0 - rate) - obs[i + 3] : 0.0;
      }
      if (corr == Correction::LightTimeStellar && !aberrate(state, obs + 3)) return false;
    }
    if (refCode != 1) {
      double xform[6][6];
      bool rotationOnly = false;
      if (!NaifLayer::frameToJ2000(refCode, et, xform, rotationOnly)) {
        if (!rotationOnly) return false;
        if (velocity) {
          NaifLayer::signalError("SPICE(NOFRAMECONNECT)", std::string(routine) +
              ": the frame '" + refName + "' has no state transformation to J2000.");
          return false;
        }
      }
      // The inverse of [R 0; D R] is [R' 0; D' R'].
      double inverse[6][6];
      for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 3; j++) {
          inverse[i][j] = inverse[i + 3][j + 3] = xform[j][i];
          inverse[i + 3][j] = xform[j + 3][i];
          inverse[i][j + 3] = 0.0;
        }
      }
      transform(inverse, state, state, velocity);
    }
    return true;
  }

  // The built-in inertial frames.
  struct Inertial {
    char const *name;
    int code;
  };
  const Inertial BuiltIn[] = {{"J2000", 1}, {"B1950", 2}, {"ECLIPJ2000", 17}};

  //! out = the frame rotation by angle about the axis (0 = x, 1 = y, 2 = z), times in.
  void rotateFrame(double angle, int axis, double const in[3][3], double out[3][3]) {
    int i = (axis + 1) % 3, j = (axis + 2) % 3;
    double c = std::cos(angle), s = std::sin(angle);
    double r[3][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    r[axis][axis] = 1.0;
    r[i][i] = c;
    r[i][j] = s;
    r[j][i] = -s;
    r[j][j] = c;
    double m[3][3];
    for (int a = 0; a < 3; a++) {
      for (int b = 0; b < 3; b++) {
        m[a][b] = r[a][0] * in[0][b] + r[a][1] * in[1][b] + r[a][2] * in[2][b];
      }
    }
    std::memcpy(out, m, sizeof m);
  }

  /**
   * The rotation from J2000 to B1950: J2000 precessed back to the Besselian
   * epoch 1950.0 (JD 2433282.42345905) by the IAU 1976 precession,
   * [-z]3 [theta]2 [-zeta]3.
   */
  void j2000ToB1950(double m[3][3]) {
    const double t = (2433282.42345905 - 2451545.0) / 36525.0;
    const double arcsec = M_PI / (180.0 * 3600.0);
    double zeta = (2306.2181 * t + 0.30188 * t * t + 0.017998 * t * t * t) * arcsec;
    double z = (2306.2181 * t + 1.09468 * t * t + 0.018203 * t * t * t) * arcsec;
    double theta = (2004.3109 * t - 0.42665 * t * t - 0.041833 * t * t * t) * arcsec;
    double identity[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    rotateFrame(-zeta, 2, identity, m);
    rotateFrame(theta, 1, m, m);
    rotateFrame(-z, 2, m, m);
  }
}

namespace NaifLayer {
  void setFrameTransformer(FrameTransformer *transformer) {
    Lock lock;
    spk().transformer.reset(transformer);
  }

  bool frameCode(std::string const &name, int &code) {
    Lock lock;
    std::string n = upperTrimmed(name);
    for (Inertial const &f : BuiltIn) {
      if (n == f.name) {
        code = f.code;
        return true;
      }
    }
    return spk().transformer && spk().transformer->frameCode(name, code);
  }

  bool frameToJ2000(int frame, double et, double xform[6][6], bool &rotationOnly) {
    Lock lock;
    rotationOnly = false;
    for (int i = 0; i < 6; i++) {
      for (int j = 0; j < 6; j++) xform[i][j] = i == j ? 1.0 : 0.0;
    }
    if (frame == 1) return true;
    if (frame == 17) {
      // Ecliptic coordinates turn into J2000 about the x axis by the obliquity.
      static const double c = std::cos(EclipticObliquity), s = std::sin(EclipticObliquity);
      for (int k = 0; k < 6; k += 3) {
        xform[k + 1][k + 1] = c;
        xform[k + 1][k + 2] = -s;
        xform[k + 2][k + 1] = s;
        xform[k + 2][k + 2] = c;
      }
      return true;
    }
    if (frame == 2) {
      double m[3][3];
      j2000ToB1950(m);
      for (int k = 0; k < 6; k += 3) {
        for (int i = 0; i < 3; i++) {
          for (int j = 0; j < 3; j++) xform[k + i][k + j] = m[j][i];
        }
      }
      return true;
    }
    if (spk().transformer) return spk().transformer->toJ2000(frame, et, xform, rotationOnly);
    signalError("SPICE(UNKNOWNFRAME)", "The frame " + std::to_string(frame) +
                " is not one of the built-in inertial frames, and no frame kernels are read.");
    return false;
  }
}

extern "C" {

void spkez_c(SpiceInt targ, SpiceDouble et, ConstSpiceChar *ref, ConstSpiceChar *abcorr,
             SpiceInt obs, SpiceDouble starg[6], SpiceDouble *lt) {
  NaifLayer::Lock lock;
  if (failed_c()) return;
  double state[6], light = 0.0;
  if (!apparent("spkez_c", targ, et, ref, abcorr, obs, true, state, light)) return;
  for (int i = 0; i < 6; i++) starg[i] = state[i];
  if (lt) *lt = light;
}

void spkezp_c(SpiceInt targ, SpiceDouble et, ConstSpiceChar *ref, ConstSpiceChar *abcorr,
              SpiceInt obs, SpiceDouble ptarg[3], SpiceDouble *lt) {
  NaifLayer::Lock lock;
  if (failed_c()) return;
  double state[6], light = 0.0;
  if (!apparent("spkezp_c", targ, et, ref, abcorr, obs, false, state, light)) return;
  for (int i = 0; i < 3; i++) ptarg[i] = state[i];
  if (lt) *lt = light;
}

}
