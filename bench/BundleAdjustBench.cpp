// The bundle adjustment on a synthetic strip of framing images of the test
// camera (the test tree's TESTCRAFT/FRAMECAM plug-in over the analytic tables
// of the tests): every ground point is seen by 2 to 6 neighbouring images,
// the measures carry 1 pixel of noise and the pointing starts perturbed, the
// points at their a-priori positions from the perturbed cameras.
//
// BM_SparseOverCeres/50: "SPARSE" with CHOLMOD (pointing angles, no
// position) against Ceres Solver's SPARSE_SCHUR over SuiteSparse, one thread,
// on the same projection (Ceres evaluates the library's own ground map and
// its partials, so a faster ground map or rotation speeds both sides alike),
// the same start, observation weights 1 / (1.4 pitch), the same a-priori
// point terms and held radii. Our side is the whole
// SolveCholesky: set-up, every iteration (forming the reduced normal
// equations with the three point columns of every measure, the CHOLMOD
// solve, the corrections, the residual pass), the final residuals and
// statistics and the four report files (written into a new folder, as a
// new run's are); Ceres's side is ceres::Solve. Each side runs twice,
// alternately, and its faster run counts, so that a burst of load on a
// shared machine does not land on one side only. "ratio" divides our time to
// convergence by Ceres's, "ratio_iteration" our time per iteration by
// Ceres's time per iteration (each total over its own iteration count);
// "seconds" and "seconds_ceres" are the two times. Writing the reports is
// part of every run of ours and of none of Ceres's: "floor_ratio" is Ceres's
// time plus that of the plainest writing of the same report lines
// (std::to_chars and stdio, "seconds_reports_floor"), over Ceres's time, and
// "ratio_to_floor" is ratio_iteration over it. "sigma0" and "sigma0_ceres"
// (sqrt(2 cost / DOF), with our degrees of freedom) should agree,
// "sigma0_rel" is their relative difference.
//
// BM_SpecialKOverSparse/20 and /200: the dense "SPECIALK" solution's time per
// iteration divided by that of "SPARSE" on the same strip.
//
// BM_PropagationOverIteration/<method>/200: with error propagation on, the
// time of the propagation after convergence divided by the time of one
// iteration of the same solve, for "SPECIALK" (method 1) and "SPARSE"
// (method 2).
//
// BM_OldSparseOverSparse/200: the least-squares method "OLDSPARSE" (every
// observation equation over all unknowns, SuperLU) per iteration divided by
// "SPARSE" per iteration on the same strip.
//
// Each case also runs at 20 images: --benchmark_filter=/20/ is the quick run.
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include <benchmark/benchmark.h>
#include <ceres/ceres.h>

#include "BenchSupport.h"
#include "CameraFixture.h"

#include "BundleAdjust.h"
#include "Camera.h"
#include "CameraFactory.h"
#include "CameraGroundMap.h"
#include "ControlMeasure.h"
#include "ControlNet.h"
#include "ControlPoint.h"
#include "Distance.h"
#include "iException.h"
#include "Latitude.h"
#include "Longitude.h"
#include "Pvl.h"
#include "SerialNumberList.h"
#include "SpiceRotation.h"
#include "SurfacePoint.h"

namespace Orva {
  //! Reads what the adjustment measured of its error propagation.
  class BundleAdjustTester {
    public:
      static double propagationSeconds(BundleAdjust const &b) {
        return b.p_errorPropagationElapsedTime;
      }
  };
}

namespace OrvaTest {
  //! The test tree the fixture's names point into.
  std::string testTree() {
    return ORVA_BENCH_TREE;
  }
}

namespace {
  using namespace Orva;
  using OrvaBench::seconds;

  const int Size = 64;
  const double Radius = 3396.19;  // km, the test target's sphere

  //! A strip of images and the measures of its points.
  struct Strip {
    struct Measure {
      int point, image;
      double sample, line;
    };
    std::vector<std::string> files;
    int points = 0;
    std::vector<Measure> measures;
  };

  //! Writes the strip's cubes into a temporary folder and measures its points.
  Strip makeStrip(int images, int points) {
    setenv("ZEZUZODU", ORVA_BENCH_TREE, 1);
    OrvaBench::quietPreferences();
    // Every strip's cubes lie in one folder, removed at the program's exit.
    static OrvaBench::TempFolder folder("orvabundlebench");
    std::string dir = folder.path() + "/" + std::to_string(images);
    if (mkdir(dir.c_str(), 0700) != 0) std::abort();

    // Neighbouring footprints overlap by about four image spacings.
    double spacing = 9.8 / (images - 1);
    double footprint = 4.0 * 3.38 * spacing;
    double focal = Size * 0.01 / (footprint / 400.0);

    Strip strip;
    std::vector<std::unique_ptr<Pvl> > labels;
    std::vector<std::unique_ptr<Camera> > truth;
    for (int i = 0; i < images; i++) {
      OrvaTest::CameraCube c;
      c.scene.samples = Size;
      c.scene.lines = Size;
      c.focalLength = focal;
      c.et = 1000.1 + i * spacing;
      std::string file = std::string(dir) + "/img" + std::to_string(1000 + i) + ".cub";
      OrvaTest::writeCameraCube(file, c);
      strip.files.push_back(file);
      labels.emplace_back(new Pvl(file));
      truth.emplace_back(CameraFactory::Create(*labels.back()));
      SpiceRotation *rotation = truth.back()->instrumentRotation();
      rotation->SetPolynomialDegree(2);
      rotation->SetPolynomial();
      truth.back()->SetTime(truth.back()->Time());
    }

    std::mt19937 random(11);
    std::uniform_real_distribution<double> pixel(4.0, Size - 3.0);
    std::uniform_int_distribution<int> image(0, images - 1);
    std::normal_distribution<double> noise(0.0, 1.0);
    while (strip.points < points) {
      int k = image(random);
      if (!truth[k]->SetImage(pixel(random), pixel(random))) continue;
      double lat = truth[k]->UniversalLatitude(), lon = truth[k]->UniversalLongitude();
      std::vector<Strip::Measure> seen;
      std::vector<int> nearest = {k};
      for (int d = 1; d <= 6; d++) {
        nearest.push_back(k - d);
        nearest.push_back(k + d);
      }
      for (int j : nearest) {
        if (j < 0 || j >= images || seen.size() >= 6) continue;
        if (!truth[j]->SetUniversalGround(lat, lon)) continue;
        double s = truth[j]->Sample(), l = truth[j]->Line();
        if (s < 1.0 || l < 1.0 || s > Size || l > Size) continue;
        seen.push_back({strip.points, j, s + noise(random), l + noise(random)});
      }
      if (seen.size() < 2) continue;
      strip.measures.insert(strip.measures.end(), seen.begin(), seen.end());
      strip.points++;
    }
    return strip;
  }

  Strip const &strip(int images) {
    static std::map<int, Strip> strips;
    auto found = strips.find(images);
    if (found != strips.end()) return found->second;
    int points = images == 50 ? 20000 : 100 * images;
    return strips[images] = makeStrip(images, points);
  }

  //! A network, image list and adjustment over the strip, pointing perturbed.
  struct Setup {
    explicit Setup(Strip const &s) : list(false), held(false) {
      for (std::string const &f : s.files) list.Add(f, true);
      std::vector<ControlPoint *> points;
      for (int p = 0; p < s.points; p++) {
        points.push_back(new ControlPoint("P" + std::to_string(p)));
        points.back()->SetType(ControlPoint::Free);
      }
      for (Strip::Measure const &m : s.measures) {
        ControlMeasure *measure = new ControlMeasure;
        measure->SetCubeSerialNumber(list.SerialNumber(m.image));
        measure->SetCoordinate(m.sample, m.line);
        points[m.point]->Add(measure);
      }
      for (ControlPoint *p : points) net.AddPoint(p);
      quiet([&] { bundle.reset(new BundleAdjust(net, list, held, false)); });
      for (int i = 0; i < list.Size(); i++) {
        SpiceRotation *rotation = net.Camera(i)->instrumentRotation();
        rotation->SetPolynomialDegree(2);
        rotation->SetPolynomial();
        std::vector<double> a[3];
        rotation->GetPolynomial(a[0], a[1], a[2]);
        for (int k = 0; k < 3; k++) a[k][0] += ((i * 7 + k * 3) % 5 - 2) * 5.0e-5;
        rotation->SetPolynomial(a[0], a[1], a[2]);
        net.Camera(i)->SetTime(net.Camera(i)->Time());
      }
    }

    //! Runs work with standard output sent to /dev/null (the driver's progress lines).
    static void quiet(std::function<void()> const &work) {
      std::fflush(stdout);
      int saved = dup(1), null = open("/dev/null", O_WRONLY);
      dup2(null, 1);
      close(null);
      work();
      std::fflush(stdout);
      dup2(saved, 1);
      close(saved);
    }

    ControlNet net;
    SerialNumberList list, held;
    std::unique_ptr<BundleAdjust> bundle;
  };

  //! Our solve of the strip: seconds, iterations, sigma0 and degrees of freedom.
  struct Outcome {
    double seconds = 0.0, sigma0 = 0.0;
    int iterations = 0, dof = 0;
  };

  //! Removes the four report files of a run and their folder.
  void removeReports(std::string const &dir, std::string const &prefix) {
    for (char const *name :
         {"bundleout.txt", "bundleout_images.csv", "bundleout_points.csv", "residuals.csv"}) {
      std::remove((dir + prefix + name).c_str());
    }
    rmdir(dir.c_str());
  }

  Outcome solveOurs(Strip const &s, BundleAdjust::DecompositionMethod method) {
    Setup setup(s);
    BundleAdjust &b = *setup.bundle;
    b.SetSolutionMethod(method == BundleAdjust::CHOLMOD ? "SPARSE" : "SPECIALK");
    b.SetDecompositionMethod(method);
    b.SetMaxIterations(30);
    b.SetConvergenceThreshold(1e-10);
    // The report files go into a new folder, as the files of a new run do.
    char dir[] = "/tmp/orvabundlerun-XXXXXX";
    if (!mkdtemp(dir)) std::abort();
    b.SetOutputFilePrefix(std::string(dir) + "/run");
    auto start = std::chrono::steady_clock::now();
    Setup::quiet([&] { b.SolveCholesky(); });
    Outcome o;
    o.seconds = seconds(start);
    removeReports(dir, "/run_");
    o.iterations = b.Iteration();
    o.sigma0 = b.Sigma0();
    o.dof = b.DegreesOfFreedom();
    return o;
  }

  /**
   * One measure through the library's ground map: the residual is the
   * weighted computed minus measured focal-plane position, the Jacobians the
   * ground map's partials with respect to the three pointing angles'
   * constant terms and the point's latitude and longitude.
   */
  class ProjectionCost : public ceres::SizedCostFunction<2, 3, 2> {
    public:
      ProjectionCost(Camera *camera, double x, double y)
          : m_camera(camera), m_x(x), m_y(y), m_weight(1.0 / (1.4 * camera->PixelPitch())) {}

      bool Evaluate(double const *const *parameters, double *residuals,
                    double **jacobians) const override {
        SpiceRotation *rotation = m_camera->instrumentRotation();
        std::vector<double> a[3];
        rotation->GetPolynomial(a[0], a[1], a[2]);
        bool moved = false;
        for (int k = 0; k < 3; k++) {
          if (a[k][0] != parameters[0][k]) moved = true;
          a[k][0] = parameters[0][k];
        }
        if (moved) rotation->SetPolynomial(a[0], a[1], a[2]);
        SurfacePoint point(Latitude(parameters[1][0], Angle::Radians),
                           Longitude(parameters[1][1], Angle::Radians),
                           Distance(Radius, Distance::Kilometers));
        CameraGroundMap *map = m_camera->GroundMap();
        double x, y;
        if (!map->GetXY(point, &x, &y)) return false;
        residuals[0] = m_weight * (x - m_x);
        residuals[1] = m_weight * (y - m_y);
        if (!jacobians) return true;
        if (jacobians[0]) {
          for (int k = 0; k < 3; k++) {
            double dx, dy;
            map->GetdXYdOrientation((SpiceRotation::PartialType) k, 0, &dx, &dy);
            jacobians[0][k] = m_weight * dx;
            jacobians[0][3 + k] = m_weight * dy;
          }
        }
        if (jacobians[1]) {
          for (int k = 0; k < 2; k++) {
            double dx, dy;
            map->GetdXYdPoint(map->PointPartial(point, (CameraGroundMap::PartialType) k), &dx,
                              &dy);
            jacobians[1][k] = m_weight * dx;
            jacobians[1][2 + k] = m_weight * dy;
          }
        }
        return true;
      }

    private:
      Camera *m_camera;
      double m_x, m_y, m_weight;
  };

  //! The a-priori terms of a point's latitude and longitude.
  class AprioriCost : public ceres::SizedCostFunction<2, 2> {
    public:
      AprioriCost(double lat, double lon, double weight)
          : m_lat(lat), m_lon(lon), m_root(std::sqrt(weight)) {}

      bool Evaluate(double const *const *parameters, double *residuals,
                    double **jacobians) const override {
        residuals[0] = m_root * (parameters[0][0] - m_lat);
        residuals[1] = m_root * (parameters[0][1] - m_lon);
        if (jacobians && jacobians[0]) {
          jacobians[0][0] = m_root;
          jacobians[0][1] = 0.0;
          jacobians[0][2] = 0.0;
          jacobians[0][3] = m_root;
        }
        return true;
      }

    private:
      double m_lat, m_lon, m_root;
  };

  Outcome solveCeres(Strip const &s, int dof) {
    Setup setup(s);
    ControlNet &net = setup.net;
    net.ComputeApriori();
    int images = setup.list.Size();
    std::vector<double> angles(3 * images);
    for (int i = 0; i < images; i++) {
      std::vector<double> a[3];
      net.Camera(i)->instrumentRotation()->GetPolynomial(a[0], a[1], a[2]);
      for (int k = 0; k < 3; k++) angles[3 * i + k] = a[k][0];
    }
    // The a-priori sigma of 1000 m as the adjustment weighs it.
    double sigma = 1000.0 * 0.001 / Radius;
    double weight = 1.0 / (sigma * sigma);

    ceres::Problem problem;
    std::vector<double> points(2 * s.points);
    for (int p = 0; p < s.points; p++) {
      ControlPoint *point = net.GetPoint(p);
      SurfacePoint apriori = point->GetAprioriSurfacePoint();
      points[2 * p] = apriori.GetLatitude().GetAngle(Angle::Radians);
      points[2 * p + 1] = apriori.GetLongitude().GetAngle(Angle::Radians);
      for (int m = 0; m < point->GetNumMeasures(); m++) {
        ControlMeasure *measure = point->GetMeasure(m);
        int i = setup.list.SerialNumberIndex(measure->GetCubeSerialNumber());
        ceres::CostFunction *cost = new ProjectionCost(
            net.Camera(i), measure->GetFocalPlaneMeasuredX(), measure->GetFocalPlaneMeasuredY());
        problem.AddResidualBlock(cost, nullptr, &angles[3 * i], &points[2 * p]);
      }
      problem.AddResidualBlock(new AprioriCost(points[2 * p], points[2 * p + 1], weight), nullptr,
                               &points[2 * p]);
    }

    ceres::Solver::Options options;
    options.linear_solver_type = ceres::SPARSE_SCHUR;
    options.sparse_linear_algebra_library_type = ceres::SUITE_SPARSE;
    options.num_threads = 1;
    options.max_num_iterations = 50;
    options.function_tolerance = 1e-10;
    options.gradient_tolerance = 1e-16;
    options.parameter_tolerance = 1e-16;
    options.logging_type = ceres::SILENT;
    ceres::Solver::Summary summary;
    auto start = std::chrono::steady_clock::now();
    ceres::Solve(options, &problem, &summary);
    Outcome o;
    o.seconds = seconds(start);
    o.iterations = (int) summary.iterations.size() - 1;
    o.sigma0 = std::sqrt(2.0 * summary.final_cost / dof);
    o.dof = dof;
    return o;
  }

  //! A fixed-point number right-aligned in its width, as "%W.Pf" writes it.
  void appendFixed(std::string &line, double value, int width, int precision) {
    char digits[64];
    char *end = std::to_chars(digits, digits + sizeof(digits), value, std::chars_format::fixed,
                              precision).ptr;
    int length = (int) (end - digits);
    if (length < width) line.append(width - length, ' ');
    line.append(digits, length);
  }

  /**
   * The least that writing a run's report files costs, without the library:
   * the same lines with the same fixed-point fields, formatted by
   * std::to_chars and written by stdio into four files of the same sizes.
   * Per measure a residuals line (point, file and serial number, seven
   * numbers); per point a points-table line (the RMS and nine numbers), a
   * summary line (the RMS and three numbers) and a detail section of five
   * fixed text lines and three lines of five numbers.
   */
  double reportFloorSeconds(Strip const &s) {
    char dir[] = "/tmp/orvabundlefloor-XXXXXX";
    if (!mkdtemp(dir)) std::abort();
    std::string folder = std::string(dir) + "/";
    auto start = std::chrono::steady_clock::now();
    FILE *residuals = std::fopen((folder + "residuals.csv").c_str(), "w");
    FILE *points = std::fopen((folder + "bundleout_points.csv").c_str(), "w");
    FILE *report = std::fopen((folder + "bundleout.txt").c_str(), "w");
    FILE *images = std::fopen((folder + "bundleout_images.csv").c_str(), "w");
    std::string line;
    for (Strip::Measure const &m : s.measures) {
      std::string id = "P" + std::to_string(m.point);
      std::string const &file = s.files[m.image];
      line = id + "," + file + "," + file.substr(file.rfind('/') + 1);
      double values[] = {m.sample * 1e-3, m.line * -1e-3, m.sample, m.line, m.sample * 1e-2,
                         m.line * -1e-2, m.sample * 1e-2 + 0.5};
      for (double v : values) {
        line += ",";
        appendFixed(line, v, 16, 8);
      }
      line += "\n";
      std::fwrite(line.data(), 1, line.size(), residuals);
    }
    std::string summary, detail;
    for (int p = 0; p < s.points; p++) {
      std::string id = "P" + std::to_string(p);
      double lat = 36.0 + p * 1e-5, lon = 354.0 + p * 1e-5, radius = 3396.19;
      line = id + ",FREE,5,0,";
      appendFixed(line, 0.56, 6, 2);
      double values[] = {lat, lon, radius, -0.066, 5.33, 0.0, 2730.87, -250.67, 2003.39};
      for (double v : values) {
        line += ",";
        appendFixed(line, v, 16, 8);
      }
      line += "\n";
      std::fwrite(line.data(), 1, line.size(), points);

      summary.assign(16 - std::min<std::size_t>(16, id.size()), ' ');
      summary += id + "        FREE   5 of 5";
      appendFixed(summary, 0.56, 6, 2);
      for (double v : {lat, lon, radius}) appendFixed(summary, v, 16, 8);
      summary += "        N/A             N/A             N/A\n";
      std::fwrite(summary.data(), 1, summary.size(), report);

      detail = " Label: " + id + "\nStatus: FREE\n  Rays: 5 of 5\n\n"
               "     Point         Initial               Total               Total              "
               "Final             Initial             Final\n"
               "Coordinate          Value             Correction          Correction            "
               "Value             Accuracy          Accuracy\n"
               "                 (dd/dd/km)           (dd/dd/km)           (Meters)           "
               "(dd/dd/km)          (Meters)          (Meters)\n";
      char const *names[] = {"  LATITUDE", " LONGITUDE", "    RADIUS"};
      double coordinates[] = {lat, lon, radius};
      for (int c = 0; c < 3; c++) {
        detail += names[c];
        appendFixed(detail, coordinates[c] - 1e-4, 17, 8);
        appendFixed(detail, 1e-4, 21, 8);
        appendFixed(detail, 5.9, 20, 8);
        appendFixed(detail, coordinates[c], 20, 8);
        appendFixed(detail, 1000.0, 18, 8);
        detail += "               N/A\n";
      }
      detail += "\n";
      std::fwrite(detail.data(), 1, detail.size(), report);
    }
    for (std::string const &file : s.files) {
      line = file;
      for (int k = 0; k < 18; k++) line += ",0.12345678901234567";
      line += "\n";
      std::fwrite(line.data(), 1, line.size(), images);
    }
    for (FILE *f : {residuals, points, report, images}) std::fclose(f);
    double t = seconds(start);
    removeReports(dir, "/");
    return t;
  }

  void BM_SparseOverCeres(benchmark::State &state) {
    Strip const &s = strip((int) state.range(0));
    Outcome ours, ceres;
    double reports = 0.0;
    for (auto _ : state) {
      for (int run = 0; run < 2; run++) {
        Outcome o = solveOurs(s, BundleAdjust::CHOLMOD);
        if (run == 0 || o.seconds < ours.seconds) ours = o;
        Outcome c = solveCeres(s, ours.dof);
        if (run == 0 || c.seconds < ceres.seconds) ceres = c;
        double r = reportFloorSeconds(s);
        if (run == 0 || r < reports) reports = r;
      }
    }
    state.counters["ratio"] = ours.seconds / ceres.seconds;
    state.counters["ratio_iteration"] =
        (ours.seconds / ours.iterations) / (ceres.seconds / std::max(1, ceres.iterations));
    // The report files are part of every run of ours and of none of Ceres's:
    // Ceres plus the plainest writing of the same files, per Ceres iteration.
    double floor = (ceres.seconds + reports) / ceres.seconds;
    state.counters["floor_ratio"] = floor;
    state.counters["ratio_to_floor"] = state.counters["ratio_iteration"] / floor;
    state.counters["seconds_reports_floor"] = reports;
    state.counters["seconds"] = ours.seconds;
    state.counters["seconds_ceres"] = ceres.seconds;
    state.counters["iterations"] = ours.iterations;
    state.counters["iterations_ceres"] = ceres.iterations;
    state.counters["sigma0"] = ours.sigma0;
    state.counters["sigma0_ceres"] = ceres.sigma0;
    state.counters["sigma0_rel"] = std::fabs(ours.sigma0 - ceres.sigma0) / ceres.sigma0;
    state.counters["measures"] = (double) s.measures.size();
  }
  BENCHMARK(BM_SparseOverCeres)->Arg(50)->Iterations(1)->Unit(benchmark::kSecond);

  void BM_SpecialKOverSparse(benchmark::State &state) {
    Strip const &s = strip((int) state.range(0));
    Outcome dense, sparse;
    for (auto _ : state) {
      dense = solveOurs(s, BundleAdjust::SPECIALK);
      sparse = solveOurs(s, BundleAdjust::CHOLMOD);
    }
    state.counters["ratio_iteration"] =
        (dense.seconds / dense.iterations) / (sparse.seconds / sparse.iterations);
    state.counters["sigma0"] = dense.sigma0;
    state.counters["sigma0_sparse"] = sparse.sigma0;
  }
  BENCHMARK(BM_SpecialKOverSparse)->Arg(20)->Arg(200)->Iterations(1)->Unit(benchmark::kSecond);

  //! A solve without report files; the propagation's own time when it is on.
  struct Timed {
    double seconds = 0.0, propagation = 0.0;
    int iterations = 0;
  };

  Timed solveTimed(Strip const &s, std::string const &method, bool propagation,
                   int maximumIterations) {
    Setup setup(s);
    BundleAdjust &b = *setup.bundle;
    b.SetSolutionMethod(method);
    if (method == "SPARSE") b.SetDecompositionMethod(BundleAdjust::CHOLMOD);
    b.SetErrorPropagation(propagation);
    b.SetStandardOutput(false);
    b.SetCSVOutput(false);
    b.SetResidualOutput(false);
    b.SetMaxIterations(maximumIterations);
    b.SetConvergenceThreshold(1e-10);
    auto start = std::chrono::steady_clock::now();
    Setup::quiet([&] {
      try {
        if (method == "OLDSPARSE") b.Solve();
        else b.SolveCholesky();
      }
      catch (iException &e) {
        // The least-squares driver ends a fixed number of iterations with
        // its non-convergence error; the time is what is measured.
        e.Clear();
      }
    });
    Timed t;
    t.seconds = seconds(start);
    t.propagation = BundleAdjustTester::propagationSeconds(b);
    // The least-squares driver solves at iterations 0 to the last one.
    t.iterations = method == "OLDSPARSE" ? b.Iteration() + 1 : b.Iteration();
    return t;
  }

  void BM_PropagationOverIteration(benchmark::State &state) {
    Strip const &s = strip((int) state.range(1));
    std::string method = state.range(0) == BundleAdjust::CHOLMOD ? "SPARSE" : "SPECIALK";
    Timed t;
    for (auto _ : state) t = solveTimed(s, method, true, 30);
    double iteration = (t.seconds - t.propagation) / std::max(1, t.iterations);
    state.counters["ratio"] = t.propagation / iteration;
    state.counters["propagation_s"] = t.propagation;
    state.counters["iteration_s"] = iteration;
    state.SetLabel(method);
  }
  BENCHMARK(BM_PropagationOverIteration)
      ->Args({BundleAdjust::SPECIALK, 20})
      ->Args({BundleAdjust::CHOLMOD, 20})
      ->Args({BundleAdjust::SPECIALK, 200})
      ->Args({BundleAdjust::CHOLMOD, 200})
      ->Iterations(1)
      ->Unit(benchmark::kSecond);

  void BM_OldSparseOverSparse(benchmark::State &state) {
    Strip const &s = strip((int) state.range(0));
    Timed old, sparse;
    for (auto _ : state) {
      old = solveTimed(s, "OLDSPARSE", false, 2);
      sparse = solveTimed(s, "SPARSE", false, 30);
    }
    double oldIteration = old.seconds / std::max(1, old.iterations);
    double sparseIteration = sparse.seconds / std::max(1, sparse.iterations);
    state.counters["ratio_iteration"] = oldIteration / sparseIteration;
    state.counters["oldsparse_iteration_s"] = oldIteration;
    state.counters["sparse_iteration_s"] = sparseIteration;
  }
  BENCHMARK(BM_OldSparseOverSparse)->Arg(20)->Arg(200)->Iterations(1)->Unit(benchmark::kSecond);
}
