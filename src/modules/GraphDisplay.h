// GraphDisplay: the graphics screen between a graph command and the text
// screen: whose picture the framebuffer holds, the finished picture with its
// prompt box and keys, the cross-hair, and the last graph (F9).
//
// Owns PictureOwner (the module whose picture the framebuffer holds), the
// cross-hair's pixel position, the last-graph record (a copy of the picture,
// its text runs and the module that drew it) and the values of GraphState it
// sets: 0 a 2-D last graph in memory, 1 a 3-D one, 5 none (ERASE), 6 none
// because memory was short. The graph files move the picture of the record
// to the last-graph file and back (2 and 3: the record keeps its module and
// what the module kept, only the pixels are on disk); a new last graph or
// ERASE deletes that file, as it no longer holds the last graph.
//
// A graphics module takes part by lending a PictureModule: the 2-D module's
// is PlanePictures (modules/Graphics2D.h); the 3-D module lends its own. The
// keys on a finished picture are read here: the module's own keys first
// (takeKey), then the cross-hair's (when the module has one), then F2 (the
// printing module's questions, straight on) and F7 (saved as a graph file,
// asking a name), and any other key returns to the text screen. The prompt box and the
// cross-hair are drawn into the framebuffer and taken out again (the box
// keeps what it covers, the cross-hair is drawn in XOR), so a module that
// redraws its picture on a key never sees either of them.
// Errors: "Insufficient memory to store graphics" is a notice, not an error;
// nothing here sets the pending error.
#pragma once

#include <cstdint>

#include "platform/Graphics.h"
#include "screen/StatusLine.h"  // GraphPlace

// What a graphics module lends to its pictures. All routines may be null.
struct PictureModule {
  const char* boxText;   // the prompt box's text on the finished picture
  GraphPlace keptState;  // its last graph in memory: Memory2D or Memory3D
  bool crossHair;        // the cross-hair shows, the arrows and PgUp/PgDn move it
                         // and the box shows its coordinates (CoordinatesText)
  // A key (GetKey numbering) on the finished picture, looked at before the
  // common keys. True when the module took it (it may have drawn its
  // picture anew, or beeped); false leaves the key to the common rules.
  bool (*takeKey)(int key);
  // The picture was kept as the last graph: keep what redraws it (the 2-D
  // module keeps its display list and window).
  void (*keep)();
  // F9 put the last graph back on the framebuffer: bring back what was kept.
  void (*bringBack)();
  // The second line of the box: the cross-hair's coordinates, as the module
  // converts the pixel (x, y) (framebuffer, y downwards).
  void (*coordinatesText)(int x, int y, char* text, int size);
  // The picture is finished (before it is kept and shown): the 2-D module
  // draws its axis labels again over the curves.
  void (*finish)();
};

// The two places of the prompt box on a finished picture: two text lines
// on rows 22-23 of the cell displays, or on rows 1-2 while the cross-hair
// is under the lower place. The graphs keep their labels off both.
constexpr GraphicsRect PromptLowerBox = {8, 420, FrameWidth - 9, 475};
constexpr GraphicsRect PromptUpperBox = {8, 0, FrameWidth - 9, 55};

// The module whose picture the framebuffer holds; null for a blank one.
extern const PictureModule* PictureOwner;
// The cross-hair's pixel (framebuffer coordinates); the centre at start.
extern int CrossHairX, CrossHairY;
// Where message boxes go on the graphics screen, and their colour, are
// msg/MessageBox's GraphBoxRect and GraphBoxColour; the module moves the
// prompt box to the top while the cross-hair is under it.

// A graph or drawing command of `module` is about to draw: when the
// framebuffer holds another module's picture (or none) it is cleared and
// the drawing state reset, and `module` becomes its owner. Then the
// graphics screen shows (GraphShowing set). True when the picture was
// started afresh, so that the caller draws its axes or background first.
bool BeginPicture(const PictureModule& module);
// Clears the framebuffer (no owner) without showing it; the last graph stays.
void ClearPicture();
// Puts the framebuffer on the screen again (GraphShowing set), as GRAPHICS
// and F9 do; false when the framebuffer holds no picture.
bool ShowGraphicsPicture();
// GRAPHICS: shows the picture the graph commands left, or a blank 2-D
// picture when there is none.
void ShowGraphicsScreen();

// Back to the text screen without keeping anything (a picture shown only
// for a question).
void LeaveGraphicsScreen();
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

// The last graph. KeepLastGraph copies the framebuffer (and its text runs)
// for the owner's module; false (GraphPlace::None, the notice "Insufficient
// memory to store graphics") when memory is short.
bool KeepLastGraph();
void ForgetLastGraph(GraphPlace state);  // ERASE: Erased; None when memory was short
bool HaveLastGraph();
const PictureModule* LastGraphModule();
// Puts the last graph on the framebuffer (read from the last-graph file
// when it is on disk) and calls its module's bringBack; false when there is
// none or its file cannot be read.
bool RestoreLastGraph();
// The last graph's pixels while they are in memory (null otherwise) and its
// background colour.
const GraphicsImage* LastGraphImage(int& background);
// The last graph's pixels given up (they are on disk now) and taken back
// (false when there is no record or memory is short); GraphState is the
// caller's.
void DropLastGraphImage();
bool TakeBackLastGraphImage(const uint8_t* pixels);
// The texts written on the last graph (for the cell displays).
const TextRun* LastGraphRuns(int& count);
// A picture read from a file becomes the picture of `module` on the
// framebuffer with the background colour `background` and its texts, and shows.
void ShowLoadedPicture(const PictureModule& module, const uint8_t* pixels, int background,
                       const TextRun* runs, int runCount);
// What a picture read from elsewhere is lent: no coordinates, no cross-hair.
extern const PictureModule ForeignPictures;

// The handler for a two-code key typed into a box on the graphics screen
// (an INPUT answered while a graph shows): moves the cross-hair. `key` in
// GetKey numbering. And the cross-hair drawn or removed (XOR), so a caller
// that draws into the picture can take it out first. The boxes reach both
// through ModuleOutput (msg/ModuleOutput).
void GraphicsBoxKey(int key);
void ToggleCrossHair();
