// GraphExport: pictures for reports. A graph is drawn again from what its
// module recorded for it (the 2-D display list in its window, the 3-D mesh
// in the present view), its figures caught through platform/Graphics's
// drawing tap, and painted by Cairo at any size: a PNG, an SVG or a PDF, one
// drawing routine for all three, anti-aliased. A picture that holds no
// recorded commands (a loaded PNG, one a command could not be recorded for)
// is exported as its pixels, scaled.
//
// Owns Exports, the paper style and square scale settings (QK.CFG, --paper,
// --square), the export size (--png-size) and the command line's export
// files (--svg, --pdf, and --png when a size is given) with their picture
// number, and ExportSources. The picture on the framebuffer is left as it was.
// Errors: none pending; the routines return false with a message.
#pragma once

#include <cstdint>
#include <string>

#include "modules/PrinterRaster.h"

struct GraphPicture;

// ExportSources: the seam through which the export asks the graph files
// above it (modules/GraphFiles) for the graph SAVEGRAPH takes, whose pixels
// it paints when the graph cannot be drawn again. ConnectModules
// (modules/Modules) fills it at start-up.
struct ExportSourceRoutines {
  // The picture a run left showing, else the last graph (read back from its
  // file when it is on disk); false when there is none (LastGraphPicture).
  bool (*lastGraphPicture)(GraphPicture& picture, int& background);
};
// Defined in modules/GraphExport.cpp; filled by ConnectModules.
extern ExportSourceRoutines ExportSources;

enum class ExportFormat : uint8_t { Png, Svg, Pdf };

// How an export looks. Paper: white ground, black axes and text, the light
// colours darkened so that every colour reads on white. Square: one unit as
// long across as up (the 2-D window is widened on one side to fit the
// picture's shape; a 3-D picture always keeps its shape).
struct ExportStyle {
  bool paper = false;
  bool square = false;
};

// The export settings, read and written by QK.CFG and the command line.
struct ExportSettings {
  bool paperStyle;    // the setting: exports and printing in the paper style
  bool squareScale;   // the setting: exports at a square scale
  int width, height;  // the size exports draw at: --png-size, else 640 x 480
};
extern ExportSettings Exports;
constexpr int MinExportSide = 16, MaxExportSide = 8192;

// --paper and --square: the style asked for this run, whatever QK.CFG says
// (which Ctrl-F8 writes as the settings are).
void SetCommandLineStyle(bool paper, bool square);
// The style the settings and the command line ask for.
ExportStyle SettingsExportStyle();

// A name ending in ".SVG" or ".PDF" (any case) asks for that format: true
// with `format` set; false for any other name.
bool ExportFormatOfName(const std::string& name, ExportFormat& format);

// Draws the graph SAVEGRAPH takes (the picture a run left showing, else the
// last graph) again at width x height and writes it to `path` through a
// temporary name and a rename. False with `message` set when there is no
// graph ("There is no graph to save: draw one first") or the file cannot
// be written ("Error in writing file").
bool ExportGraph(const std::string& path, ExportFormat format, int width, int height,
                 const ExportStyle& style, std::string& message);

// What the printer (F2, PRINTGRAPH) and the print form (FSAVEGRAPH) put
// on paper for `picture`, the graph SAVEGRAPH takes, at `scale` times its
// size: with the paper style setting the graph drawn again at that size
// (smooth, and black ink on a white background shows); otherwise, or for a
// picture without recorded commands, its pixels that are not the ground
// (index 0, whatever the background colour `background` is).
InkBitmap PrintInk(const GraphPicture& picture, int background, int scale);

// The command line's files: "%d" in a pattern becomes the picture's number
// (1, 2, ...); an empty pattern writes nothing. `png` is --png when
// --png-size was given (the 640 x 480 screen picture is platform/GraphicsDisplay's).
void SetExportOutputs(const std::string& png, const std::string& svg, const std::string& pdf);
// A run left a picture showing (GraphDisplay calls it where --png is
// written): each export file of the command line is written; a failure
// gives a line on standard error, not an error.
void NoteExportedPicture();
