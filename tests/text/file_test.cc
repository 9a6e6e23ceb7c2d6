/*
 * Runs File::open through its eight creation modes in a table: what it returns, whether the name
 * exists afterwards, and the size getSize() reports once open. Refused opens are checked the same
 * way: they must leave getSize() at kUnknownSize and must not change an existing file's size.
 * Separate tests cover a second open on a File that is already open, and modes and names that must
 * be refused. Each case gets a fresh TempFolder, so every row starts from a known state.
 */
#include "text/file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "file_names.h"
#include "temp_files.h"
#include "text/utf_codecs.h"

namespace Kelvo {
namespace {

// File::open takes UTF-16 names, so the path is passed through its UTF-8 form into toWideString.
std::u16string wide(const std::filesystem::path& path) { return toWideString(testing::utf8Of(path)); }

// One row of the mode table; `exists` decides whether the five bytes of "hello" are written before
// the open.
struct ModeCase {
  const char* name;
  std::uint32_t mode;
  bool exists;  // the file holds "hello" beforehand
  Status status;
  std::uint64_t size;  // getSize() once opened; the file's size otherwise
  // Whether the name exists after the open, whether or not the open succeeded.
  bool existsAfter;
};

// Test names and failure messages show the row by its name.
void PrintTo(const ModeCase& row, std::ostream* out) { *out << row.name; }

// Has no members of its own; it only carries the ModeCase rows into KeepCreationMeanings.
class FileModes : public ::testing::TestWithParam<ModeCase> {};

// WriteNewRefusesExisting as an example: mode 2 on an existing five-byte file must return
// kRefused, leave the file in place, and leave its size at 5.
TEST_P(FileModes, KeepCreationMeanings) {
  const ModeCase& row = GetParam();
  testing::TempFolder folder;
  const auto path = folder.path() / "f.txt";
  if (row.exists) folder.write("f.txt", "hello");
  File file;
  ASSERT_EQ(file.open(wide(path), row.mode), row.status);
  EXPECT_EQ(std::filesystem::exists(path), row.existsAfter);
  // A refused File must report kUnknownSize, and the size on disk shows that the refusal did not
  // truncate the file.
  if (row.status != File::kOpened) {
    EXPECT_EQ(file.getSize(), File::kUnknownSize);
    // std::filesystem::file_size throws on a missing path, so the size is only checked when the
    // row expects the file to exist.
    if (row.existsAfter) {
      EXPECT_EQ(std::filesystem::file_size(path), row.size);
    }
    return;
  }
  // After a successful open the size shows whether the mode kept or truncated the file: mode 1 on
  // "hello" gives 0, mode 4 gives 5.
  EXPECT_EQ(file.getSize(), row.size);
}

// The lambda uses each row's name as the test name, so these names may contain only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, FileModes,
                         ::testing::Values(ModeCase{"ReadExisting", 0, true, File::kOpened, 5, true},
                                           ModeCase{"ReadMissing", 0, false, File::kRefused, 0, false},
                                           ModeCase{"WriteTruncatesExisting", 1, true, File::kOpened, 0, true},
                                           ModeCase{"WriteCreatesMissing", 1, false, File::kOpened, 0, true},
                                           ModeCase{"WriteNewRefusesExisting", 2, true, File::kRefused, 5, true},
                                           ModeCase{"WriteNewCreatesMissing", 2, false, File::kOpened, 0, true},
                                           ModeCase{"ReadWriteTruncatesExisting", 3, true, File::kOpened, 0, true},
                                           ModeCase{"ReadWriteKeepsExisting", 4, true, File::kOpened, 5, true},
                                           ModeCase{"ReadWriteCreatesMissing", 4, false, File::kOpened, 0, true},
                                           ModeCase{"ReadWriteNewRefusesExisting", 5, true, File::kRefused, 5, true},
                                           ModeCase{"ReadWriteNewCreatesMissing", 5, false, File::kOpened, 0, true},
                                           ModeCase{"WriteAtEndOfExisting", 6, true, File::kOpened, 5, true},
                                           ModeCase{"WriteAtEndCreatesMissing", 6, false, File::kOpened, 0, true},
                                           ModeCase{"ReadWriteAtEndOfExisting", 7, true, File::kOpened, 5, true},
                                           ModeCase{"ReadWriteAtEndCreatesMissing", 7, false, File::kOpened, 0, true}),
                         [](const auto& param) { return std::string(param.param.name); });

// "hi" is 2 bytes and "hello" is 5, so a size of 5 after the refused second open shows that the
// File still holds first.txt.
TEST(File, SecondOpenKeepsTheFirstHandle) {
  testing::TempFolder folder;
  const auto first = folder.write("first.txt", "hello");
  const auto second = folder.write("second.txt", "hi");
  File file;
  ASSERT_EQ(file.open(wide(first), 0), File::kOpened);
  EXPECT_EQ(file.open(wide(second), 0), File::kAlreadyOpen);
  EXPECT_EQ(file.getSize(), 5u);
}

// Modes above 7 must return kBadMode rather than kRefused, even when the file exists. Bad names
// must return kRefused. Every failure must leave getSize() at kUnknownSize.
TEST(File, RefusesBadModesAndNames) {
  testing::TempFolder folder;
  const auto existing = folder.write("a.txt", "hello");
  struct Case {
    const char* name;
    std::u16string fileName;
    std::uint32_t mode;
    Status status;
  };
  // The lone 0xD800 is paired with mode 4, which creates a missing file, so refusing it shows the
  // open did not go ahead with the unpaired surrogate.
  const Case cases[] = {
      {"ModeAboveSeven", wide(existing), 8, File::kBadMode},
      {"LargestMode", wide(existing), 0xFFFFFFFFu, File::kBadMode},
      {"Folder", wide(folder.path()), 0, File::kRefused},
      {"EmptyName", u"", 0, File::kRefused},
      // The name up to the zero unit names an existing file.
      {"ZeroUnitInName", wide(existing) + std::u16string(1, u'\0') + u"x", 0, File::kRefused},
      {"UnpairedHighSurrogate", wide(folder.path()) + u"/\xD800", 4, File::kRefused},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    File file;
    EXPECT_EQ(file.open(row.fileName, row.mode), row.status);
    EXPECT_EQ(file.getSize(), File::kUnknownSize);
  }
}

}  // namespace
}  // namespace Kelvo
