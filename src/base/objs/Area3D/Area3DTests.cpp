/*
 * Exercises the box type through its public interface: construction, edits, moves, overlap,
 * equality and copying, with every length in meters. Small helpers build displacements, distances
 * and boxes, and one checker compares all six coordinates after a step. The fixture tests start
 * from a box of 10 by 20 by 30 at the origin, while the plain tests build their own. Rejections
 * are checked by exact error type and message text, and several tests chain edits, so each
 * expected box depends on the steps before it.
 */
#include <gtest/gtest.h>

#include <string>

#include "Area3D.h"
#include "Displacement.h"
#include "Distance.h"
#include "iException.h"
#include "OrvaTestSupport.h"

using namespace Orva;

namespace {
  Displacement m(double meters) {
    return Displacement(meters, Displacement::Meters);
  }

  Distance len(double meters) {
    return Distance(meters, Distance::Meters);
  }

  // Takes the start corner first, then the end corner. Construction runs the inversion check, so a
  // call with a start beyond its end throws, which the rejection tests rely on.
  Area3D box(double sx, double sy, double sz, double ex, double ey, double ez) {
    return Area3D(m(sx), m(sy), m(sz), m(ex), m(ey), m(ez));
  }

  //! Expects the box to hold exactly these six coordinates.
  void expectBox(Area3D const &a, double sx, double sy, double sz, double ex, double ey,
                 double ez) {
    // The comparisons below are exact, which holds because the tests use whole numbers and halves
    // that a double stores without rounding.
    EXPECT_TRUE(a.isValid());
    EXPECT_EQ(sx, a.getStartX().GetMeters());
    EXPECT_EQ(sy, a.getStartY().GetMeters());
    EXPECT_EQ(sz, a.getStartZ().GetMeters());
    EXPECT_EQ(ex, a.getEndX().GetMeters());
    EXPECT_EQ(ey, a.getEndY().GetMeters());
    EXPECT_EQ(ez, a.getEndZ().GetMeters());
  }

  // Rebuilds the message that setArea composes. The numbers come in as text because they must
  // match the printed form, such as "20.0" rather than "20".
  std::string inverted(char const *axis, char const *start, char const *end) {
    return std::string("Cannot have a 3D area with inverted ") + axis + " coordinates of [" +
           start + " meters] to [" + end + " meters]";
  }
}

class Area3DTest : public ::testing::Test {
  protected:
    // GoogleTest builds a new fixture for each test, so edits to this box never carry over into
    // another test.
    Area3D area = box(0, 0, 0, 10, 20, 30);
};

TEST_F(Area3DTest, SizesAndCorners) {
  expectBox(area, 0, 0, 0, 10, 20, 30);
  EXPECT_EQ(10.0, area.getWidth().GetMeters());
  EXPECT_EQ(20.0, area.getHeight().GetMeters());
  EXPECT_EQ(30.0, area.getDepth().GetMeters());

  // Each end is start plus size: -5 + 10 = 5, 1 + 0 = 1 and 2 + 3 = 5. The zero height is accepted
  // because only a start beyond its end is rejected.
  Area3D sized(m(-5), m(1), m(2), len(10), len(0), len(3));
  expectBox(sized, -5, 1, 2, 5, 1, 5);
}

TEST(Area3D, EmptyAndPartialBoxes) {
  Area3D empty;
  EXPECT_FALSE(empty.isValid());
  EXPECT_FALSE(empty.getStartX().Valid());
  EXPECT_FALSE(empty.getWidth().Valid());

  Area3D partial(m(0), m(0), m(0), Displacement(), m(5), m(5));
  EXPECT_FALSE(partial.isValid());
  EXPECT_FALSE(partial.getWidth().Valid());
  EXPECT_FALSE(partial.getEndX().Valid());
  EXPECT_EQ(5.0, partial.getHeight().GetMeters());

  // An invalid depth leaves just the Z end unset; the X and Y ends are still computed.
  Area3D noDepth(m(0), m(0), m(0), len(1), len(1), Distance());
  EXPECT_FALSE(noDepth.getEndZ().Valid());
  EXPECT_EQ(1.0, noDepth.getEndX().GetMeters());
}

TEST_F(Area3DTest, Setters) {
  area.setStartX(m(4));
  expectBox(area, 4, 0, 0, 10, 20, 30);
  area.setEndY(m(25));
  expectBox(area, 4, 0, 0, 10, 25, 30);
  // The start is the fixed side, so the end becomes 4 + 3 = 7 whatever it was before.
  area.setWidth(len(3));
  expectBox(area, 4, 0, 0, 7, 25, 30);
  area.setHeight(len(1));
  expectBox(area, 4, 0, 0, 7, 1, 30);
  area.setDepth(len(0));
  expectBox(area, 4, 0, 0, 7, 1, 0);
  area.setXDimension(m(-2), len(2));
  expectBox(area, -2, 0, 0, 0, 1, 0);
  area.setYDimension(m(5), len(5));
  expectBox(area, -2, 5, 0, 0, 10, 0);
  area.setZDimension(m(-9), len(1));
  expectBox(area, -2, 5, -9, 0, 10, -8);
  // Every edit is checked on its own, so each intermediate box must also be in order: here 6
  // against an end of 10, then -8.5 against -8.
  area.setStartY(m(6));
  area.setStartZ(m(-8.5));
  area.setEndX(m(1));
  area.setEndZ(m(-8));
  expectBox(area, -2, 6, -8.5, 1, 10, -8);

  // An invalid argument skips the inversion check and clears the coordinate instead of being
  // rejected.
  area.setEndX(Displacement());
  EXPECT_FALSE(area.isValid());
  EXPECT_FALSE(area.getEndX().Valid());
}

TEST_F(Area3DTest, Moves) {
  Area3D a = area;
  a.moveStartX(m(5));
  expectBox(a, 5, 0, 0, 15, 20, 30);
  a = area;
  // The shift is 5 - 10 = -5, so the start goes from 0 to -5 and the width stays 10.
  a.moveEndX(m(5));
  expectBox(a, -5, 0, 0, 5, 20, 30);
  a = area;
  a.moveStartY(m(-1));
  a.moveEndZ(m(0));
  expectBox(a, 0, -1, -30, 10, 19, 0);
  // The new start lies beyond the old end of 0, yet nothing is thrown, because start and end are
  // shifted together by 31 before the check.
  a.moveStartZ(m(1));
  a.moveEndY(m(100));
  expectBox(a, 0, 80, 1, 10, 100, 31);
}

TEST_F(Area3DTest, RejectedEditsLeaveTheBoxAsItWas) {
  // The lambda captures by reference, so the failing edit acts on the fixture's own box and the
  // next check can show that it is unchanged.
  OrvaTest::expectError([&] { area.setStartX(m(20)); }, iException::ProgrammerError,
                        inverted("X", "20.0", "10.0"));
  expectBox(area, 0, 0, 0, 10, 20, 30);

  OrvaTest::expectError([&] { area.setEndZ(m(-1)); }, iException::ProgrammerError,
                        inverted("Z", "0.0", "-1.0"));
  expectBox(area, 0, 0, 0, 10, 20, 30);

  OrvaTest::expectError([&] { area.setStartY(m(30)); }, iException::ProgrammerError,
                        inverted("Y", "30.0", "20.0"));
  expectBox(area, 0, 0, 0, 10, 20, 30);
}

TEST(Area3D, InvertedAxesAreRejected) {
  OrvaTest::expectError([] { box(5, 0, 0, -5, 1, 1); }, iException::ProgrammerError,
                        inverted("X", "5.0", "-5.0"));
  EXPECT_TRUE(box(-5, 0, 0, 5, 1, 1).isValid());
  // Inverted on both Y and Z: Y is reported.
  OrvaTest::expectError([] { box(0, 3, 4, 1, 2, 1); }, iException::ProgrammerError,
                        inverted("Y", "3.0", "2.0"));
  OrvaTest::expectError([] { box(0, 0, 0.25, 1, 1, -0.5); }, iException::ProgrammerError,
                        inverted("Z", "0.25", "-0.5"));
  // An unset coordinate is not compared.
  EXPECT_NO_THROW(Area3D(m(5), m(0), m(0), Displacement(), m(1), m(1)));
}

TEST(Area3D, Intersection) {
  Area3D a = box(0, 0, 0, 10, 10, 10);
  expectBox(a.intersect(box(5, 5, 5, 15, 15, 15)), 5, 5, 5, 10, 10, 10);
  // Per axis the larger start and the smaller end win: on Y, 0 over -3 and 4 over 10.
  expectBox(box(5, -3, 2, 15, 4, 8).intersect(a), 5, 0, 2, 10, 4, 8);
  // Touching boxes give zero size on that axis.
  Area3D touch = a.intersect(box(10, 0, 0, 20, 10, 10));
  expectBox(touch, 10, 0, 0, 10, 10, 10);
  EXPECT_EQ(0.0, touch.getWidth().GetMeters());
}

TEST(Area3D, IntersectionFailuresLeaveTheErrorListAlone) {
  Area3D a = box(0, 0, 0, 10, 10, 10);

  // An error the caller recorded earlier stays.
  iException &earlier = iException::Message(iException::UserError, "an earlier failure",
                                            "Area3DTests", __LINE__);

  // Only Y is apart: the larger start is 11 and the smaller end is 10, which makes the whole
  // result empty.
  Area3D apart = a.intersect(box(0, 11, 0, 10, 12, 10));
  EXPECT_FALSE(apart.isValid());
  EXPECT_FALSE(apart.getStartX().Valid());

  Area3D partial(m(0), m(0), m(0), Displacement(), m(5), m(5));
  EXPECT_FALSE(a.intersect(partial).isValid());
  EXPECT_FALSE(partial.intersect(a).isValid());
  EXPECT_FALSE(Area3D().intersect(Area3D()).getEndZ().Valid());

  // The list still holds the earlier entry, and only it.
  std::string errors = earlier.Errors();
  EXPECT_EQ(std::string::npos, errors.find('\n')) << errors;
  EXPECT_EQ(0u, errors.find("**USER ERROR** an earlier failure")) << errors;
  EXPECT_EQ(static_cast<int>(iException::UserError), static_cast<int>(earlier.Type()));
  // Removes the entry recorded above so that it does not reach later tests. The checks before it
  // are non-fatal, so this runs even when one of them fails.
  iException::Clear();
}

TEST(Area3D, EqualityComparesSignedValues) {
  Area3D a = box(-5, 1, 2, 5, 3, 4);
  EXPECT_TRUE(a == box(-5, 1, 2, 5, 3, 4));
  EXPECT_FALSE(a != box(-5, 1, 2, 5, 3, 4));
  // -5 m is not 5 m.
  EXPECT_FALSE(a == box(5, 1, 2, 5, 3, 4));
  EXPECT_TRUE(a != box(5, 1, 2, 5, 3, 4));
  EXPECT_FALSE(box(0, 0, -1, 1, 1, 1) == box(0, 0, 1, 1, 1, 1));

  EXPECT_TRUE(Area3D() == Area3D());
  Area3D partial(m(0), m(0), m(0), Displacement(), m(5), m(5));
  EXPECT_TRUE(partial == Area3D(m(0), m(0), m(0), Displacement(), m(5), m(5)));
  // An unset end differs from one set to 0, and the swapped comparison below expects the same
  // answer.
  EXPECT_FALSE(partial == box(0, 0, 0, 0, 5, 5));
  EXPECT_FALSE(box(0, 0, 0, 0, 5, 5) == partial);
}

TEST_F(Area3DTest, CopyAndAssignment) {
  Area3D copy(area);
  EXPECT_TRUE(copy == area);
  copy.setEndX(m(11));
  expectBox(area, 0, 0, 0, 10, 20, 30);

  Area3D target = box(1, 1, 1, 2, 2, 2);
  target = Area3D(m(0), m(0), m(0), Displacement(), m(5), m(5));
  EXPECT_FALSE(target.getEndX().Valid());
  EXPECT_EQ(5.0, target.getEndY().GetMeters());

  // The reference names the same object, so the next line assigns the box to itself.
  Area3D &self = area;
  area = self;
  expectBox(area, 0, 0, 0, 10, 20, 30);
}
