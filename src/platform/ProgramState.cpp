#include "platform/ProgramState.h"

#include <cstdio>
#include <cstdlib>

#include "platform/Backend.h"
#include "platform/CodePage.h"
#include "platform/StandardOutput.h"

bool GraphShowing = false;
bool EvaluatingInput = false;

std::string (*SaveRescueCopy)() = nullptr;

void Halt(std::string_view line) {
  StopBackend();
  // A batch run that cannot go on has failed: its message is an error.
  if (BatchMode) {
    WriteStdoutLine(line, stderr);
    std::exit(1);
  }
  WriteStdoutLine(line);
  // The windows' text would be lost with the program: it goes to a file first.
  if (SaveRescueCopy) {
    std::string note = SaveRescueCopy();
    if (!note.empty())
      WriteStdoutLine(note);
  }
  std::exit(0);
}
