// Tests of the kernel pool, body codes and string equivalence of the NAIF
// toolkit layer. The expected pools of the test kernels come from skyfield's
// text-kernel reader (NaifPoolExpected.py, beside this file).
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "NaifToolkit.h"
#include "OrvaTestSupport.h"

namespace {
  // The name is appended unchecked, so a misspelt one shows up later as a furnsh_c error and not
  // here.
  std::string kernel(char const *name) {
    return OrvaTest::testTree() + "/data/kernels/pck/" + name;
  }

  // Holds 25 characters and the terminator; the longest code tested, SPICE(UNKNOWNKERNELTYPE),
  // takes 24. Reading the message does not clear the error, so tests call reset_c themselves
  // before they go on.
  std::string shortMessage() {
    char buffer[26];
    getmsg_c("SHORT", 26, buffer);
    return buffer;
  }

  // Room for 1840 characters and the terminator. After << in an assertion it runs just when that
  // assertion fails.
  std::string longMessage() {
    char buffer[1841];
    getmsg_c("LONG", 1841, buffer);
    return buffer;
  }

  // Reads up to 64 values and cuts the vector to the count returned. An absent variable and one
  // that holds strings both give an empty vector, so pass present where a test must know that the
  // read found nothing. A longer variable would be cut to 64 values.
  std::vector<double> numbers(char const *name, bool *present = nullptr) {
    std::vector<double> values(64);
    SpiceInt n = 0;
    SpiceBoolean found = SPICEFALSE;
    gdpool_c(name, 0, 64, &n, values.data(), &found);
    if (present) *present = found;
    values.resize(static_cast<size_t>(n));
    return values;
  }

  // The string counterpart of numbers(): up to 8 values of 32 characters each, with longer ones
  // cut. A numeric or absent variable gives an empty vector.
  std::vector<std::string> strings(char const *name) {
    char values[8][33];
    SpiceInt n = 0;
    SpiceBoolean found = SPICEFALSE;
    gcpool_c(name, 0, 8, 33, &n, values, &found);
    std::vector<std::string> out;
    for (int i = 0; i < n; i++) out.push_back(values[i]);
    return out;
  }

  // Counts loaded files, not loads: a file furnished twice counts once. The -1 start makes a call
  // that writes no count differ from a true 0.
  SpiceInt loaded(char const *kind = "ALL") {
    SpiceInt count = -1;
    ktotal_c(kind, &count);
    return count;
  }

  // One variable of one pool. Each row fills either numbers or strings and leaves the other empty,
  // which is what a read of the wrong type returns, so a row checks the type along with the
  // values.
  struct Expected {
    // "a" is the pool after the first kernel alone, "ab" the pool after the first and then the
    // second.
    char const *pool;
    char const *name;
    std::vector<double> numbers;
    std::vector<std::string> strings;
  };

  // From NaifPoolExpected.py (skyfield).
  const std::vector<Expected> SkyfieldPools = {
    {"a", "BODY10_NUT_PREC", {-0.0015, 225.0, 0.5, 7.0, -0.0125}, {}},
    {"a", "BODY399_RADII", {6378.1366, 6378.1366, 6356.7519}, {}},
    {"a", "BODY499_GM", {42828.37362069909}, {}},
    {"a", "BODY499_RADII", {3396.19, 3396.19, 3376.2}, {}},
    {"a", "NAIF_BODY_CODE", {-999.0, -998.0}, {}},
    {"a", "NAIF_BODY_NAME", {}, {"ORVA TEST PROBE", "ORVA_LANDER"}},
    {"a", "ORVA_CONSTANTS", {1.0, 2.0, 3.0, 4.0, 5.0}, {}},
    {"a", "ORVA_LABELS", {}, {"FIRST", "SECOND VALUE", "THIRD", "FOURTH"}},
    {"a", "ORVA_LATE", {2.5}, {}},
    {"a", "ORVA_SCALAR", {}, {"ONE STRING"}},
    {"ab", "BODY10_NUT_PREC", {-0.0015, 225.0, 0.5, 7.0, -0.0125}, {}},
    {"ab", "BODY399_RADII", {6378.1366, 6378.1366, 6356.7519}, {}},
    {"ab", "BODY499_GM", {42828.37362069909}, {}},
    {"ab", "BODY499_RADII", {3397.0, 3397.0, 3375.0}, {}},
    {"ab", "NAIF_BODY_CODE", {-999.0, -998.0, -997.0}, {}},
    {"ab", "NAIF_BODY_NAME", {}, {"ORVA TEST PROBE", "ORVA_LANDER", "ORVA TEST PROBE"}},
    {"ab", "ORVA_CONSTANTS", {1.0, 2.0, 3.0, 4.0, 5.0, 6.0}, {}},
    {"ab", "ORVA_LABELS", {}, {"FIRST", "SECOND VALUE", "THIRD", "FOURTH"}},
    {"ab", "ORVA_LATE", {2.5}, {}},
    {"ab", "ORVA_ONLY_B", {-42.0}, {}},
    {"ab", "ORVA_SCALAR", {}, {"ONE STRING"}},
  };

  //! Checks the pool against one of the skyfield pools, and that nothing else is in it.
  void expectPool(std::string const &which) {
    // Doubles are compared exactly, with no tolerance, so the parser must give the very same
    // double as the table. e.pool != which compares text, not pointers, since one side is a
    // std::string.
    for (Expected const &e : SkyfieldPools) {
      if (e.pool != which) continue;
      EXPECT_EQ(numbers(e.name), e.numbers) << which << " " << e.name;
      EXPECT_EQ(strings(e.name), e.strings) << which << " " << e.name;
    }
    // The rows say what must be present; this read covers absence. ORVA_ONLY_B is the one name
    // listed for "ab" and not for "a", so it must be found after both kernels and missing after
    // the first alone.
    bool present = true;
    numbers("ORVA_ONLY_B", &present);
    EXPECT_EQ(present, which == "ab");
  }

  // Pool, kernel list and error status belong to the toolkit and outlast a test, so they are
  // emptied before and after each one.
  class NaifPool : public ::testing::Test {
    protected:
      void SetUp() override {
        // The error goes first: a pending one stops toolkit routines, and kclear_c could then
        // leave kernels behind.
        reset_c();
        kclear_c();
      }
      // Also runs after a failed ASSERT, and for tests that end with an error pending, such as the
      // one for bodvar_c.
      void TearDown() override {
        reset_c();
        kclear_c();
      }

      //! Loads kernel text from a temporary file and returns its path.
      std::string load(std::string const &name, std::string const &text) {
        // Errors are left pending for the caller to check, since some tests load bad text on
        // purpose. The path is returned because unload_c finds a kernel by it.
        std::string path = m_dir.file(name);
        OrvaTest::writeFile(path, text);
        furnsh_c(path.c_str());
        return path;
      }

      // gtest builds a new fixture for each test, so file names may repeat between tests without
      // clashing.
      OrvaTest::TempDir m_dir;
  };
}

TEST_F(NaifPool, LoadUnloadAndReloadMatchSkyfield) {
  std::string a = kernel("orvatest_a.tpc");
  std::string b = kernel("orvatest_b.tpc");
  furnsh_c(a.c_str());
  ASSERT_FALSE(failed_c()) << longMessage();
  expectPool("a");

  furnsh_c(b.c_str());
  ASSERT_FALSE(failed_c()) << longMessage();
  expectPool("ab");

  // Values the second kernel replaced must come back: BODY499_RADII goes from 3397.0 to 3396.19
  // again, and ORVA_CONSTANTS loses its appended 6.0.
  unload_c(b.c_str());
  expectPool("a");
  EXPECT_EQ(loaded(), 1);

  furnsh_c(b.c_str());
  expectPool("ab");

  // Unloading the first kernel leaves what the second defines alone.
  unload_c(a.c_str());
  // The second kernel's radii stand on their own. Its appended 6.0 now has no earlier values to
  // follow, so ORVA_CONSTANTS is {6.0} and not {1, ..., 6}. BODY499_GM came from the first kernel
  // and goes with it.
  EXPECT_EQ(numbers("BODY499_RADII"), (std::vector<double>{3397.0, 3397.0, 3375.0}));
  EXPECT_EQ(numbers("ORVA_CONSTANTS"), (std::vector<double>{6.0}));
  bool present = true;
  numbers("BODY499_GM", &present);
  EXPECT_FALSE(present);
  EXPECT_FALSE(failed_c());
}

TEST_F(NaifPool, EachLoadIsUndoneByAnUnloadOfItsOwn) {
  // Two users load one file; the first to unload it leaves it to the other.
  std::string path = load("shared.tk", "\\begindata\nX = 1\n");
  // load() has already furnished the file once, so this is its second load: one entry in the
  // kernel list, two unloads needed.
  furnsh_c(path.c_str());
  ASSERT_FALSE(failed_c()) << longMessage();
  EXPECT_EQ(loaded(), 1);
  unload_c(path.c_str());
  EXPECT_EQ(numbers("X"), (std::vector<double>{1}));
  EXPECT_EQ(loaded(), 1);
  unload_c(path.c_str());
  bool present = true;
  numbers("X", &present);
  EXPECT_FALSE(present);
  EXPECT_EQ(loaded(), 0);
  // One unload more than there were loads is ignored without an error.
  unload_c(path.c_str());
  EXPECT_FALSE(failed_c());
}

TEST_F(NaifPool, AReloadReplacesTheOldCopyOnlyWhenItReadsWell) {
  std::string path = load("k.tk", "\\begindata\nX = 1\nY = ( 1 2 )\n");
  // Loaded after k.tk, so that k.tk becomes the newest again only if its reload moves it to the
  // end.
  std::string later = load("later.tk", "\\begindata\nZ = 5\n");
  // Read anew as the newest kernel: the pool is what the new text says.
  OrvaTest::writeFile(path, "\\begindata\nX = 2\n");
  furnsh_c(path.c_str());
  ASSERT_FALSE(failed_c()) << longMessage();
  EXPECT_EQ(numbers("X"), (std::vector<double>{2}));
  bool present = true;
  // The old copy goes as a whole: Y, which the new text lacks, must not linger beside the new X.
  numbers("Y", &present);
  EXPECT_FALSE(present);
  EXPECT_EQ(loaded(), 2);

  // Indexes start at 0, so 1 is the last entry while two kernels are loaded, as they are wherever
  // this is called. Returns an empty string if there is no such entry.
  auto newest = [] {
    char file[512], type[8], source[8];
    SpiceInt handle = 0;
    SpiceBoolean found = SPICEFALSE;
    kdata_c(1, "ALL", 512, 8, 8, file, type, source, &handle, &found);
    return std::string(found ? file : "");
  };
  EXPECT_EQ(newest(), path);

  // Reads that fail leave the pool, the kernel list and the load count as they were.
  struct Bad { std::string text; char const *shortMessage; };
  // The second text has a good X = 3 before its faulty line, so a reader that stored values as it
  // went would leave 3 where 2 is expected. An empty text stands for a deleted file.
  for (Bad const &b : {Bad{"\\begindata\nX = ( 3\n", "SPICE(BADVARASSIGN)"},
                       Bad{"\\begindata\nX = 3\nX += 'a'\n", "SPICE(TYPEMISMATCH)"},
                       Bad{"", "SPICE(NOSUCHFILE)"}}) {
    SCOPED_TRACE(b.shortMessage);
    if (b.text.empty()) {
      std::remove(path.c_str());
    }
    else {
      OrvaTest::writeFile(path, b.text);
    }
    furnsh_c(path.c_str());
    EXPECT_EQ(shortMessage(), b.shortMessage);
    // Must come before the reads below, which find nothing while an error is pending.
    reset_c();
    EXPECT_EQ(numbers("X"), (std::vector<double>{2}));
    EXPECT_EQ(numbers("Z"), (std::vector<double>{5}));
    EXPECT_EQ(loaded(), 2);
    EXPECT_EQ(newest(), path);
  }

  // The new copy is checked against the pool without the old one: text may
  // follow where the old copy held numbers.
  OrvaTest::writeFile(path, "\\begindata\nX += 'a'\n");
  // X is still 2 from the old copy. Checked against that, X += 'a' would be a type mismatch; with
  // the old copy set aside it starts a new string variable.
  furnsh_c(path.c_str());
  ASSERT_FALSE(failed_c()) << longMessage();
  EXPECT_EQ(strings("X"), (std::vector<std::string>{"a"}));

  // Three loads read well; the third unload removes the kernel.
  unload_c(path.c_str());
  unload_c(path.c_str());
  // The loads that count are the first, the reread and the one just above. After two unloads one
  // is left, so X stays. Had the three failed reads been counted, X would also outlast the third
  // unload.
  EXPECT_EQ(strings("X"), (std::vector<std::string>{"a"}));
  unload_c(path.c_str());
  numbers("X", &present);
  EXPECT_FALSE(present);
  EXPECT_EQ(loaded(), 1);
  unload_c(later.c_str());
  EXPECT_EQ(loaded(), 0);
}

TEST_F(NaifPool, KernelListReportsTextKernels) {
  std::string a = kernel("orvatest_a.tpc");
  std::string b = kernel("orvatest_b.tpc");
  furnsh_c(a.c_str());
  furnsh_c(b.c_str());
  furnsh_c(a.c_str());   // a reload makes it the newest

  struct Case { char const *kind; SpiceInt count; };
  // Kinds are words separated by blanks, in either case, and a kernel counts if it matches one of
  // them. An empty kind matches nothing.
  for (Case const &c : {Case{"ALL", 2}, Case{"text", 2}, Case{" Spk  Text ", 2}, Case{"SPK CK", 0},
                        Case{"", 0}}) {
    EXPECT_EQ(loaded(c.kind), c.count) << c.kind;
  }

  char file[512], type[8], source[8];
  SpiceInt handle = -1;
  SpiceBoolean found = SPICEFALSE;
  // The second load of a moved it behind b, so b is now at index 0.
  kdata_c(0, "all", 512, 8, 8, file, type, source, &handle, &found);
  ASSERT_TRUE(found);
  EXPECT_EQ(std::string(file), b);
  EXPECT_STREQ(type, "TEXT");
  EXPECT_STREQ(source, "");
  EXPECT_EQ(handle, 0);
  // A room of 3 holds two characters and the terminator, so TEXT is cut to TE.
  kdata_c(1, "TEXT", 512, 3, 8, file, type, source, &handle, &found);
  ASSERT_TRUE(found);
  EXPECT_EQ(std::string(file), a);
  EXPECT_STREQ(type, "TE");
  // With two kernels the indexes are 0 and 1. An index past the end, or a kind with no kernels, is
  // reported through found and is no error.
  kdata_c(2, "ALL", 512, 8, 8, file, type, source, &handle, &found);
  EXPECT_FALSE(found);
  kdata_c(0, "CK", 512, 8, 8, file, type, source, &handle, &found);
  EXPECT_FALSE(found);

  kinfo_c(a.c_str(), 8, 8, type, source, &handle, &found);
  EXPECT_TRUE(found);
  EXPECT_STREQ(type, "TEXT");
  kinfo_c("/no/such/kernel.tpc", 8, 8, type, source, &handle, &found);
  EXPECT_FALSE(found);

  unload_c("/never/loaded.tpc");
  EXPECT_EQ(loaded(), 2);
  // Clears the list whatever the load counts: a was furnished twice and goes in one call.
  kclear_c();
  EXPECT_EQ(loaded(), 0);
  bool present = true;
  numbers("BODY499_RADII", &present);
  EXPECT_FALSE(present);
  EXPECT_FALSE(failed_c());
}

TEST_F(NaifPool, ReadsReportFoundAndCount) {
  furnsh_c(kernel("orvatest_a.tpc").c_str());
  // start and room are passed to gdpool_c; n, found and first are what must come back. With five
  // values, start 1 and room 2 give n = 2 and first = 2.0.
  struct Case { char const *name; SpiceInt start, room; SpiceInt n; bool found; double first; };
  Case const cases[] = {
    {"ORVA_CONSTANTS", 0, 10, 5, true, 1.0},
    {"ORVA_CONSTANTS", 1, 2, 2, true, 2.0},
    {"ORVA_CONSTANTS", 4, 10, 1, true, 5.0},
    {"ORVA_CONSTANTS", 5, 10, 0, false, 0.0},    // start at the count
    {"ORVA_CONSTANTS", 9, 10, 0, false, 0.0},    // start beyond it
    {"ORVA_CONSTANTS", -3, 1, 1, true, 1.0},     // a negative start reads from 0
    {"ORVA_LABELS", 0, 10, 0, false, 0.0},       // strings are not numbers
    {"NO_SUCH_VARIABLE", 0, 10, 0, false, 0.0},
    {"orva_constants", 0, 10, 0, false, 0.0},    // names are case sensitive
  };
  for (Case const &c : cases) {
    // n and found start at values a miss must change, so a call that leaves its outputs alone
    // fails the rows that expect 0 and false.
    double values[10] = {0};
    SpiceInt n = -1;
    SpiceBoolean found = SPICETRUE;
    gdpool_c(c.name, c.start, c.room, &n, values, &found);
    EXPECT_EQ(n, c.n) << c.name << " " << c.start;
    EXPECT_EQ(static_cast<bool>(found), c.found) << c.name << " " << c.start;
    if (c.found) {
      EXPECT_EQ(values[0], c.first);
    }
  }

  SpiceInt ints[8];
  SpiceInt n = 0;
  SpiceBoolean found = SPICEFALSE;
  gipool_c("BODY10_NUT_PREC", 0, 8, &n, ints, &found);
  ASSERT_TRUE(found);
  // Values are rounded to the nearest integer, not truncated: 0.5 becomes 1, while -0.0015 and
  // -0.0125 become 0.
  EXPECT_EQ(std::vector<SpiceInt>(ints, ints + n), (std::vector<SpiceInt>{0, 225, 1, 7, 0}));
  gipool_c("ORVA_SCALAR", 0, 8, &n, ints, &found);
  EXPECT_FALSE(found);

  char cut[3][5];
  // Reads from the second label on. Five characters per string leave four and the terminator, so
  // SECOND VALUE becomes SECO.
  gcpool_c("ORVA_LABELS", 1, 3, 5, &n, cut, &found);
  ASSERT_TRUE(found);
  ASSERT_EQ(n, 3);
  EXPECT_STREQ(cut[0], "SECO");
  EXPECT_STREQ(cut[1], "THIR");
  EXPECT_STREQ(cut[2], "FOUR");
  gcpool_c("ORVA_CONSTANTS", 0, 3, 5, &n, cut, &found);
  EXPECT_FALSE(found);
  // There are four labels, so start 4 is just past the last one: not found, with a count of 0.
  gcpool_c("ORVA_LABELS", 4, 3, 5, &n, cut, &found);
  EXPECT_FALSE(found);
  EXPECT_EQ(n, 0);
  EXPECT_FALSE(failed_c());

  // A room of 0 is an error, unlike a variable that is missing. The null array can be passed
  // because the room is refused before values are written.
  gdpool_c("ORVA_CONSTANTS", 0, 0, &n, nullptr, &found);
  EXPECT_EQ(shortMessage(), "SPICE(BADARRAYSIZE)");
}

TEST_F(NaifPool, BodvarReadsBodyValuesAndSignalsAbsentOnes) {
  furnsh_c(kernel("orvatest_a.tpc").c_str());
  double values[8];
  SpiceInt dim = -1;
  // The body code and the item make up the variable name, here BODY499_RADII.
  bodvar_c(499, "RADII", &dim, values);
  EXPECT_EQ(std::vector<double>(values, values + dim),
            (std::vector<double>{3396.19, 3396.19, 3376.2}));
  EXPECT_FALSE(failed_c());

  // bodvar_c has no found flag, so absence is an error that names the variable, and dim must go
  // from 3 to 0.
  bodvar_c(599, "RADII", &dim, values);
  EXPECT_EQ(dim, 0);
  EXPECT_EQ(shortMessage(), "SPICE(KERNELVARNOTFOUND)");
  EXPECT_NE(longMessage().find("BODY599_RADII"), std::string::npos);
}

TEST_F(NaifPool, PutValuesReplaceAndOutliveUnloads) {
  std::string a = kernel("orvatest_a.tpc");
  furnsh_c(a.c_str());
  double put[2] = {7.0, 8.0};
  // Replaces the variable whole: two values stand where the kernel had three, with no third left
  // over.
  pdpool_c("BODY499_RADII", 2, put);
  pdpool_c("ORVA_PUT", 1, put);
  EXPECT_EQ(numbers("BODY499_RADII"), (std::vector<double>{7.0, 8.0}));
  // A put value belongs to no kernel, so the unload neither removes it nor brings back the
  // kernel's radii.
  unload_c(a.c_str());
  EXPECT_EQ(numbers("BODY499_RADII"), (std::vector<double>{7.0, 8.0}));

  // A kernel loaded after the put value hides it until it is unloaded.
  furnsh_c(a.c_str());
  EXPECT_EQ(numbers("BODY499_RADII"), (std::vector<double>{3396.19, 3396.19, 3376.2}));
  unload_c(a.c_str());
  EXPECT_EQ(numbers("BODY499_RADII"), (std::vector<double>{7.0, 8.0}));

  // Appending to a put value, and putting over a string variable.
  load("append.tk", "\\begindata\nORVA_PUT += 9\nORVA_WORDS = 'A'\n");
  // ORVA_PUT was put with a count of 1, so it holds 7.0 alone and the kernel's 9 follows it.
  EXPECT_EQ(numbers("ORVA_PUT"), (std::vector<double>{7.0, 9.0}));
  pdpool_c("ORVA_WORDS", 1, put);
  EXPECT_EQ(numbers("ORVA_WORDS"), (std::vector<double>{7.0}));
  EXPECT_FALSE(failed_c()) << longMessage();

  // Unlike unload_c, this removes put values as well.
  kclear_c();
  bool present = true;
  numbers("ORVA_PUT", &present);
  EXPECT_FALSE(present);

  struct Bad { char const *name; SpiceInt n; char const *shortMessage; };
  // Names that are empty or contain a blank are refused, and so is a count of 0.
  for (Bad const &c : {Bad{"", 1, "SPICE(BADVARNAME)"}, Bad{"TWO WORDS", 1, "SPICE(BADVARNAME)"},
                       Bad{"ORVA_NONE", 0, "SPICE(BADVALUECOUNT)"}}) {
    pdpool_c(c.name, c.n, put);
    EXPECT_EQ(shortMessage(), c.shortMessage) << c.name;
    reset_c();
  }
}

TEST_F(NaifPool, TextKernelForms) {
  struct Case {
    std::string text;
    char const *name;
    std::vector<double> numbers;
    std::vector<std::string> strings;
  };
  // 1972-01-01 is 10227.5 days before J2000; every day counts 86400 seconds.
  const double jan1972 = -10227.5 * 86400.0;
  // J2000 falls at noon, hence the half day: the date row expects -883656000 and, 1.5 seconds
  // later, -883655998.5. Other rows cover d as an exponent letter, a doubled quote for one quote,
  // several assignments on a line, and text outside \begindata, which defines nothing.
  std::vector<Case> cases = {
    {"\\begindata\r\nX = ( 1,\r\n 2 )\r\n\\begintext\r\n", "X", {1, 2}, {}},
    {"\\begindata\nS = ( 'IT''S', '''' )\n", "S", {}, {"IT'S", "'"}},
    {"\\begindata\nX = ( 1.5d2 2E-1 -3D+0 4e0 )\n", "X", {150, 0.2, -3, 4}, {}},
    {"\\begindata\nD = ( @1972-JAN-1 @1972-01-01T00:00:01.5 )\n", "D", {jan1972, jan1972 + 1.5}, {}},
    {"\\begindata\nX = 1 Y = 2 X += ( 3 )\n", "X", {1, 3}, {}},
    {"\\begindata\nX =\n\n 42\n", "X", {42}, {}},
    {"\\begindata\nX=(1)X+=2\n", "X", {1, 2}, {}},
    {"  \\begindata  \n\tX\t=\t5\n", "X", {5}, {}},
    {"\\begindata\nX = 1\n\\begintext\nX = 2\n\\begindata\nX += 3\n", "X", {1, 3}, {}},
    {"X = 1\n", "X", {}, {}},
    {"\\begindata\nS = ( 'a b', 'c,d' )\n", "S", {}, {"a b", "c,d"}},
  };
  int i = 0;
  for (Case const &c : cases) {
    std::string path = load("forms" + std::to_string(i++) + ".tk", c.text);
    EXPECT_FALSE(failed_c()) << c.text << longMessage();
    // Keeps an error in one form from failing the forms after it.
    reset_c();
    EXPECT_EQ(numbers(c.name), c.numbers) << c.text;
    EXPECT_EQ(strings(c.name), c.strings) << c.text;
    // Most rows define X. Without the unload, the row that has no \begindata would still find an
    // earlier X.
    unload_c(path.c_str());
  }
}

TEST_F(NaifPool, MalformedKernelsLeavePendingErrorsAndLoadNothing) {
  // line is the line number the long message must give; 0 means that no line is checked.
  struct Case { std::string text; char const *shortMessage; int line; };
  std::vector<Case> cases = {
    {"\\begindata\nX = ( 1 2\n", "SPICE(BADVARASSIGN)", 2},
    {"\\begindata\nX = ( 1\n\\begintext\n", "SPICE(BADVARASSIGN)", 3},
    {"\\begindata\nX 1\n", "SPICE(BADVARASSIGN)", 2},
    {"\\begindata\nX = ( )\n", "SPICE(BADVARASSIGN)", 2},
    {"\\begindata\nX = 'open\n", "SPICE(BADVARASSIGN)", 2},
    {"\\begindata\n= 3\n", "SPICE(BADVARNAME)", 2},
    {"\\begindata\nY = 1\nX = ( 1 'a' )\n", "SPICE(TYPEMISMATCH)", 3},
    {"\\begindata\nX = 1\nX += 'a'\n", "SPICE(TYPEMISMATCH)", 3},
    {"\\begindata\nX = 1.2.3\n", "SPICE(NUMBEREXPECTED)", 2},
    {"\\begindata\nX = 1e\n", "SPICE(NUMBEREXPECTED)", 2},
    {"\\begindata\nX = 1e999\n", "SPICE(NUMBEREXPECTED)", 2},
    {"\\begindata\nX = @1972-FOO-1\n", "SPICE(BADTIMESTRING)", 2},
    {"\\begindata\n" + std::string(33, 'N') + " = 1\n", "SPICE(BADVARNAME)", 2},
    {"\\begindata\nX = '" + std::string(300, 's') + "'\n", "SPICE(VALUETOOLONG)", 2},
    {"\\begindata\nX = ( " + std::string(2100, '1') + " )\n", "SPICE(LINETOOLONG)", 2},
    {"\\begindata\nX = \x01\n", "SPICE(NONPRINTINGCHARS)", 2},
    {std::string("text\n\0\n", 7), "SPICE(NONPRINTINGCHARS)", 2},
    {"DAS/EK  \n", "SPICE(UNKNOWNKERNELTYPE)", 0},
  };
  int i = 0;
  for (Case const &c : cases) {
    std::string path = load("bad" + std::to_string(i++) + ".tk", c.text);
    EXPECT_EQ(shortMessage(), c.shortMessage) << c.text.substr(0, 60);
    std::string msg = longMessage();
    EXPECT_NE(msg.find(path), std::string::npos) << msg;
    if (c.line > 0) {
      EXPECT_NE(msg.find("line " + std::to_string(c.line) + " "), std::string::npos) << msg;
    }
    // Without the reset, the read of Y would find nothing because of the error, and would prove
    // nothing about the pool.
    reset_c();
    EXPECT_EQ(loaded(), 0) << c.text.substr(0, 60);
    bool present = true;
    numbers("Y", &present);
    EXPECT_FALSE(present);
  }

  // A long line of a comment section is skipped.
  load("comment.tk", std::string(5000, 'c') + "\n\\begindata\nX = 1\n");
  EXPECT_FALSE(failed_c()) << longMessage();
  EXPECT_EQ(numbers("X"), (std::vector<double>{1}));
}

TEST_F(NaifPool, MissingFilesAndPendingErrorsStopTheRoutines) {
  furnsh_c("/no/such/dir/kernel.tpc");
  EXPECT_EQ(shortMessage(), "SPICE(NOSUCHFILE)");
  EXPECT_NE(longMessage().find("/no/such/dir/kernel.tpc"), std::string::npos);

  // While the error is pending, nothing loads and reads find nothing.
  furnsh_c(kernel("orvatest_a.tpc").c_str());
  EXPECT_EQ(loaded(), 0);
  reset_c();
  furnsh_c(kernel("orvatest_a.tpc").c_str());
  // Signals an error by hand with the kernel loaded, so the failed read below comes from the error
  // and not from a missing variable. After the reset all three radii are readable again.
  sigerr_c("SPICE(ORVATEST)");
  bool present = true;
  numbers("BODY499_RADII", &present);
  EXPECT_FALSE(present);
  reset_c();
  EXPECT_EQ(numbers("BODY499_RADII").size(), 3u);

  furnsh_c("");
  EXPECT_EQ(shortMessage(), "SPICE(EMPTYSTRING)");
  reset_c();

  // Only regular files load: a directory or a device would read as nothing or never end.
  for (std::string const &path : {m_dir.path(), std::string("/dev/zero")}) {
    furnsh_c(path.c_str());
    EXPECT_EQ(shortMessage(), "SPICE(NOSUCHFILE)") << path;
    reset_c();
  }
  // The kernel loaded before sigerr_c is still the one entry; the refused paths added none.
  EXPECT_EQ(loaded(), 1);
}

TEST_F(NaifPool, BodyNamesAndCodes) {
  struct Case { char const *name; bool found; SpiceInt code; };
  // Case, outer blanks and the length of inner runs of blanks do not matter. ORVA TEST PROBE is
  // unknown here because no kernel is loaded yet.
  Case const builtIn[] = {
    {"SUN", true, 10}, {"  mars ", true, 499}, {"Moon", true, 301}, {"EARTH", true, 399},
    {"solar   system  barycenter", true, 0}, {"JUPITER BARYCENTER", true, 5},
    {"Io", true, 501}, {"TITAN", true, 606}, {"Phobos", true, 401}, {"TRITON", true, 801},
    {"CHARON", true, 901}, {"PLUTO", true, 999}, {"MARSX", false, 0}, {"", false, 0},
    {"ORVA TEST PROBE", false, 0},
  };
  for (Case const &c : builtIn) {
    // 12345 is no expected code, so a miss that wrote to code would show. found starts true so
    // that a miss must clear it.
    SpiceInt code = 12345;
    SpiceBoolean found = SPICETRUE;
    bodn2c_c(c.name, &code, &found);
    EXPECT_EQ(static_cast<bool>(found), c.found) << c.name;
    EXPECT_EQ(code, c.found ? c.code : 12345) << c.name;
  }

  // Names of the pool, the last definition of a name winning over earlier ones.
  furnsh_c(kernel("orvatest_a.tpc").c_str());
  furnsh_c(kernel("orvatest_b.tpc").c_str());
  // The two kernels give ORVA TEST PROBE the codes -999 and then -997, and the later one wins.
  // MARS shows that built-in names still work beside those of the pool.
  Case const fromPool[] = {
    {"orva  test probe", true, -997}, {"ORVA_LANDER", true, -998}, {"MARS", true, 499},
  };
  for (Case const &c : fromPool) {
    SpiceInt code = 0;
    SpiceBoolean found = SPICEFALSE;
    bodn2c_c(c.name, &code, &found);
    EXPECT_EQ(static_cast<bool>(found), c.found) << c.name;
    EXPECT_EQ(code, c.code) << c.name;
  }
  std::string overrides = m_dir.file("mars.tk");
  // Names and codes are paired by position, so both lists must grow together: Mars becomes the
  // fourth name and 4999 the fourth code. A plain = would drop the three pairs before it. The
  // pool's code then wins over the built-in 499.
  OrvaTest::writeFile(overrides, "\\begindata\nNAIF_BODY_NAME += 'Mars'\nNAIF_BODY_CODE += 4999\n");
  furnsh_c(overrides.c_str());
  SpiceInt code = 0;
  SpiceBoolean found = SPICEFALSE;
  bodn2c_c("MARS", &code, &found);
  EXPECT_EQ(code, 4999);
}

TEST_F(NaifPool, StringEquivalence) {
  struct Case { char const *a, *b; bool equal; };
  // Blanks are ignored wherever they stand, even between words, so a string of blanks equals an
  // empty one. Other characters count: an underscore is not a hyphen.
  Case const cases[] = {
    {"MARS", "mars", true}, {" m a r s ", "MARS", true}, {"EARTH BARYCENTER", "earthbarycenter", true},
    {"MARS", "MARSX", false}, {"", "   ", true}, {"A", "", false}, {"IAU_MARS", "IAU-MARS", false},
  };
  for (Case const &c : cases) {
    EXPECT_EQ(static_cast<bool>(eqstr_c(c.a, c.b)), c.equal) << c.a << " | " << c.b;
  }
}

TEST_F(NaifPool, ConcurrentUseKeepsThePoolConsistent) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; t++) {
    // t is captured by value, since the loop changes it while the threads run. Each thread has a
    // variable of its own, so what they contend for is the pool itself.
    threads.emplace_back([t]() {
      std::string name = "ORVA_THREAD_" + std::to_string(t);
      for (int i = 0; i < 500; i++) {
        // The third value is the sum of the first two, as in 3, 499, 502, so a read that mixes
        // values of different writes is likely to break the sum.
        double values[3] = {double(t), double(i), double(t + i)};
        pdpool_c(name.c_str(), 3, values);
        double out[3];
        SpiceInt n = 0;
        SpiceBoolean found = SPICEFALSE;
        gdpool_c(name.c_str(), 0, 3, &n, out, &found);
        // The order matters: out is uninitialised and may be read only once the call has found
        // three values.
        if (!found || n != 3 || out[2] != out[0] + out[1]) {
          ADD_FAILURE() << "inconsistent values of " << name;
          return;
        }
      }
    });
  }
  // The threads must be joined before the final read, and before the vector goes: destroying a
  // joinable std::thread ends the program.
  for (std::thread &th : threads) th.join();
  EXPECT_EQ(numbers("ORVA_THREAD_3"), (std::vector<double>{3, 499, 502}));
}
