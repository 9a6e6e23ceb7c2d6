/*
 * Tests the binding to ICU's charset detector. instance() gives one object to concurrent callers,
 * and that object forwards open, setText, detect, getName, getConfidence and close to ICU. A
 * binding built on a missing library, an empty file name, a library lacking one entry point, or a
 * mismatched suffix reports itself unusable. Each of its calls then returns null or 0 and sets
 * kUInternalProgramError when given a status, without reaching the library.
 */
#include "text/ucsdet_library.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "platform/dynamic_library.h"

namespace Quarnel {
namespace {

TEST(UCSDetLibrary, ProcessBindingIsMadeOnceAcrossThreads) {
  UCSDetLibrary* seen[4] = {};
  std::thread threads[4];
  // Four threads call instance() at once, each writing only its own slot, so no lock is needed
  // around seen.
  for (int i = 0; i < 4; ++i) threads[i] = std::thread([&seen, i] { seen[i] = UCSDetLibrary::instance(); });
  for (auto& thread : threads) thread.join();
  // After the joins, every slot must hold the pointer a later call still returns.
  for (UCSDetLibrary* binding : seen) EXPECT_EQ(binding, UCSDetLibrary::instance());
  EXPECT_TRUE(UCSDetLibrary::instance()->isUsable());
}

TEST(UCSDetLibrary, UsableBindingForwardsToIcu) {
  // The process-wide binding: a binding of our own would unload ICU with the
  // caches ICU made, which the leak checker then reports.
  const UCSDetLibrary& icu = *UCSDetLibrary::instance();
  ASSERT_TRUE(icu.isUsable());
  UErrorCode status = kUZeroError;
  UCharsetDetector* detector = icu.open(&status);
  ASSERT_NE(detector, nullptr);
  EXPECT_EQ(status, kUZeroError);

  const char russian[] = "\xCF\xF0\xE8\xE2\xE5\xF2";  // "Привет" in windows-1251
  // The length 6 is the array's byte count without its terminating zero.
  icu.setText(detector, russian, 6, &status);
  const UCharsetMatch* match = icu.detect(detector, &status);
  ASSERT_NE(match, nullptr);
  const char* name = icu.getName(match, &status);
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(std::string(name), "windows-1251");
  // ICU's confidence for this input, a value from 0 to 100.
  EXPECT_EQ(icu.getConfidence(match, &status), 85);
  EXPECT_EQ(status, kUZeroError);
  icu.close(detector);
}

struct UnusableCase {
  const char* name;
  const char* fileName;
  const char* suffix;
  // Compared with library.loaded(), so the binding can be unusable even when its file opened.
  bool loaded;  // the library itself was found and stays loaded
};

// Test names and failure messages show the row by its name.
void PrintTo(const UnusableCase& row, std::ostream* out) { *out << row.name; }

class UnusableDetector : public ::testing::TestWithParam<UnusableCase> {};

TEST_P(UnusableDetector, EveryOperationFailsSoftlyWithoutCallingThrough) {
  // Built from a file name and suffix rather than taken from instance(), so it is destroyed at the
  // end of each case.
  const UCSDetLibrary icu(GetParam().fileName, GetParam().suffix);
  EXPECT_FALSE(icu.isUsable());
  EXPECT_EQ(icu.library.loaded(), GetParam().loaded);

  UErrorCode status = kUZeroError;
  EXPECT_EQ(icu.open(&status), nullptr);
  EXPECT_EQ(status, kUInternalProgramError);
  // A null status pointer still yields null rather than a write through it.
  EXPECT_EQ(icu.open(nullptr), nullptr);

  int someObject = 0;
  // Both pointers point at someObject; the check that it still holds 0 shows that no operation
  // wrote through them.
  auto* detector = reinterpret_cast<UCharsetDetector*>(&someObject);
  auto* match = reinterpret_cast<const UCharsetMatch*>(&someObject);
  icu.close(detector);

  status = kUZeroError;
  icu.setText(detector, "ab", 2, &status);
  EXPECT_EQ(status, kUInternalProgramError);
  status = kUZeroError;
  EXPECT_EQ(icu.detect(detector, &status), nullptr);
  EXPECT_EQ(status, kUInternalProgramError);
  status = kUZeroError;
  EXPECT_EQ(icu.getName(match, &status), nullptr);
  EXPECT_EQ(status, kUInternalProgramError);
  status = kUZeroError;
  EXPECT_EQ(icu.getConfidence(match, &status), 0);
  EXPECT_EQ(status, kUInternalProgramError);

  // With a null status each call must still return its failure value.
  icu.setText(detector, "ab", 2, nullptr);
  EXPECT_EQ(icu.detect(detector, nullptr), nullptr);
  EXPECT_EQ(icu.getName(match, nullptr), nullptr);
  EXPECT_EQ(icu.getConfidence(match, nullptr), 0);
  EXPECT_EQ(someObject, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnusableDetector,
    ::testing::Values(UnusableCase{"MissingLibrary", "/nonexistent/libicui18n.so.72", SUB_ICU_SUFFIX, false},
                      // A build that names no i18n library: not the program itself, as dlopen("") gives.
                      UnusableCase{"NoLibraryNamed", "", SUB_ICU_SUFFIX, false},
                      UnusableCase{"LibraryWithoutGetConfidence", SUB_DETECTOR_WITHOUT_CONFIDENCE_PATH, "_fake", true},
                      UnusableCase{"EntryPointsOfAnotherRelease", SUB_ICU_I18N_FILE, "_0_0", true}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(UCSDetLibrary, LibraryWithoutGetConfidenceIsNeverCalled) {
  const Kelvo::platform::DynamicLibrary fake =
      Kelvo::platform::DynamicLibrary::load(SUB_DETECTOR_WITHOUT_CONFIDENCE_PATH);
  ASSERT_TRUE(fake.loaded());
  // fakeIcuCalls is looked up in a separate load of the same file and counts the calls that reach
  // the fake library.
  const auto calls = reinterpret_cast<int (*)()>(fake.find("fakeIcuCalls"));
  ASSERT_NE(calls, nullptr);
  const UCSDetLibrary icu(SUB_DETECTOR_WITHOUT_CONFIDENCE_PATH, "_fake");
  ASSERT_NE(icu.openFn, nullptr);
  ASSERT_NE(icu.closeFn, nullptr);
  ASSERT_NE(icu.setTextFn, nullptr);
  ASSERT_NE(icu.detectFn, nullptr);
  ASSERT_NE(icu.getNameFn, nullptr);
  // Five entry points resolve, but the null getConfidenceFn alone is enough for the binding to
  // stay unusable.
  EXPECT_EQ(icu.getConfidenceFn, nullptr);

  UErrorCode status = kUZeroError;
  UCharsetDetector* detector = icu.open(&status);
  icu.setText(detector, "ab", 2, &status);
  const UCharsetMatch* match = icu.detect(detector, &status);
  icu.getName(match, &status);
  icu.getConfidence(match, &status);
  icu.close(detector);
  // The count stays at 0 even though the other five functions were found: none of the six calls
  // was forwarded.
  EXPECT_EQ(calls(), 0);
}

}  // namespace
}  // namespace Quarnel
