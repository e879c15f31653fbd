// The report files of a bundle adjustment against texts formatted in Python
// (test/fixtures/bundle-reports/bundle_reports.py) from the adjustment's
// state, and the tables' shapes as Python's csv module reads them.
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BundleAdjust.h"
#include "BundleAdjustFixture.h"
#include "BundleAdjustTester.h"
#include "Camera.h"
#include "ControlMeasure.h"
#include "ControlNet.h"
#include "ControlNetFixtures.h"
#include "ControlPoint.h"
#include "Distance.h"
#include "iException.h"
#include "LeastSquares.h"
#include "OrvaTestSupport.h"
#include "SerialNumberList.h"
#include "SpicePosition.h"
#include "SpiceRotation.h"
#include "SurfacePoint.h"

using namespace Orva;
using namespace OrvaTest;

namespace {
  //! A JSON writer just large enough for the dump: numbers with 17 digits.
  class Json {
    public:
      std::string str() const { return text.str(); }
      Json &raw(std::string const &s) {
        text << s;
        return *this;
      }
      // Leaves fresh set so that the value after the colon gets no comma. With fresh true at the
      // start, field("a", 1).field("b", 2) writes "a": 1, "b": 2.
      Json &key(std::string const &k) {
        comma();
        text << quoted(k) << ": ";
        fresh = true;
        return *this;
      }
      // Seventeen significant digits bring a double back exactly when read, so the generator
      // formats the very values the adjustment holds.
      Json &value(double v) {
        comma();
        // The longest %.17g result takes 24 characters: a sign, 17 digits, a point and an exponent
        // such as e-308. It fits with its terminating zero.
        char buffer[40];
        std::snprintf(buffer, sizeof buffer, "%.17g", v);
        // JSON has no words for these; Python's reader takes its own.
        if (std::isnan(v)) text << "NaN";
        else if (std::isinf(v)) text << (v > 0 ? "Infinity" : "-Infinity");
        // A double stays a double for the reader: "-0" would read as the integer 0.
        else if (std::string(buffer).find_first_of(".e") == std::string::npos) {
          // Reached for finite values printed with neither point nor exponent, so 5 becomes 5.0.
          text << buffer << ".0";
        }
        else text << buffer;
        return *this;
      }
      Json &value(int v) {
        comma();
        text << v;
        return *this;
      }
      // A char pointer passed to value() binds here and not to the std::string overload, because
      // pointer to bool is a standard conversion. It would be written as true, so callers build a
      // std::string first, as dump() does.
      Json &value(bool v) {
        comma();
        text << (v ? "true" : "false");
        return *this;
      }
      Json &value(std::string const &v) {
        comma();
        text << quoted(v);
        return *this;
      }
      // An empty vector gives "[]", which is how dump() shows a polynomial that was not asked for
      // or a matrix that does not exist.
      Json &value(std::vector<double> const &v) {
        open('[');
        for (double x : v) value(x);
        return close(']');
      }
      // The separator comes first, since the container is itself an item of the one around it.
      // After the bracket fresh is set, because the first item inside takes no comma.
      Json &open(char c) {
        comma();
        text << c;
        fresh = true;
        return *this;
      }
      // Clearing fresh matters after an empty container: open() left it set, and without the reset
      // the next sibling would follow "[]" with no comma.
      Json &close(char c) {
        text << c;
        fresh = false;
        return *this;
      }
      // T is deduced from the argument, so the type at the call decides which value() overload
      // writes it: a bool gives true or false, an int plain digits, a double a number with a point
      // or exponent.
      template <class T> Json &field(std::string const &k, T const &v) {
        key(k);
        return value(v);
      }

    private:
      // Writes the separator before an item rather than after it, so no container ends in a
      // trailing comma. Each call uses up fresh, and whatever follows counts as a later item until
      // open() or key() sets it again.
      void comma() {
        if (!fresh) text << ", ";
        fresh = false;
      }
      // Escapes just the double quote and the backslash. Other characters pass through unchanged,
      // so names and descriptions given to the dump must hold no line breaks or other control
      // characters.
      static std::string quoted(std::string const &s) {
        std::string out = "\"";
        for (char c : s) {
          if (c == '"' || c == '\\') out += '\\';
          out += c;
        }
        return out + "\"";
      }
      std::ostringstream text;
      // True when the next item needs no comma before it: at the very start, after an opening
      // bracket and after a key.
      bool fresh = true;
  };

  std::vector<double> vector3(BundleAdjust::Vector3 const &v) { return {v(0), v(1), v(2)}; }

  //! A distance getter that may throw gives Null in the dump.
  template <class F> double meters(F f) {
    try {
      // The getter runs inside the try block because callers pass a lambda. Were the distance
      // computed as an argument, the exception would leave before meters() was entered.
      return f().GetMeters();
    }
    catch (iException &e) {
      e.Clear();
      // The lowest double marks a missing distance. It is finite, so value(double) writes it as an
      // ordinary number with an exponent.
      return -1.7976931348623157e308;
    }
  }
}

// Turns the state of the adjustment, its network and its cameras into one JSON object, the
// generator's input. The key names are the contract with that script, so a renamed key has to
// change there too. adjustedVariant selects the form of bundleout.txt: true goes with Output(),
// false with OutputNoErrorPropagation().
std::string Orva::BundleAdjustTester::dump(BundleAdjust &b, bool adjustedVariant) {
  Json j;
  j.open('{');
  j.field("adjustedVariant", adjustedVariant).field("runTime", std::string("(masked)"));
  j.field("rotafix", b.p_rotafixMode).field("networkFilename", b.p_networkFilename);
  j.field("networkId", std::string(b.p_controlNet->GetNetworkId()));
  j.field("networkDescription", std::string(b.p_controlNet->Description()));
  j.field("target", std::string(b.p_controlNet->GetTarget()));
  j.field("observationMode", b.p_observationMode).field("solveRadius", b.p_solveRadius);
  j.field("method", b.p_solutionMethod).field("errorPropagation", b.p_errorPropagation);
  j.field("outlierRejection", b.p_outlierRejection);
  j.field("rejectionMultiplier", b.p_rejectionMultiplier);
  j.field("convergenceThreshold", b.p_convergenceThreshold);
  j.field("maximumIterations", b.p_maximumIterations);
  j.field("cmatrixType", (int) b.p_cmatrixSolveType);
  j.field("solveCameraDegree", b.p_solveCameraDegree);
  j.field("solveTwist", b.p_solveTwist).field("n", b.p_solvedCameraCoefficients);
  j.field("positionType", (int) b.p_spacecraftPositionSolveType);
  j.key("globalSigmas").open('{');
  j.field("latitude", b.p_globalLatitudeAprioriSigma);
  j.field("longitude", b.p_globalLongitudeAprioriSigma);
  j.field("radius", b.p_globalRadiusAprioriSigma);
  j.field("position", b.p_globalSpacecraftPositionAprioriSigma);
  j.field("velocity", b.p_globalSpacecraftVelocityAprioriSigma);
  j.field("acceleration", b.p_globalSpacecraftAccelerationAprioriSigma);
  j.close('}');
  j.field("cameraSigmas", b.p_globalCameraAnglesAprioriSigma);
  j.field("observations", b.p_observations);
  j.field("rejectedObservations", b.p_rejectedObservations);
  j.field("constrainedPointParameters", b.p_constrainedPointParameters);
  j.field("constrainedImageParameters", b.p_constrainedImageParameters);
  j.field("unknowns", b.p_unknownParameters).field("iteration", b.p_iteration);
  j.field("sigma0", b.p_sigma0).field("converged", b.p_converged);
  j.field("errorPropagationTime", b.p_errorPropagationElapsedTime);
  j.field("totalTime", b.p_totalElapsedTime);
  j.field("radiansToMeters", b.p_radiansToMeters);

  // Copied into a std::vector<double>, the container type that value() accepts.
  std::vector<double> corrections(b.p_imageCorrections.begin(), b.p_imageCorrections.end());
  j.field("imageCorrections", corrections);
  std::vector<double> normals;
  // The diagonal alone is dumped. With no rows the loop does not run and the array is empty.
  for (std::size_t k = 0; k < b.p_normals.size1(); k++) normals.push_back(b.p_normals(k, k));
  j.field("normalsDiagonal", normals);
  std::vector<double> covariance;
  // Without a least-squares solver object the covariance stays empty and is dumped as "[]".
  if (b.p_leastSquares) {
    LeastSquares::SparseMatrix const &V = b.p_leastSquares->NormalMatrix();
    // The smaller of the two dimensions bounds the index, so V(k, k) stays inside the matrix
    // whatever its shape.
    for (std::size_t k = 0; k < std::min(gmm::mat_nrows(V), gmm::mat_ncols(V)); k++) {
      covariance.push_back(V(k, k));
    }
  }
  j.field("covarianceDiagonal", covariance);

  j.key("statistics").open('{');
  j.field("rmsLatitude", b.p_rmsSigmaLatitude).field("minLatitude", b.p_minSigmaLatitude);
  j.field("maxLatitude", b.p_maxSigmaLatitude);
  j.field("minLatitudeId", b.p_minSigmaLatitudePointId);
  j.field("maxLatitudeId", b.p_maxSigmaLatitudePointId);
  j.field("rmsLongitude", b.p_rmsSigmaLongitude).field("minLongitude", b.p_minSigmaLongitude);
  j.field("maxLongitude", b.p_maxSigmaLongitude);
  j.field("minLongitudeId", b.p_minSigmaLongitudePointId);
  j.field("maxLongitudeId", b.p_maxSigmaLongitudePointId);
  j.field("rmsRadius", b.p_rmsSigmaRadius).field("minRadius", b.p_minSigmaRadius);
  j.field("maxRadius", b.p_maxSigmaRadius);
  j.field("minRadiusId", b.p_minSigmaRadiusPointId);
  j.field("maxRadiusId", b.p_maxSigmaRadiusPointId);
  j.close('}');

  j.key("images").open('[');
  SerialNumberList &list = *b.p_serialNumberList;
  // Images come in serial number list order, and the same i selects the camera and the three
  // residual RMS values. ImageIndex(i) is dumped beside them as a separate index.
  for (int i = 0; i < list.Size(); i++) {
    std::string serial = list.SerialNumber(i);
    j.open('{');
    j.field("file", list.Filename(i)).field("serial", serial);
    j.field("measures", b.p_controlNet->GetNumberOfMeasuresInImage(serial));
    j.field("rejectedMeasures", b.p_controlNet->GetNumberOfNetfitRejectedMeasuresInImage(serial));
    j.field("rms", std::vector<double>{b.imageRms(b.p_rmsImageSampleResiduals, i),
                                       b.imageRms(b.p_rmsImageLineResiduals, i),
                                       b.imageRms(b.p_rmsImageResiduals, i)});
    Camera *camera = b.p_controlNet->Camera(i);
    // Needs a camera with both position and rotation. The block under "reported" dereferences all
    // three pointers, so this test must hold before it is entered.
    bool reported = camera && camera->instrumentPosition() && camera->instrumentRotation();
    j.field("reported", reported).field("index", b.ImageIndex(i));
    j.field("radar", camera && camera->GetCameraType() == 3);
    if (reported) {
      std::vector<double> x, y, z, a1, a2, a3;
      // A polynomial is fetched only for a part being solved. With PositionNone the three vectors
      // stay empty and "positionPolynomial" reads [[], [], []]; CameraNone does the same for the
      // angles.
      if (b.p_spacecraftPositionSolveType != BundleAdjust::PositionNone) {
        camera->instrumentPosition()->GetPolynomial(x, y, z);
      }
      if (b.p_cmatrixSolveType != BundleAdjust::CameraNone) {
        camera->instrumentRotation()->GetPolynomial(a1, a2, a3);
      }
      j.field("centerCoordinate", camera->instrumentPosition()->GetCenterCoordinate());
      j.key("positionPolynomial").open('[').value(x).value(y).value(z).close(']');
      j.field("centerAngles", camera->instrumentRotation()->GetCenterAngles());
      j.key("anglePolynomial").open('[').value(a1).value(a2).value(a3).close(']');
    }
    j.close('}');
  }
  j.close(']');

  j.key("pointCorrections").open('[');
  for (BundleAdjust::Vector3 const &v : b.p_pointCorrections) j.value(vector3(v));
  j.close(']');
  j.key("pointAprioriSigmas").open('[');
  for (BundleAdjust::Vector3 const &v : b.p_pointAprioriSigmas) j.value(vector3(v));
  j.close(']');

  j.key("points").open('[');
  // Ignored and rejected points are dumped too, each with its flags; which of them get a row in a
  // table is for the generator to decide.
  for (int p = 0; p < b.p_controlNet->GetNumPoints(); p++) {
    ControlPoint *point = b.p_controlNet->GetPoint(p);
    SurfacePoint s = point->GetAdjustedSurfacePoint();
    j.open('{');
    j.field("id", std::string(point->GetId())).field("type", (int) point->GetType());
    j.field("ignored", point->IsIgnored()).field("rejected", point->IsRejected());
    j.field("measureCount", point->GetNumMeasures());
    j.field("rejectedMeasureCount", point->GetNumberOfRejectedMeasures());
    j.field("residualRms", point->GetResidualRms());
    j.field("latitude", s.GetLatitude().GetAngle(Angle::Degrees));
    j.field("longitude", s.GetLongitude().GetAngle(Angle::Degrees));
    j.field("radiusMeters", s.GetLocalRadius().GetMeters());
    j.field("radiusKilometers", s.GetLocalRadius().GetKilometers());
    j.field("x", s.GetX().GetKilometers()).field("y", s.GetY().GetKilometers());
    j.field("z", s.GetZ().GetKilometers());
    // The three sigma getters can throw, so each call is wrapped in a lambda and handed to
    // meters().
    j.field("sigmaLatitude", meters([&] { return s.GetLatSigmaDistance(); }));
    j.field("sigmaLongitude", meters([&] { return s.GetLonSigmaDistance(); }));
    j.field("sigmaRadius", meters([&] { return s.GetLocalRadiusSigma(); }));
    j.key("measures").open('[');
    for (int m = 0; m < point->GetNumMeasures(); m++) {
      ControlMeasure *measure = point->GetMeasure(m);
      j.open('{');
      j.field("serial", std::string(measure->GetCubeSerialNumber()));
      j.field("ignored", measure->IsIgnored()).field("rejected", measure->IsRejected());
      j.field("camera", measure->Camera() != nullptr);
      j.field("focalX", measure->GetFocalPlaneMeasuredX());
      j.field("focalY", measure->GetFocalPlaneMeasuredY());
      j.field("sample", measure->GetSample()).field("line", measure->GetLine());
      j.field("sampleResidual", measure->GetSampleResidual());
      j.field("lineResidual", measure->GetLineResidual());
      j.field("magnitude", measure->GetResidualMagnitude());
      j.close('}');
    }
    j.close(']');
    j.close('}');
  }
  j.close(']');
  j.close('}');
  return j.str();
}

namespace {
  // Endings of the four report files. A report is named by its prefix, an underscore and one of
  // these, for example solved_residuals.csv.
  const char *const reportNames[] = {"bundleout.txt", "bundleout_images.csv",
                                     "bundleout_points.csv", "residuals.csv"};

  std::string generator() {
    return sourceDir() + "/test/fixtures/bundle-reports/bundle_reports.py";
  }

  //! The report with its run-time line masked.
  std::string masked(std::string const &text) {
    // The pattern starts with the line break before the label, so it matches at the start of a
    // line. A text without the label, such as a table, is returned unchanged.
    const std::string runTime = "\n                       Run Time: ";
    std::size_t at = text.find(runTime);
    if (at == std::string::npos) return text;
    // The search starts one past "at", because "at" itself is the line break that opens the
    // run-time line. The next break ends the line; if there is none, the line is the last and
    // nothing follows the mask.
    std::size_t end = text.find('\n', at + 1);
    return text.substr(0, at) + runTime + "(masked)" +
           (end == std::string::npos ? std::string() : text.substr(end));
  }

  /**
   * Writes the dump, lets the generator format the four expected files, and
   * compares each written report with its expected text byte for byte.
   */
  void expectGeneratedReports(BundleAdjust &b, TempDir const &dir, std::string const &prefix,
                              bool adjustedVariant) {
    // The reports must already be written under this prefix, since this function reads them and
    // does not produce them. The dump is taken now, so the adjustment and network must not change
    // between writing the reports and this call.
    std::string state = dir.file(prefix + ".json");
    writeFile(state, BundleAdjustTester::dump(b, adjustedVariant));
    std::string expected = dir.file("expected_" + prefix);
    runCommand("/usr/bin/python3 " + generator() + " " + state + " " + expected);
    for (const char *name : reportNames) {
      std::string ours = masked(readFile(dir.file(prefix + "_" + name)));
      std::string theirs = masked(readFile(expected + "_" + name));
      // Two empty texts would compare equal, so an empty expected file is a failure of its own.
      // The assertion returns from this function and leaves the remaining reports unchecked.
      ASSERT_FALSE(theirs.empty()) << name;
      if (ours == theirs) continue;
      // Name the first line that differs.
      std::istringstream a(ours), e(theirs);
      std::string la, le;
      int line = 1;
      while (std::getline(a, la) && std::getline(e, le) && la == le) line++;
      // Not fatal: the loop goes on, and one call can show differences in several reports.
      ADD_FAILURE() << prefix << "_" << name << " differs at line " << line << ":\n  ours:     ["
                    << la << "]\n  expected: [" << le << "]";
    }
  }

  /**
   * The row lengths of a CSV file as Python's csv module reads it, one line
   * per row.
   */
  std::vector<int> csvShape(TempDir const &dir, std::string const &file) {
    // The script is written anew on each call. It prints one cell count per row; a comma inside a
    // quoted cell does not split it, and a blank line counts as 0.
    std::string script = dir.file("shape.py");
    writeFile(script, "import csv, sys\n"
                      "with open(sys.argv[1], newline='') as f:\n"
                      "    for row in csv.reader(f):\n"
                      "        print(len(row))\n");
    std::istringstream in(runCommand("/usr/bin/python3 " + script + " " + file));
    std::vector<int> rows;
    int n;
    while (in >> n) rows.push_back(n);
    return rows;
  }

  // The BundleRun base is built first, so bundle exists when the constructor body sets the method
  // and the standard settings. Tests change further settings afterwards, before they run or stage
  // the adjustment.
  struct Adjustment : BundleRun {
    Adjustment(BundleBlock &block, std::string const &method,
               std::vector<std::vector<double> > const &blunders = {})
        : BundleRun(block, blunders) {
      bundle->SetSolutionMethod(method);
      standardSettings();
    }
  };

  // GoogleTest builds a new fixture object for each test, so each test has its own directory and
  // file names cannot clash between tests.
  class BundleReportsPeer : public ::testing::Test {
    protected:
      TempDir dir;
  };
}

// A converged run with error propagation and outlier rejection (one
// blunder): Fixed, Constrained, Free, ignored and rejected points, rejected
// measures; both variants of "bundleout.txt".
TEST_F(BundleReportsPeer, ConvergedRunMatchesTheGeneratedReports) {
  BundleBlockLayout layout;
  layout.noise = 0.3;
  BundleBlock block(dir, layout);
  Adjustment run(block, "SPECIALK", {{12, 2, 20.0}});
  BundleAdjust &b = *run.bundle;
  b.SetOutlierRejection(true);
  b.SetRejectionMultiplier(5.0);
  run.net.SetNetworkId("Peer block");
  // A description far longer than any line buffer.
  run.net.SetDescription(std::string(600, 'd') + " end");
  // Ignored before the run, while the rejected flags below are set after it. Its measures get no
  // rows in the residuals table.
  run.net.GetPoint(5)->SetIgnored(true);
  b.SetErrorPropagation(true);
  b.SetGlobalCameraAnglesAprioriSigma(1.5);
  b.SetOutputFilePrefix(dir.file("solved"));
  run.run(false);
  ASSERT_TRUE(b.Converged());
  // Guards the purpose of the blunder: if the run rejected nothing, the reports would show no
  // rejection found by the adjustment itself.
  ASSERT_GT(b.NumberRejectedObservations(), 0);

  // After the run: a point rejected with one of its measures, another with
  // one rejected measure, one Constrained, so every status and flag shows.
  ControlPoint *rejected = run.net.GetPoint(7);
  rejected->SetRejected(true);
  rejected->GetMeasure(0)->SetRejected(true);
  // The count per image is a value of the network, which dump() reads as "rejectedMeasures" beside
  // the flag on the measure itself.
  run.net.IncrementNumberOfRejectedMeasuresInImage(rejected->GetMeasure(0)->GetCubeSerialNumber());
  ControlPoint *oneOff = run.net.GetPoint(9);
  oneOff->GetMeasure(1)->SetRejected(true);
  // Changed after the solution, so the new type shows in the reports without having taken part in
  // the adjustment.
  run.net.GetPoint(10)->SetType(ControlPoint::Constrained);
  ASSERT_TRUE(b.Output());
  expectGeneratedReports(b, dir, "solved", true);

  // A new prefix keeps the first set of files, whose shapes are checked further down.
  b.SetOutputFilePrefix(dir.file("plain"));
  // Output() wrote all four reports in one call. This variant replaces bundleout.txt alone, so the
  // three tables are written by calls of their own.
  ASSERT_TRUE(b.OutputNoErrorPropagation());
  ASSERT_TRUE(b.OutputImagesCSV());
  ASSERT_TRUE(b.OutputPointsCSV());
  ASSERT_TRUE(b.OutputResiduals());
  expectGeneratedReports(b, dir, "plain", false);

  // The tables' shapes as the csv module reads them.
  int groups = 3 + 3;
  std::vector<int> images = csvShape(dir, dir.file("solved_bundleout_images.csv"));
  // Two header rows, then one row per image.
  ASSERT_EQ((int) images.size(), 2 + block.layout.images);
  // Header cells end in a comma: one empty cell more.
  EXPECT_EQ(images[0], 4 + 5 * groups + 1);
  EXPECT_EQ(images[1], 4 + 5 * groups + 1);
  for (std::size_t r = 2; r < images.size(); r++) EXPECT_EQ(images[r], 4 + 5 * groups) << r;

  int points = run.net.GetNumPoints() - 2;  // the ignored and the rejected point
  std::vector<int> table = csvShape(dir, dir.file("solved_bundleout_points.csv"));
  // Three header rows, which have the same 17 cells as the point rows.
  ASSERT_EQ((int) table.size(), 3 + points);
  for (int r = 0; r < 3 + points; r++) EXPECT_EQ(table[r], 17) << r;
  table = csvShape(dir, dir.file("plain_bundleout_points.csv"));
  for (int r = 0; r < 3 + points; r++) EXPECT_EQ(table[r], 17) << r;

  int measures = 0, rejectedMeasures = 0;
  for (int p = 0; p < run.net.GetNumPoints(); p++) {
    ControlPoint *point = run.net.GetPoint(p);
    // Ignored points have no residual rows. The rejected point does, so its measures are counted.
    if (point->IsIgnored()) continue;
    measures += point->GetNumMeasures();
    for (int m = 0; m < point->GetNumMeasures(); m++) {
      rejectedMeasures += point->GetMeasure(m)->IsRejected();
    }
  }
  // The blunder and the two measures rejected after the run.
  EXPECT_GE(rejectedMeasures, 3);
  std::vector<int> residuals = csvShape(dir, dir.file("solved_residuals.csv"));
  ASSERT_EQ((int) residuals.size(), 3 + measures);
  EXPECT_EQ(residuals[0], 10);
  EXPECT_EQ(residuals[1], 10);
  EXPECT_EQ(residuals[2], 11);
  int starred = 0;
  // A rejected measure's row has one cell more than the usual 10. The third header row also has
  // 11, so counting starts after the headers.
  for (int r = 3; r < 3 + measures; r++) {
    EXPECT_TRUE(residuals[r] == 10 || residuals[r] == 11) << r;
    starred += residuals[r] == 11;
  }
  // Ties the longer rows to the rejected flags: a missing or extra mark is found even when the
  // number of rows is right.
  EXPECT_EQ(starred, rejectedMeasures);
}

// Every position solve type and pointing with 0 to 4 coefficients, twist on
// and off, over staged corrections and inverse, in both variants.
TEST_F(BundleReportsPeer, ExteriorOrientationLayouts) {
  struct Case {
    BundleAdjust::SpacecraftPositionSolveType position;
    BundleAdjust::CmatrixSolveType pointing;
    // Used with CameraAllCoefficients alone; the 0 in the other cases has no effect.
    int degree;
    bool twist;
    // Position share plus pointing share. PositionNone still takes 3, like Position. Each solved
    // angle takes one group per coefficient, and an unsolved twist keeps one: degree 3 has 4
    // coefficients, giving 12 with twist and 4 + 4 + 1 = 9 without.
    int groups;  //!< image table groups
  };
  std::vector<Case> cases = {
      {BundleAdjust::Position, BundleAdjust::CameraAnglesVelocityAcceleration, 0, false, 3 + 7},
      {BundleAdjust::PositionVelocity, BundleAdjust::CameraAllCoefficients, 3, true, 6 + 12},
      {BundleAdjust::PositionVelocityAcceleration, BundleAdjust::CameraNone, 0, true, 9 + 3},
      {BundleAdjust::PositionVelocityAcceleration, BundleAdjust::CameraAngles, 0, false, 9 + 3},
      {BundleAdjust::PositionNone, BundleAdjust::CameraAnglesVelocity, 0, true, 3 + 6},
      {BundleAdjust::PositionNone, BundleAdjust::CameraAllCoefficients, 3, false, 3 + 9}};
  BundleBlockLayout layout;
  layout.images = 3;
  layout.grid = 3;
  BundleBlock block(dir, layout);
  for (std::size_t k = 0; k < cases.size(); k++) {
    Case const &c = cases[k];
    // Adds the case index to each failure message, including those raised inside
    // expectGeneratedReports().
    SCOPED_TRACE(k);
    Adjustment run(block, "SPECIALK");
    BundleAdjust &b = *run.bundle;
    b.SetSolveSpacecraftPosition(c.position);
    b.SetGlobalSpacecraftPositionAprioriSigma(100.0);
    b.SetGlobalSpacecraftVelocityAprioriSigma(2.5);
    b.SetGlobalSpacecraftAccelerationAprioriSigma(0.125);
    if (c.pointing == BundleAdjust::CameraAllCoefficients) b.SetSolveCKDegree(c.degree);
    b.SetSolveCmatrix(c.pointing);
    b.SetSolveTwist(c.twist);
    b.SetGlobalCameraAnglesAprioriSigma(0.5);
    b.SetGlobalCameraAngularVelocityAprioriSigma(0.05);
    run.net.GetPoint(4)->SetIgnored(true);
    // No adjustment is run in this test. The layout is prepared after the solve settings, so it is
    // made for this case's position type, pointing type and twist.
    BundleAdjustTester::prepareLayout(b);
    BundleAdjustTester::stage(b);
    run.net.ComputeApriori();
    // Sigmas for every point, so the variant with adjusted sigmas has its values.
    for (int p = 0; p < run.net.GetNumPoints(); p++) {
      ControlPoint *point = run.net.GetPoint(p);
      if (point->IsIgnored()) continue;
      // A copy, so the sigmas set on it reach the network only through SetAdjustedSurfacePoint()
      // at the end of the loop body.
      SurfacePoint s = point->GetAdjustedSurfacePoint();
      s.SetRadii(Distance(3396.19, Distance::Kilometers), Distance(3396.19, Distance::Kilometers),
                 Distance(3396.19, Distance::Kilometers));
      // Every point gets different values: 5, 7 and 9 m for p = 0, then 7, 9 and 8 m for p = 2.
      // Latitude and longitude sigmas grow with p while the radius sigma shrinks, so the extremes
      // fall on different points and a mixed-up minimum, maximum or point id shows.
      s.SetSphericalSigmasDistance(Distance(5.0 + p, Distance::Meters),
                                   Distance(7.0 + p, Distance::Meters),
                                   Distance(9.0 - 0.5 * p, Distance::Meters));
      point->SetAdjustedSurfacePoint(s);
    }
    // Has to follow the loop, because the RMS, minimum and maximum sigmas in the reports are to
    // describe the values just set.
    ASSERT_TRUE(b.ComputeBundleStatistics());

    std::string adjusted = "layout" + std::to_string(k);
    b.SetOutputFilePrefix(dir.file(adjusted));
    ASSERT_TRUE(b.Output());
    expectGeneratedReports(b, dir, adjusted, true);
    b.SetOutputFilePrefix(dir.file(adjusted + "plain"));
    ASSERT_TRUE(b.OutputNoErrorPropagation());
    ASSERT_TRUE(b.OutputImagesCSV());
    ASSERT_TRUE(b.OutputPointsCSV());
    ASSERT_TRUE(b.OutputResiduals());
    expectGeneratedReports(b, dir, adjusted + "plain", false);

    std::vector<int> images = csvShape(dir, dir.file(adjusted + "_bundleout_images.csv"));
    ASSERT_EQ((int) images.size(), 2 + layout.images);
    // For the first case, with 10 groups, this means 55 header cells and 54 cells in an image row.
    EXPECT_EQ(images[0], 4 + 5 * c.groups + 1);
    EXPECT_EQ(images[1], 4 + 5 * c.groups + 1);
    EXPECT_EQ(images[2], 4 + 5 * c.groups);
  }
}

// The least-squares methods: OLDSPARSE's final accuracies from its own
// covariance, "N/A" for every adjusted sigma of SVD and QRD, images and
// points alike, which keep no inverse.
TEST_F(BundleReportsPeer, LeastSquaresMethodsMatchTheGeneratedReports) {
  BundleBlockLayout layout;
  layout.noise = 0.3;
  BundleBlock block(dir, layout);
  // The block is shared by the three methods, but each gets its own Adjustment, and the method
  // name serves as the file prefix.
  for (std::string method : {"OLDSPARSE", "SVD", "QRD"}) {
    SCOPED_TRACE(method);
    Adjustment run(block, method);
    BundleAdjust &b = *run.bundle;
    b.SetErrorPropagation(true);
    b.SetGlobalCameraAnglesAprioriSigma(1.5);
    b.SetConvergenceThreshold(1e-10);
    b.SetOutputFilePrefix(dir.file(method));
    // Applied to this run's own network, and before run(), so that the solution starts from the
    // changed pointing.
    perturbPointing(run.net, layout.images, 2.0e-4);
    run.run(true);
    ASSERT_TRUE(b.Converged());
    expectGeneratedReports(b, dir, method, true);
    std::string text = readFile(dir.file(method + "_bundleout.txt"));
    std::string images = readFile(dir.file(method + "_bundleout_images.csv"));
    std::string points = readFile(dir.file(method + "_bundleout_points.csv"));
    // No report prints the value of a missing distance (the lowest double).
    for (std::string const *report : {&text, &images, &points}) {
      // In fixed notation the lowest double starts with these digits, so finding them anywhere
      // means a missing distance was printed as a number.
      EXPECT_EQ(report->find("1797693"), std::string::npos) << *report;
    }
    // The label is followed by a column 20 wide, 17 blanks and the three characters of N/A. The
    // line break shows that nothing follows it.
    std::string summary = " RMS Sigma Latitude(m)" + std::string(17, ' ') + "N/A\n";
    if (method == "OLDSPARSE") {
      // Excludes N/A at the end of a row only, where the adjusted sigma stands. An N/A in an
      // earlier cell of an image row does not fail here, whereas the points table may hold none at
      // all.
      EXPECT_EQ(images.find("N/A\n"), std::string::npos);
      EXPECT_EQ(text.find(summary), std::string::npos);
      EXPECT_EQ(points.find("N/A"), std::string::npos);
    }
    else {
      // The last cell of every image row is an unavailable adjusted sigma.
      EXPECT_NE(text.find(std::string(15, ' ') + "N/A\nDEC (  a)"), std::string::npos);
      EXPECT_NE(text.find(summary), std::string::npos) << text;
    }
    // Every point row of the table: three sigma cells, of "N/A" without an inverse.
    std::string cells = std::string(13, ' ') + "N/A," + std::string(13, ' ') + "N/A," +
                        std::string(13, ' ') + "N/A,";
    // The search moves on by one character, so overlapping matches count. A row with exactly three
    // such cells in succession counts once; a fourth would count again and push the total above
    // the number of rows.
    int unavailable = 0;
    for (std::size_t at = points.find(cells); at != std::string::npos;
         at = points.find(cells, at + 1)) {
      unavailable++;
    }
    std::vector<int> table = csvShape(dir, dir.file(method + "_bundleout_points.csv"));
    // Requires at least one point row below the three headers; otherwise the expected count would
    // be 0 and the comparison would show nothing.
    ASSERT_GT(table.size(), 3u);
    for (std::size_t r = 0; r < table.size(); r++) EXPECT_EQ(table[r], 17) << r;
    // A table of 12 rows, for instance, has 9 points and so needs 9 matches for SVD and QRD, but
    // none for OLDSPARSE.
    EXPECT_EQ(unavailable, method == "OLDSPARSE" ? 0 : (int) table.size() - 3) << points;
  }
}
