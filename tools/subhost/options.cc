/*
 * Parses the command line with CLI11: exactly one command among probe, dump and play, with the
 * common options accepted before or after it, then turns the strings CLI11 collected into the
 * typed Options. --from goes through parseMediaTime, which takes milliseconds, seconds with a
 * fraction, or clock notation, bounded to 32 bits of milliseconds. --frame-rate goes through
 * parseFrameRate, both as a CLI11 check and again once parsing is done. Help, version and every
 * parse or value error end in a CommandLine with no options and an exit status, and usage errors
 * point to --help.
 */
#include "options.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <ostream>
#include <string>

#include "exit_status.h"

namespace Kelvo::subhost {

namespace {

constexpr const char* kCommands = "probe, dump and play";
// The largest std::uint32_t, the type parseMediaTime returns; the --from error message quotes it
// in milliseconds.
constexpr std::uint64_t kLatestTime = 0xFFFFFFFFu;

// Digits only, at least one, whose value stays within `limit`: true, and
// the value in `value`. (Plain values here, not std::optional: GCC 12 warns
// of an uninitialised optional in the optimised builds.)
bool parseDigits(std::string_view text, std::uint64_t limit, std::uint64_t& value) {
  value = 0;
  if (text.empty()) return false;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    // The check runs after each digit, so a long digit string stops as soon as it passes limit
    // instead of accumulating further.
    if (value > limit) return false;
  }
  return true;
}

// "S" or "S.fraction" in milliseconds: the fraction's first three digits count.
bool parseSeconds(std::string_view text, std::uint64_t& milliseconds) {
  milliseconds = 0;
  const std::size_t dot = text.find('.');
  std::uint64_t whole = 0;
  // The limit allows 4294968 whole seconds, so milliseconds can exceed kLatestTime by up to 705;
  // parseMediaTime's final range check rejects that, while "4294967.295" still gives 4294967295.
  if (!parseDigits(text.substr(0, dot), kLatestTime / 1000 + 1, whole)) return false;
  milliseconds = whole * 1000;
  if (dot == std::string_view::npos) return true;
  const std::string_view fraction = text.substr(dot + 1);
  std::uint64_t ignored = 0;
  // Every fraction digit must be a digit, and the fraction must not be empty, so "75." and "75.5x"
  // fail; the parsed value itself is not used.
  if (!parseDigits(fraction, ~std::uint64_t{0} / 10, ignored)) return false;
  std::uint64_t scale = 100;
  // scale goes 100, 10, 1: "75.5" gives 75000 + 500 = 75500, and "1.2345" gives 1234, the digits
  // after the third dropped, not rounded.
  for (std::size_t i = 0; i < fraction.size() && i < 3; ++i, scale /= 10) {
    milliseconds += static_cast<std::uint64_t>(fraction[i] - '0') * scale;
  }
  return true;
}

// The first argument that is neither an option nor an option's value: the
// command the user meant, or empty.
std::string firstWord(int argc, const char* const* argv) {
  static constexpr std::string_view kTakingValues[] = {"--codepage", "--frame-rate", "--lang", "--plugin", "--color"};
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument.empty() || argument[0] != '-') return std::string(argument);
    for (const std::string_view option : kTakingValues) {
      // An option that takes a value skips the argument after it, so "--lang de dump" finds "dump"
      // and not "de"; the "--lang=de" form is a single argument and needs no skip.
      if (argument == option) ++i;
    }
  }
  return std::string();
}

std::optional<std::int32_t> parsePositive(std::string_view text) {
  std::int32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars takes no sign or leading space; the end check rejects trailing text such as "24x",
  // and a value beyond std::int32_t is an error.
  if (error != std::errc() || end != text.data() + text.size() || value <= 0) return std::nullopt;
  return value;
}

// The options that every command takes, on the program or after the command.
void addCommonOptions(CLI::App& app, Options& options, std::string& frameRate, std::string& color) {
  // The same variables are bound on the program and on each command, so an option lands in the
  // same place wherever it is given.
  app.add_option("--codepage", options.codepage,
                 "Code page of files without a byte-order mark (any name ICU knows, such as windows-1251)")
      ->type_name("NAME");
  app.add_flag("--override-embedded", options.overrideEmbedded,
               "Decode with --codepage even when the file starts with a byte-order mark");
  app.add_option("--frame-rate", frameRate, "Frames per second for [DELAY] lines, as N/D or N (default 24000/1001)")
      ->type_name("N/D")
      ->check([](const std::string& text) {
        return parseFrameRate(text) ? std::string() : std::string("expected N/D or N with positive integers");
      });
  app.add_option("--lang", options.language, "Preferred subtitle language (default: the locale's)")
      ->type_name("CODE[-REGION]");
  app.add_option("--plugin", options.pluginPath, "The plug-in module to load (default: the one beside subhost)")
      ->type_name("PATH");
  app.add_flag("--log", options.log, "Switch the logging library on, writing to standard error");
  // A callback flag: giving --no-utf8 sets utf8Supported to false; leaving it out keeps the
  // Options default.
  app.add_flag(
      "--no-utf8", [&options](std::int64_t) { options.utf8Supported = false; },
      "Act as a host that cannot take UTF-8 text");
  app.add_option(
         "--color", color,
         "Terminal colours for play: auto (on a terminal, unless NO_COLOR is set or TERM=dumb), always or never")
      ->check(CLI::IsMember({"auto", "always", "never"}))
      ->type_name("WHEN");
}

}  // namespace

std::optional<FrameRate> parseFrameRate(std::string_view text) {
  const std::size_t slash = text.find('/');
  const auto numerator = parsePositive(text.substr(0, slash));
  // Without a slash the denominator is 1: "25" gives 25/1, "30000/1001" gives 30000/1001, and
  // "24/" fails on its empty denominator.
  const auto denominator =
      slash == std::string_view::npos ? std::optional<std::int32_t>(1) : parsePositive(text.substr(slash + 1));
  if (!numerator || !denominator) return std::nullopt;
  return FrameRate{*numerator, *denominator};
}

std::optional<std::uint32_t> parseMediaTime(std::string_view text) {
  std::uint64_t milliseconds = 0;
  bool read = false;
  // "ms" is tested before "s" because "7000ms" also ends in "s"; each branch leaves at least one
  // character before the suffix.
  if (text.size() > 2 && text.substr(text.size() - 2) == "ms") {
    read = parseDigits(text.substr(0, text.size() - 2), kLatestTime, milliseconds);
  } else if (text.size() > 1 && text.back() == 's') {
    read = parseSeconds(text.substr(0, text.size() - 1), milliseconds);
  } else if (text.find(':') != std::string_view::npos) {
    // [HH:]MM:SS[.fraction]: split off the seconds, then minutes and hours.
    const std::size_t lastColon = text.rfind(':');
    const std::string_view seconds = text.substr(lastColon + 1);
    const std::string_view front = text.substr(0, lastColon);
    const std::size_t colon = front.rfind(':');
    const std::string_view minutes = colon == std::string_view::npos ? front : front.substr(colon + 1);
    // Counts the digits before any ".", which must be one or two: "1:5" passes, "1:075" does not.
    const std::size_t secondDigits = std::min(seconds.find('.'), seconds.size());
    std::uint64_t secondValue = 0;
    std::uint64_t minuteValue = 0;
    std::uint64_t hourValue = 0;
    // Seconds must stay below 60000 ms and minutes at 59 or less; hours are limited to kLatestTime
    // / 3600000, which is 1193.
    read = secondDigits >= 1 && secondDigits <= 2 && parseSeconds(seconds, secondValue) && secondValue < 60000 &&
           minutes.size() >= 1 && minutes.size() <= 2 && parseDigits(minutes, 59, minuteValue) &&
           (colon == std::string_view::npos || parseDigits(front.substr(0, colon), kLatestTime / 3600000, hourValue));
    // For example, "00:01:15.500" gives (0 * 60 + 1) * 60000 + 15500 = 75500. "1193:02:47.295"
    // gives exactly 4294967295, and one millisecond more passes the field limits but fails the
    // final range check.
    milliseconds = (hourValue * 60 + minuteValue) * 60000 + secondValue;
  } else if (text.find('.') != std::string_view::npos) {
    // With no suffix and no colon, a dot makes the text seconds ("75.5" gives 75500); otherwise,
    // as below, it is milliseconds ("7000").
    read = parseSeconds(text, milliseconds);
  } else {
    read = parseDigits(text, kLatestTime, milliseconds);
  }
  if (!read || milliseconds > kLatestTime) return std::nullopt;
  return static_cast<std::uint32_t>(milliseconds);
}

CommandLine parseCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  Options options;
  std::string frameRate;
  std::string format = "text";
  std::string from;
  std::string speed;
  std::string color = "auto";
  std::string file;

  CLI::App app("Plays SUB subtitle files through the subcontainer plug-in module.", "subhost");
  // CLI11 requires exactly one command here, so a missing or unknown command is a ParseError.
  app.require_subcommand(1);
  // The same command line on every platform: "/x" is a path, never an option.
  app.allow_windows_style_options(false);
  addCommonOptions(app, options, frameRate, color);
  app.set_version_flag("--version", std::string("subhost ") + SUB_VERSION);

  CLI::App* probe = app.add_subcommand("probe", "Tell whether each file is a SUB file the host can take");
  probe->add_option("FILE", options.files, "Paths or file URLs")->required()->type_name("");

  CLI::App* dump = app.add_subcommand("dump", "Open a file, activate it and print every chunk of its streams");
  dump->add_option("--format", format, "Output format (default text)")
      ->check(CLI::IsMember({"text", "json", "srt", "vtt"}));
  CLI::Option* dumpFrom =
      dump->add_option("--from", from,
                       "Read the entries on screen at this time and those after it (before it, with --reverse): "
                       "MS, SECONDS.FRACTION or [HH:]MM:SS[.mmm]")
          ->type_name("TIME");
  dump->add_flag("--reverse", options.reverse, "Read backwards, from the end or from --from");
  dump->add_option("FILE", file, "Path or file URL")->required()->type_name("");

  CLI::App* play = app.add_subcommand("play", "Show the subtitles in real time");
  CLI::Option* playSpeed =
      play->add_option("--speed", speed, "Media time per wall-clock time (default 1)")->type_name("FACTOR");
  CLI::Option* playFrom =
      play->add_option("--from", from,
                       "Start at this time, with the entries on screen then: MS, SECONDS.FRACTION or "
                       "[HH:]MM:SS[.mmm]")
          ->type_name("TIME");
  play->add_option("FILE", file, "Path or file URL")->required()->type_name("");

  // Each command takes the common options after it too, and its help lists them.
  for (CLI::App* command : {probe, dump, play}) addCommonOptions(*command, options, frameRate, color);

  const auto usageError = [&err](const std::string& message) {
    err << "subhost: " << message << "\nRun 'subhost --help' for the commands and options.\n";
    return CommandLine{std::nullopt, kExitUsage};
  };
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& help) {
    return CommandLine{std::nullopt, app.exit(help, out, err) == 0 ? kExitSuccess : kExitUsage};
  } catch (const CLI::CallForAllHelp& help) {
    return CommandLine{std::nullopt, app.exit(help, out, err) == 0 ? kExitSuccess : kExitUsage};
  } catch (const CLI::CallForVersion& version) {
    out << version.what() << "\n";
    return CommandLine{std::nullopt, kExitSuccess};
  } catch (const CLI::ParseError& error) {
    // When no command was parsed, CLI11's own message is replaced by one naming the first word
    // that is not an option, or asking for a command when there is none.
    if (!probe->parsed() && !dump->parsed() && !play->parsed()) {
      const std::string word = firstWord(argc, argv);
      if (word.empty()) return usageError(std::string("a command is needed: ") + kCommands);
      return usageError("unknown command '" + word + "'; the commands are " + kCommands);
    }
    return usageError(error.what());
  }

  if (probe->parsed()) options.command = Command::probe;
  if (dump->parsed()) options.command = Command::dump;
  if (play->parsed()) options.command = Command::play;
  // dump and play read a single FILE, which is stored as a one-element list so later code reads
  // options.files for every command.
  if (options.command != Command::probe) options.files = {file};
  // Both commands' --from write into `from`; count() stays 0 unless the option was given, so
  // options.from stays unset when it was not.
  if (dumpFrom->count() > 0 || playFrom->count() > 0) {
    options.from = parseMediaTime(from);
    if (!options.from) {
      return usageError(
          "--from must be a time from 0 to 4294967295 ms: milliseconds (7000), seconds (75.5 or 75s) "
          "or [HH:]MM:SS[.mmm] (00:01:15.500), not '" +
          from + "'");
    }
  }
  if (playSpeed->count() > 0) {
    double value = 0;
    // The double must fill the whole text, be finite and be above 0, so "0", "-1", "inf" and
    // "1.5x" are all refused.
    const auto [end, error] = std::from_chars(speed.data(), speed.data() + speed.size(), value);
    if (error != std::errc() || end != speed.data() + speed.size() || !std::isfinite(value) || value <= 0) {
      return usageError("--speed must be a number greater than 0, not '" + speed + "'");
    }
    options.speed = value;
  }
  // "auto" sets nothing and leaves options.color as Options gives it.
  if (color == "always") options.color = ColorMode::always;
  if (color == "never") options.color = ColorMode::never;
  // The text has already passed the CLI11 check, so parsing it again here gives a value; an empty
  // string means the option was not given.
  if (!frameRate.empty()) options.frameRate = parseFrameRate(frameRate);
  if (format == "json") options.format = DumpFormat::json;
  if (format == "srt") options.format = DumpFormat::srt;
  if (format == "vtt") options.format = DumpFormat::vtt;
  return CommandLine{std::move(options), kExitSuccess};
}

}  // namespace Kelvo::subhost
