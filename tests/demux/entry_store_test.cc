// The compact entry store: records, bodies in one block, markup around each
// text, sorting with the texts kept to their times, and release.
#include "demux/entry_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Kelvo {
namespace {

// A store over `block`, with the entries given as (start, duration, offset, length).
struct Stored {
  std::uint32_t start;
  std::uint32_t duration;
  std::uint32_t offset;
  std::uint32_t length;
};

void fill(EntryStore& store, std::string_view block, const std::vector<Stored>& entries) {
  String<unsigned char> text(reinterpret_cast<const unsigned char*>(block.data()),
                             static_cast<std::uint32_t>(block.size()), StandardAllocator<unsigned char>::instance());
  store.adoptText(text);
  EXPECT_EQ(text.chars, nullptr);  // taken over, not copied
  for (const Stored& entry : entries) store.add(entry.start, entry.duration, entry.offset, entry.length);
}

std::string textOf(const EntryStore& store, std::size_t index) {
  std::string text;
  store.textAt(index, text);
  return text;
}

TEST(EntryStore, TextsAreTheBodiesInTheirMarkup) {
  struct Case {
    const char* name;
    std::string_view opening;
    std::string_view closing;
    std::vector<std::string> texts;  // of the entries at offsets 0 ("ab") and 3 ("" ), 4 ("cde")
  };
  const Case cases[] = {
      {"no markup", "", "", {"ab", "", "cde"}},
      {"both sides", "<b>", "</b>", {"<b>ab</b>", "<b></b>", "<b>cde</b>"}},
      {"opening only",
       "<font color=\"#FFFFFF\">",
       "",
       {"<font color=\"#FFFFFF\">ab", "<font color=\"#FFFFFF\">", "<font color=\"#FFFFFF\">cde"}},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    EntryStore store;
    fill(store, std::string_view("ab\0\0cde", 7), {{10, 1, 0, 2}, {20, 2, 3, 0}, {30, 3, 4, 3}});
    store.setMarkup(row.opening, row.closing);
    EXPECT_EQ(store.hasMarkup(), !row.opening.empty() || !row.closing.empty());
    ASSERT_EQ(store.size(), 3u);
    for (std::size_t i = 0; i < row.texts.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(textOf(store, i), row.texts[i]);
      EXPECT_EQ(store.textLengthAt(i), row.texts[i].size());
      // Exactly the text's bytes, no terminator: the byte after is untouched.
      std::string out(row.texts[i].size() + 1, 'Z');
      store.copyTextAt(i, reinterpret_cast<std::uint8_t*>(out.data()));
      EXPECT_EQ(out, row.texts[i] + "Z");
    }
  }
}

TEST(EntryStore, FinishingSortsByUnsignedStartWithEachTextKept) {
  EntryStore store;
  // Bodies "c", "d", "a", "b"; a start past 2^31 whose end wraps past 2^32.
  fill(store, "cdab", {{3000, 10, 0, 1}, {0xFFFFF000u, 0x2000u, 1, 1}, {1000, 5, 2, 1}, {2000, 7, 3, 1}});
  store.finish();
  const std::vector<std::uint32_t> starts = {1000, 2000, 3000, 0xFFFFF000u};
  const std::vector<std::uint32_t> durations = {5, 7, 10, 0x2000u};
  const std::vector<std::string> texts = {"a", "b", "c", "d"};
  ASSERT_EQ(store.size(), 4u);
  ASSERT_EQ(store.times().size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(store.startAt(i), starts[i]);
    EXPECT_EQ(store.durationAt(i), durations[i]);
    EXPECT_EQ(store.endAt(i), starts[i] + durations[i]);
    EXPECT_EQ(store.times().startAt(i), starts[i]);
    EXPECT_EQ(textOf(store, i), texts[i]);
  }
  EXPECT_EQ(store.times().firstStartingAtOrAfter(2500), 2u);
}

// An entry added with an end before its start (a duration of 2^31 ms or
// more) lasts until the next later start, unsigned as the entries sort, and
// at most 7 s; the others keep theirs.
TEST(EntryStore, SettlingGivesEveryEndBeforeItsStartTheNextLaterStart) {
  constexpr std::uint32_t kMinusOneSecond = 0u - 1000u;
  using Times = std::vector<std::pair<std::uint32_t, std::uint32_t>>;  // (start, duration)
  struct Case {
    const char* name;
    std::vector<Stored> entries;  // in the order added, each body "x"
    Times settled;                // after settling, in start order
  };
  const Case cases[] = {
      {"the next start", {{4000, kMinusOneSecond, 0, 1}, {6000, 10, 0, 1}}, {{4000, 2000}, {6000, 10}}},
      {"an equal start is not later",
       {{4000, kMinusOneSecond, 0, 1}, {4000, 10, 0, 1}, {4500, 10, 0, 1}},
       {{4000, 10}, {4000, 500}, {4500, 10}}},
      {"no later start", {{1000, 10, 0, 1}, {4000, kMinusOneSecond, 0, 1}}, {{1000, 10}, {4000, 7000}}},
      {"a later start far away", {{4000, kMinusOneSecond, 0, 1}, {60000, 10, 0, 1}}, {{4000, 7000}, {60000, 10}}},
      {"a duration of 2^31 ms is an end before the start",
       {{4000, 0x80000000u, 0, 1}, {4001, 10, 0, 1}},
       {{4000, 1}, {4001, 10}}},
      {"the next start by time, not by order added",
       {{4000, kMinusOneSecond, 0, 1}, {9000, 10, 0, 1}, {5000, 10, 0, 1}},
       {{4000, 1000}, {5000, 10}, {9000, 10}}},
      // A start before 0 is a large unsigned one, later than every other.
      {"a later start that is negative",
       {{4000, kMinusOneSecond, 0, 1}, {kMinusOneSecond, 10, 0, 1}},
       {{4000, 7000}, {kMinusOneSecond, 10}}},
      // From -1 s to 2 s: the end is after the start.
      {"a negative start, a positive end", {{kMinusOneSecond, 3000, 0, 1}}, {{kMinusOneSecond, 3000}}},
      {"zero and the longest kept durations",
       {{1000, 0, 0, 1}, {2000, 0x7FFFFFFFu, 0, 1}},
       {{1000, 0}, {2000, 0x7FFFFFFFu}}},
  };
  const auto timesOf = [](const EntryStore& store) {
    Times times;
    for (std::size_t i = 0; i < store.size(); ++i) times.emplace_back(store.startAt(i), store.durationAt(i));
    std::sort(times.begin(), times.end());  // equal starts sort in no defined order
    return times;
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    EntryStore store;
    fill(store, "x", row.entries);
    store.settleUnendedEntries();
    EXPECT_EQ(timesOf(store), row.settled);
    // Settled once, every entry keeps its duration, sorted too.
    store.settleUnendedEntries();
    store.finish();
    EXPECT_EQ(timesOf(store), row.settled);
  }
}

TEST(EntryStore, ClearingReleasesEverything) {
  EntryStore store;
  fill(store, "abc", {{1, 1, 0, 3}});
  store.setMarkup("<b>", "</b>");
  store.finish();
  store.clear();
  EXPECT_TRUE(store.empty());
  EXPECT_EQ(store.size(), 0u);
  EXPECT_EQ(store.textData(), nullptr);
  EXPECT_EQ(store.textLength(), 0u);
  EXPECT_EQ(store.times().size(), 0u);
  EXPECT_FALSE(store.hasMarkup());
}

}  // namespace
}  // namespace Kelvo
