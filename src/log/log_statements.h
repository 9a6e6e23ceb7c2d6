// Every log statement of the plug-in, in one place: the category, the
// qualified name of the function that logs, the line number it reports and the
// printf-style format, exactly as the logging library receives them. Code
// issues a statement by name with its values; no category, function name,
// line or format is written anywhere else. Any thread may issue a statement.
// The function names and line numbers are fixed values that log readers
// match, not where the code issuing them stands now: keep them as they are
// when the code moves.
#pragma once

#include <cstdint>
#include <exception>

#include "log/logger.h"

namespace Kelvo {

struct LogStatement {
  const char* category;
  const char* function;
  std::int32_t line;
  const char* format;

  // Hands the statement with `values` to the process-wide logger. The values
  // pass through as the format's argument list, promoted as for any
  // variadic call. Never fails the caller: a logger that cannot be made for
  // want of memory loses the message.
  template <typename... Values>
  void log(Values... values) const noexcept {
    try {
      Logger::instance()->log(category, function, line, format, values...);
    } catch (const std::exception&) {
    }
  }

  // The same through `logger` without asking the library again, for values
  // that take work to make. Requires: logger.enabled() has just answered true.
  template <typename... Values>
  void write(Logger& logger, Values... values) const {
    logger.write(category, function, line, format, values...);
  }
};

namespace logs {

// The overlay stream.

// A seek landed on an entry: its start (ms, as a signed 32-bit value).
inline constexpr LogStatement kSeekedToEntry{
    "Container", "Kelvo::SubtitleParserTemplate<class Kelvo::SUBContainer>::OverlayStream::seekStream", 602,
    "Subtitle Stream: seeked to %d"};
// A seek landed off the entries: "end" when reading forward, else "beginning".
inline constexpr LogStatement kSeekedToEdge{
    "Container", "Kelvo::SubtitleParserTemplate<class Kelvo::SUBContainer>::OverlayStream::seekStream", 604,
    "Subtitle Stream: seeked to %s"};
// A chunk handed to the host: the stream number, the chunk's timestamp and
// duration (ms) and the media time (ms) it went out at, all 32-bit.
inline constexpr LogStatement kChunkDelivered{
    "Subtitle", "Kelvo::SubtitleParserTemplate<class Kelvo::SUBContainer>::OverlayStream::readStream", 664,
    "PARSED(Sub=%i): timestamp=%d duration=%d mediatime=%d"};

// Reading a subtitle file. The trailing line breaks are part of the formats.

// The path (UTF-8 text) that could not be opened.
inline constexpr LogStatement kOpenFailed{"Utilities", "Kelvo::ParserUtilities::readTextFile", 284,
                                          "Failed to open file %s\n"};
// The bytes (long) a block for the file's contents would have needed.
inline constexpr LogStatement kAllocationFailed{"Utilities", "Kelvo::ParserUtilities::readTextFile", 298,
                                                "Couldn't allocate %ld bytes\n"};
// The bytes (long) asked of the file and those it gave.
inline constexpr LogStatement kShortRead{"Utilities", "Kelvo::ParserUtilities::readTextFile", 309,
                                         "Tried to read %ld bytes, got %ld\n"};
// The charset detector's best guess for bytes that declare no encoding: its
// name (text) and its confidence (int, 0 to 100).
inline constexpr LogStatement kEncodingDetected{"Utilities", "Kelvo::ParserUtilities::readTextFile", 327,
                                                "Detected encoding %s (confidence %d)\n"};

// Opening a SUB file. Both name the host's open operation, as readers of the
// log know it, although the parser (sub_parser.cc) issues kSkippedTimeLine
// from inside that operation.

// A line written as a time line that does not read as one: its number in
// the file (unsigned, from 1) and its text; it and its text lines are skipped.
inline constexpr LogStatement kSkippedTimeLine{"Container", "Kelvo::SUBContainer::open", 372,
                                               "skipped malformed time line %u: '%s'"};
// One parsed entry: its start and duration (ms, signed 32-bit) and its whole
// marked-up text.
inline constexpr LogStatement kEntryParsed{"Container", "Kelvo::SUBContainer::open", 395,
                                           "got subtitle start: %d duration: %d '%s'"};

}  // namespace logs
}  // namespace Kelvo
