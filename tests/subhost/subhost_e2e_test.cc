// subhost through the built module, in what holds whether or not the module
// parses SUB files: refusals, their one-line messages and exit statuses, and
// a module that cannot serve; and through a fake module that records the
// calls, the session's whole lifecycle on every path.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

#include "corpus.h"
#include "exit_status.h"
#include "file_url.h"
#include "platform/dynamic_library.h"
#include "standard_output.h"
#include "subhost_runner.h"
#include "temp_files.h"

namespace Kelvo {
namespace {

using testing::readFile;
using testing::runSubhostWith;
using testing::SubhostRun;
using testing::TempFolder;

constexpr const char* kMicroDvd = "tests/subhost/data/microdvd.sub";

// The one line that reports `file`, and nothing else anywhere.
void expectRefusal(const SubhostRun& run, const std::string& file, const std::string& reason) {
  EXPECT_EQ(run.status, subhost::kExitRefused);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "subhost: " + file + ": " + reason + "\n");
}

constexpr const char* kNoTimeLine = "no SUB time line in its first kilobyte";
constexpr const char* kUnopenableName = "the plug-in opens only names that end in \".sub\" or \".txt\" (lower case)";

// Every refusal names what the host found: the file, its name, the code page
// asked for, what the plug-in's probe saw, or how the text begins. A file
// named by its file URL gets the reason its path gets.
TEST(SubhostRefusals, SourcesThatAreNoSubFilesEndWithOneLineSayingWhy) {
  TempFolder folder;
  const std::string basic = readFile(std::string(SUB_PROJECT_DIR) + "/examples/basic.sub");
  const std::string binary =
      folder.write("binary.sub", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x10", 20)).string();
  const std::string srt = folder.write("basic.srt", basic).string();
  const std::string upper = folder.write("UPPER.SUB", basic).string();
  const std::string empty = folder.write("empty.sub", "").string();
  const std::string marked = folder.write("marked.sub", "\xEF\xBB\xBF" + basic).string();
  const std::string entry = "00:00:01.00,00:00:02.00\nHello\n";
  // A line of prose before the header, as a real file has it.
  const std::string prose = folder.write("prose.sub", "Made with our tool.\n[INFORMATION]\n" + entry).string();
  const std::string longProse =
      folder.write("long.sub", std::string(59, 'a') + "\xC3\xA9\xC3\xA9 and more\n" + entry).string();
  const std::string afterHeader = folder.write("after.sub", "[INFORMATION]\r\n\r\nprose\r\n" + entry).string();
  std::u16string wide = u"prose\n00:00:01.00,00:00:02.00\nHello\n";
  const std::string utf16(reinterpret_cast<const char*>(wide.data()), wide.size() * 2);
  const std::string wideProse = folder.write("wide.sub", "\xFF\xFE" + utf16).string();
  const std::string onlyMark = folder.write("mark.sub", "\xEF\xBB\xBF").string();
  const std::string zero = folder.write("zero.sub", std::string("\0\0\x01\xBA", 4) + entry).string();
  struct Case {
    const char* name;
    std::vector<std::string> options;
    std::string file;
    std::string reason;
  };
  const Case cases[] = {
      {"missing file", {}, "tests/subhost/data/missing.sub", "no such file"},
      {"directory", {}, "examples", "is a directory"},
      {"empty file", {}, empty, "the file is empty"},
      {"MicroDVD", {}, kMicroDvd, kNoTimeLine},
      {"binary", {}, binary, kNoTimeLine},
      {"SUB text under another extension", {}, srt, kUnopenableName},
      {"upper-case extension", {}, upper, kUnopenableName},
      {"unknown code page",
       {"--codepage", "no-such-page"},
       "examples/basic.sub",
       "cannot be decoded as no-such-page (an unknown code page, or text it cannot hold); without --codepage it "
       "opens"},
      {"code page over a byte-order mark",
       {"--override-embedded", "--codepage", "no-such-page"},
       marked,
       "cannot be decoded as no-such-page in place of its byte-order mark; without --override-embedded it opens"},
      {"file URL of a missing file", {}, "file:///nowhere/missing.sub", "no such file"},
      {"prose before the header",
       {},
       prose,
       "its first line is neither a header line nor a time line: 'Made with our tool.'"},
      {"a first line of more than 60 characters",
       {},
       longProse,
       "its first line is neither a header line nor a time line: '" + std::string(59, 'a') + "\xC3\xA9...'"},
      {"prose after the header", {}, afterHeader, "the first line after its header is not a time line: 'prose'"},
      {"prose in a text that is decoded", {}, wideProse, "its first line after any header lines is not a time line"},
      {"nothing but a byte-order mark", {}, onlyMark, "it holds nothing but a byte-order mark"},
      {"a zero byte first", {}, zero, "it begins with a zero byte, as binary data does"},
      // Like probe: a host does not open a source whose format it lacks.
      {"a host without UTF-8",
       {"--no-utf8"},
       "examples/basic.sub",
       "SUB subtitles in a format the host lacks: UTF8 (record size 20, unit size 4, flags 0)"},
  };
  for (const Case& c : cases) {
    for (const std::string& file : {c.file, subhost::toFileUrl(c.file, SUB_PROJECT_DIR)}) {
      for (const char* command : {"dump", "play"}) {
        SCOPED_TRACE(std::string(c.name) + ", " + file + ", " + command);
        std::vector<std::string> arguments{command};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        arguments.push_back(file);
        expectRefusal(runSubhostWith(arguments), file, c.reason);
      }
    }
  }
  const SubhostRun json = runSubhostWith({"dump", "--format", "json", kMicroDvd});
  expectRefusal(json, kMicroDvd, kNoTimeLine);
}

TEST(SubhostRefusals, ProbeTellsAMissingFileFromAnUnrecognisedOne) {
  TempFolder folder;
  const std::string upper =
      folder.write("UPPER.SUB", readFile(std::string(SUB_PROJECT_DIR) + "/examples/basic.sub")).string();
  const std::string empty = folder.write("empty.sub", "").string();
  const std::string microDvdUrl = subhost::toFileUrl(kMicroDvd, SUB_PROJECT_DIR);
  const SubhostRun run = runSubhostWith({"probe", "tests/subhost/data/missing.sub", "file:///nowhere/missing.sub",
                                         "examples", empty, kMicroDvd, microDvdUrl, upper});
  EXPECT_EQ(run.status, subhost::kExitRefused);
  EXPECT_EQ(run.out,
            "tests/subhost/data/missing.sub: no such file\n"
            "file:///nowhere/missing.sub: no such file\n"
            "examples: is a directory\n" +
                empty + ": the file is empty\n" + kMicroDvd + ": not recognised: " + kNoTimeLine + "\n" + microDvdUrl +
                ": not recognised: " + kNoTimeLine + "\n" + upper + ": SUB subtitles, but " + kUnopenableName + "\n");
  EXPECT_EQ(run.err, "");
  // A recognised file under a name the plug-in does not open is still a SUB file.
  EXPECT_EQ(runSubhostWith({"probe", upper}).status, subhost::kExitSuccess);
}

TEST(SubhostRefusals, OtherFormatsOfTheCorpusAreRefused) {
  std::filesystem::path corpus;
  std::vector<testing::CorpusFile> files;
  SUB_REQUIRE_CORPUS_FILES(corpus, files);
  int refused = 0;
  for (const testing::CorpusFile& listed : files) {
    if (listed.opens) continue;
    const std::filesystem::path path = (corpus / listed.name).make_preferred();
    const std::string file = path.string();
    SCOPED_TRACE(file);
    const SubhostRun run = runSubhostWith({"dump", file});
    EXPECT_EQ(run.status, subhost::kExitRefused);
    EXPECT_EQ(run.out, "");
    // Each says why: its name, else what the probe saw.
    const bool openable = path.extension() == ".sub" || path.extension() == ".txt";
    EXPECT_EQ(run.err, "subhost: " + file + ": " + (openable ? kNoTimeLine : kUnopenableName) + "\n");
    ++refused;
  }
  EXPECT_GT(refused, 0);
}

// The line names the module, says why it cannot serve, in the system's words
// where the system gives them, and how to load another.
TEST(SubhostModule, AModuleThatCannotServeEndsWithOneLineAndStatusOne) {
  constexpr std::string_view kHint = "; --plugin PATH loads another\n";
  struct Case {
    const char* name;
    std::string module;
    std::string start;                  // the line up to the reason, or up to the hint
    std::optional<std::string> reason;  // the system's; empty: any (its words vary)
  };
  const std::string text = std::string(SUB_PROJECT_DIR) + "/examples/basic.sub";
  const Case cases[] = {
      {"no such module", "/nowhere/libsubcontainer.so",
       "subhost: cannot load the plug-in module /nowhere/libsubcontainer.so: ", SUB_MISSING_LIBRARY_REASON},
      {"a file that is no library", text, "subhost: cannot load the plug-in module " + text + ": ",
       SUB_NO_LIBRARY_REASON},
      {"a library without the entry", SUB_LOGGING_PATH,
       std::string("subhost: the module ") + SUB_LOGGING_PATH + " has no _getPlugin", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SubhostRun run = runSubhostWith({"--plugin", c.module, "dump", "examples/basic.sub"});
    EXPECT_EQ(run.status, subhost::kExitRefused);
    EXPECT_EQ(run.out, "");
    if (!c.reason || !c.reason->empty()) {
      EXPECT_EQ(run.err, c.start + c.reason.value_or("") + std::string(kHint));
    } else {
      ASSERT_GT(run.err.size(), c.start.size() + kHint.size());
      EXPECT_EQ(run.err.substr(0, c.start.size()), c.start);
      EXPECT_EQ(run.err.substr(run.err.size() - kHint.size()), kHint);
    }
  }
}

// The fake module's own entry point `name`, or null.
void* fakeModuleEntry(const char* name) {
  static const platform::DynamicLibrary module = platform::DynamicLibrary::load(SUB_FAKE_MODULE_PATH);
  return module.loaded() ? module.find(name) : nullptr;
}

// What the fake module recorded since the last call.
std::string fakeModuleEvents() {
  const auto events = reinterpret_cast<const char* (*)()>(fakeModuleEntry("fakeModuleEvents"));
  return events != nullptr ? events() : "cannot load " SUB_FAKE_MODULE_PATH;
}

TEST(SubhostSession, DumpReadsEveryStreamAndShowsItsChunks) {
  fakeModuleEvents();
  const SubhostRun run = runSubhostWith({"--plugin", SUB_FAKE_MODULE_PATH, "dump", "a.sub"});
  EXPECT_EQ(run.status, subhost::kExitSuccess);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out,
            "stream 2 \"\" (selected)\n\n"
            "00:00:00.400 --> 00:00:01.400  [400 ms, 1000 ms]\n<b>a</b>\n\n"
            "00:00:00.600 --> 00:00:01.600  [600 ms, 1000 ms]\nb\n\n"
            "00:00:05.000 --> 00:00:05.500  [5000 ms, 500 ms]\nc\n\n"
            "end of stream 2, 3 chunks\n\n");
}

TEST(SubhostSession, EveryPathClosesTheStreamsDeletesThemAndReleasesTheObjectLast) {
  struct Case {
    const char* name;
    const char* moduleRefuses;  // what the next plug-in object lacks, or ""
    std::vector<std::string> arguments;
    int status;
    std::string err;
    std::string events;  // what the module saw, in order
  };
  const Case cases[] = {
      {"dump",
       "",
       {"--lang", "de-AT", "dump", "a.sub"},
       subhost::kExitSuccess,
       "",
       "probe open activate language=de-AT close:chunks-back stream-deleted destroyed "},
      {"play",
       "",
       {"play", "--speed", "1000000", "a.sub"},
       subhost::kExitSuccess,
       "",
       "probe open activate language= close:chunks-back stream-deleted destroyed "},
      {"probe", "", {"probe", "a.sub", "unknown.sub"}, subhost::kExitRefused, "", "probe probe close destroyed "},
      {"no plug-in object",
       "object",
       {"dump", "a.sub"},
       subhost::kExitRefused,
       "subhost: the plug-in module made no plug-in object\n",
       ""},
      {"no container",
       "container",
       {"dump", "a.sub"},
       subhost::kExitRefused,
       "subhost: the plug-in offers no container interface\n",
       "destroyed "},
      {"open refused",
       "",
       {"dump", "refuse-open.sub"},
       subhost::kExitRefused,
       "subhost: refuse-open.sub: no such file\n",
       "probe open close destroyed "},
      {"activation refused",
       "",
       {"dump", "refuse-activation.sub"},
       subhost::kExitRefused,
       "subhost: refuse-activation.sub: the plug-in could not activate the source's presentation\n",
       "probe open activate close:chunks-back stream-deleted destroyed "},
      {"reading fails",
       "",
       {"dump", "read-fails.sub"},
       subhost::kExitRefused,
       "subhost: stream 2: reading the stream failed (0x80100001)\n",
       "probe open activate language= close:chunks-back stream-deleted destroyed "},
  };
  const auto refuse = reinterpret_cast<void (*)(const char*)>(fakeModuleEntry("fakeModuleRefuse"));
  ASSERT_NE(refuse, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fakeModuleEvents();
    refuse(c.moduleRefuses);
    std::vector<std::string> arguments{"--plugin", SUB_FAKE_MODULE_PATH};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const SubhostRun run = runSubhostWith(arguments);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(fakeModuleEvents(), c.events);
  }
}

// Standard output that fails as StandardOutput does, once `room` bytes are written.
class FailingOutput final : public std::streambuf {
 public:
  FailingOutput(std::size_t bytes, subhost::OutputFailure how) : room(bytes), failure(std::move(how)) {}

 protected:
  int_type overflow(int_type c) override {
    if (room == 0) throw failure;
    --room;
    return c;
  }

 private:
  std::size_t room;
  subhost::OutputFailure failure;
};

// A write that fails ends the run at once with status 1, after the session
// has closed and released everything: with the reason, or quietly when the
// reader closed the pipe.
TEST(SubhostSession, AFailedWriteEndsTheRunSayingWhyAndStillClosesEverything) {
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    std::size_t room;
    bool readerGone;     // the failure: the reader closed the pipe,
    const char* reason;  // or the system's reason
    std::string err;
    std::string events;
  };
  const std::string closed = "probe open activate language= close:chunks-back stream-deleted destroyed ";
  const Case cases[] = {
      {"dump, no space",
       {"dump", "a.sub"},
       10,
       false,
       "No space left on device",
       "subhost: cannot write the output: No space left on device\n",
       closed},
      {"dump, the reader gone", {"dump", "--format", "json", "a.sub"}, 100, true, "", "", closed},
      {"play, no space",
       {"play", "--speed", "1000000", "a.sub"},
       0,
       false,
       "Input/output error",
       "subhost: cannot write the output: Input/output error\n",
       closed},
      {"probe",
       {"probe", "a.sub"},
       3,
       false,
       "Broken",
       "subhost: cannot write the output: Broken\n",
       "probe close destroyed "},
      {"help", {"--help"}, 0, false, "Broken", "subhost: cannot write the output: Broken\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fakeModuleEvents();
    FailingOutput failing(c.room, subhost::OutputFailure{c.readerGone, c.reason});
    std::ostream out(&failing);
    out.exceptions(std::ios::badbit);
    std::ostringstream err;
    const subhost::Console console{out, err, false, SUB_MODULE_DIR, SUB_PROJECT_DIR, "", false, false, false};
    std::vector<const char*> argv{"subhost", "--plugin", SUB_FAKE_MODULE_PATH};
    for (const std::string& argument : c.arguments) argv.push_back(argument.c_str());
    EXPECT_EQ(subhost::runSubhost(static_cast<int>(argv.size()), argv.data(), console), subhost::kExitRefused);
    EXPECT_EQ(err.str(), c.err);
    EXPECT_EQ(fakeModuleEvents(), c.events);
  }
}

TEST(SubhostUsage, WrongUsageExitsWithTwoBeforeTouchingTheModule) {
  const SubhostRun run = runSubhostWith({"--plugin", "/nowhere/libsubcontainer.so", "dump"});
  EXPECT_EQ(run.status, subhost::kExitUsage);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "subhost: FILE is required\nRun 'subhost --help' for the commands and options.\n");
}

}  // namespace
}  // namespace Kelvo
