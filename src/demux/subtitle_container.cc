#include "demux/subtitle_container.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/boundary_operation.h"
#include "demux/language_codes.h"
#include "demux/overlay_stream.h"
#include "text/file.h"
#include "text/url_path.h"
#include <subcontainer/plugin/wire_values.h>

namespace Kelvo {

SubtitleContainer::SubtitleContainer() : bufferAllocator(new MediaBufferAllocator()) {}

SubtitleContainer::~SubtitleContainer() {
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

void SubtitleContainer::attach(ContainerOwner* containerOwner, std::uint64_t id) {
  owner = containerOwner;
  containerId = id;
}

std::uint64_t SubtitleContainer::getContainerId() { return containerId; }

Status SubtitleContainer::getValuePair(std::uint32_t* first, std::uint32_t* second) {
  if (first != nullptr) *first = 0;
  if (second != nullptr) *second = 0;
  return kStatusOk;
}

String<unsigned char>* SubtitleContainer::getUrlInto(String<unsigned char>* result) {
  return buildResult(result, [&] { return copyOfUrl(); });
}

String<unsigned char> SubtitleContainer::copyOfUrl() {
  const std::lock_guard<std::mutex> guard(urlLock);
  return String<unsigned char>(url);
}

void SubtitleContainer::recordUrl(String<unsigned char>& opened) {
  String<unsigned char> previous;  // freed after the lock is dropped
  const std::lock_guard<std::mutex> guard(urlLock);
  previous.takeOver(url);
  url.takeOver(opened);
}

std::uint32_t SubtitleContainer::containerReserved() { return 0; }

List<std::uint64_t>* SubtitleContainer::getPresentationsInto(List<std::uint64_t>* result) {
  return buildResult(result, [&] {
    // The list's node first: once the owner has given an identifier, which
    // the container keeps, nothing can fail, so a failed call kept none.
    List<std::uint64_t> presentations;
    presentations.append(kNoIdentifier);
    if (presentationId.load() == kNoIdentifier && owner != nullptr) {
      const std::uint64_t answer = owner->newIdentifier();
      // An owner that asked again from inside newIdentifier, or another
      // thread that asked at the same time, may have been answered already:
      // every caller gets that one identifier.
      std::uint64_t none = kNoIdentifier;
      presentationId.compare_exchange_strong(none, answer);
    }
    presentations.head->value = presentationId.load();
    return presentations;
  });
}

String<unsigned char>* SubtitleContainer::getPresentationNameInto(String<unsigned char>* result,
                                                                  std::uint64_t /*presentation*/) {
  return buildResult(result, [] { return String<unsigned char>::fromView(""); });
}

Status SubtitleContainer::activatePresentation(std::uint64_t presentation) {
  return guarded(kStatusFailure, [&] {
    const std::lock_guard<std::recursive_mutex> guard(mutex);
    if (presentation != presentationId.load() || owner == nullptr) return kStatusFailure;
    {
      const String<char> answer = owner->getPreferredLanguage();  // freed through its own allocator
      preferredLanguage.assign(answer);
    }
    // The owner may re-enter from any callback below (open, close, activate
    // again), so the walk runs over the streams held when it started, and each
    // is looked up again before the owner hears of it. Each stream is handed
    // over once: the owner deletes what it was given, so a later activation
    // announces only the streams opened since. A stream the owner closed in
    // the meantime is not handed over: it stays the container's.
    std::vector<std::uint64_t> held;
    held.reserve(streams.size());
    for (const auto& [id, stream] : streams) held.push_back(id);
    // What the choice needs is made before the owner is handed the first
    // stream: from there nothing can fail, so a failed activation has handed
    // over nothing. The choice follows this activation's own answer, which an
    // activation made from inside a callback does not replace.
    std::vector<std::uint64_t> selectable;
    selectable.reserve(held.size());
    const std::string preferred(preferredLanguage.view());
    std::string_view language = preferred;
    std::string_view region;
    if (const std::size_t hyphen = language.find('-'); hyphen != std::string_view::npos) {
      region = language.substr(hyphen + 1);
      language = language.substr(0, hyphen);
    }
    const std::string alternate = preferred.empty() ? std::string() : alternateLanguageCode(language);

    for (const std::uint64_t id : held) {
      const auto fresh = unannounced.find(id);
      if (fresh == unannounced.end()) continue;
      OverlayStream* const stream = fresh->second;
      unannounced.erase(fresh);
      owner->streamAdded(stream);
    }

    // The choice is among the streams the owner was told of and has not been
    // told are removed since; when it closed them all, there is nothing to select.
    for (const std::uint64_t id : held) {
      if (streams.count(id) != 0 && unannounced.count(id) == 0) selectable.push_back(id);
    }
    if (selectable.empty()) return kStatusOk;

    // An identifier of 0 is a valid one, so "nothing selected yet" is kept apart from it.
    std::optional<std::uint64_t> selection;
    if (!preferred.empty() && selectable.size() > 1) {
      for (const std::uint64_t id : selectable) {
        // Read from the container's own record: the host may have deleted the stream.
        const auto& [streamLanguage, streamRegion] = streamLanguages.find(id)->second;
        if (streamLanguage != language && streamLanguage != alternate) continue;
        if (!region.empty() && streamRegion == region) selection = id;
        if (!selection) selection = id;
      }
    }
    owner->selectStream(selection.value_or(selectable.front()), kSelectStreamFlag);
    return kStatusOk;
  });
}

Status SubtitleContainer::closeStreams(bool skip) {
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
    // The room was made when each stream was entered, so that closing cannot
    // fail: it always does all of its work.
    for (const auto& [id, stream] : unannounced) unannouncedClosed.push_back(stream);
    unannounced.clear();
    for (const auto& [id, store] : closing) {
      store->clear();
      if (owner != nullptr) owner->streamRemoved(id);
    }
    return kStatusOk;
  });
}

Status SubtitleContainer::getSourceSize(std::uint64_t* size) {
  return guarded(kStatusFailure, [&] {
    if (size == nullptr) return kStatusFailure;
    // Measured outside the URL's lock, on a copy of the last URL opened.
    String<unsigned char> path;
    if (urlToPath(copyOfUrl(), &path) != kStatusOk) return kStatusFailure;
    const std::optional<std::uint64_t> measured = sizeOfFile(path);
    if (!measured) return kStatusFailure;
    *size = *measured;
    return kStatusOk;
  });
}

bool SubtitleContainer::queryOption(std::uint32_t /*option*/) { return false; }

Status SubtitleContainer::createOverlayStream(const std::shared_ptr<EntryStore>& entries,
                                              const String<unsigned char>& name, const String<char>& language,
                                              const String<char>& region) {
  return guarded(kStatusFailure, [&] {
    if (owner == nullptr) return kStatusFailure;
    entries->finish();
    const std::uint64_t id = owner->newIdentifier();
    // A stream entered over another would strand the other's entries.
    if (id == kNoIdentifier || streams.count(id) != 0) return kStatusFailure;
    auto stream = std::make_unique<OverlayStream>(this, id, entries, name, language, region);
    // Room first, so that nothing below can fail half-way; and room for the
    // stream among those closed unannounced, which closeStreams then fills
    // without allocating.
    unannouncedClosed.reserve(unannouncedClosed.size() + unannounced.size() + 1);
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

}  // namespace Kelvo
