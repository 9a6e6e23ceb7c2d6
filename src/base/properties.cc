// The operations of the property records the module hands the host.
#include "base/boundary_operation.h"
#include <subcontainer/framework/properties.h>

namespace Kelvo {
namespace {

// Far edge minus near edge plus one, wrapping instead of overflowing.
std::int32_t span(std::int32_t from, std::int32_t to) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(to) - static_cast<std::uint32_t>(from) + 1u);
}

}  // namespace

void* RectInt::destruct(std::uint32_t flags) { return SUB_DESTRUCT_THIS(flags); }

std::int32_t RectInt::width() const { return span(left, right); }

std::int32_t RectInt::height() const { return span(top, bottom); }

void* RectFloat::destruct(std::uint32_t flags) { return SUB_DESTRUCT_THIS(flags); }

double RectFloat::width() const { return right - left; }

double RectFloat::height() const { return bottom - top; }

void* ImageProperties::destruct(std::uint32_t flags) { return SUB_DESTRUCT_THIS(flags); }

void* AudioProperties::destruct(std::uint32_t flags) { return SUB_DESTRUCT_THIS(flags); }

}  // namespace Kelvo
