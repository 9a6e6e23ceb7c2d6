/*
 * Checks conversion between command-line paths and file URLs. toFileUrl resolves a path against a
 * given working directory and percent-encodes it. percentEncodePath and percentDecode handle the
 * escapes. localPathOfFileUrl turns a file URL back into a local path or refuses it.
 */
#include "file_url.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace Kelvo::subhost {
namespace {

TEST(FileUrl, PathsBecomeAbsolutePercentEncodedFileUrls) {
  struct Case {
    const char* name;
    const char* argument;
    const char* url;
  };
  // Relative paths are joined to "/home/user" with dot segments removed. Space, '#', '?', '%' and
  // non-ASCII bytes become uppercase %XX, while '-', '_', '~', '.' and ':' stay. An argument that
  // already starts with the file scheme, in any case, is returned untouched.
  const Case cases[] = {
      {"relative path", "examples/basic.sub", "file:///home/user/examples/basic.sub"},
      {"absolute path", "/data/a.sub", "file:///data/a.sub"},
      {"dot segments", "./x/../a.sub", "file:///home/user/a.sub"},
      {"space, hash, question mark, percent", "my subs/#1 a?b%.sub", "file:///home/user/my%20subs/%231%20a%3Fb%25.sub"},
      {"non-ASCII bytes",
       "\xC3\x9C"
       "ber.sub",
       "file:///home/user/%C3%9Cber.sub"},
      {"characters kept as they are", "a-b_c~d.e:f.sub", "file:///home/user/a-b_c~d.e:f.sub"},
      {"a folder named like the scheme", "file/a.sub", "file:///home/user/file/a.sub"},
      {"a file URL stays as given", "file:///x%20y.sub", "file:///x%20y.sub"},
      {"the scheme in any case", "FILE://localhost/a b.sub", "FILE://localhost/a b.sub"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(toFileUrl(c.argument, "/home/user"), c.url);
  }
}

TEST(FileUrl, EncodedPathsAlwaysStartWithASlash) {
  EXPECT_EQ(percentEncodePath("/a b"), "/a%20b");
  // A path that does not start with a slash gets one, so a drive-letter path still gives an
  // absolute URL path, and the empty path encodes to "/".
  EXPECT_EQ(percentEncodePath("C:/a b.sub"), "/C:/a%20b.sub");
  EXPECT_EQ(percentEncodePath(""), "/");
  EXPECT_EQ(percentEncodePath(std::string_view("/\x00\x7F\xFF", 4)), "/%00%7F%FF");
}

TEST(FileUrl, PercentDecodingUndoesEscapesAndKeepsStrayPercents) {
  struct Case {
    std::string_view encoded;
    std::string_view decoded;
  };
  const Case cases[] = {
      {"F%C3%AFlm%20%231%20100%25.sub", "F\xC3\xAFlm #1 100%.sub"},
      {"%c3%af", "\xC3\xAF"},
      {"plain.sub", "plain.sub"},
      {"100%", "100%"},
      {"100%2", "100%2"},
      {"%G0%0g", "%G0%0g"},
      {"%%41", "%A"},
      {"%00", std::string_view("\0", 1)},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.encoded);
    EXPECT_EQ(percentDecode(c.encoded), c.decoded);
    // The round trip adds only the leading slash. A '%' not followed by two hex digits is kept as
    // it is, so "%%41" keeps the first '%' and decodes the escape after it.
    EXPECT_EQ(percentDecode(percentEncodePath(c.decoded)), "/" + std::string(c.decoded));
  }
}

// The local file a file URL names, by the plug-in's rules; nullopt where the
// plug-in refuses the URL.
TEST(FileUrl, LocalFilesOfFileUrls) {
  struct Case {
    const char* name;
    std::string url;
    std::optional<std::string> path;
  };
  // Only an empty host or "localhost" is accepted. A query, a fragment, a broken escape or an
  // escaped zero byte makes the URL give nullopt rather than a path.
  const Case cases[] = {
      {"no host", "file:///data/a.sub", "/data/a.sub"},
      {"localhost, in any case", "FILE://LocalHost/data/a.sub", "/data/a.sub"},
      {"escapes", "file:///my%20subs/%C3%9Cber%25.sub",
       "/my subs/\xC3\x9C"
       "ber%.sub"},
      {"what toFileUrl makes", toFileUrl("x/#1 a?b.sub", "/home/user"), "/home/user/x/#1 a?b.sub"},
      {"another host", "file://example.org/a.sub", std::nullopt},
      {"no absolute path", "file:a.sub", std::nullopt},
      {"another scheme", "http://localhost/a.sub", std::nullopt},
      {"a query", "file:///a.sub?x=1", std::nullopt},
      {"a fragment", "file:///a.sub#1", std::nullopt},
      {"an escape cut off", "file:///a.sub%2", std::nullopt},
      {"a bad escape", "file:///a%G0.sub", std::nullopt},
      {"an escaped zero byte", "file:///a%00.sub", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<std::filesystem::path> path = localPathOfFileUrl(c.url);
    ASSERT_EQ(path.has_value(), c.path.has_value());
    if (path) {
      EXPECT_EQ(utf8Path(*path), *c.path);
    }
  }
}

}  // namespace
}  // namespace Kelvo::subhost
