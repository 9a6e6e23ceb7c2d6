// Owners that call back into the container from inside its callbacks, on the
// same thread, through the loaded module over a real file. Each row arms one
// callback to make one call into the container, or into a stream the owner
// was handed, and then runs the operation that makes that callback. The
// operation must answer the row's result and the owner must have heard the
// row's events in that order; it is never handed a stream after being told
// of its removal, never has a stream selected that it was not handed or was
// told is removed, and the container serves a whole host sequence afterwards.
// The sanitizer builds see any stream or entry freed twice or left behind.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "file_names.h"
#include "loaded_module.h"
#include "temp_files.h"
#include "test_host.h"
#include <subcontainer/container/container_interface.h>
#include <subcontainer/container/stream_interface.h>
#include <subcontainer/framework/boundary_abi.h>
#include <subcontainer/framework/media_buffer.h>
#include <subcontainer/plugin/plugin.h>
#include <subcontainer/plugin/wire_values.h>

namespace Kelvo::testing {
namespace {

// The owner's callbacks that may call back.
enum class Callback { kPreferredLanguage, kStreamAdded, kSelectStream, kStreamRemoved, kSetting, kNewIdentifier };
// The operation run, which makes the callback.
enum class Outer { kActivate, kClose, kOpen, kProbe, kPresentations };
// The call made from inside the callback.
enum class Call { kClose, kActivate, kOpen, kPresentations, kRead, kSeek, kRate };

std::string statusText(Status status) {
  char text[16];
  std::snprintf(text, sizeof text, status == kStatusOk ? "%u" : "0x%08X", static_cast<unsigned>(status));
  return text;
}

std::string presentationsText(const List<std::uint64_t>& presentations) {
  std::string text;
  for (std::uint32_t i = 0; i < presentations.nodeCount; ++i) {
    text += (i == 0 ? "" : " ") + std::to_string(presentations.at(i));
  }
  return text;
}

// Writes down what it hears, in order: "language", "added 3", "removed 3",
// "selected 2", "id 5" for each identifier it hands out (settings are
// answered "not set" and not written down). Once armed, it makes one call
// from inside one callback and writes down the call and its answer.
class ReentrantOwner final : public ContainerOwner {
 public:
  std::uint64_t newIdentifier() override {
    const std::uint64_t id = nextIdentifier++;
    heard.push_back("id " + std::to_string(id));
    reenter(Callback::kNewIdentifier, nullptr, id);
    return id;
  }
  String<char>* getPreferredLanguageInto(String<char>* result) override {
    heard.emplace_back("language");
    reenter(Callback::kPreferredLanguage);
    return answerString(result, preferredLanguage);
  }
  void getSetting(Setting& /*setting*/, SettingValue* value) override {
    value->type = kSettingNotGiven;
    reenter(Callback::kSetting);
  }
  void streamAdded(StreamInterface* stream) override {
    const std::uint64_t id = stream->streamId;
    if (removed.count(id) != 0) faults.push_back("handed " + std::to_string(id) + " after its removal");
    if (!given.emplace(id, stream).second) faults.push_back("handed " + std::to_string(id) + " twice");
    heard.push_back("added " + std::to_string(id));
    reenter(Callback::kStreamAdded, stream);
  }
  void streamRemoved(std::uint64_t id) override {
    removed.insert(id);
    heard.push_back("removed " + std::to_string(id));
    reenter(Callback::kStreamRemoved);
  }
  void selectStream(std::uint64_t id, std::uint32_t /*flag*/) override {
    if (given.count(id) == 0 || removed.count(id) != 0) {
      faults.push_back("selected " + std::to_string(id) + ", which it does not hold");
    }
    heard.push_back("selected " + std::to_string(id));
    reenter(Callback::kSelectStream);
  }

  // The stream the owner last was handed and holds.
  StreamInterface* latest() const {
    for (auto it = given.rbegin(); it != given.rend(); ++it) {
      if (removed.count(it->first) == 0) return it->second;
    }
    return nullptr;
  }

  ContainerInterface* container = nullptr;
  std::string url;  // what it opens
  std::uint64_t presentation = kNoIdentifier;
  StreamInterface* held = nullptr;  // handed before the row's operation
  std::optional<std::pair<Callback, Call>> armed;
  std::string preferredLanguage;
  std::uint64_t nextIdentifier = 1;
  FakeClock clock;
  std::vector<std::string> heard;
  std::vector<std::string> faults;
  std::map<std::uint64_t, StreamInterface*> given;
  std::set<std::uint64_t> removed;

 private:
  // `stream` is the one just handed over; `answering` the identifier being handed out.
  void reenter(Callback callback, StreamInterface* stream = nullptr, std::uint64_t answering = kNoIdentifier) {
    if (!armed || armed->first != callback) return;
    const Call call = armed->second;
    armed.reset();
    StreamInterface* const target = stream != nullptr ? stream : held;
    const std::string name = target != nullptr ? " " + std::to_string(target->streamId) : "";
    switch (call) {
      case Call::kClose:
        heard.push_back("close -> " + statusText(container->closeStreams(false)));
        break;
      case Call::kActivate: {
        // Before a presentation exists, the owner tries the identifier it is about to answer.
        const std::uint64_t id = presentation != kNoIdentifier ? presentation : answering;
        heard.push_back("activate -> " + statusText(container->activatePresentation(id)));
        break;
      }
      case Call::kOpen: {
        String<unsigned char> text = String<unsigned char>::fromView(url);
        SourceDescriptor source{0, &text};
        heard.push_back("open -> " + statusText(container->open(&source)));
        break;
      }
      case Call::kPresentations:
        heard.push_back("presentations -> " + presentationsText(container->getPresentations()));
        break;
      case Call::kRead: {
        target->setClock(&clock);
        MediaChunk* chunk = nullptr;
        const Status status = target->readStream(&chunk);
        heard.push_back("read" + name + " -> " + statusText(status) +
                        (chunk != nullptr ? " at " + std::to_string(chunk->timestamp) : " none"));
        if (chunk != nullptr) chunk->dispose();
        break;
      }
      case Call::kSeek: {
        std::uint32_t found = 0;
        const Status status = target->seekStream(1500, &found, 0);
        heard.push_back("seek" + name + " -> " + statusText(status) + " at " + std::to_string(found));
        break;
      }
      case Call::kRate:
        heard.push_back("rate" + name + " -> " + std::to_string(target->setRate(-1000)));
        break;
    }
  }
};

// One call made from inside the callback: what the operation then answers
// and what the owner heard, in order.
struct Reaction {
  Call call;
  const char* result;
  std::vector<std::string> heard;
};

// The reactions to one callback during one operation.
struct Row {
  const char* name;
  Callback callback;
  Outer outer;
  const char* language;  // the owner's preferred language
  std::vector<Reaction> reactions;
};

const char* nameOf(Call call) {
  switch (call) {
    case Call::kClose:
      return "close";
    case Call::kActivate:
      return "activate";
    case Call::kOpen:
      return "open";
    case Call::kPresentations:
      return "presentations";
    case Call::kRead:
      return "read";
    case Call::kSeek:
      return "seek";
    case Call::kRate:
      return "rate";
  }
  return "?";
}

// Before each row (unless the operation is getPresentations): the
// presentation is 1; stream 2 was opened, handed over and selected, and its
// clock reads 10 s; streams 3 and 4 are open and not yet handed over. Every
// stream has one entry, shown from 1000 to 2000 ms, and the preferred
// language matches none (the plug-in's streams name no language). A call
// into a stream goes to the stream just handed over from streamAdded, else to
// stream 2.
const Row kRows[] = {
    // Activation asks the language, hands over 3 and 4, selects 2.
    {"language",
     Callback::kPreferredLanguage,
     Outer::kActivate,
     "en",
     {
         {Call::kClose, "0", {"language", "removed 2", "removed 3", "removed 4", "close -> 0"}},
         {Call::kActivate,
          "0",
          {"language", "language", "added 3", "added 4", "selected 2", "activate -> 0", "selected 2"}},
         // A stream opened before the walk is handed over with the others.
         {Call::kOpen, "0", {"language", "id 5", "open -> 0", "added 3", "added 4", "added 5", "selected 2"}},
         {Call::kPresentations, "0", {"language", "presentations -> 1", "added 3", "added 4", "selected 2"}},
         {Call::kRead, "0", {"language", "read 2 -> 0 at 1000", "added 3", "added 4", "selected 2"}},
         {Call::kSeek, "0", {"language", "seek 2 -> 0 at 1000", "added 3", "added 4", "selected 2"}},
         {Call::kRate, "0", {"language", "rate 2 -> 1", "added 3", "added 4", "selected 2"}},
     }},
    {"added",
     Callback::kStreamAdded,
     Outer::kActivate,
     "en",
     {
         // Closed while 3 is handed over: 4 is not handed over after its
         // removal, and nothing is left to select; the activation has done its work.
         {Call::kClose, "0", {"language", "added 3", "removed 2", "removed 3", "removed 4", "close -> 0"}},
         // The inner activation hands over 4; the outer one does not again.
         {Call::kActivate,
          "0",
          {"language", "added 3", "language", "added 4", "selected 2", "activate -> 0", "selected 2"}},
         // Opened during the walk: left for the next activation.
         {Call::kOpen, "0", {"language", "added 3", "id 5", "open -> 0", "added 4", "selected 2"}},
         {Call::kPresentations, "0", {"language", "added 3", "presentations -> 1", "added 4", "selected 2"}},
         {Call::kRead, "0", {"language", "added 3", "read 3 -> 0 at 1000", "added 4", "selected 2"}},
         {Call::kSeek, "0", {"language", "added 3", "seek 3 -> 0 at 1000", "added 4", "selected 2"}},
         {Call::kRate, "0", {"language", "added 3", "rate 3 -> 1", "added 4", "selected 2"}},
     }},
    // Without a preferred language the choice takes another path.
    {"added, no preferred language",
     Callback::kStreamAdded,
     Outer::kActivate,
     "",
     {
         {Call::kClose, "0", {"language", "added 3", "removed 2", "removed 3", "removed 4", "close -> 0"}},
     }},
    {"selected",
     Callback::kSelectStream,
     Outer::kActivate,
     "en",
     {
         {Call::kClose,
          "0",
          {"language", "added 3", "added 4", "selected 2", "removed 2", "removed 3", "removed 4", "close -> 0"}},
         {Call::kActivate,
          "0",
          {"language", "added 3", "added 4", "selected 2", "language", "selected 2", "activate -> 0"}},
         {Call::kOpen, "0", {"language", "added 3", "added 4", "selected 2", "id 5", "open -> 0"}},
         {Call::kPresentations, "0", {"language", "added 3", "added 4", "selected 2", "presentations -> 1"}},
         {Call::kRead, "0", {"language", "added 3", "added 4", "selected 2", "read 2 -> 0 at 1000"}},
         {Call::kSeek, "0", {"language", "added 3", "added 4", "selected 2", "seek 2 -> 0 at 1000"}},
         {Call::kRate, "0", {"language", "added 3", "added 4", "selected 2", "rate 2 -> 1"}},
     }},
    // Closing reports 2, 3 and 4; the streams are forgotten before the first
    // report, and each stream's entries released before its own.
    {"removed",
     Callback::kStreamRemoved,
     Outer::kClose,
     "en",
     {
         {Call::kClose, "0", {"removed 2", "close -> 0", "removed 3", "removed 4"}},
         {Call::kActivate, "0", {"removed 2", "language", "activate -> 0", "removed 3", "removed 4"}},
         // Opened during the close: still open after it.
         {Call::kOpen, "0", {"removed 2", "id 5", "open -> 0", "removed 3", "removed 4"}},
         {Call::kPresentations, "0", {"removed 2", "presentations -> 1", "removed 3", "removed 4"}},
         // The removed stream reads as an empty one.
         {Call::kRead, "0", {"removed 2", "read 2 -> 0 none", "removed 3", "removed 4"}},
         {Call::kSeek, "0", {"removed 2", "seek 2 -> 0 at 1500", "removed 3", "removed 4"}},
         {Call::kRate, "0", {"removed 2", "rate 2 -> 1", "removed 3", "removed 4"}},
     }},
    // Opening asks its settings, then names its stream 5.
    {"setting in open",
     Callback::kSetting,
     Outer::kOpen,
     "en",
     {
         {Call::kClose, "0", {"removed 2", "removed 3", "removed 4", "close -> 0", "id 5"}},
         {Call::kActivate, "0", {"language", "added 3", "added 4", "selected 2", "activate -> 0", "id 5"}},
         {Call::kOpen, "0", {"id 5", "open -> 0", "id 6"}},
         {Call::kPresentations, "0", {"presentations -> 1", "id 5"}},
         {Call::kRead, "0", {"read 2 -> 0 at 1000", "id 5"}},
         {Call::kSeek, "0", {"seek 2 -> 0 at 1000", "id 5"}},
         {Call::kRate, "0", {"rate 2 -> 1", "id 5"}},
     }},
    // The probe asks the settings too, and takes no lock.
    {"setting in probe",
     Callback::kSetting,
     Outer::kProbe,
     "en",
     {
         {Call::kClose, "true", {"removed 2", "removed 3", "removed 4", "close -> 0"}},
         {Call::kActivate, "true", {"language", "added 3", "added 4", "selected 2", "activate -> 0"}},
         {Call::kOpen, "true", {"id 5", "open -> 0"}},
         {Call::kPresentations, "true", {"presentations -> 1"}},
         {Call::kRead, "true", {"read 2 -> 0 at 1000"}},
         {Call::kSeek, "true", {"seek 2 -> 0 at 1000"}},
         {Call::kRate, "true", {"rate 2 -> 1"}},
     }},
    // Opening names its stream 5 and enters it after the call.
    {"identifier in open",
     Callback::kNewIdentifier,
     Outer::kOpen,
     "en",
     {
         {Call::kClose, "0", {"id 5", "removed 2", "removed 3", "removed 4", "close -> 0"}},
         {Call::kActivate, "0", {"id 5", "language", "added 3", "added 4", "selected 2", "activate -> 0"}},
         {Call::kOpen, "0", {"id 5", "id 6", "open -> 0"}},
         {Call::kPresentations, "0", {"id 5", "presentations -> 1"}},
         {Call::kRead, "0", {"id 5", "read 2 -> 0 at 1000"}},
         {Call::kSeek, "0", {"id 5", "seek 2 -> 0 at 1000"}},
         {Call::kRate, "0", {"id 5", "rate 2 -> 1"}},
     }},
    // Before these rows only streams 1 and 2 are open: no presentation
    // exists yet, so no stream has been handed over and there is none to
    // call into. The presentation's identifier is fetched now: 3.
    {"identifier in presentations",
     Callback::kNewIdentifier,
     Outer::kPresentations,
     "en",
     {
         {Call::kClose, "3", {"id 3", "removed 1", "removed 2", "close -> 0"}},
         // The identifier being answered names no presentation yet.
         {Call::kActivate, "3", {"id 3", "activate -> 0x80100001"}},
         {Call::kOpen, "3", {"id 3", "id 4", "open -> 0"}},
         // Asked again from inside, the container fetches 4; the outer call
         // then answers 4 too, so that the owner has one presentation to activate.
         {Call::kPresentations, "4", {"id 3", "id 4", "presentations -> 4"}},
     }},
};

class OwnerReentry : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(module().ready()) << "cannot load " << SUB_MODULE_PATH;
    url = fileUrlOf(files.write("a.sub", "00:00:01.00,00:00:02.00\nline\n"));
  }

  Status open(ContainerInterface* container) {
    String<unsigned char> text = String<unsigned char>::fromView(url);
    SourceDescriptor source{0, &text};
    return container->open(&source);
  }

  // Runs one reaction on a fresh plug-in object and then a whole host sequence on it.
  void run(const Row& row, const Reaction& reaction) {
    FakePluginHost host;
    Plugin* plugin = nullptr;
    ASSERT_EQ(module().getPlugin()(&host, &plugin), 0);
    String<char> id = String<char>::fromView("velmora.interface.container");
    void* found = nullptr;
    ASSERT_EQ(plugin->queryInterface(id, &found), kStatusOk);
    auto* container = static_cast<ContainerInterface*>(found);
    ReentrantOwner owner;
    owner.container = container;
    owner.url = url;
    owner.clock.now = 10000;
    container->attach(&owner, 7);

    if (row.outer != Outer::kPresentations) {
      owner.presentation = container->getPresentations().at(0);
      ASSERT_EQ(open(container), kStatusOk);
      ASSERT_EQ(container->activatePresentation(owner.presentation), kStatusOk);
      owner.held = owner.latest();
      ASSERT_NE(owner.held, nullptr);
      ASSERT_EQ(owner.held->setClock(&owner.clock), kStatusOk);
    }
    ASSERT_EQ(open(container), kStatusOk);
    ASSERT_EQ(open(container), kStatusOk);
    owner.preferredLanguage = row.language;
    owner.heard.clear();
    owner.armed = std::pair(row.callback, reaction.call);

    std::string result;
    switch (row.outer) {
      case Outer::kActivate:
        result = statusText(container->activatePresentation(owner.presentation));
        break;
      case Outer::kClose:
        result = statusText(container->closeStreams(false));
        break;
      case Outer::kOpen:
        result = statusText(open(container));
        break;
      case Outer::kProbe: {
        String<unsigned char> text = String<unsigned char>::fromView(url);
        SourceDescriptor source{0, &text};
        result = container->probe(&source, 0, 0, nullptr) ? "true" : "false";
        break;
      }
      case Outer::kPresentations: {
        const List<std::uint64_t> presentations = container->getPresentations();
        result = presentationsText(presentations);
        owner.presentation = presentations.at(0);
        break;
      }
    }
    EXPECT_FALSE(owner.armed) << "the callback was not made";
    EXPECT_EQ(result, reaction.result);
    EXPECT_EQ(owner.heard, reaction.heard);

    // Whatever happened, the container serves a host from the start.
    EXPECT_EQ(container->closeStreams(false), kStatusOk);
    EXPECT_EQ(open(container), kStatusOk);
    EXPECT_EQ(container->getPresentations().at(0), owner.presentation);
    EXPECT_EQ(container->activatePresentation(owner.presentation), kStatusOk);
    StreamInterface* const fresh = owner.latest();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(owner.heard.back(), "selected " + std::to_string(fresh->streamId));
    ASSERT_EQ(fresh->setClock(&owner.clock), kStatusOk);
    MediaChunk* chunk = nullptr;
    EXPECT_EQ(fresh->readStream(&chunk), kStatusOk);
    ASSERT_NE(chunk, nullptr);
    EXPECT_EQ(chunk->timestamp, 1000u);
    chunk->dispose();
    EXPECT_EQ(container->closeStreams(false), kStatusOk);
    EXPECT_EQ(owner.faults, std::vector<std::string>{});

    for (const auto& [streamId, stream] : owner.given) deleteObject(stream);
    EXPECT_EQ(plugin->releaseReference(), 0);
  }

  // Loaded once and kept for the whole program, as a host keeps a plug-in it
  // uses: what the module makes once per process is not this test's subject.
  static const LoadedModule& module() {
    static const LoadedModule* const loaded = new LoadedModule();
    return *loaded;
  }

  TempFolder files;
  std::string url;
};

TEST_F(OwnerReentry, EachCallbackMayCallBackIntoTheContainerAndItsStreams) {
  for (const Row& row : kRows) {
    for (const Reaction& reaction : row.reactions) {
      SCOPED_TRACE(std::string(row.name) + ": " + nameOf(reaction.call));
      run(row, reaction);
    }
  }
}

}  // namespace
}  // namespace Kelvo::testing
