// ValueLine: until the number formatter lands, scalars are written plainly.
#include "display/ValueLine.h"

#include <cstdio>

#include "lang/Cells.h"

static std::string ScalarText(const Value& v) {
  char buf[40];
  switch (v.kind) {
  case ValueKind::Real:
  case ValueKind::HexInteger:
  case ValueKind::BinInteger:
    std::snprintf(buf, sizeof buf, "%.7g", v.re.x);
    return buf;
  case ValueKind::Complex:
    std::snprintf(buf, sizeof buf, "%.7g%+.7g\x8C", v.re.x, v.im.x);
    return buf;
  case ValueKind::Boolean: return v.re.x != 0 ? "TRUE" : "FALSE";
  case ValueKind::String: return StringText(v);
  default: return "UNDEFINED";
  }
}

std::string ValueLine(const Cell* chain, bool, int width) {
  std::string line;
  for (const Cell* c = chain; c; c = c->next) {
    if (!line.empty()) line += ", ";
    line += c->kind == CellKind::Constant ? ScalarText(c->value) : "...";
  }
  if (static_cast<int>(line.size()) > width) line.resize(width);
  return line;
}
