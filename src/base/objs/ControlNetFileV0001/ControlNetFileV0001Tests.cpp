/*
 * Checks the version-1 reader from the file's bytes to the upgraded network. Most tests write a
 * network and its log data as protobuf text, have writeV1 build a binary file from them with the
 * test tool, and read that file back through readInto or the versioner. The results are compared
 * as flat keyword layouts, as error texts or as fields of the version-2 messages. The last test
 * leaves files aside and compares serialized messages with their raw field numbers. The shared
 * sample network is addressed by point and measure index, so its order must not change.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ControlNetFixtures.h"
#include "ControlNetFileV0001.h"
#include "ControlNetFileV0002.h"
#include "ControlNetTargetRadii.h"
#include "ControlNetVersioner.h"
#include "Filename.h"
#include "iException.h"
#include "OrvaTestSupport.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"

using namespace Orva;
using namespace OrvaTest;

namespace {
  // Each point reaches different branches of ToPvl. Tie1 lacks aprioriY, has a surface source that
  // is not written and marks its second measure as reference. Ground1 has seven covariance values
  // but no coordinates, and Ground2 has both. Adjusted1 has an adjusted covariance only, leaves
  // its constrained flags unset and has a reference index past its single measure.
  std::string const kNetwork = R"(
pedigree { version: 1 date: "2010/11/18" }
networkId: "Old network"
targetName: "Mars"
userName: "someone"
description: "written long ago"
points {
  id: "Tie1" type: Tie chooserName: "chooser" datetime: "2010-01-01T00:00:00"
  editLock: true ignore: false
  aprioriSurfPointSource: Ellipsoid aprioriRadiusSource: Ellipsoid
  aprioriX: 1000 aprioriZ: 3000
  referenceIndex: 1
  measures { serialnumber: "A" type: RegisteredSubPixel
             measurement { sample: 5.5 } samplesigma: 0.25 }
  measures { serialnumber: "B" type: Manual ignore: true choosername: "c2"
             measurement { sample: 1 line: 2 sampleResidual: 0.5 lineResidual: -0.5 }
             diameter: 10 apriorisample: 1.5 aprioriline: 2.5 linesigma: 0.75 }
  measures { serialnumber: "C" type: Candidate }
}
points {
  id: "Ground1" type: Ground
  aprioriSurfPointSource: Basemap aprioriSurfPointSourceFile: "base.cub"
  aprioriCovar: [1, 2, 3, 4, 5, 6, 7]
  latitudeConstrained: false
}
points {
  id: "Ground2" type: Ground
  aprioriX: 1 aprioriY: 2 aprioriZ: 3 aprioriCovar: [1, 0, 0, 1, 0, 1, 9]
  latitudeConstrained: false
}
points {
  id: "Adjusted1" type: Tie referenceIndex: 5
  adjustedX: 1 adjustedY: 2 adjustedZ: 3 adjustedCovar: [1, 0, 0, 1, 0, 1]
  aprioriX: 1 aprioriY: 2 aprioriZ: 3
  measures { serialnumber: "D" type: RegisteredPixel }
}
)";

  // Log data for the first point's measures only; the other points have none.
  std::string const kLogData = R"(
points {
  measures {
    loggedMeasureData { dataType: 2 dataValue: 0.875 }
    loggedMeasureData { dataType: 9 dataValue: 1 }
    loggedMeasureData { dataType: 0 dataValue: 4 }
    loggedMeasureData { dataType: 1 dataValue: 0.125 }
  }
  measures { }
}
)";

  // The file is old.net on each call, a name the expected error texts rely on, and a second call
  // in the same directory replaces the first file. The options go to the tool as they are; the
  // failure cases use --core and --log to put other start,length pairs in the label.
  std::string writeV1(TempDir const &dir, std::string const &network = kNetwork,
                      std::string const &logData = kLogData, std::string const &options = "") {
    writeFile(dir.file("network.txt"), network);
    writeFile(dir.file("logdata.txt"), logData);
    std::string const file = dir.file("old.net");
    runTool("v1 " + shellQuoted(file) + " " + shellQuoted(dir.file("network.txt")) + " " +
            shellQuoted(dir.file("logdata.txt")) + " " + options);
    return file;
  }

  // The label is parsed from the same file that Read then opens for the byte ranges the label
  // names.
  void readInto(ControlNetFileV0001 &net, std::string const &file) {
    Pvl label(file);
    net.Read(label, Filename(file));
  }
}

TEST(ControlNetFileV0001, PvlFormOfTheMessages) {
  TempDir dir;
  ControlNetFileV0001 net;
  readInto(net, writeV1(dir));
  Pvl pvl = net.ToPvl();
  // Two log entries of the sample are skipped, and skipping them must not leave an error pending.
  EXPECT_EQ(iException::Errors(), "");
  ASSERT_EQ(pvl.Objects(), 1);
  PvlObject &network = pvl.FindObject("ControlNetwork");
  // Created and LastModified are not set in the sample: the network keywords are written even when
  // empty.
  EXPECT_EQ(keywordLayout(network),
            "NetworkId=Old network;TargetName=Mars;UserName=someone;Created=;LastModified=;"
            "Description=written long ago;Version=1;");
  ASSERT_EQ(network.Objects(), 4);

  PvlObject &tie = network.Object(0);
  // The surface source Ellipsoid leaves no keyword while the radius source Ellipsoid does. The
  // unset Y appears as 0.0 because X is set, ignore: false adds nothing, and without a covariance
  // there are no constrained keywords although the flags default to true.
  EXPECT_EQ(keywordLayout(tie),
            "PointType=Tie;PointId=Tie1;ChooserName=chooser;DateTime=2010-01-01T00:00:00;"
            "EditLock=True;AprioriRadiusSource=Ellipsoid;AprioriX=1000.0<meters>;"
            "AprioriY=0.0<meters>;AprioriZ=3000.0<meters>;");
  ASSERT_EQ(tie.Groups(), 3);
  // Of the four log entries those of types 2 and 1 remain, in file order; types 9 and 0 are
  // skipped. Line is unset but is written with Sample as 0.0.
  EXPECT_EQ(keywordLayout(tie.Group(0)),
            "SerialNumber=A;MeasureType=RegisteredSubPixel;ChooserName=;DateTime=;Sample=5.5;"
            "Line=0.0;SampleSigma=0.25;GoodnessOfFit=0.875;Eccentricity=0.125;");
  // The log-data entry of this measure is empty, so no log keywords follow. Its index, 1, equals
  // the point's referenceIndex, which adds Reference as the last keyword.
  EXPECT_EQ(keywordLayout(tie.Group(1)),
            "SerialNumber=B;MeasureType=Manual;ChooserName=c2;DateTime=;Ignore=True;Sample=1.0;"
            "Line=2.0;SampleResidual=0.5<pixels>;LineResidual=-0.5<pixels>;Diameter=10.0;"
            "AprioriSample=1.5;AprioriLine=2.5;LineSigma=0.75;Reference=True;");
  // A measure with neither a measurement nor a log-data entry keeps just the four keywords written
  // without a condition.
  EXPECT_EQ(keywordLayout(tie.Group(2)), "SerialNumber=C;MeasureType=Candidate;ChooserName=;DateTime=;");

  // The covariance is not written, since aprioriX is unset, yet its presence still brings out the
  // constrained flags. Latitude is missing because the sample sets it to false.
  EXPECT_EQ(keywordLayout(network.Object(1)),
            "PointType=Ground;PointId=Ground1;ChooserName=;DateTime=;AprioriXYZSource=Basemap;"
            "AprioriXYZSourceFile=base.cub;LongitudeConstrained=True;RadiusConstrained=True;");
  // The adjusted covariance alone is enough for the constrained keywords, and the three unset
  // flags count as true.
  EXPECT_EQ(keywordLayout(network.Object(3)),
            "PointType=Tie;PointId=Adjusted1;ChooserName=;DateTime=;AprioriX=1.0<meters>;"
            "AprioriY=2.0<meters>;AprioriZ=3.0<meters>;LatitudeConstrained=True;"
            "LongitudeConstrained=True;RadiusConstrained=True;AdjustedX=1.0<meters>;"
            "AdjustedY=2.0<meters>;AdjustedZ=3.0<meters>;"
            "AdjustedCovarianceMatrix=1.0,0.0,0.0,1.0,0.0,1.0;");
  // The reference index is 5 and the point has one measure, so no measure is marked.
  EXPECT_FALSE(network.Object(3).Group(0).HasKeyword("Reference"));
  // The seventh covariance value, 9, is dropped.
  EXPECT_EQ(keywordLayout(network.Object(2)),
            "PointType=Ground;PointId=Ground2;ChooserName=;DateTime=;AprioriX=1.0<meters>;"
            "AprioriY=2.0<meters>;AprioriZ=3.0<meters>;"
            "AprioriCovarianceMatrix=1.0,0.0,0.0,1.0,0.0,1.0;LongitudeConstrained=True;"
            "RadiusConstrained=True;");

  // Never read: the empty messages; and Write touches nothing.
  ControlNetFileV0001 empty;
  EXPECT_EQ(keywordLayout(empty.ToPvl().FindObject("ControlNetwork")),
            "NetworkId=;TargetName=;UserName=;Created=;LastModified=;Description=;Version=1;");
  empty.Write(Filename(dir.file("never.net")));
  EXPECT_FALSE(Filename(dir.file("never.net")).Exists());
}

// Read accepts a covariance of two values; the count is tested when ToPvl writes the matrix. The
// point needs aprioriX, as ToPvl passes over the covariance without it.
TEST(ControlNetFileV0001, ShortCovarianceIsRefused) {
  TempDir dir;
  ControlNetFileV0001 net;
  readInto(net, writeV1(dir, "pedigree { version: 1 date: \"d\" }\n"
                             "points { id: \"Short\" type: Tie aprioriX: 1 aprioriCovar: [1, 2] }\n",
                        ""));
  std::string errors = errorsOf([&] { net.ToPvl(); });
  EXPECT_NE(errors.find("[Short]"), std::string::npos) << errors;
}

TEST(ControlNetFileV0001, ReadFailures) {
  TempDir dir;
  // Each of these three texts leaves out one required field: the value of a log entry, the
  // pedigree of the network or the type of a measure. The bytes are well formed, so it is the
  // IsInitialized test of parseWhole that refuses them.
  std::string const noValue = "points { measures { loggedMeasureData { dataType: 1 } } }\n";
  std::string const noPedigree = "networkId: \"N\"\n";
  std::string const noMeasureType =
      "pedigree { version: 1 date: \"d\" }\npoints { id: \"P\" type: Tie "
      "measures { serialnumber: \"S\" } }\n";
  // One bad file: the two message texts, the tool options that change the label's ranges, and the
  // general error expected from Read.
  struct Case {
    char const *name;
    std::string network;
    std::string logData;
    std::string options;
    char const *message;
  };
  char const *const core = "Cannot parse binary PB file";
  char const *const log = "Cannot parse binary PB file's log data";
  // The ranges take different ways to the same refusal. Start 0 makes the parser read label text
  // as a message. Length 0 lies within the file but lacks the required pedigree. Length 2147483648
  // is one more than INT_MAX. The negative values and those past the end stop at the range test,
  // before any byte is parsed.
  Case const cases[] = {
    {"network from byte 0", kNetwork, kLogData, "--core 0,40", core},
    {"network of length 0", kNetwork, kLogData, "--core 4096,0", core},
    {"negative start", kNetwork, kLogData, "--core -5,40", core},
    {"negative length", kNetwork, kLogData, "--core 4096,-1", core},
    {"length past the end", kNetwork, kLogData, "--core 4096,999999", core},
    {"length of 2^31", kNetwork, kLogData, "--core 4096,2147483648", core},
    {"start past the end", kNetwork, kLogData, "--core 999999,10", core},
    {"no pedigree", noPedigree, kLogData, "", core},
    {"measure without type", noMeasureType, kLogData, "", core},
    {"log entry without value", kNetwork, noValue, "", log},
    {"log data past the end", kNetwork, kLogData, "--log 4096,999999", log},
    {"negative log start", kNetwork, kLogData, "--log -1,3", log},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.name);
    std::string const file = writeV1(dir, c.network, c.logData, c.options);
    // A new reader for each case, so no messages carry over from the case before.
    ControlNetFileV0001 net;
    expectError([&] { readInto(net, file); }, iException::UserError, c.message);
  }

  // The parse failure stands beneath the general error.
  std::string const file = writeV1(dir, noPedigree, kLogData);
  ControlNetFileV0001 net;
  std::string errors = errorsOf([&] { readInto(net, file); });
  // The inner error gives the file's name without its directory.
  EXPECT_NE(errors.find("**PROGRAMMER ERROR** Failed to read input PB file old.net"),
            std::string::npos) << errors;

  // A log-data message of length 0 is a message without points.
  ControlNetFileV0001 noLog;
  // This replaces old.net, so from here on the variable file also names the new file, whose label
  // is valid.
  std::string const empty = writeV1(dir, kNetwork, "");
  readInto(noLog, empty);
  Pvl pvl = noLog.ToPvl();
  // The first measure has seven keywords of its own, SerialNumber to SampleSigma. With the sample
  // log data it would have nine.
  EXPECT_EQ(pvl.FindObject("ControlNetwork").Object(0).Group(0).Keywords(), 7);

  // The label comes from a file that exists and the data from one that does not. Opening happens
  // before the first try block, so the programmer error arrives without the general parse message.
  expectError([&] { net.Read(Pvl(file), Filename(dir.file("gone.net"))); },
              iException::ProgrammerError, "Failed to open PB filegone.net");
}

// The PVL form a version-1 network is read through has no text for NaN or an
// infinity: such a number is refused, naming its point and field.
TEST(ControlNetFileV0001, NumbersThatAreNotFiniteAreRefused) {
  TempDir dir;
  std::string const pedigree = "pedigree { version: 1 date: \"d\" }\n";
  // Ends in a space so that it can be repeated or followed by more text within a point.
  std::string const measure = "measures { serialnumber: \"S1\" type: Manual } ";
  // Here general is the outer error of the failed parse, and message the inner one that names the
  // point, the field and the place in the file.
  struct Case {
    char const *name;
    std::string network;
    std::string logData;
    char const *general;
    char const *message;
  };
  char const *const core = "Cannot parse binary PB file";
  char const *const log = "Cannot parse binary PB file's log data";
  // The bad number often stands behind good data, to show that the right place is named: the
  // second point for AdjustedX, the second measure for Line, the second entry of the second
  // measure for the log value. Log type 1 is reported by its name, Eccentricity, while type 9 has
  // none and is reported by its index.
  Case const cases[] = {
    {"adjusted X", "points { id: \"P0\" type: Tie }\n"
                   "points { id: \"P1\" type: Tie adjustedX: inf adjustedY: 1 }\n", "", core,
     "Control point [P1] holds [inf] in its AdjustedX, which is not a finite number "
     "(control point [1] of [old.net])"},
    {"a-priori covariance", "points { id: \"P\" type: Ground aprioriX: 1 aprioriY: 2 aprioriZ: 3 "
                            "aprioriCovar: [1, 0, 0, 1, -inf, 1] }\n", "", core,
     "Control point [P] holds [-inf] in its AprioriCovarianceMatrix, which is not a finite "
     "number (control point [0] of [old.net])"},
    {"adjusted covariance", "points { id: \"P\" type: Tie adjustedX: 1 "
                            "adjustedCovar: [1, 0, 0, nan, 0, 1] }\n", "", core,
     "Control point [P] holds [nan] in its AdjustedCovarianceMatrix, which is not a finite "
     "number (control point [0] of [old.net])"},
    {"measure line", "points { id: \"P\" type: Tie " + measure +
                     "measures { serialnumber: \"S2\" type: Manual "
                     "measurement { sample: 1 line: inf } } }\n", "", core,
     "Control point [P] holds [inf] in its Line of measure [S2], which is not a finite number "
     "(control point [0] of [old.net])"},
    {"measure residual", "points { id: \"P\" type: Tie measures { serialnumber: \"S\" "
                         "type: Manual measurement { lineResidual: -inf } } }\n", "", core,
     "Control point [P] holds [-inf] in its LineResidual of measure [S], which is not a finite "
     "number (control point [0] of [old.net])"},
    {"measure sigma", "points { id: \"P\" type: Tie measures { serialnumber: \"S\" "
                      "type: Manual samplesigma: nan } }\n", "", core,
     "Control point [P] holds [nan] in its SampleSigma of measure [S], which is not a finite "
     "number (control point [0] of [old.net])"},
    {"log value", "points { id: \"P\" type: Tie " + measure + measure + "}\n",
     "points { measures { } measures { loggedMeasureData { dataType: 2 dataValue: 1 } "
     "loggedMeasureData { dataType: 1 dataValue: inf } } }\n", log,
     "Control point [P] holds [inf] in its Eccentricity of measure [S1], which is not a finite "
     "number (control point [0] of [old.net])"},
    {"log value of a type without a name", "points { id: \"P\" type: Tie " + measure + "}\n",
     "points { measures { loggedMeasureData { dataType: 9 dataValue: nan } } }\n", log,
     "Control point [P] holds [nan] in its log entry [0] of measure [S1], which is not a finite "
     "number (control point [0] of [old.net])"},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.name);
    std::string const file = writeV1(dir, pedigree + c.network, c.logData);
    ControlNetFileV0001 net;
    std::string const errors = errorsOf([&] { readInto(net, file); });
    // The I/O error comes from ioError, and the user error is added by the catch block of Read.
    EXPECT_NE(errors.find(std::string("**I/O ERROR** ") + c.message), std::string::npos) << errors;
    EXPECT_NE(errors.find(std::string("**USER ERROR** ") + c.general), std::string::npos)
        << errors;
    // The general error is listed before its cause.
    EXPECT_LT(errors.find(c.general), errors.find(c.message)) << errors;

    // Through the versioner a further I/O error is put in front, at position 0, and the detail
    // must still be in the text.
    std::string const wrapped = errorsOf([&] { ControlNetVersioner::Read(Filename(file)); });
    EXPECT_EQ(wrapped.find("**I/O ERROR** Reading the control network [old.net] failed"), 0u)
        << wrapped;
    EXPECT_NE(wrapped.find(c.message), std::string::npos) << wrapped;
  }

  // Log data of measures or points the network does not have is not read.
  std::string const file = writeV1(dir, pedigree + "points { id: \"P\" type: Tie " + measure +
                                            "}\n",
                                   "points { measures { } measures { loggedMeasureData { "
                                   "dataType: 1 dataValue: inf } } }\n"
                                   "points { measures { loggedMeasureData { dataType: 1 "
                                   "dataValue: nan } } }\n");
  // The network has one point with one measure, while the log data has two points and two measures
  // in the first. Both loops in Read stop at the smaller count, 1, so neither the inf nor the nan
  // is reached.
  ControlNetFileV0001 net;
  readInto(net, file);
  EXPECT_EQ(net.ToPvl().FindObject("ControlNetwork").Objects(), 1);
}

// Follows the sample through Read, ToPvl and the upgrade to version 2, where Tie becomes Free and
// Ground becomes Fixed or Constrained.
TEST(ControlNetFileV0001, ReadThroughTheVersionerUpgradesToTheCurrentForm) {
  TempDir dir;
  std::unique_ptr<ControlNetFileV0002> net(ControlNetVersioner::Read(Filename(writeV1(dir))));

  EXPECT_EQ(net->GetHeader().networkid(), "Old network");
  ASSERT_EQ(net->GetPointEntries().size(), 4);
  ControlPointFileEntryV0002 const &tie = net->GetPointEntries()[0];
  EXPECT_EQ(tie.type(), ControlPointFileEntryV0002::Free);
  EXPECT_TRUE(tie.editlock());
  EXPECT_EQ(tie.referenceindex(), 1);
  EXPECT_EQ(tie.aprioriradiussource(), ControlPointFileEntryV0002::Ellipsoid);
  ASSERT_EQ(tie.measures_size(), 3);
  // Two of the four log entries survive the PVL form, so index 1 is the type 1 entry that stood
  // fourth in the file.
  ASSERT_EQ(tie.measures(0).log_size(), 2);
  EXPECT_EQ(tie.measures(0).log(1).doubledatatype(), 1);
  EXPECT_EQ(tie.measures(1).type(), ControlPointFileEntryV0002_Measure::Manual);
  EXPECT_EQ(tie.measures(1).lineresidual(), -0.5);
  // The flag defaults to true in version 1, but ToPvl writes no keyword for a point without a
  // covariance, and the upgraded point is not constrained.
  EXPECT_FALSE(tie.latitudeconstrained());

  // A ground point without a-priori coordinates carries no covariance and
  // stays fixed; with them it becomes constrained, and its latitude, not
  // constrained in the file, is constrained again by the covariance.
  ControlPointFileEntryV0002 const &fixed = net->GetPointEntries()[1];
  EXPECT_EQ(fixed.type(), ControlPointFileEntryV0002::Fixed);
  EXPECT_FALSE(fixed.latitudeconstrained());
  EXPECT_TRUE(fixed.longitudeconstrained());
  ControlPointFileEntryV0002 const &ground = net->GetPointEntries()[2];
  EXPECT_EQ(ground.type(), ControlPointFileEntryV0002::Constrained);
  EXPECT_TRUE(ground.latitudeconstrained());
  // The file holds seven values; ToPvl passes on the first six.
  EXPECT_EQ(ground.aprioricovar_size(), 6);
  EXPECT_EQ(net->GetPointEntries()[3].adjustedcovar_size(), 6);

  // Version 1 needs the target's radii.
  std::string unknownTarget = kNetwork;
  // Replaces the first Mars in the text, which is the target name. The file itself still parses,
  // and the failure comes from the upgrade.
  unknownTarget.replace(unknownTarget.find("Mars"), 4, "Vulcan");
  std::string errors = errorsOf([&] {
    ControlNetVersioner::Read(Filename(writeV1(dir, unknownTarget)));
  });
  EXPECT_EQ(errors.find("**I/O ERROR** Reading the control network [old.net] failed"), 0u)
      << errors;
  EXPECT_NE(errors.find("The target name is not recognized"), std::string::npos) << errors;
}

// Sets the fields of the version-1 messages and compares the serialized bytes, decoded without the
// schema, with fixed field numbers. Generated accessors would hide a renumbered field, since
// writing and reading would change together; here it shows, and existing files depend on these
// numbers.
TEST(ControlNetFileV0001, FieldNumbersWithoutTheSchema) {
  TempDir dir;
  ControlNetFileProtoV0001 net;
  net.mutable_pedigree()->set_version(1.0f);
  net.mutable_pedigree()->set_date("d");
  net.set_networkid("n");
  net.set_targetname("t");
  net.set_created("c");
  net.set_lastmodified("l");
  net.set_description("e");
  net.set_username("u");
  ControlNetFileProtoV0001_PBControlPoint &p = *net.add_points();
  p.set_id("i");
  p.set_type(ControlNetFileProtoV0001_PBControlPoint::Ground);
  p.set_choosername("c");
  p.set_datetime("d");
  p.set_editlock(true);
  p.set_ignore(true);
  // Part of the binary form only: ToPvl has no keyword for this flag, nor for the cube list set
  // further down.
  p.set_netfitrejected(true);
  p.set_referenceindex(3);
  p.set_apriorisurfpointsource(ControlNetFileProtoV0001_PBControlPoint::User);
  p.set_apriorisurfpointsourcefile("a");
  p.set_aprioriradiussource(ControlNetFileProtoV0001_PBControlPoint::DEM);
  p.set_aprioriradiussourcefile("r");
  // Set to false, against the default of true, so that the fields are present and appear in the
  // output as 22, 23 and 24 with value 0.
  p.set_latitudeconstrained(false);
  p.set_longitudeconstrained(false);
  p.set_radiusconstrained(false);
  p.set_apriorix(1.0);
  p.set_aprioriy(1.0);
  p.set_aprioriz(1.0);
  p.add_aprioricovar(1.0);
  p.set_adjustedx(1.0);
  p.set_adjustedy(1.0);
  p.set_adjustedz(1.0);
  p.add_adjustedcovar(1.0);
  ControlNetFileProtoV0001_PBControlPoint_PBControlMeasure &m = *p.add_measures();
  m.set_serialnumber("s");
  m.set_type(ControlNetFileProtoV0001_PBControlPoint_PBControlMeasure::RegisteredSubPixel);
  m.set_choosername("c");
  m.set_datetime("d");
  m.set_editlock(true);
  m.set_ignore(true);
  m.set_netfitrejected(true);
  m.mutable_measurement()->set_sample(1.0);
  m.mutable_measurement()->set_line(1.0);
  m.mutable_measurement()->set_sampleresidual(1.0);
  m.mutable_measurement()->set_lineresidual(1.0);
  m.set_diameter(1.0);
  m.set_apriorisample(1.0);
  m.set_aprioriline(1.0);
  m.set_samplesigma(1.0);
  m.set_linesigma(1.0);
  ControlNetFileProtoV0001_PBNetCubes_PBCubeList &cube = *net.mutable_netcubes()->add_filelist();
  net.mutable_netcubes()->set_cubelistfile("f");
  cube.set_filename("n");
  cube.set_serialnumber("s");
  cube.set_lines(2);
  cube.set_samples(3);

  // The bits of the double 1.0 as the raw decoder prints a 64-bit field. The pedigree version is a
  // float, so its 1.0 appears as 0x3f800000.
  std::string const one = "0x3ff0000000000000";
  // The covariances are packed, so one value appears as a string of its eight bytes, lowest first:
  // six zeros, then octal 360 (0xf0) and the character ? (0x3f).
  std::string const packedOne = "\"\\000\\000\\000\\000\\000\\000\\360?\"";
  // Fields appear in the order of their numbers, not of the calls above: the user name, set last
  // in the header, comes out as 7, and the reference index as 21, after the measures in 20.
  EXPECT_EQ(decodeRaw(dir, net.SerializeAsString()),
            "1 {\n  1: 0x3f800000\n  2: \"d\"\n}\n2: \"n\"\n3: \"t\"\n4: \"c\"\n5: \"l\"\n"
            "6: \"e\"\n7: \"u\"\n8 {\n  1: \"i\"\n  2: 1\n  3: \"c\"\n  4: \"d\"\n  5: 1\n"
            "  6: 1\n  7: 1\n  8: 1\n  9: \"a\"\n  10: 5\n  11: \"r\"\n  12: " + one +
            "\n  13: " + one + "\n  14: " + one + "\n  15: " + packedOne + "\n  16: " + one +
            "\n  17: " + one + "\n  18: " + one + "\n  19: " + packedOne +
            "\n  20 {\n    1: \"s\"\n    2: 4\n    3: \"c\"\n    4: \"d\"\n    5: 1\n    6: 1\n"
            "    7: 1\n    8 {\n      1: " + one + "\n      2: " + one + "\n      3: " + one +
            "\n      4: " + one + "\n    }\n    9: " + one + "\n    10: " + one + "\n    11: " +
            one + "\n    12: " + one + "\n    13: " + one + "\n  }\n  21: 3\n  22: 0\n  23: 0\n"
            "  24: 0\n}\n9 {\n  1: \"f\"\n  2 {\n    1: \"n\"\n    2: \"s\"\n    3: 2\n"
            "    4: 3\n  }\n}\n");

  // In the log data the measures of a point are field 2, the entries of a measure field 2, and the
  // type and value of an entry fields 2 and 3.
  ControlNetLogDataProtoV0001 logData;
  auto &entry = *logData.add_points()->add_measures()->add_loggedmeasuredata();
  entry.set_datatype(5);
  entry.set_datavalue(1.0);
  EXPECT_EQ(decodeRaw(dir, logData.SerializeAsString()),
            "1 {\n  2 {\n    2 {\n      2: 5\n      3: " + one + "\n    }\n  }\n}\n");

  // The defaults of the schema.
  ControlNetFileProtoV0001_PBControlPoint defaults;
  // ToPvl depends on these defaults: an unset flag reads as true, so a point with a covariance is
  // constrained unless the file says otherwise.
  EXPECT_TRUE(defaults.latitudeconstrained());
  EXPECT_TRUE(defaults.longitudeconstrained());
  EXPECT_TRUE(defaults.radiusconstrained());
  EXPECT_EQ(defaults.type(), ControlNetFileProtoV0001_PBControlPoint::Tie);
  EXPECT_EQ(defaults.add_measures()->type(),
            ControlNetFileProtoV0001_PBControlPoint_PBControlMeasure::Candidate);
  // The pedigree has defaults for its own fields, yet a network without a pedigree is still
  // refused by Read.
  EXPECT_EQ(ControlNetFileProtoV0001_Pedigree().version(), 1.0f);
  EXPECT_EQ(ControlNetFileProtoV0001_Pedigree().date(), "2010/11/18");
}
