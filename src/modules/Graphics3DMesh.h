// Graphics3DMesh: the sampled points of a 3-D graph and the sampling itself.
//
// A scene is what one GRAPH3D, PARAMG3D, MATRIXG or CURVE3D drew: one mesh a
// surface or curve (a list-valued expression gives several), each a grid of
// points in graph coordinates, and the box they are drawn in. It is kept
// with the picture, so that turning the view draws it again without a new
// evaluation. Point blocks are taken through platform/Heap.
//
// Owns nothing global. Errors: operands that are not what the form needs
// ("The ranges of a 3-D graph must be real numbers", "A range of a 3-D graph
// must not be empty", "Grid counts must be whole numbers from 1 to 200",
// "CURVE3D takes 2 to 10000 points", "MATRIXG expects a matrix of numbers",
// "At most 16 surfaces or curves in one 3-D graph", "No point of the graph is
// a real number"), "Not enough memory to hold graph", ESC and the errors of
// the expressions sampled stop the sampling with the pending error.
#pragma once

#include "modules/Graphics3DView.h"

struct Cell;

constexpr int MaxGridCount = 200;  // quadrilaterals along one side of a surface
constexpr int MaxCurvePoints = 10000;
constexpr int MaxMeshes = 16;  // surfaces or curves of one graph

struct Mesh3D {
  int columns = 0, rows = 0;  // points along the first and second parameter; a curve has 1 row
  double* points = nullptr;   // columns * rows * 3 coordinates x, y, z, row by row; NaN where
                              // the sample is not a real number. HeapTake'd, freed by FreeScene
};

struct Scene3D {
  bool curves = false;  // CURVE3D: polylines; otherwise surfaces of quadrilaterals
  int count = 0;        // meshes in use
  Mesh3D mesh[MaxMeshes];
  Box3D box{};                // graph coordinates drawn in the normalised box
  char axisName[3][13] = {};  // the axes' labels (user names of the variables)
};

void FreeScene(Scene3D& scene);
// A deep copy into `to` (freed first); false, with `to` empty, when memory is short.
bool CopyScene(const Scene3D& from, Scene3D& to);
// Moves `from` into `to` (freed first); `from` is left empty.
void MoveScene(Scene3D& from, Scene3D& to);

// Evaluates the operands of the 3-D operator cell `node` (laid out as
// modules/Graphics3DArguments says) and samples its meshes into `scene`,
// binding the variables while it runs. On an error `scene` is left empty.
void SampleGraph3D(Cell* node, Scene3D& scene);
