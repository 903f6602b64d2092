// Statement: the statement module: procedures, functions and their statements.
#pragma once

struct Cell;
struct EditLine;

void InitStatementModule();

// Statement handlers; the interpreter refuses them while EvaluatingInput is false.
void IfStatement(Cell* node, Cell*& result);
void WhileStatement(Cell* node, Cell*& result);
void RepeatStatement(Cell*& result);
void UntilStatement(Cell* node, Cell*& result);
void ForStatement(Cell* node, Cell*& result);
void InputStatement(Cell* node);  // INPUT INPUTS INPUT@ INPUTS@
void WriteStatement(Cell* node);
void ReturnStatement(Cell* node, Cell*& result);
void ShowGraphicsScreen();  // GRAPHICS
void ShowTextScreen();      // TEXT, and before the variables panel is drawn
// A call of a PROCEDURE or FUNCTION of the subroutine window by the name
// cell `call`; `procedure` is the first piece of its heading.
void CallProcedure(Cell* call, EditLine* procedure, Cell*& result);
