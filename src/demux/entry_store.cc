/*
 * Holds one overlay stream's entries as small records pointing into a single adopted text block,
 * and builds each entry's full text only when asked. The block must be adopted while no records
 * exist, and the entries added after it. finish() runs after the last add: it sorts the records if
 * needed and builds the EntryTimes that searches read. clear() frees everything in a fixed number
 * of steps.
 */
#include "demux/entry_store.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <new>

namespace Kelvo {

void EntryStore::adoptText(String<unsigned char>& decoded) {
  assert(records.empty());
  text.clear();
  text.allocator = decoded.allocator;
  text.takeOver(decoded);
}

void EntryStore::setMarkup(std::string_view openingText, std::string_view closingText) {
  std::string newOpening(openingText);
  std::string newClosing(closingText);
  opening.swap(newOpening);
  closing.swap(newClosing);
}

void EntryStore::add(std::uint32_t start, std::uint32_t duration, std::uint32_t offset, std::uint32_t length) {
  assert(std::uint64_t{offset} + length <= text.length);
  // A delivered text carries a 32-bit length.
  if (opening.size() + std::size_t{length} + closing.size() >= UINT32_MAX) throw std::bad_alloc();
  records.push_back(EntryRecord{start, duration, offset, length});
}

namespace {

// An end before the start makes end - start wrap to 2^31 or more.
bool endsBeforeStart(const EntryRecord& record) { return static_cast<std::int32_t>(record.duration) < 0; }

}  // namespace

void EntryStore::settleUnendedEntries() {
  if (std::none_of(records.begin(), records.end(), endsBeforeStart)) return;
  std::vector<std::uint32_t> starts;
  starts.reserve(records.size());
  for (const EntryRecord& record : records) starts.push_back(record.start);
  std::sort(starts.begin(), starts.end());
  for (EntryRecord& record : records) {
    if (!endsBeforeStart(record)) continue;
    // upper_bound skips equal starts: for start 1000 among starts {1000, 1000, 2500}, later is
    // 2500, giving min(1500, 7000) = 1500.
    const auto later = std::upper_bound(starts.begin(), starts.end(), record.start);
    record.duration =
        later == starts.end() ? kLongestUnendedDuration : std::min(*later - record.start, kLongestUnendedDuration);
  }
}

void EntryStore::finish() {
  EntryTimes times(records);
  if (!times.inOrder()) {
    // Sorted a copy first: a failure to record the times leaves the order alone.
    std::vector<EntryRecord> sorted(records);
    std::sort(sorted.begin(), sorted.end(),
              [](const EntryRecord& a, const EntryRecord& b) { return a.start < b.start; });
    // Built before the swap, so a throw here leaves records unsorted and unchanged.
    times = EntryTimes(sorted);
    records.swap(sorted);
  }
  entryTimes = std::move(times);
  // Released only after the times are in place, so an acquiring reader that sees true also sees
  // them.
  holding.store(!records.empty(), std::memory_order_release);
}

void EntryStore::copyTextAt(std::size_t index, std::uint8_t* out) const {
  const EntryRecord& record = records[index];
  std::memcpy(out, opening.data(), opening.size());
  out += opening.size();
  // An empty body may lie in a null block, and memcpy must not get a null pointer even for zero
  // bytes.
  if (record.length != 0) std::memcpy(out, text.chars + record.offset, record.length);
  out += record.length;
  std::memcpy(out, closing.data(), closing.size());
}

void EntryStore::textAt(std::size_t index, std::string& out) const {
  out.resize(textLengthAt(index));
  copyTextAt(index, reinterpret_cast<std::uint8_t*>(out.data()));
}

void EntryStore::clear() {
  // Cleared first, so an unlocked reader stops seeing entries before they are freed.
  holding.store(false, std::memory_order_release);
  text.clear();
  // Swapping with an empty vector frees the capacity, which clear() alone would keep.
  std::vector<EntryRecord>().swap(records);
  entryTimes.clear();
  opening.clear();
  closing.clear();
}

}  // namespace Kelvo
