// A file name of the running test's own in the temporary folder. ctest runs
// the tests of every program at once, so two tests that wrote the same fixed
// name would read each other's bytes; the process number and the test's name
// keep every test's files apart.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

inline std::string TempFileFor(const std::string& name) {
  const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
  std::string owner = test ? std::string(test->test_suite_name()) + "." + test->name() : "none";
  return testing::TempDir() + "qk-" + std::to_string(getpid()) + "-" + owner + "-" + name;
}
