/*
 * Checks the decisions taken before a session begins: which message an overlay load gives, the
 * order of the module names, how a pending error is kept, and how an argument list becomes a
 * CommandLine or an error text. The cases call plain functions and compare results, so the program
 * itself is not started. ErrorText is a global that outlives a test, which is why it is cleared
 * around its use.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/CommandLine.h"
#include "app/StartUp.h"
#include "modules/Modules.h"
#include "platform/PendingError.h"

TEST(StartUp, OverlayLoaderMessages) {
  EXPECT_EQ(OverlayLoadMessage(false, 1000000, true), "Cannot load overlay file QK4.OVR");
  EXPECT_EQ(OverlayLoadMessage(true, 79999, true), "Not enough memory to run QK");
  // At 79999 the memory message wins whatever the last flag says; from 80000 on, that flag alone
  // decides between no message and the BUG text.
  EXPECT_EQ(OverlayLoadMessage(true, 80000, true), "");
  EXPECT_EQ(OverlayLoadMessage(true, 80000, false), "BUG--Overlay error");
}

TEST(StartUp, ModulesInitialiseInTheFixedOrder) {
  const char* expected[] = {"colour and timing",
                            "printing and echo",
                            "big number",
                            "polynomial",
                            "matrix operators",
                            "matrix",
                            "3-D graphics",
                            "help",
                            "file",
                            "equation solver",
                            "2-D graphics",
                            "statement",
                            "list and string",
                            "utility",
                            "matrix editor",
                            "calculus",
                            "start-up"};
  // EXPECT_STREQ compares characters, where EXPECT_EQ on two char pointers would compare
  // addresses. The 17 has to follow the length of the expected array.
  for (int i = 0; i < 17; ++i)
    EXPECT_STREQ(ModuleOrder[i], expected[i]);
}

TEST(StartUp, FirstErrorWins) {
  ErrorText.clear();
  SetError("first");
  SetError("second");
  EXPECT_EQ(ErrorText, "first");
  // A text still pending would make the next SetError keep "first", so the length limit can be
  // seen only after this clear: 300 characters come out as 255.
  ErrorText.clear();
  SetError(std::string(300, 'e'));
  EXPECT_EQ(ErrorText.size(), 255u);
  ErrorText.clear();
}

struct LineCase {
  std::vector<std::string> args;
  bool ok;
  RunMode mode;
};

TEST(CommandLine, Parses) {
  const LineCase cases[] = {
      {{}, true, RunMode::Interactive},
      {{"WORK.QK"}, true, RunMode::Interactive},
      {{"-e", "1+2", "-e", "3"}, true, RunMode::Entries},
      {{"WORK.QK", "-e", "F(3)"}, true, RunMode::Entries},
      {{"--batch"}, true, RunMode::Batch},
      {{"--batch", "-"}, true, RunMode::Batch},
      {{"--batch", "in.txt", "--heap", "100000"}, true, RunMode::Batch},
      {{"--keys", "k.txt", "--dump"}, true, RunMode::Keys},
      {{"--help"}, true, RunMode::Help},
      {{"--version"}, true, RunMode::Version},
      {{"-e"}, false, RunMode::Interactive},
      {{"--keys"}, false, RunMode::Interactive},
      {{"--heap", "lots"}, false, RunMode::Interactive},
      {{"--heap", "-5"}, false, RunMode::Interactive},
      {{"--dump"}, false, RunMode::Interactive},
      {{"-e", "1", "--keys", "k"}, false, RunMode::Interactive},
      {{"--frobnicate"}, false, RunMode::Interactive},
      {{"A.QK", "B.QK"}, false, RunMode::Interactive},
  };
  for (const LineCase& c : cases) {
    std::string joined;
    for (const std::string& a : c.args)
      joined += a + " ";
    SCOPED_TRACE(joined);
    CommandLine cl;
    std::string error;
    EXPECT_EQ(ParseCommandLine(c.args, cl, error), c.ok);
    // The mode in a rejected row is a filler and is not compared; such a line must leave an error
    // text instead.
    if (c.ok)
      EXPECT_EQ(cl.mode, c.mode);
    else
      EXPECT_FALSE(error.empty());
  }
  CommandLine cl;
  std::string error;
  ASSERT_TRUE(ParseCommandLine({"W.QK", "-e", "F(3)", "--heap", "123456"}, cl, error));
  EXPECT_EQ(cl.workFile, "W.QK");
  EXPECT_EQ(cl.entries, std::vector<std::string>{"F(3)"});
  EXPECT_EQ(cl.heap, 123456);
}
