#ifndef SmtkMatcher_h
#define SmtkMatcher_h

#include <memory>
#include <string>

#include <QHash>
#include <QPair>

#include <gsl/gsl_rng.h>

#include "Gruen.h"
#include "SmtkPoint.h"

namespace Orva {
  class Camera;
  class Cube;

  //! Stereo points of a caller's grid, keyed by grid cell.
  typedef QHash<QPair<int, int>, SmtkPoint> SmtkQStack;
  typedef SmtkQStack::iterator SmtkQStackIter;

  /**
   * The steps of region-growing stereo matching between a left and a right
   * image with an owned Gruen matcher: creating a candidate pair,
   * registering it (pattern chip around the left point, search chip around
   * the predicted right point in the pattern's geometry), cloning a
   * registered point to a neighbouring left position and choosing the next
   * seed. Every point carries the ground points of both images, computed
   * through the cubes' cameras. The caller owns the cubes and decides the
   * grid and the order of growth.
   */
  class SmtkMatcher {
    public:
      SmtkMatcher();
      SmtkMatcher(std::string const &regdef);
      SmtkMatcher(std::string const &regdef, Cube *lhImage, Cube *rhImage);
      ~SmtkMatcher();

      void setImages(Cube *lhImage, Cube *rhImage);
      void setGruenDef(std::string const &regdef);
      void setWriteSubsearchChipPattern(std::string const &pattern);
      bool validate(bool const &throwError = true) const;

      bool isValid(Coordinate const &pnt);
      bool isValid(SmtkPoint const &spnt);

      bool inCube(Camera const &camera, Coordinate const &pnt) const;
      Coordinate getLineSample(Camera &camera, Coordinate const &geom);
      Coordinate getLatLon(Camera &camera, Coordinate const &pnt);

      SmtkPoint Create(Coordinate const &left, Coordinate const &right);
      SmtkPoint Register(Coordinate const &left, AffineRadio const &seed = AffineRadio());
      SmtkPoint Register(PointPair const &pair, AffineRadio const &seed = AffineRadio());
      SmtkPoint Register(SmtkPoint const &spnt, AffineRadio const &seed = AffineRadio());
      SmtkPoint Register(PointGeometry const &left, PointGeometry const &right,
                         AffineRadio const &seed = AffineRadio());
      SmtkPoint makeRegisteredPoint(PointGeometry const &left, PointGeometry const &right,
                                    Gruen *matcher);
      SmtkPoint Clone(SmtkPoint const &point, Coordinate const &left);

      SmtkQStackIter FindSmallestEV(SmtkQStack &points);
      SmtkQStackIter FindExpDistEV(SmtkQStack &points, double const &seedsample,
                                   double const &minEV, double const &maxEV);

      //! The matcher, or nullptr before a definition is given.
      Gruen *GruenMatcher() { return m_gruen.get(); }
      //! Points whose ground was not found or whose chips failed to load.
      long long OffImageErrorCount() const { return m_offImage; }
      //! Points without a right point from the geometry or too far from it.
      long long SpiceErrorCount() const { return m_spiceErr; }

    private:
      SmtkMatcher(SmtkMatcher const &) = delete;
      SmtkMatcher &operator=(SmtkMatcher const &) = delete;

      void randomNumberSetup();
      Camera &lhCamera() const;
      Camera &rhCamera() const;
      void loadSearchChip(Gruen &matcher, Coordinate const &right);

      Cube *m_lhCube;                  //!< left image, not owned
      Cube *m_rhCube;                  //!< right image, not owned
      std::unique_ptr<Gruen> m_gruen;  //!< the matcher
      long long m_offImage;            //!< off-image count
      long long m_spiceErr;            //!< SPICE-error count
      gsl_rng_type const *m_gslType;   //!< random generator type
      gsl_rng *m_gsl;                  //!< owned random generator
  };
}

#endif
