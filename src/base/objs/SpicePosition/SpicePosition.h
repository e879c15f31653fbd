#ifndef SpicePosition_h
#define SpicePosition_h

#include <memory>
#include <string>
#include <vector>

namespace Orva {
  class NumericalApproximation;
  class Table;

  /**
   * The J2000 position, and the velocity when it is known, of one NAIF body
   * (the target) relative to another (the observer) at any ephemeris time.
   *
   * Positions come from one of four sources: the loaded NAIF kernels (with an
   * aberration correction and a time bias), a memory cache of evenly spaced
   * points interpolated linearly, a reduced cache of points with velocities
   * passed through cubic Hermite splines, or one polynomial per axis in the
   * scaled time s = (t - base time) / time scale. Caches and polynomials are
   * written to and read from cube tables, so that the kernels are needed only
   * while a cache is built.
   *
   * Units: km and km/s in J2000; times in ephemeris seconds past J2000.
   *
   * The object keeps its current time: setting the same time again does no
   * work. Operations that replace the data behind the source recompute the
   * position at the current time at once; other changes (a new aberration
   * correction, time bias or loaded table) take effect at the next different
   * time.
   */
  class SpicePosition {
    public:
      //! Where positions come from.
      enum Source {
        Spice = 0,         //!< the loaded NAIF kernels
        Memcache = 1,      //!< a memory cache, interpolated linearly
        HermiteCache = 2,  //!< a reduced cache through cubic Hermite splines
        PolyFunction = 3   //!< one polynomial in time per axis
      };

      //! How base time and time scale of the polynomial variable are chosen.
      enum BaseTimeRule {
        FromCacheRange = 0,    //!< middle of the cache, half its range
        GivenScale = 1,        //!< middle of the cache, the given scale
        GivenBaseAndScale = 2  //!< the given base time and scale
      };

      //! The axis of a partial derivative, also the index into a 3-vector.
      enum PartialType {
        WithRespectToX = 0,
        WithRespectToY = 1,
        WithRespectToZ = 2
      };

      SpicePosition(int targetCode, int observerCode);
      virtual ~SpicePosition();

      SpicePosition(SpicePosition const &) = delete;
      SpicePosition &operator=(SpicePosition const &) = delete;

      void SetTimeBias(double timeBias);
      void SetAberrationCorrection(std::string const &correction);

      std::vector<double> const &SetEphemerisTime(double et);
      //! The position at the current time, without computing.
      std::vector<double> const &Coordinate() const { return p_coordinate; }
      std::vector<double> const &Velocity() const;

      //! Where positions come from now.
      Source GetSource() const { return p_source; }
      //! True when the cache holds at least one point.
      bool IsCached() const { return !p_cache.empty(); }

      void LoadCache(double startTime, double endTime, int size);
      void LoadCache(double time);
      void LoadCache(Table &table);
      void ClearCache();
      void ReloadCache();
      void ReloadCache(Table &table);

      Table Cache(std::string const &tableName);
      Table LineCache(std::string const &tableName);
      void CacheLabel(Table &table);

      std::vector<double> const &GetCenterCoordinate();
      std::vector<double> Extrapolate(double timeEt) const;

      void Memcache2HermiteCache(double tolerance);
      std::vector<int> HermiteIndices(double tolerance, std::vector<int> indexList);
      Table LoadHermiteCache(std::string const &tableName);

      void ComputeBaseTime();
      void SetOverrideBaseTime(double baseTime, double timeScale);
      //! The base time of the polynomial variable.
      double GetBaseTime() const { return p_baseTime; }
      //! The time scale of the polynomial variable.
      double GetTimeScale() const { return p_timeScale; }

      void SetPolynomial();
      void SetPolynomial(std::vector<double> const &xCoeffs, std::vector<double> const &yCoeffs,
                         std::vector<double> const &zCoeffs);
      void GetPolynomial(std::vector<double> &xCoeffs, std::vector<double> &yCoeffs,
                         std::vector<double> &zCoeffs) const;
      void SetPolynomialDegree(int degree);

      double ComputeVelocityInTime(PartialType axis) const;
      double DPolynomial(int coeffIndex) const;
      std::vector<double> CoordinatePartial(PartialType partialVar, int coeffIndex) const;
      std::vector<double> VelocityPartial(PartialType partialVar, int coeffIndex) const;

    private:
      void setTimeAnew(double et);
      void SetEphemerisTimeSpice();
      void SetEphemerisTimeMemcache();
      void SetEphemerisTimeHermiteCache();
      void SetEphemerisTimePolyFunction();
      void AppendCacheTimes();
      void CheckHermiteArguments(double tolerance) const;
      bool VelocitiesCached() const;
      void CreateSplines();
      double ScaledTime(double et) const;

      int p_targetCode;                 //!< NAIF code of the body whose position is given
      int p_observerCode;               //!< NAIF code of the body it is measured from
      double p_timeBias;                //!< added to the time of every NAIF read
      std::string p_aberrationCorrection; //!< "NONE", "LT" or "LT+S"
      double p_et;                      //!< the current time
      std::vector<double> p_coordinate; //!< position at the current time (km)
      std::vector<double> p_velocity;   //!< velocity at the current time (km/s)

      std::unique_ptr<NumericalApproximation> p_xhermite; //!< x spline of the Hermite source
      std::unique_ptr<NumericalApproximation> p_yhermite; //!< y spline
      std::unique_ptr<NumericalApproximation> p_zhermite; //!< z spline

      Source p_source;                  //!< where positions come from
      std::vector<double> p_cacheTime;  //!< cache times, ascending
      std::vector<std::vector<double> > p_cache;         //!< one position per cache time
      std::vector<std::vector<double> > p_cacheVelocity; //!< one velocity per cache time, or none

      std::vector<double> p_coefficients[3]; //!< x, y, z coefficients, constant first
      double p_baseTime;                //!< origin of the polynomial variable
      double p_timeScale;               //!< unit of the polynomial variable
      bool p_degreeApplied;             //!< coefficients have been installed
      int p_degree;                     //!< degree of the polynomials

      double p_fullCacheStartTime;      //!< start of the requested cache range
      double p_fullCacheEndTime;        //!< end of the requested cache range
      double p_fullCacheSize;           //!< number of points requested for the cache
      bool p_hasVelocity;               //!< the velocity is known
      BaseTimeRule p_override;          //!< how base time and scale are chosen
      double p_overrideBaseTime;        //!< the given base time
      double p_overrideTimeScale;       //!< the given time scale
  };
}

#endif
