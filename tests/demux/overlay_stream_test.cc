// The overlay stream as the host reads it: delivery against the clock,
// seeking, boundary searches and changes of direction.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "container_fixture.h"

namespace Kelvo::testing {
namespace {

using OverlayStreamTest = ContainerFixture;

// Three entries shown over [1000,1500], [2000,2500] and [3000,3500].
const std::vector<Entry> kThree = {{1000, 500, "one"}, {2000, 500, "two"}, {3000, 500, "three"}};

// The fully qualified function name that a delivery's log record must carry, compared verbatim
// with the record in the delivery test below.
const char* const kReadFunction = "Kelvo::SubtitleParserTemplate<class Kelvo::SUBContainer>::OverlayStream::readStream";

// An entry is due once the clock reaches its start minus 500 ms. A start of 600 gives 100, so
// clock 99 is too early and clock 100 delivers. A start of 400 gives a negative threshold, so
// clock 0 already delivers. A negative clock time delivers nothing, even for start 0.
TEST_F(OverlayStreamTest, DeliversAnEntryAtTheEarliest500msBeforeItsStart) {
  struct Case {
    const char* name;
    std::uint32_t start;
    std::int32_t clockTime;
    Status status;
    bool delivered;
  };
  const Case cases[] = {
      {"400 is due at clock 0", 400, 0, kStatusOk, true},
      {"600 is not due at clock 0", 600, 0, kStatusNotYet, false},
      {"600 is not due at clock 99", 600, 99, kStatusNotYet, false},
      {"600 is due from clock 100", 600, 100, kStatusOk, true},
      {"a negative clock time delivers nothing", 0, -1, kStatusNotYet, false},
      // Read as signed, this start would lie in the past.
      {"a start past 2^31 is compared unsigned", 0xFFFFFF00u, 0, kStatusNotYet, false},
  };
  // Each row gets a fresh stream, so the reading position always begins at 0.
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    OverlayStream* stream = addClockedStream({{row.start, 1000, "text"}});
    // The clock is set after the stream is added; the read is what queries it.
    clock.now = row.clockTime;
    const Read result = read(stream);
    EXPECT_EQ(result.status, row.status);
    EXPECT_EQ(result.chunk != nullptr, row.delivered);
    // The position moves on to 1 only when a chunk is delivered; a NotYet read leaves it at 0.
    EXPECT_EQ(stream->position, row.delivered ? 1 : 0);
  }
}

TEST_F(OverlayStreamTest, ADeliveredChunkIsAFreshCopyOfTheEntryWithoutTerminator) {
  OverlayStream* stream = addClockedStream({{1000, 2500, "<b>Hi</b>"}});
  const EntryStore& entries = *stream->entries;
  // The stored body's address, kept so the test can show that the chunk does not point into the
  // store.
  const char* body = entries.bodyAt(0).data();
  // The first answer, 600, makes the entry due because 1000 - 500 = 500 is at most 600. The second
  // answer, 777, is the media time the log records, so the read must query the clock exactly
  // twice.
  clock.script = {600, 777};  // the second answer is the one logged

  const Read result = read(stream);

  ASSERT_EQ(result.status, kStatusOk);
  ASSERT_NE(result.chunk, nullptr);
  EXPECT_NE(reinterpret_cast<const char*>(result.chunk->payload), body);
  EXPECT_EQ(result.chunk->allocator, container->state().bufferAllocator);
  // Nine is the length of "<b>Hi</b>" alone: the chunk's buffer holds no terminating byte.
  EXPECT_EQ(result.chunk->bufferSize, 9u);
  EXPECT_EQ(result.chunk->dataLength, 9u);
  EXPECT_EQ(textOf(result.chunk.get()), "<b>Hi</b>");
  EXPECT_EQ(result.chunk->timestamp, 1000u);
  EXPECT_EQ(result.chunk->duration, 2500u);
  // After a delivery, the current time is the delivered entry's end: 1000 + 2500 = 3500.
  EXPECT_EQ(stream->getCurrentTime(), 3500u);
  EXPECT_EQ(stream->position, 1);
  EXPECT_EQ(clock.queries, 2);
  // Exactly one record is expected. It carries the format string and the message filled in with
  // the entry's times and the second clock answer.
  EXPECT_EQ(logged(), (std::vector<Logged>{{"Subtitle", kReadFunction, 664,
                                            "PARSED(Sub=%i): timestamp=%d duration=%d mediatime=%d",
                                            "PARSED(Sub=0): timestamp=1000 duration=2500 mediatime=777"}}));
  // The stored entry is left as it was.
  ASSERT_EQ(entries.size(), 1u);
  // The store's body keeps its address and its text, so delivery copies and never moves the stored
  // entry.
  EXPECT_EQ(entries.bodyAt(0).data(), body);
  EXPECT_EQ(textOf(entries, 0), "<b>Hi</b>");
}

// Once reading has run past the last entry in its direction, or while the rate is 0, every read
// answers Ok with no chunk rather than NotYet.
TEST_F(OverlayStreamTest, ReadingOffEitherEndOrStoppedAnswersZeroWithNoChunk) {
  struct Case {
    const char* name;
    std::int32_t rate;
    std::vector<std::uint32_t> starts;  // delivered before the end
  };
  const Case cases[] = {
      {"forward from the first entry", 1000, {1000, 2000, 3000}},
      {"backward from the first entry", -1000, {1000}},
      {"stopped", 0, {}},
  };
  // A clock far past every start makes each entry due, so only the position limits what is read.
  clock.now = 10000;
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    OverlayStream* stream = addClockedStream(kThree);
    // The rate is set before any read. Backward from position 0 yields only the first entry, then
    // the position passes the front.
    stream->setRate(row.rate);
    EXPECT_EQ(readAll(stream), row.starts);
    // The reads after the end are repeated to show that the answer stays the same.
    for (int again = 0; again < 2; ++again) {
      const Read result = read(stream);
      EXPECT_EQ(result.status, kStatusOk);
      EXPECT_EQ(result.chunk, nullptr);
    }
  }
}

// Seeking forward to 1800 finds the first entry whose end is at or after 1800. That is
// [2000,2500], so the position becomes 1 and the found time is 2000.
TEST_F(OverlayStreamTest, ASeekBackAfterTheEndMakesEntriesReadableAgain) {
  clock.now = 10000;
  OverlayStream* stream = addClockedStream(kThree);
  EXPECT_EQ(readAll(stream), (std::vector<std::uint32_t>{1000, 2000, 3000}));
  std::uint32_t found = 0;
  EXPECT_EQ(stream->seekStream(1800, &found, 0), kStatusOk);
  EXPECT_EQ(found, 2000u);
  EXPECT_EQ(readAll(stream), (std::vector<std::uint32_t>{2000, 3000}));
}

// A stream added without a clock never delivers. Passing null to setClock answers NotYet and keeps
// whatever clock was already set, so it cannot clear one.
TEST_F(OverlayStreamTest, NothingIsDeliveredWithoutAClockAndANullClockIsIgnored) {
  OverlayStream* stream = addStream({{0, 100, "early"}});
  Read result = read(stream);
  EXPECT_EQ(result.status, kStatusNotYet);
  EXPECT_EQ(result.chunk, nullptr);
  EXPECT_EQ(stream->position, 0);

  EXPECT_EQ(stream->setClock(nullptr), kStatusNotYet);
  EXPECT_EQ(stream->clock, nullptr);
  EXPECT_EQ(stream->setClock(&clock), kStatusOk);
  EXPECT_EQ(stream->setClock(nullptr), kStatusNotYet);
  EXPECT_EQ(stream->clock, &clock);
  result = read(stream);
  EXPECT_EQ(result.status, kStatusOk);
  ASSERT_NE(result.chunk, nullptr);
  EXPECT_EQ(textOf(result.chunk.get()), "early");
}

// Reading and searching with no place for the result fail and leave the position unchanged.
TEST_F(OverlayStreamTest, NullResultPointersAreRefusedExceptBySeek) {
  OverlayStream* stream = addClockedStream(kThree);
  // Nowhere to put a chunk: refused, and nothing moves.
  EXPECT_EQ(stream->readStream(nullptr), kStatusFailure);
  EXPECT_EQ(stream->position, 0);
  EXPECT_EQ(stream->findNextTime(0, 0, nullptr), kStatusFailure);
  // A seek without a result pointer still moves and logs.
  EXPECT_EQ(stream->seekStream(2200, nullptr, 0), kStatusOk);
  EXPECT_EQ(stream->position, 1);
  EXPECT_EQ(logged(), std::vector<Logged>{seekedTo(2000)});
}

// One seek row: the rate in force, the time sought, the expected position and found time, and the
// single log record the seek writes.
struct SeekCase {
  const char* name;
  std::int32_t rate;
  std::uint32_t time;
  std::int32_t position;
  std::uint32_t result;
  Logged log;
};

// Forward seeks land on the first entry whose end is at or after the time and report its start.
// Past the last end they land at position 3, the entry count, report the last end + 1 = 3501 and
// log the end edge. Backward seeks land on the last entry whose start is before the time. When
// there is none they land at 0 and report 0, but still log the first start.
TEST_F(OverlayStreamTest, SeeksToTheEntryShownAtTheTimeInTheReadingDirection) {
  const SeekCase cases[] = {
      {"forward before every entry", 1000, 0, 0, 1000, seekedTo(1000)},
      {"forward at an entry's end", 1000, 1500, 0, 1000, seekedTo(1000)},
      {"forward just after an entry", 1000, 1501, 1, 2000, seekedTo(2000)},
      {"forward inside an entry", 1000, 2200, 1, 2000, seekedTo(2000)},
      {"forward after the last end", 1000, 3501, 3, 3501, seekedToEdge("end")},
      {"forward compares unsigned", 1000, 0xFFFFFFFFu, 3, 3501, seekedToEdge("end")},
      {"backward at the first start", -1000, 1000, 0, 0, seekedTo(1000)},
      {"backward before every entry", -1000, 0, 0, 0, seekedTo(1000)},
      {"backward just after the first start", -1000, 1001, 0, 1000, seekedTo(1000)},
      {"backward at a later start", -1000, 2000, 0, 1000, seekedTo(1000)},
      {"backward just after a later start", -1000, 2001, 1, 2000, seekedTo(2000)},
      {"backward compares unsigned", -1000, 0xFFFFFFFFu, 2, 3000, seekedTo(3000)},
  };
  for (const SeekCase& row : cases) {
    SCOPED_TRACE(row.name);
    OverlayStream* stream = addClockedStream(kThree);
    // The rate is set before the messages are cleared, so that any record a change of rate writes
    // is not counted as the seek's.
    stream->setRate(row.rate);
    clearRecordedMessages();
    std::uint32_t found = 77;
    EXPECT_EQ(stream->seekStream(row.time, &found, 0), kStatusOk);
    EXPECT_EQ(found, row.result);
    EXPECT_EQ(stream->position, row.position);
    EXPECT_EQ(logged(), std::vector<Logged>{row.log});
  }
}

// Forward, the search answers the first start at or after the time, or else the last end.
// Backward, it answers the start of the last entry whose end is before the time, or else the first
// start - 1 = 999. It never moves the position, never logs and leaves the current time at 0.
TEST_F(OverlayStreamTest, FindsTheNextBoundaryWithoutMoving) {
  struct Case {
    const char* name;
    std::int32_t rate;
    std::uint32_t time;
    std::uint32_t result;
  };
  const Case cases[] = {
      {"forward before every entry", 1000, 0, 1000},
      {"forward at a start", 1000, 1000, 1000},
      {"forward just after a start", 1000, 1001, 2000},
      {"forward at the last start", 1000, 3000, 3000},
      {"forward after the last start gives the last end", 1000, 3001, 3500},
      {"backward just after an end", -1000, 1501, 1000},
      {"backward at the first end gives the first start - 1", -1000, 1500, 999},
      {"backward before every entry gives the first start - 1", -1000, 0, 999},
      {"backward just after a later end", -1000, 2501, 2000},
      {"backward compares unsigned", -1000, 0xFFFFFFFFu, 3000},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    OverlayStream* stream = addClockedStream(kThree);
    stream->setRate(row.rate);
    const std::int32_t position = stream->position;
    clearRecordedMessages();
    std::uint32_t found = 77;
    EXPECT_EQ(stream->findNextTime(0, row.time, &found), kStatusOk);
    EXPECT_EQ(found, row.result);
    EXPECT_EQ(stream->position, position);
    EXPECT_EQ(stream->getCurrentTime(), 0u);
    EXPECT_TRUE(logged().empty());
  }
}

// With the rate at 0, both seeking and searching fail without writing the result, moving the
// position or logging.
TEST_F(OverlayStreamTest, AStoppedStreamRefusesSeekingAndSearching) {
  OverlayStream* stream = addClockedStream(kThree);
  stream->setRate(0);
  clearRecordedMessages();
  std::uint32_t found = 77;
  EXPECT_EQ(stream->seekStream(2200, &found, 0), kStatusFailure);
  EXPECT_EQ(stream->findNextTime(0, 2200, &found), kStatusFailure);
  EXPECT_EQ(found, 77u);
  EXPECT_EQ(stream->position, 0);
  EXPECT_TRUE(logged().empty());
}

// With no entries, every direction echoes the time it is given. The position stays at 0, even
// backward, since setRate only stores the rate here; resetPosition is what gives -1.
TEST_F(OverlayStreamTest, AnEmptyStreamEchoesTheTimeInEveryDirection) {
  for (const std::int32_t rate : {1000, -1000, 0}) {
    SCOPED_TRACE(rate);
    OverlayStream* stream = addClockedStream({});
    // Without entries a change of rate only stores the rate.
    EXPECT_TRUE(stream->setRate(rate));
    EXPECT_EQ(stream->getRate(), rate);
    std::uint32_t found = 0;
    EXPECT_EQ(stream->seekStream(1234, &found, 0), kStatusOk);
    EXPECT_EQ(found, 1234u);
    found = 0;
    EXPECT_EQ(stream->findNextTime(0, 4321, &found), kStatusOk);
    EXPECT_EQ(found, 4321u);
    EXPECT_EQ(stream->position, 0);
    const Read result = read(stream);
    EXPECT_EQ(result.status, kStatusOk);
    EXPECT_EQ(result.chunk, nullptr);
    EXPECT_TRUE(logged().empty());
  }
}

// A change of rate first seeks in the old direction. Forward after one read sits at position 1 and
// seeks to entry 1's end, 2500, which finds entry 1 again. Forward off the end, at position 3,
// takes the last entry and seeks to its end. Backward off the front, at position -1, takes entry 0
// and seeks backward to its start, 1000, which finds no earlier start and stays at 0. From rate 0
// no seek happens.
TEST_F(OverlayStreamTest, ChangingTheRateReseeksInTheOldDirection) {
  struct Case {
    const char* name;
    std::int32_t rate;  // in force before the change
    int reads;          // entries read before the change
    std::int32_t newRate;
    std::vector<Logged> log;
    std::int32_t position;
    std::vector<std::uint32_t> startsAfter;
  };
  const Case cases[] = {
      {"the same rate does nothing", 1000, 1, 1000, {}, 1, {2000, 3000}},
      {"forward to backward seeks forward to the current entry's end",
       1000,
       1,
       -1000,
       {seekedTo(2000)},
       1,
       {2000, 1000}},
      {"forward off the end to backward takes the last entry", 1000, 3, -1000, {seekedTo(3000)}, 2, {3000, 2000, 1000}},
      {"backward off the front to forward seeks backward to the first start",
       -1000,
       1,
       1000,
       {seekedTo(1000)},
       0,
       {1000, 2000, 3000}},
      {"forward to stopped seeks forward to the current start", 1000, 1, 0, {seekedTo(2000)}, 1, {}},
      {"stopped to forward cannot seek", 0, 0, 1000, {}, 0, {1000, 2000, 3000}},
  };
  clock.now = 10000;
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    OverlayStream* stream = addClockedStream(kThree);
    stream->setRate(row.rate);
    // Each of these reads must deliver, so that the position stands where the row expects before
    // the change.
    for (int i = 0; i < row.reads; ++i) EXPECT_NE(read(stream).chunk, nullptr);
    clearRecordedMessages();
    EXPECT_TRUE(stream->setRate(row.newRate));
    EXPECT_EQ(stream->getRate(), row.newRate);
    EXPECT_EQ(logged(), row.log);
    EXPECT_EQ(stream->position, row.position);
    EXPECT_EQ(readAll(stream), row.startsAfter);
  }
}

// Reset goes to index 0 forward and to the last index backward. For an empty stream read backward,
// the last index is 0 - 1 = -1.
TEST_F(OverlayStreamTest, ResetGoesBackToTheFirstEntryInTheReadingDirection) {
  clock.now = 10000;
  OverlayStream* stream = addClockedStream(kThree);
  readAll(stream);
  EXPECT_EQ(stream->resetPosition(), kStatusOk);
  EXPECT_EQ(stream->position, 0);
  stream->setRate(-1000);
  EXPECT_EQ(stream->resetPosition(), kStatusOk);
  EXPECT_EQ(stream->position, 2);
  EXPECT_EQ(readAll(stream), (std::vector<std::uint32_t>{3000, 2000, 1000}));
  OverlayStream* empty = addClockedStream({});
  empty->setRate(-1000);
  EXPECT_EQ(empty->resetPosition(), kStatusOk);
  EXPECT_EQ(empty->position, -1);
}

TEST_F(OverlayStreamTest, DescribesItselfToTheHost) {
  // The identifier is read before the stream is added, so the stream must take the owner's next
  // identifier.
  const std::uint64_t id = owner.nextIdentifier;
  OverlayStream* stream = addStream(kThree);
  const StreamFormat* format = stream->getStreamFormat();
  // All eight bytes of the code are compared, so the padding after "UTF8" must be NUL bytes.
  EXPECT_EQ(std::string(format->code, sizeof format->code), std::string("UTF8\0\0\0\0", 8));
  EXPECT_EQ(format->recordSize, 20u);
  EXPECT_EQ(format->unitSize, 4u);
  EXPECT_EQ(format->flags, 0u);
  const ImageProperties* properties = stream->getProperties();
  EXPECT_EQ(properties->width, 640);
  EXPECT_EQ(properties->height, 480);
  EXPECT_EQ(properties->factorA, 1);
  EXPECT_EQ(stream->getStreamType(), 320u);
  EXPECT_EQ(stream->getStreamTag(), 0u);
  EXPECT_EQ(stream->streamNumber, 0);
  EXPECT_EQ(stream->containerId, 42u);
  EXPECT_EQ(stream->streamId, id);
  EXPECT_EQ(stream->getRate(), 1000);
  EXPECT_EQ(stream->reservedA(), 0u);
  EXPECT_EQ(stream->reservedB(), 0u);
  EXPECT_FALSE(stream->queryContainerOption(1));
  const List<StreamInterface*> linked = stream->getLinkedStreams(0);
  EXPECT_EQ(linked.nodeCount, 0u);
}

// Only the strings that hold text are copied; the call answers true if at least one was copied,
// and false when all three pointers are null.
TEST_F(OverlayStreamTest, StreamInfoCopiesOnlyTheStringsThatHoldText) {
  struct Case {
    const char* name;
    const char* streamName;
    const char* language;
    const char* region;
    bool result;
    const char* nameOut;
    const char* languageOut;
    const char* regionOut;
  };
  const Case cases[] = {
      {"all three hold text", "a.sub", "de", "AT", true, "a.sub", "de", "AT"},
      {"empty language and region are left alone", "a.sub", "", "", true, "a.sub", "old", "old"},
      {"only the region holds text", "", "", "AT", true, "old", "old", "AT"},
      {"nothing holds text", "", "", "", false, "old", "old", "old"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    OverlayStream* stream = addStream({}, row.language, row.region, row.streamName);
    // The outputs start as "old", so any output the call leaves alone still reads "old"
    // afterwards.
    String<unsigned char> nameOut = String<unsigned char>::fromView("old");
    String<char> languageOut = String<char>::fromView("old");
    String<char> regionOut = String<char>::fromView("old");
    EXPECT_EQ(stream->getStreamInfo(&nameOut, &languageOut, &regionOut, 0), row.result);
    EXPECT_EQ(nameOut.toStdString(), row.nameOut);
    EXPECT_EQ(languageOut.toStdString(), row.languageOut);
    EXPECT_EQ(regionOut.toStdString(), row.regionOut);
    EXPECT_FALSE(stream->getStreamInfo(nullptr, nullptr, nullptr, 0));
  }
}

}  // namespace
}  // namespace Kelvo::testing
