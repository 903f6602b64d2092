#include "modules/MatrixEditor.h"

void InitMatrixEditorModule() {}
