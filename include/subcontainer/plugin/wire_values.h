// The plain values that cross the boundary: the numbers and codes the plug-in
// hands the host in its answers and records, the setting names it asks the
// host for, and its rules on sources, so that a host need not copy them.
// Status values are in status.h, setting kinds in setting.h, the tags of a
// setting answer in host_interfaces.h, the interface name in
// container_interface.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace Kelvo {

// ---- The overlay stream

// getStreamType's answer; meaning unknown: what hosts expect.
inline constexpr std::uint32_t kOverlayStreamType = 320;
// The width and height getProperties reports; meaning unknown: what hosts expect.
inline constexpr std::int32_t kOverlayPictureWidth = 640;
inline constexpr std::int32_t kOverlayPictureHeight = 480;
// readStream hands out an entry at the earliest this many milliseconds before its start, by the host's clock.
inline constexpr std::uint32_t kChunkLeadMs = 500;
// The rate a stream starts at: positive reads forwards, negative backwards, 0 not at all; the meaning of its
// size is unknown: what hosts expect.
inline constexpr std::int32_t kForwardRate = 1000;

// ---- The stream format

// The format code of a stream's text (a StreamFormat's code, zero-padded); probe asks isFormatSupported for it.
inline constexpr std::string_view kFormatCodeUtf8 = "UTF8";
// A StreamFormat's recordSize: the record's own size in bytes.
inline constexpr std::uint32_t kStreamFormatRecordSize = 20;
// A StreamFormat's unitSize; meaning unknown: what hosts expect.
inline constexpr std::uint32_t kStreamFormatUnitSize = 4;

// ---- Chunks

// The option of the allocator that makes the chunks a host is handed; meaning unknown: what hosts expect.
inline constexpr std::int32_t kChunkAllocatorOption = 8;

// ---- The container

// getMimeTypePriority's and lookupMimeType's answer for each MIME type taken; meaning unknown: what hosts expect.
inline constexpr std::int32_t kMimeTypePriority = 1;
// lookupMimeType's answer for a MIME type the container does not take.
inline constexpr std::int32_t kMimeTypeNotTaken = -1;
// What activatePresentation passes to selectStream with the stream it picks; meaning unknown: what hosts expect.
inline constexpr std::uint32_t kSelectStreamFlag = 1;

// ---- Sources

// probe looks for a time line only in this many bytes at the start of a source (all of a shorter one).
inline constexpr std::uint32_t kProbeWindowBytes = 1024;
// The largest source open reads, in bytes (2 GiB less one): its length is a signed 32-bit count.
inline constexpr std::uint32_t kLargestSourceBytes = 0x7FFFFFFFu;

// Whether open takes a source named `url` at all: its extension, from the last ".", is ".sub" or ".txt"
// exactly (case matters). probe looks at no name.
constexpr bool hasOpenableExtension(std::string_view url) {
  const std::size_t dot = url.rfind('.');
  if (dot == std::string_view::npos) return false;
  const std::string_view extension = url.substr(dot);
  return extension == ".sub" || extension == ".txt";
}

// ---- Settings

// A setting the plug-in asks the owner's getSetting for, always of kind kSettingKindValue.
struct SettingName {
  std::string_view group;
  std::string_view name;

  // Whether a question with `askedGroup` and `askedName` asks for this setting.
  constexpr bool matches(std::string_view askedGroup, std::string_view askedName) const {
    return askedGroup == group && askedName == name;
  }
};
// Answered with a boolean: false lets a byte-order mark at the start of the file name its encoding.
inline constexpr SettingName kSettingOverrideEmbedded{"CodePage", "OverrideEmbedded"};
// Answered with a string: the code page to decode the file with.
inline constexpr SettingName kSettingCodePageName{"CodePage", "Name"};
// Answered with a ratio: a frame's duration in seconds, multiplier over divisor, for "[DELAY]" frame counts.
inline constexpr SettingName kSettingFrameRatio{"FrameRate", "Ratio"};
// The type tag a host writes for a setting it does not give; any tag but the one asked for counts as none.
inline constexpr std::uint8_t kSettingNotGiven = 0;

}  // namespace Kelvo
