#include "stream_reading.h"

#include <algorithm>
#include <cstdio>

#include <subcontainer/plugin/status.h>

namespace Kelvo::subhost {

namespace {

// The stream's lead, widened so that media times plus it cannot wrap.
constexpr std::int64_t kLeadTime = kChunkLeadMs;
constexpr std::uint32_t kEndOfStream = 0xFFFFFFFFu;
constexpr std::int32_t kBackward = -kForwardRate;

std::string statusText(Status status) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(status));
  return text;
}

ReadOutcome failure(std::string problem) { return ReadOutcome{ReadEnd::failed, std::move(problem), 0}; }

ReadOutcome seekFailure(std::uint32_t time, Status status) {
  return failure("the stream refused to seek to " + std::to_string(time) + " ms (" + statusText(status) + ")");
}

ReadOutcome ended(std::uint32_t unreachableStarts) {
  return ReadOutcome{unreachableStarts > 0 ? ReadEnd::beyondClock : ReadEnd::finished, {}, unreachableStarts};
}

// Counts the distinct start times after `reach` among the entries that start
// before `below`, by seeking a stream that reads backwards from `below` down,
// one start time at a time; the stream is left at the last entry that starts
// at or before `reach`. An entry that starts at 4294967295 ms (-1 ms) escapes
// the count: a backward seek finds only starts before the time it is given.
ReadOutcome countStartsBeyond(StreamInterface& stream, std::uint32_t reach, std::uint32_t below) {
  ReadOutcome outcome = ended(0);
  for (;;) {
    std::uint32_t found = 0;
    if (const Status sought = stream.seekStream(below, &found, 0); sought != kStatusOk) {
      return seekFailure(below, sought);
    }
    // No entry starts before `below` when the answer does not go down.
    if (found <= reach || found >= below) return outcome;
    outcome = ended(outcome.unreachableStarts + 1);
    below = found;
  }
}

}  // namespace

ChunkRecord copyChunk(MediaChunk& chunk) {
  ChunkRecord record;
  record.timestamp = chunk.timestamp;
  record.duration = chunk.duration;
  MediaBuffer& buffer = chunk;
  const std::uint8_t* data = buffer.lockData();
  if (data != nullptr) {
    record.text.assign(reinterpret_cast<const char*>(data), std::min(buffer.dataLength, buffer.bufferSize));
  }
  buffer.unlockData();
  return record;
}

std::string unreachableNotice(std::uint32_t unreachableStarts) {
  return std::to_string(unreachableStarts) + (unreachableStarts == 1 ? " start time lies" : " start times lie") +
         " before 0 or after " + std::to_string(kLatestReachableStart) +
         " ms, where no media clock reaches; their entries were not read";
}

ReadOutcome readWholeStream(StreamInterface& stream, HostClock& clock, const ReadPlan& plan,
                            const std::function<void(ChunkRecord)>& deliver) {
  if (const Status status = stream.setClock(&clock); status != kStatusOk) {
    return failure("the stream refused the clock (" + statusText(status) + ")");
  }
  if (plan.reverse && !stream.setRate(kBackward)) return failure("the stream refused to read backwards");
  // Backwards the stream seeks to the last entry that starts before the time
  // given, so just after `from` keeps an entry that starts at it.
  const std::uint32_t latest = plan.from.value_or(kEndOfStream);
  const std::optional<std::uint32_t> seekTime =
      plan.reverse ? std::optional(latest == kEndOfStream ? latest : latest + 1) : plan.from;
  if (seekTime) {
    std::uint32_t found = 0;
    if (const Status status = stream.seekStream(*seekTime, &found, 0); status != kStatusOk) {
      return seekFailure(*seekTime, status);
    }
  }
  // Whether the plan covers a chunk the stream handed out: after a seek the
  // stream may start at an entry outside it.
  const auto covered = [&plan, latest](const ChunkRecord& chunk) {
    if (plan.reverse) return chunk.timestamp <= latest;
    return !plan.from || std::uint64_t{chunk.timestamp} + chunk.duration >= *plan.from;
  };
  std::optional<std::uint32_t> unreachable;  // counted once reading backwards met them
  for (;;) {
    // Read before the stream reads it, so that a running clock cannot make
    // the entry found below look already due.
    const std::int64_t now = clock.getMediaTime();
    MediaChunk* handed = nullptr;
    const Status status = stream.readStream(&handed);
    ChunkHandle chunk(handed);
    if (status == kStatusOk) {
      if (!chunk) return ended(unreachable.value_or(0));
      ChunkRecord record = copyChunk(*chunk);
      chunk.reset();
      if (!covered(record)) continue;
      if (plan.waitForTimestamps) clock.advanceTo(record.timestamp);
      deliver(std::move(record));
      continue;
    }
    if (status != kStatusNotYet) return failure("reading the stream failed (" + statusText(status) + ")");
    if (plan.reverse) {
      // Backwards every entry the plan covers is due unless it starts beyond
      // the clock's range; those come first. Seek below them, counting their
      // start times. Whatever is still not due after that is outside the plan.
      if (unreachable) return ended(*unreachable);
      const auto reach = static_cast<std::uint32_t>(now + kLeadTime);
      ReadOutcome counted = countStartsBeyond(stream, reach, *seekTime);
      if (counted.end == ReadEnd::failed) return counted;
      unreachable = counted.unreachableStarts;
      continue;
    }
    std::uint32_t next = 0;
    const auto after = static_cast<std::uint32_t>(now + kLeadTime + 1);
    if (const Status found = stream.findNextTime(0, after, &next); found != kStatusOk) {
      return failure("the stream could not tell when its next entry is due (" + statusText(found) + ")");
    }
    const std::int64_t due = static_cast<std::int64_t>(next) - kLeadTime;
    if (due > kLatestMediaTime) {
      // Every entry left starts beyond the clock's range; count them backwards.
      if (!stream.setRate(kBackward)) return failure("the stream refused to read backwards");
      const ReadOutcome counted = countStartsBeyond(stream, kLatestReachableStart, kEndOfStream);
      if (counted.end == ReadEnd::failed) return counted;
      // The one found above counts even when no backward seek can reach it.
      return ended(std::max<std::uint32_t>(counted.unreachableStarts, 1));
    }
    if (due <= now) return failure("the stream reports nothing due but no later entry");
    clock.advanceTo(due);
  }
}

}  // namespace Kelvo::subhost
