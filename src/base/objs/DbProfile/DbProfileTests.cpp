/*
 * Exercises DbProfile from loading through editing, merging, copying and failed lookups. Keys are
 * written in one letter case and read back in another nearly throughout, so the tests also hold
 * the case-blind matching in place. The value counts separate the two ways of storing: appending
 * raises the count, overwriting brings it back to that of the new keyword.
 */
#include <string>

#include <gtest/gtest.h>

#include "DbProfile.h"
#include "iException.h"
#include "OrvaTestSupport.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"

using namespace Orva;

namespace {
  //! The error report of a failed value lookup.
  std::string failedValue(DbProfile const &profile, std::string const &key, int nth) {
    // The looked-up value is dropped, since only the report left by the failure matters here.
    return OrvaTest::errorsOf([&] { profile.value(key, nth); });
  }
}

TEST(DbProfile, FromContainer) {
  PvlGroup group("Connection");
  group.AddKeyword(PvlKeyword("Name", "Lunar"));
  group.AddKeyword(PvlKeyword("Timeout", "10"));
  // The same key in another case: loading overwrites, so 10 is lost and the count below is 1, not
  // 2.
  group.AddKeyword(PvlKeyword("TIMEOUT", "20"));
  PvlKeyword hosts("Hosts", "a");
  hosts.AddValue("b");
  group.AddKeyword(hosts);

  DbProfile profile(group);
  EXPECT_EQ("Lunar", profile.name());
  EXPECT_EQ(1, profile.count("timeout"));
  EXPECT_EQ("20", profile.value("Timeout"));
  EXPECT_EQ("20", profile("TimeOut", 0));
  EXPECT_EQ(2, profile.count("hosts"));
  EXPECT_EQ("b", profile.value("HOSTS", 1));

  // With no Name keyword to read, the constructor keeps its default name.
  PvlGroup unnamed("Other");
  unnamed.AddKeyword(PvlKeyword("Port", "5432"));
  EXPECT_EQ("Profile", DbProfile(unnamed).name());
  EXPECT_EQ("Profile", DbProfile().name());
  EXPECT_EQ("mine", DbProfile("mine").name());
}

TEST(DbProfile, AddReplaceRemove) {
  DbProfile profile("p");
  profile.add("Port", "1");
  // Unlike loading, add appends to the existing keyword, giving Port the values 1 and 2.
  profile.add("PORT", "2");
  EXPECT_EQ(2, profile.count("port"));
  EXPECT_EQ("2", profile.value("port", 1));
  profile.replace("port", "3");
  EXPECT_EQ(1, profile.count("Port"));
  EXPECT_EQ("3", profile.value("Port"));

  // Removing a key that is not there must neither fail nor disturb the others.
  profile.remove("Absent");
  EXPECT_TRUE(profile.exists("PORT"));
  EXPECT_EQ(0, profile.count("Absent"));
  profile.remove("pORt");
  EXPECT_FALSE(profile.exists("Port"));

  // Only letter case is ignored in a key; an underscore is neither dropped nor equal to a blank.
  profile.add("Max_Value", "1");
  EXPECT_FALSE(profile.exists("MaxValue"));
  EXPECT_FALSE(profile.exists("Max Value"));
}

TEST(DbProfile, MergeSecondOverridesFirst) {
  DbProfile first("first");
  first.add("A", "1");
  first.add("A", "2");
  first.add("B", "x");
  DbProfile second("second");
  // The lower-case key must still hit A and push out both of its values, while B, absent here,
  // survives from the first profile.
  second.add("a", "9");

  DbProfile merged(first, second);
  EXPECT_EQ("first", merged.name());
  EXPECT_EQ(1, merged.count("A"));
  EXPECT_EQ("9", merged.value("A"));
  EXPECT_EQ("x", merged.value("B"));
  EXPECT_EQ(2, first.count("A")) << "the inputs are unchanged";

  EXPECT_EQ("both", DbProfile(first, second, "both").name());
}

TEST(DbProfile, CopiesAreIndependent) {
  DbProfile original("o");
  original.add("K", "1");
  DbProfile copy(original);
  copy.add("K", "2");
  // Starts out named Profile, so finding "o" below proves that assignment carries the name as well
  // as the keys.
  DbProfile assigned;
  assigned = original;
  assigned.replace("K", "3");
  EXPECT_EQ(1, original.count("K"));
  EXPECT_EQ(2, copy.count("K"));
  EXPECT_EQ("o", assigned.name());
  EXPECT_EQ("3", assigned.value("K"));
}

TEST(DbProfile, ValueErrors) {
  DbProfile profile;
  profile.add("Port", "1");
  profile.add("Port", "2");

  std::string absent = failedValue(profile, "Missing", 0);
  EXPECT_NE(std::string::npos, absent.find("Requested value does not exist!")) << absent;
  EXPECT_NE(std::string::npos, absent.find("Error fetching value from key Missing\n")) << absent;
  // The index is mentioned only when it is not 0, so a plain lookup gives the shorter message.
  EXPECT_EQ(std::string::npos, absent.find("(index=")) << absent;

  std::string index = failedValue(profile, "Port", 5);
  EXPECT_NE(std::string::npos, index.find("Array subscript [5] is out of array bounds")) << index;
  EXPECT_NE(std::string::npos, index.find("Error fetching value from key Port (index=5)")) << index;
  // The fetch message is the newest entry, so the report shows it first.
  EXPECT_EQ(0u, index.find("**PROGRAMMER ERROR** Error fetching value from key Port (index=5)"));
  // A failed lookup leaves the stored values as they were.
  EXPECT_EQ(2, profile.count("Port"));
}
