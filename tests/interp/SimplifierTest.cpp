#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "display/FormulaWriter.h"
#include "interp/Evaluator.h"
#include "interp/Simplifier.h"
#include "lang/Cells.h"
#include "platform/Heap.h"
#include "platform/PendingError.h"
#include "value/OperatorTable.h"
#include "value/ValueRecord.h"

namespace {

// ---- Building formulas ---------------------------------------------------

Cell* N(const char* name, Cell* args = nullptr) { return NewNameCell(name, args); }
Cell* C(double x) { return NewValueCell(RealValue(x)); }
Cell* Op(int op, Cell* a, Cell* b = nullptr) { return NewOpCell(op, a, b); }
// A chain of cells (arguments, elements).
Cell* Chain(std::initializer_list<Cell*> cells) {
  Cell* head = nullptr;
  Cell** tail = &head;
  for (Cell* c : cells) {
    *tail = c;
    tail = &c->next;
  }
  return head;
}

// What the evaluator does with an operator over a formula: hands copies to
// SymbolicApply and keeps (here: frees) its operands.
Cell* Apply(int op, Cell* x, Cell* y = nullptr) {
  Cell* result = nullptr;
  SymbolicApply(true, op, x, y, result);
  FreeCells(x);
  FreeCells(y);
  return result;
}

// ---- Reading them back -----------------------------------------------------

std::string NumberText(const Value& v) {
  char buffer[40];
  switch (v.kind) {
  case ValueKind::Boolean:
    return IsZeroReal(v.re) ? "FALSE" : "TRUE";
  case ValueKind::Undefined:
    return "UNDEFINED";
  case ValueKind::Complex:
    std::snprintf(buffer, sizeof buffer, "(%g,%g)", ToDouble(v.re), ToDouble(v.im));
    return buffer;
  default:
    std::snprintf(buffer, sizeof buffer, "%g", ToDouble(v.re));
    return buffer;
  }
}

std::string Prefix(const Cell* chain);

// One cell in prefix notation: +(X, *(2, Y)), G(X), {1, X}.
std::string PrefixCell(const Cell* c) {
  switch (c->kind) {
  case CellKind::Constant:
    return NumberText(c->value);
  case CellKind::Parameter:
    return std::string("#") + c->name;
  case CellKind::Name:
    return c->args ? std::string(c->name) + "(" + Prefix(c->args) + ")" : c->name;
  case CellKind::Operator:
    if (c->op == OP_SQUARE)
      return "²(" + Prefix(c->operands) + ")";  // the row's name is CP437
    return std::string(OperatorName(c->op)) + (c->operands ? "(" + Prefix(c->operands) + ")" : "");
  case CellKind::List:
    return "{" + Prefix(c->elements) + "}";
  default:
    return "?";
  }
}

std::string Prefix(const Cell* chain) {
  std::string text;
  for (const Cell* c = chain; c; c = c->next)
    text += (c == chain ? "" : ", ") + PrefixCell(c);
  return text;
}

// Frees the result after reading it, so that a leak shows in the fixture.
std::string Text(Cell* result) {
  std::string text = Prefix(result);
  FreeCells(result);
  return text;
}

// Every test gives back every block it took and leaves no error behind.
class Simplifier : public ::testing::Test {
protected:
  void SetUp() override {
    ErrorText.clear();
    blocks = HeapBlocks();
  }
  void TearDown() override {
    EXPECT_EQ(HeapBlocks(), blocks) << "blocks left behind";
    ErrorText.clear();
  }
  long blocks = 0;
};

struct Case {
  const char* what;
  Cell* (*build)();
  const char* expected;
};

Cell* X() { return N("X"); }
Cell* Y() { return N("Y"); }

// The evaluator's path: each operator over a formula goes through
// SymbolicApply on results already simplified.
const Case Arithmetic[] = {
    {"x+x", [] { return Apply(OP_PLUS, X(), X()); }, "*(2, X)"},
    {"2*x+3*x",
     [] { return Apply(OP_PLUS, Apply(OP_TIMES, C(2), X()), Apply(OP_TIMES, C(3), X())); },
     "*(5, X)"},
    {"x-x", [] { return Apply(OP_MINUS, X(), X()); }, "0"},
    {"x+0", [] { return Apply(OP_PLUS, X(), C(0)); }, "X"},
    {"x-y", [] { return Apply(OP_MINUS, X(), Y()); }, "-(X, Y)"},
    {"y-x", [] { return Apply(OP_MINUS, Y(), X()); }, "+(CHS(X), Y)"},
    {"x-1", [] { return Apply(OP_MINUS, X(), C(1)); }, "+(-1, X)"},
    {"-x", [] { return Apply(OP_CHS, X()); }, "CHS(X)"},
    {"--x", [] { return Apply(OP_CHS, Apply(OP_CHS, X())); }, "X"},
    {"x*x", [] { return Apply(OP_TIMES, X(), X()); }, "²(X)"},
    {"x*x*x", [] { return Apply(OP_TIMES, Apply(OP_TIMES, X(), X()), X()); }, "^(X, 3)"},
    {"x/x", [] { return Apply(OP_DIVIDE, X(), X()); }, "1"},
    {"x\\x", [] { return Apply(OP_LEFTDIV, X(), X()); }, "1"},
    {"x*0", [] { return Apply(OP_TIMES, X(), C(0)); }, "0"},
    {"0*x", [] { return Apply(OP_TIMES, C(0), X()); }, "0"},
    {"1*x", [] { return Apply(OP_TIMES, C(1), X()); }, "X"},
    {"(x*y)^2", [] { return Apply(OP_POWER, Apply(OP_TIMES, X(), Y()), C(2)); }, "*(²(X), ²(Y))"},
    {"(x^2)^3", [] { return Apply(OP_POWER, Apply(OP_POWER, X(), C(2)), C(3)); }, "^(X, 6)"},
    {"x^0", [] { return Apply(OP_POWER, X(), C(0)); }, "1"},
    {"1^x", [] { return Apply(OP_POWER, C(1), X()); }, "1"},
    {"x^1", [] { return Apply(OP_POWER, X(), C(1)); }, "X"},
    {"x^y", [] { return Apply(OP_POWER, X(), Y()); }, "^(X, Y)"},
    {"y+x", [] { return Apply(OP_PLUS, Y(), X()); }, "+(X, Y)"},
    {"3+x", [] { return Apply(OP_PLUS, C(3), X()); }, "+(3, X)"},
    {"x+3", [] { return Apply(OP_PLUS, X(), C(3)); }, "+(3, X)"},
    {"x*2", [] { return Apply(OP_TIMES, X(), C(2)); }, "*(2, X)"},
    {"x/y", [] { return Apply(OP_DIVIDE, X(), Y()); }, "/(X, Y)"},
    {"2/x", [] { return Apply(OP_DIVIDE, C(2), X()); }, "/(2, X)"},
    {"1/x^2", [] { return Apply(OP_DIVIDE, C(1), Apply(OP_POWER, X(), C(2))); }, "/(1, ²(X))"},
    {"x^-3", [] { return Apply(OP_POWER, X(), C(-3)); }, "/(1, ^(X, 3))"},
    {"x²", [] { return Apply(OP_SQUARE, X()); }, "²(X)"},
    {"x*(y+1)", [] { return Apply(OP_TIMES, X(), Apply(OP_PLUS, Y(), C(1))); }, "+(X, *(X, Y))"},
    {"(x+1)*(x-1)",
     [] { return Apply(OP_TIMES, Apply(OP_PLUS, X(), C(1)), Apply(OP_MINUS, X(), C(1))); },
     "+(-1, ²(X))"},
    {"(x+y)^2 stays a power", [] { return Apply(OP_POWER, Apply(OP_PLUS, X(), Y()), C(2)); },
     "²(+(X, Y))"},
    {"(x+y)*(x+y)",
     [] { return Apply(OP_TIMES, Apply(OP_PLUS, X(), Y()), Apply(OP_PLUS, Y(), X())); },
     "²(+(X, Y))"},
    {"z+y+x", [] { return Apply(OP_PLUS, Apply(OP_PLUS, N("Z"), Y()), X()); }, "+(+(X, Y), Z)"},
    {"x+y-x", [] { return Apply(OP_MINUS, Apply(OP_PLUS, X(), Y()), X()); }, "Y"},
    {"x*y*x", [] { return Apply(OP_TIMES, Apply(OP_TIMES, X(), Y()), X()); }, "*(²(X), Y)"},
    {"2*x*3", [] { return Apply(OP_TIMES, Apply(OP_TIMES, C(2), X()), C(3)); }, "*(6, X)"},
    {"x^2+x", [] { return Apply(OP_PLUS, Apply(OP_POWER, X(), C(2)), X()); }, "+(X, ²(X))"},
    {"sin(x)+sin(x)", [] { return Apply(OP_PLUS, Apply(OP_SIN, X()), Apply(OP_SIN, X())); },
     "*(2, SIN(X))"},
};

TEST_F(Simplifier, Arithmetic) {
  for (const Case& c : Arithmetic) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Text(c.build()), c.expected);
    EXPECT_EQ(ErrorText, "");
  }
}

const Case Logic[] = {
    {"x==x", [] { return Apply(OP_EQ, X(), X()); }, "TRUE"},
    {"x<>x", [] { return Apply(OP_NE, X(), X()); }, "FALSE"},
    {"x==y", [] { return Apply(OP_EQ, X(), Y()); }, "==(X, Y)"},
    {"x<>y", [] { return Apply(OP_NE, X(), Y()); }, "<>(X, Y)"},
    {"x+y==y+x", [] { return Apply(OP_EQ, Apply(OP_PLUS, X(), Y()), Apply(OP_PLUS, Y(), X())); },
     "TRUE"},
    {"2*x==x", [] { return Apply(OP_EQ, Apply(OP_PLUS, X(), X()), X()); }, "==(*(2, X), X)"},
    {"NOT NOT x", [] { return Apply(OP_NOT, Apply(OP_NOT, X())); }, "X"},
    {"TRUE AND x", [] { return Apply(OP_AND, NewTrueCell(), X()); }, "X"},
    {"x AND TRUE", [] { return Apply(OP_AND, X(), NewTrueCell()); }, "X"},
    {"FALSE AND x", [] { return Apply(OP_AND, NewFalseCell(), X()); }, "FALSE"},
    {"x AND FALSE", [] { return Apply(OP_AND, X(), NewFalseCell()); }, "FALSE"},
    {"x OR TRUE", [] { return Apply(OP_OR, X(), NewTrueCell()); }, "TRUE"},
    {"FALSE OR x", [] { return Apply(OP_OR, NewFalseCell(), X()); }, "X"},
    {"x XOR x", [] { return Apply(OP_XOR, X(), X()); }, "XOR(X, X)"},
    {"x<y untouched", [] { return Apply(OP_LT, X(), Y()); }, "<(X, Y)"},
};

TEST_F(Simplifier, Logic) {
  for (const Case& c : Logic) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Text(c.build()), c.expected);
    EXPECT_EQ(ErrorText, "");
  }
}

// The normal form is written back below names and inside lists as well.
const Case Nested[] = {
    {"g(x-y)+1", [] { return Apply(OP_PLUS, N("G", Apply(OP_MINUS, X(), Y())), C(1)); },
     "+(1, G(-(X, Y)))"},
    {"g(x/y)*2", [] { return Apply(OP_TIMES, N("G", Apply(OP_DIVIDE, X(), Y())), C(2)); },
     "*(2, G(/(X, Y)))"},
    {"g(x,y)+g(x,y)",
     [] {
       return Apply(OP_PLUS, N("G", Chain({X(), Y()})), N("G", Chain({X(), Y()})));
     },
     "*(2, G(X, Y))"},
    {"g(x,y)+g(y,x)",
     [] {
       return Apply(OP_PLUS, N("G", Chain({Y(), X()})), N("G", Chain({X(), Y()})));
     },
     "+(G(X, Y), G(Y, X))"},
    {"g(x)+g(x,y)",
     [] {
       return Apply(OP_PLUS, N("G", Chain({X(), Y()})), N("G", X()));
     },
     "+(G(X), G(X, Y))"},
    {"{x-y}+z: lists are left to the list rules",
     [] { return Apply(OP_PLUS, N("Z"), NewListCell(Apply(OP_MINUS, X(), Y()), 1)); },
     "+(Z, {-(X, Y)})"},
};

TEST_F(Simplifier, NamesAndLists) {
  for (const Case& c : Nested) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Text(c.build()), c.expected);
  }
}

// As the user reads them, through the formula writer (CP437: \xFD is ²).
TEST_F(Simplifier, WrittenAsFormulas) {
  struct WrittenCase {
    const char* what;
    Cell* result;
    const char* text;
  };
  WrittenCase cases[] = {
      {"x+x", Apply(OP_PLUS, X(), X()), "2*X"},
      {"x*(y+1)", Apply(OP_TIMES, X(), Apply(OP_PLUS, Y(), C(1))), "X+X*Y"},
      {"(x*y)^2", Apply(OP_POWER, Apply(OP_TIMES, X(), Y()), C(2)), "X\xFD*Y\xFD"},
      {"1/x^2", Apply(OP_DIVIDE, C(1), Apply(OP_POWER, X(), C(2))), "1/X\xFD"},
      {"g(x-y)+1", Apply(OP_PLUS, N("G", Apply(OP_MINUS, X(), Y())), C(1)), "1+G(X-Y)"},
      {"x-(y-x)", Apply(OP_MINUS, X(), Apply(OP_MINUS, Y(), X())), "2*X-Y"},
  };
  for (WrittenCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(FormulaText(c.result), c.text);
    FreeCells(c.result);
  }
}

// Short of memory, every run ends with the right result or a memory
// message and an UNDEFINED result, and gives back what it took.
TEST_F(Simplifier, ShrinkingHeap) {
  const long budget = HeapBudget();
  Cell* x = Apply(OP_PLUS, Apply(OP_PLUS, X(), Y()), C(1));
  Cell* y = Apply(OP_MINUS, X(), Y());
  for (long spare = 12000; spare >= 0; spare -= 250) {
    SCOPED_TRACE(spare);
    SetHeapBudget(HeapUse() + spare);
    Cell* result = nullptr;
    SymbolicApply(true, OP_TIMES, x, y, result);
    std::string text = Text(result);
    SetHeapBudget(budget);
    if (ErrorText.empty()) {
      EXPECT_EQ(text, "-(-(+(X, ²(X)), Y), ²(Y))");
    } else {
      EXPECT_TRUE(ErrorText == "Not enough memory to complete this operation" ||
                  ErrorText == "Formula is too complex to evaluate--check for infinite recursion")
          << ErrorText;
      EXPECT_EQ(text, "UNDEFINED");
    }
    ErrorText.clear();
  }
  FreeCells(x);
  FreeCells(y);
}

// In a definition with EVAL, RANDOM is kept as an operator cell; two of
// them are two draws.
TEST_F(Simplifier, RandomIsNeverCollected) {
  Cell* result = nullptr;
  Cell* r1 = Op(OP_RANDOM, nullptr);
  Cell* r2 = Op(OP_RANDOM, nullptr);
  SymbolicApply(false, OP_PLUS, r1, r2, result);
  EXPECT_EQ(Text(result), "+(RANDOM, RANDOM)");
  SymbolicApply(false, OP_MINUS, r1, r2, result);
  EXPECT_EQ(Text(result), "-(RANDOM, RANDOM)");
  FreeCells(r1);
  FreeCells(r2);
}

// Parameters order by name and collect like names.
TEST_F(Simplifier, Parameters) {
  Cell* a = NewParameterCell(1, "A");
  Cell* b = NewParameterCell(2, "B");
  Cell* result = nullptr;
  SymbolicApply(true, OP_PLUS, b, a, result);
  EXPECT_EQ(Text(result), "+(#A, #B)");
  SymbolicApply(true, OP_PLUS, a, a, result);
  EXPECT_EQ(Text(result), "*(2, #A)");
  FreeCells(a);
  FreeCells(b);
}

TEST_F(Simplifier, ResolveParametersIsOffOnlyWhileApplying) {
  ResolveParameters = true;
  Cell* result = Apply(OP_PLUS, X(), X());
  EXPECT_TRUE(ResolveParameters);
  FreeCells(result);
}

// The caller's operands are copied, never touched.
TEST_F(Simplifier, OperandsStayTheCallers) {
  Cell* x = Op(OP_PLUS, C(1), X());
  Cell* y = Op(OP_MINUS, Y(), X());
  Cell* result = nullptr;
  SymbolicApply(true, OP_TIMES, x, y, result);
  EXPECT_EQ(Prefix(x), "+(1, X)");
  EXPECT_EQ(Prefix(y), "-(Y, X)");
  FreeCells(result);
  FreeCells(x);
  FreeCells(y);
}

TEST_F(Simplifier, PendingErrorLeavesResultAlone) {
  SetError("earlier");
  Cell* x = X();
  Cell* result = nullptr;
  SymbolicApply(true, OP_PLUS, x, x, result);
  EXPECT_EQ(result, nullptr);
  EXPECT_EQ(ErrorText, "earlier");
  FreeCells(x);
}

// A comparison that the comparison routine refuses ends with its message and
// an UNDEFINED result: 'a'*x against 2*x compares a string coefficient with
// a number.
TEST_F(Simplifier, ComparisonErrorGivesUndefined) {
  Cell* a = NewCell(CellKind::Constant);
  a->value = NewStringValue("a");  // the cell owns the block
  Cell* sx = Op(OP_TIMES, a, X());
  Cell* nx = Op(OP_TIMES, C(2), X());
  Cell* result = nullptr;
  SymbolicApply(true, OP_EQ, sx, nx, result);
  EXPECT_EQ(ErrorText, "Only numbers, booleans or strings can be compared");
  EXPECT_EQ(Text(result), "UNDEFINED");
  FreeCells(sx);
  FreeCells(nx);
}

// Frees a deep tree from the top, without recursing as deep as it goes.
void FreeDeep(Cell* deep) {
  while (deep) {
    Cell* inner = deep->kind == CellKind::Operator ? deep->operands : nullptr;
    if (inner)
      deep->operands = nullptr;
    FreeCells(deep);
    deep = inner;
  }
}

Cell* Deep(int levels) {
  Cell* deep = X();
  for (int i = 0; i < levels; ++i)
    deep = Op(OP_SIN, deep);
  return deep;
}

// Formulas nested deeper than the stack allows end with the evaluator's
// message instead of overflowing, in each recursive pass.
TEST_F(Simplifier, DeepFormulaEndsWithMessage) {
  constexpr const char* message =
      "Formula is too complex to evaluate--check for infinite recursion";
  constexpr int levels = 400000;
  Cell* deep = Deep(levels);
  Normalize(deep, true);
  EXPECT_EQ(ErrorText, message);
  ErrorText.clear();
  Denormalize(deep);
  EXPECT_EQ(ErrorText, message);
  ErrorText.clear();
  Cell* other = Deep(levels);
  EXPECT_EQ(CompareTerms(deep, other), OP_NE);
  EXPECT_EQ(ErrorText, message);
  ErrorText.clear();
  FreeDeep(deep);
  FreeDeep(other);
}

// ---- The parts the rules are built from --------------------------------------

TEST_F(Simplifier, SplitCoefficient) {
  struct SplitCase {
    const char* what;
    Cell* term;
    const char* coefficient;
    const char* rest;
  };
  SplitCase cases[] = {
      {"x", X(), "1", "X"},
      {"3*x", Op(OP_TIMES, C(3), X()), "3", "X"},
      {"x*y", Op(OP_TIMES, X(), Y()), "1", "*(X, Y)"},
      {"(3*x)*y", Op(OP_TIMES, Op(OP_TIMES, C(3), X()), Y()), "3", "*(X, Y)"},
      {"((3*x)*y)*z", Op(OP_TIMES, Op(OP_TIMES, Op(OP_TIMES, C(3), X()), Y()), N("Z")), "3",
       "*(*(X, Y), Z)"},
      {"(x*y)*z", Op(OP_TIMES, Op(OP_TIMES, X(), Y()), N("Z")), "1", "*(*(X, Y), Z)"},
  };
  for (SplitCase& c : cases) {
    SCOPED_TRACE(c.what);
    Value coefficient;
    Cell* rest = nullptr;
    SplitCoefficient(c.term, coefficient, rest);
    EXPECT_EQ(NumberText(coefficient), c.coefficient);
    EXPECT_EQ(Text(rest), c.rest);
    FreeCells(c.term);
  }
}

TEST_F(Simplifier, SplitPower) {
  struct PowerCase {
    const char* what;
    Cell* factor;
    const char* base;
    const char* exponent;
  };
  PowerCase cases[] = {
      {"x", X(), "X", "1"},
      {"x^3", Op(OP_POWER, X(), C(3)), "X", "3"},
      {"x^y", Op(OP_POWER, X(), Y()), "^(X, Y)", "1"},
      {"(x+y)^-1", Op(OP_POWER, Op(OP_PLUS, X(), Y()), C(-1)), "+(X, Y)", "-1"},
  };
  for (PowerCase& c : cases) {
    SCOPED_TRACE(c.what);
    Cell* base = nullptr;
    Value exponent;
    SplitPower(c.factor, base, exponent);
    EXPECT_EQ(Text(base), c.base);
    EXPECT_EQ(NumberText(exponent), c.exponent);
    FreeCells(c.factor);
  }
}

TEST_F(Simplifier, CompareTerms) {
  struct OrderCase {
    const char* what;
    Cell* x;
    Cell* y;
    int relation;
  };
  OrderCase cases[] = {
      {"2 < 3", C(2), C(3), OP_LT},
      {"3 == 3", C(3), C(3), OP_EQ},
      {"constant < name", C(9), X(), OP_LT},
      {"name > parameter", X(), NewParameterCell(1, "X"), OP_GT},
      {"name < operator", X(), Op(OP_SIN, X()), OP_LT},
      {"X < Y", X(), Y(), OP_LT},
      {"x < x^2 (exponent)", X(), Op(OP_POWER, X(), C(2)), OP_LT},
      {"3*x > 2*x (coefficient)", Op(OP_TIMES, C(3), X()), Op(OP_TIMES, C(2), X()), OP_GT},
      {"x^2 < y (base first)", Op(OP_POWER, X(), C(2)), Y(), OP_LT},
      {"SIN < COS by row", Op(OP_SIN, X()), Op(OP_COS, X()), OP_LT},
      {"sin(x) == sin(x)", Op(OP_SIN, X()), Op(OP_SIN, X()), OP_EQ},
      {"RANDOM <> RANDOM", Op(OP_RANDOM, nullptr), Op(OP_RANDOM, nullptr), OP_NE},
      {"chains: (x, y) < (x, z)", Chain({X(), Y()}), Chain({X(), N("Z")}), OP_LT},
      {"chains: (x) < (x, y)", X(), Chain({X(), Y()}), OP_LT},
      {"lists are not comparable", NewListCell(C(1), 1), NewListCell(C(1), 1), OP_NE},
  };
  for (OrderCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(CompareTerms(c.x, c.y), c.relation);
    EXPECT_EQ(CompareTerms(nullptr, c.y), OP_LT);
    EXPECT_EQ(CompareTerms(c.x, nullptr), OP_GT);
    FreeCells(c.x);
    FreeCells(c.y);
  }
  EXPECT_EQ(CompareTerms(nullptr, nullptr), OP_EQ);
}

// The passes alone, on trees as the compiler makes them.
TEST_F(Simplifier, NormalizeAndDenormalize) {
  struct PassCase {
    const char* what;
    Cell* formula;
    const char* normal;
    const char* written;
  };
  PassCase cases[] = {
      {"x-y", Op(OP_MINUS, X(), Y()), "+(X, *(-1, Y))", "-(X, Y)"},
      {"x/y", Op(OP_DIVIDE, X(), Y()), "*(X, ^(Y, -1))", "/(X, Y)"},
      {"x\\y", Op(OP_LEFTDIV, X(), Y()), "*(^(X, -1), Y)", "*(/(1, X), Y)"},
      {"-x", Op(OP_CHS, X()), "*(-1, X)", "CHS(X)"},
      {"x²", Op(OP_SQUARE, X()), "^(X, 2)", "²(X)"},
      {"x/y²", Op(OP_DIVIDE, X(), Op(OP_SQUARE, Y())), "*(X, ^(Y, -2))", "/(X, ²(Y))"},
      {"g(-x, 1/y)", N("G", Chain({Op(OP_CHS, X()), Op(OP_DIVIDE, C(1), Y())})),
       "G(*(-1, X), *(1, ^(Y, -1)))", "G(CHS(X), /(1, Y))"},
  };
  for (PassCase& c : cases) {
    SCOPED_TRACE(c.what);
    Normalize(c.formula, true);
    EXPECT_EQ(Prefix(c.formula), c.normal);
    Denormalize(c.formula);
    EXPECT_EQ(Text(c.formula), c.written);
  }
}

// Simplify hands a replaced formula's successor on to its replacement.
TEST_F(Simplifier, ReplacementKeepsSuccessor) {
  Cell* chain = Chain({Op(OP_PLUS, C(0), X()), Y()});
  Simplify(true, chain);
  EXPECT_EQ(Text(chain), "X, Y");
}

// ---- Operators the passes leave where they are -----------------------------

// Cell for cell: kinds, operators, names, numbers (bit for bit) and links.
bool SameCells(const Cell* x, const Cell* y) {
  for (; x && y; x = x->next, y = y->next) {
    if (x->kind != y->kind || x->op != y->op || std::strcmp(x->name, y->name) != 0 ||
        x->count != y->count || x->value.kind != y->value.kind ||
        std::memcmp(&x->value.re, &y->value.re, sizeof x->value.re) != 0 ||
        std::memcmp(&x->value.im, &y->value.im, sizeof x->value.im) != 0 ||
        !SameCells(x->args, y->args) || !SameCells(x->operands, y->operands) ||
        !SameCells(x->elements, y->elements))
      return false;
  }
  return !x && !y;
}

// Formulas as the evaluator builds them: operators applied through the
// simplifier to names, constants and earlier results, which are fed back.
struct FormulaMaker {
  std::mt19937 random{12345};
  std::vector<Cell*> made;

  int Below(int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); }
  Cell* Leaf() {
    static const char* const names[] = {"X", "Y", "Z"};
    static const double numbers[] = {0, 1, 2, 3, -1, -2, 0.5};
    return Below(3) ? N(names[Below(3)]) : C(numbers[Below(7)]);
  }
  Cell* Operand() {
    return !made.empty() && Below(2) ? CopyCell(made[Below(int(made.size()))]) : Leaf();
  }
  Cell* Next() {
    static const int binary[] = {OP_PLUS, OP_MINUS, OP_TIMES, OP_DIVIDE, OP_POWER};
    int pick = Below(7);
    if (pick == 5)
      return Apply(OP_CHS, Operand());
    if (pick == 6)
      return Apply(OP_SIN, Operand());
    int op = binary[pick];
    // Powers mostly of small numbers, so that formulas stay of a size.
    Cell* exponent = op == OP_POWER && Below(4) ? C(Below(5) - 2) : Operand();
    return Apply(op, Operand(), exponent);
  }
  ~FormulaMaker() {
    for (Cell* c : made)
      FreeCells(c);
  }
};

// The move of a grown formula under a new operator cell trusts this: when
// the passes give a formula back unchanged under one of these operators,
// they give it back unchanged under any number of them more. Checked over
// simplifier outputs of every shape the maker builds; the share that the
// passes give back unchanged at the first step is checked too, so that the
// move is not a rarity.
TEST_F(Simplifier, OperatorsWithoutRulesKeepTheirOperandAsItStands) {
  const int keep[] = {OP_SIN, OP_COS, OP_EXP, OP_LN, OP_SQRT, OP_ABS, OP_INT, OP_FACT, OP_ATANH};
  for (int op : keep)
    EXPECT_TRUE(PassesKeepOperator(op)) << OperatorName(op);
  for (int op : {OP_NOT, OP_CHS, OP_SQUARE, OP_SQRT_ALIAS, OP_LNGAMMA, OP_PLUS, OP_TIMES, OP_POWER,
                 OP_MINUS, OP_DIVIDE})
    EXPECT_FALSE(PassesKeepOperator(op)) << OperatorName(op);

  FormulaMaker maker;
  int formulas = 0, keptAtOnce = 0;
  for (int round = 0; round < 3000; ++round) {
    Cell* f = maker.Next();
    ASSERT_TRUE(ErrorText.empty()) << ErrorText;
    if (f->kind != CellKind::Operator || ChainLength(f) != 1) {
      FreeCells(f);
      continue;
    }
    ++formulas;
    if (maker.made.size() < 60) {
      maker.made.push_back(CopyCell(f));
    } else {
      Cell*& old = maker.made[maker.Below(60)];
      FreeCells(old);
      old = CopyCell(f);
    }
    Cell* grown = nullptr;
    SymbolicApply(true, keep[round % 9], f, nullptr, grown);
    bool same = SameCells(grown->operands, f);
    keptAtOnce += same;
    if (!same) {
      FreeCells(grown);
      FreeCells(f);
      continue;
    }
    // From here each step is the operator cell over the last value as it
    // stands: the full passes must give exactly that.
    for (int step = 0; step < 4; ++step) {
      int op = keep[(round + step) % 9];
      Cell* full = nullptr;
      SymbolicApply(true, op, grown, nullptr, full);
      Cell* moved = NewOpCell(op, CopyCell(grown), nullptr);
      ASSERT_TRUE(SameCells(full, moved))
          << Prefix(grown) << " under " << OperatorName(op) << ": " << Prefix(full);
      FreeCells(moved);
      FreeCells(grown);
      grown = full;
    }
    FreeCells(grown);
    FreeCells(f);
  }
  ASSERT_TRUE(ErrorText.empty()) << ErrorText;
  EXPECT_GT(formulas, 2000);
  EXPECT_GT(keptAtOnce, formulas * 9 / 10);

  // A formula that is no output of the passes comes back rewritten: the
  // comparison that notes a value kept must see the difference.
  Cell* raw = Op(OP_MINUS, X(), Op(OP_MINUS, Y(), N("Z")));
  Cell* grown = nullptr;
  SymbolicApply(true, OP_SIN, raw, nullptr, grown);
  EXPECT_FALSE(SameCells(grown->operands, raw)) << Prefix(grown);
  FreeCells(grown);
  FreeCells(raw);
}

// The passes fit on the stack for any formula nested less deep than
// PassesDepthLimit from the caller's frame.
TEST_F(Simplifier, DepthLimitLeavesTheStackThePassesTake) {
  long depth = PassesDepthLimit();
  ASSERT_GT(depth, 5000);
  Cell* tower = N("X");
  for (long k = 1; k < depth; ++k)
    tower = NewOpCell(OP_SIN, tower, nullptr);
  Cell* result = nullptr;
  SymbolicApply(true, OP_COS, tower, nullptr, result);
  EXPECT_TRUE(ErrorText.empty()) << ErrorText << " at depth " << depth;
  EXPECT_EQ(result->op, OP_COS);
  FreeCells(result);
  FreeCells(tower);
}

}  // namespace
