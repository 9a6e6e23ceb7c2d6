#include "file_url.h"

namespace Kelvo::subhost {

namespace {

// Letters, digits, the unreserved marks, '/' and ':' stay literal, so separators and a drive colon
// remain readable.
bool isKeptAsIs(unsigned char byte) {
  if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9')) return true;
  switch (byte) {
    case '-':
    case '.':
    case '_':
    case '~':
    case '/':
    case ':':
      return true;
    default:
      return false;
  }
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Whether `text` starts with `prefix`, which is in lower case, in any letter case.
bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    const char c = text[i];
    const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    if (lower != prefix[i]) return false;
  }
  return true;
}

}  // namespace

std::string percentDecode(std::string_view text) {
  std::string decoded;
  decoded.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A '%' needs two characters after it: at i = 0 in "%41", 2 < 3 holds and the escape decodes
    // to byte 0x41. A malformed escape is copied as it stands.
    const int high = text[i] == '%' && i + 2 < text.size() ? hexDigit(text[i + 1]) : -1;
    const int low = high >= 0 ? hexDigit(text[i + 2]) : -1;
    if (low < 0) {
      decoded += text[i];
      continue;
    }
    // For "%2F" this gives 2 * 16 + 15 = 47.
    decoded += static_cast<char>(high * 16 + low);
    // This skips the two digits; the loop's ++i steps past the last one.
    i += 2;
  }
  return decoded;
}

// Only the scheme is checked, in any letter case, so this accepts forms that localPathOfFileUrl
// later refuses.
bool isFileUrl(std::string_view argument) { return startsWithIgnoringCase(argument, "file:"); }

std::optional<std::filesystem::path> localPathOfFileUrl(std::string_view url) {
  constexpr std::string_view kScheme = "file://";
  constexpr std::string_view kLocalHost = "localhost";
  if (!startsWithIgnoringCase(url, kScheme)) return std::nullopt;
  std::string_view rest = url.substr(kScheme.size());
  if (startsWithIgnoringCase(rest, kLocalHost)) rest.remove_prefix(kLocalHost.size());
  if (!rest.starts_with('/') || rest.find_first_of("?#") != std::string_view::npos) return std::nullopt;
  // Unlike percentDecode, which copies bad escapes, this refuses the whole URL, and %00 is refused
  // because it would put a zero byte into the path.
  for (std::size_t at = rest.find('%'); at != std::string_view::npos; at = rest.find('%', at + 1)) {
    if (at + 2 >= rest.size() || hexDigit(rest[at + 1]) < 0 || hexDigit(rest[at + 2]) < 0) return std::nullopt;
    if (rest[at + 1] == '0' && rest[at + 2] == '0') return std::nullopt;
  }
  const std::string decoded = percentDecode(rest);
  // "/C:/a.sub", the form toFileUrl gives a path with a drive, is absolute
  // only without its first "/"; a POSIX path keeps it.
  const std::filesystem::path path = pathFromUtf8(decoded);
  // substr(1) is in range because rest starts with a literal '/', which decoding keeps as the
  // first byte.
  const std::filesystem::path withoutSlash = pathFromUtf8(std::string_view(decoded).substr(1));
  return !path.is_absolute() && withoutSlash.is_absolute() ? withoutSlash : path;
}

std::string percentEncodePath(std::string_view path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  encoded.reserve(path.size() + 1);
  // An empty path becomes "/", and "C:/a.sub" becomes "/C:/a.sub", the form localPathOfFileUrl
  // strips again.
  if (path.empty() || path.front() != '/') encoded += '/';
  for (const char c : path) {
    const auto byte = static_cast<unsigned char>(c);
    if (isKeptAsIs(byte)) {
      encoded += c;
    } else {
      encoded += '%';
      // High nibble, then low: a space (0x20) becomes "%20".
      encoded += kHex[byte >> 4];
      encoded += kHex[byte & 0x0F];
    }
  }
  return encoded;
}

std::filesystem::path pathFromUtf8(std::string_view text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::string utf8Path(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

std::string toFileUrl(std::string_view argument, const std::filesystem::path& currentDirectory) {
  if (isFileUrl(argument)) return std::string(argument);
  std::filesystem::path path = pathFromUtf8(argument);
  if (!path.is_absolute()) path = currentDirectory / path;
  // lexically_normal removes "." and ".." by text alone, without touching the file system, and the
  // generic form uses '/' as the separator on every platform.
  const std::u8string generic = path.lexically_normal().generic_u8string();
  return "file://" + percentEncodePath(std::string_view(reinterpret_cast<const char*>(generic.data()), generic.size()));
}

}  // namespace Kelvo::subhost
