/*
 * Tests how the normalization factory, and beside it the atmospheric one, gets from a description
 * to a model: name from the description, routine from the plug-in table, object from the routine.
 * The tests use test plug-ins whose log and fixed arithmetic show which routine ran and with which
 * models. The error cases stop that path at its successive steps.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AtmosModel.h"
#include "AtmosModelFactory.h"
#include "iException.h"
#include "NormModel.h"
#include "NormModelFactory.h"
#include "OrvaTestSupport.h"
#include "PhotoModel.h"
#include "PhotoModelFactory.h"
#include "PhotometryTestSupport.h"
#include "Pvl.h"

using namespace Orva;

TEST(NormModelFactory, BothFormsReachTheSameRoutine) {
  OrvaTest::PhotometryPluginLog log;
  // Both AtmName and NormName stand beside a Name = X, and the results below show that the
  // specific keyword decides.
  Pvl pvl = OrvaTest::photometricDescription({{"PhotometricModel", "Name = Lambert"},
                                              {"AtmosphericModel", "AtmName = Fixed\nName = X"},
                                              {"NormalizationModel", "NormName = Echo\nName = X"}});
  std::unique_ptr<PhotoModel> photo(PhotoModelFactory::Create(pvl));
  std::unique_ptr<AtmosModel> atmos(AtmosModelFactory::Create(pvl, *photo));
  // The models refer to photo and atmos without owning them, so they are declared later and
  // destroyed first.
  std::unique_ptr<NormModel> plain(NormModelFactory::Create(pvl, *photo));
  std::unique_ptr<NormModel> withAtmos(NormModelFactory::Create(pvl, *photo, *atmos));
  // The last two entries come from the one Echo routine, called first with a null and then with a
  // real atmospheric model.
  EXPECT_EQ("photo+Lambert;atmos+;norm+;norm+atmos;", log.take());

  // The six-input form adds the fifth atmospheric result only with the atmospheric model.
  double a = 0, m = 0, b = 0;
  plain->CalcNrmAlbedo(30.0, 20.0, 10.0, 5.0, 4.0, 1.0, a, m, b);
  EXPECT_EQ((std::vector<double>{10.0, 5.0, 3.0}), (std::vector<double>{a, m, b}));
  withAtmos->CalcNrmAlbedo(30.0, 20.0, 10.0, 5.0, 4.0, 1.0, a, m, b);
  // Only the third result differs from the plain model's: 4.25 - 3.0 = 1.25 is the atmospheric
  // part.
  EXPECT_EQ((std::vector<double>{10.0, 5.0, 4.25}), (std::vector<double>{a, m, b}));
}

TEST(NormModelFactory, Errors) {
  Pvl pvl = OrvaTest::photometricDescription({{"PhotometricModel", "Name = Lambert"},
                                              {"AtmosphericModel", "Nulneg = NO"},
                                              {"NormalizationModel", "Wavelength = 1"}});
  std::unique_ptr<PhotoModel> photo(PhotoModelFactory::Create(pvl));
  // The algorithm group exists but holds neither keyword, so the name lookup fails before a
  // plug-in table is consulted.
  EXPECT_EQ((std::vector<OrvaTest::ErrorEntry>{{"USER ERROR", "Keyword [Name] or keyword "
            "[NormName] must exist in [Group = Algorithm]", "NormModelFactory"}}),
            OrvaTest::errorChain([&] { NormModelFactory::Create(pvl, *photo); }));
  EXPECT_EQ((std::vector<OrvaTest::ErrorEntry>{{"USER ERROR", "Keyword [Name] or keyword "
            "[AtmName] must exist in [Group = Algorithm]", "AtmosModelFactory"}}),
            OrvaTest::errorChain([&] { AtmosModelFactory::Create(pvl, *photo); }));

  // The names are swapped between the two kinds of model. Each factory looks only in its own
  // table, so both lookups fail.
  Pvl other = OrvaTest::photometricDescription({{"PhotometricModel", "Name = Lambert"},
                                                {"AtmosphericModel", "Name = Echo"},
                                                {"NormalizationModel", "Name = Fixed"}});
  OrvaTest::expectError([&] { NormModelFactory::Create(other, *photo); }, iException::PvlError,
                        "Unable to find group [Fixed]");
  OrvaTest::expectError([&] { AtmosModelFactory::Create(other, *photo); }, iException::PvlError,
                        "Unable to find group [Echo]");

  // Here the whole object is missing, which is reported as a PvlError and not as a missing
  // keyword.
  Pvl noObject = OrvaTest::photometricDescription({{"PhotometricModel", "Name = Lambert"}});
  OrvaTest::expectError([&] { NormModelFactory::Create(noObject, *photo); },
                        iException::PvlError, "Unable to find object [NormalizationModel]");
}

// A table in the working directory replaces the installed one instead of adding to it, so Echo,
// found by the first test, is unknown at the end of this one.
TEST(NormModelFactory, WorkingDirectoryTables) {
  OrvaTest::TempDir dir;
  OrvaTest::WorkingDirectory cwd(dir.path());
  // The group name is the model's name and need not resemble the routine's: Mirror leads to
  // EchoPlugin.
  OrvaTest::writeFile(dir.file("NormModel.plugin"),
                      "Group = Mirror\n  Library = libtestphotometry.so\n"
                      "  Routine = EchoPlugin\nEnd_Group\nEnd\n");
  OrvaTest::writeFile(dir.file("AtmosModel.plugin"),
                      "Group = Haze\n  Library = libtestphotometry.so\n"
                      "  Routine = NoSuchRoutine\nEnd_Group\nEnd\n");
  Pvl pvl = OrvaTest::photometricDescription({{"PhotometricModel", "Name = Lambert"},
                                              {"AtmosphericModel", "Name = Haze"},
                                              {"NormalizationModel", "Name = Mirror"}});
  std::unique_ptr<PhotoModel> photo(PhotoModelFactory::Create(pvl));
  std::unique_ptr<NormModel> norm(NormModelFactory::Create(pvl, *photo));
  EXPECT_NE(nullptr, norm.get());
  // The table entry is found and the failure comes a step later, when the routine is looked up in
  // the library, hence SystemError.
  OrvaTest::expectError([&] { AtmosModelFactory::Create(pvl, *photo); }, iException::SystemError,
                        "Unable to find plugin [NoSuchRoutine] in shared library [" +
                        OrvaTest::testTree() + "/lib/libtestphotometry.so]");

  Pvl echo = OrvaTest::photometricDescription({{"PhotometricModel", "Name = Lambert"},
                                               {"NormalizationModel", "Name = Echo"}});
  OrvaTest::expectError([&] { NormModelFactory::Create(echo, *photo); }, iException::PvlError,
                        "Unable to find group [Echo]");
}
