// StreamInterface: an elementary stream of a container as the host sees it.
// The host calls these operations by position: keep their order. A stream
// class derives from it and supplies the pure operations; the default bodies
// of the others are the plug-in's (stream_interface.cc).
//
// Lifetime: the container hands a stream to its owner once, through
// streamAdded; from then on the host owns it and ends it with
// destruct(kDestructFreesMemory) (deleteObject) whenever it likes. After the
// container closes its streams a stream reads as empty. After the plug-in
// object has ended, a stream the host still holds may be deleted but no
// longer called otherwise.
//
// Threads: any host thread may call a stream, also while another thread
// uses the same stream or container. setClock, resetPosition, findNextTime,
// seekStream and readStream hold the container's recursive lock for their
// whole run, so they never overlap an open, an activation or a close of the
// container's streams; setRate holds no lock but the one the seek it issues
// takes; getLinkedStreams holds only the stream's own lock; the other
// operations read or write one field without a lock. No stream operation
// calls the owner.
//
// Adding an operation: framework/boundary_abi.h says what changes with it.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>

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
  // A stream linked to this one, with the relation's flag bits.
  struct LinkedStream {
    std::uint32_t relationFlags;
    StreamInterface* stream;
  };

  StreamInterface(std::uint64_t ownerContainerId, std::uint64_t id, std::uint32_t streamTag)
      : containerId(ownerContainerId), streamId(id), tag(streamTag) {}
  StreamInterface(const StreamInterface&) = delete;
  StreamInterface& operator=(const StreamInterface&) = delete;

  // The table's destructor slot.
  virtual void* destruct(std::uint32_t flags) = 0;

  // Meaning unknown: what hosts expect. The overlay stream answers 0.
  virtual std::uint32_t reservedA() = 0;
  // Writes `valuePair` through both pointers (either may be null); meaning
  // unknown, both are 0 here.
  virtual void getValuePair(std::uint32_t* first, std::uint32_t* second);
  // Copies the stream's non-empty name, language and region into the strings
  // given (any may be null); true when at least one was copied. `unused` is
  // ignored.
  virtual bool getStreamInfo(String<unsigned char>* name, String<char>* language, String<char>* region,
                             std::uint32_t unused) = 0;
  // The stream's own record; valid as long as the stream.
  virtual StreamFormat* getStreamFormat() = 0;
  // The stream's own record; valid as long as the stream.
  virtual ImageProperties* getProperties() = 0;
  // The kind of stream (the overlay stream's is kOverlayStreamType, wire_values.h).
  virtual std::uint32_t getStreamType() = 0;
  // The tag given at construction; meaning unknown: what hosts expect.
  virtual std::uint32_t getStreamTag();
  // Builds at `result` the linked streams whose relation flags hold every bit
  // of `mask`, in key order, and returns `result`. The caller owns the list.
  virtual List<StreamInterface*>* getLinkedStreamsInto(List<StreamInterface*>* result, std::uint32_t mask);
  // Gives the stream the clock that readStream asks for the media time.
  // Requires: `clock` outlives its use by this stream, or is replaced first.
  virtual Status setClock(MediaClock* clock) = 0;
  virtual Status resetPosition() = 0;
  // Writes through `result` the next entry boundary from `time` (ms) in the
  // reading direction. `unused` is ignored.
  virtual Status findNextTime(std::uint32_t unused, std::uint32_t time, std::uint32_t* result) = 0;
  virtual Status seekStream(std::uint32_t time, std::uint32_t* result, std::uint32_t flags) = 0;
  // Meaning unknown: what hosts expect. The overlay stream answers 0.
  virtual std::uint32_t reservedB() = 0;
  // Hands out the next due chunk, or none.
  // Requires: the caller ends every chunk it gets with dispose(), before the
  // last releaseReference of the plug-in object (chunks go back to the
  // container's allocator, which ends with it).
  virtual Status readStream(MediaChunk** chunk) = 0;
  // The end of the last delivered chunk, in milliseconds.
  virtual std::uint32_t getCurrentTime();
  // Meaning unknown: what hosts expect. Always false here.
  virtual bool getStateFlag();
  // Stores the rate, whose sign is the reading direction; always true.
  virtual bool setRate(std::int32_t newRate);
  virtual std::int32_t getRate();
  // Store and read back `valueA` and `valueB`; meaning unknown: what hosts expect.
  virtual bool setValueA(std::uint32_t value);
  virtual std::uint32_t getValueA();
  virtual void setValueB(std::uint32_t value);
  virtual std::uint32_t getValueB();
  // Asks the container about `option`; meaning unknown: what hosts expect.
  // The subtitle container answers false to every option.
  virtual bool queryContainerOption(std::uint32_t option);

  // getLinkedStreamsInto's result as a value.
  List<StreamInterface*> getLinkedStreams(std::uint32_t mask) {
    return receiveResult<List<StreamInterface*>>([&](auto* result) { return getLinkedStreamsInto(result, mask); });
  }

  // The host's compiler starts the fields of an 8-byte aligned object 8
  // bytes in, after a padded table pointer.
  alignas(8) std::int32_t streamNumber = 0;
  std::uint64_t containerId;
  std::uint64_t streamId;
  bool stateFlag = false;
  // Read and written by any host thread without a lock: its sign is the reading direction.
  std::atomic<std::int32_t> rate{0};
  std::atomic<std::uint32_t> valueA{0};  // host-owned storage, set and read by any thread
  std::atomic<std::uint32_t> valueB{0};  // the same; starts at 0 here
  std::uint32_t valuePair[2] = {0, 0};
  std::recursive_mutex lock;  // guards linkedStreams only
  std::map<std::uint64_t, LinkedStream> linkedStreams;
  std::uint32_t tag;
  std::atomic<std::uint32_t> currentTime{0};  // end of the last delivered chunk, ms; read without a lock

 protected:
  ~StreamInterface();
};

}  // namespace Kelvo
