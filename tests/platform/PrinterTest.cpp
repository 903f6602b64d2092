#include "platform/Printer.h"

#include <gtest/gtest.h>

#include "TempFiles.h"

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

}  // namespace
