// SettingQuestion: a Setting as the module asks it, built just before the
// owner's getSetting and destroyed right after.
#pragma once

#include <cstdint>

#include "base/boundary_operation.h"
#include <subcontainer/framework/portable_string.h>
#include <subcontainer/framework/setting.h>

namespace Kelvo {

class SettingQuestion final : public Setting {
 public:
  // Copies both names onto the process-wide char allocator; a null name
  // stays null. Throws std::bad_alloc.
  SettingQuestion(std::int32_t settingKind, const String<char>& settingGroup, const String<char>& settingName) {
    kind = settingKind;
    group.assign(settingGroup);
    name.assign(settingName);
  }
  SettingQuestion(const SettingQuestion&) = delete;
  SettingQuestion& operator=(const SettingQuestion&) = delete;
  ~SettingQuestion() {
    name.clear();
    group.clear();
  }

  void* destruct(std::uint32_t flags) override { return SUB_DESTRUCT_THIS(flags); }
};

}  // namespace Kelvo
