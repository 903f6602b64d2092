// InputLine: the evaluation of a typed line of text as an expression (the
// entry line of the INPUT statement and of the modules' prompts).
#pragma once

#include <string>
#include <string_view>

struct Cell;

// The entry line: compiles `text` (any length up to 2048) as a plain
// expression of the calculator window and evaluates it, with the variables
// visible as the running code sees them. `result` is a new chain owned by
// the caller, or null; `error` is the compile or run-time message, or empty
// ("Entry line includes assignment to variable or function name" for an
// assignment or definition, which is not run). ErrorText is left as found
// empty, EvaluatingInput as it was.
void EvaluateInputLineInScope(std::string_view text, std::string& error, Cell*& result);
// The form offered to the modules: the same with the whole variable store
// visible (no scope limit) for its duration.
void EvaluateInputLine(std::string_view text, std::string& error, Cell*& result);
// What the entry line's compiler says of `text` (the compile message, or
// empty when it compiles); nothing runs. SAVE asks it, so that a file it
// writes is one LOAD reads back.
std::string InputLineCompileError(std::string_view text);
