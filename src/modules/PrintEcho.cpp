// PrintEcho: the echo into the document file, and the graph printer's entry.
#include "modules/PrintEcho.h"

#include <cstdio>

#include "app/ProgramState.h"
#include "lang/OperatorTable.h"
#include "modules/Modules.h"
#include "msg/MessageBox.h"
#include "platform/CodePage.h"
#include "screen/LineRecord.h"

namespace {

std::FILE* DocumentFile = nullptr;  // open while the echo is on; closed by StopEcho

void WriteDocument(std::string_view cp437, bool lineEnd) {
  if (!DocumentFile)
    return;
  std::string text = Cp437ToUtf8(cp437);
  if (lineEnd)
    text += '\n';
  std::fwrite(text.data(), 1, text.size(), DocumentFile);
  std::fflush(DocumentFile);  // the document holds every line even if the program is killed
}

bool StartEcho() {
  DocumentFile = std::fopen(DocumentFileName, "ab");
  if (!DocumentFile)
    return false;
  WriteDocument(EchoHeader(std::time(nullptr)), true);
  return true;
}

}  // namespace

void InitPrintEchoModule() {}

std::string EchoHeader(std::time_t when) {
  char stamp[32] = "";
  std::tm local{};
  if (localtime_r(&when, &local))
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
  return std::string("---- QK document, echo started ") + stamp + " ----";
}

void EchoEntry(const EditLine* entry) {
  if (entry)
    WriteDocument(LogicalText(entry), true);
}
void EchoText(std::string_view text) { WriteDocument(text, false); }
void EchoLine(std::string_view text) { WriteDocument(text, true); }

void StopEcho() {
  EchoOn = false;
  if (DocumentFile)
    std::fclose(DocumentFile);
  DocumentFile = nullptr;
}

void EchoKey() {
  if (EchoOn) {
    StopEcho();
    ShowMessage("Echo is off");
    return;
  }
  if (!StartEcho()) {
    ShowMessage("Error in writing file");
    return;
  }
  ShowMessage(std::string("Echo is on: entries and results go to ") + DocumentFileName);
  EchoOn = true;
}

void PrintGraph() { ModuleNotAvailable(OP_PRINTGRAPH); }
