// GrowingList: a routine's line that makes a variable's value an element
// of a new list, v = (v, 0) or v = (i, v, w): the value moves into the new
// list instead of being copied into it and then freed, so that each turn of
// a loop costs what the other elements cost, however large v has grown.
//
// Taken only where the move cannot be told from the copy: the element is
// the bare name of the variable assigned, the variable holds a list or a
// formula with nothing to substitute (SettledValues), and the other
// elements read values and apply pure operators only (no call, nothing
// that could change the variable while they are evaluated). They are
// evaluated in their order, with the polls the evaluator makes; the move
// comes last, after every check that can fail, so that an error leaves the
// variable as it was.
//
// The same for y = SIN(y) below: the old formula becomes the operand of
// the new operator cell.
//
// Owns, in one record, the depths of the formulas grown so and the last
// elements of the lists appended to (a few of each, one a variable), read
// only while the variable's value is the one noted. Errors: those of the
// other elements, "A list cannot hold more than 32767 elements", and those
// of DefineName.
#pragma once

struct Cell;
struct EditLine;
struct Value;
struct VariableRecord;

// Runs the assignment `line` so when it is of that form and returns true;
// `assigned` is the variable that took the new list, or null when nothing
// was assigned (an error is pending, or a notice was left in ResultNotice).
// False, with nothing done, for any other line: the caller runs it.
bool AssignGrowingList(EditLine* line, VariableRecord*& assigned);

// The same for a formula: a routine's line y = SIN(y), the operator one of
// PassesKeepOperator's and its operand the bare name of the variable
// assigned, whose value is a settled formula or unknown name. The new value
// is what the evaluator would give, the operator applied through the
// simplifier; when the old value is noted as one the passes keep as it
// stands (SettledValues), it moves under the new operator cell untouched
// and the new value is noted so in turn, so that a step costs one cell
// however deep y has grown. Otherwise the simplifier runs as usual, and its
// result is noted kept when the passes gave the operand back unchanged.
// The polls are the evaluator's (the operator, its operand); the memory
// check and DefineName come before the move, so that an error leaves y as
// it was. Errors: those of the simplifier, "Not enough memory to complete
// this operation", and those of DefineName.
bool AssignGrowingFormula(EditLine* line, VariableRecord*& assigned);

// The same for l = l | y, where l holds a list with nothing to substitute:
// the elements y gives are joined to the end of l's list where it lies,
// found from a note of its last element, so that each turn of a loop costs
// what y costs, however long l has grown. y is evaluated as the evaluator
// evaluates the operand, with its polls; where it gives a matrix or no
// value, BarOperator decides as ever. Errors: those of y, "A list cannot
// hold more than 32767 elements" (l as it was), those of DefineName.
bool AssignAppendedList(EditLine* line, VariableRecord*& assigned);

// Whether the routine line of `target` = `code` is l = l | y, which
// AssignAppendedList may take; y is the code's second operand.
bool IsAppendToItself(const Cell* target, const Cell* code);

// AssignAppendedList for a line l = l | y (IsAppendToItself) whose y the
// plain path gave as `value`, a plain number, with `steps` its evaluation
// steps: where AssignAppendedList would join it to l's list (l a variable
// holding a settled list that has room, the memory check passing), it is
// joined so, with the polls and the notes of that way, and the variable is
// returned. Null, with nothing done, otherwise: the caller runs the line.
VariableRecord* AppendPlainValue(EditLine* line, const Value& value, long steps);
