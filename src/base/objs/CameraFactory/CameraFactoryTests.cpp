/*
 * Checks how camera creation and the version query behave for matching, outdated and broken
 * plug-in tables and labels, and how a cube keeps the camera it made. Each test writes a small
 * Camera.plugin into a temporary working directory, makes a label from a cube file written for it
 * and compares the whole chain of error messages, outermost first. The loaded table lasts as long
 * as the process, so tests with different tables need a process each.
 */
#include <cstdlib>
#include <sys/stat.h>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "Camera.h"
#include "CameraFixture.h"
#include "CameraFactory.h"
#include "Cube.h"
#include "iException.h"
#include "OrvaTestSupport.h"
#include "PixelType.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"

using namespace Orva;

namespace {

  std::string table(std::string const &version, std::string const &library = "libtestcamera.so",
                    std::string const &routine = "TestCameraPlugin") {
    // The group name differs from the key TESTCRAFT/WIDECAM in case and underscore, so the tests
    // also rely on a lookup that ignores both.
    std::string text = "Group = TestCraft/Wide_Cam\n"
                       "  Library = " + library + "\n"
                       "  Routine = " + routine + "\n";
    if (!version.empty()) text += "  Version = " + version + "\n";
    return text + "End_Group\nEnd\n";
  }

  /**
   * The label of a framing cube of the test camera, as spacecraft Test Craft
   * and instrument Wide Cam, with the given camera version (none when empty).
   */
  Pvl label(std::string const &cameraVersion = "") {
    // The counter gives each label a cube file of its own in a directory that lasts until the
    // process ends.
    static int count = 0;
    static OrvaTest::TempDir files;
    OrvaTest::CameraCube c;
    c.edit = [&cameraVersion](Pvl &lab) {
      PvlGroup &inst = lab.FindGroup("Instrument", Pvl::Traverse);
      inst["SpacecraftName"] = "Test Craft";
      inst["InstrumentId"] = "Wide Cam";
      PvlGroup &kernels = lab.FindGroup("Kernels", Pvl::Traverse);
      // Deleting first leaves no version when the argument is empty and exactly one otherwise.
      kernels.DeleteKeyword("CameraVersion");
      if (!cameraVersion.empty()) kernels.AddKeyword(PvlKeyword("CameraVersion", cameraVersion));
    };
    std::string path = files.file("label" + std::to_string(count++) + ".cub");
    OrvaTest::writeCameraCube(path, c);
    return Pvl(path);
  }

  //! A working directory holding a camera plug-in table.
  class CameraFactoryTest : public ::testing::Test {
    protected:
      void useTable(std::string const &text) { OrvaTest::writeFile(dir.file("Camera.plugin"), text); }

      // The order of these two matters: cwd is initialized from dir, and it is destroyed before
      // dir.
      OrvaTest::TempDir dir;
      OrvaTest::WorkingDirectory cwd{dir.path()};
  };

  std::string const initialize = "**CAMERA ERROR** Unable to initialize camera model from group "
                                 "[Instrument]";
  std::string const locate = "**CAMERA ERROR** Unable to locate latest camera model version "
                             "number from group [Instrument]";
}

TEST_F(CameraFactoryTest, CreatesThroughThePluginAndAddsTheCameraVersion) {
  useTable(table("1"));
  // The label has no camera version, so the "1" checked below was added to it by Create.
  Pvl lab = label();
  std::unique_ptr<Camera> camera(CameraFactory::Create(lab));
  EXPECT_NE(nullptr, camera.get());
  PvlGroup &kernels = lab.FindGroup("Kernels", Pvl::Traverse);
  ASSERT_TRUE(kernels.HasKeyword("CameraVersion"));
  EXPECT_EQ("1", std::string(kernels.FindKeyword("CameraVersion")[0]));
  EXPECT_EQ(1, CameraFactory::CameraVersion(lab));
}

TEST_F(CameraFactoryTest, OutOfDateLabelNeverLoadsTheLibrary) {
  // The library does not exist: reaching it would give the unsupported-model error.
  useTable(table("2", "libnosuchcamera.so"));
  // Version 1 in the label against 2 in the table makes Create stop at the comparison.
  Pvl lab = label("1");
  EXPECT_EQ(initialize + "\n**SYSTEM ERROR** The camera model used to create a camera for this "
            "cube is out of date, please re-run kernattach on the file or process with an old "
            "Orva version that has the correct camera model.",
            OrvaTest::errorsOf([&] { CameraFactory::Create(lab); }));
}

TEST_F(CameraFactoryTest, VersionErrors) {
  // "2.0" is no integer, so reading the table's version fails before it can be compared with the
  // label's 2. The three messages come from Create, CameraVersion and the conversion, in that
  // order.
  useTable(table("2.0"));
  Pvl lab = label("2");
  EXPECT_EQ(initialize + "\n" + locate + "\n**PARSE ERROR** Cannot convert (2.0) to an integer",
            OrvaTest::errorsOf([&] { CameraFactory::Create(lab); }));

  useTable(table(""));
  // The table is read once per process; a new process would see the new table.
  EXPECT_NE(std::string::npos, OrvaTest::errorsOf([&] { CameraFactory::CameraVersion(lab); })
                                   .find("Cannot convert (2.0)"));
}

TEST_F(CameraFactoryTest, GroupWithoutVersion) {
  useTable(table(""));
  Pvl lab = label();
  // CameraVersion is called directly here, so the chain starts with its own message and lacks the
  // one Create adds.
  EXPECT_EQ(locate + "\n**CAMERA ERROR** Camera model identified by [TESTCRAFT/WIDECAM] does not "
            "have a version number",
            OrvaTest::errorsOf([&] { CameraFactory::CameraVersion(lab); }));
}

TEST_F(CameraFactoryTest, NoTableAtAll) {
  Pvl lab = label();
  // With the variable pointing at the test's own empty directory, neither place of the table holds
  // a file.
  setenv("ZEZUZODU", dir.path().c_str(), 1);
  std::string errors = OrvaTest::errorsOf([&] { CameraFactory::Create(lab); });
  // The unsupported-model message is a CAMERA ERROR because CameraVersion is the first to look up
  // the group; the same text from Create would be a SYSTEM ERROR.
  EXPECT_EQ(initialize + "\n" + locate + "\n**CAMERA ERROR** Unsupported camera model, unable to "
            "find plugin for SpacecraftName [TEST CRAFT] with InstrumentId [WIDE CAM]\n"
            "**PVL ERROR** Unable to find group [TESTCRAFT/WIDECAM]", errors);
  // Each later call tries the table files again.
  setenv("ZEZUZODU", OrvaTest::testTree().c_str(), 1);
  useTable(table("1"));
  std::unique_ptr<Camera> camera(CameraFactory::Create(lab));
  EXPECT_NE(nullptr, camera.get());
}

TEST_F(CameraFactoryTest, MissingLibraryOrRoutine) {
  // The versions agree, label default 1 and table 1, so Create gets as far as resolving the
  // routine.
  useTable(table("1", "libtestcamera.so", "NoSuchRoutine"));
  Pvl lab = label();
  std::string errors = OrvaTest::errorsOf([&] { CameraFactory::Create(lab); });
  // Only the start of the chain is compared, which leaves room for further text after the routine
  // name.
  EXPECT_EQ(0u, errors.find(initialize + "\n**SYSTEM ERROR** Unsupported camera model, unable "
                            "to find plugin for SpacecraftName [TEST CRAFT] with InstrumentId "
                            "[WIDE CAM]\n**SYSTEM ERROR** Unable to find plugin [NoSuchRoutine]"))
      << errors;
}

TEST_F(CameraFactoryTest, LabelWithoutInstrumentOrKernels) {
  useTable(table("1"));
  // An empty label already fails at the search for the Instrument group.
  Pvl empty;
  std::string errors = OrvaTest::errorsOf([&] { CameraFactory::Create(empty); });
  EXPECT_EQ(0u, errors.find(initialize + "\n**PVL ERROR**")) << errors;

  // Here the key can be formed, and the failure comes from the Kernels lookup that precedes the
  // version check.
  Pvl noKernels = label();
  noKernels.FindObject("OrvaCube").DeleteGroup("Kernels");
  errors = OrvaTest::errorsOf([&] { CameraFactory::Create(noKernels); });
  EXPECT_EQ(0u, errors.find(initialize + "\n**PVL ERROR**")) << errors;
  EXPECT_NE(std::string::npos, errors.find("Kernels")) << errors;
}

TEST_F(CameraFactoryTest, WorkingDirectoryTableWinsOverTheInstalledOne) {
  OrvaTest::TempDir tree;
  ::mkdir((tree.path() + "/lib").c_str(), 0755);
  // The versions 3 and 7 tell which of the two tables was read.
  OrvaTest::writeFile(tree.path() + "/lib/Camera.plugin", table("3"));
  Pvl lab = label();
  setenv("ZEZUZODU", tree.path().c_str(), 1);
  useTable(table("7"));
  EXPECT_EQ(7, CameraFactory::CameraVersion(lab));
}

TEST_F(CameraFactoryTest, CubeKeepsItsCameraForItsOwnFileOnly) {
  useTable(table("1"));
  auto makeCube = [&](std::string const &name, bool withKernels) {
    Pvl lab = label("1");
    OrvaTest::CameraCube c;
    c.edit = [&lab, withKernels](Pvl &out) {
      // Copying the Instrument group gives the cube the spacecraft and instrument of the test
      // table. The Kernels group is not copied: the cube keeps the one the fixture writes, or has
      // none.
      out.FindGroup("Instrument", Pvl::Traverse) = lab.FindGroup("Instrument", Pvl::Traverse);
      if (!withKernels) out.FindObject("OrvaCube").DeleteGroup("Kernels");
    };
    OrvaTest::writeCameraCube(dir.file(name), c);
  };
  makeCube("a.cub", true);
  makeCube("b.cub", false);

  Cube cube;
  // A cube that was never opened gives null and no error.
  EXPECT_EQ(nullptr, cube.getCamera());
  cube.open(dir.file("a.cub"));
  Camera *first = cube.getCamera();
  ASSERT_NE(nullptr, first);
  // Comparing pointers shows that the camera is kept and not built again, also across the reopen
  // below.
  EXPECT_EQ(first, cube.getCamera());
  cube.reopen("r");
  EXPECT_EQ(first, cube.getCamera());
  cube.close();
  EXPECT_EQ(first, cube.getCamera()) << "a closed cube gives the camera made before";

  // The other file's label has no Kernels group: its camera cannot be made, and
  // the first file's camera is not handed out instead.
  cube.open(dir.file("b.cub"));
  // A camera left over from a.cub would be returned without an error, so the message proves that a
  // new one was attempted.
  std::string errors = OrvaTest::errorsOf([&] { cube.getCamera(); });
  EXPECT_EQ(0u, errors.find(initialize)) << errors;
}
