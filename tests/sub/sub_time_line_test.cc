/*
 * Checks readTimeLine, which reads the start and end milliseconds of a line holding two times
 * separated by a comma. It also checks containsTimeLine, which tells whether any line of a text
 * sample is such a line. The rows cover the general form and lines that come close to the plain
 * two-digit form, which must still be read by the general rules or refused. Times are unsigned
 * 32-bit milliseconds, so very large hours and negative times wrap.
 */
#include "sub/sub_time_line.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Kelvo {
namespace {

struct TimeLineCase {
  const char* name;
  std::string_view line;
  bool reads;
  std::uint32_t start;
  std::uint32_t end;
};

// The forms a time line takes: each time's own fraction form, signs and
// white space before the numbers, and a line that ends inside the second time.
TEST(ReadTimeLine, ReadsEachFormOfATimeLine) {
  // Each field is a number, and the fraction is scaled by its digit count. "1:2:3.4" gives 3600000
  // + 120000 + 3000 + 400 = 3723400 ms, ".50" gives 500 and ".505" gives 505. A sign may come
  // before the fraction, so ".-5" takes 500 away. Reading stops at the first non-digit after a
  // fraction, so trailing text is ignored.
  const TimeLineCase rows[] = {
      {"TwoDigitFields", "00:00:01.00,00:00:02.50", true, 1000, 2500},
      {"ShortFieldsAndTrailingText", "1:2:3.4,5:6:7.8 and more", true, 3723400, 18367800},
      {"HoursWrapAround", "99999999999:0:0.0,0:0:0.0", true, 3068989824u, 0},
      {"SpaceBeforeTheSecondTime", "00:00:01.00, 00:00:02.00", true, 1000, 2000},
      {"NegativeSecondTime", "00:00:01.00,-00:00:02.00", true, 1000, 4294965296u},
      {"SignedFraction", "00:00:01.+5,00:00:02.00", true, 1500, 2000},
      {"FirstTimeWithoutFraction", "00:00:01,00:00:02.5", true, 1000, 2500},
      {"SecondTimeWithoutFraction", "00:00:01.5,00:00:02", true, 1500, 2000},
      {"CommaFractions", "00:01:37,39,00:01:39,76", true, 97390, 99760},
      {"LineEndsAfterTheSecondPoint", std::string_view("00:00:01.00,00:00:02.50", 21), true, 1000, 2000},
      // The plain two-digit form and the lines that only nearly have it.
      {"PlainWithTrailingText", "01:02:03.45,01:02:04.56 x", true, 3723450, 3724560},
      {"PlainAtItsLargest", "99:59:59.99,99:59:59.99\r", true, 359999990, 359999990},
      {"PlainButAThirdEndFractionDigit", "00:00:01.00,00:00:02.505", true, 1000, 2505},
      {"PlainButThreeHourDigits", "100:00:01.00,00:00:02.50", true, 360001000, 2500},
      {"PlainCutInsideTheLastFraction", std::string_view("00:00:01.00,00:00:02.55", 22), true, 1000, 2500},
      {"PlainButANegativeFraction", "00:00:01.00,00:00:02.-5", true, 1000, 1500},
      {"PlainButALetterForTheLastDigit", "00:00:01.00,00:00:02.5x", true, 1000, 2500},
      {"PlainButALetterForAnHourDigit", "0a:00:01.00,00:00:02.50", false, 0, 0},
      {"PlainButAColonForThePoint", "00:00:01:00,00:00:02.50", false, 0, 0},
      // ':' and '?' share a digit's high half: only their low half tells them apart.
      {"PlainButAColonForAMinuteDigit", "00:0::01.00,00:00:02.50", false, 0, 0},
      {"PlainButAQuestionMarkForTheLastDigit", "00:00:01.00,00:00:02.5?", true, 1000, 2500},
      {"BrokenSeparator", "00:00:01.00;00:00:02.00", false, 0, 0},
      {"OneTimeOnly", "12:30:00.5 words", false, 0, 0},
  };
  for (const TimeLineCase& row : rows) {
    // The line as a bounded view, and as a NUL-terminated copy.
    const std::string terminated(row.line);
    // Both forms must give the same answer: a reader that stops at the view's end and one that
    // stops at the NUL have to agree. For the cut rows, the copy holds only the view's bytes.
    for (const ScanCursor line : {ScanCursor(row.line), ScanCursor(terminated.c_str())}) {
      SCOPED_TRACE(row.name);
      const std::optional<SubTimes> times = readTimeLine(line);
      ASSERT_EQ(times.has_value(), row.reads);
      if (!row.reads) continue;
      EXPECT_EQ(times->start, row.start);
      EXPECT_EQ(times->end, row.end);
    }
  }
}

struct ProbeCase {
  const char* name;
  std::string_view text;
  bool found;
};

TEST(ContainsTimeLine, LooksAtEveryLineInOrder) {
  // A time line is found after header lines, after a byte-order mark or with CR endings. The
  // search ends at a NUL, so a time line after one is not seen, and a line cut short by the end of
  // the sample does not count.
  const ProbeCase rows[] = {
      {"OneTimeLine", "00:00:01.00,00:00:02.00", true},
      {"AfterHeaderWithCrEndings", "[INFORMATION]\r[SUBTITLE]\r00:00:01.00,00:00:02.00\rx\r", true},
      {"GluedToAByteOrderMark",
       "\xEF\xBB\xBF"
       "00:00:01.00,00:00:02.00\r\nx",
       true},
      {"WithoutFractions", "1:2:3,4:5:6\n", true},
      {"CommaForms", "x\n00:01:37,39,00:01:39,76\n", true},
      {"OnlyHeaderLines", "[INFORMATION]\n[COLF]&HFFFFFF\n[SUBTITLE]\n", false},
      {"OnlyBrokenTimeLine", "00:00:01.00;00:00:02.00\n", false},
      {"MicroDvd", "{1}{1}29.970\n{10}{20}Hello\n", false},
      {"Srt", "1\n00:00:01,000 --> 00:00:02,000\nHello\n", false},
      {"CutByTheSample", "[SUBTITLE]\n00:00:01.00,00:0", false},
      {"AfterANul",
       std::string_view("x\n\0"
                        "00:00:01.00,00:00:02.00\n",
                        27),
       false},
      {"Empty", "", false},
  };
  for (const ProbeCase& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(containsTimeLine(row.text), row.found);
  }
}

}  // namespace
}  // namespace Kelvo
