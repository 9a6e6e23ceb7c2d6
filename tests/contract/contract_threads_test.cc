// Everything the headers let a host do at once, through the loaded module:
// two players read, seek, search, turn and store values on the stream being
// played; a questioner asks the container for its URL, the source's size, a
// probe and the MIME types; a third thread closes the streams and opens a
// source again, round after round; and every stream's clock calls back into
// its stream and the container while the stream asks it for the time. The
// host keeps every stream it was given until the end, so a player holding a
// closed stream reads it as an empty one. Under the sanitizers this shows
// every read of shared state is guarded; everywhere it shows each answer is
// one the headers define and each chunk the entry it claims to be.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "contract_host.h"
#include "file_names.h"
#include "temp_files.h"

namespace Kelvo::contract {
namespace {

bool isDefined(Status status) { return status == kStatusOk || status == kStatusNotYet || status == kStatusFailure; }

// A clock bound to one stream: every few questions it calls back into that
// stream (which re-enters the container's lock on this thread) and into the
// container, as the headers allow a clock to.
class CallingBackClock final : public MediaClock {
 public:
  CallingBackClock(StreamInterface* boundStream, ContainerInterface* boundContainer)
      : stream(boundStream), container(boundContainer) {}

  std::int32_t getMediaTime() override {
    if (++asked % 5 == 0) {
      std::uint32_t next = 0;
      if (!isDefined(stream->findNextTime(0, static_cast<std::uint32_t>(now.load()), &next))) ++undefined;
      const std::int32_t rate = stream->getRate();
      if (rate != kForwardRate && rate != -kForwardRate) ++undefined;
      if (container->getMimeTypeCount() != 2) ++undefined;
    }
    return now.load();
  }

  std::atomic<std::int32_t> now{0};
  std::atomic<int> undefined{0};

 private:
  StreamInterface* stream;
  ContainerInterface* container;
  std::atomic<int> asked{0};
};

TEST(ContractThreads, PlayersAQuestionerAReopenerAndClocksThatCallBackAtOnce) {
  testing::TempFolder files;
  const std::string contents[2] = {numberedFile(40), numberedFile(60)};
  Source sources[2] = {Source(testing::fileUrlOf(files.write("first.sub", contents[0]))),
                       Source(testing::fileUrlOf(files.write("second.sub", contents[1])))};
  ModuleRig rig;
  ASSERT_TRUE(rig.ready()) << "cannot load " << SUB_MODULE_PATH;
  ContainerInterface* const container = rig.container;

  // The stream being played and its clock; the clocks live until the end.
  std::mutex playing;
  StreamInterface* current = nullptr;
  CallingBackClock* currentClock = nullptr;
  std::vector<std::unique_ptr<CallingBackClock>> clocks;
  std::atomic<int> undefined{0};
  const auto openAndPlay = [&](Source& source) {
    const std::size_t before = rig.host.streamsAdded().size();
    if (container->open(source.get()) != kStatusOk) ++undefined;
    if (container->activatePresentation(container->getPresentations().at(0)) != kStatusOk) ++undefined;
    const std::vector<StreamInterface*> added = rig.host.streamsAdded();
    if (added.size() != before + 1) {
      ++undefined;
      return;
    }
    auto clock = std::make_unique<CallingBackClock>(added.back(), container);
    if (added.back()->setClock(clock.get()) != kStatusOk) ++undefined;
    const std::lock_guard<std::mutex> guard(playing);
    current = added.back();
    currentClock = clock.get();
    clocks.push_back(std::move(clock));
  };
  openAndPlay(sources[0]);

  std::atomic<bool> done{false};
  std::atomic<int> wrongChunks{0};
  std::atomic<int> wrongAnswers{0};
  const auto player = [&](int seed) {
    for (int round = 0; !done.load(); ++round) {
      StreamInterface* stream = nullptr;
      CallingBackClock* clock = nullptr;
      {
        const std::lock_guard<std::mutex> guard(playing);
        stream = current;
        clock = currentClock;
      }
      const auto time = static_cast<std::uint32_t>((round * 37 + seed * 1000) % 7000);
      std::uint32_t found = 0;
      switch ((round + seed) % 8) {
        case 0:
        case 1: {
          MediaChunk* chunk = nullptr;
          if (!isDefined(stream->readStream(&chunk))) ++undefined;
          if (chunk != nullptr) {
            if (textOf(chunk) != std::to_string(chunk->timestamp)) ++wrongChunks;
            chunk->dispose();
          }
          break;
        }
        case 2:
          if (!isDefined(stream->seekStream(time, &found, 0))) ++undefined;
          break;
        case 3:
          if (!stream->setRate(round % 3 == 0 ? -kForwardRate : kForwardRate)) ++wrongAnswers;
          break;
        case 4:
          if (!isDefined(stream->findNextTime(0, time, &found))) ++undefined;
          break;
        case 5: {
          // Each player stores its own mark; the other's may be read back.
          const std::uint32_t mark = static_cast<std::uint32_t>(seed + 1);
          if (!stream->setValueA(mark)) ++wrongAnswers;
          stream->setValueB(mark * 10);
          const std::uint32_t a = stream->getValueA();
          const std::uint32_t b = stream->getValueB();
          if (a > 2 || (b != 0 && b != 10 && b != 20)) ++wrongAnswers;
          break;
        }
        case 6: {
          clock->now = static_cast<std::int32_t>(time);
          // Nothing delivered yet, or the end of an entry: 50 ms after its start.
          const std::uint32_t delivered = stream->getCurrentTime();
          if (delivered != 0 && delivered % 100 != 50) ++wrongChunks;
          break;
        }
        default: {
          String<unsigned char> name;
          if (!stream->getStreamInfo(&name, nullptr, nullptr, 0)) ++wrongAnswers;
          if (name.view() != "first.sub" && name.view() != "second.sub") ++wrongAnswers;
          if (stream->getLinkedStreams(0).nodeCount != 0) ++wrongAnswers;
          break;
        }
      }
    }
  };
  const auto questioner = [&] {
    const std::uintmax_t sizes[2] = {contents[0].size(), contents[1].size()};
    String<unsigned char> plainText = String<unsigned char>::fromView("text/plain");
    for (int round = 0; !done.load(); ++round) {
      switch (round % 8) {
        case 0:
        case 1:
        case 2: {
          const String<unsigned char> url = container->getUrl();
          if (url.view() != sources[0].url() && url.view() != sources[1].url()) ++wrongAnswers;
          break;
        }
        case 3:
        case 4:
        case 5: {
          std::uint64_t size = 0;
          if (container->getSourceSize(&size) != kStatusOk || (size != sizes[0] && size != sizes[1])) ++wrongAnswers;
          break;
        }
        case 6:
          if (!container->probe(sources[round % 16 == 6 ? 0 : 1].get(), 0, 0, nullptr)) ++wrongAnswers;
          break;
        default: {
          if (container->lookupMimeType(plainText) != kMimeTypePriority || container->getMimeTypeCount() != 2 ||
              container->getMimeType(0).view() != "text/x-sub" || container->getMimeTypePriority(1) != 1) {
            ++wrongAnswers;
          }
          break;
        }
      }
    }
  };
  std::vector<std::thread> threads;
  threads.emplace_back(player, 0);
  threads.emplace_back(player, 1);
  threads.emplace_back(questioner);
  constexpr int kReopenings = 1500;
  for (int round = 0; round < kReopenings; ++round) {
    if (container->closeStreams(false) != kStatusOk) ++undefined;
    openAndPlay(sources[(round + 1) % 2]);
  }
  done = true;
  for (std::thread& thread : threads) thread.join();

  int clockUndefined = 0;
  for (const auto& clock : clocks) clockUndefined += clock->undefined.load();
  EXPECT_EQ(undefined.load(), 0);
  EXPECT_EQ(clockUndefined, 0);
  EXPECT_EQ(wrongChunks.load(), 0);
  EXPECT_EQ(wrongAnswers.load(), 0);
  EXPECT_EQ(rig.host.streamsAdded().size(), static_cast<std::size_t>(kReopenings + 1));
  EXPECT_EQ(rig.host.streamsRemoved().size(), static_cast<std::size_t>(kReopenings));
}

}  // namespace
}  // namespace Kelvo::contract
