// GraphicsDisplay: how the picture (platform/Graphics.h) reaches the user.
//
// Owns the display mode (chosen once at start-up, before curses starts: the
// --graphics option, else QK_GRAPHICS, else what the terminal answers), the
// showing flag, and the --png output (its file pattern and picture number).
// While the picture shows, it covers screen rows 1 to 24; row 25 stays the
// text screen's. The headless backend dumps it in Braille.
// The encoders (PNG, sixel, kitty, Braille) are in platform/GraphicsEncode.h.
#pragma once

#include <string>
#include <string_view>

#include "platform/GraphicsDetect.h"  // GraphicsMode

// The words of --graphics and QK_GRAPHICS ("auto", "kitty", "sixel",
// "braille", "ascii"); "cells" and "none" are read too.
bool ParseGraphicsMode(std::string_view word, GraphicsMode& mode);
const char* GraphicsModeName(GraphicsMode mode);

// The mode the command line asked for (Auto when it asked for none; the
// environment variable is read by ChooseGraphicsDisplay).
void RequestGraphicsMode(GraphicsMode mode);
// Settles the mode for the run. The terminal backend calls it just before
// curses starts, with the terminal's descriptors (it may query the terminal
// there); the headless and batch runs call it with -1, which gives None
// unless Braille was asked for. Also sets MAXCOLOR's display (monochrome).
void ChooseGraphicsDisplay(int inFd, int outFd);
GraphicsMode ActiveGraphicsMode();

// The graphics screen. ShowPicture puts the picture on rows 1 to 24 (or sends
// it again after more drawing, or a box drawn into it); HidePicture takes it
// away and has the text screen repainted in full. Either reaches the
// terminal at the next flush (FlushScreen, or a wait for a key); a picture
// that has not changed is not sent again. Neither sets the error.
void ShowPicture();
void HidePicture();
bool PictureShown();
// The terminal backend: after curses' refresh, while the picture shows, it
// calls this to (re)send the image (kitty, sixel) when the picture changed,
// or after a change of size (`resized`). Written between cursor save and
// restore, never on row 25.
void PresentPicture(bool resized);
// True when the mode sends pixels (kitty, sixel), so the backend leaves rows
// 1 to 24 blank under the image; else it draws the picture's cells itself.
bool PicturePixelsSent();
// The backend, when the text screen comes back (and before it leaves the
// terminal): the image deleted (kitty) or overwritten with blanks (sixel).
// The backend repaints the whole screen afterwards.
void ErasePresentedPicture();

// --png FILE: the pattern ("%d" becomes the picture's number, 1, 2, ...;
// without it the file is overwritten); empty for none.
void SetPngOutput(std::string_view pattern);
// Graph and drawing commands call this when a run leaves a picture showing
// (and F9, LOADGRAPH): with --png set it writes the picture there. A file
// that cannot be written gives a line on standard error, not an error.
void NotePictureShown();

// Writes the picture as a 640 x 480 PNG of 16 palette colours (index 0 in
// the background colour), through a temporary name and a rename, so that a
// failed write never leaves a cut file behind. False with `message` set
// ("Cannot write FILE: reason") when it fails.
bool WriteFramePng(const std::string& path, std::string& message);
