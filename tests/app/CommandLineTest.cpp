/*
 * Checks how ParseCommandLine turns a list of arguments into a CommandLine or an error text. Two
 * tables of rows feed two tests, one for the picture options and one for the run mode and
 * --strict. Each row is parsed into a fresh CommandLine and error string, so no row depends on
 * another. The parsed fields are compared only after a successful parse, so the last columns of a
 * refused row are never looked at.
 */
#include "app/CommandLine.h"

#include <gtest/gtest.h>

namespace {

struct OptionCase {
  std::vector<std::string> args;
  const char* error;  // "" when the line is good
  const char* png;
  GraphicsMode graphics;
};

// The words after --graphics are matched with their case: "braille" is taken and "Braille"
// refused. An empty file name after --png gives the same error as none at all.
const OptionCase PictureOptions[] = {
    {{"--png", "out%d.png", "-e", "1"}, "", "out%d.png", GraphicsMode::Auto},
    {{"--graphics", "braille"}, "", "", GraphicsMode::Braille},
    {{"--graphics", "kitty", "--png", "a.png"}, "", "a.png", GraphicsMode::Kitty},
    {{"--graphics", "sixel"}, "", "", GraphicsMode::Sixel},
    {{"--graphics", "ascii"}, "", "", GraphicsMode::Ascii},
    {{"--graphics", "auto"}, "", "", GraphicsMode::Auto},
    {{"--graphics", "Braille"},
     "qk: --graphics needs auto, kitty, sixel, braille or ascii",
     "",
     GraphicsMode::Auto},
    {{"--graphics", "none"},
     "qk: --graphics needs auto, kitty, sixel, braille or ascii",
     "",
     GraphicsMode::Auto},
    {{"--graphics"},
     "qk: --graphics needs auto, kitty, sixel, braille or ascii",
     "",
     GraphicsMode::Auto},
    {{"--png"}, "qk: --png needs a file", "", GraphicsMode::Auto},
    {{"--png", ""}, "qk: --png needs a file", "", GraphicsMode::Auto},
};

TEST(CommandLine, PictureOptions) {
  for (const OptionCase& c : PictureOptions) {
    // The second argument is read only when there is one, as in the row that holds "--png" alone.
    SCOPED_TRACE(c.args[0] + " " + (c.args.size() > 1 ? c.args[1] : ""));
    CommandLine cl;
    std::string error;
    bool ok = ParseCommandLine(c.args, cl, error);
    EXPECT_EQ(ok, *c.error == '\0');
    EXPECT_EQ(error, c.error);
    if (ok) {
      EXPECT_EQ(cl.pngFile, c.png);
      EXPECT_EQ(cl.graphics, c.graphics);
    }
  }
}

struct CheckOptionCase {
  std::vector<std::string> args;
  const char* error;  // "" when the line is good
  RunMode mode;
  bool strict;
};

const CheckOptionCase CheckOptions[] = {
    {{"--check", "W.QK"}, "", RunMode::Check, false},
    {{"--check"}, "qk: --check needs a work file", RunMode::Interactive, false},
    {{"--check", "W.QK", "-e", "1"},
     "qk: -e, --batch, --keys and --check cannot be combined",
     RunMode::Interactive,
     false},
    {{"--strict", "-e", "1"}, "", RunMode::Entries, true},
    {{"W.QK", "--batch", "--strict"}, "", RunMode::Batch, true},
    {{"--strict"}, "qk: --strict goes with -e or --batch", RunMode::Interactive, false},
    {{"--strict", "--check", "W.QK"},
     "qk: --strict goes with -e or --batch",
     RunMode::Interactive,
     false},
};

TEST(CommandLine, CheckAndStrict) {
  for (const CheckOptionCase& c : CheckOptions) {
    // The whole line is joined for the trace, because its first word would not tell the rows
    // apart: three of them begin with --strict.
    std::string shown;
    for (const std::string& a : c.args)
      shown += a + " ";
    SCOPED_TRACE(shown);
    CommandLine cl;
    std::string error;
    bool ok = ParseCommandLine(c.args, cl, error);
    EXPECT_EQ(error, c.error);
    if (ok) {
      EXPECT_EQ(cl.mode, c.mode);
      EXPECT_EQ(cl.strict, c.strict);
    }
  }
}

}  // namespace
