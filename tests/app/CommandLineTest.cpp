/*
 * Feeds argument lists to ParseCommandLine and compares its verdict and error text with a table,
 * and for accepted lines the picture file and graphics mode too.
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

// Mode names match by case, so Braille is refused where braille passes. An empty file name after
// --png counts as a missing one.
const OptionCase PictureOptions[] = {
    {{"--png", "out%d.png", "-e", "1"}, "", "out%d.png", GraphicsMode::Auto},
    {{"--graphics", "braille"}, "", "", GraphicsMode::Braille},
    {{"--graphics", "kitty", "--png", "a.png"}, "", "a.png", GraphicsMode::Kitty},
    {{"--graphics", "sixel"}, "", "", GraphicsMode::Sixel},
    {{"--graphics", "ascii"}, "", "", GraphicsMode::Ascii},
    {{"--graphics", "auto"}, "", "", GraphicsMode::Auto},
    {{"--graphics", "Braille"}, "qk: --graphics needs auto, kitty, sixel, braille or ascii", "", GraphicsMode::Auto},
    {{"--graphics", "none"}, "qk: --graphics needs auto, kitty, sixel, braille or ascii", "", GraphicsMode::Auto},
    {{"--graphics"}, "qk: --graphics needs auto, kitty, sixel, braille or ascii", "", GraphicsMode::Auto},
    {{"--png"}, "qk: --png needs a file", "", GraphicsMode::Auto},
    {{"--png", ""}, "qk: --png needs a file", "", GraphicsMode::Auto},
};

TEST(CommandLine, PictureOptions) {
  for (const OptionCase& c : PictureOptions) {
    // args[0] is read without a check, so a row needs at least one argument.
    SCOPED_TRACE(c.args[0] + " " + (c.args.size() > 1 ? c.args[1] : ""));
    CommandLine cl;
    std::string error;
    bool ok = ParseCommandLine(c.args, cl, error);
    EXPECT_EQ(ok, *c.error == '\0');
    EXPECT_EQ(error, c.error);
    // After a refusal the png and graphics columns are not compared.
    if (ok) {
      EXPECT_EQ(cl.pngFile, c.png);
      EXPECT_EQ(cl.graphics, c.graphics);
    }
  }
}

} // namespace
