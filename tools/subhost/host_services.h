// The host's side of the plug-in boundary: the PluginHost given to
// _getPlugin, the ContainerOwner given to attach, and the format list given
// to probe. They answer from the command line's settings and record what the
// plug-in announces. The plug-in calls them on the host's thread, under its
// own locks; none of them lets an exception out.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "options.h"
#include <subcontainer/framework/portable_string.h>
#include <subcontainer/framework/setting.h>
#include <subcontainer/plugin/host_interfaces.h>
#include <subcontainer/plugin/status.h>
#include <subcontainer/plugin/wire_values.h>

namespace Kelvo::subhost {

// What the host tells the plug-in.
struct HostSettings {
  std::optional<std::string> codepage;  // kSettingCodePageName
  bool overrideEmbedded = false;        // kSettingOverrideEmbedded
  std::optional<FrameRate> frameRate;   // kSettingFrameRatio, as a frame duration
  std::string preferredLanguage;        // CODE or CODE-REGION, or empty
  bool utf8Supported = true;            // the answer to isFormatSupported(kFormatCodeUtf8)
};

// The language of a POSIX locale name as CODE or CODE-REGION: "de_AT.UTF-8@euro"
// gives "de-AT"; "C", "POSIX" and "" give "".
std::string languageFromLocaleName(std::string_view localeName);

class HostServices final : public PluginHost, public ContainerOwner {
 public:
  explicit HostServices(HostSettings hostSettings);
  HostServices(const HostServices&) = delete;
  HostServices& operator=(const HostServices&) = delete;
  ~HostServices();

  // PluginHost: true for kFormatCodeUtf8 unless the settings say otherwise,
  // false for any other format.
  bool isFormatSupported(String<char>& format) override;
  void pluginDestroying(Plugin* plugin) override;
  void pluginDestroyed(Plugin* plugin) override;

  // ContainerOwner: identifiers count up from 1.
  std::uint64_t newIdentifier() override;
  String<char>* getPreferredLanguageInto(String<char>* result) override;
  // kSettingOverrideEmbedded as a boolean; kSettingCodePageName as a string
  // when a code page is set; kSettingFrameRatio as the frame duration
  // (denominator, numerator) of the frame rate when one is set; anything else
  // as kSettingNotGiven.
  void getSetting(Setting& setting, SettingValue* value) override;
  // The host owns an announced stream from now on (see takeStreams); one it
  // has no memory to record is set aside (see streamsLost).
  void streamAdded(StreamInterface* stream) override;
  void streamRemoved(std::uint64_t streamId) override;
  void selectStream(std::uint64_t streamId, std::uint32_t flag) override;

  // The streams announced so far, in order; they stay the host's to delete.
  const std::vector<StreamInterface*>& streams() const { return announced; }
  // Hands the announced streams to the caller, who deletes them once the
  // container no longer uses them (after closeStreams).
  std::vector<StreamInterface*> takeStreams();
  // The stream last selected, or kNoIdentifier.
  std::uint64_t selectedStream() const { return selected; }
  // Whether the plug-in object reported its destruction.
  bool pluginGone() const { return destroyed; }
  // Whether a stream was announced while memory ran out: the activation that
  // announced it did not complete.
  bool streamsLost() const { return lostCount != 0; }
  // Deletes the streams set aside. Requires: the container no longer uses
  // them (after closeStreams).
  void deleteLostStreams();

 private:
  HostSettings settings;
  String<char> codepageName;  // the kSettingCodePageName answer, valid while this object lives
  std::uint64_t lastIdentifier = 0;
  std::vector<StreamInterface*> announced;
  // Room that needs no allocation; more streams lost than this leak.
  std::array<StreamInterface*, 4> lost{};
  std::size_t lostCount = 0;
  std::uint64_t selected = kNoIdentifier;
  bool destroyed = false;
};

// The format records that probe appends when the host lacks a format.
class FormatRecords final : public FormatList {
 public:
  FormatRecords() = default;
  FormatRecords(const FormatRecords&) = delete;
  FormatRecords& operator=(const FormatRecords&) = delete;
  ~FormatRecords() = default;

  void append(const StreamFormat& format) override;

  std::vector<StreamFormat> records;
};

}  // namespace Kelvo::subhost
