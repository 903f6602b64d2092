// Files: the file module: the work file (both windows' text) and the
// document, graph and printer-image files.
#pragma once

#include <string>

extern std::string WorkFileName;  // the work file the module loads and saves

void InitFilesModule();
// Loads the work file; the start-up form passes both flags false.
void LoadWorkFile(bool askName, bool merge);
// Saves the work; `failed` is set when saving did not succeed.
void SaveWorkFile(int what, bool askName, bool& failed, bool quiet);
