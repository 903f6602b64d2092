#include "interp/RunEntry.h"

#include "app/ProgramState.h"
#include "platform/Console.h"
#include "screen/StatusLine.h"

void RunEntry(EditLine*) {
  int x1 = WindowLeft(), y1 = WindowTop(), x2 = WindowRight(), y2 = WindowBottom();
  int cx = WhereX(), cy = WhereY();
  SetWindow(MessageLeft, MessageRow, MessageRight, MessageRow);
  ClearWindow();
  WriteText("Working          Press <ESC> to interrupt computing");
  SetWindow(x1, y1, x2, y2);
  GotoXY(cx, cy);
  SetError("The interpreter is not available in this version of QK");
}
