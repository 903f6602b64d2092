#include "modules/Utility.h"

#include "lang/OperatorTable.h"
#include "modules/Modules.h"
#include "screen/StatusLine.h"
#include "value/ValueRecord.h"

void InitUtilityModule() {}

void TableCommand(Cell*) { ModuleNotAvailable(OP_TABLE); }
void ForgetCommand(Cell*) { ModuleNotAvailable(OP_FORGET); }
void RandomNumbers(Cell*, Cell*&) { ModuleNotAvailable(OP_RANDOM); }
void BeepCommand() { Beep(); }
void SetDisplayPrecision(const Value&) { ModuleNotAvailable(OP_PRECISION); }
void EigenSystem(Cell* node, Cell*&, Cell*&) { ModuleNotAvailable(NodeOp(node)); }
void TextColorCommand(const Cell*, const Cell*, const Cell*) { ModuleNotAvailable(OP_TEXTCOLOR); }
