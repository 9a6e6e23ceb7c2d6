// A copy of one chunk as a stream delivered it: what stream reading hands on
// and what the dump and play outputs print. A plain value, owned by whoever
// holds it.
#pragma once

#include <cstdint>
#include <string>

namespace Kelvo::subhost {

struct ChunkRecord {
  std::uint32_t timestamp = 0;  // ms
  std::uint32_t duration = 0;   // ms
  std::string text;             // the chunk's bytes
};

}  // namespace Kelvo::subhost
