// ModuleOutput: what the message boxes and output writers call in the
// modules above this layer, by these names. Declared here and defined by
// the modules: the echo writers by modules/PrintEcho, the cross-hair key of
// a box on a graph and the cross-hair by
// modules/GraphDisplay. The boxes name no module.
#pragma once

#include <string_view>

// The echo (while EchoOn is set): text with no line end, and text and a line end.
void EchoText(std::string_view text);
void EchoLine(std::string_view text);

// The graphics module's handler for a two-code key typed into a box on the
// graphics screen (an INPUT answered while a graph shows): moves the
// cross-hair. `key` in GetKey numbering.
void GraphicsBoxKey(int key);
// Draws or removes the cross-hair (XOR), so a caller that draws into the
// picture can take it out first.
void ToggleCrossHair();
