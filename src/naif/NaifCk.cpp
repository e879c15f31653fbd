// Pointing of the NAIF toolkit layer from CK files of type 3 (ckfrot_).
//
// A CK summary holds the start and end clock ticks and the integers
// instrument, reference frame, data type, angular-velocity flag, begin and
// end address. A type 3 segment holds N records (a quaternion, scalar first,
// whose q2m_c is the rotation from the reference frame to the instrument
// frame, and with the flag set the angular velocity in reference-frame
// coordinates), their N ticks, a directory of every 100th tick, the NI
// start ticks of its interpolation intervals and their directory, then NI
// and N. Between two records of one interval the rotation turns at a
// constant rate about a fixed axis and the angular velocity is interpolated
// linearly; between intervals there is no pointing.
#include "NaifToolkit.h"
#include "NaifLayer.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

namespace {
  //! The directory of a checked type 3 segment.
  struct CkSegment {
    int begin = 0, end = 0;
    long records = 0, intervals = 0;
    int recordSize = 4;
    std::vector<double> ticks;
    std::vector<double> starts;
    long cachedFirst = -1;    //!< the first of the records held in cached
    double cached[14];        //!< two consecutive records, read together
  };

  std::map<std::pair<int, size_t>, CkSegment> &segmentCache() {
    static std::map<std::pair<int, size_t>, CkSegment> cache;
    return cache;
  }

  bool whole(double v, long &n) {
    if (!(v >= 0.0 && v < 2.0e9) || v != std::floor(v)) return false;
    n = static_cast<long>(v);
    return true;
  }

  bool bad(int handle, std::string const &why) {
    NaifLayer::signalError("SPICE(BADCKSEGMENT)", "A type 3 CK segment of the file with handle " +
                           std::to_string(handle) + " " + why + ".");
    return false;
  }

  /**
   * The directory of a segment, read and checked on first use: the counts
   * must fit the segment's address range exactly before any of them is used
   * as an address, and the ticks must ascend.
   */
  bool segment(int handle, size_t index, NaifLayer::DafSummary const &sum, CkSegment *&out) {
    std::pair<int, size_t> key(handle, index);
    auto found = segmentCache().find(key);
    if (found != segmentCache().end() && found->second.begin == sum.ic[4] &&
        found->second.end == sum.ic[5]) {
      out = &found->second;
      return true;
    }
    CkSegment s;
    s.begin = sum.ic[4];
    s.end = sum.ic[5];
    s.recordSize = sum.ic[3] ? 7 : 4;
    long length = static_cast<long>(s.end) - s.begin + 1;
    if (s.begin < 1 || length < 2 + 1 + s.recordSize + 1) {
      return bad(handle, "is too short for one record");
    }
    double counts[2];
    if (!NaifLayer::dafRead(handle, s.end - 1, s.end, counts)) return false;
    if (!whole(counts[0], s.intervals) || !whole(counts[1], s.records) || s.records < 1 ||
        s.intervals < 1 || s.intervals > s.records) {
      return bad(handle, "has interval and record counts that are not valid");
    }
    long expected = s.records * (s.recordSize + 1) + (s.records - 1) / 100 + s.intervals +
                    (s.intervals - 1) / 100 + 2;
    if (expected != length) {
      return bad(handle, "holds " + std::to_string(length) + " numbers, but its " +
                 std::to_string(s.records) + " records and " + std::to_string(s.intervals) +
                 " intervals need " + std::to_string(expected));
    }
    int tickStart = s.begin + static_cast<int>(s.records * s.recordSize);
    s.ticks.resize(s.records);
    if (!NaifLayer::dafRead(handle, tickStart, tickStart + static_cast<int>(s.records) - 1,
                            s.ticks.data())) {
      return false;
    }
    int startStart = tickStart + static_cast<int>(s.records + (s.records - 1) / 100);
    s.starts.resize(s.intervals);
    if (!NaifLayer::dafRead(handle, startStart, startStart + static_cast<int>(s.intervals) - 1,
                            s.starts.data())) {
      return false;
    }
    for (long i = 0; i < s.records; i++) {
      if (!std::isfinite(s.ticks[i]) || (i > 0 && !(s.ticks[i] >= s.ticks[i - 1]))) {
        return bad(handle, "has record times that do not ascend");
      }
    }
    for (long i = 0; i < s.intervals; i++) {
      if (!std::isfinite(s.starts[i]) || (i > 0 && !(s.starts[i] > s.starts[i - 1]))) {
        return bad(handle, "has interval start times that do not ascend");
      }
    }
    CkSegment &stored = segmentCache()[key];
    stored = std::move(s);
    out = &stored;
    return true;
  }

  /**
   * Record i of the segment. Records are read in pairs and the last pair is
   * kept, so that consecutive times in one record interval read the file once.
   */
  bool record(int handle, CkSegment &s, long i, double q[4], double av[3]) {
    if (s.cachedFirst < 0 || i < s.cachedFirst || i > s.cachedFirst + 1) {
      long first = std::min(i, s.records - 2 >= 0 ? s.records - 2 : 0L);
      long count = std::min(2L, s.records - first);
      int address = s.begin + static_cast<int>(first * s.recordSize);
      s.cachedFirst = -1;
      if (!NaifLayer::dafRead(handle, address, address + static_cast<int>(count) * s.recordSize - 1,
                              s.cached)) {
        return false;
      }
      s.cachedFirst = first;
    }
    double const *data = s.cached + (i - s.cachedFirst) * s.recordSize;
    std::copy(data, data + 4, q);
    for (int k = 0; k < 3; k++) av[k] = s.recordSize == 7 ? data[4 + k] : 0.0;
    return true;
  }

  /**
   * The pointing of one segment at ticks t: false with an error pending when
   * it cannot be read; found false when t falls outside its records or in a
   * gap between interpolation intervals.
   */
  bool evaluate(int handle, CkSegment &s, double t, NaifLayer::CkPointing &p,
                bool &found) {
    found = false;
    if (t < s.ticks.front() || t > s.ticks.back()) return true;
    long i = static_cast<long>(std::upper_bound(s.ticks.begin(), s.ticks.end(), t) -
                               s.ticks.begin()) - 1;
    double q1[4], av1[3];
    if (!record(handle, s, i, q1, av1)) return false;
    if (s.ticks[i] == t) {
      q2m_c(q1, p.c);
      std::copy(av1, av1 + 3, p.av);
      found = true;
      return true;
    }
    // The interval holding record i must also hold record i + 1.
    long k = static_cast<long>(std::upper_bound(s.starts.begin(), s.starts.end(), t) -
                               s.starts.begin()) - 1;
    if (k + 1 < s.intervals && s.ticks[i + 1] >= s.starts[k + 1]) return true;
    double q2[4], av2[3];
    if (!record(handle, s, i + 1, q2, av2)) return false;
    double c1[3][3], c2[3][3], d[3][3], axis[3], angle, r[3][3];
    q2m_c(q1, c1);
    q2m_c(q2, c2);
    // C(t) = R(f) C1 with R(1) = C2 C1^T, turning at a constant rate.
    mxmt_c(c2, c1, d);
    raxisa_c(d, axis, &angle);
    double f = (t - s.ticks[i]) / (s.ticks[i + 1] - s.ticks[i]);
    axisar_c(axis, f * angle, r);
    mxm_c(r, c1, p.c);
    for (int j = 0; j < 3; j++) p.av[j] = (1.0 - f) * av1[j] + f * av2[j];
    found = true;
    return true;
  }
}

namespace NaifLayer {
  bool ckPointing(int inst, double et, bool needRate, CkPointing &pointing, bool &found) {
    Lock lock;
    found = false;
    if (failed_c()) return false;
    bool haveTicks = false;
    double ticks = 0.0;
    std::vector<int> handles = loadedHandles("CK");
    for (size_t h = handles.size(); h-- > 0;) {
      std::vector<DafSummary> const *sums = dafSummaries(handles[h]);
      if (!sums) continue;
      for (size_t n = sums->size(); n-- > 0;) {
        DafSummary const &sum = (*sums)[n];
        if (sum.dc.size() < 2 || sum.ic.size() < 6 || sum.ic[0] != inst) continue;
        if (needRate && !sum.ic[3]) continue;
        if (!haveTicks) {
          sce2c_c(inst / 1000, et, &ticks);
          if (failed_c()) return false;
          haveTicks = true;
        }
        if (ticks < sum.dc[0] || ticks > sum.dc[1]) continue;
        if (sum.ic[2] != 3) {
          signalError("SPICE(CKUNKNOWNDATATYPE)", "The CK segment of instrument " +
                      std::to_string(inst) + " covering et " + std::to_string(et) +
                      " is of type " + std::to_string(sum.ic[2]) +
                      "; pointing is read from type 3 segments only.");
          return false;
        }
        CkSegment *s = nullptr;
        if (!segment(handles[h], n, sum, s)) return false;
        if (!evaluate(handles[h], *s, ticks, pointing, found)) return false;
        if (found) {
          pointing.hasRate = sum.ic[3] != 0;
          pointing.reference = sum.ic[1];
          return true;
        }
      }
    }
    return true;
  }
}

extern "C" {

void ckfrot_(SpiceInt *inst, SpiceDouble *et, SpiceDouble *rotate, SpiceInt *ref,
             SpiceBoolean *found) {
  NaifLayer::Lock lock;
  *found = SPICEFALSE;
  if (failed_c()) return;
  NaifLayer::CkPointing p;
  bool have = false;
  if (!NaifLayer::ckPointing(*inst, *et, false, p, have) || !have) return;
  // The rotation from the instrument to the reference frame is C^T, whose
  // column-major elements are those of C in row-major order.
  for (int i = 0; i < 3; i++) {
    for (int j = 0; j < 3; j++) rotate[3 * i + j] = p.c[i][j];
  }
  *ref = p.reference;
  *found = SPICETRUE;
}

}
