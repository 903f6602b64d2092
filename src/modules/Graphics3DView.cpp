/*
 * Carries points of a graph to pixels in three steps: scaling into a fixed box, turning by two
 * angles, then scaling and shifting into a rectangle of the picture. FitProjection and
 * ProjectPoint share Rotate, so the extents measured while fitting are the ones drawn later. The
 * projection code does not read the global view angles; FitProjection takes them as arguments, and
 * its result must be handed to the later calls.
 */
#include "modules/Graphics3DView.h"

#include <algorithm>
#include <cmath>

double ViewAzimuth = DefaultAzimuth;
double ViewElevation = DefaultElevation;

void TurnView(double azimuthDegrees, double elevationDegrees) {
  ViewAzimuth = std::fmod(ViewAzimuth + azimuthDegrees, 360.0);
  // fmod keeps the sign of its first operand: 10 - 15 leaves -5, which becomes 355.
  if (ViewAzimuth < 0)
    ViewAzimuth += 360;
  ViewElevation = std::clamp(ViewElevation + elevationDegrees, -90.0, 90.0);
}

void ResetView() {
  ViewAzimuth = DefaultAzimuth;
  ViewElevation = DefaultElevation;
}

// With a range of 0 to 10, the value 5 gives 0 on any axis and 10 gives 1 on x or y but 0.7 on z.
// A range of no width would divide by zero.
void NormalisePoint(const Box3D& box, const double p[3], double n[3]) {
  constexpr double HalfExtent[3] = {1, 1, HalfHeight};
  for (int k = 0; k < 3; k++)
    n[k] = HalfExtent[k] * (2 * (p[k] - box.lo[k]) / (box.hi[k] - box.lo[k]) - 1);
}

void BoxCorner(int k, double n[3]) {
  n[0] = k & 1 ? 1 : -1;
  n[1] = k & 2 ? 1 : -1;
  n[2] = k & 4 ? HalfHeight : -HalfHeight;
}

// Right, up and depth of a normalised point, before scaling.
static void Rotate(const Projection& v, const double n[3], double& right, double& up,
                   double& depth) {
  double across = n[0] * v.sinA + n[1] * v.cosA;
  right = n[0] * v.cosA - n[1] * v.sinA;
  up = n[2] * v.cosE + across * v.sinE;
  depth = across * v.cosE - n[2] * v.sinE;
}

Projection FitProjection(double azimuth, double elevation, int left, int top, int right,
                         int bottom) {
  constexpr double Radians = M_PI / 180;
  Projection v{std::cos(azimuth * Radians),
               std::sin(azimuth * Radians),
               std::cos(elevation * Radians),
               std::sin(elevation * Radians),
               1,
               0,
               0};
  double lo[2] = {1e9, 1e9}, hi[2] = {-1e9, -1e9};
  for (int k = 0; k < 8; k++) {
    double n[3], r, u, d;
    BoxCorner(k, n);
    Rotate(v, n, r, u, d);
    lo[0] = std::min(lo[0], r), hi[0] = std::max(hi[0], r);
    lo[1] = std::min(lo[1], u), hi[1] = std::max(hi[1], u);
  }
  double width = right - left, height = bottom - top;
  // The tighter direction decides. At angles 0 and 0 the box spans 2 by 1.4, so 200 by 200 pixels
  // give min(100, 142.9) = 100.
  v.scale = std::min(width / (hi[0] - lo[0]), height / (hi[1] - lo[1]));
  v.centreX = left + width / 2 - v.scale * (lo[0] + hi[0]) / 2;
  // The sign differs from centreX because pixel rows grow downwards while `up` grows upwards.
  v.centreY = top + height / 2 + v.scale * (lo[1] + hi[1]) / 2;
  return v;
}

void ProjectPoint(const Projection& view, const double n[3], double& px, double& py,
                  double& depth) {
  double r, u;
  Rotate(view, n, r, u, depth);
  px = view.centreX + view.scale * r;
  py = view.centreY - view.scale * u;
}

int NearestCorner(const Projection& view) {
  int nearest = 0;
  double best = 1e9;
  for (int k = 0; k < 8; k++) {
    double n[3], px, py, depth;
    BoxCorner(k, n);
    ProjectPoint(view, n, px, py, depth);
    // The margin keeps rounding noise from deciding between corners of equal depth; the lowest
    // number wins.
    if (depth < best - 1e-12)
      best = depth, nearest = k;
  }
  return nearest;
}

void SortFarToNear(const float* depth, int* order, int count) {
  // std::sort is not stable, so the index has to settle ties.
  std::sort(order, order + count,
            [depth](int a, int b) { return depth[a] != depth[b] ? depth[a] > depth[b] : a < b; });
}
