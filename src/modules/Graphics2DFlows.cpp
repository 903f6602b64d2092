// FREQUENCIES and HISTOGRAM, and the commands of the plane's flows: FIELD
// (direction and slope fields), TRAJ (paths of x' = f, y' = g, followed by
// an adaptive Dormand-Prince method) and LEVELC (level curves, followed by
// a predictor-corrector walk along the curve).
#include <algorithm>
#include <cmath>
#include <string>

#include "interp/Evaluator.h"
#include "lang/Cells.h"
#include "modules/Graphics2D.h"
#include "modules/Graphics2DDraw.h"
#include "platform/Graphics.h"
#include "platform/PendingError.h"
#include "platform/RunSignals.h"
#include "screen/StatusLine.h"
#include "value/OperatorTable.h"

namespace {

// Counts data into classes and draws them as bars, and shows how functions of two variables behave
// across the graphics window: marks on a grid, paths through time and curves of constant value.
// The flow commands check their operands, bind two variables in a Plane, start the drawing, move a
// point or a grid position through the window, and record themselves last. Velocity and Gradient
// both evaluate through At, which sets the two variables first; FollowPath and Walk turn the
// results into short pen strokes. Errors stay pending in ErrorText, which the drawing loops of
// these commands watch, and a flow command that ends with one is not recorded.
constexpr int MaxClasses = 1000;  // FREQUENCIES
constexpr int DefaultFieldColumns = 20, DefaultFieldRows = 15;
constexpr int MaxFieldPoints = 200;  // a side of the FIELD grid
constexpr int MaxTrajectorySteps = 200000;
constexpr double TrajectoryTolerance = 1e-9;  // local error per step, relative to the window
constexpr double PixelsPerStep =
    4;  // TRAJ and LEVELC steps are kept about this short on the picture
constexpr int DefaultLevelSteps = 5000;
constexpr int NewtonSteps = 40;

// ---- FREQUENCIES and HISTOGRAM ------------------------------------------------------

struct Classes {
  double low = 0, high = 0;
  int count = 0;
  // Only the first `count` entries are in use, so `count` must stay within MaxClasses.
  long tally[MaxClasses] = {};
};

// Adds to the tallies and accepts a single number as well as a list. The caller must have made
// sure that low < high and count >= 1, or the class width would be zero or undefined. A value that
// is not real fails the whole count, while a real value outside low to high is passed over.
bool CountClasses(const Cell* data, Classes& k) {
  const Cell* first = data && data->kind == CellKind::List ? data->elements : data;
  double w = (k.high - k.low) / k.count;
  for (const Cell* c = first; c; c = data->kind == CellKind::List ? c->next : nullptr) {
    double v;
    if (!CellAsReal(c, v))
      return false;
    if (v < k.low || v > k.high)
      continue;
    // A value equal to `high` would land one past the end, so it is put in the last class. With
    // low 0, high 10 and 5 classes the width is 2: the value 4 goes to class 2, and 10 gives 5,
    // which becomes 4.
    int i = std::min(k.count - 1, static_cast<int>((v - k.low) / w));
    k.tally[i]++;
  }
  return true;
}

// Builds the list front to back through `tail`, which points at the link to be filled next, so the
// counts keep class order. The cells belong to the caller.
Cell* CountsList(const Classes& k) {
  Cell* elements = nullptr;
  Cell** tail = &elements;
  for (int i = 0; i < k.count; i++) {
    *tail = NewValueCell(RealValue(static_cast<double>(k.tally[i])));
    tail = &(*tail)->next;
  }
  return NewListCell(elements, k.count);
}

void DrawBars(const Classes& k, DrawPass pass) {
  // Starting from 1 keeps the window's height above zero when no value fell in a class.
  long highest = 1;
  for (int i = 0; i < k.count; i++)
    highest = std::max(highest, k.tally[i]);
  // Only a live command fits the window to the data; a replay draws in the window as it now
  // stands. A highest tally of 20 gives a window from -2 to 22, which leaves room below the base
  // line and above the tallest bar.
  if (pass == DrawPass::Live) {
    PictureSettings.windowLeft = ToReal6(k.low);
    PictureSettings.windowRight = ToReal6(k.high);
    PictureSettings.windowBottom = ToReal6(-highest / 10.0);
    PictureSettings.windowTop = ToReal6(highest * 1.1);
    StartNewPicture();
  }
  StartPlaneDrawing(pass);
  // Set after StartPlaneDrawing, which sets the command's own line style and would undo the solid
  // one.
  SetFillStyle(FillPattern::Solid, PictureSettings.drawingColour);
  SetLineStyle(LineStyle::Solid, 0, 1);
  double w = (k.high - k.low) / k.count;
  for (int i = 0; i < k.count; i++) {
    if (!k.tally[i])
      continue;
    int x1 = static_cast<int>(std::lround(PixelOfX(k.low + i * w)));
    int x2 = static_cast<int>(std::lround(PixelOfX(k.low + (i + 1) * w)));
    int y1 = static_cast<int>(std::lround(PixelOfY(static_cast<double>(k.tally[i]))));
    int y0 = static_cast<int>(std::lround(PixelOfY(0)));
    DrawBar({x1, y1, x2, y0});
    SetDrawColour(Black);  // the edges keep neighbouring bars apart
    DrawRectangle({x1, y1, x2, y0});
    SetDrawColour(PictureSettings.drawingColour);
  }
}

// ---- FIELD --------------------------------------------------------------------------

bool IsBoundName(const Cell* c) {
  // The mark may stand anywhere in the name. A null cell gives false, so callers can pass an
  // operand slot that was never filled.
  return c && c->kind == CellKind::Name &&
         std::string(c->name).find(static_cast<char>(BoundMark)) != std::string::npos;
}

// A missing operand takes the fallback. False means the value is unusable or an error is pending,
// so the caller has to look at ErrorText before setting a message of its own; `size` is then
// unchanged.
bool GridSize(Cell* code, int fallback, int& size) {
  if (!code) {
    size = fallback;
    return true;
  }
  double d;
  if (!EvaluateReal(code, d) || d != std::floor(d) || d < 1 || d > MaxFieldPoints)
    return false;
  size = static_cast<int>(d);
  return true;
}

// An arrow (or, for a slope field, a plain segment) through (cx, cy) along
// the pixel direction (dx, dy), `length` pixels long.
void FieldMark(double cx, double cy, double dx, double dy, double length, bool arrow) {
  double norm = std::hypot(dx, dy);
  // Written as a negated test so that NaN is caught along with zero. A point without a direction,
  // such as a rest point of the flow, shows as a single dot.
  if (!(norm > 0) || !std::isfinite(norm)) {
    DotAt(cx, cy);
    return;
  }
  // Scales the direction to half the length, since the mark runs equally far to both sides of its
  // centre.
  dx *= length / 2 / norm;
  dy *= length / 2 / norm;
  Pen pen;
  PenTo(pen, cx - dx, cy - dy);
  PenTo(pen, cx + dx, cy + dy);
  if (!arrow)
    return;
  for (double side : {-1.0, 1.0}) {  // the head: two strokes a third as long, swept back
    // Goes back 0.6 of the half length and 0.35 of it sideways. For a mark 20 pixels long pointing
    // right, dx is 10, so each stroke ends 6 pixels behind the tip and 3.5 above or below it.
    double hx = -dx * 0.6 + side * dy * 0.35, hy = -dy * 0.6 - side * dx * 0.35;
    Pen head;
    PenTo(head, cx + dx, cy + dy);
    PenTo(head, cx + dx + hx, cy + dy + hy);
  }
}

// ---- The flows: two bound variables ------------------------------------------------

struct Plane {
  // Both must have gone through BindVariable before At is called.
  BoundVariable x, y;
  Cell* f = nullptr;  // x' (TRAJ) or the function (LEVELC); owned by the node
  Cell* g = nullptr;  // y' (TRAJ); null for LEVELC
};

// Sets both variables every time, because successive calls ask for different points. False covers
// a value that is not real as well as a pending error; callers tell the two apart by ErrorText.
bool At(Plane& p, Cell* code, double x, double y, double& out) {
  SetBoundReal(p.x, ToReal6(x));
  SetBoundReal(p.y, ToReal6(y));
  return EvaluateReal(code, out);
}

bool Velocity(Plane& p, double x, double y, double& u, double& v) {
  return At(p, p.f, x, y, u) && At(p, p.g, x, y, v);
}

double WindowSpan() {
  // The longer side in graph units; the tolerances and the difference step are taken relative to
  // it, so they follow the window's scale.
  return std::max(ToDouble(PictureSettings.windowRight) - ToDouble(PictureSettings.windowLeft),
                  ToDouble(PictureSettings.windowTop) - ToDouble(PictureSettings.windowBottom));
}

bool InsideWindow(double x, double y) {
  double px = PixelOfX(x), py = PixelOfY(y);
  // One pixel of margin lets a path reach the very edge before it counts as outside.
  return px >= -1 && px <= FrameWidth && py >= -1 && py <= FrameHeight;
}

// Pixel length of a step (dx, dy) in graph units.
double PixelLength(double dx, double dy) {
  return std::hypot(PixelOfX(dx) - PixelOfX(0), PixelOfY(dy) - PixelOfY(0));
}

// One Dormand-Prince 5(4) step from (x, y) over h: the fifth-order point and
// the size of the difference to the fourth-order one. False where a
// velocity is not real.
bool DormandPrinceStep(Plane& p, double x, double y, double h, double& nx, double& ny,
                       double& error) {
  // Row s holds the weights of the earlier slopes that make up the point of stage s. Only entries
  // with j < s are read, so the shorter rows need no filling.
  static constexpr double A[7][6] = {
      {},
      {1.0 / 5},
      {3.0 / 40, 9.0 / 40},
      {44.0 / 45, -56.0 / 15, 32.0 / 9},
      {19372.0 / 6561, -25360.0 / 2187, 64448.0 / 6561, -212.0 / 729},
      {9017.0 / 3168, -355.0 / 33, 46732.0 / 5247, 49.0 / 176, -5103.0 / 18656},
      {35.0 / 384, 0, 500.0 / 1113, 125.0 / 192, -2187.0 / 6784, 11.0 / 84},
  };
  // The same weights as the last row of A, so the seventh slope is taken at the new point itself.
  // It has no weight here but counts with 1/40 in the error estimate.
  static constexpr double B5[7] = {35.0 / 384, 0, 500.0 / 1113, 125.0 / 192, -2187.0 / 6784,
                                   11.0 / 84,  0};
  static constexpr double B4[7] = {
      5179.0 / 57600, 0, 7571.0 / 16695, 393.0 / 640, -92097.0 / 339200, 187.0 / 2100, 1.0 / 40};
  double ku[7], kv[7];
  // Each stage evaluates both velocities, up to fourteen evaluations per step. If one fails, nx,
  // ny and error are left unset.
  for (int s = 0; s < 7; s++) {
    double sx = x, sy = y;
    for (int j = 0; j < s; j++) {
      sx += h * A[s][j] * ku[j];
      sy += h * A[s][j] * kv[j];
    }
    if (!Velocity(p, sx, sy, ku[s], kv[s]))
      return false;
  }
  double ex = 0, ey = 0;
  nx = x;
  ny = y;
  for (int s = 0; s < 7; s++) {
    nx += h * B5[s] * ku[s];
    ny += h * B5[s] * kv[s];
    ex += h * (B5[s] - B4[s]) * ku[s];
    ey += h * (B5[s] - B4[s]) * kv[s];
  }
  error = std::hypot(ex, ey);
  return true;
}

// Done is also returned when an error is pending, so the callers check ErrorText before they trust
// it.
enum class PathEnd { Done, LeftWindow, NotReal, TooLong };

// Follows one path from (x, y) over time T, drawing it; (x, y) becomes its end.
PathEnd FollowPath(Plane& p, double& x, double& y, double T) {
  Pen pen;
  PenTo(pen, PixelOfX(x), PixelOfY(y));
  double tolerance = TrajectoryTolerance * WindowSpan();
  // `h` carries the sign of T, so a negative time follows the path backwards; that is why the
  // tests below compare absolute values. With T = 0 the path is done at once and stays at its
  // start.
  double done = 0, h = T / 100;
  // Rejected attempts count too, which bounds the loop even if the step keeps shrinking.
  for (int step = 0; step < MaxTrajectorySteps && ErrorText.empty(); step++) {
    if (std::fabs(done) >= std::fabs(T))
      return PathEnd::Done;
    // Cuts the last step so that the path ends at T and not beyond it.
    if (std::fabs(h) > std::fabs(T - done))
      h = T - done;
    double nx, ny, error;
    if (!DormandPrinceStep(p, x, y, h, nx, ny, error))
      return ErrorText.empty() ? PathEnd::NotReal : PathEnd::Done;
    double pixels = PixelLength(nx - x, ny - y);
    // A step is refused for its error or for covering more than 8 pixels, and tried again from the
    // same point. An error 32 times the tolerance gives 0.9 * 0.5 = 0.45 of the step; the clamp
    // makes every retry at most half as long.
    if (error > tolerance || pixels > 2 * PixelsPerStep) {
      double shrink = error > tolerance ? 0.9 * std::pow(tolerance / error, 0.2) : 0.5;
      h *= std::clamp(shrink, 0.1, 0.5);
      continue;
    }
    done += h;
    x = nx;
    y = ny;
    PenTo(pen, PixelOfX(x), PixelOfY(y));
    // Tested after the point is taken over and drawn, so the line reaches the border and the
    // reported end is the first point outside.
    if (!InsideWindow(x, y))
      return PathEnd::LeftWindow;
    double grow = error > 0 ? 0.9 * std::pow(tolerance / error, 0.2) : 5;
    grow = std::clamp(grow, 1.0, 5.0);
    // At 1 pixel and a growth of 5 the next step would cover 5 pixels, so the growth is cut to 4.
    // A step of 6 pixels is kept at its size, not shrunk.
    if (pixels * grow > PixelsPerStep)  // keep the drawn steps short
      grow = std::max(1.0, PixelsPerStep / std::max(pixels, 1e-300));
    h *= grow;
  }
  return ErrorText.empty() ? PathEnd::TooLong : PathEnd::Done;
}

Cell* PointList(double x, double y) {
  Cell* xs = NewValueCell(RealValue(x));
  xs->next = NewValueCell(RealValue(y));
  return NewListCell(xs, 2);
}

// The starting values: numbers, or two lists of the same length.
bool Starts(const Cell* xs, const Cell* ys, double* x, double* y, int max, int& count) {
  // A list paired with a plain number is refused, as are empty lists, unequal lengths and more
  // than `max` entries, so x and y are not written past their end.
  bool xl = xs && xs->kind == CellKind::List, yl = ys && ys->kind == CellKind::List;
  if (xl != yl)
    return false;
  if (!xl) {
    count = 1;
    return CellAsReal(xs, x[0]) && CellAsReal(ys, y[0]);
  }
  count = ChainLength(xs->elements);
  if (count != ChainLength(ys->elements) || count > max || count == 0)
    return false;
  int i = 0;
  for (const Cell *a = xs->elements, *b = ys->elements; a && b; a = a->next, b = b->next, i++)
    if (!CellAsReal(a, x[i]) || !CellAsReal(b, y[i]))
      return false;
  return true;
}

constexpr int MaxStarts = 100;

// Operands in order: x', y', x, x0, y, y0, time. `result` receives a list of end points for list
// input and one point otherwise, and stays untouched on failure.
void Trajectories(Cell* node, Cell* const* o, Cell*& result, DrawPass pass) {
  Cell* x0 = EvaluateCopy(o[3]);
  Cell* y0 = EvaluateCopy(o[5]);
  double T = 0;
  bool timeOk = ErrorText.empty() && EvaluateReal(o[6], T);
  double xs[MaxStarts], ys[MaxStarts];
  int count = 0;
  bool ok = ErrorText.empty() && timeOk && Starts(x0, y0, xs, ys, MaxStarts, count);
  // Has to be read before the copies are freed; it decides the shape of the result.
  bool list = x0 && x0->kind == CellKind::List;
  FreeCells(x0);
  FreeCells(y0);
  if (!ErrorText.empty())
    return;
  if (!ok) {
    SetError("TRAJ needs real starting values (or two lists of them) and a real time");
    return;
  }
  Plane p;
  p.f = o[0];
  p.g = o[1];
  if (!BindVariable(o[2], p.x) || !BindVariable(o[4], p.y))
    return;
  StartPlaneDrawing(pass);
  Cell* ends = nullptr;
  Cell** tail = &ends;
  // Holds the first ending other than Done, not a ranking, so with several paths the notice speaks
  // of the earliest one that stopped short.
  PathEnd worst = PathEnd::Done;
  for (int i = 0; i < count && ErrorText.empty(); i++) {
    StartCurve();
    // Overwrites the starting values with the end point, which then goes into the result.
    PathEnd end = FollowPath(p, xs[i], ys[i], T);
    if (end != PathEnd::Done && worst == PathEnd::Done)
      worst = end;
    *tail = PointList(xs[i], ys[i]);
    tail = &(*tail)->next;
  }
  if (!ErrorText.empty()) {
    FreeCells(ends);
    return;
  }
  RecordCommand(node, pass);
  result = list ? NewListCell(ends, count) : ends;
  // Drawing the picture again still builds the result but leaves the notice alone.
  if (pass == DrawPass::Replay)
    return;
  if (worst == PathEnd::LeftWindow)
    NoticeText = "TRAJ stopped where the path left the graphics window";
  else if (worst == PathEnd::NotReal)
    NoticeText = "TRAJ stopped where x' or y' was not a real number";
  else if (worst == PathEnd::TooLong)
    NoticeText = "TRAJ stopped after 200000 steps";
}

// ---- LEVELC -------------------------------------------------------------------------

struct Level {
  Plane* plane;
  double c;
  // Set by LevelCurves to 1e-7 of the window's longer side.
  double h;  // difference step of the gradient
};

// Central differences, at four evaluations a point. A zero or infinite gradient counts as failure,
// because Correct divides by its square and Walk by its length in pixels.
bool Gradient(Level& l, double x, double y, double& fx, double& fy) {
  double a, b, c, d;
  Plane& p = *l.plane;
  if (!At(p, p.f, x + l.h, y, a) || !At(p, p.f, x - l.h, y, b) || !At(p, p.f, x, y + l.h, c) ||
      !At(p, p.f, x, y - l.h, d))
    return false;
  fx = (a - b) / (2 * l.h);
  fy = (c - d) / (2 * l.h);
  return std::isfinite(fx) && std::isfinite(fy) && (fx != 0 || fy != 0);
}

// Newton's method along the gradient: moves (x, y) onto f = c.
bool Correct(Level& l, double& x, double& y, int steps) {
  double tolerance = WindowSpan() * 1e-9;
  for (int i = 0; i < steps && ErrorText.empty(); i++) {
    double v, fx, fy;
    if (!At(*l.plane, l.plane->f, x, y, v) || !Gradient(l, x, y, fx, fy))
      return false;
    // For f = x*x + y*y, level 1 and the point (2, 0), the value is 4 and the gradient (4, 0), so
    // e = 3 and x moves by -3 * 4 / 16 = -0.75 to 1.25; the next round brings it to 1.025.
    double g2 = fx * fx + fy * fy, e = v - l.c;
    double dx = -e * fx / g2, dy = -e * fy / g2;
    x += dx;
    y += dy;
    if (std::hypot(dx, dy) <= tolerance)
      return true;
  }
  // Running out of steps is no failure in itself: a finite point is accepted, and Walk then checks
  // how far it has moved.
  return std::isfinite(x) && std::isfinite(y);
}

enum class WalkEnd { Open, Closed };

// Walks the curve from (x, y) in `direction` (+1 or -1 along (-fy, fx)),
// drawing it: a tangent step about PixelsPerStep long, then a correction.
WalkEnd Walk(Level& l, double x, double y, double direction, int maxSteps) {
  double sx = x, sy = y;
  Pen pen;
  PenTo(pen, PixelOfX(x), PixelOfY(y));
  for (int i = 0; i < maxSteps && ErrorText.empty(); i++) {
    double fx, fy;
    if (!Gradient(l, x, y, fx, fy))
      return WalkEnd::Open;
    // The gradient turned by a right angle, along which f does not change to first order.
    double tx = -fy * direction, ty = fx * direction;
    double pixels = PixelLength(tx, ty);
    // Dividing by the pixel length makes the tangent step the same on the picture however steep
    // the function is.
    double nx = x + tx * PixelsPerStep / pixels, ny = y + ty * PixelsPerStep / pixels;
    if (!Correct(l, nx, ny, 4))
      return WalkEnd::Open;
    if (PixelLength(nx - x, ny - y) > 4 * PixelsPerStep)
      return WalkEnd::Open;  // the corrector jumped to another branch
    x = nx;
    y = ny;
    PenTo(pen, PixelOfX(x), PixelOfY(y));
    if (!InsideWindow(x, y))
      return WalkEnd::Open;
    // The first points lie close to the start anyway, so closing is tested from the fifth step on.
    // Coming within 4.8 pixels then counts as a full round, and the last stroke joins the start
    // exactly.
    if (i > 3 && PixelLength(x - sx, y - sy) < PixelsPerStep * 1.2) {
      PenTo(pen, PixelOfX(sx), PixelOfY(sy));
      return WalkEnd::Closed;
    }
  }
  return WalkEnd::Open;
}

// Operands in order: f, level or levels, x, x0, y, y0 and an optional number of steps.
void LevelCurves(Cell* node, Cell* const* o, int n, DrawPass pass) {
  double x0 = 0, y0 = 0, stepsValue = DefaultLevelSteps;
  Cell* levels = EvaluateCopy(o[1]);
  bool ok = ErrorText.empty() && EvaluateReal(o[3], x0) && EvaluateReal(o[5], y0);
  if (ok && n > 6)
    ok = EvaluateReal(o[6], stepsValue) && stepsValue >= 1 && stepsValue <= 100000;
  double cs[MaxStarts];
  int count = 0;
  if (ok && levels && levels->kind == CellKind::List) {
    // The count is tested before the array is written, so a list of more than 100 levels is
    // refused without overrunning `cs`. An empty list passes and draws no curve.
    for (const Cell* c = levels->elements; c && ok; c = c->next)
      ok = count < MaxStarts && CellAsReal(c, cs[count++]);
  } else if (ok) {
    ok = CellAsReal(levels, cs[count++]);
  }
  FreeCells(levels);
  if (!ErrorText.empty())
    return;
  if (!ok) {
    SetError("LEVELC needs a real level (or a list of them), a real starting point and up to "
             "100000 steps");
    return;
  }
  Plane p;
  p.f = o[0];
  if (!BindVariable(o[2], p.x) || !BindVariable(o[4], p.y))
    return;
  StartPlaneDrawing(pass);
  bool missed = false;
  for (int i = 0; i < count && ErrorText.empty(); i++) {
    // Every level sets out from the same starting point, which Correct moves onto its own curve.
    Level l{&p, cs[i], WindowSpan() * 1e-7};
    double x = x0, y = y0;
    StartCurve();
    if (!Correct(l, x, y, NewtonSteps)) {
      missed = true;
      continue;
    }
    int steps = static_cast<int>(stepsValue);
    // An open curve is followed from the same point the other way, with the full number of steps
    // again; a closed one is already complete.
    if (Walk(l, x, y, 1, steps) == WalkEnd::Open)
      Walk(l, x, y, -1, steps);
  }
  if (!ErrorText.empty())
    return;
  RecordCommand(node, pass);
  if (missed && pass == DrawPass::Live)
    NoticeText = "LEVELC found no level curve near the starting point";
}

}  // namespace

// `result` gets the counts for both commands, and only HISTOGRAM draws. With other than four
// operands it returns without setting a result or an error.
void FrequencyFunction(Cell* node, Cell*& result, bool histogram, DrawPass pass) {
  Cell* o[4] = {};
  if (NodeOperands(node, o, 4) != 4)
    return;
  static Classes k;  // the tally is large; FREQUENCIES does not nest
  k = Classes{};
  Cell* data = EvaluateCopy(o[0]);
  double classes = 0;
  bool ok = ErrorText.empty() && EvaluateReal(o[1], k.low) && EvaluateReal(o[2], k.high) &&
            EvaluateReal(o[3], classes);
  // Tested before CountClasses because it divides by the width and the class count and relies on
  // the tally being large enough.
  ok = ok && k.low < k.high && classes == std::floor(classes) && classes >= 1 &&
       classes <= MaxClasses;
  if (ok) {
    k.count = static_cast<int>(classes);
    ok = CountClasses(data, k);
  }
  if (!ErrorText.empty() || !ok) {
    if (ErrorText.empty())
      SetError(std::string(OperatorTable[node->op].name) +
               " needs a list of numbers, low < high and from 1 to 1000 classes");
    FreeCells(data);
    return;
  }
  result = CountsList(k);
  if (histogram && node->op == OP_HISTOGRAM) {
    DrawBars(k, pass);
    Cell* evaluated[4] = {data, NewValueCell(RealValue(k.low)), NewValueCell(RealValue(k.high)),
                          NewValueCell(RealValue(classes))};
    // Must follow DrawBars, which starts a new picture in a live pass and so forgets the display
    // list. The values are recorded instead of the expressions, and since RecordEvaluated takes
    // none of them, they are freed here.
    RecordEvaluated(OP_HISTOGRAM, evaluated, 4, pass);
    for (int i = 1; i < 4; i++)
      FreeCells(evaluated[i]);
  }
  FreeCells(data);
}

void FieldCommand(Cell* node, DrawPass pass) {
  Cell* o[6] = {};
  int n = NodeOperands(node, o, 6);
  if (n < 4 || n > 6) {
    SetError("FIELD needs x', y', the variable x, the variable y and up to two grid sizes");
    return;
  }
  // The second variable may come fourth or fifth. FIELD(f, g, x, y, 30, 20) and FIELD(f, g, x, 30,
  // y, 20) both give 30 columns and 20 rows; without sizes the grid is 20 by 15.
  Cell* yName = IsBoundName(o[3]) ? o[3] : o[4];
  Cell* columnsCode = yName == o[3] ? (n > 4 ? o[4] : nullptr) : o[3];
  Cell* rowsCode = n > 5 ? o[5] : nullptr;
  int columns = 0, rows = 0;
  bool ok = IsBoundName(yName) && GridSize(columnsCode, DefaultFieldColumns, columns) &&
            GridSize(rowsCode, DefaultFieldRows, rows);
  if (!ErrorText.empty())
    return;
  if (!ok) {
    SetError("FIELD needs grid sizes from 1 to 200");
    return;
  }
  Plane p;
  p.f = o[0];
  p.g = o[1];
  if (!BindVariable(o[2], p.x) || !BindVariable(yName, p.y))
    return;
  // Any constant as x' selects this, not just 1.
  bool slopes = o[0]->kind == CellKind::Constant;  // FIELD(1, g, ...): y' = g as a slope field
  StartPlaneDrawing(pass);
  StartCurve();
  double l = ToDouble(PictureSettings.windowLeft), r = ToDouble(PictureSettings.windowRight);
  double b = ToDouble(PictureSettings.windowBottom), t = ToDouble(PictureSettings.windowTop);
  // Four fifths of the smaller side of a grid cell, so neighbouring marks do not touch: cells of
  // 32 by 20 pixels give marks of 16.
  double length = 0.8 * std::min(FrameWidth / double(columns), FrameHeight / double(rows));
  for (int i = 0; i < columns && ErrorText.empty(); i++)
    for (int j = 0; j < rows && ErrorText.empty(); j++) {
      // Marks sit at cell centres: a window from 0 to 10 with 20 columns has them at 0.25, 0.75
      // and so on up to 9.75.
      double x = l + (i + 0.5) * (r - l) / columns, y = b + (j + 0.5) * (t - b) / rows;
      double u, v;
      if (!Velocity(p, x, y, u, v))
        continue;
      // Both components are scaled by the same small factor and then turned into pixels, so the
      // mark has the slope the flow shows on the picture even when the axes differ in scale.
      // FieldMark sets the length, so speed does not show.
      double dx = PixelOfX(x + u * 1e-3 * (r - l)) - PixelOfX(x);
      double dy = PixelOfY(y + v * 1e-3 * (r - l)) - PixelOfY(y);
      FieldMark(PixelOfX(x), PixelOfY(y), dx, dy, length, !slopes);
    }
  if (ErrorText.empty())
    RecordCommand(node, pass);
}

// Checks the operand layout for both commands. TRAJ must have all seven operands, LEVELC can do
// without the last; LEVELC leaves `result` untouched.
void TrajectoryFunction(Cell* node, Cell*& result, bool levelCurves, DrawPass pass) {
  Cell* o[7] = {};
  int n = NodeOperands(node, o, 7);
  bool shape = n >= 6 && n <= 7 && IsBoundName(o[2]) && IsBoundName(o[4]);
  if (!shape || (!levelCurves && n != 7)) {
    SetError(levelCurves ? "LEVELC needs f, c, x, x0, y, y0 and at most a number of steps"
                         : "TRAJ needs x', y', x, x0, y, y0 and a time");
    return;
  }
  if (levelCurves)
    LevelCurves(node, o, n, pass);
  else
    Trajectories(node, o, result, pass);
}
