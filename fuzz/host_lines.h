// The lines in which the host fuzzer writes down what a host sees, one per
// callback its objects hear and per answer a call gives, so that what the
// plug-in did and what the model predicts compare as two lists of lines.
// Callbacks that ask the host something (a setting, an identifier, the
// language, the format, the media time) are questions: a call that fails
// for want of memory may have asked some of them first.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include <subcontainer/plugin/status.h>

namespace Kelvo::fuzzing::host {

using Transcript = std::vector<std::string>;

inline std::string statusText(Status status) {
  char text[16];
  std::snprintf(text, sizeof text, status == kStatusOk ? "%u" : "0x%08X", static_cast<unsigned>(status));
  return text;
}

inline std::string number(std::uint64_t value) { return std::to_string(value); }

// Bytes as C escapes where they are not printable ASCII, quoted.
inline std::string inQuotes(std::string_view bytes) {
  std::string out = "'";
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F && c != '\\' && c != '\'') {
      out += c;
    } else {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02X", byte);
      out += escape;
    }
  }
  return out + "'";
}

// A chunk as it was handed out.
inline std::string chunkText(std::uint32_t timestamp, std::uint32_t duration, std::uint32_t dataLength,
                             std::uint32_t bufferSize, std::string_view text) {
  return "at " + number(timestamp) + "+" + number(duration) + " len " + number(dataLength) + "/" + number(bufferSize) +
         " " + inQuotes(text);
}

inline bool isQuestion(std::string_view line) {
  for (const std::string_view prefix : {"setting ", "id ", "language", "format ", "clock "}) {
    if (line.substr(0, prefix.size()) == prefix) return true;
  }
  return false;
}

// The names of the file choices, as lines show them.
inline const char* fileName(int file) {
  static constexpr const char* kNames[] = {"input", "fixed", "refused-name", "missing"};
  return kNames[file];
}

}  // namespace Kelvo::fuzzing::host
