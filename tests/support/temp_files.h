// Files written by a test into its own temporary folder, removed afterwards.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>

namespace Kelvo::testing {

// Each instance makes a folder under the system temp directory, named after the running test plus
// a random number, and removes it with its contents when destroyed.
class TempFolder {
 public:
  TempFolder() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string leaf = "subtest-";
    // Outside a running test current_test_info is null, and the name is just "subtest-" and the
    // number.
    if (info != nullptr) leaf += std::string(info->test_suite_name()) + "-" + info->name();
    for (char& c : leaf) {
      // Parameterized test names hold '/', which would otherwise make nested folders.
      if (c == '/') c = '_';
    }
    path_ = std::filesystem::temp_directory_path() / (leaf + "-" + std::to_string(std::random_device()()));
    // Clears a leftover folder of the same name so that the test starts empty.
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  ~TempFolder() {
    // The error_code overload keeps the destructor from throwing when removal fails.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }

  const std::filesystem::path& path() const { return path_; }

  // Writes `bytes` exactly (no newline translation) and returns the path.
  std::filesystem::path write(const std::string& name, std::string_view bytes) const {
    const auto file = path_ / name;
    // Truncates any earlier file of the same name.
    std::ofstream out(file, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return file;
  }

 private:
  std::filesystem::path path_;
};

}  // namespace Kelvo::testing
