#include "subhost.h"

#include <cstdint>
#include <exception>
#include <fstream>
#include <iterator>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <system_error>

#include "exit_status.h"
#include "file_url.h"
#include "options.h"
#include "output_formats.h"
#include "platform/host_process.h"
#include "play_screen.h"
#include "plugin_session.h"
#include "progress.h"
#include "standard_output.h"
#include "stream_reading.h"
#include "text_start.h"
#include <subcontainer/kelvo_logging.h>
#include <subcontainer/plugin/status.h>
#include <subcontainer/plugin/wire_values.h>

namespace Kelvo::subhost {

namespace {

using ConfigureFn = decltype(&KelvoLog_configure);

// `fileName` beside the program, or where an installation puts libraries
// relative to its programs; the first candidate when neither exists.
std::filesystem::path companionFile(const Console& console, const char* fileName) {
  const std::filesystem::path candidates[] = {console.programDirectory / fileName,
                                              console.programDirectory / SUB_PROGRAM_TO_LIBRARIES / fileName};
  for (const auto& candidate : candidates) {
    std::error_code ignored;
    if (std::filesystem::is_regular_file(candidate, ignored)) return candidate;
  }
  return candidates[0];
}

// Switches the logging library on, to standard error. It stays loaded (see
// keepLoaded); the plug-in binds the same library by its name.
void enableLogging(const Console& console) {
  const std::string path = utf8Path(companionFile(console, SUB_LOGGING_FILE));
  platform::DynamicLibrary library = platform::DynamicLibrary::load(path.c_str());
  const auto configure = library.loaded() ? reinterpret_cast<ConfigureFn>(library.find("KelvoLog_configure")) : nullptr;
  if (configure == nullptr) {
    console.err << "subhost: cannot load the logging library " << path << "; --log has no effect\n";
    return;
  }
  configure("stderr");
  keepLoaded(std::move(library));
}

HostSettings settingsFrom(const Options& options, const Console& console) {
  HostSettings settings;
  settings.codepage = options.codepage;
  settings.overrideEmbedded = options.overrideEmbedded;
  settings.frameRate = options.frameRate;
  settings.preferredLanguage = options.language.value_or(languageFromLocaleName(console.localeName));
  settings.utf8Supported = options.utf8Supported;
  return settings;
}

// The local file that `file` names: a path, against the current directory,
// or a file URL that names a local file; nullopt for a URL that names none.
std::optional<std::filesystem::path> localFile(const std::string& file, const Console& console) {
  if (isFileUrl(file)) return localPathOfFileUrl(file);
  return console.currentDirectory / pathFromUtf8(file);
}

// What the host finds out for itself about a local file the plug-in did not
// take: that it is missing, not a regular file, unreadable or empty. Empty
// when none of these holds.
std::string fileProblem(const std::filesystem::path& path) {
  std::error_code error;
  const auto status = std::filesystem::status(path, error);
  switch (status.type()) {
    case std::filesystem::file_type::not_found:
      return "no such file";
    case std::filesystem::file_type::directory:
      return "is a directory";
    case std::filesystem::file_type::regular:
      break;
    default:
      // A FIFO, a device, a socket; or a status the system would not give.
      return error ? "cannot be read: " + error.message() : "not a regular file";
  }
  const std::string problem = platform::readAccessProblem(utf8Path(path));
  if (!problem.empty()) return "cannot be read: " + problem;
  if (std::filesystem::file_size(path, error) == 0 && !error) return "the file is empty";
  return std::string();
}

// The messages below name the plug-in's rules on sources in words.
static_assert(hasOpenableExtension("a.sub") && hasOpenableExtension("a.txt") && !hasOpenableExtension("a.SUB"));
constexpr const char* kUnopenableName = "the plug-in opens only names that end in \".sub\" or \".txt\" (lower case)";
static_assert(kProbeWindowBytes == 1024);
constexpr const char* kNoTimeLine = "no SUB time line in its first kilobyte";
static_assert(kLargestSourceBytes == 2u * 1024 * 1024 * 1024 - 1);
constexpr const char* kTooLarge = "too large: the plug-in reads files under 2 GiB";
// For a URL that names no local file, which the host cannot look into.
constexpr const char* kRefused = "the plug-in refused the source";

// What the host runs a command with, for a second look at a refused source.
struct Run {
  const Options& options;
  const Console& console;
  std::string modulePath;
  Progress* progress = nullptr;  // erased before a message on standard error
};

// Whether the source opens on a fresh plug-in object that honours a
// signature and decodes with `codepage` (none when nullopt).
bool opensWith(const Run& run, const std::string& url, std::optional<std::string> codepage) {
  HostSettings settings = settingsFrom(run.options, run.console);
  settings.codepage = std::move(codepage);
  settings.overrideEmbedded = false;
  std::string ignored;
  const std::unique_ptr<PluginSession> session = PluginSession::start(run.modulePath, std::move(settings), ignored);
  return session && session->open(url);
}

// Why the plug-in refused the text of the local file at `path`, which it
// could read: from how the text begins, read as the plug-in reads
// it as far as the host can without decoding, and from `probed`, whether the
// plug-in's probe saw a SUB time line in it.
std::string textProblem(const Run& run, const std::filesystem::path& path, bool probed) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const TextStart start = examineTextStart(bytes, !run.options.overrideEmbedded, run.options.codepage.has_value());
  if (start.onlySignature) return "it holds nothing but a byte-order mark";
  if (start.zeroFirst) return "it begins with a zero byte, as binary data does";
  // No SUB file at all. A text that begins with no UTF-8 character is one too:
  // in the code pages it may be in, it begins with no header or time line.
  if (!probed) return kNoTimeLine;
  if (!start.readable) return "its first line after any header lines is not a time line";
  if (!start.hasFirstLine) return kRefused;
  const std::string quoted = start.firstLine ? ": '" + *start.firstLine + "'" : std::string();
  if (start.afterHeader) return "the first line after its header is not a time line" + quoted;
  return "its first line is neither a header line nor a time line" + quoted;
}

// Why the plug-in refused to open `file` (named to it as `url`), from what
// the host can find out: the file itself, its name, the code page asked
// for, and how its text begins.
std::string refusal(const Run& run, const std::string& file, const std::string& url, bool probed) {
  // The host cannot look into a source it knows by URL alone.
  const std::optional<std::filesystem::path> path = localFile(file, run.console);
  if (!path) return kRefused;
  const std::string problem = fileProblem(*path);
  if (!problem.empty()) return problem;
  if (!hasOpenableExtension(url)) return kUnopenableName;
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(*path, error);
  if (!error && size > kLargestSourceBytes) return kTooLarge;
  const std::optional<std::string>& codepage = run.options.codepage;
  if (run.options.overrideEmbedded && opensWith(run, url, codepage)) {
    const std::string how = codepage ? "as " + *codepage + " in place of its byte-order mark"
                                     : "without its byte-order mark, and no --codepage names its encoding";
    return "cannot be decoded " + how + "; without --override-embedded it opens";
  }
  if (codepage && opensWith(run, url, std::nullopt)) {
    return "cannot be decoded as " + *codepage +
           " (an unknown code page, or text it cannot hold); without --codepage it opens";
  }
  return textProblem(run, *path, probed);
}

std::string describeFormat(const StreamFormat& format) {
  std::string code;
  for (const char c : format.code) {
    if (c == '\0') break;
    code += c;
  }
  return code + " (record size " + std::to_string(format.recordSize) + ", unit size " +
         std::to_string(format.unitSize) + ", flags " + std::to_string(format.flags) + ")";
}

// What the probe says of a SUB source whose formats the host lacks.
std::string lackedFormats(const FormatRecords& missing) {
  std::string text = "SUB subtitles in a format the host lacks: ";
  for (std::size_t i = 0; i < missing.records.size(); ++i) {
    text += (i == 0 ? "" : ", ") + describeFormat(missing.records[i]);
  }
  return text;
}

int runProbe(const Options& options, PluginSession& session, const Console& console) {
  int status = kExitSuccess;
  for (const std::string& file : options.files) {
    FormatRecords missing;
    const std::string url = toFileUrl(file, console.currentDirectory);
    const bool taken = session.probe(url, missing);
    if (taken) {
      console.out << file << ": SUB subtitles";
      if (!hasOpenableExtension(url)) console.out << ", but " << kUnopenableName;
      console.out << "\n";
      continue;
    }
    status = kExitRefused;
    if (missing.records.empty()) {
      // The host cannot look into a source it knows by URL alone.
      const std::optional<std::filesystem::path> path = localFile(file, console);
      const std::string problem = path ? fileProblem(*path) : std::string();
      const std::string seen = path ? "not recognised: " + std::string(kNoTimeLine) : std::string("not recognised");
      console.out << file << ": " << (problem.empty() ? seen : problem) << "\n";
      continue;
    }
    console.out << file << ": " << lackedFormats(missing) << "\n";
  }
  return status;
}

// Probes, opens and activates `file`, named to the plug-in as `url`, as a
// host does: a source whose format the host lacks is not opened. Gives the
// probe's answer in `probed`; on failure reports why and returns false.
bool openAndActivate(PluginSession& session, const Run& run, const std::string& file, const std::string& url,
                     bool& probed) {
  const Console& console = run.console;
  FormatRecords missing;
  probed = session.probe(url, missing);
  if (!missing.records.empty() || !session.open(url)) {
    if (run.progress != nullptr) run.progress->clear();
    console.err << "subhost: " << file << ": "
                << (missing.records.empty() ? refusal(run, file, url, probed) : lackedFormats(missing)) << "\n";
    return false;
  }
  if (!session.activate()) {
    console.err << "subhost: " << file << ": the plug-in could not activate the source's presentation\n";
    return false;
  }
  return true;
}

// Reports how a read ended; false when it failed.
bool reportEnd(const ReadOutcome& outcome, std::uint64_t streamId, const Console& console) {
  if (outcome.end == ReadEnd::finished) return true;
  console.err << "subhost: stream " << streamId << ": "
              << (outcome.end == ReadEnd::failed ? outcome.problem : unreachableNotice(outcome.unreachableStarts))
              << "\n";
  return outcome.end != ReadEnd::failed;
}

int runDump(const Run& run, PluginSession& session) {
  const Options& options = run.options;
  const Console& console = run.console;
  const std::string& file = options.files.front();
  const std::string source = toFileUrl(file, console.currentDirectory);
  // Progress shows while the dump goes to a file or a pipe.
  Progress progress(console.err, console.errIsTerminal && !console.outIsTerminal && !console.dumbTerminal);
  Run reading = run;
  reading.progress = &progress;
  std::optional<std::uintmax_t> bytes;
  if (const std::optional<std::filesystem::path> path = localFile(file, console)) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(*path, error);
    if (!error) bytes = size;
  }
  progress.opening(file, bytes);
  bool probe = false;
  if (!openAndActivate(session, reading, file, source, probe)) return kExitRefused;

  ReadPlan plan;
  plan.reverse = options.reverse;
  plan.from = options.from;
  // The clock starts where the reading does: the seek time, else the start or the end.
  const std::int64_t start = options.reverse ? options.from.value_or(0xFFFFFFFFu) : options.from.value_or(0);
  DumpWriter writer(options.format, console.out);
  bool hasSelected = false;
  for (StreamInterface* stream : session.streams())
    hasSelected = hasSelected || stream->streamId == session.selectedStream();
  writer.begin(source, probe, hasSelected);
  for (StreamInterface* stream : session.streams()) {
    StreamRecord record;
    record.id = stream->streamId;
    const StreamInfo info = PluginSession::describe(*stream);
    // The plug-in names a stream by the end of its URL, percent-encoded.
    record.name = percentDecode(info.name);
    record.language = info.language;
    record.region = info.region;
    record.selected = stream->streamId == session.selectedStream();
    writer.beginStream(record);
    SteppingClock clock(start);
    const ReadOutcome outcome = readWholeStream(*stream, clock, plan, [&writer, &progress](const ChunkRecord& chunk) {
      writer.addChunk(chunk);
      progress.chunk(chunk.timestamp);
    });
    progress.clear();
    if (!reportEnd(outcome, record.id, console)) {
      writer.flush();  // what was read before stays printed
      return kExitRefused;
    }
    writer.endStream();
  }
  progress.clear();
  writer.finish();
  return kExitSuccess;
}

int runPlay(const Run& run, PluginSession& session) {
  const Options& options = run.options;
  const Console& console = run.console;
  const std::string& file = options.files.front();
  bool probed = false;
  if (!openAndActivate(session, run, file, toFileUrl(file, console.currentDirectory), probed)) return kExitRefused;
  StreamInterface* chosen = nullptr;
  for (StreamInterface* stream : session.streams()) {
    if (chosen == nullptr || stream->streamId == session.selectedStream()) chosen = stream;
  }
  if (chosen == nullptr) return kExitSuccess;
  ReadPlan plan;
  plan.from = options.from;
  plan.waitForTimestamps = true;
  // A terminal that moves its cursor shows each subtitle while it lasts and
  // the clock below; other outputs get each subtitle once, as it comes.
  const bool interactive = console.outIsTerminal && !console.dumbTerminal;
  const bool colour = options.color == ColorMode::always ||
                      (options.color == ColorMode::automatic && interactive && !console.noColorAsked);
  // Without colours a terminal still shows bold, italic and underline.
  const PlayStyle style = colour ? PlayStyle::colours : interactive ? PlayStyle::attributes : PlayStyle::plain;
  ReadOutcome outcome;
  if (interactive) {
    PlayScreen screen(console.out, style, platform::standardOutputColumns);
    PlayClock clock(options.from.value_or(0), options.speed, screen);
    outcome = readWholeStream(*chosen, clock, plan,
                              [&screen, &clock](ChunkRecord chunk) { screen.show(chunk, clock.getMediaTime()); });
    if (outcome.end != ReadEnd::failed) clock.advanceTo(screen.lastEnd());
    screen.finish();
  } else {
    WallClock clock(options.from.value_or(0), options.speed);
    outcome = readWholeStream(*chosen, clock, plan, [&console, style](ChunkRecord chunk) {
      console.out << formatPlayedChunk(chunk, style) << std::flush;
    });
  }
  return reportEnd(outcome, chosen->streamId, console) ? kExitSuccess : kExitRefused;
}

int runCommand(const Options& options, const Console& console) {
  if (options.log) enableLogging(console);
  const std::string modulePath = options.pluginPath.value_or(utf8Path(companionFile(console, SUB_MODULE_FILE)));
  std::string problem;
  const std::unique_ptr<PluginSession> session =
      PluginSession::start(modulePath, settingsFrom(options, console), problem);
  if (!session) {
    console.err << "subhost: " << problem << "\n";
    return kExitRefused;
  }
  switch (options.command) {
    case Command::probe:
      return runProbe(options, *session, console);
    case Command::dump:
      return runDump(Run{options, console, modulePath}, *session);
    case Command::play:
      return runPlay(Run{options, console, modulePath}, *session);
  }
  return kExitUsage;
}

}  // namespace

int runSubhost(int argc, const char* const* argv, const Console& console) {
  try {
    const CommandLine commandLine = parseCommandLine(argc, argv, console.out, console.err);
    const int status = commandLine.options ? runCommand(*commandLine.options, console) : commandLine.exitStatus;
    console.out.flush();
    return status;
  } catch (const OutputFailure& failure) {
    // A reader that stopped reading (`subhost dump ... | head`) wants no more.
    if (!failure.readerGone) console.err << "subhost: cannot write the output: " << failure.reason << "\n";
    return kExitRefused;
  } catch (const std::bad_alloc&) {
    console.err << "subhost: out of memory\n";
    return kExitRefused;
  } catch (const std::exception& error) {
    console.err << "subhost: " << error.what() << "\n";
    return kExitRefused;
  }
}

}  // namespace Kelvo::subhost
