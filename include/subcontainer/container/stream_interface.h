// StreamInterface: an elementary stream of a container as the host sees it.
// The host calls these operations by position: keep their order.
//
// Lifetime: the container hands a stream to its owner once, through
// streamAdded; from then on the host owns it and ends it with
// destruct(kDestructFreesMemory) (deleteObject) whenever it likes, also while
// the container is open. After the container closes its streams a stream
// reads as empty. After the plug-in object has ended, a stream the host still
// holds may be deleted but no longer called otherwise. A List a stream hands
// out carries the module's allocator: free it before the module is unloaded.
//
// Threads: any host thread may call a stream, also while another thread
// uses the same stream or container. setClock, resetPosition, findNextTime,
// seekStream and readStream hold the container's recursive lock for their
// whole run, so they never overlap an open, an activation or a close of the
// container's streams. setRate takes that lock only for the re-seek a change
// of rate makes on a stream with entries; unchanged, or on a closed stream,
// it takes none. getLinkedStreams holds only the stream's own lock. The other
// operations read or write one field without a lock and never wait. No
// stream operation calls the owner.
//
// The clock: readStream asks the stream's MediaClock for the time while it
// holds the container's lock, twice for each chunk it hands out: before it
// chooses the entry, and again once the stream has moved past it. The clock
// may call back into the stream and the container on that thread, and the
// read answers as the state the call back left: asked first, a read from
// there is handed the entry due; asked again, it is handed the next one, and
// a seek from there is where the next read starts. It must
// not wait for a host thread that may itself be waiting for the container's
// lock (in open, activatePresentation, closeStreams, a locked stream
// operation, or setRate with a change on a stream with entries): the two
// would wait for each other for ever.
//
// Adding an operation: framework/boundary_abi.h says what changes with it.
#pragma once

#include <cstdint>

#include <subcontainer/framework/boundary_abi.h>
#include <subcontainer/framework/node_list.h>
#include <subcontainer/framework/portable_string.h>
#include <subcontainer/framework/properties.h>
#include <subcontainer/plugin/host_interfaces.h>
#include <subcontainer/plugin/status.h>

namespace Kelvo {

class MediaChunk;

class StreamInterface {
 public:
  StreamInterface(const StreamInterface&) = delete;
  StreamInterface& operator=(const StreamInterface&) = delete;

  // The table's destructor slot.
  virtual void* destruct(std::uint32_t flags) = 0;

  // Meaning unknown: what hosts expect. The overlay stream answers 0.
  virtual std::uint32_t reservedA() = 0;
  // Writes the stream's value pair through both pointers (either may be
  // null); meaning unknown, both are 0 here.
  virtual void getValuePair(std::uint32_t* first, std::uint32_t* second) = 0;
  // Copies the stream's non-empty name, language and region into the strings
  // given (any may be null), each on that string's own allocator; true when
  // at least one was copied. `unused` is ignored.
  virtual bool getStreamInfo(String<unsigned char>* name, String<char>* language, String<char>* region,
                             std::uint32_t unused) = 0;
  // The stream's own record; valid as long as the stream.
  virtual StreamFormat* getStreamFormat() = 0;
  // The stream's own record; valid as long as the stream.
  virtual ImageProperties* getProperties() = 0;
  // The kind of stream (the overlay stream's is kOverlayStreamType, wire_values.h).
  virtual std::uint32_t getStreamType() = 0;
  // The tag given at construction; meaning unknown: what hosts expect.
  virtual std::uint32_t getStreamTag() = 0;
  // Builds at `result` the linked streams whose relation flags hold every bit
  // of `mask`, in key order, and returns `result`. The caller owns the list.
  // The overlay stream links none.
  virtual List<StreamInterface*>* getLinkedStreamsInto(List<StreamInterface*>* result, std::uint32_t mask) = 0;
  // Gives the stream the clock that readStream asks for the media time;
  // kStatusNotYet, keeping the clock it had, for null.
  // Requires: `clock` outlives its use by this stream, or is replaced first.
  virtual Status setClock(MediaClock* clock) = 0;
  // Back to the first entry in the reading direction.
  virtual Status resetPosition() = 0;
  // Writes through `result` the next entry boundary from `time` (ms) in the
  // reading direction, without moving: forward the first start at or after
  // it, backward the start of the last entry ending before it. An empty
  // stream echoes `time`. kStatusFailure for a null `result` or while the
  // rate is 0. `unused` is ignored.
  virtual Status findNextTime(std::uint32_t unused, std::uint32_t time, std::uint32_t* result) = 0;
  // Moves to the entry shown at `time` (ms) in the reading direction and
  // writes its start through `result` (may be null). An empty stream echoes
  // `time`; kStatusFailure while the rate is 0. `flags` are ignored.
  virtual Status seekStream(std::uint32_t time, std::uint32_t* result, std::uint32_t flags) = 0;
  // Meaning unknown: what hosts expect. The overlay stream answers 0.
  virtual std::uint32_t reservedB() = 0;
  // Sets *chunk to a fresh copy of the next entry once the clock is within
  // kChunkLeadMs of its start, and moves on. kStatusNotYet with no chunk while
  // it is not due, without a clock or a clock time; kStatusOk with no chunk at
  // the end in the reading direction or while the rate is 0; kStatusFailure
  // for a null `chunk`.
  // Requires: the caller ends every chunk it gets with dispose(), before the
  // last releaseReference of the plug-in object (chunks go back to the
  // container's allocator, which ends with it).
  virtual Status readStream(MediaChunk** chunk) = 0;
  // The end of the last delivered chunk, in milliseconds; 0 before the first.
  virtual std::uint32_t getCurrentTime() = 0;
  // Meaning unknown: what hosts expect. Always false here.
  virtual bool getStateFlag() = 0;
  // Sets the rate, whose sign is the reading direction (positive forward,
  // negative backward, 0 stopped); always true. A change first re-seeks in
  // the direction still in force: to the end of the entry at the read
  // position when turning backward, to its start when turning forward. So a
  // turn moves the read position: a forward reader handed the entries at 0
  // and 100 ms and turned backward is handed 200 (never handed before), 100
  // and 0; a backward reader handed 400 and 300 and turned forward is handed
  // 100, 200 and 300.
  virtual bool setRate(std::int32_t newRate) = 0;
  virtual std::int32_t getRate() = 0;
  // Store and read back two values of the host's; meaning unknown: what
  // hosts expect. Both start at 0; any thread may set and read them.
  virtual bool setValueA(std::uint32_t value) = 0;
  virtual std::uint32_t getValueA() = 0;
  virtual void setValueB(std::uint32_t value) = 0;
  virtual std::uint32_t getValueB() = 0;
  // Asks the container about `option`; meaning unknown: what hosts expect.
  // The subtitle container answers false to every option.
  virtual bool queryContainerOption(std::uint32_t option) = 0;

  // getLinkedStreamsInto's result as a value.
  List<StreamInterface*> getLinkedStreams(std::uint32_t mask) {
    return receiveResult<List<StreamInterface*>>([&](auto* result) { return getLinkedStreamsInto(result, mask); });
  }

  // The host's compiler starts the fields of an 8-byte aligned object 8
  // bytes in, after a padded table pointer.
  alignas(8) std::int32_t streamNumber = 0;  // always 0 here
  std::uint64_t containerId = 0;             // the identifier of the container, given to its attach
  std::uint64_t streamId = 0;                // the identifier the owner gave this stream

 protected:
  StreamInterface() = default;
  ~StreamInterface() = default;
};

}  // namespace Kelvo
