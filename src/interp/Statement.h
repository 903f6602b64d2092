// Statement: the statement module. Runs the PROCEDUREs and FUNCTIONs of the
// subroutine window: a heading "PROCEDURE NAME(a, b)" or "FUNCTION NAME(a)"
// and the logical lines below it down to its matching END (blocks nest).
//
// A call binds the arguments to the parameters in records of the variable
// store that live for the call only: the parameters of the calls in
// progress outside it are hidden meanwhile, so a routine sees its own
// parameters and the calculator's variables. A parameter whose name begins
// with % takes its argument as written, a formula that is evaluated each
// time the routine uses it (the caller's parameters in it are put in at the
// call). The lines of a routine run as entries do, with EvaluatingInput
// set; the statement lines are carried out by the handlers below, which
// leave marker values (IfTrue, WhileFalse, For ...) that the runner reads.
//
// Owns, in one record (Statement.cpp), the running calls (their parameter records), the block plans
// of the routines of the outermost call in progress (forgotten when it ends, so an edited line is
// always run as it stands) and the output view of WRITE: a cleared screen that the first WRITE of a
// call brings up and that waits for a key when the outermost call ends. In batch mode WRITE prints
// on standard output and INPUT reads standard input. A FOR loop whose body is of plain numbers runs
// on slots (interp/SlotLoop): the runner hands it the plan and the loop stack where the body starts
// and goes on at the step it gives back. The plan's records are RoutinePlan.h's. Errors: a failing
// line, a block without its END, an ELSE, UNTIL or EXIT without its opening statement, a wrong
// argument count, a condition that is neither TRUE nor FALSE, a FOR with a zero STEP: the message
// is the pending error and ErrorLine is the first piece of the failing line of the innermost
// routine (a temporary line marked endOfLines when the failure lies past the last line of the
// window; the main loop frees it).
#pragma once

#include <cstdint>
#include <string_view>

struct Cell;
struct EditLine;

void InitStatementModule();

// Statement handlers; the interpreter refuses them while EvaluatingInput is
// false. IF, WHILE and UNTIL evaluate their condition and leave a marker
// (IfTrue/IfFalse, WhileTrue/WhileFalse, UntilTrue/UntilFalse) in `result`;
// REPEAT leaves Repeat; FOR leaves a For marker followed by the start, end
// and step values; RETURN leaves its value. The caller frees `result`.
void IfStatement(Cell* node, Cell*& result);
void WhileStatement(Cell* node, Cell*& result);
void RepeatStatement(Cell*& result);
void UntilStatement(Cell* node, Cell*& result);
void ForStatement(Cell* node, Cell*& result);
// INPUT INPUTS INPUT@ INPUTS@: asks for a line and assigns it (evaluated,
// or as a string for INPUTS) to the variable; asks again after an error or
// an UNDEFINED value. ESC interrupts the run.
void InputStatement(Cell* node);
// Its values as one line of output (strings without quotes).
void WriteStatement(Cell* node);
void ReturnStatement(Cell* node, Cell*& result);
void ShowTextScreen();  // TEXT, and before the variables panel is drawn
// A call of a PROCEDURE or FUNCTION of the subroutine window by the name
// cell `call`; `procedure` is the first piece of its heading. A FUNCTION
// gives a new chain (its RETURN value, UNDEFINED when it ends without one)
// that the caller owns; a PROCEDURE gives null.
void CallProcedure(Cell* call, EditLine* procedure, Cell*& result);
// CallProcedure for such a call whose arguments are evaluated already:
// `values` holds one cell for each (the call takes the chain over, its
// steps counted). A plain RETURN value comes back in `value` with `plain`
// set; any other value as the chain `result`, which the caller owns; after
// an error neither.
// The formula a FUNCTION returns when its first line is a RETURN of a
// formula without calls (constants, names without arguments and operators
// on them), or null. Its plan is made if need be (and a failure set as
// the pending error).
const Cell* ReturnedFormulaOf(EditLine* procedure);
// Whether a call would hide `record` from the routine it calls: a
// parameter of the innermost call in progress.
struct VariableRecord;
bool HiddenByACall(const VariableRecord* record);
struct PlainNumber;
void CallFunctionOnValues(EditLine* procedure, Cell* values, bool& plain, PlainNumber& value,
                          Cell*& result);
// The calls in progress (0 between entries).
int ProcedureDepth();
// The lines x[i] = v and l = l | y that ran on the plain path (an element
// written in place, a plain number appended), since the program started.
long ListLinesRunPlain();
// A number for the outermost call in progress, new for each (0 when no
// call is in progress). The lines of the subroutine window stay as they are
// while it lasts, so what a name found among them may be noted for it.
uint32_t ProcedureRun();
