/*
 * Implements the host callbacks that the plug-in calls. Setting answers come from the HostSettings
 * kept at construction. Streams the plug-in announces are collected in order for the caller to
 * take, and the last identifier handed out and the last selected stream are recorded for the
 * caller to read. Each callback that allocates catches std::bad_alloc itself, so no exception
 * escapes to the plug-in. A stream that cannot be recorded goes into a fixed four-slot array
 * instead, which deleteLostStreams empties.
 */
#include "host_services.h"

#include <new>
#include <utility>

#include <subcontainer/container/stream_interface.h>

namespace Kelvo::subhost {

// The language ends at the first "." or "@": for "de_AT.UTF-8@euro", end is 5, giving "de_AT" and
// then "de-AT". With neither character, end is npos and substr takes the whole name.
std::string languageFromLocaleName(std::string_view localeName) {
  const std::size_t end = localeName.find_first_of(".@");
  std::string language(localeName.substr(0, end));
  if (language == "C" || language == "POSIX") return std::string();
  for (char& c : language) {
    if (c == '_') c = '-';
  }
  return language;
}

HostServices::HostServices(HostSettings hostSettings) : settings(std::move(hostSettings)) {
  if (settings.codepage) codepageName.assign(String<char>::fromView(*settings.codepage));
}

HostServices::~HostServices() = default;

bool HostServices::isFormatSupported(String<char>& format) {
  return settings.utf8Supported && format.view() == kFormatCodeUtf8;
}

void HostServices::pluginDestroying(Plugin* /*plugin*/) {}

void HostServices::pluginDestroyed(Plugin* /*plugin*/) { destroyed = true; }

std::uint64_t HostServices::newIdentifier() { return ++lastIdentifier; }

String<char>* HostServices::getPreferredLanguageInto(String<char>* result) {
  // Built at the plug-in's address; no exception goes back across.
  try {
    return new (result) String<char>(String<char>::fromView(settings.preferredLanguage));
  } catch (const std::bad_alloc&) {
    return new (result) String<char>();
  }
}

void HostServices::getSetting(Setting& setting, SettingValue* value) {
  if (value == nullptr) return;
  // Set first so that an unknown setting, or a code page or frame rate the settings do not give,
  // answers kSettingNotGiven.
  value->type = kSettingNotGiven;
  const std::string_view group = setting.group.view();
  const std::string_view name = setting.name.view();
  if (kSettingOverrideEmbedded.matches(group, name)) {
    value->type = kSettingTypeBoolean;
    value->payload.boolean = settings.overrideEmbedded ? 1 : 0;
  } else if (kSettingCodePageName.matches(group, name) && settings.codepage) {
    value->type = kSettingTypeString;
    value->payload.text = &codepageName;
  } else if (kSettingFrameRatio.matches(group, name) && settings.frameRate) {
    // The plug-in wants the duration of a frame: the rate's fraction upside down.
    value->type = kSettingTypeRatio;
    // For example, 24000/1001 frames per second gives the ratio (1001, 24000), that is 1001/24000
    // s per frame.
    value->payload.ratio.first = settings.frameRate->denominator;
    value->payload.ratio.second = settings.frameRate->numerator;
  }
}

void HostServices::streamAdded(StreamInterface* stream) {
  try {
    announced.push_back(stream);
  } catch (const std::bad_alloc&) {
    // Out of memory: the stream is set aside, to be deleted with the others.
    if (lostCount < lost.size()) lost[lostCount] = stream;
    // lostCount still counts past the four slots, so streamsLost reports the loss however many
    // streams were lost; deleteLostStreams bounds its loop by the array size.
    ++lostCount;
  }
}

void HostServices::deleteLostStreams() {
  for (std::size_t i = 0; i < lostCount && i < lost.size(); ++i) deleteObject(lost[i]);
  lostCount = 0;
}

void HostServices::streamRemoved(std::uint64_t /*streamId*/) {}

void HostServices::selectStream(std::uint64_t streamId, std::uint32_t /*flag*/) { selected = streamId; }

// std::exchange leaves announced empty, so later calls to streams() or takeStreams see only
// streams announced afterwards.
std::vector<StreamInterface*> HostServices::takeStreams() { return std::exchange(announced, {}); }

void FormatRecords::append(const StreamFormat& format) {
  try {
    records.push_back(format);
  } catch (const std::bad_alloc&) {
    // The record is lost; the probe's answer still says the format is missing.
  }
}

}  // namespace Kelvo::subhost
