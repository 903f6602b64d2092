#include "modules/Graphics3DMesh.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "interp/Evaluator.h"
#include "interp/RunEntry.h"
#include "lang/Cells.h"
#include "modules/Graphics3DArguments.h"
#include "names/BoundVariables.h"
#include "names/NameRules.h"
#include "platform/Heap.h"
#include "platform/PendingError.h"
#include "screen/StatusLine.h"
#include "value/OperatorTable.h"
#include "value/ValueRecord.h"

namespace {

constexpr double NoNumber = std::numeric_limits<double>::quiet_NaN();

// ---- Scene records ----------------------------------------------------------

long MeshBytes(int columns, int rows) { return 3L * columns * rows * sizeof(double); }

// A new mesh of columns x rows points, all NaN; false with the error set
// when memory is short or the scene is full.
bool AddMesh(Scene3D& scene, int columns, int rows) {
  if (scene.count == MaxMeshes) {
    SetError("At most 16 surfaces or curves in one 3-D graph");
    return false;
  }
  long bytes = MeshBytes(columns, rows);
  if (NotEnoughMemory(bytes)) {
    SetError("Not enough memory to hold graph");
    return false;
  }
  Mesh3D& m = scene.mesh[scene.count++];
  m.columns = columns;
  m.rows = rows;
  m.points = static_cast<double*>(HeapTake(bytes));
  for (long k = 0; k < 3L * columns * rows; k++)
    m.points[k] = NoNumber;
  return true;
}

double* PointOf(Mesh3D& m, int column, int row) {
  return m.points + 3L * (row * m.columns + column);
}

// ---- Operands ---------------------------------------------------------------

// The real number a cell holds, or NaN.
double NumberOfCell(const Cell* c) {
  if (!c || c->kind != CellKind::Constant)
    return NoNumber;
  const Value& v = c->value;
  if (IsRealKind(v.kind) || (v.kind == ValueKind::Complex && IsZeroReal(v.im)))
    return ToDouble(v.re);
  return NoNumber;
}

// Evaluates `code` into up to MaxMeshes numbers: one for a single value, one
// an element for a list. Returns how many; NaN for what is not a real number.
int EvaluateNumbers(Cell* code, double* out) {
  Cell* result = nullptr;
  bool owned = EvaluateShared(code, result);
  int count = 1;
  out[0] = NoNumber;
  if (ErrorText.empty() && result && result->kind == CellKind::List) {
    count = 0;
    for (const Cell* e = result->elements; e && count < MaxMeshes; e = e->next)
      out[count++] = NumberOfCell(e);
    if (ChainLength(result->elements) > MaxMeshes)
      SetError("At most 16 surfaces or curves in one 3-D graph");
    count = count ? count : 1;
  } else if (ErrorText.empty()) {
    out[0] = NumberOfCell(result);
  }
  if (owned)
    FreeCells(result);
  return count;
}

// A range bound or box side: a real number, or NaN for UNDEFINED when
// `mayBeUndefined` (a side taken from the data).
double EvaluateBound(Cell* code, bool mayBeUndefined) {
  Value v;
  EvaluateToValue(false, false, code, v);
  double x = IsRealKind(v.kind) || (v.kind == ValueKind::Complex && IsZeroReal(v.im))
                 ? ToDouble(v.re)
                 : NoNumber;
  bool undefined = v.kind == ValueKind::Undefined;
  ReleaseValue(v);
  if (ErrorText.empty() && std::isnan(x) && !(undefined && mayBeUndefined))
    SetError("The ranges of a 3-D graph must be real numbers");
  return x;
}

// A sampling range: two real numbers that differ.
bool EvaluateRange(Cell* lo, Cell* hi, double& a, double& b) {
  a = EvaluateBound(lo, false);
  b = EvaluateBound(hi, false);
  if (ErrorText.empty() && a == b)
    SetError("A range of a 3-D graph must not be empty");
  return ErrorText.empty();
}

int EvaluateCount(Cell* code, int lowest, int highest, const char* message) {
  Value v;
  EvaluateToValue(false, false, code, v);
  double x = IsRealKind(v.kind) ? ToDouble(v.re) : NoNumber;
  ReleaseValue(v);
  if (ErrorText.empty() && !(x >= lowest && x <= highest && x == std::floor(x)))
    SetError(message);
  return ErrorText.empty() ? static_cast<int>(x) : 0;
}

const char* const GridCountMessage = "Grid counts must be whole numbers from 1 to 200";

// The operands of a node as an array, for the fixed layouts.
int OperandArray(Cell* node, Cell** at, int size) {
  int n = 0;
  for (Cell* c = node->operands; c && n < size; c = c->next)
    at[n++] = c;
  return n;
}

void SetAxisName(Scene3D& scene, int axis, const Cell* nameCell) {
  std::string name = nameCell && nameCell->kind == CellKind::Name ? StripBoundSuffix(nameCell->name)
                                                                  : std::string(1, "XYZ"[axis]);
  name = name.substr(0, sizeof scene.axisName[axis] - 1);
  std::memcpy(scene.axisName[axis], name.c_str(), name.size() + 1);
}

// ---- The box ----------------------------------------------------------------

// Axis k of the box: the given sides, or the extent of the data (a constant
// gets 1 either side); false, with the error, when no point is a number.
bool SettleAxis(Scene3D& scene, int k, double lo, double hi) {
  if (!std::isnan(lo) && !std::isnan(hi)) {
    if (lo == hi)
      return SetError("A range of a 3-D graph must not be empty"), false;
    scene.box.lo[k] = std::fmin(lo, hi);
    scene.box.hi[k] = std::fmax(lo, hi);
    return true;
  }
  double least = INFINITY, most = -INFINITY;
  for (int m = 0; m < scene.count; m++) {
    const Mesh3D& mesh = scene.mesh[m];
    for (long p = 0; p < static_cast<long>(mesh.columns) * mesh.rows; p++) {
      double v = mesh.points[3 * p + k];
      if (std::isfinite(v))
        least = std::fmin(least, v), most = std::fmax(most, v);
    }
  }
  if (least > most)
    return SetError("No point of the graph is a real number"), false;
  if (least == most)
    least -= 1, most += 1;
  scene.box.lo[k] = std::isnan(lo) ? least : lo;
  scene.box.hi[k] = std::isnan(hi) ? most : hi;
  if (scene.box.lo[k] >= scene.box.hi[k])
    return SetError("A range of a 3-D graph must not be empty"), false;
  return true;
}

// Box sides from `sides` operands (lo, hi for each axis from `firstAxis`), or
// from the data where they are absent or UNDEFINED.
bool SettleBox(Scene3D& scene, Cell** sides, int firstAxis) {
  for (int k = 0; k < 3 && ErrorText.empty(); k++) {
    double lo = NoNumber, hi = NoNumber;
    if (sides && k >= firstAxis) {
      lo = EvaluateBound(sides[2 * (k - firstAxis)], true);
      hi = EvaluateBound(sides[2 * (k - firstAxis) + 1], true);
    }
    if (ErrorText.empty())
      SettleAxis(scene, k, lo, hi);
  }
  return ErrorText.empty();
}

// ---- Sampling ---------------------------------------------------------------

// Samples `components` expressions (1 for a height, 3 for x, y and z) over a
// grid of columns x rows parameter values, the first parameter from a to b
// bound to `first`, the second from c to d bound to `second` (absent for a
// curve). A height takes x and y from the parameters. The first sample
// settles how many meshes a list-valued expression makes.
void SampleGrid(Scene3D& scene, Cell* const* expressions, int components, Cell* first, double a,
                double b, int columns, Cell* second, double c, double d, int rows) {
  BoundVariable u, v;
  if (!BindVariable(first, u) || (second && !BindVariable(second, v)))
    return;
  for (int row = 0; row < rows && ErrorText.empty(); row++) {
    double pv = rows > 1 ? c + (d - c) * row / (rows - 1) : c;
    if (second)
      SetBoundReal(v, ToReal6(pv));
    for (int column = 0; column < columns && ErrorText.empty(); column++) {
      double pu = a + (b - a) * column / (columns - 1);
      SetBoundReal(u, ToReal6(pu));
      PollInterrupt();
      double values[3][MaxMeshes];
      int count[3];
      for (int k = 0; k < components && ErrorText.empty(); k++)
        count[k] = EvaluateNumbers(expressions[k], values[k]);
      if (!ErrorText.empty())
        break;
      if (scene.count == 0) {
        int meshes = 1;
        for (int k = 0; k < components; k++)
          meshes = count[k] > meshes ? count[k] : meshes;
        for (int m = 0; m < meshes && ErrorText.empty(); m++)
          AddMesh(scene, columns, rows);
        if (!ErrorText.empty())
          return;
      }
      for (int m = 0; m < scene.count; m++) {
        double* p = PointOf(scene.mesh[m], column, row);
        for (int k = 0; k < components; k++) {
          // A single value serves every mesh; a shorter list leaves holes.
          double value = count[k] == 1 ? values[k][0] : m < count[k] ? values[k][m] : NoNumber;
          p[components == 1 ? 2 : k] = value;
        }
        if (components == 1) {
          p[0] = ToDouble(ToReal6(pu));
          p[1] = ToDouble(ToReal6(pv));
        }
      }
    }
  }
}

// GRAPH3D f, x, a, b, y, c, d [, zlo, zhi [, nx, ny]]
void SampleSurface(Cell* node, Scene3D& scene) {
  Cell* at[11] = {};
  int n = OperandArray(node, at, 11);
  double a, b, c, d;
  if (!EvaluateRange(at[2], at[3], a, b) || !EvaluateRange(at[5], at[6], c, d))
    return;
  int nx = DefaultGridCount, ny = DefaultGridCount;
  if (n == 11) {
    nx = EvaluateCount(at[9], 1, MaxGridCount, GridCountMessage);
    ny = EvaluateCount(at[10], 1, MaxGridCount, GridCountMessage);
  }
  double zlo = NoNumber, zhi = NoNumber;
  if (n >= 9 && ErrorText.empty()) {
    zlo = EvaluateBound(at[7], true);
    zhi = EvaluateBound(at[8], true);
  }
  if (!ErrorText.empty())
    return;
  SampleGrid(scene, at, 1, at[1], a, b, nx + 1, at[4], c, d, ny + 1);
  SetAxisName(scene, 0, at[1]);
  SetAxisName(scene, 1, at[4]);
  SetAxisName(scene, 2, nullptr);
  if (!ErrorText.empty() || !SettleAxis(scene, 0, a, b) || !SettleAxis(scene, 1, c, d))
    return;
  SettleAxis(scene, 2, zlo, zhi);
}

// PARAMG3D fx, fy, fz, u, a, b, v, c, d [, x1, x2, y1, y2, z1, z2 [, nu, nv]]
void SampleParametricSurface(Cell* node, Scene3D& scene) {
  Cell* at[17] = {};
  int n = OperandArray(node, at, 17);
  double a, b, c, d;
  if (!EvaluateRange(at[4], at[5], a, b) || !EvaluateRange(at[7], at[8], c, d))
    return;
  int nu = DefaultGridCount, nv = DefaultGridCount;
  if (n == 17) {
    nu = EvaluateCount(at[15], 1, MaxGridCount, GridCountMessage);
    nv = EvaluateCount(at[16], 1, MaxGridCount, GridCountMessage);
  }
  if (!ErrorText.empty())
    return;
  SampleGrid(scene, at, 3, at[3], a, b, nu + 1, at[6], c, d, nv + 1);
  if (ErrorText.empty())
    SettleBox(scene, n >= 15 ? at + 9 : nullptr, 0);
}

// CURVE3D fx, fy, fz, t, a, b [, points [, x1, x2, y1, y2, z1, z2]]
void SampleCurve(Cell* node, Scene3D& scene) {
  Cell* at[13] = {};
  int n = OperandArray(node, at, 13);
  double a, b;
  if (!EvaluateRange(at[4], at[5], a, b))
    return;
  int points = DefaultCurvePoints;
  if (n >= 7)
    points = EvaluateCount(at[6], 2, MaxCurvePoints, "CURVE3D takes 2 to 10000 points");
  if (!ErrorText.empty())
    return;
  scene.curves = true;
  SampleGrid(scene, at, 3, at[3], a, b, points, nullptr, 0, 0, 1);
  if (ErrorText.empty())
    SettleBox(scene, n == 13 ? at + 7 : nullptr, 0);
}

// MATRIXG M [, zlo, zhi]: the height M[i, j] over column j and row i.
void SampleMatrix(Cell* node, Scene3D& scene) {
  Cell* at[3] = {};
  int n = OperandArray(node, at, 3);
  Cell* m = nullptr;
  bool owned = EvaluateShared(at[0], m);
  if (ErrorText.empty() && (!m || m->kind != CellKind::Matrix || m->rows < 1 || m->columns < 1))
    SetError("MATRIXG expects a matrix of numbers");
  if (ErrorText.empty() && AddMesh(scene, m->columns, m->rows)) {
    for (int i = 1; i <= m->rows; i++)
      for (int j = 1; j <= m->columns; j++) {
        double* p = PointOf(scene.mesh[0], j - 1, i - 1);
        p[0] = j;
        p[1] = i;
        p[2] = NumberOfCell(MatrixElement(m, i, j));
      }
  }
  if (owned)
    FreeCells(m);
  double zlo = NoNumber, zhi = NoNumber;
  if (n == 3 && ErrorText.empty()) {
    zlo = EvaluateBound(at[1], true);
    zhi = EvaluateBound(at[2], true);
  }
  std::strcpy(scene.axisName[0], "COLUMN");
  std::strcpy(scene.axisName[1], "ROW");
  std::strcpy(scene.axisName[2], "M");
  if (!ErrorText.empty() || scene.count == 0)
    return;
  // A single row or column still gets a box of some depth.
  SettleAxis(scene, 0, 1, scene.mesh[0].columns > 1 ? scene.mesh[0].columns : 2);
  SettleAxis(scene, 1, 1, scene.mesh[0].rows > 1 ? scene.mesh[0].rows : 2);
  if (ErrorText.empty())
    SettleAxis(scene, 2, zlo, zhi);
}

}  // namespace

void FreeScene(Scene3D& scene) {
  for (int m = 0; m < scene.count; m++)
    HeapGive(scene.mesh[m].points);
  scene = Scene3D{};
}

bool CopyScene(const Scene3D& from, Scene3D& to) {
  FreeScene(to);
  long bytes = 0;
  for (int m = 0; m < from.count; m++)
    bytes += MeshBytes(from.mesh[m].columns, from.mesh[m].rows);
  if (NotEnoughMemory(bytes))
    return false;
  to = from;
  for (int m = 0; m < from.count; m++) {
    long size = MeshBytes(from.mesh[m].columns, from.mesh[m].rows);
    to.mesh[m].points = static_cast<double*>(HeapTake(size));
    std::memcpy(to.mesh[m].points, from.mesh[m].points, size);
  }
  return true;
}

void MoveScene(Scene3D& from, Scene3D& to) {
  FreeScene(to);
  to = from;
  from = Scene3D{};
}

void SampleGraph3D(Cell* node, Scene3D& scene) {
  FreeScene(scene);
  switch (node->op) {
  case OP_GRAPH3D:
    SampleSurface(node, scene);
    break;
  case OP_PARAMG3D:
    SampleParametricSurface(node, scene);
    break;
  case OP_CURVE3D:
    SampleCurve(node, scene);
    break;
  default:
    SampleMatrix(node, scene);
    break;
  }
  if (!ErrorText.empty())
    FreeScene(scene);
}
