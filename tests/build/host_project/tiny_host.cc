// A small host written from the README against the installed headers: it
// loads the installed module, opens the source named by its one argument (a
// file URL), reads every chunk through the chunk's own type, disposes of each,
// and releases the plug-in. It prints the module's path, two fixed answers of
// its own objects, whether the logging library it links is switched on, and
// how many chunks it read.
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include <subcontainer/container/container_interface.h>
#include <subcontainer/container/stream_interface.h>
#include <subcontainer/framework/media_buffer.h>
#include <subcontainer/kelvo_logging.h>
#include <subcontainer/plugin/host_interfaces.h>
#include <subcontainer/plugin/plugin.h>
#include <subcontainer/plugin/wire_values.h>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace {

class Clock final : public Kelvo::MediaClock {
 public:
  std::int32_t getMediaTime() override { return now; }
  std::int32_t now = 1500;
};

class Host final : public Kelvo::PluginHost, public Kelvo::ContainerOwner {
 public:
  bool isFormatSupported(Kelvo::String<char>& format) override { return format.view() == Kelvo::kFormatCodeUtf8; }
  void pluginDestroying(Kelvo::Plugin*) override {}
  void pluginDestroyed(Kelvo::Plugin*) override { destroyed = true; }

  std::uint64_t newIdentifier() override { return ++last; }
  Kelvo::String<char>* getPreferredLanguageInto(Kelvo::String<char>* result) override {
    return new (result) Kelvo::String<char>(Kelvo::String<char>::fromView("en"));
  }
  void getSetting(Kelvo::Setting&, Kelvo::SettingValue* value) override { value->type = Kelvo::kSettingNotGiven; }
  void streamAdded(Kelvo::StreamInterface* stream) override { streams.push_back(stream); }
  void streamRemoved(std::uint64_t) override {}
  void selectStream(std::uint64_t, std::uint32_t) override {}

  std::uint64_t last = 0;
  std::vector<Kelvo::StreamInterface*> streams;
  bool destroyed = false;
};

Kelvo::GetPluginFunction* loadModule(const char* path) {
#if defined(_WIN32)
  HMODULE module = LoadLibraryA(path);
  if (module == nullptr) return nullptr;
  const FARPROC entry = GetProcAddress(module, Kelvo::kGetPluginName);
  Kelvo::GetPluginFunction* getPlugin = nullptr;
  std::memcpy(&getPlugin, &entry, sizeof getPlugin);  // the entry's real type
  return getPlugin;
#else
  void* module = dlopen(path, RTLD_NOW);
  return module == nullptr ? nullptr
                           : reinterpret_cast<Kelvo::GetPluginFunction*>(dlsym(module, Kelvo::kGetPluginName));
#endif
}

// The chunks read from `stream` to its end, each disposed of; -1 on a failure.
int readAll(Kelvo::StreamInterface* stream, Clock& clock) {
  if (stream->setClock(&clock) != Kelvo::kStatusOk) return -1;
  int count = 0;
  for (;;) {
    Kelvo::MediaChunk* chunk = nullptr;
    const Kelvo::Status status = stream->readStream(&chunk);
    if (status == Kelvo::kStatusNotYet) {
      clock.now += 1000;
      continue;
    }
    if (status != Kelvo::kStatusOk) return -1;
    if (chunk == nullptr) return count;
    const std::uint8_t* text = chunk->lockData();  // through the chunk's own type: its table
    const bool whole = text != nullptr && chunk->dataLength <= chunk->bufferSize;
    chunk->unlockData();
    chunk->dispose();
    if (!whole) return -1;
    ++count;
  }
}

}  // namespace

int main(int argc, char** argv) {
  static_assert(sizeof(Kelvo::StreamFormat) == 20);
  Clock clock;
  Kelvo::MediaClock& asSeenByAStream = clock;
  std::printf("%s\n%d %d\n", SUBCONTAINER_MODULE, asSeenByAStream.getMediaTime(), argc == 2 ? 0 : 1);
  if (argc != 2) return 1;
  // Through the library's import: switched off, whatever the environment says.
  if (KelvoLog_configure(nullptr) != 0) return 9;
  std::printf("logging %s\n", KelvoLog_isEnabled() ? "on" : "off");

  Kelvo::GetPluginFunction* const getPlugin = loadModule(SUBCONTAINER_MODULE);
  if (getPlugin == nullptr) return 2;
  Host host;
  Kelvo::Plugin* plugin = nullptr;
  getPlugin(&host, &plugin);
  if (plugin == nullptr) return 3;
  Kelvo::String<char> id = Kelvo::String<char>::fromView("velmora.interface.container");
  void* found = nullptr;
  if (plugin->queryInterface(id, &found) != Kelvo::kStatusOk) return 4;
  auto* container = static_cast<Kelvo::ContainerInterface*>(found);
  container->attach(&host, host.newIdentifier());
  Kelvo::String<unsigned char> url = Kelvo::String<unsigned char>::fromView(argv[1]);
  Kelvo::SourceDescriptor source{0, &url};
  if (container->open(&source) != Kelvo::kStatusOk) return 5;
  if (container->activatePresentation(container->getPresentations().at(0)) != Kelvo::kStatusOk) return 6;
  int chunks = 0;
  for (Kelvo::StreamInterface* stream : host.streams) {
    const int read = readAll(stream, clock);
    if (read < 0) return 7;
    chunks += read;
  }
  container->closeStreams(false);
  for (Kelvo::StreamInterface* stream : host.streams) Kelvo::deleteObject(stream);
  if (plugin->releaseReference() != 0 || !host.destroyed) return 8;
  std::printf("%d chunks read and disposed of\n", chunks);
  return 0;
}
