// Definitions of SubtitleParserTemplate<P> and its OverlayStream. Included by
// the parser class's source file, which instantiates the template for P.
#pragma once

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "container/language_codes.h"
#include "container/subtitle_parser_template.h"
#include "log/log_statements.h"
#include "plugin/boundary.h"
#include "text/file.h"
#include "text/url_path.h"

namespace Kelvo {

namespace detail {

// Ends a chunk the stream made but could not hand out.
struct DisposeChunk {
  void operator()(MediaChunk* chunk) const { chunk->dispose(); }
};

// Hands `staged`'s characters, made by `target`'s allocator, to `target`.
template <typename T>
void moveInto(String<T>& target, String<T>& staged) {
  target.clear();
  target.chars = staged.chars;
  target.length = staged.length;
  staged.chars = nullptr;
  staged.length = 0;
}

// A copy of `value` on `target`'s allocator when `target` is given and
// `value` holds text; copies are staged so a failed call changes nothing.
template <typename T>
std::optional<String<T>> stageCopy(const String<T>* target, const String<T>& value) {
  if (target == nullptr || value.chars == nullptr || value.length == 0) return std::nullopt;
  return std::optional<String<T>>(std::in_place, value, target->allocator);
}

}  // namespace detail

template <typename P>
SubtitleParserTemplate<P>::SubtitleParserTemplate() : bufferAllocator(new MediaBufferAllocator()) {}

template <typename P>
SubtitleParserTemplate<P>::~SubtitleParserTemplate() {
  // A host that never closed the streams leaves their entries here: they are
  // released before their allocator goes, through the container's own link,
  // since the host may have deleted the streams already. Streams no host was
  // ever given go with the container.
  for (const auto& [id, store] : stores) store->clear();
  stores.clear();
  for (const auto& [id, stream] : unannounced) deleteObject(stream);
  unannounced.clear();
  for (OverlayStream* stream : unannouncedClosed) deleteObject(stream);
  unannouncedClosed.clear();
  delete bufferAllocator;
  preferredLanguage.clear();
  streams.clear();
  url.clear();
}

template <typename P>
String<unsigned char>* SubtitleParserTemplate<P>::getUrlInto(String<unsigned char>* result) {
  return buildResult(result,
                     [&] { return guarded(String<unsigned char>(), [&] { return String<unsigned char>(url); }); });
}

template <typename P>
std::uint32_t SubtitleParserTemplate<P>::containerReserved() {
  return 0;
}

template <typename P>
List<std::uint64_t>* SubtitleParserTemplate<P>::getPresentationsInto(List<std::uint64_t>* result) {
  return buildResult(result, [&] {
    return guarded(List<std::uint64_t>(), [&] {
      if (presentationId == kNoIdentifier && owner != nullptr) presentationId = owner->newIdentifier();
      List<std::uint64_t> local;
      local.append(presentationId);
      List<std::uint64_t> copy(local, List<std::uint64_t>::NodeAllocator::instance());
      local.clear();
      return copy;
    });
  });
}

template <typename P>
String<unsigned char>* SubtitleParserTemplate<P>::getPresentationNameInto(String<unsigned char>* result,
                                                                          std::uint64_t /*presentation*/) {
  return buildResult(
      result, [] { return guarded(String<unsigned char>(), [] { return String<unsigned char>::fromView(""); }); });
}

template <typename P>
Status SubtitleParserTemplate<P>::activatePresentation(std::uint64_t presentation) {
  return guarded(kStatusFailure, [&] {
    const std::lock_guard<std::recursive_mutex> guard(mutex);
    if (presentation != presentationId || owner == nullptr) return kStatusFailure;
    {
      const String<char> answer = owner->getPreferredLanguage();  // freed through its own allocator
      preferredLanguage.assign(answer);
    }
    // The owner may re-enter and open or close streams while it is told about
    // them, so the walk runs over the streams held when it started. Each
    // stream is handed over once: the owner deletes what it was given, so a
    // second activation announces only the streams opened since the first.
    const std::vector<std::pair<std::uint64_t, OverlayStream*>> announced(streams.begin(), streams.end());
    std::vector<OverlayStream*> fresh;
    for (const auto& [id, stream] : announced) {
      if (unannounced.count(id) != 0) fresh.push_back(stream);
    }
    for (OverlayStream* stream : fresh) unannounced.erase(stream->streamId);
    for (OverlayStream* stream : fresh) owner->streamAdded(stream);
    if (announced.empty()) return kStatusOk;

    // An identifier of 0 is a valid one, so "nothing selected yet" is kept apart from it.
    std::optional<std::uint64_t> selection;
    const std::string_view preferred = preferredLanguage.view();
    if (!preferred.empty() && announced.size() > 1) {
      std::string_view language = preferred;
      std::string_view region;
      if (const std::size_t hyphen = preferred.find('-'); hyphen != std::string_view::npos) {
        language = preferred.substr(0, hyphen);
        region = preferred.substr(hyphen + 1);
      }
      const std::string alternate = alternateLanguageCode(language);
      for (const auto& [id, stream] : announced) {
        // Read from the container's own record: the host may have deleted the stream.
        const auto& [streamLanguage, streamRegion] = streamLanguages.at(id);
        if (streamLanguage != language && streamLanguage != alternate) continue;
        if (!region.empty() && streamRegion == region) selection = id;
        if (!selection) selection = id;
      }
    }
    owner->selectStream(selection.value_or(announced.front().first), 1);
    return kStatusOk;
  });
}

template <typename P>
Status SubtitleParserTemplate<P>::closeStreams(bool skip) {
  if (skip) return kStatusOk;
  return guarded(kStatusOk, [&] {
    const std::lock_guard<std::recursive_mutex> guard(mutex);
    // Forget the streams before the owner hears of them, so an owner that
    // closes again from streamRemoved finds nothing left to report.
    // The streams themselves are not touched: the host may have deleted
    // those it was given.
    std::map<std::uint64_t, std::shared_ptr<EntryStore>> closing;
    closing.swap(stores);
    streams.clear();
    streamLanguages.clear();
    // Room first, so that nothing below can fail half-way.
    unannouncedClosed.reserve(unannouncedClosed.size() + unannounced.size());
    for (const auto& [id, stream] : unannounced) unannouncedClosed.push_back(stream);
    unannounced.clear();
    for (const auto& [id, store] : closing) {
      store->clear();
      if (owner != nullptr) owner->streamRemoved(id);
    }
    return kStatusOk;
  });
}

template <typename P>
Status SubtitleParserTemplate<P>::getSourceSize(std::uint64_t* size) {
  return guarded(kStatusFailure, [&] {
    if (size == nullptr) return kStatusFailure;
    // `url` holds the source URL of the last successful open.
    String<unsigned char> path;
    if (urlToPath(url, &path) != kStatusOk) return kStatusFailure;
    const std::optional<std::uint64_t> measured = sizeOfFile(path);
    if (!measured) return kStatusFailure;
    *size = *measured;
    return kStatusOk;
  });
}

template <typename P>
bool SubtitleParserTemplate<P>::queryOption(std::uint32_t /*option*/) {
  return false;
}

template <typename P>
Status SubtitleParserTemplate<P>::createOverlayStream(const std::shared_ptr<EntryStore>& entries,
                                                      const String<unsigned char>& name, const String<char>& language,
                                                      const String<char>& region) {
  return guarded(kStatusFailure, [&] {
    if (owner == nullptr) return kStatusFailure;
    entries->finish();
    const std::uint64_t id = owner->newIdentifier();
    // A stream entered over another would strand the other's entries.
    if (id == kNoIdentifier || streams.count(id) != 0) return kStatusFailure;
    auto stream = std::make_unique<OverlayStream>(this, id, entries, name, language, region);
    // Room first, so that nothing below can fail half-way.
    try {
      unannounced.emplace(id, stream.get());
      streamLanguages.emplace(id, std::pair(std::string(language.view()), std::string(region.view())));
      stores.emplace(id, entries);
      streams.emplace(id, stream.get());
    } catch (...) {
      // `id` was in none of them before.
      streams.erase(id);
      stores.erase(id);
      streamLanguages.erase(id);
      unannounced.erase(id);
      throw;
    }
    stream.release();  // the container's until announced, then the host's
    return kStatusOk;
  });
}

template <typename P>
SubtitleParserTemplate<P>::OverlayStream::OverlayStream(SubtitleParserTemplate* owningContainer, std::uint64_t id,
                                                        std::shared_ptr<EntryStore> sorted,
                                                        const String<unsigned char>& streamName,
                                                        const String<char>& streamLanguage,
                                                        const String<char>& streamRegion)
    : StreamInterface(owningContainer->containerId, id, 0),
      container(owningContainer),
      name(streamName),
      language(streamLanguage),
      region(streamRegion),
      entries(std::move(sorted)) {
  properties.width = 640;
  properties.height = 480;
  format.recordSize = sizeof(StreamFormat);
  format.unitSize = 4;
  container->getFormatCode(format.code);
  rate = 1000;
}

template <typename P>
SubtitleParserTemplate<P>::OverlayStream::~OverlayStream() = default;

template <typename P>
void* SubtitleParserTemplate<P>::OverlayStream::destruct(std::uint32_t flags) {
  return destructObject(this, flags, [this] { this->OverlayStream::~OverlayStream(); });
}

template <typename P>
std::uint32_t SubtitleParserTemplate<P>::OverlayStream::reservedA() {
  return 0;
}

template <typename P>
bool SubtitleParserTemplate<P>::OverlayStream::getStreamInfo(String<unsigned char>* nameOut, String<char>* languageOut,
                                                             String<char>* regionOut, std::uint32_t /*unused*/) {
  return guarded(false, [&] {
    auto stagedName = detail::stageCopy(nameOut, name);
    auto stagedLanguage = detail::stageCopy(languageOut, language);
    auto stagedRegion = detail::stageCopy(regionOut, region);
    if (stagedName) detail::moveInto(*nameOut, *stagedName);
    if (stagedLanguage) detail::moveInto(*languageOut, *stagedLanguage);
    if (stagedRegion) detail::moveInto(*regionOut, *stagedRegion);
    return stagedName || stagedLanguage || stagedRegion;
  });
}

template <typename P>
StreamFormat* SubtitleParserTemplate<P>::OverlayStream::getStreamFormat() {
  return &format;
}

template <typename P>
ImageProperties* SubtitleParserTemplate<P>::OverlayStream::getProperties() {
  return &properties;
}

template <typename P>
std::uint32_t SubtitleParserTemplate<P>::OverlayStream::getStreamType() {
  return 320;
}

template <typename P>
Status SubtitleParserTemplate<P>::OverlayStream::setClock(MediaClock* mediaClock) {
  return guarded(kStatusFailure, [&] {
    const std::lock_guard<std::recursive_mutex> guard(container->mutex);
    if (mediaClock == nullptr) return kStatusNotYet;
    clock = mediaClock;
    return kStatusOk;
  });
}

template <typename P>
Status SubtitleParserTemplate<P>::OverlayStream::resetPosition() {
  return guarded(kStatusFailure, [&] {
    const std::lock_guard<std::recursive_mutex> guard(container->mutex);
    position = rate > 0 ? 0 : static_cast<std::int32_t>(entries->size()) - 1;
    return kStatusOk;
  });
}

template <typename P>
Status SubtitleParserTemplate<P>::OverlayStream::findNextTime(std::uint32_t /*unused*/, std::uint32_t time,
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

template <typename P>
Status SubtitleParserTemplate<P>::OverlayStream::seekStream(std::uint32_t time, std::uint32_t* result,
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

template <typename P>
std::uint32_t SubtitleParserTemplate<P>::OverlayStream::reservedB() {
  return 0;
}

template <typename P>
Status SubtitleParserTemplate<P>::OverlayStream::readStream(MediaChunk** chunk) {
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
    // An entry is handed out at the earliest this long before its start.
    constexpr std::uint32_t kLeadMs = 500;
    if (static_cast<std::uint32_t>(now) + kLeadMs < store.startAt(index)) return kStatusNotYet;

    // The entry's whole text is made here, in the block the host's chunk owns.
    const std::uint32_t size = store.textLengthAt(index);
    std::unique_ptr<std::uint8_t[]> block(new std::uint8_t[size]);
    store.copyTextAt(index, block.get());
    std::unique_ptr<MediaChunk, detail::DisposeChunk> delivered(
        container->bufferAllocator->createChunk(block.get(), size));
    block.release();  // the chunk owns it now
    delivered->dataLength = size;
    delivered->timestamp = store.startAt(index);
    delivered->duration = store.durationAt(index);

    // The stream moves on only once nothing can fail any more.
    logs::kChunkDelivered.log(streamNumber, static_cast<std::int32_t>(delivered->timestamp),
                              static_cast<std::int32_t>(delivered->duration), clock->getMediaTime());
    position += rate > 0 ? 1 : -1;
    currentTime = delivered->timestamp + delivered->duration;
    *chunk = delivered.release();  // the host's now, until it calls dispose()
    return kStatusOk;
  });
}

template <typename P>
std::uint32_t SubtitleParserTemplate<P>::OverlayStream::getCurrentTime() {
  return currentTime.load();
}

template <typename P>
bool SubtitleParserTemplate<P>::OverlayStream::setRate(std::int32_t newRate) {
  if (newRate == rate.load()) return true;
  return guarded(false, [&] {
    // A change re-seeks, which takes the lock anyway; it is taken here already
    // so that the entry looked at cannot be released by a concurrent closeStreams.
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

template <typename P>
std::int32_t SubtitleParserTemplate<P>::OverlayStream::getRate() {
  return rate.load();
}

template <typename P>
bool SubtitleParserTemplate<P>::OverlayStream::queryContainerOption(std::uint32_t option) {
  return container->queryOption(option);
}

}  // namespace Kelvo
