// StatementCompiler: until the formula compiler lands, a line with text is
// refused plainly and an empty line compiles to nothing.
#include "lang/StatementCompiler.h"

#include "screen/LineRecord.h"

void CompileLine(EditLine* last) {
  EditLine* first = FirstPiece(last);
  ClearCompiled(first);
  std::string text = LogicalText(first);
  text = text.substr(0, text.find("//"));
  if (text.find_first_not_of(" \xFF") == std::string::npos) {
    first->state = StateEmpty;
    return;
  }
  SetLineError(first, "Formulas cannot be computed yet in this version of QK");
  first->state = StateError;
}
