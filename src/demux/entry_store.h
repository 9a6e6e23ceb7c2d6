// EntryStore: the entries of one overlay stream, held compactly. Each entry is
// one small record (start, duration, where its body lies in the store's text
// block) and every entry's text is the store's opening markup, its body and
// the closing markup, so the bodies stay where the parser left them inside the
// file's decoded text, which the store keeps as its one block. A whole text is
// made only when an entry is delivered. The stream and its container share a
// store; the container's lock guards it, so one thread at a time.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "demux/entry_times.h"
#include <subcontainer/framework/portable_string.h>

namespace Kelvo {

class EntryStore {
 public:
  EntryStore() = default;
  EntryStore(const EntryStore&) = delete;
  EntryStore& operator=(const EntryStore&) = delete;
  ~EntryStore() { clear(); }

  // Takes over `decoded`, on any allocator, as the block the bodies lie in;
  // `decoded` is left null. Requires: the store is empty.
  void adoptText(String<unsigned char>& decoded);
  // The block, writable so that a parser can cut the bodies out of it in
  // place; its length in bytes (a NUL follows it) and null for none.
  char* textData() { return reinterpret_cast<char*>(text.chars); }
  std::uint32_t textLength() const { return text.length; }

  // Sets the markup written before and after every body. Throws std::bad_alloc.
  void setMarkup(std::string_view opening, std::string_view closing);

  // Appends an entry shown from `start` for `duration` milliseconds whose body
  // is the `length` bytes at `offset` in the text block. Throws
  // std::bad_alloc when memory runs out or the whole text would not fit 32
  // bits. Requires: offset + length <= textLength().
  void add(std::uint32_t start, std::uint32_t duration, std::uint32_t offset, std::uint32_t length);

  // How long at most an entry whose end is before its start is shown, in
  // milliseconds: a subtitle with a broken end time must not stay on screen
  // over everything after it.
  static constexpr std::uint32_t kLongestUnendedDuration = 7000;

  // Gives every entry whose end is before its start the time until the next
  // entry that starts later (unsigned, as the entries are sorted), at most
  // kLongestUnendedDuration, or that when no entry starts later. Such an entry
  // was added with a duration of 2^31 ms or more, which is what end - start
  // gives in 32 bits for an end before the start; every other entry keeps its
  // duration. The parser settles the entries it adds, so that the open's log
  // and every read see one duration; doing it again changes nothing. Throws
  // std::bad_alloc, changing nothing.
  void settleUnendedEntries();

  // Sorts the entries by start (unsigned; equal starts in no defined order)
  // unless they already are, and records their times for the searches. Call
  // once, after the last add. Throws std::bad_alloc, leaving the order as it
  // was and the times unrecorded.
  void finish();

  std::size_t size() const { return records.size(); }
  bool empty() const { return records.empty(); }
  // Whether the store holds entries, for a reader that does not hold the
  // container's lock: true once finish() has run over entries, false again
  // from the start of clear(). A cleared store never holds entries again.
  bool holdsEntries() const { return holding.load(std::memory_order_acquire); }

  // The entry at `index`: start, duration and end in milliseconds (the end
  // wrapping like the host's 32-bit arithmetic), the length in bytes of its
  // whole text, and that text. Requires: index < size().
  std::uint32_t startAt(std::size_t index) const { return records[index].start; }
  std::uint32_t durationAt(std::size_t index) const { return records[index].duration; }
  std::uint32_t endAt(std::size_t index) const { return records[index].start + records[index].duration; }
  std::uint32_t textLengthAt(std::size_t index) const {
    return static_cast<std::uint32_t>(opening.size() + records[index].length + closing.size());
  }
  // Writes textLengthAt(index) bytes, no terminator, to `out`.
  void copyTextAt(std::size_t index, std::uint8_t* out) const;
  // Replaces `out` with the text. Throws std::bad_alloc.
  void textAt(std::size_t index, std::string& out) const;
  // The body alone, which the parser leaves NUL-terminated in the block.
  std::string_view bodyAt(std::size_t index) const {
    return std::string_view(reinterpret_cast<const char*>(text.chars) + records[index].offset, records[index].length);
  }
  bool hasMarkup() const { return !opening.empty() || !closing.empty(); }

  // The entries' times for the searches. Requires: finish() has run.
  const EntryTimes& times() const { return entryTimes; }

  // Forgets every entry and frees the block, the records and the times: a
  // handful of frees, whatever the number of entries.
  void clear();

 private:
  String<unsigned char> text;  // the bodies' block; null before adoptText and after clear
  std::string opening;
  std::string closing;
  std::vector<EntryRecord> records;
  EntryTimes entryTimes;
  std::atomic<bool> holding{false};
};

}  // namespace Kelvo
