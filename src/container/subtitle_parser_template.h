// SubtitleParserTemplate<P>: the container part of a text-subtitle plug-in. It
// owns the container's state (owner link, lock, streams, chunk allocator) and
// the format-independent operations; the parser class P supplies probe, open,
// the MIME operations and getFormatCode. Each opened file becomes one
// OverlayStream, which the host holds once it is announced; the container owns
// the streams' entries until closeStreams and reaches them without touching a
// stream, which the host may delete at any time. `mutex` is recursive: owner
// callbacks made under it may re-enter the container on the same thread.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "container/container_interface.h"
#include "container/entry_store.h"
#include "container/stream_interface.h"
#include "framework/media_buffer.h"
#include "framework/media_buffer_allocator.h"
#include "framework/portable_string.h"
#include "framework/properties.h"
#include "plugin/host_interfaces.h"
#include "plugin/status.h"

namespace Kelvo {

template <typename P>
class SubtitleParserTemplate : public ContainerInterface {
 public:
  class OverlayStream;

  SubtitleParserTemplate();

  String<unsigned char>* getUrlInto(String<unsigned char>* result) override;
  std::uint32_t containerReserved() override;
  List<std::uint64_t>* getPresentationsInto(List<std::uint64_t>* result) override;
  String<unsigned char>* getPresentationNameInto(String<unsigned char>* result, std::uint64_t presentation) override;
  // Announces every stream not announced before to the owner, in identifier
  // order (the owner takes each over once), and selects among all the
  // container's streams the one whose language (and region) best matches the
  // owner's preferred language. kStatusFailure, with no owner call, for another identifier or
  // when no owner is attached.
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

  String<unsigned char> url;
  std::recursive_mutex mutex;
  std::map<std::uint64_t, OverlayStream*> streams;  // owned only until announced
  String<char> preferredLanguage;
  std::uint64_t presentationId = kNoIdentifier;
  MediaBufferAllocator* bufferAllocator;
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
  std::vector<OverlayStream*> unannouncedClosed;

 protected:
  // Destroyed as part of the parser class P, through its destruct slot.
  ~SubtitleParserTemplate();
};

// The one elementary stream of an opened subtitle file: its entries as timed
// chunks, read against the host's clock. The host owns the object once it is
// announced; the entries belong to the container.
template <typename P>
class SubtitleParserTemplate<P>::OverlayStream final : public StreamInterface {
 public:
  // Requires: `sorted` is finished.
  OverlayStream(SubtitleParserTemplate* owningContainer, std::uint64_t id, std::shared_ptr<EntryStore> sorted,
                const String<unsigned char>& streamName, const String<char>& streamLanguage,
                const String<char>& streamRegion);
  ~OverlayStream();
  void* destruct(std::uint32_t flags) override;

  std::uint32_t reservedA() override;
  bool getStreamInfo(String<unsigned char>* nameOut, String<char>* languageOut, String<char>* regionOut,
                     std::uint32_t unused) override;
  StreamFormat* getStreamFormat() override;
  ImageProperties* getProperties() override;
  std::uint32_t getStreamType() override;
  // Stores the clock readStream asks; kStatusNotYet and no change for null.
  Status setClock(MediaClock* mediaClock) override;
  // Back to the first entry in the reading direction.
  Status resetPosition() override;
  // Writes the next entry boundary from `time` (ms) in the reading direction
  // without moving: forward the first start at or after it, backward the start
  // of the last entry ending before it. An empty stream echoes `time`.
  // kStatusFailure for a null `result` or while the rate is 0.
  Status findNextTime(std::uint32_t unused, std::uint32_t time, std::uint32_t* result) override;
  // Moves to the entry shown at `time` (ms) in the reading direction and
  // writes its start through `result` (may be null). An empty stream echoes
  // `time`; kStatusFailure while the rate is 0.
  Status seekStream(std::uint32_t time, std::uint32_t* result, std::uint32_t flags) override;
  std::uint32_t reservedB() override;
  // Sets *chunk to a fresh copy of the next entry once the clock is within
  // 500 ms of its start, and moves on. kStatusNotYet with no chunk while it is
  // not due, without a clock or a clock time; kStatusOk with no chunk at the
  // end in the reading direction or while the rate is 0; kStatusFailure for a
  // null `chunk`. The caller owns a chunk it gets and ends it with dispose().
  Status readStream(MediaChunk** chunk) override;
  // The end of the last delivered chunk. Takes no lock: a host may ask from
  // a thread that holds a lock of its own which the reader's clock waits for.
  std::uint32_t getCurrentTime() override;
  // Re-seeks, in the old direction, to where the new direction reads the
  // current entry from, then stores the rate. The rate in force is kept
  // without taking any lock. Always true.
  bool setRate(std::int32_t newRate) override;
  // The rate; takes no lock, as getCurrentTime.
  std::int32_t getRate() override;
  bool queryContainerOption(std::uint32_t option) override;

  SubtitleParserTemplate* container;  // not owned
  MediaClock* clock = nullptr;        // not owned
  StreamFormat format{};
  String<unsigned char> name;
  String<char> language;
  String<char> region;
  // Sorted by start; shared with the container, which empties it at closeStreams.
  std::shared_ptr<EntryStore> entries;
  std::int32_t position = 0;  // next entry to read; -1 or size: off an end
  ImageProperties properties;
};

}  // namespace Kelvo
