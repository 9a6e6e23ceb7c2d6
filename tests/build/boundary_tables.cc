// Every table the host calls by position and every host table the module
// calls, for the compiler to lay out: check_slot_counts.cmake reads the
// tables' sizes from its class dump.
#include "container/container_interface.h"
#include "container/stream_interface.h"
#include "framework/media_buffer.h"
#include "framework/properties.h"
#include "framework/setting.h"
#include "framework/standard_allocator.h"
#include "plugin/host_interfaces.h"
#include "plugin/plugin.h"

template class Kelvo::Rect<std::int32_t>;
template class Kelvo::StandardAllocator<char>;
