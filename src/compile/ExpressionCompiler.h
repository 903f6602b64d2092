// ExpressionCompiler: turns a range of the entry's tokens into a tree of
// cells. It splits rather than parses: at each precedence level it looks for
// the loosest operator of that level outside brackets and strings (the
// rightmost one, the leftmost for "^"), makes the operator cell and compiles
// the two sides; a level without such an operator hands the range to the
// next one, and the last level takes a single primary.
//
// Levels, loosest first: 0 list (, = TO STEP : ;), 1 AND OR XOR,
// 2 comparisons (typed <= and >=, not the glyphs) and a leading NOT, 3 |,
// 4 + -, 5 * / \ ./ .* DIV MOD and implicit products, 6 ^ and a leading
// sign, 7 primary.
//
// Owns no state: it reads the tokens of lang/Tokenizer and the scopes of
// names/NameRules, and makes cells that the caller owns.
// Errors: every routine sets the pending error and stops as soon as one is
// pending; what it built so far stays in `out` for the caller to free (the
// statement compiler frees the whole entry on error).
#pragma once

#include <cstdint>
#include <string_view>

struct Cell;

constexpr int MaxSplitPieces = 129;  // pieces of one split list
constexpr int CompileStackReserve =
    64 * 1024;  // stack kept free below the compiler's deepest frame

// The pieces of a bracketed list or of a level-0 range. at[0] is the number
// n of pieces; at[1] is the token before the first piece (normally the
// opening bracket), at[2..n] the separators, at[n+1] the token after the
// last piece. Piece i runs from token at[i]+1 to token at[i+1]-1.
struct SplitList {
  int16_t at[MaxSplitPieces + 2] = {};
};

// The text of token k (1..TokenCount) without its trailing blanks: a view
// into Input.text, good until the next Tokenize. Copies nothing and sets no
// error, so the splitters can test every token cheaply.
std::string_view TokenView(int k);

// Compiles tokens first..last at `level` (0..7) into `out` (set to null
// first). Refuses with "Formula is too complex to evaluate--check for
// infinite recursion" when the stack or the heap runs short, so deep
// nesting ends with a message instead of a crash.
void CompileExpression(int first, int last, int level, Cell*& out);
// Compiles tokens first..last as one primary: a bracketed expression or
// list, a brace literal, a postfix operator, a string, a number, an index or
// sub-range, a built-in word with its arguments, a name or a call.
void CompilePrimary(int first, int last, Cell*& out);

// The split point of `level` (1..5) in first..last: the position of the
// rightmost operator of the level at depth 0 outside strings, 0 when there
// is none, -1 when brackets or apostrophes do not pair up.
int FindSplit(int first, int last, int level);
// The leftmost "^" at depth 0 outside strings in first..last, 0 when there
// is none, -1 when brackets or apostrophes do not pair up.
int FindPower(int first, int last);
// Splits the tokens strictly between `first` and `last` at the separators
// , = TO STEP : ; found at depth 0 outside strings. More than 129 pieces set
// "Too complex: " and the entry; the list then holds the first 129.
void SplitArguments(int first, int last, SplitList& split);
// Whether tokens k-1 and k, written next to each other, multiply: 2x,
// 2(x+1), (a)(b), x y, 3 PI, x² y and f (x) do; SIN x, f(x) and 2 ! do not.
bool IsImplicitProduct(int k);
