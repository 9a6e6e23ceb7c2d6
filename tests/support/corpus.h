// Where the tests find the corpus of real SUB files by other authors: the
// folder that the environment variable SUB_CORPUS_DIR names when a test runs,
// else the one the build's SUB_CORPUS_DIR named (SUB_CORPUS_FOLDER). A clone
// without it skips the tests that read it, saying so. What the tests expect
// of each file lives in one manifest in the repository (corpus_manifest.txt,
// SUB_CORPUS_MANIFEST), which lists every file of the corpus.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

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

// One file of the corpus as the manifest describes it. The counts differ by
// layer: `parsed` counts what the parser reads, `delivered` what a stream
// hands out to a media clock that starts at 0.
struct CorpusFile {
  struct Chunk {
    std::uint32_t start = 0;     // ms
    std::uint32_t duration = 0;  // ms
    bool operator==(const Chunk&) const = default;
  };
  std::string name;           // the path in the corpus folder, '/' between folders
  bool opens = false;         // whether the plug-in opens it as a SUB stream
  std::size_t parsed = 0;     // entries the parser reads from its bytes
  std::size_t delivered = 0;  // chunks its stream hands out, read forwards from 0
  Chunk first;                // the first delivered chunk
  Chunk last;                 // the last delivered chunk
};

namespace corpus_detail {

inline bool readCount(const std::string& word, std::uint64_t limit, std::uint64_t& value) {
  if (word.empty() || word.size() > 10 || word.find_first_not_of("0123456789") != std::string::npos) return false;
  value = std::stoull(word);
  return value <= limit;
}

inline bool readChunk(const std::string& word, CorpusFile::Chunk& chunk) {
  const std::size_t plus = word.find('+');
  if (plus == std::string::npos) return false;
  std::uint64_t start = 0;
  std::uint64_t duration = 0;
  if (!readCount(word.substr(0, plus), UINT32_MAX, start) || !readCount(word.substr(plus + 1), UINT32_MAX, duration))
    return false;
  chunk = {static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(duration)};
  return true;
}

// One line of the manifest that lists a file, or nothing.
inline std::optional<CorpusFile> readFileLine(const std::string& line) {
  std::istringstream words(line);
  std::vector<std::string> columns;
  for (std::string word; words >> word;) columns.push_back(word);
  if (columns.size() != 6) return std::nullopt;
  CorpusFile file;
  file.name = columns[0];
  if (columns[1] == "no") {
    for (std::size_t i = 2; i < columns.size(); ++i) {
      if (columns[i] != "-") return std::nullopt;
    }
    return file;
  }
  if (columns[1] != "yes") return std::nullopt;
  file.opens = true;
  std::uint64_t parsed = 0;
  std::uint64_t delivered = 0;
  if (!readCount(columns[2], SIZE_MAX, parsed) || !readCount(columns[3], parsed, delivered)) return std::nullopt;
  file.parsed = static_cast<std::size_t>(parsed);
  file.delivered = static_cast<std::size_t>(delivered);
  if (!readChunk(columns[4], file.first) || !readChunk(columns[5], file.last)) return std::nullopt;
  return file;
}

}  // namespace corpus_detail

// Reads a manifest: per line a file (see corpus_manifest.txt), a note after
// '#', or nothing. On a line that is none of these, a file listed twice, or a
// file that opens with no chunk delivered, returns nothing with the reason in
// `why`.
inline std::optional<std::vector<CorpusFile>> readCorpusManifest(std::istream& in, std::string& why) {
  std::vector<CorpusFile> files;
  std::set<std::string> names;
  std::size_t number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find_first_not_of(' ') == std::string::npos || line[line.find_first_not_of(' ')] == '#') continue;
    std::optional<CorpusFile> file = corpus_detail::readFileLine(line);
    if (!file || (file->opens && file->delivered == 0)) {
      why = "corpus manifest line " + std::to_string(number) + " is not a file's line: " + line;
      return std::nullopt;
    }
    if (!names.insert(file->name).second) {
      why = "corpus manifest line " + std::to_string(number) + " lists " + file->name + " again";
      return std::nullopt;
    }
    files.push_back(std::move(*file));
  }
  if (files.empty()) {
    why = "the corpus manifest lists no file";
    return std::nullopt;
  }
  return files;
}

// The manifest at `path`, or nothing with the reason in `why`.
inline std::optional<std::vector<CorpusFile>> readCorpusManifest(const std::filesystem::path& path, std::string& why) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    why = "cannot read the corpus manifest " + path.string();
    return std::nullopt;
  }
  return readCorpusManifest(in, why);
}

// What differs between `folder` and `files`: each file under `folder` that
// they leave out and each of them that is not there, one a line. Notes on
// the corpus (*.md) are not subtitle files and need no line. Empty when
// they agree.
inline std::string corpusDifferences(const std::filesystem::path& folder, const std::vector<CorpusFile>& files) {
  std::set<std::string> listed;
  for (const CorpusFile& file : files) listed.insert(file.name);
  std::string differences;
  std::error_code error;
  for (auto entry = std::filesystem::recursive_directory_iterator(folder, error);
       !error && entry != std::filesystem::recursive_directory_iterator(); entry.increment(error)) {
    if (!entry->is_regular_file() || entry->path().extension() == ".md") continue;
    const std::string name = entry->path().lexically_relative(folder).generic_string();
    if (listed.erase(name) == 0) differences += "not in the manifest: " + name + "\n";
  }
  if (error) differences += "cannot list " + folder.string() + ": " + error.message() + "\n";
  for (const std::string& name : listed) differences += "not in the corpus: " + name + "\n";
  return differences;
}

// What the manifest at `manifest` says of every file in the corpus at
// `folder`; nothing, with the reason in `why`, when it cannot be read or the
// two differ.
inline std::optional<std::vector<CorpusFile>> corpusFiles(const std::filesystem::path& folder,
                                                          const std::filesystem::path& manifest, std::string& why) {
  auto files = readCorpusManifest(manifest, why);
  if (!files) return std::nullopt;
  const std::string differences = corpusDifferences(folder, *files);
  if (!differences.empty()) {
    why = "the corpus and its manifest differ:\n" + differences;
    return std::nullopt;
  }
  return files;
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

// Skips the current test when the corpus is absent; else sets `folder` to its
// folder and `files` (a std::vector<CorpusFile>) to what the repository's
// manifest (SUB_CORPUS_MANIFEST) says of every file in it. Fails the test
// when the manifest cannot be read or does not list exactly the files there.
#define SUB_REQUIRE_CORPUS_FILES(folder, files)                                                \
  do {                                                                                         \
    SUB_REQUIRE_CORPUS(folder);                                                                \
    std::string manifestProblem;                                                               \
    auto listed = ::Kelvo::testing::corpusFiles(folder, SUB_CORPUS_MANIFEST, manifestProblem); \
    ASSERT_TRUE(listed.has_value()) << manifestProblem;                                        \
    files = std::move(*listed);                                                                \
  } while (false)
