// ModuleCompilers: the compile rules that belong to modules above this
// layer, which the expression and argument compilers call by these names.
// They are declared here and defined by their modules: the brace literals
// by modules/BraceLiteral, the argument lists of the graphics and matrix
// operators by modules/GraphicsArguments. The compilers name no module.
#pragma once

struct Cell;
struct SplitList;

// Compiles tokens first..last (the inside of the braces; last = first - 1
// for {}) into `out`, set to null first.
void CompileBraceLiteral(int first, int last, Cell*& out);

// True for the operators whose argument lists CompileGraphicsArguments compiles.
bool HasGraphicsArguments(int op);

// Declares the bound variables of `op` and compiles every piece of `split`
// at level 1 onto the end of `operands`. The expressions before the first
// bound variable and the bound variables themselves see every bound name;
// the other (range) arguments compile with all of them hidden. `first` is
// the token after the operator and `last` the primary's last token.
// Returns the number of names declared, for the caller to release.
int CompileGraphicsArguments(const SplitList& split, int op, int first, int last, Cell*& operands);
