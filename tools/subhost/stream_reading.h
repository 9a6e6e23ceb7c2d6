// Reading a stream to its end as a host does: give it a clock, set the
// direction, seek, and call readStream until it reports the end, moving the
// clock on whenever nothing is due yet. Every chunk handed out is copied and
// disposed of at once.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "chunk_record.h"
#include "media_clocks.h"
#include <subcontainer/container/stream_interface.h>
#include <subcontainer/framework/media_buffer.h>
#include <subcontainer/plugin/wire_values.h>

namespace Kelvo::subhost {

// Owns a chunk handed out by a stream and disposes of it through the chunk's
// own table: dispose() runs the plug-in's code in the module that made the
// chunk, whatever pointer type the host holds.
struct ChunkDisposer {
  void operator()(MediaChunk* chunk) const { static_cast<MediaBuffer*>(chunk)->dispose(); }
};
using ChunkHandle = std::unique_ptr<MediaChunk, ChunkDisposer>;

// A copy of the chunk's time stamp, duration and data bytes.
ChunkRecord copyChunk(MediaChunk& chunk);

// What to read. Without `from`, every entry, from the start or (reverse)
// from the end. With it, the entries on screen at `from` (from its start to
// its end, both included) and those after it, or (reverse) before it: reading
// forwards every entry that ends at or after `from`, reading backwards every
// entry that starts at or before it.
struct ReadPlan {
  // Read backwards: setRate(-kForwardRate) first, then seek to just after `from` or,
  // without it, to 4294967295 (the end).
  bool reverse = false;
  // Milliseconds.
  std::optional<std::uint32_t> from;
  // Hold every chunk until the clock reaches its time stamp (for play).
  bool waitForTimestamps = false;
};

enum class ReadEnd {
  finished,     // the stream reported its end
  beyondClock,  // entries remain that no media time can reach (see unreachableNotice)
  failed,       // the stream answered outside its contract; `problem` says how
};

struct ReadOutcome {
  ReadEnd end = ReadEnd::finished;
  std::string problem;
  // beyondClock: the number of distinct start times among the entries no
  // media time reaches (entries that share a start time count once: the
  // stream shows a host their times, not how many share one).
  std::uint32_t unreachableStarts = 0;
};

// The latest start a stream hands out on a media clock: it hands out an
// entry from kChunkLeadMs before its start, comparing unsigned times, so an
// entry that starts after this (a negative start among them) is never due.
inline constexpr std::uint32_t kLatestReachableStart = static_cast<std::uint32_t>(kLatestMediaTime) + kChunkLeadMs;

// What a reading that ended with beyondClock says: how many start times lie
// where no media clock reaches, and that their entries were not read.
std::string unreachableNotice(std::uint32_t unreachableStarts);

// Reads `stream` as `plan` says against `clock`, which must start where the
// reading starts (`from`, else 0, or reading backwards the clock's latest
// time). Hands a copy of every chunk the plan covers to `deliver` in the
// order of delivery; the stream's other chunks are disposed of unseen.
ReadOutcome readWholeStream(StreamInterface& stream, HostClock& clock, const ReadPlan& plan,
                            const std::function<void(ChunkRecord)>& deliver);

}  // namespace Kelvo::subhost
