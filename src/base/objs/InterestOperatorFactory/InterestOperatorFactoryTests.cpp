/*
 * Exercises the plug-in lookup with real tables and a real test library. Each test builds
 * definitions in memory, hands them to the factory and checks either the behaviour of the returned
 * operator or the start of the error text. Where a local table is needed, it is written to a
 * temporary directory that then becomes the working directory, because the factory looks there
 * first.
 */
#include "InterestOperatorFactory.h"

#include <cfloat>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "iException.h"
#include "InterestOperator.h"
#include "InterestTestSupport.h"
#include "OrvaTestSupport.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"

using Orva::iException;
using Orva::InterestOperator;
using Orva::InterestOperatorFactory;
using Orva::Pvl;

namespace {
  class InterestOperatorFactoryTest : public ::testing::Test {
    protected:
      // The error state is static, so it outlives a single test; clearing it on both sides keeps
      // one test's messages out of the next one's text.
      void SetUp() override { iException::Clear(); }
      void TearDown() override { iException::Clear(); }
  };
}

TEST_F(InterestOperatorFactoryTest, CreatesTheOperatorsOfTheInstalledTable) {
  Pvl variance = OrvaTest::interestDefinition("TestVariance", 4, 4, 1, 1, 2.5);
  std::unique_ptr<InterestOperator> large(InterestOperatorFactory::Create(variance));
  EXPECT_EQ(2, large->Padding());
  EXPECT_EQ(0.0, large->WorstInterest());
  EXPECT_EQ(2.5, large->MinimumInterest());
  EXPECT_TRUE(large->CompareInterests(3.0, 2.0));
  // The installed routine leaves no CreatedBy mark, which is how the next test tells the local
  // routine from this one.
  EXPECT_FALSE(variance.FindGroup("Operator").HasKeyword("CreatedBy"));

  // Found inside an object too.
  Pvl nested;
  Orva::PvlObject object("Definitions");
  // Only the group is placed under the object, so the top level of nested has no Operator group
  // and the search has to descend.
  object.AddGroup(OrvaTest::interestDefinition("TestSum", 3, 3, 0, 0, 0).FindGroup("Operator"));
  nested.AddObject(object);
  std::unique_ptr<InterestOperator> small(InterestOperatorFactory::Create(nested));
  EXPECT_EQ(0, small->Padding());
  EXPECT_EQ(DBL_MAX, small->WorstInterest());
  EXPECT_TRUE(small->CompareInterests(2.0, 3.0));
  EXPECT_FALSE(small->CompareInterests(3.0, 2.0));
  EXPECT_EQ(3, small->Samples());
}

TEST_F(InterestOperatorFactoryTest, AWorkingDirectoryTableHidesTheInstalledOne) {
  OrvaTest::TempDir dir;
  // The operator name also exists in the installed table, but here it maps to another routine, so
  // the result shows which table was read.
  OrvaTest::writeFile(dir.file("InterestOperator.plugin"),
                      "Group = TestVariance\n  Library = libtestinterest.so\n"
                      "  Routine = LocalVarianceOperatorPlugin\nEndGroup\nEnd\n");
  // Declared after dir and therefore destroyed before it.
  OrvaTest::WorkingDirectory here(dir.path());

  Pvl definition = OrvaTest::interestDefinition("TestVariance", 4, 4, 1, 1, 0);
  std::unique_ptr<InterestOperator> op(InterestOperatorFactory::Create(definition));
  EXPECT_EQ(2, op->Padding());
  // The routine received the very definition given to Create.
  EXPECT_EQ("LocalVarianceOperatorPlugin",
            std::string(definition.FindGroup("Operator")["CreatedBy"][0]));

  // The installed table is not consulted, even for an operator the local one lacks.
  Pvl sum = OrvaTest::interestDefinition("TestSum", 3, 3, 0, 0, 0);
  std::string errors = OrvaTest::errorsOf([&] { InterestOperatorFactory::Create(sum); });
  // Position 0 requires the text to begin with this message; a later match or none at all (npos)
  // fails.
  EXPECT_EQ(0u, errors.find("**PVL ERROR** Unable to find group [TestSum]")) << errors;
}

TEST_F(InterestOperatorFactoryTest, ErrorsOfTheDefinitionAndTheTable) {
  Pvl empty;
  std::string errors = OrvaTest::errorsOf([&] { InterestOperatorFactory::Create(empty); });
  EXPECT_EQ(0u, errors.find("**PVL ERROR** Unable to find group [Operator]")) << errors;

  Pvl unknown = OrvaTest::interestDefinition("Nowhere", 3, 3, 0, 0, 0);
  errors = OrvaTest::errorsOf([&] { InterestOperatorFactory::Create(unknown); });
  EXPECT_EQ(0u, errors.find("**PVL ERROR** Unable to find group [Nowhere]")) << errors;

  // The routine's own construction error comes through.
  Pvl bad = OrvaTest::interestDefinition("TestVariance", 3, 3, 0, 0, 0);
  bad.FindGroup("Operator").DeleteKeyword("Lines");
  errors = OrvaTest::errorsOf([&] { InterestOperatorFactory::Create(bad); });
  EXPECT_EQ(0u, errors.find("**USER ERROR** Improper format for InterestOperator PVL [")) << errors;

  OrvaTest::TempDir dir;
  // This entry exists, unlike Nowhere above, so the lookup gets past the group and fails on the
  // routine.
  OrvaTest::writeFile(dir.file("InterestOperator.plugin"),
                      "Group = TestVariance\n  Library = libtestinterest.so\n"
                      "  Routine = NoSuchRoutine\nEndGroup\nEnd\n");
  OrvaTest::WorkingDirectory here(dir.path());
  Pvl variance = OrvaTest::interestDefinition("TestVariance", 3, 3, 0, 0, 0);
  errors = OrvaTest::errorsOf([&] { InterestOperatorFactory::Create(variance); });
  EXPECT_EQ(0u, errors.find("**SYSTEM ERROR** Unable to find plugin [NoSuchRoutine]")) << errors;
}
