#ifndef RadarGroundMap_h
#define RadarGroundMap_h

#include <vector>

#include "CameraGroundMap.h"
#include "Radar.h"
#include "SpicePosition.h"

namespace Orva {
  class RadarCamera;

  /**
   * The ground map of a radar camera. Its focal plane holds the slant range
   * in units of the range weight (x) and the Doppler shift in units of the
   * Doppler weight (y). Image to ground intersects the circle of the slant
   * range in the zero-Doppler plane with the target on the looked-at side;
   * ground to image searches the zero-Doppler time.
   */
  class RadarGroundMap : public CameraGroundMap {
    public:
      RadarGroundMap(Camera *parent, Radar::LookDirection ldir, double waveLength);
      virtual ~RadarGroundMap();

      virtual bool SetFocalPlane(const double ux, const double uy, const double uz) override;
      virtual bool SetGround(const Latitude &lat, const Longitude &lon) override;
      virtual bool SetGround(const SurfacePoint &surfacePoint) override;
      virtual bool GetXY(const SurfacePoint &spoint, double *cudx, double *cudy) override;
      using CameraGroundMap::GetXY;
      virtual bool GetdXYdPosition(SpicePosition::PartialType varType, int coefIndex,
                                   double *cudx, double *cudy) override;
      virtual bool GetdXYdPoint(std::vector<double> const &d, double *cudx,
                                double *cudy) override;

      double ComputeXv(double X[3]);

      void SetWeightFactors(double range, double doppler);
      double RangeWeight() const { return p_rangeWeight; }
      double DopplerWeight() const { return p_dopplerWeight; }
      double SlantRange() const { return p_slantRange; }
      double TimeTolerance() const { return p_timeTolerance; }
      Radar::LookDirection LookDirection() const { return p_lookDirection; }
      double WaveLength() const { return p_wavelength; }

    private:
      std::vector<double> bodyState() const;
      void checkWeights() const;
      void checkPoint() const;

      Radar::LookDirection p_lookDirection;  //!< side of the track
      double p_tolerance;                    //!< radius convergence, km
      double p_slantRange;                   //!< slant range of the last ComputeXv, km
      double p_timeTolerance;                //!< time-search convergence, s
      double p_rangeWeight;                  //!< m of slant range per unit of x
      double p_dopplerWeight;                //!< Hz of Doppler shift per unit of y
      double p_wavelength;                   //!< radar wavelength, km
      std::vector<double> p_bodyLook;        //!< spacecraft to point of the last GetXY, km
      std::vector<double> p_bodyState;       //!< spacecraft state of the last GetXY, km, km/s
      double p_pointSlantRange;              //!< slant range of the last GetXY, km
      double p_pointDoppler;                 //!< Doppler shift of the last GetXY, Hz
      RadarCamera *p_radar;                  //!< the camera, not owned
  };
}

#endif
