// Tests of DAF files in the NAIF toolkit layer: loading beside text kernels,
// the segment search, array reads, the comment area and damaged files. The
// test files are written in the build by test/naifkernels/make_spk_kernels.py;
// the expected summaries and comments come from jplephem reading them back
// (test/naifkernels/spk_expected.py).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "NaifToolkit.h"
#include "OrvaTestSupport.h"

namespace {
  // The kernels are read from the source tree that OrvaTest names, not from the working directory.
  std::string spk(std::string const &name) {
    return OrvaTest::testTree() + "/data/kernels/spk/" + name;
  }

  // The layer cuts short messages to 25 characters, so 26 leaves room for the terminator. Reading
  // does not clear the error, so a test still has to call reset_c before it goes on.
  std::string shortMessage() {
    char buffer[26];
    getmsg_c("SHORT", 26, buffer);
    return buffer;
  }

  // Holds the longest long message, 1840 characters, and its terminator. Reading leaves the error
  // pending, so the text can be streamed into a failing assertion.
  std::string longMessage() {
    char buffer[1841];
    getmsg_c("LONG", 1841, buffer);
    return buffer;
  }

  //! The lines of the expected-values file that start with the word.
  std::vector<std::string> expected(std::string const &word) {
    // A file that cannot be opened gives an empty list rather than an error, which is why callers
    // check the size before they compare.
    std::ifstream in(ORVA_BINARY_DIR "/naifkernels/spk_expected.txt");
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
      // One character more than the word is compared, so the space after it must match too:
      // "summary" is tested as the 8 characters "summary ", and a longer word with the same start
      // is left out.
      if (line.compare(0, word.size() + 1, word + " ") == 0) lines.push_back(line);
    }
    return lines;
  }

  // Gives 0 both for a file that is not loaded and for a text kernel, whose registry entry carries
  // handle 0. Tests use 0 as "no DAF file here".
  SpiceInt handleOf(std::string const &file) {
    char type[32], source[128];
    SpiceInt handle = 0;
    SpiceBoolean found = SPICEFALSE;
    kinfo_c(file.c_str(), 32, 128, type, source, &handle, &found);
    return found ? handle : 0;
  }

  //! All comment lines of a file, read with the given buffer shape.
  std::vector<std::string> comments(SpiceInt handle, int lines, int length) {
    std::vector<std::string> out;
    // One flat block of lines rows, each length characters wide with its terminator. Row i starts
    // at i * length.
    std::vector<char> buffer(static_cast<size_t>(lines * length), '\0');
    SpiceBoolean done = SPICEFALSE;
    int calls = 0;
    // The cap on the calls ends the loop even if done is never set.
    while (!done && calls++ < 10000) {
      SpiceInt n = 0;
      dafec_c(handle, lines, length, &n, buffer.data(), &done);
      // An error ends the reading and the lines so far are returned, so callers that care check
      // failed_c afterwards.
      if (failed_c()) break;
      for (int i = 0; i < n; i++) out.push_back(std::string(&buffer[static_cast<size_t>(i * length)]));
    }
    return out;
  }

  // The pending error and the loaded kernels outlive a test, so both are cleared before and after
  // each one. The error goes first, because routines of the layer return at once while one is
  // pending.
  class NaifDaf : public ::testing::Test {
    protected:
      void SetUp() override {
        reset_c();
        kclear_c();
      }
      void TearDown() override {
        reset_c();
        kclear_c();
      }
  };
}

TEST_F(NaifDaf, BinaryKernelsJoinTheRegistryInLoadOrder) {
  std::string lsk = OrvaTest::testTree() + "/data/kernels/lsk/naif0001.tls";
  struct Loaded {
    std::string file;
    char const *type;
  };
  // The text kernel sits between binary files, so the indices and handles below also show that
  // both kinds share one order. Two entries are SPK files, one from each byte order.
  std::vector<Loaded> files = {{spk("orvatest_main.bsp"), "SPK"}, {lsk, "TEXT"},
                               {spk("orvatest.bc"), "CK"}, {spk("orvatest.bpc"), "PCK"},
                               {spk("orvatest_main_big.bsp"), "SPK"}};
  for (Loaded const &f : files) furnsh_c(f.file.c_str());
  ASSERT_FALSE(failed_c()) << longMessage();

  SpiceInt count = 0;
  ktotal_c("ALL", &count);
  EXPECT_EQ(count, 5);
  // The kind is given in lower case here, and as two words in the next call, which must count 1 CK
  // + 1 PCK = 2.
  ktotal_c("spk", &count);
  EXPECT_EQ(count, 2);
  ktotal_c("CK PCK", &count);
  EXPECT_EQ(count, 2);

  std::vector<SpiceInt> handles;
  for (SpiceInt i = 0; i < 5; i++) {
    char file[256], type[32], source[128];
    // Starts at -1, so the 0 expected for the text kernel has to be written by the call.
    SpiceInt handle = -1;
    SpiceBoolean found = SPICEFALSE;
    kdata_c(i, "ALL", 256, 32, 128, file, type, source, &handle, &found);
    ASSERT_TRUE(found);
    EXPECT_EQ(file, files[static_cast<size_t>(i)].file);
    EXPECT_STREQ(type, files[static_cast<size_t>(i)].type);
    EXPECT_STREQ(source, "");
    EXPECT_EQ(handle, handleOf(file));
    if (std::string(type) == "TEXT") {
      EXPECT_EQ(handle, 0);
    }
    else {
      EXPECT_NE(handle, 0);
      // Handles of loaded binary files must differ from one another.
      for (SpiceInt h : handles) EXPECT_NE(h, handle);
      handles.push_back(handle);
    }
  }
  char file[256], type[32], source[128];
  SpiceInt handle;
  SpiceBoolean found;
  // The index counts within the chosen kind. One CK file is loaded, so index 1 is already past the
  // end although five files are in the registry.
  kdata_c(1, "CK", 256, 32, 128, file, type, source, &handle, &found);
  EXPECT_FALSE(found);

  // Unloading a DAF file drops it and its handle; the text kernel's pool stays.
  SpiceInt mainHandle = handleOf(files[0].file);
  unload_c(files[0].file.c_str());
  EXPECT_EQ(handleOf(files[0].file), 0);
  // The old handle must be refused with an error and not reach another file that is still loaded.
  dafbfs_c(mainHandle);
  EXPECT_EQ(shortMessage(), "SPICE(NOSUCHHANDLE)");
  reset_c();
  SpiceInt n = 0;
  double values[4];
  gdpool_c("DELTET/M", 0, 4, &n, values, &found);
  EXPECT_EQ(n, 2);

  // Loading a file again makes it the newest.
  furnsh_c(files[2].file.c_str());
  ktotal_c("ALL", &count);
  // Five files less the unloaded one make 4. The reload moves its entry to the end, index 3,
  // without adding a second one.
  EXPECT_EQ(count, 4);
  kdata_c(3, "ALL", 256, 32, 128, file, type, source, &handle, &found);
  EXPECT_EQ(file, files[2].file);

  kclear_c();
  ktotal_c("ALL", &count);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(handleOf(files[4].file), 0);
}

TEST_F(NaifDaf, SummariesOfBothByteOrdersAgreeWithJplephem) {
  std::vector<std::string> lines = expected("summary");
  ASSERT_FALSE(lines.empty());
  // These files share the summary shape of 2 doubles and 6 integers that the unpacking below
  // assumes. The binary PCK file has 5 integers and so is not in the list.
  for (char const *name : {"orvatest_main.bsp", "orvatest_main_big.bsp", "orvatest.bc"}) {
    SCOPED_TRACE(name);
    furnsh_c(spk(name).c_str());
    SpiceInt handle = handleOf(spk(name));
    ASSERT_NE(handle, 0) << longMessage();
    std::vector<std::string> mine;
    dafbfs_c(handle);
    SpiceBoolean found = SPICEFALSE;
    daffna_c(&found);
    while (found) {
      // A packed summary takes 2 doubles and 6 integers stored two to a double: 2 + 3 = 5.
      double sum[5];
      double dc[2];
      SpiceInt ic[6];
      dafgs_c(sum);
      dafus_c(sum, 2, 6, dc, ic);
      std::ostringstream s;
      // 17 significant digits tell any two different doubles apart, so equal text means equal
      // values.
      s.precision(17);
      s << "summary " << name << " " << mine.size();
      for (double d : dc) s << " " << d;
      for (SpiceInt i : ic) s << " " << i;
      mine.push_back(s.str());
      daffna_c(&found);
    }
    ASSERT_FALSE(failed_c()) << longMessage();
    std::vector<std::string> theirs;
    for (std::string const &l : lines) {
      // Position 8 is just after "summary ". The space added to the name makes the whole file name
      // match, not only its start.
      if (l.compare(8, std::string(name).size() + 1, std::string(name) + " ") == 0) {
        // The expected numbers are parsed and printed again with the same stream settings, so a
        // different spelling of the same double does not count as a difference. The integers are
        // passed on as words.
        std::istringstream in(l);
        std::string word, file;
        int index;
        double a, b;
        in >> word >> file >> index >> a >> b;
        std::ostringstream s;
        s.precision(17);
        s << word << " " << file << " " << index << " " << a << " " << b;
        for (std::string rest; in >> rest;) s << " " << rest;
        theirs.push_back(s.str());
      }
    }
    EXPECT_EQ(mine, theirs);
    // Past the last array the search stays at its end.
    daffna_c(&found);
    EXPECT_FALSE(found);
  }
}

TEST_F(NaifDaf, SearchesOfSeveralFilesContinueWhereTheyStood) {
  furnsh_c(spk("orvatest_main.bsp").c_str());
  furnsh_c(spk("orvatest_main_big.bsp").c_str());
  SpiceInt little = handleOf(spk("orvatest_main.bsp"));
  SpiceInt big = handleOf(spk("orvatest_main_big.bsp"));
  // Unpacks the current array's summary. In an SPK file the first integer is the target body.
  auto target = []() {
    double sum[5], dc[2];
    SpiceInt ic[6];
    dafgs_c(sum);
    dafus_c(sum, 2, 6, dc, ic);
    return ic[0];
  };
  SpiceBoolean found;
  dafbfs_c(little);
  daffna_c(&found);
  EXPECT_EQ(target(), 10);
  // The second search starts while the first stands on its first array, and goes on to its own
  // third array, target -999.
  dafbfs_c(big);
  daffna_c(&found);
  daffna_c(&found);
  daffna_c(&found);
  EXPECT_EQ(target(), -999);
  // dafcs_c only selects the file whose search goes on. The next array is therefore the second,
  // target 499; starting over with dafbfs_c would give 10 again.
  dafcs_c(little);
  daffna_c(&found);
  EXPECT_TRUE(found);
  EXPECT_EQ(target(), 499);
  EXPECT_FALSE(failed_c()) << longMessage();
}

TEST_F(NaifDaf, ArraysReadTheSameInBothByteOrders) {
  furnsh_c(spk("orvatest_main.bsp").c_str());
  furnsh_c(spk("orvatest_main_big.bsp").c_str());
  SpiceInt little = handleOf(spk("orvatest_main.bsp"));
  SpiceInt big = handleOf(spk("orvatest_main_big.bsp"));
  // The spacecraft's type 3 segment: its directory ends the array.
  std::vector<double> a(4), b(4);
  // Addresses count doubles from 1 and both ends are included, so 9010 to 9013 fills the 4 places.
  dafgda_c(little, 9010, 9013, a.data());
  dafgda_c(big, 9010, 9013, b.data());
  ASSERT_FALSE(failed_c()) << longMessage();
  EXPECT_EQ(a, b);
  // Start epoch, interval length, record size and record count: 96 intervals of 900 s cover 86400
  // s, one day. A record of 80 numbers is 2 for the interval and 6 * 13 coefficients.
  EXPECT_EQ(a, (std::vector<double>{0.0, 900.0, 80.0, 96.0}));

  struct Bad {
    SpiceInt begin, end;
    char const *message;
  };
  for (Bad const &c : std::vector<Bad>{{0, 3, "SPICE(DAFNEGADDR)"}, {10, 9, "SPICE(DAFNEGADDR)"},
                                       {9000, 100000, "SPICE(DAFBEGGTEND)"}}) {
    // A refused read must leave the caller's array alone, so the first 7 has to survive.
    double sentinel[4] = {7, 7, 7, 7};
    dafgda_c(little, c.begin, c.end, sentinel);
    EXPECT_EQ(shortMessage(), c.message) << c.begin << " " << c.end;
    EXPECT_EQ(sentinel[0], 7.0);
    // Needed before the next case, because the first error stays and would hide the next one's
    // message.
    reset_c();
  }
  double x;
  dafgda_c(12345, 1, 1, &x);
  EXPECT_EQ(shortMessage(), "SPICE(NOSUCHHANDLE)");
}

TEST_F(NaifDaf, CommentAreaReadsLineByLineAndCutsLongLines) {
  std::vector<std::string> theirs;
  for (std::string const &l : expected("comment")) {
    std::string prefix = "comment orvatest_main.bsp ";
    if (l.compare(0, prefix.size(), prefix) != 0) continue;
    std::string rest = l.substr(prefix.size());
    // What is left starts with one more word before the text. Only the part up to the first space
    // is dropped, so spaces inside the comment line are kept.
    theirs.push_back(rest.substr(rest.find(' ') + 1));
  }
  // Guards against comparing two empty lists when the expected-values file is missing.
  ASSERT_GT(theirs.size(), 30u);

  for (char const *name : {"orvatest_main.bsp", "orvatest_main_big.bsp"}) {
    SCOPED_TRACE(name);
    furnsh_c(spk(name).c_str());
    SpiceInt handle = handleOf(spk(name));
    // One line of at most 1000 characters per call, as the marker search reads it.
    std::vector<std::string> lines = comments(handle, 1, 1001);
    ASSERT_FALSE(failed_c()) << longMessage();
    // Equal counts show that the rest of a cut line is dropped and does not come back as a line of
    // its own.
    ASSERT_EQ(lines.size(), theirs.size());
    for (size_t i = 0; i < lines.size(); i++) {
      EXPECT_EQ(lines[i], theirs[i].substr(0, 1000)) << i;
    }
    bool marker = false;
    for (std::string const &l : lines) {
      std::string upper;
      // The search ignores case. The cast to unsigned char is needed because std::toupper is
      // undefined for negative values.
      for (char c : l) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      marker = marker || upper.find("ID:KELM_SPK_ABCORR") != std::string::npos;
    }
    EXPECT_TRUE(marker);

    // After the end the next read starts over; small buffers cut every line.
    std::vector<std::string> again = comments(handle, 4, 12);
    ASSERT_EQ(again.size(), theirs.size());
    for (size_t i = 0; i < again.size(); i++) EXPECT_EQ(again[i], theirs[i].substr(0, 11));
  }

  // Nothing is written past the caller's buffer.
  SpiceInt handle = handleOf(spk("orvatest_main.bsp"));
  // Three rows of 8 take 24 bytes; the 16 bytes behind them are a guard area that must still hold
  // '#' after the call.
  std::vector<char> buffer(3 * 8 + 16, '#');
  SpiceInt n = 0;
  // Starts out true, so the false expected below must come from the call.
  SpiceBoolean done = SPICETRUE;
  dafec_c(handle, 3, 8, &n, buffer.data(), &done);
  EXPECT_EQ(n, 3);
  EXPECT_FALSE(done);
  // The loop above read this handle to its end, so this call begins with the first line again. A
  // row of 8 holds 7 characters and the terminator.
  EXPECT_STREQ(buffer.data(), theirs[0].substr(0, 7).c_str());
  for (size_t i = 24; i < buffer.size(); i++) EXPECT_EQ(buffer[i], '#');

  // A file without a comment area.
  furnsh_c(spk("orvatest.bpc").c_str());
  EXPECT_TRUE(comments(handleOf(spk("orvatest.bpc")), 1, 100).empty());
  EXPECT_FALSE(failed_c());
}

TEST_F(NaifDaf, ThreadsSearchAndReadCommentsOfOneFileAtOnce) {
  furnsh_c(spk("orvatest_main.bsp").c_str());
  SpiceInt handle = handleOf(spk("orvatest_main.bsp"));
  // What one thread alone reads: the targets of the arrays and the comments.
  auto targets = [handle]() {
    std::vector<SpiceInt> found;
    SpiceBoolean more = SPICEFALSE;
    dafbfs_c(handle);
    daffna_c(&more);
    while (more && found.size() < 1000) {
      double sum[5], dc[2];
      SpiceInt ic[6];
      dafgs_c(sum);
      dafus_c(sum, 2, 6, dc, ic);
      found.push_back(ic[0]);
      dafcs_c(handle);
      daffna_c(&more);
    }
    return found;
  };
  std::vector<SpiceInt> alone = targets();
  std::vector<std::string> lines = comments(handle, 2, 1001);
  // The reference must hold something, or threads that read nothing would agree with it.
  ASSERT_GT(alone.size(), 2u);
  ASSERT_GT(lines.size(), 30u);
  ASSERT_FALSE(failed_c()) << longMessage();

  const int threads = 4;
  // Each thread writes only its own element, so no lock is needed. With std::vector<bool>
  // neighbouring elements could share a byte and that would no longer hold.
  std::vector<int> wrong(threads, 0);
  OrvaTest::runTogetherWithin(threads, 120, [&](int who) {
    for (int pass = 0; pass < 50; pass++) {
      // failed_c reports only the calling thread's error, so one thread's failure is not counted
      // by another.
      if (targets() != alone || comments(handle, 2, 1001) != lines || failed_c()) {
        wrong[static_cast<size_t>(who)]++;
        // Without the reset an error in one pass would make the thread's later passes fail too.
        reset_c();
      }
    }
  });
  EXPECT_EQ(wrong, std::vector<int>(threads, 0));
  // The searches of the threads left this thread's where it was: ended.
  SpiceBoolean more = SPICETRUE;
  daffna_c(&more);
  EXPECT_FALSE(more);
  EXPECT_FALSE(failed_c()) << longMessage();
}

TEST_F(NaifDaf, DamagedFilesAreRefusedWithAPendingError) {
  struct Case {
    char const *file;
    char const *message;
  };
  // Each file is paired with the short message its load must leave. The damage has to be found by
  // furnsh_c itself, before any search or read.
  std::vector<Case> cases = {
    {"orvatest_truncated.bsp", "SPICE(FILEREADFAILED)"},
    {"orvatest_truncated_data.bsp", "SPICE(FILEREADFAILED)"},
    {"orvatest_forged_nd.bsp", "SPICE(BADDAFFILE)"},
    {"orvatest_forged_order.bsp", "SPICE(BADDAFFILE)"},
    {"orvatest_forged_count.bsp", "SPICE(BADDAFFILE)"},
    {"orvatest_forged_loop.bsp", "SPICE(BADDAFFILE)"},
    {"orvatest_forged_address.bsp", "SPICE(FILEREADFAILED)"},
    {"orvatest_forged_forward.bsp", "SPICE(FILEREADFAILED)"},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.file);
    furnsh_c(spk(c.file).c_str());
    EXPECT_TRUE(failed_c());
    EXPECT_EQ(shortMessage(), c.message);
    // The long message must name the file, so that a user who loads many kernels can tell which
    // one was refused.
    EXPECT_NE(longMessage().find(spk(c.file)), std::string::npos) << longMessage();
    reset_c();
    // Starts at -1, so the 0 shows both that ktotal_c ran after the reset and that the refused
    // file left no entry.
    SpiceInt count = -1;
    ktotal_c("ALL", &count);
    EXPECT_EQ(count, 0);
  }

  // A file of a few bytes that starts like a DAF file.
  OrvaTest::TempDir dir;
  // Only the 8 characters of the identification word, far short of the 1024 bytes of a file
  // record.
  OrvaTest::writeFile(dir.file("tiny.bsp"), "DAF/SPK ");
  furnsh_c(dir.file("tiny.bsp").c_str());
  EXPECT_EQ(shortMessage(), "SPICE(FILEREADFAILED)");
}

TEST_F(NaifDaf, AFailingReloadKeepsTheLoadedCopy) {
  // The file is replaced by a damaged one and loaded again: the copy loaded
  // before still answers under its handle.
  OrvaTest::TempDir dir;
  std::string file = dir.file("kernel.bsp"), damaged = dir.file("damaged.bsp");
  OrvaTest::copyFile(spk("orvatest_main.bsp"), file);
  furnsh_c(file.c_str());
  SpiceInt handle = handleOf(file);
  ASSERT_NE(handle, 0) << longMessage();
  OrvaTest::copyFile(spk("orvatest_truncated.bsp"), damaged);
  // The rename puts another file at the path and does not rewrite the bytes of the old one.
  // Copying over the path would change the very file that was loaded.
  ASSERT_EQ(0, std::rename(damaged.c_str(), file.c_str()));
  furnsh_c(file.c_str());
  EXPECT_EQ(shortMessage(), "SPICE(FILEREADFAILED)");
  reset_c();
  // The failed load must neither drop the entry nor give the file a new handle.
  EXPECT_EQ(handleOf(file), handle);
  std::vector<double> a(4);
  dafgda_c(handle, 9010, 9013, a.data());
  EXPECT_FALSE(failed_c()) << longMessage();
  EXPECT_EQ(a, (std::vector<double>{0.0, 900.0, 80.0, 96.0}));
  SpiceInt count = 0;
  ktotal_c("ALL", &count);
  EXPECT_EQ(count, 1);
  // Only the load that read well is counted.
  unload_c(file.c_str());
  EXPECT_EQ(handleOf(file), 0);
}

TEST_F(NaifDaf, SearchWithoutACurrentArrayFails) {
  double sum[5];
  dafgs_c(sum);
  EXPECT_EQ(shortMessage(), "SPICE(NOCURRENTARRAY)");
  reset_c();
  // Starts out true: even when it fails, daffna_c has to write false, or a loop on this flag would
  // not end.
  SpiceBoolean found = SPICETRUE;
  daffna_c(&found);
  EXPECT_FALSE(found);
  EXPECT_EQ(shortMessage(), "SPICE(DAFNOSEARCH)");
  reset_c();

  furnsh_c(spk("orvatest.bpc").c_str());
  // A search is begun here but not yet moved to an array, so there is still no summary to fetch.
  dafbfs_c(handleOf(spk("orvatest.bpc")));
  dafgs_c(sum);
  EXPECT_EQ(shortMessage(), "SPICE(NOCURRENTARRAY)");
  reset_c();

  // While an error is pending the search routines do nothing.
  sigerr_c("SPICE(EARLIER)");
  daffna_c(&found);
  EXPECT_FALSE(found);
  // The earlier message must still be there, as the first error stays until reset_c.
  EXPECT_EQ(shortMessage(), "SPICE(EARLIER)");
}

TEST_F(NaifDaf, CorruptedBytesNeverCrashOrReadOutsideTheFile) {
  // Every word of the file record, of both summary records and of the last
  // segment's directory overwritten in turn: the file either loads and reads,
  // or leaves an error pending.
  std::string original = OrvaTest::readFile(spk("orvatest_main.bsp"));
  // Address 9755 ends at byte 9755 * 8 = 78040, so every offset chosen below lies inside the file.
  ASSERT_GT(original.size(), 9755u * 8);
  std::vector<size_t> offsets;
  // The first 96 bytes in steps of 4: identification word, summary shape, internal name, record
  // pointers and the byte order word.
  for (size_t o = 0; o < 96; o += 4) offsets.push_back(o);
  int32_t fward;
  // Bytes 76 to 79 hold the number of the first summary record. They are copied in the machine's
  // own byte order, which fits this little-endian file on a little-endian machine.
  std::memcpy(&fward, original.data() + 76, 4);
  // A summary record is followed by its name record, so the second summary record is two further
  // on.
  for (size_t record : {static_cast<size_t>(fward), static_cast<size_t>(fward) + 2}) {
    // Records count from 1 and take 1024 bytes. The 24 bytes are the next, previous and count
    // numbers, followed by three summaries of 5 doubles, 40 bytes each: 144 bytes or 36 words per
    // record.
    for (size_t o = 0; o < 24 + 3 * 40; o += 4) offsets.push_back((record - 1) * 1024 + o);
  }
  // Adding 4 picks the upper half of a little-endian double, with the sign and exponent, so the
  // value changes greatly and not just in its last digits.
  for (size_t a = 9752; a <= 9755; a++) offsets.push_back((a - 1) * 8 + 4);
  OrvaTest::TempDir dir;
  std::string path = dir.file("corrupt.bsp");
  int refused = 0;
  const unsigned char values[] = {0x00, 0x7f, 0xff};
  for (size_t k = 0; k < offsets.size(); k++) {
    size_t offset = offsets[k];
    // The values take turns, so each word gets one of them and not all three. Read as an integer a
    // word becomes 0, 2139062143 or -1.
    unsigned char value = values[k % 3];
    // A fresh copy each time, so that only one word is damaged per pass.
    std::string bytes = original;
    for (size_t i = offset; i < offset + 4 && i < bytes.size(); i++) {
      bytes[i] = static_cast<char>(value);
    }
    OrvaTest::writeFile(path, bytes);
    furnsh_c(path.c_str());
    // Refusing is a good outcome as long as the message names the file. There is then nothing
    // loaded to read, so the pass ends here.
    if (failed_c()) {
      refused++;
      EXPECT_NE(longMessage().find(path), std::string::npos) << offset;
      reset_c();
      continue;
    }
    SpiceInt handle = handleOf(path);
    dafbfs_c(handle);
    SpiceBoolean found = SPICEFALSE;
    daffna_c(&found);
    // Damage that the load let through may show up in the walk, so a pending error ends it as
    // well.
    while (found && !failed_c()) {
      double sum[5], dc[2];
      SpiceInt ic[6];
      dafgs_c(sum);
      dafus_c(sum, 2, 6, dc, ic);
      double first;
      // The fifth integer is the array's first address. Reading one number there follows an
      // address that may itself be damaged.
      dafgda_c(handle, ic[4], ic[4], &first);
      daffna_c(&found);
    }
    // The lines are not compared; the call only has to come back.
    comments(handle, 1, 1001);
    double state[6], lt;
    for (double et : {0.0, 4000.0, 30000.0, 86400.0}) {
      // A light time and aberration corrected state takes the damaged data through segment choice
      // and evaluation. Whether it succeeds does not matter, so any error is cleared before the
      // next epoch.
      spkez_c(-999, et, "J2000", "LT+S", 10, state, &lt);
      reset_c();
    }
    // The next pass writes and loads the same path, so this copy has to go first.
    unload_c(path.c_str());
    reset_c();
  }
  // Shows that the damage reached the checks; if every file loaded, the refusal branch would never
  // have run.
  EXPECT_GT(refused, 0);
}
