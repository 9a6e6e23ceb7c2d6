// The script of a host's calls that the host fuzzer reads from its input, and
// the values both of its readers (the host that makes the calls and the model
// that predicts their answers) work out from it the same way. A step is one
// call into the plug-in, a short run of them (play, questions) or something
// the host does on its side (move a clock, dispose of a chunk, arm a callback
// to call back in, refuse an allocation of the next step).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "fuzz_support.h"

namespace Kelvo::fuzzing::host {

// What a step does. The operations before kFirstHostOnly may also be made
// from inside a callback; the rest are the host's own, between calls.
enum class Op : std::uint8_t {
  kOpen,                // open(file)
  kProbe,               // probe(file)
  kPresentations,       // getPresentations()
  kActivate,            // activatePresentation(the presentation the host knows, or another)
  kClose,               // closeStreams(skip)
  kRead,                // readStream once
  kPlay,                // read on, moving the clock to each next start, as a player does
  kSeek,                // seekStream(time)
  kFindNext,            // findNextTime(time)
  kSetRate,             // setRate(rate)
  kReset,               // resetPosition()
  kSetClock,            // setClock(clock, or null)
  kDelete,              // the stream's destructor slot
  kDispose,             // dispose() of a chunk the host holds
  kUrl,                 // getUrl()
  kSourceSize,          // getSourceSize()
  kMime,                // the MIME-type questions
  kContainerQuestions,  // the container's questions that change nothing
  kStreamQuestions,     // the stream's questions that change nothing
  kFirstHostOnly,
  kClockTime = kFirstHostOnly,  // the host moves one of its clocks
  kArm,                         // a callback will call back in, once
  kRefuse,                      // one allocation of the next step fails
  kNoIdentifier,                // the owner's next identifier is none
  kAddReference,                // addReference()
  kRelease,                     // releaseReference(), and a new plug-in object when it was the last
  kAttach,                      // attach() again, with another container identifier
  kCount
};

// The callbacks that an armed call waits for: the owner's, and the clocks'.
enum class Callback : std::uint8_t {
  kNewIdentifier,
  kSetting,
  kPreferredLanguage,
  kStreamAdded,
  kStreamRemoved,
  kSelectStream,
  kClock,
  kCount
};

// The files a step names: the input's own, a fixed one, the input's under a
// name open refuses (the extension's case differs), and one that is not there.
enum File : std::uint8_t { kInputFile, kFixedFile, kRefusedName, kMissingFile, kFileCount };

struct Call {
  Op op = Op::kUrl;
  std::uint8_t choice = 0;  // the file, stream, chunk, clock or question
  std::uint8_t flags = 0;   // per operation: skip, keep the chunk, no result pointer
  std::uint8_t mode = 0;    // how `value` is read: kRawValue, or relative to an entry
  std::uint32_t value = 0;  // a time, a rate, an identifier or a count
};

struct Step {
  Call call;
  bool arms = false;  // kArm: `call` waits for `callback`, letting `pass` of them go by first
  Callback callback = Callback::kNewIdentifier;
  std::uint8_t pass = 0;
};

// A call armed to be made from inside a callback.
struct Armed {
  Call call;
  int pass = 0;  // callbacks of its kind still to let go by
};

// A choice's bit that names the stream a callback is about (the stream just
// handed over, the stream whose clock is asked) instead of one from the list.
inline constexpr std::uint8_t kThisStream = 0x80;
// Flags.
inline constexpr std::uint8_t kKeepChunk = 1;     // kRead, kPlay: keep the chunks instead of disposing at once
inline constexpr std::uint8_t kNoResult = 1;      // kSeek, kFindNext, kSourceSize: a null result pointer
inline constexpr std::uint8_t kSkip = 3;          // kClose, both bits: closeStreams(true), a quarter of them
inline constexpr std::uint8_t kWrongId = 7;       // kActivate, all three: not the presentation, an eighth
inline constexpr std::uint8_t kCloseFirst = 1;    // kRelease: closeStreams before the release
inline constexpr std::uint8_t kNullClock = 0x80;  // kSetClock: setClock(nullptr)

// Modes of a value.
inline constexpr std::uint8_t kRawValue = 0;
inline constexpr std::uint8_t kTableValue = 1;  // an index into the operation's table
inline constexpr std::uint8_t kEntryStart = 2;  // start of an entry of the input's file, plus a small offset
inline constexpr std::uint8_t kEntryEnd = 3;    // its end, plus a small offset

// The most steps a script holds, and the most reads of one kPlay.
inline constexpr std::size_t kMostSteps = 96;
inline constexpr int kMostPlayReads = 64;

// Reads the script from `reader` until it ends.
inline std::vector<Step> readScript(ByteReader& reader) {
  const auto readCall = [&reader](int opCount) {
    Call call;
    call.op = static_cast<Op>(reader.byte() % opCount);
    call.choice = reader.byte();
    call.flags = reader.byte();
    switch (call.op) {
      case Op::kSeek:
      case Op::kFindNext:
      case Op::kSetRate:
      case Op::kClockTime:
      case Op::kRefuse:
      case Op::kAttach:
        call.mode = reader.byte() & 3;
        call.value = reader.word();
        break;
      default:
        break;
    }
    return call;
  };
  std::vector<Step> steps;
  while (!reader.empty() && steps.size() < kMostSteps) {
    Step step;
    step.call = readCall(static_cast<int>(Op::kCount));
    if (step.call.op == Op::kArm) {
      step.arms = true;
      step.callback = static_cast<Callback>(step.call.choice % static_cast<int>(Callback::kCount));
      step.pass = step.call.flags % 4;
      step.call = readCall(static_cast<int>(Op::kFirstHostOnly));
    }
    steps.push_back(step);
  }
  return steps;
}

// An entry as a host sees it: its start and duration in milliseconds and its text.
struct Entry {
  std::uint32_t start = 0;
  std::uint32_t duration = 0;
  std::string text;
  std::uint32_t end() const { return start + duration; }
};

// A time for kSeek and kFindNext: raw, from a table of edges, or near an
// entry of `entries` (the input file's).
inline std::uint32_t timeOf(const Call& call, const std::vector<Entry>& entries) {
  static constexpr std::uint32_t kTimes[] = {0,          1,          499,        500,        501,       1000,
                                             1500,       2000,       3000,       5000,       10000,     12500,
                                             0x7FFFFFFF, 0x80000000, 0x800001F3, 0xFFFFFFFE, 0xFFFFFFFF};
  const auto offset = static_cast<std::int8_t>(call.value & 0xFF) % 4;  // -3 .. 3 ms
  switch (call.mode) {
    case kTableValue:
      return kTimes[call.value % std::size(kTimes)];
    case kEntryStart:
    case kEntryEnd: {
      if (entries.empty()) return call.value >> 8;
      const Entry& entry = entries[(call.value >> 8) % entries.size()];
      return (call.mode == kEntryStart ? entry.start : entry.end()) + static_cast<std::uint32_t>(offset);
    }
    default:
      return call.value;
  }
}

// A rate for kSetRate: mostly those a player uses, now and then any value.
inline std::int32_t rateOf(const Call& call) {
  static constexpr std::int32_t kRates[] = {
      1000, -1000, 0, 2000, -500, 1, -1, std::numeric_limits<std::int32_t>::min(), 500000};
  if (call.mode == kRawValue) return static_cast<std::int32_t>(call.value);
  return kRates[call.value % std::size(kRates)];
}

// A media time for kClockTime: raw, from a table, or half a second before
// an entry of the input file starts (when it becomes due) and thereabouts.
inline std::int32_t clockTimeOf(const Call& call, const std::vector<Entry>& entries) {
  static constexpr std::int32_t kTimes[] = {0, -1, 100, 1000, 4500, 9500, 0x7FFFFFFF, -0x7FFFFFFF - 1};
  switch (call.mode) {
    case kTableValue:
      return kTimes[call.value % std::size(kTimes)];
    case kEntryStart:
    case kEntryEnd: {
      if (entries.empty()) return static_cast<std::int32_t>(call.value >> 8);
      const Entry& entry = entries[(call.value >> 8) % entries.size()];
      const auto offset = static_cast<std::int8_t>(call.value & 0xFF) % 4;
      const std::uint32_t base = call.mode == kEntryStart ? entry.start - 500 : entry.end();
      return static_cast<std::int32_t>(base + static_cast<std::uint32_t>(offset));
    }
    default:
      return static_cast<std::int32_t>(call.value);
  }
}

// The container identifier the host attaches the plug-in object numbered `number` (from 1) with.
inline std::uint64_t containerIdOf(int number) { return 1000 + static_cast<std::uint64_t>(number); }

// Which allocation of the next step kRefuse fails, counted from 1; none on
// Windows. There a DLL keeps its own operator new, so the host's refusals
// reach only the host's allocator, whose failure (std::bad_alloc thrown by the
// host's run-time) cannot unwind through the DLL's frames: the process ends.
inline std::optional<std::uint64_t> refusedAllocationOf(const Call& call) {
#ifdef _WIN32
  (void)call;
  return std::nullopt;
#else
  return 1 + call.value % 512;
#endif
}

// The stream a call names: with kThisStream the one the callback is about
// (`thisStream`), when the host may call it; else one of `held` (the
// streams handed over and not deleted, in the order handed) that is not an
// orphan of a plug-in object that has ended.
inline std::optional<std::uint64_t> pickStream(const Call& call, std::optional<std::uint64_t> thisStream,
                                               const std::vector<std::uint64_t>& held,
                                               const std::set<std::uint64_t>& orphans) {
  std::vector<std::uint64_t> callable;
  for (const std::uint64_t id : held) {
    if (orphans.count(id) == 0) callable.push_back(id);
  }
  if ((call.choice & kThisStream) != 0 && thisStream &&
      std::find(callable.begin(), callable.end(), *thisStream) != callable.end()) {
    return *thisStream;
  }
  if (callable.empty()) return std::nullopt;
  return callable[(call.choice & 0x7F) % callable.size()];
}

// A stream the host may delete: one of `held`, orphans included, that no
// call in progress (`busy`) is using.
inline std::optional<std::uint64_t> pickDeletable(const Call& call, std::optional<std::uint64_t> thisStream,
                                                  const std::vector<std::uint64_t>& held,
                                                  const std::vector<std::uint64_t>& busy) {
  std::vector<std::uint64_t> idle;
  for (const std::uint64_t id : held) {
    if (std::find(busy.begin(), busy.end(), id) == busy.end()) idle.push_back(id);
  }
  if ((call.choice & kThisStream) != 0 && thisStream &&
      std::find(idle.begin(), idle.end(), *thisStream) != idle.end()) {
    return *thisStream;
  }
  if (idle.empty()) return std::nullopt;
  return idle[(call.choice & 0x7F) % idle.size()];
}

// The preferred languages the owner answers, picked by a byte of the input.
inline constexpr const char* kLanguages[] = {"", "en", "en-GB", "fre", "-", "xx-", "de-AT-x", "zz"};

}  // namespace Kelvo::fuzzing::host
