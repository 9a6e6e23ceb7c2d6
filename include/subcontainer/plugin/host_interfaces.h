// The host's objects and records as the plug-in uses them. A host implements
// PluginHost, ContainerOwner, MediaClock and FormatList, and fills the records.
// The plug-in never owns these objects. Operations are called by position:
// keep their order. Records have a fixed layout, checked below.
//
// Lifetime: the host keeps each object alive while the plug-in may call it:
// the PluginHost until the plug-in object has ended, the ContainerOwner while
// it is attached, a MediaClock while a stream holds it, a FormatList for the
// probe it is given to.
//
// Threads and re-entry: the plug-in calls these objects on the thread that
// called it, and never from a thread of its own. A ContainerOwner's
// callbacks come while the container holds its recursive lock, all but two:
// getSetting from probe and newIdentifier from the first getPresentations
// run without it, so an owner may be asked from two threads at once (probe
// on one while open runs on another). Under the lock a callback may call
// back into the container and its streams on the same thread, but must not
// wait for another thread that uses the container. A stream asks its
// MediaClock under the same lock (container/stream_interface.h says what a
// clock may do). None of these objects may let an exception out.
//
// Adding an operation: framework/boundary_abi.h says what changes with it.
#pragma once

#include <cstddef>
#include <cstdint>

#include <subcontainer/framework/boundary_abi.h>
#include <subcontainer/framework/portable_string.h>
#include <subcontainer/framework/setting.h>

namespace Kelvo {

class Plugin;
class StreamInterface;

// The engine that loaded the plug-in; given to _getPlugin.
class PluginHost {
 public:
  // Whether the host can take stream data in the named format (kFormatCodeUtf8).
  virtual bool isFormatSupported(String<char>& format) = 0;
  // Called just before the plug-in object is deleted.
  // Requires: the host does not release the plug-in object again from here.
  virtual void pluginDestroying(Plugin* plugin) = 0;
  // Called just after; `plugin` is an identifier only and must not be used.
  virtual void pluginDestroyed(Plugin* plugin) = 0;

 protected:
  ~PluginHost() = default;
};

// The value record the owner fills in answer to a Setting.
struct SettingValue {
  std::uint8_t type;  // one of the kSettingType values
  std::uint8_t unused[7];
  union {
    std::uint8_t boolean;  // kSettingTypeBoolean: 0 is false
    struct {
      std::int32_t first;
      std::int32_t second;
    } ratio;  // kSettingTypeRatio
    // kSettingTypeString: the owner's; it must outlive the getSetting call,
    // since the plug-in copies it after the call returns, before it calls
    // the owner again.
    String<char>* text;
  } payload;
};
static_assert(offsetof(SettingValue, type) == 0);
static_assert(offsetof(SettingValue, payload) == 8);
static_assert(sizeof(SettingValue) == 8 + (sizeof(void*) > 8 ? sizeof(void*) : 8));

inline constexpr std::uint8_t kSettingTypeBoolean = 1;
inline constexpr std::uint8_t kSettingTypeRatio = 8;
inline constexpr std::uint8_t kSettingTypeString = 11;

// The object that drives a container; given to attach.
class ContainerOwner {
 public:
  // A new identifier, distinct per call; kNoIdentifier means none.
  virtual std::uint64_t newIdentifier() = 0;
  // Builds at `result` the viewer's language (a code, optionally "-" and a
  // region code), with placement new, and returns `result`. The caller frees
  // it through the String's own allocator.
  virtual String<char>* getPreferredLanguageInto(String<char>* result) = 0;
  // Answers `setting` into `value`, always writing the type tag. `setting`
  // lives for this call only. May be called from two threads at once.
  virtual void getSetting(Setting& setting, SettingValue* value) = 0;
  // Hands the owner a new stream, which it owns from now on.
  virtual void streamAdded(StreamInterface* stream) = 0;
  // The stream so named is closed: it reads as empty from now on. It may be
  // a stream the owner was never handed (opened, then closed before an
  // activation announced it); the container ends such a stream itself.
  virtual void streamRemoved(std::uint64_t streamId) = 0;
  // The stream to show; `flag` is always 1, meaning unknown: what hosts expect.
  virtual void selectStream(std::uint64_t streamId, std::uint32_t flag) = 0;

  // getPreferredLanguageInto's result as a value.
  String<char> getPreferredLanguage() {
    return receiveResult<String<char>>([this](auto* result) { return getPreferredLanguageInto(result); });
  }

 protected:
  ~ContainerOwner() = default;
};

// The host's media clock, given to a stream by setClock.
class MediaClock {
 public:
  // The current media time in milliseconds; negative when none is known.
  // Asked under the container's lock (container/stream_interface.h).
  virtual std::int32_t getMediaTime() = 0;

 protected:
  ~MediaClock() = default;
};

// The source handed to probe and open.
struct SourceDescriptor {
  std::uint32_t reserved;
  String<unsigned char>* url;  // UTF-8; owned by the host
};
static_assert(offsetof(SourceDescriptor, url) == sizeof(void*));
static_assert(sizeof(SourceDescriptor) == 2 * sizeof(void*));

// The format of a stream's data: an 8-byte zero-padded code and three integers.
struct StreamFormat {
  char code[8];
  std::uint32_t recordSize;  // kStreamFormatRecordSize
  std::uint32_t unitSize;    // kStreamFormatUnitSize
  std::uint32_t flags;       // 0
};
static_assert(offsetof(StreamFormat, code) == 0);
static_assert(offsetof(StreamFormat, recordSize) == 8);
static_assert(offsetof(StreamFormat, unitSize) == 12);
static_assert(offsetof(StreamFormat, flags) == 16);
static_assert(sizeof(StreamFormat) == 20);

// The caller's growable list of formats that probe may append to; the host
// owns the list and its records.
class FormatList {
 public:
  virtual void append(const StreamFormat& format) = 0;

 protected:
  ~FormatList() = default;
};

}  // namespace Kelvo
