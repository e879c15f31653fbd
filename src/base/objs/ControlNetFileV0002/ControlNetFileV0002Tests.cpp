/*
 * Exercises the version 2 binary form of a control network and its PVL form by building networks
 * in memory, writing them and checking the bytes, labels, messages and errors that result. Most
 * tests start from point() or fill(), write into a temporary directory, then read back through
 * readInto() or ControlNetVersioner and compare message by message. Files are also decoded and
 * assembled by separate tools, so that a mistake shared by the reader and the writer still shows.
 * The ControlNetFileV0002Pvl tests look at ToPvl() and at what it refuses. Tests share no state
 * beyond the text constants, but the exact numbers in fill() are repeated in the expected layouts
 * and must change together with them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <dirent.h>
#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "ChildWrites.h"
#include "ControlNetFixtures.h"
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
#include "SpecialPixel.h"

using namespace Orva;
using namespace OrvaTest;

typedef ControlPointFileEntryV0002 Point;
typedef ControlPointFileEntryV0002_Measure Measure;

namespace {
  Point point(std::string const &id, Point::PointType type, int measures) {
    Point p;
    p.set_id(id);
    p.set_type(type);
    for (int i = 0; i < measures; i++) {
      Measure &m = *p.add_measures();
      m.set_serialnumber(id + "/cube" + std::to_string(i));
      m.set_type(Measure::RegisteredSubPixel);
      m.set_sample(10.5 + i);
      m.set_line(20.25 - i);
    }
    return p;
  }

  //! A network with most fields set: log entries, covariances, ignored measures, flags.
  void fill(ControlNetFileV0002 &net) {
    // No point sizes are set here; a test that finds them in the header after a write knows that
    // Write() put them there.
    ControlNetFileHeaderV0002 &header = net.GetHeader();
    header.set_networkid("Test network");
    header.set_targetname("Mars");
    header.set_created("2026-12-01T10:00:00");
    header.set_lastmodified("2026-12-02T11:00:00");
    header.set_description("A network with \"quotes\" and  blanks");
    header.set_username("orvatest");

    Point a = point("P1", Point::Fixed, 3);
    a.set_choosername("me");
    a.set_editlock(true);
    // The index counts from zero, so the reference is P1/cube1. That measure is also the ignored
    // one below, and KeywordLayout expects both Ignore and Reference in its group.
    a.set_referenceindex(1);
    a.set_apriorisurfpointsource(Point::Basemap);
    a.set_apriorisurfpointsourcefile("base.cub");
    a.set_apriorix(1000.5);
    a.set_aprioriy(-2000.25);
    a.set_aprioriz(3000.125);
    // Six values are the upper triangle of a symmetric 3 by 3 matrix, row by row: the diagonal is
    // 1.0, 2.0 and 3.0, at positions 0, 3 and 5.
    for (double v : {1.0, 0.1, 0.2, 2.0, 0.3, 3.0}) a.add_aprioricovar(v);
    a.mutable_measures(1)->set_ignore(true);
    // Data type 2 with 0.875 is the entry that appears as GoodnessOfFit=0.875 in the PVL form.
    ControlPointFileEntryV0002_Measure_MeasureLogData &log = *a.mutable_measures(0)->add_log();
    log.set_doubledatatype(2);
    log.set_doubledatavalue(0.875);
    // Has a boolean data type and no value. The binary form keeps it, but ToPvl() refuses it, so
    // tests of the PVL form call dropBooleanLog() first. It must stay the last entry of this
    // measure, because that helper removes the last one.
    a.mutable_measures(0)->add_log()->set_booldatatype(1);
    net.GetPointEntries().append(a);
    // A point without measures, so the round trip and the PVL layout also cover an empty measure
    // list.
    net.GetPointEntries().append(point("P2", Point::Free, 0));
    // An obsolete type with no covariance: a read leaves the type as it is, while the PVL form
    // writes it as Fixed.
    Point c = point("P3", Point::obsolete_Ground, 1);
    c.set_netfitrejected(true);
    // Y and Z stay unset on purpose; the PVL form then writes all three coordinates, with 0.0 for
    // the two missing ones.
    c.set_adjustedx(1.0);
    net.GetPointEntries().append(c);
  }

  //! Takes out fill()'s boolean log entry, which the PVL form does not hold.
  void dropBooleanLog(ControlNetFileV0002 &net) {
    // Works by position, so call it once after fill(): a second call would take the goodness of
    // fit entry as well.
    net.GetPointEntries()[0].mutable_measures(0)->mutable_log()->RemoveLast();
  }

  // Lists hidden names too, so a temporary file left behind by a write shows up whatever it is
  // called. The order is the one readdir() gives, which is not sorted; the callers compare with a
  // list of a single name, where order does not matter.
  std::vector<std::string> filesIn(std::string const &directory) {
    std::vector<std::string> names;
    DIR *dir = ::opendir(directory.c_str());
    while (dirent *entry = ::readdir(dir)) {
      std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(dir);
    return names;
  }

  // Parses the label first, since Read() takes the label and the file separately. It calls the
  // class directly, without the version choice of ControlNetVersioner, so errors come from this
  // class's own read.
  void readInto(ControlNetFileV0002 &net, std::string const &file) {
    Pvl label(file);
    net.Read(label, Filename(file));
  }

  // Messages in protobuf text format, turned into binary by writeNetworkV2(). Both hold the
  // required fields, so a test that damages one part fails because of that part.
  std::string const kHeader = "networkId: \"N\"\ntargetName: \"Mars\"\n";
  std::string const kPoint =
      "id: \"P\"\ntype: Free\nmeasures { serialnumber: \"S\" type: Manual sample: 1 line: 2 }\n";
}

// Checks one written file against two outside decoders and then against the library's own reader.
// The outside decoders matter because a writer and reader that made the same mistake would still
// agree with each other.
TEST(ControlNetFileV0002, WrittenFileDecodesAlikeWithProtocAndPython) {
  TempDir dir;
  std::string const file = dir.file("net.net");
  ControlNetFileV0002 net;
  fill(net);
  ControlNetVersioner::Write(Filename(file), net);

  // Write() is const, yet it updates the sizes in the network's own header, which the class holds
  // through a pointer. The header in memory therefore equals the one in the file, and the
  // comparisons below rely on that.
  ASSERT_EQ(net.GetHeader().pointmessagesizes_size(), 3);
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(net.GetHeader().pointmessagesizes(i),
              static_cast<int>(net.GetPointEntries()[i].ByteSizeLong()));
  }

  for (std::string peer : {"protoc", "python"}) {
    SCOPED_TRACE(peer);
    std::vector<std::string> blocks = decodeNetworkV2(file, peer);
    // One block for the header and one for each of the three points, so point i is in block i + 1.
    ASSERT_EQ(blocks.size(), 4u);
    expectSameMessage(net.GetHeader(), fromText<ControlNetFileHeaderV0002>(blocks[0]));
    for (int i = 0; i < 3; i++) {
      expectSameMessage(net.GetPointEntries()[i], fromText<Point>(blocks[i + 1]));
    }
  }

  // The library reads back the same messages; the obsolete type without
  // covariance stays as it was.
  std::unique_ptr<ControlNetFileV0002> back(ControlNetVersioner::Read(Filename(file)));
  expectSameMessage(net.GetHeader(), back->GetHeader());
  ASSERT_EQ(back->GetPointEntries().size(), 3);
  for (int i = 0; i < 3; i++) {
    expectSameMessage(net.GetPointEntries()[i], back->GetPointEntries()[i]);
  }
}

// Ties the numbers in the label to the actual bytes of the file: where the label text ends, where
// the zero fill ends, and where the header and the points lie.
TEST(ControlNetFileV0002, LabelAreaAndLabel) {
  TempDir dir;
  std::string const file = dir.file("net.net");
  ControlNetFileV0002 net;
  fill(net);
  net.Write(Filename(file));

  std::string bytes = readFile(file);
  // The newline is part of the search text, so End_Group and End_Object lines do not match, as an
  // underscore follows their End.
  size_t const labelEnd = bytes.find("End\n");
  ASSERT_NE(labelEnd, std::string::npos);
  std::string const labelText = bytes.substr(0, labelEnd + 4);
  // The first byte that is not zero after the label text must be the header's first byte. This
  // works because a protobuf message starts with a field tag, which is never zero.
  EXPECT_EQ(bytes.find_first_not_of('\0', labelEnd + 4), 65536u);
  EXPECT_EQ(labelText.find('\0'), std::string::npos);
  EXPECT_NE(labelText.find("# This group is for informational purposes only\n"),
            std::string::npos) << labelText;

  Pvl label(file);
  PvlObject &core = label.FindObject("ProtoBuffer").FindObject("Core");
  // Measured after the write, because the point sizes that Write() puts into the header count
  // towards its length.
  long long const headerBytes = net.GetHeader().ByteSizeLong();
  long long pointsBytes = 0;
  for (Point const &p : net.GetPointEntries()) pointsBytes += p.ByteSizeLong();
  EXPECT_EQ(core["HeaderStartByte"][0], "65536");
  EXPECT_EQ(core["HeaderBytes"][0].ToBigInteger(), headerBytes);
  EXPECT_EQ(core["PointsStartByte"][0].ToBigInteger(), 65536 + headerBytes);
  EXPECT_EQ(core["PointsBytes"][0].ToBigInteger(), pointsBytes);
  // The file ends with the last byte of the last point; nothing follows it.
  EXPECT_EQ(static_cast<long long>(bytes.size()), 65536 + headerBytes + pointsBytes);

  PvlGroup &info = label.FindObject("ProtoBuffer").FindGroup("ControlNetworkInfo");
  struct Case { char const *keyword; char const *value; };
  Case const cases[] = {
    {"NetworkId", "Test network"}, {"TargetName", "Mars"}, {"UserName", "orvatest"},
    {"Created", "2026-12-01T10:00:00"}, {"LastModified", "2026-12-02T11:00:00"},
    {"Description", "A network with \"quotes\" and  blanks"},
    {"NumberOfPoints", "3"}, {"NumberOfMeasures", "4"}, {"Version", "2"},
  };
  // The count is checked first, so an added keyword fails here and the loop below can index all
  // nine. Comparing by position fixes the order as well as the values. The four measures are the
  // three of P1 and the one of P3.
  ASSERT_EQ(info.Keywords(), 9);
  for (int i = 0; i < 9; i++) {
    EXPECT_EQ(info[i].Name(), cases[i].keyword);
    EXPECT_EQ(info[i][0], cases[i].value) << cases[i].keyword;
  }
}

// Header texts that no PVL statement gives back are written in the label as
// near as PVL allows; the header message keeps them, so the file reopens with
// the texts themselves. The PVL form of the network refuses them.
TEST(ControlNetFileV0002, LabelTextsThatPvlCannotHold) {
  TempDir dir;
  struct Case { char const *name; std::string text; std::string label; };
  // In a text with both quote characters, the one that comes first is kept and the other is turned
  // into it: it's "x" becomes it's 'x', while "x" isn't becomes "x" isn"t. A NUL byte is dropped,
  // so the three bytes a, NUL, b leave ab. The last two texts fit PVL as they stand, so their
  // label equals their text.
  Case const cases[] = {
    {"both quotes, apostrophe first", "it's \"x\"", "it's 'x'"},
    {"both quotes, double quote first", "\"x\" isn't", "\"x\" isn\"t"},
    {"a NUL byte", std::string("a\0b", 3), "ab"},
    {"a block comment, which a quoted text holds", "a/*b*/c", "a/*b*/c"},
    {"one kind of quote", "say \"x\"", "say \"x\""},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.name);
    std::string const file = dir.file("net.net");
    ControlNetFileV0002 net;
    fill(net);
    net.GetHeader().set_networkid(c.text);
    // The added words hold no quote character, so the same quote still comes first and the
    // expected label text needs just the same prefix or suffix.
    net.GetHeader().set_description("description: " + c.text);
    net.GetHeader().set_username(c.text + " writes");
    ControlNetVersioner::Write(Filename(file), net);

    std::unique_ptr<ControlNetFileV0002> back(ControlNetVersioner::Read(Filename(file)));
    expectSameMessage(net.GetHeader(), back->GetHeader());
    ASSERT_EQ(back->GetPointEntries().size(), 3);

    Pvl label(file);
    PvlGroup &info = label.FindObject("ProtoBuffer").FindGroup("ControlNetworkInfo");
    EXPECT_EQ(std::string(info["NetworkId"][0]), c.label);
    if (c.label != "Null") {
      EXPECT_EQ(std::string(info["Description"][0]), "description: " + c.label);
      EXPECT_EQ(std::string(info["UserName"][0]), c.label + " writes");
    }
    EXPECT_EQ(std::string(info["TargetName"][0]), "Mars");
    EXPECT_EQ(std::string(info["Version"][0]), "2");

    // A label that differs from the text marks the texts PVL cannot hold, and for those the PVL
    // form must fail instead of changing the text.
    if (c.label != c.text) {
      // Without this, the boolean log entry would be a second reason for ToPvl() to refuse the
      // network, and the error might not be about the network id.
      dropBooleanLog(net);
      std::string const errors = errorsOf([&] {
        // The third argument asks for the PVL form; the two-argument call above writes the binary
        // one.
        ControlNetVersioner::Write(Filename(dir.file("net.pvl")), net, true);
      });
      EXPECT_NE(errors.find("Unable to write keyword [NetworkId]"), std::string::npos) << errors;
    }
  }
}

TEST(ControlNetFileV0002, EmptyNetworkHasOnlyTheHeader) {
  TempDir dir;
  std::string const file = dir.file("empty.net");
  ControlNetFileV0002 net;
  net.GetHeader().set_networkid("E");
  net.GetHeader().set_targetname("");
  net.Write(Filename(file));

  Pvl label(file);
  PvlObject &core = label.FindObject("ProtoBuffer").FindObject("Core");
  EXPECT_EQ(core["PointsBytes"][0], "0");
  // With no points, the place where they would start is also the end of the file, so the label's
  // start byte equals the file size.
  EXPECT_EQ(core["PointsStartByte"][0].ToBigInteger(),
            static_cast<long long>(readFile(file).size()));
  EXPECT_EQ(label.FindObject("ProtoBuffer").FindGroup("ControlNetworkInfo")["NumberOfPoints"][0],
            "0");
  ControlNetFileV0002 back;
  readInto(back, file);
  EXPECT_EQ(back.GetPointEntries().size(), 0);
  EXPECT_EQ(back.GetHeader().networkid(), "E");
}

// Reads files that this library did not write, and checks how the obsolete point types are
// converted on reading.
TEST(ControlNetFileV0002, ReadsFilesAssembledByProtoc) {
  TempDir dir;
  std::string const file = dir.file("fixture.net");
  // The upper triangle of an identity matrix. What matters here is that a covariance is present,
  // not its values.
  std::string const covar = "aprioriCovar: [1, 0, 0, 1, 0, 1]\n";
  writeNetworkV2(dir, file, kHeader + "description: \"made by protoc\"\n",
                 {kPoint, "id: \"G1\"\ntype: obsolete_Ground\n" + covar,
                  "id: \"G2\"\ntype: obsolete_Ground\n", "id: \"T1\"\ntype: obsolete_Tie\n" + covar});
  ControlNetFileV0002 net;
  readInto(net, file);
  EXPECT_EQ(net.GetHeader().description(), "made by protoc");
  ASSERT_EQ(net.GetPointEntries().size(), 4);
  EXPECT_EQ(net.GetPointEntries()[0].measures(0).type(), Measure::Manual);
  EXPECT_EQ(net.GetPointEntries()[0].measures(0).line(), 2.0);
  // G1 and G2 differ only in id and covariance: with a covariance the obsolete type becomes
  // Constrained, without one it stays. T1 shows that obsolete_Tie with a covariance becomes
  // Constrained too.
  EXPECT_EQ(net.GetPointEntries()[1].type(), Point::Constrained);
  EXPECT_EQ(net.GetPointEntries()[2].type(), Point::obsolete_Ground);
  EXPECT_EQ(net.GetPointEntries()[3].type(), Point::Constrained);
}

TEST(ControlNetFileV0002, UnknownEnumerationValues) {
  TempDir dir;
  // An unknown optional source reads as absent; an unknown required type
  // leaves the point incomplete.
  Point known;
  known.set_id("K");
  known.set_type(Point::Free);
  // Appends a field by hand, because the generated setters take only known enumeration values. The
  // tag byte is the field number times 8 plus the wire type: 9 * 8 + 0 = 0x48 is
  // aprioriSurfPointSource as a varint, followed by the unknown value 42.
  std::string optionalBytes = known.SerializeAsString() + std::string("\x48\x2a", 2);
  Point untyped;
  untyped.set_id("U");
  // The partial form is needed because the required type is missing. The two added bytes are field
  // 2, the type, with the unknown value 9; the parser sets it aside, so the type still counts as
  // missing.
  std::string requiredBytes = untyped.SerializePartialAsString() + std::string("\x10\x09", 2);
  writeFile(dir.file("optional.bin"), optionalBytes);
  writeFile(dir.file("required.bin"), requiredBytes);

  std::string const good = dir.file("good.net");
  writeNetworkV2(dir, good, kHeader, {"raw:" + dir.file("optional.bin")});
  ControlNetFileV0002 net;
  readInto(net, good);
  ASSERT_EQ(net.GetPointEntries().size(), 1);
  // Protobuf keeps an unrecognized enumeration value among the unknown fields, so the point is
  // complete and the source reads as not set.
  EXPECT_FALSE(net.GetPointEntries()[0].has_apriorisurfpointsource());

  std::string const bad = dir.file("bad.net");
  writeNetworkV2(dir, bad, kHeader, {"raw:" + dir.file("required.bin")});
  ControlNetFileV0002 other;
  expectError([&] { readInto(other, bad); }, iException::IoError,
              "Cannot understand binary PB file");
}

// Each case harms one thing in an otherwise good file and must end in the same general I/O error,
// whether the label, the header, the sizes or a point is at fault.
TEST(ControlNetFileV0002, DamagedFilesFailCleanly) {
  TempDir dir;
  // A length-delimited field whose stated length runs far past the bytes that are there, so
  // parsing itself fails.
  writeFile(dir.file("garbage.bin"), std::string("\x0a\xff\xff\xff\x0f", 5));
  // Just a type field. It parses, but the required id is missing.
  writeFile(dir.file("noid.bin"), std::string("\x10\x02", 2));
  struct Case {
    char const *name;
    std::string header;
    std::vector<std::string> points;
    std::string options;
  };
  std::string const noTarget = "networkId: \"N\"\n";
  // kPoint takes 31 bytes: 3 for the id, 2 for the type and 26 for the measure. Truncating at
  // 65560 leaves 24 bytes after the label area, less than one point. Sizes 40,40 stand for two
  // points of 62 bytes in total: each size would fit alone, but their sum of 80 does not, so a
  // check of single sizes would miss it. 2147483648 is one more than a signed 32-bit integer
  // holds.
  Case const cases[] = {
    {"truncated", kHeader, {kPoint, kPoint}, "--truncate 65560"},
    {"negative header size", kHeader, {kPoint}, "--header-bytes -4"},
    {"header past the end", kHeader, {kPoint}, "--header-bytes 100000"},
    {"header start past the end", kHeader, {kPoint}, "--header-start 900000"},
    {"negative header start", kHeader, {kPoint}, "--header-start -1"},
    {"header of 2^31 bytes", kHeader, {kPoint}, "--header-bytes 2147483648"},
    {"point size past the end", kHeader, {kPoint}, "--sizes 55,1000"},
    {"negative point size", kHeader, {kPoint}, "--sizes -3"},
    {"sizes summing past the end", kHeader, {kPoint, kPoint}, "--sizes 40,40"},
    {"malformed point", kHeader, {"raw:" + dir.file("garbage.bin")}, ""},
    {"point without id", kHeader, {"raw:" + dir.file("noid.bin")}, ""},
    {"header without target", noTarget, {kPoint}, ""},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.name);
    std::string const file = dir.file("damaged.net");
    writeNetworkV2(dir, file, c.header, c.points, c.options);
    ControlNetFileV0002 net;
    expectError([&] { readInto(net, file); }, iException::IoError,
                "Cannot understand binary PB file");
  }

  // A header that does not parse is named beneath the general error.
  std::string const file = dir.file("noheader.net");
  writeNetworkV2(dir, file, noTarget, {});
  ControlNetFileV0002 net;
  std::string errors = errorsOf([&] { readInto(net, file); });
  // Position 0 means that the newest error comes first in the text; the more exact cause follows
  // it.
  EXPECT_EQ(errors.find("**I/O ERROR** Cannot understand binary PB file"), 0u) << errors;
  EXPECT_NE(errors.find("Failed to read input control net file [noheader.net]"),
            std::string::npos) << errors;

  // The label comes from the file that exists, so the label parses and the failure is the opening
  // of the other file. This one is a programmer error, unlike the I/O errors above.
  expectError([&] { net.Read(Pvl(file), Filename(dir.file("missing.net"))); },
              iException::ProgrammerError, "Failed to open control network filemissing.net");
}

TEST(ControlNetFileV0002, PointsAcrossTheStreamRenewalReadBackWhole) {
  TempDir dir;
  // One count at 50000 and one just past it, so that both an exactly full run of points and a run
  // with one point more are read back.
  for (int count : {50000, 50001}) {
    SCOPED_TRACE(count);
    std::string const file = dir.file("big.net");
    ControlNetFileV0002 net;
    net.GetHeader().set_networkid("Big");
    net.GetHeader().set_targetname("Moon");
    for (int i = 0; i < count; i++) {
      // Points have 0, 1 or 2 measures in turn, so neighbouring messages differ in length, and a
      // read that loses its place by one point cannot pass by luck.
      net.GetPointEntries().append(point("P" + std::to_string(i), Point::Free, i % 3));
    }
    net.Write(Filename(file));

    ControlNetFileV0002 back;
    readInto(back, file);
    ASSERT_EQ(back.GetPointEntries().size(), count);
    // The first point, the 50000th and the last. For the count 50000 the latter two are the same
    // point; for 50001 the last has index 50000.
    for (int i : {0, 49999, count - 1}) {
      expectSameMessage(net.GetPointEntries()[i], back.GetPointEntries()[i]);
    }
  }
}

// A failed write must leave the directory as it was: the old file byte for byte the same, no
// partial file beside it, and no new file where there was none.
TEST(ControlNetFileV0002, FailedWritesLeaveTheOldFile) {
  TempDir dir;
  std::string const file = dir.file("net.net");
  ControlNetFileV0002 good;
  fill(good);
  good.Write(Filename(file));
  std::string const before = readFile(file);

  // The target name is required and stays unset, so the failure concerns the header.
  ControlNetFileV0002 noHeader;
  noHeader.GetHeader().set_networkid("only an id");
  ControlNetFileV0002 thirdIncomplete;
  fill(thirdIncomplete);
  // The incomplete point comes last, after two good ones, so the write has to notice it without
  // having harmed the old file on the way.
  thirdIncomplete.GetPointEntries()[2].clear_id();

  struct Case { char const *name; ControlNetFileV0002 *net; std::string message; };
  Case const cases[] = {
    {"header missing a required field", &noHeader,
     "Failed to write output control network file [net.net]"},
    {"third point without id", &thirdIncomplete,
     "Failed to write output control network file [net.net] because control points are "
     "missing required fields"},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.name);
    expectError([&] { c.net->Write(Filename(file)); }, iException::IoError, c.message);
    EXPECT_EQ(readFile(file), before);
    // The exact list also catches a temporary file left next to the old one, which the content
    // check would not see.
    EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{"net.net"});
  }

  {
    // The disk fills just before the last byte of the new file.
    SCOPED_TRACE("disk full");
    // The same network gives the same number of bytes again, so a limit one byte below that lets
    // all but the last byte through. The limit object lives in this inner block and is gone before
    // the checks and writes that follow.
    OrvaTest::FileSizeLimit limit((long long) before.size() - 1);
    ASSERT_TRUE(limit.set());
    expectError([&] { good.Write(Filename(file)); }, iException::IoError,
                "Failed to write output control network file [net.net]");
  }
  EXPECT_EQ(readFile(file), before);
  EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{"net.net"});

  // The same incomplete network with no old file to protect: here the failure must not leave a new
  // file behind.
  std::string const fresh = dir.file("fresh.net");
  expectError([&] { thirdIncomplete.Write(Filename(fresh)); }, iException::IoError,
              "Failed to write output control network file [fresh.net] because control "
              "points are missing required fields");
  EXPECT_FALSE(Filename(fresh).Exists());
}

// Where a new file renamed over the old one would not stand for it, the network is written
// into the file, as a direct write would: every name of a file of several names gets it, a
// folder the user may not add to does not refuse it, and another user's file stays theirs.
TEST(ControlNetFileV0002, WritesGoWhereADirectWriteWouldGo) {
  TempDir dir;
  ControlNetFileV0002 net;
  fill(net);
  // A write to a new name gives the reference bytes for the later writes. Comparing with them
  // relies on the same network being written with the same bytes each time.
  std::string const expected = dir.file("expected.net");
  net.Write(Filename(expected));
  std::string const bytes = readFile(expected);

  std::string const file = dir.file("net.net"), other = dir.file("other.net");
  writeFile(file, "old");
  // A hard link gives one file two names. Renaming a new file over net.net would leave other.net
  // with the old text, so the check of both names shows that the write went into the file itself.
  ASSERT_EQ(::link(file.c_str(), other.c_str()), 0);
  net.Write(Filename(file));
  EXPECT_EQ(readFile(file), bytes);
  EXPECT_EQ(readFile(other), bytes);

  // Lets other users pass through the temporary directory, which the write under another user
  // below needs in order to reach its file.
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  std::string const closed = dir.file("closed");
  ASSERT_EQ(::mkdir(closed.c_str(), 0755), 0);
  std::string const inClosed = closed + "/net.net";
  writeFile(inClosed, "old");
  // The file may be written by anyone while its directory may be changed by its owner alone, so
  // writing in place is possible where adding a new file is not. The explicit chmod() is needed
  // because the umask may have cut the mode at creation.
  ASSERT_EQ(::chmod(inClosed.c_str(), 0666), 0);
  // The function reports its outcome as a number, 0 for written and 1 for refused, with the
  // exception caught inside it. A negative code skips both checks below.
  int code = withoutAddingTo(closed, [&]() {
    try {
      net.Write(Filename(inClosed));
      return 0;
    }
    catch (iException &) {
      return 1;
    }
  });
  if (code >= 0) {
    EXPECT_EQ(code, 0) << "refused";
    EXPECT_EQ(readFile(inClosed), bytes);
  }

  // The remaining part runs for root alone: it switches to another user, and its last check
  // expects the file to belong to user 0.
  if (::geteuid() != 0) return;
  std::string const sticky = dir.file("sticky");
  ASSERT_EQ(::mkdir(sticky.c_str(), 0777), 0);
  // mkdir() applies the umask, so the mode is set again in full, with the sticky bit. In such a
  // directory a user may add files but may not rename over or remove another user's file, which
  // rules out replacing the file by a rename.
  ASSERT_EQ(::chmod(sticky.c_str(), 01777), 0);
  std::string const shared = sticky + "/net.net";
  writeFile(shared, "old");
  ASSERT_EQ(::chmod(shared.c_str(), 0666), 0);
  code = asAnotherUser([&]() {
    try {
      net.Write(Filename(shared));
      return 0;
    }
    catch (iException &) {
      return 1;
    }
  });
  EXPECT_EQ(code, 0) << "refused";
  EXPECT_EQ(readFile(shared), bytes);
  struct stat info;
  ASSERT_EQ(::stat(shared.c_str(), &info), 0);
  // A file put in place of the old one would belong to the user who wrote it, so an owner of 0
  // shows that the old file was kept and filled.
  EXPECT_EQ(info.st_uid, 0u);
}

// Texts too long for the label area are left out of the label, the longest
// first; the header keeps them, so the file reopens with them.
TEST(ControlNetFileV0002, TextsTooLongForTheLabelAreaAreLeftOutOfIt) {
  TempDir dir;
  std::string const file = dir.file("net.net");
  struct Case { char const *name; size_t description, user; bool userInLabel; };
  // A description of 70000 characters is longer than the whole area of 65536 bytes, so it has to
  // go, and the short user name stays. With two texts of 60000 characters, 120000 together, both
  // are expected to read Null.
  Case const cases[] = {
    {"one long text", 70000, 5, true},
    {"two long texts", 60000, 60000, false},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.name);
    ControlNetFileV0002 net;
    fill(net);
    net.GetHeader().set_description(std::string(c.description, 'd'));
    net.GetHeader().set_username(std::string(c.user, 'u'));
    net.Write(Filename(file));

    Pvl label(file);
    PvlGroup &info = label.FindObject("ProtoBuffer").FindGroup("ControlNetworkInfo");
    // Compared as truths, so that a failure does not print the long texts.
    EXPECT_TRUE(std::string(info["Description"][0]) == "Null");
    EXPECT_TRUE(std::string(info["UserName"][0]) ==
                (c.userInLabel ? std::string(c.user, 'u') : "Null"));
    // Short texts keep their place in the label even when long ones are left out.
    EXPECT_EQ(std::string(info["NetworkId"][0]), "Test network");
    // The header still starts at the fixed byte, so a long text is left out of the label and does
    // not push the header back.
    EXPECT_EQ(std::string(label.FindObject("ProtoBuffer").FindObject("Core")["HeaderStartByte"][0]),
              "65536");
    ControlNetFileV0002 back;
    readInto(back, file);
    expectSameMessage(net.GetHeader(), back.GetHeader());
    ASSERT_EQ(back.GetPointEntries().size(), net.GetPointEntries().size());
  }
}

// The PVL forms take the target's radii from the test tree's planetary constants kernel.
class ControlNetFileV0002Pvl : public ::testing::Test {};

// Fixes the names, order, units and number format of the PVL form. In the layout strings each
// keyword is written as Name=value, with its unit in angle brackets, and ended by a semicolon.
TEST_F(ControlNetFileV0002Pvl, KeywordLayout) {
  ControlNetFileV0002 net;
  fill(net);
  // ToPvl() would refuse the network with the boolean entry in it.
  dropBooleanLog(net);
  // An unset creation time must still give the keyword, with an empty value, as the checks below
  // expect.
  net.GetHeader().clear_created();
  Pvl pvl = net.ToPvl();
  ASSERT_EQ(pvl.Objects(), 1);
  PvlObject &network = pvl.FindObject("ControlNetwork");
  std::vector<std::string> names;
  for (int i = 0; i < network.Keywords(); i++) names.push_back(network[i].Name());
  EXPECT_EQ(names, (std::vector<std::string>{"NetworkId", "TargetName", "UserName", "Created",
                                             "LastModified", "Description", "Version"}));
  EXPECT_EQ(network["Created"][0], "");
  // The PVL form carries its own version number, 3, while the label of the binary form says 2.
  EXPECT_EQ(network["Version"][0], "3");
  ASSERT_EQ(network.Objects(), 3);

  PvlObject &p1 = network.Object(0);
  // The covariance values appear in the order fill() added them, as one keyword with six values.
  EXPECT_EQ(keywordLayout(p1),
            "PointType=Fixed;PointId=P1;ChooserName=me;DateTime=;EditLock=True;"
            "AprioriXYZSource=Basemap;AprioriXYZSourceFile=base.cub;"
            "AprioriX=1000.5<meters>;AprioriY=-2000.25<meters>;AprioriZ=3000.125<meters>;"
            "AprioriCovarianceMatrix=1.0,0.1,0.2,2.0,0.3,3.0;");
  ASSERT_EQ(p1.Groups(), 3);
  EXPECT_EQ(keywordLayout(p1.Group(0)),
            "SerialNumber=P1/cube0;MeasureType=RegisteredSubPixel;Sample=10.5;Line=20.25;"
            "GoodnessOfFit=0.875;");
  // Reference=True comes from the point's reference index, not from a field of the measure, and is
  // written after the measure's own keywords.
  EXPECT_EQ(keywordLayout(p1.Group(1)),
            "SerialNumber=P1/cube1;MeasureType=RegisteredSubPixel;Ignore=True;Sample=11.5;"
            "Line=19.25;Reference=True;");
  // ChooserName and DateTime are written for a point even when they are unset; for a measure they
  // are left out, as the groups above show.
  EXPECT_EQ(keywordLayout(network.Object(1)), "PointType=Free;PointId=P2;ChooserName=;DateTime=;");
  // fill() set just the adjusted X, and Y and Z follow as 0.0. The obsolete_Ground type is written
  // as Fixed.
  EXPECT_EQ(keywordLayout(network.Object(2)),
            "PointType=Fixed;PointId=P3;ChooserName=;DateTime=;NetfitRejected=True;"
            "AdjustedX=1.0<meters>;"
            "AdjustedY=0.0<meters>;AdjustedZ=0.0<meters>;");
  // The first 19 characters are the comment up to and including the equals sign. The latitude
  // after it is computed, so it is left out of the comparison.
  EXPECT_EQ(p1["AprioriX"].Comment(0).substr(0, 19), "# AprioriLatitude =");
}

// Covers the fields that lead to a keyword under some condition, mostly by checking that a keyword
// is absent when its condition does not hold.
TEST_F(ControlNetFileV0002Pvl, OptionalKeywordsAndSources) {
  ControlNetFileV0002 net;
  net.GetHeader().set_networkid("N");
  net.GetHeader().set_targetname("");
  Point p = point("P", Point::Constrained, 3);
  p.set_apriorisurfpointsource(Point::Ellipsoid);
  p.set_aprioriradiussource(Point::Basemap);
  // Y and Z are set without X, the reverse of P3 in fill(), where X alone brings out the three
  // adjusted keywords. Here AprioriY must not appear.
  p.set_aprioriy(5.0);
  p.set_aprioriz(6.0);
  p.set_latitudeconstrained(true);
  p.set_radiusconstrained(true);
  p.mutable_measures(0)->set_linesigma(0.5);
  // Set, though to an empty text: for a measure the keyword depends on whether the field is
  // present. Measure 1 leaves it unset and gets no keyword.
  p.mutable_measures(0)->set_choosername("");
  p.mutable_measures(1)->set_sampleresidual(-0.25);
  p.set_referenceindex(2);
  net.GetPointEntries().append(p);

  Pvl pvl = net.ToPvl();
  PvlObject &point = pvl.FindObject("ControlNetwork").Object(0);
  EXPECT_EQ(point["PointType"][0], "Constrained");
  // The source was set to Ellipsoid, yet no keyword is written for it, while the radius source
  // Basemap is.
  EXPECT_FALSE(point.HasKeyword("AprioriXYZSource"));
  EXPECT_EQ(point["AprioriRadiusSource"][0], "Basemap");
  EXPECT_FALSE(point.HasKeyword("AprioriY"));
  EXPECT_TRUE(point.HasKeyword("LatitudeConstrained"));
  EXPECT_FALSE(point.HasKeyword("LongitudeConstrained"));
  EXPECT_EQ(point.Group(0)["LineSigma"].Unit(), "pixels");
  EXPECT_FALSE(point.Group(0).HasKeyword("SampleSigma"));
  EXPECT_TRUE(point.Group(0).HasKeyword("ChooserName"));
  EXPECT_FALSE(point.Group(1).HasKeyword("ChooserName"));
  EXPECT_EQ(point.Group(1)["SampleResidual"][0], "-0.25");
  EXPECT_FALSE(point.Group(0).HasKeyword("Reference"));
  EXPECT_FALSE(point.Group(1).HasKeyword("Reference"));
  EXPECT_TRUE(point.Group(2).HasKeyword("Reference"));
  // The five are SerialNumber, MeasureType, Sample, Line and Reference, so no unset field has
  // slipped in as a default.
  EXPECT_EQ(point.Group(2).Keywords(), 5);
}

// Checks the spherical values that the PVL form adds as comments to the rectangular coordinates
// and to the covariance matrix.
TEST_F(ControlNetFileV0002Pvl, CovarianceCommentsMatchNumpy) {
  // Values from ControlNetFileV0002Expected.py.
  double const xyz[3] = {2075942.5570087435, 2075942.5570087435, 1694999.9999999995};
  // The upper triangle in row order, with the variances of X, Y and Z at positions 0, 3 and 5.
  // Together with the position above it must give sigmas of 50, 100 and 20 meters.
  double const covar[6] = {3263.6189396092996, -2340.8951516874395, -640.2032784116824,
                           3263.618939609299, -640.2032784116823, 1968.1713637655791};
  ControlNetFileV0002 net;
  net.GetHeader().set_networkid("N");
  net.GetHeader().set_targetname("Mars");
  Point p = point("P", Point::Constrained, 0);
  p.set_apriorix(xyz[0]);
  p.set_aprioriy(xyz[1]);
  p.set_aprioriz(xyz[2]);
  // Apriori and adjusted get the same numbers, so one loop over the two prefixes can check both.
  p.set_adjustedx(xyz[0]);
  p.set_adjustedy(xyz[1]);
  p.set_adjustedz(xyz[2]);
  for (double v : covar) {
    p.add_aprioricovar(v);
    p.add_adjustedcovar(v);
  }
  net.GetPointEntries().append(p);
  Pvl pvl = net.ToPvl();
  PvlObject &point = pvl.FindObject("ControlNetwork").Object(0);

  for (std::string prefix : {"Apriori", "Adjusted"}) {
    SCOPED_TRACE(prefix);
    // The position is latitude 30, longitude 45 and radius 3390000: Z is 3390000 * sin 30 =
    // 1695000, and X and Y are each 3390000 * cos 30 * cos 45, about 2075942.56. The results are
    // compared as text, so rounding noise in the last digits would fail here.
    EXPECT_EQ(point[(prefix + "X").c_str()].Comment(0), "# " + prefix + "Latitude = 30.0 <degrees>");
    EXPECT_EQ(point[(prefix + "Y").c_str()].Comment(0), "# " + prefix + "Longitude = 45.0 <degrees>");
    EXPECT_EQ(point[(prefix + "Z").c_str()].Comment(0), "# " + prefix + "Radius = 3390000.0 <meters>");
    std::string const comment = point[(prefix + "CovarianceMatrix").c_str()].Comment(0);
    double lat, lon, rad;
    // Each number is read after its full name. A different name stops the scan, the count falls
    // below 3 and the assertion prints the comment. The sigmas are compared with a tolerance, as
    // the matrix arithmetic need not give round numbers.
    std::string const format = "# " + prefix + "LatitudeSigma = %lf <meters>  " + prefix +
                               "LongitudeSigma = %lf <meters>  " + prefix +
                               "RadiusSigma = %lf <meters>";
    ASSERT_EQ(std::sscanf(comment.c_str(), format.c_str(), &lat, &lon, &rad), 3) << comment;
    EXPECT_NEAR(lat, 50.0, 1e-6);
    EXPECT_NEAR(lon, 100.0, 1e-6);
    EXPECT_NEAR(rad, 20.0, 1e-6);
  }

  // Without a target name there is no lookup and no sigma comment.
  net.GetHeader().set_targetname("");
  Pvl plain = net.ToPvl();
  EXPECT_EQ(plain.FindObject("ControlNetwork").Object(0)["AprioriCovarianceMatrix"].Comments(),
            0);
}

TEST_F(ControlNetFileV0002Pvl, Failures) {
  ControlNetFileV0002 net;
  net.GetHeader().set_networkid("N");
  net.GetHeader().set_targetname("Vulcan");
  expectError([&] { net.ToPvl(); }, iException::IoError,
              "The target name, Vulcan, is not recognized.");

  // A known target lets ToPvl() get past the radii lookup and reach the points.
  net.GetHeader().set_targetname("Mars");
  Point p = point("Short", Point::Constrained, 1);
  p.set_apriorix(1.0);
  // Three values where a covariance matrix needs six. The error must name the point by its id.
  for (double v : {1.0, 2.0, 3.0}) p.add_aprioricovar(v);
  net.GetPointEntries().append(p);
  std::string errors = errorsOf([&] { net.ToPvl(); });
  EXPECT_NE(errors.find("[Short]"), std::string::npos) << errors;

}

// What PVL text cannot give back is refused, naming the point, the measure
// and the keyword or log entry: a log entry that is not one number of a named
// data type, a text holding a line end, and the text Null, which reads back
// as the empty text. The binary form keeps them all.
TEST_F(ControlNetFileV0002Pvl, RefusesWhatItCannotGiveBack) {
  typedef ControlPointFileEntryV0002_Measure_MeasureLogData Log;
  // Shared parts of the expected messages. A change of wording in ToPvl() is followed here once,
  // not in each case.
  std::string const refused = "Unable to write the network as PVL: ";
  std::string const logEnd = "; PVL text holds only numbers of named data types";
  std::string const lineEnd = ", which PVL text does not keep";
  struct Case {
    char const *name;
    // Changes one thing in an otherwise writable network. The point and its measure are passed as
    // well as the network, so a case can touch whichever it needs.
    std::function<void(ControlNetFileV0002 &, Point &, Measure &)> change;
    std::string message;
  };
  auto logEntry = [](std::function<void(Log &)> set) {
    // The inner function captures set by value because it outlives the call that made it.
    return [set](ControlNetFileV0002 &, Point &, Measure &m) {
      // A good entry goes in first, so the bad one has index 1. The expected messages name log
      // entry [1], which shows that the count starts at zero and that the entry itself is found,
      // not just the measure.
      Log &good = *m.add_log();
      good.set_doubledatatype(2);
      good.set_doubledatavalue(0.5);
      set(*m.add_log());
    };
  };
  std::vector<Case> const cases = {
    {"boolean datum", logEntry([](Log &l) { l.set_booldatatype(5); l.set_booldatavalue(true); }),
     "Control point [P] holds a boolean datum in its log entry [1] of measure [S]" + logEnd},
    {"double and boolean datum", logEntry([](Log &l) {
       // The double datum would be fine alone. The boolean counts because it is present, even
       // though its value is false.
       l.set_doubledatatype(1);
       l.set_doubledatavalue(2.0);
       l.set_booldatavalue(false);
     }), "Control point [P] holds a boolean datum in its log entry [1] of measure [S]" + logEnd},
    {"empty entry", logEntry([](Log &) {}),
     "Control point [P] holds no datum in its log entry [1] of measure [S]" + logEnd},
    {"type 0", logEntry([](Log &l) { l.set_doubledatatype(0); l.set_doubledatavalue(1.0); }),
     "Control point [P] holds data type [0], which has no name, in its log entry [1] of "
     "measure [S]" + logEnd},
    {"type 99", logEntry([](Log &l) { l.set_doubledatatype(99); l.set_doubledatavalue(1.0); }),
     "Control point [P] holds data type [99], which has no name, in its log entry [1] of "
     "measure [S]" + logEnd},
    {"Null value", logEntry([](Log &l) { l.set_doubledatatype(3); l.set_doubledatavalue(Null); }),
     "Control point [P] holds no value in its log entry [1] of measure [S]" + logEnd},
    {"LF in the point id", [](ControlNetFileV0002 &, Point &p, Measure &) { p.set_id("P\n1"); },
     "Control point [P\n1] holds a line end in its PointId" + lineEnd},
    {"CR LF in the chooser name", [](ControlNetFileV0002 &, Point &p, Measure &) {
       p.set_choosername("user\r\nname");
     }, "Control point [P] holds a line end in its ChooserName" + lineEnd},
    {"CR in the point date-time", [](ControlNetFileV0002 &, Point &p, Measure &) {
       p.set_datetime("2026\r");
     }, "Control point [P] holds a line end in its DateTime" + lineEnd},
    {"LF in a source file", [](ControlNetFileV0002 &, Point &p, Measure &) {
       p.set_aprioriradiussourcefile("dem\n.cub");
     }, "Control point [P] holds a line end in its AprioriRadiusSourceFile" + lineEnd},
    {"LF in the serial number", [](ControlNetFileV0002 &, Point &, Measure &m) {
       m.set_serialnumber("S\n");
     }, "Control point [P] holds a line end in its SerialNumber of measure [S\n]" + lineEnd},
    {"CR in the measure chooser name", [](ControlNetFileV0002 &, Point &, Measure &m) {
       m.set_choosername("\rme");
     }, "Control point [P] holds a line end in its ChooserName of measure [S]" + lineEnd},
    {"LF in the description", [](ControlNetFileV0002 &net, Point &, Measure &) {
       net.GetHeader().set_description("two\nlines");
     }, "The network holds a line end in its Description" + lineEnd},
    {"CR LF in the user name", [](ControlNetFileV0002 &net, Point &, Measure &) {
       net.GetHeader().set_username("user\r\nname");
     }, "The network holds a line end in its UserName" + lineEnd},
    {"the text Null as a chooser name", [](ControlNetFileV0002 &, Point &, Measure &m) {
       m.set_choosername("Null");
     }, "Control point [P] holds the text [Null] in its ChooserName of measure [S], which PVL "
        "text reads as an empty text"},
    {"the text Null as a network id", [](ControlNetFileV0002 &net, Point &, Measure &) {
       net.GetHeader().set_networkid("Null");
     }, "The network holds the text [Null] in its NetworkId, which PVL text reads as an empty "
        "text"},
    // Texts that the PVL writer refuses: a NUL byte, both quote characters
    // in a text that needs quotes.
    {"NUL in the description", [](ControlNetFileV0002 &net, Point &, Measure &) {
       // The length is given because the constructor would otherwise stop at the NUL byte and the
       // text would be just a.
       net.GetHeader().set_description(std::string("a\0b", 3));
     }, "The network holds a text that PVL text cannot write in its Description"},
    {"both quotes in the user name", [](ControlNetFileV0002 &net, Point &, Measure &) {
       net.GetHeader().set_username("say \"it's\"");
     }, "The network holds a text that PVL text cannot write in its UserName"},
    {"NUL in the point chooser name", [](ControlNetFileV0002 &, Point &p, Measure &) {
       p.set_choosername(std::string("me\0", 3));
     }, "Control point [P] holds a text that PVL text cannot write in its ChooserName"},
    {"both quotes in a source file", [](ControlNetFileV0002 &, Point &p, Measure &) {
       p.set_apriorisurfpointsourcefile("the \"base\" map's.cub");
     }, "Control point [P] holds a text that PVL text cannot write in its AprioriXYZSourceFile"},
    {"both quotes in the measure chooser name", [](ControlNetFileV0002 &, Point &, Measure &m) {
       m.set_choosername("say \"it's\"");
     }, "Control point [P] holds a text that PVL text cannot write in its ChooserName of "
        "measure [S]"},
    {"NUL in the measure date-time", [](ControlNetFileV0002 &, Point &, Measure &m) {
       m.set_datetime(std::string("2026\0", 5));
     }, "Control point [P] holds a text that PVL text cannot write in its DateTime of "
        "measure [S]"},
    {"both quotes in the serial number", [](ControlNetFileV0002 &, Point &, Measure &m) {
       // The message names the measure by this same text, so the expected measure name changes
       // along with the serial number.
       m.set_serialnumber("S \"1\" 'a'");
     }, "Control point [P] holds a text that PVL text cannot write in its SerialNumber of "
        "measure [S \"1\" 'a']"},
  };
  TempDir dir;
  for (Case const &c : cases) {
    SCOPED_TRACE(c.name);
    ControlNetFileV0002 net;
    net.GetHeader().set_networkid("N");
    net.GetHeader().set_targetname("Mars");
    Point p = point("P", Point::Free, 1);
    // Replaces the P/cube0 that point() made, so the messages can name the measure as [S].
    p.mutable_measures(0)->set_serialnumber("S");
    // The changes to the point and the measure go into p before it is appended, while those to the
    // header go straight into the network.
    c.change(net, p, *p.mutable_measures(0));
    // A good point comes first, so the message has to name the second point and not simply the
    // first one in the network.
    net.GetPointEntries().append(point("First", Point::Free, 1));
    net.GetPointEntries().append(p);
    // The newest error first; a message may itself hold the line end it names.
    std::string const errors = errorsOf([&] { net.ToPvl(); });
    // rfind() with position 0 succeeds only when the text starts with the expected message, which
    // also shows that this error is on top.
    EXPECT_EQ(errors.rfind("**USER ERROR** " + refused + c.message, 0), 0u) << errors;

    // The network that the PVL form has just refused must still go through a binary write and read
    // unchanged, line ends and NUL bytes included.
    std::string const file = dir.file("net.net");
    net.Write(Filename(file));
    ControlNetFileV0002 back;
    readInto(back, file);
    expectSameMessage(net.GetHeader(), back.GetHeader());
    ASSERT_EQ(back.GetPointEntries().size(), 2);
    // Index 1 is the changed point; the point before it is the plain one.
    expectSameMessage(net.GetPointEntries()[1], back.GetPointEntries()[1]);
  }
}

TEST(ControlNetFileV0002, FieldNumbersWithoutTheSchema) {
  // Every field set once, read back by field number alone.
  TempDir dir;
  std::string const file = dir.file("raw.net");
  ControlNetFileV0002 net;
  net.GetHeader().set_networkid("N");
  net.GetHeader().set_targetname("T");
  net.GetHeader().set_created("c");
  net.GetHeader().set_lastmodified("l");
  net.GetHeader().set_description("d");
  net.GetHeader().set_username("u");
  Point p;
  p.set_id("i");
  p.set_type(Point::Fixed);
  p.set_choosername("n");
  p.set_datetime("t");
  p.set_editlock(true);
  p.set_ignore(true);
  p.set_netfitrejected(true);
  // The index lies past the single measure of this point. The binary form stores the number as it
  // is, and the expected text shows it as field 8.
  p.set_referenceindex(5);
  p.set_apriorisurfpointsource(Point::Basemap);
  p.set_apriorisurfpointsourcefile("a");
  p.set_aprioriradiussource(Point::DEM);
  p.set_aprioriradiussourcefile("r");
  p.set_latitudeconstrained(true);
  p.set_longitudeconstrained(true);
  p.set_radiusconstrained(true);
  // The values 1.0, 2.0 and -2.0 have short, exact bit patterns that are easy to tell apart in the
  // raw output; 2.0 and -2.0 differ in the sign bit alone.
  p.set_apriorix(1.0);
  p.set_aprioriy(2.0);
  p.set_aprioriz(-2.0);
  p.add_aprioricovar(1.0);
  p.set_adjustedx(1.0);
  p.set_adjustedy(2.0);
  p.set_adjustedz(-2.0);
  p.add_adjustedcovar(2.0);
  ControlPointFileEntryV0002_PointLogData &pointLog = *p.add_log();
  pointLog.set_doubledatatype(3);
  pointLog.set_doubledatavalue(1.0);
  pointLog.set_booldatatype(4);
  pointLog.set_booldatavalue(true);
  Measure &m = *p.add_measures();
  m.set_serialnumber("s");
  m.set_type(Measure::RegisteredPixel);
  m.set_sample(1.0);
  m.set_line(2.0);
  m.set_sampleresidual(-2.0);
  m.set_lineresidual(1.0);
  m.set_choosername("n");
  m.set_datetime("t");
  m.set_editlock(true);
  m.set_ignore(true);
  m.set_netfitrejected(true);
  m.set_diameter(2.0);
  m.set_apriorisample(1.0);
  m.set_aprioriline(-2.0);
  m.set_samplesigma(2.0);
  m.set_linesigma(1.0);
  ControlPointFileEntryV0002_Measure_MeasureLogData &log = *m.add_log();
  log.set_doubledatatype(6);
  log.set_doubledatavalue(2.0);
  log.set_booldatatype(7);
  // A field set to false is still written, since proto2 records that it was set; the expected text
  // shows it as 4: 0.
  log.set_booldatavalue(false);
  net.GetPointEntries().append(p);
  net.Write(Filename(file));

  // Decoded without the schema, so the output shows field numbers and plain values. A field that
  // was renumbered in the schema would still agree with itself in a round trip but fails here.
  std::vector<std::string> blocks = decodeNetworkV2(file, "raw");
  ASSERT_EQ(blocks.size(), 2u);
  // The packed sizes are one length-delimited field: here the varint of the one size.
  std::string packed;
  // Builds the varint as it lies in the file: seven bits at a time, the lowest first, with the
  // high bit set while more follow. A size of 255 gives 0xff and then 0x01, printed as \377\001.
  for (unsigned size = net.GetHeader().pointmessagesizes(0); ; size >>= 7) {
    unsigned char byte = (size & 0x7f) | (size >= 0x80 ? 0x80 : 0);
    // Room for a backslash, three octal digits and the closing NUL.
    char escaped[5];
    // Printable bytes stand for themselves, apart from the quotes and the backslash, to match the
    // escaped text that the decoder prints.
    if (byte >= 0x20 && byte < 0x7f && byte != '"' && byte != '\\' && byte != '\'') {
      std::snprintf(escaped, sizeof(escaped), "%c", byte);
    }
    else {
      std::snprintf(escaped, sizeof(escaped), "\\%03o", byte);
    }
    packed += escaped;
    if (size < 0x80) break;
  }
  EXPECT_EQ(blocks[0], "1: \"N\"\n2: \"T\"\n3: \"c\"\n4: \"l\"\n5: \"d\"\n6: \"u\"\n7: \"" +
                       packed + "\"\n");
  // The 64 bits of each double, as the raw decoder prints them. The packed covariances print as
  // bytes with the lowest first, so 1.0 ends in \360? (0xf0, 0x3f) and 2.0 in @ (0x40).
  std::string const one = "0x3ff0000000000000", two = "0x4000000000000000",
                    minusTwo = "0xc000000000000000";
  // Enumerations appear as their numbers here: type Fixed is 4, the source Basemap is 6, DEM is 5,
  // and the measure type RegisteredPixel is 2. Renumbering one of them would change the meaning of
  // existing files and fails this comparison.
  EXPECT_EQ(blocks[1],
            "1: \"i\"\n2: 4\n3: \"n\"\n4: \"t\"\n5: 1\n6: 1\n7: 1\n8: 5\n9: 6\n10: \"a\"\n"
            "11: 5\n12: \"r\"\n13: 1\n14: 1\n15: 1\n16: " + one + "\n17: " + two + "\n18: " +
            minusTwo + "\n19: \"\\000\\000\\000\\000\\000\\000\\360?\"\n20: " + one +
            "\n21: " + two + "\n22: " + minusTwo +
            "\n23: \"\\000\\000\\000\\000\\000\\000\\000@\"\n"
            "24 {\n  1: 3\n  2: " + one + "\n  3: 4\n  4: 1\n}\n"
            "25 {\n  1: \"s\"\n  2: 2\n  3: " + one + "\n  4: " + two + "\n  5: " + minusTwo +
            "\n  6: " + one + "\n  7: \"n\"\n  8: \"t\"\n  9: 1\n  10: 1\n  11: 1\n  12: " + two +
            "\n  13: " + one + "\n  14: " + minusTwo + "\n  15: " + two + "\n  16: " + one +
            "\n  17 {\n    1: 6\n    2: " + two + "\n    3: 7\n    4: 0\n  }\n}\n");
}
