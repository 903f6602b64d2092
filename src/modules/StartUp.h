// StartUp: the start-up module. Its initialisation runs last of all and
// leaves what the main loop needs: the start-up screen at the bottom of the
// saved-screen stack, both windows with a line each, the subroutine screen's
// image saved above it, and the calculator screen showing and current.
#pragma once

void InitStartUpModule();
// Draws the frames and fixed labels of each screen image (used by tests too).
void DrawCalculatorScreen();
void DrawSubroutineScreen();
