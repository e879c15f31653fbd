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
#include "MarsFraming.h"
#include "PixelType.h"
#include "Preference.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "SpiceRotation.h"
#include "SurfacePoint.h"

using namespace MarsFraming;

namespace {
  const int Images = 4;
  const int Grid = 7;                // ground points per axis, picked in the second image
  const double NoisePixels = 0.05;   // sigma of the measures
  const double OffsetMeters = 150.0; // largest a-priori offset per axis
  const double SigmaMeters = 300.0;  // a-priori sigma of the ground points
  const double Spacing = 0.5;        // s between images: about 1.5 km along the track

  /**
   * Writes image i: the label groups, the instrument values and the cache
   * tables of an exposure 0.4 s after the image's first table point. The
   * clock count i + 1 makes the image's serial number.
   */
  void writeImage(std::string const &file, int i) {
    Orva::Cube cube;
    cube.setDimensions(Size, Size, 1);
    cube.setPixelType(Orva::Real);
    cube.create(file);
    describe(cube, Start + i * Spacing, Orva::iString(i + 1));
    cube.close();
  }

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
    fs::remove_all(dir);
    useOwnBase(dir + "/base");
    fs::create_directories(dir + "/base/kernels/pck");
    std::ofstream(dir + "/base/kernels/pck/pck00001.tpc") << Radii;
    addTranslation(dir + "/base/translations/MissionName2DataDir.trn", "(Example, ExampleCraft)");
    addTranslation(dir + "/base/translations/Instruments.trn", "(Nadir, NadirCam)");
    fs::create_directories(dir + "/example/translations");
    std::ofstream(dir + "/example/translations/NadirSerialNumber0001.trn") << SerialNumberTable;
    Orva::Preference::Preferences().FindGroup("DataDirectory").AddKeyword(
        Orva::PvlKeyword("Example", dir + "/example"), Orva::PvlContainer::Replace);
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
