// StartUp: brings the program up: platform services, the overlaid modules
// (linked in; the loader keeps its three failure messages), and every
// module's initialisation in the fixed order.
#pragma once

#include <string>

constexpr long OverlayBufferSize = 80000;  // where overlaid code runs; taken from the heap

// The loader's verdict, given what it found: empty when loading may go on,
// else the line to write before ending with exit code 0.
std::string OverlayLoadMessage(bool fileFound, long freeHeap, bool managerOk);

// Writes "Loading QK", loads the modules (taking the overlay buffer from the
// heap) and runs their initialisations. Ends the program on a loader failure.
void StartProgram();
