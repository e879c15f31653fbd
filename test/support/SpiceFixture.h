#ifndef SpiceFixture_h
#define SpiceFixture_h

// Cubes with a SPICE state of analytic geometry, written on the library's own
// Cube and Table classes: a target of given radii turning about its z axis,
// a spacecraft in a circular orbit about it, nadir-like pointing and a
// distant sun. The label's Kernels group names the cube's cache tables, and
// the stored NaifKeywords object answers the value lookups without kernels.

#include <functional>
#include <string>
#include <vector>

#include "Pvl.h"
#include "PvlObject.h"

namespace OrvaTest {

  //! The analytic observation a fixture cube carries.
  struct SpiceScene {
    //! How a position table is stored.
    enum PositionForm { PositionLinear, PositionHermite, PositionPolynomial };
    //! How a rotation table is stored.
    enum RotationForm { RotationCache, RotationPolynomial };

    std::string target = "Mars";
    double radii[3] = {3396.19, 3396.19, 3396.19};  //!< km: a, b, c
    int bodyCode = 499;
    int bodyFrameCode = 10014;
    int ikCode = -999001;              //!< NaifIkCode; spacecraft -999
    double orbitRadius = 3796.19;      //!< km from the target centre
    double orbitPeriod = 7060.0;       //!< s
    double inclination = 1.3;          //!< rad, of the orbit to the J2000 equator
    double spinRate = 7.088e-5;        //!< rad/s of the target about its pole
    double poleTilt = 0.44;            //!< rad, of the target's pole from J2000 z (about x)
    double startTime = 1000.0;         //!< ephemeris seconds of the first table point
    double endTime = 1010.0;           //!< and of the last
    int points = 11;                   //!< table points, evenly spaced
    PositionForm instrumentPositionForm = PositionLinear;
    PositionForm sunPositionForm = PositionLinear;
    RotationForm pointingForm = RotationCache;
    RotationForm bodyRotationForm = RotationCache;
    bool solarLongitude = true;        //!< the BodyRotation table carries SolarLongitude
    double solarLongitudeValue = 123.25;
    bool originalInstrument = false;   //!< the cube holds an OriginalInstrument group
    //! The instrument's -z axis, not its z axis, looks at nadir (turned half a turn about x),
    //! as for a focal plane whose z direction is -1.
    bool reversedBoresight = false;
    int samples = 8, lines = 8;
    int bands = 1;                     //!< bands of the cube
    //! Extra NaifKeywords values (instrument kernel values and the like).
    std::vector<std::pair<std::string, std::vector<std::string> > > naifValues;

    // The analytic geometry, J2000, km and km/s.
    std::vector<double> spacecraft(double et) const;        //!< 6: position and velocity
    std::vector<double> sun(double et) const;               //!< 6: the sun relative to the target
    std::vector<double> bodyRotation(double et) const;      //!< 9: J2000 to body-fixed
    std::vector<double> pointing(double et) const;          //!< 9: J2000 to instrument
    std::vector<double> times() const;                      //!< the table times
  };

  //! The label groups and NaifKeywords object of the scene (no tables).
  Orva::Pvl spiceLabel(SpiceScene const &scene);

  /**
   * Writes a small Real cube with the scene's label and its four cache
   * tables. edit, when given, changes the label before it is written (to make
   * malformed variants); tables lists the cache tables to write.
   */
  void writeSpiceCube(std::string const &path, SpiceScene const &scene,
                      std::function<void(Orva::Pvl &)> const &edit = nullptr,
                      std::vector<std::string> const &tables =
                          {"InstrumentPosition", "InstrumentPointing", "SunPosition",
                           "BodyRotation"});

  //! Rotates a J2000 vector by a row-major 3x3 matrix.
  std::vector<double> rotate(std::vector<double> const &m, std::vector<double> const &v);
}

#endif
