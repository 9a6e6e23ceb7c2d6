// The file URLs by which the reference host names its sources to the plug-in.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace Kelvo::subhost {

// `argument` unchanged when it already is a file URL (it starts with
// "file:", in any letter case). Otherwise the file URL of the path: the path
// made absolute against `currentDirectory` and lexically normalised, after
// "file://", with percentEncodePath applied.
std::string toFileUrl(std::string_view argument, const std::filesystem::path& currentDirectory);

// `path` with every byte other than ASCII letters, digits, "-", ".", "_",
// "~", "/" and ":" written as "%XX" (upper-case hexadecimal), and a "/" put
// in front when it does not start with one.
std::string percentEncodePath(std::string_view path);

// `text` with every "%XX" (hexadecimal, either case) turned into its byte; a
// "%" not followed by two hexadecimal digits stays as it is.
std::string percentDecode(std::string_view text);

// Whether `argument` names a file URL rather than a path.
bool isFileUrl(std::string_view argument);

// The local file that the file URL `url` names, as the plug-in reads such a
// URL: "file://", no host or "localhost" (in any case), then an absolute path
// whose escapes are decoded (toFileUrl's URLs among them). nullopt for any
// other URL, and for a path with "?", "#", a malformed escape or an escaped
// zero byte, which the plug-in refuses too.
std::optional<std::filesystem::path> localPathOfFileUrl(std::string_view url);

// A path from its UTF-8 text, and back; the host's texts are UTF-8 on every
// platform, whatever the system's own code page.
std::filesystem::path pathFromUtf8(std::string_view text);
std::string utf8Path(const std::filesystem::path& path);

}  // namespace Kelvo::subhost
