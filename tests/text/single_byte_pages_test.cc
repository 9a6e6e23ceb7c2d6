// The single-byte code pages read through their tables, against ICU's own
// conversion of the same bytes (on Windows, the stand-in's, which holds ICU's
// tables of these pages).
#include "text/single_byte_pages.h"

#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <string_view>

#include "reference_conversions.h"
#include "text/encoding.h"

namespace Kelvo {
namespace {

struct Candidate {
  const char* name;
  const char* languages;
  bool singleByte;
  const char* superset = nullptr;
};
constexpr Candidate kCandidates[] = {
#include "text/code_page_candidates.inc"
};

const std::uint8_t* bytesOf(const std::string& text) { return reinterpret_cast<const std::uint8_t*>(text.data()); }
std::uint32_t sizeOf(const std::string& text) { return static_cast<std::uint32_t>(text.size()); }

// ICU's own conversion to UTF-8, in one call through its converters, without
// the plug-in's tables.
std::string icuReads(const char* page, const std::string& text) {
  char16_t* units = nullptr;
  std::uint32_t count = 0;
  if (!toUtf16(page, bytesOf(text), sizeOf(text), &units, &count)) return "ICU cannot read it";
  const std::unique_ptr<char16_t[]> ownedUnits(units);
  std::uint8_t* bytes = nullptr;
  std::uint32_t byteCount = 0;
  if (!fromUtf16("utf8", units, count, &bytes, &byteCount)) return "ICU cannot write it";
  const std::unique_ptr<std::uint8_t[]> ownedBytes(bytes);
  return std::string(reinterpret_cast<const char*>(bytes), byteCount);
}

std::string tableReads(const SingleBytePage& page, const std::string& text) {
  std::string out(page.decodedLength(bytesOf(text), text.size()), '\0');
  page.decodeInto(bytesOf(text), text.size(), reinterpret_cast<std::uint8_t*>(out.data()));
  return out;
}

// Every byte after every byte: a text of all 65,536 pairs.
std::string everyPair() {
  std::string text;
  for (int first = 0; first < 256; ++first) {
    for (int second = 0; second < 256; ++second) {
      text += static_cast<char>(first);
      text += static_cast<char>(second);
    }
  }
  return text;
}

TEST(SingleBytePages, EveryCandidatePageReadsEveryByteAsIcuDoes) {
  const std::string pairs = everyPair();
  std::mt19937 random(11);
  int pages = 0;
  for (const Candidate& candidate : kCandidates) {
    if (!candidate.singleByte) continue;
    SCOPED_TRACE(candidate.name);
    ++pages;
    const SingleBytePage* page = singleBytePageNamed(candidate.name);
    ASSERT_NE(page, nullptr);
    for (int byte = 0; byte < 256; ++byte) {
      const std::string alone(1, static_cast<char>(byte));
      ASSERT_EQ(tableReads(*page, alone), icuReads(candidate.name, alone)) << "byte " << byte;
    }
    EXPECT_EQ(tableReads(*page, pairs), icuReads(candidate.name, pairs));
    // Texts of every length up to a few blocks, mostly ASCII or mostly not,
    // through the conversion that readTextFile makes.
    for (std::size_t length = 1; length < 80; ++length) {
      for (const int highShare : {10, 60}) {
        std::string text(length, '\0');
        for (char& c : text) {
          c = static_cast<char>(static_cast<int>(random() % 100) < highShare ? 0x80 + random() % 128 : random() % 128);
        }
        ASSERT_EQ(convertToUtf8(candidate.name, bytesOf(text), sizeOf(text)), icuReads(candidate.name, text))
            << length << " bytes, " << highShare << "% beyond ASCII";
      }
    }
  }
  EXPECT_EQ(pages, 19);
}

TEST(SingleBytePages, OnlyTheCandidatePagesByTheirOwnNamesHaveTables) {
  const struct {
    const char* name;
    bool table;
  } rows[] = {
      {"windows-1251", true},
      {"Windows_1251", true},  // case, "-" and "_" do not count
      {"KOI8-U", true},
      {"iso-8859-15", true},
      {"cp1251", false},  // an alias ICU knows: its converter reads it
      {"Shift_JIS", false},
      {"UTF-8", false},
      {"no-such-code-page", false},
      {"", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(singleBytePageNamed(row.name) != nullptr, row.table);
  }
}

TEST(SingleBytePages, APageIcuCannotReadByteByByteHasNoTable) {
  SingleBytePage page;
  EXPECT_FALSE(page.readFromIcu("no-such-code-page"));
  // Where ICU itself is bound: a page of double-byte characters reads its
  // bytes in pairs.
  if (icuReads("Shift_JIS", "a") == "a") {
    SingleBytePage doubleByte;
    EXPECT_FALSE(doubleByte.readFromIcu("Shift_JIS"));
  }
}

}  // namespace
}  // namespace Kelvo
