// ParserUtilities: loading a subtitle text file from a local path and decoding
// it to UTF-8, its encoding decided by a signature at its start, by the
// host's code-page settings or by detection. Stateless; any thread may call it.
#pragma once

#include <cstdint>

#include <subcontainer/framework/portable_string.h>
#include <subcontainer/plugin/host_interfaces.h>

namespace Quarnel {
class UCSDetLibrary;
}

namespace Kelvo {

class ParserUtilities {
 public:
  // The `length` of readTextFile that asks for the whole file.
  static constexpr std::int32_t kWholeFile = -1;

  // Reads `length` bytes from the start of the file at `path` (UTF-8, up to
  // its first zero), or the whole file when `length` is kWholeFile, decodes them and
  // assigns the UTF-8 text to `*text`; the caller's string keeps its own
  // allocator. The encoding is, in this order: the signature at the file's
  // start when `owner` answers "CodePage"/"OverrideEmbedded" with false; the
  // code page `owner` names in "CodePage"/"Name"; for bytes that are not
  // UTF-8, the code page the plug-in's own scoring of the candidate pages
  // trusts (charset_detector.h; ICU's detector, where it is present, gives
  // only a first opinion); otherwise none, and the bytes pass as they are,
  // each ill-formed UTF-8 sequence replaced by U+FFFD.
  // A code page the plug-in decodes itself (text_decoder.h) is decoded while
  // the file is read, in pieces, so that its bytes are never held whole.
  // A null `owner` answers no setting. Returns false, with `*text` unchanged,
  // when `text` is null, `length` is below -1, the file is not a regular file
  // that can be opened, it has fewer bytes than asked for or 2 GiB or more,
  // it changed while it was read twice (where the text's block had to be
  // measured first), or the text does not begin with a legal UTF-8
  // character (an empty file, a code page the converter refuses). Throws
  // std::bad_alloc only.
  static bool readTextFile(const String<unsigned char>& path, ContainerOwner* owner, String<unsigned char>* text,
                           std::int32_t length);
  // The same with `detector` in place of the process-wide charset detector,
  // which a null `detector` stands for: the seam for one that is unavailable.
  static bool readTextFile(const String<unsigned char>& path, ContainerOwner* owner, String<unsigned char>* text,
                           std::int32_t length, const Quarnel::UCSDetLibrary* detector);
};

}  // namespace Kelvo
