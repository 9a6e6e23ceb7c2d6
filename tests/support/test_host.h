// Host-side fakes for tests: a plug-in host, a container owner and a media
// clock that record what the plug-in asks of them.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host_answer.h"
#include <subcontainer/framework/portable_string.h>
#include <subcontainer/plugin/host_interfaces.h>
#include <subcontainer/plugin/wire_values.h>

namespace Kelvo::testing {

// Records, in call order, each format the plug-in asks about and each destroy notification;
// supportsFormats is the one answer given to every format query.
class FakePluginHost final : public PluginHost {
 public:
  bool isFormatSupported(String<char>& format) override {
    formatsAsked.push_back(format.toStdString());
    return supportsFormats;
  }
  // The pairs let a test check that "destroying" came before "destroyed" for the same plug-in
  // pointer.
  void pluginDestroying(Plugin* plugin) override { events.emplace_back("destroying", plugin); }
  void pluginDestroyed(Plugin* plugin) override { events.emplace_back("destroyed", plugin); }

  bool supportsFormats = true;
  std::vector<std::string> formatsAsked;
  std::vector<std::pair<std::string, Plugin*>> events;
};

// Answers settings from a table keyed "Group/Name"; anything else gets
// kSettingNotGiven.
class FakeOwner final : public ContainerOwner {
 public:
  struct Answer {
    std::uint8_t type = kSettingNotGiven;
    bool boolean = false;
    std::int32_t first = 0;
    std::int32_t second = 0;
    std::string text;
  };

  std::uint64_t newIdentifier() override {
    ++identifiersHanded;
    // With the default nextIdentifier the answers run 100, 101, 102 and so on; identifiersHanded
    // counts the calls.
    return nextIdentifier++;
  }
  String<char>* getPreferredLanguageInto(String<char>* result) override {
    // languageQueries counts every call, whatever preferredLanguage holds.
    ++languageQueries;
    return answerString(result, preferredLanguage);
  }
  void getSetting(Setting& setting, SettingValue* value) override {
    // Built as "Group/Name", the same form keyOf makes from a SettingName, so a setter given a
    // SettingName and the plug-in's query land on the same table entry.
    const std::string key = setting.group.toStdString() + "/" + setting.name.toStdString();
    // Every query is recorded with its kind, whether or not the table answers it.
    settingsAsked.push_back(key);
    kindsAsked.push_back(setting.kind);
    const auto found = answers.find(key);
    if (found == answers.end()) {
      value->type = kSettingNotGiven;
      return;
    }
    value->type = found->second.type;
    // Only the payload member that matches the answer's type is written; the others are left as
    // the caller set them.
    if (found->second.type == kSettingTypeBoolean) value->payload.boolean = found->second.boolean ? 1 : 0;
    if (found->second.type == kSettingTypeRatio) {
      value->payload.ratio.first = found->second.first;
      value->payload.ratio.second = found->second.second;
    }
    if (found->second.type == kSettingTypeString) {
      // textAnswer owns the string whose pointer goes into the payload. The next string answer
      // replaces it, so a pointer from an earlier query is good only until then.
      textAnswer = std::make_unique<String<char>>(String<char>::fromView(found->second.text));
      value->payload.text = textAnswer.get();
    }
  }
  void streamAdded(StreamInterface* stream) override {
    added.push_back(stream);
    // The callback runs after the stream is recorded, so it already finds the stream in `added`.
    if (onStreamAdded) onStreamAdded(stream);
  }
  void streamRemoved(std::uint64_t streamId) override {
    removed.push_back(streamId);
    if (onStreamRemoved) onStreamRemoved(streamId);
  }
  void selectStream(std::uint64_t streamId, std::uint32_t flag) override {
    // selected and selectFlags grow together: entry i of each comes from the same call.
    selected.push_back(streamId);
    selectFlags.push_back(flag);
  }

  void setBoolean(const std::string& key, bool value) {
    Answer answer;
    answer.type = kSettingTypeBoolean;
    answer.boolean = value;
    // Setting a key again replaces its earlier answer outright.
    answers[key] = answer;
  }
  void setText(const std::string& key, std::string value) {
    Answer answer;
    answer.type = kSettingTypeString;
    answer.text = std::move(value);
    answers[key] = answer;
  }
  void setRatio(const std::string& key, std::int32_t first, std::int32_t second) {
    Answer answer;
    answer.type = kSettingTypeRatio;
    answer.first = first;
    answer.second = second;
    answers[key] = answer;
  }
  // The same for one of the settings the plug-in asks for.
  void setBoolean(const SettingName& setting, bool value) { setBoolean(keyOf(setting), value); }
  void setText(const SettingName& setting, std::string value) { setText(keyOf(setting), std::move(value)); }
  void setRatio(const SettingName& setting, std::int32_t first, std::int32_t second) {
    setRatio(keyOf(setting), first, second);
  }
  static std::string keyOf(const SettingName& setting) {
    return std::string(setting.group) + "/" + std::string(setting.name);
  }

  // Test-adjustable inputs and call records; all are public so a test can set or inspect them
  // directly.
  std::uint64_t nextIdentifier = 100;
  int identifiersHanded = 0;
  std::string preferredLanguage;
  int languageQueries = 0;
  std::map<std::string, Answer> answers;
  std::unique_ptr<String<char>> textAnswer;
  std::vector<std::string> settingsAsked;
  std::vector<std::int32_t> kindsAsked;
  std::vector<StreamInterface*> added;
  std::vector<std::uint64_t> removed;
  std::vector<std::uint64_t> selected;
  std::vector<std::uint32_t> selectFlags;
  std::function<void(StreamInterface*)> onStreamAdded;
  std::function<void(std::uint64_t)> onStreamRemoved;
};

// Answers `now`, or the scripted answers first, one per call. Not guarded:
// the plug-in asks it under the container's lock.
class FakeClock final : public MediaClock {
 public:
  std::int32_t getMediaTime() override {
    ++queries;
    // Scripted answers are used front first; once the script is empty every call returns now.
    // Example: script {5, 7} and now 10 give 5, 7, 10, 10.
    if (script.empty()) return now;
    const std::int32_t answer = script.front();
    script.pop_front();
    return answer;
  }
  std::int32_t now = 0;
  std::deque<std::int32_t> script;
  // Counts every call, scripted or not.
  int queries = 0;
};

}  // namespace Kelvo::testing
