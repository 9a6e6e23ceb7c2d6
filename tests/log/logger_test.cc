/*
 * Tests Logger, which hands log statements to a logging library it loads at run time, here a
 * recording library that keeps each message with its fields and counts how often it was asked
 * whether logging is on. Each test starts with the recording cleared and switched on, and leaves
 * it switched on. The counts pin down the cost rules: every log call asks once, enabled() asks
 * once, and a write after it, plain or through a named LogStatement, asks no more. A library that
 * is missing or lacks an entry point leaves impl null, and the unbound logger then drops every
 * statement. With two file names, the second is tried only when the first will not load.
 */
#include "log/logger.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>

#include "log/log_statements.h"
#include "recording_log.h"

namespace Kelvo {
namespace {

// The one message the library recorded, with every field it received.
void expectOneMessage(const char* category, const char* function, std::int32_t line, const char* format,
                      const char* text) {
  // The list is taken once, so the size and the fields checked come from the same snapshot.
  const auto messages = recordedMessages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].category, category);
  EXPECT_EQ(messages[0].function, function);
  EXPECT_EQ(messages[0].line, line);
  EXPECT_EQ(messages[0].format, format);
  EXPECT_EQ(messages[0].text, text);
}

class LoggerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    clearRecordedMessages();
    setRecordingEnabled(true);
  }
  // Recording is shared by the whole process, and some tests switch it off, so it is switched back
  // on for the tests that follow.
  void TearDown() override { setRecordingEnabled(true); }
};

TEST_F(LoggerTest, AStatementReachesTheLibraryWithItsValues) {
  Logger::instance()->log("Container", "Kelvo::Example::run", 602, "seeked to %d of %s", 1500, "end");
  expectOneMessage("Container", "Kelvo::Example::run", 602, "seeked to %d of %s", "seeked to 1500 of end");
}

TEST_F(LoggerTest, EnabledTestIsMadeForEveryStatement) {
  setRecordingEnabled(false);
  // The count is read after switching off, so only the two log calls are counted. Each asks once
  // whether logging is on, even the one that writes nothing, giving asked + 2.
  const int asked = enabledQueries();
  Logger::instance()->log("Subtitle", "f", 1, "hidden %d", 1);
  EXPECT_TRUE(recordedMessages().empty());
  setRecordingEnabled(true);
  Logger::instance()->log("Subtitle", "f", 2, "shown %d", 2);
  ASSERT_EQ(recordedMessages().size(), 1u);
  EXPECT_EQ(recordedMessages()[0].text, "shown 2");
  EXPECT_EQ(enabledQueries(), asked + 2);
}

// A statement whose values take work asks once, then writes without asking again.
TEST_F(LoggerTest, PreparedStatementIsAskedForOnce) {
  Logger* const logger = Logger::instance();
  setRecordingEnabled(false);
  const int asked = enabledQueries();
  EXPECT_FALSE(logger->enabled());
  // The second query comes from the enabled() call below, not from write, so the total stays at
  // asked + 2 after the message is written.
  EXPECT_EQ(enabledQueries(), asked + 1);
  setRecordingEnabled(true);
  ASSERT_TRUE(logger->enabled());
  logger->write("Container", "Kelvo::Example::open", 395, "got %d '%s'", 7, "text");
  EXPECT_EQ(enabledQueries(), asked + 2);
  expectOneMessage("Container", "Kelvo::Example::open", 395, "got %d '%s'", "got 7 'text'");
}

// A named statement hands the library its own four fields, and its values
// as the format's argument list, whatever their types.
TEST_F(LoggerTest, NamedStatementReachesTheLibraryWithItsFieldsAndValues) {
  // Each row pairs a statement with a function that logs it with values of particular types, the
  // answer the library gives, and the text expected. For example, -5 and "end" through "at %d, %s"
  // give "at -5, end".
  struct Case {
    const char* name;
    LogStatement statement;
    void (*issue)(const LogStatement&);  // logs the statement with the row's values
    bool enabled;                        // what the library answers when asked
    const char* text;                    // the message written, or null for none
  };
  const Case cases[] = {
      {"signed and text",
       {"Container", "Kelvo::Example::seek", 602, "at %d, %s"},
       [](const LogStatement& statement) { statement.log(std::int32_t{-5}, "end"); },
       true,
       "at -5, end"},
      {"unsigned and long",
       {"Subtitle", "Kelvo::Example::read", 664, "line %u of %ld"},
       [](const LogStatement& statement) { statement.log(std::uint32_t{4000000000u}, 9L); },
       true,
       "line 4000000000 of 9"},
      {"no values",
       {"Utilities", "Kelvo::Example::open", 1, "plain\n"},
       [](const LogStatement& statement) { statement.log(); },
       true,
       "plain\n"},
      {"disabled",
       {"Container", "Kelvo::Example::seek", 602, "at %d"},
       [](const LogStatement& statement) { statement.log(1); },
       false,
       nullptr},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    clearRecordedMessages();
    setRecordingEnabled(row.enabled);
    const int asked = enabledQueries();
    row.issue(row.statement);
    // Every row asks exactly once, including the disabled row, which then writes nothing.
    EXPECT_EQ(enabledQueries(), asked + 1);
    if (row.text == nullptr) {
      EXPECT_TRUE(recordedMessages().empty());
    } else {
      const LogStatement& statement = row.statement;
      expectOneMessage(statement.category, statement.function, statement.line, statement.format, row.text);
    }
  }
}

// Written after the enabled test, a named statement does not ask again.
TEST_F(LoggerTest, NamedStatementWrittenAfterTheEnabledTestIsNotAskedAgain) {
  constexpr LogStatement kPrepared{"Container", "Kelvo::Example::open", 395, "got %d '%s'"};
  Logger* const logger = Logger::instance();
  // This call is the query. asked is read after it, so the write below must add none.
  ASSERT_TRUE(logger->enabled());
  const int asked = enabledQueries();
  kPrepared.write(*logger, 7, "text");
  EXPECT_EQ(enabledQueries(), asked);
  expectOneMessage("Container", "Kelvo::Example::open", 395, "got %d '%s'", "got 7 'text'");
}

TEST_F(LoggerTest, ProcessLoggerIsCreatedOnceAcrossThreads) {
  Logger* seen[4] = {};
  std::thread threads[4];
  // Four threads make the first calls concurrently. Each keeps the pointer it got, and every one
  // must equal the later answer.
  for (int i = 0; i < 4; ++i) threads[i] = std::thread([&seen, i] { seen[i] = Logger::instance(); });
  for (auto& thread : threads) thread.join();
  for (Logger* logger : seen) EXPECT_EQ(logger, Logger::instance());
  ASSERT_NE(Logger::instance()->impl, nullptr);
  EXPECT_TRUE(Logger::instance()->impl->library.loaded());
}

TEST_F(LoggerTest, LibraryWithoutConfigureSwitchesLoggingOff) {
  // The incomplete library itself must load, so a null impl below comes from its missing entry
  // point and not from a missing file.
  ASSERT_TRUE(platform::DynamicLibrary::load(SUB_INCOMPLETE_LOG_PATH).loaded()) << "the test library is missing";
  Logger logger(SUB_INCOMPLETE_LOG_PATH);
  EXPECT_EQ(logger.impl, nullptr);
  logger.log("Container", "f", 1, "nothing %d", 1);
  EXPECT_TRUE(recordedMessages().empty());
}

TEST_F(LoggerTest, MissingLibrarySwitchesLoggingOff) {
  Logger logger("sub_no_such_logging_library");
  EXPECT_EQ(logger.impl, nullptr);
  logger.log("Container", "f", 1, "nothing");
  EXPECT_FALSE(logger.enabled());
  // write on an unbound logger also does nothing, even without an enabled() call before it.
  logger.write("Container", "f", 2, "nothing");
  EXPECT_TRUE(recordedMessages().empty());
}

// A logger bound over two file names: the second is tried only when the
// first cannot be loaded, as the plain name after the versioned one.
TEST_F(LoggerTest, SecondFileNameIsTriedOnlyWhenTheFirstCannotBeLoaded) {
  struct Case {
    const char* name;
    const char* fileName;
    const char* otherFileName;
    bool bound;
  };
  const Case cases[] = {
      {"first missing, second usable", "sub_no_such_logging_library", SUB_RECORDING_LOG_PATH, true},
      {"first usable, second missing", SUB_RECORDING_LOG_PATH, "sub_no_such_logging_library", true},
      // The file that loads is the library, though it lacks an entry point.
      {"first loads but is incomplete", SUB_INCOMPLETE_LOG_PATH, SUB_RECORDING_LOG_PATH, false},
      {"both missing", "sub_no_such_logging_library", "sub_no_such_logging_library_either", false},
      {"no second name", "sub_no_such_logging_library", "", false},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    clearRecordedMessages();
    Logger logger(row.fileName, row.otherFileName);
    // In the third row the first file loads, so the usable second one is never tried, and the
    // missing entry point leaves the logger unbound.
    EXPECT_EQ(logger.impl != nullptr, row.bound);
    logger.log("Container", "f", 1, "bound %d", 1);
    // A bound logger here is bound to the recording library, so exactly one message is recorded,
    // and none when unbound.
    EXPECT_EQ(recordedMessages().size(), row.bound ? 1u : 0u);
  }
}

TEST_F(LoggerTest, ImplLoadFillsEveryEntryPoint) {
  LoggerImpl impl;
  ASSERT_TRUE(impl.load());
  EXPECT_NE(impl.configureFn, nullptr);
  EXPECT_NE(impl.closeFn, nullptr);
  EXPECT_NE(impl.isEnabledFn, nullptr);
  EXPECT_NE(impl.writeFn, nullptr);
  LoggerImpl incomplete;
  EXPECT_FALSE(incomplete.load(SUB_INCOMPLETE_LOG_PATH));
  // A failed load keeps nothing: the library is not left loaded and the entry points stay null.
  EXPECT_FALSE(incomplete.library.loaded());
  EXPECT_EQ(incomplete.configureFn, nullptr);
  EXPECT_EQ(incomplete.writeFn, nullptr);
}

}  // namespace
}  // namespace Kelvo
