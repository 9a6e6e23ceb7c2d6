// The host's contract as the installed headers state it, claim by claim, as a
// host observes it through the loaded module: which operations take the
// container's lock and which callbacks run under it, what a closed stream
// answers, what may be deleted, released and unloaded when, a chunk's lock
// and dispose(), and whose allocator frees what the plug-in hands out.
//
// "Runs under the lock" is seen from another thread: a locked operation it
// makes is still waiting after a while far longer than the operation takes.
// "Takes no lock" is seen the same way: the operation ends while the lock is
// held, and would hang the test if it waited.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "contract_host.h"
#include "file_names.h"
#include "temp_files.h"

namespace Kelvo::contract {
namespace {

// What a host asks of a container or a stream, and whether the answer is the
// one the headers give.
struct Question {
  // Used as the test's reported name when the answer is wrong, so it is also what an empty-vector
  // comparison prints on failure.
  const char* name;
  // Runs the question and checks the answer in one call. wronglyAnswered may call it on a thread
  // other than the one that built it, so each lambda captures by value whatever it compares
  // against.
  std::function<bool()> answeredRight;
};

// The names of the questions in `questions` answered wrongly.
std::vector<std::string> wronglyAnswered(const std::vector<Question>& questions) {
  // Holds names in the order of `questions`. An empty result means every answer was right, and
  // tests compare it with an empty vector so that a failure prints the offending names.
  std::vector<std::string> wrong;
  for (const Question& question : questions) {
    if (!question.answeredRight()) wrong.emplace_back(question.name);
  }
  return wrong;
}

// Members are built in declaration order. The temp folder comes first, then the two numbered files
// and the Sources that write them into it, then the rig, which loads the module and attaches the
// host.
class Contract : public ::testing::Test {
 protected:
  // A fatal assertion in SetUp makes gtest skip the test body, so no test touches a null
  // container.
  void SetUp() override { ASSERT_TRUE(rig.ready()) << "cannot load " << SUB_MODULE_PATH; }

  // Opens `source` and activates the presentation; the stream handed for it,
  // given `streamClock`, or null when any step fails.
  StreamInterface* play(Source& source, MediaClock* streamClock) {
    // Counted before open, so play still works after earlier plays have already handed streams.
    const std::size_t before = rig.host.streamsAdded().size();
    if (rig.container->open(source.get()) != kStatusOk) return nullptr;
    // Activating the first presentation is what makes the container hand the new stream to the
    // owner.
    if (rig.container->activatePresentation(rig.container->getPresentations().at(0)) != kStatusOk) return nullptr;
    const std::vector<StreamInterface*> added = rig.host.streamsAdded();
    // Requires that activation announced exactly one stream. The clock is set before the stream is
    // returned, so every read from the caller asks that clock.
    if (added.size() != before + 1 || added.back()->setClock(streamClock) != kStatusOk) return nullptr;
    return added.back();
  }

  // Every operation of the plug-in object, the container and `stream` that
  // the headers say takes no lock, each with the answer it must give.
  std::vector<Question> unlockedQuestions(StreamInterface* stream) {
    // Copied out of the fixture, along with the next three locals, because the returned lambdas
    // run on the asker thread while a callback is in progress.
    ContainerInterface* const container = rig.container;
    Plugin* const plugin = rig.plugin;
    // Either source may be the one open: LockedCallbacks opens `second` before most operations.
    const std::string urls[2] = {first.url(), second.url()};
    const std::uint64_t sizes[2] = {firstText.size(), secondText.size()};
    return {
        {"Plugin::queryInterface",
         [=, this] {
           String<char> id = String<char>::fromView(kContainerInterfaceName);
           void* found = nullptr;
           // The pointer must be the very container the rig got. getReferenceCount, asked next,
           // still expects 1, so this query must leave the count as it found it.
           return plugin->queryInterface(id, &found) == kStatusOk && found == container;
         }},
        {"Plugin::getReferenceCount", [=, this] { return plugin->getReferenceCount() == 1; }},
        {"Plugin::getHost", [=, this] { return plugin->getHost() == &rig.host; }},
        {"probe", [=, this] { return container->probe(first.get(), 0, 0, nullptr); }},
        {"getUrl",
         [=, this] {
           const String<unsigned char> url = container->getUrl();
           return url.view() == urls[0] || url.view() == urls[1];
         }},
        {"getContainerId", [=, this] { return container->getContainerId() == ModuleRig::containerId; }},
        {"ContainerInterface::getValuePair",
         [=, this] {
           // Both start at 5 so that a call which leaves them untouched is seen as a wrong answer.
           std::uint32_t a = 5;
           std::uint32_t b = 5;
           return container->getValuePair(&a, &b) == kStatusOk && a == 0 && b == 0;
         }},
        {"containerReserved", [=, this] { return container->containerReserved() == 0; }},
        {"getPresentations", [=, this] { return container->getPresentations().at(0) == presentation; }},
        {"getPresentationName",
         [=, this] {
           const String<unsigned char> name = container->getPresentationName(presentation);
           // An empty name that is still allocated: non-null chars with length zero.
           return name.chars != nullptr && name.length == 0;
         }},
        {"getSourceSize",
         [=, this] {
           std::uint64_t size = 0;
           // The byte count of whichever numbered file is open. numberedFile(5) and
           // numberedFile(3) differ in length, so either may match.
           return container->getSourceSize(&size) == kStatusOk && (size == sizes[0] || size == sizes[1]);
         }},
        {"lookupMimeType",
         [=, this] {
           String<unsigned char> type = String<unsigned char>::fromView("text/x-sub");
           return container->lookupMimeType(type) == kMimeTypePriority;
         }},
        {"getMimeTypeCount", [=, this] { return container->getMimeTypeCount() == 2; }},
        {"getMimeType", [=, this] { return container->getMimeType(1).view() == "text/plain"; }},
        {"getMimeTypePriority", [=, this] { return container->getMimeTypePriority(0) == kMimeTypePriority; }},
        {"parserHookA and parserHookB",
         [=, this] {
           // Only the status from parserHookB is checked; the result of parserHookA is not looked
           // at.
           container->parserHookA(1);
           return container->parserHookB(1) == kStatusFailure;
         }},
        {"the stream's fields",
         [=, this] {
           // containerId must echo the 77 that ModuleRig passed to attach. The stream number is 0
           // because it is the first stream of its presentation.
           return stream->streamNumber == 0 && stream->containerId == ModuleRig::containerId &&
                  stream->streamId != kNoIdentifier;
         }},
        {"reservedA and reservedB", [=, this] { return stream->reservedA() == 0 && stream->reservedB() == 0; }},
        {"StreamInterface::getValuePair",
         [=, this] {
           // The same 5 sentinel as the container's question, but here only the outputs are
           // checked, not a status.
           std::uint32_t a = 5;
           std::uint32_t b = 5;
           stream->getValuePair(&a, &b);
           return a == 0 && b == 0;
         }},
        {"getStreamInfo",
         [=, this] {
           String<unsigned char> name;
           // The stream was played from `first`, so its info carries that file's name.
           return stream->getStreamInfo(&name, nullptr, nullptr, 0) && name.view() == "first.sub";
         }},
        {"getStreamFormat",
         [=, this] {
           const StreamFormat* format = stream->getStreamFormat();
           return std::string_view(format->code) == kFormatCodeUtf8 && format->recordSize == kStreamFormatRecordSize;
         }},
        {"getProperties", [=, this] { return stream->getProperties()->width == kOverlayPictureWidth; }},
        {"getStreamType", [=, this] { return stream->getStreamType() == kOverlayStreamType; }},
        {"getStreamTag", [=, this] { return stream->getStreamTag() == 0; }},
        {"getLinkedStreams", [=, this] { return stream->getLinkedStreams(0).nodeCount == 0; }},
        {"getCurrentTime",
         [=, this] {
           const std::uint32_t delivered = stream->getCurrentTime();
           // Per numberedFile, the entry at 0 is shown from 0 to 50 ms, so 50 is its end.
           return delivered == 0 || delivered == 50;  // nothing yet, or the first entry's end
         }},
        {"getStateFlag", [=, this] { return !stream->getStateFlag(); }},
        {"setRate unchanged, getRate",
         [=, this] { return stream->setRate(stream->getRate()) && stream->getRate() != 0; }},
        {"setValueA, getValueA", [=, this] { return stream->setValueA(7) && stream->getValueA() == 7; }},
        {"setValueB, getValueB",
         [=, this] {
           // setValueB's own result is not checked, only the value read back.
           stream->setValueB(8);
           return stream->getValueB() == 8;
         }},
        {"queryContainerOption", [=, this] { return !stream->queryContainerOption(1); }},
    };
  }

  testing::TempFolder files;
  // Entries start at 0, 100, 200, 300 and 400 ms. The first is written as "0:0:0.000,0:0:0.050",
  // then a line "0" holding its own start.
  std::string firstText = numberedFile(5);
  // Three entries, at 0, 100 and 200 ms, so the file's size differs from `firstText`.
  std::string secondText = numberedFile(3);
  // files.write must run after `files` is built, which the declaration order guarantees.
  Source first{testing::fileUrlOf(files.write("first.sub", firstText))};
  Source second{testing::fileUrlOf(files.write("second.sub", secondText))};
  ModuleRig rig;
  HookClock clock;
  // Stays kNoIdentifier until a test records the container's first presentation, which the
  // getPresentations question compares against.
  std::uint64_t presentation = kNoIdentifier;
};

// ---- Which callbacks run under the container's lock --------------------------

struct LockedCallbackCase {
  const char* name;
  // Tells the hooks which callback, or which clock question, arms the probe in the test.
  Callback callback;
  // The operation whose callback it is, made on the test's thread.
  std::function<void(ContainerInterface*, StreamInterface*, Source&)> operation;
};

// Lets gtest print a case by its name rather than as raw bytes.
void PrintTo(const LockedCallbackCase& row, std::ostream* out) { *out << row.name; }

class LockedCallbacks : public Contract, public ::testing::WithParamInterface<LockedCallbackCase> {};

// Inside the callback, on another thread: every unlocked question answers
// rightly and at once, and a locked stream operation waits until the
// operation that made the callback has returned.
TEST_P(LockedCallbacks, RunUnderTheLockWhichUnlockedOperationsPassAndLockedOnesWaitFor) {
  const LockedCallbackCase& row = GetParam();
  // The stream the questions are asked of. It is given the fixture clock, whose default time of 0
  // makes the entry at 0 due.
  StreamInterface* const stream = play(first, &clock);
  ASSERT_NE(stream, nullptr);
  // Recorded here because the getPresentations question in unlockedQuestions compares against it.
  presentation = rig.container->getPresentations().at(0);
  // For newIdentifier and getSetting, the operation under test is itself the open of `second`.
  if (row.callback != Callback::newIdentifier && row.callback != Callback::getSetting) {
    ASSERT_EQ(rig.container->open(second.get()), kStatusOk);  // a stream for the activation to announce
  }
  // Built once on the test thread before anything is armed, so building the questions makes no
  // callback of its own.
  const std::vector<Question> questions = unlockedQuestions(stream);

  // exchange(false) lets exactly one caller through, even if the operation makes the same callback
  // several times or from several threads.
  std::atomic<bool> armed{true};
  std::vector<std::string> wrong;
  bool questionsEnded = false;
  bool lockedOperationWaited = false;
  std::unique_ptr<OtherThread> asker;
  std::unique_ptr<OtherThread> locked;
  // Runs inside the callback, on the thread the plug-in called from. The unlocked questions must
  // end, which ends() allows up to 20 s for. The locked resetPosition must still be waiting after
  // 200 ms.
  const auto inside = [&] {
    if (!armed.exchange(false)) return;  // the first callback of the operation only
    // The unlocked questions are run from another thread, because the lock in question is held by
    // this one.
    asker = std::make_unique<OtherThread>([&] { wrong = wronglyAnswered(questions); });
    questionsEnded = asker->ends();
    // This thread is not joined here: it is waiting for the lock that the operation's thread holds
    // until it returns, so joining now would never end.
    locked = std::make_unique<OtherThread>([&] { stream->resetPosition(); });
    lockedOperationWaited = locked->stillWaiting();
  };
  // Owner callbacks reach `inside` through the host hook. The clock's question reaches it through
  // onAsked, because the clock is not an owner.
  rig.host.onCallback = [&](Callback callback) {
    if (callback == row.callback) inside();
  };
  clock.onAsked = [&] {
    if (row.callback == Callback::mediaTime) inside();
  };
  // Made on the test thread, so the callbacks it makes run there while the lock is held.
  row.operation(rig.container, stream, second);
  rig.host.onCallback = nullptr;
  clock.onAsked = nullptr;

  // Fatal, because `asker` and `locked` stay null when no callback came, and the joins below would
  // dereference them.
  ASSERT_FALSE(armed.load()) << "the callback never came";
  // Joined only after the operation has returned and released the lock, which is what lets the
  // waiting resetPosition finish.
  asker->join();
  locked->join();
  EXPECT_TRUE(questionsEnded) << "an unlocked operation waited for the lock";
  EXPECT_EQ(wrong, std::vector<std::string>{});
  // Set from stillWaiting, so it holds only if resetPosition was still blocked 200 ms after it
  // started.
  EXPECT_TRUE(lockedOperationWaited);
}

INSTANTIATE_TEST_SUITE_P(
    EveryOne, LockedCallbacks,
    ::testing::Values(LockedCallbackCase{"OpenAsksNewIdentifier", Callback::newIdentifier,
                                         [](ContainerInterface* c, StreamInterface*, Source& s) { c->open(s.get()); }},
                      LockedCallbackCase{"OpenAsksGetSetting", Callback::getSetting,
                                         [](ContainerInterface* c, StreamInterface*, Source& s) { c->open(s.get()); }},
                      LockedCallbackCase{"ActivationAsksThePreferredLanguage", Callback::preferredLanguage,
                                         [](ContainerInterface* c, StreamInterface*, Source&) {
                                           c->activatePresentation(c->getPresentations().at(0));
                                         }},
                      LockedCallbackCase{"ActivationHandsAStream", Callback::streamAdded,
                                         [](ContainerInterface* c, StreamInterface*, Source&) {
                                           c->activatePresentation(c->getPresentations().at(0));
                                         }},
                      LockedCallbackCase{"ActivationSelectsAStream", Callback::selectStream,
                                         [](ContainerInterface* c, StreamInterface*, Source&) {
                                           c->activatePresentation(c->getPresentations().at(0));
                                         }},
                      LockedCallbackCase{
                          "CloseReportsARemovedStream", Callback::streamRemoved,
                          [](ContainerInterface* c, StreamInterface*, Source&) { c->closeStreams(false); }},
                      LockedCallbackCase{"ReadStreamAsksTheClock", Callback::mediaTime,
                                         [](ContainerInterface*, StreamInterface* stream, Source&) {
                                           // The fixture clock stands at 0, so the entry at 0 is
                                           // due and the read asks the clock.
                                           MediaChunk* chunk = nullptr;
                                           stream->readStream(&chunk);
                                           // A chunk handed out must be disposed by the host.
                                           if (chunk != nullptr) chunk->dispose();
                                         }}),
    [](const ::testing::TestParamInfo<LockedCallbackCase>& param) { return std::string(param.param.name); });

// probe's getSetting and the first getPresentations' newIdentifier come
// without the lock: another thread's locked operation goes through meanwhile.
TEST_F(Contract, ProbeAndTheFirstGetPresentationsCallTheOwnerWithoutTheLock) {
  struct Case {
    const char* name;
    Callback callback;
    std::function<void()> operation;
  };
  // Probe runs first, then getPresentations. The closeStreams made during probe has nothing open
  // to close.
  const Case cases[] = {
      {"probe: getSetting", Callback::getSetting,
       [&] { EXPECT_TRUE(rig.container->probe(first.get(), 0, 0, nullptr)); }},
      {"getPresentations: newIdentifier", Callback::newIdentifier,
       [&] { EXPECT_NE(rig.container->getPresentations().at(0), kNoIdentifier); }},
  };
  // Each case re-arms its own flag and hook, so the first case's state cannot trigger the second.
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    std::atomic<bool> armed{true};
    bool lockedOperationEnded = false;
    std::unique_ptr<OtherThread> closer;
    rig.host.onCallback = [&](Callback callback) {
      if (callback != row.callback || !armed.exchange(false)) return;
      // closeStreams takes the lock. If this callback ran under it, on this very thread, the
      // closer could not end, and ends() would give up after 20 s and return false.
      closer = std::make_unique<OtherThread>([&] { rig.container->closeStreams(false); });
      lockedOperationEnded = closer->ends();
    };
    row.operation();
    rig.host.onCallback = nullptr;
    // The callback must have come, or `closer` is null.
    ASSERT_FALSE(armed.load());
    closer->join();
    EXPECT_TRUE(lockedOperationEnded);
  }
}

// ---- The stream's lock-free operations and setRate ----------------------------

// A reader held inside its clock holds the container's lock. setRate waits for
// it only to re-seek a stream with entries after a change of rate.
TEST_F(Contract, SetRateTakesTheLockOnlyToReseekAStreamWithEntries) {
  // A stream that is closed but still alive: played from `second`, then every stream is closed.
  StreamInterface* const closed = play(second, &clock);
  ASSERT_NE(closed, nullptr);
  ASSERT_EQ(rig.container->closeStreams(false), kStatusOk);
  // A clock of its own, so only reads of `open` ask it, never the closed stream.
  HookClock heldClock;
  StreamInterface* const open = play(first, &heldClock);
  ASSERT_NE(open, nullptr);

  struct Case {
    const char* name;
    StreamInterface* stream;
    std::int32_t rate;
    bool waits;
  };
  // Evaluated in order on the same open stream. The first case keeps the forward rate, so the
  // stream's direction changes only in the third case.
  const Case cases[] = {
      {"the rate in force, on a stream with entries", open, kForwardRate, false},
      {"a change of rate on a closed stream", closed, -kForwardRate, false},
      {"a change of direction on a stream with entries", open, -kForwardRate, true},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    std::atomic<bool> armed{true};
    // Starts at the wrong answer, so a callback that never came fails the check below as well as
    // the null check.
    bool waited = !row.waits;
    std::unique_ptr<OtherThread> turner;
    heldClock.onAsked = [&] {
      if (!armed.exchange(false)) return;
      turner = std::make_unique<OtherThread>([&] { EXPECT_TRUE(row.stream->setRate(row.rate)); });
      // Asked while the reader holds the lock inside its clock. A case expected to wait must still
      // be waiting after 200 ms. A case expected not to wait must end within ends()' 20 s; a false
      // from ends() counts as a wait.
      waited = row.waits ? turner->stillWaiting() : !turner->ends();
    };
    MediaChunk* chunk = nullptr;
    // The read asks heldClock, and the hook starts `turner` from within that question.
    open->readStream(&chunk);
    heldClock.onAsked = nullptr;
    if (chunk != nullptr) chunk->dispose();
    // A null `turner` means the read never asked the clock.
    ASSERT_NE(turner, nullptr);
    turner->join();
    EXPECT_EQ(waited, row.waits);
    // The new rate holds afterwards, whether or not setRate had to wait.
    EXPECT_EQ(row.stream->getRate(), row.rate);
  }
}

TEST_F(Contract, AClosedStreamReadsAsEmpty) {
  StreamInterface* const stream = play(first, &clock);
  ASSERT_NE(stream, nullptr);
  MediaChunk* chunk = nullptr;
  // The clock is at 0, so this read delivers the entry at 0 and moves the read position past it.
  ASSERT_EQ(stream->readStream(&chunk), kStatusOk);
  ASSERT_NE(chunk, nullptr);
  chunk->dispose();
  ASSERT_EQ(rig.container->closeStreams(false), kStatusOk);

  const std::vector<Question> answers = {
      {"readStream: the end, no chunk",
       [&] {
         MediaChunk* none = nullptr;
         // After close, a read succeeds but hands no chunk.
         return stream->readStream(&none) == kStatusOk && none == nullptr;
       }},
      {"seekStream echoes the time",
       [&] {
         std::uint32_t found = 0;
         // A closed stream has no entries, so the sought time comes back unchanged: 1234 in, 1234
         // found.
         return stream->seekStream(1234, &found, 0) == kStatusOk && found == 1234;
       }},
      {"findNextTime echoes the time",
       [&] {
         std::uint32_t found = 0;
         return stream->findNextTime(0, 4321, &found) == kStatusOk && found == 4321;
       }},
      {"resetPosition", [&] { return stream->resetPosition() == kStatusOk; }},
      {"setRate turns it", [&] { return stream->setRate(-kForwardRate) && stream->getRate() == -kForwardRate; }},
      {"getCurrentTime keeps the end of the last chunk", [&] { return stream->getCurrentTime() == 50; }},
      {"getStreamInfo keeps its name",
       [&] {
         String<unsigned char> name;
         return stream->getStreamInfo(&name, nullptr, nullptr, 0) && name.view() == "first.sub";
       }},
  };
  EXPECT_EQ(wronglyAnswered(answers), std::vector<std::string>{});
}

// The read position after a turn, as setRate's header says: the re-seek runs
// in the direction still in force, so turning backward hands out next the
// entry at the read position, and turning forward the one before it.
TEST_F(Contract, ATurnReadsOnFromTheEntryAtTheReadPosition) {
  struct Case {
    const char* name;
    std::int32_t from;
    std::vector<std::uint32_t> before;  // starts read before the turn
    std::vector<std::uint32_t> after;   // starts read after it
  };
  // Forward reads 0 and 100, leaving the read position at 200. The backward re-seek runs forward
  // from there, so backward reading hands out 200, then 100, then 0.
  const Case cases[] = {
      {"forward, then backward", kForwardRate, {0, 100}, {200, 100, 0}},
      {"backward, then forward", -kForwardRate, {400, 300}, {100, 200, 300}},
  };
  clock.now = 100000;  // every entry is due
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    // Each case gets its own file and stream. The earlier stream stays in the host's list, and the
    // rig deletes it at the end.
    Source source(testing::fileUrlOf(files.write(std::string(row.name) + ".sub", firstText)));
    StreamInterface* const stream = play(source, &clock);
    ASSERT_NE(stream, nullptr);
    // The direction is set first so that resetPosition starts from that direction's beginning: 0
    // for forward, 400 for backward.
    ASSERT_TRUE(stream->setRate(row.from));
    ASSERT_EQ(stream->resetPosition(), kStatusOk);
    const auto readStarts = [&](std::size_t count) {
      std::vector<std::uint32_t> starts;
      for (std::size_t i = 0; i < count; ++i) {
        MediaChunk* chunk = nullptr;
        // Stops at an error or the end, so a short run shows up as a shorter vector in the
        // comparison.
        if (stream->readStream(&chunk) != kStatusOk || chunk == nullptr) break;
        starts.push_back(chunk->timestamp);
        chunk->dispose();
      }
      return starts;
    };
    EXPECT_EQ(readStarts(row.before.size()), row.before);
    ASSERT_TRUE(stream->setRate(-row.from));
    EXPECT_EQ(readStarts(row.after.size()), row.after);
  }
}

// ---- The clock --------------------------------------------------------------

TEST_F(Contract, TheClockIsAskedTwiceForEachChunkAndOnceForNothing) {
  StreamInterface* const stream = play(first, &clock);
  ASSERT_NE(stream, nullptr);
  struct Case {
    const char* name;
    std::int32_t now;
    bool delivers;
    int asked;
  };
  // At 0 the entry at 0 is due, and the read asks before and after taking it. The read at -100
  // then finds the entry at 100 not yet due and asks once.
  const Case cases[] = {
      {"a chunk due", 0, true, 2},
      {"nothing due yet", -100, false, 1},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    clock.now = row.now;
    // Taken per read, so only this read's questions are counted.
    const int before = clock.asked.load();
    MediaChunk* chunk = nullptr;
    stream->readStream(&chunk);
    EXPECT_EQ(chunk != nullptr, row.delivers);
    if (chunk != nullptr) chunk->dispose();
    EXPECT_EQ(clock.asked.load() - before, row.asked);
  }
}

// A clock may call back into its stream and the container on the reading
// thread; the read then answers as the state the call-back left.
TEST_F(Contract, TheClockMayCallBackIntoTheStreamAndTheContainer) {
  struct Case {
    const char* name;
    std::function<void(StreamInterface*)> callBack;
    bool delivers;
  };
  const Case cases[] = {
      {"questions of the stream and the container",
       [&](StreamInterface* stream) {
         std::uint32_t next = 0;
         EXPECT_EQ(stream->findNextTime(0, 0, &next), kStatusOk);
         EXPECT_EQ(stream->getRate(), kForwardRate);
         EXPECT_EQ(rig.container->getUrl().view(), first.url());
       },
       true},
      {"a seek past the end", [](StreamInterface* stream) { stream->seekStream(100000, nullptr, 0); }, false},
      {"closing the streams", [&](StreamInterface*) { rig.container->closeStreams(false); }, false},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    // A fresh open per case, so the seek or close of one case does not reach the next.
    StreamInterface* const stream = play(first, &clock);
    ASSERT_NE(stream, nullptr);
    std::atomic<bool> armed{true};
    clock.onAsked = [&] {
      // Only the first question calls back. A chunk's second question would otherwise repeat the
      // call.
      if (armed.exchange(false)) row.callBack(stream);
    };
    MediaChunk* chunk = nullptr;
    EXPECT_EQ(stream->readStream(&chunk), kStatusOk);
    clock.onAsked = nullptr;
    EXPECT_EQ(chunk != nullptr, row.delivers);
    if (chunk != nullptr) {
      // The entry at 0 carries the text "0", so the chunk shows it is that entry.
      EXPECT_EQ(textOf(chunk), "0");
      chunk->dispose();
    }
  }
}

// The clock's second question comes once the read has moved past the chunk
// it hands out, so that what a call made from there does stands.
TEST_F(Contract, TheClocksSecondQuestionFindsTheStreamPastTheChunk) {
  struct Case {
    const char* name;
    std::function<std::vector<std::string>(StreamInterface*)> callBack;  // the texts it was handed
    std::vector<std::string> inside;
    std::vector<std::string> after;  // the texts of the reads that follow
  };
  const auto readTexts = [](StreamInterface* stream) {
    std::vector<std::string> texts;
    for (int i = 0; i < 10; ++i) {
      MediaChunk* chunk = nullptr;
      if (stream->readStream(&chunk) != kStatusOk || chunk == nullptr) break;
      texts.push_back(textOf(chunk));
      chunk->dispose();
    }
    return texts;
  };
  const Case cases[] = {
      // Once asked before the stream moved on, the read from inside handed
      // out the entry at 0 a second time, and the one at 100 never.
      {"a read gets the next entry",
       [](StreamInterface* stream) {
         MediaChunk* chunk = nullptr;
         EXPECT_EQ(stream->readStream(&chunk), kStatusOk);
         std::vector<std::string> texts;
         if (chunk != nullptr) {
           texts.push_back(textOf(chunk));
           chunk->dispose();
         }
         return texts;
       },
       {"100"},
       {"200", "300", "400"}},
      // The entry sought is the next one read, not the one after it.
      {"a seek is where the next read starts",
       [](StreamInterface* stream) {
         std::uint32_t found = 0;
         EXPECT_EQ(stream->seekStream(320, &found, 0), kStatusOk);
         // 320 falls inside the entry shown from 300 to 350 ms, so the seek lands on 300.
         EXPECT_EQ(found, 300u);
         return std::vector<std::string>{};
       },
       {},
       {"300", "400"}},
      {"closing the streams leaves nothing more to read",
       [&](StreamInterface*) {
         EXPECT_EQ(rig.container->closeStreams(false), kStatusOk);
         return std::vector<std::string>{};
       },
       {},
       {}},
  };
  clock.now = 100000;  // every entry is due
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    StreamInterface* const stream = play(first, &clock);
    ASSERT_NE(stream, nullptr);
    // The read of the entry at 0 asks twice, and the call-back runs on the second question. The
    // nested read inside asks again as the third and fourth, which do not trigger it again.
    int questions = 0;
    std::vector<std::string> inside;
    clock.onAsked = [&] {
      if (++questions == 2) inside = row.callBack(stream);
    };
    MediaChunk* chunk = nullptr;
    ASSERT_EQ(stream->readStream(&chunk), kStatusOk);
    clock.onAsked = nullptr;
    ASSERT_NE(chunk, nullptr);
    EXPECT_EQ(textOf(chunk), "0");
    chunk->dispose();
    EXPECT_EQ(inside, row.inside);
    // At most 10 reads, ending at the first read with no chunk; five entries are all there is.
    EXPECT_EQ(readTexts(stream), row.after);
  }
}

// ---- The owner ----------------------------------------------------------------

TEST_F(Contract, GetSettingMayComeFromTwoThreadsAtOnce) {
  std::atomic<bool> armed{true};
  std::atomic<int> inside{0};
  int mostAtOnce = 0;
  bool probed = false;
  rig.host.onCallback = [&](Callback callback) {
    if (callback != Callback::getSetting) return;
    // Counts the callers currently inside getSetting; the highest count seen is kept.
    mostAtOnce = std::max(mostAtOnce, ++inside);
    if (armed.exchange(false)) {
      // Runs while this thread is inside a getSetting made by open. The join ends only if probe's
      // own getSetting does not wait for open's lock. That getSetting then brings the count to 2.
      OtherThread prober([&] { probed = rig.container->probe(first.get(), 0, 0, nullptr); });
      prober.join();
    }
    --inside;
  };
  EXPECT_EQ(rig.container->open(first.get()), kStatusOk);
  rig.host.onCallback = nullptr;
  EXPECT_TRUE(probed);
  EXPECT_EQ(mostAtOnce, 2);
}

// The String a string answer points to is read after getSetting returns, and
// before the owner is called again.
TEST_F(Contract, ASettingsStringNeedLiveOnlyUntilTheOwnerIsCalledAgain) {
  // Points at the sources, where the example file lives. The test cannot run without it.
  const char* const sourceDir = std::getenv("SUB_SOURCE_DIR");
  ASSERT_NE(sourceDir, nullptr);
  Source cyrillic(testing::fileUrlOf(std::filesystem::path(sourceDir) / "examples" / "cyrillic-cp1251.sub"));
  String<char> codePage;
  bool spoiled = false;
  rig.host.answerSetting = [&](Setting& setting, SettingValue* value) {
    // Only the code-page setting is answered. Every other setting keeps the kSettingNotGiven that
    // getSetting put there first.
    if (!kSettingCodePageName.matches(setting.group.view(), setting.name.view())) return;
    // Owned by the test and re-assigned on each answer. The container is handed only a pointer to
    // it.
    codePage.assign(String<char>::fromView("windows-1251"));
    value->type = kSettingTypeString;
    value->payload.text = &codePage;
  };
  rig.host.onCallback = [&](Callback) {
    // Null chars mean no answer is pending.
    if (codePage.chars == nullptr) return;
    // onCallback runs at the start of every owner callback. So the owner's next call after an
    // answer finds the string overwritten and freed.
    std::fill(codePage.chars, codePage.chars + codePage.length, 'x');  // spoilt, then gone
    codePage.clear();
    spoiled = true;
  };
  StreamInterface* const stream = play(cyrillic, &clock);
  rig.host.onCallback = nullptr;
  ASSERT_NE(stream, nullptr);
  EXPECT_TRUE(spoiled);
  // The read below runs with the clock moved on to 10000 ms.
  clock.now = 10000;
  MediaChunk* chunk = nullptr;
  ASSERT_EQ(stream->readStream(&chunk), kStatusOk);
  ASSERT_NE(chunk, nullptr);
  // Comes out decoded with the code page, so the container had read the string before calling the
  // owner again.
  EXPECT_EQ(textOf(chunk), "<b>Добрый вечер.\nВы не видели мой зонт?</b>");
  chunk->dispose();
}

TEST_F(Contract, StreamRemovedMayNameAStreamTheOwnerWasNeverHanded) {
  // Opened but never activated, so no stream is handed to the owner.
  ASSERT_EQ(rig.container->open(first.get()), kStatusOk);
  ASSERT_EQ(rig.container->closeStreams(false), kStatusOk);
  EXPECT_EQ(rig.host.streamsAdded().size(), 0u);
  // The close still reports one removed stream, an identifier the owner never saw in streamAdded.
  EXPECT_EQ(rig.host.streamsRemoved().size(), 1u);
}

TEST_F(Contract, GetPresentationsFromTwoThreadsAtOnceGivesOneIdentifier) {
  std::atomic<bool> armed{true};
  std::uint64_t otherThreads = kNoIdentifier;
  rig.host.onCallback = [&](Callback callback) {
    // Only the first newIdentifier. The getPresentations made from the other thread asks no
    // identifier of its own here.
    if (callback != Callback::newIdentifier || !armed.exchange(false)) return;
    // Joined inside the callback, so the other thread's getPresentations must end while this
    // thread's call is still waiting for newIdentifier.
    OtherThread other([&] { otherThreads = rig.container->getPresentations().at(0); });
    other.join();
  };
  const std::uint64_t mine = rig.container->getPresentations().at(0);
  rig.host.onCallback = nullptr;
  EXPECT_NE(mine, kNoIdentifier);
  EXPECT_EQ(otherThreads, mine);
  // A later call keeps the same identifier.
  EXPECT_EQ(rig.container->getPresentations().at(0), mine);
}

// An owner callback re-enters the container's lock on its own thread; a stream
// it closes meanwhile is neither announced nor selected afterwards.
TEST_F(Contract, AnOwnerMayCallBackInFromItsCallbacks) {
  std::atomic<bool> armed{true};
  rig.host.onCallback = [&](Callback callback) {
    // Only the first streamAdded. The open of `second` below would otherwise re-enter this hook.
    if (callback != Callback::streamAdded || !armed.exchange(false)) return;
    // The stream just announced is the last one recorded, since streamAdded records before it
    // calls the hook.
    StreamInterface* const handed = rig.host.streamsAdded().back();
    std::uint32_t found = 0;
    // Made on the thread that holds the container's lock inside activatePresentation, so the lock
    // has to let this thread back in.
    EXPECT_EQ(handed->seekStream(0, &found, 0), kStatusOk);
    EXPECT_EQ(rig.container->open(second.get()), kStatusOk);
    EXPECT_EQ(rig.container->closeStreams(false), kStatusOk);
  };
  ASSERT_EQ(rig.container->open(first.get()), kStatusOk);
  EXPECT_EQ(rig.container->activatePresentation(rig.container->getPresentations().at(0)), kStatusOk);
  rig.host.onCallback = nullptr;
  EXPECT_EQ(rig.host.streamsAdded().size(), 1u);  // not the one opened and closed meanwhile
  // Both opens are closed inside the callback: the one being announced and `second`.
  EXPECT_EQ(rig.host.streamsRemoved().size(), 2u);
  // The stream was closed before activation could select it, so nothing is selected.
  EXPECT_EQ(rig.host.streamsSelected(), std::vector<std::uint64_t>{});
}

// ---- Chunks ---------------------------------------------------------------------

TEST_F(Contract, AChunksLockIsRecursiveAndDisposeWaitsForItsHolder) {
  StreamInterface* const stream = play(first, &clock);
  ASSERT_NE(stream, nullptr);
  MediaChunk* chunk = nullptr;
  ASSERT_EQ(stream->readStream(&chunk), kStatusOk);
  ASSERT_NE(chunk, nullptr);

  // The first hold, via lockData. lock() adds a second on the same thread, which shows the lock is
  // recursive.
  const std::uint8_t* const data = chunk->lockData();
  chunk->lock();
  {
    OtherThread reader([&] {
      chunk->lockData();
      chunk->unlockData();
    });
    // Another thread's lockData waits while this thread holds two.
    EXPECT_TRUE(reader.stillWaiting());
    chunk->unlock();
    EXPECT_TRUE(reader.stillWaiting());  // one hold is left
    chunk->unlockData();
    reader.join();
  }
  // lockData handed out the payload pointer itself.
  EXPECT_EQ(data, chunk->payload);

  chunk->lockData();
  // dispose on another thread waits for this thread's hold.
  OtherThread disposer([&] { chunk->dispose(); });
  EXPECT_TRUE(disposer.stillWaiting());
  // While dispose waits, the payload is still intact and readable.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(chunk->payload), chunk->dataLength), "0");  // still whole
  chunk->unlockData();
  disposer.join();
  EXPECT_TRUE(disposer.finished());
}

// ---- What may end when ------------------------------------------------------------

// The orders of deleting, closing and releasing that the headers allow; the
// address sanitizer sees any use of what has ended, the leak sanitizer
// anything left behind, and the fixture unloads the module at the end.
struct EndingCase {
  const char* name;
  std::function<void(Contract&)> steps;
};

void PrintTo(const EndingCase& row, std::ostream* out) { *out << row.name; }

// Re-exports the protected fixture members, so the case lambdas, which get only a Contract&, can
// reach them after the cast.
class EndingOrders : public Contract, public ::testing::WithParamInterface<EndingCase> {
 public:
  using Contract::first;
  using Contract::play;
  using Contract::rig;
  using Contract::second;
  // Exposes the fixture clock for the same reason.
  HookClock& streamClock() { return clock; }
};

// Runs the steps; the rig's end and its teardown complete each ending.
TEST_P(EndingOrders, LeaveNothingBehindAndUseNothingEnded) { GetParam().steps(*this); }

INSTANTIATE_TEST_SUITE_P(
    TheHeadersAllow, EndingOrders,
    ::testing::Values(EndingCase{"AStreamDeletedWhileTheContainerIsOpenThenClosed",
                                 [](Contract& fixture) {
                                   // The object really is an EndingOrders, since these cases run
                                   // only through this suite.
                                   auto& self = static_cast<EndingOrders&>(fixture);
                                   StreamInterface* const stream = self.play(self.first, &self.streamClock());
                                   ASSERT_NE(stream, nullptr);
                                   // Recorded in the rig's deleted set, so the rig's end does not
                                   // delete it again.
                                   self.rig.deleteStream(stream);
                                   ASSERT_EQ(self.rig.container->open(self.second.get()), kStatusOk);
                                   // The container must still open and activate after a stream it
                                   // handed out has been deleted.
                                   EXPECT_EQ(self.rig.container->activatePresentation(
                                                 self.rig.container->getPresentations().at(0)),
                                             kStatusOk);
                                   EXPECT_EQ(self.rig.container->closeStreams(false), kStatusOk);
                                 }},
                      EndingCase{"AStreamDeletedAfterThePluginObjectHasEnded",
                                 [](Contract& fixture) {
                                   auto& self = static_cast<EndingOrders&>(fixture);
                                   StreamInterface* const stream = self.play(self.first, &self.streamClock());
                                   ASSERT_NE(stream, nullptr);
                                   EXPECT_EQ(self.rig.container->closeStreams(false), kStatusOk);
                                   // The rig holds the only reference, so this release ends the
                                   // plug-in object.
                                   EXPECT_EQ(self.rig.plugin->releaseReference(), 0);
                                   // Nulled so the rig's end neither closes streams on an ended
                                   // container nor releases again.
                                   self.rig.plugin = nullptr;
                                   self.rig.container = nullptr;
                                   // The stream outlives the object that made it, and the host
                                   // deletes it last.
                                   self.rig.deleteStream(stream);
                                 }},
                      EndingCase{"TheLastReleaseWithStreamsOpenedNeitherAnnouncedNorClosed",
                                 [](Contract& fixture) {
                                   auto& self = static_cast<EndingOrders&>(fixture);
                                   // Opened without activation, so these streams are never
                                   // announced and never closed before the release.
                                   EXPECT_EQ(self.rig.container->open(self.first.get()), kStatusOk);
                                   EXPECT_EQ(self.rig.container->open(self.second.get()), kStatusOk);
                                   EXPECT_EQ(self.rig.plugin->releaseReference(), 0);
                                   self.rig.plugin = nullptr;
                                   self.rig.container = nullptr;
                                 }}),
    [](const ::testing::TestParamInfo<EndingCase>& param) { return std::string(param.param.name); });

TEST_F(Contract, TheLastReleaseTellsTheHostBeforeAndAfterWithOnePointer) {
  Plugin* const plugin = rig.plugin;
  // The rig's reference plus this one makes two.
  EXPECT_EQ(plugin->addReference(), 2);
  EXPECT_EQ(plugin->releaseReference(), 1);
  // No events while the count stays above zero.
  EXPECT_TRUE(rig.host.events.empty());
  EXPECT_EQ(plugin->releaseReference(), 0);
  // Nulled so the rig's end does not release the plug-in again.
  rig.plugin = nullptr;
  rig.container = nullptr;
  const std::vector<std::pair<std::string, Plugin*>> expected = {{"destroying", plugin}, {"destroyed", plugin}};
  EXPECT_EQ(rig.host.events, expected);
}

// ---- Whose allocator frees what the plug-in hands out ---------------------------

TEST_F(Contract, StringsAndListsHandedOutCarryTheModulesAllocator) {
  StreamInterface* const stream = play(first, &clock);
  ASSERT_NE(stream, nullptr);
  // Built by the host, so it carries the host's allocator for the comparisons.
  const String<unsigned char> mine = String<unsigned char>::fromView("host");
  const String<unsigned char> url = rig.container->getUrl();
  const String<unsigned char> type = rig.container->getMimeType(0);
  const String<unsigned char> name = rig.container->getPresentationName(0);
  const List<std::uint64_t> presentations = rig.container->getPresentations();
  const List<StreamInterface*> linked = stream->getLinkedStreams(0);
  // Every string the module hands out carries the module's allocator, not the host's, and all
  // three carry the same one.
  for (StandardAllocator<unsigned char>* allocator : {url.allocator, type.allocator, name.allocator}) {
    EXPECT_NE(allocator, mine.allocator);
    EXPECT_EQ(allocator, url.allocator);  // the module's one instance
  }
  // A default-constructed List carries the host's own allocator, which the lists handed out must
  // not.
  EXPECT_NE(presentations.allocator, List<std::uint64_t>().allocator);
  EXPECT_NE(linked.allocator, List<StreamInterface*>().allocator);
  // getStreamInfo copies onto the string the host gives, with its allocator.
  String<unsigned char> copied;
  ASSERT_TRUE(stream->getStreamInfo(&copied, nullptr, nullptr, 0));
  // The copy keeps the allocator of the string the host supplied.
  EXPECT_EQ(copied.allocator, mine.allocator);
}

#if GTEST_HAS_DEATH_TEST && !defined(_WIN32)
// Freed after the module is unloaded, such a string calls code that is gone.
TEST(ContractDeathTest, AStringHandedOutCannotBeFreedOnceTheModuleIsUnloaded) {
  // The threadsafe style re-runs the test binary for the child, so the child starts with no
  // threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const auto unloadThenFree = [] {
    // Held by a unique_ptr so it can be unloaded before the string is freed.
    auto module = std::make_unique<testing::LoadedModule>();
    ContractHost host;
    Plugin* plugin = nullptr;
    module->getPlugin()(&host, &plugin);
    String<char> id = String<char>::fromView(kContainerInterfaceName);
    void* found = nullptr;
    plugin->queryInterface(id, &found);
    String<unsigned char> type = static_cast<ContainerInterface*>(found)->getMimeType(0);
    // Releases the only reference, ending the plug-in object before the unload.
    plugin->releaseReference();
    module.reset();  // unloaded
    // Freeing calls the module's allocator, whose code was unloaded by the reset.
    type.clear();
  };
  // An empty pattern accepts any message, so only the child's death is checked.
  EXPECT_DEATH(unloadThenFree(), "");
}
#endif

}  // namespace
}  // namespace Kelvo::contract
