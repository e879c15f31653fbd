#ifndef NaifFrames_h
#define NaifFrames_h

/**
 * Internals of the frame routines of the NAIF toolkit layer (C++ only),
 * shared by NaifFrames.cpp, NaifBodyFrames.cpp and NaifTkFrames.cpp. The
 * caller holds the layer's lock. Routines returning bool return false with
 * an error pending.
 */

#include <map>
#include <string>
#include <vector>

namespace NaifFrames {
  //! A 6x6 state transformation, row-major.
  typedef double State[6][6];

  //! What the registry knows of a frame.
  struct Frame {
    int code;
    std::string name;
    int center;
    int frameClass;  //!< 1 inertial, 2 body-fixed (PCK), 3 CK, 4 TK, 5 dynamic
    int classId;
  };

  //! The definition of a fixed-offset frame, as fixedOffset gives it.
  struct Offset {
    bool found;
    double r[3][3];
    int relative;
  };

  //! A body's pole and prime-meridian constants, as bodyRotation reads them.
  struct PoleModel {
    std::vector<double> poly[3];   //!< ra, dec, pm polynomials
    std::vector<double> terms[3];  //!< their nutation and precession amplitudes
    std::vector<double> phase;     //!< the system's angles, pairs
  };

  /**
   * What the frame routines derived from the kernel pool, emptied whenever
   * the pool changes. Only definitions read without error are kept.
   */
  struct Caches {
    std::map<int, std::pair<bool, Frame>> frames;
    std::map<std::string, int> codes;
    std::map<int, Offset> offsets;
    std::map<int, PoleModel> poles;
  };

  //! The caches, emptied first when the pool changed since the last call.
  Caches &caches();

  /**
   * The frame of a code: built in, or from the frame kernel's FRAME_<code>_NAME,
   * _CLASS, _CLASS_ID and _CENTER. known is false for a code nobody defines;
   * an incomplete definition is an error.
   */
  bool lookup(int code, Frame &frame, bool &known);

  //! lookup without the cache.
  bool readFrame(int code, Frame &frame, bool &known);

  //! The code of a frame name (any case), 0 when unknown.
  int code(std::string const &name);

  //! code without the cache.
  int readCode(std::string const &name);

  //! The built-in body-fixed frame centred on the body, 0 when none.
  int bodyFrame(int body);

  //! The names of a body: those of the pool's NAIF_BODY_NAME, then the built-in one.
  std::vector<std::string> bodyNames(int body);

  /**
   * The state transformation from the frame to J2000 at et. rate is false
   * when a link of the way has no rate; with wantRate false the rate blocks
   * are not computed.
   */
  bool toJ2000(int frame, double et, bool wantRate, State x, bool &rate);

  //! The state transformation from one frame to another, as toJ2000 gives it.
  bool between(char const *routine, int from, int to, double et, bool wantRate, State x,
               bool &rate);

  /**
   * The rotation r from J2000 to the body-fixed frame of the body's pole and
   * prime-meridian model at et and, with wantRate, its time derivative d.
   */
  bool bodyRotation(int body, double et, bool wantRate, double r[3][3], double d[3][3]);

  /**
   * The fixed-offset frame of a class id: the rotation from it to its
   * relative frame. found is false when TKFRAME_<id>_RELATIVE and _SPEC are
   * both absent.
   */
  bool fixedOffset(int id, double r[3][3], int &relative, bool &found);

  //! fixedOffset without the cache.
  bool readOffset(int id, double r[3][3], int &relative, bool &found);
}

#endif
