/*
 * Checks loading a table field from a cube into an array of doubles, against a real cube file that
 * a fixture writes into a temporary directory for each test that needs one. The fixture's records
 * mix ordinary numbers with special-pixel codes, so one table serves the mapping, copying, error
 * and sharing tests. Loads go either through a file name or through a cube the test has already
 * opened, and the expected values follow from the record numbers set in the fixture.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Blobber.h"
#include "Cube.h"
#include "iException.h"
#include "OrvaTestSupport.h"
#include "SpecialPixel.h"
#include "Table.h"
#include "TableField.h"
#include "TableRecord.h"

using namespace Orva;
using OrvaTest::errorsOf;
using OrvaTest::expectError;

namespace {
  /**
   * A small cube holding the table "Ancillary" of 5 records with the fields
   * Codes (Integer 3), Values (Double 2), Gain (Real 1) and Label (Text 4).
   */
  struct AncillaryCube {
    AncillaryCube() : file(dir.file("anc.cub")) {
      TableRecord rec;
      // Spelled in capitals here, yet reached as "Codes" below and as "codes" in a test, so field
      // lookup has to ignore case.
      TableField codes("CODES", TableField::Integer, 3);
      TableField values("Values", TableField::Double, 2);
      TableField gain("Gain", TableField::Real, 1);
      TableField label("Label", TableField::Text, 4);
      rec += codes;
      rec += values;
      rec += gain;
      rec += label;
      Table table("Ancillary", rec);
      // Only records 0 and 1 keep these values, since records 2 to 4 are replaced below; record 1
      // holds 1, 10, -1 and 1.5, -1.25.
      for (int i = 0; i < 5; i++) {
        rec["Codes"] = std::vector<int>({i, 10 * i, -i});
        rec["Values"] = std::vector<double>({i + 0.5, -i - 0.25});
        table += rec;
      }
      // The special-pixel codes and the values just above them, in the last record.
      rec["Codes"] = std::vector<int>({-32768, -32764, 0});
      // The same number as the Null code, but in a Double field, where it must come back as plain
      // -32768.0.
      rec["Values"] = std::vector<double>({Null, -32768.0});
      table.Update(rec, 4);
      rec["Codes"] = std::vector<int>({-32767, -32766, -32765});
      rec["Values"] = std::vector<double>({3.5, -3.25});
      table.Update(rec, 3);
      rec["Codes"] = std::vector<int>({-32763, -32753, 17});
      rec["Values"] = std::vector<double>({2.5, -2.25});
      table.Update(rec, 2);

      // Here rec supplies only the field layout; no record is added, so a load stops at the record
      // count check.
      Table empty("Empty", rec);

      Cube cube;
      cube.setDimensions(2, 2, 1);
      cube.create(file);
      cube.write(table);
      cube.write(empty);
      cube.close();
    }

    // Must stay declared before file, because members are initialised in declaration order and
    // file is built from dir.
    OrvaTest::TempDir dir;
    std::string file;
  };
}

TEST(Blobber, IntegerFieldMapsSpecialPixelCodes) {
  AncillaryCube anc;
  Blobber b("Ancillary", "codes", "Codes");
  b.load(anc.file);
  EXPECT_EQ("Ancillary", b.getBlobName());
  EXPECT_EQ("codes", b.getFieldName());
  EXPECT_EQ("Codes", b.getName());
  ASSERT_EQ(5, b.Lines());
  ASSERT_EQ(3, b.Samples());
  EXPECT_EQ(15, b.size());
  // Rows 0 and 1 are the ones the fixture leaves as its loop wrote them.
  for (int i = 0; i < 2; i++) {
    EXPECT_EQ(double(i), b[i][0]);
    EXPECT_EQ(double(10 * i), b[i][1]);
    EXPECT_EQ(double(-i), b[i][2]);
  }
  // Codes below the valid minimum that are no special code stay numbers.
  EXPECT_EQ(-32763.0, b[2][0]);
  EXPECT_EQ(-32753.0, b[2][1]);
  EXPECT_EQ(17.0, b[2][2]);
  EXPECT_TRUE(IsLrsPixel(b[3][0]));
  EXPECT_TRUE(IsLisPixel(b[3][1]));
  EXPECT_TRUE(IsHisPixel(b[3][2]));
  EXPECT_TRUE(IsNullPixel(b[4][0]));
  EXPECT_TRUE(IsHrsPixel(b[4][1]));
  EXPECT_EQ(0.0, b[4][2]);
}

TEST(Blobber, DoubleFieldIsCopiedUnchanged) {
  AncillaryCube anc;
  Cube cube;
  cube.open(anc.file, "r");
  // The table is stored as "Ancillary" and the field as "Values", so this load also relies on
  // names matching in any case.
  Blobber b(cube, "ancillary", "VALUES");
  EXPECT_EQ("Blob", b.getName());
  ASSERT_EQ(5, b.Lines());
  ASSERT_EQ(2, b.Samples());
  EXPECT_EQ(0.5, b[0][0]);
  EXPECT_EQ(-0.25, b[0][1]);
  EXPECT_EQ(3.5, b[3][0]);
  EXPECT_EQ(-3.25, b[3][1]);
  EXPECT_TRUE(IsNullPixel(b[4][0]));
  // A double field's values are not remapped.
  EXPECT_EQ(-32768.0, b[4][1]);
}

TEST(Blobber, Errors) {
  AncillaryCube anc;
  Cube cube;
  cube.open(anc.file, "r");
  Blobber b("Ancillary", "Values");
  b.load(cube);
  ASSERT_EQ(5, b.Lines());

  struct Case {
    std::string table;
    std::string field;
    std::string message;
  };
  std::vector<Case> cases = {
    {"Ancillary", "Gain", "Field type for Gain is not double or integer"},
    {"Ancillary", "Label", "Field type for Label is not double or integer"},
    {"Ancillary", "Missing", "Field [Missing] does not exist in record"},
    {"Empty", "Values", "Table [Empty] has no records to load field [Values] from"},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.message);
    // A new object for each case, so zero lines afterwards shows that the load threw before
    // filling the array.
    Blobber named(c.table, c.field);
    expectError([&] { named.load(cube); }, iException::ProgrammerError, c.message);
    EXPECT_EQ(0, named.Lines());
  }

  // A cube without the table: the blob's read error passes through.
  Blobber none("Nothing", "Values");
  std::string errors = errorsOf([&] { none.load(cube); });
  EXPECT_NE(std::string::npos, errors.find("Unable to find Table [Nothing]")) << errors;
}

TEST(Blobber, FailedLoadKeepsTheArray) {
  AncillaryCube anc;
  Blobber b("Ancillary", "Codes");
  b.load(anc.file);
  ASSERT_EQ(5, b.Lines());

  // A cube without the table, and a file that is not there.
  std::string bare = anc.dir.file("bare.cub");
  {
    Cube cube;
    cube.setDimensions(1, 1, 1);
    cube.create(bare);
    cube.close();
  }
  // The first load opens its cube and fails on reading the table, the second fails on opening;
  // both come before the array is assigned.
  EXPECT_NE("", errorsOf([&] { b.load(bare); }));
  EXPECT_NE("", errorsOf([&] { b.load(anc.dir.file("absent.cub")); }));
  ASSERT_EQ(5, b.Lines());
  ASSERT_EQ(3, b.Samples());
  EXPECT_EQ(10.0, b[1][1]);
}

TEST(Blobber, CopiesShareAndDeepCopiesDoNot) {
  AncillaryCube anc;
  Blobber b("Ancillary", "Values", "V");
  b.load(anc.file);

  Blobber shared(b);
  Blobber deep = b.deepcopy();
  EXPECT_EQ("V", deep.getName());
  EXPECT_EQ("Ancillary", deep.getBlobName());
  EXPECT_EQ("Values", deep.getFieldName());

  // The copy constructor shares the array's elements, so this write shows through b, while deep
  // keeps 1 + 0.5 = 1.5.
  shared[1][0] = 100.0;
  EXPECT_EQ(100.0, b[1][0]);
  deep[2][0] = -100.0;
  EXPECT_EQ(2.5, b[2][0]);
  EXPECT_EQ(1.5, deep[1][0]);
}

TEST(Blobber, Defaults) {
  Blobber b;
  EXPECT_EQ("_undefined_", b.getBlobName());
  EXPECT_EQ("_undefined_", b.getFieldName());
  EXPECT_EQ("Blob", b.getName());
  EXPECT_EQ(0, b.Lines());
  EXPECT_EQ(2.0, b.int2ToDouble(2));
  // One above the last code tried in the fixture, -32753, and likewise returned as a number.
  EXPECT_EQ(-32752.0, b.int2ToDouble(-32752));
  EXPECT_TRUE(IsNullPixel(b.int2ToDouble(-32768)));
}
