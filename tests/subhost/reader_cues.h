// What a reader of subhost's SubRip or WebVTT output should find in it: the
// cues of the chunks that `subhost dump --format json` prints, and the files
// whose outputs the reader tests read, dumped by subhost in-process.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "corpus.h"
#include "exit_status.h"
#include "markup.h"
#include "subhost_runner.h"

namespace Kelvo::testing {

struct Cue {
  std::uint32_t start = 0;  // ms
  std::uint32_t end = 0;    // ms
  std::string text;         // comparableText()
  bool operator==(const Cue&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Cue& cue) {
  return out << "\n{" << cue.start << ", " << cue.end << ", \"" << cue.text << "\"}";
}

// `text` as a reader shows it, to compare: without U+2060 WORD JOINER (which
// shows nothing), without carriage returns, and each line without the white
// space at its ends (readers drop it; U+00A0 holds a blank line open).
inline std::string comparableText(std::string_view text) {
  constexpr std::string_view kWordJoiner = "\xE2\x81\xA0";
  constexpr std::string_view kNoBreakSpace = "\xC2\xA0";
  std::string result;
  std::string line;
  const auto endLine = [&] {
    for (;;) {
      if (line.starts_with(' ') || line.starts_with('\t')) {
        line.erase(0, 1);
      } else if (line.ends_with(' ') || line.ends_with('\t')) {
        line.pop_back();
      } else if (line.starts_with(kNoBreakSpace)) {
        line.erase(0, kNoBreakSpace.size());
      } else if (line.ends_with(kNoBreakSpace)) {
        line.resize(line.size() - kNoBreakSpace.size());
      } else {
        break;
      }
    }
    result += line;
    line.clear();
  };
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text.substr(at, kWordJoiner.size()) == kWordJoiner) {
      at += kWordJoiner.size() - 1;
    } else if (text[at] == '\n') {
      endLine();
      result += '\n';
    } else if (text[at] != '\r') {
      line += text[at];
    }
  }
  endLine();
  return result;
}

// The cues of the one stream of a `dump --format json` document: each chunk's
// start, end and text without its markup.
inline std::vector<Cue> expectedCues(const std::string& json) {
  std::vector<Cue> cues;
  const auto document = nlohmann::json::parse(json);
  for (const auto& chunk : document["streams"][0]["chunks"]) {
    const auto start = chunk["timestamp"].get<std::uint32_t>();
    cues.push_back(Cue{start, start + chunk["duration"].get<std::uint32_t>(),
                       comparableText(subhost::markupToPlainText(chunk["text"].get<std::string>()))});
  }
  return cues;
}

// A file whose outputs a reader reads.
struct ReadableFile {
  std::string name;  // for messages
  std::filesystem::path path;
  std::vector<std::string> options;  // subhost's options for it
};

// The examples (those in windows-1251 say so in their names), and a file of
// texts that readers could take for markup or for the end of a cue.
inline std::vector<ReadableFile> projectFiles() {
  const std::filesystem::path project = SUB_PROJECT_DIR;
  std::vector<ReadableFile> files;
  for (const auto& entry : std::filesystem::directory_iterator(project / "examples")) {
    if (entry.path().extension() != ".sub") continue;
    ReadableFile file{"examples/" + entry.path().filename().string(), entry.path(), {}};
    if (file.name.find("cp1251") != std::string::npos) file.options = {"--codepage", "windows-1251"};
    files.push_back(std::move(file));
  }
  const char* quirks = "tests/subhost/data/reader-quirks.sub";
  files.push_back(ReadableFile{quirks, project / quirks, {}});
  return files;
}

// `subhost dump` of `file` in `format`.
inline std::string dumpOf(const ReadableFile& file, const char* format) {
  std::vector<std::string> arguments = file.options;
  arguments.insert(arguments.end(), {"dump", file.path.string(), "--format", format});
  const SubhostRun run = runSubhostWith(arguments);
  EXPECT_EQ(run.status, subhost::kExitSuccess) << file.name << ": " << run.err;
  return run.out;
}

// The corpus files that open.
inline std::vector<ReadableFile> readableCorpusFiles(const std::filesystem::path& folder,
                                                     const std::vector<CorpusFile>& listed) {
  std::vector<ReadableFile> files;
  for (const CorpusFile& file : listed) {
    if (file.opens) files.push_back(ReadableFile{file.name, folder / file.name, {}});
  }
  return files;
}

}  // namespace Kelvo::testing
