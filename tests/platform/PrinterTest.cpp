#include "platform/Printer.h"

#include <gtest/gtest.h>

#include "TempFiles.h"
#include "platform/Keyboard.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(Printer, AppendsUtf8Lines) {
  std::string path = TempFileFor("printer.prn");
  std::remove(path.c_str());
  SetPrinterFile(path);
  PrintText("1: \xe3*2");
  PrintLine(" OUT: \xfb");
  ClosePrinter();
  PrintLine("again");  // reopened, and appended to
  ClosePrinter();
  EXPECT_EQ(FileText(path), "1: π*2 OUT: √\nagain\n");
  std::remove(path.c_str());
}

TEST(Printer, UnwritablePathDropsTheText) {
  SetPrinterFile(TempFileFor("no/such/folder/QK.PRN"));
  PrintLine("lost");
  PrintText("lost too");
  ClosePrinter();
  SetPrinterFile("QK.PRN");
}

// A trace to a FIFO nobody reads hung at its first line.
TEST(Printer, AFifoNobodyReadsDropsTheTrace) {
  std::string path = TempFileFor("trace.fifo");
  std::remove(path.c_str());
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  SetPrinterFile(path);
  PrintLine("lost");
  ClosePrinter();
  SetPrinterFile("QK.PRN");
  std::remove(path.c_str());
}

// The printer sink never waits for ever: PRINT to a FIFO nobody reads, or to
// a command that never reads, blocked in open or write and ESC could not
// stop it.
struct SinkGuard {
  ~SinkGuard() {
    PrinterSink.kind = PrinterSinkKind::File;
    PrinterSink.target.clear();
    PrinterSink.commandApproved.clear();
    ClearKeys();
  }
};

std::string FifoFor(const std::string& name) {
  std::string path = TempFileFor(name);
  std::remove(path.c_str());
  EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
  return path;
}

TEST(PrinterSink, AFifoNobodyReadsIsNotWorking) {
  SinkGuard guard;
  PrinterSink.kind = PrinterSinkKind::Device;
  PrinterSink.target = FifoFor("noreader");
  EXPECT_EQ(SendToPrinter("text\n"), PrinterResult::NotWorking);
  // A reader that takes nothing: the wait ends, or ESC ends it.
  int reader = open(PrinterSink.target.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  std::string bytes(1 << 20, 'x');  // more than the pipe holds
  EXPECT_EQ(SendToPrinter(bytes, 200), PrinterResult::NotWorking);
  PushKey('a');  // another key is not ESC
  PushKey(Keys::Escape);
  EXPECT_EQ(SendToPrinter(bytes, 600000), PrinterResult::Cancelled);
  EXPECT_FALSE(KeyPressed());
  close(reader);
  std::remove(PrinterSink.target.c_str());
}

TEST(PrinterSink, ACommandMustTakeTheBytesAndEnd) {
  SinkGuard guard;
  PrinterSink.kind = PrinterSinkKind::Command;
  std::string out = TempFileFor("printed");
  std::remove(out.c_str());
  PrinterSink.target = "dd status=none of=" + out;
  EXPECT_EQ(SendToPrinter("page\n"), PrinterResult::NotWorking);  // not approved: not run
  EXPECT_EQ(FileText(out), "");
  PrinterSink.commandApproved = PrinterSink.target;
  EXPECT_EQ(SendToPrinter("page\n"), PrinterResult::Sent);
  EXPECT_EQ(FileText(out), "page\n");
  for (const char* command : {"sleep 1000", "false", "no-such-command-qk"}) {
    PrinterSink.target = PrinterSink.commandApproved = command;
    EXPECT_EQ(SendToPrinter("page\n", 200), PrinterResult::NotWorking) << command;
  }
  std::remove(out.c_str());
}

}  // namespace
