// The container's own operations: building streams, closing them, and
// activating the presentation with its choice of stream by language.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "container_fixture.h"
#include "container_state.h"

namespace Kelvo::testing {
namespace {

using SubtitleContainerTest = ContainerFixture;

// Two entries in start order, at 1000 and 2000. Most tests below only need a stream that has some
// entries to read.
const std::vector<Entry> kTwo = {{1000, 500, "one"}, {2000, 500, "two"}};

// Hands a store to createOverlayStream under the lock, as open does.
Status createStream(ContainerRig& rig, const std::shared_ptr<EntryStore>& entries) {
  // The language and region are passed empty, so the stream names neither. The test keeps the same
  // shared store it hands over, so it can watch the sort and the release through its own copy.
  return ContainerState::addStream(*rig.container, entries, String<unsigned char>::fromView("a.sub"), String<char>(),
                                   String<char>());
}

TEST_F(SubtitleContainerTest, AnswersItsFixedOperations) {
  // With no owner attached there is nobody to ask for an identifier, so the single presentation
  // reads as kNoIdentifier.
  container->attach(nullptr, 0);
  List<std::uint64_t> presentations = container->getPresentations();
  ASSERT_EQ(presentations.nodeCount, 1u);
  EXPECT_EQ(presentations.at(0), kNoIdentifier);

  container->attach(&owner, 42);
  EXPECT_EQ(container->getContainerId(), 42u);
  // Asked twice, the container fetches the identifier from the owner only once and keeps it. Both
  // calls answer 100 and identifiersHanded stays at 1.
  for (int call = 0; call < 2; ++call) {
    List<std::uint64_t> asked = container->getPresentations();
    ASSERT_EQ(asked.nodeCount, 1u);
    EXPECT_EQ(asked.at(0), 100u);
  }
  EXPECT_EQ(owner.identifiersHanded, 1);

  // The presentation's own identifier (100) and one it never had (5) both get an empty name rather
  // than a failure.
  for (const std::uint64_t id : {std::uint64_t{100}, std::uint64_t{5}}) {
    const String<unsigned char> name = container->getPresentationName(id);
    EXPECT_EQ(name.length, 0u);
    EXPECT_EQ(name.toStdString(), "");
  }
  // Nothing was opened in this fixture, so the url has no characters and zero length.
  const String<unsigned char> url = container->getUrl();
  EXPECT_EQ(url.chars, nullptr);
  EXPECT_EQ(url.length, 0u);
  // Seeded with 9 so the test can see getValuePair overwrite both with zero.
  std::uint32_t first = 9;
  std::uint32_t second = 9;
  EXPECT_EQ(container->getValuePair(&first, &second), kStatusOk);
  EXPECT_EQ(first, 0u);
  EXPECT_EQ(second, 0u);
  EXPECT_EQ(container->containerReserved(), 0u);
  EXPECT_FALSE(container->queryOption(0));
  EXPECT_FALSE(container->queryOption(7));
}

// 0x80000000 is negative when read as a signed 32-bit start, so a signed sort would put "d" first.
// An unsigned sort puts it last, after 3000.
TEST_F(SubtitleContainerTest, CreatingAStreamSortsTheEntriesByUnsignedStart) {
  const std::shared_ptr<EntryStore> entries =
      makeStore({{3000, 10, "c"}, {0x80000000u, 10, "d"}, {1000, 10, "a"}, {2000, 10, "b"}});
  ASSERT_EQ(createStream(*this, entries), kStatusOk);
  const std::vector<std::uint32_t> sorted = {1000, 2000, 3000, 0x80000000u};
  // The sort happens in place in the caller's store, which the container shares rather than
  // copies.
  EXPECT_EQ(startsOf(*entries), sorted);
  // Each text moved with its times.
  const std::vector<std::string> texts = {"a", "b", "c", "d"};
  for (std::size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(textOf(*entries, i), texts[i]);
  ASSERT_EQ(container->state().streams.size(), 1u);
  // The stream is keyed by 100, the owner's first answer. The stream and the stores map both point
  // at the very same store.
  OverlayStream* stream = container->state().streams.at(100);
  EXPECT_EQ(stream->entries, entries);
  EXPECT_EQ(container->state().stores.at(100), entries);
  EXPECT_EQ(owner.identifiersHanded, 1);
}

TEST_F(SubtitleContainerTest, RefusesAStreamWithoutAnOwnerOrAUsableIdentifier) {
  // The first stream takes 100, which makes the "identifier is taken" case collide with it.
  addStream(kTwo);  // takes identifier 100
  struct Case {
    const char* name;
    bool attached;
    std::uint64_t identifier;  // the owner's next answer
  };
  const Case cases[] = {
      {"no owner attached", false, 200},
      {"the owner answers none", true, kNoIdentifier},
      {"the identifier is taken", true, 100},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    // Each case attaches again, so the no-owner case does not carry over into the later ones.
    container->attach(row.attached ? &owner : nullptr, 42);
    owner.nextIdentifier = row.identifier;
    // Given out of order so that a refused store can be checked as left unsorted-size-intact:
    // still two entries.
    const std::shared_ptr<EntryStore> entries = makeStore({{2000, 10, "b"}, {1000, 10, "a"}});
    EXPECT_EQ(createStream(*this, entries), kStatusFailure);
    // Nothing but the caller keeps the store; the stream already there is untouched.
    EXPECT_EQ(entries.use_count(), 1);
    EXPECT_EQ(entries->size(), 2u);
    ASSERT_EQ(container->state().streams.size(), 1u);
    ASSERT_EQ(container->state().stores.size(), 1u);
    // The first stream was never activated, so it stays the only unannounced one; a refused stream
    // adds nothing there.
    EXPECT_EQ(container->state().unannounced.size(), 1u);
    EXPECT_EQ(container->state().streams.at(100)->entries->size(), 2u);
  }
}

TEST_F(SubtitleContainerTest, ClosingReleasesEveryEntryAndReportsEachStreamOnce) {
  // Each clocked stream reads this clock, so the time stands at 10 s for the reads below.
  clock.now = 10000;
  OverlayStream* first = addClockedStream(kTwo);
  OverlayStream* second = addClockedStream({{500, 10, "x"}});

  // With true, the close keeps every stream and entry and reports nothing to the owner.
  EXPECT_EQ(container->closeStreams(true), kStatusOk);
  EXPECT_EQ(container->state().streams.size(), 2u);
  EXPECT_EQ(first->entries->size(), 2u);
  EXPECT_TRUE(owner.removed.empty());

  // With false, the close releases each store's entries and reports each stream once, in
  // identifier order: 100, then 101.
  EXPECT_EQ(container->closeStreams(false), kStatusOk);
  EXPECT_TRUE(container->state().streams.empty());
  EXPECT_TRUE(first->entries->empty());
  EXPECT_TRUE(second->entries->empty());
  EXPECT_EQ(owner.removed, (std::vector<std::uint64_t>{100, 101}));

  // A second close finds nothing left and reports no stream again.
  EXPECT_EQ(container->closeStreams(false), kStatusOk);
  EXPECT_EQ(owner.removed.size(), 2u);

  // A stream the host still holds reads as an empty one.
  const Read result = read(first);
  EXPECT_EQ(result.status, kStatusOk);
  EXPECT_EQ(result.chunk, nullptr);
  std::uint32_t found = 0;
  // The emptied stream still answers a seek, giving back the requested time 1234 as the found
  // position.
  EXPECT_EQ(first->seekStream(1234, &found, 0), kStatusOk);
  EXPECT_EQ(found, 1234u);
}

TEST_F(SubtitleContainerTest, WithoutAnOwnerClosingReleasesAndActivationIsRefused) {
  OverlayStream* stream = addStream(kTwo);
  // The owner is detached after the stream exists. Activation is then refused without any
  // callback, yet a close still releases the entries, silently.
  container->attach(nullptr, 0);
  EXPECT_EQ(container->activatePresentation(container->state().presentationId), kStatusFailure);
  EXPECT_EQ(owner.languageQueries, 0);
  EXPECT_TRUE(owner.added.empty());
  EXPECT_EQ(container->closeStreams(false), kStatusOk);
  EXPECT_TRUE(container->state().streams.empty());
  EXPECT_TRUE(stream->entries->empty());
  EXPECT_TRUE(owner.removed.empty());
}

TEST_F(SubtitleContainerTest, StreamsAreAnnouncedInIdentifierOrder) {
  // Identifiers are handed out in reverse of the adding order. Announcement follows the
  // identifiers, so 150 comes before 200.
  owner.nextIdentifier = 200;
  OverlayStream* later = addStream(kTwo);
  owner.nextIdentifier = 150;
  OverlayStream* earlier = addStream(kTwo);
  const std::uint64_t presentation = container->getPresentations().at(0);
  owner.preferredLanguage = "de";
  EXPECT_EQ(container->activatePresentation(presentation), kStatusOk);
  EXPECT_EQ(owner.added, (std::vector<StreamInterface*>{earlier, later}));
  // These streams name no language, so "de" matches none and the first in identifier order (150)
  // is selected with flag 1.
  EXPECT_EQ(owner.selected, std::vector<std::uint64_t>{150});
  EXPECT_EQ(owner.selectFlags, std::vector<std::uint32_t>{1});
  EXPECT_EQ(owner.languageQueries, 1);
  EXPECT_EQ(container->state().preferredLanguage.toStdString(), "de");
}

// The owner takes over every stream it is told about: telling it twice would
// have it delete one stream twice.
TEST_F(SubtitleContainerTest, ASecondActivationAnnouncesOnlyStreamsOpenedSinceAndSelectsAgain) {
  OverlayStream* first = addStream(kTwo);
  const std::uint64_t presentation = container->getPresentations().at(0);
  ASSERT_EQ(container->activatePresentation(presentation), kStatusOk);
  // A repeat activation with no new stream announces nothing, but it still selects, so `first`
  // appears twice in the selections below.
  EXPECT_EQ(container->activatePresentation(presentation), kStatusOk);
  EXPECT_EQ(owner.added, std::vector<StreamInterface*>{first});

  // Only this stream is announced by the next activation. Its "de" wins over `first`. Each of the
  // three activations asks the language once.
  OverlayStream* second = addStream(kTwo, "de");
  owner.preferredLanguage = "de";
  EXPECT_EQ(container->activatePresentation(presentation), kStatusOk);
  EXPECT_EQ(owner.added, (std::vector<StreamInterface*>{first, second}));
  EXPECT_EQ(owner.selected, (std::vector<std::uint64_t>{first->streamId, first->streamId, second->streamId}));
  EXPECT_EQ(owner.languageQueries, 3);
}

TEST_F(SubtitleContainerTest, SelectsTheStreamThatBestMatchesThePreferredLanguage) {
  struct Case {
    const char* name;
    const char* preferred;
    std::vector<std::pair<const char*, const char*>> streams;  // language, region
    std::size_t selected;                                      // index in identifier order
  };
  // The rules these rows set out. The first stream with a matching language wins. Two- and
  // three-letter codes find each other. A region counts only when the preference has one, and
  // among region matches the last one wins. Letter case must match. With no match, the first
  // stream is chosen.
  const std::vector<Case> cases = {
      {"the first matching language wins", "de", {{"eng", ""}, {"de", ""}, {"ger", ""}}, 1},
      {"a three-letter preference finds a two-letter stream", "fre", {{"eng", ""}, {"fr", ""}}, 1},
      {"a two-letter preference finds a three-letter stream", "de", {{"eng", ""}, {"ger", ""}}, 1},
      {"the later stream has the region", "pt-BR", {{"pt", ""}, {"pt", "BR"}}, 1},
      {"neither has the region: the earlier", "pt-BR", {{"pt", "PT"}, {"pt", ""}}, 0},
      {"the last stream with the region wins", "en-GB", {{"en", "GB"}, {"eng", "GB"}, {"en", ""}}, 1},
      {"a trailing hyphen compares no region", "de-", {{"de", ""}, {"de", ""}}, 0},
      {"a code outside the table matches an empty language", "xx", {{"eng", ""}, {"", ""}}, 1},
      {"letter case matters", "DE", {{"eng", ""}, {"de", ""}}, 0},
      {"\"my\" maps to \"mya\", not \"bur\"", "my", {{"bur", ""}, {"mya", ""}}, 1},
      {"no language matches: the first", "fr", {{"eng", ""}, {"de", ""}}, 0},
      {"an empty preference: the first", "", {{"eng", ""}, {"de", ""}}, 0},
      {"one stream is chosen whatever the preference", "de", {{"eng", ""}}, 0},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    // Each row starts clean. After the close, the streams the owner was handed are the host's to
    // delete, and the owner is reset so its counters start at zero.
    container->closeStreams(false);
    for (StreamInterface* held : owner.added) deleteObject(held);  // the host's after the close
    owner = FakeOwner();
    std::vector<StreamInterface*> streams;
    // Streams are added in row order, so identifiers rise with the index that `selected` refers
    // to.
    for (const auto& [language, region] : row.streams) streams.push_back(addStream(kTwo, language, region));
    const std::uint64_t presentation = container->getPresentations().at(0);
    owner.preferredLanguage = row.preferred;

    EXPECT_EQ(container->activatePresentation(presentation), kStatusOk);
    EXPECT_EQ(owner.languageQueries, 1);
    EXPECT_EQ(owner.added, streams);
    EXPECT_EQ(owner.selected, std::vector<std::uint64_t>{streams[row.selected]->streamId});
  }
}

// With no streams, activation still asks for and stores the preference, but announces and selects
// nothing.
TEST_F(SubtitleContainerTest, ActivationWithoutStreamsOnlyAsksTheLanguage) {
  owner.preferredLanguage = "de-AT";
  EXPECT_EQ(container->activatePresentation(container->getPresentations().at(0)), kStatusOk);
  EXPECT_EQ(owner.languageQueries, 1);
  EXPECT_TRUE(owner.added.empty());
  EXPECT_TRUE(owner.selected.empty());
  EXPECT_EQ(container->state().preferredLanguage.toStdString(), "de-AT");
}

TEST_F(SubtitleContainerTest, AnotherPresentationIdentifierCallsNoOne) {
  addStream(kTwo);
  // Before the identifier is known, only all ones would match.
  EXPECT_EQ(container->activatePresentation(0), kStatusFailure);
  // A refused activation does not even ask the language.
  EXPECT_EQ(owner.languageQueries, 0);

  owner.preferredLanguage = "de";
  const std::uint64_t presentation = container->getPresentations().at(0);
  ASSERT_EQ(container->activatePresentation(presentation), kStatusOk);
  const int languageQueries = owner.languageQueries;
  const std::vector<StreamInterface*> added = owner.added;
  const std::vector<std::uint64_t> selected = owner.selected;
  owner.preferredLanguage = "fr";
  // Next to the real identifier, it with the top bit flipped, and kNoIdentifier are all refused.
  // No callback follows, and the stored preference stays "de" rather than "fr".
  for (const std::uint64_t other : {presentation + 1, presentation ^ (std::uint64_t{1} << 63), kNoIdentifier}) {
    EXPECT_EQ(container->activatePresentation(other), kStatusFailure);
  }
  EXPECT_EQ(owner.languageQueries, languageQueries);
  EXPECT_EQ(owner.added, added);
  EXPECT_EQ(owner.selected, selected);
  EXPECT_EQ(container->state().preferredLanguage.toStdString(), "de");
}

TEST_F(SubtitleContainerTest, AnOwnerMayReenterFromItsCallbacksOnTheSameThread) {
  clock.now = 10000;
  OverlayStream* first = addClockedStream(kTwo);
  OverlayStream* second = addClockedStream(kTwo);
  std::vector<std::uint32_t> readInside;
  // Read and seek from inside each announcement. Each read gives the first entry's chunk at 1000,
  // and the presentation identifier is unchanged mid-activation.
  owner.onStreamAdded = [&](StreamInterface* stream) {
    MediaChunk* chunk = nullptr;
    EXPECT_EQ(stream->readStream(&chunk), kStatusOk);
    ASSERT_NE(chunk, nullptr);
    readInside.push_back(chunk->timestamp);
    chunk->dispose();
    std::uint32_t found = 0;
    EXPECT_EQ(stream->seekStream(0, &found, 0), kStatusOk);
    EXPECT_EQ(container->getPresentations().at(0), container->state().presentationId);
  };
  owner.onStreamRemoved = [&](std::uint64_t) {
    // Closing again from inside the close finds nothing left.
    EXPECT_EQ(container->closeStreams(false), kStatusOk);
    EXPECT_EQ(read(first).chunk, nullptr);
  };

  EXPECT_EQ(container->activatePresentation(container->getPresentations().at(0)), kStatusOk);
  EXPECT_EQ(readInside, (std::vector<std::uint32_t>{1000, 1000}));
  // Neither stream names a language that matches, so the first is selected.
  EXPECT_EQ(owner.selected, std::vector<std::uint64_t>{first->streamId});

  EXPECT_EQ(container->closeStreams(false), kStatusOk);
  // Despite the nested close inside the first removal, each stream is reported exactly once.
  EXPECT_EQ(owner.removed, (std::vector<std::uint64_t>{first->streamId, second->streamId}));
}

// The owner closes the streams while the first is announced: the second,
// already reported removed, is neither handed over (it stays the container's,
// which deletes it) nor selected, and the activation has done its work.
TEST_F(SubtitleContainerTest, AnOwnerClosingWhileStreamsAreAnnouncedHearsOfNoStreamAfterItsRemoval) {
  // Runs with an empty and a non-empty preference, so both ways of choosing meet the close.
  for (const char* language : {"", "en"}) {
    SCOPED_TRACE(language);
    ContainerRig rig;
    rig.owner.preferredLanguage = language;
    OverlayStream* first = rig.addStream(kTwo);
    OverlayStream* second = rig.addStream(kTwo);
    // Closes from within the first stream's announcement.
    rig.owner.onStreamAdded = [&](StreamInterface*) { rig.container->closeStreams(false); };
    EXPECT_EQ(rig.container->activatePresentation(rig.container->getPresentations().at(0)), kStatusOk);
    EXPECT_EQ(rig.owner.added, std::vector<StreamInterface*>{first});
    EXPECT_EQ(rig.owner.removed, (std::vector<std::uint64_t>{first->streamId, second->streamId}));
    EXPECT_TRUE(rig.owner.selected.empty());
    EXPECT_TRUE(first->entries->empty());
    EXPECT_TRUE(second->entries->empty());
    // The second stream was never handed over, so the container keeps it in unannouncedClosed to
    // delete it itself.
    EXPECT_EQ(rig.container->state().unannouncedClosed, std::vector<OverlayStream*>{second});
  }
}

}  // namespace
}  // namespace Kelvo::testing

namespace Kelvo::testing {
namespace {

// A stream the host was never given cannot be deleted by the host: the
// container keeps it past closeStreams and deletes it when it goes (the leak
// checker of the sanitizer build sees it otherwise), entries released first.
TEST(SubtitleContainerOwnership, StreamsNeverAnnouncedGoWithTheContainer) {
  ContainerRig rig;
  OverlayStream* announced = rig.addStream({{1000, 500, "a"}});
  ASSERT_EQ(rig.container->activatePresentation(rig.container->getPresentations().at(0)), kStatusOk);
  // Added after the activation, this stream is never announced before the close.
  OverlayStream* closedUnannounced = rig.addStream({{2000, 500, "b"}});
  ASSERT_EQ(rig.container->closeStreams(false), kStatusOk);
  // The close moves it from unannounced to unannouncedClosed instead of dropping it.
  EXPECT_TRUE(rig.container->state().unannounced.empty());
  EXPECT_EQ(rig.container->state().unannouncedClosed, std::vector<OverlayStream*>{closedUnannounced});
  EXPECT_NE(closedUnannounced, announced);
}

TEST(SubtitleContainerOwnership, ContainerReleasedWithoutACloseFreesItsEntries) {
  FakePluginHost host;
  FakeOwner owner;
  // A bare container outside any rig, so releasing the last reference destroys it here.
  auto* container = new SUBContainer(&host);
  container->attach(&owner, 1);
  const std::shared_ptr<EntryStore> entries = ContainerRig::makeStore({{1000, 500, "x"}});
  ASSERT_EQ(ContainerState::addStream(*container, entries, String<unsigned char>::fromView("a.sub"), String<char>(),
                                      String<char>()),
            kStatusOk);
  EXPECT_EQ(entries->size(), 1u);
  // The reference count reaching zero means the destructor runs during this call.
  EXPECT_EQ(container->releaseReference(), 0);
  EXPECT_TRUE(owner.removed.empty());  // the owner is not called from the destructor
  // Released by the container itself, not only when the last holder lets go.
  EXPECT_TRUE(entries->empty());
  // The store's text buffer is gone too, not only its entry list.
  EXPECT_EQ(entries->textData(), nullptr);
}

}  // namespace
}  // namespace Kelvo::testing
