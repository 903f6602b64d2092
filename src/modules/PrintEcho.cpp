// PrintEcho: the echo into the document file, and the graph printer's entry.
#include "modules/PrintEcho.h"

#include <cctype>
#include <cstdio>
#include <vector>

#include "lang/LineRecord.h"
#include "modules/Files.h"
#include "modules/GraphExport.h"
#include "modules/GraphFiles.h"
#include "modules/GraphScreen.h"
#include "modules/PrinterRaster.h"
#include "msg/MessageBox.h"
#include "platform/CodePage.h"
#include "platform/Directories.h"
#include "platform/Printer.h"
#include "platform/ProgramState.h"
#include "screen/StatusLine.h"
#include "value/OperatorTable.h"

namespace {

// The module's state: the echo's document and the printer's language.
struct PrintEchoState {
  std::FILE* documentFile = nullptr;  // open while the echo is on; closed by StopEcho
  char printerKind = 0;               // GraphPrinterKind's letter, 0 until asked or set
};
PrintEchoState PrintEcho;

// False when the document did not take the text (a full disk, a removed
// medium): the echo goes off then, since every later line would be lost too.
bool WriteDocument(std::string_view cp437, bool lineEnd) {
  if (!PrintEcho.documentFile)
    return true;
  std::string text = Cp437ToUtf8(cp437);
  if (lineEnd)
    text += '\n';
  bool ok = std::fwrite(text.data(), 1, text.size(), PrintEcho.documentFile) == text.size();
  // Flushed: the document holds every line even if the program is killed.
  ok = std::fflush(PrintEcho.documentFile) == 0 && ok;
  if (ok)
    return true;
  StopEcho();
  return false;
}

// An echoed line that was not written is said once, in a box, after the
// echo is off (so that the box's own text is not echoed).
void Echo(std::string_view cp437, bool lineEnd) {
  if (!WriteDocument(cp437, lineEnd))
    ShowMessage(std::string("Error in writing file ") + DocumentFileName + ": the echo is off");
}

bool StartEcho() {
  PrintEcho.documentFile = std::fopen(DocumentFileName, "ab");
  if (!PrintEcho.documentFile)
    return false;
  return WriteDocument(EchoHeader(std::time(nullptr)), true);
}

}  // namespace

void InitPrintEchoModule() {}

std::string EchoHeader(std::time_t when) {
  char stamp[32] = "";
  std::tm local{};
  // If the conversion fails, stamp stays empty and the header is written without a time.
  if (localtime_r(&when, &local))
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
  return std::string("---- QK document, echo started ") + stamp + " ----";
}

void EchoEntry(const EditLine* entry) {
  if (entry)
    Echo(LogicalText(entry), true);
}
void EchoText(std::string_view text) { Echo(text, false); }
void EchoLine(std::string_view text) { Echo(text, true); }

void StopEcho() {
  Boxes.echoOn = false;
  if (PrintEcho.documentFile)
    std::fclose(PrintEcho.documentFile);
  PrintEcho.documentFile = nullptr;
}

void EchoKey() {
  if (Boxes.echoOn) {
    StopEcho();
    ShowMessage("Echo is off");
    return;
  }
  if (!StartEcho()) {
    ShowMessage("Error in writing file");
    return;
  }
  ShowMessage(std::string("Echo is on: entries and results go to ") + DocumentFileName);
  Boxes.echoOn = true;
}

// ---- the printer commands this user allowed

std::string AllowedCommandsFile() {
  std::string folder = UserConfigDirectory();
  return folder.empty() ? "" : JoinPath(folder, AllowedCommandsFileName);
}

namespace {

std::vector<std::string> AllowedCommands() {
  std::vector<std::string> commands;
  std::string text, name = AllowedCommandsFile();
  if (name.empty() || !ReadWholeFile(name, text))
    return commands;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos)
      end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line[0] != '#')
      commands.push_back(line);
  }
  return commands;
}

}  // namespace

bool PrinterCommandAllowed(const std::string& command) {
  for (const std::string& allowed : AllowedCommands())
    if (allowed == command)
      return true;
  return false;
}

bool AllowPrinterCommand(const std::string& command) {
  if (command.empty() || command.find('\n') != std::string::npos)
    return false;
  if (PrinterCommandAllowed(command))
    return true;
  std::string name = AllowedCommandsFile();
  if (name.empty() || !MakeDirectories(UserConfigDirectory()))
    return false;
  std::string text = "# Printer commands this user allowed QK to run, one a line, exactly as "
                     "QK.CFG names them.\n";
  for (const std::string& allowed : AllowedCommands())
    text += allowed + "\n";
  return ReplaceFile(name, text + command + "\n");
}

bool AskToAllowPrinterCommand(const std::string& command) {
  uint8_t key = 0;
  AskChoice("QK.CFG names the printer command\n\r " + Utf8ToCp437(command) +
                "\n\r Allow QK to run it (y/N)?",
            key);
  if (key != 'Y')
    return false;
  PrinterSink.commandApproved = command;  // for this run, even if the allowance cannot be kept
  if (!AllowPrinterCommand(command))
    ShowMessage("Error in writing file: the command is allowed until QK ends");
  return true;
}

bool PrinterMayBeUsed() {
  if (PrinterSink.kind != PrinterSinkKind::Command)
    return true;
  const std::string& command = PrinterSink.target;
  if (!command.empty() &&
      (command == PrinterSink.commandApproved || PrinterCommandAllowed(command))) {
    PrinterSink.commandApproved = command;
    return true;
  }
  if (BatchMode) {
    SetError("The printer command " + Utf8ToCp437(command) +
             " is not allowed: allow it at PRINT's question or with Ctrl-F8 in QK");
    return false;
  }
  return AskToAllowPrinterCommand(command);
}

// Writes language only when it returns true. 'N' and 0 both take the default branch.
bool PrinterLanguageOf(char kind, uint8_t& language) {
  switch (kind) {
  case 'E':
    language = static_cast<uint8_t>(PrinterLanguage::Epson);
    return true;
  case 'I':
    language = static_cast<uint8_t>(PrinterLanguage::Ibm);
    return true;
  case 'H':
    language = static_cast<uint8_t>(PrinterLanguage::Hp);
    return true;
  default:
    return false;
  }
}

namespace {

char AskLetter(std::string_view question) {
  uint8_t key = 0;
  AskKey(question, key);
  return static_cast<char>(std::toupper(key));
}

// The printer's kind, asked once and kept (Ctrl-F8 saves it); 0 after ESC.
char ChosenPrinterKind() {
  uint8_t language = 0;
  if (PrintEcho.printerKind == 0) {
    char k = AskLetter("Is your printer (E)pson, (I)BM or (H)P compatible or (N)one of these?");
    if (k == 'E' || k == 'I' || k == 'H' || k == 'N')
      PrintEcho.printerKind = k;
    else
      return 0;
  }
  while (!PrinterLanguageOf(PrintEcho.printerKind, language)) {
    ShowMessage("Graphs can be printed only on Epson, IBM or HP-compatible printers");
    char k = AskLetter("Is your printer (E)pson, (I)BM or (H)P compatible?--<ESC> to cancel");
    if (k == Keys::Escape)
      return 0;
    if (k == 'E' || k == 'I' || k == 'H')
      PrintEcho.printerKind = k;
  }
  return PrintEcho.printerKind;
}

void SendPicture(const GraphPicture& picture, int background) {
  uint8_t language = 0;
  if (!PrinterLanguageOf(ChosenPrinterKind(), language) || !PrinterMayBeUsed())
    return;
  long need = 3L * picture.width * picture.height;  // the ink bitmap and the printer's bytes
  if (NotEnoughMemory(need)) {
    ShowMessage("Insufficient Memory to save or print graph");
    return;
  }
  InkBitmap ink = PrintInk(picture, background, 1);  // drawn again in the paper style
  std::string bytes = EncodeForPrinter(ink, static_cast<PrinterLanguage>(language));
  for (;;) {
    OpenMessage("Printing -- if no response, check printer");
    PrinterResult sent = SendToPrinter(bytes);
    CloseMessageBox();
    if (sent != PrinterResult::NotWorking)
      return;  // printed, or stopped with ESC
    uint8_t key = 0;
    AskChoice("Printer not working.  Try again (Y/n)", key);
    if (key == 'N' || key == Keys::Escape)
      return;
  }
}

}  // namespace

void PrintPicture(const GraphPicture& picture, int background, bool askFirst) {
  if (BatchMode)
    return;  // "Do you want to print this graph (y/N)?" takes its N
  if (askFirst && AskLetter("Do you want to print this graph (y/N)?") != 'Y')
    return;
  for (;;) {
    char k = AskLetter("(P)rint graph or save on (D)isk (<ESC> to quit)?");
    if (k == Keys::Escape)
      return;
    if (k == 'P')
      return SendPicture(picture, background);
    // Any key but P, D or ESC asks again.
    if (k != 'D')
      continue;
    // Doubling each way gives four ink pixels for each picture pixel, so four of these five bytes
    // cover the enlarged bitmap.
    if (NotEnoughMemory(5L * picture.width * picture.height)) {
      ShowMessage("Insufficient Memory to save or print graph");
      return;
    }
    if (!SavePrintForm(DefaultPrintFileName, picture, background))
      ShowMessage("Error in writing file");
    return;
  }
}

void PrintGraph() {
  GraphPicture picture;
  int background = 0;
  if (!LastGraphPicture(picture, background)) {
    SetError("There is no graph to print: draw one first");
    return;
  }
  // The question is asked over the graph it is about; a graph shown only
  // for it goes away again (it is the last graph already).
  bool shown = !GraphShowing && RestoreLastGraph() && ShowGraphicsPicture();
  // shown is true only if this call brought the graph up, so a graph that was already showing
  // stays on the screen afterwards. The questions are asked even if the graph could not be shown.
  PrintPicture(picture, background, true);
  if (shown)
    LeaveGraphicsScreen();
}

char GraphPrinterKind() { return PrintEcho.printerKind; }
void SetGraphPrinterKind(char kind) { PrintEcho.printerKind = kind; }
