// RunSignals: what code of any layer tells the main loop about the run it
// is part of, besides the pending error (platform/PendingError): that the
// run was interrupted, the notices it leaves, and whether it is a batch
// run. The main loop (app/MainLoop) resets them; the other parts set them
// as their comments say.
#pragma once

#include <string>

extern std::string NoticeText;    // shown in a message box after a successful run
extern std::string ResultNotice;  // shown instead of an entry's value
extern bool Interrupted;
extern bool BatchMode;  // running -e / --batch entries, not the screen
