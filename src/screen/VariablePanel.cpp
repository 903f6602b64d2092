// VariablePanel: the rows of the variables panel and its scrolling.
#include "screen/VariablePanel.h"

#include <algorithm>

#include "display/ValueLine.h"
#include "lang/Cells.h"
#include "msg/MessageBox.h"
#include "names/NameRules.h"
#include "platform/Console.h"
#include "platform/ProgramState.h"
#include "screen/LineStore.h"
#include "screen/StatusLine.h"

namespace {

constexpr int ElementRowLimit = 10;        // element 10 is the "...more..." row
constexpr int VariablesBeforeScroll = 20;  // PanelTop follows a target this far below it
constexpr int ValueTextWidth = 50;
constexpr int SplitColumn = 26;    // value rows hold a blank and 26 characters
constexpr int ThreeRowLimit = 40;  // texts up to this long may split at a sign

const Cell* ListValue(const VariableRecord* r) {
  return r->value && r->value->kind == CellKind::List ? r->value : nullptr;
}

bool IsList(const Cell* q) { return q && q->kind == CellKind::List; }
bool EndsWithOpenIndex(const std::string& label) {
  return !label.empty() && (label.back() == '[' || label.back() == ',');
}

bool IsVariable(const VariableRecord* r) { return r->kind == VariableRecordKind; }

bool SamePosition(const PanelPosition& a, const PanelPosition& b) {
  return a.record == b.record && a.element == b.element;
}

VariableRecord* NewerVariable(VariableRecord* r) {
  for (r = r->newer; r && !IsVariable(r); r = r->newer) {
  }
  return r;
}

VariableRecord* OlderVariable(VariableRecord* r) {
  for (r = r->older; r && !IsVariable(r); r = r->older) {
  }
  return r;
}

std::string CutToPanel(std::string text, size_t width = PanelRowWidth) {
  if (text.size() > width)
    text.resize(width);
  return text;
}

// The value text of a position: the record's cached text for a value that
// is not a list, else written afresh (and cached when not a list).
std::string ValueText(VariableRecord* record, const Cell* cell) {
  bool list = ListValue(record) != nullptr;
  if (!list && record->shownText)
    return ShownText(record);
  std::string text = FirstValueLine(cell, false, ValueTextWidth);
  if (!list)
    SetShownText(record, text);
  return text;
}

// Where a 26 to 40 character text splits at " + " (or else " - "): the
// index of the blank, or npos. The rest must fit its row too.
size_t SignSplit(const std::string& v) {
  for (const char* sign : {" + ", " - "}) {
    size_t at = v.find(sign);
    if (at == std::string::npos)
      continue;
    if (at < static_cast<size_t>(SplitColumn) && v.size() - at - 1 <= PanelRowWidth - 1)
      return at;
    return std::string::npos;
  }
  return std::string::npos;
}

std::vector<std::string> LayoutRows(const std::string& label, const std::string& v) {
  int l = static_cast<int>(label.size());
  int n = static_cast<int>(v.size());
  if (n < SplitColumn - l)
    return {label + " " + v};
  if (n < SplitColumn)
    return {label, " " + v};
  if (n <= ThreeRowLimit) {
    size_t at = SignSplit(v);
    if (at != std::string::npos)
      return {label, " " + v.substr(0, at), " " + v.substr(at + 1)};
  }
  return {label, " " + v.substr(0, SplitColumn), " " + v.substr(SplitColumn, SplitColumn)};
}

bool HighlightedLabel(const PanelPosition& p, const std::string& label) {
  if (!LastAssigned || p.record != LastAssigned)
    return false;
  const std::string& prefix = LastAssignedLabel();
  if (label.compare(0, prefix.size(), prefix) != 0)
    return false;
  if (label.size() == prefix.size())
    return true;
  char after = label[prefix.size()];
  return after < '0' || after > '9';
}

void AdjustTop(const PanelPosition& target) {
  bool found = false;
  int walked = 0;
  for (VariableRecord* r = PanelTop.record; r; r = r->newer) {
    if (r == target.record) {
      found = true;
      break;
    }
    if (!IsVariable(r) || ++walked <= VariablesBeforeScroll)
      continue;
    if (VariableRecord* newer = NewerVariable(PanelTop.record))
      PanelTop = PanelPosition{newer, 0};
  }
  if (!found)
    PanelTop = target;
}

void DrawRows(const std::vector<PanelRow>& rows) {
  ConsoleWindow saved = SaveConsoleWindow();
  SetWindow(PaneLeft, PaneTop, PaneRight, PaneBottom);
  ClearWindow();
  for (size_t i = 0; i < rows.size() && i < static_cast<size_t>(PanelRows); ++i) {
    const std::string& text = rows[i].text;
    uint8_t attr = rows[i].highlighted ? LineAttr.highlight : TextAttr;
    for (size_t c = 0; c < text.size(); ++c)
      TextScreen[PaneTop - 1 + i][PaneLeft - 1 + c] =
          ScreenCell{static_cast<uint8_t>(text[c]), attr};
  }
  RestoreConsoleWindow(saved);
}

bool PanelMayDraw() { return !GraphShowing && !EvaluatingInput && InCalculatorScreen; }

}  // namespace

// The label walks into the value as the panel counts positions: every
// element of a list is one position, and a nested list is entered at its
// first element.
void VarName(const PanelPosition& position, std::string& label, Cell*& cell) {
  label.clear();
  cell = nullptr;
  int k = position.element;
  if (k == ElementRowLimit) {
    label = "  ...more...";
    return;
  }
  const VariableRecord* record = position.record;
  Cell* q = record && record->kind == VariableRecordKind ? record->value : nullptr;
  if (!record || (k > 0 && (!IsList(q) || k >= q->count))) {
    ShowMessage("BUG--illegal call to VarName");
    return;
  }
  label = StripBoundSuffix(record->name);
  int m = 1;
  while (q && ((k > 0 && q->next) || (IsList(q) && q->count > k && q->elements))) {
    if (IsList(q) && q->count > k && q->elements) {
      label += EndsWithOpenIndex(label) ? std::to_string(m) + "," : "[";
      q = q->elements;
      m = 1;
      continue;
    }
    // A list takes its count of positions; an empty one still takes a row.
    k -= IsList(q) ? std::max<int>(q->count, 1) : 1;
    q = q->next;
    m++;
  }
  for (; IsList(q) && q->elements; q = q->elements)
    if (EndsWithOpenIndex(label))
      label += "1,";
  if (EndsWithOpenIndex(label))
    label += std::to_string(m) + "]";
  cell = q;
}

bool NextPosition(PanelPosition& position) {
  VariableRecord* r = position.record;
  if (!r)
    return false;
  const Cell* list = ListValue(r);
  if (list && position.element + 1 < list->count && position.element < ElementRowLimit) {
    ++position.element;
    return true;
  }
  VariableRecord* newer = NewerVariable(r);
  if (!newer)
    return false;
  position = PanelPosition{newer, 0};
  return true;
}

bool PreviousPosition(PanelPosition& position) {
  if (!position.record)
    return false;
  if (position.element > 0) {
    --position.element;
    return true;
  }
  VariableRecord* older = OlderVariable(position.record);
  if (!older)
    return false;
  const Cell* list = ListValue(older);
  int last = list ? std::clamp(list->count - 1, 0, ElementRowLimit) : 0;
  position = PanelPosition{older, last};
  return true;
}

std::vector<PanelRow> PositionRows(const PanelPosition& position) {
  std::string label;
  Cell* cell = nullptr;
  VarName(position, label, cell);
  label = CutToPanel(label);
  bool highlighted = HighlightedLabel(position, label);
  std::string value;
  if (cell)
    value = ValueText(position.record, cell);
  std::vector<PanelRow> rows;
  std::string head = cell ? CutToPanel(label + " =") : label;
  for (const std::string& text : LayoutRows(head, value))
    rows.push_back(PanelRow{CutToPanel(text), highlighted});
  return rows;
}

std::vector<PanelRow> BuildPanel(const PanelPosition& wanted) {
  // A copy: callers pass PanelCursor itself, which the walk below moves.
  const PanelPosition target = wanted;
  std::vector<PanelRow> rows;
  if (!target.record)
    return rows;
  AdjustTop(target);
  PanelPosition p{PanelTop.record, 0};
  if (!IsVariable(p.record) && !NextPosition(p))
    return rows;
  bool targetShown = false;
  for (bool more = true; more && ErrorText.empty(); more = NextPosition(p)) {
    std::vector<PanelRow> add = PositionRows(p);
    if (rows.size() + add.size() > static_cast<size_t>(PanelRows)) {
      if (targetShown)
        break;
      size_t drop = rows.size() + add.size() - PanelRows;
      rows.erase(rows.begin(), rows.begin() + static_cast<long>(std::min(drop, rows.size())));
    }
    rows.insert(rows.end(), add.begin(), add.end());
    PanelCursor = p;
    if (SamePosition(p, target))
      targetShown = true;
    if (targetShown && rows.size() >= static_cast<size_t>(PanelRows))
      break;
  }
  return rows;
}

void ShowVariables(const PanelPosition& target) {
  if (!PanelMayDraw())
    return;
  // The panel is also drawn after a run that failed (a routine stopped by
  // ESC); the writers stop at a pending error, so it is set aside meanwhile.
  std::string pending;
  pending.swap(ErrorText);
  DrawRows(BuildPanel(PanelPosition(target)));
  if (!pending.empty())
    ErrorText.swap(pending);
}

void PanelDown() {
  if (!PanelMayDraw())
    return;
  if (NextPosition(PanelCursor))
    ShowVariables(PanelCursor);
}

void PanelPageDown() {
  if (!PanelMayDraw())
    return;
  int steps = 0;
  while (steps < PanelPageSteps && NextPosition(PanelCursor))
    ++steps;
  if (steps > 0)
    ShowVariables(PanelCursor);
}

// Steps the cursor (and the top with it) back up to `count` positions.
static void PanelBack(int count) {
  if (!PanelMayDraw())
    return;
  int steps = 0;
  for (; steps < count && PreviousPosition(PanelCursor); ++steps)
    if (PanelTop.record)
      if (VariableRecord* older = OlderVariable(PanelTop.record))
        PanelTop = PanelPosition{older, 0};
  if (steps > 0)
    ShowVariables(PanelCursor);
}

void PanelUp() { PanelBack(1); }
void PanelPageUp() { PanelBack(PanelPageSteps); }
