#include "SmtkMatcher.h"

#include <cfloat>
#include <cmath>
#include <iostream>
#include <vector>

#include "Affine.h"
#include "Camera.h"
#include "Chip.h"
#include "Cube.h"
#include "GSLUtility.h"
#include "iException.h"
#include "Pvl.h"
#include "SpecialPixel.h"

namespace Orva {

  SmtkMatcher::SmtkMatcher() : m_lhCube(0), m_rhCube(0), m_gruen(), m_offImage(0),
                               m_spiceErr(0), m_gslType(0), m_gsl(0) {
    randomNumberSetup();
  }

  //! A matcher built from the registration definition file regdef.
  SmtkMatcher::SmtkMatcher(std::string const &regdef)
      : m_lhCube(0), m_rhCube(0), m_gruen(), m_offImage(0), m_spiceErr(0), m_gslType(0),
        m_gsl(0) {
    setGruenDef(regdef);
    randomNumberSetup();
  }

  //! A matcher of the images lhImage and rhImage (not owned) built from regdef.
  SmtkMatcher::SmtkMatcher(std::string const &regdef, Cube *lhImage, Cube *rhImage)
      : m_lhCube(lhImage), m_rhCube(rhImage), m_gruen(), m_offImage(0), m_spiceErr(0),
        m_gslType(0), m_gsl(0) {
    setGruenDef(regdef);
    randomNumberSetup();
  }

  SmtkMatcher::~SmtkMatcher() {
    if (m_gsl) gsl_rng_free(m_gsl);
  }

  void SmtkMatcher::setImages(Cube *lhImage, Cube *rhImage) {
    m_lhCube = lhImage;
    m_rhCube = rhImage;
  }

  /**
   * Replaces the matcher by one built from the registration definition file
   * regdef; an error while reading or building keeps the previous matcher.
   */
  void SmtkMatcher::setGruenDef(std::string const &regdef) {
    Pvl definition(regdef);
    std::unique_ptr<Gruen> matcher(new Gruen(definition));
    m_gruen = std::move(matcher);
  }

  //! The next registration writes its resampled fit chips to cubes named after pattern.
  void SmtkMatcher::setWriteSubsearchChipPattern(std::string const &pattern) {
    validate(true);
    m_gruen->WriteSubsearchChips(pattern);
  }

  /**
   * True when both images and the matcher are set; else a PROGRAMMER ERROR
   * when throwError is true, false otherwise. The cameras of both images are
   * made here, so a cube without a camera model raises the camera's error.
   */
  bool SmtkMatcher::validate(bool const &throwError) const {
    if (!m_lhCube || !m_rhCube || !m_gruen) {
      if (throwError) {
        std::string msg = "Images/match algorithm not initialized!";
        throw iException::Message(iException::ProgrammerError, msg, "SmtkMatcher", __LINE__);
      }
      return false;
    }
    lhCamera();
    rhCamera();
    return true;
  }

  namespace {
    //! The camera of a cube; the camera factory's error when it has none.
    Camera &cameraOf(Cube *cube) {
      if (!cube) {
        std::string msg = "Images/match algorithm not initialized!";
        throw iException::Message(iException::ProgrammerError, msg, "SmtkMatcher", __LINE__);
      }
      Camera *camera = cube->getCamera();
      if (!camera) {
        std::string msg = "Cube [" + cube->getFilename() + "] is not open, so it has no camera";
        throw iException::Message(iException::ProgrammerError, msg, "SmtkMatcher", __LINE__);
      }
      return *camera;
    }
  }

  Camera &SmtkMatcher::lhCamera() const {
    return cameraOf(m_lhCube);
  }

  Camera &SmtkMatcher::rhCamera() const {
    return cameraOf(m_rhCube);
  }

  //! True when the left point sees a ground point that the right image sees too.
  bool SmtkMatcher::isValid(Coordinate const &pnt) {
    validate(true);
    Coordinate geom = getLatLon(lhCamera(), pnt);
    if (!geom.isValid()) return false;
    return getLineSample(rhCamera(), geom).isValid();
  }

  /**
   * True when the point is marked valid and its left and registered right
   * points lie in their images; each failed test writes a line to standard
   * output.
   */
  bool SmtkMatcher::isValid(SmtkPoint const &spnt) {
    bool good = true;
    if (!spnt.isValid()) {
      std::cout << "Point status is invalid!" << std::endl;
      good = false;
    }
    Coordinate left = spnt.getLeft();
    if (!inCube(lhCamera(), left)) {
      std::cout << "Left point (" << left.y << "," << left.x << ") is invalid!" << std::endl;
      good = false;
    }
    Coordinate right = spnt.getRight();
    if (!inCube(rhCamera(), right)) {
      std::cout << "Right point (" << right.y << "," << right.x << ") is invalid!" << std::endl;
      good = false;
    }
    return good;
  }

  //! True when pnt lies in [0.5, samples + 0.5] x [0.5, lines + 0.5] of the camera.
  bool SmtkMatcher::inCube(Camera const &camera, Coordinate const &pnt) const {
    if (!pnt.isValid()) return false;
    return pnt.x >= 0.5 && pnt.x <= camera.Samples() + 0.5 &&
           pnt.y >= 0.5 && pnt.y <= camera.Lines() + 0.5;
  }

  //! The image (line, sample) of a ground point (latitude, longitude), or Null.
  Coordinate SmtkMatcher::getLineSample(Camera &camera, Coordinate const &geom) {
    if (!geom.isValid()) return Coordinate();
    if (!camera.SetUniversalGround(geom.y, geom.x)) return Coordinate();
    if (!camera.InCube()) return Coordinate();
    return Coordinate(camera.Line(), camera.Sample());
  }

  //! The ground (latitude, longitude) of an image point (line, sample), or Null.
  Coordinate SmtkMatcher::getLatLon(Camera &camera, Coordinate const &pnt) {
    if (!pnt.isValid() || !inCube(camera, pnt)) return Coordinate();
    if (!camera.SetImage(pnt.x, pnt.y)) return Coordinate();
    return Coordinate(camera.UniversalLatitude(), camera.UniversalLongitude());
  }

  /**
   * A candidate pair with the ground points of both images; a point either
   * image does not see is counted off-image and returned invalid.
   */
  SmtkPoint SmtkMatcher::Create(Coordinate const &left, Coordinate const &right) {
    MatchPoint mpt;
    mpt.point = PointPair(left, right);

    Coordinate lg = getLatLon(lhCamera(), left);
    if (!lg.isValid()) {
      m_offImage++;
      return SmtkPoint(mpt, PointGeometry(right), PointPair(lg));
    }
    Coordinate rg = getLatLon(rhCamera(), right);
    if (!rg.isValid()) {
      m_offImage++;
      return SmtkPoint(mpt, PointGeometry(right, rg), PointPair(lg, rg));
    }

    mpt.analysis.points = 0;
    mpt.analysis.variance = 0.0;
    mpt.analysis.eigen[0] = mpt.analysis.eigen[1] = 0.0;
    mpt.analysis.kmat[0] = mpt.analysis.kmat[1] = 0.0;
    mpt.analysis.status = 0;
    SmtkPoint spnt(mpt, PointGeometry(right, rg), PointPair(lg, rg));
    spnt.m_isValid = true;
    return spnt;
  }

  //! Registers a left point; the right point is predicted from its ground point.
  SmtkPoint SmtkMatcher::Register(Coordinate const &left, AffineRadio const &seed) {
    return Register(PointGeometry(left), PointGeometry(), seed);
  }

  //! Registers a left point with the given a-priori right point.
  SmtkPoint SmtkMatcher::Register(PointPair const &pair, AffineRadio const &seed) {
    return Register(PointGeometry(pair.left), PointGeometry(pair.right), seed);
  }

  //! Registers a stereo point; a point already registered is returned unchanged.
  SmtkPoint SmtkMatcher::Register(SmtkPoint const &spnt, AffineRadio const &seed) {
    if (spnt.isRegistered()) return spnt;
    return Register(PointGeometry(spnt.getLeft()), PointGeometry(spnt.getRight()), seed);
  }

  /**
   * Registers the left point in the right image: the pattern chip around the
   * left point, the search chip around the right point (given, or predicted
   * from the ground) in the pattern's geometry, the match seeded with seed.
   * Geometry and chip-load failures are counted and give invalid points.
   */
  SmtkPoint SmtkMatcher::Register(PointGeometry const &left, PointGeometry const &right,
                                  AffineRadio const &seed) {
    validate(true);
    if (!left.point.isValid()) {
      std::string msg = "Left point is not defined which is required";
      throw iException::Message(iException::ProgrammerError, msg, "SmtkMatcher", __LINE__);
    }

    Coordinate lg = left.geom;
    if (!lg.isValid()) lg = getLatLon(lhCamera(), left.point);
    if (!lg.isValid()) {
      m_offImage++;
      MatchPoint mpt;
      mpt.point = PointPair(left.point);
      return SmtkPoint(mpt, PointGeometry(), PointPair(lg));
    }

    Coordinate rp = right.point;
    Coordinate rg = right.geom;
    if (!rp.isValid()) {
      if (rg.isValid()) {
        rp = getLineSample(rhCamera(), rg);
      }
      else {
        rp = getLineSample(rhCamera(), lg);
        rg = lg;
      }
    }
    else if (!rg.isValid()) {
      rg = getLatLon(rhCamera(), rp);
    }

    MatchPoint failed;
    failed.point = PointPair(left.point, rp);
    if (!rp.isValid() || !rg.isValid()) {
      m_spiceErr++;
      return SmtkPoint(failed, PointGeometry(rp, rg), PointPair(lg, rg));
    }

    try {
      Chip &pattern = *m_gruen->PatternChip();
      pattern.TackCube(left.point.x, left.point.y);
      pattern.Load(*m_lhCube, 0.0, 1.0, 1);
      m_gruen->SearchChip()->TackCube(rp.x, rp.y);
      loadSearchChip(*m_gruen, rp);
    }
    catch (iException &) {
      iException::Clear();
      m_offImage++;
      return SmtkPoint(failed, PointGeometry(rp, rg), PointPair(lg, rg));
    }

    m_gruen->setAffineRadio(seed);
    return makeRegisteredPoint(PointGeometry(left.point, lg), PointGeometry(rp, rg),
                               m_gruen.get());
  }

  //! Loads the search chip, tacked at right, in the geometry of the pattern chip.
  void SmtkMatcher::loadSearchChip(Gruen &matcher, Coordinate const &) {
    matcher.SearchChip()->Load(*m_rhCube, *matcher.PatternChip(), *m_lhCube, 1.0, 1);
  }


  /**
   * The stereo point of a registration run by matcher between the left and
   * the predicted right point. A success that lands off the right image is
   * counted off-image, one farther than the SPICE tolerance from the
   * prediction a SPICE error; either is registered but invalid.
   */
  SmtkPoint SmtkMatcher::makeRegisteredPoint(PointGeometry const &left,
                                             PointGeometry const &right, Gruen *matcher) {
    if (matcher->Register() != AutoReg::SuccessSubPixel) {
      MatchPoint mpt;
      mpt.point = PointPair(left.point, right.point);
      return SmtkPoint(mpt, right, PointPair(left.geom, right.geom));
    }

    MatchPoint mpt = matcher->getLastMatch();
    Coordinate rp(matcher->CubeLine(), matcher->CubeSample());
    Coordinate rg = getLatLon(rhCamera(), rp);
    SmtkPoint spnt(mpt, PointGeometry(rp, rg), PointPair(left.geom, right.geom));
    spnt.m_registered = (mpt.status == 0);

    if (!rp.isValid() || !rg.isValid()) {
      m_offImage++;
      spnt.m_isValid = false;
      return spnt;
    }
    bool near = false;
    if (right.point.isValid()) {
      double dist = std::sqrt((rp.y - right.point.y) * (rp.y - right.point.y) +
                              (rp.x - right.point.x) * (rp.x - right.point.x));
      near = !(dist > matcher->getSpiceConstraint());
    }
    if (!near) {
      m_spiceErr++;
      spnt.m_isValid = false;
    }
    else {
      spnt.m_isValid = spnt.m_registered;
    }
    return spnt;
  }

  /**
   * A point at a neighbouring left position: its right point is the
   * registered right point moved through the full affine of the source.
   */
  SmtkPoint SmtkMatcher::Clone(SmtkPoint const &point, Coordinate const &left) {
    Coordinate sourceLeft = point.getLeft();
    Coordinate registered = point.getRight();
    Coordinate right;
    if (left.isValid() && sourceLeft.isValid() && registered.isValid()) {
      double ds = left.x - sourceLeft.x;
      double dl = left.y - sourceLeft.y;
      GMatrix const &a = point.m_matchpt.affine.affine;
      double sampleOffset = a[0][0] * ds + a[0][1] * dl + a[0][2];
      double lineOffset = a[1][0] * ds + a[1][1] * dl + a[1][2];
      if (!IsSpecial(sampleOffset) && !IsSpecial(lineOffset)) {
        right = Coordinate(registered.y + lineOffset, registered.x + sampleOffset);
      }
    }

    MatchPoint mpt = point.m_matchpt;
    mpt.point = PointPair(left, right);
    SmtkPoint spnt(mpt, PointGeometry(right), PointPair());
    spnt.m_isValid = inCube(lhCamera(), left) && inCube(rhCamera(), right);
    return spnt;
  }

  //! The point of smallest eigenvalue magnitude (the first on ties); end when empty.
  SmtkQStackIter SmtkMatcher::FindSmallestEV(SmtkQStack &points) {
    SmtkQStackIter best = points.end();
    double smallest = 0.0;
    for (SmtkQStackIter it = points.begin(); it != points.end(); ++it) {
      double ev = it.value().GoodnessOfFit();
      if (best == points.end() || ev < smallest) {
        best = it;
        smallest = ev;
      }
    }
    return best;
  }

  /**
   * A point drawn with an exponential preference: a uniform draw u becomes
   * x = -ln(1 - (1 - e^-r) u) / r in [0, 1) for rate r = seedsample (x = u
   * at r = 0), and the point whose eigenvalue magnitude is nearest to
   * minEV + x (maxEV - minEV) is returned; end, without a draw, when empty.
   */
  SmtkQStackIter SmtkMatcher::FindExpDistEV(SmtkQStack &points, double const &seedsample,
                                            double const &minEV, double const &maxEV) {
    if (!std::isfinite(seedsample) || seedsample < 0.0) {
      std::string msg = "The seed sample rate [" + iString(seedsample) +
                        "] must be a finite number of at least 0";
      throw iException::Message(iException::ProgrammerError, msg, "SmtkMatcher", __LINE__);
    }
    if (points.isEmpty()) return points.end();

    double u = gsl_rng_uniform(m_gsl);
    double x = (seedsample == 0.0) ? u :
               -std::log(1.0 - (1.0 - std::exp(-seedsample)) * u) / seedsample;
    double target = minEV + x * (maxEV - minEV);

    SmtkQStackIter best = points.begin();
    double nearest = DBL_MAX;
    for (SmtkQStackIter it = points.begin(); it != points.end(); ++it) {
      double distance = std::fabs(it.value().GoodnessOfFit() - target);
      if (distance < nearest) {
        best = it;
        nearest = distance;
      }
    }
    return best;
  }

  //! The generator of GSL's environment (GSL_RNG_TYPE, GSL_RNG_SEED) or its defaults.
  void SmtkMatcher::randomNumberSetup() {
    GSL::GSLUtility::getInstance();
    gsl_rng_env_setup();
    m_gslType = gsl_rng_default;
    m_gsl = gsl_rng_alloc(m_gslType);
  }
}
