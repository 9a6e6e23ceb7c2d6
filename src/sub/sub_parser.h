// The SUB parser core: a SUB file's decoded text in, its timed entries out,
// recorded in an entry store whose text block is that decoded text: each
// entry's body is joined in place where its lines were, and the header's
// markup is the store's. It keeps nothing after the call. One call per
// thread; the logger is the only shared thing it uses.
#pragma once

#include <cstdint>

#include "demux/entry_store.h"

namespace Kelvo {

// The duration of one video frame, multiplier / divisor seconds: what turns
// the "[DELAY]" frame count into milliseconds.
struct FrameRatio {
  std::uint32_t multiplier;
  std::uint32_t divisor;
};

// 1001 / 24000 s: film at 23.976 frames per second.
inline constexpr FrameRatio kDefaultFrameRatio{1001, 24000};

// The ratio of a "FrameRate"/"Ratio" setting, or kDefaultFrameRatio when
// either number is 0.
FrameRatio frameRatioOrDefault(std::uint32_t multiplier, std::uint32_t divisor);

// `frames` x 1000 x multiplier / divisor milliseconds, the division
// truncating towards zero, exact and kept to its low 32 bits.
// Requires: ratio.divisor != 0.
std::uint32_t delayMilliseconds(std::int32_t frames, FrameRatio ratio);

// Parses the SUB file text in `store`'s block: a header of lines that begin
// with "[" (style, "[DELAY]", anything else ignored), then entries, each a
// time line and its text lines, where "[br]" is a line break. The text is
// split in place and ends at its first NUL; a leading byte-order mark is
// skipped. Each entry with text is added to `store`, in file order, with its
// end minus its start as its duration (an end before its start settled as
// EntryStore::settleUnendedEntries settles it) and its body (its lines
// joined by "\n", NUL-terminated) left where its lines were; the
// header's markup becomes the store's. Returns false when the first line
// after the header is not a time line (the text is then no SUB file). A line
// written as a time line that does not read as one ends the entry before it;
// it and its text are skipped and logged. Throws std::bad_alloc.
// Requires: `store` holds a text block and no entries; ratio.divisor != 0.
bool parseSubText(EntryStore& store, FrameRatio ratio = kDefaultFrameRatio);

}  // namespace Kelvo
