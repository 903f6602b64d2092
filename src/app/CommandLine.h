// CommandLine: the program's command line.
//
//   qk [WORKFILE]                  interactive, in the terminal
//   qk -e ENTRY [-e ENTRY ...]     run entries in one session, print their results
//   qk --batch [FILE]              the same for each non-empty line of FILE (stdin for "-" or none)
//   qk --keys FILE [--dump]        headless: replay keystrokes on a virtual 80 x 25 screen
//   --heap BYTES                   the heap budget
//   --trace FILE                   where the evaluation trace goes (QK.PRN by default)
//   --png FILE                     each picture a run leaves showing, as PNG ("%d" numbers them)
//   --svg FILE, --pdf FILE         the same drawn again as SVG or PDF
//   --png-size WxH                 the size the three draw at (--png then draws again)
//   --paper, --square              exports in the paper style, at a square scale
//   --graphics MODE                auto, kitty, sixel, braille or ascii (else QK_GRAPHICS, else
//   auto)
//   --check WORKFILE               report the routines' lines that are likely mistakes
//   --strict                       batch: a result still calling an undefined name fails
//   --help, --version
#pragma once

#include <string>
#include <vector>

#include "platform/GraphicsDisplay.h"

enum class RunMode { Interactive, Entries, Batch, Keys, Check, Help, Version };

struct CommandLine {
  RunMode mode = RunMode::Interactive;
  std::string workFile;                        // interactive: the work file to load, or empty
  std::vector<std::string> entries;            // -e
  std::string batchFile;                       // --batch: "-" or empty for standard input
  std::string keysFile;                        // --keys
  bool dump = false;                           // --dump
  long heap = 0;                               // --heap; 0 for the default budget
  std::string traceFile;                       // --trace
  std::string pngFile;                         // --png; empty for none
  std::string svgFile, pdfFile;                // --svg, --pdf; empty for none
  int exportWidth = 0, exportHeight = 0;       // --png-size; 0 when not given
  bool paper = false, square = false;          // --paper, --square
  GraphicsMode graphics = GraphicsMode::Auto;  // --graphics
  std::string checkFile;                       // --check
  bool strict = false;                         // --strict
};

// Parses argv; false with `error` set for a bad command line.
bool ParseCommandLine(const std::vector<std::string>& args, CommandLine& out, std::string& error);
extern const char* const UsageText;
extern const char* const VersionText;
