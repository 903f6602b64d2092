// PrintEcho: the printing and echo module.
//
// The echo: while Boxes.echoOn is set (F2 on the text screen switches it), the
// entries and what the calculator shows for them (result lines, labels,
// notices, box texts and answers) are appended to the document file
// DOCUMENT.QK in the working directory, as UTF-8 text. Each time the echo
// starts, a dated header line is written first.
// Owns the open document file (null while the echo is off) and the
// printer's language for graphs (GraphPrinterKind).
// Errors: a document file that cannot be opened or written is reported in a
// box and the echo stays off; a later line that cannot be written turns the
// echo off and says so once ("Error in writing file DOCUMENT.QK: the echo
// is off").
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

struct EditLine;

constexpr char DocumentFileName[] = "DOCUMENT.QK";

void InitPrintEchoModule();
// The echo (while Boxes.echoOn is set): text with no line end, and text and a
// line end. The boxes reach them through ModuleOutput (msg/ModuleOutput).
void EchoText(std::string_view text);
void EchoLine(std::string_view text);
// Echoes the entry's logical line; and F2 on the text screen: switches the
// echo on or off and says so in a box. The editor reaches them through
// EditorModules (screen/EditorModules).
void EchoEntry(const EditLine* entry);
void EchoKey();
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
// The printer commands this user allowed: a printer command named in a
// settings file (which may come with any folder qk starts in) runs only
// when this user allowed that exact command, at its question (shown with
// the command) or at Ctrl-F8. The allowances are kept in the user's own
// configuration folder (platform/Directories' UserConfigDirectory), one
// command a line in AllowedCommandsFileName, never in the working folder.
constexpr char AllowedCommandsFileName[] = "printer-commands";
// The file of allowances; "" when the user has no configuration folder.
std::string AllowedCommandsFile();
bool PrinterCommandAllowed(const std::string& command);
// Adds the command to the allowances; false when they cannot be written.
bool AllowPrinterCommand(const std::string& command);
// Asks, in a box showing the command, whether it may run; Y allows it for
// this run and keeps the allowance. False for any other answer.
bool AskToAllowPrinterCommand(const std::string& command);
// Before anything is sent to the printer: true when the sink may be used.
// A command not allowed yet is asked about; in batch it is an error naming
// the command (pending), since nobody can answer.
bool PrinterMayBeUsed();

// The printer's language for graphs: 'E' Epson, 'I' IBM, 'H' HP, 'N' none
// of these, 0 while the user has not been asked. Printing a graph asks for
// it once and keeps it; QK.CFG (modules/ConfigFile) saves and sets it.
char GraphPrinterKind();
void SetGraphPrinterKind(char kind);
// The printer's language for a kind letter ('E', 'I', 'H'); false for others.
bool PrinterLanguageOf(char kind, uint8_t& language);
