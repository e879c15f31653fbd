/*
 * Checks how a list of cubes is grouped by observation, looked up, and regrouped after removals.
 * The fixture writes four small labels whose observation numbers follow from the test tables, and
 * its helpers turn them into serial-number lists in memory or list files on disk. Groupings are
 * compared as a vector with one observation index for each list position. Throughout, the tests
 * keep two views apart: the grouping, which a removal rebuilds, and the underlying list, which
 * keeps its entries and positions.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "iException.h"
#include "ObservationNumberList.h"
#include "OrvaTestSupport.h"
#include "Preference.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
#include "SerialNumberList.h"

using Orva::iException;
using Orva::Preference;
using Orva::Pvl;
using Orva::PvlContainer;
using Orva::PvlGroup;
using Orva::PvlKeyword;
using Orva::PvlObject;
using Orva::SerialNumberList;

namespace {
  typedef std::vector<std::string> Texts;

  //! Points the data area at the test tables of SerialNumber.
  class SerialNumberData : public ::testing::Environment {
    public:
      void SetUp() override {
        std::string root = OrvaTest::sourceDir() + "/src/base/objs/SerialNumber/testdata";
        // This has to happen before a label is translated, because tables once read are kept for
        // the process; an environment is set up ahead of the tests.
        PvlGroup &dataDir = Preference::Preferences().FindGroup("DataDirectory");
        dataDir.AddKeyword(PvlKeyword("Base", root + "/base"), PvlContainer::Replace);
        dataDir.AddKeyword(PvlKeyword("Alpha", root + "/alpha"), PvlContainer::Replace);
      }
  };

  ::testing::Environment *const serialNumberData =
      ::testing::AddGlobalTestEnvironment(new SerialNumberData);

  /**
   * Four cubes in a temporary directory. With the test tables, instrument
   * CAM has the observation number ALPHA_ORBITER/CAM for every clock count,
   * and PLAIN the observation number ALPHA_ORBITER/PLAIN/<clock>:
   *   x1  CAM 1     observation X = ALPHA_ORBITER/CAM
   *   y   PLAIN 2   observation Y = ALPHA_ORBITER/PLAIN/2
   *   x2  CAM 3     observation X
   *   z   PLAIN 4   observation Z = ALPHA_ORBITER/PLAIN/4
   */
  class ObservationNumberList : public ::testing::Test {
    protected:
      // GoogleTest makes a new fixture object for each test, so the files are written anew every
      // time.
      void SetUp() override {
        x1 = write("x1.cub", "CAM", "1");
        y = write("y.cub", "PLAIN", "2");
        x2 = write("x2.cub", "CAM", "3");
        z = write("z.cub", "PLAIN", "4");
      }

      // Writes a cube label and returns its full path. Tests compare this path with the expanded
      // names that the list gives back, so a relative path would not do.
      std::string write(const std::string &name, const std::string &id,
                        const std::string &clock) {
        PvlGroup instrument("Instrument");
        instrument.AddKeyword(PvlKeyword("SpacecraftName", "ALPHA_ORBITER"));
        instrument.AddKeyword(PvlKeyword("InstrumentId", id));
        instrument.AddKeyword(PvlKeyword("SpacecraftClockCount", clock));
        // The CCD number ends the serial numbers of CAM, as in ALPHA_ORBITER/CAM/1/3, but is not
        // part of the observation number.
        instrument.AddKeyword(PvlKeyword("CcdId", "3"));
        // The cubes share one target, so they can stand together in a list read with the target
        // check.
        instrument.AddKeyword(PvlKeyword("TargetName", "Mars"));
        PvlObject cube("OrvaCube");
        cube.AddGroup(instrument);
        Pvl label;
        label.AddObject(cube);
        std::string file = m_dir.file(name);
        label.Write(file);
        return file;
      }

      // Writes a list file with one cube name per line and returns its path.
      std::string list(const std::string &name, const Texts &files) {
        std::string text;
        for (unsigned int i = 0; i < files.size(); i++) text += files[i] + "\n";
        std::string file = m_dir.file(name);
        OrvaTest::writeFile(file, text);
        return file;
      }

      // Positions follow the order of files: for {x1, y, x2} the cube x2 is at position 2. Callers
      // keep the result in a variable, because the constructor and Remove take a pointer.
      SerialNumberList serials(const Texts &files) {
        SerialNumberList snl;
        for (unsigned int i = 0; i < files.size(); i++) snl.Add(files[i]);
        return snl;
      }

      //! The observation index of each position, -1 where none is grouped.
      static std::vector<int> indices(Orva::ObservationNumberList &onl) {
        std::vector<int> result;
        for (int i = 0; i < onl.Size(); i++) {
          int index = -1;
          // A position outside the grouping throws; the error list is cleared so that the expected
          // failure does not show up in a later check of messages.
          try {
            index = onl.ObservationNumberMapIndex(i);
          }
          catch (iException &) {
            iException::Clear();
          }
          result.push_back(index);
        }
        return result;
      }

      const std::string X = "ALPHA_ORBITER/CAM";
      const std::string Y = "ALPHA_ORBITER/PLAIN/2";
      const std::string Z = "ALPHA_ORBITER/PLAIN/4";
      std::string x1, y, x2, z;

    private:
      OrvaTest::TempDir m_dir;
  };
}

TEST_F(ObservationNumberList, GroupsByFirstAppearance) {
  SerialNumberList snl = serials({x1, y, x2});
  // The fixture bears the name of the tested class, so the class itself is written with its
  // namespace.
  Orva::ObservationNumberList onl(&snl);

  EXPECT_EQ(onl.Size(), 3);
  EXPECT_EQ(onl.ObservationSize(), 2);
  // x1 opens observation 0 and y observation 1; x2 finds the number of x1 again and gets 0.
  EXPECT_EQ(indices(onl), (std::vector<int>{0, 1, 0}));
  EXPECT_EQ(onl.ObservationNumberMapIndex(2), 0);

  // The base part is a copy of the given list.
  EXPECT_EQ(onl.SerialNumber(1), "ALPHA_ORBITER/PLAIN/2");
  EXPECT_EQ(onl.FilenameIndex(x2), 2);
  snl.Delete("ALPHA_ORBITER/PLAIN/2");
  EXPECT_EQ(onl.Size(), 3);

  EXPECT_EQ(onl.ObservationNumber(0), X);
  EXPECT_EQ(onl.ObservationNumber(1), Y);
  EXPECT_EQ(onl.ObservationNumber(y), Y);
  // The expanded name leaves out the attribute +1, so the lookup still finds x2.
  EXPECT_EQ(onl.ObservationNumber(x2 + "+1"), X);
  EXPECT_TRUE(onl.HasObservationNumber(X));
  // Numbers are compared whole here, unlike the prefix match of PossibleSerial.
  EXPECT_FALSE(onl.HasObservationNumber("ALPHA_ORBITER"));
  EXPECT_EQ(onl.PossibleFilenames(X), (Texts{x1, x2}));
  EXPECT_EQ(onl.PossibleFilenames(Y), (Texts{y}));
}

TEST_F(ObservationNumberList, FromListFile) {
  Orva::ObservationNumberList onl(list("all.lis", {x1, y, x2, z}), true);
  EXPECT_EQ(onl.Size(), 4);
  EXPECT_EQ(onl.ObservationSize(), 3);
  EXPECT_EQ(indices(onl), (std::vector<int>{0, 1, 0, 2}));

  std::string missing = "no/such.lis";
  std::string errors = OrvaTest::errorsOf([&]() { Orva::ObservationNumberList bad(missing); });
  // Position 0 means that the error text opens with this message; the list is read by the base
  // class before any grouping starts.
  EXPECT_EQ(errors.find("**USER ERROR** Can't open or invalid file list [no/such.lis]"), 0u)
      << errors;
}

TEST_F(ObservationNumberList, EmptyListFails) {
  SerialNumberList empty;
  // The exception leaves the constructor, so no list object with an empty grouping comes into
  // being.
  OrvaTest::expectError([&]() { Orva::ObservationNumberList onl(&empty); }, iException::UserError,
                        "Serial number list is empty");
}

TEST_F(ObservationNumberList, RemoveLeavesCubesOutOfGrouping) {
  SerialNumberList snl = serials({x1, y, z});
  Orva::ObservationNumberList onl(&snl);
  EXPECT_EQ(indices(onl), (std::vector<int>{0, 1, 2}));

  SerialNumberList second = serials({y});
  onl.Remove(&second);
  EXPECT_EQ(onl.Size(), 3);
  EXPECT_EQ(onl.ObservationSize(), 2);
  // Regrouping renumbers: z moves from observation 2 to 1, while its list position stays 2.
  // Observation indices fetched before a Remove no longer hold after it.
  EXPECT_EQ(indices(onl), (std::vector<int>{0, -1, 1}));

  // The entries themselves are untouched.
  EXPECT_TRUE(onl.HasObservationNumber(Y));
  EXPECT_EQ(onl.ObservationNumber(1), Y);
  EXPECT_EQ(onl.PossibleFilenames(Y), (Texts{y}));
  EXPECT_EQ(onl.SerialNumberIndex("ALPHA_ORBITER/PLAIN/4"), 2);

  // A later Remove starts again from all entries.
  SerialNumberList first = serials({x1});
  onl.Remove(&first);
  EXPECT_EQ(onl.ObservationSize(), 2);
  // y was left out before and now returns as observation 0, with z as 1.
  EXPECT_EQ(indices(onl), (std::vector<int>{-1, 0, 1}));
}

TEST_F(ObservationNumberList, RemoveByListFile) {
  SerialNumberList snl = serials({x1, y, x2, z});
  Orva::ObservationNumberList onl(&snl);
  onl.Remove(list("drop.lis", {x1, z}));
  EXPECT_EQ(onl.ObservationSize(), 2);
  // Observation X survives through x2, but y now comes first, so Y takes 0 and X takes 1.
  EXPECT_EQ(indices(onl), (std::vector<int>{-1, 0, 1, -1}));

  std::string errors = OrvaTest::errorsOf([&]() { onl.Remove(std::string("no/such.lis")); });
  EXPECT_EQ(errors.find("**USER ERROR** Can't open or invalid file list [no/such.lis]"), 0u)
      << errors;
  // The list file is read completely before the old grouping is cleared, so a failed read leaves
  // the previous result in place.
  EXPECT_EQ(indices(onl), (std::vector<int>{-1, 0, 1, -1}));
}

TEST_F(ObservationNumberList, RemoveEmptyListChangesNothing) {
  SerialNumberList snl = serials({x1, y, x2});
  Orva::ObservationNumberList onl(&snl);
  SerialNumberList empty;
  OrvaTest::expectError([&]() { onl.Remove(&empty); }, iException::UserError,
                        "Removing serial number list is empty");
  // The size check likewise comes ahead of the clearing.
  EXPECT_EQ(onl.ObservationSize(), 2);
  EXPECT_EQ(indices(onl), (std::vector<int>{0, 1, 0}));
}

TEST_F(ObservationNumberList, AddAppendsAGroupedEntry) {
  SerialNumberList snl = serials({x1});
  Orva::ObservationNumberList onl(&snl);
  // Add checks nothing against the list: position 5 lies beyond the single cube, yet it can be
  // looked up afterwards. The number of observations stays 1, because it is set by the constructor
  // and Remove and not by Add.
  onl.Add(5, 7, "SEVEN");
  EXPECT_EQ(onl.ObservationNumberMapIndex(5), 7);
  EXPECT_EQ(onl.ObservationSize(), 1);
}

TEST_F(ObservationNumberList, LookupErrors) {
  SerialNumberList snl = serials({x1, y});
  Orva::ObservationNumberList onl(&snl);
  // A path beside x1 that is not in the list. It is already absolute, so expansion should leave it
  // as it is and the message can be predicted.
  std::string expanded = x1.substr(0, x1.rfind('/')) + "/other.cub";

  struct Case { std::function<void()> f; std::string message; };
  // With two cubes, -1 and 2 are the positions just outside the list.
  std::vector<Case> cases = {
    {[&]() { onl.ObservationNumberMapIndex(-1); }, "Serial Number Index [-1] is invalid"},
    {[&]() { onl.ObservationNumberMapIndex(2); }, "Serial Number Index [2] is invalid"},
    {[&]() { onl.ObservationNumber(-1); }, "Index [-1] is invalid"},
    {[&]() { onl.ObservationNumber(2); }, "Index [2] is invalid"},
    {[&]() { onl.ObservationNumber(expanded); },
     "Requested filename [" + expanded + "]does not exist in the list"},
    {[&]() { onl.PossibleFilenames(Z); },
     "Requested observation number [" + Z + "] does not exist in the list"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.message);
    // Failed lookups count as programmer errors, whereas the empty lists above are user errors.
    OrvaTest::expectError(c.f, iException::ProgrammerError, c.message);
  }
}
