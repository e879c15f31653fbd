/*
 * Drives control networks through files and checks what comes back. PVL text, binary messages or
 * network objects are written into a temporary directory, ControlNetVersioner reads or writes
 * them, and the tests compare the resulting messages or the error report with expected values.
 * Small builders nest measures in points and points in a network, so that a case spells out just
 * the keywords it is about. The toolkit's error state and the iException list outlast a single
 * call, so the fixture resets them around the tests, and a check on the number of pending errors
 * depends on that clean start.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ControlMeasure.h"
#include "ControlNet.h"
#include "ControlNetFixtures.h"
#include "ControlNetFileV0002.h"
#include "ControlNetTargetRadii.h"
#include "ControlNetVersioner.h"
#include "ControlPoint.h"
#include "Filename.h"
#include "iException.h"
#include "NaifToolkit.h"
#include "OrvaTestSupport.h"

using namespace Orva;
using namespace OrvaTest;

typedef ControlPointFileEntryV0002 Point;
typedef ControlPointFileEntryV0002_Measure Measure;

namespace {
  // Shared by the tests below: it gives them a directory for their files, helpers that go from PVL
  // text to a network or to an error report, and a known error state. Failing reads are the
  // subject of many tests, so without the resets one test's errors could show up in the next.
  class ControlNetVersionerTest : public ::testing::Test {
    protected:
      // The toolkit keeps a signalled error until it is reset, and an upgrade from version 1 fails
      // when it finds one pending. A test must therefore not start with an error signalled earlier
      // in the same process.
      void SetUp() override {
        reset_c();
      }
      void TearDown() override {
        reset_c();
        iException::Clear();
      }

      // Returns the full path of the written file. The default name is the one that the error
      // checks expect between the brackets of the wrapping message, so a case that uses another
      // name must pass that name to expectWrapped as well.
      std::string write(std::string const &text, std::string const &name = "net.net") {
        std::string file = dir.file(name);
        writeFile(file, text);
        return file;
      }

      // Read() returns a new object that the caller owns, so it goes straight into a unique_ptr.
      // Exceptions pass through, and a test that expects one uses readErrors instead.
      std::unique_ptr<ControlNetFileV0002> read(std::string const &text) {
        return std::unique_ptr<ControlNetFileV0002>(
            ControlNetVersioner::Read(Filename(write(text))));
      }

      //! Reads the network and returns the thread's error report, newest first.
      std::string readErrors(std::string const &text) {
        return errorsOf([&] { read(text); });
      }

      // GoogleTest builds a new fixture object for each test, so tests can reuse names such as
      // net.net without sharing a directory object.
      TempDir dir;
  };

  // Builds a whole PVL label around the given points. An empty version leaves the Version keyword
  // out altogether, which the reader takes as version 1. The text ends in "End" and a newline,
  // four characters that one case below cuts off to add another object.
  std::string network(std::string const &version, std::string const &points,
                      std::string const &target = "Mars") {
    return "Object = ControlNetwork\n  NetworkId = Net\n  TargetName = " + target +
           "\n  UserName = me\n  Created = 2026-01-01T00:00:00\n"
           "  LastModified = 2026-01-02T00:00:00\n  Description = \"a network\"\n" +
           (version.empty() ? "" : "  Version = " + version + "\n") + points +
           "End_Object\nEnd\n";
  }

  // Measures go after the keywords but before End_Object, because they are groups nested inside
  // the point's object.
  std::string point(std::string const &keywords, std::string const &measures = "") {
    return "  Object = ControlPoint\n" + keywords + measures + "  End_Object\n";
  }

  std::string measure(std::string const &keywords) {
    return "    Group = ControlMeasure\n" + keywords + "    End_Group\n";
  }

  // The smallest measure that reads: without SerialNumber or without MeasureType the read fails,
  // as two cases of LatestVersionReadingRules show.
  std::string const kMeasure = measure("      SerialNumber = S1\n      MeasureType = Candidate\n");
  // The smallest point that reads in version 4. Cases append keywords to it, so it must stay an
  // unfinished list of keywords without the surrounding object.
  std::string const kFree = "    PointId = P\n    PointType = Free\n";

  // The wrapping message must stand at position 0, since the report runs from the newest error to
  // the oldest and the wrap is added last. The cause is searched for anywhere, because other
  // messages may lie between the two.
  void expectWrapped(std::string const &errors, std::string const &name,
                     std::string const &inner) {
    EXPECT_EQ(errors.find("**I/O ERROR** Reading the control network [" + name + "] failed"), 0u)
        << errors;
    EXPECT_NE(errors.find(inner), std::string::npos) << errors;
  }
}

// The label alone settles which reader is used. The binary object is recognised whatever its case
// and underscores, it wins over a PVL network in the same label, and a network nested in another
// object is not found. Nearly all cases are refused soon after that choice, so the error text
// tells which branch was taken.
TEST_F(ControlNetVersionerTest, KindAndVersionComeFromTheLabel) {
  // Has no closing End line, so that it can be placed after a ControlNetwork object whose own End
  // was cut off. Version 3 makes the binary branch fail with a message that the PVL branch does
  // not give.
  std::string const binary3 =
      "Object = ProtoBuffer\n  Group = ControlNetworkInfo\n    Version = 3\n  End_Group\n"
      "End_Object\n";
  // The inner text is a piece of the error beneath the wrap. It is what tells the branches apart,
  // as the outer message is the same for all cases.
  struct Case { char const *name; std::string text; char const *inner; };
  Case const cases[] = {
    {"binary name in other case", "Object = proto_BUFFER\n  Group = ControlNetworkInfo\n"
     "    Version = 3\n  End_Group\nEnd_Object\nEnd\n",
     "The binary file version [3] is not supported"},
    {"binary before PVL", network("4", "").substr(0, network("4", "").size() - 4) + binary3 +
     "End\n",
     "The binary file version [3] is not supported"},
    {"binary without version is version 1", "Object = ProtoBuffer\n  Group = ControlNetworkInfo"
     "\n  End_Group\nEnd_Object\nEnd\n", "Unable to find object [Core]"},
    {"binary without its group", "Object = ProtoBuffer\nEnd_Object\nEnd\n",
     "Unable to find group [ControlNetworkInfo]"},
    {"nested network", "Object = Outer\n" + network("4", "") + "End_Object\nEnd\n",
     "Could not determine the control network file type"},
    {"PVL version 5", network("5", ""), "The Pvl file version [5] is not supported"},
    {"PVL version 4.0", network("4.0", ""), "Cannot convert (4.0) to an integer"},
    {"PVL version 0", network("0", ""), "The Pvl file version [0] is not supported"},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.name);
    expectWrapped(readErrors(c.text), "net.net", c.inner);
  }

  // The wrap names the file without its directory.
  std::string const missing = dir.file("sub/none.net");
  expectWrapped(errorsOf([&] { ControlNetVersioner::Read(Filename(missing)); }), "none.net",
                "none.net");
}

// A version 4 network needs no upgrade, so this shows the plain copying from keywords to message
// fields. The values are picked to show the copy rules as well: repeated names, mixed case, units,
// truth words and a list that is too long.
TEST_F(ControlNetVersionerTest, LatestVersionFillsTheMessages) {
  std::unique_ptr<ControlNetFileV0002> net = read(network("4",
      point("    PointId = P1\n    pointid = second\n    PointType = Constrained\n"
            "    ChooserName = chooser\n    DateTime = 2026-03-04T05:06:07\n"
            "    AprioriXYZSource = BundleSolution\n    AprioriXYZSourceFile = sol.txt\n"
            "    AprioriRadiusSource = DEM\n    AprioriRadiusSourceFile = dem.cub\n"
            "    NetfitRejected = true\n    EditLock = YES\n    Ignore = False\n"
            "    AprioriX = 1.5 <meters>\n    AprioriY = -2.5\n    AprioriZ = 3.25\n"
            "    AdjustedX = 4\n    AdjustedY = 5\n    AdjustedZ = 6\n"
            "    LatitudeConstrained = True\n    LongitudeConstrained = 1\n"
            "    AprioriCovarianceMatrix = (1, 2, 3, 4, 5, 6, 7)\n"
            "    AdjustedCovarianceMatrix = (6, 5, 4, 3, 2, 1)\n"
            "    AprioriLatitude = 12\n",
            measure("      SerialNumber = S1\n      MeasureType = REGISTEREDSUBPIXEL\n"
                    "      ChooserName = m1\n      Sample = 10.5\n      Line = 20.5\n"
                    "      SampleResidual = 0.1 <pixels>\n      LineResidual = -0.2\n"
                    "      DateTime = 2026\n      Diameter = 7\n      EditLock = true\n"
                    "      Ignore = yes\n      NetfitRejected = True\n"
                    "      AprioriSample = 10\n      AprioriLine = 20\n"
                    "      SampleSigma = 0.5\n      LineSigma = 0.25\n"
                    "      Reference = True\n      GoodnessOfFit = 0.9\n"
                    "      Eccentricity = 0.125\n") +
            measure("      SerialNumber = S2\n      MeasureType = manual\n"
                    "      Reference = TRUE\n") +
            measure("      SerialNumber = S3\n      MeasureType = RegisteredPixel\n"
                    "      Reference = yes\n")) +
      point(kFree)));

  ControlNetFileHeaderV0002 const &header = net->GetHeader();
  EXPECT_EQ(header.networkid(), "Net");
  EXPECT_EQ(header.targetname(), "Mars");
  EXPECT_EQ(header.username(), "me");
  EXPECT_EQ(header.created(), "2026-01-01T00:00:00");
  EXPECT_EQ(header.lastmodified(), "2026-01-02T00:00:00");
  EXPECT_EQ(header.description(), "a network");
  // A PVL read leaves a single size of 0 in the header whatever the number of points: here there
  // are two, and the network without points at the end of this test has the same one entry. After
  // such a read the list cannot serve as a point count.
  ASSERT_EQ(header.pointmessagesizes_size(), 1);
  EXPECT_EQ(header.pointmessagesizes(0), 0);

  ASSERT_EQ(net->GetPointEntries().size(), 2);
  Point const &p = net->GetPointEntries()[0];
  // The id is given twice, the second time as pointid. The first value is kept and the repeat
  // raises no error, unlike a second Sample in a measure, which is refused.
  EXPECT_EQ(p.id(), "P1");
  EXPECT_EQ(p.type(), Point::Constrained);
  EXPECT_EQ(p.choosername(), "chooser");
  EXPECT_EQ(p.datetime(), "2026-03-04T05:06:07");
  EXPECT_EQ(p.apriorisurfpointsource(), Point::BundleSolution);
  EXPECT_EQ(p.apriorisurfpointsourcefile(), "sol.txt");
  EXPECT_EQ(p.aprioriradiussource(), Point::DEM);
  EXPECT_EQ(p.aprioriradiussourcefile(), "dem.cub");
  EXPECT_TRUE(p.netfitrejected());
  EXPECT_TRUE(p.editlock());
  // A false flag is left unset rather than stored as false, so code that compares messages must
  // not expect the field to be present.
  EXPECT_FALSE(p.has_ignore());
  // The input is 1.5 <meters>; the unit is dropped without any conversion.
  EXPECT_EQ(p.apriorix(), 1.5);
  EXPECT_EQ(p.aprioriy(), -2.5);
  EXPECT_EQ(p.aprioriz(), 3.25);
  EXPECT_EQ(p.adjustedz(), 6.0);
  EXPECT_TRUE(p.latitudeconstrained());
  // True and YES count as true for a flag, but 1 does not. The keyword is then treated like a
  // false one and the field stays unset.
  EXPECT_FALSE(p.has_longitudeconstrained());
  EXPECT_FALSE(p.has_radiusconstrained());
  // Seven values were given and the first six are kept. Too many are tolerated, whereas five make
  // the read fail with an array bounds error.
  EXPECT_EQ(std::vector<double>(p.aprioricovar().begin(), p.aprioricovar().end()),
            (std::vector<double>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(std::vector<double>(p.adjustedcovar().begin(), p.adjustedcovar().end()),
            (std::vector<double>{6, 5, 4, 3, 2, 1}));
  // Counted from 0, so this is S2. S1 says True and S2 says TRUE, and the later one replaces the
  // earlier; S3 says yes, which does not count for Reference although it does for flags such as
  // Ignore.
  EXPECT_EQ(p.referenceindex(), 1);
  // AprioriLatitude has no field in the message. On a point such a keyword is dropped silently and
  // does not become a log entry.
  EXPECT_EQ(p.log_size(), 0);

  ASSERT_EQ(p.measures_size(), 3);
  Measure const &m = p.measures(0);
  EXPECT_EQ(m.serialnumber(), "S1");
  // Measure types are matched in any case: the text was REGISTEREDSUBPIXEL, and the next measure
  // says manual. Point types, by contrast, must match exactly.
  EXPECT_EQ(m.type(), Measure::RegisteredSubPixel);
  EXPECT_EQ(m.choosername(), "m1");
  EXPECT_EQ(m.sample(), 10.5);
  EXPECT_EQ(m.line(), 20.5);
  EXPECT_EQ(m.sampleresidual(), 0.1);
  EXPECT_EQ(m.lineresidual(), -0.2);
  EXPECT_EQ(m.datetime(), "2026");
  EXPECT_EQ(m.diameter(), 7.0);
  EXPECT_TRUE(m.editlock());
  EXPECT_TRUE(m.ignore());
  EXPECT_TRUE(m.netfitrejected());
  EXPECT_EQ(m.apriorisample(), 10.0);
  EXPECT_EQ(m.aprioriline(), 20.0);
  EXPECT_EQ(m.samplesigma(), 0.5);
  EXPECT_EQ(m.linesigma(), 0.25);
  // GoodnessOfFit and Eccentricity become log entries with the numbers 2 and 1. They stand in the
  // order of the keywords in the file, not in the order of their numbers.
  ASSERT_EQ(m.log_size(), 2);
  EXPECT_EQ(m.log(0).doubledatatype(), 2);
  EXPECT_EQ(m.log(0).doubledatavalue(), 0.9);
  EXPECT_EQ(m.log(1).doubledatatype(), 1);
  EXPECT_EQ(p.measures(1).type(), Measure::Manual);
  EXPECT_EQ(p.measures(2).type(), Measure::RegisteredPixel);

  Point const &free = net->GetPointEntries()[1];
  EXPECT_EQ(free.type(), Point::Free);
  EXPECT_EQ(free.measures_size(), 0);
  // With no measure marked as reference the index stays unset. Its presence has to be asked for,
  // since 0 would be a valid index.
  EXPECT_FALSE(free.has_referenceindex());

  std::unique_ptr<ControlNetFileV0002> empty = read(network("4", ""));
  EXPECT_EQ(empty->GetPointEntries().size(), 0);
  EXPECT_EQ(empty->GetHeader().pointmessagesizes_size(), 1);
}

// Shows what version 4 tolerates and what it refuses. An unmatched PointType silently becomes
// Free, while an unknown measure type or source name is an error. Unknown keywords are ignored on
// a point but refused in a measure.
TEST_F(ControlNetVersionerTest, LatestVersionReadingRules) {
  struct Case {
    char const *name;
    std::string points;
    std::string error;  //!< Empty when the network reads.
    // Called just for cases that read. Cases with an error text leave it empty, and calling an
    // empty std::function would throw, so a case without an error text needs a check.
    std::function<void(ControlNetFileV0002 const &)> check;
  };
  auto firstType = [](Point::PointType type) {
    // The type is captured by value because this lambda outlives the call that creates it; a
    // reference to the parameter would dangle by the time the check runs.
    return [type](ControlNetFileV0002 const &net) {
      EXPECT_EQ(net.GetPointEntries()[0].type(), type);
    };
  };
  // A missing id and a missing serial number share one general message about required information,
  // while a missing PointType or MeasureType is reported by its keyword's name. Source names are
  // matched exactly, so user and dem are refused where User and DEM are accepted.
  Case const cases[] = {
    {"fixed", point("    PointId = P\n    PointType = Fixed\n"), "", firstType(Point::Fixed)},
    {"fixed in lower case", point("    PointId = P\n    PointType = fixed\n"), "",
     firstType(Point::Free)},
    {"ground left in version 4", point("    PointId = P\n    PointType = Ground\n"), "",
     firstType(Point::Free)},
    {"no point type", point("    PointId = P\n"), "Keyword [PointType] does not exist", {}},
    {"no point id", point("    PointType = Free\n", kMeasure),
     "There is missing required information in the control points or measures", {}},
    {"no serial number", point(kFree, measure("      MeasureType = Manual\n")),
     "There is missing required information in the control points or measures", {}},
    {"no measure type", point(kFree, measure("      SerialNumber = S\n")),
     "Keyword [MeasureType] does not exist", {}},
    {"version-1 measure type", point(kFree, measure("      SerialNumber = S\n"
                                                     "      MeasureType = Estimated\n")),
     "Unknown measure type [estimated]", {}},
    {"sample twice", point(kFree, measure("      SerialNumber = S\n      MeasureType = Manual\n"
                                          "      Sample = 1\n      Sample = 2\n")),
     "Unhandled or duplicate keywords in control measure [Sample]", {}},
    {"log name in other case", point(kFree, measure("      SerialNumber = S\n"
                                                     "      MeasureType = Manual\n"
                                                     "      goodnessoffit = 0.9\n")),
     "Unhandled or duplicate keywords in control measure [goodnessoffit]", {}},
    {"log value not a number", point(kFree, measure("      SerialNumber = S\n"
                                                     "      MeasureType = Manual\n"
                                                     "      GoodnessOfFit = high\n")),
     "high", {}},
    {"sample not a number", point(kFree, measure("      SerialNumber = S\n"
                                                  "      MeasureType = Manual\n"
                                                  "      Sample = left\n")),
     "left", {}},
    {"five covariance values", point(kFree + "    AprioriCovarianceMatrix = (1, 2, 3, 4, 5)\n"),
     "out of array bounds", {}},
    {"XYZ source Ellipsoid", point(kFree + "    AprioriXYZSource = Ellipsoid\n"),
     "Invalid AprioriXYZSource [Ellipsoid]", {}},
    {"XYZ source in lower case", point(kFree + "    AprioriXYZSource = user\n"),
     "Invalid AprioriXYZSource [user]", {}},
    {"radius source Basemap", point(kFree + "    AprioriRadiusSource = Basemap\n"), "",
     [](ControlNetFileV0002 const &net) {
       EXPECT_EQ(net.GetPointEntries()[0].aprioriradiussource(), Point::Basemap);
     }},
    {"radius source in lower case", point(kFree + "    AprioriRadiusSource = dem\n"),
     "Invalid AprioriRadiusSource, [dem]", {}},
    {"sources None", point(kFree + "    AprioriXYZSource = None\n"
                                   "    AprioriRadiusSource = None\n"), "",
     [](ControlNetFileV0002 const &net) {
       // The word None is stored as a value of the field rather than leaving the field unset,
       // which is why its presence is checked too.
       EXPECT_TRUE(net.GetPointEntries()[0].has_apriorisurfpointsource());
       EXPECT_EQ(net.GetPointEntries()[0].aprioriradiussource(), Point::None);
     }},
    {"keywords outside the table", point(kFree + "    AprioriLatitude = 5\n    Held = True\n"),
     "", firstType(Point::Free)},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.name);
    std::string const text = network("4", c.points);
    if (c.error.empty()) {
      std::unique_ptr<ControlNetFileV0002> net = read(text);
      // The checks index point 0, so the count has to be settled first. A failed ASSERT returns
      // from the whole test, and the remaining cases then do not run.
      ASSERT_EQ(net->GetPointEntries().size(), 1);
      c.check(*net);
    }
    else {
      expectWrapped(readErrors(text), "net.net", c.error);
    }
  }

  // Header keywords are required in version 4. In version 1 the same omission is reported as an
  // unrecognised target, because the radii are looked up first.
  expectWrapped(readErrors("Object = ControlNetwork\n  NetworkId = N\n  Version = 4\n"
                           "End_Object\nEnd\n"),
                "net.net", "Keyword [TargetName] does not exist");
}

// Takes version 1 through all the upgrades in one read. The five points differ in what they
// supply: latitude and longitude with sigmas, a position without sigmas, two rival positions,
// sigmas out of range, and a ready-made covariance matrix.
TEST_F(ControlNetVersionerTest, VersionOneUpgrades) {
  // Values from ControlNetFileV0002Expected.py: the point at latitude 30,
  // longitude 45, radius 3390000 m with sigmas of 50, 100 and 20 m.
  double const xyz[3] = {2075942.5570087435, 2075942.5570087435, 1694999.9999999995};
  // The upper triangle of a symmetric 3 by 3 matrix, row by row: xx, xy, xz, yy, yz, zz. The last
  // can be traced by hand. A sigma of 50 m becomes an angle on the target radius of 3396190 m,
  // which is 49.909 m at this point's 3390000 m. At latitude 30, zz is 0.25 * 20 squared + 0.75 *
  // 49.909 squared, or 100 + 1868.17 = 1968.17.
  double const covar[6] = {3263.6189396092996, -2340.8951516874395, -640.2032784116824,
                           3263.618939609299, -640.2032784116823, 1968.1713637655791};
  // The empty version leaves the keyword out, so the network is read as version 1.
  std::unique_ptr<ControlNetFileV0002> net = read(network("",
      point("    PointType = Tie\n    PointId = Held\n    Held = True\n"
            "    ChooserName = \"\"\n    DateTime = \"\"\n"
            "    AprioriLatLonSource = Basemap\n    AprioriLatLonSourceFile = base.cub\n"
            "    AprioriLatitude = 30\n    AprioriLongitude = 45\n"
            "    AprioriRadius = 3390000\n    AprioriSigmaLatitude = 50\n"
            "    AprioriSigmaLongitude = 100\n    AprioriSigmaRadius = 20\n",
            measure("      SerialNumber = S1\n      MeasureType = ValidatedManual\n"
                    "      ErrorSample = 0\n      ErrorLine = 0.25\n      Diameter = 0\n"
                    "      ErrorMagnitude = 3\n      ZScore = 1\n      ChooserName = \"\"\n") +
            measure("      SerialNumber = S2\n      MeasureType = UNMEASURED\n") +
            measure("      SerialNumber = S3\n      MeasureType = Manual\n") +
            measure("      SerialNumber = S4\n      MeasureType = automaticsubpixel\n")) +
      point("    PointType = Tie\n    PointId = NotHeld\n    Held = TRUE\n"
            "    Latitude = 0\n    Longitude = 90\n    Radius = 1000\n") +
      point("    PointType = Tie\n    PointId = Both\n    X = 7\n    Y = 8\n    Z = 9\n"
            "    Latitude = 0\n    Longitude = 0\n    Radius = 5\n") +
      point("    PointType = Ground\n    PointId = Wide\n    AprioriX = 1000\n"
            "    AprioriY = 0\n    AprioriZ = 0\n    AprioriSigmaLatitude = 0\n"
            "    AprioriSigmaRadius = 20000\n    AdjustedX = 1000\n    AdjustedY = 0\n"
            "    AdjustedZ = 0\n    AdjustedSigmaLongitude = -1\n") +
      point("    PointType = Ground\n    PointId = Apost\n"
            "    ApostCovarianceMatrix = (1, 0, 0, 1, 0, 1)\n")));

  ASSERT_EQ(net->GetPointEntries().size(), 5);
  Point const &held = net->GetPointEntries()[0];
  EXPECT_EQ(held.type(), Point::Constrained);
  // ChooserName and DateTime were given as empty quoted texts. The upgrade treats these as not
  // given, so the fields are absent instead of holding empty strings.
  EXPECT_FALSE(held.has_choosername());
  EXPECT_FALSE(held.has_datetime());
  // Version 1 calls this keyword AprioriLatLonSource. The source and its file are carried over
  // although the coordinates themselves are converted to x, y and z.
  EXPECT_EQ(held.apriorisurfpointsource(), Point::Basemap);
  EXPECT_EQ(held.apriorisurfpointsourcefile(), "base.cub");
  EXPECT_NEAR(held.apriorix(), xyz[0], 1e-6);
  EXPECT_NEAR(held.aprioriy(), xyz[1], 1e-6);
  EXPECT_NEAR(held.aprioriz(), xyz[2], 1e-6);
  ASSERT_EQ(held.aprioricovar_size(), 6);
  // The tolerance is 3.3e-6, which is about one part in 1e9 of the largest element, 3263.6. A
  // bound of 1e-9 itself would be close to the rounding of the arithmetic.
  for (int i = 0; i < 6; i++) EXPECT_NEAR(held.aprioricovar(i), covar[i], 1e-9 * 3300) << i;
  // Each of the three a priori sigmas was given for this point, and a given sigma marks its
  // coordinate as constrained.
  EXPECT_TRUE(held.latitudeconstrained());
  EXPECT_TRUE(held.longitudeconstrained());
  EXPECT_TRUE(held.radiusconstrained());
  ASSERT_EQ(held.measures_size(), 4);
  Measure const &m = held.measures(0);
  // Version 1 measure types are renamed, in any case: ValidatedManual becomes RegisteredPixel,
  // UNMEASURED becomes Candidate and automaticsubpixel becomes RegisteredSubPixel. Manual keeps
  // its name.
  EXPECT_EQ(m.type(), Measure::RegisteredPixel);
  // ErrorSample was 0, which counts as not given, while ErrorLine = 0.25 is carried over as the
  // line residual. The Diameter of 0 is dropped in the same way.
  EXPECT_FALSE(m.has_sampleresidual());
  EXPECT_EQ(m.lineresidual(), 0.25);
  EXPECT_FALSE(m.has_diameter());
  EXPECT_FALSE(m.has_choosername());
  // ErrorMagnitude and ZScore are removed by the upgrade. Left in place, they would have to become
  // log entries or be refused as unhandled keywords.
  EXPECT_EQ(m.log_size(), 0);
  EXPECT_EQ(held.measures(1).type(), Measure::Candidate);
  EXPECT_EQ(held.measures(2).type(), Measure::Manual);
  EXPECT_EQ(held.measures(3).type(), Measure::RegisteredSubPixel);

  Point const &notHeld = net->GetPointEntries()[1];
  // Held = TRUE, in capitals, does not hold this point: a Tie without sigmas ends as Free.
  EXPECT_EQ(notHeld.type(), Point::Free);
  // Latitude 0, longitude 90 and radius 1000 give (0, 1000, 0). The cosine of 90 degrees is not
  // exactly 0 in floating point, hence a tolerance instead of equality.
  EXPECT_NEAR(notHeld.adjustedx(), 0.0, 1e-9);
  EXPECT_NEAR(notHeld.adjustedy(), 1000.0, 1e-9);
  // The point has no a priori keywords, so its a priori position is taken from the same latitude,
  // longitude and radius as the adjusted one.
  EXPECT_NEAR(notHeld.aprioriy(), 1000.0, 1e-9);
  EXPECT_EQ(notHeld.aprioricovar_size(), 0);
  EXPECT_FALSE(notHeld.latitudeconstrained());
  EXPECT_FALSE(notHeld.radiusconstrained());

  // Where both forms are given, X, Y and Z supply the adjusted position. The a priori position
  // still comes from latitude 0, longitude 0 and radius 5, which is (5, 0, 0).
  EXPECT_EQ(net->GetPointEntries()[2].adjustedx(), 7.0);
  EXPECT_EQ(net->GetPointEntries()[2].apriorix(), 5.0);

  // Sigmas of 0, 20000 or -1 count as 10000 m, yet mark their coordinate.
  Point const &wide = net->GetPointEntries()[3];
  EXPECT_EQ(wide.type(), Point::Constrained);
  EXPECT_TRUE(wide.latitudeconstrained());
  // There is no a priori sigma for longitude here. The mark comes from AdjustedSigmaLongitude, so
  // both sets of sigmas have to be looked at before deciding which coordinates are constrained.
  EXPECT_TRUE(wide.longitudeconstrained());
  ASSERT_EQ(wide.aprioricovar_size(), 6);
  // One sigma of a set is enough to produce the full matrix: just the longitude sigma was given on
  // the adjusted side, and the two missing ones also count as 10000 m.
  ASSERT_EQ(wide.adjustedcovar_size(), 6);
  // At latitude 0, longitude 0 the matrix is diagonal: (radius, lon, lat) sigmas squared.
  EXPECT_NEAR(wide.aprioricovar(0), 1e8, 1e-3);
  // An error of 10000 m is turned into an angle on the Mars radius of 3396190 m and applied at
  // this point's radius of 1000 m. That is 10000 * 1000 / 3396190 = 2.944 m, and squared about
  // 8.67. Element 0 is along the radius and is not scaled, so it stays 1e8.
  EXPECT_NEAR(wide.aprioricovar(3), 1e8 * std::pow(1000.0 / 3396190.0, 2), 1e-6);
  EXPECT_NEAR(wide.adjustedcovar(5), 1e8 * std::pow(1000.0 / 3396190.0, 2), 1e-6);

  Point const &apost = net->GetPointEntries()[4];
  EXPECT_EQ(apost.type(), Point::Constrained);
  // ApostCovarianceMatrix is taken over as the adjusted matrix. It brings no sigmas with it, so no
  // latitude constraint is marked.
  EXPECT_EQ(apost.adjustedcovar_size(), 6);
  EXPECT_FALSE(apost.latitudeconstrained());
}

// The upgrade from version 1 converts coordinates and sigmas and so needs the target's radii. An
// unknown target and a missing TargetName fail with the same message, even though this point has
// nothing to convert.
TEST_F(ControlNetVersionerTest, VersionOneNeedsTheTargetRadii) {
  std::string const points = point("    PointType = Tie\n    PointId = P\n");
  expectWrapped(readErrors(network("1", points, "Vulcan")), "net.net",
                "The target name is not recognized");
  expectWrapped(readErrors("Object = ControlNetwork\n  Version = 1\nEnd_Object\nEnd\n"),
                "net.net", "The target name is not recognized");
  // The same points and unknown target read without trouble from version 2 on, where no radii are
  // needed.
  std::unique_ptr<ControlNetFileV0002> later = read(network("2", points, "Vulcan"));
  EXPECT_EQ(later->GetPointEntries()[0].type(), Point::Free);

  // A toolkit error pending before the upgrade is reported as it is.
  setmsg_c("An error left behind.");
  // The long message has to be set before the error is signalled, because signalling is what puts
  // the toolkit into its failed state. The network read next has a known target, so the pending
  // error is the sole reason for its failure. TearDown clears it afterwards.
  sigerr_c("SPICE(ORVALEFTOVER)");
  expectWrapped(readErrors(network("1", points)), "net.net", "SPICE(ORVALEFTOVER)");
}

// Version 1 is used on purpose, as its upgrade goes through the toolkit, whose global state is not
// made for concurrent calls. Four threads read the same file five times each, making 20 reads that
// can overlap.
TEST_F(ControlNetVersionerTest, VersionOneNetworksReadOnSeveralThreads) {
  std::string const file = write(network("1", point("    PointType = Tie\n    PointId = P\n"
                                                    "    AprioriSigmaRadius = 5\n"
                                                    "    AprioriX = 1000\n    AprioriY = 0\n"
                                                    "    AprioriZ = 0\n")));
  // Sized before the threads start, so that no thread causes a reallocation. Each thread writes
  // its own element, which needs no lock, and -1 marks a thread that stored nothing.
  std::vector<int> types(4, -1);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; t++) {
    // The thread number is copied because the loop changes it while the thread runs. The file name
    // and the vector are taken by reference and outlive the threads, which are joined before the
    // end of the test.
    threads.emplace_back([&, t] {
      for (int i = 0; i < 5; i++) {
        std::unique_ptr<ControlNetFileV0002> net(ControlNetVersioner::Read(Filename(file)));
        types[t] = net->GetPointEntries()[0].type();
      }
    });
  }
  // All threads must have ended before the results are compared. Destroying a thread object that
  // is still joinable would also terminate the program.
  for (std::thread &thread : threads) thread.join();
  EXPECT_EQ(types, std::vector<int>(4, Point::Constrained));
}

// In version 2 a Tie with a covariance matrix becomes Constrained, one without becomes Free, and
// Ground becomes Fixed. In version 3 Ground still becomes Fixed, but the match is exact, so ground
// in lower case falls through to Free.
TEST_F(ControlNetVersionerTest, VersionTwoAndThreeTypes) {
  std::unique_ptr<ControlNetFileV0002> two = read(network("2",
      point("    PointId = A\n    PointType = Tie\n"
            "    AdjustedCovarianceMatrix = (1, 0, 0, 1, 0, 1)\n") +
      point("    PointId = B\n    PointType = Ground\n") +
      point("    PointId = C\n    PointType = Tie\n")));
  EXPECT_EQ(two->GetPointEntries()[0].type(), Point::Constrained);
  EXPECT_EQ(two->GetPointEntries()[1].type(), Point::Fixed);
  EXPECT_EQ(two->GetPointEntries()[2].type(), Point::Free);

  std::unique_ptr<ControlNetFileV0002> three = read(network("3",
      point("    PointId = A\n    PointType = ground\n") +
      point("    PointId = B\n    PointType = Ground\n")));
  EXPECT_EQ(three->GetPointEntries()[0].type(), Point::Free);
  EXPECT_EQ(three->GetPointEntries()[1].type(), Point::Fixed);

  expectWrapped(readErrors(network("3", point("    PointId = A\n"))), "net.net",
                "Keyword [PointType] does not exist");
}

// Writes three points of different types as PVL and compares whole messages after reading them
// back, so a field lost, added or altered on either side is noticed. The long decimal numbers have
// 14 significant digits that the text has to preserve.
TEST_F(ControlNetVersionerTest, PvlFormReadsBack) {
  ControlNetFileV0002 net;
  net.GetHeader().set_networkid("Round trip");
  net.GetHeader().set_targetname("Mars");
  net.GetHeader().set_created("c");
  net.GetHeader().set_lastmodified("l");
  net.GetHeader().set_description("d");
  net.GetHeader().set_username("u");
  for (int i = 0; i < 3; i++) {
    Point p;
    p.set_id("P" + std::to_string(i));
    p.set_type(i == 0 ? Point::Fixed : i == 1 ? Point::Constrained : Point::Free);
    p.set_choosername("chooser");
    p.set_datetime("when");
    // The flag is set just where it is true, because a false one is absent after reading and the
    // messages would then differ.
    if (i == 1) p.set_ignore(true);
    p.set_apriorisurfpointsource(Point::User);
    p.set_aprioriradiussource(Point::DEM);
    p.set_aprioriradiussourcefile("dem.cub");
    p.set_apriorix(2075942.5570087);
    p.set_aprioriy(2075942.5570087);
    p.set_aprioriz(1695000.0);
    for (double v : {3263.6189396093, -2340.8951516874, -640.20327841168, 3263.6189396093,
                     -640.20327841168, 1968.1713637656}) {
      p.add_aprioricovar(v);
    }
    p.set_latitudeconstrained(true);
    // Index 1 is the second of the two measures. The text marks a measure by its Reference
    // keyword, so the index has to be rebuilt from the position of that measure.
    p.set_referenceindex(1);
    for (int j = 0; j < 2; j++) {
      Measure &m = *p.add_measures();
      m.set_serialnumber("S" + std::to_string(j));
      m.set_type(j == 0 ? Measure::Manual : Measure::RegisteredSubPixel);
      m.set_sample(100.25);
      m.set_line(200.5);
      m.set_samplesigma(0.5);
      m.set_lineresidual(-0.125);
      m.set_editlock(true);
      ControlPointFileEntryV0002_Measure_MeasureLogData &log = *m.add_log();
      log.set_doubledatatype(3);
      log.set_doubledatavalue(-1.5);
    }
    net.GetPointEntries().append(p);
  }

  std::string const file = dir.file("net.pvl");
  ControlNetVersioner::Write(Filename(file), net, true);
  std::string const text = readFile(file);
  EXPECT_EQ(text.substr(text.size() - 4), "End\n");
  // The text also carries a latitude sigma that was never set on the points. The equality checks
  // below show that reading it back adds nothing to the messages.
  EXPECT_NE(text.find("AprioriLatitudeSigma = "), std::string::npos);

  std::unique_ptr<ControlNetFileV0002> back(ControlNetVersioner::Read(Filename(file)));
  // A PVL read leaves exactly one size of 0, so the expected header is brought to that state
  // before the comparison. The sizes say nothing about the text form.
  net.GetHeader().clear_pointmessagesizes();
  net.GetHeader().add_pointmessagesizes(0);
  expectSameMessage(net.GetHeader(), back->GetHeader());
  ASSERT_EQ(back->GetPointEntries().size(), 3);
  for (int i = 0; i < 3; i++) {
    expectSameMessage(net.GetPointEntries()[i], back->GetPointEntries()[i]);
  }
}

TEST_F(ControlNetVersionerTest, PvlFormKeepsWhatItsWriterWrites) {
  // One point changed at a time, written as PVL and read back: empty texts
  // (written Null), the rejected flags, every source name the writer writes,
  // and the largest numbers.
  double const largest = std::numeric_limits<double>::max();
  // The change receives the network and the point, so that one table can cover header fields as
  // well as point and measure fields.
  struct Case {
    char const *name;
    std::function<void(ControlNetFileV0002 &, Point &)> change;
  };
  // An empty text is written as Null and must come back empty, yet a chooser that really is called
  // NULL must keep its name. The cases cover both sides, so a reader that simply emptied every
  // such word would fail.
  std::vector<Case> cases = {
    {"no target", [](ControlNetFileV0002 &net, Point &) { net.GetHeader().set_targetname(""); }},
    {"empty header texts", [](ControlNetFileV0002 &net, Point &) {
       net.GetHeader().set_networkid("");
       net.GetHeader().set_description("");
       net.GetHeader().set_username("");
       net.GetHeader().set_created("");
       net.GetHeader().set_lastmodified("");
     }},
    {"empty point texts", [](ControlNetFileV0002 &, Point &p) {
       p.set_id("");
       p.set_choosername("");
       p.set_datetime("");
       p.set_apriorisurfpointsourcefile("");
       p.set_aprioriradiussourcefile("");
     }},
    {"empty measure texts", [](ControlNetFileV0002 &, Point &p) {
       p.mutable_measures(0)->set_serialnumber("");
       p.mutable_measures(0)->set_choosername("");
       p.mutable_measures(0)->set_datetime("");
     }},
    {"the word Null itself", [](ControlNetFileV0002 &, Point &p) { p.set_choosername("NULL"); }},
    {"rejected point", [](ControlNetFileV0002 &, Point &p) { p.set_netfitrejected(true); }},
    {"rejected measure", [](ControlNetFileV0002 &, Point &p) {
       p.mutable_measures(1)->set_netfitrejected(true);
     }},
    {"largest numbers", [largest](ControlNetFileV0002 &, Point &p) {
       // Rounded to 15 digits the largest double would read 1.79769313486232e308, which is beyond
       // the range of a double. The text must carry more digits than that for the number to be
       // read back.
       p.mutable_measures(0)->set_sample(-largest);
       p.mutable_measures(0)->set_line(largest);
       p.mutable_measures(1)->set_diameter(largest);
     }},
  };
  for (Point::AprioriSource source : {Point::User, Point::AverageOfMeasures, Point::Reference,
                                      Point::Ellipsoid, Point::DEM, Point::Basemap,
                                      Point::BundleSolution}) {
    // The source is copied into the lambda because the change runs long after this loop has ended.
    cases.push_back({"radius source", [source](ControlNetFileV0002 &, Point &p) {
                       p.set_aprioriradiussource(source);
                     }});
    // These two are tried for the radius alone. For the surface point the reader refuses
    // Ellipsoid, as LatestVersionReadingRules shows.
    if (source != Point::Ellipsoid && source != Point::DEM) {
      cases.push_back({"surface point source", [source](ControlNetFileV0002 &, Point &p) {
                         p.set_apriorisurfpointsource(source);
                       }});
    }
  }

  for (size_t i = 0; i < cases.size(); i++) {
    // Several cases share the name "radius source" or "surface point source", so the index is
    // added to tell which one failed.
    SCOPED_TRACE(std::string(cases[i].name) + " " + std::to_string(i));
    ControlNetFileV0002 net;
    ControlNetFileHeaderV0002 &header = net.GetHeader();
    header.set_networkid("N");
    header.set_targetname("Mars");
    header.set_created("c");
    header.set_lastmodified("l");
    header.set_description("d");
    header.set_username("u");
    Point p;
    p.set_id("P");
    p.set_type(Point::Free);
    p.set_choosername("chooser");
    p.set_datetime("when");
    for (int j = 0; j < 2; j++) {
      Measure &m = *p.add_measures();
      m.set_serialnumber("S" + std::to_string(j));
      m.set_type(Measure::Manual);
      m.set_choosername("measurer");
      m.set_datetime("then");
      m.set_sample(1.5);
    }
    // Runs before the point is appended, so that the change is part of what the network stores and
    // writes.
    cases[i].change(net, p);
    net.GetPointEntries().append(p);

    std::string const file = dir.file("net.pvl");
    ControlNetVersioner::Write(Filename(file), net, true);
    std::unique_ptr<ControlNetFileV0002> back;
    // An empty report means that nothing was thrown. Catching the error here keeps one failing
    // case from ending the test, and the file's text is printed to show what could not be read.
    EXPECT_EQ(errorsOf([&] { back.reset(ControlNetVersioner::Read(Filename(file))); }), "")
        << readFile(file);
    // A failed read leaves nothing to compare; moving on avoids a null dereference and still runs
    // the other cases.
    if (!back) continue;
    header.clear_pointmessagesizes();
    header.add_pointmessagesizes(0);
    expectSameMessage(header, back->GetHeader());
    ASSERT_EQ(back->GetPointEntries().size(), 1);
    expectSameMessage(net.GetPointEntries()[0], back->GetPointEntries()[0]);
  }
}

// Goes through ControlNet instead of the versioner, because opening a network there also involves
// its target. The network holds one point with one measure, enough to be written and counted
// again.
TEST_F(ControlNetVersionerTest, NetworkWithoutATargetSavedAsPvlReopens) {
  // Empty texts are written Null; reopened, the target is empty again and
  // no target named Null is looked up.
  ControlNet net;
  net.SetNetworkId("N");
  net.SetTarget("");
  ControlPoint *point = new ControlPoint("P");
  ControlMeasure *measure = new ControlMeasure;
  measure->SetCubeSerialNumber("S");
  measure->SetCoordinate(1.5, 2.5);
  point->Add(measure);
  net.AddPoint(point);
  std::string const file = dir.file("net.pvl");
  net.Write(file, true);
  // Confirms first that the file really says Null; otherwise the reopening below could succeed
  // without meeting that word. The spaces are part of the writer's alignment, so a change of the
  // header's layout would affect this search.
  ASSERT_NE(readFile(file).find("TargetName   = Null"), std::string::npos) << readFile(file);

  ControlNet back;
  EXPECT_EQ(errorsOf([&] { back.ReadControl(file); }), "");
  EXPECT_EQ(back.GetTarget(), "");
  EXPECT_EQ(back.GetNumPoints(), 1);
}

TEST_F(ControlNetVersionerTest, NumbersWithoutATextAreRefusedNamingTheirPoint) {
  // NaN and the infinities: the PVL writer has no text for them, so it
  // refuses; the binary writer refuses what its reader could not give back,
  // and the binary reader names the point of a file that holds one.
  double const nan = std::numeric_limits<double>::quiet_NaN();
  double const inf = std::numeric_limits<double>::infinity();
  // Written in the place of the number, then replaced in the file's bytes.
  double const stand = 1234.5678125;
  struct Case {
    std::function<void(Point &, double)> set;
    double value;
    std::string said;  //!< "[text] in its field"
  };
  std::vector<Case> const cases = {
    {[](Point &p, double v) {
       p.set_apriorix(1.0);
       // The bad number is the third of six values and the others form a unit matrix. The message
       // names the matrix and not the position of the element in it.
       for (double c : {1.0, 0.0, v, 1.0, 0.0, 1.0}) p.add_aprioricovar(c);
     }, nan, "[nan] in its AprioriCovarianceMatrix"},
    {[](Point &p, double v) { p.set_adjustedx(v); }, inf, "[inf] in its AdjustedX"},
    {[](Point &p, double v) { p.mutable_measures(0)->set_lineresidual(v); }, -inf,
     "[-inf] in its LineResidual of measure [S]"},
    {[](Point &p, double v) {
       // Log type 2 is reported by its keyword name, GoodnessOfFit, as in the PVL form. For
       // measure fields the serial number is added, since the point's id would not say which
       // measure is meant.
       ControlPointFileEntryV0002_Measure_MeasureLogData &log = *p.mutable_measures(0)->add_log();
       log.set_doubledatatype(2);
       log.set_doubledatavalue(v);
     }, nan, "[nan] in its GoodnessOfFit of measure [S]"},
  };
  auto exists = [](std::string const &file) { return std::ifstream(file).good(); };
  for (size_t i = 0; i < cases.size(); i++) {
    Case const &c = cases[i];
    SCOPED_TRACE(c.said);
    // Builds a fresh network with a harmless point first and the point under test second. The
    // tests can then tell whether the message names the right point and not just the first one.
    auto network = [&](double value) {
      std::unique_ptr<ControlNetFileV0002> net(new ControlNetFileV0002);
      net->GetHeader().set_networkid("N");
      net->GetHeader().set_targetname("");
      Point p;
      p.set_id("Good");
      p.set_type(Point::Free);
      net->GetPointEntries().append(p);
      // The same local point is reused: it keeps its Free type, and takes a new id and a measure
      // before it is appended a second time.
      p.set_id("Bad");
      Measure &m = *p.add_measures();
      m.set_serialnumber("S");
      m.set_type(Measure::Manual);
      c.set(p, value);
      net->GetPointEntries().append(p);
      return net;
    };
    std::unique_ptr<ControlNetFileV0002> net = network(c.value);
    std::string const said =
        "Control point [Bad] holds " + c.said + ", which is not a finite number";

    std::string const pvl = dir.file("net" + std::to_string(i) + ".pvl");
    std::string errors = errorsOf([&] { ControlNetVersioner::Write(Filename(pvl), *net, true); });
    // Searching backwards from position 0 can match just at the start of the text, so a result of
    // 0 means that the report begins with this message.
    EXPECT_EQ(errors.rfind("**USER ERROR** Unable to write the network as PVL: " + said, 0), 0u)
        << errors;
    // The refusal must not leave a file behind, not even an empty or partly written one. The
    // binary form is held to the same rule below.
    EXPECT_FALSE(exists(pvl));

    std::string const name = "net" + std::to_string(i) + ".bin";
    std::string const binary = dir.file(name);
    errors = errorsOf([&] { ControlNetVersioner::Write(Filename(binary), *net, false); });
    EXPECT_NE(errors.find("**USER ERROR** " + said), std::string::npos) << errors;
    EXPECT_FALSE(exists(binary));

    // A file that holds such a number all the same: the reader names its point.
    ControlNetVersioner::Write(Filename(binary), *network(stand), false);
    std::string bytes = readFile(binary);
    // These are the eight bytes of the double as they lie in memory. A protobuf message stores a
    // double as eight little-endian bytes, so the search finds it on a little-endian machine. The
    // replacement has the same length, which keeps the sizes recorded in the file correct.
    std::string const from(reinterpret_cast<char const *>(&stand), sizeof(double));
    std::string const to(reinterpret_cast<char const *>(&c.value), sizeof(double));
    size_t const at = bytes.find(from);
    ASSERT_NE(at, std::string::npos);
    // The bytes must occur exactly once. With a second match, the replacement could hit something
    // other than the field under test.
    ASSERT_EQ(bytes.find(from, at + 1), std::string::npos);
    bytes.replace(at, from.size(), to);
    writeFile(binary, bytes);
    errors = errorsOf([&] { ControlNetVersioner::Read(Filename(binary)); });
    // Messages are counted from 0, so [1] is the second point, Bad. The reader adds this position
    // and the file's name to the sentence that the writer uses.
    EXPECT_NE(errors.find(said + " (control point message [1] of [" + name + "])"),
              std::string::npos) << errors;
  }
}

namespace {
  //! Records what a point-by-point read hands over; throws at the point of that id.
  class RecordingReader : public ControlNetPointReader {
    public:
      // Keeps the serialized bytes, so that a test can compare them with those of a whole read
      // after the message passed in is gone.
      void header(ControlNetFileHeaderV0002 const &header) override {
        headers.push_back(header.SerializeAsString());
      }
      void point(ControlPointFileEntryV0002 const &point) override {
        if (point.id() == refused) {
          // Making a message already adds it to the list, even when it is not thrown. Together
          // with the one thrown next, the reader leaves two entries, and ReadEachPoint has to take
          // both away again.
          iException::Message(iException::UserError, "refused", "test", __LINE__);
          throw iException::Message(iException::ProgrammerError, "refused", "test", __LINE__);
        }
        points.push_back(point.SerializeAsString());
      }

      std::string refused;
      std::vector<std::string> headers;
      std::vector<std::string> points;
  };
}

// A binary version-2 network read point by point hands over the header and
// exactly the messages that Read() keeps (the obsolete types with a
// covariance changed as it changes them), in file order, and keeps none.
// Any other file, and any failure of the file or of the reader, gives null
// and leaves the error list as it was; Read() then gives the file's errors.
TEST_F(ControlNetVersionerTest, ReadEachPointHandsOverWhatReadKeeps) {
  std::string const file = dir.file("each.net");
  // The ids run B, A, C, so points handed over in sorted order instead of file order would be
  // noticed. Two of them have obsolete types, one with a covariance matrix and one without, to
  // check that the conversion is applied before the reader sees a point.
  writeNetworkV2(dir, file, "networkId: \"Net\" targetName: \"\" description: \"d\"",
                 {"id: \"B\" type: obsolete_Tie aprioriX: 1 aprioriY: 2 aprioriZ: 3 "
                  "aprioriCovar: [1, 0, 0, 1, 0, 1] "
                  "measures { serialnumber: \"S1\" type: Manual log { doubleDataType: 2 "
                  "doubleDataValue: 0.5 } }",
                  "id: \"A\" type: Free",
                  "id: \"C\" type: obsolete_Ground measures { serialnumber: \"S2\" "
                  "type: Candidate sample: 4 }"});
  std::unique_ptr<ControlNetFileV0002> whole(ControlNetVersioner::Read(Filename(file)));

  RecordingReader reader;
  std::unique_ptr<ControlNetFileV0002> each(ControlNetVersioner::ReadEachPoint(Filename(file),
                                                                               reader));
  ASSERT_TRUE(each);
  // The returned network carries the header alone; the points went to the reader and are not kept
  // a second time.
  EXPECT_TRUE(each->GetPointEntries().isEmpty());
  EXPECT_EQ(each->GetHeader().SerializeAsString(), whole->GetHeader().SerializeAsString());
  ASSERT_EQ(reader.headers.size(), 1u);
  EXPECT_EQ(reader.headers[0], whole->GetHeader().SerializeAsString());
  ASSERT_EQ(reader.points.size(), 3u);
  for (int i = 0; i < 3; i++) {
    // Compared as bytes with the result of Read(), so the two ways of reading cannot drift apart
    // in any serialized field.
    EXPECT_EQ(reader.points[i], whole->GetPointEntries()[i].SerializeAsString()) << i;
  }
  EXPECT_EQ(whole->GetPointEntries()[0].type(), ControlPointFileEntryV0002::Constrained);
  EXPECT_EQ(iException::Count(), 0);

  std::string const pvl = write(network("4", point(kFree, kMeasure)), "net.pvl");
  std::string const truncated = dir.file("truncated.net");
  // Cut short after writing, so the read fails in the binary data. The same file is read again at
  // the end of the test to see the error that Read() gives for it.
  writeNetworkV2(dir, truncated, "networkId: \"Net\" targetName: \"\"",
                 {"id: \"A\" type: Free", "id: \"B\" type: Free"}, "--truncate 65552");
  struct Case { char const *what; std::string file; std::string refused; };
  Case const cases[] = {
    {"PVL", pvl, ""},
    {"truncated", truncated, ""},
    {"refused by the reader", file, "A"},
    {"missing", dir.file("none.net"), ""},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.what);
    // One unrelated error is put on the list before the call. The count must still be 1
    // afterwards: 0 would mean that the caller's error was lost, and more that the failed attempt
    // left something behind.
    iException::Message(iException::UserError, "already there", "test", __LINE__);
    RecordingReader refusing;
    refusing.refused = c.refused;
    EXPECT_FALSE(ControlNetVersioner::ReadEachPoint(Filename(c.file), refusing));
    EXPECT_EQ(iException::Count(), 1);
    // Empties the list so that the next case starts from its own single error again.
    iException::Clear();
  }
  // The failure that ReadEachPoint kept silent is reported in full by Read(), which is how a
  // caller that got null can learn the reason.
  expectWrapped(errorsOf([&] { ControlNetVersioner::Read(Filename(truncated)); }),
                "truncated.net", "Cannot understand binary PB file");
}
