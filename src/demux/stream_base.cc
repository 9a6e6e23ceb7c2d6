/*
 * Implements the shared stream operations by reading or storing single fields: the rate, the two
 * plain values and the current time through atomics, and the linked-stream map under the stream's
 * own lock.
 */
#include "demux/stream_base.h"

#include "base/boundary_operation.h"

namespace Kelvo {

StreamBase::StreamBase(std::uint64_t ownerContainerId, std::uint64_t id, std::uint32_t streamTag) : tag(streamTag) {
  containerId = ownerContainerId;
  streamId = id;
}

StreamBase::~StreamBase() {
  const std::lock_guard<std::recursive_mutex> guard(lock);
  linkedStreams.clear();
}

void StreamBase::getValuePair(std::uint32_t* first, std::uint32_t* second) {
  if (first != nullptr) *first = valuePair[0];
  if (second != nullptr) *second = valuePair[1];
}

std::uint32_t StreamBase::getStreamTag() { return tag; }

// A link matches when every bit of mask is set in its flags: flags 0b110 pass mask 0b010 but not
// 0b011, and a mask of 0 passes every link.
List<StreamInterface*>* StreamBase::getLinkedStreamsInto(List<StreamInterface*>* result, std::uint32_t mask) {
  return buildResult(result, [&] {
    List<StreamInterface*> found;
    const std::lock_guard<std::recursive_mutex> guard(lock);
    for (const auto& [key, link] : linkedStreams) {
      if ((link.relationFlags & mask) == mask) found.append(link.stream);
    }
    return found;
  });
}

std::uint32_t StreamBase::getCurrentTime() { return currentTime.load(); }

bool StreamBase::getStateFlag() { return stateFlag; }

// Stores without taking any lock; OverlayStream overrides this to re-seek first.
bool StreamBase::setRate(std::int32_t newRate) {
  rate.store(newRate);
  return true;
}

std::int32_t StreamBase::getRate() { return rate.load(); }

bool StreamBase::setValueA(std::uint32_t value) {
  valueA.store(value);
  return true;
}

std::uint32_t StreamBase::getValueA() { return valueA.load(); }

void StreamBase::setValueB(std::uint32_t value) { valueB.store(value); }

std::uint32_t StreamBase::getValueB() { return valueB.load(); }

bool StreamBase::queryContainerOption(std::uint32_t /*option*/) { return false; }

}  // namespace Kelvo
