// MatrixEditor: the matrix editor (MEDIT).
#pragma once

void InitMatrixEditorModule();
