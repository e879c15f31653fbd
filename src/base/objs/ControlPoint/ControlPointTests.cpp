/*
 * Checks the behaviour of ControlPoint from construction to its stored form: reference choice,
 * edit locks, a priori constraints, copying, residual figures and the exchange with file entries.
 * Small helpers build measures, places and protobuf entries from text, so each test states just
 * the fields it is about. State goes in through setters or an entry, and comes out through
 * getters, ToFileEntry or a network written to disk and read back. Many tests are tables of cases
 * run by one loop, and the error cases compare the exact message, so a reworded message must be
 * changed here too.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ControlMeasure.h"
#include "ControlNet.h"
#include "ControlNetFileV0002.h"
#include "ControlNetFileV0002.pb.h"
#include "ControlNetVersioner.h"
#include "ControlNetFixtures.h"
#include "ControlPoint.h"
#include "Displacement.h"
#include "Distance.h"
#include "Filename.h"
#include "iException.h"
#include "OrvaTestSupport.h"
#include "SpecialPixel.h"
#include "Statistics.h"
#include "SurfacePoint.h"

using namespace Orva;
using namespace OrvaTest;
// One point as it is stored: ToFileEntry produces it and a ControlPoint constructor reads it.
typedef ControlPointFileEntryV0002 Entry;

namespace {
  // The measure is allocated with new because a point that accepts it in Add becomes its owner. If
  // Add refuses it, the caller still owns it, so tests that expect a refusal use a local measure
  // or a unique_ptr instead.
  ControlMeasure *measure(char const *serial, bool ignored = false) {
    ControlMeasure *m = new ControlMeasure;
    m->SetCubeSerialNumber(serial);
    m->SetIgnored(ignored);
    return m;
  }

  // Builds a place from body-fixed coordinates in metres. It has no radii, sigmas or covariance,
  // so a point given this place alone is unconstrained; tests that need those add them afterwards.
  SurfacePoint at(double x, double y, double z) {
    return SurfacePoint(Displacement(x, Displacement::Meters), Displacement(y, Displacement::Meters),
                        Displacement(z, Displacement::Meters));
  }

  // The id and type are put in front so that a case lists just the fields it tests. The fixed id
  // is also why the expected messages name the point [P].
  Entry entryFromText(std::string const &text) {
    return fromText<Entry>("id: \"P\" type: Free " + text);
  }

  // Passes three unset distances as radii, so the places read from the entry get none. Tests of
  // the radii call the constructor directly.
  ControlPoint readEntry(Entry const &entry) {
    return ControlPoint(entry, Distance(), Distance(), Distance());
  }
}

TEST(ControlPoint, Defaults) {
  ControlPoint point;
  EXPECT_EQ(point.GetType(), ControlPoint::Free);
  EXPECT_FALSE(point.IsEditLocked());
  EXPECT_FALSE(point.IsIgnored());
  EXPECT_TRUE(point.IsValid());
  EXPECT_EQ(point.GetNumMeasures(), 0);
  EXPECT_EQ(point.GetResidualRms(), 0.0);
  EXPECT_FALSE(point.IsConstrained());
  EXPECT_EQ(point.GetChooserName(), "Unknown");
  // A new point already has a time stamp; 19 is the length of the form 2026-01-01T00:00:00, ten
  // characters of date, the T and eight of time.
  EXPECT_EQ(point.GetDateTime().size(), 19u);
  EXPECT_FALSE(point.GetAprioriSurfacePoint().Valid());
  EXPECT_FALSE(point.HasAprioriCoordinates());
  EXPECT_EQ(ControlPoint("P7").GetId(), "P7");
}

// The reference is either implicit, picked by the point itself, or explicit, set through
// SetRefMeasure. The difference decides whether adding a later measure may move it.
TEST(ControlPoint, ReferenceRules) {
  ControlPoint point("P");
  ControlMeasure *m1 = measure("S1");
  point.Add(m1);
  point.Add(measure("S2"));
  point.Add(measure("S3"));
  EXPECT_EQ(point.GetRefMeasure(), m1);
  EXPECT_FALSE(point.IsReferenceExplicit());
  EXPECT_EQ(point.IndexOfRefMeasure(), 0);
  EXPECT_EQ(point.getCubeSerialNumbers(), (QList<QString>{"S1", "S2", "S3"}));
  EXPECT_EQ(m1->Parent(), &point);

  // An ignored implicit reference gives way to the next valid measure ...
  ControlPoint ignoredFirst("Q");
  ignoredFirst.Add(measure("S1", true));
  ignoredFirst.Add(measure("S2", true));
  ControlMeasure *valid = measure("S3");
  ignoredFirst.Add(valid);
  EXPECT_EQ(ignoredFirst.GetRefMeasure(), valid);
  EXPECT_EQ(ignoredFirst.GetReferenceSN(), "S3");

  // ... but not an explicit one, nor on a locked point.
  ControlPoint explicitRef("R");
  ControlMeasure *r1 = measure("S1", true);
  explicitRef.Add(r1);
  // The reference is made explicit before a valid measure arrives. Without this call S2 would take
  // over from the ignored S1, as S3 does in the point above.
  EXPECT_EQ(explicitRef.SetRefMeasure(iString("S1")), 1);
  explicitRef.Add(measure("S2"));
  EXPECT_EQ(explicitRef.GetRefMeasure(), r1);
  ControlPoint locked("L");
  ControlMeasure *l1 = measure("S1", true);
  locked.Add(l1);
  // The lock comes after the first Add, so the ignored measure is already the reference when S2 is
  // added. Adding to a locked point is still allowed; just the reference stays put.
  locked.SetEditLock(true);
  locked.Add(measure("S2"));
  EXPECT_EQ(locked.GetRefMeasure(), l1);
  EXPECT_EQ(locked.SetRefMeasure(1), 2);
  // The point has no index 3, yet the answer is 2, the code for a locked point, and not an
  // exception. The lock is therefore tested before the range.
  EXPECT_EQ(locked.SetRefMeasure(3), 2);

  // Deleting the reference hands it to the first measure, implicitly.
  EXPECT_EQ(point.SetRefMeasure(0), 1);
  EXPECT_TRUE(point.IsReferenceExplicit());
  EXPECT_EQ(point.Delete(iString("S1")), 0);
  EXPECT_EQ(point.GetRefMeasure()->GetCubeSerialNumber(), "S2");
  EXPECT_FALSE(point.IsReferenceExplicit());
  // S2 and S3 are left here, so index 1 is S3. The next call removes S2 by pointer, which covers
  // the third form of Delete and empties the point.
  EXPECT_EQ(point.Delete(1), 0);
  EXPECT_EQ(point.Delete(point.GetMeasure(0)), 0);
  expectError([&] { point.GetRefMeasure(); }, iException::ProgrammerError,
              "Control point [P] has no reference measure!");

  // Locked measures and the reference of a locked point are kept.
  ControlPoint keep("K");
  keep.Add(measure("S1"));
  keep.Add(measure("S2"));
  keep.GetMeasure(1)->SetEditLock(true);
  // Delete answers 1 when a lock prevents it and 0 when the measure is gone.
  EXPECT_EQ(keep.Delete(1), 1);
  keep.SetEditLock(true);
  EXPECT_EQ(keep.Delete(0), 1);
  EXPECT_EQ(keep.GetNumMeasures(), 2);
  // Measure 1 counts through its own lock and measure 0 because it is the reference of a locked
  // point, although nobody locked it directly.
  EXPECT_EQ(keep.GetNumLockedMeasures(), 2);
}

TEST(ControlPoint, FailureMessages) {
  ControlPoint point("P");
  point.Add(measure("S1"));
  point.Add(measure("S2"));
  point.Add(measure("S3"));
  ControlPoint empty("E");
  struct Case { char const *what; std::function<void()> run; std::string message; };
  // The cases share one point, so a refused call that changed it would disturb later cases or the
  // checks after the loop. In the first case the measure is a local that dies with the lambda, so
  // the point must not keep its address after refusing it.
  Case const cases[] = {
    {"duplicate", [&] { ControlMeasure m; m.SetCubeSerialNumber("S2"); point.Add(&m); },
     "The SerialNumber is not unique. A measure with serial number [S2] already exists for "
     "ControlPoint [P]"},
    {"validate", [&] { point.ValidateMeasure("S9"); },
     "No measure with serial number [S9] is owned by this point"},
    {"get", [&] { point.GetMeasure(iString("S9")); },
     "No measure with serial number [S9] is owned by this point"},
    {"delete", [&] { point.Delete(iString("S9")); },
     "No measure with serial number [S9] is owned by this point"},
    {"index", [&] { point.GetMeasure(3); }, "Index [3] out of range"},
    {"index-1", [&] { point[-1]; }, "Index [-1] out of range"},
    {"ref index", [&] { point.SetRefMeasure(3); }, "Index [3] out of range"},
    {"delete index", [&] { point.Delete(3); }, "index [3] out of bounds"},
    {"ref serial", [&] { point.SetRefMeasure(iString("S9")); },
     "Point [P] has no measure with serial number [S9]"},
    {"no ref", [&] { empty.GetRefMeasure(); }, "Control point [E] has no reference measure!"},
    {"no ref index", [&] { empty.IndexOfRefMeasure(); },
     "There is no reference measure for point [E].  This also means of course that the point "
     "is empty!"},
    {"no ref sn", [&] { empty.GetReferenceSN(); },
     "There is no reference measure set in the ControlPoint [E]"},
    {"index of", [&] { point.IndexOf("S9", true); },
     "ControlMeasure [S9] does not exist in point [P]"},
    {"type", [&] { point.SetType(ControlPoint::PointType(3)); },
     "Invalid Point Enumeration, [3], for Control Point [P]"},
    {"type string", [] { ControlPoint::StringToPointType("free"); },
     "There is no PointType that has a string representation of \"free\"."},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.what);
    expectError(c.run, iException::ProgrammerError, c.message);
  }
  // The second argument of IndexOf chooses what a missing serial number does: true throws, as in
  // the table above, and false returns -1.
  EXPECT_EQ(point.IndexOf("S9", false), -1);
  EXPECT_EQ(point.IndexOf("S3", true), 2);
  // After all the failures the point still has its three measures and its type, so a call that
  // throws leaves no partial change in either.
  EXPECT_EQ(point.GetNumMeasures(), 3);
  EXPECT_EQ(point.GetType(), ControlPoint::Free);
}

TEST(ControlPoint, SettersHonourTheLock) {
  // Here locks means the setter is refused on a locked point, and modifies means that a successful
  // call drops the stored date. The two are independent: SetId is refused but keeps the date,
  // while SetAdjustedSurfacePoint passes the lock and drops it.
  struct Case {
    char const *name;
    bool locks;
    bool modifies;
    std::function<int(ControlPoint &)> set;
  };
  SurfacePoint surface = at(1000, 2000, 3000);
  Case const cases[] = {
    {"SetId", true, false, [](ControlPoint &p) { return p.SetId("Q"); }},
    {"SetType", true, true, [](ControlPoint &p) { return p.SetType(ControlPoint::Fixed); }},
    {"SetChooserName", true, false, [](ControlPoint &p) { return p.SetChooserName("c"); }},
    {"SetIgnored", true, true, [](ControlPoint &p) { return p.SetIgnored(true); }},
    {"SetAprioriSurfacePoint", true, true,
     [&](ControlPoint &p) { return p.SetAprioriSurfacePoint(surface); }},
    {"SetAdjustedSurfacePoint", false, true,
     [&](ControlPoint &p) { return p.SetAdjustedSurfacePoint(surface); }},
    {"SetAprioriSurfacePointSource", true, true, [](ControlPoint &p) {
       return p.SetAprioriSurfacePointSource(ControlPoint::SurfacePointSource::User); }},
    {"SetAprioriSurfacePointSourceFile", true, true,
     [](ControlPoint &p) { return p.SetAprioriSurfacePointSourceFile("f"); }},
    {"SetAprioriRadiusSource", true, true, [](ControlPoint &p) {
       return p.SetAprioriRadiusSource(ControlPoint::RadiusSource::DEM); }},
    {"SetAprioriRadiusSourceFile", true, true,
     [](ControlPoint &p) { return p.SetAprioriRadiusSourceFile("f"); }},
    {"ResetApriori", true, false, [](ControlPoint &p) { return p.ResetApriori(); }},
    {"SetRejected", false, false, [](ControlPoint &p) { return p.SetRejected(true); }},
    {"SetEditLock", false, false, [](ControlPoint &p) { return p.SetEditLock(false); }},
  };
  for (Case const &c : cases) {
    for (bool locked : {false, true}) {
      ControlPoint point("P");
      point.SetDateTime("2026-01-01T00:00:00");
      // SetEditLock itself is among the cases: it must succeed on a locked point, or a lock could
      // never be taken off again.
      point.SetEditLock(locked);
      bool refused = locked && c.locks;
      // The setters return 1 for success and 2 for a locked point. For example, SetIgnored gives 1
      // unlocked and 2 locked, but SetRejected gives 1 both times.
      EXPECT_EQ(c.set(point), refused ? 2 : 1) << c.name << locked;
      bool emptied = !refused && c.modifies;
      // A refused call must leave the date as well as the value alone, so the date survives unless
      // the setter both ran and counts as a modification.
      EXPECT_EQ(point.GetDateTime() == "2026-01-01T00:00:00", !emptied) << c.name << locked;
    }
  }
  ControlPoint point("P");
  point.SetDateTime("d");
  point.SetIgnored(true);
  // The first SetIgnored dropped the date, so it is put back. The second call sets the value the
  // point already has: it reports success but is no modification, and the date stays.
  point.SetDateTime("d");
  EXPECT_EQ(point.SetIgnored(true), 1);
  EXPECT_EQ(point.GetDateTime(), "d");
}

TEST(ControlPoint, ConstraintBitsAndApriori) {
  ControlPoint point("P");
  SurfacePoint sigmas = at(1000, 2000, 3000);
  // The radii have to be there before the sigmas, because sigmas in metres on latitude and
  // longitude are turned into angles with them; without radii the next call throws.
  sigmas.SetRadii(Distance(3000, Distance::Meters), Distance(3000, Distance::Meters),
                  Distance(2000, Distance::Meters));
  sigmas.SetSphericalSigmasDistance(Distance(10, Distance::Meters), Distance(20, Distance::Meters),
                                    Distance(30, Distance::Meters));
  EXPECT_EQ(point.SetAprioriSurfacePoint(sigmas), 1);
  EXPECT_EQ(point.NumberOfConstrainedCoordinates(), 3);
  EXPECT_TRUE(point.IsLatitudeConstrained() && point.IsLongitudeConstrained() &&
              point.IsRadiusConstrained());
  // The bits follow the sigmas of the place the point holds.
  point.SetAprioriSurfacePoint(at(1, 2, 3));
  EXPECT_FALSE(point.IsConstrained());
  point.SetAdjustedSurfacePoint(at(4, 5, 6));
  // With both places set, the best one is the adjusted place, so X is 4 and not the a priori 1.
  EXPECT_EQ(point.GetBestSurfacePoint().GetX().GetMeters(), 4.0);
  // ResetApriori clears the a priori place and its constraints but leaves the adjusted place
  // valid, as the checks below show.
  EXPECT_EQ(point.ResetApriori(), 1);
  EXPECT_FALSE(point.IsConstrained());
  EXPECT_FALSE(point.GetAprioriSurfacePoint().Valid());
  EXPECT_TRUE(point.GetAdjustedSurfacePoint().Valid());

  // In a network the point takes the network's radii; without radii it is stored as given.
  ControlNet noTarget;
  ControlPoint *inNet = new ControlPoint("N");
  // The network owns the point from here on, which is why nothing in the test deletes it.
  noTarget.AddPoint(inNet);
  EXPECT_EQ(inNet->SetAprioriSurfacePoint(at(1000, 0, 0)), 1);
  EXPECT_FALSE(inNet->GetAprioriSurfacePoint().GetLatSigmaDistance().Valid());
  EXPECT_TRUE(inNet->HasAprioriCoordinates());
  // From here the network has radii to hand to its points, and in this setup they are not valid,
  // so the same setter that worked above now throws.
  noTarget.SetTarget("");
  expectError([&] { inNet->SetAprioriSurfacePoint(at(2000, 0, 0)); },
              iException::ProgrammerError,
              "Radii must be set to valid distances.  One or more radii have been set to an "
              "invalid distance.");
  // X is still 1000 and not 2000: the failed call left the earlier place untouched.
  EXPECT_EQ(inNet->GetAprioriSurfacePoint().GetX().GetMeters(), 1000.0);
}

namespace {
  // Makes a place whose rectangular covariance is diagonal, the three arguments being the
  // variances of x, y and z in square metres. The matrix is cleared first because its construction
  // does not set the off-diagonal elements.
  SurfacePoint withCovariance(double xx, double yy, double zz) {
    SurfacePoint place = at(1000, 2000, 3000);
    SurfacePoint::CovarianceMatrix covariance(3);
    covariance.clear();
    covariance(0, 0) = xx;
    covariance(1, 1) = yy;
    covariance(2, 2) = zz;
    place.SetRectangularMatrix(covariance);
    return place;
  }

  //! The constraint bits of a point: latitude 1, longitude 2, radius 4.
  int constraintsOf(ControlPoint const &point) {
    // The bits add up, so all three constraints give 7, and latitude with radius but no longitude
    // would give 5.
    return (point.IsLatitudeConstrained() ? 1 : 0) | (point.IsLongitudeConstrained() ? 2 : 0) |
           (point.IsRadiusConstrained() ? 4 : 0);
  }
}

// The constraints a point holds come back from its file in both forms, and
// the network read back writes the same point entries again.
TEST(ControlPoint, ConstraintsReadBackAsHeld) {
  struct Case {
    char const *what;
    std::vector<SurfacePoint> places;  //!< Given to SetAprioriSurfacePoint in turn.
    int bits;
  };
  // The last place given decides the bits, not the sum of all places. A covariance of zeros still
  // gives 7: having a covariance is what constrains the point, not the size of its values.
  Case const cases[] = {
    {"a place with a covariance", {withCovariance(4, 9, 16)}, 7},
    {"then the same place without one", {withCovariance(4, 9, 16), at(1000, 2000, 3000)}, 0},
    {"a place without one, then with one", {at(1000, 2000, 3000), withCovariance(4, 9, 16)}, 7},
    {"a covariance of zeros", {withCovariance(0, 0, 0)}, 7},
    {"no place at all after a covariance", {withCovariance(4, 9, 16), SurfacePoint()}, 0},
  };
  TempDir dir;
  for (Case const &c : cases) {
    SCOPED_TRACE(c.what);
    ControlNet net;
    net.SetTarget("");
    ControlPoint *point = new ControlPoint("P");
    point->Add(measure("S1"));
    // The places are set before the point joins the network. A point inside a network takes over
    // its radii, and after this same SetTarget call that fails, as ConstraintBitsAndApriori shows.
    for (SurfacePoint const &place : c.places) point->SetAprioriSurfacePoint(place);
    net.AddPoint(point);
    EXPECT_EQ(constraintsOf(*point), c.bits);
    for (bool pvl : {false, true}) {
      SCOPED_TRACE(pvl ? "PVL" : "binary");
      std::string const first = dir.file(pvl ? "first.pvl" : "first.net");
      std::string const second = dir.file(pvl ? "second.pvl" : "second.net");
      net.Write(first, pvl);
      ControlNet back(first);
      EXPECT_EQ(constraintsOf(*back.GetPoint(0)), c.bits);
      back.Write(second, pvl);
      // A second trip through the file catches a loss that shows up only when a point that was
      // itself read from a file is written.
      EXPECT_EQ(constraintsOf(*ControlNet(second).GetPoint(0)), c.bits);
      std::unique_ptr<ControlNetFileV0002> one(ControlNetVersioner::Read(Filename(first)));
      std::unique_ptr<ControlNetFileV0002> two(ControlNetVersioner::Read(Filename(second)));
      // These are ASSERT checks because the comparison below indexes entry 0, which must exist.
      ASSERT_EQ(one->GetPointEntries().size(), 1);
      ASSERT_EQ(two->GetPointEntries().size(), 1);
      // Comparing the stored entries goes further than the bits: any other field that changes
      // between the first and second writing fails here as well.
      expectSameMessage(one->GetPointEntries()[0], two->GetPointEntries()[0]);
    }
  }
}

TEST(ControlPoint, TextConversions) {
  typedef ControlPoint::SurfacePointSource SPS;
  typedef ControlPoint::RadiusSource RS;
  char const *surface[] = {"None", "User", "AverageOfMeasures", "Reference", "Basemap",
                           "BundleSolution"};
  char const *radius[] = {"None", "User", "AverageOfMeasures", "Ellipsoid", "DEM",
                          "BundleSolution"};
  // The loop index serves as the enumerator value, so the order of the names in the arrays must
  // match the enumerations. The upper-case input shows that surface sources are read without
  // regard to case.
  for (int i = 0; i < 6; i++) {
    EXPECT_EQ(ControlPoint::SurfacePointSourceToString(SPS::Source(i)), surface[i]);
    EXPECT_EQ(ControlPoint::StringToSurfacePointSource(QString(surface[i]).toUpper()), i);
    EXPECT_EQ(ControlPoint::RadiusSourceToString(RS::Source(i)), radius[i]);
    EXPECT_EQ(ControlPoint::StringToRadiusSource(radius[i]), i);
  }
  // An enumerator out of range becomes an empty string, and a name that belongs to the other
  // enumeration reads as None. Neither throws, unlike StringToPointType, which rejects an unknown
  // name.
  EXPECT_EQ(ControlPoint::SurfacePointSourceToString(SPS::Source(6)), "");
  EXPECT_EQ(ControlPoint::StringToRadiusSource("Basemap"), RS::None);
  EXPECT_EQ(ControlPoint::StringToSurfacePointSource("Ellipsoid"), SPS::None);
  char const *types[] = {"Fixed", "Constrained", "Free"};
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(ControlPoint::PointTypeToString(ControlPoint::PointType(i)), types[i]);
    EXPECT_EQ(ControlPoint::StringToPointType(types[i]), i);
  }
  EXPECT_EQ(ControlPoint::PointTypeToString(ControlPoint::PointType(5)), "");
}

TEST(ControlPoint, CopyAssignmentEqualityAndStatistics) {
  ControlPoint source("P");
  source.Add(measure("S2"));
  source.Add(measure("S1"));
  // Index 1 is S1, added second. The copy lists S1 first, so the checks below show that the
  // reference follows the measure and not its index.
  source.SetRefMeasure(1);
  source.GetMeasure(0)->SetResidual(3, 4);
  source.GetMeasure(1)->SetResidual(0, 0);
  source.GetMeasure(1)->SetRejected(true);
  source.SetRejected(true);
  source.SetEditLock(true);

  ControlPoint copy(source);
  // Equality cannot be used to tell whether a copy worked, since a fresh copy does not compare
  // equal to its source; the copy is therefore checked property by property.
  EXPECT_FALSE(copy == source);
  EXPECT_TRUE(source == source);
  // Copies follow the measure table's order, by serial number.
  EXPECT_EQ(copy.getCubeSerialNumbers(), (QList<QString>{"S1", "S2"}));
  EXPECT_EQ(copy.GetRefMeasure()->GetCubeSerialNumber(), "S1");
  EXPECT_TRUE(copy.IsEditLocked());
  // The measures of the copy name the copy as their parent, so they are its own and not shared
  // with the source.
  EXPECT_EQ(copy.GetMeasure(0)->Parent(), &copy);

  ControlPoint assigned("X");
  assigned.Add(measure("S7"));
  assigned.GetMeasure(0)->SetEditLock(true);
  // Both the target and its measure are locked, yet assignment replaces everything: S7 is gone
  // afterwards and the id is P.
  assigned.SetEditLock(true);
  assigned = source;
  EXPECT_EQ(assigned.GetId(), "P");
  EXPECT_EQ(assigned.getCubeSerialNumbers(), (QList<QString>{"S1", "S2"}));
  EXPECT_TRUE(assigned.IsRejected());

  // Residual statistics leave out ignored and rejected measures.
  EXPECT_DOUBLE_EQ(source.GetResidualRms(), std::sqrt((9.0 + 16.0) / 2));
  EXPECT_DOUBLE_EQ(source.GetSampleResidualRms(), 3.0);
  EXPECT_EQ(source.GetStatistic(&ControlMeasure::GetResidualMagnitude).Maximum(), 5.0);
  // GetStatistic, unlike the RMS methods, takes in the rejected measure as well: the two values
  // are 5 for S2 and 0 for S1.
  EXPECT_EQ(source.GetStatistic(&ControlMeasure::GetResidualMagnitude).ValidPixels(), 2);

  // Clears the flag on the point and on its measures, and does so although the point is locked.
  source.ClearNetfitRejected();
  EXPECT_FALSE(source.IsRejected());
  EXPECT_FALSE(source.GetMeasure(1)->IsRejected());
  ControlPoint empty;
  empty.SetRejected(true);
  // On a point without measures the call changes nothing, so the flag set just before stays.
  empty.ClearNetfitRejected();
  EXPECT_TRUE(empty.IsRejected());
}

// The measure table keeps one entry per serial number, found by the serial
// number wherever it falls, and copies list the measures in QString order.
TEST(ControlPoint, MeasureTableBySerialNumber) {
  struct Case {
    char const *name;
    std::vector<char const *> added;
    QList<QString> copied;
  };
  // Order is by code unit, not by number or alphabet: B (0x42) precedes a (0x61), and a10 precedes
  // a9 because 1 is less than 9. The byte 0xC4 is read as Latin-1 and sorts last.
  Case const cases[] = {
      {"ascending", {"A", "B", "C"}, {"A", "B", "C"}},
      {"descending", {"C", "B", "A"}, {"A", "B", "C"}},
      {"code units", {"b", "\xc4", "a9", "B", "a10"},
       {"B", "a10", "a9", "b", QString::fromLatin1("\xc4")}},
      {"one", {"only"}, {"only"}},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.name);
    ControlPoint source("P");
    for (char const *serial : c.added) source.Add(measure(serial));
    ControlPoint copy(source);
    EXPECT_EQ(copy.getCubeSerialNumbers(), c.copied);
    for (int i = 0; i < static_cast<int>(c.added.size()); i++) {
      EXPECT_EQ(std::string(source.GetMeasure(iString(c.added[i]))->GetCubeSerialNumber()),
                c.added[i]);
      // Access by index follows the order of adding, while access by serial number goes through
      // the table; both must reach the same measure even when the two orders differ.
      EXPECT_EQ(source.GetMeasure(i)->GetCubeSerialNumber(), source.GetMeasure(iString(c.added[i]))
                                                                  ->GetCubeSerialNumber());
    }
    // The missing key falls between A and B in the first two cases and before the first entry in
    // the others, so a lookup that settles for a neighbour is caught.
    EXPECT_FALSE(source.HasSerialNumber("Ab"));
    expectError([&] { source.GetMeasure(iString("Ab")); }, iException::ProgrammerError,
                "No measure with serial number [Ab] is owned by this point");
    // The refused measure stays with the caller, and the unique_ptr frees it.
    std::unique_ptr<ControlMeasure> twin(measure(c.added.back()));
    expectError([&] { source.Add(twin.get()); }, iException::ProgrammerError,
                "The SerialNumber is not unique. A measure with serial number [" +
                    std::string(c.added.back()) + "] already exists for ControlPoint [P]");

    // Deleting from the middle of the table leaves the others found.
    int const middle = static_cast<int>(c.added.size()) / 2;
    EXPECT_EQ(source.Delete(iString(c.added[middle])), ControlMeasure::Success);
    EXPECT_EQ(source.GetNumMeasures(), static_cast<int>(c.added.size()) - 1);
    expectError([&] { source.GetMeasure(iString(c.added[middle])); }, iException::ProgrammerError,
                "No measure with serial number [" + std::string(c.added[middle]) +
                    "] is owned by this point");
    for (int i = 0; i < static_cast<int>(c.added.size()); i++) {
      if (i != middle) {
        EXPECT_TRUE(source.GetMeasure(iString(c.added[i])) != nullptr);
      }
    }
    // The expected list is the sorted one without the deleted name; for the code unit case a9
    // drops out and B, a10, b and the 0xC4 name remain. In the case with one measure, an empty
    // point is copied.
    QList<QString> left = c.copied;
    left.removeAll(QString::fromLatin1(c.added[middle]));
    EXPECT_EQ(ControlPoint(source).getCubeSerialNumbers(), left);
  }
}

TEST(ControlPoint, WritesFileEntries) {
  ControlPoint point("P1");
  point.SetType(ControlPoint::Fixed);
  point.SetChooserName("me");
  point.Add(measure("S1"));
  point.Add(measure("S2"));
  point.SetIgnored(true);
  point.SetAprioriSurfacePointSource(ControlPoint::SurfacePointSource::Basemap);
  point.SetAprioriRadiusSource(ControlPoint::RadiusSource::Ellipsoid);
  point.SetAprioriRadiusSourceFile("dem.cub");
  SurfacePoint apriori = at(1000, 2000, 3000);
  SurfacePoint::CovarianceMatrix covar(3);
  covar.clear();
  // Just the upper triangle is set, with a different value in each non-zero place, so that a
  // mix-up of rows and columns in the written list would show.
  covar(0, 0) = 4; covar(0, 1) = 0.5; covar(1, 1) = 9; covar(2, 2) = 16; covar(1, 2) = 0.25;
  apriori.SetRectangularMatrix(covar);
  point.SetAprioriSurfacePoint(apriori);
  point.SetAdjustedSurfacePoint(at(1, 2, 3));
  // The date has to be set after the other setters, since many of them drop it.
  point.SetDateTime("2026-01-01T00:00:00");

  // Every measure gets a fixed chooser name and date, so that the whole entry can be compared with
  // constant text.
  for (ControlMeasure *m : point.getMeasures()) {
    m->SetChooserName("x");
    m->SetDateTime("x");
  }
  Entry entry = point.ToFileEntry();
  expectSameMessage(fromText<Entry>(
      "chooserName: \"me\" datetime: \"2026-01-01T00:00:00\" "
      "ignore: true aprioriSurfPointSource: Basemap aprioriRadiusSource: Ellipsoid "
      "aprioriRadiusSourceFile: \"dem.cub\" latitudeConstrained: true "
      "longitudeConstrained: true radiusConstrained: true aprioriX: 1000 aprioriY: 2000 aprioriZ: 3000 "
      "aprioriCovar: [4, 0.5, 0, 9, 0.25, 16] adjustedX: 1 adjustedY: 2 adjustedZ: 3 "
      "measures { serialnumber: \"S1\" type: Candidate choosername: \"x\" datetime: \"x\" } "
      "measures { serialnumber: \"S2\" type: Candidate choosername: \"x\" datetime: \"x\" } "
      "id: \"P1\" type: Fixed"), entry);
  EXPECT_EQ(entry.type(), Entry::Fixed);
  EXPECT_EQ(entry.choosername(), "me");
  EXPECT_TRUE(entry.ignore());
  // Flags that are false and values never set are left out of the entry instead of being written
  // as defaults. The reference index is missing because the reference is implicit.
  EXPECT_FALSE(entry.has_editlock());
  EXPECT_FALSE(entry.has_netfitrejected());
  EXPECT_FALSE(entry.has_referenceindex());
  EXPECT_EQ(entry.apriorisurfpointsource(), Entry::Basemap);
  EXPECT_EQ(entry.aprioriradiussource(), Entry::Ellipsoid);
  EXPECT_FALSE(entry.has_apriorisurfpointsourcefile());
  EXPECT_EQ(entry.aprioriradiussourcefile(), "dem.cub");
  EXPECT_EQ(entry.apriorix(), 1000.0);
  ASSERT_EQ(entry.aprioricovar_size(), 6);
  // The six values are the upper triangle row by row: (0,0), (0,1), (0,2), (1,1), (1,2), (2,2).
  // The zero is element (0,2), which was never set after the clear.
  double const upper[] = {4, 0.5, 0, 9, 0.25, 16};
  for (int i = 0; i < 6; i++) EXPECT_DOUBLE_EQ(entry.aprioricovar(i), upper[i]) << i;
  EXPECT_TRUE(entry.latitudeconstrained());
  EXPECT_TRUE(entry.longitudeconstrained());
  EXPECT_TRUE(entry.radiusconstrained());
  EXPECT_EQ(entry.adjustedz(), 3.0);
  EXPECT_EQ(entry.adjustedcovar_size(), 0);
  ASSERT_EQ(entry.measures_size(), 2);
  EXPECT_EQ(entry.measures(1).serialnumber(), "S2");

  struct TypeCase { ControlPoint::PointType type; Entry::PointType written; };
  for (TypeCase c : {TypeCase{ControlPoint::Fixed, Entry::Fixed},
                     TypeCase{ControlPoint::Constrained, Entry::Constrained},
                     TypeCase{ControlPoint::Free, Entry::Free}}) {
    ControlPoint typed("T");
    typed.SetType(c.type);
    EXPECT_EQ(typed.ToFileEntry().type(), c.written);
  }
  // A point that then takes a place without covariance is free, as its
  // entry, without covariance or flags, reads back.
  ControlPoint bits("B");
  bits.SetAprioriSurfacePoint(apriori);
  bits.SetAprioriSurfacePoint(at(1000, 2000, 3000));
  EXPECT_FALSE(bits.IsConstrained());
  Entry flagsOnly = bits.ToFileEntry();
  EXPECT_EQ(flagsOnly.aprioricovar_size(), 0);
  EXPECT_FALSE(flagsOnly.has_latitudeconstrained() || flagsOnly.has_longitudeconstrained() ||
               flagsOnly.has_radiusconstrained());
  EXPECT_FALSE(readEntry(flagsOnly).IsConstrained());

  // An untouched point writes no sources, coordinates or constraint flags, but it does write its
  // chooser name with the default Unknown.
  ControlPoint plain("Q");
  Entry bare = plain.ToFileEntry();
  EXPECT_FALSE(bare.has_apriorisurfpointsource());
  EXPECT_FALSE(bare.has_apriorix());
  EXPECT_FALSE(bare.has_latitudeconstrained());
  EXPECT_EQ(bare.choosername(), "Unknown");
}

TEST(ControlPoint, ReadsFileEntries) {
  // Types, including the obsolete ones.
  struct TypeCase { char const *text; ControlPoint::PointType type; };
  for (TypeCase c : {TypeCase{"obsolete_Tie", ControlPoint::Free},
                     TypeCase{"obsolete_Ground", ControlPoint::Fixed},
                     TypeCase{"Free", ControlPoint::Free},
                     TypeCase{"Constrained", ControlPoint::Constrained},
                     TypeCase{"Fixed", ControlPoint::Fixed}}) {
    Entry entry = fromText<Entry>(std::string("id: \"P\" type: ") + c.text);
    EXPECT_EQ(readEntry(entry).GetType(), c.type) << c.text;
  }

  // Sources without a counterpart read as None.
  typedef ControlPoint::SurfacePointSource SPS;
  typedef ControlPoint::RadiusSource RS;
  struct SourceCase { char const *text; SPS::Source surface; RS::Source radius; };
  SourceCase const sources[] = {
    {"None", SPS::None, RS::None}, {"User", SPS::User, RS::User},
    {"AverageOfMeasures", SPS::AverageOfMeasures, RS::AverageOfMeasures},
    {"Reference", SPS::Reference, RS::None}, {"Ellipsoid", SPS::None, RS::Ellipsoid},
    {"DEM", SPS::None, RS::DEM}, {"Basemap", SPS::Basemap, RS::None},
    {"BundleSolution", SPS::BundleSolution, RS::BundleSolution},
  };
  for (SourceCase const &c : sources) {
    // The same word is given to both fields, so one row covers a name that is valid for one of
    // them and not for the other, such as DEM.
    ControlPoint point = readEntry(entryFromText(std::string("aprioriSurfPointSource: ") + c.text +
                                                 " aprioriRadiusSource: " + c.text));
    EXPECT_EQ(point.GetAprioriSurfacePointSource(), c.surface) << c.text;
    EXPECT_EQ(point.GetAprioriRadiusSource(), c.radius) << c.text;
  }

  // Coordinates only when all three are there; constraints only with a covariance.
  EXPECT_FALSE(readEntry(entryFromText("aprioriX: 1 aprioriY: 2 aprioriCovar: [1,0,0,1,0,1] "
                                       "latitudeConstrained: true")).HasAprioriCoordinates());
  ControlPoint noCovar = readEntry(entryFromText(
      "aprioriX: 1000 aprioriY: 2 aprioriZ: 3 latitudeConstrained: true"));
  EXPECT_TRUE(noCovar.HasAprioriCoordinates());
  EXPECT_FALSE(noCovar.IsConstrained());
  std::string const flags =
      " latitudeConstrained: true longitudeConstrained: true radiusConstrained: true";
  ControlPoint all = readEntry(entryFromText(
      "aprioriX: 1000 aprioriY: 2 aprioriZ: 3 aprioriCovar: [4,0,0,9,0,16]" + flags));
  EXPECT_EQ(all.NumberOfConstrainedCoordinates(), 3);
  // Element (1, 1) is the fourth value of the packed list, 9, so the reader uses the same row
  // order as the writer.
  EXPECT_DOUBLE_EQ(all.GetAprioriSurfacePoint().GetRectangularMatrix()(1, 1), 9.0);
  char nullText[32];
  // Seventeen significant digits bring a double back unchanged from text, which matters because
  // Null is a special value that must be recognised exactly. The longest such text is 24
  // characters, so 32 is enough.
  std::snprintf(nullText, sizeof(nullText), "%.17g", Null);
  std::string const nullDiagonal =
      std::string("aprioriCovar: [") + nullText + ",0,0," + nullText + ",0,16]";
  // All three flags are set, but the variances of x and y are Null and just z has one, 16.
  // Longitude depends on x and y alone, so it comes back unconstrained, while z also enters
  // latitude and radius.
  ControlPoint zOnly = readEntry(entryFromText("aprioriX: 1000 aprioriY: 2 aprioriZ: 3 " +
                                               nullDiagonal + flags));
  EXPECT_TRUE(zOnly.IsLatitudeConstrained());
  EXPECT_FALSE(zOnly.IsLongitudeConstrained());
  EXPECT_TRUE(zOnly.IsRadiusConstrained());

  // Radii only when all three are valid.
  Entry located = entryFromText("aprioriX: 1000 aprioriY: 0 aprioriZ: 0 "
                                "adjustedX: 1000 adjustedY: 0 adjustedZ: 0");
  Distance r(3000, Distance::Meters);
  ControlPoint withRadii(located, r, r, Distance(2000, Distance::Meters));
  // Just the second radius is unset. The two valid ones must not be used by themselves, so the
  // place ends up with no radii at all.
  ControlPoint halfRadii(located, r, Distance(), r);
  SurfacePoint sp = withRadii.GetAdjustedSurfacePoint();
  // Sigmas in metres need radii, so a call that does not throw shows that the radii reached the
  // adjusted place. The call on halfRadii below makes the opposite check on the a priori place.
  EXPECT_NO_THROW(sp.SetSphericalSigmasDistance(Distance(1, Distance::Meters),
                                                Distance(1, Distance::Meters),
                                                Distance(1, Distance::Meters)));
  SurfacePoint without = halfRadii.GetAprioriSurfacePoint();
  expectError([&] {
    without.SetSphericalSigmasDistance(Distance(1, Distance::Meters), Distance(1, Distance::Meters),
                                       Distance(1, Distance::Meters)); },
    iException::ProgrammerError,
    "In order to use sigmas in meter units, the equitorial radius must be set with a call to "
    "SetRadii or an appropriate constructor");
}

TEST(ControlPoint, ReadingOrderAndReference) {
  // S1 is ignored, so an entry without a reference index gets S2 as its implicit reference.
  std::string const three =
      "measures { serialnumber: \"S1\" type: Candidate ignore: true } "
      "measures { serialnumber: \"S2\" type: Manual } "
      "measures { serialnumber: \"S3\" type: Manual } ";
  ControlPoint implicitRef = readEntry(entryFromText(three));
  EXPECT_EQ(implicitRef.GetReferenceSN(), "S2");
  EXPECT_FALSE(implicitRef.IsReferenceExplicit());
  // An implicit reference is not written; the reader works it out again from the measures.
  EXPECT_FALSE(implicitRef.ToFileEntry().has_referenceindex());

  // The lock is applied last, so a locked entry still gets its reference.
  ControlPoint locked = readEntry(entryFromText(three + "referenceIndex: 2 editLock: true"));
  EXPECT_TRUE(locked.IsEditLocked());
  EXPECT_EQ(locked.GetReferenceSN(), "S3");
  EXPECT_TRUE(locked.IsReferenceExplicit());
  Entry written = locked.ToFileEntry();
  EXPECT_EQ(written.referenceindex(), 2);
  // S3 has no lock of its own: it counts as locked because it is the reference of a locked point,
  // and it is written that way. S2 is neither, so its field is left out.
  EXPECT_TRUE(written.measures(2).editlock());
  EXPECT_FALSE(written.measures(1).has_editlock());
  ControlPoint again = readEntry(written);
  EXPECT_TRUE(again.GetMeasure(2)->IsEditLocked());
  // Before the writing, unlocking the point would have freed S3. After it, the lock belongs to the
  // measure and outlives that of the point.
  again.SetEditLock(false);
  EXPECT_TRUE(again.GetMeasure(2)->IsEditLocked());  // now its own lock

  struct Bad { char const *what; std::string text; std::string message; };
  // With three measures the valid reference indexes are 0 to 2, so 3 and -1 are the nearest wrong
  // values on either side. The covariance cases with 2 and 5 values fail on the count, before any
  // place is needed for the adjusted one.
  Bad const bad[] = {
    {"duplicate", "measures { serialnumber: \"S1\" type: Manual } "
                  "measures { serialnumber: \"S1\" type: Manual }",
     "The SerialNumber is not unique. A measure with serial number [S1] already exists for "
     "ControlPoint [P]"},
    {"reference", three + "referenceIndex: 3",
     "Control point [P] names the reference measure [3] but has [3] measures"},
    {"negative", three + "referenceIndex: -1",
     "Control point [P] names the reference measure [-1] but has [3] measures"},
    {"apriori covariance", "aprioriX: 1 aprioriY: 1 aprioriZ: 1 aprioriCovar: [1, 2]",
     "Control point [P] has an a priori covariance of [2] values; six are needed"},
    {"adjusted covariance", "adjustedCovar: [1, 2, 3, 4, 5]",
     "Control point [P] has an adjusted covariance of [5] values; six are needed"},
    // The surface point refuses a covariance at the body's centre; the
    // half-built point is released (the leak checkers of the sanitizer
    // build and valgrind see it otherwise).
    {"apriori covariance at the centre",
     three + "aprioriX: 0 aprioriY: 0 aprioriZ: 0 aprioriCovar: [1, 0, 0, 1, 0, 1]",
     "A point must be set before a variance/covariance matrix can be set."},
    {"adjusted covariance at the centre",
     three + "adjustedX: 0 adjustedY: 0 adjustedZ: 0 adjustedCovar: [1, 0, 0, 1, 0, 1]",
     "A point must be set before a variance/covariance matrix can be set."},
  };
  for (Bad const &b : bad) {
    SCOPED_TRACE(b.what);
    // The constructor itself throws, so no point comes into being and no destructor of
    // ControlPoint runs; whatever was built up to then must be released on the way out.
    expectError([&] { readEntry(entryFromText(b.text)); }, iException::ProgrammerError,
                b.message);
  }
}
