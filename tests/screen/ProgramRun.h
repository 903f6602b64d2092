// Runs the whole program in process on a key script, as `qk --keys` does,
// and calls `report` when the script runs out (the program then ends with
// status 0). For death tests that look at what a dumped screen cannot show.
#pragma once

#include <cstdlib>
#include <string>

#include "app/MainLoop.h"
#include "app/StartUp.h"
#include "platform/Backend.h"
#include "platform/Console.h"

inline void RunProgram(const std::string& script, void (*report)()) {
  std::string message;
  InitConsole();
  if (!StartHeadlessBackend(script, false, message))
    std::exit(3);
  SetBackendEndHook(report);
  StartProgram();
  RunMainLoop();
}
