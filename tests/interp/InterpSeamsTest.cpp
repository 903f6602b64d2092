// The seams inside the interpreter are filled when the program starts: the
// walk hands its operator and name cells to the engine for plain numbers,
// the compiled sums read their leaves through it, the simplifier folds its
// constants through the walk, and the calls of names, the engine and the
// notes of settled values reach the runner of routine lines. A seam left as
// it starts would switch an engine off with no wrong result to show it, so
// this looks at what each seam holds.
#include <gtest/gtest.h>

#include "interp/Calls.h"
#include "interp/CompiledSum.h"
#include "interp/Evaluator.h"
#include "interp/PlainEngine.h"
#include "interp/SettledValues.h"
#include "interp/Simplifier.h"
#include "interp/Statement.h"

TEST(InterpSeams, EachHoldsTheRoutinesOfTheFileAboveIt) {
  EXPECT_EQ(PlainPath.operatorCell, &EvaluateOperatorCell);
  EXPECT_EQ(PlainPath.nameCell, &EvaluateNameCell);
  EXPECT_EQ(PlainPath.pathOpen, &PlainPathOpen);
  EXPECT_EQ(PlainPath.newForm, &NewPlainForm);
  EXPECT_EQ(PlainPath.freeForm, &FreePlainForm);
  EXPECT_NE(PlainPath.formValue, nullptr);
  EXPECT_EQ(SumLeaves.leafValue, &PlainNumberInRun);
  EXPECT_NE(SumLeaves.formulaBound, nullptr);
  EXPECT_NE(SimplifierWalk.foldConstants, nullptr);
  EXPECT_EQ(SettledRuns.procedureRun, &ProcedureRun);
  EXPECT_EQ(RoutineCalls.procedureRun, &ProcedureRun);
  EXPECT_EQ(RoutineCalls.callProcedure, &CallProcedure);
  EXPECT_EQ(Engine.runner.procedureRun, &ProcedureRun);
  EXPECT_EQ(Engine.runner.callFunctionOnValues, &CallFunctionOnValues);
}
