// SubtitleContainer::OverlayStream: the one elementary stream of an opened
// subtitle file, its entries as timed chunks read against the host's clock.
// The host owns the object once it is announced; the entries belong to the
// container, whose lock every reading and seeking operation takes.
#pragma once

#include <cstdint>
#include <memory>

#include "demux/entry_store.h"
#include "demux/stream_base.h"
#include "demux/subtitle_container.h"
#include <subcontainer/container/stream_interface.h>
#include <subcontainer/framework/media_buffer.h>
#include <subcontainer/framework/portable_string.h>
#include <subcontainer/framework/properties.h>
#include <subcontainer/plugin/host_interfaces.h>
#include <subcontainer/plugin/status.h>

namespace Kelvo {

class SubtitleContainer::OverlayStream final : public StreamBase {
 public:
  // Requires: `sorted` is finished.
  OverlayStream(SubtitleContainer* owningContainer, std::uint64_t id, std::shared_ptr<EntryStore> sorted,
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
  // kChunkLeadMs of its start, and moves on. kStatusNotYet with no chunk while
  // it is not due, without a clock or a clock time; kStatusOk with no chunk at
  // the end in the reading direction or while the rate is 0; kStatusFailure
  // for a null `chunk`. The caller owns a chunk it gets and ends it with
  // dispose().
  Status readStream(MediaChunk** chunk) override;
  // Re-seeks, in the old direction, to where the new direction reads the
  // current entry from, then stores the rate; always true. Takes the
  // container's lock only for that re-seek: the rate in force, or any rate
  // on a stream without entries, is stored without it.
  bool setRate(std::int32_t newRate) override;
  bool queryContainerOption(std::uint32_t option) override;

  SubtitleContainer* container;  // not owned
  MediaClock* clock = nullptr;   // not owned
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
