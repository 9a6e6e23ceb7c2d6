#include "text/charset_detector.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <cstring>
#include <iterator>
#include <limits>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "text/byte_scan.h"
#include "text/language_model.h"
#include "text/single_byte_pages.h"
#include "text/ucnv_library.h"
#include "text/ucsdet_library.h"
#include "text/utf_codecs.h"

namespace Kelvo {

namespace {

using Quarnel::UErrorCode;

// ICU's detector costs about 0.25 µs a byte of its sample; 256 bytes of text
// lines give its opinion, which decides between code pages that read the
// sample alike.
constexpr std::uint32_t kIcuSampleBytes = 256;

// The bytes of text lines every candidate code page decodes and is scored
// on: about 50 entries of dialogue, more than a short file holds.
constexpr std::uint32_t kScoreSampleBytes = 2048;

// A sample scored in one language is decoded this many bytes at a time; a
// converter may hold back the bytes of a character cut by a piece's end, at
// most kMostPendingBytes, and writes them with the next piece.
constexpr std::size_t kDecodedPieceBytes = 256;
constexpr std::size_t kMostPendingBytes = 4;

// A text with at least this many well-formed multi-byte sequences per stray
// byte is UTF-8 with some damage. Legacy code pages stay well below it: in
// subtitle dialogue we measured at most 0.04 for single-byte pages, 0.5 for
// Shift_JIS and 1.0 for GBK on one line (0.35 over twenty entries).
constexpr std::uint32_t kUtf8SequencesPerStrayByte = 2;

// A text is taken for UTF-16 or UTF-32 without a byte-order mark only when
// at least one byte in this many is zero: SUB time lines and spaces in
// those encodings hold one for every character.
constexpr std::uint64_t kBytesPerZeroOfWideText = 8;

// The code pages subtitles come in, each with the languages written in it
// (code_page_candidates.inc).
struct Candidate {
  const char* name;       // ICU's converter name, as ICU's detector gives it
  const char* languages;  // codes of language_tables.inc, separated by spaces
  bool singleByte;
  const char* superset = nullptr;  // the Windows page that extends it, which decodes it

  // The converter the candidate is decoded by, and its name in a detection.
  const char* decodedAs() const { return superset != nullptr ? superset : name; }
};
constexpr Candidate kCandidates[] = {
#include "text/code_page_candidates.inc"
};
constexpr std::size_t kCandidateCount = std::size(kCandidates);

// The encodings without a byte-order mark that zero bytes may bear out.
constexpr const char* kWideEncodings[] = {"UTF-16LE", "UTF-16BE", "UTF-32LE", "UTF-32BE"};

// Languages by index, in static storage: resolving them allocates nothing,
// and nothing of them is left when the module unloads.
struct LanguageList {
  LanguageIndex indices[kLanguageCount + 1];
  std::size_t count = 0;
  const LanguageIndex* begin() const { return indices; }
  const LanguageIndex* end() const { return indices + count; }
};

// The language indices of each candidate, resolved once.
const std::array<LanguageList, kCandidateCount>& candidateLanguages() {
  static const std::array<LanguageList, kCandidateCount> languages = [] {
    std::array<LanguageList, kCandidateCount> resolved{};
    for (std::size_t i = 0; i < kCandidateCount; ++i) {
      std::string_view codes = kCandidates[i].languages;
      while (!codes.empty()) {
        const std::size_t space = codes.find(' ');
        resolved[i].indices[resolved[i].count++] = languageNamed(codes.substr(0, space));
        codes = space == std::string_view::npos ? std::string_view() : codes.substr(space + 1);
      }
    }
    return resolved;
  }();
  return languages;
}

// Every language of the tables, and none.
const LanguageList& everyLanguage() {
  static const LanguageList languages = [] {
    LanguageList all{};
    all.indices[all.count++] = kNoLanguage;
    for (LanguageIndex index = 0; index < kLanguageCount; ++index) all.indices[all.count++] = index;
    return all;
  }();
  return languages;
}

// A byte a single-byte page reads as a control character, or does not
// define at all: a text that holds one anywhere is less likely that page's.
bool isUndefined(char16_t c) { return (c >= 0x80 && c < 0xA0) || c == 0xFFFD || c < 0x20; }

// What a single-byte candidate reads each byte as: from its table, or, when
// ICU cannot read the page byte by byte, from its converter for the bytes
// beyond ASCII alone. Made once for each candidate.
struct SingleByteReading {
  std::once_flag made;
  bool readsUpper = false;   // `units` holds what the page reads each byte beyond ASCII as
  bool describable = false;  // `characters` holds the scoring's view of every byte
  char16_t units[256] = {};
  ScoredCharacter characters[256];
};

const SingleByteReading& singleByteReadingOf(std::size_t candidate) {
  static SingleByteReading readings[kCandidateCount];
  SingleByteReading& reading = readings[candidate];
  std::call_once(reading.made, [&reading, candidate] {
    const char* const name = kCandidates[candidate].name;
    if (const SingleBytePage* page = singleBytePageNamed(name)) {
      reading.readsUpper = true;
      reading.describable = true;
      for (unsigned byte = 0; byte < 256; ++byte) {
        const char16_t unit = page->unitOf(static_cast<std::uint8_t>(byte));
        reading.units[byte] = unit;
        reading.characters[byte] = scoredCharacter(unit);
        // A sample of bytes describes a page that reads ASCII as it is and
        // no byte as half a surrogate pair.
        if ((byte < 0x80 && unit != byte) || (unit >= 0xD800 && unit <= 0xDFFF)) reading.describable = false;
      }
      return;
    }
    const Quarnel::OpenConverter opened(*Quarnel::UCNVLibrary::instance(), name);
    if (opened.converter == nullptr) return;
    char upper[128];
    for (int i = 0; i < 128; ++i) upper[i] = static_cast<char>(0x80 + i);
    Quarnel::UChar* target = reading.units + 0x80;
    const char* source = upper;
    Quarnel::UErrorCode status = Quarnel::kUZeroError;
    opened.icu.toUnicode(opened.converter, &target, reading.units + 256, &source, upper + 128, nullptr, 1, &status);
    reading.readsUpper = target == reading.units + 256 && source == upper + 128;
  });
  return reading;
}

// What one pass over the text learns: the samples, from the lines that hold
// a byte beyond ASCII (time lines and lines of plain ASCII say nothing about
// the code page), each of whole lines where it can; the byte values beyond
// ASCII that occur in those lines; and the zero bytes among the bytes read
// until the samples were full. Whether the rest of the text holds a byte
// value is looked up only when a code page's charge depends on it.
struct Scan {
  std::string icuSample;
  std::string sample;
  bool seen[256] = {};
  bool known[256] = {};  // seen[byte] holds for the whole text
  std::uint64_t zeros = 0;
  std::uint64_t sampled = 0;           // the bytes read until the samples were full
  const std::uint8_t* rest = nullptr;  // the bytes after those
  const std::uint8_t* end = nullptr;
};

// Appends a line to the ICU sample, cut at its size as the detector was measured.
void appendCut(std::string& sample, const std::uint8_t* line, std::size_t length) {
  if (sample.size() >= kIcuSampleBytes) return;
  sample.append(reinterpret_cast<const char*>(line), std::min<std::size_t>(length, kIcuSampleBytes - sample.size()));
}

// Appends a whole line to the scored sample while it fits; only a first line
// longer than the sample is cut, since a cut character would count against
// every multi-byte code page.
void appendWhole(std::string& sample, bool& full, const std::uint8_t* line, std::size_t length) {
  if (full) return;
  if (sample.size() + length > kScoreSampleBytes) {
    full = true;
    if (!sample.empty()) return;
    length = kScoreSampleBytes;
  }
  sample.append(reinterpret_cast<const char*>(line), length);
}

// Marks in `seen` each byte from `at` up to `end` that `wanted` names and
// `seen` has not yet; stops once every wanted byte is seen. Where SSE2 is
// there, blocks of sixteen bytes that hold none of them are passed over at
// once: one comparison finds the bytes 80 to 9F, and one each finds the
// others, up to kSought of them (beyond that, every byte beyond ASCII is looked at).
void markWanted(const std::uint8_t* at, const std::uint8_t* end, const bool (&wanted)[256], bool (&seen)[256]) {
  bool left[256];
  int leftCount = 0;
  for (int byte = 0; byte < 256; ++byte) {
    left[byte] = wanted[byte] && !seen[byte];
    leftCount += left[byte] ? 1 : 0;
  }
  const auto take = [&](std::uint8_t byte) {
    if (!left[byte]) return;
    seen[byte] = true;
    left[byte] = false;
    --leftCount;
  };
#if defined(__SSE2__)
  constexpr int kSought = 8;
  while (leftCount != 0 && end - at >= 16) {
    // The comparisons for what is still sought.
    bool c1 = false;
    __m128i sought[kSought];
    int others = 0;
    for (int byte = 0x80; byte < 0x100; ++byte) {
      if (!left[byte]) continue;
      if (byte < 0xA0) {
        c1 = true;
      } else if (others < kSought) {
        sought[others++] = _mm_set1_epi8(static_cast<char>(byte));
      } else {
        others = kSought + 1;
      }
    }
    const int before = leftCount;
    for (; leftCount == before && end - at >= 16; at += 16) {
      const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
      unsigned found = 0;
      if (others > kSought) {
        found = static_cast<unsigned>(_mm_movemask_epi8(block));
      } else {
        // Bytes 80 to 9F are the least as signed bytes.
        if (c1) found = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmplt_epi8(block, _mm_set1_epi8(-96))));
        for (int k = 0; k < others; ++k) {
          found |= static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, sought[k])));
        }
      }
      for (; found != 0; found &= found - 1) take(at[std::countr_zero(found)]);
    }
  }
#endif
  for (; leftCount != 0 && at < end; ++at) take(*at);
}

Scan scanOf(const std::uint8_t* bytes, std::uint32_t count) {
  Scan scan;
  bool sampleFull = false;
  const std::uint8_t* const end = bytes + count;
  const std::uint8_t* line = bytes;
  while (line < end && !sampleFull) {
    const auto* newline = static_cast<const std::uint8_t*>(std::memchr(line, '\n', end - line));
    const std::uint8_t* const next = newline == nullptr ? end : newline + 1;
    scan.zeros += static_cast<std::uint64_t>(std::count(line, next, std::uint8_t{0}));
    const std::uint8_t* const beyondAscii = bytescan::skipAscii(line, next);
    if (std::any_of(beyondAscii, next, [](std::uint8_t byte) { return byte >= 0x80; })) {
      for (const std::uint8_t* at = beyondAscii; at < next; ++at) scan.seen[*at] = scan.known[*at] = true;
      appendCut(scan.icuSample, line, next - line);
      appendWhole(scan.sample, sampleFull, line, next - line);
    }
    line = next;
  }
  scan.sampled = static_cast<std::uint64_t>(line - bytes);
  scan.rest = line;
  scan.end = end;
  return scan;
}

// True when the sample's bytes beyond ASCII are mostly well-formed UTF-8.
bool isMostlyUtf8(const std::string& sample) {
  const auto* const end = reinterpret_cast<const std::uint8_t*>(sample.data() + sample.size());
  std::uint32_t wellFormed = 0;  // legal multi-byte sequences
  std::uint32_t illFormed = 0;   // bytes that belong to no legal sequence
  for (const auto* at = reinterpret_cast<const std::uint8_t*>(sample.data()); at < end;) {
    if (*at < 0x80) {
      ++at;
    } else if (isLegalUtf8Sequence(at, end)) {
      ++wellFormed;
      at += *at < 0xE0 ? 2 : *at < 0xF0 ? 3 : 4;
    } else {
      ++illFormed;
      ++at;
    }
  }
  return wellFormed >= illFormed * kUtf8SequencesPerStrayByte;
}

// A detector opened through the binding, closed when this object dies.
class OpenDetector final {
 public:
  // ICU answers null when it cannot open one.
  explicit OpenDetector(const Quarnel::UCSDetLibrary& binding) : icu(binding) {
    UErrorCode status = Quarnel::kUZeroError;
    detector = icu.open(&status);
  }
  OpenDetector(const OpenDetector&) = delete;
  OpenDetector& operator=(const OpenDetector&) = delete;
  ~OpenDetector() {
    if (detector != nullptr) icu.close(detector);
  }

  const Quarnel::UCSDetLibrary& icu;
  Quarnel::UCharsetDetector* detector;
};

// `count` bytes decoded through `opened` into `*units`. Bytes the code page
// does not define become ICU's substitutes, which the scoring counts as invalid.
void decode(const Quarnel::OpenConverter& opened, const char* bytes, std::size_t count, std::u16string* units) {
  units->resize(count * 2 + 2);  // no code page makes more than two units of a byte
  Quarnel::UChar* target = units->data();
  const char* source = bytes;
  UErrorCode status = Quarnel::kUZeroError;
  opened.icu.toUnicode(opened.converter, &target, units->data() + units->size(), &source, bytes + count, nullptr, 1,
                       &status);
  units->resize(target - units->data());
}

// ICU's detector's opinion of the sample, or nothing when it has none or is unusable.
std::optional<DetectedCharset> icuOpinion(const std::string& sample, const Quarnel::UCSDetLibrary& detector) {
  const OpenDetector opened(detector);
  if (opened.detector == nullptr) return std::nullopt;
  UErrorCode status = Quarnel::kUZeroError;
  detector.setText(opened.detector, sample.data(), static_cast<std::int32_t>(sample.size()), &status);
  const Quarnel::UCharsetMatch* match = detector.detect(opened.detector, &status);
  if (match == nullptr) return std::nullopt;  // no code page fits at all
  const char* name = detector.getName(match, &status);
  const std::int32_t confidence = detector.getConfidence(match, &status);
  if (name == nullptr || Quarnel::isFailure(status)) return std::nullopt;
  // Copied before the detector, which owns the name, is closed.
  return DetectedCharset{name, confidence};
}

bool isWide(std::string_view name) { return name.substr(0, 6) == "UTF-16" || name.substr(0, 6) == "UTF-32"; }

bool sameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// The share of the sample's characters beyond ASCII that the language often
// writes, less the share of those it does not, in percent.
std::int32_t confidenceOf(const TextCost& text) {
  if (text.familiar * 2 <= text.characters) return 0;
  return static_cast<std::int32_t>((std::uint64_t{text.familiar} * 2 - text.characters) * 100 / text.characters);
}

// The best reading found so far.
struct Reading {
  std::uint64_t cost = std::numeric_limits<std::uint64_t>::max();
  const char* name = nullptr;
  std::int32_t confidence = 0;
};

// A reading already scored: another code page that decodes the sample alike
// at no lower penalty cannot do better in the same language.
struct Scored {
  std::u16string units;
  const LanguageList* languages;
  std::uint64_t penalty;
};

bool alreadyScored(const std::vector<Scored>& scored, const std::u16string& units, LanguageIndex language,
                   std::uint64_t penalty) {
  return std::any_of(scored.begin(), scored.end(), [&](const Scored& reading) {
    return reading.penalty <= penalty && reading.units == units &&
           std::find(reading.languages->begin(), reading.languages->end(), language) != reading.languages->end();
  });
}

// A single-byte page already scored.
struct ScoredPage {
  const SingleByteReading* reading;
  const LanguageList* languages;
  std::uint64_t penalty;  // what it paid, or at least that when not `exact`
  bool exact;
};

// What the scoring has learnt so far, and the sample as the single-byte pages read it.
struct Scoring {
  Scan& scan;
  ByteSample bytes;
  std::vector<std::uint8_t> presentBytes;  // the byte values of the sample
  std::vector<Scored> scored;
  std::vector<ScoredPage> pages;
  Reading best;
};

// Makes `text` in a language the best reading when, with the page's
// penalty, it costs less than the best so far.
void consider(const TextCost& text, std::uint64_t penalty, const char* name, Reading* best) {
  if (text.cost + penalty < best->cost) {
    best->cost = text.cost + penalty;
    best->name = name;
    best->confidence = confidenceOf(text);
  }
}

// Scores `sample` decoded from `name` in each of `languages` with `penalty`
// on top, and makes it the best reading when it costs less than the best so far.
void scoreDecoded(Scoring& scoring, const std::string& sample, const char* name, const LanguageList& languages,
                  std::uint64_t penalty = 0) {
  Reading* const best = &scoring.best;
  const Quarnel::OpenConverter opened(*Quarnel::UCNVLibrary::instance(), name);
  if (opened.converter == nullptr) return;
  if (languages.count == 1) {
    // In one language the sample is decoded a piece at a time, and no more
    // of it once it cannot win.
    TextScorer scorer(*languages.begin(), best->cost - penalty);
    Quarnel::UChar units[2 * (kDecodedPieceBytes + kMostPendingBytes)];
    const char* source = sample.data();
    const char* const end = source + sample.size();
    for (bool more = true; more;) {
      const char* const pieceEnd =
          end - source > static_cast<std::ptrdiff_t>(kDecodedPieceBytes) ? source + kDecodedPieceBytes : end;
      Quarnel::UChar* target = units;
      Quarnel::UErrorCode status = Quarnel::kUZeroError;
      const bool flush = pieceEnd == end;
      opened.icu.toUnicode(opened.converter, &target, units + std::size(units), &source, pieceEnd, nullptr,
                           flush ? 1 : 0, &status);
      const bool last = flush && source == end && status != Quarnel::kUBufferOverflowError;
      more = scorer.score(units, static_cast<std::uint32_t>(target - units), last) && !last;
    }
    consider(scorer.result(), penalty, name, best);
    return;
  }
  std::u16string units;
  decode(opened, sample.data(), sample.size(), &units);
  // A reading scored in many languages is read once, as pairs of characters.
  const PairCounts counts = Kelvo::pairCountsOf(units.data(), static_cast<std::uint32_t>(units.size()));
  for (const LanguageIndex language : languages) {
    if (alreadyScored(scoring.scored, units, language, penalty)) continue;
    consider(costOf(counts, language, best->cost - penalty), penalty, name, best);
  }
  scoring.scored.push_back(Scored{std::move(units), &languages, penalty});
}

// What a single-byte page pays for the byte values of the text it does not
// define: those of the samples' lines, and, when `whole`, those anywhere,
// which are looked for in the rest of the text once. Without `whole`, a
// lower bound. Requires: reading.readsUpper, or it pays nothing.
std::uint64_t penaltyOf(Scan& scan, const SingleByteReading& reading, bool whole) {
  std::uint64_t penalty = 0;
  bool wanted[256] = {};
  bool lookFor = false;
  for (int byte = 0x80; reading.readsUpper && byte < 0x100; ++byte) {
    if (!isUndefined(reading.units[byte])) continue;
    if (scan.seen[byte]) {
      penalty += kInvalidCharacterCost;
    } else if (!scan.known[byte]) {
      wanted[byte] = true;
      lookFor = true;
    }
  }
  if (!whole || !lookFor) return penalty;
  markWanted(scan.rest, scan.end, wanted, scan.seen);
  for (int byte = 0x80; byte < 0x100; ++byte) {
    if (!wanted[byte]) continue;
    scan.known[byte] = true;
    if (scan.seen[byte]) penalty += kInvalidCharacterCost;
  }
  return penalty;
}

// Scores the sample read by single-byte candidate `candidate` in each of its
// languages; the page also pays for each byte value of the text it does not
// define, which is looked for beyond the samples only when the page could
// win without it. Its table reads the sample's bytes without decoding it.
void scoreSingleByte(Scoring& scoring, std::size_t candidate, const LanguageList& languages) {
  Reading* const best = &scoring.best;
  const SingleByteReading& reading = singleByteReadingOf(candidate);
  // At least this much, and all of it once `exact`.
  std::uint64_t penalty = penaltyOf(scoring.scan, reading, false);
  bool exact = false;
  if (penalty >= best->cost) return;
  if (!reading.describable) {
    penalty = penaltyOf(scoring.scan, reading, true);
    if (penalty < best->cost)
      scoreDecoded(scoring, scoring.scan.sample, kCandidates[candidate].name, languages, penalty);
    return;
  }
  // Another page that reads every byte of the sample alike, for no more, reads it alike.
  const auto readAlike = [&](const ScoredPage& earlier, LanguageIndex language) {
    return earlier.exact && earlier.penalty <= penalty &&
           std::find(earlier.languages->begin(), earlier.languages->end(), language) != earlier.languages->end() &&
           std::all_of(scoring.presentBytes.begin(), scoring.presentBytes.end(),
                       [&](std::uint8_t byte) { return earlier.reading->units[byte] == reading.units[byte]; });
  };
  const PairCounts counts = pairCountsOf(scoring.bytes, reading.characters);
  for (const LanguageIndex language : languages) {
    if (std::any_of(scoring.pages.begin(), scoring.pages.end(),
                    [&](const ScoredPage& earlier) { return readAlike(earlier, language); })) {
      continue;
    }
    const TextCost text = costOf(counts, language, best->cost - penalty);
    if (text.cost + penalty >= best->cost) continue;
    if (!exact) {
      penalty = penaltyOf(scoring.scan, reading, true);
      exact = true;
    }
    consider(text, penalty, kCandidates[candidate].name, best);
  }
  scoring.pages.push_back(ScoredPage{&reading, &languages, penalty, exact});
}

}  // namespace

std::optional<DetectedCharset> detectCharset(const std::uint8_t* bytes, std::uint32_t count,
                                             const Quarnel::UCSDetLibrary& detector) {
  if (bytes == nullptr) return std::nullopt;
  Scan scan = scanOf(bytes, count);
  if (isMostlyUtf8(scan.sample)) return std::nullopt;

  // Lines of a text with many zero bytes may be UTF-16 or UTF-32, whose
  // line ends are not single bytes: such a text is judged by its start,
  // which keeps the characters' alignment.
  const bool manyZeros = scan.zeros * kBytesPerZeroOfWideText >= scan.sampled;
  const auto* const text = reinterpret_cast<const char*>(bytes);

  // ICU's opinion, where its detector is bound, is scored first, so that it
  // wins when another code page reads the sample alike. A UTF-16 or UTF-32
  // guess is taken as it stands when zero bytes bear it out, and never
  // otherwise. A bound detector that finds that no code page fits at all
  // leaves the text undetected.
  const bool bound = detector.isUsable();
  std::optional<DetectedCharset> opinion;
  if (bound) {
    opinion = icuOpinion(manyZeros ? std::string(text, std::min(count, kIcuSampleBytes)) : scan.icuSample, detector);
    if (!opinion) return std::nullopt;
    if (isWide(opinion->name) && manyZeros) return opinion;
  }
  const auto& languages = candidateLanguages();
  Scoring scoring{scan,
                  byteSampleOf(reinterpret_cast<const std::uint8_t*>(scan.sample.data()),
                               static_cast<std::uint32_t>(scan.sample.size())),
                  {},
                  {},
                  {},
                  {}};
  for (int byte = 0; byte < 256; ++byte) {
    if (scoring.bytes.counts[byte] != 0) scoring.presentBytes.push_back(static_cast<std::uint8_t>(byte));
  }
  const auto scoreCandidate = [&](std::size_t i) {
    if (kCandidates[i].singleByte) {
      scoreSingleByte(scoring, i, languages[i]);
    } else {
      scoreDecoded(scoring, scan.sample, kCandidates[i].decodedAs(), languages[i]);
    }
  };
  std::size_t first = kCandidateCount;
  if (opinion && !isWide(opinion->name) && !sameName(opinion->name, "UTF-8")) {
    for (first = 0; first < kCandidateCount && !sameName(kCandidates[first].name, opinion->name); ++first) {
    }
    if (first < kCandidateCount) {
      scoreCandidate(first);
    } else {
      // A code page no candidate names is judged in every language we hold
      // figures for, and by its scripts alone.
      scoreDecoded(scoring, scan.sample, opinion->name.c_str(), everyLanguage());
    }
  }
  for (std::size_t i = 0; i < kCandidateCount; ++i) {
    if (i != first) scoreCandidate(i);
  }
  // Without ICU's detector the scoring judges the wide encodings too, where
  // zero bytes bear them out, by the whole characters at the text's start.
  if (!bound && manyZeros) {
    const std::string start(text, std::min(count, kScoreSampleBytes) / 4 * 4);
    for (const char* wide : kWideEncodings) scoreDecoded(scoring, start, wide, everyLanguage());
  }
  if (scoring.best.name == nullptr) return std::nullopt;
  return DetectedCharset{scoring.best.name, scoring.best.confidence};
}

bool isTrusted(const DetectedCharset& detected) {
  if (detected.confidence < kTrustedCharsetConfidence) return false;
  const Quarnel::OpenConverter opened(*Quarnel::UCNVLibrary::instance(), detected.name.c_str());
  return opened.converter != nullptr;
}

}  // namespace Kelvo
