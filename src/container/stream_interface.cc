// The default bodies of the stream operations that every stream shares.
#include "container/stream_interface.h"

#include "plugin/boundary.h"

namespace Kelvo {

void StreamInterface::getValuePair(std::uint32_t* first, std::uint32_t* second) {
  if (first != nullptr) *first = valuePair[0];
  if (second != nullptr) *second = valuePair[1];
}

std::uint32_t StreamInterface::getStreamTag() { return tag; }

List<StreamInterface*>* StreamInterface::getLinkedStreamsInto(List<StreamInterface*>* result, std::uint32_t mask) {
  // The lock covers only the scan of linkedStreams; the copy and the build of the result happen
  // after it is released.
  return buildResult(result, [&] {
    List<StreamInterface*> found;
    {
      const std::lock_guard<std::recursive_mutex> guard(lock);
      for (const auto& [key, link] : linkedStreams) {
        // A link is kept only when its relation flags hold every bit of mask: mask 0b101 takes
        // flags 0b111 but not 0b100, and a mask of 0 takes every link.
        if ((link.relationFlags & mask) == mask) found.append(link.stream);
      }
    }
    // The returned list is rebuilt on List's process-wide node allocator rather than on found's.
    List<StreamInterface*> copy(found, List<StreamInterface*>::NodeAllocator::instance());
    found.clear();
    return copy;
  });
}

// An atomic load with no lock, so a caller needs no stream lock to read it.
std::uint32_t StreamInterface::getCurrentTime() { return currentTime.load(); }

bool StreamInterface::getStateFlag() { return stateFlag; }

bool StreamInterface::setRate(std::int32_t newRate) {
  // Any value is stored and accepted, 0 and negative rates included.
  rate.store(newRate);
  return true;
}

std::int32_t StreamInterface::getRate() { return rate.load(); }

bool StreamInterface::setValueA(std::uint32_t value) {
  valueA = value;
  return true;
}

std::uint32_t StreamInterface::getValueA() { return valueA.load(); }

void StreamInterface::setValueB(std::uint32_t value) { valueB = value; }

std::uint32_t StreamInterface::getValueB() { return valueB.load(); }

bool StreamInterface::queryContainerOption(std::uint32_t /*option*/) { return false; }

StreamInterface::~StreamInterface() {
  // Taking the lock makes a getLinkedStreamsInto scan that is still running finish before the
  // links are cleared.
  const std::lock_guard<std::recursive_mutex> guard(lock);
  linkedStreams.clear();
}

}  // namespace Kelvo
