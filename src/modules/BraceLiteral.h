// BraceLiteral: the compiler of brace literals, the text between { and }.
//
// {a, b, c} (no ";" at depth 0) is a list constructor, the same cell as
// (a, b, c): a List cell of count -1. {a, b; c, d} (and {a, b;} for a single
// row) is a matrix written out: a MatrixForm cell over a chain of Row cells,
// one an element, row by row, with the end-of-row flag on the last element
// of each row. {} is the empty list.
//
// Owns no state. Errors: rows of different lengths set "Rows of a matrix
// must have the same number of elements"; the elements' own messages come
// from the expression compiler.
#pragma once

struct Cell;

// Compiles tokens first..last (the inside of the braces; last = first - 1
// for {}) into `out`, set to null first. The compilers reach it through
// ModuleCompilers (compile/ModuleCompilers).
void CompileBraceLiteral(int first, int last, Cell*& out);
