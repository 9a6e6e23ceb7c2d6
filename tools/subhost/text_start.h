// How a file's text begins, as the reference host reads it by itself to tell
// why the plug-in refused a file it could read: the signature, the first
// byte and character, and the first line that is no header line. The host
// converts no code page; it reads the lines only of a text that reaches the
// plug-in's parser as its bytes. Stateless; any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Kelvo::subhost {

// The longest first line a refusal quotes, in characters.
inline constexpr std::size_t kQuotedCharacters = 60;

struct TextStart {
  // A signature that the plug-in honours, and nothing after it.
  bool onlySignature = false;
  // The text to decode begins with a zero byte, as binary formats do.
  bool zeroFirst = false;
  // Whether the plug-in's parser reads the bytes unconverted (no code page,
  // and no signature but UTF-8's), so that the host sees its lines.
  bool readable = false;
  // When readable: whether the text has a line that is no header line, and
  // whether header lines (lines that begin with "[") come before it.
  bool hasFirstLine = false;
  bool afterHeader = false;
  // That line cut to kQuotedCharacters characters ("..." after a cut), when it
  // is UTF-8: bytes of another code page the host cannot show as the plug-in
  // reads them.
  std::optional<std::string> firstLine;
};

// How the text in `bytes` begins for a plug-in that honours a signature at
// its start when `honourSignature` and was given a code page when
// `codepageGiven`.
TextStart examineTextStart(std::string_view bytes, bool honourSignature, bool codepageGiven);

}  // namespace Kelvo::subhost
