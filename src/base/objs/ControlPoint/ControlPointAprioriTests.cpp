#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Camera.h"
#include "CameraFactory.h"
#include "CameraFixture.h"
#include "CameraDetectorMap.h"
#include "CameraDistortionMap.h"
#include "CameraFocalPlaneMap.h"
#include "CameraGroundMap.h"
#include "CameraSkyMap.h"
#include "ControlMeasure.h"
#include "ControlNetFileV0002.pb.h"
#include "ControlNetFixtures.h"
#include "ControlNetStatsFixtures.h"
#include "ControlPoint.h"
#include "Displacement.h"
#include "FramingCamera.h"
#include "iException.h"
#include "iString.h"
#include "iTime.h"
#include "NaifStatus.h"
#include "OrvaTestSupport.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "SpecialPixel.h"
#include "SurfacePoint.h"

using namespace Orva;
using namespace OrvaTest;

namespace {
  //! One measure of a test point: the camera it is on and its pixel.
  struct Look {
    // Index into the fixture's cameras and serials, 0 to 2. The clock text of the cube is one
    // higher, so camera 1 belongs to serialOf("2").
    int camera;
    // The cubes are 40 by 40 pixels, so 20.5, 20.5 is the center, where the model also has its
    // boresight.
    double sample, line;
  };

  //! What the numpy peer computes for a point measured by some looks.
  struct Peer {
    double apriori[3];                   //!< km
    // One entry per look, in the order in which the looks were given.
    std::vector<double> xm, ym, xc, yc;  //!< measured and computed focal plane, mm
  };

  /**
   * A framing test cube of the test instrument exposed at et; the camera
   * fixture's nadir view, so that cubes exposed at different times look at
   * different ground.
   */
  std::string cubeAt(TempDir const &dir, std::string const &clock, double et) {
    // The clock text is part of the name, so the three cubes of a test do not overwrite each
    // other.
    std::string file = dir.file("cube" + clock + ".cub");
    CameraCube camera;
    camera.et = et;
    camera.scene.samples = 40;
    camera.scene.lines = 40;
    // The clock is captured by copy because the function is stored in the CameraCube and outlives
    // this statement.
    camera.edit = [clock](Pvl &label) {
      PvlGroup &instrument = label.FindGroup("Instrument", Pvl::Traverse);
      instrument["SpacecraftName"] = "ALPHA_ORBITER";
      instrument["InstrumentId"] = "PLAIN";
      instrument.AddKeyword(PvlKeyword("SpacecraftClockCount", clock));
    };
    writeCameraCube(file, camera);
    return file;
  }

  /**
   * Refuses the n-th SetFocalPlane call after arming, and otherwise behaves
   * as the map it replaces.
   */
  class RefusingFocalPlaneMap : public CameraFocalPlaneMap {
    public:
      RefusingFocalPlaneMap(Camera *camera, int ikCode, double sampleOrigin, double lineOrigin)
          : CameraFocalPlaneMap(camera, ikCode) {
        // Takes over the origin of the map it replaces, so that detector positions stay the same
        // as long as no refusal is armed.
        SetDetectorOrigin(sampleOrigin, lineOrigin);
      }
      bool SetFocalPlane(const double dx, const double dy) override {
        // Calls are counted only while armed. After arm(2) the first call passes, the second is
        // refused, and the third passes again because the count has moved beyond the target.
        if (refuseAt > 0 && ++calls == refuseAt) return false;
        return CameraFocalPlaneMap::SetFocalPlane(dx, dy);
      }
      // Restarts the count, so n is relative to this moment and the map can be armed again within
      // a test.
      void arm(int n) {
        refuseAt = n;
        calls = 0;
      }

    private:
      // A refuseAt of zero means not armed, which is how the map starts out.
      int refuseAt = 0, calls = 0;
  };

  /**
   * The nadir pinhole of the test cubes reported as a radar camera, so that
   * the residuals take the radar road over a geometry the framing road also
   * knows.
   */
  class RadarLikeCamera : public FramingCamera {
    public:
      explicit RadarLikeCamera(Pvl &label) : FramingCamera(label) {
        NaifStatus::CheckErrors();
        SetFocalLength();
        SetPixelPitch();
        PvlGroup &inst = label.FindGroup("Instrument", Pvl::Traverse);
        double start = iTime(std::string(inst["StartTime"][0])).Et();
        double exposure = inst["ExposureDuration"][0].ToDouble();
        // The pointer is not kept: passing this to the constructor is what attaches the map to the
        // camera. The same holds for the ground and sky maps below.
        new CameraDetectorMap(this);
        int code = NaifIkCode();
        // Instrument values in the kernel pool are named after the code: a code of -1000 would
        // give INS-1000_BORESIGHT_SAMPLE.
        std::string prefix = "INS" + iString(code);
        CameraFocalPlaneMap *focal = new CameraFocalPlaneMap(this, code);
        focal->SetDetectorOrigin(GetDouble(prefix + "_BORESIGHT_SAMPLE"),
                                 GetDouble(prefix + "_BORESIGHT_LINE"));
        (new CameraDistortionMap(this))->SetDistortion(code);
        new CameraGroundMap(this);
        new CameraSkyMap(this);
        std::pair<iTime, iTime> shutter = ShutterOpenCloseTimes(start, exposure);
        // The camera is set to the middle of the exposure: a shutter open from 1004.0 to 1004.2
        // gives 1004.1.
        SetTime(iTime((shutter.first.Et() + shutter.second.Et()) / 2.0));
        LoadCache();
        NaifStatus::CheckErrors();
      }
      std::pair<iTime, iTime> ShutterOpenCloseTimes(double time, double exposure) override {
        return FramingCamera::ShutterOpenCloseTimes(time, exposure);
      }
      // This value is what sends the residual methods down their radar branches. The geometry
      // underneath remains that of a framing camera, so both branches can be compared.
      int GetCameraType() const override { return 3; }
      int CkFrameId() const override { return NaifIkCode(); }
      int CkReferenceId() const override { return 1; }
      int SpkReferenceId() const override { return 1; }
  };

  // Files, serials, labels and cameras are parallel lists: the same index refers to the same cube
  // in each.
  class PointApriori : public ::testing::Test {
    protected:
      void SetUp() override {
        // Cube i gets the clock text i + 1 and the exposure time ets[i].
        for (int i = 0; i < 3; i++) {
          std::string clock = iString(i + 1);
          files.push_back(cubeAt(dir, clock, ets[i]));
          serials.push_back(serialOf(clock));
          // The label stays in the fixture because the radar test builds a second camera from it.
          labels.emplace_back(new Pvl(files.back()));
          cameras.emplace_back(CameraFactory::Create(*labels.back()));
        }
      }

      // The measure belongs to nobody until it is added to a point, while its camera remains the
      // fixture's. Passing false for withCamera provokes the missing-camera errors.
      ControlMeasure *measure(Look const &look, bool withCamera = true) {
        ControlMeasure *m = measureAt(serials[look.camera], look.sample, look.line);
        if (withCamera) m->SetCamera(cameras[look.camera].get());
        return m;
      }

      std::unique_ptr<ControlPoint> point(std::vector<Look> const &looks,
                                          ControlPoint::PointType type = ControlPoint::Free) {
        std::unique_ptr<ControlPoint> p(new ControlPoint("P1"));
        p->SetType(type);
        for (Look const &l : looks) p->Add(measure(l));
        return p;
      }

      //! The ground intersection of a look, in km, through the camera.
      std::vector<double> intersection(Look const &look) {
        Camera &camera = *cameras[look.camera];
        // Leaves the shared camera at this look. The noise-free test relies on that when it reads
        // latitude and longitude right after the call.
        EXPECT_TRUE(camera.SetImage(look.sample, look.line));
        double xyz[3];
        camera.Coordinate(xyz);
        return {xyz[0], xyz[1], xyz[2]};
      }

      /**
       * numpy: each look's ray through the pinhole of the test camera at the
       * camera's time, met with the sphere; the a-priori position as the mean
       * direction at the root-mean-square distance; that position seen back
       * through each camera's pinhole.
       */
      Peer peer(std::vector<Look> const &looks) {
        // A default CameraCube supplies the focal length and pixel pitch of the test cubes, since
        // cubeAt changes neither.
        CameraCube c;
        std::ostringstream py;
        // Seventeen significant digits carry a double through text without loss, which the
        // tolerance of 1e-9 needs.
        py.precision(17);
        py << pythonScene(c.scene) << "f = " << c.focalLength << "\n"
           << "bs, bl, pitch = 20.5, 20.5, " << c.pixelPitch << "\n"
           << "looks = [";
        for (Look const &l : looks) {
          // The image has to be set first, so that Time() belongs to this look's camera position.
          cameras[l.camera]->SetImage(l.sample, l.line);
          py << "(" << cameras[l.camera]->Time().Et() << ", " << l.sample << ", " << l.line
             << "), ";
        }
        // The function hit puts the ray p + t * d into the equation of the ellipsoid and takes the
        // smaller root, which is the intersection facing the camera. A pixel becomes millimeters
        // by its distance from the boresight: sample 12.25 at a pitch of 0.01 gives 0.01 * (12.25
        // - 20.5) = -0.0825.
        py << "]\n"
           << "def hit(et, s, l):\n"
           << "    look = np.array([pitch * (s - bs), pitch * (l - bl), f])\n"
           << "    d = body(et) @ (pointing(et).T @ (look / np.linalg.norm(look)))\n"
           << "    p = body(et) @ spacecraft(et)[0]\n"
           << "    qa, qb, qc = np.sum(d * d / radii**2), 2 * np.sum(p * d / radii**2), "
              "np.sum(p * p / radii**2) - 1\n"
           << "    t = (-qb - np.sqrt(qb * qb - 4 * qa * qc)) / (2 * qa)\n"
           << "    return p + t * d\n"
           << "P = np.array([hit(*l) for l in looks])\n"
           << "m = P.mean(axis=0)\n"
           << "A = np.sqrt(np.mean(np.sum(P * P, axis=1)) / (m @ m)) * m\n"
           << "print('%.17g %.17g %.17g' % tuple(A))\n"
           << "for et, s, l in looks:\n"
           << "    c = pointing(et) @ (body(et).T @ A - spacecraft(et)[0])\n"
           << "    print('%.17g %.17g %.17g %.17g' % (pitch * (s - bs), pitch * (l - bl), "
              "f * c[0] / c[2], f * c[1] / c[2]))\n";
        std::istringstream out(python(py.str()));
        Peer result;
        // The script prints the a-priori position on its first line, then one line per look with
        // measured x and y followed by computed x and y.
        out >> result.apriori[0] >> result.apriori[1] >> result.apriori[2];
        for (std::size_t i = 0; i < looks.size(); i++) {
          double v[4];
          out >> v[0] >> v[1] >> v[2] >> v[3];
          result.xm.push_back(v[0]);
          result.ym.push_back(v[1]);
          result.xc.push_back(v[2]);
          result.yc.push_back(v[3]);
        }
        // Output that is too short or not numeric fails the stream. The script is printed with the
        // failure so that it can be run by hand.
        EXPECT_FALSE(out.fail()) << py.str();
        return result;
      }

      static SurfacePoint km(double x, double y, double z) {
        return SurfacePoint(Displacement(x, Displacement::Kilometers),
                            Displacement(y, Displacement::Kilometers),
                            Displacement(z, Displacement::Kilometers));
      }

      // EXPECT_DOUBLE_EQ allows four units in the last place, so this suits positions that were
      // copied or computed along the same path. Values from the Python model need expectRelative.
      static void expectSame(SurfacePoint const &a, SurfacePoint const &b) {
        EXPECT_DOUBLE_EQ(a.GetX().GetKilometers(), b.GetX().GetKilometers());
        EXPECT_DOUBLE_EQ(a.GetY().GetKilometers(), b.GetY().GetKilometers());
        EXPECT_DOUBLE_EQ(a.GetZ().GetKilometers(), b.GetZ().GetKilometers());
      }

      // The tolerance is relative for large values and absolute below 1: with 1e-9, an expected
      // 3000 allows 3e-6, while 0.08 allows 1e-9.
      static void expectRelative(double actual, double expected, double relative) {
        EXPECT_NEAR(actual, expected, relative * std::max(1.0, std::fabs(expected)));
      }

      // Members are destroyed in reverse order, so the cameras go first, then the labels, and the
      // directory with the cubes last.
      TempDir dir;
      // Ephemeris seconds. The one-second steps move the spacecraft between exposures, so equal
      // pixels of different cubes see different ground.
      double const ets[3] = {1004.0, 1005.0, 1006.0};
      std::vector<std::string> files, serials;
      std::vector<std::unique_ptr<Pvl>> labels;
      std::vector<std::unique_ptr<Camera>> cameras;
  };

  // Looks at different pixels of the three cubes: the point's a-priori
  // position, its measured focal-plane positions and both residuals follow
  // the numpy pinhole model.
  TEST_F(PointApriori, PositionAndResidualsFollowThePinholeModel) {
    // The middle look sits on the boresight, so its measured focal-plane position is zero; the
    // other two lie off center on opposite sides.
    std::vector<Look> const looks = {{0, 12.25, 30.5}, {1, 20.5, 20.5}, {2, 33.0, 7.75}};
    std::unique_ptr<ControlPoint> p = point(looks);
    // A recognizable stamp, so that the check after the computation can tell that it was cleared.
    p->SetDateTime("2026-01-01T00:00:00");
    EXPECT_EQ(p->ComputeApriori(), ControlPoint::Success);
    EXPECT_NE(std::string(p->GetDateTime()), "2026-01-01T00:00:00");

    // This moves the shared cameras, which does no harm here because ComputeResiduals sets the
    // image for each measure itself.
    Peer expected = peer(looks);
    SurfacePoint apriori = p->GetAprioriSurfacePoint();
    expectRelative(apriori.GetX().GetKilometers(), expected.apriori[0], 1e-9);
    expectRelative(apriori.GetY().GetKilometers(), expected.apriori[1], 1e-9);
    expectRelative(apriori.GetZ().GetKilometers(), expected.apriori[2], 1e-9);
    expectSame(p->GetAdjustedSurfacePoint(), apriori);
    EXPECT_EQ(p->GetAprioriSurfacePointSource(), ControlPoint::SurfacePointSource::AverageOfMeasures);
    EXPECT_EQ(p->GetAprioriRadiusSource(), ControlPoint::RadiusSource::AverageOfMeasures);

    EXPECT_EQ(p->ComputeResiduals(), ControlPoint::Success);
    for (std::size_t i = 0; i < looks.size(); i++) {
      SCOPED_TRACE("measure " + iString((int) i));
      ControlMeasure *m = p->GetMeasure(serials[looks[i].camera]);
      expectRelative(m->GetFocalPlaneMeasuredX(), expected.xm[i], 1e-9);
      expectRelative(m->GetFocalPlaneMeasuredY(), expected.ym[i], 1e-9);
      expectRelative(m->GetFocalPlaneComputedX(), expected.xc[i], 1e-9);
      expectRelative(m->GetFocalPlaneComputedY(), expected.yc[i], 1e-9);
      // 100 pixels per millimeter on the detector.
      expectRelative(m->GetSampleResidual(), (expected.xm[i] - expected.xc[i]) * 100.0, 1e-9);
      expectRelative(m->GetLineResidual(), (expected.ym[i] - expected.yc[i]) * 100.0, 1e-9);
      // The three looks see different ground, so a real residual must remain. Without this check,
      // values that are all near zero would pass the comparisons above too easily.
      EXPECT_GT(std::fabs(m->GetSampleResidual()) + std::fabs(m->GetLineResidual()), 0.01);
    }

    // Has to follow the pixel checks, since it overwrites the same residual fields. The numbers
    // shrink by a factor of 100: 5 pixels become 0.05 millimeters.
    EXPECT_EQ(p->ComputeResiduals_Millimeters(), ControlPoint::Success);
    for (std::size_t i = 0; i < looks.size(); i++) {
      ControlMeasure *m = p->GetMeasure(serials[looks[i].camera]);
      expectRelative(m->GetSampleResidual(), expected.xm[i] - expected.xc[i], 1e-9);
      expectRelative(m->GetLineResidual(), expected.ym[i] - expected.yc[i], 1e-9);
    }
  }

  // Measures made where one ground point appears in each cube: the a-priori
  // position is that point and every residual vanishes.
  TEST_F(PointApriori, NoiseFreeMeasuresHaveZeroResiduals) {
    Look centre = {1, 20.5, 20.5};
    std::vector<double> ground = intersection(centre);
    // Camera 1 still stands at the center look set by intersection, so these are the coordinates
    // of that ground point.
    double lat = cameras[1]->UniversalLatitude(), lon = cameras[1]->UniversalLongitude();
    std::vector<Look> looks = {centre};
    for (int c : {0, 2}) {
      // The reverse direction: the ground point is projected into cubes 0 and 2, and the pixel
      // where it lands becomes the look.
      ASSERT_TRUE(cameras[c]->SetUniversalGround(lat, lon));
      looks.push_back({c, cameras[c]->Sample(), cameras[c]->Line()});
    }
    // The center look comes first, so entries 1 and 2 belong to cubes 0 and 2. If both saw the
    // point on the same line, the test would say little about different views.
    ASSERT_GT(std::fabs(looks[1].line - looks[2].line), 1.0);  // the cubes differ

    std::unique_ptr<ControlPoint> p = point(looks);
    ASSERT_EQ(p->ComputeApriori(), ControlPoint::Success);
    SurfacePoint apriori = p->GetAprioriSurfacePoint();
    // A tolerance of 1e-6 kilometers is one millimeter on the ground.
    EXPECT_NEAR(apriori.GetX().GetKilometers(), ground[0], 1e-6);
    EXPECT_NEAR(apriori.GetY().GetKilometers(), ground[1], 1e-6);
    EXPECT_NEAR(apriori.GetZ().GetKilometers(), ground[2], 1e-6);
    ASSERT_EQ(p->ComputeResiduals(), ControlPoint::Success);
    for (ControlMeasure *m : p->getMeasures()) {
      EXPECT_NEAR(m->GetSampleResidual(), 0.0, 1e-6);
      EXPECT_NEAR(m->GetLineResidual(), 0.0, 1e-6);
    }
    ASSERT_EQ(p->ComputeResiduals_Millimeters(), ControlPoint::Success);
    for (ControlMeasure *m : p->getMeasures()) {
      // At 100 pixels per millimeter, 1e-8 millimeters equals the 1e-6 pixels allowed above.
      EXPECT_NEAR(m->GetSampleResidual(), 0.0, 1e-8);
      EXPECT_NEAR(m->GetLineResidual(), 0.0, 1e-8);
    }
  }

  // A pixel far outside the detector whose look passes the planet.
  Look const miss = {2, 100000.0, 20.5};

  // Each case builds a new point, so nothing left behind by one error can affect the next.
  TEST_F(PointApriori, Errors) {
    struct Case {
      char const *name;
      ControlPoint::PointType type;
      bool apriori, camera, ignoreAll;
      std::vector<Look> looks;
      iException::errType error;
      std::string message;
    };
    // The first case lacks both a position and a camera, so its message shows which check comes
    // first. The last one has the Constrained type but no constraint bits; it therefore gets past
    // the early return and fails for want of usable measures, as a free point does.
    std::vector<Case> const cases = {
        {"fixed without a-priori, before any camera", ControlPoint::Fixed, false, false, false,
         {{0, 5, 5}}, iException::UserError,
         "ControlPoint [P1] is a fixed point and requires an apriori x/y/z"},
        {"measure without camera", ControlPoint::Free, false, false, false, {{0, 5, 5}},
         iException::ProgrammerError, "The Camera must be set prior to calculating apriori"},
        {"a look that misses", ControlPoint::Free, false, true, false, {{0, 5, 5}, miss},
         iException::UserError,
         "Cannot compute lat/lon/radius (x/y/z) for ControlPoint [P1], measure [" +
             serialOf("3") + "]"},
        {"only ignored measures", ControlPoint::Free, false, true, true, {{0, 5, 5}, {1, 6, 6}},
         iException::UserError,
         "ControlPoint [P1] has no measures which project to lat/lon/radius (x/y/z)"},
        {"constrained treated as free", ControlPoint::Constrained, false, true, true,
         {{0, 5, 5}}, iException::UserError,
         "ControlPoint [P1] has no measures which project to lat/lon/radius (x/y/z)"},
    };
    for (Case const &c : cases) {
      SCOPED_TRACE(c.name);
      ControlPoint p("P1");
      p.SetType(c.type);
      if (c.apriori) p.SetAprioriSurfacePoint(km(3396.19, 0, 0));
      for (Look const &l : c.looks) {
        ControlMeasure *m = measure(l, c.camera);
        // Set while the measure is still free-standing, before the point takes it over.
        m->SetIgnored(c.ignoreAll);
        p.Add(m);
      }
      expectError([&] { p.ComputeApriori(); }, c.error, c.message);
    }
  }

  // Fixed points keep their own position whatever their measures do.
  TEST_F(PointApriori, FixedPointKeepsItsPosition) {
    // Covers both ways in which a fixed point can lack usable looks: one that misses the planet,
    // which would be an error for other types, and measures that are all ignored.
    for (bool ignoreAll : {false, true}) {
      SCOPED_TRACE(ignoreAll ? "only ignored measures" : "one look misses");
      ControlPoint p("P1");
      p.SetType(ControlPoint::Fixed);
      // Chosen by hand and unrelated to the looks, so any averaging would show up as a changed
      // position.
      p.SetAprioriSurfacePoint(km(3000.0, 1000.0, 500.0));
      ControlMeasure *good = measure({0, 5, 5});
      ControlMeasure *bad = measure(miss);
      good->SetIgnored(ignoreAll);
      bad->SetIgnored(ignoreAll);
      p.Add(good);
      p.Add(bad);
      EXPECT_EQ(p.ComputeApriori(), ControlPoint::Success);
      expectSame(p.GetAprioriSurfacePoint(), km(3000.0, 1000.0, 500.0));
      expectSame(p.GetAdjustedSurfacePoint(), km(3000.0, 1000.0, 500.0));
      // ComputeApriori returns before it sets the sources, as nothing was averaged.
      EXPECT_EQ(p.GetAprioriSurfacePointSource(), ControlPoint::SurfacePointSource::None);
      EXPECT_EQ(p.GetAprioriRadiusSource(), ControlPoint::RadiusSource::None);
      // The measure that projects records its focal-plane position.
      if (!ignoreAll) {
        // Sample 5 lies 15.5 pixels before the boresight, which at 0.01 millimeters per pixel
        // gives -0.155.
        EXPECT_NEAR(good->GetFocalPlaneMeasuredX(), 0.01 * (5 - 20.5), 1e-9);
      }
    }
  }

  /**
   * A point whose a-priori position (meters) carries a covariance and the
   * given constraint flags, as a point file gives it.
   */
  std::unique_ptr<ControlPoint> constrainedPoint(std::string const &flags) {
    // The covariance lists the upper triangle row by row: xx, xy, xz, yy, yz, zz. The 9 is
    // therefore the variance of Y and is later read back as matrix element (1, 1).
    ControlPointFileEntryV0002 entry = fromText<ControlPointFileEntryV0002>(
        "id: \"P1\" type: Free aprioriX: 3000000 aprioriY: 1000000 aprioriZ: 500000 "
        "aprioriCovar: [4,0,0,9,0,16] " + flags);
    return std::unique_ptr<ControlPoint>(
        new ControlPoint(entry, Distance(), Distance(), Distance()));
  }

  TEST_F(PointApriori, ConstraintsChooseWhatIsAveraged) {
    std::vector<Look> const looks = {{0, 10, 10}, {1, 30, 12}};
    // Averaged separately through the same cameras, because the longitude case further down takes
    // its height from the measures.
    double meanZ = (intersection(looks[0])[2] + intersection(looks[1])[2]) / 2.0;

    // Either of these constraints makes the point keep all three coordinates, not just the
    // constrained one.
    for (std::string flags : {"latitudeConstrained: true", "radiusConstrained: true"}) {
      SCOPED_TRACE(flags);
      std::unique_ptr<ControlPoint> p = constrainedPoint(flags);
      ASSERT_TRUE(p->IsConstrained());
      // The measures are made anew for each point, since a point owns what is added to it.
      for (Look const &l : looks) p->Add(measure(l));
      EXPECT_EQ(p->ComputeApriori(), ControlPoint::Success);
      expectSame(p->GetAprioriSurfacePoint(), km(3000.0, 1000.0, 500.0));
      expectSame(p->GetAdjustedSurfacePoint(), km(3000.0, 1000.0, 500.0));
      EXPECT_EQ(p->GetAprioriSurfacePointSource(), ControlPoint::SurfacePointSource::None);
    }

    // With the longitude alone constrained, the computation goes on: X and Y stay, Z becomes the
    // mean height, and the source changes to AverageOfMeasures.
    std::unique_ptr<ControlPoint> p = constrainedPoint("longitudeConstrained: true");
    ASSERT_EQ(p->NumberOfConstrainedCoordinates(), 1);
    ASSERT_TRUE(p->IsLongitudeConstrained());
    for (Look const &l : looks) p->Add(measure(l));
    EXPECT_EQ(p->ComputeApriori(), ControlPoint::Success);
    SurfacePoint apriori = p->GetAprioriSurfacePoint();
    EXPECT_DOUBLE_EQ(apriori.GetX().GetKilometers(), 3000.0);
    EXPECT_DOUBLE_EQ(apriori.GetY().GetKilometers(), 1000.0);
    EXPECT_NEAR(apriori.GetZ().GetKilometers(), meanZ, 1e-9);
    // The covariance stays with the point.
    EXPECT_DOUBLE_EQ(apriori.GetRectangularMatrix()(1, 1), 9.0);
    expectSame(p->GetAdjustedSurfacePoint(), apriori);
    EXPECT_EQ(p->GetAprioriSurfacePointSource(),
              ControlPoint::SurfacePointSource::AverageOfMeasures);
  }

  TEST_F(PointApriori, LockedPointTakesPositionButKeepsSources) {
    std::vector<Look> const looks = {{0, 10, 10}, {1, 30, 12}};
    std::unique_ptr<ControlPoint> p = point(looks);
    p->SetAprioriSurfacePointSource(ControlPoint::SurfacePointSource::Basemap);
    p->SetAprioriRadiusSource(ControlPoint::RadiusSource::DEM);
    // The lock comes last, because a locked point would refuse the source setters above.
    p->SetEditLock(true);
    EXPECT_EQ(p->ComputeApriori(), ControlPoint::Success);
    // The positions must match the model despite the lock, whereas the sources below must still be
    // the ones set by hand.
    Peer expected = peer(looks);
    expectRelative(p->GetAprioriSurfacePoint().GetX().GetKilometers(), expected.apriori[0], 1e-9);
    expectRelative(p->GetAdjustedSurfacePoint().GetZ().GetKilometers(), expected.apriori[2], 1e-9);
    EXPECT_EQ(p->GetAprioriSurfacePointSource(), ControlPoint::SurfacePointSource::Basemap);
    EXPECT_EQ(p->GetAprioriRadiusSource(), ControlPoint::RadiusSource::DEM);
  }

  TEST_F(PointApriori, ResidualsOfIgnoredAndEmptyPoints) {
    ControlPoint ignored("P1");
    ignored.SetDateTime("2026-01-01T00:00:00");
    ignored.SetIgnored(true);
    // Set again after SetIgnored, so that the check below does not depend on what that setter does
    // to the stamp.
    ignored.SetDateTime("2026-01-01T00:00:00");
    EXPECT_EQ(ignored.ComputeResiduals(), ControlPoint::Failure);
    EXPECT_EQ(ignored.ComputeResiduals_Millimeters(), ControlPoint::Failure);
    EXPECT_EQ(std::string(ignored.GetDateTime()), "2026-01-01T00:00:00");

    ControlPoint empty("P2");
    empty.SetDateTime("2026-01-01T00:00:00");
    // With no measures the loop does not run, so the missing adjusted position plays no part. The
    // stamp is still cleared, unlike for the ignored point.
    EXPECT_EQ(empty.ComputeResiduals(), ControlPoint::Success);
    EXPECT_NE(std::string(empty.GetDateTime()), "2026-01-01T00:00:00");  // emptied
    empty.SetDateTime("2026-01-01T00:00:00");
    EXPECT_EQ(empty.ComputeResiduals_Millimeters(), ControlPoint::Success);
    EXPECT_NE(std::string(empty.GetDateTime()), "2026-01-01T00:00:00");
  }

  TEST_F(PointApriori, ResidualsNeedCameras) {
    ControlPoint p("P1");
    p.Add(measure({0, 5, 5}, false));
    // This one lacks a camera as well but is ignored, so the error has to come from the other
    // measure.
    ControlMeasure *ignored = measure({1, 5, 5}, false);
    ignored->SetIgnored(true);
    p.Add(ignored);
    // Given by hand, because ComputeApriori would already throw without cameras.
    p.SetAdjustedSurfacePoint(km(3396.19, 0, 0));
    std::string const message = "The Camera must be set prior to calculating apriori";
    expectError([&] { p.ComputeResiduals(); }, iException::ProgrammerError, message);
    expectError([&] { p.ComputeResiduals_Millimeters(); }, iException::ProgrammerError, message);
  }

  // Residuals visit the measures by serial number, not in adding order: a
  // measure without a camera whose serial number comes first stops the
  // computation before any residual is set.
  TEST_F(PointApriori, ResidualsVisitMeasuresBySerialNumber) {
    std::unique_ptr<ControlPoint> p = point({{0, 10, 10}, {1, 30, 12}});
    ASSERT_EQ(p->ComputeApriori(), ControlPoint::Success);
    // Added after ComputeApriori has run, which would otherwise stop at the missing camera itself.
    ControlMeasure *first = measure({2, 20, 20}, false);
    // The exclamation mark sorts ahead of letters and digits, so this measure is visited first
    // although it was added last.
    first->SetCubeSerialNumber("!first");
    p->Add(first);
    expectError([&] { p->ComputeResiduals(); }, iException::ProgrammerError,
                "The Camera must be set prior to calculating apriori");
    for (int i = 0; i < 2; i++) {
      // Null is the value of a residual that has not been set. In adding order, the two complete
      // measures would have been computed before the error.
      EXPECT_EQ(p->GetMeasure(serials[i])->GetSampleResidual(), Null) << serials[i];
      EXPECT_EQ(p->GetMeasure(serials[i])->GetFocalPlaneComputedX(), Null) << serials[i];
    }
  }

  // A focal-plane map that refuses the computed, then the measured position.
  TEST_F(PointApriori, SanityChecksOfTheFocalPlaneMap) {
    CameraFocalPlaneMap *original = cameras[1]->FocalPlaneMap();
    // The constructor puts the new map in place of the camera's own. The original is read while
    // the arguments are evaluated, which is before that happens.
    RefusingFocalPlaneMap *map = new RefusingFocalPlaneMap(
        cameras[1].get(), CameraCube().scene.ikCode, original->DetectorSampleOrigin(),
        original->DetectorLineOrigin());
    std::unique_ptr<ControlPoint> p = point({{0, 10, 10}, {1, 30, 12}});
    ASSERT_EQ(p->ComputeApriori(), ControlPoint::Success);
    ASSERT_EQ(p->ComputeResiduals(), ControlPoint::Success);  // the map works until armed
    std::string const which = "ControlPoint [P1], ControlMeasure [" + serialOf("2") + "]";
    // Each measure converts its computed position first and its measured position second, so
    // arm(1) hits the first check and arm(2) the second. The measure on camera 0 uses its own map
    // and passes, which is why the message names serialOf("2").
    map->arm(1);
    expectError([&] { p->ComputeResiduals(); }, iException::ProgrammerError,
                "Sanity check #1 for " + which);
    map->arm(2);
    expectError([&] { p->ComputeResiduals(); }, iException::ProgrammerError,
                "Sanity check #2 for " + which);
  }

  // The radar road: pixels through the camera's ground setter, millimeters
  // through the ground map; over the pinhole geometry both agree with the
  // framing road.
  TEST_F(PointApriori, RadarCamerasTakeTheGroundRoad) {
    // Declared before the points, so that the cameras outlive the measures that refer to them.
    std::vector<std::unique_ptr<Camera>> radar;
    for (int i = 0; i < 3; i++) radar.emplace_back(new RadarLikeCamera(*labels[i]));
    ASSERT_EQ(radar[0]->GetCameraType(), 3);
    std::vector<Look> const looks = {{0, 12.25, 30.5}, {1, 20.5, 20.5}, {2, 33.0, 7.75}};
    std::unique_ptr<ControlPoint> framing = point(looks);
    ASSERT_EQ(framing->ComputeApriori(), ControlPoint::Success);
    ASSERT_EQ(framing->ComputeResiduals(), ControlPoint::Success);

    std::unique_ptr<ControlPoint> p = point(looks);
    // Swaps the cameras on measures already in the point, so both points share the same pixels and
    // differ in camera type alone.
    for (Look const &l : looks) p->GetMeasure(serials[l.camera])->SetCamera(radar[l.camera].get());
    ASSERT_EQ(p->ComputeApriori(), ControlPoint::Success);
    // ComputeApriori has no radar branch, so the same geometry must give the same position.
    expectSame(p->GetAprioriSurfacePoint(), framing->GetAprioriSurfacePoint());
    ASSERT_EQ(p->ComputeResiduals(), ControlPoint::Success);
    for (Look const &l : looks) {
      SCOPED_TRACE(serials[l.camera]);
      ControlMeasure *m = p->GetMeasure(serials[l.camera]);
      ControlMeasure *f = framing->GetMeasure(serials[l.camera]);
      // The radar residual is in image pixels and the framing one in detector pixels; the two
      // scales coincide for these cubes.
      EXPECT_NEAR(m->GetSampleResidual(), f->GetSampleResidual(), 1e-6);
      EXPECT_NEAR(m->GetLineResidual(), f->GetLineResidual(), 1e-6);
      // The pixel road leaves the computed focal plane alone.
      EXPECT_NE(m->GetFocalPlaneComputedX(), f->GetFocalPlaneComputedX());
    }
    // Run after the pixel comparison, because it replaces the residuals of both points.
    ASSERT_EQ(p->ComputeResiduals_Millimeters(), ControlPoint::Success);
    ASSERT_EQ(framing->ComputeResiduals_Millimeters(), ControlPoint::Success);
    for (Look const &l : looks) {
      ControlMeasure *m = p->GetMeasure(serials[l.camera]);
      ControlMeasure *f = framing->GetMeasure(serials[l.camera]);
      // In millimeters the radar branch does store the computed focal-plane position, so here it
      // can be compared directly.
      EXPECT_NEAR(m->GetFocalPlaneComputedX(), f->GetFocalPlaneComputedX(), 1e-9);
      EXPECT_NEAR(m->GetFocalPlaneComputedY(), f->GetFocalPlaneComputedY(), 1e-9);
      EXPECT_NEAR(m->GetSampleResidual(), f->GetSampleResidual(), 1e-9);
    }

    // A point above the spacecraft, behind the camera, does not map into the image.
    SurfacePoint apriori = p->GetAdjustedSurfacePoint();
    // Scaling all three coordinates keeps the direction and triples the distance from the body's
    // center: 3396 kilometers would become 10188.
    p->SetAdjustedSurfacePoint(km(3 * apriori.GetX().GetKilometers(),
                                  3 * apriori.GetY().GetKilometers(),
                                  3 * apriori.GetZ().GetKilometers()));
    // Measures are visited by serial number, so the first cube is the one named in the message.
    expectError([&] { p->ComputeResiduals(); }, iException::UserError,
                "ControlPoint [P1], ControlMeasure [" + serialOf("1") + "] does not map into image");
  }
}
