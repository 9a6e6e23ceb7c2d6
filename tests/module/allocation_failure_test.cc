// Out of memory at every allocation of a host's whole lifecycle through the
// loaded module. A clean run counts the allocations N and writes what the host
// saw; then, for k = 1 .. N, a fresh process loads the module and runs the same
// lifecycle with allocation k refused and every other one granted. An
// operation that met the refusal must answer its failure result (and the host
// then tries it once more) or succeed for real; in the end the host must have
// seen exactly what the clean run saw, and the process must end with no leak
// (checked by the leak sanitizer where it is linked in) and no crash or hang.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <link.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "child_process.h"
#include "host_answer.h"
#include "refused_allocation.h"
#include "temp_files.h"
#include <subcontainer/container/container_interface.h>
#include <subcontainer/container/stream_interface.h>
#include <subcontainer/framework/media_buffer.h>
#include <subcontainer/plugin/plugin.h>
#include <subcontainer/plugin/wire_values.h>

extern "C" int __lsan_do_recoverable_leak_check() __attribute__((weak));

namespace Kelvo::testing {
namespace {

using refused::HostSide;

// Runs `call`, a call into the module, with its allocations counted.
template <typename Call>
auto inModule(Call call) {
  const refused::ModuleCall module;
  return call();
}

// Exit statuses of a lifecycle process besides 0.
constexpr int kExitWrongAnswer = 2;
constexpr int kExitLeaked = 3;
constexpr int kExitNeverRefused = 4;

// Runs shorter than this many allocations are swept whole; past them every
// stride-th allocation is refused, so that at most kMostRuns runs are made.
constexpr std::uint64_t kWholeSweep = 400;
constexpr std::uint64_t kMostRuns = 1200;

// What the host saw, one line per answer, written to the parent at the end.
// Lines starting with "#" tell where the refusal was met and are not compared.
std::string gSeen;

void see(const std::string& line) {
  gSeen += line;
  gSeen += '\n';
}

[[noreturn]] void wrong(const std::string& what) {
  std::fprintf(stderr, "refused allocation %s\n", what.c_str());
  std::fflush(stderr);
  _exit(kExitWrongAnswer);
}

// One host operation as it meets memory running out: Done with its success,
// Failed with its defined failure result. Anything else ends the run.
enum class Outcome { Done, Failed };

// Runs `attempt`; after a failure that met the refused allocation the host
// tries once more, and that try must succeed.
template <typename Attempt>
void step(const std::string& name, Attempt attempt) {
  const bool before = refused::refused();
  const std::uint64_t from = refused::counted();
  const Outcome first = attempt();
  const bool met = !before && refused::refused();
  // The allocations of a step's first run, numbered as the sweep numbers them.
  static std::set<std::string> spanned;
  if (spanned.insert(name).second) {
    see("# span " + name + " " + std::to_string(from) + " " + std::to_string(refused::counted()));
  }
  if (first == Outcome::Done) {
    if (met) see("# " + name + " met the refusal and succeeded");
    return;
  }
  if (!met) wrong(name + ": failed without meeting the refusal");
  see("# " + name + " met the refusal and failed");
  if (attempt() != Outcome::Done) wrong(name + ": failed again once memory was there");
}

class SweepHost final : public PluginHost {
 public:
  bool isFormatSupported(String<char>& format) override {
    const HostSide host;
    return format.view() == kFormatCodeUtf8;
  }
  void pluginDestroying(Plugin* /*plugin*/) override { ++destroying; }
  void pluginDestroyed(Plugin* /*plugin*/) override { ++destroyed; }
  int destroying = 0;
  int destroyed = 0;
};

class SweepOwner final : public ContainerOwner {
 public:
  std::uint64_t newIdentifier() override { return ++lastIdentifier; }
  String<char>* getPreferredLanguageInto(String<char>* result) override {
    const HostSide host;
    return testing::answerString(result, "ru");
  }
  void getSetting(Setting& setting, SettingValue* value) override {
    const HostSide host;
    value->type = kSettingNotGiven;
    if (kSettingOverrideEmbedded.matches(setting.group.view(), setting.name.view())) {
      value->type = kSettingTypeBoolean;
      value->payload.boolean = 0;
    } else if (kSettingCodePageName.matches(setting.group.view(), setting.name.view()) && codePage.length != 0) {
      value->type = kSettingTypeString;
      value->payload.text = &codePage;
    }
  }
  void streamAdded(StreamInterface* stream) override {
    const HostSide host;
    added.push_back(stream);
  }
  void streamRemoved(std::uint64_t streamId) override {
    const HostSide host;
    removed.push_back(streamId);
  }
  void selectStream(std::uint64_t streamId, std::uint32_t /*flag*/) override {
    const HostSide host;
    selected.push_back(streamId);
  }

  std::uint64_t lastIdentifier = 0;
  String<char> codePage;
  std::vector<StreamInterface*> added;
  std::vector<std::uint64_t> removed;
  std::vector<std::uint64_t> selected;
};

// Every entry is due at once.
class LateClock final : public MediaClock {
 public:
  std::int32_t getMediaTime() override { return 0x7FFF0000; }
};

// The files the lifecycle opens: UTF-8 with a style header, windows-1251 named
// by the host, and windows-1252 whose code page is detected.
struct Sources {
  std::string utf8;
  std::string cyrillic;
  std::string detected;
  std::string errFile;  // where a lifecycle process's standard error goes
};

Sources writeSources(TempFolder& folder) {
  Sources sources;
  sources.errFile = (folder.path() / "err").string();
  sources.utf8 = "file://" + folder
                                 .write("styled.sub",
                                        "[FONT]Arial\n[SIZE]18\n[COLF]&HFFFFFF\n[STYLE]bd\n"
                                        "00:00:01.00,00:00:02.50\nfirst[br]line\n"
                                        "00:00:03.00,00:00:04.00\n\xC3\xA9t\xC3\xA9\n"
                                        "00:00:05.00,00:00:06.00\nthird\n")
                                 .string();
  sources.cyrillic = "file://" + folder
                                     .write("cyrillic.sub",
                                            "00:00:01.00,00:00:02.00\n\xCF\xF0\xE8\xE2\xE5\xF2[br]\xEC\xE8\xF0\n"
                                            "00:00:02.50,00:00:03.00\n\xC4\xEE \xF1\xE2\xE8\xE4\xE0\xED\xE8\xFF\n")
                                     .string();
  sources.detected = "file://" + folder
                                     .write("detected.sub",
                                            "00:00:00.50,00:00:01.00\nCaf\xE9 cr\xE8me, na\xEFve fa\xE7"
                                            "ade \x85 d\xE9j\xE0 vu\n"
                                            "00:00:07.00,00:00:08.00\nS\xE3o Jo\xE3o, \xA9 ma\xF1"
                                            "ana, \xBF"
                                            "qu\xE9 tal?\n")
                                     .string();
  return sources;
}

std::string escaped(const std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '\n') {
      out += "\\n";
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// A string the host makes for the plug-in.
template <typename T>
String<T> hostString(std::string_view text) {
  return String<T>::fromView(text);
}

// The host reaches a chunk through its table, as the module's code.
std::string chunkText(MediaChunk* chunk) {
  MediaBuffer* buffer = chunk;
  const std::uint8_t* data = buffer->lockData();
  std::string text(reinterpret_cast<const char*>(data), chunk->bufferSize);
  buffer->unlockData();
  return std::to_string(chunk->timestamp) + " " + std::to_string(chunk->duration) + " " +
         std::to_string(chunk->dataLength) + " " + escaped(text);
}

// Reads one chunk; a failure hands out none.
Outcome readOne(StreamInterface* stream, const std::string& label, bool* ended) {
  MediaChunk* chunk = reinterpret_cast<MediaChunk*>(&chunk);  // must be overwritten
  const Status status = inModule([&] { return stream->readStream(&chunk); });
  if (status == kStatusFailure) {
    if (chunk != nullptr) wrong(label + ": a failed read handed out a chunk");
    return Outcome::Failed;
  }
  if (status != kStatusOk) wrong(label + ": read answered " + std::to_string(status));
  if (chunk == nullptr) {
    *ended = true;
    see(label + " end");
    return Outcome::Done;
  }
  see(label + " " + chunkText(chunk));
  inModule([&] { static_cast<MediaBuffer*>(chunk)->dispose(); });
  return Outcome::Done;
}

void readToEnd(StreamInterface* stream, const std::string& label) {
  for (bool ended = false; !ended;) step(label + " read", [&] { return readOne(stream, label, &ended); });
}

Outcome seek(StreamInterface* stream, std::uint32_t time, const std::string& label) {
  std::uint32_t found = 0xDEADBEEF;
  const Status status = inModule([&] { return stream->seekStream(time, &found, 0); });
  if (status == kStatusFailure) return Outcome::Failed;
  if (status != kStatusOk) wrong(label + ": seek answered " + std::to_string(status));
  see(label + " seek " + std::to_string(time) + " -> " + std::to_string(found));
  return Outcome::Done;
}

Outcome setRate(StreamInterface* stream, std::int32_t rate, const std::string& label) {
  if (!inModule([&] { return stream->setRate(rate); })) {
    if (stream->getRate() == rate) wrong(label + ": a failed rate change changed the rate");
    return Outcome::Failed;
  }
  see(label + " rate " + std::to_string(stream->getRate()));
  return Outcome::Done;
}

Outcome findNext(StreamInterface* stream, std::uint32_t time, const std::string& label) {
  std::uint32_t found = 0xDEADBEEF;
  const Status status = inModule([&] { return stream->findNextTime(0, time, &found); });
  if (status == kStatusFailure) return Outcome::Failed;
  if (status != kStatusOk) wrong(label + ": findNextTime answered " + std::to_string(status));
  see(label + " next after " + std::to_string(time) + " -> " + std::to_string(found));
  return Outcome::Done;
}

Outcome open(ContainerInterface* container, const std::string& url, const std::string& label) {
  String<unsigned char> source = hostString<unsigned char>(url);
  SourceDescriptor descriptor{0, &source};
  const Status status = inModule([&] { return container->open(&descriptor); });
  if (status == kStatusFailure) return Outcome::Failed;
  if (status != kStatusOk) wrong(label + ": open answered " + std::to_string(status));
  return Outcome::Done;
}

// The URL of the last successful open; a failed open leaves it.
void seeUrl(ContainerInterface* container, const std::string& label) {
  step(label + " url", [&] {
    String<unsigned char> url = inModule([&] { return container->getUrl(); });
    if (url.length == 0) return Outcome::Failed;
    see(label + " url " + url.toStdString().substr(url.toStdString().rfind('/')));
    return Outcome::Done;
  });
}

// The module's mapped range, where its own calls to malloc come from.
void countMallocOfModule(const char* modulePath) {
  struct Search {
    const char* path;
    std::uintptr_t begin = 0;
    std::uintptr_t end = 0;
  } search{modulePath};
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* data) {
        auto* wanted = static_cast<Search*>(data);
        if (info->dlpi_name == nullptr || std::strcmp(info->dlpi_name, wanted->path) != 0) return 0;
        for (int i = 0; i < info->dlpi_phnum; ++i) {
          const ElfW(Phdr)& segment = info->dlpi_phdr[i];
          if (segment.p_type != PT_LOAD) continue;
          const std::uintptr_t begin = info->dlpi_addr + segment.p_vaddr;
          const std::uintptr_t end = begin + segment.p_memsz;
          if (wanted->begin == 0 || begin < wanted->begin) wanted->begin = begin;
          if (end > wanted->end) wanted->end = end;
        }
        return 1;
      },
      &search);
  refused::countMallocFrom(search.begin, search.end);
}

// The whole host lifecycle through the module at `modulePath`.
void lifecycle(const char* modulePath, const Sources& sources) {
  void* module = nullptr;
  step("load", [&] {
    module = inModule([&] { return dlopen(modulePath, RTLD_NOW | RTLD_LOCAL); });
    if (module == nullptr) wrong(std::string("module did not load: ") + dlerror());
    return Outcome::Done;
  });
  // Known once loaded: the module's C allocations while it loads are not counted.
  countMallocOfModule(modulePath);
  const auto getPlugin = reinterpret_cast<GetPluginFunction*>(dlsym(module, kGetPluginName));
  if (getPlugin == nullptr) wrong("module has no _getPlugin");

  SweepHost host;
  SweepOwner owner;
  LateClock clock;
  Plugin* plugin = nullptr;
  step("_getPlugin", [&] {
    if (inModule([&] { return getPlugin(&host, &plugin); }) != 0) wrong("_getPlugin answered a status");
    if (plugin == nullptr) return Outcome::Failed;
    see("plugin references " + std::to_string(plugin->getReferenceCount()));
    return Outcome::Done;
  });

  ContainerInterface* container = nullptr;
  step("queryInterface", [&] {
    String<char> id = hostString<char>("velmora.interface.container");
    void* found = reinterpret_cast<void*>(&found);
    const Status status = inModule([&] { return plugin->queryInterface(id, &found); });
    if (status == kStatusNoInterface && found == nullptr) return Outcome::Failed;
    if (status != kStatusOk || found == nullptr) wrong("queryInterface answered " + std::to_string(status));
    container = static_cast<ContainerInterface*>(found);
    return Outcome::Done;
  });
  inModule([&] { container->attach(&owner, 7); });

  step("probe", [&] {
    String<unsigned char> url = hostString<unsigned char>(sources.utf8);
    SourceDescriptor descriptor{0, &url};
    const bool recognised = inModule([&] { return container->probe(&descriptor, 0, 0, nullptr); });
    if (!recognised) return Outcome::Failed;
    see("probe recognised");
    return Outcome::Done;
  });

  step("open utf-8", [&] { return open(container, sources.utf8, "utf-8"); });
  seeUrl(container, "utf-8");
  owner.codePage.assign(String<char>::fromView("windows-1251"));
  step("open windows-1251", [&] { return open(container, sources.cyrillic, "windows-1251"); });
  seeUrl(container, "windows-1251");
  owner.codePage.clear();
  step("open detected", [&] { return open(container, sources.detected, "detected"); });
  seeUrl(container, "detected");

  std::uint64_t presentation = 0;
  step("getPresentations", [&] {
    const List<std::uint64_t> presentations = inModule([&] { return container->getPresentations(); });
    if (presentations.nodeCount == 0) return Outcome::Failed;
    presentation = presentations.at(0);
    see("presentations " + std::to_string(presentations.nodeCount));
    return Outcome::Done;
  });
  step("activatePresentation", [&] {
    const Status status = inModule([&] { return container->activatePresentation(presentation); });
    if (status == kStatusFailure) return Outcome::Failed;
    if (status != kStatusOk) wrong("activatePresentation answered " + std::to_string(status));
    return Outcome::Done;
  });
  // Identifiers a failed open asked for stay unused, so streams are named by
  // the order of their announcement.
  std::string selected;
  for (const std::uint64_t id : owner.selected) {
    const auto found = std::find_if(owner.added.begin(), owner.added.end(),
                                    [&](const StreamInterface* stream) { return stream->streamId == id; });
    selected += " " + std::to_string(found - owner.added.begin());
  }
  see("streams announced " + std::to_string(owner.added.size()) + ", selected" + selected);

  for (std::size_t i = 0; i < owner.added.size(); ++i) {
    StreamInterface* stream = owner.added[i];
    const std::string label = "stream " + std::to_string(i);
    step(label + " info", [&] {
      String<unsigned char> name;
      const bool given = inModule([&] { return stream->getStreamInfo(&name, nullptr, nullptr, 0); });
      if (!given) {
        if (name.length != 0) wrong(label + ": failed info gave a name");
        return Outcome::Failed;
      }
      see(label + " name " + name.toStdString());
      return Outcome::Done;
    });
    if (inModule([&] { return stream->setClock(&clock); }) != kStatusOk) wrong(label + ": setClock failed");
    readToEnd(stream, label);
    see(label + " current time " + std::to_string(stream->getCurrentTime()));
  }

  if (!owner.added.empty()) {
    StreamInterface* stream = owner.added.front();
    step("seek forward", [&] { return seek(stream, 3500, "stream 0"); });
    readToEnd(stream, "stream 0 after the forward seek");
    step("rate backward", [&] { return setRate(stream, -1000, "stream 0"); });
    step("seek backward", [&] { return seek(stream, 5500, "stream 0"); });
    readToEnd(stream, "stream 0 backward");
    step("next backward", [&] { return findNext(stream, 4500, "stream 0"); });
    step("rate forward", [&] { return setRate(stream, 1000, "stream 0"); });
    step("next forward", [&] { return findNext(stream, 2000, "stream 0"); });
  }

  step("closeStreams", [&] {
    const Status status = inModule([&] { return container->closeStreams(false); });
    if (status == kStatusFailure) return Outcome::Failed;
    if (status != kStatusOk) wrong("closeStreams answered " + std::to_string(status));
    return Outcome::Done;
  });
  see("streams removed " + std::to_string(owner.removed.size()));
  for (std::size_t i = 0; i < owner.added.size(); ++i) readToEnd(owner.added[i], "closed " + std::to_string(i));

  std::vector<StreamInterface*> given = owner.added;
  std::sort(given.begin(), given.end());
  given.erase(std::unique(given.begin(), given.end()), given.end());
  inModule([&] {
    for (StreamInterface* stream : given) deleteObject(stream);
  });
  see("references left " + std::to_string(inModule([&] { return plugin->releaseReference(); })));
  see("host heard destroying " + std::to_string(host.destroying) + ", destroyed " + std::to_string(host.destroyed));
  // The module stays loaded: the process-wide bindings it made (logging,
  // ICU) live as long as it does, and the leak check counts what it still
  // holds as reachable.
}

struct LifecycleRun {
  int exitStatus = -1;  // -1: ended by a signal
  int signal = 0;
  std::string seen;
  std::string errors;
  std::uint64_t allocations = 0;
};

// Runs the lifecycle in a fresh process with allocation `failAt` refused.
LifecycleRun runRefusing(std::uint64_t failAt, const Sources& sources) {
  const ChildRun child = runInChild(sources.errFile, [&](int out) {
    // The logging library beside the module writes every message, so that
    // its allocations are met too. The host loads it first, as subhost --log
    // does: the address sanitizer's dlopen hides the module's own search path.
    setenv("KELVO_LOG", "/dev/null", 1);
    if (dlopen(SUB_LOGGING_PATH, RTLD_NOW | RTLD_GLOBAL) == nullptr) wrong("the logging library did not load");
    gSeen.reserve(1 << 16);
    refused::arm(failAt);
    try {
      lifecycle(SUB_MODULE_PATH, sources);
    } catch (const std::exception& error) {
      wrong(std::string("escaped to the host: ") + error.what());
    }
    refused::disarm();
    const std::uint64_t counted = refused::counted();
    std::string report = gSeen + "# allocations " + std::to_string(counted) + "\n";
    std::size_t written = 0;
    while (written < report.size()) {
      const ssize_t n = write(out, report.data() + written, report.size() - written);
      if (n <= 0) break;
      written += static_cast<std::size_t>(n);
    }
    if (failAt != 0 && !refused::refused()) _exit(kExitNeverRefused);
    if (__lsan_do_recoverable_leak_check != nullptr && __lsan_do_recoverable_leak_check() != 0) _exit(kExitLeaked);
    _exit(0);
  });
  LifecycleRun run{child.exitStatus, child.signal, child.out, child.err};
  const std::size_t at = run.seen.rfind("# allocations ");
  if (at != std::string::npos) run.allocations = std::stoull(run.seen.substr(at + 14));
  return run;
}

// The lines of `seen` that are notes on where the refusal was met ("# ..."),
// or, with `wantNotes` false, the lines the host saw.
std::string linesOf(const std::string& seen, bool wantNotes) {
  std::string kept;
  std::size_t start = 0;
  while (start < seen.size()) {
    std::size_t end = seen.find('\n', start);
    if (end == std::string::npos) end = seen.size();
    if ((seen[start] == '#') == wantNotes) kept += seen.substr(start, end - start + 1);
    start = end + 1;
  }
  return kept;
}

std::string answers(const std::string& seen) { return linesOf(seen, false); }
std::string notes(const std::string& seen) { return linesOf(seen, true); }

TEST(AllocationFailure, EveryRefusedAllocationOfTheLifecycleFailsCleanly) {
  TempFolder folder;
  const Sources sources = writeSources(folder);

  const LifecycleRun clean = runRefusing(0, sources);
  ASSERT_EQ(clean.exitStatus, 0) << clean.errors;
  ASSERT_GT(clean.allocations, 0u);
  const std::string expected = answers(clean.seen);
  // The clean run itself: three files, each read whole, decoded and styled.
  EXPECT_NE(expected.find("stream 0 1000 1500 69 \"<font face=\"Arial\" size=\"-1\" color=\"#FFFFFF\"><b>first\\nline"
                          "</b></font>\"\n"),
            std::string::npos)
      << expected;
  EXPECT_NE(expected.find("stream 1 1000 1000 19 \"\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82\\n"
                          "\xD0\xBC\xD0\xB8\xD1\x80\"\n"),
            std::string::npos)
      << expected;
  EXPECT_NE(expected.find("stream 2 500 500 42 \"Caf\xC3\xA9 cr\xC3\xA8me, na\xC3\xAFve fa\xC3\xA7"
                          "ade \xE2\x80\xA6 d\xC3\xA9j\xC3\xA0 vu\"\n"),
            std::string::npos)
      << expected;
  EXPECT_NE(expected.find("streams announced 3, selected 0\n"), std::string::npos) << expected;
  EXPECT_NE(expected.find("references left 0\nhost heard destroying 1, destroyed 1\n"), std::string::npos) << expected;

  const std::uint64_t stride = sweepStride(clean.allocations, kWholeSweep, kMostRuns);
  int runs = 0;
  int passed = 0;
  std::map<std::string, int> failedSteps;
  std::map<std::string, int> succeededSteps;
  for (std::uint64_t k = 1; k <= clean.allocations; k += (k < kWholeSweep ? 1 : stride)) {
    const LifecycleRun run = runRefusing(k, sources);
    ++runs;
    SCOPED_TRACE("allocation " + std::to_string(k));
    const bool clean_end = run.exitStatus == 0;
    const bool same = answers(run.seen) == expected;
    EXPECT_TRUE(clean_end) << "exit " << run.exitStatus << " signal " << run.signal << ": " << run.errors;
    EXPECT_EQ(answers(run.seen), expected) << notes(run.seen);
    if (clean_end && same) ++passed;
    for (std::size_t at = run.seen.find("# "); at != std::string::npos; at = run.seen.find("\n# ", at + 1)) {
      const std::size_t begin = run.seen[at] == '\n' ? at + 3 : at + 2;
      const std::string note = run.seen.substr(begin, run.seen.find('\n', begin) - begin);
      if (note.rfind("allocations ", 0) == 0 || note.rfind("span ", 0) == 0) continue;
      if (note.size() > 11 && note.compare(note.size() - 6, 6, "failed") == 0) {
        ++failedSteps[note.substr(0, note.find(" met"))];
      } else {
        ++succeededSteps[note.substr(0, note.find(" met"))];
      }
    }
  }
  std::printf("lifecycle allocations: %llu; runs: %d (every allocation up to %llu, then every %llu-th); passed: %d\n",
              static_cast<unsigned long long>(clean.allocations), runs, static_cast<unsigned long long>(kWholeSweep),
              static_cast<unsigned long long>(stride), passed);
  for (const auto& [name, count] : failedSteps) std::printf("  %-40s failed cleanly in %d runs\n", name.c_str(), count);
  for (const auto& [name, count] : succeededSteps) {
    std::printf("  %-40s absorbed the refusal in %d runs\n", name.c_str(), count);
  }
  EXPECT_EQ(passed, runs);
}

// The allocations [from, to) of step `name`'s first run in `seen`, from its
// "# span" note.
std::pair<std::uint64_t, std::uint64_t> spanOf(const std::string& seen, const std::string& name) {
  const std::string key = "# span " + name + " ";
  const std::size_t at = seen.find(key);
  if (at == std::string::npos) return {0, 0};
  unsigned long long from = 0;
  unsigned long long to = 0;
  if (std::sscanf(seen.c_str() + at + key.size(), "%llu %llu", &from, &to) != 2) return {0, 0};
  return {from, to};
}

// The faults the sweep found, each replayed by refusing the allocation of a
// step that showed it, wherever the numbering has moved it to.
TEST(AllocationFailure, RefusalsThatOnceLeftSomethingBehind) {
  enum class Which { None, First, Last };
  struct Case {
    const char* name;
    const char* step;
    Which which;
    const char* note;  // where the run meets the refusal; null for None
  };
  const Case cases[] = {
      // The interface identifier was made while the module loaded; a refusal
      // escaped the loader into the host.
      {"loading allocates nothing", "load", Which::None, nullptr},
      // The source URL was copied after the stream was entered: the open
      // failed and left its stream, announced later.
      {"utf-8 open refused its last allocation", "open utf-8", Which::Last, "open utf-8 met the refusal and failed"},
      {"windows-1251 open refused its last allocation", "open windows-1251", Which::Last,
       "open windows-1251 met the refusal and failed"},
      {"detected open refused its last allocation", "open detected", Which::Last,
       "open detected met the refusal and failed"},
      // The read's copy of the entry: nothing handed out, the stream stays.
      {"read refused its first allocation", "stream 0 read", Which::First, "stream 0 read met the refusal and failed"},
      // The read's log line, refused inside the logging library, failed the read.
      {"read's log line refused", "stream 0 read", Which::Last, "stream 0 read met the refusal and succeeded"},
  };
  TempFolder folder;
  const Sources sources = writeSources(folder);
  const LifecycleRun clean = runRefusing(0, sources);
  ASSERT_EQ(clean.exitStatus, 0) << clean.errors;
  const std::string expected = answers(clean.seen);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto [from, to] = spanOf(clean.seen, c.step);
    if (c.which == Which::None) {
      EXPECT_NE(clean.seen.find(std::string("# span ") + c.step + " "), std::string::npos);
      EXPECT_EQ(from, to);
      continue;
    }
    ASSERT_LT(from, to);
    const LifecycleRun run = runRefusing(c.which == Which::First ? from + 1 : to, sources);
    EXPECT_EQ(run.exitStatus, 0) << run.errors;
    EXPECT_EQ(answers(run.seen), expected);
    EXPECT_NE(notes(run.seen).find(std::string("# ") + c.note + "\n"), std::string::npos) << notes(run.seen);
  }
}

}  // namespace
}  // namespace Kelvo::testing
