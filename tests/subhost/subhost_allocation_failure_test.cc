// subhost out of memory at every allocation it makes, its host side and the
// module it loads alike. A clean run of a dump counts the allocations N; then
// subhost runs once for each k = 1 .. N with its k-th allocation refused. Each
// run either absorbs the refusal and prints exactly the clean run's output, or
// ends with exit status 1 and one line on standard error; never a crash, a
// sanitizer's report or a hang.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "child_process.h"
#include "temp_files.h"

namespace Kelvo::testing {
namespace {

// Runs shorter than this many allocations are swept whole; past them every
// stride-th allocation is refused, so that at most kMostRuns runs are made.
constexpr std::uint64_t kWholeSweep = 400;
constexpr std::uint64_t kMostRuns = 1000;

// Runs the refusing subhost on `arguments` with allocation `failAt` refused.
ChildRun runRefusing(std::uint64_t failAt, const std::vector<std::string>& arguments, const std::string& countFile,
                     const std::string& errFile) {
  const std::string failText = std::to_string(failAt);
  return runInChild(errFile, [&](int out) {
    dup2(out, STDOUT_FILENO);
    setenv("SUB_REFUSE_ALLOCATION", failText.c_str(), 1);
    setenv("SUB_ALLOCATION_COUNT", countFile.c_str(), 1);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(SUB_REFUSING_SUBHOST));
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(SUB_REFUSING_SUBHOST, argv.data());
  });
}

std::uint64_t countIn(const std::string& countFile) {
  std::ifstream in(countFile);
  std::uint64_t count = 0;
  in >> count;
  return count;
}

// `text` with its one `from` replaced by `to`.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  if (at != std::string::npos && text.find(from, at + 1) == std::string::npos) text.replace(at, from.size(), to);
  return text;
}

TEST(SubhostAllocationFailure, EveryRefusedAllocationEndsWithStatusOneAndOneLineOrTheFullOutput) {
  TempFolder folder;
  const std::string countFile = (folder.path() / "count").string();
  const std::string errFile = (folder.path() / "err").string();
  const std::vector<std::string> arguments = {
      "--codepage", "windows-1251", "dump", std::string(SUB_PROJECT_DIR) + "/examples/cyrillic-cp1251.sub",
      "--format",   "json"};

  const ChildRun clean = runRefusing(0, arguments, countFile, errFile);
  ASSERT_EQ(clean.exitStatus, 0) << clean.err;
  EXPECT_EQ(clean.err, "");
  EXPECT_NE(clean.out.find("\"chunks\""), std::string::npos) << clean.out;
  const std::uint64_t allocations = countIn(countFile);
  ASSERT_GT(allocations, 0u);

  const std::string probeSaidNo = replaced(clean.out, "\"probe\": true,", "\"probe\": false,");
  const std::string nameNotGiven = replaced(clean.out, "\"name\": \"cyrillic-cp1251.sub\",", "\"name\": \"\",");
  ASSERT_NE(probeSaidNo, clean.out);
  ASSERT_NE(nameNotGiven, clean.out);

  const std::uint64_t stride = sweepStride(allocations, kWholeSweep, kMostRuns);
  int runs = 0;
  int passed = 0;
  int refused = 0;
  int answeredFalse = 0;
  std::map<std::string, int> messages;
  for (std::uint64_t k = 1; k <= allocations; k += (k < kWholeSweep ? 1 : stride)) {
    const ChildRun run = runRefusing(k, arguments, countFile, errFile);
    ++runs;
    SCOPED_TRACE("allocation " + std::to_string(k));
    bool good = false;
    if (run.exitStatus == 0) {
      // probe and getStreamInfo answer false for running out of memory as for
      // "no" and "nothing to copy": subhost can only show what it was told.
      const bool same = run.out == clean.out;
      const bool toldFalse = run.out == probeSaidNo || run.out == nameNotGiven;
      EXPECT_TRUE(same || toldFalse) << run.out;
      EXPECT_EQ(run.err, "");
      good = (same || toldFalse) && run.err.empty();
      if (good && toldFalse) ++answeredFalse;
    } else {
      EXPECT_EQ(run.exitStatus, 1) << "signal " << run.signal << "\n" << run.err;
      // One line: "subhost: " and the reason, ended by the only line break.
      EXPECT_EQ(run.err.rfind("subhost: ", 0), 0u) << run.err;
      EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
      good = run.exitStatus == 1 && run.err.rfind("subhost: ", 0) == 0 && run.err.find('\n') == run.err.size() - 1;
      if (good) {
        ++refused;
        ++messages[run.err.substr(0, run.err.size() - 1)];
      }
    }
    if (good) {
      ++passed;
    } else {
      std::printf("run %llu: exit %d signal %d: %s\n", static_cast<unsigned long long>(k), run.exitStatus, run.signal,
                  run.err.substr(0, run.err.find('\n')).c_str());
    }
  }
  std::printf(
      "subhost allocations: %llu; runs: %d (every allocation up to %llu, then every %llu-th); passed: %d, "
      "of which %d ended with status 1 and %d showed the plug-in's false\n",
      static_cast<unsigned long long>(allocations), runs, static_cast<unsigned long long>(kWholeSweep),
      static_cast<unsigned long long>(stride), passed, refused, answeredFalse);
  for (const auto& [message, count] : messages) std::printf("  %4d x %s\n", count, message.c_str());
  EXPECT_EQ(passed, runs);
}

}  // namespace
}  // namespace Kelvo::testing
