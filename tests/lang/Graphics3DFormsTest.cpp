// The forms of the 3-D graph commands: which pieces are bound, the operand
// layout each form is stored in, the messages for forms that fit none, and
// listings that compile back to the same layout.
#include <gtest/gtest.h>

#include <string>

#include "compile/StatementCompiler.h"
#include "display/FormulaWriter.h"
#include "lang/CompileTestSupport.h"
#include "lang/LineRecord.h"
#include "platform/Heap.h"
#include "platform/PendingError.h"
#include "screen/LineStore.h"

namespace {

struct FormCase {
  const char* line;
  const char* expected;  // prefix text of the code, or "error: " and the message
};

const FormCase Layouts[] = {
    {"GRAPH3D(x*y, x = -1 TO 1, y = 0 TO 2)", "GRAPH3D(*(X~, Y~), X~, CHS(1), 1, Y~, 0, 2)"},
    // The ranges see the outer X and Y, not the bound ones.
    {"GRAPH3D(x+y, x = y TO 1, y = x TO 2)", "GRAPH3D(+(X~, Y~), X~, Y, 1, Y~, X, 2)"},
    {"GRAPH3D(x, x = 0 TO 1; y = 0 TO 2, -1 TO 1)", "GRAPH3D(X~, X~, 0, 1, Y~, 0, 2, CHS(1), 1)"},
    {"GRAPH3D(x, x = 0 TO 1 STEP 30, y = 0 TO 2 STEP 20)",
     "GRAPH3D(X~, X~, 0, 1, Y~, 0, 2, UNDEFINED, UNDEFINED, 30, 20)"},
    {"GRAPH3D(x, x = 0 TO 1 STEP 30, y = 0 TO 2)",
     "GRAPH3D(X~, X~, 0, 1, Y~, 0, 2, UNDEFINED, UNDEFINED, 30, 24)"},
    {"GRAPH3D(x, x = 0 TO 1; y = 0 TO 2 STEP 10)",
     "GRAPH3D(X~, X~, 0, 1, Y~, 0, 2, UNDEFINED, UNDEFINED, 24, 10)"},
    {"GRAPH3D(x, x = 0 TO 1 STEP 8, y = 0 TO 2 STEP 9, 0 TO 5)",
     "GRAPH3D(X~, X~, 0, 1, Y~, 0, 2, 0, 5, 8, 9)"},
    // The listing's own form: the counts after the z range.
    {"GRAPH3D(x, x = 0 TO 1; y = 0 TO 2, 0 TO 5 STEP 8, 9)",
     "GRAPH3D(X~, X~, 0, 1, Y~, 0, 2, 0, 5, 8, 9)"},
    // Plain commas: the rules bind the 6th piece, so the 5th is a count.
    {"GRAPH3D(x, x, 0, 1, 30, y, 0, 2, 20)",
     "GRAPH3D(X~, X~, 0, 1, Y~, 0, 2, UNDEFINED, UNDEFINED, 30, 20)"},
    {"GR3(x, x = 0 TO 1, y = 0 TO 2)", "GRAPH3D(X~, X~, 0, 1, Y~, 0, 2)"},
    {"PARAMG3D(u, v, u*v, u = 0 TO 1, v = 0 TO 2)",
     "PARAMG3D(U~, V~, *(U~, V~), U~, 0, 1, V~, 0, 2)"},
    {"PARAMG3D(u, v, 1, u = 0 TO 1; v = 0 TO 2, -1 TO 1, -2 TO 2, 0 TO 3)",
     "PARAMG3D(U~, V~, 1, U~, 0, 1, V~, 0, 2, CHS(1), 1, CHS(2), 2, 0, 3)"},
    {"PARAMG3D(u, v, 1, u = 0 TO 1 STEP 10, v = 0 TO 2 STEP 12)",
     "PARAMG3D(U~, V~, 1, U~, 0, 1, V~, 0, 2, UNDEFINED, UNDEFINED, UNDEFINED, UNDEFINED, "
     "UNDEFINED, UNDEFINED, 10, 12)"},
    // One mesh count after the box serves both directions.
    {"PARAMG3D(u, v, 1, u = 0 TO 1; v = 0 TO 2, 0 TO 1, 0 TO 1, 0 TO 1, 16)",
     "PARAMG3D(U~, V~, 1, U~, 0, 1, V~, 0, 2, 0, 1, 0, 1, 0, 1, 16, 16)"},
    {"PA3(u, v, 1, u = 0 TO 1, v = 0 TO 2)", "PARAMG3D(U~, V~, 1, U~, 0, 1, V~, 0, 2)"},
    {"CURVE3D(COS(t), SIN(t), t, t = 0 TO 6)", "CURVE3D(COS(T~), SIN(T~), T~, T~, 0, 6)"},
    {"CURVE3D(t, t, t, t = 0 TO 1 STEP 50)", "CURVE3D(T~, T~, T~, T~, 0, 1, 50)"},
    {"CURVE3D(t, t, t, t = 0 TO t, 0 TO 1, 0 TO 1, 0 TO 1)",
     "CURVE3D(T~, T~, T~, T~, 0, T, 200, 0, 1, 0, 1, 0, 1)"},
    {"MATRIXG(m)", "MATRIXG(M)"},
    {"MATRIXG(m, 0 TO 2)", "MATRIXG(M, 0, 2)"},
};

const FormCase Messages[] = {
    {"GRAPH3D(x, x = 0 TO 1, y = 0 TO 2, 0 TO 5)",
     "error: Put \";\" before the second variable when a count or a z range follows: "
     "GRAPH3D(f, x = a TO b; y = c TO d, zlo TO zhi)"},
    {"GRAPH3D(x, x = 0 TO 1, y = 0 TO 2 STEP 5)",
     "error: Put \";\" before the second variable when a count or a z range follows: "
     "GRAPH3D(f, x = a TO b; y = c TO d, zlo TO zhi)"},
    {"GRAPH3D(x, x = 0 TO 1)", "error: Write GRAPH3D(f, x = a TO b, y = c TO d) or "
                               "GRAPH3D(f, x = a TO b; y = c TO d, zlo TO zhi)"},
    {"GRAPH3D(x, x = 0 TO 1; y = 0 TO 2, 0 TO 5, 1, 2, 3)",
     "error: Write GRAPH3D(f, x = a TO b, y = c TO d) or "
     "GRAPH3D(f, x = a TO b; y = c TO d, zlo TO zhi)"},
    {"GRAPH3D(x, 2 = 0 TO 1, y = 0 TO 2)", "error: Local variable 2 is not a variable name"},
    {"GRAPH3D()", "error: GRAPH3D expects arguments"},
    {"GRAPH3D", "error: GRAPH3D expects arguments"},
    {"PARAMG3D(u, v, 1, u = 0 TO 1, v = 0 TO 2, 0 TO 1, 0 TO 1, 0 TO 1)",
     "error: Put \";\" before the second variable when a count or a box follows: PARAMG3D(fx, fy, "
     "fz, "
     "u = a TO b; v = c TO d, x1 TO x2, y1 TO y2, z1 TO z2)"},
    {"PARAMG3D(u, v, 1, u = 0 TO 1)",
     "error: Write PARAMG3D(fx, fy, fz, u = a TO b, v = c TO d) or PARAMG3D(fx, fy, fz, "
     "u = a TO b; v = c TO d, x1 TO x2, y1 TO y2, z1 TO z2)"},
    {"CURVE3D(t, t, t, t = 0 TO 1, 0 TO 1)",
     "error: Write CURVE3D(fx, fy, fz, t = a TO b) or CURVE3D(fx, fy, fz, t = a TO b STEP n, "
     "x1 TO x2, y1 TO y2, z1 TO z2)"},
    {"MATRIXG(m, 1)", "error: Write MATRIXG(M) or MATRIXG(M, zlo TO zhi)"},
    // A bound piece that is no name is named as the other binders name it.
    {"PARAMG3D(u, v, u = 0 TO 1, v = 0 TO 2)", "error: Local variable 0 is not a variable name"},
    {"y = MATRIXG(m)", "error: The command MATRIXG must be the only command on a line"},
};

TEST(Graphics3DForms, Layouts) {
  long blocks = HeapBlocks();
  for (const FormCase& c : Layouts) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(CompileToPrefix(c.line), c.expected);
  }
  EXPECT_EQ(HeapBlocks(), blocks);
}

TEST(Graphics3DForms, Messages) {
  long blocks = HeapBlocks();
  for (const FormCase& c : Messages) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(CompileToPrefix(c.line), c.expected);
  }
  EXPECT_EQ(HeapBlocks(), blocks);
}

// The code of `line` written back by the formula writer.
std::string Listing(const std::string& line) {
  ErrorText.clear();
  EditLine* entry = NewDetachedLine(line);
  CompileLine(LastPiece(entry));
  std::string text = entry->errorText ? "error: " + *entry->errorText : FormulaText(entry->code);
  FreeDetachedLine(entry);
  return text;
}

struct ListingCase {
  const char* line;
  const char* listing;
};

// Each listing compiles back to the layout of the line it came from.
const ListingCase Listings[] = {
    {"GRAPH3D(x*y, x = -1 TO 1, y = 0 TO 2)", "GRAPH3D(X*Y, X = -1 TO 1; Y = 0 TO 2)"},
    {"GRAPH3D(x, x = 0 TO 1; y = 0 TO 2, -1 TO 1)", "GRAPH3D(X, X = 0 TO 1; Y = 0 TO 2, -1 TO 1)"},
    {"GRAPH3D(x, x = 0 TO 1 STEP 30, y = 0 TO 2 STEP 20)",
     "GRAPH3D(X, X = 0 TO 1; Y = 0 TO 2, UNDEFINED TO UNDEFINED STEP 30,20)"},
    {"PARAMG3D(u, v, 1, u = 0 TO 1; v = 0 TO 2, -1 TO 1, -2 TO 2, 0 TO 3)",
     "PARAMG3D(U, V, 1, U = 0 TO 1; V = 0 TO 2, -1 TO 1, -2 TO 2, 0 TO 3)"},
    {"PARAMG3D(u, v, 1, u = 0 TO 1 STEP 10, v = 0 TO 2)",
     "PARAMG3D(U, V, 1, U = 0 TO 1; V = 0 TO 2, UNDEFINED TO UNDEFINED, UNDEFINED TO UNDEFINED, "
     "UNDEFINED TO UNDEFINED STEP 10,24)"},
    {"CURVE3D(COS(t), SIN(t), t, t = 0 TO 6)", "CURVE3D(COS(T), SIN(T), T, T = 0 TO 6)"},
    {"CURVE3D(t, t, t, t = 0 TO 1, 0 TO 1, 0 TO 1, 0 TO 1)",
     "CURVE3D(T, T, T, T = 0 TO 1 STEP 200, 0 TO 1, 0 TO 1, 0 TO 1)"},
    {"MATRIXG(m, 0 TO 2)", "MATRIXG(M, 0 TO 2)"},
};

TEST(Graphics3DForms, ListingsCompileBack) {
  for (const ListingCase& c : Listings) {
    SCOPED_TRACE(c.line);
    std::string listing = Listing(c.line);
    EXPECT_EQ(listing, c.listing);
    EXPECT_EQ(CompileToPrefix(listing), CompileToPrefix(c.line));
  }
}

}  // namespace
