// ModuleOutput: the seam through which the message boxes and output writers
// call the modules above this layer: the echo writers (modules/PrintEcho)
// and the cross-hair of a box on a graph (modules/GraphDisplay). The boxes
// call the record's routines; ConnectModules (modules/Modules) fills it at
// start-up. The boxes name no module.
#pragma once

#include <string_view>

struct ModuleOutputRoutines {
  // The echo (while Boxes.echoOn is set): text with no line end, and text and a line end.
  void (*echoText)(std::string_view text);
  void (*echoLine)(std::string_view text);
  // The graphics module's handler for a two-code key typed into a box on the
  // graphics screen (an INPUT answered while a graph shows): moves the
  // cross-hair. `key` in GetKey numbering.
  void (*graphicsBoxKey)(int key);
  // Draws or removes the cross-hair (XOR), so a caller that draws into the
  // picture can take it out first.
  void (*toggleCrossHair)();
};

// Defined in msg/MessageBox.cpp; filled by ConnectModules.
extern ModuleOutputRoutines ModuleOutput;
