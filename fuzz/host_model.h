// The host fuzzer's model of the plug-in: what each call of a host's script
// must answer, written from the host's contract (the installed headers) and
// the entries of each file as a plain reading of it finds them. It keeps the
// state a host can observe (the container's streams, which the owner holds,
// each stream's read position, rate and clock, the URL, the presentation)
// and plays every step as the contract says, callbacks and the calls armed
// inside them included, writing the lines the host must see: each callback
// the host's objects hear and each answer, in order (host_lines.h).
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "host_lines.h"
#include "host_script.h"

namespace Kelvo::fuzzing::host {

// What a plain host learns of one file through a plug-in object of its own,
// with the same settings: the callbacks a probe and an open make, their
// answers, and the entries an open makes, in the order a stream holds them.
struct FileFacts {
  std::string url;   // as the host names the file
  std::string name;  // a stream's name: the URL after its last "/"
  std::uint64_t size = 0;
  std::vector<std::string> probeQuestions;  // lines, in order
  bool probeAnswer = false;
  std::size_t probeFormats = 0;  // records appended to the host's list
  // The callbacks an open makes, in order; "id" where it asks for an identifier.
  std::vector<std::string> openQuestions;
  bool opens = false;
  std::vector<Entry> entries;
};

class HostModel {
 public:
  // `files` is indexed by File and outlives the model. The host has attached
  // the first plug-in object's container with containerIdOf(1).
  explicit HostModel(const std::vector<FileFacts>* files);

  // Plays `step` and returns its lines. With `failAfter`, the step's first
  // call into the plug-in meets a refused allocation: it answers its failure
  // after that many of its callbacks and leaves the plug-in as it was. A
  // failure the contract does not allow there (a call that cannot fail, or
  // fewer callbacks before the point where it commits) makes the model
  // unusable: `impossible()` is then true.
  Transcript run(const Step& step, std::optional<int> failAfter);
  bool impossible() const { return impossible_; }
  // What every host does at the end, with no callback armed: closes the
  // streams, deletes those it holds, disposes of its chunks and drops its
  // references.
  Transcript end();
  // Whether the next step runs with an allocation refused (kRefuse armed it).
  std::optional<std::uint64_t> refusal() const { return refusal_; }

 private:
  struct Stream {
    File file = kInputFile;
    int object = 1;  // the plug-in object whose container opened it
    std::uint64_t containerId = 0;
    bool hasEntries = true;  // false once its container closed it
    std::int32_t position = 0;
    std::int32_t rate = 1000;
    int clock = -1;  // which of the host's clocks, -1 for none
    std::uint32_t currentTime = 0;
    std::uint32_t valueA = 0;
    std::uint32_t valueB = 0;
  };
  // The plug-in object in use and its container.
  struct Plugin {
    int number = 1;
    std::int32_t references = 1;
    std::uint64_t containerId = 0;
    std::uint64_t presentation = kNoIdentifier;
    std::optional<File> lastOpened;       // what getUrl and getSourceSize answer from
    std::set<std::uint64_t> open;         // the container's streams
    std::set<std::uint64_t> unannounced;  // of those, the ones it holds itself
  };
  // What a call that fails for want of memory must leave as it was.
  struct State {
    std::map<std::uint64_t, Stream> streams;
    Plugin plugin;
    std::vector<std::uint64_t> held;                  // streams handed over and not deleted, in the order handed
    std::set<std::uint64_t> orphans;                  // held streams of a plug-in object that has ended
    std::uint64_t knownPresentation = kNoIdentifier;  // the host's: getPresentations' last answer
  };
  // The owner's identifiers: what a failed call still consumed.
  struct Identifiers {
    std::uint64_t next = 1;
    bool noneNext = false;
  };
  // Thrown inside a call that meets its refusal.
  struct Refused {};

  struct Context {
    std::optional<std::uint64_t> thisStream;  // the stream a callback is about
  };

  void call(const Call& call, const Context& context);
  void fire(Callback callback, const Context& context);
  // Runs `body`, one call into the plug-in. The step's first call may be the
  // one to fail: then it runs until its callbacks are used up and answers
  // `failure` instead (none: it may not fail).
  template <typename Body>
  void invoke(Body&& body, const std::optional<std::string>& failure);
  void question(const std::string& line);
  void commit();
  void line(const std::string& text) { out_.push_back(text); }

  void open(File file);
  void probe(File file, bool withList);
  void presentations();
  void activate(bool wrongId);
  void close(bool skip);
  Status read(std::uint64_t id, bool* delivered);
  void play(std::uint64_t id);
  void seek(std::uint64_t id, std::uint32_t time, bool withResult);
  void findNext(std::uint64_t id, std::uint32_t time, bool withResult, Status* status, std::uint32_t* found);
  void setRate(std::uint64_t id, std::int32_t rate);
  void reset(std::uint64_t id);
  void setClock(std::uint64_t id, int clock);
  void remove(std::uint64_t id);
  void addReference();
  void attach(std::uint64_t containerId);
  void url();
  void sourceSize(bool withResult);
  void mime(std::uint8_t choice);
  void containerQuestions();
  void streamQuestions(std::uint64_t id, std::uint8_t choice);
  void release(bool closeFirst);

  // The stream a call names: the one the callback is about, or one of those
  // the host holds of the plug-in object in use.
  std::optional<std::uint64_t> target(const Call& call, const Context& context) const;
  // A stream the host may delete: any it holds that no call is using.
  std::optional<std::uint64_t> deletable(const Call& call, const Context& context) const;
  const std::vector<Entry>& entriesOf(std::uint64_t id) const;
  // Where a seek in the direction of `rate` lands and what it answers; false
  // while the rate is 0.
  bool seekTo(const std::vector<Entry>& entries, std::int32_t rate, std::uint32_t time, std::int32_t* position,
              std::uint32_t* found) const;
  std::uint64_t nextIdentifier();
  // The owner's newIdentifier as a question the call asks: its line, its answer.
  std::uint64_t askIdentifier();
  Stream& stream(std::uint64_t id) { return state_.streams.at(id); }

  const std::vector<FileFacts>* files_;
  State state_;
  Identifiers identifiers_;
  // The host's side that calls do not change.
  std::vector<std::uint64_t> busy_;  // streams inside a call, innermost last
  std::array<std::int32_t, 2> clocks_{0, 0};
  std::array<std::optional<Armed>, static_cast<std::size_t>(Callback::kCount)> armed_;
  std::optional<std::uint64_t> refusal_;
  bool reactions_ = true;  // armed calls fire: not in a step with a refused allocation
  // The step being played.
  Transcript out_;
  bool failPending_ = false;  // the next call is the step's first, and fails
  int failAfter_ = 0;
  bool failing_ = false;
  int questionsLeft_ = 0;
  bool impossible_ = false;
};

}  // namespace Kelvo::fuzzing::host
