#ifndef SmtkPoint_h
#define SmtkPoint_h

#include "GruenTypes.h"

namespace Orva {

  //! An image point (line, sample) and the ground point (latitude, longitude) it sees.
  struct PointGeometry {
    PointGeometry() : point(), geom() { }
    PointGeometry(Coordinate const &p, Coordinate const &g = Coordinate())
        : point(p), geom(g) { }

    bool isValid() const { return point.isValid() && geom.isValid(); }
    Coordinate getPoint() const { return point; }
    Coordinate getGeometry() const { return geom; }

    Coordinate point;  //!< line, sample
    Coordinate geom;   //!< latitude, longitude (degrees)
  };

  /**
   * A stereo point: the match point whose pair holds the left image point
   * and the a-priori right image point, the registered right point with its
   * ground point, the ground points of both images, whether the matcher
   * succeeded and whether the point may be used.
   */
  struct SmtkPoint {
    SmtkPoint() : m_matchpt(), m_regpnt(), m_geom(), m_registered(false), m_isValid(false) { }
    SmtkPoint(MatchPoint const &mpt, PointGeometry const &regpnt, PointPair const &geom)
        : m_matchpt(mpt), m_regpnt(regpnt), m_geom(geom), m_registered(false),
          m_isValid(false) { }

    bool isValid() const { return m_isValid; }
    bool isRegistered() const { return m_registered; }
    //! The eigenvalue magnitude of the match point.
    double GoodnessOfFit() const { return m_matchpt.getEigen(); }
    Coordinate getLeft() const { return m_matchpt.point.left; }
    Coordinate getRight() const { return m_regpnt.point; }
    MatchPoint const &getMatchPoint() const { return m_matchpt; }
    AffineRadio const &getAffine() const { return m_matchpt.affine; }

    MatchPoint m_matchpt;     //!< left point, a-priori right point, affine, analysis
    PointGeometry m_regpnt;   //!< registered (or predicted) right point and its ground point
    PointPair m_geom;         //!< ground points of the left and right image
    bool m_registered;        //!< the matcher succeeded
    bool m_isValid;           //!< the point may be used
  };
}

#endif
