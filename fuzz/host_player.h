// The host fuzzer's host: it drives the loaded module through its tables as
// a host does, with an owner and two media clocks of its own, and writes
// down, in the lines the model writes (host_lines.h), every callback its
// objects hear and every answer a call gives. A callback armed by the script
// calls back into the container or a stream once; a step may have one of
// its allocations refused. It keeps to what the contract requires of a
// host: it calls no stream of an ended plug-in object, deletes no stream a
// call is using, and disposes of every chunk before the last release.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "host_lines.h"
#include "host_model.h"
#include "host_script.h"
#include "test_host.h"
#include <subcontainer/container/container_interface.h>
#include <subcontainer/container/stream_interface.h>
#include <subcontainer/framework/media_buffer.h>
#include <subcontainer/plugin/host_interfaces.h>
#include <subcontainer/plugin/plugin.h>

namespace Kelvo::fuzzing::host {

// How the owner answers: the settings bytes of fuzz_support.h's
// configureOwner, the preferred language, and whether the host takes UTF-8.
struct HostAnswers {
  std::uint8_t settings = 0;
  std::uint8_t ratio = 0;
  std::string language;
  bool takesUtf8 = true;
};

class HostPlayer final : public PluginHost, public ContainerOwner {
 public:
  // Makes a plug-in object and attaches its container, with containerIdOf(1).
  HostPlayer(GetPluginFunction* getPlugin, const std::vector<FileFacts>* files, const HostAnswers& answers);
  HostPlayer(const HostPlayer&) = delete;
  HostPlayer& operator=(const HostPlayer&) = delete;

  bool ready() const { return container_ != nullptr; }

  // Plays `step` and returns its lines; `*refusalMet` tells whether the step
  // made the call whose allocation was to be refused and met the refusal.
  Transcript run(const Step& step, bool* refusalMet);
  // What every host does at the end (HostModel::end).
  Transcript end();

  // PluginHost
  bool isFormatSupported(String<char>& format) override;
  void pluginDestroying(Plugin* plugin) override;
  void pluginDestroyed(Plugin* plugin) override;

  // ContainerOwner
  std::uint64_t newIdentifier() override;
  String<char>* getPreferredLanguageInto(String<char>* result) override;
  void getSetting(Setting& setting, SettingValue* value) override;
  void streamAdded(StreamInterface* stream) override;
  void streamRemoved(std::uint64_t streamId) override;
  void selectStream(std::uint64_t streamId, std::uint32_t flag) override;

 private:
  class Clock final : public MediaClock {
   public:
    std::int32_t getMediaTime() override;
    HostPlayer* player = nullptr;
    int index = 0;
    std::int32_t now = 0;
  };
  struct HeldChunk {
    MediaChunk* chunk;
    std::string text;  // as it was handed out
  };

  template <typename Body>
  auto enter(Body&& body);
  void line(const std::string& text) { out_.push_back(text); }
  void call(const Call& call, std::optional<std::uint64_t> thisStream);
  void fire(Callback callback, std::optional<std::uint64_t> thisStream);
  bool acquire();

  void open(File file);
  void probe(File file, bool withList);
  void presentations();
  void activate(bool wrongId);
  void close(bool skip);
  Status read(std::uint64_t id, bool keep, bool* delivered);
  void play(std::uint64_t id, bool keep);
  void seek(std::uint64_t id, std::uint32_t time, bool withResult);
  Status findNext(std::uint64_t id, std::uint32_t time, bool withResult, std::uint32_t* found);
  void setRate(std::uint64_t id, std::int32_t rate);
  void reset(std::uint64_t id);
  void setClock(std::uint64_t id, int clock);
  void remove(std::uint64_t id);
  void dispose(std::size_t index);
  void disposeAll();
  void url();
  void sourceSize(bool withResult);
  void mime(std::uint8_t choice);
  void containerQuestions();
  void streamQuestions(std::uint64_t id, std::uint8_t choice);
  void addReference();
  void attach(std::uint64_t containerId);
  void release(bool closeFirst, bool again);

  GetPluginFunction* getPlugin_;
  const std::vector<FileFacts>* files_;
  testing::FakeOwner answers_;  // answers the settings
  std::string language_;
  bool takesUtf8_;

  Plugin* plugin_ = nullptr;
  ContainerInterface* container_ = nullptr;
  int pluginNumber_ = 1;
  std::int32_t references_ = 1;
  Plugin* ending_ = nullptr;  // the object whose last release is in progress

  std::map<std::uint64_t, StreamInterface*> streams_;  // held, by identifier
  std::map<std::uint64_t, int> objectOf_;              // the plug-in object that handed each over
  std::map<std::uint64_t, int> clockOf_;               // the clock each was given
  std::vector<std::uint64_t> held_;
  std::set<std::uint64_t> orphans_;
  std::vector<std::uint64_t> busy_;
  std::vector<std::uint64_t> reading_;  // streams inside readStream, innermost last
  std::array<Clock, 2> clocks_;
  std::vector<HeldChunk> chunks_;
  std::uint64_t knownPresentation_ = kNoIdentifier;
  std::uint64_t nextIdentifier_ = 1;
  bool noIdentifierNext_ = false;

  std::array<std::optional<Armed>, static_cast<std::size_t>(Callback::kCount)> armed_;
  bool reactions_ = true;
  std::optional<std::uint64_t> refusal_;  // for the next step
  bool refuseNextCall_ = false;           // this step's first call meets it
  std::uint64_t refuseAt_ = 0;
  bool refusalMet_ = false;
  Transcript out_;
};

}  // namespace Kelvo::fuzzing::host
