#ifndef RadarSlantRangeMap_h
#define RadarSlantRangeMap_h

#include <vector>

#include "CameraDistortionMap.h"

namespace Orva {
  class PvlKeyword;

  /**
   * The distortion map of a radar camera: ground range (m) to slant range (m)
   * through a cubic whose coefficients are interpolated in time between the
   * sets given, and back by Brent's root search over the ground ranges of the
   * image and a quarter of its width on either side.
   */
  class RadarSlantRangeMap : public CameraDistortionMap {
    public:
      RadarSlantRangeMap(Camera *parent, double groundRangeResolution);
      virtual ~RadarSlantRangeMap();

      virtual bool SetFocalPlane(const double dx, const double dy);
      virtual bool SetUndistortedFocalPlane(const double ux, const double uy);

      void SetCoefficients(PvlKeyword &keyword);
      void SetWeightFactors(double range, double doppler);
      void ComputeA();

      //! Coefficient k (0 to 3) of the current time.
      double Coefficient(int k) const { return p_current[k]; }
      double MinGroundRange() const { return p_minGroundRange; }
      double MaxGroundRange() const { return p_maxGroundRange; }
      double Tolerance() const { return p_tolerance; }

    private:
      void checkCoefficients() const;
      void checkReady() const;
      double slantRange(double groundRange) const;

      Camera *p_camera;                    //!< the camera, not owned
      double p_current[4];                 //!< a0 .. a3 of the current time
      std::vector<double> p_times;         //!< ephemeris times of the sets, ascending
      std::vector<double> p_c0, p_c1, p_c2, p_c3;  //!< coefficient k of each set
      int p_maxIterations;                 //!< root-search pass limit
      double p_tolerance;                  //!< root-search tolerance, m of ground range
      double p_minGroundRange;             //!< low end of the root search, m
      double p_maxGroundRange;             //!< high end of the root search, m
      double p_rangeWeight;                //!< m of slant range per unit of x
      double p_dopplerWeight;              //!< Hz per unit of y
  };
}

#endif
