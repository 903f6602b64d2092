// GraphScreen: the picture on the graphics screen, below the graphics
// modules and the graph files: whose picture the framebuffer holds, the
// cross-hair and the prompt box drawn over it, the last graph (F9) and the
// picture as the graph files and the exports take it (GraphPicture).
//
// Owns PictureOwner (the module whose picture the framebuffer holds), the
// cross-hair's pixel position, the picture's graph name (GraphNameText),
// the display's highest colour (MaxColour), the name of the last-graph file,
// the last-graph record (a copy of the picture, its text runs and the module
// that drew it) and the values of GraphState it sets: 0 a 2-D last graph in
// memory, 1 a 3-D one, 5 none (ERASE), 6 none because memory was short. The
// graph files move the picture of the record to the last-graph file and back
// (2 and 3: the record keeps its module and what the module kept, only the
// pixels are on disk); a new last graph or ERASE deletes that file, as it no
// longer holds the last graph.
//
// A graphics module takes part by lending a PictureModule: the 2-D module's
// is PlanePictures (modules/Graphics2D.h); the 3-D module lends its own. The
// prompt box and the cross-hair are drawn into the framebuffer and taken out
// again (the box keeps what it covers, the cross-hair is drawn in XOR), so a
// module that redraws its picture on a key never sees either of them. The
// keys on a finished picture are modules/GraphDisplay's.
// Errors: "Insufficient memory to store graphics" is a notice, not an error;
// nothing here sets the pending error.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Graphics.h"
#include "screen/StatusLine.h"  // GraphPlace

// What a graphics module lends to its pictures. All routines may be null.
struct PictureModule {
  const char* boxText;   // the prompt box's text on the finished picture
  GraphPlace keptState;  // its last graph in memory: Memory2D or Memory3D
  bool crossHair;        // the cross-hair shows, the arrows and PgUp/PgDn move it,
                         // the box shows its coordinates (CoordinatesText) and
                         // CROSSX and CROSSY read them (the 2-D module's alone)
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
// msg/MessageBox's Boxes.graphBoxRect and Boxes.graphBoxColour; the prompt box moves to
// the top while the cross-hair is under it.

// The highest colour number of the display (MAXCOLOR; the cross-hair is
// drawn in it on a display of one colour).
extern int MaxColour;
// GraphNameText while no cross-hair may be read (CROSSX and CROSSY are
// UNDEFINED): the one character 199, which no graph name holds.
constexpr char NoCrossHairText[] = "\xC7";
extern std::string GraphNameText;  // NoCrossHairText while no cross-hair may be read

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
// Back to the text screen without keeping anything (a picture shown only
// for a question).
void LeaveGraphicsScreen();

// The prompt box and the cross-hair over the finished picture of `module`,
// for its keys (modules/GraphDisplay): opened and closed, shown and hidden.
void OpenPicturePrompt(const PictureModule& module);
void ClosePicturePrompt();
void ShowCrossHair();
void HideCrossHair();
// A key that moves the cross-hair of `module` (the arrows, PgUp/PgDn,
// Ctrl-Left/Right, and a left click on the picture), moved; false for any
// other key, or a module without one.
bool MoveCrossHairByKey(const PictureModule& module, int key);

// The last graph. KeepLastGraph copies the framebuffer (and its text runs)
// for the owner's module; false (GraphPlace::None, the notice "Insufficient
// memory to store graphics") when memory is short.
bool KeepLastGraph();
void ForgetLastGraph(GraphPlace state);  // ERASE: Erased; None when memory was short
bool HaveLastGraph();
const PictureModule* LastGraphModule();
// Puts the last graph on the framebuffer and calls its module's bringBack:
// its pixels in memory, or `pixels` (read from the last-graph file) while
// they are on disk. False when there is none, or neither holds its pixels.
// (modules/GraphFiles' RestoreLastGraph reads the file.)
bool BringBackLastGraph(const uint8_t* pixels);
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

// A picture as the graph files hold it and the exports and the printer
// take it: 640 x 480 palette indices with their palette and graph state
// (modules/GraphFiles writes and reads them).
constexpr int PictureWidth = 640, PictureHeight = 480;
using Palette = std::array<std::array<uint8_t, 3>, 16>;  // red, green, blue of each index
extern const Palette StandardPalette;                    // the 16 colours BLACK .. WHITE

struct GraphPicture {
  int width = PictureWidth, height = PictureHeight;
  std::vector<uint8_t> pixels;  // width*height palette indices 0..15, rows from the top
  Palette palette = StandardPalette;
  std::string state;      // the graph state blob; empty: a picture without coordinates
  bool hasState = false;  // the file carried the state chunk
};

// The last-graph file: where the last graph goes on disk (QK.CFG's graph
// folder); deleted at quit when it exists.
constexpr char LastGraphFileName[] = "LASTGRAF.___";
extern std::string LastGraphFile;
