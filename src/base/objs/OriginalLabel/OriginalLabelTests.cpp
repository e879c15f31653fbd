/*
 * Checks that a product label stored as a blob in a cube comes back with the same text, and pins
 * the exact bytes written and the error texts. CubeFile pairs a file on disk with a label held in
 * memory: store appends the blob to the file and has it recorded in the label, and stored follows
 * that record back to the bytes. The label itself is not written to the file, so the cube tests
 * pass file name and label together to Read.
 */
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "iException.h"
#include "OriginalLabel.h"
#include "OrvaTestSupport.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"

using namespace Orva;
using OrvaTest::errorsOf;

namespace {
  //! A file standing for an attached cube: 256 bytes of label space, blobs appended.
  struct CubeFile {
    // Members are initialized in declaration order, so dir must stay declared before file, whose
    // path comes from it. Being first, dir is also destroyed last.
    CubeFile() : file(dir.file("c.cub")) {
      OrvaTest::writeFile(file, std::string(256, '\0'));
      label.AddObject(PvlObject("OrvaCube"));
    }

    void store(Blob &blob) {
      // Opening for input as well as output keeps the 256 bytes already there; output alone would
      // empty the file before the seek to its end.
      std::fstream stream(file, std::ios::in | std::ios::out | std::ios::binary);
      stream.seekp(0, std::ios::end);
      blob.Write(label, stream);
    }

    //! The bytes the label's OriginalLabel object points to, read from the file.
    std::string stored() {
      for (int i = 0; i < label.Objects(); i++) {
        PvlObject &obj = label.Object(i);
        if (obj.Name() == "OriginalLabel") {
          EXPECT_EQ("OrvaCube", std::string(obj["Name"][0]));
          long long start = std::stoll(std::string(obj["StartByte"][0]));
          long long bytes = std::stoll(std::string(obj["Bytes"][0]));
          // StartByte counts from 1 and substr from 0: a first blob right after the label space
          // has StartByte 257 and is read from offset 256.
          return OrvaTest::readFile(file).substr(start - 1, bytes);
        }
      }
      return "<absent>";
    }

    OrvaTest::TempDir dir;
    std::string file;
    Pvl label;
  };

  //! A product label: a keyword, an object with a group, and a group.
  Pvl productLabel() {
    Pvl pvl;
    pvl.AddKeyword(PvlKeyword("PDS_VERSION_ID", "PDS3"));
    PvlObject image("IMAGE");
    image.AddKeyword(PvlKeyword("LINES", "1024"));
    PvlGroup inner("DETAILS");
    inner.AddKeyword(PvlKeyword("GAIN", "2.5"));
    image.AddGroup(inner);
    pvl.AddObject(image);
    PvlGroup group("INSTRUMENT");
    group.AddKeyword(PvlKeyword("NAME", "Camera One"));
    pvl.AddGroup(group);
    return pvl;
  }

  std::string textOf(Pvl pvl) {
    std::ostringstream os;
    os << pvl;
    return os.str();
  }
}

TEST(OriginalLabel, StoresTheLabelTextAndReadsItBack) {
  CubeFile cube;
  OriginalLabel ol(productLabel());
  EXPECT_EQ("OrvaCube", ol.Name());
  EXPECT_EQ("OriginalLabel", ol.Type());
  cube.store(ol);

  std::string text =
      "PDS_VERSION_ID = PDS3\n"
      "\n"
      "Object = IMAGE\n"
      "  LINES = 1024\n"
      "\n"
      "  Group = DETAILS\n"
      "    GAIN = 2.5\n"
      "  End_Group\n"
      "End_Object\n"
      "\n"
      "Group = INSTRUMENT\n"
      "  NAME = \"Camera One\"\n"
      "End_Group\n"
      "End";
  EXPECT_EQ(text, cube.stored());

  OriginalLabel back;
  back.Read(cube.file, cube.label);
  Pvl labels = back.ReturnLabels();
  EXPECT_EQ(textOf(productLabel()), textOf(labels));
  EXPECT_EQ("PDS3", std::string(labels["PDS_VERSION_ID"][0]));
  EXPECT_EQ("2.5", std::string(labels.FindObject("IMAGE").FindGroup("DETAILS")["GAIN"][0]));
}

TEST(OriginalLabel, CopyingToAnotherCubeAddsOneNewline) {
  CubeFile first;
  OriginalLabel ol(productLabel());
  first.store(ol);
  std::string original = first.stored();

  OriginalLabel copy;
  copy.Read(first.file, first.label);
  CubeFile second;
  second.store(copy);
  EXPECT_EQ(original + "\n", second.stored());
  EXPECT_EQ(textOf(productLabel()), textOf(copy.ReturnLabels()));
}

TEST(OriginalLabel, WritingTwiceAppendsTheTextTwice) {
  CubeFile cube;
  Pvl small;
  small.AddKeyword(PvlKeyword("A", "1"));
  OriginalLabel ol(small);
  cube.store(ol);
  cube.store(ol);
  // stored follows the first OriginalLabel object in the label, so this expects that object to
  // cover the text of both writes: 9 bytes, a newline, and 9 bytes again.
  EXPECT_EQ("A = 1\nEnd\nA = 1\nEnd", cube.stored());
}

TEST(OriginalLabel, FoundUnderItsOlderName) {
  CubeFile cube;
  std::string text = "X = 1\nEnd";
  {
    // The stream has a block of its own because closing it puts the buffered bytes into the file,
    // which must happen before the read below.
    std::fstream stream(cube.file, std::ios::in | std::ios::out | std::ios::binary);
    stream.seekp(0, std::ios::end);
    stream.write(text.data(), text.size());
  }
  PvlObject obj("OriginalLabel");
  obj.AddKeyword(PvlKeyword("Name", "OriginalLabel"));
  obj.AddKeyword(PvlKeyword("StartByte", "257"));
  // The text is 9 bytes long, so it fills bytes 257 to 265 of the file, counted from 1.
  obj.AddKeyword(PvlKeyword("Bytes", std::to_string(text.size())));
  cube.label.AddObject(obj);
  OriginalLabel ol;
  ol.Read(cube.file, cube.label);
  EXPECT_EQ("1", std::string(ol.ReturnLabels()["X"][0]));
}

TEST(OriginalLabel, MissingBlobIsAnError) {
  CubeFile cube;
  OriginalLabel ol;
  std::string errors = errorsOf([&] { ol.Read(cube.file, cube.label); });
  EXPECT_NE(std::string::npos, errors.find("Unable to read OriginalLabel [OrvaCube]")) << errors;
  EXPECT_NE(std::string::npos, errors.find("Unable to find OriginalLabel [OrvaCube]")) << errors;

  // Through the file constructor too.
  OrvaTest::TempDir dir;
  std::string bare = dir.file("bare.cub");
  OrvaTest::writeFile(bare, "Object = OrvaCube\nEnd_Object\nEnd\n");
  // The object needs a name here: OriginalLabel(bare); would declare a new variable called bare
  // instead of opening the file.
  errors = errorsOf([&] { OriginalLabel fromFile(bare); });
  EXPECT_NE(std::string::npos,
            errors.find("Unable to open OriginalLabel [OrvaCube] in file [" + bare + "]"))
      << errors;
}

TEST(OriginalLabel, ReadFromAFileOfItsOwn) {
  OrvaTest::TempDir dir;
  std::string file = dir.file("label.blb");
  OriginalLabel ol(productLabel());
  ol.Write(file);
  OriginalLabel back(file);
  EXPECT_EQ(textOf(productLabel()), textOf(back.ReturnLabels()));
}
