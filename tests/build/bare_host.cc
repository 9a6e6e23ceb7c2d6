// A host built as many engines are, without exceptions or run-time type
// information, from every installed header and nothing else. It loads the
// module named by its first argument, opens the source at the URL of its
// second, takes every answer that hands out a String or a List, reads every
// chunk, deletes its streams and releases the plug-in, then prints what it
// read: "N chunks, first at T ms: TEXT".
//
//   bare_host MODULE URL
#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <new>
#include <string_view>

#include <subcontainer/container/container_interface.h>
#include <subcontainer/container/stream_interface.h>
#include <subcontainer/framework/boundary_abi.h>
#include <subcontainer/framework/media_buffer.h>
#include <subcontainer/framework/node_list.h>
#include <subcontainer/framework/portable_string.h>
#include <subcontainer/framework/properties.h>
#include <subcontainer/framework/setting.h>
#include <subcontainer/framework/standard_allocator.h>
#include <subcontainer/kelvo_logging.h>
#include <subcontainer/plugin/host_interfaces.h>
#include <subcontainer/plugin/plugin.h>
#include <subcontainer/plugin/status.h>
#include <subcontainer/plugin/wire_values.h>

namespace {

using namespace Kelvo;

// Reports `now`, which main moves 1000 ms forward each time a read answers not-yet.
class Clock final : public MediaClock {
 public:
  std::int32_t getMediaTime() override { return now; }
  std::int32_t now = 0;
};

class Host final : public PluginHost, public ContainerOwner {
 public:
  // Only the UTF-8 format code is supported.
  bool isFormatSupported(String<char>& format) override { return format.view() == kFormatCodeUtf8; }
  void pluginDestroying(Plugin*) override {}
  // main checks this flag after the last reference is released.
  void pluginDestroyed(Plugin*) override { destroyed = true; }

  // Identifiers start at 1 and grow by one per call.
  std::uint64_t newIdentifier() override { return ++last; }
  String<char>* getPreferredLanguageInto(String<char>* result) override {
    // `result` is uninitialized storage, so the answer is placement-constructed there.
    return new (result) String<char>(String<char>::fromView("en"));
  }
  // Every setting is reported not given, except the embedded-override value, which is answered
  // false.
  void getSetting(Setting& setting, SettingValue* value) override {
    value->type = kSettingNotGiven;
    if (setting.kind == kSettingKindValue &&
        kSettingOverrideEmbedded.matches(setting.group.view(), setting.name.view())) {
      value->type = kSettingTypeBoolean;
      value->payload.boolean = 0;
    }
  }
  void streamAdded(StreamInterface* stream) override {
    // At most four streams are kept, and `count` stops at four as well.
    if (count < 4) streams[count++] = stream;
  }
  void streamRemoved(std::uint64_t) override {}
  void selectStream(std::uint64_t, std::uint32_t) override {}

  std::uint64_t last = 0;
  StreamInterface* streams[4] = {};
  int count = 0;
  bool destroyed = false;
};

int fail(const char* what) {
  std::fprintf(stderr, "bare_host: %s\n", what);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return fail("usage: bare_host MODULE URL");
  // RTLD_NOW resolves every symbol at load, so an unresolved one fails here.
  void* module = dlopen(argv[1], RTLD_NOW);
  if (module == nullptr) return fail("cannot load the module");
  auto* getPlugin = reinterpret_cast<GetPluginFunction*>(dlsym(module, kGetPluginName));
  if (getPlugin == nullptr) return fail("no _getPlugin");

  Host host;
  Clock clock;
  Plugin* plugin = nullptr;
  // A nonzero return or a null object both count as failure.
  if (getPlugin(&host, &plugin) != 0 || plugin == nullptr) return fail("no plug-in object");
  ContainerInterface* container = nullptr;
  {
    // Scoped, so the identifier string is freed well before the unload.
    String<char> id = String<char>::fromView(kContainerInterfaceName);
    void* found = nullptr;
    if (plugin->queryInterface(id, &found) != kStatusOk) return fail("no container");
    container = static_cast<ContainerInterface*>(found);
  }
  container->attach(&host, host.newIdentifier());
  String<unsigned char> url = String<unsigned char>::fromView(argv[2]);
  // The descriptor points at `url`, which therefore lives until just before dlclose.
  SourceDescriptor source{0, &url};
  if (!container->probe(&source, 0, 0, nullptr)) return fail("probe refused");
  if (container->open(&source) != kStatusOk) return fail("open refused");
  {
    // Every answer that hands out a String or a List, freed here, before the unload.
    const List<std::uint64_t> presentations = container->getPresentations();
    // If there are no presentations, at(0) answers 0.
    if (container->activatePresentation(presentations.at(0)) != kStatusOk) return fail("activation refused");
    if (container->getUrl().view() != argv[2]) return fail("another URL");
    if (container->getMimeType(0).view() != "text/x-sub") return fail("another MIME type");
    if (container->getPresentationName(presentations.at(0)).length != 0) return fail("a presentation name");
  }
  // The source must have produced exactly one stream.
  if (host.count != 1) return fail("not one stream");
  StreamInterface* const stream = host.streams[0];
  if (stream->getLinkedStreams(0).nodeCount != 0) return fail("a linked stream");
  String<unsigned char> name;
  if (!stream->getStreamInfo(&name, nullptr, nullptr, 0)) return fail("no stream name");
  if (stream->setClock(&clock) != kStatusOk) return fail("no clock taken");

  int chunks = 0;
  std::uint32_t firstStart = 0;
  char firstText[256] = {};
  // Read until the stream yields an OK status with a null chunk; not-yet only advances the clock.
  for (;;) {
    MediaChunk* chunk = nullptr;
    const Status status = stream->readStream(&chunk);
    if (status == kStatusNotYet) {
      clock.now += 1000;
      continue;
    }
    if (status != kStatusOk) return fail("a read failed");
    if (chunk == nullptr) break;
    // Only the first chunk is copied, at most 255 bytes, so the zero-filled buffer stays
    // terminated.
    if (chunks++ == 0) {
      const std::uint8_t* data = chunk->lockData();
      firstStart = chunk->timestamp;
      for (std::uint32_t i = 0; i < chunk->dataLength && i + 1 < sizeof firstText; ++i) {
        firstText[i] = static_cast<char>(data[i]);
      }
      chunk->unlockData();
    }
    // Each chunk goes back to its allocator, first one included.
    chunk->dispose();
  }
  container->closeStreams(false);
  deleteObject(stream);
  // The release must leave zero references and must have fired pluginDestroyed.
  if (plugin->releaseReference() != 0 || !host.destroyed) return fail("the plug-in object did not end");
  // The last two strings are freed before the unload.
  name.clear();
  url.clear();
  if (dlclose(module) != 0) return fail("cannot unload the module");
  // Prints "N chunks, first at T ms: TEXT".
  std::printf("%d chunks, first at %u ms: %s\n", chunks, static_cast<unsigned>(firstStart), firstText);
  return 0;
}
