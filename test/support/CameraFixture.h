#ifndef CameraFixture_h
#define CameraFixture_h

// Cubes for the test camera models of the test tree's Camera.plugin
// (TESTCRAFT/FRAMECAM and TESTCRAFT/LINECAM) over the analytic SPICE scenes of
// SpiceFixture.h, and the same geometry written as a numpy script for peers.

#include <functional>
#include <string>

#include "Pvl.h"
#include "SpiceFixture.h"

namespace OrvaTest {

  //! A test camera and its observation.
  struct CameraCube {
    enum Kind { Frame, Line };
    Kind kind = Frame;
    SpiceScene scene = defaultScene();
    double focalLength = 35.0;           //!< mm
    double pixelPitch = 0.01;            //!< mm
    double transx[3] = {0.0, 0.01, 0.0}; //!< centred detector to x (mm)
    double transy[3] = {0.0, 0.0, 0.01};
    double itranss[3] = {0.0, 100.0, 0.0};
    double itransl[3] = {0.0, 0.0, 100.0};
    double odk[3] = {0.0, 0.0, 0.0};
    //! Detector position of the boresight; negative: the detector centre.
    double boresightSample = -1.0, boresightLine = -1.0;
    double summing = 1.0, firstSample = 1.0, firstLine = 1.0;
    //! Frame: ephemeris seconds of the middle of the exposure. Line: of the first line's top.
    double et = 1005.0;
    double exposure = 0.5;               //!< s
    double lineRate = 0.25;              //!< s per line
    double sensorLine = 0.0;             //!< detector lines from the boresight line
    double zDirection = 1.0;             //!< sign of the focal plane's z axis
    std::function<void(Orva::Pvl &)> edit;  //!< further label changes

    //! Hermite instrument positions, so the tables follow the analytic orbit closely.
    static SpiceScene defaultScene();
    //! The detector boresight actually used.
    double boresightS() const;
    double boresightL() const;
  };

  /**
   * A line-scan camera of 16 samples and 20 lines, 0.25 s each, from et 1002,
   * whose detector lines run along the focal plane's x, the direction of flight.
   */
  CameraCube lineScanCube();

  //! The cube's label edits (instrument group and kernel values) applied to a label.
  void applyCamera(Orva::Pvl &label, CameraCube const &camera);

  //! Writes the camera's cube.
  void writeCameraCube(std::string const &path, CameraCube const &camera);

  //! UTC text of an ephemeris time, as the label's StartTime.
  std::string utcOf(double et);

  //! Python (numpy) rotation matrices aboutZ(a) and aboutX(a), for peer scripts.
  std::string pythonRotations();

  /**
   * Python (numpy) definitions of the scene's geometry: spacecraft(et),
   * body(et) and pointing(et) as numpy arrays, for peer scripts.
   */
  std::string pythonScene(SpiceScene const &scene);
}

#endif
