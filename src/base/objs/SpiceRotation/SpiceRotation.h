#ifndef SpiceRotation_h
#define SpiceRotation_h

#include <string>
#include <vector>

namespace Orva {
  class Table;

  /**
   * The rotation from J2000 to one NAIF reference frame (an instrument frame
   * or a body-fixed frame) at any ephemeris time.
   *
   * The rotation is held as two factors: a time-based rotation from J2000 to
   * a junction frame, and a constant rotation from the junction frame to the
   * object's frame (the leading run of fixed-offset frames of its chain). The
   * chain is traced once. The time-based rotation comes from the loaded NAIF
   * kernels, a nadir construction from the spacecraft's state, a memory
   * cache interpolated at a constant rate about one axis, or three
   * polynomials of Euler angles in the scaled time (t - base time) / time
   * scale. Caches and polynomials are written to and read from cube tables.
   *
   * Conventions: times in ephemeris seconds past J2000, angles in radians,
   * matrices row-major (turning vectors of the source frame into the
   * destination frame), quaternions scalar first.
   */
  class SpiceRotation {
    public:
      //! Where the time-based rotation comes from.
      enum Source {
        Spice = 0,        //!< the loaded NAIF kernels
        Nadir = 1,        //!< built from the spacecraft's state relative to the target
        Memcache = 2,     //!< a memory cache of matrices
        PolyFunction = 3  //!< three polynomials of Euler angles
      };

      //! Whether the memory cache is to be reduced.
      enum CacheReduction {
        Reduce = 0,       //!< reduce the cache while it is built
        Reduced = 1,      //!< reduced already, or the times came from the pointing kernel
        NoReduction = 2   //!< build the cache as requested
      };

      //! The Euler angle a partial derivative is taken with respect to.
      enum PartialType {
        WithRespectToAngle1 = 0,
        WithRespectToAngle2 = 1,
        WithRespectToAngle3 = 2
      };

      SpiceRotation(int frameCode);
      SpiceRotation(int frameCode, int targetCode);
      virtual ~SpiceRotation();

      SpiceRotation(SpiceRotation const &) = delete;
      SpiceRotation &operator=(SpiceRotation const &) = delete;

      //! Seconds added to the time of the NAIF reads.
      void SetTimeBias(double timeBias) { p_timeBias = timeBias; }
      void SetEphemerisTime(double et);
      //! The current time.
      double EphemerisTime() const { return p_et; }

      void FrameTrace(double et);
      void InitConstantRotation(double et);
      //! The constant frame chain, the object's frame first.
      std::vector<int> ConstantFrameChain() const { return p_constantFrames; }
      //! The time-dependent frame chain, the junction frame first and J2000 last.
      std::vector<int> TimeFrameChain() const { return p_timeFrames; }

      std::vector<double> Matrix();
      std::vector<double> ConstantRotation();
      std::vector<double> TimeBasedRotation();
      std::vector<double> ReferenceVector(std::vector<double> const &j2000Vector);
      std::vector<double> J2000Vector(std::vector<double> const &referenceVector);
      //! The three-value forms of ReferenceVector and J2000Vector, into out.
      void ReferenceVector(const double j2000Vector[3], double out[3]);
      void J2000Vector(const double referenceVector[3], double out[3]);
      std::vector<double> StateTJ();

      //! The angular velocity of the time-based rotation at the current time (rad/s).
      std::vector<double> AngularVelocity() const { return p_av; }
      //! True once angular velocities are known.
      bool HasAngularVelocity() const { return p_hasAngularVelocity; }

      void LoadCache(double startTime, double endTime, int size);
      void LoadCache(double time);
      void LoadCache(Table &table);
      void ReloadCache();
      Table LineCache(std::string const &tableName);
      Table Cache(std::string const &tableName);
      void CacheLabel(Table &table);

      //! Where the time-based rotation comes from now.
      Source GetSource() const { return p_source; }
      //! True when the cache holds at least one matrix.
      bool IsCached() const { return !p_cache.empty(); }
      //! Stores the reduction state of the next cache build.
      void SetCacheReduction(CacheReduction reduction) { p_minimizeCache = reduction; }
      //! The reduction state.
      CacheReduction GetCacheReduction() const { return p_minimizeCache; }
      //! The cache times, ascending.
      std::vector<double> CacheTimes() const { return p_cacheTime; }

      void SetFullCacheParameters(double startTime, double endTime, int cacheSize);
      void LoadTimeCache();
      std::vector<double> GetFullCacheTime();

      void SetPolynomial();
      void SetPolynomial(std::vector<double> const &coeffAng1,
                         std::vector<double> const &coeffAng2,
                         std::vector<double> const &coeffAng3);
      void GetPolynomial(std::vector<double> &coeffAng1, std::vector<double> &coeffAng2,
                         std::vector<double> &coeffAng3) const;
      void SetPolynomialDegree(int degree);
      //! The degree of the angle polynomials.
      int GetPolynomialDegree() const { return p_degree; }
      void SetOverrideBaseTime(double baseTime, double timeScale);
      void ComputeBaseTime();
      //! The origin of the polynomial variable.
      double GetBaseTime() const { return p_baseTime; }
      //! The unit of the polynomial variable.
      double GetTimeScale() const { return p_timeScale; }

      void SetAxes(int axis1, int axis2, int axis3);
      std::vector<double> Angles(int axis3, int axis2, int axis1);
      std::vector<double> GetCenterAngles();
      double WrapAngle(double compareAngle, double angle);
      std::vector<double> Extrapolate(double timeEt);

      double DPolynomial(int coeffIndex);
      void DCJdt(std::vector<double> &dRotation);
      void ComputeAv();
      std::vector<double> ToReferencePartial(std::vector<double> const &lookJ2000,
                                             PartialType partialVar, int coeffIndex);
      //! The three-value form of ToReferencePartial, into out.
      void ToReferencePartial(const double lookJ2000[3], PartialType partialVar, int coeffIndex,
                              double out[3]);

    private:
      void setTimeAnew(double et);
      void SetEphemerisTimeSpice();
      void SetEphemerisTimeNadir();
      void SetEphemerisTimeMemcache();
      void SetEphemerisTimePolyFunction();
      void CheckConstantRotation() const;
      void AppendEvenlySpacedTimes();
      bool ScanCkTimes(double windowStart, double windowEnd, double bias);
      void ReduceCache();
      void AngleFactors(double rotations[3][3][3], int angle, double d[3][3]);
      void ChainProduct(double factors[3][3][3], double out[3][3]) const;
      double ScaledTime() const;

      std::vector<double> p_cacheTime;                //!< cache times, ascending
      std::vector<std::vector<double> > p_cache;      //!< one time-based matrix per cache time
      int p_degree;                                   //!< degree of the angle polynomials
      int p_axis1;                                    //!< axis of the first angle
      int p_axis2;                                    //!< axis of the second angle
      int p_axis3;                                    //!< axis of the third angle
      std::vector<int> p_constantFrames;              //!< the object's frame first
      std::vector<int> p_timeFrames;                  //!< the junction frame first, J2000 last
      double p_timeBias;                              //!< added to the time of the NAIF reads
      double p_et;                                    //!< the current time
      Source p_source;                                //!< where the time-based rotation comes from
      int p_axisP;                                    //!< axis along the nadir
      int p_axisV;                                    //!< axis in the plane of nadir and velocity
      int p_targetCode;                               //!< body the nadir points at
      double p_baseTime;                              //!< origin of the polynomial variable
      double p_timeScale;                             //!< unit of the polynomial variable
      bool p_degreeApplied;                           //!< coefficients have been installed
      std::vector<double> p_coefficients[3];          //!< angle coefficients, constant first
      bool p_noOverride;                              //!< base time computed from the cache
      double p_overrideBaseTime;                      //!< the given base time
      double p_overrideTimeScale;                     //!< the given time scale
      CacheReduction p_minimizeCache;                 //!< the reduction state
      double p_fullCacheStartTime;                    //!< start of the requested cache range
      double p_fullCacheEndTime;                      //!< end of the requested cache range
      int p_fullCacheSize;                            //!< number of points requested
      std::vector<double> p_TC;                       //!< constant rotation, empty until known
      std::vector<double> p_CJ;                       //!< time-based rotation
      std::vector<std::vector<double> > p_cacheAv;    //!< one angular velocity per cache time
      std::vector<double> p_av;                       //!< angular velocity at the current time
      bool p_hasAngularVelocity;                      //!< angular velocities are known

      // The sensor turns every camera pixel's look direction with matrixTJ().
      friend class Sensor;

      //! The rotation from J2000 to the object's frame, TC CJ (kept in p_productTJ).
      double const (*rotationTJ())[3] {
        if (!p_productKnown) makeRotationTJ();
        return p_productTJ;
      }
      /**
       * The rotation the three-value ReferenceVector applies (J2000Vector its
       * transpose); raises when the constant rotation is not known yet.
       */
      double const (*matrixTJ())[3] {
        if (p_TC.size() != 9) CheckConstantRotation();
        return rotationTJ();
      }
      void makeRotationTJ();
      //! The product TC CJ is in p_productTJ; every change of p_TC or p_CJ clears it.
      bool p_productKnown;
      double p_productTJ[3][3];                       //!< the last product TC CJ
      void makeAngleFactors();
      void forgetConstantProducts();
      //! p_factors and p_factorPartials are those of p_CJ; changing p_CJ or the axes clears it.
      bool p_factorsKnown;
      double p_factors[3][3][3];                      //!< [a1]k1, [a2]k2, [a3]k3 of p_CJ
      double p_factorPartials[3][3][3];               //!< their derivatives by their angles
      //! The matrix of ToReferencePartial of one angle, TC times the chain with that
      //! factor's derivative times scale; cleared with the factors and with p_TC.
      struct PartialMatrix {
        bool known = false;
        double scale = 0.0;
        double full[3][3];
      };
      PartialMatrix p_partials[3];
  };

  void ck3sdn(double sdntol, bool avflag, int *nrec, double *sclkdp, double *quats, double *avvs,
              int nints, double *starts, double *dparr, int *intarr);
  void qmini(double *init, double *final, double frac, double *qintrp);
}

#endif
