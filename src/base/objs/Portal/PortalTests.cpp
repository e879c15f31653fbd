#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "OrvaTestSupport.h"
#include "Portal.h"
#include "SpecialPixel.h"

using namespace Orva;

namespace {
  typedef std::array<int, 3> Pos;

  Pos base(Buffer const &b) {
    return Pos{{b.Sample(), b.Line(), b.Band()}};
  }
}

TEST(Portal, ShapeAndWalk) {
  Portal portal(4, 3, SignedWord);
  EXPECT_EQ(portal.SampleDimension(), 4);
  EXPECT_EQ(portal.LineDimension(), 3);
  EXPECT_EQ(portal.BandDimension(), 1);
  EXPECT_EQ(portal.size(), 12);
  EXPECT_EQ(portal.PixelType(), SignedWord);
  EXPECT_EQ(portal.MaxMap(), 1);
}

// The first pixel goes to floor(s - hot sample), floor(l - hot line).
TEST(Portal, PlacementAroundAFractionalPosition) {
  struct Case { double hotS, hotL, s, l; int band; Pos expected; };
  std::vector<Case> const cases = {
    // Default hot spot: the pixel containing the position (n spans n +- 0.5).
    {-0.5, -0.5, 3.2, 4.7, 2, {{3, 5, 2}}},
    {-0.5, -0.5, 3.5, 4.49, 1, {{4, 4, 1}}},      // a pixel edge goes to the next
    {-0.5, -0.5, 1.0, 1.0, 1, {{1, 1, 1}}},
    {-0.5, -0.5, 0.4, -0.7, 3, {{0, -1, 3}}},     // off the cube's top left
    {-0.5, -0.5, -1.5, -2.51, 1, {{-1, -3, 1}}},
    // A 2 x 2 bilinear window (hot spot 0, 0): the pixels around the position.
    {0.0, 0.0, 10.3, 5.999, 1, {{10, 5, 1}}},
    // A 4 x 4 window whose hot spot is its second pixel.
    {1.0, 1.0, 10.3, 5.9, 4, {{9, 4, 4}}},
    {1.0, 1.0, 1.0, 1.0, 1, {{0, 0, 1}}},
    // Hot spots need not be whole.
    {1.5, 0.25, 7.2, 3.1, 1, {{5, 2, 1}}},
  };
  for (Case const &c : cases) {
    Portal portal(4, 4, Real, c.hotS, c.hotL);
    portal.SetPosition(c.s, c.l, c.band);
    EXPECT_EQ(base(portal), c.expected)
        << "hot (" << c.hotS << ", " << c.hotL << ") at (" << c.s << ", " << c.l << ")";
  }
}

TEST(Portal, DefaultHotSpotIsMinusOneHalf) {
  Portal byDefault(2, 2, Real);
  Portal explicitly(2, 2, Real, -0.5, -0.5);
  byDefault.SetPosition(6.6, 2.4, 1);
  explicitly.SetPosition(6.6, 2.4, 1);
  EXPECT_EQ(base(byDefault), (Pos{{7, 2, 1}}));
  EXPECT_EQ(base(byDefault), base(explicitly));
}

// A position that is no cube coordinate is refused rather than converted
// to an undefined integer; the window stays where it was.
TEST(Portal, PositionsThatAreNoCoordinate) {
  double const nan = std::numeric_limits<double>::quiet_NaN();
  double const inf = std::numeric_limits<double>::infinity();
  struct Case { double s, l; std::string message; };
  std::vector<Case> const cases = {
    {nan, 1.0, "Invalid value for argument [sample]"},
    {1.0, nan, "Invalid value for argument [line]"},
    {Null, 1.0, "Invalid value for argument [sample]"},
    {1.0, Null, "Invalid value for argument [line]"},
    {inf, inf, "Invalid value for argument [sample]"},
    {1.0, 3.0e9, "Invalid value for argument [line]"},
  };
  for (Case const &c : cases) {
    Portal portal(3, 3, Real);
    portal.SetPosition(5.0, 6.0, 2);
    OrvaTest::expectError([&]() { portal.SetPosition(c.s, c.l, 1); },
                          iException::ProgrammerError, c.message);
    EXPECT_EQ(base(portal), (Pos{{5, 6, 2}}));
  }
}

TEST(Portal, ConstructionChecks) {
  OrvaTest::expectError([]() { Portal p(0, 3, Real); }, iException::ProgrammerError,
                        "Invalid value for sample dimensions (nsamps)");
  OrvaTest::expectError([]() { Portal p(3, -1, Real); }, iException::ProgrammerError,
                        "Invalid value for line dimensions (nlines)");
}

TEST(Portal, FillsLikeABuffer) {
  Portal portal(2, 3, UnsignedByte);
  portal = Null;
  for (int i = 0; i < portal.size(); i++) EXPECT_EQ(portal[i], Null);
  portal.SetPosition(4.0, 8.0, 1);
  EXPECT_EQ(portal.Index(5, 10, 1), 5);
}
