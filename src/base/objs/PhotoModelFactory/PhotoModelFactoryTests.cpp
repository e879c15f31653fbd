/*
 * Checks that the factory picks the model the description names, that parameters reach the created
 * object, that a table in the working directory replaces the installed one, and which error each
 * kind of failed lookup gives.
 */
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "iException.h"
#include "OrvaTestSupport.h"
#include "PhotoModel.h"
#include "PhotoModelFactory.h"
#include "PhotometryTestSupport.h"
#include "Pvl.h"

using namespace Orva;

namespace {
  Pvl photometric(std::string const &keywords) {
    return OrvaTest::photometricDescription({{"PhotometricModel", keywords}});
  }
}

TEST(PhotoModelFactory, CreatesTheNamedModelFromTheInstalledTable) {
  struct Case { std::string keywords; std::string name; double value; };
  // Lambert at incidence 60 gives cos 60 = 0.5. The name cosinelaw finds the table's CosineLaw,
  // yet the model keeps the spelling of the description.
  for (Case const &c : {Case{"Name = Lambert", "Lambert", 0.5},
                        Case{"PhtName = Constant\nName = Lambert\nValue = 0.8", "Constant", 0.8},
                        Case{"Name = cosinelaw", "cosinelaw", 0.5}}) {
    Pvl pvl = photometric(c.keywords);
    std::unique_ptr<PhotoModel> model(PhotoModelFactory::Create(pvl));
    EXPECT_EQ(c.name, model->AlgorithmName());
    EXPECT_NEAR(c.value, model->CalcSurfAlbedo(0.0, 60.0, 0.0), 1e-15) << c.keywords;
  }
}

TEST(PhotoModelFactory, ModelParametersReachTheBase) {
  Pvl pvl = photometric("Name = LunarLambert\nL = 0.25");
  std::unique_ptr<PhotoModel> model(PhotoModelFactory::Create(pvl));
  EXPECT_EQ(0.25, model->PhotoL());
}

TEST(PhotoModelFactory, WorkingDirectoryTableHidesTheInstalledOne) {
  // The directory is declared before the object that enters it, so it is destroyed after that
  // object.
  OrvaTest::TempDir dir;
  OrvaTest::WorkingDirectory cwd(dir.path());
  OrvaTest::writeFile(dir.file("PhotoModel.plugin"),
                      "Group = Lambert\n  Library = libtestphotometry.so\n"
                      "  Routine = ConstantPlugin\nEnd_Group\nEnd\n");
  Pvl lambert = photometric("Name = Lambert");
  std::unique_ptr<PhotoModel> model(PhotoModelFactory::Create(lambert));
  // The installed Lambert would give 0.5 at this incidence; 1 shows that the routine named in the
  // local table was called.
  EXPECT_EQ(1.0, model->CalcSurfAlbedo(0.0, 60.0, 0.0));

  // The installed table has CosineLaw, the working directory's does not.
  Pvl cosine = photometric("Name = CosineLaw");
  OrvaTest::expectError([&] { PhotoModelFactory::Create(cosine); }, iException::PvlError,
                        "Unable to find group [CosineLaw]");
}

TEST(PhotoModelFactory, Errors) {
  // The chain has a single entry under the factory's own name, because Create looks the name up
  // before any model is constructed.
  Pvl noName = photometric("L = 1");
  EXPECT_EQ((std::vector<OrvaTest::ErrorEntry>{{"USER ERROR", "Keyword [Name] or keyword "
            "[PhtName] must exist in [Group = Algorithm]", "PhotoModelFactory"}}),
            OrvaTest::errorChain([&] { PhotoModelFactory::Create(noName); }));

  // Here the table has an entry for the name but the library lacks its routine, which is a system
  // error; a name without an entry, as below, is a Pvl error.
  Pvl unbuilt = photometric("Name = Unbuilt");
  OrvaTest::expectError([&] { PhotoModelFactory::Create(unbuilt); }, iException::SystemError,
                        "Unable to find plugin [UnbuiltPlugin] in shared library [" +
                        OrvaTest::testTree() + "/lib/libtestphotometry.so]");

  Pvl none = photometric("Name = NoSuchModel");
  OrvaTest::expectError([&] { PhotoModelFactory::Create(none); }, iException::PvlError,
                        "Unable to find group [NoSuchModel]");
}
