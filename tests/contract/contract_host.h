// A host written from the installed headers alone, as a third party writes
// one: it loads the module with the platform loader, makes a plug-in object,
// attaches its owner to the container and keeps every stream it is handed
// until it ends. Its owner may be called from several threads at once, as
// the headers allow; it records what it was told, and a test may run code of
// its own inside any callback, as a host may.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <new>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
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

// The owner's callbacks, and the clock's question, by name.
enum class Callback {
  newIdentifier,
  getSetting,
  preferredLanguage,
  streamAdded,
  streamRemoved,
  selectStream,
  mediaTime
};

class ContractHost final : public PluginHost, public ContainerOwner {
 public:
  // PluginHost
  bool isFormatSupported(String<char>& format) override { return format.view() == kFormatCodeUtf8; }
  void pluginDestroying(Plugin* plugin) override { note("destroying", plugin); }
  void pluginDestroyed(Plugin* plugin) override { note("destroyed", plugin); }

  // ContainerOwner
  std::uint64_t newIdentifier() override {
    hook(Callback::newIdentifier);
    return ++lastIdentifier;
  }
  String<char>* getPreferredLanguageInto(String<char>* result) override {
    hook(Callback::preferredLanguage);
    return testing::answerString(result, "en");
  }
  // Answers through answerSetting when it is set, else gives no setting.
  void getSetting(Setting& setting, SettingValue* value) override {
    ++settingsAsked;
    hook(Callback::getSetting);
    value->type = kSettingNotGiven;
    if (answerSetting) answerSetting(setting, value);
  }
  void streamAdded(StreamInterface* stream) override {
    {
      const std::lock_guard<std::mutex> guard(mutex);
      added.push_back(stream);
    }
    hook(Callback::streamAdded);
  }
  void streamRemoved(std::uint64_t streamId) override {
    {
      const std::lock_guard<std::mutex> guard(mutex);
      removed.push_back(streamId);
    }
    hook(Callback::streamRemoved);
  }
  void selectStream(std::uint64_t streamId, std::uint32_t /*flag*/) override {
    {
      const std::lock_guard<std::mutex> guard(mutex);
      selected.push_back(streamId);
    }
    hook(Callback::selectStream);
  }

  std::vector<StreamInterface*> streamsAdded() {
    const std::lock_guard<std::mutex> guard(mutex);
    return added;
  }
  std::vector<std::uint64_t> streamsRemoved() {
    const std::lock_guard<std::mutex> guard(mutex);
    return removed;
  }
  std::vector<std::uint64_t> streamsSelected() {
    const std::lock_guard<std::mutex> guard(mutex);
    return selected;
  }

  // Runs first in every callback, on the thread the plug-in called from.
  // Set while no other thread uses the container.
  std::function<void(Callback)> onCallback;
  std::function<void(Setting&, SettingValue*)> answerSetting;

  std::atomic<std::uint64_t> lastIdentifier{0};
  std::atomic<int> settingsAsked{0};
  // What the PluginHost heard: "destroying" and "destroyed", each with the pointer.
  std::vector<std::pair<std::string, Plugin*>> events;

 private:
  void hook(Callback callback) {
    if (onCallback) onCallback(callback);
  }
  void note(const char* what, Plugin* plugin) {
    const std::lock_guard<std::mutex> guard(mutex);
    events.emplace_back(what, plugin);
  }

  std::mutex mutex;
  std::vector<StreamInterface*> added;
  std::vector<std::uint64_t> removed;
  std::vector<std::uint64_t> selected;
};

// A clock at `now` that runs `onAsked` (when set) inside every question and
// counts the questions.
class HookClock final : public MediaClock {
 public:
  std::int32_t getMediaTime() override {
    ++asked;
    if (onAsked) onAsked();
    return now.load();
  }
  std::atomic<std::int32_t> now{0};
  std::atomic<int> asked{0};
  std::function<void()> onAsked;
};

// A call made on a thread of its own, to tell whether it waits for a lock
// that the calling thread holds.
class OtherThread {
 public:
  explicit OtherThread(std::function<void()> call)
      : thread([this, call = std::move(call)] {
          call();
          done = true;
        }) {}
  OtherThread(const OtherThread&) = delete;
  OtherThread& operator=(const OtherThread&) = delete;
  ~OtherThread() { join(); }

  // Whether the call is still running after a while far longer than an
  // unhindered call takes: it waits for something. (Under a heavy load an
  // unhindered call may still be running, which makes a wait seen where
  // none is expected: callers ask this only where they expect one.)
  bool stillWaiting() {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    return !done.load();
  }
  // Whether the call ends within the longest time a call that waits for
  // nothing could take (20 s), returning as soon as it does.
  bool ends() {
    for (int i = 0; i < 2000 && !done.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return done.load();
  }
  // Waits for the call to end.
  void join() {
    if (thread.joinable()) thread.join();
  }
  bool finished() const { return done.load(); }

 private:
  std::atomic<bool> done{false};
  std::thread thread;
};

// The loaded module, one plug-in object and its container with this host
// attached. At its end the host closes the streams, deletes every stream it
// was handed and releases the object; the module is unloaded last.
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
    container->attach(&host, containerId);
  }
  ModuleRig(const ModuleRig&) = delete;
  ModuleRig& operator=(const ModuleRig&) = delete;
  ~ModuleRig() { end(); }

  bool ready() const { return container != nullptr; }

  // Closes the streams, deletes them and releases the object, once.
  void end() {
    host.onCallback = nullptr;
    if (container != nullptr) container->closeStreams(false);
    container = nullptr;
    for (StreamInterface* stream : host.streamsAdded()) {
      if (deleted.insert(stream).second) deleteObject(stream);
    }
    if (plugin != nullptr) plugin->releaseReference();
    plugin = nullptr;
  }
  // Deletes a stream the host was handed, as a host may at any time.
  void deleteStream(StreamInterface* stream) {
    if (deleted.insert(stream).second) deleteObject(stream);
  }

  static constexpr std::uint64_t containerId = 77;
  testing::LoadedModule module;
  ContractHost host;
  Plugin* plugin = nullptr;
  ContainerInterface* container = nullptr;

 private:
  std::set<StreamInterface*> deleted;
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
