// The tests' hold on a subtitle container's state: its bookkeeping as it
// stands (SubtitleContainer::state()), and the entry of a stream over entries
// built by hand, as open makes it.
#pragma once

#include <memory>
#include <mutex>

#include "demux/entry_store.h"
#include "demux/subtitle_container.h"
#include <subcontainer/framework/portable_string.h>
#include <subcontainer/plugin/status.h>

namespace Kelvo::testing {

class ContainerState : SubtitleContainer {
 public:
  // Enters a stream over `entries` under the container's lock, as open does.
  // (The parser class's share of a container, reached as a subclass reaches it.)
  static Status addStream(SubtitleContainer& container, const std::shared_ptr<EntryStore>& entries,
                          const String<unsigned char>& name, const String<char>& language, const String<char>& region) {
    const std::lock_guard<std::recursive_mutex> guard(container.*&ContainerState::mutex);
    return (container.*&ContainerState::createOverlayStream)(entries, name, language, region);
  }

 private:
  ~ContainerState() = default;
};

}  // namespace Kelvo::testing
