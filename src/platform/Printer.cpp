// Printer: the trace file, opened on the first text and appended to, so the
// traces of several runs follow one another as on a printer's paper.
#include "platform/Printer.h"

#include <cstdio>

#include "platform/CodePage.h"
#include "platform/Directories.h"

namespace {

std::string PrinterPath = "QK.PRN";
std::FILE* PrinterFile = nullptr;  // null until the first text, and after ClosePrinter
bool OpenFailed = false;           // the file could not be opened: texts are dropped, as
                                   // a printer that is off line drops them

bool OpenPrinter() {
  if (PrinterFile)
    return true;
  if (OpenFailed)
    return false;
  PrinterFile = std::fopen(PrinterPath.c_str(), "ab");
  OpenFailed = PrinterFile == nullptr;
  return PrinterFile != nullptr;
}

}  // namespace

void SetPrinterFile(const std::string& path) {
  ClosePrinter();
  // A name given on the command line stays where it was given, whatever
  // the working directory becomes.
  PrinterPath = path.empty() || path[0] == '/' ? path : JoinPath(CurrentDirectory(), path);
}

void PrintText(std::string_view cp437) {
  if (!OpenPrinter())
    return;
  std::string text = Cp437ToUtf8(cp437);
  std::fwrite(text.data(), 1, text.size(), PrinterFile);
}

void PrintLine(std::string_view cp437) {
  PrintText(cp437);
  if (!PrinterFile)
    return;
  std::fputc('\n', PrinterFile);
  std::fflush(PrinterFile);  // a trace cut short by a crash keeps its lines
}

void ClosePrinter() {
  if (PrinterFile)
    std::fclose(PrinterFile);
  PrinterFile = nullptr;
  OpenFailed = false;
}

PrinterSinkKind PrinterSink = PrinterSinkKind::File;
std::string PrinterTarget;

bool SendToPrinter(std::string_view bytes) {
  if (PrinterSink == PrinterSinkKind::Command)
    return RunCommandWithInput(SplitCommand(PrinterTarget), bytes);
  std::string path = PrinterSink == PrinterSinkKind::Device && !PrinterTarget.empty()
                         ? PrinterTarget
                         : std::string("QK.PRN");
  std::FILE* f = std::fopen(path.c_str(), "ab");
  if (!f)
    return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}
