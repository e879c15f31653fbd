// A control network of Mars adjusted. Four overlapping 64 x 64 framing images
// are taken half a second apart along one circular orbit, each carrying its
// SPICE state as cache tables and instrument values, through the camera-model
// plug-in of the cameracube example. A grid of true ground points is measured
// in every image that sees it, by mapping each point into the image and adding
// a little noise; the a-priori ground points are moved off the truth (and
// constrained by their a-priori sigmas), except a few held at the truth. The
// network is written, then adjusted by the bundle adjustment with the dense
// solution and then the sparse one; each run prints its iterations, sigma0 and
// how far the adjusted ground points moved toward the truth, and writes its
// adjusted network.
//
//   bundleadjust      (run in the folder holding Camera.plugin)
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <QDir>

#include "Angle.h"
#include "BundleAdjust.h"
#include "Camera.h"
#include "CameraFactory.h"
#include "ControlMeasure.h"
#include "ControlNet.h"
#include "ControlPoint.h"
#include "Cube.h"
#include "Distance.h"
#include "Displacement.h"
#include "Filename.h"
#include "iException.h"
#include "iString.h"
#include "iTime.h"
#include "Latitude.h"
#include "Longitude.h"
#include "PixelType.h"
#include "Preference.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "Quaternion.h"
#include "SpiceRotation.h"
#include "SurfacePoint.h"
#include "Table.h"
#include "TableField.h"
#include "TableRecord.h"

namespace {
  typedef std::vector<double> Vec;

  const int Images = 4;
  const int Size = 64;               // samples and lines
  const int Grid = 7;                // ground points per axis, picked in the second image
  const double NoisePixels = 0.05;   // sigma of the measures
  const double OffsetMeters = 150.0; // largest a-priori offset per axis
  const double SigmaMeters = 300.0;  // a-priori sigma of the ground points
  const int IkCode = -100001;        // instrument; spacecraft -100
  const double Radius = 3396.19;     // km, a spherical Mars
  const double Orbit = 3796.19;      // km from the centre: 400 km up
  const double Period = 7060.0;      // s
  const double Inclination = 0.6;    // rad
  const double Spin = 7.0882e-5;     // rad/s of Mars about its pole
  const double Start = 1.0e8;        // ephemeris seconds of the first image's first table point
  const double Spacing = 0.5;        // s between images: about 1.5 km along the track
  const double Exposure = 0.2;       // s

  Vec spacecraft(double et) {
    double w = 2.0 * M_PI / Period, a = w * (et - Start);
    double c = std::cos(Inclination), s = std::sin(Inclination);
    return {Orbit * std::cos(a), Orbit * std::sin(a) * c, Orbit * std::sin(a) * s,
            -Orbit * w * std::sin(a), Orbit * w * std::cos(a) * c, Orbit * w * std::cos(a) * s};
  }

  Vec sun(double) {
    return {1.2e8, -1.9e8, 0.4e8, 0.0, 0.0, 0.0};
  }

  //! J2000 to body-fixed: a turn about the pole.
  Vec body(double et) {
    double a = 0.3 + Spin * (et - Start), c = std::cos(a), s = std::sin(a);
    return {c, s, 0, -s, c, 0, 0, 0, 1};
  }

  Vec unit(Vec v) {
    double n = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    return {v[0] / n, v[1] / n, v[2] / n};
  }

  Vec cross(Vec const &a, Vec const &b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  }

  //! J2000 to the instrument: the boresight (z) at the target centre, x along the track.
  Vec pointing(double et) {
    Vec s = spacecraft(et);
    Vec z = unit({-s[0], -s[1], -s[2]});
    Vec y = unit(cross(z, {s[3], s[4], s[5]}));
    Vec x = cross(y, z);
    return {x[0], x[1], x[2], y[0], y[1], y[2], z[0], z[1], z[2]};
  }

  Orva::TableRecord doubles(std::vector<std::string> const &names) {
    Orva::TableRecord record;
    for (std::string const &n : names) {
      Orva::TableField field(n, Orva::TableField::Double, 1);
      record += field;
    }
    return record;
  }

  //! The table times of one image: a second from its first table point.
  Vec times(double first) {
    Vec t;
    for (int i = 0; i <= 10; i++) t.push_back(first + 0.1 * i);
    return t;
  }

  Orva::Table positions(std::string const &name, double first, Vec (*f)(double)) {
    Orva::TableRecord record = doubles({"J2000X", "J2000Y", "J2000Z", "J2000XV", "J2000YV",
                                        "J2000ZV", "ET"});
    Orva::Table table(name, record);
    for (double t : times(first)) {
      Vec s = f(t);
      for (int k = 0; k < 6; k++) record[k] = s[k];
      record[6] = t;
      table += record;
    }
    table.Label().AddKeyword(Orva::PvlKeyword("CacheType", "Linear"));
    return table;
  }

  Orva::Table rotations(std::string const &name, double first, int frame, Vec (*f)(double)) {
    Orva::TableRecord record = doubles({"J2000Q0", "J2000Q1", "J2000Q2", "J2000Q3", "ET"});
    Orva::Table table(name, record);
    for (double t : times(first)) {
      Vec q = Orva::Quaternion(f(t)).GetQuaternion();
      for (int k = 0; k < 4; k++) record[k] = q[k];
      record[4] = t;
      table += record;
    }
    Orva::PvlKeyword frames("TimeDependentFrames", Orva::iString(frame));
    frames.AddValue("1");
    table.Label().AddKeyword(frames);
    return table;
  }

  void add(Orva::PvlContainer &c, std::string const &name, Vec const &values) {
    Orva::PvlKeyword key(name);
    for (double v : values) key.AddValue(Orva::iString(v));
    c.AddKeyword(key);
  }

  /**
   * Writes image i: the label groups, the instrument values and the cache
   * tables of an exposure 0.4 s after the image's first table point. The
   * clock count i + 1 makes the image's serial number.
   */
  void writeImage(std::string const &file, int i) {
    double first = Start + i * Spacing;
    Orva::Cube cube;
    cube.setDimensions(Size, Size, 1);
    cube.setPixelType(Orva::Real);
    cube.create(file);

    Orva::PvlGroup inst("Instrument");
    inst.AddKeyword(Orva::PvlKeyword("SpacecraftName", "ExampleCraft"));
    inst.AddKeyword(Orva::PvlKeyword("InstrumentId", "NadirCam"));
    inst.AddKeyword(Orva::PvlKeyword("TargetName", "Mars"));
    inst.AddKeyword(Orva::PvlKeyword("SpacecraftClockCount", Orva::iString(i + 1)));
    inst.AddKeyword(Orva::PvlKeyword("StartTime", Orva::iTime(first + 0.4).UTC()));
    inst.AddKeyword(Orva::PvlKeyword("ExposureDuration", Orva::iString(Exposure), "seconds"));
    cube.putGroup(inst);

    Orva::PvlGroup kernels("Kernels");
    kernels.AddKeyword(Orva::PvlKeyword("NaifFrameCode", Orva::iString(IkCode)));
    for (char const *k : {"TargetPosition", "InstrumentPointing", "InstrumentPosition"}) {
      kernels.AddKeyword(Orva::PvlKeyword(k, "Table"));
    }
    kernels.AddKeyword(Orva::PvlKeyword("CameraVersion", "1"));
    cube.putGroup(kernels);

    double pitch = 0.01;  // mm
    std::string ins = "INS" + Orva::iString(IkCode);
    Orva::PvlObject naif("NaifKeywords");
    add(naif, "BODY499_RADII", {Radius, Radius, Radius});
    add(naif, "BODY_FRAME_CODE", {10014});
    add(naif, ins + "_FOCAL_LENGTH", {50.0});
    add(naif, ins + "_PIXEL_PITCH", {pitch});
    add(naif, ins + "_TRANSX", {0.0, pitch, 0.0});
    add(naif, ins + "_TRANSY", {0.0, 0.0, pitch});
    add(naif, ins + "_ITRANSS", {0.0, 1.0 / pitch, 0.0});
    add(naif, ins + "_ITRANSL", {0.0, 0.0, 1.0 / pitch});
    cube.getLabel()->AddObject(naif);

    Orva::Table t = positions("InstrumentPosition", first, spacecraft);
    cube.write(t);
    t = positions("SunPosition", first, sun);
    cube.write(t);
    t = rotations("InstrumentPointing", first, IkCode, pointing);
    cube.write(t);
    t = rotations("BodyRotation", first, 10014, body);
    cube.write(t);
    cube.close();
  }

  const char *LeapSeconds =
      "KPL/LSK\n\n"
      "Leap seconds to 2017, for the example's own data area.\n\n"
      "\\begindata\n\n"
      "DELTET/DELTA_T_A = 32.184\nDELTET/K = 1.657D-3\nDELTET/EB = 1.671D-2\n"
      "DELTET/M = ( 6.239996D0 1.99096871D-7 )\n"
      "DELTET/DELTA_AT = ( 10, @1972-JAN-1 11, @1972-JUL-1 12, @1973-JAN-1 13, @1974-JAN-1\n"
      "  14, @1975-JAN-1 15, @1976-JAN-1 16, @1977-JAN-1 17, @1978-JAN-1 18, @1979-JAN-1\n"
      "  19, @1980-JAN-1 20, @1981-JUL-1 21, @1982-JUL-1 22, @1983-JUL-1 23, @1985-JUL-1\n"
      "  24, @1988-JAN-1 25, @1990-JAN-1 26, @1991-JAN-1 27, @1992-JUL-1 28, @1993-JUL-1\n"
      "  29, @1994-JUL-1 30, @1996-JAN-1 31, @1997-JUL-1 32, @1999-JAN-1 33, @2006-JAN-1\n"
      "  34, @2009-JAN-1 35, @2012-JUL-1 36, @2015-JUL-1 37, @2017-JAN-1 )\n\n"
      "\\begintext\n";

  //! The target's radii for the network: the sphere the images carry.
  const char *Radii =
      "KPL/PCK\n\n"
      "A spherical Mars, for the example's own data area.\n\n"
      "\\begindata\n\n"
      "BODY499_RADII = ( 3396.19 3396.19 3396.19 )\n\n"
      "\\begintext\n";

  //! The serial number of an image: spacecraft, instrument and clock count.
  const char *SerialNumberTable =
      "ObservationKeys = 3\n\n"
      "Group = Spacecraft\n  Auto\n  InputKey       = SpacecraftName\n"
      "  InputPosition  = (OrvaCube, Instrument)\n  OutputName     = Keyword1\n"
      "  OutputPosition = (Group, SerialNumberKeywords)\n  Translation    = (*, *)\nEnd_Group\n\n"
      "Group = Instrument\n  Auto\n  InputKey       = InstrumentId\n"
      "  InputPosition  = (OrvaCube, Instrument)\n  OutputName     = Keyword2\n"
      "  OutputPosition = (Group, SerialNumberKeywords)\n  Translation    = (*, *)\nEnd_Group\n\n"
      "Group = Clock\n  Auto\n  InputKey       = SpacecraftClockCount\n"
      "  InputPosition  = (OrvaCube, Instrument)\n  OutputName     = Keyword3\n"
      "  OutputPosition = (Group, SerialNumberKeywords)\n  Translation    = (*, *)\nEnd_Group\n"
      "End\n";

  //! Adds a translation to the first group of a copied translation table.
  void addTranslation(std::string const &file, std::string const &translation) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    std::string s = text.str();
    std::string::size_type end = s.find("End_Group");
    if (end == std::string::npos) {
      throw Orva::iException::Message(Orva::iException::IoError, "No group in [" + file + "]",
                                      "bundleadjust", __LINE__);
    }
    s.insert(end, "  Translation   = " + translation + "\n");
    std::ofstream(file) << s;
  }

  /**
   * Times need a leap-second kernel, the network's target its radii and
   * serial numbers the tables of the images' mission, and the installation
   * has none of them: the program works in a copy of the installed data area
   * beside its output, with the kernels added, the spacecraft and instrument
   * named in the mission tables and the mission's own data directory holding
   * its serial-number table.
   */
  void useOwnDataArea(std::string const &dir) {
    namespace fs = std::filesystem;
    Orva::PvlGroup &data = Orva::Preference::Preferences().FindGroup("DataDirectory");
    std::string installed = Orva::Filename(data["Base"][0]).Expanded();
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::copy(installed, dir + "/base", fs::copy_options::recursive);
    fs::create_directories(dir + "/base/kernels/lsk");
    std::ofstream(dir + "/base/kernels/lsk/naif0001.tls") << LeapSeconds;
    fs::create_directories(dir + "/base/kernels/pck");
    std::ofstream(dir + "/base/kernels/pck/pck00001.tpc") << Radii;
    addTranslation(dir + "/base/translations/MissionName2DataDir.trn", "(Example, ExampleCraft)");
    addTranslation(dir + "/base/translations/Instruments.trn", "(Nadir, NadirCam)");
    fs::create_directories(dir + "/example/translations");
    std::ofstream(dir + "/example/translations/NadirSerialNumber0001.trn") << SerialNumberTable;
    data.AddKeyword(Orva::PvlKeyword("Base", dir + "/base"), Orva::PvlContainer::Replace);
    data.AddKeyword(Orva::PvlKeyword("Example", dir + "/example"), Orva::PvlContainer::Replace);
  }

  //! A true ground point, in degrees of planetocentric latitude and east longitude.
  struct Truth {
    std::string id;
    double latitude, longitude;
    bool held;  //!< held at the truth by the adjustment
  };

  Orva::SurfacePoint surfacePoint(double latitude, double longitude) {
    return Orva::SurfacePoint(Orva::Latitude(latitude, Orva::Angle::Degrees),
                              Orva::Longitude(longitude, Orva::Angle::Degrees),
                              Orva::Distance(Radius, Orva::Distance::Kilometers));
  }

  //! Metres between two surface points.
  double metersApart(Orva::SurfacePoint const &a, Orva::SurfacePoint const &b) {
    double dx = a.GetX().GetMeters() - b.GetX().GetMeters();
    double dy = a.GetY().GetMeters() - b.GetY().GetMeters();
    double dz = a.GetZ().GetMeters() - b.GetZ().GetMeters();
    return std::sqrt(dx * dx + dy * dy + dz * dz);
  }

  /**
   * The images' cameras, each with its pointing fitted by the degree-2
   * polynomials the adjustment fits, so the measures match the geometry it
   * starts from.
   */
  class Block {
    public:
      explicit Block(std::vector<std::string> const &files) {
        for (std::string const &f : files) {
          labels.emplace_back(new Orva::Pvl(f));
          cameras.emplace_back(Orva::CameraFactory::Create(*labels.back()));
          Orva::SpiceRotation *rotation = cameras.back()->instrumentRotation();
          rotation->SetPolynomialDegree(2);
          rotation->SetPolynomial();
          cameras.back()->SetTime(cameras.back()->Time());
        }
      }

      //! Where image i sees a ground point; false near or past its edges.
      bool project(std::size_t i, Truth const &t, double &sample, double &line) {
        Orva::Camera *camera = cameras[i].get();
        if (!camera->SetUniversalGround(t.latitude, t.longitude)) return false;
        sample = camera->Sample();
        line = camera->Line();
        return sample > 2.0 && line > 2.0 && sample < Size - 1.0 && line < Size - 1.0;
      }

      //! A grid over the second image, of the points at least two images see.
      std::vector<Truth> pickGround() {
        std::vector<Truth> truth;
        Orva::Camera *camera = cameras[1].get();
        for (int a = 0; a < Grid; a++) {
          for (int b = 0; b < Grid; b++) {
            double s = 4.0 + (Size - 8.0) * (a + 0.5) / Grid;
            double l = 4.0 + (Size - 8.0) * (b + 0.5) / Grid;
            if (!camera->SetImage(s, l)) continue;
            Truth t = {"P" + Orva::iString((int) truth.size() + 1),
                       camera->UniversalLatitude(), camera->UniversalLongitude(), false};
            int seen = 0;
            for (std::size_t i = 0; i < cameras.size(); i++) {
              double sample, line;
              if (project(i, t, sample, line)) seen++;
            }
            if (seen >= 2) truth.push_back(t);
          }
        }
        // Three points held, spread over the strip: its two ends and its middle.
        if (!truth.empty()) {
          truth.front().held = truth[truth.size() / 2].held = truth.back().held = true;
        }
        return truth;
      }

      std::size_t size() const { return cameras.size(); }

    private:
      std::vector<std::unique_ptr<Orva::Pvl> > labels;
      std::vector<std::unique_ptr<Orva::Camera> > cameras;
  };

  /**
   * The network: each ground point measured in every image that sees it,
   * with Gaussian noise on the measures. The held points are at the truth;
   * the others start moved off it, constrained by their a-priori sigmas.
   */
  void fillNetwork(Orva::ControlNet &net, Block &block, std::vector<Truth> const &truth,
                   std::vector<std::string> const &serials) {
    std::mt19937 random(11);
    std::normal_distribution<double> noise(0.0, NoisePixels);
    std::uniform_real_distribution<double> offset(-OffsetMeters, OffsetMeters);
    double degreesPerMeter = 180.0 / M_PI / (Radius * 1000.0);
    Orva::Distance sigma(SigmaMeters, Orva::Distance::Meters);
    Orva::Distance radius(Radius, Orva::Distance::Kilometers);

    net.SetNetworkId("MarsStrip");
    net.SetUserName("bundleadjust");
    net.SetDescription("Four framing images of Mars along one orbit");
    net.SetTarget("Mars");
    for (std::size_t p = 0; p < truth.size(); p++) {
      Orva::ControlPoint *point = new Orva::ControlPoint(truth[p].id);
      if (truth[p].held) {
        point->SetType(Orva::ControlPoint::Fixed);
        point->SetAprioriSurfacePoint(surfacePoint(truth[p].latitude, truth[p].longitude));
      }
      else {
        double lat = truth[p].latitude + offset(random) * degreesPerMeter;
        double lon = truth[p].longitude +
                     offset(random) * degreesPerMeter /
                     std::cos(truth[p].latitude * M_PI / 180.0);
        Orva::SurfacePoint apriori = surfacePoint(lat, lon);
        // The radius is held at the sphere's by the adjustment; its sigma only completes
        // the a-priori covariance.
        apriori.SetRadii(radius, radius, radius);
        apriori.SetSphericalSigmasDistance(sigma, sigma, sigma);
        point->SetType(Orva::ControlPoint::Constrained);
        point->SetAprioriSurfacePoint(apriori);
      }
      for (std::size_t i = 0; i < block.size(); i++) {
        double sample, line;
        if (!block.project(i, truth[p], sample, line)) continue;
        Orva::ControlMeasure *m = new Orva::ControlMeasure;
        m->SetCubeSerialNumber(serials[i]);
        m->SetCoordinate(sample + noise(random), line + noise(random),
                         Orva::ControlMeasure::RegisteredSubPixel);
        point->Add(m);
      }
      net.AddPoint(point);
    }
  }

  //! Mean and largest distance (m) of the adjustable points from their truth.
  void distances(Orva::ControlNet &net, std::vector<Truth> const &truth, bool adjusted,
                 double &mean, double &largest) {
    mean = largest = 0.0;
    int n = 0;
    for (std::size_t p = 0; p < truth.size(); p++) {
      if (truth[p].held) continue;
      Orva::ControlPoint *point = net.GetPoint(QString::fromStdString(truth[p].id));
      Orva::SurfacePoint at = adjusted ? point->GetAdjustedSurfacePoint()
                                       : point->GetAprioriSurfacePoint();
      double d = metersApart(at, surfacePoint(truth[p].latitude, truth[p].longitude));
      mean += d;
      largest = std::max(largest, d);
      n++;
    }
    if (n) mean /= n;
  }

  /**
   * One adjustment of the written network by a solution method; prints its
   * result and writes the adjusted network. True when it converged and the
   * adjusted points lie closer to the truth than the a-priori ones.
   */
  bool adjust(std::string const &method, std::string const &network, std::string const &list,
              std::vector<Truth> const &truth, std::string const &out) {
    std::cout << "\n=== Adjusting with the solution method " << method << " ===" << std::endl;
    Orva::BundleAdjust bundle(network, list, false);
    bundle.SetSolutionMethod(method);
    bundle.SetDecompositionMethod(method == "SPARSE" ? Orva::BundleAdjust::CHOLMOD
                                                     : Orva::BundleAdjust::SPECIALK);
    bundle.SetSolveCmatrix(Orva::BundleAdjust::CameraAngles);
    bundle.SetMaxIterations(10);
    bundle.SolveCholesky();
    std::fflush(stdout);

    Orva::ControlNet &net = *bundle.GetControlNet();
    double aprioriMean, aprioriLargest, adjustedMean, adjustedLargest;
    distances(net, truth, false, aprioriMean, aprioriLargest);
    distances(net, truth, true, adjustedMean, adjustedLargest);
    net.Write(out);

    std::cout << std::fixed << std::setprecision(6)
              << "--- " << method << ": " << (bundle.Converged() ? "converged" : "did not converge")
              << " after " << bundle.Iteration() << " iteration(s), sigma0 " << bundle.Sigma0()
              << ", " << bundle.NumberObservations() << " observations, "
              << bundle.NumberUnknownParameters() << " unknowns, "
              << bundle.DegreesOfFreedom() << " degrees of freedom" << std::endl
              << std::setprecision(2)
              << "--- ground points from the truth: a priori mean " << aprioriMean
              << " m (largest " << aprioriLargest << " m), adjusted mean " << adjustedMean
              << " m (largest " << adjustedLargest << " m)" << std::endl
              << "--- adjusted network written to " << out << std::endl;
    return bundle.Converged() && !bundle.SolveFailed() && adjustedMean < aprioriMean;
  }
}

int main(int argc, char *[]) {
  if (argc != 1) {
    std::cerr << "usage: bundleadjust" << std::endl;
    return 2;
  }
  try {
    std::string here = QDir::currentPath().toStdString();
    useOwnDataArea(here + "/bundleadjust-data");

    std::vector<std::string> files, serials;
    std::string list;
    for (int i = 0; i < Images; i++) {
      files.push_back(here + "/strip" + Orva::iString(i + 1) + ".cub");
      serials.push_back("ExampleCraft/NadirCam/" + Orva::iString(i + 1));
      writeImage(files.back(), i);
      list += files.back() + "\n";
    }
    std::ofstream(here + "/strip.lis") << list;

    std::vector<Truth> truth;
    {
      Block block(files);
      truth = block.pickGround();
      Orva::ControlNet net;
      fillNetwork(net, block, truth, serials);
      net.Write(here + "/strip.net");
      int held = 0;
      for (Truth const &t : truth) held += t.held ? 1 : 0;
      std::cout << "Wrote " << Images << " framing images of " << Size << " x " << Size
                << " pixels along one orbit and a network of " << net.GetNumPoints()
                << " ground points (" << held << " held) with " << net.GetNumMeasures()
                << " measures to strip.net" << std::endl;
    }

    bool ok = adjust("SPECIALK", here + "/strip.net", here + "/strip.lis", truth,
                     here + "/adjusted-specialk.net");
    ok = adjust("SPARSE", here + "/strip.net", here + "/strip.lis", truth,
                here + "/adjusted-sparse.net") && ok;
    if (!ok) {
      std::cout << "\nThe adjustment failed" << std::endl;
      return 1;
    }
    std::cout << "\nBoth adjustments converged and moved the ground points toward the truth"
              << std::endl;
  }
  catch (Orva::iException &e) {
    e.Report(false);
    return 1;
  }
  catch (std::exception &e) {
    std::cerr << "bundleadjust: " << e.what() << std::endl;
    return 1;
  }
  return 0;
}
