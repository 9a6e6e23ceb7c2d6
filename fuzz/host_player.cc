/*
 * Drives a live plug-in object through the host's script and writes, in order, each callback the
 * host's objects hear and each answer, the same lines HostModel predicts. A step either arms a
 * call to run inside a later callback, changes host-side state (a clock's time, a refused
 * allocation, a missing identifier), or calls into the plug-in. Every call into the plug-in goes
 * through enter, which arms the refused allocation for the step's first call only. Callbacks write
 * their line and then may fire an armed call, nesting calls inside the plug-in's. The player
 * tracks the streams handed over (held_, in order), those inside a call (busy_), the chunks it
 * keeps and which plug-in object is in use; the last release disposes chunks, orphans held streams
 * and acquires a new object.
 */
#include "host_player.h"

#include <cstring>
#include <limits>
#include <utility>

#include "host_answer.h"
#include "refused_allocation.h"
#include <subcontainer/framework/boundary_abi.h>
#include <subcontainer/plugin/wire_values.h>

namespace Kelvo::fuzzing::host {
namespace {

using testing::refused::HostSide;

// Preset into 32-bit out-parameters, so a line showing it means the plug-in did not write there.
constexpr std::uint32_t kUnwritten = 0xDEADBEEF;
// The same marker for the 64-bit source size.
constexpr std::uint64_t kUnwrittenSize = 0xDEADBEEFDEADBEEF;

// The host's growable list of formats that probe appends to.
class Formats final : public FormatList {
 public:
  // Runs as host code while the HostSide guard is held and stores each appended record, in order,
  // for probe to check.
  void append(const StreamFormat& format) override {
    const HostSide host;
    records.push_back(format);
  }
  std::vector<StreamFormat> records;
};

// The MIME types asked about (HostModel asks the same).
constexpr const char* kMimeTypesAsked[] = {"text/x-sub", "text/plain", "TEXT/PLAIN", ""};

}  // namespace

// Each of the two clocks gets a pointer back to this player and its index, so getMediaTime can
// write its line and fire armed calls; acquire then gets the first plug-in object and attaches it.
HostPlayer::HostPlayer(GetPluginFunction* getPlugin, const std::vector<FileFacts>* files, const HostAnswers& answers)
    : getPlugin_(getPlugin), files_(files), language_(answers.language), takesUtf8_(answers.takesUtf8) {
  configureOwner(answers_, answers.settings, answers.ratio);
  for (int i = 0; i < 2; ++i) {
    clocks_[i].player = this;
    clocks_[i].index = i;
  }
  acquire();
}

// Wraps one call into the module and returns whatever body returns. Only the step's first call
// meets the refusal, because refuseNextCall_ is cleared when armed. Refusal is built before
// inModule, so its destructor runs after the module call has ended, on any exit, recording in
// refusalMet_ whether the refused allocation was met and disarming it.
template <typename Body>
auto HostPlayer::enter(Body&& body) {
  // The step's first call into the module meets the refusal, if one is armed.
  struct Refusal {
    bool armed;
    bool* met;
    ~Refusal() {
      if (!armed) return;
      *met = testing::refused::refused();
      testing::refused::disarm();
    }
  } const refusal{refuseNextCall_, &refusalMet_};
  if (refuseNextCall_) {
    refuseNextCall_ = false;
    testing::refused::arm(refuseAt_);
  }
  const testing::refused::ModuleCall inModule;
  return body();
}

// Clears plugin_ and container_ first, so a failed acquire leaves both null. It gets an object,
// queries the container interface by name, sets the host's reference count to 1 and attaches this
// player with the container id of the current object number; false when no object comes back or
// the query does not answer kStatusOk.
bool HostPlayer::acquire() {
  plugin_ = nullptr;
  container_ = nullptr;
  enter([&] { return getPlugin_(this, &plugin_); });
  if (plugin_ == nullptr) return false;
  String<char> id = String<char>::fromView(kContainerInterfaceName);
  void* found = nullptr;
  if (enter([&] { return plugin_->queryInterface(id, &found); }) != kStatusOk) return false;
  container_ = static_cast<ContainerInterface*>(found);
  references_ = 1;
  enter([&] {
    container_->attach(this, containerIdOf(pluginNumber_));
    return 0;
  });
  return true;
}

// A refusal set by the previous step's kRefuse is taken and reset here, so it applies to this step
// alone. While it is pending, reactions_ is off and no armed call fires.
Transcript HostPlayer::run(const Step& step, bool* refusalMet) {
  out_.clear();
  refusalMet_ = false;
  const std::optional<std::uint64_t> refusing = refusal_;
  refusal_.reset();
  reactions_ = !refusing.has_value();
  refuseNextCall_ = refusing.has_value();
  refuseAt_ = refusing.value_or(0);
  const Call& c = step.call;
  const std::vector<Entry>& inputEntries = (*files_)[kInputFile].entries;
  // Arming replaces whatever was armed on that callback; the stored pass count is how many times
  // the callback is heard before the call runs.
  if (step.arms) {
    armed_[static_cast<std::size_t>(step.callback)] = Armed{c, step.pass};
  } else {
    switch (c.op) {
      // The low bit of choice picks which of the two clocks is set.
      case Op::kClockTime:
        clocks_[c.choice & 1].now = clockTimeOf(c, inputEntries);
        break;
      case Op::kRefuse:
        refusal_ = refusedAllocationOf(c);
        break;
      case Op::kNoIdentifier:
        noIdentifierNext_ = true;
        break;
      case Op::kAddReference:
        addReference();
        break;
      case Op::kRelease:
        release((c.flags & kCloseFirst) != 0, true);
        break;
      case Op::kAttach:
        attach(c.value);
        break;
      default:
        // Calls into the plug-in run with no stream as their context.
        call(c, std::nullopt);
        break;
    }
  }
  // Cleared in case the step made no call into the plug-in, such as an arming step; a refusal no
  // call met is dropped.
  refuseNextCall_ = false;
  reactions_ = true;
  *refusalMet = refusalMet_;
  return out_;
}

// Armed calls and any refusal are cleared first so nothing fires from the closing callbacks.
// Streams are closed, then held streams deleted in the order handed over, extra references
// released, and the last release made with again false so no new object is acquired.
Transcript HostPlayer::end() {
  out_.clear();
  armed_ = {};
  refusal_.reset();
  close(false);
  while (!held_.empty()) remove(held_.front());
  while (references_ > 1) release(false, false);
  release(false, false);
  return out_;
}

// Dispatches one scripted call, either from run or from an armed callback with that callback's
// stream as thisStream. The file is choice modulo kFileCount; container calls return directly, and
// stream calls need a stream from pickStream, or the call writes nothing.
void HostPlayer::call(const Call& c, std::optional<std::uint64_t> thisStream) {
  const std::vector<Entry>& inputEntries = (*files_)[kInputFile].entries;
  const auto file = static_cast<File>(c.choice % kFileCount);
  switch (c.op) {
    case Op::kOpen:
      return open(file);
    case Op::kProbe:
      return probe(file, (c.flags & 1) == 0);
    case Op::kPresentations:
      return presentations();
    case Op::kActivate:
      return activate((c.flags & kWrongId) == kWrongId);
    case Op::kClose:
      return close((c.flags & kSkip) == kSkip);
    case Op::kUrl:
      return url();
    case Op::kSourceSize:
      return sourceSize((c.flags & kNoResult) == 0);
    case Op::kMime:
      return mime(c.choice);
    case Op::kContainerQuestions:
      return containerQuestions();
    case Op::kDispose:
      // A kept chunk is picked by choice modulo their count; with none kept nothing happens.
      if (!chunks_.empty()) dispose(c.choice % chunks_.size());
      return;
    case Op::kDelete:
      // The candidates come from held_ with busy_ passed along, so the pick can see which streams
      // are inside a call.
      if (const auto id = pickDeletable(c, thisStream, held_, busy_)) remove(*id);
      return;
    default:
      break;
  }
  const std::optional<std::uint64_t> id = pickStream(c, thisStream, held_, orphans_);
  if (!id) return;
  switch (c.op) {
    case Op::kRead: {
      bool delivered = false;
      read(*id, (c.flags & kKeepChunk) != 0, &delivered);
      return;
    }
    case Op::kPlay:
      return play(*id, (c.flags & kKeepChunk) != 0);
    case Op::kSeek:
      return seek(*id, timeOf(c, inputEntries), (c.flags & kNoResult) == 0);
    case Op::kFindNext: {
      std::uint32_t found = 0;
      findNext(*id, timeOf(c, inputEntries), (c.flags & kNoResult) == 0, &found);
      return;
    }
    case Op::kSetRate:
      return setRate(*id, rateOf(c));
    case Op::kReset:
      return reset(*id);
    case Op::kSetClock:
      // kNullClock asks for a null clock; otherwise the low flag bit picks clock 0 or 1.
      return setClock(*id, (c.flags & kNullClock) != 0 ? -1 : c.flags & 1);
    case Op::kStreamQuestions:
      return streamQuestions(*id, c.flags);
    default:
      return;
  }
}

// Called at the end of a host callback. Each hearing of an armed callback counts pass down; the
// call runs on the hearing after pass reaches 0, so a pass of 2 runs it on the third. The slot is
// emptied before the call runs, so that call cannot fire itself again through the same callback.
void HostPlayer::fire(Callback callback, std::optional<std::uint64_t> thisStream) {
  if (!reactions_) return;
  std::optional<Armed>& slot = armed_[static_cast<std::size_t>(callback)];
  if (!slot) return;
  if (slot->pass > 0) {
    --slot->pass;
    return;
  }
  const Call armed = slot->call;
  slot.reset();
  call(armed, thisStream);
}

// ---- The host's objects, as the plug-in calls them

bool HostPlayer::isFormatSupported(String<char>& format) {
  const HostSide host;
  line("format " + format.toStdString());
  // The answer is the takesUtf8 setting from HostAnswers, whatever format is named.
  return takesUtf8_;
}

void HostPlayer::pluginDestroying(Plugin* plugin) {
  const HostSide host;
  // ending_ is set only during the last release, so a destroy of any other object is marked as
  // such.
  line(plugin == ending_ ? "destroying" : "destroying another object");
}

void HostPlayer::pluginDestroyed(Plugin* plugin) {
  const HostSide host;
  line(plugin == ending_ ? "destroyed" : "destroyed another object");
}

// After a kNoIdentifier step the next request answers kNoIdentifier once without consuming a
// number: with 3 next, it answers none, then 3.
std::uint64_t HostPlayer::newIdentifier() {
  const HostSide host;
  std::uint64_t answer = kNoIdentifier;
  if (noIdentifierNext_) {
    noIdentifierNext_ = false;
  } else {
    answer = nextIdentifier_++;
  }
  line("id " + number(answer));
  fire(Callback::kNewIdentifier, std::nullopt);
  return answer;
}

// The armed call fires before the answer is written into result.
String<char>* HostPlayer::getPreferredLanguageInto(String<char>* result) {
  const HostSide host;
  line("language");
  fire(Callback::kPreferredLanguage, std::nullopt);
  return testing::answerString(result, language_);
}

void HostPlayer::getSetting(Setting& setting, SettingValue* value) {
  const HostSide host;
  line("setting " + setting.group.toStdString() + "/" + setting.name.toStdString());
  // Called back first, so that the answer lives until the plug-in reads it.
  fire(Callback::kSetting, std::nullopt);
  answers_.getSetting(setting, value);
}

// A second announcement of an id already held writes "again" and changes nothing, firing no armed
// call. A new stream is recorded with its pointer and owning object number, so the last release
// can orphan it, and the armed call gets it as its context.
void HostPlayer::streamAdded(StreamInterface* stream) {
  const HostSide host;
  const std::uint64_t id = stream->streamId;
  if (streams_.count(id) != 0) {
    line("added " + number(id) + " again");
    return;
  }
  streams_[id] = stream;
  objectOf_[id] = pluginNumber_;
  held_.push_back(id);
  line("added " + number(id));
  fire(Callback::kStreamAdded, id);
}

void HostPlayer::streamRemoved(std::uint64_t streamId) {
  const HostSide host;
  line("removed " + number(streamId));
  fire(Callback::kStreamRemoved, std::nullopt);
}

void HostPlayer::selectStream(std::uint64_t streamId, std::uint32_t flag) {
  const HostSide host;
  line("selected " + number(streamId) + " flag " + number(flag));
  fire(Callback::kSelectStream, std::nullopt);
}

// The context is the innermost stream being read, if a read is in progress, so an armed call can
// target it; the time returned is the one kClockTime or play last set.
std::int32_t HostPlayer::Clock::getMediaTime() {
  const HostSide host;
  player->line("clock " + number(static_cast<std::uint64_t>(index)));
  player->fire(Callback::kClock,
               player->reading_.empty() ? std::nullopt : std::optional<std::uint64_t>(player->reading_.back()));
  return now;
}

// ---- The calls

void HostPlayer::open(File file) {
  // The file's URL is wrapped as the source handed to open.
  String<unsigned char> url = String<unsigned char>::fromView((*files_)[file].url);
  SourceDescriptor source{0, &url};
  const Status status = enter([&] { return container_->open(&source); });
  line(std::string("open ") + fileName(file) + " -> " + statusText(status));
}

void HostPlayer::probe(File file, bool withList) {
  String<unsigned char> url = String<unsigned char>::fromView((*files_)[file].url);
  SourceDescriptor source{0, &url};
  Formats formats;
  // Without a list the plug-in gets a null list pointer and the count written is 0.
  const bool recognised = enter([&] { return container_->probe(&source, 0, 0, withList ? &formats : nullptr); });
  std::string text = std::string("probe ") + fileName(file) + " -> " + (recognised ? "true" : "false") + " formats " +
                     number(formats.records.size());
  for (const StreamFormat& record : formats.records) {
    // A record must carry the UTF8 code padded to eight bytes, the expected record and unit sizes
    // and zero flags; any other record adds a marker to the line.
    const bool right = std::memcmp(record.code, "UTF8\0\0\0\0", 8) == 0 &&
                       record.recordSize == kStreamFormatRecordSize && record.unitSize == kStreamFormatUnitSize &&
                       record.flags == 0;
    if (!right) text += " (a record holds other values)";
  }
  line(text);
}

void HostPlayer::presentations() {
  const List<std::uint64_t> presentations = enter([&] { return container_->getPresentations(); });
  std::string text = "presentations ->";
  for (std::uint32_t i = 0; i < presentations.nodeCount; ++i) text += " " + number(presentations.at(i));
  // The first identifier becomes the one activate and containerQuestions ask about; an empty list
  // keeps the previous one.
  if (presentations.nodeCount > 0) knownPresentation_ = presentations.at(0);
  line(text);
}

void HostPlayer::activate(bool wrongId) {
  // wrongId asks about the known presentation plus one, so a known 7 asks about 8.
  const std::uint64_t presentation = knownPresentation_ + (wrongId ? 1 : 0);
  const Status status = enter([&] { return container_->activatePresentation(presentation); });
  line("activate " + number(presentation) + " -> " + statusText(status));
}

void HostPlayer::close(bool skip) {
  const Status status = enter([&] { return container_->closeStreams(skip); });
  line(std::string(skip ? "close skip -> " : "close -> ") + statusText(status));
}

// Three outcomes are told apart: the sentinel address still set (readStream wrote nothing), null
// (no chunk), or a chunk. delivered is true only for a chunk.
Status HostPlayer::read(std::uint64_t id, bool keep, bool* delivered) {
  *delivered = false;
  StreamInterface* const stream = streams_.at(id);
  // An address that no chunk has: readStream must overwrite it.
  alignas(MediaChunk) static unsigned char notAChunk;
  MediaChunk* const unset = reinterpret_cast<MediaChunk*>(&notAChunk);
  MediaChunk* chunk = unset;
  // Both stacks hold the stream for the duration of the call: busy_ tells delete which streams are
  // in use, and reading_ gives clock callbacks their context.
  busy_.push_back(id);
  reading_.push_back(id);
  const Status status = enter([&] { return stream->readStream(&chunk); });
  reading_.pop_back();
  busy_.pop_back();
  std::string text = "read " + number(id) + " -> " + statusText(status);
  if (chunk == unset) {
    line(text + " unset");
    return status;
  }
  if (chunk == nullptr) {
    line(text + " none");
    return status;
  }
  // The bytes are copied under lock so dispose can later check that nothing changed them.
  const std::uint8_t* const data = enter([&] { return chunk->lockData(); });
  const std::string bytes(reinterpret_cast<const char*>(data), chunk->dataLength);
  enter([&] {
    chunk->unlockData();
    return 0;
  });
  text += " " + chunkText(chunk->timestamp, chunk->duration, chunk->dataLength, chunk->bufferSize, bytes);
  if (chunk->allocator == nullptr || chunk->reserved[0] != 0 || chunk->reserved[1] != 0) {
    text += " (fields a chunk leaves 0 or set are not)";
  }
  line(text);
  *delivered = true;
  // Every delivered chunk is kept with its bytes; without keep it is disposed at once, which
  // checks those bytes.
  chunks_.push_back(HeldChunk{chunk, bytes});
  if (!keep) dispose(chunks_.size() - 1);
  return status;
}

// Reads at most kMostPlayReads times. A delivered chunk reads on and any status but kStatusNotYet
// stops. On NotYet, a stream with a clock asks for the next start from now plus the lead plus 1
// and moves the clock to that start minus the lead: with the half-second lead, a clock at 1000
// asks from 1501 and a start at 4000 moves it to 3500. Stops when that would not move forward or
// would not fit in 32 bits.
void HostPlayer::play(std::uint64_t id, bool keep) {
  for (int reads = 0; reads < kMostPlayReads; ++reads) {
    bool delivered = false;
    const Status status = read(id, keep, &delivered);
    if (delivered) continue;
    if (status != kStatusNotYet) return;
    // Nothing due: the clock moves to half a second before the next start.
    const auto given = clockOf_.find(id);
    if (given == clockOf_.end()) return;
    Clock& clock = clocks_[given->second];
    std::uint32_t next = 0;
    if (findNext(id, static_cast<std::uint32_t>(clock.now) + kChunkLeadMs + 1, true, &next) != kStatusOk) return;
    const std::int64_t moved = std::int64_t{next} - kChunkLeadMs;
    if (moved <= clock.now || moved > std::numeric_limits<std::int32_t>::max()) return;
    clock.now = static_cast<std::int32_t>(moved);
  }
}

void HostPlayer::seek(std::uint64_t id, std::uint32_t time, bool withResult) {
  StreamInterface* const stream = streams_.at(id);
  // Without withResult the plug-in gets null and the line shows the preset marker.
  std::uint32_t found = kUnwritten;
  busy_.push_back(id);
  const Status status = enter([&] { return stream->seekStream(time, withResult ? &found : nullptr, 0); });
  busy_.pop_back();
  line("seek " + number(id) + " " + number(time) + " -> " + statusText(status) + " found " + number(found));
}

// Returns the status so play can decide whether to move its clock.
Status HostPlayer::findNext(std::uint64_t id, std::uint32_t time, bool withResult, std::uint32_t* found) {
  StreamInterface* const stream = streams_.at(id);
  *found = kUnwritten;
  busy_.push_back(id);
  const Status status = enter([&] { return stream->findNextTime(0, time, withResult ? found : nullptr); });
  busy_.pop_back();
  line("next " + number(id) + " " + number(time) + " -> " + statusText(status) + " found " + number(*found));
  return status;
}

void HostPlayer::setRate(std::uint64_t id, std::int32_t rate) {
  StreamInterface* const stream = streams_.at(id);
  busy_.push_back(id);
  const bool stored = enter([&] { return stream->setRate(rate); });
  busy_.pop_back();
  line("rate " + number(id) + " " + std::to_string(rate) + " -> " + (stored ? "true" : "false"));
}

void HostPlayer::reset(std::uint64_t id) {
  StreamInterface* const stream = streams_.at(id);
  busy_.push_back(id);
  const Status status = enter([&] { return stream->resetPosition(); });
  busy_.pop_back();
  line("reset " + number(id) + " -> " + statusText(status));
}

void HostPlayer::setClock(std::uint64_t id, int clock) {
  StreamInterface* const stream = streams_.at(id);
  busy_.push_back(id);
  // The clock pointer is one of the two host clocks, or null for -1.
  const Status status = enter([&] { return stream->setClock(clock >= 0 ? &clocks_[clock] : nullptr); });
  busy_.pop_back();
  // The stream's clock is recorded only when a host clock was set with kStatusOk; play reads it
  // from clockOf_.
  if (clock >= 0 && status == kStatusOk) clockOf_[id] = clock;
  line("set clock " + number(id) + " " + (clock >= 0 ? number(static_cast<std::uint64_t>(clock)) : "null") + " -> " +
       statusText(status));
}

// The id must be held: it is deleted through deleteObject inside one module call, then forgotten
// in every host table, orphans and clock choices included.
void HostPlayer::remove(std::uint64_t id) {
  StreamInterface* const stream = streams_.at(id);
  enter([&] {
    deleteObject(stream);
    return 0;
  });
  streams_.erase(id);
  held_.erase(std::find(held_.begin(), held_.end(), id));
  orphans_.erase(id);
  clockOf_.erase(id);
  line("delete " + number(id));
}

void HostPlayer::dispose(std::size_t index) {
  // Copied before erasing, since erase invalidates the element.
  const HeldChunk held = chunks_[index];
  chunks_.erase(chunks_.begin() + static_cast<std::ptrdiff_t>(index));
  // The chunk is the host's until now: nothing may have touched its bytes.
  const std::uint8_t* const data = enter([&] { return held.chunk->lockData(); });
  const bool whole =
      held.chunk->dataLength == held.text.size() && std::memcmp(data, held.text.data(), held.text.size()) == 0;
  enter([&] {
    held.chunk->unlockData();
    return 0;
  });
  // A difference between the bytes now and those copied at read stops the fuzzer.
  SUB_FUZZ_CHECK(whole);
  enter([&] {
    held.chunk->dispose();
    return 0;
  });
}

// Disposes the last kept chunk each time, so each erase is at the end.
void HostPlayer::disposeAll() {
  while (!chunks_.empty()) dispose(chunks_.size() - 1);
}

void HostPlayer::url() {
  const String<unsigned char> answer = enter([&] { return container_->getUrl(); });
  line("url -> " + inQuotes(answer.view()));
}

void HostPlayer::sourceSize(bool withResult) {
  // With withResult false the plug-in gets null and the line shows the preset marker.
  std::uint64_t size = kUnwrittenSize;
  const Status status = enter([&] { return container_->getSourceSize(withResult ? &size : nullptr); });
  line("size -> " + statusText(status) + " " + number(size));
}

void HostPlayer::mime(std::uint8_t choice) {
  // The low two bits choose the question and the rest index kMimeTypesAsked modulo its four
  // entries: choice 14 asks getMimeType for position 3.
  const std::size_t index = (choice >> 2) % std::size(kMimeTypesAsked);
  switch (choice % 4) {
    case 0: {
      String<unsigned char> type = String<unsigned char>::fromView(kMimeTypesAsked[index]);
      const std::int32_t priority = enter([&] { return container_->lookupMimeType(type); });
      line("mime lookup " + inQuotes(kMimeTypesAsked[index]) + " -> " + std::to_string(priority));
      return;
    }
    case 1:
      line("mime count -> " + number(enter([&] { return container_->getMimeTypeCount(); })));
      return;
    case 2: {
      const auto position = static_cast<std::uint32_t>(index);
      const String<unsigned char> type = enter([&] { return container_->getMimeType(position); });
      line("mime type " + number(index) + " -> " + inQuotes(type.view()));
      return;
    }
    default: {
      const auto position = static_cast<std::uint32_t>(index);
      const std::int32_t priority = enter([&] { return container_->getMimeTypePriority(position); });
      line("mime priority " + number(index) + " -> " + std::to_string(priority));
      return;
    }
  }
}

void HostPlayer::containerQuestions() {
  // A null chars pointer is written as null rather than quoted.
  const String<unsigned char> name = enter([&] { return container_->getPresentationName(knownPresentation_); });
  line("presentation name -> " + (name.chars != nullptr ? inQuotes(name.view()) : std::string("null")));

  const std::uint64_t containerId = enter([&] { return container_->getContainerId(); });
  // Preset to 5 so the line shows whether getValuePair wrote them.
  std::uint32_t first = 5;
  std::uint32_t second = 5;
  const Status pair = enter([&] { return container_->getValuePair(&first, &second); });
  const std::uint32_t reserved = enter([&] { return container_->containerReserved(); });
  // Both hooks run in one module call; only the second hook's status is reported.
  const Status hook = enter([&] {
    container_->parserHookA(1);
    return container_->parserHookB(1);
  });
  line("container id -> " + number(containerId) + " pair " + statusText(pair) + " " + number(first) + " " +
       number(second) + " reserved " + number(reserved) + " hooks " + statusText(hook));

  const std::int32_t references = enter([&] { return plugin_->getReferenceCount(); });
  const std::int32_t reservedValue = enter([&] { return plugin_->getReservedValue(); });
  PluginHost* const host = enter([&] { return plugin_->getHost(); });
  String<char> ours = String<char>::fromView(kContainerInterfaceName);
  String<char> other = String<char>::fromView("velmora.interface.component");
  // Each out-pointer is preset to its own address, so an untouched one reads as other or set.
  void* found = &found;
  void* none = &none;
  const Status query = enter([&] { return plugin_->queryInterface(ours, &found); });
  const Status otherQuery = enter([&] { return plugin_->queryInterface(other, &none); });
  line("plugin references " + std::to_string(references) + " reserved " + std::to_string(reservedValue) + " host " +
       (host == this ? "ours" : "other") + " query " + statusText(query) + " " +
       (found == container_ ? "ours" : "other") + " other " + statusText(otherQuery) + " " +
       (none == nullptr ? "null" : "set"));
}

// Asks every stream question in turn, holding the stream in busy_ throughout. With choice bit 0
// clear the name pointer is null and the name shown stays empty. The stream's own fields are read
// directly, a stream whose streamId differs from the id it is held by is marked, and the two
// values are set to choice times 3 and 5 and read back.
void HostPlayer::streamQuestions(std::uint64_t id, std::uint8_t choice) {
  StreamInterface* const stream = streams_.at(id);
  busy_.push_back(id);
  String<unsigned char> name;
  String<char> language;
  String<char> region;
  const bool allThree = (choice & 1) != 0;
  const bool given = enter([&] { return stream->getStreamInfo(allThree ? &name : nullptr, &language, &region, 0); });
  line("info " + number(id) + " -> " + (given ? "true" : "false") + " name " + inQuotes(name.view()) + " language " +
       inQuotes(language.view()) + " region " + inQuotes(region.view()));

  std::string text = "stream " + number(id) + " number " + std::to_string(stream->streamNumber) + " container " +
                     number(stream->containerId);
  if (stream->streamId != id) text += " (named " + number(stream->streamId) + ")";
  std::uint32_t first = 5;
  std::uint32_t second = 5;
  text += " reserved " + number(enter([&] { return stream->reservedA(); })) + " " +
          number(enter([&] { return stream->reservedB(); }));
  enter([&] {
    stream->getValuePair(&first, &second);
    return 0;
  });
  text += " pair " + number(first) + " " + number(second);
  const StreamFormat* const format = enter([&] { return stream->getStreamFormat(); });
  text += " format " + inQuotes(std::string(format->code, strnlen(format->code, sizeof format->code))) + " " +
          number(format->recordSize) + " " + number(format->unitSize) + " " + number(format->flags);
  const ImageProperties* const picture = enter([&] { return stream->getProperties(); });
  text += " picture " + std::to_string(picture->width) + "x" + std::to_string(picture->height);
  text += " type " + number(enter([&] { return stream->getStreamType(); })) + " tag " +
          number(enter([&] { return stream->getStreamTag(); }));
  // The rest of choice, shifted right by one, is the argument to getLinkedStreams.
  const List<StreamInterface*> linked = enter([&] { return stream->getLinkedStreams(choice >> 1); });
  text += " linked " + number(linked.nodeCount);
  text += std::string(" flag ") + (enter([&] { return stream->getStateFlag(); }) ? "1" : "0");
  text += std::string(" option ") + (enter([&] { return stream->queryContainerOption(choice); }) ? "1" : "0");
  text += " time " + number(enter([&] { return stream->getCurrentTime(); }));
  text += " rate " + std::to_string(enter([&] { return stream->getRate(); }));
  const bool storedA = enter([&] { return stream->setValueA(choice * 3u); });
  enter([&] {
    stream->setValueB(choice * 5u);
    return 0;
  });
  text += std::string(" values ") + (storedA ? "" : "(refused) ") + number(enter([&] { return stream->getValueA(); })) +
          " " + number(enter([&] { return stream->getValueB(); }));
  busy_.pop_back();
  line(text);
}

// references_ counts the host's references, deciding when release is the last one.
void HostPlayer::addReference() {
  const std::int32_t count = enter([&] { return plugin_->addReference(); });
  ++references_;
  line("add reference -> " + std::to_string(count));
}

// Attaches this player again under the scripted container id.
void HostPlayer::attach(std::uint64_t containerId) {
  enter([&] {
    container_->attach(this, containerId);
    return 0;
  });
  line("attach " + number(containerId));
}

// With more than one reference held, only the count drops. The last release first disposes every
// kept chunk, sets ending_ so destroy callbacks can tell this object apart, turns this object's
// held streams into orphans that may still be deleted later, and forgets the known presentation.
// With again, the next object number is acquired; end passes false.
void HostPlayer::release(bool closeFirst, bool again) {
  if (closeFirst) close(false);
  if (references_ > 1) {
    const std::int32_t count = enter([&] { return plugin_->releaseReference(); });
    --references_;
    line("release -> " + std::to_string(count));
    return;
  }
  // Every chunk goes back before the last release, as the contract requires.
  disposeAll();
  ending_ = plugin_;
  const std::int32_t count = enter([&] { return plugin_->releaseReference(); });
  ending_ = nullptr;
  line("release -> " + std::to_string(count));
  for (const std::uint64_t id : held_) {
    if (objectOf_[id] == pluginNumber_) orphans_.insert(id);
  }
  plugin_ = nullptr;
  container_ = nullptr;
  knownPresentation_ = kNoIdentifier;
  if (!again) return;
  ++pluginNumber_;
  if (!acquire()) {
    line("new plugin none");
    return;
  }
  line("new plugin references " + std::to_string(enter([&] { return plugin_->getReferenceCount(); })) + " query " +
       statusText(kStatusOk));
}

}  // namespace Kelvo::fuzzing::host
