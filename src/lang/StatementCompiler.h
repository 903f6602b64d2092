// StatementCompiler: compiles a logical line of either window into its
// first EditLine: targets, code, compile state, extra, or an error text.
#pragma once

struct EditLine;

// Compiles the logical line whose last piece is `last`.
void CompileLine(EditLine* last);
