// Reference frames of the NAIF toolkit layer: the frame registry (built-in
// frames and those of frame kernels), fixed-offset (TK) frames, and the
// rotations and state transformations between any two frames (refchg_,
// frmchg_, pxform_c), which also serve the SPK segments' frames.
//
// Every frame is turned into J2000 by walking from it to its base frame
// until J2000 is reached: an inertial frame is fixed to J2000, a body-fixed
// frame's base is J2000 (NaifBodyFrames.cpp), a CK frame's base is the
// reference frame of the segment that points it, a TK frame's base is its
// relative frame.
#include "NaifToolkit.h"
#include "NaifLayer.h"
#include "NaifFrames.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {
  using NaifFrames::State;

  //! Longest frame chain walked before the definitions count as circular.
  const int MaxChain = 100;

  // Turns frame codes and names into Frame records, and chains of such frames into 6x6 state
  // transformations. lookup and code answer from caches that are dropped when the kernel pool's
  // generation changes. link gives one step from a frame to its base, Walk multiplies such steps
  // together, and between lets two walks advance in turns until they share a frame, then joins
  // them there. The extern "C" routines take the layer's lock, which must nest because link calls
  // tkfram_ and zzdynrot_ while it is held. They write a rotation or transformation after success
  // alone, so on failure the caller's matrix keeps its contents.
  struct BuiltInFrame {
    char const *name;
    int code;
    int center;
  };

  //! The body-fixed frames of the built-in bodies, with the toolkit's published codes.
  const BuiltInFrame BodyFrames[] = {
    {"IAU_SUN", 10010, 10},
    {"IAU_MERCURY", 10011, 199}, {"IAU_VENUS", 10012, 299}, {"IAU_EARTH", 10013, 399},
    {"IAU_MARS", 10014, 499}, {"IAU_JUPITER", 10015, 599}, {"IAU_SATURN", 10016, 699},
    {"IAU_URANUS", 10017, 799}, {"IAU_NEPTUNE", 10018, 899}, {"IAU_PLUTO", 10019, 999},
    {"IAU_MOON", 10020, 301}, {"IAU_PHOBOS", 10021, 401}, {"IAU_DEIMOS", 10022, 402},
    {"IAU_IO", 10023, 501}, {"IAU_EUROPA", 10024, 502}, {"IAU_GANYMEDE", 10025, 503},
    {"IAU_CALLISTO", 10026, 504}, {"IAU_AMALTHEA", 10027, 505}, {"IAU_HIMALIA", 10028, 506},
    {"IAU_ELARA", 10029, 507}, {"IAU_PASIPHAE", 10030, 508}, {"IAU_SINOPE", 10031, 509},
    {"IAU_LYSITHEA", 10032, 510}, {"IAU_CARME", 10033, 511}, {"IAU_ANANKE", 10034, 512},
    {"IAU_LEDA", 10035, 513}, {"IAU_THEBE", 10036, 514}, {"IAU_ADRASTEA", 10037, 515},
    {"IAU_METIS", 10038, 516}, {"IAU_MIMAS", 10039, 601}, {"IAU_ENCELADUS", 10040, 602},
    {"IAU_TETHYS", 10041, 603}, {"IAU_DIONE", 10042, 604}, {"IAU_RHEA", 10043, 605},
    {"IAU_TITAN", 10044, 606}, {"IAU_HYPERION", 10045, 607}, {"IAU_IAPETUS", 10046, 608},
    {"IAU_PHOEBE", 10047, 609}, {"IAU_JANUS", 10048, 610}, {"IAU_EPIMETHEUS", 10049, 611},
    {"IAU_HELENE", 10050, 612}, {"IAU_TELESTO", 10051, 613}, {"IAU_CALYPSO", 10052, 614},
    {"IAU_ATLAS", 10053, 615}, {"IAU_PROMETHEUS", 10054, 616}, {"IAU_PANDORA", 10055, 617},
    {"IAU_ARIEL", 10056, 701}, {"IAU_UMBRIEL", 10057, 702}, {"IAU_TITANIA", 10058, 703},
    {"IAU_OBERON", 10059, 704}, {"IAU_MIRANDA", 10060, 705}, {"IAU_TRITON", 10061, 801},
    {"IAU_NEREID", 10062, 802}, {"IAU_CHARON", 10063, 901},
  };

  // The code serves as the class id too, so readFrame copies it there and link can hand 1 or 17 to
  // frameToJ2000. A code added here also has to be admitted by the class 1 test in link.
  const BuiltInFrame InertialFrames[] = {{"J2000", 1, 0}, {"ECLIPJ2000", 17, 0}};

  // False covers both an absent variable and one with several values, and value then keeps what it
  // held. cidfrm_c relies on this: its code stays 0 when no assignment exists.
  bool poolInteger(std::string const &name, int &value) {
    std::vector<double> v;
    if (!NaifLayer::poolNumbers(name, v) || v.size() != 1) return false;
    // Pool numbers are doubles; rounding to the nearest integer keeps a value such as
    // 10012.9999999 from being cut to 10012.
    value = static_cast<int>(std::lround(v[0]));
    return true;
  }

  // Like poolInteger, accepts exactly one value and otherwise leaves the output alone. A caller
  // that must tell an absent variable from an ill-formed one asks present afterwards.
  bool poolString(std::string const &name, std::string &value) {
    std::vector<std::string> v;
    if (!NaifLayer::poolStrings(name, v) || v.size() != 1) return false;
    value = v[0];
    return true;
  }

  // Asks for both types, since a name given as a number would look absent to a search for strings
  // alone.
  bool present(std::string const &name) {
    std::vector<double> n;
    std::vector<std::string> s;
    return NaifLayer::poolNumbers(name, n) || NaifLayer::poolStrings(name, s);
  }

  // The starting value of a walk and the answer for a frame turned into itself.
  void identity6(State x) {
    for (int i = 0; i < 6; i++) {
      for (int j = 0; j < 6; j++) x[i][j] = i == j ? 1.0 : 0.0;
    }
  }

  //! out = a * b for 6x6 matrices (out may be a or b).
  void multiply6(double const a[6][6], double const b[6][6], State out) {
    // The product is gathered in t because Walk::step passes the same matrix as left factor and
    // result. Writing straight to out would change a row of a while its later columns still need
    // it.
    double t[6][6];
    for (int i = 0; i < 6; i++) {
      for (int j = 0; j < 6; j++) {
        double s = 0.0;
        for (int k = 0; k < 6; k++) s += a[i][k] * b[k][j];
        t[i][j] = s;
      }
    }
    std::copy(&t[0][0], &t[0][0] + 36, &out[0][0]);
  }

  //! The state transformation [r 0; d r] (row-major).
  void fromBlocks(double const r[3][3], double const d[3][3], State x) {
    for (int i = 0; i < 3; i++) {
      for (int j = 0; j < 3; j++) {
        x[i][j] = r[i][j];
        // Velocity transforms as v' = r v + d x, so the rotation appears in both diagonal blocks
        // and its derivative below the first.
        x[i + 3][j + 3] = r[i][j];
        x[i][j + 3] = 0.0;
        // A null d means a constant rotation or an unwanted rate; both give a zero block, so the
        // matrix alone cannot tell them apart.
        x[i + 3][j] = d ? d[i][j] : 0.0;
      }
    }
  }

  //! The inverse [R^T 0; D^T R^T] of a state transformation (row-major).
  void invert6(double const x[6][6], State out) {
    // Holds for rotations only: the transpose of R is its inverse, and the derivative of the
    // transpose is the transpose of D. A general 6x6 matrix would not be inverted by this.
    double t[6][6];
    for (int i = 0; i < 3; i++) {
      for (int j = 0; j < 3; j++) {
        t[i][j] = x[j][i];
        t[i + 3][j + 3] = x[j][i];
        t[i][j + 3] = 0.0;
        t[i + 3][j] = x[j + 3][i];
      }
    }
    std::copy(&t[0][0], &t[0][0] + 36, &out[0][0]);
  }

  // Returns false so that a caller can signal and leave in one statement.
  bool unknownFrame(char const *routine, int code) {
    NaifLayer::signalError("SPICE(UNKNOWNFRAME)", std::string(routine) + ": the frame code " +
                           std::to_string(code) + " is not one of a built-in frame or of a "
                           "loaded frame kernel.");
    return false;
  }

  // code should be the frame where the way ends, which need not be one the user asked for. As with
  // unknownFrame, the false result is passed straight on.
  bool noConnection(int code, double et, std::string const &why) {
    NaifLayer::signalError("SPICE(NOFRAMECONNECT)", "At et " + std::to_string(et) +
                           " the frame " + std::to_string(code) + " cannot be turned into "
                           "the other frame: " + why + ".");
    return false;
  }

  /**
   * One link of a frame chain: the state transformation from the frame to
   * its base frame. rate is false when only the rotation is known (a CK
   * segment without angular velocity serves). missing tells why when the
   * frame has no base frame at et (no pointing, no offset definition), which
   * is not an error by itself: a chain may join another below that frame.
   * False with an error pending when the frame cannot be used at et.
   */
  bool link(int code, double et, bool wantRate, State x, int &base, bool &rate,
            std::string &missing) {
    NaifFrames::Frame f;
    bool known = false;
    // A false lookup means a malformed definition with its error already pending, whereas a code
    // that nobody defines comes back as known == false and gets its error here.
    if (!NaifFrames::lookup(code, f, known)) return false;
    if (!known) return unknownFrame("refchg_", code);
    rate = true;
    identity6(x);
    switch (f.frameClass) {
      case 1: {
        int id = f.classId;
        // The class id is tested, not the code: a kernel may define its own inertial frame, for
        // example code -77090 with class id 17, which then acts as ECLIPJ2000.
        if (id != 1 && id != 17) {
          NaifLayer::signalError("SPICE(INVALIDFRAMEDEF)", "The inertial frame " +
                                 std::to_string(code) + " (class id " + std::to_string(id) +
                                 ") is not one of the built-in inertial frames.");
          return false;
        }
        bool rotationOnly = false;
        base = 1;
        // rotationOnly is not consulted, as a frame fixed to J2000 has no rate that could be
        // lacking.
        return NaifLayer::frameToJ2000(id, et, x, rotationOnly);
      }
      case 2: {
        double r[3][3], d[3][3];
        // bodyRotation goes from J2000 to the body while a link goes from the frame to its base,
        // hence the inversion below. Without wantRate, d is not computed, so it must not be passed
        // on.
        if (!NaifFrames::bodyRotation(f.classId, et, wantRate, r, d)) return false;
        State toBody;
        fromBlocks(r, wantRate ? d : nullptr, toBody);
        invert6(toBody, x);
        base = 1;
        return true;
      }
      case 3: {
        NaifLayer::CkPointing p;
        bool found = false;
        // With rates wanted, pointing that has angular velocity is asked for first, even if a
        // segment without it has higher priority. The rotation may therefore differ from the one
        // found without wantRate for the same time.
        if (wantRate && !NaifLayer::ckPointing(f.classId, et, true, p, found)) return false;
        if (!found) {
          // The fallback takes pointing of either kind. With wantRate false this is the first
          // request, and rate becomes false whatever the segment holds; refchg_ and pxform_c do
          // not read it.
          if (!NaifLayer::ckPointing(f.classId, et, false, p, found)) return false;
          if (!found) {
            missing = "no pointing of the CK instrument " + std::to_string(f.classId) +
                      " is loaded for this time";
            return true;
          }
          rate = false;
        }
        // Zeros stand in for an unknown angular velocity, giving a zero rate block. It is the
        // false rate that marks this block as meaningless.
        double av[3] = {0, 0, 0};
        if (rate) std::copy(p.av, p.av + 3, av);
        State toInstrument;
        rav2xf_c(p.c, av, toInstrument);
        invert6(toInstrument, x);
        // The base comes from the segment that served, so the chain of one CK frame can run
        // through different frames at different times.
        base = p.reference;
        return true;
      }
      case 4: {
        SpiceInt id = f.classId, relative = 0;
        SpiceBoolean found = SPICEFALSE;
        double rot[9];
        tkfram_(&id, rot, &relative, &found);
        // Tested before found, because tkfram_ clears found for a malformed definition as well;
        // the other order would report an error as a mere missing definition.
        if (failed_c()) return false;
        if (!found) {
          missing = "the fixed-offset frame has no TKFRAME_" + std::to_string(f.classId) +
                    " definition";
          return true;
        }
        double r[3][3];
        for (int i = 0; i < 3; i++) {
          // tkfram_ returns column-major order: element (1, 0) is rot[1], which in row-major order
          // would be (0, 1).
          for (int j = 0; j < 3; j++) r[i][j] = rot[i + 3 * j];
        }
        fromBlocks(r, nullptr, x);
        base = relative;
        return true;
      }
      case 5: {
        SpiceInt id = f.classId, center = f.center, basfrm = 0;
        double e = et, rot[9];
        // zzdynrot_ signals the error that the false result promises, so base is left unset.
        zzdynrot_(&id, &center, &e, rot, &basfrm);
        return false;
      }
      // readFrame accepts any class number, so this is where one outside 1 to 5, such as 9, is
      // turned down.
      default:
        NaifLayer::signalError("SPICE(UNKNOWNFRAMETYPE)", "The frame " + std::to_string(code) +
                               " has the class " + std::to_string(f.frameClass) +
                               ", which is none of 1 to 5.");
        return false;
    }
  }
}

namespace {
  //! A state transformation that a vector can hold.
  struct Transform {
    // A bare array cannot be assigned or pushed into a vector; wrapped in a struct it is copied
    // whole.
    State x;
  };

  /**
   * The frames from a start frame towards J2000, one link at a time, with
   * the transformation from the start frame into each and whether all links
   * up to it have rates.
   */
  struct Walk {
    // The three vectors grow together: index k of each belongs to the same frame, and index 0 is
    // the start frame with the identity.
    std::vector<int> frames;
    std::vector<Transform> toFrame;
    std::vector<bool> rates;
    // Set on reaching J2000 or a frame without a base. Later steps then succeed without adding a
    // frame, which between recognises by the unchanged size.
    bool done = false;
    std::string missing;  //!< why the last frame has no base frame, when it has none

    // toFrame(1) holds zeros at first, and every later product is built on it, so the identity has
    // to be set here.
    explicit Walk(int start) : frames{start}, toFrame(1), rates{true} {
      identity6(toFrame[0].x);
    }

    //! Adds the base frame of the last frame, unless the walk is over.
    bool step(double et, bool wantRate) {
      if (done) return true;
      int current = frames.back();
      if (current == 1) {
        done = true;
        return true;
      }
      // The start frame plus 100 links make 101 entries, and the next step fails. Two frames
      // defined relative to each other end here instead of looping forever.
      if (frames.size() > static_cast<size_t>(MaxChain)) {
        NaifLayer::signalError("SPICE(FRAMELOOP)", "The frame chain from the frame " +
                               std::to_string(frames.front()) + " does not reach J2000 within " +
                               std::to_string(MaxChain) + " frames.");
        return false;
      }
      Transform l;
      int base = 0;
      bool linkRate = true;
      if (!link(current, et, wantRate, l.x, base, linkRate, missing)) return false;
      if (!missing.empty()) {
        done = true;
        return true;
      }
      // l leads from the current frame to its base and toFrame.back() from the start to the
      // current frame, so l must be the left factor to give start to base.
      multiply6(l.x, toFrame.back().x, l.x);
      // One link without a rate spoils every later entry but none before it, so a join below that
      // link keeps its rates.
      bool rate = rates.back() && linkRate;
      frames.push_back(base);
      toFrame.push_back(l);
      rates.push_back(rate);
      return true;
    }
  };
}

namespace NaifFrames {
  Caches &caches() {
    static Caches c;
    static unsigned long generation = 0;
    static bool filled = false;
    unsigned long now = NaifLayer::poolGeneration();
    // filled forces the first pass through, since the pool's generation might equal the initial 0.
    // The maps are members of one static object, so references to them stay valid, but iterators
    // and entries do not survive a pool change.
    if (!filled || now != generation) {
      c = Caches();
      generation = now;
      filled = true;
    }
    return c;
  }

  bool lookup(int code, Frame &frame, bool &known) {
    // Unknown codes are cached too, with first == false, which saves repeated pool searches. A
    // malformed definition is not cached, so each lookup of it signals its error anew.
    std::map<int, std::pair<bool, Frame>> &cached = caches().frames;
    auto it = cached.find(code);
    if (it != cached.end()) {
      known = it->second.first;
      if (known) frame = it->second.second;
      return true;
    }
    if (!readFrame(code, frame, known)) return false;
    cached[code] = std::make_pair(known, known ? frame : Frame());
    return true;
  }

  bool readFrame(int code, Frame &frame, bool &known) {
    known = false;
    // Built-in frames come before the pool, so a kernel cannot redefine their codes.
    for (BuiltInFrame const &b : InertialFrames) {
      if (b.code == code) {
        frame = {b.code, b.name, b.center, 1, b.code};
        known = true;
        return true;
      }
    }
    for (BuiltInFrame const &b : BodyFrames) {
      if (b.code == code) {
        // A body-fixed frame's class id is its body, the number bodyRotation expects: 10014
        // becomes centre 499, class 2, class id 499.
        frame = {b.code, b.name, b.center, 2, b.center};
        known = true;
        return true;
      }
    }
    std::string prefix = "FRAME_" + std::to_string(code) + "_";
    std::string name;
    if (!poolString(prefix + "NAME", name)) {
      // An absent NAME means an unknown code and is no error; a NAME that exists but is not a
      // single string is one.
      if (present(prefix + "NAME")) {
        NaifLayer::signalError("SPICE(INVALIDFRAMEDEF)", "The variable " + prefix +
                               "NAME of a frame kernel must hold one name.");
        return false;
      }
      return true;
    }
    int frameClass = 0, classId = 0, center = 0;
    if (!poolInteger(prefix + "CLASS", frameClass) || !poolInteger(prefix + "CLASS_ID", classId)) {
      NaifLayer::signalError("SPICE(INVALIDFRAMEDEF)", "The frame " + std::to_string(code) + " '" +
                             name + "' needs one number in each of " + prefix + "CLASS and " +
                             prefix + "CLASS_ID.");
      return false;
    }
    std::string centerName;
    // The centre may be text or a number. Text is tried first and converted through the body
    // names, so those must be loaded for a body that is not built in.
    if (poolString(prefix + "CENTER", centerName)) {
      SpiceBoolean found = SPICEFALSE;
      bodn2c_c(centerName.c_str(), &center, &found);
      if (!found) {
        NaifLayer::signalError("SPICE(INVALIDFRAMEDEF)", "The centre '" + centerName +
                               "' of the frame " + std::to_string(code) + " is not a body name.");
        return false;
      }
    } else if (!poolInteger(prefix + "CENTER", center)) {
      NaifLayer::signalError("SPICE(INVALIDFRAMEDEF)", "The frame " + std::to_string(code) +
                             " needs one body code or name in " + prefix + "CENTER.");
      return false;
    }
    // The name is stored trimmed and in upper case, the form cidfrm_c hands out, however the
    // kernel writes it.
    frame = {code, NaifLayer::upperTrimmed(name), center, frameClass, classId};
    known = true;
    return true;
  }

  int code(std::string const &name) {
    // Keyed by the name as given, so two spellings of one frame take two entries. Unknown names
    // are kept as 0 until the pool changes.
    std::map<std::string, int> &cached = caches().codes;
    auto it = cached.find(name);
    if (it != cached.end()) return it->second;
    return cached[name] = readCode(name);
  }

  int readCode(std::string const &name) {
    std::string n = NaifLayer::upperTrimmed(name);
    if (n.empty()) return 0;
    for (BuiltInFrame const &b : InertialFrames) {
      if (n == b.name) return b.code;
    }
    for (BuiltInFrame const &b : BodyFrames) {
      if (n == b.name) return b.code;
    }
    int c = 0;
    // The kernel's number is returned unchecked; whether the code has a definition is found out by
    // lookup.
    if (poolInteger("FRAME_" + n, c)) return c;
    return 0;
  }

  int bodyFrame(int body) {
    for (BuiltInFrame const &b : BodyFrames) {
      if (b.center == body) return b.code;
    }
    return 0;
  }

  std::vector<std::string> bodyNames(int body) {
    std::vector<std::string> names;
    std::vector<std::string> poolNames;
    std::vector<double> poolCodes;
    if (NaifLayer::poolStrings("NAIF_BODY_NAME", poolNames) &&
        NaifLayer::poolNumbers("NAIF_BODY_CODE", poolCodes)) {
      // Names and codes are paired by index, and the shorter list ends the pairing.
      for (size_t i = 0; i < poolNames.size() && i < poolCodes.size(); i++) {
        if (std::lround(poolCodes[i]) == body) names.push_back(NaifLayer::upperTrimmed(poolNames[i]));
      }
    }
    for (BuiltInFrame const &b : BodyFrames) {
      // Drops the four characters "IAU_", which all names of the table start with: IAU_MARS gives
      // MARS.
      if (b.center == body) names.push_back(std::string(b.name).substr(4));
    }
    return names;
  }

  bool toJ2000(int frame, double et, bool wantRate, State x, bool &rate) {
    return between("refchg_", frame, 1, et, wantRate, x, rate);
  }

  bool between(char const *routine, int from, int to, double et, bool wantRate, State x,
               bool &rate) {
    // refchg_ and frmchg_ make no such check themselves and rely on this one.
    if (failed_c()) return false;
    Frame f;
    bool known = false;
    // Both ends are checked before walking, so an unknown one is reported under the caller's
    // routine name, and an unknown frame is refused even when from equals to.
    for (int c : {from, to}) {
      if (!lookup(c, f, known)) return false;
      if (!known) return unknownFrame(routine, c);
    }
    // No link is read here, so a CK frame turns into itself even at a time without pointing.
    if (from == to) {
      identity6(x);
      rate = true;
      return true;
    }
    // Both frames walk towards J2000 in turns, until one reaches a frame the
    // other has passed: the chains join there, and links above that frame
    // are neither needed nor read (an instrument fixed to a spacecraft frame
    // turns into it without the spacecraft's pointing).
    Walk walks[2] = {Walk(from), Walk(to)};
    // For -77011 to -77001, with -77011 based on -77010 and both -77010 and -77001 on -77000: the
    // first pass adds -77010 and -77000, the second adds -77000 to the first walk. That is entry 1
    // of the other, so the join is at k = {2, 1} and no CK link is read.
    for (bool moved = true; moved;) {
      moved = false;
      for (int w = 0; w < 2; w++) {
        Walk &walk = walks[w];
        Walk const &other = walks[1 - w];
        size_t before = walk.frames.size();
        if (!walk.step(et, wantRate)) return false;
        // A walk that has ended adds nothing, yet its frames can still be met by the other one.
        // From -77000 without pointing to -77001, the first walk ends at once and the second joins
        // it at entry 0.
        if (walk.frames.size() == before) continue;
        moved = true;
        // Only the newest frame needs searching: earlier ones were compared when added, and the
        // two start frames differ.
        auto met = std::find(other.frames.begin(), other.frames.end(), walk.frames.back());
        if (met == other.frames.end()) continue;
        size_t k[2];
        k[w] = walk.frames.size() - 1;
        k[1 - w] = static_cast<size_t>(met - other.frames.begin());
        State back;
        invert6(walks[1].toFrame[k[1]].x, back);
        // Start to common frame first, then the inverse of the second walk, common frame to
        // target.
        multiply6(back, walks[0].toFrame[k[0]].x, x);
        rate = walks[0].rates[k[0]] && walks[1].rates[k[1]];
        return true;
      }
    }
    // Two walks that both reached J2000 would have met there, so at least one has a missing link.
    // If both have, the from side is reported.
    Walk const &stuck = walks[0].missing.empty() ? walks[1] : walks[0];
    return noConnection(stuck.frames.back(), et, stuck.missing);
  }
}

namespace {
  //! The frames of kernels, offered to the SPK segments.
  struct KernelFrames : NaifLayer::FrameTransformer {
    bool frameCode(std::string const &name, int &code) override {
      // code is written even when the result is false, and is then 0.
      code = NaifFrames::code(name);
      return code != 0;
    }

    bool toJ2000(int frame, double et, double xform[6][6], bool &rotationOnly) override {
      bool rate = true;
      rotationOnly = false;
      if (!NaifFrames::between("spkez_c", frame, 1, et, true, xform, rate)) return false;
      // False with rotationOnly set and no error pending means that xform holds a usable rotation
      // but no rates. A plain failure returns false with the error pending.
      if (!rate) {
        rotationOnly = true;
        return false;
      }
      return true;
    }
  };

}

namespace NaifLayer {
  FrameTransformer *newKernelFrames() {
    return new KernelFrames;
  }
}

namespace {
  // The constructor of this static object registers the transformer during program start, before
  // main, so no routine has to be called first.
  struct Registration {
    Registration() { NaifLayer::setFrameTransformer(NaifLayer::newKernelFrames()); }
  } registration;

  void columnMajor(double const *rowMajor, int n, double *out) {
    // Working from a copy lets out be the same array as rowMajor. For n = 3, element (1, 0) moves
    // from index 3 to index 1.
    std::vector<double> t(rowMajor, rowMajor + n * n);
    for (int i = 0; i < n; i++) {
      for (int j = 0; j < n; j++) out[i + n * j] = t[n * i + j];
    }
  }
}

extern "C" {

// An unknown name gives 0 without an error, unlike pxform_c.
void namfrm_c(ConstSpiceChar *frname, SpiceInt *frcode) {
  NaifLayer::Lock lock;
  *frcode = 0;
  if (failed_c()) return;
  *frcode = NaifFrames::code(NaifLayer::text(frname));
}

void frinfo_c(SpiceInt frcode, SpiceInt *cent, SpiceInt *frclss, SpiceInt *clssid,
              SpiceBoolean *found) {
  NaifLayer::Lock lock;
  *found = SPICEFALSE;
  if (failed_c()) return;
  NaifFrames::Frame f;
  bool known = false;
  // Both cases leave the other outputs untouched; a malformed definition also leaves its error
  // pending.
  if (!NaifFrames::lookup(frcode, f, known) || !known) return;
  *cent = f.center;
  *frclss = f.frameClass;
  *clssid = f.classId;
  *found = SPICETRUE;
}

void cidfrm_c(SpiceInt cent, SpiceInt lenout, SpiceInt *frcode, SpiceChar *frname,
              SpiceBoolean *found) {
  NaifLayer::Lock lock;
  *found = SPICEFALSE;
  if (failed_c()) return;
  int code = 0;
  // OBJECT_<id>_FRAME, then OBJECT_<name>_FRAME for each name of the body,
  // each a frame code or name.
  std::vector<std::string> keys = {"OBJECT_" + std::to_string(cent) + "_FRAME"};
  for (std::string const &n : NaifFrames::bodyNames(cent)) keys.push_back("OBJECT_" + n + "_FRAME");
  // The first key that yields a nonzero code wins, the one with the body's number before those
  // with its names.
  for (std::string const &key : keys) {
    std::string name;
    if (poolString(key, name)) {
      code = NaifFrames::code(name);
    } else {
      poolInteger(key, code);
    }
    if (code != 0) break;
  }
  // The built-in frame is the last resort, so a kernel's assignment overrides it. An assigned code
  // without a definition does not fall back to it: found then stays false.
  if (code == 0) code = NaifFrames::bodyFrame(cent);
  NaifFrames::Frame f;
  bool known = false;
  if (code == 0 || !NaifFrames::lookup(code, f, known) || !known) return;
  *frcode = code;
  NaifLayer::copyOut(f.name, lenout, frname);
  *found = SPICETRUE;
}

void refchg_(SpiceInt *frame1, SpiceInt *frame2, SpiceDouble *et, SpiceDouble *rotate) {
  NaifLayer::Lock lock;
  double x[6][6];
  bool rate = true;
  // With wantRate false, CK pointing without angular velocity is good enough here.
  if (!NaifFrames::between("refchg_", *frame1, *frame2, *et, false, x, rate)) return;
  for (int i = 0; i < 3; i++) {
    for (int j = 0; j < 3; j++) rotate[i + 3 * j] = x[i][j];
  }
}

void frmchg_(SpiceInt *frame1, SpiceInt *frame2, SpiceDouble *et, SpiceDouble *xform) {
  NaifLayer::Lock lock;
  double x[6][6];
  bool rate = true;
  if (!NaifFrames::between("frmchg_", *frame1, *frame2, *et, true, x, rate)) return;
  if (!rate) {
    // The message names the end that is not J2000, or frame1 when neither is, not the CK link that
    // lacks the rate.
    noConnection(*frame1 == 1 ? *frame2 : *frame1, *et,
                 "a CK frame of the way has pointing without angular velocity");
    return;
  }
  columnMajor(&x[0][0], 6, xform);
}

void pxform_c(ConstSpiceChar *from, ConstSpiceChar *to, SpiceDouble et, SpiceDouble rotate[3][3]) {
  NaifLayer::Lock lock;
  if (failed_c()) return;
  SpiceInt codes[2];
  char const *names[2] = {from, to};
  for (int k = 0; k < 2; k++) {
    codes[k] = NaifFrames::code(NaifLayer::text(names[k]));
    // Code 0 is no frame, so it is refused here, where the name is still at hand for the message.
    if (codes[k] == 0) {
      NaifLayer::signalError("SPICE(UNKNOWNFRAME)", "pxform_c: the frame '" +
                             NaifLayer::text(names[k]) + "' is not known.");
      return;
    }
  }
  double x[6][6];
  bool rate = true;
  if (!NaifFrames::between("pxform_c", codes[0], codes[1], et, false, x, rate)) return;
  for (int i = 0; i < 3; i++) {
    for (int j = 0; j < 3; j++) rotate[i][j] = x[i][j];
  }
}

void tkfram_(SpiceInt *id, SpiceDouble *rot, SpiceInt *frame, SpiceBoolean *found) {
  NaifLayer::Lock lock;
  *found = SPICEFALSE;
  if (failed_c()) return;
  double r[3][3];
  int relative = 0;
  bool have = false;
  // A false have without an error means no definition; rot and frame then keep their values.
  if (!NaifFrames::fixedOffset(*id, r, relative, have) || !have) return;
  columnMajor(&r[0][0], 3, rot);
  *frame = relative;
  *found = SPICETRUE;
}

void zzdynrot_(SpiceInt *infram, SpiceInt *center, SpiceDouble *et, SpiceDouble *rotate,
               SpiceInt *basfrm) {
  (void)center;
  (void)et;
  (void)rotate;
  NaifLayer::Lock lock;
  *basfrm = 0;
  // An error already pending is kept and not replaced by the one below.
  if (failed_c()) return;
  NaifLayer::signalError("SPICE(NODYNAMICFRAMES)", "The frame " + std::to_string(*infram) +
                         " is a dynamic frame; the toolkit layer does not evaluate dynamic frames.");
}

}
