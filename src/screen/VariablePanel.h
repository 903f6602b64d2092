// VariablePanel: the strip at the right of the calculator window that
// lists the variables from older (top) to newer (bottom) with their values,
// highlights the one assigned last, and scrolls on request (F5, F6,
// Shift-F5, Shift-F6).
//
// Reads the store and writes PanelTop and PanelCursor (names/VariableStore);
// caches value texts in the records' shownText. Draws only on the
// calculator screen, and not while a graph shows or typed input is being
// evaluated. Functions are not listed; a list shows at most ten elements,
// then a "  ...more..." row.
#pragma once

#include <string>
#include <vector>

#include "names/VariableStore.h"

constexpr int PanelRows = 17;       // rows 6 to 22
constexpr int PanelRowWidth = 28;   // characters of a row
constexpr int PanelPageSteps = 16;  // positions moved by Shift-F5 and Shift-F6

struct PanelRow {
  std::string text;          // at most 28 characters
  bool highlighted = false;  // the last assigned variable's rows
};

// The position after / before `position` in panel order; false (position
// unchanged) at the end / start of the store.
bool NextPosition(PanelPosition& position);
bool PreviousPosition(PanelPosition& position);

// The panel's label of `position` ("X", "V[3]", "V[2,1]", "  ...more...")
// and the cell of its value (null for the "...more..." row). An element
// that does not exist shows "BUG--illegal call to VarName" and gives an
// empty label and no cell.
void VarName(const PanelPosition& position, std::string& label, Cell*& cell);

// The rows of one position: label " =" and the value on one, two or three rows.
std::vector<PanelRow> PositionRows(const PanelPosition& position);
// Adjusts PanelTop for `target`, builds the panel's rows (setting
// PanelCursor) and returns them; nothing is drawn.
std::vector<PanelRow> BuildPanel(const PanelPosition& target);
// Shows the panel so that `target` is on it.
void ShowVariables(const PanelPosition& target);

void PanelDown();      // F6: one position forward
void PanelPageDown();  // Shift-F6: up to 16 forward
void PanelUp();        // F5: one position back
void PanelPageUp();    // Shift-F5: up to 16 back
