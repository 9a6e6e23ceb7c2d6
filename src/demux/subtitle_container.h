// SubtitleContainer: the part of a text-subtitle container that is the same
// for every subtitle format. It owns the container's state (owner link, lock,
// streams, chunk allocator) and the format-independent operations; a parser
// class supplies probe, open, the MIME operations and getFormatCode through
// SubtitleParserTemplate. Each opened file becomes one OverlayStream, which
// the host holds once it is announced; the container owns the streams'
// entries until closeStreams and reaches them without touching a stream,
// which the host may delete at any time. `mutex` is recursive: owner
// callbacks made under it may re-enter the container on the same thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "base/media_buffer_allocator.h"
#include "demux/entry_store.h"
#include <subcontainer/container/container_interface.h>
#include <subcontainer/framework/portable_string.h>
#include <subcontainer/plugin/host_interfaces.h>
#include <subcontainer/plugin/status.h>

namespace Kelvo {

class SubtitleContainer : public ContainerInterface {
 public:
  // The one elementary stream of an opened file (demux/overlay_stream.h).
  class OverlayStream;

  SubtitleContainer();

  void attach(ContainerOwner* containerOwner, std::uint64_t id) override;
  String<unsigned char>* getUrlInto(String<unsigned char>* result) override;
  std::uint64_t getContainerId() override;
  // Writes 0 through both pointers (either may be null); always kStatusOk.
  Status getValuePair(std::uint32_t* first, std::uint32_t* second) override;
  std::uint32_t containerReserved() override;
  List<std::uint64_t>* getPresentationsInto(List<std::uint64_t>* result) override;
  String<unsigned char>* getPresentationNameInto(String<unsigned char>* result, std::uint64_t presentation) override;
  // Announces every stream not announced before to the owner, in identifier
  // order (the owner takes each over once), and selects among all the
  // container's streams the one whose language (and region) best matches the
  // owner's preferred language. An owner that closes the streams from one of
  // these callbacks is told of no stream after its removal and has none
  // selected; the activation still answers kStatusOk. kStatusFailure, with no
  // owner call, for another identifier or when no owner is attached.
  Status activatePresentation(std::uint64_t presentation) override;
  // With `skip` false: releases every stream's entries, reports each stream
  // to the owner as removed and forgets the streams, which the host still
  // holds and which read as empty from then on. Always kStatusOk.
  Status closeStreams(bool skip) override;
  Status getSourceSize(std::uint64_t* size) override;
  // Writes the format code of the streams' data into the 8-byte `code`
  // field of a StreamFormat and returns `code`.
  virtual char* getFormatCode(char* code) = 0;
  // The overlay streams' queryContainerOption lands here: always false.
  virtual bool queryOption(std::uint32_t option);

  // The container's bookkeeping as it stands, read-only, for the tests.
  struct StateView {
    const std::map<std::uint64_t, OverlayStream*>& streams;
    const std::map<std::uint64_t, std::shared_ptr<EntryStore>>& stores;
    const std::map<std::uint64_t, OverlayStream*>& unannounced;
    const std::vector<OverlayStream*>& unannouncedClosed;
    const String<char>& preferredLanguage;
    std::uint64_t presentationId;
    const MediaBufferAllocator* bufferAllocator;
  };
  StateView state() const {
    return {streams, stores, unannounced, unannouncedClosed, preferredLanguage, presentationId.load(), bufferAllocator};
  }

 protected:
  // Destroyed as part of the parser class, through its destruct slot.
  ~SubtitleContainer();

  // The parser class's share of the container: the entry of a new stream,
  // the URL its open records, the container's lock (which open holds, as
  // every operation that changes the streams does) and the allocator of the
  // chunks it stores.
  // Finishes `entries` (sorted by start, unsigned, unless they already are;
  // their times recorded), gets a stream identifier from the owner and enters
  // a new OverlayStream over them in `streams`; the container shares the
  // store with the stream and releases it at closeStreams.
  // kStatusFailure when no owner is attached, the owner's identifier is none
  // or already taken, or memory runs out: no stream is added and nothing
  // keeps the store but the caller.
  // Requires: `mutex` is held; `entries` is not finished yet.
  Status createOverlayStream(const std::shared_ptr<EntryStore>& entries, const String<unsigned char>& name,
                             const String<char>& language, const String<char>& region);

  // Makes `opened` the URL that getUrl and getSourceSize answer from, taking
  // its block over; `opened` is left null. Takes only the URL's own lock,
  // never while calling out, so those two operations, which any thread may
  // call at any time, never wait for an open in progress.
  // Requires: `opened` is on the process-wide allocator.
  void recordUrl(String<unsigned char>& opened);

  // The host's code that drives the container, and the container's
  // identifier, both given to attach. The host's compiler starts the fields
  // of an 8-byte aligned object 8 bytes in, after a padded table pointer.
  alignas(8) ContainerOwner* owner = nullptr;
  std::uint64_t containerId = 0;
  std::recursive_mutex mutex;

 private:
  std::map<std::uint64_t, OverlayStream*> streams;  // owned only until announced
  String<char> preferredLanguage;
  // Asked of the owner by the first getPresentations, on any thread, without the lock.
  std::atomic<std::uint64_t> presentationId{kNoIdentifier};

 protected:
  MediaBufferAllocator* bufferAllocator;

 private:
  // The entries of every stream in `streams`, under the same identifiers:
  // released through this link, since the host may delete a stream at any time.
  std::map<std::uint64_t, std::shared_ptr<EntryStore>> stores;
  // The language and region of every stream in `streams`, which the choice
  // of a stream on activation reads instead of the stream itself.
  std::map<std::uint64_t, std::pair<std::string, std::string>> streamLanguages;
  // The streams in `streams` never announced, by identifier (a stream the
  // host deleted may leave its address to a new one, so addresses cannot
  // tell), and those closed without being announced. No host holds them, so
  // the container deletes them when it dies. Every other stream is the host's
  // and is never dereferenced by the container once the host may have deleted it.
  std::map<std::uint64_t, OverlayStream*> unannounced;
  // Its capacity holds every stream of `unannounced` besides its own, so
  // that closeStreams moves them here without allocating.
  std::vector<OverlayStream*> unannouncedClosed;

  // A copy of `url`. Throws std::bad_alloc.
  String<unsigned char> copyOfUrl();

  // The source URL of the last successful open, guarded by `urlLock` alone.
  String<unsigned char> url;
  std::mutex urlLock;
};

}  // namespace Kelvo
