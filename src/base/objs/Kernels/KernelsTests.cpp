/*
 * Checks the kernel list against NAIF's own account of its pool, so that a list's loaded flags and
 * returned counts are compared with what NAIF really holds. A fixture empties the pool around each
 * test and writes a label whose files cover the kernel types, a missing file and a cube. The tests
 * build lists from that label, from single names, from the pool or from a cube, then load, unload,
 * copy and merge them. As the pool is shared by the process, the order in which lists are built,
 * loaded and destroyed decides which one may unload a file.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Cube.h"
#include "iException.h"
#include "Kernels.h"
#include "NaifToolkit.h"
#include "OrvaTestSupport.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"

using namespace Orva;
using std::string;
using std::vector;

namespace {
  // Gives the path that "$base/" plus the same rest expands to, which is the name NAIF lists for
  // the file once it is loaded.
  string data(string const &rest) {
    return OrvaTest::testTree() + "/data/" + rest;
  }

  //! NAIF's loaded files, in load order.
  vector<string> naifFiles() {
    vector<string> files;
    SpiceInt count = 0;
    ktotal_c("ALL", &count);
    for (SpiceInt i = 0; i < count; i++) {
      // The sizes are passed again as the lengths in kdata_c(), so both must change together; a
      // path of more than 255 characters would come back cut and match no expected name.
      char file[256], type[32], source[128];
      SpiceInt handle;
      SpiceBoolean found;
      kdata_c(i, "ALL", 256, 32, 128, file, type, source, &handle, &found);
      if (found) files.push_back(file);
    }
    return files;
  }

  // Asks by the name the file was loaded under, so callers pass the expanded path; a "$base" name
  // would not be found.
  bool naifHas(string const &file) {
    char type[32], source[128];
    SpiceInt handle;
    // Starts out false so that a call that returns early on an error counts as not loaded.
    SpiceBoolean found = SPICEFALSE;
    kinfo_c(file.c_str(), 32, 128, type, source, &handle, &found);
    return found;
  }

  // Gives each test an empty pool and a label of ten file entries, of which eight can be loaded:
  // "Nadir" does not exist and the cube is never handed to NAIF.
  class KernelsTest : public ::testing::Test {
    protected:
      void SetUp() override {
        // The error state is reset first because NAIF routines that return on error do nothing
        // while one is pending, and kclear_c() would then leave the pool filled.
        reset_c();
        kclear_c();
        // Without an identification word the type rests on the name, and "addendum" with the
        // extension "ti" gives IAK. The next file also has "Addendum" in its name, but its word
        // KPL/IK wins and makes it an IK.
        OrvaTest::writeFile(dir.file("cam_addendum.ti"), "\\begindata\nINS-999_F = 1\n");
        OrvaTest::writeFile(dir.file("cam_Addendum_v2.ti"), "KPL/IK\n\\begindata\nX = 1\n");
        OrvaTest::writeFile(dir.file("dem.cub"), "Object = OrvaCube\nEnd_Object\nEnd\n");
        // "Table" and Null values yield no entry, whatever the case of the word, so
        // InstrumentPosition adds nothing, while "Nadir" is kept like a file name. The keyword
        // Extra shows that a file is taken from a keyword other than the usual ones, and
        // CameraVersion is read as a number, not a file.
        label = "Object = OrvaCube\n  Group = Kernels\n"
                "    TargetPosition = (Table, \"$base/kernels/spk/orvatest_main.bsp\")\n"
                "    InstrumentPosition = (TABLE, Null)\n"
                "    InstrumentPointing = (\"$base/kernels/spk/orvatest.bc\", Nadir)\n"
                "    TargetAttitudeShape = \"$base/kernels/pck/orvatest_a.tpc\"\n"
                "    Instrument = \"" + dir.file("cam_Addendum_v2.ti") + "\"\n"
                "    InstrumentAddendum = \"" + dir.file("cam_addendum.ti") + "\"\n"
                "    LeapSecond = \"$base/kernels/lsk/naif0001.tls\"\n"
                "    SpacecraftClock = \"$base/kernels/sclk/orvatest_one.tsc\"\n"
                "    ShapeModel = \"" + dir.file("dem.cub") + "\"\n"
                "    Extra = \"$base/kernels/spk/orvatest_override.bsp\"\n"
                "    CameraVersion = 2\n"
                "  End_Group\nEnd_Object\nEnd\n";
        labelFile = dir.file("cube.lbl");
        OrvaTest::writeFile(labelFile, label);
      }
      void TearDown() override {
        reset_c();
        kclear_c();
      }

      OrvaTest::TempDir dir;
      string label;
      string labelFile;
  };
}

TEST_F(KernelsTest, ALabelGivesOneTypedEntryPerFile) {
  Kernels k(labelFile);
  struct Entry {
    string pathname;
    char const *type;
    bool exists;
  };
  // The entries follow the order of the label's keywords, not their types; other tests rely on
  // these indexes, such as 6 for the leap second kernel.
  vector<Entry> want = {
    {"$base/kernels/spk/orvatest_main.bsp", "SPK", true},
    {"$base/kernels/spk/orvatest.bc", "CK", true},
    {"Nadir", "UNKNOWN", false},
    {"$base/kernels/pck/orvatest_a.tpc", "PCK", true},
    {dir.file("cam_Addendum_v2.ti"), "IK", true},
    {dir.file("cam_addendum.ti"), "IAK", true},
    {"$base/kernels/lsk/naif0001.tls", "LSK", true},
    {"$base/kernels/sclk/orvatest_one.tsc", "SCLK", true},
    {dir.file("dem.cub"), "DEM", true},
    {"$base/kernels/spk/orvatest_override.bsp", "SPK", true},
  };
  ASSERT_EQ(k.p_kernels.size(), want.size());
  for (size_t i = 0; i < want.size(); i++) {
    Kernels::KernelFile const &kf = k.p_kernels[i];
    SCOPED_TRACE(kf.pathname);
    EXPECT_EQ(kf.pathname, want[i].pathname);
    EXPECT_EQ(kf.ktype, want[i].type);
    EXPECT_EQ(kf.exists, want[i].exists);
    EXPECT_FALSE(kf.loaded);
    // Nothing is in the pool yet, so no other code can own a file, and even the missing one starts
    // out managed.
    EXPECT_TRUE(kf.managed);
  }
  EXPECT_EQ(k.p_kernels[0].name, "orvatest_main.bsp");
  EXPECT_EQ(k.p_kernels[0].fullpath, data("kernels/spk/orvatest_main.bsp"));
  EXPECT_EQ(k.p_camVersion, 2);
  EXPECT_EQ(k.Missing(), 1);
  EXPECT_EQ(k.getMissingList(), vector<string>{"Nadir"});
  // The types come back sorted and once each: ten entries give nine types because two are SPKs.
  EXPECT_EQ(k.getKernelTypes(),
            (vector<string>{"CK", "DEM", "IAK", "IK", "LSK", "PCK", "SCLK", "SPK", "UNKNOWN"}));
  EXPECT_EQ(k.getKernelList("spk"), (vector<string>{"$base/kernels/spk/orvatest_main.bsp",
                                                     "$base/kernels/spk/orvatest_override.bsp"}));
  // A type listed twice is visited twice; empty items and a leading comma are harmless.
  EXPECT_EQ(k.getKernelList(",ck, CK ,,").size(), 2u);
  EXPECT_EQ(k.getKernelList("").size(), want.size());
  EXPECT_TRUE(k.IsManaged());

  // A list made from no label has version -1, whereas a label without CameraVersion gives 0, as
  // checked below.
  EXPECT_EQ(Kernels().p_camVersion, -1);
  EXPECT_TRUE(Kernels().IsManaged());
  OrvaTest::writeFile(dir.file("bare.lbl"), "Group = Kernels\n  LeapSecond = Table\nEnd_Group\nEnd\n");
  Kernels noVersion(dir.file("bare.lbl"));
  EXPECT_EQ(noVersion.p_camVersion, 0);
  EXPECT_TRUE(noVersion.p_kernels.empty());
}

TEST_F(KernelsTest, TypesComeFromTheIdentificationWordThenTheExtension) {
  struct Case {
    char const *name;
    string content;
    char const *type;
  };
  // NAIF/DAF names only the file's container, so the extension refines it: "c.bc" becomes CK,
  // while "c.dat" has no telling extension and stays DAF. Leading white space before the word is
  // skipped, extensions match in either case, and an empty "e.tf" is still typed by its extension.
  vector<Case> cases = {
    {"a.bsp", "DAF/SPK ", "SPK"},
    {"a.xyz", "KPL/FK\n\\begindata\n", "FK"},
    {"b.xyz", "\tKPL/IK\nmore", "IK"},
    {"c.bc", "NAIF/DAF", "CK"},
    {"c.dat", "NAIF/DAF", "DAF"},
    {"d.TLS", "leap seconds", "LSK"},
    {"e.tf", "", "FK"},
    {"f.bes", "x", "EK"},
    {"g.tpc", "no word", "PCK"},
    {"h.txt", "hello", "UNKNOWN"},
    {"i.ti", "KPL/IK", "IK"},
    {"j_ADDENDUM.ti", "text", "IAK"},
    {"k.cub", "Object = OrvaCube", "DEM"},
  };
  Kernels k;
  for (Case const &c : cases) {
    SCOPED_TRACE(c.name);
    OrvaTest::writeFile(dir.file(c.name), c.content);
    ASSERT_TRUE(k.Add(dir.file(c.name)));
    EXPECT_EQ(k.p_kernels.back().ktype, c.type);
  }
  EXPECT_TRUE(k.IsNaifType("spk"));
  EXPECT_FALSE(k.IsNaifType("dem"));
  EXPECT_FALSE(k.IsNaifType("Unknown"));

  // Names already in the list, as written, by file name or by full path.
  EXPECT_FALSE(k.Add(dir.file("a.bsp")));
  EXPECT_FALSE(k.Add("a.xyz"));
  // The entry keeps the name with its variable, yet the expanded path and the bare file name both
  // count as duplicates of it.
  Kernels byVariable;
  ASSERT_TRUE(byVariable.Add("$base/kernels/lsk/naif0001.tls"));
  EXPECT_FALSE(byVariable.Add(data("kernels/lsk/naif0001.tls")));
  EXPECT_FALSE(byVariable.Add("naif0001.tls"));
  EXPECT_EQ(byVariable.p_kernels.size(), 1u);
  EXPECT_EQ(k.p_kernels.size(), cases.size());
}

TEST_F(KernelsTest, LoadingByTypeGoesTypeByTypeAndSkipsCubes) {
  Kernels k(labelFile);
  // The CK is listed before the extra SPK, but SPKs are loaded first.
  EXPECT_EQ(k.Load("spk, ck"), 3);
  EXPECT_EQ(naifFiles(), (vector<string>{data("kernels/spk/orvatest_main.bsp"),
                                         data("kernels/spk/orvatest_override.bsp"),
                                         data("kernels/spk/orvatest.bc")}));
  // Equal lists here mean that both SPKs are loaded and that the names come back as written in the
  // label, not expanded.
  EXPECT_EQ(k.getLoadedList("SPK"), k.getKernelList("SPK"));
  EXPECT_EQ(k.getLoadedList("").size(), 3u);

  // Everything else: the missing file and the cube are never handed to NAIF.
  EXPECT_EQ(k.Load(), 8);
  // Three of these files were in the pool before the second Load(), so its result of 8 counts the
  // entries loaded at the end, not the newly loaded ones.
  EXPECT_EQ(naifFiles().size(), 8u);
  EXPECT_FALSE(naifHas(dir.file("dem.cub")));
  EXPECT_FALSE(naifHas("Nadir"));
  for (Kernels::KernelFile const &kf : k.p_kernels) {
    EXPECT_EQ(kf.loaded, naifHas(kf.fullpath)) << kf.pathname;
  }
  SpiceInt total = 0;
  ktotal_c("ALL", &total);
  // Equal totals show that repeating the load left no second pool entry for the first three files.
  EXPECT_EQ(static_cast<size_t>(total), k.getLoadedList("").size());

  // UnLoad() counts what it removes: one CK here, then the other seven, then none.
  EXPECT_EQ(k.UnLoad("CK"), 1);
  EXPECT_FALSE(naifHas(data("kernels/spk/orvatest.bc")));
  EXPECT_EQ(k.UnLoad(), 7);
  EXPECT_TRUE(naifFiles().empty());
  EXPECT_EQ(k.UnLoad(), 0);
}

TEST_F(KernelsTest, KernelsLoadedByOthersStayLoaded) {
  string lsk = data("kernels/lsk/naif0001.tls");
  // This list must load the file before the next one is built, since ownership is settled when an
  // entry is made. It also has to outlive the checks below, because its destructor would unload
  // the file.
  Kernels other;
  other.Add(lsk);
  ASSERT_EQ(other.Load(), 1);
  {
    Kernels k(labelFile);
    Kernels::KernelFile const &entry = k.p_kernels[6];
    ASSERT_EQ(entry.fullpath, lsk);
    EXPECT_TRUE(entry.loaded);
    EXPECT_FALSE(entry.managed);
    // For a file already in the pool the type is the one NAIF reports, which for any text kernel
    // is TEXT rather than LSK.
    EXPECT_EQ(entry.ktype, "TEXT");
    EXPECT_FALSE(k.IsManaged());
    EXPECT_EQ(k.Load(), 8);
    // One less than was loaded: the unmanaged leap second kernel is left in place.
    EXPECT_EQ(k.UnLoad(), 7);
    EXPECT_TRUE(naifHas(lsk));
    // Loads again so that the destructor at the end of the block has seven files of its own to
    // unload.
    k.Load();
  }
  // Destroying the list unloaded only what it loaded itself.
  EXPECT_EQ(naifFiles(), vector<string>{lsk});

  // A copy marks what its source loaded as unmanaged and never unloads it.
  Kernels source(labelFile);
  source.Load("SPK");
  {
    Kernels copy(source);
    EXPECT_EQ(copy.p_kernels.size(), source.p_kernels.size());
    EXPECT_FALSE(copy.p_kernels[0].managed);
    EXPECT_TRUE(copy.p_kernels[0].loaded);
    // The CK was not loaded by the source, so the copy may manage it; the Load("CK") below makes
    // it the copy's own, and it goes when the copy is destroyed.
    EXPECT_TRUE(copy.p_kernels[1].managed);
    EXPECT_EQ(copy.p_camVersion, 2);
    Kernels assigned;
    assigned = copy;
    // Assigning through a reference to the same object checks that self-assignment keeps the
    // entries and their flags.
    Kernels const &self = assigned;
    assigned = self;
    EXPECT_FALSE(assigned.p_kernels[0].managed);
    EXPECT_EQ(copy.Load("CK"), 1);
  }
  EXPECT_TRUE(naifHas(data("kernels/spk/orvatest_main.bsp")));
  EXPECT_FALSE(naifHas(data("kernels/spk/orvatest.bc")));
  EXPECT_EQ(source.UnLoad(), 2);
  EXPECT_EQ(naifFiles(), vector<string>{lsk});
}

TEST_F(KernelsTest, DiscoveredKernelsAreUnloadedOnlyWhenManaged) {
  Kernels loader(labelFile);
  loader.Load();
  vector<string> before = naifFiles();
  ASSERT_EQ(before.size(), 8u);
  // Gives up the right to unload but keeps the loaded flags, which become stale once another list
  // empties the pool.
  loader.UnManage();
  {
    Kernels found;
    EXPECT_EQ(found.Discover(), 8);
    for (Kernels::KernelFile const &kf : found.p_kernels) {
      EXPECT_TRUE(kf.loaded) << kf.pathname;
      EXPECT_FALSE(kf.managed) << kf.pathname;
    }
    EXPECT_EQ(found.getLoadedList("").size(), 8u);
    EXPECT_EQ(found.UnLoad(), 0);
  }
  // The comparison covers the order too, so neither UnLoad() nor the destructor disturbed the
  // pool.
  EXPECT_EQ(naifFiles(), before);

  Kernels found;
  found.Discover();
  found.Manage();
  EXPECT_TRUE(found.IsManaged());
  EXPECT_EQ(found.UnLoad(), 8);
  EXPECT_TRUE(naifFiles().empty());
  // The result counts the entries whose flag had to change: all eight were still marked loaded.
  EXPECT_EQ(loader.UpdateLoadStatus(), 8);
  EXPECT_TRUE(loader.getLoadedList("").empty());
}

TEST_F(KernelsTest, MergeAndPoolInitialization) {
  Kernels k(labelFile);
  k.Load("LSK");
  Kernels extra;
  extra.Add(data("kernels/pck/orvatest_b.tpc"));
  extra.Add(data("kernels/spk/orvatest_main.bsp"));
  extra.Load();
  // Only the second PCK is new; the SPK is already listed, so its existing entry is updated
  // instead, becoming loaded and unmanaged because the other list loaded it.
  EXPECT_EQ(k.Merge(extra), 1);
  EXPECT_EQ(k.p_kernels.size(), 11u);
  EXPECT_FALSE(k.p_kernels.back().managed);
  EXPECT_TRUE(k.p_kernels.back().loaded);
  EXPECT_TRUE(k.p_kernels[0].loaded);
  EXPECT_FALSE(k.p_kernels[0].managed);
  // Only the LSK was loaded by this list, so both files of the other list stay.
  EXPECT_EQ(k.UnLoad(), 1);
  EXPECT_TRUE(naifHas(data("kernels/spk/orvatest_main.bsp")));

  k.Load();
  // Nine of the eleven entries are in the pool now, all but the missing file and the cube.
  EXPECT_EQ(k.UpdateManagedStatus(), 9);
  k.Manage();
  k.InitializeNaifKernelPool();
  EXPECT_TRUE(naifFiles().empty());
  EXPECT_TRUE(k.getLoadedList("").empty());
  EXPECT_TRUE(k.IsManaged());
  // Emptying the pool through the list has already cleared its flags, so no entry is left to
  // correct.
  EXPECT_EQ(k.UpdateLoadStatus(), 0);
}

TEST_F(KernelsTest, FailuresOfLabelsAndOfNaif) {
  OrvaTest::writeFile(dir.file("nogroup.lbl"), "Group = Other\nEnd_Group\nEnd\n");
  EXPECT_NE(OrvaTest::errorsOf([&]() { Kernels k(dir.file("nogroup.lbl")); }), "");
  OrvaTest::writeFile(dir.file("version.lbl"),
                      "Group = Kernels\n  CameraVersion = two\nEnd_Group\nEnd\n");
  EXPECT_NE(OrvaTest::errorsOf([&]() { Kernels k(dir.file("version.lbl")); }), "");
  EXPECT_NE(OrvaTest::errorsOf([&]() { Kernels k(dir.file("absent.lbl")); }), "");

  // A kernel NAIF refuses stays not loaded, and its error is discarded.
  Kernels k;
  // The refused file comes first, so the count of 1 below also shows that loading goes on after a
  // failure.
  k.Add(data("kernels/spk/orvatest_truncated.bsp"));
  k.Add(data("kernels/lsk/naif0001.tls"));
  EXPECT_EQ(k.p_kernels[0].ktype, "SPK");
  EXPECT_EQ(k.Load(), 1);
  EXPECT_FALSE(k.p_kernels[0].loaded);
  EXPECT_FALSE(failed_c());

  // An error pending from earlier NAIF use is the caller's.
  Kernels more;
  more.Add(data("kernels/pck/orvatest_a.tpc"));
  // Raises the error before the load, which must report it and not mistake it for a fault of the
  // kernel; the file is then left unloaded and the error state cleared.
  sigerr_c("SPICE(EARLIER)");
  EXPECT_NE(OrvaTest::errorsOf([&]() { more.Load(); }).find("EARLIER"), string::npos);
  EXPECT_FALSE(failed_c());
  EXPECT_FALSE(more.p_kernels[0].loaded);

  // And one pending when the list is destroyed is discarded there.
  {
    Kernels doomed;
    doomed.Add(data("kernels/pck/orvatest_a.tpc"));
    doomed.Load();
    sigerr_c("SPICE(LATER)");
  }
  EXPECT_FALSE(failed_c());
  iException::Clear();
}

TEST_F(KernelsTest, ACubeGivesTheKernelsOfItsLabel) {
  string file = dir.file("shape.cub");
  {
    Cube cube;
    cube.setDimensions(2, 2, 1);
    cube.create(file);
    PvlGroup kernels("Kernels");
    kernels.AddKeyword(PvlKeyword("LeapSecond", "$base/kernels/lsk/naif0001.tls"));
    // The cube names itself as its shape model, so the file exists when the label is read and the
    // entry is typed DEM.
    kernels.AddKeyword(PvlKeyword("ShapeModel", file));
    kernels.AddKeyword(PvlKeyword("CameraVersion", "1"));
    cube.putGroup(kernels);
    // Closed before it is reopened, so that the list is built from the label as stored in the
    // file.
    cube.close();
  }
  Cube cube;
  cube.open(file);
  Kernels k(cube);
  ASSERT_EQ(k.p_kernels.size(), 2u);
  EXPECT_EQ(k.p_kernels[0].ktype, "LSK");
  EXPECT_EQ(k.p_kernels[1].ktype, "DEM");
  EXPECT_EQ(k.p_camVersion, 1);
  // Two entries but one load, as the DEM stays out of the pool.
  EXPECT_EQ(k.Load(), 1);
  EXPECT_EQ(naifFiles(), vector<string>{data("kernels/lsk/naif0001.tls")});
}
