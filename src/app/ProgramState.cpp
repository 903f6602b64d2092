#include "app/ProgramState.h"

#include <cstdio>
#include <cstdlib>

#include "platform/Backend.h"
#include "platform/CodePage.h"

std::string ErrorText;
std::string NoticeText;
std::string ResultNotice;
std::string ResultLabel;
Cell* ResultValue = nullptr;
bool QuitRequested = false;
bool EchoOn = false;
bool GraphShowing = false;
bool EvaluatingInput = false;
bool Interrupted = false;
EditLine* ErrorLine = nullptr;
int StackBase = 0;
long FreeMemoryFigure = 0;
bool BatchMode = false;

void SetError(std::string_view text) {
  if (!ErrorText.empty()) return;
  ErrorText.assign(text.substr(0, MaxTextLength));
}

std::string (*SaveRescueCopy)() = nullptr;

void Halt(std::string_view line) {
  StopBackend();
  std::string out = Cp437ToUtf8(line);
  // A batch run that cannot go on has failed: its message is an error.
  if (BatchMode) {
    std::fprintf(stderr, "%s\n", out.c_str());
    std::fflush(stderr);
    std::exit(1);
  }
  std::fprintf(stdout, "%s\n", out.c_str());
  // The windows' text would be lost with the program: it goes to a file first.
  if (SaveRescueCopy) {
    std::string note = SaveRescueCopy();
    if (!note.empty())
      std::fprintf(stdout, "%s\n", note.c_str());
  }
  std::fflush(stdout);
  std::exit(0);
}
