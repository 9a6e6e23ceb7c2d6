#include "output_formats.h"

#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string_view>

#include "markup.h"
#include "text/byte_scan.h"

namespace Kelvo::subhost {

namespace {

std::uint32_t endOf(const ChunkRecord& chunk) { return chunk.timestamp + chunk.duration; }  // wraps like the stream's

std::string timeRange(const ChunkRecord& chunk, char separator) {
  return formatClockTime(chunk.timestamp, separator) + " --> " + formatClockTime(endOf(chunk), separator);
}

// A WebVTT cue ends at an empty line, so an empty line inside a text keeps
// one space.
std::string withoutEmptyLines(const std::string& text) {
  std::string result;
  std::size_t lineStart = 0;
  for (;;) {
    const std::size_t lineEnd = text.find('\n', lineStart);
    const std::string_view line = std::string_view(text).substr(lineStart, lineEnd - lineStart);
    result += line.empty() ? std::string_view(" ") : line;
    if (lineEnd == std::string::npos) return result;
    result += '\n';
    lineStart = lineEnd + 1;
  }
}

// The high bit of each of the eight bytes in `word` that is a control
// character, '"', '\\' or not ASCII: a byte a JSON string cannot take as it
// is. Bits above the lowest may be set for bytes that can; the lowest is
// exact.
std::uint64_t attentionBytes(std::uint64_t word) {
  using namespace bytescan;
  return nonAsciiBytes(word) | bytesBelow(word, 0x20) | bytesEqual(word, '"') | bytesEqual(word, '\\');
}

// `text` as a JSON string, quoted, the way nlohmann-json writes it without
// escaping non-ASCII: the two-letter escapes, other control characters as
// \u00xx. Text that is not UTF-8 goes through nlohmann-json itself, which
// replaces what is ill-formed with U+FFFD.
// It jumps a word at a time to the next byte that needs a look: a whole
// `subhost dump --format json` of bench/run's 1,000,000-entry file took 0.52 s
// of user CPU against 0.61 s looking at every byte (medians of ten
// alternating runs, a loaded 2-core machine).
void appendJsonString(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  const std::size_t outStart = out.size();
  const auto* const begin = reinterpret_cast<const unsigned char*>(text.data());
  const auto* const end = begin + text.size();
  const unsigned char* plain = begin;  // start of the characters not yet written
  out += '"';
  for (const unsigned char* at = begin; at < end;) {
    at = bytescan::skipUnflaggedWords(at, end, attentionBytes);
    if (at == end) break;
    const unsigned char c = *at;
    if (c >= 0x80) {
      const std::size_t length = bytescan::legalSequenceLength(at, end);
      if (length == 0) {
        out.resize(outStart);
        out += nlohmann::json(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        return;
      }
      at += length;
      continue;
    }
    if (c >= 0x20 && c != '"' && c != '\\') {
      ++at;
      continue;
    }
    out.append(reinterpret_cast<const char*>(plain), static_cast<std::size_t>(at - plain));
    plain = ++at;
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += "\\u00";
        out += kHex[c >> 4];
        out += kHex[c & 0xF];
    }
  }
  out.append(reinterpret_cast<const char*>(plain), static_cast<std::size_t>(end - plain));
  out += '"';
}

void appendJsonMember(std::string& out, std::string_view indent, std::string_view key, std::string_view value) {
  out += indent;
  out += '"';
  out += key;
  out += "\": ";
  appendJsonString(out, value);
}

}  // namespace

std::string formatClockTime(std::uint32_t milliseconds, char separator) {
  char text[32];
  std::snprintf(text, sizeof text, "%02lu:%02lu:%02lu%c%03lu", static_cast<unsigned long>(milliseconds / 3600000),
                static_cast<unsigned long>(milliseconds / 60000 % 60),
                static_cast<unsigned long>(milliseconds / 1000 % 60), separator,
                static_cast<unsigned long>(milliseconds % 1000));
  return text;
}

void DumpWriter::begin(const std::string& source, bool probe, bool hasSelected) {
  hasSelected_ = hasSelected;
  switch (format_) {
    case DumpFormat::json:
      out_ += "{\n";
      appendJsonMember(out_, "  ", "source", source);
      out_ += probe ? ",\n  \"probe\": true,\n  \"streams\": [" : ",\n  \"probe\": false,\n  \"streams\": [";
      break;
    case DumpFormat::vtt:
      out_ += "WEBVTT\n\n";
      break;
    case DumpFormat::text:
    case DumpFormat::srt:
      break;
  }
}

void DumpWriter::beginStream(const StreamRecord& stream) {
  streamId_ = stream.id;
  chunkCount_ = 0;
  switch (format_) {
    case DumpFormat::text:
      out_ += "stream " + std::to_string(stream.id) + " \"" + stream.name + "\"";
      if (!stream.language.empty()) out_ += " language " + stream.language;
      if (!stream.region.empty()) out_ += " region " + stream.region;
      if (stream.selected) out_ += " (selected)";
      out_ += "\n\n";
      break;
    case DumpFormat::json:
      out_ += streamCount_ == 0 ? "\n    {\n" : ",\n    {\n";
      out_ += "      \"id\": " + std::to_string(stream.id) + ",\n";
      appendJsonMember(out_, "      ", "name", stream.name);
      out_ += ",\n";
      appendJsonMember(out_, "      ", "language", stream.language);
      out_ += ",\n";
      appendJsonMember(out_, "      ", "region", stream.region);
      out_ += stream.selected ? ",\n      \"selected\": true,\n      \"chunks\": ["
                              : ",\n      \"selected\": false,\n      \"chunks\": [";
      break;
    case DumpFormat::srt:
    case DumpFormat::vtt:
      // The selected stream, else the first.
      converting_ = !converted_ && (stream.selected || (!hasSelected_ && streamCount_ == 0));
      break;
  }
}

void DumpWriter::addChunk(const ChunkRecord& chunk) {
  ++chunkCount_;
  switch (format_) {
    case DumpFormat::text:
      out_ += timeRange(chunk, '.') + "  [" + std::to_string(chunk.timestamp) + " ms, " +
              std::to_string(chunk.duration) + " ms]\n" + chunk.text + "\n\n";
      break;
    case DumpFormat::json:
      out_ += chunkCount_ == 1 ? "\n        {\n          \"timestamp\": " : ",\n        {\n          \"timestamp\": ";
      out_ += std::to_string(chunk.timestamp);
      out_ += ",\n          \"duration\": ";
      out_ += std::to_string(chunk.duration);
      out_ += ",\n";
      appendJsonMember(out_, "          ", "text", chunk.text);
      out_ += "\n        }";
      break;
    case DumpFormat::srt:
      if (!converting_) return;
      out_ += std::to_string(chunkCount_) + "\n" + timeRange(chunk, ',') + "\n" + markupToSubRip(chunk.text) + "\n\n";
      break;
    case DumpFormat::vtt:
      if (!converting_) return;
      if (chunkCount_ == 1) {
        webVttStyles_.addStylesOf(chunk.text);
        out_ += webVttStyles_.styleBlock();
      }
      out_ += timeRange(chunk, '.') + "\n" + withoutEmptyLines(webVttStyles_.cueText(chunk.text)) + "\n\n";
      break;
  }
  drain(kPieceBytes);
}

void DumpWriter::endStream() {
  ++streamCount_;
  switch (format_) {
    case DumpFormat::text:
      out_ += "end of stream " + std::to_string(streamId_) + ", " + std::to_string(chunkCount_) +
              (chunkCount_ == 1 ? " chunk\n\n" : " chunks\n\n");
      break;
    case DumpFormat::json:
      out_ += chunkCount_ == 0 ? "]\n    }" : "\n      ]\n    }";
      break;
    case DumpFormat::srt:
    case DumpFormat::vtt:
      converted_ = converted_ || converting_;
      converting_ = false;
      break;
  }
  drain(kPieceBytes);
}

void DumpWriter::finish() {
  if (format_ == DumpFormat::json) out_ += streamCount_ == 0 ? "]\n}\n" : "\n  ]\n}\n";
  drain(0);
}

void DumpWriter::flush() { drain(0); }

void DumpWriter::drain(std::size_t atLeast) {
  if (out_.size() < atLeast || out_.empty()) return;
  sink_.write(out_.data(), static_cast<std::streamsize>(out_.size()));
  out_.clear();
}

std::string formatPlayedChunk(const ChunkRecord& chunk, PlayStyle style) {
  const std::string text = style == PlayStyle::plain ? markupToPlainText(chunk.text)
                                                     : markupToTerminal(chunk.text, style == PlayStyle::colours);
  return timeRange(chunk, '.') + "\n" + text + "\n\n";
}

}  // namespace Kelvo::subhost
