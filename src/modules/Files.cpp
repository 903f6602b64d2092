#include "modules/Files.h"

#include "app/ProgramState.h"
#include "msg/MessageBox.h"

std::string WorkFileName;

void InitFilesModule() {}

void LoadWorkFile(bool, bool) {}

void SaveWorkFile(int, bool, bool& failed, bool) {
  ShowMessage("Saving work files is not available in this version of QK");
  failed = true;
}
