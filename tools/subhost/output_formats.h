// What `subhost dump` and `subhost play` print: the chunks the plug-in handed
// out, as readable text, one JSON document, SubRip or WebVTT.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>

#include "chunk_record.h"
#include "markup.h"
#include "options.h"

namespace Kelvo::subhost {

// What the dump says about a stream before its chunks.
struct StreamRecord {
  std::uint64_t id = 0;
  std::string name;
  std::string language;
  std::string region;
  bool selected = false;
};

// "HH:MM:SS.mmm" (at least two digits of hours), the fraction after
// `separator`. Times are unsigned: a negative start reads as a large one.
std::string formatClockTime(std::uint32_t milliseconds, char separator = '.');

// Writes a dump in one of the formats to `sink` as its parts arrive, so that
// no copy of every chunk is kept: begin() once, then per stream
// beginStream(), its chunks in the order of delivery with addChunk(), and
// endStream(), and finish(). The text goes to `sink` in pieces of about
// kPieceBytes as it is written; flush() hands on what is held, so that a
// dump that fails half way has printed what was read before.
//   text: per stream a line naming it, then per chunk its start and end, its
//     time stamp and duration in ms, and its text with the markup, and an
//     empty line; then a line with the stream's chunk count.
//   json: {"source", "probe", "streams": [{"id", "name", "language",
//     "region", "selected", "chunks": [{"timestamp", "duration", "text"}]}]},
//     indented by two spaces; bytes that are not UTF-8 become U+FFFD in the
//     JSON strings.
//   srt: the selected stream (the first when begin() was told that none is)
//     as SubRip, its markup as readers take it (markupToSubRip). The other
//     streams' chunks are dropped.
//   vtt: the same stream as WebVTT (WebVttStyles). The styles of the
//     stream's first chunk become the classes of a STYLE block before its
//     cue: the plug-in wraps every chunk of a file in the same style, its
//     header's, so these are the stream's. A font tag first seen in a later
//     chunk (one that a file wrote into its text) has no class, and its text
//     is written without a span.
class DumpWriter {
 public:
  static constexpr std::size_t kPieceBytes = 1 << 16;

  // Requires: `sink` outlives the writer.
  DumpWriter(DumpFormat format, std::ostream& sink) : format_(format), sink_(sink) {}
  // `hasSelected`: whether one of the streams to come is selected.
  void begin(const std::string& source, bool probe, bool hasSelected = true);
  void beginStream(const StreamRecord& stream);
  void addChunk(const ChunkRecord& chunk);
  void endStream();
  // Writes the rest of the dump. Requires: every beginStream() was ended.
  void finish();
  // Hands what is written so far to the sink.
  void flush();

 private:
  // Hands what out_ holds to the sink once it is a piece.
  void drain(std::size_t atLeast);

  DumpFormat format_;
  std::ostream& sink_;
  std::string out_;  // written but not yet handed to the sink
  bool hasSelected_ = true;
  std::uint64_t streamId_ = 0;  // the current stream's
  std::size_t streamCount_ = 0;
  std::size_t chunkCount_ = 0;  // of the current stream
  bool converting_ = false;     // srt, vtt: the current stream is the one written
  bool converted_ = false;      // srt, vtt: that stream has been written
  WebVttStyles webVttStyles_;   // vtt: the classes of the style block
};

// How `subhost play` shows the markup: as text without tags, as terminal
// attributes (bold, italic, underline), or as attributes and colours.
enum class PlayStyle { plain, attributes, colours };

// One chunk as `subhost play` shows it: its start and end, then its text in
// `style` (markupToTerminal, markupToPlainText), and an empty line.
std::string formatPlayedChunk(const ChunkRecord& chunk, PlayStyle style);

}  // namespace Kelvo::subhost
