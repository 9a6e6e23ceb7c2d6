// The module loaded, used and unloaded again and again, as an engine does with
// a plug-in it is not using: each cycle opens a file whose code page has to be
// detected (so the language tables, ICU's converters and its detector are all
// used), logs through the logging library, reads, seeks and reads again, then
// releases everything and unloads the module. Every cycle must see the same,
// the module must really be gone after each, and the leak sanitizer (where it
// is linked in) must find no block that an unloaded copy left behind.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "file_names.h"
#include "loaded_module.h"
#include "recording_log.h"
#include "test_host.h"
#include <subcontainer/container/container_interface.h>
#include <subcontainer/container/stream_interface.h>
#include <subcontainer/framework/media_buffer.h>
#include <subcontainer/plugin/plugin.h>

extern "C" int __lsan_do_recoverable_leak_check() __attribute__((weak));

namespace Kelvo::testing {
namespace {

// Enough cycles that a block left per load shows many times over.
constexpr int kCycles = 50;

// What the host sees in one cycle.
struct Seen {
  bool probed = false;
  Status opened = kStatusFailure;
  std::vector<std::string> chunks;  // "timestamp duration text", in delivery order
  std::uint32_t seekedTo = 0;
  std::vector<std::string> logged;  // "category line" of each message the module wrote

  bool operator==(const Seen&) const = default;
};

std::string describe(MediaChunk* chunk) {
  const std::uint8_t* data = chunk->lockData();
  std::string text = std::to_string(chunk->timestamp) + " " + std::to_string(chunk->duration) + " " +
                     std::string(reinterpret_cast<const char*>(data), chunk->dataLength);
  chunk->unlockData();
  return text;
}

// The next chunk's description, or "none"; the chunk is disposed of.
std::string readOne(StreamInterface* stream) {
  MediaChunk* chunk = nullptr;
  if (stream->readStream(&chunk) != kStatusOk || chunk == nullptr) return "none";
  std::string text = describe(chunk);
  chunk->dispose();
  return text;
}

// Loads the module, drives one plug-in object over `url` with no code page
// set, releases everything and unloads the module.
Seen runCycle(const std::string& url) {
  Seen seen;
  clearRecordedMessages();
  {
    LoadedModule module;
    if (!module.ready()) return seen;
    FakePluginHost host;
    FakeOwner owner;
    FakeClock clock;
    Plugin* plugin = nullptr;
    module.getPlugin()(&host, &plugin);
    if (plugin == nullptr) return seen;
    String<char> id = String<char>::fromView(kContainerInterfaceName);
    void* found = nullptr;
    if (plugin->queryInterface(id, &found) == kStatusOk) {
      auto* container = static_cast<ContainerInterface*>(found);
      container->attach(&owner, 1);
      String<unsigned char> source = String<unsigned char>::fromView(url);
      SourceDescriptor descriptor{0, &source};
      seen.probed = container->probe(&descriptor, 0, 0, nullptr);
      seen.opened = container->open(&descriptor);
      List<std::uint64_t> presentations = container->getPresentations();
      if (seen.opened == kStatusOk && container->activatePresentation(presentations.at(0)) == kStatusOk &&
          !owner.added.empty()) {
        StreamInterface* stream = owner.added.front();
        clock.now = 60000;
        stream->setClock(&clock);
        for (std::string chunk = readOne(stream); chunk != "none"; chunk = readOne(stream)) {
          seen.chunks.push_back(chunk);
        }
        stream->seekStream(3000, &seen.seekedTo, 0);
        seen.chunks.push_back(readOne(stream));
      }
      container->closeStreams(false);
    }
    for (StreamInterface* stream : owner.added) deleteObject(stream);
    plugin->releaseReference();
  }
  for (const RecordedMessage& message : recordedMessages()) {
    seen.logged.push_back(message.category + " " + std::to_string(message.line));
  }
  return seen;
}

bool moduleStillLoaded() {
  void* handle = dlopen(SUB_MODULE_PATH, RTLD_NOW | RTLD_NOLOAD);
  if (handle == nullptr) return false;
  dlclose(handle);
  return true;
}

TEST(ModuleUnload, LoadUseUnloadCyclesLeaveNothingBehind) {
  const char* sourceDir = std::getenv("SUB_SOURCE_DIR");
  ASSERT_NE(sourceDir, nullptr) << "SUB_SOURCE_DIR is not set";
  const std::string url = fileUrlOf(std::filesystem::path(sourceDir) / "examples" / "cyrillic-cp1251.sub");
  setRecordingEnabled(true);

  Seen expected;
  expected.probed = true;
  expected.opened = kStatusOk;
  expected.chunks = {
      "2000 2500 <b>Добрый вечер.\nВы не видели мой зонт?</b>",
      "5100 1900 <b>Нет, но идёт дождь.</b>",
      // After the seek to 3000, the entry shown then.
      "2000 2500 <b>Добрый вечер.\nВы не видели мой зонт?</b>",
  };
  expected.seekedTo = 2000;
  // The detected code page, by the probe and by the open; each entry, by the
  // open; each delivery, by readStream; the seek.
  expected.logged = {"Utilities 327", "Utilities 327", "Container 395", "Container 395",
                     "Subtitle 664",  "Subtitle 664",  "Container 602", "Subtitle 664"};

  for (int cycle = 0; cycle < kCycles; ++cycle) {
    SCOPED_TRACE("cycle " + std::to_string(cycle));
    const Seen seen = runCycle(url);
    ASSERT_EQ(seen.chunks, expected.chunks);
    ASSERT_EQ(seen.logged, expected.logged);
    ASSERT_EQ(seen, expected);
    ASSERT_FALSE(moduleStillLoaded()) << "the module stayed loaded, so its unloading was not tried";
  }
  if (__lsan_do_recoverable_leak_check != nullptr) {
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0) << "blocks left behind; the leak report is above";
  }
}

}  // namespace
}  // namespace Kelvo::testing
