// MatrixEditor: the matrix editor (MEDIT).
#pragma once

struct Cell;

void InitMatrixEditorModule();

void MatrixEditCommand(Cell* node);  // MEDIT
