// A question to the host's setting service: a kind code, a group and a name.
// The plug-in builds one just before it calls the owner's getSetting and
// destroys it right after; the owner reads it during that call only.
#pragma once

#include <cstdint>

#include <subcontainer/framework/boundary_abi.h>
#include <subcontainer/framework/portable_string.h>

namespace Kelvo {

class Setting {
 public:
  Setting(const Setting&) = delete;
  Setting& operator=(const Setting&) = delete;
  // The table's destructor slot.
  virtual void* destruct(std::uint32_t flags) = 0;

  std::int32_t kind = 0;  // kSettingKindValue for every question the plug-in asks
  String<char> group;
  String<char> name;

 protected:
  Setting() = default;
  ~Setting() = default;
};

// The kind of every question the plug-in asks.
inline constexpr std::int32_t kSettingKindValue = 4;

}  // namespace Kelvo
