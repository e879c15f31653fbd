#include "AutoRegFactory.h"

#include <memory>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "AutoReg.h"
#include "iException.h"
#include "OrvaTestSupport.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlObject.h"

using Orva::AutoReg;
using Orva::AutoRegFactory;
using Orva::Pvl;

namespace {
  //! A definition naming its algorithm, with the Algorithm group placed as given.
  Pvl definition(std::string const &name, std::string const &algorithmPlace = "inside",
                 std::string const &extra = "") {
    std::string algorithm = "  Group = Algorithm\n    Name = " + name +
                            "\n    Tolerance = 0.5\n" + extra + "  End_Group\n";
    std::string chips = "  Group = PatternChip\n    Samples = 5\n    Lines = 5\n  End_Group\n"
                        "  Group = SearchChip\n    Samples = 9\n    Lines = 9\n  End_Group\n";
    std::string text;
    if (algorithmPlace == "inside") {
      text = "Object = AutoRegistration\n" + algorithm + chips + "End_Object\nEnd\n";
    }
    else {
      text = "Object = AutoRegistration\n" + chips + "End_Object\nObject = Elsewhere\n" +
             algorithm + "End_Object\nEnd\n";
    }
    Pvl pvl;
    std::istringstream in(text);
    in >> pvl;
    return pvl;
  }
}

TEST(AutoRegFactory, CreatesTheNamedAlgorithmFromTheInstalledTable) {
  struct Case { std::string name, place, algorithm; bool adaptive; };
  for (Case c : {Case{"TestSsd", "inside", "TestSsd", false},
                 Case{"TestSsd", "elsewhere", "TestSsd", false},
                 Case{"TestAdaptive", "inside", "TestAdaptive", true},
                 // names match as PVL names do: case, blanks and underscores aside
                 Case{"test_ssd", "inside", "TestSsd", false},
                 Case{"TESTADAPTIVE", "elsewhere", "TestAdaptive", true}}) {
    Pvl pvl = definition(c.name, c.place);
    std::unique_ptr<AutoReg> reg(AutoRegFactory::Create(pvl));
    ASSERT_NE(nullptr, reg) << c.name;
    EXPECT_EQ(c.algorithm, std::string(reg->AlgorithmName())) << c.name;
    EXPECT_EQ(c.adaptive, reg->IsAdaptive()) << c.name;
    EXPECT_EQ(0.5, reg->Tolerance());  // the common settings were parsed
    EXPECT_EQ(9, reg->SearchChip()->Samples());
  }
}

TEST(AutoRegFactory, TheWorkingDirectoryTableHidesTheInstalledOne) {
  OrvaTest::TempDir dir;
  OrvaTest::writeFile(dir.file("AutoReg.plugin"),
                      "Group = TestSsd\n  Library = libtestautoreg.so\n"
                      "  Routine = LocalTestSsdPlugin\nEndGroup\nEnd\n");
  OrvaTest::WorkingDirectory here(dir.path());
  Pvl ssd = definition("TestSsd");
  std::unique_ptr<AutoReg> reg(AutoRegFactory::Create(ssd));
  EXPECT_EQ(-1.0, reg->Tolerance());  // the local routine made it

  // The installed table lists TestAdaptive, but only the local one is read.
  Pvl adaptive = definition("TestAdaptive");
  std::string errors = OrvaTest::errorsOf([&] { AutoRegFactory::Create(adaptive); });
  EXPECT_EQ(0u, errors.find("**PVL ERROR**")) << errors;

  OrvaTest::writeFile(dir.file("AutoReg.plugin"),
                      "Group = TestSsd\n  Library = libtestautoreg.so\n"
                      "  Routine = NoSuchRoutine\nEndGroup\nEnd\n");
  errors = OrvaTest::errorsOf([&] { AutoRegFactory::Create(ssd); });
  EXPECT_EQ(0u, errors.find("**SYSTEM ERROR** Unable to find plugin [NoSuchRoutine] in shared "
                            "library [")) << errors;

  OrvaTest::writeFile(dir.file("AutoReg.plugin"), "Group = TestSsd\n  Library = (\nEnd\n");
  errors = OrvaTest::errorsOf([&] { AutoRegFactory::Create(ssd); });
  EXPECT_NE(std::string::npos, errors.find("AutoReg.plugin")) << errors;
}

TEST(AutoRegFactory, ErrorsOfTheSearchAndTheRoutinePassThrough) {
  Pvl empty;
  std::string errors = OrvaTest::errorsOf([&] { AutoRegFactory::Create(empty); });
  EXPECT_EQ(0u, errors.find("**PVL ERROR** Unable to find group [Algorithm]")) << errors;

  Pvl noName;
  std::istringstream in("Object = AutoRegistration\n  Group = Algorithm\n    Tolerance = 1\n"
                        "  End_Group\nEnd_Object\nEnd\n");
  in >> noName;
  errors = OrvaTest::errorsOf([&] { AutoRegFactory::Create(noName); });
  EXPECT_EQ(0u, errors.find("**PVL ERROR** Keyword [Name] does not exist")) << errors;

  // The algorithm's own parse errors come through.
  Pvl bad = definition("TestSsd", "inside", "    ReductionFactor = 0\n");
  errors = OrvaTest::errorsOf([&] { AutoRegFactory::Create(bad); });
  EXPECT_EQ(0u, errors.find("**USER ERROR** Improper format for AutoReg PVL []\n"
                            "**USER ERROR** Invalid value for Algorithm ReductionFactor [0]"))
      << errors;
}
