// The companion logging library, loaded from its own file as the plug-in
// loads it: switched on and off, its lines, and its enabled test asked from
// several threads while another thread switches it (the thread sanitizer
// build sees any unguarded access).
#include <gtest/gtest.h>

#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/dynamic_library.h"
#include "temp_files.h"
#include <subcontainer/kelvo_logging.h>

namespace Kelvo::testing {
namespace {

using ConfigureFn = decltype(&KelvoLog_configure);
using CloseFn = decltype(&KelvoLog_close);
using IsEnabledFn = decltype(&KelvoLog_isEnabled);
using WriteFn = decltype(&KelvoLog_write);

// Each test gets a fresh fixture, so the library is loaded again before every test. SetUp then
// looks up the four entry points by their exported names.
class CompanionLogging : public ::testing::Test {
 protected:
  void SetUp() override {
    // A failed ASSERT ends SetUp early and leaves every function pointer null. The streamed path
    // shows which file could not be loaded.
    ASSERT_TRUE(library.loaded()) << SUB_COMPANION_LOG_PATH;
    configure = reinterpret_cast<ConfigureFn>(library.find("KelvoLog_configure"));
    close = reinterpret_cast<CloseFn>(library.find("KelvoLog_close"));
    isEnabled = reinterpret_cast<IsEnabledFn>(library.find("KelvoLog_isEnabled"));
    writeFn = reinterpret_cast<WriteFn>(library.find("KelvoLog_write"));
    ASSERT_TRUE(configure != nullptr && close != nullptr && isEnabled != nullptr && writeFn != nullptr);
  }
  void TearDown() override {
    // The test may fail before the pointers are resolved, so close is called only when it was
    // found. Closing here leaves logging switched off for the next test.
    if (close != nullptr) close();
  }

  // The values are packed into a va_list, and its address is passed, which is the form
  // KelvoLog_write's type takes. va_end comes only after the call returns, because the library
  // reads the list during the call.
  void write(const char* category, const char* function, std::int32_t line, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    writeFn(category, function, line, format, &arguments);
    va_end(arguments);
  }

  // The lines written to `path`, without their leading time stamp.
  static std::vector<std::string> linesOf(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    // Everything up to and including the first space is dropped. A line with no space gives npos,
    // and npos + 1 wraps to 0, so the whole line is kept.
    for (std::string line; std::getline(in, line);) lines.push_back(line.substr(line.find(' ') + 1));
    return lines;
  }

  // Members are built in declaration order, so the library is loaded before the pointers are
  // nulled and before the folder exists.
  platform::DynamicLibrary library = platform::DynamicLibrary::load(SUB_COMPANION_LOG_PATH);
  ConfigureFn configure = nullptr;
  CloseFn close = nullptr;
  IsEnabledFn isEnabled = nullptr;
  WriteFn writeFn = nullptr;
  TempFolder folder;
};

TEST_F(CompanionLogging, WritesOnlyWhileSwitchedOn) {
  const std::filesystem::path log = folder.path() / "a.log";
  ASSERT_EQ(configure(log.string().c_str()), 0);
  EXPECT_TRUE(isEnabled());
  write("Container", "Kelvo::SUBContainer::open", 395, "got subtitle start: %d '%s'", 1000, "x");
  write("Utilities", "Kelvo::ParserUtilities::readTextFile", 284, "Failed to open file %s\n", "/a");
  close();
  EXPECT_FALSE(isEnabled());
  // Logging is off here, so this line must not reach the file; the comparison below leaves no room
  // for it.
  write("Container", "f", 1, "after the close");
  // An empty path answers 0 but leaves logging off. A path inside a folder that does not exist
  // answers -1.
  EXPECT_EQ(configure(""), 0);
  EXPECT_FALSE(isEnabled());
  EXPECT_EQ(configure((folder.path() / "no-such-folder" / "b.log").string().c_str()), -1);
  EXPECT_FALSE(isEnabled());
  // Only two lines are expected, so the second format's own trailing newline must not produce an
  // extra empty line.
  EXPECT_EQ(linesOf(log), (std::vector<std::string>{
                              "Container Kelvo::SUBContainer::open:395 got subtitle start: 1000 'x'",
                              "Utilities Kelvo::ParserUtilities::readTextFile:284 Failed to open file /a",
                          }));
}

// Two threads test and write in a loop while the main thread switches logging on and off 200
// times. A write may land between the test and a close, so only the form of each line is checked,
// not how many lines there are.
TEST_F(CompanionLogging, EnabledTestAndWritesRaceWithSwitching) {
  const std::filesystem::path log = folder.path() / "c.log";
  std::atomic<bool> done{false};
  std::vector<std::thread> writers;
  for (int t = 0; t < 2; ++t) {
    // t is captured by copy because the loop variable changes. Each thread passes t as its line
    // number.
    writers.emplace_back([&, t] {
      for (int i = 0; !done.load(); ++i) {
        if (isEnabled()) write("Subtitle", "w", t, "message %d", i);
      }
    });
  }
  for (int i = 0; i < 200; ++i) {
    ASSERT_EQ(configure(log.string().c_str()), 0);
    close();
  }
  // done is set only after the last close, so the writers stop while logging is off. Joining them
  // before reading the file means no write can still be in flight.
  done.store(true);
  for (std::thread& writer : writers) writer.join();
  EXPECT_FALSE(isEnabled());
  // Whatever got through is whole lines.
  for (const std::string& line : linesOf(log)) {
    // rfind from position 0 succeeds only at 0, so this checks that the line starts with the
    // category, the function and the colon.
    EXPECT_EQ(line.rfind("Subtitle w:", 0), 0u) << line;
    EXPECT_NE(line.find(" message "), std::string::npos) << line;
  }
}

}  // namespace
}  // namespace Kelvo::testing
