/*
 * HostModel predicts, line by line, the transcript a host should see for each fuzzer step, so that
 * it can be compared with what the plug-in really did. run() takes one step at a time: it arms a
 * callback, sets a clock or a host-side option, or passes the call to call(), which sends it to
 * one method per operation. Every such method puts its work inside invoke(). When an allocation is
 * to be refused, invoke() copies state_, lets question() or commit() throw Refused at the chosen
 * point, puts the copy back, and keeps only the question lines. fire() lets an armed call run
 * again from inside a callback, with the stream it concerns. The methods share state_, clocks_,
 * busy_ and identifiers_, and end() closes everything down at the end.
 */
#include "host_model.h"

#include <algorithm>
#include <limits>
#include <utility>

#include <subcontainer/plugin/wire_values.h>

namespace Kelvo::fuzzing::host {
namespace {

// What a result pointer holds when the call did not write through it.
constexpr std::uint32_t kUnwritten = 0xDEADBEEF;
// sourceSize prints this when it does not write a size.
constexpr std::uint64_t kUnwrittenSize = 0xDEADBEEFDEADBEEF;

// entriesOf returns a reference to this list for streams whose entries close dropped, so that the
// reference stays valid.
const std::vector<Entry> kNoEntries;

// The MIME types asked about, and what lookupMimeType answers for each.
struct MimeQuestion {
  const char* type;
  std::int32_t priority;
};
// mime picks an entry with (choice >> 2) % 4. For example, choice 9 gives index 2, so "TEXT/PLAIN"
// is answered with kMimeTypeNotTaken, unlike its lower-case form.
constexpr MimeQuestion kMimeQuestions[] = {
    {"text/x-sub", kMimeTypePriority},
    {"text/plain", kMimeTypePriority},
    {"TEXT/PLAIN", kMimeTypeNotTaken},
    {"", kMimeTypeNotTaken},
};

}  // namespace

// files_ is only pointed to, not owned, and is indexed by File. It must outlive the model because
// every operation reads it.
HostModel::HostModel(const std::vector<FileFacts>* files) : files_(files) {
  state_.plugin.containerId = containerIdOf(1);
}

// Clearing armed callbacks and the refusal first means that nothing reacts to and nothing fails
// the teardown. Then close, then the deletion of held streams front first, then the release of
// extra references down to one. For example, with 3 references it writes "release -> 2" and
// "release -> 1" before the destroy lines.
Transcript HostModel::end() {
  out_.clear();
  armed_ = {};
  refusal_.reset();
  close(false);
  while (!state_.held.empty()) remove(state_.held.front());
  // The last reference is never counted down here; the three fixed lines below stand for its
  // release.
  for (std::int32_t& references = state_.plugin.references; references > 1;) {
    line("release -> " + std::to_string(--references));
  }
  line("destroying");
  line("destroyed");
  line("release -> 0");
  return out_;
}

// A kRefuse from the step before turns off armed reactions for this step. Whether a call fails
// depends only on failAfter, the number of questions the failing call may ask first.
Transcript HostModel::run(const Step& step, std::optional<int> failAfter) {
  out_.clear();
  const Call& call = step.call;
  const bool refusing = refusal_.has_value();
  refusal_.reset();
  reactions_ = !refusing;
  failPending_ = failAfter.has_value();
  failAfter_ = failAfter.value_or(0);
  const std::vector<Entry>& inputEntries = (*files_)[kInputFile].entries;
  if (step.arms) {
    // Arming overwrites any call already armed for that callback.
    armed_[static_cast<std::size_t>(step.callback)] = Armed{call, step.pass};
  } else {
    switch (call.op) {
      case Op::kClockTime:
        // There are two clocks, and the low bit of choice picks one.
        clocks_[call.choice & 1] = clockTimeOf(call, inputEntries);
        break;
      case Op::kRefuse:
        refusal_ = refusedAllocationOf(call);
        break;
      case Op::kNoIdentifier:
        identifiers_.noneNext = true;
        break;
      case Op::kAddReference:
        addReference();
        break;
      case Op::kRelease:
        release((call.flags & kCloseFirst) != 0);
        break;
      case Op::kAttach:
        attach(call.value);
        break;
      default:
        // An empty Context marks a top-level call, not one made from inside a callback for a
        // particular stream.
        this->call(call, Context{});
        break;
    }
  }
  // A refused allocation in a step that makes no call cannot fail anything.
  if (failPending_) impossible_ = true;
  // Both flags are reset so that the next step starts with no pending failure and with reactions
  // on.
  failPending_ = false;
  reactions_ = true;
  return out_;
}

// Operations that need no stream are handled first. The file is choice modulo kFileCount, and
// kDelete picks only among streams that no running call has in busy_.
void HostModel::call(const Call& call, const Context& context) {
  const std::vector<Entry>& inputEntries = (*files_)[kInputFile].entries;
  const auto file = static_cast<File>(call.choice % kFileCount);
  switch (call.op) {
    case Op::kOpen:
      open(file);
      return;
    case Op::kProbe:
      probe(file, (call.flags & 1) == 0);
      return;
    case Op::kPresentations:
      presentations();
      return;
    case Op::kActivate:
      activate((call.flags & kWrongId) == kWrongId);
      return;
    case Op::kClose:
      close((call.flags & kSkip) == kSkip);
      return;
    case Op::kUrl:
      url();
      return;
    case Op::kSourceSize:
      sourceSize((call.flags & kNoResult) == 0);
      return;
    case Op::kMime:
      mime(call.choice);
      return;
    case Op::kContainerQuestions:
      containerQuestions();
      return;
    case Op::kDispose:
      return;  // the host's chunks are the host's business
    case Op::kDelete:
      if (const auto id = deletable(call, context)) remove(*id);
      return;
    default:
      break;
  }
  // Stream operations need a target taken from the held and orphaned streams. When there is none,
  // the call writes no line at all.
  const std::optional<std::uint64_t> id = target(call, context);
  if (!id) return;
  switch (call.op) {
    case Op::kRead: {
      bool delivered = false;
      read(*id, &delivered);
      return;
    }
    case Op::kPlay:
      play(*id);
      return;
    case Op::kSeek:
      seek(*id, timeOf(call, inputEntries), (call.flags & kNoResult) == 0);
      return;
    case Op::kFindNext: {
      Status status = kStatusOk;
      std::uint32_t found = 0;
      findNext(*id, timeOf(call, inputEntries), (call.flags & kNoResult) == 0, &status, &found);
      return;
    }
    case Op::kSetRate:
      setRate(*id, rateOf(call));
      return;
    case Op::kReset:
      reset(*id);
      return;
    case Op::kSetClock:
      // kNullClock becomes -1. setClock then keeps the stream's clock and reports kStatusNotYet.
      setClock(*id, (call.flags & kNullClock) != 0 ? -1 : call.flags & 1);
      return;
    case Op::kStreamQuestions:
      streamQuestions(*id, call.flags);
      return;
    default:
      return;
  }
}

// The pass counter skips that many firings. With pass 2, the third firing runs the call. The slot
// is emptied before the call, so the call firing the same callback again does not repeat itself.
void HostModel::fire(Callback callback, const Context& context) {
  if (!reactions_) return;
  std::optional<Armed>& slot = armed_[static_cast<std::size_t>(callback)];
  if (!slot) return;
  if (slot->pass > 0) {
    --slot->pass;
    return;
  }
  const Call armed = slot->call;
  slot.reset();
  call(armed, context);
}

template <typename Body>
void HostModel::invoke(Body&& body, const std::optional<std::string>& failure) {
  if (!failPending_) {
    body();
    return;
  }
  // The step's first call meets the refused allocation: it fails after
  // failAfter_ callbacks and before it commits to any change.
  failPending_ = false;
  failing_ = true;
  questionsLeft_ = failAfter_;
  // Only state_ is restored. clocks_, identifiers_ and busy_ keep whatever the failed body did to
  // them.
  const State before = state_;
  const std::size_t linesBefore = out_.size();
  try {
    body();
  } catch (const Refused&) {
  }
  failing_ = false;
  state_ = before;
  // Only the questions asked before the failure stay.
  out_.erase(std::remove_if(out_.begin() + static_cast<std::ptrdiff_t>(linesBefore), out_.end(),
                            [](const std::string& text) { return !isQuestion(text); }),
             out_.end());
  // With no failure text the model cannot express the outcome, so the step is marked impossible
  // and the caller is expected to throw it away.
  if (!failure) {
    impossible_ = true;
    return;
  }
  line(*failure);
}

// While failing, each question uses up one allowance. With failAfter_ 2, two questions are written
// and the third throws.
void HostModel::question(const std::string& text) {
  if (failing_) {
    if (questionsLeft_ == 0) throw Refused{};
    --questionsLeft_;
  }
  line(text);
}

// A failing call always stops here. Stopping with allowances left means the refusal was meant to
// fall after more questions than the call asks, which cannot happen.
void HostModel::commit() {
  if (!failing_) return;
  // The failure falls before this point: every callback it was to follow
  // must have come.
  if (questionsLeft_ != 0) impossible_ = true;
  throw Refused{};
}

std::uint64_t HostModel::askIdentifier() {
  // A call that fails before this question leaves the owner's count alone.
  if (failing_ && questionsLeft_ == 0) throw Refused{};
  const std::uint64_t answer = nextIdentifier();
  question("id " + number(answer));
  return answer;
}

// noneNext works once: one kNoIdentifier answer, after which counting goes on from where it was.
std::uint64_t HostModel::nextIdentifier() {
  if (identifiers_.noneNext) {
    identifiers_.noneNext = false;
    return kNoIdentifier;
  }
  return identifiers_.next++;
}

// at() throws if id is not known. hasEntries is false once close has handled the stream.
const std::vector<Entry>& HostModel::entriesOf(std::uint64_t id) const {
  const Stream& s = state_.streams.at(id);
  return s.hasEntries ? (*files_)[s.file].entries : kNoEntries;
}

std::optional<std::uint64_t> HostModel::target(const Call& call, const Context& context) const {
  return pickStream(call, context.thisStream, state_.held, state_.orphans);
}

std::optional<std::uint64_t> HostModel::deletable(const Call& call, const Context& context) const {
  return pickDeletable(call, context.thisStream, state_.held, busy_);
}

// Each "id" in the file's open questions asks for an identifier and fires kNewIdentifier; every
// other entry fires kSetting. The open succeeds only with a real identifier that is not already
// open, so a repeated identifier makes it fail.
void HostModel::open(File file) {
  const FileFacts& facts = (*files_)[file];
  invoke(
      [&] {
        std::optional<std::uint64_t> id;
        for (const std::string& asked : facts.openQuestions) {
          if (asked == "id") {
            id = askIdentifier();
            fire(Callback::kNewIdentifier, {});
          } else {
            question(asked);
            fire(Callback::kSetting, {});
          }
        }
        commit();
        // The parse succeeds as it did for the plain host; the owner's
        // identifier decides the rest.
        Plugin& plugin = state_.plugin;
        // The last "id" asked decides. Without one, opened is false even when the file parses.
        const bool opened = facts.opens && id && *id != kNoIdentifier && plugin.open.count(*id) == 0;
        if (opened) {
          Stream made;
          made.file = file;
          made.object = plugin.number;
          made.containerId = plugin.containerId;
          state_.streams[*id] = made;
          plugin.open.insert(*id);
          plugin.unannounced.insert(*id);
          plugin.lastOpened = file;
        }
        line(std::string("open ") + fileName(file) + " -> " + statusText(opened ? kStatusOk : kStatusFailure));
      },
      std::string("open ") + fileName(file) + " -> " + statusText(kStatusFailure));
}

// Only setting questions fire kSetting. formats is 0 unless a list was passed.
void HostModel::probe(File file, bool withList) {
  const FileFacts& facts = (*files_)[file];
  invoke(
      [&] {
        for (const std::string& asked : facts.probeQuestions) {
          question(asked);
          if (asked.rfind("setting ", 0) == 0) fire(Callback::kSetting, {});
        }
        commit();
        line(std::string("probe ") + fileName(file) + " -> " + (facts.probeAnswer ? "true" : "false") + " formats " +
             number(withList ? facts.probeFormats : 0));
      },
      std::string("probe ") + fileName(file) + " -> false formats 0");
}

// The plug-in's presentation identifier is asked for once and then kept until release. The failure
// line is printed with no number.
void HostModel::presentations() {
  invoke(
      [&] {
        Plugin& plugin = state_.plugin;
        if (plugin.presentation == kNoIdentifier) {
          const std::uint64_t answer = askIdentifier();
          fire(Callback::kNewIdentifier, {});
          commit();
          // An answer given meanwhile, from inside the callback, stays.
          if (plugin.presentation == kNoIdentifier) plugin.presentation = answer;
        } else {
          commit();
        }
        state_.knownPresentation = plugin.presentation;
        line("presentations -> " + number(plugin.presentation));
      },
      std::string("presentations ->"));
}

// wrongId adds one to the last presentation the host was told of, so the check below fails. In
// that case the call returns before asking for the language.
void HostModel::activate(bool wrongId) {
  const std::uint64_t presentation = state_.knownPresentation + (wrongId ? 1 : 0);
  const std::string answer = "activate " + number(presentation) + " -> ";
  invoke(
      [&] {
        Plugin& plugin = state_.plugin;
        if (presentation != plugin.presentation) {
          commit();
          line(answer + statusText(kStatusFailure));
          return;
        }
        question("language");
        fire(Callback::kPreferredLanguage, {});
        commit();
        // The streams held when the walk starts, in identifier order; each
        // is looked up again before the owner hears of it.
        const std::vector<std::uint64_t> walk(plugin.open.begin(), plugin.open.end());
        for (const std::uint64_t id : walk) {
          if (plugin.unannounced.erase(id) == 0) continue;
          state_.held.push_back(id);
          line("added " + number(id));
          fire(Callback::kStreamAdded, Context{id});
        }
        // Chosen among those the owner was handed and not told are removed;
        // SUB streams name no language, so the first of them.
        for (const std::uint64_t id : walk) {
          // The first stream still open and already handed over is selected. If none is, no
          // selection line is written.
          if (plugin.open.count(id) == 0 || plugin.unannounced.count(id) != 0) continue;
          line("selected " + number(id) + " flag " + number(kSelectStreamFlag));
          fire(Callback::kSelectStream, {});
          break;
        }
        line(answer + statusText(kStatusOk));
      },
      answer + statusText(kStatusFailure));
}

// Without a failure text, a refusal pending here marks the step impossible. Streams never handed
// over disappear entirely. Handed-over ones keep their Stream record but lose their entries, so
// later reads on them find nothing.
void HostModel::close(bool skip) {
  invoke(
      [&] {
        commit();
        if (skip) {
          line("close skip -> " + statusText(kStatusOk));
          return;
        }
        Plugin& plugin = state_.plugin;
        // Forgotten before the owner hears of the first; each stream's
        // entries go just before its own report.
        const std::vector<std::uint64_t> closing(plugin.open.begin(), plugin.open.end());
        plugin.open.clear();
        for (const std::uint64_t id : plugin.unannounced) state_.streams.erase(id);
        plugin.unannounced.clear();
        for (const std::uint64_t id : closing) {
          if (const auto found = state_.streams.find(id); found != state_.streams.end()) {
            found->second.hasEntries = false;
          }
          line("removed " + number(id));
          fire(Callback::kStreamRemoved, {});
        }
        line("close -> " + statusText(kStatusOk));
      },
      std::nullopt);
}

// busy_ holds the stream during the call, so that a delete run from inside a callback cannot pick
// it. status stays kStatusFailure when the call is refused.
Status HostModel::read(std::uint64_t id, bool* delivered) {
  *delivered = false;
  Status status = kStatusFailure;
  busy_.push_back(id);
  const std::string answer = "read " + number(id) + " -> ";
  invoke(
      [&] {
        Stream& s = stream(id);
        const auto finish = [&](Status result) {
          commit();
          status = result;
          line(answer + statusText(result) + " none");
        };
        // A stream with no clock, or a clock not yet set (below zero), answers kStatusNotYet.
        if (s.clock < 0) return finish(kStatusNotYet);
        const int clock = s.clock;
        question("clock " + number(clock));
        fire(Callback::kClock, Context{id});
        // The clock is read after the callback because an armed kClockTime may have changed it.
        const std::int32_t now = clocks_[clock];
        if (now < 0) return finish(kStatusNotYet);
        const std::vector<Entry>& entries = entriesOf(id);
        // Rate 0, or a read position outside the entries, is kStatusOk with no chunk.
        if (s.rate == 0 || s.position < 0 || s.position >= static_cast<std::int32_t>(entries.size())) {
          return finish(kStatusOk);
        }
        const Entry entry = entries[static_cast<std::size_t>(s.position)];
        // now is not negative here. An entry is due once now plus the lead reaches its start: with
        // a lead of L, an entry starting at now + L + 1 is not yet due.
        if (static_cast<std::uint32_t>(now) + kChunkLeadMs < entry.start) return finish(kStatusNotYet);
        commit();
        // The stream moves on before the clock is asked again, so that what
        // a callback does from there stands.
        s.position += s.rate > 0 ? 1 : -1;
        s.currentTime = entry.end();
        // The clock the stream holds now: a callback may have given it another.
        question("clock " + number(s.clock));
        fire(Callback::kClock, Context{id});
        status = kStatusOk;
        *delivered = true;
        const auto length = static_cast<std::uint32_t>(entry.text.size());
        // The data length and the buffer size both equal the text's length.
        line(answer + statusText(kStatusOk) + " " + chunkText(entry.start, entry.duration, length, length, entry.text));
      },
      answer + statusText(kStatusFailure) + " none");
  busy_.pop_back();
  return status;
}

// Reads repeat while chunks come, up to kMostPlayReads. A kStatusNotYet moves the clock forward
// through findNext and tries again; any other status ends the play.
void HostModel::play(std::uint64_t id) {
  for (int reads = 0; reads < kMostPlayReads; ++reads) {
    bool delivered = false;
    const Status status = read(id, &delivered);
    if (delivered) continue;
    if (status != kStatusNotYet) return;
    // Nothing due: the host moves the stream's clock to half a second
    // before the next start, as a host that reads ahead does.
    const auto held = state_.streams.find(id);
    if (held == state_.streams.end() || held->second.clock < 0) return;
    const int clock = held->second.clock;
    const std::int32_t now = clocks_[clock];
    Status found = kStatusOk;
    std::uint32_t next = 0;
    // The search starts just past the window a read already looks at.
    findNext(id, static_cast<std::uint32_t>(now) + kChunkLeadMs + 1, true, &found, &next);
    if (found != kStatusOk) return;
    const std::int64_t moved = std::int64_t{next} - kChunkLeadMs;
    // The clock never moves back, and never past what int32 holds.
    if (moved <= now || moved > std::numeric_limits<std::int32_t>::max()) return;
    clocks_[clock] = static_cast<std::int32_t>(moved);
  }
}

// Returns false for rate 0. When rate is positive, entries must not be empty, because back() is
// read when no entry matches. With entries at 100–200 and 300–400 and time 250, going forward
// gives position 1 and found 300, and going back gives position 0 and found 100.
bool HostModel::seekTo(const std::vector<Entry>& entries, std::int32_t rate, std::uint32_t time, std::int32_t* position,
                       std::uint32_t* found) const {
  if (rate == 0) return false;
  const auto count = static_cast<std::int32_t>(entries.size());
  if (rate > 0) {
    // The first entry, in order, still showing at `time`; else past the end.
    std::int32_t at = 0;
    while (at < count && entries[static_cast<std::size_t>(at)].end() < time) ++at;
    *position = at;
    *found = at < count ? entries[static_cast<std::size_t>(at)].start : entries.back().end() + 1;
  } else {
    // Walking back, the first entry that starts before `time`; else the first.
    std::int32_t at = count - 1;
    while (at >= 0 && entries[static_cast<std::size_t>(at)].start >= time) --at;
    *position = at >= 0 ? at : 0;
    *found = at >= 0 ? entries[static_cast<std::size_t>(at)].start : 0;
  }
  return true;
}

// Empty entries echo the time back and leave the position as it was. Rate 0 with entries gives
// kStatusFailure. Without a result pointer, the unwritten marker is printed.
void HostModel::seek(std::uint64_t id, std::uint32_t time, bool withResult) {
  busy_.push_back(id);
  invoke(
      [&] {
        commit();
        Stream& s = stream(id);
        const std::vector<Entry>& entries = entriesOf(id);
        Status status = kStatusOk;
        std::uint32_t found = kUnwritten;
        if (entries.empty()) {
          found = time;
        } else {
          std::int32_t position = 0;
          std::uint32_t at = 0;
          if (seekTo(entries, s.rate, time, &position, &at)) {
            s.position = position;
            found = at;
          } else {
            status = kStatusFailure;
          }
        }
        if (!withResult) found = kUnwritten;
        line("seek " + number(id) + " " + number(time) + " -> " + statusText(status) + " found " + number(found));
      },
      std::nullopt);
  busy_.pop_back();
}

// With the entries 100–200 and 300–400, going forward from 250 finds 300, and from 450 finds 400.
// Going back from 250 finds 100, and from 50 finds 99. A missing result pointer, or rate 0 with
// entries, fails.
void HostModel::findNext(std::uint64_t id, std::uint32_t time, bool withResult, Status* status, std::uint32_t* found) {
  busy_.push_back(id);
  invoke(
      [&] {
        commit();
        const Stream& s = stream(id);
        const std::vector<Entry>& entries = entriesOf(id);
        *status = kStatusOk;
        *found = kUnwritten;
        if (!withResult || (!entries.empty() && s.rate == 0)) {
          *status = kStatusFailure;
        } else if (entries.empty()) {
          *found = time;
        } else if (s.rate > 0) {
          // The first start at or after `time`, else the last entry's end.
          const auto first =
              std::find_if(entries.begin(), entries.end(), [&](const Entry& entry) { return entry.start >= time; });
          *found = first != entries.end() ? first->start : entries.back().end();
        } else {
          // Walking back, the first entry that ends before `time`, else just
          // before the first start.
          const auto last =
              std::find_if(entries.rbegin(), entries.rend(), [&](const Entry& entry) { return entry.end() < time; });
          *found = last != entries.rend() ? last->start : entries.front().start - 1;
        }
        line("next " + number(id) + " " + number(time) + " -> " + statusText(*status) + " found " + number(*found));
      },
      std::nullopt);
  busy_.pop_back();
}

// The re-seek uses the old rate, so going from rate 0 leaves the position alone. The time sought
// is the current entry's start for a new rate of zero or more, and its end for a negative one; the
// position is clamped into range first.
void HostModel::setRate(std::uint64_t id, std::int32_t rate) {
  busy_.push_back(id);
  invoke(
      [&] {
        commit();
        Stream& s = stream(id);
        const std::vector<Entry>& entries = entriesOf(id);
        if (rate != s.rate && !entries.empty()) {
          // Re-seeks in the direction still in force, to where the new one
          // reads the entry at the read position from.
          const auto last = static_cast<std::int32_t>(entries.size()) - 1;
          const Entry& current = entries[static_cast<std::size_t>(std::clamp(s.position, 0, last))];
          std::int32_t position = 0;
          std::uint32_t found = 0;
          if (seekTo(entries, s.rate, rate >= 0 ? current.start : current.end(), &position, &found)) {
            s.position = position;
          }
        }
        s.rate = rate;
        line("rate " + number(id) + " " + std::to_string(rate) + " -> true");
      },
      std::nullopt);
  busy_.pop_back();
}

// Forward rates go back to the first entry. Zero and negative rates go to the last one, which is
// -1 when there are no entries.
void HostModel::reset(std::uint64_t id) {
  busy_.push_back(id);
  invoke(
      [&] {
        commit();
        Stream& s = stream(id);
        s.position = s.rate > 0 ? 0 : static_cast<std::int32_t>(entriesOf(id).size()) - 1;
        line("reset " + number(id) + " -> " + statusText(kStatusOk));
      },
      std::nullopt);
  busy_.pop_back();
}

// A clock below zero keeps the stream's clock and reports kStatusNotYet.
void HostModel::setClock(std::uint64_t id, int clock) {
  busy_.push_back(id);
  invoke(
      [&] {
        commit();
        if (clock >= 0) stream(id).clock = clock;
        line("set clock " + number(id) + " " + (clock >= 0 ? number(clock) : "null") + " -> " +
             statusText(clock >= 0 ? kStatusOk : kStatusNotYet));
      },
      std::nullopt);
  busy_.pop_back();
}

// id is expected to be in held. Deleting it also ends its orphan status.
void HostModel::remove(std::uint64_t id) {
  invoke(
      [&] {
        commit();
        state_.held.erase(std::find(state_.held.begin(), state_.held.end(), id));
        state_.orphans.erase(id);
        line("delete " + number(id));
      },
      std::nullopt);
}

// lastOpened survives close but not the final release, which replaces Plugin. When nothing is
// open, the URL is empty.
void HostModel::url() {
  invoke(
      [&] {
        commit();
        const std::optional<File>& last = state_.plugin.lastOpened;
        line("url -> " + inQuotes(last ? (*files_)[*last].url : std::string()));
      },
      "url -> " + inQuotes(""));
}

// The size line also needs a file opened since the last new plugin object.
void HostModel::sourceSize(bool withResult) {
  invoke(
      [&] {
        commit();
        const std::optional<File>& last = state_.plugin.lastOpened;
        if (!withResult || !last) {
          line("size -> " + statusText(kStatusFailure) + " " + number(kUnwrittenSize));
          return;
        }
        line("size -> " + statusText(kStatusOk) + " " + number((*files_)[*last].size));
      },
      "size -> " + statusText(kStatusFailure) + " " + number(kUnwrittenSize));
}

// The low two bits pick the query and the next bits the index. For example, choice 6 is a type
// query at index 1, giving "text/plain". Indices 2 and 3 give an empty type and priority 0.
void HostModel::mime(std::uint8_t choice) {
  const std::size_t index = (choice >> 2) % std::size(kMimeQuestions);
  const MimeQuestion& asked = kMimeQuestions[index];
  static constexpr const char* kTypes[] = {"text/x-sub", "text/plain"};
  switch (choice % 4) {
    case 0:
      invoke(
          [&] {
            commit();
            line("mime lookup " + inQuotes(asked.type) + " -> " + std::to_string(asked.priority));
          },
          std::nullopt);
      return;
    case 1:
      invoke(
          [&] {
            commit();
            line("mime count -> 2");
          },
          std::nullopt);
      return;
    case 2:
      invoke(
          [&] {
            commit();
            line("mime type " + number(index) + " -> " + inQuotes(index < 2 ? kTypes[index] : ""));
          },
          "mime type " + number(index) + " -> " + inQuotes(""));
      return;
    default:
      invoke(
          [&] {
            commit();
            line("mime priority " + number(index) + " -> " + std::to_string(index < 2 ? kMimeTypePriority : 0));
          },
          std::nullopt);
      return;
  }
}

// Three separate invokes, so a pending refusal can fail only the name query. The other two then
// run as usual.
void HostModel::containerQuestions() {
  const Plugin& plugin = state_.plugin;
  invoke(
      [&] {
        commit();
        line("presentation name -> ''");
      },
      std::string("presentation name -> null"));
  invoke(
      [&] {
        commit();
        line("container id -> " + number(plugin.containerId) + " pair 0 0 0 reserved 0 hooks " +
             statusText(kStatusFailure));
      },
      std::nullopt);
  invoke(
      [&] {
        commit();
        line("plugin references " + std::to_string(plugin.references) + " reserved 0 host ours query " +
             statusText(kStatusOk) + " ours other " + statusText(kStatusNoInterface) + " null");
      },
      std::nullopt);
}

// Only the low bit of choice picks whether the name is returned. The values depend on choice:
// choice 3 gives 9 and 15.
void HostModel::streamQuestions(std::uint64_t id, std::uint8_t choice) {
  busy_.push_back(id);
  const bool allThree = (choice & 1) != 0;
  const std::string info = "info " + number(id) + " -> ";
  invoke(
      [&] {
        commit();
        // The stream's name is copied; its language and region are empty, so they are not.
        const std::string& name = (*files_)[stream(id).file].name;
        line(info + (allThree ? "true name " + inQuotes(name) : "false name ''") + " language '' region ''");
      },
      info + "false name '' language '' region ''");
  invoke(
      [&] {
        commit();
        Stream& s = stream(id);
        s.valueA = choice * 3u;
        s.valueB = choice * 5u;
        line("stream " + number(id) + " number 0 container " + number(s.containerId) +
             " reserved 0 0 pair 0 0 format 'UTF8' 20 4 0 picture 640x480 type 320 tag 0 linked 0 flag 0 option 0" +
             " time " + number(s.currentTime) + " rate " + std::to_string(s.rate) + " values " + number(s.valueA) +
             " " + number(s.valueB));
      },
      std::nullopt);
  busy_.pop_back();
}

// The count goes up with no upper check.
void HostModel::addReference() {
  invoke(
      [&] {
        commit();
        line("add reference -> " + std::to_string(++state_.plugin.references));
      },
      std::nullopt);
}

// The container identifier changes only until the next final release, which sets it from the
// object's number.
void HostModel::attach(std::uint64_t containerId) {
  invoke(
      [&] {
        commit();
        state_.plugin.containerId = containerId;
        line("attach " + number(containerId));
      },
      std::nullopt);
}

// closeFirst runs close as a separate invoke. A pending refusal therefore falls on close, which
// has no failure text, and marks the step impossible. On the final release, held streams of this
// object become orphans, and the next object starts with the number after this one and with no
// presentation known to the host.
void HostModel::release(bool closeFirst) {
  if (closeFirst) close(false);
  invoke(
      [&] {
        commit();
        Plugin& plugin = state_.plugin;
        if (--plugin.references > 0) {
          line("release -> " + std::to_string(plugin.references));
          return;
        }
        // The object ends: the streams it never handed over go with it, and
        // those the host holds may only be deleted from now on.
        line("destroying");
        line("destroyed");
        line("release -> 0");
        for (const std::uint64_t id : plugin.unannounced) state_.streams.erase(id);
        for (const std::uint64_t id : state_.held) {
          if (stream(id).object == plugin.number) state_.orphans.insert(id);
        }
        const int next = plugin.number + 1;
        plugin = Plugin{};
        plugin.number = next;
        plugin.containerId = containerIdOf(next);
        state_.knownPresentation = kNoIdentifier;
        line("new plugin references 1 query 0");
      },
      std::nullopt);
}

}  // namespace Kelvo::fuzzing::host
