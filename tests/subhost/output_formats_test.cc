/*
 * Checks the dump output formats on DumpRecord values: clock-time formatting, the text listing,
 * JSON compared both with a fixed document and with nlohmann-json writing the same tree, SubRip
 * and WebVTT conversion of a single stream, the incremental DumpWriter, and the rendering of a
 * played chunk. sampleDump supplies a shared record with two streams, the second one selected,
 * that most tests start from or alter. SubRip and WebVTT convert only the selected stream, or the
 * first stream when none is selected.
 */
#include "output_formats.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "dump_record.h"

namespace Kelvo::subhost {
namespace {

TEST(OutputFormats, ClockTimesHaveHoursMinutesSecondsAndMilliseconds) {
  struct Case {
    std::uint32_t milliseconds;
    char separator;
    const char* text;
  };
  // Hours are not limited to two digits or 24: 4294960456 ms is 1193 h (4294800000) plus 160456
  // ms, which is 2 min 40.456 s.
  const Case cases[] = {
      {0, '.', "00:00:00.000"},          {1500, '.', "00:00:01.500"},
      {3599999, ',', "00:59:59,999"},    {36000000, '.', "10:00:00.000"},
      {360000000, '.', "100:00:00.000"}, {4294960456u, '.', "1193:02:40.456"},  // -6840 ms read as unsigned
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.milliseconds);
    EXPECT_EQ(formatClockTime(c.milliseconds, c.separator), c.text);
  }
}

// Two streams, the second selected; an empty line inside a text; a chunk
// whose end wraps past 32 bits.
DumpRecord sampleDump() {
  DumpRecord dump;
  dump.source = "file:///films/a%20b.sub";
  dump.probe = true;
  // Each DumpedStream is a StreamRecord {id, name, language, region, selected} followed by its
  // chunks {timestamp, duration, text}.
  dump.streams = {
      DumpedStream{{7, "a b.sub", "de", "AT", false}, {{1000, 2500, "<b>Hallo</b>"}}},
      DumpedStream{
          {9, "b.sub", "", "", true},
          {{500, 1000, "<font color=\"#FFFFFF\">one\n\nthree</font>"}, {4294967000u, 1000, "Fish & <i>chips</i>"}}},
  };
  return dump;
}

TEST(OutputFormats, TextNamesEachStreamAndShowsChunksWithTheirTimes) {
  // The header names the id, the quoted name, language and region only when set, and "(selected)";
  // each chunk shows start and end times, then the raw timestamp and duration, then its markup
  // unchanged; the footer counts chunks, singular or plural.
  EXPECT_EQ(formatAsText(sampleDump()),
            "stream 7 \"a b.sub\" language de region AT\n"
            "\n"
            "00:00:01.000 --> 00:00:03.500  [1000 ms, 2500 ms]\n"
            "<b>Hallo</b>\n"
            "\n"
            "end of stream 7, 1 chunk\n"
            "\n"
            "stream 9 \"b.sub\" (selected)\n"
            "\n"
            "00:00:00.500 --> 00:00:01.500  [500 ms, 1000 ms]\n"
            "<font color=\"#FFFFFF\">one\n"
            "\n"
            "three</font>\n"
            "\n"
            "1193:02:47.000 --> 00:00:00.704  [4294967000 ms, 1000 ms]\n"
            "Fish & <i>chips</i>\n"
            "\n"
            "end of stream 9, 2 chunks\n"
            "\n");
}

TEST(OutputFormats, JsonIsTheDocumentOfTheDesignNotesInItsKeyOrder) {
  DumpRecord dump = sampleDump();
  // Only the first stream is kept, and a chunk with a quote and a lone 0xFF byte is added: the
  // quote is escaped and the invalid byte becomes the U+FFFD replacement character.
  dump.streams.resize(1);
  dump.streams[0].chunks.push_back({2000, 100, "Quote \" and \xFF byte"});
  EXPECT_EQ(formatAsJson(dump),
            "{\n"
            "  \"source\": \"file:///films/a%20b.sub\",\n"
            "  \"probe\": true,\n"
            "  \"streams\": [\n"
            "    {\n"
            "      \"id\": 7,\n"
            "      \"name\": \"a b.sub\",\n"
            "      \"language\": \"de\",\n"
            "      \"region\": \"AT\",\n"
            "      \"selected\": false,\n"
            "      \"chunks\": [\n"
            "        {\n"
            "          \"timestamp\": 1000,\n"
            "          \"duration\": 2500,\n"
            "          \"text\": \"<b>Hallo</b>\"\n"
            "        },\n"
            "        {\n"
            "          \"timestamp\": 2000,\n"
            "          \"duration\": 100,\n"
            "          \"text\": \"Quote \\\" and \xEF\xBF\xBD byte\"\n"
            "        }\n"
            "      ]\n"
            "    }\n"
            "  ]\n"
            "}\n");
  // An empty record still writes all three keys, with an empty streams array.
  EXPECT_EQ(formatAsJson(DumpRecord{}), "{\n  \"source\": \"\",\n  \"probe\": false,\n  \"streams\": []\n}\n");
}

// The document as nlohmann-json writes it when it builds the whole tree.
std::string jsonDocumentOf(const DumpRecord& dump) {
  // ordered_json keeps keys in insertion order, which gives the same key order as formatAsJson.
  nlohmann::ordered_json streams = nlohmann::ordered_json::array();
  for (const DumpedStream& stream : dump.streams) {
    nlohmann::ordered_json chunks = nlohmann::ordered_json::array();
    for (const ChunkRecord& chunk : stream.chunks) {
      chunks.push_back({{"timestamp", chunk.timestamp}, {"duration", chunk.duration}, {"text", chunk.text}});
    }
    streams.push_back({{"id", stream.id},
                       {"name", stream.name},
                       {"language", stream.language},
                       {"region", stream.region},
                       {"selected", stream.selected},
                       {"chunks", std::move(chunks)}});
  }
  const nlohmann::ordered_json document = {
      {"source", dump.source}, {"probe", dump.probe}, {"streams", std::move(streams)}};
  // Two-space indent, ensure_ascii false so valid UTF-8 is written unchanged, and the replace
  // error handler so invalid UTF-8 becomes U+FFFD instead of throwing; the trailing newline
  // matches formatAsJson.
  return document.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

// Texts of control characters, quotes, backslashes, DEL, well-formed UTF-8
// of every length and its broken pieces (cut, overlong, surrogate, above
// U+10FFFF, stray continuation), long runs of ASCII between them, and
// streams without chunks.
TEST(OutputFormats, JsonIsWrittenAsNlohmannJsonWritesTheWholeDocument) {
  const std::vector<std::string> pieces = {"a",
                                           "plain text ",
                                           "\"",
                                           "\\",
                                           "/",
                                           "\b",
                                           "\f",
                                           "\n",
                                           "\r",
                                           "\t",
                                           std::string(1, '\0'),
                                           "\x01",
                                           "\x1f",
                                           "\x7f",
                                           " ",
                                           "\xC3\xA9",
                                           "\xD0\xBC",
                                           "\xE2\x82\xAC",
                                           "\xF0\x9F\x98\x80",
                                           "\xEF\xBF\xBD",
                                           "\xC3",
                                           "\xE2\x82",
                                           "\xF0\x9F\x98",
                                           "\xC0\xAF",
                                           "\xE0\x80\xAF",
                                           "\xED\xA0\x80",
                                           "\xF4\x90\x80\x80",
                                           "\xF5",
                                           "\xFF",
                                           "\x80",
                                           "\xBF",
                                           "0123456789abcdefghijklmnopqrstuvwxyz"};
  // A fixed seed makes the 2000 rounds identical on every run, so the round number reported on
  // failure can be replayed.
  std::mt19937 random(20261211);
  for (int round = 0; round < 2000; ++round) {
    DumpRecord dump;
    dump.probe = round % 2 == 0;
    dump.source = "file:///" + pieces[random() % pieces.size()];
    // With 0 to 2 streams, 0 to 3 chunks and 0 to 11 pieces per text, records without streams,
    // streams without chunks and empty texts all occur.
    const std::size_t streamCount = random() % 3;
    for (std::size_t s = 0; s < streamCount; ++s) {
      // Ids and names come from the generator; only the stream at index 1 is selected.
      DumpedStream stream{{random(), pieces[random() % pieces.size()], "de", "", s == 1}, {}};
      const std::size_t chunkCount = random() % 4;
      for (std::size_t c = 0; c < chunkCount; ++c) {
        std::string text;
        const std::size_t pieceCount = random() % 12;
        for (std::size_t p = 0; p < pieceCount; ++p) text += pieces[random() % pieces.size()];
        stream.chunks.push_back({static_cast<std::uint32_t>(random()), static_cast<std::uint32_t>(random()), text});
      }
      dump.streams.push_back(stream);
    }
    const std::string expected = jsonDocumentOf(dump);
    // ASSERT stops at the first differing round instead of reporting thousands.
    ASSERT_EQ(formatAsJson(dump), expected) << "round " << round;
  }
}

TEST(OutputFormats, SubRipNumbersTheSelectedStreamsChunksAsReadersTakeThem) {
  // Only the selected stream 9 is written, its chunks numbered from 1 with comma separators; the
  // empty line inside the first chunk gets a no-break space and the font tag is kept.
  EXPECT_EQ(formatAsSrt(sampleDump()),
            "1\n"
            "00:00:00,500 --> 00:00:01,500\n"
            "<font color=\"#FFFFFF\">one\n"
            "\xC2\xA0\n"
            "three</font>\n"
            "\n"
            "2\n"
            "1193:02:47,000 --> 00:00:00,704\n"
            "Fish & <i>chips</i>\n"
            "\n");
}

TEST(OutputFormats, WebVttStylesTheSelectedStreamsCuesFromItsFirstChunk) {
  // The STYLE block holds the classes of the selected stream's first chunk; the blank line inside
  // a cue becomes a single space, & is escaped and <i> is kept.
  EXPECT_EQ(formatAsWebVtt(sampleDump()),
            "WEBVTT\n"
            "\n"
            "STYLE\n"
            "::cue(.font1) { color: #FFFFFF; }\n"
            "\n"
            "00:00:00.500 --> 00:00:01.500\n"
            "<c.font1>one\n"
            " \n"
            "three</c>\n"
            "\n"
            "1193:02:47.000 --> 00:00:00.704\n"
            "Fish &amp; <i>chips</i>\n"
            "\n");
  // A style first seen after the first cue has no class: its text is plain.
  DumpRecord dump = sampleDump();
  // The red font appears only in the second chunk and so gets no class; only the white one,
  // collected as font1 from the first chunk, becomes a span.
  dump.streams[1].chunks[1].text = "<font color=\"#FF0000\">red</font> <font color=\"#FFFFFF\">white</font>";
  // The comparison starts at the second cue's start time as found in the unchanged output, which
  // is valid because only the second chunk differs and the text before it is the same.
  EXPECT_EQ(formatAsWebVtt(dump).substr(formatAsWebVtt(sampleDump()).find("1193")),
            "1193:02:47.000 --> 00:00:00.704\n"
            "red <c.font1>white</c>\n"
            "\n");
}

TEST(OutputFormats, WithoutASelectionTheFirstStreamIsConverted) {
  DumpRecord dump = sampleDump();
  // With no stream selected the first stream, id 7, is converted; with no streams SubRip writes
  // nothing and WebVTT only its header and a blank line.
  dump.streams[1].selected = false;
  EXPECT_EQ(formatAsSrt(dump), "1\n00:00:01,000 --> 00:00:03,500\n<b>Hallo</b>\n\n");
  EXPECT_EQ(formatAsWebVtt(dump), "WEBVTT\n\n00:00:01.000 --> 00:00:03.500\n<b>Hallo</b>\n\n");
  EXPECT_EQ(formatAsSrt(DumpRecord{}), "");
  EXPECT_EQ(formatAsWebVtt(DumpRecord{}), "WEBVTT\n\n");
}

// Every format hands a chunk on before its stream ends once a piece is full,
// and flush() hands on whatever is held; SubRip and WebVTT drop the chunks
// of the streams they do not convert.
TEST(OutputFormats, ChunksAreWrittenAsTheyArrive) {
  // A text of kPieceBytes characters makes one chunk fill a piece, so the writer must pass it on
  // at once, while the short second chunk stays held until flush().
  const std::string big(DumpWriter::kPieceBytes, 'x');
  for (const DumpFormat format : {DumpFormat::text, DumpFormat::json, DumpFormat::srt, DumpFormat::vtt}) {
    SCOPED_TRACE(static_cast<int>(format));
    std::ostringstream sink;
    DumpWriter writer(format, sink);
    writer.begin("file:///a.sub", true, true);
    // Stream 1 is not selected, so SubRip and WebVTT leave its chunk out while text and JSON write
    // it.
    writer.beginStream(StreamRecord{1, "other.sub", "", "", false});
    writer.addChunk(ChunkRecord{0, 10, "dropped " + big});
    writer.endStream();
    writer.beginStream(StreamRecord{2, "a.sub", "", "", true});
    // The sink size before the selected stream's chunks, to show that something was written after
    // it.
    const std::size_t before = sink.str().size();
    writer.addChunk(ChunkRecord{1000, 500, "first " + big});
    EXPECT_NE(sink.str().find("first " + big), std::string::npos);
    writer.addChunk(ChunkRecord{2000, 500, "second"});
    EXPECT_EQ(sink.str().find("second"), std::string::npos);
    writer.flush();
    EXPECT_NE(sink.str().find("second"), std::string::npos);
    const bool converted = format == DumpFormat::srt || format == DumpFormat::vtt;
    EXPECT_EQ(converted, sink.str().find("dropped") == std::string::npos);
    EXPECT_GT(sink.str().size(), before);
  }
}

TEST(OutputFormats, PlayedChunksShowTheirTimesAndRenderedText) {
  // formatPlayedChunk writes the time range and the chunk rendered for the style: plain drops the
  // tags, attributes keeps bold without colour, and colours adds the red foreground and its
  // default-colour end before the final reset.
  const ChunkRecord chunk{61000, 1500, "<font color=\"#FF0000\"><b>Hi</b>\nthere</font>"};
  const std::string range = "00:01:01.000 --> 00:01:02.500\n";
  EXPECT_EQ(formatPlayedChunk(chunk, PlayStyle::plain), range + "Hi\nthere\n\n");
  EXPECT_EQ(formatPlayedChunk(chunk, PlayStyle::attributes), range + "\x1b[1mHi\x1b[22m\nthere\x1b[0m\n\n");
  EXPECT_EQ(formatPlayedChunk(chunk, PlayStyle::colours),
            range + "\x1b[38;2;255;0;0m\x1b[1mHi\x1b[22m\nthere\x1b[39m\x1b[0m\n\n");
}

}  // namespace
}  // namespace Kelvo::subhost
