// A host written from the installed headers alone, as a third party writes
// one: it loads the module with the platform loader, makes a plug-in object,
// attaches its owner to the container and keeps every stream it is handed
// until it ends. Its owner may be called from several threads at once, as
// the headers allow, and records what it was told.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "host_answer.h"
#include "loaded_module.h"
#include <subcontainer/container/container_interface.h>
#include <subcontainer/container/stream_interface.h>
#include <subcontainer/framework/media_buffer.h>
#include <subcontainer/plugin/host_interfaces.h>
#include <subcontainer/plugin/plugin.h>
#include <subcontainer/plugin/wire_values.h>

namespace Kelvo::contract {

// The bytes of a chunk, dataLength of them, read under the chunk's lock.
inline std::string textOf(MediaChunk* chunk) {
  const std::uint8_t* data = chunk->lockData();
  std::string text(reinterpret_cast<const char*>(data), chunk->dataLength);
  chunk->unlockData();
  return text;
}

// A file of `entries` entries every 100 ms, each shown for 50 ms, whose text
// is its start time: a chunk tells by itself whether it is the entry it claims.
inline std::string numberedFile(int entries) {
  std::string file;
  for (int i = 0; i < entries; ++i) {
    const int start = i * 100;
    file += "0:0:" + std::to_string(start / 1000) + "." + std::to_string(1000 + start % 1000).substr(1) +
            ",0:0:" + std::to_string(start / 1000) + "." + std::to_string(1050 + start % 1000).substr(1) + "\n" +
            std::to_string(start) + "\n";
  }
  return file;
}

class ContractHost final : public PluginHost, public ContainerOwner {
 public:
  // PluginHost
  bool isFormatSupported(String<char>& format) override { return format.view() == kFormatCodeUtf8; }
  void pluginDestroying(Plugin* /*plugin*/) override { ++destroying; }
  void pluginDestroyed(Plugin* /*plugin*/) override { ++destroyed; }

  // ContainerOwner
  std::uint64_t newIdentifier() override { return ++lastIdentifier; }
  String<char>* getPreferredLanguageInto(String<char>* result) override { return testing::answerString(result, "en"); }
  // Answers no setting; counts the questions, which may come from two threads at once.
  void getSetting(Setting& /*setting*/, SettingValue* value) override {
    ++settingsAsked;
    value->type = kSettingNotGiven;
  }
  void streamAdded(StreamInterface* stream) override {
    {
      const std::lock_guard<std::mutex> guard(mutex);
      added.push_back(stream);
    }
    if (onStreamAdded) onStreamAdded(stream);
  }
  void streamRemoved(std::uint64_t streamId) override {
    const std::lock_guard<std::mutex> guard(mutex);
    removed.push_back(streamId);
  }
  void selectStream(std::uint64_t streamId, std::uint32_t /*flag*/) override {
    const std::lock_guard<std::mutex> guard(mutex);
    selected.push_back(streamId);
  }

  std::vector<StreamInterface*> streamsAdded() {
    const std::lock_guard<std::mutex> guard(mutex);
    return added;
  }

  std::atomic<std::uint64_t> lastIdentifier{0};
  std::atomic<int> settingsAsked{0};
  std::atomic<int> destroying{0};
  std::atomic<int> destroyed{0};
  std::function<void(StreamInterface*)> onStreamAdded;  // set before the container is used

  std::mutex mutex;
  std::vector<StreamInterface*> added;
  std::vector<std::uint64_t> removed;
  std::vector<std::uint64_t> selected;
};

// The loaded module, one plug-in object and its container with this host
// attached. At its end the host closes the streams, deletes every stream it
// was handed and releases the object.
class ModuleRig {
 public:
  ModuleRig() {
    if (!module.ready()) return;
    module.getPlugin()(&host, &plugin);
    if (plugin == nullptr) return;
    String<char> id = String<char>::fromView(kContainerInterfaceName);
    void* found = nullptr;
    if (plugin->queryInterface(id, &found) != kStatusOk) return;
    container = static_cast<ContainerInterface*>(found);
    container->attach(&host, host.newIdentifier());
  }
  ModuleRig(const ModuleRig&) = delete;
  ModuleRig& operator=(const ModuleRig&) = delete;
  ~ModuleRig() {
    if (container != nullptr) container->closeStreams(false);
    for (StreamInterface* stream : host.streamsAdded()) deleteObject(stream);
    if (plugin != nullptr) plugin->releaseReference();
  }

  bool ready() const { return container != nullptr; }

  testing::LoadedModule module;
  ContractHost host;
  Plugin* plugin = nullptr;
  ContainerInterface* container = nullptr;
};

// A source for probe and open, named by a URL that lives as long as it.
class Source {
 public:
  explicit Source(const std::string& url) : text(String<unsigned char>::fromView(url)) { descriptor.url = &text; }
  Source(const Source&) = delete;
  Source& operator=(const Source&) = delete;
  SourceDescriptor* get() { return &descriptor; }
  const std::string& url() const { return name; }

 private:
  String<unsigned char> text;
  SourceDescriptor descriptor{};
  std::string name = text.toStdString();
};

}  // namespace Kelvo::contract
