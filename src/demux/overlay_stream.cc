#include "demux/overlay_stream.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "base/boundary_operation.h"
#include "log/log_statements.h"
#include <subcontainer/plugin/wire_values.h>

namespace Kelvo {
namespace {

// Ends a chunk the stream made but could not hand out.
struct DisposeChunk {
  void operator()(MediaChunk* chunk) const { chunk->dispose(); }
};

// A copy of `value` on `target`'s allocator when `target` is given and
// `value` holds text; copies are staged so a failed call changes nothing.
template <typename T>
std::optional<String<T>> stageCopy(const String<T>* target, const String<T>& value) {
  if (target == nullptr || value.chars == nullptr || value.length == 0) return std::nullopt;
  return std::optional<String<T>>(std::in_place, value, target->allocator);
}

}  // namespace

SubtitleContainer::OverlayStream::OverlayStream(SubtitleContainer* owningContainer, std::uint64_t id,
                                                std::shared_ptr<EntryStore> sorted,
                                                const String<unsigned char>& streamName,
                                                const String<char>& streamLanguage, const String<char>& streamRegion)
    : StreamBase(owningContainer->containerId, id, 0),
      container(owningContainer),
      name(streamName),
      language(streamLanguage),
      region(streamRegion),
      entries(std::move(sorted)) {
  properties.width = kOverlayPictureWidth;
  properties.height = kOverlayPictureHeight;
  format.recordSize = kStreamFormatRecordSize;
  format.unitSize = kStreamFormatUnitSize;
  container->getFormatCode(format.code);
  rate = kForwardRate;
}

SubtitleContainer::OverlayStream::~OverlayStream() = default;

void* SubtitleContainer::OverlayStream::destruct(std::uint32_t flags) { return SUB_DESTRUCT_THIS(flags); }

std::uint32_t SubtitleContainer::OverlayStream::reservedA() { return 0; }

bool SubtitleContainer::OverlayStream::getStreamInfo(String<unsigned char>* nameOut, String<char>* languageOut,
                                                     String<char>* regionOut, std::uint32_t /*unused*/) {
  return guarded(false, [&] {
    auto stagedName = stageCopy(nameOut, name);
    auto stagedLanguage = stageCopy(languageOut, language);
    auto stagedRegion = stageCopy(regionOut, region);
    if (stagedName) nameOut->takeOver(*stagedName);
    if (stagedLanguage) languageOut->takeOver(*stagedLanguage);
    if (stagedRegion) regionOut->takeOver(*stagedRegion);
    return stagedName || stagedLanguage || stagedRegion;
  });
}

StreamFormat* SubtitleContainer::OverlayStream::getStreamFormat() { return &format; }

ImageProperties* SubtitleContainer::OverlayStream::getProperties() { return &properties; }

std::uint32_t SubtitleContainer::OverlayStream::getStreamType() { return kOverlayStreamType; }

Status SubtitleContainer::OverlayStream::setClock(MediaClock* mediaClock) {
  return guarded(kStatusFailure, [&] {
    const std::lock_guard<std::recursive_mutex> guard(container->mutex);
    if (mediaClock == nullptr) return kStatusNotYet;
    clock = mediaClock;
    return kStatusOk;
  });
}

Status SubtitleContainer::OverlayStream::resetPosition() {
  return guarded(kStatusFailure, [&] {
    const std::lock_guard<std::recursive_mutex> guard(container->mutex);
    position = rate > 0 ? 0 : static_cast<std::int32_t>(entries->size()) - 1;
    return kStatusOk;
  });
}

Status SubtitleContainer::OverlayStream::findNextTime(std::uint32_t /*unused*/, std::uint32_t time,
                                                      std::uint32_t* result) {
  return guarded(kStatusFailure, [&] {
    const std::lock_guard<std::recursive_mutex> guard(container->mutex);
    if (result == nullptr) return kStatusFailure;
    const EntryStore& store = *entries;
    if (store.empty()) {
      *result = time;
      return kStatusOk;
    }
    if (rate == 0) return kStatusFailure;
    const EntryTimes& times = store.times();
    if (rate > 0) {
      // The first start at or after `time`, else the end of the last entry.
      const std::size_t found = times.firstStartingAtOrAfter(time);
      *result = found < store.size() ? times.startAt(found) : store.endAt(store.size() - 1);
    } else {
      // The start of the last entry ending before `time`, else just before the first.
      const std::size_t past = times.pastLastEndingBefore(time);
      *result = past > 0 ? times.startAt(past - 1) : times.startAt(0) - 1;
    }
    return kStatusOk;
  });
}

Status SubtitleContainer::OverlayStream::seekStream(std::uint32_t time, std::uint32_t* result,
                                                    std::uint32_t /*flags*/) {
  return guarded(kStatusFailure, [&] {
    const std::lock_guard<std::recursive_mutex> guard(container->mutex);
    const EntryStore& store = *entries;
    if (store.empty()) {
      if (result != nullptr) *result = time;
      return kStatusOk;
    }
    if (rate == 0) return kStatusFailure;
    const EntryTimes& times = store.times();
    const auto count = static_cast<std::int32_t>(store.size());
    std::uint32_t found = 0;
    if (rate > 0) {
      // The first entry still showing at `time`, else past the end.
      position = static_cast<std::int32_t>(times.firstEndingAtOrAfter(time));
      found = position < count ? times.startAt(static_cast<std::size_t>(position)) : store.endAt(store.size() - 1) + 1;
    } else {
      // The last entry starting before `time`, else the first.
      const auto past = static_cast<std::int32_t>(times.firstStartingAtOrAfter(time));
      position = past > 0 ? past - 1 : 0;
      found = past > 0 ? times.startAt(static_cast<std::size_t>(position)) : 0;
    }
    if (result != nullptr) *result = found;
    if (position >= 0 && position < count) {
      logs::kSeekedToEntry.log(static_cast<std::int32_t>(times.startAt(static_cast<std::size_t>(position))));
    } else {
      logs::kSeekedToEdge.log(rate > 0 ? "end" : "beginning");
    }
    return kStatusOk;
  });
}

std::uint32_t SubtitleContainer::OverlayStream::reservedB() { return 0; }

Status SubtitleContainer::OverlayStream::readStream(MediaChunk** chunk) {
  if (chunk == nullptr) return kStatusFailure;
  *chunk = nullptr;
  return guarded(kStatusFailure, [&] {
    const std::lock_guard<std::recursive_mutex> guard(container->mutex);
    if (clock == nullptr) return kStatusNotYet;
    const std::int32_t now = clock->getMediaTime();
    if (now < 0) return kStatusNotYet;
    const EntryStore& store = *entries;
    if (rate == 0 || position < 0 || position >= static_cast<std::int32_t>(store.size())) return kStatusOk;
    const auto index = static_cast<std::size_t>(position);
    if (static_cast<std::uint32_t>(now) + kChunkLeadMs < store.startAt(index)) return kStatusNotYet;

    // The entry's whole text is made here, in the block the host's chunk owns.
    const std::uint32_t size = store.textLengthAt(index);
    std::unique_ptr<std::uint8_t[]> block(new std::uint8_t[size]);
    store.copyTextAt(index, block.get());
    std::unique_ptr<MediaChunk, DisposeChunk> delivered(container->bufferAllocator->createChunk(block.get(), size));
    block.release();  // the chunk owns it now
    delivered->dataLength = size;
    delivered->timestamp = store.startAt(index);
    delivered->duration = store.durationAt(index);

    // Nothing can fail from here: the stream moves on, and only then asks
    // the clock again, for the log line. A clock that calls back into the
    // stream finds it past the chunk, so what it does there stands (a read
    // gets the next entry, a seek is where the next read starts).
    position += rate > 0 ? 1 : -1;
    currentTime = delivered->timestamp + delivered->duration;
    logs::kChunkDelivered.log(streamNumber, static_cast<std::int32_t>(delivered->timestamp),
                              static_cast<std::int32_t>(delivered->duration), clock->getMediaTime());
    *chunk = delivered.release();  // the host's now, until it calls dispose()
    return kStatusOk;
  });
}

bool SubtitleContainer::OverlayStream::setRate(std::int32_t newRate) {
  if (newRate == rate.load()) return true;
  // A stream without entries (one its container has closed) has nothing to
  // re-seek: the rate is stored without waiting for the container's lock.
  if (!entries->holdsEntries()) {
    rate = newRate;
    return true;
  }
  return guarded(false, [&] {
    // The re-seek takes the lock anyway; it is taken here already so that the
    // entry looked at cannot be released by a concurrent closeStreams.
    const std::lock_guard<std::recursive_mutex> guard(container->mutex);
    const EntryStore& store = *entries;
    if (!store.empty()) {
      const auto last = static_cast<std::int32_t>(store.size()) - 1;
      const auto current = static_cast<std::size_t>(std::clamp(position, 0, last));
      // Seeks in the direction still in force, to where the new one starts reading.
      seekStream(newRate >= 0 ? store.startAt(current) : store.endAt(current), nullptr, 1);
    }
    rate = newRate;
    return true;
  });
}

bool SubtitleContainer::OverlayStream::queryContainerOption(std::uint32_t option) {
  return container->queryOption(option);
}

}  // namespace Kelvo
