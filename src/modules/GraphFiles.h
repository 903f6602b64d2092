// GraphFiles: graphs in files. One format serves SAVEGRAPH, LOADGRAPH and
// the last-graph file LASTGRAF.___: a PNG of the 640 x 480 picture in its
// 16 palette colours, with a private ancillary chunk "qkGs" holding the
// graph state (the 2-D module's last-graph record: kind, window, colours,
// axes, cross-hair, view), so any image viewer opens the file and LOADGRAPH
// gives the coordinates back. FSAVEGRAPH writes the print form instead (ink
// on white paper, 1280 x 960, one bit a pixel).
//
// The pictures here are plain buffers of palette indices (GraphPicture,
// modules/GraphScreen); the graphics module hands its framebuffer and record
// over through LastGraphPicture and takes a loaded one through ShowLoadedGraph.
// Owns KeepGraphOnDisk and nothing else between calls. Errors: "Error in
// writing file", "Error in reading file" (a missing, broken or wrongly
// sized file), left pending by the commands.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "modules/GraphScreen.h"  // GraphPicture, LastGraphFile

struct Cell;

constexpr char GraphStateChunk[] = "qkGs";  // ancillary, private, safe to copy
constexpr char DefaultGraphFileName[] = "GRAPH.QK";
constexpr char DefaultPrintFileName[] = "PRINTGRF.QK";

// The PNG bytes of a picture (4-bit palette, the state chunk when `state`
// is not empty); empty when libpng fails.
std::string GraphPngBytes(const uint8_t* pixels, int width, int height, const Palette& palette,
                          std::string_view state);
// The PNG of an ink bitmap, black ink on white (1 bit a pixel, grey).
std::string PrintFormPngBytes(const uint8_t* ink, int width, int height);
// Reads PNG bytes into `picture`: a 640 x 480 image of at most 16 palette
// colours keeps its indices; any other 640 x 480 image is mapped to the
// nearest standard colours. False for a broken file or another size.
bool ReadGraphPng(std::string_view bytes, GraphPicture& picture);

// Files: written through a temporary name and renamed; false on failure.
bool SaveGraphFile(const std::string& name, const GraphPicture& picture);
bool SavePrintForm(const std::string& name, const GraphPicture& picture, int background);
bool LoadGraphFile(const std::string& name, GraphPicture& picture);

// The graph state a file carries: plain text lines "key values...", the
// first one "qk graph state 1":
//   picture plane | space       the 2-D or the 3-D module's picture
//   background B                colour number of index 0
//   colours D A                 drawing and axis colour
//   window L R B T              2-D: the graph window (full precision)
//   axes 0|1                    2-D: drawn with axes
//   cross X Y                   the cross-hair's pixel
//   view AZIMUTH ELEVATION      3-D: the view in degrees
//   box XLO XHI YLO YHI ZLO ZHI 3-D: the box in graph coordinates
//   curves 0|1                  3-D: space curves rather than surfaces
//   names X|Y|Z                 3-D: the axes' labels
//   mesh COLUMNS ROWS           3-D, only when the whole mesh has at most
//   x y z ...                   MaxStoredMeshPoints points: its points
//   text X Y COLOUR V SIZE HEX  a text on the picture (top left pixel,
//                               vertical 0|1, code page 437 bytes in hex),
//                               so cell displays print it as characters
// Unknown keys are skipped, so later versions may add lines.
constexpr long MaxStoredMeshPoints = 5000;
// The state of the picture on the framebuffer (kept false) or of the last
// graph (kept true) of `module`; empty for a picture without coordinates.
std::string GraphStateText(const PictureModule* module, bool kept, int background);

// The graph SAVEGRAPH, FSAVEGRAPH and PRINTGRAPH take: the picture a run
// left showing, else the last graph (read back from its file when it is on
// disk); false when there is none.
bool LastGraphPicture(GraphPicture& picture, int& background);
// The picture on the framebuffer with its state (F2 and F7 on a graph).
void ShownGraphPicture(GraphPicture& picture, int& background);
// A loaded picture on the framebuffer: with a state, the 2-D or 3-D
// module's picture with its coordinates (and the mesh, when the file holds
// it); without, a picture without coordinates. The colours are mapped to
// the standard ones when the file's palette is another.
bool ShowLoadedGraph(const GraphPicture& picture);
// Puts the last graph on the framebuffer (read from the last-graph file
// when it is on disk) and calls its module's bringBack; false when there is
// none or its file cannot be read.
bool RestoreLastGraph();
// The last graph's memory copy given up once it is on disk, and taken
// back from the file (false when the module cannot hold it).
void DropLastGraphMemory();
bool HoldLastGraph(const GraphPicture& picture);

// The handlers: LOADGRAPH('file'), SAVEGRAPH('file') and FSAVEGRAPH('file').
void LoadGraphCommand(Cell* node);
void SaveGraphCommand(Cell* node);

// Shift-F9 (the editor reaches it through EditorModules): moves the last
// graph between memory and disk.
void MoveLastGraphKey();
// Its two halves. To disk: writes the picture to LastGraphFile ("Moving
// last graph to disk", asking "Check disk for saving graph.  Try again
// (Y/n)?" while it fails) and moves GraphState from memory (0, 1) to disk
// (2, 3); false when the user gives up. To memory: reads the file ("Not
// enough memory to hold graph" when it would not fit), hands the picture to
// `keep`, deletes the file and moves GraphState back; false on failure,
// with the file and GraphState as they were. Both redraw the status.
bool MoveGraphToDisk(const GraphPicture& picture);
bool MoveGraphToMemory(bool (*keep)(const GraphPicture& picture));
// Where a new last graph is kept: on disk rather than in memory (the graph
// place of QK.CFG, which modules/ConfigFile reads and saves). Starts false.
extern bool KeepGraphOnDisk;
// After a graph finished on the screen: with `toDisk` (KeepGraphOnDisk) a
// new last graph in memory goes to disk as Shift-F9 moves it. Not in a
// batch run.
void PlaceNewLastGraph(bool toDisk);
// The last-graph file deleted when it exists (the end of the program).
void DeleteLastGraphFile();
// F7 on a graph: asks a name (GRAPH.QK offered) and saves the picture.
void SaveShownGraph(const GraphPicture& picture);
