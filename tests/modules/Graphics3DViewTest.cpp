// The view of a 3-D graph: the box's corners on the expected pixels for
// given angles, the fit to the picture, the nearest corner, turning the
// view and the painter's order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "modules/Graphics3DView.h"

namespace {

struct CornerCase {
  double azimuth, elevation;
  int left, top, right, bottom;  // the rectangle fitted into
  int corner;                    // x = bit 0, y = bit 1, z = bit 2
  double px, py;                 // its pixel
};

// Front view (A = 0, E = 0): the x-z face fills 200 x 140 (z is 0.7 of the
// width). From the side (A = 90) +y runs to the left. From above (E = 90)
// the base is a square, +y up the picture.
const CornerCase Corners[] = {
    {0, 0, 0, 0, 200, 140, 0, 0, 140},
    {0, 0, 0, 0, 200, 140, 7, 200, 0},
    {0, 0, 0, 0, 200, 140, 5, 200, 0},
    {0, 0, 0, 0, 200, 140, 1, 200, 140},
    {0, 0, 100, 50, 300, 190, 4, 100, 50},  // the same, moved by (100, 50)
    {0, 0, 0, 0, 400, 140, 0, 100, 140},    // a wide rectangle: centred across
    {90, 0, 0, 0, 200, 140, 2, 0, 140},
    {90, 0, 0, 0, 200, 140, 1, 200, 140},
    {0, 90, 0, 0, 200, 200, 3, 200, 0},
    {0, 90, 0, 0, 200, 200, 0, 0, 200},
    {0, 90, 0, 0, 200, 200, 4, 0, 200},
    {180, 0, 0, 0, 200, 140, 0, 200, 140},  // from behind, x runs to the left
};

TEST(Graphics3DView, CornersOnPixels) {
  for (const CornerCase& c : Corners) {
    SCOPED_TRACE(testing::Message()
                 << "A " << c.azimuth << " E " << c.elevation << " corner " << c.corner);
    Projection view = FitProjection(c.azimuth, c.elevation, c.left, c.top, c.right, c.bottom);
    double n[3], px, py, depth;
    BoxCorner(c.corner, n);
    ProjectPoint(view, n, px, py, depth);
    EXPECT_NEAR(px, c.px, 1e-9);
    EXPECT_NEAR(py, c.py, 1e-9);
  }
}

// At any view the box touches two opposite sides of the rectangle and stays
// inside the other two.
TEST(Graphics3DView, FitsThePicture) {
  const double Views[][2] = {{30, 25}, {45, 60}, {200, -30}, {315, 90}, {10, -90}};
  for (const auto& v : Views) {
    SCOPED_TRACE(testing::Message() << "A " << v[0] << " E " << v[1]);
    Projection view = FitProjection(v[0], v[1], 40, 44, 599, 455);
    double lo[2] = {1e9, 1e9}, hi[2] = {-1e9, -1e9};
    for (int k = 0; k < 8; k++) {
      double n[3], p[2], depth;
      BoxCorner(k, n);
      ProjectPoint(view, n, p[0], p[1], depth);
      for (int a = 0; a < 2; a++)
        lo[a] = std::min(lo[a], p[a]), hi[a] = std::max(hi[a], p[a]);
    }
    EXPECT_GE(lo[0], 40 - 1e-9);
    EXPECT_LE(hi[0], 599 + 1e-9);
    EXPECT_GE(lo[1], 44 - 1e-9);
    EXPECT_LE(hi[1], 455 + 1e-9);
    bool across = std::fabs(lo[0] - 40) < 1e-9 && std::fabs(hi[0] - 599) < 1e-9;
    bool down = std::fabs(lo[1] - 44) < 1e-9 && std::fabs(hi[1] - 455) < 1e-9;
    EXPECT_TRUE(across || down);
  }
}

// The start-up view looks from the low-x, low-y side and from above, so the
// corner at x and y low and z high is nearest; from the other side the
// opposite one is; from below the low z.
TEST(Graphics3DView, NearestCorner) {
  EXPECT_EQ(NearestCorner(FitProjection(30, 25, 0, 0, 640, 480)), 4);
  EXPECT_EQ(NearestCorner(FitProjection(210, 25, 0, 0, 640, 480)), 7);
  EXPECT_EQ(NearestCorner(FitProjection(120, 25, 0, 0, 640, 480)), 6);
  EXPECT_EQ(NearestCorner(FitProjection(30, -25, 0, 0, 640, 480)), 0);
}

// A point nearer along the line of sight has the smaller depth.
TEST(Graphics3DView, DepthGrowsAwayFromTheEye) {
  Projection view = FitProjection(30, 25, 0, 0, 640, 480);
  double nearPoint[3] = {-1, -1, 0.7}, farPoint[3] = {1, 1, -0.7}, px, py, dNear, dFar;
  ProjectPoint(view, nearPoint, px, py, dNear);
  ProjectPoint(view, farPoint, px, py, dFar);
  EXPECT_LT(dNear, dFar);
}

TEST(Graphics3DView, TurningWrapsAndStops) {
  ResetView();
  EXPECT_EQ(ViewAzimuth, 30);
  EXPECT_EQ(ViewElevation, 25);
  TurnView(-45, 0);
  EXPECT_EQ(ViewAzimuth, 345);
  TurnView(30, 60);
  EXPECT_EQ(ViewAzimuth, 15);
  EXPECT_EQ(ViewElevation, 85);
  TurnView(0, 10);
  EXPECT_EQ(ViewElevation, 90);
  TurnView(0, -200);
  EXPECT_EQ(ViewElevation, -90);
  ResetView();
}

TEST(Graphics3DView, NormalisesTheBox) {
  Box3D box{{0, -2, 10}, {4, 2, 20}};
  double p[3] = {1, 2, 10}, n[3];
  NormalisePoint(box, p, n);
  EXPECT_DOUBLE_EQ(n[0], -0.5);
  EXPECT_DOUBLE_EQ(n[1], 1);
  EXPECT_DOUBLE_EQ(n[2], -HalfHeight);
}

TEST(Graphics3DView, PaintersOrder) {
  const float depth[] = {1, 3, 2, 3, -1};
  int order[] = {0, 1, 2, 3, 4};
  SortFarToNear(depth, order, 5);
  const int expected[] = {1, 3, 2, 0, 4};  // equal depths keep index order
  EXPECT_TRUE(std::equal(order, order + 5, expected));
}

}  // namespace
