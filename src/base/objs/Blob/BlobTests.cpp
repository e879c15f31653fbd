#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Blob.h"
#include "iException.h"
#include "iString.h"
#include "OrvaTestSupport.h"
#include "Pvl.h"
#include "PvlKeyword.h"
#include "PvlObject.h"

using namespace Orva;
using OrvaTest::errorsOf;
using OrvaTest::expectError;

namespace {

  //! A blob whose bytes the test sets directly.
  class TestBlob : public Blob {
    public:
      TestBlob(std::string const &name, std::string const &type = "Blob") : Blob(name, type) {}
      void setData(std::string const &bytes) {
        delete [] p_buffer;
        p_buffer = new char[bytes.size() + 1];
        std::memcpy(p_buffer, bytes.data(), bytes.size());
        p_nbytes = (int) bytes.size();
      }
      std::string data() const {
        return p_buffer ? std::string(p_buffer, p_nbytes) : std::string("<none>");
      }
      std::string detached() const { return p_detached; }
  };

  Pvl parse(std::string const &text) {
    Pvl pvl;
    std::istringstream in(text);
    in >> pvl;
    return pvl;
  }

  /**
   * An independent reader of the top level of a label text: the keywords of
   * each top-level object, in order, as written.
   */
  struct LabelObject {
    std::string name;
    std::vector<std::pair<std::string, std::string> > keywords;
    std::string value(std::string const &key) const {
      for (auto const &kv : keywords) {
        if (kv.first == key) return kv.second;
      }
      return "<absent>";
    }
  };

  std::string trim(std::string s) {
    s.erase(0, s.find_first_not_of(" "));
    s.erase(s.find_last_not_of(" \r") + 1);
    return s;
  }

  std::vector<LabelObject> topObjects(std::string const &text) {
    std::vector<LabelObject> objects;
    std::istringstream in(text);
    std::string line;
    int depth = 0;
    while (std::getline(in, line)) {
      std::string t = trim(line);
      if (t == "End") break;
      std::string::size_type eq = t.find(" = ");
      std::string key = eq == std::string::npos ? t : trim(t.substr(0, eq));
      std::string value = eq == std::string::npos ? "" : trim(t.substr(eq + 3));
      if (key == "Object" || key == "Group") {
        if (key == "Object" && depth == 0) objects.push_back(LabelObject{value, {}});
        depth++;
      }
      else if (key == "End_Object" || key == "End_Group") {
        depth--;
      }
      else if (depth == 1 && !key.empty() && eq != std::string::npos) {
        objects.back().keywords.push_back({key, value});
      }
    }
    return objects;
  }

  //! The length of the label text at the start of a file: through the line "End" and its line end.
  std::string::size_type labelLength(std::string const &file) {
    std::string::size_type end = file.find("\nEnd\n");
    return end == std::string::npos ? std::string::npos : end + 5;
  }

}

TEST(Blob, NewBlobLabelObject) {
  Blob b("Camera", "Table");
  EXPECT_EQ("Camera", b.Name());
  EXPECT_EQ("Table", b.Type());
  EXPECT_EQ(0, b.Size());
  EXPECT_EQ(0, b.StartByte());
  EXPECT_EQ(nullptr, b.Data());
  PvlObject const &obj = b.Label();
  EXPECT_EQ("Table", obj.Name());
  ASSERT_EQ(3, obj.Keywords());
  EXPECT_EQ("Name", obj[0].Name());
  EXPECT_EQ("Camera", std::string(obj[0][0]));
  EXPECT_EQ("StartByte", obj[1].Name());
  EXPECT_EQ("0", std::string(obj[1][0]));
  EXPECT_EQ("Bytes", obj[2].Name());
  EXPECT_EQ("0", std::string(obj[2][0]));
}

TEST(Blob, FindByTypeAndName) {
  Pvl label = parse(
      "Object = OrvaCube\n  Name = Sun\nEnd_Object\n"
      "Object = Table\n  Name = Camera\n  StartByte = 101\n  Bytes = 8\nEnd_Object\n"
      "Object = Table\n  Name = Sun\n  StartByte = 201\n  Bytes = 16\n  Extra = 1\nEnd_Object\n"
      "End\n");

  Blob sun("sun", "Table");
  sun.Find(label);
  EXPECT_EQ(201, sun.StartByte());
  EXPECT_EQ(16, sun.Size());
  EXPECT_TRUE(sun.Label().HasKeyword("Extra"));

  Blob moon("Moon", "Table");
  expectError([&] { moon.Find(label); }, iException::ProgrammerError,
              "Unable to find Table [Moon]");
  // A failed find leaves the blob as it was.
  EXPECT_EQ(0, moon.StartByte());
  EXPECT_EQ("Moon", std::string(moon.Label()["Name"][0]));
}

TEST(Blob, CandidatesCompareAsKeywordNamesAndNamesIgnoringCaseOnly) {
  struct Case {
    std::string objectName;
    std::string nameValue;
    std::string blobName;
    bool found;
  };
  std::vector<Case> cases = {
    {"TABLE", "Camera", "Camera", true},
    {"Ta_ble", "Camera", "Camera", true},
    {"table", "CAMERA", "Camera", true},
    {"Table", "Cam era", "Camera", false},
    {"Table", "Camera", "Cam_era", false},
    {"Tables", "Camera", "Camera", false},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.objectName + "/" + c.nameValue);
    Pvl label = parse("Object = " + c.objectName + "\n  Name = \"" + c.nameValue +
                      "\"\n  StartByte = 5\n  Bytes = 2\nEnd_Object\nEnd\n");
    Blob b(c.blobName, "Table");
    std::string errors = errorsOf([&] { b.Find(label); });
    EXPECT_EQ(c.found, errors.empty()) << errors;
    if (c.found) {
      EXPECT_EQ(5, b.StartByte());
    }
  }
}

TEST(Blob, OriginalLabelAcceptsEitherName) {
  Pvl label = parse(
      "Object = OriginalLabel\n  Name = Other\n  StartByte = 1\n  Bytes = 1\nEnd_Object\n"
      "Object = OriginalLabel\n  Name = originallabel\n  StartByte = 11\n  Bytes = 2\nEnd_Object\n"
      "Object = OriginalLabel\n  Name = OrvaCube\n  StartByte = 21\n  Bytes = 3\nEnd_Object\n"
      "End\n");
  Blob b("OrvaCube", "OriginalLabel");
  b.Find(label);
  EXPECT_EQ(11, b.StartByte());

  // Only the exact type OriginalLabel takes the second name.
  Pvl other = parse("Object = Original_Label\n  Name = OriginalLabel\n  StartByte = 11\n"
                    "  Bytes = 2\nEnd_Object\nEnd\n");
  Blob c("OrvaCube", "Original_Label");
  expectError([&] { c.Find(other); }, iException::ProgrammerError,
              "Unable to find Original_Label [OrvaCube]");
}

TEST(Blob, MalformedObjectsAreLabelFormatErrors) {
  std::vector<std::string> objects = {
    "Object = Table\n  StartByte = 1\n  Bytes = 1\nEnd_Object\n",
    "Object = Table\n  Name = T\n  Bytes = 1\nEnd_Object\n",
    "Object = Table\n  Name = T\n  StartByte = 1\nEnd_Object\n",
    "Object = Table\n  Name = T\n  StartByte = first\n  Bytes = 1\nEnd_Object\n",
    "Object = Table\n  Name = T\n  StartByte = 1\n  Bytes = 1.5\nEnd_Object\n",
    "Object = Table\n  Name = T\n  StartByte = 1\n  Bytes = -3\nEnd_Object\n",
  };
  for (std::string const &obj : objects) {
    SCOPED_TRACE(obj);
    Pvl label = parse(obj + "End\n");
    Blob b("T", "Table");
    expectError([&] { b.Find(label); }, iException::PvlError, "Invalid Table label format");
  }

  // A candidate without Name fails even when a later object would match.
  Pvl label = parse("Object = Table\n  StartByte = 1\nEnd_Object\n"
                    "Object = Table\n  Name = T\n  StartByte = 1\n  Bytes = 1\nEnd_Object\nEnd\n");
  Blob b("T", "Table");
  expectError([&] { b.Find(label); }, iException::PvlError, "Invalid Table label format");
}

TEST(Blob, ReadsBytesFromAStream) {
  OrvaTest::TempDir dir;
  std::string file = dir.file("data.bin");
  OrvaTest::writeFile(file, "0123456789ABCDEF");
  Pvl label = parse("Object = Blob\n  Name = B\n  StartByte = 11\n  Bytes = 4\nEnd_Object\nEnd\n");

  TestBlob b("B");
  std::ifstream in(file, std::ios::binary);
  b.Read(label, in);
  EXPECT_EQ("ABCD", b.data());
  EXPECT_EQ(4, b.Size());

  // Reading to the very end of the file is fine.
  Pvl last = parse("Object = Blob\n  Name = B\n  StartByte = 13\n  Bytes = 4\nEnd_Object\nEnd\n");
  std::ifstream in2(file, std::ios::binary);
  b.Read(last, in2);
  EXPECT_EQ("CDEF", b.data());
}

TEST(Blob, DataOutsideTheFileIsRefusedBeforeAllocating) {
  OrvaTest::TempDir dir;
  std::string file = dir.file("data.bin");
  OrvaTest::writeFile(file, "0123456789ABCDEF");

  struct Case {
    std::string startByte;
    std::string bytes;
    std::string message;
  };
  std::vector<Case> cases = {
    // One byte past the end.
    {"13", "5", "Error reading data from Blob [B]"},
    // A crafted count far beyond the file must not be allocated.
    {"1", "2000000000", "Error reading data from Blob [B]"},
    {"17", "1", "Error reading data from Blob [B]"},
    {"100", "1", "Error preparing to read data from Blob [B]"},
    {"0", "1", "Error preparing to read data from Blob [B]"},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.startByte + " " + c.bytes);
    Pvl label = parse("Object = Blob\n  Name = B\n  StartByte = " + c.startByte +
                      "\n  Bytes = " + c.bytes + "\nEnd_Object\nEnd\n");
    TestBlob b("B");
    std::ifstream in(file, std::ios::binary);
    std::string errors = errorsOf([&] { b.Read(label, in); });
    EXPECT_EQ("**I/O ERROR** Unable to read Blob [B]", errors.substr(0, errors.find('\n')));
    EXPECT_NE(std::string::npos, errors.find(c.message)) << errors;
    // The failed read leaves no data behind.
    EXPECT_EQ("<none>", b.data());
    EXPECT_EQ(0, b.Size());
  }
}

TEST(Blob, WritesAFileOfItsOwn) {
  OrvaTest::TempDir dir;
  std::string file = dir.file("blob.blb");
  std::string bytes("\x01\x02\0hello\xff\x7f", 10);
  TestBlob b("Payload", "Blob");
  b.setData(bytes);
  b.Write(file);

  std::string raw = OrvaTest::readFile(file);
  std::string::size_type labelBytes = labelLength(raw);
  ASSERT_NE(std::string::npos, labelBytes);
  std::vector<LabelObject> objects = topObjects(raw.substr(0, labelBytes));
  ASSERT_EQ(1u, objects.size());
  EXPECT_EQ("Blob", objects[0].name);
  ASSERT_EQ(3u, objects[0].keywords.size());
  EXPECT_EQ("Name", objects[0].keywords[0].first);
  EXPECT_EQ("Payload", objects[0].keywords[0].second);
  EXPECT_EQ("10", objects[0].value("Bytes"));

  long long startByte = std::stoll(objects[0].value("StartByte"));
  // StartByte is the length of the label text as it was formatted with
  // StartByte 0 and Bytes 0 (one digit each), plus 66.
  long long before = (long long) labelBytes -
                     ((long long) objects[0].value("StartByte").size() - 1) -
                     ((long long) objects[0].value("Bytes").size() - 1);
  EXPECT_EQ(before + 66, startByte);
  EXPECT_EQ(startByte, b.StartByte());

  ASSERT_EQ((size_t) startByte - 1 + 10, raw.size());
  EXPECT_EQ(std::string(startByte - 1 - labelBytes, '\0'),
            raw.substr(labelBytes, startByte - 1 - labelBytes));
  EXPECT_EQ(bytes, raw.substr(startByte - 1));

  // And it reads back through the file constructor and Read(file).
  Blob back("Payload", "Blob", file);
  ASSERT_EQ(10, back.Size());
  EXPECT_EQ(bytes, std::string(back.Data(), 10));
  TestBlob again("payload");
  again.Read(file);
  EXPECT_EQ(bytes, again.data());
}

TEST(Blob, AFileOfItsOwnGoesWhereADirectWriteWouldGo) {
  // Through a link the file it names is written and the link stays; every name of a file of
  // several names gets the blob.
  OrvaTest::TempDir dir;
  TestBlob b("Payload", "Blob");
  b.setData("xy");
  std::string expected = dir.file("expected.blb");
  b.Write(expected);
  const std::string bytes = OrvaTest::readFile(expected);

  std::string real = dir.file("real.blb"), link = dir.file("link.blb");
  OrvaTest::writeFile(real, "old");
  ASSERT_EQ(::symlink(real.c_str(), link.c_str()), 0);
  b.Write(link);
  struct stat info;
  ASSERT_EQ(::lstat(link.c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  EXPECT_EQ(OrvaTest::readFile(real), bytes);

  std::string name = dir.file("a.blb"), other = dir.file("b.blb");
  OrvaTest::writeFile(name, "old");
  ASSERT_EQ(::link(name.c_str(), other.c_str()), 0);
  b.Write(name);
  EXPECT_EQ(OrvaTest::readFile(name), bytes);
  EXPECT_EQ(OrvaTest::readFile(other), bytes);
}

TEST(Blob, WriteOfAFileThatCannotBeCreated) {
  OrvaTest::TempDir dir;
  TestBlob b("B");
  b.setData("xy");
  std::string file = dir.file("missing/dir/b.blb");
  std::string errors = errorsOf([&] { b.Write(file); });
  EXPECT_EQ("**I/O ERROR** Unable to create Blob file [" + file + "]",
            errors.substr(0, errors.find('\n')));
}

TEST(Blob, ReadErrorsOfFiles) {
  OrvaTest::TempDir dir;
  std::string missing = dir.file("none.blb");
  TestBlob b("B");
  expectError([&] { b.Read(missing); }, iException::PvlError, "Invalid Blob label format");
  Pvl label;
  expectError([&] { b.Read(missing, label); }, iException::IoError,
              "Unable to open [" + missing + "]");

  // A label without the blob: the open message over the read message over the find message.
  std::string file = dir.file("other.blb");
  OrvaTest::writeFile(file, "Object = Blob\n  Name = Other\n  StartByte = 1\n  Bytes = 0\n"
                            "End_Object\nEnd\n");
  std::string errors = errorsOf([&] { b.Read(file); });
  std::istringstream lines(errors);
  std::vector<std::string> entries;
  for (std::string line; std::getline(lines, line);) entries.push_back(line);
  ASSERT_GE(entries.size(), 3u);
  EXPECT_EQ("**I/O ERROR** Unable to open Blob [B] in file [" + file + "]", entries[0]);
  EXPECT_EQ("**I/O ERROR** Unable to read Blob [B]", entries[1]);
  EXPECT_EQ("**PROGRAMMER ERROR** Unable to find Blob [B]", entries[2]);
}

namespace {
  /**
   * A file standing for an attached cube: a label held in memory with a
   * table object named Camera of 100 bytes at StartByte 70001.
   */
  struct InPlaceRewrite {
      void makeFile(long long length) {
        file = dir.file("cube.cub");
        std::string content(length, 'P');
        for (int i = 0; i < 100; i++) content[70000 + i] = 'O';
        OrvaTest::writeFile(file, content);
        label = parse("Object = OrvaCube\n  Name = X\nEnd_Object\n"
                      "Object = Table\n  Name = Camera\n  StartByte = 70001\n  Bytes = 100\n"
                      "  Records = 1\nEnd_Object\n"
                      "Object = History\n  Name = Camera\n  StartByte = 1\n  Bytes = 1\nEnd_Object\n"
                      "End\n");
      }

      //! Writes a blob of count bytes 'N' with the stream at the end of the file.
      void write(int count) {
        TestBlob b("Camera", "Table");
        b.setData(std::string(count, 'N'));
        std::fstream stream(file, std::ios::in | std::ios::out | std::ios::binary);
        stream.seekp(0, std::ios::end);
        b.Write(label, stream);
        stream.close();
        startByte = b.StartByte();
      }

      std::string tableValue(std::string const &key) {
        for (int i = 0; i < label.Objects(); i++) {
          if (label.Object(i).Name() == "Table") return label.Object(i)[key.c_str()][0];
        }
        return "<absent>";
      }

      OrvaTest::TempDir dir;
      std::string file;
      Pvl label;
      long long startByte = 0;
  };
}

TEST(Blob, InPlaceSmallerBlobGoesOverTheOldOne) {
  InPlaceRewrite r;
  r.makeFile(70200);
  r.write(80);
  EXPECT_EQ("70001", r.tableValue("StartByte"));
  EXPECT_EQ("80", r.tableValue("Bytes"));
  EXPECT_EQ(70001, r.startByte);
  std::string raw = OrvaTest::readFile(r.file);
  ASSERT_EQ(70200u, raw.size());
  EXPECT_EQ(std::string(80, 'N'), raw.substr(70000, 80));
  // Old bytes beyond the new count stay.
  EXPECT_EQ(std::string(20, 'O'), raw.substr(70080, 20));
  // The object is replaced by the blob's own: keywords of the old one are gone.
  EXPECT_EQ(3, r.label.Objects());
  EXPECT_EQ("Table", r.label.Object(1).Name());
  EXPECT_FALSE(r.label.Object(1).HasKeyword("Records"));
}

TEST(Blob, InPlaceLargerBlobEndingTheFileIsExtendedInPlace) {
  InPlaceRewrite r;
  r.makeFile(70100);
  r.write(120);
  EXPECT_EQ("70001", r.tableValue("StartByte"));
  EXPECT_EQ("120", r.tableValue("Bytes"));
  std::string raw = OrvaTest::readFile(r.file);
  ASSERT_EQ(70120u, raw.size());
  EXPECT_EQ(std::string(120, 'N'), raw.substr(70000));
}

TEST(Blob, InPlaceLargerBlobNotAtTheEndGoesToTheEnd) {
  InPlaceRewrite r;
  r.makeFile(70200);
  r.write(120);
  EXPECT_EQ("70201", r.tableValue("StartByte"));
  EXPECT_EQ("120", r.tableValue("Bytes"));
  std::string raw = OrvaTest::readFile(r.file);
  ASSERT_EQ(70320u, raw.size());
  EXPECT_EQ(std::string(100, 'O'), raw.substr(70000, 100));
  EXPECT_EQ(std::string(120, 'N'), raw.substr(70200));
  EXPECT_EQ(3, r.label.Objects());
}

TEST(Blob, NewBlobIsAppendedAfterTheLastObjectAtThePutPosition) {
  OrvaTest::TempDir dir;
  std::string file = dir.file("cube.cub");
  OrvaTest::writeFile(file, std::string(50, 'P'));
  Pvl label = parse("Object = OrvaCube\nEnd_Object\nObject = Label\n  Bytes = 10\nEnd_Object\n"
                    "Object = Table\n  Name = Other\n  StartByte = 41\n  Bytes = 10\nEnd_Object\n"
                    "End\n");
  TestBlob b("Camera", "Table");
  b.setData("abcdef");
  std::fstream stream(file, std::ios::in | std::ios::out | std::ios::binary);
  // The caller places the stream past the end (the cube's label space and pixels).
  stream.seekp(59, std::ios::beg);
  b.Write(label, stream);
  stream.close();

  ASSERT_EQ(4, label.Objects());
  PvlObject const &obj = label.Object(3);
  EXPECT_EQ("Table", obj.Name());
  EXPECT_EQ("Camera", std::string(obj["Name"][0]));
  EXPECT_EQ("60", std::string(obj["StartByte"][0]));
  EXPECT_EQ("6", std::string(obj["Bytes"][0]));
  std::string raw = OrvaTest::readFile(file);
  ASSERT_EQ(65u, raw.size());
  EXPECT_EQ(std::string(9, '\0'), raw.substr(50, 9));
  EXPECT_EQ("abcdef", raw.substr(59));

  // The earlier record must match type and name exactly: "table" and "camera" do not.
  Pvl other = parse("Object = table\n  Name = Camera\n  StartByte = 1\n  Bytes = 100\nEnd_Object\n"
                    "Object = Table\n  Name = camera\n  StartByte = 1\n  Bytes = 100\nEnd_Object\n"
                    "End\n");
  std::fstream s2(file, std::ios::in | std::ios::out | std::ios::binary);
  s2.seekp(0, std::ios::end);
  b.Write(other, s2);
  EXPECT_EQ(3, other.Objects());
  EXPECT_EQ("66", std::string(other.Object(2)["StartByte"][0]));

  // A same-typed object without Name fails with the keyword lookup error.
  Pvl noName = parse("Object = Table\n  StartByte = 1\n  Bytes = 1\nEnd_Object\nEnd\n");
  std::fstream s3(file, std::ios::in | std::ios::out | std::ios::binary);
  expectError([&] { b.Write(noName, s3); }, iException::PvlError,
              "Keyword [Name] does not exist in [Object = Table]");
}

TEST(Blob, DetachedBlobFiles) {
  OrvaTest::TempDir dir;
  // Write as Cube::write does for a detached cube: a new, empty blob file.
  std::string labelFile = dir.file("x.lbl");
  TestBlob b("Camera", "Table");
  std::string blobFile = b.DetachedFilename(labelFile);
  EXPECT_EQ(dir.file("x.Table.Camera"), blobFile);
  b.setData("0123456789");
  Pvl label = parse("Object = OrvaCube\nEnd_Object\nEnd\n");
  {
    std::fstream stream(blobFile, std::ios::in | std::ios::out | std::ios::binary |
                        std::ios::trunc);
    b.Write(label, stream, "x.Table.Camera");
  }
  ASSERT_EQ(2, label.Objects());
  PvlObject const &obj = label.Object(1);
  EXPECT_EQ("x.Table.Camera", std::string(obj["^Table"][0]));
  EXPECT_EQ("1", std::string(obj["StartByte"][0]));
  EXPECT_EQ("10", std::string(obj["Bytes"][0]));
  // The blob's own object does not keep the pointer.
  EXPECT_FALSE(b.Label().HasKeyword("^Table"));
  EXPECT_EQ("0123456789", OrvaTest::readFile(blobFile));

  // The label file, written where the blob file lies, finds the blob beside it
  // whatever the working directory.
  label.Write(labelFile);
  OrvaTest::TempDir elsewhere;
  OrvaTest::WorkingDirectory cwd(elsewhere.path());
  Blob back("Camera", "Table", labelFile);
  ASSERT_EQ(10, back.Size());
  EXPECT_EQ("0123456789", std::string(back.Data(), 10));
  EXPECT_FALSE(back.Label().HasKeyword("^Table"));

  // Read through a file name and a label held in memory (as a cube reads its
  // blobs), the blob file is found beside the named file too.
  TestBlob viaCube("Camera", "Table");
  viaCube.Read(labelFile, label);
  EXPECT_EQ("0123456789", viaCube.data());
  EXPECT_EQ(blobFile, viaCube.detached());

  // Read with a label and a stream alone, the pointer is used as written:
  // relative to the working directory.
  TestBlob plain("Camera", "Table");
  std::ifstream none;
  std::string errors = errorsOf([&] { plain.Read(label, none); });
  EXPECT_NE(std::string::npos, errors.find("Unable to open [x.Table.Camera]")) << errors;
  OrvaTest::copyFile(blobFile, elsewhere.file("x.Table.Camera"));
  plain.Read(label, none);
  EXPECT_EQ("0123456789", plain.data());
  EXPECT_EQ("x.Table.Camera", plain.detached());
}

TEST(Blob, DetachedFileNames) {
  OrvaTest::TempDir dir;
  struct Case {
    std::string labelFile;
    std::string type;
    std::string name;
    std::string expected;
  };
  std::vector<Case> cases = {
    {"x.lbl", "Table", "Camera", "x.Table.Camera"},
    {"x.lbl", "History", "History", "x.History"},
    {"x.img.lbl", "OriginalLabel", "OrvaCube", "x.img.OriginalLabel.OrvaCube"},
    {"x.lbl", "Table", "a.b", "x.Table.a.b"},
    {"x.lbl", "Table", "a..b", "x.Table.a..b"},
  };
  for (Case const &c : cases) {
    TestBlob b(c.name, c.type);
    EXPECT_EQ(dir.file(c.expected), b.DetachedFilename(dir.file(c.labelFile)));
  }
}

TEST(Blob, BlobNamesNeverLeaveTheCubeDirectory) {
  OrvaTest::TempDir dir;
  // A name with a directory cannot name a detached blob file.
  for (std::string name : {"../../etc/passwd", "/tmp/evil", "sub/file", "a/../../b"}) {
    SCOPED_TRACE(name);
    TestBlob b(name, "Table");
    expectError([&] { b.DetachedFilename(dir.file("x.lbl")); }, iException::UserError,
                "Unable to name a detached file for Table [" + name +
                "]: the name must not contain a directory");
    std::fstream stream(dir.file("scratch"), std::ios::in | std::ios::out | std::ios::binary |
                        std::ios::trunc);
    Pvl label;
    expectError([&] { b.Write(label, stream, "x.Table." + name); },
                iException::ProgrammerError,
                "Detached file [x.Table." + name + "] for Table [" + name +
                "] must be a file name without a directory");
    EXPECT_EQ(0, label.Objects());
  }

  TestBlob dots("..", "Table");
  expectError([&] { dots.DetachedFilename(dir.file("x.lbl")); }, iException::UserError,
              "Unable to name a detached file for Table [..]: the name must not contain a directory");

  // A label whose pointer has a directory part is refused: it could reach any file.
  OrvaTest::writeFile(dir.file("secret"), "secret bytes");
  for (std::string pointer : {"../secret", "/etc/passwd", "sub/x", "..", "."}) {
    SCOPED_TRACE(pointer);
    OrvaTest::TempDir inner;
    std::string labelFile = inner.file("x.lbl");
    OrvaTest::writeFile(labelFile, "Object = Table\n  Name = T\n  StartByte = 1\n  Bytes = 6\n"
                                   "  ^Table = \"" + pointer + "\"\nEnd_Object\nEnd\n");
    std::string errors = errorsOf([&] { Blob b("T", "Table", labelFile); });
    EXPECT_NE(std::string::npos,
              errors.find("**PVL ERROR** Invalid detached file [" + pointer +
                          "] for Table [T]: it must be a file name without a directory"))
        << errors;
  }
}

TEST(Blob, CopiesAreIndependent) {
  TestBlob a("A", "Table");
  a.setData("abc");
  TestBlob b(a);
  EXPECT_EQ("abc", b.data());
  EXPECT_NE(a.Data(), b.Data());
  a.setData("xyz");
  EXPECT_EQ("abc", b.data());

  TestBlob c("C", "History");
  c = a;
  EXPECT_EQ("xyz", c.data());
  EXPECT_EQ("A", c.Name());
  EXPECT_EQ("Table", c.Type());

  // A blob without data copies as one without data.
  TestBlob empty("E");
  TestBlob d(empty);
  EXPECT_EQ(nullptr, d.Data());
}

TEST(Blob, IsBlobOnlyForTables) {
  std::map<std::string, bool> cases = {
    {"Table", true}, {"TABLE", true}, {"ta_ble", true}, {"History", false},
    {"OriginalLabel", false}, {"Tables", false},
  };
  for (auto const &c : cases) {
    PvlObject obj(c.first);
    EXPECT_EQ(c.second, IsBlob(obj)) << c.first;
  }
}

// A blob read from a file, and every copy of it, reads a later file's detached
// bytes from beside that file, not from beside the first one: two detached
// cubes of one name in two directories give each its own bytes (of one length here, so that
// bytes from the wrong file would read without an error). Each copy is
// written as a file of its own and read back, to compare with the blob read
// fresh from the second file, written and read back the same way.
TEST(Blob, CopiesOfABlobReadFromAFileReadLaterFilesBesideThem) {
  OrvaTest::TempDir first, second, out;
  auto detachedCube = [](OrvaTest::TempDir const &dir, std::string const &bytes) {
    std::ofstream(dir.file("x.Table.Camera"), std::ios::binary) << bytes;
    parse("Object = Table\n  Name = Camera\n  StartByte = 1\n  Bytes = " +
          iString((int) bytes.size()) + "\n  ^Table = x.Table.Camera\nEnd_Object\nEnd\n")
        .Write(dir.file("x.lbl"));
    return dir.file("x.lbl");
  };
  std::string const firstLabel = detachedCube(first, "bytes, first");
  std::string const secondLabel = detachedCube(second, "bytes, other");

  auto writtenAndRead = [&out](Blob &blob, std::string const &name) {
    blob.Write(out.file(name));
    Blob back("Camera", "Table", out.file(name));
    return std::string(back.Data(), back.Size());
  };
  Blob fresh("Camera", "Table", secondLabel);
  std::string const expected = writtenAndRead(fresh, "fresh.tbl");
  ASSERT_EQ("bytes, other", expected);

  Blob fromFirst("Camera", "Table", firstLabel);
  ASSERT_EQ("bytes, first", std::string(fromFirst.Data(), fromFirst.Size()));

  struct Case {
    char const *how;
    std::function<void(Blob &)> read;
  };
  std::vector<Case> cases = {
    {"its own file", [&](Blob &b) { b.Read(secondLabel); }},
    {"a file and its label", [&](Blob &b) { b.Read(secondLabel, Pvl(secondLabel)); }},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.how);
    Blob copied(fromFirst);
    Blob assigned("Other", "Table");
    assigned = fromFirst;
    Blob itself("Camera", "Table", firstLabel);
    for (Blob *b : {&copied, &assigned, &itself}) {
      c.read(*b);
      EXPECT_EQ(expected, writtenAndRead(*b, "copy.tbl"));
    }
  }
  // The first blob is left as it was.
  EXPECT_EQ("bytes, first", std::string(fromFirst.Data(), fromFirst.Size()));
}
