// Printer: the text device the evaluation trace goes to. A text file, QK.PRN
// in the working directory unless --trace names another; opening it never
// waits (a FIFO nobody reads drops the trace, as a printer off line does).
// Also the sink of PRINT and of printed graphs.
//
// Owns the trace file's state and PrinterSink, the sink's settings.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

void SetPrinterFile(const std::string& path);
void PrintText(std::string_view cp437);  // written as UTF-8; opened on first use
void PrintLine(std::string_view cp437);
void ClosePrinter();

// The printer sink of PRINT and of printed graphs: QK.PRN in the working
// directory, unless a device file or a command is named (the settings file
// names them). A command is split at blanks and run without a shell; it
// gets the bytes on its standard input.
enum class PrinterSinkKind : uint8_t { File, Device, Command };
// The printer's settings: QK.CFG (modules/ConfigFile) sets the sink, the
// printing module (modules/PrintEcho) the approval; SendToPrinter reads them.
struct PrinterSettings {
  PrinterSinkKind kind = PrinterSinkKind::File;
  std::string target;  // the device path or the command; "" for QK.PRN
  // The one command the user has allowed to run (the printing module sets
  // it after its checks); a command sink naming any other is not run.
  std::string commandApproved;
};
extern PrinterSettings PrinterSink;
// How long a printer may take nothing (a device nobody reads, a command that
// does not read or does not end) before it counts as not working, unless
// the caller of SendToPrinter says otherwise.
constexpr int PrinterWaitMilliseconds = 5000;

enum class PrinterResult : uint8_t { Sent, NotWorking, Cancelled };
// Sends bytes to the sink as they are (no code page change). Never waits
// for ever: a device is opened without waiting for a reader, and the wait
// for a printer that takes nothing ends after `waitMilliseconds` without
// progress (NotWorking) or at ESC (Cancelled; the key is taken). NotWorking
// too when the file or device cannot be written, or the command cannot
// run, fails, or is not the approved one.
PrinterResult SendToPrinter(std::string_view bytes, int waitMilliseconds = PrinterWaitMilliseconds);
