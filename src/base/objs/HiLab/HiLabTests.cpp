// The instrument group comes from test/fixtures/mission/hirise.lbl, written by
// src/base/objs/MocLabels/MocFixtures.py.
#include <string>

#include <gtest/gtest.h>

#include "Cube.h"
#include "HiLab.h"
#include "iException.h"
#include "OrvaTestSupport.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"

using namespace Orva;

namespace {
  // The group is returned by value, so each test can edit its own copy without affecting another
  // test.
  PvlGroup instrument() {
    Pvl lab(OrvaTest::sourceDir() + "/test/fixtures/mission/hirise.lbl");
    return lab.FindGroup("Instrument", Pvl::Traverse);
  }

  //! Runs f on a small cube whose label holds the group (none when the name is empty).
  void withCube(PvlGroup const *group, std::function<void(Cube &)> const &f) {
    // Declared before the cube, so the directory object outlives it, even when f throws.
    OrvaTest::TempDir dir;
    Cube cube;
    cube.setDimensions(2, 2, 1);
    cube.create(dir.file("hi.cub"));
    // A null group leaves the label without an Instrument group, which the last check of the
    // Errors test relies on.
    if (group) cube.putGroup(*group);
    f(cube);
    cube.close();
  }
}

TEST(HiLab, ReadsTheLabel) {
  PvlGroup inst = instrument();
  withCube(&inst, [](Cube &cube) {
    HiLab lab(&cube);
    EXPECT_EQ(4, lab.getCpmmNumber());
    EXPECT_EQ(1, lab.getChannelNumber());
    EXPECT_EQ(2, lab.getSumming());
    EXPECT_EQ(64, lab.getTdi());
    // Follows from the CPMM number 4 above: entry 4 of the table is 12, not 4.
    EXPECT_EQ(12, lab.getCcd());
  });
}

TEST(HiLab, CcdOfEveryCpmm) {
  const int ccds[] = {0, 1, 2, 3, 12, 4, 10, 11, 5, 13, 6, 7, 8, 9};
  // Starts and ends one step outside the table, so that both bounds of the check in getCcd are
  // hit.
  for (int cpmm = -1; cpmm <= 14; cpmm++) {
    PvlGroup inst = instrument();
    inst.AddKeyword(PvlKeyword("CpmmNumber", std::to_string(cpmm)), PvlGroup::Replace);
    withCube(&inst, [&](Cube &cube) {
      HiLab lab(&cube);
      // The constructor takes -1 and 14 without complaint; the range matters only once getCcd is
      // called.
      EXPECT_EQ(cpmm, lab.getCpmmNumber());
      if (cpmm >= 0 && cpmm <= 13) {
        EXPECT_EQ(ccds[cpmm], lab.getCcd()) << cpmm;
      }
      else {
        OrvaTest::expectError([&] { lab.getCcd(); }, iException::UserError,
            "CpmmNumber [" + std::to_string(cpmm) + "] must be between 0 and 13");
      }
    });
  }
}

TEST(HiLab, Errors) {
  // A row either removes a keyword or gives it the value x, and the unused pointer is null. The
  // message need only be part of the error text.
  struct Case { const char *remove; const char *replace; iException::errType type; const char *message; };
  const Case cases[] = {
    {"Tdi", nullptr, iException::IoError, "Cannot find required Tdi keyword in label"},
    {"Summing", nullptr, iException::IoError, "Cannot find required Summing keyword in label"},
    {"CpmmNumber", nullptr, iException::PvlError, "CpmmNumber"},
    {"ChannelNumber", nullptr, iException::PvlError, "ChannelNumber"},
    {nullptr, "Tdi", iException::ParseError, "Cannot convert (x) to an integer"},
    {nullptr, "CpmmNumber", iException::ParseError, "Cannot convert (x) to an integer"},
  };
  for (const Case &c : cases) {
    PvlGroup inst = instrument();
    if (c.remove) {
      inst.DeleteKeyword(c.remove);
      // A missing CPMM number is found before the missing Summing and Tdi.
      if (std::string(c.remove) == "CpmmNumber") {
        // With all three gone, an error naming CpmmNumber shows that it is looked up before the
        // Summing and Tdi tests run.
        inst.DeleteKeyword("Summing");
        inst.DeleteKeyword("Tdi");
      }
    }
    if (c.replace) inst.AddKeyword(PvlKeyword(c.replace, "x"), PvlGroup::Replace);
    withCube(&inst, [&](Cube &cube) {
      std::string errors = OrvaTest::errorsOf([&] { HiLab lab(&cube); });
      EXPECT_NE(std::string::npos, errors.find(c.message)) << errors;
      // The PvlError rows are held to the keyword name in the text only; the others must match in
      // type as well.
      if (c.type != iException::PvlError) {
        OrvaTest::expectError([&] { HiLab lab(&cube); }, c.type, c.message);
      }
    });
  }

  withCube(nullptr, [](Cube &cube) {
    EXPECT_NE(std::string::npos, OrvaTest::errorsOf([&] { HiLab lab(&cube); }).find("Instrument"));
  });
}
