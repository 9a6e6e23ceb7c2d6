// Every table the host calls by position and every host table the module
// calls, for the compiler to lay out: check_slot_counts.cmake reads the
// tables' sizes from its class dump.
#include <subcontainer/container/container_interface.h>
#include <subcontainer/container/stream_interface.h>
#include <subcontainer/framework/media_buffer.h>
#include <subcontainer/framework/properties.h>
#include <subcontainer/framework/setting.h>
#include <subcontainer/framework/standard_allocator.h>
#include <subcontainer/plugin/host_interfaces.h>
#include <subcontainer/plugin/plugin.h>

template class Kelvo::Rect<std::int32_t>;
template class Kelvo::StandardAllocator<char>;
