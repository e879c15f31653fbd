/*
 * Exercises the multimap-based collection in both key modes: ordering, positional access, error
 * texts, copying and removal. The plain typedefs use policies that leave values alone, while
 * PolicyMap logs each value it lets go of in the shared vector released and multiplies by ten on
 * every copy. A stored number therefore tells how often it was copied, and the order in released
 * tells when entries left.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CollectorMap.h"
#include "iException.h"
#include "OrvaTestSupport.h"

using namespace Orva;

namespace {
  typedef CollectorMap<std::string, int, NoCaseStringCompare, NoopRemoval, DefaultCopy> NoCaseMap;
  typedef CollectorMap<std::string, int, SimpleCompare, NoopRemoval, DefaultCopy> CaseMap;
  typedef CollectorMap<int, int, SimpleCompare, NoopRemoval, DefaultCopy> IntMap;

  //! Records every value the collection lets go of.
  std::vector<int> released;

  template <typename T>
  struct RecordingRemoval {
    // Called while the entry is still in the multimap, just before it is erased, so the value can
    // still be read here.
    void destroy(T &value) {
      released.push_back(value);
    }
  };

  //! Stores ten times the given value, so stored copies can be told apart.
  template <typename T>
  struct TimesTenCopy {
    T copy(T const &value) const {
      return value * 10;
    }
  };

  typedef CollectorMap<int, int, SimpleCompare, RecordingRemoval, TimesTenCopy> PolicyMap;

  class CollectorMapPolicies : public ::testing::Test {
    protected:
      // The vector outlives each test, and maps destroyed at the end of one test still append to
      // it; without this reset the next test would start with their values.
      void SetUp() override {
        released.clear();
      }
  };
}

TEST(CollectorMap, UniqueModeKeepsTheLastKeyAndValue) {
  NoCaseMap m(NoCaseMap::Unique);
  m.add("a", 1);
  m.add("A", 2);
  ASSERT_EQ(m.size(), 1);
  // The key changes its case because add erases the old pair and inserts a new one. Assigning to
  // the existing entry would have left "a" in place.
  EXPECT_EQ(m.key(0), "A");
  EXPECT_EQ(m.value(0), 2);
  EXPECT_EQ(m.get("a"), 2);
  EXPECT_TRUE(m.exists("a"));
  EXPECT_TRUE(m.exists("A"));

  // The default mode is Unique as well.
  NoCaseMap d;
  d.add("Name", 1);
  d.add("NAME", 2);
  ASSERT_EQ(d.size(), 1);
  EXPECT_EQ(d.key(0), "NAME");
}

TEST(CollectorMap, DuplicatesModeKeepsInsertionOrder) {
  NoCaseMap m(NoCaseMap::Duplicates);
  m.add("b", 0);
  m.add("a", 1);
  m.add("A", 2);
  m.add("a", 3);
  ASSERT_EQ(m.size(), 4);
  // "a", "A" and "a" are equivalent, so they keep the order in which they were added, and "b"
  // follows although it was added first.
  EXPECT_EQ(m.key(0), "a");
  EXPECT_EQ(m.key(1), "A");
  EXPECT_EQ(m.key(2), "a");
  EXPECT_EQ(m.key(3), "b");
  EXPECT_EQ(m.value(0), 1);
  EXPECT_EQ(m.value(1), 2);
  EXPECT_EQ(m.value(2), 3);
  EXPECT_EQ(m.get("A"), 1);  // the first of the equivalent entries

  m.remove("A");
  ASSERT_EQ(m.size(), 1);
  EXPECT_EQ(m.key(0), "b");
  EXPECT_FALSE(m.exists("a"));
}

TEST(CollectorMap, KeyOrdering) {
  CaseMap cs;
  cs.add("a", 1);
  cs.add("A", 2);
  ASSERT_EQ(cs.size(), 2);
  // With case-sensitive ordering 'A' (0x41) comes before 'a' (0x61), so these are two separate
  // entries.
  EXPECT_EQ(cs.key(0), "A");
  EXPECT_EQ(cs.key(1), "a");
  EXPECT_EQ(cs.get("a"), 1);
  EXPECT_FALSE(cs.exists("B"));

  IntMap im;
  im.add(3, 30);
  im.add(1, 10);
  im.add(2, 20);
  EXPECT_EQ(im.key(0), 1);
  EXPECT_EQ(im.key(1), 2);
  EXPECT_EQ(im.key(2), 3);
  EXPECT_EQ(im.value(2), 30);
}

TEST(CollectorMap, NoCaseStringCompare) {
  NoCaseStringCompare<std::string> before;
  struct Case { std::string a, b; bool aBeforeB, bBeforeA; };
  Case const cases[] = {
    {"abc", "ABC", false, false},
    {"ab", "abc", true, false},
    {"a_b", "ab", true, false},     // '_' (0x5F) orders before 'b'
    {"Zeta", "alpha", false, true},  // lower-cased: 'z' after 'a'
    {"", "a", true, false},
    {"", "", false, false},
    {"a b", "ab", true, false},
    // Bytes above 0x7F compare as unsigned values.
    {"\xE9", "z", false, true},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.a + " | " + c.b);
    // Each pair is tried both ways round, because the multimap treats two keys as equivalent
    // exactly when neither orders before the other. For "\xE9" a signed comparison would see -23
    // and wrongly place it before 'z'.
    EXPECT_EQ(before(c.a, c.b), c.aBeforeB);
    EXPECT_EQ(before(c.b, c.a), c.bBeforeA);
  }
}

TEST(CollectorMap, PositionAndKeyErrors) {
  IntMap m;
  // On an empty collection even position 0 is out of range. The whole text is compared, including
  // the line feed that ends the range messages but not the missing key message.
  EXPECT_EQ(OrvaTest::errorsOf([&] { m.key(0); }),
            "**PROGRAMMER ERROR** Requested key index (0) out of range\n");
  m.add(5, 50);
  m.add(6, 60);
  EXPECT_EQ(OrvaTest::errorsOf([&] { m.key(-1); }),
            "**PROGRAMMER ERROR** Requested key index (-1) out of range\n");
  EXPECT_EQ(OrvaTest::errorsOf([&] { m.key(2); }),
            "**PROGRAMMER ERROR** Requested key index (2) out of range\n");
  EXPECT_EQ(OrvaTest::errorsOf([&] { m.key(7); }),
            "**PROGRAMMER ERROR** Requested key index (7) out of range\n");
  EXPECT_EQ(OrvaTest::errorsOf([&] { m.value(2); }),
            "**PROGRAMMER ERROR** Requested index (2) out of range\n");
  EXPECT_EQ(OrvaTest::errorsOf([&] { m.value(-3); }),
            "**PROGRAMMER ERROR** Requested index (-3) out of range\n");
  EXPECT_EQ(OrvaTest::errorsOf([&] { m.get(4); }),
            "**PROGRAMMER ERROR** Requested value does not exist!");

  // The const overloads have their own lookup functions, so their errors are checked separately.
  IntMap const &cm = m;
  EXPECT_EQ(OrvaTest::errorsOf([&] { cm.value(2); }),
            "**PROGRAMMER ERROR** Requested index (2) out of range\n");
  EXPECT_EQ(OrvaTest::errorsOf([&] { cm.get(7); }),
            "**PROGRAMMER ERROR** Requested value does not exist!");
  EXPECT_EQ(cm.get(6), 60);
  EXPECT_EQ(cm.value(0), 50);

  // The collection is unchanged by the errors.
  ASSERT_EQ(m.size(), 2);
  EXPECT_EQ(m.key(1), 6);
}

TEST(CollectorMap, ReferencesChangeStoredValues) {
  IntMap m;
  m.add(1, 10);
  m.get(1) = 11;
  EXPECT_EQ(m.value(0), 11);
  m.value(0) = 12;
  EXPECT_EQ(m.get(1), 12);
}

TEST(CollectorMap, RemoveOfAnAbsentKeyChangesNothing) {
  NoCaseMap m;
  m.add("x", 1);
  m.remove("y");
  ASSERT_EQ(m.size(), 1);
  EXPECT_EQ(m.get("X"), 1);
  m.remove("X");
  EXPECT_EQ(m.size(), 0);
  // The collection is empty by now; the matching range is empty as well, so nothing is destroyed
  // or erased.
  m.remove("X");
  EXPECT_EQ(m.size(), 0);
}

TEST(CollectorMap, CopiesAreIndependent) {
  NoCaseMap first(NoCaseMap::Duplicates);
  first.add("a", 1);
  first.add("b", 2);

  NoCaseMap copy(first);
  copy.add("a", 3);  // Duplicates mode is copied: this adds a second "a"
  copy.get("b") = 20;
  EXPECT_EQ(copy.size(), 3);
  EXPECT_EQ(first.size(), 2);
  EXPECT_EQ(first.get("b"), 2);

  NoCaseMap assigned(NoCaseMap::Unique);
  assigned.add("z", 26);
  assigned = first;
  ASSERT_EQ(assigned.size(), 2);
  EXPECT_FALSE(assigned.exists("z"));
  assigned.add("b", 5);  // Duplicates mode came with the assignment
  EXPECT_EQ(assigned.size(), 3);
  EXPECT_EQ(first.size(), 2);

  // Assignment first empties its target. Without the check for self-assignment the entries would
  // be gone before they were copied, and the size would be 0 instead of 3.
  NoCaseMap &self = assigned;
  assigned = self;
  EXPECT_EQ(assigned.size(), 3);
}

// A key or value given to add may refer into the entry that Unique mode
// replaces; it must be read before that entry goes.
TEST(CollectorMap, AddingFromItsOwnEntries) {
  CollectorMap<std::string, std::string, NoCaseStringCompare, NoopRemoval, DefaultCopy> m;
  m.add("Key", "a long value that does not fit into the small string buffer");
  m.add(m.key(0), m.get("key") + "!");
  ASSERT_EQ(m.size(), 1);
  EXPECT_EQ(m.key(0), "Key");
  EXPECT_EQ(m.value(0), "a long value that does not fit into the small string buffer!");

  // Here both arguments refer into the entry being replaced, whereas the value above was a
  // temporary. It works because add builds its own pair first and removes by the copied key.
  m.add(m.key(0), m.value(0));
  ASSERT_EQ(m.size(), 1);
  EXPECT_EQ(m.value(0), "a long value that does not fit into the small string buffer!");
}

TEST_F(CollectorMapPolicies, CopyPolicyMakesTheStoredValue) {
  PolicyMap m;
  m.add(1, 1);
  m.add(2, 2);
  EXPECT_EQ(m.get(1), 10);
  EXPECT_EQ(m.get(2), 20);

  // Copying the map runs the copy policy again on stored values: 1 became 10 on add and becomes
  // 100 here.
  PolicyMap copy(m);
  EXPECT_EQ(copy.get(1), 100);
  EXPECT_EQ(copy.value(1), 200);
}

TEST_F(CollectorMapPolicies, RemovalPolicySeesEveryValueThatLeaves) {
  {
    PolicyMap m;
    m.add(1, 1);
    m.add(2, 2);
    m.add(3, 3);
    m.add(2, 4);  // replaces 20
    EXPECT_EQ(released, std::vector<int>({20}));
    m.remove(1);
    EXPECT_EQ(released, std::vector<int>({20, 10}));
    // Key 9 is absent, so the removal policy must not be called.
    m.remove(9);
    EXPECT_EQ(released, std::vector<int>({20, 10}));

    PolicyMap other;
    other.add(7, 7);
    other = m;  // lets go of 70, stores 400 and 300... as copies of 40, 30
    EXPECT_EQ(released, std::vector<int>({20, 10, 70}));
    EXPECT_EQ(other.get(2), 400);
    // Drops what was logged so far, leaving only the values released by the two destructors at the
    // closing brace.
    released.clear();
  }
  // Destruction of other (declared last) and then m, each in key order.
  EXPECT_EQ(released, std::vector<int>({400, 300, 40, 30}));
}

TEST_F(CollectorMapPolicies, DuplicatesAreAllRemoved) {
  PolicyMap m(PolicyMap::Duplicates);
  m.add(1, 1);
  m.add(1, 2);
  m.add(0, 5);
  m.remove(1);
  // Equivalent entries are released in insertion order; the 50 under key 0 is untouched.
  EXPECT_EQ(released, std::vector<int>({10, 20}));
  EXPECT_EQ(m.size(), 1);
}
