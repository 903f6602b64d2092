// Graphics3D: the 3-D graphics module: GRAPH3D (a height over a rectangle),
// PARAMG3D (a parametric surface), MATRIXG (a matrix's elements as heights
// over its columns and rows) and CURVE3D (a space curve).
//
// Owns ShownScene (the mesh of the 3-D picture on the framebuffer) and
// KeptScene (the mesh of the last graph when it is a 3-D one), and lends the
// graph display SpacePictures: on a finished 3-D picture Left and Right turn
// the azimuth by 15 degrees, Up and Down the elevation by 10 (within -90 to
// 90), drawing the kept mesh again without a new evaluation; F9 brings the
// last 3-D graph back with the same keys. Every graph is a fresh picture,
// and its graph name is the one character 199, so CROSSX and CROSSY are
// UNDEFINED while it is the picture.
// Errors: those of the operands and of the sampling (modules/Graphics3DMesh.h);
// then nothing is drawn and the old picture stays.
#pragma once

#include "modules/Graphics3DView.h"

struct Cell;
struct PictureModule;
struct Scene3D;

extern Scene3D ShownScene;
extern Scene3D KeptScene;
extern const PictureModule SpacePictures;

void InitGraphics3DModule();

// GRAPH3D PARAMG3D MATRIXG CURVE3D: samples the operands of `node`, then
// draws the picture afresh and shows it.
void Graph3DCommand(Cell* node);

// Draws `scene` on a cleared framebuffer in the present view: with PictureSettings.axes
// the box's back edges and the labelled axes, then the surfaces far to near
// (or the curves). When memory is short for the projected points and the
// painter's list it sets "Not enough memory to hold graph" and leaves the
// picture as it was.
void DrawScene3D(const Scene3D& scene);

// The projection of the picture in the present view (tests probe with it).
Projection Graph3DProjection();

// Frees both scenes (tests, and the end of the program).
void ForgetScenes3D();
