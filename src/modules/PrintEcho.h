// PrintEcho: the printing and echo module. When EchoOn is set, entries and
// result lines are copied to the echo (the printer sink).
#pragma once

#include <string_view>

struct EditLine;

void InitPrintEchoModule();
void EchoEntry(const EditLine* entry);  // the entry's logical line
void EchoText(std::string_view text);   // text with no line end
void EchoLine(std::string_view text);   // text, then a line end

void PrintGraph();  // PRINTGRAPH
