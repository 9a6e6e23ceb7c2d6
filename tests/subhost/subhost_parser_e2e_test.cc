// subhost through the built module's SUB parser: golden outputs of the
// examples in every format, every example and corpus file read whole in
// time order, probe answers, seeking, reading backwards, playing, and the
// host's settings reaching the parser. Expected outputs follow the format's
// rules: a time's fraction is a decimal fraction of the second.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "corpus.h"
#include "exit_status.h"
#include "file_url.h"
#include "plugin_session.h"
#include "stream_reading.h"
#include "subhost_runner.h"
#include "temp_files.h"
#include "terminal_text.h"
#include <subcontainer/plugin/status.h>

namespace Kelvo {
namespace {

using testing::readFile;
using testing::runSubhostWith;
using testing::SubhostRun;
using testing::TempFolder;

const std::filesystem::path kProject = SUB_PROJECT_DIR;

struct Chunk {
  std::uint32_t timestamp;
  std::uint32_t duration;
  bool operator==(const Chunk&) const = default;
};

// The chunks of the one stream that `dump --format json` printed.
std::vector<Chunk> dumpedChunks(const SubhostRun& run) {
  std::vector<Chunk> chunks;
  const auto document = nlohmann::json::parse(run.out);
  EXPECT_EQ(document["streams"].size(), 1u);
  for (const auto& chunk : document["streams"][0]["chunks"]) {
    chunks.push_back(Chunk{chunk["timestamp"].get<std::uint32_t>(), chunk["duration"].get<std::uint32_t>()});
  }
  return chunks;
}

std::vector<Chunk> dump(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), {"dump", "--format", "json"});
  const SubhostRun run = runSubhostWith(arguments);
  EXPECT_EQ(run.status, subhost::kExitSuccess) << run.err;
  EXPECT_EQ(run.err, "");
  return run.status == subhost::kExitSuccess ? dumpedChunks(run) : std::vector<Chunk>();
}

TEST(SubhostGolden, ExamplesInEveryFormat) {
  struct Example {
    const char* name;
    std::vector<std::string> options;
  };
  const Example examples[] = {
      {"basic", {}},
      {"multiline-utf8", {}},
      {"cyrillic-cp1251", {"--codepage", "windows-1251"}},
  };
  for (const Example& example : examples) {
    for (const char* format : {"text", "json", "srt", "vtt"}) {
      SCOPED_TRACE(std::string(example.name) + "." + format);
      const std::string file = "examples/" + std::string(example.name) + ".sub";
      std::vector<std::string> arguments{"dump", "--format", format, file};
      arguments.insert(arguments.end(), example.options.begin(), example.options.end());
      const SubhostRun run = runSubhostWith(arguments);
      std::string expected =
          readFile(std::filesystem::path(SUB_GOLDEN_DIR) / (std::string(example.name) + "." + format));
      if (const auto at = expected.find("@SOURCE@"); at != std::string::npos) {
        expected.replace(at, 8, subhost::toFileUrl(file, kProject));
      }
      EXPECT_EQ(run.status, subhost::kExitSuccess);
      EXPECT_EQ(run.err, "");
      EXPECT_EQ(run.out, expected);
    }
  }
}

TEST(SubhostDump, EveryExampleDeliversWellFormedChunksInTimeOrder) {
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(kProject / "examples")) {
    if (entry.path().extension() != ".sub") continue;
    SCOPED_TRACE(entry.path().string());
    const SubhostRun run = runSubhostWith({"dump", "--format", "json", entry.path().string()});
    ASSERT_EQ(run.status, subhost::kExitSuccess) << run.err;
    const auto document = nlohmann::json::parse(run.out);
    ASSERT_EQ(document["streams"].size(), 1u);
    EXPECT_TRUE(document["streams"][0]["selected"].get<bool>());
    const auto& chunks = document["streams"][0]["chunks"];
    EXPECT_FALSE(chunks.empty());
    std::uint32_t previous = 0;
    for (const auto& chunk : chunks) {
      EXPECT_GE(chunk["timestamp"].get<std::uint32_t>(), previous);
      previous = chunk["timestamp"].get<std::uint32_t>();
      EXPECT_FALSE(chunk["text"].get<std::string>().empty());
    }
    ++files;
  }
  EXPECT_GE(files, 3);
}

// Entries that start before 0 are never due on a media clock that starts at
// 0: a file that has them delivers fewer chunks than it parses to, and says
// how many.
TEST(SubhostDump, EveryCorpusFileDeliversItsEntriesInTimeOrder) {
  std::filesystem::path corpus;
  std::vector<testing::CorpusFile> files;
  SUB_REQUIRE_CORPUS_FILES(corpus, files);
  std::size_t opened = 0;
  for (const testing::CorpusFile& listed : files) {
    if (!listed.opens) continue;
    const std::string file = (corpus / listed.name).make_preferred().string();
    SCOPED_TRACE(listed.name);
    ++opened;
    const SubhostRun run = runSubhostWith({"dump", "--format", "json", file});
    ASSERT_EQ(run.status, subhost::kExitSuccess) << run.err;
    const bool unreachable = listed.delivered < listed.parsed;
    // No two of the corpus's unreachable entries share a start time.
    EXPECT_EQ(run.err,
              unreachable
                  ? "subhost: stream 2: " +
                        subhost::unreachableNotice(static_cast<std::uint32_t>(listed.parsed - listed.delivered)) + "\n"
                  : "");
    const std::vector<Chunk> chunks = dumpedChunks(run);
    ASSERT_EQ(chunks.size(), listed.delivered);
    EXPECT_EQ(chunks.front(), (Chunk{listed.first.start, listed.first.duration}));
    EXPECT_EQ(chunks.back(), (Chunk{listed.last.start, listed.last.duration}));
    for (std::size_t i = 1; i < chunks.size(); ++i) EXPECT_LE(chunks[i - 1].timestamp, chunks[i].timestamp) << i;
  }
  EXPECT_GT(opened, 0u);
}

TEST(SubhostDump, StreamNamesAreShownDecoded) {
  TempFolder folder;
  const std::string file = folder.write("Film #1 100%.sub", readFile(kProject / "examples" / "basic.sub")).string();
  const SubhostRun text = runSubhostWith({"dump", file});
  ASSERT_EQ(text.status, subhost::kExitSuccess) << text.err;
  EXPECT_EQ(text.out.rfind("stream 2 \"Film #1 100%.sub\" (selected)", 0), 0u) << text.out;
  const SubhostRun json = runSubhostWith({"dump", "--format", "json", file});
  ASSERT_EQ(json.status, subhost::kExitSuccess) << json.err;
  EXPECT_EQ(nlohmann::json::parse(json.out)["streams"][0]["name"], "Film #1 100%.sub");
}

// With standard error a terminal and the dump going elsewhere, a line there
// tells which file opens and how many chunks were read, and is erased at the
// end or before a message.
TEST(SubhostDump, ShowsProgressOnATerminalWhileTheOutputGoesElsewhere) {
  const std::string file = "examples/basic.sub";
  const std::string kMicroDvd = "tests/subhost/data/microdvd.sub";
  const std::string size = std::to_string(std::filesystem::file_size(kProject / file));
  const SubhostRun quiet = runSubhostWith({"dump", file});
  const SubhostRun run = runSubhostWith({"dump", file}, false, true);
  ASSERT_EQ(run.status, subhost::kExitSuccess);
  EXPECT_EQ(run.out, quiet.out);
  const std::string opening = "\r\x1b[Ksubhost: opening " + file + " (" + size + " bytes)";
  const std::string first = "\r\x1b[Ksubhost: " + file + ": 1 chunk read, at 00:00:01.000";
  EXPECT_EQ(run.err.substr(0, opening.size() + first.size()), opening + first);
  // Later counts come at most every 100 ms; the line is erased at the end.
  std::string rest = run.err.substr(opening.size() + first.size());
  for (const char* later : {"\r\x1b[Ksubhost: examples/basic.sub: 2 chunks read, at 00:00:04.200",
                            "\r\x1b[Ksubhost: examples/basic.sub: 3 chunks read, at 00:00:07.000"}) {
    if (rest.rfind(later, 0) == 0) rest.erase(0, std::string_view(later).size());
  }
  EXPECT_EQ(rest, "\r\x1b[K");

  const SubhostRun refused = runSubhostWith({"dump", kMicroDvd}, false, true);
  EXPECT_EQ(refused.status, subhost::kExitRefused);
  EXPECT_EQ(refused.err, "\r\x1b[Ksubhost: opening " + kMicroDvd + " (" +
                             std::to_string(std::filesystem::file_size(kProject / kMicroDvd)) + " bytes)\r\x1b[K" +
                             "subhost: " + kMicroDvd + ": no SUB time line in its first kilobyte\n");

  // Both on the terminal: the output is the sign of life.
  const SubhostRun both = runSubhostWith({"dump", file}, true, true);
  EXPECT_EQ(both.err, "");
  EXPECT_EQ(both.out, quiet.out);
}

TEST(SubhostProbe, RecognisesTheExamplesAndNamesTheMissingFormat) {
  const SubhostRun run = runSubhostWith({"probe", "examples/basic.sub", "examples/multiline-utf8.sub"});
  EXPECT_EQ(run.status, subhost::kExitSuccess);
  EXPECT_EQ(run.out, "examples/basic.sub: SUB subtitles\nexamples/multiline-utf8.sub: SUB subtitles\n");

  const SubhostRun mixed = runSubhostWith({"probe", "examples/basic.sub", "tests/subhost/data/microdvd.sub"});
  EXPECT_EQ(mixed.status, subhost::kExitRefused);
  EXPECT_EQ(mixed.out,
            "examples/basic.sub: SUB subtitles\n"
            "tests/subhost/data/microdvd.sub: not recognised: no SUB time line in its first kilobyte\n");

  const SubhostRun lacking = runSubhostWith({"probe", "--no-utf8", "examples/basic.sub"});
  EXPECT_EQ(lacking.status, subhost::kExitRefused);
  EXPECT_EQ(
      lacking.out,
      "examples/basic.sub: SUB subtitles in a format the host lacks: UTF8 (record size 20, unit size 4, flags 0)\n");
  EXPECT_EQ(lacking.err, "");
}

// --from keeps the entries on screen at its time and those after it (before
// it, with --reverse); no row warns of entries beyond the clock's range.
TEST(SubhostDump, FromAndReverseSeekAndReadInTheirDirection) {
  struct Case {
    const char* name;
    std::vector<std::string> options;
    std::vector<Chunk> chunks;
  };
  const Case cases[] = {
      {"from inside the second entry's time", {"--from", "4300"}, {{4200, 2550}, {7000, 2050}}},
      {"from just after the second entry", {"--from", "6800"}, {{7000, 2050}}},
      {"from after the last entry", {"--from", "60000"}, {}},
      {"from an end, which is still on screen", {"--from", "3500"}, {{1000, 2500}, {4200, 2550}, {7000, 2050}}},
      {"backwards from the end", {"--reverse"}, {{7000, 2050}, {4200, 2550}, {1000, 2500}}},
      {"backwards from a start, which is on screen",
       {"--reverse", "--from", "7000"},
       {{7000, 2050}, {4200, 2550}, {1000, 2500}}},
      {"backwards from the first start", {"--reverse", "--from", "1000"}, {{1000, 2500}}},
      {"backwards from just before it", {"--reverse", "--from", "999"}, {}},
      {"backwards from 0, the first entry not yet due", {"--reverse", "--from", "0"}, {}},
      {"backwards from the latest time",
       {"--reverse", "--from", "4294967295"},
       {{7000, 2050}, {4200, 2550}, {1000, 2500}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> arguments = c.options;
    arguments.push_back("examples/basic.sub");
    EXPECT_EQ(dump(arguments), c.chunks);
  }
}

// An entry whose end is before its start (or cannot be read whole) is shown
// until the next entry that starts later, at most 7 s; every path a host
// takes sees that one duration: the reading in both directions, a seek into
// it, and the next boundary (below).
TEST(SubhostDump, AnEndBeforeItsStartLastsUntilTheNextLaterStart) {
  struct Case {
    const char* name;
    std::string file;
    std::vector<Chunk> chunks;           // forwards, in stream order
    std::vector<Chunk> fromFiveSeconds;  // forwards with --from 5000
  };
  const Case cases[] = {
      {"an end that cannot be read whole",
       "00:00:01.00,00:00:02.00\na\n00:00:04.00,00:00:0x.00\nb\n00:00:06.00,00:00:07.00\nc\n",
       {{1000, 1000}, {4000, 2000}, {6000, 1000}},
       {{4000, 2000}, {6000, 1000}}},
      {"an end before the start, mid-file",
       "00:00:01.00,00:00:02.00\na\n00:00:04.00,00:00:03.00\nb\n00:00:06.50,00:00:07.00\nc\n",
       {{1000, 1000}, {4000, 2500}, {6500, 500}},
       {{4000, 2500}, {6500, 500}}},
      {"an end before the start, last",
       "00:00:01.00,00:00:02.00\na\n00:00:04.00,00:00:03.00\nb\n",
       {{1000, 1000}, {4000, 7000}},
       {{4000, 7000}}},
      // Starting at the same time is not starting later.
      {"the next entry starts at the same time",
       "00:00:04.00,00:00:03.00\nb\n00:00:04.00,00:00:05.00\nc\n00:00:05.50,00:00:06.00\nd\n",
       {{4000, 1000}, {4000, 1500}, {5500, 500}},
       {{4000, 1000}, {4000, 1500}, {5500, 500}}},
      {"a long gap",
       "00:00:04.00,00:00:03.00\nb\n00:01:00.00,00:01:01.00\nc\n",
       {{4000, 7000}, {60000, 1000}},
       {{4000, 7000}, {60000, 1000}}},
      // The next start is the next by time, not by place in the file.
      {"out of order, the next by time later in the file",
       "00:00:04.00,00:00:00.00\nb\n00:00:09.00,00:00:10.00\nd\n00:00:05.00,00:00:06.00\nc\n",
       {{4000, 1000}, {5000, 1000}, {9000, 1000}},
       {{4000, 1000}, {5000, 1000}, {9000, 1000}}},
      {"out of order, the next in the file earlier",
       "00:00:06.00,00:00:07.00\nc\n00:00:04.00,00:00:03.00\nb\n00:00:01.00,00:00:02.00\na\n",
       {{1000, 1000}, {4000, 2000}, {6000, 1000}},
       {{4000, 2000}, {6000, 1000}}},
      // Ends at or after the start are kept, a zero duration too.
      {"a normal file",
       "00:00:01.00,00:00:01.00\na\n00:00:04.00,00:00:09.00\nb\n",
       {{1000, 0}, {4000, 5000}},
       {{4000, 5000}}},
  };
  TempFolder folder;
  const auto byTime = [](std::vector<Chunk> chunks) {
    std::sort(chunks.begin(), chunks.end(), [](const Chunk& a, const Chunk& b) {
      return std::tie(a.timestamp, a.duration) < std::tie(b.timestamp, b.duration);
    });
    return chunks;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = folder.write("ends.sub", c.file).string();
    // Equal starts come in no defined order.
    EXPECT_EQ(byTime(dump({file})), c.chunks);
    EXPECT_EQ(byTime(dump({"--from", "5000", file})), c.fromFiveSeconds);
    std::vector<Chunk> backwards = dump({"--reverse", file});
    EXPECT_TRUE(std::is_sorted(backwards.rbegin(), backwards.rend(),
                               [](const Chunk& a, const Chunk& b) { return a.timestamp < b.timestamp; }));
    EXPECT_EQ(byTime(backwards), c.chunks);
  }
}

// The next boundary from a time, in both directions, counts the settled end.
TEST(SubhostDump, TheNextBoundaryCountsASettledEnd) {
  TempFolder folder;
  const std::string url = subhost::toFileUrl(
      folder.write("last.sub", "00:00:01.00,00:00:02.00\na\n00:00:04.00,00:00:03.00\nb\n").string(), "/");
  std::string problem;
  const auto session = subhost::PluginSession::start(SUB_MODULE_PATH, subhost::HostSettings{}, problem);
  ASSERT_NE(session, nullptr) << problem;
  ASSERT_TRUE(session->open(url));
  ASSERT_TRUE(session->activate());
  ASSERT_EQ(session->streams().size(), 1u);
  StreamInterface& stream = *session->streams().front();
  std::uint32_t next = 0;
  // Forwards, past the last start: the last entry's end, 4000 + 7000.
  ASSERT_EQ(stream.findNextTime(0, 4001, &next), kStatusOk);
  EXPECT_EQ(next, 11000u);
  // Backwards from 10 s: the last entry to end before it is the first.
  ASSERT_TRUE(stream.setRate(-1000));
  ASSERT_EQ(stream.findNextTime(0, 10000, &next), kStatusOk);
  EXPECT_EQ(next, 1000u);
  ASSERT_EQ(stream.findNextTime(0, 11001, &next), kStatusOk);
  EXPECT_EQ(next, 4000u);
}

TEST(SubhostDump, SettingsReachTheParser) {
  TempFolder folder;
  // 25 frames: 1000 ms at 25 frames per second, 1042 ms at the default 24000/1001.
  const std::string delayed = folder.write("delayed.sub", "[DELAY]25\n00:00:01.00,00:00:02.00\nHello\n").string();
  EXPECT_EQ(dump({delayed, "--frame-rate", "25"}), (std::vector<Chunk>{{2000, 1000}}));
  EXPECT_EQ(dump({delayed}), (std::vector<Chunk>{{2042, 1000}}));

  // A byte-order mark wins over the code page unless --override-embedded.
  const std::string marked = folder
                                 .write("marked.sub",
                                        "\xEF\xBB\xBF"
                                        "00:00:01.00,00:00:02.00\n\xC3\x9C"
                                        "ber\n")
                                 .string();
  const SubhostRun honoured = runSubhostWith({"dump", "--codepage", "windows-1251", "--format", "json", marked});
  ASSERT_EQ(honoured.status, subhost::kExitSuccess) << honoured.err;
  EXPECT_EQ(nlohmann::json::parse(honoured.out)["streams"][0]["chunks"][0]["text"],
            "\xC3\x9C"
            "ber");
  const SubhostRun overridden = runSubhostWith({"dump", "--codepage", "windows-1251", "--override-embedded", marked});
  EXPECT_EQ(overridden.status, subhost::kExitRefused);
  EXPECT_EQ(overridden.err, "subhost: " + marked +
                                ": cannot be decoded as windows-1251 in place of its byte-order mark; without "
                                "--override-embedded it opens\n");
}

TEST(SubhostPlay, ShowsEachSubtitleInOrderWithItsTimes) {
  const SubhostRun plain = runSubhostWith({"play", "--speed", "1000000", "examples/basic.sub"});
  EXPECT_EQ(plain.status, subhost::kExitSuccess) << plain.err;
  EXPECT_EQ(plain.out,
            "00:00:01.000 --> 00:00:03.500\nGood morning!\nLovely day, isn't it?\n\n"
            "00:00:04.200 --> 00:00:06.750\nIt is. Shall we walk to the pond?\n\n"
            "00:00:07.000 --> 00:00:09.050\nAfter you.\n\n");

  const SubhostRun from = runSubhostWith({"play", "--speed", "1000000", "--from", "4300", "examples/basic.sub"});
  EXPECT_EQ(from.out,
            "00:00:04.200 --> 00:00:06.750\nIt is. Shall we walk to the pond?\n\n"
            "00:00:07.000 --> 00:00:09.050\nAfter you.\n\n");

  // On a terminal each subtitle stays until it ends and is then cleared (the
  // cursor goes up over its lines and erases them); the status line with the
  // clock, whose times depend on the wall clock, is taken out here.
  const SubhostRun terminal = runSubhostWith({"play", "--speed", "1000000", "examples/multiline-utf8.sub"}, true);
  EXPECT_EQ(terminal.status, subhost::kExitSuccess);
  const std::string cyan = "\x1b[38;2;0;255;255m";
  const std::string shown = testing::withoutStatusLines(terminal.out);
  EXPECT_EQ(shown, "00:00:00.500 --> 00:00:02.000\n" + cyan +
                       "Café, crème brûlée,\nand a croissant.\x1b[39m\x1b[0m\n\n" + "\x1b[4A\x1b[J" +
                       "00:00:02.500 --> 00:00:05.250\n" + cyan +
                       "— Wohin fährt der Zug?\n— Nach München, über Nürnberg.\x1b[39m\x1b[0m\n\n" + "\x1b[4A\x1b[J" +
                       "00:00:06.000 --> 00:00:08.400\n" + cyan +
                       "Καλημέρα!\nおはようございます。\nДоброе утро!\x1b[39m\x1b[0m\n\n" + "\x1b[5A\x1b[J" +
                       "00:01:10.050 --> 00:01:12.000\n" + cyan + "Platform 9¾ —\n\nmind the gap.\x1b[39m\x1b[0m\n\n" +
                       "\x1b[5A\x1b[J");
  // The status line shows the clock, and the last one is erased.
  EXPECT_TRUE(testing::showsStatusClock(terminal.out));
  EXPECT_EQ(terminal.out.substr(terminal.out.size() - 4), "\r\x1b[K");
}

}  // namespace
}  // namespace Kelvo
