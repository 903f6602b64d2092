#include "modules/PrintEcho.h"

#include "value/OperatorTable.h"
#include "modules/Modules.h"
#include "platform/Printer.h"
#include "lang/LineRecord.h"

void InitPrintEchoModule() {}

void EchoEntry(const EditLine* entry) { PrintLine(LogicalText(entry)); }
void EchoText(std::string_view text) { PrintText(text); }
void EchoLine(std::string_view text) { PrintLine(text); }

void PrintGraph() { ModuleNotAvailable(OP_PRINTGRAPH); }
