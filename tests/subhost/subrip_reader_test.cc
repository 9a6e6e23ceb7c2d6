// ffmpeg reads the SubRip that `subhost dump --format srt` writes of every
// example and corpus file and of a file of awkward texts, and finds every
// chunk of the JSON dump in it: the same number of cues, their times, and
// their text without the markup. Skipped where ffmpeg is not installed.
#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <sstream>

#include "reader_cues.h"
#include "reader_programs.h"
#include "temp_files.h"

namespace Kelvo::testing {
namespace {

// "HH:MM:SS,mmm" in ms, or nothing.
std::optional<std::uint32_t> subRipTime(const std::string& text) {
  unsigned hours = 0;
  unsigned minutes = 0;
  unsigned seconds = 0;
  unsigned milliseconds = 0;
  char end = 0;
  if (std::sscanf(text.c_str(), "%u:%2u:%2u,%3u%c", &hours, &minutes, &seconds, &milliseconds, &end) != 4) {
    return std::nullopt;
  }
  return ((hours * 60 + minutes) * 60 + seconds) * 1000 + milliseconds;
}

// The cues of a SubRip file that ffmpeg wrote with its plain text encoder: a
// number, a time line, text lines and an empty line each. A cue that is not
// of this form ends the list with a cue holding what was left.
std::vector<Cue> subRipCues(const std::string& srt) {
  std::vector<Cue> cues;
  std::istringstream in(srt);
  for (std::string number; std::getline(in, number);) {
    std::string times;
    std::getline(in, times);
    if (!times.empty() && times.back() == '\r') times.pop_back();
    const std::size_t arrow = times.find(" --> ");
    const auto start = subRipTime(times.substr(0, arrow));
    const auto end = arrow == std::string::npos ? std::nullopt : subRipTime(times.substr(arrow + 5));
    if (!start || !end) {
      cues.push_back(Cue{0, 0, "not a cue: " + number + "\n" + times});
      return cues;
    }
    std::string text;
    for (std::string line; std::getline(in, line) && !line.empty();) text += (text.empty() ? "" : "\n") + line;
    cues.push_back(Cue{*start, *end, comparableText(text)});
  }
  return cues;
}

// Runs ffmpeg on `arguments` after its own options; its output, or a failure.
std::optional<std::string> ffmpegOutput(const std::filesystem::path& ffmpeg, std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), {ffmpeg.string(), "-nostdin", "-v", "error"});
  const ProgramRun run = runProgram(arguments, std::chrono::seconds(60));
  EXPECT_EQ(run.status, 0) << (run.timedOut ? "ffmpeg ran out of time\n" : "") << run.err;
  if (run.status != 0) return std::nullopt;
  return run.out;
}

// Checks each file with ffmpeg, and prints how many it took whole: every cue
// with its times and text, and no font size, which ffmpeg takes as absolute
// (as a "\fs" override of the ASS it renders with).
void checkWithFfmpeg(const std::filesystem::path& ffmpeg, const std::vector<ReadableFile>& files, const char* what) {
  TempFolder folder;
  std::size_t whole = 0;
  std::size_t sized = 0;
  for (const ReadableFile& file : files) {
    SCOPED_TRACE(file.name);
    const std::string written = folder.write("dump.srt", dumpOf(file, "srt")).string();

    // The "text" encoder writes each cue's text without its styles.
    const auto plain = ffmpegOutput(ffmpeg, {"-i", written, "-c:s", "text", "-f", "srt", "-"});
    const auto ass = ffmpegOutput(ffmpeg, {"-i", written, "-f", "ass", "-"});
    if (!plain || !ass) continue;
    const std::vector<Cue> expected = expectedCues(dumpOf(file, "json"));
    const std::vector<Cue> cues = subRipCues(*plain);
    EXPECT_EQ(cues, expected);
    const bool sizes = ass->find("\\fs") != std::string::npos;
    EXPECT_FALSE(sizes) << *ass;
    whole += cues == expected && !sizes ? 1 : 0;
    sized += sizes ? 1 : 0;
  }
  std::cout << "ffmpeg takes " << whole << " of " << files.size() << " " << what << " whole; " << sized
            << " with a font size\n";
}

TEST(SubRipReaders, FfmpegTakesTheProjectsFilesWhole) {
  const auto ffmpeg = findOnPath("ffmpeg");
  if (!ffmpeg) GTEST_SKIP() << kNoFfmpeg;
  checkWithFfmpeg(*ffmpeg, projectFiles(), "project files");
}

TEST(SubRipReaders, FfmpegTakesEveryCorpusFileWhole) {
  const auto ffmpeg = findOnPath("ffmpeg");
  if (!ffmpeg) GTEST_SKIP() << kNoFfmpeg;
  std::filesystem::path corpus;
  std::vector<CorpusFile> manifest;
  SUB_REQUIRE_CORPUS_FILES(corpus, manifest);
  checkWithFfmpeg(*ffmpeg, readableCorpusFiles(corpus, manifest), "corpus files");
}

}  // namespace
}  // namespace Kelvo::testing
