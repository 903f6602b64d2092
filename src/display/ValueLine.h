// ValueLine: a result chain as one display line.
#pragma once

#include <string>

struct Cell;

// The chain's text for the message line, at most `width` characters with
// the cut mark; `paging` allows the full-screen pager for long results.
std::string ValueLine(const Cell* chain, bool paging, int width);
