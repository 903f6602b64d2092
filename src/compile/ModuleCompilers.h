// ModuleCompilers: the seam through which the expression and argument
// compilers call the compile rules of modules above this layer: the brace
// literals (modules/BraceLiteral) and the argument lists of the graphics
// and matrix operators (modules/GraphicsArguments). The compilers call the
// record's routines; ConnectModules (modules/Modules) fills it at start-up.
// The compilers name no module.
#pragma once

struct Cell;
struct SplitList;

struct ModuleCompilerRoutines {
  // Compiles tokens first..last (the inside of the braces; last = first - 1
  // for {}) into `out`, set to null first.
  void (*compileBraceLiteral)(int first, int last, Cell*& out);
  // True for the operators whose argument lists compileGraphicsArguments compiles.
  bool (*hasGraphicsArguments)(int op);
  // Declares the bound variables of `op` and compiles every piece of `split`
  // at level 1 onto the end of `operands`. The expressions before the first
  // bound variable and the bound variables themselves see every bound name;
  // the other (range) arguments compile with all of them hidden. `first` is
  // the token after the operator and `last` the primary's last token.
  // Returns the number of names declared, for the caller to release.
  int (*compileGraphicsArguments)(const SplitList& split, int op, int first, int last,
                                  Cell*& operands);
};

// Defined in compile/ModuleCompilers.cpp; filled by ConnectModules.
extern ModuleCompilerRoutines ModuleCompilers;
