#ifndef BundleAdjustFixture_h
#define BundleAdjustFixture_h

// A synthetic block of framing images of the test camera along one orbit,
// with a control network measured from the true geometry: every image sees
// the ground grid picked around the middle of the block, a few grid points
// are Fixed at their true position, and the pixel measures may carry
// Gaussian noise and blunders. The cubes are of the instrument whose camera
// table the data area of ControlNetStatsFixtures.h provides.

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BundleAdjust.h"
#include "Camera.h"
#include "CameraDistortionMap.h"
#include "CameraFactory.h"
#include "CameraFixture.h"
#include "ControlMeasure.h"
#include "ControlNet.h"
#include "ControlNetFixtures.h"
#include "ControlNetStatsFixtures.h"
#include "ControlPoint.h"
#include "Distance.h"
#include "iString.h"
#include "Latitude.h"
#include "Longitude.h"
#include "OrvaTestSupport.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "SerialNumberList.h"
#include "SpicePosition.h"
#include "SpiceRotation.h"
#include "SurfacePoint.h"

namespace OrvaTest {

  //! How a synthetic block is made.
  struct BundleBlockLayout {
    int images = 4;
    double firstTime = 1003.0;       //!< ephemeris seconds of the first exposure
    double spacing = 1.0;            //!< seconds between exposures
    int size = 64;                   //!< samples and lines
    double focalLength = 10.0;       //!< mm; pixel pitch 0.01 mm
    int grid = 6;                    //!< grid points per axis
    int fixedPoints = 3;             //!< grid points made Fixed at their truth
    double noise = 0.0;              //!< pixel sigma of the measures
    unsigned seed = 7;
    /**
     * Cubes per exposure. Above 1 every exposure is one observation of
     * several cubes of the instrument OBS_ONE (serial number clock + "/" +
     * cube number, observation number the clock), which share the
     * exposure's time and pointing and differ in their boresight.
     */
    int ccds = 1;
    double ccdOffset = 40.0;         //!< boresight samples from one cube of an exposure to the next
    //! List the cubes cube number first, so that an observation's cubes are not adjacent.
    bool interleave = false;
    /**
     * Pixel pitch (mm) of the cubes of the odd exposures, 0 for the others'
     * 0.01 mm. Their focal length scales with it, so that they see the scene
     * in pixels as the others would.
     */
    double oddPitch = 0.0;
  };

  //! A truth point of the block with its position.
  struct BundleTruth {
    std::string id;
    double latitude, longitude;      //!< degrees
  };

  /**
   * Writes the block's cubes and list into a folder; makes the network.
   * The measures come from the cameras with their pointing fitted by
   * degree-2 polynomials, as the adjustment fits them.
   */
  class BundleBlock {
    public:
      BundleBlock(TempDir const &dir, BundleBlockLayout const &layout = BundleBlockLayout())
          : layout(layout) {
        int ccds = std::max(layout.ccds, 1);
        for (int k = 0; k < layout.images * ccds; k++) {
          int i = layout.interleave ? k % layout.images : k / ccds;
          int ccd = layout.interleave ? k / layout.images : k % ccds;
          std::string clock = Orva::iString(i + 1);
          double et = layout.firstTime + i * layout.spacing;
          std::string file;
          if (layout.ccds > 1) {
            std::string number = Orva::iString(ccd + 1);
            file = dir.file("block" + clock + "_" + number + ".cub");
            writeCameraCube(file, camera(et, clock, ccd));
            serials.push_back(clock + "/" + number);
          }
          else {
            file = dir.file("block" + clock + ".cub");
            CameraCube cube = camera(et, clock);
            if (i % 2 == 1 && layout.oddPitch > 0.0) scalePitch(cube, layout.oddPitch);
            writeCameraCube(file, cube);
            serials.push_back("ALPHA_ORBITER/PLAIN/" + clock);
          }
          files.push_back(file);
          exposures.push_back(i);
          labels.emplace_back(new Orva::Pvl(file));
          cameras.emplace_back(Orva::CameraFactory::Create(*labels.back()));
          Orva::SpiceRotation *rotation = cameras.back()->instrumentRotation();
          rotation->SetPolynomialDegree(2);
          rotation->SetPolynomial();
          cameras.back()->SetTime(cameras.back()->Time());
        }
        std::string text;
        for (std::string const &f : files) text += f + "\n";
        list = dir.file("block.lis");
        writeFile(list, text);
        pickGround(dir);
      }

      //! The test camera of one exposure, its serial number ending in the clock.
      CameraCube camera(double et, std::string const &clock) const {
        CameraCube c;
        c.scene.samples = layout.size;
        c.scene.lines = layout.size;
        c.focalLength = layout.focalLength;
        c.et = et;
        c.edit = [clock](Orva::Pvl &label) {
          Orva::PvlGroup &instrument = label.FindGroup("Instrument", Orva::Pvl::Traverse);
          instrument["SpacecraftName"] = "ALPHA_ORBITER";
          instrument["InstrumentId"] = "PLAIN";
          instrument.AddKeyword(Orva::PvlKeyword("SpacecraftClockCount", clock));
        };
        return c;
      }

      //! A camera of another pixel pitch (mm), its focal length scaled to the same pixel geometry.
      static void scalePitch(CameraCube &c, double pitch) {
        double scale = pitch / c.pixelPitch;
        c.focalLength *= scale;
        c.pixelPitch = pitch;
        for (int k = 0; k < 3; k++) {
          c.transx[k] *= scale;
          c.transy[k] *= scale;
          c.itranss[k] /= scale;
          c.itransl[k] /= scale;
        }
      }

      /**
       * Cube ccd of an exposure of several cubes: the instrument OBS_ONE, its
       * boresight moved by ccdOffset samples per cube about the detector centre.
       */
      CameraCube camera(double et, std::string const &clock, int ccd) const {
        CameraCube c = camera(et, clock);
        c.boresightSample = layout.size / 2.0 + 0.5 +
                            (ccd - (layout.ccds - 1) / 2.0) * layout.ccdOffset;
        c.edit = [clock, ccd](Orva::Pvl &label) {
          Orva::PvlGroup &instrument = label.FindGroup("Instrument", Orva::Pvl::Traverse);
          instrument["SpacecraftName"] = "ALPHA_ORBITER";
          instrument["InstrumentId"] = "OBS_ONE";
          instrument.AddKeyword(Orva::PvlKeyword("SpacecraftClockCount", clock));
          instrument.AddKeyword(Orva::PvlKeyword("CcdId", Orva::iString(ccd + 1)));
        };
        return c;
      }

      /**
       * The network: every grid point measured in each image that sees it
       * well inside its edges, with noise and blunders (pixels) added to the
       * listed measures as point index, image index and size.
       */
      void fillNetwork(Orva::ControlNet &net,
                       std::vector<std::vector<double> > const &blunders = {}) {
        std::mt19937 random(layout.seed);
        std::normal_distribution<double> gauss(0.0, layout.noise > 0.0 ? layout.noise : 1.0);
        for (std::size_t p = 0; p < truth.size(); p++) {
          Orva::ControlPoint *point = new Orva::ControlPoint(truth[p].id);
          bool fixed = (int) p < layout.fixedPoints;
          point->SetType(fixed ? Orva::ControlPoint::Fixed : Orva::ControlPoint::Free);
          if (fixed) point->SetAprioriSurfacePoint(truthPoint(p));
          for (std::size_t i = 0; i < cameras.size(); i++) {
            double sample, line;
            if (!project(i, truth[p], sample, line)) continue;
            if (layout.noise > 0.0) {
              sample += gauss(random);
              line += gauss(random);
            }
            for (std::vector<double> const &b : blunders) {
              if ((std::size_t) b[0] == p && (std::size_t) b[1] == i) {
                sample += b[2];
                line += b[2];
              }
            }
            Orva::ControlMeasure *m = new Orva::ControlMeasure;
            m->SetCubeSerialNumber(serials[i]);
            m->SetCoordinate(sample, line);
            point->Add(m);
          }
          net.AddPoint(point);
        }
      }

      //! Where image i sees a truth point; false near or past the edges.
      bool project(std::size_t i, BundleTruth const &t, double &sample, double &line) {
        Orva::Camera *cam = cameras[i].get();
        if (!cam->SetUniversalGround(t.latitude, t.longitude)) return false;
        sample = cam->Sample();
        line = cam->Line();
        return sample > 2.0 && line > 2.0 && sample < layout.size - 1.0 && line < layout.size - 1.0;
      }

      Orva::SurfacePoint truthPoint(std::size_t p) const {
        return Orva::SurfacePoint(Orva::Latitude(truth[p].latitude, Orva::Angle::Degrees),
                                  Orva::Longitude(truth[p].longitude, Orva::Angle::Degrees),
                                  Orva::Distance(3396.19, Orva::Distance::Kilometers));
      }

      //! The largest angular distance (degrees) of the network's adjusted points from their truth.
      double pointError(Orva::ControlNet &net) const {
        double worst = 0.0;
        for (std::size_t p = 0; p < truth.size(); p++) {
          Orva::SurfacePoint adjusted = net.GetPoint((int) p)->GetAdjustedSurfacePoint();
          worst = std::max(worst, std::fabs(adjusted.GetLatitude().GetAngle(Orva::Angle::Degrees) -
                                            truth[p].latitude));
          worst = std::max(worst, std::fabs(adjusted.GetLongitude().GetAngle(Orva::Angle::Degrees) -
                                            truth[p].longitude));
        }
        return worst;
      }

      //! The true pointing polynomial of image i.
      void truePointing(std::size_t i, std::vector<double> &a1, std::vector<double> &a2,
                        std::vector<double> &a3) {
        cameras[i]->instrumentRotation()->GetPolynomial(a1, a2, a3);
      }

      BundleBlockLayout layout;
      std::vector<std::string> files, serials;
      std::vector<int> exposures;      //!< per cube: the index of its exposure
      std::string list;
      std::vector<BundleTruth> truth;

    private:
      //! A grid over the middle of the block, seen from the middle exposure.
      void pickGround(TempDir const &dir) {
        double middle = layout.firstTime + (layout.images - 1) * layout.spacing / 2.0;
        std::string file = dir.file("middle.cub");
        writeCameraCube(file, camera(middle, "0"));
        Orva::Pvl label(file);
        std::unique_ptr<Orva::Camera> cam(Orva::CameraFactory::Create(label));
        // Fixed points first: three corners of the grid.
        double lo = layout.size * 0.3, hi = layout.size * 0.7;
        std::vector<std::pair<double, double> > pixels = {{lo, lo}, {hi, lo}, {lo, hi}};
        for (int a = 0; a < layout.grid; a++) {
          for (int b = 0; b < layout.grid; b++) {
            double s = lo + (hi - lo) * (a + 0.5) / layout.grid;
            double l = lo + (hi - lo) * (b + 0.5) / layout.grid;
            pixels.push_back({s, l});
          }
        }
        for (std::size_t k = 0; k < pixels.size(); k++) {
          if (!cam->SetImage(pixels[k].first, pixels[k].second)) continue;
          BundleTruth t;
          t.id = "P" + Orva::iString((int) k);
          t.latitude = cam->UniversalLatitude();
          t.longitude = cam->UniversalLongitude();
          int seen = 0;
          double s, l;
          for (std::size_t i = 0; i < cameras.size(); i++) {
            if (project(i, t, s, l)) seen++;
          }
          if (seen >= 2) truth.push_back(t);
        }
      }

      std::vector<std::unique_ptr<Orva::Pvl> > labels;
      std::vector<std::unique_ptr<Orva::Camera> > cameras;
  };

  /**
   * Adds the test framing camera of the instrument OBS_ONE to the camera
   * table of the working directory of NetworkStatsData. A test program of
   * observations registers it after that environment.
   */
  class ObservationCameraData : public ::testing::Environment {
    public:
      void SetUp() override {
        std::string table = readFile("Camera.plugin");
        std::string::size_type end = table.rfind("End");
        writeFile("Camera.plugin", table.substr(0, end) +
                                       "Group = ALPHA_ORBITER/OBS_ONE\n"
                                       "  Library = libtestcamera.so\n"
                                       "  Routine = TestFrameCameraPlugin\n"
                                       "  Version = 1\n"
                                       "End_Group\nEnd\n");
      }
  };

  //! Standard output captured while it lives; what was written lands in output.
  class StdoutCapture {
    public:
      explicit StdoutCapture(std::string &output) : m_output(output) {
        testing::internal::CaptureStdout();
      }
      ~StdoutCapture() { m_output = testing::internal::GetCapturedStdout(); }

    private:
      std::string &m_output;
  };

  //! Runs f with standard output captured into output, also when f raises an error.
  template <typename F>
  void captureStdout(std::string &output, F &&f) {
    StdoutCapture capture(output);
    f();
  }

  /**
   * The full normal system of a bundle adjustment, image and point
   * parameters together, formed from its observation equations at the
   * current state with its a-priori weights: image parameter set k fills the
   * columns from k times the parameters of one image, the point of slot p
   * the three after all image columns from 3 p.
   */
  struct FullNormals {
    int images = 0;                         //!< image columns
    std::vector<std::vector<double> > N;
    std::vector<double> r;

    /**
     * sets: per image of the adjustment's list, its parameter set; the
     * network has no ignored points.
     */
    FullNormals(Orva::BundleAdjust &b, Orva::ControlNet &net, std::vector<int> const &sets) {
      int n = b.NumberImagePartials();
      for (int set : sets) images = std::max(images, n * (set + 1));
      int points = net.GetNumValidPoints(), size = images + 3 * points;
      N.assign(size, std::vector<double>(size, 0.0));
      r.assign(size, 0.0);
      Orva::ublas::matrix<double> A(2, n), B(2, 3);
      Orva::ublas::vector<double> v(2);
      for (int p = 0; p < points; p++) {
        Orva::ControlPoint *point = net.GetPoint(p);
        for (int m = 0; m < point->GetNumMeasures(); m++) {
          Orva::ControlMeasure *measure = point->GetMeasure(m);
          b.ComputePartials_DC(A, B, v, *measure, *point);
          int cube = b.GetSerialNumberList()->SerialNumberIndex(measure->GetCubeSerialNumber());
          int image = n * sets[cube];
          for (int e = 0; e < 2; e++) {
            std::vector<std::pair<int, double> > row;
            for (int c = 0; c < n; c++) row.push_back({image + c, A(e, c)});
            for (int c = 0; c < 3; c++) row.push_back({images + 3 * p + c, B(e, c)});
            for (auto const &x : row) {
              for (auto const &y : row) N[x.first][y.first] += x.second * y.second;
              r[x.first] += x.second * v(e);
            }
          }
        }
        for (int c = 0; c < 3; c++) {
          N[images + 3 * p + c][images + 3 * p + c] += b.PointWeights()[p](c);
        }
      }
      for (int l = 0; l < images; l++) N[l][l] += b.ImageParameterWeights()[l % n];
    }

    //! The size, then each row of N followed by its right-hand side.
    std::string text() const {
      std::ostringstream out;
      out.precision(17);
      out << N.size() << "\n";
      for (std::size_t i = 0; i < N.size(); i++) {
        for (double value : N[i]) out << value << " ";
        out << r[i] << "\n";
      }
      return out.str();
    }
  };

  /**
   * One adjustment of the programs over its own network of a block's cubes
   * and their cameras: an empty held list, or one of the given held cubes.
   */
  struct BundleRun {
    explicit BundleRun(BundleBlock &block, std::vector<std::vector<double> > const &blunders = {},
                       std::vector<std::string> const &heldFiles = {})
        : list(block.list), held(true) {
      block.fillNetwork(net, blunders);
      if (!heldFiles.empty()) {
        std::string text;
        for (std::string const &f : heldFiles) text += f + "\n";
        writeFile(block.list + ".held", text);
        held = Orva::SerialNumberList(block.list + ".held");
      }
      bundle.reset(new Orva::BundleAdjust(net, list, held, false));
    }

    //! Free points held by the observations alone, radii at the sphere; at most 10 iterations.
    void standardSettings() {
      bundle->SetGlobalLatitudeAprioriSigma(-1.0);
      bundle->SetGlobalLongitudeAprioriSigma(-1.0);
      bundle->SetMaxIterations(10);
    }

    //! The Cholesky solution with this decomposition, under its solution method.
    void cholesky(Orva::BundleAdjust::DecompositionMethod method) {
      bundle->SetSolutionMethod(method == Orva::BundleAdjust::CHOLMOD ? "SPARSE" : "SPECIALK");
      bundle->SetDecompositionMethod(method);
    }

    //! Runs a driver with standard output captured into output; an error passes through.
    void run(bool leastSquares = false) {
      captureStdout(output, [this, leastSquares] {
        if (leastSquares) bundle->Solve();
        else bundle->SolveCholesky();
      });
    }

    Orva::ControlNet net;
    Orva::SerialNumberList list, held;
    std::unique_ptr<Orva::BundleAdjust> bundle;
    std::string output;
  };

  /**
   * Expects the image solution and point corrections of an adjustment's
   * last step to be x, the solution of its full normal system: images
   * image columns, then three per point.
   */
  inline void expectFullSystemSolution(Orva::BundleAdjust &b, std::vector<double> const &x,
                                       int images, int points) {
    double largest = 0.0;
    for (int l = 0; l < images; l++) largest = std::max(largest, std::fabs(x[l]));
    ASSERT_GT(largest, 1e-4);
    for (int l = 0; l < images; l++) {
      EXPECT_NEAR(b.ImageSolution()(l), x[l], 1e-9 * largest) << l;
    }
    for (int p = 0; p < points; p++) {
      for (int c = 0; c < 3; c++) {
        EXPECT_NEAR(b.PointCorrections()[p](c), x[images + 3 * p + c], 1e-12) << p << " " << c;
      }
    }
  }

  //! Shifts the pointing of the network's first images away from the truth before a solve.
  inline void perturbPointing(Orva::ControlNet &net, int images, double angle) {
    for (int i = 0; i < images; i++) {
      Orva::SpiceRotation *rotation = net.Camera(i)->instrumentRotation();
      rotation->SetPolynomialDegree(2);
      rotation->SetPolynomial();
      std::vector<double> a1, a2, a3;
      rotation->GetPolynomial(a1, a2, a3);
      a1[0] += (i % 2 ? angle : -angle);
      a2[0] += angle * 0.7;
      a3[0] -= angle * 0.5;
      rotation->SetPolynomial(a1, a2, a3);
    }
  }

  /**
   * The full normal system (FullNormals) of an adjustment prepared for its
   * first iteration, each of its images with a parameter set of its own, as
   * text. The network has no ignored points.
   */
  inline std::string fullNormalSystem(Orva::BundleAdjust &b, Orva::ControlNet &net, int images) {
    std::vector<int> sets;
    for (int i = 0; i < images; i++) sets.push_back(i);
    return FullNormals(b, net, sets).text();
  }

  /**
   * Python definitions of a block's network on the analytic scene: the
   * weighted focal-plane residuals residuals(q) of the parameters q, a small
   * rotation of each image's pointing (3 per image, k in all) followed by
   * the latitude and longitude (radians) of each free point in network
   * order, radii held at the sphere; q0 is the truth; free the indices of
   * the free points.
   */
  inline std::string analyticNetworkScript(BundleBlock const &block, Orva::ControlNet &net,
                                           Orva::SerialNumberList &list) {
    std::ostringstream py;
    py.precision(17);
    Orva::Camera *camera = net.Camera(0);
    BundleBlockLayout const &layout = block.layout;
    py << pythonScene(CameraCube::defaultScene())
       << "from scipy.optimize import least_squares\n"
       << "f, zdir, w, R = " << camera->FocalLength() << ", "
       << camera->DistortionMap()->ZDirection() << ", " << 1.0 / (1.4 * camera->PixelPitch())
       << ", " << 3396.19 << "\n"
       << "ets = [";
    for (int i = 0; i < layout.images; i++) py << layout.firstTime + i * layout.spacing << ", ";
    py << "]\npoints = [";
    for (int p = 0; p < net.GetNumPoints(); p++) {
      Orva::SurfacePoint s = block.truthPoint(p);
      py << "(" << s.GetLatitude().GetAngle(Orva::Angle::Degrees) << ", "
         << s.GetLongitude().GetAngle(Orva::Angle::Degrees) << ", "
         << (net.GetPoint(p)->GetType() == Orva::ControlPoint::Fixed ? "True" : "False")
         << "), ";
    }
    py << "]\nmeasures = [";
    for (int p = 0; p < net.GetNumPoints(); p++) {
      Orva::ControlPoint *point = net.GetPoint(p);
      for (int m = 0; m < point->GetNumMeasures(); m++) {
        Orva::ControlMeasure *measure = point->GetMeasure(m);
        py << "(" << p << ", " << list.SerialNumberIndex(measure->GetCubeSerialNumber()) << ", "
           << measure->GetFocalPlaneMeasuredX() << ", " << measure->GetFocalPlaneMeasuredY()
           << "), ";
      }
    }
    py << "]\n"
       << "free = np.array([p for p in range(len(points)) if not points[p][2]])\n"
       << "lat0 = np.radians([p[0] for p in points])\n"
       << "lon0 = np.radians([p[1] for p in points])\n"
       << "P = np.array([m[0] for m in measures])\n"
       << "I = np.array([m[1] for m in measures])\n"
       << "XY = np.array([[m[2], m[3]] for m in measures])\n"
       << "B = [body(et) for et in ets]\n"
       << "S = [spacecraft(et)[0] for et in ets]\n"
       << "C = [pointing(et) for et in ets]\n"
       << "def small(v):\n"
       << "    a, b, c = v\n"
       << "    cb, sb = np.cos(b), np.sin(b)\n"
       << "    return aboutX(a) @ np.array([[cb, 0, -sb], [0, 1, 0], [sb, 0, cb]]) @ aboutZ(c)\n"
       << "k = 3 * len(ets)\n"
       << "def residuals(q):\n"
       << "    lat, lon = lat0.copy(), lon0.copy()\n"
       << "    lat[free], lon[free] = q[k::2], q[k + 1::2]\n"
       << "    g = R * np.stack([np.cos(lat) * np.cos(lon), np.cos(lat) * np.sin(lon), np.sin(lat)], 1)\n"
       << "    out = np.empty((len(P), 2))\n"
       << "    for i in range(len(ets)):\n"
       << "        sel = I == i\n"
       << "        look = g[P[sel]] @ B[i] - S[i]\n"
       << "        c = look @ (small(q[3 * i:3 * i + 3]) @ C[i]).T\n"
       << "        out[sel] = zdir * f * c[:, :2] / c[:, 2:3]\n"
       << "    return (w * (out - XY)).ravel()\n"
       << "q0 = np.zeros(k + 2 * len(free))\n"
       << "q0[k::2], q0[k + 1::2] = lat0[free], lon0[free]\n";
    return py.str();
  }

  /**
   * A Python script that finds the optimum of a block's network with
   * scipy.optimize.least_squares (its own differences) on the analytic
   * scene (analyticNetworkScript). It prints the free points' latitudes and
   * longitudes in degrees, in network order.
   */
  inline std::string scipyOptimumScript(BundleBlock const &block, Orva::ControlNet &net,
                                        Orva::SerialNumberList &list) {
    return analyticNetworkScript(block, net, list) +
           "fit = least_squares(residuals, q0, method='lm', xtol=1e-15, ftol=1e-15, "
           "gtol=1e-15)\n"
           "print(' '.join(repr(v) for v in np.degrees(fit.x[k:])))\n";
  }

  //! The scipy peer of test/fixtures/bundle-observation.
  inline std::string sharedOptimumPeer() {
    return sourceDir() + "/test/fixtures/bundle-observation/shared_optimum.py";
  }

  /**
   * The problem of an adjustment as sharedOptimumPeer() reads it: the used
   * measures of every cube (ignored and rejected ones left out), the
   * exposure time and parameter set of each cube, and which sets are held.
   * The focal length and observation weight are the first cube's and every
   * measure is given at its pixel pitch: a cube of another pitch, its focal
   * length scaled with it, sees the same scene in pixels.
   */
  inline std::string sharedOptimumProblem(BundleBlock const &block, Orva::ControlNet &net,
                                          Orva::SerialNumberList &list,
                                          std::set<int> const &held, bool own) {
    std::ostringstream py;
    py.precision(17);
    Orva::Camera *camera = net.Camera(0);
    double pitch = camera->PixelPitch();
    py << "f, zdir, w, R = " << camera->FocalLength() << ", "
       << camera->DistortionMap()->ZDirection() << ", " << 1.0 / (1.4 * pitch) << ", "
       << 3396.19 << "\nets = [";
    for (int e = 0; e < block.layout.images; e++) {
      py << block.layout.firstTime + e * block.layout.spacing << ", ";
    }
    py << "]\nsets = [";
    for (int i = 0; i < list.Size(); i++) py << block.exposures[i] << ", ";
    py << "]\nheld = [";
    for (int h : held) py << h << ", ";
    py << "]\npoints = [";
    for (std::size_t p = 0; p < block.truth.size(); p++) {
      py << "(" << block.truth[p].latitude << ", " << block.truth[p].longitude << ", "
         << ((int) p < block.layout.fixedPoints ? "True" : "False") << "), ";
    }
    py << "]\nmeasures = [";
    for (int p = 0; p < net.GetNumPoints(); p++) {
      Orva::ControlPoint *point = net.GetPoint(p);
      for (int m = 0; m < point->GetNumMeasures(); m++) {
        Orva::ControlMeasure *measure = point->GetMeasure(m);
        if (measure->IsIgnored() || measure->IsRejected()) continue;
        int cube = list.SerialNumberIndex(measure->GetCubeSerialNumber());
        double scale = pitch / net.Camera(cube)->PixelPitch();
        py << "(" << p << ", " << cube << ", " << measure->GetFocalPlaneMeasuredX() * scale
           << ", " << measure->GetFocalPlaneMeasuredY() * scale << "), ";
      }
    }
    py << "]\nown = " << (own ? "True" : "False") << "\n";
    return py.str();
  }

  /**
   * The scene of a network's cameras as sharedOptimumPeer() reads it:
   * spacecraft(et), body(et) and pointing(et) of each exposure of the block
   * as the exposure's first cube holds them now (not the analytic scene
   * they were made from), so that the peer's problem is the adjustment's own.
   */
  inline std::string cameraScene(BundleBlock const &block, Orva::ControlNet &net) {
    std::ostringstream py;
    py.precision(17);
    py << "import numpy as np\n" << pythonRotations() << "geometry = {}\n";
    auto matrix = [&py](Orva::SpiceRotation *rotation) {
      // Column j is the image of the j-th unit vector.
      double m[3][3];
      for (int j = 0; j < 3; j++) {
        std::vector<double> unit(3, 0.0);
        unit[j] = 1.0;
        std::vector<double> v = rotation->ReferenceVector(unit);
        for (int i = 0; i < 3; i++) m[i][j] = v[i];
      }
      py << "np.array([";
      for (int i = 0; i < 3; i++) py << "[" << m[i][0] << ", " << m[i][1] << ", " << m[i][2] << "], ";
      py << "])";
    };
    std::set<int> done;
    for (std::size_t i = 0; i < block.files.size(); i++) {
      int e = block.exposures[i];
      if (!done.insert(e).second) continue;
      Orva::Camera *camera = net.Camera((int) i);
      camera->SetTime(camera->Time());
      std::vector<double> s = camera->instrumentPosition()->Coordinate();
      py << "geometry[" << block.layout.firstTime + e * block.layout.spacing << "] = (";
      matrix(camera->bodyRotation());
      py << ", np.array([" << s[0] << ", " << s[1] << ", " << s[2] << "]), ";
      matrix(camera->instrumentRotation());
      py << ")\n";
    }
    py << "def spacecraft(et):\n    return geometry[et][1], None\n"
       << "def body(et):\n    return geometry[et][0]\n"
       << "def pointing(et):\n    return geometry[et][2]\n";
    return py.str();
  }

  /**
   * The free points' latitudes and longitudes (degrees, network order) at
   * the optimum that sharedOptimumPeer() finds for a block's network on its
   * cameras' scene (captured before the adjustment by cameraScene), the
   * parameter sets in held kept at their pointing.
   */
  inline std::vector<double> sharedOptimum(TempDir const &dir, std::string const &scene,
                                           BundleBlock const &block, Orva::ControlNet &net,
                                           Orva::SerialNumberList &list,
                                           std::set<int> const &held) {
    writeFile(dir.file("scene.py"), scene);
    writeFile(dir.file("problem.py"), sharedOptimumProblem(block, net, list, held, false));
    std::istringstream scipy(runCommand("/usr/bin/python3 " + sharedOptimumPeer() + " " +
                                        dir.file("scene.py") + " " + dir.file("problem.py")));
    std::vector<double> optimum;
    double v;
    while (scipy >> v) optimum.push_back(v);
    return optimum;
  }
  //! Expects the free points of a network at an optimum of sharedOptimum(), degrees.
  inline void expectFreePointsAt(BundleBlock const &block, Orva::ControlNet &net,
                                 std::vector<double> const &optimum, double tolerance) {
    ASSERT_EQ(optimum.size(), 2 * (block.truth.size() - block.layout.fixedPoints));
    for (std::size_t p = block.layout.fixedPoints, k = 0; p < block.truth.size(); p++, k += 2) {
      Orva::SurfacePoint ours = net.GetPoint((int) p)->GetAdjustedSurfacePoint();
      EXPECT_NEAR(ours.GetLatitude().GetAngle(Orva::Angle::Degrees), optimum[k], tolerance) << p;
      EXPECT_NEAR(ours.GetLongitude().GetAngle(Orva::Angle::Degrees), optimum[k + 1], tolerance)
          << p;
    }
  }
}

#endif
