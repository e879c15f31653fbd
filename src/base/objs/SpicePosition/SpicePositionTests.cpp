// Tests of SpicePosition. Independent values: jplephem states of the test SPK
// files (test/naifkernels/spk_expected.py), and scipy, numpy and a struct
// reader of written tables run by SpicePositionPeer.py beside this file.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "NaifLayer.h"
#include "NaifToolkit.h"
#include "OrvaTestSupport.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
#include "SpicePosition.h"
#include "Table.h"
#include "TableField.h"
#include "TableRecord.h"
#include "iException.h"

using namespace Orva;
using Vec = std::vector<double>;

namespace {
  const iException::errType Programmer = iException::ProgrammerError;
  const iException::errType Io = iException::IoError;

  //! Runs the peer script on an input text and returns its output lines.
  std::vector<std::string> peer(std::string const &mode, std::string const &input) {
    // The lines are gathered into a vector before this function returns, so no caller depends on
    // the directory or on its two files. A second call gets its own directory, and runs of
    // different modes cannot read each other's output.
    OrvaTest::TempDir dir;
    std::string in = dir.file("in.txt"), out = dir.file("out.txt");
    OrvaTest::writeFile(in, input);
    // The command is one string split by the shell at blanks, so the mode and all paths must be
    // free of blanks and shell characters. The macro ORVA_SOURCE_DIR is joined to the neighbouring
    // literals at compile time and therefore has to be a string literal itself.
    std::string command = "/usr/bin/python3 " ORVA_SOURCE_DIR
                          "/src/base/objs/SpicePosition/SpicePositionPeer.py " + mode + " " +
                          in + " " + out;
    // An ASSERT macro needs a function returning void, so a failing script is recorded here and
    // the function goes on with whatever output exists. Without an output file the result is an
    // empty vector, which is why callers that index the lines check their count first.
    EXPECT_EQ(0, std::system(command.c_str())) << command;
    std::vector<std::string> lines;
    std::ifstream f(out);
    std::string line;
    while (std::getline(f, line)) lines.push_back(line);
    return lines;
  }

  // Words that stod rejects are dropped, so a leading label falls away: "record 1.5 2" gives {1.5,
  // 2}. stod takes a numeric prefix and also reads nan and inf, so a label must not begin like a
  // number. A value out of the range of a double is dropped too and shortens the result, so
  // callers should compare lengths.
  Vec numbers(std::string const &line) {
    std::istringstream s(line);
    Vec v;
    std::string word;
    while (s >> word) {
      try {
        v.push_back(std::stod(word));
      }
      catch (...) {
      }
    }
    return v;
  }

  // Seventeen significant digits identify every double, so a number passed on as text is read back
  // as the same value. Trailing zeros are not printed: 100.0 becomes "100".
  std::string text(double v) {
    std::ostringstream s;
    s.precision(17);
    s << v;
    return s.str();
  }

  // One cache point: a time, a position of three values, and a velocity that is either three
  // values or empty when it is not known.
  struct Point {
    double t;
    Vec p, v;
  };

  //! A cache table of the points, with velocities when the points carry them.
  Table cacheTable(std::vector<Point> const &points, std::string const &cacheType = "Linear") {
    // The first point decides for the whole table, so all points must agree on having velocities.
    // A mixed list would shift the time into a wrong column. An empty list gives the four-field
    // form without records.
    bool velocity = !points.empty() && !points[0].v.empty();
    std::vector<std::string> names = {"J2000X", "J2000Y", "J2000Z"};
    if (velocity) names.insert(names.end(), {"J2000XV", "J2000YV", "J2000ZV"});
    // The time is the last field in both forms. Tests therefore find it at index 3 without
    // velocities and at index 6 with them.
    names.push_back("ET");
    TableRecord record;
    for (std::string const &n : names) {
      TableField f(n, TableField::Double, 1);
      record += f;
    }
    Table table("InstrumentPosition", record);
    for (Point const &pt : points) {
      // The index runs on through position and velocity, so that it stands at the time field when
      // both loops end: 3 after an empty velocity, 6 after a full one.
      int k = 0;
      for (double x : pt.p) record[k++] = x;
      for (double x : pt.v) record[k++] = x;
      record[k] = pt.t;
      table += record;
    }
    // An empty type leaves the keyword out altogether, which is how the reading of a table without
    // CacheType is tested.
    if (!cacheType.empty()) table.Label().AddKeyword(PvlKeyword("CacheType", cacheType));
    return table;
  }

  //! Points of a function at the times; f gives position and velocity.
  std::vector<Point> sample(Vec const &times, std::function<Vec(double)> const &f,
                            bool velocity = true) {
    // The function must return at least three values, and six when velocities are wanted. With
    // velocity false the last three are ignored and the points carry an empty velocity, which
    // makes cacheTable choose its four-field form.
    std::vector<Point> points;
    for (double t : times) {
      Vec s = f(t);
      Point p{t, Vec(s.begin(), s.begin() + 3), Vec()};
      if (velocity) p.v.assign(s.begin() + 3, s.end());
      points.push_back(p);
    }
    return points;
  }

  // Both ends are included: 0 to 40 with n = 5 gives 0, 10, 20, 30, 40. For n = 1 the divisor n -
  // 1 would be zero, so that case returns the start alone.
  Vec evenly(double start, double end, int n) {
    Vec t;
    for (int i = 0; i < n; i++) t.push_back(n > 1 ? start + i * (end - start) / (n - 1) : start);
    return t;
  }

  //! A circular orbit of radius 3800 km and period 7060 s, with a drift along z.
  Vec orbit(double t) {
    // The last three values are the exact time derivatives of the first three. The Hermite tests
    // rely on this, because the splines use the velocities as slopes; a change to the position
    // formulas has to be carried over to them.
    double w = 2.0 * M_PI / 7060.0, r = 3800.0;
    return {r * std::cos(w * t), r * std::sin(w * t), 12.0 + 0.3 * t,
            -r * w * std::sin(w * t), r * w * std::cos(w * t), 0.3};
  }

  // Each axis is a straight line in time, followed by its constant slope. Many expected numbers
  // below come from it: at t = 100 the position is {1 + 200, -3 + 50, 7 - 100} = {201, 47, -93},
  // with velocity {2, 0.5, -1}.
  Vec linear(double t) {
    return {1.0 + 2.0 * t, -3.0 + 0.5 * t, 7.0 - t, 2.0, 0.5, -1.0};
  }

  // The data come from the table alone, so the tests built on this helper load no kernels and the
  // two body codes have no influence on their numbers.
  std::unique_ptr<SpicePosition> loaded(Table &table) {
    std::unique_ptr<SpicePosition> p(new SpicePosition(-999, 499));
    p->LoadCache(table);
    return p;
  }

  std::unique_ptr<SpicePosition> memcache(std::vector<Point> const &points) {
    // LoadCache takes a non-const reference, so the table needs a name here and cannot be passed
    // as a temporary.
    Table t = cacheTable(points);
    return loaded(t);
  }

  //! A polynomial source over the given cache range: coefficients per axis, s = (t - base) / scale.
  std::unique_ptr<SpicePosition> polynomial(Vec const &x, Vec const &y, Vec const &z,
                                            double base, double scale) {
    // The order of the three calls matters. The degree comes first because SetPolynomial rejects
    // coefficient lists of another length, and the base time comes before the coefficients because
    // an object without cache times cannot derive one. The degree is taken from x, {1, 2, 3}
    // giving 2, so y and z must be as long as x.
    std::unique_ptr<SpicePosition> p(new SpicePosition(-999, 499));
    p->SetPolynomialDegree((int) x.size() - 1);
    p->SetOverrideBaseTime(base, scale);
    p->SetPolynomial(x, y, z);
    return p;
  }

  //! The position and the velocity of a 6-vector state.
  Vec head(Vec const &state) {
    return Vec(state.begin(), state.begin() + 3);
  }
  Vec tail(Vec const &state) {
    return Vec(state.begin() + 3, state.end());
  }

  // Horner's scheme from the highest coefficient down: {1, 2, 3} at s = 2 goes 3, then 3 * 2 + 2 =
  // 8, then 8 * 2 + 1 = 17. The index is tested before it is decremented, which keeps the unsigned
  // loop from wrapping below zero; an empty list gives 0.
  double poly(Vec const &c, double s) {
    double v = 0.0;
    for (std::size_t i = c.size(); i-- > 0;) v = v * s + c[i];
    return v;
  }

  // A wrong length ends only this helper, not the test that called it, and protects the loop from
  // reading past the shorter vector. A tolerance of 0.0 demands equal values.
  void expectNear(Vec const &a, Vec const &b, double tol, std::string const &what = "") {
    ASSERT_EQ(a.size(), b.size()) << what;
    for (std::size_t i = 0; i < a.size(); i++) EXPECT_NEAR(a[i], b[i], tol) << what << " " << i;
  }

  std::string spk(std::string const &name) {
    return OrvaTest::testTree() + "/data/kernels/spk/" + name;
  }

  class SpicePositionTest : public ::testing::Test {
    protected:
      // The error status and the loaded kernels belong to the whole process, so each test starts
      // by clearing both. The error is reset first, because toolkit routines can return at once
      // while an error is still signalled, and the kernels would then stay loaded.
      void SetUp() override {
        reset_c();
        kclear_c();
      }
      void TearDown() override {
        // Back to the kernel frames the layer starts with, for the tests after this one.
        NaifLayer::setFrameTransformer(NaifLayer::newKernelFrames());
        reset_c();
        kclear_c();
        iException::Clear();
      }
  };
}

// ---------------------------------------------------------------------------
// The NAIF source

TEST_F(SpicePositionTest, SpiceSourceAgreesWithJplephemWithBiasAndCorrections) {
  furnsh_c(spk("orvatest_main.bsp").c_str());
  ASSERT_FALSE(failed_c());
  // A used line holds the word state, the kernel file, target, observer, correction, time and six
  // state values. Lines of another kind, or made with other files, are passed over, since only
  // this one kernel is loaded.
  std::ifstream in(ORVA_BINARY_DIR "/naifkernels/spk_expected.txt");
  std::string line;
  int checked = 0;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    std::string kind, files, correction;
    int target, observer;
    double et, state[6];
    s >> kind >> files;
    if (kind != "state" || files != "orvatest_main.bsp") continue;
    s >> target >> observer >> correction >> et;
    for (double &x : state) s >> x;
    for (double bias : {0.0, 25.5}) {
      SCOPED_TRACE(line + " bias " + text(bias));
      SpicePosition position(target, observer);
      position.SetAberrationCorrection(correction);
      position.SetTimeBias(bias);
      // The bias is added to the time of the kernel read, so it is taken off here and both biases
      // must reach the same state. For et = 1000 and bias 25.5 the object is set to 974.5 and
      // reads at 1000.
      Vec p = position.SetEphemerisTime(et - bias);
      expectNear(p, Vec(state, state + 3), 1e-6);
      expectNear(position.Velocity(), Vec(state + 3, state + 6), 1e-9);
      checked++;
    }
  }
  // A missing or empty file would let the loop end without a single comparison and the test would
  // pass. Each line counts twice, once per bias, so at least 26 state lines must have been
  // compared.
  EXPECT_GT(checked, 50);
}

TEST_F(SpicePositionTest, RepeatedTimeComputesOnceAndNewSettingsWaitForANewTime) {
  furnsh_c(spk("orvatest_main.bsp").c_str());
  SpicePosition position(10, 499);
  // The result is copied, not bound as a reference, because the object overwrites its own
  // coordinate at the next new time and the comparisons below need the old value.
  Vec corrected = position.SetEphemerisTime(30000.0);
  position.SetAberrationCorrection("NONE");
  position.SetTimeBias(100.0);
  EXPECT_EQ(corrected, position.SetEphemerisTime(30000.0));
  // A different time reads with the new settings; back at 30000 so does the first time.
  position.SetEphemerisTime(29900.0);
  // With the bias of 100 s the kernels are read at 30100, so the result must equal exactly what
  // the unbiased reference object gives at 30100.
  Vec plain = position.SetEphemerisTime(30000.0);
  SpicePosition reference(10, 499);
  reference.SetAberrationCorrection("NONE");
  EXPECT_EQ(reference.SetEphemerisTime(30100.0), plain);
  // Shows that the changed settings move x by more than 1 km here. Without such a difference the
  // equality at the repeated time would hold even if the settings had taken effect at once.
  EXPECT_GT(std::fabs(plain[0] - corrected[0]), 1.0);

  // The lowest double is the "no time" marker: a first time set to it computes nothing.
  SpicePosition fresh(10, 499);
  EXPECT_EQ(Vec(3, 0.0), fresh.SetEphemerisTime(std::numeric_limits<double>::lowest()));
  OrvaTest::expectError([&] { fresh.Velocity(); }, Programmer, "No velocity vector available");
}

// The text is neither trimmed nor changed in case: "lt+s" and "LT+S " with a trailing blank fail
// just as an unknown name and an empty one do.
TEST_F(SpicePositionTest, AberrationCorrectionsAreComparedExactly) {
  SpicePosition position(-999, 499);
  for (std::string ok : {"NONE", "LT", "LT+S"}) EXPECT_NO_THROW(position.SetAberrationCorrection(ok));
  for (std::string bad : {"lt+s", "CN+S", "", "LT+S "}) {
    OrvaTest::expectError([&] { position.SetAberrationCorrection(bad); }, Programmer,
                          "Invalid abberation correction [" + bad + "]");
  }
}

namespace {
  //! Frame 1400001 as a rotation without a state transformation.
  struct RotationOnly : NaifLayer::FrameTransformer {
    bool frameCode(std::string const &, int &) override { return false; }
    // Returning false with rotationOnly set says that the rotation is usable but the state
    // transformation is not. Position reads in the frame then succeed while state reads fail,
    // which is the situation the fallback is for. For other frames the method returns before it
    // touches its outputs.
    bool toJ2000(int frame, double, double xform[6][6], bool &rotationOnly) override {
      if (frame != 1400001) return false;
      for (int i = 0; i < 6; i++) {
        for (int j = 0; j < 6; j++) xform[i][j] = (i == j) ? 1.0 : 0.0;
      }
      rotationOnly = true;
      return false;
    }
  };
}

TEST_F(SpicePositionTest, FailedStateReadFallsBackOnThePosition) {
  furnsh_c(spk("orvatest_oddframe.bsp").c_str());
  furnsh_c(spk("orvatest_main.bsp").c_str());
  NaifLayer::setFrameTransformer(new RotationOnly);
  double expected[3], lt;
  // The expected value is the toolkit's own position-only read with the same arguments. It is
  // compared with tolerance 0.0 below, since the fallback must give this very result.
  spkezp_c(-998, 5000.0, "J2000", "NONE", 499, expected, &lt);
  ASSERT_FALSE(failed_c());

  SpicePosition position(-998, 499);
  position.SetAberrationCorrection("NONE");
  expectNear(position.SetEphemerisTime(5000.0), Vec(expected, expected + 3), 0.0);
  // The failed state read leaves an error signalled in the toolkit. The fallback has to reset it,
  // or later toolkit calls would be affected by an error that was already dealt with.
  EXPECT_FALSE(failed_c());
  OrvaTest::expectError([&] { position.Velocity(); }, Programmer, "No velocity vector available");
  // A cache over the fallback holds positions only.
  position.LoadCache(4000.0, 6000.0, 3);
  Table table = position.Cache("InstrumentPosition");
  // Four fields are x, y, z and ET. Velocity columns would have raised the count to seven.
  EXPECT_EQ(4, table.FieldCount());

  // When the position read fails too, its error is raised by the time setting.
  SpicePosition outside(-999, 499);
  std::string errors = OrvaTest::errorsOf([&] { outside.SetEphemerisTime(90000.0); });
  EXPECT_NE(std::string::npos, errors.find("SPICE ERROR")) << errors;
  // The error has moved into the exception, and the toolkit's status must be clear again even
  // though the time setting failed.
  EXPECT_FALSE(failed_c());
}

namespace {
  //! Frame 1400001 with a state transformation from 5000 s on, a rotation alone before.
  struct RatesFromLater : NaifLayer::FrameTransformer {
    bool frameCode(std::string const &, int &) override { return false; }
    bool toJ2000(int frame, double et, double xform[6][6], bool &rotationOnly) override {
      if (frame != 1400001) return false;
      for (int i = 0; i < 6; i++) {
        for (int j = 0; j < 6; j++) xform[i][j] = (i == j) ? 1.0 : 0.0;
      }
      // The comparison is strict, so 5000 itself already has the state transformation. Of the
      // cache times 4000, 5000 and 6000 in the test below, only the first has to do without a
      // velocity.
      rotationOnly = et < 5000.0;
      return !rotationOnly;
    }
  };
}

TEST_F(SpicePositionTest, VelocitiesOfPartOfTheCacheAreNotWritten) {
  furnsh_c(spk("orvatest_oddframe.bsp").c_str());
  furnsh_c(spk("orvatest_main.bsp").c_str());
  NaifLayer::setFrameTransformer(new RatesFromLater);
  SpicePosition position(-998, 499);
  position.SetAberrationCorrection("NONE");
  // The first point comes through the fallback, the later two with velocities.
  position.LoadCache(4000.0, 6000.0, 3);
  // The object knows a velocity at its current time after loading, yet the cache has velocities
  // for two of its three points. They cannot be paired with the points by index, so the table must
  // go by the cache and leave the velocity columns out.
  EXPECT_NO_THROW(position.Velocity());
  Table table = position.Cache("InstrumentPosition");
  EXPECT_EQ(4, table.FieldCount());
  ASSERT_EQ(3, table.RecordCount());
  SpicePosition reference(-998, 499);
  reference.SetAberrationCorrection("NONE");
  for (int r = 0; r < 3; r++) {
    double t = 4000.0 + 1000.0 * r;
    EXPECT_EQ(t, (double) table[r][3]);
    // The reference object reads each time without a cache, and the stored positions must equal
    // its results exactly, for the fallback point as well as for the two full reads.
    Vec expected = reference.SetEphemerisTime(t);
    for (int k = 0; k < 3; k++) EXPECT_EQ(expected[k], (double) table[r][k]) << r;
  }
}

// ---------------------------------------------------------------------------
// Memory cache

TEST_F(SpicePositionTest, MemcacheInterpolatesAndExtrapolatesLinearly) {
  std::vector<Point> points = {{0.0, {1, 2, 3}, {0.1, 0.2, 0.3}}, {10.0, {5, -2, 4}, {0.5, 0, 1}}};
  auto p = memcache(points);
  EXPECT_EQ(SpicePosition::Memcache, p->GetSource());
  EXPECT_TRUE(p->IsCached());
  struct Case {
    double t;
    Vec position, velocity;
  };
  // The values follow from the fraction f = t / 10 between the two points, which may leave the
  // range 0 to 1. At t = 15, f = 1.5 and x = 1 + 4 * 1.5 = 7; at t = -5, f = -0.5 and x = 1 - 2 =
  // -1. The velocities are interpolated with the same fraction. The times are out of order, so a
  // result cannot lean on the previous time.
  std::vector<Case> cases = {
    {15.0, {7, -4, 4.5}, {0.7, -0.1, 1.35}},
    {-5.0, {-1, 4, 2.5}, {-0.1, 0.3, -0.05}},
    {0.0, {1, 2, 3}, {0.1, 0.2, 0.3}},
    {10.0, {5, -2, 4}, {0.5, 0, 1}},
    {2.5, {2, 1, 3.25}, {0.2, 0.15, 0.475}},
  };
  for (Case const &c : cases) {
    expectNear(p->SetEphemerisTime(c.t), c.position, 1e-12, "t " + text(c.t));
    expectNear(p->Velocity(), c.velocity, 1e-12, "t " + text(c.t));
  }

  // One point answers every time; two equal times take the first point.
  auto one = memcache({points[0]});
  for (double t : {-100.0, 0.0, 1e6}) {
    EXPECT_EQ(points[0].p, one->SetEphemerisTime(t));
    EXPECT_EQ(points[0].v, one->Velocity());
  }
  // Two equal times span an interval of length zero, where the fraction would be a division by
  // zero. The first point has to answer before, at and after that time.
  auto same = memcache({{5.0, {1, 1, 1}, {}}, {5.0, {2, 2, 2}, {}}});
  for (double t : {4.0, 5.0, 6.0}) EXPECT_EQ(Vec({1, 1, 1}), same->SetEphemerisTime(t));
  // The doubled time now has a later neighbour. Before it the zero-length interval gives the first
  // point; at 5 the interval from 5 to 6 applies and starts with the second point; at 5.5 the
  // result is the middle of 2 and 3.
  auto inner = memcache({{5.0, {1, 1, 1}, {}}, {5.0, {2, 2, 2}, {}}, {6.0, {3, 3, 3}, {}}});
  EXPECT_EQ(Vec({1, 1, 1}), inner->SetEphemerisTime(4.0));
  EXPECT_EQ(Vec({2, 2, 2}), inner->SetEphemerisTime(5.0));
  EXPECT_EQ(Vec({2.5, 2.5, 2.5}), inner->SetEphemerisTime(5.5));

  // Without points a time is an error, not a read past the cache.
  p->ClearCache();
  // Clearing removes the points but leaves the source a memory cache. The object does not fall
  // back on the kernels by itself, so the next new time has nothing to interpolate.
  EXPECT_FALSE(p->IsCached());
  EXPECT_EQ(SpicePosition::Memcache, p->GetSource());
  OrvaTest::expectError([&] { p->SetEphemerisTime(3.0); }, Programmer,
                        "The SpicePosition cache holds no positions");
}

TEST_F(SpicePositionTest, LoadCacheTimesAndErrors) {
  // A polynomial x = 1 + 2t that needs neither kernels nor a cache. LoadCache samples the source
  // in force, so the expected positions can be worked out by hand.
  auto source = [] { return polynomial({1, 2}, {0, 1}, {5, 0}, 0.0, 1.0); };
  struct Case {
    double start, end;
    int size;
    Vec times;
  };
  // The points are spread evenly over the closed range: 0 to 10 in three points has the step 10 /
  // 2 = 5. For a range of length zero, one point or several equal ones are allowed.
  for (Case c : std::vector<Case>{{0, 10, 3, {0, 5, 10}}, {100, 100, 1, {100}},
                                  {100, 100, 2, {100, 100}}}) {
    auto p = source();
    p->LoadCache(c.start, c.end, c.size);
    EXPECT_EQ(SpicePosition::Memcache, p->GetSource());
    Table t = p->Cache("T");
    ASSERT_EQ((int) c.times.size(), t.RecordCount());
    for (int i = 0; i < t.RecordCount(); i++) {
      // The polynomial object has no cached velocities, so the table has four fields and the time
      // is at index 3.
      EXPECT_EQ(c.times[i], double(t[i][3]));
      EXPECT_EQ(1.0 + 2.0 * c.times[i], double(t[i][0]));
    }
  }

  struct Bad {
    double start, end;
    int size;
    std::string message;
  };
  for (Bad b : std::vector<Bad>{
         {10, 0, 3, "Argument startTime must be less than or equal to endTime"},
         {0, 10, 1, "Cache size must be more than 1 if startTime endTime differ"},
         {0, 10, 0, "Argument cacheSize must be greater than zero"},
         {5, 5, -1, "Argument cacheSize must be greater than zero"}}) {
    auto p = source();
    OrvaTest::expectError([&] { p->LoadCache(b.start, b.end, b.size); }, Programmer, b.message);
    // The arguments are checked before anything is replaced, so a refused load leaves the
    // polynomial in force and the cache empty.
    EXPECT_EQ(SpicePosition::PolyFunction, p->GetSource());
    EXPECT_FALSE(p->IsCached());
  }
  auto p = source();
  // One cached point is enough to refuse another load. A caller who wants to replace a cache has
  // to clear it or reload it.
  p->LoadCache(0.0);
  OrvaTest::expectError([&] { p->LoadCache(0, 10, 3); }, Programmer,
                        "A SpicePosition cache has already been created");
}

TEST_F(SpicePositionTest, CenterCoordinateAndExtrapolation) {
  auto p = memcache(sample({0, 10, 20}, linear));
  p->SetEphemerisTime(3.0);
  // The current state is moved along a straight line: from t = 3 with x = 7 and speed 2, ten
  // seconds give 7 + 20 = 27. The method is const, so the object itself must still be at 3
  // afterwards.
  Vec moved = p->Extrapolate(13.0);
  expectNear(moved, Vec({27, 3.5, -6}), 1e-12);
  expectNear(p->Coordinate(), Vec({7, -1.5, 4}), 1e-12);

  // Full cache range 0 to 20 from the table's keywords.
  Table t = cacheTable(sample({0, 10, 20}, linear));
  // Only the end is given. The missing start counts as 0, so the full range is 0 to 20 and its
  // centre 10, where linear gives {21, 2, -3}.
  t.Label().AddKeyword(PvlKeyword("SpkTableEndTime", "20"));
  auto q = loaded(t);
  expectNear(q->GetCenterCoordinate(), Vec({21, 2, -3}), 1e-12);
  // The object stays at the centre: setting it again is the same point.
  Vec moved2 = q->Extrapolate(11.0);
  expectNear(moved2, Vec({23, 2.5, -4}), 1e-12);

  // Without a velocity there is nothing to move along, and the current position is returned
  // unchanged for any time.
  auto still = memcache(sample({0, 10}, linear, false));
  still->SetEphemerisTime(4.0);
  EXPECT_EQ(still->Coordinate(), still->Extrapolate(100.0));
}

// ---------------------------------------------------------------------------
// Hermite cache

TEST_F(SpicePositionTest, HermiteReductionKeepsTheExpectedIndices) {
  // The start list is the first, the middle and the last index, with the middle rounded down: four
  // points have last = 3 and 3 / 2 = 1, hence {0, 1, 3}. A cubic with matching slopes reproduces a
  // straight line, so no further index has to be inserted.
  struct Case {
    int points;
    double tolerance;
    std::vector<int> kept;
  };
  for (Case c : std::vector<Case>{{9, 1e-6, {0, 4, 8}}, {4, 1e-6, {0, 1, 3}}, {3, 1e-6, {0, 1, 2}}}) {
    auto p = memcache(sample(evenly(0, 80, c.points), linear));
    int last = c.points - 1;
    EXPECT_EQ(c.kept, p->HermiteIndices(c.tolerance, {0, last / 2, last}));
    p->Memcache2HermiteCache(c.tolerance);
    EXPECT_EQ(SpicePosition::HermiteCache, p->GetSource());
    Table t = p->Cache("T");
    ASSERT_EQ((int) c.kept.size(), t.RecordCount());
    for (int i = 0; i < t.RecordCount(); i++) {
      // A kept index i stands for the time 80 * i / last, so four points keep 0, 80 / 3 and 80.
      // The table carries velocities, which puts the time at index 6.
      EXPECT_EQ(80.0 * c.kept[i] / last, double(t[i][6]));
    }
    // The reduction sets the base time to the middle of the range and the scale to 1, not to half
    // the range as a polynomial fit on a memory cache does.
    EXPECT_EQ(40.0, p->GetBaseTime());
    EXPECT_EQ(1.0, p->GetTimeScale());
    // Every point of the line is reproduced, inside and beyond the kept range.
    for (double time : {-20.0, 0.0, 13.0, 55.5, 80.0, 100.0}) {
      expectNear(p->SetEphemerisTime(time), head(linear(time)),
                 1e-9, text(time));
      expectNear(p->Velocity(), tail(linear(time)), 1e-9);
    }
    // A second reduction changes nothing.
    p->Memcache2HermiteCache(1e-9);
    // An object that is already reduced accepts the call and does nothing, even with a smaller
    // tolerance, whereas kernel and polynomial sources are refused with an error.
    EXPECT_EQ((int) c.kept.size(), p->Cache("T").RecordCount());
  }

  // A tolerance larger than every difference keeps the first start list.
  auto wide = memcache(sample(evenly(0, 7060, 21), orbit));
  EXPECT_EQ(std::vector<int>({0, 10, 20}), wide->HermiteIndices(1e9, {0, 10, 20}));
  // A tight one splits every interval at its middle until the orbit is within it.
  std::vector<int> tight = wide->HermiteIndices(1e-3, {0, 10, 20});
  EXPECT_GT(tight.size(), 3u);
  // The indices pick points in time order and the splines need ascending times, so an index
  // inserted at a middle must land between its neighbours and not at the end of the list.
  EXPECT_TRUE(std::is_sorted(tight.begin(), tight.end()));
}

TEST_F(SpicePositionTest, HermiteCacheAgreesWithScipyAndReproducesKeptPoints) {
  Vec times = evenly(1000.0, 1000.0 + 7060.0, 61);
  std::vector<Point> points = sample(times, orbit);
  auto p = memcache(points);
  p->Memcache2HermiteCache(1.0);
  Table kept = p->Cache("InstrumentPosition");
  // The bounds make sure that the reduction really dropped points, yet had to insert more than the
  // three of its start list. Otherwise the comparisons below would say little about it.
  ASSERT_LT(kept.RecordCount(), 61);
  ASSERT_GT(kept.RecordCount(), 5);
  double base = p->GetBaseTime();
  EXPECT_EQ(1000.0 + 3530.0, base);

  std::ostringstream input;
  input.precision(17);
  for (int i = 0; i < kept.RecordCount(); i++) {
    // The splines work on the time relative to the base, with scale 1. The script gets the same
    // shifted times, so that both sides compute on numbers of the same size and the slopes stay in
    // km/s.
    input << "point " << double(kept[i][6]) - base;
    for (int k = 0; k < 6; k++) input << " " << double(kept[i][k]);
    input << "\n";
  }
  Vec queries;
  // The queries run from 400 to just below 8700 while the points cover 1000 to 8060. The
  // comparison therefore includes the continuation of the end cubics on both sides, not just the
  // inside.
  for (double t = 400.0; t < 8700.0; t += 97.3) queries.push_back(t);
  for (double t : queries) input << "query " << text(t - base) << "\n";
  std::vector<std::string> expected = peer("hermite", input.str());
  ASSERT_EQ(queries.size(), expected.size());
  for (std::size_t i = 0; i < queries.size(); i++) {
    Vec e = numbers(expected[i]);
    expectNear(p->SetEphemerisTime(queries[i]), Vec(e.begin(), e.begin() + 3), 1e-7,
               text(queries[i]));
    expectNear(p->Velocity(), Vec(e.begin() + 3, e.end()), 1e-10, text(queries[i]));
  }
  // Within the tolerance of the dropped points, and exact at the kept ones.
  for (Point const &pt : points) {
    expectNear(p->SetEphemerisTime(pt.t), pt.p, 1.0, text(pt.t));
  }
  for (int i = 0; i < kept.RecordCount(); i++) {
    p->SetEphemerisTime(double(kept[i][6]));
    for (int k = 0; k < 3; k++) {
      EXPECT_EQ(double(kept[i][k]), p->Coordinate()[k]);
      EXPECT_EQ(double(kept[i][k + 3]), p->Velocity()[k]);
    }
  }
}

TEST_F(SpicePositionTest, HermiteReductionErrorsChangeNothing) {
  // Sources other than a memory cache.
  SpicePosition spice(-999, 499);
  auto poly = polynomial({1, 2}, {0, 1}, {5, 0}, 0.0, 1.0);
  // Neither object can be reduced, and the refusal must come before any data are read: the first
  // has no kernels to read from, and both must keep their source.
  for (SpicePosition *p : {&spice, poly.get()}) {
    SpicePosition::Source before = p->GetSource();
    OrvaTest::expectError([&] { p->Memcache2HermiteCache(1.0); }, Programmer,
                          "Source type is not Memcache, cannot convert.");
    EXPECT_EQ(before, p->GetSource());
  }

  // No velocities: an I/O error, and the cache stays a memory cache.
  auto still = memcache(sample(evenly(0, 80, 9), linear, false));
  OrvaTest::expectError([&] { still->Memcache2HermiteCache(1.0); }, Io, "No velcities available.");
  EXPECT_EQ(SpicePosition::Memcache, still->GetSource());
  EXPECT_EQ(9, still->Cache("T").RecordCount());

  // Tolerances that would split for ever and caches too small for a spline.
  struct Case {
    int points;
    double tolerance;
    std::string message;
  };
  std::string small = "A Hermite cache reduction needs at least three cache points, the cache has [";
  // The tolerance has to be tested as "greater than zero". NaN compares false with everything, so
  // a test for "less than or equal to zero" would let it through.
  for (Case c : std::vector<Case>{
         {9, 0.0, "Tolerance [0.0] of the Hermite cache reduction must be greater than zero"},
         {9, -1.0, "Tolerance [-1.0] of the Hermite cache reduction must be greater than zero"},
         {9, std::nan(""), "Tolerance [nan] of the Hermite cache reduction must be greater than zero"},
         {1, 1.0, small + "1]"},
         {2, 1.0, small + "2]"}}) {
    SCOPED_TRACE(c.message);
    auto p = memcache(sample(evenly(10, 50, c.points), linear));
    double base = p->GetBaseTime();
    OrvaTest::expectError([&] { p->Memcache2HermiteCache(c.tolerance); }, Programmer, c.message);
    // For one point the list becomes {0, 0, 0} and for two {0, 0, 1}, neither strictly ascending.
    // The message about the cache size is still expected, so that check has to come before the one
    // on the indices.
    int last = c.points - 1;
    OrvaTest::expectError([&] { p->HermiteIndices(c.tolerance, {0, last / 2, last}); },
                          Programmer, c.message);
    EXPECT_EQ(SpicePosition::Memcache, p->GetSource());
    EXPECT_EQ(c.points, p->Cache("T").RecordCount());
    // The reduction also sets the base time. An unchanged value shows that the arguments were
    // checked before that step.
    EXPECT_EQ(base, p->GetBaseTime());
  }
  // Five points allow the indices 0 to 4. The repeated 2 breaks the strict ascent, and 5 is the
  // first index beyond the cache.
  auto p = memcache(sample(evenly(10, 50, 5), linear));
  OrvaTest::expectError([&] { p->HermiteIndices(1.0, {0, 2, 2, 4}); }, Programmer,
                        "Hermite cache indices must ascend strictly within the cache of [5] points");
  OrvaTest::expectError([&] { p->HermiteIndices(1.0, {0, 5}); }, Programmer,
                        "Hermite cache indices must ascend strictly within the cache of [5] points");
}

TEST_F(SpicePositionTest, LoadHermiteCacheFromAQuadratic) {
  struct Case {
    Vec x, y, z;
    Vec times;
  };
  // Base time 150, scale 1, range 100 to 200. Extrema at s = -c1 / (2 c2).
  std::vector<Case> cases = {
    {{1, 200, 1}, {2, -300, 1}, {3, 500, -1}, {100, 150, 200}},       // all outside
    {{1, 20, 1}, {2, -300, 1}, {3, 0, 0}, {100, 140, 200}},           // x inside, z flat
    {{1, 20, 1}, {2, -20, 1}, {3, 0, 2}, {100, 140, 150, 160, 200}},  // all inside
    {{0, 1, 0}, {0, 2, 0}, {0, 3, 0}, {100, 150, 200}},               // no extremum at all
  };
  // The written times are the two ends plus each extremum inside the range. For x = {1, 20, 1} it
  // lies at s = -20 / 2 = -10, so t = 140; for x = {1, 200, 1} at s = -100, so t = 50, which is
  // outside. When no axis gives an inner time the middle, 150, is used, so that the splines get
  // their three points. A zero quadratic coefficient has no extremum and must not be divided by.
  for (Case const &c : cases) {
    Table range = cacheTable(sample({100, 200}, linear));
    range.Label().AddKeyword(PvlKeyword("SpkTableStartTime", "100"));
    range.Label().AddKeyword(PvlKeyword("SpkTableEndTime", "200"));
    // The original size, not the two points in the table, decides the degree allowed for a
    // polynomial. A size of 2 would hold it at 1 and the three coefficients per axis would be
    // refused.
    range.Label().AddKeyword(PvlKeyword("SpkTableOriginalSize", "11"));
    auto p = loaded(range);
    p->SetPolynomialDegree(2);
    p->SetOverrideBaseTime(150.0, 1.0);
    p->SetPolynomial(c.x, c.y, c.z);
    p->SetEphemerisTime(123.0);
    Table t = p->LoadHermiteCache("InstrumentPosition");
    EXPECT_EQ(SpicePosition::HermiteCache, p->GetSource());
    EXPECT_EQ("HermiteSpline", std::string(t.Label()["CacheType"][0]));
    ASSERT_EQ(7, t.FieldCount());
    ASSERT_EQ((int) c.times.size(), t.RecordCount());
    for (int i = 0; i < t.RecordCount(); i++) {
      double s = c.times[i] - 150.0;
      EXPECT_EQ(c.times[i], double(t[i][6]));
      EXPECT_NEAR(poly(c.x, s), double(t[i][0]), 1e-9);
      // The velocity is the derivative c1 + 2 * c2 * s. The scale is 1, so no factor is needed to
      // get from s to seconds.
      EXPECT_NEAR(c.z[1] + 2 * c.z[2] * s, double(t[i][5]), 1e-12);
    }
    // The cubic through the points reproduces the quadratic.
    for (double time : {100.0, 123.0, 141.0, 199.0}) {
      double s = time - 150.0;
      expectNear(p->SetEphemerisTime(time), {poly(c.x, s), poly(c.y, s), poly(c.z, s)}, 1e-8);
    }
  }

  // A one-point cache gives exactly its table; a source without a polynomial fails.
  Table onePoint = cacheTable(sample({100}, linear));
  // A full cache of size 1 makes the fit a constant, which has no extrema and no range to place
  // points in. The call then returns an ordinary one-point linear table and leaves the object a
  // memory cache.
  onePoint.Label().AddKeyword(PvlKeyword("SpkTableOriginalSize", "1"));
  auto p = loaded(onePoint);
  p->SetPolynomial();
  Table viaHermite = p->LoadHermiteCache("T");
  EXPECT_EQ(SpicePosition::Memcache, p->GetSource());
  EXPECT_EQ("Linear", std::string(viaHermite.Label()["CacheType"][0]));
  ASSERT_EQ(1, viaHermite.RecordCount());
  EXPECT_EQ(201.0, double(viaHermite[0][0]));

}

// ---------------------------------------------------------------------------
// Polynomials and partials

TEST_F(SpicePositionTest, BaseTimeRules) {
  // The base time is the middle between the first and the last time, 150, not the mean of the
  // three times, which would be about 141.7. The scale is half the range, so the cached times map
  // to s = -1 to 1.
  auto range = memcache(sample({100, 125, 200}, linear));
  range->ComputeBaseTime();
  EXPECT_EQ(150.0, range->GetBaseTime());
  EXPECT_EQ(50.0, range->GetTimeScale());

  Table hermite = cacheTable(sample({100, 125, 200}, linear), "HermiteSpline");
  auto given = loaded(hermite);
  given->ComputeBaseTime();
  EXPECT_EQ(150.0, given->GetBaseTime());
  EXPECT_EQ(1.0, given->GetTimeScale());

  // Half the range is zero for a single point, and s is a division by the scale, so the scale
  // becomes 1.
  auto single = memcache(sample({100}, linear));
  single->ComputeBaseTime();
  EXPECT_EQ(100.0, single->GetBaseTime());
  EXPECT_EQ(1.0, single->GetTimeScale());

  range->SetOverrideBaseTime(120.0, 10.0);
  range->ComputeBaseTime();
  EXPECT_EQ(120.0, range->GetBaseTime());
  EXPECT_EQ(10.0, range->GetTimeScale());

  // Without cache times only given values can be used.
  for (SpicePosition *p : {range.get(), given.get()}) p->ClearCache();
  OrvaTest::expectError([&] { given->ComputeBaseTime(); }, Programmer,
                        "The base time of the SpicePosition polynomial needs cache times");
  SpicePosition fresh(-999, 499);
  // Three coefficients per axis fit the default degree 2, so the lists themselves are accepted.
  // The failure comes from the missing cache times, and the source must still be the kernels
  // afterwards.
  OrvaTest::expectError([&] { fresh.SetPolynomial({1, 2, 3}, {1, 2, 3}, {1, 2, 3}); }, Programmer,
                        "The base time of the SpicePosition polynomial needs cache times");
  EXPECT_EQ(SpicePosition::Spice, fresh.GetSource());
  // Given values need no cache: they are kept.
  EXPECT_NO_THROW(range->ComputeBaseTime());
  EXPECT_EQ(120.0, range->GetBaseTime());
  EXPECT_EQ(10.0, range->GetTimeScale());
}

TEST_F(SpicePositionTest, OverrideBaseTimeDefinesTheVariable) {
  auto p = polynomial({1, 2, 3}, {0, 1, 0}, {4, 0, -1}, 120.0, 10.0);
  EXPECT_EQ(SpicePosition::PolyFunction, p->GetSource());
  for (double t : {100.0, 120.0, 145.0}) {
    // At t = 145, s = 2.5 and the position is {1 + 5 + 18.75, 2.5, 4 - 6.25} = {24.75, 2.5,
    // -2.25}.
    double s = (t - 120.0) / 10.0;
    expectNear(p->SetEphemerisTime(t), {1 + 2 * s + 3 * s * s, s, 4 - s * s}, 1e-12);
  }
  Vec x, y, z;
  p->GetPolynomial(x, y, z);
  EXPECT_EQ(Vec({1, 2, 3}), x);
  EXPECT_EQ(Vec({4, 0, -1}), z);

  // Wrong lengths fail and leave coefficients and source alone.
  std::string errors = OrvaTest::errorsOf([&] { p->SetPolynomial({1, 2}, {1, 2}, {1, 2}); });
  EXPECT_NE(std::string::npos, errors.find("PROGRAMMER ERROR")) << errors;
  p->GetPolynomial(x, y, z);
  EXPECT_EQ(Vec({1, 2, 3}), x);
  EXPECT_EQ(SpicePosition::PolyFunction, p->GetSource());
}

TEST_F(SpicePositionTest, FitsAgreeWithNumpyPolyfit) {
  std::vector<Point> points = sample(evenly(-300.0, 900.0, 9), orbit, false);
  for (int degree : {2, 3, 5}) {
    auto p = memcache(points);
    p->SetPolynomialDegree(degree);
    p->SetPolynomial();
    EXPECT_EQ(300.0, p->GetBaseTime());
    EXPECT_EQ(600.0, p->GetTimeScale());
    std::ostringstream input;
    input.precision(17);
    input << "degree " << degree << "\n";
    for (Point const &pt : points) {
      // The script fits in the scaled time too: -300 to 900 gives base 300 and scale 600, so s
      // runs from -1 to 1. Coefficients depend on this variable, and a fit in seconds would give
      // different numbers for the same curve.
      input << "point " << (pt.t - 300.0) / 600.0 << " " << pt.p[0] << " " << pt.p[1] << " "
            << pt.p[2] << "\n";
    }
    std::vector<std::string> expected = peer("polyfit", input.str());
    ASSERT_EQ(3u, expected.size());
    Vec c[3];
    p->GetPolynomial(c[0], c[1], c[2]);
    for (int k = 0; k < 3; k++) expectNear(c[k], numbers(expected[k]), 1e-6, "degree " + text(degree));
  }

  // Exactly quadratic positions come back at every cache time.
  auto quad = [](double t) { return Vec{3 + t + 0.01 * t * t, -t, 0.5 * t * t, 0, 0, 0}; };
  // The default degree 2 is fitted to five points of an exact quadratic. The least-squares fit
  // then has no residual, and the points come back up to rounding.
  auto q = memcache(sample({10, 20, 30, 40, 50}, quad, false));
  q->SetPolynomial();
  for (double t : {10.0, 20.0, 30.0, 40.0, 50.0}) {
    expectNear(q->SetEphemerisTime(t), head(quad(t)), 1e-9);
  }
  // Fitting again on a polynomial source changes nothing.
  Vec before[3], after[3];
  q->GetPolynomial(before[0], before[1], before[2]);
  // The source is already a polynomial, so the coefficients are kept. A new fit needs the cache to
  // be the source again.
  q->SetPolynomial();
  q->GetPolynomial(after[0], after[1], after[2]);
  EXPECT_EQ(before[0], after[0]);
}

TEST_F(SpicePositionTest, OneAndTwoPointFits) {
  // One point allows degree 0 alone: each axis keeps one coefficient, the position itself.
  auto one = memcache(sample({100}, linear));
  one->SetPolynomial();
  Vec x, y, z;
  one->GetPolynomial(x, y, z);
  EXPECT_EQ(Vec({201}), x);
  EXPECT_EQ(Vec({47}), y);
  EXPECT_EQ(Vec({-93}), z);

  // Two points give a line. With base 120 and scale 20, x = 241 + 40 * s; t = 100 is s = -1 and
  // gives 201, as linear does.
  auto two = memcache(sample({100, 140}, linear));
  two->SetPolynomial();
  two->GetPolynomial(x, y, z);
  ASSERT_EQ(2u, x.size());
  EXPECT_EQ(120.0, two->GetBaseTime());
  EXPECT_EQ(20.0, two->GetTimeScale());
  for (double t : {100.0, 140.0, 111.0}) {
    expectNear(two->SetEphemerisTime(t), head(linear(t)), 1e-9);
  }

  auto same = memcache({{5.0, {1, 1, 1}, {}}, {5.0, {2, 2, 2}, {}}});
  OrvaTest::expectError([&] { same->SetPolynomial(); }, Io,
                        "Points have identical independent variables -- no slope");
  // The line through two equal times has no slope. The fit fails before the source is switched, so
  // the memory cache stays usable.
  EXPECT_EQ(SpicePosition::Memcache, same->GetSource());
}

TEST_F(SpicePositionTest, DegreeChangesKeepPositions) {
  auto p = memcache(sample(evenly(0, 700, 7), orbit, false));
  p->SetPolynomial();
  Vec times = {0, 123, 350, 700};
  std::vector<Vec> before;
  for (double t : times) before.push_back(p->SetEphemerisTime(t));
  p->SetPolynomialDegree(3);
  Vec x, y, z;
  p->GetPolynomial(x, y, z);
  // Raising the degree from 2 to 3 appends a zero coefficient per axis and does not fit again. The
  // positions must therefore be exactly equal, not merely close.
  ASSERT_EQ(4u, x.size());
  EXPECT_EQ(0.0, x[3]);
  for (std::size_t i = 0; i < times.size(); i++) EXPECT_EQ(before[i], p->SetEphemerisTime(times[i]));

  Vec x3 = x;
  // Lowering the degree cuts the upper coefficients off and keeps the others as they are.
  // Positions do change by this, except at the base time 350, where s = 0 and only the constant
  // counts.
  p->SetPolynomialDegree(1);
  p->GetPolynomial(x, y, z);
  EXPECT_EQ(Vec({x3[0], x3[1]}), x);
  double s = (350.0 - 350.0) / 350.0;
  EXPECT_EQ(x3[0] + x3[1] * s, p->SetEphemerisTime(350.0)[0]);

  // A full cache of two points fixes degree 1 whatever is asked.
  Table t = cacheTable(sample({0, 10}, linear));
  t.Label().AddKeyword(PvlKeyword("SpkTableOriginalSize", "2"));
  auto two = loaded(t);
  // The requested degree 5 is replaced by 1 because of the full cache size. Coefficient index 2,
  // valid for the default degree, is then out of range.
  two->SetPolynomialDegree(5);
  two->SetPolynomial();
  two->GetPolynomial(x, y, z);
  EXPECT_EQ(2u, x.size());
  OrvaTest::expectError([&] { two->DPolynomial(2); }, Programmer,
                        "Coeff index, 2 exceeds degree of polynomial");
}

TEST_F(SpicePositionTest, PartialsAndTimeDerivatives) {
  // s = (t - 100) / 2; the Part's numbers at s = 0.5 and s = 3.
  auto p = polynomial({1, -2, 3}, {0.5, 4, -1}, {2, 0, 0.25}, 100.0, 2.0);
  p->SetEphemerisTime(101.0);
  EXPECT_EQ(1.0, p->DPolynomial(0));
  // The derivative of a position with respect to coefficient k is s to the power k, on the chosen
  // axis alone: at t = 101, s = 0.5 and the entry for k = 2 is 0.25.
  EXPECT_EQ(Vec({0, 0.25, 0}), p->CoordinatePartial(SpicePosition::WithRespectToY, 2));
  p->SetEphemerisTime(106.0);
  // The derivative of the velocity is k * s^(k-1) / scale: at t = 106, s = 3 and k = 2 gives 2 * 3
  // / 2 = 3. Without the division by the scale it would be 6.
  EXPECT_EQ(Vec({3, 0, 0}), p->VelocityPartial(SpicePosition::WithRespectToX, 2));
  EXPECT_EQ(Vec({0, 0, 0}), p->VelocityPartial(SpicePosition::WithRespectToZ, 0));
  // At the base time s is 0, and the general formula for coefficient 0 would need 0 to the power
  // -1. Its derivative must come out as plain zero there, not as infinity or NaN.
  p->SetEphemerisTime(100.0);
  EXPECT_EQ(Vec({0, 0, 0}), p->VelocityPartial(SpicePosition::WithRespectToZ, 0));
  for (int bad : {3, -1}) {
    OrvaTest::expectError([&] { p->DPolynomial(bad); }, Programmer,
                          "Coeff index, " + std::to_string(bad) + " exceeds degree of polynomial");
    OrvaTest::expectError([&] { p->CoordinatePartial(SpicePosition::WithRespectToX, bad); },
                          Programmer,
                          "Coeff index, " + std::to_string(bad) + " exceeds degree of polynomial");
  }

  // Against central differences: d(position)/dt, d(position)/dc and d(velocity)/dc.
  Vec c[3] = {{1, -2, 3}, {0.5, 4, -1}, {2, 0, 0.25}};
  const double t0 = 103.7, h = 1e-4;
  // Each call builds a separate object, so a shifted coefficient or time cannot affect the
  // reference object or the other side of the difference.
  auto at = [&](Vec const &x, Vec const &y, Vec const &z, double t) {
    auto q = polynomial(x, y, z, 100.0, 2.0);
    q->SetEphemerisTime(t);
    return q;
  };
  auto base = at(c[0], c[1], c[2], t0);
  for (int axis = 0; axis < 3; axis++) {
    SpicePosition::PartialType type = (SpicePosition::PartialType) axis;
    // The positions are quadratic in time and linear in each coefficient, so central differences
    // have no truncation error. Rounding alone separates the two sides, which is why a tolerance
    // of 1e-7 can be used with the step 1e-4.
    double rate = (at(c[0], c[1], c[2], t0 + h)->Coordinate()[axis] -
                   at(c[0], c[1], c[2], t0 - h)->Coordinate()[axis]) / (2 * h);
    EXPECT_NEAR(rate, base->ComputeVelocityInTime(type), 1e-7);
    for (int k = 0; k <= 2; k++) {
      Vec up[3] = {c[0], c[1], c[2]}, down[3] = {c[0], c[1], c[2]};
      up[axis][k] += h;
      down[axis][k] -= h;
      auto pu = at(up[0], up[1], up[2], t0), pd = at(down[0], down[1], down[2], t0);
      Vec coordinate = base->CoordinatePartial(type, k), velocity = base->VelocityPartial(type, k);
      // All three components are compared for each axis, so the test also shows that a coefficient
      // of one axis leaves the other two at zero.
      for (int j = 0; j < 3; j++) {
        EXPECT_NEAR((pu->Coordinate()[j] - pd->Coordinate()[j]) / (2 * h), coordinate[j], 1e-7);
        double dv = (pu->ComputeVelocityInTime((SpicePosition::PartialType) j) -
                     pd->ComputeVelocityInTime((SpicePosition::PartialType) j)) / (2 * h);
        EXPECT_NEAR(dv, velocity[j], 1e-7);
      }
    }
  }
}

TEST_F(SpicePositionTest, PolynomialVelocities) {
  // Degree 2 with velocities: the time derivative of the polynomials.
  auto p = memcache(sample(evenly(0, 700, 7), orbit));
  p->SetPolynomial();
  p->SetEphemerisTime(250.0);
  for (int k = 0; k < 3; k++) {
    EXPECT_EQ(p->ComputeVelocityInTime((SpicePosition::PartialType) k), p->Velocity()[k]);
  }

  // Degree 0: the first cached velocity, or none at all.
  Table onePoint = cacheTable(sample({100}, linear));
  auto one = loaded(onePoint);
  one->SetPolynomial();
  // The comma operator sets the time first and then yields the velocity. The derivative of a
  // constant is zero, so at degree 0 the velocity comes from the cache, here {2, 0.5, -1}.
  EXPECT_EQ(Vec({2, 0.5, -1}), (one->SetEphemerisTime(3000.0), one->Velocity()));
  one->ClearCache();
  // With the cache gone no stored velocity is left and zeros are returned. The time must differ
  // from the 3000 before, since a repeated time would return the old velocity without any work.
  EXPECT_EQ(Vec({0, 0, 0}), (one->SetEphemerisTime(4000.0), one->Velocity()));
  EXPECT_EQ(Vec({201, 47, -93}), one->Coordinate());
}

TEST_F(SpicePositionTest, ReloadCacheFromThePolynomial) {
  Table t = cacheTable(sample(evenly(0, 40, 5), linear));
  t.Label().AddKeyword(PvlKeyword("SpkTableEndTime", "40"));
  t.Label().AddKeyword(PvlKeyword("SpkTableOriginalSize", "5"));
  auto p = loaded(t);
  OrvaTest::expectError([&] { p->ReloadCache(); }, Programmer,
                        "The SpicePosition has not yet been fit to a polynomial function");
  p->SetPolynomial();
  Vec x, y, z;
  p->GetPolynomial(x, y, z);
  // The constant of x is raised by 1 km, so that a reloaded cache can be told from the original:
  // its points must lie on the shifted line.
  p->SetPolynomial({x[0] + 1.0, x[1], x[2]}, y, z);
  p->SetEphemerisTime(7.0);
  p->ReloadCache();
  EXPECT_EQ(SpicePosition::Memcache, p->GetSource());
  Table back = p->Cache("T");
  ASSERT_EQ(5, back.RecordCount());
  for (int i = 0; i < 5; i++) {
    double time = 10.0 * i;
    // The cache held velocities when the polynomial was fitted, so the reloaded cache has them as
    // well and its time is at index 6.
    EXPECT_EQ(time, double(back[i][6]));
    EXPECT_NEAR(linear(time)[0] + 1.0, double(back[i][0]), 1e-9);
  }
  // The time is not set again after the reload. The position at 7 is expected from the new cache
  // straight away, 15 + 1 = 16.
  EXPECT_NEAR(linear(7.0)[0] + 1.0, p->Coordinate()[0], 1e-9);
  OrvaTest::expectError([&] { p->LoadHermiteCache("T"); }, Programmer,
                        "A SpicePosition polynomial function has not been created yet");

  // A polynomial installed without a cache range cannot be turned into a cache.
  auto bare = polynomial({1, 2}, {0, 1}, {5, 0}, 0.0, 1.0);
  OrvaTest::expectError([&] { bare->ReloadCache(); }, Programmer,
                        "The SpicePosition has no cache range to reload the cache over");
  // The range is checked before the source is replaced, so the polynomial can still be evaluated
  // after the refusal.
  EXPECT_EQ(SpicePosition::PolyFunction, bare->GetSource());
}

// ---------------------------------------------------------------------------
// Tables

namespace {
  struct Written {
    std::vector<std::pair<std::string, std::string> > keywords;
    std::vector<std::string> fields;
    int recordBytes = 0;
    std::vector<Vec> records;
  };

  //! The table written to a file and read back by the struct reader.
  Written readByPeer(Table &table) {
    // The written file is read as text and handed to the script as its input, so the bytes are
    // interpreted by code that shares nothing with the Table class.
    OrvaTest::TempDir dir;
    std::string file = dir.file("table.tbl");
    table.Write(file);
    Written w;
    for (std::string const &line : peer("table", OrvaTest::readFile(file))) {
      std::istringstream s(line);
      std::string kind, name, value;
      s >> kind;
      if (kind == "keyword") {
        s >> name;
        // The rest of the line is taken because a value may contain blanks. It starts with the
        // blank after the name, which substr(1) removes; a keyword line therefore needs that blank
        // even when its value is empty.
        std::getline(s, value);
        w.keywords.push_back({name, value.substr(1)});
      }
      else if (kind == "field") {
        s >> name >> value;
        w.fields.push_back(name + " " + value);
      }
      else if (kind == "recordbytes") {
        s >> w.recordBytes;
      }
      else if (kind == "record") {
        w.records.push_back(numbers(line));
      }
    }
    return w;
  }

  // The keywords before CacheType describe the table and are left out. From CacheType on names,
  // values and order are all kept, so the comparison also fixes the order in which CacheLabel adds
  // them.
  std::vector<std::string> cacheKeywords(Written const &w) {
    std::vector<std::string> names;
    bool after = false;
    for (auto const &k : w.keywords) {
      if (k.first == "CacheType") after = true;
      if (after) names.push_back(k.first + "=" + k.second);
    }
    return names;
  }
}

TEST_F(SpicePositionTest, WrittenTablesReadByAStructReader) {
  //! A memory cache whose table gives the full cache range of its points.
  auto ranged = [](std::vector<Point> const &points) {
    // The three keywords make the object know its full range and size. Without them a fitted
    // polynomial could not be labelled or turned back into a cache over the same times.
    Table t = cacheTable(points);
    t.Label().AddKeyword(PvlKeyword("SpkTableStartTime", text(points.front().t)));
    t.Label().AddKeyword(PvlKeyword("SpkTableEndTime", text(points.back().t)));
    t.Label().AddKeyword(PvlKeyword("SpkTableOriginalSize", text((double) points.size())));
    return loaded(t);
  };
  struct Case {
    std::string name;
    std::function<std::unique_ptr<SpicePosition>()> make;
    std::vector<std::string> fields;
    std::vector<std::string> keywords;
    int records;
  };
  std::vector<std::string> seven = {"J2000X", "J2000Y", "J2000Z", "J2000XV", "J2000YV",
                                    "J2000ZV", "ET"};
  std::vector<std::string> four = {"J2000X", "J2000Y", "J2000Z", "ET"};
  std::vector<std::string> poly = {"J2000SVX", "J2000SVY", "J2000SVZ"};
  // The start 1.25 is not zero and is therefore written. The cases that begin at 0 expect no start
  // keyword.
  std::vector<std::string> range = {"SpkTableStartTime=1.25", "SpkTableEndTime=3.75",
                                    "SpkTableOriginalSize=3.0"};
  std::vector<Case> cases = {
    {"linear with velocities", [&] { return ranged(sample({1.25, 2.5, 3.75}, orbit)); }, seven,
     {"CacheType=Linear", range[0], range[1], range[2]}, 3},
    {"linear without velocities",
     [] {
       auto p = polynomial({1, 2}, {0, 1}, {5, 0}, 0.0, 1.0);
       // One third has no finite decimal form, so this range shows how many digits a keyword value
       // gets, fourteen here. The times in the records are binary and are not shortened.
       p->LoadCache(0.0, 1.0 / 3.0, 2);
       return p;
     },
     four, {"CacheType=Linear", "SpkTableEndTime=0.33333333333333", "SpkTableOriginalSize=2.0"}, 2},
    {"hermite",
     [&] {
       auto p = ranged(sample(evenly(0, 80, 9), linear));
       // The reduction leaves three of the nine points. The keyword still has to say 9, because it
       // describes the cache before the reduction, and a reload would need that number.
       p->Memcache2HermiteCache(1e-6);
       return p;
     },
     seven, {"CacheType=HermiteSpline", "SpkTableEndTime=80.0", "SpkTableOriginalSize=9.0"}, 3},
    {"polynomial",
     [&] {
       // Three points give degree 2, hence three records of coefficients and one more with base
       // time, scale and degree: four in all.
       auto p = ranged(sample({1.25, 2.5, 3.75}, orbit));
       p->SetPolynomial();
       return p;
     },
     poly, {"CacheType=PolyFunction", range[0], range[1], range[2]}, 4},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.name);
    auto p = c.make();
    Table table = p->Cache("InstrumentPosition");
    Written w = readByPeer(table);
    // Each field is one double of 8 bytes, so records have 56 bytes with velocities, 32 without
    // and 24 for polynomials.
    EXPECT_EQ(c.fields.size() * 8, (std::size_t) w.recordBytes);
    std::vector<std::string> fields;
    for (std::string const &f : c.fields) fields.push_back(f + " Double");
    EXPECT_EQ(fields, w.fields);
    ASSERT_EQ(c.records, (int) w.records.size());
    for (int r = 0; r < c.records; r++) {
      for (int f = 0; f < (int) c.fields.size(); f++) {
        EXPECT_EQ(double(table[r][f]), w.records[r][f]) << r << " " << f;
      }
    }
    EXPECT_EQ(c.keywords, cacheKeywords(w));
  }

  // The polynomial's records: coefficients by degree, then base time, time scale and degree.
  auto p = cases[3].make();
  Table table = p->Cache("InstrumentPosition");
  Written w = readByPeer(table);
  Vec x, y, z;
  p->GetPolynomial(x, y, z);
  for (int k = 0; k < 3; k++) EXPECT_EQ(Vec({x[k], y[k], z[k]}), w.records[k]);
  // The last record reuses the three columns for other values: base time (1.25 + 3.75) / 2 = 2.5,
  // time scale 1.25 and degree 2.
  EXPECT_EQ(Vec({2.5, 1.25, 2.0}), w.records.back());
}

TEST_F(SpicePositionTest, EveryFormRoundTripsIntoANewObject) {
  std::vector<std::function<std::unique_ptr<SpicePosition>()> > makers = {
    [] { return memcache(sample(evenly(0, 7060, 31), orbit)); },
    [] { return memcache(sample(evenly(0, 7060, 31), orbit, false)); },
    [] {
      auto p = memcache(sample(evenly(0, 7060, 31), orbit));
      p->Memcache2HermiteCache(0.5);
      return p;
    },
    [] {
      auto p = memcache(sample(evenly(0, 7060, 31), orbit));
      p->SetPolynomialDegree(4);
      p->SetPolynomial();
      return p;
    },
  };
  for (std::size_t m = 0; m < makers.size(); m++) {
    SCOPED_TRACE(m);
    auto original = makers[m]();
    OrvaTest::TempDir dir;
    std::string file = dir.file("t.tbl");
    original->Cache("InstrumentPosition").Write(file);
    Table table("InstrumentPosition", file);
    SpicePosition copy(-999, 499);
    copy.LoadCache(table);
    EXPECT_EQ(original->GetSource(), copy.GetSource());
    // The times go beyond both ends of the range, so extrapolation has to survive the round trip
    // too. Exact equality can be asked for because the file stores whole doubles and the reduction
    // keeps the first and last points, from which the copy finds the same base time.
    for (double t = -500.0; t < 7600.0; t += 137.0) {
      EXPECT_EQ(original->SetEphemerisTime(t), copy.SetEphemerisTime(t)) << t;
    }
  }

  // A one-point polynomial of degree 0 is written as a one-point memory cache.
  Table onePoint = cacheTable(sample({100}, linear));
  onePoint.Label().AddKeyword(PvlKeyword("SpkTableOriginalSize", "1"));
  onePoint.Label().AddKeyword(PvlKeyword("SpkTableStartTime", "100"));
  onePoint.Label().AddKeyword(PvlKeyword("SpkTableEndTime", "100"));
  auto p = loaded(onePoint);
  p->SetPolynomial();
  Table t = p->Cache("T");
  // Cache is not a plain read in this case: writing a polynomial of degree 0 turns the object
  // itself back into a memory cache.
  EXPECT_EQ(SpicePosition::Memcache, p->GetSource());
  EXPECT_EQ("Linear", std::string(t.Label()["CacheType"][0]));
  ASSERT_EQ(1, t.RecordCount());
  EXPECT_EQ(100.0, double(t[0][6]));
}

TEST_F(SpicePositionTest, TableReadingErrorsAndForms) {
  // Without CacheType a table is a memory cache; with a start of 0 no start keyword is written.
  Table plain = cacheTable(sample({0, 10}, linear), "");
  auto p = loaded(plain);
  EXPECT_EQ(SpicePosition::Memcache, p->GetSource());
  p->SetEphemerisTime(5.0);
  // Leaving the keyword out loses nothing, because a missing start is read back as 0.
  EXPECT_FALSE(p->Cache("T").Label().HasKeyword("SpkTableStartTime"));
  OrvaTest::expectError([&] { p->LoadCache(plain); }, Programmer,
                        "A SpicePosition cache has already been created");

  // Reloading replaces the cache.
  Table other = cacheTable(sample({0, 10, 20}, orbit), "HermiteSpline");
  // Unlike LoadCache, which refused just above, this call drops the old points first. The source
  // follows the type in the new table, so it changes from the memory cache to the Hermite cache.
  p->ReloadCache(other);
  EXPECT_EQ(SpicePosition::HermiteCache, p->GetSource());
  EXPECT_EQ(3, p->Cache("T").RecordCount());
  OrvaTest::expectError([&] { p->LineCache("T"); }, Programmer,
                        "Only cached positions can be returned as a line cache of positions and time");

  SpicePosition spice(-999, 499);
  OrvaTest::expectError([&] { spice.Cache("T"); }, Io, "Cannot create Table, no Cache is loaded.");

  // Refused forms.
  TableRecord five;
  for (std::string n : {"A", "B", "C", "D", "E"}) {
    TableField f(n, TableField::Double, 1);
    five += f;
  }
  Table fiveFields("InstrumentPosition", five);
  // One record is added so that the table is not empty and the number of fields is the one reason
  // for the refusal.
  fiveFields += five;
  SpicePosition a(-999, 499);
  OrvaTest::expectError([&] { a.LoadCache(fiveFields); }, Programmer,
                        "Expecting four or seven fields in the SpicePosition table");

  Table lower = cacheTable(sample({0, 10}, linear), "linear");
  SpicePosition b(-999, 499);
  OrvaTest::expectError([&] { b.LoadCache(lower); }, Io,
                        "Invalid value for CacheType keyword in the table InstrumentPosition");

  // Tables without records, of either form.
  for (std::string type : {"Linear", "PolyFunction"}) {
    // The empty table has four columns even for the type PolyFunction, whose tables have three.
    // The error about missing records is expected for both types, and the source must not have
    // been touched.
    Table empty = cacheTable({}, type);
    SpicePosition c(-999, 499);
    OrvaTest::expectError([&] { c.LoadCache(empty); }, Io,
                          "The SpicePosition table [InstrumentPosition] holds no records");
    EXPECT_EQ(SpicePosition::Spice, c.GetSource());
  }

  // A failure on the records keeps the source and full cache values set before them.
  TableRecord svRecord;
  for (std::string n : {"J2000SVX", "J2000SVY", "J2000SVZ"}) {
    TableField f(n, TableField::Double, 1);
    svRecord += f;
  }
  Table short3("InstrumentPosition", svRecord);
  // Two rows of coefficients are followed by base time 150, scale 50 and degree 3. A cubic needs
  // four coefficients per axis, so the rows contradict the degree and the load must fail.
  for (Vec r : std::vector<Vec>{{1, 2, 3}, {4, 5, 6}, {150, 50, 3}}) {
    for (int k = 0; k < 3; k++) svRecord[k] = r[k];
    short3 += svRecord;
  }
  short3.Label().AddKeyword(PvlKeyword("CacheType", "PolyFunction"));
  short3.Label().AddKeyword(PvlKeyword("SpkTableEndTime", "200"));
  SpicePosition d(-999, 499);
  std::string errors = OrvaTest::errorsOf([&] { d.LoadCache(short3); });
  EXPECT_NE(std::string::npos, errors.find("PROGRAMMER ERROR")) << errors;
  EXPECT_EQ(SpicePosition::PolyFunction, d.GetSource());

  // A Hermite table without velocities fails at its first evaluation.
  Table noVelocity = cacheTable(sample({0, 10, 20}, linear, false), "HermiteSpline");
  auto h = loaded(noVelocity);
  // Loading does not look for velocities. The splines are made at the first new time, and it is
  // there that the missing slopes are noticed.
  EXPECT_EQ(SpicePosition::HermiteCache, h->GetSource());
  OrvaTest::expectError([&] { h->SetEphemerisTime(5.0); }, Io, "No velcities available.");

  // A line cache of a polynomial regenerates the memory cache first.
  Table ranged = cacheTable(sample({0, 10, 20}, linear));
  ranged.Label().AddKeyword(PvlKeyword("SpkTableEndTime", "20"));
  ranged.Label().AddKeyword(PvlKeyword("SpkTableOriginalSize", "3"));
  auto q = loaded(ranged);
  q->SetPolynomial();
  // The call changes the object: the polynomial is sampled over its full range at three times, and
  // the source is a memory cache afterwards. The last point lies at t = 20, where x = 1 + 40 = 41.
  Table line = q->LineCache("T");
  EXPECT_EQ(SpicePosition::Memcache, q->GetSource());
  EXPECT_EQ("Linear", std::string(line.Label()["CacheType"][0]));
  ASSERT_EQ(3, line.RecordCount());
  EXPECT_NEAR(41.0, double(line[2][0]), 1e-9);
}
