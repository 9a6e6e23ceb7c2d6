#include "text/parser_utilities.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "base/setting_question.h"
#include "log/log_statements.h"
#include "platform/file_reader.h"
#include "text/charset_detector.h"
#include "text/encoding.h"
#include "text/streamed_decoding.h"
#include "text/text_decoder.h"
#include "text/ucsdet_library.h"
#include "text/utf_codecs.h"
#include <subcontainer/framework/setting.h>
#include <subcontainer/plugin/wire_values.h>

namespace Kelvo {

namespace {

// The owner's answer to a code-page question; a null owner answers nothing.
SettingValue askCodePage(ContainerOwner* owner, const SettingName& question) {
  SettingValue value{};
  value.type = kSettingNotGiven;
  if (owner == nullptr) return value;
  SettingQuestion setting(kSettingKindValue, String<char>::fromView(question.group),
                          String<char>::fromView(question.name));
  owner->getSetting(setting, &value);
  return value;
}

// The converter name that decides how the `count` bytes at `bytes` are
// decoded, empty for none. When a signature decided it, `*skip` is the number
// of its bytes to skip before decoding, and `*markDecoded` tells that the
// signature is decoded with the text instead (a stateful encoding's, which
// sets the decoder's state), so the text begins with the U+FEFF made of it.
String<char> chooseEncoding(ContainerOwner* owner, const std::uint8_t* bytes, std::uint32_t count, std::uint32_t* skip,
                            bool* markDecoded) {
  String<char> name;
  const SettingValue overrideEmbedded = askCodePage(owner, kSettingOverrideEmbedded);
  if (overrideEmbedded.type == kSettingTypeBoolean && overrideEmbedded.payload.boolean == 0) {
    const std::uint32_t signature = detectSignature(bytes, count, name);
    if (signature != 0) {
      *markDecoded = isStatefulEncoding(name.view());
      *skip = *markDecoded ? 0 : signature;
      return name;
    }
  }
  const SettingValue codePage = askCodePage(owner, kSettingCodePageName);
  if (codePage.type == kSettingTypeString && codePage.payload.text != nullptr) name.assign(*codePage.payload.text);
  return name;
}

// The code page detected for the `count` bytes at `bytes`, which declare
// none; empty when they are UTF-8 (`*strict` then true) or no code page is
// trusted, which leaves them to the U+FFFD repair. A null `detector` is the
// process-wide one.
String<char> detectEncoding(const std::uint8_t* bytes, std::uint32_t count, const Quarnel::UCSDetLibrary* detector,
                            bool* strict) {
  String<char> name;
  *strict = isStrictUtf8(bytes, count);
  if (*strict) return name;
  const std::optional<DetectedCharset> detected =
      detectCharset(bytes, count, detector != nullptr ? *detector : *Quarnel::UCSDetLibrary::instance());
  if (!detected) return name;
  logs::kEncodingDetected.log(detected->name.c_str(), static_cast<int>(detected->confidence));
  if (isTrusted(*detected)) name.assign(String<char>(detected->name.c_str(), StandardAllocator<char>::instance()));
  return name;
}

// The longest signature, in bytes.
constexpr std::uint32_t kSignatureBytes = 4;

// U+FEFF in UTF-8.
constexpr std::string_view kMark = "\xEF\xBB\xBF";

bool beginsWithLegalCharacter(const std::uint8_t* bytes, std::size_t count) {
  return isLegalUtf8Sequence(bytes, bytes + count);
}

// Keeps a decoded text up to its first zero (`beforeZero` bytes, when known),
// less the U+FEFF made of a stateful encoding's signature when `markDecoded`,
// and hands it to `*decoded` when it begins with a legal character.
void finishDecoded(String<unsigned char>& converted, bool markDecoded, String<unsigned char>* decoded,
                   std::optional<std::uint32_t> beforeZero = std::nullopt) {
  std::size_t length = beforeZero ? *beforeZero : std::strlen(reinterpret_cast<const char*>(converted.chars));
  if (markDecoded && std::string_view(reinterpret_cast<const char*>(converted.chars), length).starts_with(kMark)) {
    length -= kMark.size();
    std::memmove(converted.chars, converted.chars + kMark.size(), length + 1);
  }
  converted.length = static_cast<std::uint32_t>(length);
  if (beginsWithLegalCharacter(converted.chars, converted.length)) decoded->takeOver(converted);
}

// Decodes the file's `bytes` (a signature of `skip` bytes first) into
// `*decoded`, on the same allocator, and releases them as soon as they are no
// longer needed: bytes that need no decoding become the text themselves, so at
// most one copy besides the result is ever alive. `markDecoded`: the
// signature was decoded with the text, and its U+FEFF is dropped. `strict`
// tells whether the bytes after the signature were found to be well-formed
// UTF-8 already. `*decoded` stays null when the text does not begin with a
// legal character.
void decodeText(const String<char>& encoding, String<unsigned char>& bytes, std::uint32_t skip, bool markDecoded,
                bool strict, String<unsigned char>* decoded) {
  const std::uint8_t* const start = bytes.chars + skip;
  const std::uint32_t size = bytes.length - skip;
  if (!encoding.view().empty()) {
    String<unsigned char> converted(static_cast<const unsigned char*>(nullptr), bytes.allocator);
    const bool ok = convertToUtf8(encoding.chars, start, size, &converted);
    bytes.clear();
    if (ok) finishDecoded(converted, markDecoded, decoded);
    return;
  }
  // No encoding given: the bytes pass as they are, zero bytes included. The
  // first character is judged before the repair, so a text that starts
  // ill-formed still fails.
  if (!beginsWithLegalCharacter(start, size)) return;
  if (strict) {
    decoded->takeOver(bytes);  // nothing was skipped: a signature always names an encoding
    return;
  }
  const std::string repaired = replaceIllFormedUtf8(start, size);
  bytes.clear();
  decoded->takeOver(bytes.allocator->allocate(static_cast<std::uint32_t>(repaired.size()) + 1),
                    static_cast<std::uint32_t>(repaired.size()));
  std::memcpy(decoded->chars, repaired.c_str(), repaired.size() + 1);
}

// The file read through a FileReader, for a reading in pieces.
class FileSource final : public ByteSource {
 public:
  explicit FileSource(platform::FileReader& opened) : file(opened) {}
  bool read(std::uint8_t* buffer, std::uint32_t count, std::uint32_t* got) override {
    return file.read(buffer, count, got) == platform::FileStatus::kOk;
  }
  bool rewind() override { return file.rewind() == platform::FileStatus::kOk; }

 private:
  platform::FileReader& file;
};

long asLong(std::uint64_t value) {
  return static_cast<long>(std::min<std::uint64_t>(value, std::numeric_limits<long>::max()));
}

}  // namespace

bool ParserUtilities::readTextFile(const String<unsigned char>& path, ContainerOwner* owner,
                                   String<unsigned char>* text, std::int32_t length) {
  return readTextFile(path, owner, text, length, nullptr);
}

bool ParserUtilities::readTextFile(const String<unsigned char>& path, ContainerOwner* owner,
                                   String<unsigned char>* text, std::int32_t length,
                                   const Quarnel::UCSDetLibrary* detector) {
  if (text == nullptr || length < kWholeFile) return false;
  const std::string pathText = path.toStdString();
  platform::FileReader file;
  if (!isStrictUtf8(reinterpret_cast<const std::uint8_t*>(pathText.data()),
                    static_cast<std::uint32_t>(pathText.size())) ||
      file.open(pathText.c_str()) != platform::FileStatus::kOk) {
    logs::kOpenFailed.log(pathText.c_str());
    return false;
  }

  const std::uint64_t wanted = length == kWholeFile ? file.size() : static_cast<std::uint64_t>(length);
  // A larger file does not fit the signed 32-bit length.
  if (wanted > kLargestSourceBytes) {
    logs::kAllocationFailed.log(asLong(wanted + 1));
    return false;
  }
  const auto count = static_cast<std::uint32_t>(wanted);

  // The first bytes, where a signature would be, decide with the settings how
  // the text is read.
  std::uint8_t head[kSignatureBytes];
  const std::uint32_t headCount = std::min<std::uint32_t>(count, kSignatureBytes);
  std::uint32_t got = 0;
  if (file.read(head, headCount, &got) != platform::FileStatus::kOk || got != headCount) {
    logs::kShortRead.log(static_cast<long>(count), static_cast<long>(got));
    return false;
  }
  std::uint32_t skip = 0;
  bool markDecoded = false;
  String<char> encoding = chooseEncoding(owner, head, headCount, &skip, &markDecoded);

  String<unsigned char> decoded(static_cast<const unsigned char*>(nullptr), text->allocator);
  // A code page the plug-in decodes itself is decoded while the file is read,
  // so that the file's bytes are never held whole beside the text.
  if (const std::optional<TextDecoder> decoder =
          encoding.view().empty() ? std::nullopt : TextDecoder::named(encoding.view())) {
    FileSource source(file);
    String<unsigned char> converted(static_cast<const unsigned char*>(nullptr), text->allocator);
    const StreamedText streamed = readDecoded(source, count, skip, *decoder, &converted);
    switch (streamed.outcome) {
      case StreamedText::Outcome::kShortRead:
        logs::kShortRead.log(static_cast<long>(count), static_cast<long>(streamed.read));
        return false;
      case StreamedText::Outcome::kNoMemory:
        logs::kAllocationFailed.log(asLong(streamed.blockBytes));
        return false;
      case StreamedText::Outcome::kNothing:
      case StreamedText::Outcome::kChanged:
        return false;
      case StreamedText::Outcome::kDecoded:
        break;
    }
    finishDecoded(converted, markDecoded, &decoded, streamed.beforeZero);
  } else {
    // The bytes are read into a block of the caller's allocator, so that a
    // text that needs no decoding is handed over without a copy.
    String<unsigned char> bytes(static_cast<const unsigned char*>(nullptr), text->allocator);
    try {
      bytes.takeOver(text->allocator->allocate(count + 1), count);
    } catch (const std::bad_alloc&) {
      logs::kAllocationFailed.log(asLong(wanted + 1));
      return false;
    }
    bytes.chars[count] = 0;
    std::memcpy(bytes.chars, head, headCount);
    std::uint32_t rest = 0;
    const platform::FileStatus read = file.read(bytes.chars + headCount, count - headCount, &rest);
    file.close();
    if (read != platform::FileStatus::kOk || rest != count - headCount) {
      logs::kShortRead.log(static_cast<long>(count), static_cast<long>(headCount + rest));
      return false;
    }
    // Only bytes that name no encoding pass undecoded, and only those are checked.
    bool strict = false;
    if (encoding.view().empty()) encoding.assign(detectEncoding(bytes.chars + skip, count - skip, detector, &strict));
    decodeText(encoding, bytes, skip, markDecoded, strict, &decoded);
  }
  if (decoded.chars == nullptr) return false;
  text->takeOver(decoded);
  return true;
}

}  // namespace Kelvo
