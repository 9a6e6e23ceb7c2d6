/*
 * Exercises parseCommandLine through a helper that builds argv with the program name first and
 * captures what it writes to standard output and error, along with the standalone parsers
 * parseMediaTime and parseFrameRate. A CommandLine holds either options, when the program should
 * run, or no options and an exit status: kExitUsage with a two-line message on wrong usage,
 * kExitSuccess after --help or --version. The tests cover where options may stand relative to the
 * command and file, which options belong to which command, defaults, the wording of errors, and
 * the accepted time and frame-rate forms.
 */
#include "options.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "exit_status.h"

namespace Kelvo::subhost {
namespace {

// Everything one parse produced: the result plus the text written to out and err.
struct Parsed {
  CommandLine commandLine;
  std::string out;
  std::string err;
};

// argv holds pointers into the caller's strings, which stay alive for the whole call because
// arguments is held by reference.
Parsed parse(const std::vector<std::string>& arguments) {
  // The program name comes first, as in a real argv, and is included in the count passed as argc.
  std::vector<const char*> argv{"subhost"};
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  std::ostringstream out;
  std::ostringstream err;
  CommandLine commandLine = parseCommandLine(static_cast<int>(argv.size()), argv.data(), out, err);
  return Parsed{std::move(commandLine), out.str(), err.str()};
}

TEST(CommandLine, DumpTakesItsOptionsBeforeOrAfterTheFile) {
  // With only the command and file, every optional setting is empty or false, the format is text
  // and UTF-8 support defaults to on.
  const Parsed bare = parse({"dump", "a.sub"});
  ASSERT_TRUE(bare.commandLine.options);
  const Options& defaults = *bare.commandLine.options;
  EXPECT_EQ(defaults.command, Command::dump);
  EXPECT_EQ(defaults.files, std::vector<std::string>{"a.sub"});
  EXPECT_EQ(defaults.format, DumpFormat::text);
  EXPECT_FALSE(defaults.from);
  EXPECT_FALSE(defaults.reverse);
  EXPECT_FALSE(defaults.codepage);
  EXPECT_FALSE(defaults.overrideEmbedded);
  EXPECT_FALSE(defaults.frameRate);
  EXPECT_FALSE(defaults.language);
  EXPECT_FALSE(defaults.pluginPath);
  EXPECT_FALSE(defaults.log);
  EXPECT_TRUE(defaults.utf8Supported);

  // The spaced and the '=' forms, placed before or after the file and in different orders, must
  // give the same options.
  for (const auto& arguments :
       {std::vector<std::string>{"dump", "--format", "json", "--from", "1500", "--reverse", "a.sub"},
        std::vector<std::string>{"dump", "a.sub", "--reverse", "--from=1500", "--format=json"}}) {
    const Parsed parsed = parse(arguments);
    ASSERT_TRUE(parsed.commandLine.options) << parsed.err;
    EXPECT_EQ(parsed.commandLine.options->format, DumpFormat::json);
    EXPECT_EQ(parsed.commandLine.options->from, 1500u);
    EXPECT_TRUE(parsed.commandLine.options->reverse);
    EXPECT_EQ(parsed.commandLine.options->files, std::vector<std::string>{"a.sub"});
  }
  // 4294967295 is the largest 32-bit unsigned value and the top of the --from range; one more is
  // refused in the usage test.
  const Parsed end = parse({"dump", "--from", "4294967295", "--format", "vtt", "a.sub"});
  ASSERT_TRUE(end.commandLine.options);
  EXPECT_EQ(end.commandLine.options->from, 4294967295u);
  EXPECT_EQ(end.commandLine.options->format, DumpFormat::vtt);
  EXPECT_EQ(parse({"dump", "--format", "srt", "a.sub"}).commandLine.options->format, DumpFormat::srt);
}

TEST(CommandLine, CommonOptionsGoBeforeOrAfterTheCommand) {
  // The common options, each with its value, are placed once before the command and once after the
  // file; both must parse identically.
  const std::vector<std::string> common{"--codepage",   "windows-1251", "--override-embedded",
                                        "--frame-rate", "24000/1001",   "--lang",
                                        "de-AT",        "--plugin",     "/p/m.so",
                                        "--log",        "--no-utf8"};
  std::vector<std::string> before = common;
  before.insert(before.end(), {"dump", "a.sub"});
  std::vector<std::string> after{"dump", "a.sub"};
  after.insert(after.end(), common.begin(), common.end());
  for (const auto& arguments : {before, after}) {
    const Parsed parsed = parse(arguments);
    ASSERT_TRUE(parsed.commandLine.options) << parsed.err;
    const Options& options = *parsed.commandLine.options;
    EXPECT_EQ(options.codepage, "windows-1251");
    EXPECT_TRUE(options.overrideEmbedded);
    ASSERT_TRUE(options.frameRate);
    EXPECT_EQ(options.frameRate->numerator, 24000);
    EXPECT_EQ(options.frameRate->denominator, 1001);
    EXPECT_EQ(options.language, "de-AT");
    EXPECT_EQ(options.pluginPath, "/p/m.so");
    EXPECT_TRUE(options.log);
    // --no-utf8 turns off the default true checked in the first test.
    EXPECT_FALSE(options.utf8Supported);
  }
}

TEST(CommandLine, ProbeTakesSeveralFilesAndPlayItsSpeed) {
  const Parsed probe = parse({"probe", "a.sub", "b.sub", "file:///c.sub"});
  ASSERT_TRUE(probe.commandLine.options);
  EXPECT_EQ(probe.commandLine.options->command, Command::probe);
  EXPECT_EQ(probe.commandLine.options->files, (std::vector<std::string>{"a.sub", "b.sub", "file:///c.sub"}));

  const Parsed play = parse({"play", "--speed", "20", "--from", "60000", "a.sub"});
  ASSERT_TRUE(play.commandLine.options);
  EXPECT_EQ(play.commandLine.options->command, Command::play);
  // --speed is read as a floating value and defaults to 1.0 when absent.
  EXPECT_EQ(play.commandLine.options->speed, 20.0);
  EXPECT_EQ(play.commandLine.options->from, 60000u);
  EXPECT_EQ(parse({"play", "a.sub"}).commandLine.options->speed, 1.0);
}

// Each bad command line gives no options, exit status kExitUsage, nothing on standard output, and
// on error a first line starting "subhost: " followed by exactly one hint line.
TEST(CommandLine, WrongUsageExitsWithTwoAndOneMessage) {
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
  };
  // Options are checked against their command: --speed is accepted only with play and --reverse
  // only with dump.
  const Case cases[] = {
      {"no command", {}},
      {"unknown command", {"convert", "a.sub"}},
      {"no file", {"dump"}},
      {"two files to dump", {"dump", "a.sub", "b.sub"}},
      {"no file to probe", {"probe"}},
      {"unknown format", {"dump", "--format", "xml", "a.sub"}},
      {"negative time", {"dump", "--from", "-1", "a.sub"}},
      {"time beyond 32 bits", {"dump", "--from", "4294967296", "a.sub"}},
      {"speed zero", {"play", "--speed", "0", "a.sub"}},
      {"frame rate over zero", {"--frame-rate", "25/0", "dump", "a.sub"}},
      {"frame rate not a number", {"dump", "a.sub", "--frame-rate", "fast"}},
      {"speed belongs to play", {"dump", "--speed", "2", "a.sub"}},
      {"reverse belongs to dump", {"play", "--reverse", "a.sub"}},
      {"unknown option", {"dump", "--colour", "a.sub"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Parsed parsed = parse(c.arguments);
    EXPECT_FALSE(parsed.commandLine.options);
    EXPECT_EQ(parsed.commandLine.exitStatus, kExitUsage);
    EXPECT_EQ(parsed.out, "");
    EXPECT_EQ(parsed.err.rfind("subhost: ", 0), 0u) << parsed.err;
    // find('\n') + 1 skips the first line, so what remains must be the hint line alone.
    EXPECT_EQ(parsed.err.substr(parsed.err.find('\n') + 1), "Run 'subhost --help' for the commands and options.\n");
  }
}

TEST(CommandLine, UsageErrorsSayWhatIsWrongInWords) {
  struct Case {
    std::vector<std::string> arguments;
    const char* message;  // the first line, after "subhost: "
  };
  // In the second case --codepage takes the word "dump" as its value, so "dmup" is read as the
  // command and reported.
  const Case cases[] = {
      {{"dmup", "a.sub"}, "unknown command 'dmup'; the commands are probe, dump and play"},
      {{"--codepage", "dump", "dmup", "a.sub"}, "unknown command 'dmup'; the commands are probe, dump and play"},
      {{"--log"}, "a command is needed: probe, dump and play"},
      {{"play", "--speed", "0", "a.sub"}, "--speed must be a number greater than 0, not '0'"},
      {{"play", "--speed", "-2", "a.sub"}, "--speed must be a number greater than 0, not '-2'"},
      {{"play", "--speed", "fast", "a.sub"}, "--speed must be a number greater than 0, not 'fast'"},
      {{"play", "--speed", "inf", "a.sub"}, "--speed must be a number greater than 0, not 'inf'"},
      {{"dump", "--from", "00:00:5x", "a.sub"},
       "--from must be a time from 0 to 4294967295 ms: milliseconds (7000), seconds (75.5 or 75s) or "
       "[HH:]MM:SS[.mmm] (00:01:15.500), not '00:00:5x'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const Parsed parsed = parse(c.arguments);
    EXPECT_EQ(parsed.commandLine.exitStatus, kExitUsage);
    EXPECT_EQ(parsed.err,
              std::string("subhost: ") + c.message + "\nRun 'subhost --help' for the commands and options.\n");
  }
}

TEST(CommandLine, VersionAndColourChoices) {
  // --version prints "subhost " and the build's SUB_VERSION on standard output and ends with
  // success and no options.
  const Parsed version = parse({"--version"});
  EXPECT_FALSE(version.commandLine.options);
  EXPECT_EQ(version.commandLine.exitStatus, kExitSuccess);
  EXPECT_EQ(version.out, std::string("subhost ") + SUB_VERSION + "\n");
  EXPECT_EQ(version.err, "");

  // --color accepts auto, always and never, spaced or with '=', anywhere on the line; without it
  // the mode is automatic, and any other word is a usage error.
  const std::pair<std::vector<std::string>, ColorMode> colours[] = {
      {{"play", "a.sub"}, ColorMode::automatic},
      {{"play", "--color", "auto", "a.sub"}, ColorMode::automatic},
      {{"--color=always", "play", "a.sub"}, ColorMode::always},
      {{"play", "a.sub", "--color", "never"}, ColorMode::never},
  };
  for (const auto& [arguments, mode] : colours) {
    const Parsed parsed = parse(arguments);
    ASSERT_TRUE(parsed.commandLine.options) << parsed.err;
    EXPECT_EQ(parsed.commandLine.options->color, mode);
  }
  EXPECT_EQ(parse({"play", "--color", "sometimes", "a.sub"}).commandLine.exitStatus, kExitUsage);
}

TEST(MediaTime, MillisecondsSecondsAndClockTimes) {
  struct Case {
    const char* text;
    std::optional<std::uint32_t> milliseconds;
  };
  // Plain digits are milliseconds with an optional ms suffix; a fraction or an s suffix means
  // seconds, with digits past the third decimal cut, not rounded (1.23456 gives 1234); clock forms
  // are [H:]M[M]:SS[.fraction] with minutes and seconds below 60 and at most two digits.
  const Case cases[] = {
      {"0", 0u},
      {"7000", 7000u},
      {"7000ms", 7000u},
      {"4294967295", 4294967295u},
      {"75.5", 75500u},
      {"75s", 75000u},
      {"75.5s", 75500u},
      {"0.001", 1u},
      {"1.23456", 1234u},
      {"00:01:15.500", 75500u},
      {"01:15.5", 75500u},
      {"1:15", 75000u},
      {"1:02:03", 3723000u},
      {"100:00:00", 360000000u},
      {"1193:02:47.295", 4294967295u},
      {"1193:02:47.296", std::nullopt},
      {"4294967296", std::nullopt},
      {"4294967.296", std::nullopt},
      {"", std::nullopt},
      {"-1", std::nullopt},
      {"1e3", std::nullopt},
      {".5", std::nullopt},
      {"5.", std::nullopt},
      {"00:60:00", std::nullopt},
      {"00:00:60", std::nullopt},
      {"00:001:00", std::nullopt},
      {"00:00:5x", std::nullopt},
      {":15", std::nullopt},
      {"1::15", std::nullopt},
      {"s", std::nullopt},
      {"ms", std::nullopt},
      {" 75", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parseMediaTime(c.text), c.milliseconds);
  }
  // --from takes each form.
  for (const char* text : {"75500", "75.5", "00:01:15.500"}) {
    // Three spellings of 75.5 seconds must all reach --from as 75500.
    const Parsed parsed = parse({"dump", "--from", text, "a.sub"});
    ASSERT_TRUE(parsed.commandLine.options) << parsed.err;
    EXPECT_EQ(parsed.commandLine.options->from, 75500u);
  }
}

TEST(CommandLine, HelpGoesToStandardOutputAndSucceeds) {
  // --help, alone or after a command, prints usage to standard output, nothing to error, and ends
  // with success and no options.
  const Parsed program = parse({"--help"});
  EXPECT_FALSE(program.commandLine.options);
  EXPECT_EQ(program.commandLine.exitStatus, kExitSuccess);
  EXPECT_NE(program.out.find("Usage: subhost [OPTIONS] SUBCOMMAND"), std::string::npos) << program.out;
  EXPECT_EQ(program.err, "");

  // Each command's help lists its own options and the common ones.
  for (const char* command : {"probe", "dump", "play"}) {
    SCOPED_TRACE(command);
    const Parsed help = parse({command, "--help"});
    EXPECT_EQ(help.commandLine.exitStatus, kExitSuccess);
    EXPECT_NE(help.out.find(std::string("Usage: subhost ") + command + " [OPTIONS]"), std::string::npos) << help.out;
    for (const char* option : {"--codepage NAME", "--override-embedded", "--frame-rate N/D", "--lang CODE[-REGION]",
                               "--plugin PATH", "--log", "--no-utf8", "--color WHEN"}) {
      EXPECT_NE(help.out.find(option), std::string::npos) << option;
    }
  }
  // The help states the one rule of --from.
  EXPECT_NE(parse({"dump", "--help"})
                .out.find("Read the entries on screen at this time and those after it (before it, with --reverse)"),
            std::string::npos);
}

TEST(FrameRate, ReadsPositiveFractionsAndWholeNumbersOnly) {
  struct Case {
    const char* text;
    std::int32_t numerator;  // 0: refused
    std::int32_t denominator;
  };
  // Numerator and denominator must be positive whole numbers up to 2147483647; the denominator is
  // optional and defaults to 1, while 2147483648 is out of range and refused.
  const Case cases[] = {
      {"24000/1001", 24000, 1001},
      {"25", 25, 1},
      {"2147483647/1", 2147483647, 1},  //
      {"", 0, 0},
      {"25/", 0, 0},
      {"/1", 0, 0},
      {"0/1", 0, 0},
      {"-25/1", 0, 0},
      {"25/0", 0, 0},
      {"25/1/1", 0, 0},
      {"2147483648/1", 0, 0},
      {" 25/1", 0, 0},
      {"25.5", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto rate = parseFrameRate(c.text);
    // A numerator of 0 in the table marks a refused text, which is why "0/1" is listed with zeros.
    if (c.numerator == 0) {
      EXPECT_FALSE(rate);
      continue;
    }
    ASSERT_TRUE(rate);
    EXPECT_EQ(rate->numerator, c.numerator);
    EXPECT_EQ(rate->denominator, c.denominator);
  }
}

}  // namespace
}  // namespace Kelvo::subhost
