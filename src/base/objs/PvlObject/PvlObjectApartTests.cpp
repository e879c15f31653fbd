// A large document written to a file goes to it in many blocks: the file
// must hold the bytes the writers give a stream, whatever the shape of the
// document, and a failure far into it must be reported as it is on a stream.
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "iException.h"
#include "iString.h"
#include "OrvaTestSupport.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"

using namespace Orva;

namespace {
  std::string streamText(Pvl &pvl) {
    std::ostringstream os;
    os << pvl;
    return os.str();
  }

  //! An object whose size depends on its number, so that runs of objects end anywhere.
  PvlObject observation(int number) {
    PvlObject object("Observation_" + iString(number));
    if (number % 3 == 0) object.AddComment("# Object " + iString(number));
    object.AddKeyword(PvlKeyword("StartTime", "2004-01-01T12:00:0" + iString(number % 10)));
    object.AddKeyword(PvlKeyword("Description", "A quoted text of " + iString(number)));
    for (int g = 0; g < 1 + number % 4; g++) {
      PvlGroup group("Group_" + iString(g));
      for (int k = 0; k < 3 + (number + g) % 9; k++) {
        group.AddKeyword(PvlKeyword("Keyword_" + iString(k), iString(number * 7 + k) + ".25", "km"));
      }
      PvlKeyword values("Values");
      for (int v = 0; v < 5 + number % 40; v++) values.AddValue(iString(v) + ".5");
      group.AddKeyword(values);
      object.AddGroup(group);
    }
    if (number % 50 == 7) {
      PvlObject inner("Inner");
      inner.AddKeyword(PvlKeyword("Depth", "2"));
      PvlGroup group("Deep");
      group.AddKeyword(PvlKeyword("Name", "two words"));
      inner.AddGroup(group);
      object.AddObject(inner);
    }
    return object;
  }

  enum class Shape { Plain, Bare, SharedLists, TemplateFarIn };

  //! A document of several MiB: objects, with keywords before and a group after them unless bare.
  Pvl document(Shape shape, PvlObject &objectTemplate) {
    Pvl pvl;
    if (shape != Shape::Bare) {
      pvl.AddComment("# A large document");
      pvl.AddKeyword(PvlKeyword("Mission", "Test"));
    }
    const PvlObject shared = observation(11);
    for (int o = 0; o < 6000; o++) {
      pvl.AddObject(shape == Shape::SharedLists && o % 2 == 1 ? shared : observation(o));
    }
    if (shape != Shape::Bare) {
      PvlGroup last("Summary");
      last.AddKeyword(PvlKeyword("Objects", "6000"));
      pvl.AddGroup(last);
    }
    if (shape == Shape::TemplateFarIn) {
      objectTemplate.AddKeyword(PvlKeyword("Description"));
      pvl.Object(5000).SetFormatTemplate(objectTemplate);
    }
    return pvl;
  }
}

TEST(PvlWriteApart, FilesHoldTheStreamText) {
  const struct {
    Shape shape;
    char const *name;
  } cases[] = {
    { Shape::Plain, "plain" },
    { Shape::Bare, "objects only" },
    { Shape::SharedLists, "objects sharing their lists" },
    { Shape::TemplateFarIn, "a template far in" },
  };
  for (auto const &c : cases) {
    SCOPED_TRACE(c.name);
    OrvaTest::TempDir dir;
    PvlObject objectTemplate("Template");
    Pvl pvl = document(c.shape, objectTemplate);
    const std::string expected = streamText(pvl) + "\n";
    ASSERT_GT(expected.size(), size_t(6) << 20);

    // A new file, then the same file replaced.
    const std::string name = dir.file("large.pvl");
    for (int round = 0; round < 2; round++) {
      pvl.Write(name);
      const std::string text = OrvaTest::readFile(name);
      ASSERT_EQ(text.size(), expected.size());
      EXPECT_TRUE(text == expected);
    }

    // What the writers lent is taken back everywhere.
    for (int o : { 1, 1500, 3999, 5000, 5999 }) {
      PvlObject &object = pvl.Object(o);
      EXPECT_EQ(object.GetFormat(), nullptr);
      EXPECT_EQ(object.Indent(), 0);
      EXPECT_EQ(object.Group(0).GetFormat(), nullptr);
      EXPECT_EQ(object.Group(0)[0].GetFormat(), nullptr);
      EXPECT_EQ(object.Group(0)[0].Indent(), 0);
      EXPECT_EQ(object.Group(0)[0].Width(), 0);
    }
    EXPECT_EQ(pvl.GetFormat(), nullptr);
    EXPECT_EQ(streamText(pvl) + "\n", expected);
  }
}

TEST(PvlWriteApart, AFailureFarInIsReportedAsOnAStream) {
  OrvaTest::TempDir dir;
  PvlObject unused("Template");
  Pvl pvl = document(Shape::Plain, unused);
  pvl.Object(4700).Group(0).AddKeyword(PvlKeyword("End_Group", "1"));

  const std::string streamErrors = OrvaTest::errorsOf([&]() { streamText(pvl); });
  ASSERT_NE(streamErrors.find("End_Group"), std::string::npos);

  const std::string name = dir.file("large.pvl");
  OrvaTest::writeFile(name, "Old = 1\nEnd\n");
  const std::string fileErrors = OrvaTest::errorsOf([&]() { pvl.Write(name); });
  EXPECT_EQ(fileErrors, "**I/O ERROR** Unable to write PVL to file [" + name + "]\n" +
                        streamErrors);
  EXPECT_TRUE(OrvaTest::readFile(name) == "Old = 1\nEnd\n");
  EXPECT_EQ(iException::Count(), 0);
  for (int o : { 1, 4699, 4700, 4701, 5999 }) {
    EXPECT_EQ(pvl.Object(o).GetFormat(), nullptr);
    EXPECT_EQ(pvl.Object(o).Indent(), 0);
  }
  EXPECT_EQ(pvl.GetFormat(), nullptr);
}
