#include "sub/sub_time_line.h"

#include <bit>

#include "text/byte_scan.h"

namespace Kelvo {

namespace {

// The fraction's first three digits as milliseconds, missing ones as zeros.
std::uint32_t fractionMilliseconds(bool negative, std::string_view digits) {
  std::uint32_t milliseconds = 0;
  for (std::size_t i = 0; i < 3; ++i) {
    milliseconds = milliseconds * 10u + (i < digits.size() ? static_cast<std::uint32_t>(digits[i] - '0') : 0u);
  }
  return negative ? 0u - milliseconds : milliseconds;
}

// Reads the fraction after the seconds when there is one; 0 when not.
std::uint32_t readFraction(ScanCursor& line, bool firstTime) {
  bool negative = false;
  std::string_view digits;
  ScanCursor at = line;
  if (at.skip('.') && at.readSignedDigits(&negative, &digits)) {
    line = at;
    return fractionMilliseconds(negative, digits);
  }
  at = line;
  if (at.skip(',') && at.readDigits(&digits) && !(firstTime && at.peek() == ':')) {
    line = at;
    return fractionMilliseconds(false, digits);
  }
  return 0;
}

bool readTime(ScanCursor& line, bool firstTime, std::uint32_t* milliseconds) {
  ScanCursor at = line;
  bool negative = false;
  std::string_view hours;
  std::int32_t minutes = 0;
  std::int32_t seconds = 0;
  if (!at.readSignedDigits(&negative, &hours) || !at.skip(':') || !at.readDecimal(&minutes) || !at.skip(':') ||
      !at.readDecimal(&seconds)) {
    return false;
  }
  const std::uint32_t fraction = readFraction(at, firstTime);
  const auto magnitude = static_cast<std::uint32_t>(decimalValue(false, hours));
  const std::uint32_t total =
      ((magnitude * 60u + static_cast<std::uint32_t>(minutes)) * 60u + static_cast<std::uint32_t>(seconds)) * 1000u +
      fraction;
  *milliseconds = negative ? 0u - total : total;
  line = at;
  return true;
}

bool isLineEnd(char c) { return c == '\r' || c == '\n'; }

// Nearly every time line is "hh:mm:ss.ff,hh:mm:ss.ff", two digits to every
// number and no digit after the last: read at once, it gives the times that
// the general reading gives it.
constexpr std::string_view kPlainShape = "00:00:00.00,00:00:00.00";

// What the eight characters of the plain shape from `first` on must be,
// as words in machine order: `fixed` masks the bits that must equal those of
// `expected` (all of a separator, the high half of a digit, which is 3), and
// `digits` marks the bytes that are digits.
struct ShapeWord {
  std::uint64_t fixed = 0;
  std::uint64_t expected = 0;
  std::uint64_t digits = 0;
};

constexpr ShapeWord shapeWord(std::size_t first) {
  ShapeWord word;
  for (std::size_t i = 0; i < 8; ++i) {
    const char c = kPlainShape[first + i];
    const unsigned shift = std::endian::native == std::endian::little ? 8 * i : 8 * (7 - i);
    word.fixed |= std::uint64_t{c == '0' ? 0xF0u : 0xFFu} << shift;
    word.expected |= std::uint64_t{static_cast<unsigned char>(c == '0' ? 0x30 : c)} << shift;
    if (c == '0') word.digits |= std::uint64_t{0xFF} << shift;
  }
  return word;
}

// Whether the eight characters at `at` fit `shape`. A byte 3x is a digit
// when x + 6 carries nothing into the high half; no byte carries into the next.
// Three such words instead of a loop over the characters: the time lines'
// share of opening a 1,000,000-entry file fell from about 18 % to 6 % (perf),
// and open_bench BM_Open/1000000 took 184 ms CPU against 201 ms (medians, a
// loaded 2-core machine).
bool fitsShape(const std::uint8_t* at, const ShapeWord& shape) {
  const std::uint64_t word = bytescan::loadWord(at);
  constexpr std::uint64_t kLowHalves = 0x0F0F0F0F0F0F0F0Fu;
  constexpr std::uint64_t kSixes = 0x0606060606060606u;
  const std::uint64_t carries = ((word & kLowHalves & shape.digits) + (kSixes & shape.digits)) & ~kLowHalves;
  return ((word ^ shape.expected) & shape.fixed) == 0 && carries == 0;
}

std::optional<SubTimes> readPlainTimeLine(ScanCursor line) {
  static_assert(kPlainShape.size() == 23);
  // Three words cover the shape, the last two overlapping by one character.
  static constexpr ShapeWord kWords[] = {shapeWord(0), shapeWord(8), shapeWord(15)};
  const std::size_t room = line.lengthUpTo(kPlainShape.size() + 1);
  if (room < kPlainShape.size()) return std::nullopt;
  const auto* const p = reinterpret_cast<const std::uint8_t*>(line.position());
  if (!fitsShape(p, kWords[0]) || !fitsShape(p + 8, kWords[1]) || !fitsShape(p + 15, kWords[2])) return std::nullopt;
  if (room > kPlainShape.size() && isScanDigit(static_cast<char>(p[kPlainShape.size()]))) return std::nullopt;
  const auto number = [p](std::size_t at) { return (p[at] - '0') * 10u + (p[at + 1] - '0'); };
  // The two fraction digits are hundredths, the first of three millisecond digits.
  const auto milliseconds = [&number](std::size_t at) {
    return ((number(at) * 60u + number(at + 3)) * 60u + number(at + 6)) * 1000u + number(at + 9) * 10u;
  };
  return SubTimes{milliseconds(0), milliseconds(12)};
}

}  // namespace

std::optional<SubTimes> readTimeLine(ScanCursor line) {
  if (const std::optional<SubTimes> plain = readPlainTimeLine(line)) return plain;
  SubTimes times{};
  if (readTime(line, true, &times.start) && line.skip(',') && readTime(line, false, &times.end)) return times;
  return std::nullopt;
}

bool startsLikeTimeLine(ScanCursor line) {
  std::int32_t hours = 0;
  std::int32_t minutes = 0;
  std::int32_t seconds = 0;
  std::int32_t fraction = 0;
  return scanFormat(line, "%d:%d:%d.%d", &hours, &minutes, &seconds, &fraction) == 4;
}

std::size_t byteOrderMarkLength(std::string_view text) { return text.starts_with("\xEF\xBB\xBF") ? 3 : 0; }

bool containsTimeLine(std::string_view text) {
  text.remove_prefix(byteOrderMarkLength(text));
  text = text.substr(0, text.find('\0'));
  std::size_t start = 0;
  while (start < text.size()) {
    if (isLineEnd(text[start])) {
      ++start;
      continue;
    }
    std::size_t end = start;
    while (end < text.size() && !isLineEnd(text[end])) ++end;
    if (readTimeLine(text.substr(start, end - start))) return true;
    start = end;
  }
  return false;
}

}  // namespace Kelvo
