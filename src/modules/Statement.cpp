/*
 * Turns the statement handlers into calls of ModuleNotAvailable, naming the operator concerned and
 * leaving `result` as the caller set it; only the return to text does real work.
 */
#include "modules/Statement.h"

#include "app/ProgramState.h"
#include "lang/OperatorTable.h"
#include "modules/Modules.h"

void InitStatementModule() {}

void IfStatement(Cell*, Cell*&) { ModuleNotAvailable(OP_IF); }
void WhileStatement(Cell*, Cell*&) { ModuleNotAvailable(OP_WHILE); }
void RepeatStatement(Cell*&) { ModuleNotAvailable(OP_REPEAT); }
void UntilStatement(Cell*, Cell*&) { ModuleNotAvailable(OP_UNTIL); }
void ForStatement(Cell*, Cell*&) { ModuleNotAvailable(OP_FOR); }
// One handler serves several INPUT forms, so the operator to name is read from the node.
void InputStatement(Cell* node) { ModuleNotAvailable(NodeOp(node)); }
void WriteStatement(Cell*) { ModuleNotAvailable(OP_WRITE); }
void ReturnStatement(Cell*, Cell*&) { ModuleNotAvailable(OP_RETURN); }
void ShowGraphicsScreen() { ModuleNotAvailable(OP_GRAPHICS); }
// Clears the flag without reporting anything, since drawing the variables panel also comes through
// here.
void ShowTextScreen() { GraphShowing = false; }
void CallProcedure(Cell*, EditLine*, Cell*&) { ModuleNotAvailable("Running a procedure"); }
