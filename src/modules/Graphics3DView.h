// Graphics3DView: how a 3-D graph is looked at: the view angles, the box of
// graph coordinates normalised to a solid of fixed shape, its orthographic
// projection fitted to the picture, and the painter's order of the
// surfaces' quadrilaterals.
//
// Owns ViewAzimuth and ViewElevation (degrees; kept across graphs, so a view
// turned in one picture is the view of the next). Pure arithmetic otherwise:
// nothing here draws or sets the error.
//
// The normalised box: x and y from -1 to 1, z from -0.7 to 0.7 (the height
// is 0.7 of the width). Looking from azimuth A and elevation E, a point
// (x, y, z) lies on the screen at
//   right = x cos A - y sin A,   up = z cos E + (x sin A + y cos A) sin E,
// and at the depth (distance from the eye, larger is farther)
//   depth = (x sin A + y cos A) cos E - z sin E;
// so with A = 0 and E = 0 the eye looks along +y at the x-z plane.
#pragma once

constexpr double DefaultAzimuth = 30;
constexpr double DefaultElevation = 25;
constexpr double AzimuthStep = 15;    // Left and Right on a finished 3-D graph
constexpr double ElevationStep = 10;  // Up and Down
constexpr double HalfHeight = 0.7;    // the normalised box's z runs from -0.7 to 0.7

extern double ViewAzimuth;    // degrees, kept in [0, 360)
extern double ViewElevation;  // degrees, within -90 .. 90

// Turns the view; the azimuth wraps round, the elevation stops at +-90.
void TurnView(double azimuthDegrees, double elevationDegrees);
void ResetView();  // the start-up view: 30 and 25 degrees

// Graph coordinates to the normalised box: the ranges of x, y and z.
struct Box3D {
  double lo[3], hi[3];  // lo < hi on each axis
};
void NormalisePoint(const Box3D& box, const double p[3], double n[3]);

// A view fitted to a rectangle of the picture (framebuffer pixels).
struct Projection {
  double cosA, sinA, cosE, sinE;
  double scale;             // pixels a normalised unit
  double centreX, centreY;  // pixel of the box's projected centre
};
// The projection for the angles that puts the 8 corners of the normalised
// box as large as they fit inside left..right, top..bottom (pixels, y down),
// centred there.
Projection FitProjection(double azimuth, double elevation, int left, int top, int right,
                         int bottom);
// A normalised point to fractional pixels and its depth.
void ProjectPoint(const Projection& view, const double n[3], double& px, double& py, double& depth);

// The corners of the normalised box, corner k at x = bit 0, y = bit 1 and
// z = bit 2 of k (clear: low end, set: high end).
void BoxCorner(int k, double n[3]);
// The corner nearest to the eye; the 9 edges that do not meet it are the
// box's back edges, drawn before the surfaces so they hide them.
int NearestCorner(const Projection& view);

// Painter's order: sorts `order` (indices into `depth`, `count` of them) so
// that the farthest comes first; equal depths keep index order, so a
// picture comes out the same on every machine.
void SortFarToNear(const float* depth, int* order, int count);
