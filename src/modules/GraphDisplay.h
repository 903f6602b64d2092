// GraphDisplay: the graphics screen between a graph command and the text
// screen: the finished picture with its prompt box and keys, GRAPHICS, and
// the last graph again (F9). The picture itself, its owner, the cross-hair
// and the last-graph record are modules/GraphScreen's.
//
// The keys on a finished picture are read here: the module's own keys first
// (takeKey), then the cross-hair's (when the module has one), then F2 (the
// printing module's questions, straight on) and F7 (saved as a graph file,
// asking a name), and any other key returns to the text screen.
// Owns nothing between calls; nothing here sets the pending error.
#pragma once

#include "modules/GraphScreen.h"

// GRAPHICS: shows the picture the graph commands left, or a blank 2-D
// picture when there is none.
void ShowGraphicsScreen();

// Called by the main loop (and the batch runner) when a run left the
// graphics screen showing: keeps the picture as the last graph, writes it
// for --png, and unless an error is pending or the run was interrupted
// (and never in a batch run) shows the prompt box and reads the keys until
// one returns to the text screen.
void FinishGraphDisplay();
// F9: the last graph again with the same keys; a beep when there is none.
// The editor reaches it through EditorModules (screen/EditorModules).
void ShowLastGraph();
// The key loop of a picture that shows: used by FinishGraphDisplay and F9.
void RunPictureKeys();
