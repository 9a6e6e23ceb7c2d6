// Matching converter names as ICU matches its aliases, for the code pages
// the plug-in decodes without ICU's converters: letter case, "-", "_" and
// spaces do not count ("UTF-16LE", "utf16le" and "UTF16-LE" are one name).
// ICU ignores more than that; names that match here are ones ICU takes for
// the same converter.
#pragma once

#include <cstddef>
#include <string_view>

namespace Kelvo {

namespace converter_name_detail {

constexpr bool isIgnored(char c) { return c == '-' || c == '_' || c == ' '; }
constexpr char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace converter_name_detail

// Whether `a` and `b` are one name up to letter case, "-", "_" and spaces.
constexpr bool converterNamesMatch(std::string_view a, std::string_view b) {
  using converter_name_detail::isIgnored;
  using converter_name_detail::lower;
  std::size_t i = 0;
  std::size_t j = 0;
  for (;;) {
    while (i < a.size() && isIgnored(a[i])) ++i;
    while (j < b.size() && isIgnored(b[j])) ++j;
    if (i == a.size() || j == b.size()) return i == a.size() && j == b.size();
    if (lower(a[i]) != lower(b[j])) return false;
    ++i;
    ++j;
  }
}

}  // namespace Kelvo
