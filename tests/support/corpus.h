// Where the tests find the corpus of real SUB files by other authors: the
// folder that the environment variable SUB_CORPUS_DIR names when a test runs,
// else the one the build's SUB_CORPUS_DIR named (SUB_CORPUS_FOLDER). A clone
// without it skips the tests that read it, saying so.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

namespace Kelvo::testing {

// The corpus folder, or nothing with the reason in `why`.
inline std::optional<std::filesystem::path> corpusFolder(std::string& why) {
  const char* setting = std::getenv("SUB_CORPUS_DIR");
  if (setting == nullptr) setting = SUB_CORPUS_FOLDER;
  if (*setting == '\0') {
    why = "no corpus of real SUB files; set SUB_CORPUS_DIR to its folder";
    return std::nullopt;
  }
  const std::filesystem::path folder = setting;
  std::error_code error;
  if (!std::filesystem::is_directory(folder, error)) {
    why = "corpus not found at " + folder.string() + "; set SUB_CORPUS_DIR";
    return std::nullopt;
  }
  return folder;
}

}  // namespace Kelvo::testing

// Skips the current test when the corpus is absent; else sets `variable`
// (a std::filesystem::path) to its folder.
#define SUB_REQUIRE_CORPUS(variable)                                        \
  do {                                                                      \
    std::string corpusProblem;                                              \
    const auto corpusFound = ::Kelvo::testing::corpusFolder(corpusProblem); \
    if (!corpusFound) GTEST_SKIP() << corpusProblem;                        \
    variable = *corpusFound;                                                \
  } while (false)
