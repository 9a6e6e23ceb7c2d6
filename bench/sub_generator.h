// Writes synthetic SUB files that look like real films' subtitles, for the
// benchmarks: an [INFORMATION] header, a style line, then entries with
// increasing "hh:mm:ss.cc,hh:mm:ss.cc" times, each with one or two lines of
// 30 to 60 characters (a "[br]" inside about one entry in four) and a blank
// line after it. Entries come about every 4.8 s, closer together when that
// would pass 99 hours, so the hours keep two digits. The same arguments give
// the same bytes.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace Kelvo::bench {

enum class Encoding { kUtf8, kUtf16Le, kWindows1251 };

namespace generator_detail {

// Mostly English dialogue words, with a few Cyrillic and accented Latin ones
// so that every encoding has work to do (windows-1251 lacks the Latin ones).
constexpr std::string_view kWords[] = {
    "the",    "a",     "to",     "and",       "of",      "I",       "you",     "it",    "in",       "is",      "that",
    "we",     "he",    "she",    "they",      "this",    "what",    "was",     "for",   "on",       "are",     "with",
    "be",     "have",  "not",    "do",        "but",     "at",      "all",     "so",    "if",       "go",      "no",
    "can",    "my",    "me",     "your",      "there",   "here",    "come",    "now",   "know",     "like",    "just",
    "time",   "where", "right",  "think",     "want",    "get",     "out",     "up",    "down",     "back",    "well",
    "yes",    "look",  "tell",   "who",       "never",   "always",  "night",   "house", "money",    "father",  "mother",
    "friend", "door",  "again",  "something", "nothing", "really",  "because", "about", "tomorrow", "morning", "doctor",
    "water",  "train", "letter", "Доброе",    "утро",    "спасибо", "café",    "déjà",  "über",     "mañana"};

// A deterministic number in [low, high] (the standard fixes mt19937's output,
// so every platform draws the same file).
inline std::uint32_t draw(std::mt19937& random, std::uint32_t low, std::uint32_t high) {
  return low + static_cast<std::uint32_t>(random() % (high - low + 1));
}

inline std::string line(std::mt19937& random) {
  const std::size_t target = draw(random, 30, 60);
  const auto word = [&random] { return kWords[draw(random, 0, std::size(kWords) - 1)]; };
  std::string text(word());
  if (text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 'a' + 'A');
  while (text.size() < target) {
    text += ' ';
    text += word();
  }
  // Cut at the target, never inside a UTF-8 sequence, and drop a trailing space.
  std::size_t end = target;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  text.resize(end);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  constexpr char kEndings[] = ".,?!.";
  text += kEndings[draw(random, 0, 4)];
  return text;
}

inline std::string timeOf(std::uint64_t centiseconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%02u:%02u:%02u.%02u", static_cast<unsigned>(centiseconds / 360000),
                static_cast<unsigned>(centiseconds / 6000 % 60), static_cast<unsigned>(centiseconds / 100 % 60),
                static_cast<unsigned>(centiseconds % 100));
  return text;
}

// `utf8` re-encoded; characters windows-1251 lacks become "?".
inline std::string encode(std::string_view utf8, Encoding encoding) {
  if (encoding == Encoding::kUtf8) return std::string(utf8);
  std::string out;
  out.reserve(utf8.size() * 2);
  for (std::size_t i = 0; i < utf8.size();) {
    const auto byte = static_cast<unsigned char>(utf8[i]);
    std::uint32_t code = byte;
    std::size_t length = 1;
    if (byte >= 0xE0) {
      code = ((byte & 0x0Fu) << 12) | ((utf8[i + 1] & 0x3Fu) << 6) | (utf8[i + 2] & 0x3Fu);
      length = 3;
    } else if (byte >= 0xC0) {
      code = ((byte & 0x1Fu) << 6) | (utf8[i + 1] & 0x3Fu);
      length = 2;
    }
    i += length;
    if (encoding == Encoding::kUtf16Le) {
      out += static_cast<char>(code & 0xFF);
      out += static_cast<char>(code >> 8);
    } else if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code >= 0x410 && code <= 0x44F) {
      out += static_cast<char>(0xC0 + (code - 0x410));
    } else if (code == 0x401 || code == 0x451) {
      out += static_cast<char>(code == 0x401 ? 0xA8 : 0xB8);
    } else {
      out += '?';
    }
  }
  return out;
}

}  // namespace generator_detail

// Writes `entries` entries to `path` in `encoding` (UTF-16LE with its
// byte-order mark, the others without). False when the file cannot be written.
inline bool writeSubFile(const std::string& path, std::uint32_t entries, Encoding encoding, std::uint32_t seed = 1) {
  using namespace generator_detail;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  std::mt19937 random(seed);
  // Centiseconds per entry on average: 4.8 s, or less to end before 99 hours.
  const std::uint64_t step =
      std::max<std::uint64_t>(4, std::min<std::uint64_t>(480, 99ull * 360000 / std::max<std::uint32_t>(entries, 1)));
  std::string text = "[INFORMATION]\n[TITLE]Generated " + std::to_string(entries) +
                     "\n[AUTHOR]bench\n[SOURCE]\n[PRG]\n[FILEPATH]\n[DELAY]0\n[CD TRACK]0\n[COMMENT]generated\n"
                     "[END INFORMATION]\n[SUBTITLE]\n[COLF]&HFFFFFF,[STYLE]bd,[SIZE]18,[FONT]Arial\n";
  bool written = encoding != Encoding::kUtf16Le || std::fwrite("\xFF\xFE", 1, 2, file) == 2;
  std::uint64_t time = 100;
  for (std::uint32_t i = 0; i < entries && written; ++i) {
    time += draw(random, static_cast<std::uint32_t>(step / 4), static_cast<std::uint32_t>(step / 2));
    const std::uint64_t start = time;
    time += draw(random, static_cast<std::uint32_t>(step / 2), static_cast<std::uint32_t>(step - step / 4));
    std::vector<std::string> lines{line(random)};
    if (draw(random, 0, 99) < 55) lines.push_back(line(random));
    if (draw(random, 0, 99) < 25) {
      std::string& broken = lines[draw(random, 0, static_cast<std::uint32_t>(lines.size() - 1))];
      const std::size_t space = broken.find(' ', broken.size() / 2);
      if (space != std::string::npos) broken.replace(space, 1, "[br]");
    }
    text += timeOf(start) + "," + timeOf(time) + "\n";
    for (const std::string& each : lines) text += each + "\n";
    text += "\n";
    if (text.size() >= (1u << 20) || i + 1 == entries) {
      const std::string bytes = encode(text, encoding);
      written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
      text.clear();
    }
  }
  if (entries == 0 && written) {
    const std::string bytes = encode(text, encoding);
    written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  }
  return std::fclose(file) == 0 && written;
}

}  // namespace Kelvo::bench
