// Detecting the code page of files that declare none: the detector on its
// own, and files read through ParserUtilities::readTextFile with no code-page
// setting, as a host without one reads them.
#include "text/charset_detector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "corpus.h"
#include "legacy_subtitles.h"
#include "recording_log.h"
#include "reference_conversions.h"
#include "temp_files.h"
#include "text/encoding.h"
#include "text/parser_utilities.h"
#include "text/ucsdet_library.h"
#include "text/utf_codecs.h"

namespace Kelvo {
namespace {

using testing::LegacySubtitles;

const std::uint8_t* bytesOf(const std::string& text) { return reinterpret_cast<const std::uint8_t*>(text.data()); }
std::uint32_t sizeOf(const std::string& text) { return static_cast<std::uint32_t>(text.size()); }

// `utf8` written in `codePage` through ICU. A character the code page lacks
// becomes ICU's substitute, so the text would not read back equal.
std::string encodeIn(const char* codePage, const std::string& utf8) {
  char16_t* units = nullptr;
  std::uint32_t count = 0;
  EXPECT_TRUE(toUtf16("UTF-8", bytesOf(utf8), sizeOf(utf8), &units, &count));
  const std::unique_ptr<char16_t[]> ownedUnits(units);
  std::uint8_t* bytes = nullptr;
  std::uint32_t byteCount = 0;
  EXPECT_TRUE(fromUtf16(codePage, units, count, &bytes, &byteCount));
  const std::unique_ptr<std::uint8_t[]> ownedBytes(bytes);
  return std::string(reinterpret_cast<const char*>(bytes), byteCount);
}

const LegacySubtitles& sampleNamed(std::string_view name) {
  for (const LegacySubtitles& sample : testing::legacySubtitles()) {
    if (sample.name == name) return sample;
  }
  ADD_FAILURE() << "no sample " << name;
  return testing::legacySubtitles()[0];
}

std::optional<DetectedCharset> detect(const std::string& text) {
  return detectCharset(bytesOf(text), sizeOf(text), *Quarnel::UCSDetLibrary::instance());
}

struct ReadResult {
  bool ok;
  std::string text;  // "unchanged" when the caller's text was left alone
  std::string log;   // "line: message" of each message logged, one per line
};

class ReadUndeclared : public ::testing::Test {
 protected:
  void SetUp() override { clearRecordedMessages(); }

  // Reads the file with no code-page setting answered.
  ReadResult read(const std::filesystem::path& path, const Quarnel::UCSDetLibrary* detector = nullptr) {
    clearRecordedMessages();
    String<unsigned char> text = String<unsigned char>::fromView("unchanged");
    const bool ok =
        ParserUtilities::readTextFile(String<unsigned char>::fromView(path.string()), nullptr, &text, -1, detector);
    std::string log;
    for (const RecordedMessage& message : recordedMessages()) {
      EXPECT_EQ(message.category, "Utilities");
      EXPECT_EQ(message.function, "Kelvo::ParserUtilities::readTextFile");
      EXPECT_EQ(message.format, "Detected encoding %s (confidence %d)\n");
      log += std::to_string(message.line) + ": " + message.text;
    }
    return {ok, std::string(reinterpret_cast<const char*>(text.chars), text.length), log};
  }

  ReadResult readBytes(const std::string& bytes, const Quarnel::UCSDetLibrary* detector = nullptr) {
    return read(folder.write("file.sub", bytes), detector);
  }

  testing::TempFolder folder;
};

class ReadLegacySubtitles : public ReadUndeclared, public ::testing::WithParamInterface<LegacySubtitles> {};

// Each realistic file, written in its legacy code page with no byte-order
// mark, reads back as the text it was written from.
TEST_P(ReadLegacySubtitles, DecodesTheDetectedCodePage) {
  const LegacySubtitles& sample = GetParam();
  ASSERT_GE(sample.entries.size(), 20u);
  const std::string original = testing::subFileOf(sample.entries, sample.entries.size());
  const std::string bytes = encodeIn(sample.codePage, original);
  ASSERT_FALSE(isStrictUtf8(bytesOf(bytes), sizeOf(bytes)));

  // The confidence of each reading: the share of its characters beyond
  // ASCII that the language often writes, less the share of the others.
  const std::map<std::string, int> confidences = {
      {"RussianWindows1251", 100}, {"RussianKoi8r", 100},      {"CzechWindows1250", 100},
      {"PolishWindows1250", 100},  {"FrenchWindows1252", 100}, {"GermanWindows1252", 100},
      {"GreekIso8859_7", 100},     {"JapaneseShiftJis", 100},  {"ChineseGbk", 100},
  };
  const ReadResult result = readBytes(bytes);
  EXPECT_TRUE(result.ok);
  EXPECT_EQ(result.text, original);
  EXPECT_EQ(result.log, "327: Detected encoding " + std::string(sample.detectedAs) + " (confidence " +
                            std::to_string(confidences.at(sample.name)) + ")\n");
}

// Without ICU's detector the scoring alone decides, and each file still reads
// back as written. Where two code pages read the sample alike, the one listed
// first is named: a Windows code page before the ISO one it extends, KOI8-U
// before KOI8-R; GBK is read by GB18030, which extends it, and Shift_JIS by
// windows-31j.
TEST_P(ReadLegacySubtitles, DecodesWithoutTheDetectorLibrary) {
  const LegacySubtitles& sample = GetParam();
  const std::string original = testing::subFileOf(sample.entries, sample.entries.size());
  const std::map<std::string, std::string> detected = {
      {"RussianWindows1251", "windows-1251"},
      {"RussianKoi8r", "KOI8-U"},
      {"CzechWindows1250", "windows-1250"},
      {"PolishWindows1250", "windows-1250"},
      {"FrenchWindows1252", "windows-1252"},
      {"GermanWindows1252", "windows-1252"},
      {"GreekIso8859_7", "windows-1253"},
      {"JapaneseShiftJis", "windows-31j"},
      {"ChineseGbk", "GB18030"},
  };
  const Quarnel::UCSDetLibrary missing("/nonexistent/libicui18n.so.72", SUB_ICU_SUFFIX);
  const ReadResult result = readBytes(encodeIn(sample.codePage, original), &missing);
  EXPECT_TRUE(result.ok);
  EXPECT_EQ(result.text, original);
  EXPECT_EQ(result.log, "327: Detected encoding " + detected.at(sample.name) + " (confidence 100)\n");
}

INSTANTIATE_TEST_SUITE_P(Languages, ReadLegacySubtitles, ::testing::ValuesIn(testing::legacySubtitles()),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(ReadUndeclared, EnglishOpeningDoesNotOutvoteTheText) {
  // Judged whole, this file is ISO-8859-1 to the detector: the English
  // entries outweigh the three Russian ones.
  std::vector<std::string_view> entries(40, "Previously, on the night shift.");
  const auto& russian = sampleNamed("RussianWindows1251").entries;
  entries.insert(entries.end(), russian.begin(), russian.begin() + 3);
  const std::string original = testing::subFileOf(entries, entries.size());
  const ReadResult result = readBytes(encodeIn("windows-1251", original));
  EXPECT_TRUE(result.ok);
  EXPECT_EQ(result.text, original);
  EXPECT_EQ(result.log, "327: Detected encoding windows-1251 (confidence 100)\n");
}

TEST_F(ReadUndeclared, BytesOf80To9FAfterTheSampleMakeItTheWindowsCodePage) {
  // The file opens with entries that hold no byte 80-9F in their code page,
  // enough to fill the detector's sample, which it then takes for the ISO
  // code page. The entries that follow hold such bytes (œ, …, š, ž): letters
  // of the Windows code page, not C1 control characters.
  const struct {
    const char* sample;
    const char* iso;
    const char* log;
  } rows[] = {
      {"FrenchWindows1252", "ISO-8859-1", "327: Detected encoding windows-1252 (confidence 100)\n"},
      {"CzechWindows1250", "ISO-8859-2", "327: Detected encoding windows-1250 (confidence 100)\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.sample);
    const LegacySubtitles& sample = sampleNamed(row.sample);
    std::vector<std::string_view> opening;
    for (std::string_view entry : sample.entries) {
      const std::string bytes = encodeIn(sample.codePage, std::string(entry));
      if (std::none_of(bytes.begin(), bytes.end(), [](char c) {
            const auto byte = static_cast<unsigned char>(c);
            return byte >= 0x80 && byte < 0xA0;
          })) {
        opening.push_back(entry);
      }
    }
    const std::string openingBytes = encodeIn(sample.codePage, testing::subFileOf(opening, opening.size()));
    const auto openingAlone = detect(openingBytes);
    ASSERT_TRUE(openingAlone.has_value());
    EXPECT_EQ(openingAlone->name, row.iso);

    std::vector<std::string_view> entries = opening;
    entries.insert(entries.end(), sample.entries.begin(), sample.entries.end());
    const std::string original = testing::subFileOf(entries, entries.size());
    const ReadResult result = readBytes(encodeIn(sample.codePage, original));
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.text, original);
    EXPECT_EQ(result.log, row.log);
  }
}

TEST_F(ReadUndeclared, DamagedUtf8IsRepairedNotDetected) {
  // One stray windows-1252 byte in a UTF-8 file: the detector would take the
  // whole file for a single-byte code page and garble every other letter.
  for (const char* language : {"FrenchWindows1252", "ChineseGbk"}) {
    SCOPED_TRACE(language);
    const LegacySubtitles& sample = sampleNamed(language);
    std::string file = testing::subFileOf(sample.entries, sample.entries.size());
    const std::size_t middle = file.find("\n\n", file.size() / 2) + 1;
    std::string expected = file;
    file.insert(middle, "\xE9");
    expected.insert(middle, "\xEF\xBF\xBD");
    EXPECT_FALSE(detect(file).has_value());
    const ReadResult result = readBytes(file);
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.text, expected);
    EXPECT_EQ(result.log, "");
  }
}

// Subtitles are written on Windows, whose pages add characters to the
// multi-byte candidates: a Korean file of 1,159 entries in windows-949 held
// one syllable outside EUC-KR (봣, bytes 94 66), which EUC-KR reads as
// U+0094 and "f". Each is detected, with ICU's detector and without it, and
// read by the Windows page.
TEST_F(ReadUndeclared, WindowsPagesReadTheCharactersTheyAddToTheirCandidate) {
  const struct {
    const char* name;
    const char* codePage;
    std::vector<std::string_view> entries;
    std::string_view added;  // the bytes of a character that only the Windows page has
    const char* log;
  } rows[] = {
      {"KoreanWithASyllableOutsideEucKr",
       "windows-949",
       {"너 어제 그 영화 봣어?", "아니, 아직 못 봤어. 재미있어?", "응, 정말 재미있었어. 꼭 봐.", "주말에 같이 볼까?",
        "좋아. 토요일 저녁 어때?", "토요일은 안 돼. 일요일은?", "그래, 일요일 오후 세 시에 만나자.",
        "극장 앞에서 기다릴게.", "늦지 마!", "걱정하지 마. 일찍 갈게."},
       "\x94\x66",
       "327: Detected encoding windows-949 (confidence 100)\n"},
      {"JapaneseWithCircledDigits",
       "windows-31j",
       {"おはようございます。", "今日の予定を確認しましょう。", "①会議の準備", "②資料の印刷", "③お客様への連絡",
        "すべて午前中に終わらせてください。", "わかりました。すぐに始めます。"},
       "\x87\x40",
       "327: Detected encoding windows-31j (confidence 92)\n"},
      {"TraditionalChineseWithTheEuroSign",
       "windows-950",
       {"你今天去哪裡了？", "我在圖書館看書。", "這本書多少錢？", "價格是二十歐元，也就是二十€。", "太貴了吧！",
        "可是內容很好看。", "那我們一起去買吧。"},
       "\xA3\xE1",
       "327: Detected encoding windows-950 (confidence 96)\n"},
  };
  const Quarnel::UCSDetLibrary missing("/nonexistent/libicui18n.so.72", SUB_ICU_SUFFIX);
  for (const auto& row : rows) {
    const std::string original = testing::subFileOf(row.entries, row.entries.size());
    const std::string bytes = encodeIn(row.codePage, original);
    ASSERT_NE(bytes.find(row.added), std::string::npos) << row.name;
    for (const Quarnel::UCSDetLibrary* detector :
         {static_cast<const Quarnel::UCSDetLibrary*>(Quarnel::UCSDetLibrary::instance()), &missing}) {
      SCOPED_TRACE(std::string(row.name) + (detector == &missing ? " without" : " with") + " the detector");
      const ReadResult result = readBytes(bytes, detector);
      EXPECT_TRUE(result.ok);
      EXPECT_EQ(result.text, original);
      EXPECT_EQ(result.log, row.log);
    }
  }
}

// A Windows page that extends a candidate reads every character the
// candidate writes as the candidate reads it: every character of text, that
// is, for EUC-KR writes the C1 control characters as bytes 80 to 9F, where
// windows-949 begins the syllables it adds.
TEST(CodePageSupersets, ReadEveryTextOfTheirCandidateAlike) {
  struct Candidate {
    const char* name;
    const char* languages;
    bool singleByte;
    const char* superset = nullptr;
  };
  constexpr Candidate kCandidates[] = {
#include "text/code_page_candidates.inc"
  };
  // Every character of the Basic Multilingual Plane, a line each: a line
  // feed is no byte of a multi-byte character in these pages.
  std::u16string characters;
  for (char32_t c = 0x20; c < 0x10000; ++c) {
    if ((c >= 0x7F && c < 0xA0) || (c >= 0xD800 && c <= 0xDFFF)) continue;
    characters += static_cast<char16_t>(c);
    characters += u'\n';
  }
  const auto lines = [](const std::string& text) {
    std::vector<std::string> split;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) split.push_back(line);
    return split;
  };
  int supersets = 0;
  for (const Candidate& candidate : kCandidates) {
    if (candidate.superset == nullptr) continue;
    SCOPED_TRACE(std::string(candidate.name) + " in " + candidate.superset);
    ++supersets;
    std::uint8_t* written = nullptr;
    std::uint32_t count = 0;
    ASSERT_TRUE(
        fromUtf16(candidate.name, characters.data(), static_cast<std::uint32_t>(characters.size()), &written, &count));
    const std::unique_ptr<std::uint8_t[]> owned(written);
    const std::string bytes(reinterpret_cast<const char*>(written), count);
    const std::vector<std::string> byCandidate = lines(convertToUtf8(candidate.name, written, count));
    const std::vector<std::string> bySuperset = lines(convertToUtf8(candidate.superset, written, count));
    const std::vector<std::string> original = lines(toNarrowString(characters));
    ASSERT_EQ(byCandidate.size(), original.size());
    ASSERT_EQ(bySuperset.size(), original.size());
    std::size_t ownCharacters = 0;
    for (std::size_t i = 0; i < original.size(); ++i) {
      // A character the candidate writes and reads back is one of its own.
      if (byCandidate[i] != original[i]) continue;
      ++ownCharacters;
      EXPECT_EQ(bySuperset[i], original[i]) << "U+" << std::hex << static_cast<int>(characters[2 * i]);
    }
    EXPECT_GT(ownCharacters, 8000u);
  }
  EXPECT_EQ(supersets, 3);
}

TEST(DetectCharset, Utf8IsNeverSentToTheDetector) {
  const std::string cases[] = {
      "", "00:00:01.00,00:00:02.00\nplain ASCII\n",
      "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82",      // "Привет" in UTF-8
      "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82\xD0",  // cut in its last character
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(detect(text).has_value());
  }
  EXPECT_FALSE(detectCharset(nullptr, 4, *Quarnel::UCSDetLibrary::instance()).has_value());
}

TEST(DetectCharset, TrustsConfidentDetectionsThatIcuCanDecode) {
  const struct {
    DetectedCharset detected;
    bool trusted;
  } rows[] = {
      {{"windows-1251", kTrustedCharsetConfidence}, true},
      {{"windows-1251", kTrustedCharsetConfidence - 1}, false},
      {{"KOI8-R", 100}, true},
      {{"IBM420_ltr", 100}, false},  // named by the detector, unknown to the converters
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.detected.name + " " + std::to_string(row.detected.confidence));
    EXPECT_EQ(isTrusted(row.detected), row.trusted);
  }
}

// The real files of other authors that come in a legacy code page.
class ReadCorpus : public ReadUndeclared {
 protected:
  void SetUp() override {
    ReadUndeclared::SetUp();
    SUB_REQUIRE_CORPUS(corpus);
  }

  static std::string contentsOf(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  std::filesystem::path corpus;
};

TEST_F(ReadCorpus, LegacyCodePageFilesReadAsTheirCodePage) {
  const struct {
    const char* file;
    const char* codePage;
    const char* log;
    std::string_view mustHold;  // a decoded word that shows the code page
  } rows[] = {
      // English with four ellipses (0x85) and a soft hyphen (0xAD).
      {"battlestar-galactica-s03e09-cp1252.sub", "windows-1252",
       "327: Detected encoding windows-1252 (confidence 60)\n", "I should really\xE2\x80\xA6"},
      // French whose first lines hold no byte 80-9F: ISO-8859-1 to the detector.
      {"negative/alexpoint-freaks-microdvd-cp1252-french.sub", "windows-1252",
       "327: Detected encoding windows-1252 (confidence 100)\n", "\xC5\x93"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.file);
    const std::string bytes = contentsOf(corpus / row.file);
    const ReadResult result = read(corpus / row.file);
    EXPECT_TRUE(result.ok);
    EXPECT_TRUE(result.text == convertToUtf8(row.codePage, bytesOf(bytes), sizeOf(bytes)));
    EXPECT_NE(result.text.find(row.mustHold), std::string::npos);
    EXPECT_EQ(result.text.find("\xEF\xBF\xBD"), std::string::npos);
    EXPECT_EQ(result.log, row.log);
  }
}

// Slovak, for which ICU's detector has no profile of its own, is taken for
// windows-1252 by it; the letters the two code pages do not share (č, ľ, ť)
// decide for windows-1250.
TEST_F(ReadCorpus, SlovakInWindows1250ReadsAsWindows1250) {
  const auto path = corpus / "negative/swiftsubtitles-microdvd-cp1250-crlf.sub";
  const std::string bytes = contentsOf(path);
  const ReadResult result = read(path);
  EXPECT_TRUE(result.ok);
  EXPECT_TRUE(result.text == convertToUtf8("windows-1250", bytesOf(bytes), sizeOf(bytes)));
  EXPECT_NE(result.text.find("Prelo\xC5\xBEil"), std::string::npos);         // "Preložil"
  EXPECT_NE(result.text.find("vy\xC4\x8Disti\xC5\xA5"), std::string::npos);  // "vyčistiť"
  EXPECT_EQ(result.log, "327: Detected encoding windows-1250 (confidence 100)\n");
}

// The files of real translated sentences that the end-to-end tests read
// (tests/subhost/data/translated), judged by the detector itself.
class DetectTranslated : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* source = std::getenv("SUB_SOURCE_DIR");
    if (source == nullptr) GTEST_SKIP() << "SUB_SOURCE_DIR is not set";
    folder = std::filesystem::path(source) / "tests" / "subhost" / "data" / "translated";
  }

  std::string bytesOfFile(const std::string& name) const {
    std::ifstream in(folder / (name + ".sub"), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  std::filesystem::path folder;
};

// The code pages ICU's detector has no model for, or takes for another.
TEST_F(DetectTranslated, CodePagesIcuLacksAreDetected) {
  const struct {
    const char* file;
    const char* codePage;  // the file's, and the name detected
  } rows[] = {
      {"uk-koi8-u", "KOI8-U"},  // ICU: KOI8-R, which reads ґ, є, і, ї as box drawing
      {"be-windows-1251", "windows-1251"},
      {"lt-windows-1257", "windows-1257"},  // no model in ICU
      {"lv-windows-1257", "windows-1257"},
      {"et-windows-1257", "windows-1257"},
      {"vi-windows-1258", "windows-1258"},  // no model in ICU
      {"th-windows-874", "windows-874"},    // ICU: UTF-16BE, without a single zero byte
      {"short-th-windows-874", "windows-874"},
      {"short-uk-koi8-u", "KOI8-U"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.file);
    const std::string bytes = bytesOfFile(row.file);
    ASSERT_FALSE(bytes.empty());
    const auto detected = detect(bytes);
    ASSERT_TRUE(detected.has_value());
    EXPECT_EQ(detected->name, row.codePage);
    EXPECT_TRUE(isTrusted(*detected));
  }
}

// UTF-16 or UTF-32 without a byte-order mark is taken only when zero bytes
// bear it out: as ICU's detector names it, or, without the detector, as the
// scoring finds it.
TEST_F(DetectTranslated, WideEncodingsOnlyWithZeroBytes) {
  const Quarnel::UCSDetLibrary missing("/nonexistent/libicui18n.so.72", SUB_ICU_SUFFIX);
  const struct {
    const char* file;
    const char* encoding;
    const Quarnel::UCSDetLibrary* detector;
  } rows[] = {
      {"utf8-fr", "UTF-16LE", Quarnel::UCSDetLibrary::instance()},
      {"utf8-fr", "UTF-16BE", Quarnel::UCSDetLibrary::instance()},
      {"utf8-fr", "UTF-16LE", &missing},
      {"utf8-fr", "UTF-16BE", &missing},
      {"utf8-fr", "UTF-32LE", &missing},
      {"utf8-fr", "UTF-32BE", &missing},
      {"utf8-ja", "UTF-16BE", &missing},  // kana and kanji hold no zero byte; time lines and spaces do
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.file) + " in " + row.encoding + (row.detector == &missing ? " without" : " with") +
                 " the detector");
    const std::string text = bytesOfFile(row.file);
    ASSERT_FALSE(text.empty());
    const std::string bytes = encodeIn(row.encoding, text);
    const auto detected = detectCharset(bytesOf(bytes), sizeOf(bytes), *row.detector);
    ASSERT_TRUE(detected.has_value());
    EXPECT_EQ(detected->name, row.encoding);
    EXPECT_TRUE(isTrusted(*detected));
  }
}

// A first line longer than the sample is cut; the rest of it still decides.
TEST_F(DetectTranslated, OneLineLongerThanTheSample) {
  const LegacySubtitles& russian = sampleNamed("RussianWindows1251");
  std::string line;
  for (std::size_t i = 0; line.size() < 5000; ++i)
    line += std::string(russian.entries[i % russian.entries.size()]) + " ";
  const std::string bytes = encodeIn("windows-1251", "00:00:01.00,00:00:02.00\n" + line + "\n");
  const auto detected = detect(bytes);
  ASSERT_TRUE(detected.has_value());
  EXPECT_EQ(detected->name, "windows-1251");
}

// A code page ICU names that we hold no figures for competes on its scripts
// alone: Hebrew in ISO-8859-8 reads as it does in windows-1255.
TEST_F(DetectTranslated, HebrewInIso8859_8ReadsRight) {
  std::ifstream in(folder / "he-windows-1255.txt", std::ios::binary);
  std::string sentences;
  for (std::string line; std::getline(in, line);) {
    // Points (niqqud) are not in ISO-8859-8: only the plain sentences are kept.
    if (encodeIn("ISO-8859-8", line).find('\x1A') == std::string::npos) sentences += line + "\n";
  }
  ASSERT_GT(sentences.size(), 200u);
  const std::string bytes = encodeIn("ISO-8859-8", sentences);
  const auto detected = detect(bytes);
  ASSERT_TRUE(detected.has_value());
  EXPECT_EQ(convertToUtf8(detected->name.c_str(), bytesOf(bytes), sizeOf(bytes)), sentences);
}

}  // namespace
}  // namespace Kelvo
