// Printer: the text device the evaluation trace goes to. A text file, QK.PRN
// in the working directory unless --trace names another.
#pragma once

#include <string>
#include <string_view>

void SetPrinterFile(const std::string& path);
void PrintText(std::string_view cp437);  // written as UTF-8; opened on first use
void PrintLine(std::string_view cp437);
void ClosePrinter();
