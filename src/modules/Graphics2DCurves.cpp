// The graph commands of the 2-D module: GRAPH and its kin sample the function
// once per pixel column and refine where the curve is steep; PARAMG and
// POLARG go through the parameter in equal steps.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "interp/Evaluator.h"
#include "lang/Cells.h"
#include "modules/Graphics2D.h"
#include "modules/Graphics2DDraw.h"
#include "platform/Graphics.h"
#include "platform/PendingError.h"
#include "value/OperatorTable.h"
#include "value/Settings.h"

namespace {

constexpr double RefineGap = 6;     // pixels: a steeper step between samples is looked at closer
constexpr int JumpDepth = 12;       // halvings of a column before a step counts as a jump
constexpr int EdgeDepth = 8;        // halvings that find where the function stops being defined
constexpr int ColumnBudget = 256;   // evaluations one column may take in refinement
constexpr int QuickStride = 4;      // QUICKG samples every fourth column
constexpr int MaxSegments = 10000;  // PARAMG and POLARG

// A sample of one curve: x in graph units, y in pixels, ok when it is real.
struct Sample {
  double x, py;
  bool ok;
};

double ClampedY(double py) { return std::clamp(py, -1.0, FrameHeight + 0.0); }

struct Curve {
  BoundFunction f;
  Pen pen;
  int budget = 0;
};

Sample SampleAt(Curve& c, double x) {
  double y = 0;
  bool ok = ValueAt(c.f, x, y);
  return {x, ok ? PixelOfY(y) : 0, ok};
}

void DrawTo(Curve& c, const Sample& s) { PenTo(c.pen, PixelOfX(s.x), s.py); }

// Draws from a (where the pen is) to b, halving the interval where the step
// is steep or the function stops being defined. A step that stays steep down
// to a sliver of a pixel is a jump (TAN's asymptote): the pen is lifted.
void Connect(Curve& c, const Sample& a, const Sample& b, int depth) {
  if (!ErrorText.empty())
    return;
  if (!a.ok && !b.ok) {
    PenUp(c.pen);
    return;
  }
  bool both = a.ok && b.ok;
  bool steep = both && std::fabs(ClampedY(a.py) - ClampedY(b.py)) > RefineGap;
  if (both && !steep) {
    DrawTo(c, b);
    return;
  }
  bool exhausted = c.budget <= 0 || depth >= (both ? JumpDepth : EdgeDepth);
  if (exhausted) {
    if (both && c.budget <= 0) {
      DrawTo(c, b);  // out of patience: show the step rather than nothing
      return;
    }
    PenUp(c.pen);
    if (b.ok)
      DrawTo(c, b);
    return;
  }
  c.budget--;
  Sample m = SampleAt(c, (a.x + b.x) / 2);
  Connect(c, a, m, depth + 1);
  Connect(c, m, b, depth + 1);
}

enum class Mode { Lines, Dots, Quick };

void DrawFunction(Curve& c, Mode mode) {
  int stride = mode == Mode::Quick ? QuickStride : 1;
  Sample last{};
  for (int column = 0; column < FrameWidth + stride - 1 && ErrorText.empty(); column += stride) {
    int px = std::min(column, FrameWidth - 1);
    Sample s = SampleAt(c, GraphXOfPixel(px));
    if (mode == Mode::Dots) {
      if (s.ok)
        DotAt(px, s.py);
      continue;
    }
    c.budget = ColumnBudget;
    if (column == 0 || mode == Mode::Quick) {
      if (!s.ok)
        PenUp(c.pen);
      else
        DrawTo(c, s);
    } else {
      Connect(c, last, s, 0);
    }
    last = s;
  }
}

// SKETCH: the window's bottom and top fitted to the values the curves take
// over its width, with a twentieth of the range to spare on each side.
bool FitWindowToCurves(Curve* curves, int count) {
  double low = INFINITY, high = -INFINITY;
  for (int i = 0; i < count && ErrorText.empty(); i++)
    for (int px = 0; px < FrameWidth && ErrorText.empty(); px++) {
      double y;
      if (ValueAt(curves[i].f, GraphXOfPixel(px), y) && std::fabs(y) < 1e30) {
        low = std::min(low, y);
        high = std::max(high, y);
      }
    }
  if (!ErrorText.empty())
    return false;
  if (!(low <= high)) {
    SetError("SKETCH found no real values of the function in the window");
    return false;
  }
  double margin = (high - low) / 20;
  if (margin <= std::fabs(high) * 1e-9 || margin == 0)
    margin = std::max(1.0, std::fabs(high) / 10);
  PictureSettings.windowBottom = ToReal6(low - margin);
  PictureSettings.windowTop = ToReal6(high + margin);
  StartNewPicture();
  return true;
}

constexpr int MaxCurves = 64;  // elements of a list drawn as separate curves

void FunctionGraph(Cell* node, DrawPass pass) {
  Cell* operands[2] = {};
  if (NodeOperands(node, operands, 2) != 2)
    return;
  BoundVariable variable;
  if (!BindVariable(operands[1], variable))
    return;
  BoundFunction f{operands[0], &variable, -1};
  int elements = CurveCount(f, GraphXOfPixel(0));
  if (!ErrorText.empty())
    return;
  int count = elements < 0 ? 1 : std::min(elements, MaxCurves);
  Curve curves[MaxCurves];
  for (int i = 0; i < count; i++)
    curves[i] = Curve{{operands[0], &variable, elements < 0 ? -1 : i}, {}, 0};
  if (node->op == OP_SKETCH && pass == DrawPass::Live && !FitWindowToCurves(curves, count))
    return;
  StartPlaneDrawing(pass);
  Mode mode = node->op == OP_DOTGRAPH ? Mode::Dots
              : node->op == OP_QUICKG ? Mode::Quick
                                      : Mode::Lines;
  for (int i = 0; i < count && ErrorText.empty(); i++) {
    StartCurve();
    DrawFunction(curves[i], mode);
  }
  RecordCommand(node, pass);
}

// PARAMG(x(t), y(t), t, t0, t1, n) and POLARG(r(t), t, t0, t1, n): n equal
// steps of the parameter; the pen lifts where a value is not real.
void StepGraph(Cell* node, DrawPass pass) {
  bool polar = node->op == OP_POLARG;
  Cell* o[6] = {};
  int n = NodeOperands(node, o, 6);
  if (n != (polar ? 5 : 6))
    return;
  Cell** range = polar ? o + 2 : o + 3;
  double t0, t1, steps;
  bool ok =
      EvaluateReal(range[0], t0) && EvaluateReal(range[1], t1) && EvaluateReal(range[2], steps);
  if (!ErrorText.empty())
    return;
  if (!ok || steps != std::floor(steps) || steps < 1 || steps > MaxSegments) {
    SetError(std::string(OperatorTable[node->op].name) +
             " needs real limits and a whole number of steps from 1 to 10000");
    return;
  }
  BoundVariable variable;
  if (!BindVariable(polar ? o[1] : o[2], variable))
    return;
  BoundFunction fx{o[0], &variable, -1}, fy{o[1], &variable, -1};
  double toRadians = polar && NumberSettings.degreeMode ? std::numbers::pi / 180 : 1;
  StartPlaneDrawing(pass);
  StartCurve();
  Pen pen;
  int count = static_cast<int>(steps);
  for (int i = 0; i <= count && ErrorText.empty(); i++) {
    double t = t0 + (t1 - t0) * i / count, x = 0, y = 0;
    bool real = polar ? ValueAt(fx, t, x) : ValueAt(fx, t, x) && ValueAt(fy, t, y);
    if (real && polar) {
      double r = x;
      x = r * std::cos(t * toRadians);
      y = r * std::sin(t * toRadians);
    }
    if (!real)
      PenUp(pen);
    else
      PenTo(pen, PixelOfX(x), PixelOfY(y));
  }
  RecordCommand(node, pass);
}

}  // namespace

bool ValueAt(const BoundFunction& f, double t, double& y) {
  SetBoundReal(*f.variable, ToReal6(t));
  Cell* r = nullptr;
  bool owned = EvaluateShared(f.code, r);
  const Cell* c = r;
  if (f.element >= 0) {
    c = r && r->kind == CellKind::List ? r->elements : nullptr;
    for (int i = 0; i < f.element && c; i++)
      c = c->next;
  }
  bool ok = ErrorText.empty() && CellAsReal(c, y);
  if (owned)
    FreeCells(r);
  return ok;
}

int CurveCount(const BoundFunction& f, double t) {
  SetBoundReal(*f.variable, ToReal6(t));
  Cell* r = nullptr;
  bool owned = EvaluateShared(f.code, r);
  int count = r && r->kind == CellKind::List ? ChainLength(r->elements) : -1;
  if (owned)
    FreeCells(r);
  return count;
}

void GraphCommand(Cell* node, DrawPass pass) {
  if (node->op == OP_PARAMG || node->op == OP_POLARG)
    StepGraph(node, pass);
  else
    FunctionGraph(node, pass);
}
