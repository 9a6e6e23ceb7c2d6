// Detecting the code page of a text that declares none (no signature, no code
// page setting) and is not UTF-8. ICU's charset detector, reached through the
// run-time binding where ICU's i18n library is present, gives the first
// opinion; then the text is decoded in each code page subtitles come in,
// through ICU's converters, and the reading that is most plausible as a
// language written in that code page wins. Free functions without state; any
// thread may call them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace Quarnel {
class UCSDetLibrary;
}

namespace Kelvo {

// The confidence (0 to 100) from which a detection is trusted. A detection's
// confidence is the share of the sample's characters beyond ASCII that the
// winning language often writes, less the share of those it does not: right
// readings of subtitle dialogue score 90 and more, bytes that are no text
// at all next to nothing.
inline constexpr std::int32_t kTrustedCharsetConfidence = 20;

struct DetectedCharset {
  std::string name;             // ICU's converter name for the code page
  std::int32_t confidence = 0;  // 0 to 100
};

// The code page of the `count` bytes at `bytes`. The sample judged is the
// first lines that hold a byte beyond ASCII (time lines and an English header
// say nothing about the code page): 256 bytes for ICU's detector, bound by
// `detector`, and about 2 KiB, in whole lines, for the scoring. Every
// candidate code page (windows-1250 to 1258, windows-874, ISO-8859-1, 2, 5,
// 7, 9, 13 and 15, KOI8-R and KOI8-U, Shift_JIS, EUC-JP, GB18030, Big5,
// EUC-KR, and the one ICU names) decodes the sample and is charged for it
// under the languages written in it (Shift_JIS, Big5 and EUC-KR are decoded,
// and named, as the Windows pages that extend them: windows-31j, windows-950
// and windows-949): rare letters and letter pairs, symbols inside words,
// words of two scripts, control characters and bytes the code page does not
// define, the last also for any such byte anywhere in the text.
// The cheapest reading wins; on a tie, ICU's opinion, else the code page
// listed first (a Windows code page before the ISO one it extends). UTF-16
// and UTF-32 are taken only when at least one byte in eight is zero: as
// ICU's opinion, which then stands, or, when ICU's detector is unusable, as
// readings of the text's start in either byte order, scored with the code
// pages in every language. Nothing when the lines are mostly UTF-8 (at least
// twice as many well-formed multi-byte sequences as bytes that belong to
// none: valid UTF-8, or UTF-8 with a few damaged bytes), or when no code page
// can be decoded at all, and when ICU's detector, usable, finds that no code
// page fits at all. Reads the text once.
std::optional<DetectedCharset> detectCharset(const std::uint8_t* bytes, std::uint32_t count,
                                             const Quarnel::UCSDetLibrary& detector);

// True when `detected` has at least kTrustedCharsetConfidence and ICU's
// converter library can decode its code page.
bool isTrusted(const DetectedCharset& detected);

}  // namespace Kelvo
