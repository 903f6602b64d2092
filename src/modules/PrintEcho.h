// PrintEcho: the printing and echo module.
//
// The echo: while EchoOn is set (F2 on the text screen switches it), the
// entries and what the calculator shows for them (result lines, labels,
// notices, box texts and answers) are appended to the document file
// DOCUMENT.QK in the working directory, as UTF-8 text. Each time the echo
// starts, a dated header line is written first.
// Owns the open document file (null while the echo is off).
// Errors: a document file that cannot be opened or written is reported in a
// box and the echo stays off; a later line that cannot be written turns the
// echo off and says so once ("Error in writing file DOCUMENT.QK: the echo
// is off").
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

#include "msg/ModuleOutput.h"
#include "screen/EditorModules.h"

struct EditLine;

constexpr char DocumentFileName[] = "DOCUMENT.QK";

void InitPrintEchoModule();
// EchoText and EchoLine are declared in msg/ModuleOutput with the boxes
// and writers that call them; EchoEntry and EchoKey (F2 on the text screen:
// switches the echo on or off and says so in a box) in screen/EditorModules.
// The header line the echo starts with, for the moment `when`.
std::string EchoHeader(std::time_t when);
// Closes the document file (the echo goes off).
void StopEcho();

struct GraphPicture;

// PRINTGRAPH: the last graph, after "Do you want to print this graph (y/N)?"
// asked over it (the text screen comes back when it was showing).
void PrintGraph();
// The questions of printing a picture (F2 on a graph comes here with
// askFirst false): print it in the printer's language, or save its print
// form in PRINTGRF.QK. Everything is said in boxes.
void PrintPicture(const GraphPicture& picture, int background, bool askFirst);
// The printer's language for a kind letter ('E', 'I', 'H'); false for others.
bool PrinterLanguageOf(char kind, uint8_t& language);
