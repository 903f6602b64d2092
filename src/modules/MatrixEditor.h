// MatrixEditor: the matrix editor (MEDIT). MEDIT(m) edits the matrix of
// the variable m on a screen of its own: a title row with the name and
// size, column and row numbers, a grid of cells that scrolls both ways
// with the current cell highlighted, the current cell's whole text on the
// bottom rows and a key line.
//
// Keys: arrows move a cell, PgUp/PgDn a page of rows, Home/End to the
// first and last column, Ctrl-Left/Ctrl-Right a page of columns,
// Ctrl-Up/Ctrl-Down to the first and last row. Enter, or a printable key,
// edits the cell on a line at the bottom; the line is evaluated as an
// entry line (an error shows in a box and leaves the cell as it was). F3
// inserts or deletes a row, F4 a column. Esc stores the matrix into the
// variable and leaves the notice "Matrix stored in <name>".
//
// A variable without a value starts as {0}; a list becomes a column; any
// other value a 1 x 1 matrix.
// Owns no state beyond one run. Sets WorkingSuppressed while it runs and
// saves and restores the screen. Errors: "MEDIT needs the name of a
// variable"; "MEDIT works on the screen only" in batch runs; the variable
// store's messages for a name that is a function or a built-in word.
#pragma once

struct Cell;

void InitMatrixEditorModule();

void MatrixEditCommand(Cell* node);  // MEDIT
