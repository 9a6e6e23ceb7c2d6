// StreamBase: the body every stream of the module shares, under the table the
// host calls (StreamInterface). It keeps the stream's own fields and answers
// the operations that read or write one of them; a stream class derives from
// it and supplies the rest. Any host thread may call the single-field
// operations without a lock, so the fields they change are atomic.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>

#include <subcontainer/container/stream_interface.h>
#include <subcontainer/framework/node_list.h>

namespace Kelvo {

class StreamBase : public StreamInterface {
 public:
  // A stream linked to this one, with the relation's flag bits.
  struct LinkedStream {
    std::uint32_t relationFlags;
    StreamInterface* stream;
  };

  StreamBase(std::uint64_t ownerContainerId, std::uint64_t id, std::uint32_t streamTag);

  // Writes `valuePair` through both pointers (either may be null).
  void getValuePair(std::uint32_t* first, std::uint32_t* second) override;
  std::uint32_t getStreamTag() override;
  // The linked streams whose relation flags hold every bit of `mask`, in key
  // order, under the stream's own lock.
  List<StreamInterface*>* getLinkedStreamsInto(List<StreamInterface*>* result, std::uint32_t mask) override;
  std::uint32_t getCurrentTime() override;
  bool getStateFlag() override;
  // Stores the rate; always true.
  bool setRate(std::int32_t newRate) override;
  std::int32_t getRate() override;
  bool setValueA(std::uint32_t value) override;
  std::uint32_t getValueA() override;
  void setValueB(std::uint32_t value) override;
  std::uint32_t getValueB() override;
  // Always false.
  bool queryContainerOption(std::uint32_t option) override;

  bool stateFlag = false;
  // Its sign is the reading direction; read and written by any thread.
  std::atomic<std::int32_t> rate{0};
  std::atomic<std::uint32_t> valueA{0};
  std::atomic<std::uint32_t> valueB{0};
  std::uint32_t valuePair[2] = {0, 0};
  std::recursive_mutex lock;  // guards linkedStreams only
  std::map<std::uint64_t, LinkedStream> linkedStreams;
  std::uint32_t tag;
  std::atomic<std::uint32_t> currentTime{0};  // end of the last delivered chunk, ms

 protected:
  // Destroyed as part of its stream class, through that class's destruct slot.
  ~StreamBase();
};

}  // namespace Kelvo
