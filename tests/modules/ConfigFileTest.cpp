/*
 * Checks that settings survive being written as text and read back, that faulty lines are reported
 * by number without spoiling the others, and that directories are validated. SettingsText turns
 * the global settings into "key = value" lines; ApplySettings parses such text into the same
 * globals and appends a reason to the caller's list for what it refuses. Since the settings are
 * shared by the whole program, tests have to return them to their defaults.
 */
#include "modules/ConfigFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interp/Evaluator.h"
#include "modules/GraphExport.h"
#include "modules/GraphFiles.h"
#include "modules/Graphics2D.h"
#include "modules/PrintEcho.h"
#include "platform/Backend.h"
#include "platform/Printer.h"
#include "value/Settings.h"

namespace {

// Puts settings back when a test ends, also when an ASSERT leaves it early. It restores fixed
// defaults, not the values found at the start, so a new setting in the round trip needs its
// default here too. It does not itself name the picture window or the mouse setting; the tests
// that change those set them again.
struct SettingsGuard {
  ~SettingsGuard() {
    ResetSettings();
    PictureSettings.axes = true;
    PictureSettings.drawingColour = 15;
    SetGraphPrinterKind(0);
    KeepGraphOnDisk = false;
    PrinterSink.kind = PrinterSinkKind::File;
    PrinterSink.target.clear();
    SetLineStyleNumber(0);
    PictureSettings.axisColour = 7;
    Exports.paperStyle = Exports.squareScale = false;
  }
};

// What Ctrl-F8 writes, start-up reads back: every setting as it was.
TEST(ConfigFile, SettingsRoundTrip) {
  SettingsGuard guard;
  // Each value differs from the default restored below, so a setting that is not written or not
  // read back shows up as its default.
  NumberSettings.precision = 3;
  NumberSettings.degreeMode = true;
  // A value without a short decimal form: the text must carry enough digits to give back the
  // identical Real6, which is compared exactly below.
  NumberSettings.solveTolerance = ToReal6(1.0 / 3e9);
  PictureSettings.axes = false;
  PictureSettings.drawingColour = 4;
  SetGraphPrinterKind('H');
  KeepGraphOnDisk = true;
  PrinterSink.kind = PrinterSinkKind::Command;
  PrinterSink.target = "lp -d office";
  SetLineStyleNumber(3);
  PictureSettings.axisColour = 2;
  Exports.paperStyle = Exports.squareScale = true;
  std::string text = SettingsText();
  // Back to defaults between writing and reading; otherwise the checks would pass even if
  // ApplySettings did nothing.
  ResetSettings();
  PictureSettings.axes = true;
  PictureSettings.drawingColour = 15;
  SetGraphPrinterKind(0);
  KeepGraphOnDisk = false;
  PrinterSink.kind = PrinterSinkKind::File;
  PrinterSink.target.clear();
  SetLineStyleNumber(0);
  PictureSettings.axisColour = 7;
  Exports.paperStyle = Exports.squareScale = false;
  std::vector<std::string> skipped;
  ApplySettings(text, skipped);
  EXPECT_TRUE(Exports.paperStyle);
  EXPECT_TRUE(Exports.squareScale);
  EXPECT_EQ(LineStyleNumber(), 3);
  EXPECT_EQ(PictureSettings.axisColour, 2);
  // The streamed text is evaluated only when the check fails, and then the list has a first
  // element.
  EXPECT_TRUE(skipped.empty()) << skipped[0];
  EXPECT_EQ(NumberSettings.precision, 3);
  EXPECT_TRUE(NumberSettings.degreeMode);
  EXPECT_EQ(NumberSettings.solveTolerance, ToReal6(1.0 / 3e9));
  EXPECT_FALSE(PictureSettings.axes);
  EXPECT_EQ(PictureSettings.drawingColour, 4);
  EXPECT_EQ(GraphPrinterKind(), 'H');
  EXPECT_TRUE(KeepGraphOnDisk);
  EXPECT_EQ(PrinterSink.kind, PrinterSinkKind::Command);
  EXPECT_EQ(PrinterSink.target, "lp -d office");
  // Every setting line has a comment above it.
  EXPECT_NE(text.find("# digits shown, 1 to 11; 0 for full precision\nprecision = 3\n"),
            std::string::npos);
}

// A bad line is skipped with its reason; the good lines around it still count.
TEST(ConfigFile, BadLinesAreSkipped) {
  SettingsGuard guard;
  std::vector<std::string> skipped;
  ApplySettings("# comment\n"
                "precision = 4\n"
                "no equals sign\n"
                "colour = 3\n"
                "precision = 12\n"
                "axes = maybe\n"
                "  angles   =   degree  \r\n"
                "directory.graph = /no/such/place\n",
                skipped);
  const std::vector<std::string> expected = {
      "line 3: no \"key = value\"", "line 4: unknown setting colour",
      "line 5: bad value for precision", "line 6: bad value for axes",
      "line 8: bad value for directory.graph"};
  EXPECT_EQ(skipped, expected);
  EXPECT_EQ(NumberSettings.precision, 4);
  EXPECT_TRUE(NumberSettings.degreeMode);
  EXPECT_TRUE(PictureSettings.axes);
}

// The window's lines together make a window a typed WINDOW could set, or
// the window stays as it was: an empty or reversed one, or one beyond the
// number range, would leave the axes without a scale.
TEST(ConfigFile, WindowIsCheckedAsAWhole) {
  SettingsGuard guard;
  // In the second text, left = 5 would be valid against the standing right edge of 10; only right
  // = -5 makes the window bad, and then the left edge must be undone as well. The single-line
  // texts are judged together with the three edges that already stand.
  const char* bad[] = {
      "window.bottom = 1E+1\nwindow.top = 1E+1\n",
      "window.left = 5\nwindow.right = -5\n",
      "window.left = -1E38\n",
      "window.top = 9E37\n",
  };
  for (const char* text : bad) {
    SCOPED_TRACE(text);
    std::vector<std::string> skipped;
    ApplySettings(text, skipped);
    // An ASSERT, because back() on an empty vector is undefined.
    ASSERT_FALSE(skipped.empty());
    EXPECT_EQ(skipped.back(),
              "the window needs left < right and bottom < top, within the number range");
    EXPECT_EQ(ToDouble(PictureSettings.windowLeft), -10);
    EXPECT_EQ(ToDouble(PictureSettings.windowRight), 10);
    EXPECT_EQ(ToDouble(PictureSettings.windowBottom), -10);
    EXPECT_EQ(ToDouble(PictureSettings.windowTop), 10);
  }
  std::vector<std::string> skipped;
  // 1E37 is accepted while 9E37 above is refused, so the limit lies between them.
  ApplySettings("window.left = 0\nwindow.right = 1E37\nwindow.bottom = -2\nwindow.top = -1\n",
                skipped);
  EXPECT_TRUE(skipped.empty());
  EXPECT_EQ(ToDouble(PictureSettings.windowBottom), -2);
  // Later tests expect the window from -10 to 10, so it is put back here.
  ApplySettings("window.left = -10\nwindow.right = 10\nwindow.bottom = -10\nwindow.top = 10\n",
                skipped);
}

TEST(ConfigFile, InvalidDirectory) {
  std::string message;
  // These paths assume a Unix-like system, where /tmp is a directory and /etc/passwd a plain file.
  EXPECT_TRUE(CheckDirectory("/tmp", message));
  EXPECT_FALSE(CheckDirectory("/no/such/dir", message));
  EXPECT_EQ(message, "/no/such/dir is an invalid directory");
  EXPECT_FALSE(CheckDirectory("/etc/passwd", message));  // a file, not a directory
}

}  // namespace

namespace {

// The mouse setting: saved as on or off and read back; Ctrl-F8's file turns it off.
TEST(ConfigFile, MouseSetting) {
  MouseReporting = false;
  std::string text = SettingsText();
  // Switched on after the text is taken, so that finding it off later proves the text was read.
  MouseReporting = true;
  EXPECT_NE(text.find("\nmouse = off\n"), std::string::npos);
  std::vector<std::string> skipped;
  ApplySettings(text, skipped);
  EXPECT_TRUE(skipped.empty());
  EXPECT_FALSE(MouseReporting);
  // Line numbers start again with each call. The bad second line leaves the "on" of the first
  // standing, which also leaves the mouse on for later tests.
  ApplySettings("mouse = on\nmouse = maybe\n", skipped);
  EXPECT_EQ(skipped, std::vector<std::string>{"line 2: bad value for mouse"});
  EXPECT_TRUE(MouseReporting);
}

}  // namespace
