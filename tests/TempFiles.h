// A file name of the running test's own in the temporary folder. ctest runs
// the tests of every program at once, so two tests that wrote the same fixed
// name would read each other's bytes; the process number and the test's name
// keep every test's files apart. Every file named so is removed when its test
// ends (a trace of a long run can be large), so a test removes one itself
// only where it wants it gone sooner (to write it afresh).
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

class TempFileSweeper : public testing::EmptyTestEventListener {
public:
  std::vector<std::string> names;  // named by the running test

  void OnTestEnd(const testing::TestInfo&) override {
    for (const std::string& name : names)
      std::remove(name.c_str());
    names.clear();
  }
};

// The sweeper, appended to the test program's listeners (which own it) once.
inline TempFileSweeper& TempFilesSwept() {
  static TempFileSweeper* sweeper = [] {
    auto* s = new TempFileSweeper;
    testing::UnitTest::GetInstance()->listeners().Append(s);
    return s;
  }();
  return *sweeper;
}
inline const bool TempFileSweeperListening = (TempFilesSwept(), true);

inline std::string TempFileFor(const std::string& name) {
  const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
  std::string owner = test ? std::string(test->test_suite_name()) + "." + test->name() : "none";
  std::string path =
      testing::TempDir() + "qk-" + std::to_string(getpid()) + "-" + owner + "-" + name;
  TempFilesSwept().names.push_back(path);
  return path;
}
