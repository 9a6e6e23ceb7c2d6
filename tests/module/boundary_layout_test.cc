// Where the records that cross the host boundary keep their fields. On 32-bit
// Windows a host built with the platform's own compiler reads them at the
// offsets in the list, which its conformance host asserts on its own
// declarations; the module's classes must put them there too.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>

#include <subcontainer/container/stream_interface.h>
#include <subcontainer/framework/media_buffer.h>
#include <subcontainer/framework/node_list.h>
#include <subcontainer/framework/portable_string.h>
#include <subcontainer/framework/properties.h>
#include <subcontainer/framework/setting.h>
#include <subcontainer/plugin/host_interfaces.h>

namespace Kelvo {
namespace {

// The module's classes under the names the records have in the list.
namespace record {
using Kelvo::AudioProperties;
using Kelvo::IBufferAllocator;
using Kelvo::ImageProperties;
using Kelvo::MediaBuffer;
using Kelvo::MediaChunk;
using Kelvo::RectFloat;
using Kelvo::RectInt;
using Kelvo::Setting;
using Kelvo::SettingValue;
using Kelvo::SourceDescriptor;
using Kelvo::StreamFormat;
using Kelvo::StreamInterface;
using String = Kelvo::String<char>;
using Node64 = Kelvo::Node<std::uint64_t>;
using List64 = Kelvo::List<std::uint64_t>;
}  // namespace record

struct Placement {
  const char* what;
  std::size_t found;
  std::size_t expected;
};

TEST(BoundaryLayout, RecordsSitAsTheHostsCompilerLaysThemOut) {
  if (sizeof(void*) != 4) GTEST_SKIP() << "the host's layout is that of a 32-bit target";
  const Placement placements[] = {
#define SUB_FIELD(record_, field, offset) {#record_ "::" #field, offsetof(record::record_, field), offset},
#define SUB_SIZE(record_, size) {"sizeof " #record_, sizeof(record::record_), size},
#include "boundary_layout.inc"
#undef SUB_FIELD
#undef SUB_SIZE
  };
  for (const Placement& placement : placements) EXPECT_EQ(placement.found, placement.expected) << placement.what;
}

}  // namespace
}  // namespace Kelvo
