// The bytes are a host's session with the plug-in, played through the loaded
// module as a host plays it, and checked answer by answer against a model of
// the host's contract. The first byte picks the code-page settings, the
// second the frame rate, the third the preferred language and whether the
// host takes UTF-8, the next two (big-endian) the length of the script that
// follows; the rest is a SUB file. The script (host_script.h) chooses calls
// into the container and its streams, owner callbacks and clock questions
// that call back in, deleting streams, releasing and making plug-in objects,
// and allocations that fail. Before the session a plug-in object of its own
// probes, opens and reads each file plainly, which tells the model each
// file's entries and the callbacks its probe and open make; the session then
// stops at the first line the host sees that the model did not predict.
//
// The module is loaded once, before fuzzing starts, so that libFuzzer counts
// its coverage (the fuzzing build instruments it); SUB_FUZZ_MODULE names
// another module to load instead. With SUB_FUZZ_SHOW set, every step's lines
// go to standard error as they are checked.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "file_names.h"
#include "fuzz_support.h"
#include "host_answer.h"
#include "host_lines.h"
#include "host_model.h"
#include "host_player.h"
#include "host_script.h"
#include "platform/dynamic_library.h"
#include <subcontainer/container/container_interface.h>
#include <subcontainer/container/stream_interface.h>
#include <subcontainer/framework/media_buffer.h>
#include <subcontainer/plugin/plugin.h>

namespace {

using namespace Kelvo;
using namespace Kelvo::fuzzing::host;
using Kelvo::fuzzing::ByteReader;

// A file with a style header, overlapping entries, an end before its start
// and a line break: the second source a script may open.
constexpr std::string_view kFixedFileText =
    "[FONT]Arial\n[STYLE]bd\n"
    "00:00:01.00,00:00:02.00\nfirst\n"
    "00:00:01.50,00:00:03.00\nsecond[br]line\n"
    "00:00:05.00,00:00:04.00\nends before it starts\n"
    "00:00:10.00,00:00:12.50\nlast\n";

constexpr const char* kFileNames[] = {"a.sub", "b.sub", "a.SUB", "gone.sub"};

// What the process sets up once: the module and a folder for the files.
struct Process {
  platform::DynamicLibrary module;
  GetPluginFunction* getPlugin = nullptr;
  std::filesystem::path folder;

  ~Process() {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
  std::filesystem::path path(File file) const { return folder / kFileNames[file]; }
  void write(File file, std::string_view bytes) const {
    std::ofstream out(path(file), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    SUB_FUZZ_CHECK(out.good());
  }
};

Process* gProcess = nullptr;

// The host of the plain reading: it answers as the session's host does and
// writes down the questions it is asked.
class PlainHost final : public PluginHost, public ContainerOwner {
 public:
  explicit PlainHost(const HostAnswers& answers) : takesUtf8(answers.takesUtf8) {
    fuzzing::configureOwner(settings, answers.settings, answers.ratio);
  }
  bool isFormatSupported(String<char>& format) override {
    asked.push_back("format " + format.toStdString());
    return takesUtf8;
  }
  void pluginDestroying(Plugin* /*plugin*/) override {}
  void pluginDestroyed(Plugin* /*plugin*/) override {}
  std::uint64_t newIdentifier() override {
    asked.emplace_back("id");
    return ++lastIdentifier;
  }
  String<char>* getPreferredLanguageInto(String<char>* result) override { return testing::answerString(result, ""); }
  void getSetting(Setting& setting, SettingValue* value) override {
    asked.push_back("setting " + setting.group.toStdString() + "/" + setting.name.toStdString());
    settings.getSetting(setting, value);
  }
  void streamAdded(StreamInterface* stream) override { added.push_back(stream); }
  void streamRemoved(std::uint64_t /*streamId*/) override {}
  void selectStream(std::uint64_t /*streamId*/, std::uint32_t /*flag*/) override {}

  testing::FakeOwner settings;
  bool takesUtf8;
  std::vector<std::string> asked;
  std::vector<StreamInterface*> added;
  std::uint64_t lastIdentifier = 0;
};

// Every entry is due.
class LateClock final : public MediaClock {
 public:
  std::int32_t getMediaTime() override { return 0x7FFFFFFF; }
};

class Formats final : public FormatList {
 public:
  void append(const StreamFormat& /*format*/) override { ++count; }
  std::size_t count = 0;
};

// What a plain reading of `file` tells; false when the file holds entries
// that no clock reaches (a start past 2147484147 ms), whose times and texts
// no reading shows, so that the model cannot know them.
bool learn(File file, const HostAnswers& answers, FileFacts* facts) {
  const std::filesystem::path path = gProcess->path(file);
  facts->url = testing::fileUrlOf(path);
  facts->name = facts->url.substr(facts->url.rfind('/') + 1);
  std::error_code missing;
  facts->size = std::filesystem::file_size(path, missing);

  PlainHost host(answers);
  Plugin* plugin = nullptr;
  gProcess->getPlugin(&host, &plugin);
  SUB_FUZZ_CHECK(plugin != nullptr);
  String<char> id = String<char>::fromView(kContainerInterfaceName);
  void* found = nullptr;
  SUB_FUZZ_CHECK(plugin->queryInterface(id, &found) == kStatusOk);
  auto* container = static_cast<ContainerInterface*>(found);
  container->attach(&host, 1);

  String<unsigned char> url = String<unsigned char>::fromView(facts->url);
  SourceDescriptor source{0, &url};
  Formats formats;
  facts->probeAnswer = container->probe(&source, 0, 0, &formats);
  facts->probeFormats = formats.count;
  facts->probeQuestions.swap(host.asked);
  facts->opens = container->open(&source) == kStatusOk;
  facts->openQuestions.swap(host.asked);

  bool reachable = true;
  if (facts->opens) {
    SUB_FUZZ_CHECK(container->activatePresentation(container->getPresentations().at(0)) == kStatusOk);
    SUB_FUZZ_CHECK(host.added.size() == 1);
    LateClock clock;
    StreamInterface* const stream = host.added.front();
    SUB_FUZZ_CHECK(stream->setClock(&clock) == kStatusOk);
    for (;;) {
      MediaChunk* chunk = nullptr;
      const Status status = stream->readStream(&chunk);
      if (chunk == nullptr) {
        reachable = status == kStatusOk;
        break;
      }
      const std::uint8_t* const data = chunk->lockData();
      facts->entries.push_back(Entry{chunk->timestamp, chunk->duration,
                                     std::string(reinterpret_cast<const char*>(data), chunk->dataLength)});
      chunk->unlockData();
      chunk->dispose();
    }
  }
  container->closeStreams(false);
  for (StreamInterface* stream : host.added) deleteObject(stream);
  SUB_FUZZ_CHECK(plugin->releaseReference() == 0);
  return reachable;
}

const char* opName(Op op) {
  static constexpr const char* kNames[] = {"open",
                                           "probe",
                                           "getPresentations",
                                           "activatePresentation",
                                           "closeStreams",
                                           "readStream",
                                           "play",
                                           "seekStream",
                                           "findNextTime",
                                           "setRate",
                                           "resetPosition",
                                           "setClock",
                                           "delete",
                                           "dispose",
                                           "getUrl",
                                           "getSourceSize",
                                           "MIME questions",
                                           "container questions",
                                           "stream questions",
                                           "clock time",
                                           "arm",
                                           "refuse",
                                           "no identifier",
                                           "addReference",
                                           "releaseReference",
                                           "attach"};
  static_assert(std::size(kNames) == static_cast<std::size_t>(Op::kCount));
  return kNames[static_cast<std::size_t>(op)];
}

std::string describe(const Step& step) {
  static constexpr const char* kCallbacks[] = {"newIdentifier", "getSetting",   "getPreferredLanguage", "streamAdded",
                                               "streamRemoved", "selectStream", "getMediaTime"};
  std::string text =
      step.arms ? std::string("arm ") + kCallbacks[static_cast<std::size_t>(step.callback)] + " to " : "";
  const Call& call = step.call;
  text += opName(call.op);
  text += " (choice " + std::to_string(call.choice) + ", flags " + std::to_string(call.flags) + ", mode " +
          std::to_string(call.mode) + ", value " + std::to_string(call.value) + ")";
  return text;
}

// What the host saw in the last steps, for the report of a difference.
class History {
 public:
  void add(const std::string& step, const Transcript& lines) {
    kept.push_back("  " + step);
    for (const std::string& text : lines) kept.push_back("      " + text);
    while (kept.size() > 80) kept.pop_front();
  }
  void print() const {
    for (const std::string& text : kept) std::fprintf(stderr, "%s\n", text.c_str());
  }

 private:
  std::deque<std::string> kept;
};

[[noreturn]] void differs(const std::string& where, const Transcript& expected, const Transcript& actual,
                          const History& history) {
  std::fprintf(stderr, "\nThe plug-in's answers differ from the host's contract at %s.\nThe steps before it:\n",
               where.c_str());
  history.print();
  std::size_t first = 0;
  while (first < expected.size() && first < actual.size() && expected[first] == actual[first]) ++first;
  std::fprintf(stderr, "The contract's model predicts:\n");
  for (std::size_t i = 0; i < expected.size(); ++i) {
    std::fprintf(stderr, "  %s %s\n", i == first ? ">" : " ", expected[i].c_str());
  }
  std::fprintf(stderr, "The plug-in made the host see:\n");
  for (std::size_t i = 0; i < actual.size(); ++i) {
    std::fprintf(stderr, "  %s %s\n", i == first ? ">" : " ", actual[i].c_str());
  }
  std::fflush(stderr);
  std::abort();
}

// Whether the model, which has not played `step` yet, allows `actual`: the
// answers it predicts or, when the step met a refused allocation, a failure
// of its first call after some of its callbacks. Plays the step on it.
bool allows(HostModel& model, const Step& step, const Transcript& actual, bool refusalMet, Transcript* expected) {
  HostModel trial = model;
  *expected = trial.run(step, std::nullopt);
  if (*expected == actual) {
    model = std::move(trial);
    return true;
  }
  if (!refusalMet) return false;
  for (int callbacks = 0; callbacks <= 16; ++callbacks) {
    HostModel failing = model;
    if (failing.run(step, callbacks) == actual && !failing.impossible()) {
      model = std::move(failing);
      return true;
    }
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  gProcess = new Process();
  const char* path = std::getenv("SUB_FUZZ_MODULE");
  if (path == nullptr || *path == '\0') path = SUB_MODULE_PATH;
  std::string problem;
  gProcess->module = platform::DynamicLibrary::load(path, problem);
  if (!gProcess->module.loaded()) {
    std::fprintf(stderr, "cannot load the module %s: %s\n", path, problem.c_str());
    std::abort();
  }
  gProcess->getPlugin = reinterpret_cast<GetPluginFunction*>(gProcess->module.find(kGetPluginName));
  SUB_FUZZ_CHECK(gProcess->getPlugin != nullptr);
  gProcess->folder =
      std::filesystem::temp_directory_path() / ("subfuzz-host-" + std::to_string(std::random_device()()));
  std::filesystem::create_directories(gProcess->folder);
  gProcess->write(kFixedFile, kFixedFileText);
  std::atexit([] { delete gProcess; });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > fuzzing::kMaxInputBytes) return 0;
  const fuzzing::InputCopy input(data, size);
  ByteReader reader(input.data(), input.size());
  HostAnswers answers;
  answers.settings = reader.byte();
  answers.ratio = reader.byte();
  const std::uint8_t hostByte = reader.byte();
  answers.language = kLanguages[hostByte % std::size(kLanguages)];
  answers.takesUtf8 = (hostByte & 0x80) == 0;
  const std::size_t scriptLength = std::size_t{reader.byte()} << 8 | reader.byte();
  const std::string_view scriptBytes = reader.take(scriptLength);
  gProcess->write(kInputFile, reader.rest());
  gProcess->write(kRefusedName, reader.rest());

  std::vector<FileFacts> facts(kFileCount);
  for (int file = 0; file < kFileCount; ++file) {
    if (!learn(static_cast<File>(file), answers, &facts[static_cast<std::size_t>(file)])) return 0;
  }

  ByteReader scriptReader(reinterpret_cast<const std::uint8_t*>(scriptBytes.data()), scriptBytes.size());
  const std::vector<Step> steps = readScript(scriptReader);
  HostModel model(&facts);
  HostPlayer player(gProcess->getPlugin, &facts, answers);
  SUB_FUZZ_CHECK(player.ready());
  History history;
  static const bool show = std::getenv("SUB_FUZZ_SHOW") != nullptr;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const std::string where = "step " + std::to_string(i + 1) + ", " + describe(steps[i]);
    bool refusalMet = false;
    const Transcript actual = player.run(steps[i], &refusalMet);
    Transcript expected;
    if (!allows(model, steps[i], actual, refusalMet, &expected)) differs(where, expected, actual, history);
    history.add(where, actual);
    if (show) {
      std::fprintf(stderr, "%s%s\n", where.c_str(), refusalMet ? " (met the refused allocation)" : "");
      for (const std::string& text : actual) std::fprintf(stderr, "    %s\n", text.c_str());
    }
  }
  const Transcript actual = player.end();
  const Transcript expected = model.end();
  if (actual != expected) differs("the end (close, delete, release)", expected, actual, history);
  return 0;
}
