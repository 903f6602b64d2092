// NameRules: the rules every user name obeys, what a name means while a
// formula is compiled, and the two compile-time scopes: the parameters of
// the one-line function being defined and the stack of bound variables
// (the index of a SUM, the variable of a GRAPH). What a name means globally
// is the variable store's (names/VariableStore, ClassifyGlobalName).
//
// Owns BoundVariables / LastLocalVar, BoundCounter, ParameterNames /
// ParameterCount. The statement compiler empties both scopes before every
// entry (ResetNameScopes); the argument compiler pushes bound variables
// with DeclareBoundVariable and hides or releases them by moving
// LastLocalVar; the definition compiler fills the parameter table.
//
// A bound variable's internal name is the user's name, the marker 199 and
// a 3-character suffix made from BoundCounter, cut to 12 characters as a
// whole; compiled code names the bound variable by it, so it never meets a
// store variable of the user's name.
// Errors: the name rules and DeclareBoundVariable set the pending error.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "lang/Cells.h"  // BoundMark, MaxNameLength

constexpr int MaxBoundVariables = 20;  // bound variables alive in one entry
constexpr int MaxParameters = 20;      // parameters of a one-line function
constexpr int BoundSuffixLength = 3;

// Entries 1..LastLocalVar hold internal names; entry 0 is unused.
extern std::string BoundVariables[MaxBoundVariables + 1];
extern int LastLocalVar;      // height of the bound-variable stack, 0 when empty
extern int16_t BoundCounter;  // declarations since start-up; never reset (wraps as 16 bits)
// Entries 1..ParameterCount hold the parameter names of the definition being compiled.
extern std::string ParameterNames[MaxParameters + 1];
extern int ParameterCount;

// Position words for messages that name an argument: "first" .. "twentieth".
constexpr const char* OrdinalWords[20] = {
    "first",     "second",    "third",       "fourth",     "fifth",      "sixth",      "seventh",
    "eighth",    "ninth",     "tenth",       "eleventh",   "twelfth",    "thirteenth", "fourteenth",
    "fifteenth", "sixteenth", "seventeenth", "eighteenth", "nineteenth", "twentieth"};

// What a name means inside the formula being compiled; 0 where it does not apply.
struct NameMeaning {
  int op = 0;         // OperatorTable row; when set the other two are 0
  int boundSlot = 0;  // 1..LastLocalVar: a bound variable
  int parameter = 0;  // 1..ParameterCount: a parameter of the definition
};

// %, A..Z and the Greek letters α ß Γ Θ Ω δ φ ε (224 225 226 233 234 235 237 238).
bool IsNameLetter(unsigned char c);
// True when `name` has 1..12 characters and starts with a letter; otherwise
// sets "Empty variable name encountered", "Name X is longer than 12
// letters" or "Name X must begin with a letter" and returns false.
bool CheckNameRules(std::string_view name);

// Built-in word first (nothing else is examined then); otherwise the name
// rules, then the bound-variable stack, then the parameter table.
NameMeaning ClassifyName(std::string_view name);

// The topmost bound slot whose user part equals `name`, or 0.
int LookupBound(std::string_view name);
// The last parameter equal to `name`, or 0.
int LookupParameter(std::string_view name);

// Empties both compile-time scopes (the counter keeps going).
void ResetNameScopes();

// Declares piece index + 1 (index from 0) of the split argument list
// `split` as a bound variable: split[0] is the piece count n, split[1..n+1]
// the token positions around and between the pieces. The piece must be one
// token that starts with a letter and has at most 12 characters. Sets
// "Too many local variables", "Local variable T is not a variable name" or
// "Local variable expected after OP"; does nothing while an error is pending.
void DeclareBoundVariable(const int16_t* split, int index);
void DeclareBoundVariable(const int* split, int index);
// The internal name of the bound variable that a declaration of `name`
// with counter value `counter` makes (name, 199, suffix; 12 characters).
std::string BoundInternalName(std::string_view name, int16_t counter);
// The user's name of an internal name: the text before the first 199.
std::string StripBoundSuffix(std::string_view internalName);
