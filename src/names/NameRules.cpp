/*
 * Decides whether a text may serve as a variable name and what it means while a formula is
 * compiled. Declaring a bound variable checks one piece of a split argument list and pushes an
 * internal name on a stack of limited height. Lookups compare only the part before the marker, so
 * a formula finds the variable under the name the user typed. The stack and the parameter table
 * are globals whose heights decide which entries count.
 */
#include "names/NameRules.h"

#include <algorithm>
#include <iterator>

#include "lang/Cells.h"
#include "lang/Tokenizer.h"
#include "platform/PendingError.h"
#include "value/OperatorTable.h"

std::string BoundVariables[MaxBoundVariables + 1];
int LastLocalVar = 0;
int16_t BoundCounter = 0;
std::string ParameterNames[MaxParameters + 1];
int ParameterCount = 0;

namespace {

// The Greek letters that may begin a name, code page 437.
constexpr unsigned char GreekLetters[] = {224, 225, 226, 233, 234, 235, 237, 238};

// The user part of a bound entry: the text before its first marker.
std::string_view UserPart(std::string_view entry) {
  return entry.substr(0, std::min(entry.find(static_cast<char>(BoundMark)), entry.size()));
}

// The name of the operation a split list belongs to, for the
// "Local variable expected after" message: the token before the list's
// opening bracket, else the entry's first token.
std::string OperationName(int listStart) {
  // The token before the bracket is read only when listStart is above 1, so the index never falls
  // below 1.
  if (listStart > 1 && IsOpenParen(listStart))
    return InputToken(listStart - 1);
  return InputToken(1);
}

template <typename Position> void DeclareFromSplit(const Position* split, int index) {
  if (!ErrorText.empty())
    return;
  if (LastLocalVar >= MaxBoundVariables)
    return SetError("Too many local variables");
  if (LastLocalVar < 0)
    return SetError("BUG - LastLocalVar < 0");
  int pieces = split[0];
  // Neighbouring positions enclose a piece, so a difference of 2 means exactly one token:
  // positions 4 and 6 enclose token 5. The index tests come first because they guard the reads of
  // split.
  bool oneToken = index >= 0 && index < pieces && split[index + 2] - split[index + 1] == 2;
  if (!oneToken)
    return SetError("Local variable expected after " + OperationName(split[1]));
  std::string token = InputToken(split[index + 1] + 1);
  if (!ErrorText.empty())
    return;
  if (token.size() > MaxNameLength || !IsNameLetter(static_cast<unsigned char>(token[0])))
    return SetError("Local variable " + token + " is not a variable name");
  BoundCounter = static_cast<int16_t>(BoundCounter + 1);  // wraps as a 16-bit counter
  // The push comes after every check, so a refused declaration leaves the stack and the counter as
  // they were.
  LastLocalVar++;
  BoundVariables[LastLocalVar] = BoundInternalName(token, BoundCounter);
}

}  // namespace

bool IsNameLetter(unsigned char c) {
  if (c == '%' || (c >= 'A' && c <= 'Z'))
    return true;
  return std::find(std::begin(GreekLetters), std::end(GreekLetters), c) != std::end(GreekLetters);
}

bool CheckNameRules(std::string_view name) {
  if (name.empty()) {
    SetError("Empty variable name encountered");
    return false;
  }
  if (name.size() > MaxNameLength) {
    SetError("Name " + AsTyped(name) + " is longer than 12 letters");
    return false;
  }
  if (!IsNameLetter(static_cast<unsigned char>(name[0]))) {
    SetError("Name " + AsTyped(name) + " must begin with a letter");
    return false;
  }
  return true;
}

NameMeaning ClassifyName(std::string_view name) {
  NameMeaning meaning;
  meaning.op = LookupOperator(name);
  // A built-in word skips the name rules and so sets no error. A name that breaks them returns
  // with all three fields 0 and the error pending.
  if (meaning.op != 0 || !CheckNameRules(name))
    return meaning;
  meaning.boundSlot = LookupBound(name);
  if (meaning.boundSlot == 0)
    meaning.parameter = LookupParameter(name);
  return meaning;
}

int LookupBound(std::string_view name) {
  // Searching from the top lets an inner variable hide an outer one of the same name.
  for (int slot = std::min(LastLocalVar, MaxBoundVariables); slot >= 1; slot--)
    if (UserPart(BoundVariables[slot]) == name)
      return slot;
  return 0;
}

int LookupParameter(std::string_view name) {
  for (int k = std::min(ParameterCount, MaxParameters); k >= 1; k--)
    if (ParameterNames[k] == name)
      return k;
  return 0;
}

void ResetNameScopes() {
  // Only the heights are cleared; old strings stay in the arrays, where the lookups no longer
  // reach them.
  LastLocalVar = 0;
  ParameterCount = 0;
}

void DeclareBoundVariable(const int16_t* split, int index) { DeclareFromSplit(split, index); }
void DeclareBoundVariable(const int* split, int index) { DeclareFromSplit(split, index); }

std::string BoundInternalName(std::string_view name, int16_t counter) {
  std::string suffix = std::string(2, static_cast<char>(BoundMark)) + std::to_string(counter);
  // Keeps the last three characters: counter 7 gives two markers and 7, while 1234 gives 234.
  suffix = suffix.substr(suffix.size() - BoundSuffixLength);
  std::string internal = std::string(name) + static_cast<char>(BoundMark) + suffix;
  return internal.substr(0, MaxNameLength);
}

std::string StripBoundSuffix(std::string_view internalName) {
  return std::string(UserPart(internalName));
}
