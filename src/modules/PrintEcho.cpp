#include "modules/PrintEcho.h"

#include "platform/Printer.h"
#include "screen/LineRecord.h"

void InitPrintEchoModule() {}

void EchoEntry(const EditLine* entry) { PrintLine(LogicalText(entry)); }
void EchoText(std::string_view text) { PrintText(text); }
void EchoLine(std::string_view text) { PrintLine(text); }
